// FPaintArgs: what a paint pass hands every widget: the hit-test grid of the window, whether the
// ancestors let the widget take hits, and the time of the pass.
#pragma once

#include "CoreMinimal.h"

class FHittestGrid;
class SWidget;

class SLATE_API FPaintArgs
{
public:
	FPaintArgs(const SWidget* InPaintParent, FHittestGrid& InRootHittestGrid, const FVector2D& InWindowOffset, double InCurrentTime, float InDeltaTime)
		: PaintParent(InPaintParent), RootGrid(InRootHittestGrid), WindowOffset(InWindowOffset), CurrentTime(InCurrentTime), DeltaTime(InDeltaTime)
	{
	}

	FPaintArgs WithNewParent(const SWidget* InPaintParent) const
	{
		FPaintArgs Args(*this);
		Args.PaintParent = InPaintParent;
		return Args;
	}
	FPaintArgs& SetInheritedHittestability(bool bInInheritedHittestability)
	{
		bInheritedHittestability = bInInheritedHittestability;
		return *this;
	}
	// Whether widgets tick in this pass (a repeated layout pass of the same frame does not).
	FPaintArgs& SetTickWidgets(bool bInTickWidgets)
	{
		bTickWidgets = bInTickWidgets;
		return *this;
	}
	bool ShouldTickWidgets() const { return bTickWidgets; }
	// The paint pass counter widgets record.
	FPaintArgs& SetPaintFrame(uint64 InPaintFrame)
	{
		PaintFrame = InPaintFrame;
		return *this;
	}
	uint64 GetPaintFrame() const { return PaintFrame; }

	FHittestGrid& GetHittestGrid() const { return RootGrid; }
	const SWidget* GetPaintParent() const { return PaintParent; }
	const FVector2D& GetWindowToDesktopTransform() const { return WindowOffset; }
	double GetCurrentTime() const { return CurrentTime; }
	float GetDeltaTime() const { return DeltaTime; }
	bool GetInheritedHittestability() const { return bInheritedHittestability; }

private:
	const SWidget* PaintParent;
	FHittestGrid& RootGrid;
	FVector2D WindowOffset;
	double CurrentTime;
	float DeltaTime;
	bool bInheritedHittestability = true;
	bool bTickWidgets = true;
	uint64 PaintFrame = 0;
};
