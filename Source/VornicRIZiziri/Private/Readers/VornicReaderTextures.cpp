// The read's texture services: the per-read cache keyed by normalised path, reuse of textures the scene
// data already holds, decoding one image into 8-bit BGRA with a CPU mip chain, and six PNG faces read
// into one cube texture.
#include "Data/VornicData.h"
#include "HAL/FileManager.h"
#include "IImageWrapper.h"
#include "IImageWrapperModule.h"
#include "ImageWrapperLimits.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "Readers/VornicReaderPackage.h"
#include "Readers/VornicTexMemStats.h"

#include <cmath>
#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogVornicReaderTextures, Log, All);

namespace
{
// Image files larger than this are not read; sides above the decoders' (ImageWrapperLimits) are refused.
constexpr int64 MaxImageFileBytes = 256ll * 1024 * 1024;

bool LoadImageFile(const FString& Path, TArray<uint8>& OutBytes)
{
	const int64 Size = IFileManager::Get().FileSize(*Path);
	// `FileSize` gives -1 for a missing file, so this one test turns away missing, empty and
	// oversized files before memory is taken for them.
	if (Size <= 0 || Size > MaxImageFileBytes)
	{
		return false;
	}
	// The count must equal the size checked above, so a file that changed length between the two
	// calls is refused.
	return FFileHelper::LoadFileToArray(OutBytes, *Path) && OutBytes.Num() == Size;
}

// Decodes the bytes with the wrapper of the format into BGRA; false when it cannot be decoded or a side
// is out of range.
bool DecodeBgra(EImageFormat Format, const TArray<uint8>& Bytes, int64& OutWidth, int64& OutHeight, TArray<uint8>& OutPixels)
{
	IImageWrapperModule& Module = FModuleManager::LoadModuleChecked<IImageWrapperModule>(FName(TEXT("ImageWrapper")));
	TSharedPtr<IImageWrapper> Wrapper = Module.CreateImageWrapper(Format);
	if (!Wrapper || !Wrapper->SetCompressed(Bytes.GetData(), Bytes.Num()))
	{
		return false;
	}
	OutWidth = Wrapper->GetWidth();
	OutHeight = Wrapper->GetHeight();
	const int64 MaxImageSide = ImageWrapperLimits::MaxPictureSide();
	// The sides are checked before the pixels are unpacked, so an image with out-of-range
	// dimensions never reaches `GetRaw`.
	if (OutWidth < 1 || OutHeight < 1 || OutWidth > MaxImageSide || OutHeight > MaxImageSide)
	{
		return false;
	}
	// The exact byte count is required because the alpha scan, the mip filter and the cube copy
	// all index the buffer from width and height alone.
	return Wrapper->GetRaw(ERGBFormat::BGRA, 8, OutPixels) && int64(OutPixels.Num()) == OutWidth * OutHeight * 4;
}

EImageFormat FormatOfExtension(const FString& Path)
{
	int32 Dot = INDEX_NONE;
	if (!Path.FindLastChar(TEXT('.'), Dot))
	{
		return EImageFormat::Invalid;
	}
	// The text from the last dot on is compared in lower case, so "a.PNG" is read as PNG. A dot in
	// a folder name, as in "v1.2/a", yields ".2/a" and so Invalid.
	const FString Extension = Path.Mid(Dot).ToLower();
	if (Extension == TEXT(".png"))
	{
		return EImageFormat::PNG;
	}
	if (Extension == TEXT(".jpg") || Extension == TEXT(".jpeg"))
	{
		return EImageFormat::JPEG;
	}
	if (Extension == TEXT(".bmp"))
	{
		return EImageFormat::BMP;
	}
	return EImageFormat::Invalid;
}

// Appends a level whose bytes are uninitialised, so the caller has to fill all of them. The
// returned reference points into the array and is good only until the array next grows.
FTexture2DMipMap& AddMip(TArray<FTexture2DMipMap>& Mips, int32 Width, int32 Height, int64 NumBytes)
{
	FTexture2DMipMap& Mip = Mips.AddDefaulted_GetRef();
	Mip.SizeX = Width;
	Mip.SizeY = Height;
	Mip.BulkData.GetMutableData().SetNumUninitialized(int32(NumBytes));
	return Mip;
}

// Whether the alpha of the sampled texels spans 8 or more (at most 127 columns and rows are sampled).
bool HasAlphaVariation(const uint8* Pixels, int32 Width, int32 Height)
{
	// A width of 127 is sampled at every column, 128 at every second one (64 columns), and 1000 at
	// every 15th (67 columns).
	const int32 StepX = Width >= 128 ? Width / 64 : 1;
	const int32 StepY = Height >= 128 ? Height / 64 : 1;
	uint8 Lowest = 255;
	uint8 Highest = 0;
	for (int32 Y = 0; Y < Height; Y += StepY)
	{
		for (int32 X = 0; X < Width; X += StepX)
		{
			const uint8 Alpha = Pixels[(int64(Y) * Width + X) * 4 + 3];
			Lowest = FMath::Min(Lowest, Alpha);
			Highest = FMath::Max(Highest, Alpha);
		}
	}
	// The first test fails only when nothing was sampled, since the extremes then keep their
	// starting values 255 and 0. Alphas from 250 to 255 span 5 and count as uniform; 247 to 255
	// span 8 and count as varying.
	return Highest >= Lowest && Highest - Lowest >= 8;
}
} // namespace

// Shared path of 2D and cube textures: look up, otherwise create a record, decode into it, cache
// it and queue it. The cache key is the path alone, so kind and flags take effect only when the
// record is created here. `Decode` runs before this returns, which lets callers pass lambdas that
// capture their locals by reference.
FVornicLoadedTexturePtr FVornicReaderPackageManager::LoadOrGetTextureRecord(
	const FString& Key, int32 Kind, bool bLinear, bool bOpacity, TFunctionRef<bool(FVornicLoadedTexture*)> Decode)
{
	FVornicLoadedTexturePtr Found;
	if (GetTexture(Key, Found))
	{
		return Found;
	}
	FVornicLoadedTexturePtr Record = CreateObjectData<FVornicLoadedTexture>(FVornicGUID::InvalidGUID);
	Record->TextureKind = Kind;
	Record->FilePath = Key;
	Record->bLinear = bLinear;
	Record->bOpacity = bOpacity;
	if (!Decode(Record.Get()))
	{
		// The file failed in this read: remembered as null, never queued.
		FVornicTexMemStats::FailedCount.fetch_add(1);
		RemoveUnfinished(Record);
		Package->Textures.Add(Key, nullptr);
		return nullptr;
	}
	// The decoded bytes wait in the queue until the game thread makes the texture.
	const int64 Bytes = FVornicTexMemStats::SumBytes(Record->Mips);
	// Size and counters are settled before `FinishLoad` hands the record over, so its bytes are
	// already counted when a consumer can first see it.
	FVornicTexMemStats::DecodedBytes.fetch_add(Bytes);
	FVornicTexMemStats::PendingBytes.fetch_add(Bytes);
	FVornicTexMemStats::DecodedCount.fetch_add(1);
	Package->Textures.Add(Key, Record);
	FinishLoad(Record);
	return Record;
}

// Looks in this read's cache first and then in the scene data. A scene data hit is cached as a new
// record, so later requests for the path return that record and do not queue another.
bool FVornicReaderPackageManager::GetTexture(const FString& Path, FVornicLoadedTexturePtr& OutTexture)
{
	if (const FVornicLoadedTexturePtr* Cached = Package->Textures.Find(Path); Cached && *Cached)
	{
		OutTexture = *Cached;
		return true;
	}
	if (!SceneData || !SceneData->GetTextureByPath(Path))
	{
		return false;
	}
	FVornicLoadedTexturePtr Record = CreateObjectData<FVornicLoadedTexture>(FVornicGUID::InvalidGUID);
	// The flag marks a record that stands for a texture the scene data already has; no pixels are
	// decoded for it here.
	Record->bFromSceneData = true;
	Record->FilePath = Path;
	Package->Textures.Add(Path, Record);
	FinishLoad(Record);
	OutTexture = Record;
	return true;
}

FVornicLoadedTexturePtr FVornicReaderPackageManager::LoadOrGetTexture(const FString& BaseDir, const FString& Path, bool bLinear, bool bMips, bool bOpacity)
{
	if (Path.IsEmpty())
	{
		return nullptr;
	}
	// The document names its images relative to the base folder; anything leaving it is refused.
	FString Key;
	if (!ResolveInside(BaseDir, Path, Key))
	{
		return nullptr;
	}
	// The resolved path is the cache key, so different spellings that resolve to the same path
	// share one record.
	return LoadOrGetTextureRecord(Key, FVornicLoadedTexture::Texture2D, bLinear, bOpacity,
		[&](FVornicLoadedTexture* Record) { return ReadTextureFromFile(Key, Record, bMips); });
}

bool FVornicReaderPackageManager::ReadTextureFromFile(const FString& Path, FVornicLoadedTexture* Texture, bool bMips)
{
	const EImageFormat Format = FormatOfExtension(Path);
	TArray<uint8> Bytes;
	int64 Width = 0;
	int64 Height = 0;
	TArray<uint8> Pixels;
	// The tests run from cheap to costly: an unsupported extension is turned away before the disk
	// is touched, and decoding starts only once the whole file is in memory.
	if (!Texture || Format == EImageFormat::Invalid || !LoadImageFile(Path, Bytes) || !DecodeBgra(Format, Bytes, Width, Height, Pixels))
	{
		return false;
	}
	FTexture2DMipMap& Level0 = AddMip(Texture->Mips, int32(Width), int32(Height), Width * Height * 4);
	// Moving the decoded array in avoids a second copy of the pixels. `Pixels` is given up here,
	// which is why the alpha scan below reads from the mip instead.
	Level0.BulkData.GetMutableData() = MoveTemp(Pixels);
	Texture->bHasAlphaVariation = HasAlphaVariation(Texture->Mips[0].BulkData.GetData().GetData(), int32(Width), int32(Height));
	if (bMips)
	{
		GenerateMipmaps(Texture->Mips);
	}
	return true;
}

// Appends successively halved levels, each filtered from the one before. `Mips` should hold just
// the full-size level on entry, because level N is read from index N - 1.
void FVornicReaderPackageManager::GenerateMipmaps(TArray<FTexture2DMipMap>& Mips)
{
	if (Mips.Num() == 0)
	{
		return;
	}
	const int32 Width = Mips[0].SizeX;
	const int32 Height = Mips[0].SizeY;
	if (Width < 2 || Height < 2)
	{
		return;
	}
	// The level count as the float arithmetic gives it: floor(log2(min side)) below 8192.
	const float Log2 = std::log(float(FMath::Min(Width, Height))) * 1.442695f;
	// Doubling, subtracting a half, rounding and halving again amounts to a floor. For a shorter
	// side of 200, log2 is about 7.64, giving 14.79, rounded to 15, shifted to 7 levels below the
	// full size.
	const int32 Rounded = int32(std::nearbyint(Log2 * 2.0f + -0.5f)) >> 1;
	const int32 NumLevels = Rounded > 0 ? Rounded : 0;
	Mips.Reserve(Mips.Num() + NumLevels);
	for (int32 Level = 1; Level <= NumLevels; ++Level)
	{
		const int32 SourceWidth = Width >> (Level - 1);
		const int32 SourceHeight = Height >> (Level - 1);
		const int32 TargetWidth = Width >> Level;
		const int32 TargetHeight = Height >> Level;
		FTexture2DMipMap& Target = AddMip(Mips, TargetWidth, TargetHeight, int64(TargetWidth) * TargetHeight * 4);
		// Fetched after `AddMip`, since growing the array can move its elements.
		const uint8* Source = Mips[Level - 1].BulkData.GetData().GetData();
		uint8* Out = Target.BulkData.GetMutableData().GetData();
		auto Wrap = [](int32 Coordinate, int32 Size) { return Coordinate >= Size ? Coordinate - Size : Coordinate; };
		for (int32 Y = 0; Y < TargetHeight; ++Y)
		{
			const int64 Row0 = int64(Wrap(2 * Y, SourceHeight)) * SourceWidth;
			const int64 Row1 = int64(Wrap(2 * Y + 1, SourceHeight)) * SourceWidth;
			for (int32 X = 0; X < TargetWidth; ++X)
			{
				const int32 Col0 = Wrap(2 * X, SourceWidth);
				// An odd side drops its last column: going from 75 to 37 wide, X = 36 reads
				// columns 72 and 73, and column 74 feeds no texel.
				const int32 Col1 = Wrap(2 * X + 1, SourceWidth);
				const uint8* P00 = Source + (Row0 + Col0) * 4;
				const uint8* P10 = Source + (Row0 + Col1) * 4;
				const uint8* P01 = Source + (Row1 + Col0) * 4;
				const uint8* P11 = Source + (Row1 + Col1) * 4;
				uint8* Pixel = Out + (int64(Y) * TargetWidth + X) * 4;
				// All four channels, alpha included, are averaged alike with halves rounded up:
				// 10, 10, 11, 11 gives (42 + 2) >> 2 = 11.
				for (int32 Channel = 0; Channel < 4; ++Channel)
				{
					// The integer part of sum x 0.25 + 0.5.
					Pixel[Channel] = uint8((uint32(P00[Channel]) + P10[Channel] + P01[Channel] + P11[Channel] + 2) >> 2);
				}
			}
		}
		// The chain ends once either side reaches 1, so a 300x200 image finishes at 2x1.
		if (TargetWidth < 2 || TargetHeight < 2)
		{
			break;
		}
	}
}

FVornicLoadedTexturePtr FVornicReaderPackageManager::LoadOrGetTextureCube(const TArray<FString>& Files, bool bLinear)
{
	if (Files.Num() == 0)
	{
		return nullptr;
	}
	// The first face's normalised path stands for the whole cube in the cache.
	FString Key = Files[0];
	FPaths::NormalizeFilename(Key);
	return LoadOrGetTextureRecord(Key, FVornicLoadedTexture::TextureCube, bLinear, false,
		[&](FVornicLoadedTexture* Record) { return ReadTextureCubeFromFile(Files, Record); });
}

// Reads the first six files, in list order, into one buffer. The faces gather in a local array, so
// a failure at any face leaves the texture's mips as they were.
bool FVornicReaderPackageManager::ReadTextureCubeFromFile(const TArray<FString>& Files, FVornicLoadedTexture* Texture)
{
	if (!Texture || Files.Num() < 6)
	{
		return false;
	}
	TArray<FTexture2DMipMap> Faces;
	int64 FaceWidth = 0;
	int64 FaceHeight = 0;
	for (int32 Face = 0; Face < 6; ++Face)
	{
		FString Path = Files[Face];
		FPaths::NormalizeFilename(Path);
		TArray<uint8> Bytes;
		int64 Width = 0;
		int64 Height = 0;
		TArray<uint8> Pixels;
		// Faces are PNG whatever their extension.
		if (!LoadImageFile(Path, Bytes) || !DecodeBgra(EImageFormat::PNG, Bytes, Width, Height, Pixels))
		{
			return false;
		}
		if (Face == 0)
		{
			// All six faces share one array with an int32 size. Square faces fit up to a side of
			// 9459, which needs 2147344344 bytes; 9460 would exceed the limit.
			if (Width * Height * 4 * 6 > int64(MAX_int32))
			{
				return false;
			}
			FaceWidth = Width;
			FaceHeight = Height;
			// The level records the size of a single face, while its buffer is six times that.
			AddMip(Faces, int32(Width), int32(Height), Width * Height * 4 * 6);
		}
		else if (Width != FaceWidth || Height != FaceHeight)
		{
			// A face of another size than the first refuses the cube.
			UE_LOG(LogVornicReaderTextures, Warning, TEXT("Cube face %d has another size than the first face"), Face);
			return false;
		}
		const int64 FaceBytes = FaceWidth * FaceHeight * 4;
		// Faces lie back to back: at 512x512 each takes 1048576 bytes, so face 2 starts at byte
		// 2097152. The size check above keeps each copy within its own slot.
		std::memcpy(Faces[0].BulkData.GetMutableData().GetData() + Face * FaceBytes, Pixels.GetData(), size_t(FaceBytes));
	}
	Texture->Mips = MoveTemp(Faces);
	return true;
}
