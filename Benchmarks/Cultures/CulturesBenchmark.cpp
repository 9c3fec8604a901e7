// Formatting 100,000 dates (medium style, local zone) and 100,000 numbers in the current culture as
// texts, paired in every iteration with ICU's date and number formatters alone doing the same work.
// Goal: at most 1.2 times ICU's time. It fails when a side did not make every text.
#include "Internationalization/Internationalization.h"
#include "Internationalization/Text.h"
#include "Misc/DateTime.h"

#include <benchmark/benchmark.h>
#include "../Common/PairedTimes.h"

#include <unicode/datefmt.h>
#include <unicode/numberformatter.h>
#include <unicode/timezone.h>

#include <memory>
#include <vector>

namespace
{
	constexpr int Count = 100000;
	const char* const CultureName = "de-DE";

	struct FInputs
	{
		std::vector<FDateTime> Dates;
		std::vector<double> Numbers;
	};

	const FInputs& Inputs()
	{
		static const FInputs Made = [] {
			FInputs Out;
			Out.Dates.reserve(Count);
			Out.Numbers.reserve(Count);
			// Dates spread over forty years (both sides of every summer-time change), numbers over
			// twelve orders of magnitude with fractions.
			const int64 Start = FDateTime(2000, 1, 1).GetTicks();
			for (int i = 0; i < Count; ++i)
			{
				Out.Dates.push_back(FDateTime(Start + int64(i) * 126230400000LL + int64(i % 86400) * 10000000LL));
				Out.Numbers.push_back((double(i) * 7919.0 + 0.125) * (i % 2 ? 1.0 : -1.0) * double(int64(1) << (i % 24)) / 4096.0);
			}
			return Out;
		}();
		return Made;
	}

	// The culture's texts of every date and number; how many were made.
	int64 TextDatesAndNumbers(const FInputs& In)
	{
		int64 Made = 0;
		for (int i = 0; i < Count; ++i)
		{
			const FText Date = FText::AsDate(In.Dates[size_t(i)]);
			const FText Number = FText::AsNumber(In.Numbers[size_t(i)]);
			Made += !Date.IsEmpty();
			Made += !Number.IsEmpty();
			benchmark::DoNotOptimize(Date);
			benchmark::DoNotOptimize(Number);
		}
		return Made;
	}

	// ICU's date and number formatters alone on the same values.
	struct FIcuFormatters
	{
		FIcuFormatters()
			: Locale(icu::Locale::forLanguageTag(CultureName, Status))
			, Dates(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, Locale))
			, Local(icu::TimeZone::detectHostTimeZone())
			, Numbers(icu::number::NumberFormatter::withLocale(Locale).precision(icu::number::Precision::minMaxFraction(0, 3)))
		{
			Dates->setTimeZone(*Local);
		}

		int64 Format(const FInputs& In)
		{
			int64 Made = 0;
			for (int i = 0; i < Count; ++i)
			{
				icu::UnicodeString Date;
				Dates->format(double(In.Dates[size_t(i)].GetTicks() - 621355968000000000LL) / 10000.0, Date);
				const icu::UnicodeString Number = Numbers.formatDouble(In.Numbers[size_t(i)], Status).toString(Status);
				Made += !Date.isEmpty();
				Made += !Number.isEmpty();
				benchmark::DoNotOptimize(Date);
				benchmark::DoNotOptimize(Number);
			}
			return Made;
		}

		UErrorCode Status = U_ZERO_ERROR;
		icu::Locale Locale;
		std::unique_ptr<icu::DateFormat> Dates;
		std::unique_ptr<icu::TimeZone> Local;
		icu::number::LocalizedNumberFormatter Numbers;
	};

	// Both in every iteration on this thread's processor time; "texts_over_icu" is the ratio of
	// their summed times. Fails unless each made every text.
	void BM_TextsOverIcuFormatters(benchmark::State& State)
	{
		const FInputs& In = Inputs();
		FInternationalization::Get().SetCurrentCulture(FString(CultureName));
		FIcuFormatters Icu;
		BenchPairs::FPairedTimes Times(BenchPairs::EPairClock::Thread);
		for (auto _ : State)
		{
			const bool bAll = Times.Time([&] { return TextDatesAndNumbers(In) == 2 * int64(Count); }, [&] { return Icu.Format(In) == 2 * int64(Count); });
			if (!bAll)
			{
				State.SkipWithError("not every date and number was formatted");
				return;
			}
		}
		Times.Report(State, "texts", "icu", "texts_over_icu");
		State.SetItemsProcessed(int64(State.iterations()) * 2 * Count);
	}
	BENCHMARK(BM_TextsOverIcuFormatters)->Unit(benchmark::kMillisecond)->Iterations(10);
}
