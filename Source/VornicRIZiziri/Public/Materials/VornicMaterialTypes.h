// The material model's types (stored as a 32-bit value), the shader variants a mesh node draws its
// material with, and the record of one used texture slot.
#pragma once

#include "CoreMinimal.h"
#include "VornicMaterialTypes.generated.h"

class UTexture;

UENUM()
enum class EVornicMaterialType : int32
{
	eVornicDefault = 0,
	eVornicGlass = 1,
	eVornicThinGlass = 2,
	eVornicMatte = 3,
	eVornicMetal = 4,
	eVornicShinyMetal = 5,
	eVornicMetallicPaint = 6,
	eVornicMirror = 7,
	eVornicPlastic = 8,
	eVornicThinSSS = 9,
	eVornicVelvet = 10,
	eVornicEmitter = 11,
	eVornicWater = 12,
	eVornicOpenWater = 13,
	eVornicLightBake = 14,
	eVornicVideo = 15,
};

// The shader variant of a mesh node's material: the plain master or its clipping variant.
UENUM()
enum class EVornicShaderType : uint8
{
	ePlain = 0,
	eClipping = 1,
};

// One texture slot that a basic material overrides: the texture, its parameter and the slot's
// offset, scale and strength values in the order offset U, offset V, scale U, scale V, strength.
struct FVornicMaterialTextureInfo
{
	UTexture* Texture = nullptr;
	FName TextureParameter;
	TArray<TPair<FName, float>> ScalarParameters;
};
