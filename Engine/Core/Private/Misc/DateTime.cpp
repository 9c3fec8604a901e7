/*
 * Converts between tick counts and calendar dates, and formats and parses dates as text. A date is
 * one count of ticks since 0001-01-01; DaysFromCivil and CivilFromDays translate its whole days to
 * and from year, month and day. The ISO and HTTP parsers split their text into numbers and finish
 * in MakeChecked, which checks the ranges and applies the zone offset. Parsers write their result
 * only on success. The value itself carries no time zone, so callers must know whether it is UTC
 * or local.
 */
#include "Misc/DateTime.h"
#include "Misc/UnixEpoch.h"

#include "HAL/PlatformTime.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace
{
	using UE::Core::Private::UnixEpochTicks;
	// Days from 0001-01-01 to 1970-01-01.
	constexpr int64 UnixEpochDays = 719162;

	// Fixed English names, used for both formatting and parsing, so the system's locale has no
	// effect.
	const char* const ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
	const char* const LongMonthNames[12] = {"January", "February", "March", "April", "May", "June", "July", "August",
		"September", "October", "November", "December"};
	// Indexed by EDayOfWeek (Monday first).
	const char* const ShortDayNames[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
	const char* const LongDayNames[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

	int64 DaysBeforeYear(int64 Year)
	{
		// Counts the full years before Year, so year 1 gives 0. For 1970, Y is 1969 and the sum is
		// 718685 + 492 - 19 + 4 = 719162, which is UnixEpochDays.
		const int64 Y = Year - 1;
		return Y * 365 + Y / 4 - Y / 100 + Y / 400;
	}

	int64 DaysFromCivil(int32 Year, int32 Month, int32 Day)
	{
		// Month is used as the index, so entry 0 is only a filler and callers must have checked
		// that the month is 1 to 12.
		static const int32 DaysBeforeMonth[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
		int64 Days = DaysBeforeYear(Year) + DaysBeforeMonth[Month] + (Day - 1);
		// The table is for common years; from March on, a leap year has one day more. 2000-03-01
		// gives 730119 + 59 + 0 + 1 = 730179.
		if (Month > 2 && FDateTime::IsLeapYear(Year))
		{
			++Days;
		}
		return Days;
	}

	// Converts days since 0001-01-01 to a civil date (days since 1970 through the era algorithm).
	void CivilFromDays(int64 DaysSince0001, int32& OutYear, int32& OutMonth, int32& OutDay)
	{
		// Moves the origin to 0000-03-01. With years that start in March the leap day comes last
		// and does not disturb the month lengths. Day 0 (0001-01-01) gives 306.
		const int64 Z = DaysSince0001 - UnixEpochDays + 719468;
		// The calendar repeats every 400 years, or 146097 days. The adjustment for negative values
		// makes the division round down.
		const int64 Era = (Z >= 0 ? Z : Z - 146096) / 146097;
		const int64 Doe = Z - Era * 146097;
		// The year within the era, 0 to 399. The terms take out the leap days, so that the last
		// day of a leap cycle does not slip into the next year.
		const int64 Yoe = (Doe - Doe / 1460 + Doe / 36524 - Doe / 146096) / 365;
		const int64 Doy = Doe - (365 * Yoe + Yoe / 4 - Yoe / 100);
		// Months counted from March as 0; from there, every five months have 153 days. For 306
		// this gives 1532 / 153 = 10, and the next line gives day 306 - 306 + 1 = 1.
		const int64 Mp = (5 * Doy + 2) / 153;
		const int64 D = Doy - (153 * Mp + 2) / 5 + 1;
		const int64 M = Mp < 10 ? Mp + 3 : Mp - 9;
		// January and February belong to the March-based year before, hence the extra one. In the
		// example, month 10 becomes January and year 0 becomes 1.
		OutYear = int32(Yoe + Era * 400 + (M <= 2 ? 1 : 0));
		OutMonth = int32(M);
		OutDay = int32(D);
	}

	void AppendAscii(std::u16string& Out, const char* Text)
	{
		while (*Text)
		{
			Out.push_back(char16_t(*Text++));
		}
	}

	void AppendNumber(std::u16string& Out, const char* Format, long long Value)
	{
		char Buf[32];
		std::snprintf(Buf, sizeof(Buf), Format, Value);
		AppendAscii(Out, Buf);
	}

	bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }
	// Folds A to Z only; other letters must match exactly.
	char16_t ToLowerAscii(char16_t C) { return (C >= u'A' && C <= u'Z') ? char16_t(C + 32) : C; }

	bool EqualsNoCase(std::u16string_view A, const char* B)
	{
		size_t I = 0;
		for (; I < A.size(); ++I)
		{
			// The test for B's end comes first, so a longer A never reads past it.
			if (B[I] == '\0' || ToLowerAscii(A[I]) != ToLowerAscii(char16_t(B[I])))
			{
				return false;
			}
		}
		// B must end here too, otherwise "Mon" would match "Monday".
		return B[I] == '\0';
	}

	// Reads between MinDigits and MaxDigits decimal digits at Pos.
	bool ReadDigits(std::u16string_view S, size_t& Pos, size_t MinDigits, size_t MaxDigits, int32& Out)
	{
		size_t Count = 0;
		int32 Value = 0;
		// Callers ask for at most four digits, so Value cannot overflow.
		while (Pos < S.size() && IsDigit(S[Pos]) && Count < MaxDigits)
		{
			Value = Value * 10 + int32(S[Pos] - u'0');
			++Pos;
			++Count;
		}
		Out = Value;
		// A further digit is a failure: "123" read with a maximum of 2 is refused rather than
		// leaving the "3" behind. Pos and Out have changed even then, so a caller that wants to
		// retry must keep its own start.
		return Count >= MinDigits && !(Pos < S.size() && IsDigit(S[Pos]));
	}

	// Pos stays put on a mismatch, so this also serves to test for an optional character.
	bool Expect(std::u16string_view S, size_t& Pos, char16_t C)
	{
		if (Pos < S.size() && S[Pos] == C)
		{
			++Pos;
			return true;
		}
		return false;
	}

	// The engine's lenient integer reading: optional sign and leading digits, 0 when there are none.
	int32 LenientAtoi(std::u16string_view S)
	{
		size_t Pos = 0;
		bool bNegative = false;
		if (Pos < S.size() && (S[Pos] == u'+' || S[Pos] == u'-'))
		{
			bNegative = S[Pos] == u'-';
			++Pos;
		}
		int64 Value = 0;
		while (Pos < S.size() && IsDigit(S[Pos]))
		{
			// Once the value is this large, further digits are skipped without being added. That
			// keeps the int64 from overflowing, and the result is cut to INT32_MAX below anyway.
			if (Value < 100000000000LL)
			{
				Value = Value * 10 + int64(S[Pos] - u'0');
			}
			++Pos;
		}
		if (Value > INT32_MAX)
		{
			Value = INT32_MAX;
		}
		return int32(bNegative ? -Value : Value);
	}

	bool MakeChecked(int32 Y, int32 Mo, int32 D, int32 H, int32 Mi, int32 S, int64 FractionTicks, int64 OffsetMinutes,
		FDateTime& Out)
	{
		// Checked first, because the FDateTime constructor turns bad fields into tick 0 instead of
		// reporting them.
		if (!FDateTime::Validate(Y, Mo, D, H, Mi, S, 0))
		{
			return false;
		}
		// The offset is subtracted to reach UTC: 12:00 at +02:00 becomes 10:00.
		const int64 Ticks = FDateTime(Y, Mo, D, H, Mi, S).GetTicks() + FractionTicks - OffsetMinutes * ETimespan::TicksPerMinute;
		// An offset can push a valid date out of range: 0001-01-01T00:00:00+01:00 would lie before
		// tick 0.
		if (Ticks < 0 || Ticks > FDateTime::MaxValue().GetTicks())
		{
			return false;
		}
		Out = FDateTime(Ticks);
		return true;
	}

	bool ParseIsoLike(std::u16string_view S, bool bAllowBlankSeparator, FDateTime& Out)
	{
		size_t Pos = 0;
		int32 Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
		int64 FractionTicks = 0;
		int64 OffsetMinutes = 0;
		if (!ReadDigits(S, Pos, 4, 4, Year) || !Expect(S, Pos, u'-') || !ReadDigits(S, Pos, 1, 2, Month) ||
			!Expect(S, Pos, u'-') || !ReadDigits(S, Pos, 1, 2, Day))
		{
			return false;
		}
		// A date alone is accepted and means midnight. Once a separator follows, hours, minutes
		// and seconds are all required.
		if (Pos < S.size())
		{
			const char16_t Sep = S[Pos];
			if (!(Sep == u'T' || Sep == u't' || (bAllowBlankSeparator && Sep == u' ')))
			{
				return false;
			}
			++Pos;
			if (!ReadDigits(S, Pos, 1, 2, Hour) || !Expect(S, Pos, u':') || !ReadDigits(S, Pos, 1, 2, Minute) ||
				!Expect(S, Pos, u':') || !ReadDigits(S, Pos, 1, 2, Second))
			{
				return false;
			}
			if (Pos < S.size() && (S[Pos] == u'.' || S[Pos] == u','))
			{
				++Pos;
				const size_t Start = Pos;
				// Each digit is worth a tenth of the one before: ".25" adds two tenths and then
				// five hundredths of TicksPerSecond.
				int64 Scale = ETimespan::TicksPerSecond;
				while (Pos < S.size() && IsDigit(S[Pos]))
				{
					// Digits finer than one tick are read and dropped.
					if (Scale > 1)
					{
						Scale /= 10;
						FractionTicks += int64(S[Pos] - u'0') * Scale;
					}
					++Pos;
				}
				// A point or comma needs at least one digit after it.
				if (Pos == Start)
				{
					return false;
				}
			}
			// Text without a zone keeps an offset of 0 and so is read like UTC.
			if (Pos < S.size())
			{
				const char16_t Zone = S[Pos];
				if (Zone == u'Z' || Zone == u'z')
				{
					++Pos;
				}
				else if (Zone == u'+' || Zone == u'-')
				{
					++Pos;
					int32 TzHour = 0, TzMinute = 0;
					const size_t ZoneStart = Pos;
					// Fails on "+0230" because a third digit follows. The retry from ZoneStart
					// then reads 230, which splits into 2 hours and 30 minutes.
					if (!ReadDigits(S, Pos, 2, 2, TzHour))
					{
						// "+hhmm" reads as four digits.
						size_t Retry = ZoneStart;
						int32 Four = 0;
						if (!ReadDigits(S, Retry, 4, 4, Four))
						{
							return false;
						}
						Pos = Retry;
						TzHour = Four / 100;
						TzMinute = Four % 100;
					}
					else if (Expect(S, Pos, u':'))
					{
						if (!ReadDigits(S, Pos, 2, 2, TzMinute))
						{
							return false;
						}
					}
					if (TzHour > 23 || TzMinute > 59)
					{
						return false;
					}
					OffsetMinutes = int64(TzHour) * 60 + TzMinute;
					if (Zone == u'-')
					{
						// "-05:30" becomes -330, and since MakeChecked subtracts it, the UTC time
						// is 330 minutes later.
						OffsetMinutes = -OffsetMinutes;
					}
				}
				else
				{
					return false;
				}
			}
			// Anything left after the zone makes the whole text invalid.
			if (Pos != S.size())
			{
				return false;
			}
		}
		return MakeChecked(Year, Month, Day, Hour, Minute, Second, FractionTicks, OffsetMinutes, Out);
	}

	std::u16string_view ViewOf(const FString& Str)
	{
		// The view points into the string's own memory, so the string must outlive it and all
		// tokens cut from it.
		return std::u16string_view(*Str, size_t(Str.Len()));
	}

	std::u16string_view ViewOf(const TCHAR* Str)
	{
		return Str ? std::u16string_view(Str) : std::u16string_view();
	}

	// Returns 1 to 12, or 0 for an unknown name, which callers test for.
	int32 MonthFromName(std::u16string_view Name)
	{
		for (int32 I = 0; I < 12; ++I)
		{
			if (EqualsNoCase(Name, ShortMonthNames[I]))
			{
				return I + 1;
			}
		}
		return 0;
	}

	bool IsDayName(std::u16string_view Name, bool bLong)
	{
		for (int32 I = 0; I < 7; ++I)
		{
			if (EqualsNoCase(Name, bLong ? LongDayNames[I] : ShortDayNames[I]))
			{
				return true;
			}
		}
		return false;
	}

	// Needs two digits in every place, so "8:49:37" is refused. Ranges are not checked here;
	// MakeChecked does that later.
	bool ParseClock(std::u16string_view S, int32& H, int32& M, int32& Sec)
	{
		size_t Pos = 0;
		return ReadDigits(S, Pos, 2, 2, H) && Expect(S, Pos, u':') && ReadDigits(S, Pos, 2, 2, M) &&
			Expect(S, Pos, u':') && ReadDigits(S, Pos, 2, 2, Sec) && Pos == S.size();
	}

	bool ParseNumber(std::u16string_view S, size_t MinDigits, size_t MaxDigits, int32& Out)
	{
		size_t Pos = 0;
		return ReadDigits(S, Pos, MinDigits, MaxDigits, Out) && Pos == S.size();
	}

	bool IsGmt(std::u16string_view S)
	{
		// Unlike the day and month names, the zone must be in capitals.
		return S == u"GMT" || S == u"UTC";
	}
}

FDateTime::FDateTime(int32 Year, int32 Month, int32 Day, int32 Hour, int32 Minute, int32 Second, int32 Millisecond)
	: Ticks(0)
{
	// Invalid fields leave Ticks at 0, which is 0001-01-01. Call Validate first where the
	// difference matters.
	if (!Validate(Year, Month, Day, Hour, Minute, Second, Millisecond))
	{
		return;
	}
	Ticks = DaysFromCivil(Year, Month, Day) * ETimespan::TicksPerDay + int64(Hour) * ETimespan::TicksPerHour +
		int64(Minute) * ETimespan::TicksPerMinute + int64(Second) * ETimespan::TicksPerSecond +
		int64(Millisecond) * ETimespan::TicksPerMillisecond;
}

FDateTime FDateTime::UtcNow()
{
	return FDateTime(FPlatformTime::UtcNowTicks());
}

FDateTime FDateTime::Now()
{
	// The clock is read once, so the offset belongs to the very moment it is added to.
	const int64 Utc = FPlatformTime::UtcNowTicks();
	return FDateTime(Utc + FPlatformTime::LocalOffsetSecondsAt(Utc) * ETimespan::TicksPerSecond);
}

FDateTime FDateTime::Today()
{
	return Now().GetDate();
}

int32 FDateTime::DaysInMonth(int32 Year, int32 Month)
{
	static const int32 Days[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
	// Guards the table below; no month has 0 days, so the result also marks a bad month.
	if (Month < 1 || Month > 12)
	{
		return 0;
	}
	return (Month == 2 && IsLeapYear(Year)) ? 29 : Days[Month];
}

int32 FDateTime::DaysInYear(int32 Year)
{
	return IsLeapYear(Year) ? 366 : 365;
}

bool FDateTime::IsLeapYear(int32 Year)
{
	// 2000 is a leap year and 1900 is not.
	return (Year % 4 == 0) && ((Year % 100 != 0) || (Year % 400 == 0));
}

bool FDateTime::Validate(int32 Year, int32 Month, int32 Day, int32 Hour, int32 Minute, int32 Second, int32 Millisecond)
{
	// The year and month are tested before DaysInMonth is called. Second 60 is refused, so leap
	// seconds cannot be expressed.
	return Year >= 1 && Year <= 9999 && Month >= 1 && Month <= 12 && Day >= 1 && Day <= DaysInMonth(Year, Month) &&
		Hour >= 0 && Hour <= 23 && Minute >= 0 && Minute <= 59 && Second >= 0 && Second <= 59 && Millisecond >= 0 &&
		Millisecond <= 999;
}

void FDateTime::GetDate(int32& OutYear, int32& OutMonth, int32& OutDay) const
{
	CivilFromDays(Ticks / ETimespan::TicksPerDay, OutYear, OutMonth, OutDay);
}

// Runs the whole calendar conversion, as do the month and day getters; GetDate gives all three for
// the price of one.
int32 FDateTime::GetYear() const
{
	int32 Y, M, D;
	GetDate(Y, M, D);
	return Y;
}

int32 FDateTime::GetMonth() const
{
	int32 Y, M, D;
	GetDate(Y, M, D);
	return M;
}

int32 FDateTime::GetDay() const
{
	int32 Y, M, D;
	GetDate(Y, M, D);
	return D;
}

int32 FDateTime::GetDayOfYear() const
{
	const int32 Year = GetYear();
	// The added one makes 1 January day 1, so 31 December is 365 or 366.
	return int32(Ticks / ETimespan::TicksPerDay - DaysBeforeYear(Year)) + 1;
}

// Hour 0 gives 12, 12 stays 12 and 13 gives 1.
int32 FDateTime::GetHour12() const
{
	const int32 Hour = GetHour();
	if (Hour < 1)
	{
		return 12;
	}
	return Hour > 12 ? Hour - 12 : Hour;
}

int64 FDateTime::ToUnixTimestamp() const
{
	// The division rounds towards zero, so half a second before 1970 gives 0, as does half a
	// second after.
	return (Ticks - UnixEpochTicks) / ETimespan::TicksPerSecond;
}

FDateTime FDateTime::FromUnixTimestamp(int64 UnixTime)
{
	// Saturate instead of overflowing for absurd inputs.
	const int64 MaxSeconds = (INT64_MAX - UnixEpochTicks) / ETimespan::TicksPerSecond;
	// The lowest time allowed lands on tick 0, so the result is never negative.
	const int64 MinSeconds = -UnixEpochTicks / ETimespan::TicksPerSecond;
	if (UnixTime > MaxSeconds)
	{
		UnixTime = MaxSeconds;
	}
	if (UnixTime < MinSeconds)
	{
		UnixTime = MinSeconds;
	}
	return FDateTime(UnixEpochTicks + UnixTime * ETimespan::TicksPerSecond);
}

double FDateTime::ToJulianDay() const
{
	// 1721425.5 is the Julian day of 0001-01-01 at midnight; the half is there because Julian days
	// begin at noon.
	return 1721425.5 + double(Ticks) / double(ETimespan::TicksPerDay);
}

FDateTime FDateTime::FromJulianDay(double JulianDay)
{
	// Adding a half before floor rounds to the nearest tick.
	const double T = std::floor((JulianDay - 1721425.5) * double(ETimespan::TicksPerDay) + 0.5);
	// Written as a negated test so that NaN, which fails every comparison, also ends here.
	if (!(T >= 0.0))
	{
		return MinValue();
	}
	// Compared as a double before the cast, since casting a value outside the int64 range is
	// undefined.
	if (T >= double(MaxValue().GetTicks()))
	{
		return MaxValue();
	}
	return FDateTime(int64(T));
}

double FDateTime::GetJulianDay() const
{
	// The integer division drops the time of day, so this is the value at midnight, whereas
	// ToJulianDay keeps the fraction.
	return 1721425.5 + double(Ticks / ETimespan::TicksPerDay);
}

FString FDateTime::ToString() const
{
	return ToString(TEXT("%Y.%m.%d-%H.%M.%S"));
}

FString FDateTime::ToString(const TCHAR* Format) const
{
	std::u16string Out;
	if (Format == nullptr)
	{
		return FString();
	}
	int32 Year, Month, Day;
	GetDate(Year, Month, Day);
	const int32 DayOfWeek = int32(GetDayOfWeek());
	while (*Format)
	{
		// A percent sign at the very end is copied as it is, which also keeps the code from
		// stepping past the terminator.
		if (*Format != u'%' || Format[1] == 0)
		{
			Out.push_back(*Format++);
			continue;
		}
		++Format;
		// Several letters differ from strftime: %s is milliseconds, %t the raw ticks, %D the day
		// of the year and %h the 12-hour clock. An unknown letter is written without its percent
		// sign, so "%%" gives "%".
		switch (*Format)
		{
		case u'a': AppendAscii(Out, ShortDayNames[DayOfWeek]); break;
		case u'A': AppendAscii(Out, LongDayNames[DayOfWeek]); break;
		// Counts from Sunday as 0, while DayOfWeek counts from Monday: Monday goes from 0 to 1 and
		// Sunday from 6 to 0.
		case u'w': AppendNumber(Out, "%lld", (DayOfWeek + 1) % 7); break;
		case u'y': AppendNumber(Out, "%02lld", Year % 100); break;
		case u'Y': AppendNumber(Out, "%04lld", Year); break;
		case u'b': AppendAscii(Out, ShortMonthNames[Month - 1]); break;
		case u'B': AppendAscii(Out, LongMonthNames[Month - 1]); break;
		case u'm': AppendNumber(Out, "%02lld", Month); break;
		case u'd': AppendNumber(Out, "%02lld", Day); break;
		case u'e': AppendNumber(Out, "%lld", Day); break;
		case u'j':
		case u'D': AppendNumber(Out, "%03lld", GetDayOfYear()); break;
		case u'H': AppendNumber(Out, "%02lld", GetHour()); break;
		case u'I':
		case u'h': AppendNumber(Out, "%02lld", GetHour12()); break;
		case u'l': AppendNumber(Out, "%lld", GetHour12()); break;
		case u'M': AppendNumber(Out, "%02lld", GetMinute()); break;
		case u'S': AppendNumber(Out, "%02lld", GetSecond()); break;
		case u's': AppendNumber(Out, "%03lld", GetMillisecond()); break;
		case u'p': AppendAscii(Out, IsMorning() ? "AM" : "PM"); break;
		case u'P': AppendAscii(Out, IsMorning() ? "am" : "pm"); break;
		case u't': AppendNumber(Out, "%lld", Ticks); break;
		default: Out.push_back(*Format); break;
		}
		++Format;
	}
	return FString(Out.c_str());
}

FString FDateTime::ToIso8601() const
{
	// The Z is plain text and nothing is converted, so the value must already be UTC.
	return ToString(TEXT("%Y-%m-%dT%H:%M:%S.%sZ"));
}

FString FDateTime::ToHttpDate() const
{
	// As with ToIso8601, "GMT" is only written, so the value must already be UTC.
	return ToString(TEXT("%a, %d %b %Y %H:%M:%S GMT"));
}

// Splits the text at dashes, points, colons and blanks into six or seven numbers, from year to
// millisecond. "2024.01.31-12.30.05" gives six, and the milliseconds stay 0.
bool FDateTime::Parse(const FString& DateTimeString, FDateTime& OutDateTime)
{
	const std::u16string_view S = ViewOf(DateTimeString);
	std::u16string_view Tokens[7];
	int32 NumTokens = 0;
	size_t Pos = 0;
	while (Pos < S.size())
	{
		auto IsSeparator = [](char16_t C) { return C == u'-' || C == u'.' || C == u':' || C == u' '; };
		while (Pos < S.size() && IsSeparator(S[Pos]))
		{
			++Pos;
		}
		if (Pos >= S.size())
		{
			break;
		}
		const size_t Start = Pos;
		while (Pos < S.size() && !IsSeparator(S[Pos]))
		{
			++Pos;
		}
		// An eighth part is refused here, before it could be written past the array.
		if (NumTokens == 7)
		{
			return false;
		}
		Tokens[NumTokens++] = S.substr(Start, Pos - Start);
	}
	if (NumTokens < 6)
	{
		return false;
	}
	int32 Values[7] = {0, 0, 0, 0, 0, 0, 0};
	for (int32 I = 0; I < NumTokens; ++I)
	{
		// Text without leading digits reads as 0. For a year, month or day that fails in Validate;
		// in a time field 0 is a valid value.
		Values[I] = LenientAtoi(Tokens[I]);
	}
	if (!Validate(Values[0], Values[1], Values[2], Values[3], Values[4], Values[5], Values[6]))
	{
		return false;
	}
	OutDateTime = FDateTime(Values[0], Values[1], Values[2], Values[3], Values[4], Values[5], Values[6]);
	return true;
}

bool FDateTime::ParseIso8601(const TCHAR* DateTimeString, FDateTime& OutDateTime)
{
	return ParseIsoLike(ViewOf(DateTimeString), false, OutDateTime);
}

// Differs from ParseIso8601 only in also taking a blank between date and time.
bool FDateTime::ParseRfc3339(const TCHAR* DateTimeString, FDateTime& OutDateTime)
{
	return ParseIsoLike(ViewOf(DateTimeString), true, OutDateTime);
}

// Splits the text at blanks and tells the three HTTP date forms apart by the number of parts: six,
// four or five.
bool FDateTime::ParseHttpDate(const FString& HttpDate, FDateTime& OutDateTime)
{
	const std::u16string_view S = ViewOf(HttpDate);
	std::u16string_view Tokens[7];
	int32 NumTokens = 0;
	size_t Pos = 0;
	while (Pos < S.size())
	{
		// Runs of blanks count as one, which the asctime form needs for days below 10, as in "Nov
		// 6".
		while (Pos < S.size() && S[Pos] == u' ')
		{
			++Pos;
		}
		if (Pos >= S.size())
		{
			break;
		}
		const size_t Start = Pos;
		while (Pos < S.size() && S[Pos] != u' ')
		{
			++Pos;
		}
		if (NumTokens == 7)
		{
			return false;
		}
		Tokens[NumTokens++] = S.substr(Start, Pos - Start);
	}

	int32 Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
	if (NumTokens == 6)
	{
		// RFC 1123: "Sun, 06 Nov 1994 08:49:37 GMT"
		const std::u16string_view DayName = Tokens[0];
		if (DayName.size() != 4 || DayName.back() != u',' || !IsDayName(DayName.substr(0, 3), false) ||
			!ParseNumber(Tokens[1], 1, 2, Day) || (Month = MonthFromName(Tokens[2])) == 0 ||
			!ParseNumber(Tokens[3], 4, 4, Year) || !ParseClock(Tokens[4], Hour, Minute, Second) || !IsGmt(Tokens[5]))
		{
			return false;
		}
	}
	else if (NumTokens == 4)
	{
		// RFC 850: "Sunday, 06-Nov-94 08:49:37 GMT"
		const std::u16string_view DayName = Tokens[0];
		const std::u16string_view Date = Tokens[1];
		// This form has the full day name, so its length varies. The shortest date, such as
		// "6-Nov-94", has 8 characters.
		if (DayName.size() < 2 || DayName.back() != u',' || !IsDayName(DayName.substr(0, DayName.size() - 1), true) ||
			Date.size() < 8 || !IsGmt(Tokens[3]) || !ParseClock(Tokens[2], Hour, Minute, Second))
		{
			return false;
		}
		const size_t Dash1 = Date.find(u'-');
		// A missing first dash is carried over as npos, so the one test below covers both dashes.
		const size_t Dash2 = Dash1 == std::u16string_view::npos ? Dash1 : Date.find(u'-', Dash1 + 1);
		if (Dash2 == std::u16string_view::npos || !ParseNumber(Date.substr(0, Dash1), 1, 2, Day) ||
			(Month = MonthFromName(Date.substr(Dash1 + 1, Dash2 - Dash1 - 1))) == 0)
		{
			return false;
		}
		const std::u16string_view YearText = Date.substr(Dash2 + 1);
		if (YearText.size() == 2 && ParseNumber(YearText, 2, 2, Year))
		{
			// Two-digit years below 50 fall in this century: 49 becomes 2049, 50 becomes 1950 and
			// 94 becomes 1994.
			Year += Year < 50 ? 2000 : 1900;
		}
		else if (!ParseNumber(YearText, 4, 4, Year))
		{
			return false;
		}
	}
	else if (NumTokens == 5)
	{
		// asctime: "Sun Nov  6 08:49:37 1994"
		if (!IsDayName(Tokens[0], false) || (Month = MonthFromName(Tokens[1])) == 0 || !ParseNumber(Tokens[2], 1, 2, Day) ||
			!ParseClock(Tokens[3], Hour, Minute, Second) || !ParseNumber(Tokens[4], 4, 4, Year))
		{
			return false;
		}
	}
	else
	{
		return false;
	}
	// The day name was only checked to be a name, not to fit the date. All three forms are read as
	// UTC, hence the offset of 0.
	return MakeChecked(Year, Month, Day, Hour, Minute, Second, 0, 0, OutDateTime);
}

void FPlatformTime::EnableManualClock(double StartSeconds, const FDateTime& StartUtc)
{
	EnableManualClockTicks(StartSeconds, StartUtc.GetTicks());
}
