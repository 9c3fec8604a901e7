#include "Misc/ShownText.h"

namespace
{
	constexpr TCHAR Ellipsis = 0x2026;

	bool IsHighSurrogate(TCHAR Char)
	{
		return Char >= 0xd800 && Char <= 0xdbff;
	}

	bool IsHidden(TCHAR Char)
	{
		return Char < 0x20 || (Char >= 0x7f && Char <= 0x9f) || Char == 0x2028 || Char == 0x2029 // controls
			|| Char == 0x061c || Char == 0x200e || Char == 0x200f                                  // marks
			|| (Char >= 0x202a && Char <= 0x202e)                                                 // embeddings, overrides
			|| (Char >= 0x2066 && Char <= 0x2069);                                                // isolates
	}
}

FString FShownText::Capped(const FString& Text, int32 MaxChars)
{
	if (MaxChars < 1)
	{
		return FString();
	}
	if (Text.Len() <= MaxChars)
	{
		return Text;
	}
	int32 Kept = MaxChars - 1;
	if (Kept > 0 && IsHighSurrogate(Text[Kept - 1]))
	{
		--Kept;
	}
	FString Out = Text.Left(Kept);
	Out.AppendChar(Ellipsis);
	return Out;
}

FString FShownText::Plain(const FString& Text, int32 MaxChars)
{
	// One unit past the cap tells a text that must be cut from one that fits.
	FString Kept;
	for (const TCHAR Char : Text)
	{
		if (Kept.Len() > MaxChars)
		{
			break;
		}
		if (!IsHidden(Char))
		{
			Kept.AppendChar(Char);
		}
	}
	return Capped(Kept, MaxChars);
}
