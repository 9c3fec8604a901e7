// The engine's side of the renderer: what to draw (a view family: the world, one or more views,
// show flags, scene-capture rules) and the renderer slot the Renderer module fills when the process
// draws pictures. Without a renderer (the null renderer, dedicated servers) nothing is drawn.
#pragma once

#include "CoreMinimal.h"
#include "Containers/Set.h"
#include "Math/IntPoint.h"
#include "Math/IntRect.h"
#include "Math/Matrix.h"
#include "RHIResources.h"

class AActor;
class FRenderTarget;
class FSceneViewFamily;
class FViewport;
class UPrimitiveComponent;
class UWorld;
struct FEngineShowFlags;
struct FPostProcessSettings;
struct FViewUniformShaderParameters;
enum ESceneCaptureSource : int;

// A convex volume as planes facing out (a view's frustum).
struct ENGINE_API FConvexVolume
{
	TArray<FPlane> Planes;

	// False only when the sphere or box lies wholly outside one plane.
	bool IntersectSphere(const FVector& Origin, float Radius) const;
	bool IntersectBox(const FVector& Origin, const FVector& Extent) const;
	// The planes of a view-projection (reversed depth, infinite or far plane: left, right, bottom,
	// top and near; the far plane too when the projection has one).
	static FConvexVolume FromViewProjection(const FMatrix& ViewProjection);
};

// The matrices of a view. "Translated" world space is world space moved by the pre-view translation
// (minus the view's origin), which keeps coordinates near the viewer small.
class ENGINE_API FViewMatrices
{
public:
	FViewMatrices() = default;
	FViewMatrices(const FVector& ViewOrigin, const FMatrix& InViewMatrix, const FMatrix& InProjectionMatrix);

	const FMatrix& GetViewMatrix() const { return ViewMatrix; }
	const FMatrix& GetInvViewMatrix() const { return InvViewMatrix; }
	const FMatrix& GetProjectionMatrix() const { return ProjectionMatrix; }
	const FMatrix& GetInvProjectionMatrix() const { return InvProjectionMatrix; }
	// The projection without the temporal anti-aliasing jitter (this renderer never jitters).
	const FMatrix& GetProjectionNoAAMatrix() const { return ProjectionMatrix; }
	FMatrix ComputeProjectionNoAAMatrix() const { return ProjectionMatrix; }
	const FMatrix& GetViewProjectionMatrix() const { return ViewProjectionMatrix; }
	const FMatrix& GetInvViewProjectionMatrix() const { return InvViewProjectionMatrix; }
	// Translated world to view (the view's rotation alone), and on to clip space.
	const FMatrix& GetTranslatedViewMatrix() const { return TranslatedViewMatrix; }
	const FMatrix& GetTranslatedViewProjectionMatrix() const { return TranslatedViewProjectionMatrix; }
	const FMatrix& GetInvTranslatedViewProjectionMatrix() const { return InvTranslatedViewProjectionMatrix; }
	const FVector& GetPreViewTranslation() const { return PreViewTranslation; }
	const FVector& GetViewOrigin() const { return ViewOrigin; }
	FVector2D GetTemporalAAJitter() const { return FVector2D(0.0, 0.0); }
	// The direction the view looks in, in world space.
	FVector GetViewDirection() const { return InvViewMatrix.GetUnitAxis(EAxis::Z); }
	bool IsPerspectiveProjection() const { return ProjectionMatrix.M[3][3] < 1.0; }

private:
	FMatrix ViewMatrix = FMatrix::Identity;
	FMatrix InvViewMatrix = FMatrix::Identity;
	FMatrix ProjectionMatrix = FMatrix::Identity;
	FMatrix InvProjectionMatrix = FMatrix::Identity;
	FMatrix ViewProjectionMatrix = FMatrix::Identity;
	FMatrix InvViewProjectionMatrix = FMatrix::Identity;
	FMatrix TranslatedViewMatrix = FMatrix::Identity;
	FMatrix TranslatedViewProjectionMatrix = FMatrix::Identity;
	FMatrix InvTranslatedViewProjectionMatrix = FMatrix::Identity;
	FVector PreViewTranslation = FVector::ZeroVector;
	FVector ViewOrigin = FVector::ZeroVector;
};

// What a view keeps from one frame to the next (the game viewport's player view keeps one): the
// exposure its last frame was drawn with, which the next frame's extensions read.
class ENGINE_API FSceneViewStateInterface
{
public:
	virtual ~FSceneViewStateInterface() = default;
	// The linear exposure of the view's last drawn frame (1 before any).
	float GetPreExposure() const { return PreExposure; }
	void SetPreExposure(float InPreExposure) { PreExposure = InPreExposure; }

private:
	float PreExposure = 1.f;
};

// One view into the family's target: where it looks from and how it projects.
class ENGINE_API FSceneView
{
public:
	FVector ViewLocation = FVector::ZeroVector;
	FRotator ViewRotation = FRotator::ZeroRotator;
	// View space (X right, Y up, Z forward, as FSceneView::WorldToView gives) to clip space with
	// reversed depth: the near plane has depth 1, infinity depth 0.
	FMatrix ProjectionMatrix;
	// The pixels of the family's target this view covers.
	FIntRect ViewRect;
	// The actor the view belongs to (for owner-only and owner-no-see primitives); may be null.
	const AActor* ViewActor = nullptr;
	// The eye of a stereo pair (0 left, 1 right); INDEX_NONE for a plain view.
	int32 StereoViewIndex = INDEX_NONE;
	// The state kept across frames for this view (the renderer writes its exposure); null: none.
	FSceneViewStateInterface* State = nullptr;

	// Filled by the renderer for the views it draws (what its extensions read) ------------------------

	const FSceneViewFamily* Family = nullptr;
	FViewMatrices ViewMatrices;
	FConvexVolume ViewFrustum;
	// The view rectangle as the view was set up (this renderer does not scale views).
	FIntRect UnscaledViewRect;
	ERHIFeatureLevel::Type FeatureLevel = ERHIFeatureLevel::SM5;
	bool bIsMobileMultiViewEnabled = false;
	// The view's shader parameters (matrices, sizes), for passes that bind "View".
	TUniformBufferRef<FViewUniformShaderParameters> ViewUniformBuffer;

	// World to view space.
	FMatrix GetViewMatrix() const { return WorldToView(ViewLocation, ViewRotation); }
	static FMatrix WorldToView(const FVector& Location, const FRotator& Rotation);
	// A perspective projection with the horizontal field of view over a rectangle of that size.
	static FMatrix MakePerspective(float HorizontalFOVDegrees, FIntPoint Size, float NearPlane);
	// A view of the whole target from a camera.
	static FSceneView Make(const FVector& Location, const FRotator& Rotation, float HorizontalFOVDegrees, FIntPoint TargetSize);
	// Fills ViewMatrices, ViewFrustum and UnscaledViewRect from the location, rotation, projection
	// and rectangle.
	void UpdateViewMatrices();
	ERHIFeatureLevel::Type GetFeatureLevel() const { return FeatureLevel; }
	EShaderPlatform GetShaderPlatform() const { return GetFeatureLevelShaderPlatform(FeatureLevel); }
	bool IsInstancedStereoPass() const { return false; }
	// How a pass that writes every pixel of the view rectangle loads its new target: nothing to
	// keep, as no view here leaves pixels of its rectangle to other passes (no hidden-area mask).
	ERenderTargetLoadAction::Type GetOverwriteLoadAction() const { return ERenderTargetLoadAction::ENoAction; }
};

// The scene of a world, as the renderer draws it.
class ENGINE_API FSceneInterface
{
public:
	explicit FSceneInterface(UWorld* InWorld) : World(InWorld) {}
	virtual ~FSceneInterface() = default;
	UWorld* GetWorld() const { return World; }
	ERHIFeatureLevel::Type GetFeatureLevel() const { return GMaxRHIFeatureLevel; }
	EShaderPlatform GetShaderPlatform() const { return GMaxRHIShaderPlatform; }

private:
	UWorld* World = nullptr;
};

// Everything one render call draws.
class ENGINE_API FSceneViewFamily
{
public:
	UWorld* World = nullptr;
	FIntPoint TargetSize = FIntPoint(0, 0);
	TArray<FSceneView> Views;
	// The viewport the family is drawn for (the game viewport's); null for captures and pictures of
	// no viewport. Extensions learn it through their context.
	FViewport* Viewport = nullptr;
	// The flags the views draw with (a viewport's or a scene capture's); null: the defaults.
	const FEngineShowFlags* EngineShowFlags = nullptr;
	// Laid over the post-process volumes of the world with this weight (a scene capture's or a
	// camera's own settings); null: the volumes alone.
	const FPostProcessSettings* PostProcessOverride = nullptr;
	float PostProcessOverrideWeight = 1.f;
	// Scene captures skip primitives hidden in captures; the others skip capture-only ones.
	bool bIsSceneCapture = false;
	// When set, only these components are drawn.
	bool bUseShowOnlyList = false;
	TSet<const UPrimitiveComponent*> ShowOnlyComponents;
	TSet<const UPrimitiveComponent*> HiddenComponents;
	TSet<const AActor*> HiddenActors;
	// Scene-referred linear colour (no exposure curve, no tone mapping) rather than display colour.
	bool bHDROutput = false;
	// Alpha holds the scene depth (world units from the view; 65504 where nothing was drawn)
	// instead of coverage.
	bool bSceneDepthInAlpha = false;
	// Widgets painted over the finished picture, in its pixels (the game viewport's window); null:
	// none.
	const class FSlateWindowElementList* UIOverlay = nullptr;

	// Filled by the renderer for the families it draws ------------------------------------------------

	// The world's scene (null without a world).
	FSceneInterface* Scene = nullptr;
	// What the picture holds: scene colour in high dynamic range for HDR output, else final colour.
	ESceneCaptureSource SceneCaptureSource = ESceneCaptureSource(2 /* SCS_FinalColorLDR */);
	// The target the family is drawn into when it shows it (null: an sRGB picture).
	const FRenderTarget* RenderTarget = nullptr;

	ERHIFeatureLevel::Type GetFeatureLevel() const { return GMaxRHIFeatureLevel; }
	EShaderPlatform GetShaderPlatform() const { return GMaxRHIShaderPlatform; }
};

// A drawn picture: linear colour, row by row, top row first.
struct ENGINE_API FRenderedImage
{
	FIntPoint Size = FIntPoint(0, 0);
	TArray<FLinearColor> Pixels;

	bool IsValid() const { return Size.X > 0 && Size.Y > 0 && Pixels.Num() == Size.X * Size.Y; }
	const FLinearColor& At(int32 X, int32 Y) const { return Pixels[Y * Size.X + X]; }
	// 8-bit colour, sRGB encoded (or the values as they are when bSRGB is false).
	TArray<FColor> ToColors(bool bSRGB = true) const;
};

class ENGINE_API ISceneRenderer
{
public:
	virtual ~ISceneRenderer() = default;

	// What draws ("OpenGL 4.5 on llvmpipe, surfaceless EGL").
	virtual FString GetDescription() const = 0;
	// Draws the family into a picture of its target size; false (one log line) when it cannot.
	virtual bool RenderToImage(const FSceneViewFamily& Family, FRenderedImage& OutImage) = 0;

	// The window, when there is one ----------------------------------------------------------------

	virtual bool HasWindow() const { return false; }
	virtual FIntPoint GetWindowSize() const { return FIntPoint(0, 0); }
	// Draws the family into the window and shows it; OutShown (when given) receives the picture.
	virtual bool RenderToWindow(const FSceneViewFamily& Family, FRenderedImage* OutShown = nullptr)
	{
		(void)Family;
		(void)OutShown;
		return false;
	}
	// Shows a finished picture in the window (scaled to fit).
	virtual bool PresentImage(const FRenderedImage& Image)
	{
		(void)Image;
		return false;
	}
	// Hands the window's keyboard, mouse and close events to the engine.
	virtual void PumpEvents() {}

	// Frames nobody looks at, and their timing ------------------------------------------------------

	// Draws the family into its target without reading the picture back: a frame drawn for what it
	// costs (an off-screen frame that is measured).
	virtual bool DrawOffScreen(const FSceneViewFamily& Family)
	{
		FRenderedImage Unread;
		return RenderToImage(Family, Unread);
	}
	// The engine marks the start and the end of each frame's drawing (every family of the frame,
	// captures included). GetGPUFrameCycles: the GPU's time between the marks of the latest frame
	// whose result is known, in FPlatformTime::Cycles units; 0 until one is.
	virtual void BeginFrameTiming() {}
	virtual void EndFrameTiming() {}
	virtual uint32 GetGPUFrameCycles() const { return 0; }
};

// Off screen the game viewport draws a frame only for someone who reads it (a screenshot). What
// measures drawn frames (a performance sweep) adds a reader for as long as it measures: every frame
// is then drawn off screen too, into the viewport's target and not read back.
struct ENGINE_API FOffScreenFrameReaders
{
	static void Add();
	static void Remove();
	static bool Any();
};

// The renderer of this process; null: nothing is drawn. Not owned by the engine.
ENGINE_API ISceneRenderer* GetSceneRenderer();
ENGINE_API void SetSceneRenderer(ISceneRenderer* InRenderer);
