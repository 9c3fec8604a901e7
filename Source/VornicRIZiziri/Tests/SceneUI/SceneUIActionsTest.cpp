// The shell's scene actions on one viewer: a save asks where (or is cancelled), shows the overlay and
// one result per own save; results of saves started elsewhere are not shown; Home and Reload wait
// while a save runs and shutting down mid-save says so; the questions' looks; the permission pass
// over the action stack and the collaboration bar outside a room.
#include "../Play/PlayTestWorld.h"
#include "../Stereo/StereoTestHeadset.h"
#include "SceneUITestTools.h"

#include "Components/Button.h"
#include "GUI/SceneUI/Controllers/VornicSceneUIActionsController.h"
#include "GUI/SceneUI/VornicSceneUIActionStack.h"
#include "GUI/SceneUI/VornicSceneUICollabBar.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIRoot.h"
#include "GUI/SceneUI/VornicSceneUIVRRoot.h"
#include "Managers/VornicHardwareManager.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "GUI/SceneUI/VornicSceneUIModeDock.h"
#include "GUI/SceneUI/VornicSceneUIToolRail.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/VornicHUD.h"
#include "Characters/VornicController.h"
#include "Characters/VornicCharacterInterface.h"
#include "Managers/VornicDatabaseManager.h"
#include "Package/VRPackageMetaData.h"
#include "System/VornicViewerGameMode.h"
#include "VornicVoiceManager.h"
#include "Managers/VornicFeatureManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicVRPackageGameManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "System/VornicFileDialog.h"
#include "Tests/GameThreadPump.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

namespace
{
	// Answers the save dialog with one file, or as cancelled when it has none.
	class FSceneUISaveAnswer : public IVornicFileDialogService
	{
	public:
		// Counts the call before looking at File, so a cancelled dialog counts as asked too. On
		// cancel OutAnswer is left untouched.
		bool Run(FVornicFileDialogRequest& Request, FVornicFileDialogAnswer& OutAnswer) override
		{
			(void)Request;
			++Asked;
			if (File.IsEmpty())
			{
				return false;
			}
			OutAnswer.Files.Add(File);
			return true;
		}
		// Kept between calls: later dialogs get the same path until a test changes it. It starts
		// empty, so a test that sets nothing gets a cancelled dialog.
		FString File;
		int32 Asked = 0;
	};

	// Gives each test a fresh play world with one built root and one controller on its HUD. The
	// dialog service and the save state are reached through statics and outlive a test, which is
	// why TearDown has to settle both.
	class SceneUIActionsTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Play = std::make_unique<FPlayWorld>();
			Hud = Play->LocalController->GetHUD<AVornicHUD>();
			ASSERT_NE(Hud, nullptr);
			// Both layouts are built before the controller gets the root, so the action stack's
			// buttons exist when the tests look them up by key.
			Root = CreateWidget<UVornicSceneUIRoot>(Play->LocalController);
			ASSERT_TRUE(Root->EnsureLayoutBuilt());
			ASSERT_NE(Root->ActionStack, nullptr);
			ASSERT_TRUE(Root->ActionStack->EnsureLayoutBuilt());
			Controller = NewObject<UVornicSceneUIController>(Hud);
			Controller->Init(Hud, Root);
			// A plain pointer used for the whole test. The headset test goes on using it after
			// Shutdown and a second Init, which works only because the controller keeps its
			// sub-controllers.
			Actions = Controller->ActionsController;
			UI = Play->GetGameInstance()->GetUIManager();
			ASSERT_NE(UI, nullptr);
			Dialog = MakeShared<FSceneUISaveAnswer>();
			VornicFileDialog::SetService(Dialog);
		}
		// A save may still be running when a test ends, so it is waited for before the dialog
		// service and the world go away. The outcome of the wait is not checked here.
		void TearDown() override
		{
			WaitForSaves();
			VornicFileDialog::SetService(nullptr);
			Play.reset();
		}
		// Asks the static flag instead of one controller, so it also sees the end of a save whose
		// controller has been shut down. Callers that depend on the save having ended assert the
		// result.
		static bool WaitForSaves()
		{
			return VornicTests::PumpUntil([] { return !UVornicSceneUIActionsController::IsSaveInProgress(); }, 30.0);
		}
		// Reads the field instead of calling GetConfirmModal(), which would make the modal and put
		// it in the viewport just by asking. A modal not made yet counts as closed.
		bool ModalOpen() const { return Controller->ConfirmModal && Controller->ConfirmModal->IsOpen(); }
		// Null when no message box is open, so callers check the count or the pointer before they
		// read the text.
		UVornicNewPortalDesktopConfirmModal* LastMessage() const
		{
			const TArray<FGuid> Boxes = UI->GetMessageBoxGuids();
			return Boxes.IsEmpty() ? nullptr : UI->GetMessageModal(Boxes.Last());
		}
		FString PackagePath(const TCHAR* Name) const { return FVornicVRPackageManager::GetVRPackagesSaveDir() / Name; }

		std::unique_ptr<FPlayWorld> Play;
		AVornicHUD* Hud = nullptr;
		UVornicSceneUIRoot* Root = nullptr;
		UVornicSceneUIController* Controller = nullptr;
		UVornicSceneUIActionsController* Actions = nullptr;
		UVornicUIManager* UI = nullptr;
		TSharedPtr<FSceneUISaveAnswer> Dialog;
	};
}

TEST_F(SceneUIActionsTest, SaveAsksWhereThenShowsTheOverlayAndOneResultPerSave)
{
	ASSERT_TRUE(FVornicVRPackageGameManager::CanAskSaveLocation());
	// Cancelled: nothing starts, and no question of our own is asked.
	Actions->HandleSaveClicked();
	// Shows that the click did reach the dialog, so the three checks after it are about the cancel
	// and not about a click that went nowhere.
	EXPECT_EQ(Dialog->Asked, 1);
	EXPECT_FALSE(UVornicSceneUIActionsController::IsSaveInProgress());
	EXPECT_EQ(UI->NumLoadings(), 0);
	EXPECT_FALSE(ModalOpen());

	// Two saves in a row: one overlay each while it runs, one result each.
	for (int32 Save = 1; Save <= 2; ++Save)
	{
		Dialog->File = PackagePath(Save == 1 ? TEXT("first.vrpackage") : TEXT("second.vrpackage"));
		Actions->HandleSaveClicked();
		// The wait further down ends as soon as no own save is pending, so it would pass at once
		// for a save that never started.
		ASSERT_TRUE(Actions->IsOwnSavePending());
		EXPECT_EQ(UI->NumLoadings(), 1);
		EXPECT_TRUE(Actions->LoadingHandle.IsValid());
		// Waits for the controller to have dealt with the end, not just for the writing to stop,
		// because the overlay and the message box are checked straight after.
		ASSERT_TRUE(VornicTests::PumpUntil([this] { return !Actions->IsOwnSavePending(); }, 30.0));
		EXPECT_EQ(UI->NumLoadings(), 0);
		EXPECT_FALSE(Actions->LoadingHandle.IsValid());
		// The boxes stay open, so the count follows the loop: 1 after the first save, 2 after the
		// second. A result handler bound again on each save would push the second count higher.
		EXPECT_EQ(UI->NumMessageBoxes(), Save) << "one result per save";
	}
	ASSERT_NE(LastMessage(), nullptr);
	EXPECT_FALSE(LastMessage()->GetTitleText().IsEmpty());
	// The result handler stays bound for later saves, yet a save started elsewhere is not reported.
	ASSERT_TRUE(Actions->SaveFinishedHandle.IsValid());
	// No own save is pending now, so the controller hears this failure and must drop it. The count
	// stays at the 2 left by the loop.
	FVornicVRPackageGameManager::Get().OnPackageSaved.Broadcast(false, TEXT("/elsewhere.vrpackage"));
	EXPECT_EQ(UI->NumMessageBoxes(), 2);
}

TEST_F(SceneUIActionsTest, WhileASaveRunsHomeAndReloadWaitAndShuttingDownReportsTheUnfinishedSave)
{
	Dialog->File = PackagePath(TEXT("running.vrpackage"));
	Actions->HandleSaveClicked();
	// The checks up to Shutdown depend on the save still running. Without one, Home and Reload
	// would open their questions.
	ASSERT_TRUE(UVornicSceneUIActionsController::IsSaveInProgress());
	Actions->HandleHomeClicked();
	EXPECT_FALSE(ModalOpen());
	Actions->HandleReloadClicked();
	EXPECT_FALSE(ModalOpen());
	// Another save click while one runs does nothing either.
	Actions->HandleSaveClicked();
	// Still the 1 from the first click; a second dialog would have made it 2.
	EXPECT_EQ(Dialog->Asked, 1);

	// Shutting down ends the reporting, not the save: the overlay goes, one message is posted, and
	// the save runs on until the wait below sees it finish.
	Controller->Shutdown();
	EXPECT_EQ(UI->NumLoadings(), 0) << "the overlay goes with the shell";
	ASSERT_EQ(UI->NumMessageBoxes(), 1);
	EXPECT_TRUE(LastMessage()->GetMessageText().Contains(TEXT("still being saved")));
	// The save's own end is no longer reported here.
	ASSERT_TRUE(WaitForSaves());
	EXPECT_EQ(UI->NumMessageBoxes(), 1);
}

TEST_F(SceneUIActionsTest, OnlyTheSavesAndShareBacksThisShellStartedAreReported)
{
	// The manager is shared and the fixture does not reset it, so this test undoes what it changes
	// there: the bSaving flag and its own listener.
	FVornicVRPackageGameManager& Packages = FVornicVRPackageGameManager::Get();
	// Raised directly on the manager to act as work started elsewhere. With nothing of its own
	// pending, the controller must ignore both successes and the failure.
	Packages.OnPackageSaved.Broadcast(true, TEXT("/elsewhere.vrpackage"));
	Packages.OnShareBackVersionAdded.Broadcast();
	Packages.OnShareBackUploadFailed.Broadcast(TEXT("denied"));
	EXPECT_EQ(UI->NumMessageBoxes(), 0);

	// A share back asked for while a save runs is refused at the answer, without an overlay, and says so.
	Packages.bSaving = true;
	// The question still opens although the flag is set; the refusal comes only once it is
	// confirmed.
	Actions->HandleShareBackClicked();
	ASSERT_TRUE(ModalOpen());
	EXPECT_EQ(Controller->ConfirmModal->GetTitleText(), TEXT("Share Back"));
	Controller->ConfirmModal->GetConfirmButton()->OnClicked.Broadcast();
	// No real save stands behind the flag, so nothing else would clear it. Left set, the share
	// back further down would be refused for the same reason instead of reaching the manager's own
	// check.
	Packages.bSaving = false;
	EXPECT_FALSE(Actions->IsOwnShareBackPending());
	EXPECT_EQ(UI->NumLoadings(), 0);
	// An invalid handle means the refusal left no listener on the shared manager.
	EXPECT_FALSE(Actions->ShareBackAddedHandle.IsValid());
	ASSERT_EQ(UI->NumMessageBoxes(), 1);
	EXPECT_EQ(LastMessage()->GetMessageText(), UVornicNewPortalController::LocalizedMessage(FVornicVRPackageGameManager::ShareBackRunningKey));
	// The comparison above would also hold if LocalizedMessage handed the key back untranslated;
	// this rules that out.
	EXPECT_NE(LastMessage()->GetMessageText(), FVornicVRPackageGameManager::ShareBackRunningKey);
	// Clears the refusal's box, so the next part counts from zero and again expects exactly 1.
	UI->DismissMessage(UI->GetMessageBoxGuids().Last());

	// An own share back: its first end is reported once with the text it failed with (here the
	// manager's own refusal of a scene outside the library, or the service's), later ends not.
	FString Reason;
	// Added before the click, because the failure is raised while the share back starts. The
	// lambda holds a reference to the local Reason, so it has to be removed before this test
	// returns.
	const FDelegateHandle Heard = Packages.OnShareBackVersionFailed.AddLambda([&Reason](const FString& Text) { Reason = Text; });
	Actions->HandleShareBackClicked();
	Controller->ConfirmModal->GetConfirmButton()->OnClicked.Broadcast();
	// The manager refuses this scene, which is in no library, while it starts: heard only because
	// the controller listened before it started.
	EXPECT_FALSE(Actions->IsOwnShareBackPending());
	Packages.OnShareBackVersionFailed.Remove(Heard);
	ASSERT_EQ(UI->NumMessageBoxes(), 1);
	ASSERT_FALSE(Reason.IsEmpty());
	// Compares with the text the listener caught, not a fixed one, so the check holds whichever
	// reason the failure carried.
	EXPECT_EQ(LastMessage()->GetMessageText(), UVornicNewPortalController::LocalizedMessage(Reason));
	EXPECT_EQ(UI->NumLoadings(), 0);
	EXPECT_FALSE(Actions->ShareBackSavedHandle.IsValid());
	ASSERT_TRUE(WaitForSaves());
	// A late success after the failure was reported. Nothing is pending any more, so the single
	// box must stay the only one.
	Packages.OnShareBackVersionAdded.Broadcast();
	EXPECT_EQ(UI->NumMessageBoxes(), 1);
}

TEST_F(SceneUIActionsTest, TheQuestionsCarryTheirTextsAndTonesAndEnterVRHidesTheShellFirst)
{
	struct FCase
	{
		// A member function pointer lets one loop press all four buttons through their handlers.
		void (UVornicSceneUIActionsController::*Click)();
		const TCHAR* Title;
		EVornicNewPortalConfirmTone Tone;
	};
	const FCase Cases[] = {
		{&UVornicSceneUIActionsController::HandleHomeClicked, TEXT("Return Home?"), EVornicNewPortalConfirmTone::Danger},
		{&UVornicSceneUIActionsController::HandleReloadClicked, TEXT("Reload Scene?"), EVornicNewPortalConfirmTone::Danger},
		{&UVornicSceneUIActionsController::HandleExitVRClicked, TEXT("Desktop"), EVornicNewPortalConfirmTone::Primary},
		{&UVornicSceneUIActionsController::HandleEnterVRClicked, TEXT("Enter VR"), EVornicNewPortalConfirmTone::Primary},
	};
	for (const FCase& Case : Cases)
	{
		(Actions->*Case.Click)();
		ASSERT_TRUE(ModalOpen()) << TCHAR_TO_UTF8(Case.Title);
		EXPECT_EQ(Controller->ConfirmModal->GetTitleText(), Case.Title);
		EXPECT_EQ(Controller->ConfirmModal->GetTone(), Case.Tone);
		EXPECT_EQ(Controller->ConfirmModal->GetCancelLabel(), TEXT("Cancel"));
		// Each of the other questions is closed, so the next ModalOpen() check cannot pass on the
		// previous one. Enter VR has to stay last in the table, because its question is left open
		// to be confirmed after the loop.
		if (Case.Click != &UVornicSceneUIActionsController::HandleEnterVRClicked)
		{
			Controller->ConfirmModal->Close();
		}
	}
	// Confirming Enter VR: the shell hides, the interface is marked as VR.
	ASSERT_TRUE(Root->IsUIVisible());
	Controller->ConfirmModal->GetConfirmButton()->OnClicked.Broadcast();
	EXPECT_FALSE(Root->IsUIVisible());
	EXPECT_TRUE(UI->IsVRMode());
	// The UI manager belongs to the game instance, not to the shell, so the VR mark is taken off
	// by hand.
	UI->SetIsVRMode(false);
}

TEST_F(SceneUIActionsTest, OutsideARoomTheBarStaysHiddenAndTheStackFollowsThePermissions)
{
	UVornicFeatureManager* Features = Controller->GetFeatureManager();
	ASSERT_NE(Features, nullptr);
	Actions->ApplyPermissions();
	UVornicSceneUIActionStack* Stack = Root->ActionStack;
	// Returns whether the button is enabled and checks on the way that its look agrees: opacity 1
	// when enabled, 0.4 when not. A missing button fails the check and counts as not working. It
	// uses EXPECT because ASSERT cannot be used in a lambda that returns a value.
	const auto Works = [Stack](const TCHAR* Key) {
		const UWidget* Button = Stack->ActionButtons.FindRef(Key);
		EXPECT_NE(Button, nullptr) << TCHAR_TO_UTF8(Key);
		EXPECT_FLOAT_EQ(Button ? Button->GetRenderOpacity() : 0.f, Button && Button->GetIsEnabled() ? 1.f : 0.4f);
		return Button && Button->GetIsEnabled();
	};
	// A scene without a library row: Save as the features allow, no Share Back; no headset, no VR.
	EXPECT_EQ(Works(TEXT("Save")), Features->IsSavingEnabled());
	EXPECT_FALSE(Works(TEXT("ShareBack")));
	EXPECT_FALSE(Works(TEXT("EnterVR")));
	EXPECT_EQ(Works(TEXT("Home")), Features->IsPortalEnabled());
	EXPECT_EQ(Works(TEXT("Reload")), Features->IsResetEnabled());
	EXPECT_EQ(Root->GetCollabBar()->GetVisibility(), ESlateVisibility::Collapsed);
	// Room toggles outside a room do nothing; the bar keeps its look.
	Actions->HandleCollabToggled(TEXT("Interaction"), false);
	Actions->HandleCollabToggled(TEXT("Volume"), false);
	// The toggle was sent false, yet bOn is still true: outside a room the request is not applied
	// to the bar either.
	EXPECT_TRUE(Root->GetCollabBar()->FindToggle(TEXT("Interaction"))->bOn);
}

TEST_F(SceneUIActionsTest, TheLibraryRowOfTheOpenPackageDecidesSaveAndShareBack)
{
	UVornicFeatureManager* Features = Controller->GetFeatureManager();
	ASSERT_NE(Features, nullptr);
	// With saving turned off as a feature, Save would be dimmed for every row and the bSave column
	// would show nothing.
	ASSERT_TRUE(Features->IsSavingEnabled());
	ASSERT_NE(Play->GameMode->RunData, nullptr);
	struct FCase
	{
		const TCHAR* Guid;
		EModelCategory Category;
		bool bHasPermission;
		bool bSave;
		bool bShareBackAllowed;
	};
	// The own package allows both actions even with bHasPermission false. Neither shared package
	// allows Save, and between those two bHasPermission alone decides Share Back.
	const FCase Cases[] = {
		{TEXT("actions-own"), EModelCategory::eUSER, false, true, true},
		{TEXT("actions-shared-writable"), EModelCategory::eSHARED, true, false, true},
		{TEXT("actions-shared"), EModelCategory::eSHARED, false, false, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Guid));
		TSharedPtr<FVRPackageMetaData> Record = MakeShared<FVRPackageMetaData>();
		Record->Guid = Case.Guid;
		Record->Title = Case.Guid;
		Record->Category = Case.Category;
		Record->bHasPermission = Case.bHasPermission;
		ASSERT_TRUE(FVornicDatabaseManager::Get()->AddVRItem(Record, false));
		// Ties the running scene to the row just added. The GUID must match the record's, and the
		// row must be there before ApplyPermissions looks for it.
		Play->GameMode->RunData->ContentGuid = Case.Guid;
		Actions->ApplyPermissions();
		EXPECT_EQ(Root->ActionStack->ActionButtons.FindRef(TEXT("Save"))->GetIsEnabled(), Case.bSave);
		EXPECT_EQ(Actions->IsShareBackAllowedForCurrentModel(), Case.bShareBackAllowed);
		// The database is shared, so each row is taken out again under the same GUID and category
		// it was added with.
		FVornicDatabaseManager::Get()->DeleteVRPackage(Case.Guid, Case.Category);
	}
	// A package with no row: Save as the features allow, no Share Back.
	Play->GameMode->RunData->ContentGuid = TEXT("actions-no-row");
	Actions->ApplyPermissions();
	// The last case had dimmed Save, so this also shows that a later pass turns the button back
	// on.
	EXPECT_TRUE(Root->ActionStack->ActionButtons.FindRef(TEXT("Save"))->GetIsEnabled());
	EXPECT_FALSE(Actions->IsShareBackAllowedForCurrentModel());
}

TEST_F(SceneUIActionsTest, TheOwnMicrophoneAndHearingTogglesMuteWhatTheyTurnOff)
{
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	// Both mute states belong to the shared voice manager, so they are remembered here and handed
	// back at the end.
	const bool bInput = Voice.bInputMuted;
	const bool bOutput = Voice.bOutputMuted;
	// Toggle and mute are opposites: on means not muted. Each toggle is sent both values, so at
	// least one of the two calls has to change the state whatever it was at the start.
	Actions->HandleCollabToggled(TEXT("MyMic"), true);
	EXPECT_FALSE(Voice.bInputMuted);
	Actions->HandleCollabToggled(TEXT("MyMic"), false);
	EXPECT_TRUE(Voice.bInputMuted);
	Actions->HandleCollabToggled(TEXT("Hearing"), false);
	EXPECT_TRUE(Voice.bOutputMuted);
	Actions->HandleCollabToggled(TEXT("Hearing"), true);
	EXPECT_FALSE(Voice.bOutputMuted);
	Voice.ToggleMuteSelfInput(bInput);
	Voice.ToggleMuteSelfOutput(bOutput);
}

TEST_F(SceneUIActionsTest, MechanicalNavigationDimsTheCatalogAndEveryModeButTheList)
{
	Play->LocalController->SetNavigationType(ENavigationMode::eMechanical, FVector(0, 0, 92), FQuat::Identity);
	ASSERT_EQ(Play->LocalController->GetViewerMode(), ENavigationMode::eMechanical);
	// Opened just before the pass, so ApplyPermissions has to close the panel and not only dim its
	// button.
	Root->ShowPanel(EVornicSceneUITool::Catalog, false);
	Actions->ApplyPermissions();
	EXPECT_EQ(Root->GetCurrentTool(), EVornicSceneUITool::None);
	EXPECT_FALSE(Root->ToolRail->GetButton(EVornicSceneUITool::Catalog)->GetIsEnabled());
	UVornicFeatureManager* Features = Controller->GetFeatureManager();
	for (EVornicSceneUIInteractionMode Mode : {EVornicSceneUIInteractionMode::SceneBuilding, EVornicSceneUIInteractionMode::LargeNavigation,
			 EVornicSceneUIInteractionMode::Measurement, EVornicSceneUIInteractionMode::Drawing})
	{
		// The dock's buttons are indexed by the number of the mode, for example Measurement at 4
		// and Drawing at 5.
		EXPECT_FLOAT_EQ(Root->ModeDock->Buttons[int32(Mode)]->GetRenderOpacity(), 0.4f) << int32(Mode);
	}
	// If the List feature were off, its button would be dimmed for that reason and not because of
	// the navigation mode. The feature manager takes the number of EInteractionMode, a different
	// enum from the dock's.
	ASSERT_TRUE(Features->IsInteractionModeEnabled(uint8(EInteractionMode::List)));
	EXPECT_FLOAT_EQ(Root->ModeDock->Buttons[int32(EVornicSceneUIInteractionMode::List)]->GetRenderOpacity(), 1.f);
}

TEST_F(SceneUIActionsTest, InTheHeadsetShellTheWalkToggleShowsTheStoredSettingAndAStandaloneHeadsetDimsDesktop)
{
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	ASSERT_NE(Database, nullptr);
	// The walk setting lives in the shared database; the old value is written back at the end of
	// the test.
	const bool bStoredWalk = Database->GetVRWalkEnabled();
	SceneUIUseDevice(TEXT("StandaloneHMD"));
	Play->LocalController->DeviceData.DeviceCategory = EDeviceCategory::eStandaloneHMD;
	ASSERT_TRUE(Controller->IsVRShell());
	UVornicSceneUIVRRoot* Headset = CreateWidget<UVornicSceneUIVRRoot>(Play->LocalController);
	ASSERT_TRUE(Headset->EnsureLayoutBuilt());
	ASSERT_NE(Headset->ActionStack, nullptr);
	ASSERT_TRUE(Headset->ActionStack->EnsureLayoutBuilt());
	// The controller is still bound to the desktop root. Shutdown lets go of it before Init binds
	// the headset root, and Actions stays the same object throughout.
	Controller->Shutdown();
	Controller->Init(Hud, Headset);
	UVornicSceneUIActionStack* Stack = Headset->ActionStack;
	ASSERT_NE(Stack->WalkButton, nullptr);

	// Starts from a known value, so the walk toggle's later change to true is a real one.
	Database->UpdateVRWalk(false);
	Actions->ApplyPermissions();
	EXPECT_FALSE(Stack->ActionButtons.FindRef(TEXT("ExitVR"))->GetIsEnabled()) << "a standalone headset has no desktop to go to";
	EXPECT_TRUE(Stack->ActionButtons.FindRef(TEXT("Walking"))->GetIsEnabled());
	EXPECT_FALSE(Stack->bWalkingActive);
	EXPECT_FALSE(Stack->WalkButton->IsActive());

	// The toggle stores the setting; the next pass shows it.
	Actions->HandleWalkingToggled(true);
	EXPECT_TRUE(Database->GetVRWalkEnabled());
	Actions->ApplyPermissions();
	EXPECT_TRUE(Stack->bWalkingActive);
	EXPECT_TRUE(Stack->WalkButton->IsActive());

	// The headset shell closes itself rather than through the HUD's menu.
	Headset->SetUIVisible(true, false);
	Controller->HideShell();
	EXPECT_FALSE(Headset->IsUIVisible());

	// A headset on a computer may go back to the desktop.
	SceneUIUseDevice(TEXT("DesktopComputer"));
	// DeviceData still says eStandaloneHMD at this point, so that category alone does not keep
	// ExitVR dimmed.
	Actions->ApplyPermissions();
	EXPECT_TRUE(Stack->ActionButtons.FindRef(TEXT("ExitVR"))->GetIsEnabled());
	Database->UpdateVRWalk(bStoredWalk);
}

TEST_F(SceneUIActionsTest, InAHeadsetSaveAsksFirstAndSavesToTheDefaultPlace)
{
	// A reference to the engine's own slot: assigning to it installs the headset for everything
	// that asks the engine, until it is reset.
	TSharedPtr<IStereoRendering, ESPMode::ThreadSafe>& Stereo = GetEngineStereoRenderingDevice();
	Stereo = MakeShared<FStereoTestHeadset, ESPMode::ThreadSafe>();
	Actions->HandleSaveClicked();
	EXPECT_EQ(Dialog->Asked, 0) << "no save dialog in the headset";
	ASSERT_TRUE(ModalOpen());
	EXPECT_EQ(Controller->ConfirmModal->GetTitleText(), TEXT("Save Scene?"));
	EXPECT_EQ(Controller->ConfirmModal->GetTone(), EVornicNewPortalConfirmTone::Primary);
	Controller->ConfirmModal->GetConfirmButton()->OnClicked.Broadcast();
	// The headset is needed only up to the confirm. It is taken out here so that the waiting and
	// the teardown run without it.
	Stereo.Reset();
	// The save may finish inside the click itself, so either a pending save or its one result is
	// accepted. The count after the wait is 1 in both cases.
	EXPECT_TRUE(Actions->IsOwnSavePending() || UI->NumMessageBoxes() == 1) << "the save started (or already ended with its result)";
	ASSERT_TRUE(VornicTests::PumpUntil([this] { return !Actions->IsOwnSavePending(); }, 30.0));
	EXPECT_EQ(UI->NumMessageBoxes(), 1);
}
