// The owning client's side of one optically tracked hand: it reads the hand's 26 joints from the XR
// system every frame, keeps a smoothed pointer pose for the beam and the teleport arc, and ten
// times a second recognises a gesture, either computed from the joints (pinches, the hub-menu
// palm) or matched against the user's recorded template gestures.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicHandComponentReplica.h"
#include "Engine/TimerHandle.h"
#include "VornicOpenXRHandComponent.generated.h"

// A template gesture: the hand's posed joint locations in the wrist's frame (computed gestures
// carry none).
USTRUCT(BlueprintType)
struct FOpenXRHandGesture
{
	GENERATED_BODY()

	UPROPERTY()
	FString Name;
	UPROPERTY()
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

	// The per-frame update: joints, then the pointer pose.
	void UpdateOpenXRHandsTransform();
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
	// The posed joints' locations in the frame of the wrist.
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

	// The joints that pose a bone of the hand, in bone order.
	static const int32 PosedJoints[17];
	// Largest gestures file read and largest number of templates kept.
	static constexpr int64 MaxGesturesFileBytes = 4 * 1024 * 1024;
	static constexpr int32 MaxGestures = 256;

private:
	FOneEuroVectorFilter BeamPositionFilter;
	FOneEuroVectorFilter BeamDirectionFilter;
	FVector ShoulderPosition = FVector::ZeroVector;
	bool bShoulderValid = false;
	double LastBeamTime = 0.0;
	FTimerHandle GestureTimer;
};
