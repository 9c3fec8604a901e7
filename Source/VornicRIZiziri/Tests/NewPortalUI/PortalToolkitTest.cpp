// The portal's shared controls on their own: glyphs, icon and text buttons, selects, toggle, pill,
// PIN box, field submit, menu anchors on the compact shell and the window chrome (passive with the
// system's title bar, the window's buttons and drag without it), driven through
// their public members and, where the behaviour is about input, through Slate input.
#include "PortalScreenFixture.h"
#include "PortalToolkitRecorder.h"
#include "PortalFactoryProbe.h"
#include "PortalDesktopWindow.h"
#include "Components/Border.h"
#include "Components/BorderSlot.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Engine/Texture2D.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLongPress.h"
#include "GUI/UserPortal/NewPortalUI/People/VornicNewPortalPeopleTypes.h"

#include "Blueprint/WidgetTree.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBoxSlot.h"
#include "Components/OverlaySlot.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/Overlay.h"
#include "Components/VerticalBox.h"
#include "Fonts/FontMeasure.h"
#include "Rendering/SlateRenderer.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalFieldSubmit.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalMenuAnchor.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalMenuHost.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalPinBox.h"
#include "Framework/Application/SlateVirtualKeyboard.h"
#include "Components/MultiLineEditableTextBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalRemovablePill.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalSelect.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalToggle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTooltip.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalVersionDropdown.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWindowChrome.h"
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapeRoot.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAddContactModal.h"
#include "Internationalization/Culture.h"
#include "Internationalization/Internationalization.h"
#include "InputCoreTypes.h"
#include "Slate/WidgetAutomation.h"
#include "Styling/SlateTypes.h"
#include "Engine/ContentRegistry.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Widgets/Input/SEditableText.h"
#include "Widgets/Input/SEditableTextBox.h"
#include "Widgets/Layout/SDPIScaler.h"
#include "Widgets/SWindow.h"

#include <set>

using namespace VornicNewPortalTests;

namespace
{
	// Exercises the portal's shared controls one at a time. Make creates a widget whose layout is
	// not built yet, so a test can still set the fields that the build reads; Built also builds
	// the layout. A test then calls public members directly, or puts the widget on screen, ticks
	// Slate and sends input to it by widget name. Culture and the compact-shell flag are global,
	// so TearDown resets both before the base teardown, even when a fatal check ended the test
	// early.
	class PortalToolkit : public FPortalScreenTest
	{
	protected:
		void SetUp() override
		{
			FPortalScreenTest::SetUp();
			SavedCulture = FInternationalization::Get().GetCurrentCulture()->GetName();
		}
		void TearDown() override
		{
			FInternationalization::Get().SetCurrentCulture(SavedCulture);
			FVornicNewPortalStyle::SetCompactShell(false);
			FPortalScreenTest::TearDown();
		}
		// A name is passed when the input helpers have to find the widget itself, as with
		// "ToolkitStrip". Without one the engine picks a unique name, and a test reads it back
		// with GetName where it needs it.
		template <typename T>
		T* Make(const TCHAR* Name = nullptr) const
		{
			T* Widget = CreateWidget<T>(World(), T::StaticClass(), Name ? FName(Name) : FName());
			return Widget;
		}
		// A failed creation is handed back as null, so the test has to check the pointer before it
		// uses the widget.
		template <typename T>
		T* Built(const TCHAR* Name = nullptr) const
		{
			T* Widget = Make<T>(Name);
			if (Widget)
			{
				Widget->EnsureLayoutBuilt();
			}
			return Widget;
		}
		static FString TextOf(const UTextBlock* Block) { return Block ? Block->GetText().ToString() : FString(TEXT("<none>")); }
		// Unlike TextOf this dereferences Block at once, so the caller must know that the block
		// exists.
		static FLinearColor ColorOf(const UTextBlock* Block) { return Block->ColorAndOpacity.GetSpecifiedColor(); }

		FString SavedCulture;
	};
}

TEST(PortalGlyphs, TheTableNamesEveryGlyphOnceInThePrivateUseBlockAndIgnoresCase)
{
	const TArray<FName> Names = UVornicNewPortalGlyphIcon::KnownGlyphs();
	// The count is checked here and again on the set of code points below; adding or removing a
	// glyph means changing both numbers.
	EXPECT_EQ(Names.Num(), 145);
	// A set drops duplicates, so its size equals the number of names only if no two names share a
	// code point.
	std::set<uint32> Codes;
	for (const FName& Name : Names)
	{
		const uint32 Code = UVornicNewPortalGlyphIcon::CodePoint(Name);
		// U+E000 to U+F8FF is Unicode's private use area in the basic plane. A code point there
		// fits in one UTF-16 unit, which is why each glyph's text is expected to have length 1.
		EXPECT_GE(Code, 0xE000u) << TCHAR_TO_UTF8(*Name.ToString());
		EXPECT_LE(Code, 0xF8FFu) << TCHAR_TO_UTF8(*Name.ToString());
		Codes.insert(Code);
		EXPECT_EQ(UVornicNewPortalGlyphIcon::GlyphText(Name).Len(), 1) << TCHAR_TO_UTF8(*Name.ToString());
	}
	EXPECT_EQ(Codes.size(), 145u) << "two names share a code point";
	// Names are FNames, which compare without regard to case, so the mixed-case spelling has to
	// find the same entry as the lower-case one.
	EXPECT_EQ(UVornicNewPortalGlyphIcon::CodePoint(TEXT("Chevron-DOWN")), 0xE06Du);
	EXPECT_EQ(UVornicNewPortalGlyphIcon::CodePoint(TEXT("map-pin-minus")), 0xE611u);
	// An unknown name and no name both give an empty text rather than a substitute glyph.
	EXPECT_TRUE(UVornicNewPortalGlyphIcon::GlyphText(TEXT("no-such-glyph")).IsEmpty());
	EXPECT_TRUE(UVornicNewPortalGlyphIcon::GlyphText(NAME_None).IsEmpty());
}

TEST_F(PortalToolkit, GlyphsMirrorOnlyReadingDirectionIconsInRightToLeftAndDrawFromTheIconFont)
{
	UVornicNewPortalGlyphIcon* Left = Built<UVornicNewPortalGlyphIcon>();
	UVornicNewPortalGlyphIcon* Down = Built<UVornicNewPortalGlyphIcon>();
	ASSERT_TRUE(Left && Down);
	// No icon has been set at this point, so the visibility depends on the icon font alone: with
	// the font the glyph shows but takes no pointer input, without it the widget is collapsed.
	EXPECT_EQ(Down->GetVisibility(), FVornicNewPortalStyle::HasIconFont() ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);
	ASSERT_TRUE(FInternationalization::Get().SetCurrentCulture(TEXT("ar")));
	// Both icons are set after the switch to Arabic, so the mirroring is worked out under the new
	// culture. The left chevron points along the reading direction and is flipped by a horizontal
	// scale of -1; the down chevron has no reading direction and keeps 1.
	Left->SetIcon(TEXT("chevron-left"));
	Down->SetIcon(TEXT("chevron-down"));
	EXPECT_EQ(Left->RenderTransform.Scale, FVector2D(-1.0, 1.0));
	EXPECT_EQ(Down->RenderTransform.Scale, FVector2D(1.0, 1.0));
	ASSERT_TRUE(FInternationalization::Get().SetCurrentCulture(TEXT("en")));
	// The icon name does not change here, so Apply is called to work out the mirroring again; the
	// horizontal scale goes from -1 back to 1.
	Left->Apply();
	EXPECT_EQ(Left->RenderTransform.Scale, FVector2D(1.0, 1.0));

	Down->SetTint(FLinearColor::Red);
	// The icon's tree is the glyph's text block, or without the icon font an image in its place.
	if (FVornicNewPortalStyle::HasIconFont())
	{
		ASSERT_NE(Down->Glyph, nullptr);
		EXPECT_EQ(Down->WidgetTree->RootWidget, Down->Glyph);
		EXPECT_EQ(Down->Glyph->ColorAndOpacity.GetSpecifiedColor(), FLinearColor::Red);
		EXPECT_EQ(Down->GetText().ToString(), UVornicNewPortalGlyphIcon::GlyphText(TEXT("chevron-down")));
		// A name that is not in the table has to clear the glyph that was drawn before, not leave
		// the old one standing.
		Down->SetIcon(TEXT("unknown-glyph"));
		EXPECT_TRUE(Down->GetText().IsEmpty());
	}
	else
	{
		ASSERT_NE(Down->FallbackImage, nullptr);
		EXPECT_EQ(Down->Glyph, nullptr);
		EXPECT_EQ(Down->WidgetTree->RootWidget, Down->FallbackImage);
		EXPECT_EQ(Down->FallbackImage->ColorAndOpacity, FLinearColor::Red);
		EXPECT_TRUE(Down->GetText().IsEmpty()) << "without the icon font nothing is drawn";
		EXPECT_EQ(Down->FallbackImage->GetVisibility(), ESlateVisibility::Collapsed);
		EXPECT_EQ(Down->GetVisibility(), ESlateVisibility::Collapsed) << "and the icon takes no space, not even its slot's padding";
	}
}

TEST_F(PortalToolkit, IconButtonLooksFollowActiveVariantAndHoverAndTooltipsAreOptional)
{
	UVornicNewPortalIconButton* Ghost = Make<UVornicNewPortalIconButton>(TEXT("ToolkitGhost"));
	// Configure comes before EnsureLayoutBuilt so that the build already knows variant, sizes and
	// tooltip. The empty tooltip text must lead to no tooltip widget at all, not to an empty one.
	Ghost->Configure(TEXT("search"), EVornicNewPortalIconButtonVariant::Ghost, 38.f, 19.f, FString());
	Ghost->EnsureLayoutBuilt();
	ASSERT_NE(Ghost->Button, nullptr);
	ASSERT_NE(Ghost->IconWidget, nullptr);
	EXPECT_EQ(Ghost->Button->GetToolTip(), nullptr) << "an empty tooltip gives none";
	EXPECT_EQ(Ghost->IconWidget->Tint, FVornicNewPortalStyle::Text5());

	Ghost->SetActive(true);
	// The style is copied here while the button is active. Only the tint and the corner radii of
	// the normal state are compared with the primary style of radius 9, which is enough to tell it
	// from the ghost look.
	const FButtonStyle Active = Ghost->Button->WidgetStyle;
	const FButtonStyle Primary9 = FVornicNewPortalStyle::PrimaryButtonStyle(9.f);
	EXPECT_EQ(Active.Normal.TintColor, Primary9.Normal.TintColor);
	EXPECT_EQ(Active.Normal.OutlineSettings.CornerRadii, Primary9.Normal.OutlineSettings.CornerRadii);
	EXPECT_EQ(Ghost->IconWidget->Tint, FVornicNewPortalStyle::OnAccent());
	EXPECT_EQ(Ghost->HoverColor(), FVornicNewPortalStyle::OnAccent()) << "an active glyph stays on-accent under the pointer";
	Ghost->SetActive(false);
	// Once inactive, the ghost button must drop the on-accent colour again and return to the hover
	// colour of its variant.
	EXPECT_EQ(Ghost->HoverColor(), FVornicNewPortalStyle::Text1());

	// Hover colours by variant; an override wins over the variant, the active state over both.
	struct FCase
	{
		EVornicNewPortalIconButtonVariant Variant;
		FLinearColor Rest, Hover;
	};
	const FCase Cases[] = {
		{EVornicNewPortalIconButtonVariant::Outlined, FVornicNewPortalStyle::Text5(), FVornicNewPortalStyle::Accent()},
		{EVornicNewPortalIconButtonVariant::Primary, FVornicNewPortalStyle::OnAccent(), FVornicNewPortalStyle::OnAccent()},
		{EVornicNewPortalIconButtonVariant::VRBlue, FVornicNewPortalStyle::BlueText(), FVornicNewPortalStyle::BlueText()},
		{EVornicNewPortalIconButtonVariant::Danger, FVornicNewPortalStyle::Text5(), FVornicNewPortalStyle::Red()},
	};
	for (const FCase& Case : Cases)
	{
		// A new button for each case keeps the override set at the end of one round out of the
		// next. The layout is not built, so the colours have to come from the fields alone.
		UVornicNewPortalIconButton* Button = Make<UVornicNewPortalIconButton>();
		Button->Variant = Case.Variant;
		EXPECT_EQ(Button->RestColor(), Case.Rest) << int32(Case.Variant);
		EXPECT_EQ(Button->HoverColor(), Case.Hover) << int32(Case.Variant);
		Button->IconColorOverride = FLinearColor::Green;
		EXPECT_EQ(Button->HoverColor(), FLinearColor::Green);
	}

	// Shown: hover recolours the glyph, a click raises once; a tooltip is attached when given.
	UVornicNewPortalIconButton* Shown = Make<UVornicNewPortalIconButton>(TEXT("ToolkitOutlined"));
	Shown->Configure(TEXT("bell"), EVornicNewPortalIconButtonVariant::Outlined, 38.f, 19.f, TEXT("Notifications"));
	int32 Clicks = 0;
	// The lambda captures a local by reference; this holds because every click of this test is
	// raised before the function returns.
	Shown->OnClicked.AddLambda([&Clicks]() { ++Clicks; });
	ASSERT_TRUE(Shown->AddToViewport());
	// The tick lets Slate lay the widget out, so that it has a place on screen before the pointer
	// is sent to it. The same tick after each input lets the control react before its state is
	// read.
	TickSlate();
	// The inner button is the widget that takes the pointer, so its generated name is used rather
	// than that of the portal widget around it.
	const FString ButtonName = Shown->Button->GetName();
	ASSERT_TRUE(FWidgetAutomation::Hover(ButtonName));
	TickSlate();
	EXPECT_EQ(Shown->IconWidget->Tint, FVornicNewPortalStyle::Accent());
	ASSERT_TRUE(FWidgetAutomation::Click(ButtonName));
	TickSlate();
	EXPECT_EQ(Clicks, 1);
	UVornicNewPortalTooltip* Tip = Cast<UVornicNewPortalTooltip>(Shown->Button->GetToolTip());
	ASSERT_NE(Tip, nullptr);
	EXPECT_EQ(Tip->GetTipText(), TEXT("Notifications"));
}

TEST_F(PortalToolkit, TextButtonDefaultsGlowGapsAndClickMethods)
{
	UVornicNewPortalTextButton* Plain = Make<UVornicNewPortalTextButton>();
	Plain->Configure(TEXT("Open"), EVornicNewPortalTextButtonVariant::Outlined, NAME_None, 17.f, 14, FMargin(20.f, 11.f, 20.f, 11.f), 0.f, HAlign_Center,
		NAME_None);
	Plain->EnsureLayoutBuilt();
	// The outlined variant has no glow and a height of 0 asks for no fixed height, so nothing
	// wraps the button and it is the root of the tree itself.
	EXPECT_EQ(Plain->WidgetTree->RootWidget, Plain->Button) << "no glow, no height box";
	EXPECT_EQ(Plain->IconWidget, nullptr);
	EXPECT_EQ(TextOf(Plain->Label), TEXT("Open"));
	EXPECT_EQ(Plain->Label->GetFont().TypefaceFontName, FName(TEXT("Bold")));
	// With neither press flag set, the button does not claim a click method of its own.
	EXPECT_FALSE(Plain->KeepsOwnClickMethod());

	// A primary button draws its glow under the button unless told not to.
	UVornicNewPortalTextButton* Glowing = Make<UVornicNewPortalTextButton>();
	Glowing->Variant = EVornicNewPortalTextButtonVariant::Primary;
	Glowing->EnsureLayoutBuilt();
	// The glow needs a widget around the button, so the root can no longer be the button.
	EXPECT_NE(Glowing->WidgetTree->RootWidget, Glowing->Button);
	UVornicNewPortalTextButton* Flat = Make<UVornicNewPortalTextButton>();
	Flat->Variant = EVornicNewPortalTextButtonVariant::Primary;
	// With the glow switched off, the height of 40 is the only reason left for a wrapper, so the
	// root must be a size box with exactly that override.
	Flat->bGlow = false;
	Flat->Height = 40.f;
	Flat->EnsureLayoutBuilt();
	USizeBox* HeightBox = Cast<USizeBox>(Flat->WidgetTree->RootWidget);
	ASSERT_NE(HeightBox, nullptr);
	EXPECT_EQ(HeightBox->HeightOverride, 40.f);

	// A glyph with an empty label has no gap; a label restores the 9-unit gap.
	UVornicNewPortalTextButton* IconOnly = Make<UVornicNewPortalTextButton>();
	IconOnly->Configure(FString(), EVornicNewPortalTextButtonVariant::Ghost, TEXT("plus"), 17.f, 14, FMargin(0.f), 0.f, HAlign_Center, NAME_None);
	IconOnly->EnsureLayoutBuilt();
	ASSERT_NE(IconOnly->IconWidget, nullptr);
	// The slot is fetched once and read again after SetLabel: the padding has to change from 0 to
	// 9 on the existing slot, without the row being built anew.
	UHorizontalBoxSlot* IconSlot = Cast<UHorizontalBoxSlot>(IconOnly->IconWidget->Slot);
	ASSERT_NE(IconSlot, nullptr);
	EXPECT_EQ(IconSlot->Padding.Right, 0.f);
	IconOnly->SetLabel(TEXT("Add"));
	EXPECT_EQ(IconSlot->Padding.Right, 9.f);

	// Configure after the build changes the label, not the look.
	IconOnly->Configure(TEXT("Remove"), EVornicNewPortalTextButtonVariant::Danger, NAME_None, 17.f, 14, FMargin(0.f), 0.f, HAlign_Center, NAME_None);
	EXPECT_EQ(TextOf(IconOnly->Label), TEXT("Remove"));
	// The danger variant was passed in the second Configure, yet the label keeps the colour it was
	// built with. A caller who wants another look has to configure the button before its layout is
	// built.
	EXPECT_EQ(IconOnly->Label->ColorAndOpacity.GetSpecifiedColor(), FVornicNewPortalStyle::Text6());

	// Both press flags: down-and-up wins, and the button keeps its own click method.
	UVornicNewPortalTextButton* Key = Make<UVornicNewPortalTextButton>();
	// Both flags are set before the build, because the methods are read from the built button.
	// Mouse and touch have separate settings, and each has to follow the flag that wins.
	Key->bPressOnDown = true;
	Key->bDownAndUpClick = true;
	Key->EnsureLayoutBuilt();
	EXPECT_EQ(Key->Button->ClickMethod, EButtonClickMethod::DownAndUp);
	EXPECT_EQ(Key->Button->TouchMethod, EButtonTouchMethod::DownAndUp);
	EXPECT_TRUE(Key->KeepsOwnClickMethod());
	UVornicNewPortalTextButton* Down = Make<UVornicNewPortalTextButton>();
	Down->bPressOnDown = true;
	Down->EnsureLayoutBuilt();
	// With only the press-on-down flag the click comes when the pointer goes down, for the mouse
	// and for touch alike.
	EXPECT_EQ(Down->Button->ClickMethod, EButtonClickMethod::MouseDown);
	EXPECT_EQ(Down->Button->TouchMethod, EButtonTouchMethod::Down);
}

TEST_F(PortalToolkit, TextButtonMinimumWidthCoversTheWidestLabelAndEventsFollowTheButton)
{
	UVornicNewPortalTextButton* Sort = Make<UVornicNewPortalTextButton>(TEXT("ToolkitSort"));
	Sort->Configure(TEXT("Name"), EVornicNewPortalTextButtonVariant::Outlined, NAME_None, 17.f, 14, FMargin(20.f, 11.f, 20.f, 11.f), 0.f, HAlign_Center,
		NAME_None);
	TArray<FString> Events;
	Sort->OnPressed.AddLambda([&Events]() { Events.Add(TEXT("pressed")); });
	Sort->OnReleased.AddLambda([&Events]() { Events.Add(TEXT("released")); });
	Sort->OnClicked.AddLambda([&Events]() { Events.Add(TEXT("clicked")); });
	// The hover event carries a flag, which is turned into "in" or "out" so that all four events
	// can share one list of strings.
	Sort->OnHoverChanged.AddLambda([&Events](bool bIn) { Events.Add(bIn ? TEXT("in") : TEXT("out")); });
	ASSERT_TRUE(Sort->AddToViewport());
	TickSlate();

	// An empty list takes the minimum width away (0) and the label goes back to left
	// justification; this is the state a button without alternative labels should have.
	Sort->SetLabelMinWidthFor({});
	EXPECT_EQ(Sort->GetLabelMinWidth(), 0.f);
	EXPECT_EQ(Sort->Label->Justification, ETextJustify::Left);
	Sort->SetLabelMinWidthFor({TEXT("Name"), TEXT("Recently modified")});
	// The width for both labels is kept and compared with the width for "Name" alone. The longer
	// label must decide it, so that a button switching between the two labels does not change
	// size.
	const float Wide = Sort->GetLabelMinWidth();
	Sort->SetLabelMinWidthFor({TEXT("Name")});
	EXPECT_GT(Wide, Sort->GetLabelMinWidth());
	// The width minus 2 has to be a whole number. A width of 57 passes, since 55 rounds up to 55
	// and 55 + 2 is 57; 57.4 would fail, since 55.4 rounds up to 56 and gives 58.
	EXPECT_EQ(Sort->GetLabelMinWidth(), FMath::CeilToFloat(Sort->GetLabelMinWidth() - 2.f) + 2.f) << "a whole width plus 2";
	// With a minimum width a short label has room to spare, and it is centred in that room.
	EXPECT_EQ(Sort->Label->Justification, ETextJustify::Center);

	const FString Name = Sort->Button->GetName();
	ASSERT_TRUE(FWidgetAutomation::Click(Name));
	TickSlate();
	// The order of the events is not checked. Press, release and hover only have to be present,
	// while the click must be there exactly once; the hover comes from the pointer reaching the
	// button for the click.
	EXPECT_TRUE(Events.Contains(TEXT("pressed")));
	EXPECT_TRUE(Events.Contains(TEXT("released")));
	EXPECT_EQ(Events.FilterByPredicate([](const FString& E) { return E == TEXT("clicked"); }).Num(), 1);
	EXPECT_TRUE(Events.Contains(TEXT("in")));
}

TEST_F(PortalToolkit, SelectClampsItsIndexShowsThePlaceholderAndRaisesOnlyOnAPickOfAnotherRow)
{
	UVornicNewPortalSelect* Select = Built<UVornicNewPortalSelect>();
	ASSERT_NE(Select->ChipText, nullptr);
	Select->SetPlaceholder(TEXT("Choose"));
	// An index of 3 with no options has nothing to point at, so it becomes 0 and the chip shows
	// the placeholder in its own colour. Index 0 therefore does not prove that an option exists.
	Select->SetOptions({}, 3);
	EXPECT_EQ(Select->GetSelectedIndex(), 0);
	EXPECT_EQ(TextOf(Select->ChipText), TEXT("Choose"));
	EXPECT_EQ(ColorOf(Select->ChipText), FVornicNewPortalStyle::Text6());

	const TArray<FString> Options = {TEXT("Alpha"), TEXT("Beta"), TEXT("Gamma")};
	// An index past the end becomes the last row (7 of three options gives 2) and a negative one
	// the first (-1 gives 0). The chip then shows the option's text in the normal colour.
	Select->SetOptions(Options, 7);
	EXPECT_EQ(Select->GetSelectedIndex(), 2);
	Select->SetOptions(Options, -1);
	EXPECT_EQ(Select->GetSelectedIndex(), 0);
	EXPECT_EQ(TextOf(Select->ChipText), TEXT("Alpha"));
	EXPECT_EQ(ColorOf(Select->ChipText), FVornicNewPortalStyle::Text2());
	// Options are matched by text without regard to case, so "bETA" picks row 1. A text that
	// matches no option, such as "Delta", leaves the selection where it is.
	Select->SetSelectedOption(TEXT("bETA"));
	EXPECT_EQ(Select->GetSelectedIndex(), 1);
	Select->SetSelectedOption(TEXT("Delta"));
	EXPECT_EQ(Select->GetSelectedIndex(), 1);

	// The listener is added only now, after the setters above, and the list starts empty for the
	// picks that follow.
	TArray<int32> Raised;
	Select->OnSelectionChanged.AddLambda([&Raised](int32 Index) { Raised.Add(Index); });
	// PickIndex stands for the user choosing a row. Row 1 is already selected, so no change is
	// raised; row 2 is new and is raised once with its index.
	Select->PickIndex(1);
	EXPECT_TRUE(Raised.IsEmpty()) << "the chosen row only closes the menu";
	Select->PickIndex(2);
	EXPECT_EQ(Raised, TArray<int32>({2}));
	EXPECT_EQ(TextOf(Select->ChipText), TEXT("Gamma"));
	Select->SetSelectedIndex(0);
	EXPECT_EQ(Raised.Num(), 1) << "setters are silent";

	// The menu: one row per option, 280 units of height at most.
	UVornicNewPortalMenuHost* Menu = Cast<UVornicNewPortalMenuHost>(Select->HandleGetMenu());
	ASSERT_NE(Menu, nullptr);
	USizeBox* Width = Cast<USizeBox>(Menu->Content);
	ASSERT_NE(Width, nullptr);
	EXPECT_EQ(Width->MinDesiredWidth, 320.f);
}

TEST_F(PortalToolkit, SelectMenusOpenFromTheChipAndVersionRowsShowTheirSyncState)
{
	// This select never gets options, so a click on its chip must leave the anchor closed instead
	// of showing an empty list.
	UVornicNewPortalSelect* Empty = Make<UVornicNewPortalSelect>(TEXT("ToolkitEmptySelect"));
	ASSERT_TRUE(Empty->AddToViewport());
	TickSlate();
	ASSERT_TRUE(FWidgetAutomation::Click(Empty->Chip->GetName()));
	TickSlate();
	EXPECT_FALSE(Empty->MenuAnchor->IsOpen()) << "no options, no menu";

	UVornicNewPortalVersionDropdown* Versions = Make<UVornicNewPortalVersionDropdown>(TEXT("ToolkitVersions"));
	ASSERT_TRUE(Versions->AddToViewport());
	TickSlate();
	// Three versions come with only two sync states. The shorter list is allowed: the row without
	// a state, "v1", simply gets no sync glyph.
	Versions->SetVersions({TEXT("v3"), TEXT("v2"), TEXT("v1")}, {EVornicNewPortalSyncState::Synced, EVornicNewPortalSyncState::LocalOnly}, 0);
	EXPECT_EQ(TextOf(Versions->ChipText), TEXT("v3"));
	ASSERT_TRUE(FWidgetAutomation::Click(Versions->Chip->GetName()));
	TickSlate();
	EXPECT_TRUE(Versions->MenuAnchor->IsOpen());
	TArray<int32> Raised;
	Versions->OnSelectionChanged.AddLambda([&Raised](int32 Index) { Raised.Add(Index); });
	// Picking a row does three things that are checked after one tick: it closes the menu, raises
	// the index and puts the row's text on the chip.
	Versions->PickIndex(2);
	TickSlate();
	EXPECT_FALSE(Versions->MenuAnchor->IsOpen());
	EXPECT_EQ(Raised, TArray<int32>({2}));
	EXPECT_EQ(TextOf(Versions->ChipText), TEXT("v1"));

	// Sync glyphs on the rows that have a state only.
	UVornicNewPortalMenuHost* Menu = Cast<UVornicNewPortalMenuHost>(Versions->HandleGetMenu());
	ASSERT_NE(Menu, nullptr);
	TArray<FName> Glyphs;
	// The walk visits the widgets in tree order, so the list below also fixes the order of the
	// rows. "v3" and "v2" give one sync glyph each; "v1" has no state and gives only the check
	// mark of the picked row.
	UWidgetTree::ForWidgetAndChildren(Menu->Content, [&Glyphs](UWidget* Widget)
	{
		if (const UVornicNewPortalGlyphIcon* Glyph = Cast<UVornicNewPortalGlyphIcon>(Widget))
		{
			Glyphs.Add(Glyph->Icon);
		}
	});
	EXPECT_EQ(Glyphs, TArray<FName>({TEXT("cloud-download"), TEXT("cloud"), TEXT("check")}));
}

TEST_F(PortalToolkit, ToggleMovesItsKnobSilentlyOnRequestAndRaisesOnAClick)
{
	UVornicNewPortalToggle* Toggle = Make<UVornicNewPortalToggle>(TEXT("ToolkitToggle"));
	TArray<bool> Raised;
	Toggle->OnChanged.AddLambda([&Raised](bool bOn) { Raised.Add(bOn); });
	ASSERT_TRUE(Toggle->AddToViewport());
	TickSlate();
	// The knob sits in an overlay and is moved by the alignment of its slot: left is off, right is
	// on.
	UOverlaySlot* KnobSlot = Cast<UOverlaySlot>(Toggle->KnobBox->Slot);
	ASSERT_NE(KnobSlot, nullptr);
	EXPECT_EQ(KnobSlot->HorizontalAlignment, HAlign_Left);

	// The second argument says whether listeners are told. Passing true still raises nothing when
	// the state stays the same, as the next call shows.
	Toggle->SetChecked(true, false);
	EXPECT_EQ(KnobSlot->HorizontalAlignment, HAlign_Right);
	EXPECT_TRUE(Raised.IsEmpty());
	Toggle->SetChecked(true, true);
	EXPECT_TRUE(Raised.IsEmpty()) << "unchanged state raises nothing";
	// The toggle is put back to off, again silently, so that the click below switches it on and
	// the single value raised is true.
	Toggle->SetChecked(false, false);

	// The click goes to the track inside the toggle, which has a fixed name of its own.
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("PortalToggleTrack")));
	TickSlate();
	EXPECT_EQ(Raised, TArray<bool>({true}));
	EXPECT_TRUE(Toggle->IsChecked());
	EXPECT_EQ(KnobSlot->HorizontalAlignment, HAlign_Right);
}

TEST_F(PortalToolkit, PillShowsAnUpperCaseInitialAndItsRemoveButtonOnlyUnderThePointer)
{
	UVornicNewPortalRemovablePill* Pill = Make<UVornicNewPortalRemovablePill>(TEXT("ToolkitPill"));
	// The accented first letter shows that the initial is not limited to ASCII: "é" becomes "É",
	// while the name beside it keeps its spelling.
	Pill->SetContact(TEXT("émile"), false);
	int32 Removed = 0;
	Pill->OnRemove.AddLambda([&Removed]() { ++Removed; });
	ASSERT_TRUE(Pill->AddToViewport());
	TickSlate();
	EXPECT_EQ(TextOf(Pill->InitialText), TEXT("É"));
	EXPECT_EQ(TextOf(Pill->NameText), TEXT("émile"));
	// Hidden, unlike collapsed, keeps the button's space in the layout, so the pill does not
	// change its width when the pointer enters.
	EXPECT_EQ(Pill->RemoveButton->GetVisibility(), ESlateVisibility::Hidden);
	UVornicNewPortalTooltip* Tip = Cast<UVornicNewPortalTooltip>(Pill->RemoveButton->GetToolTip());
	ASSERT_NE(Tip, nullptr);
	EXPECT_EQ(Tip->GetTipText(), TEXT("Stop sharing with this contact"));

	ASSERT_TRUE(FWidgetAutomation::Hover(Pill->RootButton->GetName()));
	TickSlate();
	EXPECT_EQ(Pill->RemoveButton->GetVisibility(), ESlateVisibility::Visible);
	// One more tick lays out the button that has just become visible, so the click below can reach
	// it.
	TickSlate();
	ASSERT_TRUE(FWidgetAutomation::Click(Pill->RemoveButton->Button->GetName()));
	TickSlate();
	EXPECT_EQ(Removed, 1);

	// An empty name has no first letter, and the initial stays empty as well. The flag marks a
	// group and selects the other tooltip text, so the tooltip is read from the button anew.
	Pill->SetContact(FString(), true);
	EXPECT_TRUE(TextOf(Pill->InitialText).IsEmpty());
	Tip = Cast<UVornicNewPortalTooltip>(Pill->RemoveButton->GetToolTip());
	ASSERT_NE(Tip, nullptr);
	EXPECT_EQ(Tip->GetTipText(), TEXT("Stop sharing with this group"));
}

TEST_F(PortalToolkit, BackspaceInAnEmptyPinBoxStepsBackAndInAFilledOneDeletes)
{
	// The box is placed as the content of a menu host, since a control on its own is not a user
	// widget that can be added to the viewport.
	UVornicNewPortalMenuHost* Holder = Make<UVornicNewPortalMenuHost>();
	UVornicNewPortalPinBox* Pin = Holder->WidgetTree->ConstructWidget<UVornicNewPortalPinBox>(UVornicNewPortalPinBox::StaticClass(), TEXT("ToolkitPin"));
	Holder->Content = Pin;
	int32 StepsBack = 0;
	Pin->OnBackspaceWhenEmpty = [&StepsBack]() { ++StepsBack; };
	ASSERT_TRUE(Holder->AddToViewport());
	TickSlate();

	ASSERT_TRUE(FWidgetAutomation::Type(TEXT("ToolkitPin"), TEXT("7")));
	TickSlate();
	EXPECT_EQ(Pin->GetText().ToString(), TEXT("7"));
	// Backspace has to look at the box as it was before the key. With "7" inside, the key deletes
	// the digit and no step back is counted; only the second press, in the box that is now empty,
	// counts one.
	ASSERT_TRUE(FWidgetAutomation::PressKey(TEXT("ToolkitPin"), EKeys::BackSpace));
	TickSlate();
	EXPECT_TRUE(Pin->GetText().IsEmpty()) << "the digit is deleted";
	EXPECT_EQ(StepsBack, 0);
	ASSERT_TRUE(FWidgetAutomation::PressKey(TEXT("ToolkitPin"), EKeys::BackSpace));
	TickSlate();
	EXPECT_EQ(StepsBack, 1);

	// Focus moved to the box by the program (as the row does from digit to digit) brings up the
	// on-screen keyboard; a plain field asks for it only when the pointer focused it.
	UVornicNewPortalMenuHost* PlainHolder = Make<UVornicNewPortalMenuHost>();
	UEditableTextBox* Plain = PlainHolder->WidgetTree->ConstructWidget<UEditableTextBox>(UEditableTextBox::StaticClass(), TEXT("ToolkitPlainField"));
	PlainHolder->Content = Plain;
	ASSERT_TRUE(PlainHolder->AddToViewport());
	TickSlate();
	EXPECT_EQ(Pin->VirtualKeyboardTrigger, EVirtualKeyboardTrigger::OnAllFocusEvents);
	// Both fields get focus with the same cause, navigation, so the different outcome comes from
	// their keyboard trigger alone: no entry for the plain field, one for the PIN box.
	FSlateApplication::Get().SetUserFocus(0, Plain->TakeWidget(), EFocusCause::Navigation);
	TickSlate();
	EXPECT_FALSE(FSlateVirtualKeyboard::GetEntry(0).IsValid());
	FSlateApplication::Get().SetUserFocus(0, Pin->TakeWidget(), EFocusCause::Navigation);
	TickSlate();
	// The entry is kept to be compared below, where the plain field must replace it with an entry
	// of its own.
	const TSharedPtr<SWidget> Entry = FSlateVirtualKeyboard::GetEntry(0);
	ASSERT_TRUE(Entry.IsValid());
	EXPECT_TRUE(Pin->GetCachedWidget() && FSlateApplication::Get().HasUserFocusedDescendants(Pin->GetCachedWidget().Get(), 0));
	EXPECT_EQ(Entry->GetTypeAsString(), TEXT("SEditableText"));
	FSlateApplication::Get().SetUserFocus(0, Plain->TakeWidget(), EFocusCause::Mouse);
	TickSlate();
	ASSERT_TRUE(FSlateVirtualKeyboard::GetEntry(0).IsValid());
	EXPECT_NE(FSlateVirtualKeyboard::GetEntry(0), Entry) << "the pointer's focus asks for the plain field's keyboard";
	// Clearing the focus also has to take the keyboard entry away, so that no field stays
	// registered without focus.
	FSlateApplication::Get().ClearUserFocus(0);
	EXPECT_FALSE(FSlateVirtualKeyboard::GetEntry(0).IsValid());
}

TEST_F(PortalToolkit, SubmitCommitsTextFieldsWithEnterAndRefusesOtherWidgets)
{
	UVornicNewPortalMenuHost* Holder = Make<UVornicNewPortalMenuHost>();
	UEditableTextBox* Field = Holder->WidgetTree->ConstructWidget<UEditableTextBox>();
	Field->SetText(FText::FromString(TEXT("name@host")));
	// The commit event is a dynamic delegate, which cannot take a lambda; a UObject with a
	// reflected handler records it instead.
	UPortalToolkitRecorder* Recorder = NewObject<UPortalToolkitRecorder>(World());
	Field->OnTextCommitted.AddDynamic(Recorder, &UPortalToolkitRecorder::HandleCommitted);
	// The field is never put on screen or focused, so the one commit recorded can only come from
	// this call. It must carry the text and look like the Enter key, so that listeners treat it as
	// a real submit.
	EXPECT_TRUE(FVornicFieldSubmit::Submit(Field));
	EXPECT_EQ(Recorder->Committed, TArray<FString>({TEXT("name@host")}));
	EXPECT_EQ(Recorder->LastCommit, ETextCommit::OnEnter);
	// A widget that is no text field and a null pointer are both refused by returning false;
	// callers need no check of their own before the call.
	EXPECT_FALSE(FVornicFieldSubmit::Submit(Holder->WidgetTree->ConstructWidget<UButton>()));
	EXPECT_FALSE(FVornicFieldSubmit::Submit(nullptr));
}

TEST_F(PortalToolkit, CompactShellAnchorsHandTheirMenuToThePortalRootAndReportItsClosing)
{
	// The landscape root puts the portal on the compact shell.
	UVornicNewPortalLandscapeRoot* Root = CreateWidget<UVornicNewPortalLandscapeRoot>(World(), UVornicNewPortalLandscapeRoot::StaticClass());
	ASSERT_NE(Root, nullptr);
	Root->EnsureLayoutBuilt();
	Show(Root);
	ASSERT_TRUE(FVornicNewPortalStyle::IsCompactShell());
	UVornicNewPortalSelect* Select = Make<UVornicNewPortalSelect>(TEXT("ToolkitCompactSelect"));
	// The select is added at a higher Z order than the default, so that it lies above the root
	// that fills the screen.
	ASSERT_TRUE(Select->AddToViewport(5));
	Select->SetOptions({TEXT("One"), TEXT("Two")}, 0);
	TickSlate();
	UVornicNewPortalMenuAnchor* Anchor = Select->MenuAnchor;
	UPortalToolkitRecorder* Recorder = NewObject<UPortalToolkitRecorder>(World());
	Anchor->OnMenuOpenChanged.AddDynamic(Recorder, &UPortalToolkitRecorder::HandleMenuOpenChanged);
	const TArray<bool>& Changes = Recorder->MenuChanges;

	// Both ways of closing are tried on an anchor that is still closed. Listeners pair each
	// closing with an opening, so neither call may raise an event here.
	Anchor->Close();
	Anchor->NotifyRootPopupClosed();
	EXPECT_TRUE(Changes.IsEmpty()) << "closing a closed anchor raises nothing";

	// These checks cover what an opening relies on: the anchor can produce its content, the shown
	// root is the active one, and no popup is hosted yet.
	ASSERT_TRUE(Anchor->OnGetMenuContentEvent.IsBound());
	EXPECT_NE(Anchor->OnGetMenuContentEvent.Execute(), nullptr);
	EXPECT_EQ(UVornicNewPortalDesktopRoot::GetActivePortalRoot(), Root);
	ASSERT_EQ(Root->NumHostedPopups(), 0);
	// The chip works as a switch: the first click opens the popup through the root, the second
	// closes it. Each click adds exactly one entry, true and then false.
	Select->HandleChipClicked();
	EXPECT_TRUE(Anchor->IsRootPopupOpen());
	EXPECT_EQ(Changes, TArray<bool>({true}));
	Select->HandleChipClicked();
	EXPECT_FALSE(Anchor->IsRootPopupOpen());
	EXPECT_EQ(Changes, TArray<bool>({true, false}));

	// A content callback that gives nothing opens nothing.
	UVornicNewPortalMenuAnchor* Bare = Root->WidgetTree->ConstructWidget<UVornicNewPortalMenuAnchor>();
	Bare->ToggleOpen(true);
	EXPECT_FALSE(Bare->IsRootPopupOpen());
}

TEST_F(PortalToolkit, WindowChromeStaysPassiveWithTheSystemTitleBar)
{
	EXPECT_TRUE(FVornicNewPortalWindowChrome::UsesOSTitleBar());
	EXPECT_FALSE(FVornicNewPortalWindowChrome::IsMaximized()) << "no window yet";
	UVornicNewPortalWindowControls* Controls = Built<UVornicNewPortalWindowControls>();
	EXPECT_EQ(Controls->GetVisibility(), ESlateVisibility::Collapsed);
	// With the system's title bar the buttons are not even created, so code that uses them has to
	// allow for null.
	EXPECT_EQ(Controls->MaximizeButton, nullptr);
	UVornicNewPortalWindowDragStrip* Strip = Make<UVornicNewPortalWindowDragStrip>(TEXT("ToolkitStrip"));
	ASSERT_TRUE(Strip->AddToViewport());
	TickSlate();
	// The last argument makes this a double-click, the gesture that would otherwise act on the
	// window; here it must not even leave a drag running.
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("ToolkitStrip"), EKeys::LeftMouseButton, true));
	TickSlate();
	EXPECT_FALSE(Strip->IsDragging());
}

// Without the system's title bar (a window the desktop draws no border around, or full screen) the
// window buttons show and act on the game window, a drag on a bar moves the window (a maximised one
// first comes back to its size under the cursor), a double-click maximises or restores it; and all
// of it goes passive again once the desktop frames the window.
TEST_F(PortalToolkit, WithoutTheSystemsTitleBarTheButtonsShowAndADragMovesTheWindow)
{
	FPortalDesktopWindowScope Desktop(Viewport);
	// Desk holds the desktop's side of the window: the test sets cursor, position, size and border
	// on it and reads back where the window was moved.
	FPortalDesktopWindow& Desk = *Desktop.Desk;
	ASSERT_TRUE(Desktop.Window.IsValid());
	SWindow& Window = *Desktop.Window;
	EXPECT_FALSE(FVornicNewPortalWindowChrome::UsesOSTitleBar());

	UVornicNewPortalWindowControls* Controls = Built<UVornicNewPortalWindowControls>();
	EXPECT_EQ(Controls->GetVisibility(), ESlateVisibility::SelfHitTestInvisible);
	ASSERT_TRUE(Controls->MinimizeButton && Controls->MaximizeButton && Controls->CloseButton);
	EXPECT_EQ(Controls->MaximizeButton->Icon, FName(TEXT("square")));
	int32 Closes = 0;
	Controls->OnCloseRequested.AddLambda([&Closes]() { ++Closes; });
	// The buttons' events are broadcast directly, so this part tests what each button does and not
	// whether the pointer reaches it.
	Controls->CloseButton->OnClicked.Broadcast();
	EXPECT_EQ(Closes, 1);
	EXPECT_FALSE(Window.IsWindowMinimized()) << "closing only asks";
	Controls->MaximizeButton->OnClicked.Broadcast();
	EXPECT_TRUE(Window.IsWindowMaximized());
	// The icon and the tooltip are read only after a refresh. They follow the state of the window:
	// "copy" and "Restore" while it is maximised, "Maximize" again once it is back.
	Controls->RefreshMaximizeIcon(false);
	EXPECT_EQ(Controls->MaximizeButton->Icon, FName(TEXT("copy")));
	EXPECT_EQ(Controls->MaximizeButton->GetTooltip(), TEXT("Restore"));
	Controls->MaximizeButton->OnClicked.Broadcast();
	EXPECT_FALSE(Window.IsWindowMaximized());
	Controls->RefreshMaximizeIcon(false);
	EXPECT_EQ(Controls->MaximizeButton->GetTooltip(), TEXT("Maximize"));
	Controls->MinimizeButton->OnClicked.Broadcast();
	EXPECT_TRUE(Window.IsWindowMinimized());
	// The window has to be back to its normal state before the drag part begins.
	Window.Restore();

	// A drag: the offset is the cursor's from the window's corner, and the corner follows the cursor.
	UVornicNewPortalWindowDragStrip* Strip = Make<UVornicNewPortalWindowDragStrip>(TEXT("ToolkitStrip"));
	ASSERT_TRUE(Strip->AddToViewport());
	TickSlate();
	Desk.Cursor = FIntPoint(260, 110);
	ASSERT_TRUE(FWidgetAutomation::Press(TEXT("ToolkitStrip")));
	ASSERT_TRUE(Strip->IsDragging());
	// The offset is the cursor minus the window's corner. With the cursor at (260, 110) and an
	// offset of (60, 10) the corner is at (200, 100); the offset stays the same while the drag
	// lasts.
	EXPECT_EQ(Strip->GetDragOffset(), FVector2D(60.0, 10.0));
	FVector2D At;
	ASSERT_TRUE(FWidgetAutomation::GetWidgetCentre(TEXT("ToolkitStrip"), At));
	Desk.Cursor = FIntPoint(400, 300);
	// The event itself moves by only (3, 2), but the window has to follow the desktop cursor:
	// (400, 300) minus the offset (60, 10) gives (340, 290).
	FSlateApplication::Get().ProcessMouseMoveEvent(FPointerEvent(0, At + FVector2D(3.0, 2.0)));
	EXPECT_EQ(Desk.Position, FIntPoint(340, 290));

	// Maximised, the window is restored under the cursor at the same share of its width (a quarter
	// here), at most 40 below its top.
	Window.Maximize();
	// The desk is given the geometry of a maximised window. The cursor at 400 of 1600 is a quarter
	// of the way across, and a quarter of the restored width is 200, so that width is 800. The new
	// corner is the cursor minus the new offset: (400 - 200, 20 - 10) = (200, 10).
	Desk.Position = FIntPoint(0, 0);
	Desk.Size = FIntPoint(1600, 1000);
	Desk.Cursor = FIntPoint(400, 20);
	FSlateApplication::Get().ProcessMouseMoveEvent(FPointerEvent(0, At + FVector2D(6.0, 2.0)));
	EXPECT_FALSE(Window.IsWindowMaximized());
	EXPECT_EQ(Strip->GetDragOffset(), FVector2D(200.0, 10.0));
	EXPECT_EQ(Desk.Position, FIntPoint(200, 10));
	ASSERT_TRUE(FWidgetAutomation::Release(TEXT("ToolkitStrip")));
	EXPECT_FALSE(Strip->IsDragging());
	// The number of moves is compared rather than the position, because a move to the same place
	// would leave the position unchanged.
	const int32 Moves = Desk.Moves.Num();
	FSlateApplication::Get().ProcessMouseMoveEvent(FPointerEvent(0, At));
	EXPECT_EQ(Desk.Moves.Num(), Moves) << "released, the window stays";

	// A double-click maximises, another restores.
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("ToolkitStrip"), EKeys::LeftMouseButton, true));
	EXPECT_TRUE(Window.IsWindowMaximized());
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("ToolkitStrip"), EKeys::LeftMouseButton, true));
	EXPECT_FALSE(Window.IsWindowMaximized());
	// The press of the last double-click is ended here, so that the full-screen part starts with
	// no button held.
	FWidgetAutomation::Release(TEXT("ToolkitStrip"));

	// Full screen nothing moves the window, and the buttons offer no maximise.
	FWindowMode::Set(EWindowMode::WindowedFullscreen);
	ASSERT_TRUE(FWidgetAutomation::Press(TEXT("ToolkitStrip")));
	EXPECT_FALSE(Strip->IsDragging());
	FWidgetAutomation::Release(TEXT("ToolkitStrip"));
	// Windowed mode comes back first, so that the next part is decided by the border alone.
	FWindowMode::Set(EWindowMode::Windowed);

	// Framed by the desktop again: the buttons go, and a press starts no drag.
	Desk.bBorder = true;
	// The static query sees the new border at once, while controls that are already built change
	// only with RefreshTitleBarWidgets. The refresh therefore has to come before their visibility
	// is checked.
	EXPECT_TRUE(FVornicNewPortalWindowChrome::UsesOSTitleBar());
	FVornicNewPortalWindowChrome::RefreshTitleBarWidgets();
	EXPECT_EQ(Controls->GetVisibility(), ESlateVisibility::Collapsed);
	ASSERT_TRUE(FWidgetAutomation::Press(TEXT("ToolkitStrip")));
	EXPECT_FALSE(Strip->IsDragging());
	FWidgetAutomation::Release(TEXT("ToolkitStrip"));
	Strip->RemoveFromParent();
}

TEST(PortalFlowText, RightToLeftCulturesMarkLatinAndDigitTexts)
{
	// This test runs without the fixture, so it saves the culture and puts it back on its own.
	const FString Saved = FInternationalization::Get().GetCurrentCulture()->GetName();
	ASSERT_TRUE(FInternationalization::Get().SetCurrentCulture(TEXT("en")));
	EXPECT_EQ(UVornicNewPortalWidget::FlowText(TEXT("abc")), TEXT("abc"));
	ASSERT_TRUE(FInternationalization::Get().SetCurrentCulture(TEXT("ar")));
	struct FCase
	{
		const TCHAR* In;
		const TCHAR* Out;
	};
	// U+200F is the right-to-left mark; U+2066 and U+2069 open and close a left-to-right isolate.
	// Text with only Latin letters or digits gets the mark and the isolate, mixed text that starts
	// in Latin gets the mark alone. Text that starts in Arabic, has no letters or digits, or is
	// empty comes back unchanged.
	const FCase Cases[] = {
		{TEXT(""), TEXT("")},
		{TEXT("Vornic 3"), TEXT("\u200F\u2066Vornic 3\u2069")},
		{TEXT("42"), TEXT("\u200F\u206642\u2069")},
		{TEXT("Pro \u0645\u0631\u062D\u0628\u0627"), TEXT("\u200FPro \u0645\u0631\u062D\u0628\u0627")},
		{TEXT("\u0645\u0631\u062D\u0628\u0627 Pro"), TEXT("\u0645\u0631\u062D\u0628\u0627 Pro")},
		{TEXT("..."), TEXT("...")},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(UVornicNewPortalWidget::FlowText(Case.In), FString(Case.Out)) << TCHAR_TO_UTF8(Case.In);
	}
	FInternationalization::Get().SetCurrentCulture(Saved);
}

TEST_F(PortalToolkit, InterfaceScalesFollowTheViewportSizeAndTheWindowsDPIFactor)
{
	ASSERT_NE(GEngine, nullptr);
	// The engine's viewport pointer is global, so it is kept here and put back at the end of the
	// test.
	UGameViewportClient* Saved = GEngine->GameViewport;
	// Without a game viewport every scale is 1 and a popup list may be 320 high.
	GEngine->GameViewport = nullptr;
	EXPECT_FLOAT_EQ(UVornicNewPortalWidget::MobileUIScale(), 1.f);
	EXPECT_FLOAT_EQ(UVornicNewPortalWidget::PortalNetUIScale(), 1.f);
	EXPECT_FLOAT_EQ(UVornicNewPortalWidget::PopupUIScale(), 1.f);
	EXPECT_FLOAT_EQ(UVornicNewPortalWidget::PopupListMaxHeight(200.f), 320.f);

	GEngine->GameViewport = Viewport;
	// The popup scales are recorded per slot and outlive a single widget, so they are cleared
	// before this test and again after it.
	UVornicNewPortalWidget::ResetPopupOuterScales();
	const struct
	{
		FVector2D Size;
		float Scale;
	} Sizes[] = {{{1920, 1080}, 1.f}, {{1000, 510}, 1.f}, {{2560, 1440}, 1440.f / 1080.f}, {{3840, 2160}, 2.f}, {{0, 0}, 1.f}};
	for (const auto& Case : Sizes)
	{
		EXPECT_FLOAT_EQ(UVornicNewPortalWidget::DesiredPortalScale(Case.Size), Case.Scale) << Case.Size.X << "x" << Case.Size.Y;
	}
	Viewport->SetViewportSize(FVector2D(3840, 2160));
	EXPECT_FLOAT_EQ(UVornicNewPortalWidget::PortalNetUIScale(), 2.f);
	// The limit is the viewport height in scaled units minus the reserve: 2160 / 2 = 1080, less
	// 200 gives 880. A reserve of 1000 would leave only 80, so the lower bound of 180 applies.
	EXPECT_FLOAT_EQ(UVornicNewPortalWidget::PopupListMaxHeight(200.f), 880.f);
	EXPECT_FLOAT_EQ(UVornicNewPortalWidget::PopupListMaxHeight(1000.f), 180.f);

	// A widget straight in the viewport is wrapped at the mobile scale; with both flags only that one.
	UVornicNewPortalWidget* Screen = Make<UVornicNewPortalWidget>();
	// The flags are set before TakeWidget, because the scaler is made along with the Slate widget.
	Screen->bViewportScaled = true;
	Screen->bPopupScaled = true;
	Screen->TakeWidget();
	ASSERT_NE(Screen->GetScaler(), nullptr);
	EXPECT_FLOAT_EQ(Screen->GetScaler()->GetDPIScale(), 2.f);
	// A window of DPI factor 2 raises the portal scale by half of that.
	ASSERT_TRUE(Screen->AddToViewport());
	ASSERT_TRUE(Viewport->GetWindow().IsValid());
	Viewport->GetWindow()->SetDPIScaleFactor(2.f);
	// At this DPI factor the scale from the size is multiplied by 1.5: 1440 gives 1.333 * 1.5 = 2,
	// and 1080 gives 1 * 1.5 = 1.5.
	EXPECT_FLOAT_EQ(UVornicNewPortalWidget::DesiredPortalScale(FVector2D(2560, 1440)), 2.f);
	EXPECT_FLOAT_EQ(UVornicNewPortalWidget::DesiredPortalScale(FVector2D(1920, 1080)), 1.5f);
	// The factor goes back to 1 before the popup part, which would otherwise see a raised net
	// scale.
	Viewport->GetWindow()->SetDPIScaleFactor(1.f);
	Screen->RemoveFromParent();

	// A popup is at the popup scale until it ticks, then at the net scale over the layout scale it
	// ticked at (recorded outside its own scaler, so the content ends at the net scale).
	Viewport->SetViewportSize(FVector2D(1920, 1080));
	UVornicNewPortalWidget* Popup = Make<UVornicNewPortalWidget>();
	Popup->bPopupScaled = true;
	// Slot 1 is used so that slot 0 can show that recording in one slot leaves the others at 0,
	// the value for nothing recorded.
	Popup->PopupScaleSlot = 1;
	Popup->TakeWidget();
	ASSERT_NE(Popup->GetScaler(), nullptr);
	EXPECT_FLOAT_EQ(Popup->GetScaler()->GetDPIScale(), UVornicNewPortalWidget::PopupUIScale());
	const TSharedRef<SWindow> Window = SNew(SWindow).ClientSize(FVector2D(400, 300))[Popup->TakeWidget()];
	// With a window factor of 4 and a net scale of 1 the popup's own scaler has to come to 0.25,
	// so that both together give 1 again.
	Window->SetDPIScaleFactor(4.f);
	FSlateApplication::Get().AddWindow(Window);
	// More than one frame is needed, since the outer scale is recorded during a tick and the
	// scaler can use it only afterwards.
	for (int32 Frame = 0; Frame < 3; ++Frame)
	{
		TickSlate();
	}
	EXPECT_FLOAT_EQ(UVornicNewPortalWidget::PopupOuterScale(1), Window->GetDPIScaleFactor() * 1.f) << "the window's layout scale";
	EXPECT_FLOAT_EQ(UVornicNewPortalWidget::PopupOuterScale(0), 0.f);
	EXPECT_FLOAT_EQ(Popup->GetScaler()->GetDPIScale(), UVornicNewPortalWidget::PortalNetUIScale() / UVornicNewPortalWidget::PopupOuterScale(1));
	FSlateApplication::Get().DestroyWindowImmediately(Window);

	// A plain widget is not wrapped.
	UVornicNewPortalWidget* Plain = Make<UVornicNewPortalWidget>();
	Plain->TakeWidget();
	EXPECT_EQ(Plain->GetScaler(), nullptr);
	UVornicNewPortalWidget::ResetPopupOuterScales();
	GEngine->GameViewport = Saved;
}

TEST_F(PortalToolkit, OnTheCompactShellAPressOutsideFirstDismissesAFocusedField)
{
	UVornicNewPortalWidget* Modal = Make<UVornicNewPortalWidget>();
	// The field sits in a window of its own and not inside the modal. What counts is therefore
	// which widget has the focus, not whether it belongs to the modal.
	const TSharedRef<SEditableText> Field = SNew(SEditableText);
	const TSharedRef<SWindow> Window = SNew(SWindow).ClientSize(FVector2D(400, 300))[Field];
	FSlateApplication::Get().AddWindow(Window);
	ASSERT_TRUE(FSlateApplication::Get().SetUserFocus(0, Field));
	// Off the compact shell: always true, the focus stays.
	EXPECT_TRUE(Modal->CloseOnClickOutside());
	EXPECT_EQ(FSlateApplication::Get().GetUserFocusedWidget(0), Field);
	FVornicNewPortalStyle::SetCompactShell(true);
	// False means that the press was used up by taking the focus from the field and the modal must
	// stay open. With no field focused any more, the second press returns true and may close it.
	EXPECT_FALSE(Modal->CloseOnClickOutside());
	EXPECT_NE(FSlateApplication::Get().GetUserFocusedWidget(0), Field);
	EXPECT_TRUE(Modal->CloseOnClickOutside());
	FSlateApplication::Get().DestroyWindowImmediately(Window);
}

TEST_F(PortalToolkit, HyphenWrappingSplitsOnlyWordsWiderThanTheLine)
{
	const FSlateFontInfo Font = FVornicNewPortalStyle::Font(14.f);
	const TSharedRef<FSlateFontMeasure> Measure = FSlateApplication::Get().GetRenderer()->GetFontMeasureService();
	const FString Word = TEXT("Unterhaltungselektronikgeschaeft");
	// The line is as wide as the first nine letters of a word of 32 letters, so at least three
	// lines are needed. Measuring it with the same font keeps the test independent of the font in
	// use.
	const float Line = float(Measure->Measure(TEXT("Unterhalt"), Font).X);
	const FString Wrapped = UVornicNewPortalWidget::HyphenWrapText(Word, Font, Line);
	TArray<FString> Lines;
	Wrapped.ParseIntoArray(Lines, TEXT("\n"), false);
	ASSERT_GE(Lines.Num(), 3) << TCHAR_TO_UTF8(*Wrapped);
	FString Joined;
	for (int32 Index = 0; Index < Lines.Num(); ++Index)
	{
		const bool bLast = Index == Lines.Num() - 1;
		// Every line but the last must end in the inserted hyphen. The word has no hyphen of its
		// own, so cutting one character from each of those lines and joining them has to give the
		// word back.
		EXPECT_EQ(Lines[Index].EndsWith(TEXT("-")), !bLast) << TCHAR_TO_UTF8(*Lines[Index]);
		// The hyphen counts toward the width, and the half unit allows for rounding in the
		// measurement.
		EXPECT_LE(Measure->Measure(Lines[Index], Font).X, Line + 0.5) << TCHAR_TO_UTF8(*Lines[Index]);
		Joined += bLast ? Lines[Index] : Lines[Index].LeftChop(1);
	}
	EXPECT_EQ(Joined, Word);

	// Right-to-left marks lead every continuation line.
	const FString Marked = UVornicNewPortalWidget::HyphenWrapText(FString(TEXT("\u200F")) + Word, Font, Line);
	Marked.ParseIntoArray(Lines, TEXT("\n"), false);
	ASSERT_GE(Lines.Num(), 3);
	for (const FString& Each : Lines)
	{
		EXPECT_TRUE(Each.StartsWith(TEXT("\u200F"))) << TCHAR_TO_UTF8(*Each);
	}

	// Nothing to split: the text comes back as it was, spaces and line breaks included.
	for (const TCHAR* Unchanged : {TEXT("a b  c"), TEXT("short\nwords  here"), TEXT("x"), TEXT("")})
	{
		EXPECT_EQ(UVornicNewPortalWidget::HyphenWrapText(Unchanged, Font, Line), FString(Unchanged)) << TCHAR_TO_UTF8(Unchanged);
	}
	// At a width of 8 there is no room for a useful piece of the word with its hyphen, so the word
	// comes back whole instead of being split without end.
	EXPECT_EQ(UVornicNewPortalWidget::HyphenWrapText(Word, Font, 8.f), Word);
}

TEST_F(PortalToolkit, OnTheCompactShellButtonsPressOnCleanTapsAndFieldsHideUnderAGuard)
{
	UVornicNewPortalWidget* Screen = Make<UVornicNewPortalWidget>();
	// Initialize creates the widget tree, which this plain portal widget needs before anything can
	// be constructed in it.
	Screen->Initialize();
	ASSERT_NE(Screen->WidgetTree, nullptr);
	UVerticalBox* Column = Screen->WidgetTree->ConstructWidget<UVerticalBox>(UVerticalBox::StaticClass());
	Screen->WidgetTree->RootWidget = Column;
	UButton* Plain = Screen->WidgetTree->ConstructWidget<UButton>(UButton::StaticClass());
	Column->AddChild(Plain);
	UEditableTextBox* Field = Screen->WidgetTree->ConstructWidget<UEditableTextBox>(UEditableTextBox::StaticClass());

	// Off the compact shell the field is placed as it is and buttons keep their methods.
	EXPECT_EQ(Screen->WrapFieldForTouchScroll(Field), Field);
	FVornicNewPortalStyle::SetCompactShell(true);
	UWidget* Holder = Screen->WrapFieldForTouchScroll(Field);
	ASSERT_NE(Holder, Field);
	ASSERT_TRUE(Holder->IsA<UOverlay>());
	Column->AddChild(Holder);
	UOverlay* Overlay = Cast<UOverlay>(Holder);
	// The order of the children matters: an overlay draws later children on top, so the guard at
	// index 1 covers the field at index 0 and receives the tap first.
	ASSERT_EQ(Overlay->GetChildrenCount(), 2);
	EXPECT_EQ(Overlay->GetChildAt(0), Field);
	UVornicNewPortalTextButton* Guard = Cast<UVornicNewPortalTextButton>(Overlay->GetChildAt(1));
	ASSERT_NE(Guard, nullptr);

	const TSharedRef<SWindow> Window = SNew(SWindow).ClientSize(FVector2D(400, 300))[Screen->TakeWidget()];
	FSlateApplication::Get().AddWindow(Window);
	TickSlate();
	// The plain button was created with default methods and is changed once the screen is shown on
	// the compact shell. The precise methods let a drag that starts on a button scroll the list
	// instead of clicking.
	EXPECT_EQ(Plain->ClickMethod, EButtonClickMethod::PreciseClick);
	EXPECT_EQ(Plain->TouchMethod, EButtonTouchMethod::PreciseTap);
	EXPECT_EQ(Guard->GetVisibility(), ESlateVisibility::Visible);
	// A clean tap on the guard focuses the field; the guard steps aside while it has focus.
	Guard->OnClicked.Broadcast();
	// The guard's visibility is read only after a tick, both here and after the focus is cleared.
	TickSlate();
	// The focus may lie on the editable text inside the field and not on the field itself, so
	// either answer counts.
	EXPECT_TRUE(Field->HasAnyUserFocus() || Field->HasFocusedDescendants());
	EXPECT_EQ(Guard->GetVisibility(), ESlateVisibility::Collapsed);
	FSlateApplication::Get().ClearUserFocus(0);
	TickSlate();
	EXPECT_EQ(Guard->GetVisibility(), ESlateVisibility::Visible);
	FSlateApplication::Get().DestroyWindowImmediately(Window);
}

TEST_F(PortalToolkit, TextInAnotherScriptTakesThatScriptsFontInBlocksAndFieldsAndGivesItBack)
{
	// The script fonts are content assets.
	if (!FContentRegistry::Get().IsScanned())
	{
		FContentRegistry::Get().Scan();
		FContentRegistry::Get().InstallAssetLoader();
	}
	UVornicNewPortalDesktopAddContactModal* Modal = Built<UVornicNewPortalDesktopAddContactModal>();
	ASSERT_NE(Modal, nullptr);
	Modal->Open({TEXT("Team")});
	UEditableTextBox* Field = Modal->EmailInput;
	// The dialog's title is a registered text block.
	UTextBlock* Block = nullptr;
	Modal->WidgetTree->ForEachWidget([&](UWidget* Each) {
		UTextBlock* Text = Cast<UTextBlock>(Each);
		// The title block is found by its text; the check on Block keeps the first match if the
		// text appears more than once.
		if (!Block && Text && Text->GetText().ToString() == Modal->GetTitle())
		{
			Block = Text;
		}
	});
	ASSERT_NE(Field, nullptr);
	ASSERT_NE(Block, nullptr);
	const TSharedRef<SWindow> Window = SNew(SWindow).ClientSize(FVector2D(900, 700))[Modal->TakeWidget()];
	FSlateApplication::Get().AddWindow(Window);
	TickSlate();
	// The original fonts are remembered before any text changes, because the test later expects
	// exactly these objects back.
	const UObject* FieldFont = Field->WidgetStyle.TextStyle.Font.FontObject.Get();
	const UObject* BlockFont = Block->GetFont().FontObject.Get();
	const UObject* Cyrillic = FVornicNewPortalStyle::FontForCulture(TEXT("ru"), 12.f, TEXT("Regular")).FontObject.Get();
	if (!Cyrillic)
	{
		// The style keeps what it looked up: a test before this one in the same process asked for the
		// fonts before the content was read.
		GTEST_SKIP() << "the script fonts were looked up before the content was read";
	}
	// If both were the same font, the checks below would pass without any switch.
	ASSERT_NE(Cyrillic, FieldFont);

	// The address mixes Cyrillic and Latin letters, and the Cyrillic ones are enough to ask for
	// that script's font. The switch is made during the tick, not in SetText.
	Field->SetText(FText::FromString(TEXT("\u0418\u0432\u0430\u043D@example.org")));
	Block->SetText(FText::FromString(TEXT("\u0414\u043E\u0431\u0430\u0432\u0438\u0442\u044C")));
	TickSlate();
	EXPECT_EQ(Field->WidgetStyle.TextStyle.Font.FontObject.Get(), Cyrillic);
	EXPECT_EQ(Block->GetFont().FontObject.Get(), Cyrillic);
	// The shown field draws with the switched font, not only its style.
	const TSharedRef<SEditableText> Text = StaticCastSharedRef<SEditableTextBox>(Field->TakeWidget())->GetEditableText();
	EXPECT_EQ(Text->GetFont().FontObject.Get(), Cyrillic);

	// Latin text brings each back to its own font; a text in the same script changes nothing.
	Field->SetText(FText::FromString(TEXT("ann@example.org")));
	Block->SetText(FText::FromString(TEXT("Add")));
	TickSlate();
	EXPECT_EQ(Field->WidgetStyle.TextStyle.Font.FontObject.Get(), FieldFont);
	EXPECT_EQ(Block->GetFont().FontObject.Get(), BlockFont);
	EXPECT_EQ(Text->GetFont().FontObject.Get(), FieldFont);

	// A field's text is compared as the engine's string equality does, ignoring letter case: one
	// that changed only in case is not looked at again, so a font its owner set stays.
	Field->WidgetStyle.TextStyle.Font.FontObject = const_cast<UObject*>(Cyrillic);
	Field->SetText(FText::FromString(TEXT("ANN@EXAMPLE.ORG")));
	TickSlate();
	EXPECT_EQ(Field->WidgetStyle.TextStyle.Font.FontObject.Get(), Cyrillic);
	FSlateApplication::Get().DestroyWindowImmediately(Window);
}

namespace
{
	// The probe gives the tests access to the factory methods of the portal widgets; its layout is
	// built at once, so Root can take children.
	UPortalFactoryProbe* MakeProbe(UWorld* World)
	{
		UPortalFactoryProbe* Probe = CreateWidget<UPortalFactoryProbe>(World, UPortalFactoryProbe::StaticClass());
		Probe->EnsureLayoutBuilt();
		return Probe;
	}

	// The texts of a pattern row's items and the left padding before each.
	TArray<FString> RowItems(const UHorizontalBox* Row)
	{
		TArray<FString> Items;
		for (int32 Index = 0; Index < Row->GetChildrenCount(); ++Index)
		{
			const UTextBlock* Text = Cast<UTextBlock>(Row->GetChildAt(Index));
			const UHorizontalBoxSlot* Slot = Cast<UHorizontalBoxSlot>(Text->Slot);
			Items.Add(FString::Printf(TEXT("%s@%g"), *Text->GetText().ToString(), Slot->Padding.Left));
		}
		return Items;
	}
}

TEST_F(PortalToolkit, PatternRowsPlaceArgumentsAndWordsWithGapsOnlyWhereThePatternHasSpace)
{
	UPortalFactoryProbe* Probe = MakeProbe(World());
	struct FCase
	{
		const TCHAR* Pattern;
		TArray<FString> Items;
	};
	// With the arguments A and B and a gap of 4, "{0} of {1}" gives three items, the later two
	// with the gap, while "{0}{1}" has no space and gets none. An index without an argument
	// ("{2}"), a name ("{x}") and an unclosed brace stay in the text as written.
	const FCase Cases[] = {
		{TEXT("{0} of {1}"), {TEXT("A@0"), TEXT("of@4"), TEXT("B@4")}},
		{TEXT("{0}{1}"), {TEXT("A@0"), TEXT("B@0")}},
		{TEXT("{2} and {x}"), {TEXT("{2} and {x}@0")}},
		{TEXT("Shared by {0}"), {TEXT("Shared by@0"), TEXT("A@4")}},
		{TEXT("{0"), {TEXT("{0@0")}},
	};
	for (const FCase& Case : Cases)
	{
		TArray<TPair<FString, bool>> Made;
		UHorizontalBox* Row = Probe->NewPatternRow(Case.Pattern, {TEXT("A"), TEXT("B")}, 4.f, [&](const FString& Text, bool bArgument) {
			Made.Add({Text, bArgument});
			return Probe->NewText(Text, 11.f, FLinearColor::White);
		});
		ASSERT_NE(Row, nullptr);
		EXPECT_EQ(RowItems(Row), Case.Items) << TCHAR_TO_UTF8(Case.Pattern);
	}
}

TEST_F(PortalToolkit, TextsThatBeganOnTheDefaultFontGoBackToItWhenTheirScriptIsPlainAgain)
{
	if (!FContentRegistry::Get().IsScanned())
	{
		FContentRegistry::Get().Scan();
		FContentRegistry::Get().InstallAssetLoader();
	}
	// The font is looked up only after the scan, since the style keeps the result of its first
	// lookup, even an empty one.
	const UObject* Cyrillic = FVornicNewPortalStyle::FontForCulture(TEXT("ru"), 12.f, TEXT("Regular")).FontObject.Get();
	if (!Cyrillic)
	{
		GTEST_SKIP() << "the script fonts were looked up before the content was read";
	}
	UPortalFactoryProbe* Probe = MakeProbe(World());
	// Made without a font object: both draw with the engine's default font.
	UTextBlock* Block = Probe->NewWidget<UTextBlock>();
	UEditableTextBox* Field = Probe->NewWidget<UEditableTextBox>();
	ASSERT_TRUE(Block && Field);
	// Both font objects have to be null at the start, or the test would not cover the default
	// font.
	ASSERT_EQ(Block->GetFont().FontObject.Get(), nullptr);
	ASSERT_EQ(Field->WidgetStyle.TextStyle.Font.FontObject.Get(), nullptr);
	Probe->Root->AddChild(Block);
	Probe->Root->AddChild(Field);
	// The block is registered by hand to have its font looked after; the field gets no such call
	// here and is expected to switch as well.
	Probe->RegisterFitText(Block);
	const TSharedRef<SWindow> Window = SNew(SWindow).ClientSize(FVector2D(600, 200))[Probe->TakeWidget()];
	FSlateApplication::Get().AddWindow(Window);

	Block->SetText(FText::FromString(TEXT("\u0414\u043E\u0431\u0430\u0432\u0438\u0442\u044C")));
	Field->SetText(FText::FromString(TEXT("\u0418\u0432\u0430\u043D")));
	TickSlate();
	EXPECT_EQ(Block->GetFont().FontObject.Get(), Cyrillic);
	EXPECT_EQ(Field->WidgetStyle.TextStyle.Font.FontObject.Get(), Cyrillic);

	// Kept on the script's font, Latin text would no longer look like the texts around it.
	Block->SetText(FText::FromString(TEXT("Add")));
	Field->SetText(FText::FromString(TEXT("ann@example.org")));
	TickSlate();
	// The font to return to is null, so null has to be remembered as a real starting value and not
	// be taken for "nothing to restore".
	EXPECT_EQ(Block->GetFont().FontObject.Get(), nullptr);
	EXPECT_EQ(Field->WidgetStyle.TextStyle.Font.FontObject.Get(), nullptr);
	FSlateApplication::Get().DestroyWindowImmediately(Window);
}

TEST_F(PortalToolkit, ContactPillsChatLabelsAndTextureIcons)
{
	UPortalFactoryProbe* Probe = MakeProbe(World());
	// The pill's circle shows the name's first letter in upper case, then the name.
	UBorder* Pill = Probe->NewContactPill(TEXT("omar"));
	ASSERT_NE(Pill, nullptr);
	// The texts are collected in tree order, so the comparison also checks that the initial stands
	// before the name.
	TArray<FString> Texts;
	UWidgetTree::ForWidgetAndChildren(Pill, [&Texts](UWidget* Widget) {
		if (const UTextBlock* Text = Cast<UTextBlock>(Widget))
		{
			Texts.Add(Text->GetText().ToString());
		}
	});
	EXPECT_EQ(Texts, TArray<FString>({TEXT("O"), TEXT("omar")}));

	// Without a box the wrap width falls back to 300, whatever the reserve. A box that has not
	// been laid out gives the same 300, even with a reserve of 500 that is larger than the width.
	EXPECT_FLOAT_EQ(UVornicNewPortalWidget::ChatBubbleWrapWidth(nullptr, 40.f), 300.f);
	EXPECT_FLOAT_EQ(UVornicNewPortalWidget::ChatBubbleWrapWidth(Probe->Root, 500.f), 300.f) << "a box never laid out counts as 300 wide plus the reserve";
	// The current time is passed in as a fixed value, so the labels do not depend on the clock.
	// Five past midnight is on the same calendar day as noon and reads "Today"; a date in the year
	// before is written out.
	const FDateTime Now(2024, 6, 3, 12, 0, 0);
	EXPECT_EQ(UVornicNewPortalWidget::ChatDayLabel(FDateTime(2024, 6, 3, 0, 5, 0), Now), TEXT("Today"));
	EXPECT_EQ(UVornicNewPortalWidget::ChatDayLabel(FDateTime(2023, 12, 31, 23, 0, 0), Now), TEXT("31, Dec, 2023"));
	FVornicNewPortalChatMessage Message;
	// As long as the message has no time of its own, its ready-made text is shown. Once Time is
	// set it wins over that text, and hour and minute are padded to two digits.
	Message.TimeText = TEXT("now");
	EXPECT_EQ(UVornicNewPortalWidget::ChatTimeLabel(Message), TEXT("now"));
	Message.Time = FDateTime(2024, 6, 3, 9, 7, 0);
	EXPECT_EQ(UVornicNewPortalWidget::ChatTimeLabel(Message), TEXT("09:07"));

	// A chat message wraps at the width asked and breaks long words; holding it hands its text on.
	UTextBlock* Chat = Probe->NewChatMessageText(TEXT("Seeyouattheplant"), 11, FLinearColor::White, 160.f);
	ASSERT_NE(Chat, nullptr);
	EXPECT_FLOAT_EQ(Chat->WrapTextAt, 160.f);
	EXPECT_EQ(Chat->WrappingPolicy, ETextWrappingPolicy::AllowPerCharacterWrapping);
	TArray<FString> Copied;
	UVornicNewPortalLongPress* Hold = Probe->NewChatHoldToCopy(Chat, TEXT("Seeyouattheplant"), [&Copied](const FString& Text) { Copied.Add(Text); });
	ASSERT_NE(Hold, nullptr);
	EXPECT_EQ(Hold->Content, Chat);
	// The long-press event is raised directly, so the test does not have to wait for the hold
	// time.
	Hold->OnLongPress.Broadcast();
	EXPECT_EQ(Copied, TArray<FString>({TEXT("Seeyouattheplant")}));

	// Without a texture the icon is collapsed rather than an empty box; with one it keeps the size.
	UImage* Missing = Probe->NewTextureIcon(nullptr, 22.f, FLinearColor::White);
	EXPECT_EQ(Missing->GetVisibility(), ESlateVisibility::Collapsed);
	// The texture is only 4 by 4, so a desired size of 22 by 22 shows that the size asked for
	// wins. The desired size is known only after the Slate widget exists and the prepass has run.
	UImage* Logo = Probe->NewTextureIcon(UTexture2D::CreateTransient(4, 4, PF_B8G8R8A8), 22.f, FLinearColor(1.f, 1.f, 1.f, 0.5f));
	EXPECT_NE(Logo->GetVisibility(), ESlateVisibility::Collapsed);
	Logo->TakeWidget();
	Logo->ForceLayoutPrepass();
	EXPECT_EQ(Logo->GetDesiredSize(), FVector2D(22.0, 22.0));
}

TEST_F(PortalToolkit, UnderARightToLeftCultureWidgetsFollowItAndTextsAreJustifiedToTheRight)
{
	ASSERT_TRUE(FInternationalization::Get().SetCurrentCulture(TEXT("ar")));
	// The probe is created after the culture switch, because direction, marks and justification
	// are worked out while widgets are made.
	UPortalFactoryProbe* Probe = MakeProbe(World());
	EXPECT_EQ(Probe->FlowDirectionPreference, EFlowDirectionPreference::Culture);
	UTextBlock* Latin = Probe->NewText(TEXT("Model 3"), 12.f, FLinearColor::White);
	EXPECT_EQ(Latin->GetText().ToString(), FString(TEXT("\u200F\u2066Model 3\u2069")));
	EXPECT_EQ(Latin->Justification, ETextJustify::InvariantRight);
	// Fields made by the factory are justified for the reading direction too.
	EXPECT_EQ(Probe->NewWidget<UEditableTextBox>()->Justification, ETextJustify::InvariantRight);
	EXPECT_EQ(Probe->NewWidget<UMultiLineEditableTextBox>()->Justification, ETextJustify::InvariantRight);
	// The radii change places in pairs, the first with the second and the third with the fourth,
	// so a corner rounded on the left ends up on the right. FlowMargin hands its values back in
	// the order given.
	EXPECT_EQ(UVornicNewPortalWidget::FlowCorners(FVector4(1.f, 2.f, 3.f, 4.f)), FVector4(2.f, 1.f, 4.f, 3.f));
	EXPECT_EQ(UVornicNewPortalWidget::FlowMargin(1.f, 2.f, 3.f, 4.f), FMargin(1.f, 2.f, 3.f, 4.f));
	// A tooltip's text is marked once, whether it was set before its layout was built or after.
	UVornicNewPortalWidget::SetPortalTooltip(Latin, TEXT("Model 3"));
	UVornicNewPortalTooltip* Tip = Cast<UVornicNewPortalTooltip>(Latin->GetToolTip());
	ASSERT_NE(Tip, nullptr);
	// The text was set before the layout existed; taking the widget builds the label, which must
	// then show the marks. Marking a text twice would put a second U+200F in front of it, which
	// the exact comparison would catch.
	Tip->TakeWidget();
	ASSERT_NE(Tip->Label, nullptr);
	EXPECT_EQ(Tip->Label->GetText().ToString(), FString(TEXT("\u200F\u2066Model 3\u2069")));
	Tip->SetTipText(TEXT("Model 4"));
	EXPECT_EQ(Tip->Label->GetText().ToString(), FString(TEXT("\u200F\u2066Model 4\u2069")));
	ASSERT_TRUE(FInternationalization::Get().SetCurrentCulture(TEXT("en")));
	// New widgets are made after the switch back to English, and they must carry neither marks nor
	// right justification.
	UTextBlock* Plain = Probe->NewText(TEXT("Model 3"), 12.f, FLinearColor::White);
	EXPECT_EQ(Plain->GetText().ToString(), TEXT("Model 3"));
	EXPECT_EQ(Plain->Justification, ETextJustify::Left);
	EXPECT_EQ(Probe->NewWidget<UEditableTextBox>()->Justification, ETextJustify::Left);
	EXPECT_EQ(UVornicNewPortalWidget::FlowCorners(FVector4(1.f, 2.f, 3.f, 4.f)), FVector4(1.f, 2.f, 3.f, 4.f));
}

TEST_F(PortalToolkit, ABuiltWidgetDrawsUnsnappedAndARoundedBorderKeepsItsContentOffItsOutline)
{
	UPortalFactoryProbe* Probe = MakeProbe(World());
	// The test never takes the probe's widget itself, so a Slate widget must already exist once
	// the layout is built.
	ASSERT_TRUE(Probe->GetCachedWidget().IsValid());
	EXPECT_EQ(Probe->GetCachedWidget()->GetPixelSnapping(), EWidgetPixelSnapping::Disabled);
	// The padding is the outline's width; a screen's own padding replaces it.
	EXPECT_EQ(Probe->NewRoundedBorder(FLinearColor::Black, 8.f, FLinearColor::White, 1.5f)->Padding, FMargin(1.5f));
	EXPECT_EQ(Probe->NewRoundedBorder(FLinearColor::Black, 8.f, FLinearColor::Transparent, 0.f)->Padding, FMargin(0.f));
	EXPECT_EQ(Probe->NewPaddedRoundedBorder(FLinearColor::Black, 8.f, FLinearColor::White, 1.f, FMargin(10.f, 8.f))->Padding, FMargin(10.f, 8.f));
}

TEST_F(PortalToolkit, TheCompactClampPadsAndCentresTheCardsSlotAndKeepsItsWidthInRange)
{
	FVornicNewPortalStyle::SetCompactShell(true);
	UPortalFactoryProbe* Probe = MakeProbe(World());
	struct FCase
	{
		float Width;
		float Clamped;
	};
	// The width is kept between 400 and 760: 300 is raised, 900 is cut, and 500 lies in the range
	// and stays.
	for (const FCase& Case : {FCase{300.f, 400.f}, FCase{900.f, 760.f}, FCase{500.f, 500.f}})
	{
		UBorder* Scrim = Probe->NewPaddedRoundedBorder(FLinearColor::Black, 0.f, FLinearColor::Transparent, 0.f, FMargin(24.f));
		USizeBox* Box = Probe->NewWidget<USizeBox>();
		Box->SetWidthOverride(Case.Width);
		// The content is set before the clamp, because the border has a slot to pad and centre
		// only once it has content.
		Scrim->SetContent(Box);
		Probe->MakeCompactClamped(Scrim, Box);
		EXPECT_FLOAT_EQ(Box->WidthOverride, Case.Clamped);
		// A border keeps the padding both on itself and on its content slot. Both have to go from
		// 24 to 14, or the two would disagree about the layout.
		EXPECT_EQ(Scrim->Padding, FMargin(14.f));
		const UBorderSlot* Slot = Cast<UBorderSlot>(Scrim->GetContentSlot());
		ASSERT_NE(Slot, nullptr);
		EXPECT_EQ(Slot->Padding, FMargin(14.f));
		EXPECT_EQ(Slot->HorizontalAlignment, HAlign_Center);
	}
	FVornicNewPortalStyle::SetCompactShell(false);
}
