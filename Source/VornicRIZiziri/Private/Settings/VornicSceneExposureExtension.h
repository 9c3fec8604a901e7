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

protected:
	// Only the frames of the game viewport's own viewport.
	bool IsActiveThisFrame_Internal(const FSceneViewExtensionContext& Context) const override;
};
