// The scene view extension that publishes the game viewport's exposure: at the start of each frame
// of the game viewport it reads the pre-exposure of the first view that keeps a state.
#pragma once

#include "CoreMinimal.h"
#include "SceneViewExtension.h"

class FVornicSceneExposureExtension : public FSceneViewExtensionBase
{
public:
	explicit FVornicSceneExposureExtension(const FAutoRegister& AutoRegister) : FSceneViewExtensionBase(AutoRegister) {}

	void BeginRenderViewFamily(FSceneViewFamily& InViewFamily) override;
	// It only reads the exposure a view was drawn with: a frame kept by a window stays right.
	bool ChangesDrawing() const override { return false; }

protected:
	// Only the frames of the game viewport's own viewport.
	bool IsActiveThisFrame_Internal(const FSceneViewExtensionContext& Context) const override;
};
