// A cloud of gaussian splats read from a ".splat" file: per splat a position and a scale (three
// 32-bit floats each), an RGBA colour and a rotation quaternion (four bytes each, the quaternion's
// components mapped from -1..1 to 0..255). The cloud is kept on the CPU with its bounds.
#pragma once

#include "CoreMinimal.h"
#include "Components/PrimitiveComponent.h"
#include "VornicGaussianSplatComponent.generated.h"

struct FVornicSplat
{
	FVector3f Position = FVector3f::ZeroVector;
	FVector3f Scale = FVector3f::OneVector;
	FColor Color = FColor::White;
	FQuat4f Rotation = FQuat4f::Identity;
};

UCLASS()
class VORNICGAUSSIANSPLAT_API UVornicGaussianSplatComponent : public UPrimitiveComponent
{
	GENERATED_BODY()

public:
	// Bytes of one splat in a ".splat" file.
	static constexpr int64 BytesPerSplat = 32;
	// The most splats a cloud may hold.
	static constexpr int64 MaxSplats = int64(32) * 1024 * 1024;

	// Reads the file into the cloud (replacing it); false, with the cloud unchanged, for a missing
	// file, one whose size is not a whole number of splats, one too large or one with values that are
	// not finite. The expected count is not needed to read the file.
	bool LoadSplatFile(const FString& SplatFilePath, int64 ExpectedCount, bool bIs2DGS);

	const TArray<FVornicSplat>& GetSplats() const { return Splats; }
	bool Is2DGS() const { return bCloudIs2DGS; }
	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;

	UPROPERTY()
	int32 NumSplats = 0;

private:
	TArray<FVornicSplat> Splats;
	FBox LocalBox = FBox(ForceInit);
	bool bCloudIs2DGS = false;
};
