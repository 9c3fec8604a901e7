// The OpenGL scene renderer: draws view families (forward shading with a directional shadow map,
// sky, fog and translucency in order, then the post-process pass) into pictures or the window.
#pragma once

#include "CoreMinimal.h"
#include "GLDevice.h"
#include "GLDynamicRHI.h"
#include "GLDebugLines.h"
#include "GLFrameTimer.h"
#include "GLIncludes.h"
#include "GLResources.h"
#include "GLShaders.h"
#include "Misc/Optional.h"
#include "SceneGather.h"
#include "SceneRendering.h"
#include "UIOverlayPainter.h"
#include "Templates/UniquePtr.h"
#include "UObject/WeakObjectPtr.h"

class FRDGBuilder;
class FRDGTexture;
class FSceneInterface;
class USkyLightComponent;
class UWorld;
struct FSceneTextureUniformParameters;
template <typename T>
class TRDGUniformBufferRef;

class FGLSceneRenderer : public ISceneRenderer
{
public:
	// Null with a reason when the programs do not build.
	static TUniquePtr<FGLSceneRenderer> Create(TUniquePtr<FGLDevice> InDevice, FString& OutError);
	~FGLSceneRenderer() override;

	FString GetDescription() const override { return Device->GetDescription(); }
	bool RenderToImage(const FSceneViewFamily& Family, FRenderedImage& OutImage) override;
	bool HasWindow() const override { return Device->HasWindow(); }
	FIntPoint GetWindowSize() const override { return Device->GetWindowSize(); }
	bool RenderToWindow(const FSceneViewFamily& Family, FRenderedImage* OutShown = nullptr) override;
	bool PresentImage(const FRenderedImage& Image) override;
	void PumpEvents() override;
	bool DrawOffScreen(const FSceneViewFamily& Family) override;
	void BeginFrameTiming() override;
	void EndFrameTiming() override;
	uint32 GetGPUFrameCycles() const override { return FrameTimer ? FrameTimer->GetLastFrameCycles() : 0; }

	// Triangles drawn by the last family (instances counted), for benchmarks and tests.
	int64 GetLastTriangleCount() const { return LastTriangles; }
	// The context and GPU copies other drawing on this renderer shares (the UI renderer).
	FGLDevice& GetDevice() const { return *Device; }
	FGLResourceCache& GetResources() const { return *Resources; }
	// The RHI device on this renderer's context.
	FGLDynamicRHI& GetRHI() const { return *RHI; }
	// Paints a family's UI overlay over its finished picture (a framebuffer of Size pixels whose
	// first row is the picture's top); set by the renderer module to the UI renderer (not owned).
	void SetUIOverlayPainter(IUIOverlayPainter* InPainter) { UIOverlayPainter = InPainter; }
	// Frames drawn into the window, and frames whose picture the window kept because they would
	// have drawn the same picture (for tests).
	int32 GetWindowFramesDrawn() const { return WindowFramesDrawn; }
	int32 GetWindowFramesKept() const { return WindowFramesKept; }

private:
	struct FTarget
	{
		GLuint Framebuffer = 0;
		GLuint Color = 0;
		GLuint Depth = 0;
		FIntPoint Size = FIntPoint(0, 0);
		// The same textures as the render graph sees them.
		FTextureRHIRef ColorRHI;
		FTextureRHIRef DepthRHI;
	};
	struct FSkyCapture
	{
		TWeakObjectPtr<const USkyLightComponent> Component;
		GLuint Cube = 0;
		int32 NumMips = 1;
	};

	explicit FGLSceneRenderer(TUniquePtr<FGLDevice> InDevice);
	bool Initialise(FString& OutError);
	// Colour in RGBA16F (marked sRGB for display colour: linear values an sRGB output encodes).
	bool EnsureTarget(FTarget& Target, FIntPoint Size, bool bWithDepth, bool bDisplayColor);
	void ReleaseTarget(FTarget& Target);
	// Draws the family into SceneTarget and, for display colour, through the post pass into PostTarget.
	// Returns the target that holds the result (null on failure).
	FTarget* RenderFamily(const FSceneViewFamily& InFamily);
	// The digest of everything the window's frame of the family draws from (its size, widgets, views,
	// flags, gathered scenes and sky capture), preparing the widgets and gathering the scenes into
	// OutScenes on the way (OutFamily: the family as prepared for them). Widgets that cover the
	// whole picture make the frame alone (bOutCovered; nothing is gathered). Unset when the frame
	// cannot be told from another by its inputs (scene view extensions draw what they like).
	TOptional<uint64> DigestWindowFrame(const FSceneViewFamily& InFamily, FSceneViewFamily& OutFamily, TArray<FGatheredScene>& OutScenes, bool& bOutCovered);
	// The frame of widgets that cover the whole picture: they alone are drawn.
	FTarget* DrawOverlayAlone(const FSceneViewFamily& Family);
	// What drawing a kept frame would have done besides its pixels: the primitives in view were rendered.
	void MarkRendered(const FSceneViewFamily& Family, const TArray<FGatheredScene>& Scenes);
	// Paints the family's widgets over the target (with what DigestWindowFrame prepared for it).
	void PaintOverlay(const FSceneViewFamily& Family, const FTarget& Target);
	// Draws the family's views at r.ScreenPercentage of their size and scales the picture to the
	// family's; null when the family is drawn at its own size (captures, HDR and depth pictures).
	FTarget* RenderFamilyScaled(const FSceneViewFamily& InFamily, bool& bOutHandled);
	// The family as the hooks see it: scene, capture source, views with their matrices and parameters.
	void PrepareFamily(FSceneViewFamily& Family);
	FSceneInterface* SceneFor(UWorld* World);
	// Draws the primitives that render custom depth into the custom depth-stencil texture; false
	// (and nothing drawn) when there is none.
	bool DrawCustomDepth(const FSceneViewFamily& Family, const TArray<FGatheredScene>& Scenes);
	// The scene textures of the frame in the graph.
	TRDGUniformBufferRef<FSceneTextureUniformParameters> RegisterSceneTextures(FRDGBuilder& GraphBuilder, bool bHasCustomDepth);
	// Runs the callbacks subscribed after a post-processing pass on the view's picture in Texture
	// and puts their result back there.
	void RunAfterPassCallbacks(FRDGBuilder& GraphBuilder, const TArray<TSharedRef<class ISceneViewExtension, ESPMode::ThreadSafe>>& Extensions,
		const FSceneView& View, uint32 Pass, bool bEnabled, FRDGTexture* Texture, const TRDGUniformBufferRef<FSceneTextureUniformParameters>& SceneTextures);
	// A variant of the lit program (surfaces or decals), built on first use.
	struct FLitVariant
	{
		FGLProgram Program;
		// The view whose uniforms the program holds.
		uint64 ViewStamp = 0;
		bool bBroken = false;
	};
	// The view being drawn: what the lit programs read of it.
	struct FViewState
	{
		const FSceneView* View = nullptr;
		const FGatheredScene* Scene = nullptr;
		FRenderFlags Flags;
		FMatrix ViewProjection;
		// Index of the light whose shadow map is drawn (-1: none), and the map's projection.
		int32 ShadowLight = -1;
		FMatrix44f ShadowViewProjection;
		// The variant bits of the view's lights, sky and fog.
		uint32 SceneVariant = 0;
		uint64 Stamp = 0;
	};
	struct FShadowCache
	{
		// What the map holds: a digest of the casters drawn and of the light's projection.
		uint64 Digest = 0;
		bool bValid = false;
	};

	void DrawView(const FSceneViewFamily& Family, const FSceneView& View, const FRenderFlags& Flags, const FGatheredScene& Scene);
	bool RenderShadowMap(const FGatheredScene& Scene, int32 LightIndex, FMatrix44f& OutViewProjection);
	void DrawItems(const TArray<FDrawItem>& Items, bool bTranslucent);
	// Draws one item's section (all its instances).
	void DrawMesh(const FGLMesh& Mesh, const FDrawItem& Item);
	// The variant bits of a material as drawn with the flags (its textures, blending and shading).
	uint32 MaterialVariant(const FResolvedMaterial& Material, const FRenderFlags& Flags, bool bTranslucent);
	// Makes the lit program of the variant current, with the current view's uniforms; null when it
	// does not build (logged once).
	FLitVariant* UseLitVariant(uint32 Variant, bool bDecal);
	void SetMaterialUniforms(FGLProgram& Program, const FResolvedMaterial& Material);
	void BindTextureInput(FGLProgram& Program, const FResolvedTexture& Input, GLint Unit, const char* TransformUniform);
	// Lights, sky, fog and shadow of the current view for a lit program (surfaces or decals).
	void SetSceneUniforms(FGLProgram& Program);
	void DrawDecals();
	void UpdateSkyCapture(const FSceneViewFamily& Family, const FGatheredScene& Scene);
	void PostProcess(const FSceneView& View, const FGatheredScene& Scene, const FRenderFlags& Flags);
	// The clip origin and winding the scene is drawn with, and those the context rests with.
	void UseSceneOrientation();
	void RestoreContextOrientation();
	void ReadTarget(const FTarget& Target, FRenderedImage& OutImage);
	void ReadDepthIntoAlpha(const FSceneViewFamily& Family, FRenderedImage& Image);
	void PresentTexture(GLuint Texture, FIntPoint Size, bool bFlipY);
	void ReadWindow(FRenderedImage& OutImage);

	TUniquePtr<FGLDevice> Device;
	TUniquePtr<FGLResourceCache> Resources;
	TUniquePtr<FGLDynamicRHI> RHI;
	struct FWorldScene
	{
		TWeakObjectPtr<UWorld> World;
		TUniquePtr<FSceneInterface> Scene;
	};
	TArray<FWorldScene> WorldScenes;
	// Custom depth and stencil, and the 1 x 1 textures that stand for them when nothing is marked.
	FTextureRHIRef CustomDepth;
	FTextureRHIRef CustomDepthPlaceholder;
	GLuint CustomDepthFramebuffer = 0;
	// Lit programs by variant (the decal flag in the top bit).
	TMap<uint32, TUniquePtr<FLitVariant>> LitVariants;
	FViewState CurrentView;
	uint64 ViewStamp = 0;
	FGLProgram BackgroundProgram;
	// The post-process pass: with or without grading (bit 0) and the tone curve (bit 1).
	FGLProgram PostPrograms[4];
	FGLProgram PresentProgram;
	// The shadow map's programs: plain and instanced.
	FGLProgram ShadowPrograms[2];
	FShadowCache ShadowCache;
	// The unit box decals are drawn with, and the copy of the scene's depth they read.
	TSharedPtr<const FRenderMeshData> DecalBox;
	GLuint DecalDepth = 0;
	FIntPoint DecalDepthSize = FIntPoint(0, 0);
	GLuint EmptyVertexArray = 0;
	GLuint PresentTextureHandle = 0;
	FIntPoint PresentTextureSize = FIntPoint(0, 0);
	FTarget SceneTarget;
	FTarget PostTarget;
	// The picture at the family's size when r.ScreenPercentage draws the views at another.
	FTarget ScaledTarget;
	FTarget ShadowTarget;
	FSkyCapture SkyCapture;
	bool bCapturingSky = false;
	// The context has the texture units that mirror materials take (through MirrorCubeUnit).
	bool bMirrorUnits = false;
	int64 LastTriangles = 0;
	// Made on the context at the first timed frame; goes before the device does.
	TUniquePtr<FGLFrameTimer> FrameTimer;
	// Made at the first frame with debug lines.
	TUniquePtr<FGLDebugLines> DebugLines;
	int32 FrameCount = 0;
	bool bReportedGLError = false;
	IUIOverlayPainter* UIOverlayPainter = nullptr;
	// The widgets the painter has prepared for the frame being drawn (null: none).
	const FSlateWindowElementList* PreparedOverlay = nullptr;
	// Scenes gathered for the next family drawn (the window's frame, gathered for its digest).
	TArray<FGatheredScene>* GivenScenes = nullptr;
	// What the window shows: the digest of the frame last presented.
	TOptional<uint64> ShownDigest;
	// Counts the sky cube's captures (a new capture changes the pictures that read it).
	uint64 SkyCaptureSerial = 0;
	int32 WindowFramesDrawn = 0;
	int32 WindowFramesKept = 0;
};
