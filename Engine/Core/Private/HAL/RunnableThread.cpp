#include "HAL/RunnableThread.h"

#include "HAL/Event.h"
#include "HAL/PlatformTLS.h"
#include "HAL/Runnable.h"
#include "HAL/ThreadManager.h"

#include <mutex>
#include <string>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>

namespace
{
	thread_local FRunnableThread* GCurrentRunnableThread = nullptr;

	// Threads get at least this much stack: work on pool threads (formatting, parsing, libraries
	// called from tasks) needs more than the small sizes callers tend to ask for.
	constexpr size_t MinStackSize = 2u * 1024u * 1024u;

	// UTF-8 form of the name, cut to the 15 bytes the system keeps, on a character boundary.
	std::string SystemThreadName(const TCHAR* Name)
	{
		std::string Out;
		for (const TCHAR* P = Name; P && *P; ++P)
		{
			uint32 C = *P;
			if (C >= 0xD800 && C <= 0xDBFF && P[1] >= 0xDC00 && P[1] <= 0xDFFF)
			{
				C = 0x10000 + ((C - 0xD800) << 10) + (uint32(P[1]) - 0xDC00);
				++P;
			}
			else if (C >= 0xD800 && C <= 0xDFFF)
			{
				C = '?';
			}
			char Buf[4];
			size_t N;
			if (C < 0x80) { Buf[0] = char(C); N = 1; }
			else if (C < 0x800) { Buf[0] = char(0xC0 | (C >> 6)); Buf[1] = char(0x80 | (C & 0x3F)); N = 2; }
			else if (C < 0x10000) { Buf[0] = char(0xE0 | (C >> 12)); Buf[1] = char(0x80 | ((C >> 6) & 0x3F)); Buf[2] = char(0x80 | (C & 0x3F)); N = 3; }
			else { Buf[0] = char(0xF0 | (C >> 18)); Buf[1] = char(0x80 | ((C >> 12) & 0x3F)); Buf[2] = char(0x80 | ((C >> 6) & 0x3F)); Buf[3] = char(0x80 | (C & 0x3F)); N = 4; }
			if (Out.size() + N > 15)
			{
				break;
			}
			Out.append(Buf, N);
		}
		return Out;
	}

	// How much nicer than the thread that made it a thread of a priority below normal runs, so that the
	// scheduler gives the game thread (and other threads of normal priority) the processor first.
	// Normal and higher priorities run as their maker: raising a thread above it needs privileges.
	int NicenessOf(EThreadPriority Priority)
	{
		switch (Priority)
		{
		case TPri_SlightlyBelowNormal:
			return 1;
		case TPri_BelowNormal:
			return 5;
		case TPri_Lowest:
			return 10;
		default:
			return 0;
		}
	}

	class FRunnableThreadPThread final : public FRunnableThread
	{
	public:
		~FRunnableThreadPThread() override
		{
			Kill(true);
			FEventPool::ReturnSynchEventToPool(InitDoneEvent);
		}

		bool Start(FRunnable* InRunnable, const TCHAR* InThreadName, uint32 InStackSize, EThreadPriority InPriority,
			uint64 InAffinityMask)
		{
			Runnable = InRunnable;
			ThreadName = FString(InThreadName ? InThreadName : TEXT(""));
			SystemName = SystemThreadName(InThreadName);
			ThreadPriority = InPriority;
			ThreadAffinityMask = InAffinityMask;
			InitDoneEvent = FEventPool::GetSynchEventFromPool(true);

			pthread_attr_t Attr;
			if (pthread_attr_init(&Attr) != 0)
			{
				return false;
			}
			size_t StackSize = InStackSize;
			if (StackSize < MinStackSize)
			{
				StackSize = MinStackSize;
			}
			pthread_attr_setstacksize(&Attr, StackSize);
			const int Result = pthread_create(&Handle, &Attr, &FRunnableThreadPThread::ThreadEntry, this);
			pthread_attr_destroy(&Attr);
			if (Result != 0)
			{
				return false;
			}
			bStarted = true;
			// Creation returns after the runnable's Init has run on the new thread.
			InitDoneEvent->Wait();
			return true;
		}

		bool Kill(bool bShouldWait) override
		{
			if (Runnable && bStarted)
			{
				Runnable->Stop();
			}
			if (bShouldWait)
			{
				WaitForCompletion();
			}
			return true;
		}

		void WaitForCompletion() override
		{
			std::lock_guard<std::mutex> Lock(JoinMutex);
			if (bStarted && !bJoined)
			{
				if (pthread_equal(Handle, pthread_self()))
				{
					// A thread cannot join itself; let it finish on its own.
					pthread_detach(Handle);
				}
				else
				{
					pthread_join(Handle, nullptr);
				}
				bJoined = true;
			}
		}

		void SetThreadPriority(EThreadPriority NewPriority) override
		{
			// Back up to its maker's niceness only where the system lets it (lowering needs privileges).
			ThreadPriority = NewPriority;
			ApplyPriority();
		}

		bool SetThreadAffinity(uint64 AffinityMask) override
		{
			ThreadAffinityMask = AffinityMask;
			return ApplyAffinity(pthread_self() == Handle ? pthread_self() : Handle);
		}

	private:
		static void* ThreadEntry(void* Arg)
		{
			static_cast<FRunnableThreadPThread*>(Arg)->Main();
			return nullptr;
		}

		bool ApplyAffinity(pthread_t Thread)
		{
			if (ThreadAffinityMask == ~uint64(0) || ThreadAffinityMask == 0)
			{
				return true;
			}
			cpu_set_t Set;
			CPU_ZERO(&Set);
			for (int Cpu = 0; Cpu < 64; ++Cpu)
			{
				if (ThreadAffinityMask & (uint64(1) << Cpu))
				{
					CPU_SET(Cpu, &Set);
				}
			}
			return pthread_setaffinity_np(Thread, sizeof(Set), &Set) == 0;
		}

		void ApplyPriority()
		{
			if (ThreadID != 0 && BaseNiceness != NoNiceness)
			{
				setpriority(PRIO_PROCESS, id_t(ThreadID), std::min(19, BaseNiceness + NicenessOf(ThreadPriority)));
			}
		}

		void Main()
		{
			ThreadID = FPlatformTLS::GetCurrentThreadId();
			// A new thread starts as nice as its maker.
			errno = 0;
			const int Inherited = getpriority(PRIO_PROCESS, id_t(ThreadID));
			BaseNiceness = errno == 0 ? Inherited : NoNiceness;
			ApplyPriority();
			GCurrentRunnableThread = this;
			if (!SystemName.empty())
			{
				pthread_setname_np(pthread_self(), SystemName.c_str());
			}
			ApplyAffinity(pthread_self());
			FThreadManager::Get().AddThread(ThreadID, this);

			FRunnable* Body = Runnable;
			const bool bInitOk = Body->Init();
			InitDoneEvent->Trigger();
			if (bInitOk)
			{
				Body->Run();
				Body->Exit();
			}
			FThreadManager::Get().RemoveThread(this);
			GCurrentRunnableThread = nullptr;
		}

		static constexpr int NoNiceness = 1000;

		pthread_t Handle{};
		std::string SystemName;
		int BaseNiceness = NoNiceness;
		FEvent* InitDoneEvent = nullptr;
		std::mutex JoinMutex;
		bool bStarted = false;
		bool bJoined = false;
	};
}

FRunnableThread::~FRunnableThread() = default;

FRunnableThread* FRunnableThread::Create(FRunnable* InRunnable, const TCHAR* ThreadName, uint32 InStackSize,
	EThreadPriority InThreadPri, uint64 InThreadAffinityMask, EThreadCreateFlags /*InCreateFlags*/)
{
	if (!InRunnable)
	{
		return nullptr;
	}
	FRunnableThreadPThread* Thread = new FRunnableThreadPThread();
	if (!Thread->Start(InRunnable, ThreadName, InStackSize, InThreadPri, InThreadAffinityMask))
	{
		delete Thread;
		return nullptr;
	}
	return Thread;
}

FRunnableThread* FRunnableThread::GetRunnableThread()
{
	return GCurrentRunnableThread;
}
