// A particle emitter of the scene (fire, smoke, shower, spark, steam) with its named particle
// parameters.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicEmitterNode.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicEmitterNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	// Type: 1 fire, 2 smoke, 3 shower, 4 spark, 5 steam; bLegacy picks the old shower look.
	void SetParticleSystem(int32 InType, const FString& InPreset, bool bInLegacy)
	{
		ParticleType = InType;
		Preset = InPreset;
		bLegacy = bInLegacy;
	}
	void SetSmokeEnabled(bool bEnabled) { bSmokeEnabled = bEnabled; }
	void SetParticleParameter(FName Name, float Value) { FloatParameters.Add(Name, Value); }
	void SetParticleParameter(FName Name, FVector Value) { VectorParameters.Add(Name, Value); }
	void SetParticleParameter(FName Name, FLinearColor Value) { ColorParameters.Add(Name, Value); }

	int32 ParticleType = 0;
	FString Preset;
	bool bLegacy = false;
	bool bSmokeEnabled = false;
	TMap<FName, float> FloatParameters;
	TMap<FName, FVector> VectorParameters;
	TMap<FName, FLinearColor> ColorParameters;
};
