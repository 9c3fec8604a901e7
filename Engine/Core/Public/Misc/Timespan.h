// A time interval counted in 100-nanosecond ticks.
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Templates/TypeHash.h"
#include "Serialization/Archive.h"

#include <cmath>
#include <cstdint>

namespace ETimespan
{
	inline constexpr int64 TicksPerMicrosecond = 10;
	inline constexpr int64 TicksPerMillisecond = 10000;
	inline constexpr int64 TicksPerSecond = 10000000;
	inline constexpr int64 TicksPerMinute = 600000000;
	inline constexpr int64 TicksPerHour = 36000000000LL;
	inline constexpr int64 TicksPerDay = 864000000000LL;
	inline constexpr int64 TicksPerWeek = 6048000000000LL;
	inline constexpr int64 TicksPerYear = 365 * TicksPerDay;
	inline constexpr int64 NanosecondsPerTick = 100;
	inline constexpr int64 MaxTicks = INT64_MAX;
	inline constexpr int64 MinTicks = INT64_MIN;
}

struct CORE_API FTimespan
{
	constexpr FTimespan() : Ticks(0) {}
	constexpr explicit FTimespan(int64 InTicks) : Ticks(InTicks) {}
	FTimespan(int32 Hours, int32 Minutes, int32 Seconds) { Assign(0, Hours, Minutes, Seconds, 0); }
	FTimespan(int32 Days, int32 Hours, int32 Minutes, int32 Seconds) { Assign(Days, Hours, Minutes, Seconds, 0); }
	FTimespan(int32 Days, int32 Hours, int32 Minutes, int32 Seconds, int32 FractionNano)
	{
		Assign(Days, Hours, Minutes, Seconds, FractionNano);
	}

	// Conversions from a count of units; the result is rounded to the nearest tick and saturates at
	// MinValue/MaxValue (NaN gives Zero).
	static FTimespan FromDays(double Days) { return FromUnits(Days, ETimespan::TicksPerDay); }
	static FTimespan FromHours(double Hours) { return FromUnits(Hours, ETimespan::TicksPerHour); }
	static FTimespan FromMinutes(double Minutes) { return FromUnits(Minutes, ETimespan::TicksPerMinute); }
	static FTimespan FromSeconds(double Seconds) { return FromUnits(Seconds, ETimespan::TicksPerSecond); }
	static FTimespan FromMilliseconds(double Milliseconds) { return FromUnits(Milliseconds, ETimespan::TicksPerMillisecond); }
	static FTimespan FromMicroseconds(double Microseconds) { return FromUnits(Microseconds, ETimespan::TicksPerMicrosecond); }

	static constexpr FTimespan Zero() { return FTimespan(0); }
	static constexpr FTimespan MaxValue() { return FTimespan(ETimespan::MaxTicks); }
	static constexpr FTimespan MinValue() { return FTimespan(ETimespan::MinTicks); }

	// Components; each carries the sign of the whole interval.
	int32 GetDays() const { return int32(Ticks / ETimespan::TicksPerDay); }
	int32 GetHours() const { return int32((Ticks / ETimespan::TicksPerHour) % 24); }
	int32 GetMinutes() const { return int32((Ticks / ETimespan::TicksPerMinute) % 60); }
	int32 GetSeconds() const { return int32((Ticks / ETimespan::TicksPerSecond) % 60); }
	int32 GetFractionMilli() const { return int32((Ticks % ETimespan::TicksPerSecond) / ETimespan::TicksPerMillisecond); }
	int32 GetFractionMicro() const { return int32((Ticks % ETimespan::TicksPerSecond) / ETimespan::TicksPerMicrosecond); }
	int32 GetFractionNano() const { return int32((Ticks % ETimespan::TicksPerSecond) * ETimespan::NanosecondsPerTick); }
	int32 GetFractionTicks() const { return int32(Ticks % ETimespan::TicksPerSecond); }

	double GetTotalDays() const { return double(Ticks) / double(ETimespan::TicksPerDay); }
	double GetTotalHours() const { return double(Ticks) / double(ETimespan::TicksPerHour); }
	double GetTotalMinutes() const { return double(Ticks) / double(ETimespan::TicksPerMinute); }
	double GetTotalSeconds() const { return double(Ticks) / double(ETimespan::TicksPerSecond); }
	double GetTotalMilliseconds() const { return double(Ticks) / double(ETimespan::TicksPerMillisecond); }
	double GetTotalMicroseconds() const { return double(Ticks) / double(ETimespan::TicksPerMicrosecond); }

	constexpr int64 GetTicks() const { return Ticks; }
	FTimespan GetDuration() const { return FTimespan(Ticks >= 0 ? Ticks : (Ticks == ETimespan::MinTicks ? ETimespan::MaxTicks : -Ticks)); }
	bool IsZero() const { return Ticks == 0; }

	// "[+|-][d.]hh:mm:ss.fff": the days part only when there are whole days.
	FString ToString() const;
	// Format characters after '%': d days, D days in 8 digits, h hours, m minutes, s seconds (two
	// digits each), f milliseconds (3 digits), u microseconds (6), n nanoseconds (9), t ticks (7);
	// the text starts with '+' or '-'. Any other character after '%' is written as it is.
	FString ToString(const TCHAR* Format) const;
	// Reads "[+|-][d.]hh:mm:ss[.fff]" (what ToString writes); false on any other text.
	static bool Parse(const FString& TimespanString, FTimespan& OutTimespan);

	static bool IsValidRatio(double Ratio) { return !std::isnan(Ratio); }

	constexpr FTimespan operator+(const FTimespan& Other) const { return FTimespan(Ticks + Other.Ticks); }
	constexpr FTimespan operator-(const FTimespan& Other) const { return FTimespan(Ticks - Other.Ticks); }
	constexpr FTimespan operator-() const { return FTimespan(-Ticks); }
	FTimespan operator*(double Scalar) const { return FromUnits(double(Ticks) * Scalar, 1); }
	FTimespan operator/(double Scalar) const { return FromUnits(double(Ticks) / Scalar, 1); }
	double operator/(const FTimespan& Other) const { return double(Ticks) / double(Other.Ticks); }
	FTimespan operator%(const FTimespan& Other) const { return FTimespan(Other.Ticks == 0 ? 0 : Ticks % Other.Ticks); }
	FTimespan& operator+=(const FTimespan& Other) { Ticks += Other.Ticks; return *this; }
	FTimespan& operator-=(const FTimespan& Other) { Ticks -= Other.Ticks; return *this; }
	FTimespan& operator*=(double Scalar) { *this = *this * Scalar; return *this; }
	FTimespan& operator/=(double Scalar) { *this = *this / Scalar; return *this; }
	FTimespan& operator%=(const FTimespan& Other) { *this = *this % Other; return *this; }

	constexpr bool operator==(const FTimespan& Other) const { return Ticks == Other.Ticks; }
	constexpr bool operator!=(const FTimespan& Other) const { return Ticks != Other.Ticks; }
	constexpr bool operator<(const FTimespan& Other) const { return Ticks < Other.Ticks; }
	constexpr bool operator<=(const FTimespan& Other) const { return Ticks <= Other.Ticks; }
	constexpr bool operator>(const FTimespan& Other) const { return Ticks > Other.Ticks; }
	constexpr bool operator>=(const FTimespan& Other) const { return Ticks >= Other.Ticks; }

	// The ticks as one 64-bit integer.
	friend FArchive& operator<<(FArchive& Ar, FTimespan& Timespan)
	{
		return Ar << Timespan.Ticks;
	}

	// Keyed as a 64-bit number (the halves' fold let anyone pick ticks of one hash).
	friend uint32 GetTypeHash(const FTimespan& Timespan) { return ::GetTypeHash(uint64(Timespan.Ticks)); }

private:
	static FTimespan FromUnits(double Value, int64 TicksPerUnit)
	{
		const double T = std::floor(Value * double(TicksPerUnit) + 0.5);
		if (std::isnan(T))
		{
			return FTimespan(0);
		}
		// 2^63 is exactly representable; anything at or beyond it saturates.
		if (T >= 9223372036854775808.0)
		{
			return MaxValue();
		}
		if (T <= -9223372036854775808.0)
		{
			return MinValue();
		}
		return FTimespan(int64(T));
	}

	// Sums in 128 bits and saturates, so that extreme components cannot overflow.
	void Assign(int32 Days, int32 Hours, int32 Minutes, int32 Seconds, int32 FractionNano)
	{
		const __int128 TotalTicks = __int128(Days) * ETimespan::TicksPerDay + __int128(Hours) * ETimespan::TicksPerHour +
			__int128(Minutes) * ETimespan::TicksPerMinute + __int128(Seconds) * ETimespan::TicksPerSecond +
			__int128(FractionNano) / ETimespan::NanosecondsPerTick;
		Ticks = TotalTicks > ETimespan::MaxTicks ? ETimespan::MaxTicks
			: (TotalTicks < ETimespan::MinTicks ? ETimespan::MinTicks : int64(TotalTicks));
	}

	int64 Ticks;
};

inline FTimespan operator*(double Scalar, const FTimespan& Timespan)
{
	return Timespan * Scalar;
}
