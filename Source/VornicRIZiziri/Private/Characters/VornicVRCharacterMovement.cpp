// The VR character's per-frame tracking, navigation modes, recentring, teleport and locomotion.
#include "AprilTag/VornicAprilTagPlacementSubsystem.h"
#include "Characters/VornicClientPoseLimits.h"
#include "Camera/CameraComponent.h"
#include "Camera/PlayerCameraManager.h"
#include "Characters/VornicController.h"
#include "Characters/VornicVRCharacter.h"

#include "GUI/VornicHubMenuGUIActor.h"
#include "Components/ArrowComponent.h"
#include "Components/CapsuleComponent.h"
#include "Engine/CollisionProfile.h"
#include "Engine/World.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/PlayerController.h"
#include "HAL/PlatformTime.h"
#include "HeadMountedDisplayFunctionLibrary.h"
#include "IXRTrackingSystem.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Interaction/VornicInteractionMode.h"
#include "Managers/VornicUIManager.h"
#include "MotionControllerComponent.h"
#include "Net/UnrealNetwork.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicGameInstance.h"
#include "TimerManager.h"
#include "VornicSentWithinWorld.h"

namespace
{
	// Device names are compared as whole FStrings, which ignores case but nothing else, so a
	// runtime that reports a longer or different name matches none of these.
	const TCHAR* const HMDTYPE_SteamVR = TEXT("SteamVR/OpenXR : lighthouse");
	const TCHAR* const HMDTYPE_MagicLeap = TEXT("MagicLeap");
	const TCHAR* const HMDTYPE_WindowsMixedReality = TEXT("Windows Mixed Reality");

	constexpr double PoseSendInterval = 0.01;
	// Added to LastPoseSendTime after a move, which puts that time in the future and holds back
	// the regular pose stream. A move at 10.0 s sets it to 10.3, and with the 0.01 s interval the
	// next regular send comes after 10.31 s.
	constexpr double PosePauseAfterMove = 0.3;
	// Pose changes below this (per component) are not sent.
	constexpr double PoseTolerance = 1.0e-4;
	constexpr float StickDeadZone = 0.2f;

	// Wraps any finite angle into the range above -180 up to and including 180, so that
	// differences can be compared by size. 270 becomes -90, -190 becomes 170, and -180 becomes
	// 180.
	float NormaliseAngle(float Angle)
	{
		Angle = FMath::Fmod(Angle, 360.0f);
		if (Angle < 0.0f)
		{
			Angle += 360.0f;
		}
		if (Angle > 180.0f)
		{
			Angle -= 360.0f;
		}
		return Angle;
	}

	// Without a game instance or UI manager this answers true while IsPortalUI answers false, so a
	// world without that UI blocks neither teleporting nor flying.
	bool IsSceneUI(const UWorld* World)
	{
		const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
		const UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr;
		return !UI || UI->GetUIMode() == EUIMode::eSCENE;
	}

	bool IsPortalUI(const UWorld* World)
	{
		const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
		const UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr;
		return UI && UI->GetUIMode() == EUIMode::ePORTAL;
	}

	float XRBaseYaw()
	{
		IXRTrackingSystem* XR = GetEngineXRSystem().Get();
		return XR ? float(XR->GetBaseRotation().Yaw) : 0.0f;
	}
}

// Gate for poses on both ends of the server calls. The NaN test comes first because comparisons
// with NaN would give meaningless answers further down. A zero or negative scale on any axis is
// refused, as is one above 1000.
bool AVornicVRCharacter::IsAcceptablePose(const FTransform& Transform)
{
	if (Transform.ContainsNaN() || !Transform.IsRotationNormalized())
	{
		return false;
	}
	const FVector Scale = Transform.GetScale3D();
	// Positions the server accepts from an owner, from the tracking origin or the world's.
	return Transform.GetLocation().GetAbsMax() <= VornicClientPoseLimits::MaxDistance() && Scale.GetMin() > 0.0 && Scale.GetMax() <= 1000.0;
}

// Falls back to a zero pose when the runtime reports numbers that are not finite, so callers that
// move the character or send poses can use the result without testing it again.
void AVornicVRCharacter::GetHeadsetPose(FRotator& OutRotation, FVector& OutPosition)
{
	UHeadMountedDisplayFunctionLibrary::GetOrientationAndPosition(OutRotation, OutPosition);
	if (OutRotation.ContainsNaN() || OutPosition.ContainsNaN())
	{
		OutRotation = FRotator::ZeroRotator;
		OutPosition = FVector::ZeroVector;
	}
}

bool AVornicVRCharacter::IsLighthouseOrMagicLeap() const
{
	return VRDeviceData.VRDeviceName == HMDTYPE_SteamVR || VRDeviceData.VRDeviceName == HMDTYPE_MagicLeap;
}

bool AVornicVRCharacter::IsOculusGo() const
{
	return VRDeviceData.AndroidVRType == EAndroidVRDeviceType::eOculusGo;
}

// Per frame --------------------------------------------------------------------------------------------

void AVornicVRCharacter::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	UpdateHMDTransform(DeltaSeconds);
	if (IsLocallyControlled())
	{
		CheckControllerTrackedStatus();
		if (OverlapComponent)
		{
			FVector View;
			FRotator ViewRotation;
			GetView(View, ViewRotation);
			// The volume hangs from the eyes. Outside fly mode its half height is 90, so a centre
			// 90 below the view puts its top at eye level; in fly mode the half height is 12.5 and
			// it is centred on the view. SetVRNavigationMode sets those sizes, so change both
			// places together.
			OverlapComponent->SetWorldLocation(VRNavigationMode == EVornicVRNavigationMode::eFly ? View : View - FVector(0.0, 0.0, 90.0));
			// The host's own pawn too: the call stores the place that the others' copies read. Like the
			// poses, it goes only when it moved, at most every 0.01 s.
			const FTransform Overlap = OverlapComponent->GetRelativeTransform();
			const double Now = GetWorld() ? GetWorld()->GetTimeSeconds() : 0.0;
			if ((!bOverlapSent || !Overlap.Equals(SentOverlap, PoseTolerance)) && Now - LastOverlapSendTime > PoseSendInterval)
			{
				Server_SendOverlapTransform(Overlap);
				bOverlapSent = true;
				SentOverlap = Overlap;
				LastOverlapSendTime = Now;
				++NumPoseSends;
			}
		}
		PlayPreviewTextureFade(DeltaSeconds);
		UpdateThumbstick();
		TickMRTrackingCheck();
		TickTeleportCheck();
		TickControllerProfileLog();
		if (!UVornicAprilTagPlacementSubsystem::SceneLocksToMarkers(GetWorld()))
		{
			ApplySticksForMode();
		}
		// The shown hub menu eases along in front of the view unless the user is dragging it.
		if (AVornicHubMenuGUIActor* Menu = GetHubMenu(); Menu && Menu->IsMenuShown() && !Menu->IsMovingGUI())
		{
			UpdateHubMenuTransform(DeltaSeconds);
		}
		for (const int32 Id : {RightHandId, LeftHandId})
		{
			const AVornicTransformNode* Held = InteractionHandler->GetGrabbed(Id);
			if (Held && Held->WasSimulatingPhysics())
			{
				UpdateHandPhysicsCalculations(Id);
			}
		}
	}
	// Unlike the block above, this loop also runs for characters that are not locally controlled;
	// the handler's enabled state for each hand decides whether there is work.
	for (const int32 Id : {RightHandId, LeftHandId})
	{
		if (InteractionHandler->IsInteractionEnabled(Id))
		{
			if (GetVRActor(Id))
			{
				UpdatePawnRotation(DeltaSeconds, Id);
			}
			UpdateScroll(DeltaSeconds, Id);
			UpdateIndicator(Id);
		}
	}
}

// Publishes the local user's head and hand poses. With authority the replicated fields are written
// directly every frame; a client goes through the server calls, and only when something moved and
// the interval has passed.
void AVornicVRCharacter::UpdateHMDTransform(float /*DeltaSeconds*/)
{
	if (!IsLocallyControlled())
	{
		return;
	}
	FRotator Head;
	FVector Position;
	UHeadMountedDisplayFunctionLibrary::GetOrientationAndPosition(Head, Position);
	const FTransform HMD(Head, Position, FVector::OneVector);
	// A runtime that reports a pose that is not a number sends nothing this frame.
	if (!IsAcceptablePose(HMD))
	{
		return;
	}
	const FTransform Left = LeftMotionControllerComp ? LeftMotionControllerComp->GetRelativeTransform() : FTransform::Identity;
	const FTransform Right = RightMotionControllerComp ? RightMotionControllerComp->GetRelativeTransform() : FTransform::Identity;
	if (HasAuthority())
	{
		ServerHMDTransform = HMD;
		ServerLeftMotionControllerTransform = Left;
		ServerRightMotionControllerTransform = Right;
		return;
	}
	UWorld* World = GetWorld();
	const double Now = World ? World->GetTimeSeconds() : 0.0;
	// The first send goes out whatever the poses are, because the Sent values mean nothing until
	// bPosesSent is set.
	const bool bMoved = !bPosesSent || !HMD.Equals(SentHMD, PoseTolerance) || !Left.Equals(SentLeftController, PoseTolerance)
		|| !Right.Equals(SentRightController, PoseTolerance);
	// Now minus LastPoseSendTime is negative while the pause after a teleport or recentre lasts,
	// so this one test serves both the rate limit and the pause.
	if (bMoved && Now - LastPoseSendTime > PoseSendInterval)
	{
		Server_SendHMDTransform(HMD);
		Server_SendMotionControllerTransform(Left, Right);
		RememberSentPoses(HMD, Left, Right);
		LastPoseSendTime = Now;
		++NumPoseSends;
	}
}

void AVornicVRCharacter::RememberSentPoses(const FTransform& HMD, const FTransform& Left, const FTransform& Right)
{
	bPosesSent = true;
	SentHMD = HMD;
	SentLeftController = Left;
	SentRightController = Right;
}

// Shows and hides each hand with its controller's tracking. Nothing happens until both hands have
// a controller component and an actor, which lets the second loop use the pointers unchecked.
void AVornicVRCharacter::CheckControllerTrackedStatus()
{
	for (const int32 Id : {RightHandId, LeftHandId})
	{
		if (!GetMotionController(Id) || !GetVRActor(Id))
		{
			return;
		}
	}
	for (const int32 Id : {RightHandId, LeftHandId})
	{
		UMotionControllerComponent* Controller = GetMotionController(Id);
		AVornicVRActor* Hand = GetVRActor(Id);
		// A status that is neither Tracked nor NotTracked, such as inertial only, fits neither
		// branch below and leaves the hand as it is, unless hand tracking is on. Calls to the
		// server go out only when visibility changes, not every frame.
		const ETrackingStatus Status = Controller->GetTrackingStatus();
		if (Status == ETrackingStatus::Tracked || Hand->bHandTrackingEnabled)
		{
			if (Hand->IsHidden())
			{
				Hand->SetActorHiddenInGame(false);
				Hand->Server_SetControllerVisibility(true);
			}
		}
		else if (Status == ETrackingStatus::NotTracked && !Hand->IsHidden())
		{
			Hand->SetActorHiddenInGame(true);
			Hand->bIsInteracting = false;
			Hand->Server_SetControllerVisibility(false);
			// A hidden hand must not keep hold of a node, so its grab ends together with its
			// visibility.
			if (InteractionHandler->IsGrabbing(Id))
			{
				InteractionHandler->EndGrab(Id);
			}
		}
	}
}

// Turns the stick values into height, walking or flying according to the navigation mode.
// Teleport, desktop walking and eInvalid fall to the default and ignore the sticks here.
void AVornicVRCharacter::ApplySticksForMode()
{
	const FVector LeftStick = GetThumbValue(LeftHandId);
	const FVector RightStick = GetThumbValue(RightHandId);
	// While the hub menu takes the pointers the sticks neither walk nor fly.
	const AVornicHubMenuGUIActor* Menu = GetHubMenu();
	const bool bMenuActive = Menu && Menu->bGUIActive;
	switch (VRNavigationMode)
	{
	case EVornicVRNavigationMode::eMRCoLoc:
		for (const double Y : {LeftStick.Y, RightStick.Y})
		{
			if (Y != 0.0)
			{
				FVector Origin = OriginComponent->GetRelativeLocation();
				// The stick value is added once per frame, not scaled by frame time: an origin at
				// 149.5 with the stick at 1.0 would reach 150.5 and is held at 150. The server
				// clamps to the same range again.
				Origin.Z = FMath::Clamp(Origin.Z + Y, -100.0, 150.0);
				Server_UpdateVRCharacterHeight(Origin);
			}
		}
		break;
	case EVornicVRNavigationMode::eVRWalk:
		if (!bMenuActive && bVRWalking)
		{
			if (FMath::Abs(LeftStick.Y) > StickDeadZone)
			{
				MoveCharacterForward(float(LeftStick.Y));
			}
			if (FMath::Abs(LeftStick.X) > StickDeadZone)
			{
				MoveCharacterRight(float(LeftStick.X));
			}
		}
		break;
	case EVornicVRNavigationMode::eFly:
		if (!bMenuActive && !IsPortalUI(GetWorld()))
		{
			const AVornicVRActor* Left = GetVRActor(LeftHandId);
			if (LeftStick.Y != 0.0 && Left && Left->ArcDirection)
			{
				// Flight follows where the left hand points, not where the head looks.
				MoveCharacterDirection(Left->ArcDirection->GetForwardVector(), float(LeftStick.Y));
			}
			// A stick at rest stops the flight each frame instead of letting it coast. On the
			// devices EndWalk_FlyVR checks for, this also asks for eInvalid, after which this case
			// is no longer reached until fly mode is set again.
			if (FMath::Abs(LeftStick.Y) <= StickDeadZone)
			{
				EndWalk_FlyVR(LeftHandId);
			}
			if (LeftStick.X != 0.0)
			{
				// The qualified name calls the base class version directly, without virtual
				// dispatch. A third of the stick value is passed, so 0.9 becomes 0.3.
				AVornicCommonCharacter::TurnRate(float(LeftStick.X) / 3.0f);
			}
		}
		break;
	default:
		break;
	}
}

// Pose calls -------------------------------------------------------------------------------------------

bool AVornicVRCharacter::Server_SendHMDTransform_Validate(FTransform HMDTransform)
{
	// The engine drops the connection of a client whose call fails validation, so the sending side
	// has to filter bad headset poses itself, as UpdateHMDTransform and GetHeadsetPose do.
	return IsAcceptablePose(HMDTransform);
}

void AVornicVRCharacter::Server_SendHMDTransform_Implementation(FTransform HMDTransform)
{
	// Repeated because a direct call to the implementation does not go through the validate
	// function.
	if (!IsAcceptablePose(HMDTransform))
	{
		return;
	}
	CameraComponent->SetRelativeTransform(HMDTransform);
	// Setting the component moves the server's copy; storing the field is what carries the pose on
	// to the other machines, where OnRep_ServerHMDTransform applies it.
	ServerHMDTransform = HMDTransform;
}

bool AVornicVRCharacter::Server_SendMotionControllerTransform_Validate(FTransform LeftMotion, FTransform RightMotion)
{
	return IsAcceptablePose(LeftMotion) && IsAcceptablePose(RightMotion);
}

void AVornicVRCharacter::Server_SendMotionControllerTransform_Implementation(FTransform LeftMotion, FTransform RightMotion)
{
	// The two hands are taken or refused together, so one bad pose also discards the good one.
	if (!IsAcceptablePose(LeftMotion) || !IsAcceptablePose(RightMotion))
	{
		return;
	}
	if (LeftMotionControllerComp)
	{
		LeftMotionControllerComp->SetRelativeTransform(LeftMotion);
	}
	if (RightMotionControllerComp)
	{
		RightMotionControllerComp->SetRelativeTransform(RightMotion);
	}
	ServerLeftMotionControllerTransform = LeftMotion;
	ServerRightMotionControllerTransform = RightMotion;
}

bool AVornicVRCharacter::Server_SendOverlapTransform_Validate(FTransform HMDTransform)
{
	return IsAcceptablePose(HMDTransform);
}

void AVornicVRCharacter::Server_SendOverlapTransform_Implementation(FTransform HMDTransform)
{
	if (!IsAcceptablePose(HMDTransform))
	{
		return;
	}
	if (OverlapComponent)
	{
		OverlapComponent->SetRelativeTransform(HMDTransform);
	}
	ServerOverlapCapsuleTransform = HMDTransform;
}

bool AVornicVRCharacter::Server_SendVRPawnTransform_Validate(FVector Location, FRotator Rotation)
{
	// A transform built from rotation and location has scale one, so only the location limit and
	// the finite number test can refuse this call.
	return IsAcceptablePose(FTransform(Rotation, Location));
}

void AVornicVRCharacter::Server_SendVRPawnTransform_Implementation(FVector Location, FRotator Rotation)
{
	if (IsAcceptablePose(FTransform(Rotation, Location)))
	{
		// No sweep is made: the pawn is put at the place even when something stands in between.
		SetActorLocationAndRotation(Location, Rotation, false, nullptr, ETeleportType::None);
	}
}

bool AVornicVRCharacter::Server_UpdateVRCharacterHeight_Validate(FVector OriginComponentRelativeLoc)
{
	return !OriginComponentRelativeLoc.ContainsNaN();
}

void AVornicVRCharacter::Server_UpdateVRCharacterHeight_Implementation(FVector OriginComponentRelativeLoc)
{
	if (OriginComponentRelativeLoc.ContainsNaN())
	{
		return;
	}
	OriginComponentRelativeLoc = VornicSentWithinWorld::HeldPlace(*this, OriginComponentRelativeLoc);
	// The clamp comes after HeldPlace so that the final height is in range whatever that returns.
	// A height out of range is corrected rather than refused: a result of 400 would become 150.
	OriginComponentRelativeLoc.Z = FMath::Clamp(OriginComponentRelativeLoc.Z, -100.0, 150.0);
	Multicast_UpdateVRCharacterHeight(OriginComponentRelativeLoc);
}

void AVornicVRCharacter::Multicast_UpdateVRCharacterHeight_Implementation(FVector OriginComponentRelativeLoc)
{
	OriginComponent->SetRelativeLocation(OriginComponentRelativeLoc);
}

// In C++ the engine does not call this on the server when the field is assigned there, which is
// why the server call sets the component itself.
void AVornicVRCharacter::OnRep_ServerHMDTransform()
{
	CameraComponent->SetRelativeTransform(ServerHMDTransform);
}

void AVornicVRCharacter::OnRep_ServerOverlapCapsuleTransform()
{
	if (OverlapComponent)
	{
		OverlapComponent->SetRelativeTransform(ServerOverlapCapsuleTransform);
	}
}

void AVornicVRCharacter::OnRep_ServerMotionControllerTransform()
{
	if (LeftMotionControllerComp)
	{
		LeftMotionControllerComp->SetRelativeTransform(ServerLeftMotionControllerTransform);
	}
	if (RightMotionControllerComp)
	{
		RightMotionControllerComp->SetRelativeTransform(ServerRightMotionControllerTransform);
	}
}

// Sends everything at once, skipping both the tolerance and the interval. The poses are remembered
// so that the regular stream does not repeat them, but LastPoseSendTime is left alone: a caller
// that wants the stream to pause has to move it forward itself.
void AVornicVRCharacter::SendPosesNow()
{
	FRotator Head;
	FVector Position;
	GetHeadsetPose(Head, Position);
	const FTransform HMD(Head, Position, FVector::OneVector);
	const FTransform Left = LeftMotionControllerComp ? LeftMotionControllerComp->GetRelativeTransform() : FTransform::Identity;
	const FTransform Right = RightMotionControllerComp ? RightMotionControllerComp->GetRelativeTransform() : FTransform::Identity;
	Server_SendHMDTransform(HMD);
	Server_SendMotionControllerTransform(Left, Right);
	RememberSentPoses(HMD, Left, Right);
	Server_SendVRPawnTransform(GetActorLocation(), GetActorRotation());
}

// Navigation modes ---------------------------------------------------------------------------------------

void AVornicVRCharacter::Server_SetVRNavigationMode_Implementation(EVornicVRNavigationMode NewMode)
{
	// The value arrives from a client and may be any byte. eInvalid itself has to pass, because
	// EndWalk_FlyVR asks for it to park the sticks.
	if (uint8(NewMode) > uint8(EVornicVRNavigationMode::eInvalid))
	{
		return;
	}
	Clients_SetVRNavigationMode(NewMode);
}

void AVornicVRCharacter::Clients_SetVRNavigationMode_Implementation(EVornicVRNavigationMode NewMode)
{
	SetVRNavigationMode(NewMode);
}

// Switches movement, interactions, collision and the overlap volume to a new mode. The steps
// depend on order: the switch still needs the old mode in VRNavigationMode, the shared steps after
// it use the new one.
void AVornicVRCharacter::SetVRNavigationMode(EVornicVRNavigationMode NewMode)
{
	if (NewMode == VRNavigationMode)
	{
		return;
	}
	UCharacterMovementComponent* Movement = GetCharacterMovement();
	auto LeaveFlying = [this, Movement] {
		// Reads the mode being left. bVRFlyMode is cleared only when that mode is eFly; coming
		// from eInvalid, where flight is parked, the flag keeps its value.
		if (VRNavigationMode == EVornicVRNavigationMode::eFly)
		{
			bVRFlyMode = false;
			if (Movement)
			{
				Movement->bCheatFlying = false;
				Movement->SetMovementMode(MOVE_Walking);
			}
		}
		if (Movement)
		{
			Movement->bCheatFlying = false;
			Movement->SetMovementMode(MOVE_Walking);
		}
	};
	auto HandsOnly = [this] {
		InteractionHandler->SetInteractions({RightHandId, LeftHandId});
		InteractionHandler->RemoveInteractions({0, 2});
	};
	bool bWalkingTail = false;
	switch (NewMode)
	{
	case EVornicVRNavigationMode::eTeleport:
	case EVornicVRNavigationMode::eVRWalk:
		LeaveFlying();
		// The desktop dot cursor of walking mode goes when the hands point again.
		if (NewMode == EVornicVRNavigationMode::eTeleport)
		{
			ShowDotCursor(false, FColor::White);
		}
		HandsOnly();
		bWalkingTail = true;
		break;
	case EVornicVRNavigationMode::eWalk:
		LeaveFlying();
		InteractionHandler->SetInteractions({0, 2, RightHandId, LeftHandId});
		InteractionHandler->SetInteractionFlags(2, 0);
		bWalkingTail = true;
		break;
	case EVornicVRNavigationMode::eFly:
		ShowDotCursor(false, FColor::White);
		HandsOnly();
		if (Movement)
		{
			// With bCheatFlying set, the movement component drops its velocity as soon as there is
			// no input, so the user does not drift on.
			Movement->bCheatFlying = true;
			Movement->SetMovementMode(MOVE_Flying);
			// An eighth of the walking value, for a gentler start in the air. The walking modes
			// put 2048 back below; eInvalid does not, so a parked flight keeps 256.
			Movement->MaxAcceleration = 256.0f;
		}
		SetVRFlyMode(true);
		GetCapsuleComponent()->SetCollisionProfileName(UCollisionProfile::Pawn_ProfileName);
		break;
	case EVornicVRNavigationMode::eMRCoLoc:
		EndTeleportVR(0);
		EndWalk_FlyVR(0);
		break;
	default:
		break;
	}
	if (bWalkingTail)
	{
		if (Movement)
		{
			Movement->SetMovementMode(MOVE_Walking);
			Movement->MaxAcceleration = 2048.0f;
		}
		GetCapsuleComponent()->SetCollisionProfileName(UCollisionProfile::Pawn_ProfileName);
	}
	// Must stay after the switch, since LeaveFlying compares against the old mode.
	VRNavigationMode = NewMode;
	if (UCapsuleComponent* Capsule = Cast<UCapsuleComponent>(OverlapComponent))
	{
		// These half heights belong with the placement in Tick, which centres the volume on the
		// view in fly mode and 90 below it otherwise. Passing true refreshes overlaps at once.
		Capsule->SetCapsuleHalfHeight(NewMode == EVornicVRNavigationMode::eFly ? 12.5f : 90.0f, true);
	}
	if (Movement)
	{
		// Speed built up in the old mode must not carry over into the new one.
		Movement->StopMovementImmediately();
	}
	if (InteractionHandler->GetInteractionMode())
	{
		InteractionHandler->GetInteractionMode()->SetEnabled(false);
		InteractionHandler->GetInteractionMode()->SetEnabled(true);
	}
}

// Changes the flag and the movement component but not VRNavigationMode; BeginWalk_FlyVR or
// EndWalk_FlyVR later asks for eFly if the mode does not match the flag.
void AVornicVRCharacter::SetVRFlyMode(bool bFly)
{
	bVRFlyMode = bFly;
	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		Movement->bCheatFlying = bFly;
		Movement->SetMovementMode(bFly ? MOVE_Flying : MOVE_Walking);
	}
}

void AVornicVRCharacter::ToggleVRWalking(bool bWalk)
{
	// Switching walking off asks for teleport mode, which would end a flight, so the request is
	// ignored while flying.
	if (bVRFlyMode && !bWalk)
	{
		return;
	}
	if (bWalk)
	{
		// While walking, the left hand steers and BeginTeleportVR refuses it, so an arc it already
		// shows is taken away first.
		CancelTeleportVR(LeftHandId);
	}
	bVRWalking = bWalk;
	Server_SetVRNavigationMode(bWalk ? EVornicVRNavigationMode::eVRWalk : EVornicVRNavigationMode::eTeleport);
}

// Recentring and the mixed-reality floor -----------------------------------------------------------------

void AVornicVRCharacter::SnapCapsuleToHMD()
{
	if (IsOculusGo())
	{
		Server_SendOriginComponentTransform(FTransform::Identity);
		OriginComponent->SetRelativeLocation(FVector::ZeroVector);
	}
}

void AVornicVRCharacter::SetVROriginOffset(const FVector2D& Offset)
{
	if (Offset.ContainsNaN())
	{
		return;
	}
	// Only X and Y are replaced. Z holds the height that the sticks set in eMRCoLoc mode and has
	// to survive recentring and teleports.
	const FVector Current = OriginComponent->GetRelativeLocation();
	OriginComponent->SetRelativeLocation(FVector(Offset.X, Offset.Y, Current.Z));
	// The other machines place this user's tracking space from the replicated origin.
	if (HasAuthority())
	{
		ServerOriginComponentTransform = OriginComponent->GetRelativeTransform();
	}
	else
	{
		Server_SendOriginComponentTransform(OriginComponent->GetRelativeTransform());
	}
}

// Places the user at a position and turns them to a view. The yaw goes to the root, while the
// head's pitch and roll stay on the camera: a view yaw of 90 with the head at pitch 10 and yaw 30
// gives root yaw 90 and camera pitch 10, yaw 0.
void AVornicVRCharacter::SetPositionAndView(const FVector& NewPosition, const FRotator& NewView)
{
	if (NewPosition.ContainsNaN() || NewView.ContainsNaN())
	{
		return;
	}
	FRotator Head;
	FVector Position;
	// Read before the reset below, which changes what the headset reports.
	GetHeadsetPose(Head, Position);
	SetCharacterView(NewView);
	GetRootComponent()->SetWorldRotation(FRotator(0.0, NewView.Yaw, 0.0));
	CameraComponent->SetRelativeRotation(FRotator(Head.Pitch, 0.0, Head.Roll));
	SnapCapsuleToHMD();
	SetVROriginOffset(FVector2D::ZeroVector);
	UHeadMountedDisplayFunctionLibrary::ResetOrientationAndPosition(0.0f);
	FVector Location = NewPosition;
	// When no floor is found, Location keeps NewPosition, so the result needs no check.
	SnapRootToSceneFloorMR(NewPosition + FVector(0.0, 0.0, 180.0), Location);
	SetActorLocation(Location, false);
	// On a server acting for a remote user the headset pose read here is not that user's, so
	// nothing is sent; the owner's machine does it through the client call.
	if (!HasAuthority() || IsLocallyControlled())
	{
		SendPosesNow();
	}
	if (UWorld* World = GetWorld())
	{
		LastPoseSendTime = World->GetTimeSeconds() + PosePauseAfterMove;
	}
	// The owner's machine recentres too; without a connection to it the call would run here again
	// (the placement is applied already).
	if (HasAuthority() && !IsLocallyControlled() && GetNetConnection() != nullptr)
	{
		Client_SetPositionAndView(NewPosition, NewView);
	}
}

void AVornicVRCharacter::Client_SetPositionAndView_Implementation(FVector NewPosition, FRotator NewView)
{
	if (HasAuthority() && !IsLocallyControlled())
	{
		return;
	}
	SetPositionAndView(NewPosition, NewView);
}

// Looks for the scene floor below Start and writes only the Z of OutLocation, and only when it
// returns true. From Start Z 180 the trace ends at -220. A hit at 20 with the origin at -30 gives
// Z 50, which puts the tracking origin on the floor; a hit at 140 lies only 40 below Start and is
// rejected.
bool AVornicVRCharacter::SnapRootToSceneFloorMR(const FVector& Start, FVector& OutLocation) const
{
	const AVornicController* Controller = GetSimController();
	UWorld* World = GetWorld();
	if (!IsLocallyControlled() || !World || !Controller || !Controller->GetMultiPlayerNavMRModeOption() || Start.ContainsNaN())
	{
		return false;
	}
	FCollisionQueryParams Params(FName(TEXT("VornicMRFloor")), false, this);
	FHitResult Hit;
	if (!World->LineTraceSingleByChannel(Hit, Start, Start - FVector(0.0, 0.0, 400.0), ECC_Visibility, Params) || Start.Z - Hit.ImpactPoint.Z <= 50.0)
	{
		return false;
	}
	OutLocation.Z = Hit.ImpactPoint.Z - OriginComponent->GetRelativeLocation().Z;
	return true;
}

// Works out the world view from the tracked head pose, the origin's offset and the root. With the
// root at (100, 0, 0) and yaw 90, an origin offset of (10, 0, 0) and the head at (0, 0, 160), the
// origin lands at (100, 10, 0) and the view at (100, 10, 160).
void AVornicVRCharacter::GetView(FVector& OutLocation, FRotator& OutRotation) const
{
	FRotator Head;
	FVector Position;
	GetHeadsetPose(Head, Position);
	const USceneComponent* Root = GetRootComponent();
	if (!Root)
	{
		OutLocation = Position;
		OutRotation = Head;
		return;
	}
	const FTransform RootWorld = Root->GetComponentTransform();
	const FVector OriginWorld = RootWorld.GetLocation() + RootWorld.GetRotation().RotateVector(RootWorld.GetScale3D() * OriginComponent->GetRelativeLocation());
	const FTransform OriginPlacement(RootWorld.GetRotation(), OriginWorld, RootWorld.GetScale3D());
	// Unreal applies the left transform first: head pose within tracking space, then tracking
	// space into the world. The reverse order would give another place.
	const FTransform View = FTransform(Head, Position) * OriginPlacement;
	OutLocation = View.GetLocation();
	OutRotation = View.Rotator();
}

// Teleport ------------------------------------------------------------------------------------------------

void AVornicVRCharacter::SwitchTeleporterOff(AVornicVRActor* Hand)
{
	// ExecuteTeleport may pass null here when the hand was destroyed during the delay.
	if (IsValid(Hand))
	{
		Hand->DeactivateTeleporter();
	}
}

// Restores flight after a teleport or an attempt at one. Clearing the resume flag here keeps it
// from acting a second time.
void AVornicVRCharacter::ResumeFlying()
{
	bVRFlyMode = true;
	bResumeFlyingAfterTeleport = false;
	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		Movement->bCheatFlying = true;
		Movement->SetMovementMode(MOVE_Flying);
	}
}

void AVornicVRCharacter::BeginTeleportVR_Input(int32 InteractionId)
{
	bTeleportInputHeld = true;
	BeginTeleportVR(InteractionId);
}

void AVornicVRCharacter::EndTeleportVR_Input(int32 InteractionId)
{
	bTeleportInputHeld = false;
	EndTeleportVR(InteractionId);
}

void AVornicVRCharacter::BeginTeleportVR(int32 InteractionId)
{
	// The left hand is refused while walking because its stick steers then.
	if (bUserAttached || !bCanTeleport || (InteractionId == LeftHandId && bVRWalking) || !IsSceneUI(GetWorld())
		|| InteractionHandler->IsTargetingMovementBlockingGUI(InteractionId))
	{
		return;
	}
	AVornicVRActor* Hand = GetVRActor(InteractionId);
	const AVornicVRActor* Other = GetVRActor(InteractionId == RightHandId ? LeftHandId : RightHandId);
	// Both hands must exist, and only one may aim at a time.
	if (!Hand || !Other || Other->bTeleporterActive)
	{
		return;
	}
	FHandState& State = HandState(InteractionId);
	State.TurnVector = FVector2D(State.Thumb.X, State.Thumb.Y);
	const bool bGestureDevice = IsLighthouseOrMagicLeap() || IsOculusGo();
	// Thumb.Z above zero means the stick is touched. X 0.7 with Y 0.5 has length 0.86 and counts
	// as a flick; X 0.7 with Y 0.2 has length 0.73 and still aims, as does X 0.5 with Y 0.8.
	if (bUseTrackpadTeleport && bGestureDevice && State.Thumb.Z > 0.0 && FMath::Abs(State.Thumb.X) > 0.6
		&& FMath::Sqrt(State.Thumb.X * State.Thumb.X + State.Thumb.Y * State.Thumb.Y) > 0.8)
	{
		// A sideways flick of the touched stick turns instead of aiming.
		State.TurnValue = 0.0f;
		State.bTurnFlag = true;
		return;
	}
	Hand->ActivateTeleporter();
}

void AVornicVRCharacter::EndTeleportVR(int32 InteractionId)
{
	if (bUserAttached)
	{
		return;
	}
	if ((InteractionId == LeftHandId && bVRWalking) || !IsSceneUI(GetWorld()))
	{
		// The release may not teleport here, so it only takes the arc away.
		CancelTeleportVR(InteractionId);
		return;
	}
	if (bVRFlyMode)
	{
		// Flight is suspended so that the landing happens in walking mode; the resume flag
		// remembers to restore it, and each way out below either resumes or passes that on to the
		// teleport.
		bVRFlyMode = false;
		bResumeFlyingAfterTeleport = true;
		if (UCharacterMovementComponent* Movement = GetCharacterMovement())
		{
			Movement->bCheatFlying = false;
			Movement->SetMovementMode(MOVE_Walking);
		}
	}
	if (VRNavigationMode != EVornicVRNavigationMode::eTeleport)
	{
		Server_SetVRNavigationMode(EVornicVRNavigationMode::eTeleport);
	}
	if (AVornicVRActor* Hand = GetVRActor(InteractionId); Hand && Hand->bTeleporterActive)
	{
		EnableGravity(true);
		StartTelportation(Hand);
	}
	// No teleport follows: fly on now. Left set, the resume flag would make a later teleport, made
	// while walking, start flying.
	else if (bResumeFlyingAfterTeleport)
	{
		ResumeFlying();
	}
	// Any id other than the left hand's uses the right hand's state, including the 0 that
	// SetVRNavigationMode passes.
	const int32 Key = InteractionId == LeftHandId ? LeftHandId : RightHandId;
	FHandState& State = HandState(Key);
	State.TurnVector = FVector2D(State.Thumb.X, State.Thumb.Y);
	if (IsLighthouseOrMagicLeap() || IsOculusGo())
	{
		State.TurnValue = 0.0f;
		State.bTurnFlag = false;
	}
}

void AVornicVRCharacter::CancelTeleportVR(int32 InteractionId)
{
	// Once the screen is fading, the pending ExecuteTeleport still needs the hand's target and
	// switches the arc off itself.
	if (bTeleportInProgress)
	{
		return;
	}
	AVornicVRActor* Hand = GetVRActor(InteractionId);
	if (Hand && Hand->bTeleporterActive)
	{
		SwitchTeleporterOff(Hand);
	}
}

// Fades the view to black and leaves the move to ExecuteTeleport 0.01 s later, so the jump is not
// seen.
void AVornicVRCharacter::StartTelportation(AVornicVRActor* Hand)
{
	if (bTeleportInProgress || !IsValid(Hand))
	{
		return;
	}
	if (!(Hand->bValidTeleportGround && Hand->bTeleportTraceHit))
	{
		SwitchTeleporterOff(Hand);
		if (bResumeFlyingAfterTeleport)
		{
			ResumeFlying();
		}
		return;
	}
	// Stays set until ExecuteTeleport runs, and meanwhile blocks a second start and any cancel.
	bTeleportInProgress = true;
	const APlayerController* Player = Cast<APlayerController>(GetController());
	if (Player && Player->PlayerCameraManager)
	{
		// The last argument holds the black after the fade ends; ExecuteTeleport has to fade back
		// in on each of its paths.
		Player->PlayerCameraManager->StartCameraFade(0.0f, 1.0f, 0.01f, FLinearColor::Black, false, true);
	}
	UWorld* World = GetWorld();
	if (!World)
	{
		bTeleportInProgress = false;
		return;
	}
	// The character or the hand may be destroyed before the timer fires. Without the character
	// nothing runs; without the hand, ExecuteTeleport gets null and takes its failure path.
	TWeakObjectPtr<AVornicVRCharacter> Weak(this);
	TWeakObjectPtr<AVornicVRActor> WeakHand(Hand);
	FTimerHandle Handle;
	World->GetTimerManager().SetTimer(Handle, FTimerDelegate::CreateLambda([Weak, WeakHand] {
		if (AVornicVRCharacter* Self = Weak.Get())
		{
			Self->ExecuteTeleport(WeakHand.Get());
		}
	}), 0.01f, false);
}

void AVornicVRCharacter::ExecuteTeleport(AVornicVRActor* InTeleportActor)
{
	bTeleportInProgress = false;
	const APlayerController* Player = Cast<APlayerController>(GetController());
	APlayerCameraManager* Camera = Player ? Player->PlayerCameraManager : nullptr;
	// Tested again because the hand's target may have changed during the delay.
	if (!IsValid(InTeleportActor) || !(InTeleportActor->bValidTeleportGround && InTeleportActor->bTeleportTraceHit)
		|| InTeleportActor->TeleportLocation.ContainsNaN())
	{
		SwitchTeleporterOff(InTeleportActor);
		if (Camera)
		{
			Camera->StartCameraFade(1.0f, 0.0f, 0.01f, FLinearColor::Black, false, true);
		}
		// As when no teleport starts: the flight resumes now, not at some later teleport.
		if (bResumeFlyingAfterTeleport)
		{
			ResumeFlying();
		}
		return;
	}
	SnapCapsuleToHMD();
	FRotator Head;
	FVector Position;
	GetHeadsetPose(Head, Position);
	const float RootYaw = float(GetRootComponent()->GetComponentRotation().Yaw);
	// The head's yaw is added and taken off again, so it does not alter the result: root 30, head
	// 20 and teleport rotation 90 give 140 - 20 = 120.
	const float Yaw = float(float(RootYaw + float(Head.Yaw) + float(InTeleportActor->TeleportRotation.Yaw)) - float(Head.Yaw));
	SetCharacterView(FRotator(0.0, Yaw, 0.0));
	// Shifts the tracking origin so that the head stands over the root, and so over the target: a
	// head at (30, -20) gives an origin of (-30, 20).
	SetVROriginOffset(FVector2D(-Position.X, -Position.Y));
	// The target is on the ground while the actor's location is the capsule's centre, so the
	// destination is raised by the half height.
	const double Height = IsOculusGo() ? 180.0 : GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
	// A capsule standing exactly on the target touches it; the engine's check counts that as
	// blocked, so the spot is tried again a hair higher.
	const FVector Destination = InTeleportActor->TeleportLocation + FVector(0.0, 0.0, Height);
	if (!TeleportTo(Destination, FRotator(0.0, Yaw, 0.0)))
	{
		TeleportTo(Destination + FVector(0.0, 0.0, 2.0), FRotator(0.0, Yaw, 0.0));
	}
	// Sent after the move, so the server receives the new location rather than the old one.
	SendPosesNow();
	if (InteractionHandler)
	{
		InteractionHandler->FixSceneBuildingTeleportTarget();
	}
	if (Camera)
	{
		Camera->StartCameraFade(1.0f, 0.0f, 0.01f, FLinearColor::Black, false, true);
	}
	SwitchTeleporterOff(InTeleportActor);
	if (UWorld* World = GetWorld())
	{
		LastPoseSendTime = World->GetTimeSeconds() + PosePauseAfterMove;
	}
	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		// Keeps the movement component from reading the jump as a very high velocity.
		Movement->bJustTeleported = true;
	}
	if (bResumeFlyingAfterTeleport)
	{
		ResumeFlying();
	}
	TeleportYawDeadline = FPlatformTime::Seconds() + 0.5;
	TeleportYawTarget = Yaw;
	TeleportYawBase = XRBaseYaw();
}

// For half a second after a teleport, holds the facing at the wanted yaw in case something else
// turns the controller. The time is platform time, so pausing or slowing the game does not stretch
// it.
void AVornicVRCharacter::TickTeleportCheck()
{
	AController* Controller = GetController();
	if (TeleportYawDeadline <= 0.0 || !Controller)
	{
		return;
	}
	// A change in the tracking system's base yaw since the teleport is carried along. A target of
	// 170 with a base moved by 20 gives 190, wrapped to -170; a control yaw of 175 then differs by
	// -15 and is corrected.
	const float Drift = GetEngineXRSystem().IsValid() ? NormaliseAngle(XRBaseYaw() - TeleportYawBase) : 0.0f;
	const float Expected = NormaliseAngle(TeleportYawTarget + Drift);
	if (FMath::Abs(NormaliseAngle(float(Controller->GetControlRotation().Yaw) - Expected)) > 1.0f)
	{
		Controller->SetControlRotation(FRotator(0.0, Expected, 0.0));
		SetActorRotation(FRotator(0.0, Expected, 0.0));
	}
	// Checked after the correction, so even a frame longer than the whole window corrects once.
	if (FPlatformTime::Seconds() >= TeleportYawDeadline)
	{
		TeleportYawDeadline = 0.0;
	}
}

// Walking and flying --------------------------------------------------------------------------------------

void AVornicVRCharacter::MoveCharacterForward(float Value)
{
	if (!bCanWalk)
	{
		return;
	}
	UCharacterMovementComponent* Movement = GetCharacterMovement();
	if (Movement && Movement->GravityScale == 0.0f)
	{
		EnableGravity(true);
	}
	const float V = !FMath::IsFinite(Value) || FMath::Abs(Value) < 0.1f ? 0.0f : Value;
	const FRotator Camera = CameraComponent->GetComponentRotation();
	// On foot only the yaw counts; otherwise looking down by 60 degrees would leave half of the
	// input pointing along the ground. In flight the full view direction is used.
	const FRotator Reference = bVRFlyMode ? Camera : FRotator(0.0, Camera.Yaw, 0.0);
	AddMovementInput(Reference.RotateVector(FVector::ForwardVector), V);
}

void AVornicVRCharacter::MoveCharacterRight(float Value)
{
	if (!bCanStrafe)
	{
		return;
	}
	UCharacterMovementComponent* Movement = GetCharacterMovement();
	if (Movement && Movement->GravityScale == 0.0f)
	{
		EnableGravity(true);
	}
	// Strafing needs a firmer push than walking forward: 0.3 passes the dead zone in
	// ApplySticksForMode but becomes 0 here.
	const float V = !FMath::IsFinite(Value) || FMath::Abs(Value) < 0.4f ? 0.0f : Value;
	const FRotator Camera = CameraComponent->GetComponentRotation();
	const FRotator Reference = bVRFlyMode ? Camera : FRotator(0.0, Camera.Yaw, 0.0);
	AddMovementInput(Reference.RotateVector(FVector::RightVector), V);
}

void AVornicVRCharacter::MoveCharacterDirection(const FVector& Direction, float Value)
{
	if (Value == 0.0f || !FMath::IsFinite(Value) || Direction.ContainsNaN())
	{
		return;
	}
	AddMovementInput(Direction, Value);
	// Poses go out with each movement call and the regular stream is pushed back below, so during
	// steady flight the server's updates come from here.
	SendPosesNow();
	if (UWorld* World = GetWorld())
	{
		LastPoseSendTime = World->GetTimeSeconds() + PosePauseAfterMove;
	}
}

// Brings the navigation mode back in line with the flags when a stick movement begins, for example
// after EndWalk_FlyVR parked it at eInvalid. Flying takes precedence over walking.
void AVornicVRCharacter::BeginWalk_FlyVR(int32 /*InteractionId*/)
{
	if (bVRFlyMode)
	{
		if (VRNavigationMode != EVornicVRNavigationMode::eFly)
		{
			Server_SetVRNavigationMode(EVornicVRNavigationMode::eFly);
		}
	}
	else if (bVRWalking && IsSceneUI(GetWorld()) && VRNavigationMode != EVornicVRNavigationMode::eVRWalk)
	{
		SetVRNavigationMode(EVornicVRNavigationMode::eVRWalk);
	}
}

// Stops the movement when the stick is let go but keeps bVRFlyMode and bVRWalking, so that
// BeginWalk_FlyVR knows what to take up again.
void AVornicVRCharacter::EndWalk_FlyVR(int32 /*InteractionId*/)
{
	UCharacterMovementComponent* Movement = GetCharacterMovement();
	const FString& Device = VRDeviceData.VRDeviceName;
	if (bVRFlyMode)
	{
		if (VRNavigationMode != EVornicVRNavigationMode::eFly)
		{
			Server_SetVRNavigationMode(EVornicVRNavigationMode::eFly);
		}
		if (Movement)
		{
			Movement->StopMovementImmediately();
		}
		if (Device == HMDTYPE_SteamVR || Device == HMDTYPE_WindowsMixedReality || Device == HMDTYPE_MagicLeap || IsOculusGo())
		{
			// Parks the mode: ApplySticksForMode ignores the sticks in eInvalid.
			Server_SetVRNavigationMode(EVornicVRNavigationMode::eInvalid);
		}
	}
	else if (bVRWalking && IsSceneUI(GetWorld()))
	{
		if (VRNavigationMode != EVornicVRNavigationMode::eVRWalk)
		{
			SetVRNavigationMode(EVornicVRNavigationMode::eVRWalk);
		}
		if (Movement)
		{
			Movement->StopMovementImmediately();
		}
		// The walking branch parks on fewer devices than the flying one, and sets the mode locally
		// instead of asking the server.
		if (IsLighthouseOrMagicLeap())
		{
			SetVRNavigationMode(EVornicVRNavigationMode::eInvalid);
		}
	}
}
