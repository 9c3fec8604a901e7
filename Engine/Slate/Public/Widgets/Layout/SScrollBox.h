// SScrollBox: a list of children along an orientation that scrolls when it is longer than the box:
// by the mouse wheel (animated or not), by dragging with touch or a held pointer, by its scroll bar
// and by bringing a focused descendant into view. The scroll offset is in local units from the
// start; it stays within 0 .. the scrollable range unless overscroll is allowed.
#pragma once

#include "CoreMinimal.h"
#include "Layout/Children.h"
#include "Styling/SlateTypes.h"
#include "Widgets/DeclarativeSyntaxSupport.h"
#include "Widgets/SCompoundWidget.h"
#include "Widgets/SPanel.h"

DECLARE_DELEGATE_OneParam(FOnUserScrolled, float);

// The panel inside a scroll box: its children in a line, shifted by the scroll offset.
class SLATE_API SScrollPanel : public SPanel
{
public:
	class SLATE_API FSlot
		: public TSlotBase<FSlot>
		, public TPaddingWidgetSlotMixin<FSlot>
		, public TAlignmentWidgetSlotMixin<FSlot>
	{
	public:
		FSlot() = default;
		FSlot& AutoSize() { bFill = false; return *this; }
		FSlot& FillSize(float InCoefficient) { bFill = true; FillCoefficient = InCoefficient; return *this; }
		bool bFill = false;
		float FillCoefficient = 1.f;
	};

	SScrollPanel(EOrientation InOrientation);
	FChildren* GetChildren() override { return &Children; }
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;

	TPanelChildren<FSlot> Children;
	EOrientation Orientation;
	float PhysicalOffset = 0.f;
};

class SLATE_API SScrollBox : public SCompoundWidget
{
public:
	using FSlot = SScrollPanel::FSlot;
	static FSlot& Slot() { return *new FSlot(); }

	SLATE_BEGIN_ARGS(SScrollBox)
		: _Style(&FScrollBoxStyle::GetDefault())
		, _ScrollBarStyle(&FScrollBarStyle::GetDefault())
		, _Orientation(Orient_Vertical)
		, _ScrollBarVisibility(EVisibility::Visible)
		, _ScrollBarAlwaysVisible(false)
		, _ScrollBarThickness(FVector2D(9.0, 9.0))
		, _ScrollBarPadding(FMargin(2.f))
		, _AllowOverscroll(EAllowOverscroll::Yes)
		, _AnimateWheelScrolling(false)
		, _WheelScrollMultiplier(1.f)
		, _NavigationDestination(EDescendantScrollDestination::IntoView)
		, _ConsumeMouseWheel(EConsumeMouseWheel::WhenScrollingPossible)
	{
	}
		SLATE_SUPPORTS_SLOT(SScrollPanel::FSlot)
		SLATE_STYLE_ARGUMENT(FScrollBoxStyle, Style)
		SLATE_STYLE_ARGUMENT(FScrollBarStyle, ScrollBarStyle)
		SLATE_ARGUMENT(EOrientation, Orientation)
		SLATE_ARGUMENT(EVisibility, ScrollBarVisibility)
		SLATE_ARGUMENT(bool, ScrollBarAlwaysVisible)
		SLATE_ARGUMENT(FVector2D, ScrollBarThickness)
		SLATE_ARGUMENT(FMargin, ScrollBarPadding)
		SLATE_ARGUMENT(EAllowOverscroll, AllowOverscroll)
		SLATE_ARGUMENT(bool, AnimateWheelScrolling)
		SLATE_ARGUMENT(float, WheelScrollMultiplier)
		SLATE_ARGUMENT(EDescendantScrollDestination, NavigationDestination)
		SLATE_ARGUMENT(EConsumeMouseWheel, ConsumeMouseWheel)
		SLATE_EVENT(FOnUserScrolled, OnUserScrolled)
	SLATE_END_ARGS()

	SScrollBox();
	void Construct(const FArguments& InArgs);

	FSlot& AddSlot();
	FSlot& InsertSlot(int32 Index);
	void RemoveSlot(const TSharedRef<SWidget>& WidgetToRemove);
	void ClearChildren();
	int32 NumSlots() const;
	bool IsValidSlotIndex(int32 Index) const;
	FSlot& GetSlot(int32 Index);

	// The scroll offset (local units from the start) and the largest offset of content not in view.
	float GetScrollOffset() const { return DesiredScrollOffset; }
	float GetScrollOffsetOfEnd() const;
	// How much of the content shows (1: all) and how far down it is (0 .. 1 - view fraction).
	float GetViewFraction() const;
	float GetViewOffsetFraction() const;
	// Sets the offset at once (clamped to the range; overscroll is not kept).
	void SetScrollOffset(float NewScrollOffset);
	void ScrollToStart() { SetScrollOffset(0.f); }
	void ScrollToEnd() { SetScrollOffset(GetScrollOffsetOfEnd()); }
	// Scrolls so that a descendant (as last painted) is in view.
	void ScrollDescendantIntoView(const TSharedPtr<SWidget>& WidgetToFind, bool InAnimateScroll = true,
		EDescendantScrollDestination InDestination = EDescendantScrollDestination::IntoView, float Padding = 0.f);
	void EndInertialScrolling() { InertialVelocity = 0.f; }
	bool IsScrolling() const { return bIsScrollingActiveTimerRegistered || bTouchPanning; }

	EOrientation GetOrientation() const { return Orientation; }
	void SetOrientation(EOrientation InOrientation);
	void SetScrollBarVisibility(EVisibility InVisibility) { ScrollBarVisibility = InVisibility; }
	void SetScrollBarAlwaysVisible(bool InAlwaysVisible) { bScrollBarAlwaysVisible = InAlwaysVisible; }
	void SetScrollBarThickness(FVector2D InThickness) { ScrollBarThickness = InThickness; }
	void SetScrollBarPadding(const FMargin& InPadding) { ScrollBarPadding = InPadding; }
	void SetAllowOverscroll(EAllowOverscroll NewAllowOverscroll) { AllowOverscroll = NewAllowOverscroll; }
	void SetAnimateWheelScrolling(bool bInAnimateWheelScrolling) { bAnimateWheelScrolling = bInAnimateWheelScrolling; }
	void SetWheelScrollMultiplier(float NewWheelScrollMultiplier) { WheelScrollMultiplier = NewWheelScrollMultiplier; }
	void SetConsumeMouseWheel(EConsumeMouseWheel In) { ConsumeMouseWheel = In; }
	void SetNavigationDestination(EDescendantScrollDestination In) { NavigationDestination = In; }
	void SetStyle(const FScrollBoxStyle* InStyle) { Style = InStyle ? *InStyle : FScrollBoxStyle::GetDefault(); }
	void SetScrollBarStyle(const FScrollBarStyle* InBarStyle) { BarStyle = InBarStyle ? *InBarStyle : FScrollBarStyle::GetDefault(); }
	const FScrollBarStyle& GetScrollBarStyle() const { return BarStyle; }
	void SetOnUserScrolled(FOnUserScrolled In) { OnUserScrolled = In; }

	void Tick(const FGeometry& AllottedGeometry, const double InCurrentTime, const float InDeltaTime) override;
	FReply OnMouseWheel(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnPreviewMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnTouchStarted(const FGeometry& MyGeometry, const FPointerEvent& InTouchEvent) override;
	FReply OnTouchMoved(const FGeometry& MyGeometry, const FPointerEvent& InTouchEvent) override;
	FReply OnTouchEnded(const FGeometry& MyGeometry, const FPointerEvent& InTouchEvent) override;
	void OnMouseLeave(const FPointerEvent& MouseEvent) override;
	void OnMouseCaptureLost(const FCaptureLostEvent& CaptureLostEvent) override;

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;
	int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
		int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const override;

private:
	float GetContentLength() const;
	float GetViewLength() const;
	// Moves the offset by Delta (user scrolling); true when it moved.
	bool ScrollBy(float Delta, bool bAnimate);
	float ClampOffset(float Offset) const;
	bool IsScrollBarShown() const;
	// The width (height for a horizontal box) a shown bar takes from the content: its thickness and
	// the padding on both sides.
	float ScrollBarLane() const;
	// The thumb's rectangle in local space, when the bar shows.
	bool GetThumbRect(const FGeometry& MyGeometry, FSlateRect& OutThumb, FSlateRect& OutTrack) const;

	TSharedPtr<SScrollPanel> ScrollPanel;
	FScrollBoxStyle Style;
	FScrollBarStyle BarStyle;
	EOrientation Orientation = Orient_Vertical;
	EVisibility ScrollBarVisibility = EVisibility::Visible;
	bool bScrollBarAlwaysVisible = false;
	FVector2D ScrollBarThickness = FVector2D(9.0, 9.0);
	FMargin ScrollBarPadding = FMargin(2.f);
	// The vertical bar sits on the left (a right-to-left layout), as of the last arrangement.
	mutable bool bBarOnLeft = false;
	EAllowOverscroll AllowOverscroll = EAllowOverscroll::Yes;
	bool bAnimateWheelScrolling = false;
	float WheelScrollMultiplier = 1.f;
	EDescendantScrollDestination NavigationDestination = EDescendantScrollDestination::IntoView;
	EConsumeMouseWheel ConsumeMouseWheel = EConsumeMouseWheel::WhenScrollingPossible;
	FOnUserScrolled OnUserScrolled;

	float DesiredScrollOffset = 0.f;
	float TargetScrollOffset = 0.f;
	bool bIsScrollingActiveTimerRegistered = false;
	float InertialVelocity = 0.f;
	// Pointer drag scrolling.
	bool bTouchPanning = false;
	bool bPointerDown = false;
	bool bDraggingThumb = false;
	float PendingDragDistance = 0.f;
	FVector2D LastPointerPosition = FVector2D(0.0, 0.0);
	mutable float CachedViewLength = 0.f;
	mutable float CachedContentLength = 0.f;
	mutable float CachedLayoutScale = 1.f;
};
