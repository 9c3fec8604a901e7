/*
 * Poses one hand's skeletal mesh from the XR runtime's joints and turns the result into finger
 * contacts, a steadied pointing beam and named gestures. Each tick reads the joints into
 * JointTransforms; an empty array means no usable hand this frame, and the bones, the beam and the
 * computed gestures all start from that array. A looping timer, separate from the tick, reads the
 * latest pose, tries pinches and palm poses first, then the templates in Gestures, and broadcasts
 * presses and releases. Templates are bone positions relative to the mesh's first bone, kept in a
 * JSON file that is loaded at BeginPlay and rewritten after edits.
 */
#include "Characters/VornicOpenXRHandComponent.h"

#include "Camera/PlayerCameraManager.h"
#include "Characters/VornicFingerCollisionOpenXR.h"
#include "Characters/VornicLocalPlayer.h"
#include "Characters/VornicVRActor.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "HAL/FileManager.h"
#include "IXRTrackingSystem.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicPathsManager.h"
#include "Math/RotationMatrix.h"
#include "Misc/CappedFile.h"
#include "Misc/FileHelper.h"
#include "Misc/LimitSetting.h"
#include "Engine/SkeletalMesh.h"
#include "Rest/VornicRestAPI.h"
#include "TimerManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicHand, Log, All);

namespace VornicHandLimits
{
	// The largest gestures file read.
	const TLimitSetting<int64> MaxGesturesFileBytes(TEXT("VornicHands"), TEXT("MaxGesturesFileBytes"), 4ll * 1024 * 1024, 1);
}

namespace
{
	// GetJointsTransforms returns either exactly this many transforms or none, so code that has
	// checked the array may use any EJoint value as an index without a further range check.
	constexpr int32 NumJoints = 26;
	// Indices into the joint arrays, in OpenXR's hand joint order. The values must keep that
	// order, because they index JointTransforms directly.
	enum EJoint : int32
	{
		Palm = 0,
		Wrist = 1,
		ThumbTip = 5,
		IndexMetacarpal = 6,
		IndexProximal = 7,
		IndexTip = 10,
		MiddleProximal = 12,
		MiddleIntermediate = 13,
		MiddleDistal = 14,
		MiddleTip = 15,
		RingTip = 20,
		LittleMetacarpal = 21,
		LittleTip = 25,
	};

	// Tests each component against 0.0001. A unit vector has at least one component of 0.57 or
	// more, so for normalised directions this is true only when normalising gave zero.
	bool AllNearZero(const FVector& V) { return FMath::Abs(V.X) <= 0.0001 && FMath::Abs(V.Y) <= 0.0001 && FMath::Abs(V.Z) <= 0.0001; }

	// Null when there is no local player controller, so callers test the result before they use
	// the camera.
	APlayerCameraManager* LocalCameraManager(const UWorld* World)
	{
		APlayerController* Player = VornicLocalPlayer::GetController(World);
		return Player ? Player->PlayerCameraManager : nullptr;
	}

	// "X=1.000 Y=2.000 Z=3.000": false unless all three numbers parse.
	bool ParseLocation(const FString& Text, FVector& Out)
	{
		double Values[3];
		const TCHAR* Keys[3] = {TEXT("X="), TEXT("Y="), TEXT("Z=")};
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			// Each key is searched from the start of the text, so the order of the three parts
			// does not matter, but the capital letters do.
			const int32 At = Text.Find(Keys[Axis], ESearchCase::CaseSensitive);
			if (At == INDEX_NONE)
			{
				return false;
			}
			// The two characters of the key are skipped and the number is read up to the first
			// character that cannot belong to it: "X=1.500 Y=2.000" gives the tail "1.500 Y=2.000"
			// and the value 1.5.
			const std::string Tail(TCHAR_TO_UTF8(*Text.Mid(At + 2)));
			char* End = nullptr;
			const double Value = FCStringAnsi::Strtod(Tail.c_str(), &End);
			// End still at the start means no digits were read. Infinity and NaN are refused too,
			// since they would spoil every later distance test against the template.
			if (End == Tail.c_str() || !FMath::IsFinite(Value))
			{
				return false;
			}
			Values[Axis] = Value;
		}
		// Out is written only once all three values are good, so a failed parse leaves it as it
		// was.
		Out = FVector(Values[0], Values[1], Values[2]);
		return true;
	}
}

// One Euro filter: a low-pass whose cutoff rises with speed, so a still hand is smoothed strongly
// and a fast one lags little. The state carries over between calls, so each signal needs its own
// filter object and must be fed once per frame.
FVector FOneEuroVectorFilter::Filter(const FVector& X, float Dt, float MinCutoff, float Beta, float DCutoff)
{
	// Blend weight for a cutoff in hertz, from 0 (keep the old value) towards 1 (take the new
	// one). With a cutoff of 2.5 and Dt of 1/90 s it is about 0.15; with Dt of 0.1 s it is about
	// 0.61.
	auto Alpha = [Dt](float Cutoff) { return 1.0f / (1.0f + (1.0f / (6.2831855f * Cutoff)) / Dt); };
	// The first sample, or one with no time passed, goes through unchanged and restarts the
	// filter. This also keeps the divisions by Dt below from dividing by zero.
	if (Dt <= 0.0f || !bInitialised)
	{
		bInitialised = true;
		Previous = X;
		PreviousDerivative = FVector::ZeroVector;
		return X;
	}
	// Speed is measured against the last filtered value, not the last raw one, and is itself
	// smoothed before it sets the cutoff, so that jitter alone does not open the filter.
	const FVector Dx = (X - Previous) / Dt;
	const FVector DxHat = PreviousDerivative + double(Alpha(DCutoff)) * (Dx - PreviousDerivative);
	PreviousDerivative = DxHat;
	// With MinCutoff 2.5 and Beta 1, a smoothed speed of 10 units per second gives a cutoff of
	// 12.5, which at 90 Hz raises the blend weight from about 0.15 to about 0.47.
	const float Cutoff = MinCutoff + Beta * float(DxHat.Size());
	const FVector XHat = Previous + double(Alpha(Cutoff)) * (X - Previous);
	Previous = XHat;
	return XHat;
}

UVornicOpenXRHandComponent::UVornicOpenXRHandComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
}

FString UVornicOpenXRHandComponent::GetDefaultGesturesFilePath()
{
	// The name is simply appended, so this relies on the data directory ending in a path
	// separator.
	return FVornicPathsManager::Get()->GetDataDirectory() + TEXT("OpenXRGestures.txt");
}

void UVornicOpenXRHandComponent::BeginPlay()
{
	Super::BeginPlay();
	// A path set beforehand is kept. It must be settled before LoadGestures reads from it.
	if (GesturesFilePath.IsEmpty())
	{
		GesturesFilePath = GetDefaultGesturesFilePath();
	}
	Gestures = LoadGestures();
	if (UWorld* World = GetWorld())
	{
		// The timer holds only a weak pointer, so a component destroyed before the timer is
		// cleared is skipped rather than called.
		TWeakObjectPtr<UVornicOpenXRHandComponent> Weak(this);
		World->GetTimerManager().SetTimer(GestureTimer, FTimerDelegate::CreateLambda([Weak] {
			if (UVornicOpenXRHandComponent* Self = Weak.Get())
			{
				Self->DetectGesture();
			}
		}), GestureInterval, true);
	}
	SetComponentTickEnabled(true);
	SetupPhysics();
	SetupBoneNames();
	MeshReferenceLength = ComputeMeshReferenceLength();
}

void UVornicOpenXRHandComponent::SetupBoneNames()
{
	// Joint index to bone suffix; the hand's prefix completes it, so joint 1 on the left hand
	// becomes "b_l_wrist". Palm, fingertips and the index, middle and ring metacarpals drive no
	// bone and are left out.
	static const TPair<int32, const TCHAR*> Pairs[] = {{1, TEXT("_wrist")}, {2, TEXT("_thumb1")}, {3, TEXT("_thumb2")}, {4, TEXT("_thumb3")},
		{7, TEXT("_index1")}, {8, TEXT("_index2")}, {9, TEXT("_index3")}, {12, TEXT("_middle1")}, {13, TEXT("_middle2")}, {14, TEXT("_middle3")},
		{17, TEXT("_ring1")}, {18, TEXT("_ring2")}, {19, TEXT("_ring3")}, {21, TEXT("_pinky0")}, {22, TEXT("_pinky1")}, {23, TEXT("_pinky2")},
		{24, TEXT("_pinky3")}};
	JointToBoneName.Reset();
	BoneNames.Reset();
	const FString Prefix = IsRightHand() ? TEXT("b_r") : TEXT("b_l");
	for (const TPair<int32, const TCHAR*>& Pair : Pairs)
	{
		const FName Bone(*(Prefix + Pair.Value));
		// Both containers are filled in the same order, because UpdateOpenXRHandsTransform builds
		// its transforms from the first and pairs them by position with the names in the second.
		JointToBoneName.Emplace(Pair.Key, Bone);
		BoneNames.Add(Bone);
	}
}

// Length of the wrist to middle finger chain in the mesh's reference pose, the yardstick for
// HandScale. It is taken in component space, so a scale already set on the component does not
// alter it. Zero means there is no mesh yet, and the update then measures again.
float UVornicOpenXRHandComponent::ComputeMeshReferenceLength() const
{
	const USkeletalMesh* Mesh = SkeletalMesh;
	if (!Mesh)
	{
		return 0.0f;
	}
	TArray<FTransform> Pose;
	Mesh->GetRefSkeleton().GetComponentSpaceRefPose(Pose);
	const FString Prefix = IsRightHand() ? TEXT("b_r") : TEXT("b_l");
	auto At = [&](const TCHAR* Suffix) {
		const int32 Index = Mesh->GetRefSkeleton().FindBoneIndex(FName(*(Prefix + Suffix)));
		// A bone the mesh lacks counts as the origin, so a mesh with none of the four bones gives
		// a length of zero.
		return Pose.IsValidIndex(Index) ? Pose[Index].GetLocation() : FVector::ZeroVector;
	};
	const FVector Chain[4] = {At(TEXT("_wrist")), At(TEXT("_middle1")), At(TEXT("_middle2")), At(TEXT("_middle3"))};
	return float(FVector::Dist(Chain[0], Chain[1]) + FVector::Dist(Chain[1], Chain[2]) + FVector::Dist(Chain[2], Chain[3]));
}

// Finger capsules ------------------------------------------------------------------------------------

void UVornicOpenXRHandComponent::SetupPhysics()
{
	// Capsules are made once; a second call would otherwise add another set and report each
	// contact twice.
	if (!HandCapsules.IsEmpty())
	{
		return;
	}
	for (int32 Index = 0; Index < UVornicFingerCollisionOpenXR::NumCapsules; ++Index)
	{
		if (UVornicFingerCollisionOpenXR* Capsule = UVornicFingerCollisionOpenXR::MakeOn(this, Index, IsRightHand()))
		{
			HandCapsules.Add(Capsule);
			Capsule->OnComponentBeginOverlap.AddDynamic(this, &UVornicOpenXRHandComponent::OnOpenXRHandOverlapBegin);
			Capsule->OnComponentEndOverlap.AddDynamic(this, &UVornicOpenXRHandComponent::OnOpenXRHandOverlapEnd);
		}
	}
}

void UVornicOpenXRHandComponent::SetTracked(bool bTracked)
{
	// Acts only on a change, so the capsules are not switched again each frame while the state
	// holds.
	if (bTracked == bHandTracked)
	{
		return;
	}
	bHandTracked = bTracked;
	if (!bTracked)
	{
		// The hand that appears next is measured afresh, as it may be of another size.
		bHandScaled = false;
	}
	for (UVornicFingerCollisionOpenXR* Capsule : HandCapsules)
	{
		if (IsValid(Capsule))
		{
			if (bTracked)
			{
				Capsule->SwitchOn(IsRightHand());
			}
			else
			{
				Capsule->SwitchOff();
			}
		}
	}
}

void UVornicOpenXRHandComponent::OnOpenXRHandOverlapBegin(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp,
	int32 /*OtherBodyIndex*/, bool /*bFromSweep*/, const FHitResult& /*SweepResult*/)
{
	HandleCapsuleContact(OverlappedComp, OtherActor, OtherComp, true);
}

void UVornicOpenXRHandComponent::OnOpenXRHandOverlapEnd(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp,
	int32 /*OtherBodyIndex*/)
{
	HandleCapsuleContact(OverlappedComp, OtherActor, OtherComp, false);
}

void UVornicOpenXRHandComponent::HandleCapsuleContact(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, bool bBegin)
{
	AActor* Owner = GetOwner();
	// The capsules sit on the hand's own actor, so its own parts touching each other are not
	// reported.
	if (!OtherActor || OtherActor == Owner)
	{
		return;
	}
	const UVornicFingerCollisionOpenXR* Mine = Cast<UVornicFingerCollisionOpenXR>(OverlappedComp);
	// The user's other hand: the other hand actor of the same pawn.
	const AVornicVRActor* OtherHand = Cast<AVornicVRActor>(OtherActor);
	if (OtherHand && Owner && OtherHand->GetOwner() && OtherHand->GetOwner() == Owner->GetOwner())
	{
		const UVornicFingerCollisionOpenXR* Theirs = Cast<UVornicFingerCollisionOpenXR>(OtherComp);
		// Only contacts between two capsules with nonzero FingerId values are reported, with this
		// hand's finger first.
		if (Mine && Theirs && Mine->FingerId != 0 && Theirs->FingerId != 0)
		{
			(bBegin ? OnHandsOverlapBegin : OnHandsOverlapEnd).Broadcast(Mine->FingerId, Theirs->FingerId);
		}
		// Contact with the user's other hand ends here even when nothing was broadcast, so it
		// never shows up as an ordinary finger overlap.
		return;
	}
	if (Mine)
	{
		(bBegin ? OnFingerOverlapBegin : OnFingerOverlapEnd).Broadcast(Mine->FingerId, OtherComp);
	}
}

void UVornicOpenXRHandComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().ClearTimer(GestureTimer);
	}
	Super::EndPlay(EndPlayReason);
}

void UVornicOpenXRHandComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	UpdateOpenXRHandsTransform();
}

// Reads this hand's joints in world space and also updates the tracked state through SetTracked,
// so calling it can switch the finger capsules on or off.
TArray<FTransform> UVornicOpenXRHandComponent::GetJointsTransforms()
{
	TArray<FTransform> Result;
	IXRTrackingSystem* XR = GetEngineXRSystem().Get();
	if (!XR)
	{
		return Result;
	}
	FXRHandTrackingState State;
	XR->GetHandTrackingState(this, EXRSpaceType::UnrealWorldSpace, IsRightHand() ? EControllerHand::Right : EControllerHand::Left, State);
	// The counts are checked along with the status, since the loop below indexes both arrays up to
	// NumJoints.
	const bool bTracked = State.TrackingStatus == ETrackingStatus::Tracked && State.HandKeyLocations.Num() == NumJoints
		&& State.HandKeyRotations.Num() == NumJoints;
	if (bTracked)
	{
		for (int32 Index = 0; Index < NumJoints; ++Index)
		{
			const FVector& Location = State.HandKeyLocations[Index];
			const FQuat& Rotation = State.HandKeyRotations[Index];
			// A joint the runtime reports badly ends the frame's hand: nothing half-valid is used.
			if (Location.ContainsNaN() || Rotation.ContainsNaN() || !Rotation.IsNormalized())
			{
				Result.Reset();
				break;
			}
			Result.Add(FTransform(Rotation, Location, FVector::OneVector));
		}
	}
	if (Result.Num() != NumJoints)
	{
		Result.Reset();
	}
	SetTracked(Result.Num() == NumJoints);
	return Result;
}

// Looks at both sides, not just this hand: a controller in either hand counts.
bool UVornicOpenXRHandComponent::HasAnyControllerTracked() const
{
	IXRTrackingSystem* XR = GetEngineXRSystem().Get();
	if (!XR)
	{
		return false;
	}
	FXRMotionControllerData Controllers[2];
	FXRHandTrackingState Hands[2];
	const EControllerHand Sides[2] = {EControllerHand::Left, EControllerHand::Right};
	for (int32 Index = 0; Index < 2; ++Index)
	{
		XR->GetMotionControllerData(this, EXRSpaceType::UnrealWorldSpace, Sides[Index], Controllers[Index]);
		XR->GetHandTrackingState(this, EXRSpaceType::UnrealWorldSpace, Sides[Index], Hands[Index]);
	}
	const FString System = FVornicHardwareManager::Get()->GetDeviceData().VRDeviceName;
	if (System.Equals(TEXT("SteamVR/OpenXR : pico"), ESearchCase::IgnoreCase))
	{
		// This runtime reports controllers as tracked with tracked hands: a held controller sits a
		// fixed distance from the wrist.
		auto HeldDistance = [&](int32 Index) {
			// Key 1 is the wrist. With too few keys the result is -1, which is 18.2 away from 17.2
			// and so can never pass the test below.
			return Hands[Index].HandKeyLocations.Num() < 2 ? -1.0 : FVector::Dist(Hands[Index].HandKeyLocations[1], Controllers[Index].GripPosition);
		};
		// The window is narrow: a distance of 17.25 counts as a held controller, 17.4 does not.
		return FMath::Abs(HeldDistance(1) - 17.2) <= 0.1 || FMath::Abs(HeldDistance(0) - 17.2) <= 0.1;
	}
	if (System.Equals(TEXT("SteamVR/OpenXR : oculus"), ESearchCase::IgnoreCase))
	{
		return true;
	}
	return Controllers[0].TrackingStatus == ETrackingStatus::Tracked || Controllers[1].TrackingStatus == ETrackingStatus::Tracked;
}

bool UVornicOpenXRHandComponent::IsHandTrackingEnabled() const
{
	// The cached flag is tested first, so the runtime is queried for controllers only while this
	// hand is tracked.
	return bHandTracked && !HasAnyControllerTracked();
}

void UVornicOpenXRHandComponent::UpdateOpenXRHandsTransform()
{
	JointTransforms = GetJointsTransforms();
	if (JointTransforms.IsEmpty())
	{
		// With the beam's history dropped, a hand that comes back starts at its real place instead
		// of gliding over from where it was lost.
		BeamPositionFilter.Reset();
		BeamDirectionFilter.Reset();
		bShoulderValid = false;
		LastBeamTime = 0.0;
		return;
	}
	auto J = [this](int32 Index) { return JointTransforms[Index].GetLocation(); };
	if (!bHandScaled)
	{
		// The mesh may have been set after BeginPlay, so a missing length is measured again here.
		if (MeshReferenceLength <= 0.0001f)
		{
			MeshReferenceLength = ComputeMeshReferenceLength();
		}
		const double Tracked = FVector::Dist(J(MiddleProximal), J(Wrist)) + FVector::Dist(J(MiddleIntermediate), J(MiddleProximal))
			+ FVector::Dist(J(MiddleDistal), J(MiddleIntermediate));
		if (MeshReferenceLength > 0.0001f && Tracked > 0.0001)
		{
			// A tracked chain of 18 on a mesh chain of 15 gives a scale of 1.2. A ratio of 2 is
			// held to 1.6, so that one poor measurement cannot distort the hand beyond these
			// bounds.
			HandScale = FMath::Clamp(float(Tracked / MeshReferenceLength), 0.6f, 1.6f);
			SetWorldScale3D(FVector(HandScale));
			// Set only after a successful measurement and kept until tracking is lost, so the hand
			// does not change size as the fingers bend. Until then each frame tries again.
			bHandScaled = true;
		}
	}
	// The mesh's bone axes differ from the runtime's joint axes by a fixed turn per hand.
	const FQuat Correction = (IsRightHand() ? FRotator(0.0, 180.0, 90.0) : FRotator(0.0, 0.0, -90.0)).Quaternion();
	TArray<FTransform> Bones;
	Bones.Reserve(JointToBoneName.Num());
	for (const TPair<int32, FName>& Pair : JointToBoneName)
	{
		const FTransform& Joint = JointTransforms[Pair.Key];
		// Multiplying on the right applies the turn in the joint's own axes, before the joint's
		// world rotation.
		FQuat Rotation = Joint.GetRotation() * Correction;
		// A quaternion near zero length cannot be normalised, so identity takes its place.
		Rotation = Rotation.SizeSquared() <= UE_SMALL_NUMBER ? FQuat::Identity : Rotation.GetNormalized();
		Bones.Add(FTransform(Rotation, Joint.GetLocation(), Joint.GetScale3D()));
	}
	SetHandBoneTransform(BoneNames, Bones);
	// Capsules moved with the bones: their contacts follow this frame.
	for (UVornicFingerCollisionOpenXR* Capsule : HandCapsules)
	{
		if (IsValid(Capsule) && Capsule->IsRegistered() && Capsule->IsCollisionEnabled())
		{
			Capsule->UpdateOverlaps();
		}
	}
	// Comes last, since it reads the joints stored above.
	UpdateStabilizedBeamPose();
}

// Builds the pointing ray: it starts midway between thumb tip and index tip and runs along the
// line from an estimated shoulder through the hand, which shakes less than the hand's own
// rotation. Both parts are then filtered.
void UVornicOpenXRHandComponent::UpdateStabilizedBeamPose()
{
	if (JointTransforms.Num() < NumJoints)
	{
		return;
	}
	const UWorld* World = GetWorld();
	const double Now = World ? World->GetTimeSeconds() : 0.0;
	// Zero on the first frame after the hand appears, which makes both filters take the raw value.
	// The upper limit of 0.1 s keeps a long hitch from counting as one huge step.
	const float Dt = FMath::Clamp(float(LastBeamTime > 0.0 ? Now - LastBeamTime : 0.0), 0.0f, 0.1f);
	LastBeamTime = Now;
	auto J = [this](int32 Index) { return JointTransforms[Index].GetLocation(); };
	const FVector Pinch = (J(ThumbTip) + J(IndexTip)) * 0.5;

	FVector Direction = FVector::ZeroVector;
	if (const APlayerCameraManager* Camera = LocalCameraManager(World))
	{
		const FVector Root = (J(Palm) + J(IndexProximal)) * 0.5;
		// Only the camera's yaw is used, so nodding or tilting the head does not swing the
		// shoulder around.
		const FRotator Yaw(0.0, Camera->GetCameraRotation().Yaw, 0.0);
		// The shoulder is placed 8 units behind, 17 to the side of and 18 below the camera.
		const FVector Shoulder = Camera->GetCameraLocation() + Yaw.RotateVector(FVector(-8.0, IsRightHand() ? 17.0 : -17.0, -18.0));
		// 900 is 30 squared: a shift of up to 30 units is eased in, while a larger one, such as a
		// teleport, is taken at once so the beam does not sweep across the scene.
		if (bShoulderValid && FVector::DistSquared(Shoulder, ShoulderPosition) <= 900.0)
		{
			// Covers about 11% of the gap at 90 frames per second and all of it at Dt 0.1. The
			// clamp prevents overshoot.
			ShoulderPosition += (Shoulder - ShoulderPosition) * FMath::Clamp(10.0 * Dt, 0.0, 1.0);
		}
		else
		{
			ShoulderPosition = Shoulder;
		}
		bShoulderValid = true;
		Direction = Root - ShoulderPosition;
		Direction = Direction.SizeSquared() < 1e-8 ? FVector::ZeroVector : Direction.GetUnsafeNormal();
	}
	// Reached when there is no camera or the hand sits on the estimated shoulder. The palm's own
	// rotation, tilted down and to the side, then gives the direction.
	if (AllNearZero(Direction))
	{
		const FQuat Tilt = FRotator(-45.0, IsRightHand() ? 30.0 : -30.0, 0.0).Quaternion();
		Direction = (JointTransforms[Palm].GetRotation() * Tilt).GetForwardVector();
	}
	const FVector Location = BeamPositionFilter.Filter(Pinch, Dt, 2.5f, 1.0f, 1.0f);
	// The unit vector is stretched by 100 so that its turning registers as speed in the filter:
	// turning at 0.1 radians per second counts as about 10 units per second and lifts the cutoff
	// from 2.5 towards 12.5, not merely to 2.6. Normalising removes the factor again.
	FVector Forward = BeamDirectionFilter.Filter(Direction * 100.0, Dt, 2.5f, 1.0f, 1.0f).GetSafeNormal();
	if (AllNearZero(Forward))
	{
		Forward = Direction;
	}
	// Within about 8 degrees of vertical, world up is nearly parallel to the beam and cannot fix
	// its roll, so the matrix picks its own up axis there.
	const FQuat Rotation = FMath::Abs(Forward.Z) < 0.99 ? FRotationMatrix::MakeFromXZ(Forward, FVector::UpVector).ToQuat()
														 : FRotationMatrix::MakeFromX(Forward).ToQuat();
	StabilizedBeamTransform = FTransform(Rotation, Location, FVector::OneVector);
}

// Gestures -----------------------------------------------------------------------------------------

bool UVornicOpenXRHandComponent::IsPalmFacingUp() const
{
	if (JointTransforms.Num() < NumJoints)
	{
		return false;
	}
	const FVector W = JointTransforms[Wrist].GetLocation();
	FVector Normal = FVector::CrossProduct(JointTransforms[IndexMetacarpal].GetLocation() - W, JointTransforms[LittleMetacarpal].GetLocation() - W).GetSafeNormal();
	if (IsRightHand())
	{
		// The same cross product points out of the back of the right hand, as the two hands mirror
		// each other. Flipping it makes the normal leave the palm on both.
		Normal = -Normal;
	}
	// Both vectors have unit length, so the threshold is the cosine of the largest angle allowed:
	// 0.5 would mean within 60 degrees of straight up. If the three points lie on one line the
	// normal is zero and the dot product is 0.
	return FVector::DotProduct(Normal, FVector::UpVector) > PalmUpThreshold;
}

bool UVornicOpenXRHandComponent::IsPalmFacingHead() const
{
	const APlayerCameraManager* Camera = LocalCameraManager(GetWorld());
	if (!Camera || JointTransforms.Num() < NumJoints)
	{
		return false;
	}
	const FVector W = JointTransforms[Wrist].GetLocation();
	FVector Normal = FVector::CrossProduct(JointTransforms[IndexMetacarpal].GetLocation() - W, JointTransforms[LittleMetacarpal].GetLocation() - W).GetSafeNormal();
	if (IsRightHand())
	{
		Normal = -Normal;
	}
	// As in IsPalmFacingUp, but measured against the direction from the wrist to the camera.
	return FVector::DotProduct(Normal, (Camera->GetCameraLocation() - W).GetSafeNormal()) > PalmToHeadThreshold;
}

// Recognises pinches and the left hand's menu poses straight from joint distances, without
// templates. The order of the tests matters, and bHubMenuBlocked carries over from one call to the
// next.
bool UVornicOpenXRHandComponent::DetectComputedGesture(FString& OutName)
{
	if (JointTransforms.Num() < NumJoints)
	{
		bHubMenuBlocked = false;
		return false;
	}
	auto J = [this](int32 Index) { return JointTransforms[Index].GetLocation(); };
	const int32 Tips[4] = {IndexTip, MiddleTip, RingTip, LittleTip};
	const TCHAR* Fingers[4] = {TEXT("Index"), TEXT("Middle"), TEXT("Ring"), TEXT("Pink")};
	int32 Pinching = INDEX_NONE;
	// Starts at the threshold and shrinks with each closer finger, so the fingertip nearest the
	// thumb wins: with a threshold of 2, index at 1.5 and middle at 1.2, the result is middle. On
	// an exact tie the earlier finger stays.
	double Nearest = PinchThreshold;
	for (int32 Finger = 0; Finger < 4; ++Finger)
	{
		const double Distance = FVector::Dist(J(Tips[Finger]), J(ThumbTip));
		if (Distance < Nearest)
		{
			Nearest = Distance;
			Pinching = Finger;
		}
	}
	const bool bRight = IsRightHand();
	// The menu poses belong to the left hand only, so the palm tests are skipped for the right.
	const bool bPalm = !bRight && (IsPalmFacingHead() || IsPalmFacingUp());
	bool bOpen = true;
	for (const int32 Tip : Tips)
	{
		// Open means that all four fingertips are far enough from the wrist; one curled finger is
		// enough to fail it.
		bOpen = bOpen && FVector::Dist(J(Tip), J(Wrist)) >= FingerTipToWristThreshold;
	}
	// The block lifts only once the pinch has ended and the hand has also left the open palm pose.
	// Without this, letting go of the menu pinch would report HubMenuHand again at once.
	if (Pinching == INDEX_NONE && (bRight || !bPalm || !bOpen))
	{
		bHubMenuBlocked = false;
	}
	// Tested ahead of the general pinch, which would otherwise report the same pose as
	// LeftIndexPinch.
	if (!bRight && Pinching == 0 && bPalm)
	{
		bHubMenuBlocked = true;
		OutName = TEXT("HubMenuButton");
		return true;
	}
	if (Pinching != INDEX_NONE)
	{
		OutName = FString(bRight ? TEXT("Right") : TEXT("Left")) + Fingers[Pinching] + TEXT("Pinch");
		return true;
	}
	if (!bRight && bPalm && bOpen && !bHubMenuBlocked)
	{
		OutName = TEXT("HubMenuHand");
		return true;
	}
	return false;
}

// Expresses each bone relative to the first one, so neither the place nor the turn of the hand in
// the world affects a match. The result is empty when there is no pose.
void UVornicOpenXRHandComponent::GetWristLocalBoneLocations(TArray<FVector>& OutLocations) const
{
	OutLocations.Reset();
	// Component space: the fitted hand's scale is divided out, so a template fits hands of every size.
	const TArray<FTransform>& Pose = GetComponentSpaceTransforms();
	if (GetNumBones() < 1 || Pose.IsEmpty())
	{
		return;
	}
	const FTransform& Frame = Pose[0];
	for (const FTransform& Bone : Pose)
	{
		OutLocations.Add(Frame.InverseTransformPosition(Bone.GetLocation()));
	}
}

bool UVornicOpenXRHandComponent::GetCurrentGesture(FOpenXRHandGesture& OutGesture) const
{
	TArray<FVector> Live;
	GetWristLocalBoneLocations(Live);
	if (Live.IsEmpty())
	{
		return false;
	}
	for (const FOpenXRHandGesture& Template : Gestures)
	{
		// These names belong to DetectComputedGesture, so a stored template that uses one is never
		// matched by shape.
		if (Template.GestureName.Contains(TEXT("Pinch"), ESearchCase::IgnoreCase) || Template.GestureName.StartsWith(TEXT("HubMenu"), ESearchCase::CaseSensitive))
		{
			continue;
		}
		// Only a template of the live hand's shape can match (an empty one would match every hand).
		if (Template.Locations.Num() != Live.Num())
		{
			continue;
		}
		bool bMatch = true;
		for (int32 Index = 0; Index < Live.Num() && bMatch; ++Index)
		{
			// Every bone has to be within the threshold; the first that is not ends the
			// comparison. When several templates fit, the earliest in the list wins, not the
			// closest.
			bMatch = FVector::Dist(Live[Index], Template.Locations[Index]) <= GestureMatchThreshold;
		}
		if (bMatch)
		{
			OutGesture = Template;
			return true;
		}
	}
	return false;
}

// Runs on the timer and turns the pose into events: one press when a gesture starts and, apart
// from the menu case below, one release when it ends or gives way to another.
void UVornicOpenXRHandComponent::DetectGesture()
{
	if (!bHandTracked || GetNumBones() < 1)
	{
		return;
	}
	FOpenXRHandGesture Candidate;
	FString Computed;
	bool bFound = false;
	// Computed gestures take precedence; templates are compared only when none applies.
	if (DetectComputedGesture(Computed))
	{
		Candidate.GestureName = Computed;
		bFound = true;
	}
	else
	{
		bFound = GetCurrentGesture(Candidate);
	}
	if (!bFound)
	{
		if (!CurrentGesture.GestureName.IsEmpty())
		{
			// The name is copied out first, because CurrentGesture is cleared before the broadcast
			// and listeners should find the state already updated.
			const FString Released = CurrentGesture.GestureName;
			CurrentGesture = FOpenXRHandGesture();
			OnHandGestureReleased.Broadcast(Released);
		}
		return;
	}
	// A gesture that is still held sends nothing. Computed gestures carry no locations, so for
	// them the name alone decides.
	if (Candidate.GestureName.Equals(CurrentGesture.GestureName, ESearchCase::IgnoreCase) && Candidate.Locations == CurrentGesture.Locations)
	{
		return;
	}
	const FOpenXRHandGesture Previous = CurrentGesture;
	CurrentGesture = Candidate;
	// Pinching from the open menu palm is part of the same interaction, so HubMenuButton is
	// pressed without HubMenuHand being released first.
	const bool bKeepHubHand = Candidate.GestureName == TEXT("HubMenuButton") && Previous.GestureName == TEXT("HubMenuHand") && bHubMenuBlocked;
	if (!Previous.GestureName.IsEmpty() && !bKeepHubHand)
	{
		OnHandGestureReleased.Broadcast(Previous.GestureName);
	}
	OnHandGesturePressed.Broadcast(Candidate.GestureName);
}

bool UVornicOpenXRHandComponent::GestureExists(const TArray<FOpenXRHandGesture>& List, const FString& Name)
{
	return List.ContainsByPredicate([&Name](const FOpenXRHandGesture& Gesture) { return Gesture.GestureName.Equals(Name, ESearchCase::IgnoreCase); });
}

void UVornicOpenXRHandComponent::RecordGesture(const FString& GestureName)
{
	if (GestureName.IsEmpty())
	{
		return;
	}
	// Names are unique regardless of case. The old template goes before the count is checked
	// below, so a gesture can be recorded again even when the list is full.
	while (GestureExists(Gestures, GestureName))
	{
		Gestures.RemoveAll([&GestureName](const FOpenXRHandGesture& Gesture) { return Gesture.GestureName.Equals(GestureName, ESearchCase::IgnoreCase); });
	}
	FOpenXRHandGesture Gesture;
	Gesture.GestureName = GestureName;
	// Takes the pose the mesh has at this moment, so the hand must already be held in the gesture.
	GetWristLocalBoneLocations(Gesture.Locations);
	if (Gesture.Locations.IsEmpty())
	{
		UE_LOG(LogVornicHand, Warning, TEXT("Gesture %s not recorded: the hand mesh has no bones"), *GestureName);
		return;
	}
	if (Gestures.Num() >= MaxGestures)
	{
		UE_LOG(LogVornicHand, Warning, TEXT("Gesture %s not recorded: %d gestures kept already"), *GestureName, MaxGestures);
		return;
	}
	Gestures.Add(MoveTemp(Gesture));
	WriteGesturesToFile();
}

void UVornicOpenXRHandComponent::DeleteGesture(const FString& GestureName)
{
	for (int32 Index = Gestures.Num() - 1; Index >= 0; --Index)
	{
		if (Gestures[Index].GestureName.Equals(GestureName, ESearchCase::IgnoreCase))
		{
			Gestures.RemoveAt(Index);
			break;
		}
	}
	// The file is rewritten even if no name matched.
	WriteGesturesToFile();
}

void UVornicOpenXRHandComponent::ClearGestures()
{
	Gestures.Reset();
	WriteGesturesToFile();
}

// Rewrites the whole file from Gestures and returns false if any step fails. The list in memory is
// unaffected either way.
bool UVornicOpenXRHandComponent::WriteGesturesToFile() const
{
	if (GesturesFilePath.IsEmpty())
	{
		return false;
	}
	TArray<TSharedPtr<FJsonValue>> List;
	for (const FOpenXRHandGesture& Gesture : Gestures)
	{
		TSharedPtr<FJsonObject> Entry = MakeShared<FJsonObject>();
		Entry->SetStringField(TEXT("gesture_name"), Gesture.GestureName);
		TArray<TSharedPtr<FJsonValue>> Locations;
		for (const FVector& Location : Gesture.Locations)
		{
			// Three decimals in the layout ParseLocation reads: 1.23456 is stored as X=1.235, so a
			// reloaded template can differ from the recorded one by up to 0.0005 per axis.
			Locations.Add(MakeShared<FJsonValueString>(FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), Location.X, Location.Y, Location.Z)));
		}
		Entry->SetArrayField(TEXT("locations"), Locations);
		List.Add(MakeShared<FJsonValueObject>(Entry));
	}
	TSharedPtr<FJsonObject> Root = MakeShared<FJsonObject>();
	Root->SetArrayField(TEXT("gestures"), List);
	FString Text;
	if (!FVornicRestAPI::JSONToString(Root, Text, false))
	{
		return false;
	}
	// Written beside the file and moved over it, so that a failed write keeps the old gestures.
	const FString Temporary = GesturesFilePath + TEXT(".tmp");
	if (!FFileHelper::SaveStringToFile(Text, *Temporary, FFileHelper::EEncodingOptions::ForceUTF8WithoutBOM))
	{
		UE_LOG(LogVornicHand, Warning, TEXT("Gestures file %s could not be written"), *GesturesFilePath);
		return false;
	}
	return IFileManager::Get().Move(*GesturesFilePath, *Temporary, true);
}

// A file that is missing, too large or not valid JSON gives an empty list, not an error, so the
// hand then works with computed gestures alone.
TArray<FOpenXRHandGesture> UVornicOpenXRHandComponent::LoadGestures() const
{
	TArray<FOpenXRHandGesture> Result;
	FString Text;
	if (FCappedFile::LoadText(GesturesFilePath, VornicHandLimits::MaxGesturesFileBytes.Get(), Text) != ECappedFileRead::Read)
	{
		return Result;
	}
	TSharedPtr<FJsonObject> Root;
	const TArray<TSharedPtr<FJsonValue>>* List = nullptr;
	if (!FVornicRestAPI::StringToJSON(Text, Root) || !Root.IsValid() || !Root->TryGetArrayField(TEXT("gestures"), List))
	{
		return Result;
	}
	for (const TSharedPtr<FJsonValue>& Value : *List)
	{
		const TSharedPtr<FJsonObject>* Entry = nullptr;
		// Entries that are not objects, and those beyond MaxGestures, are passed over while the
		// rest are still read.
		if (!Value.IsValid() || !Value->TryGetObject(Entry) || Result.Num() >= MaxGestures)
		{
			continue;
		}
		FOpenXRHandGesture Gesture;
		(*Entry)->TryGetStringField(TEXT("gesture_name"), Gesture.GestureName);
		const TArray<TSharedPtr<FJsonValue>>* Locations = nullptr;
		if ((*Entry)->TryGetArrayField(TEXT("locations"), Locations))
		{
			for (const TSharedPtr<FJsonValue>& Location : *Locations)
			{
				FString LocationText;
				FVector Parsed;
				// A location that does not parse is dropped, which leaves the template shorter.
				// GetCurrentGesture compares counts, so such a template does not match the hand it
				// was recorded from.
				if (Location.IsValid() && Location->TryGetString(LocationText) && ParseLocation(LocationText, Parsed))
				{
					Gesture.Locations.Add(Parsed);
				}
			}
		}
		Result.Add(MoveTemp(Gesture));
	}
	return Result;
}
