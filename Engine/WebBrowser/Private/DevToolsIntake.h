// What of the browser's messages goes on to the game thread, decided on the socket's network thread
// as each arrives, so that no page can queue unbounded work for the game thread: replies always
// (they answer what was asked); a session's events only when the session listens for them, and
// within its caps: a page's bridge calls have a rate in calls and in bytes, and what one session
// has waiting for the game thread has a byte cap. What is dropped is counted for the session's owner
// to report.
#pragma once

#include "Async/GameThreadInbox.h"
#include "CoreMinimal.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

struct FDevToolsDrops
{
	// Bridge calls past the page's rate.
	int64 Calls = 0;
	// Events past what a session may have waiting for the game thread.
	int64 Waiting = 0;
	// Messages larger than the connection takes.
	int64 Oversized = 0;

	int64 Total() const { return Calls + Waiting + Oversized; }
	// What the kinds that count here stand for, for a log line.
	FString Describe() const;
};

// One log line a burst (FQuietBurst): a burst of drops ends once QuietSeconds pass with no new one
// (Engine.ini [WebBrowser] DropReportQuietSeconds, read when the report starts or is reset).
class FDevToolsDropReport
{
public:
	static constexpr double QuietSeconds = 5.0;
	static double GetQuietSeconds();

	// The drops that start a new burst (none counted while a burst goes on or nothing is new).
	FDevToolsDrops Update(const FDevToolsDrops& Drops, double Now);
	void Reset() { *this = FDevToolsDropReport(); }

private:
	FDevToolsDrops Seen;
	FQuietBurst Burst{GetQuietSeconds()};
};

class FDevToolsIntake
{
public:
	// The defaults of the session's caps (Engine.ini [WebBrowser]: BridgeCallsPerSecond,
	// BridgeCallBurst, BridgeCallBytesPerSecond, BridgeCallBytesBurst, MaxWaitingBytes,
	// MaxWaitingCallBytes; a session reads them when it starts listening).
	// A page's bridge calls, each a game-thread call of a bound function: 200 a second and 4 MiB a
	// second, far above what a page's clicks, reports and per-frame updates need, and bursts of twice
	// that; a flood costs the game thread a few milliseconds a second at most.
	static constexpr double CallsPerSecond = 200.0;
	static constexpr double CallBurst = 2.0 * CallsPerSecond;
	static constexpr double CallBytesPerSecond = 4.0 * 1024 * 1024;
	static constexpr double CallBytesBurst = 2.0 * CallBytesPerSecond;
	// Bytes of one session's events waiting for the game thread, so that a game thread that stalls
	// holds no more per page. Bridge calls may fill half of it (several of a page's largest calls,
	// 1 Mi characters each): the page's own loads, frames and requests, which must be answered,
	// always find room beside them.
	static constexpr int64 MaxWaitingBytes = int64(16) << 20;
	static constexpr int64 MaxWaitingCallBytes = MaxWaitingBytes / 2;
	struct FLimits
	{
		double CallsPerSecond = FDevToolsIntake::CallsPerSecond;
		double CallBurst = FDevToolsIntake::CallBurst;
		double CallBytesPerSecond = FDevToolsIntake::CallBytesPerSecond;
		double CallBytesBurst = FDevToolsIntake::CallBytesBurst;
		int64 MaxWaitingBytes = FDevToolsIntake::MaxWaitingBytes;
		int64 MaxWaitingCallBytes = FDevToolsIntake::MaxWaitingCallBytes;
		// The caps as the settings say now.
		static FLimits Read();
	};
	// The event that carries a page's bridge calls.
	static constexpr std::string_view BridgeCallMethod = "Runtime.bindingCalled";

	// What the two ends of a message say (chromium writes "id" or "method" first, and a page
	// session's "sessionId" last): a reply's id, an event's method, and the session (empty for the
	// browser's own).
	struct FShape
	{
		int64 ReplyId = -1;
		std::string_view Method;
		std::string_view SessionId;
	};
	static FShape ShapeOf(std::string_view Start, std::string_view End);

	// Game thread: the session's events with these methods go on from now on.
	void Listen(const FString& SessionId, const TArray<FString>& Methods);
	void Forget(const FString& SessionId);
	// The oldest message let through is being handled: it waits no more.
	void Handled();
	// A message too big for the connection, of this session, was dropped.
	void NoteOversized(const FString& SessionId);
	FDevToolsDrops GetDrops(const FString& SessionId) const;

	// Network thread: whether a whole message goes on to the game thread.
	bool Admit(const char* Data, SIZE_T Size);

private:
	struct FAccount;
	using FAccounts = std::map<std::string, std::shared_ptr<FAccount>, std::less<>>;

	mutable std::mutex Mutex;
	FAccounts Accounts;
	// What was let through, oldest first: the account it counts against (none for a reply), its size.
	std::deque<std::pair<std::shared_ptr<FAccount>, int64>> Through;
};
