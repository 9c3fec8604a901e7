// SSafeZone: a box that keeps its child inside the screen's safe zone: the sides it pads get the
// application's safe-zone margins (pixels, FSlateApplication::GetSafeZoneSize), divided by the
// layout scale they are laid out at, plus the box's own padding.
#pragma once

#include "CoreMinimal.h"
#include "Widgets/Layout/SBox.h"

class SLATE_API SSafeZone : public SBox
{
public:
	SLATE_BEGIN_ARGS(SSafeZone)
		: _HAlign(HAlign_Fill)
		, _VAlign(VAlign_Fill)
		, _Padding(FMargin(0.f))
		, _PadLeft(true)
		, _PadRight(true)
		, _PadTop(true)
		, _PadBottom(true)
	{
	}
		SLATE_DEFAULT_SLOT(FArguments, Content)
		SLATE_ARGUMENT(EHorizontalAlignment, HAlign)
		SLATE_ARGUMENT(EVerticalAlignment, VAlign)
		SLATE_ATTRIBUTE(FMargin, Padding)
		SLATE_ARGUMENT(bool, PadLeft)
		SLATE_ARGUMENT(bool, PadRight)
		SLATE_ARGUMENT(bool, PadTop)
		SLATE_ARGUMENT(bool, PadBottom)
	SLATE_END_ARGS()

	void Construct(const FArguments& InArgs);
	void SetSidesToPad(bool InPadLeft, bool InPadRight, bool InPadTop, bool InPadBottom);
	// The box's own padding, inside the safe zone's.
	void SetUserPadding(const TAttribute<FMargin>& InPadding) { UserPadding = InPadding; }
	// The padding the safe zone adds at a layout scale (layout units; zero on unpadded sides).
	FMargin GetSafeMargin(float LayoutScale) const;

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;

private:
	TAttribute<FMargin> UserPadding;
	bool bPadLeft = true;
	bool bPadRight = true;
	bool bPadTop = true;
	bool bPadBottom = true;
	// The layout scale of the last prepass or arrangement.
	mutable float LastLayoutScale = 1.f;
};
