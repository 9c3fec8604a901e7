// Follows whether a scene node is within snapping reach of a socket. About ten times a second the
// game thread takes a copy of the scene as the socket search reads it (FSnapSceneCopy); one background
// thread, shared by every tracker of the process, searches the snapshots and reports back to the
// game thread only when the outcome changes: whether the node can snap, or which socket it would
// snap onto.
#pragma once

#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "MSSRBPLibrary.h"
#include "MSSRSceneCopy.h"
#include "UObject/WeakObjectPtr.h"

#include <atomic>

class AActor;
class AVornicTransformNode;
class UWorld;

// Node, whether it can snap, the search's result. Always raised on the game thread.
DECLARE_MULTICAST_DELEGATE_ThreeParams(FVornicSnapStateChanged, AVornicTransformNode*, bool, const FSnapResult&);

class VORNICRIZIZIRI_API VornicTrackSnapAsyncTask : public TSharedFromThis<VornicTrackSnapAsyncTask, ESPMode::ThreadSafe>
{
public:
	// Seconds between two searches.
	static constexpr float Interval = 0.1f;

	VornicTrackSnapAsyncTask(AVornicTransformNode* InNode, FSnapSettings InSettings, bool bInitialCanSnap);
	~VornicTrackSnapAsyncTask();

	// Game thread: the first search is taken at once, then one every Interval seconds of the
	// node's world. A tracker starts once.
	void Start();
	// Game thread: no search is taken and no report delivered after this; the tracker is
	// released once the background thread and the game thread hold no more work of it.
	void Stop();
	bool IsStopped() const { return bAbort.load(); }
	// True while the node lives and the tracker was neither stopped nor has ended.
	bool IsRunning() const;

	// The report list; report steps hold it shared, so it outlives a tracker released meanwhile.
	FVornicSnapStateChanged& SnapStateChanged() { return *Notify; }

	// Waits until the background thread has searched every snapshot handed to it so far (its
	// reports are then queued for the game thread). For shutdown and for tests.
	static void Flush();
	// Flushes and ends the background thread; the next tracker starts it again.
	static void Shutdown();

private:
	friend class FVornicSnapTrackerThread;

	void End();
	// Game thread: snapshot and hand over one search (none while the previous one is queued).
	void TakeSnapshot();
	// Background thread: search a snapshot, report a change.
	void Search(const FSnapSceneCopy& Scene);
	// Game thread: the report step.
	static void Deliver(const TSharedRef<VornicTrackSnapAsyncTask, ESPMode::ThreadSafe>& Tracker, bool bCanSnap, const FSnapResult& Result);

	std::atomic<bool> bAbort{false};
	std::atomic<bool> bSearchQueued{false};
	bool bStarted = false;
	bool bEnded = false;
	TWeakObjectPtr<AVornicTransformNode> Node;
	TArray<TWeakObjectPtr<AActor>> Actors;
	TWeakObjectPtr<UWorld> TimerWorld;
	FTimerHandle Timer;
	// Copied at construction: later changes of the scene's settings do not reach the tracker.
	const FSnapSettings Settings;
	const TSharedRef<FVornicSnapStateChanged, ESPMode::ThreadSafe> Notify;
	TSet<const AActor*> MovingActors;

	// Written by the background thread only.
	FSnapSocket LastTarget;
	FSnapResult Result;
	bool bLastCanSnap = false;
};
