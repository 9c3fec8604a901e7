/*
 * Scores the likeness of two texts from 0 to 100 with its own string comparison, and picks the
 * best of a list. The measures rest on the longest common subsequence: Ratio compares whole texts,
 * PartialRatio slides the shorter along the longer, and the token variants first split, sort or
 * group the words. FuzzyScore chooses among them and calls itself for the combined methods.
 */
#include "VavuveRoVedeResultFunctionLibrary.h"

namespace
{
	// Longest common subsequence of two texts (characters, in order, not necessarily adjacent).
	int32 CommonSubsequence(const FString& A, const FString& B)
	{
		const int32 N = A.Len();
		const int32 M = B.Len();
		if (N == 0 || M == 0)
		{
			return 0;
		}
		TArray<int32> Row;
		Row.SetNumZeroed(M + 1);
		for (int32 i = 1; i <= N; ++i)
		{
			int32 Diagonal = 0;
			for (int32 j = 1; j <= M; ++j)
			{
				// One row replaces the full table. Row[j] still holds the previous row's value
				// until it is overwritten, and Diagonal carries the previous row's value at j - 1.
				const int32 Above = Row[j];
				Row[j] = A[i - 1] == B[j - 1] ? Diagonal + 1 : FMath::Max(Row[j], Row[j - 1]);
				Diagonal = Above;
			}
		}
		return Row[M];
	}

	// The insert-and-delete similarity: 100 for equal texts, 0 for texts without a common character.
	double Ratio(const FString& A, const FString& B)
	{
		const int32 Total = A.Len() + B.Len();
		// For abcd and abed the common part is abd, so 200 * 3 / 8 gives 75. Two empty texts count
		// as equal, which also avoids dividing by zero.
		return Total == 0 ? 100.0 : 100.0 * 2.0 * CommonSubsequence(A, B) / Total;
	}

	// The best ratio of the shorter text against every window of its length in the longer one.
	double PartialRatio(const FString& A, const FString& B)
	{
		if (A.IsEmpty() || B.IsEmpty())
		{
			return A.IsEmpty() && B.IsEmpty() ? 100.0 : 0.0;
		}
		const FString& Short = A.Len() <= B.Len() ? A : B;
		const FString& Long = A.Len() <= B.Len() ? B : A;
		double Best = 0.0;
		// Stops early at 100, as no window can do better. For bc in abcd the window ab gives 50
		// and bc gives 100, so cd is not tried.
		for (int32 Start = 0; Start + Short.Len() <= Long.Len() && Best < 100.0; ++Start)
		{
			Best = FMath::Max(Best, Ratio(Short, Long.Mid(Start, Short.Len())));
		}
		return Best;
	}

	TArray<FString> Tokens(const FString& Text)
	{
		TArray<FString> Out;
		Text.ParseIntoArrayWS(Out);
		return Out;
	}

	// Takes its own copy because it sorts in place; sorting makes the original word order
	// irrelevant.
	FString Joined(TArray<FString> Words)
	{
		Words.Sort();
		return FString::Join(Words, TEXT(" "));
	}

	struct FTokenSets
	{
		FString Common;
		FString OnlyA;
		FString OnlyB;
	};

	FTokenSets SplitTokens(const FString& A, const FString& B)
	{
		// Sets drop repeated words, so a word said twice weighs no more than once.
		const TSet<FString> SetA(Tokens(A));
		const TSet<FString> SetB(Tokens(B));
		FTokenSets Sets;
		Sets.Common = Joined(SetA.Intersect(SetB).Array());
		Sets.OnlyA = Joined(SetA.Difference(SetB).Array());
		Sets.OnlyB = Joined(SetB.Difference(SetA).Array());
		return Sets;
	}

	FString WithCommon(const FString& Common, const FString& Rest)
	{
		return Common.IsEmpty() ? Rest : (Rest.IsEmpty() ? Common : Common + TEXT(" ") + Rest);
	}

	double TokenSetRatio(const FString& A, const FString& B)
	{
		const FTokenSets Sets = SplitTokens(A, B);
		// When one text's words all occur in the other, the score is full: red car against red big
		// car gives 100.
		if (!Sets.Common.IsEmpty() && (Sets.OnlyA.IsEmpty() || Sets.OnlyB.IsEmpty()))
		{
			return 100.0;
		}
		const FString WithA = WithCommon(Sets.Common, Sets.OnlyA);
		const FString WithB = WithCommon(Sets.Common, Sets.OnlyB);
		return FMath::Max3(Ratio(Sets.Common, WithA), Ratio(Sets.Common, WithB), Ratio(WithA, WithB));
	}

	double PartialTokenSetRatio(const FString& A, const FString& B)
	{
		const FTokenSets Sets = SplitTokens(A, B);
		// A single shared word is enough for 100, since it would match itself as a part of both
		// texts.
		return !Sets.Common.IsEmpty() ? 100.0 : PartialRatio(Sets.OnlyA, Sets.OnlyB);
	}
}

double UVavuveRoVedeResultFunctionLibrary::FuzzyScore(const FString& A, const FString& B, ESTLFuzzyMatchMethod Method)
{
	switch (Method)
	{
	case ESTLFuzzyMatchMethod::Ratio:
	case ESTLFuzzyMatchMethod::QuickRatio:
		return Ratio(A, B);
	case ESTLFuzzyMatchMethod::PartialRatio:
		return PartialRatio(A, B);
	case ESTLFuzzyMatchMethod::TokenSortRatio:
		return Ratio(Joined(Tokens(A)), Joined(Tokens(B)));
	case ESTLFuzzyMatchMethod::PartialTokenSortRatio:
		return PartialRatio(Joined(Tokens(A)), Joined(Tokens(B)));
	case ESTLFuzzyMatchMethod::TokenSetRatio:
		return TokenSetRatio(A, B);
	case ESTLFuzzyMatchMethod::PartialTokenSetRatio:
		return PartialTokenSetRatio(A, B);
	case ESTLFuzzyMatchMethod::TokenRatio:
		return FMath::Max(FuzzyScore(A, B, ESTLFuzzyMatchMethod::TokenSortRatio), TokenSetRatio(A, B));
	case ESTLFuzzyMatchMethod::PartialTokenRatio:
		return FMath::Max(FuzzyScore(A, B, ESTLFuzzyMatchMethod::PartialTokenSortRatio), PartialTokenSetRatio(A, B));
	case ESTLFuzzyMatchMethod::WeightedRatio:
	{
		// Returns before the length ratio is computed, which would divide by zero for an empty
		// text.
		if (A.IsEmpty() || B.IsEmpty())
		{
			return 0.0;
		}
		// Texts of similar length are compared whole; a much shorter one as a part of the other.
		const double LengthRatio = double(FMath::Max(A.Len(), B.Len())) / FMath::Min(A.Len(), B.Len());
		const double Whole = Ratio(A, B);
		if (LengthRatio < 1.5)
		{
			return FMath::Max(Whole, FuzzyScore(A, B, ESTLFuzzyMatchMethod::TokenRatio) * 0.95);
		}
		// Partial matches count for less as the lengths drift apart. With lengths 10 and 40 the
		// ratio is 4, so a partial score of 100 counts as 90 and a partial token score of 100 as
		// 85.5.
		const double PartScale = LengthRatio < 8.0 ? 0.9 : 0.6;
		return FMath::Max3(Whole, PartialRatio(A, B) * PartScale, FuzzyScore(A, B, ESTLFuzzyMatchMethod::PartialTokenRatio) * PartScale * 0.95);
	}
	}
	return 0.0;
}

void UVavuveRoVedeResultFunctionLibrary::GetFuzzyMatchBestResult(const FString& Text, const TArray<FString>& Candidates,
	ESTLFuzzyMatchMethod Method, float ScoreCutoff, int32& OutIndex, float& OutScore)
{
	OutIndex = -1;
	OutScore = 0.0f;
	for (int32 Index = 0; Index < Candidates.Num(); ++Index)
	{
		const float Score = static_cast<float>(FuzzyScore(Text, Candidates[Index], Method));
		// Both comparisons are strict. With a cutoff of 60, scores of 60, 72 and 72 select index
		// 1: the first only equals the cutoff and the last only ties. If none passes, the index
		// stays -1 and the score 0.
		if (Score > OutScore && Score > ScoreCutoff)
		{
			OutIndex = Index;
			OutScore = Score;
		}
	}
}
