/*
 * Places the scene, or a chosen actor, so that it sits on a detected AprilTag. Arm subscribes to
 * the tracker, whose poses are turned into this actor's frame and checked in HandleTagAcquired.
 * The first accepted sighting is placed at once by CommitLock; with continuous following, later
 * ones set a goal that Tick approaches, and losing the tag commits the last pose with a short
 * blend. Tick is switched on only while following or blending. A separate timer watches for the
 * end of mixed reality and for moves by hand, and the flags bArmed, bLocked, bPlacedOnce,
 * bFollowing and bBlending tie these paths together.
 */
#include "AprilTag/VornicAprilTagPlacementActor.h"

#include "AprilTagTrackerComponent.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicViewerSceneManager.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogVornicAprilTag, Log, All);

namespace
{
	TAutoConsoleVariable<int32> CVarRequireMR(TEXT("apriltag.demo.RequireMR"), 1,
		TEXT("1 = the AprilTag demo only places the model in MR mode (default). 0 = place it whatever the mode, for testing when the "
			 "MR flags are not what the demo expects."));
	TAutoConsoleVariable<float> CVarPitch(TEXT("apriltag.demo.Pitch"), 999.0f,
		TEXT("Overrides the pitch of the placement rotation offset. 999 = use the Surface setting. Try -90 if a model on a flat tag "
			 "comes out upside down or under the surface."));
	TAutoConsoleVariable<float> CVarYaw(TEXT("apriltag.demo.Yaw"), 999.0f,
		TEXT("Overrides the yaw of the placement rotation offset. 999 = use the Surface setting."));
	TAutoConsoleVariable<int32> CVarAllowManualMove(TEXT("apriltag.demo.AllowManualMove"), 1,
		TEXT("1 = a placed model may be moved by hand via the Moveables GUI (default). 0 = keep it locked to the tag pose, which is "
			 "the way to tell a wrong POSE from a model that was nudged after placement."));
	TAutoConsoleVariable<float> CVarRoll(TEXT("apriltag.demo.Roll"), 999.0f,
		TEXT("Overrides the roll of the placement rotation offset. 999 = use the Surface setting."));

	// An angle override counts only below 999.
	void Override(double& Angle, const TAutoConsoleVariable<float>& Variable)
	{
		const float Value = Variable.GetValueOnGameThread();
		// The value replaces the angle rather than adding to it: -90 sets it to -90, while 999,
		// anything above it and non-finite input leave it as it was.
		if (std::isfinite(Value) && Value < 999.0f)
		{
			Angle = Value;
		}
	}

	FQuat SafeNormal(const FQuat& Q)
	{
		// A quaternion of almost no length has no direction to normalise, so identity stands in
		// for it.
		return Q.SizeSquared() < 1e-8 ? FQuat::Identity : Q.GetNormalized();
	}

	// A pose a detector may hand over: finite, with a unit rotation and a positive scale.
	bool IsUsablePose(const FTransform& Pose)
	{
		if (Pose.ContainsNaN() || !Pose.IsRotationNormalized())
		{
			return false;
		}
		const FVector Scale = Pose.GetScale3D();
		// Zero or negative scale would flatten or mirror the model. The last test bounds the
		// translation on each axis.
		return Scale.X > 0.0 && Scale.Y > 0.0 && Scale.Z > 0.0 && Pose.GetTranslation().GetAbsMax() < 1e9;
	}
}

bool AVornicAprilTagPlacementActor::IsManualMoveAllowedByConsole()
{
	return CVarAllowManualMove.GetValueOnGameThread() != 0;
}

AVornicAprilTagPlacementActor::AVornicAprilTagPlacementActor()
{
	PrimaryActorTick.bCanEverTick = true;
	PrimaryActorTick.bStartWithTickEnabled = false;
}

void AVornicAprilTagPlacementActor::BeginPlay()
{
	Super::BeginPlay();
	// The mode is read before the timer starts, so the first poll compares against the real state
	// and does not mistake a default value for a change.
	bWasInMRMode = IsInMRMode();
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().SetTimer(PollTimer, this, &AVornicAprilTagPlacementActor::WatchMRMode, PollIntervalSeconds, true);
	}
}

void AVornicAprilTagPlacementActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	// An actor that leaves while armed may have its target hidden or its behaviours suspended, so
	// both are undone here. Otherwise the target could stay hidden with nothing left to show it.
	if (bArmed)
	{
		RestoreTargetBehaviours();
		bArmed = false;
		SetTargetVisible(true);
	}
	UnbindClickToSelect();
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().ClearTimer(PollTimer);
	}
	Super::EndPlay(EndPlayReason);
}

// A target referenced by the marker comes first, then the setting decides. With SpecificActor, an
// invalid actor gives null and does not fall back to the whole scene. The target is looked up anew
// on each call, so callers must expect null at any time.
AActor* AVornicAprilTagPlacementActor::ResolvePlacementTarget() const
{
	if (AVornicTransformNode* Referenced = ResolveMarkerReferencedTarget())
	{
		return Referenced;
	}
	if (PlacementTarget == EVornicAprilTagPlacementTarget::SpecificActor)
	{
		return IsValid(ActorToPlace) ? ActorToPlace : nullptr;
	}
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicViewerSceneManager* Scenes = State ? State->GetSceneManager() : nullptr;
	return Scenes ? Scenes->GetTheScene() : nullptr;
}

// Returns true if the actor is armed afterwards. Calling it while armed keeps the current
// placement, and without a target it returns false and changes nothing.
bool AVornicAprilTagPlacementActor::Arm()
{
	if (bArmed)
	{
		return true;
	}
	if (!ResolvePlacementTarget())
	{
		return false;
	}
	// Must be set before ResetPlacement, which hides the target until detection only while armed.
	bArmed = true;
	ResetPlacement();
	if (UAprilTagTrackerComponent* Tracker = Cast<UAprilTagTrackerComponent>(TrackerComponent))
	{
		// Disarm does not remove these bindings, so arming again meets them. The unique form keeps
		// one binding, and the handlers ignore events that arrive while bArmed is false.
		Tracker->OnTagAcquired.AddUniqueDynamic(this, &AVornicAprilTagPlacementActor::OnTrackerTagAcquired);
		Tracker->OnTagLost.AddUniqueDynamic(this, &AVornicAprilTagPlacementActor::OnTrackerTagLost);
	}
	return true;
}

FTransform AVornicAprilTagPlacementActor::FromTrackerFrame(const FTransform& TrackerFrame)
{
	// Pitching the tracker's frame down by 90 degrees turns its X (top edge) into Z and its Z (out
	// of the face) into -X.
	FTransform Frame = TrackerFrame;
	// The extra rotation stands on the right, so it acts in the tag's own frame and not in the
	// world's. Translation and scale pass through unchanged.
	Frame.SetRotation(TrackerFrame.GetRotation() * FRotator(-90.0, 0.0, 0.0).Quaternion());
	return Frame;
}

void AVornicAprilTagPlacementActor::OnTrackerTagAcquired(int32 TagId, FTransform WorldTransform)
{
	HandleTagAcquired(TagId, FromTrackerFrame(WorldTransform));
}

void AVornicAprilTagPlacementActor::OnTrackerTagLost(int32 TagId)
{
	HandleTagLost(TagId);
}

void AVornicAprilTagPlacementActor::Disarm()
{
	RestoreTargetBehaviours();
	bArmed = false;
	SetTargetVisible(true);
}

bool AVornicAprilTagPlacementActor::IsInMRMode() const
{
	// With the variable at 0 the answer is true whatever the controller reports. Setting it back
	// to 1 outside mixed reality therefore looks like leaving the mode at the next poll.
	if (CVarRequireMR.GetValueOnGameThread() == 0)
	{
		return true;
	}
	const UWorld* World = GetWorld();
	const AVornicController* Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	return Controller && Controller->IsVRMode() && Controller->GetMultiPlayerNavMRModeOption();
}

bool AVornicAprilTagPlacementActor::IsLocalPawnOnTarget(const AActor* Target) const
{
	const UWorld* World = GetWorld();
	const APlayerController* Controller = VornicLocalPlayer::GetController(World);
	const APawn* Pawn = Controller ? Controller->GetPawn() : nullptr;
	if (!Pawn || !Target)
	{
		return false;
	}
	// Climbs the chain of attachments from the pawn, so a pawn attached to a child of the target
	// is found too. Moving the target would carry such a user along, which is why
	// HandleTagAcquired and Tick both stop on true.
	for (const AActor* Parent = Pawn->GetAttachParentActor(); Parent; Parent = Parent->GetAttachParentActor())
	{
		if (Parent == Target)
		{
			return true;
		}
	}
	return false;
}

double AVornicAprilTagPlacementActor::TrackerTagSizeMeters() const
{
	const UAprilTagTrackerComponent* Tracker = Cast<UAprilTagTrackerComponent>(TrackerComponent);
	// A tag size of 16 centimetres becomes 0.16. Without a tracker the result is 0, which
	// HandleTagAcquired refuses.
	return Tracker ? double(Tracker->TagSizeCm) / 100.0 : 0.0;
}

void AVornicAprilTagPlacementActor::HandleTagAcquired(int32 TagId, FTransform WorldTransform)
{
	// Once the user has moved the model by hand, sightings are dropped if the tag is set to yield,
	// until ResetPlacement clears the flag.
	if (!bArmed || bDiagnosticsOnly || (bMovedManually && bTagYieldsToManualMove))
	{
		return;
	}
	if (bRequireMRMode && !IsInMRMode())
	{
		return;
	}
	AActor* Target = ResolvePlacementTarget();
	if (!Target)
	{
		return;
	}
	if (IsLocalPawnOnTarget(Target))
	{
		bPawnRidesTarget = true;
		return;
	}
	bPawnRidesTarget = false;
	// After the first placement the lock is set, so without continuous following every further
	// sighting ends here.
	if (bLocked && !bFollowContinuously)
	{
		return;
	}
	if (!VerifyDeclaredMarkerMatches(TagId))
	{
		return;
	}
	// A detector's pose or size that cannot place anything is refused, not applied. A size of 0 (no
	// tracker, or a tracker without a tag size) is as unusable as a negative one.
	const double SizeMeters = TrackerTagSizeMeters();
	// The size test is negated as a whole so that NaN, which fails both comparisons, is refused as
	// well.
	if (!IsUsablePose(WorldTransform) || !(SizeMeters > 0.0 && SizeMeters <= MaxTagSizeMeters))
	{
		++RefusedPoses;
		UE_LOG(LogVornicAprilTag, Warning, TEXT("Tag %d: unusable pose or size refused"), TagId);
		return;
	}
	LastTagSizeMeters = float(SizeMeters);
	if (!bPlacedOnce)
	{
		CommitLock(Target, WorldTransform, SizeMeters, TEXT("first sighting"));
		return;
	}
	// Later sightings move the placed model smoothly towards the newest pose.
	FollowPose = WorldTransform;
	FollowTagSize = SizeMeters;
	FollowTarget = ComputePlacement(Target, WorldTransform);
	// A new follow starts from where the model stands now. One already running keeps its eased
	// position, so a fresh sighting changes the goal without a jump.
	if (!bFollowing)
	{
		const USceneComponent* Root = Target->GetRootComponent();
		FollowCurrent = Root ? Root->GetComponentTransform() : FTransform::Identity;
	}
	bFollowing = true;
	// Following replaces a blend that may still be running, because both would write the same
	// transform.
	bBlending = false;
	SetActorTickEnabled(true);
}

void AVornicAprilTagPlacementActor::HandleTagLost(int32 TagId)
{
	if (!bArmed)
	{
		return;
	}
	if (bFollowing)
	{
		if (AActor* Target = ResolvePlacementTarget())
		{
			// Commits the last pose seen, not the point the easing has reached. The model has been
			// placed before, so CommitLock blends over the remaining gap.
			CommitLock(Target, FollowPose, FollowTagSize, TEXT("tag lost while following"));
		}
	}
	if (TrackingLoss == EVornicAprilTagTrackingLoss::HideModel)
	{
		SetTargetVisible(false);
		// Clears the lock and the placed flag as well as any blend just begun, so the next
		// sighting is treated as a first one and places the model directly.
		ResetPlacement();
		OnObjectHidden.Broadcast(TagId);
	}
}

void AVornicAprilTagPlacementActor::CommitLock(AActor* Target, const FTransform& TagPose, double TagSize, const FString& Reason)
{
	(void)Reason;
	if (!Target)
	{
		return;
	}
	LockedPose = TagPose;
	LockedTagSize = TagSize;
	bLocked = true;
	bFollowing = false;
	const FTransform Placement = ComputePlacement(Target, TagPose);
	SuspendTargetBehaviours(Target);
	// The first placement is written at once, as there is no earlier one to move from. Later
	// commits only store the two ends and the start time, and Tick does the moving.
	if (bPlacedOnce)
	{
		const AVornicTransformNode* Node = Cast<AVornicTransformNode>(Target);
		const USceneComponent* From = Node && Node->GetBaseComponent() ? Node->GetBaseComponent() : Target->GetRootComponent();
		BlendFrom = From ? From->GetComponentTransform() : FTransform::Identity;
		BlendTo = Placement;
		BlendStartTime = GetWorld() ? GetWorld()->GetTimeSeconds() : 0.0;
		bBlending = true;
		SetActorTickEnabled(true);
	}
	else
	{
		bBlending = false;
		ApplyTransformToTarget(Target, Placement);
		SetTargetVisible(true);
		bPlacedOnce = true;
		if (bVerboseDiagnostics && !bDiagnosticsReported)
		{
			bDiagnosticsReported = true;
			WriteDiagnosticReport(Target);
		}
	}
	EnableManualMove(ResolveManualMoveActor());
	// Sent on each commit. For a blend this is the moment it starts, so listeners get the final
	// transform before the target has arrived there.
	OnObjectPlaced.Broadcast(TargetTagId, Placement);
}

// Computes where the target's root must go and moves nothing itself. If the model contains a tag
// of its own, that tag alone decides the result. Otherwise the surface offset, orientation mode,
// anchor and floor height are applied in that order, each step working on the result of the one
// before.
FTransform AVornicAprilTagPlacementActor::ComputePlacement(AActor* Target, const FTransform& TagPose) const
{
	if (!Target)
	{
		return TagPose;
	}
	const AVornicTransformNode* Node = Cast<AVornicTransformNode>(Target);
	const USceneComponent* Root = Target->GetRootComponent();
	FTransform ModelTag;
	FString TagName;
	if (FindModelTagTransform(Target, ModelTag, TagName))
	{
		// The modelled tag lands on the detected one.
		const USceneComponent* ScaleSource = Node && Node->GetBaseComponent() ? Node->GetBaseComponent() : Root;
		const FVector S = ScaleSource ? ScaleSource->GetComponentScale() : FVector::OneVector;
		const FQuat Q = ModelTag.GetRotation() * ModelTagRotationOffset.Quaternion();
		const FQuat Rotation = SafeNormal(TagPose.GetRotation() * Q.Inverse());
		// With no rotation, a modelled tag at X 100 and a detected one at X 500 put the root at
		// 400. At scale 2 the modelled tag lies 200 from the root, so the root goes to 300.
		const FVector Translation = TagPose.GetTranslation() - Rotation.RotateVector(S * ModelTag.GetTranslation());
		return FTransform(Rotation, Translation, S);
	}

	FRotator Offset = Surface == EVornicAprilTagSurface::FloorOrTable ? FRotator(90.0, 0.0, 0.0)
		: Surface == EVornicAprilTagSurface::Wall                      ? FRotator(0.0, 180.0, 0.0)
																	   : PlacementRotationOffset;
	Override(Offset.Pitch, CVarPitch);
	Override(Offset.Yaw, CVarYaw);
	Override(Offset.Roll, CVarRoll);
	// The left transform is applied first, so the offset counts in the tag's frame: it turns with
	// the tag and is not a shift along world axes.
	FTransform Placement = FTransform(Offset.Quaternion(), PlacementOffset, FVector::OneVector) * TagPose;
	if (bPreserveTargetScale)
	{
		Placement.SetScale3D(Target->GetActorScale3D());
	}
	const FQuat Current = Root ? Root->GetComponentQuat() : FQuat::Identity;
	EVornicAprilTagOrientation Mode = Orientation;
	if (Mode == EVornicAprilTagOrientation::Yaw)
	{
		// For poses from the tracker this axis is the tag's top edge, as FromTrackerFrame sets it
		// up. Its horizontal part gives the heading. When it points straight up or down there is
		// no heading, so the current rotation is kept.
		const FVector Normal = TagPose.GetRotation().RotateVector(FVector::UpVector);
		if (Normal.X * Normal.X + Normal.Y * Normal.Y <= 1e-8)
		{
			Mode = EVornicAprilTagOrientation::Keep;
		}
		else
		{
			// An axis along world +Y gives 90 degrees, to which the offset's yaw is added. Pitch
			// and roll stay as the target has them now.
			const double Yaw = FMath::RadiansToDegrees(std::atan2(Normal.Y, Normal.X)) + Offset.Yaw;
			const FRotator Now = Root ? Root->GetComponentRotation() : FRotator::ZeroRotator;
			Placement.SetRotation(FRotator(Now.Pitch, Yaw, Now.Roll).Quaternion());
		}
	}
	if (Mode == EVornicAprilTagOrientation::Keep)
	{
		Placement.SetRotation(Current);
	}
	FBox Bounds(ForceInit);
	if (Anchor != EVornicAprilTagAnchor::Origin && MeasureWorldBounds(Target, Bounds))
	{
		// The anchor point in the target root's own frame.
		const FTransform RootWorld = Root ? Root->GetComponentTransform() : FTransform::Identity;
		FVector InvScale = RootWorld.GetScale3D();
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			// An axis scaled to nothing gets 0 in place of a division by zero.
			InvScale[Axis] = std::abs(InvScale[Axis]) <= 1e-8 ? 0.0 : 1.0 / InvScale[Axis];
		}
		const bool bDegenerate = InvScale.IsZero();
		const auto ToLocal = [&](const FVector& World) {
			return bDegenerate ? World : InvScale * RootWorld.GetRotation().UnrotateVector(World - RootWorld.GetTranslation());
		};
		FBox Local(ForceInit);
		for (int32 Corner = 0; Corner < 8; ++Corner)
		{
			// The bits of Corner choose between minimum and maximum: corner 5 takes the maximum of
			// X and Z and the minimum of Y. All eight are needed, because after a rotation the two
			// extreme corners alone no longer span the box.
			Local += ToLocal(FVector(Corner & 1 ? Bounds.Max.X : Bounds.Min.X, Corner & 2 ? Bounds.Max.Y : Bounds.Min.Y,
				Corner & 4 ? Bounds.Max.Z : Bounds.Min.Z));
		}
		const FVector Centre = Local.GetCenter();
		// Centre and Top pick their own height; every other anchor that gets here, Ground
		// included, uses the lowest point.
		const double Z = Anchor == EVornicAprilTagAnchor::Centre ? Centre.Z : Anchor == EVornicAprilTagAnchor::Top ? Local.Max.Z : Local.Min.Z;
		const FVector A(Centre.X, Centre.Y, Z);
		// Shifts the root so that the anchor point lands where the root would have been. With the
		// anchor at Z -50, scale 2 and no rotation, the root rises by 100.
		Placement.SetTranslation(Placement.GetTranslation() - Placement.GetRotation().RotateVector(Placement.GetScale3D() * A));
	}
	double FloorZ = 0.0;
	if (Anchor == EVornicAprilTagAnchor::Ground && MeasureFloorWorldZ(GetWorld(), FloorZ))
	{
		FVector T = Placement.GetTranslation();
		// Moves the model by the height between tag and floor. With the tag at 80 and the floor at
		// 0 it drops by 80, while X and Y still come from the tag.
		T.Z += FloorZ - TagPose.GetTranslation().Z;
		Placement.SetTranslation(T);
	}
	return Placement;
}

void AVornicAprilTagPlacementActor::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	AActor* Target = (bBlending || bFollowing) ? ResolvePlacementTarget() : nullptr;
	UWorld* World = GetWorld();
	if (!Target || !World || IsLocalPawnOnTarget(Target))
	{
		// Losing the target or the world, or the user stepping onto the target, ends the motion
		// where it is and switches the tick off. A later accepted sighting can start it again.
		bBlending = false;
		bFollowing = false;
		SetActorTickEnabled(false);
		return;
	}
	if (bFollowing)
	{
		// This share makes the easing independent of the frame rate. A frame as long as the time
		// constant covers about 63 percent of the remaining way, whatever came before.
		const double K = 1.0 - std::exp(-double(DeltaSeconds) / FollowTimeConstant);
		FollowCurrent.SetRotation(SafeNormal(FQuat::Slerp_NotNormalized(FollowCurrent.GetRotation(), FollowTarget.GetRotation(), K)));
		FollowCurrent.SetTranslation(FollowCurrent.GetTranslation() + K * (FollowTarget.GetTranslation() - FollowCurrent.GetTranslation()));
		FollowCurrent.SetScale3D(FollowTarget.GetScale3D());
		WriteTargetTransform(Target, FollowCurrent);
		// Following has no end of its own: the tick stays on after the model has all but arrived,
		// ready for the next goal.
		return;
	}
	const double T = FMath::Clamp((World->GetTimeSeconds() - BlendStartTime) / BlendSeconds, 0.0, 1.0);
	// Eases in and out: a quarter of the time gives about 0.16 of the way, half the time gives
	// half. At the end the factor is exactly 1, so the last write is the committed placement
	// itself.
	const double E = T >= 1.0 ? 1.0 : T * T * (3.0 - 2.0 * T);
	FTransform Now;
	Now.SetRotation(SafeNormal(FQuat::Slerp_NotNormalized(BlendFrom.GetRotation(), BlendTo.GetRotation(), E)));
	Now.SetTranslation(FMath::Lerp(BlendFrom.GetTranslation(), BlendTo.GetTranslation(), E));
	Now.SetScale3D(BlendTo.GetScale3D());
	WriteTargetTransform(Target, Now);
	if (T >= 1.0)
	{
		bBlending = false;
		SetActorTickEnabled(false);
	}
}

void AVornicAprilTagPlacementActor::ResetPlacement()
{
	bMovedManually = false;
	bPawnRidesTarget = false;
	bLocked = false;
	LockedTagSize = 0.0;
	bBlending = false;
	bFollowing = false;
	bPlacedOnce = false;
	SetActorTickEnabled(false);
	// The target is hidden only while armed, which is why Arm raises the flag before it calls
	// this.
	if (bArmed && bHideUntilDetected)
	{
		SetTargetVisible(false);
	}
}

void AVornicAprilTagPlacementActor::DetectManualMove()
{
	if (bAllowManualMoveAfterPlacement && !bMovedManually && bManualMoveEnabled)
	{
		const UVornicInteractionHandler* Handler = GetInteractionHandler();
		// Counts as a manual move only when the object being handled is the very one released for
		// moving. The flag then stays set until ResetPlacement.
		if (Handler && Handler->IsSceneBuildingInteracting() && Handler->GetSceneBuildingTarget() == ResolveManualMoveActor())
		{
			bMovedManually = true;
		}
	}
}

void AVornicAprilTagPlacementActor::WatchMRMode()
{
	// Leaving mixed reality ends the arming: a tag seen outside it must not move the scene. Arming
	// itself is not undone while the state stays as it was.
	const bool bInMRMode = IsInMRMode();
	// Only the change from inside to outside counts. An actor armed outside the mode therefore
	// stays armed through any number of polls.
	const bool bLeftMRMode = bWasInMRMode && !bInMRMode;
	bWasInMRMode = bInMRMode;
	if (bLeftMRMode && bRequireMRMode)
	{
		PollMRMode();
	}
	else
	{
		DetectManualMove();
	}
}

// Does not test the mode itself; WatchMRMode has already seen it end. A move by hand is recorded
// first, then the arming is undone and the target shown again, so it does not stay hidden outside
// mixed reality.
void AVornicAprilTagPlacementActor::PollMRMode()
{
	DetectManualMove();
	if (bArmed)
	{
		RestoreTargetBehaviours();
		bArmed = false;
		SetTargetVisible(true);
	}
}
