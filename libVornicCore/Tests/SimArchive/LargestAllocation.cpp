// Replaces the global allocation functions of this test program (the library's calls reach them
// too) to record the largest request.

#include "LargestAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<size_t> g_largest {0};

void* Allocate(size_t size)
{
	size_t seen = g_largest.load(std::memory_order_relaxed);
	while (size > seen && !g_largest.compare_exchange_weak(seen, size, std::memory_order_relaxed))
	{
	}
	if (void* p = std::malloc(size == 0 ? 1 : size))
		return p;
	throw std::bad_alloc();
}
} // namespace

void* operator new(size_t size)
{
	return Allocate(size);
}

void* operator new[](size_t size)
{
	return Allocate(size);
}

// The forms that answer null instead of throwing (temporary buffers of the standard library use
// them) are replaced too, so that every block the program frees came from the same allocator.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
	try
	{
		return Allocate(size);
	}
	catch (...)
	{
		return nullptr;
	}
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
	try
	{
		return Allocate(size);
	}
	catch (...)
	{
		return nullptr;
	}
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
	std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
	std::free(p);
}

void operator delete(void* p) noexcept
{
	std::free(p);
}

void operator delete[](void* p) noexcept
{
	std::free(p);
}

void operator delete(void* p, size_t) noexcept
{
	std::free(p);
}

void operator delete[](void* p, size_t) noexcept
{
	std::free(p);
}

namespace VornicTest
{

void ResetLargestAllocation()
{
	g_largest.store(0);
}

size_t LargestAllocation()
{
	return g_largest.load();
}

} // namespace VornicTest
