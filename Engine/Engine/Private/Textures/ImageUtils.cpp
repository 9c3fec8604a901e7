/*
 * Turns encoded pictures, from memory or from a file, into transient 2D textures. Both entry
 * points end in Import, which has the bytes decoded to 8-bit BGRA, creates a texture of that size
 * and copies the pixels into its first mip. Every step that fails leaves a reason text, and Import
 * logs it once and returns null.
 */
#include "ImageUtils.h"

#include "Engine/Texture2D.h"
#include "IImageWrapper.h"
#include "IImageWrapperModule.h"
#include "Misc/FileHelper.h"
#include "Misc/LimitSetting.h"
#include "Modules/ModuleManager.h"

#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogImageUtils, Log, All);

namespace ImageUtilsSettings
{
	const TLimitSetting<int64> MaxImportPixels(TEXT("ImageWrapper"), TEXT("MaxImportPixels"), FImageUtils::MaxImportPixels, 1, int64(UTexture2D::MaxTextureSize) * UTexture2D::MaxTextureSize);
}

int64 FImageUtils::GetMaxImportPixels()
{
	// DecodeBgra asks for the limit on each import, in addition to the limit on each side.
	return ImageUtilsSettings::MaxImportPixels.Get();
}

namespace
{
	// Decodes into BGRA; the reason in OutWhy when it cannot.
	bool DecodeBgra(const TArray<uint8>& Buffer, int32& OutWidth, int32& OutHeight, TArray<uint8>& OutPixels, const TCHAR*& OutWhy)
	{
		IImageWrapperModule* Images = FModuleManager::LoadModulePtr<IImageWrapperModule>(TEXT("ImageWrapper"));
		if (Images == nullptr)
		{
			OutWhy = TEXT("no image reader");
			return false;
		}
		const EImageFormat Format = Images->DetectImageFormat(Buffer.GetData(), Buffer.Num());
		// An unrecognized format leaves the wrapper null, so the next test covers both an unknown
		// format and data the wrapper rejects.
		TSharedPtr<IImageWrapper> Wrapper = Format != EImageFormat::Invalid ? Images->CreateImageWrapper(Format) : nullptr;
		if (!Wrapper.IsValid() || !Wrapper->SetCompressed(Buffer.GetData(), Buffer.Num()))
		{
			OutWhy = TEXT("no picture of a format the engine reads");
			return false;
		}
		const int64 Width = Wrapper->GetWidth();
		const int64 Height = Wrapper->GetHeight();
		// The size is judged before GetRaw asks for pixels, so a picture with huge dimensions is
		// refused before its pixel buffer is requested. The product is 64-bit and cannot wrap.
		if (Width < 1 || Height < 1 || Width > UTexture2D::MaxTextureSize || Height > UTexture2D::MaxTextureSize || Width * Height > FImageUtils::GetMaxImportPixels())
		{
			OutWhy = TEXT("a picture of a size that is not allowed");
			return false;
		}
		// Four bytes per pixel must come back exactly: 2 x 3 pixels need 24 bytes. A shorter or
		// longer result counts as damage.
		if (!Wrapper->GetRaw(ERGBFormat::BGRA, 8, OutPixels) || int64(OutPixels.Num()) != Width * Height * 4)
		{
			OutWhy = TEXT("a damaged picture");
			return false;
		}
		OutWidth = int32(Width);
		OutHeight = int32(Height);
		return true;
	}

	// What only names the source in the log. Success returns from inside the chain; every other
	// branch sets Why and falls through to the shared warning.
	UTexture2D* Import(const TArray<uint8>& Buffer, const FString& What)
	{
		int32 Width = 0;
		int32 Height = 0;
		TArray<uint8> Pixels;
		const TCHAR* Why = nullptr;
		if (Buffer.Num() == 0)
		{
			Why = TEXT("no bytes");
		}
		else if (!DecodeBgra(Buffer, Width, Height, Pixels, Why))
		{
			// Why is set.
		}
		else if (UTexture2D* Texture = UTexture2D::CreateTransient(Width, Height, PF_B8G8R8A8))
		{
			FByteBulkData& Bulk = Texture->GetPlatformData()->Mips[0].BulkData;
			void* Data = Bulk.Lock(LOCK_READ_WRITE);
			// The copy goes ahead only when the mip's buffer is exactly as large as the decoded
			// pixels.
			if (Data != nullptr && Bulk.GetBulkDataSize() == Pixels.Num())
			{
				std::memcpy(Data, Pixels.GetData(), Pixels.Num());
				Bulk.Unlock();
				// DescribeResource reads this flag for the texture's format flags, so it is set
				// before the resource is updated.
				Texture->SRGB = true;
				Texture->UpdateResource();
				return Texture;
			}
			// A size mismatch still holds the lock, which must be released before giving up.
			if (Data != nullptr)
			{
				Bulk.Unlock();
			}
			Why = TEXT("no texture could hold it");
		}
		else
		{
			Why = TEXT("no texture could be made");
		}
		UE_LOG(LogImageUtils, Warning, TEXT("Cannot make a texture of %s: %s"), *What, Why);
		return nullptr;
	}
}

UTexture2D* FImageUtils::ImportBufferAsTexture2D(const TArray<uint8>& Buffer)
{
	return Import(Buffer, FString::Printf(TEXT("%d bytes"), Buffer.Num()));
}

UTexture2D* FImageUtils::ImportFileAsTexture2D(const FString& Filename)
{
	TArray<uint8> Bytes;
	// An unreadable file gets its own message here, which keeps it apart from a file that reads
	// but does not decode.
	if (!FFileHelper::LoadFileToArray(Bytes, *Filename))
	{
		UE_LOG(LogImageUtils, Warning, TEXT("Cannot make a texture of %s: the file cannot be read"), *Filename);
		return nullptr;
	}
	return Import(Bytes, Filename);
}
