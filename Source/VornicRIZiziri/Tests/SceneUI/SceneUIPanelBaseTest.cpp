// The tool panels' shared frame and row factories, and the notice pill and scrim.
#include "SceneUITestTools.h"
#include "WidgetPicture.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/VerticalBoxSlot.h"
#include "GUI/SceneUI/VornicSceneUINoticePill.h"
#include "GUI/SceneUI/VornicSceneUIPanelBase.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTooltip.h"
#include "GUI/SceneUI/VornicSceneUIScrim.h"
#include "GUI/Tour/VornicTourAnchors.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalToggle.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "Tests/EngineTestFixture.h"
#include "Widgets/SOverlay.h"
#include "Widgets/SViewport.h"
#include "Widgets/SWindow.h"

#include <gtest/gtest.h>

namespace
{
	class SceneUIPanelBaseTest : public ::testing::Test
	{
	protected:
		// Makes a widget of the given type in the test's world without building its layout.
		// Callers build it themselves, which leaves room to set properties first, as the notice
		// pill's test does with its text.
		template <typename T>
		T* Make(bool bVR = false) const
		{
			T* Widget = CreateWidget<T>(Test.GetWorld(), T::StaticClass());
			// The branch is settled at compile time, since the pill and the scrim are no tool
			// panels and the assignment need not compile for them. For such types bVR is ignored.
			// The flag is set before the layout is built, because the layout's shape depends on
			// it.
			if constexpr (std::is_base_of_v<UVornicSceneUIPanelBase, T>)
			{
				Widget->bVRLayout = bVR;
			}
			return Widget;
		}
		FTestWorld Test;
	};
}

TEST_F(SceneUIPanelBaseTest, TheFrameShowsTheUpperCaseTitleAndRaisesHelpAndClose)
{
	USceneUITestPanel* Panel = Make<USceneUITestPanel>();
	ASSERT_TRUE(Panel->EnsureLayoutBuilt());
	ASSERT_NE(Panel->GetTitleText(), nullptr);
	EXPECT_EQ(Panel->GetTitleText()->GetText().ToString(), TEXT("CATALOG TOOLS"));
	ASSERT_NE(Panel->BodyClamp, nullptr);
	// The help button must be registered under this anchor name once the layout is built, so that
	// a lookup by name finds it. The cast matches the element type of the list that is searched.
	EXPECT_TRUE(FVornicTourAnchors::Find(TEXT("Panel.Help")).Contains(static_cast<UWidget*>(Panel->GetHelpButton())));
	int32 Help = 0;
	int32 Close = 0;
	Panel->OnHelpRequested.AddLambda([&Help] { ++Help; });
	Panel->OnCloseRequested.AddLambda([&Close] { ++Close; });
	// The buttons' own delegates are fired, and the panel has to pass each on as its own event
	// exactly once. Separate counters would reveal crossed wiring.
	Panel->GetHelpButton()->OnClicked.Broadcast();
	Panel->GetCloseButton()->OnClicked.Broadcast();
	EXPECT_EQ(Help, 1);
	EXPECT_EQ(Close, 1);
	// Only the VR layout makes the whole header a button; the flat panel has none.
	EXPECT_EQ(Panel->GetHeaderButton(), nullptr);
	// Both header buttons name themselves in the portal's tooltip.
	const UVornicNewPortalTooltip* HelpTip = Cast<UVornicNewPortalTooltip>(Panel->GetHelpButton()->GetButton()->GetToolTip());
	const UVornicNewPortalTooltip* CloseTip = Cast<UVornicNewPortalTooltip>(Panel->GetCloseButton()->GetButton()->GetToolTip());
	ASSERT_NE(HelpTip, nullptr);
	ASSERT_NE(CloseTip, nullptr);
	EXPECT_EQ(HelpTip->GetTipText(), TEXT("How this panel works"));
	EXPECT_EQ(CloseTip->GetTipText(), TEXT("Close"));

	// The base alone: an empty title and only the header.
	UVornicSceneUIPanelBase* Bare = Make<UVornicSceneUIPanelBase>();
	ASSERT_TRUE(Bare->EnsureLayoutBuilt());
	EXPECT_TRUE(Bare->GetTitleText()->GetText().IsEmpty());
}

// The panel over the game's view: a press on the card where no control is (its title, the padding
// of its header) stays with the panel; a press beside the panel reaches the view.
TEST_F(SceneUIPanelBaseTest, APressOnTheCardsEmptyPartsStaysWithThePanelAndOneBesideItReachesTheView)
{
	// Only an application created here is shut down at the end. One that was already running
	// belongs to someone else and must outlive this test.
	const bool bOwnSlate = !FSlateApplication::IsInitialized();
	if (bOwnSlate)
	{
		FSlateApplication::Create();
	}
	FSlateApplication& App = FSlateApplication::Get();
	USceneUITestPanel* Panel = Make<USceneUITestPanel>();
	// Later overlay slots lie on top, so the panel covers the viewport from (40, 40) on and is
	// offered a press first. The viewport has no interface attached and leaves presses unhandled,
	// which is how a press that got past the panel can be told apart.
	TSharedRef<SWindow> Window = SNew(SWindow).ClientSize(FVector2D(800, 600))
		[
			SNew(SOverlay)
			+ SOverlay::Slot()[SNew(SViewport)]
			+ SOverlay::Slot().HAlign(HAlign_Left).VAlign(VAlign_Top).Padding(FMargin(40.f))[Panel->TakeWidget()]
		];
	App.AddWindow(Window);
	// The first tick lays out the window and fills the cached geometry. Without it the sizes would
	// be zero and the presses below would land in the wrong places.
	App.Tick(1.f / 60.f);
	ASSERT_NE(Panel->GetTitleText(), nullptr);
	const FGeometry& Card = Panel->WidgetTree->RootWidget->GetCachedGeometry();
	ASSERT_GT(Card.GetLocalSize().X, 20.0);
	// The result is that of the button going down. The release is sent as well, so that no mouse
	// capture or pressed state carries over into the next press.
	const auto Press = [&App](const FVector2D& At) {
		const FPointerEvent Event(0, At, EKeys::LeftMouseButton);
		const bool bHandled = App.ProcessMouseButtonDownEvent(Event);
		App.ProcessMouseButtonUpEvent(Event);
		return bHandled;
	};
	// The coordinates are fractions of the widget's size, so (0.5, 0.5) is the middle of the
	// title.
	EXPECT_TRUE(Press(Panel->GetTitleText()->GetCachedGeometry().GetAbsolutePositionAtCoordinates(FVector2D(0.5, 0.5)))) << "the title";
	EXPECT_TRUE(Press(Card.LocalToAbsolute(FVector2D(6.0, 6.0)))) << "the header's padding";
	// The point lies 30 units beyond the bottom right corner, outside the card but still over the
	// viewport.
	EXPECT_FALSE(Press(Card.LocalToAbsolute(Card.GetLocalSize() + FVector2D(30.0, 30.0)))) << "beside the panel";
	// The window goes before the application that may be shut down below.
	App.DestroyWindowImmediately(Window);
	// For looking at by hand: the framed panel (VORNIC_RENDER_TEST_OUTPUT).
	if (RendererTest::EnsureHeadlessRenderer())
	{
		// Drawn only where a headless renderer is available. The picture is not checked, so the
		// test's result does not depend on it.
		RendererTest::Dump(VornicWidgetPicture::Draw(Panel, FVector2D(420.0, 240.0)), TEXT("scene_ui_tool_panel"));
	}
	if (bOwnSlate)
	{
		FSlateApplication::Shutdown();
	}
}

TEST_F(SceneUIPanelBaseTest, AFieldIsARoundedSurfaceWhoseOutlineFollowsHoverAndFocus)
{
	using FStyle = FVornicNewPortalStyle;
	USceneUITestPanel* Panel = Make<USceneUITestPanel>();
	ASSERT_TRUE(Panel->EnsureLayoutBuilt());
	const UEditableTextBox* Field = Panel->NewPanelField(TEXT("Search models"));
	ASSERT_NE(Field, nullptr);
	EXPECT_EQ(Field->HintText.ToString(), TEXT("Search models"));
	const FEditableTextBoxStyle& Look = Field->WidgetStyle;
	struct FCase
	{
		const char* State;
		const FSlateBrush* Brush;
		FLinearColor Outline;
	};
	// Normal and read-only look alike. Hover strengthens the same border from 0.08 to 0.14, and
	// focus changes to the accent colour at 0.4.
	const FCase Cases[] = {{"normal", &Look.BackgroundImageNormal, FStyle::Border(0.08f)}, {"read-only", &Look.BackgroundImageReadOnly, FStyle::Border(0.08f)},
		{"hovered", &Look.BackgroundImageHovered, FStyle::Border(0.14f)}, {"focused", &Look.BackgroundImageFocused, FStyle::AccentA(0.4f)}};
	for (const FCase& Case : Cases)
	{
		// Fill, radius and outline width are the same in each state, so the field neither jumps
		// nor changes shape when the pointer or the focus arrives.
		EXPECT_EQ(Case.Brush->TintColor.GetSpecifiedColor(), FStyle::Surface2()) << Case.State;
		EXPECT_EQ(Case.Brush->OutlineSettings.CornerRadii, FVector4(12.0, 12.0, 12.0, 12.0)) << Case.State;
		EXPECT_EQ(Case.Brush->OutlineSettings.Color.GetSpecifiedColor(), Case.Outline) << Case.State;
		EXPECT_EQ(Case.Brush->OutlineSettings.Width, 1.f) << Case.State;
	}
	EXPECT_EQ(Look.Padding, FMargin(14.f, 11.f));
	// The expected size is taken from the same style function and not written as a number, so a
	// change of the type scale does not break this check.
	EXPECT_EQ(Look.TextStyle.Font.Size, FStyle::Font(13.f, TEXT("Regular")).Size);
	EXPECT_EQ(Look.ForegroundColor.GetSpecifiedColor(), FStyle::Text1());
}

TEST_F(SceneUIPanelBaseTest, TheHeaderButtonsAreGhostIconButtonsOfThirtyWithTheLayoutsGlyphs)
{
	struct FCase
	{
		bool bVR;
		float GlyphSize;
		const TCHAR* CloseGlyph;
		const TCHAR* CloseTip;
	};
	// VR draws a larger glyph, 18 against 16, in a button of the same 30 units. Its close button
	// collapses the panel, so both glyph and tooltip differ from the flat layout.
	for (const FCase& Case : {FCase{false, 16.f, TEXT("x"), TEXT("Close")}, FCase{true, 18.f, TEXT("chevron-up"), TEXT("Collapse")}})
	{
		USceneUITestPanel* Panel = Make<USceneUITestPanel>(Case.bVR);
		ASSERT_TRUE(Panel->EnsureLayoutBuilt());
		const UVornicNewPortalIconButton* Help = Panel->GetHelpButton();
		const UVornicNewPortalIconButton* Close = Panel->GetCloseButton();
		ASSERT_NE(Help, nullptr);
		ASSERT_NE(Close, nullptr);
		for (const UVornicNewPortalIconButton* Button : {Help, Close})
		{
			EXPECT_EQ(Button->Variant, EVornicNewPortalIconButtonVariant::Ghost) << Case.bVR;
			EXPECT_EQ(Button->ButtonSize, 30.f) << Case.bVR;
			EXPECT_EQ(Button->IconSize, Case.GlyphSize) << Case.bVR;
		}
		EXPECT_EQ(Help->GetGlyph(), FName(TEXT("circle-help")));
		EXPECT_EQ(Close->GetGlyph(), FName(Case.CloseGlyph));
		EXPECT_EQ(Close->GetTooltip(), Case.CloseTip);
	}
}

TEST_F(SceneUIPanelBaseTest, TheVRLayoutIsFramelessAndItsWholeHeaderCollapses)
{
	USceneUITestPanel* Panel = Make<USceneUITestPanel>(true);
	ASSERT_TRUE(Panel->EnsureLayoutBuilt());
	// The height clamp exists only in the framed layout, so code that reaches for it must expect
	// null in VR.
	EXPECT_EQ(Panel->BodyClamp, nullptr);
	EXPECT_TRUE(Panel->WidgetTree->RootWidget->IsA<UVerticalBox>());
	ASSERT_NE(Panel->GetHeaderButton(), nullptr);
	int32 Close = 0;
	Panel->OnCloseRequested.AddLambda([&Close] { ++Close; });
	Panel->GetHeaderButton()->OnClicked.Broadcast();
	Panel->GetCloseButton()->OnClicked.Broadcast();
	// Header and close button raise the same event, once each, which makes two. A count of three
	// would mean that one press was reported twice.
	EXPECT_EQ(Close, 2);
	// The title must let presses through, or it would be a dead spot on the header button.
	EXPECT_EQ(Panel->GetTitleText()->GetVisibility(), ESlateVisibility::HitTestInvisible);
}

TEST_F(SceneUIPanelBaseTest, RowsGetTheirGapExceptTheFirstAndTogglesReportUserFlipsOnly)
{
	USceneUITestPanel* Panel = Make<USceneUITestPanel>();
	ASSERT_TRUE(Panel->EnsureLayoutBuilt());
	UVerticalBox* Box = Panel->WidgetTree->ConstructWidget<UVerticalBox>(UVerticalBox::StaticClass(), NAME_None);
	// Both rows ask for the same gap of 12. The box is still empty at the first call, so that row
	// gets 0 and the list does not start with a hole at its top.
	UVerticalBoxSlot* First = Panel->AddRow(Box, Panel->NewSubHeader(TEXT("one")), 12.f);
	UVerticalBoxSlot* Second = Panel->AddRow(Box, Panel->NewSubHeader(TEXT("two")), 12.f);
	ASSERT_NE(First, nullptr);
	ASSERT_NE(Second, nullptr);
	EXPECT_EQ(First->Padding.Top, 0.f);
	EXPECT_EQ(Second->Padding.Top, 12.f);

	TMulticastDelegate<void(FName, bool)> Changed;
	TArray<TPair<FName, bool>> Heard;
	Changed.AddLambda([&Heard](FName Id, bool bOn) { Heard.Add({Id, bOn}); });
	UVornicNewPortalToggle* Toggle = nullptr;
	ASSERT_NE(Panel->NewToggleRow(TEXT("Shadows"), TEXT("Shadows"), true, Changed, &Toggle), nullptr);
	ASSERT_NE(Toggle, nullptr);
	EXPECT_TRUE(Toggle->IsChecked());
	// Starting in the on state is no user action and must not be reported, or opening a panel
	// would send its own values back as changes.
	EXPECT_TRUE(Heard.IsEmpty());
	// The toggle started on, so the flip reports its id together with false.
	Toggle->Flip();
	ASSERT_EQ(Heard.Num(), 1);
	EXPECT_EQ(Heard[0].Key, FName(TEXT("Shadows")));
	EXPECT_FALSE(Heard[0].Value);
	// With false as the second argument the state changes silently, so the count stays at one.
	// This is the way for code to bring a toggle up to date without triggering its own handler.
	Toggle->SetChecked(true, false);
	EXPECT_EQ(Heard.Num(), 1);
}

TEST_F(SceneUIPanelBaseTest, TheNoticePillTakesItsTextBeforeOrAfterBuildingAndTheScrimClampsItsOpacity)
{
	UVornicSceneUINoticePill* Pill = Make<UVornicSceneUINoticePill>();
	// The label does not exist yet, so the text has to be kept and applied when the layout is
	// built. The empty text further down takes the direct way, with the label in place.
	Pill->SetText(TEXT("Reconnecting"));
	ASSERT_TRUE(Pill->EnsureLayoutBuilt());
	EXPECT_EQ(Pill->GetLabel()->GetText().ToString(), TEXT("Reconnecting"));
	EXPECT_EQ(Pill->GetVisibility(), ESlateVisibility::HitTestInvisible);
	Pill->SetText(TEXT(""));
	EXPECT_TRUE(Pill->GetLabel()->GetText().IsEmpty());

	UVornicSceneUIScrim* Scrim = Make<UVornicSceneUIScrim>();
	ASSERT_TRUE(Scrim->EnsureLayoutBuilt());
	// The scrim starts at 0.6 when no opacity was set.
	EXPECT_FLOAT_EQ(Scrim->GetFill()->Background.TintColor.GetSpecifiedColor().A, 0.6f);
	struct FCase
	{
		float In;
		float Stored;
	};
	// Values are held to 0 to 1: 1.5 is stored as 1, -1 as 0, and 0.25 is kept. The alpha of the
	// fill must follow the stored value, not the one passed in.
	for (const FCase Case : {FCase{1.5f, 1.f}, FCase{-1.f, 0.f}, FCase{0.25f, 0.25f}})
	{
		Scrim->SetScrimOpacity(Case.In);
		EXPECT_FLOAT_EQ(Scrim->GetScrimOpacity(), Case.Stored);
		EXPECT_FLOAT_EQ(Scrim->GetFill()->Background.TintColor.GetSpecifiedColor().A, Case.Stored);
	}
	// Transparent still blocks clicks; the colour is the palette's deep background.
	EXPECT_EQ(Scrim->GetFill()->GetVisibility(), ESlateVisibility::Visible);
	const FLinearColor Deep = FVornicNewPortalStyle::BgDeep();
	// The opacity lives in the alpha of this same colour and is 0.25 after the last case, so a
	// comparison of the whole colour would depend on it.
	EXPECT_FLOAT_EQ(Scrim->GetFill()->Background.TintColor.GetSpecifiedColor().R, Deep.R);
}
