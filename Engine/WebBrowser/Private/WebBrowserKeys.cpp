/*
 * Translates engine keys and modifier state into what a page expects in keyboard events.
 * WebBrowserKeyFor compares the key's engine name with the named keys, then letters, digits,
 * function keys and punctuation, and the first match fills the result. WebBrowserModifierBits
 * packs the held modifiers into one number. Neither keeps state; the tables are constant.
 */
#include "WebBrowserKeys.h"

#include "Input/Events.h"
#include "InputCoreTypes.h"

namespace
{
	// One row per key: the engine's name to match, then the DOM key, code and key code, and the
	// typed text. Left and right modifiers share key and key code and differ only in the code.
	struct FNamedKey
	{
		const TCHAR* EngineName;
		const TCHAR* Key;
		const TCHAR* Code;
		int32 KeyCode;
		const TCHAR* Text;
	};

	// Keys whose DOM names do not follow from a character.
	const FNamedKey NamedKeys[] = {
		{TEXT("BackSpace"), TEXT("Backspace"), TEXT("Backspace"), 8, TEXT("")},
		{TEXT("Tab"), TEXT("Tab"), TEXT("Tab"), 9, TEXT("")},
		{TEXT("Enter"), TEXT("Enter"), TEXT("Enter"), 13, TEXT("\r")},
		{TEXT("Pause"), TEXT("Pause"), TEXT("Pause"), 19, TEXT("")},
		{TEXT("CapsLock"), TEXT("CapsLock"), TEXT("CapsLock"), 20, TEXT("")},
		{TEXT("Escape"), TEXT("Escape"), TEXT("Escape"), 27, TEXT("")},
		{TEXT("SpaceBar"), TEXT(" "), TEXT("Space"), 32, TEXT(" ")},
		{TEXT("PageUp"), TEXT("PageUp"), TEXT("PageUp"), 33, TEXT("")},
		{TEXT("PageDown"), TEXT("PageDown"), TEXT("PageDown"), 34, TEXT("")},
		{TEXT("End"), TEXT("End"), TEXT("End"), 35, TEXT("")},
		{TEXT("Home"), TEXT("Home"), TEXT("Home"), 36, TEXT("")},
		{TEXT("Left"), TEXT("ArrowLeft"), TEXT("ArrowLeft"), 37, TEXT("")},
		{TEXT("Up"), TEXT("ArrowUp"), TEXT("ArrowUp"), 38, TEXT("")},
		{TEXT("Right"), TEXT("ArrowRight"), TEXT("ArrowRight"), 39, TEXT("")},
		{TEXT("Down"), TEXT("ArrowDown"), TEXT("ArrowDown"), 40, TEXT("")},
		{TEXT("Insert"), TEXT("Insert"), TEXT("Insert"), 45, TEXT("")},
		{TEXT("Delete"), TEXT("Delete"), TEXT("Delete"), 46, TEXT("")},
		{TEXT("LeftShift"), TEXT("Shift"), TEXT("ShiftLeft"), 16, TEXT("")},
		{TEXT("RightShift"), TEXT("Shift"), TEXT("ShiftRight"), 16, TEXT("")},
		{TEXT("LeftControl"), TEXT("Control"), TEXT("ControlLeft"), 17, TEXT("")},
		{TEXT("RightControl"), TEXT("Control"), TEXT("ControlRight"), 17, TEXT("")},
		{TEXT("LeftAlt"), TEXT("Alt"), TEXT("AltLeft"), 18, TEXT("")},
		{TEXT("RightAlt"), TEXT("Alt"), TEXT("AltRight"), 18, TEXT("")},
		{TEXT("LeftCommand"), TEXT("Meta"), TEXT("MetaLeft"), 91, TEXT("")},
		{TEXT("RightCommand"), TEXT("Meta"), TEXT("MetaRight"), 92, TEXT("")},
	};

	// The index is the digit, so the order matters.
	const TCHAR* const DigitNames[] = {TEXT("Zero"), TEXT("One"), TEXT("Two"), TEXT("Three"), TEXT("Four"), TEXT("Five"), TEXT("Six"), TEXT("Seven"), TEXT("Eight"), TEXT("Nine")};

	struct FPunctuation
	{
		const TCHAR* EngineName;
		const TCHAR* Plain;
		const TCHAR* Shifted;
		const TCHAR* Code;
		int32 KeyCode;
	};

	// Plain and shifted characters follow the US keyboard layout.
	const FPunctuation Punctuation[] = {
		{TEXT("Semicolon"), TEXT(";"), TEXT(":"), TEXT("Semicolon"), 186},
		{TEXT("Equals"), TEXT("="), TEXT("+"), TEXT("Equal"), 187},
		{TEXT("Comma"), TEXT(","), TEXT("<"), TEXT("Comma"), 188},
		{TEXT("Hyphen"), TEXT("-"), TEXT("_"), TEXT("Minus"), 189},
		{TEXT("Period"), TEXT("."), TEXT(">"), TEXT("Period"), 190},
		{TEXT("Slash"), TEXT("/"), TEXT("?"), TEXT("Slash"), 191},
		{TEXT("Tilde"), TEXT("`"), TEXT("~"), TEXT("Backquote"), 192},
		{TEXT("LeftBracket"), TEXT("["), TEXT("{"), TEXT("BracketLeft"), 219},
		{TEXT("Backslash"), TEXT("\\"), TEXT("|"), TEXT("Backslash"), 220},
		{TEXT("RightBracket"), TEXT("]"), TEXT("}"), TEXT("BracketRight"), 221},
		{TEXT("Apostrophe"), TEXT("'"), TEXT("\""), TEXT("Quote"), 222},
	};
}

bool WebBrowserKeyFor(const FKey& InKey, bool bShift, FWebBrowserKey& Out)
{
	const FString Name = InKey.ToString();
	for (const FNamedKey& Named : NamedKeys)
	{
		if (Name == Named.EngineName)
		{
			Out = FWebBrowserKey{Named.Key, Named.Code, Named.KeyCode, Named.Text};
			return true;
		}
	}
	// The length test comes first, so Name[0] is not read from an empty name.
	if (Name.Len() == 1 && Name[0] >= TEXT('A') && Name[0] <= TEXT('Z'))
	{
		const FString Letter = bShift ? Name : Name.ToLower();
		// Shift changes the key and the text, not the code or key code. The A key without Shift
		// gives "a", "KeyA", 65, "a"; with Shift both texts become "A".
		Out = FWebBrowserKey{Letter, FString(TEXT("Key")) + Name, int32(Name[0]), Letter};
		return true;
	}
	for (int32 Digit = 0; Digit < 10; ++Digit)
	{
		if (Name == DigitNames[Digit])
		{
			const FString Text = FString::Printf(TEXT("%d"), Digit);
			// Key codes of the top row start at 48, so "Seven" gives "7", "Digit7" and 55.
			Out = FWebBrowserKey{Text, FString(TEXT("Digit")) + Text, 48 + Digit, Text};
			return true;
		}
		if (Name == FString(TEXT("NumPad")) + DigitNames[Digit])
		{
			const FString Text = FString::Printf(TEXT("%d"), Digit);
			// The number pad types the same text under its own codes: "NumPadSeven" gives
			// "Numpad7" and 103.
			Out = FWebBrowserKey{Text, FString(TEXT("Numpad")) + Text, 96 + Digit, Text};
			return true;
		}
	}
	for (int32 F = 1; F <= 12; ++F)
	{
		if (Name == FString::Printf(TEXT("F%d"), F))
		{
			// F1 is 112 and F12 is 123. These keys type nothing, so the text stays empty.
			Out = FWebBrowserKey{Name, Name, 111 + F, FString()};
			return true;
		}
	}
	for (const FPunctuation& P : Punctuation)
	{
		if (Name == P.EngineName)
		{
			const FString Text = bShift ? P.Shifted : P.Plain;
			Out = FWebBrowserKey{Text, P.Code, P.KeyCode, Text};
			return true;
		}
	}
	// Out is left as it was when no table or range matches.
	return false;
}

int32 WebBrowserModifierBits(const FModifierKeysState& Modifiers)
{
	// Each modifier has its own bit, so they combine freely: Alt with Shift gives 1 | 8 = 9.
	return (Modifiers.IsAltDown() ? 1 : 0) | (Modifiers.IsControlDown() ? 2 : 0) | (Modifiers.IsCommandDown() ? 4 : 0) | (Modifiers.IsShiftDown() ? 8 : 0);
}
