// The widget base: prepass, arranging, painting (with render transforms, opacity, clipping and
// hit-test registration), focus and hover queries, default event answers; compound, leaf and panel
// widgets; the null widget; the common declarative arguments.
#include "Widgets/SWidget.h"

#include "Framework/Application/SlateApplication.h"
#include "Input/DragAndDrop.h"
#include "Input/HittestGrid.h"
#include "Layout/ArrangedChildren.h"
#include "Layout/Children.h"
#include "Layout/LayoutUtils.h"
#include "Rendering/DrawElements.h"
#include "Types/PaintArgs.h"
#include "Widgets/DeclarativeSyntaxSupport.h"
#include "Widgets/SCompoundWidget.h"
#include "Widgets/SLeafWidget.h"
#include "Widgets/SNullWidget.h"
#include "Widgets/SPanel.h"
#include "Widgets/SWindow.h"

namespace
{
	// The widget of empty slots.
	class SNullWidgetContent final : public SWidget
	{
	public:
		SNullWidgetContent()
		{
			SetTypeName(FName(TEXT("SNullWidget")));
			SetVisibility(EVisibility::Collapsed);
			SetCanTick(false);
		}
	};

	bool IsFiniteGeometry(const FGeometry& Geometry)
	{
		const FSlateRenderTransform& T = Geometry.GetAccumulatedRenderTransform();
		return !Geometry.Size.ContainsNaN() && !Geometry.AbsolutePosition.ContainsNaN() && FMath::IsFinite(Geometry.Scale) && !T.GetTranslation().ContainsNaN()
			&& FMath::IsFinite(T.GetM00()) && FMath::IsFinite(T.GetM01()) && FMath::IsFinite(T.GetM10()) && FMath::IsFinite(T.GetM11());
	}
}

TSharedRef<SWidget> SNullWidget::NullWidget = MakeShared<SNullWidgetContent>();

bool GSlateLayoutChanged = false;

// ---- SWidget ----

SWidget::SWidget()
	: Visibility(EVisibility::Visible)
	, EnabledState(true)
	, RenderTransformPivot(FVector2D(0.0, 0.0))
	, TypeName(TEXT("SWidget"))
{
}

SWidget::~SWidget() = default;

FChildren* SWidget::GetChildren()
{
	return &FNoChildren::NoChildrenInstance;
}

TSharedPtr<SWindow> SWidget::FindParentWindow() const
{
	static const FName WindowType(TEXT("SWindow"));
	static const FName VirtualWindowType(TEXT("SVirtualWindow"));
	for (TSharedPtr<const SWidget> Current = DoesSharedInstanceExist() ? AsShared().ToSharedPtr() : TSharedPtr<const SWidget>(); Current;
		 Current = Current->GetParentWidget())
	{
		if (Current->GetType() == WindowType || Current->GetType() == VirtualWindowType)
		{
			return StaticCastSharedPtr<SWindow>(ConstCastSharedPtr<SWidget>(Current));
		}
	}
	return TSharedPtr<SWindow>();
}

FString SWidget::ToString() const
{
	return Tag.IsEmpty() ? TypeName.ToString() : FString::Printf(TEXT("%s [%s]"), *TypeName.ToString(), *Tag);
}

void SWidget::SlatePrepass(float InLayoutScaleMultiplier)
{
	if (!FMath::IsFinite(InLayoutScaleMultiplier) || InLayoutScaleMultiplier <= 0.f)
	{
		InLayoutScaleMultiplier = 1.f;
	}
	if (GetVisibility() == EVisibility::Collapsed)
	{
		DesiredSize = FVector2D(0.0, 0.0);
		return;
	}
	if (FChildren* Children = GetChildren())
	{
		for (int32 Index = 0; Index < Children->Num(); ++Index)
		{
			const TSharedRef<SWidget> Child = Children->GetChildAt(Index);
			if (Child->GetVisibility() != EVisibility::Collapsed)
			{
				Child->SlatePrepass(InLayoutScaleMultiplier * GetRelativeLayoutScale(Index, InLayoutScaleMultiplier));
			}
			else
			{
				Child->DesiredSize = FVector2D(0.0, 0.0);
			}
		}
	}
	FVector2D Computed = ComputeDesiredSize(InLayoutScaleMultiplier);
	if (Computed.ContainsNaN())
	{
		Computed = FVector2D(0.0, 0.0);
	}
	DesiredSize = FVector2D(FMath::Max(0.0, Computed.X), FMath::Max(0.0, Computed.Y));
}

FVector2D SWidget::ComputeDesiredSize(float) const
{
	return FVector2D(0.0, 0.0);
}

EFlowDirection SWidget::ComputeFlowDirection() const
{
	switch (FlowDirectionPreference)
	{
	case EFlowDirectionPreference::Culture:
		return FLayoutLocalization::GetLocalizedLayoutDirection();
	case EFlowDirectionPreference::LeftToRight:
		return EFlowDirection::LeftToRight;
	case EFlowDirectionPreference::RightToLeft:
		return EFlowDirection::RightToLeft;
	default:
		return GSlateFlowDirection;
	}
}

void SWidget::ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
	FScopedFlowDirection Flow(ComputeFlowDirection());
	OnArrangeChildren(AllottedGeometry, ArrangedChildren);
	// Children placed before this widget was shared learn their parent here.
	if (DoesSharedInstanceExist())
	{
		const TSharedRef<SWidget> Self = ConstCastSharedRef<SWidget>(AsShared());
		for (FArrangedWidget& Child : ArrangedChildren)
		{
			if (Child.Widget->GetParentWidget().Get() != this && !SNullWidget::IsNullWidget(&Child.Widget.Get()))
			{
				Child.Widget->AssignParentWidget(Self);
			}
		}
	}
}

void SWidget::OnArrangeChildren(const FGeometry&, FArrangedChildren&) const {}

int32 SWidget::Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
	int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	const EVisibility MyVisibility = GetVisibility();
	if (!MyVisibility.IsVisible())
	{
		return LayerId;
	}
	FGeometry PaintGeometry = AllottedGeometry;
	const TOptional<FSlateRenderTransform> MyRenderTransform = RenderTransform.Get();
	if (MyRenderTransform.IsSet())
	{
		PaintGeometry = AllottedGeometry.MakeWithRenderTransform(MyRenderTransform.GetValue(), RenderTransformPivot.Get());
	}
	if (!IsFiniteGeometry(PaintGeometry))
	{
		// Nothing sensible can be drawn or hit at a position that is not a number.
		return LayerId;
	}

	PersistentState.PaintGeometry = PaintGeometry;
	PersistentState.AllottedGeometry = AllottedGeometry;
	PersistentState.CullingBounds = MyCullingRect;
	PersistentState.WidgetStyle = InWidgetStyle;
	PersistentState.LayerId = LayerId;
	PersistentState.bParentEnabled = bParentEnabled;
	PersistentState.bInheritedHittestability = Args.GetInheritedHittestability();

	// Entirely outside what can show: remembered where it is, but not drawn, ticked or hit.
	const FSlateRect Bounds = PaintGeometry.GetRenderBoundingRect();
	if (MyCullingRect.IsValid() && !FSlateRect::DoRectanglesIntersect(Bounds, MyCullingRect))
	{
		return LayerId;
	}
	PersistentState.PaintFrame = Args.GetPaintFrame();

	FScopedFlowDirection Flow(ComputeFlowDirection());
	PaintedFlowDirection = GSlateFlowDirection;

	if (bCanTick && Args.ShouldTickWidgets())
	{
		const_cast<SWidget*>(this)->Tick(PaintGeometry, Args.GetCurrentTime(), Args.GetDeltaTime());
	}

	// On demand: only a widget that wants more room than it was given is cut at its bounds.
	const bool bOverflows = Clipping == EWidgetClipping::OnDemand
		&& (GetDesiredSize().X > PaintGeometry.GetLocalSize().X + 0.5 || GetDesiredSize().Y > PaintGeometry.GetLocalSize().Y + 0.5);
	const bool bClip = Clipping == EWidgetClipping::ClipToBounds || Clipping == EWidgetClipping::ClipToBoundsAlways
		|| Clipping == EWidgetClipping::ClipToBoundsWithoutIntersecting || bOverflows;
	FSlateRect Culling = MyCullingRect;
	if (bClip)
	{
		const int32 ZoneIndex = OutDrawElements.PushClip(FSlateClippingZone(PaintGeometry));
		if (const FSlateClippingZone* Zone = OutDrawElements.GetClippingZone(ZoneIndex))
		{
			Culling = Culling.IsValid() ? Culling.IntersectionWith(Zone->GetBoundingBox()) : Zone->GetBoundingBox();
		}
	}

	const bool bEnabled = bParentEnabled && IsEnabled();
	if (Args.GetInheritedHittestability() && MyVisibility.IsHitTestVisible())
	{
		const FSlateClippingZone* Zone = OutDrawElements.GetClippingZone(OutDrawElements.GetClippingIndex());
		Args.GetHittestGrid().AddWidget(this, PaintGeometry, Zone ? &Zone->GetBoundingBox() : nullptr, bEnabled);
	}

	FPaintArgs ChildArgs = Args.WithNewParent(this);
	ChildArgs.SetInheritedHittestability(Args.GetInheritedHittestability() && MyVisibility.AreChildrenHitTestVisible());
	FWidgetStyle ContentStyle = InWidgetStyle;
	ContentStyle.BlendOpacity(FMath::Clamp(FMath::IsFinite(RenderOpacity) ? RenderOpacity : 1.f, 0.f, 1.f));

	const int32 NewLayerId = OnPaint(ChildArgs, PaintGeometry, Culling, OutDrawElements, LayerId, ContentStyle, bEnabled);
	if (bClip)
	{
		OutDrawElements.PopClip();
	}
	PersistentState.OutgoingLayerId = NewLayerId;
	return NewLayerId;
}

int32 SWidget::OnPaint(const FPaintArgs&, const FGeometry&, const FSlateRect&, FSlateWindowElementList&, int32 LayerId, const FWidgetStyle&, bool) const
{
	return LayerId;
}

int32 SWidget::PaintArrangedChildren(const FPaintArgs& Args, const FArrangedChildren& ArrangedChildren, const FSlateRect& MyCullingRect,
	FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	int32 MaxLayerId = LayerId;
	for (const FArrangedWidget& Child : ArrangedChildren)
	{
		const int32 ChildLayer = Child.Widget->Paint(Args.WithNewParent(this), Child.Geometry, MyCullingRect, OutDrawElements, LayerId, InWidgetStyle, bParentEnabled);
		MaxLayerId = FMath::Max(MaxLayerId, ChildLayer);
	}
	return MaxLayerId;
}

bool SWidget::HasKeyboardFocus() const
{
	return FSlateApplication::IsInitialized() && FSlateApplication::Get().GetKeyboardFocusedWidget().Get() == this;
}

TOptional<EFocusCause> SWidget::HasUserFocus(int32 UserIndex) const
{
	return FSlateApplication::IsInitialized() ? FSlateApplication::Get().HasUserFocus(this, UserIndex) : TOptional<EFocusCause>();
}

TOptional<EFocusCause> SWidget::HasAnyUserFocus() const
{
	return FSlateApplication::IsInitialized() ? FSlateApplication::Get().HasAnyUserFocus(this) : TOptional<EFocusCause>();
}

bool SWidget::HasFocusedDescendants() const
{
	return FSlateApplication::IsInitialized() && FSlateApplication::Get().HasFocusedDescendants(this);
}

bool SWidget::HasUserFocusedDescendants(int32 UserIndex) const
{
	return FSlateApplication::IsInitialized() && FSlateApplication::Get().HasUserFocusedDescendants(this, UserIndex);
}

bool SWidget::IsDirectlyHovered() const
{
	return FSlateApplication::IsInitialized() && FSlateApplication::Get().IsWidgetDirectlyHovered(this);
}

bool SWidget::HasMouseCapture() const
{
	return FSlateApplication::IsInitialized() && DoesSharedInstanceExist() && FSlateApplication::Get().DoesWidgetHaveMouseCapture(AsShared());
}

bool SWidget::HasMouseCaptureByUser(int32 UserIndex, TOptional<int32> PointerIndex) const
{
	return FSlateApplication::IsInitialized() && DoesSharedInstanceExist()
		&& FSlateApplication::Get().DoesWidgetHaveMouseCaptureByUser(AsShared(), UserIndex, PointerIndex);
}

FReply SWidget::OnFocusReceived(const FGeometry&, const FFocusEvent&)
{
	return FReply::Unhandled();
}

void SWidget::OnFocusLost(const FFocusEvent&) {}

FReply SWidget::OnKeyChar(const FGeometry&, const FCharacterEvent&)
{
	return FReply::Unhandled();
}

FReply SWidget::OnPreviewKeyDown(const FGeometry&, const FKeyEvent&)
{
	return FReply::Unhandled();
}

FReply SWidget::OnKeyDown(const FGeometry&, const FKeyEvent&)
{
	return FReply::Unhandled();
}

FReply SWidget::OnKeyUp(const FGeometry&, const FKeyEvent&)
{
	return FReply::Unhandled();
}

FReply SWidget::OnAnalogValueChanged(const FGeometry&, const FAnalogInputEvent&)
{
	return FReply::Unhandled();
}

FReply SWidget::OnPreviewMouseButtonDown(const FGeometry&, const FPointerEvent&)
{
	return FReply::Unhandled();
}

FReply SWidget::OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	return MouseButtonDownHandler.IsBound() ? MouseButtonDownHandler.Execute(MyGeometry, MouseEvent) : FReply::Unhandled();
}

FReply SWidget::OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	return MouseButtonUpHandler.IsBound() ? MouseButtonUpHandler.Execute(MyGeometry, MouseEvent) : FReply::Unhandled();
}

FReply SWidget::OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	return MouseMoveHandler.IsBound() ? MouseMoveHandler.Execute(MyGeometry, MouseEvent) : FReply::Unhandled();
}

void SWidget::OnMouseEnter(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	MouseEnterHandler.ExecuteIfBound(MyGeometry, MouseEvent);
}

void SWidget::OnMouseLeave(const FPointerEvent& MouseEvent)
{
	MouseLeaveHandler.ExecuteIfBound(MouseEvent);
}

FReply SWidget::OnMouseWheel(const FGeometry&, const FPointerEvent&)
{
	return FReply::Unhandled();
}

FReply SWidget::OnMouseButtonDoubleClick(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	return MouseDoubleClickHandler.IsBound() ? MouseDoubleClickHandler.Execute(MyGeometry, MouseEvent) : FReply::Unhandled();
}

FReply SWidget::OnTouchGesture(const FGeometry&, const FPointerEvent&)
{
	return FReply::Unhandled();
}

FReply SWidget::OnTouchStarted(const FGeometry&, const FPointerEvent&)
{
	return FReply::Unhandled();
}

FReply SWidget::OnTouchMoved(const FGeometry&, const FPointerEvent&)
{
	return FReply::Unhandled();
}

FReply SWidget::OnTouchEnded(const FGeometry&, const FPointerEvent&)
{
	return FReply::Unhandled();
}

FReply SWidget::OnDragDetected(const FGeometry&, const FPointerEvent&)
{
	return FReply::Unhandled();
}

void SWidget::OnMouseCaptureLost(const FCaptureLostEvent&) {}

void SWidget::OnDragEnter(const FGeometry&, const FDragDropEvent&) {}

void SWidget::OnDragLeave(const FDragDropEvent&) {}

FReply SWidget::OnDragOver(const FGeometry&, const FDragDropEvent&)
{
	return FReply::Unhandled();
}

FReply SWidget::OnDrop(const FGeometry&, const FDragDropEvent&)
{
	return FReply::Unhandled();
}

FNavigationReply SWidget::OnNavigation(const FGeometry&, const FNavigationEvent&)
{
	return FNavigationReply::Escape();
}

// ---- compound, leaf and panel widgets ----

SCompoundWidget::SCompoundWidget()
	: ChildSlot(this)
	, ContentScale(FVector2D(1.0, 1.0))
	, ColorAndOpacity(FLinearColor(1.f, 1.f, 1.f, 1.f))
	, ForegroundColor(FSlateColor::UseForeground())
{
}

FVector2D SCompoundWidget::ComputeDesiredSize(float) const
{
	const TSharedRef<SWidget>& Child = ChildSlot.GetWidget();
	if (Child->GetVisibility() == EVisibility::Collapsed)
	{
		return FVector2D(0.0, 0.0);
	}
	return Child->GetDesiredSize() + ChildSlot.GetPadding().GetDesiredSize();
}

void SCompoundWidget::OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
	ArrangeSingleChild(AllottedGeometry, ArrangedChildren, ChildSlot);
}

int32 SCompoundWidget::OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
	FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	FArrangedChildren Arranged(EVisibility::Visible);
	ArrangeChildren(AllottedGeometry, Arranged);
	if (Arranged.Num() == 0)
	{
		return LayerId;
	}
	FWidgetStyle CompoundStyle = InWidgetStyle;
	CompoundStyle.BlendColorAndOpacityTint(ColorAndOpacity.Get());
	CompoundStyle.SetForegroundColor(ForegroundColor.Get());
	return Arranged[0].Widget->Paint(Args.WithNewParent(this), Arranged[0].Geometry, MyCullingRect, OutDrawElements, LayerId, CompoundStyle, bParentEnabled);
}

FChildren* SLeafWidget::GetChildren()
{
	return &FNoChildren::NoChildrenInstance;
}

int32 SPanel::OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
	int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	FArrangedChildren Arranged(EVisibility::Visible);
	ArrangeChildren(AllottedGeometry, Arranged);
	return PaintArrangedChildren(Args, Arranged, MyCullingRect, OutDrawElements, LayerId, InWidgetStyle, bParentEnabled);
}

void ArrangeSingleChild(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren, const FSimpleSlot& ChildSlot, EFlowDirection FlowDirection)
{
	const TSharedRef<SWidget>& Child = ChildSlot.GetWidget();
	const EVisibility ChildVisibility = Child->GetVisibility();
	if (!ArrangedChildren.Accepts(ChildVisibility))
	{
		return;
	}
	const FMargin Padding = ChildSlot.GetPadding();
	const FVector2D Desired = Child->GetDesiredSize();
	const FVector2D Local = AllottedGeometry.GetLocalSize();
	const AlignmentArrangeResult X = AlignChildHorizontally(float(Local.X), float(Desired.X), Padding, ChildSlot.GetHorizontalAlignment(), true, FlowDirection);
	const AlignmentArrangeResult Y = AlignChildVertically(float(Local.Y), float(Desired.Y), Padding, ChildSlot.GetVerticalAlignment());
	ArrangedChildren.AddWidget(ChildVisibility,
		FArrangedWidget(Child, AllottedGeometry.MakeChild(FVector2D(X.Size, Y.Size), FSlateLayoutTransform(FVector2D(X.Offset, Y.Offset)))));
}

// ---- declarative arguments ----

void FSlateBaseNamedArgs::ApplyTo(SWidget& Widget) const
{
	if (_ToolTipText.IsSet())
	{
		Widget.SetToolTipText(_ToolTipText);
	}
	if (_ToolTip)
	{
		Widget.SetToolTip(_ToolTip);
	}
	if (_Cursor.IsSet())
	{
		Widget.SetCursor(_Cursor);
	}
	Widget.SetEnabled(_IsEnabled);
	Widget.SetVisibility(_Visibility);
	Widget.SetRenderOpacity(_RenderOpacity);
	if (_RenderTransform.IsSet())
	{
		Widget.SetRenderTransform(_RenderTransform);
	}
	Widget.SetRenderTransformPivot(_RenderTransformPivot);
	if (!_Tag.IsNone())
	{
		Widget.Tag = _Tag.ToString();
	}
	Widget.SetClipping(_Clipping);
	Widget.SetFlowDirectionPreference(_FlowDirectionPreference);
}
