// The desktop preview toggles on and off and comes with its demo catalog and scene tree; the AR
// preview is ready to place with sample readouts; the loading preview's progress runs on its own
// and resumes in the next preview; the portal preview opens on the updates unless asked for the
// library; each tool panel of the desktop preview is drawn beside the rail.
#include "../Play/PlayTestWorld.h"
#include "WidgetPicture.h"

#include "GUI/SceneUI/Tools/VornicSceneUICatalogPanel.h"
#include "GUI/SceneUI/Tools/VornicSceneUIEnvironmentPanel.h"
#include "GUI/SceneUI/Tools/VornicSceneUIMaterialPanel.h"
#include "GUI/SceneUI/Tools/VornicSceneUINotesPanel.h"
#include "GUI/SceneUI/Tools/VornicSceneUISearchPanel.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Framework/Application/SlateApplication.h"
#include "Fonts/FontMeasure.h"
#include "Rendering/SlateRenderer.h"
#include "GUI/SceneUI/VornicSceneUIARRoot.h"
#include "GUI/SceneUI/VornicSceneUILoadingScreen.h"
#include "GUI/SceneUI/VornicSceneUIPreview.h"
#include "GUI/SceneUI/VornicSceneUIMobileRoot.h"
#include "GUI/SceneUI/VornicSceneUIRoot.h"
#include "GUI/SceneUI/VornicSceneUIVRRoot.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopSettings.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopUpdatesModal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalPreview.h"
#include "HAL/IConsoleManager.h"
#include "Misc/OutputDeviceMemory.h"

#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"

#include <gtest/gtest.h>

TEST(SceneUIPreview, TheDesktopPreviewTogglesAndFillsItsPanelsWithDemoContent)
{
	VornicPlayTests::FPlayWorld Play;
	VornicSceneUIPreview::ToggleSceneUIPreview(Play.GetWorld());
	UVornicSceneUIRoot* Root = VornicSceneUIPreview::GetSceneUIPreview();
	ASSERT_NE(Root, nullptr);
	EXPECT_TRUE(Root->IsInViewport());
	const UVornicSceneUICatalogPanel* Catalog = Cast<UVornicSceneUICatalogPanel>(Root->CatalogPanel);
	ASSERT_NE(Catalog, nullptr);
	ASSERT_EQ(Catalog->Items.Num(), 18);
	EXPECT_EQ(Catalog->Items[0].Name, TEXT("Vase"));
	EXPECT_TRUE(Catalog->Items.Last().bInFolder);
	const UVornicSceneUISearchPanel* Search = Cast<UVornicSceneUISearchPanel>(Root->SearchPanel);
	ASSERT_NE(Search, nullptr);
	ASSERT_EQ(Search->Nodes.Num(), 20);
	EXPECT_EQ(Search->Nodes[10].ParentId, TEXT("g5"));
	EXPECT_TRUE(Search->Nodes[16].ParentId.IsEmpty());
	// Fifteen captured swatches shown by colour, the first selected.
	const UVornicSceneUIMaterialPanel* Material = Cast<UVornicSceneUIMaterialPanel>(Root->MaterialPanel);
	ASSERT_NE(Material, nullptr);
	ASSERT_EQ(Material->CapturedSwatches.Num(), 15);
	EXPECT_EQ(Material->CapturedSwatches[1].Color, FLinearColor(0.55f, 0.34f, 0.15f, 1.f));
	EXPECT_EQ(Material->CapturedSwatches[14].Preview, nullptr);
	EXPECT_EQ(Material->SelectedCapturedIndex, 0);
	EXPECT_EQ(Material->CapturedRings.Num(), 15);
	// The notes: an asked-for draft, a sent note of the user's and another participant's with a reply.
	const UVornicSceneUINotesPanel* Notes = Cast<UVornicSceneUINotesPanel>(Root->NotesPanel);
	ASSERT_NE(Notes, nullptr);
	ASSERT_EQ(Notes->Notes.Num(), 3);
	EXPECT_EQ(Notes->Notes[0].Prompt, TEXT("Photograph the valve you just closed and note anything unusual."));
	EXPECT_TRUE(Notes->Notes[0].bDraft && Notes->Notes[0].bTriggered && Notes->Notes[0].bMandatory);
	ASSERT_EQ(Notes->Notes[0].Recordings.Num(), 1);
	EXPECT_EQ(Notes->Notes[0].Recordings[0].Duration, TEXT("00:23"));
	EXPECT_EQ(Notes->Notes[1].CardTitle, TEXT("General Notes"));
	EXPECT_FALSE(Notes->Notes[2].bMine);
	ASSERT_EQ(Notes->Notes[2].Replies.Num(), 1);
	EXPECT_EQ(Notes->Notes[2].Replies[0].Text, TEXT("Bottle swapped this morning - can someone recheck the gauge?"));
	EXPECT_EQ(Notes->Devices, (TArray<FString>{TEXT("Default System Device"), TEXT("Built-in Microphone"), TEXT("Headset Mic"), TEXT("USB Microphone")}));
	EXPECT_TRUE(Notes->bOthersAllowed);

	VornicSceneUIPreview::ToggleSceneUIPreview(Play.GetWorld());
	EXPECT_EQ(VornicSceneUIPreview::GetSceneUIPreview(), nullptr);
	EXPECT_FALSE(Root->IsInViewport());
}

TEST(SceneUIPreview, TheARPreviewIsReadyToPlaceWithSampleReadouts)
{
	VornicPlayTests::FPlayWorld Play;
	VornicSceneUIPreview::ToggleARPreview(Play.GetWorld());
	UVornicSceneUIARRoot* Root = VornicSceneUIPreview::GetARPreview();
	ASSERT_NE(Root, nullptr);
	EXPECT_TRUE(Root->IsInViewport());
	EXPECT_EQ(Root->ScanPhase, EVornicARScanPhase::ReadyToPlace);
	EXPECT_EQ(Root->BannerTitle->GetText().ToString(), TEXT("Ready to place"));
	EXPECT_EQ(Root->Reticle->GetVisibility(), ESlateVisibility::HitTestInvisible);
	EXPECT_EQ(Root->ScaleValueText->GetText().ToString(), TEXT("1.00x"));
	EXPECT_EQ(Root->DepthValueText->GetText().ToString(), TEXT("0.80m"));
	EXPECT_TRUE(Play.LocalController->ShouldShowMouseCursor());
	VornicSceneUIPreview::ToggleARPreview(Play.GetWorld());
	EXPECT_EQ(VornicSceneUIPreview::GetARPreview(), nullptr);
	EXPECT_FALSE(Root->IsInViewport());
	VornicSceneUIPreview::ToggleARPreview(nullptr);
	EXPECT_EQ(VornicSceneUIPreview::GetARPreview(), nullptr) << "no world, no preview";
}

TEST(SceneUIPreview, TheLoadingPreviewsProgressCyclesOnItsOwnAndResumesNextTime)
{
	VornicPlayTests::FPlayWorld Play;
	VornicSceneUIPreview::ToggleLoadingPreview(Play.GetWorld());
	UVornicSceneUILoadingScreen* Screen = VornicSceneUIPreview::GetLoadingPreview();
	ASSERT_NE(Screen, nullptr);
	EXPECT_TRUE(Screen->IsInViewport());
	const float Start = VornicSceneUIPreview::GetLoadingPreviewPercent();
	Play.TickFor(0.5f);
	const float Later = VornicSceneUIPreview::GetLoadingPreviewPercent();
	// Five steps of 0.09 s, each of 0.5 to 2.3 (or a wrap to 0 on reaching 100).
	if (Later >= Start)
	{
		EXPECT_GE(Later - Start, 5 * 0.5f - 1e-3f);
		EXPECT_LE(Later - Start, 5 * 2.3f + 1e-3f);
	}
	else
	{
		EXPECT_LT(Later, 5 * 2.3f);
	}
	EXPECT_FLOAT_EQ(Screen->GetTargetProgress(), FMath::Clamp(Later, 0.f, 100.f));
	VornicSceneUIPreview::ToggleLoadingPreview(Play.GetWorld());
	EXPECT_EQ(VornicSceneUIPreview::GetLoadingPreview(), nullptr);
	Play.TickFor(0.5f);
	EXPECT_FLOAT_EQ(VornicSceneUIPreview::GetLoadingPreviewPercent(), Later) << "the timer went with the preview";

	VornicSceneUIPreview::ToggleLoadingPreview(Play.GetWorld());
	Play.TickFor(0.2f);
	EXPECT_NE(VornicSceneUIPreview::GetLoadingPreviewPercent(), Later) << "the next preview resumes";
	VornicSceneUIPreview::ToggleLoadingPreview(Play.GetWorld());
}

TEST(SceneUIPreview, ThePortalPreviewCoversTheServedPortalWhichComesBackWhenItGoes)
{
	VornicPlayTests::FPlayWorld Play;
	FOutputDeviceMemory Out;
	UVornicNewPortalController* Portal = Play.GetGameInstance()->GetSubsystem<UVornicNewPortalController>();
	ASSERT_NE(Portal, nullptr);
	Portal->ShowPortal();
	UVornicNewPortalDesktopRoot* Served = Portal->RootWidget;
	ASSERT_NE(Served, nullptr);
	ASSERT_TRUE(Served->IsInViewport());
	ASSERT_TRUE(Served->IsVisible());
	for (const TCHAR* Command : {TEXT("Vornic.NewPortalUI library"), TEXT("VornicNewLandscapeUI")})
	{
		// Only the preview is drawn and takes input: the portal under it is collapsed, not removed.
		ASSERT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(Command, Out, Play.GetWorld()));
		EXPECT_FALSE(Served->IsVisible()) << TCHAR_TO_UTF8(Command);
		EXPECT_TRUE(Served->IsInViewport());
		ASSERT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(Command, Out, Play.GetWorld()));
		EXPECT_TRUE(Served->IsVisible()) << TCHAR_TO_UTF8(Command);
	}
	// A portal that was hidden before stays hidden after the preview.
	Served->SetVisibility(ESlateVisibility::Collapsed);
	ASSERT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("Vornic.NewPortalUI library"), Out, Play.GetWorld()));
	ASSERT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("Vornic.NewPortalUI library"), Out, Play.GetWorld()));
	EXPECT_FALSE(Served->IsVisible());
}

TEST(SceneUIPreview, ThePortalPreviewOpensOnTheUpdatesUnlessAskedForTheLibrary)
{
	VornicPlayTests::FPlayWorld Play;
	FOutputDeviceMemory Out;
	struct FCase
	{
		const TCHAR* Command;
		bool bUpdatesOpen;
	};
	for (const FCase& Case : {FCase{TEXT("Vornic.NewPortalUI"), true}, FCase{TEXT("Vornic.NewPortalUI library"), false}, FCase{TEXT("Vornic.NewPortalUI LIBRARY"), false}})
	{
		ASSERT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(Case.Command, Out, Play.GetWorld()));
		UVornicNewPortalDesktopRoot* Root = VornicNewPortalPreview::GetNewPortalPreview();
		ASSERT_NE(Root, nullptr) << TCHAR_TO_UTF8(Case.Command);
		EXPECT_TRUE(Root->IsInViewport());
		ASSERT_NE(Root->UpdatesModal, nullptr);
		EXPECT_EQ(Root->UpdatesModal->IsOpen(), Case.bUpdatesOpen) << TCHAR_TO_UTF8(Case.Command);
		// Run again, the command removes the preview.
		ASSERT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(Case.Command, Out, Play.GetWorld()));
		EXPECT_EQ(VornicNewPortalPreview::GetNewPortalPreview(), nullptr);
	}
}

TEST(SceneUIPreview, ALookChangeInThePortalPreviewRebuildsItOnItsInterfaceSettings)
{
	VornicPlayTests::FPlayWorld Play;
	FOutputDeviceMemory Out;
	ASSERT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("Vornic.NewPortalUI"), Out, Play.GetWorld()));
	UVornicNewPortalDesktopRoot* First = VornicNewPortalPreview::GetNewPortalPreview();
	ASSERT_NE(First, nullptr);
	EXPECT_FALSE(First->IsSettingsOpen());
	First->OnUIRestyle.Broadcast();
	UVornicNewPortalDesktopRoot* Rebuilt = VornicNewPortalPreview::GetNewPortalPreview();
	ASSERT_NE(Rebuilt, nullptr);
	EXPECT_NE(Rebuilt, First);
	EXPECT_FALSE(First->IsInViewport());
	EXPECT_TRUE(Rebuilt->IsInViewport());
	EXPECT_TRUE(Rebuilt->IsSettingsOpen());
	EXPECT_EQ(Rebuilt->SettingsOverlay->CurrentCategory, EVornicNewPortalSettingsCategory::UserInterface);
	// The preview is its own: the served portal's controller never got a root from it.
	EXPECT_EQ(Play.GetGameInstance()->GetSubsystem<UVornicNewPortalController>()->RootWidget, nullptr);
	ASSERT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("Vornic.NewPortalUI"), Out, Play.GetWorld()));
	EXPECT_EQ(VornicNewPortalPreview::GetNewPortalPreview(), nullptr);
}

// Each tool panel of the desktop preview, drawn: the panel covers its side of the screen beside the
// rail. The pictures are written for looking at by hand (VORNIC_RENDER_TEST_OUTPUT).
TEST(SceneUIPreview, EachToolPanelIsDrawnBesideTheRail)
{
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	const VornicWidgetPicture::FSlateScope Slate;
	{
		VornicPlayTests::FPlayWorld Play;
		VornicSceneUIPreview::ToggleSceneUIPreview(Play.GetWorld());
		UVornicSceneUIRoot* Root = VornicSceneUIPreview::GetSceneUIPreview();
		ASSERT_NE(Root, nullptr);
		const FVector2D Size(1280.0, 720.0);
		const auto Draw = [&](const TCHAR* Name) {
			// Twice: the first pass lays the panels out, the second draws them in place.
			const FRenderedImage Picture = VornicWidgetPicture::Draw(Root, Size, 2, 1.f / 60.f);
			RendererTest::Dump(Picture, Name);
			return Picture;
		};
		const FRenderedImage Closed = Draw(TEXT("scene_ui_desktop"));
		ASSERT_TRUE(Closed.IsValid());
		const TPair<EVornicSceneUITool, const TCHAR*> Panels[] = {{EVornicSceneUITool::Catalog, TEXT("scene_ui_catalog")},
			{EVornicSceneUITool::Environment, TEXT("scene_ui_environment")}, {EVornicSceneUITool::Material, TEXT("scene_ui_material")},
			{EVornicSceneUITool::Notes, TEXT("scene_ui_notes")}, {EVornicSceneUITool::Search, TEXT("scene_ui_search")}};
		for (const auto& Panel : Panels)
		{
			SCOPED_TRACE(TCHAR_TO_UTF8(Panel.Value));
			Root->ShowPanel(Panel.Key, false);
			const FRenderedImage Open = Draw(Panel.Value);
			ASSERT_EQ(Open.Size, Closed.Size);
			// Right of the rail (which ends near x = 78 of 1280), under its title, the panel changes
			// most pixels.
			int32 Count = 0;
			int32 Differ = 0;
			for (int32 Y = int32(0.12f * Open.Size.Y); Y < int32(0.4f * Open.Size.Y); ++Y)
			{
				for (int32 X = int32(0.08f * Open.Size.X); X < int32(0.2f * Open.Size.X); ++X)
				{
					const FLinearColor A = Closed.At(X, Y);
					const FLinearColor B = Open.At(X, Y);
					Differ += FMath::Abs(A.R - B.R) + FMath::Abs(A.G - B.G) + FMath::Abs(A.B - B.B) + FMath::Abs(A.A - B.A) > 0.1f ? 1 : 0;
					++Count;
				}
			}
			EXPECT_GT(float(Differ) / float(FMath::Max(Count, 1)), 0.5f) << "the panel is drawn beside the rail";
			if (Panel.Key == EVornicSceneUITool::Catalog)
			{
				// A name wider than its card breaks inside the word onto a second line.
				const UTextBlock* Wide = nullptr;
				Root->CatalogPanel->WidgetTree->ForEachWidget([&Wide](UWidget* Widget) {
					const UTextBlock* Text = Cast<UTextBlock>(Widget);
					Wide = Text && Text->GetText().ToString() == TEXT("Wheelchair") ? Text : Wide;
				});
				ASSERT_NE(Wide, nullptr);
				EXPECT_EQ(Wide->GetNumLines(), 2);
				// Its box is two and a half lines of its font high, and the name is clipped to it.
				const USizeBox* NameBox = Cast<USizeBox>(Wide->GetParent());
				ASSERT_NE(NameBox, nullptr);
				const uint16 Tallest = FSlateApplication::Get().GetRenderer()->GetFontMeasureService()->GetMaxCharacterHeight(Wide->GetFont(), 1.f);
				EXPECT_EQ(NameBox->HeightOverride, FMath::CeilToFloat(float(Tallest) * Wide->LineHeightPercentage * 2.5f));
				EXPECT_EQ(Wide->GetClipping(), EWidgetClipping::ClipToBounds);
			}
			if (Panel.Key == EVornicSceneUITool::Search)
			{
				// The footer's divider between Show and Clear is drawn 16 long.
				bool bDivider = false;
				Root->SearchPanel->WidgetTree->ForEachWidget([&bDivider](UWidget* Widget) {
					const FVector2D Drawn = Widget->GetCachedGeometry().GetLocalSize();
					bDivider |= Widget->IsA<USizeBox>() && Drawn.X > 0.0 && Drawn.X <= 1.5 && FMath::IsNearlyEqual(Drawn.Y, 16.0, 0.5);
				});
				EXPECT_TRUE(bDivider);
			}
			if (Panel.Key == EVornicSceneUITool::Notes)
			{
				// A required note's tag stays clear of its card's thread toggle.
				const UWidget* Tag = nullptr;
				const UWidget* Toggle = nullptr;
				Root->NotesPanel->WidgetTree->ForEachWidget([&](UWidget* Widget) {
					const UTextBlock* Text = Cast<UTextBlock>(Widget);
					if (!Tag && Text && Text->GetText().ToString() == TEXT("Required"))
					{
						Tag = Text->GetParent();
					}
					const UVornicNewPortalIconButton* Button = Cast<UVornicNewPortalIconButton>(Widget);
					if (!Toggle && Button && Button->GetGlyph() == FName(TEXT("chevron-down")))
					{
						Toggle = Button;
					}
				});
				ASSERT_NE(Tag, nullptr);
				ASSERT_NE(Toggle, nullptr);
				EXPECT_LE(Tag->GetCachedGeometry().GetLayoutBoundingRect().Right, Toggle->GetCachedGeometry().GetLayoutBoundingRect().Left + 0.5);
			}
			Root->ShowPanel(EVornicSceneUITool::None, false);
		}
		// The HDR page's colour wheel: its disc keeps its 140 x 140 box in the middle of the row's
		// stretching slot, so it is drawn round and its dot sits where the pointer picks.
		Root->ShowPanel(EVornicSceneUITool::Environment, false);
		UVornicSceneUIEnvironmentPanel* Environment = Cast<UVornicSceneUIEnvironmentPanel>(Root->EnvironmentPanel);
		ASSERT_NE(Environment, nullptr);
		Environment->SelectTab(1);
		Draw(TEXT("scene_ui_environment_hdr"));
		UVornicSceneUIColorWheel* const* Wheel = Environment->WheelsByKey.Find(TEXT("Env.HDRColor"));
		ASSERT_TRUE(Wheel && *Wheel && (*Wheel)->WheelImage);
		const FVector2D Disc = (*Wheel)->WheelImage->GetCachedGeometry().GetLocalSize();
		EXPECT_NEAR(Disc.X, 140.0, 0.5);
		EXPECT_NEAR(Disc.Y, 140.0, 0.5);
		// The open page of an own note and of someone else's, for looking at by hand.
		Root->ShowPanel(EVornicSceneUITool::Notes, false);
		UVornicSceneUINotesPanel* NotesPanel = Cast<UVornicSceneUINotesPanel>(Root->NotesPanel);
		NotesPanel->OpenCompose(TEXT("note-1"));
		Draw(TEXT("scene_ui_notes_compose"));
		NotesPanel->OpenCompose(TEXT("note-3"));
		Draw(TEXT("scene_ui_notes_read"));
		VornicSceneUIPreview::ToggleSceneUIPreview(Play.GetWorld());
	}
}

// For looking at by hand: the touch shell with its catalog open and the headset's card with its
// environment panel, each with the demo content (VORNIC_RENDER_TEST_OUTPUT).
TEST(SceneUIPreview, TheTouchAndHeadsetShellsAreDrawnWithAPanelOpen)
{
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	const VornicWidgetPicture::FSlateScope Slate;
	{
		VornicPlayTests::FPlayWorld Play;
		const auto Drawn = [](const FRenderedImage& Picture) {
			return RendererTest::Fraction(Picture, 0.f, 0.f, 1.f, 1.f, [](const FLinearColor& C) { return C.A > 0.5f; });
		};
		UVornicSceneUIMobileRoot* Mobile = CreateWidget<UVornicSceneUIMobileRoot>(Play.LocalController);
		ASSERT_NE(Mobile, nullptr);
		Mobile->FillDemoData();
		Mobile->ShowPanel(EVornicSceneUITool::Catalog, false);
		// Inside a catalog: the back button names it.
		ASSERT_NE(Cast<UVornicSceneUICatalogPanel>(Mobile->CatalogPanel), nullptr);
		Cast<UVornicSceneUICatalogPanel>(Mobile->CatalogPanel)->SetBackLabel(TEXT("Furniture"));
		const FRenderedImage Touch = VornicWidgetPicture::Draw(Mobile, FVector2D(1280.0, 720.0), 2, 1.f / 60.f);
		RendererTest::Dump(Touch, TEXT("scene_ui_touch_catalog"));
		EXPECT_GT(Drawn(Touch), 0.1f);

		UVornicSceneUIVRRoot* Headset = CreateWidget<UVornicSceneUIVRRoot>(Play.LocalController);
		ASSERT_NE(Headset, nullptr);
		Headset->FillDemoData();
		Headset->ShowPanel(EVornicSceneUITool::Environment, false);
		const FRenderedImage Card = VornicWidgetPicture::Draw(Headset, FVector2D(400.0, 700.0), 2, 1.f / 60.f);
		RendererTest::Dump(Card, TEXT("scene_ui_headset_environment"));
		EXPECT_GT(Drawn(Card), 0.3f);

		// The AR controls ready to place: the bar across the top and the two side cards cover
		// their edges, the camera image shows through the middle around the reticle.
		VornicSceneUIPreview::ToggleARPreview(Play.GetWorld());
		UVornicSceneUIARRoot* AR = VornicSceneUIPreview::GetARPreview();
		ASSERT_NE(AR, nullptr);
		const FRenderedImage Camera = VornicWidgetPicture::Draw(AR, FVector2D(1280.0, 720.0), 2, 1.f / 60.f);
		RendererTest::Dump(Camera, TEXT("scene_ui_ar"));
		const auto Covered = [](const FLinearColor& C) { return C.A > 0.5f; };
		EXPECT_GT(RendererTest::Fraction(Camera, 0.f, 0.f, 1.f, 0.07f, Covered), 0.9f) << "the top bar";
		EXPECT_GT(RendererTest::Fraction(Camera, 0.015f, 0.15f, 0.05f, 0.3f, Covered), 0.9f) << "the tool rail";
		EXPECT_GT(RendererTest::Fraction(Camera, 0.95f, 0.15f, 0.985f, 0.3f, Covered), 0.9f) << "the button stack";
		EXPECT_LT(RendererTest::Fraction(Camera, 0.15f, 0.3f, 0.4f, 0.9f, Covered), 0.05f) << "the camera image";
		VornicSceneUIPreview::ToggleARPreview(Play.GetWorld());
	}
}
