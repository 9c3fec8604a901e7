// Process-wide texture memory counters: the reader adds the bytes of each decoded texture as pending;
// making the engine texture on the game thread moves them to the CPU bytes of made textures.
#pragma once

#include "CoreMinimal.h"

#include <atomic>

struct VORNICRIZIZIRI_API FVornicTexMemStats
{
	static std::atomic<int64> DecodedBytes;
	static std::atomic<int64> PendingBytes;
	static std::atomic<int64> TextureCpuBytes;
	static std::atomic<int32> DecodedCount;
	static std::atomic<int32> FailedCount;
	static std::atomic<int32> TextureCount;

	// The byte total of a list of mips.
	template <typename MipArray>
	static int64 SumBytes(const MipArray& Mips)
	{
		int64 Total = 0;
		for (const auto& Mip : Mips)
		{
			Total += Mip.BulkData.GetBulkDataSize();
		}
		return Total;
	}
};
