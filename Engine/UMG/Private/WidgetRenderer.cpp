/*
 * Draws a widget into a render target without a window on screen. DrawWidget puts the widget into
 * a virtual window for one paint, then has the Slate renderer turn the painted elements into
 * pixels of the target's size. The window is kept between draws; the widget is not.
 */
#include "Slate/WidgetRenderer.h"

#include "Engine/TextureRenderTarget2D.h"
#include "Rendering/SlateRenderer.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "Widgets/SNullWidget.h"
#include "Widgets/SWidget.h"
#include "Widgets/SWindow.h"

namespace WidgetRendererDetail
{
	constexpr double MaxTargetSide = 8192.0;

	// Rounds up so that a part pixel is not cut off: 100.2 gives 101, 0 gives 1 and 9000 gives
	// 8192. NaN and infinity give 1.
	int32 PixelSide(double Size)
	{
		return FMath::IsFinite(Size) ? int32(FMath::Clamp(FMath::CeilToDouble(Size), 1.0, MaxTargetSide)) : 1;
	}
}

FWidgetRenderer::FWidgetRenderer(bool bInUseGammaCorrection, bool bInClearTarget)
	: bUseGammaCorrection(bInUseGammaCorrection)
	, bClearTarget(bInClearTarget)
{
}

FWidgetRenderer::~FWidgetRenderer()
{
	if (Window)
	{
		Window->SetContent(SNullWidget::NullWidget);
	}
}

UTextureRenderTarget2D* FWidgetRenderer::CreateTargetFor(FVector2D DrawSize, TextureFilter InFilter, bool bUseGammaCorrection)
{
	// Nothing here keeps a reference to the target, so the caller must hold it against garbage
	// collection.
	UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>(GetTransientPackage());
	Target->Filter = InFilter;
	Target->ClearColor = FLinearColor::Transparent;
	Target->InitCustomFormat(uint32(WidgetRendererDetail::PixelSide(DrawSize.X)), uint32(WidgetRendererDetail::PixelSide(DrawSize.Y)), PF_B8G8R8A8,
		!bUseGammaCorrection);
	return Target;
}

void FWidgetRenderer::DrawWidget(UTextureRenderTarget2D* RenderTarget, const TSharedRef<SWidget>& Widget, float Scale, FVector2D DrawSize, float DeltaTime)
{
	if (!RenderTarget || !FMath::IsFinite(Scale) || Scale <= 0.f || DrawSize.ContainsNaN() || DrawSize.X < 1.0 || DrawSize.Y < 1.0)
	{
		return;
	}
	if (!Window)
	{
		Window = SNew(SVirtualWindow).Size(DrawSize).IsFocusable(false);
	}
	Window->SetDPIScaleFactor(Scale);
	Window->Resize(DrawSize);
	Window->SetContent(Widget);
	Window->PaintWindow(0.0, FMath::IsFinite(DeltaTime) ? FMath::Max(0.f, DeltaTime) : 0.f);
	// The widget is the caller's: the window holds it only while drawing.
	Window->SetContent(SNullWidget::NullWidget);
	++NumDraws;

	FSlateRenderer& Renderer = FSlateRenderer::Get();
	TArray<FLinearColor> Pixels;
	const FLinearColor Clear = bClearTarget ? FLinearColor::Transparent : RenderTarget->ClearColor;
	// When the renderer cannot draw, the target keeps the pixels it had, and NumDraws runs ahead
	// of NumWrites.
	if (Renderer.CanDraw()
		&& Renderer.DrawElementsToPixels(Window->GetElementList(), FIntPoint(RenderTarget->SizeX, RenderTarget->SizeY), Clear, Pixels))
	{
		RenderTarget->WritePixels(Pixels);
		++NumWrites;
	}
}
