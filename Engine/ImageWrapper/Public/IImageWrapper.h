// An image codec object: takes compressed file bytes or raw pixels and gives the other form.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/ContainersFwd.h"

enum class EImageFormat : int8
{
	Invalid = -1,
	PNG = 0,
	JPEG,
	// JPEG whose encoded form is single-channel.
	GrayscaleJPEG,
	BMP,
	ICO,
	EXR,
	ICNS,
	TGA,
	HDR,
	TIFF,
	DDS,
};

// Channel layout of raw pixels; all are 8 bits per channel here.
enum class ERGBFormat : int8
{
	Invalid = -1,
	RGBA = 0,
	BGRA = 1,
	Gray = 2,
};

// Quality argument of GetCompressed: 0 is the codec's default. For JPEG 1..100 is the quality;
// for PNG, Uncompressed stores the pixels without deflate compression.
namespace EImageCompressionQuality
{
	enum Type : int32
	{
		Default = 0,
		Uncompressed = 1,
	};
}

class IImageWrapper
{
public:
	virtual ~IImageWrapper() = default;

	// Takes a compressed file and reads its header (size and layout); false when the bytes are not
	// an image of this wrapper's format or exceed the size limits. The pixels decode in GetRaw.
	virtual bool SetCompressed(const void* InCompressedData, int64 InCompressedSize) = 0;
	// Takes raw pixels, rows top to bottom; InBytesPerRow 0 means tightly packed rows.
	virtual bool SetRaw(const void* InRawData, int64 InRawSize, int32 InWidth, int32 InHeight,
		ERGBFormat InFormat, int32 InBitDepth, int32 InBytesPerRow = 0) = 0;

	// Encodes the raw pixels (or gives back the compressed bytes that were set); empty on failure.
	virtual TArray64<uint8> GetCompressed(int32 Quality = 0) = 0;
	// Decodes (or converts) the pixels into InFormat at InBitDepth, rows top to bottom, tightly
	// packed; false when the data cannot be decoded or the conversion is not offered.
	virtual bool GetRaw(ERGBFormat InFormat, int32 InBitDepth, TArray64<uint8>& OutRawData) = 0;
	bool GetRaw(ERGBFormat InFormat, int32 InBitDepth, TArray<uint8>& OutRawData)
	{
		TArray64<uint8> Raw;
		if (!GetRaw(InFormat, InBitDepth, Raw))
		{
			return false;
		}
		OutRawData = MoveTemp(Raw);
		return true;
	}

	virtual int64 GetWidth() const = 0;
	virtual int64 GetHeight() const = 0;
	virtual int32 GetBitDepth() const = 0;
	// Channel layout of the image as set (compressed: as the file holds it).
	virtual ERGBFormat GetFormat() const = 0;
};
