#include "Characters/VornicCommonCharacter.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicController.h"
#include "Characters/VornicPlayerState.h"
#include "Data/VornicData.h"
#include "Engine/World.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"

AVornicCommonCharacter::AVornicCommonCharacter()
{
	CameraSpringArmComponent = CreateDefaultSubobject<USceneComponent>(TEXT("CameraSpringArm"));
	CameraSpringArmComponent->SetupAttachment(GetRootComponent());
	CameraComponent = CreateDefaultSubobject<UCameraComponent>(TEXT("Camera"));
	CameraComponent->SetupAttachment(CameraSpringArmComponent);
}

void AVornicCommonCharacter::PossessedBy(AController* NewController)
{
	Super::PossessedBy(NewController);
	if (AVornicController* Controller = Cast<AVornicController>(NewController))
	{
		Controller->OnCharacterReady.Broadcast(this);
	}
}

void AVornicCommonCharacter::SetFlying(bool bInFlying)
{
	if (bFlying == bInFlying)
	{
		return;
	}
	bFlying = bInFlying;
	OnFlyChanged.Broadcast(this, bFlying);
}

void AVornicCommonCharacter::EnableGravity(bool bEnable)
{
	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		Movement->GravityScale = bEnable ? 1.0f : 0.0f;
	}
	if (!HasAuthority())
	{
		Server_EnableGravity(bEnable);
	}
}

void AVornicCommonCharacter::Server_EnableGravity_Implementation(bool bEnable)
{
	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		Movement->GravityScale = bEnable ? 1.0f : 0.0f;
	}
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
