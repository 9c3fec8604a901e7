// Ties one shell root to the HUD: owns the shell's sub-controllers, binds them to the root it serves,
// re-applies permissions when the room's change, starts and stops the material and notes tools as
// panels switch, and gives the sub-controllers the world and the services they call.
#pragma once

#include "CoreMinimal.h"
#include "GUI/SceneUI/VornicSceneUIEnums.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicSceneUIController.generated.h"

class AVornicController;
class AVornicHUD;
class AVornicHubMenuGUIActor;
class AVornicViewerGameState;
class IVornicCharacterInterface;
class UVornicCharacterWidget;
class UVornicData;
class UVornicFeatureManager;
class UVornicGlobalRpcCaller;
class UVornicNewPortalDesktopConfirmModal;
class UVornicSceneUIActionsController;
class UVornicSceneUIColorPickerController;
class UVornicSceneUIEnvironmentController;
class UVornicSceneUINotesController;
class UVornicSceneUINavController;
class UVornicSceneUIRootBase;
class UVornicSceneUISubController;
class UVornicUIManager;
class UWorld;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIController : public UObject
{
	GENERATED_BODY()

public:
	// Binds to a HUD and a root (the sub-controllers are made once; a null root binds nothing).
	void Init(AVornicHUD* InHud, UVornicSceneUIRootBase* InRoot);
	// Unbinds from the root and the player controller and shuts the sub-controllers down; Init may
	// bind the controller again.
	void Shutdown();
	void SetVRMenuActor(AVornicHubMenuGUIActor* Actor);
	bool IsBoundTo(const UVornicSceneUIRootBase* InRoot) const { return InRoot && Root == InRoot; }

	void RefreshAll();
	void NotifyInteractionModeChanged();
	void HandlePermissionChanged();
	void HandleToolSelected(EVornicSceneUITool Tool);

	// Services for the sub-controllers: null or false once the HUD is gone.
	UWorld* GetWorldSafe() const;
	AVornicViewerGameState* GetGameState() const;
	UVornicData* GetSimData() const;
	UVornicFeatureManager* GetFeatureManager() const;
	UVornicUIManager* GetUIManager() const;
	AVornicController* GetSimController() const;
	IVornicCharacterInterface* GetCharacter() const;
	UVornicGlobalRpcCaller* GetRpcCaller() const;
	UVornicCharacterWidget* GetCharacterWidget() const;
	bool IsVRShell() const;
	// The shared confirmation dialog, made on first use and presented on every call; null when no
	// player controller can own it.
	UVornicNewPortalDesktopConfirmModal* GetConfirmModal();
	// Closes the shell: the VR root itself, else through the HUD's menu.
	void HideShell();

	// The sub-controllers in binding order (Nav, Actions, then the tool slots that have a class).
	TArray<UVornicSceneUISubController*> GetSubControllers() const;

	UPROPERTY(Transient)
	UVornicSceneUIRootBase* Root = nullptr;
	TWeakObjectPtr<AVornicHUD> Hud;
	TWeakObjectPtr<AVornicHubMenuGUIActor> VRMenuActor;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopConfirmModal* ConfirmModal = nullptr;
	UPROPERTY(Transient)
	UVornicSceneUINavController* NavController = nullptr;
	UPROPERTY(Transient)
	UVornicSceneUIActionsController* ActionsController = nullptr;
	UPROPERTY(Transient)
	UVornicSceneUISubController* CatalogController = nullptr;
	UPROPERTY(Transient)
	UVornicSceneUIEnvironmentController* EnvironmentController = nullptr;
	UPROPERTY(Transient)
	UVornicSceneUIColorPickerController* ColorPickerController = nullptr;
	UPROPERTY(Transient)
	UVornicSceneUISubController* MaterialController = nullptr;
	UPROPERTY(Transient)
	UVornicSceneUINotesController* NotesController = nullptr;
	UPROPERTY(Transient)
	UVornicSceneUISubController* SearchController = nullptr;

private:
	void CreateSubControllers();
	void HandleRootVisibilityChanged(bool bVisible);
	void UnbindPlayerEvents(AVornicController* Player);

	TWeakObjectPtr<AVornicController> BoundPlayer;
};
