// Draw elements, element lists, clipping zones and the renderer slot.
#include "Rendering/DrawElements.h"

#include "Fonts/FontMeasure.h"
#include "Framework/Text/TextLayout.h"
#include "Rendering/SlateRenderer.h"
#include "Types/PaintArgs.h"
#include "Widgets/SWidget.h"

// ---- clipping ----

FSlateClippingZone::FSlateClippingZone(const FSlateRect& AxisAlignedRect)
	: TopLeft(AxisAlignedRect.Left, AxisAlignedRect.Top)
	, TopRight(AxisAlignedRect.Right, AxisAlignedRect.Top)
	, BottomLeft(AxisAlignedRect.Left, AxisAlignedRect.Bottom)
	, BottomRight(AxisAlignedRect.Right, AxisAlignedRect.Bottom)
	, BoundingBox(AxisAlignedRect)
	, bIsAxisAligned(true)
{
}

FSlateClippingZone::FSlateClippingZone(const FGeometry& BoundingGeometry)
{
	const FSlateRenderTransform& T = BoundingGeometry.GetAccumulatedRenderTransform();
	const FVector2D Size = BoundingGeometry.GetLocalSize();
	TopLeft = FVector2f(T.TransformPoint(FVector2D(0.0, 0.0)));
	TopRight = FVector2f(T.TransformPoint(FVector2D(Size.X, 0.0)));
	BottomLeft = FVector2f(T.TransformPoint(FVector2D(0.0, Size.Y)));
	BottomRight = FVector2f(T.TransformPoint(Size));
	bIsAxisAligned = T.IsAxisAligned();
	BoundingBox = BoundingGeometry.GetRenderBoundingRect();
}

FSlateClippingZone FSlateClippingZone::Intersect(const FSlateClippingZone& Other) const
{
	FSlateClippingZone Result(BoundingBox.IntersectionWith(Other.BoundingBox));
	Result.bIsAxisAligned = bIsAxisAligned && Other.bIsAxisAligned;
	return Result;
}

bool FSlateClippingZone::IsPointInside(const FVector2D& Point) const
{
	if (bIsAxisAligned)
	{
		return BoundingBox.ContainsPoint(Point);
	}
	// Inside the convex quad: on the same side of all four edges.
	const FVector2D P[4] = {FVector2D(TopLeft), FVector2D(TopRight), FVector2D(BottomRight), FVector2D(BottomLeft)};
	int32 Sign = 0;
	for (int32 i = 0; i < 4; ++i)
	{
		const FVector2D A = P[i];
		const FVector2D B = P[(i + 1) % 4];
		const double Cross = (B - A) ^ (Point - A);
		const int32 S = Cross > 0.0 ? 1 : (Cross < 0.0 ? -1 : 0);
		if (S != 0)
		{
			if (Sign != 0 && S != Sign)
			{
				return false;
			}
			Sign = S;
		}
	}
	return true;
}

// ---- element list ----

FSlateWindowElementList::FSlateWindowElementList(const TSharedPtr<SWindow>& InPaintWindow) : PaintWindow(InPaintWindow) {}

FSlateDrawElement& FSlateWindowElementList::AddUninitialized(FSlateDrawElement::EElementType Type, uint32 Layer, const FPaintGeometry& PaintGeometry,
	ESlateDrawEffect Effects, const FLinearColor& Tint)
{
	FSlateDrawElement& Element = Elements.AddDefaulted_GetRef();
	Element.ElementType = Type;
	Element.Layer = int32(Layer);
	Element.RenderTransform = PaintGeometry.GetAccumulatedRenderTransform();
	Element.LocalSize = PaintGeometry.GetLocalSize();
	Element.Tint = Tint;
	Element.DrawEffects = Effects;
	Element.ClippingIndex = GetClippingIndex();
	return Element;
}

int32 FSlateWindowElementList::PushClip(const FSlateClippingZone& InClipZone)
{
	FSlateClippingZone Zone = InClipZone;
	if (const FSlateClippingZone* Current = GetClippingZone(GetClippingIndex()))
	{
		Zone = InClipZone.Intersect(*Current);
		if (InClipZone.IsAxisAligned() && Current->IsAxisAligned())
		{
			Zone = FSlateClippingZone(InClipZone.GetBoundingBox().IntersectionWith(Current->GetBoundingBox()));
		}
	}
	const int32 Index = ClippingZones.Add(Zone);
	ClipStack.Add(Index);
	return Index;
}

void FSlateWindowElementList::PopClip()
{
	if (ClipStack.Num() > 0)
	{
		ClipStack.Pop();
	}
}

void FSlateWindowElementList::ResetElementList()
{
	Elements.Reset();
	ClippingZones.Reset();
	ClipStack.Reset();
	DeferredPaints.Reset();
}

int32 FSlateWindowElementList::PaintDeferred(const FPaintArgs& Args, int32 LayerId, const FSlateRect& CullingRect)
{
	int32 MaxLayer = LayerId;
	// Painting a deferred widget may queue more (nested menus); bounded against loops.
	for (int32 Round = 0; Round < 16 && DeferredPaints.Num() > 0; ++Round)
	{
		TArray<FDeferredPaint> Pending = MoveTemp(DeferredPaints);
		DeferredPaints.Reset();
		for (const FDeferredPaint& Paint : Pending)
		{
			if (const TSharedPtr<const SWidget> Widget = Paint.Widget.Pin())
			{
				MaxLayer = FMath::Max(MaxLayer,
					Widget->Paint(Args.WithNewParent(nullptr), Paint.Geometry, CullingRect, *this, MaxLayer + 1, Paint.WidgetStyle, Paint.bParentEnabled));
			}
		}
	}
	return MaxLayer;
}

// ---- elements ----

void FSlateDrawElement::MakeBox(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry, const FSlateBrush* InBrush,
	ESlateDrawEffect InDrawEffects, const FLinearColor& InTint)
{
	if (!InBrush || InBrush->DrawAs == ESlateBrushDrawType::NoDrawType || PaintGeometry.GetLocalSize().ContainsNaN())
	{
		return;
	}
	if (InTint.A <= 0.f && !(InBrush->DrawAs == ESlateBrushDrawType::RoundedBox && InBrush->OutlineSettings.Width > 0.f))
	{
		return;
	}
	EElementType Type = EElementType::ET_Box;
	if (InBrush->DrawAs == ESlateBrushDrawType::RoundedBox)
	{
		Type = EElementType::ET_RoundedBox;
	}
	else if (InBrush->DrawAs == ESlateBrushDrawType::Border)
	{
		Type = EElementType::ET_Border;
	}
	FSlateDrawElement& Element = ElementList.AddUninitialized(Type, InLayer, PaintGeometry, InDrawEffects, InTint);
	Element.ResourceObject = InBrush->GetResourceObject();
	Element.DrawAs = InBrush->DrawAs;
	Element.Tiling = InBrush->Tiling;
	Element.Mirroring = InBrush->Mirroring;
	Element.Margin = InBrush->Margin;
	Element.ImageSize = InBrush->ImageSize;
	Element.UVRegion = InBrush->UVRegion;
	if (Type == EElementType::ET_RoundedBox)
	{
		const FVector2D Size = PaintGeometry.GetLocalSize();
		const float MaxRadius = float(FMath::Min(Size.X, Size.Y)) * 0.5f;
		FVector4f Radii(InBrush->OutlineSettings.CornerRadii);
		if (InBrush->OutlineSettings.RoundingType == ESlateBrushRoundingType::HalfHeightRadius)
		{
			const float Half = float(Size.Y) * 0.5f;
			Radii = FVector4f(Half, Half, Half, Half);
		}
		for (int32 i = 0; i < 4; ++i)
		{
			const float R = Radii[i];
			Radii[i] = FMath::IsFinite(R) ? FMath::Clamp(R, 0.f, MaxRadius) : 0.f;
		}
		Element.CornerRadii = Radii;
		Element.OutlineColor = InBrush->OutlineSettings.Color.GetSpecifiedColor();
		if (InBrush->OutlineSettings.bUseBrushTransparency)
		{
			Element.OutlineColor.A *= InTint.A;
		}
		const float Width = InBrush->OutlineSettings.Width;
		Element.OutlineWidth = FMath::IsFinite(Width) ? FMath::Max(0.f, Width) : 0.f;
	}
}

void FSlateDrawElement::MakeText(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry, const FString& InText,
	const FSlateFontInfo& InFontInfo, ESlateDrawEffect InDrawEffects, const FLinearColor& InTint)
{
	if (InText.IsEmpty())
	{
		return;
	}
	FTextLayoutOptions Options;
	Options.Font = InFontInfo;
	Options.Scale = PaintGeometry.DrawScale;
	FSlateTextLayout Layout;
	Layout.Layout(InText, Options);
	TArray<FSlateGlyphQuad> Quads;
	Layout.MakeGlyphQuads(float(PaintGeometry.GetLocalSize().X), Quads);
	MakeGlyphs(ElementList, InLayer, PaintGeometry, MoveTemp(Quads), InDrawEffects, InTint);
}

void FSlateDrawElement::MakeGlyphs(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry, TArray<FSlateGlyphQuad>&& InGlyphs,
	ESlateDrawEffect InDrawEffects, const FLinearColor& InTint)
{
	if (InGlyphs.Num() == 0 || InTint.A <= 0.f)
	{
		return;
	}
	FSlateDrawElement& Element = ElementList.AddUninitialized(EElementType::ET_Text, InLayer, PaintGeometry, InDrawEffects, InTint);
	Element.Glyphs = MoveTemp(InGlyphs);
}

void FSlateDrawElement::MakeLines(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry, const TArray<FVector2D>& Points,
	ESlateDrawEffect InDrawEffects, const FLinearColor& InTint, bool bAntialias, float Thickness)
{
	(void)bAntialias;
	if (Points.Num() < 2)
	{
		return;
	}
	FSlateDrawElement& Element = ElementList.AddUninitialized(EElementType::ET_Line, InLayer, PaintGeometry, InDrawEffects, InTint);
	Element.Points = Points;
	Element.Thickness = FMath::IsFinite(Thickness) ? FMath::Clamp(Thickness, 0.f, 1000.f) : 1.f;
}

void FSlateDrawElement::MakeGradient(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry,
	const TArray<TPair<float, FLinearColor>>& GradientStops, EOrientation InGradientType, ESlateDrawEffect InDrawEffects)
{
	if (GradientStops.Num() == 0)
	{
		return;
	}
	FSlateDrawElement& Element = ElementList.AddUninitialized(EElementType::ET_Gradient, InLayer, PaintGeometry, InDrawEffects, FLinearColor(1.f, 1.f, 1.f, 1.f));
	Element.GradientStops = GradientStops;
	Element.GradientOrientation = InGradientType;
}

// ---- renderer slot ----

namespace
{
	FSlateRenderer*& InstalledRenderer()
	{
		static FSlateRenderer* Renderer = nullptr;
		return Renderer;
	}
}

FSlateRenderer::FSlateRenderer() : FontMeasure(MakeShared<FSlateFontMeasure>()) {}

FSlateRenderer::~FSlateRenderer()
{
	if (InstalledRenderer() == this)
	{
		InstalledRenderer() = nullptr;
	}
}

bool FSlateRenderer::DrawElementsToPixels(const FSlateWindowElementList&, FIntPoint, const FLinearColor&, TArray<FLinearColor>& OutPixels)
{
	OutPixels.Reset();
	return false;
}

FSlateRenderer& FSlateRenderer::Get()
{
	static FSlateRenderer NullRenderer;
	FSlateRenderer* Installed = InstalledRenderer();
	return Installed ? *Installed : NullRenderer;
}

void FSlateRenderer::Set(FSlateRenderer* InRenderer)
{
	InstalledRenderer() = InRenderer;
}
