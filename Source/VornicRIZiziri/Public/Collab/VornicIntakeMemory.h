// What a relay intake's frames hold of this machine's memory, from their taking until the allocator
// has given it back to the system: the frames that wait (taken, read, made whole), at the bytes each
// holds as the allocator sizes its blocks (an unread frame at the most it may hold once read); those
// let go (handed over, shed once read, kept a while by the owner and given back) until an intake
// thread, at its maker's priority, has freed them; and what was freed until the allocator gave its
// free pages back (an arena keeps what a thread freed for that thread otherwise). The cap holds the
// three together, so that nothing the intake had waits uncounted. Past TrimAfterBytes freed since
// the last time, the thread that freed them has the allocator give its free pages back, and so it
// does once nothing waits any more. Not thread-safe: its intake locks it.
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
	// Bytes the intake let go until they are freed; Bytes were freed, and are held until the
	// allocator gives them back: what the freeing thread is to have it give back now (0: nothing yet;
	// TrimAfterBytes were freed since the last time, or anything was and nothing waits any more),
	// and, once it has, GaveBack with that.
	void LetGo(int64 Bytes);
	int64 Freed(int64 Bytes);
	void GaveBack(int64 Bytes);
	// What waits is dropped; what was let go or freed is held still.
	void Reset();

	// Whether Needed more bytes fit under the cap (with the small frames' reserve).
	bool Fits(int64 Needed, bool bReserve) const { return Held() + Needed <= CapFor(bReserve); }
	int64 CapFor(bool bReserve) const { return Cap + (bReserve ? Reserve : 0); }

	int32 NumWaiting() const { return WaitingFrames; }
	int64 Waiting() const { return WaitingBytes; }
	int64 LetGoBytes() const { return Releasing; }
	int64 FreedBytes() const { return NotGivenBack; }
	int64 Held() const { return WaitingBytes + Releasing + NotGivenBack; }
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
	// Freed and not given back yet; of it, what a freeing thread is having given back now.
	int64 NotGivenBack = 0;
	int64 GivingBack = 0;
	int64 PeakWaitingBytes = 0;
	int64 PeakHeldBytes = 0;
};
