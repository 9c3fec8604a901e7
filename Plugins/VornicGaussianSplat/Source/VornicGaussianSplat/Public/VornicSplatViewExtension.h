// The splat renderer: a scene view extension that draws every registered cloud into every view. Per
// view it orders each cloud (the worker sort's per-splat order, else the chunk order), fills one set
// of shader parameters and draws one instanced quad per splat with premultiplied alpha. On the
// desktop window the splats go into an accumulation target of their own that is merged over the
// picture after tone mapping; on stereo and mobile paths they blend straight into the scene colour.
#pragma once

#include "CoreMinimal.h"
#include "Containers/Ticker.h"
#include "Rendering/RenderGraph.h"
#include "SceneViewExtension.h"
#include "VornicSplatSettings.h"

struct FVornicSplatRenderData;

// The per-view values the shaders get that do not depend on the cloud (Algorithm of the view entry:
// focal lengths, sizes, cutoff and kernel, colour handling).
struct VORNICGAUSSIANSPLAT_API FVornicSplatViewConstants
{
	FVector2f FocalXY = FVector2f(1.f, 1.f);
	FVector2f ViewSizeInv = FVector2f(1.f, 1.f);
	FVector2f TanHalfFov = FVector2f(1.f, 1.f);
	float MaxScreenRadius = 1024.f;
	// Multiplier on each cloud's own opacity scale.
	float OpacityGain = 1.f;
	float ColorToLinear = 1.f;
	float InverseTonemap = 0.f;
	float SigmaCutoff = 2.8284271f;
	float ScreenDilation = 0.f;
	float Compensation = 0.f;
	float LODSizeCompensation = 1.f;
	float ConjugateRotation = 0.f;
	float AlphaThreshold = 1.f / 255.f;
	float DebugView = 0.f;
	float OpacityPower = 1.f;
	float SizeBoost = 1.f;
	float Sharpness = 1.f;
	float WeightEdge = 0.f;
	float WeightNorm = 1.f;

	// The values for a view of that rectangle and projection, drawn with those settings; bComposite:
	// the splats are merged after tone mapping; bMobileHDR, bMobileColorsSRGB and bTargetSRGB describe
	// the mobile path's colour handling.
	static FVornicSplatViewConstants Compute(const FVornicSplatSettings& Settings, const FIntRect& ViewRect, const FMatrix& Projection, bool bComposite,
		bool bMobileHDR = false, bool bMobileColorsSRGB = false, bool bTargetSRGB = false);
};

// The splats a view draws of one cloud: the order buffer, how many instances, whether the entries
// are per splat (else chunk indices) and how many leading entries are skipped.
struct FVornicSplatViewOrder
{
	FRDGBufferRef Buffer = nullptr;
	int32 Count = 0;
	bool bPerSplat = false;
	int32 Offset = 0;
};

class VORNICGAUSSIANSPLAT_API FVornicSplatViewExtension : public FSceneViewExtensionBase
{
public:
	// One view whose splats went into an accumulation target this frame.
	struct FPendingComposite
	{
		const FSceneView* View = nullptr;
		FRDGTextureRef AccumTexture = nullptr;
		FIntRect ViewRect;
		int32 ArraySlice = -1;
		FRDGTextureRef SceneColor = nullptr;
	};

	explicit FVornicSplatViewExtension(const FAutoRegister& AutoRegister);
	~FVornicSplatViewExtension() override;

	void SetupViewFamily(FSceneViewFamily&) override {}
	void SetupView(FSceneViewFamily&, FSceneView&) override {}
	void BeginRenderViewFamily(FSceneViewFamily&) override {}
	void PreRenderViewFamily_RenderThread(FRDGBuilder& GraphBuilder, FSceneViewFamily& InViewFamily) override;
	void PostRenderBasePassMobile_RenderThread(FRHICommandList& RHICmdList, FSceneView& InView) override;
	void PrePostProcessPass_RenderThread(FRDGBuilder& GraphBuilder, const FSceneView& View, const FPostProcessingInputs& Inputs) override;
	void PrePostProcessPassMobile_RenderThread(FRDGBuilder& GraphBuilder, const FSceneView& View, const FPostProcessingInputs& Inputs) override;
	void SubscribeToPostProcessingPass(EPostProcessingPass Pass, const FSceneView& InView, FAfterPassCallbackDelegateArray& InOutPassCallbacks,
		bool bIsPassEnabled) override;

	// Adds this view's passes for every registered cloud.
	void RenderSplats_RenderThread(FRDGBuilder& GraphBuilder, const FSceneView& View, FRDGTextureRef SceneColor, FRDGTextureRef SceneDepth);
	// After the tone mapper: the picture with this view's accumulated splats merged over it.
	FScreenPassTexture CompositeAfterTonemap_RenderThread(FRDGBuilder& GraphBuilder, const FSceneView& View, const FPostProcessMaterialInputs& Inputs);

	const TArray<FPendingComposite>& GetPendingComposites() const { return PendingComposites; }
	// Whether the last view that drew splats built its quads in the compute prepass.
	bool DidLastViewUsePrepass() const { return bLastViewUsedPrepass; }

	// The per-view cap of a cloud with that budget: the global cap when positive, else the cloud's;
	// on the mobile path the mobile cap then decides (0 disables every cap there).
	static int32 CapFor(const FVornicSplatSettings& Settings, int32 CloudBudget);
	// Whether scene depth of that format and slice count is bound for a target of that slice use.
	static bool ShouldBindDepth(int32 DepthBind, EPixelFormat DepthFormat, bool bTargetIsOneSliceOfArray, int32 DepthSlices);
	// Whether the family's render target stores sRGB: its texture's sRGB flag, else what the target
	// shows; a family drawn into no target of its own makes an sRGB picture.
	static bool IsTargetSRGB(const FSceneViewFamily* Family);
	// The direction a per-splat order is tested against for staleness: the view's own, or in stereo
	// the first eye's, so that both eyes draw the same order.
	static FVector StaleTestDirection(const FSceneView& View);

protected:
	bool IsActiveThisFrame_Internal(const FSceneViewExtensionContext& Context) const override;

private:
	FVornicSplatViewOrder OrderCloud_RenderThread(FRDGBuilder& GraphBuilder, const FSceneView& View, const TSharedRef<FVornicSplatRenderData, ESPMode::ThreadSafe>& Cloud,
		const FVornicSplatSettings& Settings, int32 Cap);
	// Writes the message at most once a second per call site while diagnostics are on.
	void Diag_RenderThread(int32 Site, const FString& Message);

	TArray<FPendingComposite> PendingComposites;
	TMap<const FVornicSplatRenderData*, FRDGBufferRef> FamilyOrderBuffers;
	FTSTicker::FDelegateHandle TickerHandle;
	double LastDiagTime[8] = {};
	bool bLastViewUsedPrepass = false;
};
