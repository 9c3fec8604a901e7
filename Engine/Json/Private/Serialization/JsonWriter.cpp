/*
 * Appends text to a string as a quoted JSON literal, copying stretches that need no escape in one
 * piece and escaping quotes, backslashes and control characters one by one.
 */
#include "Serialization/JsonWriter.h"

namespace UE::Json::Private
{
	void AppendQuotedString(FString* Stream, const TCHAR* Text, int32 Len)
	{
		static constexpr TCHAR Hex[] = u"0123456789abcdef";
		ReserveMore(Stream, Len + 2);
		Stream->AppendChar(TCHAR('"'));
		int32 RunStart = 0;
		for (int32 i = 0; i < Len; ++i)
		{
			const TCHAR C = Text[i];
			if (C >= 0x20 && C != TCHAR('"') && C != TCHAR('\\'))
			{
				continue;
			}
			// The pending run goes out before its escape: for a"b the quote at i = 1 appends a,
			// and RunStart becomes 2.
			Stream->Append(Text + RunStart, i - RunStart);
			RunStart = i + 1;
			ReserveMore(Stream, 6);
			switch (C)
			{
			case TCHAR('"'): Stream->Append(TEXT("\\\"")); break;
			case TCHAR('\\'): Stream->Append(TEXT("\\\\")); break;
			case TCHAR('\b'): Stream->Append(TEXT("\\b")); break;
			case TCHAR('\f'): Stream->Append(TEXT("\\f")); break;
			case TCHAR('\n'): Stream->Append(TEXT("\\n")); break;
			case TCHAR('\r'): Stream->Append(TEXT("\\r")); break;
			case TCHAR('\t'): Stream->Append(TEXT("\\t")); break;
			default:
			{
				const TCHAR Escape[] = {TCHAR('\\'), TCHAR('u'), TCHAR('0'), TCHAR('0'), Hex[(C >> 4) & 0xF], Hex[C & 0xF]};
				Stream->Append(Escape, 6);
				break;
			}
			}
		}
		Stream->Append(Text + RunStart, Len - RunStart);
		Stream->AppendChar(TCHAR('"'));
	}

	void AppendQuotedString(FString* Stream, const FString& Text)
	{
		AppendQuotedString(Stream, *Text, Text.Len());
	}
}
