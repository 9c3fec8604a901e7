/*
 * Wraps ICU regular expressions in a compiled pattern and a matcher that walks one input. The
 * pattern's constructor compiles the source once, and matchers share the result through a shared
 * pointer, so they can outlive the pattern object. FindNext advances from match to match, and the
 * group getters read the match it last found. A pattern that fails to compile yields a matcher
 * without an Impl, whose searches find nothing.
 */
#include "Internationalization/Regex.h"

#include "ICUCulture.h"
#include "Logging/LogMacros.h"
#include "Math/UnrealMathUtility.h"
#include "Misc/LimitSetting.h"
#include "Misc/SaidOnce.h"
#include "Misc/ShownText.h"

#include <unicode/regex.h>
#include <unicode/utypes.h>

#include <atomic>
#include <mutex>
#include <string>

DEFINE_LOG_CATEGORY_STATIC(LogRegex, Log, All);

namespace
{
	using UE::Core::Private::ToUnicodeString;

	// The match engine's budget per search: steps (each roughly a millisecond or less) and bytes of
	// backtracking stack.
	const TLimitSetting<int32> SearchStepLimit(TEXT("Internationalization"), TEXT("RegexSearchStepLimit"), 250, 1);
	const TLimitSetting<int32> SearchStackLimit(TEXT("Internationalization"), TEXT("RegexSearchStackBytes"), 2 * 1024 * 1024, 4096);
	const TLimitSetting<int32> MaxReportedPatterns(TEXT("Internationalization"), TEXT("MaxReportedRegexPatterns"), 256, 0);

	// Keyed by the pattern's text, so building the same broken expression again does not log
	// again. The mutex is needed because patterns on different threads share this one record.
	bool FirstReportOf(const FString& Pattern)
	{
		static std::mutex Mutex;
		static FSaidOnce Reported(MaxReportedPatterns);
		std::lock_guard Lock(Mutex);
		return Reported.First(Pattern);
	}
}

struct FRegexPattern::FImpl
{
	std::unique_ptr<icu::RegexPattern> Pattern;
	FString Source;
	// One line for the first search of this pattern that runs out of its budget.
	mutable std::atomic<bool> bLimitReported{false};
};

FRegexPattern::FRegexPattern(const FString& SourceString, ERegexPatternFlags Flags) : Source(SourceString)
{
	UParseError ParseError{};
	UErrorCode Status = U_ZERO_ERROR;
	const uint32_t IcuFlags = EnumHasAnyFlags(Flags, ERegexPatternFlags::CaseInsensitive) ? UREGEX_CASE_INSENSITIVE : 0;
	std::unique_ptr<icu::RegexPattern> Compiled(icu::RegexPattern::compile(ToUnicodeString(SourceString), IcuFlags, ParseError, Status));
	if (U_FAILURE(Status) || !Compiled)
	{
		// Impl stays null on this path, which is what IsValid tests; Error keeps ICU's error name
		// and the offset where parsing stopped.
		Error = FString::Printf(TEXT("%s at %d"), UTF8_TO_TCHAR(u_errorName(Status)), int32(ParseError.offset));
		if (FirstReportOf(SourceString))
		{
			UE_LOG(LogRegex, Warning, TEXT("Regular expression \"%s\" refused (%s): it matches nothing"), *FShownText::Plain(SourceString, 256), *Error);
		}
		return;
	}
	auto Made = std::make_shared<FImpl>();
	Made->Pattern = std::move(Compiled);
	Made->Source = SourceString;
	Impl = std::move(Made);
}

FRegexPattern::~FRegexPattern() = default;

bool FRegexPattern::IsValid() const
{
	return Impl != nullptr;
}

// Member order matters: ICU's matcher refers to the compiled pattern and to Input without copying
// them, and members are destroyed in reverse, so Matcher goes first.
struct FRegexMatcher::FMatcherImpl
{
	std::shared_ptr<const FRegexPattern::FImpl> Pattern;
	icu::UnicodeString Input;
	std::unique_ptr<icu::RegexMatcher> Matcher;
	bool bHasMatch = false;
};

FRegexMatcher::FRegexMatcher(const FRegexPattern& Pattern, const FString& InInput) : Input(InInput)
{
	if (!Pattern.IsValid())
	{
		return;
	}
	auto Made = std::make_unique<FMatcherImpl>();
	Made->Pattern = Pattern.GetImpl();
	// Input must be in its final place before matcher() is called. The struct lives on the heap,
	// so moving the unique_ptr into Impl later does not move the string.
	Made->Input = ToUnicodeString(Input);
	UErrorCode Status = U_ZERO_ERROR;
	Made->Matcher.reset(Made->Pattern->Pattern->matcher(Made->Input, Status));
	if (U_FAILURE(Status) || !Made->Matcher)
	{
		return;
	}
	Made->Matcher->setTimeLimit(SearchStepLimit.Get(), Status);
	Made->Matcher->setStackLimit(SearchStackLimit.Get(), Status);
	Impl = std::move(Made);
}

FRegexMatcher::~FRegexMatcher() = default;

// After a search runs out of steps or stack, further calls return false at once until SetLimits
// clears bHitLimit. Other ICU errors count as no match without setting that flag.
bool FRegexMatcher::FindNext()
{
	if (!Impl || bHitLimit)
	{
		return false;
	}
	UErrorCode Status = U_ZERO_ERROR;
	Impl->bHasMatch = Impl->Matcher->find(Status) && U_SUCCESS(Status);
	if (Status == U_REGEX_TIME_OUT || Status == U_REGEX_STACK_OVERFLOW)
	{
		bHitLimit = true;
		Impl->bHasMatch = false;
		// exchange lets exactly one thread see false, even when several matchers share the
		// pattern.
		if (!Impl->Pattern->bLimitReported.exchange(true))
		{
			UE_LOG(LogRegex, Warning, TEXT("Regular expression \"%s\" gave up on an input of %d characters (%s)"), *FShownText::Plain(Impl->Pattern->Source, 256), Input.Len(),
				Status == U_REGEX_TIME_OUT ? TEXT("too many steps") : TEXT("too deep"));
		}
	}
	return Impl->bHasMatch;
}

int32 FRegexMatcher::GroupEdge(int32 Index, bool bEnd) const
{
	// groupCount leaves out group 0, the whole match, so Index may equal it. For (a)|(b) on "b"
	// the count is 2: group 1 took no part and gives INDEX_NONE, group 2 spans 0 to 1.
	if (!Impl || !Impl->bHasMatch || Index < 0 || Index > Impl->Matcher->groupCount())
	{
		return INDEX_NONE;
	}
	UErrorCode Status = U_ZERO_ERROR;
	const int32_t Edge = bEnd ? Impl->Matcher->end(Index, Status) : Impl->Matcher->start(Index, Status);
	return U_SUCCESS(Status) && Edge >= 0 ? int32(Edge) : INDEX_NONE;
}

int32 FRegexMatcher::GetCaptureGroupBeginning(int32 Index) const { return GroupEdge(Index, false); }
int32 FRegexMatcher::GetCaptureGroupEnding(int32 Index) const { return GroupEdge(Index, true); }
int32 FRegexMatcher::GetMatchBeginning() const { return GetCaptureGroupBeginning(0); }
int32 FRegexMatcher::GetMatchEnding() const { return GetCaptureGroupEnding(0); }

FString FRegexMatcher::GetCaptureGroup(int32 Index) const
{
	const int32 Begin = GetCaptureGroupBeginning(Index);
	const int32 End = GetCaptureGroupEnding(Index);
	return Begin == INDEX_NONE || End < Begin ? FString() : Input.Mid(Begin, End - Begin);
}

int32 FRegexMatcher::GetCaptureGroupCount() const
{
	return Impl ? int32(Impl->Matcher->groupCount()) : 0;
}

int32 FRegexMatcher::GetBeginLimit() const
{
	return Impl ? int32(Impl->Matcher->regionStart()) : 0;
}

int32 FRegexMatcher::GetEndLimit() const
{
	return Impl ? int32(Impl->Matcher->regionEnd()) : Input.Len();
}

void FRegexMatcher::SetLimits(int32 InBegin, int32 InEnd)
{
	if (!Impl)
	{
		return;
	}
	const int32 Begin = FMath::Clamp(InBegin, 0, Input.Len());
	// Begin is the lower bound, so the range is never reversed: on 10 characters, SetLimits(7, 3)
	// gives the empty region 7 to 7.
	const int32 End = FMath::Clamp(InEnd, Begin, Input.Len());
	UErrorCode Status = U_ZERO_ERROR;
	Impl->Matcher->region(Begin, End, Status);
	// Setting a region resets ICU's matcher, so the old match's groups can no longer be read.
	Impl->bHasMatch = false;
	bHitLimit = false;
}
