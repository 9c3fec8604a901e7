// Regular expressions in ICU's syntax. A pattern that does not compile is refused: it is logged
// once (one line per distinct pattern text) and matches nothing. Matching is bounded: a search that
// runs past its step budget or backtracking stack (a runaway pattern on a long input) stops, finds
// nothing more and logs one line.
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Misc/EnumClassFlags.h"

#include <memory>

enum class ERegexPatternFlags : uint32
{
	None = 0,
	CaseInsensitive = 1 << 0,
};
ENUM_CLASS_FLAGS(ERegexPatternFlags)

class CORE_API FRegexPattern
{
public:
	explicit FRegexPattern(const FString& SourceString, ERegexPatternFlags Flags = ERegexPatternFlags::None);
	FRegexPattern(const FRegexPattern&) = default;
	FRegexPattern& operator=(const FRegexPattern&) = default;
	~FRegexPattern();

	bool IsValid() const;
	const FString& GetSourceString() const { return Source; }
	// What was wrong with a refused pattern ("U_REGEX_MISSING_CLOSE_BRACKET at 4"); empty when valid.
	const FString& GetError() const { return Error; }

	struct FImpl;
	const std::shared_ptr<const FImpl>& GetImpl() const { return Impl; }

private:
	FString Source;
	FString Error;
	std::shared_ptr<const FImpl> Impl;
};

class CORE_API FRegexMatcher
{
public:
	FRegexMatcher(const FRegexPattern& Pattern, const FString& Input);
	~FRegexMatcher();
	FRegexMatcher(const FRegexMatcher&) = delete;
	FRegexMatcher& operator=(const FRegexMatcher&) = delete;

	// Finds the next match inside the limits; false when there is none (or the pattern is refused,
	// or the search ran out of its budget).
	bool FindNext();
	// Indices into the input of the last match and of its groups (group 0 is the whole match);
	// INDEX_NONE without a match or for a group that took no part.
	int32 GetMatchBeginning() const;
	int32 GetMatchEnding() const;
	int32 GetCaptureGroupBeginning(int32 Index) const;
	int32 GetCaptureGroupEnding(int32 Index) const;
	FString GetCaptureGroup(int32 Index) const;
	int32 GetCaptureGroupCount() const;

	// The part of the input searched, [Begin, End); setting it starts the search over.
	int32 GetBeginLimit() const;
	int32 GetEndLimit() const;
	void SetLimits(int32 InBegin, int32 InEnd);

	// True when a search stopped because it ran out of its step or stack budget.
	bool HasHitLimit() const { return bHitLimit; }

private:
	int32 GroupEdge(int32 Index, bool bEnd) const;

	struct FMatcherImpl;
	std::unique_ptr<FMatcherImpl> Impl;
	FString Input;
	bool bHitLimit = false;
};
