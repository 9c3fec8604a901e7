// FHittestGrid: where the widgets of one window were painted, in paint order, so that a point can
// be mapped to the topmost widget under it (and the path from the window down to it). Filled by
// each paint of the window.
#pragma once

#include "CoreMinimal.h"
#include "Layout/Geometry.h"
#include "Layout/SlateRect.h"
#include "Layout/WidgetPath.h"
#include "Templates/SharedPointer.h"

class SWidget;

class SLATE_API FHittestGrid
{
public:
	struct FEntry
	{
		TWeakPtr<SWidget> Widget;
		FGeometry Geometry;
		// The clipping the widget was painted under (its bounding rectangle); invalid: none.
		FSlateRect ClipRect;
		bool bHasClip = false;
		bool bEnabled = true;
	};

	void Clear();
	void AddWidget(const SWidget* InWidget, const FGeometry& InGeometry, const FSlateRect* InClipRect, bool bInEnabled);

	// The widgets under the point, from the root of the tree down to the topmost hit widget (empty
	// when nothing is hit). Disabled widgets are passed over unless bIgnoreEnabledStatus. A positive
	// cursor radius also takes the nearest widget within that distance when none is exactly under.
	TArray<FWidgetAndPointer> GetBubblePath(const FVector2D& DesktopSpaceCoordinate, float CursorRadius, bool bIgnoreEnabledStatus, int32 UserIndex = INDEX_NONE) const;
	// The topmost hit-testable widget under the point (null when none).
	TSharedPtr<SWidget> FindTopmostWidget(const FVector2D& DesktopSpaceCoordinate, bool bIgnoreEnabledStatus = false) const;
	const TArray<FEntry>& GetEntries() const { return Entries; }
	int32 NumEntries() const { return Entries.Num(); }

	// The path from the root of Widget's tree down to it, each widget with its painted geometry.
	static TArray<FWidgetAndPointer> MakePathTo(const TSharedRef<SWidget>& Widget);

private:
	TArray<FEntry> Entries;
};
