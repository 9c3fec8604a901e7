// Number text helpers shared by the values, the reader and the print policies (C locale only).
#pragma once

#include "CoreMinimal.h"

#include <string>

namespace UE::Json::Private
{
	// Copies Text into Out when every unit is one of the characters a number can hold
	// (digits, sign, point, exponent) and the text is not empty.
	bool ToNumberAscii(const FString& Text, std::string& Out);
	// True when Text follows the JSON number grammar.
	bool IsJsonNumber(const FString& Text);
	// Reads the whole text as a finite double.
	bool ParseDouble(const FString& Text, double& OutNumber);
	bool ParseDouble(const std::string& Ascii, double& OutNumber);
	// Reads the whole text as an integer, exactly; false for fractions, exponents or overflow.
	bool ParseInteger(const FString& Text, int64& OutNumber);
	bool ParseInteger(const FString& Text, uint64& OutNumber);
	// Rounds half away from zero and checks the range of the integer type.
	bool DoubleToInt64(double Value, int64& OutNumber);
	bool DoubleToUInt64(double Value, uint64& OutNumber);
}
