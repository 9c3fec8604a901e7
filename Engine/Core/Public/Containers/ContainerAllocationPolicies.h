// Allocator tags for the containers. Storage is always on the heap here; the tags keep the engine's
// container spellings (TArray<T, TInlineAllocator<8>>) valid.
#pragma once

#include "CoreTypes.h"

class FDefaultAllocator {};
class FHeapAllocator {};
class FDefaultSetAllocator {};
class FDefaultBitArrayAllocator {};
class FDefaultSparseArrayAllocator {};
template <int IndexSize> class TSizedDefaultAllocator {};
template <int IndexSize> class TSizedHeapAllocator {};
template <uint32 NumInlineElements, typename SecondaryAllocator = FDefaultAllocator> class TInlineAllocator {};
template <uint32 NumInlineElements> class TFixedAllocator {};
template <uint32 NumInlineElements> class TInlineSetAllocator {};
template <uint32 NumInlineElements> class TFixedSetAllocator {};
using FDefaultAllocator64 = TSizedDefaultAllocator<64>;
