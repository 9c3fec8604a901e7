#include "Readers/VornicReadThread.h"

#include "HAL/Event.h"
#include "HAL/PlatformProcess.h"
#include "HAL/RunnableThread.h"
#include "Misc/ScopeLock.h"
#include "Readers/VornicReader.h"

int32 FVornicReadThread::ThreadCounter = 0;

FVornicReadThread::FVornicReadThread() : Wake(FPlatformProcess::GetSynchEventFromPool(false))
{
}

FVornicReadThread::~FVornicReadThread()
{
	// Stopping the thread is the owner's task; a thread still running here would use the event.
	if (Thread)
	{
		StopAndWait();
	}
	FPlatformProcess::ReturnSynchEventToPool(Wake);
}

void FVornicReadThread::StartReadThread()
{
	RunCounter.exchange(0);
	RunCounter.fetch_add(1);
	++ThreadCounter;
	const FString Name = FString::Printf(TEXT("VornicReadThread_%d"), ThreadCounter);
	Thread = FRunnableThread::Create(this, *Name, 0, TPri_Normal, ~uint64(0), EThreadCreateFlags::None);
}

void FVornicReadThread::HandOver(IVornicReader* Reader)
{
	{
		FScopeLock Guard(&JobLock);
		Job = Reader;
		if (Reader)
		{
			JobCount.fetch_add(1);
		}
	}
	if (Reader)
	{
		Wake->Trigger();
	}
}

uint32 FVornicReadThread::Run()
{
	while (RunCounter.load() == 1)
	{
		if (JobCount.load() != 1)
		{
			// Between jobs the thread sleeps until a hand-over or a stop.
			Wake->Wait();
			continue;
		}
		IVornicReader* Current = nullptr;
		{
			FScopeLock Guard(&JobLock);
			Current = Job;
		}
		if (Current)
		{
			Current->ReadAsync();
		}
		{
			FScopeLock Guard(&JobLock);
			Job = nullptr;
		}
		JobCount.fetch_sub(1);
	}
	return 0;
}

void FVornicReadThread::Stop()
{
	RunCounter.fetch_add(1);
	Wake->Trigger();
}

void FVornicReadThread::Exit()
{
	Stop();
}

void FVornicReadThread::StopAndWait()
{
	if (!Thread)
	{
		return;
	}
	RunCounter.store(0);
	Wake->Trigger();
	// A reader that is running finishes its read first.
	Thread->WaitForCompletion();
	delete Thread;
	Thread = nullptr;
}
