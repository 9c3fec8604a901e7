// Conversions of engine lights: their JSON form, which brings late joiners up to date.
#pragma once

#include "CoreMinimal.h"
#include "Templates/SharedPointer.h"

class FJsonObject;
class ULightComponent;

class VORNICRIZIZIRI_API FVornicLightUtils
{
public:
	// "LightType" ("Point", "Spot", "Rect" or "Directional"), "LightColor" ({"R","G","B","A"}),
	// "LightPower", "bCastShadows" and the values of the light's type; null without a light.
	static TSharedPtr<FJsonObject> ToJsonObject(const ULightComponent* Light);
};
