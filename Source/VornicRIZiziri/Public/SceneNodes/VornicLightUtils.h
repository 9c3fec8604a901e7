// The JSON form of engine lights, which brings clients that join late up to date: the common keys
// "LightType", "LightColor", "LightPower", "bCastShadows", and "PointLight", "IESLight" or
// "SpotLight" by type.
#pragma once

#include "CoreMinimal.h"
#include "Templates/SharedPointer.h"

class FJsonObject;
class ULightComponent;
class UObject;
class UVornicData;

class VORNICRIZIZIRI_API FVornicLightUtils
{
public:
	// "Directional", "Point", "Spot", "Rect" for the engine types 0-3, else empty.
	static FString GetLightTypeName(int32 Type);
	static TSharedPtr<FJsonObject> ColorToJson(const FLinearColor& Color);
	// Null without a light, or for a point-typed light that is no point light component.
	static TSharedPtr<FJsonObject> ToJsonObject(const ULightComponent* Light);
	static void WritePointLight(const TSharedPtr<FJsonObject>& Json, const ULightComponent* Light);
	static void WriteSpotLight(const TSharedPtr<FJsonObject>& Json, const ULightComponent* Light);
	// Needs the light's world to be a viewer world with its scene data (the profile's file name).
	static void WriteIESLight(const TSharedPtr<FJsonObject>& Json, const ULightComponent* Light);

	// A new, unregistered light in Outer built from the JSON form; null when an input is missing.
	// Unknown "LightType" texts give a point light.
	static ULightComponent* FromJsonObject(const TSharedPtr<FJsonObject>& Json, UVornicData* SceneData, UObject* Outer);
	static void ReadPointLight(const TSharedPtr<FJsonObject>& Json, ULightComponent* Light, UVornicData* SceneData);
	static void ReadSpotLight(const TSharedPtr<FJsonObject>& Json, ULightComponent* Light, UVornicData* SceneData);
	static void ReadIESLight(const TSharedPtr<FJsonObject>& Json, ULightComponent* Light, UVornicData* SceneData);
};
