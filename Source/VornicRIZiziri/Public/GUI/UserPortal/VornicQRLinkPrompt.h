// What a scanned link is, in words: the prompt for its kind and the target it names (the host, a
// key's name, the attributes it sets), so that a code cannot pass itself off as another.
#pragma once

#include "CoreMinimal.h"

namespace VornicQRLinkPrompt
{
	// The host, the key's name (never its secret) or the attribute names of a link; empty when it
	// names none that can be read.
	VORNICRIZIZIRI_API FString TargetOf(const FString& Link);
	// The portal text of the link's kind followed by its target in brackets; a local package link
	// whose address normalises names that address.
	VORNICRIZIZIRI_API FString PromptFor(const FString& Link);
}
