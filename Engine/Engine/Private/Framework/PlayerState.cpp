#include "GameFramework/PlayerState.h"

#include "Engine/World.h"
#include "GameFramework/Controller.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"

APlayerState::APlayerState()
{
	bIsSpectator = false;
	bOnlySpectator = false;
	bIsABot = false;
	SetReplicates(true);
	bAlwaysRelevant = true;
	NetUpdateFrequency = 1.0f;
	SetHidden(true);
}

void APlayerState::SetPlayerName(const FString& S)
{
	PlayerNamePrivate = S;
	OnRep_PlayerName();
}

APawn* APlayerState::GetPawn() const
{
	return PawnPrivate.Get();
}

void APlayerState::SetPawnPrivate(APawn* InPawn)
{
	PawnPrivate = InPawn;
}

AController* APlayerState::GetOwningController() const
{
	return Cast<AController>(GetOwner());
}

APlayerController* APlayerState::GetPlayerController() const
{
	return Cast<APlayerController>(GetOwner());
}

void APlayerState::CopyProperties(APlayerState* PlayerState)
{
	if (PlayerState == nullptr)
	{
		return;
	}
	PlayerState->SetScore(Score);
	PlayerState->SetPlayerNameInternal(PlayerNamePrivate);
	PlayerState->SetPlayerId(PlayerId);
	PlayerState->SetUniqueId(UniqueId);
	PlayerState->StartTime = StartTime;
}

APlayerState* APlayerState::Duplicate()
{
	UWorld* World = GetWorld();
	if (World == nullptr)
	{
		return nullptr;
	}
	FActorSpawnParameters SpawnInfo;
	SpawnInfo.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
	SpawnInfo.ObjectFlags |= RF_Transient;
	APlayerState* Copy = World->SpawnActor<APlayerState>(GetClass(), SpawnInfo);
	if (Copy == nullptr)
	{
		return nullptr;
	}
	Copy->SetReplicates(false);
	if (AGameStateBase* GameState = World->GetGameState())
	{
		GameState->RemovePlayerState(Copy);
	}
	CopyProperties(Copy);
	return Copy;
}

void APlayerState::OverrideWith(APlayerState* PlayerState)
{
	if (PlayerState == nullptr)
	{
		return;
	}
	SetPlayerId(PlayerState->GetPlayerId());
	SetScore(PlayerState->GetScore());
	StartTime = PlayerState->StartTime;
}

void APlayerState::OnDeactivated()
{
	bIsInactive = true;
}

void APlayerState::OnReactivated()
{
	bIsInactive = false;
}

void APlayerState::PostInitializeComponents()
{
	Super::PostInitializeComponents();
	UWorld* World = GetWorld();
	if (World == nullptr)
	{
		return;
	}
	StartTime = static_cast<int32>(World->GetTimeSeconds());
	if (AGameStateBase* GameState = World->GetGameState())
	{
		GameState->AddPlayerState(this);
	}
}

void APlayerState::Destroyed()
{
	if (UWorld* World = GetWorld())
	{
		if (AGameStateBase* GameState = World->GetGameState())
		{
			GameState->RemovePlayerState(this);
		}
	}
	Super::Destroyed();
}
