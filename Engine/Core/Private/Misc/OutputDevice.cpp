/*
 * Supplies the parts log devices share: the Log overloads fill in a default verbosity or category
 * and pass the message to the device's own Serialize, and FormatLogLine builds the text that a
 * device may write out.
 */
#include "Misc/OutputDevice.h"

#include "CoreGlobals.h"

#include <chrono>
#include <cstdio>
#include <ctime>

FOutputDevice::~FOutputDevice() = default;

void FOutputDevice::Log(const TCHAR* Message)
{
	Serialize(Message, ELogVerbosity::Log, NAME_None);
}

void FOutputDevice::Log(ELogVerbosity::Type Verbosity, const TCHAR* Message)
{
	Serialize(Message, Verbosity, NAME_None);
}

void FOutputDevice::Log(const FName& Category, ELogVerbosity::Type Verbosity, const TCHAR* Message)
{
	Serialize(Message, Verbosity, Category);
}

FString FOutputDevice::FormatLogLine(ELogVerbosity::Type Verbosity, const FName& Category, const TCHAR* Message, bool bWithTimeStamp)
{
	FString Line;
	if (bWithTimeStamp)
	{
		// "[2024.05.01-10.00.00:123][  7]": UTC wall clock, then the frame number modulo 1000.
		const auto Now = std::chrono::system_clock::now();
		const std::time_t Seconds = std::chrono::system_clock::to_time_t(Now);
		// Milliseconds since the epoch modulo 1000 give the part below the second, which the
		// broken-down time lacks.
		const int32 Millis = static_cast<int32>(
			std::chrono::duration_cast<std::chrono::milliseconds>(Now.time_since_epoch()).count() % 1000);
		std::tm Utc{};
		gmtime_r(&Seconds, &Utc);
		char Buffer[160];
		std::snprintf(Buffer, sizeof(Buffer), "[%04d.%02d.%02d-%02d.%02d.%02d:%03d][%3u]",
			Utc.tm_year + 1900, Utc.tm_mon + 1, Utc.tm_mday, Utc.tm_hour, Utc.tm_min, Utc.tm_sec, Millis,
			static_cast<unsigned>(GFrameCounter.load(std::memory_order_relaxed) % 1000));
		Line += Buffer;
	}
	if (!Category.IsNone())
	{
		Line += Category.ToString();
		Line += TEXT(": ");
	}
	// The mask strips flag bits that may travel with the verbosity, so the comparisons below see
	// the bare level.
	const ELogVerbosity::Type Masked = static_cast<ELogVerbosity::Type>(Verbosity & ELogVerbosity::VerbosityMask);
	// Plain Log lines carry no level name; other levels put theirs between category and message.
	if (Masked != ELogVerbosity::Log && Masked != ELogVerbosity::NoLogging)
	{
		Line += ToString(Masked);
		Line += TEXT(": ");
	}
	// A null message yields a line with just its prefixes.
	Line += Message ? Message : TEXT("");
	return Line;
}
