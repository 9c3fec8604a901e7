/*
 * Fires dynamic events when a timer ticks, the scene starts, a scene state is applied or an
 * animation sequence ends. For the ticker, the scene state and the sequence, the static pass reads
 * the input and Enable then attaches to the source, so the static pass has to run first; scene
 * start attaches when loading is finalized. Ticks and sequence ends go through FireThroughClock
 * and also have a replay source that runs the same trigger from a payload, while scene start and
 * scene state trigger directly.
 */
#include "EventsSystems/Dynamic/VornicDynamicEventsLifecycle.h"

#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Engine/World.h"
#include "EventsSystems/VornicRoomClock.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "System/VornicViewerGameState.h"

namespace
{
	// The package entity that input 1 names by a value of the given type.
	template <typename T>
	T* FindPackageEntity(const UVornicDynamicEvent& Event, EDynamicPortDataType Type, T* (UVornicPackage::*Find)(const FVornicGUID&) const)
	{
		// A failed step yields null: a value of another type, no data, a package that is not
		// found, or an entity that is not live. The GUID's own PackageID picks the package to
		// search.
		const FVornicKeyData* Value = DynamicDataAs<FVornicKeyData>(Event.GetParameter(), Type);
		const UVornicPackage* Package = Value && Event.Data ? Event.Data->GetPackage(Value->GetGUID().PackageID) : nullptr;
		T* Found = Package ? (Package->*Find)(Value->GetGUID()) : nullptr;
		return VornicIsLive(Found) ? Found : nullptr;
	}
}

// Ticker --------------------------------------------------------------------------------------------

UVornicDynamicEventTicker::UVornicDynamicEventTicker()
{
	TimerDelegate = FTimerDelegate::CreateUObject(this, &UVornicDynamicEventTicker::OnTimerTick);
}

void UVornicDynamicEventTicker::FinalizeLoad()
{
	Super::FinalizeLoad();
	// The weak pointer lets the callback outlive the event. Interval is the fallback when the
	// payload is empty or its first entry is null or not a number.
	RegisterReplaySource([Weak = TWeakObjectPtr<UVornicDynamicEventTicker>(this)](const TArray<TSharedPtr<FJsonValue>>& Payload) {
		UVornicDynamicEventTicker* Self = Weak.Get();
		if (!Self)
		{
			return;
		}
		double Seconds = Self->Interval;
		if (Payload.Num() > 0 && Payload[0])
		{
			Payload[0]->TryGetNumber(Seconds);
		}
		Self->TriggerTick(Seconds);
	});
}

void UVornicDynamicEventTicker::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	if (const FDoubleData* Value = DynamicDataAs<FDoubleData>(GetParameter(), EDynamicPortDataType::eNumber))
	{
		Interval = Value->Value;
	}
}

void UVornicDynamicEventTicker::Enable(bool bEnable)
{
	const uint8 Mode = GetClockMode();
	UWorld* World = GetWorld();
	// A follower starts no timer of its own: its ticks come through the replay source.
	if (Mode == UVornicRoomClock::Follower || !World)
	{
		return;
	}
	FTimerManager& Timers = World->GetTimerManager();
	if (!bEnable)
	{
		if (Timers.TimerExists(TimerHandle))
		{
			Timers.ClearTimer(TimerHandle);
		}
		TimerHandle.Invalidate();
		return;
	}
	double Rate = Interval;
	// On the host, a positive rate below 0.05 s is raised: 0.02 becomes 0.05. Zero, negative and
	// NaN rates fail this test and reach the check below, which clears a running timer.
	if (Mode == UVornicRoomClock::Host && Rate > 0.0 && Rate < 0.05)
	{
		Rate = 0.05;
	}
	// Intervals beyond single precision never come due in practice; NaN never ticks.
	if (!(Rate > 0.0))
	{
		if (Timers.TimerExists(TimerHandle))
		{
			Timers.ClearTimer(TimerHandle);
		}
		TimerHandle.Invalidate();
		return;
	}
	// The host ticks at most once per frame, so that a slow frame does not send a burst of ticks.
	FTimerManagerTimerParameters Params;
	Params.bLoop = true;
	Params.bMaxOncePerFrame = Mode == UVornicRoomClock::Host;
	// The cap keeps the conversion to float finite: 1e300 would not fit, 1e30 does. Setting a
	// handle that is already in use replaces its timer, so enabling twice leaves one.
	Timers.SetTimer(TimerHandle, TimerDelegate, float(FMath::Min(Rate, 1e30)), Params);
}

void UVornicDynamicEventTicker::OnTimerTick()
{
	// Read once so that the payload and the local run report the same number, even if Interval
	// changes before the action runs.
	const double Seconds = Interval;
	FireThroughClock({MakeShared<FJsonValueNumber>(Seconds)},
		[Weak = TWeakObjectPtr<UVornicDynamicEventTicker>(this), Seconds] {
			if (UVornicDynamicEventTicker* Self = Weak.Get())
			{
				Self->TriggerTick(Seconds);
			}
		},
		[Weak = TWeakObjectPtr<UVornicDynamicEventTicker>(this)] { return Weak.IsValid() && Weak->bLastEnabled; });
}

void UVornicDynamicEventTicker::TriggerTick(double Seconds)
{
	TriggerWithValues({MakeDynamicData<FDoubleData>(Seconds)});
}

// Scene start ---------------------------------------------------------------------------------------

void UVornicDynamicEventSceneStart::FinalizeLoad()
{
	Super::FinalizeLoad();
	// The check keeps a repeated FinalizeLoad from binding twice and firing twice per start.
	if (GameState && !GameState->SceneStartDelegate.IsBoundToObject(this))
	{
		GameState->SceneStartDelegate.AddUObject(this, &UVornicDynamicEventSceneStart::OnSceneStarted);
	}
}

void UVornicDynamicEventSceneStart::OnSceneStarted()
{
	TriggerWithValues({});
}

// Scene state applied -------------------------------------------------------------------------------

void UVornicDynamicEventSceneStateApplied::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	WatchedSceneState = FindPackageEntity<AVornicSceneState>(*this, EDynamicPortDataType::eSceneState, &UVornicPackage::FindSceneState);
}

void UVornicDynamicEventSceneStateApplied::Enable(bool bEnable)
{
	AVornicSceneState* State = WatchedSceneState.Get();
	if (!State)
	{
		return;
	}
	// Removed first because AddDynamic must not meet a binding that already exists; this way
	// Enable(true) can be repeated.
	State->OnSceneStateApplied.RemoveDynamic(this, &UVornicDynamicEventSceneStateApplied::OnSceneStateApplied);
	if (bEnable)
	{
		State->OnSceneStateApplied.AddDynamic(this, &UVornicDynamicEventSceneStateApplied::OnSceneStateApplied);
	}
}

void UVornicDynamicEventSceneStateApplied::OnSceneStateApplied()
{
	if (const AVornicSceneState* State = WatchedSceneState.Get())
	{
		TriggerWithValues({MakeDynamicData<FSceneStateData>(State->GetEntityGuid())});
	}
}

// Sequence ended ------------------------------------------------------------------------------------

void UVornicDynamicEventSequenceEnded::FinalizeLoad()
{
	Super::FinalizeLoad();
	RegisterReplaySource([Weak = TWeakObjectPtr<UVornicDynamicEventSequenceEnded>(this)](const TArray<TSharedPtr<FJsonValue>>&) {
		if (UVornicDynamicEventSequenceEnded* Self = Weak.Get())
		{
			Self->RunEnded();
		}
	});
}

void UVornicDynamicEventSequenceEnded::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	WatchedSequence = FindPackageEntity<AVornicAnimationSequence>(*this, EDynamicPortDataType::eSequence, &UVornicPackage::FindSequences);
}

void UVornicDynamicEventSequenceEnded::Enable(bool bEnable)
{
	AVornicAnimationSequence* Sequence = WatchedSequence.Get();
	if (!Sequence)
	{
		return;
	}
	Sequence->OnSequenceEnded.RemoveDynamic(this, &UVornicDynamicEventSequenceEnded::OnAnimationEnded);
	if (bEnable)
	{
		Sequence->OnSequenceEnded.AddDynamic(this, &UVornicDynamicEventSequenceEnded::OnAnimationEnded);
	}
}

void UVornicDynamicEventSequenceEnded::OnAnimationEnded()
{
	// The payload is empty because a replay needs no data: RunEnded takes the GUID from the
	// event's own WatchedSequence.
	FireThroughClock({},
		[Weak = TWeakObjectPtr<UVornicDynamicEventSequenceEnded>(this)] {
			if (UVornicDynamicEventSequenceEnded* Self = Weak.Get())
			{
				Self->RunEnded();
			}
		},
		[Weak = TWeakObjectPtr<UVornicDynamicEventSequenceEnded>(this)] { return Weak.IsValid() && Weak->bLastEnabled; });
}

// Shared by the local action and the replay. If the sequence is gone by then, nothing is
// triggered.
void UVornicDynamicEventSequenceEnded::RunEnded()
{
	if (const AVornicAnimationSequence* Sequence = WatchedSequence.Get())
	{
		TriggerWithValues({MakeDynamicData<FSequenceData>(Sequence->SequenceGUID)});
	}
}
