// Locks the loaded scene (or one chosen actor) to a physical AprilTag marker: a tag detector reports
// a tag's world pose through HandleTagAcquired / HandleTagLost (called by name), and the actor moves
// the target so that a tag modelled in the scene coincides with the detected one, or, when the scene
// models no tag, by a surface kind, offsets, an orientation mode and an anchor of the model's bounds.
// The first placement writes the target at once; later ones blend to the new place.
//
// Tag frames given to HandleTagAcquired: X points into the printed face (away from whoever reads
// the tag), Z towards the tag's top edge, Y to its right edge. The engine's tag tracker reports
// tags with Z out of the face; an armed actor bound to such a tracker converts its frames.
#pragma once

#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "GameFramework/Actor.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicAprilTagPlacementActor.generated.h"

class AVornicTransformNode;
class UVornicBehaviourComponent;
class UVornicInteractionHandler;
struct FInteractionPropagationParamaters;

// What a floor measurement was made of (diagnostics): the tracking origin, the headset's position
// relative to it, the camera height and the floor height; a plausible headset height lies between
// 40 and 250 cm above the floor.
struct FVornicAprilTagFloorTerms
{
	FVector HmdPosition = FVector::ZeroVector;
	double CameraZ = 0.0;
	double FloorZ = 0.0;
	FString TrackingOriginName;
	bool bPlausibleHeight = false;
};

UENUM(BlueprintType)
enum class EVornicAprilTagOrientation : uint8
{
	Yaw = 0,
	Keep = 1,
	Full = 2,
};

UENUM(BlueprintType)
enum class EVornicAprilTagPlacementTarget : uint8
{
	LoadedTessaryScene = 0,
	SpecificActor = 1,
};

UENUM(BlueprintType)
enum class EVornicAprilTagSurface : uint8
{
	FloorOrTable = 0,
	Wall = 1,
	Custom = 2,
};

UENUM(BlueprintType)
enum class EVornicAprilTagAnchor : uint8
{
	Bottom = 0,
	Centre = 1,
	Origin = 2,
	Ground = 3,
	Top = 4,
};

UENUM(BlueprintType)
enum class EVornicAprilTagTrackingLoss : uint8
{
	KeepInPlace = 0,
	HideModel = 1,
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FVornicAprilTagReadyForMove, int32, TagId, AVornicTransformNode*, Node);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FVornicAprilTagPlaced, int32, TagId, FTransform, WorldTransform);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FVornicAprilTagUnplaced, int32, TagId);

UCLASS(Config = AprilTag)
class VORNICRIZIZIRI_API AVornicAprilTagPlacementActor : public AActor
{
	GENERATED_BODY()

public:
	AVornicAprilTagPlacementActor();

	// Starts the periodic mixed-reality check (WatchMRMode every PollIntervalSeconds).
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	static constexpr float PollIntervalSeconds = 0.5f;
	void Tick(float DeltaSeconds) override;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	bool bDiagnosticsOnly = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	int32 TargetTagId = 0;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	EVornicAprilTagPlacementTarget PlacementTarget = EVornicAprilTagPlacementTarget::LoadedTessaryScene;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	AActor* ActorToPlace = nullptr;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	bool bRequireMRMode = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	bool bHideUntilDetected = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	EVornicAprilTagTrackingLoss TrackingLoss = EVornicAprilTagTrackingLoss::KeepInPlace;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	bool bFollowContinuously = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	EVornicAprilTagOrientation Orientation = EVornicAprilTagOrientation::Yaw;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	EVornicAprilTagSurface Surface = EVornicAprilTagSurface::FloorOrTable;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FRotator PlacementRotationOffset = FRotator(0.0, 180.0, 0.0);
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FVector PlacementOffset = FVector::ZeroVector;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	bool bPreserveTargetScale = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	bool bDisablePhysicsOnPlacement = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	EVornicAprilTagAnchor Anchor = EVornicAprilTagAnchor::Bottom;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	double RecommitMarginCm = 3.0;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	double RecommitMarginDeg = 3.0;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	bool bLockToSurfacePlane = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	bool bSelfCalibrateRange = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	bool bVerboseDiagnostics = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	FString ModelTagNodeName = TEXT("AprilTag");
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	FRotator ModelTagRotationOffset = FRotator::ZeroRotator;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	bool bSolveTagFrameByCapture = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	FString MarkerAttributeName = TEXT("AprilTag");
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	FString MarkerNodeAttributeName = TEXT("AprilTagMarker");
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	FString MarkerIndexAttributeName = TEXT("AprilTagIndex");
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	FString MarkerObjectAttributeName = TEXT("AprilTagObject");
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	FString MarkerBorderAttributeName = TEXT("AprilTagBorder");
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	bool bHideMarkerNode = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	bool bAllowManualMoveAfterPlacement = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Config)
	bool bTagYieldsToManualMove = true;

	UPROPERTY(BlueprintAssignable)
	FVornicAprilTagReadyForMove OnReadyForManualMove;
	UPROPERTY(BlueprintAssignable)
	FVornicAprilTagPlaced OnObjectPlaced;
	UPROPERTY(BlueprintAssignable)
	FVornicAprilTagUnplaced OnObjectHidden;

	// The tag detector component that feeds this actor, when one is bound.
	UPROPERTY(Transient)
	UActorComponent* TrackerComponent = nullptr;

	// Arms the actor for the current target: tags are handled from now on, and a tag tracker held in
	// TrackerComponent feeds it. False without a target.
	UFUNCTION(BlueprintCallable)
	bool Arm();
	UFUNCTION(BlueprintCallable)
	void Disarm();
	UFUNCTION(BlueprintPure)
	bool IsArmed() const { return bArmed; }
	UFUNCTION(BlueprintPure)
	bool IsInMRMode() const;
	UFUNCTION(BlueprintPure)
	bool HasBeenMovedManually() const { return bMovedManually; }
	UFUNCTION(BlueprintCallable)
	void NotifyMovedManually() { bMovedManually = true; }
	UFUNCTION(BlueprintPure)
	float GetLastTagSizeMeters() const { return LastTagSizeMeters; }
	UFUNCTION(BlueprintCallable)
	void ResetPlacement();
	UFUNCTION(BlueprintCallable)
	bool FitTargetToTagSize();
	UFUNCTION(BlueprintPure)
	static AVornicAprilTagPlacementActor* FindForCurrentSceneTarget(const UObject* WorldContextObject);

	// A tag frame of the engine's tracker (X to the top edge, Z out of the face) in this actor's terms.
	static FTransform FromTrackerFrame(const FTransform& TrackerFrame);
	UFUNCTION()
	void OnTrackerTagAcquired(int32 TagId, FTransform WorldTransform);
	UFUNCTION()
	void OnTrackerTagLost(int32 TagId);

	// Tag sizes (edge of the black square) outside (0, 10] m are refused.
	static constexpr double MaxTagSizeMeters = 10.0;
	// Settling: the blend of a re-commit and the following's time constant (seconds).
	static constexpr double BlendSeconds = 0.2;
	static constexpr double FollowTimeConstant = 0.12;

	// The target the operations act on, resolved afresh each time.
	AActor* ResolvePlacementTarget() const;
	void CommitLock(AActor* Target, const FTransform& TagPose, double TagSize, const FString& Reason);
	FTransform ComputePlacement(AActor* Target, const FTransform& TagPose) const;

	// Scene lookups: the declared marker node and the modelled tag.
	AVornicTransformNode* ResolveMarkerReferencedTarget() const;
	AVornicTransformNode* GetDeclaredMarkerNode() const;
	static AVornicTransformNode* FindMarkerNodeInWorld(UWorld* World, const FString& AttributeName, int32& OutCount);
	bool VerifyDeclaredMarkerMatches(int32 TagId) const;
	bool FindModelTagTransform(AActor* Target, FTransform& OutFrame, FString& OutName) const;
	bool MeasureWorldBounds(AActor* Target, FBox& OutBox) const;
	static bool MeasureFloorWorldZ(const UWorld* World, double& OutFloorZ, FVornicAprilTagFloorTerms* Terms = nullptr);

	// The verbose report of the first placement (bVerboseDiagnostics): self-updating billboard and
	// rope targets are suspended and other such writers listed, then the physics hierarchy, the
	// model's dimensions and the distance of the modelled tag from the marker. Kept in
	// DiagnosticReport and logged.
	void WriteDiagnosticReport(AActor* Target);
	TArray<FString> ReportUnsuppressableWriters(AActor* Target);
	TArray<FString> LogPhysicsHierarchy(AActor* Target) const;
	TArray<FString> LogModelDimensions(AActor* Target) const;
	bool VerifyModelTagOnMarker(AActor* Target, double& OutDistanceCm) const;
	TArray<FString> DiagnosticReport;

	// What is done to the target.
	void WriteTargetTransform(AActor* Target, const FTransform& Transform) const;
	void ApplyTransformToTarget(AActor* Target, const FTransform& Transform) const;
	void SetTargetVisible(bool bVisible) const;
	void SuspendTargetBehaviours(AActor* Target);
	void RestoreTargetBehaviours();
	UVornicInteractionHandler* GetInteractionHandler() const;
	AVornicTransformNode* ResolveManualMoveActor() const;
	void EnableManualMove(AVornicTransformNode* Node);
	void BindClickToSelect(AVornicTransformNode* Node);
	void UnbindClickToSelect();

	// Run-time state.
	bool bArmed = false;
	bool bLocked = false;
	FTransform LockedPose = FTransform::Identity;
	double LockedTagSize = 0.0;
	bool bPlacedOnce = false;
	bool bBlending = false;
	FTransform BlendFrom = FTransform::Identity;
	FTransform BlendTo = FTransform::Identity;
	double BlendStartTime = 0.0;
	bool bFollowing = false;
	FTransform FollowTarget = FTransform::Identity;
	FTransform FollowCurrent = FTransform::Identity;
	FTransform FollowPose = FTransform::Identity;
	double FollowTagSize = 0.0;
	bool bPawnRidesTarget = false;
	bool bMovedManually = false;
	float LastTagSizeMeters = 0.0f;
	bool bDiagnosticsReported = false;
	// Acquisitions refused for a bad pose or size (non-finite, unnormalised, out of range).
	int32 RefusedPoses = 0;

	mutable TWeakObjectPtr<AVornicTransformNode> CachedMarkerNode;
	mutable bool bMarkerSearchReported = false;
	mutable bool bMarkerBoundsReported = false;
	mutable bool bMarkerIdMismatch = false;
	mutable FTransform CachedModelTagFrame = FTransform::Identity;
	mutable bool bModelTagFrameCached = false;

	bool bManualMoveEnabled = false;
	TArray<TWeakObjectPtr<AVornicTransformNode>> ClickBoundNodes;
	TArray<TWeakObjectPtr<AActor>> SuspendedActors;
	TArray<TWeakObjectPtr<UVornicBehaviourComponent>> SuspendedBehaviours;
	FTimerHandle PollTimer;
	// The mixed-reality state at the previous poll.
	bool bWasInMRMode = false;

private:
	UFUNCTION()
	void HandleTagAcquired(int32 TagId, FTransform WorldTransform);
	UFUNCTION()
	void HandleTagLost(int32 TagId);
	// Notices a manual move of the placed model through scene building, and disarms an armed actor
	// (the target's behaviours restored and shown).
	UFUNCTION()
	void PollMRMode();
	// The periodic check: PollMRMode when the user has just left mixed reality (and it is required),
	// otherwise only the manual-move check.
	void WatchMRMode();
	// Sets bMovedManually when scene building is moving the manual-move actor.
	void DetectManualMove();
	// Bound to the end-of-interaction event of the placed model's nodes.
	void HandleNodeClicked(AVornicTransformNode* ClickedNode, const FInteractionPropagationParamaters& Params);

	bool IsLocalPawnOnTarget(const AActor* Target) const;
	// "apriltag.demo.AllowManualMove" is not 0.
	static bool IsManualMoveAllowedByConsole();
	// The size the tag detector measures tags with, in metres; 0 when unknown.
	double TrackerTagSizeMeters() const;
};
