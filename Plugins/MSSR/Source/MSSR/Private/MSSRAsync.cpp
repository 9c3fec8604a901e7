// Asynchronous, latent and smooth snapping, and the module. The asynchronous search runs on a pool
// thread over a copy of the scene taken when it starts; the snap itself (search-only) and every
// write to the caller's values happen on the game thread.
#include "MSSRBPLibrary.h"

#include "Async/AsyncWork.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "MSSRSceneCopy.h"
#include "Misc/QueuedThreadPool.h"
#include "Modules/ModuleManager.h"

class FMSSRModule : public IModuleInterface
{
public:
	void StartupModule() override {}
	void ShutdownModule() override {}
};

IMPLEMENT_MODULE(FMSSRModule, MSSR)

// One asynchronous search: the selection, a copy of the settings and of the scene, and its outcome.
class SnapAsyncTask : public FNonAbandonableTask
{
public:
	// Runs on the thread that starts the snap. The raw pointers become weak ones, so an object
	// destroyed while the search runs reads as null afterwards. The list has to be filled before
	// the capture, which reads it.
	SnapAsyncTask(const TArray<AActor*>& InActors, const FSnapSettings& InSettings)
		: bActors(true)
		, Settings(InSettings)
	{
		for (AActor* Actor : InActors)
		{
			Actors.Add(Actor);
		}
		Scene = FSnapSceneCopy::Capture(Actors, Settings);
	}

	SnapAsyncTask(const TArray<USceneComponent*>& InComponents, const FSnapSettings& InSettings)
		: bActors(false)
		, Settings(InSettings)
	{
		for (USceneComponent* Component : InComponents)
		{
			Components.Add(Component);
		}
		Scene = FSnapSceneCopy::Capture(Components, Settings);
	}

	// Runs on the pool thread, or at once on the calling thread when there is no pool. It writes
	// only to this task's own members, which the action leaves alone until the task is done. The
	// actor search also fills Attached; the component search has no such output.
	void DoWork()
	{
		bFound = bActors ? UMSSRBPLibrary::SearchSel(*Scene, Actors, Settings, Result.SourceSocket, Result.TargetSocket, Attached)
						 : UMSSRBPLibrary::SearchSelComp(*Scene, Components, Settings, Result.SourceSocket, Result.TargetSocket);
	}

	TArray<TWeakObjectPtr<AActor>> Actors;
	TArray<TWeakObjectPtr<USceneComponent>> Components;
	// Tells which of the two lists is filled, and so which search and which snap are used.
	bool bActors = true;
	FSnapResult Result;
	FSnapSettings Settings;
	bool bFound = false;
	TSet<const AActor*> Attached;
	// Filled in the constructor and read by DoWork on another thread, hence the thread-safe
	// reference count and the const scene.
	TSharedPtr<const FSnapSceneCopy, ESPMode::ThreadSafe> Scene;
};

class FAsyncSnapAction : public FPendingLatentAction
{
public:
	// Takes ownership of the task and starts it right away, so creating the action is what begins
	// the search. InResult and InReturn are kept as plain pointers and written on a later update,
	// so the caller's values have to outlive the action.
	FAsyncSnapAction(const FLatentActionInfo& Info, FSnapResult* InResult, bool* InReturn, FAsyncTask<SnapAsyncTask>* InTask)
		: ExecutionFunction(Info.ExecutionFunction)
		, OutputLink(Info.Linkage)
		, CallbackTarget(Info.CallbackTarget)
		, Result(InResult)
		, Return(InReturn)
		, Task(InTask)
	{
		if (GThreadPool)
		{
			Task->StartBackgroundTask(GThreadPool, EQueuedWorkPriority::Normal);
		}
		else
		{
			// Without a pool the search blocks here, and the first update then finds the task
			// done.
			Task->StartSynchronousTask();
		}
	}

	// A discarded action waits for its search before the task goes.
	~FAsyncSnapAction() override { ReleaseTask(); }

	void UpdateOperation(FLatentResponse& Response) override
	{
		// Returning without touching the response keeps the action pending, so it is asked again
		// on the next update.
		if (!Task || !Task->IsDone())
		{
			return;
		}
		Task->EnsureCompletion();
		// A reference into the task, not a copy: everything needed from it has to be read before
		// ReleaseTask deletes the task.
		SnapAsyncTask& Work = Task->GetTask();
		*Return = Work.bFound;
		*Result = Work.Result;
		// The search only picks the sockets. When it found a pair, the snap's own return value and
		// result replace those just written, so the caller gets true only if both succeed. When it
		// found none, the caller gets false with the result as the search left it.
		if (Work.bFound)
		{
			*Return = Work.bActors ? UMSSRBPLibrary::SnapSel(Work.Actors, Work.Settings, true, Work.Result, Work.Result.SourceSocket, Work.Result.TargetSocket, Work.Attached)
								   : UMSSRBPLibrary::SnapSelComp(Work.Components, Work.Settings, true, Work.Result, Work.Result.SourceSocket, Work.Result.TargetSocket);
			*Result = Work.Result;
		}
		ReleaseTask();
		Response.FinishAndTriggerIf(true, ExecutionFunction, OutputLink, CallbackTarget);
	}

	FName ExecutionFunction;
	int32 OutputLink = -1;
	FWeakObjectPtr CallbackTarget;
	FSnapResult* Result = nullptr;
	bool* Return = nullptr;

private:
	// Waits for the search if it still runs, since the pool thread works on the task's members
	// until then. Clearing the pointer makes a second call do nothing, as when the destructor runs
	// after a finished update.
	void ReleaseTask()
	{
		if (Task)
		{
			Task->EnsureCompletion();
			delete Task;
			Task = nullptr;
		}
	}

	// Owned by this action; null once the result has been delivered.
	FAsyncTask<SnapAsyncTask>* Task = nullptr;
};

class FSmoothMoveAction : public FPendingLatentAction
{
public:
	// Records where every object stands now, one entry for each of NewTransforms in the same
	// order. UpdateOperation pairs the two lists by index, so an entry whose object is gone still
	// gets a start, the identity.
	FSmoothMoveAction(float InDuration, const FLatentActionInfo& Info, const FSnapResult& InResult)
		// A negative duration moves at once, as a duration of 0 does.
		: Duration(FMath::Max(InDuration, 0.0f))
		, ExecutionFunction(Info.ExecutionFunction)
		, OutputLink(Info.Linkage)
		, CallbackTarget(Info.CallbackTarget)
		, SnapResult(InResult)
	{
		for (const FObjectAndTransform& Entry : SnapResult.NewTransforms)
		{
			FTransform Start = FTransform::Identity;
			if (const AActor* Actor = Cast<AActor>(Entry.Object.Get()))
			{
				Start = Actor->GetRootComponent() ? Actor->GetRootComponent()->GetComponentTransform() : FTransform::Identity;
			}
			else if (const USceneComponent* Component = Cast<USceneComponent>(Entry.Object.Get()))
			{
				Start = Component->GetComponentTransform();
			}
			// Blend interpolates rotations and expects them normalised.
			Start.NormalizeRotation();
			StartTransforms.Add(Start);
		}
	}

	void UpdateOperation(FLatentResponse& Response) override
	{
		ElapsedTime += Response.ElapsedTime();
		// A duration of 0 is taken as finished, which also avoids dividing by it. With a duration
		// of 2 seconds, 0.5 seconds elapsed gives 0.25, and anything from 2 seconds on gives
		// exactly 1.
		const float Alpha = Duration == 0.0f ? 1.0f : FMath::Clamp(ElapsedTime / Duration, 0.0f, 1.0f);
		TArray<FObjectAndTransform> Targets;
		// The targets are worked out anew on each update, while the starts stay those of the
		// beginning. Blending from fixed starts keeps the motion linear in time; blending from the
		// current place would add up the steps.
		UMSSRBPLibrary::UpdateResult(SnapResult, Targets);
		for (int32 I = 0; I < Targets.Num() && I < StartTransforms.Num(); ++I)
		{
			FTransform Now;
			Now.Blend(StartTransforms[I], Targets[I].T, double(Alpha));
			if (AActor* Actor = Cast<AActor>(Targets[I].Object.Get()))
			{
				Actor->SetActorTransform(Now);
			}
			else if (USceneComponent* Component = Cast<USceneComponent>(Targets[I].Object.Get()))
			{
				Component->SetWorldTransform(Now);
			}
		}
		// Checked after the move, so the last update has placed the objects at their targets
		// before the node's output fires.
		Response.FinishAndTriggerIf(Alpha >= 1.0f, ExecutionFunction, OutputLink, CallbackTarget);
	}

	float ElapsedTime = 0.0f;
	float Duration = 0.0f;
	FName ExecutionFunction;
	int32 OutputLink = -1;
	FWeakObjectPtr CallbackTarget;
	FSnapResult SnapResult;
	TArray<FTransform> StartTransforms;
};

namespace
{
	// Gives null when there is no engine or the context object leads to no world; the callers then
	// return without adding an action.
	UWorld* LatentWorld(UObject* WorldContextObject)
	{
		return GEngine ? GEngine->GetWorldFromContextObject(WorldContextObject, EGetWorldErrorMode::LogAndReturnNull) : nullptr;
	}

	// Whether an action of that kind already runs for the node.
	template <typename ActionType>
	bool IsRunning(UWorld* World, const FLatentActionInfo& Info)
	{
		// Actions are looked up by callback target and node id. One of another type under the same
		// pair does not count as running.
		return dynamic_cast<ActionType*>(World->GetLatentActionManager().FindExistingActionBase(Info.CallbackTarget, Info.UUID)) != nullptr;
	}
}

// Triggering the node again while its search runs is ignored: no second search starts and the
// running one keeps its settings. On an early return Result and Return stay untouched.
void UMSSRBPLibrary::SnapActorsAsync(UObject* WorldContextObject, const TArray<AActor*>& Actors, FSnapSettings SnapSettings, FSnapResult& Result, bool& Return,
	FLatentActionInfo LatentInfo)
{
	UWorld* World = LatentWorld(WorldContextObject);
	if (!World || IsRunning<FAsyncSnapAction>(World, LatentInfo))
	{
		return;
	}
	// Created only after the checks, because nothing but the action below frees it.
	auto* Task = new FAsyncTask<SnapAsyncTask>(Actors, SnapSettings);
	World->GetLatentActionManager().AddNewAction(LatentInfo.CallbackTarget, LatentInfo.UUID, new FAsyncSnapAction(LatentInfo, &Result, &Return, Task));
}

void UMSSRBPLibrary::SnapComponentsAsync(UObject* WorldContextObject, TArray<USceneComponent*> Components, FSnapSettings SnapSettings, FSnapResult& Result,
	bool& Return, FLatentActionInfo LatentInfo)
{
	UWorld* World = LatentWorld(WorldContextObject);
	if (!World || IsRunning<FAsyncSnapAction>(World, LatentInfo))
	{
		return;
	}
	auto* Task = new FAsyncTask<SnapAsyncTask>(Components, SnapSettings);
	World->GetLatentActionManager().AddNewAction(LatentInfo.CallbackTarget, LatentInfo.UUID, new FAsyncSnapAction(LatentInfo, &Result, &Return, Task));
}

// The action keeps its own copy of the snap result, so the caller's may change during the move.
// Triggering the node again before the move ends neither restarts it nor alters its duration.
void UMSSRBPLibrary::SmoothMove(UObject* WorldContextObject, float Duration, const FSnapResult& SnapResult, FLatentActionInfo LatentInfo)
{
	UWorld* World = LatentWorld(WorldContextObject);
	if (!World || IsRunning<FSmoothMoveAction>(World, LatentInfo))
	{
		return;
	}
	World->GetLatentActionManager().AddNewAction(LatentInfo.CallbackTarget, LatentInfo.UUID, new FSmoothMoveAction(Duration, LatentInfo, SnapResult));
}
