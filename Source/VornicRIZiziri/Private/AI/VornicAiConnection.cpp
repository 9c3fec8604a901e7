#include "AI/VornicAiConnection.h"
#include "AI/VornicAiLimits.h"

#include "AI/VornicAiAgent.h"
#include "Engine/World.h"

TArray<uint8> VornicAi::TakeWholeSamples(TArray<uint8>& Buffer)
{
	if (Buffer.Num() < 2)
	{
		return TArray<uint8>();
	}
	const int32 Even = (Buffer.Num() / 2) * 2;
	TArray<uint8> Piece(Buffer.GetData(), Even);
	Buffer.RemoveAt(0, Even);
	return Piece;
}

void UVornicAiConnection::Initialize(AVornicAiAgent* Agent)
{
	Owner = Agent;
}

void UVornicAiConnection::AbortAll()
{
	PendingTurns.Empty();
	bTurnActive = false;
	ActiveTurn = FAiTurn();
	ClearWatchdog();
}

void UVornicAiConnection::Shutdown()
{
	AbortAll();
}

void UVornicAiConnection::BeginNextTurn()
{
	FailActiveTurn(TEXT("the AI connection cannot send turns"));
}

void UVornicAiConnection::TryStartNext()
{
	if (bTurnActive || PendingTurns.IsEmpty() || !EnsureReady())
	{
		// A kind that is not ready calls again once it is; the turns stay queued.
		return;
	}
	ActiveTurn = PendingTurns[0];
	PendingTurns.RemoveAt(0);
	bTurnActive = true;
	ArmWatchdog();
	BeginNextTurn();
}

void UVornicAiConnection::CompleteActiveTurn()
{
	if (!bTurnActive)
	{
		// A late answer after a time-out or an abort.
		return;
	}
	bTurnActive = false;
	ActiveTurn = FAiTurn();
	ClearWatchdog();
	TryStartNext();
}

void UVornicAiConnection::FailActiveTurn(const FString& Reason)
{
	if (!bTurnActive)
	{
		return;
	}
	const FAiTurn Failed = ActiveTurn;
	bTurnActive = false;
	ActiveTurn = FAiTurn();
	ClearWatchdog();
	// Listeners see an idle connection (and may queue and start a turn themselves).
	OnTurnFailed.Broadcast(Failed, Reason);
	TryStartNext();
}

void UVornicAiConnection::FailPendingTurns(const FString& Reason)
{
	// The queue is empty before anyone is told; a turn queued by a listener stays queued.
	const TArray<FAiTurn> Failed = MoveTemp(PendingTurns);
	PendingTurns.Reset();
	for (const FAiTurn& Turn : Failed)
	{
		OnTurnFailed.Broadcast(Turn, Reason);
	}
}

void UVornicAiConnection::ArmWatchdog()
{
	const AVornicAiAgent* Agent = Owner.Get();
	UWorld* World = Agent ? Agent->GetWorld() : nullptr;
	if (!World)
	{
		// Without a world the turn has no time limit.
		return;
	}
	const TWeakObjectPtr<UVornicAiConnection> Weak(this);
	World->GetTimerManager().SetTimer(WatchdogHandle, FTimerDelegate::CreateLambda([Weak] {
		if (UVornicAiConnection* Self = Weak.Get())
		{
			Self->OnWatchdog();
		}
	}), static_cast<float>(VornicAiLimits::TurnSeconds()), false);
}

void UVornicAiConnection::ClearWatchdog()
{
	const AVornicAiAgent* Agent = Owner.Get();
	UWorld* World = Agent ? Agent->GetWorld() : nullptr;
	if (World && World->GetTimerManager().TimerExists(WatchdogHandle))
	{
		World->GetTimerManager().ClearTimer(WatchdogHandle);
	}
	WatchdogHandle.Invalidate();
}

void UVornicAiConnection::OnWatchdog()
{
	WatchdogHandle.Invalidate();
	OnTurnTimedOut();
	FailActiveTurn(TEXT("AI turn timed out"));
}
