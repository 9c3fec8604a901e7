/*
 * Keeps the most recent log lines in memory so that code can count, copy or print them afterwards.
 * Serialize appends and trims, and the readers work under the same mutex, handing out copies
 * rather than references into the list.
 */
#include "Misc/OutputDeviceMemory.h"

#include "CoreGlobals.h"
#include "Misc/OutputDeviceRedirector.h"

void FOutputDeviceMemory::Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category)
{
	std::lock_guard<std::mutex> Guard(Mutex);
	Lines.push_back(FLine{FString(Message ? Message : TEXT("")), Verbosity, Category});
	// Drops the oldest lines first; with MaxLines at 3, a fourth line pushes out the first.
	while (static_cast<int32>(Lines.size()) > MaxLines)
	{
		Lines.pop_front();
	}
}

TArray<FOutputDeviceMemory::FLine> FOutputDeviceMemory::GetLines() const
{
	std::lock_guard<std::mutex> Guard(Mutex);
	TArray<FLine> Result;
	Result.Reserve(static_cast<int32>(Lines.size()));
	for (const FLine& Line : Lines)
	{
		Result.Add(Line);
	}
	return Result;
}

int32 FOutputDeviceMemory::Num() const
{
	std::lock_guard<std::mutex> Guard(Mutex);
	return static_cast<int32>(Lines.size());
}

void FOutputDeviceMemory::Clear()
{
	std::lock_guard<std::mutex> Guard(Mutex);
	Lines.clear();
}

int32 FOutputDeviceMemory::CountMatching(const TCHAR* Text, const FName& Category, ELogVerbosity::Type Verbosity) const
{
	std::lock_guard<std::mutex> Guard(Mutex);
	int32 Count = 0;
	for (const FLine& Line : Lines)
	{
		// Each filter has a value that switches it off: an unnamed category, NoLogging as
		// verbosity, and a null Text. With the three together the count equals Num().
		const bool bCategoryMatches = Category.IsNone() || Line.Category == Category;
		const bool bVerbosityMatches = Verbosity == ELogVerbosity::NoLogging
			|| (Line.Verbosity & ELogVerbosity::VerbosityMask) == (Verbosity & ELogVerbosity::VerbosityMask);
		if (bCategoryMatches && bVerbosityMatches && (!Text || Line.Message.Contains(Text, ESearchCase::CaseSensitive)))
		{
			++Count;
		}
	}
	return Count;
}

FString FOutputDeviceMemory::GetText() const
{
	std::lock_guard<std::mutex> Guard(Mutex);
	FString Result;
	for (const FLine& Line : Lines)
	{
		if (!Result.IsEmpty())
		{
			Result += TEXT("\n");
		}
		// Formatted without a time stamp, so the same messages give the same text on every run.
		Result += FormatLogLine(Line.Verbosity, Line.Category, *Line.Message, false);
	}
	return Result;
}

FScopedLogCapture::FScopedLogCapture()
{
	GLog->AddOutputDevice(this);
}

FScopedLogCapture::~FScopedLogCapture()
{
	// GLog was given a bare pointer to this object, so it must be taken off the list before the
	// object's memory goes away.
	GLog->RemoveOutputDevice(this);
}
