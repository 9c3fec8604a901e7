// The portal task that switches a Windows Mixed Reality headset on once the game's window exists:
// the window is looked for every half second, eleven times at most, and the display is enabled with
// the floor as tracking origin when the task is delivered on the game thread.
#pragma once

#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "UObject/WeakObjectPtr.h"

class UGameEngine;
class UWorld;

class VORNICRIZIZIRI_API FVornicStartWMRVRTask : public FVornicAsyncTask
{
public:
	FVornicStartWMRVRTask(UGameEngine* InGameEngine, UWorld* InWorld);
	~FVornicStartWMRVRTask() override;

	FString ToString() const override { return TEXT("FVornicStartWMRVRTask"); }
	// Game thread: starts the check timer (first check on the timer manager's next tick).
	void Initialize() override;
	// Game thread: stops the checks; after a window was found, turns the headset on.
	void Finalize() override;

	// One check: the window is there (success), or the eleventh check found none (failure).
	void OnTimerFinish();

	static constexpr int32 MaxChecks = 11;
	static constexpr float CheckSeconds = 0.5f;

	int32 Attempts = 0;

private:
	void StopChecks();

	// Held weakly: the task may outlive a world that is torn down under it.
	TWeakObjectPtr<UGameEngine> GameEngine;
	TWeakObjectPtr<UWorld> World;
	FTimerHandle TimerHandle;
};
