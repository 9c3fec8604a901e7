// The room clock object: lookup, tick generations, the follower's per-frame steps, the logic
// context, frames and stretches, and the follower's inbox.
#include "EventsSystems/VornicRoomClock.h"

#include "Engine/World.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "VornicRoomClockJson.h"
#include "HAL/PlatformTime.h"
#include "Collab/VornicCollab.h"
#include "Misc/DateTime.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"

#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogVornicRoomClock, Log, All);

namespace
{
	// Outside Solo mode the next-tick queue runs in generations of 1/60 s, whatever the frame rate
	// is.
	constexpr double GenerationInterval = 1.0 / 60.0;
	// A generation due within about 4 ms counts as due, so a frame that comes slightly early does
	// not push it to the following frame.
	constexpr double GenerationSlack = 1.0 / 240.0;
	// A schedule more than this many seconds behind restarts at the present time instead of being
	// caught up.
	constexpr double LateClockDrop = 0.25;
	// Bounds the catch-up in one flush: at most 6 generations, which is 0.1 s of schedule.
	constexpr int32 MaxGenerationsPerFlush = 6;
	constexpr int32 MaxStepsPerTick = 8;
	constexpr int32 WindowTickLimit = 60;
	constexpr double WaitLimitSeconds = 1.0;
	// The furthest a host frame may move the frame counter and the host's tick generation past the
	// last frame, and the largest either may be at all: the host counts one frame at a time and sends
	// its counters as doubles, so a bigger jump or a counter past 2^53 is a forged or broken frame
	// (which would otherwise leave every later frame behind the counter).
	constexpr double MaxClockStep = double(1 << 20);
	constexpr double MaxTickGenStep = 4294967296.0;
	constexpr double MaxCounter = 9007199254740992.0;

	double UtcSeconds()
	{
		// FDateTime ticks are 100 ns long and count from year 1, so the ticks of 1970 are
		// subtracted to get Unix time.
		constexpr int64 TicksPerSecond = 10000000;
		const int64 Ticks = FDateTime::UtcNow().GetTicks() - FDateTime(1970, 1, 1).GetTicks();
		return static_cast<double>(Ticks) / static_cast<double>(TicksPerSecond);
	}
}

UVornicRoomClock::UVornicRoomClock() = default;

// Lookup and logic points --------------------------------------------------------------------------

UVornicRoomClock* UVornicRoomClock::Get(const UObject* Context)
{
	const UWorld* World = Context ? Context->GetWorld() : nullptr;
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const AVornicEventManager* Events = GameState ? GameState->EventManagerActor : nullptr;
	return IsValid(Events) && IsValid(Events->RoomClock) ? Events->RoomClock : nullptr;
}

FString UVornicRoomClock::Key(const FVornicGUID& Guid)
{
	// "%08x-%04x-%04x-%04x-%04x%08x" of the four words, written directly: it is asked on every node move.
	static const TCHAR Digits[] = TEXT("0123456789abcdef");
	// 32 hex digits and 4 dashes, with no room for a terminator; the string is therefore built
	// from the count in At.
	TCHAR Text[36];
	int32 At = 0;
	const auto Hex = [&Text, &At](uint32 Word, int32 Count) {
		for (int32 Shift = (Count - 1) * 4; Shift >= 0; Shift -= 4)
		{
			Text[At++] = Digits[(Word >> Shift) & 0xf];
		}
	};
	Hex(Guid.Guid.A, 8);
	Text[At++] = TEXT('-');
	Hex(Guid.Guid.B >> 16, 4);
	Text[At++] = TEXT('-');
	Hex(Guid.Guid.B & 0xffff, 4);
	Text[At++] = TEXT('-');
	Hex(Guid.Guid.C >> 16, 4);
	Text[At++] = TEXT('-');
	Hex(Guid.Guid.C & 0xffff, 4);
	Hex(Guid.Guid.D, 8);
	return FString(At, Text);
}

FString UVornicRoomClock::NumberedKey(const FString& BaseKey, int32 Number)
{
	return FString::Printf(TEXT("%s#%d"), *BaseKey, Number);
}

FString UVornicRoomClock::FLogicPoint::ToString() const
{
	return Tick.IsSet() ? FString::Printf(TEXT("%lld tick %g"), static_cast<long long>(Clock), *Tick)
						: FString::Printf(TEXT("%lld"), static_cast<long long>(Clock));
}

// Gives the position in the host's order of events: none in Solo, the own counters on the host, an
// estimate on a follower.
TOptional<UVornicRoomClock::FLogicPoint> UVornicRoomClock::GetLogicPoint() const
{
	FLogicPoint Point;
	switch (Mode)
	{
	case Solo:
		return {};
	case Host:
		Point.Clock = Clock;
		Point.Tick = static_cast<double>(TickGen);
		return Point;
	case Follower:
		break;
	}
	// A prepared step that has not run yet carries its own point, which goes before the live
	// counters.
	if (Pending && PendingPoint.IsSet())
	{
		return PendingPoint;
	}
	Point.Clock = Clock;
	if (HostTickGen.IsSet())
	{
		// Adds the generations run here since the last alignment to the host's tick. With
		// HostTickGen 500, TickGenAtFrame 120 and TickGen 130 the result is 510.
		Point.Tick = static_cast<double>(TickGen) + static_cast<double>(*HostTickGen) - static_cast<double>(TickGenAtFrame);
	}
	return Point;
}

bool UVornicRoomClock::Paces(double Seconds) const
{
	// 0.05 s is three generations of 1/60 s; shorter lengths are not paced.
	return Mode != Solo && Seconds >= 0.05;
}

// Tick generations -------------------------------------------------------------------------------

void UVornicRoomClock::NextTick(const UObject* Context, TDelegate<void()> Delegate)
{
	UVornicRoomClock* Found = Get(Context);
	if (!Found)
	{
		if (UWorld* World = Context ? Context->GetWorld() : nullptr)
		{
			// With no room clock to be found, the engine's own next-tick timer takes the delegate.
			World->GetTimerManager().SetTimerForNextTick(Delegate);
		}
		return;
	}
	// Bind keeps the current lineage with the delegate, since the scope that set it will have
	// ended when the queue runs.
	Found->NextTickQueue.Add(Bind(Found, MoveTemp(Delegate)));
	if (Found->Mode != Solo && Found->bTickIdle)
	{
		// After an idle spell NextGenAt lies in the past, and new work would run several
		// generations at once. A time still ahead is kept, so the 1/60 s spacing holds.
		Found->NextGenAt = FMath::Max(Found->NextGenAt, FPlatformTime::Seconds());
		Found->bTickIdle = false;
	}
	Found->SetNextTickTimer();
}

void UVornicRoomClock::SetNextTickTimer()
{
	UWorld* World = GetWorld();
	// One flush timer serves the whole queue, so a second is not set while one exists.
	if (World && !World->GetTimerManager().TimerExists(FlushTimer))
	{
		FlushTimer = World->GetTimerManager().SetTimerForNextTick(this, &UVornicRoomClock::FlushNextTick);
	}
}

void UVornicRoomClock::RunTickGeneration()
{
	// The queue is moved out first: delegates that call NextTick while running land in the
	// following generation, not in this one.
	TArray<TDelegate<void()>> Generation = MoveTemp(NextTickQueue);
	NextTickQueue.Reset();
	++TickGen;
	for (TDelegate<void()>& Delegate : Generation)
	{
		Delegate.ExecuteIfBound();
	}
}

void UVornicRoomClock::FlushNextTick()
{
	// Forgets the timer that is firing now, so that SetNextTickTimer can set a new one from inside
	// a delegate or at the end of this flush.
	FlushTimer.Invalidate();
	if (Mode == Solo)
	{
		RunTickGeneration();
		return;
	}
	const double Now = FPlatformTime::Seconds();
	if (Now - NextGenAt > LateClockDrop)
	{
		NextGenAt = Now;
	}
	if (NextTickQueue.Num() > 0)
	{
		const double Limit = Now + GenerationSlack;
		// With NextGenAt 10.000 and Now 10.030 the limit is about 10.034, so the generations due
		// at 10.000, 10.017 and 10.033 run and the next is due at 10.050.
		for (int32 Ran = 0; NextGenAt <= Limit && Ran < MaxGenerationsPerFlush; ++Ran)
		{
			RunTickGeneration();
			NextGenAt += GenerationInterval;
			if (NextTickQueue.Num() == 0)
			{
				break;
			}
		}
	}
	if (NextTickQueue.Num() == 0)
	{
		// No timer is left running for an empty queue; NextTick sets one again and uses this flag
		// to bring the schedule up to date.
		bTickIdle = true;
		return;
	}
	SetNextTickTimer();
}

// Follower ticks -----------------------------------------------------------------------------------

bool UVornicRoomClock::IsTickable() const
{
	// A follower needs engine ticks just while something is waiting. An inbox item that can be
	// handled at once is drained on arrival.
	return Mode == Follower && (Pending || bStepped || Window.IsSet() || KeyHold.IsSet() || GateDeadline.IsSet());
}

ETickableTickType UVornicRoomClock::GetTickableTickType() const
{
	// Class defaults and archetypes are templates, not live clocks, so they stay out of ticking.
	return HasAnyFlags(RF_ClassDefaultObject | RF_ArchetypeObject) ? ETickableTickType::Never : ETickableTickType::Conditional;
}

void UVornicRoomClock::RunStep(TFunction<void()>& Step)
{
	if (!Step)
	{
		return;
	}
	// When a runner was given to Attach, the step is executed inside it, otherwise directly.
	if (Run)
	{
		Run([&Step] { Step(); });
	}
	else
	{
		Step();
	}
}

// Runs prepared steps one by one, letting the next-tick work that a step queued go through a
// generation before the next step starts.
void UVornicRoomClock::Tick(float DeltaTime)
{
	(void)DeltaTime;
	int32 Steps = 0;
	for (;;)
	{
		// Local next-tick work is waiting and no generation has run since the last look, so going
		// on now would overtake it.
		if (NextTickQueue.Num() > 0 && TickGen == TickGenSeen)
		{
			return;
		}
		TickGenSeen = TickGen;
		if (Pending)
		{
			// Pending and its point are cleared before the step runs, so GetLogicPoint reports the
			// live counters from inside the step.
			TFunction<void()> Step = MoveTemp(Pending);
			Pending.Reset();
			PendingPoint.Reset();
			RunStep(Step);
			// Until a later pass clears this, Receive and QueueAction add to the inbox without
			// draining it, so new items cannot slip in ahead of work this step left behind.
			bStepped = true;
			if (++Steps < MaxStepsPerTick)
			{
				continue;
			}
			return;
		}
		if (Window.IsSet())
		{
			// While the window is open the inbox stands still. After 60 counted ticks the
			// outstanding callbacks and pre-join steps are written off, so that one which never
			// fires cannot hold the inbox for good.
			if (Window->FramesOpen++ >= WindowTickLimit)
			{
				Window->Pending = 0;
				PreJoinSteps = 0;
				bWindowPending = false;
				CloseWindowIfSettled();
			}
			return;
		}
		if (KeyHold.IsSet())
		{
			// The frame at the head of the inbox is held back for its wait key until HoldDone
			// agrees.
			if (!HoldDone())
			{
				return;
			}
			KeyHold.Reset();
		}
		bStepped = false;
		Drain();
		if (!Pending)
		{
			return;
		}
	}
}

// Logic context ------------------------------------------------------------------------------------

UVornicRoomClock::FLineageScope::FLineageScope(const UObject* Context, bool bReset, bool bNewLineage)
{
	// Saves lineage and chain peer, then sets them for the scope's lifetime. Scopes have to end in
	// reverse order of creation, because the destructor puts the saved values back.
	UVornicRoomClock* Found = Get(Context);
	if (!Found)
	{
		return;
	}
	Clock = Found;
	SavedLineage = Found->Lineage;
	SavedChainPeer = Found->ChainPeer;
	if (bReset)
	{
		Found->Lineage = 0;
		Found->ChainPeer = -1;
		return;
	}
	// A lineage is also started when none is active (-1). The host takes the next number; in other
	// modes it stays -1.
	if (bNewLineage || SavedLineage == -1)
	{
		if (Found->Mode == Host)
		{
			Found->Lineage = ++Found->LineageCounter;
		}
		else
		{
			Found->Lineage = -1;
		}
	}
	if (bNewLineage)
	{
		Found->ChainPeer = -1;
	}
}

UVornicRoomClock::FLineageScope::~FLineageScope()
{
	// Empty when the constructor found no clock, in which case nothing was saved and nothing is
	// restored.
	if (UVornicRoomClock* Found = Clock.Get())
	{
		Found->Lineage = SavedLineage;
		Found->ChainPeer = SavedChainPeer;
	}
}

UVornicRoomClock::FChainPeerScope::FChainPeerScope(const UObject* Context, int32 Peer)
{
	UVornicRoomClock* Found = Get(Context);
	if (!Found)
	{
		return;
	}
	Clock = Found;
	SavedChainPeer = Found->ChainPeer;
	// The peer is replaced without conditions, so passing -1 clears it for the duration of the
	// scope.
	Found->ChainPeer = Peer;
}

UVornicRoomClock::FChainPeerScope::~FChainPeerScope()
{
	if (UVornicRoomClock* Found = Clock.Get())
	{
		Found->ChainPeer = SavedChainPeer;
	}
}

// Wraps a delegate so that it later runs under the lineage active now. Outside Host mode, or with
// no lineage, it is handed back unwrapped.
TDelegate<void()> UVornicRoomClock::Bind(const UObject* Context, TDelegate<void()> Delegate)
{
	UVornicRoomClock* Found = Get(Context);
	if (!Found || Found->Mode != Host || Found->Lineage == -1)
	{
		return Delegate;
	}
	const int32 Captured = Found->Lineage;
	// Tied weakly to the clock: once the clock is gone, the delegate no longer runs, and Found is
	// not touched.
	return TDelegate<void()>::CreateWeakLambda(Found, [Found, Captured, Inner = MoveTemp(Delegate)] {
		const int32 Kept = Found->Lineage;
		Found->Lineage = Captured;
		Inner.ExecuteIfBound();
		Found->Lineage = Kept;
	});
}

TDelegate<void()> UVornicRoomClock::KeepChainPeer(const UObject* Context, TDelegate<void()> Delegate)
{
	UVornicRoomClock* Found = Get(Context);
	if (!Found || Found->ChainPeer == -1)
	{
		return Delegate;
	}
	const int32 Captured = Found->ChainPeer;
	return TDelegate<void()>::CreateWeakLambda(Found, [Found, Captured, Inner = MoveTemp(Delegate)] {
		// Reads the current peer before it is overwritten below, and puts it back when the lambda
		// ends.
		struct FRestore
		{
			UVornicRoomClock* Clock;
			int32 Kept;
			~FRestore() { Clock->ChainPeer = Kept; }
		} Restore{Found, Found->ChainPeer};
		Found->ChainPeer = Captured;
		Inner.ExecuteIfBound();
	});
}

// Makes the open window wait for a delegate created during replay: it is counted now and counted
// off after it has run.
TDelegate<void()> UVornicRoomClock::Carry(const UObject* Context, TDelegate<void()> Delegate)
{
	UVornicRoomClock* Found = Get(Context);
	if (!Found || !Found->Window.IsSet() || Found->ReplayDepth == 0)
	{
		return Delegate;
	}
	++Found->Window->Pending;
	return TDelegate<void()>::CreateWeakLambda(Found, [Found, Inner = MoveTemp(Delegate)] {
		// The window may have closed in the meantime, for example at the tick limit; the delegate
		// then runs as ordinary work with no counting.
		if (!Found->Window.IsSet())
		{
			Inner.ExecuteIfBound();
			return;
		}
		++Found->ReplayDepth;
		Inner.ExecuteIfBound();
		--Found->ReplayDepth;
		// Checked again, because the delegate itself may have led to the window closing.
		if (Found->Window.IsSet())
		{
			--Found->Window->Pending;
			Found->CloseWindowIfSettled();
		}
	});
}

// Frames and stretches ---------------------------------------------------------------------------

void UVornicRoomClock::Attach(TFunction<void(TSharedRef<FJsonObject>)> SendFn, TFunction<void(TFunctionRef<void()>)> RunFn)
{
	Send = MoveTemp(SendFn);
	Run = MoveTemp(RunFn);
	if (Mode != Host)
	{
		return;
	}
	// Frames built before a sender existed go out now in their old order. The list is moved out
	// first, since SendFrame adds to Unsent again if the new sender is empty.
	TArray<TSharedRef<FJsonObject>> Kept = MoveTemp(Unsent);
	Unsent.Reset();
	for (const TSharedRef<FJsonObject>& Frame : Kept)
	{
		SendFrame(Frame);
	}
}

void UVornicRoomClock::BuildFrame(const TSharedRef<FJsonObject>& Frame, bool bWithValues)
{
	if (OnBeforeFrame)
	{
		OnBeforeFrame();
	}
	// Numbers follow the order of building, so frames have to be sent in that order too.
	++Clock;
	Frame->SetNumberField(TEXT("c"), static_cast<double>(Clock));
	Frame->SetNumberField(TEXT("tg"), static_cast<double>(TickGen));
	// A follower that has heard the host's wall time continues it with local elapsed time;
	// otherwise the machine's own UTC time is used.
	const double Wall = Mode == Follower && HostWall.IsSet() ? *HostWall + (FPlatformTime::Seconds() - HostWallAt) : UtcSeconds();
	// Whole milliseconds, rounded to nearest: 12.3456 s is written as 12346.
	Frame->SetNumberField(TEXT("hw"), std::floor(Wall * 1000.0 + 0.5));
	if (bWithValues)
	{
		TArray<TSharedPtr<FJsonValue>> Settled = TakeSettled(Changed);
		if (Settled.Num() > 0)
		{
			Frame->SetArrayField(TEXT("sv"), Settled);
		}
		if (Changed.Num() > 0)
		{
			TArray<TSharedPtr<FJsonValue>> Rows;
			for (const TWeakObjectPtr<UEventsVariable>& Weak : Changed)
			{
				// Variables destroyed since they were marked as changed are passed over.
				if (const UEventsVariable* Variable = Weak.Get())
				{
					Rows.Add(VariableRow(*Variable, Variable->ValueToRoomText()));
				}
			}
			Frame->SetArrayField(TEXT("v"), Rows);
			Changed.Reset();
		}
		const TOptional<double> Random = RoomRandomState();
		// The random state is written when it differs from the one last written, and the first
		// time it is available.
		if (Random.IsSet() && (!LastRandomState.IsSet() || *LastRandomState != *Random))
		{
			Frame->SetNumberField(TEXT("g"), *Random);
			LastRandomState = Random;
		}
	}
	++FrameCount;
}

void UVornicRoomClock::SendOrCollect(const TSharedRef<FJsonObject>& Frame)
{
	// During a stretch its own frame is still unsent and has a lower number, so frames built
	// meanwhile are held back behind it.
	if (HostStretch.IsSet())
	{
		HostStretch->Frames.Add(Frame);
	}
	else
	{
		SendFrame(Frame);
	}
}

void UVornicRoomClock::SendFrame(const TSharedRef<FJsonObject>& Frame)
{
	if (Send)
	{
		Send(Frame);
	}
	else
	{
		Unsent.Add(Frame);
	}
}

void UVornicRoomClock::Input(const TSharedRef<FJsonObject>& Message)
{
	if (Mode != Host)
	{
		return;
	}
	const TSharedRef<FJsonObject> Frame = MakeShared<FJsonObject>();
	Frame->SetObjectField(TEXT("i"), Message);
	// No values go with an input; changed variables stay in Changed for the next frame built with
	// values.
	BuildFrame(Frame, false);
	SendOrCollect(Frame);
}

// Wraps Body in one frame. The outermost stretch on the host is sent after Body, because the
// reveals to list in it are known by then.
void UVornicRoomClock::RunStretch(const TSharedRef<FJsonObject>& Frame, TFunctionRef<void()> Body)
{
	// A nested stretch, or one in another mode, gathers no reveals of its own; its frame goes
	// ahead of Body.
	if (Mode != Host || HostStretch.IsSet())
	{
		BuildFrame(Frame, true);
		SendOrCollect(Frame);
		Body();
		return;
	}
	BuildFrame(Frame, true);
	HostStretch.Emplace();
	HostStretch->Frame = Frame;
	Body();
	// The stretch is closed before anything is sent, so frames built by the hook or by the notices
	// below go straight out.
	FHostStretch Stretch = MoveTemp(*HostStretch);
	HostStretch.Reset();
	if (Stretch.Reveals.Num() > 0)
	{
		TArray<TSharedPtr<FJsonValue>> Entries;
		for (const FRevealEntry& Entry : Stretch.Reveals)
		{
			TArray<TSharedPtr<FJsonValue>> Names;
			for (const FString& Name : Entry.Value)
			{
				Names.Add(MakeShared<FJsonValueString>(Name));
			}
			Entries.Add(MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{MakeShared<FJsonValueString>(Entry.Key), MakeShared<FJsonValueArray>(Names)}));
		}
		Frame->SetArrayField(TEXT("rv"), Entries);
	}
	// The stretch's frame goes first. If it is number 10 and Body built 11 and 12, they leave as
	// 10, 11, 12.
	SendFrame(Frame);
	for (const TSharedRef<FJsonObject>& Built : Stretch.Frames)
	{
		SendFrame(Built);
	}
	if (OnAfterStretch)
	{
		OnAfterStretch();
	}
	// After the hook, a separate notice frame follows for each revealed name, numbered behind the
	// frames of the stretch.
	for (const FRevealEntry& Entry : Stretch.Reveals)
	{
		for (const FString& Name : Entry.Value)
		{
			const TSharedRef<FJsonObject> Notice = MakeShared<FJsonObject>();
			Notice->SetStringField(TEXT("s"), Name);
			Notice->SetArrayField(TEXT("a"), {});
			Notice->SetNumberField(TEXT("rn"), 1);
			BuildFrame(Notice, false);
			SendOrCollect(Notice);
		}
	}
}

// Follower inbox ---------------------------------------------------------------------------------

void UVornicRoomClock::Receive(const TSharedRef<FJsonObject>& Frame)
{
	if (Mode != Follower)
	{
		return;
	}
	int64 C = 0;
	int64 Tg = 0;
	// Before its first frame or snapshot a follower knows no counter to step from: it then takes any
	// counter inside the range.
	const bool bHasBase = LastFrameClock.IsSet() || bAdopted || Clock > 0;
	// Measured from the newest frame received, not just the newest applied, since frames may still
	// be waiting in the inbox.
	const int64 Base = FMath::Max(Clock, LastFrameClock.Get(0));
	const bool bHasC = VornicClockJson::ReadInt(*Frame, TEXT("c"), C);
	const bool bHasTg = VornicClockJson::ReadInt(*Frame, TEXT("tg"), Tg);
	// With Base 100 a counter of 1048676 is the highest accepted. A frame that is behind Base is
	// not a jump and passes.
	const bool bClockJump = bHasC && (double(C) > MaxCounter || (bHasBase && double(C) - double(Base) > MaxClockStep));
	// The host tick is checked just for frames that move the counter forward, as the others do not
	// update LastFrameTickGen.
	const bool bTickJump = bHasC && C > Base && bHasTg
		&& (double(Tg) > MaxCounter || (LastFrameTickGen.IsSet() && double(Tg) - double(*LastFrameTickGen) > MaxTickGenStep));
	if (bClockJump || bTickJump)
	{
		UE_LOG(LogVornicRoomClock, Warning, TEXT("A room clock frame that jumps its counter (%s %lld after %lld) is refused"),
			bClockJump ? TEXT("frame") : TEXT("tick generation"), static_cast<long long>(bClockJump ? C : Tg),
			static_cast<long long>(bClockJump ? Base : LastFrameTickGen.Get(0)));
		return;
	}
	if (bHasC && C > Base)
	{
		LastFrameClock = C;
		if (bHasTg)
		{
			LastFrameTickGen = Tg;
		}
	}
	FInboxItem& Item = Inbox.AddDefaulted_GetRef();
	Item.Frame = Frame;
	// With a step or hold in progress the item stays queued, and Tick drains the inbox later.
	if (!Pending && !bStepped && !KeyHold.IsSet())
	{
		Drain();
	}
}

void UVornicRoomClock::ReceiveInOrder(TFunction<void()> Action)
{
	QueueAction(MoveTemp(Action), {});
}

void UVornicRoomClock::ReceiveInOrder(TFunction<void()> Action, int64 HostTick)
{
	QueueAction(MoveTemp(Action), HostTick);
}

void UVornicRoomClock::QueueAction(TFunction<void()> Action, TOptional<int64> HostTick)
{
	// Without a follower's inbox there is no order to keep, so the action runs at once.
	if (Mode != Follower)
	{
		if (Action)
		{
			Action();
		}
		return;
	}
	// Actions share the inbox with frames, so both are handled in order of arrival.
	FInboxItem& Item = Inbox.AddDefaulted_GetRef();
	Item.Action = MoveTemp(Action);
	Item.HostTick = HostTick;
	if (!Pending && !bStepped && !KeyHold.IsSet())
	{
		Drain();
	}
}

// Takes items from the front until one leaves a step in Pending for Tick, or until something has
// to be waited for.
void UVornicRoomClock::Drain()
{
	while (Inbox.Num() > 0)
	{
		if (Pending || Window.IsSet() || KeyHold.IsSet())
		{
			return;
		}
		FInboxItem& First = Inbox[0];
		if (!First.bGatePassed && HostTickGen.IsSet() && NextTickQueue.Num() > 0)
		{
			TOptional<int64> ItemTick;
			int64 C = 0;
			int64 Tg = 0;
			if (First.Frame.IsValid())
			{
				// A frame whose counter is not above Clock has no tick set here and so does not
				// wait at the gate.
				if (VornicClockJson::ReadInt(*First.Frame, TEXT("tg"), Tg) && VornicClockJson::ReadInt(*First.Frame, TEXT("c"), C) && C > Clock)
				{
					ItemTick = Tg;
				}
			}
			else
			{
				ItemTick = First.HostTick;
			}
			// Waits until as many generations have run here as on the host. With HostTickGen 500
			// and an item from tick 503, three must have passed since TickGenAtFrame.
			if (ItemTick.IsSet() && static_cast<double>(TickGen - TickGenAtFrame) < static_cast<double>(*ItemTick) - static_cast<double>(*HostTickGen))
			{
				const double Now = FPlatformTime::Seconds();
				if (!GateDeadline.IsSet())
				{
					// The wait is limited to one second, so a follower whose generations lag still
					// moves on.
					GateDeadline = Now + WaitLimitSeconds;
					return;
				}
				if (*GateDeadline > Now)
				{
					return;
				}
				// Remembered on the item, because the key hold below may return and bring it back
				// here; it would otherwise start a second wait.
				First.bGatePassed = true;
			}
		}
		GateDeadline.Reset();
		if (First.Frame.IsValid() && !First.bWaitChecked && OwnWaitAhead(*First.Frame))
		{
			// Marks the frame so that it is held for its key once at most.
			First.bWaitChecked = true;
			FString HoldKey;
			First.Frame->TryGetStringField(TEXT("w"), HoldKey);
			KeyHold = FKeyHold{HoldKey, TickGen, FPlatformTime::Seconds() + WaitLimitSeconds};
			return;
		}
		FInboxItem Item = MoveTemp(Inbox[0]);
		Inbox.RemoveAt(0);
		if (!Item.Frame.IsValid())
		{
			if (Item.HostTick.IsSet())
			{
				const int64 HostTick = *Item.HostTick;
				FLogicPoint Point;
				Point.Clock = Clock;
				// Half a tick before the host's: an action for tick 503 is placed at 502.5, after
				// everything of 502 and before 503.
				Point.Tick = static_cast<double>(HostTick) - 0.5;
				PendingPoint = Point;
				Pending = [this, Action = MoveTemp(Item.Action), HostTick] {
					if (Action)
					{
						Action();
					}
					// Later gates and estimates count from this action's host tick, paired with
					// the local generation reached after running it.
					HostTickGen = HostTick;
					TickGenAtFrame = TickGen;
				};
			}
			else
			{
				// No point is set here, so GetLogicPoint falls back to the live counters while the
				// action waits.
				Pending = MoveTemp(Item.Action);
			}
			continue;
		}
		const TSharedRef<FJsonObject> Frame = Item.Frame.ToSharedRef();
		TFunction<void()> Step;
		if (Run)
		{
			// The frame is applied right away, inside the runner if there is one. What it returns
			// is run later by Tick; an empty result lets the loop go on to the next item.
			Run([&] { Step = ApplyState(Frame); });
		}
		else
		{
			Step = ApplyState(Frame);
		}
		if (Step)
		{
			FLogicPoint Point;
			Point.Clock = Clock - 1;
			if (HostTickGen.IsSet())
			{
				Point.Tick = static_cast<double>(*HostTickGen);
			}
			PendingPoint = Point;
			Pending = [this, Frame, Inner = MoveTemp(Step)] {
				int64 Hw = 0;
				if (VornicClockJson::ReadInt(*Frame, TEXT("hw"), Hw))
				{
					// Stored with the local time of reading, so BuildFrame can carry it on: a host
					// time of 5.0 s read 0.25 s ago counts as 5.25 s.
					HostWall = static_cast<double>(Hw) / 1000.0;
					HostWallAt = FPlatformTime::Seconds();
				}
				Inner();
				TickGenAtFrame = TickGen;
			};
		}
	}
}

bool UVornicRoomClock::OwnWaitAhead(const FJsonObject& Frame) const
{
	// With no next-tick work queued, nothing local is about to reach the wait, so holding the
	// frame would gain nothing.
	if (NextTickQueue.Num() == 0)
	{
		return false;
	}
	FString WaitKey;
	int64 C = 0;
	const TSharedPtr<FJsonValue> W = Frame.TryGetField(TEXT("w"));
	if (!W.IsValid() || W->Type != EJson::String || !VornicClockJson::ReadInt(Frame, TEXT("c"), C) || C <= Clock)
	{
		return false;
	}
	WaitKey = W->AsString();
	// True when this machine has not come to the wait the frame names: it is not waiting there,
	// did not find it open at join and has not passed it.
	return !Waiting.Contains(WaitKey) && !OpenAtJoin.Contains(WaitKey) && !Passed(WaitKey);
}

// Counts a step from before the join when it is bound and counts it off when it runs, replaying it
// in the catch-up window if there is one.
TDelegate<void()> UVornicRoomClock::PreJoinStep(TDelegate<void()> Step)
{
	++PreJoinSteps;
	return TDelegate<void()>::CreateWeakLambda(this, [this, Inner = MoveTemp(Step)] {
		// Tick may have zeroed the count already, so it is kept from going below 0: 3 becomes 2,
		// and 0 stays 0.
		PreJoinSteps = FMath::Max(PreJoinSteps, 1) - 1;
		auto RunInWindow = [this, &Inner] {
			// The raised depth is what makes Carry count the delegates created by this step.
			++ReplayDepth;
			Inner.ExecuteIfBound();
			--ReplayDepth;
			CloseWindowIfSettled();
		};
		if (Window.IsSet())
		{
			RunInWindow();
			return;
		}
		if (bWindowPending)
		{
			if (VornicCollab::IsTracing())
			{
				// One is added because this step was already taken off the count above.
				VornicCollab::Trace(FString::Printf(TEXT("catch-up open (finishing %d pre-join step(s))"), PreJoinSteps + 1));
			}
			OpenWindow();
			// OpenWindow may leave no window open; the step then runs plainly below.
			if (Window.IsSet())
			{
				RunInWindow();
				return;
			}
		}
		Inner.ExecuteIfBound();
	});
}

// Own inputs ---------------------------------------------------------------------------------------

void UVornicRoomClock::OwnInput(const FString& InputKey, uint64 Tick)
{
	if (Mode != Follower)
	{
		return;
	}
	FMyInput& Entry = MyInputs.AddDefaulted_GetRef();
	Entry.Name = InputKey;
	Entry.TickGen = Tick;
	Entry.Time = FPlatformTime::Seconds();
	for (const TPair<TWeakObjectPtr<UEventsVariable>, TArray<FOwnWrite>>& Pair : OwnWrites)
	{
		for (const FOwnWrite& Write : Pair.Value)
		{
			// Takes writes from the input's tick up to 30 later: for tick 200, those of 200 to
			// 230. The first comparison keeps the subtraction from going below zero.
			if (Write.TickGen >= Tick && Write.TickGen - Tick <= 30)
			{
				Entry.Writes.FindOrAdd(Pair.Key).Add(Write);
			}
		}
	}
}

void UVornicRoomClock::TrackMyInputs(const FJsonObject& Frame, TOptional<int64> HostTick)
{
	if (MyInputs.Num() == 0)
	{
		return;
	}
	const TSharedPtr<FJsonObject>* InputObject = nullptr;
	if (MyPeerId != -1 && Frame.TryGetObjectField(TEXT("i"), InputObject) && InputObject && InputObject->IsValid())
	{
		int64 From = -1;
		if (!VornicClockJson::ReadInt(**InputObject, TEXT("f"), From))
		{
			From = -1;
		}
		if (From == MyPeerId)
		{
			FString InputKey;
			(*InputObject)->TryGetStringField(TEXT("k"), InputKey);
			for (FMyInput& Entry : MyInputs)
			{
				// The first entry without an echo is matched, so the same input given twice is
				// paired off in order.
				if (!Entry.EchoTick.IsSet() && Entry.Name.Equals(InputKey, ESearchCase::IgnoreCase))
				{
					// MIN_int64 marks an echo whose host tick is unknown; such an entry is dropped
					// in the clean-up below.
					Entry.EchoTick = HostTick.IsSet() ? *HostTick : MIN_int64;
					if (VornicCollab::IsTracing())
					{
						VornicCollab::Trace(FString::Printf(TEXT("own %s reached the host's clock at its tick %lld (this machine's %llu)"), *InputKey,
							static_cast<long long>(HostTick.IsSet() ? *HostTick : -1), static_cast<unsigned long long>(Entry.TickGen)));
					}
					break;
				}
			}
		}
	}
	const double Now = FPlatformTime::Seconds();
	MyInputs.RemoveAll([&](const FMyInput& Entry) {
		if (Entry.EchoTick.IsSet())
		{
			if (!HostTick.IsSet() || *Entry.EchoTick == MIN_int64)
			{
				return true;
			}
			// An input echoed at tick 500 is kept through 533 and removed from 534 on. One without
			// an echo is dropped after 5 seconds.
			return static_cast<double>(*HostTick) > static_cast<double>(*Entry.EchoTick) + 33.0;
		}
		return Now - Entry.Time >= 5.0;
	});
}

// Tells whether a row from the host still shows the value from before an own input, so that
// applying it would undo that input here for a moment.
bool UVornicRoomClock::RowBeforeMyInput(UEventsVariable* Variable, const FString& RowValue, TOptional<int64> RowTick) const
{
	for (const FMyInput& Entry : MyInputs)
	{
		const TArray<FOwnWrite>* Writes = Entry.Writes.Find(Variable);
		if (!Writes || Writes->Num() == 0)
		{
			continue;
		}
		const FOwnWrite* Candidate = nullptr;
		if (Entry.EchoTick.IsSet())
		{
			if (!RowTick.IsSet())
			{
				continue;
			}
			// Converts local ticks to host ticks. An input made at 200 and echoed at 500 gives
			// 300, so a write at 201 counts as 501 and, with the margin of 3, is compared with
			// rows up to 504.
			const double Offset = static_cast<double>(*Entry.EchoTick) - static_cast<double>(Entry.TickGen);
			for (const FOwnWrite& Write : *Writes)
			{
				if (static_cast<double>(Write.TickGen) + Offset + 3.0 >= static_cast<double>(*RowTick))
				{
					Candidate = &Write;
					break;
				}
			}
			if (!Candidate)
			{
				continue;
			}
		}
		else
		{
			// Without an echo the host has not been seen to handle the input, so the row is
			// compared with the value before the first write.
			Candidate = &(*Writes)[0];
		}
		if (SameRoomValue(Variable, RowValue, Candidate->Before))
		{
			if (VornicCollab::IsTracing())
			{
				VornicCollab::Trace(FString::Printf(TEXT("var %s: row %s kept back, older than this machine's own %s (%s)"),
					*VornicCollab::TraceText(Variable->Name), *RowValue, *Entry.Name, *Variable->ValueToRoomText()));
			}
			return true;
		}
	}
	return false;
}

// Reveals ------------------------------------------------------------------------------------------

void UVornicRoomClock::BeginReveal(const FString& ZoneKey)
{
	if (!HostStretch.IsSet())
	{
		return;
	}
	// OpenReveals holds indices, not pointers, because Reveals may be reallocated as it grows.
	HostStretch->OpenReveals.Add(HostStretch->Reveals.Add(FRevealEntry(ZoneKey, TArray<FString>())));
}

void UVornicRoomClock::NoteReveal(const FString& Name)
{
	if (!HostStretch.IsSet() || HostStretch->OpenReveals.Num() == 0)
	{
		return;
	}
	// The name goes to the reveal opened last.
	HostStretch->Reveals[HostStretch->OpenReveals.Last()].Value.Add(Name);
}

namespace
{
	void RunRevealNames(const TMap<FString, FVornicClockHandler>& Handlers, const TArray<FString>& Names)
	{
		for (const FString& Name : Names)
		{
			// Names with no registered handler are passed over.
			if (const FVornicClockHandler* Handler = Handlers.Find(Name))
			{
				// A copy: the handler may register handlers itself.
				const FVornicClockHandler Call = *Handler;
				if (Call)
				{
					Call({});
				}
			}
		}
	}
}

// Runs the host's names for a zone when the same reveal happens here, using the innermost stretch.
// Each entry is used once, so a zone listed twice needs two calls.
void UVornicRoomClock::FollowReveal(const FString& ZoneKey)
{
	if (FollowStretches.Num() == 0)
	{
		return;
	}
	const int32 Depth = FollowStretches.Num() - 1;
	FFollowStretch& Stretch = FollowStretches[Depth];
	for (int32 Index = 0; Index < Stretch.Reveals.Num(); ++Index)
	{
		if (!Stretch.Followed[Index] && Stretch.Reveals[Index].Key.Equals(ZoneKey, ESearchCase::IgnoreCase))
		{
			// Marked before the handlers run, so a nested call for the same zone does not run this
			// entry again.
			Stretch.Followed[Index] = true;
			// Copied, because a handler may start another stretch, and growth of FollowStretches
			// would leave the Stretch reference dangling.
			const TArray<FString> Names = Stretch.Reveals[Index].Value;
			RunRevealNames(RevealSources, Names);
			return;
		}
	}
}

void UVornicRoomClock::FollowStretch(FRevealList Reveals, TFunctionRef<void()> Body)
{
	if (Mode != Follower || !bHostReveals)
	{
		Body();
		return;
	}
	const int32 Depth = FollowStretches.Num();
	FFollowStretch& Pushed = FollowStretches.AddDefaulted_GetRef();
	// Has to come before the move below, which would leave Reveals without its count.
	Pushed.Followed.Init(false, Reveals.Num());
	Pushed.Reveals = MoveTemp(Reveals);
	Body();
	// Reveals that Body did not reach are run now, in the host's order. The entry is looked up
	// afresh by Depth each time, since handlers can change the array.
	for (int32 Index = 0; FollowStretches.Num() > Depth && Index < FollowStretches[Depth].Reveals.Num(); ++Index)
	{
		if (!FollowStretches[Depth].Followed[Index])
		{
			FollowStretches[Depth].Followed[Index] = true;
			const TArray<FString> Names = FollowStretches[Depth].Reveals[Index].Value;
			RunRevealNames(RevealSources, Names);
		}
	}
	while (FollowStretches.Num() > Depth)
	{
		FollowStretches.Pop();
	}
}

UVornicRoomClock::FRevealList UVornicRoomClock::ParseReveals(const FJsonObject& Frame)
{
	FRevealList List;
	const TArray<TSharedPtr<FJsonValue>>* Entries = nullptr;
	if (!Frame.TryGetArrayField(TEXT("rv"), Entries) || !Entries)
	{
		return List;
	}
	for (const TSharedPtr<FJsonValue>& Entry : *Entries)
	{
		const TArray<TSharedPtr<FJsonValue>>* Pair = nullptr;
		// An entry that is not a pair starting with a string is skipped, and the rest of the list
		// is still read.
		if (!Entry.IsValid() || !Entry->TryGetArray(Pair) || !Pair || Pair->Num() < 2 || !(*Pair)[0].IsValid() || (*Pair)[0]->Type != EJson::String)
		{
			continue;
		}
		FRevealEntry& Out = List.Emplace_GetRef(VornicCollab::NormGuid((*Pair)[0]->AsString()), TArray<FString>());
		const TArray<TSharedPtr<FJsonValue>>* Names = nullptr;
		// A second part that is not an array leaves the zone in the list with no names.
		if ((*Pair)[1].IsValid() && (*Pair)[1]->Type == EJson::Array && (*Pair)[1]->TryGetArray(Names) && Names)
		{
			for (const TSharedPtr<FJsonValue>& Name : *Names)
			{
				if (Name.IsValid() && Name->Type == EJson::String)
				{
					Out.Value.Add(VornicCollab::NormGuid(Name->AsString()));
				}
			}
		}
	}
	return List;
}
