// The base of render targets.
#pragma once

#include "CoreMinimal.h"
#include "Engine/Texture.h"
#include "TextureRenderTarget.generated.h"

UCLASS(Abstract)
class ENGINE_API UTextureRenderTarget : public UTexture
{
	GENERATED_BODY()
public:
	UPROPERTY(EditAnywhere)
	float TargetGamma = 0.f;
};
