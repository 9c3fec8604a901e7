// UAprilTagTrackerComponent: looks for AprilTag markers in the camera frames it is given and reports
// each tag's world transform. Every frame in which a tag is seen raises OnTagAcquired (tag id, the
// tag's world transform); a tag missing from LostAfterFrames frames in a row raises OnTagLost. The
// same events call the functions named AcquiredFunctionName (int32, FTransform) and
// LostFunctionName (int32) on EventTarget, when set, by name.
//
// The camera's world pose at the frame is CameraComponent's (X forward), else the owner's root;
// a frame may also bring its own.
#pragma once

#include "AprilTagDetector.h"
#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "AprilTagTrackerComponent.generated.h"

class USceneComponent;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FAprilTagAcquiredSignature, int32, TagId, FTransform, WorldTransform);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FAprilTagLostSignature, int32, TagId);

UCLASS(ClassGroup = AR, meta = (BlueprintSpawnableComponent))
class AR_API UAprilTagTrackerComponent : public UActorComponent
{
	GENERATED_BODY()
public:
	UAprilTagTrackerComponent();
	~UAprilTagTrackerComponent() override;

	// The family of the printed tags (tag36h11 unless set before the first frame).
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FString TagFamily = TEXT("tag36h11");
	// The edge length of the tag's black square, centimetres.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float TagSizeCm = 10.0f;
	// The camera's horizontal field of view (degrees), used unless intrinsics are set.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float HorizontalFOV = 90.0f;
	// Frames without a tag before it counts as lost (1 or more).
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	int32 LostAfterFrames = 5;
	// Codes read with more corrected bits, or less confidence, are ignored.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	int32 MaxHamming = 1;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float MinDecisionMargin = 20.0f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TObjectPtr<USceneComponent> CameraComponent;

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TObjectPtr<UObject> EventTarget;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FName AcquiredFunctionName = FName(TEXT("HandleTagAcquired"));
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FName LostFunctionName = FName(TEXT("HandleTagLost"));

	UPROPERTY(BlueprintAssignable)
	FAprilTagAcquiredSignature OnTagAcquired;
	UPROPERTY(BlueprintAssignable)
	FAprilTagLostSignature OnTagLost;

	// Pinhole intrinsics of the camera (pixels); they replace HorizontalFOV until cleared.
	void SetCameraIntrinsics(const FAprilTagCameraIntrinsics& InIntrinsics);
	void ClearCameraIntrinsics() { bHasIntrinsics = false; }

	// One grey frame (Stride bytes a row). False, with no event, for a bad frame or camera pose.
	bool ProcessFrame(const uint8* Pixels, int32 Width, int32 Height, int32 Stride);
	bool ProcessFrame(const uint8* Pixels, int32 Width, int32 Height, int32 Stride, const FTransform& CameraToWorld);
	bool ProcessColorFrame(const TArray<FColor>& Pixels, int32 Width, int32 Height);
	bool ProcessColorFrame(const TArray<FColor>& Pixels, int32 Width, int32 Height, const FTransform& CameraToWorld);

	// Tags seen and not yet lost, by id, with their last world transforms.
	TArray<int32> GetTrackedTagIds() const;
	bool GetLastTagTransform(int32 TagId, FTransform& OutWorldTransform) const;
	// The last frame's detections (pixel corners, poses relative to the camera).
	const TArray<FAprilTagDetection>& GetLastDetections() const { return LastDetections; }

	// Forgets every tracked tag (each raises its loss).
	void ResetTracking();

	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

private:
	struct FTrackedTag
	{
		FTransform WorldTransform;
		int32 FramesMissing = 0;
	};

	FTransform DefaultCameraToWorld() const;
	bool EnsureDetector();
	void ReportFrame(const TArray<FAprilTagDetection>& Detections, const FTransform& CameraToWorld);
	void RaiseAcquired(int32 TagId, const FTransform& WorldTransform);
	void RaiseLost(int32 TagId);

	std::unique_ptr<FAprilTagDetector> Detector;
	FAprilTagCameraIntrinsics Intrinsics;
	bool bHasIntrinsics = false;
	TMap<int32, FTrackedTag> Tracked;
	TArray<FAprilTagDetection> LastDetections;
	// A target function of the wrong shape is reported once.
	bool bWarnedAcquiredShape = false;
	bool bWarnedLostShape = false;
};
