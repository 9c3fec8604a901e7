// A 2D render target: size, format and clear colour, with a pixel buffer that renderers write and
// readers (captures, tests) read back.
#pragma once

#include "CoreMinimal.h"
#include "Engine/TextureRenderTarget.h"
#include "TextureResource.h"
#include "TextureRenderTarget2D.generated.h"

class UTextureRenderTarget2D;

UENUM(BlueprintType)
enum ETextureRenderTargetFormat : int
{
	RTF_R8,
	RTF_RG8,
	RTF_RGBA8,
	RTF_RGBA8_SRGB,
	RTF_R16f,
	RTF_RG16f,
	RTF_RGBA16f,
	RTF_R32f,
	RTF_RG32f,
	RTF_RGBA32f,
	RTF_RGB10A2,
	RTF_MAX UMETA(Hidden),
};

ENGINE_API EPixelFormat GetPixelFormatFromRenderTargetFormat(ETextureRenderTargetFormat RTFormat);

// Read-back access to a render target's pixels, as the renderer's resource offers it.
class ENGINE_API FTextureRenderTargetResource : public FTextureResource
{
public:
	explicit FTextureRenderTargetResource(UTextureRenderTarget2D* InOwner) : Owner(InOwner) {}
	FRHITexture* GetRenderTargetTexture() const { return GetTexture2DRHI(); }

	// Pixels row by row, top row first; false when the target has no size.
	bool ReadPixels(TArray<FColor>& OutImageData) const;
	bool ReadLinearColorPixels(TArray<FLinearColor>& OutImageData) const;
	FIntPoint GetSizeXY() const;

private:
	UTextureRenderTarget2D* Owner = nullptr;
};

UCLASS(BlueprintType)
class ENGINE_API UTextureRenderTarget2D : public UTextureRenderTarget
{
	GENERATED_BODY()
public:
	UTextureRenderTarget2D();
	~UTextureRenderTarget2D() override;

	UPROPERTY(EditAnywhere)
	int32 SizeX = 1;
	UPROPERTY(EditAnywhere)
	int32 SizeY = 1;
	UPROPERTY(EditAnywhere)
	FLinearColor ClearColor = FLinearColor(0.f, 1.f, 0.f, 1.f);
	UPROPERTY(EditAnywhere)
	TEnumAsByte<TextureAddress> AddressX = TA_Wrap;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<TextureAddress> AddressY = TA_Wrap;
	UPROPERTY(EditAnywhere)
	uint8 bForceLinearGamma : 1;
	UPROPERTY(EditAnywhere)
	uint8 bAutoGenerateMips : 1;
	UPROPERTY(EditAnywhere)
	uint8 bCanCreateUAV : 1;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<ETextureRenderTargetFormat> RenderTargetFormat = RTF_RGBA16f;
	// Set by InitCustomFormat; PF_Unknown means "from RenderTargetFormat".
	UPROPERTY()
	TEnumAsByte<EPixelFormat> OverrideFormat = PF_Unknown;

	// Sizes are clamped to 1 .. UTexture2D::MaxTextureSize.
	void InitAutoFormat(uint32 InSizeX, uint32 InSizeY);
	void InitCustomFormat(uint32 InSizeX, uint32 InSizeY, EPixelFormat InOverrideFormat, bool bInForceLinearGamma);
	void ResizeTarget(uint32 InSizeX, uint32 InSizeY);
	// Makes the buffer match the size; clears it to ClearColor when asked (and always when resized).
	void UpdateResourceImmediate(bool bClearRenderTarget = true);
	void UpdateResource() override { UTextureRenderTarget::UpdateResource(); UpdateResourceImmediate(true); }

	EPixelFormat GetFormat() const;
	bool IsSRGB() const;
	float GetSurfaceWidth() const override { return float(SizeX); }
	float GetSurfaceHeight() const override { return float(SizeY); }

	FTextureRenderTargetResource* GameThread_GetRenderTargetResource();
	FTextureResource* GetResource() override;

	// The pixel buffer (linear colour, row by row, top row first), sized SizeX x SizeY.
	const TArray<FLinearColor>& GetPixels() const { return Pixels; }
	// Writes one pixel; false outside the target.
	bool SetPixel(int32 X, int32 Y, const FLinearColor& Color);
	FLinearColor GetPixel(int32 X, int32 Y) const;
	// Replaces every pixel; false when the count does not match the size.
	bool WritePixels(const TArray<FLinearColor>& InPixels);
	// Writes a region of mip 0 from 8-bit texels in the target's format (one byte a pixel for PF_G8
	// and PF_R8, four in B, G, R, A order for PF_B8G8R8A8), SourcePitch bytes a row. False, with
	// nothing written, for another mip or format, or a region outside the target or the source.
	bool UpdateTextureRegion(uint32 MipIndex, const FUpdateTextureRegion2D& Region, uint32 SourcePitch, const uint8* SourceData);
	void ClearToColor(const FLinearColor& Color);
	// Counts changes of the pixels (renderers that sample the target upload it again).
	uint32 GetPixelRevision() const { return PixelRevision; }

private:
	void EnsureBuffer();
	TArray<FLinearColor> Pixels;
	uint32 PixelRevision = 0;
	FTextureRenderTargetResource* Resource = nullptr;
};
