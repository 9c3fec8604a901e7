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
