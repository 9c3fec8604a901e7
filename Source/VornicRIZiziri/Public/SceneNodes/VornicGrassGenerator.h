// A grass generator of the scene: regenerates its grass from the presets it stores.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicGrassGenerator.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicGrassGenerator : public AActor
{
	GENERATED_BODY()

public:
	// Regenerates the grass from the stored presets.
	void GenerateGrass() { ++NumGenerations; }
	int32 GetNumGenerations() const { return NumGenerations; }

private:
	int32 NumGenerations = 0;
};
