/*
 * Connects the controls of the in-scene shell to the viewer: save, share back, reload, home, VR
 * switch, room permissions and touch input. BindRoot and UnbindRoot attach and release the same
 * events of a root. ApplyPermissions works the other way and sets the controls from features,
 * player, model and room. Reload, home and share back ask first and look for a running save when
 * the answer comes. Saves and share backs end by event, and the two pending flags tell this
 * controller's results from others until Shutdown drops them.
 */
#include "GUI/SceneUI/Controllers/VornicSceneUIActionsController.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicController.h"
#include "Characters/VornicTouchCharacter.h"
#include "Characters/VornicVRCharacter.h"
#include "DEZ/VornicxAPI.h"
#include "Data/VornicData.h"
#include "Engine/World.h"
#include "GUI/SceneUI/VornicSceneUIActionStack.h"
#include "GUI/SceneUI/VornicSceneUICollabBar.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIMobileRoot.h"
#include "GUI/SceneUI/VornicSceneUIModeDock.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"
#include "GUI/SceneUI/VornicSceneUIToolRail.h"
#include "GUI/SceneUI/VornicSceneUITopBar.h"
#include "GUI/SceneUI/VornicSceneUITouchControls.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicFeatureManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicVRBranding.h"
#include "Managers/VornicVRPackageGameManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Package/VRPackageMetaData.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameMode.h"
#include "VornicVoiceManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicSceneUIActions, Log, All);

namespace VornicSceneUIActionsParts
{
	// A button of the shell enabled, or dimmed and blocked.
	void ApplyEnabled(UWidget* Button, bool bEnabled)
	{
		// FindAction returns null for a button the stack does not have, so null is accepted here
		// and the callers need no checks.
		if (Button)
		{
			Button->SetIsEnabled(bEnabled);
			Button->SetRenderOpacity(bEnabled ? 1.f : 0.4f);
		}
	}

	UWidget* FindAction(const UVornicSceneUIActionStack* Stack, const TCHAR* Key)
	{
		// Find returns a pointer to the map's entry, which is itself a pointer. A missing stack or
		// key gives null.
		UWidget* const* Found = Stack ? Stack->ActionButtons.Find(Key) : nullptr;
		return Found ? *Found : nullptr;
	}

	// The message boxes of the actions: a title and text key, the labels, a close button.
	void ShowResult(UVornicUIManager* UI, const FString& TitleKey, const FString& TextKey)
	{
		if (UI)
		{
			UI->ShowMessage(TitleKey, TextKey, FMessageCallbacks(), true, TEXT("Confirm"), TEXT("Cancel"), 900, false, nullptr, NAME_None);
		}
	}
}

// Bindings ---------------------------------------------------------------------------------------

void UVornicSceneUIActionsController::BindRoot(UVornicSceneUIRootBase* Root)
{
	// Earlier bindings are not looked for. Binding the same root twice without UnbindRoot in
	// between would run each handler twice per click.
	if (!Root)
	{
		return;
	}
	// AddWeakLambda ties each handler to this object, which is also how RemoveAll(this) finds it
	// again in UnbindRoot. A plain AddLambda would not be removed there.
	TWeakObjectPtr<UVornicSceneUIActionsController> WeakThis(this);
	if (UVornicSceneUITopBar* Bar = Cast<UVornicSceneUITopBar>(Root->GetTopBar()))
	{
		Bar->OnWindowCloseRequested.AddWeakLambda(this, [WeakThis]()
		{
			UVornicSceneUIActionsController* Self = WeakThis.Get();
			if (AVornicController* Player = Self && Self->Owner ? Self->Owner->GetSimController() : nullptr)
			{
				Player->QuitViewer(false);
			}
		});
	}
	if (UVornicSceneUIActionStack* Stack = Root->ActionStack)
	{
		// One binder serves the six click events without arguments and takes the handler as a
		// member function pointer. Walking carries a bool and is bound separately.
		const auto Bind = [this, WeakThis](FSimpleMulticastDelegate& Event, void (UVornicSceneUIActionsController::*Handler)())
		{
			Event.AddWeakLambda(this, [WeakThis, Handler]()
			{
				if (UVornicSceneUIActionsController* Self = WeakThis.Get())
				{
					(Self->*Handler)();
				}
			});
		};
		Bind(Stack->OnSaveClicked, &UVornicSceneUIActionsController::HandleSaveClicked);
		Bind(Stack->OnReloadClicked, &UVornicSceneUIActionsController::HandleReloadClicked);
		Bind(Stack->OnHomeClicked, &UVornicSceneUIActionsController::HandleHomeClicked);
		Bind(Stack->OnShareBackClicked, &UVornicSceneUIActionsController::HandleShareBackClicked);
		Bind(Stack->OnEnterVRClicked, &UVornicSceneUIActionsController::HandleEnterVRClicked);
		Bind(Stack->OnExitVRClicked, &UVornicSceneUIActionsController::HandleExitVRClicked);
		Stack->OnWalkingToggled.AddUObject(this, &UVornicSceneUIActionsController::HandleWalkingToggled);
	}
	if (UVornicSceneUICollabBar* Collab = Root->GetCollabBar())
	{
		Collab->OnToggled.AddUObject(this, &UVornicSceneUIActionsController::HandleCollabToggled);
	}
	if (UVornicSceneUIMobileRoot* Touch = Cast<UVornicSceneUIMobileRoot>(Root))
	{
		Touch->OnJumpPressed.AddWeakLambda(this, [WeakThis]()
		{
			UVornicSceneUIActionsController* Self = WeakThis.Get();
			// The controller and pawn are looked up at the press and not at binding, since the
			// player may have another pawn by then. A pawn of another kind ignores the press.
			AVornicController* Player = Self && Self->Owner ? Self->Owner->GetSimController() : nullptr;
			if (AVornicCommonCharacter* Character = Player ? Cast<AVornicCommonCharacter>(Player->GetPawn()) : nullptr)
			{
				Character->TouchScreenJump();
			}
		});
		if (UVornicSceneUITouchControls* Controls = Touch->GetTouchControls())
		{
			Controls->OnGrabDistanceStep.AddUObject(this, &UVornicSceneUIActionsController::HandleGrabDistanceStep);
			Controls->OnInteractionPressed.AddWeakLambda(this, [WeakThis]()
			{
				if (UVornicSceneUIActionsController* Self = WeakThis.Get())
				{
					Self->HandleTouchInteractionPressed();
				}
			});
			Controls->OnGrabSliderHeld.AddWeakLambda(this, [WeakThis](bool bHeld)
			{
				UVornicSceneUIActionsController* Self = WeakThis.Get();
				AVornicController* Player = Self && Self->Owner ? Self->Owner->GetSimController() : nullptr;
				if (AVornicTouchCharacter* Character = Player ? Cast<AVornicTouchCharacter>(Player->GetPawn()) : nullptr)
				{
					// The pawn is told both when the slider is taken and when it is let go, so the
					// flag follows the finger.
					Character->bGrabSliderHeld = bHeld;
				}
			});
		}
	}
}

void UVornicSceneUIActionsController::UnbindRoot(UVornicSceneUIRootBase* Root)
{
	// The mirror of BindRoot: an event added there needs its removal here, or a root that lives on
	// keeps calling this controller.
	if (!Root)
	{
		return;
	}
	if (UVornicSceneUITopBar* Bar = Cast<UVornicSceneUITopBar>(Root->GetTopBar()))
	{
		Bar->OnWindowCloseRequested.RemoveAll(this);
	}
	if (UVornicSceneUIActionStack* Stack = Root->ActionStack)
	{
		// The list holds addresses because an initializer list of delegates would hold copies, and
		// RemoveAll would then leave the real events bound.
		for (FSimpleMulticastDelegate* Event : {&Stack->OnSaveClicked, &Stack->OnReloadClicked, &Stack->OnHomeClicked, &Stack->OnShareBackClicked,
				 &Stack->OnEnterVRClicked, &Stack->OnExitVRClicked})
		{
			Event->RemoveAll(this);
		}
		Stack->OnWalkingToggled.RemoveAll(this);
	}
	if (UVornicSceneUICollabBar* Collab = Root->GetCollabBar())
	{
		Collab->OnToggled.RemoveAll(this);
	}
	if (UVornicSceneUIMobileRoot* Touch = Cast<UVornicSceneUIMobileRoot>(Root))
	{
		Touch->OnJumpPressed.RemoveAll(this);
		if (UVornicSceneUITouchControls* Controls = Touch->GetTouchControls())
		{
			Controls->OnGrabDistanceStep.RemoveAll(this);
			Controls->OnInteractionPressed.RemoveAll(this);
			Controls->OnGrabSliderHeld.RemoveAll(this);
		}
	}
}

void UVornicSceneUIActionsController::Shutdown()
{
	FVornicVRPackageGameManager& Packages = FVornicVRPackageGameManager::Get();
	// Subscriptions go before the pending flags are handled, so no result can arrive halfway
	// through and be reported a second time.
	RemoveShareBackSubscriptions();
	if (SaveFinishedHandle.IsValid())
	{
		Packages.OnPackageSaved.Remove(SaveFinishedHandle);
		SaveFinishedHandle.Reset();
	}
	// A save of ours still running can no longer report here: its overlay goes and the user learns
	// that its result will not be shown.
	if (bOwnSavePending || bOwnShareBackPending)
	{
		UE_LOG(LogVornicSceneUIActions, Warning, TEXT("The shell shut down while a scene save was still running; its result will not be shown."));
		// Cleared so that a second Shutdown finds nothing pending and does not repeat the message.
		bOwnSavePending = false;
		bOwnShareBackPending = false;
		HideLoadingOverlay();
		VornicSceneUIActionsParts::ShowResult(Owner ? Owner->GetUIManager() : nullptr, TEXT("Save"),
			TEXT("The scene was still being saved when the scene controls closed; its result cannot be shown."));
	}
}

// Small handlers -----------------------------------------------------------------------------------

void UVornicSceneUIActionsController::HandleWalkingToggled(bool bWalking)
{
	AVornicController* Player = Owner ? Owner->GetSimController() : nullptr;
	if (AVornicVRCharacter* VR = Player ? Cast<AVornicVRCharacter>(Player->GetPawn()) : nullptr)
	{
		VR->ToggleVRWalking(bWalking);
	}
	// The setting is stored even when the pawn is not a VR character. ApplyActionStack reads the
	// walking state from the database, not from the pawn.
	if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get())
	{
		Database->UpdateVRWalk(bWalking);
	}
}

void UVornicSceneUIActionsController::HandleCollabToggled(const FName& Id, bool bOn)
{
	UVornicCollabSceneSession* Session = Owner ? UVornicCollabSceneSession::GetActive(Owner->GetWorldSafe()) : nullptr;
	if (Id == TEXT("Interaction"))
	{
		// Only the host sets the room's permissions; on a guest the call does nothing.
		if (Session && Session->bIsRoomHost)
		{
			// SetPermission takes both permissions at once, so the one that was not toggled is
			// passed on with its present value.
			Session->SetPermission(bOn, Session->bPermMic);
		}
	}
	else if (Id == TEXT("AllMics"))
	{
		if (Session && Session->bIsRoomHost)
		{
			Session->SetPermission(Session->bPermInteract, bOn);
		}
	}
	else if (Id == TEXT("MyMic"))
	{
		// The bar's "on" means the microphone is heard while the voice manager counts in mutes,
		// hence the negation here and again in ApplyCollabBar.
		FVornicVoiceManager::Get().ToggleMuteSelfInput(!bOn);
	}
	else if (Id == TEXT("Hearing"))
	{
		FVornicVoiceManager::Get().ToggleMuteSelfOutput(!bOn);
	}
	// The host's own bar shows what the room now has.
	if (Session && (Id == TEXT("Interaction") || Id == TEXT("AllMics")))
	{
		// This runs for guests too: their toggle did not change the room, and this pass puts it
		// back to what the player has been granted.
		ApplyPermissions();
	}
}

void UVornicSceneUIActionsController::HandleGrabDistanceStep(float Step)
{
	AVornicController* Player = Owner ? Owner->GetSimController() : nullptr;
	if (AVornicTouchCharacter* Touch = Player ? Cast<AVornicTouchCharacter>(Player->GetPawn()) : nullptr)
	{
		// A step of the touch slider is passed on as a turn of the mouse wheel, so both inputs
		// take the same path in the character.
		Touch->OnMouseWheel(Step);
	}
}

void UVornicSceneUIActionsController::HandleTouchInteractionPressed()
{
	AVornicController* Player = Owner ? Owner->GetSimController() : nullptr;
	AVornicTouchCharacter* Touch = Player ? Cast<AVornicTouchCharacter>(Player->GetPawn()) : nullptr;
	if (!Touch)
	{
		return;
	}
	// With no interaction mode set and something held by touch, the press just lets go. Going on
	// to ToggleGrab after the release could start a new grab with the same press.
	if (Touch->GetInteractionModeType() == EInteractionMode::None && Touch->IsTouchGrabActive())
	{
		Touch->ReleaseMobileGrab();
		return;
	}
	Touch->ToggleGrab();
	Touch->ToggleInteractionButton();
	const UVornicSceneUIMobileRoot* Root = Owner ? Cast<UVornicSceneUIMobileRoot>(Owner->Root) : nullptr;
	if (UVornicSceneUITouchControls* Controls = Root ? Root->GetTouchControls() : nullptr)
	{
		Controls->ResetGrabSlider();
	}
}

// Permissions --------------------------------------------------------------------------------------

void UVornicSceneUIActionsController::ApplyPermissions()
{
	UVornicFeatureManager* Features = Owner ? Owner->GetFeatureManager() : nullptr;
	UVornicSceneUIRootBase* Root = Owner ? Owner->Root : nullptr;
	// Without the feature manager or a root, the controls keep their last state.
	if (!Features || !Root)
	{
		return;
	}
	// Counts the passes that got beyond the check above, not the calls.
	++PermissionPasses;
	AVornicController* Player = Owner->GetSimController();
	// This and ApplyCollabBar use Owner and Owner->Root without checking them. They rely on the
	// test at the top of this method and must not be called without it.
	ApplyActionStack(Features, Player);
	ApplyCollabBar(Player);

	// The tool rail: tools by the document's hub-menu pages; the rail only while the player may
	// interact; no catalog in mechanical navigation.
	if (UVornicSceneUIToolRail* Rail = Root->ToolRail)
	{
		const UVornicData* Data = Owner->GetSimData();
		// Notes need more than their menu page: the document must also belong to a dashboard
		// project that collects notes.
		const bool bNotesCollected = Data && !Data->GetDashboardProjectGuid().IsEmpty() && Data->GetDashboardCollectNotes();
		Rail->SetToolVisible(EVornicSceneUITool::Catalog, Features->IsHubMenuCenterEnabled(EHubMenuCanterType::Catalog));
		Rail->SetToolVisible(EVornicSceneUITool::Environment, Features->IsHubMenuCenterEnabled(EHubMenuCanterType::Enviroment));
		Rail->SetToolVisible(EVornicSceneUITool::Material, Features->IsHubMenuCenterEnabled(EHubMenuCanterType::Material));
		Rail->SetToolVisible(EVornicSceneUITool::Notes, Features->IsHubMenuCenterEnabled(EHubMenuCanterType::Notes) && bNotesCollected);
		Rail->SetToolVisible(EVornicSceneUITool::Search, Features->IsHubMenuCenterEnabled(EHubMenuCanterType::Search));
		if (Player)
		{
			const bool bInteract = Player->GetEnableInteract();
			Rail->SetRailEnabled(bInteract);
			// An open panel is closed along with the rail, since the player could otherwise go on
			// using a tool whose button is blocked.
			if (!bInteract && Root->CurrentTool != EVornicSceneUITool::None)
			{
				Root->ShowPanel(EVornicSceneUITool::None, true);
			}
			const bool bMechanical = Player->GetViewerMode() == ENavigationMode::eMechanical;
			Rail->SetToolEnabled(EVornicSceneUITool::Catalog, !bMechanical);
			// Disabling the button does not close a catalog that is already open, so it is closed
			// here.
			if (bMechanical && Root->CurrentTool == EVornicSceneUITool::Catalog)
			{
				Root->ShowPanel(EVornicSceneUITool::None, true);
			}
		}
		else
		{
			// Without a player there is nothing to restrict by, so the rail and the catalog go
			// back to enabled and no earlier block lingers.
			Rail->SetRailEnabled(true);
			Rail->SetToolEnabled(EVornicSceneUITool::Catalog, true);
		}
	}

	Root->SetChromeOnly(!Features->IsHubMenuEnabled());

	if (UVornicSceneUITopBar* Bar = Cast<UVornicSceneUITopBar>(Root->GetTopBar()))
	{
		Bar->SetNavModesVisible(Features->IsHubMenuEnabled() && Features->IsHubMenuCenterEnabled(EHubMenuCanterType::Nav));
	}

	if (UVornicSceneUIModeDock* Dock = Root->ModeDock)
	{
		// A missing player counts as allowed to interact and as not mechanical, in line with the
		// rail above. The feature manager still decides per mode.
		const bool bInteract = !Player || Player->GetEnableInteract();
		const bool bMechanical = Player && Player->GetViewerMode() == ENavigationMode::eMechanical;
		auto Allowed = [Features](EInteractionMode Mode) { return Features->IsInteractionModeEnabled(uint8(Mode)); };
		Dock->SetModeEnabled(EVornicSceneUIInteractionMode::SceneBuilding, bInteract && !bMechanical && Allowed(EInteractionMode::SceneBuilding));
		// List is the one mode here that stays available in mechanical navigation.
		Dock->SetModeEnabled(EVornicSceneUIInteractionMode::List, bInteract && Allowed(EInteractionMode::List));
		Dock->SetModeEnabled(EVornicSceneUIInteractionMode::LargeNavigation, bInteract && !bMechanical && Allowed(EInteractionMode::LargeNavigation));
		Dock->SetModeEnabled(EVornicSceneUIInteractionMode::Measurement, bInteract && !bMechanical && Allowed(EInteractionMode::Measurement));
		Dock->SetModeEnabled(EVornicSceneUIInteractionMode::Drawing, bInteract && !bMechanical && Allowed(EInteractionMode::Drawing));
	}
}

void UVornicSceneUIActionsController::ApplyActionStack(UVornicFeatureManager* Features, AVornicController* Player)
{
	using namespace VornicSceneUIActionsParts;
	UVornicSceneUIActionStack* Stack = Owner->Root->ActionStack;
	if (!Stack)
	{
		return;
	}
	UWorld* World = Owner->GetWorldSafe();
	TSharedPtr<FVRPackageMetaData> Row;
	const bool bHasRow = GetCurrentModelMetaData(Row);
	// A scene without a database row may be saved, while one with a row must be in the user's own
	// category. Share back below treats the missing row the other way and is refused.
	ApplyEnabled(FindAction(Stack, TEXT("Save")), Features->IsSavingEnabled() && (!bHasRow || Row->Category == EModelCategory::eUSER));
	ApplyEnabled(FindAction(Stack, TEXT("Home")), Features->IsPortalEnabled());
	ApplyEnabled(FindAction(Stack, TEXT("Reload")), Features->IsResetEnabled());

	const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
	const UVornicVRBranding* Branding = GameInstance ? GameInstance->GetBrandingManager() : nullptr;
	// Share back needs a cloud branding, no active room, the feature and a model the user may
	// upload. One missing part, such as the branding manager, dims the button.
	const bool bShareBack = Branding && Branding->BRANDED_bVornicCloud && !UVornicCollabSceneSession::GetActive(World) && Features->IsSharebackEnabled()
		&& IsShareBackAllowedForCurrentModel();
	ApplyEnabled(FindAction(Stack, TEXT("ShareBack")), bShareBack);
	ApplyEnabled(FindAction(Stack, TEXT("EnterVR")), Player && Player->GetDeviceData().bHasHMD);

	// Exit VR and Walking are set just in the VR shell, so other shells stop here.
	if (!Owner->IsVRShell())
	{
		return;
	}
	const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
	// Blocked on a standalone headset, which has no desktop to go back to. If the hardware manager
	// is missing, the button stays enabled.
	ApplyEnabled(FindAction(Stack, TEXT("ExitVR")), !Hardware || Hardware->GetDeviceCategory() != EDeviceCategory::eStandaloneHMD);
	const AVornicVRCharacter* VR = Player ? Cast<AVornicVRCharacter>(Player->GetPawn()) : nullptr;
	const bool bCoLocated = VR && VR->GetVRNavigationMode() == EVornicVRNavigationMode::eMRCoLoc;
	ApplyEnabled(FindAction(Stack, TEXT("Walking")), !bCoLocated);
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	// In a co-located session walking shows as off whatever the database says, and the stored
	// setting is left alone.
	const bool bWalking = !bCoLocated && Database && Database->GetVRWalkEnabled();
	Stack->bWalkingActive = bWalking;
	if (Stack->WalkButton)
	{
		Stack->WalkButton->SetActive(bWalking);
	}
}

void UVornicSceneUIActionsController::ApplyCollabBar(AVornicController* Player)
{
	UVornicSceneUICollabBar* Bar = Owner->Root->GetCollabBar();
	if (!Bar)
	{
		return;
	}
	const UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(Owner->GetWorldSafe());
	// Set before the early return, so the bar also disappears when the session has ended.
	Bar->SetGroupVisible(Session != nullptr);
	if (!Session)
	{
		return;
	}
	const bool bHost = Session->bIsRoomHost;
	Bar->SetToggleEnabled(TEXT("Interaction"), bHost);
	Bar->SetToggleEnabled(TEXT("AllMics"), bHost);
	// Guests may mute themselves as long as their microphone is allowed. Hearing needs no
	// permission.
	Bar->SetToggleEnabled(TEXT("MyMic"), !Player || Player->GetEnableMic());
	Bar->SetToggleEnabled(TEXT("Hearing"), true);
	const FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	Bar->SetState(TEXT("MyMic"), !Voice.bInputMuted);
	Bar->SetState(TEXT("Hearing"), !Voice.bOutputMuted);
	// The host sees the permissions of the room, a guest those in force for its own player. For a
	// guest the two toggles are disabled above and just show the state.
	if (bHost)
	{
		Bar->SetState(TEXT("AllMics"), Session->bPermMic);
		Bar->SetState(TEXT("Interaction"), Session->bPermInteract);
	}
	else if (Player)
	{
		Bar->SetState(TEXT("Interaction"), Player->GetEnableInteract());
		Bar->SetState(TEXT("AllMics"), Player->GetEnableMic());
	}
}

bool UVornicSceneUIActionsController::IsShareBackAllowedForCurrentModel() const
{
	TSharedPtr<FVRPackageMetaData> Row;
	if (!GetCurrentModelMetaData(Row))
	{
		return false;
	}
	// A model of another category can be shared back if its row grants the permission.
	return Row->Category == EModelCategory::eUSER || Row->bHasPermission;
}

bool UVornicSceneUIActionsController::GetCurrentModelMetaData(TSharedPtr<FVRPackageMetaData>& OutMetaData) const
{
	const UWorld* World = Owner ? Owner->GetWorldSafe() : nullptr;
	// The game mode exists on the authority alone, so a network client gets null here. The method
	// then returns false, as it does without a content GUID or database.
	const AVornicViewerGameMode* GameMode = World ? World->GetAuthGameMode<AVornicViewerGameMode>() : nullptr;
	if (!GameMode)
	{
		return false;
	}
	const FString ContentGuid = GameMode->GetContentGUID();
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	if (ContentGuid.IsEmpty() || !Database)
	{
		return false;
	}
	// True also promises a valid row, because the callers read Row->Category without a further
	// check.
	return Database->GetVRPackage(ContentGuid, OutMetaData, EModelCategory::eNONE, FString()) && OutMetaData.IsValid();
}

// Scene actions ----------------------------------------------------------------------------------

bool UVornicSceneUIActionsController::IsSaveInProgress()
{
	const FVornicVRPackageGameManager& Packages = FVornicVRPackageGameManager::Get();
	// Both kinds of save block each other, so the handlers ask this one question instead of
	// testing a single flag.
	return Packages.bSaving || Packages.bShareBackInProgress;
}

bool UVornicSceneUIActionsController::Confirm(const TCHAR* TitleKey, const TCHAR* Title, const TCHAR* MessageKey, const TCHAR* Message,
	const TCHAR* ConfirmKey, const TCHAR* ConfirmLabel, const TCHAR* Icon, bool bDanger, TFunction<void(UVornicSceneUIActionsController&)> Action)
{
	UVornicNewPortalDesktopConfirmModal* Modal = Owner ? Owner->GetConfirmModal() : nullptr;
	// Without a modal the action is dropped and not run unasked. False tells the caller that
	// nothing was shown.
	if (!Modal)
	{
		return false;
	}
	TWeakObjectPtr<UVornicSceneUIActionsController> WeakThis(this);
	Modal->Open(VornicNewPortalLoc(TitleKey, Title), VornicNewPortalLoc(MessageKey, Message), VornicNewPortalLoc(ConfirmKey, ConfirmLabel),
		[WeakThis, Action = MoveTemp(Action)]()
		{
			// The modal may outlive this controller, so the action runs only if the controller
			// still exists. It receives the controller as an argument, which spares the actions a
			// captured pointer that could dangle.
			if (UVornicSceneUIActionsController* Self = WeakThis.Get())
			{
				Action(*Self);
			}
		},
		Icon, bDanger ? EVornicNewPortalConfirmTone::Danger : EVornicNewPortalConfirmTone::Primary, VornicNewPortalLoc(TEXT("Cancel"), TEXT("Cancel")),
		nullptr);
	return true;
}

void UVornicSceneUIActionsController::HandleSaveClicked()
{
	if (IsSaveInProgress())
	{
		return;
	}
	// Where a location can be asked for, that dialog doubles as the confirmation, and cancelling
	// it starts nothing. Elsewhere the modal asks and the path stays empty.
	if (FVornicVRPackageGameManager::CanAskSaveLocation())
	{
		FString Path;
		bool bExecutable = false;
		if (FVornicVRPackageGameManager::AskSaveLocation(Path, bExecutable))
		{
			StartSaveScene(bExecutable, Path);
		}
		return;
	}
	Confirm(TEXT("SaveScene"), TEXT("Save Scene?"), TEXT("SaveSceneConfirmMessage"), TEXT("Save the current state of this scene?"), TEXT("Save"),
		TEXT("Save"), TEXT("save"), false, [](UVornicSceneUIActionsController& Self)
		{
			// The form of the last saved package is kept: a name ending in ".exe", in upper or
			// lower case, saves as an executable again.
			Self.StartSaveScene(FVornicVRPackageManager::Get().GetLastSavedPackage().EndsWith(TEXT(".exe"), ESearchCase::IgnoreCase), FString());
		});
}

void UVornicSceneUIActionsController::StartSaveScene(bool bAsExecutable, const FString& Path)
{
	FVornicVRPackageGameManager& Packages = FVornicVRPackageGameManager::Get();
	// Asked again because the location dialog or the modal may have been open while another save
	// began.
	if (IsSaveInProgress())
	{
		return;
	}
	if (UVornicUIManager* UI = Owner ? Owner->GetUIManager() : nullptr)
	{
		LoadingHandle = UI->ShowLoading(TEXT("Saving"), false);
	}
	// One subscription is kept from the first save until Shutdown. Adding another for each save
	// would deliver a result several times.
	if (!SaveFinishedHandle.IsValid())
	{
		SaveFinishedHandle = Packages.OnPackageSaved.AddUObject(this, &UVornicSceneUIActionsController::HandleSaveFinished);
	}
	// Set before SaveScene, since HandleSaveFinished ignores results while the flag is down and
	// one may be raised within the call.
	bOwnSavePending = true;
	Packages.SaveScene(bAsExecutable, -1, Owner ? Owner->GetWorldSafe() : nullptr, Path);
	// A save that could not start (no viewer controller in the world) raises no result: it failed.
	if (bOwnSavePending && !Packages.bSaving)
	{
		HandleSaveFinished(false, FString());
	}
}

void UVornicSceneUIActionsController::HandleSaveFinished(bool bSuccess, const FString& Message)
{
	(void)Message;
	// Saves started elsewhere (scene logic, another shell) are not ours to report.
	if (!bOwnSavePending)
	{
		return;
	}
	// Lowered before the message is shown, so a further event finds nothing pending and is
	// ignored.
	bOwnSavePending = false;
	HideLoadingOverlay();
	VornicSceneUIActionsParts::ShowResult(Owner ? Owner->GetUIManager() : nullptr, bSuccess ? TEXT("Success") : TEXT("Save"),
		bSuccess ? TEXT("SceneSavedSuccessfully") : TEXT("SavingFailed"));
}

void UVornicSceneUIActionsController::HideLoadingOverlay()
{
	if (!LoadingHandle.IsValid())
	{
		return;
	}
	if (UVornicUIManager* UI = Owner ? Owner->GetUIManager() : nullptr)
	{
		UI->HideLoading(LoadingHandle);
	}
	// Invalidated even when there was no UI manager to ask, so a later call does not hide an
	// overlay by an old handle.
	LoadingHandle.Invalidate();
}

void UVornicSceneUIActionsController::HandleReloadClicked()
{
	// Leaving the scene while it is being saved would lose the save.
	if (!Owner || IsSaveInProgress())
	{
		return;
	}
	Confirm(TEXT("ReloadScene"), TEXT("Reload Scene?"), TEXT("UnsavedChangesLost"), TEXT("Unsaved changes will be lost."), TEXT("Reload"), TEXT("Reload"),
		TEXT("rotate-ccw"), true, [](UVornicSceneUIActionsController& Self)
		{
			// A save may have started while the question was open, so the check is repeated. A
			// reload confirmed during a save does nothing.
			UWorld* World = Self.Owner && !IsSaveInProgress() ? Self.Owner->GetWorldSafe() : nullptr;
			if (UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr)
			{
				GameInstance->ReloadScene();
			}
		});
}

void UVornicSceneUIActionsController::ReturnHome()
{
	UWorld* World = Owner ? Owner->GetWorldSafe() : nullptr;
	if (!World)
	{
		return;
	}
	// The learning data of the session is cleared before the scene is left.
	FVornicxAPI::Get().ShutDownxAPI();
	if (UGameInstance* GameInstance = World->GetGameInstance())
	{
		GameInstance->ReturnToMainMenu();
	}
}

void UVornicSceneUIActionsController::HandleHomeClicked()
{
	UWorld* World = Owner ? Owner->GetWorldSafe() : nullptr;
	if (!World || IsSaveInProgress())
	{
		return;
	}
	UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(World);
	// Without a room a plain question is enough. With one, the host's answer ends the room for all
	// its members and a guest's just takes the guest out, so the message box below words it by
	// role.
	if (!Session)
	{
		Confirm(TEXT("ReturnHome"), TEXT("Return Home?"), TEXT("ExitScene"), TEXT("Do you want to exit the current scene ?"), TEXT("Home"), TEXT("Home"),
			TEXT("house"), true, [](UVornicSceneUIActionsController& Self)
			{
				if (!IsSaveInProgress())
				{
					Self.ReturnHome();
				}
			});
		return;
	}
	UVornicUIManager* UI = Owner->GetUIManager();
	if (!UI)
	{
		return;
	}
	TWeakObjectPtr<UVornicSceneUIActionsController> WeakThis(this);
	TWeakObjectPtr<UVornicCollabSceneSession> WeakSession(Session);
	FMessageCallbacks Callbacks;
	Callbacks.bShowCancel = true;
	// The role is fixed when the question is shown, so the action matches the wording the user
	// agreed to.
	const bool bHost = Session->bIsRoomHost;
	Callbacks.OnConfirm.AddLambda([WeakThis, WeakSession, bHost]()
	{
		UVornicSceneUIActionsController* Self = WeakThis.Get();
		if (!Self || IsSaveInProgress())
		{
			return;
		}
		FVornicxAPI::Get().ShutDownxAPI();
		UVornicCollabSceneSession* Live = WeakSession.Get();
		// The room can end while the box is open. The weak pointer covers a destroyed session, the
		// two flags one that still exists but is over or already left.
		if (!Live || !Live->bActive || Live->IsLeft())
		{
			// A guest whose room has gone meanwhile still leaves the scene as from a plain Home.
			if (!bHost)
			{
				Self->ReturnHome();
			}
			return;
		}
		// Taken before the session is ended or left, so the way back to the menu does not depend
		// on the session afterwards.
		UWorld* SessionWorld = Live->GetWorld();
		if (bHost)
		{
			Live->EndSessionForAll(EVornicCollabEndReason::Ended);
		}
		else
		{
			Live->LeaveSession();
		}
		if (UGameInstance* GameInstance = SessionWorld ? SessionWorld->GetGameInstance() : nullptr)
		{
			GameInstance->ReturnToMainMenu();
		}
	});
	UI->ShowMessage(bHost ? TEXT("LeaveModel") : TEXT("ExitSession"), bHost ? TEXT("HostLeaveModelConfirm") : TEXT("ClientLeaveModelConfirm"), Callbacks, true,
		TEXT("Yes"), TEXT("No"), 900, false, nullptr, TEXT("house"));
}

void UVornicSceneUIActionsController::HandleShareBackClicked()
{
	// A scene in an active room can't be shared back. ApplyActionStack dims the button by the same
	// rule.
	if (!Owner || UVornicCollabSceneSession::GetActive(Owner->GetWorldSafe()))
	{
		return;
	}
	Confirm(TEXT("ShareBack"), TEXT("Share Back"), TEXT("NewVersionConfirm"), TEXT("Upload a new version of this model to the cloud?"), TEXT("ShareBack"),
		TEXT("Share Back"), TEXT("combine"), false, [](UVornicSceneUIActionsController& Self)
		{
			// One save or share back at a time: the manager would refuse this one without an event.
			FVornicVRPackageGameManager& Packages = FVornicVRPackageGameManager::Get();
			// The pending flag covers this controller's own share back until its result is in, and
			// the manager's two checks cover work started elsewhere.
			if (IsSaveInProgress() || Self.bOwnShareBackPending || Packages.IsShareBackRunning())
			{
				UE_LOG(LogVornicSceneUIActions, Log, TEXT("Share back refused: a save or share back is running."));
				VornicSceneUIActionsParts::ShowResult(Self.Owner ? Self.Owner->GetUIManager() : nullptr, TEXT("NewVersion"),
					FVornicVRPackageGameManager::ShareBackRunningKey);
				return;
			}
			if (UVornicUIManager* UI = Self.Owner ? Self.Owner->GetUIManager() : nullptr)
			{
				Self.LoadingHandle = UI->ShowLoading(TEXT("Saving"), false);
			}
			// Subscribed before the start, so that a result raised at once is heard.
			TWeakObjectPtr<UVornicSceneUIActionsController> Weak(&Self);
			// Old handles are removed first. Overwriting them would leave subscriptions that
			// nothing could remove by handle any more.
			Self.RemoveShareBackSubscriptions();
			Self.ShareBackSavedHandle = Packages.OnShareBackSaveFailed.AddWeakLambda(&Self, [Weak](bool bSuccess, const FString&)
			{
				// A successful save is not the end, as the upload still follows, so this event
				// finishes the share back on failure only.
				if (!bSuccess && Weak.IsValid())
				{
					Weak->FinishShareBack(false, FString());
				}
			});
			Self.ShareBackUploadFailedHandle = Packages.OnShareBackUploadFailed.AddWeakLambda(&Self, [Weak](const FString& Error)
			{
				if (Weak.IsValid())
				{
					Weak->FinishShareBack(false, Error);
				}
			});
			// The one event that reports success: the new version has been added. The other three
			// subscriptions report failures at different stages.
			Self.ShareBackAddedHandle = Packages.OnShareBackVersionAdded.AddWeakLambda(&Self, [Weak]()
			{
				if (Weak.IsValid())
				{
					Weak->FinishShareBack(true, FString());
				}
			});
			Self.ShareBackAddFailedHandle = Packages.OnShareBackVersionFailed.AddWeakLambda(&Self, [Weak](const FString& Error)
			{
				if (Weak.IsValid())
				{
					Weak->FinishShareBack(false, Error);
				}
			});
			// Raised before the start, because FinishShareBack drops a result that arrives while
			// it is down.
			Self.bOwnShareBackPending = true;
			Packages.NewShareBackVersion(Self.Owner ? Self.Owner->GetWorldSafe() : nullptr, -1);
		});
}

// Handles are reset after removal, so the method can be called repeatedly: before a start, at the
// finish and in Shutdown.
void UVornicSceneUIActionsController::RemoveShareBackSubscriptions()
{
	FVornicVRPackageGameManager& Packages = FVornicVRPackageGameManager::Get();
	if (ShareBackSavedHandle.IsValid())
	{
		Packages.OnShareBackSaveFailed.Remove(ShareBackSavedHandle);
		ShareBackSavedHandle.Reset();
	}
	if (ShareBackUploadFailedHandle.IsValid())
	{
		Packages.OnShareBackUploadFailed.Remove(ShareBackUploadFailedHandle);
		ShareBackUploadFailedHandle.Reset();
	}
	if (ShareBackAddedHandle.IsValid())
	{
		Packages.OnShareBackVersionAdded.Remove(ShareBackAddedHandle);
		ShareBackAddedHandle.Reset();
	}
	if (ShareBackAddFailedHandle.IsValid())
	{
		Packages.OnShareBackVersionFailed.Remove(ShareBackAddFailedHandle);
		ShareBackAddFailedHandle.Reset();
	}
}

void UVornicSceneUIActionsController::FinishShareBack(bool bSuccess, const FString& Text)
{
	// The first result closes the share back: it removes the four subscriptions and lowers the
	// flag, so the overlay and message are handled once.
	RemoveShareBackSubscriptions();
	if (!bOwnShareBackPending)
	{
		return;
	}
	bOwnShareBackPending = false;
	HideLoadingOverlay();
	if (UVornicUIManager* UI = Owner ? Owner->GetUIManager() : nullptr)
	{
		if (bSuccess)
		{
			VornicSceneUIActionsParts::ShowResult(UI, TEXT("Success"), TEXT("NewVersionUploaded"));
		}
		else
		{
			// A failed save brings no text of its own, so the general key is shown. Upload and
			// version errors show the text they came with.
			VornicSceneUIActionsParts::ShowResult(UI, TEXT("NewVersion"), Text.IsEmpty() ? FString(TEXT("SavingFailed")) : Text);
		}
	}
}

void UVornicSceneUIActionsController::SwitchVR(bool bEnter)
{
	if (!Owner)
	{
		return;
	}
	// The shell is hidden first, then the UI manager is told the new mode, and last the player
	// changes navigation. A missing root, UI manager or player skips just its own step.
	if (UVornicSceneUIRootBase* Root = Owner->Root)
	{
		Root->SetUIVisible(false, true);
	}
	if (UVornicUIManager* UI = Owner->GetUIManager())
	{
		UI->SetIsVRMode(bEnter);
	}
	if (AVornicController* Player = Owner->GetSimController())
	{
		Player->SetNavigationMode(bEnter ? TEXT("VR") : TEXT("Desktop"));
	}
}

void UVornicSceneUIActionsController::HandleEnterVRClicked()
{
	// The result of Confirm is not used: without a modal the click has no effect and the mode
	// stays as it is.
	Confirm(TEXT("EnterVR"), TEXT("Enter VR"), TEXT("SwitchToVRConfirm"), TEXT("Switch to VR mode?"), TEXT("EnterVR"), TEXT("Enter VR"),
		TEXT("rectangle-goggles"), false, [](UVornicSceneUIActionsController& Self) { Self.SwitchVR(true); });
}

void UVornicSceneUIActionsController::HandleExitVRClicked()
{
	Confirm(TEXT("Desktop"), TEXT("Desktop"), TEXT("SwitchToDesktopConfirm"), TEXT("Switch to desktop mode?"), TEXT("Desktop"), TEXT("Desktop"),
		TEXT("monitor"), false, [](UVornicSceneUIActionsController& Self) { Self.SwitchVR(false); });
}
