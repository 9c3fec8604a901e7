// The hub menu of a headset user: a small panel that opens below the line of sight, follows the view
// while it is shown and can be dragged with a hand's pointer (a press on the panel holds it until the
// release). The VR character spawns, shows, hides and toggles it and opens its search panel.
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicGUIActor.h"
#include "VornicHubMenuGUIActor.generated.h"

class UVornicSceneUIVRRoot;
class UWidgetComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornicHubMenuGUIActor : public AVornicGUIActor
{
	GENERATED_BODY()

public:
	AVornicHubMenuGUIActor();

	UPROPERTY()
	UWidgetComponent* MenuWidgetComponent = nullptr;

	// Shows the panel (taking pointer input) or hides it; hiding also closes the search panel and
	// ends a drag.
	void ShowMenu(bool bShow);
	void ToggleView() { ShowMenu(!bMenuShown); }
	bool IsMenuShown() const { return bMenuShown; }
	// A hand's pointer holds the panel (pressed on it and not yet released): it stops following the
	// view and follows the pointer instead, the held point staying on the pointer's ray at the
	// distance it was pressed at.
	bool IsMovingGUI() const { return MovingInteractor != INDEX_NONE; }
	// The search panel of the menu's scene-UI shell (only while the menu is shown).
	void ShowSearchPanel(bool bShow);
	bool IsSearchPanelShown() const;

	// The headset's scene-UI shell on the panel, made at begin play for the owning player.
	UPROPERTY()
	UVornicSceneUIVRRoot* SceneUIRoot = nullptr;
	void HostNewSceneUI();
	// The user's interaction mode changed: the shell's mode buttons follow (through the owner's HUD).
	void ReloadInteractionMode();

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type Reason) override;
	bool OnGUIHit(const FHitResult& Hit, int32 InteractionID) override;
	void OnPress(int32 InteractionID) override;
	void OnRelease(int32 InteractionID) override;
	void EndGUIHit(int32 InteractionID) override;

private:
	void EndMove();
	bool bMenuShown = false;
	int32 MovingInteractor = INDEX_NONE;
	// The pointer's last hit on the panel, per interaction id; a press grabs the panel there.
	TMap<int32, FHitResult> LastHits;
	// While moving: how far along the ray the panel was held, and the panel's place from that point.
	double HoldDistance = 0.0;
	FVector HoldOffset = FVector::ZeroVector;
};
