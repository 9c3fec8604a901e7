// What painting produces: a list of draw elements per window (boxes, rounded boxes, nine-sliced
// borders, glyph runs, lines), each with its layer, its map from local space, its tint and the
// clipping it was drawn under. Renderers draw the list in layer order.
#pragma once

#include "CoreMinimal.h"
#include "Layout/Geometry.h"
#include "Layout/Margin.h"
#include "Math/Box2D.h"
#include "Math/Vector4.h"
#include "Misc/EnumClassFlags.h"
#include "Styling/SlateBrush.h"
#include "Styling/WidgetStyle.h"
#include "Types/SlateEnums.h"

class FSlateWindowElementList;
class SWidget;
class SWindow;
class UObject;
struct FSlateFontInfo;

enum class ESlateDrawEffect : uint8
{
	None = 0,
	NoBlending = 1 << 0,
	PreMultipliedAlpha = 1 << 1,
	NoGamma = 1 << 2,
	InvertAlpha = 1 << 3,
	NoPixelSnapping = 1 << 4,
	// Drawn dimmed (a disabled widget).
	DisabledEffect = 1 << 5,
	IgnoreTextureAlpha = 1 << 6,
	ReverseGamma = 1 << 7,
};
ENUM_CLASS_FLAGS(ESlateDrawEffect);

// One glyph of a text element: its rectangle in the element's local space and its place in a glyph
// atlas (coverage in the atlas's single channel).
struct FSlateGlyphQuad
{
	FVector2f Position = FVector2f(0.f, 0.f);
	FVector2f Size = FVector2f(0.f, 0.f);
	FVector2f UVMin = FVector2f(0.f, 0.f);
	FVector2f UVMax = FVector2f(0.f, 0.f);
	int32 AtlasIndex = 0;
};

// A clipping area in absolute space: a rectangle, or the quad a transformed widget covers.
class SLATE_API FSlateClippingZone
{
public:
	FSlateClippingZone() = default;
	explicit FSlateClippingZone(const FSlateRect& AxisAlignedRect);
	explicit FSlateClippingZone(const FGeometry& BoundingGeometry);
	// The overlap (the bounding rectangles' overlap when either is not axis-aligned).
	FSlateClippingZone Intersect(const FSlateClippingZone& Other) const;
	bool IsPointInside(const FVector2D& Point) const;
	bool IsAxisAligned() const { return bIsAxisAligned; }
	const FSlateRect& GetBoundingBox() const { return BoundingBox; }
	bool HasZeroArea() const { return BoundingBox.IsEmpty(); }

	FVector2f TopLeft = FVector2f(0.f, 0.f);
	FVector2f TopRight = FVector2f(0.f, 0.f);
	FVector2f BottomLeft = FVector2f(0.f, 0.f);
	FVector2f BottomRight = FVector2f(0.f, 0.f);

private:
	FSlateRect BoundingBox = FSlateRect(0.f, 0.f, 0.f, 0.f);
	bool bIsAxisAligned = true;
};

class SLATE_API FSlateDrawElement
{
public:
	enum class EElementType : uint8
	{
		ET_Box,
		ET_RoundedBox,
		ET_Border,
		ET_Text,
		ET_Line,
		ET_Gradient,
	};

	// A brush filling the geometry (nothing for a null brush or one that draws nothing).
	static void MakeBox(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry, const FSlateBrush* InBrush,
		ESlateDrawEffect InDrawEffects = ESlateDrawEffect::None, const FLinearColor& InTint = FLinearColor(1.f, 1.f, 1.f, 1.f));
	// A text in one line (no wrapping), at the top left of the geometry.
	static void MakeText(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry, const FString& InText,
		const FSlateFontInfo& InFontInfo, ESlateDrawEffect InDrawEffects = ESlateDrawEffect::None, const FLinearColor& InTint = FLinearColor(1.f, 1.f, 1.f, 1.f));
	// Glyph quads already laid out in the geometry's local space.
	static void MakeGlyphs(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry, TArray<FSlateGlyphQuad>&& InGlyphs,
		ESlateDrawEffect InDrawEffects, const FLinearColor& InTint);
	// A polyline in local space.
	static void MakeLines(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry, const TArray<FVector2D>& Points,
		ESlateDrawEffect InDrawEffects = ESlateDrawEffect::None, const FLinearColor& InTint = FLinearColor(1.f, 1.f, 1.f, 1.f), bool bAntialias = true,
		float Thickness = 1.f);
	// A colour ramp along an orientation (stops at local positions along it).
	static void MakeGradient(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry,
		const TArray<TPair<float, FLinearColor>>& GradientStops, EOrientation InGradientType, ESlateDrawEffect InDrawEffects = ESlateDrawEffect::None);

	EElementType GetElementType() const { return ElementType; }
	int32 GetLayer() const { return Layer; }
	const FSlateRenderTransform& GetRenderTransform() const { return RenderTransform; }
	const FVector2D& GetLocalSize() const { return LocalSize; }
	const FLinearColor& GetTint() const { return Tint; }
	ESlateDrawEffect GetDrawEffects() const { return DrawEffects; }
	// Index into the element list's clipping zones; INDEX_NONE: unclipped.
	int32 GetClippingIndex() const { return ClippingIndex; }

	// Boxes: the brush's resource and how it is drawn.
	UObject* ResourceObject = nullptr;
	ESlateBrushDrawType::Type DrawAs = ESlateBrushDrawType::Image;
	ESlateBrushTileType::Type Tiling = ESlateBrushTileType::NoTile;
	ESlateBrushMirrorType::Type Mirroring = ESlateBrushMirrorType::NoMirror;
	// Nine-slice margin as fractions of the image (left, top, right, bottom).
	FMargin Margin;
	FVector2D ImageSize = FVector2D(0.0, 0.0);
	FBox2D UVRegion = FBox2D(ForceInit);
	// Rounded boxes: radii (top left, top right, bottom right, bottom left) in local units, outline.
	FVector4f CornerRadii = FVector4f(0.f, 0.f, 0.f, 0.f);
	FLinearColor OutlineColor = FLinearColor(0.f, 0.f, 0.f, 0.f);
	float OutlineWidth = 0.f;
	// Text.
	TArray<FSlateGlyphQuad> Glyphs;
	// Lines and gradients.
	TArray<FVector2D> Points;
	float Thickness = 1.f;
	TArray<TPair<float, FLinearColor>> GradientStops;
	EOrientation GradientOrientation = Orient_Horizontal;

private:
	friend class FSlateWindowElementList;
	EElementType ElementType = EElementType::ET_Box;
	int32 Layer = 0;
	FSlateRenderTransform RenderTransform;
	FVector2D LocalSize = FVector2D(0.0, 0.0);
	FLinearColor Tint = FLinearColor(1.f, 1.f, 1.f, 1.f);
	ESlateDrawEffect DrawEffects = ESlateDrawEffect::None;
	int32 ClippingIndex = INDEX_NONE;
};

class SLATE_API FSlateWindowElementList
{
public:
	explicit FSlateWindowElementList(const TSharedPtr<SWindow>& InPaintWindow = nullptr);

	SWindow* GetPaintWindow() const { return PaintWindow.Pin().Get(); }
	// The size in pixels of what the list is drawn into.
	const FVector2D& GetWindowSize() const { return WindowSize; }
	void SetWindowSize(const FVector2D& InSize) { WindowSize = InSize; }

	// A new element on top of the others, tagged with the current clipping.
	FSlateDrawElement& AddUninitialized(FSlateDrawElement::EElementType Type, uint32 Layer, const FPaintGeometry& PaintGeometry, ESlateDrawEffect Effects,
		const FLinearColor& Tint);

	// Clipping: a zone intersected with the current one; returns the zone's index.
	int32 PushClip(const FSlateClippingZone& InClipZone);
	void PopClip();
	int32 GetClippingIndex() const { return ClipStack.Num() > 0 ? ClipStack.Last() : INDEX_NONE; }
	const FSlateClippingZone* GetClippingZone(int32 Index) const { return ClippingZones.IsValidIndex(Index) ? &ClippingZones[Index] : nullptr; }
	const TArray<FSlateClippingZone>& GetClippingStates() const { return ClippingZones; }

	// Painting put off until the window's content is painted (open menus: drawn over everything).
	struct FDeferredPaint
	{
		TWeakPtr<const SWidget> Widget;
		FGeometry Geometry;
		FWidgetStyle WidgetStyle;
		bool bParentEnabled = true;
	};
	void QueueDeferredPainting(FDeferredPaint&& InDeferredPaint) { DeferredPaints.Add(MoveTemp(InDeferredPaint)); }
	// Paints the queued widgets (and what they queue in turn) on top; returns the new top layer.
	int32 PaintDeferred(const class FPaintArgs& Args, int32 LayerId, const FSlateRect& CullingRect);

	const TArray<FSlateDrawElement>& GetDrawElements() const { return Elements; }
	const TArray<FSlateDrawElement>& GetUncachedDrawElements() const { return Elements; }
	int32 NumElements() const { return Elements.Num(); }
	void ResetElementList();

private:
	TWeakPtr<SWindow> PaintWindow;
	FVector2D WindowSize = FVector2D(0.0, 0.0);
	TArray<FSlateDrawElement> Elements;
	TArray<FSlateClippingZone> ClippingZones;
	TArray<int32> ClipStack;
	TArray<FDeferredPaint> DeferredPaints;
};
