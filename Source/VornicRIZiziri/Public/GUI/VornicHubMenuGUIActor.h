// The hub menu of a headset user: in the current scene UI a small panel carrying the VR root of the
// scene-UI shell, opened below the line of sight. A press on a non-interactive part of the shell
// drags the panel with the hand's laser (around the head, at its height); a press on a button
// clicks it. The VR character spawns, shows, hides and toggles it and opens its search panel.
#pragma once

#include "CoreMinimal.h"
#include "Engine/HitResult.h"
#include "Engine/TimerHandle.h"
#include "GUI/VornicGUIActor.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicHubMenuGUIActor.generated.h"

class UPrimitiveComponent;
class UVornicMoveGUIComponent;
class UVornicSceneUIVRRoot;
class UVornicUserWidget;
class UWidgetComponent;
struct FVornicEventData;

UCLASS()
class VORNICRIZIZIRI_API AVornicHubMenuGUIActor : public AVornicGUIActor
{
	GENERATED_BODY()

public:
	AVornicHubMenuGUIActor();

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type Reason) override;

	// Makes the shell's VR root for the owning player, puts it on the panel and hands it to the HUD's
	// scene-UI controller. The panel goes away 0.32 s after the shell reports itself hidden.
	void HostNewSceneUI();
	// Shows the menu in front of the view (refused while the hub menu is disabled: a shown menu
	// then hides) or hides it (with the shell: animated, the panel follows when the shell is hidden).
	void ShowMenu(bool bShow);
	void ToggleView() { ShowMenu(!bMenuShown); }
	void ToggleView(UVornicUserWidget* Widget, const FVornicEventData& Data);
	bool IsMenuShown() const { return bMenuShown; }
	// A hand drags the panel.
	bool IsMovingGUI() const;
	// Places the panel in front of and below the view; without the shell it opens YawOffset degrees
	// off the view direction.
	void UpdateMenuWithView(float YawOffset);
	UFUNCTION()
	void FinishHideNewSceneUI();
	// The user's interaction mode changed: the shell's mode buttons follow (through the owner's HUD).
	void ReloadInteractionMode();
	UFUNCTION()
	void SelfDestroy() { Destroy(); }
	// The search panel of the shell (only while the menu is shown).
	void ShowSearchPanel(bool bShow);
	bool IsSearchPanelShown() const;

	bool OnGUIHit(const FHitResult& Hit, int32 InteractionID) override;
	void OnPress(int32 InteractionID) override;
	void OnRelease(int32 InteractionID) override;
	void EndGUIHit(int32 InteractionID) override;
	void OnMouseWheel(float Amount, int32 InteractionID) override;

	// The interactor whose release is being sent to the shell, -1 otherwise.
	int32 GetReleasingInteractor() const { return ReleasingInteractor; }
	// The interactor's latest hit on this actor (null when it has none).
	const FHitResult* FindInteractorHit(int32 InteractionID) const { return InteractorHits.Find(InteractionID); }
	bool IsDragCandidate(int32 InteractionID) const;
	bool IsHideQueued() const;

	UPROPERTY()
	UVornicSceneUIVRRoot* SceneUIRoot = nullptr;
	UPROPERTY()
	UWidgetComponent* MenuWidgetComponent = nullptr;
	UPROPERTY()
	UVornicMoveGUIComponent* MoveGUIComponent = nullptr;

private:
	UWidgetInteractionComponent* MenuPointer(int32 InteractionID) const;
	void EndDrag();

	// Per interactor, the component last hit on a valid widget, and its last hit on this actor.
	TMap<int32, TWeakObjectPtr<UPrimitiveComponent>> HitComponents;
	TMap<int32, FHitResult> InteractorHits;
	FTimerHandle HideTimerHandle;
	int32 ReleasingInteractor = -1;
	bool bMenuShown = false;
	// Bit i: interactor i points at a part of the shell that is not interactive (a press drags).
	uint32 DragCandidateMask = 0;
};
