// FWidgetRenderer: draws a Slate widget into a render target outside any window. The widget is laid
// out in a virtual window of the draw size divided by the scale, painted at the draw size and drawn
// through the application's renderer (without a GPU renderer the target keeps its old pixels).
// Its resources go through the deferred cleanup (BeginCleanup) rather than being deleted directly.
#pragma once

#include "CoreMinimal.h"
#include "Engine/TextureDefines.h"
#include "Math/Vector2D.h"
#include "RenderDeferredCleanup.h"
#include "Templates/SharedPointer.h"

class SVirtualWindow;
class SWidget;
class UTextureRenderTarget2D;

class UMG_API FWidgetRenderer : public FDeferredCleanupInterface
{
public:
	// Gamma-corrected drawing writes sRGB targets. Each draw starts from transparent pixels when the
	// target is cleared, otherwise from the target's clear colour.
	explicit FWidgetRenderer(bool bInUseGammaCorrection = false, bool bInClearTarget = true);
	~FWidgetRenderer() override;

	// A new render target of DrawSize pixels (rounded up, at least 1, at most 8192 a side) with the
	// given filter, in linear or sRGB colour; owned by the transient package.
	static UTextureRenderTarget2D* CreateTargetFor(FVector2D DrawSize, TextureFilter InFilter, bool bUseGammaCorrection);

	// Lays Widget out at DrawSize / Scale, paints it at DrawSize and writes the picture into the
	// target; nothing for a missing target, a size below one pixel or a scale that is not positive.
	void DrawWidget(UTextureRenderTarget2D* RenderTarget, const TSharedRef<SWidget>& Widget, float Scale, FVector2D DrawSize, float DeltaTime);

	bool GetUseGammaCorrection() const { return bUseGammaCorrection; }
	bool GetClearTarget() const { return bClearTarget; }
	// Draws that reached the renderer, and draws that wrote pixels.
	int32 GetNumDraws() const { return NumDraws; }
	int32 GetNumWrites() const { return NumWrites; }

private:
	TSharedPtr<SVirtualWindow> Window;
	bool bUseGammaCorrection = false;
	bool bClearTarget = true;
	int32 NumDraws = 0;
	int32 NumWrites = 0;
};
