// The material model's types, stored as a 32-bit value.
#pragma once

#include "CoreMinimal.h"
#include "VornicMaterialTypes.generated.h"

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
