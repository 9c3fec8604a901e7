// The common character's work of every frame.
#include "Characters/VornicCommonCharacter.h"

#include "Camera/CameraComponent.h"
#include "Camera/PlayerCameraManager.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/AudioComponent.h"
#include "Managers/VornicHardwareManager.h"
#include "Sound/SoundBase.h"
#include "Characters/VornicController.h"
#include "Characters/VornicMechanicalCharacter.h"
#include "Components/CapsuleComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Components/WidgetComponent.h"
#include "Data/VornicTransform.h"
#include "Engine/World.h"
#include "Interaction/VornicInteractionHandler.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"
#include "Tools/VornicPreviewLinesActor.h"
#include "VornicVoiceManager.h"

namespace
{
	// Opacity gained per second, so a fade from 0 to 1 takes about a third of a second: at 60
	// frames per second each tick adds 0.05, which is some 20 ticks.
	constexpr float PreviewFadeRate = 3.0f;
	// Allowed difference when the camera transform is compared with the last one sent; smaller
	// jitter than this sends nothing.
	constexpr float CameraSendTolerance = 0.0001f;
	constexpr double NameTagHeight = 15.0;
	constexpr double NameTagYawOffset = 90.0;
	// The cosine of 25 degrees: steeper floors are no safe place to be put back on.
	constexpr float WalkableFloorZ = 0.9063078f;
	constexpr int32 SkeletalJointEntityType = 20;
}

// Work is split by role. Voice position and the name tag need a networked session, indicators and
// the camera need local control, and the height check filters for authority itself. Climbing state
// comes last and is derived afresh from the hand count on each call.
void AVornicCommonCharacter::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	UpdatePreviewTexture(DeltaSeconds);
	if (GetNetMode() != NM_Standalone)
	{
		const AVornicViewerGameState* ViewerState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
		const UCapsuleComponent* Capsule = GetCapsuleComponent();
		if (IsLocallyControlled() && Capsule && ViewerState && ViewerState->SceneRenderInfo.VoiceCommunication == 0)
		{
			// Positional voice: the listener goes with the local user.
			const FVector Where = Capsule->GetComponentLocation();
			FVornicVoiceManager::Get().Set3DPositionalLocation(Where, Where, Capsule->GetForwardVector(), FVector::UpVector);
		}
		if (bBlockerRemovedHere)
		{
			UpdateMUTextRotation();
		}
	}
	if (const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
		Hardware && Hardware->GetDeviceCategory() == EDeviceCategory::eDesktopComputer)
	{
		PlaySoundOnMovement();
	}
	UpdateMinimumZMovement();
	if (IsLocallyControlled() && CameraComponent)
	{
		// Interaction 0 has precedence: interaction 2 gets its turn at the cursor only when 0
		// returned false. Both write to the same sphere, so 2 can show again in this frame what 0
		// has just hidden.
		if (!UpdateIndicator(0))
		{
			UpdateIndicator(2);
		}
		const FTransform Camera = CameraComponent->GetRelativeTransform();
		// With authority the camera transform is stored directly; otherwise it has to travel
		// through the server call in the branch below.
		if (HasAuthority())
		{
			ServerFPSCamTransform = Camera;
			if (IsValid(AvatarHead) && AvatarHead->GetEntityType() == SkeletalJointEntityType)
			{
				if (const TSharedPtr<FVornicTransform> Shared = AvatarHead->GetVornicTransform())
				{
					FTransform Joint = Shared->GetTransform();
					// FRotator takes pitch, yaw, roll in that order, so the camera's pitch becomes
					// the joint's roll: looking up by 30 degrees gives a roll of 30. Translation
					// and scale of the joint are kept, while its former rotation is replaced
					// entirely.
					Joint.SetRotation(FRotator(0.0, 0.0, Camera.Rotator().Pitch).Quaternion());
					Shared->SetTransform(Joint, false, false, true);
					AvatarHead->SetVornicTransform(Shared);
				}
			}
		}
		else if (const UWorld* World = GetWorld())
		{
			const float Now = static_cast<float>(World->GetTimeSeconds());
			// Both tests must pass, which limits the traffic to one send per interval and to none
			// while the camera rests. A change made inside the interval is not lost: the
			// comparison is with the last transform sent, so it still differs once the interval is
			// over.
			if (Now - LastCameraSendTime > CameraSendInterval && !Camera.Equals(LastSentCameraTransform, CameraSendTolerance))
			{
				LastSentCameraTransform = Camera;
				LastCameraSendTime = Now;
				Server_SendFPSCamTransform(Camera);
			}
		}
	}
	UpdateAttachedTransform();
	// The hand count drives both flags. With a hand on, climbing is true; on the first tick
	// without one, climbing turns false and the ended flag true. This method leaves the ended flag
	// set until a hand grips again.
	if (ClimbingHandCount > 0)
	{
		bIsClimbing = true;
		bClimbEnded = false;
	}
	else if (bIsClimbing)
	{
		bIsClimbing = false;
		bClimbEnded = true;
	}
	else
	{
		// Brings a count that has dropped below zero back to zero. Left at -1, the next grip would
		// only raise it to 0 and climbing would not start.
		ClimbingHandCount = 0;
	}
}

void AVornicCommonCharacter::UpdatePreviewTexture(float DeltaSeconds)
{
	// The cast yields null while the plane still carries a plain material, so nothing fades until
	// ShowPreviewTexture has put a dynamic instance in slot 0.
	UMaterialInstanceDynamic* Material = PreviewPlane ? Cast<UMaterialInstanceDynamic>(PreviewPlane->GetMaterial(0)) : nullptr;
	if (!bPreviewFadeIn || !Material)
	{
		return;
	}
	float Opacity = 0.0f;
	// The material itself holds the progress of the fade. ShowPreviewTexture restarts it by
	// writing 0 there, even in the middle of an earlier fade.
	Material->GetScalarParameterValue(TEXT("Opacity"), Opacity);
	Opacity += DeltaSeconds * PreviewFadeRate;
	// Passing 1 ends the fade: the flag drops, so later ticks return early, and the value is
	// clamped before it is written. On desktop the lines become visible only now, with the preview
	// fully opaque.
	if (Opacity > 1.0f)
	{
		bPreviewFadeIn = false;
		const AVornicController* Controller = GetSimController();
		if (Controller && Controller->DeviceData.DeviceCategory == EDeviceCategory::eDesktopComputer && IsValid(LinesActor))
		{
			LinesActor->ShowLines(true);
		}
		Opacity = 1.0f;
	}
	Material->SetScalarParameterValue(TEXT("Opacity"), Opacity);
}

void AVornicCommonCharacter::ShowPreviewTexture(FVector Location, UTexture* Texture)
{
	if (!PreviewPlane)
	{
		return;
	}
	UMaterialInstanceDynamic* Material = Cast<UMaterialInstanceDynamic>(PreviewPlane->GetMaterial(0));
	// The dynamic instance is made on first use and stays in the slot, so later previews reuse it
	// and change only texture and opacity.
	if (!Material)
	{
		Material = UMaterialInstanceDynamic::Create(PreviewPlane->GetMaterial(0), this);
		PreviewPlane->SetMaterial(0, Material);
	}
	PreviewPlane->SetVisibility(true, false);
	if (Material)
	{
		Material->SetTextureParameterValue(TEXT("DiffuseTexture"), Texture);
		Material->SetScalarParameterValue(TEXT("Opacity"), 0.0f);
	}
	bPreviewFadeIn = true;
	const AVornicController* Controller = GetSimController();
	if (Controller && Controller->DeviceData.DeviceCategory == EDeviceCategory::eDesktopComputer && IsValid(LinesActor))
	{
		// Only the two ends and the axis are set here; the lines are made visible by
		// UpdatePreviewTexture when the fade is done.
		LinesActor->SetLinesTargetA(Location, FVector::ZeroVector);
		LinesActor->SetLinesTargetB(PreviewPlane, FVector(17.0, 9.0, 0.0));
		LinesActor->SetLinesFlipAxis(FVector(-1.0, 1.0, 1.0));
	}
}

void AVornicCommonCharacter::HidePreviewTexture()
{
	if (PreviewPlane)
	{
		PreviewPlane->SetVisibility(false, false);
	}
	// Stops a fade that is still running. Otherwise Tick would carry it to its end and show the
	// lines again for a hidden preview.
	bPreviewFadeIn = false;
	const AVornicController* Controller = GetSimController();
	if (Controller && Controller->DeviceData.DeviceCategory == EDeviceCategory::eDesktopComputer && IsValid(LinesActor))
	{
		LinesActor->ShowLines(false);
	}
}

// Places the name above the camera and turns it about the vertical axis according to where the
// local user looks from. The viewer is this machine's own user, so each machine computes its own
// rotation.
void AVornicCommonCharacter::UpdateMUTextRotation()
{
	if (!PlayerNameText || !CameraComponent)
	{
		return;
	}
	// Stays at the world origin when the local user has no character of either type below; the
	// text is then turned relative to the origin.
	FVector Viewer = FVector::ZeroVector;
	AVornicController* Local = Cast<AVornicController>(VornicLocalPlayer::GetController(GetWorld()));
	if (Local)
	{
		IVornicCharacterInterface* Interface = Local->GetSimCharacter();
		if (!Interface)
		{
			Interface = Local->CachedCharacterInterface;
		}
		// The interface is no UObject by type, so dynamic_cast crosses over to the object that
		// implements it. A null interface stays null through all the casts and skips GetView.
		UObject* Object = dynamic_cast<UObject*>(Interface);
		if (Cast<AVornicCommonCharacter>(Object) || Cast<AVornicMechanicalCharacter>(Object))
		{
			FRotator Unused;
			Interface->GetView(Viewer, Unused);
		}
	}
	FVector Direction = PlayerNameText->GetComponentLocation() - Viewer;
	// Without the height difference the text stays upright, even if the viewer stands far above or
	// below.
	Direction.Z = 0.0;
	Direction = Direction.GetSafeNormal(1e-8);
	// A viewer straight above or below leaves no horizontal direction, and zero rotation stands
	// in. Otherwise, with the viewer at the origin and the text at (100, 0), the direction's yaw
	// is 0 and the offset makes it 90.
	FRotator Facing = Direction.IsZero() ? FRotator::ZeroRotator : Direction.Rotation();
	Facing.Yaw += NameTagYawOffset;
	Facing.Roll = 0.0;
	PlayerNameText->SetWorldLocation(CameraComponent->GetComponentLocation() + FVector(0.0, 0.0, NameTagHeight));
	PlayerNameText->SetWorldRotation(Facing);
}

// Remembers the last good standing place and puts a character that falls below the lowest allowed
// height back there. It runs with authority only, and a flying character is exempt, since it may
// go below that height on purpose.
void AVornicCommonCharacter::UpdateMinimumZMovement()
{
	UCharacterMovementComponent* Movement = GetCharacterMovement();
	USceneComponent* Root = GetRootComponent();
	if (!HasAuthority() || !Movement || !Root || Movement->MovementMode == MOVE_Flying)
	{
		return;
	}
	// The floor normal's Z is the cosine of the slope: a 20 degree slope gives about 0.94 and is
	// remembered, a 30 degree slope gives about 0.87 and is not. The older location is then kept.
	if (Movement->IsMovingOnGround() && Movement->CurrentFloor.HitResult.ImpactNormal.Z > WalkableFloorZ)
	{
		LastSafeLocation = Root->GetComponentLocation();
		bSafeLocationKnown = true;
	}
	// Height alone does not trigger the return: a character walking below the limit is left where
	// it is, and only falling there counts.
	if (!Movement->IsFalling() || Root->GetComponentLocation().Z >= LowestAllowedHeight)
	{
		return;
	}
	// The fall's speed is not carried to where the user is put back, also not into flight from the
	// start: flying has no braking here, so the user would go on sinking at the fall's speed.
	Movement->StopActiveMovement();
	Movement->Velocity = FVector::ZeroVector;
	if (bSafeLocationKnown)
	{
		// Moved without a sweep, so geometry between the two places cannot stop it, and as a
		// teleport, so physics takes no velocity from the jump.
		Root->SetWorldLocation(LastSafeLocation, false, nullptr, ETeleportType::TeleportPhysics);
	}
	else
	{
		// Nowhere safe was ever stood on: fly from the scene's start.
		Server_SetFlyMode(true);
		const AVornicViewerGameState* GameState = GetWorld()->GetGameState<AVornicViewerGameState>();
		Root->SetWorldLocation(GameState ? GameState->StartData.StartPosition : FVector::ZeroVector, false, nullptr,
			ETeleportType::TeleportPhysics);
		OnFlyModeChanged.Broadcast(this, true);
	}
	if (AVornicController* Controller = GetSimController(); Controller && Controller->PlayerCameraManager)
	{
		// Starts at full black and clears within one second, which covers the sudden jump.
		Controller->PlayerCameraManager->StartCameraFade(1.0f, 0.0f, 1.0f, FLinearColor::Black, false, false);
	}
}

void AVornicCommonCharacter::UpdateControlSpeed()
{
	ApplySpeeds();
}

// Pointer cursors -----------------------------------------------------------------------------------

namespace
{
	// A missing controller counts as not desktop, so the cursor methods then do nothing.
	bool IsDesktopDevice(const AVornicController* Controller)
	{
		return Controller && Controller->DeviceData.DeviceCategory == EDeviceCategory::eDesktopComputer;
	}

	const FColor CursorWhite(255, 255, 255, 255);
	const FColor CursorRed(255, 0, 0, 255);
}

// The sphere is hidden only if the flag is already false when false is passed. After a show, the
// first call with false merely resets the flag and the sphere stays visible; the second one hides
// it. UpdateIndicator depends on this, as it makes two cursor calls in a row.
void AVornicCommonCharacter::ShowDotCursor(bool bShow, FColor Color)
{
	if (!IsDesktopDevice(GetSimController()) || !SphereTargetComponent)
	{
		return;
	}
	if (bDotCursorFlag == bShow)
	{
		SphereTargetComponent->SetVisibility(bShow, true);
	}
	if (bShow && TargetMaterialSphere && CameraComponent)
	{
		TargetMaterialSphere->SetVectorParameterValue(TEXT("Color"), FLinearColor(Color));
		SphereTargetComponent->AttachToComponent(CameraComponent, FAttachmentTransformRules::KeepRelativeTransform);
		// 300 units straight ahead of the camera. The scale below is set in world space, so the
		// camera's own scale does not change the size of the dot.
		SphereTargetComponent->SetRelativeLocation(FVector(300.0, 0.0, 0.0));
		SphereTargetComponent->SetWorldScale3D(FVector(0.03));
		SphereTargetComponent->SetVisibility(true, true);
	}
	bDotCursorFlag = bShow;
}

void AVornicCommonCharacter::ShowScissorsCursor(bool bShow)
{
	if (IsDesktopDevice(GetSimController()))
	{
		// Shares the sphere and the flag with the dot cursor, so a call here also counts as a call
		// of ShowDotCursor.
		ShowDotCursor(bShow, CursorRed);
	}
}

// Returns true only if an indicator was shown, which Tick uses to decide whether to try the next
// interaction. Returns for disabled interaction leave the cursor as it was; a free mouse cursor or
// a missing or out-of-range indicator takes it away.
bool AVornicCommonCharacter::UpdateIndicator(int32 InteractionId)
{
	const AVornicController* Controller = GetSimController();
	if (Controller && !Controller->IsInteractionEnabled())
	{
		return false;
	}
	if (IsMouseCursorEnabled() && !IsExploreLookHeld())
	{
		ShowScissorsCursor(false);
		ShowDotCursor(false, CursorWhite);
		return false;
	}
	if (!InteractionHandler || !InteractionHandler->IsInteractionEnabled(InteractionId))
	{
		return false;
	}
	EVornicIndicator Kind = 0;
	if (!InteractionHandler->GetInteractionIndicator(InteractionId, Kind) || Kind > 6 || Kind < 0)
	{
		ShowDotCursor(false, CursorWhite);
		ShowScissorsCursor(false);
		return false;
	}
	if (Kind == 4)
	{
		// Cutting: the red scissors.
		ShowScissorsCursor(true);
		// The call above set the flag to true, so this one only resets it and the sphere stays
		// visible in red.
		ShowDotCursor(false, CursorWhite);
		return true;
	}
	// Kind 1 is red, the other accepted kinds from 0 to 6 are white, apart from 4, which has
	// returned above. The scissors call that follows resets the flag without hiding the dot.
	ShowDotCursor(true, Kind == 1 ? CursorRed : CursorWhite);
	ShowScissorsCursor(false);
	return true;
}

UAudioComponent* AVornicCommonCharacter::GetFootstepAudio() const
{
	return FootstepAudio.Get();
}

// Does nothing when no steps are playing, so it can be called on each idle frame.
void AVornicCommonCharacter::StopFootsteps()
{
	if (UAudioComponent* Audio = FootstepAudio.Get())
	{
		Audio->Stop();
		Audio->DestroyComponent();
	}
	FootstepAudio.Reset();
}

void AVornicCommonCharacter::PlaySoundOnMovement()
{
	// Each client plays the steps of every character it sees; the host only its own.
	if (HasAuthority() && !IsLocallyControlled())
	{
		return;
	}
	const UCharacterMovementComponent* Movement = GetCharacterMovement();
	const double Speed = Movement ? Movement->Velocity.Size() : 0.0;
	// A missing movement component counts as speed zero and leaves here, which is why Movement is
	// used without a check further down.
	if (Speed < 1e-8)
	{
		StopFootsteps();
		return;
	}
	UAudioComponent* Audio = FootstepAudio.Get();
	// False also when the sound has run out or FootstepSound has been changed; in both cases the
	// ground branch replaces the component with a new one.
	const bool bPlayingSteps = IsValid(Audio) && Audio->IsPlaying() && Audio->GetSound() == FootstepSound;
	if (Movement->IsMovingOnGround())
	{
		if (!bPlayingSteps && FootstepSound)
		{
			StopFootsteps();
			Audio = NewObject<UAudioComponent>(this);
			Audio->SetupAttachment(GetRootComponent());
			Audio->SetSound(FootstepSound);
			// The component destroys itself when its sound ends, so the pointer has to be tested
			// for validity on each frame. It is not replicated, because each machine creates its
			// own.
			Audio->bAutoDestroy = true;
			Audio->SetIsReplicated(false);
			Audio->RegisterComponent();
			Audio->Play(0.0f);
			FootstepAudio = Audio;
		}
	}
	else if (bPlayingSteps)
	{
		StopFootsteps();
	}
	// Set on each moving frame, so that a change between walking and running is heard in a sound
	// already playing. A speed factor of 0.2 gives a pitch of 0.7 when walking and 1.7 when
	// running.
	if (UAudioComponent* Steps = FootstepAudio.Get())
	{
		// Faster steps sound higher, and higher still while running.
		Steps->SetPitchMultiplier(WalkSpeedFactor * 3.5f + (bIsRunning ? 1.0f : 0.0f));
	}
}
