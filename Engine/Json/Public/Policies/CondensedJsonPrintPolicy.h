// Writes JSON without any white space.
#pragma once

#include "Policies/JsonPrintPolicy.h"

// Numbers and text still go through the inherited writers; the white-space functions here leave
// the stream untouched.
template <class CharType>
struct TCondensedJsonPrintPolicy : public TJsonPrintPolicy<CharType>
{
	static constexpr bool bPretty = false;
	static void WriteLineTerminator(FString*) {}
	static void WriteTabs(FString*, int32) {}
	static void WriteSpace(FString*) {}
};
