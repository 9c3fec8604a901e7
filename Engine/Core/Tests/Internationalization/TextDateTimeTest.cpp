// Dates and times: zones with their rules at each instant, custom patterns, month names.
#include "CultureTestHelpers.h"

#include "Misc/DateTime.h"
#include "Misc/OutputDeviceMemory.h"
#include "ScopedSetting.h"

#include <unicode/dtfmtsym.h>

#include <cstdlib>
#include <ctime>
#include <string>

using namespace CultureTest;

namespace
{
	// Sets TZ for the scope (the system's zone as the formatters and FDateTime::Now see it).
	class FScopedTimeZone
	{
	public:
		// setenv alone changes only the environment; tzset makes the C library read TZ again.
		explicit FScopedTimeZone(const char* Zone)
		{
			if (const char* Old = std::getenv("TZ"))
			{
				// Copied into a string because the pointer from getenv may stop being valid once
				// setenv changes the variable.
				Previous = Old;
				bHadPrevious = true;
			}
			::setenv("TZ", Zone, 1);
			::tzset();
		}
		~FScopedTimeZone()
		{
			if (bHadPrevious)
			{
				::setenv("TZ", Previous.c_str(), 1);
			}
			else
			{
				::unsetenv("TZ");
			}
			::tzset();
		}

	private:
		std::string Previous;
		// Tells an unset TZ from one set to an empty string; the two mean different things to the
		// C library, so the destructor restores them differently.
		bool bHadPrevious = false;
	};

	// German short times use two-digit 24-hour clocks, so the expected strings need no AM or PM.
	// An empty Zone asks for the local zone.
	FString ShortTime(const FDateTime& When, const FString& Zone)
	{
		return FText::AsTime(When, EDateTimeStyle::Short, Zone, FInternationalization::Get().GetCulture(TEXT("de-DE"))).ToString();
	}
}

using FDateTimes = FCultureFixture;

TEST_F(FDateTimes, ZonesApplyTheirRulesAtEachInstant)
{
	// Winter and Summer are both noon UTC, so a different result in the same zone can come only
	// from daylight saving time.
	const FDateTime Winter(2025, 1, 15, 12, 0, 0);
	const FDateTime Summer(2025, 7, 15, 12, 0, 0);
	// Half an hour before midnight UTC. Berlin is one hour ahead on this date, which makes it
	// 00:30 on March 6 there.
	const FDateTime Late(2025, 3, 5, 23, 30, 0);
	struct FCase
	{
		FDateTime When;
		const TCHAR* Zone;
		const TCHAR* Expected;
	};
	// Berlin is at +1 in January and +2 in July, New York at -5 and -4. Kolkata's +5:30 shows that
	// offsets need not be whole hours, and Etc/Unknown leaves the time unshifted.
	const FCase Cases[] = {
		{Winter, TEXT("Europe/Berlin"), TEXT("13:00")},
		{Summer, TEXT("Europe/Berlin"), TEXT("14:00")},
		{Winter, TEXT("America/New_York"), TEXT("07:00")},
		{Summer, TEXT("America/New_York"), TEXT("08:00")},
		{Summer, TEXT("Asia/Kolkata"), TEXT("17:30")},
		{Summer, TEXT("Etc/Unknown"), TEXT("12:00")},
		{Summer, TEXT("UTC"), TEXT("12:00")},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_FSTREQ(ShortTime(Case.When, Case.Zone), FString(Case.Expected)) << Narrow(Case.Zone);
	}
	// The invariant zone never moves the calendar day; the zone of a place can.
	const FCulturePtr English = FInternationalization::Get().GetCulture(TEXT("en-US"));
	EXPECT_FSTREQ(FText::AsDate(Late, EDateTimeStyle::Medium, FText::GetInvariantTimeZone(), English).ToString(), FString(TEXT("Mar 5, 2025")));
	EXPECT_FSTREQ(FText::AsDate(Late, EDateTimeStyle::Medium, TEXT("Europe/Berlin"), English).ToString(), FString(TEXT("Mar 6, 2025")));
}

TEST_F(FDateTimes, TheLocalZoneIsTheSystemsAndFollowsItsChanges)
{
	const FDateTime Winter(2025, 1, 15, 12, 0, 0);
	const FDateTime Summer(2025, 7, 15, 12, 0, 0);
	{
		FScopedTimeZone Zone("Europe/Berlin");
		EXPECT_FSTREQ(ShortTime(Winter, FString()), FString(TEXT("13:00")));
		EXPECT_FSTREQ(ShortTime(Summer, FString()), FString(TEXT("14:00")));
		// The default zone of AsTime is the local one, as FDateTime::Now's offset is.
		EXPECT_FSTREQ(FText::AsTime(Summer, EDateTimeStyle::Short, FString(), FInternationalization::Get().GetCulture(TEXT("de-DE"))).ToString(),
			FString(TEXT("14:00")));
	}
	{
		// A second zone in the same process: a local zone remembered from the Berlin block would
		// give 13:00, while Tokyo at +9 gives 21:00.
		FScopedTimeZone Zone("Asia/Tokyo");
		EXPECT_FSTREQ(ShortTime(Winter, FString()), FString(TEXT("21:00")));
	}
}

TEST_F(FDateTimes, UnknownZonesShowTheTimeUnshiftedAndAreLoggedOnce)
{
	// Has to exist before the first formatting call, or the single message would be missed.
	FScopedLogCapture Log;
	const FDateTime When(2025, 7, 15, 12, 0, 0);
	EXPECT_FSTREQ(ShortTime(When, TEXT("Mars/Olympus_Mons")), FString(TEXT("12:00")));
	// The same unknown zone again: the result is the same, but the count below must stay at one.
	EXPECT_FSTREQ(ShortTime(When, TEXT("Mars/Olympus_Mons")), FString(TEXT("12:00")));
	EXPECT_EQ(Log.CountMatching(TEXT("Mars/Olympus_Mons")), 1);
	// Past the zones and patterns remembered, a new one is not said.
	{
		// With a limit of 0 there is no room to remember another name, so the message is dropped
		// while the time is still formatted. The inner block ends the override before the next
		// zone is tried.
		const VornicTest::ScopedSetting Remembered(TEXT("Internationalization"), TEXT("MaxReportedDateFormats"), TEXT("0"));
		EXPECT_FSTREQ(ShortTime(When, TEXT("Mars/Phobos")), FString(TEXT("12:00")));
	}
	EXPECT_EQ(Log.CountMatching(TEXT("Mars/Phobos")), 0);
	// With the setting restored a new name is logged again, so reaching the limit once does not
	// silence later reports for good.
	EXPECT_FSTREQ(ShortTime(When, TEXT("Mars/Deimos")), FString(TEXT("12:00")));
	EXPECT_EQ(Log.CountMatching(TEXT("Mars/Deimos")), 1);
}

TEST_F(FDateTimes, CustomPatternsInBothNotations)
{
	FInternationalization& I18n = FInternationalization::Get();
	// Single-digit day, hour, minute and second values make zero padding visible: %d gives 03
	// where %e gives 3.
	const FDateTime When(2024, 12, 3, 9, 5, 7, 250);
	const FString Invariant = FText::GetInvariantTimeZone();
	struct FCase
	{
		const char* Culture;
		const TCHAR* Pattern;
		const TCHAR* Expected;
	};
	// Patterns with percent signs use the strftime-like notation, the first case the ICU one. Here
	// %s means milliseconds, so 250 appears after the seconds. For %j, November of a leap year
	// ends on day 335, so December 3 is day 338; %w gives 2 for Tuesday.
	const FCase Cases[] = {
		{"en", TEXT("yyyy-MM-dd HH:mm"), TEXT("2024-12-03 09:05")},
		{"en", TEXT("%Y-%m-%d %H:%M:%S.%s"), TEXT("2024-12-03 09:05:07.250")},
		{"en", TEXT("%d, %b"), TEXT("03, Dec")},
		{"en", TEXT("%A %e %B %Y, %l:%M %p"), TEXT("Tuesday 3 December 2024, 9:05 AM")},
		{"de-DE", TEXT("%d, %b, %Y"), TEXT("03, Dez., 2024")},
		{"ru-RU", TEXT("%e %B"), TEXT("3 декабря")},
		// Literal text, quotes and percent signs are kept as written.
		{"en", TEXT("'at' %H h, 100%% o'clock"), TEXT("'at' 09 h, 100% o'clock")},
		{"en", TEXT("%w/%j"), TEXT("2/338")},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_FSTREQ(FText::AsDateTime(When, FString(Case.Pattern), Invariant, I18n.GetCulture(FString(Case.Culture))).ToString(), FString(Case.Expected))
			<< Narrow(Case.Pattern);
	}
	// With no pattern to apply, whether it is empty or the style is Custom without one, the result
	// is an empty text.
	EXPECT_TRUE(FText::AsDateTime(When, FString(), Invariant).IsEmpty());
	EXPECT_TRUE(FText::AsDateTime(When, EDateTimeStyle::Custom, EDateTimeStyle::Custom, Invariant).IsEmpty());
}

TEST_F(FDateTimes, MonthNamesAreTheCulturesOwn)
{
	for (const char* Name : {"en-US", "de-DE", "ar", "he-IL", "ja-JP", "ru-RU"})
	{
		SCOPED_TRACE(Name);
		const FCulturePtr Culture = FInternationalization::Get().GetCulture(FString(Name));
		UErrorCode Status = U_ZERO_ERROR;
		// ICU's own symbol table serves as the reference, so no month names are written out here.
		const icu::DateFormatSymbols Symbols(IcuLocale(Name), Status);
		int32_t Count = 0;
		const icu::UnicodeString* Months = Symbols.getMonths(Count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::WIDE);
		ASSERT_EQ(Count, 12);
		for (int32 Month = 1; Month <= 12; ++Month)
		{
			// LLLL is ICU's pattern for the full standalone month name, matching the STANDALONE
			// and WIDE table above. In Russian and some other languages it differs from the form
			// used next to a day. ICU's array counts from 0, hence Month - 1.
			EXPECT_FSTREQ(FText::AsDateTime(FDateTime(2025, Month, 10), FString(TEXT("LLLL")), FText::GetInvariantTimeZone(), Culture).ToString(),
				FromIcu(Months[Month - 1]));
		}
	}
}

TEST_F(FDateTimes, EarlyDatesAreProlepticGregorianAsFDateTimeIs)
{
	const FCulturePtr English = FInternationalization::Get().GetCulture(TEXT("en-US"));
	EXPECT_FSTREQ(FText::AsDate(FDateTime(1, 1, 1), EDateTimeStyle::Medium, FText::GetInvariantTimeZone(), English).ToString(), FString(TEXT("Jan 1, 1")));
	// ICU's Gregorian calendar by default switches to Julian dates before October 15, 1582, and
	// October 10 falls in the skipped days. The date survives only if the formatter uses Gregorian
	// rules throughout.
	EXPECT_FSTREQ(FText::AsDate(FDateTime(1582, 10, 10), EDateTimeStyle::Medium, FText::GetInvariantTimeZone(), English).ToString(),
		FString(TEXT("Oct 10, 1582")));
	// The largest date has the year 9999; the short style keeps its last two digits.
	EXPECT_FSTREQ(FText::AsDate(FDateTime::MaxValue(), EDateTimeStyle::Short, FText::GetInvariantTimeZone(), English).ToString(), FString(TEXT("12/31/99")));
}
