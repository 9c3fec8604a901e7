// A date and time of day, counted in 100-nanosecond ticks since 0001-01-01 00:00:00 (proleptic
// Gregorian calendar), up to 9999-12-31 23:59:59.9999999.
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Templates/TypeHash.h"
#include "Misc/Timespan.h"

enum class EDayOfWeek : uint8
{
	Monday = 0,
	Tuesday,
	Wednesday,
	Thursday,
	Friday,
	Saturday,
	Sunday
};

enum class EMonthOfYear : uint8
{
	January = 1,
	February,
	March,
	April,
	May,
	June,
	July,
	August,
	September,
	October,
	November,
	December
};

struct CORE_API FDateTime
{
	constexpr FDateTime() : Ticks(0) {}
	constexpr explicit FDateTime(int64 InTicks) : Ticks(InTicks) {}
	// Values that do not form a valid date and time (see Validate) give MinValue().
	FDateTime(int32 Year, int32 Month, int32 Day, int32 Hour = 0, int32 Minute = 0, int32 Second = 0, int32 Millisecond = 0);

	static FDateTime UtcNow();
	// Local time of the system time zone.
	static FDateTime Now();
	// Start of the current local day.
	static FDateTime Today();
	static constexpr FDateTime MinValue() { return FDateTime(0); }
	static FDateTime MaxValue() { return FDateTime(3652059LL * ETimespan::TicksPerDay - 1); }

	static int32 DaysInMonth(int32 Year, int32 Month);
	static int32 DaysInYear(int32 Year);
	static bool IsLeapYear(int32 Year);
	static bool Validate(int32 Year, int32 Month, int32 Day, int32 Hour, int32 Minute, int32 Second, int32 Millisecond);

	FDateTime GetDate() const { return FDateTime(Ticks - Ticks % ETimespan::TicksPerDay); }
	FTimespan GetTimeOfDay() const { return FTimespan(Ticks % ETimespan::TicksPerDay); }
	void GetDate(int32& OutYear, int32& OutMonth, int32& OutDay) const;
	int32 GetYear() const;
	int32 GetMonth() const;
	EMonthOfYear GetMonthOfYear() const { return EMonthOfYear(GetMonth()); }
	int32 GetDay() const;
	EDayOfWeek GetDayOfWeek() const { return EDayOfWeek((Ticks / ETimespan::TicksPerDay) % 7); }
	int32 GetDayOfYear() const;
	int32 GetHour() const { return int32((Ticks / ETimespan::TicksPerHour) % 24); }
	int32 GetHour12() const;
	int32 GetMinute() const { return int32((Ticks / ETimespan::TicksPerMinute) % 60); }
	int32 GetSecond() const { return int32((Ticks / ETimespan::TicksPerSecond) % 60); }
	int32 GetMillisecond() const { return int32((Ticks / ETimespan::TicksPerMillisecond) % 1000); }
	bool IsMorning() const { return GetHour() < 12; }
	bool IsAfternoon() const { return !IsMorning(); }
	constexpr int64 GetTicks() const { return Ticks; }

	// Seconds since 1970-01-01 00:00:00 (rounded towards zero).
	int64 ToUnixTimestamp() const;
	static FDateTime FromUnixTimestamp(int64 UnixTime);
	// Julian day number of this moment, with the time of day as fraction (noon starts a day).
	double ToJulianDay() const;
	static FDateTime FromJulianDay(double JulianDay);
	// Julian day at the start (midnight) of this date.
	double GetJulianDay() const;
	double GetModifiedJulianDay() const { return GetJulianDay() - 2400000.5; }

	// "YYYY.MM.DD-hh.mm.ss"
	FString ToString() const;
	// Format characters after '%': a/A weekday name short/long, w weekday number (0 = Sunday),
	// y/Y year in 2/4 digits, b/B month name short/long, m month, d day (2 digits), e day,
	// j/D day of the year (3 digits), H hour 00-23, I/h hour 01-12, l hour 1-12, M minute, S second,
	// s milliseconds (3 digits), p/P AM|PM / am|pm, t ticks, %% a percent sign. Any other character
	// after '%' is written as it is.
	FString ToString(const TCHAR* Format) const;
	FString ToFormattedString(const TCHAR* Format) const { return ToString(Format); }
	// "YYYY-MM-DDThh:mm:ss.fffZ"
	FString ToIso8601() const;
	// "Sun, 06 Nov 1994 08:49:37 GMT"
	FString ToHttpDate() const;

	// Six or seven numbers separated by '-', '.', ':' or blanks: year, month, day, hour, minute,
	// second and optionally milliseconds ("2025.03.05-12.30.00", "2025-03-05 12:30:00.250").
	static bool Parse(const FString& DateTimeString, FDateTime& OutDateTime);
	// "YYYY-MM-DD" or "YYYY-MM-DDThh:mm:ss[.fraction][Z|+hh:mm|-hh:mm|+hhmm|+hh]"; offsets are
	// converted to UTC.
	static bool ParseIso8601(const TCHAR* DateTimeString, FDateTime& OutDateTime);
	// RFC 3339: like ParseIso8601, and a blank may stand for the 'T'.
	static bool ParseRfc3339(const TCHAR* DateTimeString, FDateTime& OutDateTime);
	// RFC 1123 "Sun, 06 Nov 1994 08:49:37 GMT", RFC 850 "Sunday, 06-Nov-94 08:49:37 GMT" and
	// asctime "Sun Nov  6 08:49:37 1994"; the result is UTC.
	static bool ParseHttpDate(const FString& HttpDate, FDateTime& OutDateTime);

	FDateTime operator+(const FTimespan& Other) const { return FDateTime(Ticks + Other.GetTicks()); }
	FDateTime operator-(const FTimespan& Other) const { return FDateTime(Ticks - Other.GetTicks()); }
	FTimespan operator-(const FDateTime& Other) const { return FTimespan(Ticks - Other.Ticks); }
	FDateTime& operator+=(const FTimespan& Other) { Ticks += Other.GetTicks(); return *this; }
	FDateTime& operator-=(const FTimespan& Other) { Ticks -= Other.GetTicks(); return *this; }

	constexpr bool operator==(const FDateTime& Other) const { return Ticks == Other.Ticks; }
	constexpr bool operator!=(const FDateTime& Other) const { return Ticks != Other.Ticks; }
	constexpr bool operator<(const FDateTime& Other) const { return Ticks < Other.Ticks; }
	constexpr bool operator<=(const FDateTime& Other) const { return Ticks <= Other.Ticks; }
	constexpr bool operator>(const FDateTime& Other) const { return Ticks > Other.Ticks; }
	constexpr bool operator>=(const FDateTime& Other) const { return Ticks >= Other.Ticks; }

	// The ticks as one 64-bit integer.
	friend FArchive& operator<<(FArchive& Ar, FDateTime& DateTime)
	{
		return Ar << DateTime.Ticks;
	}

	// Keyed as a 64-bit number (the halves' fold let anyone pick ticks of one hash).
	friend uint32 GetTypeHash(const FDateTime& DateTime) { return ::GetTypeHash(uint64(DateTime.Ticks)); }

private:
	int64 Ticks;
};

inline FString LexToString(const FDateTime& Value)
{
	return Value.ToString();
}
