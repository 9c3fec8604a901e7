/*
 * Pads one child by the caller's padding plus the safe-zone margins of the chosen sides. The
 * slot's padding is a bound lambda, so it reads the margins afresh instead of fixing them at
 * construction. Measuring and arranging each store their layout scale before calling the base box,
 * because the lambda reads that scale.
 */
#include "Widgets/Layout/SSafeZone.h"

#include "Framework/Application/SlateApplication.h"

void SSafeZone::Construct(const FArguments& InArgs)
{
	SBox::Construct(SBox::FArguments().HAlign(InArgs._HAlign).VAlign(InArgs._VAlign)[InArgs._Content.Widget]);
	UserPadding = InArgs._Padding;
	SetSidesToPad(InArgs._PadLeft, InArgs._PadRight, InArgs._PadTop, InArgs._PadBottom);
	// The slot's padding follows the safe zone at the scale of the latest layout.
	SetPadding(TAttribute<FMargin>::CreateLambda([this]() { return UserPadding.Get() + GetSafeMargin(LastLayoutScale); }));
}

void SSafeZone::SetSidesToPad(bool InPadLeft, bool InPadRight, bool InPadTop, bool InPadBottom)
{
	bPadLeft = InPadLeft;
	bPadRight = InPadRight;
	bPadTop = InPadTop;
	bPadBottom = InPadBottom;
}

FMargin SSafeZone::GetSafeMargin(float LayoutScale) const
{
	if (!FSlateApplication::IsInitialized() || !FMath::IsFinite(LayoutScale) || LayoutScale <= 0.0001f)
	{
		return FMargin(0.f);
	}
	FMargin Zone;
	FSlateApplication::Get().GetSafeZoneSize(Zone, FVector2D(0.0, 0.0));
	// Dividing by the scale gives local units: a left zone of 60 at scale 1.5 pads 40. Sides that
	// are switched off add nothing.
	return FMargin(bPadLeft ? Zone.Left / LayoutScale : 0.f, bPadTop ? Zone.Top / LayoutScale : 0.f, bPadRight ? Zone.Right / LayoutScale : 0.f,
		bPadBottom ? Zone.Bottom / LayoutScale : 0.f);
}

FVector2D SSafeZone::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
	LastLayoutScale = LayoutScaleMultiplier;
	return SBox::ComputeDesiredSize(LayoutScaleMultiplier);
}

void SSafeZone::OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
	LastLayoutScale = AllottedGeometry.Scale;
	SBox::OnArrangeChildren(AllottedGeometry, ArrangedChildren);
}
