// The scene-UI controller: which tool sub-controllers hear what when panels open and close, the
// shell opens and closes, roots change and the room's permissions change.
#include "../Play/PlayTestWorld.h"
#include "SceneUITestTools.h"

#include "GUI/SceneUI/Controllers/VornicSceneUIActionsController.h"
#include "GUI/SceneUI/Controllers/VornicSceneUINavController.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIRoot.h"
#include "GUI/SceneUI/VornicSceneUIToolRegistry.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/VornicHUD.h"
#include "Managers/VornicUIManager.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

namespace
{
	// Replaces the tool sub-controllers with test classes that write what they are told into one
	// shared log, as "Label.Event". The tests drive the root or the controller and compare the
	// log.
	class SceneUIControllerTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// Registered before the play world and Init, because the sub-controllers are made from
			// whatever classes the registry holds at that time. These three slots share one class
			// and can be told apart only by their labels.
			for (EVornicSceneUIToolSlot Slot : {EVornicSceneUIToolSlot::Catalog, EVornicSceneUIToolSlot::Material, EVornicSceneUIToolSlot::Search})
			{
				ASSERT_TRUE(FVornicSceneUIToolRegistry::RegisterController(Slot, USceneUITestTool::StaticClass()));
			}
			ASSERT_TRUE(FVornicSceneUIToolRegistry::RegisterController(EVornicSceneUIToolSlot::Environment, USceneUITestEnvironmentTool::StaticClass()));
			ASSERT_TRUE(FVornicSceneUIToolRegistry::RegisterController(EVornicSceneUIToolSlot::ColorPicker, USceneUITestColorPickerTool::StaticClass()));
			ASSERT_TRUE(FVornicSceneUIToolRegistry::RegisterController(EVornicSceneUIToolSlot::Notes, USceneUITestNotesTool::StaticClass()));
			SceneUITestLog::Get().Reset();
			Play = std::make_unique<FPlayWorld>();
			Hud = Play->LocalController->GetHUD<AVornicHUD>();
			ASSERT_NE(Hud, nullptr);
			Root = CreateWidget<UVornicSceneUIRoot>(Play->LocalController);
			ASSERT_NE(Root, nullptr);
			Controller = NewObject<UVornicSceneUIController>(Hud);
			Controller->Init(Hud, Root);
			// The tools exist only after Init, so whatever they logged during it carries no label.
			// The log is cleared afterwards and each test starts with an empty one.
			LabelTools();
			SceneUITestLog::Get().Reset();
		}
		void TearDown() override
		{
			// The world goes first; then the registry gets its built-in classes back, so that
			// later tests do not end up with the test tools.
			Play.reset();
			FVornicSceneUIToolRegistry::ResetToBuiltIn();
		}
		// Also proves that each slot made the class registered for it: a tool of another type
		// stops the labelling at its ASSERT.
		void LabelTools() const
		{
			for (const TPair<UVornicSceneUISubController*, const TCHAR*>& Tool :
				{TPair<UVornicSceneUISubController*, const TCHAR*>(Controller->CatalogController, TEXT("Catalog")),
					TPair<UVornicSceneUISubController*, const TCHAR*>(Controller->MaterialController, TEXT("Material")),
					TPair<UVornicSceneUISubController*, const TCHAR*>(Controller->SearchController, TEXT("Search"))})
			{
				ASSERT_NE(Cast<USceneUITestTool>(Tool.Key), nullptr) << TCHAR_TO_UTF8(Tool.Value);
				Cast<USceneUITestTool>(Tool.Key)->Label = Tool.Value;
			}
			ASSERT_NE(Cast<USceneUITestEnvironmentTool>(Controller->EnvironmentController), nullptr);
			Cast<USceneUITestEnvironmentTool>(Controller->EnvironmentController)->Label = TEXT("Environment");
			ASSERT_NE(Cast<USceneUITestColorPickerTool>(Controller->ColorPickerController), nullptr);
			Cast<USceneUITestColorPickerTool>(Controller->ColorPickerController)->Label = TEXT("ColorPicker");
			ASSERT_NE(Cast<USceneUITestNotesTool>(Controller->NotesController), nullptr);
			Cast<USceneUITestNotesTool>(Controller->NotesController)->Label = TEXT("Notes");
		}
		// Empties the log as it reads it, so each call returns only what was logged since the last
		// one. The Reset makes sure that the moved-from array really is empty.
		static TArray<FString> TakeLog()
		{
			TArray<FString> Log = MoveTemp(SceneUITestLog::Get());
			SceneUITestLog::Get().Reset();
			return Log;
		}

		std::unique_ptr<FPlayWorld> Play;
		AVornicHUD* Hud = nullptr;
		UVornicSceneUIRoot* Root = nullptr;
		UVornicSceneUIController* Controller = nullptr;
	};
}

TEST_F(SceneUIControllerTest, EachSelectedToolReachesTheToolControllersInOrder)
{
	using FLog = TArray<FString>;
	// Builds the expected log of a tool other than Material: material mode is reset and left
	// first, then the rest follows in order.
	auto LeaveMaterialThen = [](FLog Rest)
	{
		FLog Log = {TEXT("Material.Reset"), TEXT("Material.Exit")};
		Log.Append(Rest);
		return Log;
	};
	struct FCase
	{
		EVornicSceneUITool Tool;
		FLog Expected;
	};
	// The cases run on one controller, one after the other. Catalog comes after Notes, when
	// material mode has already been left, and still gets Material.Reset and Material.Exit: they
	// are sent for each tool other than Material, whatever was open before. Notes.Closed goes out
	// for all but Notes.
	const FCase Cases[] = {
		{EVornicSceneUITool::Material, {TEXT("Material.Enter"), TEXT("Notes.Closed")}},
		{EVornicSceneUITool::Notes, LeaveMaterialThen({TEXT("Notes.Dashboard")})},
		{EVornicSceneUITool::Catalog, LeaveMaterialThen({TEXT("Notes.Closed"), TEXT("Catalog.Refresh")})},
		{EVornicSceneUITool::Environment, LeaveMaterialThen({TEXT("Notes.Closed"), TEXT("Environment.Refresh")})},
		{EVornicSceneUITool::Search, LeaveMaterialThen({TEXT("Notes.Closed"), TEXT("Search.Refresh")})},
		{EVornicSceneUITool::None, LeaveMaterialThen({TEXT("Notes.Closed")})},
	};
	for (const FCase& Case : Cases)
	{
		Root->OnToolSelected.Broadcast(Case.Tool);
		EXPECT_EQ(TakeLog(), Case.Expected) << int32(Case.Tool);
	}
}

TEST_F(SceneUIControllerTest, ASecondInitOnTheSameRootBindsItsEventsOnce)
{
	UVornicSceneUIActionsController* Actions = Controller->ActionsController;
	ASSERT_NE(Actions, nullptr);
	Controller->Init(Hud, Root);
	// Drops what the second Init itself logged, so only the broadcast is compared.
	TakeLog();
	Root->OnToolSelected.Broadcast(EVornicSceneUITool::Material);
	// Had the second Init bound the root's event again, each of these entries would appear twice.
	EXPECT_EQ(TakeLog(), (TArray<FString>{TEXT("Material.Enter"), TEXT("Notes.Closed")}));

	// The permission events of the player are bound once too.
	const int32 Passes = Actions->GetPermissionPasses();
	Play->LocalController->InteractionPermissionChangedEvent.Broadcast();
	Play->LocalController->HubMenuPermissionChangedEvent.Broadcast();
	ASSERT_NE(Controller->GetFeatureManager(), nullptr);
	// Two events were raised and each may run one pass; bound twice, they would make 4.
	EXPECT_EQ(Actions->GetPermissionPasses() - Passes, 2);
	// The sub-controllers were made once and kept.
	EXPECT_EQ(Controller->ActionsController, Actions);
}

TEST_F(SceneUIControllerTest, TheShellClosingLeavesMaterialModeAndOpeningWithTheMaterialPanelReentersIt)
{
	Root->SetUIVisible(false, false);
	EXPECT_EQ(TakeLog(), (TArray<FString>{TEXT("Material.Exit")}));
	// Written straight into the field, so no tool event is raised and the log shows only what
	// opening the shell does.
	Root->CurrentTool = EVornicSceneUITool::Material;
	Root->SetUIVisible(true, false);
	EXPECT_EQ(TakeLog(), (TArray<FString>{TEXT("Material.Enter")}));
	Root->CurrentTool = EVornicSceneUITool::Catalog;
	Root->SetUIVisible(false, false);
	Root->SetUIVisible(true, false);
	// The one Exit comes from closing. Opening the shell with Catalog as its tool adds nothing.
	EXPECT_EQ(TakeLog(), (TArray<FString>{TEXT("Material.Exit")}));
}

TEST_F(SceneUIControllerTest, MovingToAnotherRootUnbindsShutsDownThenBindsAndTheOldRootIsDeaf)
{
	UVornicSceneUIRoot* Other = CreateWidget<UVornicSceneUIRoot>(Play->LocalController);
	ASSERT_NE(Other, nullptr);
	// Unlike the repeated Init on one root, a change of root goes through Shutdown first, and the
	// log has to show both halves in order.
	Controller->Shutdown();
	Controller->Init(Hud, Other);
	const TArray<FString> Log = TakeLog();
	auto IndexOf = [&Log](const TCHAR* Entry) { return Log.IndexOfByKey(FString(Entry)); };
	for (const TCHAR* Tool : {TEXT("Catalog"), TEXT("Notes"), TEXT("Search")})
	{
		const int32 Unbind = IndexOf(*(FString(Tool) + TEXT(".Unbind")));
		const int32 Down = IndexOf(*(FString(Tool) + TEXT(".Shutdown")));
		const int32 Bind = IndexOf(*(FString(Tool) + TEXT(".Bind")));
		// A missing entry gives INDEX_NONE, which is negative and would pass the "less than" check
		// below. Once Unbind is known to be there, the two comparisons also prove that Shutdown
		// and Bind were logged.
		ASSERT_NE(Unbind, INDEX_NONE) << TCHAR_TO_UTF8(Tool);
		EXPECT_LT(Unbind, Down) << TCHAR_TO_UTF8(Tool);
		EXPECT_LT(Down, Bind) << TCHAR_TO_UTF8(Tool);
	}
	// Shutdown left material mode first; Init ends by listing the audio devices.
	EXPECT_EQ(Log[0], TEXT("Material.Exit"));
	EXPECT_EQ(Log.Last(), TEXT("Notes.Audio"));

	// The old root still exists and still raises its events; the empty log shows that nobody
	// listens to them any more.
	Root->OnToolSelected.Broadcast(EVornicSceneUITool::Catalog);
	Root->SetUIVisible(false, false);
	EXPECT_TRUE(TakeLog().IsEmpty());
	EXPECT_TRUE(Controller->IsBoundTo(Other));
}

TEST_F(SceneUIControllerTest, AfterShutdownTheGettersAnswerAndHideShellGoesThroughTheHud)
{
	// Shown first, so that HideShell has something to hide at the end.
	Hud->ShowMenu(true);
	Controller->Shutdown();
	EXPECT_EQ(Controller->Root, nullptr);
	// Shutdown lets go of the root but not of the HUD, and these getters still find the world,
	// player and game state.
	EXPECT_EQ(Controller->GetWorldSafe(), Play->GetWorld());
	EXPECT_EQ(Controller->GetSimController(), Play->LocalController);
	EXPECT_EQ(Controller->GetGameState(), Play->GameState);
	EXPECT_FALSE(Controller->IsVRShell());
	Controller->HideShell();
	EXPECT_FALSE(Hud->IsMenuShown());

	// A stale HUD leaves every getter empty.
	Controller->Hud.Reset();
	// Only the controller's own reference was cleared. The HUD itself is still there, and the
	// getters must return null without it.
	EXPECT_EQ(Controller->GetWorldSafe(), nullptr);
	EXPECT_EQ(Controller->GetUIManager(), nullptr);
	EXPECT_EQ(Controller->GetConfirmModal(), nullptr);
}

TEST_F(SceneUIControllerTest, TheConfirmModalIsMadeOnceAndWithdrawnWhenItCloses)
{
	UVornicNewPortalDesktopConfirmModal* Modal = Controller->GetConfirmModal();
	ASSERT_NE(Modal, nullptr);
	EXPECT_EQ(Controller->GetConfirmModal(), Modal);
	EXPECT_TRUE(Modal->IsInViewport());
	Modal->Open(TEXT("Home"), TEXT("Leave?"), TEXT("Leave"), [] {}, NAME_None, EVornicNewPortalConfirmTone::Danger, TEXT("Cancel"), nullptr);
	Modal->Close();
	EXPECT_FALSE(Modal->IsInViewport());
	// Closing took the modal out of the viewport but did not discard it: asking again returns the
	// same object and puts it back on screen.
	EXPECT_EQ(Controller->GetConfirmModal(), Modal);
	EXPECT_TRUE(Modal->IsInViewport());
}

// Runs without the fixture, so the sub-controllers are made from the built-in classes and nothing
// is logged.
TEST(SceneUIControllerInit, ANullRootMakesTheSubControllersAndBindsNothing)
{
	FPlayWorld Play;
	AVornicHUD* Hud = Play.LocalController->GetHUD<AVornicHUD>();
	ASSERT_NE(Hud, nullptr);
	UVornicSceneUIController* Controller = NewObject<UVornicSceneUIController>(Hud);
	Controller->Init(Hud, nullptr);
	ASSERT_NE(Controller->NavController, nullptr);
	ASSERT_NE(Controller->ActionsController, nullptr);
	EXPECT_EQ(Controller->NavController->Owner, Controller);
	EXPECT_EQ(Controller->ActionsController->GetPermissionPasses(), 0);
	// Called directly, since no event is bound. With no root to apply permissions to, the pass
	// must not run and the counter stays at 0.
	Controller->HandlePermissionChanged();
	EXPECT_EQ(Controller->ActionsController->GetPermissionPasses(), 0);
}

TEST_F(SceneUIControllerTest, ANoticeRaisedBeforeTheRootExistedShowsOnItAtInit)
{
	UVornicUIManager* UIManager = Controller->GetUIManager();
	ASSERT_NE(UIManager, nullptr);
	UIManager->SetConnectionNotice(TEXT("Reconnecting..."));
	UVornicSceneUIRoot* Later = CreateWidget<UVornicSceneUIRoot>(Play->LocalController);
	ASSERT_NE(Later, nullptr);
	// Making a root is not enough to give it the notice; it arrives only when Init binds the
	// controller to it.
	EXPECT_TRUE(Later->GetConnectionNotice().IsEmpty());
	Controller->Shutdown();
	Controller->Init(Hud, Later);
	EXPECT_EQ(Later->GetConnectionNotice(), TEXT("Reconnecting..."));
	// The notice is held by the UI manager and not by the root, so it is cleared there.
	UIManager->ClearConnectionNotice();
}

TEST_F(SceneUIControllerTest, TheHudAttachingTheBoundRootAgainLeavesTheControllerAsItIs)
{
	// Works on the HUD's own controller, a different object from the fixture's Controller, which
	// stays bound to the same Root.
	UVornicSceneUIController* First = Hud->AttachSceneUIController(Root);
	ASSERT_NE(First, nullptr);
	TakeLog();
	EXPECT_EQ(Hud->AttachSceneUIController(Root), First);
	// An empty log means that the repeated attach neither shut anything down nor bound anything
	// again.
	EXPECT_TRUE(TakeLog().IsEmpty());

	// Another root: the same controller object is shut down and bound to it.
	UVornicSceneUIRoot* Other = CreateWidget<UVornicSceneUIRoot>(Play->LocalController);
	ASSERT_NE(Other, nullptr);
	EXPECT_EQ(Hud->AttachSceneUIController(Other), First);
	EXPECT_TRUE(First->IsBoundTo(Other));
	// (The HUD's own controller made unlabelled tools.)
	const TArray<FString> Log = TakeLog();
	// Without a label an entry starts with the dot. Several tools write the same text, so this
	// finds the first Shutdown, which must come before the first Bind.
	const int32 Down = Log.IndexOfByKey(FString(TEXT(".Shutdown")));
	ASSERT_NE(Down, INDEX_NONE);
	EXPECT_LT(Down, Log.IndexOfByKey(FString(TEXT(".Bind"))));
	// Root is no longer the bound one, so detaching it must change nothing. Only detaching Other,
	// the current root, lets the controller go.
	Hud->DetachSceneUIController(Root);
	EXPECT_TRUE(First->IsBoundTo(Other));
	Hud->DetachSceneUIController(Other);
	EXPECT_EQ(First->Root, nullptr);
}
