// The desktop user's character: walks with mouse and keyboard and shows a virtual hand while it
// holds or points at things.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicCommonCharacter.h"
#include "InputAction.h"
#include "Engine/TimerHandle.h"
#include "Input/ICursor.h"
#include "VornicDesktopCharacter.generated.h"

class AVornicDesktopCharacter;
class USkeletalMeshComponent;
class USphereComponent;
class UVornicActionComponent;

// The character and whether its virtual hand is shown now.
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicHandVisibility, AVornicDesktopCharacter*, bool);

UCLASS()
class VORNICRIZIZIRI_API AVornicDesktopCharacter : public AVornicCommonCharacter
{
	GENERATED_BODY()

public:
	AVornicDesktopCharacter();
	void Tick(float DeltaSeconds) override;

	// The virtual hand in front of the camera and the small sphere it grabs with.
	UPROPERTY()
	USkeletalMeshComponent* MeshHand = nullptr;
	// The hand is shown.
	bool HandShown() const;
	// Shows or hides the virtual hand; the hand-visibility event hears of a change.
	void SetHandShown(bool bShown);
	// Shows a hidden hand in its rest pose, hides a shown one (ending a grab); never shows it while
	// scene building is on or another interaction mode than the default is active.
	virtual void ToggleHandShown();
	FVornicHandVisibility OnHandVisibilityChanged;
	// The virtual hand holds a node.
	bool isGrabbing = false;
	// The hand's place in front of the camera: forward, right, down.
	static const FVector HandRestLocation;
	// The hand reaches this far into the scene along the view.
	static constexpr double HandReach = 1500.0;

	// With the hand shown, a press grabs the node at the view's hit; a release lets go.
	void BeginInteraction(int32 InteractionId) override;
	void EndInteraction(int32 InteractionId) override;
	void PossessedBy(AController* NewController) override;
	// A withdrawn permission hides the hand and lets go of what it holds.
	virtual void OnInteractionPermissionChanged();
	// Moves the grab sphere to the first hit along the view (or back to the hand).
	virtual void MoveGrabComponent();
	void SetInteractionMode(EInteractionMode Mode) override;
	UFUNCTION(Server, Reliable)
	void Server_SendHandVisible(bool bVisible);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SendHandTransform(FTransform NewTransform);
	UPROPERTY(ReplicatedUsing = OnRep_MeshHandVisiblity)
	bool bServerMeshHandVisiblity = false;
	UPROPERTY(ReplicatedUsing = OnRep_ServerMeshHandTransform)
	FTransform ServerMeshHandTransform = FTransform::Identity;
	UFUNCTION()
	void OnRep_MeshHandVisiblity();
	UFUNCTION()
	void OnRep_ServerMeshHandTransform();
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

	// Mouse modes: look mode (the mouse turns the view) and mouse-cursor mode (the cursor points,
	// game-and-UI input). Explore mode pins mouse-cursor mode: a press shorter than ExploreHoldTime
	// that moves the mouse less than ExploreDragPixels clicks at release, a longer still press holds
	// (with the beam), a press that moves further turns the view and does not interact.
	UFUNCTION(BlueprintCallable)
	void SetExploreMode(bool bEnable);
	bool IsExploreMode() const { return bExploreMode; }
	void SetExploreLookHeld(bool bHeld) { bExploreLookHeld = bHeld; }
	bool IsMouseCursorEnabled() const override { return bMouseCursorEnabled; }
	bool IsExploreLookHeld() const override { return bExploreMode && bExploreLookHeld; }
	UFUNCTION(BlueprintCallable)
	virtual void ToggleMouse(bool bEnable);
	// Puts the mouse at the viewport's centre (in explore mode the cursor is shown).
	void CentreMouseCursor();
	// The P key: between look mode and mouse-cursor mode.
	void OnToggleMouseCursor();
	// The hub-menu key opens or closes the menu, the cursor following it.
	void OnToggleMenu();
	void ShowSearchMenu() override;
	void BeginExplorePress();
	void OnExploreHold();
	void OnExploreDrag();
	void EndExplorePress();
	// Highlights the action under the cursor in explore mode, with the hand cursor.
	void UpdateExploreHover();
	UVornicActionComponent* GetExploreHoverResponder() const { return ExploreHoverResponder.Get(); }
	bool IsExplorePressActive() const { return bExplorePressActive; }
	bool IsExploreHoldInteraction() const { return bExploreHoldInteraction; }
	static constexpr float ExploreHoldTime = 0.35f;
	static constexpr float ExploreDragPixels = 5.0f;
	// The interaction id of the last press or release.
	int32 LastInteractionId = 0;

	// The wheel (or, while the hold-to-drag key is held, the vertical mouse) pushes and pulls the
	// shown hand along its forward axis, 1 cm per unit; a held node follows.
	void OnMouseWheel(float Value) override;
	void LookUp(float Value) override;
	void EnableHoldToDragDeskHand() { bHoldToDragDeskHand = true; }
	void DisableHoldToDragDeskHand() { bHoldToDragDeskHand = false; }
	bool IsHoldToDragDeskHand() const { return bHoldToDragDeskHand; }
	// Nodes next to the user show or hide their outlines (while the user may interact).
	void ToggleAdjacentObjects();
	FSimpleMulticastDelegate OnAdjacentObjectsToggled;
	// The pointer beam wanted while pointing without the hand; the other machines draw it.
	virtual void ShowBeam(bool bShow, bool bShowEndPoint);
	bool IsBeamWanted() const { return bBeamWanted; }
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_ShowBeam(bool bShow);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_ShowBeam(bool bShow);
	bool IsBeamShownToOthers() const { return bBeamShownToOthers; }
	// Highlights the grabbable nodes for a moment while the hand is shown.
	void ToggleGrab();

	UPROPERTY()
	UInputAction* IAInteract2 = nullptr;
	UPROPERTY()
	UInputAction* IAHoldToDragDeskHand = nullptr;
	UPROPERTY()
	UInputAction* IAToggleHand = nullptr;

	// Letters, digits and the grave accent reach the scene logic as key presses and releases (on the
	// server, and to the room's peers), while the user may interact.
	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;
	void OnAnyKeyPressed(FString Key);
	void OnAnyKeyReleased(FString Key);
	// The key actions and the key text each one reports, in one table.
	UPROPERTY()
	TArray<UInputAction*> KeyActions;
	TArray<FString> KeyActionTexts;

	// On a ladder: forward input climbs along the character's up vector instead of walking.
	UPROPERTY(Replicated)
	bool bOnLadder = false;
	// With bOnLadder, forward input may step forward off the top of the ladder.
	UPROPERTY(Replicated)
	bool bLadderForward = false;

protected:
	// The view's trace on the hand's channel: from the camera (or the touch point) into the scene.
	bool TraceFromView(FHitResult& OutHit, bool bFromScreenPoint) const;
	void ReturnHandToRest();

private:
	bool bHandShown = false;
	FDelegateHandle PermissionHandle;
	TWeakObjectPtr<AVornicController> PermissionSource;
	// Moves the shown hand along its forward axis; a held node's sphere follows.
	void PushHand(float Distance);
	// The common press and release, without the explore dispatch.
	void BeginCommonInteraction(int32 InteractionId);
	void EndCommonInteraction(int32 InteractionId);
	// Unhighlights and forgets the hovered action.
	void ClearExploreHover();
	void SetCursorShape(EMouseCursor::Type Shape);
	// The explore press may begin: the rules of the dispatch apart from the screen position.
	bool CanBeginExplorePress() const;
	// No mode that points by itself and no GUI in the way of interaction 0.
	bool IsPlainPointing() const;
	void CentreMouseCursorNowAndNextFrame();

	bool bMouseCursorEnabled = false;
	bool bExploreMode = false;
	bool bExploreLookHeld = false;
	bool bExplorePressActive = false;
	bool bExploreDragged = false;
	bool bExploreHoldInteraction = false;
	bool bIgnoreNextRelease = false;
	float ExploreDragDistance = 0.0f;
	FTimerHandle ExploreHoldTimer;
	TWeakObjectPtr<UVornicActionComponent> ExploreHoverResponder;
	bool bHoldToDragDeskHand = false;
	bool bBeamWanted = false;
	bool bBeamShownToOthers = false;
};
