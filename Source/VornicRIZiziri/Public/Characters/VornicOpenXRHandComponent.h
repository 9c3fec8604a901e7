// The owning client's side of one optically tracked hand: it reads the hand's 26 joints from the XR
// system every frame, fits the hand mesh to the user's hand once per tracking period and poses its
// 17 bones, switches its 16 finger capsules on while the hand is tracked and reports their contacts,
// keeps a smoothed pointer pose for the beam and the teleport arc, and ten times a second
// recognises a gesture, either computed from the joints (pinches, the hub-menu palm) or matched
// against the user's recorded template gestures.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicHandComponentReplica.h"
#include "Engine/TimerHandle.h"
#include "Characters/VornicFingerCollisionOpenXR.h"
#include "VornicOpenXRHandComponent.generated.h"

// A template gesture: every bone location of the posed hand mesh in the frame of its first bone, in
// the mesh's bone order (computed gestures carry none).
struct FOpenXRHandGesture
{
	// The gesture's name ("gesture_name" in the gestures file).
	FString GestureName;
	// The bone locations that define it ("locations").
	TArray<FVector> Locations;
};

// A one-euro filter of a vector: smooths slow motion strongly and fast motion little.
struct VORNICRIZIZIRI_API FOneEuroVectorFilter
{
	bool bInitialised = false;
	FVector Previous = FVector::ZeroVector;
	FVector PreviousDerivative = FVector::ZeroVector;

	FVector Filter(const FVector& X, float Dt, float MinCutoff, float Beta, float DCutoff);
	void Reset() { bInitialised = false; }
};

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicHandGestureEvent, const FString&);
// A finger capsule touches or leaves a component: the capsule's finger id and the component.
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicFingerOverlapEvent, uint64, UPrimitiveComponent*);
// A finger capsule touches or leaves a finger capsule of the user's other hand: both finger ids.
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicHandsOverlapEvent, uint64, uint64);

UCLASS()
class VORNICRIZIZIRI_API UVornicOpenXRHandComponent : public UVornicHandComponentReplica
{
	GENERATED_BODY()

public:
	UVornicOpenXRHandComponent();

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	// The motion source of the hand ("Right" is the right hand, anything else the left).
	FName HandSide;
	bool IsRightHand() const { return HandSide == FName(TEXT("Right")); }

	// The per-frame update: joints, the hand's fit and bones, then the pointer pose.
	void UpdateOpenXRHandsTransform();
	// The posed bones: joint index to bone name ("b_r_wrist" ...), in posing order, and the names.
	void SetupBoneNames();
	TArray<TPair<int32, FName>> JointToBoneName;
	TArray<FName> BoneNames;
	// Length of the mesh's middle-finger chain in its reference pose (0 without a mesh).
	float ComputeMeshReferenceLength() const;
	float MeshReferenceLength = 0.0f;
	float HandScale = 1.0f;
	bool bHandScaled = false;

	// The 16 finger capsules (made at BeginPlay, colliding only while the hand is tracked) and their
	// contacts: with a finger of the user's other hand, or with anything else.
	void SetupPhysics();
	TArray<UVornicFingerCollisionOpenXR*> GetHandCapsules() const { return HandCapsules; }
	UPROPERTY()
	TArray<UVornicFingerCollisionOpenXR*> HandCapsules;
	UFUNCTION()
	void OnOpenXRHandOverlapBegin(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult);
	UFUNCTION()
	void OnOpenXRHandOverlapEnd(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex);
	FVornicFingerOverlapEvent OnFingerOverlapBegin;
	FVornicFingerOverlapEvent OnFingerOverlapEnd;
	FVornicHandsOverlapEvent OnHandsOverlapBegin;
	FVornicHandsOverlapEvent OnHandsOverlapEnd;

	void SetHandOpacity(float Opacity) { ApplyHandOpacity(Opacity, DynamicHandMat, DynamicHandMat_Translucent); }
	UPROPERTY()
	UMaterialInstanceDynamic* DynamicHandMat = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* DynamicHandMat_Translucent = nullptr;
	// The hand's joints in world space (26 while tracked, else none); tracking starts and ends here.
	TArray<FTransform> GetJointsTransforms();
	// A tracked hand and no controller counted as tracked.
	bool IsHandTrackingEnabled() const;
	bool HasAnyControllerTracked() const;
	void UpdateStabilizedBeamPose();

	// Gestures.
	void DetectGesture();
	bool DetectComputedGesture(FString& OutName);
	bool GetCurrentGesture(FOpenXRHandGesture& OutGesture) const;
	bool IsPalmFacingHead() const;
	bool IsPalmFacingUp() const;
	// Every bone's component-space location in the frame of bone 0, in bone order (none without bones).
	void GetWristLocalBoneLocations(TArray<FVector>& OutLocations) const;
	// Template gestures, kept in the user's gestures file.
	void RecordGesture(const FString& GestureName);
	void DeleteGesture(const FString& GestureName);
	void ClearGestures();
	bool WriteGesturesToFile() const;
	TArray<FOpenXRHandGesture> LoadGestures() const;
	static bool GestureExists(const TArray<FOpenXRHandGesture>& List, const FString& Name);
	// The user's gestures file in the viewer's data folder.
	static FString GetDefaultGesturesFilePath();

	TArray<FTransform> JointTransforms;
	bool bHandTracked = false;
	FTransform StabilizedBeamTransform = FTransform::Identity;
	TArray<FOpenXRHandGesture> Gestures;
	FOpenXRHandGesture CurrentGesture;
	FString GesturesFilePath;
	bool bHubMenuBlocked = false;
	FVornicHandGestureEvent OnHandGesturePressed;
	FVornicHandGestureEvent OnHandGestureReleased;

	float GestureInterval = 0.1f;
	float GestureMatchThreshold = 5.0f;
	float PinchThreshold = 2.5f;
	float PalmToHeadThreshold = 0.6f;
	float PalmUpThreshold = 0.6f;
	float FingerTipToWristThreshold = 8.0f;

	// Largest number of templates kept; the largest gestures file read is a setting (Engine.ini
	// [VornicHands] MaxGesturesFileBytes, 4 MiB).
	static constexpr int32 MaxGestures = 256;

private:
	// Tracking started or stopped at the last read: the capsules follow.
	void SetTracked(bool bTracked);
	// A contact of one of this hand's capsules (begin or end).
	void HandleCapsuleContact(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, bool bBegin);

	FOneEuroVectorFilter BeamPositionFilter;
	FOneEuroVectorFilter BeamDirectionFilter;
	FVector ShoulderPosition = FVector::ZeroVector;
	bool bShoulderValid = false;
	double LastBeamTime = 0.0;
	FTimerHandle GestureTimer;
};
