// Shared state and pixel conversions of the codec objects.
#pragma once

#include "IImageWrapper.h"

namespace UE::ImageWrapper::Private
{
	// Decoded images larger than this are refused before anything is allocated (the defaults of
	// ImageWrapperLimits).
	constexpr int64 MaxImageSide = 16384;
	constexpr int64 MaxImageBytes = int64(1) << 30;
	constexpr int32 MaxJpegScans = 1000;

	// Bytes per pixel of an 8-bit layout, 0 for Invalid.
	int32 BytesPerPixel(ERGBFormat Format);
	// True when a Width x Height image of 4 bytes per pixel fits within the limits.
	bool IsDecodableSize(int64 Width, int64 Height);
}

class FImageWrapperBase : public IImageWrapper
{
public:
	using IImageWrapper::GetRaw;

	bool SetCompressed(const void* InCompressedData, int64 InCompressedSize) override;
	bool SetRaw(const void* InRawData, int64 InRawSize, int32 InWidth, int32 InHeight,
		ERGBFormat InFormat, int32 InBitDepth, int32 InBytesPerRow = 0) override;
	TArray64<uint8> GetCompressed(int32 Quality = 0) override;
	bool GetRaw(ERGBFormat InFormat, int32 InBitDepth, TArray64<uint8>& OutRawData) override;

	int64 GetWidth() const override { return Width; }
	int64 GetHeight() const override { return Height; }
	int32 GetBitDepth() const override { return BitDepth; }
	ERGBFormat GetFormat() const override { return Format; }

protected:
	// Reads the header of CompressedData into Width, Height, Format and BitDepth.
	virtual bool ReadHeader() = 0;
	// Decodes CompressedData into tightly packed 8-bit pixels of layout OutFormat.
	virtual bool Decode(TArray64<uint8>& OutPixels, ERGBFormat& OutFormat) = 0;
	// Encodes RawData (layout RawFormat, Width x Height); empty when the format has no encoder.
	virtual TArray64<uint8> Encode(int32 Quality) = 0;
	// The most pixels one byte of a file of this format can describe; a header that states more
	// pixels than the file's bytes can hold is refused before anything is decoded.
	virtual int64 MaxPixelsPerByte() const = 0;

	void ResetAll();

	TArray64<uint8> CompressedData;
	TArray64<uint8> RawData;
	ERGBFormat RawFormat = ERGBFormat::Invalid;
	int64 Width = 0;
	int64 Height = 0;
	int32 BitDepth = 0;
	ERGBFormat Format = ERGBFormat::Invalid;
	// RawData came from SetRaw (so GetCompressed encodes it).
	bool bRawIsSource = false;
};
