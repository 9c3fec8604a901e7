// Writes JSON for people to read: one member per line, indented with tabs, ": " after names.
#pragma once

#include "Policies/JsonPrintPolicy.h"

template <class CharType>
struct TPrettyJsonPrintPolicy : public TJsonPrintPolicy<CharType>
{
	static constexpr bool bPretty = true;
	static void WriteLineTerminator(FString* Stream) { TJsonPrintPolicy<CharType>::WriteChar(Stream, CharType('\n')); }
	static void WriteTabs(FString* Stream, int32 Count)
	{
		UE::Json::Private::ReserveMore(Stream, Count > 0 ? Count : 0);
		for (int32 i = 0; i < Count; ++i)
		{
			Stream->AppendChar(CharType('\t'));
		}
	}
	static void WriteSpace(FString* Stream) { TJsonPrintPolicy<CharType>::WriteChar(Stream, CharType(' ')); }
};
