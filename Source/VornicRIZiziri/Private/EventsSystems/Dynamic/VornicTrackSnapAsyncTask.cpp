#include "EventsSystems/Dynamic/VornicTrackSnapAsyncTask.h"

#include "Async/Async.h"
#include "Engine/World.h"
#include "SceneNodes/VornicTransformNode.h"
#include "TimerManager.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

using FTrackerRef = TSharedRef<VornicTrackSnapAsyncTask, ESPMode::ThreadSafe>;

// The one background thread of the trackers: it waits for snapshots, searches them in the order
// they came and goes back to waiting. It never sleeps in a loop.
class FVornicSnapTrackerThread
{
public:
	static FVornicSnapTrackerThread& Get()
	{
		static FVornicSnapTrackerThread Instance;
		return Instance;
	}

	~FVornicSnapTrackerThread() { Shutdown(); }

	void Post(const FTrackerRef& Tracker, TSharedRef<const FSnapSceneCopy, ESPMode::ThreadSafe> Scene)
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		if (!Worker.joinable())
		{
			bStopping = false;
			Worker = std::thread([this] { Run(); });
		}
		Jobs.push_back(FJob{Tracker, MoveTemp(Scene)});
		Wake.notify_all();
	}

	void Flush()
	{
		std::unique_lock<std::mutex> Lock(Mutex);
		Idle.wait(Lock, [this] { return Jobs.empty() && !bBusy; });
	}

	void Shutdown()
	{
		std::thread Ending;
		{
			std::unique_lock<std::mutex> Lock(Mutex);
			Idle.wait(Lock, [this] { return Jobs.empty() && !bBusy; });
			bStopping = true;
			Wake.notify_all();
			Ending = MoveTemp(Worker);
		}
		if (Ending.joinable())
		{
			Ending.join();
		}
	}

private:
	struct FJob
	{
		FTrackerRef Tracker;
		TSharedRef<const FSnapSceneCopy, ESPMode::ThreadSafe> Scene;
	};

	void Run()
	{
		std::unique_lock<std::mutex> Lock(Mutex);
		for (;;)
		{
			Wake.wait(Lock, [this] { return bStopping || !Jobs.empty(); });
			if (Jobs.empty())
			{
				return;
			}
			{
				// Released off the lock: it may hold the tracker's last reference.
				FJob Job = MoveTemp(Jobs.front());
				Jobs.pop_front();
				bBusy = true;
				Lock.unlock();
				Job.Tracker->Search(*Job.Scene);
			}
			Lock.lock();
			bBusy = false;
			Idle.notify_all();
		}
	}

	std::mutex Mutex;
	std::condition_variable Wake;
	std::condition_variable Idle;
	std::deque<FJob> Jobs;
	std::thread Worker;
	bool bBusy = false;
	bool bStopping = false;
};

VornicTrackSnapAsyncTask::VornicTrackSnapAsyncTask(AVornicTransformNode* InNode, FSnapSettings InSettings, bool bInitialCanSnap)
	: Node(InNode)
	, Settings(MoveTemp(InSettings))
	, Notify(MakeShared<FVornicSnapStateChanged, ESPMode::ThreadSafe>())
	, bLastCanSnap(bInitialCanSnap)
{
	Actors.Add(TWeakObjectPtr<AActor>(InNode));
}

VornicTrackSnapAsyncTask::~VornicTrackSnapAsyncTask() = default;

void VornicTrackSnapAsyncTask::Start()
{
	if (bStarted || IsStopped())
	{
		return;
	}
	bStarted = true;
	AVornicTransformNode* Tracked = Node.Get();
	UWorld* World = Tracked ? Tracked->GetWorld() : nullptr;
	if (!World)
	{
		bEnded = true;
		return;
	}
	TimerWorld = World;
	TakeSnapshot();
	if (!bEnded)
	{
		// The world's timers hold the tracker until it is stopped or its node is gone.
		const FTrackerRef Self = AsShared();
		World->GetTimerManager().SetTimer(Timer, [Self] { Self->TakeSnapshot(); }, Interval, true);
	}
}

void VornicTrackSnapAsyncTask::Stop()
{
	if (bAbort.exchange(true))
	{
		return;
	}
	End();
}

void VornicTrackSnapAsyncTask::End()
{
	bEnded = true;
	if (UWorld* World = TimerWorld.Get())
	{
		World->GetTimerManager().ClearTimer(Timer);
	}
}

bool VornicTrackSnapAsyncTask::IsRunning() const
{
	return bStarted && !bEnded && !IsStopped() && Node.IsValid();
}

void VornicTrackSnapAsyncTask::TakeSnapshot()
{
	if (bEnded || IsStopped())
	{
		return;
	}
	AVornicTransformNode* Tracked = Node.Get();
	if (!IsValid(Tracked))
	{
		// The node is gone: the tracker ends by itself and waits for its owner to stop it.
		End();
		return;
	}
	if (bSearchQueued.exchange(true))
	{
		// The thread has not reached the previous snapshot yet: skip this cycle.
		return;
	}
	FVornicSnapTrackerThread::Get().Post(AsShared(), FSnapSceneCopy::Capture(Actors, Settings));
}

void VornicTrackSnapAsyncTask::Search(const FSnapSceneCopy& Scene)
{
	bSearchQueued.store(false);
	if (IsStopped())
	{
		return;
	}
	Result.SourceSocket = FSnapSocket();
	Result.TargetSocket = FSnapSocket();
	const bool bFound = UMSSRBPLibrary::SearchSel(Scene, Actors, Settings, Result.SourceSocket, Result.TargetSocket, MovingActors);
	const FSnapSocket& Target = Result.TargetSocket;
	// Only the found state and the target socket's identity count as a change.
	const bool bSame = bFound == bLastCanSnap && Target.FullName == LastTarget.FullName && Target.Comp == LastTarget.Comp && Target.Index == LastTarget.Index;
	if (bSame)
	{
		return;
	}
	bLastCanSnap = bFound;
	LastTarget = Target;
	AsyncTask(ENamedThreads::GameThread, [Tracker = AsShared(), bFound, Copy = Result] { Deliver(Tracker, bFound, Copy); });
}

void VornicTrackSnapAsyncTask::Deliver(const FTrackerRef& Tracker, bool bCanSnap, const FSnapResult& Result)
{
	AVornicTransformNode* Tracked = Tracker->Node.Get();
	if (Tracker->IsStopped() || !IsValid(Tracked))
	{
		return;
	}
	// The list is held here: a subscriber may stop and release the tracker while it is told.
	const TSharedRef<FVornicSnapStateChanged, ESPMode::ThreadSafe> List = Tracker->Notify;
	List->Broadcast(Tracked, bCanSnap, Result);
}

void VornicTrackSnapAsyncTask::Flush()
{
	FVornicSnapTrackerThread::Get().Flush();
}

void VornicTrackSnapAsyncTask::Shutdown()
{
	FVornicSnapTrackerThread::Get().Shutdown();
}
