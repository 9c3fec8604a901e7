// A grass generator of the scene: scatters plant cards over chosen surface nodes and their
// descendants. Each plant picture is drawn by one instanced component; the line traces that place
// the cards run a fixed number per frame, so a large lawn does not stall one frame.
#pragma once

#include "CoreMinimal.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Engine/Texture.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicGrassGenerator.generated.h"

struct FCollisionQueryParams;
class UMaterial;
class UStaticMesh;

// One plant picture of a grass preset.
USTRUCT()
struct VORNICRIZIZIRI_API FVornicGrassTextureData
{
	GENERATED_BODY()

	UPROPERTY()
	UTexture* Diffuse = nullptr;
	UPROPERTY()
	UTexture* Normal = nullptr;
	UPROPERTY()
	UTexture* Ambient = nullptr;
	UPROPERTY()
	bool bColorVariation = false;
	UPROPERTY()
	int32 ImageWidth = 0;
};

// One plant preset: its pictures and its share (per cent) of the generator's count.
USTRUCT()
struct VORNICRIZIZIRI_API FVornicGrassPresetData
{
	GENERATED_BODY()

	UPROPERTY()
	TArray<FVornicGrassTextureData> Textures;
	UPROPERTY()
	FString PresetName;
	UPROPERTY()
	float Density = 1.0f;

	// Same pictures (diffuse, normal, ambient at every position), same density, names equal
	// ignoring case; colour variation and width are not compared.
	bool operator==(const FVornicGrassPresetData& Other) const;
	bool operator!=(const FVornicGrassPresetData& Other) const { return !(*this == Other); }
};

// The drawing of one preset: one instanced component per picture, in picture order.
USTRUCT()
struct VORNICRIZIZIRI_API FVornicGrassComponent
{
	GENERATED_BODY()

	UPROPERTY()
	TArray<UInstancedStaticMeshComponent*> Objects;
	UPROPERTY()
	FVornicGrassPresetData Preset;
};

UCLASS()
class VORNICRIZIZIRI_API AVornicGrassGenerator : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	AVornicGrassGenerator();

	// Line traces run per frame while grass is still being placed.
	static constexpr int32 TracesPerFrame = 4096;
	// At most this many cards are tried per node and preset, times the preset's share.
	static constexpr double MaxCount = 10000000.0;
	static constexpr double MaxRepresentableAttempts = 1e18;

	// Grows grass from the stored values.
	void GenerateGrass();
	// Stores the values and grows grass from them; nothing at all when either list is empty.
	void GenerateGrass(float InDensity, const TArray<FVornicGrassPresetData>& InPresets, const TArray<TWeakObjectPtr<AVornicTransformNode>>& InParents);
	int32 GetNumGenerations() const { return NumGenerations; }

	void SetGeneratorName(const FString& Name) { GeneratorName = Name; }
	const FString& GetGeneratorName() const { return GeneratorName; }
	// Stores what the grass grows from: the overall density, the presets and the surface nodes.
	void SetData(float InDensity, TArray<FVornicGrassPresetData> InPresets, TArray<TWeakObjectPtr<AVornicTransformNode>> InSurfaces);

	// One drawing per stored preset; a preset already drawn keeps its components.
	void PreparePlants();
	// Queues the cards of one preset on Node and, each with its own box, on its descendants.
	void SpawnGrassPreset(const FVornicGrassPresetData& Preset, AVornicTransformNode* Node);
	// The first drawing of an equal preset; an empty one when there is none.
	FVornicGrassComponent GetPresetComponent(const FVornicGrassPresetData& Preset) const;

	// Runs up to Budget queued traces; the number left afterwards.
	int64 ProcessPendingTraces(int64 Budget);
	int64 GetPendingTraces() const;
	// The attempts made for one node and preset: 0 for a zero or missing picture width.
	int64 CountAttempts(const FVornicGrassPresetData& Preset, const FBox& Box) const;

	void Tick(float DeltaSeconds) override;

	UPROPERTY()
	float Density = 100.0f;
	UPROPERTY()
	TArray<TWeakObjectPtr<AVornicTransformNode>> ParentObjects;
	UPROPERTY()
	TArray<FVornicGrassPresetData> PresetsData;
	UPROPERTY()
	TArray<FVornicGrassComponent> InstancedPlants;

	FString GeneratorName;
	UStaticMesh* PlaneMesh = nullptr;
	UMaterial* GrassMaterial = nullptr;

private:
	// The cards still to try on one node for one preset.
	struct FPendingNode
	{
		TWeakObjectPtr<AVornicTransformNode> Node;
		int32 PlantIndex = INDEX_NONE;
		FBox Box;
		int64 Remaining = 0;
	};
	void TryCard(const FPendingNode& Job, const FCollisionQueryParams& Params);

	TArray<FPendingNode> Pending;
	TArray<TWeakObjectPtr<AActor>> IgnoredNodes;
	int32 NumGenerations = 0;
};
