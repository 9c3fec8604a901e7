// The process-wide register of highlighted primitives: mesh components note themselves when they
// switch custom depth on with a highlight stencil (1 to 90); the game state reads the register
// every frame to draw the outline, either as a post-process or on the highlight canvas.
#pragma once

#include "CoreMinimal.h"

class UPrimitiveComponent;

class VORNICRIZIZIRI_API FVornicHighlightOutline
{
public:
	// Adds the component unless it is already listed; nothing for none.
	static void NoteHighlighted(UPrimitiveComponent* Component);
	// Drops, in order, every entry that is gone, not registered, not rendering custom depth or whose
	// stencil is outside 1 to 90; true when entries remain.
	static bool AnyHighlighted();
	// Empties Out, then appends the highlighted primitives in the order they were noted.
	static void GetHighlighted(TArray<UPrimitiveComponent*>& Out);
	// Whether the outline is drawn on the highlight canvas: always for a headset, elsewhere while
	// "vornic.Highlight.ForceVROutline" is not 0.
	static bool DrawsCanvas(bool bIsHeadset);
	// Forgets every entry.
	static void Reset();
};
