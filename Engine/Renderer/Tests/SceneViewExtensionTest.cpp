// Scene view extensions in the frames of the standard scene: which hooks run, in which order, for
// active and inactive extensions; what is drawn after the tonemapper keeps its bytes while what is
// drawn before it is tone-mapped; the custom stencil holds the value of the marked primitive.
#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMeshActor.h"
#include "GlobalShader.h"
#include "PostProcess/PostProcessing.h"
#include "PostProcess/PostProcessMaterialInputs.h"
#include "RHIStaticStates.h"
#include "RendererTestScene.h"
#include "SceneTextureParameters.h"
#include "SceneViewExtension.h"

#include <gtest/gtest.h>

using namespace RendererTest;

namespace
{
	const TCHAR* const SolidSource = TEXT(R"GLSL(
#if VERTEX_SHADER
uniform vec4 Rect;
uniform vec2 TargetSize;
void MainVS()
{
	vec2 Corner = vec2(gl_VertexID & 1, (gl_VertexID >> 1) & 1);
	vec2 Pixel = mix(Rect.xy, Rect.zw, Corner);
	gl_Position = vec4(Pixel.x / TargetSize.x * 2.0 - 1.0, 1.0 - Pixel.y / TargetSize.y * 2.0, 0.5, 1.0);
}
#endif
#if PIXEL_SHADER
uniform vec4 Color;
layout(location = 0) out vec4 OutColor;
void MainPS()
{
	OutColor = Color;
}
#endif
)GLSL");

	const TCHAR* const StencilSource = TEXT(R"GLSL(
#if COMPUTE_SHADER
layout(local_size_x = 8, local_size_y = 8) in;
uniform usampler2D Stencil;
uniform ivec2 Size;
layout(r32ui) uniform writeonly uimageBuffer Output;
void MainCS()
{
	ivec2 P = ivec2(gl_GlobalInvocationID.xy);
	if (P.x < Size.x && P.y < Size.y)
	{
		imageStore(Output, P.y * Size.x + P.x, uvec4(texelFetch(Stencil, P, 0).r));
	}
}
#endif
)GLSL");

	BEGIN_SHADER_PARAMETER_STRUCT(FSolidParameters, )
		SHADER_PARAMETER(FVector4f, Rect)
		SHADER_PARAMETER(FVector2f, TargetSize)
		SHADER_PARAMETER(FVector4f, Color)
		RENDER_TARGET_BINDING_SLOTS()
	END_SHADER_PARAMETER_STRUCT()

	BEGIN_SHADER_PARAMETER_STRUCT(FStencilCopyParameters, )
		SHADER_PARAMETER_RDG_TEXTURE_SRV(Texture2D<uint2>, Stencil)
		SHADER_PARAMETER(FIntPoint, Size)
		SHADER_PARAMETER_RDG_BUFFER_UAV(RWBuffer<uint>, Output)
	END_SHADER_PARAMETER_STRUCT()
}

class FSolidVS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FSolidVS);
	SHADER_USE_PARAMETER_STRUCT(FSolidVS, FGlobalShader);
	using FParameters = FSolidParameters;
};
IMPLEMENT_GLOBAL_SHADER(FSolidVS, "/ExtensionTests/Solid.glsl", "MainVS", SF_Vertex);

class FSolidPS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FSolidPS);
	SHADER_USE_PARAMETER_STRUCT(FSolidPS, FGlobalShader);
	using FParameters = FSolidParameters;
};
IMPLEMENT_GLOBAL_SHADER(FSolidPS, "/ExtensionTests/Solid.glsl", "MainPS", SF_Pixel);

class FStencilCopyCS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FStencilCopyCS);
	SHADER_USE_PARAMETER_STRUCT(FStencilCopyCS, FGlobalShader);
	using FParameters = FStencilCopyParameters;
};
IMPLEMENT_GLOBAL_SHADER(FStencilCopyCS, "/ExtensionTests/Stencil.glsl", "MainCS", SF_Compute);

namespace
{
	// Fills a rectangle of a texture with a colour (what the test extensions draw).
	void AddSolidPass(FRDGBuilder& GraphBuilder, FRDGTextureRef Target, const FIntRect& Rect, const FLinearColor& Color)
	{
		FSolidParameters* Parameters = GraphBuilder.AllocParameters<FSolidParameters>();
		Parameters->Rect = FVector4f(float(Rect.Min.X), float(Rect.Min.Y), float(Rect.Max.X), float(Rect.Max.Y));
		Parameters->TargetSize = FVector2f(float(Target->Desc.Extent.X), float(Target->Desc.Extent.Y));
		Parameters->Color = FVector4f(Color.R, Color.G, Color.B, Color.A);
		Parameters->RenderTargets[0] = FRenderTargetBinding(Target, ERenderTargetLoadAction::ELoad);
		TShaderMapRef<FSolidVS> VS(GetGlobalShaderMap(GMaxRHIFeatureLevel));
		TShaderMapRef<FSolidPS> PS(GetGlobalShaderMap(GMaxRHIFeatureLevel));
		const FIntPoint Size = Target->Desc.Extent;
		GraphBuilder.AddPass(RDG_EVENT_NAME("Solid"), Parameters, ERDGPassFlags::Raster, [Parameters, VS, PS, Size](FRHICommandList& RHICmdList) {
			RHICmdList.SetViewport(0.f, 0.f, 0.f, float(Size.X), float(Size.Y), 1.f);
			RendererTest::SetDrawPipeline(RHICmdList, VS.GetVertexShader(), PS.GetPixelShader());
			SetShaderParameters(RHICmdList, VS, VS.GetVertexShader(), *Parameters);
			SetShaderParameters(RHICmdList, PS, PS.GetPixelShader(), *Parameters);
			RHICmdList.DrawPrimitive(0, 2, 1);
		});
	}

	struct FHookCounts
	{
		int32 SetupViewFamily = 0;
		int32 SetupView = 0;
		int32 BeginRenderViewFamily = 0;
		int32 PreRenderViewFamily = 0;
		int32 PreRenderView = 0;
		int32 PrePostProcess = 0;
		int32 Subscribe = 0;
		int32 PostRenderView = 0;
		int32 PostRenderViewFamily = 0;
		int32 Total() const
		{
			return SetupViewFamily + SetupView + BeginRenderViewFamily + PreRenderViewFamily + PreRenderView + PrePostProcess + Subscribe + PostRenderView
				+ PostRenderViewFamily;
		}
	};

	// Counts its hooks, notes its name in a shared order, and runs what a test gives it.
	class FTestExtension : public FSceneViewExtensionBase
	{
	public:
		FTestExtension(const FAutoRegister& AutoRegister, FString InName, int32 InPriority, bool bInActive, TArray<FString>* InOrder)
			: FSceneViewExtensionBase(AutoRegister), Name(MoveTemp(InName)), Priority(InPriority), bActive(bInActive), Order(InOrder)
		{
		}

		void SetupViewFamily(FSceneViewFamily&) override
		{
			++Counts.SetupViewFamily;
			if (Order)
			{
				Order->Add(Name);
			}
		}
		void SetupView(FSceneViewFamily&, FSceneView&) override { ++Counts.SetupView; }
		void BeginRenderViewFamily(FSceneViewFamily&) override { ++Counts.BeginRenderViewFamily; }
		void PreRenderViewFamily_RenderThread(FRDGBuilder&, FSceneViewFamily&) override { ++Counts.PreRenderViewFamily; }
		void PreRenderView_RenderThread(FRDGBuilder&, FSceneView&) override { ++Counts.PreRenderView; }
		void PrePostProcessPass_RenderThread(FRDGBuilder& GraphBuilder, const FSceneView& View, const FPostProcessingInputs& Inputs) override
		{
			++Counts.PrePostProcess;
			if (BeforePost)
			{
				BeforePost(GraphBuilder, View, Inputs);
			}
		}
		void SubscribeToPostProcessingPass(EPostProcessingPass Pass, const FSceneView&, FAfterPassCallbackDelegateArray& InOutPassCallbacks, bool bIsPassEnabled) override
		{
			++Counts.Subscribe;
			if (Pass == EPostProcessingPass::Tonemap && bIsPassEnabled && AfterTonemap)
			{
				InOutPassCallbacks.Add(FAfterPassCallbackDelegate::CreateLambda(
					[this](FRDGBuilder& GraphBuilder, const FSceneView& View, const FPostProcessMaterialInputs& Inputs) {
						AfterTonemap(GraphBuilder, View, Inputs);
						return Inputs.GetInput(EPostProcessMaterialInput::SceneColor);
					}));
			}
		}
		void PostRenderView_RenderThread(FRDGBuilder&, FSceneView&) override { ++Counts.PostRenderView; }
		void PostRenderViewFamily_RenderThread(FRDGBuilder&, FSceneViewFamily&) override { ++Counts.PostRenderViewFamily; }
		int32 GetPriority() const override { return Priority; }

		FHookCounts Counts;
		TFunction<void(FRDGBuilder&, const FSceneView&, const FPostProcessingInputs&)> BeforePost;
		TFunction<void(FRDGBuilder&, const FSceneView&, const FPostProcessMaterialInputs&)> AfterTonemap;

	protected:
		bool IsActiveThisFrame_Internal(const FSceneViewExtensionContext&) const override { return bActive; }

	private:
		FString Name;
		int32 Priority;
		bool bActive;
		TArray<FString>* Order;
	};

	const FColor PageBytes(200, 120, 40, 255);
}

class SceneViewExtensionTest : public FCubeSceneTest
{
protected:
	static void SetUpTestSuite()
	{
		Shaders = new FTestShaderFolder(TEXT("/ExtensionTests"), {{TEXT("Solid.glsl"), SolidSource}, {TEXT("Stencil.glsl"), StencilSource}});
	}
	static void TearDownTestSuite()
	{
		delete Shaders;
		Shaders = nullptr;
	}
	static FTestShaderFolder* Shaders;
};

FTestShaderFolder* SceneViewExtensionTest::Shaders = nullptr;

TEST_F(SceneViewExtensionTest, ActiveExtensionsRunEachHookByPriorityAndInactiveOnesRunNone)
{
	TArray<FString> Order;
	auto Low = FSceneViewExtensions::NewExtension<FTestExtension>(TEXT("Low"), 5, true, &Order);
	TSharedPtr<FTestExtension, ESPMode::ThreadSafe> High = FSceneViewExtensions::NewExtension<FTestExtension>(TEXT("High"), 10, true, &Order);
	auto Inactive = FSceneViewExtensions::NewExtension<FTestExtension>(TEXT("Inactive"), 20, false, &Order);
	Render();
	EXPECT_EQ(Inactive->Counts.Total(), 0);
	EXPECT_EQ(Order, TArray<FString>({TEXT("High"), TEXT("Low")}));
	for (const FTestExtension* Extension : {&Low.Get(), High.Get()})
	{
		const FHookCounts& C = Extension->Counts;
		EXPECT_EQ(C.SetupViewFamily, 1);
		EXPECT_EQ(C.SetupView, 1);
		EXPECT_EQ(C.BeginRenderViewFamily, 1);
		EXPECT_EQ(C.PreRenderViewFamily, 1);
		EXPECT_EQ(C.PreRenderView, 1);
		EXPECT_EQ(C.PrePostProcess, 1);
		// Asked for the pass before the tonemapper, the tonemapper and the one after it.
		EXPECT_EQ(C.Subscribe, 3);
		EXPECT_EQ(C.PostRenderView, 1);
		EXPECT_EQ(C.PostRenderViewFamily, 1);
	}
	// An outside test can switch an extension off; one that is let go is never called again.
	Low->IsActiveThisFrameFunctions.Add(FSceneViewExtensionIsActiveFunctor{
		[](const ISceneViewExtension*, const FSceneViewExtensionContext&) { return TOptional<bool>(false); }});
	const TWeakPtr<FTestExtension, ESPMode::ThreadSafe> WeakHigh = High;
	const int32 Before = FSceneViewExtensions::NumRegistered();
	High.Reset();
	EXPECT_FALSE(WeakHigh.IsValid());
	EXPECT_EQ(FSceneViewExtensions::NumRegistered(), Before - 1);
	Order.Reset();
	Render();
	EXPECT_EQ(Low->Counts.SetupViewFamily, 1);
	EXPECT_TRUE(Order.IsEmpty());
}

TEST_F(SceneViewExtensionTest, ColourAfterTheTonemapperKeepsItsBytesAndBeforeItIsToneMapped)
{
	const FIntPoint Size(160, 120);
	const FLinearColor Linear = FLinearColor::FromSRGBColor(PageBytes);
	auto Extension = FSceneViewExtensions::NewExtension<FTestExtension>(TEXT("Page"), 0, true, nullptr);
	Extension->AfterTonemap = [&Linear](FRDGBuilder& GraphBuilder, const FSceneView& View, const FPostProcessMaterialInputs& Inputs) {
		const FScreenPassTexture SceneColor = Inputs.GetInput(EPostProcessMaterialInput::SceneColor);
		ASSERT_NE(SceneColor.Texture, nullptr);
		EXPECT_TRUE(EnumHasAnyFlags(SceneColor.Texture->Desc.Flags, ETextureCreateFlags::SRGB));
		AddSolidPass(GraphBuilder, SceneColor.Texture, FIntRect(View.ViewRect.Min, FIntPoint(View.ViewRect.Max.X / 2, View.ViewRect.Max.Y)), Linear);
	};
	const FRenderedImage After = Render(Size);
	const TArray<FColor> AfterBytes = After.ToColors(true);
	int32 Kept = 0;
	for (int32 Y = 0; Y < Size.Y; ++Y)
	{
		for (int32 X = 0; X < Size.X / 2; ++X)
		{
			Kept += AfterBytes[Y * Size.X + X] == PageBytes ? 1 : 0;
		}
	}
	EXPECT_EQ(Kept, Size.X / 2 * Size.Y);
	// The right half is the scene as usual.
	EXPECT_GT(Fraction(After, 0.55f, 0.45f, 0.6f, 0.6f, IsRed), 0.5f);

	Extension->AfterTonemap = nullptr;
	Extension->BeforePost = [&Linear](FRDGBuilder& GraphBuilder, const FSceneView& View, const FPostProcessingInputs& Inputs) {
		ASSERT_TRUE(Inputs.SceneTextures.IsValid());
		FRDGTextureRef SceneColor = Inputs.SceneTextures->SceneColorTexture;
		AddSolidPass(GraphBuilder, SceneColor, FIntRect(View.ViewRect.Min, FIntPoint(View.ViewRect.Max.X / 2, View.ViewRect.Max.Y)), Linear);
	};
	const FRenderedImage Before = Render(Size);
	const FColor Mapped = Before.ToColors(true)[60 * Size.X + 40];
	// The tone curve darkens the mid tones.
	EXPECT_LT(int32(Mapped.R) + Mapped.G + Mapped.B + 12, int32(PageBytes.R) + PageBytes.G + PageBytes.B);
}

TEST_F(SceneViewExtensionTest, CustomStencilHoldsTheMarkedPrimitivesValue)
{
	const FIntPoint Size(160, 120);
	auto Extension = FSceneViewExtensions::NewExtension<FTestExtension>(TEXT("Stencil"), 0, true, nullptr);
	FIntPoint StencilSize(0, 0);
	TRefCountPtr<FRDGPooledBuffer> Copied;
	Extension->BeforePost = [&](FRDGBuilder& GraphBuilder, const FSceneView&, const FPostProcessingInputs& Inputs) {
		FRDGTextureSRVRef Stencil = Inputs.SceneTextures->CustomStencilTexture;
		ASSERT_NE(Stencil, nullptr);
		StencilSize = Stencil->GetParent()->Desc.Extent;
		FRDGBufferRef Buffer = GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateBufferDesc(4, uint32(Size.X * Size.Y)), TEXT("StencilCopy"));
		FStencilCopyParameters* Parameters = GraphBuilder.AllocParameters<FStencilCopyParameters>();
		Parameters->Stencil = Stencil;
		Parameters->Size = StencilSize;
		Parameters->Output = GraphBuilder.CreateUAV(Buffer, PF_R32_UINT);
		TShaderMapRef<FStencilCopyCS> Shader(GetGlobalShaderMap(GMaxRHIFeatureLevel));
		FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("StencilCopy"), Shader, Parameters, FComputeShaderUtils::GetGroupCount(StencilSize, 8));
		Copied = GraphBuilder.ConvertToExternalBuffer(Buffer);
	};
	// Nothing marked: the stencil is a 1 x 1 placeholder.
	Render(Size);
	EXPECT_EQ(StencilSize, FIntPoint(1, 1));

	UStaticMeshComponent* Cube = Scene.Cube->GetStaticMeshComponent();
	Cube->SetCustomDepthStencilValue(200);
	Cube->SetRenderCustomDepth(true);
	const FRenderedImage Image = Render(Size);
	ASSERT_EQ(StencilSize, Size);
	ASSERT_TRUE(Copied.IsValid());
	TArray<uint32> Values;
	Values.SetNumUninitialized(Size.X * Size.Y);
	ASSERT_TRUE(GDynamicRHI->ReadBuffer(Copied->GetRHI(), 0, Copied->GetSize(), Values.GetData()));
	// 200 where the cube covers, 0 elsewhere.
	int32 Agree = 0;
	int32 Count = 0;
	for (int32 Y = 0; Y < Size.Y; ++Y)
	{
		for (int32 X = 0; X < Size.X; ++X)
		{
			const FLinearColor& C = Image.At(X, Y);
			const bool bCube = C.R > 2.f * C.G && C.R > 2.f * C.B && C.R > 0.01f;
			const bool bEdge = X < 2 || Y < 2;
			if (!bEdge)
			{
				Agree += (Values[Y * Size.X + X] == (bCube ? 200u : 0u)) ? 1 : 0;
				++Count;
			}
		}
	}
	EXPECT_GT(double(Agree) / double(Count), 0.97);
	EXPECT_EQ(Values[60 * Size.X + 80], 200u);
	EXPECT_EQ(Values[5 * Size.X + 5], 0u);
}
