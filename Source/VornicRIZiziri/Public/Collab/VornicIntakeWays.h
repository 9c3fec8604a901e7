// The ways of a relay intake (FVornicRelayIntake), each one queue of frames in the order they were
// taken: taken and not yet read, being read (by one of the way's reading threads each; a sender's one
// at a time unless its budget pays what they all may cost), read and not yet handed over. A way knows which of its frames is the oldest, which
// is next to go and whether a peer has an older frame in it; what the frames cost, who gives way and
// what is handed over next are the intake's. Guarded by the intake's lock.
#pragma once

#include "Collab/VornicRelayIntake.h"
#include "HAL/Event.h"
#include "HAL/PlatformProcess.h"
#include "HAL/Runnable.h"
#include "HAL/RunnableThread.h"

#include <algorithm>
#include <deque>
#include <string>

namespace VornicIntakeWays
{
	// The most reading threads a way has.
	constexpr int32 MaxReaders = 6;
	// The ways through the intake: the host's frames; the relay's own frames, posted work and the
	// small frames of peers; the longer frames of peers.
	constexpr int32 FirstWay = 0;
	constexpr int32 SmallWay = 1;
	constexpr int32 LongWay = 2;
	constexpr int32 NumWays = 3;
	constexpr int32 OtherWays[] = {SmallWay, LongWay};
}

// A frame taken, or work posted behind the frames.
struct FVornicIntakeEntry
{
	FVornicRelayFrame Frame;
	// A frame taken as its UTF-8 bytes, until its reading thread makes them its text.
	std::string Utf8;
	TUniqueFunction<void()> Work;
	int64 Chars = 0;
	// What it counts in its sender's claim: its length (the claim weighs the door's share, which
	// frames take by their length).
	double Counted = 0.0;
	// What its sender still has to pay before it is handed over: all of its cost, where it was taken
	// before the owner listed its sender; what a new connection's budget could not pay yet.
	double Due = 0.0;
	// The heap bytes it is counted at in what waits: the most it may hold once read, until it is
	// read; then what it holds as read (its text and its compact form).
	int64 Bytes = 0;
	// Once read: what it holds (more once made whole), counted in its way's read-ahead, and what it
	// holds once made whole.
	int64 Held = 0;
	int64 WholeBytes = 0;
	// What it counts in the room's order (FVornicRoomOrder): its length until it is read, then its
	// price; 0 for what is of no peer's share there (the host's, the relay's own, posted work); and
	// what of that one thread does (its price over the threads that make it).
	int64 Ordered = 0;
	int64 Serial = 0;
	// The sender as the shares know it, and its peer id (-1: the relay).
	int64 Key = 0;
	int32 From = -1;
	// The order of taking, across every way.
	uint64 Seq = 0;
	uint32 Generation = 0;
	// It may use the small frames' reserve (small, or the host's or the relay's own).
	bool bReserve = false;
	// Read and left in its compact form: its owner keeps such frames unread (bKept), or its model
	// did not fit the caps. A kept one is not handed over, once its owner stops keeping, before its
	// reading thread has made it whole; one that fits is not either.
	bool bCompact = false;
	bool bKept = false;
	// Its owner reads nothing of it beyond its top level (ReadsFields): it is never made whole.
	bool bUnread = false;
	// Its owner says it stands alone (StandsAlone): it may pass other peers' frames.
	bool bStandsAlone = false;
	// Its sender was taken from the relay's stamp: nothing of it was scanned before it was read.
	bool bStamped = false;

	// Whether it is to be made whole by its way's reading thread before it is handed over: it was
	// left compact and its owner does not keep it unread now. No such frame is handed over compact:
	// the one to go next always fits once the frames before it are freed.
	bool IsToBeMade(bool bKeepsUnread) const { return bCompact && !bUnread && !(bKept && bKeepsUnread); }
};

// The frame a reading thread reads, out of its way's queues meanwhile; shed there, it is dropped
// once read.
struct FVornicIntakeReading
{
	bool bActive = false;
	bool bShed = false;
	int64 Key = 0;
	int32 From = -1;
	int64 Bytes = 0;
	uint64 Seq = 0;
	// What it counts in its sender's claim, since when.
	double Counted = 0.0;
	double TakenAt = 0.0;
	int64 Ordered = 0;
	int64 Serial = 0;
	// It is read beside another frame of its sender (each on a thread of its own).
	bool bBeside = false;
};

// A frame handed over or shed once read, to be freed by the way's reading threads, and what it
// held then.
struct FVornicIntakeLetGo
{
	FVornicRelayFrame Frame;
	int64 Bytes = 0;
};

// One way: taken and not yet read, being read, read and not yet handed over (in the order they
// were taken); read by threads of its own (NumReaders).
struct FVornicIntakeWay
{
	std::deque<FVornicIntakeEntry> Taken;
	// The frame each of its reading threads reads.
	FVornicIntakeReading Readings[VornicIntakeWays::MaxReaders];
	std::deque<FVornicIntakeEntry> Read;
	int64 ReadBytes = 0;
	// What the frames this way handed over (or shed once read) hold until one of its reading
	// threads has freed them, counted with what is read ahead; and of those, what the frames in
	// Released hold.
	int64 ReleasingBytes = 0;
	int64 ReleasedBytes = 0;
	// The read frame the way's first reading thread makes whole now, once it was left compact (0:
	// none); it is not handed over meanwhile.
	uint64 MakingSeq = 0;
	// This way's frames handed over or shed once read, to be freed.
	TArray<FVornicIntakeLetGo> Released;
	// Its reading threads (each makes whole and frees what it reads; the first makes those left
	// compact, once they are to be made), and what wakes each.
	int32 NumReaders = 1;
	FEvent* Wakes[VornicIntakeWays::MaxReaders] = {};
	TUniquePtr<FRunnable> Runnables[VornicIntakeWays::MaxReaders];
	FRunnableThread* Threads[VornicIntakeWays::MaxReaders] = {};

	FVornicIntakeWay()
	{
		for (FEvent*& Wake : Wakes)
		{
			Wake = FPlatformProcess::GetSynchEventFromPool(false);
		}
	}

	~FVornicIntakeWay()
	{
		for (FEvent* Wake : Wakes)
		{
			FPlatformProcess::ReturnSynchEventToPool(Wake);
		}
	}

	// Wakes every reading thread of the way (but Except).
	void WakeReaders(int32 Except = -1)
	{
		for (int32 Slot = 0; Slot < VornicIntakeWays::MaxReaders; ++Slot)
		{
			if (Slot != Except)
			{
				Wakes[Slot]->Trigger();
			}
		}
	}

	// The frames being read, and not shed.
	template <typename FVisit>
	void ForEachReading(FVisit&& Visit) const
	{
		for (int32 Slot = 0; Slot < VornicIntakeWays::MaxReaders; ++Slot)
		{
			if (Readings[Slot].bActive && !Readings[Slot].bShed)
			{
				Visit(Readings[Slot], Slot);
			}
		}
	}

	// Whether a frame of the sender is being read.
	bool Reads(int64 Key) const
	{
		bool bReads = false;
		ForEachReading([&](const FVornicIntakeReading& Reading, int32) { bReads = bReads || Reading.Key == Key; });
		return bReads;
	}

	// What the frames being read are counted at in what waits (the most they may hold read).
	int64 ReadingBytes() const
	{
		int64 Bytes = 0;
		for (const FVornicIntakeReading& Reading : Readings)
		{
			Bytes += Reading.bActive ? Reading.Bytes : 0;
		}
		return Bytes;
	}

	// The order number of the oldest entry not yet handed over; false when none waits.
	bool Oldest(uint64& Out) const
	{
		// What is read or being read was taken before what waits to be read.
		uint64 Least = !Read.empty() ? Read.front().Seq : !Taken.empty() ? Taken.front().Seq : MAX_uint64;
		ForEachReading([&Least](const FVornicIntakeReading& Reading, int32) { Least = FMath::Min(Least, Reading.Seq); });
		if (Least == MAX_uint64)
		{
			return false;
		}
		Out = Least;
		return true;
	}

	// Whether the read frame is the next of the way to go: the first read, and no frame taken
	// before it is still being read.
	bool IsNext(const FVornicIntakeEntry& Entry) const
	{
		bool bOlderReading = false;
		ForEachReading([&](const FVornicIntakeReading& Reading, int32) { bOlderReading = bOlderReading || Reading.Seq < Entry.Seq; });
		return &Entry == &Read.front() && !bOlderReading;
	}

	// Whether a frame of the peer taken before Seq waits here.
	bool HasOlderOf(int32 From, uint64 Seq) const
	{
		const auto IsOlderOf = [From, Seq](const FVornicIntakeEntry& Entry) { return !Entry.Work && Entry.From == From && Entry.Seq < Seq; };
		bool bReading = false;
		ForEachReading([&](const FVornicIntakeReading& Reading, int32) { bReading = bReading || (Reading.From == From && Reading.Seq < Seq); });
		return bReading || std::any_of(Read.begin(), Read.end(), IsOlderOf) || std::any_of(Taken.begin(), Taken.end(), IsOlderOf);
	}
};
