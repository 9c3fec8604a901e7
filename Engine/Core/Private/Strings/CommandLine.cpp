#include "Misc/CommandLine.h"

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

namespace
{
bool IsNameChar(TCHAR Ch)
{
	return (Ch >= TEXT('a') && Ch <= TEXT('z')) || (Ch >= TEXT('A') && Ch <= TEXT('Z')) || (Ch >= TEXT('0') && Ch <= TEXT('9')) || Ch == TEXT('_')
		|| Ch == TEXT('.');
}

bool IsSecretName(const FString& Name)
{
	const FString Lower = Name.ToLower();
	for (const TCHAR* Word : {TEXT("key"), TEXT("pass"), TEXT("pwd"), TEXT("token"), TEXT("secret"), TEXT("session"), TEXT("auth")})
	{
		if (Lower.Contains(Word))
		{
			return true;
		}
	}
	return false;
}
} // namespace

FString FCommandLine::FilterForLogging(const FString& Line)
{
	FString Out;
	const int32 Length = Line.Len();
	int32 Index = 0;
	while (Index < Length)
	{
		const TCHAR Ch = Line[Index];
		if (Ch != TEXT('='))
		{
			Out.AppendChar(Ch);
			++Index;
			continue;
		}
		// The name before '=' runs back to a separator.
		int32 Start = Index;
		while (Start > 0 && IsNameChar(Line[Start - 1]))
		{
			--Start;
		}
		const FString Name = Line.Mid(Start, Index - Start);
		Out.AppendChar(Ch);
		++Index;
		if (Name.IsEmpty() || !IsSecretName(Name))
		{
			continue;
		}
		// The value: a quoted run, or up to a space, '&', '#' or a quote.
		if (Index < Length && (Line[Index] == TEXT('"') || Line[Index] == TEXT('\'')))
		{
			const TCHAR Quote = Line[Index];
			int32 End = Index + 1;
			while (End < Length && Line[End] != Quote)
			{
				++End;
			}
			Out.AppendChar(Quote);
			Out += TEXT("***");
			if (End < Length)
			{
				Out.AppendChar(Quote);
				++End;
			}
			Index = End;
			continue;
		}
		int32 End = Index;
		while (End < Length && Line[End] != TEXT(' ') && Line[End] != TEXT('&') && Line[End] != TEXT('#') && Line[End] != TEXT('"')
			&& Line[End] != TEXT('\''))
		{
			++End;
		}
		if (End > Index)
		{
			Out += TEXT("***");
		}
		Index = End;
	}
	return Out;
}

FString FCommandLine::GetForLogging()
{
	return FilterForLogging(FString(Get()));
}
