// The page's names for the engine's keys: DOM key and code names and the key code.
#pragma once

#include "CoreMinimal.h"

struct FKey;
class FModifierKeysState;

struct FWebBrowserKey
{
	FString Key;
	FString Code;
	int32 KeyCode = 0;
	// The text the key types on its own ("\r" for Enter; empty for keys that type nothing).
	FString Text;
};

// False for a key that the page has no name for.
bool WebBrowserKeyFor(const FKey& InKey, bool bShift, FWebBrowserKey& Out);
// The DevTools modifier bits: Alt 1, Control 2, Meta 4, Shift 8.
int32 WebBrowserModifierBits(const FModifierKeysState& Modifiers);
