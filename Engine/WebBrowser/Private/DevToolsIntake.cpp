#include "DevToolsIntake.h"

#include "HAL/PlatformTime.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace
{
	constexpr std::string_view ReplyStart = "{\"id\":";
	constexpr std::string_view EventStart = "{\"method\":\"";
	constexpr std::string_view SessionKey = ",\"sessionId\":\"";
	constexpr std::string_view MessageEnd = "\"}";
	// Chromium's session ids are 32 hex digits.
	constexpr size_t MaxSessionIdChars = 64;

	std::string Utf8Of(const FString& Text) { return std::string(FTCHARToUTF8(*Text).Get()); }

	// A rate with a burst: Level fills at Rate a second up to Cap.
	struct FBucket
	{
		double Rate = 0.0;
		double Cap = 0.0;
		double Level = 0.0;
		double At = 0.0;

		void Fill(double Now)
		{
			Level = std::min(Cap, Level + std::max(0.0, Now - At) * Rate);
			At = Now;
		}
	};
}

struct FDevToolsIntake::FAccount
{
	std::vector<std::string> Methods;
	FBucket Calls{CallsPerSecond, CallBurst, CallBurst, 0.0};
	FBucket CallBytes{CallBytesPerSecond, CallBytesBurst, CallBytesBurst, 0.0};
	int64 WaitingBytes = 0;
	FDevToolsDrops Drops;

	bool Wants(std::string_view Method) const { return std::find(Methods.begin(), Methods.end(), Method) != Methods.end(); }

	bool PayCall(double Bytes, double Now)
	{
		Calls.Fill(Now);
		CallBytes.Fill(Now);
		if (Calls.Level < 1.0 || CallBytes.Level < Bytes)
		{
			return false;
		}
		Calls.Level -= 1.0;
		CallBytes.Level -= Bytes;
		return true;
	}
};

FString FDevToolsDrops::Describe() const
{
	TArray<FString> Kinds;
	if (Calls > 0)
	{
		Kinds.Add(FString::Printf(TEXT("bridge calls past %g a second or %g MiB a second"), FDevToolsIntake::CallsPerSecond, FDevToolsIntake::CallBytesPerSecond / (1024 * 1024)));
	}
	if (Waiting > 0)
	{
		Kinds.Add(FString::Printf(TEXT("messages past %lld MiB (bridge calls past %lld MiB) waiting to be handled"), static_cast<long long>(FDevToolsIntake::MaxWaitingBytes >> 20),
			static_cast<long long>(FDevToolsIntake::MaxWaitingCallBytes >> 20)));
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
	Seen = Drops;
	return New;
}

FDevToolsIntake::FShape FDevToolsIntake::ShapeOf(std::string_view Start, std::string_view End)
{
	FShape Shape;
	if (Start.substr(0, ReplyStart.size()) == ReplyStart)
	{
		const std::string_view Digits = Start.substr(ReplyStart.size(), 18);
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
		while (IdStart > 0 && IdEnd - IdStart < MaxSessionIdChars && std::isalnum(static_cast<unsigned char>(End[IdStart - 1])))
		{
			--IdStart;
		}
		if (IdStart < IdEnd && IdStart >= SessionKey.size() && End.substr(IdStart - SessionKey.size(), SessionKey.size()) == SessionKey)
		{
			Shape.SessionId = End.substr(IdStart, IdEnd - IdStart);
		}
	}
	return Shape;
}

void FDevToolsIntake::Listen(const FString& SessionId, const TArray<FString>& Methods)
{
	auto Account = std::make_shared<FAccount>();
	for (const FString& Method : Methods)
	{
		Account->Methods.push_back(Utf8Of(Method));
	}
	const double Now = FPlatformTime::Seconds();
	Account->Calls.At = Now;
	Account->CallBytes.At = Now;
	std::lock_guard<std::mutex> Lock(Mutex);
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
	if (const std::shared_ptr<FAccount>& Account = Through.front().first)
	{
		Account->WaitingBytes -= Through.front().second;
	}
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
	return Found != Accounts.end() ? Found->second->Drops : FDevToolsDrops();
}

bool FDevToolsIntake::Admit(const char* Data, SIZE_T Size)
{
	const std::string_view Message(Data, Size);
	const FShape Shape = ShapeOf(Message, Message);
	std::lock_guard<std::mutex> Lock(Mutex);
	if (Shape.ReplyId >= 0)
	{
		Through.emplace_back(nullptr, 0);
		return true;
	}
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
	if (Account.WaitingBytes + int64(Size) > (bCall ? MaxWaitingCallBytes : MaxWaitingBytes))
	{
		++Account.Drops.Waiting;
		return false;
	}
	if (bCall && !Account.PayCall(double(Size), FPlatformTime::Seconds()))
	{
		++Account.Drops.Calls;
		return false;
	}
	Account.WaitingBytes += int64(Size);
	Through.emplace_back(Found->second, int64(Size));
	return true;
}
