// A 2D texture with its mips as CPU data. Transient textures are made at run time and filled through
// the mip data (lock, write, unlock, UpdateResource) or UpdateTextureRegions.
#pragma once

#include "CoreMinimal.h"
#include "RHIResources.h"
#include "Engine/Texture.h"
#include "Templates/Function.h"
#include "Texture2D.generated.h"

enum EBulkDataLockFlags : uint32
{
	LOCK_READ_ONLY = 1,
	LOCK_READ_WRITE = 2,
};

// A block of bytes that is locked for access.
class ENGINE_API FByteBulkData
{
public:
	// The data, or null when it is already locked.
	void* Lock(uint32 LockFlags);
	const void* LockReadOnly() const;
	void Unlock() const;
	bool IsLocked() const { return bLocked; }
	// Resizes the locked data; null when not locked or the size is not allowed.
	void* Realloc(int64 NumBytes);
	int64 GetBulkDataSize() const { return Data.Num(); }
	int64 GetElementCount() const { return Data.Num(); }
	int32 GetElementSize() const { return 1; }

	TArray<uint8>& GetMutableData() { return Data; }
	const TArray<uint8>& GetData() const { return Data; }

private:
	TArray<uint8> Data;
	mutable bool bLocked = false;
};

struct ENGINE_API FTexture2DMipMap
{
	int32 SizeX = 0;
	int32 SizeY = 0;
	int32 SizeZ = 1;
	FByteBulkData BulkData;
};

struct ENGINE_API FTexturePlatformData
{
	int32 SizeX = 0;
	int32 SizeY = 0;
	EPixelFormat PixelFormat = PF_Unknown;
	TArray<FTexture2DMipMap> Mips;

	int32 GetNumSlices() const { return 1; }
};


UCLASS(BlueprintType)
class ENGINE_API UTexture2D : public UTexture
{
	GENERATED_BODY()
public:
	~UTexture2D() override;

	// Largest side a texture may have.
	static constexpr int32 MaxTextureSize = 16384;

	// A texture of that size and an uncompressed format with one zero-filled mip, in the transient
	// package; null (one log line) for a size or format that is not allowed.
	static UTexture2D* CreateTransient(int32 InSizeX, int32 InSizeY, EPixelFormat InFormat = PF_B8G8R8A8, const FName InName = NAME_None);

	int32 GetSizeX() const { return PlatformData ? PlatformData->SizeX : 0; }
	int32 GetSizeY() const { return PlatformData ? PlatformData->SizeY : 0; }
	int32 GetNumMips() const { return PlatformData ? PlatformData->Mips.Num() : 0; }
	EPixelFormat GetPixelFormat(uint32 LayerIndex = 0) const { (void)LayerIndex; return PlatformData ? PlatformData->PixelFormat : PF_Unknown; }
	FTexturePlatformData* GetPlatformData() { return PlatformData; }
	const FTexturePlatformData* GetPlatformData() const { return PlatformData; }
	// Takes ownership of the data (the previous data is freed).
	void SetPlatformData(FTexturePlatformData* InPlatformData);

	float GetSurfaceWidth() const override { return float(GetSizeX()); }
	float GetSurfaceHeight() const override { return float(GetSizeY()); }

	// Adds mips down to 1x1 by averaging 2x2 blocks of the previous one (8-bit four-channel formats only).
	bool GenerateMipChain();

	// Copies each region from SrcData (rows of SrcPitch bytes, SrcBpp bytes a pixel) into the mip,
	// then calls DataCleanupFunc. Regions outside the mip are clipped; a mismatching SrcBpp is refused.
	void UpdateTextureRegions(int32 MipIndex, uint32 NumRegions, const FUpdateTextureRegion2D* Regions, uint32 SrcPitch, uint32 SrcBpp, uint8* SrcData,
		TFunction<void(uint8* SrcData, const FUpdateTextureRegion2D* Regions)> DataCleanupFunc = nullptr);

	UPROPERTY(EditAnywhere)
	TEnumAsByte<TextureAddress> AddressX = TA_Wrap;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<TextureAddress> AddressY = TA_Wrap;

	FTexturePlatformData* PlatformData = nullptr;
};
