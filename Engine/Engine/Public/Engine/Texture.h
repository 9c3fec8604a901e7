// The base of textures: colour space, compression, filter and addressing as data.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Engine/TextureDefines.h"
#include "PixelFormat.h"
#include "Texture.generated.h"

UCLASS(Abstract, BlueprintType)
class ENGINE_API UTexture : public UObject
{
	GENERATED_BODY()
public:
	UTexture();

	// Colour data is in sRGB space (false for linear data such as masks and normal maps).
	UPROPERTY(EditAnywhere)
	uint8 SRGB : 1;

	UPROPERTY(EditAnywhere)
	uint8 NeverStream : 1;

	UPROPERTY(EditAnywhere)
	TEnumAsByte<TextureCompressionSettings> CompressionSettings = TC_Default;

	UPROPERTY(EditAnywhere)
	TEnumAsByte<TextureFilter> Filter = TF_Default;

	UPROPERTY(EditAnywhere)
	TEnumAsByte<TextureGroup> LODGroup = TEXTUREGROUP_World;

	UPROPERTY(EditAnywhere)
	TEnumAsByte<TextureMipGenSettings> MipGenSettings = TMGS_FromTextureGroup;

	UPROPERTY(EditAnywhere)
	float AdjustBrightness = 1.f;

	virtual float GetSurfaceWidth() const { return 0.f; }
	virtual float GetSurfaceHeight() const { return 0.f; }
	virtual float GetSurfaceDepth() const { return 0.f; }
	// Sends the current data to the renderer; here it only counts, so that tests can see it happen.
	virtual void UpdateResource() { ++ResourceUpdateCount; }
	int32 GetResourceUpdateCount() const { return ResourceUpdateCount; }
	// Textures whose pixels change while they are shown (media textures): the current picture as
	// BGRA8 rows, top row first, and a serial that grows with each new picture. False: none (yet).
	virtual bool GetDynamicPixelsBGRA(int32& OutWidth, int32& OutHeight, const TArray<uint8>*& OutPixels, uint64& OutSerial) const
	{
		(void)OutWidth;
		(void)OutHeight;
		(void)OutPixels;
		(void)OutSerial;
		return false;
	}

	// What the renderer binds of the texture: made on first use, its RHI texture kept in step with
	// the texture's size and format (null texture when there is no data).
	virtual class FTextureResource* GetResource();
	// Frees what the renderer binds of the texture and its RHI texture; GetResource makes them
	// again when the texture is drawn later.
	virtual void ReleaseResource();
	// The RHI description of the texture as it is now; false when it holds nothing to draw.
	virtual bool DescribeResource(struct FRHITextureDesc& OutDesc) const;
	~UTexture() override;

private:
	int32 ResourceUpdateCount = 0;
	class FTextureResource* TextureResource = nullptr;
};
