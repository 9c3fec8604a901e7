// Boxes, borders, box panels, overlays, canvases, grids, wrap boxes, scale boxes, DPI scalers,
// spacers and widget switchers.
#include "Layout/ArrangedChildren.h"
#include "Layout/LayoutUtils.h"
#include "Rendering/DrawElements.h"
#include "Types/PaintArgs.h"
#include "Widgets/Layout/SBorder.h"
#include "Widgets/Layout/SBox.h"
#include "Widgets/Layout/SConstraintCanvas.h"
#include "Widgets/Layout/SDPIScaler.h"
#include "Widgets/Layout/SGridPanel.h"
#include "Widgets/Layout/SScaleBox.h"
#include "Widgets/Layout/SSpacer.h"
#include "Widgets/Layout/SUniformGridPanel.h"
#include "Widgets/Layout/SWrapBox.h"
#include "Widgets/SBoxPanel.h"
#include "Widgets/SOverlay.h"
#include "Widgets/SWidgetSwitcher.h"

#include <limits>

namespace
{
	// Attribute values come from outside the panels, and one NaN would spread through the sums and
	// maxima of a whole layout. The layout code below passes them through here first.
	float Finite(float Value, float Fallback = 0.f)
	{
		return FMath::IsFinite(Value) ? Value : Fallback;
	}

	// Handles the axes separately: (-5, 20) becomes (0, 20), and a non-finite X becomes 0 without
	// touching Y.
	FVector2D FiniteSize(const FVector2D& Size)
	{
		return FVector2D(FMath::IsFinite(Size.X) ? FMath::Max(0.0, Size.X) : 0.0, FMath::IsFinite(Size.Y) ? FMath::Max(0.0, Size.Y) : 0.0);
	}

	bool IsCollapsed(const TSharedRef<SWidget>& Widget)
	{
		return Widget->GetVisibility() == EVisibility::Collapsed;
	}

	// Paints children each on top of the previous one (overlays, canvases, grid layers).
	int32 PaintStacked(const SWidget* Self, const FPaintArgs& Args, const FArrangedChildren& Arranged, const FSlateRect& Culling,
		FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& Style, bool bEnabled)
	{
		int32 MaxLayer = LayerId;
		for (const FArrangedWidget& Child : Arranged)
		{
			// Each child starts above the highest layer used so far. With LayerId 5, a first child
			// that returns 7 makes the next one start at 8. The order of Arranged is therefore the
			// paint order, and callers sort it beforehand if they need to.
			const int32 ChildLayer = Child.Widget->Paint(Args.WithNewParent(Self), Child.Geometry, Culling, OutDrawElements, MaxLayer, Style, bEnabled);
			MaxLayer = FMath::Max(MaxLayer, ChildLayer) + 1;
		}
		// This is one above the last child's highest layer, or the incoming LayerId when there are
		// no children.
		return MaxLayer;
	}
}

// ---- SBox ----

SBox::SBox() : ChildSlot(this) {}

void SBox::Construct(const FArguments& InArgs)
{
	WidthOverride = InArgs._WidthOverride;
	HeightOverride = InArgs._HeightOverride;
	MinDesiredWidth = InArgs._MinDesiredWidth;
	MinDesiredHeight = InArgs._MinDesiredHeight;
	MaxDesiredWidth = InArgs._MaxDesiredWidth;
	MaxDesiredHeight = InArgs._MaxDesiredHeight;
	MinAspectRatio = InArgs._MinAspectRatio;
	MaxAspectRatio = InArgs._MaxAspectRatio;
	ChildSlot.HAlign(InArgs._HAlign).VAlign(InArgs._VAlign).Padding(InArgs._Padding);
	ChildSlot.AttachWidget(InArgs._Content.Widget);
}

namespace
{
	// One axis of a box: the override when set, else the child's size plus padding within the limits.
	float BoxDesiredAlong(const FOptionalSize& Override, const FOptionalSize& Min, const FOptionalSize& Max, bool bChildCollapsed, double ChildSize,
		float Padding)
	{
		// An override settles the axis alone: the child's size, the padding and both limits are
		// ignored.
		if (Override.IsSet())
		{
			return FMath::Max(0.f, Finite(Override.Get()));
		}
		// A collapsed child drops its padding as well, so an empty box shrinks to 0 unless a
		// minimum holds it open.
		float Size = bChildCollapsed ? 0.f : float(ChildSize) + Padding;
		if (Min.IsSet())
		{
			Size = FMath::Max(Size, Finite(Min.Get()));
		}
		if (Max.IsSet())
		{
			// The maximum is applied last and so beats the minimum. A child of 50 with a padding
			// of 10, a minimum of 80 and a maximum of 70 goes 60, 80, 70. A non-finite maximum
			// falls back to Size, which means no limit.
			Size = FMath::Min(Size, Finite(Max.Get(), Size));
		}
		return FMath::Max(0.f, Size);
	}
}

float SBox::ComputeDesiredWidth() const
{
	const TSharedRef<SWidget>& Child = ChildSlot.GetWidget();
	return BoxDesiredAlong(WidthOverride.Get(), MinDesiredWidth.Get(), MaxDesiredWidth.Get(), IsCollapsed(Child), Child->GetDesiredSize().X,
		ChildSlot.GetPadding().GetTotalSpaceAlong(Orient_Horizontal));
}

float SBox::ComputeDesiredHeight() const
{
	const TSharedRef<SWidget>& Child = ChildSlot.GetWidget();
	return BoxDesiredAlong(HeightOverride.Get(), MinDesiredHeight.Get(), MaxDesiredHeight.Get(), IsCollapsed(Child), Child->GetDesiredSize().Y,
		ChildSlot.GetPadding().GetTotalSpaceAlong(Orient_Vertical));
}

FVector2D SBox::ComputeDesiredSize(float) const
{
	float Width = ComputeDesiredWidth();
	float Height = ComputeDesiredHeight();
	const FOptionalSize MinRatio = MinAspectRatio.Get();
	const FOptionalSize MaxRatio = MaxAspectRatio.Get();
	// The aspect limits adjust the width to fit the height, so they give way to an explicit width.
	// A zero height is left out because the ratio would divide by it.
	if (Height > 0.f && !WidthOverride.Get().IsSet())
	{
		const float Ratio = Width / Height;
		// At 100 by 100 with a minimum ratio of 1.5 the width grows to 150. Unset, zero, negative
		// and non-finite ratios are skipped.
		if (MinRatio.IsSet() && Finite(MinRatio.Get()) > 0.f && Ratio < MinRatio.Get())
		{
			Width = Height * MinRatio.Get();
		}
		else if (MaxRatio.IsSet() && Finite(MaxRatio.Get()) > 0.f && Ratio > MaxRatio.Get())
		{
			Width = Height * MaxRatio.Get();
		}
	}
	return FVector2D(Width, Height);
}

void SBox::OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
	const TSharedRef<SWidget>& Child = ChildSlot.GetWidget();
	const EVisibility ChildVisibility = Child->GetVisibility();
	// Accepts applies the caller's visibility filter, so the same method serves passes that want
	// different sets of children.
	if (!ArrangedChildren.Accepts(ChildVisibility))
	{
		return;
	}
	const FMargin Padding = ChildSlot.GetPadding();
	FVector2D Desired = Child->GetDesiredSize();
	const FVector2D Local = AllottedGeometry.GetLocalSize();
	AlignmentArrangeResult X = AlignChildHorizontally(float(Local.X), float(Desired.X), Padding, ChildSlot.GetHorizontalAlignment());
	AlignmentArrangeResult Y = AlignChildVertically(float(Local.Y), float(Desired.Y), Padding, ChildSlot.GetVerticalAlignment());
	// Aspect limits narrow the content's box.
	const FOptionalSize MinRatio = MinAspectRatio.Get();
	const FOptionalSize MaxRatio = MaxAspectRatio.Get();
	// Works on the aligned rectangle, not on the box's full area, and needs both sides above zero
	// for the divisions.
	if (Y.Size > 0.f && X.Size > 0.f)
	{
		const float Ratio = X.Size / Y.Size;
		float NewWidth = X.Size;
		float NewHeight = Y.Size;
		// Unlike the desired size, which may widen, the arranged size is cut down: too wide loses
		// width, too narrow loses height. At 200 by 100 with a maximum ratio of 1 the width
		// becomes 100.
		if (MaxRatio.IsSet() && Finite(MaxRatio.Get()) > 0.f && Ratio > MaxRatio.Get())
		{
			NewWidth = Y.Size * MaxRatio.Get();
		}
		else if (MinRatio.IsSet() && Finite(MinRatio.Get()) > 0.f && Ratio < MinRatio.Get())
		{
			NewHeight = X.Size / MinRatio.Get();
		}
		// Half of what was cut off goes in front, so the content stays centred in the place it
		// had. In the 200 to 100 case the offset moves by 50. The offsets must change before the
		// sizes are overwritten, since they use the old ones.
		X.Offset += (X.Size - NewWidth) * 0.5f;
		Y.Offset += (Y.Size - NewHeight) * 0.5f;
		X.Size = NewWidth;
		Y.Size = NewHeight;
	}
	ArrangedChildren.AddWidget(ChildVisibility,
		FArrangedWidget(Child, AllottedGeometry.MakeChild(FVector2D(X.Size, Y.Size), FSlateLayoutTransform(FVector2D(X.Offset, Y.Offset)))));
}

// ---- SBorder ----

SBorder::SBorder() : BorderImage(nullptr), BorderBackgroundColor(FLinearColor(1.f, 1.f, 1.f, 1.f)), DesiredSizeScale(FVector2D(1.0, 1.0)) {}

void SBorder::Construct(const FArguments& InArgs)
{
	ContentScale = InArgs._ContentScale;
	ColorAndOpacity = InArgs._ColorAndOpacity;
	DesiredSizeScale = InArgs._DesiredSizeScale;
	bShowDisabledEffect = InArgs._ShowEffectWhenDisabled;
	BorderImage = InArgs._BorderImage;
	BorderBackgroundColor = InArgs._BorderBackgroundColor;
	ForegroundColor = InArgs._ForegroundColor;
	// Each mouse handler is installed just when its argument is bound, so a border without
	// handlers doesn't replace what the widget already has.
	if (InArgs._OnMouseButtonDown.IsBound())
	{
		SetOnMouseButtonDown(InArgs._OnMouseButtonDown);
	}
	if (InArgs._OnMouseButtonUp.IsBound())
	{
		SetOnMouseButtonUp(InArgs._OnMouseButtonUp);
	}
	if (InArgs._OnMouseMove.IsBound())
	{
		SetOnMouseMove(InArgs._OnMouseMove);
	}
	if (InArgs._OnMouseDoubleClick.IsBound())
	{
		SetOnMouseDoubleClick(InArgs._OnMouseDoubleClick);
	}
	ChildSlot.HAlign(InArgs._HAlign).VAlign(InArgs._VAlign).Padding(InArgs._Padding);
	ChildSlot.AttachWidget(InArgs._Content.Widget);
}

// Takes the child out but leaves the slot's alignment and padding in place for the next content.
void SBorder::ClearContent()
{
	ChildSlot.DetachWidget();
}

FVector2D SBorder::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
	const FVector2D Scale = DesiredSizeScale.Get();
	// The scale affects what the border asks for, not how its content is drawn. Negative or
	// non-finite factors count as 0.
	return SCompoundWidget::ComputeDesiredSize(LayoutScaleMultiplier) * FiniteSize(Scale);
}

int32 SBorder::OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
	int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	const FSlateBrush* Brush = BorderImage.Get();
	const bool bEnabled = ShouldBeEnabled(bParentEnabled);
	// A null brush or one without a draw type paints no box; the content is painted either way.
	if (Brush && Brush->DrawAs != ESlateBrushDrawType::NoDrawType)
	{
		// The dimmed look applies to the border's own box. The content gets bEnabled instead and
		// shows its disabled state itself, even when bShowDisabledEffect is off.
		const bool bDim = bShowDisabledEffect && !bEnabled;
		FLinearColor Tint = Brush->GetTint(InWidgetStyle) * BorderBackgroundColor.Get().GetColor(InWidgetStyle) * InWidgetStyle.GetColorAndOpacityTint();
		if (bDim)
		{
			Tint.A *= 0.5f;
		}
		FSlateDrawElement::MakeBox(OutDrawElements, uint32(LayerId), AllottedGeometry.ToPaintGeometry(), Brush,
			bDim ? ESlateDrawEffect::DisabledEffect : ESlateDrawEffect::None, Tint);
	}
	// The content starts one layer up whether or not a box was drawn, so its layer doesn't jump
	// when the brush comes or goes.
	return SCompoundWidget::OnPaint(Args, AllottedGeometry, MyCullingRect, OutDrawElements, LayerId + 1, InWidgetStyle, bEnabled);
}

// ---- box panels ----

SBoxPanel::SBoxPanel(EOrientation InOrientation) : Children(this), Orientation(InOrientation) {}

// Lengths add up along the panel and the largest size wins across it. A horizontal panel with
// children of 50 by 20 and 30 by 40 and no padding asks for 80 by 40. Stretching slots count with
// their child's desired length here, although OnArrangeChildren later ignores that length for
// them.
FVector2D SBoxPanel::ComputeDesiredSize(float) const
{
	FVector2D Desired(0.0, 0.0);
	const bool bHorizontal = Orientation == Orient_Horizontal;
	for (int32 i = 0; i < Children.Num(); ++i)
	{
		const FSlot& Slot = Children[i];
		const TSharedRef<SWidget>& Child = Slot.GetWidget();
		if (IsCollapsed(Child))
		{
			continue;
		}
		const FVector2D ChildDesired = Child->GetDesiredSize();
		const FMargin Padding = Slot.GetPadding();
		float Along = float(bHorizontal ? ChildDesired.X : ChildDesired.Y);
		const float Max = Finite(Slot.GetMaxSize());
		const float Min = Finite(Slot.GetMinSize());
		// A maximum of 0 or less means no maximum. The minimum is applied afterwards and wins if
		// the two conflict, which OnArrangeChildren repeats in the same order.
		if (Max > 0.f)
		{
			Along = FMath::Min(Along, Max);
		}
		Along = FMath::Max(Along, Min);
		if (bHorizontal)
		{
			Desired.X += Along + Padding.Left + Padding.Right;
			Desired.Y = FMath::Max(Desired.Y, ChildDesired.Y + Padding.Top + Padding.Bottom);
		}
		else
		{
			Desired.Y += Along + Padding.Top + Padding.Bottom;
			Desired.X = FMath::Max(Desired.X, ChildDesired.X + Padding.Left + Padding.Right);
		}
	}
	return Desired;
}

// Works in two passes. The first adds up the fixed space and the stretch coefficients, and the
// second shares out what is left and places the slots one after the other. Both skip the same
// collapsed children, which the totals depend on; hidden children that still take up space are
// counted.
void SBoxPanel::OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
	const bool bHorizontal = Orientation == Orient_Horizontal;
	const FVector2D Local = AllottedGeometry.GetLocalSize();
	const float Length = float(bHorizontal ? Local.X : Local.Y);
	const float Across = float(bHorizontal ? Local.Y : Local.X);
	// Columns aren't mirrored, since their order runs from top to bottom in either flow direction.
	const bool bMirror = bHorizontal && GSlateFlowDirection == EFlowDirection::RightToLeft;

	// Fixed space: auto slots' lengths and every slot's padding.
	float Fixed = 0.f;
	float StretchTotal = 0.f;
	for (int32 i = 0; i < Children.Num(); ++i)
	{
		const FSlot& Slot = Children[i];
		if (IsCollapsed(Slot.GetWidget()))
		{
			continue;
		}
		const FMargin Padding = Slot.GetPadding();
		Fixed += bHorizontal ? Padding.Left + Padding.Right : Padding.Top + Padding.Bottom;
		if (Slot.SizeParam.SizeRule == FSizeParam::SizeRule_Auto)
		{
			const FVector2D D = Slot.GetWidget()->GetDesiredSize();
			float Along = float(bHorizontal ? D.X : D.Y);
			const float Max = Finite(Slot.GetMaxSize());
			if (Max > 0.f)
			{
				Along = FMath::Min(Along, Max);
			}
			// The length an auto slot is given in the second pass, limits included, must be what
			// is counted here, or the free space would be wrong.
			Fixed += FMath::Max(Along, Finite(Slot.GetMinSize()));
		}
		else
		{
			StretchTotal += FMath::Max(0.f, Finite(Slot.SizeParam.Value.Get()));
		}
	}
	// If the fixed parts don't fit, the free space is 0 rather than negative. Stretching slots
	// then shrink to their minimum, and auto slots keep their length and may run past the end.
	const float Free = FMath::Max(0.f, Length - Fixed);

	float Offset = 0.f;
	for (int32 i = 0; i < Children.Num(); ++i)
	{
		const FSlot& Slot = Children[i];
		const TSharedRef<SWidget>& Child = Slot.GetWidget();
		const EVisibility ChildVisibility = Child->GetVisibility();
		if (ChildVisibility == EVisibility::Collapsed)
		{
			continue;
		}
		// Slots are placed from the leading edge: a right-to-left row measures from the right (the
		// position is mirrored below), so a slot's leading padding stays on its leading side.
		const FMargin Padding = Slot.GetPadding();
		const FVector2D D = Child->GetDesiredSize();
		float Along = 0.f;
		if (Slot.SizeParam.SizeRule == FSizeParam::SizeRule_Auto)
		{
			Along = float(bHorizontal ? D.X : D.Y);
		}
		else
		{
			const float Coefficient = FMath::Max(0.f, Finite(Slot.SizeParam.Value.Get()));
			// With a length of 300, fixed parts of 60 and coefficients of 1 and 3, the free 240
			// splits into 60 and 180. If all coefficients are 0 the shares are 0, which also
			// avoids dividing by zero.
			Along = StretchTotal > 0.f ? Free * Coefficient / StretchTotal : 0.f;
		}
		const float Max = Finite(Slot.GetMaxSize());
		// Limits are applied after the split, so the space a capped slot gives up isn't offered to
		// the other stretching slots.
		if (Max > 0.f)
		{
			Along = FMath::Min(Along, Max);
		}
		Along = FMath::Max(Along, Finite(Slot.GetMinSize()));
		const float Start = Offset + (bHorizontal ? Padding.Left : Padding.Top);
		// Offset tracks the unmirrored position. It must advance before mirroring, because the
		// next slot also measures from the leading edge.
		Offset = Start + Along + (bHorizontal ? Padding.Right : Padding.Bottom);

		// The slot's own alignment also places the child along the box inside its share (a centred
		// child of a stretching slot keeps its desired length and sits in the middle of the share).
		FVector2D ChildPos;
		FVector2D ChildSize;
		if (bHorizontal)
		{
			// The padding along the panel is already part of Start and Offset, so a zero margin is
			// passed here; using the slot's padding again would count it twice. Across the panel
			// nothing has applied it yet.
			const AlignmentArrangeResult X = AlignChildHorizontally(Along, float(D.X), FMargin(0.f), Slot.GetHorizontalAlignment());
			const AlignmentArrangeResult Y = AlignChildVertically(Across, float(D.Y), Slot.GetPadding(), Slot.GetVerticalAlignment());
			// A slot of 50 at the start of a 300 wide right-to-left row begins at 300 - 0 - 50 =
			// 250.
			ChildPos = FVector2D((bMirror ? Length - Start - Along : Start) + X.Offset, Y.Offset);
			ChildSize = FVector2D(X.Size, Y.Size);
		}
		else
		{
			const AlignmentArrangeResult X = AlignChildHorizontally(Across, float(D.X), Slot.GetPadding(), Slot.GetHorizontalAlignment());
			const AlignmentArrangeResult Y = AlignChildVertically(Along, float(D.Y), FMargin(0.f), Slot.GetVerticalAlignment());
			ChildPos = FVector2D(X.Offset, Start + Y.Offset);
			ChildSize = FVector2D(X.Size, Y.Size);
		}
		ArrangedChildren.AddWidget(ChildVisibility, FArrangedWidget(Child, AllottedGeometry.MakeChild(ChildSize, FSlateLayoutTransform(ChildPos))));
	}
}

void SHorizontalBox::Construct(const FArguments& InArgs)
{
	for (FSlot* Slot : InArgs.Slots)
	{
		Children.Add(Slot);
	}
}

// INDEX_NONE or an index past the end appends. The new slot is returned by reference so that the
// caller can go on to set its content and sizing.
SHorizontalBox::FSlot& SHorizontalBox::InsertSlot(int32 Index)
{
	FSlot* Slot = new FSlot();
	if (Index == INDEX_NONE || Index >= Children.Num())
	{
		Children.Add(Slot);
	}
	else
	{
		Children.Insert(Slot, Index);
	}
	return *Slot;
}

void SVerticalBox::Construct(const FArguments& InArgs)
{
	for (FSlot* Slot : InArgs.Slots)
	{
		Children.Add(Slot);
	}
}

// Follows the same index rules as the horizontal box: INDEX_NONE or an index past the end appends,
// and a smaller index pushes the later slots down.
SVerticalBox::FSlot& SVerticalBox::InsertSlot(int32 Index)
{
	FSlot* Slot = new FSlot();
	if (Index == INDEX_NONE || Index >= Children.Num())
	{
		Children.Add(Slot);
	}
	else
	{
		Children.Insert(Slot, Index);
	}
	return *Slot;
}

// ---- SOverlay ----

SOverlay::SOverlay() : Children(this) {}

void SOverlay::Construct(const FArguments& InArgs)
{
	for (FOverlaySlot* Slot : InArgs.Slots)
	{
		Children.Add(Slot);
	}
}

SOverlay::FOverlaySlot& SOverlay::AddSlot(int32 ZOrder)
{
	int32 Index = Children.Num();
	if (ZOrder == INDEX_NONE)
	{
		// Without a z-order the slot goes on top: one above the last slot, or 0 in an empty
		// overlay.
		ZOrder = Children.Num() > 0 ? Children[Children.Num() - 1].ZOrder + 1 : 0;
	}
	else
	{
		// After the last slot of the same or a lower z-order.
		Index = 0;
		// Passing over equal z-orders places a new slot above older ones of the same order. With
		// orders 0, 1, 1 and 5, adding another 1 lands at index 3. The search expects the slots to
		// be in ascending order.
		while (Index < Children.Num() && Children[Index].ZOrder <= ZOrder)
		{
			++Index;
		}
	}
	FOverlaySlot* Slot = new FOverlaySlot(ZOrder);
	Children.Insert(Slot, Index);
	return *Slot;
}

// INDEX_NONE removes the last slot, which matches how AddSlot uses it to add on top. Otherwise the
// first slot with that z-order goes, and others that share it stay. The result is false when
// nothing was removed.
bool SOverlay::RemoveSlot(int32 ZOrder)
{
	if (ZOrder == INDEX_NONE)
	{
		if (Children.Num() == 0)
		{
			return false;
		}
		Children.RemoveAt(Children.Num() - 1);
		return true;
	}
	for (int32 i = 0; i < Children.Num(); ++i)
	{
		if (Children[i].ZOrder == ZOrder)
		{
			Children.RemoveAt(i);
			return true;
		}
	}
	return false;
}

FVector2D SOverlay::ComputeDesiredSize(float) const
{
	FVector2D Desired(0.0, 0.0);
	for (int32 i = 0; i < Children.Num(); ++i)
	{
		const FOverlaySlot& Slot = Children[i];
		if (!IsCollapsed(Slot.GetWidget()))
		{
			const FVector2D D = Slot.GetWidget()->GetDesiredSize() + Slot.GetPadding().GetDesiredSize();
			// The children share one area, so the overlay asks for the largest width and the
			// largest height, which may come from different children.
			Desired = FVector2D(FMath::Max(Desired.X, D.X), FMath::Max(Desired.Y, D.Y));
		}
	}
	return Desired;
}

void SOverlay::OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
	const FVector2D Local = AllottedGeometry.GetLocalSize();
	for (int32 i = 0; i < Children.Num(); ++i)
	{
		const FOverlaySlot& Slot = Children[i];
		const TSharedRef<SWidget>& Child = Slot.GetWidget();
		const EVisibility ChildVisibility = Child->GetVisibility();
		if (!ArrangedChildren.Accepts(ChildVisibility))
		{
			continue;
		}
		const FVector2D D = Child->GetDesiredSize();
		const AlignmentArrangeResult X = AlignChildHorizontally(float(Local.X), float(D.X), Slot.GetPadding(), Slot.GetHorizontalAlignment());
		const AlignmentArrangeResult Y = AlignChildVertically(float(Local.Y), float(D.Y), Slot.GetPadding(), Slot.GetVerticalAlignment());
		ArrangedChildren.AddWidget(ChildVisibility,
			FArrangedWidget(Child, AllottedGeometry.MakeChild(FVector2D(X.Size, Y.Size), FSlateLayoutTransform(FVector2D(X.Offset, Y.Offset)))));
	}
}

int32 SOverlay::OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
	int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	// Arranges with a visible filter, then paints in slot order, so a later slot covers an earlier
	// one.
	FArrangedChildren Arranged(EVisibility::Visible);
	ArrangeChildren(AllottedGeometry, Arranged);
	return PaintStacked(this, Args, Arranged, MyCullingRect, OutDrawElements, LayerId, InWidgetStyle, bParentEnabled);
}

// ---- SConstraintCanvas ----

SConstraintCanvas::SConstraintCanvas() : Children(this) {}

void SConstraintCanvas::Construct(const FArguments& InArgs)
{
	for (FSlot* Slot : InArgs.Slots)
	{
		Children.Add(Slot);
	}
}

SConstraintCanvas::FSlot& SConstraintCanvas::AddSlot()
{
	FSlot* Slot = new FSlot();
	Children.Add(Slot);
	return *Slot;
}

FVector2D SConstraintCanvas::ComputeDesiredSize(float) const
{
	FVector2D Desired(0.0, 0.0);
	for (int32 i = 0; i < Children.Num(); ++i)
	{
		const FSlot& Slot = Children[i];
		const TSharedRef<SWidget>& Child = Slot.GetWidget();
		if (IsCollapsed(Child))
		{
			continue;
		}
		const FMargin Offset = Slot.GetOffset();
		const FAnchors Anchors = Slot.GetAnchors();
		// The offset's Right and Bottom have two meanings. On an axis with a point anchor they are
		// the child's width and height, unless it sizes itself; on a stretched axis they are
		// margins from the far anchor.
		const FVector2D Size = Slot.GetAutoSize() ? Child->GetDesiredSize() : FVector2D(Offset.Right, Offset.Bottom);
		// A stretched axis has no size of its own, so the child's desired size plus both margins
		// stands in for it. The anchors' positions aren't considered, because the canvas's size
		// isn't known yet.
		const double Width = Anchors.IsStretchedHorizontal() ? Child->GetDesiredSize().X + Offset.Left + Offset.Right : Size.X + Offset.Left;
		const double Height = Anchors.IsStretchedVertical() ? Child->GetDesiredSize().Y + Offset.Top + Offset.Bottom : Size.Y + Offset.Top;
		Desired = FVector2D(FMath::Max(Desired.X, Finite(float(Width))), FMath::Max(Desired.Y, Finite(float(Height))));
	}
	return Desired;
}

void SConstraintCanvas::OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
	const FVector2D Local = AllottedGeometry.GetLocalSize();
	const bool bMirror = GSlateFlowDirection == EFlowDirection::RightToLeft;
	// Lower z-orders first (stable for equal ones).
	TArray<int32> Order;
	for (int32 i = 0; i < Children.Num(); ++i)
	{
		Order.Add(i);
	}
	// Sorts indices and leaves the slots alone, so their stored order still settles ties. OnPaint
	// paints in the order produced here, which makes a higher z-order appear on top.
	Order.StableSort([this](int32 A, int32 B) { return Children[A].GetZOrder() < Children[B].GetZOrder(); });
	for (const int32 Index : Order)
	{
		const FSlot& Slot = Children[Index];
		const TSharedRef<SWidget>& Child = Slot.GetWidget();
		const EVisibility ChildVisibility = Child->GetVisibility();
		if (!ArrangedChildren.Accepts(ChildVisibility))
		{
			continue;
		}
		const FMargin Offset = Slot.GetOffset();
		const FAnchors Anchors = Slot.GetAnchors();
		const FVector2D Alignment = Slot.GetAlignment();
		const FVector2D Size = Slot.GetAutoSize() ? Child->GetDesiredSize() : FVector2D(Offset.Right, Offset.Bottom);
		const double AnchorLeft = Anchors.Minimum.X * Local.X;
		const double AnchorTop = Anchors.Minimum.Y * Local.Y;
		const double AnchorRight = Anchors.Maximum.X * Local.X;
		const double AnchorBottom = Anchors.Maximum.Y * Local.Y;
		FVector2D Position;
		FVector2D ChildSize;
		if (Anchors.IsStretchedHorizontal())
		{
			Position.X = AnchorLeft + Offset.Left;
			// On an 800 wide canvas with anchors at 0 and 1 and margins of 20 and 30, the child
			// starts at 20 and is 800 - 20 - 30 = 750 wide. Alignment plays no part on a stretched
			// axis.
			ChildSize.X = AnchorRight - Position.X - Offset.Right;
		}
		else
		{
			// Alignment picks the point of the child that sits on the anchor. An anchor of 0.5 on
			// an 800 wide canvas is at 400; a 100 wide child with an alignment of 0.5 and no
			// offset starts at 350.
			Position.X = AnchorLeft + Offset.Left - Size.X * Alignment.X;
			ChildSize.X = Size.X;
		}
		if (Anchors.IsStretchedVertical())
		{
			Position.Y = AnchorTop + Offset.Top;
			ChildSize.Y = AnchorBottom - Position.Y - Offset.Bottom;
		}
		else
		{
			Position.Y = AnchorTop + Offset.Top - Size.Y * Alignment.Y;
			ChildSize.Y = Size.Y;
		}
		// Margins larger than the space between the anchors give a negative size, which becomes 0
		// here. This comes before mirroring, which needs the final width.
		ChildSize = FiniteSize(ChildSize);
		// A position that isn't a number can't be repaired into a sensible place, so the child is
		// left out of this pass.
		if (Position.ContainsNaN())
		{
			continue;
		}
		if (bMirror)
		{
			// At a width of 800, a child 100 wide at 20 moves to 680 and so keeps its distance of
			// 20, now from the right edge.
			Position.X = Local.X - Position.X - ChildSize.X;
		}
		ArrangedChildren.AddWidget(ChildVisibility, FArrangedWidget(Child, AllottedGeometry.MakeChild(ChildSize, FSlateLayoutTransform(Position))));
	}
}

int32 SConstraintCanvas::OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
	FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	FArrangedChildren Arranged(EVisibility::Visible);
	ArrangeChildren(AllottedGeometry, Arranged);
	return PaintStacked(this, Args, Arranged, MyCullingRect, OutDrawElements, LayerId, InWidgetStyle, bParentEnabled);
}

// ---- SGridPanel ----

SGridPanel::SGridPanel() : Slots(this) {}

void SGridPanel::Construct(const FArguments& InArgs)
{
	for (int32 i = 0; i < InArgs._FillColumns.Num(); ++i)
	{
		SetColumnFill(i, InArgs._FillColumns[i]);
	}
	for (int32 i = 0; i < InArgs._FillRows.Num(); ++i)
	{
		SetRowFill(i, InArgs._FillRows[i]);
	}
	for (FSlot* Slot : InArgs.Slots)
	{
		Slots.Add(Slot);
	}
}

SGridPanel::FSlot& SGridPanel::AddSlot(int32 Column, int32 Row, int32 Layer)
{
	// Negative cells are moved to 0, so code that uses the column and row as array indices needs
	// no lower check. Several slots may share a cell; Layer then decides which is painted on top.
	FSlot* Slot = new FSlot(FMath::Max(0, Column), FMath::Max(0, Row), Layer);
	Slots.Add(Slot);
	return *Slot;
}

void SGridPanel::ClearChildren()
{
	Slots.Empty();
}

void SGridPanel::SetColumnFill(int32 ColumnId, const TAttribute<float>& Coefficient)
{
	// An id outside 0 to 4096 is ignored, which bounds how far the loop below can grow the array.
	if (ColumnId < 0 || ColumnId > 4096)
	{
		return;
	}
	// Columns skipped over on the way get a coefficient of 0 and so keep their desired width.
	while (ColFillCoefficients.Num() <= ColumnId)
	{
		ColFillCoefficients.Add(0.f);
	}
	ColFillCoefficients[ColumnId] = Coefficient;
}

void SGridPanel::SetRowFill(int32 RowId, const TAttribute<float>& Coefficient)
{
	if (RowId < 0 || RowId > 4096)
	{
		return;
	}
	while (RowFillCoefficients.Num() <= RowId)
	{
		RowFillCoefficients.Add(0.f);
	}
	RowFillCoefficients[RowId] = Coefficient;
}

void SGridPanel::ClearFill()
{
	ColFillCoefficients.Empty();
	RowFillCoefficients.Empty();
}

// Finds the smallest column widths and row heights that hold the slots' children. Measuring and
// arranging both call this and rebuild the arrays from scratch, so they can't disagree through
// stale sizes.
void SGridPanel::ComputeDesiredCellSizes(TArray<float>& OutColumns, TArray<float>& OutRows) const
{
	OutColumns.Reset();
	OutRows.Reset();
	constexpr int32 MaxCells = 4096;
	auto Grow = [](TArray<float>& Sizes, int32 Count) {
		while (Sizes.Num() < Count)
		{
			Sizes.Add(0.f);
		}
	};
	// Columns that have a fill coefficient exist even when no slot uses them, so an empty one can
	// still take up spare space.
	Grow(OutColumns, FMath::Min(ColFillCoefficients.Num(), MaxCells));
	Grow(OutRows, FMath::Min(RowFillCoefficients.Num(), MaxCells));
	for (int32 Pass = 0; Pass < 2; ++Pass)
	{
		// First the single cells, then the spanning ones (which only add what is still missing).
		for (int32 i = 0; i < Slots.Num(); ++i)
		{
			const FSlot& Slot = Slots[i];
			if (IsCollapsed(Slot.GetWidget()))
			{
				continue;
			}
			const int32 Column = FMath::Min(Slot.GetColumn(), MaxCells - 1);
			const int32 Row = FMath::Min(Slot.GetRow(), MaxCells - 1);
			// A span is at least 1 and stops at the cell limit, which keeps Column + ColSpan
			// within MaxCells.
			const int32 ColSpan = FMath::Clamp(Slot.GetColumnSpan(), 1, MaxCells - Column);
			const int32 RowSpan = FMath::Clamp(Slot.GetRowSpan(), 1, MaxCells - Row);
			const bool bSpans = ColSpan > 1 || RowSpan > 1;
			// Skips spanning slots in the first pass and single cells in the second. A slot that
			// spans on just one axis waits for the second pass on both.
			if ((Pass == 0) == bSpans)
			{
				continue;
			}
			Grow(OutColumns, Column + ColSpan);
			Grow(OutRows, Row + RowSpan);
			const FVector2D D = Slot.GetWidget()->GetDesiredSize() + Slot.GetPadding().GetDesiredSize();
			float HaveWidth = 0.f;
			for (int32 c = Column; c < Column + ColSpan; ++c)
			{
				HaveWidth += OutColumns[c];
			}
			if (float(D.X) > HaveWidth)
			{
				// The shortfall is shared equally. If columns of 40 and 20 must hold a spanning
				// child of 100, each gets (100 - 60) / 2 = 20 more and they become 60 and 40. For
				// a single cell this is the same as taking the maximum.
				const float Extra = (float(D.X) - HaveWidth) / float(ColSpan);
				for (int32 c = Column; c < Column + ColSpan; ++c)
				{
					OutColumns[c] += Extra;
				}
			}
			float HaveHeight = 0.f;
			for (int32 r = Row; r < Row + RowSpan; ++r)
			{
				HaveHeight += OutRows[r];
			}
			if (float(D.Y) > HaveHeight)
			{
				const float Extra = (float(D.Y) - HaveHeight) / float(RowSpan);
				for (int32 r = Row; r < Row + RowSpan; ++r)
				{
					OutRows[r] += Extra;
				}
			}
		}
	}
}

FVector2D SGridPanel::ComputeDesiredSize(float) const
{
	TArray<float> Columns;
	TArray<float> Rows;
	ComputeDesiredCellSizes(Columns, Rows);
	float Width = 0.f;
	float Height = 0.f;
	for (const float W : Columns)
	{
		Width += W;
	}
	for (const float H : Rows)
	{
		Height += H;
	}
	return FVector2D(Width, Height);
}

void SGridPanel::OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
	TArray<float> Columns;
	TArray<float> Rows;
	ComputeDesiredCellSizes(Columns, Rows);
	const FVector2D Local = AllottedGeometry.GetLocalSize();
	// The space beyond the desired sizes goes to the filling columns and rows.
	auto Distribute = [](TArray<float>& Sizes, const TArray<TAttribute<float>>& Fill, float Total) {
		float Sum = 0.f;
		float FillSum = 0.f;
		for (int32 i = 0; i < Sizes.Num(); ++i)
		{
			Sum += Sizes[i];
			FillSum += i < Fill.Num() ? FMath::Max(0.f, Finite(Fill[i].Get())) : 0.f;
		}
		// When the panel is smaller than its desired size this is negative and the sizes stay as
		// they are: cells never shrink, and the grid runs over its edge.
		const float Extra = Total - Sum;
		if (FillSum > 0.f && Extra > 0.f)
		{
			for (int32 i = 0; i < Sizes.Num() && i < Fill.Num(); ++i)
			{
				// Spare space is added on top of the desired size. Columns of 60 and 40 in a width
				// of 160 with coefficients 1 and 2 get 20 and 40 more, so both end at 80.
				Sizes[i] += Extra * FMath::Max(0.f, Finite(Fill[i].Get())) / FillSum;
			}
		}
	};
	Distribute(Columns, ColFillCoefficients, float(Local.X));
	Distribute(Rows, RowFillCoefficients, float(Local.Y));
	TArray<float> ColStart;
	TArray<float> RowStart;
	float Pos = 0.f;
	for (const float W : Columns)
	{
		ColStart.Add(Pos);
		Pos += W;
	}
	// The extra last entry is the end of the final column, so a span's width is always the
	// difference of two starts. For two columns of 80 the entries are 0, 80 and 160.
	ColStart.Add(Pos);
	Pos = 0.f;
	for (const float H : Rows)
	{
		RowStart.Add(Pos);
		Pos += H;
	}
	RowStart.Add(Pos);
	const bool bMirror = GSlateFlowDirection == EFlowDirection::RightToLeft;
	for (int32 i = 0; i < Slots.Num(); ++i)
	{
		const FSlot& Slot = Slots[i];
		const TSharedRef<SWidget>& Child = Slot.GetWidget();
		const EVisibility ChildVisibility = Child->GetVisibility();
		if (!ArrangedChildren.Accepts(ChildVisibility))
		{
			continue;
		}
		const int32 Column = FMath::Clamp(Slot.GetColumn(), 0, Columns.Num() - 1);
		const int32 Row = FMath::Clamp(Slot.GetRow(), 0, Rows.Num() - 1);
		// There are no cells when nothing but collapsed slots exist and no fill is set. This must
		// come before the arrays are indexed below.
		if (Columns.Num() == 0 || Rows.Num() == 0)
		{
			continue;
		}
		// A span that reaches past the last column is cut there, and at least one column always
		// remains.
		const int32 ColEnd = FMath::Clamp(Column + Slot.GetColumnSpan(), Column + 1, Columns.Num());
		const int32 RowEnd = FMath::Clamp(Row + Slot.GetRowSpan(), Row + 1, Rows.Num());
		const float CellX = ColStart[Column];
		const float CellY = RowStart[Row];
		const float CellW = ColStart[ColEnd] - CellX;
		const float CellH = RowStart[RowEnd] - CellY;
		const FVector2D D = Child->GetDesiredSize();
		const AlignmentArrangeResult X = AlignChildHorizontally(CellW, float(D.X), Slot.GetPadding(), Slot.GetHorizontalAlignment());
		const AlignmentArrangeResult Y = AlignChildVertically(CellH, float(D.Y), Slot.GetPadding(), Slot.GetVerticalAlignment());
		// The nudge moves the child after alignment and isn't part of any size, so it may push the
		// child out of its cell.
		FVector2D Position(CellX + X.Offset + Slot.NudgeParam.X, CellY + Y.Offset + Slot.NudgeParam.Y);
		if (bMirror)
		{
			Position.X = Local.X - Position.X - X.Size;
		}
		ArrangedChildren.AddWidget(ChildVisibility, FArrangedWidget(Child, AllottedGeometry.MakeChild(FVector2D(X.Size, Y.Size), FSlateLayoutTransform(Position))));
	}
}

int32 SGridPanel::OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
	int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	FArrangedChildren Arranged(EVisibility::Visible);
	ArrangeChildren(AllottedGeometry, Arranged);
	// Lower layers first.
	TArray<FArrangedWidget>& Array = Arranged.GetInternalArray();
	TMap<const SWidget*, int32> LayerOf;
	for (int32 i = 0; i < Slots.Num(); ++i)
	{
		// Arranged entries hold widgets and not slots, so the layer has to be looked up through
		// the widget's address.
		LayerOf.Add(&Slots[i].GetWidget().Get(), Slots[i].GetLayer());
	}
	// The sort must be stable: slots on the same layer keep the order in which they were added.
	Array.StableSort([&LayerOf](const FArrangedWidget& A, const FArrangedWidget& B) {
		const int32* LA = LayerOf.Find(A.GetWidgetPtr());
		const int32* LB = LayerOf.Find(B.GetWidgetPtr());
		return (LA ? *LA : 0) < (LB ? *LB : 0);
	});
	return PaintStacked(this, Args, Arranged, MyCullingRect, OutDrawElements, LayerId, InWidgetStyle, bParentEnabled);
}

// ---- SUniformGridPanel ----

SUniformGridPanel::SUniformGridPanel() : Children(this), SlotPadding(FMargin(0.f)), MinDesiredSlotWidth(0.f), MinDesiredSlotHeight(0.f) {}

void SUniformGridPanel::Construct(const FArguments& InArgs)
{
	SlotPadding = InArgs._SlotPadding;
	MinDesiredSlotWidth = InArgs._MinDesiredSlotWidth;
	MinDesiredSlotHeight = InArgs._MinDesiredSlotHeight;
	for (FSlot* Slot : InArgs.Slots)
	{
		Children.Add(Slot);
	}
}

SUniformGridPanel::FSlot& SUniformGridPanel::AddSlot(int32 Column, int32 Row)
{
	FSlot* Slot = new FSlot(FMath::Max(0, Column), FMath::Max(0, Row));
	Children.Add(Slot);
	return *Slot;
}

FVector2D SUniformGridPanel::ComputeDesiredSize(float) const
{
	// The minimum size is compared with sizes that include SlotPadding, so it is the minimum of
	// the whole cell and not of the child.
	FVector2D Cell(FMath::Max(0.f, Finite(MinDesiredSlotWidth.Get())), FMath::Max(0.f, Finite(MinDesiredSlotHeight.Get())));
	// Measuring also records the grid's dimensions, which OnArrangeChildren depends on. They are
	// counted anew each time, so columns disappear when their slots are removed or collapsed.
	NumColumns = 0;
	NumRows = 0;
	const FMargin Padding = SlotPadding.Get();
	for (int32 i = 0; i < Children.Num(); ++i)
	{
		const FSlot& Slot = Children[i];
		if (IsCollapsed(Slot.GetWidget()))
		{
			continue;
		}
		NumColumns = FMath::Max(NumColumns, FMath::Min(Slot.GetColumn(), 4095) + 1);
		NumRows = FMath::Max(NumRows, FMath::Min(Slot.GetRow(), 4095) + 1);
		const FVector2D D = Slot.GetWidget()->GetDesiredSize() + Padding.GetDesiredSize();
		Cell = FVector2D(FMath::Max(Cell.X, D.X), FMath::Max(Cell.Y, D.Y));
	}
	// All cells are as large as the largest child. With a biggest padded child of 50 by 20 in 3
	// columns and 2 rows, the panel asks for 150 by 40.
	return FVector2D(Cell.X * NumColumns, Cell.Y * NumRows);
}

void SUniformGridPanel::OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
	// True until ComputeDesiredSize has run with at least one child that isn't collapsed. The
	// divisions below need both counts above zero.
	if (NumColumns <= 0 || NumRows <= 0)
	{
		return;
	}
	const FVector2D Local = AllottedGeometry.GetLocalSize();
	// The allotted area is divided evenly, so cells grow or shrink with the panel whatever was
	// measured.
	const FVector2D Cell(Local.X / NumColumns, Local.Y / NumRows);
	const FMargin Padding = SlotPadding.Get();
	const bool bMirror = GSlateFlowDirection == EFlowDirection::RightToLeft;
	for (int32 i = 0; i < Children.Num(); ++i)
	{
		const FSlot& Slot = Children[i];
		const TSharedRef<SWidget>& Child = Slot.GetWidget();
		const EVisibility ChildVisibility = Child->GetVisibility();
		if (!ArrangedChildren.Accepts(ChildVisibility))
		{
			continue;
		}
		const FVector2D D = Child->GetDesiredSize();
		const AlignmentArrangeResult X = AlignChildHorizontally(float(Cell.X), float(D.X), Padding, Slot.GetHorizontalAlignment());
		const AlignmentArrangeResult Y = AlignChildVertically(float(Cell.Y), float(D.Y), Padding, Slot.GetVerticalAlignment());
		// A slot may have been added or shown since the last measuring, so its cell is kept inside
		// the recorded grid.
		const int32 Column = FMath::Min(Slot.GetColumn(), NumColumns - 1);
		const int32 Row = FMath::Min(Slot.GetRow(), NumRows - 1);
		FVector2D Position(Cell.X * Column + X.Offset, Cell.Y * Row + Y.Offset);
		if (bMirror)
		{
			Position.X = Local.X - Position.X - X.Size;
		}
		ArrangedChildren.AddWidget(ChildVisibility, FArrangedWidget(Child, AllottedGeometry.MakeChild(FVector2D(X.Size, Y.Size), FSlateLayoutTransform(Position))));
	}
}

// ---- SWrapBox ----

SWrapBox::SWrapBox() : Slots(this), PreferredSize(100.f) {}

void SWrapBox::Construct(const FArguments& InArgs)
{
	PreferredSize = InArgs._PreferredSize;
	HAlign = InArgs._HAlign;
	InnerSlotPadding = InArgs._InnerSlotPadding;
	bUseAllottedSize = InArgs._UseAllottedSize;
	Orientation = InArgs._Orientation;
	for (FSlot* Slot : InArgs.Slots)
	{
		Slots.Add(Slot);
	}
}

SWrapBox::FSlot& SWrapBox::AddSlot()
{
	FSlot* Slot = new FSlot();
	Slots.Add(Slot);
	return *Slot;
}

// Splits the slots into lines no longer than WrapLength, keeping their order. Measuring and
// arranging share it, so for the same length they break lines at the same places. Collapsed slots
// are left out, and the items carry the slot index because positions in a line no longer match it.
void SWrapBox::BuildLines(float WrapLength, TArray<TArray<FLineItem>>& OutLines) const
{
	OutLines.Reset();
	const bool bHorizontal = Orientation == Orient_Horizontal;
	const float Gap = float(bHorizontal ? InnerSlotPadding.X : InnerSlotPadding.Y);
	float Cursor = 0.f;
	for (int32 i = 0; i < Slots.Num(); ++i)
	{
		const FSlot& Slot = Slots[i];
		if (IsCollapsed(Slot.GetWidget()))
		{
			continue;
		}
		const FVector2D Size = Slot.GetWidget()->GetDesiredSize() + Slot.GetPadding().GetDesiredSize();
		const float Along = float(bHorizontal ? Size.X : Size.Y);
		const bool bFillsLine = Slot.SlotFillLineWhenSizeLessThan.IsSet() && WrapLength < Slot.SlotFillLineWhenSizeLessThan.GetValue();
		// The length test applies just to a line that already holds something, so a slot longer
		// than WrapLength gets a line of its own instead of wrapping forever. With a length of 100
		// and a gap of 10, widths of 40, 40 and 30 give 90 for the first two, and the third would
		// need 130 and moves on. The 0.01 absorbs rounding when a line fits exactly.
		const bool bNeedNewLine = OutLines.Num() == 0 || Slot.bSlotForceNewLine || bFillsLine
			|| (OutLines.Last().Num() > 0 && Cursor + Gap + Along > WrapLength + 0.01f);
		if (bNeedNewLine)
		{
			OutLines.AddDefaulted();
			Cursor = 0.f;
		}
		else if (OutLines.Last().Num() > 0)
		{
			Cursor += Gap;
		}
		OutLines.Last().Add({i, Size});
		Cursor += Along;
		if (bFillsLine)
		{
			// The slot takes the whole line; what follows starts a new one.
			OutLines.AddDefaulted();
			Cursor = 0.f;
		}
	}
	// An empty line remains when a filling slot is last or is followed by one that forces a new
	// line. Left in, it would add a line gap with nothing in it.
	OutLines.RemoveAll([](const TArray<FLineItem>& Line) { return Line.Num() == 0; });
}

FVector2D SWrapBox::ComputeDesiredSize(float) const
{
	const bool bHorizontal = Orientation == Orient_Horizontal;
	// With bUseAllottedSize the wrap length is what the previous arrange pass stored, because the
	// new one isn't known while measuring. Before the first arrange nothing wraps and the panel
	// asks for a single line, unless a slot forces a new one.
	const float Wrap = bUseAllottedSize ? (LastAllottedLength > 0.f ? LastAllottedLength : std::numeric_limits<float>::max()) : FMath::Max(0.f, Finite(PreferredSize.Get()));
	TArray<TArray<FLineItem>> Lines;
	BuildLines(Wrap, Lines);
	const float Gap = float(bHorizontal ? InnerSlotPadding.X : InnerSlotPadding.Y);
	const float LineGap = float(bHorizontal ? InnerSlotPadding.Y : InnerSlotPadding.X);
	float MaxAlong = 0.f;
	float TotalAcross = 0.f;
	for (int32 l = 0; l < Lines.Num(); ++l)
	{
		float Along = 0.f;
		float Across = 0.f;
		for (int32 i = 0; i < Lines[l].Num(); ++i)
		{
			const FVector2D S = Lines[l][i].Size;
			// The gap belongs between items, so the first one in a line has none; the line gap
			// below works the same way.
			Along += float(bHorizontal ? S.X : S.Y) + (i > 0 ? Gap : 0.f);
			Across = FMath::Max(Across, float(bHorizontal ? S.Y : S.X));
		}
		MaxAlong = FMath::Max(MaxAlong, Along);
		TotalAcross += Across + (l > 0 ? LineGap : 0.f);
	}
	return bHorizontal ? FVector2D(MaxAlong, TotalAcross) : FVector2D(TotalAcross, MaxAlong);
}

void SWrapBox::OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
	const bool bHorizontal = Orientation == Orient_Horizontal;
	const FVector2D Local = AllottedGeometry.GetLocalSize();
	const float AllottedAlong = float(bHorizontal ? Local.X : Local.Y);
	// Saved for the next ComputeDesiredSize, which is how a change of width comes to affect the
	// desired height.
	LastAllottedLength = AllottedAlong;
	const float Wrap = bUseAllottedSize ? AllottedAlong : FMath::Max(0.f, Finite(PreferredSize.Get()));
	TArray<TArray<FLineItem>> Lines;
	BuildLines(Wrap, Lines);
	const float Gap = float(bHorizontal ? InnerSlotPadding.X : InnerSlotPadding.Y);
	const float LineGap = float(bHorizontal ? InnerSlotPadding.Y : InnerSlotPadding.X);
	const bool bMirror = bHorizontal && GSlateFlowDirection == EFlowDirection::RightToLeft;
	float LineStart = 0.f;
	for (const TArray<FLineItem>& Line : Lines)
	{
		float LineAlong = 0.f;
		float LineAcross = 0.f;
		for (int32 i = 0; i < Line.Num(); ++i)
		{
			LineAlong += float(bHorizontal ? Line[i].Size.X : Line[i].Size.Y) + (i > 0 ? Gap : 0.f);
			LineAcross = FMath::Max(LineAcross, float(bHorizontal ? Line[i].Size.Y : Line[i].Size.X));
		}
		// Slots that fill take the line's spare length, shared equally.
		int32 Fillers = 0;
		for (const FLineItem& Item : Line)
		{
			const FSlot& Slot = Slots[Item.SlotIndex];
			if (Slot.bSlotFillEmptySpace || (Slot.SlotFillLineWhenSizeLessThan.IsSet() && Wrap < Slot.SlotFillLineWhenSizeLessThan.GetValue()))
			{
				++Fillers;
			}
		}
		// Measured against the allotted length even when the lines were wrapped at PreferredSize,
		// so filling and alignment use the real width.
		const float Spare = FMath::Max(0.f, AllottedAlong - LineAlong);
		float Cursor = 0.f;
		// HAlign matters when no slot fills, since fillers use up the spare length. Vertical wrap
		// boxes ignore it.
		if (Fillers == 0 && bHorizontal)
		{
			if (HAlign == HAlign_Center)
			{
				Cursor = Spare * 0.5f;
			}
			else if (HAlign == HAlign_Right)
			{
				Cursor = Spare;
			}
		}
		for (int32 i = 0; i < Line.Num(); ++i)
		{
			const FSlot& Slot = Slots[Line[i].SlotIndex];
			const TSharedRef<SWidget>& Child = Slot.GetWidget();
			float Along = float(bHorizontal ? Line[i].Size.X : Line[i].Size.Y);
			// This must stay the same test as in the counting loop. It guarantees that Fillers is
			// at least 1 here, and that the shares add up to Spare: 80 left over between two
			// fillers gives 40 each.
			if (Slot.bSlotFillEmptySpace || (Slot.SlotFillLineWhenSizeLessThan.IsSet() && Wrap < Slot.SlotFillLineWhenSizeLessThan.GetValue()))
			{
				Along += Spare / float(Fillers);
			}
			if (i > 0)
			{
				Cursor += Gap;
			}
			// A slot the filter rejects still moves the cursor on below, so its place in the line
			// stays reserved.
			const EVisibility ChildVisibility = Child->GetVisibility();
			if (ArrangedChildren.Accepts(ChildVisibility))
			{
				const FVector2D D = Child->GetDesiredSize();
				const float CellW = bHorizontal ? Along : LineAcross;
				const float CellH = bHorizontal ? LineAcross : Along;
				const AlignmentArrangeResult X = AlignChildHorizontally(CellW, float(D.X), Slot.GetPadding(), Slot.GetHorizontalAlignment());
				const AlignmentArrangeResult Y = AlignChildVertically(CellH, float(D.Y), Slot.GetPadding(), Slot.GetVerticalAlignment());
				FVector2D Position = bHorizontal ? FVector2D(Cursor + X.Offset, LineStart + Y.Offset) : FVector2D(LineStart + X.Offset, Cursor + Y.Offset);
				if (bMirror)
				{
					Position.X = Local.X - Position.X - X.Size;
				}
				ArrangedChildren.AddWidget(ChildVisibility, FArrangedWidget(Child, AllottedGeometry.MakeChild(FVector2D(X.Size, Y.Size), FSlateLayoutTransform(Position))));
			}
			Cursor += Along;
		}
		LineStart += LineAcross + LineGap;
	}
}

// ---- SScaleBox ----

SScaleBox::SScaleBox()
	: ChildSlot(this), StretchDirection(EStretchDirection::Both), Stretch(EStretch::ScaleToFit), UserSpecifiedScale(1.f), IgnoreInheritedScale(false)
{
}

void SScaleBox::Construct(const FArguments& InArgs)
{
	StretchDirection = InArgs._StretchDirection;
	Stretch = InArgs._Stretch;
	UserSpecifiedScale = InArgs._UserSpecifiedScale;
	IgnoreInheritedScale = InArgs._IgnoreInheritedScale;
	ChildSlot.HAlign(InArgs._HAlign).VAlign(InArgs._VAlign);
	ChildSlot.AttachWidget(InArgs._Content.Widget);
}

// Computes the child's scale for a given area. For a child of 200 by 100 in an area of 400 by 150
// the ratios are 2 and 1.5: ScaleToFit takes 1.5 and shows the whole child, ScaleToFill takes 2
// and covers the whole area. A child without a size gives 1 in the fitting modes.
float SScaleBox::ComputeContentScale(const FVector2D& AreaSize) const
{
	const FVector2D Desired = ChildSlot.GetWidget()->GetDesiredSize();
	float Scale = 1.f;
	const bool bHasDesired = Desired.X > 0.0 && Desired.Y > 0.0;
	switch (Stretch.Get())
	{
	case EStretch::ScaleToFit:
		Scale = bHasDesired ? float(FMath::Min(AreaSize.X / Desired.X, AreaSize.Y / Desired.Y)) : 1.f;
		break;
	case EStretch::ScaleToFitX:
		Scale = Desired.X > 0.0 ? float(AreaSize.X / Desired.X) : 1.f;
		break;
	case EStretch::ScaleToFitY:
		Scale = Desired.Y > 0.0 ? float(AreaSize.Y / Desired.Y) : 1.f;
		break;
	case EStretch::ScaleToFill:
		Scale = bHasDesired ? float(FMath::Max(AreaSize.X / Desired.X, AreaSize.Y / Desired.Y)) : 1.f;
		break;
	case EStretch::UserSpecified:
	case EStretch::UserSpecifiedWithClipping:
		Scale = UserSpecifiedScale.Get();
		break;
	// Other modes, Fill among them, don't scale; OnArrangeChildren resizes the child for Fill
	// instead.
	default:
		Scale = 1.f;
		break;
	}
	// The direction limits whatever the mode produced, a user-specified scale included.
	switch (StretchDirection.Get())
	{
	case EStretchDirection::DownOnly:
		Scale = FMath::Min(Scale, 1.f);
		break;
	case EStretchDirection::UpOnly:
		Scale = FMath::Max(Scale, 1.f);
		break;
	default:
		break;
	}
	// Callers divide by the result, so zero, negative and non-finite scales are replaced by 1.
	return FMath::IsFinite(Scale) && Scale > 0.f ? Scale : 1.f;
}

// Returns the scale stored by the last arrange pass, because the area needed to work it out isn't
// known here. A change of size therefore shows up one pass later.
float SScaleBox::GetRelativeLayoutScale(int32, float) const
{
	return LastContentScale;
}

FVector2D SScaleBox::ComputeDesiredSize(float) const
{
	const TSharedRef<SWidget>& Child = ChildSlot.GetWidget();
	if (IsCollapsed(Child))
	{
		return FVector2D(0.0, 0.0);
	}
	const EStretch::Type Mode = Stretch.Get();
	if (Mode == EStretch::UserSpecified || Mode == EStretch::UserSpecifiedWithClipping)
	{
		// The user-specified modes never read the area, so a zero one can be passed. The other
		// modes depend on space that isn't known yet and report the unscaled size.
		return Child->GetDesiredSize() * double(ComputeContentScale(FVector2D(0.0, 0.0)));
	}
	return Child->GetDesiredSize();
}

void SScaleBox::OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
	const TSharedRef<SWidget>& Child = ChildSlot.GetWidget();
	const EVisibility ChildVisibility = Child->GetVisibility();
	if (!ArrangedChildren.Accepts(ChildVisibility))
	{
		return;
	}
	const FVector2D Area = AllottedGeometry.GetLocalSize();
	float Scale = ComputeContentScale(Area);
	if (IgnoreInheritedScale.Get() && AllottedGeometry.Scale > 0.f)
	{
		// Cancels the scale that comes from the parents: a content scale of 1.5 under an inherited
		// 1.5 becomes 1.
		Scale /= AllottedGeometry.Scale;
	}
	LastContentScale = Scale;
	FVector2D ChildSize = Child->GetDesiredSize();
	if (Stretch.Get() == EStretch::Fill)
	{
		ChildSize = Area;
	}
	// Alignment happens in the box's own units, so the child's size is scaled first and the result
	// is divided by the scale again afterwards. The child is then laid out in its own units, and
	// the transform enlarges it to the aligned size.
	const FVector2D Scaled = ChildSize * double(Scale);
	const AlignmentArrangeResult X = AlignChildHorizontally(float(Area.X), float(Scaled.X), FMargin(0.f), ChildSlot.GetHorizontalAlignment(), false);
	const AlignmentArrangeResult Y = AlignChildVertically(float(Area.Y), float(Scaled.Y), FMargin(0.f), ChildSlot.GetVerticalAlignment(), false);
	const FVector2D FinalSize = FVector2D(X.Size, Y.Size) / double(Scale);
	ArrangedChildren.AddWidget(ChildVisibility,
		FArrangedWidget(Child, AllottedGeometry.MakeChild(FinalSize, FSlateLayoutTransform(Scale, FVector2D(X.Offset, Y.Offset)))));
}

int32 SScaleBox::OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
	int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	// These are the modes in which the content is meant to go past the box and be cut at its edge.
	const bool bClip = Stretch.Get() == EStretch::UserSpecifiedWithClipping || Stretch.Get() == EStretch::ScaleToFill;
	if (bClip)
	{
		OutDrawElements.PushClip(FSlateClippingZone(AllottedGeometry));
	}
	const int32 Result = SPanel::OnPaint(Args, AllottedGeometry, MyCullingRect, OutDrawElements, LayerId, InWidgetStyle, bParentEnabled);
	// The pop must match the push on every path, or the zone would go on clipping widgets painted
	// later. Using the stored bClip keeps the two in step even if Stretch changes while painting.
	if (bClip)
	{
		OutDrawElements.PopClip();
	}
	return Result;
}

// ---- SDPIScaler ----

SDPIScaler::SDPIScaler() : ChildSlot(this), DPIScale(1.f) {}

void SDPIScaler::Construct(const FArguments& InArgs)
{
	DPIScale = InArgs._DPIScale;
	ChildSlot.AttachWidget(InArgs._Content.Widget);
}

// Measuring multiplies by this and arranging divides by it, so an invalid scale becomes 1.
float SDPIScaler::GetDPIScale() const
{
	const float Scale = DPIScale.Get();
	return FMath::IsFinite(Scale) && Scale > 0.f ? Scale : 1.f;
}

// Unlike the scale box, the scale here doesn't depend on the area, so it can be reported before
// any arranging.
float SDPIScaler::GetRelativeLayoutScale(int32, float) const
{
	return GetDPIScale();
}

FVector2D SDPIScaler::ComputeDesiredSize(float) const
{
	const TSharedRef<SWidget>& Child = ChildSlot.GetWidget();
	return IsCollapsed(Child) ? FVector2D(0.0, 0.0) : Child->GetDesiredSize() * double(GetDPIScale());
}

void SDPIScaler::OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
	const TSharedRef<SWidget>& Child = ChildSlot.GetWidget();
	const EVisibility ChildVisibility = Child->GetVisibility();
	if (!ArrangedChildren.Accepts(ChildVisibility))
	{
		return;
	}
	const float Scale = GetDPIScale();
	// At a scale of 2 in an area of 1000 by 600 the child is laid out at 500 by 300 and drawn
	// twice as large, so it fills the area exactly. ComputeDesiredSize applies the opposite
	// conversion.
	ArrangedChildren.AddWidget(ChildVisibility,
		FArrangedWidget(Child, AllottedGeometry.MakeChild(AllottedGeometry.GetLocalSize() / double(Scale), FSlateLayoutTransform(Scale))));
}

// ---- SSpacer ----

void SSpacer::Construct(const FArguments& InArgs)
{
	SpacerSize = InArgs._Size;
	// A spacer has nothing to update over time; its size is read again whenever it is measured.
	SetCanTick(false);
}

FVector2D SSpacer::ComputeDesiredSize(float) const
{
	return FiniteSize(SpacerSize.Get());
}

// ---- SWidgetSwitcher ----

SWidgetSwitcher::SWidgetSwitcher() : AllChildren(this), ActiveChild(this), WidgetIndex(0) {}

void SWidgetSwitcher::Construct(const FArguments& InArgs)
{
	WidgetIndex = InArgs._WidgetIndex;
	for (FSlot* Slot : InArgs.Slots)
	{
		AllChildren.Add(Slot);
	}
}

// Exposes the active child alone, so code that walks the children this way doesn't see the
// inactive slots. AllChildren still holds all of them.
FChildren* SWidgetSwitcher::GetChildren()
{
	return &ActiveChild;
}

SWidgetSwitcher::FSlot& SWidgetSwitcher::AddSlot(int32 SlotIndex)
{
	FSlot* Slot = new FSlot();
	if (SlotIndex == INDEX_NONE || SlotIndex >= AllChildren.Num())
	{
		AllChildren.Add(Slot);
	}
	else
	{
		// WidgetIndex isn't adjusted, so inserting at or before the active slot makes a different
		// widget active.
		AllChildren.Insert(Slot, FMath::Max(0, SlotIndex));
	}
	return *Slot;
}

// The stored index isn't corrected, just the returned one: with 3 slots an index of 7 reads as 2
// and -1 reads as 0. If slots are added later, the stored 7 can take effect. INDEX_NONE means the
// switcher is empty, and callers must test for it before indexing.
int32 SWidgetSwitcher::GetActiveWidgetIndex() const
{
	if (AllChildren.Num() == 0)
	{
		return INDEX_NONE;
	}
	return FMath::Clamp(WidgetIndex.Get(), 0, AllChildren.Num() - 1);
}

TSharedPtr<SWidget> SWidgetSwitcher::GetActiveWidget() const
{
	const int32 Index = GetActiveWidgetIndex();
	return Index == INDEX_NONE ? TSharedPtr<SWidget>() : TSharedPtr<SWidget>(AllChildren[Index].GetWidget());
}

// Takes any slot, active or not, and uses the index as given instead of clamping it; one out of
// range gives a null pointer.
TSharedPtr<SWidget> SWidgetSwitcher::GetWidget(int32 SlotIndex) const
{
	return AllChildren.IsValidIndex(SlotIndex) ? TSharedPtr<SWidget>(AllChildren[SlotIndex].GetWidget()) : TSharedPtr<SWidget>();
}

int32 SWidgetSwitcher::GetWidgetIndex(TSharedRef<SWidget> Widget) const
{
	for (int32 i = 0; i < AllChildren.Num(); ++i)
	{
		// Compares addresses, so it finds this very widget and not an equal-looking one.
		if (&AllChildren[i].GetWidget().Get() == &Widget.Get())
		{
			return i;
		}
	}
	return INDEX_NONE;
}

void SWidgetSwitcher::SetActiveWidget(TSharedRef<SWidget> Widget)
{
	const int32 Index = GetWidgetIndex(Widget);
	if (Index != INDEX_NONE)
	{
		// Assigning a plain value replaces a binding on the attribute, so from here on the index
		// no longer follows it. A widget that isn't in the switcher changes nothing.
		WidgetIndex = Index;
	}
}

// Follows the active slot alone, so the switcher may change size when another widget becomes
// active.
FVector2D SWidgetSwitcher::ComputeDesiredSize(float) const
{
	const int32 Index = GetActiveWidgetIndex();
	if (Index == INDEX_NONE)
	{
		return FVector2D(0.0, 0.0);
	}
	const FSlot& Slot = AllChildren[Index];
	return IsCollapsed(Slot.GetWidget()) ? FVector2D(0.0, 0.0) : Slot.GetWidget()->GetDesiredSize() + Slot.GetPadding().GetDesiredSize();
}

// Inactive children aren't arranged at all, so they get no geometry while they are switched off.
void SWidgetSwitcher::OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
	const int32 Index = GetActiveWidgetIndex();
	if (Index == INDEX_NONE)
	{
		return;
	}
	const FSlot& Slot = AllChildren[Index];
	const TSharedRef<SWidget>& Child = Slot.GetWidget();
	const EVisibility ChildVisibility = Child->GetVisibility();
	if (!ArrangedChildren.Accepts(ChildVisibility))
	{
		return;
	}
	const FVector2D Local = AllottedGeometry.GetLocalSize();
	const FVector2D D = Child->GetDesiredSize();
	const AlignmentArrangeResult X = AlignChildHorizontally(float(Local.X), float(D.X), Slot.GetPadding(), Slot.GetHorizontalAlignment());
	const AlignmentArrangeResult Y = AlignChildVertically(float(Local.Y), float(D.Y), Slot.GetPadding(), Slot.GetVerticalAlignment());
	ArrangedChildren.AddWidget(ChildVisibility,
		FArrangedWidget(Child, AllottedGeometry.MakeChild(FVector2D(X.Size, Y.Size), FSlateLayoutTransform(FVector2D(X.Offset, Y.Offset)))));
}

// Presents the switcher as a list of one child, or none when it is empty. It is worked out from
// the current index each time, so nothing has to be updated when the active slot changes.
int32 SWidgetSwitcher::FActiveChild::Num() const
{
	return Switcher->GetActiveWidgetIndex() == INDEX_NONE ? 0 : 1;
}

// The index argument is ignored because there is one child at most. Call this just when Num() is
// 1: for an empty switcher the active index is INDEX_NONE, which isn't a valid position in
// AllChildren.
TSharedRef<SWidget> SWidgetSwitcher::FActiveChild::GetChildAt(int32)
{
	return Switcher->AllChildren[Switcher->GetActiveWidgetIndex()].GetWidget();
}

TSharedRef<const SWidget> SWidgetSwitcher::FActiveChild::GetChildAt(int32) const
{
	return Switcher->AllChildren[Switcher->GetActiveWidgetIndex()].GetWidget();
}
