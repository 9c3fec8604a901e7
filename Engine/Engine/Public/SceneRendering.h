// The engine's side of the renderer: what to draw (a view family: the world, one or more views,
// show flags, scene-capture rules) and the renderer slot the Renderer module fills when the process
// draws pictures. Without a renderer (the null renderer, dedicated servers) nothing is drawn.
#pragma once

#include "CoreMinimal.h"
#include "Containers/Set.h"
#include "Math/IntPoint.h"
#include "Math/IntRect.h"
#include "Math/Matrix.h"

class AActor;
class UPrimitiveComponent;
class UWorld;
struct FEngineShowFlags;
struct FPostProcessSettings;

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

	// World to view space.
	FMatrix GetViewMatrix() const { return WorldToView(ViewLocation, ViewRotation); }
	static FMatrix WorldToView(const FVector& Location, const FRotator& Rotation);
	// A perspective projection with the horizontal field of view over a rectangle of that size.
	static FMatrix MakePerspective(float HorizontalFOVDegrees, FIntPoint Size, float NearPlane);
	// A view of the whole target from a camera.
	static FSceneView Make(const FVector& Location, const FRotator& Rotation, float HorizontalFOVDegrees, FIntPoint TargetSize);
};

// Everything one render call draws.
class ENGINE_API FSceneViewFamily
{
public:
	UWorld* World = nullptr;
	FIntPoint TargetSize = FIntPoint(0, 0);
	TArray<FSceneView> Views;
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
};

// The renderer of this process; null: nothing is drawn. Not owned by the engine.
ENGINE_API ISceneRenderer* GetSceneRenderer();
ENGINE_API void SetSceneRenderer(ISceneRenderer* InRenderer);
