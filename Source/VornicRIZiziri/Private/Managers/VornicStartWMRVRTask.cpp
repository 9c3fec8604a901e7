/*
 * Waits for the game window by polling on a world timer, then switches the headset on in Finalize
 * if the window was found.
 */
#include "Managers/VornicStartWMRVRTask.h"

#include "Engine/GameEngine.h"
#include "Engine/World.h"
#include "HeadMountedDisplayFunctionLibrary.h"
#include "Engine/GameViewportClient.h"
#include "Slate/SceneViewport.h"
#include "TimerManager.h"
#include "Widgets/SWindow.h"

FVornicStartWMRVRTask::FVornicStartWMRVRTask(UGameEngine* InGameEngine, UWorld* InWorld) : GameEngine(InGameEngine), World(InWorld)
{
}

FVornicStartWMRVRTask::~FVornicStartWMRVRTask()
{
	// A queue that shuts down deletes the task without finalising it: its timer must not outlive it.
	StopChecks();
}

void FVornicStartWMRVRTask::Initialize()
{
	UWorld* Live = World.Get();
	if (!Live)
	{
		Complete(false, TEXT("no world"));
		return;
	}
	// The lambda captures a raw this pointer, so the timer must be cleared before the task dies.
	// The first delay of zero avoids waiting a full interval for the first check.
	Live->GetTimerManager().SetTimer(TimerHandle, [this] { OnTimerFinish(); }, CheckSeconds, true, 0.f);
}

void FVornicStartWMRVRTask::OnTimerFinish()
{
	if (bIsComplete)
	{
		return;
	}
	// With a MaxChecks of 3, three ticks look for the window and the fourth reports failure.
	if (Attempts >= MaxChecks)
	{
		Complete(false, TEXT("the game window did not appear"));
		return;
	}
	const UGameEngine* Engine = GameEngine.Get();
	if (Engine && Engine->SceneViewport.IsValid() && Engine->SceneViewport->FindWindow().IsValid())
	{
		Complete(true);
	}
	++Attempts;
}

void FVornicStartWMRVRTask::StopChecks()
{
	// If the world is gone, its timer manager went with it.
	if (UWorld* Live = World.Get(); Live && TimerHandle.IsValid())
	{
		Live->GetTimerManager().ClearTimer(TimerHandle);
	}
	TimerHandle.Invalidate();
}

void FVornicStartWMRVRTask::Finalize()
{
	StopChecks();
	if (bWasSuccessful)
	{
		UHeadMountedDisplayFunctionLibrary::EnableHMD(true);
		UHeadMountedDisplayFunctionLibrary::SetTrackingOrigin(EHMDTrackingOrigin::LocalFloor);
	}
}
