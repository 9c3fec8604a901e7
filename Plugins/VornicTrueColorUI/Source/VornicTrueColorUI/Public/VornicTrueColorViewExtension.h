// The view extension of the true-colour UI. Each view family it records where every registered
// world-space widget component lies (one quad for a flat widget, up to 32 for a curved one) and
// hands that list to the render thread; right after the tonemapper it draws each widget's render
// target again over the display picture, where the scene does not hide it, leaving the pixels of
// overlay primitives (custom stencil 200) and texels under one third alpha as they are.
#pragma once

#include "CoreMinimal.h"
#include "Containers/Set.h"
#include "RHIResources.h"
#include "SceneViewExtension.h"
#include "UObject/WeakObjectPtr.h"

class FTextureResource;
class UTextureRenderTarget2D;
class UWidgetComponent;

// One world-space parallelogram of a widget surface.
struct FVornicTrueColorQuad
{
	// The corner whose texture coordinate is UVMin (a flat widget's top-left).
	FVector Origin = FVector::ZeroVector;
	// Left edge to right edge, and top edge to bottom edge.
	FVector AxisU = FVector::ZeroVector;
	FVector AxisV = FVector::ZeroVector;
	FVector2f UVMin = FVector2f(0.f, 0.f);
	FVector2f UVMax = FVector2f(1.f, 1.f);
};

// One widget to redraw this frame.
struct FVornicTrueColorItem
{
	// Filled on the game thread, cleared on the render thread once TextureRHI is taken from it.
	FTextureResource* TextureResource = nullptr;
	FTextureRHIRef TextureRHI;
	TArray<FVornicTrueColorQuad> Quads;
};

class VORNICTRUECOLORUI_API FVornicTrueColorViewExtension : public FSceneViewExtensionBase
{
public:
	// The most quads one pass draws (the constants hold 4 vectors per quad).
	static constexpr int32 MaxQuadsPerPass = 32;
	static constexpr float AlphaClip = 0.33333334f;

	explicit FVornicTrueColorViewExtension(const FAutoRegister& AutoRegister);
	~FVornicTrueColorViewExtension() override;

	void BeginRenderViewFamily(FSceneViewFamily& InViewFamily) override;
	void SubscribeToPostProcessingPass(EPostProcessingPass Pass, const FSceneView& InView, FAfterPassCallbackDelegateArray& InOutPassCallbacks,
		bool bIsPassEnabled) override;
	int32 GetPriority() const override { return 10; }

	// Game thread: appends the component unless it is null or already registered.
	static void RegisterWidget(UWidgetComponent* Component);
	// The registered components in their current order (dead entries until the next family).
	static const TArray<TWeakObjectPtr<UWidgetComponent>>& GetRegistered() { return Registered; }
	// The quads of a world-space widget from its render target's size, pivot, geometry and
	// transform (empty when it yields none).
	static TArray<FVornicTrueColorQuad> BuildQuads(const UWidgetComponent& Component, int32 TargetWidth, int32 TargetHeight);
	// The segments of a curved widget of that arc (none for an arc of about 0 degrees).
	static TArray<FVornicTrueColorQuad> BuildQuadsForArc(const FTransform& ToWorld, const FVector2D& Pivot, float ArcDegrees, int32 TargetWidth,
		int32 TargetHeight);
	// Writes every registered widget's render target to Saved/TrueColorUI as PNG, bytes as stored.
	static void DumpRenderTargets();
	// The target's pixels as 8-bit BGRA with no gamma conversion (bytes as stored); false when it
	// has none.
	static bool ReadStoredBytes(const UTextureRenderTarget2D& Target, TArray<FColor>& OutBytes);

	// Writes the message to the log the first time it is seen (letter case ignored).
	void LogOnce_RenderThread(const FString& Message);

	// After the tonemapper: draws the frame's items over the picture and returns it.
	FScreenPassTexture DrawAfterTonemap_RenderThread(FRDGBuilder& GraphBuilder, const FSceneView& View, const FPostProcessMaterialInputs& Inputs);

	// The frame's items (render thread).
	const TArray<FVornicTrueColorItem>& GetItems() const { return Items; }

protected:
	bool IsActiveThisFrame_Internal(const FSceneViewExtensionContext& Context) const override
	{
		(void)Context;
		return true;
	}

private:
	static TArray<TWeakObjectPtr<UWidgetComponent>> Registered;
	TArray<FVornicTrueColorItem> Items;
	// Messages already logged, lower-cased so that letter case does not count.
	TSet<FString> LoggedMessages;
};

// The one extension; empty until the engine has finished starting.
extern VORNICTRUECOLORUI_API TSharedPtr<FVornicTrueColorViewExtension, ESPMode::ThreadSafe> GVornicTrueColorViewExtension;
