// FEngineShowFlags: which kinds of things a view draws (fog, sky lighting, post-processing, meshes,
// debug overlays, ...). One table names every flag and its default in a game view; each flag has a
// Set<Name>/Get<Name> pair and an index for the by-name functions and the "show" console command.
#pragma once

#include "CoreMinimal.h"

// X(Name, DefaultInGame)
#define VORNIC_ENGINE_SHOW_FLAGS(X) \
	X(AmbientCubemap, true) \
	X(AmbientOcclusion, true) \
	X(AntiAliasing, true) \
	X(Atmosphere, true) \
	X(Bloom, true) \
	X(BSP, true) \
	X(Bounds, false) \
	X(Cloud, true) \
	X(Collision, false) \
	X(ContactShadows, true) \
	X(Decals, true) \
	X(DepthOfField, true) \
	X(DirectionalLights, true) \
	X(DirectLighting, true) \
	X(DistanceFieldAO, true) \
	X(DynamicShadows, true) \
	X(Game, true) \
	X(GlobalIllumination, true) \
	X(Grain, true) \
	X(Grass, true) \
	X(HMDDistortion, true) \
	X(IndirectLightingCache, true) \
	X(InstancedFoliage, true) \
	X(InstancedGrass, true) \
	X(InstancedStaticMeshes, true) \
	X(Landscape, true) \
	X(LensFlares, true) \
	X(LightFunctions, true) \
	X(Lighting, true) \
	X(LocalExposure, true) \
	X(LumenGlobalIllumination, true) \
	X(LumenReflections, true) \
	X(MotionBlur, true) \
	X(Niagara, true) \
	X(Paper2DSprites, true) \
	X(Particles, true) \
	X(PointLights, true) \
	X(PostProcessing, true) \
	X(ReflectionEnvironment, true) \
	X(Refraction, true) \
	X(Rendering, true) \
	X(ScreenSpaceReflections, true) \
	X(SkeletalMeshes, true) \
	X(SkyLighting, true) \
	X(Specular, true) \
	X(SpotLights, true) \
	X(StaticMeshes, true) \
	X(Tonemapper, true) \
	X(Translucency, true) \
	X(Vignette, true) \
	X(VolumetricFog, true) \
	X(VolumetricLightmap, true) \
	X(Wireframe, false) \
	X(EyeAdaptation, true) \
	X(Fog, true) \
	X(ColorGrading, true) \
	X(TemporalAA, true) \
	X(TextRender, true) \
	X(Widgets, true) \
	X(Splines, true)

enum EShowFlagInitMode
{
	ESFIM_Game,
	ESFIM_Editor,
	ESFIM_All0,
};

struct ENGINE_API FEngineShowFlags
{
public:
	enum EShowFlag : uint32
	{
#define VORNIC_SHOW_FLAG_INDEX(Name, Default) SF_##Name,
		VORNIC_ENGINE_SHOW_FLAGS(VORNIC_SHOW_FLAG_INDEX)
#undef VORNIC_SHOW_FLAG_INDEX
		SF_Count
	};

	explicit FEngineShowFlags(EShowFlagInitMode InitMode = ESFIM_Game);

#define VORNIC_SHOW_FLAG_ACCESS(Name, Default) \
	void Set##Name(bool bValue) { Flags[SF_##Name] = bValue; } \
	bool Get##Name() const { return Flags[SF_##Name]; }
	VORNIC_ENGINE_SHOW_FLAGS(VORNIC_SHOW_FLAG_ACCESS)
#undef VORNIC_SHOW_FLAG_ACCESS

	// The index of a flag by its name (case-insensitive), INDEX_NONE when there is none.
	static int32 FindIndexByName(const TCHAR* Name);
	static FString FindNameByIndex(uint32 Index);
	static constexpr uint32 Num() { return SF_Count; }

	void SetSingleFlag(uint32 Index, bool bValue);
	bool GetSingleFlag(uint32 Index) const { return Index < SF_Count ? Flags[Index] : false; }

	// "Fog=0,SkyLighting=1,..." with every flag.
	FString ToString() const;
	// Applies "Name=0|1" pairs separated by commas; false (nothing changed) for an unknown name.
	bool SetFromString(const TCHAR* Text);

	bool operator==(const FEngineShowFlags& Other) const;
	bool operator!=(const FEngineShowFlags& Other) const { return !(*this == Other); }

private:
	bool Flags[SF_Count];
};
