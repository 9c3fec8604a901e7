// IStereoRenderTargetManager: how a stereo device sizes and owns the render target the views are
// drawn into. Every operation has a neutral default.
#pragma once

#include "CoreMinimal.h"

class FViewport;
class SViewport;

class ENGINE_API IStereoRenderTargetManager
{
public:
	virtual ~IStereoRenderTargetManager() = default;

	// True when the views go to a target of the device's size rather than the window's back buffer.
	virtual bool ShouldUseSeparateRenderTarget() const { return false; }
	// Called when the viewport is (re)created or resized.
	virtual void UpdateViewport(bool bUseSeparateRenderTarget, const FViewport& Viewport, SViewport* ViewportWidget = nullptr)
	{
		(void)bUseSeparateRenderTarget;
		(void)Viewport;
		(void)ViewportWidget;
	}
	// The size of the separate render target for this viewport.
	virtual void CalculateRenderTargetSize(const FViewport& Viewport, uint32& InOutSizeX, uint32& InOutSizeY)
	{
		(void)Viewport;
		(void)InOutSizeX;
		(void)InOutSizeY;
	}
	// True when the separate render target must be made again for this viewport.
	virtual bool NeedReAllocateViewportRenderTarget(const FViewport& Viewport)
	{
		(void)Viewport;
		return false;
	}
};
