#include "Characters/VornicCommonCharacter.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicController.h"
#include "Characters/VornicPlayerState.h"
#include "Data/VornicData.h"
#include "Engine/World.h"
#include "Components/CapsuleComponent.h"
#include "Engine/CollisionProfile.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/PlayerController.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"

namespace
{
	// Below these magnitudes axis input counts as none (sideways input needs a firmer push).
	constexpr float ForwardDeadZone = 0.1f;
	constexpr float RightDeadZone = 0.4f;
	constexpr float RateDeadZone = 0.1f;
	constexpr float BaseSpeed = 1000.0f;
	constexpr float RunSpeedBonus = 1000.0f;
	// Camera height above the capsule centre of a walking character.
	constexpr float WalkingEyeHeight = 84.96f;
	constexpr float WalkingHalfHeight = 90.0f;
	constexpr float SceneBuildingZoomPerInput = -0.075f;

	float DeadZone(float Value, float Zone) { return FMath::Abs(Value) < Zone ? 0.0f : Value; }
}

AVornicCommonCharacter::AVornicCommonCharacter()
{
	if (UCapsuleComponent* Capsule = GetCapsuleComponent())
	{
		Capsule->InitCapsuleSize(12.5f, WalkingHalfHeight);
	}
	OriginComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Origin"));
	OriginComponent->SetupAttachment(GetRootComponent());
	OriginComponent->SetRelativeLocation(FVector(0.0, 0.0, WalkingEyeHeight));
	CameraComponent = CreateDefaultSubobject<UCameraComponent>(TEXT("CameraComponent"));
	CameraComponent->SetupAttachment(OriginComponent);
	CameraComponent->SetUsePawnControlRotation(true);
	CameraSpringArmComponent = CreateDefaultSubobject<USceneComponent>(TEXT("CameraSpringArmComponent"));
	CameraSpringArmComponent->SetupAttachment(CameraComponent);
}

void AVornicCommonCharacter::PossessedBy(AController* NewController)
{
	Super::PossessedBy(NewController);
	if (AVornicController* Controller = Cast<AVornicController>(NewController))
	{
		Controller->OnCharacterReady.Broadcast(this);
	}
}

bool AVornicCommonCharacter::IsFlying() const
{
	const UCharacterMovementComponent* Movement = GetCharacterMovement();
	return Movement && Movement->MovementMode == MOVE_Flying;
}

void AVornicCommonCharacter::SetFlyMode(bool bFly)
{
	UCharacterMovementComponent* Movement = GetCharacterMovement();
	UCapsuleComponent* Capsule = GetCapsuleComponent();
	const bool bChanged = bFlying != bFly;
	bFlying = bFly;
	if (Movement && Capsule && CameraComponent)
	{
		const FVector Eye = CameraComponent->GetComponentLocation();
		const float Radius = Capsule->GetUnscaledCapsuleRadius();
		if (bFly)
		{
			// A flying user is a small sphere at the eye.
			Movement->bCheatFlying = true;
			Movement->SetMovementMode(MOVE_Flying);
			Capsule->SetCapsuleSize(Radius, 0.0f);
			SetActorLocation(Eye, false, nullptr, ETeleportType::TeleportPhysics);
			CameraComponent->SetWorldLocation(Eye);
			Capsule->SetCollisionProfileName(UCollisionProfile::Pawn_ProfileName);
			if (bFlyThrough)
			{
				Capsule->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
				Capsule->SetCollisionResponseToAllChannels(ECR_Overlap);
				Capsule->SetCollisionResponseToChannel(ECC_Visibility, ECR_Ignore);
				Capsule->SetCollisionResponseToChannel(ECC_GameTraceChannel1, ECR_Ignore);
			}
		}
		else
		{
			Movement->bCheatFlying = false;
			Movement->SetMovementMode(MOVE_Walking);
			Capsule->SetCapsuleSize(Radius, WalkingHalfHeight);
			SetActorLocation(Eye - FVector(0.0, 0.0, WalkingEyeHeight), false, nullptr, ETeleportType::TeleportPhysics);
			Capsule->SetCollisionProfileName(UCollisionProfile::Pawn_ProfileName);
			CameraComponent->SetWorldLocation(Eye);
		}
	}
	if (bChanged)
	{
		OnFlyModeChanged.Broadcast(this, bFly);
	}
}

void AVornicCommonCharacter::OnRep_Flying()
{
	SetFlyMode(bFlying);
}

bool AVornicCommonCharacter::Server_SetFlyMode_Validate(bool /*bFly*/)
{
	return true;
}

void AVornicCommonCharacter::Server_SetFlyMode_Implementation(bool bFly)
{
	SetFlyMode(bFly);
}

void AVornicCommonCharacter::EnableGravity(bool bEnable)
{
	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		Movement->GravityScale = bEnable ? 1.0f : 0.0f;
	}
	Server_EnableGravity(bEnable);
}

void AVornicCommonCharacter::Server_EnableGravity_Implementation(bool bEnable)
{
	Multicast_EnableGravity(bEnable);
}

void AVornicCommonCharacter::Multicast_EnableGravity_Implementation(bool bEnable)
{
	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		Movement->GravityScale = bEnable ? 1.0f : 0.0f;
	}
}

void AVornicCommonCharacter::TeleportToLocation(const FTransform& Transform)
{
	SetActorLocation(Transform.GetLocation(), false, nullptr, ETeleportType::TeleportPhysics);
	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		Movement->GravityScale = 0.0f;
		Server_EnableGravity(false);
		Movement->Velocity = FVector::ZeroVector;
		Movement->StopMovementImmediately();
	}
}

void AVornicCommonCharacter::RestoreGravityForMovement()
{
	UCharacterMovementComponent* Movement = GetCharacterMovement();
	if (Movement && Movement->GravityScale == 0.0f)
	{
		Movement->GravityScale = 1.0f;
		Server_EnableGravity(true);
	}
}

FRotator AVornicCommonCharacter::GetMovementReferenceRotation() const
{
	const FRotator View = CameraComponent ? CameraComponent->GetComponentRotation() : GetActorRotation();
	return IsFlying() ? View : FRotator(0.0, View.Yaw, 0.0);
}

void AVornicCommonCharacter::MoveCharacterForward(float Value)
{
	RestoreGravityForMovement();
	Value = DeadZone(Value, ForwardDeadZone);
	AddMovementInput(GetMovementReferenceRotation().Quaternion().GetForwardVector(), Value);
}

void AVornicCommonCharacter::MoveCharacterRight(float Value)
{
	RestoreGravityForMovement();
	Value = DeadZone(Value, RightDeadZone);
	AddMovementInput(GetMovementReferenceRotation().Quaternion().GetRightVector(), Value);
}

void AVornicCommonCharacter::Turn(float Value)
{
	if (CameraComponent)
	{
		CameraComponent->SetUsePawnControlRotation(true);
	}
	if (IsLookBlocked() || bSceneBuildingZoom)
	{
		return;
	}
	AddControllerYawInput(Value);
	AttachedViewInputRotation.Yaw += Value;
}

void AVornicCommonCharacter::LookUp(float Value)
{
	if (CameraComponent)
	{
		CameraComponent->SetUsePawnControlRotation(true);
	}
	if (bSceneBuildingZoom)
	{
		SceneBuildingZoomValue += Value * SceneBuildingZoomPerInput;
		return;
	}
	if (IsLookBlocked())
	{
		return;
	}
	AddControllerPitchInput(Value);
	AttachedViewInputRotation.Pitch -= Value;
}

void AVornicCommonCharacter::TurnRate(float Value)
{
	if (IsLookBlocked() || bSceneBuildingZoom)
	{
		return;
	}
	const UWorld* World = GetWorld();
	AddControllerYawInput(DeadZone(Value, RateDeadZone) * BaseTurnRate * (World ? World->GetDeltaSeconds() : 0.0f));
}

void AVornicCommonCharacter::LookUpRate(float Value)
{
	Value = DeadZone(Value, RateDeadZone);
	if (bSceneBuildingZoom)
	{
		SceneBuildingZoomValue += Value * SceneBuildingZoomPerInput;
		return;
	}
	if (IsLookBlocked())
	{
		return;
	}
	const UWorld* World = GetWorld();
	AddControllerPitchInput(Value * BaseLookUpRate * (World ? World->GetDeltaSeconds() : 0.0f));
}

void AVornicCommonCharacter::SetCharacterView(FRotator Rotation)
{
	const FRotator Level(0.0, Rotation.Yaw, 0.0);
	SetActorRotation(Level);
	if (AController* MyController = GetController())
	{
		MyController->SetControlRotation(Level);
	}
}

void AVornicCommonCharacter::SetSpeedMode(ECharacterSpeedMode Mode)
{
	SpeedMode = Mode;
	switch (Mode)
	{
	case ECharacterSpeedMode::eWalkSpeed:
		SpeedFactor = SpeedMultiplier * 0.15f;
		break;
	case ECharacterSpeedMode::eJogSpeed:
		SpeedFactor = SpeedMultiplier * 0.4f;
		break;
	case ECharacterSpeedMode::eRunSpeed:
		SpeedFactor = SpeedMultiplier * 1.0f;
		break;
	}
	ApplySpeeds();
	if (!HasAuthority())
	{
		Server_SetSpeedMode(Mode);
	}
}

void AVornicCommonCharacter::ApplySpeeds()
{
	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		const float Speed = SpeedFactor * BaseSpeed + (bIsRunning ? RunSpeedBonus : 0.0f);
		Movement->MaxWalkSpeed = Speed;
		Movement->MaxFlySpeed = Speed;
	}
	UWorld* World = GetWorld();
	if (APlayerController* First = World ? World->GetFirstPlayerController() : nullptr)
	{
		First->SetDeprecatedInputYawScale(RotationInputFactor * 1.75f);
		First->SetDeprecatedInputPitchScale(RotationInputFactor * -1.75f);
	}
}

void AVornicCommonCharacter::OnToggleCharacterSpeed()
{
	SetSpeedMode(SpeedMode == ECharacterSpeedMode::eWalkSpeed ? ECharacterSpeedMode::eJogSpeed : ECharacterSpeedMode::eWalkSpeed);
}

void AVornicCommonCharacter::OnRunStart()
{
	bIsRunning = true;
	ApplySpeeds();
	if (!HasAuthority())
	{
		Server_SetIsRunning(true);
	}
}

void AVornicCommonCharacter::OnRunStop()
{
	bIsRunning = false;
	ApplySpeeds();
	if (!HasAuthority())
	{
		Server_SetIsRunning(false);
	}
}

bool AVornicCommonCharacter::Server_SetIsRunning_Validate(bool /*bRunning*/)
{
	return true;
}

void AVornicCommonCharacter::Server_SetIsRunning_Implementation(bool bRunning)
{
	bIsRunning = bRunning;
	ApplySpeeds();
}

bool AVornicCommonCharacter::Server_SetSpeedMode_Validate(ECharacterSpeedMode Mode)
{
	return Mode == ECharacterSpeedMode::eWalkSpeed || Mode == ECharacterSpeedMode::eJogSpeed || Mode == ECharacterSpeedMode::eRunSpeed;
}

void AVornicCommonCharacter::Server_SetSpeedMode_Implementation(ECharacterSpeedMode Mode)
{
	SetSpeedMode(Mode);
}

void AVornicCommonCharacter::OnJumpStart()
{
	if (bJumpEnabled)
	{
		Jump();
	}
}

void AVornicCommonCharacter::OnJumpStop()
{
	StopJumping();
}

bool AVornicCommonCharacter::IsInteractionAllowed() const
{
	const AVornicController* Controller = Cast<AVornicController>(GetController());
	return !Controller || Controller->IsInteractionEnabled();
}

void AVornicCommonCharacter::BeginSceneBuildingZooming()
{
	if (IsInteractionAllowed() && InteractionMode == EInteractionMode::SceneBuilding)
	{
		bSceneBuildingZoom = true;
	}
}

void AVornicCommonCharacter::EndSceneBuildingZooming()
{
	if (IsInteractionAllowed())
	{
		bSceneBuildingZoom = false;
	}
}

float AVornicCommonCharacter::GetCameraFOV() const
{
	return IsValid(CameraComponent) ? CameraComponent->FieldOfView : 65.0f;
}

void AVornicCommonCharacter::SetCameraFOV(float FOV)
{
	if (CameraComponent)
	{
		CameraComponent->SetFieldOfView(FOV);
	}
}

bool AVornicCommonCharacter::GetMoveTransformInfo(FCharacterMoveTransformInfo& OutInfo, int32 /*InteractionId*/)
{
	FVector Location;
	FRotator Rotation;
	GetView(Location, Rotation);
	OutInfo.MovePosition = Location;
	OutInfo.MoveDirection = Rotation.Quaternion().RotateVector(FVector::ForwardVector);
	OutInfo.bUseMoveMotion = false;
	OutInfo.DistanceFactor = SceneBuildingZoomValue;
	SceneBuildingZoomValue = 0.0f;
	OutInfo.BeamDrawPercent = 0.4f;
	return true;
}

void AVornicCommonCharacter::BeginPlay()
{
	Super::BeginPlay();
	const AVornicViewerGameState* GameState = GetViewerGameState();
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		GameInstance->bSceneUsesVoiceCommands = Data && Data->VoiceCommands.Num() > 0;
	}
}

void AVornicCommonCharacter::GetView(FVector& OutLocation, FRotator& OutRotation) const
{
	if (CameraComponent)
	{
		OutLocation = CameraComponent->GetComponentLocation();
		OutRotation = CameraComponent->GetComponentRotation();
		return;
	}
	GetActorEyesViewPoint(OutLocation, OutRotation);
}

void AVornicCommonCharacter::SetSceneBuildTarget(AVornicTransformNode* Node, const FVornicSetTargetInfo& Info)
{
	SceneBuildTarget = Node;
	SceneBuildTargetInfo = Info;
}

AVornicController* AVornicCommonCharacter::GetSimController() const
{
	return Cast<AVornicController>(GetController());
}

AVornicPlayerState* AVornicCommonCharacter::GetVornicPlayerState() const
{
	return Cast<AVornicPlayerState>(GetPlayerState());
}

AVornicViewerGameState* AVornicCommonCharacter::GetViewerGameState() const
{
	UWorld* World = GetWorld();
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	return IsValid(GameState) ? GameState : nullptr;
}

TMultiMap<FVornicGUID, FString> AVornicCommonCharacter::GetCheckSentences() const
{
	const AVornicViewerGameState* GameState = GetViewerGameState();
	return GameState ? GameState->GetActiveVoiceCommands() : TMultiMap<FVornicGUID, FString>();
}

void AVornicCommonCharacter::Server_OnGripPressed_Implementation()
{
	if (AVornicViewerGameState* GameState = GetViewerGameState())
	{
		GameState->OnAnyGripPressed.Broadcast(GetSimController());
	}
}

void AVornicCommonCharacter::Server_OnGripLeftPressed_Implementation()
{
	if (AVornicViewerGameState* GameState = GetViewerGameState())
	{
		GameState->OnLeftGripPressed.Broadcast(GetSimController());
	}
}

void AVornicCommonCharacter::Server_OnGripRightPressed_Implementation()
{
	if (AVornicViewerGameState* GameState = GetViewerGameState())
	{
		GameState->OnRightGripPressed.Broadcast(GetSimController());
	}
}

void AVornicCommonCharacter::Server_OnGripReleased_Implementation()
{
	if (AVornicViewerGameState* GameState = GetViewerGameState())
	{
		GameState->OnAnyGripReleased.Broadcast(GetSimController());
	}
}

void AVornicCommonCharacter::Server_OnGripLeftReleased_Implementation()
{
	if (AVornicViewerGameState* GameState = GetViewerGameState())
	{
		GameState->OnLeftGripReleased.Broadcast(GetSimController());
	}
}

void AVornicCommonCharacter::Server_OnGripRightReleased_Implementation()
{
	if (AVornicViewerGameState* GameState = GetViewerGameState())
	{
		GameState->OnRightGripReleased.Broadcast(GetSimController());
	}
}

// The user named by the call is not trusted: a client could name another player.
void AVornicCommonCharacter::Server_OnSentenceRecognized_Implementation(FVornicGUID CommandID, AVornicController* /*User*/)
{
	if (AVornicViewerGameState* GameState = GetViewerGameState())
	{
		GameState->OnSentenceRecognized.Broadcast(CommandID, GetSimController());
	}
}

void AVornicCommonCharacter::Server_OnAnyVoiceRecognized_Implementation(const FString& Sentence, AVornicController* /*User*/)
{
	if (AVornicViewerGameState* GameState = GetViewerGameState())
	{
		GameState->OnVoiceRecognized.Broadcast(Sentence, GetSimController());
	}
}
