// A cube render target: six square faces (+X, -X, +Y, -Y, +Z, -Z) of one size and format, with pixel
// buffers that cube scene captures write and materials sample. Face k holds the view along axis k,
// oriented so that a look-up by world direction lands on the right texel.
#pragma once

#include "CoreMinimal.h"
#include "Engine/TextureRenderTarget.h"
#include "PixelFormat.h"
#include "TextureRenderTargetCube.generated.h"

UCLASS(BlueprintType)
class ENGINE_API UTextureRenderTargetCube : public UTextureRenderTarget
{
	GENERATED_BODY()
public:
	UTextureRenderTargetCube();

	// Side of each face in pixels (kept within 1 .. UTexture2D::MaxTextureSize / 4).
	UPROPERTY(EditAnywhere)
	int32 SizeX = 1;
	UPROPERTY(EditAnywhere)
	FLinearColor ClearColor = FLinearColor(0.f, 1.f, 0.f, 1.f);
	// Scene colour is kept in high dynamic range (a half-float format).
	UPROPERTY(EditAnywhere)
	uint8 bHDR : 1;
	UPROPERTY(EditAnywhere)
	uint8 bForceLinearGamma : 1;
	UPROPERTY()
	TEnumAsByte<EPixelFormat> OverrideFormat = PF_Unknown;

	static constexpr int32 MaxSize = 4096;

	// Sets the size and format and clears the faces.
	void Init(uint32 InSizeX, EPixelFormat InFormat);
	// Makes the buffers match the size; clears them to ClearColor when asked (and always when resized).
	void UpdateResourceImmediate(bool bClearRenderTarget = true);
	void UpdateResource() override { UTextureRenderTarget::UpdateResource(); UpdateResourceImmediate(true); }

	EPixelFormat GetFormat() const;
	float GetSurfaceWidth() const override { return float(SizeX); }
	float GetSurfaceHeight() const override { return float(SizeX); }

	// The pixels of one face (linear colour, row by row, top row first); empty for a bad face index.
	const TArray<FLinearColor>& GetFacePixels(int32 Face) const;
	// Replaces one face; false for a bad index or a count that does not match the size.
	bool WriteFace(int32 Face, const TArray<FLinearColor>& InPixels);
	uint32 GetPixelRevision() const { return PixelRevision; }

private:
	void EnsureBuffers();
	TArray<FLinearColor> Faces[6];
	uint32 PixelRevision = 0;
};
