// FArrangedChildren: the children a widget arranged, with their geometries, filtered by visibility
// (painting and hit-testing ask only for visible ones).
#pragma once

#include "CoreMinimal.h"
#include "Layout/ArrangedWidget.h"
#include "Layout/Visibility.h"

class SLATE_API FArrangedChildren
{
public:
	// EVisibility::Visible accepts everything that is drawn; EVisibility::All accepts every child.
	explicit FArrangedChildren(EVisibility InVisibilityFilter, bool bInAllow3DWidgets = false)
		: VisibilityFilter(InVisibilityFilter), bAllow3DWidgets(bInAllow3DWidgets)
	{
	}

	static FArrangedChildren Hittest2_FromArray(const TArray<FArrangedWidget>& InWidgets);

	bool Accepts(EVisibility InVisibility) const { return VisibilityFilter == EVisibility::All || InVisibility.IsVisible(); }
	EVisibility GetFilter() const { return VisibilityFilter; }
	bool Allows3DWidgets() const { return bAllow3DWidgets; }
	// Adds the child when the filter accepts its visibility.
	void AddWidget(const FArrangedWidget& InWidgetGeometry);
	void AddWidget(EVisibility VisibilityOverride, const FArrangedWidget& InWidgetGeometry)
	{
		if (Accepts(VisibilityOverride))
		{
			Array.Add(InWidgetGeometry);
		}
	}
	void InsertWidget(const FArrangedWidget& InWidgetGeometry, int32 Index) { Array.Insert(InWidgetGeometry, Index); }
	void Reverse();
	void Empty() { Array.Empty(); }
	void Remove(int32 Index, int32 Count = 1) { Array.RemoveAt(Index, Count); }
	int32 Num() const { return Array.Num(); }
	bool IsValidIndex(int32 Index) const { return Array.IsValidIndex(Index); }
	FArrangedWidget& operator[](int32 Index) { return Array[Index]; }
	const FArrangedWidget& operator[](int32 Index) const { return Array[Index]; }
	FArrangedWidget& Last() { return Array.Last(); }
	const FArrangedWidget& Last() const { return Array.Last(); }
	// The index of the widget, or INDEX_NONE.
	int32 IndexOf(const SWidget* Widget) const;
	TArray<FArrangedWidget>& GetInternalArray() { return Array; }
	const TArray<FArrangedWidget>& GetInternalArray() const { return Array; }

	auto begin() { return Array.begin(); }
	auto end() { return Array.end(); }
	auto begin() const { return Array.begin(); }
	auto end() const { return Array.end(); }

private:
	EVisibility VisibilityFilter;
	bool bAllow3DWidgets = false;
	TArray<FArrangedWidget> Array;
};
