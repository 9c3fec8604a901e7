#include "Misc/CommandLine.h"
#include "Misc/Redaction.h"

#include <deque>
#include <mutex>

namespace
{
	struct FCommandLineState
	{
		std::mutex Mutex;
		// Every version handed out stays alive, so pointers from Get() remain valid.
		std::deque<FString> History;
		FString Original;
		bool bInitialized = false;
	};

	FCommandLineState& State()
	{
		static FCommandLineState Instance;
		return Instance;
	}

	// Command lines are capped so that a runaway Append cannot grow without bound.
	constexpr int32 MaxCommandLine = 16384;
}

const TCHAR* FCommandLine::Get()
{
	FCommandLineState& S = State();
	std::lock_guard Lock(S.Mutex);
	return S.History.empty() ? TEXT("") : *S.History.back();
}

const TCHAR* FCommandLine::GetOriginal()
{
	FCommandLineState& S = State();
	std::lock_guard Lock(S.Mutex);
	return *S.Original;
}

bool FCommandLine::IsInitialized()
{
	FCommandLineState& S = State();
	std::lock_guard Lock(S.Mutex);
	return S.bInitialized;
}

bool FCommandLine::Set(const TCHAR* NewCommandLine)
{
	FCommandLineState& S = State();
	std::lock_guard Lock(S.Mutex);
	FString Line(NewCommandLine);
	if (Line.Len() > MaxCommandLine)
	{
		Line.LeftInline(MaxCommandLine);
	}
	if (!S.bInitialized)
	{
		S.Original = Line;
	}
	S.History.push_back(Line);
	S.bInitialized = true;
	return true;
}

void FCommandLine::Append(const TCHAR* AppendString)
{
	FCommandLineState& S = State();
	std::lock_guard Lock(S.Mutex);
	FString Line = S.History.empty() ? FString() : S.History.back();
	Line += AppendString;
	if (Line.Len() > MaxCommandLine)
	{
		Line.LeftInline(MaxCommandLine);
	}
	S.History.push_back(Line);
}

void FCommandLine::Reset()
{
	FCommandLineState& S = State();
	std::lock_guard Lock(S.Mutex);
	S.History.push_back(FString());
	S.Original.Reset();
	S.bInitialized = false;
}

FString FCommandLine::BuildFromArgV(const TCHAR* Prefix, int32 ArgC, char** ArgV, const TCHAR* Suffix)
{
	FString Result(Prefix);
	for (int32 i = 1; i < ArgC && ArgV; ++i)
	{
		if (!ArgV[i])
		{
			continue;
		}
		FString Arg(ArgV[i]);
		if (!Result.IsEmpty())
		{
			Result += TEXT(" ");
		}
		int32 Space = INDEX_NONE;
		if (Arg.FindChar(TCHAR(' '), Space) && !Arg.StartsWith(TEXT("\"")))
		{
			int32 Equals = INDEX_NONE;
			if (Arg.FindChar(TCHAR('='), Equals) && Equals < Space)
			{
				Arg = Arg.Left(Equals + 1) + TEXT("\"") + Arg.Mid(Equals + 1) + TEXT("\"");
			}
			else
			{
				Arg = TEXT("\"") + Arg + TEXT("\"");
			}
		}
		Result += Arg;
	}
	if (Suffix && *Suffix)
	{
		if (!Result.IsEmpty())
		{
			Result += TEXT(" ");
		}
		Result += Suffix;
	}
	return Result;
}

FString FCommandLine::FilterForLogging(const FString& Line)
{
	return FRedaction::Text(Line);
}

FString FCommandLine::GetForLogging()
{
	return FilterForLogging(FString(Get()));
}
