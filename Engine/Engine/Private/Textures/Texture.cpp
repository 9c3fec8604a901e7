/*
 * Implements the texture assets: pixel storage on the CPU, and the render resource that describes
 * it to the RHI. GetResource creates the resource on demand and calls UpdateFrom, which asks
 * DescribeResource for size, format and flags and replaces the RHI texture only when these differ.
 * 2D and cube textures own platform data whose mips hold raw bytes, while render targets keep
 * linear colors in arrays that are sized on use. Writes to those arrays raise PixelRevision, so a
 * change of content can be noticed without comparing pixels.
 */
#include "Engine/Texture.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureCube.h"
#include "Engine/TextureLightProfile.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/TextureRenderTargetCube.h"
#include "PixelFormat.h"
#include "Templates/Casts.h"
#include "TextureResource.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogTexture, Log, All);

int32 GetPixelFormatBytesPerPixel(EPixelFormat Format)
{
	switch (Format)
	{
	case PF_A32B32G32R32F: return 16;
	case PF_B8G8R8A8: case PF_R8G8B8A8: case PF_A8R8G8B8: case PF_A2B10G10R10: case PF_R32_FLOAT: case PF_G16R16: case PF_G16R16F:
	case PF_G16R16F_FILTER: case PF_R32_UINT: case PF_R32_SINT: case PF_FloatR11G11B10: case PF_D24: return 4;
	case PF_G8: case PF_A8: case PF_R8: case PF_R8_UINT: return 1;
	case PF_G16: case PF_R16F: case PF_R16F_FILTER: case PF_R16_UINT: case PF_R16_SINT: case PF_R5G6B5_UNORM: case PF_R8G8: case PF_V8U8: return 2;
	case PF_FloatRGB: return 4;
	case PF_FloatRGBA: case PF_A16B16G16R16: case PF_R16G16B16A16_UINT: case PF_R16G16B16A16_SINT: case PF_G32R32F: case PF_R32G32_UINT: return 8;
	case PF_R32G32B32A32_UINT: return 16;
	// Block-compressed formats and others without an entry give 0. MakePlatformData and
	// UpdateTextureRegions both treat 0 as a format they cannot handle.
	default: return 0;
	}
}

const TCHAR* GetPixelFormatString(EPixelFormat Format)
{
	switch (Format)
	{
	case PF_A32B32G32R32F: return TEXT("PF_A32B32G32R32F");
	case PF_B8G8R8A8: return TEXT("PF_B8G8R8A8");
	case PF_R8G8B8A8: return TEXT("PF_R8G8B8A8");
	case PF_A8R8G8B8: return TEXT("PF_A8R8G8B8");
	case PF_G8: return TEXT("PF_G8");
	case PF_G16: return TEXT("PF_G16");
	case PF_A8: return TEXT("PF_A8");
	case PF_R8: return TEXT("PF_R8");
	case PF_R8G8: return TEXT("PF_R8G8");
	case PF_FloatRGB: return TEXT("PF_FloatRGB");
	case PF_FloatRGBA: return TEXT("PF_FloatRGBA");
	case PF_FloatR11G11B10: return TEXT("PF_FloatR11G11B10");
	case PF_A2B10G10R10: return TEXT("PF_A2B10G10R10");
	case PF_A16B16G16R16: return TEXT("PF_A16B16G16R16");
	case PF_G16R16: return TEXT("PF_G16R16");
	case PF_G16R16F: return TEXT("PF_G16R16F");
	case PF_G32R32F: return TEXT("PF_G32R32F");
	case PF_R32_FLOAT: return TEXT("PF_R32_FLOAT");
	case PF_R16F: return TEXT("PF_R16F");
	case PF_R32_UINT: return TEXT("PF_R32_UINT");
	case PF_R32_SINT: return TEXT("PF_R32_SINT");
	case PF_R16_UINT: return TEXT("PF_R16_UINT");
	case PF_R8_UINT: return TEXT("PF_R8_UINT");
	case PF_R32G32_UINT: return TEXT("PF_R32G32_UINT");
	case PF_R32G32B32A32_UINT: return TEXT("PF_R32G32B32A32_UINT");
	case PF_DepthStencil: return TEXT("PF_DepthStencil");
	case PF_ShadowDepth: return TEXT("PF_ShadowDepth");
	case PF_D24: return TEXT("PF_D24");
	case PF_X24_G8: return TEXT("PF_X24_G8");
	case PF_DXT1: return TEXT("PF_DXT1");
	case PF_DXT3: return TEXT("PF_DXT3");
	case PF_DXT5: return TEXT("PF_DXT5");
	case PF_BC4: return TEXT("PF_BC4");
	case PF_BC5: return TEXT("PF_BC5");
	// Formats not listed above also print as PF_Unknown, so that name in a log does not prove the
	// value was PF_Unknown.
	default: return TEXT("PF_Unknown");
	}
}

UTexture::UTexture() : SRGB(1), NeverStream(0)
{
}

UTexture::~UTexture()
{
	delete TextureResource;
	TextureResource = nullptr;
}

namespace
{
	// An RHI texture that stands for a texture asset's pixels (the device uploads them when it binds it).
	class FTextureAssetRHI : public FRHITexture
	{
	public:
		FTextureAssetRHI(UTexture* InTexture, const FRHITextureDesc& InDesc) : FRHITexture(InDesc, *InTexture->GetName()), Texture(InTexture) {}
		// The asset is held weakly: an RHI texture that is still referenced elsewhere does not
		// keep the asset alive, and this returns null once it is gone.
		UTexture* GetSourceTexture() const override { return Texture.Get(); }

	private:
		TWeakObjectPtr<UTexture> Texture;
	};

	bool SameDesc(const FRHITextureDesc& A, const FRHITextureDesc& B)
	{
		// These are the properties that decide whether an existing RHI texture can be kept; pixel
		// contents play no part.
		return A.Dimension == B.Dimension && A.Extent == B.Extent && A.ArraySize == B.ArraySize && A.NumMips == B.NumMips && A.Format == B.Format
			&& A.Flags == B.Flags;
	}
}

void FTextureResource::UpdateFrom(UTexture* Texture)
{
	FRHITextureDesc Desc;
	if (Texture == nullptr || !Texture->DescribeResource(Desc))
	{
		// A texture that cannot be described, for example one without mips, has no RHI texture
		// until a later update succeeds.
		TextureRHI.SafeRelease();
		return;
	}
	bSRGB = EnumHasAnyFlags(Desc.Flags, ETextureCreateFlags::SRGB);
	// The RHI texture is kept while source and description match, so repeated GetResource calls
	// are cheap and a resize or sRGB change takes effect at the next call.
	if (!TextureRHI || TextureRHI->GetSourceTexture() != Texture || !SameDesc(TextureRHI->GetDesc(), Desc))
	{
		TextureRHI = new FTextureAssetRHI(Texture, Desc);
	}
}

// The texture owns the returned object; the pointer is good until ReleaseResource or the texture's
// destruction.
FTextureResource* UTexture::GetResource()
{
	if (TextureResource == nullptr)
	{
		TextureResource = new FTextureResource();
	}
	TextureResource->UpdateFrom(this);
	return TextureResource;
}

void UTexture::ReleaseResource()
{
	// The next GetResource call builds a new resource, so pointers obtained earlier must not be
	// kept across this.
	delete TextureResource;
	TextureResource = nullptr;
}

bool UTexture::DescribeResource(FRHITextureDesc& OutDesc) const
{
	OutDesc = FRHITextureDesc();
	ETextureCreateFlags Flags = ETextureCreateFlags::ShaderResource;
	int32 W = 0;
	int32 H = 0;
	const TArray<uint8>* Dynamic = nullptr;
	uint64 Serial = 0;
	// Dynamic pixels take precedence over the type checks below, so a texture that supplies them
	// is described as BGRA whatever its class stores.
	if (GetDynamicPixelsBGRA(W, H, Dynamic, Serial))
	{
		OutDesc.Extent = FIntPoint(W, H);
		OutDesc.Format = PF_B8G8R8A8;
		OutDesc.Flags = Flags | (SRGB ? ETextureCreateFlags::SRGB : ETextureCreateFlags::None);
		// The description is filled in even when it is refused, so callers must go by the return
		// value.
		return W > 0 && H > 0;
	}
	if (const UTexture2D* T2D = Cast<const UTexture2D>(this))
	{
		const FTexturePlatformData* Data = T2D->GetPlatformData();
		if (Data == nullptr || Data->SizeX <= 0 || Data->SizeY <= 0 || Data->Mips.Num() == 0)
		{
			return false;
		}
		OutDesc.Extent = FIntPoint(Data->SizeX, Data->SizeY);
		OutDesc.Format = Data->PixelFormat;
		// NumMips is a single byte, so the count is capped before the cast; 256 mips would
		// otherwise become 0.
		OutDesc.NumMips = uint8(FMath::Min(Data->Mips.Num(), 255));
		OutDesc.Flags = Flags | (SRGB ? ETextureCreateFlags::SRGB : ETextureCreateFlags::None);
		return true;
	}
	if (const UTextureCube* Cube = Cast<const UTextureCube>(this))
	{
		const FTexturePlatformData* Data = const_cast<UTextureCube*>(Cube)->GetPlatformData();
		if (Data == nullptr || Data->SizeX <= 0)
		{
			return false;
		}
		OutDesc.Dimension = ETextureDimension::TextureCube;
		// Cube faces are square, so SizeX serves for both sides.
		OutDesc.Extent = FIntPoint(Data->SizeX, Data->SizeX);
		OutDesc.Format = Data->PixelFormat;
		OutDesc.Flags = Flags | (SRGB ? ETextureCreateFlags::SRGB : ETextureCreateFlags::None);
		return true;
	}
	if (const UTextureRenderTarget2D* RT = Cast<const UTextureRenderTarget2D>(this))
	{
		OutDesc.Extent = FIntPoint(RT->SizeX, RT->SizeY);
		OutDesc.Format = RT->GetFormat();
		OutDesc.ClearValue = RT->ClearColor;
		// For 2D render targets the sRGB flag comes from IsSRGB, not from the SRGB member the
		// other textures use.
		OutDesc.Flags = Flags | ETextureCreateFlags::RenderTargetable | (RT->IsSRGB() ? ETextureCreateFlags::SRGB : ETextureCreateFlags::None);
		return RT->SizeX > 0 && RT->SizeY > 0;
	}
	if (const UTextureRenderTargetCube* RTC = Cast<const UTextureRenderTargetCube>(this))
	{
		OutDesc.Dimension = ETextureDimension::TextureCube;
		OutDesc.Extent = FIntPoint(RTC->SizeX, RTC->SizeX);
		// Cube targets are always described as half-float RGBA here, whatever GetFormat returns.
		OutDesc.Format = PF_FloatRGBA;
		OutDesc.Flags = Flags | ETextureCreateFlags::RenderTargetable;
		return RTC->SizeX > 0;
	}
	// A texture class that matches none of the cases and supplies no dynamic pixels gets no RHI
	// texture.
	return false;
}

// ---- Bulk data

void* FByteBulkData::Lock(uint32 LockFlags)
{
	(void)LockFlags;
	// There is one lock for reading and writing alike, and it is not counted: a second Lock before
	// Unlock gets null.
	if (bLocked)
	{
		return nullptr;
	}
	bLocked = true;
	return Data.GetData();
}

const void* FByteBulkData::LockReadOnly() const
{
	if (bLocked)
	{
		return nullptr;
	}
	// The method is const yet still takes the lock, so a read-only lock also has to end with
	// Unlock.
	bLocked = true;
	return Data.GetData();
}

void FByteBulkData::Unlock() const
{
	bLocked = false;
}

void* FByteBulkData::Realloc(int64 NumBytes)
{
	// At most one full 16k x 16k four-float texture.
	constexpr int64 MaxBytes = int64(UTexture2D::MaxTextureSize) * UTexture2D::MaxTextureSize * 16;
	// Reallocation is allowed only while locked. The storage may move, so the returned pointer
	// replaces the one Lock gave.
	if (!bLocked || NumBytes < 0 || NumBytes > MaxBytes)
	{
		return nullptr;
	}
	Data.SetNumZeroed(int32(NumBytes));
	return Data.GetData();
}

// ---- UTexture2D

namespace
{
	// Slices is 1 for a 2D texture and 6 for a cube, whose faces share one buffer in the single
	// mip. The caller owns the result, which is null for a bad size or format.
	FTexturePlatformData* MakePlatformData(int32 SizeX, int32 SizeY, int32 Slices, EPixelFormat Format)
	{
		const int32 Bpp = GetPixelFormatBytesPerPixel(Format);
		if (SizeX <= 0 || SizeY <= 0 || SizeX > UTexture2D::MaxTextureSize || SizeY > UTexture2D::MaxTextureSize || Bpp == 0)
		{
			return nullptr;
		}
		// The product is 64-bit because the array length is an int32: 16384 x 16384 at 8 bytes is
		// 2147483648, one more than fits, and is refused, while 4 bytes per pixel gives 1073741824
		// and passes.
		const int64 Bytes = int64(SizeX) * SizeY * Bpp * Slices;
		if (Bytes > int64(MAX_int32))
		{
			return nullptr;
		}
		FTexturePlatformData* Data = new FTexturePlatformData();
		Data->SizeX = SizeX;
		Data->SizeY = SizeY;
		Data->PixelFormat = Format;
		FTexture2DMipMap& Mip = Data->Mips.AddDefaulted_GetRef();
		Mip.SizeX = SizeX;
		Mip.SizeY = SizeY;
		Mip.SizeZ = Slices;
		// The buffer starts zeroed, so a new texture never shows leftover memory.
		Mip.BulkData.GetMutableData().SetNumZeroed(int32(Bytes));
		return Data;
	}
}

UTexture2D::~UTexture2D()
{
	delete PlatformData;
	PlatformData = nullptr;
}

UTexture2D* UTexture2D::CreateTransient(int32 InSizeX, int32 InSizeY, EPixelFormat InFormat, const FName InName)
{
	// The pixels are made before the object, so bad parameters return null without leaving a
	// texture behind.
	FTexturePlatformData* Data = MakePlatformData(InSizeX, InSizeY, 1, InFormat);
	if (Data == nullptr)
	{
		UE_LOG(LogTexture, Warning, TEXT("Invalid parameters specified for UTexture2D::CreateTransient(): %d x %d, %s"), InSizeX, InSizeY, GetPixelFormatString(InFormat));
		return nullptr;
	}
	UTexture2D* Texture = NewObject<UTexture2D>(GetTransientPackage(), UTexture2D::StaticClass(), InName, RF_Transient);
	Texture->PlatformData = Data;
	Texture->NeverStream = 1;
	return Texture;
}

// The texture takes ownership of the data passed in and deletes what it had, so callers must drop
// pointers to the old data.
void UTexture2D::SetPlatformData(FTexturePlatformData* InPlatformData)
{
	// Setting the same pointer again must do nothing, or the data would be deleted while still in
	// use.
	if (InPlatformData != PlatformData)
	{
		delete PlatformData;
		PlatformData = InPlatformData;
	}
}

bool UTexture2D::GenerateMipChain()
{
	if (PlatformData == nullptr || PlatformData->Mips.Num() == 0)
	{
		return false;
	}
	const EPixelFormat Format = PlatformData->PixelFormat;
	// The filter below works on four one-byte channels, so only 8-bit four-channel formats
	// qualify; channel order does not matter to it.
	if (Format != PF_B8G8R8A8 && Format != PF_R8G8B8A8 && Format != PF_A8R8G8B8)
	{
		return false;
	}
	// All mips but the first are dropped, so a repeated call rebuilds the chain instead of
	// extending it.
	PlatformData->Mips.SetNum(1);
	while (true)
	{
		// Prev refers into the Mips array and is taken anew each round, because the Add at the end
		// of the loop may move the elements.
		const FTexture2DMipMap& Prev = PlatformData->Mips.Last();
		if (Prev.SizeX <= 1 && Prev.SizeY <= 1)
		{
			break;
		}
		// Each side halves, rounding down but not below 1, until both are 1: 5 x 2 goes to 2 x 1
		// and then 1 x 1.
		const int32 W = FMath::Max(1, Prev.SizeX / 2), H = FMath::Max(1, Prev.SizeY / 2);
		FTexture2DMipMap Next;
		Next.SizeX = W;
		Next.SizeY = H;
		TArray<uint8>& Out = Next.BulkData.GetMutableData();
		Out.SetNumZeroed(W * H * 4);
		const TArray<uint8>& In = Prev.BulkData.GetData();
		for (int32 Y = 0; Y < H; ++Y)
		{
			for (int32 X = 0; X < W; ++X)
			{
				for (int32 C = 0; C < 4; ++C)
				{
					int32 Sum = 0, N = 0;
					for (int32 DY = 0; DY < 2; ++DY)
					{
						for (int32 DX = 0; DX < 2; ++DX)
						{
							// Each output texel averages a 2 x 2 block. The clamp matters once a
							// side has shrunk to 1, where the same row or column is read twice. On
							// an odd side the last column or row is not sampled: width 5 gives
							// outputs from columns 0-1 and 2-3.
							const int32 SX = FMath::Min(X * 2 + DX, Prev.SizeX - 1), SY = FMath::Min(Y * 2 + DY, Prev.SizeY - 1);
							Sum += In[(SY * Prev.SizeX + SX) * 4 + C];
							++N;
						}
					}
					// Adding N / 2 rounds to nearest: a sum of 10 over 4 samples gives (10 + 2) /
					// 4 = 3, where plain division would give 2.
					Out[(Y * W + X) * 4 + C] = uint8((Sum + N / 2) / N);
				}
			}
		}
		PlatformData->Mips.Add(MoveTemp(Next));
	}
	return true;
}

void UTexture2D::UpdateTextureRegions(int32 MipIndex, uint32 NumRegions, const FUpdateTextureRegion2D* Regions, uint32 SrcPitch, uint32 SrcBpp, uint8* SrcData,
	TFunction<void(uint8* SrcData, const FUpdateTextureRegion2D* Regions)> DataCleanupFunc)
{
	// SrcBpp has to equal the size of the texture's own format, since rows are copied as raw bytes
	// with no conversion.
	if (PlatformData && PlatformData->Mips.IsValidIndex(MipIndex) && Regions && SrcData && SrcBpp == uint32(GetPixelFormatBytesPerPixel(PlatformData->PixelFormat)) && SrcBpp > 0)
	{
		FTexture2DMipMap& Mip = PlatformData->Mips[MipIndex];
		TArray<uint8>& Dest = Mip.BulkData.GetMutableData();
		const int64 DestPitch = int64(Mip.SizeX) * SrcBpp;
		for (uint32 R = 0; R < NumRegions; ++R)
		{
			const FUpdateTextureRegion2D& Region = Regions[R];
			// A region that starts outside the mip is skipped and the others still apply. This
			// also keeps the unsigned subtractions below from wrapping.
			if (Region.SrcX < 0 || Region.SrcY < 0 || Region.DestX >= uint32(Mip.SizeX) || Region.DestY >= uint32(Mip.SizeY))
			{
				continue;
			}
			// A region that runs over the edge is cut: in a mip 64 wide, DestX 60 with Width 16
			// copies 4 texels. The source is not measured, so SrcData must hold every row that is
			// copied, spaced by SrcPitch.
			const uint32 Width = FMath::Min<uint32>(Region.Width, uint32(Mip.SizeX) - Region.DestX);
			const uint32 Height = FMath::Min<uint32>(Region.Height, uint32(Mip.SizeY) - Region.DestY);
			for (uint32 Row = 0; Row < Height; ++Row)
			{
				const int64 SrcOffset = int64(Region.SrcY + Row) * SrcPitch + int64(Region.SrcX) * SrcBpp;
				const int64 DestOffset = int64(Region.DestY + Row) * DestPitch + int64(Region.DestX) * SrcBpp;
				// Stops when the buffer is shorter than the mip's stated size calls for.
				if (DestOffset + int64(Width) * SrcBpp > Dest.Num())
				{
					break;
				}
				std::memcpy(Dest.GetData() + DestOffset, SrcData + SrcOffset, SIZE_T(Width) * SrcBpp);
			}
		}
		UpdateResource();
	}
	else
	{
		UE_LOG(LogTexture, Warning, TEXT("%s: UpdateTextureRegions refused (mip %d, %u bytes per pixel)"), *GetName(), MipIndex, SrcBpp);
	}
	// The cleanup runs after a refusal as well, so the caller can always hand over its buffers.
	// The copy is finished by then.
	if (DataCleanupFunc)
	{
		DataCleanupFunc(SrcData, Regions);
	}
}

// ---- UTextureCube

UTextureCube::~UTextureCube()
{
	delete PlatformData;
	PlatformData = nullptr;
}

UTextureCube* UTextureCube::CreateTransient(int32 InSize, EPixelFormat InFormat, const FName InName)
{
	// Six square faces go into one buffer: a 16 x 16 cube at 4 bytes per pixel takes 16 * 16 * 4 *
	// 6 = 6144 bytes.
	FTexturePlatformData* Data = MakePlatformData(InSize, InSize, 6, InFormat);
	if (Data == nullptr)
	{
		UE_LOG(LogTexture, Warning, TEXT("Invalid parameters specified for UTextureCube::CreateTransient(): %d, %s"), InSize, GetPixelFormatString(InFormat));
		return nullptr;
	}
	UTextureCube* Texture = NewObject<UTextureCube>(GetTransientPackage(), UTextureCube::StaticClass(), InName, RF_Transient);
	Texture->PlatformData = Data;
	return Texture;
}

// ---- UTextureRenderTarget2D

EPixelFormat GetPixelFormatFromRenderTargetFormat(ETextureRenderTargetFormat RTFormat)
{
	switch (RTFormat)
	{
	case RTF_R8: return PF_G8;
	case RTF_RG8: return PF_R8G8;
	// Both 8-bit RGBA kinds share a pixel format; only IsSRGB tells them apart.
	case RTF_RGBA8: case RTF_RGBA8_SRGB: return PF_B8G8R8A8;
	case RTF_R16f: return PF_R16F;
	case RTF_RG16f: return PF_G16R16F;
	case RTF_RGBA16f: return PF_FloatRGBA;
	case RTF_R32f: return PF_R32_FLOAT;
	case RTF_RG32f: return PF_G32R32F;
	case RTF_RGBA32f: return PF_A32B32G32R32F;
	case RTF_RGB10A2: return PF_A2B10G10R10;
	default: return PF_FloatRGBA;
	}
}

UTextureRenderTarget2D::UTextureRenderTarget2D() : bForceLinearGamma(1), bAutoGenerateMips(0), bCanCreateUAV(0)
{
	SRGB = 0;
}

UTextureRenderTarget2D::~UTextureRenderTarget2D()
{
	// This resource is separate from the one the base class holds, so it needs its own delete.
	delete Resource;
	Resource = nullptr;
}

void UTextureRenderTarget2D::InitAutoFormat(uint32 InSizeX, uint32 InSizeY)
{
	// PF_Unknown stands for no override, which makes GetFormat follow RenderTargetFormat.
	OverrideFormat = PF_Unknown;
	ResizeTarget(InSizeX, InSizeY);
}

void UTextureRenderTarget2D::InitCustomFormat(uint32 InSizeX, uint32 InSizeY, EPixelFormat InOverrideFormat, bool bInForceLinearGamma)
{
	// Format and gamma are set before the resize, which clears the target and updates its buffer.
	OverrideFormat = InOverrideFormat;
	bForceLinearGamma = bInForceLinearGamma ? 1 : 0;
	ResizeTarget(InSizeX, InSizeY);
}

void UTextureRenderTarget2D::ResizeTarget(uint32 InSizeX, uint32 InSizeY)
{
	// A size of 0 becomes 1, so a target always has at least one pixel.
	SizeX = int32(FMath::Clamp<uint32>(InSizeX, 1u, uint32(UTexture2D::MaxTextureSize)));
	SizeY = int32(FMath::Clamp<uint32>(InSizeY, 1u, uint32(UTexture2D::MaxTextureSize)));
	UpdateResourceImmediate(true);
}

// Brings the pixel array in line with SizeX and SizeY. Methods that write pixels call it first, so
// changes made directly to the size fields are clamped and picked up there.
void UTextureRenderTarget2D::EnsureBuffer()
{
	SizeX = FMath::Clamp(SizeX, 1, UTexture2D::MaxTextureSize);
	SizeY = FMath::Clamp(SizeY, 1, UTexture2D::MaxTextureSize);
	const int32 Count = SizeX * SizeY;
	if (Pixels.Num() != Count)
	{
		// A new pixel count discards the old picture and fills the array with the clear color;
		// nothing is rescaled.
		Pixels.Init(ClearColor, Count);
		++PixelRevision;
	}
}

void UTextureRenderTarget2D::UpdateResourceImmediate(bool bClearRenderTarget)
{
	const int32 Before = Pixels.Num();
	EnsureBuffer();
	// A change in count means EnsureBuffer has just filled the array with ClearColor. With an
	// equal count the old pixels are still there: going from 4 x 2 to 2 x 4 stays at 8, so the
	// clear has to be done here.
	if (bClearRenderTarget && Before == Pixels.Num())
	{
		ClearToColor(ClearColor);
	}
}

EPixelFormat UTextureRenderTarget2D::GetFormat() const
{
	return OverrideFormat != PF_Unknown ? EPixelFormat(OverrideFormat.GetValue()) : GetPixelFormatFromRenderTargetFormat(RenderTargetFormat);
}

bool UTextureRenderTarget2D::IsSRGB() const
{
	// An override format counts as sRGB only if linear gamma is not forced; the sRGB render target
	// format counts regardless of that flag.
	return RenderTargetFormat == RTF_RGBA8_SRGB || (OverrideFormat != PF_Unknown && !bForceLinearGamma);
}

FTextureRenderTargetResource* UTextureRenderTarget2D::GameThread_GetRenderTargetResource()
{
	// The buffer comes first because it clamps the size that UpdateFrom then describes.
	EnsureBuffer();
	if (Resource == nullptr)
	{
		Resource = new FTextureRenderTargetResource(this);
	}
	Resource->UpdateFrom(this);
	return Resource;
}

FTextureResource* UTextureRenderTarget2D::GetResource()
{
	// Callers that know only the base class get the render target resource too, never the base's
	// own.
	return GameThread_GetRenderTargetResource();
}

bool UTextureRenderTarget2D::SetPixel(int32 X, int32 Y, const FLinearColor& Color)
{
	EnsureBuffer();
	if (X < 0 || Y < 0 || X >= SizeX || Y >= SizeY)
	{
		return false;
	}
	// Rows are stored one after another: with SizeX 4, pixel (1, 2) is at index 2 * 4 + 1 = 9.
	Pixels[Y * SizeX + X] = Color;
	++PixelRevision;
	return true;
}

FLinearColor UTextureRenderTarget2D::GetPixel(int32 X, int32 Y) const
{
	// Being const, this cannot resize the buffer, so it returns transparent when the array does
	// not match the size fields, just as it does outside the target.
	if (X < 0 || Y < 0 || X >= SizeX || Y >= SizeY || Pixels.Num() != SizeX * SizeY)
	{
		return FLinearColor::Transparent;
	}
	return Pixels[Y * SizeX + X];
}

bool UTextureRenderTarget2D::WritePixels(const TArray<FLinearColor>& InPixels)
{
	EnsureBuffer();
	// Only the count is compared; the caller must supply rows of the target's width.
	if (InPixels.Num() != Pixels.Num())
	{
		return false;
	}
	Pixels = InPixels;
	++PixelRevision;
	return true;
}

// Applies a region whole or not at all, unlike UTexture2D::UpdateTextureRegions, which clips.
// Source bytes are converted to the linear colors the target stores.
bool UTextureRenderTarget2D::UpdateTextureRegion(uint32 MipIndex, const FUpdateTextureRegion2D& Region, uint32 SourcePitch, const uint8* SourceData)
{
	EnsureBuffer();
	const EPixelFormat Format = GetFormat();
	const uint32 Bytes = Format == PF_G8 || Format == PF_R8 ? 1 : Format == PF_B8G8R8A8 ? 4 : 0;
	// The sums are 64-bit because 32-bit ones could wrap: DestX 4294967295 plus Width 2 would come
	// out as 1 and pass. The pitch must span the part of the row that is read: SrcX 2 and Width 6
	// at 4 bytes need at least 32.
	if (MipIndex != 0 || Bytes == 0 || !SourceData || Region.SrcX < 0 || Region.SrcY < 0 || uint64(Region.DestX) + Region.Width > uint64(SizeX)
		|| uint64(Region.DestY) + Region.Height > uint64(SizeY) || uint64(SourcePitch) < (uint64(Region.SrcX) + Region.Width) * Bytes)
	{
		return false;
	}
	const bool bSRGB = IsSRGB();
	for (uint32 Row = 0; Row < Region.Height; ++Row)
	{
		const uint8* Texel = SourceData + (uint64(Region.SrcY) + Row) * SourcePitch + uint64(Region.SrcX) * Bytes;
		FLinearColor* Out = &Pixels[int64(Region.DestY + Row) * SizeX + Region.DestX];
		for (uint32 Column = 0; Column < Region.Width; ++Column, Texel += Bytes)
		{
			if (Bytes == 4)
			{
				// Source texels lie in B, G, R, A order while FColor takes R, G, B, A, hence the
				// swapped indices.
				const FColor Color(Texel[2], Texel[1], Texel[0], Texel[3]);
				Out[Column] = bSRGB ? FLinearColor::FromSRGBColor(Color) : Color.ReinterpretAsLinear();
				continue;
			}
			const float Value = float(Texel[0]) / 255.0f;
			// A single channel becomes grey for PF_G8 and red only for PF_R8: byte 51 gives 0.2 in
			// all three channels or just in red, with alpha 1.
			Out[Column] = Format == PF_G8 ? FLinearColor(Value, Value, Value, 1.0f) : FLinearColor(Value, 0.0f, 0.0f, 1.0f);
		}
	}
	++PixelRevision;
	return true;
}

void UTextureRenderTarget2D::ClearToColor(const FLinearColor& Color)
{
	EnsureBuffer();
	for (FLinearColor& P : Pixels)
	{
		P = Color;
	}
	// The revision rises even if the pixels already had this color.
	++PixelRevision;
}

bool FTextureRenderTargetResource::ReadPixels(TArray<FColor>& OutImageData) const
{
	// The output is emptied before the checks, so a false result leaves no old pixels in it.
	OutImageData.Reset();
	if (Owner == nullptr || Owner->GetPixels().Num() == 0)
	{
		return false;
	}
	// 8-bit read-back converts to sRGB unless the target is linear data.
	const bool bToSRGB = !Owner->bForceLinearGamma || Owner->IsSRGB();
	OutImageData.Reserve(Owner->GetPixels().Num());
	for (const FLinearColor& P : Owner->GetPixels())
	{
		OutImageData.Add(P.ToFColor(bToSRGB));
	}
	return true;
}

bool FTextureRenderTargetResource::ReadLinearColorPixels(TArray<FLinearColor>& OutImageData) const
{
	OutImageData.Reset();
	if (Owner == nullptr || Owner->GetPixels().Num() == 0)
	{
		return false;
	}
	// Values are copied unconverted and keep their full range, unlike the 8-bit read-back above.
	OutImageData = Owner->GetPixels();
	return true;
}

FIntPoint FTextureRenderTargetResource::GetSizeXY() const
{
	return Owner ? FIntPoint(Owner->SizeX, Owner->SizeY) : FIntPoint(0, 0);
}

// ---- UTextureRenderTargetCube

UTextureRenderTargetCube::UTextureRenderTargetCube() : bHDR(0), bForceLinearGamma(1)
{
	SRGB = 0;
}

void UTextureRenderTargetCube::Init(uint32 InSizeX, EPixelFormat InFormat)
{
	// The limit is the cube's own MaxSize, not the one for 2D textures.
	SizeX = int32(FMath::Clamp<uint32>(InSizeX, 1u, uint32(MaxSize)));
	OverrideFormat = InFormat;
	UpdateResourceImmediate(true);
}

void UTextureRenderTargetCube::EnsureBuffers()
{
	SizeX = FMath::Clamp(SizeX, 1, MaxSize);
	const int32 Count = SizeX * SizeX;
	for (TArray<FLinearColor>& Face : Faces)
	{
		// Faces are checked one by one, and each that is refilled raises the revision, so the
		// first allocation adds 6.
		if (Face.Num() != Count)
		{
			Face.Init(ClearColor, Count);
			++PixelRevision;
		}
	}
}

void UTextureRenderTargetCube::UpdateResourceImmediate(bool bClearRenderTarget)
{
	const uint32 Before = PixelRevision;
	EnsureBuffers();
	// An unchanged revision means no face was refilled, so the old pixels still need clearing. The
	// clear raises the revision once for all faces.
	if (bClearRenderTarget && Before == PixelRevision)
	{
		for (TArray<FLinearColor>& Face : Faces)
		{
			for (FLinearColor& P : Face)
			{
				P = ClearColor;
			}
		}
		++PixelRevision;
	}
}

EPixelFormat UTextureRenderTargetCube::GetFormat() const
{
	if (OverrideFormat != PF_Unknown)
	{
		return EPixelFormat(OverrideFormat.GetValue());
	}
	return bHDR ? PF_FloatRGBA : PF_B8G8R8A8;
}

const TArray<FLinearColor>& UTextureRenderTargetCube::GetFacePixels(int32 Face) const
{
	// The function returns a reference, so a bad face index needs an empty array that outlives the
	// call.
	static const TArray<FLinearColor> None;
	return Face >= 0 && Face < 6 ? Faces[Face] : None;
}

bool UTextureRenderTargetCube::WriteFace(int32 Face, const TArray<FLinearColor>& InPixels)
{
	EnsureBuffers();
	// The index is tested before Faces[Face] is read; the order of these conditions matters.
	if (Face < 0 || Face >= 6 || InPixels.Num() != Faces[Face].Num())
	{
		return false;
	}
	Faces[Face] = InPixels;
	++PixelRevision;
	return true;
}
