/*
 * Reads just the two ends of an arriving message, without parsing its JSON, and decides from them
 * whether it goes on. Listen gives a session an account with its methods, rate budgets and byte
 * caps; Admit charges that account and queues an entry for what it lets through, and Handled takes
 * the oldest entry off again. One mutex guards accounts and queue against the two threads. Handled
 * has to be called once for each admitted message, in order, or the waiting bytes go wrong. Drop
 * counts grow per account, and FDevToolsDropReport turns their growth into one report a burst.
 */
#include "DevToolsIntake.h"

#include "HAL/PlatformTime.h"
#include "Misc/LimitSetting.h"
#include "Misc/RefillBudget.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace
{
	// These are matched byte for byte: a part written with spaces or in another order is not
	// recognized.
	constexpr std::string_view ReplyStart = "{\"id\":";
	constexpr std::string_view EventStart = "{\"method\":\"";
	constexpr std::string_view SessionKey = ",\"sessionId\":\"";
	constexpr std::string_view MessageEnd = "\"}";
	// Chromium's session ids are 32 hex digits.
	constexpr size_t MaxSessionIdChars = 64;

	std::string Utf8Of(const FString& Text) { return std::string(FTCHARToUTF8(*Text).Get()); }
}

namespace DevToolsIntakeSettings
{
	const TCHAR* const Section = TEXT("WebBrowser");
	const TLimitSetting<double> CallsPerSecond(Section, TEXT("BridgeCallsPerSecond"), FDevToolsIntake::CallsPerSecond, 1.0, 1.0e6);
	const TLimitSetting<double> CallBurst(Section, TEXT("BridgeCallBurst"), FDevToolsIntake::CallBurst, 1.0, 1.0e7);
	const TLimitSetting<double> CallBytesPerSecond(Section, TEXT("BridgeCallBytesPerSecond"), FDevToolsIntake::CallBytesPerSecond, 1024.0, 1.0e10);
	const TLimitSetting<double> CallBytesBurst(Section, TEXT("BridgeCallBytesBurst"), FDevToolsIntake::CallBytesBurst, 1024.0, 1.0e11);
	const TLimitSetting<int64> MaxWaitingBytes(Section, TEXT("MaxWaitingBytes"), FDevToolsIntake::MaxWaitingBytes, 65536);
	const TLimitSetting<int64> MaxWaitingCallBytes(Section, TEXT("MaxWaitingCallBytes"), FDevToolsIntake::MaxWaitingCallBytes, 65536);
	const TLimitSetting<double> DropReportQuietSeconds(Section, TEXT("DropReportQuietSeconds"), FDevToolsDropReport::QuietSeconds, 0.1, 3600.0);
}

FDevToolsIntake::FLimits FDevToolsIntake::FLimits::Read()
{
	namespace Settings = DevToolsIntakeSettings;
	FLimits Limits;
	Limits.CallsPerSecond = Settings::CallsPerSecond.Get();
	Limits.CallBurst = Settings::CallBurst.Get();
	Limits.CallBytesPerSecond = Settings::CallBytesPerSecond.Get();
	Limits.CallBytesBurst = Settings::CallBytesBurst.Get();
	Limits.MaxWaitingBytes = Settings::MaxWaitingBytes.Get();
	Limits.MaxWaitingCallBytes = Settings::MaxWaitingCallBytes.Get();
	return Limits;
}

double FDevToolsDropReport::GetQuietSeconds()
{
	return DevToolsIntakeSettings::DropReportQuietSeconds.Get();
}

// Shared between the session map and the queue, so that an account replaced or forgotten lives on
// until its last waiting message is handled. Once in the map it is read and changed under the
// intake's mutex.
struct FDevToolsIntake::FAccount
{
	FAccount(const FLimits& InLimits, double Now)
		: Limits(InLimits), Calls(InLimits.CallsPerSecond, InLimits.CallBurst, Now), CallBytes(InLimits.CallBytesPerSecond, InLimits.CallBytesBurst, Now)
	{
	}

	const FLimits Limits;
	std::vector<std::string> Methods;
	FRefillBudget Calls;
	FRefillBudget CallBytes;
	// The sum of the sizes of this account's entries in Through.
	int64 WaitingBytes = 0;
	FDevToolsDrops Drops;

	bool Wants(std::string_view Method) const { return std::find(Methods.begin(), Methods.end(), Method) != Methods.end(); }

	// One call of Bytes, paid from both budgets or from neither.
	bool PayCall(double Bytes, double Now)
	{
		// Both are checked before either is paid: with 10 calls but 1000 bytes left, a call of
		// 2000 bytes is refused and the 10 calls remain.
		if (Calls.Available(Now) < 1.0 || CallBytes.Available(Now) < Bytes)
		{
			return false;
		}
		Calls.TryPay(1.0, Now);
		CallBytes.TryPay(Bytes, Now);
		return true;
	}
};

FString FDevToolsDrops::Describe() const
{
	TArray<FString> Kinds;
	// The settings as they stand now; with the defaults the figures are 200 calls and 4 MiB a
	// second, 16 MiB and 8 MiB waiting.
	const FDevToolsIntake::FLimits Limits = FDevToolsIntake::FLimits::Read();
	if (Calls > 0)
	{
		Kinds.Add(FString::Printf(TEXT("bridge calls past %g a second or %g MiB a second"), Limits.CallsPerSecond, Limits.CallBytesPerSecond / (1024 * 1024)));
	}
	if (Waiting > 0)
	{
		Kinds.Add(FString::Printf(TEXT("messages past %g MiB (bridge calls past %g MiB) waiting to be handled"), double(Limits.MaxWaitingBytes) / (1024 * 1024),
			double(Limits.MaxWaitingCallBytes) / (1024 * 1024)));
	}
	if (Oversized > 0)
	{
		Kinds.Add(TEXT("messages larger than the browser's connection takes"));
	}
	return FString::Join(Kinds, TEXT("; "));
}

FDevToolsDrops FDevToolsDropReport::Update(const FDevToolsDrops& Drops, double Now)
{
	FDevToolsDrops New;
	if (Drops.Total() <= Seen.Total())
	{
		return New;
	}
	if (Burst.Note(Now))
	{
		New.Calls = Drops.Calls - Seen.Calls;
		New.Waiting = Drops.Waiting - Seen.Waiting;
		New.Oversized = Drops.Oversized - Seen.Oversized;
	}
	// Moves on during a burst as well, so drops kept quiet are not reported later. With 5 quiet
	// seconds, totals of 3 calls at 0 s, 8 at 1 s and 9 at 10 s give reports of 3, none and 1.
	Seen = Drops;
	return New;
}

// The views in the result point into Start and End, so that memory must outlive it. A part that
// cannot be read keeps its default, -1 or empty.
FDevToolsIntake::FShape FDevToolsIntake::ShapeOf(std::string_view Start, std::string_view End)
{
	FShape Shape;
	if (Start.substr(0, ReplyStart.size()) == ReplyStart)
	{
		// At most 18 digits, which an int64 holds without overflow.
		const std::string_view Digits = Start.substr(ReplyStart.size(), 18);
		// When all are digits the search gives npos, which min turns into the length. For 42
		// followed by a comma, Count is 2 and ReplyId goes 0, 4, 42.
		const size_t Count = std::min(Digits.find_first_not_of("0123456789"), Digits.size());
		if (Count > 0)
		{
			Shape.ReplyId = 0;
			for (size_t I = 0; I < Count; ++I)
			{
				Shape.ReplyId = Shape.ReplyId * 10 + (Digits[I] - '0');
			}
		}
	}
	else if (Start.substr(0, EventStart.size()) == EventStart)
	{
		const std::string_view Rest = Start.substr(EventStart.size());
		const size_t Quote = Rest.find('"');
		if (Quote != std::string_view::npos)
		{
			Shape.Method = Rest.substr(0, Quote);
		}
	}
	// Anchored at the very end, where only chromium writes: a page's text inside the message has
	// every quote escaped and cannot end it.
	if (End.size() > MessageEnd.size() && End.substr(End.size() - MessageEnd.size()) == MessageEnd)
	{
		const size_t IdEnd = End.size() - MessageEnd.size();
		size_t IdStart = IdEnd;
		// The cast is needed because isalnum is undefined for negative char values.
		while (IdStart > 0 && IdEnd - IdStart < MaxSessionIdChars && std::isalnum(static_cast<unsigned char>(End[IdStart - 1])))
		{
			--IdStart;
		}
		// The key has to stand right before the id. An id of more than 64 characters stops the
		// walk early, so no key is found and the session stays empty.
		if (IdStart < IdEnd && IdStart >= SessionKey.size() && End.substr(IdStart - SessionKey.size(), SessionKey.size()) == SessionKey)
		{
			Shape.SessionId = End.substr(IdStart, IdEnd - IdStart);
		}
	}
	return Shape;
}

void FDevToolsIntake::Listen(const FString& SessionId, const TArray<FString>& Methods)
{
	// Built before the lock is taken, so that the network thread is not held up by it.
	auto Account = std::make_shared<FAccount>(FLimits::Read(), FPlatformTime::Seconds());
	for (const FString& Method : Methods)
	{
		Account->Methods.push_back(Utf8Of(Method));
	}
	std::lock_guard<std::mutex> Lock(Mutex);
	// Listening again starts over with new budgets and no drops; messages still waiting keep
	// counting against the old account.
	Accounts[Utf8Of(SessionId)] = std::move(Account);
}

void FDevToolsIntake::Forget(const FString& SessionId)
{
	std::lock_guard<std::mutex> Lock(Mutex);
	Accounts.erase(Utf8Of(SessionId));
}

void FDevToolsIntake::Handled()
{
	std::lock_guard<std::mutex> Lock(Mutex);
	if (Through.empty())
	{
		return;
	}
	// Null for a reply, which holds a place in the queue but no bytes.
	if (const std::shared_ptr<FAccount>& Account = Through.front().first)
	{
		Account->WaitingBytes -= Through.front().second;
	}
	// Comes last, since Account refers into this entry, which may also be the account's last
	// owner.
	Through.pop_front();
}

void FDevToolsIntake::NoteOversized(const FString& SessionId)
{
	std::lock_guard<std::mutex> Lock(Mutex);
	const auto Found = Accounts.find(Utf8Of(SessionId));
	if (Found != Accounts.end())
	{
		++Found->second->Drops.Oversized;
	}
}

FDevToolsDrops FDevToolsIntake::GetDrops(const FString& SessionId) const
{
	std::lock_guard<std::mutex> Lock(Mutex);
	const auto Found = Accounts.find(Utf8Of(SessionId));
	// A copy made under the lock; a session that is not listening gets zeros.
	return Found != Accounts.end() ? Found->second->Drops : FDevToolsDrops();
}

bool FDevToolsIntake::Admit(const char* Data, SIZE_T Size)
{
	const std::string_view Message(Data, Size);
	const FShape Shape = ShapeOf(Message, Message);
	std::lock_guard<std::mutex> Lock(Mutex);
	if (Shape.ReplyId >= 0)
	{
		// Replies need a place too: Handled is called for them as well and would otherwise take
		// off an event's entry.
		Through.emplace_back(nullptr, 0);
		return true;
	}
	// An empty session id looks up the browser's own account, which exists only if something
	// listens for it.
	const auto Found = Accounts.find(Shape.SessionId);
	if (Found == Accounts.end())
	{
		return false;
	}
	FAccount& Account = *Found->second;
	// Events nobody handles cost nothing (a page's console, its exceptions).
	if (!Shape.Method.empty() && !Account.Wants(Shape.Method))
	{
		return false;
	}
	const bool bCall = Shape.Method == BridgeCallMethod;
	// Calls and other events share WaitingBytes. With the default caps and 7 MiB waiting, a 2 MiB
	// call is refused (9 is more than 8), while another event of 2 MiB goes on (9 is within 16).
	if (Account.WaitingBytes + int64(Size) > (bCall ? Account.Limits.MaxWaitingCallBytes : Account.Limits.MaxWaitingBytes))
	{
		++Account.Drops.Waiting;
		return false;
	}
	// Paid after the waiting check, so that a call refused there uses up none of the rate.
	if (bCall && !Account.PayCall(double(Size), FPlatformTime::Seconds()))
	{
		++Account.Drops.Calls;
		return false;
	}
	// The queue entry carries the same size, so Handled takes off exactly what is added here.
	Account.WaitingBytes += int64(Size);
	Through.emplace_back(Found->second, int64(Size));
	return true;
}
