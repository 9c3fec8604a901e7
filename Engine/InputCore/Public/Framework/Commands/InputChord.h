// A key with the modifier keys that must be held with it.
#pragma once

#include "InputCoreTypes.h"

// Pairs a key with four modifier flags that do not tell left from right; equality compares the key
// and all four flags.
struct INPUTCORE_API FInputChord
{
	FInputChord() = default;
	FInputChord(const FKey& InKey, bool bInShift = false, bool bInCtrl = false, bool bInAlt = false, bool bInCmd = false)
		: Key(InKey), bShift(bInShift), bCtrl(bInCtrl), bAlt(bInAlt), bCmd(bInCmd)
	{
	}

	// Modifiers play no part: flags set without a known key do not make a valid chord.
	bool IsValidChord() const { return Key.IsValid(); }
	bool HasAnyModifierKeys() const { return bShift || bCtrl || bAlt || bCmd; }
	bool operator==(const FInputChord& O) const
	{
		return Key == O.Key && bShift == O.bShift && bCtrl == O.bCtrl && bAlt == O.bAlt && bCmd == O.bCmd;
	}

	FKey Key;
	bool bShift = false;
	bool bCtrl = false;
	bool bAlt = false;
	bool bCmd = false;
};
