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

	// Decodes both files on the calling thread: the panorama first and, only when it decoded, the
	// mask. A failed panorama leaves both textures as they were; a failed mask leaves the mask's.
	void LoadTextures();
	// A transient BGRA texture of that size holding the pixels, kept as the mask (bMask non-zero) or
	// as the panorama. A missing or empty buffer gives a black texture; a buffer that does not hold
	// exactly Width x Height pixels, or a size no texture may have, gives null and keeps the slot.
	UTexture2D* LoadTextureFromBuffer(int32 bMask, const TArray<uint8>* Buffer, int32 Width, int32 Height);
	// Releases both textures; both slots end null.
	void UnLoadTextures();
	// Drops one texture's pixel data and hands the texture to the collector.
	static void DestoryTexture2D(UTexture2D* Texture);

	UPROPERTY()
	UTexture2D* Texture360 = nullptr;
	UPROPERTY()
	UTexture2D* TextureMask = nullptr;
	FString ImagePath;
	FString MaskPath;
};
