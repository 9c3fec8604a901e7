// Texture settings kept as data: compression, filtering, addressing and groups.
#pragma once

#include "CoreMinimal.h"
#include "Containers/EnumAsByte.h"
#include "TextureDefines.generated.h"

UENUM()
enum TextureCompressionSettings : int
{
	TC_Default UMETA(DisplayName = "Default (DXT1/5, BC1/3 on DX11)"),
	TC_Normalmap UMETA(DisplayName = "Normalmap (DXT5, BC5 on DX11)"),
	TC_Masks UMETA(DisplayName = "Masks (no sRGB)"),
	TC_Grayscale UMETA(DisplayName = "Grayscale (G8/16, RGB8 sRGB)"),
	TC_Displacementmap UMETA(DisplayName = "Displacementmap (G8/16)"),
	TC_VectorDisplacementmap UMETA(DisplayName = "VectorDisplacementmap (RGBA8)"),
	TC_HDR UMETA(DisplayName = "HDR (RGBA16F, no sRGB)"),
	TC_EditorIcon UMETA(DisplayName = "UserInterface2D (RGBA)"),
	TC_Alpha UMETA(DisplayName = "Alpha (no sRGB, BC4 on DX11)"),
	TC_DistanceFieldFont UMETA(DisplayName = "DistanceFieldFont (G8)"),
	TC_HDR_Compressed UMETA(DisplayName = "HDR Compressed (RGB, BC6H, DX11)"),
	TC_BC7 UMETA(DisplayName = "BC7 (DX11, optional A)"),
	TC_HalfFloat UMETA(DisplayName = "Half Float (R16F)"),
	TC_MAX UMETA(Hidden),
};

UENUM()
enum TextureFilter : int
{
	TF_Nearest UMETA(DisplayName = "Nearest"),
	TF_Bilinear UMETA(DisplayName = "Bi-linear"),
	TF_Trilinear UMETA(DisplayName = "Tri-linear"),
	TF_Default UMETA(DisplayName = "Default (from Texture Group)"),
	TF_MAX UMETA(Hidden),
};

UENUM()
enum TextureAddress : int
{
	TA_Wrap UMETA(DisplayName = "Wrap"),
	TA_Clamp UMETA(DisplayName = "Clamp"),
	TA_Mirror UMETA(DisplayName = "Mirror"),
	TA_MAX UMETA(Hidden),
};

UENUM()
enum TextureGroup : int
{
	TEXTUREGROUP_World,
	TEXTUREGROUP_WorldNormalMap,
	TEXTUREGROUP_WorldSpecular,
	TEXTUREGROUP_Character,
	TEXTUREGROUP_CharacterNormalMap,
	TEXTUREGROUP_CharacterSpecular,
	TEXTUREGROUP_Weapon,
	TEXTUREGROUP_WeaponNormalMap,
	TEXTUREGROUP_WeaponSpecular,
	TEXTUREGROUP_Vehicle,
	TEXTUREGROUP_VehicleNormalMap,
	TEXTUREGROUP_VehicleSpecular,
	TEXTUREGROUP_Cinematic,
	TEXTUREGROUP_Effects,
	TEXTUREGROUP_EffectsNotFiltered,
	TEXTUREGROUP_Skybox,
	TEXTUREGROUP_UI,
	TEXTUREGROUP_Lightmap,
	TEXTUREGROUP_RenderTarget,
	TEXTUREGROUP_MobileFlattened,
	TEXTUREGROUP_ProcBuilding_Face,
	TEXTUREGROUP_ProcBuilding_LightMap,
	TEXTUREGROUP_Shadowmap,
	TEXTUREGROUP_ColorLookupTable,
	TEXTUREGROUP_Terrain_Heightmap,
	TEXTUREGROUP_Terrain_Weightmap,
	TEXTUREGROUP_Bokeh,
	TEXTUREGROUP_IESLightProfile,
	TEXTUREGROUP_Pixels2D,
	TEXTUREGROUP_MAX UMETA(Hidden),
};

UENUM()
enum TextureMipGenSettings : int
{
	TMGS_FromTextureGroup,
	TMGS_SimpleAverage,
	TMGS_Sharpen0,
	TMGS_NoMipmaps,
	TMGS_LeaveExistingMips,
	TMGS_MAX UMETA(Hidden),
};
