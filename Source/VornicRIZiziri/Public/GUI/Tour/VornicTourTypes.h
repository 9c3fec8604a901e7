// The unit a guided tour is made of: one card, pointing at an anchored widget or centred, with its
// text, key rows and an action run each time it is shown.
#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"

// One row of key caps with what they do.
struct FVornicTourControl
{
	TArray<FString> Keys;
	FString Label;
};

struct FVornicTourStep
{
	// The widget the card points at (VornicTourAnchor); none gives a centred card.
	FName Anchor;
	// A glyph shown in a badge on cards without an anchor.
	FName Icon;
	FString Title;
	FString Body;
	TArray<FVornicTourControl> Controls;
	// Dropped when the tour starts if its anchor is not on screen.
	bool bRequireAnchor = true;
	// Run every time the step is shown; holds only weak references.
	TFunction<void()> OnEnter;
};
