// A light profile (photometric data) used by point and spot lights, as data.
#pragma once

#include "CoreMinimal.h"
#include "Engine/Texture2D.h"
#include "TextureLightProfile.generated.h"

UCLASS(BlueprintType)
class ENGINE_API UTextureLightProfile : public UTexture2D
{
	GENERATED_BODY()
public:
	// Light intensity in candelas that the profile's peak stands for.
	UPROPERTY(EditAnywhere)
	float Brightness = -1.f;

	UPROPERTY(EditAnywhere)
	float TextureMultiplier = 1.f;
};
