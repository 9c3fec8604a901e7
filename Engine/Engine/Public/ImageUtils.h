// Pictures made into textures: the bytes of a PNG, JPEG or BMP file decoded into a new transient
// texture (8-bit BGRA, sRGB, one mip).
#pragma once

#include "CoreMinimal.h"

class UTexture2D;

class ENGINE_API FImageUtils
{
public:
	// Most pixels a picture may have (8192 x 8192 by default; Engine.ini [ImageWrapper]
	// MaxImportPixels); a side is at most UTexture2D::MaxTextureSize.
	static constexpr int64 MaxImportPixels = 8192ll * 8192ll;
	static int64 GetMaxImportPixels();

	// A new texture holding the picture; null, with one log line, for bytes that are no picture
	// the engine reads, are damaged, or exceed the size limits.
	static UTexture2D* ImportBufferAsTexture2D(const TArray<uint8>& Buffer);
	// The same for a file's bytes.
	static UTexture2D* ImportFileAsTexture2D(const FString& Filename);
};
