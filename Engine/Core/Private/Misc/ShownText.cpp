#include "Misc/ShownText.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/uspoof.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

namespace
{
	constexpr TCHAR Ellipsis = 0x2026;
	// What a quotation mark of a text shown between quotation marks becomes: an apostrophe-like
	// letter, not punctuation, so the marks around the text are the only ones in it.
	constexpr UChar32 ModifierApostrophe = 0x02BC;

	// Characters that are no quotation marks to Unicode but are drawn as one: double ones (primes,
	// modifier letters, the gershayim, the ditto mark, ornaments), with which a text could close the
	// marks around it as well, and single ones (accents, primes, modifier letters, the geresh, the
	// modifier apostrophe itself), two of which side by side are drawn as a double one.
	constexpr UChar32 QuotationLookAlikes[] = {0x02BA, 0x02DD, 0x02EE, 0x02F5, 0x02F6, 0x05F4, 0x2033, 0x2034, 0x2036, 0x2037, 0x2057,
		0x275D, 0x275E, 0x3003, 0x1F676, 0x1F677, 0x1F678, 0x0060, 0x00B4, 0x02B9, 0x02BB, 0x02BC, 0x02BD, 0x02C8, 0x02CA, 0x02CB, 0x0374,
		0x0384, 0x05F3, 0x1FEF, 0x1FFD, 0x2032, 0x2035, 0x275B, 0x275C, 0xA78C};

	bool IsQuotationLike(UChar32 Char)
	{
		if (u_hasBinaryProperty(Char, UCHAR_QUOTATION_MARK))
		{
			return true;
		}
		for (const UChar32 LookAlike : QuotationLookAlikes)
		{
			if (Char == LookAlike)
			{
				return true;
			}
		}
		return false;
	}

	// Characters drawn as nothing that are no white space to Unicode (the Braille blank, the Hangul
	// fillers, the musical null notehead).
	constexpr UChar32 BlankLookAlikes[] = {0x2800, 0x115F, 0x1160, 0x3164, 0xFFA0, 0x1D159};

	bool IsDrawnBlank(UChar32 Char)
	{
		if (u_isUWhiteSpace(Char))
		{
			return true;
		}
		for (const UChar32 LookAlike : BlankLookAlikes)
		{
			if (Char == LookAlike)
			{
				return true;
			}
		}
		return false;
	}

	bool IsHighSurrogate(TCHAR Char)
	{
		return Char >= 0xd800 && Char <= 0xdbff;
	}

	// Characters that show nothing of their own or change how what is around them shows: controls,
	// formats (direction marks, embeddings, overrides and isolates, zero-width characters, tags),
	// line and paragraph separators, lone surrogates and the default-ignorable ones (fillers,
	// variation selectors).
	bool IsHidden(UChar32 Char)
	{
		switch (u_charType(Char))
		{
		case U_CONTROL_CHAR:
		case U_FORMAT_CHAR:
		case U_LINE_SEPARATOR:
		case U_PARAGRAPH_SEPARATOR:
		case U_SURROGATE:
			return true;
		default:
			return u_hasBinaryProperty(Char, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
		}
	}

	// Marks that draw over the character before them and stack without limit.
	bool IsCombining(UChar32 Char)
	{
		const int8_t Type = u_charType(Char);
		return Type == U_NON_SPACING_MARK || Type == U_ENCLOSING_MARK;
	}

	// What a combining mark may stand on: a letter or a digit. On a blank or a punctuation mark it
	// is drawn alone (a double acute on a blank is a double quotation mark to the eye).
	bool TakesMarks(UChar32 Char)
	{
		return u_hasBinaryProperty(Char, UCHAR_ALPHABETIC) || u_isdigit(Char);
	}

	void AppendCodePoint(FString& Out, UChar32 Char)
	{
		if (U_IS_BMP(Char))
		{
			Out.AppendChar(static_cast<TCHAR>(Char));
			return;
		}
		Out.AppendChar(static_cast<TCHAR>(U16_LEAD(Char)));
		Out.AppendChar(static_cast<TCHAR>(U16_TRAIL(Char)));
	}

	// Text without hidden characters. A combining mark composes with the letter before it where it
	// can (an "e" and an acute accent become one letter); otherwise a letter keeps at most
	// MaxMarksPerLetter marks of its own, as the scripts that write vowels and tones as marks need
	// (Devanagari, Thai, Vietnamese), and a stack beyond them, drawn over the lines around it, goes,
	// as does a mark on anything but a letter or a digit. For a quotable text, a run of quotation
	// marks (and their look-alikes) becomes one modifier apostrophe, which takes no marks. With
	// bCollapseBlanks each run of blanks is one space, none at either end. Reading stops one unit
	// past MaxChars.
	constexpr int32 MaxMarksPerLetter = 2;

	FString KeepShown(const FString& Text, int32 MaxChars, bool bQuotable, bool bCollapseBlanks = false)
	{
		UErrorCode Status = U_ZERO_ERROR;
		const UNormalizer2* Composer = unorm2_getNFCInstance(&Status);
		const UChar* Units = reinterpret_cast<const UChar*>(*Text);
		const int32 Length = Text.Len();
		FString Kept;
		int32 LastStart = INDEX_NONE;
		UChar32 Last = 0;
		int32 Marks = 0;
		bool bLastTakesMarks = false;
		bool bLastIsQuote = false;
		int32 Index = 0;
		while (Index < Length && Kept.Len() <= MaxChars)
		{
			UChar32 Char = 0;
			U16_NEXT(Units, Index, Length, Char);
			// White space that is a control too (tabs, line breaks) is a blank here, not nothing.
			if (bCollapseBlanks && IsDrawnBlank(Char))
			{
				if (Kept.IsEmpty() || Kept[Kept.Len() - 1] == TCHAR(' '))
				{
					continue;
				}
				Char = ' ';
			}
			else if (IsHidden(Char))
			{
				continue;
			}
			if (IsCombining(Char))
			{
				if (!bLastTakesMarks)
				{
					continue;
				}
				const UChar32 Composed = (U_SUCCESS(Status) && Marks == 0) ? unorm2_composePair(Composer, Last, Char) : -1;
				if (Composed >= 0 && !IsHidden(Composed) && !IsCombining(Composed))
				{
					Kept.LeftInline(LastStart);
					Last = Composed;
					AppendCodePoint(Kept, Composed);
				}
				else if (Marks < MaxMarksPerLetter)
				{
					++Marks;
					AppendCodePoint(Kept, Char);
				}
				continue;
			}
			const bool bQuote = bQuotable && IsQuotationLike(Char);
			if (bQuote && bLastIsQuote)
			{
				continue;
			}
			if (bQuote)
			{
				Char = ModifierApostrophe;
			}
			LastStart = Kept.Len();
			Last = Char;
			Marks = 0;
			bLastIsQuote = bQuote;
			bLastTakesMarks = !bQuote && TakesMarks(Char);
			AppendCodePoint(Kept, Char);
		}
		// A blank at the end of the whole text goes; one before more text stays (the cut shows it).
		if (bCollapseBlanks && Index >= Length && !Kept.IsEmpty() && Kept[Kept.Len() - 1] == TCHAR(' '))
		{
			Kept.LeftChopInline(1);
		}
		return Kept;
	}
}

namespace
{
	// The Unicode security mechanisms (UTS #39) as ICU has them: one checker, made once and then
	// only read (ICU's checks are safe from several threads), and the two normal forms.
	struct FAddressChecks
	{
		USpoofChecker* Checker = nullptr;
		const UNormalizer2* Composed = nullptr;
		const UNormalizer2* Compatible = nullptr;

		FAddressChecks()
		{
			UErrorCode Status = U_ZERO_ERROR;
			const UNormalizer2* Nfc = unorm2_getNFCInstance(&Status);
			const UNormalizer2* Nfkc = unorm2_getNFKCInstance(&Status);
			USpoofChecker* Made = U_SUCCESS(Status) ? uspoof_open(&Status) : nullptr;
			if (Made)
			{
				// One script (or Latin with Han and Japanese, Korean or Bopomofo), no invisible
				// characters, no digits of two systems, no dot hidden over an i or a j.
				uspoof_setRestrictionLevel(Made, USPOOF_HIGHLY_RESTRICTIVE);
				uspoof_setChecks(Made, USPOOF_RESTRICTION_LEVEL | USPOOF_INVISIBLE | USPOOF_MIXED_NUMBERS | USPOOF_HIDDEN_OVERLAY, &Status);
			}
			if (Made && U_SUCCESS(Status))
			{
				Checker = Made;
				Composed = Nfc;
				Compatible = Nfkc;
			}
			else if (Made)
			{
				uspoof_close(Made);
			}
		}
		~FAddressChecks()
		{
			if (Checker)
			{
				uspoof_close(Checker);
			}
		}
		FAddressChecks(const FAddressChecks&) = delete;
		FAddressChecks& operator=(const FAddressChecks&) = delete;
	};

	const FAddressChecks& AddressChecks()
	{
		static const FAddressChecks Checks;
		return Checks;
	}

	bool IsPrintableAscii(UChar32 Char)
	{
		return Char > 0x20 && Char < 0x7f;
	}

	bool AllPrintableAscii(const TArray<UChar>& Units)
	{
		for (const UChar Unit : Units)
		{
			if (!IsPrintableAscii(Unit))
			{
				return false;
			}
		}
		return !Units.IsEmpty();
	}

	// The confusable skeleton of a text: equal for two texts drawn alike. Empty when ICU has none.
	TArray<UChar> Skeleton(const UChar* Units, int32 Length)
	{
		const FAddressChecks& Checks = AddressChecks();
		TArray<UChar> Out;
		if (!Checks.Checker)
		{
			return Out;
		}
		UErrorCode Status = U_ZERO_ERROR;
		Out.SetNumUninitialized(Length * 2 + 8);
		int32 Needed = uspoof_getSkeleton(Checks.Checker, 0, Units, Length, Out.GetData(), Out.Num(), &Status);
		if (Status == U_BUFFER_OVERFLOW_ERROR)
		{
			Status = U_ZERO_ERROR;
			Out.SetNumUninitialized(Needed);
			Needed = uspoof_getSkeleton(Checks.Checker, 0, Units, Length, Out.GetData(), Out.Num(), &Status);
		}
		Out.SetNum(U_SUCCESS(Status) ? Needed : 0);
		return Out;
	}

	// A character outside ASCII that a reader would take for another or that moves what is around
	// it: a right-to-left one (with it the characters after the local part can be drawn before it),
	// punctuation and symbols (at signs and full stops of other widths and scripts, the one dot
	// leader, an ellipsis that would read as the cut's), a compatibility form of an ASCII character
	// (full-width letters and digits, ligatures), and a Latin or common letter or mark whose
	// skeleton is ASCII (a dotless i, a script g). Letters of other scripts that look like ASCII
	// ones are left to the address as a whole: in an address of that script alone they are its own.
	bool ReadsAsAnother(UChar32 Char)
	{
		const UCharDirection Direction = u_charDirection(Char);
		if (Direction == U_RIGHT_TO_LEFT || Direction == U_RIGHT_TO_LEFT_ARABIC || Direction == U_ARABIC_NUMBER)
		{
			return true;
		}
		if ((U_GET_GC_MASK(Char) & (U_GC_P_MASK | U_GC_S_MASK)) != 0)
		{
			return true;
		}
		const FAddressChecks& Checks = AddressChecks();
		UChar Units[2];
		int32 Length = 0;
		U16_APPEND_UNSAFE(Units, Length, Char);
		UChar Compatible[32];
		UErrorCode Status = U_ZERO_ERROR;
		// Without ICU's data nothing outside ASCII can be told apart: each is shown as its mark.
		const int32 CompatibleLength = Checks.Checker ? unorm2_normalize(Checks.Compatible, Units, Length, Compatible, 32, &Status) : 0;
		if (!Checks.Checker || U_FAILURE(Status))
		{
			return true;
		}
		for (int32 Index = 0; Index < CompatibleLength; ++Index)
		{
			if (IsPrintableAscii(Compatible[Index]))
			{
				return true;
			}
		}
		Status = U_ZERO_ERROR;
		const UScriptCode Script = uscript_getScript(Char, &Status);
		return (Script == USCRIPT_LATIN || Script == USCRIPT_COMMON || Script == USCRIPT_INHERITED) && AllPrintableAscii(Skeleton(Units, Length));
	}

	// Whether the characters outside ASCII of a drawn address can be shown as they are: it is in
	// NFC (a composed and a decomposed accent are two addresses that look one), passes the highly
	// restrictive level of UTS #39 with no invisible character or mixed digits, and is not, as a
	// whole, drawn like an address of ASCII alone (Cyrillic letters that spell a Latin address).
	bool IsCheckableAsWritten(const TArray<UChar>& Drawn)
	{
		bool bAllAscii = true;
		for (const UChar Unit : Drawn)
		{
			bAllAscii &= Unit < 0x80;
		}
		if (bAllAscii)
		{
			return true;
		}
		const FAddressChecks& Checks = AddressChecks();
		if (!Checks.Checker)
		{
			return false;
		}
		UErrorCode Status = U_ZERO_ERROR;
		if (!unorm2_isNormalized(Checks.Composed, Drawn.GetData(), Drawn.Num(), &Status) || U_FAILURE(Status))
		{
			return false;
		}
		Status = U_ZERO_ERROR;
		if (uspoof_check2(Checks.Checker, Drawn.GetData(), Drawn.Num(), nullptr, &Status) != 0 || U_FAILURE(Status))
		{
			return false;
		}
		return !AllPrintableAscii(Skeleton(Drawn.GetData(), Drawn.Num()));
	}

	// An address as shown, character by character: each one itself or its mark, and where the
	// domain starts (at the last "@"; none without one).
	struct FShownAddress
	{
		TArray<FString> Pieces;
		int32 DomainStart = INDEX_NONE;
		bool bDrawsAnything = false;
	};

	FShownAddress ShowAddress(const FString& Text)
	{
		const UChar* Units = reinterpret_cast<const UChar*>(*Text);
		TArray<UChar32> Chars;
		for (int32 Index = 0; Index < Text.Len();)
		{
			UChar32 Char = 0;
			U16_NEXT(Units, Index, Text.Len(), Char);
			Chars.Add(Char);
		}
		// Blanks at either end are no part of the address.
		int32 Start = 0;
		int32 End = Chars.Num();
		while (Start < End && IsDrawnBlank(Chars[Start]))
		{
			++Start;
		}
		while (End > Start && IsDrawnBlank(Chars[End - 1]))
		{
			--End;
		}
		// First what the quotable form would drop or change: those characters draw nothing of
		// their own here.
		TArray<bool> Dropped;
		Dropped.SetNumZeroed(Chars.Num());
		TArray<UChar> Drawn;
		int32 Marks = 0;
		bool bLastTakesMarks = false;
		bool bLastIsQuote = false;
		for (int32 Index = Start; Index < End; ++Index)
		{
			const UChar32 Char = Chars[Index];
			const bool bCombining = IsCombining(Char);
			const bool bQuote = IsQuotationLike(Char);
			bool bMark = IsHidden(Char) || IsDrawnBlank(Char);
			if (!bMark && bCombining)
			{
				bMark = !bLastTakesMarks || Marks >= MaxMarksPerLetter;
				Marks += bMark ? 0 : 1;
			}
			else if (!bMark && bQuote)
			{
				// An apostrophe alone is a letter of many names (o'brien@...); two marks side by side
				// are drawn as a double one, and any other quotation mark could close the question's.
				bMark = Char != TCHAR('\'') || bLastIsQuote;
			}
			if (!bCombining)
			{
				Marks = 0;
				bLastTakesMarks = !bMark && TakesMarks(Char);
				bLastIsQuote = bQuote;
			}
			Dropped[Index] = bMark;
			if (!bMark)
			{
				UChar Pair[2];
				int32 Length = 0;
				U16_APPEND_UNSAFE(Pair, Length, Char);
				Drawn.Append(Pair, Length);
			}
		}
		// Then what a reader could take for another address.
		const bool bAsWritten = IsCheckableAsWritten(Drawn);
		FShownAddress Shown;
		for (int32 Index = Start; Index < End; ++Index)
		{
			const UChar32 Char = Chars[Index];
			Shown.bDrawsAnything |= !Dropped[Index];
			const bool bMark = Dropped[Index] || Char == TCHAR('[') || (Char >= 0x80 && (!bAsWritten || ReadsAsAnother(Char)));
			FString Piece;
			if (bMark)
			{
				Piece = FString::Printf(TEXT("[U+%04X]"), static_cast<uint32>(Char));
			}
			else
			{
				AppendCodePoint(Piece, Char);
			}
			if (Char == TCHAR('@'))
			{
				Shown.DomainStart = Shown.Pieces.Num();
			}
			Shown.Pieces.Add(MoveTemp(Piece));
		}
		return Shown;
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
	return Capped(KeepShown(Text, MaxChars, false), MaxChars);
}

FString FShownText::Quotable(const FString& Text, int32 MaxChars)
{
	return Capped(KeepShown(Text, MaxChars, true), MaxChars);
}

FString FShownText::QuotableName(const FString& Text, int32 MaxChars)
{
	return Capped(KeepShown(Text, MaxChars, true, true), MaxChars);
}

FString FShownText::Address(const FString& Text, int32 MaxChars)
{
	int32 Hidden = 0;
	return Address(Text, MaxChars, Hidden);
}

FString FShownText::Address(const FString& Text, int32 MaxChars, int32& OutHiddenChars)
{
	OutHiddenChars = 0;
	const FShownAddress Shown = ShowAddress(Text);
	if (!Shown.bDrawsAnything || MaxChars < 1)
	{
		return FString();
	}
	const int32 Split = Shown.DomainStart == INDEX_NONE ? Shown.Pieces.Num() : Shown.DomainStart;
	FString Domain;
	for (int32 Index = Split; Index < Shown.Pieces.Num(); ++Index)
	{
		Domain += Shown.Pieces[Index];
	}
	FString Local;
	for (int32 Index = 0; Index < Split; ++Index)
	{
		Local += Shown.Pieces[Index];
	}
	if (Local.Len() + Domain.Len() <= MaxChars)
	{
		return Local + Domain;
	}
	// The local part gives way, piece by piece from its middle, to an ellipsis and the whole
	// domain: its start keeps up to half the room, its end the rest, so that two long addresses
	// that differ at either end read apart.
	const int32 Room = MaxChars - Domain.Len() - 1;
	if (Room < 0)
	{
		return FString();
	}
	int32 Head = 0;
	int32 HeadLen = 0;
	while (Head < Split && HeadLen + Shown.Pieces[Head].Len() <= (Room + 1) / 2)
	{
		HeadLen += Shown.Pieces[Head++].Len();
	}
	int32 Tail = Split;
	int32 TailLen = 0;
	while (Tail > Head && HeadLen + TailLen + Shown.Pieces[Tail - 1].Len() <= Room)
	{
		TailLen += Shown.Pieces[--Tail].Len();
	}
	OutHiddenChars = Tail - Head;
	FString Kept = Local.Left(HeadLen);
	Kept.AppendChar(Ellipsis);
	return Kept + Local.Right(TailLen) + Domain;
}
