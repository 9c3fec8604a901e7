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
	// Reads the number after each of Keys and, only when every key is present, stores them in
	// Members in the same order; Number is the type the values are read as (double or int64).
	template <typename Number, typename T, int N>
	bool ParseComponents(const FString& Text, const char* const (&Keys)[N], T* const (&Members)[N])
	{
		Number Values[N] = {};
		for (int i = 0; i < N; ++i)
		{
			if (!ParseValue(Text, Keys[i], Values[i]))
			{
				return false;
			}
		}
		for (int i = 0; i < N; ++i)
		{
			*Members[i] = static_cast<T>(Values[i]);
		}
		return true;
	}
	// Parses "a,b,c" (blanks around numbers allowed) into exactly three numbers.
	bool ParseThreeNumbers(const FString& Text, double& A, double& B, double& C);
}
