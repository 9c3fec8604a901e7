#include "Collab/VornicIntakeMemory.h"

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
