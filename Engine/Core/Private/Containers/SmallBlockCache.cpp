// A per-thread cache of small container blocks. Strings, small arrays and sets are made and dropped
// by the thousand (a parsed document, the records read from it); the C library's own per-thread
// cache keeps only a few blocks of a size, and past that every block goes through its shared bins.
// Here each thread keeps up to SmallBlockCacheDepth freed blocks of each 16-byte size class and
// hands them out again; blocks beyond that go back to operator delete. Blocks are operator new
// blocks of their class's full size, so a block may be freed on another thread than the one that
// made it, and operator delete may take any of them.
#include "Containers/Array.h"

#include <malloc.h>

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VORNIC_SMALL_BLOCK_CACHE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VORNIC_SMALL_BLOCK_CACHE 0
#endif
#endif
#ifndef VORNIC_SMALL_BLOCK_CACHE
// Sanitizers see every block made and freed (a cached block would hide a use after free).
#define VORNIC_SMALL_BLOCK_CACHE 1
#endif

namespace UE::Core::Private
{
#if VORNIC_SMALL_BLOCK_CACHE
	namespace SmallBlockCache
	{
		constexpr size_t GranuleShift = 4;
		constexpr int NumClasses = int(SmallBlockBytes >> GranuleShift);
		constexpr unsigned SmallBlockCacheDepth = 128;

		struct FFreeBlock
		{
			FFreeBlock* Next;
		};

		// Zero-initialised and trivially destructible, so reaching it costs no guard; the reaper
		// below empties it when the thread ends.
		struct FThreadCache
		{
			FFreeBlock* Heads[NumClasses];
			unsigned Counts[NumClasses];
			bool bReaperArmed;
			// Set once the thread's cache has been emptied at its end: later frees (other
			// thread-end and exit-time destructors) go straight to operator delete.
			bool bClosed;
		};
		// Initial-exec: the core library is loaded with the program, so the cache sits at a fixed
		// offset from the thread pointer and each block made or freed reaches it without a call.
		__attribute__((tls_model("initial-exec"))) thread_local FThreadCache Cache;

		struct FThreadCacheReaper
		{
			~FThreadCacheReaper()
			{
				FThreadCache& Own = Cache;
				Own.bClosed = true;
				for (int Class = 0; Class < NumClasses; ++Class)
				{
					while (FFreeBlock* Block = Own.Heads[Class])
					{
						Own.Heads[Class] = Block->Next;
						::operator delete(Block);
					}
					Own.Counts[Class] = 0;
				}
			}
		};

		inline int ClassOf(size_t Bytes) { return Bytes == 0 ? 0 : int((Bytes - 1) >> GranuleShift); }
		inline size_t ClassBytes(int Class) { return size_t(Class + 1) << GranuleShift; }
	}

	void* SmallBlockMalloc(size_t Bytes)
	{
		using namespace SmallBlockCache;
		const int Class = ClassOf(Bytes);
		FThreadCache& Own = Cache;
		if (FFreeBlock* Block = Own.Heads[Class])
		{
			Own.Heads[Class] = Block->Next;
			--Own.Counts[Class];
			return Block;
		}
		return ::operator new(ClassBytes(Class));
	}

	void SmallBlockFree(void* Ptr, size_t Bytes)
	{
		using namespace SmallBlockCache;
		const int Class = ClassOf(Bytes);
		FThreadCache& Own = Cache;
		// A block smaller than its class (a caller that gave the wrong count) is never cached.
		if (Own.bClosed || Own.Counts[Class] >= SmallBlockCacheDepth || ::malloc_usable_size(Ptr) < ClassBytes(Class))
		{
			::operator delete(Ptr);
			return;
		}
		if (!Own.bReaperArmed)
		{
			Own.bReaperArmed = true;
			static thread_local FThreadCacheReaper Reaper;
			(void)Reaper;
		}
		FFreeBlock* Block = static_cast<FFreeBlock*>(Ptr);
		Block->Next = Own.Heads[Class];
		Own.Heads[Class] = Block;
		++Own.Counts[Class];
	}
#else
	void* SmallBlockMalloc(size_t Bytes) { return ::operator new(Bytes); }
	void SmallBlockFree(void* Ptr, size_t) { ::operator delete(Ptr); }
#endif
}
