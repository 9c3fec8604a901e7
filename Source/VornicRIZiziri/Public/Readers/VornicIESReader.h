// Reads a photometric file in the IES LM-63 format into a 256 x 1 light-profile texture whose texels
// give the relative intensity from straight down towards straight up. Everything happens in the
// constructor; the caller takes the texture and destroys the reader.
#pragma once

#include "CoreMinimal.h"

class UTextureLightProfile;

class VORNICRIZIZIRI_API VornicIESReader
{
public:
	// The texture is made under Outer (what keeps it; the scene's data), else in the transient package.
	explicit VornicIESReader(const FString& Path, UObject* Outer = nullptr);
	~VornicIESReader();

	// The profile texture; null when the file could not be used.
	UTextureLightProfile* getTexture() const { return Texture; }

	void buildInternalData();

	UTextureLightProfile* Texture = nullptr;
	UObject* TextureOuter = nullptr;
	TArray<float> VerticalAngles;
	TArray<float> HorizontalAngles;
	TArray<TArray<float>> Candela;
	int32 NumHorizontalAngles = 0;
	int32 NumVerticalAngles = 0;
	int32 NumberOfLamps = 0;
	float LumensPerLamp = 0.0f;
	float InvMaxCandela = 0.0f;
	float MaxCandela = 0.0f;
};

// Samples the candela table (rows of horizontal angles, columns of vertical angles) at fractional
// positions; indices past the end wrap to the start.
VORNICRIZIZIRI_API float InterpolateBilinear(const TArray<TArray<float>>& Table, float Row, float Column);
