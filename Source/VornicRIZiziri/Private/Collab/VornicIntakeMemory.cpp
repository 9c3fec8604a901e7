/*
 * Counts the bytes of waiting frames and of those let go but not yet freed, keeps their peaks, and
 * decides when enough freed memory has gathered to be given back. What Freed returns stays marked
 * as being given back until GaveBack takes it off.
 */
#include "Collab/VornicIntakeMemory.h"

#include "Misc/LimitSetting.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

FVornicIntakeMemory::FVornicIntakeMemory(int64 InCap, int64 InReserve, int64 InTrimAfterBytes) : Cap(InCap), Reserve(InReserve), TrimAfterBytes(InTrimAfterBytes)
{
#if defined(__GLIBC__)
	// Without a fixed threshold the allocator raises it to the longest block freed so far, and keeps
	// every block below it in its arenas once freed.
	// 0: the allocator's own threshold.
	static const TLimitSetting<int64> GivenBack(TEXT("VornicRelayLimits"), TEXT("IntakeGivenBackBytes"), GivenBackBytes, 0, 1ll << 30);
	// A static, so the allocator is set once for the process, however many of these are made.
	static const bool bGivenBack = GivenBack.Get() > 0 && mallopt(M_MMAP_THRESHOLD, int(GivenBack.Get())) == 1;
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

int64 FVornicIntakeMemory::Freed(int64 Bytes)
{
	Releasing -= Bytes;
	NotGivenBack += Bytes;
	// Bytes an earlier call returned are left out, so none are given back twice: 100 not given
	// back with 70 under way leave 30.
	const int64 Pending = NotGivenBack - GivingBack;
	const bool bIdle = WaitingFrames == 0 && Releasing == 0 && Pending > 0;
	if (Pending < TrimAfterBytes && !bIdle)
	{
		return 0;
	}
	GivingBack += Pending;
	return Pending;
}

void FVornicIntakeMemory::GaveBack(int64 Bytes)
{
	GivingBack -= Bytes;
	NotGivenBack -= Bytes;
}

void FVornicIntakeMemory::Reset()
{
	// Releasing stays as it is: frames already let go still come through Freed, which subtracts
	// them.
	WaitingFrames = 0;
	WaitingBytes = 0;
}
