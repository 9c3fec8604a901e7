// Room waits under numbered keys, reads of room variables, named firings, crossings and template
// ends: the host runs them in stretches whose frames release them on the followers.
#include "Behaviours/VornicBehaviourComponent.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicRoomClock.h"

#include "Engine/World.h"
#include "TimerManager.h"

#include <cmath>

namespace
{
	// The single-precision 1e-8: shorter waits run in the next tick generation.
	constexpr double ShortestTimer = static_cast<double>(1e-8f);

	// The next number of a per-key counter; it stops at the top of its range (a room's rows can
	// raise a counter that far).
	int32 NextNumber(int32& Counter)
	{
		// A fresh counter holds 0, so a key's first number is 1 and 0 stays free for NumberWait to
		// mean "parked".
		if (Counter < MAX_int32)
		{
			++Counter;
		}
		return Counter;
	}
}

// Pairs a wait with its release in whichever order the two come. If the release is already in
// Arrived, its held frames are followed and the work runs now; otherwise the work is parked in
// Waiting under the same id.
void UVornicRoomClock::ParkOrRun(const FString& Id, TDelegate<void()> Delegate)
{
	if (Arrived.Remove(Id) > 0)
	{
		FRevealList Held;
		HeldStretches.RemoveAndCopyValue(Id, Held);
		// The lambda borrows Delegate by reference, so it has to run before this call returns.
		FollowStretch(MoveTemp(Held), [&Delegate] { Delegate.ExecuteIfBound(); });
		return;
	}
	Waiting.Add(Id, MoveTemp(Delegate));
}

// Returns 0 when a follower's work went to ParkOrRun; Delegate is then moved from and the caller
// must stop. On another result the caller still owns Delegate and runs it through Release with
// that number.
int32 UVornicRoomClock::NumberWait(const FString& BaseKey, TDelegate<void()>& Delegate)
{
	const int32 Number = NextNumber(Counters.FindOrAdd(BaseKey));
	if (Mode == Follower)
	{
		ParkOrRun(NumberedKey(BaseKey, Number), MoveTemp(Delegate));
		return 0;
	}
	OpenTimers.FindOrAdd(BaseKey).Add(Number);
	return Number;
}

void UVornicRoomClock::After(const FString& BaseKey, double Seconds, bool bLocal, TDelegate<void()> Delegate)
{
	Delegate = KeepChainPeer(this, MoveTemp(Delegate));
	if (const UWorld* World = GetWorld())
	{
		// The scene's behaviours are brought to the due moment before the work runs, however late
		// the frame that runs it is, so every machine runs it on the same scene.
		const double Due = FMath::Max(0.0, Seconds) + World->GetTimeSeconds();
		Delegate = TDelegate<void()>::CreateWeakLambda(this, [this, Due, Inner = MoveTemp(Delegate)] {
			if (const UWorld* Now = GetWorld())
			{
				// A wait of 2 s begun at time 10 has Due 12. A late frame at 12.03 settles the
				// scene to 12.03, while a follower released at 11.9 on its own clock still settles
				// it to 12.
				UVornicBehaviourComponent::SettleAll(Now, FMath::Max(Due, Now->GetTimeSeconds()));
			}
			Inner.ExecuteIfBound();
		});
	}
	if (Mode == Solo || bLocal)
	{
		StartTimer(Seconds, MoveTemp(Delegate));
		return;
	}
	if (Mode == Follower && ReplayDepth > 0)
	{
		AfterReplayed(BaseKey, MoveTemp(Delegate));
		return;
	}
	const int32 Number = NumberWait(BaseKey, Delegate);
	if (Number == 0)
	{
		return;
	}
	StartTimer(Seconds, TDelegate<void()>::CreateWeakLambda(this, [this, BaseKey, Number, Inner = MoveTemp(Delegate)] { Release(BaseKey, Number, Inner); }));
}

void UVornicRoomClock::Release(const FString& BaseKey, int32 Number, const TDelegate<void()>& Work)
{
	if (TSet<int32>* Open = OpenTimers.Find(BaseKey))
	{
		// Closed before the stretch starts, so the wait no longer counts as open while its work
		// runs.
		Open->Remove(Number);
	}
	const TSharedRef<FJsonObject> Frame = MakeShared<FJsonObject>();
	Frame->SetStringField(TEXT("w"), NumberedKey(BaseKey, Number));
	RunStretch(Frame, [&Work] { Work.ExecuteIfBound(); });
}

void UVornicRoomClock::StartTimer(double Seconds, TDelegate<void()> Delegate)
{
	Delegate = Bind(this, MoveTemp(Delegate));
	UWorld* World = GetWorld();
	// Written as a negated "greater than" so that NaN also takes this branch, as do zero and
	// negative waits. The engine's SetTimer clears a timer instead of setting it when the rate is
	// not positive.
	if (!(Seconds > ShortestTimer) || !World)
	{
		// Without a world the next tick generation is the only road (NextTick keeps the work queued).
		NextTick(this, MoveTemp(Delegate));
		return;
	}
	const double Due = World->GetTimeSeconds() + Seconds;
	// Two waits of 2 s begun at time 10 share the bucket 12. Each sets its own timer, and each
	// timer takes the bucket's first entry, so the work runs in the order it was queued even if
	// the engine fires the timers in another order.
	TimerBuckets.FindOrAdd(Due).Add(MoveTemp(Delegate));
	FTimerHandle Handle;
	World->GetTimerManager().SetTimer(Handle, TDelegate<void()>::CreateWeakLambda(this, [this, Due] {
		TArray<TDelegate<void()>>* Bucket = TimerBuckets.Find(Due);
		if (!Bucket || Bucket->Num() == 0)
		{
			return;
		}
		// The work is moved out and the bucket tidied before it runs, because it may call
		// StartTimer again and move the map's storage under Bucket.
		TDelegate<void()> First = MoveTemp((*Bucket)[0]);
		Bucket->RemoveAt(0);
		if (Bucket->Num() == 0)
		{
			TimerBuckets.Remove(Due);
		}
		First.ExecuteIfBound();
	}), static_cast<float>(Seconds), false);
}

// Numbers a replayed wait with its own counter and lifts the live counter to match, so later live
// waits get higher numbers. With a PreJoinCounts entry of 3, replayed waits 1 to 3 run at once and
// the fourth needs the release of number 4.
void UVornicRoomClock::AfterReplayed(const FString& BaseKey, TDelegate<void()> Delegate)
{
	int32& Replayed = ReplayCounters.FindOrAdd(BaseKey);
	const int32 Before = Replayed;
	const int32 Number = NextNumber(Replayed);
	int32& Live = Counters.FindOrAdd(BaseKey);
	Live = FMath::Max(Live, Number);
	const int32* Done = PreJoinCounts.Find(BaseKey);
	if (Before < (Done ? *Done : 0))
	{
		Delegate.ExecuteIfBound();
		return;
	}
	const FString Id = NumberedKey(BaseKey, Number);
	if (Arrived.Remove(Id) > 0)
	{
		// Unlike ParkOrRun, this drops the held frames and runs only the work.
		HeldStretches.Remove(Id);
		Delegate.ExecuteIfBound();
		return;
	}
	ReplayWaiting.Add(Id);
	Waiting.Add(Id, MoveTemp(Delegate));
}

void UVornicRoomClock::Read(const FString& BaseKey, bool bLocal, TFunction<TArray<UEventsVariable*>()> GetVariables, TDelegate<void()> Delegate)
{
	Delegate = KeepChainPeer(this, MoveTemp(Delegate));
	const bool bLocalRoad = Mode == Solo || bLocal || (Mode == Follower && !bHostReads);
	// Moves GetVariables and Delegate out of the enclosing call, so it may be used once per Read;
	// its two uses lie on branches that return.
	auto MakeLocalRead = [this, &GetVariables, &Delegate] {
		return TDelegate<void()>::CreateWeakLambda(this, [Get = MoveTemp(GetVariables), Inner = MoveTemp(Delegate)] {
			if (Get)
			{
				(void)Get();
			}
			Inner.ExecuteIfBound();
		});
	};
	if (bLocalRoad)
	{
		NextTick(this, Carry(this, MakeLocalRead()));
		return;
	}
	if (Mode == Follower && ReplayDepth > 0)
	{
		AfterReplayed(BaseKey, MakeLocalRead());
		return;
	}
	// On a follower the work is parked here and GetVariables is never called; the host's release
	// stands in for the read.
	const int32 Number = NumberWait(BaseKey, Delegate);
	if (Number == 0)
	{
		return;
	}
	NextTick(this, TDelegate<void()>::CreateWeakLambda(this, [this, BaseKey, Number, Get = MoveTemp(GetVariables), Inner = MoveTemp(Delegate)] {
		if (Get)
		{
			for (UEventsVariable* Variable : Get())
			{
				if (IsValid(Variable) && !Variable->IsBeingDestroyed() && Variable->IsRoomVariable())
				{
					// Recorded before Release, so the variables are already in Changed when the
					// stretch begins.
					Changed.Add(Variable);
				}
			}
		}
		Release(BaseKey, Number, Inner);
	}));
}

// Solo runs the action at once without asking Condition, and a follower does nothing. The host
// waits for the next tick and asks Condition there, so a refused firing builds no frame.
void UVornicRoomClock::Fire(const FString& Name, const TArray<TSharedPtr<FJsonValue>>& Args, TFunction<void()> Action, TFunction<bool()> Condition)
{
	switch (Mode)
	{
	case Solo:
		if (Action)
		{
			Action();
		}
		return;
	case Follower:
		return;
	case Host:
		break;
	}
	NextTick(this, TDelegate<void()>::CreateWeakLambda(this, [this, Name, Args, Act = MoveTemp(Action), Cond = MoveTemp(Condition)] {
		if (Cond && !Cond())
		{
			return;
		}
		const TSharedRef<FJsonObject> Frame = MakeShared<FJsonObject>();
		Frame->SetStringField(TEXT("s"), Name);
		Frame->SetArrayField(TEXT("a"), Args);
		RunStretch(Frame, [this, &Act] {
			const FLineageScope Scope(this, false, true);
			if (Act)
			{
				Act();
			}
		});
	}));
}

void UVornicRoomClock::Source(const FString& Name, FVornicClockHandler Handler)
{
	// Solo and host have the action itself in Fire, so only a follower keeps a handler by name.
	if (Mode == Follower)
	{
		Sources.Add(Name, MoveTemp(Handler));
	}
}

void UVornicRoomClock::Crossing(const FString& Name, const TArray<TSharedPtr<FJsonValue>>& Args, TFunction<void()> Action, TFunction<bool()> Condition, bool bRunHereWithoutHost)
{
	if (Mode != Follower)
	{
		Fire(Name, Args, MoveTemp(Action), MoveTemp(Condition));
		return;
	}
	// A follower acts by itself only if the caller allows it and the host does not handle
	// crossings; otherwise the action would run both here and for the host's firing.
	if (bRunHereWithoutHost && !bHostCrossings && Action)
	{
		Action();
	}
}

void UVornicRoomClock::TemplateEnd(const FString& Name, const FString& Text, TFunction<void()> Action, TFunction<bool()> Condition)
{
	switch (Mode)
	{
	case Host:
		Fire(Name, {MakeShared<FJsonValueString>(Text)}, MoveTemp(Action), MoveTemp(Condition));
		return;
	case Follower:
		// The same choice as in Crossing, but with no say for the caller: the host's flag alone
		// decides.
		if (!bHostTemplateEnds && Action)
		{
			Action();
		}
		return;
	case Solo:
		if (Action)
		{
			Action();
		}
		return;
	}
}
