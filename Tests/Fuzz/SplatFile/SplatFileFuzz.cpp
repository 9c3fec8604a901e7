// One .splat file read into a splat cloud, as the splat component reads a scene's file, both as
// round and as flat (2D) splats. A read that succeeds gives one slot per 32-byte record, every
// attribute array padded to whole chunks of 64 slots, chunk counts that add up to the records,
// finite chunk spheres and finite bounds.
#include "VornicSplatCloud.h"

#include "FuzzFiles.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
[[noreturn]] void Fail(const char* What)
{
	std::fprintf(stderr, "%s\n", What);
	std::abort();
}

void Check(const FVornicSplatCloud& Cloud, size_t Size)
{
	const int64 Records = int64(Size) / FVornicSplatReader::BytesPerSplat;
	const int32 Chunk = FVornicSplatCloud::ChunkSize;
	if (Cloud.NumSplats != Records || Cloud.NumPaddedSplats != (Cloud.NumSplats + Chunk - 1) / Chunk * Chunk)
	{
		Fail("the cloud's counts do not follow the file's records");
	}
	const int32 Slots = Cloud.NumPaddedSplats;
	if (Cloud.PositionOpacity.Num() != Slots || Cloud.Scales.Num() != Slots || Cloud.Rotations.Num() != Slots || Cloud.Colors.Num() != Slots
		|| Cloud.Chunks.Num() != Slots / Chunk)
	{
		Fail("an attribute array is not padded to whole chunks");
	}
	int64 Counted = 0;
	for (const FVornicSplatChunk& Each : Cloud.Chunks)
	{
		if (Each.Count < 0 || Each.Count > Chunk || !std::isfinite(Each.Radius) || Each.Radius < 0.0f || !std::isfinite(Each.Center.X)
			|| !std::isfinite(Each.Center.Y) || !std::isfinite(Each.Center.Z))
		{
			Fail("a chunk has a count or sphere out of range");
		}
		Counted += Each.Count;
	}
	if (Counted != Cloud.NumSplats)
	{
		Fail("the chunks' counts do not add up to the records");
	}
	if (!Cloud.Bounds.IsValid || !std::isfinite(Cloud.Bounds.Min.X) || !std::isfinite(Cloud.Bounds.Max.X) || !std::isfinite(Cloud.Bounds.Min.Y)
		|| !std::isfinite(Cloud.Bounds.Max.Y) || !std::isfinite(Cloud.Bounds.Min.Z) || !std::isfinite(Cloud.Bounds.Max.Z))
	{
		Fail("a cloud that was read has no finite bounds");
	}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	const FString Path = UTF8_TO_TCHAR(VornicFuzz::WriteInput("input.splat", Data, Size).c_str());
	for (const bool bFlat : {false, true})
	{
		FVornicSplatCloud Cloud;
		if (FVornicSplatReader::LoadFromFile(Path, uint64(Size) / 32, Cloud, bFlat, nullptr))
		{
			Check(Cloud, Size);
		}
		else if (Cloud.NumSplats != 0 || Cloud.PositionOpacity.Num() != 0)
		{
			Fail("a read that failed left a cloud behind");
		}
	}
	return 0;
}
