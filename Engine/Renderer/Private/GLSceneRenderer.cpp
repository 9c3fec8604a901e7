#include "GLSceneRenderer.h"
#include "Math/RotationMatrix.h"

#include "Components/PrimitiveComponent.h"
#include "Components/SceneCaptureComponent.h"
#include "PostProcess/PostProcessing.h"
#include "PostProcess/PostProcessMaterialInputs.h"
#include "Rendering/RenderGraph.h"
#include "SceneTextureParameters.h"
#include "SceneViewExtension.h"
#include "ScreenPass.h"
#include "ViewUniformShaderParameters.h"
#include "Components/SceneCaptureComponentCube.h"
#include "Components/SkyLightComponent.h"
#include "Engine/TextureCube.h"
#include "Engine/WindowMode.h"
#include "Engine/TextureLightProfile.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "HAL/IConsoleManager.h"
#include "GameFramework/Actor.h"
#include "FrameDigest.h"
#include "Templates/Casts.h"
#include "WindowInput.h"

#include <cmath>
#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogRenderer, Log, All);

namespace
{
	constexpr int32 ShadowMapSize = 2048;
	// The largest picture drawn at once (an 8K frame): its targets and read-back stay near 1.5 GB.
	constexpr int64 MaxPicturePixels = int64(7680) * 4320;
	constexpr int32 SkyCaptureSize = 32;
	// What is at least this far from a sky light belongs to the sky it captures.
	constexpr double SkyDistanceThreshold = 150000.0;

	FMatrix44f ToFloat(const FMatrix& M)
	{
		return FMatrix44f(M);
	}

	void UploadMatrix(GLint Location, const FMatrix& M)
	{
		const FMatrix44f F = ToFloat(M);
		glUniformMatrix4fv(Location, 1, GL_FALSE, &F.M[0][0]);
	}

	// The 3x3 normal transform of a placement (its inverse, read by GLSL as the inverse transpose).
	void UploadNormalMatrix(GLint Location, const FMatrix& LocalToWorld)
	{
		const FMatrix Inverse = LocalToWorld.Inverse();
		float N[9];
		for (int32 R = 0; R < 3; ++R)
		{
			for (int32 C = 0; C < 3; ++C)
			{
				N[R * 3 + C] = float(Inverse.M[R][C]);
			}
		}
		glUniformMatrix3fv(Location, 1, GL_TRUE, N);
	}

	double Determinant3(const FMatrix& M)
	{
		return M.M[0][0] * (M.M[1][1] * M.M[2][2] - M.M[1][2] * M.M[2][1]) - M.M[0][1] * (M.M[1][0] * M.M[2][2] - M.M[1][2] * M.M[2][0])
			+ M.M[0][2] * (M.M[1][0] * M.M[2][1] - M.M[1][1] * M.M[2][0]);
	}

	// True when the box lies wholly outside one plane of the clip volume.
	bool IsOutsideFrustum(const FBox& Box, const FMatrix& ViewProjection)
	{
		int32 Outside[5] = {0, 0, 0, 0, 0};
		for (int32 i = 0; i < 8; ++i)
		{
			const FVector Corner((i & 1) ? Box.Max.X : Box.Min.X, (i & 2) ? Box.Max.Y : Box.Min.Y, (i & 4) ? Box.Max.Z : Box.Min.Z);
			const FVector4 C = ViewProjection.TransformPosition(Corner);
			Outside[0] += C.X < -C.W;
			Outside[1] += C.X > C.W;
			Outside[2] += C.Y < -C.W;
			Outside[3] += C.Y > C.W;
			// Reversed depth: in front of the near plane means depth above 1.
			Outside[4] += C.Z > C.W;
		}
		for (const int32 Count : Outside)
		{
			if (Count == 8)
			{
				return true;
			}
		}
		return false;
	}

	// An approximate colour of a black body at the temperature (kelvin), for white balance.
	FVector3f BlackBody(float Kelvin)
	{
		const double T = FMath::Clamp(double(Kelvin), 1000.0, 40000.0) / 100.0;
		double R, G, B;
		if (T <= 66.0)
		{
			R = 255.0;
			G = 99.4708025861 * std::log(T) - 161.1195681661;
			B = T <= 19.0 ? 0.0 : 138.5177312231 * std::log(T - 10.0) - 305.0447927307;
		}
		else
		{
			R = 329.698727446 * std::pow(T - 60.0, -0.1332047592);
			G = 288.1221695283 * std::pow(T - 60.0, -0.0755148492);
			B = 255.0;
		}
		return FVector3f(float(FMath::Clamp(R, 0.0, 255.0) / 255.0), float(FMath::Clamp(G, 0.0, 255.0) / 255.0), float(FMath::Clamp(B, 0.0, 255.0) / 255.0));
	}

	void SetBlend(EBlendMode Mode)
	{
		switch (Mode)
		{
		case BLEND_Additive:
			glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
			break;
		case BLEND_Modulate:
			glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
			break;
		case BLEND_AlphaComposite:
			glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
			break;
		case BLEND_AlphaHoldout:
			glBlendFuncSeparate(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
			break;
		default:
			glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
			break;
		}
	}

	// Vertex inputs a mesh does not carry read these constants.
	void SetDefaultVertexInputs()
	{
		using namespace GLShaderSource;
		glVertexAttrib3f(Normal, 0.f, 0.f, 0.f);
		glVertexAttrib4f(Tangent, 0.f, 0.f, 0.f, 1.f);
		glVertexAttrib2f(UV0, 0.f, 0.f);
		glVertexAttrib2f(UV1, 0.f, 0.f);
		glVertexAttrib4f(Color, 1.f, 1.f, 1.f, 1.f);
	}

	// A view of one cube face (as cube maps read it) placed at OffsetX in a row of faces.
	FSceneView CubeFaceView(const FVector& Location, int32 Face, int32 Size, int32 OffsetX)
	{
		FVector F, R, U;
		USceneCaptureComponentCube::GetFaceAxes(Face, F, R, U);
		const FMatrix Axes(FPlane(F, 0), FPlane(R, 0), FPlane(U, 0), FPlane(0, 0, 0, 1));
		FSceneView View = FSceneView::Make(Location, Axes.Rotator(), 90.f, FIntPoint(Size, Size));
		View.ViewRect = FIntRect(OffsetX, 0, OffsetX + Size, Size);
		return View;
	}
}

TUniquePtr<FGLSceneRenderer> FGLSceneRenderer::Create(TUniquePtr<FGLDevice> InDevice, FString& OutError)
{
	TUniquePtr<FGLSceneRenderer> Renderer(new FGLSceneRenderer(MoveTemp(InDevice)));
	if (!Renderer->Initialise(OutError))
	{
		return nullptr;
	}
	return Renderer;
}

FGLSceneRenderer::FGLSceneRenderer(TUniquePtr<FGLDevice> InDevice) : Device(MoveTemp(InDevice)) {}

bool FGLSceneRenderer::Initialise(FString& OutError)
{
	Device->MakeCurrent();
	using namespace GLShaderSource;
	FString Error;
	const FTCHARToUTF8 Plain(*SurfaceVariantDefines(0));
	const FTCHARToUTF8 Instanced(*SurfaceVariantDefines(InstancedBit));
	if (!BackgroundProgram.Build(FullScreenVertex, {BackgroundFragment, FogFunctions, BackgroundFragmentBody}, Error)
		|| !PostPrograms[0].Build(FullScreenVertex, {PostProcessFragment}, Error, "#define GRADING 0\n#define TONEMAP 0\n")
		|| !PostPrograms[1].Build(FullScreenVertex, {PostProcessFragment}, Error, "#define GRADING 1\n#define TONEMAP 0\n")
		|| !PostPrograms[2].Build(FullScreenVertex, {PostProcessFragment}, Error, "#define GRADING 0\n#define TONEMAP 1\n")
		|| !PostPrograms[3].Build(FullScreenVertex, {PostProcessFragment}, Error, "#define GRADING 1\n#define TONEMAP 1\n")
		|| !PresentProgram.Build(FullScreenVertex, {PresentFragment}, Error)
		|| !ShadowPrograms[0].Build(ShadowVertex, {ShadowFragment}, Error, Plain.Get())
		|| !ShadowPrograms[1].Build(ShadowVertex, {ShadowFragment}, Error, Instanced.Get()))
	{
		OutError = FString::Printf(TEXT("shader programs do not build: %s"), *Error);
		return false;
	}
	Resources.Reset(new FGLResourceCache());
	RHI.Reset(new FGLDynamicRHI(*Device, *Resources));
	glCreateVertexArrays(1, &EmptyVertexArray);
	glCreateFramebuffers(1, &CustomDepthFramebuffer);
	CustomDepthPlaceholder = RHI->CreateTexture(FRHITextureCreateDesc::Create2D(TEXT("CustomDepthPlaceholder"), 1, 1, PF_DepthStencil)
			.SetFlags(ETextureCreateFlags::DepthStencilTargetable | ETextureCreateFlags::ShaderResource));
	// The engine's projections give depth 1 at the near plane and 0 at infinity. The context rests
	// with the lower-left origin; the scene is drawn with the upper-left one (below).
	glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
	glDisable(GL_FRAMEBUFFER_SRGB);
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	// Front faces wind clockwise on screen (the side (B - A) ^ (C - A) points to faces the viewer).
	glFrontFace(GL_CW);

	GLint TextureUnits = 0;
	glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &TextureUnits);
	bMirrorUnits = TextureUnits > MirrorCubeUnit;
	if (!bMirrorUnits)
	{
		UE_LOG(LogRenderer, Warning, TEXT("Mirrors show no live reflections: the driver offers %d texture units, they need %d"), int32(TextureUnits),
			int32(MirrorCubeUnit + 1));
	}

	// The lit programs with everything a scene can ask of them, so that a broken source shows now.
	for (const bool bDecal : {false, true})
	{
		const uint32 Everything = (LightingBits | FogBit | BaseTextureBit | NormalTextureBit | RoughnessTextureBit | OpacityTextureBit | EmissiveTextureBit
			| MaskedBit | TranslucentBit | (bDecal ? 0u : (InstancedBit | VertexColorsBit)) | (bMirrorUnits ? (MirrorCaptureBit | MirrorCubeBit) : 0u));
		if (UseLitVariant(Everything, bDecal) == nullptr)
		{
			OutError = TEXT("the lit shader programs do not build");
			return false;
		}
	}
	// The decals' box: the cube from -1 to 1, its faces pointing out.
	{
		TSharedPtr<FRenderMeshData> Box = MakeShared<FRenderMeshData>();
		for (int32 i = 0; i < 8; ++i)
		{
			Box->Positions.Add(FVector3f((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f));
		}
		Box->Indices = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4, 2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
		DecalBox = Box;
	}
	glUseProgram(0);

	// The shadow map: a depth texture compared on look-up.
	glCreateFramebuffers(1, &ShadowTarget.Framebuffer);
	glCreateTextures(GL_TEXTURE_2D, 1, &ShadowTarget.Depth);
	glTextureStorage2D(ShadowTarget.Depth, 1, GL_DEPTH_COMPONENT32F, ShadowMapSize, ShadowMapSize);
	glTextureParameteri(ShadowTarget.Depth, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	glTextureParameteri(ShadowTarget.Depth, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	glTextureParameteri(ShadowTarget.Depth, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	glTextureParameteri(ShadowTarget.Depth, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	glTextureParameteri(ShadowTarget.Depth, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
	glTextureParameteri(ShadowTarget.Depth, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
	glNamedFramebufferTexture(ShadowTarget.Framebuffer, GL_DEPTH_ATTACHMENT, ShadowTarget.Depth, 0);
	glNamedFramebufferDrawBuffer(ShadowTarget.Framebuffer, GL_NONE);
	glNamedFramebufferReadBuffer(ShadowTarget.Framebuffer, GL_NONE);
	ShadowTarget.Size = FIntPoint(ShadowMapSize, ShadowMapSize);
	if (glCheckNamedFramebufferStatus(ShadowTarget.Framebuffer, GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
	{
		OutError = TEXT("the shadow map framebuffer is incomplete");
		return false;
	}
	return glGetError() == GL_NO_ERROR || true;
}

FGLSceneRenderer::~FGLSceneRenderer()
{
	Device->MakeCurrent();
	FrameTimer.Reset();
	DebugLines.Reset();
	ReleaseTarget(SceneTarget);
	ReleaseTarget(PostTarget);
	ReleaseTarget(ScaledTarget);
	ReleaseTarget(ShadowTarget);
	if (SkyCapture.Cube != 0)
	{
		glDeleteTextures(1, &SkyCapture.Cube);
	}
	if (DecalDepth != 0)
	{
		glDeleteTextures(1, &DecalDepth);
	}
	DecalBox.Reset();
	if (PresentTextureHandle != 0)
	{
		glDeleteTextures(1, &PresentTextureHandle);
	}
	glDeleteVertexArrays(1, &EmptyVertexArray);
	glDeleteFramebuffers(1, &CustomDepthFramebuffer);
	CustomDepth.SafeRelease();
	CustomDepthPlaceholder.SafeRelease();
	WorldScenes.Reset();
	RHI.Reset();
	Resources.Reset();
}

bool FGLSceneRenderer::EnsureTarget(FTarget& Target, FIntPoint Size, bool bWithDepth, bool bDisplayColor)
{
	const GLenum ColorFormat = GL_RGBA16F;
	if (Target.Framebuffer != 0 && Target.Size == Size)
	{
		return true;
	}
	ReleaseTarget(Target);
	GLint MaxSize = 0;
	glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &MaxSize);
	if (Size.X <= 0 || Size.Y <= 0 || Size.X > MaxSize || Size.Y > MaxSize || int64(Size.X) * Size.Y > MaxPicturePixels)
	{
		UE_LOG(LogRenderer, Warning, TEXT("A picture of %d x %d cannot be drawn (sides 1 .. %d, at most %lld pixels)"), Size.X, Size.Y, int32(MaxSize),
			MaxPicturePixels);
		return false;
	}
	glCreateFramebuffers(1, &Target.Framebuffer);
	glCreateTextures(GL_TEXTURE_2D, 1, &Target.Color);
	glTextureStorage2D(Target.Color, 1, ColorFormat, Size.X, Size.Y);
	glTextureParameteri(Target.Color, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	glTextureParameteri(Target.Color, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	glTextureParameteri(Target.Color, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	glTextureParameteri(Target.Color, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	glNamedFramebufferTexture(Target.Framebuffer, GL_COLOR_ATTACHMENT0, Target.Color, 0);
	if (bWithDepth)
	{
		glCreateTextures(GL_TEXTURE_2D, 1, &Target.Depth);
		// Depth, and a stencil bit that marks what receives no decals.
		glTextureStorage2D(Target.Depth, 1, GL_DEPTH32F_STENCIL8, Size.X, Size.Y);
		glNamedFramebufferTexture(Target.Framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, Target.Depth, 0);
	}
	Target.Size = Size;
	if (glCheckNamedFramebufferStatus(Target.Framebuffer, GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
	{
		UE_LOG(LogRenderer, Warning, TEXT("The %d x %d framebuffer is incomplete"), Size.X, Size.Y);
		ReleaseTarget(Target);
		return false;
	}
	FRHITextureDesc ColorDesc;
	ColorDesc.Extent = Size;
	ColorDesc.Format = PF_FloatRGBA;
	ColorDesc.Flags = ETextureCreateFlags::RenderTargetable | ETextureCreateFlags::ShaderResource
		| (bDisplayColor ? ETextureCreateFlags::SRGB : ETextureCreateFlags::None);
	Target.ColorRHI = RHI->WrapTexture(Target.Color, ColorDesc, bDisplayColor ? TEXT("FinalColor") : TEXT("SceneColor"));
	if (bWithDepth)
	{
		FRHITextureDesc DepthDesc;
		DepthDesc.Extent = Size;
		DepthDesc.Format = PF_DepthStencil;
		DepthDesc.Flags = ETextureCreateFlags::DepthStencilTargetable | ETextureCreateFlags::ShaderResource;
		Target.DepthRHI = RHI->WrapTexture(Target.Depth, DepthDesc, TEXT("SceneDepth"));
	}
	return true;
}

void FGLSceneRenderer::ReleaseTarget(FTarget& Target)
{
	if (Target.Framebuffer != 0)
	{
		glDeleteFramebuffers(1, &Target.Framebuffer);
	}
	if (Target.Color != 0)
	{
		glDeleteTextures(1, &Target.Color);
	}
	if (Target.Depth != 0)
	{
		glDeleteTextures(1, &Target.Depth);
	}
	Target.ColorRHI.SafeRelease();
	Target.DepthRHI.SafeRelease();
	Target = FTarget();
}

FSceneInterface* FGLSceneRenderer::SceneFor(UWorld* World)
{
	WorldScenes.RemoveAll([](const FWorldScene& Entry) { return !Entry.World.IsValid(); });
	if (World == nullptr)
	{
		return nullptr;
	}
	for (FWorldScene& Entry : WorldScenes)
	{
		if (Entry.World.Get() == World)
		{
			return Entry.Scene.Get();
		}
	}
	FWorldScene& Entry = WorldScenes.AddDefaulted_GetRef();
	Entry.World = World;
	Entry.Scene = MakeUnique<FSceneInterface>(World);
	return Entry.Scene.Get();
}

void FGLSceneRenderer::PrepareFamily(FSceneViewFamily& Family)
{
	Family.Scene = SceneFor(Family.World);
	Family.SceneCaptureSource = Family.bHDROutput ? SCS_SceneColorHDR : SCS_FinalColorLDR;
	for (FSceneView& View : Family.Views)
	{
		View.Family = &Family;
		View.FeatureLevel = ERHIFeatureLevel::SM5;
		View.UpdateViewMatrices();
		View.ViewUniformBuffer = CreateUniformBufferImmediate(MakeViewUniformShaderParameters(View, Family.TargetSize));
	}
}

namespace GLSceneRendererLocal
{
	// Whether any of the extensions may change what a frame draws (views, passes, pictures).
	bool AnyChangesDrawing(const TArray<FSceneViewExtensionRef>& Extensions)
	{
		return Extensions.ContainsByPredicate([](const FSceneViewExtensionRef& Extension) { return Extension->ChangesDrawing(); });
	}

	TAutoConsoleVariable<float> CVarScreenPercentage(TEXT("r.ScreenPercentage"), 100.f,
		TEXT("Draws the views of a viewport at this percentage of their size (10 to 200) and scales the picture to the viewport; scene captures, HDR and depth pictures keep their size."),
		ECVF_RenderThreadSafe | ECVF_Scalability);
	thread_local bool bInScaledFamily = false;
	// Method choices of the engine's renderer that scalability and render settings set. This renderer
	// has one way of drawing each: the values are kept (and read back) but change nothing.
	TAutoConsoleVariable<int32> CVarAntiAliasingMethod(TEXT("r.AntiAliasingMethod"), 4,
		TEXT("Anti-aliasing method (0 none, 1 FXAA, 2 TAA, 3 MSAA, 4 TSR); kept, this renderer has one."), ECVF_RenderThreadSafe | ECVF_Scalability);
	TAutoConsoleVariable<int32> CVarPostProcessAAQuality(TEXT("r.PostProcessAAQuality"), 4,
		TEXT("Quality of post-process anti-aliasing (0 to 6); kept, this renderer has one."), ECVF_RenderThreadSafe | ECVF_Scalability);
	TAutoConsoleVariable<int32> CVarDynamicGIMethod(TEXT("r.DynamicGlobalIlluminationMethod"), 1,
		TEXT("Dynamic global illumination method (0 none, 1 Lumen, 2 screen space); kept, this renderer has one."),
		ECVF_RenderThreadSafe | ECVF_Scalability);
	TAutoConsoleVariable<int32> CVarReflectionMethod(TEXT("r.ReflectionMethod"), 1,
		TEXT("Reflection method (0 none, 1 Lumen, 2 screen space); kept, this renderer has one."), ECVF_RenderThreadSafe | ECVF_Scalability);

	// What the family's extensions see: its scene and the viewport it is drawn for.
	FSceneViewExtensionContext ExtensionContextOf(const FSceneViewFamily& Family)
	{
		FSceneViewExtensionContext Context(Family.Scene);
		Context.Viewport = Family.Viewport;
		return Context;
	}
}

FGLSceneRenderer::FTarget* FGLSceneRenderer::RenderFamilyScaled(const FSceneViewFamily& InFamily, bool& bOutHandled)
{
	using namespace GLSceneRendererLocal;
	bOutHandled = false;
	const float Percentage = FMath::Clamp(CVarScreenPercentage.GetValueOnAnyThread(), 10.f, 200.f);
	if (bInScaledFamily || bCapturingSky || FMath::IsNearlyEqual(Percentage, 100.f) || InFamily.bIsSceneCapture || InFamily.bHDROutput || InFamily.bSceneDepthInAlpha)
	{
		return nullptr;
	}
	const float Scale = Percentage / 100.f;
	const auto ScalePoint = [Scale](FIntPoint P) { return FIntPoint(FMath::RoundToInt(P.X * Scale), FMath::RoundToInt(P.Y * Scale)); };
	FSceneViewFamily Scaled = InFamily;
	Scaled.TargetSize = FIntPoint(FMath::Max(1, FMath::CeilToInt(InFamily.TargetSize.X * Scale)), FMath::Max(1, FMath::CeilToInt(InFamily.TargetSize.Y * Scale)));
	for (FSceneView& View : Scaled.Views)
	{
		View.ViewRect = FIntRect(ScalePoint(View.ViewRect.Min), ScalePoint(View.ViewRect.Max));
	}
	// The UI is painted at the family's own size, after scaling.
	Scaled.UIOverlay = nullptr;
	bOutHandled = true;
	bInScaledFamily = true;
	FTarget* Drawn = RenderFamily(Scaled);
	bInScaledFamily = false;
	if (Drawn == nullptr || !EnsureTarget(ScaledTarget, InFamily.TargetSize, false, true))
	{
		return nullptr;
	}
	Device->MakeCurrent();
	glBlitNamedFramebuffer(Drawn->Framebuffer, ScaledTarget.Framebuffer, 0, 0, Drawn->Size.X, Drawn->Size.Y, 0, 0, ScaledTarget.Size.X, ScaledTarget.Size.Y,
		GL_COLOR_BUFFER_BIT, GL_LINEAR);
	PaintOverlay(InFamily, ScaledTarget);
	return &ScaledTarget;
}

FGLSceneRenderer::FTarget* FGLSceneRenderer::RenderFamily(const FSceneViewFamily& InFamily)
{
	Device->MakeCurrent();
	LastTriangles = 0;
	// Scenes gathered for this family (the views drawn at another size gather their own).
	TArray<FGatheredScene>* Given = GivenScenes;
	GivenScenes = nullptr;
	if (InFamily.World == nullptr || InFamily.Views.Num() == 0)
	{
		UE_LOG(LogRenderer, Warning, TEXT("Nothing to draw: the family has no world or no view"));
		return nullptr;
	}
	bool bScaled = false;
	FTarget* ScaledResult = RenderFamilyScaled(InFamily, bScaled);
	if (bScaled)
	{
		return ScaledResult;
	}
	// The family as the extensions see and may change it.
	FSceneViewFamily Family = InFamily;
	PrepareFamily(Family);
	// A sky capture inside another family's frame is the renderer's own work: no extension runs.
	TArray<FSceneViewExtensionRef> Extensions;
	if (!bCapturingSky)
	{
		Extensions = FSceneViewExtensions::GatherActiveExtensions(GLSceneRendererLocal::ExtensionContextOf(Family));
	}
	if (Extensions.Num() > 0)
	{
		for (const FSceneViewExtensionRef& Extension : Extensions)
		{
			Extension->SetupViewFamily(Family);
			for (FSceneView& View : Family.Views)
			{
				Extension->SetupView(Family, View);
			}
		}
		for (const FSceneViewExtensionRef& Extension : Extensions)
		{
			Extension->BeginRenderViewFamily(Family);
		}
		// Views the extensions moved get their matrices again.
		PrepareFamily(Family);
	}
	const FRenderFlags Flags = FRenderFlags::FromFamily(Family);
	TArray<FGatheredScene> Scenes;
	if (Given != nullptr && Given->Num() == Family.Views.Num() && !GLSceneRendererLocal::AnyChangesDrawing(Extensions))
	{
		Scenes = MoveTemp(*Given);
	}
	else if (Flags.Rendering)
	{
		Scenes.SetNum(Family.Views.Num());
		for (int32 i = 0; i < Family.Views.Num(); ++i)
		{
			GatherScene(Family, Family.Views[i], Flags, Scenes[i]);
		}
		// Sky captures draw families of their own, so they run before this one's targets are used.
		for (const FGatheredScene& Scene : Scenes)
		{
			UpdateSkyCapture(Family, Scene);
		}
	}
	else
	{
		Scenes.SetNum(Family.Views.Num());
	}
	if (Flags.Rendering)
	{
		// The exposure each view is drawn with stays in its state for the next frame's extensions.
		for (int32 i = 0; i < Family.Views.Num(); ++i)
		{
			if (FSceneViewStateInterface* State = Family.Views[i].State)
			{
				State->SetPreExposure(Scenes[i].PostProcess.Exposure);
			}
		}
	}
	if (!EnsureTarget(SceneTarget, Family.TargetSize, true, false) || (!Family.bHDROutput && !EnsureTarget(PostTarget, Family.TargetSize, false, true)))
	{
		return nullptr;
	}
	Device->MakeCurrent();
	FRDGBuilder GraphBuilder(FRHICommandListExecutor::GetImmediateCommandList(), RDG_EVENT_NAME("SceneFamily"));
	for (const FSceneViewExtensionRef& Extension : Extensions)
	{
		Extension->PreRenderViewFamily_RenderThread(GraphBuilder, Family);
	}
	for (FSceneView& View : Family.Views)
	{
		for (const FSceneViewExtensionRef& Extension : Extensions)
		{
			Extension->PreRenderView_RenderThread(GraphBuilder, View);
		}
	}
	GraphBuilder.Execute();

	// The scene.
	glBindFramebuffer(GL_FRAMEBUFFER, SceneTarget.Framebuffer);
	glViewport(0, 0, Family.TargetSize.X, Family.TargetSize.Y);
	glDisable(GL_SCISSOR_TEST);
	glDepthMask(GL_TRUE);
	glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
	glStencilMask(0xFF);
	const GLfloat Clear[4] = {0.f, 0.f, 0.f, 0.f};
	glClearNamedFramebufferfv(SceneTarget.Framebuffer, GL_COLOR, 0, Clear);
	glClearNamedFramebufferfi(SceneTarget.Framebuffer, GL_DEPTH_STENCIL, 0, 0.f, 0);
	int64 Triangles = 0;
	if (Flags.Rendering)
	{
		for (int32 i = 0; i < Family.Views.Num(); ++i)
		{
			DrawView(Family, Family.Views[i], Flags, Scenes[i]);
			Triangles += Scenes[i].NumTriangles;
		}
	}
	LastTriangles = Triangles;
	const bool bHasCustomDepth = Flags.Rendering && DrawCustomDepth(Family, Scenes);

	// Before post-processing: the scene's textures for the extensions.
	const TRDGUniformBufferRef<FSceneTextureUniformParameters> SceneTextures = RegisterSceneTextures(GraphBuilder, bHasCustomDepth);
	FPostProcessingInputs PostInputs;
	PostInputs.SceneTextures = SceneTextures;
	for (const FSceneView& View : Family.Views)
	{
		for (const FSceneViewExtensionRef& Extension : Extensions)
		{
			Extension->PrePostProcessPass_RenderThread(GraphBuilder, View, PostInputs);
		}
	}
	FTarget* Result = &SceneTarget;
	if (!Family.bHDROutput)
	{
		FRDGTextureRef SceneColor = SceneTextures.GetContents()->SceneColorTexture;
		for (const FSceneView& View : Family.Views)
		{
			RunAfterPassCallbacks(GraphBuilder, Extensions, View, uint32(ISceneViewExtension::EPostProcessingPass::MotionBlur), false, SceneColor, SceneTextures);
		}
		GraphBuilder.Execute();
		Device->MakeCurrent();
		glBindFramebuffer(GL_FRAMEBUFFER, PostTarget.Framebuffer);
		glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
		glClearNamedFramebufferfv(PostTarget.Framebuffer, GL_COLOR, 0, Clear);
		for (int32 i = 0; i < Family.Views.Num(); ++i)
		{
			PostProcess(Family.Views[i], Scenes[i], Flags);
		}
		RestoreContextOrientation();
		// After the tonemapper: the display picture.
		FRDGTextureRef FinalColor = GraphBuilder.RegisterExternalTexture(CreateRenderTarget(PostTarget.ColorRHI, TEXT("FinalColor")));
		for (const FSceneView& View : Family.Views)
		{
			RunAfterPassCallbacks(GraphBuilder, Extensions, View, uint32(ISceneViewExtension::EPostProcessingPass::Tonemap), true, FinalColor, SceneTextures);
			RunAfterPassCallbacks(GraphBuilder, Extensions, View, uint32(ISceneViewExtension::EPostProcessingPass::FXAA), false, FinalColor, SceneTextures);
		}
		Result = &PostTarget;
	}
	for (FSceneView& View : Family.Views)
	{
		for (const FSceneViewExtensionRef& Extension : Extensions)
		{
			Extension->PostRenderView_RenderThread(GraphBuilder, View);
		}
	}
	for (const FSceneViewExtensionRef& Extension : Extensions)
	{
		Extension->PostRenderViewFamily_RenderThread(GraphBuilder, Family);
	}
	GraphBuilder.Execute();
	Device->MakeCurrent();
	RestoreContextOrientation();
	// The UI goes over everything the frame drew.
	PaintOverlay(Family, *Result);
	Resources->CollectGarbage();
	++FrameCount;
	const GLenum Error = glGetError();
	if (Error != GL_NO_ERROR && !bReportedGLError)
	{
		bReportedGLError = true;
		UE_LOG(LogRenderer, Warning, TEXT("OpenGL reported error 0x%04x while drawing"), uint32(Error));
	}
	return Result;
}

TRDGUniformBufferRef<FSceneTextureUniformParameters> FGLSceneRenderer::RegisterSceneTextures(FRDGBuilder& GraphBuilder, bool bHasCustomDepth)
{
	FSceneTextureUniformParameters* Parameters = GraphBuilder.AllocParameters<FSceneTextureUniformParameters>();
	Parameters->SceneColorTexture = GraphBuilder.RegisterExternalTexture(CreateRenderTarget(SceneTarget.ColorRHI, TEXT("SceneColor")));
	Parameters->SceneDepthTexture = GraphBuilder.RegisterExternalTexture(CreateRenderTarget(SceneTarget.DepthRHI, TEXT("SceneDepth")));
	FRHITexture* Custom = bHasCustomDepth && CustomDepth ? CustomDepth.GetReference() : CustomDepthPlaceholder.GetReference();
	FRDGTextureRef CustomTexture = GraphBuilder.RegisterExternalTexture(CreateRenderTarget(Custom, TEXT("CustomDepth")));
	Parameters->CustomDepthTexture = CustomTexture;
	Parameters->CustomStencilTexture = CustomTexture ? GraphBuilder.CreateSRV(FRDGTextureSRVDesc::CreateWithPixelFormat(CustomTexture, PF_X24_G8)) : nullptr;
	return GraphBuilder.CreateUniformBuffer(Parameters);
}

void FGLSceneRenderer::RunAfterPassCallbacks(FRDGBuilder& GraphBuilder, const TArray<FSceneViewExtensionRef>& Extensions, const FSceneView& View,
	uint32 Pass, bool bEnabled, FRDGTextureRef Texture, const TRDGUniformBufferRef<FSceneTextureUniformParameters>& SceneTextures)
{
	if (Extensions.Num() == 0 || Texture == nullptr)
	{
		return;
	}
	FAfterPassCallbackDelegateArray Callbacks;
	for (const FSceneViewExtensionRef& Extension : Extensions)
	{
		Extension->SubscribeToPostProcessingPass(ISceneViewExtension::EPostProcessingPass(Pass), View, Callbacks, bEnabled);
	}
	if (Callbacks.Num() == 0)
	{
		return;
	}
	FPostProcessMaterialInputs Inputs;
	Inputs.SceneTextures.SceneTextures = SceneTextures;
	const FScreenPassTexture Own(Texture, View.ViewRect);
	FScreenPassTexture Current = Own;
	for (FAfterPassCallbackDelegate& Callback : Callbacks)
	{
		if (!Callback.IsBound())
		{
			continue;
		}
		Inputs.SetInput(EPostProcessMaterialInput::SceneColor, Current);
		const FScreenPassTexture Output = Callback.Execute(GraphBuilder, View, Inputs);
		if (Output.IsValid())
		{
			Current = Output;
		}
	}
	// The picture goes on in the frame's own texture.
	if (!(Current == Own))
	{
		AddDrawTexturePass(GraphBuilder, View, Current, FScreenPassRenderTarget(Own, ERenderTargetLoadAction::ELoad));
	}
}

bool FGLSceneRenderer::DrawCustomDepth(const FSceneViewFamily& Family, const TArray<FGatheredScene>& Scenes)
{
	using namespace GLShaderSource;
	bool bAny = false;
	for (const FGatheredScene& Scene : Scenes)
	{
		for (const TArray<FDrawItem>* List : {&Scene.Opaque, &Scene.Translucent})
		{
			for (const FDrawItem& Item : *List)
			{
				bAny |= Item.Proxy->ShouldRenderCustomDepth();
			}
		}
	}
	if (!bAny)
	{
		return false;
	}
	if (!CustomDepth || CustomDepth->GetSizeXY() != Family.TargetSize)
	{
		CustomDepth = RHI->CreateTexture(FRHITextureCreateDesc::Create2D(TEXT("CustomDepth"), Family.TargetSize.X, Family.TargetSize.Y, PF_DepthStencil)
				.SetFlags(ETextureCreateFlags::DepthStencilTargetable | ETextureCreateFlags::ShaderResource));
		if (!CustomDepth)
		{
			return false;
		}
	}
	const GLuint Handle = static_cast<FGLRHITexture*>(CustomDepth.GetReference())->Handle;
	glNamedFramebufferTexture(CustomDepthFramebuffer, GL_DEPTH_STENCIL_ATTACHMENT, Handle, 0);
	glNamedFramebufferDrawBuffer(CustomDepthFramebuffer, GL_NONE);
	glBindFramebuffer(GL_FRAMEBUFFER, CustomDepthFramebuffer);
	glDepthMask(GL_TRUE);
	glStencilMask(0xFF);
	glClearNamedFramebufferfi(CustomDepthFramebuffer, GL_DEPTH_STENCIL, 0, 0.f, 0);
	UseSceneOrientation();
	glEnable(GL_DEPTH_TEST);
	glDepthFunc(GL_GREATER);
	glDisable(GL_CULL_FACE);
	glDisable(GL_BLEND);
	glEnable(GL_STENCIL_TEST);
	glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
	for (int32 v = 0; v < Family.Views.Num(); ++v)
	{
		const FSceneView& View = Family.Views[v];
		const FMatrix ViewProjection = View.GetViewMatrix() * View.ProjectionMatrix;
		glViewport(View.ViewRect.Min.X, View.ViewRect.Min.Y, View.ViewRect.Width(), View.ViewRect.Height());
		for (const TArray<FDrawItem>* List : {&Scenes[v].Opaque, &Scenes[v].Translucent})
		{
			for (const FDrawItem& Item : *List)
			{
				if (!Item.Proxy->ShouldRenderCustomDepth() || IsOutsideFrustum(Item.WorldBounds, ViewProjection))
				{
					continue;
				}
				FGLMesh& Mesh = Resources->GetMesh(Item.Mesh);
				if (Mesh.bBroken)
				{
					continue;
				}
				// The primitive's stencil value where it is nearest.
				glStencilFunc(GL_ALWAYS, FMath::Clamp(Item.Proxy->GetCustomDepthStencilValue(), 0, 255), 0xFF);
				FGLProgram& Program = ShadowPrograms[Item.Proxy->IsInstanced() ? 1 : 0];
				Program.Use();
				UploadMatrix(Program.Uniform("uShadowViewProjection"), ViewProjection);
				UploadMatrix(Program.Uniform("uLocalToWorld"), Item.LocalToWorld);
				DrawMesh(Mesh, Item);
			}
		}
	}
	glDisable(GL_STENCIL_TEST);
	glBindVertexArray(0);
	glUseProgram(0);
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
	return true;
}

FGLSceneRenderer::FLitVariant* FGLSceneRenderer::UseLitVariant(uint32 Variant, bool bDecal)
{
	using namespace GLShaderSource;
	const uint32 Key = Variant | (bDecal ? (1u << 31) : 0u);
	TUniquePtr<FLitVariant>* Found = LitVariants.Find(Key);
	if (Found == nullptr)
	{
		TUniquePtr<FLitVariant>& Entry = LitVariants.Add(Key, MakeUnique<FLitVariant>());
		FLitVariant& New = *Entry;
		// Surfaces pass the shadow map place on from their vertices; decals find it per pixel.
		const FTCHARToUTF8 Defines(*(SurfaceVariantDefines(Variant) + FString::Printf(TEXT("#define SHADOW_POSITION_VARYING %d\n"), bDecal ? 0 : 1)));
		FString Error;
		const bool bBuilt = bDecal ? New.Program.Build(DecalVertex, {SurfaceFragment, FogFunctions, LightingFunctions, DecalFragmentBody}, Error, Defines.Get())
								   : New.Program.Build(SurfaceVertex, {SurfaceFragment, FogFunctions, LightingFunctions, SurfaceFragmentBody}, Error, Defines.Get());
		if (!bBuilt)
		{
			UE_LOG(LogRenderer, Warning, TEXT("The %s program of variant 0x%06x does not build: %s"), bDecal ? TEXT("decal") : TEXT("surface"), Variant, *Error);
			New.bBroken = true;
		}
		else
		{
			FGLProgram& P = New.Program;
			P.Use();
			glUniform1i(P.Uniform("uBaseTexture"), BaseColorUnit);
			glUniform1i(P.Uniform("uNormalTexture"), NormalUnit);
			glUniform1i(P.Uniform("uRoughnessTexture"), RoughnessUnit);
			glUniform1i(P.Uniform("uOpacityTexture"), OpacityUnit);
			glUniform1i(P.Uniform("uEmissiveTexture"), EmissiveUnit);
			glUniform1i(P.Uniform("uSkyCube"), SkyCubeUnit);
			glUniform1i(P.Uniform("uShadowMap"), ShadowUnit);
			glUniform1i(P.Uniform("uSceneDepth"), SceneDepthUnit);
			const GLint Profiles[MaxProfiles] = {FirstProfileUnit, FirstProfileUnit + 1, FirstProfileUnit + 2, FirstProfileUnit + 3};
			glUniform1iv(P.Uniform("uLightProfiles"), MaxProfiles, Profiles);
			if (bMirrorUnits)
			{
				const GLint Mirrors[MaxMirrorSlots] = {
					FirstMirrorUnit, FirstMirrorUnit + 1, FirstMirrorUnit + 2, FirstMirrorUnit + 3, FirstMirrorUnit + 4, FirstMirrorUnit + 5};
				glUniform1iv(P.Uniform("uMirrorTextures"), MaxMirrorSlots, Mirrors);
				glUniform1i(P.Uniform("uMirrorCube"), MirrorCubeUnit);
			}
		}
		Found = &Entry;
	}
	FLitVariant* Lit = Found->Get();
	if (Lit->bBroken)
	{
		return nullptr;
	}
	Lit->Program.Use();
	if (CurrentView.View != nullptr && Lit->ViewStamp != CurrentView.Stamp)
	{
		Lit->ViewStamp = CurrentView.Stamp;
		SetSceneUniforms(Lit->Program);
	}
	return Lit;
}

void FGLSceneRenderer::SetSceneUniforms(FGLProgram& P)
{
	using namespace GLShaderSource;
	const FSceneView& View = *CurrentView.View;
	const FGatheredScene& Scene = *CurrentView.Scene;
	UploadMatrix(P.Uniform("uViewProjection"), CurrentView.ViewProjection);
	glUniform3f(P.Uniform("uCameraPosition"), float(View.ViewLocation.X), float(View.ViewLocation.Y), float(View.ViewLocation.Z));
	const FRotationMatrix ViewAxes(View.ViewRotation);
	const FVector Right = ViewAxes.GetScaledAxis(EAxis::Y);
	const FVector Up = ViewAxes.GetScaledAxis(EAxis::Z);
	glUniform3f(P.Uniform("uViewRight"), float(Right.X), float(Right.Y), float(Right.Z));
	glUniform3f(P.Uniform("uViewUp"), float(Up.X), float(Up.Y), float(Up.Z));
	// Lights: the directional ones first, the one that casts the shadow map first of all.
	float Positions[MaxLights * 4] = {};
	float Directions[MaxLights * 4] = {};
	float Colors[MaxLights * 4] = {};
	float Cones[MaxLights * 4] = {};
	TArray<UTextureLightProfile*> Profiles;
	const int32 NumLights = FMath::Min(Scene.Lights.Num(), int32(MaxLights));
	TArray<int32, TInlineAllocator<MaxLights>> Order;
	if (CurrentView.ShadowLight >= 0 && CurrentView.ShadowLight < NumLights)
	{
		Order.Add(CurrentView.ShadowLight);
	}
	int32 NumDirectional = 0;
	for (int32 i = 0; i < NumLights; ++i)
	{
		NumDirectional += Scene.Lights[i].Type == EGatheredLightType::Directional ? 1 : 0;
		if (i != CurrentView.ShadowLight)
		{
			Order.Add(i);
		}
	}
	for (int32 Slot = 0; Slot < NumLights; ++Slot)
	{
		const int32 i = Slot;
		const FGatheredLight& L = Scene.Lights[Order[Slot]];
		Positions[i * 4 + 0] = float(L.Position.X);
		Positions[i * 4 + 1] = float(L.Position.Y);
		Positions[i * 4 + 2] = float(L.Position.Z);
		Positions[i * 4 + 3] = float(int32(L.Type));
		Directions[i * 4 + 0] = float(L.Direction.X);
		Directions[i * 4 + 1] = float(L.Direction.Y);
		Directions[i * 4 + 2] = float(L.Direction.Z);
		Directions[i * 4 + 3] = L.AttenuationRadius;
		Colors[i * 4 + 0] = L.Color.R;
		Colors[i * 4 + 1] = L.Color.G;
		Colors[i * 4 + 2] = L.Color.B;
		Colors[i * 4 + 3] = L.FalloffExponent;
		Cones[i * 4 + 0] = L.CosOuter;
		Cones[i * 4 + 1] = 1.f / FMath::Max(L.CosInner - L.CosOuter, 1e-3f);
		int32 ProfileIndex = -1;
		if (L.Profile != nullptr)
		{
			ProfileIndex = Profiles.Find(L.Profile);
			if (ProfileIndex == INDEX_NONE && Profiles.Num() < MaxProfiles)
			{
				ProfileIndex = Profiles.Add(L.Profile);
			}
		}
		Cones[i * 4 + 2] = float(ProfileIndex);
		Cones[i * 4 + 3] = L.SpecularScale;
	}
	glUniform1i(P.Uniform("uNumLights"), NumLights);
	glUniform1i(P.Uniform("uNumDirectionalLights"), NumDirectional);
	glUniform4fv(P.Uniform("uLightPosition"), MaxLights, Positions);
	glUniform4fv(P.Uniform("uLightDirection"), MaxLights, Directions);
	glUniform4fv(P.Uniform("uLightColor"), MaxLights, Colors);
	glUniform4fv(P.Uniform("uLightCone"), MaxLights, Cones);
	const GLuint White = Resources->GetSolidTexture(FColor::White);
	for (int32 i = 0; i < MaxProfiles; ++i)
	{
		const FGLTexture* Texture = Profiles.IsValidIndex(i) ? Resources->GetTexture(Profiles[i]) : nullptr;
		glBindTextureUnit(GLuint(FirstProfileUnit + i), Texture ? Texture->Handle : White);
	}
	// Sky.
	FLinearColor SkyColor = FLinearColor::Black;
	GLuint SkyCube = Resources->GetSolidCube();
	float SkyMips = 0.f;
	if (Scene.Sky.bPresent && CurrentView.Flags.SkyLighting)
	{
		SkyColor = Scene.Sky.Color;
		if (Scene.Sky.Cubemap != nullptr)
		{
			if (const FGLTexture* Cube = Resources->GetTexture(Scene.Sky.Cubemap))
			{
				SkyCube = Cube->Handle;
				SkyMips = float(Cube->NumMips - 1);
			}
		}
		else if (Scene.Sky.bCapturedScene && SkyCapture.Cube != 0 && SkyCapture.Component.Get() == Scene.Sky.Component)
		{
			SkyCube = SkyCapture.Cube;
			SkyMips = float(SkyCapture.NumMips - 1);
		}
	}
	glUniform3f(P.Uniform("uSkyColor"), SkyColor.R, SkyColor.G, SkyColor.B);
	const FLinearColor& Lower = Scene.Sky.LowerHemisphereColor;
	glUniform3f(P.Uniform("uSkyLowerColor"), Lower.R * SkyColor.R, Lower.G * SkyColor.G, Lower.B * SkyColor.B);
	glUniform1f(P.Uniform("uSkyCubeMips"), SkyMips);
	glBindTextureUnit(SkyCubeUnit, SkyCube);
	// Fog.
	const FGatheredFog& Fog = Scene.Fog;
	glUniform4f(P.Uniform("uFogColor"), Fog.Inscattering.R, Fog.Inscattering.G, Fog.Inscattering.B, Fog.MaxOpacity);
	glUniform4f(P.Uniform("uFogParams"), Fog.Density, Fog.HeightFalloff, Fog.Height, Fog.StartDistance);
	glUniform1f(P.Uniform("uFogCutoff"), Fog.CutoffDistance);
	// The sun's shadow.
	glUniformMatrix4fv(P.Uniform("uShadowViewProjection"), 1, GL_FALSE, &CurrentView.ShadowViewProjection.M[0][0]);
	glUniform1f(P.Uniform("uShadowTexel"), 1.f / float(ShadowMapSize));
	glBindTextureUnit(ShadowUnit, ShadowTarget.Depth);
}

void FGLSceneRenderer::DrawView(const FSceneViewFamily& Family, const FSceneView& View, const FRenderFlags& Flags, const FGatheredScene& Scene)
{
	(void)Family;
	using namespace GLShaderSource;
	const FMatrix ViewProjection = View.GetViewMatrix() * View.ProjectionMatrix;
	CurrentView = FViewState();
	CurrentView.View = &View;
	CurrentView.Scene = &Scene;
	CurrentView.Flags = Flags;
	CurrentView.ViewProjection = ViewProjection;
	CurrentView.Stamp = ++ViewStamp;
	// The shadow of the first directional light that casts one.
	if (Flags.DynamicShadows && Flags.Lighting)
	{
		for (int32 i = 0; i < Scene.Lights.Num(); ++i)
		{
			if (Scene.Lights[i].Type == EGatheredLightType::Directional && Scene.Lights[i].bCastShadows)
			{
				if (RenderShadowMap(Scene, i, CurrentView.ShadowViewProjection))
				{
					CurrentView.ShadowLight = i;
				}
				break;
			}
		}
	}
	// What the view's lit programs compile in.
	uint32 SceneVariant = Scene.Fog.bEnabled ? FogBit : 0u;
	for (int32 i = 0; i < FMath::Min(Scene.Lights.Num(), int32(MaxLights)); ++i)
	{
		const FGatheredLight& L = Scene.Lights[i];
		SceneVariant |= L.Type == EGatheredLightType::Directional ? DirectionalLightsBit
			: L.Type == EGatheredLightType::Spot					? SpotLightsBit
			: L.Type == EGatheredLightType::Rect					? RectLightsBit
																	: PointLightsBit;
		SceneVariant |= (L.Profile != nullptr && L.Type != EGatheredLightType::Directional) ? LightProfilesBit : 0u;
	}
	if (CurrentView.ShadowLight >= 0)
	{
		SceneVariant |= SunShadowBit;
	}
	if (Scene.Sky.bPresent && Flags.SkyLighting)
	{
		const bool bCube = (Scene.Sky.Cubemap != nullptr && Resources->GetTexture(Scene.Sky.Cubemap) != nullptr)
			|| (Scene.Sky.Cubemap == nullptr && Scene.Sky.bCapturedScene && SkyCapture.Cube != 0 && SkyCapture.Component.Get() == Scene.Sky.Component);
		SceneVariant |= bCube ? SkyCubeBit : 0u;
		SceneVariant |= Scene.Sky.bLowerHemisphere ? SkyLowerHemisphereBit : 0u;
	}
	CurrentView.SceneVariant = SceneVariant;

	UseSceneOrientation();
	glBindFramebuffer(GL_FRAMEBUFFER, SceneTarget.Framebuffer);
	const int32 VX = View.ViewRect.Min.X;
	const int32 VW = View.ViewRect.Max.X - View.ViewRect.Min.X;
	const int32 VH = View.ViewRect.Max.Y - View.ViewRect.Min.Y;
	// Pictures are drawn top row first (the upper-left origin): rectangles map as they are.
	const int32 VY = View.ViewRect.Min.Y;
	glViewport(VX, VY, VW, VH);

	// Background: the atmosphere's sky and far fog (nothing to draw over the cleared target without them).
	glDisable(GL_DEPTH_TEST);
	glDepthMask(GL_FALSE);
	glDisable(GL_BLEND);
	glDisable(GL_CULL_FACE);
	const FGatheredFog& Fog = Scene.Fog;
	if (Scene.bAtmosphere || (Fog.bEnabled && Fog.CutoffDistance <= 0.f))
	{
		BackgroundProgram.Use();
		UploadMatrix(BackgroundProgram.Uniform("uInverseViewProjection"), ViewProjection.Inverse());
		glUniform3f(BackgroundProgram.Uniform("uCameraPosition"), float(View.ViewLocation.X), float(View.ViewLocation.Y), float(View.ViewLocation.Z));
		glUniform1i(BackgroundProgram.Uniform("uAtmosphere"), Scene.bAtmosphere ? 1 : 0);
		FVector SunDirection(0, 0, -1);
		FLinearColor SunColor(1, 1, 1, 1);
		for (const FGatheredLight& L : Scene.Lights)
		{
			if (L.Type == EGatheredLightType::Directional)
			{
				SunDirection = L.Direction;
				SunColor = L.Color;
				break;
			}
		}
		glUniform3f(BackgroundProgram.Uniform("uSunDirection"), float(SunDirection.X), float(SunDirection.Y), float(SunDirection.Z));
		glUniform3f(BackgroundProgram.Uniform("uSunColor"), SunColor.R * 0.1f, SunColor.G * 0.1f, SunColor.B * 0.1f);
		glUniform1i(BackgroundProgram.Uniform("uFogEnabled"), Fog.bEnabled ? 1 : 0);
		glUniform4f(BackgroundProgram.Uniform("uFogColor"), Fog.Inscattering.R, Fog.Inscattering.G, Fog.Inscattering.B, Fog.MaxOpacity);
		glUniform4f(BackgroundProgram.Uniform("uFogParams"), Fog.Density, Fog.HeightFalloff, Fog.Height, Fog.StartDistance);
		glUniform1f(BackgroundProgram.Uniform("uFogCutoff"), Fog.CutoffDistance);
		glBindVertexArray(EmptyVertexArray);
		glDrawArrays(GL_TRIANGLES, 0, 3);
	}

	// Surfaces.
	glEnable(GL_DEPTH_TEST);
	glDepthFunc(GL_GREATER);
	if (Flags.Wireframe)
	{
		glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
	}
	glDepthMask(GL_TRUE);
	// The stencil marks what takes no decals; only decals read it.
	const bool bMarkDecals = Scene.Decals.Num() > 0;
	if (bMarkDecals)
	{
		glEnable(GL_STENCIL_TEST);
		glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
	}
	DrawItems(Scene.Opaque, false);
	glDisable(GL_STENCIL_TEST);
	glDepthMask(GL_FALSE);
	glEnable(GL_BLEND);
	if (Scene.Decals.Num() > 0)
	{
		DrawDecals();
		glEnable(GL_DEPTH_TEST);
	}
	DrawItems(Scene.Translucent, true);
	glDisable(GL_BLEND);
	glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
	if (Scene.DebugLines)
	{
		if (!DebugLines)
		{
			DebugLines = MakeUnique<FGLDebugLines>();
		}
		DebugLines->Draw(*Scene.DebugLines, ViewProjection);
	}
	glDepthMask(GL_TRUE);
	glBindVertexArray(0);
	glUseProgram(0);
}

void FGLSceneRenderer::DrawItems(const TArray<FDrawItem>& Items, bool bTranslucent)
{
	using namespace GLShaderSource;
	const FGatheredScene& Scene = *CurrentView.Scene;
	FLitVariant* Lit = nullptr;
	uint32 LitVariant = ~0u;
	int32 LastMaterial = -1;
	GLint LocalToWorldLoc = -1;
	GLint LocalToClipLoc = -1;
	GLint NormalMatrixLoc = -1;
	SetDefaultVertexInputs();
	for (const FDrawItem& Item : Items)
	{
		if (IsOutsideFrustum(Item.WorldBounds, CurrentView.ViewProjection))
		{
			continue;
		}
		FGLMesh& Mesh = Resources->GetMesh(Item.Mesh);
		if (Mesh.bBroken)
		{
			continue;
		}
		if (UPrimitiveComponent* Comp = const_cast<UPrimitiveComponent*>(Item.Proxy->GetPrimitiveComponent()))
		{
			Comp->SetLastRenderTime(Scene.WorldTime, !Scene.bSceneCapture);
		}
		const FResolvedMaterial& Material = Scene.Materials[Item.MaterialIndex];
		const uint32 MaterialBits = MaterialVariant(Material, CurrentView.Flags, bTranslucent);
		uint32 Variant = MaterialBits | (Item.Proxy->IsInstanced() ? InstancedBit : 0u) | (Mesh.bHasNormals ? 0u : FaceNormalsBit)
			| (Mesh.bHasColors ? VertexColorsBit : 0u);
		// Unlit surfaces read no lights.
		Variant |= (MaterialBits & (UnlitBit | NoLightingBit)) != 0 ? (CurrentView.SceneVariant & ~LightingBits) : CurrentView.SceneVariant;
		if (Variant != LitVariant)
		{
			LitVariant = Variant;
			Lit = UseLitVariant(Variant, false);
			LastMaterial = -1;
			LocalToWorldLoc = Lit ? Lit->Program.Uniform("uLocalToWorld") : -1;
			LocalToClipLoc = Lit ? Lit->Program.Uniform("uLocalToClip") : -1;
			NormalMatrixLoc = Lit ? Lit->Program.Uniform("uNormalMatrix") : -1;
		}
		if (Lit == nullptr)
		{
			continue;
		}
		if (Item.MaterialIndex != LastMaterial)
		{
			SetMaterialUniforms(Lit->Program, Material);
			LastMaterial = Item.MaterialIndex;
			if (Material.bTwoSided)
			{
				glDisable(GL_CULL_FACE);
			}
			else
			{
				glEnable(GL_CULL_FACE);
				glCullFace(GL_BACK);
			}
			if (bTranslucent)
			{
				SetBlend(Material.BlendMode);
			}
		}
		if (!bTranslucent)
		{
			glStencilFunc(GL_ALWAYS, Item.Proxy->ReceivesDecals() ? 0 : 1, 0xFF);
		}
		UploadMatrix(LocalToWorldLoc, Item.LocalToWorld);
		UploadMatrix(LocalToClipLoc, Item.LocalToWorld * CurrentView.ViewProjection);
		UploadNormalMatrix(NormalMatrixLoc, Item.LocalToWorld);
		// A mirroring placement turns the winding around.
		glFrontFace(Determinant3(Item.LocalToWorld) < 0.0 ? GL_CCW : GL_CW);
		DrawMesh(Mesh, Item);
	}
	glFrontFace(GL_CW);
}

void FGLSceneRenderer::DrawMesh(const FGLMesh& Mesh, const FDrawItem& Item)
{
	using namespace GLShaderSource;
	glBindVertexArray(Mesh.VertexArray);
	const void* FirstIndex = reinterpret_cast<const void*>(uintptr_t(Item.Section.FirstIndex) * sizeof(uint32));
	const GLsizei Count = GLsizei(Item.Section.NumTriangles * 3);
	if (!Item.Proxy->IsInstanced())
	{
		glDrawElements(GL_TRIANGLES, Count, GL_UNSIGNED_INT, FirstIndex);
		return;
	}
	const TArray<FMatrix44f>& Instances = Item.Proxy->GetInstanceTransforms();
	if (Instances.Num() == 0)
	{
		return;
	}
	// The instance transforms go through the shared buffer, four columns per instance.
	glNamedBufferData(Resources->GetInstanceBuffer(), int64(Instances.Num()) * sizeof(FMatrix44f), Instances.GetData(), GL_STREAM_DRAW);
	glVertexArrayVertexBuffer(Mesh.VertexArray, 7, Resources->GetInstanceBuffer(), 0, sizeof(FMatrix44f));
	for (GLuint Column = 0; Column < 4; ++Column)
	{
		glEnableVertexArrayAttrib(Mesh.VertexArray, Instance0 + Column);
	}
	glDrawElementsInstanced(GL_TRIANGLES, Count, GL_UNSIGNED_INT, FirstIndex, GLsizei(Instances.Num()));
	for (GLuint Column = 0; Column < 4; ++Column)
	{
		glDisableVertexArrayAttrib(Mesh.VertexArray, Instance0 + Column);
	}
}

uint32 FGLSceneRenderer::MaterialVariant(const FResolvedMaterial& M, const FRenderFlags& Flags, bool bTranslucent)
{
	using namespace GLShaderSource;
	auto Has = [this](UTexture* Input) {
		const FGLTexture* Texture = Input ? Resources->GetTexture(Input) : nullptr;
		return Texture != nullptr && Texture->Target == GL_TEXTURE_2D;
	};
	uint32 Bits = 0;
	Bits |= Has(M.BaseColorTexture.Texture) ? BaseTextureBit : 0u;
	Bits |= Has(M.NormalTexture.Texture) ? NormalTextureBit : 0u;
	Bits |= Has(M.RoughnessTexture.Texture) ? RoughnessTextureBit : 0u;
	Bits |= Has(M.OpacityTexture.Texture) ? OpacityTextureBit : 0u;
	Bits |= Has(M.EmissiveTexture.Texture) ? EmissiveTextureBit : 0u;
	Bits |= M.bOpacityFromAlpha ? OpacityFromAlphaBit : 0u;
	Bits |= M.bUnlit ? UnlitBit : 0u;
	Bits |= M.bFaceCameraHalo ? FaceCameraHaloBit : 0u;
	if (bMirrorUnits)
	{
		Bits |= M.NumMirrorPanes > 0 && M.MirrorCaptureAmount > 0.f && Has(M.MirrorPanes[0].Texture) ? MirrorCaptureBit : 0u;
		const FGLTexture* Cube = M.MirrorCube ? Resources->GetTexture(M.MirrorCube) : nullptr;
		Bits |= M.MirrorCubeAmount > 0.f && Cube != nullptr && Cube->Target == GL_TEXTURE_CUBE_MAP ? MirrorCubeBit : 0u;
	}
	Bits |= M.BlendMode == BLEND_Masked ? MaskedBit : 0u;
	Bits |= M.NumClipPlanes > 0 ? ClipPlanesBit : 0u;
	Bits |= bTranslucent ? TranslucentBit : 0u;
	Bits |= !Flags.Lighting ? NoLightingBit : 0u;
	Bits |= Flags.Wireframe ? WireframeBit : 0u;
	return Bits;
}

void FGLSceneRenderer::BindTextureInput(FGLProgram& Program, const FResolvedTexture& Input, GLint Unit, const char* TransformUniform)
{
	const FGLTexture* Texture = Input.Texture ? Resources->GetTexture(Input.Texture) : nullptr;
	if (Texture != nullptr && Texture->Target == GL_TEXTURE_2D)
	{
		glBindTextureUnit(GLuint(Unit), Texture->Handle);
	}
	else
	{
		glBindTextureUnit(GLuint(Unit), Resources->GetSolidTexture(FColor::White));
	}
	const FVector4f& T = Input.Transform;
	glUniform4f(Program.Uniform(TransformUniform), T.X, T.Y, T.Z, T.W);
}

void FGLSceneRenderer::SetMaterialUniforms(FGLProgram& P, const FResolvedMaterial& M)
{
	using namespace GLShaderSource;
	BindTextureInput(P, M.BaseColorTexture, BaseColorUnit, "uBaseUV");
	BindTextureInput(P, M.NormalTexture, NormalUnit, "uNormalUV");
	BindTextureInput(P, M.RoughnessTexture, RoughnessUnit, "uRoughnessUV");
	BindTextureInput(P, M.OpacityTexture, OpacityUnit, "uOpacityUV");
	BindTextureInput(P, M.EmissiveTexture, EmissiveUnit, "uEmissiveUV");
	glUniform4f(P.Uniform("uBaseColor"), M.BaseColor.R, M.BaseColor.G, M.BaseColor.B, M.BaseColor.A);
	glUniform1f(P.Uniform("uMetallic"), M.Metallic);
	glUniform1f(P.Uniform("uRoughness"), M.Roughness);
	glUniform1f(P.Uniform("uSpecular"), M.Specular);
	glUniform1f(P.Uniform("uOpacity"), M.Opacity);
	glUniform1f(P.Uniform("uMaskClip"), M.OpacityMaskClipValue);
	glUniform1f(P.Uniform("uNormalStrength"), M.NormalStrength);
	glUniform3f(P.Uniform("uEmissive"), M.Emissive.R, M.Emissive.G, M.Emissive.B);
	if (M.NumMirrorPanes > 0 && P.Uniform("uMirrorPaneCount") != -1)
	{
		FVector4f Right[MaxMirrorSlots];
		FVector4f Up[MaxMirrorSlots];
		FVector4f Size[MaxMirrorSlots];
		FVector4f Plane[MaxMirrorSlots];
		for (int32 Slot = 0; Slot < MaxMirrorSlots; ++Slot)
		{
			const FResolvedMirrorPane& Pane = M.MirrorPanes[Slot];
			const FGLTexture* Texture = Slot < M.NumMirrorPanes && Pane.Texture ? Resources->GetTexture(Pane.Texture) : nullptr;
			glBindTextureUnit(GLuint(FirstMirrorUnit + Slot),
				Texture != nullptr && Texture->Target == GL_TEXTURE_2D ? Texture->Handle : Resources->GetSolidTexture(FColor::Black));
			Right[Slot] = Pane.Right;
			Up[Slot] = Pane.Up;
			Size[Slot] = Pane.Size;
			Plane[Slot] = Pane.Plane;
		}
		glUniform4fv(P.Uniform("uMirrorRight"), MaxMirrorSlots, &Right[0].X);
		glUniform4fv(P.Uniform("uMirrorUp"), MaxMirrorSlots, &Up[0].X);
		glUniform4fv(P.Uniform("uMirrorSize"), MaxMirrorSlots, &Size[0].X);
		glUniform4fv(P.Uniform("uMirrorPlane"), MaxMirrorSlots, &Plane[0].X);
		glUniform1i(P.Uniform("uMirrorPaneCount"), M.NumMirrorPanes);
		glUniform1f(P.Uniform("uMirrorCaptureAmount"), M.MirrorCaptureAmount);
	}
	if (M.NumClipPlanes > 0 && P.Uniform("uClipPlaneCount") != -1)
	{
		glUniform4fv(P.Uniform("uClipPlanes"), M.NumClipPlanes, &M.ClipPlanes[0].X);
		glUniform1i(P.Uniform("uClipPlaneCount"), M.NumClipPlanes);
	}
	if (M.MirrorCube != nullptr && P.Uniform("uMirrorCubeAmount") != -1)
	{
		const FGLTexture* Cube = Resources->GetTexture(M.MirrorCube);
		glBindTextureUnit(MirrorCubeUnit, Cube != nullptr && Cube->Target == GL_TEXTURE_CUBE_MAP ? Cube->Handle : Resources->GetSolidCube());
		glUniform1f(P.Uniform("uMirrorCubeAmount"), M.MirrorCubeAmount);
	}
}

void FGLSceneRenderer::DrawDecals()
{
	using namespace GLShaderSource;
	const FGatheredScene& Scene = *CurrentView.Scene;
	// Decals read the opaque depth; a copy, since the target's own depth stays bound.
	if (DecalDepth == 0 || DecalDepthSize != SceneTarget.Size)
	{
		if (DecalDepth != 0)
		{
			glDeleteTextures(1, &DecalDepth);
		}
		glCreateTextures(GL_TEXTURE_2D, 1, &DecalDepth);
		glTextureStorage2D(DecalDepth, 1, GL_DEPTH32F_STENCIL8, SceneTarget.Size.X, SceneTarget.Size.Y);
		glTextureParameteri(DecalDepth, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
		glTextureParameteri(DecalDepth, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
		DecalDepthSize = SceneTarget.Size;
	}
	glCopyImageSubData(SceneTarget.Depth, GL_TEXTURE_2D, 0, 0, 0, 0, DecalDepth, GL_TEXTURE_2D, 0, 0, 0, 0, SceneTarget.Size.X, SceneTarget.Size.Y, 1);
	glBindTextureUnit(SceneDepthUnit, DecalDepth);
	GLint Viewport[4] = {0, 0, 1, 1};
	glGetIntegerv(GL_VIEWPORT, Viewport);
	// The box's inside faces, so that a view from within the box still covers it.
	glDisable(GL_DEPTH_TEST);
	glEnable(GL_CULL_FACE);
	glCullFace(GL_FRONT);
	glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
	// Only where the stencil says the surface takes decals.
	glEnable(GL_STENCIL_TEST);
	glStencilFunc(GL_EQUAL, 0, 0xFF);
	glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
	FGLMesh& Box = Resources->GetMesh(DecalBox);
	glBindVertexArray(Box.VertexArray);
	SetDefaultVertexInputs();
	for (const FGatheredDecal& Decal : Scene.Decals)
	{
		const FResolvedMaterial& Material = Scene.Materials[Decal.MaterialIndex];
		const uint32 MaterialBits = MaterialVariant(Material, CurrentView.Flags, true);
		const uint32 Variant = MaterialBits
			| ((MaterialBits & (UnlitBit | NoLightingBit)) != 0 ? (CurrentView.SceneVariant & ~LightingBits) : CurrentView.SceneVariant);
		FLitVariant* Lit = UseLitVariant(Variant, true);
		if (Lit == nullptr)
		{
			continue;
		}
		FGLProgram& P = Lit->Program;
		UploadMatrix(P.Uniform("uInverseViewProjection"), CurrentView.ViewProjection.Inverse());
		glUniform4f(P.Uniform("uViewport"), float(Viewport[0]), float(Viewport[1]), float(Viewport[2]), float(Viewport[3]));
		SetMaterialUniforms(P, Material);
		UploadMatrix(P.Uniform("uDecalToWorld"), Decal.DecalToWorld);
		UploadMatrix(P.Uniform("uWorldToDecal"), Decal.WorldToDecal);
		glUniform1f(P.Uniform("uFade"), Decal.Fade);
		glFrontFace(Determinant3(Decal.DecalToWorld) < 0.0 ? GL_CCW : GL_CW);
		glDrawElements(GL_TRIANGLES, GLsizei(Box.NumIndices), GL_UNSIGNED_INT, nullptr);
	}
	glDisable(GL_STENCIL_TEST);
	glFrontFace(GL_CW);
	glCullFace(GL_BACK);
	glBindVertexArray(0);
}

bool FGLSceneRenderer::RenderShadowMap(const FGatheredScene& Scene, int32 LightIndex, FMatrix44f& OutViewProjection)
{
	if (!Scene.ShadowCasterBounds.IsValid)
	{
		return false;
	}
	// Light space: X right, Y up, Z along the light.
	const FVector F = Scene.Lights[LightIndex].Direction.GetSafeNormal();
	const FVector UpHint = FMath::Abs(F.Z) < 0.99 ? FVector(0, 0, 1) : FVector(1, 0, 0);
	const FVector R = (UpHint ^ F).GetSafeNormal();
	const FVector U = F ^ R;
	auto LightBox = [&R, &U, &F](const FBox& Box) {
		FBox Out(ForceInit);
		for (int32 i = 0; i < 8; ++i)
		{
			const FVector C((i & 1) ? Box.Max.X : Box.Min.X, (i & 2) ? Box.Max.Y : Box.Min.Y, (i & 4) ? Box.Max.Z : Box.Min.Z);
			Out += FVector(C | R, C | U, C | F);
		}
		return Out;
	};
	auto Casts = [&Scene](const FDrawItem& Item) {
		return Item.Proxy->CastsShadow() && Item.Section.bCastShadow && Scene.Materials[Item.MaterialIndex].BlendMode != BLEND_Masked;
	};
	// Only the part of the casters' light-space rectangle over what the view sees can throw a
	// shadow that is seen: the map covers that, and casters beside it are left out.
	FBox Casters(ForceInit);
	for (const FDrawItem& Item : Scene.Opaque)
	{
		if (Casts(Item))
		{
			Casters += LightBox(Item.WorldBounds);
		}
	}
	FBox Seen(ForceInit);
	for (const TArray<FDrawItem>* List : {&Scene.Opaque, &Scene.Translucent})
	{
		for (const FDrawItem& Item : *List)
		{
			if (!IsOutsideFrustum(Item.WorldBounds, CurrentView.ViewProjection))
			{
				Seen += LightBox(Item.WorldBounds);
			}
		}
	}
	if (!Casters.IsValid || !Seen.IsValid)
	{
		return false;
	}
	const FVector2D Min(FMath::Max(Casters.Min.X, Seen.Min.X), FMath::Max(Casters.Min.Y, Seen.Min.Y));
	const FVector2D Max(FMath::Min(Casters.Max.X, Seen.Max.X), FMath::Min(Casters.Max.Y, Seen.Max.Y));
	if (Min.X > Max.X || Min.Y > Max.Y)
	{
		// Nothing that casts lies over anything seen: all is lit.
		return false;
	}
	const FVector2D Centre = (Min + Max) * 0.5;
	const FVector2D Half((Max.X - Min.X) * 0.5 + 1.0, (Max.Y - Min.Y) * 0.5 + 1.0);
	// Depth from the nearest caster to the farthest of casters and receivers.
	const double Near = Casters.Min.Z - 1.0;
	const double Far = FMath::Max(Casters.Max.Z, Seen.Max.Z) + 1.0;
	FMatrix View(FPlane(R.X, U.X, F.X, 0), FPlane(R.Y, U.Y, F.Y, 0), FPlane(R.Z, U.Z, F.Z, 0), FPlane(-Centre.X, -Centre.Y, -Near, 1));
	FMatrix Ortho(ForceInit);
	Ortho.M[0][0] = 1.0 / Half.X;
	Ortho.M[1][1] = 1.0 / Half.Y;
	Ortho.M[2][2] = 1.0 / (Far - Near);
	Ortho.M[3][3] = 1.0;
	const FMatrix ViewProjection = View * Ortho;
	OutViewProjection = ToFloat(ViewProjection);

	// The casters over the map, and a digest of what they put in it: the map is drawn again only
	// when that changes.
	TArray<const FDrawItem*> Drawn;
	FFrameDigest Digest;
	Digest.Add(OutViewProjection);
	for (const FDrawItem& Item : Scene.Opaque)
	{
		if (!Casts(Item))
		{
			continue;
		}
		const FBox Box = LightBox(Item.WorldBounds);
		if (Box.Max.X < Min.X || Box.Min.X > Max.X || Box.Max.Y < Min.Y || Box.Min.Y > Max.Y)
		{
			continue;
		}
		Drawn.Add(&Item);
		const uint64 MeshId = Item.Mesh->GetUniqueId();
		const uint32 Revision = Item.Proxy->GetRevision();
		const int32 Instances = Item.Proxy->IsInstanced() ? Item.Proxy->GetInstanceTransforms().Num() : -1;
		Digest.Add(MeshId, Item.Section.FirstIndex, Item.Section.NumTriangles, Item.LocalToWorld.M, Revision, Instances);
	}
	if (ShadowCache.bValid && ShadowCache.Digest == Digest.Get())
	{
		return true;
	}
	ShadowCache.bValid = false;

	// The map is drawn with the lower-left origin its look-ups assume.
	glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
	glBindFramebuffer(GL_FRAMEBUFFER, ShadowTarget.Framebuffer);
	glViewport(0, 0, ShadowMapSize, ShadowMapSize);
	glClearNamedFramebufferfi(ShadowTarget.Framebuffer, GL_DEPTH_STENCIL, 0, 1.f, 0);
	glEnable(GL_DEPTH_TEST);
	glDepthFunc(GL_LESS);
	glDepthMask(GL_TRUE);
	glDisable(GL_CULL_FACE);
	glDisable(GL_BLEND);
	glEnable(GL_POLYGON_OFFSET_FILL);
	glPolygonOffset(1.5f, 2.f);
	for (FGLProgram& Program : ShadowPrograms)
	{
		Program.Use();
		UploadMatrix(Program.Uniform("uShadowViewProjection"), ViewProjection);
	}
	for (const FDrawItem* Item : Drawn)
	{
		FGLMesh& Mesh = Resources->GetMesh(Item->Mesh);
		if (Mesh.bBroken)
		{
			continue;
		}
		FGLProgram& Program = ShadowPrograms[Item->Proxy->IsInstanced() ? 1 : 0];
		Program.Use();
		UploadMatrix(Program.Uniform("uLocalToWorld"), Item->LocalToWorld);
		DrawMesh(Mesh, *Item);
	}
	glDisable(GL_POLYGON_OFFSET_FILL);
	glDepthFunc(GL_GREATER);
	UseSceneOrientation();
	ShadowCache.Digest = Digest.Get();
	ShadowCache.bValid = true;
	return true;
}

void FGLSceneRenderer::UpdateSkyCapture(const FSceneViewFamily& Family, const FGatheredScene& Scene)
{
	// A sky light that captures the scene gets its cube from what lies far from it: made once, then
	// again whenever a recapture is asked for.
	if (bCapturingSky || !Scene.Sky.bPresent || !Scene.Sky.bCapturedScene || Scene.Sky.Component == nullptr)
	{
		return;
	}
	USkyLightComponent* Sky = const_cast<USkyLightComponent*>(Scene.Sky.Component);
	const bool bDirty = Sky->ConsumeCaptureDirty();
	if (!bDirty && SkyCapture.Cube != 0 && SkyCapture.Component.Get() == Sky)
	{
		return;
	}
	FSceneViewFamily Capture;
	Capture.World = Family.World;
	Capture.TargetSize = FIntPoint(SkyCaptureSize * 6, SkyCaptureSize);
	Capture.bIsSceneCapture = true;
	Capture.bHDROutput = true;
	// What lies nearer than the threshold is cut away by the views' near plane.
	const FVector Origin = Sky->GetComponentLocation();
	for (int32 Face = 0; Face < 6; ++Face)
	{
		FSceneView View = CubeFaceView(Origin, Face, SkyCaptureSize, Face * SkyCaptureSize);
		View.ProjectionMatrix = FSceneView::MakePerspective(90.f, FIntPoint(SkyCaptureSize, SkyCaptureSize), float(SkyDistanceThreshold));
		Capture.Views.Add(View);
	}
	// The capture itself draws without sky light; the main family's targets are drawn again after.
	bCapturingSky = true;
	FRenderedImage Image;
	const bool bOk = RenderToImage(Capture, Image);
	bCapturingSky = false;
	if (!bOk)
	{
		return;
	}
	if (SkyCapture.Cube == 0)
	{
		glCreateTextures(GL_TEXTURE_CUBE_MAP, 1, &SkyCapture.Cube);
		SkyCapture.NumMips = 1 + FMath::FloorLog2(uint32(SkyCaptureSize));
		glTextureStorage2D(SkyCapture.Cube, SkyCapture.NumMips, GL_RGBA16F, SkyCaptureSize, SkyCaptureSize);
		glTextureParameteri(SkyCapture.Cube, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
		glTextureParameteri(SkyCapture.Cube, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	}
	TArray<FLinearColor> Face;
	Face.SetNumUninitialized(SkyCaptureSize * SkyCaptureSize);
	for (int32 F = 0; F < 6; ++F)
	{
		for (int32 Y = 0; Y < SkyCaptureSize; ++Y)
		{
			for (int32 X = 0; X < SkyCaptureSize; ++X)
			{
				FLinearColor C = Image.At(F * SkyCaptureSize + X, Y);
				C.A = 1.f;
				Face[Y * SkyCaptureSize + X] = C;
			}
		}
		glTextureSubImage3D(SkyCapture.Cube, 0, 0, 0, F, SkyCaptureSize, SkyCaptureSize, 1, GL_RGBA, GL_FLOAT, Face.GetData());
	}
	glGenerateTextureMipmap(SkyCapture.Cube);
	SkyCapture.Component = Sky;
	++SkyCaptureSerial;
}

void FGLSceneRenderer::UseSceneOrientation()
{
	// Pictures are drawn top row first: clip-space +Y goes to the first row. GL keeps the facing of
	// polygons as the picture shows them, so front faces still wind clockwise.
	glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
	glFrontFace(GL_CW);
}

void FGLSceneRenderer::RestoreContextOrientation()
{
	glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
	glFrontFace(GL_CW);
}

void FGLSceneRenderer::PostProcess(const FSceneView& View, const FGatheredScene& Scene, const FRenderFlags& Flags)
{
	UseSceneOrientation();
	const int32 VX = View.ViewRect.Min.X;
	const int32 VW = View.ViewRect.Max.X - View.ViewRect.Min.X;
	const int32 VH = View.ViewRect.Max.Y - View.ViewRect.Min.Y;
	const int32 VY = View.ViewRect.Min.Y;
	glViewport(VX, VY, VW, VH);
	glDisable(GL_DEPTH_TEST);
	glDisable(GL_BLEND);
	glDisable(GL_CULL_FACE);
	const FGatheredPostProcess& PP = Scene.PostProcess;
	const bool bPost = Flags.PostProcessing;
	const FVector3f Neutral = BlackBody(6500.f);
	const FVector3f Balance = BlackBody(PP.WhiteTemp);
	const float Tint = FMath::Clamp(PP.WhiteTint, -1.f, 1.f);
	const FVector3f WhiteBalance(Neutral.X / FMath::Max(Balance.X, 0.05f), Neutral.Y / FMath::Max(Balance.Y, 0.05f) * (1.f - 0.3f * Tint),
		Neutral.Z / FMath::Max(Balance.Z, 0.05f));
	const FVector4f One(1, 1, 1, 1);
	// Neutral grading changes nothing: that pass is left out.
	const bool bNeutral = WhiteBalance == FVector3f(1, 1, 1) && PP.Saturation == One && PP.Contrast == One && PP.Gain == One;
	const bool bGrading = bPost && Flags.ColorGrading && !bNeutral;
	const bool bTonemap = bPost && Flags.Tonemapper;
	FGLProgram& PostProgram = PostPrograms[(bGrading ? 1 : 0) + (bTonemap ? 2 : 0)];
	PostProgram.Use();
	glBindTextureUnit(0, SceneTarget.Color);
	glUniform1i(PostProgram.Uniform("uScene"), 0);
	glUniform1f(PostProgram.Uniform("uExposure"), PP.Exposure);
	glUniform3f(PostProgram.Uniform("uWhiteBalance"), WhiteBalance.X, WhiteBalance.Y, WhiteBalance.Z);
	glUniform4f(PostProgram.Uniform("uSaturation"), PP.Saturation.X, PP.Saturation.Y, PP.Saturation.Z, PP.Saturation.W);
	glUniform4f(PostProgram.Uniform("uContrast"), PP.Contrast.X, PP.Contrast.Y, PP.Contrast.Z, PP.Contrast.W);
	glUniform4f(PostProgram.Uniform("uGain"), PP.Gain.X, PP.Gain.Y, PP.Gain.Z, PP.Gain.W);
	glBindVertexArray(EmptyVertexArray);
	glDrawArrays(GL_TRIANGLES, 0, 3);
	glBindVertexArray(0);
}

void FGLSceneRenderer::ReadTarget(const FTarget& Target, FRenderedImage& OutImage)
{
	const int32 W = Target.Size.X;
	const int32 H = Target.Size.Y;
	OutImage.Size = Target.Size;
	OutImage.Pixels.SetNumUninitialized(W * H);
	// The target's rows run top down, as pictures do.
	glGetTextureImage(Target.Color, 0, GL_RGBA, GL_FLOAT, GLsizei(int64(W) * H * sizeof(FLinearColor)), OutImage.Pixels.GetData());
}

bool FGLSceneRenderer::RenderToImage(const FSceneViewFamily& Family, FRenderedImage& OutImage)
{
	FTarget* Result = RenderFamily(Family);
	if (Result == nullptr)
	{
		OutImage = FRenderedImage();
		return false;
	}
	ReadTarget(*Result, OutImage);
	if (Family.bSceneDepthInAlpha)
	{
		ReadDepthIntoAlpha(Family, OutImage);
	}
	return true;
}

void FGLSceneRenderer::ReadDepthIntoAlpha(const FSceneViewFamily& Family, FRenderedImage& Image)
{
	const FIntPoint Size = SceneTarget.Size;
	TArray<float> Depth;
	Depth.SetNumUninitialized(Size.X * Size.Y);
	glGetTextureImage(SceneTarget.Depth, 0, GL_DEPTH_COMPONENT, GL_FLOAT, GLsizei(Depth.Num() * sizeof(float)), Depth.GetData());
	for (const FSceneView& View : Family.Views)
	{
		const FMatrix& P = View.ProjectionMatrix;
		const bool bPerspective = P.M[2][3] != 0.0;
		for (int32 Y = FMath::Max(View.ViewRect.Min.Y, 0); Y < FMath::Min(View.ViewRect.Max.Y, Size.Y); ++Y)
		{
			for (int32 X = FMath::Max(View.ViewRect.Min.X, 0); X < FMath::Min(View.ViewRect.Max.X, Size.X); ++X)
			{
				const double D = Depth[Y * Size.X + X];
				// Reversed depth: perspective depth is Near / z; orthographic depth falls linearly from 1.
				double Z = 65504.0;
				if (bPerspective && D > 0.0)
				{
					Z = P.M[3][2] / D;
				}
				else if (!bPerspective && P.M[2][2] != 0.0 && D > 0.0)
				{
					Z = (D - P.M[3][2]) / P.M[2][2];
				}
				Image.Pixels[Y * Size.X + X].A = float(FMath::Min(Z, 65504.0));
			}
		}
	}
}

void FGLSceneRenderer::PresentTexture(GLuint Texture, FIntPoint Size, bool bFlipY)
{
	(void)Size;
	const FIntPoint Window = Device->GetWindowSize();
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
	glViewport(0, 0, Window.X, Window.Y);
	glDisable(GL_DEPTH_TEST);
	glDisable(GL_BLEND);
	glDisable(GL_CULL_FACE);
	PresentProgram.Use();
	glBindTextureUnit(0, Texture);
	glUniform1i(PresentProgram.Uniform("uImage"), 0);
	glUniform1i(PresentProgram.Uniform("uFlipY"), bFlipY ? 1 : 0);
	glUniform1i(PresentProgram.Uniform("uEncodeSRGB"), 1);
	glBindVertexArray(EmptyVertexArray);
	glDrawArrays(GL_TRIANGLES, 0, 3);
	glBindVertexArray(0);
}

void FGLSceneRenderer::ReadWindow(FRenderedImage& OutImage)
{
	const FIntPoint Window = Device->GetWindowSize();
	TArray<uint8> Bytes;
	Bytes.SetNumUninitialized(Window.X * Window.Y * 4);
	glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
	glReadBuffer(GL_BACK);
	glReadPixels(0, 0, Window.X, Window.Y, GL_RGBA, GL_UNSIGNED_BYTE, Bytes.GetData());
	OutImage.Size = Window;
	OutImage.Pixels.SetNumUninitialized(Window.X * Window.Y);
	for (int32 Y = 0; Y < Window.Y; ++Y)
	{
		const uint8* Row = &Bytes[(Window.Y - 1 - Y) * Window.X * 4];
		for (int32 X = 0; X < Window.X; ++X)
		{
			FLinearColor C = FLinearColor::FromSRGBColor(FColor(Row[X * 4 + 0], Row[X * 4 + 1], Row[X * 4 + 2], 255));
			OutImage.Pixels[Y * Window.X + X] = C;
		}
	}
}

TOptional<uint64> FGLSceneRenderer::DigestWindowFrame(const FSceneViewFamily& InFamily, FSceneViewFamily& OutFamily, TArray<FGatheredScene>& OutScenes,
	bool& bOutCovered)
{
	using namespace GLSceneRendererLocal;
	bOutCovered = false;
	if (InFamily.World == nullptr || InFamily.Views.Num() == 0)
	{
		return {};
	}
	FFrameDigest Digest;
	Digest.Add(Device->GetWindowSize(), InFamily.TargetSize);
	// Widgets that cover the whole picture hide everything beneath them: they alone make the frame.
	if (InFamily.UIOverlay != nullptr && UIOverlayPainter != nullptr)
	{
		const IUIOverlayPainter::FPrepared Widgets = UIOverlayPainter->PrepareOverlay(InFamily.TargetSize, *InFamily.UIOverlay);
		PreparedOverlay = InFamily.UIOverlay;
		Digest.Add(Widgets.Digest);
		if (Widgets.bCoversPicture)
		{
			bOutCovered = true;
			return Digest.Get();
		}
	}
	OutFamily = InFamily;
	PrepareFamily(OutFamily);
	if (AnyChangesDrawing(FSceneViewExtensions::GatherActiveExtensions(GLSceneRendererLocal::ExtensionContextOf(OutFamily))))
	{
		return {};
	}
	const FRenderFlags Flags = FRenderFlags::FromFamily(OutFamily);
	Digest.Add(Flags, OutFamily.bHDROutput, OutFamily.bSceneDepthInAlpha, CVarScreenPercentage.GetValueOnAnyThread());
	OutScenes.SetNum(OutFamily.Views.Num());
	for (int32 i = 0; i < OutFamily.Views.Num(); ++i)
	{
		Digest.AddView(OutFamily.Views[i]);
		if (Flags.Rendering)
		{
			GatherScene(OutFamily, OutFamily.Views[i], Flags, OutScenes[i]);
		}
	}
	// A sky cube asked for is captured now, so that the frame's digest tells its pictures apart.
	for (const FGatheredScene& Scene : OutScenes)
	{
		UpdateSkyCapture(OutFamily, Scene);
	}
	Digest.Add(SkyCaptureSerial);
	for (const FGatheredScene& Scene : OutScenes)
	{
		Digest.AddScene(Scene);
	}
	return Digest.Get();
}

void FGLSceneRenderer::MarkRendered(const FSceneViewFamily& Family, const TArray<FGatheredScene>& Scenes)
{
	for (int32 i = 0; i < Scenes.Num() && i < Family.Views.Num(); ++i)
	{
		const FSceneView& View = Family.Views[i];
		const FMatrix ViewProjection = View.GetViewMatrix() * View.ProjectionMatrix;
		for (const TArray<FDrawItem>* List : {&Scenes[i].Opaque, &Scenes[i].Translucent})
		{
			for (const FDrawItem& Item : *List)
			{
				UPrimitiveComponent* Comp = const_cast<UPrimitiveComponent*>(Item.Proxy->GetPrimitiveComponent());
				if (Comp != nullptr && !IsOutsideFrustum(Item.WorldBounds, ViewProjection))
				{
					Comp->SetLastRenderTime(Scenes[i].WorldTime, !Scenes[i].bSceneCapture);
				}
			}
		}
	}
}

void FGLSceneRenderer::PaintOverlay(const FSceneViewFamily& Family, const FTarget& Target)
{
	if (Family.UIOverlay == nullptr || UIOverlayPainter == nullptr)
	{
		return;
	}
	if (PreparedOverlay != Family.UIOverlay)
	{
		UIOverlayPainter->PrepareOverlay(Target.Size, *Family.UIOverlay);
	}
	PreparedOverlay = nullptr;
	// The scene's pictures hold their top row first.
	UIOverlayPainter->PaintPreparedOverlay(Target.Framebuffer, Target.Size, false);
}

FGLSceneRenderer::FTarget* FGLSceneRenderer::DrawOverlayAlone(const FSceneViewFamily& Family)
{
	LastTriangles = 0;
	if (!EnsureTarget(PostTarget, Family.TargetSize, false, true))
	{
		return nullptr;
	}
	Device->MakeCurrent();
	const GLfloat Black[4] = {0.f, 0.f, 0.f, 1.f};
	glClearNamedFramebufferfv(PostTarget.Framebuffer, GL_COLOR, 0, Black);
	PaintOverlay(Family, PostTarget);
	return &PostTarget;
}

bool FGLSceneRenderer::RenderToWindow(const FSceneViewFamily& Family, FRenderedImage* OutShown)
{
	if (!Device->HasWindow())
	{
		return false;
	}
	Device->MakeCurrent();
	// A frame drawn from the same things as the picture the window shows would be that picture: the
	// window keeps it, unless the window system lost it (exposed, resized, shown again) or the
	// caller reads the picture.
	const bool bPictureLost = Device->ConsumePictureLost();
	FSceneViewFamily Prepared;
	TArray<FGatheredScene> Scenes;
	bool bCovered = false;
	PreparedOverlay = nullptr;
	const TOptional<uint64> Digest = DigestWindowFrame(Family, Prepared, Scenes, bCovered);
	FTarget* Result = nullptr;
	if (Digest.IsSet() && ShownDigest.IsSet() && Digest.GetValue() == ShownDigest.GetValue() && !bPictureLost && OutShown == nullptr)
	{
		PreparedOverlay = nullptr;
		if (!bCovered)
		{
			MarkRendered(Prepared, Scenes);
		}
		Resources->CollectGarbage();
		++WindowFramesKept;
		return true;
	}
	ShownDigest.Reset();
	if (bCovered)
	{
		Result = DrawOverlayAlone(Family);
		Resources->CollectGarbage();
	}
	else
	{
		GivenScenes = Digest.IsSet() ? &Scenes : nullptr;
		Result = RenderFamily(Family);
		GivenScenes = nullptr;
	}
	PreparedOverlay = nullptr;
	if (Result == nullptr)
	{
		return false;
	}
	// The picture's top row is the texture's first.
	PresentTexture(Result->Color, Result->Size, true);
	if (OutShown != nullptr)
	{
		ReadWindow(*OutShown);
	}
	Device->SwapWindow();
	++WindowFramesDrawn;
	ShownDigest = Digest;
	return true;
}

bool FGLSceneRenderer::DrawOffScreen(const FSceneViewFamily& Family)
{
	return RenderFamily(Family) != nullptr;
}

void FGLSceneRenderer::BeginFrameTiming()
{
	Device->MakeCurrent();
	if (!FrameTimer)
	{
		FrameTimer = MakeUnique<FGLFrameTimer>();
	}
	FrameTimer->BeginFrame();
}

void FGLSceneRenderer::EndFrameTiming()
{
	if (FrameTimer)
	{
		Device->MakeCurrent();
		FrameTimer->EndFrame();
	}
}

bool FGLSceneRenderer::PresentImage(const FRenderedImage& Image)
{
	if (!Device->HasWindow() || !Image.IsValid())
	{
		return false;
	}
	Device->MakeCurrent();
	if (PresentTextureHandle == 0 || PresentTextureSize != Image.Size)
	{
		if (PresentTextureHandle != 0)
		{
			glDeleteTextures(1, &PresentTextureHandle);
		}
		glCreateTextures(GL_TEXTURE_2D, 1, &PresentTextureHandle);
		glTextureStorage2D(PresentTextureHandle, 1, GL_RGBA16F, Image.Size.X, Image.Size.Y);
		glTextureParameteri(PresentTextureHandle, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
		glTextureParameteri(PresentTextureHandle, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
		glTextureParameteri(PresentTextureHandle, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
		glTextureParameteri(PresentTextureHandle, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
		PresentTextureSize = Image.Size;
	}
	glTextureSubImage2D(PresentTextureHandle, 0, 0, 0, Image.Size.X, Image.Size.Y, GL_RGBA, GL_FLOAT, Image.Pixels.GetData());
	// The picture's top row came first.
	PresentTexture(PresentTextureHandle, Image.Size, true);
	Device->SwapWindow();
	ShownDigest.Reset();
	return true;
}

void FGLSceneRenderer::PumpEvents()
{
	if (Device->HasWindow())
	{
		// A mode change (the "FULLSCREEN" command) reaches the window before its events are read,
		// so the resize it causes is seen in the same frame.
		Device->ApplyWindowMode(FWindowMode::Get());
		PumpWindowEvents(*Device);
	}
}
