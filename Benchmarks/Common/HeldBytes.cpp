/*
 * Replaces the program's global new and delete with versions built on malloc and free, which keep
 * a running total of bytes and blocks while counting is switched on. Constructing an FHeldBytes
 * zeroes the totals and starts counting; destroying it stops counting. The totals are shared by
 * the whole process, so allocations from every thread count, and a second object constructed
 * meanwhile would restart the first one's figures.
 */
#include "HeldBytes.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
	std::atomic<bool> GCounting{false};
	std::atomic<int64_t> GBytes{0};
	std::atomic<int64_t> GBlocks{0};

	void* Counted(void* Block)
	{
		if (Block && GCounting.load(std::memory_order_relaxed))
		{
			// The block's usable size, which may exceed the size asked for; Free subtracts the
			// same measure, so a block made and freed while counting nets to zero.
			GBytes.fetch_add(int64_t(malloc_usable_size(Block)), std::memory_order_relaxed);
			GBlocks.fetch_add(1, std::memory_order_relaxed);
		}
		return Block;
	}

	void* Make(std::size_t Size)
	{
		// malloc(0) may return null, which would be taken for exhaustion below.
		void* Block = std::malloc(Size ? Size : 1);
		if (!Block)
		{
			throw std::bad_alloc();
		}
		return Counted(Block);
	}

	void* MakeAligned(std::size_t Size, std::align_val_t Alignment)
	{
		void* Block = nullptr;
		if (posix_memalign(&Block, std::size_t(Alignment), Size ? Size : 1) != 0)
		{
			throw std::bad_alloc();
		}
		return Counted(Block);
	}

	void Free(void* Block)
	{
		// A block made before counting began is subtracted too, so the totals are net changes and
		// can fall below zero.
		if (Block && GCounting.load(std::memory_order_relaxed))
		{
			// The size has to be read before the block is freed.
			GBytes.fetch_sub(int64_t(malloc_usable_size(Block)), std::memory_order_relaxed);
			GBlocks.fetch_sub(1, std::memory_order_relaxed);
		}
		std::free(Block);
	}
}

namespace BenchHeap
{
	FHeldBytes::FHeldBytes()
	{
		GBytes = 0;
		GBlocks = 0;
		GCounting = true;
	}

	FHeldBytes::~FHeldBytes() { GCounting = false; }

	int64_t FHeldBytes::Bytes() const { return GBytes.load(); }
	int64_t FHeldBytes::Blocks() const { return GBlocks.load(); }
}

void* operator new(std::size_t Size) { return Make(Size); }
void* operator new[](std::size_t Size) { return Make(Size); }
// Failure returns null here instead of throwing, and Counted passes null through uncounted.
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept { return Counted(std::malloc(Size ? Size : 1)); }
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept { return Counted(std::malloc(Size ? Size : 1)); }
void* operator new(std::size_t Size, std::align_val_t Alignment) { return MakeAligned(Size, Alignment); }
void* operator new[](std::size_t Size, std::align_val_t Alignment) { return MakeAligned(Size, Alignment); }
void operator delete(void* Block) noexcept { Free(Block); }
void operator delete[](void* Block) noexcept { Free(Block); }
void operator delete(void* Block, std::size_t) noexcept { Free(Block); }
void operator delete[](void* Block, std::size_t) noexcept { Free(Block); }
void operator delete(void* Block, const std::nothrow_t&) noexcept { Free(Block); }
void operator delete[](void* Block, const std::nothrow_t&) noexcept { Free(Block); }
// Memory from posix_memalign is released with plain free, so the aligned forms need no path of
// their own.
void operator delete(void* Block, std::align_val_t) noexcept { Free(Block); }
void operator delete[](void* Block, std::align_val_t) noexcept { Free(Block); }
void operator delete(void* Block, std::size_t, std::align_val_t) noexcept { Free(Block); }
void operator delete[](void* Block, std::size_t, std::align_val_t) noexcept { Free(Block); }
