// The heap bytes a piece of work made and still holds, counted by the program's own operator new and
// delete (HeldBytes.cpp, linked into the benchmark programs that report such a figure). While a count
// is open every block's usable size is added when it is made and taken off when it is freed, so
// what remains is what the work keeps. Blocks that the containers' per-thread cache of small blocks
// hands out again pass by the count, so the figure may be off by that cache's few hundred kilobytes.
#pragma once

#include <cstdint>

namespace BenchHeap
{
	// Counts from its making until its end; one at a time, on the thread that does the work.
	class FHeldBytes
	{
	public:
		FHeldBytes();
		~FHeldBytes();
		FHeldBytes(const FHeldBytes&) = delete;
		FHeldBytes& operator=(const FHeldBytes&) = delete;

		// Bytes made and not freed since the count opened, and the blocks they are in.
		int64_t Bytes() const;
		int64_t Blocks() const;
	};
}
