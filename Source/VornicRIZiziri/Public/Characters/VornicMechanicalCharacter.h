// The mechanical character: an orbit camera that turns around, pans across and zooms towards a
// target point instead of walking.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicCharacterInterface.h"
#include "GameFramework/Pawn.h"
#include "VornicMechanicalCharacter.generated.h"

class UCameraComponent;
class UFloatingPawnMovement;
class UInputAction;
class UInputMappingContext;
class UStaticMeshComponent;
class UVornicInputHandler;
class UVornicInteractionHandler;
class UWidgetInteractionComponent;
enum class EGeneralMenuButtonType : uint8;
struct FInputActionValue;

// How the space mouse drives the orbit camera.
UENUM(BlueprintType)
enum class EVornicSpaceNavMode : uint8
{
	Camera = 0,
	CameraTarget = 1,
	CameraAroundObject = 2,
};

// A plain floating pawn, not a walking character: it has no capsule, nothing of it blocks, and the
// other users see it as a sphere where its camera is. It answers the character interface itself.
UCLASS()
class VORNICRIZIZIRI_API AVornicMechanicalCharacter : public APawn, public IVornicCharacterInterface
{
	GENERATED_BODY()

public:
	AVornicMechanicalCharacter();

	UPROPERTY(Replicated)
	UVornicInteractionHandler* InteractionHandler = nullptr;
	UPROPERTY()
	UInputMappingContext* InputMappingContext = nullptr;
	UPROPERTY()
	UInputMappingContext* InputMappingContextGamepad = nullptr;
	UPROPERTY()
	UInputAction* IAInteract0 = nullptr;
	UPROPERTY()
	UInputAction* IAInteract1 = nullptr;
	UPROPERTY()
	UInputAction* IAMouseWheel = nullptr;
	UPROPERTY()
	UInputAction* IADefaultMode = nullptr;
	UPROPERTY()
	UInputAction* IASceneStateList = nullptr;
	UPROPERTY()
	UInputAction* IAToggleHubMenu = nullptr;
	UPROPERTY()
	UInputAction* IASpaceMouseTranslate = nullptr;
	UPROPERTY()
	UInputAction* IASpaceMouseRotate = nullptr;
	UPROPERTY()
	UInputAction* IASpaceMouseFit = nullptr;
	// The space mouse moves the object instead of the camera.
	UPROPERTY(EditAnywhere)
	bool bObjectMetaphor = false;
	// The space mouse's axes are left to the device's own navigation; only its fit button acts here.
	UPROPERTY(EditAnywhere)
	bool bUseTessaryNavigation = true;
	// Editable defaults that the orbit's fixed factors do not consult.
	UPROPERTY(EditAnywhere)
	EVornicSpaceNavMode SpaceNavMode = EVornicSpaceNavMode::CameraAroundObject;
	UPROPERTY(EditAnywhere)
	float SpaceMouseSpeedFactor = 0.5f;
	UPROPERTY(EditAnywhere)
	float SpaceMouseRotationScale = 0.2f;
	UPROPERTY(EditAnywhere)
	float SpaceMouseTranslationScale = 1.0f;
	UPROPERTY(EditAnywhere)
	float SpaceMouseYawScale = 0.5f;
	UPROPERTY()
	UFloatingPawnMovement* MovementComponent = nullptr;
	UPROPERTY()
	UCameraComponent* MechanicalCamera = nullptr;
	UPROPERTY()
	UVornicInputHandler* InputHandler = nullptr;
	TWeakObjectPtr<AVornicTransformNode> OrbitNode;
	UPROPERTY()
	UWidgetInteractionComponent* WidgetInteraction = nullptr;
	// The camera other machines see: camera rotation, root location.
	UPROPERTY(ReplicatedUsing = OnRep_ServerMoveUpdate)
	FTransform ServerMoveTransform = FTransform::Identity;
	// The head the other users see.
	UPROPERTY()
	UStaticMeshComponent* TempCharacterHead = nullptr;

	UFUNCTION(Client, Reliable)
	void Client_SetTarget(FVector NewTarget, float Distance, bool bFollow);
	UFUNCTION(Server, Reliable, WithValidation)
	void SendMechMovement(FTransform MechTransform);

	// The character interface -----------------------------------------------------------------------
	// At the input handler's click, else the touch point (phones), the viewport centre (cursor
	// hidden) or the mouse.
	bool GetHitTarget(FHitResult& OutHit, int32 InteractionId) override;
	bool GetHitTargetByChannel(FHitResult& OutHit, ECollisionChannel Channel, int32 InteractionId) override;
	void GetView(FVector& OutLocation, FRotator& OutRotation) const override;
	UWidgetInteractionComponent* GetWidgetInteraction(int32 PointerId) const override;
	void SetWidgetInteractionActive(bool bActive, int32 UserIndex) override;
	// The orbit camera's own modes: the list, measuring, drawing and material editing; the walking
	// modes (large-scene navigation, scene building) are not offered here.
	void SetInteractionMode(EInteractionMode Mode) override;
	EInteractionMode GetInteractionModeType() const override;
	UVornicInteractionMode* GetInteractionMode() const override;
	AVornicController* GetSimController() const override;

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void BeginPlay() override;
	void Tick(float DeltaSeconds) override;
	UPawnMovementComponent* GetMovementComponent() const override;
	// Adds the mapping contexts for a local player and tells the controller's listeners of this pawn.
	void PossessedBy(AController* NewController) override;
	// Orbit, pan and zoom through the input handler's pointer records; clicks interact, double
	// clicks fly to a node; the space mouse; the mode keys and the hub menu.
	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;

	// Puts the target at Target and the camera Distance in front of it (now, or in a flight).
	void SetTarget(FVector Target, float Distance, bool bFollow);
	// Keeps the current camera-to-target distance.
	void SetTarget(FVector Target, bool bFollow);
	// Frames the whole scene: the target is the scene's centre, 1.5 diagonals away.
	void FitScene();
	// Frames the node: the target follows its bounds' centre, the camera flies 1.5 diagonals away.
	void FocusToNode(AVornicTransformNode* Node);
	// The orbit camera, null when the character has none.
	UCameraComponent* GetMechanicalCamera() const { return MechanicalCamera; }

	// The input handler's click series of an input: one click interacts, two focus.
	UFUNCTION()
	void OnClick(int32 InputIndex);
	void PerfromInteraction();
	// The secondary input places or deletes measures (id 2) in measurement mode.
	void PerfromDeleteInteraction();
	// Wheel zoom: positive values move towards the target.
	void OnMouseWheel(const FInputActionValue& Value);
	void OnMouseWheelZoom(float Value);
	// Translation zooms (X) and pans (Y, Z); with a framed node only the camera moves.
	void SpaceMouseMove(const FInputActionValue& Value);
	void SpaceMouseMove(const FVector& Value);
	void SpaceMouseOrbit(const FInputActionValue& Value);
	void SpaceMouseOrbit(const FVector& Value);
	// Frames the node at the viewport's centre (its assembly on a second press), else the scene.
	void SpaceMouseFit();
	// Leaves the list, measuring, drawing and material editing for the default mode. It and the scene
	// state list do nothing while the controller blocks interaction.
	void ResetToDefaultMode();
	void EnableSceneStateList();
	void ToggleHubMenu();
	void ToggleDrawing();
	void ToggleMeasurement();
	// The arguments are not used: the HUD's character widget reloads the current mode.
	void SetMenuButtonState(EGeneralMenuButtonType Button, bool bState, EInteractionMode Mode);
	void SetMenuButtonState();

	// Turns the camera around the target (radians: pitch about the camera's right, yaw about up).
	void SetOrbit(FRotator Orbit);
	// A double click: the node under the pointer, or its top-most ancestor when it was focused last.
	void FocusToHitTarget();
	UFUNCTION()
	void OnRep_ServerMoveUpdate();

	FVector OrbitTarget = FVector::ZeroVector;
	FRotator OrbitVelocity = FRotator::ZeroRotator;
	float OrbitSpeed = 0.25f;
	float ZoomSpeed = 0.1f;
	// Zoom still to be applied, as a share of the camera-to-target distance.
	float ZoomVelocity = 0.0f;
	float LastPinchDistance = 0.0f;
	float MinPanDistance = 10.0f;
	bool bFollowingTarget = false;
	float FollowDistance = 0.0f;
	TWeakObjectPtr<AVornicTransformNode> LastFocusedNode;
	float LastMovementSendTime = -10.0f;
	float LastLogTime = -1.0f;
	int32 MovementSends = 0;
	static constexpr float MovementSendInterval = 0.01f;
	// The camera last sent to the server; a camera within this of it (per component) is not sent.
	FTransform LastSentMovement;
	bool bMovementSent = false;
	static constexpr double MovementSendTolerance = 0.0001;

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
