// FGeometry: where a widget was arranged: its local size, the accumulated layout scale and absolute
// position, and the accumulated render transform (layout plus any render transforms of it and its
// ancestors) that painting and hit-testing use. Absolute coordinates are those of the widget's
// window (desktop coordinates for the game window, draw-target pixels for a widget component).
#pragma once

#include "CoreMinimal.h"
#include "Layout/SlateRect.h"
#include "Layout/SlateTransform.h"
#include "Geometry.generated.h"

// What painting needs of a geometry: the map from local space and the local size.
struct SLATE_API FPaintGeometry
{
	FPaintGeometry() = default;
	FPaintGeometry(const FSlateRenderTransform& InTransform, const FVector2D& InLocalSize, float InDrawScale)
		: Transform(InTransform), LocalSize(InLocalSize), DrawScale(InDrawScale)
	{
	}
	const FSlateRenderTransform& GetAccumulatedRenderTransform() const { return Transform; }
	const FVector2D& GetLocalSize() const { return LocalSize; }
	FSlateRenderTransform Transform;
	FVector2D LocalSize = FVector2D(0.0, 0.0);
	float DrawScale = 1.f;
};

// Reflected so that handlers bound by name (a widget's pointer events) can take it.
USTRUCT(BlueprintType)
class SLATE_API FGeometry
{
	GENERATED_BODY()

public:
	FGeometry() = default;
	// A root: LocalSize in local units placed by LayoutTransform.
	static FGeometry MakeRoot(const FVector2D& LocalSize, const FSlateLayoutTransform& LayoutTransform);
	static FGeometry MakeRoot(const FVector2D& LocalSize, const FSlateLayoutTransform& LayoutTransform, const FSlateRenderTransform& RenderTransform);

	// A child of ChildSize placed by LayoutTransform in this geometry's local space.
	FGeometry MakeChild(const FVector2D& ChildSize, const FSlateLayoutTransform& LayoutTransform) const;
	// The same with a render transform applied about Pivot (a fraction of the child's size).
	FGeometry MakeChild(const FVector2D& ChildSize, const FSlateLayoutTransform& LayoutTransform, const FSlateRenderTransform& RenderTransform,
		const FVector2D& RenderTransformPivot) const;
	FGeometry MakeChild(const FVector2D& LocalOffset, const FVector2D& LocalSize, float ChildScale = 1.f) const
	{
		return MakeChild(LocalSize, FSlateLayoutTransform(ChildScale, LocalOffset));
	}
	// This geometry with a render transform applied about Pivot (fraction of the size).
	FGeometry MakeWithRenderTransform(const FSlateRenderTransform& RenderTransform, const FVector2D& RenderTransformPivot) const;

	FPaintGeometry ToPaintGeometry() const { return FPaintGeometry(AccumulatedRenderTransform, Size, Scale); }
	FPaintGeometry ToPaintGeometry(const FVector2D& LocalOffset, const FVector2D& LocalSize) const
	{
		return MakeChild(LocalOffset, LocalSize).ToPaintGeometry();
	}

	const FVector2D& GetLocalSize() const { return Size; }
	FVector2D GetAbsoluteSize() const { return Size * double(Scale); }
	const FVector2D& GetAbsolutePosition() const { return AbsolutePosition; }
	// The absolute point at a fraction of the size ((0,0) top left, (1,1) bottom right).
	FVector2D GetAbsolutePositionAtCoordinates(const FVector2D& NormalCoordinates) const { return LocalToAbsolute(NormalCoordinates * Size); }
	FVector2D LocalToAbsolute(const FVector2D& LocalCoordinate) const { return AccumulatedRenderTransform.TransformPoint(LocalCoordinate); }
	FVector2D AbsoluteToLocal(const FVector2D& AbsoluteCoordinate) const;
	FVector2D LocalToRoundedLocal(const FVector2D& LocalCoordinate) const;
	// True when the absolute point lies on the (possibly transformed) widget.
	bool IsUnderLocation(const FVector2D& AbsoluteCoordinate) const;
	// The layout box in absolute space (render transforms ignored).
	FSlateRect GetLayoutBoundingRect() const { return FSlateRect::FromPointAndExtent(AbsolutePosition, GetAbsoluteSize()); }
	FSlateRect GetLayoutBoundingRect(const FSlateRect& LocalSpaceRect) const;
	// The box that holds the transformed widget in absolute space.
	FSlateRect GetRenderBoundingRect() const;
	FSlateRect GetRenderBoundingRect(const FSlateRect& LocalSpaceRect) const;
	FSlateLayoutTransform GetAccumulatedLayoutTransform() const { return FSlateLayoutTransform(Scale, AbsolutePosition); }
	const FSlateRenderTransform& GetAccumulatedRenderTransform() const { return AccumulatedRenderTransform; }
	bool HasRenderTransform() const { return bHasRenderTransform; }
	bool operator==(const FGeometry& Other) const
	{
		return Size == Other.Size && Scale == Other.Scale && AbsolutePosition == Other.AbsolutePosition && AccumulatedRenderTransform == Other.AccumulatedRenderTransform;
	}
	bool operator!=(const FGeometry& Other) const { return !(*this == Other); }
	FString ToString() const;

	// Local size.
	FVector2D Size = FVector2D(0.0, 0.0);
	// Accumulated layout scale (the DPI scale of the window times every scale box and scaler above).
	float Scale = 1.f;
	// Absolute position of the top-left corner (layout, without render transforms).
	FVector2D AbsolutePosition = FVector2D(0.0, 0.0);
	// Position relative to the parent's local space.
	FVector2D Position = FVector2D(0.0, 0.0);

private:
	FSlateRenderTransform AccumulatedRenderTransform;
	bool bHasRenderTransform = false;
};
