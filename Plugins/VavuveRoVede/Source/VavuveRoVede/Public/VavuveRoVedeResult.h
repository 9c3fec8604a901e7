// What speech recognition reports: one recognised utterance (partial while it is spoken, final when
// the recogniser closes it) with its words, and the tests that match such a result, or any sentence,
// against what a scene expects: word tests, an ordered-word score and fuzzy similarity scorers.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VavuveRoVedeResult.generated.h"

UENUM(BlueprintType)
enum class ESTLResultType : uint8
{
	// An empty record; never delivered by a session.
	None = 0,
	// A hypothesis of an utterance still being spoken.
	Partial = 1,
	// The recogniser closed the utterance.
	Final = 2,
};

USTRUCT(BlueprintType)
struct VAVUVEROVEDE_API FSTLSpeechResultWord
{
	GENERATED_BODY()

	UPROPERTY(BlueprintReadOnly)
	FString Word;
};

// The positions in a result's Words at which one word occurs, ascending.
USTRUCT(BlueprintType)
struct VAVUVEROVEDE_API FSTLWordIndices
{
	GENERATED_BODY()

	UPROPERTY(BlueprintReadOnly)
	TArray<int32> WordIndices;
};

USTRUCT(BlueprintType)
struct VAVUVEROVEDE_API FSTLSpeechResult
{
	GENERATED_BODY()

	UPROPERTY(BlueprintReadOnly)
	ESTLResultType Type = ESTLResultType::None;

	// The whole recognised text.
	UPROPERTY(BlueprintReadOnly)
	FString Sentence;

	// The recogniser's confidence for the whole text when its answer carries one, else 0.
	UPROPERTY(BlueprintReadOnly)
	float Confidence = 0.0f;

	// The words in spoken order.
	UPROPERTY(BlueprintReadOnly)
	TArray<FSTLSpeechResultWord> Words;

	// Every distinct word (case ignored; spelled as at its first occurrence) to its positions in Words.
	UPROPERTY(BlueprintReadOnly)
	TMap<FString, FSTLWordIndices> WordsMap;

	void Clear();
	// Appends the word to Words and its position under its key of WordsMap.
	void AppendWord(const FString& Word);
};

// Each method selects one scorer with its standard definition on the two strings exactly as passed
// (no case folding), scores 0-100.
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

// Static functions on a plain object, as the engine layer's own function libraries are (it has no
// separate library base, and nothing here needs one).
UCLASS()
class VAVUVEROVEDE_API UVavuveRoVedeResultFunctionLibrary : public UObject
{
	GENERATED_BODY()

public:
	// The word tests look words up among the result's WordsMap keys, so without regard to case.
	UFUNCTION(BlueprintCallable)
	static bool ContainsWord(const FSTLSpeechResult& result, const FString& word);
	// True for an empty list.
	UFUNCTION(BlueprintCallable)
	static bool ContainsAllWords(const FSTLSpeechResult& result, const TArray<FString>& words);
	// False for an empty list.
	UFUNCTION(BlueprintCallable)
	static bool ContainsAnyWords(const FSTLSpeechResult& result, const TArray<FString>& words);
	// The share (0-100) of the words found in order among the spoken ones (a search goes on from the
	// word matched last, which may match again); true when it reaches scoreCutoff. An empty list
	// returns false and leaves scoreOut alone.
	UFUNCTION(BlueprintCallable)
	static bool ContainsWordsInOrder(const FSTLSpeechResult& result, const TArray<FString>& words, float& scoreOut, float scoreCutoff);

	// The method's score of the pair; a score below scoreCutoff is 0.
	UFUNCTION(BlueprintCallable)
	static float FuzzyMatchSentences(const FString& sentence1, const FString& sentence2, ESTLFuzzyMatchMethod matchMethod, float scoreCutoff);
	// The candidate that scores highest (the first on a tie, and above 0); sentenceIndex -1 and
	// similarity 0 when none does.
	UFUNCTION(BlueprintCallable)
	static void GetFuzzyMatchBestResult(const FString& sentence, const TArray<FString>& sentencesToCheck, ESTLFuzzyMatchMethod matchMethod,
		float scoreCutoff, int32& sentenceIndex, float& similarity);
	// Every candidate's score in candidate order.
	UFUNCTION(BlueprintCallable)
	static void GetFuzzyMatchSimilarities(const FString& sentence, const TArray<FString>& sentencesToCheck, ESTLFuzzyMatchMethod matchMethod,
		float scoreCutoff, TArray<float>& sentenceSimilarities);
};
