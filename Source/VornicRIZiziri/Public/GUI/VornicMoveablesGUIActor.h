// The small in-world menu that floats above the node being edited in scene building: a bar of discs
// (a menu disc that unfolds visibility, delete, copy, reset scale, replace and anchor, and confirm and
// cancel discs while an operation waits for an answer). It keeps a constant apparent size, faces the
// user and hands each disc to the scene-building mode.
#pragma once

#include "CoreMinimal.h"
#include "GUI/Loading/VornicLoadingRoot.h"
#include "GUI/SceneUI/VornicSceneBuildMenu.h"
#include "GUI/VornicGUIActor.h"
#include "Interaction/VornicSceneBuildingMode.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicMoveablesGUIActor.generated.h"

class AVornicTransformNode;
class UPrimitiveComponent;
class UWidgetComponent;

UENUM()
enum class EMoveablesGUIButtons : uint8
{
	Menu = 0,
	Cancel = 1,
	Confirm = 2,
};

UCLASS()
class VORNICRIZIZIRI_API AVornicMoveablesGUIActor : public AVornicGUIActor
{
	GENERATED_BODY()

public:
	AVornicMoveablesGUIActor();

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void Tick(float DeltaSeconds) override;

	void SetSceneBuildOwner(UVornicSceneBuildingMode* Mode) { SceneBuildOwner = Mode; }
	// Shows (activates) or hides the panel; hiding drops the answer discs and folds the menu.
	void SetEnabled(bool bEnabled);
	// The component the panel floats above (null: none); a new target folds the menu.
	void SetNewTarget(UPrimitiveComponent* Component);
	// A change drops every binding of the answer event; the owner binds its handler afterwards.
	void SetConfirmEnabled(bool bEnabled);
	void SetCancelEnabled(bool bEnabled);
	void ShowMenu(bool bOpen, bool bAnimate);
	void ToggleMenu();
	// Folds the menu at once and stops offering the menu disc.
	void HideMenuMeshButton();
	bool TriggerMeshButton(EMoveablesGUIButtons Button);
	// A disc pressed on the menu bar.
	void OnDisc(ESceneBuildDisc Disc);
	void RunAction(ESceneBuildDisc Disc);
	void OnMRPlayersSynced();
	void SyncVisibility();
	// Above the top of the target's bounds, facing the user, sized by distance (at least 7 units).
	void UpdateTransform();

	bool OnGUIHit(const FHitResult& Hit, int32 InteractionID) override;
	void OnPress(int32 InteractionID) override;
	void OnRelease(int32 InteractionID) override;
	void EndGUIHit(int32 InteractionID) override;
	void ClearInteraction(int32 InteractionID);

	// The unfold amount the bar shows (eased).
	float GetEasedOpenAmount() const { return 1.0f - (1.0f - OpenAmount) * (1.0f - OpenAmount); }
	bool IsMenuOpen() const { return bMenuOpen; }
	bool IsMenuButtonShown() const { return bMenuButtonShown; }
	bool IsConfirmEnabled() const { return bConfirmEnabled; }
	bool IsCancelEnabled() const { return bCancelEnabled; }
	UPrimitiveComponent* GetTarget() const;
	// A full unfold takes this long.
	static constexpr float UnfoldSeconds = 0.16f;

	UPROPERTY()
	FVornicUserWidgetEvent OnConfirm;
	UPROPERTY()
	FVornicUserWidgetEvent OnCancel;
	UPROPERTY()
	UWidgetComponent* MenuWidgetComponent = nullptr;
	// The button bar (made at begin-play for the owning player).
	UPROPERTY()
	UVornicSceneBuildMenu* MenuWidget = nullptr;

	// The visibility disc shows the target node's visibility.
	bool bTargetShownVisible = true;

private:
	class UWidgetInteractionComponent* GetPointer(int32 InteractionID) const;
	AVornicTransformNode* GetOwnerTarget() const;
	void CloseAtOnce();
	// The bar shows the panel's discs, unfold amount and menu face.
	void UpdateMenuWidget();

	TWeakObjectPtr<UPrimitiveComponent> Target;
	TWeakObjectPtr<UVornicSceneBuildingMode> SceneBuildOwner;
	TSet<int32> ActiveInteractors;
	int32 ReleasingInteractor = -1;
	bool bMenuButtonShown = true;
	bool bMenuOpen = false;
	float OpenAmount = 0.0f;
	bool bConfirmEnabled = false;
	bool bCancelEnabled = false;
	bool bAnchorShown = false;
	FDelegateHandle MRPlayersSyncedHandle;
};
