// A grass generator of the scene: regenerates its grass from the presets it stores.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicGrassGenerator.generated.h"

class AVornicTransformNode;
class UTexture;

// One plant picture of a grass preset.
struct FVornicGrassTextureData
{
	UTexture* Diffuse = nullptr;
	UTexture* Normal = nullptr;
	UTexture* Ambient = nullptr;
	bool bColorVariation = false;
	int32 ImageWidth = 0;
};

// One plant preset: its pictures and how densely it grows.
struct FVornicGrassPresetData
{
	TArray<FVornicGrassTextureData> Textures;
	FString PresetName;
	float Density = 1.0f;
};

UCLASS()
class VORNICRIZIZIRI_API AVornicGrassGenerator : public AActor
{
	GENERATED_BODY()

public:
	// Regenerates the grass from the stored presets.
	void GenerateGrass() { ++NumGenerations; }
	int32 GetNumGenerations() const { return NumGenerations; }

	void SetGeneratorName(const FString& Name) { GeneratorName = Name; }
	const FString& GetGeneratorName() const { return GeneratorName; }
	// Stores what the grass grows from: the overall density, the presets and the surface nodes.
	void SetData(float InDensity, TArray<FVornicGrassPresetData> InPresets, TArray<TWeakObjectPtr<AVornicTransformNode>> InSurfaces)
	{
		Density = InDensity;
		Presets = MoveTemp(InPresets);
		Surfaces = MoveTemp(InSurfaces);
	}

	FString GeneratorName;
	float Density = 0.0f;
	TArray<FVornicGrassPresetData> Presets;
	TArray<TWeakObjectPtr<AVornicTransformNode>> Surfaces;

private:
	int32 NumGenerations = 0;
};
