/*
 * Holds a recognised sentence as a word list with an index by word, and answers questions about
 * it. Exact word queries use the index, the ordered query walks the list, and the fuzzy functions
 * compare plain sentences through rapidfuzz. Those prepare a scorer for one fixed sentence and
 * then run it against one or more others.
 */
#include "VavuveRoVedeResult.h"

#include "rapidfuzz/fuzz.hpp"

#include <functional>
#include <memory>
#include <string_view>

void FSTLSpeechResult::Clear()
{
	Type = ESTLResultType::None;
	Confidence = 0.0f;
	Sentence.Empty();
	Words.Empty();
	WordsMap.Empty();
}

// Keeps Words and WordsMap in step, so words should be added through here. Adding go, stop, go
// leaves three words, with go mapped to 0 and 2. FString keys compare without case, so Go and go
// share an entry.
void FSTLSpeechResult::AppendWord(const FString& Word)
{
	const int32 Index = Words.Num();
	Words.Add(FSTLSpeechResultWord{Word});
	if (FSTLWordIndices* Existing = WordsMap.Find(Word))
	{
		Existing->WordIndices.Add(Index);
	}
	else
	{
		WordsMap.Add(Word, FSTLWordIndices{{Index}});
	}
}

namespace
{
	// The view borrows the string's characters, so the text must outlive it.
	std::u16string_view View(const FString& Text) { return std::u16string_view(*Text, static_cast<size_t>(Text.Len())); }

	using FPreparedScorer = std::function<double(std::u16string_view, double)>;

	template <typename TCached>
	FPreparedScorer Prepared(const FString& Sentence)
	{
		// Shared ownership lets the scorer be copied, as std::function requires, without preparing
		// the sentence again.
		auto Cached = std::make_shared<TCached>(View(Sentence));
		// rapidfuzz returns 0 for a similarity below the cutoff, so callers see either a score
		// that passes or zero.
		return [Cached](std::u16string_view Other, double Cutoff) { return Cached->similarity(Other, Cutoff); };
	}

	// The method's scorer, prepared once for the fixed sentence.
	FPreparedScorer PrepareScorer(ESTLFuzzyMatchMethod Method, const FString& Sentence)
	{
		using namespace rapidfuzz::fuzz;
		switch (Method)
		{
		case ESTLFuzzyMatchMethod::Ratio: return Prepared<CachedRatio>(Sentence);
		case ESTLFuzzyMatchMethod::PartialRatio: return Prepared<CachedPartialRatio>(Sentence);
		case ESTLFuzzyMatchMethod::TokenSortRatio: return Prepared<CachedTokenSortRatio>(Sentence);
		case ESTLFuzzyMatchMethod::PartialTokenSortRatio: return Prepared<CachedPartialTokenSortRatio>(Sentence);
		case ESTLFuzzyMatchMethod::TokenSetRatio: return Prepared<CachedTokenSetRatio>(Sentence);
		case ESTLFuzzyMatchMethod::PartialTokenSetRatio: return Prepared<CachedPartialTokenSetRatio>(Sentence);
		case ESTLFuzzyMatchMethod::TokenRatio: return Prepared<CachedTokenRatio>(Sentence);
		case ESTLFuzzyMatchMethod::PartialTokenRatio: return Prepared<CachedPartialTokenRatio>(Sentence);
		case ESTLFuzzyMatchMethod::WeightedRatio: return Prepared<CachedWRatio>(Sentence);
		case ESTLFuzzyMatchMethod::QuickRatio: return Prepared<CachedQRatio>(Sentence);
		}
		// A value outside the enumeration (from a script) scores nothing.
		return [](std::u16string_view, double) { return 0.0; };
	}
}

bool UVavuveRoVedeResultFunctionLibrary::ContainsWord(const FSTLSpeechResult& result, const FString& word)
{
	return result.WordsMap.Contains(word);
}

bool UVavuveRoVedeResultFunctionLibrary::ContainsAllWords(const FSTLSpeechResult& result, const TArray<FString>& words)
{
	for (const FString& Word : words)
	{
		if (!result.WordsMap.Contains(Word))
		{
			return false;
		}
	}
	// An empty list ends here and counts as contained, whereas ContainsAnyWords returns false for
	// one.
	return true;
}

bool UVavuveRoVedeResultFunctionLibrary::ContainsAnyWords(const FSTLSpeechResult& result, const TArray<FString>& words)
{
	for (const FString& Word : words)
	{
		if (result.WordsMap.Contains(Word))
		{
			return true;
		}
	}
	return false;
}

// Scores the percentage of wanted words found while moving forward through the result. An empty
// list returns false before scoreOut is written.
bool UVavuveRoVedeResultFunctionLibrary::ContainsWordsInOrder(const FSTLSpeechResult& result, const TArray<FString>& words, float& scoreOut, float scoreCutoff)
{
	if (words.IsEmpty())
	{
		return false;
	}
	int32 Matched = 0;
	int32 Position = 0;
	for (const FString& Wanted : words)
	{
		// A word that is not found leaves Position alone, so later words can still match. Wanting
		// a, b, c in a, x, c matches two of three and scores about 66.7.
		for (int32 Index = Position; Index < result.Words.Num(); ++Index)
		{
			if (result.Words[Index].Word.Equals(Wanted, ESearchCase::IgnoreCase))
			{
				++Matched;
				Position = Index;
				break;
			}
		}
	}
	scoreOut = static_cast<float>(static_cast<double>(Matched) / words.Num() * 100.0);
	return scoreOut >= scoreCutoff;
}

float UVavuveRoVedeResultFunctionLibrary::FuzzyMatchSentences(const FString& sentence1, const FString& sentence2, ESTLFuzzyMatchMethod matchMethod, float scoreCutoff)
{
	return static_cast<float>(PrepareScorer(matchMethod, sentence1)(View(sentence2), scoreCutoff));
}

void UVavuveRoVedeResultFunctionLibrary::GetFuzzyMatchBestResult(const FString& sentence, const TArray<FString>& sentencesToCheck,
	ESTLFuzzyMatchMethod matchMethod, float scoreCutoff, int32& sentenceIndex, float& similarity)
{
	sentenceIndex = -1;
	similarity = 0.0f;
	const FPreparedScorer Scorer = PrepareScorer(matchMethod, sentence);
	for (int32 Index = 0; Index < sentencesToCheck.Num(); ++Index)
	{
		const float Score = static_cast<float>(Scorer(View(sentencesToCheck[Index]), scoreCutoff));
		// The strict comparison keeps the first of equal scores. Candidates under the cutoff score
		// 0 and cannot win, so the index stays -1 if none passes.
		if (Score > similarity)
		{
			sentenceIndex = Index;
			similarity = Score;
		}
	}
}

void UVavuveRoVedeResultFunctionLibrary::GetFuzzyMatchSimilarities(const FString& sentence, const TArray<FString>& sentencesToCheck,
	ESTLFuzzyMatchMethod matchMethod, float scoreCutoff, TArray<float>& sentenceSimilarities)
{
	sentenceSimilarities.Empty();
	const FPreparedScorer Scorer = PrepareScorer(matchMethod, sentence);
	for (const FString& Candidate : sentencesToCheck)
	{
		// Every candidate gets an entry, zero when under the cutoff, so the indices match those of
		// sentencesToCheck.
		sentenceSimilarities.Add(static_cast<float>(Scorer(View(Candidate), scoreCutoff)));
	}
}
