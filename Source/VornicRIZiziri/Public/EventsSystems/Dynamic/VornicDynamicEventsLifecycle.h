// Event kinds of time and of the scene's milestones: a periodic ticker and the end of a sequence,
// both decided by the room's host; the start of the scene and an applied scene state, on every
// machine.
#pragma once

#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "TimerManager.h"
#include "EventsSystems/Dynamic/VornicDynamicEvent.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicDynamicEventsLifecycle.generated.h"

class AVornicAnimationSequence;
class AVornicSceneState;

// Fires every Interval seconds (input 1, 1 s without one) with the interval on output 1.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventTicker : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	UVornicDynamicEventTicker();
	void FinalizeLoad() override;
	void StaticPass() override;
	void Enable(bool bEnable) override;

	// The engine timer elapsed: one tick is handed to the room clock.
	void OnTimerTick();
	void TriggerTick(double Seconds);

	double Interval = 1.0;
	FTimerHandle TimerHandle;
	FTimerDelegate TimerDelegate;
};

// Fires once when the scene starts; the enabled input plays no part.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventSceneStart : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void FinalizeLoad() override;
	void Enable(bool /*bEnable*/) override {}
	void OnSceneStarted();
};

// Fires with the scene state (input 1) each time it has been applied here.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventSceneStateApplied : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	UFUNCTION()
	void OnSceneStateApplied();

	TWeakObjectPtr<AVornicSceneState> WatchedSceneState;
};

// Fires with the sequence (input 1) when it has played to the end of its range.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventSequenceEnded : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void FinalizeLoad() override;
	void StaticPass() override;
	void Enable(bool bEnable) override;

	UFUNCTION()
	void OnAnimationEnded();
	void RunEnded();

	TWeakObjectPtr<AVornicAnimationSequence> WatchedSequence;
};
