// Compressing and inflating memory with zlib. Formats by name: NAME_Zlib (CompressionData is zlib's
// window bits: 0 for the default 15 with the zlib header, -8..-15 for raw deflate data without
// header or check, 24..31 for gzip), NAME_Gzip (the gzip file format). Nothing is allocated beyond
// zlib's own state: the caller gives both buffers.
#pragma once

#include "CoreTypes.h"
#include "UObject/NameTypes.h"

#define NAME_Zlib FName(TEXT("Zlib"))
#define NAME_Gzip FName(TEXT("Gzip"))

enum ECompressionFlags : uint32
{
	COMPRESS_NoFlags = 0,
	COMPRESS_BiasMemory = 0x10,
	COMPRESS_BiasSize = 0x10,
	COMPRESS_BiasSpeed = 0x20,
};

struct CORE_API FCompression
{
	// Inflates CompressedBuffer into exactly UncompressedSize bytes. False (one log line) for an
	// unknown format or window, data that is damaged or truncated, or data that does not inflate to
	// exactly that size; the output buffer's content is then undefined.
	static bool UncompressMemory(FName FormatName, void* UncompressedBuffer, int64 UncompressedSize, const void* CompressedBuffer, int64 CompressedSize,
		ECompressionFlags Flags = COMPRESS_NoFlags, int32 CompressionData = 0);

	// Compresses into CompressedBuffer, whose size CompressedSize gives and then receives the bytes
	// written. False when the buffer is too small (CompressMemoryBound is always enough).
	static bool CompressMemory(FName FormatName, void* CompressedBuffer, int64& CompressedSize, const void* UncompressedBuffer, int64 UncompressedSize,
		ECompressionFlags Flags = COMPRESS_NoFlags, int32 CompressionData = 0);

	// Most bytes CompressMemory can write for that many bytes of input; 0 for an unknown format.
	static int64 CompressMemoryBound(FName FormatName, int64 UncompressedSize, ECompressionFlags Flags = COMPRESS_NoFlags, int32 CompressionData = 0);
};
