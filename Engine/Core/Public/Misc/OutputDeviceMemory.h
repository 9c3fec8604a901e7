// FOutputDeviceMemory keeps the last lines logged to it in memory, e.g. for tests that check what
// was logged. FScopedLogCapture attaches one to GLog for its lifetime.
#pragma once

#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "CoreTypes.h"
#include "Misc/OutputDevice.h"

#include <deque>
#include <mutex>

class CORE_API FOutputDeviceMemory : public FOutputDevice
{
public:
	struct FLine
	{
		FString Message;
		ELogVerbosity::Type Verbosity;
		FName Category;
	};

	// Keeps at most MaxLines lines; older ones are dropped.
	explicit FOutputDeviceMemory(int32 InMaxLines = 10000) : MaxLines(InMaxLines > 0 ? InMaxLines : 1) {}

	void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category) override;

	TArray<FLine> GetLines() const;
	int32 Num() const;
	void Clear();

	// Number of kept lines whose message contains Text (case-sensitive), optionally of one category
	// and verbosity only (NAME_None / NoLogging match any).
	int32 CountMatching(const TCHAR* Text, const FName& Category = NAME_None, ELogVerbosity::Type Verbosity = ELogVerbosity::NoLogging) const;

	// Every kept line formatted as FOutputDevice::FormatLogLine without time stamp, joined by "\n".
	FString GetText() const;

private:
	mutable std::mutex Mutex;
	std::deque<FLine> Lines;
	int32 MaxLines;
};

class CORE_API FScopedLogCapture : public FOutputDeviceMemory
{
public:
	FScopedLogCapture();
	~FScopedLogCapture() override;

	FScopedLogCapture(const FScopedLogCapture&) = delete;
	FScopedLogCapture& operator=(const FScopedLogCapture&) = delete;
};
