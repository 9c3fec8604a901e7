// Memory figures of the machine and of this process.
#pragma once

#include "CoreTypes.h"

struct FPlatformMemoryConstants
{
	uint64 TotalPhysical = 0;   // bytes of RAM
	uint64 TotalVirtual = 0;    // RAM plus swap
	SIZE_T PageSize = 0;
	SIZE_T OsAllocationGranularity = 0;
	uint32 TotalPhysicalGB = 0; // rounded up
};

struct FPlatformMemoryStats : public FPlatformMemoryConstants
{
	uint64 AvailablePhysical = 0; // RAM the system can hand out without swapping
	uint64 AvailableVirtual = 0;  // available RAM plus free swap
	uint64 UsedPhysical = 0;      // this process's resident set
	uint64 PeakUsedPhysical = 0;  // its highest resident set so far
	uint64 UsedVirtual = 0;       // its address space
	uint64 PeakUsedVirtual = 0;
};

struct CORE_API FPlatformMemory
{
	// Current figures, read from /proc; fields that cannot be read stay 0.
	static FPlatformMemoryStats GetStats();
	// Figures that do not change while the process runs (read once).
	static const FPlatformMemoryConstants& GetConstants();
	static uint32 GetPhysicalGBRam() { return GetConstants().TotalPhysicalGB; }
	// Gives the heap's free pages back to the system: the C library keeps what its threads' arenas
	// freed, so a large model freed block by block keeps the process's resident set up otherwise.
	// Costs a walk over the free blocks: for after large frees.
	static void Trim();
};
