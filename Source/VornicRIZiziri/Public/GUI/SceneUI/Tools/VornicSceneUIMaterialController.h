// The material tool of the scene UI shell: while its panel is open the character picks materials in
// the scene; the picked material's type and parameters are edited from the material panel, applied
// here (with authority) or through the player's RPC relay and told to the collaboration room. Picked
// materials can also be captured as swatches, applied to other objects, deleted and undone.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/IDelegateInstance.h"
#include "Engine/TimerHandle.h"
#include "GUI/SceneUI/Controllers/VornicSceneUISubController.h"
#include "GUI/SceneUI/Tools/VornicSceneUIToolTypes.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterialTypes.h"
#include "Templates/Function.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicSceneUIMaterialController.generated.h"

class AVornicMaterial;
class UVornicEditMaterialMode;
class UVornicSceneUIMaterialPanel;
class UVornicSceneUIRootBase;
class UVornicViewerSceneManager;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIMaterialController : public UVornicSceneUISubController
{
	GENERATED_BODY()

public:
	void BindRoot(UVornicSceneUIRootBase* Root) override;
	void UnbindRoot(UVornicSceneUIRootBase* Root) override;
	void Shutdown() override;
	void EnterMaterialMode() override;
	void ExitMaterialMode() override;
	void ResetCapturedTool() override;
	bool GetModeBeforeMaterial(uint8& OutMode) const override;

	void HandleMaterialTab(int32 Tab);
	void HandleMaterialMetalSubTab(int32 SubTab);
	void HandleMaterialWaterSubTab(int32 SubTab);
	void HandleMaterialValue(FName Key, float Value);
	void HandleCapturedToolChanged(FName Tool);
	void HandleCapturedSelected(int32 Index);
	void HandleRestoreClicked();
	void HandleMaterialPicked(AVornicMaterial* Material, const FString& Name);

	// The selected material changed on this machine (own, replicated or room edit).
	UFUNCTION()
	void HandleMaterialEditedRemotely();
	// The scene manager finished the running preview render.
	UFUNCTION()
	void HandleMaterialCaptureReady();

	void ApplyMaterialType(EVornicMaterialType Type);
	void RefreshMaterialPanel();
	void PushCapturedSwatches();
	void PushMaterialUndo(FVornicSceneUIMaterialUndoEntry&& Entry);
	void ProcessNextCapturePreview();

	// An edit of the selected material under its key (a parameter key, or a colour slot's): sent at
	// once when the last edit of that key went out 0.1 s ago or more, else the newest one waits.
	void SendMaterialEdit(FName Key, AVornicMaterial* Material, TFunction<void(AVornicMaterial*)> Send);
	// Sends the waiting edits whose interval has passed (all of them with bAll).
	void FlushMaterialEdits(bool bAll);

	UVornicSceneUIMaterialPanel* GetPanel() const;

	static constexpr int32 MaxUndoEntries = 32;
	static constexpr double EditInterval = 0.1;
	// A preview render that has not reported by then is given up.
	static constexpr float PreviewTimeout = 5.f;

	TWeakObjectPtr<AVornicMaterial> SelectedMaterial;
	TWeakObjectPtr<UVornicEditMaterialMode> EditMaterialMode;
	FDelegateHandle MaterialPickedHandle;
	int32 PreviousInteractionMode = 0;
	bool bInMaterialMode = false;
	FName CapturedTool;
	UPROPERTY(Transient)
	TArray<UVornicBasicMaterial*> CapturedMaterials;
	int32 SelectedCapturedIndex = 0;
	UPROPERTY(Transient)
	TArray<FVornicSceneUIMaterialUndoEntry> MaterialUndoStack;
	UPROPERTY(Transient)
	TArray<UVornicBasicMaterial*> PendingCapturePreviews;
	bool bCapturePreviewBusy = false;

private:
	struct FWaitingEdit
	{
		TWeakObjectPtr<AVornicMaterial> Material;
		TFunction<void(AVornicMaterial*)> Send;
	};
	void DropRunningPreview();
	void ArmEditTimer();

	TMap<FName, FWaitingEdit> WaitingEdits;
	TMap<FName, double> LastEditSent;
	FTimerHandle EditTimer;
	FTimerHandle PreviewTimer;
	TWeakObjectPtr<UVornicViewerSceneManager> PreviewManager;
};
