// Material slots and level-of-detail settings of skinned assets.
#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectPtr.h"
#include "Materials/MaterialInterface.h"
#include "SkinnedAssetCommon.generated.h"

class UMaterialInterface;

USTRUCT(BlueprintType)
struct ENGINE_API FSkeletalMaterial
{
	GENERATED_BODY()

	FSkeletalMaterial() = default;
	FSkeletalMaterial(UMaterialInterface* InMaterial, FName InSlotName = NAME_None) : MaterialInterface(InMaterial), MaterialSlotName(InSlotName), ImportedMaterialSlotName(InSlotName) {}

	UPROPERTY(EditAnywhere)
	TObjectPtr<UMaterialInterface> MaterialInterface = nullptr;
	UPROPERTY(EditAnywhere)
	FName MaterialSlotName;
	UPROPERTY(EditAnywhere)
	FName ImportedMaterialSlotName;
};

USTRUCT()
struct ENGINE_API FSkeletalMeshBuildSettings
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	bool bRecomputeNormals = true;
	UPROPERTY(EditAnywhere)
	bool bRecomputeTangents = true;
	UPROPERTY(EditAnywhere)
	bool bUseMikkTSpace = true;
	UPROPERTY(EditAnywhere)
	bool bUseFullPrecisionUVs = false;
	UPROPERTY(EditAnywhere)
	bool bUseHighPrecisionTangentBasis = false;
	UPROPERTY(EditAnywhere)
	float MorphThresholdPosition = 0.015f;
};

USTRUCT()
struct ENGINE_API FSkeletalMeshOptimizationSettings
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	float NumOfTrianglesPercentage = 1.f;
	UPROPERTY(EditAnywhere)
	float NumOfVertPercentage = 1.f;
	UPROPERTY(EditAnywhere)
	float MaxDeviationPercentage = 0.f;
};

USTRUCT()
struct ENGINE_API FSkeletalMeshLODInfo
{
	GENERATED_BODY()

	// Screen size (radius over distance) below which the next level is drawn.
	UPROPERTY(EditAnywhere)
	float ScreenSize = 1.f;
	UPROPERTY(EditAnywhere)
	float LODHysteresis = 0.f;
	// Section index -> material slot (INDEX_NONE keeps the section's own).
	UPROPERTY(EditAnywhere)
	TArray<int32> LODMaterialMap;
	UPROPERTY(EditAnywhere)
	FSkeletalMeshBuildSettings BuildSettings;
	UPROPERTY(EditAnywhere)
	FSkeletalMeshOptimizationSettings ReductionSettings;
	UPROPERTY(EditAnywhere)
	float MorphTargetPositionErrorTolerance = 20.f;
	UPROPERTY(EditAnywhere)
	bool bAllowCPUAccess = true;
};
