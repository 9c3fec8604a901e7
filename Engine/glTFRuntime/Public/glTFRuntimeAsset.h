// UglTFRuntimeAsset: a loaded glTF file as an engine object: its nodes and the meshes built from it.
#pragma once

#include "CoreMinimal.h"
#include "Engine/SkeletalMesh.h"
#include "Engine/StaticMesh.h"
#include "UObject/Object.h"
#include "glTFRuntimeParser.h"
#include "glTFRuntimeAsset.generated.h"

UCLASS(BlueprintType)
class GLTFRUNTIME_API UglTFRuntimeAsset : public UObject
{
	GENERATED_BODY()
public:
	bool SetParser(TSharedRef<FglTFRuntimeParser> InParser);
	TSharedPtr<FglTFRuntimeParser> GetParser() const { return Parser; }

	UFUNCTION(BlueprintCallable)
	TArray<FglTFRuntimeNode> GetNodes();
	UFUNCTION(BlueprintCallable)
	bool GetNode(int32 NodeIndex, FglTFRuntimeNode& Node);
	UFUNCTION(BlueprintCallable)
	USkeletalMesh* LoadSkeletalMesh(int32 MeshIndex, int32 SkinIndex, const FglTFRuntimeSkeletalMeshConfig& SkeletalMeshConfig);
	UFUNCTION(BlueprintCallable)
	void LoadSkeletalMeshAsync(int32 MeshIndex, int32 SkinIndex, const FglTFRuntimeSkeletalMeshAsync& AsyncCallback, const FglTFRuntimeSkeletalMeshConfig& SkeletalMeshConfig);
	UFUNCTION(BlueprintCallable)
	UStaticMesh* LoadStaticMesh(int32 MeshIndex);

private:
	TSharedPtr<FglTFRuntimeParser> Parser;
};
