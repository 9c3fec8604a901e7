#include "Collab/VornicIntakeMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

FVornicIntakeMemory::FVornicIntakeMemory(int64 InCap, int64 InReserve, int64 InTrimAfterBytes) : Cap(InCap), Reserve(InReserve), TrimAfterBytes(InTrimAfterBytes)
{
#if defined(__GLIBC__)
	// Without a fixed threshold the allocator raises it to the longest block freed so far, and keeps
	// every block below it in its arenas once freed.
	static const bool bGivenBack = mallopt(M_MMAP_THRESHOLD, int(GivenBackBytes)) == 1;
	(void)bGivenBack;
#endif
}

void FVornicIntakeMemory::NotePeak()
{
	PeakWaitingBytes = FMath::Max(PeakWaitingBytes, WaitingBytes);
	PeakHeldBytes = FMath::Max(PeakHeldBytes, Held());
}

void FVornicIntakeMemory::Take(int64 Bytes)
{
	++WaitingFrames;
	WaitingBytes += Bytes;
	NotePeak();
}

void FVornicIntakeMemory::Grow(int64 Bytes)
{
	WaitingBytes += Bytes;
	NotePeak();
}

void FVornicIntakeMemory::Leave(int64 Bytes)
{
	--WaitingFrames;
	WaitingBytes -= Bytes;
}

void FVornicIntakeMemory::LetGo(int64 Bytes)
{
	Releasing += Bytes;
	NotePeak();
}

bool FVornicIntakeMemory::Freed(int64 Bytes)
{
	Releasing -= Bytes;
	FreedSinceTrim += Bytes;
	const bool bIdle = WaitingFrames == 0 && Releasing == 0 && FreedSinceTrim > 0;
	if (FreedSinceTrim < TrimAfterBytes && !bIdle)
	{
		return false;
	}
	FreedSinceTrim = 0;
	return true;
}

void FVornicIntakeMemory::Reset()
{
	WaitingFrames = 0;
	WaitingBytes = 0;
}
