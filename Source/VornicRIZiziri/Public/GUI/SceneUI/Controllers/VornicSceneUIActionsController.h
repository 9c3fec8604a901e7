// The shell's actions: the action stack's buttons (save, reload, home, share back, VR switching and
// the walk toggle), the collaboration toggles, the top bar's close request, and the permission pass
// that enables, dims and hides the shell's actions, toggles, tools and modes.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/IDelegateInstance.h"
#include "GUI/SceneUI/Controllers/VornicSceneUISubController.h"
#include "Misc/Guid.h"
#include "Templates/SharedPointer.h"
#include "VornicSceneUIActionsController.generated.h"

struct FVRPackageMetaData;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIActionsController : public UVornicSceneUISubController
{
	GENERATED_BODY()

public:
	void BindRoot(UVornicSceneUIRootBase* Root) override;
	void UnbindRoot(UVornicSceneUIRootBase* Root) override;
	// Drops the package manager subscriptions; a save still running is reported as unfinished and
	// its overlay withdrawn, since its result can no longer reach this shell.
	void Shutdown() override;

	// Rewrites the shell from the current permissions; nothing without a bound root or feature manager.
	void ApplyPermissions();
	int32 GetPermissionPasses() const { return PermissionPasses; }
	bool IsShareBackAllowedForCurrentModel() const;
	bool GetCurrentModelMetaData(TSharedPtr<FVRPackageMetaData>& OutMetaData) const;

	// Widget handlers.
	void HandleWalkingToggled(bool bWalking);
	void HandleCollabToggled(const FName& Id, bool bOn);
	void HandleGrabDistanceStep(float Step);
	void HandleTouchInteractionPressed();

	// The action stack's buttons: each asks first, then acts.
	void HandleSaveClicked();
	void HandleReloadClicked();
	void HandleHomeClicked();
	void HandleShareBackClicked();
	void HandleEnterVRClicked();
	void HandleExitVRClicked();
	// Saves the scene (as an executable, to Path or the default place with an empty one).
	void StartSaveScene(bool bAsExecutable, const FString& Path);
	// The end of a save; only a save this controller started is reported.
	void HandleSaveFinished(bool bSuccess, const FString& Message);

	// A save or share back of the package manager is running.
	static bool IsSaveInProgress();
	bool IsOwnSavePending() const { return bOwnSavePending; }
	bool IsOwnShareBackPending() const { return bOwnShareBackPending; }

	FGuid LoadingHandle;
	FDelegateHandle SaveFinishedHandle;
	FDelegateHandle ShareBackSavedHandle;
	FDelegateHandle ShareBackUploadFailedHandle;
	FDelegateHandle ShareBackAddedHandle;
	FDelegateHandle ShareBackAddFailedHandle;

private:
	void FinishShareBack(bool bSuccess, const FString& Text);
	void RemoveShareBackSubscriptions();
	void HideLoadingOverlay();
	// The confirmation modal filled from one row of the actions' table; false without one.
	bool Confirm(const TCHAR* TitleKey, const TCHAR* Title, const TCHAR* MessageKey, const TCHAR* Message, const TCHAR* ConfirmKey,
		const TCHAR* ConfirmLabel, const TCHAR* Icon, bool bDanger, TFunction<void(UVornicSceneUIActionsController&)> Action);
	void SwitchVR(bool bEnter);
	void ReturnHome();
	void ApplyActionStack(class UVornicFeatureManager* Features, class AVornicController* Player);
	void ApplyCollabBar(class AVornicController* Player);

	int32 PermissionPasses = 0;
	bool bOwnSavePending = false;
	bool bOwnShareBackPending = false;
};
