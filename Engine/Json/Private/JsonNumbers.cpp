/*
 * Turns text into numbers and back. Parsing first copies the text to plain ASCII, refusing foreign
 * characters, and then requires from_chars to use all of it. The double-to-integer conversions
 * round and check the range, and FormatNumber gives text that reads back as the same number. The
 * parsers and conversions write their result only on success.
 */
#include "JsonNumbers.h"

#include "Policies/JsonPrintPolicy.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace UE::Json::Private
{
	// Checks characters, not grammar: "1-2" passes here and is refused by the parser. Blanks,
	// "inf", "nan" and "0x1F" fail here, and what passes fits a char.
	bool ToNumberAscii(const FString& Text, std::string& Out)
	{
		Out.clear();
		if (Text.IsEmpty())
		{
			return false;
		}
		Out.reserve(static_cast<size_t>(Text.Len()));
		for (const TCHAR C : Text)
		{
			const bool bAllowed = (C >= u'0' && C <= u'9') || C == u'-' || C == u'+' || C == u'.' || C == u'e' || C == u'E';
			if (!bAllowed)
			{
				return false;
			}
			Out.push_back(static_cast<char>(C));
		}
		return true;
	}

	// Tests the strict JSON grammar by moving i over each part; what is left over makes it false.
	// "-0.5e+3" passes, while "+1", ".5", "1." and "1e" do not.
	bool IsJsonNumber(const FString& Text)
	{
		const int32 Len = Text.Len();
		int32 i = 0;
		auto IsDigit = [&Text, Len](int32 At) { return At < Len && Text[At] >= u'0' && Text[At] <= u'9'; };
		if (i < Len && Text[i] == u'-')
		{
			++i;
		}
		if (!IsDigit(i))
		{
			return false;
		}
		// A leading zero stands alone: in "01" i stops at 1, short of Len, so the text is refused.
		if (Text[i] == u'0')
		{
			++i;
		}
		else
		{
			while (IsDigit(i))
			{
				++i;
			}
		}
		if (i < Len && Text[i] == u'.')
		{
			++i;
			if (!IsDigit(i))
			{
				return false;
			}
			while (IsDigit(i))
			{
				++i;
			}
		}
		if (i < Len && (Text[i] == u'e' || Text[i] == u'E'))
		{
			++i;
			if (i < Len && (Text[i] == u'+' || Text[i] == u'-'))
			{
				++i;
			}
			if (!IsDigit(i))
			{
				return false;
			}
			while (IsDigit(i))
			{
				++i;
			}
		}
		return i == Len;
	}

	bool ParseDouble(const std::string& Ascii, double& OutNumber)
	{
		if (Ascii.empty())
		{
			return false;
		}
		const char* Begin = Ascii.data();
		const char* End = Begin + Ascii.size();
		// from_chars takes no leading '+'.
		if (*Begin == '+')
		{
			++Begin;
		}
		double Value = 0.0;
		const std::from_chars_result Result = std::from_chars(Begin, End, Value, std::chars_format::general);
		// Refuses leftovers: in "1.5e" parsing stops before the "e".
		if (Result.ptr != End)
		{
			return false;
		}
		if (Result.ec == std::errc::result_out_of_range)
		{
			// Too small gives the nearest double (zero or a subnormal); too large is refused.
			char* ParseEnd = nullptr;
			// from_chars leaves Value unset when out of range, so the text is parsed again.
			Value = UE::Core::Private::ParseDoubleC(Ascii.c_str(), &ParseEnd);
		}
		else if (Result.ec != std::errc())
		{
			return false;
		}
		// Catches numbers too large for a double, such as "1e999".
		if (!std::isfinite(Value))
		{
			return false;
		}
		OutNumber = Value;
		return true;
	}

	bool ParseDouble(const FString& Text, double& OutNumber)
	{
		std::string Ascii;
		return ToNumberAscii(Text, Ascii) && ParseDouble(Ascii, OutNumber);
	}

	template <typename IntType>
	static bool ParseIntegerImpl(const FString& Text, IntType& OutNumber)
	{
		std::string Ascii;
		if (!ToNumberAscii(Text, Ascii))
		{
			return false;
		}
		const char* Begin = Ascii.data();
		const char* End = Begin + Ascii.size();
		if (*Begin == '+')
		{
			++Begin;
		}
		IntType Value = 0;
		const std::from_chars_result Result = std::from_chars(Begin, End, Value, 10);
		// Refuses overflow, and also "12.0" and "1e3", where parsing stops early; callers then try
		// the double.
		if (Result.ec != std::errc() || Result.ptr != End)
		{
			return false;
		}
		OutNumber = Value;
		return true;
	}

	bool ParseInteger(const FString& Text, int64& OutNumber) { return ParseIntegerImpl(Text, OutNumber); }
	bool ParseInteger(const FString& Text, uint64& OutNumber) { return ParseIntegerImpl(Text, OutNumber); }

	// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
	bool DoubleToInt64(double Value, int64& OutNumber)
	{
		if (!std::isfinite(Value))
		{
			return false;
		}
		const double Rounded = std::round(Value);
		// 2^63 is the first double past the range.
		if (Rounded < -9223372036854775808.0 || Rounded >= 9223372036854775808.0)
		{
			return false;
		}
		OutNumber = static_cast<int64>(Rounded);
		return true;
	}

	bool DoubleToUInt64(double Value, uint64& OutNumber)
	{
		if (!std::isfinite(Value))
		{
			return false;
		}
		const double Rounded = std::round(Value);
		// Tested after rounding, so -0.4 becomes 0 while -0.5 becomes -1 and is refused. The upper
		// bound is 2^64, the first double past the range.
		if (Rounded < 0.0 || Rounded >= 18446744073709551616.0)
		{
			return false;
		}
		OutNumber = static_cast<uint64>(Rounded);
		return true;
	}

	FString FormatNumber(double Value)
	{
		// JSON has no infinity or NaN, so null stands in for them.
		if (!std::isfinite(Value))
		{
			return FString(TEXT("null"));
		}
		char Buffer[64];
		// Integral values that a double holds exactly print as integers.
		constexpr double MaxExactInteger = 9007199254740992.0; // 2^53
		if (std::trunc(Value) == Value && std::fabs(Value) <= MaxExactInteger)
		{
			const std::to_chars_result Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), static_cast<int64>(Value));
			return FString(static_cast<int32>(Result.ptr - Buffer), Buffer);
		}
		// Seventeen significant digits bring any double back exactly; 0.1 prints as
		// 0.10000000000000001.
		const std::to_chars_result Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value, std::chars_format::general, 17);
		return FString(static_cast<int32>(Result.ptr - Buffer), Buffer);
	}

	// Kept apart from the double version so that 0.1f prints as 0.1; widened first, it would print
	// as 0.10000000149011612.
	FString FormatNumber(float Value)
	{
		if (!std::isfinite(Value))
		{
			return FString(TEXT("null"));
		}
		// Up to 2^24 a float holds every integer exactly, so these can share the double version's
		// integer path.
		if (std::trunc(Value) == Value && std::fabs(Value) <= 16777216.0f)
		{
			return FormatNumber(static_cast<double>(Value));
		}
		char Buffer[64];
		// Without a precision, to_chars writes the fewest digits that still read back as the same
		// float.
		const std::to_chars_result Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
		return FString(static_cast<int32>(Result.ptr - Buffer), Buffer);
	}
}
