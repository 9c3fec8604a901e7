// What a relay intake's frames hold of this machine's memory, from their taking until the allocator
// has them back: the frames that wait (taken, read, made whole), at the bytes each holds as the
// allocator sizes its blocks (an unread frame at the most it may hold once read), and those let go
// (handed over, shed once read, kept a while by the owner and given back) until an intake thread,
// at its maker's priority, has freed them. The cap holds the two together, so that nothing the
// intake let go waits uncounted; past TrimAfterBytes freed since the last time, the thread that
// freed them gives the allocator's free pages back to the system (an arena keeps what it freed for
// its own thread otherwise), and so it does once nothing waits any more. Not thread-safe: its intake locks it.
#pragma once

#include "CoreMinimal.h"

class VORNICRIZIZIRI_API FVornicIntakeMemory
{
public:
	// The first account made in a process has the allocator give every block of at least
	// GivenBackBytes to the system as soon as it is freed (its own pages, never kept in an arena
	// for the next), so that a frame's text, its compact form and its model's long arrays are held
	// exactly while they are counted.
	FVornicIntakeMemory(int64 InCap, int64 InReserve, int64 InTrimAfterBytes);
	static constexpr int64 GivenBackBytes = 1024 * 1024;

	// A frame taken holds Bytes; one that waits holds Bytes more (less, below 0); one no longer waits.
	void Take(int64 Bytes);
	void Grow(int64 Bytes);
	void Leave(int64 Bytes);
	// Bytes the intake let go until they are freed; Bytes were freed (true: the freeing thread is to
	// give the allocator's free pages back now: TrimAfterBytes were freed since the last time, or
	// anything was and nothing waits any more).
	void LetGo(int64 Bytes);
	bool Freed(int64 Bytes);
	void Reset();

	// Whether Needed more bytes fit under the cap (with the small frames' reserve).
	bool Fits(int64 Needed, bool bReserve) const { return Held() + Needed <= CapFor(bReserve); }
	int64 CapFor(bool bReserve) const { return Cap + (bReserve ? Reserve : 0); }

	int32 NumWaiting() const { return WaitingFrames; }
	int64 Waiting() const { return WaitingBytes; }
	int64 LetGoBytes() const { return Releasing; }
	int64 Held() const { return WaitingBytes + Releasing; }
	int64 PeakWaiting() const { return PeakWaitingBytes; }
	int64 PeakHeld() const { return PeakHeldBytes; }

private:
	void NotePeak();

	const int64 Cap;
	const int64 Reserve;
	const int64 TrimAfterBytes;
	int32 WaitingFrames = 0;
	int64 WaitingBytes = 0;
	int64 Releasing = 0;
	int64 FreedSinceTrim = 0;
	int64 PeakWaitingBytes = 0;
	int64 PeakHeldBytes = 0;
};
