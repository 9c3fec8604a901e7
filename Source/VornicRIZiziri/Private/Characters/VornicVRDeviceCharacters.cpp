/*
 * Gives four headset pawns their input bindings, stick turning, teleporting, panel scrolling and
 * re-centring. The stick handling sits in one AVornicVRCharacter method,
 * UpdateStickTurnAndTeleport; a device's UpdatePawnRotation builds an FVornicStickTurnRules with
 * its differences and passes it on. What must last between calls is kept per hand in arrays
 * indexed by slot, 0 for right and 1 for left: a cooldown, the turn still to be eased in and a
 * flag for a teleport asked for by stick. ScrollPointedPanel uses the same panel test as the
 * teleport with the opposite result, so one push does not ask for both.
 */
#include "Characters/VornicVRDeviceCharacters.h"

#include "AprilTag/VornicAprilTagPlacementSubsystem.h"
#include "Camera/CameraComponent.h"
#include "Characters/VornicController.h"
#include "Characters/VornicHeadsetPawnUtils.h"
#include "Characters/VornicOpenXRHandComponent.h"
#include "Components/CapsuleComponent.h"
#include "EnhancedInputComponent.h"
#include "Engine/World.h"
#include "IXRTrackingSystem.h"
#include "InputAction.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicUIManager.h"
#include "System/VornicGameInstance.h"

namespace
{
	// A stick counts as pushed once its length passes 0.85, and a turn also needs more than 0.6
	// sideways. X 0.7 with Y 0.7 (length 0.99) turns; X 0.5 with Y 0.8 (length 0.94) does not.
	constexpr float StickThreshold = 0.85f;
	constexpr float SidewaysThreshold = 0.6f;
	constexpr float SnapStep = 22.0f;
	constexpr float SnapCooldown = 0.35f;
	// Multiplied by the frame time to give the share of the remaining turn applied in that frame.
	// From 0.05 seconds upwards the share is clamped to 1 and the whole rest is applied at once.
	constexpr float EaseRate = 20.0f;
	constexpr float Epsilon = 0.0001f;

	void BindThumbTouch(AVornicVRCharacter* Character, UEnhancedInputComponent* Input, UInputAction* Right, UInputAction* Left)
	{
		Input->BindAction(Right, ETriggerEvent::Started, Character, &AVornicVRCharacter::RightThumbTouchDown);
		Input->BindAction(Right, ETriggerEvent::Completed, Character, &AVornicVRCharacter::RightThumbTouchUp);
		Input->BindAction(Left, ETriggerEvent::Started, Character, &AVornicVRCharacter::LeftThumbTouchDown);
		Input->BindAction(Left, ETriggerEvent::Completed, Character, &AVornicVRCharacter::LeftThumbTouchUp);
	}

	UInputAction* LoadAction(const TCHAR* Path) { return LoadObject<UInputAction>(nullptr, Path); }

	// The standalone headsets': the hub-menu button asks first whether the VR main menu is shown,
	// and the sticks sense the thumb (their scroll action reaches OnMouseWheel, which does nothing).
	template <typename T>
	void BindStandaloneInput(T* Character, UEnhancedInputComponent* Input)
	{
		// The cast selects the overload without arguments and gives the pointer the bound class's
		// own type, which BindAction needs to match the handler signature.
		Input->BindAction(Character->IAToggleHubMenu, ETriggerEvent::Completed, Character, static_cast<void (T::*)()>(&T::ToggleHubMenuOculus));
		BindThumbTouch(Character, Input, Character->IAOculusRightThumbTouch, Character->IAOculusLeftThumbTouch);
	}

	void LoadThumbTouch(UInputAction*& Right, UInputAction*& Left)
	{
		Right = LoadAction(TEXT("/Game/Input/IA_OculusRightThumbTouch"));
		Left = LoadAction(TEXT("/Game/Input/IA_OculusLeftThumbTouch"));
	}

	// The standalone headsets' rules: idle while co-locating, and the portal interface blocks the
	// thumb teleport (the Meta headset's release too).
	FVornicStickTurnRules StandaloneRules(bool bPortalBlocksRelease)
	{
		// One argument drives two rules. The Meta headset passes true, so an open portal interface
		// also holds back the release and a bare left hand starts nothing; the Pico passes false,
		// so an aim that is already open can still be released.
		FVornicStickTurnRules Rules;
		Rules.bIdleInMRCoLoc = true;
		Rules.bPortalBlocks = true;
		Rules.bPortalBlocksRelease = bPortalBlocksRelease;
		Rules.bLeftBareHandStartsNothing = bPortalBlocksRelease;
		return Rules;
	}
}

// The shared stick scheme ------------------------------------------------------------------------------

void AVornicVRCharacter::UpdateStickTurnAndTeleport(float DeltaSeconds, int32 HandId, const FVornicStickTurnRules& Rules)
{
	if (Rules.bIdleInMRCoLoc && VRNavigationMode == EVornicVRNavigationMode::eMRCoLoc)
	{
		return;
	}
	// An id other than LeftHandId is handled as the right hand, so Slot is 0 or 1 and stays inside
	// the arrays. The panel test and the begin and end calls below still receive the id as it was
	// passed.
	const int32 Key = HandId == LeftHandId ? LeftHandId : RightHandId;
	const int32 Slot = Key == LeftHandId ? 1 : 0;
	const bool bLeft = Key == LeftHandId;
	// A negative or non-finite frame time becomes zero. Otherwise a NaN would enter the cooldown
	// and the remaining turn, which both persist into later calls.
	const float Dt = FMath::IsFinite(DeltaSeconds) ? FMath::Max(DeltaSeconds, 0.0f) : 0.0f;
	const FVector Thumb = GetThumbValue(Key);
	const float X = float(Thumb.X);
	const float Y = float(Thumb.Y);
	const float Magnitude = float(FMath::Sqrt(Thumb.X * Thumb.X + Thumb.Y * Thumb.Y));
	// Turns the stick into a yaw with forward as zero: forward (0, 1) gives 90 - 90 = 0, right (1,
	// 0) gives 180 - 90 = 90 and left (-1, 0) gives 0 - 90 = -90.
	const FRotator Direction(0.0, FMath::RadiansToDegrees(FMath::Atan2(double(Y), double(-X))) - 90.0, 0.0);
	const bool bPortal = Rules.bPortalBlocks && VornicHeadset::IsUIMode(GetWorld(), EUIMode::ePORTAL);

	// Both conditions are needed to count as a release: Z below zero and the stick back inside the
	// threshold. This clears the flag that the aiming branch tests further down, so a teleport can
	// end in the same call.
	if (Thumb.Z < 0.0 && Magnitude < StickThreshold)
	{
		SnapTurnCooldown[Slot] = 0.0f;
		bThumbTeleportation[Slot] = false;
	}
	// Only sets the flag; the aim itself starts further down. Over a panel that blocks movement
	// the flag is not set, because there the same push scrolls.
	if (Y > StickThreshold && !InteractionHandler->IsTargetingMovementBlockingGUI(HandId))
	{
		bThumbTeleportation[Slot] = true;
	}
	AVornicVRActor* Hand = GetVRActor(Key);
	// Tested after the two flag updates above, so a released stick is still noticed while the hand
	// actor is absent.
	if (Rules.bNeedsHandActor && !Hand)
	{
		return;
	}
	// Either counts the cooldown down or looks for a new turn, never both in one run. Letting the
	// stick back inside the threshold ends the cooldown early, so quick repeated flicks each turn.
	auto SnapStepRun = [&](bool bCooling) {
		if (bCooling)
		{
			SnapTurnCooldown[Slot] -= Dt;
			if (Magnitude < StickThreshold)
			{
				SnapTurnCooldown[Slot] = 0.0f;
			}
			return;
		}
		SnapTurnTriggered[Slot] = Magnitude > StickThreshold && FMath::Abs(X) > SidewaysThreshold;
		// The left hand records the trigger but adds no rotation, since its stick drives flying
		// and walking below.
		if (SnapTurnTriggered[Slot] && !bLeft)
		{
			ExtraRotationVal[Slot] += X > 0.0f ? SnapStep : -SnapStep;
			SnapTurnCooldown[Slot] = SnapCooldown;
		}
	};
	const bool bAiming = Hand && Hand->bTeleporterActive;
	// While the teleporter is open the stick picks the landing direction, so it must not turn the
	// user as well. This run comes before the easing so that a new turn starts to move in the same
	// call.
	if (!bAiming)
	{
		SnapStepRun(SnapTurnCooldown[Slot] >= Epsilon);
	}
	float Step = 0.0f;
	if (FMath::Abs(ExtraRotationVal[Slot]) > Epsilon)
	{
		// Takes a share of what is left, so the turn starts fast and settles. With 22 degrees left
		// and a frame of 0.02 seconds the share is 0.4: 8.8 degrees now, 13.2 left, then 5.28 in
		// the next frame.
		Step = FMath::Clamp(EaseRate * Dt, 0.0f, 1.0f) * ExtraRotationVal[Slot];
		ExtraRotationVal[Slot] -= Step;
	}
	// Pushing the left stick is what enters flying or walking, and flying wins when both are
	// enabled. The comparison with the current mode keeps the calls from repeating on each frame
	// the stick is held.
	if (bLeft && Magnitude > StickThreshold && !bPortal)
	{
		if (bVRFlyMode && VRNavigationMode != EVornicVRNavigationMode::eFly)
		{
			SetVRNavigationMode(EVornicVRNavigationMode::eFly);
			Server_SetVRNavigationMode(EVornicVRNavigationMode::eFly);
		}
		else if (bVRWalking && !bVRFlyMode && VRNavigationMode != EVornicVRNavigationMode::eVRWalk)
		{
			SetVRNavigationMode(EVornicVRNavigationMode::eVRWalk);
		}
	}
	// Worked out after the switch above, so a mode entered in this call already counts.
	const bool bFlyActive = bLeft && !bPortal && VRNavigationMode == EVornicVRNavigationMode::eFly;
	const bool bWalkActive = bLeft && !bPortal && VRNavigationMode == EVornicVRNavigationMode::eVRWalk;
	// The step has already been taken off the remainder, so a turn that is blocked here is dropped
	// and does not catch up once rotation is allowed again.
	if (FMath::Abs(Step) > Epsilon && !bFlyActive && bCanRotate)
	{
		VornicHeadset::AddYawDegrees(this, Step);
	}
	if (Rules.bNeedsHandActor && !GetVRActor(Key))
	{
		return;
	}
	const bool bBareHand = Hand && Hand->IsHandTracked();
	if (bAiming)
	{
		// The direction freezes once a teleport is under way, and a bare hand gets no rotation
		// from the stick.
		if (Magnitude > StickThreshold && !bTeleportInProgress)
		{
			Hand->TeleportRotation = bBareHand ? FRotator::ZeroRotator : Direction;
		}
		// The aim stays open until the stick is let go. Ending it needs the flag cleared at the
		// top of this method and Z below zero; under bBareHandStops a tracked bare hand is not
		// ended from here at all.
		if ((Rules.bBareHandStops && bBareHand) || bThumbTeleportation[Slot] || Thumb.Z >= 0.0)
		{
			return;
		}
		// Keeps a stick at rest from closing an aim while bTeleportInputHeld is set.
		if (Rules.bReleaseNeedsTeleportInputUp && bTeleportInputHeld)
		{
			return;
		}
		if (VRNavigationMode == EVornicVRNavigationMode::eFly && bFlyActive)
		{
			BeginWalk_FlyVR(HandId);
		}
		else if (!(Rules.bPortalBlocksRelease && bPortal))
		{
			EndTeleportVR(HandId);
		}
		return;
	}
	if (Rules.bLeftBareHandStartsNothing && bLeft && bBareHand)
	{
		return;
	}
	if (bThumbTeleportation[Slot])
	{
		if (bFlyActive || bWalkActive)
		{
			BeginWalk_FlyVR(HandId);
		}
		else if (!bPortal)
		{
			BeginTeleportVR(HandId);
		}
		// Tested again because bAiming dates from before BeginTeleportVR; a teleporter opened just
		// now gets its first update without waiting a frame.
		if (Hand && Hand->bTeleporterActive)
		{
			Hand->UpdateTeleporter(Dt);
		}
	}
	// The second run in a call that was not aiming, so a running cooldown loses the frame time
	// twice here. Flying, and walking where the rules say so, force the countdown branch and keep
	// the left stick from triggering a turn.
	SnapStepRun(SnapTurnCooldown[Slot] >= Epsilon || bFlyActive || (Rules.bCooldownWhileWalking && bWalkActive));
}

void AVornicVRCharacter::BindHubMenuToggle(UEnhancedInputComponent* Input)
{
	Input->BindAction(IAToggleHubMenu, ETriggerEvent::Completed, this, static_cast<void (AVornicVRCharacter::*)()>(&AVornicVRCharacter::ToggleHubMenu));
}

// Half height 25 and an origin at -25 put the tracking origin on the capsule's bottom, so tracked
// heights count from the floor. With bKeepRotations only the locations are reset; otherwise
// rotation and scale go back to identity too.
void AVornicVRCharacter::ResetToFloorOrigin(bool bKeepRotations)
{
	if (UCapsuleComponent* Capsule = GetCapsuleComponent())
	{
		Capsule->SetCapsuleHalfHeight(25.0f, true);
	}
	if (bKeepRotations)
	{
		OriginComponent->SetRelativeLocation(FVector(0.0, 0.0, -25.0));
		CameraComponent->SetRelativeLocation(FVector::ZeroVector);
	}
	else
	{
		OriginComponent->SetRelativeTransform(FTransform(FQuat::Identity, FVector(0.0, 0.0, -25.0)));
		CameraComponent->SetRelativeTransform(FTransform::Identity);
	}
	// The other machines see the re-centred body.
	if (HasAuthority())
	{
		ServerCapsuleHalfHeight = 25.0f;
		ServerOriginComponentTransform = OriginComponent->GetRelativeTransform();
		ServerFPSCamTransform = CameraComponent->GetRelativeTransform();
	}
	else
	{
		Server_SendCapsuleHalfHeight(25.0f);
		Server_SendOriginComponentTransform(OriginComponent->GetRelativeTransform());
		Server_SendFPSCamTransform(CameraComponent->GetRelativeTransform());
	}
	if (IXRTrackingSystem* XR = GetEngineXRSystem().Get())
	{
		XR->ResetPosition();
	}
}

void AVornicVRCharacter::ScrollPointedPanel(int32 HandId)
{
	const AVornicVRActor* Hand = GetVRActor(HandId);
	if (!Hand || Hand->bTeleporterActive || !InteractionHandler->IsTargetingMovementBlockingGUI(HandId))
	{
		return;
	}
	// Values up to 0.25 are ignored, so a resting stick does not make the panel creep.
	const float Y = float(GetThumbValue(HandId).Y);
	if (FMath::Abs(Y) > 0.25f)
	{
		InteractionHandler->ScrollGui(Y, HandId);
	}
}

// Oculus -----------------------------------------------------------------------------------------------

AVornicVROculusCharacter::AVornicVROculusCharacter()
{
	LoadThumbTouch(IAOculusRightThumbTouch, IAOculusLeftThumbTouch);
}

void AVornicVROculusCharacter::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
	Super::SetupPlayerInputComponent(PlayerInputComponent);
	if (UEnhancedInputComponent* Input = Cast<UEnhancedInputComponent>(PlayerInputComponent))
	{
		BindThumbTouch(this, Input, IAOculusRightThumbTouch, IAOculusLeftThumbTouch);
		BindHubMenuToggle(Input);
	}
}

void AVornicVROculusCharacter::UpdatePawnRotation(float DeltaSeconds, int32 HandId)
{
	FVornicStickTurnRules Rules;
	// The stick ends an aim only while the teleport input is up, and walking with the left stick
	// suppresses the turn check as flying does.
	Rules.bReleaseNeedsTeleportInputUp = true;
	Rules.bCooldownWhileWalking = true;
	UpdateStickTurnAndTeleport(DeltaSeconds, HandId, Rules);
}

void AVornicVROculusCharacter::UpdateScroll(float /*DeltaSeconds*/, int32 HandId)
{
	ScrollPointedPanel(HandId);
}

// Windows mixed reality ----------------------------------------------------------------------------------

void AVornicVRWindowsMRCharacter::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
	Super::SetupPlayerInputComponent(PlayerInputComponent);
	if (UEnhancedInputComponent* Input = Cast<UEnhancedInputComponent>(PlayerInputComponent))
	{
		BindHubMenuToggle(Input);
	}
}

void AVornicVRWindowsMRCharacter::UpdatePawnRotation(float DeltaSeconds, int32 HandId)
{
	FVornicStickTurnRules Rules;
	// Without a hand actor nothing past the release and push flags runs, and a tracked bare hand
	// may end an aim like a controller.
	Rules.bNeedsHandActor = true;
	Rules.bBareHandStops = false;
	UpdateStickTurnAndTeleport(DeltaSeconds, HandId, Rules);
}

void AVornicVRWindowsMRCharacter::UpdateScroll(float /*DeltaSeconds*/, int32 HandId)
{
	ScrollPointedPanel(HandId);
}

// The request travels to the server version and from there to the Clients_ version, which does the
// move.
void AVornicVRWindowsMRCharacter::SnapCapsuleToHMD()
{
	Server_SnapCapsuleToHMD();
}

void AVornicVRWindowsMRCharacter::Server_SnapCapsuleToHMD_Implementation()
{
	Clients_SnapCapsuleToHMD();
}

void AVornicVRWindowsMRCharacter::Clients_SnapCapsuleToHMD_Implementation()
{
	UCapsuleComponent* Capsule = GetCapsuleComponent();
	if (!Capsule)
	{
		return;
	}
	// The body moves under the head while the tracking space stays where it is in the world.
	OriginComponent->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
	const FVector Head = CameraComponent->GetComponentLocation();
	// Takes only X and Y from the head; the height stays the body's own. With the capsule at (100,
	// 0, 90) and the head at (130, 40, 165) the capsule goes to (130, 40, 90). The origin is
	// detached meanwhile so it is not dragged along by those 30 and 40 units.
	Capsule->SetWorldLocation(FVector(Head.X, Head.Y, Capsule->GetComponentLocation().Z));
	// Keeping the world transform turns the distance the capsule moved into a new relative offset
	// of the origin.
	OriginComponent->AttachToComponent(Capsule, FAttachmentTransformRules::KeepWorldTransform);
}

// Standalone Meta --------------------------------------------------------------------------------------

AVornicVROculusMobileCharacter::AVornicVROculusMobileCharacter()
{
	PrimaryActorTick.bCanEverTick = true;
	IAMouseWheel = LoadAction(TEXT("/Game/Input/IA_Scroll"));
	LoadThumbTouch(IAOculusRightThumbTouch, IAOculusLeftThumbTouch);
	IASyncMR = LoadAction(TEXT("/Game/Input/IA_SyncMR"));
	IAHandMRAddHeight = LoadAction(TEXT("/Game/Input/IA_HandMRAddHeight"));
	IAHandMRRemoveHeight = LoadAction(TEXT("/Game/Input/IA_HandMRRemoveHeight"));
}

void AVornicVROculusMobileCharacter::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
	Super::SetupPlayerInputComponent(PlayerInputComponent);
	if (UEnhancedInputComponent* Input = Cast<UEnhancedInputComponent>(PlayerInputComponent))
	{
		BindStandaloneInput(this, Input);
		BindMixedRealityInput(Input);
	}
}

EHMDTrackingOrigin AVornicVROculusMobileCharacter::GetTrackingOrigin() const
{
	const AVornicController* Controller = GetSimController();
	// Without a controller the answer is the floor origin; only a known Oculus Go tracks from the
	// view.
	return Controller && Controller->DeviceData.AndroidVRType == EAndroidVRDeviceType::eOculusGo ? EHMDTrackingOrigin::View : EHMDTrackingOrigin::LocalFloor;
}

void AVornicVROculusMobileCharacter::ResetVRTransform()
{
	if (!IsOculusGo())
	{
		ResetToFloorOrigin(true);
		return;
	}
	// An Oculus Go tracks from eye level: a tall capsule with the origin at eye height.
	GetCapsuleComponent()->SetCapsuleHalfHeight(180.0f, true);
	// Set in world space, unlike the relative offset that ResetToFloorOrigin uses, so the result
	// does not depend on where the pawn stands.
	OriginComponent->SetWorldLocation(FVector(0.0, 0.0, 90.0));
	CameraComponent->SetRelativeLocation(FVector::ZeroVector);
	if (IXRTrackingSystem* XR = GetEngineXRSystem().Get())
	{
		XR->ResetPosition();
	}
}

void AVornicVROculusMobileCharacter::UpdatePawnRotation(float DeltaSeconds, int32 HandId)
{
	// A scene locked to markers keeps the user where the markers put them: no stick turns or
	// teleports.
	if (UVornicAprilTagPlacementSubsystem::SceneLocksToMarkers(GetWorld()))
	{
		return;
	}
	UpdateStickTurnAndTeleport(DeltaSeconds, HandId, StandaloneRules(true));
}

void AVornicVROculusMobileCharacter::UpdateScroll(float /*DeltaSeconds*/, int32 HandId)
{
	ScrollPointedPanel(HandId);
}

// Pico Neo 2 -------------------------------------------------------------------------------------------

AVornicVRPicoNeo2Pawn::AVornicVRPicoNeo2Pawn()
{
	PrimaryActorTick.bCanEverTick = true;
	IAMouseWheel = LoadAction(TEXT("/Game/Input/IA_Scroll"));
	LoadThumbTouch(IAOculusRightThumbTouch, IAOculusLeftThumbTouch);
}

void AVornicVRPicoNeo2Pawn::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
	Super::SetupPlayerInputComponent(PlayerInputComponent);
	if (UEnhancedInputComponent* Input = Cast<UEnhancedInputComponent>(PlayerInputComponent))
	{
		BindStandaloneInput(this, Input);
	}
}

void AVornicVRPicoNeo2Pawn::PicoHomeButtonAction()
{
	VornicHeadset::ShowDebugMessage(-1, FColor::Red, TEXT("Pico Home Clicked"));
}

void AVornicVRPicoNeo2Pawn::UpdatePawnRotation(float DeltaSeconds, int32 HandId)
{
	UpdateStickTurnAndTeleport(DeltaSeconds, HandId, StandaloneRules(false));
}

void AVornicVRPicoNeo2Pawn::UpdateScroll(float /*DeltaSeconds*/, int32 HandId)
{
	ScrollPointedPanel(HandId);
}
