// FOutputDevice: a destination for log lines (standard error, the log file, test captures, ...).
#pragma once

#include "Containers/UnrealString.h"
#include "CoreTypes.h"
#include "Logging/LogVerbosity.h"
#include "UObject/NameTypes.h"

class CORE_API FOutputDevice
{
public:
	FOutputDevice() = default;
	virtual ~FOutputDevice();

	FOutputDevice(const FOutputDevice&) = default;
	FOutputDevice& operator=(const FOutputDevice&) = default;

	// Receives one message (without line terminator) with its verbosity and category (NAME_None when
	// logged without one).
	virtual void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category) = 0;

	// Writes out anything buffered.
	virtual void Flush() {}

	// Called before the device is removed for good (at shutdown); flushes by default.
	virtual void TearDown() { Flush(); }

	// True when Serialize may be called from any thread (the redirector serialises calls anyway).
	virtual bool CanBeUsedOnAnyThread() const { return true; }

	void Log(const TCHAR* Message);
	void Log(ELogVerbosity::Type Verbosity, const TCHAR* Message);
	void Log(const FName& Category, ELogVerbosity::Type Verbosity, const TCHAR* Message);
	void Log(const FString& Message) { Log(*Message); }
	void Log(ELogVerbosity::Type Verbosity, const FString& Message) { Log(Verbosity, *Message); }
	void Log(const FName& Category, ELogVerbosity::Type Verbosity, const FString& Message) { Log(Category, Verbosity, *Message); }

	template <typename... ArgTypes>
	void Logf(const TCHAR* Fmt, const ArgTypes&... Args)
	{
		Log(FString::Printf(Fmt, Args...));
	}

	template <typename... ArgTypes>
	void Logf(ELogVerbosity::Type Verbosity, const TCHAR* Fmt, const ArgTypes&... Args)
	{
		Log(Verbosity, FString::Printf(Fmt, Args...));
	}

	// Formats a line the way the standard error and file devices write it:
	// "[2024.05.01-10.00.00:123][  7]LogTemp: Warning: text" (the verbosity is left out for Log;
	// the category too when it is NAME_None). Without a time stamp the first bracket is left out.
	static FString FormatLogLine(ELogVerbosity::Type Verbosity, const FName& Category, const TCHAR* Message, bool bWithTimeStamp);
};
