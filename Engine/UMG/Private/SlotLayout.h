// What the panels' slots share: storing a layout value and laying the panel out again, and applying
// padding and alignment to a Slate slot.
#pragma once

#include "CoreMinimal.h"

namespace UMGSlotLayout
{
	template <typename SlotT, typename ValueT>
	void SetAndRefresh(SlotT& Slot, ValueT& Field, const ValueT& Value)
	{
		Field = Value;
		Slot.SynchronizeProperties();
	}

	// Padding and alignment applied to a Slate slot (or a single-child Slate widget's slot).
	template <typename SlotT, typename SlateSlotT>
	void ApplyPaddingAndAlignment(const SlotT& From, SlateSlotT& To)
	{
		To.SetPadding(From.Padding);
		To.SetHorizontalAlignment(From.HorizontalAlignment);
		To.SetVerticalAlignment(From.VerticalAlignment);
	}
}
