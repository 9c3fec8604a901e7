// Children, slots, arranged children, widget paths and the hit-test grid.
#include "Input/HittestGrid.h"
#include "Layout/ArrangedChildren.h"
#include "Layout/Children.h"
#include "Layout/WidgetPath.h"
#include "Widgets/SNullWidget.h"
#include "Widgets/SWidget.h"
#include "Widgets/SWindow.h"

// ---- children and slots ----

FNoChildren FNoChildren::NoChildrenInstance;

TSharedRef<SWidget> FNoChildren::GetChildAt(int32)
{
	check(false);
	return SNullWidget::NullWidget;
}

TSharedRef<const SWidget> FNoChildren::GetChildAt(int32) const
{
	check(false);
	return SNullWidget::NullWidget;
}

FSlotBase::FSlotBase() : Widget(SNullWidget::NullWidget) {}

FSlotBase::FSlotBase(const TSharedRef<SWidget>& InWidget) : Widget(InWidget) {}

FSlotBase::~FSlotBase()
{
	DetachWidget();
}

void FSlotBase::SetOwner(SWidget* InOwner)
{
	OwnerWidget = InOwner;
	if (OwnerWidget && OwnerWidget->DoesSharedInstanceExist() && !SNullWidget::IsNullWidget(&Widget.Get()))
	{
		Widget->AssignParentWidget(OwnerWidget->AsShared());
	}
}

void FSlotBase::AttachWidget(const TSharedRef<SWidget>& InWidget)
{
	if (&InWidget.Get() == &Widget.Get())
	{
		return;
	}
	DetachWidget();
	Widget = InWidget;
	if (OwnerWidget && OwnerWidget->DoesSharedInstanceExist() && !SNullWidget::IsNullWidget(&Widget.Get()))
	{
		Widget->AssignParentWidget(OwnerWidget->AsShared());
	}
}

TSharedPtr<SWidget> FSlotBase::DetachWidget()
{
	if (SNullWidget::IsNullWidget(&Widget.Get()))
	{
		return TSharedPtr<SWidget>();
	}
	TSharedRef<SWidget> Old = Widget;
	if (OwnerWidget)
	{
		Old->ConditionallyDetatchParentWidget(OwnerWidget);
	}
	Widget = SNullWidget::NullWidget;
	return Old;
}

TSharedRef<SWidget> FSimpleSlotChildren::GetChildAt(int32)
{
	return GetWidget();
}

TSharedRef<const SWidget> FSimpleSlotChildren::GetChildAt(int32) const
{
	return GetWidget();
}

// ---- arranged children ----

const FArrangedWidget& FArrangedWidget::GetNullWidget()
{
	static const FArrangedWidget Null(SNullWidget::NullWidget, FGeometry());
	return Null;
}

FString FArrangedWidget::ToString() const
{
	return FString::Printf(TEXT("%s @ %s"), *Widget->ToString(), *Geometry.ToString());
}

void FArrangedChildren::AddWidget(const FArrangedWidget& InWidgetGeometry)
{
	AddWidget(InWidgetGeometry.Widget->GetVisibility(), InWidgetGeometry);
}

void FArrangedChildren::Reverse()
{
	const int32 N = Array.Num();
	for (int32 i = 0; i < N / 2; ++i)
	{
		FArrangedWidget Temp = Array[i];
		Array[i] = Array[N - 1 - i];
		Array[N - 1 - i] = Temp;
	}
}

int32 FArrangedChildren::IndexOf(const SWidget* Widget) const
{
	for (int32 i = 0; i < Array.Num(); ++i)
	{
		if (&Array[i].Widget.Get() == Widget)
		{
			return i;
		}
	}
	return INDEX_NONE;
}

FArrangedChildren FArrangedChildren::Hittest2_FromArray(const TArray<FArrangedWidget>& InWidgets)
{
	FArrangedChildren Result(EVisibility::All);
	Result.Array = InWidgets;
	return Result;
}

// ---- widget paths ----

namespace
{
	// The widgets from the root of Widget's tree down to it.
	TArray<TSharedRef<SWidget>> ChainTo(const TSharedPtr<SWidget>& Widget)
	{
		TArray<TSharedRef<SWidget>> Chain;
		for (TSharedPtr<SWidget> Current = Widget; Current; Current = Current->GetParentWidget())
		{
			Chain.Insert(Current.ToSharedRef(), 0);
			if (Chain.Num() > 4096)
			{
				// A cycle of parents: stop rather than loop.
				break;
			}
		}
		return Chain;
	}

	TSharedPtr<SWindow> AsWindow(const TSharedRef<SWidget>& Widget)
	{
		const FName Type = Widget->GetType();
		static const FName WindowType(TEXT("SWindow"));
		static const FName VirtualWindowType(TEXT("SVirtualWindow"));
		if (Type == WindowType || Type == VirtualWindowType)
		{
			return StaticCastSharedRef<SWindow>(Widget);
		}
		return TSharedPtr<SWindow>();
	}
}

FWidgetPath::FWidgetPath() : Widgets(EVisibility::Visible) {}

FWidgetPath::FWidgetPath(TSharedPtr<SWidget> InLast) : Widgets(EVisibility::All)
{
	const TArray<TSharedRef<SWidget>> Chain = ChainTo(InLast);
	for (const TSharedRef<SWidget>& W : Chain)
	{
		Widgets.AddWidget(EVisibility::All, FArrangedWidget(W, W->GetPaintSpaceGeometry()));
	}
	if (Chain.Num() > 0)
	{
		TopLevelWindow = AsWindow(Chain[0]);
	}
}

FWidgetPath::FWidgetPath(TSharedPtr<SWindow> InTopLevelWindow, const FArrangedChildren& InWidgetPath) : Widgets(InWidgetPath), TopLevelWindow(InTopLevelWindow) {}

FWidgetPath::FWidgetPath(const TArray<FArrangedWidget>& InWidgetsRootFirst) : Widgets(EVisibility::All)
{
	for (const FArrangedWidget& W : InWidgetsRootFirst)
	{
		Widgets.AddWidget(EVisibility::All, W);
	}
	if (InWidgetsRootFirst.Num() > 0)
	{
		TopLevelWindow = AsWindow(InWidgetsRootFirst[0].Widget);
	}
}

TSharedPtr<SWidget> FWidgetPath::GetLastWidget() const
{
	return Widgets.Num() > 0 ? TSharedPtr<SWidget>(Widgets.Last().Widget) : TSharedPtr<SWidget>();
}

TSharedPtr<SWindow> FWidgetPath::GetDeepestWindow() const
{
	for (int32 i = Widgets.Num() - 1; i >= 0; --i)
	{
		if (TSharedPtr<SWindow> Window = AsWindow(Widgets[i].Widget))
		{
			return Window;
		}
	}
	return TSharedPtr<SWindow>();
}

bool FWidgetPath::ContainsWidget(const SWidget* SomeWidget) const
{
	return SomeWidget && Widgets.IndexOf(SomeWidget) != INDEX_NONE;
}

TOptional<FArrangedWidget> FWidgetPath::FindArrangedWidget(TSharedRef<const SWidget> WidgetToFind) const
{
	const int32 Index = Widgets.IndexOf(&WidgetToFind.Get());
	if (Index == INDEX_NONE)
	{
		return TOptional<FArrangedWidget>();
	}
	return Widgets[Index];
}

FWidgetPath FWidgetPath::GetPathDownTo(TSharedRef<const SWidget> MarkerWidget) const
{
	FArrangedChildren Cut(EVisibility::All);
	for (int32 i = 0; i < Widgets.Num(); ++i)
	{
		Cut.AddWidget(EVisibility::All, Widgets[i]);
		if (&Widgets[i].Widget.Get() == &MarkerWidget.Get())
		{
			return FWidgetPath(TopLevelWindow, Cut);
		}
	}
	return FWidgetPath();
}

FString FWidgetPath::ToString() const
{
	FString Result;
	for (int32 i = 0; i < Widgets.Num(); ++i)
	{
		if (i > 0)
		{
			Result += TEXT(" > ");
		}
		Result += Widgets[i].Widget->ToString();
	}
	return Result;
}

FWeakWidgetPath::FWeakWidgetPath(const FWidgetPath& InWidgetPath) : Window(InWidgetPath.TopLevelWindow)
{
	for (const FArrangedWidget& W : InWidgetPath.Widgets)
	{
		Widgets.Add(TWeakPtr<SWidget>(W.Widget));
	}
}

FWeakWidgetPath::FWeakWidgetPath(TSharedPtr<SWidget> InLast) : FWeakWidgetPath(FWidgetPath(InLast)) {}

bool FWeakWidgetPath::ContainsWidget(const SWidget* SomeWidget) const
{
	if (!SomeWidget)
	{
		return false;
	}
	for (const TWeakPtr<SWidget>& W : Widgets)
	{
		if (W.Pin().Get() == SomeWidget)
		{
			return true;
		}
	}
	return false;
}

FWidgetPath FWeakWidgetPath::ToWidgetPath() const
{
	TArray<FArrangedWidget> Live;
	for (const TWeakPtr<SWidget>& W : Widgets)
	{
		const TSharedPtr<SWidget> Pinned = W.Pin();
		if (!Pinned)
		{
			break;
		}
		Live.Add(FArrangedWidget(Pinned.ToSharedRef(), Pinned->GetPaintSpaceGeometry()));
	}
	return FWidgetPath(Live);
}

// ---- hit-test grid ----

void FHittestGrid::Clear()
{
	Entries.Reset();
}

void FHittestGrid::AddWidget(const SWidget* InWidget, const FGeometry& InGeometry, const FSlateRect* InClipRect, bool bInEnabled)
{
	if (!InWidget || !InWidget->DoesSharedInstanceExist())
	{
		return;
	}
	FEntry& Entry = Entries.AddDefaulted_GetRef();
	Entry.Widget = TWeakPtr<SWidget>(ConstCastSharedRef<SWidget>(InWidget->AsShared()));
	Entry.Geometry = InGeometry;
	if (InClipRect)
	{
		Entry.ClipRect = *InClipRect;
		Entry.bHasClip = true;
	}
	Entry.bEnabled = bInEnabled;
}

TSharedPtr<SWidget> FHittestGrid::FindTopmostWidget(const FVector2D& Point, bool bIgnoreEnabledStatus) const
{
	if (Point.ContainsNaN())
	{
		return TSharedPtr<SWidget>();
	}
	for (int32 i = Entries.Num() - 1; i >= 0; --i)
	{
		const FEntry& Entry = Entries[i];
		if (!bIgnoreEnabledStatus && !Entry.bEnabled)
		{
			continue;
		}
		if (Entry.bHasClip && !Entry.ClipRect.ContainsPoint(Point))
		{
			continue;
		}
		if (!Entry.Geometry.IsUnderLocation(Point))
		{
			continue;
		}
		if (TSharedPtr<SWidget> Widget = Entry.Widget.Pin())
		{
			return Widget;
		}
	}
	return TSharedPtr<SWidget>();
}

TArray<FWidgetAndPointer> FHittestGrid::MakePathTo(const TSharedRef<SWidget>& Widget)
{
	TArray<FWidgetAndPointer> Path;
	for (const TSharedRef<SWidget>& W : ChainTo(Widget))
	{
		Path.Add(FWidgetAndPointer(FArrangedWidget(W, W->GetPaintSpaceGeometry())));
	}
	return Path;
}

TArray<FWidgetAndPointer> FHittestGrid::GetBubblePath(const FVector2D& Point, float CursorRadius, bool bIgnoreEnabledStatus, int32 UserIndex) const
{
	(void)UserIndex;
	TSharedPtr<SWidget> Hit = FindTopmostWidget(Point, bIgnoreEnabledStatus);
	if (!Hit && CursorRadius > 0.f && FMath::IsFinite(CursorRadius))
	{
		// The nearest widget within the radius (distance to its painted box).
		double Best = double(CursorRadius) * double(CursorRadius);
		for (int32 i = Entries.Num() - 1; i >= 0; --i)
		{
			const FEntry& Entry = Entries[i];
			if (!bIgnoreEnabledStatus && !Entry.bEnabled)
			{
				continue;
			}
			const FSlateRect Box = Entry.Geometry.GetRenderBoundingRect();
			const double Dx = FMath::Max(0.0, FMath::Max(double(Box.Left) - Point.X, Point.X - double(Box.Right)));
			const double Dy = FMath::Max(0.0, FMath::Max(double(Box.Top) - Point.Y, Point.Y - double(Box.Bottom)));
			const double D2 = Dx * Dx + Dy * Dy;
			if (D2 < Best)
			{
				if (TSharedPtr<SWidget> Widget = Entry.Widget.Pin())
				{
					Best = D2;
					Hit = Widget;
				}
			}
		}
	}
	if (!Hit)
	{
		return TArray<FWidgetAndPointer>();
	}
	return MakePathTo(Hit.ToSharedRef());
}
