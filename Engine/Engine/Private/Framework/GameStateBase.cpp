/*
 * Holds the match facts shared with clients: the player list, whether play has begun, the server
 * clock and, in AGameState, a named match state. The authority changes these values and clients
 * react in the OnRep methods, mostly by notifying world settings. SetMatchState calls its OnRep
 * method directly, so both sides run the same transition handlers.
 */
#include "GameFramework/GameStateBase.h"
#include "GameFramework/GameState.h"

#include "Engine/World.h"
#include "GameFramework/GameMode.h"
#include "GameFramework/PlayerState.h"
#include "GameFramework/WorldSettings.h"
#include "TimerManager.h"

AGameStateBase::AGameStateBase()
{
	PrimaryActorTick.bCanEverTick = true;
	SetReplicates(true);
	bAlwaysRelevant = true;
	SetHidden(true);
}

void AGameStateBase::PostInitializeComponents()
{
	Super::PostInitializeComponents();
	UWorld* World = GetWorld();
	if (World == nullptr)
	{
		return;
	}
	// Registering here also covers a game state that no game mode spawned, as on a client.
	World->SetGameState(this);
	if (World->GetAuthGameMode() != nullptr && GetNetMode() != NM_Client)
	{
		AuthorityGameMode = World->GetAuthGameMode();
	}
	// Player states made before the game state (a client receiving them first) join the list.
	for (AActor* Actor : World->GetActors())
	{
		if (APlayerState* PS = Cast<APlayerState>(Actor))
		{
			if (IsValid(PS) && !PS->IsActorBeingDestroyed())
			{
				AddPlayerState(PS);
			}
		}
	}
}

void AGameStateBase::AddPlayerState(APlayerState* PlayerState)
{
	// Kept states of players who left are not players.
	if (PlayerState != nullptr && !PlayerState->IsActorBeingDestroyed() && !PlayerState->IsInactive())
	{
		// Adding a state twice is harmless, which matters because the scan at initialisation may
		// meet one that was already added.
		PlayerArray.AddUnique(PlayerState);
	}
}

void AGameStateBase::RemovePlayerState(APlayerState* PlayerState)
{
	PlayerArray.Remove(PlayerState);
}

APlayerState* AGameStateBase::GetPlayerStateFromUniqueNetId(const FUniqueNetIdRepl& InPlayerId) const
{
	for (APlayerState* PS : PlayerArray)
	{
		if (PS != nullptr && PS->GetUniqueId() == InPlayerId)
		{
			return PS;
		}
	}
	return nullptr;
}

void AGameStateBase::HandleBeginPlay()
{
	// The authority notifies world settings itself below; clients do so when this flag reaches
	// them.
	bReplicatedHasBegunPlay = true;
	if (UWorld* World = GetWorld())
	{
		if (AWorldSettings* Settings = World->GetWorldSettings(false, false))
		{
			Settings->NotifyBeginPlay();
			Settings->NotifyMatchStarted();
		}
	}
}

bool AGameStateBase::HasBegunPlay() const
{
	const UWorld* World = GetWorld();
	return World != nullptr && World->bBegunPlay;
}

bool AGameStateBase::HasMatchStarted() const
{
	return HasBegunPlay();
}

double AGameStateBase::GetServerWorldTimeSeconds() const
{
	const UWorld* World = GetWorld();
	if (World == nullptr)
	{
		return 0.0;
	}
	// Clients add their offset to local time: 12.0 local with a delta of 3.5 gives 15.5. The
	// authority's own clock is the reference.
	return World->GetTimeSeconds() + (GetLocalRole() == ROLE_Authority ? 0.0 : ServerWorldTimeSecondsDelta);
}

void AGameStateBase::OnRep_ReplicatedHasBegunPlay()
{
	if (bReplicatedHasBegunPlay && GetLocalRole() != ROLE_Authority)
	{
		if (UWorld* World = GetWorld())
		{
			if (AWorldSettings* Settings = World->GetWorldSettings(false, false))
			{
				Settings->NotifyBeginPlay();
			}
		}
	}
}

const AGameModeBase* AGameStateBase::GetDefaultGameMode() const
{
	UClass* Class = GameModeClass;
	// Returns the class default object, not the running game mode, so it holds configured defaults
	// only. An unset or unrelated class gives null.
	return Class && Class->IsChildOf(AGameModeBase::StaticClass()) ? static_cast<const AGameModeBase*>(Class->GetDefaultObject()) : nullptr;
}

void AGameStateBase::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	if (GetLocalRole() == ROLE_Authority)
	{
		TimeSinceWorldTimeUpdate += DeltaSeconds;
		// The remainder is dropped: with a frequency of 0.1 and frames of 0.06, the sum reaches
		// 0.12 on the second frame, the time is written and counting restarts at 0.
		if (TimeSinceWorldTimeUpdate >= ServerWorldTimeSecondsUpdateFrequency)
		{
			TimeSinceWorldTimeUpdate = 0.0f;
			ReplicatedWorldTimeSecondsDouble = GetServerWorldTimeSeconds();
		}
	}
}

// -------------------------------------------------------------------------------------------------

AGameState::AGameState()
{
	// Both start equal so that OnRep_MatchState can recognise the first transition.
	MatchState = MatchState::EnteringMap;
	PreviousMatchState = MatchState::EnteringMap;
}

void AGameState::PostInitializeComponents()
{
	Super::PostInitializeComponents();
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().SetTimer(TimerHandle_DefaultTimer, this, &AGameState::DefaultTimer, 1.0f, true);
	}
}

bool AGameState::IsMatchInProgress() const
{
	return MatchState == MatchState::InProgress;
}

bool AGameState::HasMatchStarted() const
{
	// Any state other than these two counts as started, including those after the match.
	if (MatchState == MatchState::EnteringMap || MatchState == MatchState::WaitingToStart)
	{
		return false;
	}
	return true;
}

bool AGameState::HasMatchEnded() const
{
	return MatchState == MatchState::WaitingPostMatch || MatchState == MatchState::LeavingMap;
}

void AGameState::SetMatchState(FName NewState)
{
	if (GetLocalRole() == ROLE_Authority)
	{
		MatchState = NewState;
		// Replication calls this only on receivers, so the authority must call it itself.
		OnRep_MatchState();
	}
}

void AGameState::OnRep_MatchState()
{
	// A client joining mid-match may receive InProgress first. Its previous state is still
	// EnteringMap, so the waiting handler runs before the started one and no setup is skipped.
	if (MatchState == MatchState::WaitingToStart || PreviousMatchState == MatchState::EnteringMap)
	{
		HandleMatchIsWaitingToStart();
	}
	if (MatchState == MatchState::InProgress)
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
	// Updated last, because the handlers' choice above depends on the old value.
	PreviousMatchState = MatchState;
}

void AGameState::HandleMatchIsWaitingToStart()
{
	if (GetLocalRole() != ROLE_Authority)
	{
		if (UWorld* World = GetWorld())
		{
			if (AWorldSettings* Settings = World->GetWorldSettings(false, false))
			{
				Settings->NotifyBeginPlay();
			}
		}
	}
}

void AGameState::HandleMatchHasStarted()
{
	if (UWorld* World = GetWorld())
	{
		if (AWorldSettings* Settings = World->GetWorldSettings(false, false))
		{
			Settings->NotifyBeginPlay();
			Settings->NotifyMatchStarted();
		}
	}
	bReplicatedHasBegunPlay = true;
}

void AGameState::HandleMatchHasEnded()
{
}

void AGameState::DefaultTimer()
{
	// The timer keeps firing once a second in all states, but ElapsedTime grows only during play,
	// so it counts whole seconds of the match.
	if (IsMatchInProgress())
	{
		++ElapsedTime;
	}
}
