// The read thread of a reader actor: runs one reader at a time. Between jobs it waits on an event and
// uses no CPU; it ends when asked, but never interrupts a reader that is running.
#pragma once

#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"
#include "HAL/Runnable.h"

#include <atomic>

class FEvent;
class FRunnableThread;
class IVornicReader;

class VORNICRIZIZIRI_API FVornicReadThread : public FRunnable
{
public:
	FVornicReadThread();
	~FVornicReadThread() override;

	// Creates and starts the engine thread "VornicReadThread_<n>" (n counts the read threads of the
	// process from 1; game thread only).
	void StartReadThread();
	// Hands a reader over (game thread): the thread runs its ReadAsync. Nothing for a null reader.
	void HandOver(IVornicReader* Reader);
	// True from the hand-over until the thread has finished the reader.
	bool IsJobRunning() const { return JobCount.load() == 1; }
	// The owner's stop: the thread ends after the running reader (if any) returns; waits for it and
	// deletes the engine thread.
	void StopAndWait();

	uint32 Run() override;
	void Stop() override;
	void Exit() override;

	FRunnableThread* Thread = nullptr;
	// 1 while the thread is meant to run.
	std::atomic<int32> RunCounter{0};
	// 1 while a job is handed over and not yet finished.
	std::atomic<int32> JobCount{0};

	// The number in the name of the last read thread started (0 before the first).
	static int32 GetThreadCounter() { return ThreadCounter; }

private:
	// Written and read only under JobLock.
	IVornicReader* Job = nullptr;
	FCriticalSection JobLock;
	// Signalled by a hand-over and by a stop.
	FEvent* Wake = nullptr;
	static int32 ThreadCounter;
};
