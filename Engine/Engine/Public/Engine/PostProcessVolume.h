// APostProcessVolume: post-process settings that apply inside the volume's bounds, or everywhere
// when it is unbound. Among overlapping volumes a higher Priority wins.
#pragma once

#include "CoreMinimal.h"
#include "Engine/Scene.h"
#include "GameFramework/Actor.h"
#include "PostProcessVolume.generated.h"

UCLASS()
class ENGINE_API APostProcessVolume : public AActor
{
	GENERATED_BODY()
public:
	APostProcessVolume();

	UPROPERTY(EditAnywhere)
	FPostProcessSettings Settings;
	UPROPERTY(EditAnywhere)
	float Priority = 0.f;
	// Distance over which the settings blend in around the bounds.
	UPROPERTY(EditAnywhere)
	float BlendRadius = 100.f;
	UPROPERTY(EditAnywhere)
	float BlendWeight = 1.f;
	UPROPERTY(EditAnywhere)
	uint8 bEnabled : 1;
	// The settings apply in the whole world, not only inside the volume.
	UPROPERTY(EditAnywhere)
	uint8 bUnbound : 1;

	// Adds a blendable to the settings, or sets the weight of the one already there.
	void AddOrUpdateBlendable(UObject* InBlendableObject, float InWeight = 1.0f);
};
