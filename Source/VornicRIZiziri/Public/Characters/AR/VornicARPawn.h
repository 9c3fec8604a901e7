// The base of the AR pawns: the camera rig, the scene's root node (the model) with the transform it
// had before AR took it over, the rotation ring laid around the model's foot, the touch gestures that
// move, turn and scale the model (gesture mode: what the finger touches decides; tool mode: the AR
// bar's tool decides), the real-size, flip and drop-to-ground operations, and taps that run node
// actions through the interaction handler.
#pragma once

#include "Characters/VornicCharacterInterface.h"
#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "GameFramework/Pawn.h"
#include "Math/Box.h"
#include "Math/Plane.h"
#include "VornicARPawn.generated.h"

class AVornicTransformNode;
class UCameraComponent;
class UFloatingPawnMovement;
class UInputAction;
class UInputMappingContext;
class UMaterial;
class UMaterialInstanceDynamic;
class UStaticMeshComponent;
class UVornicInputHandler;
class UVornicInteractionHandler;
class UWidgetInteractionComponent;
struct FVornicInputData;

UENUM(BlueprintType)
enum class EARInteractionMode : uint8
{
	Gesture = 0,
	Tool = 1,
};

UENUM(BlueprintType)
enum class EARTrackingMode : uint8
{
	None = 0,
	Markerless = 1,
	Marker = 2,
};

UCLASS(Abstract, meta = (ServerReplicated))
class VORNICRIZIZIRI_API AVornicARPawn : public APawn, public IVornicCharacterInterface
{
	GENERATED_BODY()

public:
	AVornicARPawn();

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void PossessedBy(AController* NewController) override;
	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;
	// AR pawns do not walk: MovementComponent is never made.
	UPawnMovementComponent* GetMovementComponent() const override;

	// IVornicCharacterInterface
	bool GetHitTarget(FHitResult& OutHit, int32 InteractionId) override;
	bool GetHitTargetByChannel(FHitResult& OutHit, ECollisionChannel Channel, int32 InteractionId) override;
	void GetView(FVector& OutLocation, FRotator& OutRotation) const override;
	UWidgetInteractionComponent* GetWidgetInteraction(int32 PointerId) const override;
	void SetWidgetInteractionActive(bool bActive, int32 UserIndex) override;
	AVornicController* GetSimController() const override;
	AVornicTransformNode* GetSceneBuildTarget(int32& OutId) override;
	EInteractionMode GetInteractionModeType() const override;
	UVornicInteractionMode* GetInteractionMode() const override;

	// What the AR bar and the subclasses call.
	virtual void OnCameraActive() {}
	virtual void ResetModelTransform() {}
	virtual void SetARInteractionMode(EARInteractionMode Mode);
	EARInteractionMode GetARInteractionMode() const { return ARInteractionMode; }
	virtual void UpdateSizeToFitMarker() {}
	virtual void PauseSession() {}
	virtual void ResumeSession() {}
	virtual void ResetTracking() {}
	virtual bool IsScanningDone() const { return false; }
	virtual bool IsPlaneSelected() const { return false; }
	virtual void UpdateModelLocation();
	virtual void UpdateObjectMovementState(float DeltaSeconds);

	void ActivatieMovingObject();
	void ActivatieRotatingObject();
	void ActivatieScalingObject();
	// Rolls the model by 90 degrees; the marker pawn also stands it on the ground again.
	void FlipZAxis();
	void UpdateSizeToRealSize();
	bool IsUpdateSizeToRealSize() const { return bRealSize; }
	// Lowers the model so that the scene's lowest point is at the model origin's height.
	void RemoveOffsetFromModel();
	void AddRotationMesh();
	virtual void HideRotationMesh();
	// Did finger 0 grab the ring's rim?
	bool TestRotateCircleHit();
	// The screen point's ray onto the plane. False, with OutPoint unchanged, without a viewer
	// controller, when the ray runs parallel to the plane, meets it behind the camera or gives a
	// non-finite point.
	bool GetIntersectPoint(FVector2D ScreenPos, FVector& OutPoint, FPlane Plane, FHitResult Hit) const;
	void UpdateModelRotation();
	void SetNewRotationValue(float Unused);
	void SetOrbit(FRotator Delta, FString Axis);
	UFUNCTION()
	void OnClick(int32 InputId);
	void PerfromInteraction();

	// The input handler's record for an id; a missing one reads as idle.
	FVornicInputData GetInputRecord(int32 InputId) const;
	// Planes the gestures project onto.
	static FPlane GroundPlane() { return FPlane(FVector::ZeroVector, FVector::UpVector); }
	FPlane RingPlane() const;
	FVector GetRingCentre() const;

	// The ring's hide delay after a release, and the tap highlight's length (seconds).
	static constexpr float HideRingDelay = 3.0f;
	static constexpr float TapHighlightSeconds = 1.0f;
	// Pinch scales outside this length of the scale vector are refused.
	static constexpr float MinScaleLength = 0.001f;
	static constexpr float MaxScaleLength = 1069000.0f;

	UPROPERTY()
	USceneComponent* ARCameraOrigin = nullptr;
	UPROPERTY()
	UCameraComponent* ARCamera = nullptr;
	UPROPERTY()
	UInputMappingContext* InputMappingContext = nullptr;
	UPROPERTY()
	AVornicTransformNode* ModelToLoaded = nullptr;
	UPROPERTY()
	UStaticMeshComponent* RotationCircleMesh = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* CircleMaterial = nullptr;
	UPROPERTY()
	UWidgetInteractionComponent* WidgetInteraction = nullptr;
	UPROPERTY()
	UVornicInteractionHandler* InteractionHandler = nullptr;
	UPROPERTY()
	UFloatingPawnMovement* MovementComponent = nullptr;
	UPROPERTY()
	UVornicInputHandler* InputHandler = nullptr;
	UPROPERTY()
	UInputAction* IAInteract0 = nullptr;
	UPROPERTY()
	UInputAction* IAInteract1 = nullptr;
	UPROPERTY()
	UMaterial* RotationCircleMaterial = nullptr;

	FRotator AccumulatedDragRotation = FRotator::ZeroRotator;
	FRotator ModelRotationAtGrab = FRotator::ZeroRotator;
	FRotator CircleRotationAtGrab = FRotator::ZeroRotator;
	FVector GrabDirection = FVector::ZeroVector;
	FVector GrabTangent = FVector::ZeroVector;
	FVector InitialModelScale = FVector::OneVector;
	FRotator CircleBaseRotation = FRotator::ZeroRotator;
	EARInteractionMode ARInteractionMode = EARInteractionMode::Gesture;
	FVector InitialModelLocation = FVector::ZeroVector;
	FTimerHandle HideRotationTimer;
	TWeakObjectPtr<AActor> MarkerActor;
	bool bMovingActivated = false;
	bool bRotatingActivated = false;
	bool bScalingActivated = false;
	bool bRealSize = false;
	bool bIsMovingObject = false;
	bool bIsRotatingObject = false;
	float PinchDistance = 0.0f;
	float ScaleStep = 0.0f;
	float ScaleSensitivity = 0.1f;
	bool bInteractionEnabled = false;
	FVector CurrentDragPoint = FVector::ZeroVector;
	FVector PreviousDragPoint = FVector::ZeroVector;
	FVector ModelBasePoint = FVector::ZeroVector;
	FBox SceneBound = FBox(ForceInit);
	EARTrackingMode TrackingMode = EARTrackingMode::None;

protected:
	// The controller's hit test at the valid click, else at the pointer; by channel when one is given.
	bool HitAtClickOrPointer(FHitResult& OutHit, const ECollisionChannel* Channel) const;
	void AddInputMappingContext();
	// The gesture handling's steps that the pawns do their own way. The press of finger 0 alone:
	// false ends the frame's handling.
	virtual bool OnGesturePress(const FVornicInputData& Finger0);
	virtual void OnGestureRelease() {}
	virtual void OnGestureFingers(const FVornicInputData& Finger0, const FVornicInputData& Finger1)
	{
		(void)Finger0;
		(void)Finger1;
	}
	// The pinch part of the move, shared by the pawns.
	void UpdatePinch();
	// A one-finger move past the threshold: the base pawn drags the model along the ground.
	virtual void MoveWithOneFinger(const FVornicInputData& Finger0);
	void SetRingColour();
	// Shows a debug line on screen in development builds.
	static void ShowDebug(int32 Key, const FString& Message);
	bool IsRingVisible() const;
	bool IsHideRingPending() const;
	void StartHideRingTimer();
	void ClearHideRingTimer();
};
