// What the speech recogniser reports: a result's kind, its sentence and words, and the fuzzy
// scorers that match a sentence against expected phrases.
#pragma once

#include "CoreMinimal.h"
#include "VavuveRoVedeTypes.generated.h"

UENUM(BlueprintType)
enum class ESTLResultType : uint8
{
	None = 0,
	Partial = 1,
	Final = 2,
};

// One recognised utterance: partial results while it is spoken, a final one when it ends.
USTRUCT(BlueprintType)
struct VAVUVEROVEDE_API FSTLSpeechResult
{
	GENERATED_BODY()

	UPROPERTY(BlueprintReadOnly)
	ESTLResultType ResultType = ESTLResultType::None;
	UPROPERTY(BlueprintReadOnly)
	FString Sentence;
	UPROPERTY(BlueprintReadOnly)
	TArray<FString> Words;
	// Each word and how often it was heard.
	UPROPERTY(BlueprintReadOnly)
	TMap<FString, int32> WordMap;
};

// Scorers on a 0-100 scale (100: equal texts).
UENUM(BlueprintType)
enum class ESTLFuzzyMatchMethod : uint8
{
	Ratio = 0,
	PartialRatio = 1,
	TokenSortRatio = 2,
	PartialTokenSortRatio = 3,
	TokenSetRatio = 4,
	PartialTokenSetRatio = 5,
	TokenRatio = 6,
	PartialTokenRatio = 7,
	WeightedRatio = 8,
	QuickRatio = 9,
};
