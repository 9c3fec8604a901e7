// The redraw after the tonemapper: each item's render target drawn over the display picture, one
// instanced draw of up to 32 quads per pass, with the occlusion, overlay and alpha tests done in
// the pixel shader.
#include "Components/SceneCaptureComponent.h"
#include "GlobalShader.h"
#include "HAL/IConsoleManager.h"
#include "PixelFormat.h"
#include "PostProcess/PostProcessMaterialInputs.h"
#include "RHIStaticStates.h"
#include "SceneRendering.h"
#include "ScreenPass.h"
#include "UnrealClient.h"
#include "ViewUniformShaderParameters.h"
#include "VornicTrueColorUILog.h"
#include "VornicTrueColorViewExtension.h"

// Both shaders and the graph pass use this one layout. QuadData holds four vectors per quad, so
// its 128 entries carry 32 quads; raising MaxQuadsPerPass without enlarging the array would write
// past its end.
BEGIN_SHADER_PARAMETER_STRUCT(FVornicTrueColorPassParameters, )
	SHADER_PARAMETER_STRUCT_REF(FViewUniformShaderParameters, View)
	SHADER_PARAMETER_ARRAY(FVector4f, QuadData, [128])
	SHADER_PARAMETER_RDG_TEXTURE_SRV(Texture2D, WidgetTexture)
	SHADER_PARAMETER_SAMPLER(SamplerState, WidgetSampler)
	SHADER_PARAMETER_RDG_TEXTURE(Texture2D, SceneDepthTexture)
	SHADER_PARAMETER_RDG_TEXTURE_SRV(Texture2D<uint2>, CustomStencilTexture)
	SHADER_PARAMETER(FMatrix44f, TranslatedWorldToClipNoJitter)
	SHADER_PARAMETER(FMatrix44f, TranslatedWorldToClipJitter)
	SHADER_PARAMETER(uint32, OverlayStencil)
	SHADER_PARAMETER(uint32, bHasStencil)
	SHADER_PARAMETER(uint32, bEncodeFromLinear)
	SHADER_PARAMETER(uint32, bDecodeToLinear)
	SHADER_PARAMETER(float, AlphaClip)
	SHADER_PARAMETER(float, DepthBias)
	SHADER_PARAMETER(uint32, DebugMode)
	RENDER_TARGET_BINDING_SLOTS()
END_SHADER_PARAMETER_STRUCT()

class FVornicTrueColorVS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FVornicTrueColorVS);
	SHADER_USE_PARAMETER_STRUCT(FVornicTrueColorVS, FGlobalShader);
	using FParameters = FVornicTrueColorPassParameters;
	// The ES3_1 floor includes mobile platforms, which the draw's mobile scene texture branch
	// depends on.
	static bool ShouldCompilePermutation(const FGlobalShaderPermutationParameters& Parameters)
	{
		return IsFeatureLevelSupported(Parameters.Platform, ERHIFeatureLevel::ES3_1);
	}
};
// The virtual path resolves through the directory mapping added in StartupModule; without it the
// shader source is not found.
IMPLEMENT_GLOBAL_SHADER(FVornicTrueColorVS, "/Plugin/VornicTrueColorUI/Private/VornicTrueColorWidget.usf", "MainVS", SF_Vertex);

class FVornicTrueColorPS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FVornicTrueColorPS);
	SHADER_USE_PARAMETER_STRUCT(FVornicTrueColorPS, FGlobalShader);
	using FParameters = FVornicTrueColorPassParameters;
	static bool ShouldCompilePermutation(const FGlobalShaderPermutationParameters& Parameters)
	{
		return IsFeatureLevelSupported(Parameters.Platform, ERHIFeatureLevel::ES3_1);
	}
};
IMPLEMENT_GLOBAL_SHADER(FVornicTrueColorPS, "/Plugin/VornicTrueColorUI/Private/VornicTrueColorWidget.usf", "MainPS", SF_Pixel);

extern TAutoConsoleVariable<int32> CVarVornicTrueColorUIDebug;

namespace VornicTrueColorPassLocal
{
	// MarkAsOverlay writes OverlayStencilValue into custom stencil, so that constant and this one
	// have to stay the same number for overlays to be recognised.
	constexpr uint32 OverlayStencil = 200;
	constexpr float DefaultDepthBias = 0.0002f;
	// A half-float depth is coarse: the quad's own surface needs a wider margin.
	constexpr float HalfFloatDepthBias = 0.004f;

	bool IsSDR(EDisplayOutputFormat Format)
	{
		return Format == EDisplayOutputFormat::SDR_sRGB || Format == EDisplayOutputFormat::SDR_Rec709 || Format == EDisplayOutputFormat::SDR_ExplicitGammaMapping;
	}

	// A width of 1 marks a placeholder texture bound in place of a real one, so it counts as
	// absent, as null does.
	bool IsWideEnough(FRDGTextureRef Texture) { return Texture != nullptr && Texture->Desc.Extent.X >= 2; }

	// Takes the temporal anti-aliasing offset back out of the projection, so that quads drawn
	// after the temporal resolve do not shake from frame to frame.
	FMatrix ProjectionWithoutJitter(const FViewMatrices& Matrices)
	{
		FMatrix Projection = Matrices.GetProjectionMatrix();
		const FVector2D Jitter = Matrices.GetTemporalAAJitter();
		// An orthographic matrix has 1 in M[3][3] and carries the offset in its translation row. A
		// perspective one has 0 there and carries it in row 2, where it is multiplied by depth and
		// then cancelled by the divide by w.
		const int32 Row = Projection.M[3][3] >= 1.0 ? 3 : 2;
		Projection.M[Row][0] -= Jitter.X;
		Projection.M[Row][1] -= Jitter.Y;
		return Projection;
	}

	// Formats one corner for the debug log as x, y and z after the perspective divide, plus w. X
	// and y between -1 and 1 lie inside the view.
	FString Corner(const FMatrix44f& ToClip, const FVector& TranslatedPosition)
	{
		const FVector4f P(float(TranslatedPosition.X), float(TranslatedPosition.Y), float(TranslatedPosition.Z), 1.f);
		const FVector4f C = ToClip.TransformFVector4(P);
		// A corner in the camera plane has no projected position, and dividing would give
		// infinities.
		if (C.W == 0.f)
		{
			return TEXT(" (w 0)");
		}
		return FString::Printf(TEXT(" (%.3f, %.3f, z %.4f, w %.1f)"), double(C.X / C.W), double(C.Y / C.W), double(C.Z / C.W), double(C.W));
	}
}

FScreenPassTexture FVornicTrueColorViewExtension::DrawAfterTonemap_RenderThread(FRDGBuilder& GraphBuilder, const FSceneView& View, const FPostProcessMaterialInputs& Inputs)
{
	using namespace VornicTrueColorPassLocal;
	const FScreenPassTexture SceneColor = Inputs.GetInput(EPostProcessMaterialInput::SceneColor);
	FScreenPassTexture Output = SceneColor;
	// An override with an empty rectangle counts as none, and the result then stays in the scene
	// colour texture.
	const bool bOverride = Inputs.OverrideOutput.Texture != nullptr && Inputs.OverrideOutput.ViewRect.Min != Inputs.OverrideOutput.ViewRect.Max;
	if (bOverride)
	{
		Output = Inputs.OverrideOutput;
	}
	if (SceneColor.Texture == nullptr)
	{
		return Output;
	}
	const bool bSceneRectEmpty = SceneColor.ViewRect.Min == SceneColor.ViewRect.Max;
	// With an override, later passes read that target, so the tonemapped picture is copied there
	// first. This comes before the remaining early returns, so that skipping the quads still hands
	// on a complete picture.
	if (bOverride && !bSceneRectEmpty)
	{
		AddDrawTexturePass(GraphBuilder, View, SceneColor, FScreenPassRenderTarget(Inputs.OverrideOutput, ERenderTargetLoadAction::ELoad));
	}
	if (bSceneRectEmpty || Items.Num() == 0 || View.Family == nullptr)
	{
		return Output;
	}

	// Only an SDR picture holds the bytes a page is made of.
	const FSceneViewFamily& Family = *View.Family;
	const EDisplayOutputFormat DisplayFormat = Family.RenderTarget != nullptr ? Family.RenderTarget->GetDisplayOutputFormat() : EDisplayOutputFormat::SDR_sRGB;
	if (Family.SceneCaptureSource == SCS_FinalColorHDR || Family.SceneCaptureSource == SCS_FinalToneCurveHDR || !IsSDR(DisplayFormat))
	{
		LogOnce_RenderThread(FString::Printf(TEXT("Pass skipped: output is not SDR (capture source %d, display format %d)."), int32(Family.SceneCaptureSource),
			int32(DisplayFormat)));
		return Output;
	}

	// Depth and stencil: the deferred scene textures, else the mobile ones.
	FRDGTextureRef Depth = nullptr;
	// Stays null unless one of the two texture sets is bound; the check below then skips the pass.
	FRDGTextureSRVRef Stencil = nullptr;
	float DepthBias = DefaultDepthBias;
	if (const FSceneTextureUniformParameters* Deferred = Inputs.SceneTextures.SceneTextures.GetContents())
	{
		Depth = Deferred->SceneDepthTexture;
		Stencil = Deferred->CustomStencilTexture;
	}
	else if (const FMobileSceneTextureUniformParameters* Mobile = Inputs.SceneTextures.MobileSceneTextures.GetContents())
	{
		if (IsWideEnough(Mobile->SceneDepthTexture))
		{
			Depth = Mobile->SceneDepthTexture;
		}
		else
		{
			Depth = Mobile->SceneDepthAuxTexture;
			// Only the auxiliary texture can be half-float here, so the main mobile depth keeps
			// the small bias.
			if (IsWideEnough(Depth) && Depth->Desc.Format == PF_R16F)
			{
				DepthBias = HalfFloatDepthBias;
			}
		}
		Stencil = Mobile->CustomStencilTexture;
	}
	// Depth has to be a real texture, but a placeholder stencil is accepted: it can still be
	// bound, and bHasStencil tells the shader to ignore it.
	if (!IsWideEnough(Depth) || Stencil == nullptr)
	{
		LogOnce_RenderThread(FString::Printf(TEXT("Pass skipped: no scene depth available after the tonemapper (feature level %d)."), int32(View.GetFeatureLevel())));
		return Output;
	}
	// A 1 x 1 placeholder stencil means no custom depth was drawn this frame.
	const bool bHasStencil = IsWideEnough(Stencil->GetParent());
	// An sRGB target encodes whatever the shader writes. Decoding first cancels that, so the bytes
	// that land are the page's own.
	const bool bDecodeToLinear = EnumHasAnyFlags(Output.Texture->Desc.Flags, ETextureCreateFlags::SRGB);

	FGlobalShaderMap* ShaderMap = GetGlobalShaderMap(GetFeatureLevelShaderPlatform(View.GetFeatureLevel()));
	TShaderMapRef<FVornicTrueColorVS> VertexShader(ShaderMap);
	TShaderMapRef<FVornicTrueColorPS> PixelShader(ShaderMap);
	// Returning here still passes the picture on; the next frame tries again.
	if (!VertexShader.IsValid() || !PixelShader.IsValid())
	{
		LogOnce_RenderThread(TEXT("Pass skipped: shaders not available yet (still compiling, or failed to compile)."));
		return Output;
	}

	const FViewMatrices& Matrices = View.ViewMatrices;
	// Both matrices expect positions already moved by the pre-view translation. The unjittered one
	// suits the resolved picture, while the jittered one matches how the scene depth was
	// rasterised.
	const FMatrix44f NoJitter(Matrices.GetTranslatedViewMatrix() * ProjectionWithoutJitter(Matrices));
	const FMatrix44f Jitter(Matrices.GetTranslatedViewProjectionMatrix());
	// Added to each origin in double precision before narrowing to float, which keeps the numbers
	// small near the camera and avoids lost digits far from the world origin.
	const FVector T = Matrices.GetPreViewTranslation();
	const int32 DebugValue = CVarVornicTrueColorUIDebug.GetValueOnRenderThread();
	// Out-of-range settings fall to the nearest mode: -1 becomes 0 and 7 becomes 3.
	const uint32 DebugMode = uint32(FMath::Clamp(DebugValue, 0, 3));

	// Shared by every view and never reset, so the corners are logged at most eight times per run.
	static int32 LoggedCorners = 0;
	if (DebugValue >= 1 && Items[0].Quads.Num() > 0 && LoggedCorners < 8)
	{
		++LoggedCorners;
		const FVornicTrueColorQuad& Q = Items[0].Quads[0];
		UE_LOG(LogVornicTrueColorUI, Log, TEXT("First quad corners:%s%s%s%s"), *Corner(NoJitter, Q.Origin + T), *Corner(NoJitter, Q.Origin + Q.AxisU + T),
			*Corner(NoJitter, Q.Origin + Q.AxisU + Q.AxisV + T), *Corner(NoJitter, Q.Origin + Q.AxisV + T));
	}

	const FIntRect OutputRect = Output.ViewRect;
	for (const FVornicTrueColorItem& Item : Items)
	{
		// The texture reference is empty when the target had no texture yet as the snapshot
		// reached the render thread.
		if (!Item.TextureRHI.IsValid() || Item.Quads.Num() == 0)
		{
			continue;
		}
		// The widget's target is made outside this graph, so it has to be registered before the
		// graph can track its state and bind it.
		FRDGTextureRef Widget = GraphBuilder.RegisterExternalTexture(CreateRenderTarget(Item.TextureRHI.GetReference(), TEXT("VornicTrueColor.Widget")));
		if (Widget == nullptr)
		{
			continue;
		}
		// An sRGB target already holds encoded bytes and is read raw through the view below. A
		// linear target holds linear values, which the shader has to encode for display.
		const bool bWidgetSRGB = EnumHasAnyFlags(Widget->Desc.Flags, ETextureCreateFlags::SRGB);
		const bool bEncodeFromLinear = !bWidgetSRGB;
		// The whole text is the key for logging once, so a change of size, format or stencil state
		// gives a new line while a steady setup stays quiet.
		LogOnce_RenderThread(FString::Printf(
			TEXT("Drawing: widget %dx%d (%s) as %d quad(s); output %s %dx%d%s, view rect %s; depth %s %dx%d (bias %g); overlay stencil %s; feature level %d."),
			Widget->Desc.Extent.X, Widget->Desc.Extent.Y, bWidgetSRGB ? TEXT("sRGB, raw bytes") : TEXT("linear, encoded in shader"), Item.Quads.Num(),
			GetPixelFormatString(Output.Texture->Desc.Format), Output.Texture->Desc.Extent.X, Output.Texture->Desc.Extent.Y,
			bDecodeToLinear ? TEXT(" (sRGB target, decoded on write)") : TEXT(""), *OutputRect.ToString(), GetPixelFormatString(Depth->Desc.Format),
			Depth->Desc.Extent.X, Depth->Desc.Extent.Y, double(DepthBias), bHasStencil ? TEXT("present") : TEXT("none this frame"),
			int32(View.GetFeatureLevel())));

		// A longer list is split: 40 quads would give one pass of 32 and a second of 8, starting
		// at First = 32.
		for (int32 First = 0; First < Item.Quads.Num(); First += MaxQuadsPerPass)
		{
			const int32 Count = FMath::Min(MaxQuadsPerPass, Item.Quads.Num() - First);
			FVornicTrueColorPassParameters* Parameters = GraphBuilder.AllocParameters<FVornicTrueColorPassParameters>();
			// The whole array is uploaded, even for a single quad, so unused entries get a defined
			// value.
			for (FVector4f& Entry : Parameters->QuadData)
			{
				Entry = FVector4f(0.f, 0.f, 0.f, 1.f);
			}
			for (int32 k = 0; k < Count; ++k)
			{
				const FVornicTrueColorQuad& Q = Item.Quads[First + k];
				const FVector O = Q.Origin + T;
				// Quad k fills entries 4k to 4k + 3: origin, AxisU and AxisV in xyz, with the UV
				// limits packed into the spare w components and the last vector's x. Quad 31 ends
				// at entry 127. The shader has to unpack the same order.
				Parameters->QuadData[4 * k + 0] = FVector4f(float(O.X), float(O.Y), float(O.Z), Q.UVMin.X);
				Parameters->QuadData[4 * k + 1] = FVector4f(float(Q.AxisU.X), float(Q.AxisU.Y), float(Q.AxisU.Z), Q.UVMin.Y);
				Parameters->QuadData[4 * k + 2] = FVector4f(float(Q.AxisV.X), float(Q.AxisV.Y), float(Q.AxisV.Z), Q.UVMax.X);
				Parameters->QuadData[4 * k + 3] = FVector4f(Q.UVMax.Y, 0.f, 0.f, 0.f);
			}
			Parameters->View = View.ViewUniformBuffer;
			FRDGTextureSRVDesc WidgetView = FRDGTextureSRVDesc::Create(Widget);
			WidgetView.Format = Widget->Desc.Format;
			WidgetView.MipLevel = 0;
			WidgetView.NumMipLevels = Widget->Desc.NumMips;
			// Without this the sampler would decode an sRGB target to linear, and the page's exact
			// bytes would be lost.
			WidgetView.SRGBOverride = SRGBO_ForceDisable;
			Parameters->WidgetTexture = GraphBuilder.CreateSRV(WidgetView);
			Parameters->WidgetSampler = TStaticSamplerState<SF_Bilinear, AM_Clamp, AM_Clamp, AM_Clamp>::GetRHI();
			Parameters->SceneDepthTexture = Depth;
			Parameters->CustomStencilTexture = Stencil;
			Parameters->TranslatedWorldToClipNoJitter = NoJitter;
			Parameters->TranslatedWorldToClipJitter = Jitter;
			Parameters->OverlayStencil = OverlayStencil;
			Parameters->bHasStencil = bHasStencil ? 1u : 0u;
			Parameters->bEncodeFromLinear = bEncodeFromLinear ? 1u : 0u;
			Parameters->bDecodeToLinear = bDecodeToLinear ? 1u : 0u;
			Parameters->AlphaClip = AlphaClip;
			Parameters->DepthBias = DepthBias;
			Parameters->DebugMode = DebugMode;
			// Load keeps the tonemapped picture wherever the quads do not cover it or the pixel
			// shader discards.
			Parameters->RenderTargets[0] = FRenderTargetBinding(Output.Texture, ERenderTargetLoadAction::ELoad);

			// The lambda runs when the graph executes, after this function has returned. It
			// therefore captures values, and Parameters lives in graph memory rather than on the
			// stack.
			GraphBuilder.AddPass(RDG_EVENT_NAME("VornicTrueColorWidget %d quads", Count), Parameters, ERDGPassFlags::Raster,
				[Parameters, VertexShader, PixelShader, OutputRect, Count](FRHICommandList& RHICmdList) {
					RHICmdList.SetViewport(float(OutputRect.Min.X), float(OutputRect.Min.Y), 0.f, float(OutputRect.Max.X), float(OutputRect.Max.Y), 1.f);
					FGraphicsPipelineStateInitializer State;
					State.BoundShaderState.VertexShaderRHI = VertexShader.GetVertexShader();
					State.BoundShaderState.PixelShaderRHI = PixelShader.GetPixelShader();
					// The default state is opaque: a pixel that passes the shader's tests replaces
					// the picture instead of mixing with it.
					State.BlendState = TStaticBlendState<>::GetRHI();
					// No culling, so a page also draws when seen from behind or when a mirrored
					// scale flips its winding.
					State.RasterizerState = TStaticRasterizerState<FM_Solid, CM_None>::GetRHI();
					// No depth target is bound; occlusion is decided in the pixel shader from the
					// depth texture, so the fixed-function test is off.
					State.DepthStencilState = TStaticDepthStencilState<false, CF_Always>::GetRHI();
					State.PrimitiveType = PT_TriangleList;
					SetGraphicsPipelineState(RHICmdList, State, 0);
					SetShaderParameters(RHICmdList, VertexShader, VertexShader.GetVertexShader(), *Parameters);
					SetShaderParameters(RHICmdList, PixelShader, PixelShader.GetPixelShader(), *Parameters);
					// Two triangles per instance and one instance per quad, so the instance index
					// selects the four QuadData entries.
					RHICmdList.DrawPrimitive(0, 2, uint32(Count));
				});
		}
	}
	return Output;
}
