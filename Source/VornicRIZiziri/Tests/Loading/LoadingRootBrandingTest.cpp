// The loading root follows branding changes while a package loads.
#include "../Play/PlayTestWorld.h"

#include "Blueprint/UserWidget.h"
#include "Characters/VornicController.h"
#include "Components/Border.h"
#include "Components/CanvasPanel.h"
#include "GUI/Loading/VornicLoadingRoot.h"
#include "GUI/SceneUI/VornicSceneUILoadingScreen.h"
#include "Managers/VornicVRBranding.h"
#include "System/VornicRIZiziriGlobals.h"

#include <gtest/gtest.h>

// Puts a loading root into error mode, then fires the two branding events by hand and compares its
// widgets before and after. Both must swap in a new progress screen; after the first, its parent,
// visibility, percentage and the backdrop colour are checked too.
TEST(LoadingRootBranding, AChangeReplacesTheProgressScreenAndRetintsTheErrorBackdrop)
{
	VornicPlayTests::FPlayWorld Play;
	UVornicVRBranding* Branding = Play.GetWorld()->GetGameInstance()->GetSubsystem<UVornicVRBranding>();
	ASSERT_NE(Branding, nullptr);
	UVornicLoadingRoot* Root = CreateWidget<UVornicLoadingRoot>(Play.LocalController);
	ASSERT_NE(Root, nullptr);
	Root->EnterErrorMode(); // builds the tree on first need
	UVornicSceneUILoadingScreen* Before = Root->ScanlineScreen;
	ASSERT_NE(Before, nullptr);
	ASSERT_NE(Root->ErrorBackdrop, nullptr);
	// Non-zero, so the 0 expected after the broadcast shows a reset.
	Root->ReportProgress(40);
	EXPECT_EQ(Root->GetPercent(), 40);
	ASSERT_EQ(Before->GetVisibility(), ESlateVisibility::Collapsed) << "error mode hides the progress";

	// The colour is global state that outlives this test, so the last line puts it back.
	const FLinearColor Saved = BACKGROUND_MAIN_COLOR;
	// Set before the broadcast, which carries no arguments: the backdrop can only pick the colour
	// up from this global.
	BACKGROUND_MAIN_COLOR = FLinearColor(0.2f, 0.4f, 0.6f, 1.f);
	Branding->OnBrandingApplied.Broadcast();
	UVornicSceneUILoadingScreen* After = Root->ScanlineScreen;
	ASSERT_NE(After, nullptr);
	EXPECT_NE(After, Before);
	EXPECT_EQ(Before->GetParent(), nullptr) << "the old screen left the canvas";
	EXPECT_EQ(After->GetParent(), static_cast<UPanelWidget*>(Root->MainCanvas));
	EXPECT_EQ(After->GetVisibility(), ESlateVisibility::Collapsed) << "same visibility";
	EXPECT_EQ(Root->GetPercent(), 0) << "progress starts afresh";
	EXPECT_EQ(Root->ErrorBackdrop->BrushColor, BACKGROUND_MAIN_COLOR);

	// The logo event replaces it too.
	Branding->OnBrandingTexturesLoaded.Broadcast();
	// Compared with After, not Before, so the first replacement alone cannot satisfy it.
	EXPECT_NE(Root->ScanlineScreen, After);
	BACKGROUND_MAIN_COLOR = Saved;
}
