#include "Data/Vornic360ImageData.h"

#include "Data/Vornic360TextureStream.h"
#include "Engine/Texture2D.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogVornic360Image, Log, All);

UVornic360ImageData* UVornic360ImageData::Create(UObject* Outer, const FString& ImagePath, const FString& MaskPath)
{
	UVornic360ImageData* Data = NewObject<UVornic360ImageData>(Outer ? Outer : GetTransientPackage(), TEXT("360ImageData"));
	Data->ImagePath = ImagePath;
	Data->MaskPath = MaskPath;
	return Data;
}

void UVornic360ImageData::LoadTextures()
{
	TArray<uint8> Buffer;
	int32 Width = 0;
	int32 Height = 0;
	if (!FVornic360TextureStream::LoadTexture(ImagePath, Buffer, Width, Height))
	{
		return;
	}
	LoadTextureFromBuffer(0, &Buffer, Width, Height);
	if (MaskPath.IsEmpty())
	{
		return;
	}
	Buffer.Reset();
	if (FVornic360TextureStream::LoadTexture(MaskPath, Buffer, Width, Height))
	{
		LoadTextureFromBuffer(1, &Buffer, Width, Height);
	}
}

UTexture2D* UVornic360ImageData::LoadTextureFromBuffer(int32 bMask, const TArray<uint8>* Buffer, int32 Width, int32 Height)
{
	const bool bHasPixels = Buffer && Buffer->Num() > 0;
	if (bHasPixels && (Width <= 0 || Height <= 0 || int64(Buffer->Num()) != int64(Width) * int64(Height) * 4))
	{
		UE_LOG(LogVornic360Image, Warning, TEXT("360 image pixels do not fill %d x %d; no texture made"), Width, Height);
		return nullptr;
	}
	UTexture2D* Texture = UTexture2D::CreateTransient(Width, Height, PF_B8G8R8A8);
	if (!Texture)
	{
		return nullptr;
	}
	// This image's own: it goes with the node's image.
	Texture->Rename(nullptr, this);
	(bMask != 0 ? TextureMask : Texture360) = Texture;
	FTexturePlatformData* Platform = Texture->GetPlatformData();
	if (bHasPixels && Platform && Platform->Mips.Num() > 0)
	{
		FByteBulkData& Bulk = Platform->Mips[0].BulkData;
		void* Dest = Bulk.Lock(LOCK_READ_WRITE);
		Texture->SRGB = 1;
		Texture->AddressY = TA_Clamp;
		if (Dest && Bulk.GetBulkDataSize() == Buffer->Num())
		{
			std::memcpy(Dest, Buffer->GetData(), size_t(Buffer->Num()));
		}
		Bulk.Unlock();
		Texture->UpdateResource();
	}
	return Texture;
}

void UVornic360ImageData::UnLoadTextures()
{
	if (Texture360)
	{
		DestoryTexture2D(Texture360);
	}
	if (TextureMask)
	{
		DestoryTexture2D(TextureMask);
	}
	Texture360 = nullptr;
	TextureMask = nullptr;
}

void UVornic360ImageData::DestoryTexture2D(UTexture2D* Texture)
{
	if (!Texture)
	{
		return;
	}
	// The renderer lets go of the texture before its pixels go.
	Texture->ReleaseResource();
	if (FTexturePlatformData* Platform = Texture->GetPlatformData(); Platform && Platform->Mips.Num() > 0)
	{
		Platform->Mips[0].BulkData.GetMutableData().Empty();
		Platform->Mips.RemoveAt(0);
	}
	Texture->RemoveFromRoot();
	Texture->MarkAsGarbage();
}
