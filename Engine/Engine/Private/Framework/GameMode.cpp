#include "GameFramework/GameMode.h"

#include "Engine/World.h"
#include "GameFramework/GameState.h"
#include "GameFramework/WorldSettings.h"

namespace MatchState
{
	const FName EnteringMap(TEXT("EnteringMap"));
	const FName WaitingToStart(TEXT("WaitingToStart"));
	const FName InProgress(TEXT("InProgress"));
	const FName WaitingPostMatch(TEXT("WaitingPostMatch"));
	const FName LeavingMap(TEXT("LeavingMap"));
	const FName Aborted(TEXT("Aborted"));
}

AGameMode::AGameMode()
{
	GameStateClass = AGameState::StaticClass();
	MatchState = MatchState::EnteringMap;
}

void AGameMode::InitGameState()
{
	Super::InitGameState();
	if (AGameState* FullGameState = Cast<AGameState>(GameState))
	{
		FullGameState->SetMatchState(MatchState);
	}
}

void AGameMode::SetMatchState(FName NewState)
{
	if (MatchState == NewState)
	{
		return;
	}
	MatchState = NewState;
	OnMatchStateSet();
	if (AGameState* FullGameState = Cast<AGameState>(GameState))
	{
		FullGameState->SetMatchState(NewState);
	}
}

void AGameMode::OnMatchStateSet()
{
	if (MatchState == MatchState::WaitingToStart)
	{
		HandleMatchIsWaitingToStart();
	}
	else if (MatchState == MatchState::InProgress)
	{
		HandleMatchHasStarted();
	}
	else if (MatchState == MatchState::WaitingPostMatch)
	{
		HandleMatchHasEnded();
	}
	else if (MatchState == MatchState::LeavingMap)
	{
		HandleLeavingMap();
	}
	else if (MatchState == MatchState::Aborted)
	{
		HandleMatchAborted();
	}
}

void AGameMode::StartPlay()
{
	if (MatchState == MatchState::EnteringMap)
	{
		SetMatchState(MatchState::WaitingToStart);
	}
	if (MatchState == MatchState::WaitingToStart && ReadyToStartMatch())
	{
		StartMatch();
	}
}

bool AGameMode::ReadyToStartMatch()
{
	if (bDelayedStart)
	{
		return false;
	}
	return MatchState == MatchState::WaitingToStart && NumPlayers + NumBots > 0;
}

void AGameMode::StartMatch()
{
	if (MatchState == MatchState::WaitingToStart)
	{
		SetMatchState(MatchState::InProgress);
	}
}

void AGameMode::EndMatch()
{
	if (MatchState == MatchState::InProgress)
	{
		SetMatchState(MatchState::WaitingPostMatch);
	}
}

void AGameMode::AbortMatch()
{
	SetMatchState(MatchState::Aborted);
}

bool AGameMode::IsMatchInProgress() const
{
	return MatchState == MatchState::InProgress;
}

bool AGameMode::HasMatchStarted() const
{
	return MatchState != MatchState::EnteringMap && MatchState != MatchState::WaitingToStart;
}

bool AGameMode::HasMatchEnded() const
{
	return MatchState == MatchState::WaitingPostMatch;
}

void AGameMode::HandleMatchIsWaitingToStart()
{
	if (GameSession != nullptr)
	{
		GameSession->HandleMatchIsWaitingToStart();
	}
	// Actors begin play while the match waits.
	if (UWorld* World = GetWorld())
	{
		if (AWorldSettings* Settings = World->GetWorldSettings(false, false))
		{
			Settings->NotifyBeginPlay();
		}
	}
}

void AGameMode::HandleMatchHasStarted()
{
	if (GameSession != nullptr)
	{
		GameSession->HandleMatchHasStarted();
	}
	UWorld* World = GetWorld();
	if (World == nullptr)
	{
		return;
	}
	if (AWorldSettings* Settings = World->GetWorldSettings(false, false))
	{
		Settings->NotifyBeginPlay();
	}
	// Players that logged in before the start get their pawns now.
	TArray<TWeakObjectPtr<AActor>> Controllers = World->GetPlayerControllerActors();
	for (const TWeakObjectPtr<AActor>& Weak : Controllers)
	{
		APlayerController* PC = Cast<APlayerController>(Weak.Get());
		if (PC != nullptr && PC->GetPawn() == nullptr && PlayerCanRestart(PC))
		{
			RestartPlayer(PC);
		}
	}
	if (AWorldSettings* Settings = World->GetWorldSettings(false, false))
	{
		Settings->NotifyMatchStarted();
	}
}

void AGameMode::HandleMatchHasEnded()
{
	if (GameSession != nullptr)
	{
		GameSession->HandleMatchHasEnded();
	}
}

void AGameMode::HandleLeavingMap()
{
}

void AGameMode::HandleMatchAborted()
{
}

void AGameMode::PostLogin(APlayerController* NewPlayer)
{
	if (MustSpectate(NewPlayer))
	{
		++NumSpectators;
	}
	else
	{
		++NumPlayers;
	}
	Super::PostLogin(NewPlayer);
}

void AGameMode::Logout(AController* Exiting)
{
	if (APlayerController* PC = Cast<APlayerController>(Exiting))
	{
		if (MustSpectate(PC))
		{
			NumSpectators = FMath::Max(0, NumSpectators - 1);
		}
		else
		{
			NumPlayers = FMath::Max(0, NumPlayers - 1);
		}
	}
	Super::Logout(Exiting);
}

void AGameMode::HandleStartingNewPlayer(APlayerController* NewPlayer)
{
	if (bStartPlayersAsSpectators || MustSpectate(NewPlayer))
	{
		return;
	}
	if (IsMatchInProgress() && PlayerCanRestart(NewPlayer))
	{
		RestartPlayer(NewPlayer);
	}
	else if (MatchState == MatchState::WaitingToStart && ReadyToStartMatch())
	{
		StartMatch();
	}
}

bool AGameMode::PlayerCanRestart(APlayerController* Player)
{
	if (!IsMatchInProgress())
	{
		return false;
	}
	return Super::PlayerCanRestart(Player);
}

void AGameMode::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	if (MatchState == MatchState::WaitingToStart && ReadyToStartMatch())
	{
		StartMatch();
	}
	if (MatchState == MatchState::InProgress && ReadyToEndMatch())
	{
		EndMatch();
	}
}
