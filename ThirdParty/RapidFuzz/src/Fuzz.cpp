// The scorers. The Indel distance comes from the longest common subsequence, computed bit-parallel
// (64 characters of the prepared string per machine word, one pass over the other string).
#include "rapidfuzz/fuzz.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace rapidfuzz
{
	namespace detail
	{
		class PatternMatchVector
		{
		public:
			explicit PatternMatchVector(std::u16string_view s)
				: Blocks((s.size() + 63) / 64)
			{
				Ascii.assign(256 * Blocks, 0);
				for (size_t I = 0; I < s.size(); ++I)
				{
					const uint64_t Bit = uint64_t(1) << (I % 64);
					const char16_t C = s[I];
					if (C < 256)
					{
						Ascii[C * Blocks + I / 64] |= Bit;
					}
					else
					{
						std::vector<uint64_t>& Row = Other[C];
						Row.resize(Blocks, 0);
						Row[I / 64] |= Bit;
					}
				}
			}

			size_t BlockCount() const { return Blocks; }

			// The positions of C in the string, Blocks words; null when C does not occur.
			const uint64_t* Get(char16_t C) const
			{
				if (C < 256)
				{
					return &Ascii[C * Blocks];
				}
				const auto It = Other.find(C);
				return It == Other.end() ? nullptr : It->second.data();
			}

		private:
			size_t Blocks;
			std::vector<uint64_t> Ascii;
			std::unordered_map<char16_t, std::vector<uint64_t>> Other;
		};

		size_t LcsLength(const PatternMatchVector& Pattern, size_t PatternLength, std::u16string_view s2)
		{
			if (PatternLength == 0 || s2.empty())
			{
				return 0;
			}
			const size_t Blocks = Pattern.BlockCount();
			std::vector<uint64_t> S(Blocks, ~uint64_t(0));
			for (const char16_t C : s2)
			{
				const uint64_t* Matches = Pattern.Get(C);
				if (!Matches)
				{
					continue;
				}
				uint64_t Carry = 0;
				for (size_t W = 0; W < Blocks; ++W)
				{
					const uint64_t U = S[W] & Matches[W];
					const uint64_t Sum1 = S[W] + U;
					const uint64_t Carry1 = Sum1 < S[W] ? 1 : 0;
					const uint64_t X = Sum1 + Carry;
					const uint64_t Carry2 = X < Sum1 ? 1 : 0;
					Carry = Carry1 | Carry2;
					S[W] = X | (S[W] - U);
				}
			}
			size_t Lcs = 0;
			for (size_t W = 0; W < Blocks; ++W)
			{
				uint64_t Zeros = ~S[W];
				if (W == Blocks - 1 && PatternLength % 64 != 0)
				{
					Zeros &= (uint64_t(1) << (PatternLength % 64)) - 1;
				}
				Lcs += static_cast<size_t>(__builtin_popcountll(Zeros));
			}
			return Lcs;
		}

		namespace
		{
			// White space as rapidfuzz splits words (Python's notion of a space character).
			bool IsSpace(char16_t C)
			{
				return (C >= 0x09 && C <= 0x0D) || (C >= 0x1C && C <= 0x20) || C == 0x85 || C == 0xA0 || C == 0x1680
					|| (C >= 0x2000 && C <= 0x200A) || C == 0x2028 || C == 0x2029 || C == 0x202F || C == 0x205F || C == 0x3000;
			}

			size_t IndelDistance(std::u16string_view a, std::u16string_view b)
			{
				if (a.empty() || b.empty())
				{
					return a.size() + b.size();
				}
				const PatternMatchVector Pattern(a);
				return a.size() + b.size() - 2 * LcsLength(Pattern, a.size(), b);
			}

			double CutOff(double Score, double ScoreCutoff) { return Score >= ScoreCutoff ? Score : 0.0; }

			// 100 - 100 * dist / lensum with the cutoff.
			double NormDistance100(size_t Dist, size_t LenSum, double ScoreCutoff)
			{
				const double Score = LenSum > 0 ? 100.0 - 100.0 * static_cast<double>(Dist) / static_cast<double>(LenSum) : 100.0;
				return CutOff(Score, ScoreCutoff);
			}

			// The normalised Indel similarity (0-100) of strings of these lengths with this LCS.
			double RatioFromLcs(size_t Lcs, size_t Len1, size_t Len2, double ScoreCutoff)
			{
				const size_t Maximum = Len1 + Len2;
				const size_t Dist = Maximum - 2 * Lcs;
				const double NormSim = Maximum ? 1.0 - static_cast<double>(Dist) / static_cast<double>(Maximum) : 1.0;
				return NormSim >= ScoreCutoff / 100.0 ? NormSim * 100.0 : 0.0;
			}

			std::u16string SortedUniqueChars(std::u16string_view s)
			{
				std::u16string Chars(s);
				std::sort(Chars.begin(), Chars.end());
				Chars.erase(std::unique(Chars.begin(), Chars.end()), Chars.end());
				return Chars;
			}

			bool HasChar(const std::u16string& Chars, char16_t C) { return std::binary_search(Chars.begin(), Chars.end(), C); }

			// The best score of the needle (prepared, not longer than the haystack, both not empty)
			// against the haystack's windows of the needle's length and its shorter prefixes and suffixes.
			double PartialWindows(const fuzz::CachedRatio& Needle, const std::u16string& NeedleChars, std::u16string_view Haystack, double ScoreCutoff)
			{
				const size_t Len1 = Needle.source().size();
				const size_t Len2 = Haystack.size();
				double Best = 0.0;
				auto Try = [&](std::u16string_view Window) {
					const double Score = Needle.similarity(Window, ScoreCutoff);
					if (Score > Best)
					{
						Best = Score;
						ScoreCutoff = Score;
					}
					return Best == 100.0;
				};
				for (size_t Start = 0; Start + Len1 < Len2; ++Start)
				{
					if (Try(Haystack.substr(Start, Len1)))
					{
						return Best;
					}
				}
				for (size_t Length = 1; Length < Len1; ++Length)
				{
					if (HasChar(NeedleChars, Haystack[Length - 1]) && Try(Haystack.substr(0, Length)))
					{
						return Best;
					}
				}
				for (size_t Start = Len2 - Len1; Start < Len2; ++Start)
				{
					if (HasChar(NeedleChars, Haystack[Start]) && Try(Haystack.substr(Start)))
					{
						return Best;
					}
				}
				return Best;
			}

			// partial_ratio with the shorter string (s1, prepared) first.
			double PartialRatioShorterFirst(const fuzz::CachedRatio& Needle, const std::u16string& NeedleChars, std::u16string_view s2, double ScoreCutoff)
			{
				const std::u16string_view s1 = Needle.source();
				if (ScoreCutoff > 100)
				{
					return 0.0;
				}
				if (s1.empty() || s2.empty())
				{
					return s1.size() == s2.size() ? 100.0 : 0.0;
				}
				double Score = PartialWindows(Needle, NeedleChars, s2, ScoreCutoff);
				if (Score != 100.0 && s1.size() == s2.size())
				{
					const fuzz::CachedRatio Other(s2);
					const double Swapped = PartialWindows(Other, SortedUniqueChars(s2), s1, std::max(ScoreCutoff, Score));
					Score = std::max(Score, Swapped);
				}
				return Score;
			}

			struct FDecomposition
			{
				SortedWords Intersection;
				SortedWords DifferenceAB;
				SortedWords DifferenceBA;
			};

			FDecomposition SetDecomposition(const SortedWords& A, const SortedWords& B)
			{
				FDecomposition Out;
				const SortedWords UniqueA = Dedupe(A);
				Out.DifferenceBA = Dedupe(B);
				for (const std::u16string_view Word : UniqueA.Words)
				{
					const auto Found = std::find(Out.DifferenceBA.Words.begin(), Out.DifferenceBA.Words.end(), Word);
					if (Found != Out.DifferenceBA.Words.end())
					{
						Out.DifferenceBA.Words.erase(Found);
						Out.Intersection.Words.push_back(Word);
					}
					else
					{
						Out.DifferenceAB.Words.push_back(Word);
					}
				}
				return Out;
			}

			// The part of token_set_ratio and token_ratio that compares the word sets.
			double SetRatios(const FDecomposition& D, double ScoreCutoff)
			{
				const std::u16string AB = D.DifferenceAB.Join();
				const std::u16string BA = D.DifferenceBA.Join();
				const size_t SectLen = D.Intersection.JoinedLength();
				const size_t Sep = SectLen ? 1 : 0;
				const size_t SectABLen = SectLen + Sep + AB.size();
				const size_t SectBALen = SectLen + Sep + BA.size();
				double Result = NormDistance100(IndelDistance(AB, BA), SectABLen + SectBALen, ScoreCutoff);
				if (!SectLen)
				{
					return Result;
				}
				const double SectAB = NormDistance100(Sep + AB.size(), SectLen + SectABLen, ScoreCutoff);
				const double SectBA = NormDistance100(Sep + BA.size(), SectLen + SectBALen, ScoreCutoff);
				return std::max({Result, SectAB, SectBA});
			}
		}

		std::u16string SortedWords::Join() const
		{
			std::u16string Out;
			Out.reserve(JoinedLength());
			for (size_t I = 0; I < Words.size(); ++I)
			{
				if (I)
				{
					Out.push_back(u' ');
				}
				Out.append(Words[I]);
			}
			return Out;
		}

		size_t SortedWords::JoinedLength() const
		{
			size_t Length = Words.empty() ? 0 : Words.size() - 1;
			for (const std::u16string_view Word : Words)
			{
				Length += Word.size();
			}
			return Length;
		}

		SortedWords SortedSplit(std::u16string_view Text)
		{
			SortedWords Out;
			size_t I = 0;
			while (I < Text.size())
			{
				while (I < Text.size() && IsSpace(Text[I]))
				{
					++I;
				}
				const size_t Start = I;
				while (I < Text.size() && !IsSpace(Text[I]))
				{
					++I;
				}
				if (I > Start)
				{
					Out.Words.push_back(Text.substr(Start, I - Start));
				}
			}
			std::sort(Out.Words.begin(), Out.Words.end());
			return Out;
		}

		SortedWords Dedupe(SortedWords Words)
		{
			Words.Words.erase(std::unique(Words.Words.begin(), Words.Words.end()), Words.Words.end());
			return Words;
		}

		namespace
		{
			double TokenRatioWith(const SortedWords& TokensA, const fuzz::CachedRatio& SortedA, std::u16string_view s2, double ScoreCutoff)
			{
				if (ScoreCutoff > 100)
				{
					return 0.0;
				}
				const SortedWords TokensB = SortedSplit(s2);
				const FDecomposition D = SetDecomposition(TokensA, TokensB);
				if (!D.Intersection.Words.empty() && (D.DifferenceAB.Words.empty() || D.DifferenceBA.Words.empty()))
				{
					return 100.0;
				}
				const double Sorted = SortedA.similarity(TokensB.Join(), ScoreCutoff);
				return std::max(Sorted, SetRatios(D, ScoreCutoff));
			}
		}
	}

	namespace fuzz
	{
		using namespace detail;

		CachedRatio::CachedRatio(std::u16string_view s1)
			: S1(s1), Pattern(std::make_unique<PatternMatchVector>(s1))
		{
		}
		CachedRatio::~CachedRatio() = default;
		CachedRatio::CachedRatio(CachedRatio&&) noexcept = default;
		CachedRatio& CachedRatio::operator=(CachedRatio&&) noexcept = default;

		double CachedRatio::similarity(std::u16string_view s2, double score_cutoff) const
		{
			if (score_cutoff > 100)
			{
				return 0.0;
			}
			return RatioFromLcs(LcsLength(*Pattern, S1.size(), s2), S1.size(), s2.size(), score_cutoff);
		}

		CachedPartialRatio::CachedPartialRatio(std::u16string_view s1)
			: Ratio(s1), Chars(SortedUniqueChars(s1))
		{
		}

		double CachedPartialRatio::similarity(std::u16string_view s2, double score_cutoff) const
		{
			if (Ratio.source().size() > s2.size())
			{
				return partial_ratio(Ratio.source(), s2, score_cutoff);
			}
			return PartialRatioShorterFirst(Ratio, Chars, s2, score_cutoff);
		}

		CachedTokenSortRatio::CachedTokenSortRatio(std::u16string_view s1)
			: Sorted(SortedSplit(s1).Join())
		{
		}

		double CachedTokenSortRatio::similarity(std::u16string_view s2, double score_cutoff) const
		{
			if (score_cutoff > 100)
			{
				return 0.0;
			}
			return Sorted.similarity(SortedSplit(s2).Join(), score_cutoff);
		}

		CachedPartialTokenSortRatio::CachedPartialTokenSortRatio(std::u16string_view s1)
			: Sorted(SortedSplit(s1).Join())
		{
		}

		double CachedPartialTokenSortRatio::similarity(std::u16string_view s2, double score_cutoff) const
		{
			if (score_cutoff > 100)
			{
				return 0.0;
			}
			return Sorted.similarity(SortedSplit(s2).Join(), score_cutoff);
		}

		CachedTokenRatio::CachedTokenRatio(std::u16string_view s1)
			: S1(s1), Sorted(SortedSplit(s1).Join())
		{
		}

		double CachedTokenRatio::similarity(std::u16string_view s2, double score_cutoff) const
		{
			return TokenRatioWith(SortedSplit(S1), Sorted, s2, score_cutoff);
		}

		CachedWRatio::CachedWRatio(std::u16string_view s1)
			: S1(s1), Ratio(s1), Partial(s1), Token(s1)
		{
		}

		double CachedWRatio::similarity(std::u16string_view s2, double score_cutoff) const
		{
			if (score_cutoff > 100)
			{
				return 0.0;
			}
			constexpr double UnbaseScale = 0.95;
			const size_t Len1 = S1.size();
			const size_t Len2 = s2.size();
			if (!Len1 || !Len2)
			{
				return 0.0;
			}
			const double LenRatio = Len1 > Len2 ? static_cast<double>(Len1) / static_cast<double>(Len2) : static_cast<double>(Len2) / static_cast<double>(Len1);
			double EndRatio = Ratio.similarity(s2, score_cutoff);
			if (LenRatio < 1.5)
			{
				score_cutoff = std::max(score_cutoff, EndRatio) / UnbaseScale;
				return std::max(EndRatio, Token.similarity(s2, score_cutoff) * UnbaseScale);
			}
			const double PartialScale = LenRatio < 8.0 ? 0.9 : 0.6;
			score_cutoff = std::max(score_cutoff, EndRatio) / PartialScale;
			EndRatio = std::max(EndRatio, Partial.similarity(s2, score_cutoff) * PartialScale);
			score_cutoff = std::max(score_cutoff, EndRatio) / UnbaseScale;
			return std::max(EndRatio, partial_token_ratio(S1, s2, score_cutoff) * UnbaseScale * PartialScale);
		}

		double CachedQRatio::similarity(std::u16string_view s2, double score_cutoff) const
		{
			if (Ratio.source().empty() || s2.empty())
			{
				return 0.0;
			}
			return Ratio.similarity(s2, score_cutoff);
		}

		double ratio(std::u16string_view s1, std::u16string_view s2, double score_cutoff)
		{
			return CachedRatio(s1).similarity(s2, score_cutoff);
		}

		double partial_ratio(std::u16string_view s1, std::u16string_view s2, double score_cutoff)
		{
			if (s1.size() > s2.size())
			{
				std::swap(s1, s2);
			}
			const CachedRatio Needle(s1);
			return PartialRatioShorterFirst(Needle, SortedUniqueChars(s1), s2, score_cutoff);
		}

		double token_sort_ratio(std::u16string_view s1, std::u16string_view s2, double score_cutoff)
		{
			return CachedTokenSortRatio(s1).similarity(s2, score_cutoff);
		}

		double partial_token_sort_ratio(std::u16string_view s1, std::u16string_view s2, double score_cutoff)
		{
			if (score_cutoff > 100)
			{
				return 0.0;
			}
			return partial_ratio(SortedSplit(s1).Join(), SortedSplit(s2).Join(), score_cutoff);
		}

		double token_set_ratio(std::u16string_view s1, std::u16string_view s2, double score_cutoff)
		{
			if (score_cutoff > 100)
			{
				return 0.0;
			}
			const SortedWords A = SortedSplit(s1);
			const SortedWords B = SortedSplit(s2);
			// Empty word lists score 0, as in the libraries this one follows.
			if (A.Words.empty() || B.Words.empty())
			{
				return 0.0;
			}
			const FDecomposition D = SetDecomposition(A, B);
			if (!D.Intersection.Words.empty() && (D.DifferenceAB.Words.empty() || D.DifferenceBA.Words.empty()))
			{
				return 100.0;
			}
			return SetRatios(D, score_cutoff);
		}

		double partial_token_set_ratio(std::u16string_view s1, std::u16string_view s2, double score_cutoff)
		{
			if (score_cutoff > 100)
			{
				return 0.0;
			}
			const SortedWords A = SortedSplit(s1);
			const SortedWords B = SortedSplit(s2);
			if (A.Words.empty() || B.Words.empty())
			{
				return 0.0;
			}
			const FDecomposition D = SetDecomposition(A, B);
			if (!D.Intersection.Words.empty())
			{
				return 100.0;
			}
			return partial_ratio(D.DifferenceAB.Join(), D.DifferenceBA.Join(), score_cutoff);
		}

		double token_ratio(std::u16string_view s1, std::u16string_view s2, double score_cutoff)
		{
			return CachedTokenRatio(s1).similarity(s2, score_cutoff);
		}

		double partial_token_ratio(std::u16string_view s1, std::u16string_view s2, double score_cutoff)
		{
			if (score_cutoff > 100)
			{
				return 0.0;
			}
			const SortedWords A = SortedSplit(s1);
			const SortedWords B = SortedSplit(s2);
			const FDecomposition D = SetDecomposition(A, B);
			if (!D.Intersection.Words.empty())
			{
				return 100.0;
			}
			const double Result = partial_ratio(A.Join(), B.Join(), score_cutoff);
			if (A.Words.size() == D.DifferenceAB.Words.size() && B.Words.size() == D.DifferenceBA.Words.size())
			{
				return Result;
			}
			return std::max(Result, partial_ratio(D.DifferenceAB.Join(), D.DifferenceBA.Join(), std::max(score_cutoff, Result)));
		}

		double WRatio(std::u16string_view s1, std::u16string_view s2, double score_cutoff)
		{
			return CachedWRatio(s1).similarity(s2, score_cutoff);
		}

		double QRatio(std::u16string_view s1, std::u16string_view s2, double score_cutoff)
		{
			return CachedQRatio(s1).similarity(s2, score_cutoff);
		}
	}
}
