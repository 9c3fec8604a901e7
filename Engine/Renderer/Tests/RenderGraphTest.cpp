// The render graph on the OpenGL device: bounded textures, ordered passes, clipped copies and clears,
// the point-sampled rectangle; with global shaders: a compute pass fills its buffer (per
// permutation, nothing past its end), a raster pass draws instanced quads from a buffer with a
// texture, sampler, uniform array and culling, broken or missing shader sources are refused and
// logged once, shader folders refuse malformed mappings and paths that leave them, pooled textures
// come back cleared, extracted buffers outlive their graph, and render commands run in order.
#include "DynamicRHI.h"
#include "Engine/TextureRenderTarget2D.h"
#include "TextureResource.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "GlobalShader.h"
#include "Misc/OutputDeviceMemory.h"
#include "Misc/Paths.h"
#include "RHIStaticStates.h"
#include "Rendering/RenderGraph.h"
#include "RendererTestScene.h"
#include "RenderingThread.h"
#include "Async/TaskGraphInterfaces.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
	// Fills Output with i * Scale, plus 1000 when the permutation sets WITH_OFFSET. Groups hold 64
	// invocations, so a count that is no multiple of 64 dispatches some extra ones. The test on
	// Count stops those from writing: with Count 1000, sixteen groups run 1024 invocations and the
	// last 24 do nothing.
	const TCHAR* const FillSource = TEXT(R"GLSL(
#if COMPUTE_SHADER
layout(local_size_x = 64) in;
layout(r32ui) uniform writeonly uimageBuffer Output;
uniform uint Count;
uniform uint Scale;
void MainCS()
{
	uint i = gl_GlobalInvocationID.x;
	if (i < Count)
	{
		imageStore(Output, int(i), uvec4(i * Scale + uint(WITH_OFFSET) * 1000u));
	}
}
#endif
)GLSL");

	// Quads from a buffer of (x, y, width, height) in pixels, the texture over each, tinted by the
	// instance's entry of an array.
	const TCHAR* const QuadSource = TEXT(R"GLSL(
#if VERTEX_SHADER
uniform samplerBuffer Quads;
uniform vec2 TargetSize;
out vec2 vUV;
flat out int vInstance;
void MainVS()
{
	vec4 Q = texelFetch(Quads, gl_InstanceID);
	vec2 Corner = vec2(gl_VertexID & 1, (gl_VertexID >> 1) & 1);
	vec2 Pixel = Q.xy + Corner * Q.zw;
	vUV = Corner;
	vInstance = gl_InstanceID;
	gl_Position = vec4(Pixel.x / TargetSize.x * 2.0 - 1.0, 1.0 - Pixel.y / TargetSize.y * 2.0, 0.5, 1.0);
}
#endif
#if PIXEL_SHADER
in vec2 vUV;
flat in int vInstance;
uniform sampler2D InputTexture;
uniform vec4 Tints[2];
layout(location = 0) out vec4 OutColor;
void MainPS()
{
	OutColor = texture(InputTexture, vUV) * Tints[vInstance % 2];
}
#endif
)GLSL");

	// Copies the first texel of two views of a texture into a buffer.
	const TCHAR* const TexelSource = TEXT(R"GLSL(
#if COMPUTE_SHADER
layout(local_size_x = 1) in;
uniform sampler2D Decoded;
uniform sampler2D Stored;
layout(rgba32f) uniform writeonly imageBuffer Output;
void MainCS()
{
	imageStore(Output, 0, texelFetch(Decoded, ivec2(0, 0), 0));
	imageStore(Output, 1, texelFetch(Stored, ivec2(0, 0), 0));
}
#endif
)GLSL");

	// Member names repeat the uniform names in TexelSource, so a rename has to be made in both
	// places. Decoded and Stored are two views that the test takes of one texture, with sRGB
	// decoding on and off.
	BEGIN_SHADER_PARAMETER_STRUCT(FTexelParameters, )
		SHADER_PARAMETER_RDG_TEXTURE_SRV(Texture2D, Decoded)
		SHADER_PARAMETER_RDG_TEXTURE_SRV(Texture2D, Stored)
		SHADER_PARAMETER_RDG_BUFFER_UAV(RWBuffer<float4>, Output)
	END_SHADER_PARAMETER_STRUCT()

	BEGIN_SHADER_PARAMETER_STRUCT(FFillParameters, )
		SHADER_PARAMETER_RDG_BUFFER_UAV(RWBuffer<uint>, Output)
		SHADER_PARAMETER(uint32, Count)
		SHADER_PARAMETER(uint32, Scale)
	END_SHADER_PARAMETER_STRUCT()

	BEGIN_SHADER_PARAMETER_STRUCT(FQuadParameters, )
		SHADER_PARAMETER_RDG_BUFFER_SRV(Buffer<float4>, Quads)
		SHADER_PARAMETER(FVector2f, TargetSize)
		SHADER_PARAMETER_RDG_TEXTURE(Texture2D, InputTexture)
		SHADER_PARAMETER_SAMPLER(SamplerState, InputSampler)
		SHADER_PARAMETER_ARRAY(FVector4f, Tints, [2])
		RENDER_TARGET_BINDING_SLOTS()
	END_SHADER_PARAMETER_STRUCT()
}

class FFillCS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FFillCS);
	SHADER_USE_PARAMETER_STRUCT(FFillCS, FGlobalShader);
	using FParameters = FFillParameters;
	// The define reaches the shader as 0 or 1, which FillSource uses as a number:
	// uint(WITH_OFFSET) * 1000u.
	class FWithOffset : SHADER_PERMUTATION_BOOL("WITH_OFFSET");
	using FPermutationDomain = TShaderPermutationDomain<FWithOffset>;
};
// The virtual path resolves through the /RendererTests folder that SetUpTestSuite creates, so the
// shader has to be looked up after that setup has run.
IMPLEMENT_GLOBAL_SHADER(FFillCS, "/RendererTests/Fill.glsl", "MainCS", SF_Compute);

// Reads Quads and TargetSize out of the parameter struct it shares with FQuadPS. It takes no
// vertex attributes: the corner comes from gl_VertexID and the rectangle from gl_InstanceID.
class FQuadVS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FQuadVS);
	SHADER_USE_PARAMETER_STRUCT(FQuadVS, FGlobalShader);
	using FParameters = FQuadParameters;
};
IMPLEMENT_GLOBAL_SHADER(FQuadVS, "/RendererTests/Quad.glsl", "MainVS", SF_Vertex);

// Reads the texture, sampler and Tints of the shared struct. The tint index is the instance number
// modulo 2, which keeps it inside the two-entry array.
class FQuadPS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FQuadPS);
	SHADER_USE_PARAMETER_STRUCT(FQuadPS, FGlobalShader);
	using FParameters = FQuadParameters;
};
IMPLEMENT_GLOBAL_SHADER(FQuadPS, "/RendererTests/Quad.glsl", "MainPS", SF_Pixel);

class FTexelCS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FTexelCS);
	SHADER_USE_PARAMETER_STRUCT(FTexelCS, FGlobalShader);
	using FParameters = FTexelParameters;
};
IMPLEMENT_GLOBAL_SHADER(FTexelCS, "/RendererTests/Texel.glsl", "MainCS", SF_Compute);

// A source that does not compile, and one that is not there.
class FBrokenPS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FBrokenPS);
	SHADER_USE_PARAMETER_STRUCT(FBrokenPS, FGlobalShader);
	using FParameters = FQuadParameters;
};
IMPLEMENT_GLOBAL_SHADER(FBrokenPS, "/RendererTests/Broken.glsl", "MainPS", SF_Pixel);

// Its source path is left out of the table in SetUpTestSuite on purpose, so a lookup meets a file
// that does not exist.
class FMissingPS : public FGlobalShader
{
public:
	DECLARE_GLOBAL_SHADER(FMissingPS);
	SHADER_USE_PARAMETER_STRUCT(FMissingPS, FGlobalShader);
	using FParameters = FQuadParameters;
};
IMPLEMENT_GLOBAL_SHADER(FMissingPS, "/RendererTests/Missing.glsl", "MainPS", SF_Pixel);

class RenderGraphTest : public testing::Test
{
protected:
	// Runs once, before the first test, so all tests of the suite share one folder and its
	// mapping.
	static void SetUpTestSuite()
	{
		// Broken.glsl guards its invalid text with PIXEL_SHADER, so the failure belongs to the
		// pixel stage that FBrokenPS asks for. Adding a Missing.glsl here would defeat the
		// missing-source test.
		Shaders = new RendererTest::FTestShaderFolder(TEXT("/RendererTests"),
			{{TEXT("Fill.glsl"), FillSource}, {TEXT("Quad.glsl"), QuadSource}, {TEXT("Texel.glsl"), TexelSource},
				{TEXT("Broken.glsl"), TEXT("#if PIXEL_SHADER\nvoid MainPS() { this is not GLSL }\n#endif\n")}});
	}
	static void TearDownTestSuite()
	{
		delete Shaders;
		Shaders = nullptr;
	}

	void SetUp() override
	{
		// A skip raised in SetUp keeps the test body from running, so the tests can take a working
		// device for granted.
		if (!RendererTest::EnsureHeadlessRenderer())
		{
			GTEST_SKIP() << "No EGL device can be opened in this environment";
		}
		Folder = Shaders->GetFolder();
	}

	static FGlobalShaderMap* ShaderMap() { return GetGlobalShaderMap(GMaxRHIFeatureLevel); }

	// Owned by the suite: created in SetUpTestSuite, deleted in TearDownTestSuite. Tests borrow it
	// through Folder.
	static RendererTest::FTestShaderFolder* Shaders;
	FString Folder;
};

RendererTest::FTestShaderFolder* RenderGraphTest::Shaders = nullptr;

namespace
{
	// Makes a 32-bit float render target that starts as opaque black. Float channels let tests
	// compare colours exactly and store values above 1. More than one slice gives an array
	// texture, otherwise a plain 2D one.
	FRDGTextureRef Make(FRDGBuilder& Graph, int32 W, int32 H, uint16 Slices = 1)
	{
		const FRDGTextureDesc Desc = Slices > 1
			? FRDGTextureDesc::Create2DArray(FIntPoint(W, H), PF_A32B32G32R32F, FClearValueBinding::Black, ETextureCreateFlags::RenderTargetable, Slices)
			: FRDGTextureDesc::Create2D(FIntPoint(W, H), PF_A32B32G32R32F, FClearValueBinding::Black, ETextureCreateFlags::RenderTargetable);
		return Graph.CreateTexture(Desc, TEXT("T"));
	}

	// A hand-written parameter struct with nothing but render targets, enough for a raster pass
	// that sets its texture itself and declares no shader parameters to the graph.
	struct FRectParameters
	{
		FRenderTargetBindingSlots RenderTargets;
	};
}

TEST_F(RenderGraphTest, TexturesAreBoundedAndPixelAccessIsChecked)
{
	FRDGBuilder Graph;
	// An extent over the limit becomes 0 x 0 and is not clamped to the largest size. The first
	// check alone would accept clamping; the second one rules it out.
	FRDGTextureRef Huge = Make(Graph, 100000, 100000, 4);
	EXPECT_LE(Huge->Desc.Extent.X, GetMax2DTextureDimension());
	EXPECT_EQ(Huge->Desc.Extent, FIntPoint(0, 0));
	FRDGTextureRef Negative = Make(Graph, -5, 3);
	EXPECT_EQ(Negative->Desc.Extent.X, 0);

	// Two slices of 2 x 2, so valid coordinates and slices are 0 and 1. A texture nobody has
	// written reads as its clear colour.
	FRDGTextureRef T = Make(Graph, 2, 2, 2);
	EXPECT_EQ(T->GetPixel(1, 1, 1), FLinearColor(0.f, 0.f, 0.f, 1.f));
	// Both writes fall outside the texture, one by column and one by slice, and have to be
	// harmless.
	T->SetPixel(5, 0, FLinearColor(1.f, 1.f, 1.f, 1.f));
	T->SetPixel(0, 0, FLinearColor(1.f, 1.f, 1.f, 1.f), 2);
	// Reads out of range give zero in all four channels. The alpha of 0 tells them apart from a
	// real texel, which holds the clear colour with alpha 1.
	EXPECT_EQ(T->GetPixel(-1, 0), FLinearColor(0.f, 0.f, 0.f, 0.f));
	EXPECT_EQ(T->GetPixel(0, 0, 2), FLinearColor(0.f, 0.f, 0.f, 0.f));
}

TEST_F(RenderGraphTest, PassesRunInOrderOnExecuteAndCopiesAreClipped)
{
	FRDGBuilder Graph;
	FRDGTextureRef Src = Make(Graph, 4, 4);
	FRDGTextureRef Dst = Make(Graph, 3, 3, 2);
	const FLinearColor Red(1.f, 0.f, 0.f, 1.f);
	const FLinearColor Blue(0.f, 0.f, 1.f, 1.f);
	AddClearRenderTargetPass(Graph, Src, Red);
	// The rectangle runs past the 4 x 4 texture and is clipped to texels 2 and 3 on both axes; the
	// rest stays red.
	AddClearRenderTargetPass(Graph, Src, Blue, FIntRect(2, 2, 10, 10));
	FRHICopyTextureInfo Copy;
	// A size of 4 from source position 1 would reach texel 4, which does not exist. Source texels
	// 1 to 3 land on destination texels 0 to 2, so destination (0, 0) takes source (1, 1), red,
	// and (1, 1) takes source (2, 2), blue.
	Copy.Size = FIntVector(4, 4, 1);
	Copy.SourcePosition = FIntVector(1, 1, 0);
	Copy.DestPosition = FIntVector(0, 0, 0);
	Copy.DestSliceIndex = 1;
	AddCopyTexturePass(Graph, Src, Dst, Copy);
	// Adding passes does not run them: the source still holds its clear colour, and the two clears
	// and the copy are waiting.
	EXPECT_EQ(Src->GetPixel(0, 0), FLinearColor(0.f, 0.f, 0.f, 1.f));
	EXPECT_EQ(Graph.GetPassNames().Num(), 3);
	Graph.Execute();
	EXPECT_TRUE(Graph.GetPassNames().IsEmpty());
	EXPECT_EQ(Dst->GetPixel(0, 0, 1), Red);
	EXPECT_EQ(Dst->GetPixel(1, 1, 1), Blue);
	EXPECT_EQ(Dst->GetPixel(2, 2, 1), Blue);
	// Beyond the source (x 4) nothing is written; slice 0 is untouched.
	EXPECT_EQ(Dst->GetPixel(0, 0, 0), FLinearColor(0.f, 0.f, 0.f, 1.f));
}

TEST_F(RenderGraphTest, RectangleSamplesPointsAndClearsItsTargetFirst)
{
	FRDGBuilder Graph;
	FRDGTextureRef Src = Make(Graph, 4, 2);
	// Red holds the column and green the row, so any sampled pixel tells which texel it came from.
	for (int32 X = 0; X < 4; ++X)
	{
		Src->SetPixel(X, 0, FLinearColor(float(X), 0.f, 0.f, 1.f));
		Src->SetPixel(X, 1, FLinearColor(float(X), 1.f, 0.f, 1.f));
	}
	FRDGTextureRef Dst = Make(Graph, 8, 2);
	// Leaves a mark in a column the rectangle does not cover, so that the last check can show the
	// clear happened.
	Dst->SetPixel(7, 1, FLinearColor(9.f, 9.f, 9.f, 1.f));
	FRectParameters* Parameters = new FRectParameters();
	Parameters->RenderTargets[0] = FRenderTargetBinding(Dst, ERenderTargetLoadAction::EClear);
	// The graph is handed a raw pointer, so the shared pointer owns the struct. The pass lambda
	// captures it too, which keeps the parameters alive as long as the lambda.
	const TSharedPtr<FRectParameters> Owned(Parameters);
	// Stretch the source's right half to 6 of the 8 target columns; the last two stay cleared.
	Graph.AddPass(TEXT("Rect"), Parameters, ERDGPassFlags::Raster, [Owned, Src](FRHICommandList& Cmd) {
		Cmd.SetViewport(0.f, 0.f, 0.f, 8.f, 2.f, 1.f);
		Cmd.SetShaderTexture(Src);
		// Destination origin (0, 0) and size 6 x 2, source origin (2, 0) and size 2 x 2, then the
		// sizes of target and texture. Each source texel covers three columns: the centre of
		// column 2 samples at 2 + 2.5 / 3 = 2.83, texel 2, and that of column 3 at 3.17, texel 3.
		GetRendererModule().DrawRectangle(Cmd, 0.f, 0.f, 6.f, 2.f, 2.f, 0.f, 2.f, 2.f, FIntPoint(8, 2), FIntPoint(4, 2));
	});
	Graph.Execute();
	const float Expected[6] = {2.f, 2.f, 2.f, 3.f, 3.f, 3.f};
	for (int32 X = 0; X < 6; ++X)
	{
		EXPECT_EQ(Dst->GetPixel(X, 0).R, Expected[X]) << X;
		EXPECT_EQ(Dst->GetPixel(X, 1).G, 1.f) << X;
	}
	EXPECT_EQ(Dst->GetPixel(7, 1), FLinearColor(0.f, 0.f, 0.f, 1.f));
}

TEST_F(RenderGraphTest, ComputePassFillsItsBufferForEachPermutation)
{
	// Deliberately no multiple of the group size of 64. The spare elements lie within reach of the
	// last group, so a shader that ignored Count would overwrite them.
	constexpr uint32 Count = 1000;
	constexpr uint32 Spare = 8;
	for (const bool bOffset : {false, true})
	{
		FFillCS::FPermutationDomain Permutation;
		Permutation.Set<FFillCS::FWithOffset>(bOffset);
		TShaderMapRef<FFillCS> Shader(ShaderMap(), Permutation);
		ASSERT_TRUE(Shader.IsValid());

		TRefCountPtr<FRDGPooledBuffer> Kept;
		{
			FRDGBuilder GraphBuilder(FRHICommandListExecutor::GetImmediateCommandList());
			FRDGBufferRef Buffer = GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateBufferDesc(sizeof(uint32), Count + Spare), TEXT("Filled"));
			TArray<uint32> Sentinel;
			// The sentinel cannot be mistaken for a result: the largest value the shader writes is
			// 999 * 3 + 1000 = 3997.
			Sentinel.Init(0xFFFFFFFFu, Count + Spare);
			GraphBuilder.QueueBufferUpload(Buffer, Sentinel);
			FFillParameters* Parameters = GraphBuilder.AllocParameters<FFillParameters>();
			Parameters->Output = GraphBuilder.CreateUAV(Buffer, PF_R32_UINT);
			Parameters->Count = Count;
			Parameters->Scale = 3;
			// 1000 elements in groups of 64 round up to 16 groups.
			FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("Fill"), Shader, Parameters, FComputeShaderUtils::GetGroupCount(int32(Count), 64));
			// Kept is filled in by Execute, so it must outlive that call. It is declared outside
			// the block to hold the buffer after the graph is gone.
			GraphBuilder.QueueBufferExtraction(Buffer, &Kept);
			GraphBuilder.Execute();
		}
		ASSERT_TRUE(Kept.IsValid());
		TArray<uint32> Values;
		Values.SetNumUninitialized(Count + Spare);
		ASSERT_TRUE(GDynamicRHI->ReadBuffer(Kept->GetRHI(), 0, Kept->GetSize(), Values.GetData()));
		// Mismatches are counted, so a broken shader gives one failure instead of a thousand.
		// Element 10, for example, must be 30 without the offset and 1030 with it.
		int32 Wrong = 0;
		for (uint32 i = 0; i < Count; ++i)
		{
			Wrong += Values[i] == i * 3 + (bOffset ? 1000u : 0u) ? 0 : 1;
		}
		EXPECT_EQ(Wrong, 0) << "offset " << bOffset;
		for (uint32 i = Count; i < Count + Spare; ++i)
		{
			EXPECT_EQ(Values[i], 0xFFFFFFFFu) << "element " << i << " is past the dispatch";
		}
	}
}

namespace
{
	// Draws two 32 x 32 quads side by side over a 2 x 2 texture (red, green / blue, white), point
	// sampled, the second instance tinted to half; returns the 96 x 48 picture.
	FRDGTextureRef DrawQuads(FRDGBuilder& GraphBuilder, FRHIRasterizerState* Raster)
	{
		// Callers get the target before anything is drawn: the pass is only queued here, and
		// pixels are worth reading after they call Execute.
		const FIntPoint Size(96, 48);
		FRDGTextureRef Target = GraphBuilder.CreateTexture(
			FRDGTextureDesc::Create2D(Size, PF_A32B32G32R32F, FClearValueBinding::Transparent, ETextureCreateFlags::RenderTargetable), TEXT("Quads"));
		FRDGTextureRef Input = GraphBuilder.CreateTexture(
			FRDGTextureDesc::Create2D(FIntPoint(2, 2), PF_A32B32G32R32F, FClearValueBinding::Black, ETextureCreateFlags::ShaderResource), TEXT("Checker"));
		Input->SetPixel(0, 0, FLinearColor(1, 0, 0, 1));
		Input->SetPixel(1, 0, FLinearColor(0, 1, 0, 1));
		Input->SetPixel(0, 1, FLinearColor(0, 0, 1, 1));
		Input->SetPixel(1, 1, FLinearColor(1, 1, 1, 1));
		FRDGBufferRef Quads = GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateBufferDesc(sizeof(FVector4f), 2), TEXT("QuadRects"));
		// The first quad covers x 8 to 40 and the second x 56 to 88, both y 8 to 40. That leaves a
		// gap between them and a margin around them where the clear colour must survive.
		const TArray<FVector4f> Rects = {FVector4f(8, 8, 32, 32), FVector4f(56, 8, 32, 32)};
		GraphBuilder.QueueBufferUpload(Quads, Rects);

		FQuadParameters* Parameters = GraphBuilder.AllocParameters<FQuadParameters>();
		Parameters->Quads = GraphBuilder.CreateSRV(Quads, PF_A32B32G32R32F);
		Parameters->TargetSize = FVector2f(float(Size.X), float(Size.Y));
		Parameters->InputTexture = Input;
		// Point sampling keeps each quarter of a quad one flat colour; filtering would blend the
		// four texels and break the comparisons.
		Parameters->InputSampler = TStaticSamplerState<SF_Point>::GetRHI();
		Parameters->Tints[0] = FVector4f(1, 1, 1, 1);
		Parameters->Tints[1] = FVector4f(0.5f, 0.5f, 0.5f, 1);
		Parameters->RenderTargets[0] = FRenderTargetBinding(Target, ERenderTargetLoadAction::EClear);
		TShaderMapRef<FQuadVS> VS(GetGlobalShaderMap(GMaxRHIFeatureLevel));
		TShaderMapRef<FQuadPS> PS(GetGlobalShaderMap(GMaxRHIFeatureLevel));
		// The lambda runs during Execute, after this function has returned, so it captures values.
		// Parameters is a pointer, but the graph allocated what it points to.
		GraphBuilder.AddPass(RDG_EVENT_NAME("Quads"), Parameters, ERDGPassFlags::Raster, [Parameters, VS, PS, Raster, Size](FRHICommandList& RHICmdList) {
			RHICmdList.SetViewport(0.f, 0.f, 0.f, float(Size.X), float(Size.Y), 1.f);
			// The pipeline comes first, since the parameters that follow are set on its shaders.
			// Both stages receive the same struct.
			RendererTest::SetDrawPipeline(RHICmdList, VS.GetVertexShader(), PS.GetPixelShader(), Raster);
			SetShaderParameters(RHICmdList, VS, VS.GetVertexShader(), *Parameters);
			SetShaderParameters(RHICmdList, PS, PS.GetPixelShader(), *Parameters);
			// Two triangles for each of two instances, with no vertex buffer. Vertices 0 to 3 of
			// the strip become corners (0, 0), (1, 0), (0, 1) and (1, 1) from the two low bits of
			// gl_VertexID.
			RHICmdList.DrawPrimitive(0, 2, 2);
		});
		return Target;
	}

	// Compares each channel, alpha included, within 0.001. A NaN in either colour makes the result
	// false.
	bool Near(const FLinearColor& A, const FLinearColor& B)
	{
		return FMath::Abs(A.R - B.R) < 1e-3f && FMath::Abs(A.G - B.G) < 1e-3f && FMath::Abs(A.B - B.B) < 1e-3f && FMath::Abs(A.A - B.A) < 1e-3f;
	}
}

TEST_F(RenderGraphTest, RasterPassDrawsInstancedQuadsFromABufferWithItsTextureAndTints)
{
	// Checked ahead of the draw, because DrawQuads uses both shaders without testing them.
	ASSERT_TRUE(TShaderMapRef<FQuadVS>(ShaderMap()).IsValid());
	ASSERT_TRUE(TShaderMapRef<FQuadPS>(ShaderMap()).IsValid());
	FRDGBuilder GraphBuilder(FRHICommandListExecutor::GetImmediateCommandList());
	FRDGTextureRef Target = DrawQuads(GraphBuilder, TStaticRasterizerState<FM_Solid, CM_None>::GetRHI());
	GraphBuilder.Execute();
	// Each quad shows the texture's four texels in its quarters (top row first), the second at half.
	struct FCase
	{
		int32 X, Y;
		FLinearColor Color;
	};
	// Pixel (36, 12) lies (36.5 - 8) / 32 = 0.89 across and 0.14 down the first quad, so it shows
	// the top right texel, green. Pixel (60, 12) is in the top left quarter of the second quad:
	// red halved, with alpha still 1 because the tint leaves it alone.
	const FCase Cases[] = {
		{12, 12, FLinearColor(1, 0, 0, 1)},
		{36, 12, FLinearColor(0, 1, 0, 1)},
		{12, 36, FLinearColor(0, 0, 1, 1)},
		{36, 36, FLinearColor(1, 1, 1, 1)},
		{60, 12, FLinearColor(0.5f, 0, 0, 1)},
		{84, 36, FLinearColor(0.5f, 0.5f, 0.5f, 1)},
		// Outside both quads: the clear colour.
		{48, 24, FLinearColor(0, 0, 0, 0)},
		{4, 44, FLinearColor(0, 0, 0, 0)},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_TRUE(Near(Target->GetPixel(Case.X, Case.Y), Case.Color)) << Case.X << ", " << Case.Y << ": " << TCHAR_TO_UTF8(*Target->GetPixel(Case.X, Case.Y).ToString());
	}
}

TEST_F(RenderGraphTest, CullModeNamesTheWindingOnScreen)
{
	// The strip's triangles wind clockwise in the picture: culling clockwise faces leaves nothing,
	// culling counter-clockwise ones leaves the quads.
	for (const bool bCullClockwise : {true, false})
	{
		FRDGBuilder GraphBuilder(FRHICommandListExecutor::GetImmediateCommandList());
		FRHIRasterizerState* Raster =
			bCullClockwise ? TStaticRasterizerState<FM_Solid, CM_CW>::GetRHI() : TStaticRasterizerState<FM_Solid, CM_CCW>::GetRHI();
		FRDGTextureRef Target = DrawQuads(GraphBuilder, Raster);
		GraphBuilder.Execute();
		// Alpha alone decides whether the quad was drawn: the target clears to alpha 0, and the
		// texel and tint at this pixel both have alpha 1.
		EXPECT_EQ(Target->GetPixel(12, 12).A > 0.5f, !bCullClockwise) << "cull clockwise " << bCullClockwise;
	}
}

TEST_F(RenderGraphTest, BrokenOrMissingSourcesAreRefusedAndLoggedOnce)
{
	// The capture has to start before the first lookup of either shader, since that is the one
	// that logs. Another test looking them up earlier would bring the counts below to 0.
	FScopedLogCapture Log;
	for (int32 Attempt = 0; Attempt < 3; ++Attempt)
	{
		EXPECT_FALSE(TShaderMapRef<FBrokenPS>(ShaderMap()).IsValid());
		EXPECT_FALSE(TShaderMapRef<FMissingPS>(ShaderMap()).IsValid());
	}
	EXPECT_EQ(Log.CountMatching(TEXT("Shader FBrokenPS")), 1);
	EXPECT_EQ(Log.CountMatching(TEXT("Shader FMissingPS")), 1);
	// The working shaders of the same folder are not affected.
	EXPECT_TRUE(TShaderMapRef<FQuadPS>(ShaderMap()).IsValid());
}

TEST_F(RenderGraphTest, ShaderFoldersRefuseMalformedMappingsAndPathsThatLeaveThem)
{
	// In turn: empty, a bare root, no leading slash, a trailing slash, a parent step and an empty
	// component.
	for (const TCHAR* Bad : {TEXT(""), TEXT("/"), TEXT("NoSlash"), TEXT("/Trailing/"), TEXT("/A/../B"), TEXT("/A//B")})
	{
		EXPECT_FALSE(AddShaderSourceDirectoryMapping(Bad, Folder)) << TCHAR_TO_UTF8(Bad);
	}
	EXPECT_FALSE(AddShaderSourceDirectoryMapping(TEXT("/RendererTestsNowhere"), Folder / TEXT("does-not-exist")));
	// Mapped again to the same folder is fine; to another, refused.
	EXPECT_TRUE(AddShaderSourceDirectoryMapping(TEXT("/RendererTests"), Folder));
	EXPECT_FALSE(AddShaderSourceDirectoryMapping(TEXT("/RendererTests"), FPaths::EngineDir()));
	// Both sides are brought to the same form before comparing, so a trailing slash makes no
	// difference. The result also shows that the refused remapping left the first one in place.
	FString Mapped = AllShaderSourceDirectoryMappings().FindRef(TEXT("/RendererTests"));
	FPaths::NormalizeDirectoryName(Mapped);
	FString Expected = FPaths::ConvertRelativePathToFull(Folder);
	FPaths::NormalizeDirectoryName(Expected);
	EXPECT_EQ(Mapped, Expected);
	EXPECT_FALSE(AllShaderSourceDirectoryMappings().Contains(TEXT("/RendererTestsNowhere")));
	EXPECT_EQ(GetShaderSourceFilePath(TEXT("/RendererTests/Fill.glsl")), Folder / TEXT("Fill.glsl"));
	// A parent step is refused with an empty path. The next line checks that a mapping matches
	// whole components: /RendererTestsX begins with the same letters but is another folder.
	EXPECT_TRUE(GetShaderSourceFilePath(TEXT("/RendererTests/../Fill.glsl")).IsEmpty());
	EXPECT_TRUE(GetShaderSourceFilePath(TEXT("/RendererTestsX/Fill.glsl")).IsEmpty());
	FString Source;
	FString Error;
	EXPECT_TRUE(LoadShaderSourceFile(TEXT("/RendererTests/Fill.glsl"), Source, Error)) << TCHAR_TO_UTF8(*Error);
	EXPECT_TRUE(Source.Contains(TEXT("MainCS")));
}

TEST_F(RenderGraphTest, PooledTexturesComeBackClearedAndExtractedBuffersOutliveTheirGraph)
{
	// Both graphs below ask with this same description, which is what lets the second one receive
	// the first one's texture.
	const FRDGTextureDesc Desc =
		FRDGTextureDesc::Create2D(FIntPoint(4, 4), PF_A32B32G32R32F, FClearValueBinding(FLinearColor(0.25f, 0.5f, 0.75f, 1.f)), ETextureCreateFlags::ShaderResource);
	// Kept to compare addresses and never dereferenced, so it needs no reference of its own.
	FRHITexture* First = nullptr;
	{
		FRDGBuilder GraphBuilder;
		FRDGTextureRef Texture = GraphBuilder.CreateTexture(Desc, TEXT("Pooled"));
		First = Texture->GetRHI();
		// Dirties the texel by a direct write and then by a pass, so the pool has something to
		// clear away before reuse.
		Texture->SetPixel(1, 1, FLinearColor::White);
		AddClearRenderTargetPass(GraphBuilder, Texture, FLinearColor::Red, FIntRect(0, 0, 2, 2));
		GraphBuilder.Execute();
		EXPECT_TRUE(Near(Texture->GetPixel(1, 1), FLinearColor::Red));
	}
	{
		FRDGBuilder GraphBuilder;
		FRDGTextureRef Texture = GraphBuilder.CreateTexture(Desc, TEXT("Pooled"));
		EXPECT_EQ(Texture->GetRHI(), First) << "the pooled texture is reused";
		EXPECT_TRUE(Near(Texture->GetPixel(1, 1), FLinearColor(0.25f, 0.5f, 0.75f, 1.f))) << "and holds its clear colour again";
	}
	TRefCountPtr<FRDGPooledBuffer> Kept;
	{
		FRDGBuilder GraphBuilder;
		FRDGBufferRef Buffer = GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateBufferDesc(4, 4), TEXT("Kept"));
		const TArray<uint32> Data = {1, 2, 3, 4};
		GraphBuilder.QueueBufferUpload(Buffer, Data);
		// The reference is taken before Execute, yet the upload queued above must be in the buffer
		// once the graph has run.
		Kept = GraphBuilder.ConvertToExternalBuffer(Buffer);
		GraphBuilder.Execute();
	}
	FRDGBuilder GraphBuilder;
	// A later graph wraps the same RHI buffer again without copying it, so the contents read back
	// are those of the first graph.
	FRDGBufferRef Again = GraphBuilder.RegisterExternalBuffer(Kept);
	ASSERT_NE(Again, nullptr);
	EXPECT_EQ(Again->GetRHI(), Kept->GetRHI());
	TArray<uint8> Bytes;
	ASSERT_TRUE(Again->ReadBack(Bytes));
	// Four elements of 4 bytes; the last of them, at index 3, must be 4.
	ASSERT_EQ(Bytes.Num(), 16);
	EXPECT_EQ(reinterpret_cast<const uint32*>(Bytes.GetData())[3], 4u);
}

TEST_F(RenderGraphTest, RenderTargetTexturesAreReadDecodedOrAsStored)
{
	// An 8-bit sRGB render target's RHI texture: read through a plain view its colour comes back
	// linear; through a view with sRGB decoding off, as the bytes it stores.
	UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>(GetTransientPackage());
	// The last argument leaves linear gamma unforced, which gives the texture the SRGB flag
	// checked further down.
	Target->InitCustomFormat(4, 2, PF_B8G8R8A8, false);
	// Three different channel values, so a swap of red and blue in the BGRA format would show.
	const FColor Bytes(200, 120, 40, 255);
	Target->ClearToColor(FLinearColor::FromSRGBColor(Bytes));
	FTextureResource* Resource = Target->GetResource();
	ASSERT_NE(Resource, nullptr);
	FRHITexture* RHI = Resource->GetTexture2DRHI();
	ASSERT_NE(RHI, nullptr);
	EXPECT_EQ(RHI->GetSizeXY(), FIntPoint(4, 2));
	EXPECT_TRUE(EnumHasAnyFlags(RHI->GetFlags(), ETextureCreateFlags::SRGB));
	// A resize makes a texture of the new size.
	Target->ResizeTarget(8, 8);
	// The resized texture is a new one and has to be cleared again. The resource and its RHI
	// texture are fetched afresh from here on, as the pointers taken above belong to the old size.
	Target->ClearToColor(FLinearColor::FromSRGBColor(Bytes));
	ASSERT_EQ(Target->GetResource()->GetTexture2DRHI()->GetSizeXY(), FIntPoint(8, 8));

	TShaderMapRef<FTexelCS> Shader(ShaderMap());
	ASSERT_TRUE(Shader.IsValid());
	TRefCountPtr<FRDGPooledBuffer> Kept;
	{
		FRDGBuilder GraphBuilder;
		FRDGTextureRef Texture = GraphBuilder.RegisterExternalTexture(CreateRenderTarget(Target->GetResource()->GetTexture2DRHI(), TEXT("Page")));
		FRDGBufferRef Buffer = GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateBufferDesc(sizeof(FVector4f), 2), TEXT("Texels"));
		FTexelParameters* Parameters = GraphBuilder.AllocParameters<FTexelParameters>();
		Parameters->Decoded = GraphBuilder.CreateSRV(FRDGTextureSRVDesc::Create(Texture));
		FRDGTextureSRVDesc Raw = FRDGTextureSRVDesc::Create(Texture);
		// Changes the view and not the texture: the same texels are then read without the sRGB to
		// linear step.
		Raw.SRGBOverride = SRGBO_ForceDisable;
		Parameters->Stored = GraphBuilder.CreateSRV(Raw);
		Parameters->Output = GraphBuilder.CreateUAV(Buffer, PF_A32B32G32R32F);
		FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("Texels"), Shader, Parameters, FIntVector(1, 1, 1));
		Kept = GraphBuilder.ConvertToExternalBuffer(Buffer);
		GraphBuilder.Execute();
	}
	FVector4f Texels[2];
	ASSERT_TRUE(GDynamicRHI->ReadBuffer(Kept->GetRHI(), 0, sizeof(Texels), Texels));
	// Red 200 is stored as 200 / 255 = 0.784 and decodes to about 0.578, far enough apart that
	// neither view could pass for the other.
	const FLinearColor Linear = FLinearColor::FromSRGBColor(Bytes);
	EXPECT_NEAR(Texels[0].X, Linear.R, 2e-3f);
	EXPECT_NEAR(Texels[0].Z, Linear.B, 2e-3f);
	EXPECT_NEAR(Texels[1].X, Bytes.R / 255.f, 1e-4f);
	EXPECT_NEAR(Texels[1].Y, Bytes.G / 255.f, 1e-4f);
	EXPECT_NEAR(Texels[1].Z, Bytes.B / 255.f, 1e-4f);
}

TEST_F(RenderGraphTest, RenderCommandsRunAtOnceHereAndInOrderFromOtherThreads)
{
	TArray<int32> Ran;
	// On the game thread the command runs inside the macro call, so its effect is visible on the
	// next line.
	ENQUEUE_RENDER_COMMAND(Immediate)([&Ran](FRHICommandListImmediate&) { Ran.Add(0); });
	EXPECT_EQ(Ran.Num(), 1);
	std::thread Worker([&Ran]() {
		for (int32 i = 1; i <= 3; ++i)
		{
			// The index is captured by value because the command runs after the loop has ended.
			// Ran needs no lock: the worker only queues, and the additions happen in the Drain
			// call on this thread.
			ENQUEUE_RENDER_COMMAND(Queued)([&Ran, i](FRHICommandListImmediate&) { Ran.Add(i); });
		}
	});
	// Joining first means all three commands are queued before the count is checked and the queue
	// drained.
	Worker.join();
	EXPECT_EQ(Ran.Num(), 1) << "queued commands wait for the game thread";
	FGameThreadQueue::Drain();
	// Checks order as well as number: the worker's commands ran in the order it queued them.
	EXPECT_EQ(Ran, TArray<int32>({0, 1, 2, 3}));
}
