// Entry points that open glTF files as assets.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "glTFRuntimeParser.h"
#include "glTFRuntimeFunctionLibrary.generated.h"

class UglTFRuntimeAsset;

UCLASS()
class GLTFRUNTIME_API UglTFRuntimeFunctionLibrary : public UObject
{
	GENERATED_BODY()
public:
	// Filename is relative to the project's content folder when bPathRelativeToContent, else a path
	// as it stands. Null for a file that cannot be read or parsed.
	UFUNCTION(BlueprintCallable)
	static UglTFRuntimeAsset* glTFLoadAssetFromFilename(const FString& Filename, bool bPathRelativeToContent, const FglTFRuntimeConfig& LoaderConfig);
	UFUNCTION(BlueprintCallable)
	static UglTFRuntimeAsset* glTFLoadAssetFromData(const TArray<uint8>& Data, const FglTFRuntimeConfig& LoaderConfig);
};
