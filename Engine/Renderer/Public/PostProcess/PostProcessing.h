// What the hooks before post-processing receive: the scene's textures.
#pragma once

#include "CoreMinimal.h"
#include "SceneTextureParameters.h"

struct FPostProcessingInputs
{
	TRDGUniformBufferRef<FSceneTextureUniformParameters> SceneTextures;
	// The mobile path's (never filled here).
	TRDGUniformBufferRef<FMobileSceneTextureUniformParameters> MobileSceneTextures;
	// The family's output texture.
	FRDGTextureRef ViewFamilyTexture = nullptr;
};
