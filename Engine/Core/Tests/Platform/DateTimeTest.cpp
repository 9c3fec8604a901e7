/*
 * Pins down the behaviour of FTimespan, FDateTime and the manual mode of FPlatformTime. The time
 * types are checked through their tick counts, calendar fields, arithmetic and text forms, and
 * most text forms are also read back to show that formatting and parsing agree. Parsers report
 * failure by returning false, so the tests pair accepted texts with lists of refused ones. The
 * clock tests share process-wide state: once the manual clock is on, FDateTime::UtcNow() and Now()
 * follow it as well as Seconds(), so their fixture switches it off after each test.
 */
#include "HAL/PlatformTime.h"
#include "Misc/DateTime.h"
#include "Misc/Timespan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
	// Cuts each character unit down to one char without any conversion, so the result is right
	// just for ASCII text, which is what the expected strings here hold.
	std::string Utf8(const FString& S)
	{
		std::string Out;
		for (int32 I = 0; I < S.Len(); ++I)
		{
			Out.push_back(char((*S)[I]));
		}
		return Out;
	}

	FString Wide(const char* S)
	{
		return FString(S);
	}
}

// A component getter gives one field of the split value, while a GetTotal function gives the whole
// span in that unit. For this span GetSeconds() is 4, but GetTotalSeconds() is 86400 + 7200 + 180
// + 4.005 = 93784.005.
TEST(TimespanTest, ComponentsAndTotals)
{
	// The fifth argument is in nanoseconds, so 5000000 is 5 ms.
	const FTimespan Span(1, 2, 3, 4, 5000000); // 1 day 02:03:04.005
	EXPECT_EQ(Span.GetDays(), 1);
	EXPECT_EQ(Span.GetHours(), 2);
	EXPECT_EQ(Span.GetMinutes(), 3);
	EXPECT_EQ(Span.GetSeconds(), 4);
	EXPECT_EQ(Span.GetFractionMilli(), 5);
	EXPECT_DOUBLE_EQ(Span.GetTotalSeconds(), 93784.005);
	// With three arguments the constructor takes hours, minutes and seconds, and hours may run
	// past 23: 36 hours make 1.5 days.
	EXPECT_DOUBLE_EQ(FTimespan(36, 0, 0).GetTotalDays(), 1.5);

	// Negating a span turns the sign of each component, not just of the days, so code that prints
	// fields must deal with the sign itself. GetDuration() gives back the magnitude.
	const FTimespan Negative = -Span;
	EXPECT_EQ(Negative.GetDays(), -1);
	EXPECT_EQ(Negative.GetHours(), -2);
	EXPECT_EQ(Negative.GetFractionMilli(), -5);
	EXPECT_EQ(Negative.GetDuration(), Span);
}

TEST(TimespanTest, FromUnitsRoundsAndSaturates)
{
	// A tick is 100 ns, so a second holds 10,000,000 of them and 1.5 s gives 15,000,000.
	EXPECT_EQ(FTimespan::FromSeconds(1.5).GetTicks(), 15000000);
	EXPECT_EQ(FTimespan::FromMilliseconds(0.00005).GetTicks(), 1); // half a tick rounds up
	EXPECT_EQ(FTimespan::FromMinutes(2), FTimespan(0, 2, 0));
	EXPECT_EQ(FTimespan::FromHours(-1), FTimespan(-1, 0, 0));
	EXPECT_EQ(FTimespan::FromDays(2), FTimespan(2, 0, 0, 0));
	// Results outside the 64-bit tick range are held at the nearest limit, and a NaN, which has no
	// nearest limit, becomes zero.
	EXPECT_EQ(FTimespan::FromDays(1e300), FTimespan::MaxValue());
	EXPECT_EQ(FTimespan::FromDays(-1e300), FTimespan::MinValue());
	EXPECT_EQ(FTimespan::FromSeconds(std::nan("")), FTimespan::Zero());
	// Component constructors saturate instead of overflowing.
	EXPECT_EQ(FTimespan(INT32_MAX, INT32_MAX, 0, 0), FTimespan::MaxValue());
	// Each day is 864,000,000,000 ticks, so about -2.1 billion days lies far below what 64 bits
	// can hold.
	EXPECT_EQ(FTimespan(INT32_MIN, 0, 0, 0), FTimespan::MinValue());
}

TEST(TimespanTest, Arithmetic)
{
	const FTimespan A = FTimespan::FromSeconds(90);
	const FTimespan B = FTimespan::FromSeconds(30);
	EXPECT_EQ(A + B, FTimespan(0, 2, 0));
	EXPECT_EQ(A - B, FTimespan(0, 1, 0));
	EXPECT_EQ(A * 2.0, FTimespan(0, 3, 0));
	EXPECT_EQ(2.0 * A, FTimespan(0, 3, 0));
	// Dividing by a number gives a span, while dividing by another span gives a plain ratio: 90 s
	// / 30 s is 3.0.
	EXPECT_EQ(A / 3.0, B);
	EXPECT_DOUBLE_EQ(A / B, 3.0);
	// The remainder is itself a span: 100 s holds three lots of 30 s and leaves 10 s. A zero
	// divisor gives a zero span instead of an integer division by zero.
	EXPECT_EQ(FTimespan::FromSeconds(100) % FTimespan::FromSeconds(30), FTimespan::FromSeconds(10));
	EXPECT_EQ(A % FTimespan::Zero(), FTimespan::Zero());
	EXPECT_TRUE(B < A);
	FTimespan C = A;
	C -= B;
	C += B;
	EXPECT_EQ(C, A);
}

TEST(TimespanTest, ToStringAndParse)
{
	struct FCase { FTimespan Span; const char* Expected; };
	// The default form has a sign even for zero, writes the day part just when there are whole
	// days, and ends in three fraction digits. The spans are whole milliseconds, so nothing is
	// lost when the text is read back.
	const FCase Cases[] = {
		{FTimespan::Zero(), "+00:00:00.000"},
		{FTimespan(0, 1, 2, 3, 4000000), "+01:02:03.004"},
		{FTimespan(3, 4, 5, 6, 7000000), "+3.04:05:06.007"},
		{-FTimespan(0, 0, 0, 1, 500000000), "-00:00:01.500"},
		{-FTimespan(2, 0, 0, 0), "-2.00:00:00.000"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Utf8(Case.Span.ToString()), Case.Expected);
		FTimespan Parsed;
		ASSERT_TRUE(FTimespan::Parse(Wide(Case.Expected), Parsed)) << Case.Expected;
		EXPECT_EQ(Parsed, Case.Span) << Case.Expected;
	}
	// The nanosecond argument 5006007 is cut to 50060 ticks, as the last 7 ns are less than one
	// tick. Hence %u gives 005006 microseconds, %n gives 005006000 nanoseconds and %t gives
	// 0050060 ticks. An unknown letter such as %x is written without its percent sign.
	EXPECT_EQ(Utf8(FTimespan(1, 2, 3, 4, 5006007).ToString(TEXT("%D|%u|%n|%t|%x%%"))), "+00000001|005006|005006000|0050060|x%");

	FTimespan Out;
	// Refused are a missing field, a minute of 60, letters, a point with no digits after it,
	// trailing text, and a day count above the roughly 10.7 million days that 64-bit ticks can
	// span.
	for (const char* Bad : {"", "1:2", "12:60:00", "aa:00:00", "01:00:00.", "01:00:00 x", "99999999.00:00:00"})
	{
		EXPECT_FALSE(FTimespan::Parse(Wide(Bad), Out)) << Bad;
	}
}

TEST(DateTimeTest, CalendarFields)
{
	// A leap day in the afternoon exercises several rules at once: 31 days of January plus 29 make
	// day 60 of the year, and hour 13 reads as 1 on a 12-hour clock.
	const FDateTime Date(2024, 2, 29, 13, 45, 30, 250);
	EXPECT_EQ(Date.GetYear(), 2024);
	EXPECT_EQ(Date.GetMonth(), 2);
	EXPECT_EQ(Date.GetDay(), 29);
	EXPECT_EQ(Date.GetHour(), 13);
	EXPECT_EQ(Date.GetHour12(), 1);
	EXPECT_EQ(Date.GetMinute(), 45);
	EXPECT_EQ(Date.GetSecond(), 30);
	EXPECT_EQ(Date.GetMillisecond(), 250);
	EXPECT_EQ(Date.GetDayOfWeek(), EDayOfWeek::Thursday);
	EXPECT_EQ(Date.GetDayOfYear(), 60);
	EXPECT_FALSE(Date.IsMorning());
	EXPECT_EQ(Date.GetDate(), FDateTime(2024, 2, 29));
	// The time of day is a span since midnight, so the 250 ms of the date appear here as
	// 250,000,000 ns.
	EXPECT_EQ(Date.GetTimeOfDay(), FTimespan(0, 13, 45, 30, 250000000));
	// Midnight is hour 0 but must read as 12, not 0, on the 12-hour clock.
	EXPECT_EQ(FDateTime(2024, 1, 1).GetHour12(), 12);

	// Ticks count from midnight on 1 January of year 1, which is a Monday in this calendar.
	// Weekday and Unix time conversions rest on that origin.
	EXPECT_EQ(FDateTime(1, 1, 1).GetTicks(), 0);
	EXPECT_EQ(FDateTime(1, 1, 1).GetDayOfWeek(), EDayOfWeek::Monday);
	EXPECT_EQ(FDateTime::MaxValue().GetYear(), 9999);
	EXPECT_EQ(FDateTime::MaxValue().GetMonth(), 12);
	EXPECT_EQ(FDateTime::MaxValue().GetDay(), 31);
	// From year 1 to 1970 there are 719,162 days; times 864,000,000,000 ticks a day, that is the
	// distance between the tick origin and the Unix epoch.
	EXPECT_EQ(FDateTime(1970, 1, 1).GetTicks(), 621355968000000000LL);
}

TEST(DateTimeTest, LeapYearsAndValidation)
{
	// 2000 is a leap year because 400 divides it; 1900 is not, because 100 divides it and 400 does
	// not.
	EXPECT_TRUE(FDateTime::IsLeapYear(2000));
	EXPECT_FALSE(FDateTime::IsLeapYear(1900));
	EXPECT_TRUE(FDateTime::IsLeapYear(2024));
	EXPECT_EQ(FDateTime::DaysInYear(2023), 365);
	EXPECT_EQ(FDateTime::DaysInMonth(2023, 2), 28);
	EXPECT_EQ(FDateTime::DaysInMonth(2024, 2), 29);
	// A month outside 1 to 12 has zero days, so a day check against this count refuses any day in
	// it.
	EXPECT_EQ(FDateTime::DaysInMonth(2024, 13), 0);
	// These cases mark the edges of the valid ranges: years 1 to 9999, hours up to 23 and
	// milliseconds up to 999, with the day checked against the length of that month in that year.
	EXPECT_TRUE(FDateTime::Validate(2024, 2, 29, 23, 59, 59, 999));
	EXPECT_FALSE(FDateTime::Validate(2023, 2, 29, 0, 0, 0, 0));
	EXPECT_FALSE(FDateTime::Validate(0, 1, 1, 0, 0, 0, 0));
	EXPECT_FALSE(FDateTime::Validate(10000, 1, 1, 0, 0, 0, 0));
	EXPECT_FALSE(FDateTime::Validate(2024, 1, 1, 24, 0, 0, 0));
	EXPECT_FALSE(FDateTime::Validate(2024, 1, 1, 0, 0, 0, 1000));
	// An invalid date does not crash; it gives the earliest time.
	EXPECT_EQ(FDateTime(2023, 2, 30), FDateTime::MinValue());
}

TEST(DateTimeTest, UnixAndJulian)
{
	EXPECT_EQ(FDateTime(1970, 1, 1).ToUnixTimestamp(), 0);
	EXPECT_EQ(FDateTime(2001, 9, 9, 1, 46, 40).ToUnixTimestamp(), 1000000000);
	EXPECT_EQ(FDateTime::FromUnixTimestamp(1000000000), FDateTime(2001, 9, 9, 1, 46, 40));
	// Times before 1970 are negative: 86,400 seconds back is exactly one day earlier.
	EXPECT_EQ(FDateTime::FromUnixTimestamp(-86400), FDateTime(1969, 12, 31));
	// Julian days begin at noon, so noon on 1 January 2000 is a whole number. GetJulianDay()
	// leaves out the time of day and gives the value for that date's midnight, half a day less.
	EXPECT_DOUBLE_EQ(FDateTime(2000, 1, 1, 12).ToJulianDay(), 2451545.0);
	EXPECT_DOUBLE_EQ(FDateTime(2000, 1, 1, 12).GetJulianDay(), 2451544.5);
	EXPECT_EQ(FDateTime::FromJulianDay(2451545.0), FDateTime(2000, 1, 1, 12));
	// The difference counts the leap day: 28 February to 1 March 2024 is two days, where a common
	// year would give one.
	EXPECT_EQ(FDateTime(2024, 3, 1) - FDateTime(2024, 2, 28), FTimespan(2, 0, 0, 0));
	EXPECT_EQ(FDateTime(2024, 12, 31, 23) + FTimespan(2, 0, 0), FDateTime(2025, 1, 1, 1));
}

TEST(DateTimeTest, ToStringFormats)
{
	// Month, day, hour, minute and second are all single digits here, so a form that pads with
	// zeros can be told from one that does not.
	const FDateTime Morning(2025, 3, 5, 9, 7, 3, 42);   // Wednesday
	const FDateTime Evening(1999, 12, 31, 23, 59, 58, 7); // Friday
	// A null Format stands for the call without a format, which has its own default layout.
	struct FCase { const FDateTime* Date; const TCHAR* Format; const char* Expected; };
	// Several letters differ just in padding or case: %d gives 05 but %e gives 5, %h gives 09 but
	// %l gives 9, and %p gives AM but %P gives am. Both %j and %D give the three-digit day of the
	// year, 31 + 28 + 5 = 064. An unknown letter is written without its percent sign, and a lone
	// percent at the end is kept.
	const FCase Cases[] = {
		{&Morning, nullptr, "2025.03.05-09.07.03"},
		{&Morning, TEXT("%a %A %w"), "Wed Wednesday 3"},
		{&Morning, TEXT("%y %Y %b %B %m"), "25 2025 Mar March 03"},
		{&Morning, TEXT("%d %e %j %D"), "05 5 064 064"},
		{&Morning, TEXT("%H %I %h %l %p %P"), "09 09 09 9 AM am"},
		{&Morning, TEXT("%M:%S.%s"), "07:03.042"},
		{&Morning, TEXT("%b %d"), "Mar 05"},
		{&Evening, TEXT("%H %h %l %p %P"), "23 11 11 PM pm"},
		{&Evening, TEXT("%a %A %w %j"), "Fri Friday 5 365"},
		{&Evening, TEXT("100%% %q"), "100% q"},
		{&Evening, TEXT("trailing %"), "trailing %"},
	};
	for (const FCase& Case : Cases)
	{
		const FString Text = Case.Format ? Case.Date->ToString(Case.Format) : Case.Date->ToString();
		EXPECT_EQ(Utf8(Text), Case.Expected);
	}
	EXPECT_EQ(Utf8(FDateTime(2000, 1, 1).ToString(TEXT("%t"))), "630822816000000000");
	EXPECT_EQ(Utf8(Morning.ToIso8601()), "2025-03-05T09:07:03.042Z");
	EXPECT_EQ(Utf8(FDateTime(1994, 11, 6, 8, 49, 37).ToHttpDate()), "Sun, 06 Nov 1994 08:49:37 GMT");
}

TEST(DateTimeTest, ParseEngineForm)
{
	struct FCase { const char* Text; FDateTime Expected; };
	// The last number is a count of milliseconds, not a decimal fraction, so "45.5" means 45 s and
	// 5 ms. ParseIso8601 differs here. Either date separator is accepted, and spaces around the
	// parts are skipped.
	const FCase Good[] = {
		{"2025.03.05-12.30.45", FDateTime(2025, 3, 5, 12, 30, 45)},
		{"2025.03.05-12.30.45.250", FDateTime(2025, 3, 5, 12, 30, 45, 250)},
		{"2025-03-05 00:00:00", FDateTime(2025, 3, 5)},
		{"2025-03-05 12:30:45.5", FDateTime(2025, 3, 5, 12, 30, 45, 5)},
		{"2024.12.25-00.00.00", FDateTime(2024, 12, 25)},
		{"  2024 - 02 - 29   23:59:59 ", FDateTime(2024, 2, 29, 23, 59, 59)},
	};
	for (const FCase& Case : Good)
	{
		FDateTime Out;
		ASSERT_TRUE(FDateTime::Parse(Wide(Case.Text), Out)) << Case.Text;
		EXPECT_EQ(Out, Case.Expected) << Case.Text;
	}
	// Besides missing or surplus fields, these cover fields that are well formed but out of range,
	// such as month 13 or 29 February in a common year, and the ISO form with its T, which belongs
	// to ParseIso8601.
	const char* Bad[] = {
		"", "2025.03.05", "2025.03.05-12.30", "2025.03.05-12.30.45.250.1", "2025.13.05-00.00.00",
		"2023.02.29-00.00.00", "2025.03.05-24.00.00", "2025.03.05-12.60.00", "2025.03.05-12.30.45.1000",
		"garbage text that is long", "2025-03-05T12:30:45",
	};
	for (const char* Text : Bad)
	{
		// Starting from a known date shows that a failed Parse leaves the output as it was, so a
		// caller can preset a default.
		FDateTime Out(2000, 1, 1);
		EXPECT_FALSE(FDateTime::Parse(Wide(Text), Out)) << Text;
		EXPECT_EQ(Out, FDateTime(2000, 1, 1)) << Text;
	}
	// The default text form reads back.
	const FDateTime Now = FDateTime(2031, 7, 8, 9, 10, 11);
	// The date has whole seconds because the default form writes no milliseconds; any would be
	// lost on the way.
	FDateTime Back;
	ASSERT_TRUE(FDateTime::Parse(Now.ToString(), Back));
	EXPECT_EQ(Back, Now);
}

TEST(DateTimeTest, ParseIso8601)
{
	struct FCase { const char* Text; FDateTime Expected; };
	// The result is in UTC, so an offset is subtracted: 12:30:45+02:00 becomes 10:30:45, and
	// 12:30:45-05:30 becomes 18:00:45. The digits after the point are a true fraction, so ".1" is
	// 100 ms, and digits finer than a tick are dropped: .123456789 gives 1234567 ticks. Applying
	// the offset can change the day and even the year, as the last case shows.
	const FCase Good[] = {
		{"2025-03-05", FDateTime(2025, 3, 5)},
		{"2025-03-05T12:30:45", FDateTime(2025, 3, 5, 12, 30, 45)},
		{"2025-03-05T12:30:45Z", FDateTime(2025, 3, 5, 12, 30, 45)},
		{"2025-03-05T12:30:45.1Z", FDateTime(2025, 3, 5, 12, 30, 45, 100)},
		{"2025-03-05T12:30:45.123456789Z", FDateTime(2025, 3, 5, 12, 30, 45) + FTimespan(1234567)},
		{"2025-03-05T12:30:45+02:00", FDateTime(2025, 3, 5, 10, 30, 45)},
		{"2025-03-05T12:30:45-05:30", FDateTime(2025, 3, 5, 18, 0, 45)},
		{"2025-03-05T12:30:45+0130", FDateTime(2025, 3, 5, 11, 0, 45)},
		{"2025-03-05T12:30:45-00:30", FDateTime(2025, 3, 5, 13, 0, 45)},
		{"2025-03-05T12:30:45+01", FDateTime(2025, 3, 5, 11, 30, 45)},
		{"2025-01-01T00:30:00+01:00", FDateTime(2024, 12, 31, 23, 30)},
	};
	for (const FCase& Case : Good)
	{
		FDateTime Out;
		// ParseIso8601 takes a raw character pointer, so the string that owns the characters has
		// to live through the call.
		const FString Text = Wide(Case.Text);
		ASSERT_TRUE(FDateTime::ParseIso8601(*Text, Out)) << Case.Text;
		EXPECT_EQ(Out, Case.Expected) << Case.Text;
	}
	// A date alone is enough, but once there is a T the time needs its seconds. An offset needs
	// two-digit hours and, if given, two-digit minutes. The first moment of year 1 with offset
	// +01:00 is refused because its UTC time would fall before tick 0.
	const char* Bad[] = {
		"", "2025", "2025-03", "2025-02-30", "2025-03-05T", "2025-03-05T12:30", "2025-03-05T25:00:00Z",
		"2025-03-05T12:30:45.Z", "2025-03-05T12:30:45+2", "2025-03-05T12:30:45+02:0", "2025-03-05T12:30:45X",
		"2025-03-05 12:30:45", "2025-03-05T12:30:45Zjunk", "0001-01-01T00:00:00+01:00", "20250305",
	};
	for (const char* Text : Bad)
	{
		FDateTime Out;
		const FString Wrapped = Wide(Text);
		EXPECT_FALSE(FDateTime::ParseIso8601(*Wrapped, Out)) << Text;
	}
	FDateTime Out;
	EXPECT_FALSE(FDateTime::ParseIso8601(nullptr, Out));
	// A space in place of the T is what sets the two parsers apart: ParseIso8601 refuses it above,
	// ParseRfc3339 accepts it.
	const FString Rfc = Wide("2025-03-05 12:30:45Z");
	EXPECT_TRUE(FDateTime::ParseRfc3339(*Rfc, Out));
	EXPECT_EQ(Out, FDateTime(2025, 3, 5, 12, 30, 45));
	// ToIso8601 reads back.
	const FDateTime Moment(2020, 6, 30, 1, 2, 3, 456);
	const FString Iso = Moment.ToIso8601();
	ASSERT_TRUE(FDateTime::ParseIso8601(*Iso, Out));
	EXPECT_EQ(Out, Moment);
}

TEST(DateTimeTest, ParseHttpDate)
{
	const FDateTime Expected(1994, 11, 6, 8, 49, 37);
	// HTTP allows three layouts: the fixed-length one, the older one with a full weekday name and
	// hyphens, and the C asctime one, whose day is padded with a space. A zero-padded day and a
	// four-digit year with hyphens are accepted too.
	for (const char* Text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994",
			 "Sun Nov 06 08:49:37 1994", "Sunday, 06-Nov-1994 08:49:37 GMT"})
	{
		FDateTime Out;
		ASSERT_TRUE(FDateTime::ParseHttpDate(Wide(Text), Out)) << Text;
		EXPECT_EQ(Out, Expected) << Text;
	}
	FDateTime Out;
	// A two-digit year gets its century from its value: 94 above is read as 1994, but 15 is read
	// as 2015.
	ASSERT_TRUE(FDateTime::ParseHttpDate(Wide("Thursday, 01-Jan-15 00:00:00 GMT"), Out));
	EXPECT_EQ(Out, FDateTime(2015, 1, 1));
	// GMT is required in the layouts that carry a zone, names must be known, hours need two
	// digits, and the day must exist in its month.
	for (const char* Bad : {"", "Sun, 06 Nov 1994 08:49:37", "Sun, 06 Nov 1994 08:49:37 PST", "Sun, 31 Feb 1994 08:49:37 GMT",
			 "Sun, 06 Foo 1994 08:49:37 GMT", "Xyz, 06 Nov 1994 08:49:37 GMT", "Sun, 06 Nov 1994 8:49:37 GMT",
			 "Sun Nov  6 08:49:37", "Sunday, 06-Nov 08:49:37 GMT", "Sun, 06 Nov 1994 08:49:37 GMT extra words"})
	{
		EXPECT_FALSE(FDateTime::ParseHttpDate(Wide(Bad), Out)) << Bad;
	}
	// ToHttpDate reads back.
	const FDateTime Moment(2023, 4, 5, 6, 7, 8);
	ASSERT_TRUE(FDateTime::ParseHttpDate(Moment.ToHttpDate(), Out));
	EXPECT_EQ(Out, Moment);
}

// Each clock test uses this fixture, because the manual clock is global and would otherwise stay
// on for whatever test runs next.
class ManualClockTest : public ::testing::Test
{
protected:
	// GoogleTest runs this even when a failed ASSERT has ended the test body early, so the real
	// clock comes back in that case too.
	void TearDown() override { FPlatformTime::DisableManualClock(); }
};

TEST_F(ManualClockTest, SecondsAndUtcMoveTogether)
{
	const FDateTime Start(2025, 6, 1, 12, 0, 0);
	FPlatformTime::EnableManualClock(100.0, Start);
	EXPECT_TRUE(FPlatformTime::IsManualClock());
	EXPECT_EQ(FPlatformTime::Seconds(), 100.0);
	EXPECT_EQ(FDateTime::UtcNow(), Start);

	// Quarters are exact in binary floating point, so four steps of 0.25 add up to exactly 1 and
	// the plain equality below holds.
	for (int32 Step = 0; Step < 4; ++Step)
	{
		FPlatformTime::AdvanceManualClock(0.25);
	}
	EXPECT_EQ(FPlatformTime::Seconds(), 101.0);
	EXPECT_EQ(FDateTime::UtcNow(), Start + FTimespan::FromSeconds(1));

	// A jump moves both clocks, as an advance does: 101 + 3600 = 3701 s, which is one hour and one
	// second after Start in UTC.
	FPlatformTime::JumpManualClock(3600.0);
	EXPECT_EQ(FDateTime::UtcNow(), Start + FTimespan(1, 0, 1));
	// Cycles64() follows the manual clock too, at ten million cycles a second.
	EXPECT_EQ(FPlatformTime::Cycles64(), uint64(3701.0 * 1e7));

	// Setting the seconds may also take time backwards. UTC follows by the same amount and lands
	// 0.5 s after Start, as 100.5 is 0.5 above the starting 100.
	FPlatformTime::SetManualClockSeconds(100.5);
	EXPECT_EQ(FPlatformTime::Seconds(), 100.5);
	EXPECT_EQ(FDateTime::UtcNow(), Start + FTimespan::FromMilliseconds(500));

	// Local time keeps the system's offset from the driven UTC time.
	const FDateTime Utc = FDateTime::UtcNow();
	// The manual clock stands still between calls, so the difference is exactly the local offset
	// with no elapsed time mixed in. That is why it can be tested as whole minutes.
	const FTimespan Offset = FDateTime::Now() - Utc;
	EXPECT_EQ(Offset.GetTicks() % ETimespan::TicksPerMinute, 0);
	EXPECT_LE(Offset.GetDuration(), FTimespan(14, 0, 0));
	FPlatformTime::AdvanceManualClock(10.0);
	EXPECT_EQ(FDateTime::Now() - FDateTime::UtcNow(), Offset);
	EXPECT_EQ(FDateTime::Today(), FDateTime::Now().GetDate());
}

// The system's time set ahead or back moves the wall clock alone, as a time-out measured on Seconds()
// must not notice.
TEST_F(ManualClockTest, AStepOfTheWallClockLeavesTheSteadySecondsAlone)
{
	const FDateTime Start(2025, 6, 1, 12, 0, 0);
	FPlatformTime::EnableManualClock(100.0, Start);
	FPlatformTime::StepManualWallClock(-90.0);
	EXPECT_EQ(FPlatformTime::Seconds(), 100.0);
	EXPECT_EQ(FDateTime::UtcNow(), Start - FTimespan::FromSeconds(90));
	// A later advance builds on the stepped wall clock rather than undoing the step: -90 s plus 1
	// s leaves UTC 89 s behind Start.
	FPlatformTime::AdvanceManualClock(1.0);
	EXPECT_EQ(FPlatformTime::Seconds(), 101.0);
	EXPECT_EQ(FDateTime::UtcNow(), Start - FTimespan::FromSeconds(89));
}

TEST_F(ManualClockTest, RealClockIsMonotonicAndReturnsAfterDisable)
{
	const double A = FPlatformTime::Seconds();
	const double B = FPlatformTime::Seconds();
	// Two readings taken close together may be equal, so the check is not for a strict increase.
	EXPECT_LE(A, B);
	FPlatformTime::EnableManualClock(5.0, FDateTime(2000, 1, 1));
	EXPECT_EQ(FPlatformTime::Seconds(), 5.0);
	FPlatformTime::DisableManualClock();
	EXPECT_FALSE(FPlatformTime::IsManualClock());
	// The seconds must come from the real clock again and not run on from the manual 5.0.
	EXPECT_GE(FPlatformTime::Seconds(), B);
	// This needs the machine's own clock to be set later than 2020.
	EXPECT_GT(FDateTime::UtcNow(), FDateTime(2020, 1, 1));
	// A thousand of the units taken here make one millisecond, so each is a microsecond.
	EXPECT_NEAR(FPlatformTime::ToMilliseconds(1000), 1.0, 1e-12);

	TCHAR Buffer[32];
	FPlatformTime::EnableManualClock(0.0, FDateTime(2025, 1, 2, 3, 4, 5));
	FPlatformTime::StrTimestamp(Buffer, UE_ARRAY_COUNT(Buffer));
	// Just the length is checked: 8 characters of date, a space and 8 of time. The buffer of 32
	// leaves room for the terminator.
	EXPECT_EQ(FString(Buffer).Len(), 17); // "MM/DD/YY HH:MM:SS"
}

TEST_F(ManualClockTest, StartedAtTheRealReadingWholeSecondStepsMeetTheirLimitsExactly)
{
	// UTC is read before the seconds, so the manual clock's own real readings come after both.
	const FDateTime RealUtc = FDateTime::UtcNow();
	const double Real = FPlatformTime::Seconds();
	// Without arguments the manual clock starts from the real time, with the seconds moved up to a
	// whole number.
	FPlatformTime::EnableManualClock();
	const double Start = FPlatformTime::Seconds();
	EXPECT_EQ(Start, std::ceil(Start));
	EXPECT_GE(Start, Real);
	// UTC is moved forward by the same rounding, so the two readings stay in step (unmoved, UTC
	// would trail Start - Real by the rounding).
	const FTimespan UtcAhead = FDateTime::UtcNow() - RealUtc;
	// If Real were 3968.9 and Start 3969, UTC would have to be at least 0.099 s ahead. The wide
	// upper limit leaves room for a slow machine between the readings.
	EXPECT_GE(UtcAhead.GetTotalSeconds(), Start - Real - 0.001);
	EXPECT_LT(UtcAhead.GetTotalSeconds(), Start - Real + 60.0);

	// A limit of a minute, stepped to from a point two minutes on, is met exactly: from a start of
	// 3968.9 the difference of the two sums would be 59.999999999999545.
	FPlatformTime::AdvanceManualClock(120.0);
	// Whole numbers of this size add without rounding in a double: from 3969 the two readings are
	// 4089 and 4149, exactly 60 apart.
	const double When = FPlatformTime::Seconds();
	FPlatformTime::AdvanceManualClock(60.0);
	EXPECT_EQ(FPlatformTime::Seconds() - When, 60.0);
}
