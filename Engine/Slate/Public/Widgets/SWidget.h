// SWidget: a node of a UI widget tree. A widget knows its parent weakly (so a tree can be walked
// upwards), computes its desired size from its children's (prepass), arranges its children in the
// geometry it is given, paints itself into a draw-element list (registering where it landed for
// hit-testing) and answers input events with replies. Widgets tick while they are painted.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Input/Events.h"
#include "Input/ICursor.h"
#include "Input/Reply.h"
#include "Internationalization/Text.h"
#include "Layout/FlowDirection.h"
#include "Layout/Geometry.h"
#include "Layout/SlateRect.h"
#include "Layout/Visibility.h"
#include "Misc/Attribute.h"
#include "Misc/Optional.h"
#include "Styling/WidgetStyle.h"
#include "Templates/SharedPointer.h"
#include "Types/SlateEnums.h"
#include "UObject/WeakObjectPtr.h"

class FArrangedChildren;
class FChildren;
class FDragDropEvent;
class FPaintArgs;
class FSlateWindowElementList;
class SWindow;

// Set by a widget whose desired size changed while it was painted (a text that wraps at the width
// it was given); the window lays out again before its paint counts.
extern SLATE_API bool GSlateLayoutChanged;

DECLARE_DELEGATE_RetVal_TwoParams(FReply, FPointerEventHandler, const FGeometry&, const FPointerEvent&);
DECLARE_DELEGATE_TwoParams(FNoReplyPointerEventHandler, const FGeometry&, const FPointerEvent&);
DECLARE_DELEGATE_OneParam(FSimpleNoReplyPointerEventHandler, const FPointerEvent&);

// What a widget remembers of its last paint.
struct FSlateWidgetPersistentState
{
	// Where it was painted (render transforms included), in its window's absolute space.
	FGeometry PaintGeometry;
	// The geometry its parent arranged it in (before its own render transform).
	FGeometry AllottedGeometry;
	FSlateRect CullingBounds;
	FWidgetStyle WidgetStyle;
	int32 LayerId = 0;
	int32 OutgoingLayerId = 0;
	bool bParentEnabled = true;
	bool bInheritedHittestability = true;
	// The paint pass it was last painted in (FSlateApplication's counter); 0: never.
	uint64 PaintFrame = 0;
};

class SLATE_API SWidget : public TSharedFromThis<SWidget>
{
public:
	SWidget();
	virtual ~SWidget();
	SWidget(const SWidget&) = delete;
	SWidget& operator=(const SWidget&) = delete;

	// Tree ---------------------------------------------------------------------------------------
	void AssignParentWidget(TSharedPtr<SWidget> InParent) { ParentWidgetPtr = InParent; }
	bool ConditionallyDetatchParentWidget(SWidget* InExpectedParent)
	{
		if (ParentWidgetPtr.Pin().Get() == InExpectedParent)
		{
			ParentWidgetPtr.Reset();
			return true;
		}
		return false;
	}
	TSharedPtr<SWidget> GetParentWidget() const { return ParentWidgetPtr.Pin(); }
	bool IsParentValid() const { return ParentWidgetPtr.IsValid(); }
	// The children this widget arranges (empty for leaf widgets).
	virtual FChildren* GetChildren();
	virtual FChildren* GetAllChildren() { return GetChildren(); }
	// The window this widget is (transitively) inside; null when it is not in one.
	TSharedPtr<SWindow> FindParentWindow() const;

	// The widget class name ("SButton", ...), set by SNew; "SWidget" for widgets made otherwise.
	FName GetType() const { return TypeName; }
	FString GetTypeAsString() const { return TypeName.ToString(); }
	void SetTypeName(FName InTypeName) { TypeName = InTypeName; }
	FName GetTag() const { return Tag.IsEmpty() ? FName() : FName(*Tag); }
	FString ToString() const;
	// A name for logs and tests.
	FString Tag;
	// The widget object that made this widget (a UI framework's), for tools that show or find
	// widgets by their objects' names; null for widgets made directly.
	void SetSourceObject(UObject* InObject) { SourceObject = InObject; }
	UObject* GetSourceObject() const { return SourceObject.Get(); }

	// Layout ---------------------------------------------------------------------------------------
	// Computes the desired sizes of this widget and everything below it (children first).
	void SlatePrepass(float InLayoutScaleMultiplier = 1.f);
	const FVector2D& GetDesiredSize() const { return DesiredSize; }
	// The layout scale this widget applies to its child (scale boxes and DPI scalers override it).
	virtual float GetRelativeLayoutScale(int32 ChildIndex, float LayoutScaleMultiplier) const
	{
		(void)ChildIndex;
		(void)LayoutScaleMultiplier;
		return 1.f;
	}
	// Arranges the children in AllottedGeometry (those the filter of ArrangedChildren accepts).
	void ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const;
	// The flow direction this widget lays out with (its preference resolved against its parent's).
	EFlowDirection ComputeFlowDirection() const;

	// Paint ----------------------------------------------------------------------------------------
	int32 Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
		int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const;
	const FSlateWidgetPersistentState& GetPersistentState() const { return PersistentState; }
	// Where the widget was last painted (the tick geometry is the same here).
	const FGeometry& GetCachedGeometry() const { return PersistentState.PaintGeometry; }
	const FGeometry& GetPaintSpaceGeometry() const { return PersistentState.PaintGeometry; }
	const FGeometry& GetTickSpaceGeometry() const { return PersistentState.PaintGeometry; }
	// True when it was painted in the application's latest paint pass of its window.
	bool WasPaintedRecently(uint64 SincePaintFrame) const { return PersistentState.PaintFrame >= SincePaintFrame && PersistentState.PaintFrame != 0; }

	// Tick (runs while the widget is painted) ------------------------------------------------------
	virtual void Tick(const FGeometry& AllottedGeometry, const double InCurrentTime, const float InDeltaTime)
	{
		(void)AllottedGeometry;
		(void)InCurrentTime;
		(void)InDeltaTime;
	}
	void SetCanTick(bool bInCanTick) { bCanTick = bInCanTick; }
	bool GetCanTick() const { return bCanTick; }

	// Properties ---------------------------------------------------------------------------------
	void SetVisibility(TAttribute<EVisibility> InVisibility) { Visibility = InVisibility; }
	EVisibility GetVisibility() const { return Visibility.Get(); }
	void SetEnabled(TAttribute<bool> InEnabledState) { EnabledState = InEnabledState; }
	bool IsEnabled() const { return EnabledState.Get(); }
	// Enabled and able to take input (buttons, fields).
	virtual bool IsInteractable() const { return false; }
	void SetRenderOpacity(float InOpacity) { RenderOpacity = InOpacity; }
	float GetRenderOpacity() const { return RenderOpacity; }
	void SetRenderTransform(TAttribute<TOptional<FSlateRenderTransform>> InTransform) { RenderTransform = InTransform; }
	TOptional<FSlateRenderTransform> GetRenderTransform() const { return RenderTransform.Get(); }
	// The render transform's pivot as a fraction of the size ((0.5, 0.5): the centre).
	void SetRenderTransformPivot(TAttribute<FVector2D> InPivot) { RenderTransformPivot = InPivot; }
	FVector2D GetRenderTransformPivot() const { return RenderTransformPivot.Get(); }
	void SetClipping(EWidgetClipping InClipping) { Clipping = InClipping; }
	EWidgetClipping GetClipping() const { return Clipping; }
	void SetFlowDirectionPreference(EFlowDirectionPreference InPreference) { FlowDirectionPreference = InPreference; }
	EFlowDirectionPreference GetFlowDirectionPreference() const { return FlowDirectionPreference; }
	void SetPixelSnapping(EWidgetPixelSnapping InSnapping) { PixelSnapping = InSnapping; }
	EWidgetPixelSnapping GetPixelSnapping() const { return PixelSnapping; }
	void SetToolTipText(const TAttribute<FText>& InToolTipText) { ToolTipText = InToolTipText; }
	FText GetToolTipText() const { return ToolTipText.Get(FText::GetEmpty()); }
	// A widget shown as the tooltip (instead of a text).
	void SetToolTip(const TSharedPtr<SWidget>& InToolTip) { ToolTipWidget = InToolTip; }
	TSharedPtr<SWidget> GetToolTip() const { return ToolTipWidget; }
	void SetCursor(const TAttribute<TOptional<EMouseCursor::Type>>& InCursor) { Cursor = InCursor; }
	TOptional<EMouseCursor::Type> GetCursor() const { return Cursor.Get(); }
	void SetOnMouseButtonDown(FPointerEventHandler EventHandler) { MouseButtonDownHandler = EventHandler; }
	void SetOnMouseButtonUp(FPointerEventHandler EventHandler) { MouseButtonUpHandler = EventHandler; }
	void SetOnMouseMove(FPointerEventHandler EventHandler) { MouseMoveHandler = EventHandler; }
	void SetOnMouseDoubleClick(FPointerEventHandler EventHandler) { MouseDoubleClickHandler = EventHandler; }
	void SetOnMouseEnter(FNoReplyPointerEventHandler EventHandler) { MouseEnterHandler = EventHandler; }
	void SetOnMouseLeave(FSimpleNoReplyPointerEventHandler EventHandler) { MouseLeaveHandler = EventHandler; }

	// Focus and hover ------------------------------------------------------------------------------
	virtual bool SupportsKeyboardFocus() const { return false; }
	// Focused by the keyboard's user.
	bool HasKeyboardFocus() const;
	// How the user's focus came here, when this widget has it.
	TOptional<EFocusCause> HasUserFocus(int32 UserIndex) const;
	TOptional<EFocusCause> HasAnyUserFocus() const;
	// A widget below this one has some user's focus.
	bool HasFocusedDescendants() const;
	bool HasUserFocusedDescendants(int32 UserIndex) const;
	bool HasAnyUserFocusOrFocusedDescendants() const { return HasAnyUserFocus().IsSet() || HasFocusedDescendants(); }
	// Some pointer is over this widget or over one of its children.
	virtual bool IsHovered() const { return HoverCount > 0; }
	virtual bool IsDirectlyHovered() const;
	bool HasMouseCapture() const;
	bool HasMouseCaptureByUser(int32 UserIndex, TOptional<int32> PointerIndex = TOptional<int32>()) const;

	// Events ---------------------------------------------------------------------------------------
	virtual FReply OnFocusReceived(const FGeometry& MyGeometry, const FFocusEvent& InFocusEvent);
	virtual void OnFocusLost(const FFocusEvent& InFocusEvent);
	virtual FReply OnKeyChar(const FGeometry& MyGeometry, const FCharacterEvent& InCharacterEvent);
	virtual FReply OnPreviewKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent);
	virtual FReply OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent);
	virtual FReply OnKeyUp(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent);
	virtual FReply OnAnalogValueChanged(const FGeometry& MyGeometry, const FAnalogInputEvent& InAnalogInputEvent);
	virtual FReply OnPreviewMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent);
	virtual FReply OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent);
	virtual FReply OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent);
	virtual FReply OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent);
	virtual void OnMouseEnter(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent);
	virtual void OnMouseLeave(const FPointerEvent& MouseEvent);
	virtual FReply OnMouseWheel(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent);
	virtual FReply OnMouseButtonDoubleClick(const FGeometry& InMyGeometry, const FPointerEvent& InMouseEvent);
	virtual FReply OnTouchGesture(const FGeometry& MyGeometry, const FPointerEvent& GestureEvent);
	virtual FReply OnTouchStarted(const FGeometry& MyGeometry, const FPointerEvent& InTouchEvent);
	virtual FReply OnTouchMoved(const FGeometry& MyGeometry, const FPointerEvent& InTouchEvent);
	virtual FReply OnTouchEnded(const FGeometry& MyGeometry, const FPointerEvent& InTouchEvent);
	virtual FReply OnDragDetected(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent);
	// A drag (from the desktop or a widget) entering, moving over, leaving and dropped on the widget.
	virtual void OnDragEnter(const FGeometry& MyGeometry, const FDragDropEvent& DragDropEvent);
	virtual void OnDragLeave(const FDragDropEvent& DragDropEvent);
	virtual FReply OnDragOver(const FGeometry& MyGeometry, const FDragDropEvent& DragDropEvent);
	virtual FReply OnDrop(const FGeometry& MyGeometry, const FDragDropEvent& DragDropEvent);
	virtual void OnMouseCaptureLost(const FCaptureLostEvent& CaptureLostEvent);
	virtual FNavigationReply OnNavigation(const FGeometry& MyGeometry, const FNavigationEvent& InNavigationEvent);

	// Called by the application as pointers enter and leave (keeps IsHovered).
	void SetHovered(bool bInHovered) { HoverCount = FMath::Max(0, HoverCount + (bInHovered ? 1 : -1)); }

protected:
	// The size this widget wants, its children's desired sizes being known.
	virtual FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const;
	virtual void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const;
	virtual int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
		int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const;
	// Paints every arranged child (panels use it).
	int32 PaintArrangedChildren(const FPaintArgs& Args, const FArrangedChildren& ArrangedChildren, const FSlateRect& MyCullingRect,
		FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const;
	// True when the render transform, opacity or clipping of this widget changes what is drawn.
	bool ShouldBeEnabled(bool bParentEnabled) const { return bParentEnabled && IsEnabled(); }

	TAttribute<EVisibility> Visibility;
	TAttribute<bool> EnabledState;
	float RenderOpacity = 1.f;
	TAttribute<TOptional<FSlateRenderTransform>> RenderTransform;
	TAttribute<FVector2D> RenderTransformPivot;
	EWidgetClipping Clipping = EWidgetClipping::Inherit;
	EFlowDirectionPreference FlowDirectionPreference = EFlowDirectionPreference::Inherit;
	EWidgetPixelSnapping PixelSnapping = EWidgetPixelSnapping::Inherit;
	TAttribute<FText> ToolTipText;
	TSharedPtr<SWidget> ToolTipWidget;
	TAttribute<TOptional<EMouseCursor::Type>> Cursor;
	FPointerEventHandler MouseButtonDownHandler;
	FPointerEventHandler MouseButtonUpHandler;
	FPointerEventHandler MouseMoveHandler;
	FPointerEventHandler MouseDoubleClickHandler;
	FNoReplyPointerEventHandler MouseEnterHandler;
	FSimpleNoReplyPointerEventHandler MouseLeaveHandler;
	bool bCanTick = true;

private:
	TWeakPtr<SWidget> ParentWidgetPtr;
	FName TypeName;
	TWeakObjectPtr<UObject> SourceObject;
	FVector2D DesiredSize = FVector2D(0.0, 0.0);
	mutable FSlateWidgetPersistentState PersistentState;
	mutable EFlowDirection PaintedFlowDirection = EFlowDirection::LeftToRight;
	int32 HoverCount = 0;
};
