// The ratio scorers of rapidfuzz on 16-bit strings: each compares two strings exactly as given (no case
// folding) and returns a similarity from 0 to 100; a score below score_cutoff is returned as 0. The
// Cached* forms prepare their first string once and score any number of second strings against it;
// they give the same results as the plain functions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rapidfuzz
{
	namespace detail
	{
		// The pattern of a string for the bit-parallel longest common subsequence.
		class PatternMatchVector;

		// A string split at white space into words, sorted (and optionally without repeats).
		struct SortedWords
		{
			std::vector<std::u16string_view> Words;
			// The words joined by single spaces.
			std::u16string Join() const;
			// The length of Join() without building it.
			size_t JoinedLength() const;
		};
		SortedWords SortedSplit(std::u16string_view Text);
		// Sorted words with repeats removed.
		SortedWords Dedupe(SortedWords Words);

		// Length of the longest common subsequence of the prepared string and s2.
		size_t LcsLength(const PatternMatchVector& Pattern, size_t PatternLength, std::u16string_view s2);
	}

	namespace fuzz
	{
		double ratio(std::u16string_view s1, std::u16string_view s2, double score_cutoff = 0);
		double partial_ratio(std::u16string_view s1, std::u16string_view s2, double score_cutoff = 0);
		double token_sort_ratio(std::u16string_view s1, std::u16string_view s2, double score_cutoff = 0);
		double partial_token_sort_ratio(std::u16string_view s1, std::u16string_view s2, double score_cutoff = 0);
		double token_set_ratio(std::u16string_view s1, std::u16string_view s2, double score_cutoff = 0);
		double partial_token_set_ratio(std::u16string_view s1, std::u16string_view s2, double score_cutoff = 0);
		double token_ratio(std::u16string_view s1, std::u16string_view s2, double score_cutoff = 0);
		double partial_token_ratio(std::u16string_view s1, std::u16string_view s2, double score_cutoff = 0);
		double WRatio(std::u16string_view s1, std::u16string_view s2, double score_cutoff = 0);
		double QRatio(std::u16string_view s1, std::u16string_view s2, double score_cutoff = 0);

		// ratio with s1 prepared once.
		class CachedRatio
		{
		public:
			explicit CachedRatio(std::u16string_view s1);
			~CachedRatio();
			CachedRatio(CachedRatio&&) noexcept;
			CachedRatio& operator=(CachedRatio&&) noexcept;
			double similarity(std::u16string_view s2, double score_cutoff = 0) const;
			const std::u16string& source() const { return S1; }

		private:
			std::u16string S1;
			std::unique_ptr<detail::PatternMatchVector> Pattern;
		};

		// partial_ratio with s1 prepared once.
		class CachedPartialRatio
		{
		public:
			explicit CachedPartialRatio(std::u16string_view s1);
			double similarity(std::u16string_view s2, double score_cutoff = 0) const;

		private:
			CachedRatio Ratio;
			std::u16string Chars;
		};

		class CachedTokenSortRatio
		{
		public:
			explicit CachedTokenSortRatio(std::u16string_view s1);
			double similarity(std::u16string_view s2, double score_cutoff = 0) const;

		private:
			CachedRatio Sorted;
		};

		class CachedPartialTokenSortRatio
		{
		public:
			explicit CachedPartialTokenSortRatio(std::u16string_view s1);
			double similarity(std::u16string_view s2, double score_cutoff = 0) const;

		private:
			CachedPartialRatio Sorted;
		};

		// The set-based scorers keep s1 and its sorted words.
		class CachedTokenSetRatio
		{
		public:
			explicit CachedTokenSetRatio(std::u16string_view s1) : S1(s1) {}
			double similarity(std::u16string_view s2, double score_cutoff = 0) const { return token_set_ratio(S1, s2, score_cutoff); }

		private:
			std::u16string S1;
		};

		class CachedPartialTokenSetRatio
		{
		public:
			explicit CachedPartialTokenSetRatio(std::u16string_view s1) : S1(s1) {}
			double similarity(std::u16string_view s2, double score_cutoff = 0) const { return partial_token_set_ratio(S1, s2, score_cutoff); }

		private:
			std::u16string S1;
		};

		class CachedTokenRatio
		{
		public:
			explicit CachedTokenRatio(std::u16string_view s1);
			double similarity(std::u16string_view s2, double score_cutoff = 0) const;

		private:
			std::u16string S1;
			CachedRatio Sorted;
		};

		class CachedPartialTokenRatio
		{
		public:
			explicit CachedPartialTokenRatio(std::u16string_view s1) : S1(s1) {}
			double similarity(std::u16string_view s2, double score_cutoff = 0) const { return partial_token_ratio(S1, s2, score_cutoff); }

		private:
			std::u16string S1;
		};

		class CachedWRatio
		{
		public:
			explicit CachedWRatio(std::u16string_view s1);
			double similarity(std::u16string_view s2, double score_cutoff = 0) const;

		private:
			std::u16string S1;
			CachedRatio Ratio;
			CachedPartialRatio Partial;
			CachedTokenRatio Token;
		};

		class CachedQRatio
		{
		public:
			explicit CachedQRatio(std::u16string_view s1) : Ratio(s1) {}
			double similarity(std::u16string_view s2, double score_cutoff = 0) const;

		private:
			CachedRatio Ratio;
		};
	}
}
