// Records of the shared lights of a scene graph: the light object and the description of its engine
// light component.
#pragma once

#include "CoreMinimal.h"
#include "Readers/VornicLoadedData.h"

// What the game thread makes the engine light component from.
struct VORNICRIZIZIRI_API FVornicLoadedBasicLight : FVornicLoadedData
{
	// LightType values.
	enum : int32
	{
		None = 0,
		Area = 1,
		Directional = 2,
		IESProfile = 3,
		Point = 4,
		Spot = 5,
	};

	int32 GetType() const override { return EVornicLoadedKind::BasicLight; }

	int32 LightType = None;
	FLinearColor LightColor = FLinearColor(0, 0, 0, 0);
	float Intensity = 0.0f;
	bool bCastShadows = false;
	// Orientation of the component relative to its node.
	FQuat Rotation = FQuat::Identity;
	float AttenuationRadius = 0.0f;
	// Spot lights, degrees.
	double OuterConeAngle = 0.0;
	double InnerConeAngle = 0.0;
	FString IESProfilePath;
	float IESBrightnessScale = 0.0f;
};

// A shared light (its FVornicLight travels in the reference); queued after its basic light.
struct VORNICRIZIZIRI_API FVornicLoadedLight : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::Light; }
	TSharedPtr<FVornicLoadedBasicLight> BasicLight;
};
