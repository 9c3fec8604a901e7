/*
 * Connects one scene UI root, its sub-controllers and the player, and routes events between them.
 * Init stores the HUD and root, creates the sub-controllers once, binds the events and refreshes;
 * Shutdown takes the bindings off again. Tool choices and visibility changes arrive from the root
 * and decide when material mode is entered or left and which panel is refreshed. The lookup
 * functions start from the HUD at each call and return null as soon as a link is missing, so their
 * callers have to check.
 */
#include "GUI/SceneUI/VornicSceneUIController.h"

#include "Characters/VornicController.h"
#include "Engine/World.h"
#include "GUI/SceneUI/Controllers/VornicSceneUIActionsController.h"
#include "GUI/SceneUI/Controllers/VornicSceneUINavController.h"
#include "GUI/SceneUI/Controllers/VornicSceneUISubController.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"
#include "GUI/SceneUI/VornicSceneUIToolRegistry.h"
#include "GUI/SceneUI/Tools/VornicSceneUIColorPickerController.h"
#include "GUI/SceneUI/Tools/VornicSceneUIEnvironmentController.h"
#include "GUI/SceneUI/Tools/VornicSceneUINotesController.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/VornicHUD.h"
#include "GUI/VornicHubMenuGUIActor.h"
#include "Managers/VornicUIManager.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"

namespace VornicSceneUIControllerParts
{
	// Makes the sub-controller whose class the registry gives for the slot. The result is null
	// when there is no class or it has the wrong base, so tool controllers are optional and are
	// checked before use.
	UVornicSceneUISubController* MakeToolController(UVornicSceneUIController* Outer, EVornicSceneUIToolSlot Slot)
	{
		UClass* Class = FVornicSceneUIToolRegistry::ControllerClass(Slot);
		if (!Class || !Class->IsChildOf(UVornicSceneUISubController::StaticClass()))
		{
			return nullptr;
		}
		return NewObject<UVornicSceneUISubController>(Outer, Class);
	}
}

void UVornicSceneUIController::CreateSubControllers()
{
	// NavController marks that creation has been done. A repeated Init therefore keeps the
	// existing sub-controllers and their state.
	if (NavController)
	{
		return;
	}
	using namespace VornicSceneUIControllerParts;
	NavController = NewObject<UVornicSceneUINavController>(this);
	ActionsController = NewObject<UVornicSceneUIActionsController>(this);
	CatalogController = MakeToolController(this, EVornicSceneUIToolSlot::Catalog);
	// The cast leaves the field null if the registered class is not of the type this field needs.
	EnvironmentController = Cast<UVornicSceneUIEnvironmentController>(MakeToolController(this, EVornicSceneUIToolSlot::Environment));
	ColorPickerController = Cast<UVornicSceneUIColorPickerController>(MakeToolController(this, EVornicSceneUIToolSlot::ColorPicker));
	MaterialController = MakeToolController(this, EVornicSceneUIToolSlot::Material);
	NotesController = Cast<UVornicSceneUINotesController>(MakeToolController(this, EVornicSceneUIToolSlot::Notes));
	SearchController = MakeToolController(this, EVornicSceneUIToolSlot::Search);
	// Owner is set after the fields are filled, so a sub-controller that has an owner can find its
	// siblings there.
	for (UVornicSceneUISubController* Sub : GetSubControllers())
	{
		Sub->Owner = this;
	}
}

// Returns the existing sub-controllers in a fixed order and drops the null ones, so loops over the
// result need no check. The static casts give the list a single element type.
TArray<UVornicSceneUISubController*> UVornicSceneUIController::GetSubControllers() const
{
	TArray<UVornicSceneUISubController*> Out;
	for (UVornicSceneUISubController* Sub : {static_cast<UVornicSceneUISubController*>(NavController),
			 static_cast<UVornicSceneUISubController*>(ActionsController), CatalogController,
			 static_cast<UVornicSceneUISubController*>(EnvironmentController), static_cast<UVornicSceneUISubController*>(ColorPickerController),
			 MaterialController, static_cast<UVornicSceneUISubController*>(NotesController), SearchController})
	{
		if (Sub)
		{
			Out.Add(Sub);
		}
	}
	return Out;
}

// May be called again. With a null root the HUD and the sub-controllers are still set up, but
// nothing is bound or refreshed.
void UVornicSceneUIController::Init(AVornicHUD* InHud, UVornicSceneUIRootBase* InRoot)
{
	// Stored first, because GetUIManager and GetSimController below both start from the HUD.
	Hud = InHud;
	Root = InRoot;
	CreateSubControllers();
	if (!Root)
	{
		return;
	}
	// A notice raised before the root existed shows at once.
	if (UVornicUIManager* UIManager = GetUIManager())
	{
		Root->SetConnectionNotice(UIManager->GetConnectionNotice());
	}
	// Bindings of an earlier Init on the same root go first, so each event reaches us once.
	Root->OnUIVisibilityChanged.RemoveAll(this);
	Root->OnToolSelected.RemoveAll(this);
	Root->OnUIVisibilityChanged.AddUObject(this, &UVornicSceneUIController::HandleRootVisibilityChanged);
	Root->OnToolSelected.AddUObject(this, &UVornicSceneUIController::HandleToolSelected);
	for (UVornicSceneUISubController* Sub : GetSubControllers())
	{
		Sub->BindRoot(Root);
	}
	if (AVornicController* Player = GetSimController())
	{
		// Removing before adding keeps a repeated Init for the same player from doubling the
		// handlers.
		UnbindPlayerEvents(Player);
		Player->InteractionPermissionChangedEvent.AddUObject(this, &UVornicSceneUIController::HandlePermissionChanged);
		Player->MicPermissionChangedEvent.AddUObject(this, &UVornicSceneUIController::HandlePermissionChanged);
		Player->HubMenuPermissionChangedEvent.AddUObject(this, &UVornicSceneUIController::HandlePermissionChanged);
		// Remembered so that Shutdown can unbind this player even when the HUD no longer leads to
		// it.
		BoundPlayer = Player;
	}
	RefreshAll();
	if (NotesController)
	{
		NotesController->RefreshAudioDevices();
	}
}

// Removes just this object's handlers. It does no harm when none are bound, which lets Shutdown
// call it for both the current and the remembered player.
void UVornicSceneUIController::UnbindPlayerEvents(AVornicController* Player)
{
	if (!Player)
	{
		return;
	}
	Player->InteractionPermissionChangedEvent.RemoveAll(this);
	Player->MicPermissionChangedEvent.RemoveAll(this);
	Player->HubMenuPermissionChangedEvent.RemoveAll(this);
}

// Hiding the UI leaves material mode, and showing it enters the mode again if Material is still
// the root's current tool. The tool choice thus outlasts a hide and show.
void UVornicSceneUIController::HandleRootVisibilityChanged(bool bVisible)
{
	if (bVisible)
	{
		RefreshAll();
		if (Root && Root->CurrentTool == EVornicSceneUITool::Material && MaterialController)
		{
			MaterialController->EnterMaterialMode();
		}
	}
	else if (MaterialController)
	{
		MaterialController->ExitMaterialMode();
	}
}

void UVornicSceneUIController::Shutdown()
{
	// Done first, while Root and the sub-controllers' bindings are still in place.
	if (MaterialController)
	{
		MaterialController->ExitMaterialMode();
	}
	const TArray<UVornicSceneUISubController*> Subs = GetSubControllers();
	if (Root)
	{
		Root->OnUIVisibilityChanged.RemoveAll(this);
		Root->OnToolSelected.RemoveAll(this);
		for (UVornicSceneUISubController* Sub : Subs)
		{
			Sub->UnbindRoot(Root);
		}
		Root = nullptr;
	}
	// The player bound at Init, also when the HUD has gone since.
	UnbindPlayerEvents(GetSimController());
	UnbindPlayerEvents(BoundPlayer.Get());
	BoundPlayer.Reset();
	VRMenuActor.Reset();
	// The sub-controllers shut down last, when root and player events can no longer reach this
	// object. They are not destroyed, so a later Init finds them again.
	for (UVornicSceneUISubController* Sub : Subs)
	{
		Sub->Shutdown();
	}
}

void UVornicSceneUIController::SetVRMenuActor(AVornicHubMenuGUIActor* Actor)
{
	VRMenuActor = Actor;
}

void UVornicSceneUIController::RefreshAll()
{
	// A null NavController means that the sub-controllers have not been created yet.
	if (!NavController)
	{
		return;
	}
	if (ActionsController)
	{
		ActionsController->ApplyPermissions();
	}
	NavController->RefreshNavState();
	NavController->RefreshInteractionMode();
}

void UVornicSceneUIController::NotifyInteractionModeChanged()
{
	if (NavController)
	{
		NavController->RefreshInteractionMode();
	}
}

// Shared by the three permission events of the player. Without a root there is nothing to update,
// as after Shutdown.
void UVornicSceneUIController::HandlePermissionChanged()
{
	if (Root && ActionsController)
	{
		ActionsController->ApplyPermissions();
	}
}

// Handles Material and Notes on their own paths and the other tools at the end. Picking Catalog,
// for example, resets the captured tool, leaves material mode, reports the notes as closed and
// then refreshes the catalog panel.
void UVornicSceneUIController::HandleToolSelected(EVornicSceneUITool Tool)
{
	if (Tool == EVornicSceneUITool::Material)
	{
		if (MaterialController)
		{
			MaterialController->EnterMaterialMode();
		}
		if (NotesController)
		{
			NotesController->NotifyNotesClosed();
		}
		return;
	}
	// Any other tool clears the captured material tool and leaves material mode, active or not.
	if (MaterialController)
	{
		// Hiding the UI calls ExitMaterialMode alone. Here the captured tool is dropped as well,
		// because the user has moved on to another tool.
		MaterialController->ResetCapturedTool();
		MaterialController->ExitMaterialMode();
	}
	if (Tool == EVornicSceneUITool::Notes)
	{
		if (NotesController)
		{
			NotesController->OnDashboardReady();
		}
		return;
	}
	if (NotesController)
	{
		NotesController->NotifyNotesClosed();
	}
	// A tool without a panel controller in this list gives null, and nothing is refreshed.
	UVornicSceneUISubController* Opened = Tool == EVornicSceneUITool::Catalog ? CatalogController
		: Tool == EVornicSceneUITool::Environment							 ? static_cast<UVornicSceneUISubController*>(EnvironmentController)
		: Tool == EVornicSceneUITool::Search									 ? SearchController
																				 : nullptr;
	if (Opened)
	{
		Opened->RefreshOpenedPanel();
	}
}

// The start of the world lookups. When the HUD is gone this gives null, and so do GetGameState,
// GetSimData, GetFeatureManager and GetUIManager, which build on it.
UWorld* UVornicSceneUIController::GetWorldSafe() const
{
	const AVornicHUD* Live = Hud.Get();
	return Live ? Live->GetWorld() : nullptr;
}

AVornicViewerGameState* UVornicSceneUIController::GetGameState() const
{
	UWorld* World = GetWorldSafe();
	return World ? Cast<AVornicViewerGameState>(World->GetGameState()) : nullptr;
}

UVornicData* UVornicSceneUIController::GetSimData() const
{
	const AVornicViewerGameState* GameState = GetGameState();
	return GameState ? GameState->VornicDataInstance : nullptr;
}

UVornicFeatureManager* UVornicSceneUIController::GetFeatureManager() const
{
	const AVornicViewerGameState* GameState = GetGameState();
	return GameState ? GameState->VornicFeatureManagerInstance : nullptr;
}

UVornicUIManager* UVornicSceneUIController::GetUIManager() const
{
	UWorld* World = GetWorldSafe();
	const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
	return GameInstance ? GameInstance->GetUIManager() : nullptr;
}

// The start of the player lookups. It also gives null when the owning player controller is of
// another class.
AVornicController* UVornicSceneUIController::GetSimController() const
{
	const AVornicHUD* Live = Hud.Get();
	return Live ? Cast<AVornicController>(Live->GetOwningPlayerController()) : nullptr;
}

IVornicCharacterInterface* UVornicSceneUIController::GetCharacter() const
{
	const AVornicController* Player = GetSimController();
	return Player ? Player->GetSimCharacter() : nullptr;
}

UVornicGlobalRpcCaller* UVornicSceneUIController::GetRpcCaller() const
{
	const AVornicController* Player = GetSimController();
	return Player ? Player->GetGlobalRpcCaller() : nullptr;
}

UVornicCharacterWidget* UVornicSceneUIController::GetCharacterWidget() const
{
	const AVornicHUD* Live = Hud.Get();
	return Live ? Live->GetCharacterWidget() : nullptr;
}

bool UVornicSceneUIController::IsVRShell() const
{
	const AVornicController* Player = GetSimController();
	return Player && Player->IsVRMode();
}

// Creates the modal at the first call and reuses it afterwards. Each successful call also presents
// it, so the caller gets a modal that is already on its way to the screen; null means there was no
// player to own it or creation failed.
UVornicNewPortalDesktopConfirmModal* UVornicSceneUIController::GetConfirmModal()
{
	if (!ConfirmModal)
	{
		APlayerController* Owner = Hud.IsValid() ? Hud->GetOwningPlayerController() : nullptr;
		if (!Owner)
		{
			return nullptr;
		}
		ConfirmModal = CreateWidget<UVornicNewPortalDesktopConfirmModal>(Owner);
		if (!ConfirmModal)
		{
			return nullptr;
		}
		TWeakObjectPtr<UVornicSceneUIController> WeakThis(this);
		// Bound once, at creation, so reopening the modal adds no further handlers. The UI manager
		// is looked up at closing time, since it may differ from the one at creation.
		ConfirmModal->OnClosed.AddWeakLambda(this, [WeakThis]()
		{
			UVornicSceneUIController* Self = WeakThis.Get();
			if (UVornicUIManager* UIManager = Self ? Self->GetUIManager() : nullptr)
			{
				UIManager->RemoveOverlay(Self->ConfirmModal);
			}
		});
	}
	if (UVornicUIManager* UIManager = GetUIManager())
	{
		UIManager->PresentPopup(ConfirmModal, 520);
	}
	else if (!ConfirmModal->IsInViewport())
	{
		// Without a UI manager the modal goes straight to the viewport at the same order value,
		// unless it is already there.
		ConfirmModal->AddToViewport(520);
	}
	return ConfirmModal;
}

// In VR the root is hidden directly. Otherwise, also when there is no root or player, the HUD
// closes its menu.
void UVornicSceneUIController::HideShell()
{
	const AVornicController* Player = GetSimController();
	if (Root && Player && Player->IsVRMode())
	{
		Root->SetUIVisible(false, true);
	}
	else if (AVornicHUD* Live = Hud.Get())
	{
		Live->ShowMenu(false);
	}
}
