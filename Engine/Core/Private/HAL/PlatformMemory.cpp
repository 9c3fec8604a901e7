/*
 * Reads machine and process memory figures from the text files Linux keeps under /proc and reports
 * them in bytes. The machine's fixed figures are read once and kept, while each statistics request
 * starts from that copy and reads the changing values again. A field that is missing or unreadable
 * leaves its slot as it was, so a slot's starting value doubles as its fallback.
 */
#include "HAL/PlatformMemory.h"

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace
{
	// Reads "Key: <number> kB" lines of a /proc file; each found value (in bytes) goes to its slot.
	void ReadKilobyteFields(const char* Path, const char* const* Keys, uint64* const* Outs, int Count)
	{
		FILE* File = std::fopen(Path, "r");
		if (File == nullptr)
		{
			return;
		}
		char Line[256];
		while (std::fgets(Line, sizeof(Line), File))
		{
			for (int I = 0; I < Count; ++I)
			{
				const size_t KeyLen = std::strlen(Keys[I]);
				// The colon test demands the whole key; without it a key would also match any
				// longer one that begins with it.
				if (std::strncmp(Line, Keys[I], KeyLen) == 0 && Line[KeyLen] == ':')
				{
					unsigned long long Kb = 0;
					if (std::sscanf(Line + KeyLen + 1, "%llu", &Kb) == 1)
					{
						*Outs[I] = uint64(Kb) * 1024;
					}
				}
			}
		}
		std::fclose(File);
	}

	FPlatformMemoryConstants ReadConstants()
	{
		FPlatformMemoryConstants C;
		uint64 SwapTotal = 0;
		const char* const Keys[] = {"MemTotal", "SwapTotal"};
		uint64* const Outs[] = {&C.TotalPhysical, &SwapTotal};
		ReadKilobyteFields("/proc/meminfo", Keys, Outs, 2);
		C.TotalVirtual = C.TotalPhysical + SwapTotal;
		const long Page = sysconf(_SC_PAGESIZE);
		C.PageSize = Page > 0 ? SIZE_T(Page) : 4096;
		C.OsAllocationGranularity = C.PageSize;
		constexpr uint64 GB = 1024ull * 1024 * 1024;
		// Rounds up to whole gigabytes, so 15.5 GB of visible memory gives 16.
		C.TotalPhysicalGB = uint32((C.TotalPhysical + GB - 1) / GB);
		return C;
	}
}

const FPlatformMemoryConstants& FPlatformMemory::GetConstants()
{
	static const FPlatformMemoryConstants Constants = ReadConstants();
	return Constants;
}

FPlatformMemoryStats FPlatformMemory::GetStats()
{
	FPlatformMemoryStats Stats;
	static_cast<FPlatformMemoryConstants&>(Stats) = GetConstants();

	uint64 MemAvailable = 0, MemFree = 0, SwapFree = 0;
	{
		const char* const Keys[] = {"MemAvailable", "MemFree", "SwapFree"};
		uint64* const Outs[] = {&MemAvailable, &MemFree, &SwapFree};
		ReadKilobyteFields("/proc/meminfo", Keys, Outs, 3);
	}
	// A kernel that reports no MemAvailable leaves it at 0, and the plain free amount is used
	// instead.
	Stats.AvailablePhysical = MemAvailable != 0 ? MemAvailable : MemFree;
	Stats.AvailableVirtual = Stats.AvailablePhysical + SwapFree;
	{
		const char* const Keys[] = {"VmRSS", "VmHWM", "VmSize", "VmPeak"};
		uint64* const Outs[] = {&Stats.UsedPhysical, &Stats.PeakUsedPhysical, &Stats.UsedVirtual, &Stats.PeakUsedVirtual};
		ReadKilobyteFields("/proc/self/status", Keys, Outs, 4);
	}
	return Stats;
}

void FPlatformMemory::Trim()
{
#if defined(__GLIBC__)
	malloc_trim(0);
#endif
}
