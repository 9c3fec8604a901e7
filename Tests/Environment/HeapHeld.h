// The heap bytes a piece of work leaves held, as the C library's allocator counts them (every block
// with its header and step), for tests of what a count of bytes says before the work is done.
#pragma once

#include "CoreTypes.h"

#include <malloc.h>

#include <thread>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VORNIC_HEAP_HELD_MEASURED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VORNIC_HEAP_HELD_MEASURED 0
#endif
#endif
#ifndef VORNIC_HEAP_HELD_MEASURED
#define VORNIC_HEAP_HELD_MEASURED 1
#endif

namespace VornicTests
{
	// False where a sanitizer's allocator stands in and reports no heap in use.
	constexpr bool HeapHeldIsMeasured() { return VORNIC_HEAP_HELD_MEASURED != 0; }

	inline int64 HeapInUse()
	{
		const struct mallinfo2 Info = mallinfo2();
		return int64(Info.uordblks) + int64(Info.hblkhd);
	}

	// What Make() returns holds while it is kept: made on a thread of its own, so that what the making
	// took and gave back on the way (kept in that thread's caches of freed blocks) is given back when
	// the thread ends, and measured after it ended. Within a page: what the allocator's own books
	// take. The calling thread makes nothing meanwhile.
	template <typename FMake>
	int64 HeapHeldBy(FMake&& Make)
	{
		// A thread that ended leaves its arena for the next one to take.
		std::thread([] { free(malloc(64)); }).join();
		decltype(Make()) Made{};
		const int64 Before = HeapInUse();
		std::thread([&] { Made = Make(); }).join();
		return HeapInUse() - Before;
	}
}
