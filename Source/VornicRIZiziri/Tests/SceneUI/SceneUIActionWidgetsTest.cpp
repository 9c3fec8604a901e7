// The collaboration bar and the action stack as widgets: toggle looks and events, dimmed toggles,
// the group that hides, and the stack's buttons in their order for the card, touch and row forms.
#include "SceneUITestTools.h"
#include "WidgetPicture.h"

#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Engine/ContentRegistry.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/SceneUI/VornicSceneBuildMenu.h"
#include "GUI/SceneUI/VornicSceneUIActionStack.h"
#include "Components/Button.h"
#include "GUI/SceneUI/VornicSceneUICollabBar.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTooltip.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	class SceneUIActionWidgetsTest : public ::testing::Test
	{
	protected:
		void TearDown() override { SceneUIUseDevice(TEXT("DesktopComputer")); }

		template <typename T>
		T* Make() const
		{
			return CreateWidget<T>(Test.GetWorld(), T::StaticClass());
		}
		static FLinearColor Backdrop(const UVornicSceneUICollabBar* Bar, const TCHAR* Id)
		{
			return Bar->FindToggle(Id)->Background->Background.TintColor.GetSpecifiedColor();
		}
		static FName Glyph(const UVornicSceneUICollabBar* Bar, const TCHAR* Id) { return Bar->FindToggle(Id)->Icon->GetGlyph(); }

		// The stack's panel children by key ("|" for a divider, "Collab" for the bar).
		static TArray<FString> Order(const UVornicSceneUIActionStack* Stack, const UPanelWidget* Panel)
		{
			TArray<FString> Keys;
			for (int32 Index = 0; Index < Panel->GetChildrenCount(); ++Index)
			{
				const UWidget* Child = Panel->GetChildAt(Index);
				const FName* Key = Stack->ActionButtons.FindKey(const_cast<UWidget*>(Child));
				Keys.Add(Key ? Key->ToString() : Child == Stack->CollabBar ? FString(TEXT("Collab")) : FString(TEXT("|")));
			}
			return Keys;
		}

		FTestWorld Test;
	};
}

TEST_F(SceneUIActionWidgetsTest, AToggleClickFlipsItsLookAndReportsWhileSettersStayQuiet)
{
	UVornicSceneUICollabBar* Bar = Make<UVornicSceneUICollabBar>();
	ASSERT_TRUE(Bar->EnsureLayoutBuilt());
	ASSERT_EQ(Bar->Toggles.Num(), 4);
	// New: all on, no red backdrop, the on-glyphs.
	const TPair<const TCHAR*, const TCHAR*> OnGlyphs[] = {{TEXT("Interaction"), TEXT("hand")}, {TEXT("AllMics"), TEXT("mic-audio-lines")},
		{TEXT("MyMic"), TEXT("mic")}, {TEXT("Hearing"), TEXT("headphones")}};
	for (const auto& Entry : OnGlyphs)
	{
		EXPECT_TRUE(Bar->FindToggle(Entry.Key)->bOn);
		EXPECT_EQ(Glyph(Bar, Entry.Key), FName(Entry.Value));
		EXPECT_EQ(Backdrop(Bar, Entry.Key).A, 0.f) << TCHAR_TO_UTF8(Entry.Key);
	}
	// The portal's own tooltip names each toggle.
	UVornicNewPortalTextButton* MyMic = Bar->FindToggle(TEXT("MyMic"))->Button.Get();
	ASSERT_NE(MyMic, nullptr);
	const UVornicNewPortalTooltip* Tip = Cast<UVornicNewPortalTooltip>(MyMic->GetToolTip());
	ASSERT_NE(Tip, nullptr);
	EXPECT_EQ(Tip->GetTipText(), TEXT("My microphone"));
	// The click target under each cell's look is the toolkit's ghost text button without a label or
	// glyph, and its click is the toggle's.
	EXPECT_TRUE(MyMic->LabelText.IsEmpty());
	EXPECT_TRUE(MyMic->Icon.IsNone());
	EXPECT_EQ(MyMic->Variant, EVornicNewPortalTextButtonVariant::Ghost);
	MyMic->OnClicked.Broadcast();
	EXPECT_FALSE(Bar->FindToggle(TEXT("MyMic"))->bOn);
	Bar->SetState(TEXT("MyMic"), true);

	TArray<TPair<FName, bool>> Events;
	Bar->OnToggled.AddLambda([&Events](const FName& Id, bool bOn) { Events.Add({Id, bOn}); });
	Bar->HandleToggleClicked(TEXT("MyMic"));
	EXPECT_EQ(Backdrop(Bar, TEXT("MyMic")), FVornicNewPortalStyle::Red());
	EXPECT_EQ(Glyph(Bar, TEXT("MyMic")), FName(TEXT("mic-off")));
	EXPECT_EQ(Bar->FindToggle(TEXT("MyMic"))->Icon->Tint, FLinearColor::White);
	Bar->HandleToggleClicked(TEXT("MyMic"));
	EXPECT_EQ(Glyph(Bar, TEXT("MyMic")), FName(TEXT("mic")));
	ASSERT_EQ(Events.Num(), 2);
	EXPECT_EQ(Events[0], (TPair<FName, bool>(TEXT("MyMic"), false)));
	EXPECT_EQ(Events[1], (TPair<FName, bool>(TEXT("MyMic"), true)));

	// Setters restyle without events; unknown ids are ignored.
	Bar->SetState(TEXT("Hearing"), false);
	Bar->SetState(TEXT("Volume"), false);
	Bar->HandleToggleClicked(TEXT("Volume"));
	EXPECT_EQ(Glyph(Bar, TEXT("Hearing")), FName(TEXT("headphone-off")));
	EXPECT_EQ(Events.Num(), 2);

	// A dimmed toggle keeps its state colour and takes no clicks.
	Bar->SetToggleEnabled(TEXT("Hearing"), false);
	const USizeBox* Cell = Bar->FindToggle(TEXT("Hearing"))->Cell.Get();
	EXPECT_FLOAT_EQ(Cell->GetRenderOpacity(), 0.4f);
	EXPECT_FALSE(Cell->GetIsEnabled());
	Bar->HandleToggleClicked(TEXT("Hearing"));
	EXPECT_EQ(Events.Num(), 2);
	EXPECT_EQ(Backdrop(Bar, TEXT("Hearing")), FVornicNewPortalStyle::Red());
	Bar->SetToggleEnabled(TEXT("Hearing"), true);
	EXPECT_FLOAT_EQ(Cell->GetRenderOpacity(), 1.f);
}

TEST_F(SceneUIActionWidgetsTest, TheGroupHidesWithTheBarAndTheFormsLayTheirCellsOut)
{
	// Without a group the bar itself collapses; with one the group does and the bar stays.
	UVornicSceneUICollabBar* Alone = Make<UVornicSceneUICollabBar>();
	Alone->SetGroupVisible(false);
	EXPECT_EQ(Alone->GetVisibility(), ESlateVisibility::Collapsed);
	Alone->SetGroupVisible(true);
	EXPECT_EQ(Alone->GetVisibility(), ESlateVisibility::SelfHitTestInvisible);
	UVornicSceneUICollabBar* Grouped = Make<UVornicSceneUICollabBar>();
	UHorizontalBox* Group = NewObject<UHorizontalBox>(Grouped);
	Grouped->Group = Group;
	Grouped->SetGroupVisible(false);
	EXPECT_EQ(Group->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_NE(Grouped->GetVisibility(), ESlateVisibility::Collapsed);

	// Column form: no title even when one is set.
	UVornicSceneUICollabBar* Column = Make<UVornicSceneUICollabBar>();
	Column->Title = TEXT("Session");
	ASSERT_TRUE(Column->EnsureLayoutBuilt());
	EXPECT_NE(Cast<UVerticalBox>(Column->WidgetTree->RootWidget), nullptr);
	bool bTitled = false;
	Column->WidgetTree->ForEachWidget([&bTitled](UWidget* Widget) {
		if (const UTextBlock* Text = Cast<UTextBlock>(Widget); Text && !Text->IsA<UVornicNewPortalGlyphIcon>())
		{
			bTitled = true;
		}
	});
	EXPECT_FALSE(bTitled);

	// A filling row: faint on-state backdrops, cells without a fixed width.
	UVornicSceneUICollabBar* Row = Make<UVornicSceneUICollabBar>();
	Row->bHorizontal = true;
	Row->SetMetrics(44.f, true);
	ASSERT_TRUE(Row->EnsureLayoutBuilt());
	EXPECT_EQ(Backdrop(Row, TEXT("AllMics")), FVornicNewPortalStyle::Border(0.05f));
	EXPECT_FALSE(Row->FindToggle(TEXT("AllMics"))->Cell->bOverride_WidthOverride);
	EXPECT_FLOAT_EQ(Row->FindToggle(TEXT("AllMics"))->Cell->HeightOverride, 44.f);
}

TEST_F(SceneUIActionWidgetsTest, TheStackListsItsActionsForEachFormAndHidesItsCollabBar)
{
	struct FCase
	{
		const TCHAR* Device;
		EVornicSceneUILayout Layout;
		TArray<FString> Expected;
	};
	const FCase Cases[] = {
		{TEXT("DesktopComputer"), EVornicSceneUILayout::Card,
			{TEXT("Home"), TEXT("Reload"), TEXT("|"), TEXT("ShareBack"), TEXT("Save"), TEXT("|"), TEXT("EnterVR"), TEXT("Collab")}},
		{TEXT("TouchScreen"), EVornicSceneUILayout::Card, {TEXT("Home"), TEXT("Reload"), TEXT("|"), TEXT("ShareBack"), TEXT("Collab")}},
		{TEXT("DesktopComputer"), EVornicSceneUILayout::Inline,
			{TEXT("Walking"), TEXT("|"), TEXT("Home"), TEXT("Reload"), TEXT("|"), TEXT("ShareBack"), TEXT("Save"), TEXT("|"), TEXT("ExitVR")}},
	};
	for (const FCase& Case : Cases)
	{
		SceneUIUseDevice(Case.Device);
		UVornicSceneUIActionStack* Stack = Make<UVornicSceneUIActionStack>();
		Stack->Layout = Case.Layout;
		ASSERT_TRUE(Stack->EnsureLayoutBuilt());
		ASSERT_NE(Stack->CollabBar, nullptr);
		EXPECT_EQ(Stack->CollabBar->GetVisibility(), ESlateVisibility::Collapsed);
		UPanelWidget* Panel = nullptr;
		if (Case.Layout == EVornicSceneUILayout::Inline)
		{
			UVerticalBox* Root = Cast<UVerticalBox>(Stack->WidgetTree->RootWidget);
			ASSERT_NE(Root, nullptr);
			Panel = Cast<UPanelWidget>(Root->GetChildAt(0));
			// The bar sits below the row with its title.
			EXPECT_EQ(Root->GetChildAt(1), Stack->CollabBar);
			EXPECT_TRUE(Stack->CollabBar->bHorizontal);
			EXPECT_EQ(Stack->CollabBar->Title, TEXT("Session"));
		}
		else
		{
			UBorder* Card = Cast<UBorder>(Stack->WidgetTree->RootWidget);
			ASSERT_NE(Card, nullptr);
			Panel = Cast<UPanelWidget>(Card->GetContent());
			EXPECT_FALSE(Stack->CollabBar->bHorizontal);
		}
		ASSERT_NE(Panel, nullptr);
		EXPECT_EQ(Order(Stack, Panel), Case.Expected) << TCHAR_TO_UTF8(Case.Device) << " " << int32(Case.Layout);
	}
}

TEST_F(SceneUIActionWidgetsTest, ActionsReportTheirClicksUnlessDimmedAndTheWalkToggleFlips)
{
	UVornicSceneUIActionStack* Stack = Make<UVornicSceneUIActionStack>();
	Stack->Layout = EVornicSceneUILayout::Inline;
	Stack->bShowCollab = false;
	ASSERT_TRUE(Stack->EnsureLayoutBuilt());
	EXPECT_EQ(Stack->CollabBar, nullptr);
	int32 Homes = 0;
	Stack->OnHomeClicked.AddLambda([&Homes] { ++Homes; });
	UVornicNewPortalIconButton* Home = Cast<UVornicNewPortalIconButton>(Stack->ActionButtons.FindRef(TEXT("Home")));
	ASSERT_NE(Home, nullptr);
	Home->OnClicked.Broadcast();
	Home->SetIsEnabled(false);
	Home->OnClicked.Broadcast();
	EXPECT_EQ(Homes, 1);

	TArray<bool> Walks;
	Stack->OnWalkingToggled.AddLambda([&Walks](bool bOn) { Walks.Add(bOn); });
	ASSERT_NE(Stack->WalkButton, nullptr);
	EXPECT_TRUE(Stack->WalkButton->IsActive());
	Stack->WalkButton->OnClicked.Broadcast();
	EXPECT_FALSE(Stack->bWalkingActive);
	EXPECT_FALSE(Stack->WalkButton->IsActive());
	EXPECT_EQ(Walks, TArray<bool>{false});
}

// For looking at by hand: the scene-building menu's bar and its unfolded row, drawn at the widget
// component's size (VORNIC_RENDER_TEST_OUTPUT). The bar's discs are drawn where they stand.
TEST_F(SceneUIActionWidgetsTest, TheSceneBuildingMenuIsDrawnWithItsBarAndUnfoldedRow)
{
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	const VornicWidgetPicture::FSlateScope Slate;
	// The glyphs are drawn with the icon font, a content asset.
	if (!FContentRegistry::Get().IsScanned())
	{
		FContentRegistry::Get().Scan();
		FContentRegistry::Get().InstallAssetLoader();
	}
	{
		UVornicSceneBuildMenu* Menu = Make<UVornicSceneBuildMenu>();
		ASSERT_TRUE(Menu->EnsureLayoutBuilt());
		Menu->SetBar(true, true, true);
		Menu->SetAnchorShown(true);
		Menu->SetMenuOpenFace(true);
		Menu->SetOpenAmount(1.f);
		const FVector2D Size = UVornicSceneBuildMenu::DrawSize();
		const FRenderedImage Picture = VornicWidgetPicture::Draw(Menu, Size);
		RendererTest::Dump(Picture, TEXT("scene_build_menu_open"));
		// The menu disc at the pivot is an accent circle: accent inside, nothing in the corners of its
		// square, and its glyph in the on-accent colour at the middle.
		const FVector2D Centre = Size * UVornicSceneBuildMenu::Pivot();
		const float R = UVornicSceneBuildMenu::DiscSize * 0.5f;
		const FLinearColor Accent = FVornicNewPortalStyle::Accent();
		const auto Near = [](const FLinearColor& A, const FLinearColor& B) {
			return FMath::Abs(A.R - B.R) < 0.1f && FMath::Abs(A.G - B.G) < 0.1f && FMath::Abs(A.B - B.B) < 0.1f && A.A > 0.9f;
		};
		const auto At = [&](double DX, double DY) { return Picture.At(int32(Centre.X + DX), int32(Centre.Y + DY)); };
		EXPECT_TRUE(Near(At(-0.75 * R, 0.0), Accent)) << "inside the disc";
		EXPECT_TRUE(Near(At(0.0, 0.75 * R), Accent));
		EXPECT_LT(At(-0.95 * R, -0.95 * R).A, 0.1f) << "outside the circle";
		EXPECT_LT(At(0.95 * R, 0.95 * R).A, 0.1f);
		int32 GlyphPixels = 0;
		for (int32 DY = -20; DY <= 20; ++DY)
		{
			for (int32 DX = -20; DX <= 20; ++DX)
			{
				GlyphPixels += Near(At(DX, DY), FVornicNewPortalStyle::OnAccent()) ? 1 : 0;
			}
		}
		EXPECT_GT(GlyphPixels, 20) << "the chevron";
	}
}
