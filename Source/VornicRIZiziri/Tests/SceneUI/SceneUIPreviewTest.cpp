// The desktop preview toggles on and off and comes with its demo catalog and scene tree; the AR
// preview is ready to place with sample readouts; the loading preview's progress runs on its own
// and resumes in the next preview; the portal preview opens on the updates unless asked for the
// library.
#include "../Play/PlayTestWorld.h"

#include "GUI/SceneUI/Tools/VornicSceneUICatalogPanel.h"
#include "GUI/SceneUI/Tools/VornicSceneUISearchPanel.h"
#include "Components/TextBlock.h"
#include "GUI/SceneUI/VornicSceneUIARRoot.h"
#include "GUI/SceneUI/VornicSceneUILoadingScreen.h"
#include "GUI/SceneUI/VornicSceneUIPreview.h"
#include "GUI/SceneUI/VornicSceneUIRoot.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopUpdatesModal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalPreview.h"
#include "HAL/IConsoleManager.h"
#include "Misc/OutputDeviceMemory.h"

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
