// Scroll boxes: the scrolled panel, wheel, drag and scroll-bar scrolling, bringing widgets into view.
#include "Framework/Application/SlateApplication.h"
#include "Layout/ArrangedChildren.h"
#include "Layout/FlowDirection.h"
#include "Layout/LayoutUtils.h"
#include "Rendering/DrawElements.h"
#include "Types/PaintArgs.h"
#include "Widgets/Layout/SScrollBox.h"

namespace
{
	// Units scrolled per wheel notch, before the box's multiplier.
	constexpr float WheelScrollAmount = 32.f;
	// How far a touch moves before it pans instead of pressing.
	constexpr float PanTriggerDistance = 5.f;

	// Swaps NaN and infinity for the fallback, so one bad input can't spread through the sums of
	// offsets and sizes.
	float Finite(float Value, float Fallback = 0.f)
	{
		return FMath::IsFinite(Value) ? Value : Fallback;
	}
}

// ---- the panel ----

SScrollPanel::SScrollPanel(EOrientation InOrientation) : Children(this), Orientation(InOrientation) {}

// Adds lengths along the scroll axis and takes the largest across it: vertical children of 100x20
// and 60x30 without padding give 100x50. SScrollBox reads this result as its content length.
FVector2D SScrollPanel::ComputeDesiredSize(float) const
{
	FVector2D Desired(0.0, 0.0);
	const bool bVertical = Orientation == Orient_Vertical;
	for (int32 i = 0; i < Children.Num(); ++i)
	{
		const FSlot& Slot = Children[i];
		if (Slot.GetWidget()->GetVisibility() == EVisibility::Collapsed)
		{
			continue;
		}
		const FVector2D D = Slot.GetWidget()->GetDesiredSize() + Slot.GetPadding().GetDesiredSize();
		if (bVertical)
		{
			Desired.Y += D.Y;
			Desired.X = FMath::Max(Desired.X, D.X);
		}
		else
		{
			Desired.X += D.X;
			Desired.Y = FMath::Max(Desired.Y, D.Y);
		}
	}
	return Desired;
}

// Lays the children end to end, starting at minus PhysicalOffset, which
// SScrollBox::OnArrangeChildren writes. Children outside the view are arranged too; the box's
// clipping hides them.
void SScrollPanel::OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
	const bool bVertical = Orientation == Orient_Vertical;
	const FVector2D Local = AllottedGeometry.GetLocalSize();
	const float View = float(bVertical ? Local.Y : Local.X);
	const float Content = float(bVertical ? GetDesiredSize().Y : GetDesiredSize().X);
	// Filling slots share the space the content leaves in view.
	float FillTotal = 0.f;
	for (int32 i = 0; i < Children.Num(); ++i)
	{
		// Skips the same slots as the placing loop below, so the shares handed out add up to the
		// spare space.
		if (Children[i].bFill && Children[i].GetWidget()->GetVisibility() != EVisibility::Collapsed)
		{
			FillTotal += FMath::Max(0.f, Finite(Children[i].FillCoefficient));
		}
	}
	// Zero once the content overflows the view; filling slots then keep their desired length.
	const float Spare = FMath::Max(0.f, View - Content);
	float Offset = -PhysicalOffset;
	for (int32 i = 0; i < Children.Num(); ++i)
	{
		const FSlot& Slot = Children[i];
		const TSharedRef<SWidget>& Child = Slot.GetWidget();
		const EVisibility ChildVisibility = Child->GetVisibility();
		if (ChildVisibility == EVisibility::Collapsed)
		{
			continue;
		}
		const FMargin Padding = Slot.GetPadding();
		const FVector2D D = Child->GetDesiredSize();
		float Along = float(bVertical ? D.Y : D.X);
		if (Slot.bFill && FillTotal > 0.f)
		{
			// The share comes on top of the desired length. With a view of 300, content of 200 and
			// coefficients 1 and 3, the spare 100 is split into 25 and 75.
			Along += Spare * FMath::Max(0.f, Finite(Slot.FillCoefficient)) / FillTotal;
		}
		FVector2D Position;
		FVector2D Size;
		if (bVertical)
		{
			const AlignmentArrangeResult X = AlignChildHorizontally(float(Local.X), float(D.X), Padding, Slot.GetHorizontalAlignment());
			Position = FVector2D(X.Offset, Offset + Padding.Top);
			Size = FVector2D(X.Size, Along);
			Offset += Padding.Top + Along + Padding.Bottom;
		}
		else
		{
			const AlignmentArrangeResult Y = AlignChildVertically(float(Local.Y), float(D.Y), Padding, Slot.GetVerticalAlignment());
			Position = FVector2D(Offset + Padding.Left, Y.Offset);
			Size = FVector2D(Along, Y.Size);
			Offset += Padding.Left + Along + Padding.Right;
		}
		// A sideways list starts at the right in a right-to-left layout.
		if (!bVertical && GSlateFlowDirection == EFlowDirection::RightToLeft)
		{
			// Mirrors the finished position and leaves the running offset alone: in a width of
			// 300, a 100-wide child at 0 moves to 200, and a growing scroll offset moves it
			// further right.
			Position.X = Local.X - Position.X - Size.X;
		}
		// Tested after the offset has advanced, so a child the caller filters out still takes up
		// its room.
		if (ArrangedChildren.Accepts(ChildVisibility))
		{
			ArrangedChildren.AddWidget(ChildVisibility, FArrangedWidget(Child, AllottedGeometry.MakeChild(Size, FSlateLayoutTransform(Position))));
		}
	}
}

// ---- the box ----

SScrollBox::SScrollBox() : Style(FScrollBoxStyle::GetDefault()), BarStyle(FScrollBarStyle::GetDefault()) {}

void SScrollBox::Construct(const FArguments& InArgs)
{
	Style = InArgs._Style ? *InArgs._Style : FScrollBoxStyle::GetDefault();
	BarStyle = InArgs._ScrollBarStyle ? *InArgs._ScrollBarStyle : FScrollBarStyle::GetDefault();
	Orientation = InArgs._Orientation;
	ScrollBarVisibility = InArgs._ScrollBarVisibility;
	bScrollBarAlwaysVisible = InArgs._ScrollBarAlwaysVisible;
	ScrollBarThickness = InArgs._ScrollBarThickness;
	ScrollBarPadding = InArgs._ScrollBarPadding;
	AllowOverscroll = InArgs._AllowOverscroll;
	bAnimateWheelScrolling = InArgs._AnimateWheelScrolling;
	WheelScrollMultiplier = InArgs._WheelScrollMultiplier;
	NavigationDestination = InArgs._NavigationDestination;
	ConsumeMouseWheel = InArgs._ConsumeMouseWheel;
	OnUserScrolled = InArgs._OnUserScrolled;
	// The panel must exist before the slots are added, and the other slot methods use it without a
	// null check, so they need Construct to have run.
	ScrollPanel = MakeShared<SScrollPanel>(Orientation);
	ScrollPanel->SetTypeName(FName(TEXT("SScrollPanel")));
	for (FSlot* Slot : InArgs.Slots)
	{
		ScrollPanel->Children.Add(Slot);
	}
	ChildSlot[ScrollPanel.ToSharedRef()];
	// The panel arranges its scrolled-out children as well, so without clipping they would be
	// drawn outside the box.
	SetClipping(EWidgetClipping::ClipToBounds);
}

SScrollBox::FSlot& SScrollBox::AddSlot()
{
	FSlot* Slot = new FSlot();
	ScrollPanel->Children.Add(Slot);
	return *Slot;
}

SScrollBox::FSlot& SScrollBox::InsertSlot(int32 Index)
{
	FSlot* Slot = new FSlot();
	ScrollPanel->Children.Insert(Slot, Index);
	return *Slot;
}

void SScrollBox::RemoveSlot(const TSharedRef<SWidget>& WidgetToRemove)
{
	ScrollPanel->Children.Remove(WidgetToRemove);
}

void SScrollBox::ClearChildren()
{
	ScrollPanel->Children.Empty();
}

int32 SScrollBox::NumSlots() const
{
	return ScrollPanel->Children.Num();
}

bool SScrollBox::IsValidSlotIndex(int32 Index) const
{
	return ScrollPanel->Children.IsValidIndex(Index);
}

SScrollBox::FSlot& SScrollBox::GetSlot(int32 Index)
{
	return ScrollPanel->Children[Index];
}

// The orientation is held twice and both copies must change together: the box uses its own for
// offsets and the bar, the panel uses the other for layout.
void SScrollBox::SetOrientation(EOrientation InOrientation)
{
	Orientation = InOrientation;
	ScrollPanel->Orientation = InOrientation;
}

// Relies on the panel's desired size, so a change in the content shows here after the next
// measuring pass.
float SScrollBox::GetContentLength() const
{
	const FVector2D D = ScrollPanel->GetDesiredSize();
	return float(Orientation == Orient_Vertical ? D.Y : D.X);
}

// The length stored by the latest arrange, which lets input handlers work without a geometry.
// SetScrollOffset takes a value of zero or less to mean that no layout has run.
float SScrollBox::GetViewLength() const
{
	return CachedViewLength;
}

// The largest offset: content of 500 in a view of 200 gives 300, and content that fits gives 0.
float SScrollBox::GetScrollOffsetOfEnd() const
{
	return FMath::Max(0.f, GetContentLength() - GetViewLength());
}

// Empty content counts as wholly in view, which also avoids dividing by zero.
float SScrollBox::GetViewFraction() const
{
	const float Content = GetContentLength();
	return Content > 0.f ? FMath::Clamp(GetViewLength() / Content, 0.f, 1.f) : 1.f;
}

// The upper limit keeps the start and the view fraction within 1 together: at offset 300 of 500
// with a view of 200, that is 0.6 plus 0.4.
float SScrollBox::GetViewOffsetFraction() const
{
	const float Content = GetContentLength();
	return Content > 0.f ? FMath::Clamp(DesiredScrollOffset / Content, 0.f, 1.f - GetViewFraction()) : 0.f;
}

// NaN and infinity become 0 before the clamp, so the result is a finite offset within the present
// range.
float SScrollBox::ClampOffset(float Offset) const
{
	return FMath::Clamp(Finite(Offset), 0.f, GetScrollOffsetOfEnd());
}

// Jumps without raising OnUserScrolled, which is left to user input and coasting.
void SScrollBox::SetScrollOffset(float NewScrollOffset)
{
	DesiredScrollOffset = ClampOffset(NewScrollOffset);
	// Before the first layout the range is unknown: keep the asked offset for it.
	if (CachedViewLength <= 0.f)
	{
		DesiredScrollOffset = FMath::Max(0.f, Finite(NewScrollOffset));
	}
	// Target and flag are reset with the offset; otherwise a running ease would pull the box back
	// to its old target on the next Tick.
	TargetScrollOffset = DesiredScrollOffset;
	bIsScrollingActiveTimerRegistered = false;
}

// Returns whether there was anywhere to go. The wheel handler uses this to pass the event on when
// the box is already at its end.
bool SScrollBox::ScrollBy(float Delta, bool bAnimate)
{
	if (!FMath::IsFinite(Delta) || Delta == 0.f)
	{
		return false;
	}
	// During an ease new steps build on the target, so quick wheel notches add up: with the target
	// at 32, a second notch of 32 aims for 64 however far the offset has come.
	const float From = bAnimate && bIsScrollingActiveTimerRegistered ? TargetScrollOffset : DesiredScrollOffset;
	const float To = ClampOffset(From + Delta);
	if (To == From)
	{
		return false;
	}
	if (bAnimate)
	{
		TargetScrollOffset = To;
		bIsScrollingActiveTimerRegistered = true;
	}
	else
	{
		DesiredScrollOffset = To;
		// Moving the target as well lets a running ease finish on the next Tick instead of undoing
		// this jump.
		TargetScrollOffset = To;
	}
	// Listeners get the destination; during an animated scroll the visible offset is still on its
	// way there.
	OnUserScrolled.ExecuteIfBound(To);
	return true;
}

// An ease towards a target takes precedence over coasting, so the two don't move the offset in the
// same tick.
void SScrollBox::Tick(const FGeometry&, const double, const float InDeltaTime)
{
	const float Delta = Finite(InDeltaTime);
	if (bIsScrollingActiveTimerRegistered)
	{
		// Ease towards the target, reaching it in about a tenth of a second.
		const float Alpha = FMath::Clamp(Delta * 15.f, 0.f, 1.f);
		// Covers a share of the remaining gap each tick: at 60 ticks a second the share is 0.25,
		// so a gap of 32 shrinks to 24, then 18.
		DesiredScrollOffset = DesiredScrollOffset + (TargetScrollOffset - DesiredScrollOffset) * Alpha;
		// A share of the gap may never close it fully, so the last half unit is snapped and the
		// ease ends.
		if (FMath::Abs(TargetScrollOffset - DesiredScrollOffset) < 0.5f)
		{
			DesiredScrollOffset = TargetScrollOffset;
			bIsScrollingActiveTimerRegistered = false;
		}
	}
	else if (!bTouchPanning && FMath::Abs(InertialVelocity) > 1.f)
	{
		const float Before = DesiredScrollOffset;
		// Velocity is in local units per second: 600 over a tick of 1/60 second moves 10 units.
		DesiredScrollOffset = ClampOffset(DesiredScrollOffset + InertialVelocity * Delta);
		// Friction: a tick of 1/60 second keeps about 93 percent of the speed, so 600 falls to
		// 560. The lower limit of 0 stops a long tick from reversing the direction.
		InertialVelocity *= FMath::Max(0.f, 1.f - Delta * 4.f);
		// No movement after clamping means an end was reached, so the rest of the speed is
		// dropped.
		if (DesiredScrollOffset == Before)
		{
			InertialVelocity = 0.f;
		}
		else
		{
			OnUserScrolled.ExecuteIfBound(DesiredScrollOffset);
		}
	}
}

FVector2D SScrollBox::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
	return SCompoundWidget::ComputeDesiredSize(LayoutScaleMultiplier);
}

void SScrollBox::OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
	const FVector2D Local = AllottedGeometry.GetLocalSize();
	// Must be stored before the offset is clamped and the bar is tested, since both read it
	// through GetScrollOffsetOfEnd.
	CachedViewLength = float(Orientation == Orient_Vertical ? Local.Y : Local.X);
	CachedContentLength = GetContentLength();
	CachedLayoutScale = AllottedGeometry.Scale;
	if (AllowOverscroll == EAllowOverscroll::No || !bTouchPanning)
	{
		// Content or view may have changed since the last scroll: when content shrinks from 500 to
		// 300 in a view of 200, an offset of 300 is pulled back to 100. The cast is needed because
		// arranging is const.
		const_cast<SScrollBox*>(this)->DesiredScrollOffset = ClampOffset(DesiredScrollOffset);
	}
	// Handed over here because the panel reads it when its own children are arranged, after this
	// call.
	ScrollPanel->PhysicalOffset = DesiredScrollOffset;
	// A shown bar has a lane of its own beside the content (below it when scrolling sideways), so
	// it never covers the content's edge; the content gets the rest.
	FVector2D PanelSize = Local;
	FVector2D PanelAt(0.0, 0.0);
	// In a right-to-left layout a vertical bar runs down the left side.
	bBarOnLeft = Orientation == Orient_Vertical && GSlateFlowDirection == EFlowDirection::RightToLeft;
	// The lane is taken from the cross axis, so showing the bar doesn't alter the view length that
	// decided whether to show it.
	if (IsScrollBarShown())
	{
		if (Orientation == Orient_Vertical)
		{
			PanelSize.X = FMath::Max(0.0, Local.X - ScrollBarLane());
			PanelAt.X = bBarOnLeft ? Local.X - PanelSize.X : 0.0;
		}
		else
		{
			PanelSize.Y = FMath::Max(0.0, Local.Y - ScrollBarLane());
		}
	}
	const EVisibility PanelVisibility = ScrollPanel->GetVisibility();
	if (ArrangedChildren.Accepts(PanelVisibility))
	{
		ArrangedChildren.AddWidget(PanelVisibility, FArrangedWidget(ScrollPanel.ToSharedRef(), AllottedGeometry.MakeChild(PanelSize, FSlateLayoutTransform(PanelAt))));
	}
}

// The room the bar takes across the scroll axis: a thickness of 8 with 2 of padding on each side
// makes 12.
float SScrollBox::ScrollBarLane() const
{
	return Orientation == Orient_Vertical ? float(ScrollBarThickness.X) + ScrollBarPadding.Left + ScrollBarPadding.Right
										  : float(ScrollBarThickness.Y) + ScrollBarPadding.Top + ScrollBarPadding.Bottom;
}

bool SScrollBox::IsScrollBarShown() const
{
	return ScrollBarVisibility.IsVisible() && (bScrollBarAlwaysVisible || GetScrollOffsetOfEnd() > 0.f);
}

// Gives track and thumb in the box's local units. Painting, pressing and dragging share it, so
// what is drawn is also what can be grabbed. On false the two rectangles are left as they were.
bool SScrollBox::GetThumbRect(const FGeometry& MyGeometry, FSlateRect& OutThumb, FSlateRect& OutTrack) const
{
	if (!IsScrollBarShown())
	{
		return false;
	}
	const FVector2D Size = MyGeometry.GetLocalSize();
	const bool bVertical = Orientation == Orient_Vertical;
	const float Thickness = float(bVertical ? ScrollBarThickness.X : ScrollBarThickness.Y);
	if (bVertical)
	{
		const float Left = bBarOnLeft ? ScrollBarPadding.Left : float(Size.X) - Thickness - ScrollBarPadding.Right;
		OutTrack = FSlateRect(Left, ScrollBarPadding.Top, Left + Thickness, float(Size.Y) - ScrollBarPadding.Bottom);
	}
	else
	{
		OutTrack = FSlateRect(ScrollBarPadding.Left, float(Size.Y) - Thickness - ScrollBarPadding.Bottom, float(Size.X) - ScrollBarPadding.Right,
			float(Size.Y) - ScrollBarPadding.Bottom);
	}
	const float TrackLength = bVertical ? OutTrack.Bottom - OutTrack.Top : OutTrack.Right - OutTrack.Left;
	// The thumb is at least as long as the bar is thick, so it can still be grabbed when the
	// content is very long.
	const float ThumbLength = FMath::Max(Thickness, TrackLength * GetViewFraction());
	const float Range = GetScrollOffsetOfEnd();
	// Uses the share of the scroll range, not of the content, so the thumb meets the track's end
	// at the last offset even when it was lengthened. A track of 200 with a thumb of 80 leaves 120
	// to travel; offset 150 of 300 starts it at 60. A bar shown for content that fits has no range
	// and stays at 0.
	const float Start = Range > 0.f ? (TrackLength - ThumbLength) * (DesiredScrollOffset / Range) : 0.f;
	OutThumb = bVertical ? FSlateRect(OutTrack.Left, OutTrack.Top + Start, OutTrack.Right, OutTrack.Top + Start + ThumbLength)
						 : FSlateRect(OutTrack.Left + Start, OutTrack.Top, OutTrack.Left + Start + ThumbLength, OutTrack.Bottom);
	return true;
}

int32 SScrollBox::OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
	int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	// The content is painted first, and the layer it returns is the base for the bar, with the
	// track one above and the thumb two above.
	int32 Layer = SCompoundWidget::OnPaint(Args, AllottedGeometry, MyCullingRect, OutDrawElements, LayerId, InWidgetStyle, bParentEnabled);
	FSlateRect Thumb;
	FSlateRect Track;
	if (GetThumbRect(AllottedGeometry, Thumb, Track))
	{
		const bool bVertical = Orientation == Orient_Vertical;
		const FSlateBrush& Background = bVertical ? BarStyle.VerticalBackgroundImage : BarStyle.HorizontalBackgroundImage;
		const FLinearColor Tint = InWidgetStyle.GetColorAndOpacityTint();
		FSlateDrawElement::MakeBox(OutDrawElements, uint32(Layer + 1), AllottedGeometry.ToPaintGeometry(Track.GetTopLeft(), Track.GetSize()), &Background,
			ESlateDrawEffect::None, Tint * Background.GetTint(InWidgetStyle));
		// Dragging wins over hovering, and the hover test covers the whole box, not the thumb
		// alone.
		const FSlateBrush& ThumbBrush = bDraggingThumb ? BarStyle.DraggedThumbImage : (IsHovered() ? BarStyle.HoveredThumbImage : BarStyle.NormalThumbImage);
		FSlateDrawElement::MakeBox(OutDrawElements, uint32(Layer + 2), AllottedGeometry.ToPaintGeometry(Thumb.GetTopLeft(), Thumb.GetSize()), &ThumbBrush,
			ESlateDrawEffect::None, Tint * ThumbBrush.GetTint(InWidgetStyle));
		Layer += 2;
	}
	return Layer;
}

FReply SScrollBox::OnMouseWheel(const FGeometry&, const FPointerEvent& MouseEvent)
{
	if (ConsumeMouseWheel == EConsumeMouseWheel::Never)
	{
		return FReply::Unhandled();
	}
	// Negated because a positive wheel delta scrolls back towards the start: one notch with a
	// multiplier of 2 gives -64. A multiplier that isn't finite counts as 1.
	const float Delta = -MouseEvent.GetWheelDelta() * WheelScrollAmount * Finite(WheelScrollMultiplier, 1.f);
	const bool bScrolled = ScrollBy(Delta, bAnimateWheelScrolling);
	// Unless the box always consumes the wheel, a notch that moves nothing is left unhandled, so
	// an outer scroll box can take it.
	if (bScrolled || ConsumeMouseWheel == EConsumeMouseWheel::Always)
	{
		return FReply::Handled();
	}
	return FReply::Unhandled();
}

// The preview runs before the children see the press, so a pan can begin over a button or other
// child that handles the press itself. Returning unhandled lets the press carry on to that child.
FReply SScrollBox::OnPreviewMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	(void)MyGeometry;
	if (MouseEvent.IsTouchEvent() || MouseEvent.GetEffectingButton() == EKeys::RightMouseButton)
	{
		bPointerDown = true;
		bTouchPanning = false;
		PendingDragDistance = 0.f;
		// A new press stops the coasting left over from an earlier pan.
		InertialVelocity = 0.f;
		LastPointerPosition = MouseEvent.GetScreenSpacePosition();
	}
	return FReply::Unhandled();
}

FReply SScrollBox::OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	if (MouseEvent.GetEffectingButton() == EKeys::LeftMouseButton && !MouseEvent.IsTouchEvent())
	{
		FSlateRect Thumb;
		FSlateRect Track;
		if (GetThumbRect(MyGeometry, Thumb, Track))
		{
			const FVector2D Local = MyGeometry.AbsoluteToLocal(MouseEvent.GetScreenSpacePosition());
			if (Thumb.ContainsPoint(Local))
			{
				bDraggingThumb = true;
				LastPointerPosition = MouseEvent.GetScreenSpacePosition();
				// Capture keeps the moves coming when the pointer leaves the box; the drag branch
				// in OnMouseMove also requires it.
				return FReply::Handled().CaptureMouse(AsShared());
			}
			if (Track.ContainsPoint(Local))
			{
				// A page towards the press.
				const bool bVertical = Orientation == Orient_Vertical;
				const bool bBefore = bVertical ? Local.Y < Thumb.Top : Local.X < Thumb.Left;
				// With a view of 200, a press before the thumb scrolls back 200 and one after it
				// scrolls on 200, clamped to the range.
				ScrollBy(bBefore ? -GetViewLength() : GetViewLength(), false);
				return FReply::Handled();
			}
		}
	}
	if (bPointerDown && (MouseEvent.IsTouchEvent() || MouseEvent.GetEffectingButton() == EKeys::RightMouseButton))
	{
		return FReply::Handled();
	}
	return FReply::Unhandled();
}

FReply SScrollBox::OnMouseButtonUp(const FGeometry&, const FPointerEvent& MouseEvent)
{
	if (bDraggingThumb && MouseEvent.GetEffectingButton() == EKeys::LeftMouseButton)
	{
		bDraggingThumb = false;
		return FReply::Handled().ReleaseMouseCapture();
	}
	// Capture is released only if panning had begun, since that is when it was taken. A press that
	// stayed short of the trigger distance is left unhandled. The velocity of the last move is
	// kept, and Tick coasts with it.
	if (bPointerDown)
	{
		bPointerDown = false;
		if (bTouchPanning)
		{
			bTouchPanning = false;
			return FReply::Handled().ReleaseMouseCapture();
		}
	}
	return FReply::Unhandled();
}

FReply SScrollBox::OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	const bool bVertical = Orientation == Orient_Vertical;
	const FVector2D Position = MouseEvent.GetScreenSpacePosition();
	// Pointer positions are in screen units and offsets in local ones, so movement is divided by
	// the scale; 1 stands in for an unusable scale.
	const double Scale = MyGeometry.Scale > 0.f ? double(MyGeometry.Scale) : 1.0;
	if (bDraggingThumb && HasMouseCapture())
	{
		FSlateRect Thumb;
		FSlateRect Track;
		if (GetThumbRect(MyGeometry, Thumb, Track))
		{
			const float TrackLength = bVertical ? Track.Bottom - Track.Top : Track.Right - Track.Left;
			const float ThumbLength = bVertical ? Thumb.Bottom - Thumb.Top : Thumb.Right - Thumb.Left;
			const float Movable = TrackLength - ThumbLength;
			const float Moved = float((bVertical ? Position.Y - LastPointerPosition.Y : Position.X - LastPointerPosition.X) / Scale);
			if (Movable > 0.f)
			{
				// Converts thumb travel to content travel: with 120 to move in and a range of 300,
				// dragging by 12 scrolls 30.
				ScrollBy(Moved / Movable * GetScrollOffsetOfEnd(), false);
			}
		}
		LastPointerPosition = Position;
		return FReply::Handled();
	}
	if (bPointerDown)
	{
		const float Delta = float((bVertical ? Position.Y - LastPointerPosition.Y : Position.X - LastPointerPosition.X) / Scale);
		LastPointerPosition = Position;
		if (!bTouchPanning)
		{
			// Sums the movement both ways along the scroll axis; sideways movement doesn't count.
			// Until the sum reaches the trigger distance the move stays unhandled and the child
			// keeps its press.
			PendingDragDistance += FMath::Abs(Delta);
			if (PendingDragDistance < PanTriggerDistance)
			{
				return FReply::Unhandled();
			}
			bTouchPanning = true;
			// Scrolls by the latest step alone: after moves of 3 and 3 the pan starts and scrolls
			// 3. The sign is reversed so the content follows the pointer, and dragging up raises
			// the offset.
			ScrollBy(-Delta, false);
			// Capture waits until the pan is certain; taken at the press, it would keep the
			// release from a child that was being clicked.
			return FReply::Handled().CaptureMouse(AsShared());
		}
		ScrollBy(-Delta, false);
		// The floor of a millisecond avoids dividing by zero. A drag of 10 units in 1/60 second
		// gives a speed of 600.
		const float Delta_t = FMath::Max(1e-3f, FSlateApplication::IsInitialized() ? FSlateApplication::Get().GetDeltaTime() : 1.f / 60.f);
		InertialVelocity = -Delta / Delta_t;
		return FReply::Handled();
	}
	return FReply::Unhandled();
}

FReply SScrollBox::OnTouchStarted(const FGeometry& MyGeometry, const FPointerEvent& InTouchEvent)
{
	(void)MyGeometry;
	(void)InTouchEvent;
	return FReply::Unhandled();
}

FReply SScrollBox::OnTouchMoved(const FGeometry& MyGeometry, const FPointerEvent& InTouchEvent)
{
	return OnMouseMove(MyGeometry, InTouchEvent);
}

FReply SScrollBox::OnTouchEnded(const FGeometry& MyGeometry, const FPointerEvent& InTouchEvent)
{
	return OnMouseButtonUp(MyGeometry, InTouchEvent);
}

void SScrollBox::OnMouseLeave(const FPointerEvent& MouseEvent)
{
	SCompoundWidget::OnMouseLeave(MouseEvent);
	// Without capture the box may not see the release outside its bounds, so the press is
	// forgotten here; otherwise the pointer could come back with no button down and start a pan.
	if (!HasMouseCapture())
	{
		bPointerDown = false;
	}
}

// Clears all three pointer states, because the release that would normally end them may go
// elsewhere.
void SScrollBox::OnMouseCaptureLost(const FCaptureLostEvent&)
{
	bDraggingThumb = false;
	bTouchPanning = false;
	bPointerDown = false;
}

// Works from the geometry of the latest paint, for the target as well as the box, so a widget
// added since then has no useful position yet. OnUserScrolled isn't raised.
void SScrollBox::ScrollDescendantIntoView(const TSharedPtr<SWidget>& WidgetToFind, bool InAnimateScroll, EDescendantScrollDestination InDestination, float Padding)
{
	if (!WidgetToFind)
	{
		return;
	}
	const FGeometry& MyGeometry = GetPaintSpaceGeometry();
	const FGeometry& Target = WidgetToFind->GetPaintSpaceGeometry();
	const bool bVertical = Orientation == Orient_Vertical;
	const FVector2D TopLeft = MyGeometry.AbsoluteToLocal(Target.LocalToAbsolute(FVector2D(0.0, 0.0)));
	const FVector2D BottomRight = MyGeometry.AbsoluteToLocal(Target.LocalToAbsolute(Target.GetLocalSize()));
	// Adding the offset turns a position in the view into one in the content: 50 down the view at
	// offset 100 is 150.
	const float Start = float(bVertical ? TopLeft.Y : TopLeft.X) + DesiredScrollOffset;
	const float End = float(bVertical ? BottomRight.Y : BottomRight.X) + DesiredScrollOffset;
	const float View = GetViewLength();
	Padding = Finite(Padding);
	float NewOffset = DesiredScrollOffset;
	switch (InDestination)
	{
	case EDescendantScrollDestination::TopOrLeft:
		// For a target from 300 to 340, a view of 200 and padding of 10, this gives 290; centring
		// gives 220, and aligning to the end gives 150.
		NewOffset = Start - Padding;
		break;
	case EDescendantScrollDestination::Center:
		NewOffset = (Start + End) * 0.5f - View * 0.5f;
		break;
	case EDescendantScrollDestination::BottomOrRight:
		NewOffset = End + Padding - View;
		break;
	default:
		// Moves as little as possible, and not at all when the padded target is already in view.
		// The start is tested first, so it wins when the target sticks out on both sides.
		if (Start - Padding < DesiredScrollOffset)
		{
			NewOffset = Start - Padding;
		}
		else if (End + Padding > DesiredScrollOffset + View)
		{
			NewOffset = End + Padding - View;
		}
		break;
	}
	NewOffset = ClampOffset(NewOffset);
	if (InAnimateScroll)
	{
		TargetScrollOffset = NewOffset;
		// No ease is started when the offset is already right, and one still running towards
		// another place is cancelled.
		bIsScrollingActiveTimerRegistered = NewOffset != DesiredScrollOffset;
	}
	else
	{
		SetScrollOffset(NewOffset);
	}
}
