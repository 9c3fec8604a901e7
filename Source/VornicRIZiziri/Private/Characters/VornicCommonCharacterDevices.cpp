// The common character's other input devices and keys: the space mouse (walking and flying), the
// grip buttons, measurement units and scene-building collision, the on-screen jump and the gamepad
// mapping.
#include "Characters/VornicCommonCharacter.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicController.h"
#include "EnhancedInputSubsystems.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "HAL/IConsoleManager.h"
#include "InputActionValue.h"
#include "InputMappingContext.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicHardwareManager.h"
#include "SceneNodes/VornicTransformNode.h"
#include "TimerManager.h"

namespace
{
	// Read by ApplyTessaryMotion. Its line is written at Verbose level, so the variable alone
	// shows nothing until LogTemp is set to Verbose as well.
	TAutoConsoleVariable<int32> CVarLogWalking(TEXT("SpaceMouse.LogWalking"), 1,
		TEXT("Log walking and flying space mouse navigation, throttled. 0 off, 1 on."));

	// Compared with the largest absolute axis of a deflection, and in SpaceMouseOrbitAround with a
	// horizontal distance in world units.
	constexpr double SpaceMouseDeadZone = 0.0001;

	// tan(half the field of view), the field of view capped at 170 degrees and at least 1.
	double ZoomScaleOf(const UCameraComponent* Camera)
	{
		// A missing camera counts as 90 degrees, which gives tan(45) = 1 and so leaves the input
		// unscaled. A 60 degree view gives about 0.577, a slower turn for a narrower view. The
		// upper cap keeps the tangent finite near 180 degrees.
		const double Fov = FMath::Clamp(double(Camera ? Camera->FieldOfView : 90.0f), 1.0, 170.0);
		return FMath::Tan(FMath::DegreesToRadians(Fov * 0.5));
	}
}

void AVornicCommonCharacter::SpaceMouseMove(const FVector& Value)
{
	// One axis above the dead zone lets the whole vector through, small axes included. A NaN is
	// dropped here because it would otherwise spread into the pending movement input.
	if (bUseTessaryNavigation || Value.ContainsNaN() || Value.GetAbsMax() <= SpaceMouseDeadZone)
	{
		return;
	}
	RestoreGravityForMovement();
	const FQuat Reference = GetMovementReferenceRotation().Quaternion();
	AddMovementInput(Reference.GetForwardVector(), float(Value.X));
	AddMovementInput(Reference.GetRightVector(), float(Value.Y));
	// The vertical axis counts in flight only; a walking character ignores it.
	if (IsFlying())
	{
		AddMovementInput(FVector::UpVector, float(Value.Z));
	}
}

void AVornicCommonCharacter::SpaceMouseLook(const FVector& Value)
{
	const UWorld* World = GetWorld();
	if (bUseTessaryNavigation || !World || Value.ContainsNaN() || Value.GetAbsMax() <= SpaceMouseDeadZone || IsLookBlocked()
		|| bSceneBuildingZoom)
	{
		return;
	}
	if (CameraComponent)
	{
		// The turns below change the control rotation, so the camera has to follow that rotation
		// for them to be seen.
		CameraComponent->SetUsePawnControlRotation(true);
	}
	const double Scale = IsFlying() ? ZoomScaleOf(CameraComponent) : 1.0;
	const float Dt = World->GetDeltaSeconds();
	if (AVornicTransformNode* Node = SpaceMouseOrbitNode.Get(); IsValid(Node))
	{
		// A node that is gone or has no valid bounding box falls through to the plain turning
		// below.
		if (const FBox Box = Node->GetOverallBoundingBox(); Box.IsValid)
		{
			SpaceMouseOrbitAround(Box.GetCenter(), Value, float(Scale), Dt);
			return;
		}
	}
	AddControllerYawInput(float(BaseTurnRate * Value.Y * Scale * Dt));
	AddControllerPitchInput(float(BaseLookUpRate * Value.X * Scale * Dt));
}

void AVornicCommonCharacter::SpaceMouseOrbitAround(const FVector& Centre, const FVector& Value, float ZoomScale, float DeltaSeconds)
{
	const FVector Location = GetActorLocation();
	// Straight above or below the centre there is no horizontal direction to face, so the yaw
	// would be arbitrary. The pitch is left alone too in that case.
	if (FMath::Abs(Location.X - Centre.X) <= SpaceMouseDeadZone && FMath::Abs(Location.Y - Centre.Y) <= SpaceMouseDeadZone)
	{
		return;
	}
	const double Degrees = BaseTurnRate * Value.Y * ZoomScale * DeltaSeconds;
	// Turning the offset about the vertical axis keeps the height and the distance: (100, 0, 50)
	// turned by 90 degrees becomes (0, 100, 50).
	const FVector Around = FQuat(FVector::UpVector, FMath::DegreesToRadians(Degrees)).RotateVector(Location - Centre);
	// The move is swept and may stop early at an obstacle. The yaw below is therefore taken from
	// the location actually reached, not from the one asked for.
	SetActorLocation(Centre + Around, true);
	if (AController* Owner = GetController())
	{
		FRotator Control = Owner->GetControlRotation();
		Control.Yaw = (Centre - GetActorLocation()).Rotation().Yaw;
		Owner->SetControlRotation(Control);
	}
	AddControllerPitchInput(float(BaseLookUpRate * Value.X * ZoomScale * DeltaSeconds));
}

// Chooses the node SpaceMouseLook orbits: the one under the viewport's centre, (960, 540) in a
// 1920 by 1080 view. A miss, or a hit on another kind of actor, clears the choice and brings back
// plain turning.
void AVornicCommonCharacter::SpaceMouseFit()
{
	AVornicController* Controller = GetSimController();
	if (!Controller)
	{
		return;
	}
	int32 SizeX = 0;
	int32 SizeY = 0;
	Controller->GetViewportSize(SizeX, SizeY);
	FHitResult Hit;
	AVornicTransformNode* Node = nullptr;
	if (SizeX > 0 && SizeY > 0 && Controller->GetHitAtScreenPosByChannel(Hit, ECC_Pawn, FVector2D(SizeX * 0.5, SizeY * 0.5)))
	{
		Node = Cast<AVornicTransformNode>(Hit.GetActor());
	}
	SpaceMouseOrbitNode = IsValid(Node) ? Node : nullptr;
}

// Applies its values once per call with no frame time in the rotation, so the turning speed
// depends on how often it is called. Unlike SpaceMouseMove it has no dead zone.
void AVornicCommonCharacter::ApplyTessaryMotion(const FVector& Translation, const FVector& Rotation, float /*Unused*/, bool bApplyRotation)
{
	if (bSceneBuildingZoom || Translation.ContainsNaN() || Rotation.ContainsNaN())
	{
		return;
	}
	if (CameraComponent)
	{
		CameraComponent->SetUsePawnControlRotation(true);
	}
	const double Zoom = ZoomScaleOf(CameraComponent);
	const double Speed = FMath::Max(double(SpaceMouseSpeedFactor), 0.0);
	const double TranslationScale = FMath::Max(double(SpaceMouseTranslationScale), 0.0);
	if (AController* Owner = GetController(); Owner && bApplyRotation)
	{
		double P = -Rotation.X * Zoom * 0.00012;
		double Q = -Rotation.Y * Zoom * 0.00012;
		const double R = -Rotation.Z * 0.00012;
		// With P = 0.02, Q = 0.01 and a smaller R, M is 0.02: P stays 0.02 and Q drops to 0.005. R
		// is not applied as a roll, but a strong R raises M and so damps the other two. The
		// absolute value keeps the sign, and the threshold avoids dividing by zero.
		const double M = FMath::Max3(FMath::Abs(P), FMath::Abs(Q), FMath::Abs(R));
		if (M > 0.000001)
		{
			// The dominant axis keeps its weight, the weaker ones are damped.
			P = P * FMath::Abs(P) / M;
			Q = Q * FMath::Abs(Q) / M;
		}
		const double A = Speed * FMath::Max(double(SpaceMouseRotationScale), 0.0) * 2.0;
		const double YawChange = FMath::Max(double(SpaceMouseYawScale), 0.0) * A * Q * 57.29577951308232;
		const double PitchChange = A * P * 57.29577951308232;
		FRotator Control = Owner->GetControlRotation();
		Control.Yaw -= YawChange;
		// The control pitch can be stored as 0 to 360. Normalising first turns 350 + 5 = 355 into
		// -5; clamped directly, it would jump to 89.
		Control.Pitch = FMath::Clamp(FRotator::NormalizeAxis(Control.Pitch + PitchChange), -89.0, 89.0);
		Owner->SetControlRotation(Control);
	}
	// With both factors at 1, a translation of 350 is full input and 175 is half. Larger values
	// are cut to the range -1 to 1.
	const double K = TranslationScale * Speed / 350.0;
	const float Forward = float(FMath::Clamp(-Translation.Z * K, -1.0, 1.0));
	const float Right = float(FMath::Clamp(-Translation.X * K, -1.0, 1.0));
	const float Up = float(FMath::Clamp(-Translation.Y * K, -1.0, 1.0));
	RestoreGravityForMovement();
	const FQuat Reference = GetMovementReferenceRotation().Quaternion();
	AddMovementInput(Reference.GetForwardVector(), Forward);
	AddMovementInput(Reference.GetRightVector(), Right);
	if (IsFlying())
	{
		AddMovementInput(FVector::UpVector, Up);
	}
	if (CVarLogWalking.GetValueOnGameThread() != 0)
	{
		UE_LOG(LogTemp, Verbose, TEXT("Space mouse motion: forward %.3f right %.3f up %.3f"), Forward, Right, Up);
	}
}

// Grips, keys, jumping and the gamepad -------------------------------------------------------------

void AVornicCommonCharacter::OnGripBtnPressed()
{
	Server_OnGripPressed();
}

void AVornicCommonCharacter::OnGripLeftBtnPressed()
{
	Server_OnGripLeftPressed();
}

void AVornicCommonCharacter::OnGripRightBtnPressed()
{
	Server_OnGripRightPressed();
}

void AVornicCommonCharacter::OnGripBtnReleased()
{
	Server_OnGripReleased();
}

void AVornicCommonCharacter::OnGripLeftBtnReleased()
{
	Server_OnGripLeftReleased();
}

void AVornicCommonCharacter::OnGripRightBtnReleased()
{
	Server_OnGripRightReleased();
}

void AVornicCommonCharacter::ToggleMeasurementUnits()
{
	if (IsInteractionAllowed() && InteractionHandler && InteractionHandler->IsMeasurementActive())
	{
		InteractionHandler->ToggleMeasurementUnits();
	}
}

void AVornicCommonCharacter::ToggleSceneBuildingCollision()
{
	if (IsInteractionAllowed() && InteractionHandler && InteractionHandler->IsSceneBuildingActive())
	{
		// The new state is derived from the handler's current one, so the character keeps no copy
		// that could drift.
		InteractionHandler->SetMoveablesCollisionEnabled(!InteractionHandler->IsMoveablesCollisionEnabled());
	}
}

void AVornicCommonCharacter::TouchScreenJump()
{
	OnJumpStart();
	if (UWorld* World = GetWorld())
	{
		// The release is simulated 0.2 seconds after the press. A second tap within that time
		// restarts the same timer, so the earlier stop does not cut the new jump short.
		World->GetTimerManager().SetTimer(TouchJumpTimer, this, &AVornicCommonCharacter::OnJumpStop, 0.2f, false);
	}
}

void AVornicCommonCharacter::EnableGamepadInput(bool bEnable)
{
	const APlayerController* Player = Cast<APlayerController>(GetController());
	const ULocalPlayer* Local = Player ? Player->GetLocalPlayer() : nullptr;
	UEnhancedInputLocalPlayerSubsystem* Input = Local ? Local->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr;
	if (!Input || !InputMappingContextGamepad)
	{
		return;
	}
	// Touch mode overrules a request to disable: EnableGamepadInput(false) still adds the mapping
	// there. The manager's existence is checked before its mode is asked for.
	const bool bTouchMode = FVornicHardwareManager::Get() && FVornicHardwareManager::IsTouchScreenMode(true);
	if (bEnable || bTouchMode)
	{
		Input->AddMappingContext(InputMappingContextGamepad, 1);
	}
	else
	{
		Input->RemoveMappingContext(InputMappingContextGamepad);
	}
}

void AVornicCommonCharacter::OnSpaceMouseTranslateAction(const FInputActionValue& Value)
{
	SpaceMouseMove(Value.Get<FVector>());
}

void AVornicCommonCharacter::OnSpaceMouseRotateAction(const FInputActionValue& Value)
{
	SpaceMouseLook(Value.Get<FVector>());
}
