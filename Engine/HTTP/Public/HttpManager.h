// The requests under way, and a wait for them to finish (at shutdown, before going to the
// background). Reached through FHttpModule::Get().GetHttpManager().
#pragma once

#include "CoreTypes.h"
#include "HttpFwd.h"

#include <memory>

enum class EHttpFlushReason : uint8
{
	// An ordinary wait: a time limit of 2 seconds ([HTTP] FlushTimeLimitDefault).
	Default,
	// The application goes to the background: 2 seconds ([HTTP] FlushTimeLimitBackground).
	Background,
	// The application quits: 5 seconds ([HTTP] FlushTimeLimitShutdown).
	Shutdown,
	// Every request to its end (each has its own time-out).
	FullFlush,
};

HTTP_API const TCHAR* LexToString(EHttpFlushReason Reason);

class HTTP_API FHttpManager
{
public:
	FHttpManager();
	~FHttpManager();
	FHttpManager(const FHttpManager&) = delete;
	FHttpManager& operator=(const FHttpManager&) = delete;

	// On the game thread: runs the game-thread queue (so completions and progress are delivered,
	// with any other work queued for the game thread) until every request that was under way has
	// completed. Past the reason's time limit the requests still running are cancelled, and their
	// completions (cancelled) are delivered before it returns. Elsewhere, or when called from a
	// completion during a flush, it does nothing.
	void Flush(EHttpFlushReason FlushReason);

	// Requests started and not completed yet.
	int32 GetNumRequests() const;

	// Seconds a flush for the reason waits before it cancels; negative: no limit.
	double GetFlushTimeLimit(EHttpFlushReason FlushReason) const;
	void SetFlushTimeLimit(EHttpFlushReason FlushReason, double Seconds);

	// Called by requests as they start and as their completion is delivered.
	void AddRequest(const FHttpRequestRef& Request);
	void RemoveRequest(const IHttpRequest* Request);

private:
	struct FImpl;
	std::unique_ptr<FImpl> Impl;
};
