// One 360 image of a 360 scene: the paths of the panorama and of its mask, and their textures once
// loaded. The mask tells which view directions of the image are valid targets (red 255).
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Vornic360ImageData.generated.h"

class UTexture2D;

UCLASS()
class VORNICRIZIZIRI_API UVornic360ImageData : public UObject
{
	GENERATED_BODY()

public:
	// A new record named "360ImageData" holding the two paths.
	static UVornic360ImageData* Create(UObject* Outer, const FString& ImagePath, const FString& MaskPath);

	FString ImagePath;
	FString MaskPath;
	UPROPERTY()
	UTexture2D* Texture360 = nullptr;
	UPROPERTY()
	UTexture2D* TextureMask = nullptr;
};
