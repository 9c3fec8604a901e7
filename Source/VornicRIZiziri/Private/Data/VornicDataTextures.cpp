// Textures and images of the scene data: the locked texture table, decoding image files into
// transient textures, and encoding textures back into PNG or JPEG files.
#include "Async/Async.h"
#include "Data/VornicData.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureLightProfile.h"
#include "HAL/FileManager.h"
#include <cctype>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>
#include "IImageWrapperModule.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Misc/ScopeLock.h"
#include "Modules/ModuleManager.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicDataTextures, Log, All);

namespace
{
// Image files larger than this are not read.
constexpr int64 MaxImageFileBytes = 256ll * 1024 * 1024;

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
	const int64 Size = IFileManager::Get().FileSize(*Path);
	if (Size <= 0 || Size > MaxImageFileBytes)
	{
		UE_LOG(LogVornicDataTextures, Warning, TEXT("Image file too large or empty: %s"), *Path);
		return false;
	}
	TArray<uint8> Bytes;
	if (!FFileHelper::LoadFileToArray(Bytes, *Path))
	{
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

UTexture2D* MakeTexture(const FDecodedImage& Image, bool bLinear, bool bMips)
{
	UTexture2D* Texture = UTexture2D::CreateTransient(Image.Width, Image.Height, PF_B8G8R8A8);
	if (!Texture || !Texture->GetPlatformData() || Texture->GetPlatformData()->Mips.Num() == 0)
	{
		return nullptr;
	}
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

void UVornicData::AddTexture(const FString& Path, UTexture2D* Texture)
{
	FScopeLock Lock(&TextureLock);
	TexturesByKey.Add(TextureFileKey(Path), Texture);
	TexturesByName.Add(FPaths::GetCleanFilename(Path), Texture);
	if (Texture)
	{
		TextureFiles.Add(Texture, Path);
	}
}

UTexture2D* UVornicData::GetTextureByPath(const FString& Path) const
{
	FScopeLock Lock(&TextureLock);
	UTexture2D* const* Found = TexturesByKey.Find(TextureFileKey(Path));
	return Found ? *Found : nullptr;
}

UTexture2D* UVornicData::GetTexture(const FString& Name) const
{
	FScopeLock Lock(&TextureLock);
	UTexture2D* const* Found = TexturesByName.Find(FPaths::GetCleanFilename(Name));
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
	UTexture2D* Texture = MakeTexture(Image, bLinear, bMips);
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
				Result.Texture = MakeTexture(*Image, false, false);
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

namespace
{
// Photometric data of an IES (LM-63) file: candela per (horizontal, vertical) angle.
struct FIESProfile
{
	int32 NumVertical = 0;
	int32 NumHorizontal = 0;
	double Multiplier = 1.0;
	TArray<double> Candela;
};

constexpr int32 MaxIESAngles = 4096;

bool ParseIES(const std::string& Text, FIESProfile& Out)
{
	const size_t Tilt = Text.find("TILT=");
	if (Tilt == std::string::npos)
	{
		return false;
	}
	const size_t LineEnd = Text.find('\n', Tilt);
	if (LineEnd == std::string::npos)
	{
		return false;
	}
	const bool bTiltIncluded = Text.compare(Tilt, 12, "TILT=INCLUDE") == 0;
	std::vector<double> Numbers;
	const char* Cursor = Text.data() + LineEnd + 1;
	const char* End = Text.data() + Text.size();
	while (Cursor < End)
	{
		while (Cursor < End && (std::isspace(static_cast<unsigned char>(*Cursor)) || *Cursor == ','))
		{
			++Cursor;
		}
		if (Cursor >= End)
		{
			break;
		}
		double Value = 0.0;
		const std::from_chars_result Result = std::from_chars(Cursor + (*Cursor == '+' ? 1 : 0), End, Value);
		if (Result.ec != std::errc())
		{
			return false;
		}
		Numbers.push_back(Value);
		Cursor = Result.ptr;
	}
	size_t At = 0;
	if (bTiltIncluded)
	{
		// Lamp geometry, the count of tilt angles, then that many angles and factors.
		if (Numbers.size() < 2 || Numbers[1] < 0 || Numbers[1] > MaxIESAngles)
		{
			return false;
		}
		At = 2 + 2 * size_t(Numbers[1]);
	}
	// Ten header numbers, then ballast factor, future use and input watts.
	if (Numbers.size() < At + 13)
	{
		return false;
	}
	const double NumV = Numbers[At + 3];
	const double NumH = Numbers[At + 4];
	if (!(NumV >= 1 && NumV <= MaxIESAngles && NumH >= 1 && NumH <= MaxIESAngles))
	{
		return false;
	}
	Out.NumVertical = int32(NumV);
	Out.NumHorizontal = int32(NumH);
	Out.Multiplier = Numbers[At + 2];
	const size_t First = At + 13 + size_t(Out.NumVertical) + size_t(Out.NumHorizontal);
	const size_t Count = size_t(Out.NumVertical) * size_t(Out.NumHorizontal);
	if (Numbers.size() < First + Count)
	{
		return false;
	}
	Out.Candela.SetNumUninitialized(int32(Count));
	for (size_t Index = 0; Index < Count; ++Index)
	{
		Out.Candela[int32(Index)] = Numbers[First + Index];
	}
	return true;
}
} // namespace

UTextureLightProfile* UVornicData::LoadIESLight(const FString& Path)
{
	constexpr int64 MaxIESBytes = 16ll * 1024 * 1024;
	const int64 Size = FPaths::FileExists(Path) ? IFileManager::Get().FileSize(*Path) : -1;
	TArray<uint8> Bytes;
	if (Size <= 0 || Size > MaxIESBytes || !FFileHelper::LoadFileToArray(Bytes, *Path))
	{
		return nullptr;
	}
	FIESProfile Profile;
	if (!ParseIES(std::string(reinterpret_cast<const char*>(Bytes.GetData()), size_t(Bytes.Num())), Profile))
	{
		UE_LOG(LogVornicDataTextures, Warning, TEXT("Not an IES profile: %s"), *FPaths::GetCleanFilename(Path));
		return nullptr;
	}
	double Peak = 0.0;
	for (double Value : Profile.Candela)
	{
		Peak = FMath::Max(Peak, Value);
	}
	// One row per horizontal angle, one column per vertical angle, intensity relative to the peak.
	UTextureLightProfile* Texture = NewObject<UTextureLightProfile>(this);
	FTexturePlatformData* Platform = new FTexturePlatformData();
	Platform->SizeX = Profile.NumVertical;
	Platform->SizeY = Profile.NumHorizontal;
	Platform->PixelFormat = PF_B8G8R8A8;
	FTexture2DMipMap& Mip = Platform->Mips.AddDefaulted_GetRef();
	Mip.SizeX = Profile.NumVertical;
	Mip.SizeY = Profile.NumHorizontal;
	TArray<uint8>& Pixels = Mip.BulkData.GetMutableData();
	Pixels.SetNumZeroed(Profile.Candela.Num() * 4);
	for (int32 Index = 0; Index < Profile.Candela.Num(); ++Index)
	{
		const uint8 Level = Peak > 0.0 ? uint8(FMath::Clamp(Profile.Candela[Index] / Peak, 0.0, 1.0) * 255.0 + 0.5) : 0;
		Pixels[Index * 4 + 0] = Level;
		Pixels[Index * 4 + 1] = Level;
		Pixels[Index * 4 + 2] = Level;
		Pixels[Index * 4 + 3] = 255;
	}
	Texture->SetPlatformData(Platform);
	Texture->SRGB = false;
	Texture->Brightness = float(Peak * Profile.Multiplier);
	Texture->UpdateResource();
	LoadedTextures.Add(Texture);
	AddTexture(Path, Texture);
	return Texture;
}
