// What a pass run after a post-processing pass receives: the pass's output as scene colour, an
// optional output to draw into, and the scene's textures.
#pragma once

#include "CoreMinimal.h"
#include "SceneTextureParameters.h"
#include "ScreenPass.h"

enum class EPostProcessMaterialInput : uint32
{
	SceneColor = 0,
	SeparateTranslucency = 1,
	CombinedBloom = 2,
	PreTonemapHDRColor = 3,
	PostTonemapHDRColor = 4,
	Velocity = 5,
};
constexpr uint32 kPostProcessMaterialInputCountMax = 6;

struct FPostProcessMaterialInputs
{
	void SetInput(EPostProcessMaterialInput Input, FScreenPassTexture Texture) { Textures[uint32(Input)] = Texture; }
	FScreenPassTexture GetInput(EPostProcessMaterialInput Input) const { return Textures[uint32(Input)]; }
	// The scene colour unchanged, for a pass that has nothing to do.
	FScreenPassTexture ReturnUntouchedSceneColorForPostProcessing(FRDGBuilder& GraphBuilder) const
	{
		(void)GraphBuilder;
		return GetInput(EPostProcessMaterialInput::SceneColor);
	}

	FScreenPassTexture Textures[kPostProcessMaterialInputCountMax];
	// When set, the pass draws its result here (this renderer leaves it empty: passes draw into
	// the scene colour or a texture of their own and return it).
	FScreenPassRenderTarget OverrideOutput;
	FSceneTextureShaderParameters SceneTextures;
	bool bFlipYAxis = false;
	bool bAllowSceneColorInputAsOutput = true;
};
