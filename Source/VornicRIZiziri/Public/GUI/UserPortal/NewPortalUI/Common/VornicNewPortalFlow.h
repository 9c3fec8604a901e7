// Reading-direction helpers for portal layouts. The engine mirrors boxes and slot paddings of a
// widget that follows the culture's flow, but never a brush: corner radii given per corner are
// swapped here so that a rounded side stays on the same edge of the mirrored layout.
#pragma once

#include "CoreMinimal.h"
#include "Layout/Margin.h"
#include "Math/Vector4.h"

struct VORNICRIZIZIRI_API FVornicNewPortalFlow
{
	// The current culture is written right to left.
	static bool IsRightToLeft();
	// Radii ordered top-left, top-right, bottom-right, bottom-left; under a right-to-left culture
	// top-left swaps with top-right and bottom-right with bottom-left.
	static FVector4 Corners(const FVector4& Radii);
	// A margin given by its leading and trailing sides, for widgets whose parent does not follow the
	// flow: the sides swap under a right-to-left culture.
	static FMargin Margin(float Leading, float Top, float Trailing, float Bottom);
};
