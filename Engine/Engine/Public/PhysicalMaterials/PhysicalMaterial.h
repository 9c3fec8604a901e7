// UPhysicalMaterial: the physical surface values a material gives the bodies that use it.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "PhysicalMaterial.generated.h"

UCLASS(BlueprintType)
class ENGINE_API UPhysicalMaterial : public UObject
{
	GENERATED_BODY()
public:
	// Grams per cubic centimetre.
	UPROPERTY(EditAnywhere)
	float Density = 1.0f;
	UPROPERTY(EditAnywhere)
	float Friction = 0.7f;
	UPROPERTY(EditAnywhere)
	float Restitution = 0.3f;
};
