// Records of textures, materials and render settings.
#pragma once

#include "CoreMinimal.h"
#include "Engine/Texture2D.h"
#include "Misc/Variant.h"
#include "Readers/VornicLoadedData.h"
#include "Settings/VornicRenderInfo.h"
#include "System/VornicDeviceGraphics.h"
#include "UObject/NameTypes.h"

// An image file decoded into 8-bit BGRA pixels with its CPU mips (level 0 first), or a reference to an
// engine texture that the scene data already holds under FilePath. A cube keeps one level whose bytes
// are its six faces one after another.
struct VORNICRIZIZIRI_API FVornicLoadedTexture : FVornicLoadedData
{
	// TextureKind values.
	enum : int32
	{
		Texture2D = 0,
		TextureCube = 1,
	};

	int32 GetType() const override { return EVornicLoadedKind::Texture; }

	bool bFromSceneData = false;
	// The normalised full path (of the first face for a cube): the cache key and the name the texture
	// is registered under.
	FString FilePath;
	TArray<FTexture2DMipMap> Mips;
	// The pixels are data, not colour (no sRGB).
	bool bLinear = false;
	bool bOpacity = false;
	// The sampled alpha of level 0 spans 8 or more.
	bool bHasAlphaVariation = false;
	int32 TextureKind = Texture2D;
};

using FVornicLoadedTexturePtr = TSharedPtr<FVornicLoadedTexture>;

// A material instance: the master material, the type and the parameters in the order added.
struct VORNICRIZIZIRI_API FVornicLoadedBasicMaterial : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::BasicMaterial; }

	// Appends; an earlier pair of the same name stays.
	void SetExtraParam(const FString& Name, const FVariant& Value) { ExtraParams.Emplace(Name, Value); }

	FString ParentMaterialName;
	int32 MaterialType = 0;
	TArray<TPair<FName, FLinearColor>> VectorParams;
	TArray<TPair<FName, float>> ScalarParams;
	TArray<TPair<FName, FVornicLoadedTexturePtr>> TextureParams;
	// Values of the material model that are not parameters of the master material.
	TArray<TPair<FString, FVariant>> ExtraParams;
};

// A material as a scene object (actor kind 26); the second code tells basic (0) and video (1) apart.
struct VORNICRIZIZIRI_API FVornicLoadedMaterial : FVornicLoadedActorData
{
	int32 GetLoadedActorType() const override { return 26; }
	virtual int32 GetLoadedMaterialType() const { return 0; }

	FString Name;
	// Null for a video material.
	TSharedPtr<FVornicLoadedBasicMaterial> BasicMaterial;
	float Density = 1.0f;
	float Restitution = 0.4f;
	float Friction = 0.5f;
};

// A material that shows a video file or stream.
struct VORNICRIZIZIRI_API FVornicLoadedVideoMaterial : FVornicLoadedMaterial
{
	int32 GetLoadedMaterialType() const override { return 1; }

	// The stream address or the full path of the file.
	FString VideoPath;
	bool bLoop = false;
	bool bPlayOnStart = false;
	FString ParentMaterialName;
	FVornicGUID OriginalMaterialGUID;
	bool bMute = false;
	bool bNotInteractive = false;
	// 0 3D sound, 1 2D sound.
	int32 SoundType = 0;
	float Range = 0.0f;
	bool bEnableOcclusion = false;
};

// The paths of the environment textures read for one render information; the game thread resolves
// them to engine textures.
struct FRenderInfoReadTextures
{
	FString HDRTextureCubePath;
	FString BackgroundTexturePath;
	FString SphericalTexturePath;
};

// A filled render-settings structure.
struct VORNICRIZIZIRI_API FVornicLoadedRenderInfo : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::RenderInfo; }
	FVornicRenderInfo RenderInfo;
};

// The document's GUI permissions; kept in the package, never queued.
struct VORNICRIZIZIRI_API FVornicLoadedPermissionGUISettingData : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::RenderInfo; }
	FVornicPermissionGUISettingData Settings;
};
