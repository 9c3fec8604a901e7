// Reading the "Key=value" text forms that the math types print.
#pragma once

#include "CoreTypes.h"

class FString;

namespace UE::Math::Private
{
	// Finds Key (case-insensitive, not preceded by a letter or digit) and reads the number after it
	// like atof: leading blanks skipped, 0 when no number follows. False when Key is absent.
	bool ParseValue(const FString& Text, const char* Key, double& OutValue);
	bool ParseValue(const FString& Text, const char* Key, float& OutValue);
	bool ParseValue(const FString& Text, const char* Key, int64& OutValue);
	// Parses "a,b,c" (blanks around numbers allowed) into exactly three numbers.
	bool ParseThreeNumbers(const FString& Text, double& A, double& B, double& C);
}
