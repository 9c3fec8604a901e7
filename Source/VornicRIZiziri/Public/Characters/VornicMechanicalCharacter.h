// The mechanical character: an orbit camera that turns around, pans across and zooms towards a
// target point instead of walking.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicCommonCharacter.h"
#include "VornicMechanicalCharacter.generated.h"

class UVornicInputHandler;
struct FInputActionValue;

// How the space mouse drives the orbit camera.
UENUM(BlueprintType)
enum class EVornicSpaceNavMode : uint8
{
	Camera = 0,
	CameraTarget = 1,
	CameraAroundObject = 2,
};

// It derives from the common character, not from a plain pawn with floating movement: the viewer
// reaches every user's pawn as a common character (its interaction handler and the character answers
// built on it, spoken commands, name plate and avatar), so a user who orbits keeps all of them. The
// walking parts stay idle (no gravity, no movement mode, the eye camera off); the orbit places the
// root itself.
UCLASS()
class VORNICRIZIZIRI_API AVornicMechanicalCharacter : public AVornicCommonCharacter
{
	GENERATED_BODY()

public:
	AVornicMechanicalCharacter();

	void BeginPlay() override;
	void Tick(float DeltaSeconds) override;
	void PossessedBy(AController* NewController) override;
	// Orbit, pan and zoom through the input handler's pointer records; clicks interact, double
	// clicks fly to a node; the space mouse; the mode keys and the hub menu.
	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;
	void GetView(FVector& OutLocation, FRotator& OutRotation) const override;
	// At the input handler's click, else the touch point (phones), the viewport centre (cursor
	// hidden) or the mouse.
	bool GetHitTarget(FHitResult& OutHit, int32 InteractionId) override;
	bool GetHitTargetByChannel(FHitResult& OutHit, ECollisionChannel Channel, int32 InteractionId) override;
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

	// The orbit camera, null when the character has none.
	UCameraComponent* GetMechanicalCamera() const { return MechanicalCamera; }

	// Frames the whole scene: the target is the scene's centre, 1.5 diagonals away.
	void FitScene();
	// Puts the target at Target and the camera Distance in front of it (now, or in a flight).
	void SetTarget(FVector Target, float Distance, bool bFollow);
	// Keeps the current camera-to-target distance.
	void SetTarget(FVector Target, bool bFollow);
	UFUNCTION(Client, Reliable)
	void Client_SetTarget(FVector NewTarget, float Distance, bool bFollow);
	// Wheel zoom: positive values move towards the target.
	void OnMouseWheel(float Value) override;
	void OnMouseWheelZoom(float Value);
	// Turns the camera around the target (radians: pitch about the camera's right, yaw about up).
	void SetOrbit(FRotator Orbit);

	UPROPERTY()
	UCameraComponent* MechanicalCamera = nullptr;
	// The head the other users see.
	UPROPERTY()
	UStaticMeshComponent* TempCharacterHead = nullptr;
	UPROPERTY()
	UVornicInputHandler* InputHandler = nullptr;

	// Frames the node: the target follows its bounds' centre, the camera flies 1.5 diagonals away.
	void FocusToNode(AVornicTransformNode* Node);
	// A double click: the node under the pointer, or its top-most ancestor when it was focused last.
	void FocusToHitTarget();
	// The input handler's click series of an input: one click interacts, two focus.
	UFUNCTION()
	void OnClick(int32 InputIndex);
	void PerfromInteraction();
	// The secondary input places or deletes measures (id 2) in measurement mode.
	void PerfromDeleteInteraction();
	void OnMechanicalWheel(const FInputActionValue& Value);
	void OnMechSpaceMouseTranslate(const FInputActionValue& Value);
	void OnMechSpaceMouseRotate(const FInputActionValue& Value);
	// Translation zooms (X) and pans (Y, Z); with a framed node only the camera moves.
	void SpaceMouseMove(const FVector& Value) override;
	void SpaceMouseOrbit(const FVector& Value);
	// Frames the node at the viewport's centre (its assembly on a second press), else the scene.
	void SpaceMouseFit() override;
	// The orbit camera's own modes: the list, measuring, drawing and material editing; the walking
	// modes (large-scene navigation, scene building) are not offered here.
	void SetInteractionMode(EInteractionMode Mode) override;
	void OnDefaultModeKey();
	void EnableSceneStateList();
	void ToggleHubMenu();
	// The camera other machines see: camera rotation, root location.
	UFUNCTION(Server, Reliable, WithValidation)
	void SendMechMovement(FTransform MechTransform);
	UPROPERTY(ReplicatedUsing = OnRep_ServerMoveUpdate)
	FTransform ServerMoveTransform = FTransform::Identity;
	UFUNCTION()
	void OnRep_ServerMoveUpdate();

	TWeakObjectPtr<AVornicTransformNode> OrbitNode;
	TWeakObjectPtr<AVornicTransformNode> LastFocusedNode;
	float LastPinchDistance = 0.0f;
	float LastMovementSendTime = -10.0f;
	float LastLogTime = -1.0f;
	int32 MovementSends = 0;
	// The space mouse moves the object instead of the camera.
	bool bObjectMetaphor = false;
	EVornicSpaceNavMode SpaceNavMode = EVornicSpaceNavMode::CameraAroundObject;
	static constexpr float MovementSendInterval = 0.01f;

	FVector OrbitTarget = FVector::ZeroVector;
	FRotator OrbitVelocity = FRotator::ZeroRotator;
	float OrbitSpeed = 0.25f;
	float ZoomSpeed = 0.1f;
	// Zoom still to be applied, as a share of the camera-to-target distance.
	float ZoomVelocity = 0.0f;
	float MinPanDistance = 10.0f;
	bool bFollowingTarget = false;
	float FollowDistance = 0.0f;

	// A zoom step never carries the camera farther than this from the world origin (cm).
	static constexpr double MaxZoomDistanceFromOrigin = 1069000.0;
	// Zoom steps are applied below this share of the distance, so a step never passes the target.
	static constexpr float MaxZoomStep = 0.99f;

private:
	void UpdateNavigation(float DeltaSeconds);
	void UpdateNavigationTouch(float DeltaSeconds);
	// Orbit by the first input's drag, pinch with both, pan with the second alone (SecondId 2), then
	// the decaying orbit and zoom.
	void Navigate(float DeltaSeconds, int32 SecondId, bool bPan);
	void FollowMechTarget(float DeltaSeconds);
	// The flight, or the decaying orbit and zoom of this frame.
	void UpdateOrbitAndZoom(float DeltaSeconds);
	// The screen point the pointer is at now; false when there is none.
	bool GetPointerScreenPos(FVector2D& OutPosition) const;
	// Focuses the node, or its top-most ancestor when it was focused last.
	void FocusNodeOrItsRoot(AVornicTransformNode* Node);
	bool IsInteractionBlocked() const;
	bool IsTouchDevice() const;
	void AddMappingContexts();
};
