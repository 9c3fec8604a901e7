// Textures and images of the scene data: the locked texture table, decoding image files into
// transient textures, and encoding textures back into PNG or JPEG files.
#include "Async/Async.h"
#include "Readers/VornicIESReader.h"
#include "Data/VornicData.h"
#include "Data/VornicImageFile.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureLightProfile.h"
#include "HAL/FileManager.h"
#include <cctype>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>
#include "IImageWrapperModule.h"
#include "Misc/CappedFile.h"
#include "Misc/FileHelper.h"
#include "Misc/LimitSetting.h"
#include "Misc/Paths.h"
#include "Misc/ScopeLock.h"
#include "Modules/ModuleManager.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicDataTextures, Log, All);

bool VornicImageFile::Load(const FString& Path, TArray<uint8>& OutBytes)
{
	// Image files larger than this are not read.
	static const TLimitSetting<int64> MaxImageFileBytes(TEXT("VornicDocuments"), TEXT("MaxImageFileBytes"), 256ll * 1024 * 1024, 1);
	if (FCappedFile::LoadBytes(Path, MaxImageFileBytes.Get(), OutBytes) == ECappedFileRead::Read && !OutBytes.IsEmpty())
	{
		return true;
	}
	OutBytes.Empty();
	return false;
}

namespace
{

struct FDecodedImage
{
	int32 Width = 0;
	int32 Height = 0;
	TArray<uint8> Bgra;
	bool bHasAlpha = false;
};

IImageWrapperModule& ImageWrappers()
{
	return FModuleManager::LoadModuleChecked<IImageWrapperModule>(FName(TEXT("ImageWrapper")));
}

EImageFormat ReadFormatOf(const FString& Path)
{
	const FString Extension = FPaths::GetExtension(Path).ToLower();
	if (Extension == TEXT("png"))
	{
		return EImageFormat::PNG;
	}
	if (Extension == TEXT("jpg") || Extension == TEXT("jpeg"))
	{
		return EImageFormat::JPEG;
	}
	if (Extension == TEXT("bmp"))
	{
		return EImageFormat::BMP;
	}
	return EImageFormat::Invalid;
}

// PNG or JPEG only: the formats textures are saved in.
EImageFormat WriteFormatOf(const FString& Path)
{
	const EImageFormat Format = ReadFormatOf(Path);
	return Format == EImageFormat::BMP ? EImageFormat::Invalid : Format;
}

bool DecodeFile(const FString& Path, FDecodedImage& Out)
{
	const EImageFormat Format = ReadFormatOf(Path);
	if (Format == EImageFormat::Invalid || !FPaths::FileExists(Path))
	{
		return false;
	}
	TArray<uint8> Bytes;
	if (!VornicImageFile::Load(Path, Bytes))
	{
		UE_LOG(LogVornicDataTextures, Warning, TEXT("Image file too large, empty or unreadable: %s"), *Path);
		return false;
	}
	TSharedPtr<IImageWrapper> Wrapper = ImageWrappers().CreateImageWrapper(Format);
	if (!Wrapper || !Wrapper->SetCompressed(Bytes.GetData(), Bytes.Num()))
	{
		UE_LOG(LogVornicDataTextures, Warning, TEXT("Image file cannot be decoded: %s"), *Path);
		return false;
	}
	const int64 Width = Wrapper->GetWidth();
	const int64 Height = Wrapper->GetHeight();
	if (Width <= 0 || Height <= 0 || Width > UTexture2D::MaxTextureSize || Height > UTexture2D::MaxTextureSize)
	{
		return false;
	}
	if (!Wrapper->GetRaw(ERGBFormat::BGRA, 8, Out.Bgra) || Out.Bgra.Num() != Width * Height * 4)
	{
		return false;
	}
	Out.Width = int32(Width);
	Out.Height = int32(Height);
	for (int32 Index = 3; Index < Out.Bgra.Num(); Index += 4)
	{
		if (Out.Bgra[Index] != 255)
		{
			Out.bHasAlpha = true;
			break;
		}
	}
	return true;
}

// A texture the scene's data keeps: its own, so that it goes with the scene.
UTexture2D* MakeTexture(const FDecodedImage& Image, bool bLinear, bool bMips, UObject* Outer)
{
	UTexture2D* Texture = UTexture2D::CreateTransient(Image.Width, Image.Height, PF_B8G8R8A8);
	if (!Texture || !Texture->GetPlatformData() || Texture->GetPlatformData()->Mips.Num() == 0)
	{
		return nullptr;
	}
	Texture->Rename(nullptr, Outer);
	FByteBulkData& Bulk = Texture->GetPlatformData()->Mips[0].BulkData;
	if (void* Data = Bulk.Lock(LOCK_READ_WRITE))
	{
		if (Bulk.GetBulkDataSize() == Image.Bgra.Num())
		{
			std::memcpy(Data, Image.Bgra.GetData(), Image.Bgra.Num());
		}
		Bulk.Unlock();
	}
	Texture->SRGB = !bLinear;
	if (bMips)
	{
		Texture->GenerateMipChain();
	}
	Texture->UpdateResource();
	return Texture;
}

// The top mip of an 8-bit BGRA texture; false when it has none.
bool ReadTopMip(UTexture2D* Texture, int32& Width, int32& Height, TArray<uint8>& Bgra)
{
	const FTexturePlatformData* Platform = Texture ? Texture->GetPlatformData() : nullptr;
	if (!Platform || Platform->Mips.Num() == 0 || Platform->PixelFormat != PF_B8G8R8A8)
	{
		return false;
	}
	const FTexture2DMipMap& Mip = Platform->Mips[0];
	const TArray<uint8>& Data = Mip.BulkData.GetData();
	if (Mip.SizeX <= 0 || Mip.SizeY <= 0 || Data.Num() != int64(Mip.SizeX) * Mip.SizeY * 4)
	{
		return false;
	}
	Width = Mip.SizeX;
	Height = Mip.SizeY;
	Bgra = Data;
	return true;
}

bool Encode(const TArray<uint8>& Bgra, int32 Width, int32 Height, EImageFormat Format, TArray<uint8>& Out)
{
	Out.Reset();
	TSharedPtr<IImageWrapper> Wrapper = ImageWrappers().CreateImageWrapper(Format);
	if (!Wrapper || !Wrapper->SetRaw(Bgra.GetData(), Bgra.Num(), Width, Height, ERGBFormat::BGRA, 8))
	{
		return false;
	}
	const TArray64<uint8> Compressed = Wrapper->GetCompressed(Format == EImageFormat::JPEG ? 90 : 0);
	Out.Append(Compressed.GetData(), int32(Compressed.Num()));
	return Out.Num() > 0;
}
} // namespace

FString UVornicData::TextureFileKey(const FString& Path)
{
	FString Key = Path;
	FPaths::NormalizeFilename(Key);
	return Key;
}

void UVornicData::AddTexture(const FString& Path, UTexture* Texture)
{
	FScopeLock Lock(&TextureLock);
	TexturesByKey.Add(TextureFileKey(Path), Texture);
	TexturesByName.Add(FPaths::GetCleanFilename(Path), Texture);
	if (Texture)
	{
		TextureFiles.Add(Texture, Path);
	}
}

UTexture* UVornicData::GetTextureByPath(const FString& Path) const
{
	FScopeLock Lock(&TextureLock);
	UTexture* const* Found = TexturesByKey.Find(TextureFileKey(Path));
	return Found ? *Found : nullptr;
}

UTexture* UVornicData::GetTexture(const FString& Name) const
{
	FScopeLock Lock(&TextureLock);
	UTexture* const* Found = TexturesByName.Find(FPaths::GetCleanFilename(Name));
	return Found ? *Found : nullptr;
}

FString UVornicData::GetTextureFileName(const UTexture* Texture) const
{
	FScopeLock Lock(&TextureLock);
	const FString* Found = Texture ? TextureFiles.Find(Texture) : nullptr;
	return Found ? *Found : FString();
}

UTexture2D* UVornicData::LoadTextureFromFile(const FString& Path, bool bLinear, bool bMips, bool /*bUnused*/)
{
	FDecodedImage Image;
	if (!DecodeFile(Path, Image))
	{
		return nullptr;
	}
	UTexture2D* Texture = MakeTexture(Image, bLinear, bMips, this);
	if (Texture)
	{
		LoadedTextures.Add(Texture);
		AddTexture(Path, Texture);
	}
	return Texture;
}

void UVornicData::TextureToBytes(UTexture2D* Texture, TArray<uint8>& Bytes, bool bPng)
{
	Bytes.Reset();
	int32 Width = 0;
	int32 Height = 0;
	TArray<uint8> Bgra;
	if (ReadTopMip(Texture, Width, Height, Bgra))
	{
		Encode(Bgra, Width, Height, bPng ? EImageFormat::PNG : EImageFormat::JPEG, Bytes);
	}
}

bool UVornicData::SaveTextureToFile(UTexture2D* Texture, const FString& Path)
{
	const EImageFormat Format = WriteFormatOf(Path);
	int32 Width = 0;
	int32 Height = 0;
	TArray<uint8> Bgra;
	TArray<uint8> Bytes;
	if (Format == EImageFormat::Invalid || !ReadTopMip(Texture, Width, Height, Bgra) || !Encode(Bgra, Width, Height, Format, Bytes))
	{
		return false;
	}
	return FFileHelper::SaveArrayToFile(Bytes, *Path);
}

void UVornicData::SaveTextureWithSize(const FString& Source, const FVector2D& Size, const FString& Target)
{
	const EImageFormat Format = WriteFormatOf(Target);
	const double WantW = FMath::RoundToDouble(Size.X);
	const double WantH = FMath::RoundToDouble(Size.Y);
	if (Format == EImageFormat::Invalid || !(WantW >= 1.0 && WantH >= 1.0 && WantW <= UTexture2D::MaxTextureSize && WantH <= UTexture2D::MaxTextureSize))
	{
		return;
	}
	FDecodedImage Image;
	if (!DecodeFile(Source, Image))
	{
		return;
	}
	const int32 OutW = int32(WantW);
	const int32 OutH = int32(WantH);
	// The largest centred crop of the source with the target's aspect.
	double CropW = Image.Width;
	double CropH = Image.Width * WantH / WantW;
	if (CropH > Image.Height)
	{
		CropH = Image.Height;
		CropW = Image.Height * WantW / WantH;
	}
	const double CropX = (Image.Width - CropW) * 0.5;
	const double CropY = (Image.Height - CropH) * 0.5;
	TArray<uint8> Scaled;
	Scaled.SetNumUninitialized(OutW * OutH * 4);
	for (int32 Y = 0; Y < OutH; ++Y)
	{
		const int32 SrcY = FMath::Clamp(int32(CropY + (Y + 0.5) * CropH / OutH), 0, Image.Height - 1);
		for (int32 X = 0; X < OutW; ++X)
		{
			const int32 SrcX = FMath::Clamp(int32(CropX + (X + 0.5) * CropW / OutW), 0, Image.Width - 1);
			std::memcpy(&Scaled[(Y * OutW + X) * 4], &Image.Bgra[(SrcY * Image.Width + SrcX) * 4], 4);
		}
	}
	TArray<uint8> Bytes;
	if (Encode(Scaled, OutW, OutH, Format, Bytes))
	{
		FFileHelper::SaveArrayToFile(Bytes, *Target);
	}
}

FExternalImagesData UVornicData::GetImage(FString Path) const
{
	FScopeLock Lock(&ImageLock);
	const FExternalImagesData* Found = Images.Find(Path);
	return Found ? *Found : FExternalImagesData();
}

void UVornicData::LoadImageFromFile(const FString& Path, TMulticastDelegate<void(FExternalImagesData)> OnLoaded)
{
	// The codec module is loaded here, on the game thread, before the worker uses it.
	ImageWrappers();
	TWeakObjectPtr<UVornicData> WeakThis(this);
	Async(EAsyncExecution::ThreadPool, [WeakThis, Path, OnLoaded = MoveTemp(OnLoaded)]() mutable {
		TSharedPtr<FDecodedImage> Image = MakeShared<FDecodedImage>();
		const bool bDecoded = DecodeFile(Path, *Image);
		AsyncTask(ENamedThreads::GameThread, [WeakThis, Path, bDecoded, Image, OnLoaded = MoveTemp(OnLoaded)]() {
			FExternalImagesData Result;
			Result.Name = Path;
			UVornicData* Data = WeakThis.Get();
			if (bDecoded && Data)
			{
				Result.Texture = MakeTexture(*Image, false, false, Data);
				Result.HasAlpha = Image->bHasAlpha;
				if (Result.Texture)
				{
					Data->LoadedTextures.Add(Result.Texture);
					FScopeLock Lock(&Data->ImageLock);
					Data->Images.Add(Path, Result);
				}
			}
			OnLoaded.Broadcast(Result);
		});
	});
}

UTextureLightProfile* UVornicData::LoadIESLight(const FString& Path)
{
	UTextureLightProfile* Texture = VornicIESReader(Path, this).getTexture();
	if (Texture)
	{
		LoadedTextures.Add(Texture);
		AddTexture(Path, Texture);
	}
	return Texture;
}
