// The text primitives a JSON print policy gives the writer; the condensed and pretty policies
// differ only in white space.
#pragma once

#include "CoreMinimal.h"

namespace UE::Json::Private
{
	// A double as JSON text: integral values up to 2^53 without a fraction ("-1", "3"), others with
	// 17 significant digits ("0.10000000000000001"). Non-finite values have no JSON form and are
	// written as null. Always the C locale.
	JSON_API FString FormatNumber(double Value);
	// A float with the shortest digits that read back as the same float.
	JSON_API FString FormatNumber(float Value);

	// Makes room for Extra more characters, growing the buffer geometrically so that writing a
	// document character by character stays linear.
	inline void ReserveMore(FString* Stream, int32 Extra)
	{
		const int32 Needed = Stream->Len() + Extra + 1;
		const int32 Capacity = Stream->GetCharArray().Max();
		if (Needed > Capacity)
		{
			const int32 Grown = Capacity < 1024 ? 1024 : (Capacity > 0x3FFFFFFF ? 0x7FFFFFFE : Capacity * 2);
			Stream->GetCharArray().Reserve(Needed > Grown ? Needed : Grown);
		}
	}
}

template <class CharType>
struct TJsonPrintPolicy
{
	static void WriteChar(FString* Stream, CharType Char)
	{
		UE::Json::Private::ReserveMore(Stream, 1);
		Stream->AppendChar(Char);
	}
	static void WriteString(FString* Stream, const FString& String)
	{
		UE::Json::Private::ReserveMore(Stream, String.Len());
		Stream->Append(String);
	}
	static void WriteFloat(FString* Stream, float Value) { WriteString(Stream, UE::Json::Private::FormatNumber(Value)); }
	static void WriteDouble(FString* Stream, double Value) { WriteString(Stream, UE::Json::Private::FormatNumber(Value)); }
};
