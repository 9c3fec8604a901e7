// The level's environment actors (sun, sky light, fog, atmosphere, post-process volume) and their
// components, and the engine's XR system slot.
#include "Atmosphere/AtmosphericFog.h"
#include "Components/AtmosphericFogComponent.h"
#include "Components/DirectionalLightComponent.h"
#include "Components/ExponentialHeightFogComponent.h"
#include "Components/SkyLightComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/DirectionalLight.h"
#include "Engine/ExponentialHeightFog.h"
#include "Engine/Light.h"
#include "Engine/PostProcessVolume.h"
#include "Engine/Scene.h"
#include "Engine/SkyLight.h"
#include "Engine/StaticMeshActor.h"
#include "Engine/TextureCube.h"
#include "GameFramework/Info.h"
#include "IXRTrackingSystem.h"

// Returns the slot itself by reference, so a caller installs or clears the tracking system by
// assigning to the result. The static is built on the first call and starts out null, so readers
// must test it. ESPMode::ThreadSafe covers the reference count, not assignments to this shared
// slot.
TSharedPtr<IXRTrackingSystem, ESPMode::ThreadSafe>& GetEngineXRSystem()
{
	static TSharedPtr<IXRTrackingSystem, ESPMode::ThreadSafe> System;
	return System;
}

// ---- Actors

AInfo::AInfo()
{
	// Subclasses inherit this, so one that needs a tick has to set the flag again in its own
	// constructor.
	PrimaryActorTick.bCanEverTick = false;
}

// Leaves LightComponent for a subclass to create, as ADirectionalLight does; that is why the
// methods below test it first.
ALight::ALight()
{
}

// Switches the light through its component's visibility; without a component the call does
// nothing.
void ALight::SetEnabled(bool bSetEnabled)
{
	if (LightComponent)
	{
		LightComponent->SetVisibility(bSetEnabled);
	}
}

// Reads the flag that SetEnabled changes. A light without a component counts as disabled.
bool ALight::IsEnabled() const
{
	return LightComponent && LightComponent->GetVisibleFlag();
}

ADirectionalLight::ADirectionalLight()
{
	// The typed local lets one object serve as both the light component and the root, so moving or
	// turning the actor moves or turns the light.
	UDirectionalLightComponent* Directional = CreateDefaultSubobject<UDirectionalLightComponent>(TEXT("LightComponent0"));
	LightComponent = Directional;
	SetRootComponent(Directional);
}

ASkyLight::ASkyLight()
{
	LightComponent = CreateDefaultSubobject<USkyLightComponent>(TEXT("SkyLightComponent0"));
	SetRootComponent(LightComponent);
}

AExponentialHeightFog::AExponentialHeightFog()
{
	Component = CreateDefaultSubobject<UExponentialHeightFogComponent>(TEXT("HeightFogComponent0"));
	SetRootComponent(Component);
}

AAtmosphericFog::AAtmosphericFog()
{
	AtmosphericFogComponent = CreateDefaultSubobject<UAtmosphericFogComponent>(TEXT("AtmosphericFogComponent0"));
	SetRootComponent(AtmosphericFogComponent);
}

AStaticMeshActor::AStaticMeshActor()
{
	StaticMeshComponent = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("StaticMeshComponent0"));
	SetRootComponent(StaticMeshComponent);
}

// A new volume is enabled but not unbound.
APostProcessVolume::APostProcessVolume() : bEnabled(1), bUnbound(0)
{
	// A plain scene component is enough here: it gives the volume a transform and draws nothing.
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("RootComponent0")));
}

void APostProcessVolume::AddOrUpdateBlendable(UObject* InBlendableObject, float InWeight)
{
	Settings.AddBlendable(InBlendableObject, InWeight);
}

// ---- Post-process settings

FPostProcessSettings::FPostProcessSettings()
	: bOverride_AutoExposureMethod(0)
	, bOverride_AutoExposureBias(0)
	, bOverride_ColorSaturation(0)
	, bOverride_ColorContrast(0)
	, bOverride_ColorGain(0)
	, bOverride_WhiteTemp(0)
	, bOverride_WhiteTint(0)
	, bOverride_AmbientOcclusionIntensity(0)
	, bOverride_AmbientOcclusionRadius(0)
	, bOverride_ScreenSpaceReflectionQuality(0)
	, bOverride_MotionBlurAmount(0)
	, bOverride_AutoExposureMinBrightness(0)
	, bOverride_AutoExposureMaxBrightness(0)
	, bOverride_ColorGamma(0)
	, bOverride_AmbientCubemapTint(0)
	, bOverride_AmbientCubemapIntensity(0)
{
}

void FPostProcessSettings::AddBlendable(UObject* InBlendableObject, float InWeight)
{
	if (InBlendableObject == nullptr)
	{
		return;
	}
	bool bFound = false;
	// The loop runs on after a match, so if the array already holds duplicates they all get the
	// new weight.
	for (FWeightedBlendable& Entry : WeightedBlendables.Array)
	{
		if (Entry.Object == InBlendableObject)
		{
			Entry.Weight = InWeight;
			bFound = true;
		}
	}
	if (!bFound)
	{
		WeightedBlendables.Array.Add(FWeightedBlendable{InWeight, InBlendableObject});
	}
}

// Drops all entries for the object, duplicates included; an object that was never added changes
// nothing.
void FPostProcessSettings::RemoveBlendable(UObject* InBlendableObject)
{
	WeightedBlendables.Array.RemoveAll([InBlendableObject](const FWeightedBlendable& Entry) { return Entry.Object == InBlendableObject; });
}

// ---- Components

USkyLightComponent::USkyLightComponent() : bLowerHemisphereIsBlack(1)
{
	Intensity = 1.f;
}

void USkyLightComponent::SetIntensity(float NewIntensity)
{
	// Negative input becomes 0, so -2 turns the light's contribution off instead of subtracting
	// light.
	Intensity = FMath::Max(0.f, NewIntensity);
	MarkRenderStateDirty();
}

void USkyLightComponent::SetLightColor(FLinearColor NewLightColor)
{
	// The color is kept as 8-bit sRGB, so channels above 1 are cut off; extra brightness belongs
	// in Intensity.
	LightColor = NewLightColor.ToFColor(true);
	MarkRenderStateDirty();
}

void USkyLightComponent::SetCubemap(UTextureCube* NewCubemap)
{
	// Setting the same cubemap again returns before anything is marked, which spares a needless
	// render update and recapture.
	if (Cubemap == NewCubemap)
	{
		return;
	}
	Cubemap = NewCubemap;
	MarkRenderStateDirty();
	// Only a sky light that takes its source from a specified cubemap needs a new capture. With
	// another source type the cubemap is just stored.
	if (SourceType == SLS_SpecifiedCubemap)
	{
		SetCaptureIsDirty();
	}
}

// Turning the cubemap changes what is captured from it, so this follows the same rule as
// SetCubemap, but without the test for an unchanged value.
void USkyLightComponent::SetSourceCubemapAngle(float NewValue)
{
	SourceCubemapAngle = NewValue;
	MarkRenderStateDirty();
	if (SourceType == SLS_SpecifiedCubemap)
	{
		SetCaptureIsDirty();
	}
}

void USkyLightComponent::SetLowerHemisphereColor(const FLinearColor& InLowerHemisphereColor)
{
	LowerHemisphereColor = InLowerHemisphereColor;
	MarkRenderStateDirty();
}

// Reads and clears the flag in one go: several changes before a call yield one true, and the next
// call returns false. It therefore suits a single consumer; a second one would miss the request.
bool USkyLightComponent::ConsumeCaptureDirty()
{
	const bool bWasDirty = bCaptureDirty;
	bCaptureDirty = false;
	return bWasDirty;
}

UExponentialHeightFogComponent::UExponentialHeightFogComponent()
{
}

void UExponentialHeightFogComponent::SetFogDensity(float Value)
{
	FogDensity = FMath::Max(0.f, Value);
	MarkRenderStateDirty();
}

void UExponentialHeightFogComponent::SetFogInscatteringColor(FLinearColor Value)
{
	// Stored as a linear color without conversion to 8 bits, so components above 1 survive.
	FogInscatteringLuminance = Value;
	MarkRenderStateDirty();
}

void UExponentialHeightFogComponent::SetStartDistance(float Value)
{
	// Not limited, unlike the density, falloff and cutoff setters, which raise negative input to
	// 0.
	StartDistance = Value;
	MarkRenderStateDirty();
}

void UExponentialHeightFogComponent::SetFogHeightFalloff(float Value)
{
	FogHeightFalloff = FMath::Max(0.f, Value);
	MarkRenderStateDirty();
}

void UExponentialHeightFogComponent::SetFogMaxOpacity(float Value)
{
	// Opacity is a fraction: 1.5 is stored as 1 and -0.2 as 0.
	FogMaxOpacity = FMath::Clamp(Value, 0.f, 1.f);
	MarkRenderStateDirty();
}

void UExponentialHeightFogComponent::SetFogCutoffDistance(float Value)
{
	FogCutoffDistance = FMath::Max(0.f, Value);
	MarkRenderStateDirty();
}

UAtmosphericFogComponent::UAtmosphericFogComponent()
{
}

void UAtmosphericFogComponent::SetSunMultiplier(float NewSunMultiplier)
{
	SunMultiplier = NewSunMultiplier;
	MarkRenderStateDirty();
}

void UAtmosphericFogComponent::SetFogMultiplier(float NewFogMultiplier)
{
	FogMultiplier = NewFogMultiplier;
	MarkRenderStateDirty();
}

void UAtmosphericFogComponent::SetDensityMultiplier(float NewDensityMultiplier)
{
	// Of this component's four setters only this one limits its input; the sun and fog multipliers
	// and the density offset may go negative.
	DensityMultiplier = FMath::Max(0.f, NewDensityMultiplier);
	MarkRenderStateDirty();
}

void UAtmosphericFogComponent::SetDensityOffset(float NewDensityOffset)
{
	DensityOffset = NewDensityOffset;
	MarkRenderStateDirty();
}
