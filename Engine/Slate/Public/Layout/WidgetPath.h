// FWidgetPath: the widgets from a window down to one widget (the widget under a pointer, or the
// one a user focused), each with its geometry. FWeakWidgetPath holds the same widgets weakly.
#pragma once

#include "CoreMinimal.h"
#include "Layout/ArrangedChildren.h"
#include "Templates/SharedPointer.h"

class SWidget;
class SWindow;
class FWeakWidgetPath;

class SLATE_API FWidgetPath
{
public:
	FWidgetPath();
	// The path from the root of the widget's tree down to it (parents followed upwards), each with its
	// last painted geometry; empty for a null widget.
	explicit FWidgetPath(TSharedPtr<SWidget> InLast);
	FWidgetPath(TSharedPtr<SWindow> InTopLevelWindow, const FArrangedChildren& InWidgetPath);
	FWidgetPath(const TArray<FArrangedWidget>& InWidgetsRootFirst);

	TSharedPtr<SWidget> GetLastWidget() const;
	bool IsValid() const { return Widgets.Num() > 0; }
	// The window at the root of the path (null when the root is not a window).
	TSharedPtr<SWindow> GetWindow() const { return TopLevelWindow; }
	TSharedPtr<SWindow> GetDeepestWindow() const;
	bool ContainsWidget(const SWidget* SomeWidget) const;
	bool ContainsWidget(const TSharedRef<const SWidget>& SomeWidget) const { return ContainsWidget(&SomeWidget.Get()); }
	// The widget's entry, when it is on the path.
	TOptional<FArrangedWidget> FindArrangedWidget(TSharedRef<const SWidget> WidgetToFind) const;
	// The path cut after MarkerWidget (empty when it is not on the path).
	FWidgetPath GetPathDownTo(TSharedRef<const SWidget> MarkerWidget) const;
	FString ToString() const;

	FArrangedChildren Widgets;
	TSharedPtr<SWindow> TopLevelWindow;
};

class SLATE_API FWeakWidgetPath
{
public:
	FWeakWidgetPath() = default;
	FWeakWidgetPath(const FWidgetPath& InWidgetPath);
	// The path from the root of the widget's tree down to it.
	explicit FWeakWidgetPath(TSharedPtr<SWidget> InLast);

	TWeakPtr<SWidget> GetLastWidget() const { return Widgets.Num() > 0 ? Widgets.Last() : TWeakPtr<SWidget>(); }
	bool IsValid() const { return Widgets.Num() > 0 && Widgets.Last().IsValid(); }
	bool ContainsWidget(const SWidget* SomeWidget) const;
	// The live part of the path from the root, with each widget's last painted geometry.
	FWidgetPath ToWidgetPath() const;
	void Reset() { Widgets.Empty(); Window.Reset(); }

	TArray<TWeakPtr<SWidget>> Widgets;
	TWeakPtr<SWindow> Window;
};

// A widget of a bubble path and, for virtual pointers, where on it the pointer is.
struct FVirtualPointerPosition
{
	FVirtualPointerPosition() = default;
	FVirtualPointerPosition(const FVector2D& InCurrentCursorPosition, const FVector2D& InLastCursorPosition)
		: CurrentCursorPosition(InCurrentCursorPosition), LastCursorPosition(InLastCursorPosition)
	{
	}
	FVector2D CurrentCursorPosition = FVector2D(0.0, 0.0);
	FVector2D LastCursorPosition = FVector2D(0.0, 0.0);
};

class SLATE_API FWidgetAndPointer : public FArrangedWidget
{
public:
	FWidgetAndPointer(const FArrangedWidget& InWidget) : FArrangedWidget(InWidget) {}
	FWidgetAndPointer(const FArrangedWidget& InWidget, const TOptional<FVirtualPointerPosition>& InPosition) : FArrangedWidget(InWidget), PointerPosition(InPosition) {}
	TOptional<FVirtualPointerPosition> GetPointerPosition() const { return PointerPosition; }
	TOptional<FVirtualPointerPosition> PointerPosition;
};
