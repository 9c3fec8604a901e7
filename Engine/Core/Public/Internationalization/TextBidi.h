// Bidirectional text (the Unicode bidi algorithm, by ICU): the direction of a paragraph and the
// runs of one direction that a line is drawn in, in visual order (left to right on screen).
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"

namespace TextBiDi
{
	enum class ETextDirection : uint8
	{
		LeftToRight,
		RightToLeft,
		// Both directions occur (ComputeTextDirection's overall answer only).
		Mixed,
	};

	struct FTextDirectionInfo
	{
		int32 StartIndex = 0;
		int32 Length = 0;
		ETextDirection TextDirection = ETextDirection::LeftToRight;
	};

	// The direction of the first character with a strong direction; left to right without one.
	CORE_API ETextDirection ComputeBaseDirection(const TCHAR* InString, int32 InStringLen);

	// The runs of Text[Start, Start + Len) laid out in a paragraph of direction InBaseDirection
	// (LeftToRight or RightToLeft), in visual order; StartIndex counts from the start of InString.
	// Returns LeftToRight or RightToLeft when one run covers everything, else Mixed.
	CORE_API ETextDirection ComputeTextDirection(const TCHAR* InString, int32 InStringStartIndex, int32 InStringLen, ETextDirection InBaseDirection,
		TArray<FTextDirectionInfo>& OutTextDirectionInfo);
}
