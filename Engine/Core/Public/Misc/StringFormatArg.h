// One argument of FString::Format: an integer, a floating-point number or a string.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/Map.h"
#include "Containers/UnrealString.h"

struct CORE_API FStringFormatArg
{
	enum EType : uint8
	{
		Int,
		UInt,
		Double,
		String,
	};

	EType Type = Int;
	int64 IntValue = 0;
	uint64 UIntValue = 0;
	double DoubleValue = 0.0;
	FString StringValue;

	FStringFormatArg(const int32 Value) : Type(Int), IntValue(Value) {}
	FStringFormatArg(const uint32 Value) : Type(UInt), UIntValue(Value) {}
	FStringFormatArg(const long Value) : Type(Int), IntValue(Value) {}
	FStringFormatArg(const unsigned long Value) : Type(UInt), UIntValue(Value) {}
	FStringFormatArg(const long long Value) : Type(Int), IntValue(Value) {}
	FStringFormatArg(const unsigned long long Value) : Type(UInt), UIntValue(Value) {}
	FStringFormatArg(const float Value) : Type(Double), DoubleValue(Value) {}
	FStringFormatArg(const double Value) : Type(Double), DoubleValue(Value) {}
	FStringFormatArg(FString Value) : Type(String), StringValue(static_cast<FString&&>(Value)) {}
	FStringFormatArg(const TCHAR* Value) : Type(String), StringValue(Value) {}
	FStringFormatArg(const ANSICHAR* Value) : Type(String), StringValue(Value) {}

	// Integers in decimal, floating-point numbers as "%f", strings as they are.
	FString ToString() const;
};
