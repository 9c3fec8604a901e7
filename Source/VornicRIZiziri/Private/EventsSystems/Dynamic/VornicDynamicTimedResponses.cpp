/*
 * Runs the two response nodes that wait: a delay continues once after its pause, and a loop fires
 * output 0 each round and output 4 when done. Waiting goes through the room clock when it applies
 * and through the world's timers otherwise. Every run gets its own number, under which
 * PendingTimers or ActiveLoops keeps its data, so several runs of one node can overlap.
 */
#include "EventsSystems/Dynamic/VornicDynamicResponses.h"

#include "Engine/World.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicRoomClock.h"
#include "HAL/PlatformTime.h"
#include "Misc/LimitSetting.h"
#include "TimerManager.h"

#include <cmath>

namespace
{
	// Longest pause a delay or loop waits (about eleven and a half days); longer ones are clamped.
	const TLimitSetting<double> MaxWaitSeconds(TEXT("VornicSceneLogic"), TEXT("MaxWaitSeconds"), 1.0e6, 1.0, 1.0e9);

	UVornicRoomClock* RoomClockOf(const UVornicDynamicNode& Node)
	{
		return IsValid(Node.EventManager) && IsValid(Node.EventManager->RoomClock) ? Node.EventManager->RoomClock : nullptr;
	}

	// Runs the callback once after the seconds: on the room clock under the node's key, or on the
	// world's timers when the scene keeps no room clock.
	void RunAfter(UVornicDynamicNode& Node, double Seconds, FSimpleDelegate Callback)
	{
		if (UVornicRoomClock* Clock = RoomClockOf(Node))
		{
			Clock->After(UVornicRoomClock::Key(Node.NodeGUID), Seconds, false, MoveTemp(Callback));
			return;
		}
		UWorld* World = Node.GetWorld();
		if (!World)
		{
			return;
		}
		// SetTimer starts nothing for a rate of zero or less, so such waits go to the next tick
		// and the callback still runs.
		if (Seconds > 1e-8)
		{
			FTimerHandle Handle;
			World->GetTimerManager().SetTimer(Handle, Callback, float(Seconds), false);
		}
		else
		{
			World->GetTimerManager().SetTimerForNextTick(Callback);
		}
	}

	FVornicDynamicDataPtr OutputValue(const UVornicDynamicNode& Node, int32 Index)
	{
		const FVornicDynamicOutputPort* Port = Node.GetOutputPort(Index);
		return Port ? Port->Data : nullptr;
	}

	FVornicDynamicDataPtr NumberValue(double Value)
	{
		return MakeDynamicData<FDoubleData>(Value);
	}
}

// Delay ------------------------------------------------------------------------------------------

void UVornicDynamicResponseDelay::Execute(const FVornicExecutionContextPtr& Context)
{
	const TArray<FVornicDynamicDataPtr> Inputs = ResolveDynamicData(Context);
	const TOptional<double> Seconds = Inputs.IsValidIndex(1) ? ResolveDynamicNumber(Inputs[1]) : TOptional<double>();
	// A missing number or NaN ends the run here. Infinity passes and is cut to the limit below,
	// while a negative pause on the world's timers becomes a next-tick call.
	if (!Seconds || std::isnan(*Seconds))
	{
		return;
	}
	const uint64 Number = ++TimerCounter;
	FSimpleDelegate Callback = FSimpleDelegate::CreateUObject(this, &UVornicDynamicResponseDelay::OnTimerFinish, Number, Context, Inputs);
	// RunAfter receives a copy, so it must come before the move into PendingTimers, which empties
	// the local delegate.
	RunAfter(*this, FMath::Min(*Seconds, MaxWaitSeconds.Get()), Callback);
	PendingTimers.Add(Number, MoveTemp(Callback));
}

void UVornicDynamicResponseDelay::OnTimerFinish(uint64 TimerNumber, FVornicExecutionContextPtr Context, TArray<FVornicDynamicDataPtr> Inputs)
{
	if (FSimpleDelegate* Pending = PendingTimers.Find(TimerNumber))
	{
		// Only the stored copy is unbound. Context and Inputs were passed by value, so they stay
		// valid after the entry is removed.
		Pending->Unbind();
		PendingTimers.Remove(TimerNumber);
	}
	ContinueRun(Context, {OutputValue(*this, 0), Inputs.IsValidIndex(1) ? Inputs[1] : nullptr}, 0);
}

void UVornicDynamicResponseDelay::BeginDestroy()
{
	PendingTimers.Empty();
	Super::BeginDestroy();
}

// Loop -------------------------------------------------------------------------------------------

void UVornicDynamicResponseLoop::Execute(const FVornicExecutionContextPtr& Context)
{
	const TArray<FVornicDynamicDataPtr> Inputs = ResolveDynamicData(Context);
	const TOptional<double> Rounds = Inputs.IsValidIndex(1) ? ResolveDynamicNumber(Inputs[1]) : TOptional<double>();
	const TOptional<double> Pause = Inputs.IsValidIndex(2) ? ResolveDynamicNumber(Inputs[2]) : TOptional<double>();
	// Written as a negated comparison so that a NaN pause is refused along with zero and negative
	// ones.
	if (!Rounds || !Pause || !(*Pause > 0.0))
	{
		return;
	}
	// The round count must be a whole number a 32-bit counter holds once rounded.
	const double Rounded = std::floor(*Rounds + 0.5);
	// Halves round up: 2.5 gives 3 and 2.4 gives 2. The range is checked before the cast because
	// converting an oversized double to int32 is undefined.
	if (!std::isfinite(Rounded) || Rounded < double(MIN_int32) || Rounded > double(MAX_int32))
	{
		UE_LOG(LogTemp, Warning, TEXT("Loop %s: round count %f is out of range"), *NodeName, *Rounds);
		return;
	}
	const uint64 Number = ++LoopCounter;
	UVornicRoomClock* Clock = RoomClockOf(*this);
	FSimpleDelegate Round = FSimpleDelegate::CreateUObject(this, &UVornicDynamicResponseLoop::OnRoundDelayTimer, Number);

	FLoopData Loop;
	Loop.RoundCallback = Clock ? Clock->KeepChainPeer(this, MoveTemp(Round)) : MoveTemp(Round);
	Loop.CurrentRound = 0;
	Loop.RoundDelay = FMath::Min(*Pause, MaxWaitSeconds.Get());
	Loop.RoundCount = int32(Rounded);
	Loop.Context = Context;
	// A count of zero or less skips the body and goes straight to completion, reporting round 0.
	if (Loop.RoundCount < 1)
	{
		ContinueRun(Context, {OutputValue(*this, 0), NumberValue(Loop.RoundCount), NumberValue(Loop.RoundDelay), NumberValue(0)}, 4);
		return;
	}
	if (Clock && Clock->Paces(Loop.RoundDelay))
	{
		Loop.bPacedByRoomClock = true;
		Loop.StartTime = FPlatformTime::Seconds();
		// The callback and the delay are copied out first because the next step moves Loop into
		// the map.
		FSimpleDelegate First = Loop.RoundCallback;
		const double Delay = Loop.RoundDelay;
		// The entry is stored before the clock is asked, so the callback finds its loop however
		// soon it comes.
		ActiveLoops.Add(Number, MoveTemp(Loop));
		Clock->After(UVornicRoomClock::Key(NodeGUID), Delay, false, MoveTemp(First));
		return;
	}
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	// This timer repeats by itself. It writes its handle into Loop, so it must be set before Loop
	// is moved into the map.
	World->GetTimerManager().SetTimer(Loop.TimerHandle, Loop.RoundCallback, float(Loop.RoundDelay), true);
	ActiveLoops.Add(Number, MoveTemp(Loop));
}

void UVornicDynamicResponseLoop::OnRoundDelayTimer(uint64 LoopNumber)
{
	FLoopData* Loop = ActiveLoops.Find(LoopNumber);
	// A late call for a loop that has ended finds no entry and does nothing.
	if (!Loop)
	{
		return;
	}
	// Rounds count from 1, and the values are copied because firing may invalidate the pointer.
	// With a count of 3 and a delay of 2, the body fires at about 2, 4 and 6 seconds, and
	// completion follows the third.
	const int32 Round = ++Loop->CurrentRound;
	const int32 Count = Loop->RoundCount;
	const double Delay = Loop->RoundDelay;
	const FVornicExecutionContextPtr Next =
		MakeContinuation(Loop->Context, {OutputValue(*this, 0), NumberValue(Count), NumberValue(Delay), NumberValue(Round), OutputValue(*this, 4)});
	// Firing runs the body, which may start further loops on this node: the entry is looked up again
	// afterwards.
	if (Round < Count)
	{
		FireOutput(0, Next);
		Loop = ActiveLoops.Find(LoopNumber);
		UVornicRoomClock* Clock = RoomClockOf(*this);
		// Loops on the world's timer need no new request, and a loop removed by its own body is
		// not continued.
		if (Loop && Loop->bPacedByRoomClock && Clock)
		{
			// Due times are measured from the loop's start so that lateness does not add up. With
			// a delay of 2, round 1 handled at 2.3 seconds leaves 1.7 until round 2 at 4; an
			// overdue round waits 0.
			const double Due = Loop->StartTime + Loop->RoundDelay * double(Round + 1) - FPlatformTime::Seconds();
			Clock->After(UVornicRoomClock::Key(NodeGUID), FMath::Max(0.0, Due), false, Loop->RoundCallback);
		}
		return;
	}
	if (Round == Count)
	{
		FireOutput(0, Next);
	}
	// The loop is gone before its completion fires, so that nothing the completion runs meets a
	// loop that has ended.
	if (FLoopData* Ending = ActiveLoops.Find(LoopNumber))
	{
		Ending->RoundCallback.Unbind();
		if (Ending->TimerHandle.IsValid())
		{
			if (UWorld* World = GetWorld())
			{
				World->GetTimerManager().ClearTimer(Ending->TimerHandle);
			}
			Ending->TimerHandle.Invalidate();
		}
		ActiveLoops.Remove(LoopNumber);
	}
	// Next holds its own data, so it is still usable after the entry is gone.
	FireOutput(4, Next);
}

void UVornicDynamicResponseLoop::BeginDestroy()
{
	// Repeating timers are cleared here because the handles needed to stop them are lost once
	// ActiveLoops is emptied.
	UWorld* World = GetWorld();
	for (TPair<uint64, FLoopData>& Entry : ActiveLoops)
	{
		Entry.Value.RoundCallback.Unbind();
		if (World && Entry.Value.TimerHandle.IsValid())
		{
			World->GetTimerManager().ClearTimer(Entry.Value.TimerHandle);
		}
	}
	ActiveLoops.Empty();
	Super::BeginDestroy();
}
