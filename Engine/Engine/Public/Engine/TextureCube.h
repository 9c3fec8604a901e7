// A cube texture: six square faces of one size and format, as data.
#pragma once

#include "CoreMinimal.h"
#include "Engine/Texture.h"
#include "Engine/Texture2D.h"
#include "TextureCube.generated.h"

UCLASS(BlueprintType)
class ENGINE_API UTextureCube : public UTexture
{
	GENERATED_BODY()
public:
	~UTextureCube() override;

	// A cube with faces of InSize x InSize pixels (zero-filled), null for a size or format not allowed.
	static UTextureCube* CreateTransient(int32 InSize, EPixelFormat InFormat = PF_B8G8R8A8, const FName InName = NAME_None);

	int32 GetSizeX() const { return PlatformData ? PlatformData->SizeX : 0; }
	int32 GetSizeY() const { return PlatformData ? PlatformData->SizeY : 0; }
	int32 GetNumMips() const { return PlatformData ? PlatformData->Mips.Num() : 0; }
	EPixelFormat GetPixelFormat() const { return PlatformData ? PlatformData->PixelFormat : PF_Unknown; }
	FTexturePlatformData* GetPlatformData() { return PlatformData; }
	float GetSurfaceWidth() const override { return float(GetSizeX()); }
	float GetSurfaceHeight() const override { return float(GetSizeY()); }

	// Mip 0 holds the six faces one after the other (+X, -X, +Y, -Y, +Z, -Z).
	FTexturePlatformData* PlatformData = nullptr;
};
