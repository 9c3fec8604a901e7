// IStereoRendering: a device that makes the engine draw each frame as two views (one per eye),
// places and projects them, and puts the result on the window's back buffer. The engine keeps one
// installed device per process; without one it renders mono.
#pragma once

#include "CoreMinimal.h"
#include "Math/Matrix.h"
#include "Math/Rotator.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "Templates/SharedPointer.h"

class FRDGBuilder;
class FRDGTexture;
class FSceneView;
class IStereoLayers;
class IStereoRenderTargetManager;
class UCanvas;

// The view index of the mono (non-stereo) view.
constexpr int32 INDEX_MONO_VIEW = -1;

class ENGINE_API IStereoRendering
{
public:
	virtual ~IStereoRendering() = default;

	virtual bool IsStereoEnabled() const = 0;
	// Switches stereo drawing; returns the state now in force.
	virtual bool EnableStereo(bool bStereo = true) = 0;
	// Narrows the full view rectangle to the part that view ViewIndex covers.
	virtual void AdjustViewRect(int32 ViewIndex, int32& X, int32& Y, uint32& SizeX, uint32& SizeY) const = 0;
	// Moves the camera of view ViewIndex to its eye; WorldToMeters is the world's unit scale.
	virtual void CalculateStereoViewOffset(const int32 ViewIndex, FRotator& ViewRotation, const float WorldToMeters, FVector& ViewLocation) = 0;
	virtual FMatrix GetStereoProjectionMatrix(const int32 ViewIndex) const = 0;
	virtual void InitCanvasFromView(FSceneView* InView, UCanvas* Canvas)
	{
		(void)InView;
		(void)Canvas;
	}
	// Render thread: copies the drawn views (SrcTexture) to the window's back buffer.
	virtual void RenderTexture_RenderThread(FRDGBuilder& GraphBuilder, FRDGTexture* BackBuffer, FRDGTexture* SrcTexture, FVector2D WindowSize) const
	{
		(void)GraphBuilder;
		(void)BackBuffer;
		(void)SrcTexture;
		(void)WindowSize;
	}
	virtual IStereoRenderTargetManager* GetRenderTargetManager() { return nullptr; }
	// The device's stereo layers; null when it offers none.
	virtual IStereoLayers* GetStereoLayers() { return nullptr; }
	// Number of views the device draws.
	virtual int32 GetDesiredNumberOfViews(bool bStereoRequested) const { return bStereoRequested ? 2 : 1; }
};

// The engine's installed stereo rendering device (GEngine->StereoRenderingDevice); null: mono.
ENGINE_API TSharedPtr<IStereoRendering, ESPMode::ThreadSafe>& GetEngineStereoRenderingDevice();

// The engine's near clipping plane in world units (centimetres).
extern ENGINE_API float GNearClippingPlane;
