/*
 * Hooks into the renderer and draws the registered splat clouds over the finished scene colour,
 * before post processing. Both pre-post-process hooks lead to RenderSplats_RenderThread, which
 * gets an order for each cloud from OrderCloud_RenderThread, adds a compute prepass if wanted and
 * then a raster pass. On desktop the splats can go into an accumulation texture instead;
 * PendingComposites then carries it to CompositeAfterTonemap_RenderThread, which
 * SubscribeToPostProcessingPass attaches after tone mapping. PendingComposites and
 * FamilyOrderBuffers hold resources of the current render graph, so
 * PreRenderViewFamily_RenderThread has to empty them before each family.
 */
#include "VornicSplatViewExtension.h"

#include "GlobalShader.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "Math/TranslationMatrix.h"
#include "PostProcess/PostProcessMaterialInputs.h"
#include "PostProcess/PostProcessing.h"
#include "RHIStaticStates.h"
#include "SceneRendering.h"
#include "ScreenPass.h"
#include "SceneTextureParameters.h"
#include "UnrealClient.h"
#include "VornicGaussianSplatRendering.h"
#include "VornicSplatPerfSweep.h"
#include "VornicSplatSorting.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicSplatRender, Log, All);

// What the splat draw and its prepass share, bound under their own names.
BEGIN_SHADER_PARAMETER_STRUCT(FVornicSplatSharedParameters, )
	SHADER_PARAMETER_RDG_TEXTURE(Texture2D, SplatPositionOpacity)
	SHADER_PARAMETER_RDG_TEXTURE(Texture2D, SplatScale)
	SHADER_PARAMETER_RDG_TEXTURE(Texture2D, SplatRotation)
	SHADER_PARAMETER_RDG_TEXTURE(Texture2D, SplatColor)
	SHADER_PARAMETER_RDG_BUFFER_SRV(Buffer<uint>, SplatChunkOrder)
	SHADER_PARAMETER(float, SplatPerSplatOrder)
	SHADER_PARAMETER(uint32, SplatOrderOffset)
	SHADER_PARAMETER(FMatrix44f, SplatLocalToTranslatedWorld)
	SHADER_PARAMETER(FMatrix44f, SplatTranslatedWorldToViewLeft)
	SHADER_PARAMETER(FMatrix44f, SplatTranslatedWorldToViewRight)
	SHADER_PARAMETER(FMatrix44f, SplatViewToClipLeft)
	SHADER_PARAMETER(FMatrix44f, SplatViewToClipRight)
	SHADER_PARAMETER(FVector2f, SplatFocalXY)
	SHADER_PARAMETER(FVector2f, SplatViewSizeInv)
	SHADER_PARAMETER(float, SplatOpacityScale)
	SHADER_PARAMETER(float, SplatColorToLinear)
	SHADER_PARAMETER(float, SplatSigmaCutoff)
	SHADER_PARAMETER(float, SplatScreenDilation)
	SHADER_PARAMETER(float, SplatCompensation)
	SHADER_PARAMETER(float, SplatLODSizeCompensation)
	SHADER_PARAMETER(float, SplatConjugateRotation)
	SHADER_PARAMETER(float, SplatAlphaThreshold)
	SHADER_PARAMETER(FVector2f, SplatTanHalfFov)
	SHADER_PARAMETER(float, SplatMaxScreenRadius)
	SHADER_PARAMETER(float, SplatInverseTonemap)
	SHADER_PARAMETER(float, SplatDebugView)
	SHADER_PARAMETER(float, SplatOpacityPower)
	SHADER_PARAMETER(float, SplatSizeBoost)
	SHADER_PARAMETER(float, SplatSharpness)
	SHADER_PARAMETER(float, SplatWeightEdge)
	SHADER_PARAMETER(float, SplatWeightNorm)
END_SHADER_PARAMETER_STRUCT()

BEGIN_SHADER_PARAMETER_STRUCT(FVornicSplatPassParameters, )
	SHADER_PARAMETER_STRUCT_INCLUDE(FVornicSplatSharedParameters, Shared)
	SHADER_PARAMETER_RDG_BUFFER_SRV(Buffer<float4>, SplatQuadIn)
	RENDER_TARGET_BINDING_SLOTS()
END_SHADER_PARAMETER_STRUCT()

BEGIN_SHADER_PARAMETER_STRUCT(FVornicSplatPrepassParameters, )
	SHADER_PARAMETER_STRUCT_INCLUDE(FVornicSplatSharedParameters, Shared)
	SHADER_PARAMETER_RDG_BUFFER_UAV(RWBuffer<float4>, SplatQuadOut)
	SHADER_PARAMETER(uint32, SplatPrepassCount)
END_SHADER_PARAMETER_STRUCT()

BEGIN_SHADER_PARAMETER_STRUCT(FVornicSplatCompositeParameters, )
	SHADER_PARAMETER_RDG_TEXTURE(Texture2D, SplatCompositeTexture)
	SHADER_PARAMETER(float, SplatCompositeArraySlice)
	SHADER_PARAMETER_SAMPLER(SamplerState, SplatCompositeSampler)
	SHADER_PARAMETER_RDG_TEXTURE(Texture2D, SceneCompositeTexture)
	SHADER_PARAMETER_SAMPLER(SamplerState, SceneCompositeSampler)
	SHADER_PARAMETER(FVector4f, SplatCompositeUVScaleBias)
	SHADER_PARAMETER(FVector4f, SceneCompositeUVScaleBias)
	SHADER_PARAMETER(float, SplatCompositeAlphaGain)
	// 1: the picture holds linear values (encoded to sRGB when shown), so the blend encodes first.
	SHADER_PARAMETER(float, SplatCompositeOutputLinear)
	RENDER_TARGET_BINDING_SLOTS()
END_SHADER_PARAMETER_STRUCT()

namespace VornicSplatViewLocal
{
	const TCHAR* const ShaderFile = TEXT("/Plugin/VornicGaussianSplat/Private/VornicGaussianSplatRender.usf");

	// This platform's devices offer no mobile multi-view.
	bool SupportsMobileMultiView(EShaderPlatform Platform)
	{
		(void)Platform;
		// Through ShouldCompilePermutation this keeps every SPLAT_MULTI_VIEW variant of
		// FVornicSplatVS from being compiled.
		return false;
	}
}

class FVornicSplatVS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FVornicSplatVS);
	SHADER_USE_PARAMETER_STRUCT(FVornicSplatVS, FGlobalShader);
	using FParameters = FVornicSplatPassParameters;
	// FMultiView stands for one draw that fills both eyes' slices, FPrepassQuads for quads that
	// FVornicSplatPrepassCS has already written to the buffer bound as SplatQuadIn. Without the
	// prepass that buffer is still bound, but holds a single zero vector.
	class FMultiView : SHADER_PERMUTATION_BOOL("SPLAT_MULTI_VIEW");
	class FPrepassQuads : SHADER_PERMUTATION_BOOL("SPLAT_PREPASS_QUADS");
	using FPermutationDomain = TShaderPermutationDomain<FMultiView, FPrepassQuads>;
	static bool ShouldCompilePermutation(const FGlobalShaderPermutationParameters& Parameters)
	{
		if (!IsFeatureLevelSupported(Parameters.Platform, ERHIFeatureLevel::ES3_1))
		{
			return false;
		}
		const FPermutationDomain Permutation(Parameters.PermutationId);
		const bool bMultiView = Permutation.Get<FMultiView>();
		// The prepass has no view index: never both.
		return !bMultiView || (!Permutation.Get<FPrepassQuads>() && VornicSplatViewLocal::SupportsMobileMultiView(Parameters.Platform));
	}
};
IMPLEMENT_GLOBAL_SHADER(FVornicSplatVS, "/Plugin/VornicGaussianSplat/Private/VornicGaussianSplatRender.usf", "MainVS", SF_Vertex);

class FVornicSplatPS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FVornicSplatPS);
	SHADER_USE_PARAMETER_STRUCT(FVornicSplatPS, FGlobalShader);
	using FParameters = FVornicSplatPassParameters;
	static bool ShouldCompilePermutation(const FGlobalShaderPermutationParameters& Parameters)
	{
		return IsFeatureLevelSupported(Parameters.Platform, ERHIFeatureLevel::ES3_1);
	}
};
IMPLEMENT_GLOBAL_SHADER(FVornicSplatPS, "/Plugin/VornicGaussianSplat/Private/VornicGaussianSplatRender.usf", "MainPS", SF_Pixel);

// Takes the same Shared parameters as the draw and writes SplatQuadOut, the buffer the vertex
// shader then reads as SplatQuadIn, with room for three vectors per instance.
class FVornicSplatPrepassCS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FVornicSplatPrepassCS);
	SHADER_USE_PARAMETER_STRUCT(FVornicSplatPrepassCS, FGlobalShader);
	using FParameters = FVornicSplatPrepassParameters;
	static bool ShouldCompilePermutation(const FGlobalShaderPermutationParameters& Parameters)
	{
		return IsFeatureLevelSupported(Parameters.Platform, ERHIFeatureLevel::ES3_1);
	}
};
IMPLEMENT_GLOBAL_SHADER(FVornicSplatPrepassCS, "/Plugin/VornicGaussianSplat/Private/VornicGaussianSplatRender.usf", "MainCS", SF_Compute);

// Runs for a single triangle without a vertex buffer. It uses the same parameter struct as the
// composite pixel shader, so one allocation serves both.
class FVornicSplatCompositeVS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FVornicSplatCompositeVS);
	SHADER_USE_PARAMETER_STRUCT(FVornicSplatCompositeVS, FGlobalShader);
	using FParameters = FVornicSplatCompositeParameters;
	static bool ShouldCompilePermutation(const FGlobalShaderPermutationParameters& Parameters)
	{
		return IsFeatureLevelSupported(Parameters.Platform, ERHIFeatureLevel::ES3_1);
	}
};
IMPLEMENT_GLOBAL_SHADER(FVornicSplatCompositeVS, "/Plugin/VornicGaussianSplat/Private/VornicGaussianSplatRender.usf", "CompositeVS", SF_Vertex);

class FVornicSplatCompositePS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FVornicSplatCompositePS);
	SHADER_USE_PARAMETER_STRUCT(FVornicSplatCompositePS, FGlobalShader);
	using FParameters = FVornicSplatCompositeParameters;
	// Set when the accumulation texture is an array, as it is whenever the scene colour is one;
	// the shader then needs SplatCompositeArraySlice to pick the eye.
	class FArrayTarget : SHADER_PERMUTATION_BOOL("SPLAT_COMPOSITE_ARRAY");
	using FPermutationDomain = TShaderPermutationDomain<FArrayTarget>;
	static bool ShouldCompilePermutation(const FGlobalShaderPermutationParameters& Parameters)
	{
		return IsFeatureLevelSupported(Parameters.Platform, ERHIFeatureLevel::ES3_1);
	}
};
IMPLEMENT_GLOBAL_SHADER(FVornicSplatCompositePS, "/Plugin/VornicGaussianSplat/Private/VornicGaussianSplatRender.usf", "CompositePS", SF_Pixel);

// ---- Constants

FVornicSplatViewConstants FVornicSplatViewConstants::Compute(const FVornicSplatSettings& S, const FIntRect& ViewRect, const FMatrix& Projection, bool bComposite,
	bool bMobileHDR, bool bMobileColorsSRGB, bool bTargetSRGB)
{
	// Turns the settings and the projection into the numbers the shaders take, with out-of-range
	// settings clamped here. It reads no console variable and no view, so the same arguments give
	// the same constants.
	FVornicSplatViewConstants C;
	const bool bMobilePath = FVornicSplatSettings::IsMobilePath(S.Platform);
	// At least 1, because both sizes are divided by below.
	const double W = FMath::Max(1, ViewRect.Width());
	const double H = FMath::Max(1, ViewRect.Height());
	// The sign is dropped, as a flipped projection would give a negative focal length, and the
	// small floor keeps the division for TanHalfFov finite.
	const double P00 = FMath::Max(FMath::Abs(Projection.M[0][0]), 1e-8);
	const double P11 = FMath::Max(FMath::Abs(Projection.M[1][1]), 1e-8);

	// The legacy look decides first and ignores WebFocalCompat. Otherwise a positive value applies
	// the aspect factor on every platform, a negative one only off the mobile path, and zero
	// nowhere.
	bool bAspect = false;
	if (S.bLegacyLook)
	{
		bAspect = !bMobilePath;
	}
	else if (S.WebFocalCompat > 0)
	{
		bAspect = true;
	}
	else if (S.WebFocalCompat < 0)
	{
		bAspect = !bMobilePath;
	}
	// For 1920x1080 with P00 = 1 and P11 = 1.778, both focal lengths are 960 pixels without the
	// factor. With it K is 1.778 and both become about 1707, so splats grow equally in both
	// directions.
	const double K = bAspect ? W / H : 1.0;
	C.FocalXY = FVector2f(float(P00 * W * 0.5 * K), float(P11 * H * 0.5 * K));
	C.ViewSizeInv = FVector2f(float(1.0 / W), float(1.0 / H));
	// For a symmetric perspective projection these entries are one over the tangent of the half
	// angle: P00 = 1 means a horizontal field of view of 90 degrees.
	C.TanHalfFov = FVector2f(float(1.0 / P00), float(1.0 / P11));
	C.MaxScreenRadius = FVornicSplatSettings::MaxScreenRadiusPixels(float(H));

	C.OpacityGain = FMath::Max(0.f, S.AlphaGain);
	// Composited splats are blended after tone mapping, so their colours are not converted to
	// linear here. Drawn into the scene colour off the mobile path, they follow bSrgbToLinear.
	if (!bMobilePath || bComposite)
	{
		C.ColorToLinear = (!bComposite && S.bSrgbToLinear) ? 1.f : 0.f;
		C.InverseTonemap = S.bInverseTonemap ? 1.f : 0.f;
	}
	else
	{
		// Without mobile HDR the conversion to linear is skipped whatever the setting says. The
		// inverse tone map, in turn, is forced on with mobile HDR, and also when the mobile
		// colours are sRGB but the target does not encode them itself.
		C.ColorToLinear = (bMobileHDR && S.bSrgbToLinear) ? 1.f : 0.f;
		C.InverseTonemap = (bMobileHDR || (bMobileColorsSRGB && !bTargetSRGB) || S.bInverseTonemap) ? 1.f : 0.f;
	}
	C.SigmaCutoff = FMath::Clamp(S.SigmaCutoff, 0.5f, 6.f);
	// The legacy look has a fixed dilation; otherwise a negative setting counts as none.
	C.ScreenDilation = S.bLegacyLook ? 0.075f : (S.Dilation > 0.f ? S.Dilation : 0.f);
	C.Compensation = S.bCompensation ? 1.f : 0.f;
	C.ConjugateRotation = S.bConjugateRotation ? 1.f : 0.f;
	C.LODSizeCompensation = FMath::Clamp(S.LODSizeCompensation, 0.f, 1.f);
	// The floor is one step of an 8-bit channel; a threshold of zero would let through splats that
	// cannot change such a picture.
	C.AlphaThreshold = FMath::Clamp(S.AlphaThreshold, 1.f / 255.f, 1.f);
	C.DebugView = float(S.DebugView);
	C.OpacityPower = FMath::Clamp(S.OpacityPower, 0.05f, 8.f);
	C.SizeBoost = S.QualityScale * S.SizeBoost;
	C.Sharpness = FMath::Clamp(S.Sharpness, 0.1f, 16.f);
	// The Gaussian's value at the cutoff. For sharpness 1 and cutoff 2 it is exp(-2) = 0.135, and
	// WeightNorm becomes 1 / 0.865 = 1.156, which scales the remaining range back to 1. From a
	// cutoff of 2.8 on, outside the legacy look, the edge is taken as 0 and the norm is 1.
	C.WeightEdge = (S.bLegacyLook || C.SigmaCutoff < 2.8f) ? FMath::Exp(-0.5f * C.Sharpness * C.SigmaCutoff * C.SigmaCutoff) : 0.f;
	C.WeightNorm = (1.f - C.WeightEdge) > 1e-6f ? 1.f / (1.f - C.WeightEdge) : 1e6f;
	return C;
}

// ---- Extension

FVornicSplatViewExtension::FVornicSplatViewExtension(const FAutoRegister& AutoRegister) : FSceneViewExtensionBase(AutoRegister)
{
	// A delay of 0 runs the tick every frame, and returning true keeps it registered. The lambda
	// captures nothing, so it does not depend on this object; the handle is kept so that the
	// destructor can remove it.
	TickerHandle = FTSTicker::GetCoreTicker().AddTicker(TEXT("VornicSplatPerf"), 0.f, [](float DeltaTime) {
		VornicSplatPerf::Tick(DeltaTime);
		return true;
	});
}

FVornicSplatViewExtension::~FVornicSplatViewExtension()
{
	FTSTicker::RemoveTicker(TickerHandle);
}

bool FVornicSplatViewExtension::IsActiveThisFrame_Internal(const FSceneViewExtensionContext& Context) const
{
	(void)Context;
	// Looked up on the first call only, so the variable has to be registered by then. If it is not
	// found, the extension counts as enabled.
	static IConsoleVariable* Enable = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Vornic.Splat.Enable"));
	return Enable == nullptr || Enable->GetInt() != 0;
}

// Logs at most one message per second for each Site, so that hooks running every frame don't flood
// the log. Site indexes LastDiagTime; a number outside that array logs nothing, so a new site may
// need a larger array. Callers build the message before this check, even when diagnostics are off.
void FVornicSplatViewExtension::Diag_RenderThread(int32 Site, const FString& Message)
{
	static IConsoleVariable* DiagVariable = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Vornic.Splat.Diag"));
	if (DiagVariable == nullptr || DiagVariable->GetInt() == 0 || Site < 0 || Site >= int32(UE_ARRAY_COUNT(LastDiagTime)))
	{
		return;
	}
	const double Now = FPlatformTime::Seconds();
	// A time of 0 means the site has not logged yet, so its first message always passes.
	if (LastDiagTime[Site] != 0.0 && Now - LastDiagTime[Site] < 1.0)
	{
		return;
	}
	LastDiagTime[Site] = Now;
	UE_LOG(LogVornicSplatRender, Log, TEXT("%s"), *Message);
}

void FVornicSplatViewExtension::PreRenderViewFamily_RenderThread(FRDGBuilder& GraphBuilder, FSceneViewFamily& InViewFamily)
{
	(void)GraphBuilder;
	(void)InViewFamily;
	// The entries point to views and graph textures that don't outlive their family's rendering.
	// Left in place, an old entry could match a new view at the same address.
	PendingComposites.Reset();
	// These buffers belong to the previous graph too; what lasts across frames is the pooled
	// OrderBuffer in each cloud's data.
	FamilyOrderBuffers.Reset();
}

// Draws nothing: the splats of the mobile renderer are added later, in
// PrePostProcessPassMobile_RenderThread.
void FVornicSplatViewExtension::PostRenderBasePassMobile_RenderThread(FRHICommandList& RHICmdList, FSceneView& InView)
{
	(void)RHICmdList;
	(void)InView;
	FVornicSplatSceneRegistry::Get();
	Diag_RenderThread(0, TEXT("Mobile base-pass hook fired."));
}

void FVornicSplatViewExtension::PrePostProcessPass_RenderThread(FRDGBuilder& GraphBuilder, const FSceneView& View, const FPostProcessingInputs& Inputs)
{
	// The contents can be null; the hook then reports it and draws nothing.
	const FSceneTextureUniformParameters* Textures = Inputs.SceneTextures.GetContents();
	Diag_RenderThread(1, FString::Printf(TEXT("Pre-post-process hook fired (scene textures %s)."), Textures ? TEXT("present") : TEXT("missing")));
	if (Textures)
	{
		RenderSplats_RenderThread(GraphBuilder, View, Textures->SceneColorTexture, Textures->SceneDepthTexture);
	}
}

void FVornicSplatViewExtension::PrePostProcessPassMobile_RenderThread(FRDGBuilder& GraphBuilder, const FSceneView& View, const FPostProcessingInputs& Inputs)
{
	const FMobileSceneTextureUniformParameters* Textures = Inputs.MobileSceneTextures.GetContents();
	Diag_RenderThread(2, FString::Printf(TEXT("Mobile pre-post-process hook fired (scene textures %s)."), Textures ? TEXT("present") : TEXT("missing")));
	if (Textures)
	{
		RenderSplats_RenderThread(GraphBuilder, View, Textures->SceneColorTexture, Textures->SceneDepthTexture);
	}
}

void FVornicSplatViewExtension::SubscribeToPostProcessingPass(EPostProcessingPass Pass, const FSceneView& InView, FAfterPassCallbackDelegateArray& InOutPassCallbacks,
	bool bIsPassEnabled)
{
	(void)bIsPassEnabled;
	if (Pass != EPostProcessingPass::Tonemap)
	{
		return;
	}
	// RenderSplats_RenderThread adds the entry for a view, so it has to run before this
	// subscription is asked for. A view without an entry gets no callback and no extra pass.
	const bool bPending = PendingComposites.ContainsByPredicate([&InView](const FPendingComposite& Entry) { return Entry.View == &InView; });
	if (bPending)
	{
		// The delegate holds a raw pointer to this extension, which therefore must outlive the
		// family's post processing.
		InOutPassCallbacks.Add(FAfterPassCallbackDelegate::CreateRaw(this, &FVornicSplatViewExtension::CompositeAfterTonemap_RenderThread));
	}
}

int32 FVornicSplatViewExtension::CapFor(const FVornicSplatSettings& Settings, int32 CloudBudget)
{
	// Works out how many splats of one cloud a view may draw, where 0 means no cap. A positive
	// setting replaces the cloud's own budget, and on the mobile path the lower of that and the
	// mobile limit counts: no setting, a cloud budget of 500000 and a mobile limit of 200000 give
	// 200000.
	int32 Cap = Settings.MaxSplatsPerView > 0 ? Settings.MaxSplatsPerView : FMath::Max(0, CloudBudget);
	if (FVornicSplatSettings::IsMobilePath(Settings.Platform))
	{
		const int32 Mobile = Settings.MobileMaxSplatsPerView;
		if (Mobile <= 0)
		{
			return 0;
		}
		Cap = Cap > 0 ? FMath::Min(Cap, Mobile) : Mobile;
	}
	return Cap;
}

// DepthBind 0 never binds depth, 1 binds it where the slices fit, and 2 binds it whenever the
// format allows. The format is checked first, so no mode can bind a texture whose format is not in
// the list.
bool FVornicSplatViewExtension::ShouldBindDepth(int32 DepthBind, EPixelFormat DepthFormat, bool bTargetIsOneSliceOfArray, int32 DepthSlices)
{
	const bool bDepthFormat = DepthFormat == PF_DepthStencil || DepthFormat == PF_ShadowDepth || DepthFormat == PF_R32_FLOAT || DepthFormat == PF_D24;
	if (!bDepthFormat)
	{
		return false;
	}
	if (DepthBind == 2)
	{
		return true;
	}
	if (DepthBind == 1)
	{
		// The draw targets one colour slice, while the depth binding in RenderSplats_RenderThread
		// names no slice, so a depth array of two or more is refused.
		return !(bTargetIsOneSliceOfArray && DepthSlices >= 2);
	}
	return false;
}

// Tells whether the family's final target encodes to sRGB on write; Compute uses it for the mobile
// inverse tone map. The texture's own flag counts first, and the display format is asked only if
// there is no texture yet.
bool FVornicSplatViewExtension::IsTargetSRGB(const FSceneViewFamily* Family)
{
	if (Family == nullptr)
	{
		return false;
	}
	const FRenderTarget* Target = Family->RenderTarget;
	if (Target == nullptr)
	{
		return true;
	}
	const FTextureRHIRef Texture = Target->GetRenderTargetTexture();
	if (Texture.IsValid())
	{
		return EnumHasAnyFlags(Texture->GetFlags(), ETextureCreateFlags::SRGB);
	}
	return Target->GetDisplayOutputFormat() == EDisplayOutputFormat::SDR_sRGB;
}

FVector FVornicSplatViewExtension::StaleTestDirection(const FSceneView& View)
{
	// Sorts are started for the first eye or a mono view only, so a stereo view is judged by the
	// first eye's direction. Judged by their own, the eyes could differ at the limit, one drawing
	// splats in sorted order and the other whole chunks.
	if (View.StereoViewIndex != INDEX_NONE && View.Family)
	{
		for (const FSceneView& Other : View.Family->Views)
		{
			if (Other.StereoViewIndex == 0)
			{
				return Other.ViewMatrices.GetViewDirection();
			}
		}
	}
	return View.ViewMatrices.GetViewDirection();
}

// Picks what a cloud is drawn from in this view: the per-splat order if there is one that still
// fits the view direction, else a chunk order built on the spot. A result without a buffer means
// there is nothing to draw. Order.Offset and Order.Count select the part of the buffer to draw,
// counted in splats.
FVornicSplatViewOrder FVornicSplatViewExtension::OrderCloud_RenderThread(FRDGBuilder& GraphBuilder, const FSceneView& View,
	const TSharedRef<FVornicSplatRenderData, ESPMode::ThreadSafe>& Cloud, const FVornicSplatSettings& Settings, int32 Cap)
{
	FVornicSplatViewOrder Result;
	FVornicSplatRenderData& Data = *Cloud;
	const FVector ViewOrigin = View.ViewMatrices.GetViewOrigin();
	const FVector ViewDir = View.ViewMatrices.GetViewDirection();
	FVornicSplatFrustum Frustum;
	// Copied by value, because the sort task may still read the planes after this view is gone.
	Frustum.Planes = View.ViewFrustum.Planes;

	// Per-splat sorting needs a CPU position for every splat; if the counts differ, the chunk
	// order is used.
	if (Settings.bPerSplatSort && Data.CpuPositions.Num() == Data.NumSplats)
	{
		const TSharedRef<FVornicSplatSortState, ESPMode::ThreadSafe> State = Cloud;
		// A finished sort's result is taken first, so that the next sort can start in the same frame.
		FRDGBufferRef* Known = FamilyOrderBuffers.Find(&Data);
		// One buffer serves all views of the family. A second upload would be wasted, and the
		// pooled OrderBuffer does not yet hold this frame's upload while the graph is being built.
		FRDGBufferRef Buffer = Known ? *Known : nullptr;
		if (Buffer == nullptr)
		{
			const bool bNewResult = VornicSplatSort::TakeSortResult(Data);
			// Uploads when a sort has just finished or when nothing has been uploaded yet. In
			// frames between sorts the branch below reuses the buffer kept from an earlier one.
			if ((bNewResult || !Data.OrderBuffer.IsValid()) && !Data.Order.IsEmpty())
			{
				Buffer = GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateBufferDesc(sizeof(uint32), uint32(Data.Order.Num())), TEXT("VornicSplat.Order"));
				GraphBuilder.QueueBufferUpload(Buffer, Data.Order);
				// Keeps the buffer alive beyond this graph, so that later frames can register it
				// again. OrderCount is stored with it and describes what was uploaded.
				GraphBuilder.QueueBufferExtraction(Buffer, &Data.OrderBuffer);
				Data.OrderCount = Data.Order.Num();
			}
			else if (Data.OrderBuffer.IsValid())
			{
				Buffer = GraphBuilder.RegisterExternalBuffer(Data.OrderBuffer, TEXT("VornicSplat.Order"));
			}
			if (Buffer)
			{
				FamilyOrderBuffers.Add(&Data, Buffer);
			}
		}
		// Asked for even when the present order turns out to be stale below; otherwise a cloud
		// that fell back to chunks would stay there. The new result can be picked up by a later
		// family.
		VornicSplatSort::StartSortIfNeeded(State, ViewDir, ViewOrigin, Frustum, Settings.Platform, View.StereoViewIndex);
		// With a stale order the splats would blend in the wrong sequence, so the code falls
		// through to the chunk order, which is built for the present view.
		if (Buffer && Data.OrderCount > 0 && VornicSplatSort::IsOrderFresh(Data, StaleTestDirection(View)))
		{
			VornicSplatSort::DrawnRange(Data.OrderCount, Cap, Result.Count, Result.Offset);
			Result.Buffer = Buffer;
			Result.bPerSplat = true;
			return Result;
		}
	}

	// The chunk order stands in until a fresh per-splat order exists.
	TArray<uint32> Chunks;
	VornicSplatSort::BuildChunkOrder(Data, ViewOrigin, ViewDir, Frustum, Cap, Chunks);
	if (Chunks.IsEmpty())
	{
		return Result;
	}
	Result.Buffer = GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateUploadDesc(sizeof(uint32), uint32(Chunks.Num())), TEXT("VornicSplat.ChunkOrder"));
	GraphBuilder.QueueBufferUpload(Result.Buffer, Chunks);
	// In chunk mode each entry stands for 64 instances, so 10 chunks give 640. A partly filled
	// chunk is counted in full as well. The cap was already applied in BuildChunkOrder.
	Result.Count = Chunks.Num() * 64;
	Result.bPerSplat = false;
	Result.Offset = 0;
	return Result;
}

// Adds the passes that draw all clouds for one view. Everything that depends on the view alone,
// such as settings, constants, shaders, target, matrices and depth, is settled once before the
// loop; the loop adds each cloud's order, parameters and passes.
void FVornicSplatViewExtension::RenderSplats_RenderThread(FRDGBuilder& GraphBuilder, const FSceneView& View, FRDGTextureRef SceneColor, FRDGTextureRef SceneDepth)
{
	using namespace VornicSplatViewLocal;
	FVornicSplatSceneRegistry& Registry = FVornicSplatSceneRegistry::Get();
	const FIntRect Rect = View.ViewRect;
	if (Registry.GetClouds_RenderThread().IsEmpty() || SceneColor == nullptr || SceneDepth == nullptr || Rect.Width() <= 0 || Rect.Height() <= 0)
	{
		return;
	}
	// A feature level below SM5 counts as the mobile path, and either an eye index or mobile
	// multi-view counts as stereo. PlatformOf combines the two, and the platform selects every
	// setting used below.
	const bool bMobilePath = View.GetFeatureLevel() < ERHIFeatureLevel::SM5;
	const bool bStereo = View.StereoViewIndex != INDEX_NONE || View.bIsMobileMultiViewEnabled;
	const FVornicSplatSettings Settings = FVornicSplatSettings::For(FVornicSplatSettings::PlatformOf(bStereo, bMobilePath));
	if (!Settings.bEnabled)
	{
		return;
	}
	const bool bComposite = Settings.Platform == EVornicSplatPlatform::Desktop && Settings.bCompositeAfterTonemap;
	// The view's flag alone is not enough: the scene colour must also have a slice for each eye.
	const bool bMultiView = View.bIsMobileMultiViewEnabled && SceneColor->Desc.IsTextureArray() && SceneColor->Desc.ArraySize >= 2;
	if (bMultiView && View.StereoViewIndex >= 1)
	{
		// The first eye draws both.
		return;
	}
	Diag_RenderThread(3, FString::Printf(TEXT("Drawing %d cloud(s): view %dx%d, platform %d, %s, scene colour %s, depth %s."), Registry.GetClouds_RenderThread().Num(),
		Rect.Width(), Rect.Height(), int32(Settings.Platform), bComposite ? TEXT("composited after tone mapping") : TEXT("into the scene colour"),
		GetPixelFormatString(SceneColor->Desc.Format), GetPixelFormatString(SceneDepth->Desc.Format)));

	// The composited splats never pass through anti-aliasing: the projection without jitter.
	const FMatrix Projection = bComposite ? View.ViewMatrices.GetProjectionNoAAMatrix() : View.ViewMatrices.GetProjectionMatrix();
	const bool bTargetSRGB = IsTargetSRGB(View.Family);
	const FVornicSplatViewConstants C = FVornicSplatViewConstants::Compute(Settings, Rect, Projection, bComposite, IsMobileHDR(), IsMobileColorsRGB(), bTargetSRGB);

	FGlobalShaderMap* ShaderMap = GetGlobalShaderMap(View.GetShaderPlatform());
	TShaderMapRef<FVornicSplatPrepassCS> Prepass(ShaderMap);
	// Falls back to quads computed in the vertex shader when the compute shader is not available.
	// The same flag has to choose the vertex permutation, the size of the quad buffer and whether
	// the compute pass is added.
	const bool bUsePrepass = Settings.bComputePrepass && Prepass.IsValid() && !bMultiView;
	bLastViewUsedPrepass = bUsePrepass;
	FVornicSplatVS::FPermutationDomain VSPermutation;
	VSPermutation.Set<FVornicSplatVS::FMultiView>(bMultiView);
	VSPermutation.Set<FVornicSplatVS::FPrepassQuads>(bUsePrepass);
	TShaderMapRef<FVornicSplatVS> VertexShader(ShaderMap, VSPermutation);
	TShaderMapRef<FVornicSplatPS> PixelShader(ShaderMap);
	if (!VertexShader.IsValid() || !PixelShader.IsValid())
	{
		Diag_RenderThread(4, TEXT("No splat shaders for this platform: the view draws no splats."));
		return;
	}

	// The target: this view's accumulation texture, or the scene colour.
	FRDGTextureRef Target = SceneColor;
	if (bComposite)
	{
		FRDGTextureRef Accum = nullptr;
		// Views with the same scene colour share one accumulation texture, each drawing into its
		// own rectangle or slice. The first view creates and clears it; clearing it again would
		// wipe the splats of the views before.
		for (const FPendingComposite& Entry : PendingComposites)
		{
			if (Entry.SceneColor == SceneColor && Entry.AccumTexture)
			{
				Accum = Entry.AccumTexture;
				break;
			}
		}
		if (Accum == nullptr)
		{
			// The half-float format has an alpha channel, which the composite needs to know how
			// much of the scene the splats cover. Size and slice count follow the scene colour, so
			// the view's rectangle applies unchanged.
			const ETextureCreateFlags Flags = ETextureCreateFlags::RenderTargetable | ETextureCreateFlags::ShaderResource;
			const FRDGTextureDesc Desc = SceneColor->Desc.IsTextureArray()
				? FRDGTextureDesc::Create2DArray(SceneColor->Desc.Extent, PF_FloatRGBA, FClearValueBinding::Transparent, Flags, SceneColor->Desc.ArraySize)
				: FRDGTextureDesc::Create2D(SceneColor->Desc.Extent, PF_FloatRGBA, FClearValueBinding::Transparent, Flags);
			Accum = GraphBuilder.CreateTexture(Desc, TEXT("VornicSplat.Accum"));
			AddClearRenderTargetPass(GraphBuilder, Accum, FLinearColor::Transparent);
		}
		Target = Accum;
	}
	// -1 means no single slice: a plain texture, or multi-view where both are drawn. Otherwise the
	// eye index is the slice, and a mono view, whose index is -1, uses slice 0.
	const int32 ArraySlice = (Target->Desc.IsTextureArray() && !bMultiView) ? FMath::Max(View.StereoViewIndex, 0) : -1;
	if (bComposite)
	{
		// Registered before the clouds are looked at, so a view in which none is drawn still gets
		// its composite pass, over a transparent texture. View is compared by address later on.
		FPendingComposite Entry;
		Entry.View = &View;
		Entry.AccumTexture = Target;
		Entry.ViewRect = Rect;
		Entry.ArraySlice = ArraySlice;
		Entry.SceneColor = SceneColor;
		PendingComposites.Add(Entry);
	}

	// The view matrices of each eye.
	FMatrix44f LeftView(View.ViewMatrices.GetTranslatedViewMatrix());
	FMatrix44f LeftClip(Projection);
	// Outside multi-view both eyes get this view's matrices, so the right-hand parameters always
	// hold valid values.
	FMatrix44f RightView = LeftView;
	FMatrix44f RightClip = LeftClip;
	// One draw covers both eyes here, so each eye's matrices are taken from its own view in the
	// family, with the same choice of jitter as above.
	if (bMultiView && View.Family)
	{
		for (const FSceneView& Other : View.Family->Views)
		{
			if (Other.StereoViewIndex == 0)
			{
				LeftView = FMatrix44f(Other.ViewMatrices.GetTranslatedViewMatrix());
				LeftClip = FMatrix44f(bComposite ? Other.ViewMatrices.GetProjectionNoAAMatrix() : Other.ViewMatrices.GetProjectionMatrix());
			}
			else if (Other.StereoViewIndex == 1)
			{
				RightView = FMatrix44f(Other.ViewMatrices.GetTranslatedViewMatrix());
				RightClip = FMatrix44f(bComposite ? Other.ViewMatrices.GetProjectionNoAAMatrix() : Other.ViewMatrices.GetProjectionMatrix());
			}
		}
	}

	const bool bTargetOneSlice = Target->Desc.IsTextureArray() && ArraySlice >= 0;
	const int32 DepthSlices = SceneDepth->Desc.IsTextureArray() ? int32(SceneDepth->Desc.ArraySize) : 1;
	const bool bBindDepth = ShouldBindDepth(Settings.DepthBind, SceneDepth->Desc.Format, bTargetOneSlice, DepthSlices);
	// Reported only when depth was asked for; with DepthBind 0 its absence is intended.
	if (!bBindDepth && Settings.DepthBind != 0)
	{
		Diag_RenderThread(5, FString::Printf(TEXT("Scene depth not bound (format %s, %d slice(s))."), GetPixelFormatString(SceneDepth->Desc.Format), DepthSlices));
	}
	// Writing needs a bound depth buffer, so the setting has no effect without one.
	const bool bDepthWrite = bBindDepth && Settings.bDepthWrite;

	for (const FVornicSplatRenderDataRef& Cloud : Registry.GetClouds_RenderThread())
	{
		const FVornicSplatRenderData& Data = *Cloud;
		// Textures and chunks may not be there yet for a registered cloud. Skipping it here
		// affects this view only; it is tested again at the next draw.
		if (!Data.bVisible || Data.NumSplats < 1 || Data.Chunks.IsEmpty() || !Data.PositionOpacityTexture.IsValid() || !Data.ScaleTexture.IsValid()
			|| !Data.RotationTexture.IsValid() || !Data.ColorTexture.IsValid())
		{
			continue;
		}
		const int32 Cap = CapFor(Settings, Data.MaxSplatsPerView);
		const FVornicSplatViewOrder Order = OrderCloud_RenderThread(GraphBuilder, View, Cloud, Settings, Cap);
		if (Order.Buffer == nullptr || Order.Count <= 0)
		{
			continue;
		}
		VornicSplatPerf::GSplatsDrawn.store(Order.Count, std::memory_order_relaxed);

		FVornicSplatPassParameters* P = GraphBuilder.AllocParameters<FVornicSplatPassParameters>();
		// The cloud owns these textures; wrapping and registering them lets the graph track their
		// use without creating copies.
		P->Shared.SplatPositionOpacity = GraphBuilder.RegisterExternalTexture(CreateRenderTarget(Data.PositionOpacityTexture, TEXT("VornicSplat.PositionOpacity")));
		P->Shared.SplatScale = GraphBuilder.RegisterExternalTexture(CreateRenderTarget(Data.ScaleTexture, TEXT("VornicSplat.Scale")));
		P->Shared.SplatRotation = GraphBuilder.RegisterExternalTexture(CreateRenderTarget(Data.RotationTexture, TEXT("VornicSplat.Rotation")));
		P->Shared.SplatColor = GraphBuilder.RegisterExternalTexture(CreateRenderTarget(Data.ColorTexture, TEXT("VornicSplat.Color")));
		P->Shared.SplatChunkOrder = GraphBuilder.CreateSRV(Order.Buffer, PF_R32_UINT);
		// Tells the shader how to read SplatChunkOrder: as one splat per entry or as one chunk per
		// entry.
		P->Shared.SplatPerSplatOrder = Order.bPerSplat ? 1.f : 0.f;
		P->Shared.SplatOrderOffset = uint32(Order.Offset);
		// The matrices are multiplied in double precision and narrowed afterwards. The translation
		// moves the origin close to the camera, so that a cloud far from the world's origin keeps
		// its precision in floats. It must be the same space that the translated view matrices
		// start from.
		P->Shared.SplatLocalToTranslatedWorld = FMatrix44f(Data.LocalToWorld * FTranslationMatrix(View.ViewMatrices.GetPreViewTranslation()));
		P->Shared.SplatTranslatedWorldToViewLeft = LeftView;
		P->Shared.SplatTranslatedWorldToViewRight = RightView;
		P->Shared.SplatViewToClipLeft = LeftClip;
		P->Shared.SplatViewToClipRight = RightClip;
		P->Shared.SplatFocalXY = C.FocalXY;
		P->Shared.SplatViewSizeInv = C.ViewSizeInv;
		// The view's gain and the cloud's own scale multiply: a gain of 0.5 and a scale of 0.8
		// give 0.4.
		P->Shared.SplatOpacityScale = C.OpacityGain * Data.OpacityScale;
		P->Shared.SplatColorToLinear = C.ColorToLinear;
		P->Shared.SplatSigmaCutoff = C.SigmaCutoff;
		P->Shared.SplatScreenDilation = C.ScreenDilation;
		P->Shared.SplatCompensation = C.Compensation;
		P->Shared.SplatLODSizeCompensation = C.LODSizeCompensation;
		P->Shared.SplatConjugateRotation = C.ConjugateRotation;
		P->Shared.SplatAlphaThreshold = C.AlphaThreshold;
		P->Shared.SplatTanHalfFov = C.TanHalfFov;
		P->Shared.SplatMaxScreenRadius = C.MaxScreenRadius;
		P->Shared.SplatInverseTonemap = C.InverseTonemap;
		P->Shared.SplatDebugView = C.DebugView;
		P->Shared.SplatOpacityPower = C.OpacityPower;
		P->Shared.SplatSizeBoost = C.SizeBoost;
		P->Shared.SplatSharpness = C.Sharpness;
		P->Shared.SplatWeightEdge = C.WeightEdge;
		P->Shared.SplatWeightNorm = C.WeightNorm;

		// The quads: three vectors per instance from the prepass, else one zero vector.
		const uint32 QuadCount = bUsePrepass ? uint32(FMath::Max(3, 3 * Order.Count)) : 1u;
		FRDGBufferRef Quads = GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateBufferDesc(sizeof(FVector4f), QuadCount), TEXT("VornicSplat.Quads"));
		if (!bUsePrepass)
		{
			// Nothing has been written to the buffer without the prepass, and the graph does not
			// accept reading a buffer that no pass or upload has filled.
			static const FVector4f Zero(0.f, 0.f, 0.f, 0.f);
			GraphBuilder.QueueBufferUpload(Quads, &Zero, sizeof(Zero));
		}
		P->SplatQuadIn = GraphBuilder.CreateSRV(Quads, PF_A32B32G32R32F);

		if (bUsePrepass)
		{
			FVornicSplatPrepassParameters* PP = GraphBuilder.AllocParameters<FVornicSplatPrepassParameters>();
			PP->Shared = P->Shared;
			// The compute pass writes the buffer that the draw reads through SplatQuadIn. The
			// graph sees both uses and places the needed barrier between the passes, so the
			// compute pass must be added first.
			PP->SplatQuadOut = GraphBuilder.CreateUAV(Quads, PF_A32B32G32R32F);
			PP->SplatPrepassCount = uint32(Order.Count);
			// The group count is rounded up: 1000 instances need 16 groups of 64, which cover
			// 1024. The exact number is passed along as SplatPrepassCount.
			FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("VornicSplat.Prepass %d", Order.Count), Prepass, PP,
				FComputeShaderUtils::GetGroupCount(Order.Count, 64));
		}

		// The target is loaded, not cleared: it already holds the scene or the splats of earlier
		// clouds and views.
		P->RenderTargets[0] = FRenderTargetBinding(Target, ERenderTargetLoadAction::ELoad, 0, int16(ArraySlice));
		if (bMultiView)
		{
			P->RenderTargets.MultiViewCount = 2;
		}
		if (bBindDepth)
		{
			// Depth is loaded so that scene geometry hides the splats behind it; the stencil is
			// left alone in both cases.
			P->RenderTargets.DepthStencil = FDepthStencilBinding(SceneDepth, ERenderTargetLoadAction::ELoad, ERenderTargetLoadAction::ELoad,
				bDepthWrite ? FExclusiveDepthStencil::DepthWrite_StencilNop : FExclusiveDepthStencil::DepthRead_StencilNop);
		}
		const bool bIntoAccum = bComposite;
		const int32 Instances = Order.Count;
		// The lambda runs when the graph executes, after this function has returned. It therefore
		// captures values and the graph-allocated P, and no reference to a local.
		GraphBuilder.AddPass(RDG_EVENT_NAME("VornicSplat.Draw %d", Instances), P, ERDGPassFlags::Raster,
			[P, VertexShader, PixelShader, Rect, Instances, bBindDepth, bDepthWrite, bIntoAccum](FRHICommandList& RHICmdList) {
				RHICmdList.SetViewport(float(Rect.Min.X), float(Rect.Min.Y), 0.f, float(Rect.Max.X), float(Rect.Max.Y), 1.f);
				FGraphicsPipelineStateInitializer State;
				State.BoundShaderState.VertexShaderRHI = VertexShader.GetVertexShader();
				State.BoundShaderState.PixelShaderRHI = PixelShader.GetPixelShader();
				// Premultiplied: source + destination x (1 - source alpha); the scene's alpha is kept.
				State.BlendState = bIntoAccum
					? TStaticBlendState<CW_RGBA, BO_Add, BF_One, BF_InverseSourceAlpha, BO_Add, BF_One, BF_InverseSourceAlpha>::GetRHI()
					: TStaticBlendState<CW_RGB, BO_Add, BF_One, BF_InverseSourceAlpha, BO_Add, BF_Zero, BF_One>::GetRHI();
				// No culling, so a quad is drawn whichever way its corners wind.
				State.RasterizerState = TStaticRasterizerState<FM_Solid, CM_None>::GetRHI();
				if (!bBindDepth)
				{
					State.DepthStencilState = TStaticDepthStencilState<false, CF_Always>::GetRHI();
				}
				else if (bDepthWrite)
				{
					// NearOrEqual follows the engine's depth direction, so the test needs no
					// change for reversed depth. With writing on, a splat can also hide splats
					// drawn later that lie behind it.
					State.DepthStencilState = TStaticDepthStencilState<true, CF_DepthNearOrEqual>::GetRHI();
				}
				else
				{
					State.DepthStencilState = TStaticDepthStencilState<false, CF_DepthNearOrEqual>::GetRHI();
				}
				State.PrimitiveType = PT_TriangleStrip;
				SetGraphicsPipelineState(RHICmdList, State, 0);
				SetShaderParameters(RHICmdList, VertexShader, VertexShader.GetVertexShader(), *P);
				SetShaderParameters(RHICmdList, PixelShader, PixelShader.GetPixelShader(), *P);
				// Two strip triangles make one quad per instance. No vertex buffer is bound, so
				// the shader has to work from the vertex and instance indices.
				RHICmdList.DrawPrimitive(0, 2, uint32(Instances));
			});
	}
}

// Blends the view's accumulated splats over the tone-mapped picture and returns the result as the
// input of the next pass. Nothing is blended in place: the shader reads both pictures and writes a
// third.
FScreenPassTexture FVornicSplatViewExtension::CompositeAfterTonemap_RenderThread(FRDGBuilder& GraphBuilder, const FSceneView& View, const FPostProcessMaterialInputs& Inputs)
{
	const FScreenPassTexture SceneColor = Inputs.GetInput(EPostProcessMaterialInput::SceneColor);
	const FPendingComposite* Entry = PendingComposites.FindByPredicate([&View](const FPendingComposite& E) { return E.View == &View; });
	// Without an entry or with an empty picture, the scene colour is passed on unchanged.
	if (Entry == nullptr || Entry->AccumTexture == nullptr || SceneColor.Texture == nullptr || SceneColor.ViewRect.Min == SceneColor.ViewRect.Max)
	{
		return SceneColor;
	}
	FScreenPassRenderTarget Output;
	// The post-process chain sets an override when this pass has to write to a given target, as it
	// does for the last pass; otherwise a new texture is made to match the input.
	if (Inputs.OverrideOutput.Texture != nullptr && Inputs.OverrideOutput.ViewRect.Min != Inputs.OverrideOutput.ViewRect.Max)
	{
		Output = Inputs.OverrideOutput;
	}
	else
	{
		Output = FScreenPassRenderTarget::CreateFromInput(GraphBuilder, SceneColor, View.GetOverwriteLoadAction(), TEXT("VornicSplat.Composite"));
	}

	FGlobalShaderMap* ShaderMap = GetGlobalShaderMap(View.GetShaderPlatform());
	FVornicSplatCompositePS::FPermutationDomain Permutation;
	const bool bArray = Entry->AccumTexture->Desc.IsTextureArray();
	// Has to agree with the texture bound below, since an array and a plain texture are declared
	// differently in the shader.
	Permutation.Set<FVornicSplatCompositePS::FArrayTarget>(bArray);
	TShaderMapRef<FVornicSplatCompositeVS> VertexShader(ShaderMap);
	TShaderMapRef<FVornicSplatCompositePS> PixelShader(ShaderMap, Permutation);
	if (!VertexShader.IsValid() || !PixelShader.IsValid())
	{
		return SceneColor;
	}

	// Scale and offset that take 0..1 across the output to the part of a texture covered by R. The
	// right half of a 1920x1080 texture gives scale (0.5, 1) and offset (0.5, 0).
	const auto ScaleBias = [](const FIntRect& R, FIntPoint Extent) {
		const float X = float(FMath::Max(1, Extent.X));
		const float Y = float(FMath::Max(1, Extent.Y));
		return FVector4f(float(R.Width()) / X, float(R.Height()) / Y, float(R.Min.X) / X, float(R.Min.Y) / Y);
	};
	static IConsoleVariable* AlphaGain = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Vornic.Splat.AlphaGain"));
	FVornicSplatCompositeParameters* P = GraphBuilder.AllocParameters<FVornicSplatCompositeParameters>();
	P->SplatCompositeTexture = Entry->AccumTexture;
	// The entry holds -1 for a plain texture, which is not usable as an index, so it becomes 0.
	P->SplatCompositeArraySlice = float(FMath::Max(Entry->ArraySlice, 0));
	// Filtered, because the splats were drawn at the view's rendering size, which can differ from
	// that of the tone-mapped picture. The scene itself is read with point sampling and stays
	// sharp.
	P->SplatCompositeSampler = TStaticSamplerState<SF_Bilinear, AM_Clamp, AM_Clamp, AM_Clamp>::GetRHI();
	P->SceneCompositeTexture = SceneColor.Texture;
	P->SceneCompositeSampler = TStaticSamplerState<SF_Point, AM_Clamp, AM_Clamp, AM_Clamp>::GetRHI();
	// Each texture gets its own mapping, as their rectangles and extents can differ.
	P->SplatCompositeUVScaleBias = ScaleBias(Entry->ViewRect, Entry->AccumTexture->Desc.Extent);
	P->SceneCompositeUVScaleBias = ScaleBias(SceneColor.ViewRect, SceneColor.Texture->Desc.Extent);
	P->SplatCompositeAlphaGain = AlphaGain ? FMath::Max(0.f, AlphaGain->GetFloat()) : 1.f;
	P->SplatCompositeOutputLinear = EnumHasAnyFlags(Output.Texture->Desc.Flags, ETextureCreateFlags::SRGB) ? 1.f : 0.f;
	P->RenderTargets[0] = FRenderTargetBinding(Output.Texture, Output.LoadAction);

	const FIntRect OutRect = Output.ViewRect;
	GraphBuilder.AddPass(RDG_EVENT_NAME("VornicSplat.Composite"), P, ERDGPassFlags::Raster, [P, VertexShader, PixelShader, OutRect](FRHICommandList& RHICmdList) {
		RHICmdList.SetViewport(float(OutRect.Min.X), float(OutRect.Min.Y), 0.f, float(OutRect.Max.X), float(OutRect.Max.Y), 1.f);
		FGraphicsPipelineStateInitializer State;
		State.BoundShaderState.VertexShaderRHI = VertexShader.GetVertexShader();
		State.BoundShaderState.PixelShaderRHI = PixelShader.GetPixelShader();
		// The default state overwrites the target. The mixing happens in the pixel shader, which
		// has the scene as a texture.
		State.BlendState = TStaticBlendState<>::GetRHI();
		State.RasterizerState = TStaticRasterizerState<FM_Solid, CM_None>::GetRHI();
		State.DepthStencilState = TStaticDepthStencilState<false, CF_Always>::GetRHI();
		State.PrimitiveType = PT_TriangleList;
		SetGraphicsPipelineState(RHICmdList, State, 0);
		SetShaderParameters(RHICmdList, VertexShader, VertexShader.GetVertexShader(), *P);
		SetShaderParameters(RHICmdList, PixelShader, PixelShader.GetPixelShader(), *P);
		// One triangle, built from the vertex index alone, is enough to fill the viewport.
		RHICmdList.DrawPrimitive(0, 1, 1);
	});
	return FScreenPassTexture(Output.Texture, OutRect);
}
