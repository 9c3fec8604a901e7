/*
 * Keeps the list of HTTP requests under way and lets the game thread wait until that list is
 * empty. Requests enter through AddRequest and leave through RemoveRequest, and Flush watches the
 * count fall while it drains the game-thread queue. One mutex guards the list and the limits set
 * by callers, since requests may be counted or changed while a flush waits. A flush has two
 * phases: it waits up to the reason's limit, then cancels what is left and waits a short grace
 * time more.
 */
#include "HttpManager.h"

#include "Async/TaskGraphInterfaces.h"
#include "HAL/GameThread.h"
#include "Interfaces/IHttpRequest.h"
#include "Logging/LogMacros.h"
#include "Misc/LimitSetting.h"

#include <chrono>
#include <mutex>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogHttpManager, Log, All);

namespace
{
	constexpr int32 NumReasons = 4;

	// Cancelled requests complete at once; this bounds the wait for the last of them.
	constexpr double CancelGraceSeconds = 5.0;
}

namespace HttpManagerLimits
{
	// Seconds a flush waits for each reason before it cancels; a full flush waits for every request.
	const TLimitSetting<double> FlushDefault(TEXT("HTTP"), TEXT("FlushTimeLimitDefault"), 2.0, 0.0);
	const TLimitSetting<double> FlushBackground(TEXT("HTTP"), TEXT("FlushTimeLimitBackground"), 2.0, 0.0);
	const TLimitSetting<double> FlushShutdown(TEXT("HTTP"), TEXT("FlushTimeLimitShutdown"), 5.0, 0.0);

	double Setting(int32 Index)
	{
		// The entries stand in the order of EHttpFlushReason, which indexes them. The null entry
		// belongs to FullFlush and yields -1, meaning no limit.
		const TLimitSetting<double>* const Limits[NumReasons] = {&FlushDefault, &FlushBackground, &FlushShutdown, nullptr};
		return Limits[Index] ? Limits[Index]->Get() : -1.0;
	}
}

const TCHAR* LexToString(EHttpFlushReason Reason)
{
	switch (Reason)
	{
	case EHttpFlushReason::Default: return TEXT("Default");
	case EHttpFlushReason::Background: return TEXT("Background");
	case EHttpFlushReason::Shutdown: return TEXT("Shutdown");
	case EHttpFlushReason::FullFlush: return TEXT("FullFlush");
	}
	return TEXT("Default");
}

struct FHttpManager::FImpl
{
	mutable std::mutex Mutex;
	std::vector<FHttpRequestRef> Requests;
	// Limits set by SetFlushTimeLimit in place of the settings.
	double Limits[NumReasons] = {};
	// Tells a limit set to 0, which cancels at once, from one that was not set.
	bool bLimitSet[NumReasons] = {};
	bool bFlushing = false;
};

FHttpManager::FHttpManager()
	: Impl(std::make_unique<FImpl>())
{
}

FHttpManager::~FHttpManager() = default;

int32 FHttpManager::GetNumRequests() const
{
	std::lock_guard<std::mutex> Lock(Impl->Mutex);
	return int32(Impl->Requests.size());
}

double FHttpManager::GetFlushTimeLimit(EHttpFlushReason FlushReason) const
{
	// The remainder keeps the index inside the arrays of four whatever value was cast to the enum.
	const int32 Index = int32(FlushReason) % NumReasons;
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		if (Impl->bLimitSet[Index])
		{
			return Impl->Limits[Index];
		}
	}
	return HttpManagerLimits::Setting(Index);
}

void FHttpManager::SetFlushTimeLimit(EHttpFlushReason FlushReason, double Seconds)
{
	const int32 Index = int32(FlushReason) % NumReasons;
	std::lock_guard<std::mutex> Lock(Impl->Mutex);
	Impl->Limits[Index] = Seconds;
	Impl->bLimitSet[Index] = true;
}

void FHttpManager::AddRequest(const FHttpRequestRef& Request)
{
	std::lock_guard<std::mutex> Lock(Impl->Mutex);
	for (const FHttpRequestRef& Known : Impl->Requests)
	{
		// Requests are matched by address, so adding one twice keeps a single entry and one
		// removal is enough.
		if (&Known.Get() == &Request.Get())
		{
			return;
		}
	}
	Impl->Requests.push_back(Request);
}

void FHttpManager::RemoveRequest(const IHttpRequest* Request)
{
	std::lock_guard<std::mutex> Lock(Impl->Mutex);
	for (auto It = Impl->Requests.begin(); It != Impl->Requests.end(); ++It)
	{
		if (&It->Get() == Request)
		{
			Impl->Requests.erase(It);
			return;
		}
	}
}

void FHttpManager::Flush(EHttpFlushReason FlushReason)
{
	// The thread test comes first, so bFlushing is touched on the game thread only and needs no
	// lock.
	if (!IsInGameThread() || Impl->bFlushing)
	{
		return;
	}
	Impl->bFlushing = true;
	const double Limit = GetFlushTimeLimit(FlushReason);
	const auto Start = std::chrono::steady_clock::now();
	auto Elapsed = [Start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count(); };
	bool bCancelled = false;
	while (GetNumRequests() > 0)
	{
		// With a limit of 5.0 the cancelling happens at 5 s and the wait is given up at 10 s. A
		// negative limit skips both.
		if (!bCancelled && Limit >= 0.0 && Elapsed() >= Limit)
		{
			bCancelled = true;
			std::vector<FHttpRequestRef> Running;
			{
				std::lock_guard<std::mutex> Lock(Impl->Mutex);
				// Cancelling works on a copy, outside the lock: a request that removed itself
				// during CancelRequest would otherwise block on this mutex and change the list
				// being walked.
				Running = Impl->Requests;
			}
			UE_LOG(LogHttpManager, Warning, TEXT("Flush (%s): %d request(s) still running after %.1f s are cancelled"), LexToString(FlushReason), int32(Running.size()), Limit);
			for (const FHttpRequestRef& Request : Running)
			{
				Request->CancelRequest();
			}
		}
		if (bCancelled && Elapsed() >= Limit + CancelGraceSeconds)
		{
			UE_LOG(LogHttpManager, Warning, TEXT("Flush (%s): %d cancelled request(s) did not complete"), LexToString(FlushReason), GetNumRequests());
			break;
		}
		// The wait is bounded so that the time limits are tested again even when no work arrives.
		FGameThreadQueue::WaitForWork(0.01);
		FGameThreadQueue::Drain();
	}
	Impl->bFlushing = false;
}
