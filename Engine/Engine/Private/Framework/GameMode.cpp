/*
 * Runs a match as a state machine on top of the base game mode. A state change goes through
 * SetMatchState, which stores the new state, runs the handler for it and then passes it to the
 * game state. StartPlay leads from entering the map to waiting; login, StartPlay and Tick all test
 * whether the match can start, and Tick also tests whether it can end. Alongside this, logins and
 * logouts keep the player counts, and the states of departed players are kept so that a returning
 * player gets theirs back.
 */
#include "GameFramework/GameMode.h"

#include "Engine/World.h"
#include "GameFramework/GameState.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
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

// SetMatchState ignores an unchanged state, so a newly created game state would not learn the
// current one; it is handed over directly here.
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
	// Setting the same state again does nothing, so handlers do not run twice in a row for one
	// state.
	if (MatchState == NewState)
	{
		return;
	}
	// Stored before the handlers run, because they depend on it: HandleMatchHasStarted calls
	// PlayerCanRestart, which refuses unless the state is already InProgress.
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

// With no players yet the match stays in WaitingToStart, and a later login or Tick starts it.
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
	// Bots count as well: 0 players and 1 bot are enough. Spectators are counted apart and do not
	// start a match.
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

// True for every state past waiting, so it stays true after the match has ended or was aborted;
// IsMatchInProgress is the test for a running match.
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
	// The loop runs over a copy of the list, so spawning pawns cannot disturb it. Controllers that
	// already have a pawn, or may not restart, are left alone.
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

// Keeps a copy of a leaving player's state, on servers only. Nothing is kept while the world is
// torn down, for an already inactive state or for a spectator.
void AGameMode::AddInactivePlayer(APlayerState* PlayerState, APlayerController* PC)
{
	UWorld* World = GetWorld();
	const ENetMode Mode = GetNetMode();
	if (!IsValid(PlayerState) || World == nullptr || World->IsTearingDown() || PlayerState->IsInactive()
		|| (Mode != NM_DedicatedServer && Mode != NM_ListenServer) || (PC != nullptr && MustSpectate(PC)))
	{
		return;
	}
	// One kept state per player: an older one of the same id goes.
	const FUniqueNetIdRepl& Id = PlayerState->GetUniqueId();
	// Walking backwards keeps the remaining indices right when entries are removed. Entries whose
	// state has been destroyed are dropped too.
	for (int32 Index = InactivePlayerArray.Num() - 1; Index >= 0; --Index)
	{
		APlayerState* Kept = InactivePlayerArray[Index];
		if (!IsValid(Kept) || (Id.IsValid() && Kept->GetUniqueId() == Id))
		{
			if (IsValid(Kept))
			{
				Kept->Destroy();
			}
			InactivePlayerArray.RemoveAt(Index);
		}
	}
	// A copy is kept because the original belongs to the leaving controller; the copy gets its own
	// life span, after which it expires.
	APlayerState* Copy = PlayerState->Duplicate();
	if (Copy == nullptr)
	{
		return;
	}
	Copy->SetLifeSpan(InactivePlayerStateLifeSpan);
	Copy->OnDeactivated();
	InactivePlayerArray.Add(Copy);
	// New entries go to the end, so index 0 is the oldest. With a limit of 2 and 3 entries, the
	// first is destroyed; a limit of 0 or less removes even the copy just added.
	while (InactivePlayerArray.Num() > FMath::Max(MaxInactivePlayers, 0))
	{
		if (IsValid(InactivePlayerArray[0]))
		{
			InactivePlayerArray[0]->Destroy();
		}
		InactivePlayerArray.RemoveAt(0);
	}
}

bool AGameMode::FindInactivePlayer(APlayerController* PC)
{
	APlayerState* State = PC ? PC->PlayerState : nullptr;
	if (State == nullptr || !State->GetUniqueId().IsValid())
	{
		return false;
	}
	for (int32 Index = 0; Index < InactivePlayerArray.Num(); ++Index)
	{
		APlayerState* Kept = InactivePlayerArray[Index];
		if (IsValid(Kept) && Kept->GetUniqueId() == State->GetUniqueId())
		{
			// The entry leaves the list before its data is copied and the kept state destroyed, so
			// the list holds no destroyed state.
			InactivePlayerArray.RemoveAt(Index);
			State->OverrideWith(Kept);
			State->OnReactivated();
			Kept->Destroy();
			return true;
		}
	}
	return false;
}

void AGameMode::PostLogin(APlayerController* NewPlayer)
{
	// Old data is restored and the player counted before the base class continues, so code run
	// from there sees the restored state and the new count.
	FindInactivePlayer(NewPlayer);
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
		// The state is copied before the base class handles the logout, while the controller still
		// has it.
		AddInactivePlayer(PC->PlayerState, PC);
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
		// No restart is needed in this branch, since HandleMatchHasStarted goes through the
		// waiting controllers itself.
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
	// Checked after the start test, so a match that starts in this tick can also end in it.
	if (MatchState == MatchState::InProgress && ReadyToEndMatch())
	{
		EndMatch();
	}
}
