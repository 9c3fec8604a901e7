// Placing a child in the space it is given: along one axis, the offset and length from the
// available length, the child's desired length, the padding and the alignment (fill, start,
// centre, end; start and end swap in right-to-left layouts).
#pragma once

#include "CoreMinimal.h"
#include "Layout/FlowDirection.h"
#include "Layout/Margin.h"
#include "Types/SlateEnums.h"

struct AlignmentArrangeResult
{
	AlignmentArrangeResult(float InOffset, float InSize) : Offset(InOffset), Size(InSize) {}
	float Offset;
	float Size;
};

namespace ArrangeUtils
{
	// 0 fill, 1 start, 2 centre, 3 end.
	SLATE_API AlignmentArrangeResult Align(float AllottedSize, float ChildDesiredSize, float PaddingStart, float PaddingEnd, int32 Alignment, bool bClampToParent = true);
}

// Horizontal placement (alignment and padding mirrored in right-to-left layouts).
SLATE_API AlignmentArrangeResult AlignChildHorizontally(float AllottedWidth, float ChildDesiredWidth, const FMargin& Padding, EHorizontalAlignment HAlign,
	bool bClampToParent = true, EFlowDirection FlowDirection = GSlateFlowDirection);
SLATE_API AlignmentArrangeResult AlignChildVertically(float AllottedHeight, float ChildDesiredHeight, const FMargin& Padding, EVerticalAlignment VAlign,
	bool bClampToParent = true);

template <EOrientation Orientation>
AlignmentArrangeResult AlignChild(float AllottedSize, float ChildDesiredSize, const FMargin& Padding, EHorizontalAlignment HAlign, EVerticalAlignment VAlign,
	bool bClampToParent = true)
{
	if constexpr (Orientation == Orient_Horizontal)
	{
		return AlignChildHorizontally(AllottedSize, ChildDesiredSize, Padding, HAlign, bClampToParent);
	}
	else
	{
		return AlignChildVertically(AllottedSize, ChildDesiredSize, Padding, VAlign, bClampToParent);
	}
}

class FArrangedChildren;
class FGeometry;
class FSimpleSlot;

// Places a single-child widget's slot (padding, alignment) in the allotted geometry.
SLATE_API void ArrangeSingleChild(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren, const FSimpleSlot& ChildSlot,
	EFlowDirection FlowDirection = GSlateFlowDirection);
