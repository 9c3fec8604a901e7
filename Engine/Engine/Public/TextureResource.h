// What the renderer binds of a texture asset: its RHI texture (made from the asset's description,
// standing for its pixels, made again when its size or format changes) and its sampler.
#pragma once

#include "CoreMinimal.h"
#include "RHIResources.h"

class UTexture;

class ENGINE_API FTextureResource
{
public:
	FTextureResource() = default;
	virtual ~FTextureResource() = default;
	FTextureResource(const FTextureResource&) = delete;
	FTextureResource& operator=(const FTextureResource&) = delete;

	FTextureRHIRef TextureRHI;
	FSamplerStateRHIRef SamplerStateRHI;
	bool bSRGB = false;

	FRHITexture* GetTextureRHI() const { return TextureRHI.GetReference(); }
	// The RHI texture when it is two-dimensional (null otherwise, or without data).
	FRHITexture* GetTexture2DRHI() const { return TextureRHI && TextureRHI->GetDesc().IsTexture2D() ? TextureRHI.GetReference() : nullptr; }
	virtual uint32 GetSizeX() const { return TextureRHI ? TextureRHI->GetSizeX() : 0; }
	virtual uint32 GetSizeY() const { return TextureRHI ? TextureRHI->GetSizeY() : 0; }

	// Makes TextureRHI match the texture's current description (none when it has no data).
	void UpdateFrom(UTexture* Texture);
};
