// The character layouts of the on-screen keyboard, one per culture, fixed in code, and the culture
// names its language key and picker show.
#pragma once

#include "CoreMinimal.h"

struct FVornicKeyboardLayout
{
	// Lower-case culture code without region ("en", "fil").
	const TCHAR* Culture = nullptr;
	// Top to bottom: the digit row, then three letter rows; one character a key.
	const TCHAR* Rows[4] = {};
	// Shown instead of Rows[i] while Shift or Caps Lock is on; null or empty means Rows[i] in upper case.
	const TCHAR* ShiftRows[4] = {};
	// The script needs an input method: plain Latin keys stand in.
	bool bRomanized = false;
};

class VORNICRIZIZIRI_API FVornicKeyboardLayouts
{
public:
	// The layouts in language-picker order; the first is the fallback.
	static const TArray<FVornicKeyboardLayout>& All();
	// The layout of a culture's language part ("pt-BR" is "pt"), else the first layout.
	static const FVornicKeyboardLayout& ForCulture(const FString& Culture);
	// The culture's own name for itself, else the code in upper case.
	static FString NativeName(const FString& Culture);
	// The language part in upper case (PT for pt-BR).
	static FString ShortLabel(const FString& Culture);
	// The keys of a row as shown with or without Shift.
	static FString RowText(const FVornicKeyboardLayout& Layout, int32 Row, bool bShifted);
};
