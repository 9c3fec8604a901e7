// The in-scene shell's two fills and the small textures it generates in code (gradients, colour
// wheel, dashed ring, glows, loading backdrop, floor grid): no image asset is loaded for any of them.
#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Templates/Function.h"

class UTexture2D;

class VORNICRIZIZIRI_API FVornicSceneUIStyle
{
public:
	FVornicSceneUIStyle() = delete;

	// The portal's surface colour at alpha 0.95 (rails, docks, toasts) and 0.97 (panels, keyboard).
	static FLinearColor RailFill();
	static FLinearColor PanelFill();

	// Each returns a new transient BGRA texture, or null when it cannot be made (a side of 0 or less).
	static UTexture2D* MakeColorWheelTexture(int32 Size);
	static UTexture2D* MakeVerticalGradientTexture(const FLinearColor& Top, const FLinearColor& Bottom);
	// Rewrites an existing gradient in place (one region upload); nothing without a sent resource.
	static void UpdateVerticalGradientTexture(UTexture2D* Texture, const FLinearColor& Top, const FLinearColor& Bottom);
	static UTexture2D* MakeHorizontalGradientTexture(const FLinearColor& Left, const FLinearColor& Middle, const FLinearColor& Right);
	static UTexture2D* MakeDashedRingTexture(const FLinearColor& Color, int32 Size, float Thickness, int32 Dashes);
	static UTexture2D* MakeLoaderBackdropTexture(int32 Size);
	static UTexture2D* MakeRadialGlowTexture(const FLinearColor& Color, int32 Size);
	static UTexture2D* MakeFloorGridTexture(float Phase, int32 Width, int32 Height);
	static UTexture2D* MakeScanGlowTexture(const FLinearColor& Color, int32 Width, int32 Height);

	// The shared generator: Texel(u, v) at every texel centre (u, v in 0..1, v = 0 at the top),
	// stored as sRGB or clamped linear bytes.
	static UTexture2D* SceneUIMakeTexture(int32 Width, int32 Height, TFunctionRef<FLinearColor(float U, float V)> Texel, bool bSRGB);
	// One colour as the generator stores it: blue, green, red, alpha.
	static void EncodeTexel(const FLinearColor& Color, bool bSRGB, uint8* OutBGRA);
};
