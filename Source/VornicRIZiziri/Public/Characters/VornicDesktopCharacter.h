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
class UAnimSequence;
class UArrowComponent;
class UMaterialInstanceDynamic;
class UPhysicsConstraintComponent;
class USkeletalMeshComponent;
class USphereComponent;
class USplineMeshComponent;
class UStaticMesh;
class UStaticMeshComponent;
class UVornicActionComponent;
class UVornicCharacterWidget;

// The character and whether its virtual hand is shown now.
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicHandVisibility, AVornicDesktopCharacter*, bool);

UCLASS()
class VORNICRIZIZIRI_API AVornicDesktopCharacter : public AVornicCommonCharacter
{
	GENERATED_BODY()

public:
	AVornicDesktopCharacter();
	void BeginPlay() override;
	void Tick(float DeltaSeconds) override;

	// The virtual hand in front of the camera and the small sphere it grabs with.
	UPROPERTY()
	USkeletalMeshComponent* MeshHand = nullptr;
	// The hand is shown.
	bool HandShown() const;
	// Shows or hides the virtual hand and switches the grab sphere's queries with it; the hand's
	// children keep their own visibility unless bPropagateToChildren.
	void SetHandShown(bool bShown, bool bPropagateToChildren = false);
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
	// While the hand holds a node: the hand's velocity (hand id 0) reaches the server for the throw.
	void UpdateHandPhysicsCalculations(int32 HandId) override;
	void SetInteractionMode(EInteractionMode Mode) override;
	UFUNCTION(Server, Reliable)
	void Server_SendHandVisible(bool bVisible);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SendHandTransform(FTransform NewTransform);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SendGrabTransform(FTransform NewTransform);
	// The server shows or hides the hand to match bVal.
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_ToggleHand(bool bVal);
	UPROPERTY(ReplicatedUsing = OnRep_MeshHandVisiblity)
	bool bServerMeshHandVisiblity = false;
	UPROPERTY(ReplicatedUsing = OnRep_ServerMeshHandTransform)
	FTransform ServerMeshHandTransform = FTransform::Identity;
	UPROPERTY(ReplicatedUsing = OnRep_ServerGrabTransform)
	FTransform ServerGrabTransform = FTransform::Identity;
	UFUNCTION()
	void OnRep_MeshHandVisiblity();
	UFUNCTION()
	void OnRep_ServerMeshHandTransform();
	UFUNCTION()
	void OnRep_ServerGrabTransform();
	// The hand's look: its animation class and the dynamic material whose "Opacity" shows a grab.
	UPROPERTY()
	UClass* HandAnimBlueprint = nullptr;
	// The hand's idle clip: kept with the hand, not played (the animation class poses the hand).
	UPROPERTY()
	UAnimSequence* HandGrabAnimSequence = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* HandMaterial = nullptr;
	float GetHandOpacity() const;
	// Holds physics nodes: its first component is the grab sphere, so a held body follows it.
	UPROPERTY()
	UPhysicsConstraintComponent* GrabPhysicsConstraintComponent = nullptr;
	UPhysicsConstraintComponent* GetGrabPhysicsConstraint(int32 /*Id*/) const override { return GrabPhysicsConstraintComponent; }
	// The hand's and the grab sphere's places go to the server at most every TransformSendInterval
	// seconds, and only when they changed.
	static constexpr float TransformSendInterval = 0.01f;
	int32 GetGrabTransformSends() const { return GrabTransformSends; }
	int32 GetHandTransformSends() const { return HandTransformSends; }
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
	// The beam as the others see it: a bent beam mesh from the arrow to the view's hit, with a
	// small sphere at its end whose size follows the distance.
	UPROPERTY()
	USplineMeshComponent* BeamSpline = nullptr;
	UPROPERTY()
	UStaticMeshComponent* BeamEndPoint = nullptr;
	UPROPERTY()
	UStaticMesh* BeamStaticMesh = nullptr;
	UPROPERTY()
	UStaticMesh* SphereStaticMesh = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* BeamMaterial = nullptr;
	UPROPERTY()
	UArrowComponent* ArcDirection = nullptr;
	// The last drawn beam ended on a blocking hit.
	bool bBeamHitTarget = false;
	static constexpr double BeamLength = 20000.0;
	// The view's trace for the beam (visibility channel, ignoring the hand and its sphere).
	FHitResult CreateInteractionBeam() const;
	void DrawBeamAtTarget(FVector Target, float Scale);
	// The beam's colour here and, from the user's own machine, on the others.
	void SetBeamColor(FLinearColor Color);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SetBeamColor(FLinearColor Color);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_SetBeamColor(FLinearColor Color);
	// Highlights the grabbable nodes for a moment while the hand is shown.
	void ToggleGrab();
	// Scene building: a target that asks for it (or arrives while building) switches the handler's
	// scene building on and becomes its target; the owning machine then refreshes its menu and, on a
	// move under way, carries it by touch or closes the hub menu.
	void SetSceneBuildTarget(AVornicTransformNode* Node, const FVornicSetTargetInfo& Info) override;
	UFUNCTION(Client, Reliable)
	void Client_NotifySceneTargetUpdate(bool bActivate);

	// The desktop's cursors: the HUD draws a crosshair at the screen's centre in place of the dot
	// (always while the hand is shown or holds), and the character widget shows the scissors.
	void ShowDotCursor(bool bShow, FColor Color) override;
	void ShowScissorsCursor(bool bShow) override;
	bool bDotCursorShown = false;
	FColor DotCursorColor = FColor::White;
	bool IsScissorsCursorShown() const { return bScissorsCursorShown; }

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
	// On a ladder: up the ladder, or, at its top end, along the view unless looking steeply down.
	void MoveCharacterForward(float Value) override;
	// The end of a move input: a character on a ladder stops at once (also on the server).
	void StopCharacter();
	UFUNCTION(Server, Reliable)
	void Server_StopCharacter();

protected:
	// The view's trace on the hand's channel: from the camera (or the touch point) into the scene.
	bool TraceFromView(FHitResult& OutHit, bool bFromScreenPoint) const;
	// The grab sphere at the hit; its node, when it is one, becomes the preferred grab node.
	void PlaceGrabComponentAt(const FHitResult& Hit);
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
	bool bScissorsCursorShown = false;
	// The character widget of this user's HUD, on a desktop computer only.
	UVornicCharacterWidget* GetDesktopCursorWidget() const;
	bool bBeamWanted = false;
	bool bBeamShownToOthers = false;
	void SetHandOpacity(float Opacity);
	// Per frame on the user's own machine: reaching, the held sphere and the throttled sends.
	void TickLocalHand();
	// (Re)binds OnInteractionPermissionChanged to the controller's permission event.
	void BindPermissionEvent(AVornicController* Player);
	// The beam mesh and its end sphere (construction).
	void ConstructBeam();
	// Sends the component's relative transform when it changed and the interval has passed.
	void SendTransformIfChanged(const USceneComponent* Component, float& LastTime, FTransform& LastSent, bool bGrab);
	// Draws the beam along the view on every copy while it is wanted.
	void UpdateBeam();
	float LastGrabTransformSendTime = -10.0f;
	FTransform LastSentGrabTransform = FTransform::Identity;
	float LastHandTransformSendTime = -10.0f;
	FTransform LastSentHandTransform = FTransform::Identity;
	int32 GrabTransformSends = 0;
	int32 HandTransformSends = 0;
};
