// A gaussian-splat cloud read from a ".splat" file: per-slot attribute arrays in the texel formats
// of the splat textures, in the spatial (Morton) order of the splat centres, padded to whole chunks
// of 64 slots with a bounding sphere per chunk.
#pragma once

#include "CoreMinimal.h"

struct VORNICGAUSSIANSPLAT_API FVornicSplatChunk
{
	FVector3f Center = FVector3f::ZeroVector;
	float Radius = 0.0f;
	// Real splats in the chunk: 64, or the remainder in the last chunk.
	int32 Count = 0;
};

// Four IEEE 754 binary16 values (their bits), 8 bytes.
struct FVornicSplatHalf4
{
	uint16 X = 0;
	uint16 Y = 0;
	uint16 Z = 0;
	uint16 W = 0;
};
static_assert(sizeof(FVornicSplatHalf4) == 8, "one 16-bit float RGBA texel");

struct VORNICGAUSSIANSPLAT_API FVornicSplatCloud
{
	static constexpr int32 ChunkSize = 64;

	int32 NumSplats = 0;
	// NumSplats rounded up to whole chunks; every per-slot array has this many elements.
	int32 NumPaddedSplats = 0;
	// Every valid centre widened by three times its largest scale.
	FBox3f Bounds = FBox3f(ForceInit);
	TArray<FVornicSplatChunk> Chunks;
	// (x, y, z, opacity) in the engine's frame.
	TArray<FVector4f> PositionOpacity;
	// (|sx|, |sy|, |sz|, 0) as binary16.
	TArray<FVornicSplatHalf4> Scales;
	// The quaternion (x, y, z, w) as four unsigned normalised bytes, x first in memory.
	TArray<uint32> Rotations;
	// R, G, B, 255 in memory order.
	TArray<uint32> Colors;

	// Empty again (counts zero, bounds invalid), keeping the arrays' capacity.
	void Reset();
};

class VORNICGAUSSIANSPLAT_API FVornicSplatReader
{
public:
	// Bytes of one record, and the largest file read by default (4,194,304 records; Engine ini
	// [VornicDocuments] MaxSplatFileBytes).
	static constexpr int64 BytesPerSplat = 32;
	static constexpr int64 MaxFileBytes = 134217728;
	// Records read at once, in both passes.
	static constexpr int64 BlockSplats = 65536;

	// Reads the file into OutCloud; false (and the cloud empty) for a size that is not 1 to
	// 4,194,304 whole records, a file that cannot be read, a file with no valid record, or when
	// *CancelFlag is true before a block. A record is valid when its centre and scale are finite
	// and within 1e18; the others keep a slot but are invisible and widen nothing. The expected
	// count is not needed: the size tells it. Flat (2D) splats get a thickness of a quarter of their
	// smaller other axis.
	static bool LoadFromFile(const FString& SplatFilePath, uint64 ExpectedCount, FVornicSplatCloud& OutCloud, bool bIs2DGS, const bool* CancelFlag);

	// IEEE 754 binary16 bits of a float, rounded to nearest even; too large: infinity.
	static uint16 FloatToHalf(float Value);
};

// Loads the file (quotes and blanks around the path removed) and logs its splat count, bounds and
// chunks, and the time the load took.
VORNICGAUSSIANSPLAT_API void VornicSplatDumpFileToLog(const FString& Path);
