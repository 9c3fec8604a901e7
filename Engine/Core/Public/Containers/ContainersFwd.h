// Forward declarations of the container templates, with their default arguments.
#pragma once

#include "CoreTypes.h"
#include "Containers/ContainerAllocationPolicies.h"

enum class EAllowShrinking : uint8
{
	No,
	Yes
};

template <typename T, typename Allocator = FDefaultAllocator> class TArray;
template <typename T, typename Allocator = FDefaultAllocator64> using TArray64 = TArray<T, Allocator>;
template <typename T> class TArrayView;
template <typename T> using TConstArrayView = TArrayView<const T>;
template <typename ElementType, bool bInAllowDuplicateKeys = false> struct DefaultKeyFuncs;
template <typename KeyType, typename ValueType, bool bInAllowDuplicateKeys> struct TDefaultMapKeyFuncs;
template <typename KeyType, typename ValueType, bool bInAllowDuplicateKeys> struct TDefaultMapHashableKeyFuncs;
template <typename ElementType, typename KeyFuncs = DefaultKeyFuncs<ElementType>, typename Allocator = FDefaultSetAllocator> class TSet;
template <typename KeyType, typename ValueType, typename SetAllocator = FDefaultSetAllocator,
	typename KeyFuncs = TDefaultMapHashableKeyFuncs<KeyType, ValueType, false>>
class TMap;
template <typename KeyType, typename ValueType, typename SetAllocator = FDefaultSetAllocator,
	typename KeyFuncs = TDefaultMapHashableKeyFuncs<KeyType, ValueType, true>>
class TMultiMap;
template <typename... Types> struct TTuple;
template <typename KeyType, typename ValueType> using TPair = TTuple<KeyType, ValueType>;

class FString;
class FName;
class FText;
