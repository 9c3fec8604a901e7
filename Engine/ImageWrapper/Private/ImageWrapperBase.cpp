#include "ImageWrapperBase.h"

#include "ImageWrapperLimits.h"
#include "Misc/LimitSetting.h"
#include "Templates/UnrealTemplate.h"

#include <cstring>

namespace ImageWrapperBaseSettings
{
	const TLimitSetting<int64> MaxPictureSide(TEXT("ImageWrapper"), TEXT("MaxPictureSide"), UE::ImageWrapper::Private::MaxImageSide, 1, 65535);
	const TLimitSetting<int64> MaxPictureBytes(TEXT("ImageWrapper"), TEXT("MaxPictureBytes"), UE::ImageWrapper::Private::MaxImageBytes, 1024, int64(1) << 40);
	const TLimitSetting<int32> MaxJpegScans(TEXT("ImageWrapper"), TEXT("MaxJpegScans"), UE::ImageWrapper::Private::MaxJpegScans, 1, 100000);
}

namespace ImageWrapperLimits
{
	int64 MaxPictureSide() { return ImageWrapperBaseSettings::MaxPictureSide.Get(); }
	int64 MaxPictureBytes() { return ImageWrapperBaseSettings::MaxPictureBytes.Get(); }
	int32 MaxJpegScans() { return ImageWrapperBaseSettings::MaxJpegScans.Get(); }
}

namespace UE::ImageWrapper::Private
{
	int32 BytesPerPixel(ERGBFormat Format)
	{
		switch (Format)
		{
		case ERGBFormat::RGBA:
		case ERGBFormat::BGRA:
			return 4;
		case ERGBFormat::Gray:
			return 1;
		default:
			return 0;
		}
	}

	bool IsDecodableSize(int64 InWidth, int64 InHeight)
	{
		const int64 MaxSide = ImageWrapperLimits::MaxPictureSide();
		return InWidth > 0 && InHeight > 0 && InWidth <= MaxSide && InHeight <= MaxSide
			&& InWidth * InHeight * 4 <= ImageWrapperLimits::MaxPictureBytes();
	}

	namespace
	{
		// Converts tightly packed 8-bit pixels; colour to gray is not offered.
		bool ConvertPixels(const TArray64<uint8>& In, ERGBFormat InFormat, ERGBFormat OutFormat, TArray64<uint8>& Out)
		{
			if (InFormat == OutFormat)
			{
				Out = In;
				return true;
			}
			const int32 InBpp = BytesPerPixel(InFormat);
			const int32 OutBpp = BytesPerPixel(OutFormat);
			if (InBpp == 0 || OutBpp == 0 || OutFormat == ERGBFormat::Gray)
			{
				return false;
			}
			const int64 Pixels = In.Num() / InBpp;
			Out.SetNumUninitialized(static_cast<int32>(Pixels * OutBpp));
			const uint8* Src = In.GetData();
			uint8* Dst = Out.GetData();
			if (InFormat == ERGBFormat::Gray)
			{
				for (int64 Index = 0; Index < Pixels; ++Index, Dst += 4)
				{
					Dst[0] = Dst[1] = Dst[2] = Src[Index];
					Dst[3] = 255;
				}
				return true;
			}
			// RGBA <-> BGRA: swap the first and third channel.
			for (int64 Index = 0; Index < Pixels; ++Index, Src += 4, Dst += 4)
			{
				Dst[0] = Src[2];
				Dst[1] = Src[1];
				Dst[2] = Src[0];
				Dst[3] = Src[3];
			}
			return true;
		}
	}
}

using namespace UE::ImageWrapper::Private;

void FImageWrapperBase::ResetAll()
{
	CompressedData.Empty();
	RawData.Empty();
	RawFormat = ERGBFormat::Invalid;
	Width = Height = 0;
	BitDepth = 0;
	Format = ERGBFormat::Invalid;
	bRawIsSource = false;
}

bool FImageWrapperBase::SetCompressed(const void* InCompressedData, int64 InCompressedSize)
{
	ResetAll();
	if (!InCompressedData || InCompressedSize <= 0 || InCompressedSize > ImageWrapperLimits::MaxPictureBytes())
	{
		return false;
	}
	CompressedData.Append(static_cast<const uint8*>(InCompressedData), static_cast<int32>(InCompressedSize));
	if (!ReadHeader() || Width * Height > MaxPixelsPerByte() * InCompressedSize)
	{
		ResetAll();
		return false;
	}
	return true;
}

bool FImageWrapperBase::SetRaw(const void* InRawData, int64 InRawSize, int32 InWidth, int32 InHeight,
	ERGBFormat InFormat, int32 InBitDepth, int32 InBytesPerRow)
{
	ResetAll();
	const int32 Bpp = BytesPerPixel(InFormat);
	if (!InRawData || Bpp == 0 || InBitDepth != 8 || !IsDecodableSize(InWidth, InHeight))
	{
		return false;
	}
	const int64 RowBytes = int64(InWidth) * Bpp;
	const int64 Stride = InBytesPerRow == 0 ? RowBytes : InBytesPerRow;
	if (Stride < RowBytes || InRawSize < Stride * (InHeight - 1) + RowBytes)
	{
		return false;
	}
	RawData.SetNumUninitialized(static_cast<int32>(RowBytes * InHeight));
	const uint8* Src = static_cast<const uint8*>(InRawData);
	for (int64 Row = 0; Row < InHeight; ++Row)
	{
		std::memcpy(RawData.GetData() + Row * RowBytes, Src + Row * Stride, static_cast<size_t>(RowBytes));
	}
	RawFormat = InFormat;
	Width = InWidth;
	Height = InHeight;
	BitDepth = 8;
	Format = InFormat;
	bRawIsSource = true;
	return true;
}

TArray64<uint8> FImageWrapperBase::GetCompressed(int32 Quality)
{
	if (bRawIsSource)
	{
		return Encode(Quality);
	}
	return CompressedData;
}

bool FImageWrapperBase::GetRaw(ERGBFormat InFormat, int32 InBitDepth, TArray64<uint8>& OutRawData)
{
	if (InBitDepth != 8 || BytesPerPixel(InFormat) == 0)
	{
		return false;
	}
	if (RawData.IsEmpty())
	{
		if (CompressedData.IsEmpty())
		{
			return false;
		}
		TArray64<uint8> Pixels;
		ERGBFormat PixelFormat = ERGBFormat::Invalid;
		if (!Decode(Pixels, PixelFormat))
		{
			return false;
		}
		RawData = MoveTemp(Pixels);
		RawFormat = PixelFormat;
	}
	return ConvertPixels(RawData, RawFormat, InFormat, OutRawData);
}
