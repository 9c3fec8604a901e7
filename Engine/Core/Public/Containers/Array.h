// TArray: a contiguous, growable array with int32 sizes.
#pragma once

#include "CoreTypes.h"
#include "Containers/ContainersFwd.h"
#include "Templates/TypeHash.h"
#include "Templates/UnrealTemplate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

// Accepts both spellings of the "may release memory" argument (bool and EAllowShrinking).
struct FAllowShrinkingArg
{
	// True lets the operation release memory. Both constructors are implicit, so a caller may
	// write SetNum(4, false) or pass an EAllowShrinking; of the enum's values only Yes reads as
	// true.
	bool bValue;
	constexpr FAllowShrinkingArg(bool bIn) : bValue(bIn) {}
	constexpr FAllowShrinkingArg(EAllowShrinking In) : bValue(In == EAllowShrinking::Yes) {}
};

namespace UE::Core::Private
{
	// Never returns, which RangeCheck relies on: the element access that follows it has no other
	// guard. The message is fixed text, so the offending Index and Num are not part of it.
	[[noreturn]] inline void OnArrayIndexOutOfRange(int32 Index, int32 Num)
	{
		(void)Index;
		(void)Num;
		::UE::Core::Private::OnAssertionFailed("array index in range", __FILE__, __LINE__, "index out of bounds");
	}

	// Blocks of up to this many bytes come from a cache of this thread's recently freed blocks of
	// the same size class (strings, small arrays and sets are made and dropped by the thousand).
	inline constexpr size_t SmallBlockBytes = 256;
	// Never null; Bytes at most SmallBlockBytes. The block is to be given back to SmallBlockFree
	// with the same Bytes (or to operator delete).
	CORE_API void* SmallBlockMalloc(size_t Bytes);
	CORE_API void SmallBlockFree(void* Ptr, size_t Bytes);

	// Memory helpers shared by the containers. A block is freed with the byte count it was
	// allocated with.
	inline void* ContainerMalloc(size_t Bytes, size_t Alignment)
	{
		// Never null: operator new throws on failure and returns a unique pointer for zero bytes.
		if (Alignment > alignof(std::max_align_t))
		{
			// Over-aligned blocks bypass the small-block cache whatever their size. ContainerFree
			// makes the same alignment test, so that the aligned new is paired with the aligned
			// delete.
			return ::operator new(Bytes, std::align_val_t(Alignment));
		}
		// A block of exactly 256 bytes still comes from the cache, one of 257 from operator new.
		// This boundary and the one in ContainerFree have to stay the same.
		return Bytes <= SmallBlockBytes ? SmallBlockMalloc(Bytes) : ::operator new(Bytes);
	}

	// Bytes and Alignment alone decide which deallocator runs, as nothing is stored in the block
	// itself. TArray recomputes Bytes from ArrayMax, so ArrayMax must stay exactly the count that
	// was allocated.
	inline void ContainerFree(void* Ptr, size_t Bytes, size_t Alignment)
	{
		// An array without storage holds a null Data and passes it here, so null must end the call
		// before the cache sees it.
		if (!Ptr)
		{
			return;
		}
		if (Alignment > alignof(std::max_align_t))
		{
			::operator delete(Ptr, std::align_val_t(Alignment));
		}
		else if (Bytes <= SmallBlockBytes)
		{
			SmallBlockFree(Ptr, Bytes);
		}
		else
		{
			::operator delete(Ptr);
		}
	}

	// Moves Count objects from Src to uninitialised Dest and ends the lifetime of the sources.
	template <typename T>
	inline void RelocateItems(T* Dest, T* Src, int32 Count)
	{
		// Dest == Src must stop here: the loops below would construct each object over itself and
		// then destroy it. With a Count of 0 both pointers may be null.
		if (Count <= 0 || Dest == Src)
		{
			return;
		}
		// The bytes are moved and no destructor runs on the source, so the caller has to treat the
		// source slots as raw storage afterwards. It is memmove because removing and inserting
		// within one buffer pass overlapping ranges.
		if constexpr (TIsBitwiseRelocatable<T>::Value)
		{
			std::memmove(static_cast<void*>(Dest), static_cast<const void*>(Src), sizeof(T) * (size_t)Count);
		}
		else if (Dest < Src)
		{
			// Moving down goes front to back, so that each slot is vacated before it is written.
			// With Dest at slot 3, Src at slot 5 and Count 3, the moves are 5 to 3, 6 to 4, then 7
			// to 5, which the first move emptied.
			for (int32 I = 0; I < Count; ++I)
			{
				::new (static_cast<void*>(Dest + I)) T(static_cast<T&&>(Src[I]));
				Src[I].~T();
			}
		}
		else
		{
			// Moving up goes back to front for the same reason. Shifting slots 2 to 4 up by one
			// moves 4 to 5, 3 to 4, then 2 to 3; front to back would construct over slot 3 while
			// it is still alive.
			for (int32 I = Count - 1; I >= 0; --I)
			{
				::new (static_cast<void*>(Dest + I)) T(static_cast<T&&>(Src[I]));
				Src[I].~T();
			}
		}
	}

	template <typename T>
	inline void DestructItems(T* Items, int32 Count)
	{
		// For trivially destructible types this compiles to nothing, so clearing such an array
		// costs no loop.
		if constexpr (!std::is_trivially_destructible_v<T>)
		{
			for (int32 I = 0; I < Count; ++I)
			{
				Items[I].~T();
			}
		}
	}

	template <typename T>
	inline void DefaultConstructItems(T* Items, int32 Count)
	{
		// For these types all-zero bytes are the default-constructed state, so one memset replaces
		// the constructor calls. TArray itself is such a type: a null pointer and two zero counts.
		if constexpr (TIsZeroConstructType<T>::Value)
		{
			if (Count > 0)
			{
				std::memset(static_cast<void*>(Items), 0, sizeof(T) * (size_t)Count);
			}
		}
		else
		{
			for (int32 I = 0; I < Count; ++I)
			{
				::new (static_cast<void*>(Items + I)) T();
			}
		}
	}

	template <typename T, typename U>
	inline void CopyConstructItems(T* Dest, const U* Src, int32 Count)
	{
		// The byte copy needs identical types and ranges that do not overlap; AppendRange and
		// Insert copy a source out first when it lies in their own buffer. Otherwise each element
		// is constructed by T(Src[I]).
		if constexpr (std::is_same_v<T, std::remove_cv_t<U>> && std::is_trivially_copyable_v<T>)
		{
			if (Count > 0)
			{
				std::memcpy(static_cast<void*>(Dest), static_cast<const void*>(Src), sizeof(T) * (size_t)Count);
			}
		}
		else
		{
			for (int32 I = 0; I < Count; ++I)
			{
				::new (static_cast<void*>(Dest + I)) T(Src[I]);
			}
		}
	}

	// Lets the Append overload for general ranges step aside for arrays, which have overloads of
	// their own that copy or relocate in bulk.
	template <typename T>
	struct TIsTArray : std::false_type {};
	template <typename T, typename A>
	struct TIsTArray<TArray<T, A>> : std::true_type {};

	// Sort helper: arrays of raw pointers compare the pointed-to objects, as the engine does,
	// unless the predicate itself takes pointers.
	template <typename T, typename PredType, typename = void>
	struct TSortDereferences : std::false_type {};
	// Applies to pointers to objects, so function pointers and void* are left out. It is true only
	// when the predicate can be called with two const references to the pointed-to type.
	template <typename T, typename PredType>
	struct TSortDereferences<T, PredType, std::enable_if_t<std::is_pointer_v<T> && std::is_object_v<std::remove_pointer_t<T>>>>
		: std::bool_constant<std::is_invocable_v<const PredType&, const std::remove_pointer_t<T>&, const std::remove_pointer_t<T>&>> {};

	// The returned lambda holds Pred by reference, so it must not outlive the predicate. Sort and
	// StableSort use it within a single call.
	template <typename T, typename PredType>
	inline auto MakeArraySortPredicate(const PredType& Pred)
	{
		if constexpr (TSortDereferences<T, PredType>::value)
		{
			// Every pointer compared is dereferenced, so an array sorted this way must not hold
			// null entries.
			return [&Pred](T A, T B) -> bool { return Pred(*A, *B); };
		}
		else
		{
			return [&Pred](const T& A, const T& B) -> bool { return Pred(A, B); };
		}
	}
}

// Iterator used by CreateIterator/CreateConstIterator: walks by index and can remove the current item.
template <typename ContainerType, typename ElementType, typename SizeType>
class TIndexedContainerIterator
{
public:
	// Keeps a reference and an index rather than a pointer to the element, so it stays usable when
	// the container reallocates. The container has to outlive it.
	TIndexedContainerIterator(ContainerType& InContainer, SizeType StartIndex = 0) : Container(InContainer), Index(StartIndex) {}

	TIndexedContainerIterator& operator++() { ++Index; return *this; }
	TIndexedContainerIterator operator++(int) { TIndexedContainerIterator Tmp(*this); ++Index; return Tmp; }
	TIndexedContainerIterator& operator--() { --Index; return *this; }
	TIndexedContainerIterator& operator+=(SizeType Offset) { Index += Offset; return *this; }
	TIndexedContainerIterator& operator-=(SizeType Offset) { Index -= Offset; return *this; }

	ElementType& operator*() const { return Container[Index]; }
	ElementType* operator->() const { return &Container[Index]; }
	// False past either end: stepping back from index 0 gives -1, which is no valid index either.
	explicit operator bool() const { return Container.IsValidIndex(Index); }
	SizeType GetIndex() const { return Index; }
	void Reset() { Index = 0; }
	// Stands one past the last element, so a backward walk needs one decrement before the first
	// access.
	void SetToEnd() { Index = Container.Num(); }

	// Removes the current element; the next ++ visits the element that followed it.
	void RemoveCurrent()
	{
		// Removing index 2 leaves Index at 1, and the next ++ returns to 2, where the former
		// element 3 now is. Removing index 0 leaves -1, so the iterator must be advanced before it
		// is read again.
		Container.RemoveAt(Index);
		--Index;
	}
	void RemoveCurrentSwap()
	{
		// The last element has moved into this slot. Stepping back makes the next ++ visit it;
		// without that it would be skipped.
		Container.RemoveAtSwap(Index);
		--Index;
	}

	// Containers are compared by address, so iterators over two equal but separate arrays are
	// never equal.
	bool operator==(const TIndexedContainerIterator& Rhs) const { return &Container == &Rhs.Container && Index == Rhs.Index; }
	bool operator!=(const TIndexedContainerIterator& Rhs) const { return !(*this == Rhs); }

private:
	ContainerType& Container;
	SizeType Index;
};

template <typename InElementType, typename InAllocatorType>
class TArray
{
	// Instantiations with another allocator type are distinct classes; the moving constructors,
	// Append and Insert need to reach their private storage fields.
	template <typename, typename> friend class TArray;

public:
	using ElementType = InElementType;
	using AllocatorType = InAllocatorType;
	using SizeType = int32;
	using ElementAllocatorType = InAllocatorType;
	using TIterator = TIndexedContainerIterator<TArray, ElementType, int32>;
	using TConstIterator = TIndexedContainerIterator<const TArray, const ElementType, int32>;
	using RangedForIteratorType = ElementType*;
	using RangedForConstIteratorType = const ElementType*;

	static_assert(!std::is_reference_v<ElementType>, "TArray cannot hold references");

	TArray() noexcept = default;

	TArray(const ElementType* Ptr, int32 Count)
	{
		check(Count >= 0);
		check(Ptr != nullptr || Count == 0);
		if (Count > 0)
		{
			// Allocates exactly Count slots, so the next Add reallocates. Constructors that go
			// through AppendRange get the growth margin instead: three elements there give a
			// capacity of 16.
			AllocateExact(Count);
			UE::Core::Private::CopyConstructItems(Data, Ptr, Count);
			ArrayNum = Count;
		}
	}

	TArray(std::initializer_list<ElementType> Init)
	{
		AppendRange(Init.begin(), (int32)Init.size());
	}

	TArray(const TArray& Other)
	{
		// The capacity of Other is not copied; the new one follows from its element count through
		// GrowTo.
		AppendRange(Other.Data, Other.ArrayNum);
	}

	// The constraint excludes the same element and allocator types, which belong to the copy
	// constructor above.
	template <typename OtherElementType, typename OtherAllocator,
		std::enable_if_t<std::is_constructible_v<ElementType, const OtherElementType&> &&
			!(std::is_same_v<OtherElementType, ElementType> && std::is_same_v<OtherAllocator, AllocatorType>), int> = 0>
	explicit TArray(const TArray<OtherElementType, OtherAllocator>& Other)
	{
		AppendRange(Other.GetData(), Other.Num());
	}

	template <typename OtherElementType, std::enable_if_t<std::is_constructible_v<ElementType, const OtherElementType&>, int> = 0>
	explicit TArray(const TArrayView<OtherElementType>& View)
	{
		AppendRange(View.GetData(), View.Num());
	}

	// Takes over the block without touching any element, so pointers to elements remain valid and
	// now belong to this array. Other must be zeroed, or both destructors would free the same
	// block; it is left empty and usable.
	TArray(TArray&& Other) noexcept : Data(Other.Data), ArrayNum(Other.ArrayNum), ArrayMax(Other.ArrayMax)
	{
		Other.Data = nullptr;
		Other.ArrayNum = 0;
		Other.ArrayMax = 0;
	}

	// Storage comes from ContainerMalloc whatever the allocator parameter is, so a block can pass
	// between arrays that differ only in that parameter.
	template <typename OtherAllocator, std::enable_if_t<!std::is_same_v<OtherAllocator, AllocatorType>, int> = 0>
	TArray(TArray<ElementType, OtherAllocator>&& Other) noexcept : Data(Other.Data), ArrayNum(Other.ArrayNum), ArrayMax(Other.ArrayMax)
	{
		Other.Data = nullptr;
		Other.ArrayNum = 0;
		Other.ArrayMax = 0;
	}

	~TArray()
	{
		UE::Core::Private::DestructItems(Data, ArrayNum);
		// The size is taken from ArrayMax, the allocated count, and not from ArrayNum:
		// ContainerFree picks its deallocator by it.
		UE::Core::Private::ContainerFree(Data, sizeof(ElementType) * (size_t)ArrayMax, alignof(ElementType));
	}

	TArray& operator=(std::initializer_list<ElementType> Init)
	{
		// Reset makes the room first, so the append below does not grow again. A capacity that is
		// already larger is kept.
		Reset((int32)Init.size());
		AppendRange(Init.begin(), (int32)Init.size());
		return *this;
	}

	TArray& operator=(const TArray& Other)
	{
		// Without this test a self-assignment would destroy the elements in Reset before copying
		// them.
		if (this != &Other)
		{
			Reset(Other.ArrayNum);
			AppendRange(Other.Data, Other.ArrayNum);
		}
		return *this;
	}

	template <typename OtherAllocator, std::enable_if_t<!std::is_same_v<OtherAllocator, AllocatorType>, int> = 0>
	TArray& operator=(const TArray<ElementType, OtherAllocator>& Other)
	{
		// No self-assignment test is needed: Other has a different type, so it cannot be this
		// object.
		Reset(Other.Num());
		AppendRange(Other.GetData(), Other.Num());
		return *this;
	}

	TArray& operator=(TArray&& Other) noexcept
	{
		if (this != &Other)
		{
			// Tmp takes Other's storage, which leaves Other empty, then the swap hands Tmp the old
			// contents. Its destructor destroys those elements and frees their block at the end of
			// this scope.
			TArray Tmp(static_cast<TArray&&>(Other));
			SwapStorage(Tmp);
		}
		return *this;
	}

	template <typename OtherAllocator, std::enable_if_t<!std::is_same_v<OtherAllocator, AllocatorType>, int> = 0>
	TArray& operator=(TArray<ElementType, OtherAllocator>&& Other) noexcept
	{
		// Tmp has this array's own type, as SwapStorage requires; the constructor for other
		// allocators adopts the block without moving elements.
		TArray Tmp(static_cast<TArray<ElementType, OtherAllocator>&&>(Other));
		SwapStorage(Tmp);
		return *this;
	}

	// ---- size and storage ----

	FORCEINLINE ElementType* GetData() { return Data; }
	FORCEINLINE const ElementType* GetData() const { return Data; }
	FORCEINLINE int32 Num() const { return ArrayNum; }
	FORCEINLINE int32 Max() const { return ArrayMax; }
	FORCEINLINE bool IsEmpty() const { return ArrayNum == 0; }
	FORCEINLINE int32 GetSlack() const { return ArrayMax - ArrayNum; }
	FORCEINLINE bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < ArrayNum; }
	static constexpr uint32 GetTypeSize() { return sizeof(ElementType); }
	SIZE_T GetAllocatedSize() const { return (SIZE_T)ArrayMax * sizeof(ElementType); }
	FORCEINLINE void CheckInvariants() const { check(ArrayNum >= 0 && ArrayMax >= ArrayNum); }

	// Guards operator[], Last, Pop, Swap and the heap functions. It calls the failure handler
	// itself instead of going through check().
	FORCEINLINE void RangeCheck(int32 Index) const
	{
		if (UNLIKELY(!IsValidIndex(Index)))
		{
			UE::Core::Private::OnArrayIndexOutOfRange(Index, ArrayNum);
		}
	}

	FORCEINLINE ElementType& operator[](int32 Index)
	{
		RangeCheck(Index);
		return Data[Index];
	}
	FORCEINLINE const ElementType& operator[](int32 Index) const
	{
		RangeCheck(Index);
		return Data[Index];
	}

	ElementType& Last(int32 IndexFromTheEnd = 0)
	{
		// In an array of five, Last(0) is index 4 and Last(1) is index 3. On an empty array the
		// index comes out as -1 and fails the check.
		RangeCheck(ArrayNum - IndexFromTheEnd - 1);
		return Data[ArrayNum - IndexFromTheEnd - 1];
	}
	const ElementType& Last(int32 IndexFromTheEnd = 0) const
	{
		RangeCheck(ArrayNum - IndexFromTheEnd - 1);
		return Data[ArrayNum - IndexFromTheEnd - 1];
	}
	ElementType& Top() { return Last(); }
	const ElementType& Top() const { return Last(); }

	// Allocates exactly Number slots, without the growth margin, and never lowers the capacity.
	// Reserving one more slot before each Add would therefore reallocate every time.
	void Reserve(int32 Number)
	{
		check(Number >= 0);
		if (Number > ArrayMax)
		{
			Reallocate(Number);
		}
	}

	// On an empty array this frees the block altogether, as Reallocate(0) sets Data to null.
	void Shrink()
	{
		if (ArrayMax != ArrayNum)
		{
			Reallocate(ArrayNum);
		}
	}

	// Removes every element; keeps room for NewSize elements.
	void Reset(int32 NewSize = 0)
	{
		// The elements are destroyed and the count zeroed before any reallocation, so Reallocate
		// finds nothing to move.
		UE::Core::Private::DestructItems(Data, ArrayNum);
		ArrayNum = 0;
		if (NewSize > ArrayMax)
		{
			Reallocate(NewSize);
		}
	}

	// Removes every element; the capacity becomes Slack.
	void Empty(int32 Slack = 0)
	{
		UE::Core::Private::DestructItems(Data, ArrayNum);
		ArrayNum = 0;
		// Unlike Reset, this also lowers the capacity: Empty() with no argument frees the block. A
		// negative Slack fails the check in Reallocate.
		if (ArrayMax != Slack)
		{
			Reallocate(Slack);
		}
	}

	// Added elements are value-initialised, so plain numbers start at 0. Growing goes through
	// GrowTo and may leave spare capacity; shrinking destroys the elements past NewNum.
	void SetNum(int32 NewNum, FAllowShrinkingArg AllowShrinking = true)
	{
		check(NewNum >= 0);
		if (NewNum > ArrayNum)
		{
			AddDefaulted(NewNum - ArrayNum);
		}
		else if (NewNum < ArrayNum)
		{
			RemoveAt(NewNum, ArrayNum - NewNum, AllowShrinking);
		}
	}

	// Added elements are zero bytes with no constructor run, so ElementType must accept all-zero
	// bytes as a valid object.
	void SetNumZeroed(int32 NewNum, FAllowShrinkingArg AllowShrinking = true)
	{
		check(NewNum >= 0);
		if (NewNum > ArrayNum)
		{
			AddZeroed(NewNum - ArrayNum);
		}
		else if (NewNum < ArrayNum)
		{
			RemoveAt(NewNum, ArrayNum - NewNum, AllowShrinking);
		}
	}

	// Added slots are raw but already counted in ArrayNum. The caller must construct them before
	// anything reads, moves or destroys the array; shrinking still runs destructors.
	void SetNumUninitialized(int32 NewNum, FAllowShrinkingArg AllowShrinking = true)
	{
		check(NewNum >= 0);
		if (NewNum > ArrayNum)
		{
			AddUninitialized(NewNum - ArrayNum);
		}
		else if (NewNum < ArrayNum)
		{
			RemoveAt(NewNum, ArrayNum - NewNum, AllowShrinking);
		}
	}

	// Only lowers the count: no destructor runs and no memory is released. The caller must already
	// have ended the lifetime of the dropped elements, or their type must need no destruction.
	void SetNumUnsafeInternal(int32 NewNum)
	{
		check(NewNum <= ArrayNum && NewNum >= 0);
		ArrayNum = NewNum;
	}

	// Replaces the contents with Number copies of Element.
	void Init(const ElementType& Element, int32 Number)
	{
		// Element may live in this array, and Empty destroys it, so a copy is taken first.
		ElementType Copy(Element);
		Empty(Number);
		for (int32 I = 0; I < Number; ++I)
		{
			::new (static_cast<void*>(Data + I)) ElementType(Copy);
		}
		ArrayNum = Number;
	}

	// ---- adding ----

	// Adds Count elements whose storage is left unconstructed; returns the index of the first.
	int32 AddUninitialized(int32 Count = 1)
	{
		check(Count >= 0);
		const int32 OldNum = ArrayNum;
		// The sum is formed in 64 bits so that a total past the int32 range reaches CheckedCount
		// as it is instead of wrapping to a negative count.
		GrowTo(ArrayNum + (int64)Count);
		ArrayNum += Count;
		return OldNum;
	}

	int32 AddDefaulted(int32 Count = 1)
	{
		const int32 Index = AddUninitialized(Count);
		for (int32 I = 0; I < Count; ++I)
		{
			::new (static_cast<void*>(Data + Index + I)) ElementType();
		}
		return Index;
	}

	// The reference, like those of the other _GetRef methods, holds only until the array next
	// reallocates or shifts its elements.
	ElementType& AddDefaulted_GetRef()
	{
		const int32 Index = AddDefaulted(1);
		return Data[Index];
	}

	int32 AddZeroed(int32 Count = 1)
	{
		const int32 Index = AddUninitialized(Count);
		if (Count > 0)
		{
			std::memset(static_cast<void*>(Data + Index), 0, sizeof(ElementType) * (size_t)Count);
		}
		return Index;
	}

	ElementType& AddZeroed_GetRef()
	{
		const int32 Index = AddZeroed(1);
		return Data[Index];
	}

	template <typename... ArgsType>
	FORCEINLINE int32 Emplace(ArgsType&&... Args)
	{
		// With a free slot nothing moves, so Args may refer to elements of this array. The full
		// case is handled out of line by EmplaceGrow, which keeps that guarantee.
		if (LIKELY(ArrayNum < ArrayMax))
		{
			::new (static_cast<void*>(Data + ArrayNum)) ElementType(Forward<ArgsType>(Args)...);
			return ArrayNum++;
		}
		return EmplaceGrow(Forward<ArgsType>(Args)...);
	}

	template <typename... ArgsType>
	FORCEINLINE ElementType& Emplace_GetRef(ArgsType&&... Args)
	{
		const int32 Index = Emplace(Forward<ArgsType>(Args)...);
		return Data[Index];
	}

	// Adding an element of the array to itself, as in A.Add(A[0]), works even when the array is
	// full, as Emplace constructs the new element before the old block is released.
	FORCEINLINE int32 Add(const ElementType& Item) { return Emplace(Item); }
	FORCEINLINE int32 Add(ElementType&& Item) { return Emplace(static_cast<ElementType&&>(Item)); }
	FORCEINLINE ElementType& Add_GetRef(const ElementType& Item) { return Emplace_GetRef(Item); }
	FORCEINLINE ElementType& Add_GetRef(ElementType&& Item) { return Emplace_GetRef(static_cast<ElementType&&>(Item)); }

	// Adds Item unless an equal element exists; returns the index of the existing or new element.
	int32 AddUnique(const ElementType& Item)
	{
		// A linear search on each call, so filling a large array this way takes quadratic time.
		const int32 Existing = Find(Item);
		return Existing != INDEX_NONE ? Existing : Add(Item);
	}
	int32 AddUnique(ElementType&& Item)
	{
		const int32 Existing = Find(Item);
		// When an equal element exists, Item is not moved from and the caller still holds its
		// value.
		return Existing != INDEX_NONE ? Existing : Add(static_cast<ElementType&&>(Item));
	}

	FORCEINLINE void Push(const ElementType& Item) { Add(Item); }
	FORCEINLINE void Push(ElementType&& Item) { Add(static_cast<ElementType&&>(Item)); }

	ElementType Pop(FAllowShrinkingArg AllowShrinking = true)
	{
		// Index 0 is valid only when there is at least one element, so this catches popping an
		// empty array.
		RangeCheck(0);
		// The value is moved out first; RemoveAt then destroys the moved-from slot and may
		// reallocate.
		ElementType Result(static_cast<ElementType&&>(Data[ArrayNum - 1]));
		RemoveAt(ArrayNum - 1, 1, AllowShrinking);
		return Result;
	}

	template <typename OtherAllocator>
	void Append(const TArray<ElementType, OtherAllocator>& Source)
	{
		// Source may be this array: AppendRange notices that the elements lie in its own buffer,
		// and the contents are doubled.
		AppendRange(Source.GetData(), Source.Num());
	}

	template <typename OtherAllocator>
	void Append(TArray<ElementType, OtherAllocator>&& Source)
	{
		// Compared as void pointers because the two types may differ in their allocator. Moving an
		// array into itself changes nothing, whereas the copying overload doubles it.
		if (static_cast<void*>(&Source) == static_cast<void*>(this))
		{
			return;
		}
		const int32 Count = Source.Num();
		if (Count == 0)
		{
			return;
		}
		// An empty array adopts Source's whole block rather than moving elements one by one. Any
		// capacity reserved here beforehand is given up with the old block.
		if (ArrayNum == 0)
		{
			*this = static_cast<TArray<ElementType, OtherAllocator>&&>(Source);
			return;
		}
		GrowTo(ArrayNum + (int64)Count);
		UE::Core::Private::RelocateItems(Data + ArrayNum, Source.GetData(), Count);
		ArrayNum += Count;
		// The relocation ended the lifetime of Source's elements, so its count must drop to 0 or
		// its destructor would destroy them again. Source keeps its block for reuse.
		Source.ArrayNum = 0;
	}

	void Append(const ElementType* Ptr, int32 Count)
	{
		check(Count >= 0);
		check(Ptr != nullptr || Count == 0);
		AppendRange(Ptr, Count);
	}

	void Append(std::initializer_list<ElementType> Init)
	{
		AppendRange(Init.begin(), (int32)Init.size());
	}

	// Appends from any range with begin()/end() (views, sets); elements convert to ElementType.
	template <typename RangeType, std::enable_if_t<!UE::Core::Private::TIsTArray<std::decay_t<RangeType>>::value &&
		!std::is_pointer_v<std::decay_t<RangeType>>, int> = 0>
	auto Append(const RangeType& Range) -> decltype((void)Range.begin(), (void)Range.end())
	{
		// Elements are added one at a time and the array may reallocate on the way, so Range must
		// not view this array's own storage.
		for (const auto& Elem : Range)
		{
			Emplace(Elem);
		}
	}

	template <typename OtherAllocator>
	TArray& operator+=(const TArray<ElementType, OtherAllocator>& Other)
	{
		Append(Other);
		return *this;
	}
	template <typename OtherAllocator>
	TArray& operator+=(TArray<ElementType, OtherAllocator>&& Other)
	{
		Append(static_cast<TArray<ElementType, OtherAllocator>&&>(Other));
		return *this;
	}
	TArray& operator+=(std::initializer_list<ElementType> Init)
	{
		Append(Init);
		return *this;
	}

	// ---- inserting ----

	int32 InsertUninitialized(int32 Index, int32 Count = 1)
	{
		// Index may equal ArrayNum, which inserts at the end. The gap is raw storage already
		// counted in ArrayNum, so the caller must construct it at once.
		check(Index >= 0 && Index <= ArrayNum && Count >= 0);
		MakeGap(Index, Count);
		return Index;
	}

	void InsertDefaulted(int32 Index, int32 Count = 1)
	{
		InsertUninitialized(Index, Count);
		for (int32 I = 0; I < Count; ++I)
		{
			::new (static_cast<void*>(Data + Index + I)) ElementType();
		}
	}

	ElementType& InsertDefaulted_GetRef(int32 Index)
	{
		InsertDefaulted(Index, 1);
		return Data[Index];
	}

	void InsertZeroed(int32 Index, int32 Count = 1)
	{
		InsertUninitialized(Index, Count);
		if (Count > 0)
		{
			// Overwrites the raw gap with zero bytes and runs no constructor, under the same
			// condition on ElementType as AddZeroed.
			std::memset(static_cast<void*>(Data + Index), 0, sizeof(ElementType) * (size_t)Count);
		}
	}

	ElementType& InsertZeroed_GetRef(int32 Index)
	{
		InsertZeroed(Index, 1);
		return Data[Index];
	}

	template <typename... ArgsType>
	void EmplaceAt(int32 Index, ArgsType&&... Args)
	{
		// Build first: the arguments may refer to elements of this array.
		ElementType Temp(Forward<ArgsType>(Args)...);
		// After this, slot Index holds no live object, which is why the next line constructs in
		// place and does not assign.
		InsertUninitialized(Index, 1);
		::new (static_cast<void*>(Data + Index)) ElementType(static_cast<ElementType&&>(Temp));
	}

	template <typename... ArgsType>
	ElementType& EmplaceAt_GetRef(int32 Index, ArgsType&&... Args)
	{
		EmplaceAt(Index, Forward<ArgsType>(Args)...);
		return Data[Index];
	}

	int32 Insert(const ElementType& Item, int32 Index)
	{
		EmplaceAt(Index, Item);
		return Index;
	}
	int32 Insert(ElementType&& Item, int32 Index)
	{
		EmplaceAt(Index, static_cast<ElementType&&>(Item));
		return Index;
	}
	ElementType& Insert_GetRef(const ElementType& Item, int32 Index)
	{
		EmplaceAt(Index, Item);
		return Data[Index];
	}
	ElementType& Insert_GetRef(ElementType&& Item, int32 Index)
	{
		EmplaceAt(Index, static_cast<ElementType&&>(Item));
		return Data[Index];
	}

	int32 Insert(const ElementType* Ptr, int32 Count, int32 Index)
	{
		check(Count >= 0 && (Ptr != nullptr || Count == 0));
		// Returns before Index is looked at, so inserting nothing succeeds at any index.
		if (Count == 0)
		{
			return Index;
		}
		// The test spans the whole capacity. A source in this buffer would be shifted or freed by
		// opening the gap, before it was read.
		if (Ptr >= Data && Ptr < Data + ArrayMax)
		{
			// Source is inside this array: copy it out first.
			TArray Copy(Ptr, Count);
			return Insert(Copy, Index);
		}
		InsertUninitialized(Index, Count);
		UE::Core::Private::CopyConstructItems(Data + Index, Ptr, Count);
		return Index;
	}

	template <typename OtherAllocator>
	int32 Insert(const TArray<ElementType, OtherAllocator>& Items, int32 Index)
	{
		if (static_cast<const void*>(&Items) == static_cast<const void*>(this))
		{
			TArray Copy(*this);
			return Insert(Copy.GetData(), Copy.Num(), Index);
		}
		return Insert(Items.GetData(), Items.Num(), Index);
	}

	int32 Insert(std::initializer_list<ElementType> Init, int32 Index)
	{
		return Insert(Init.begin(), (int32)Init.size(), Index);
	}

	template <typename OtherAllocator>
	int32 Insert(TArray<ElementType, OtherAllocator>&& Items, int32 Index)
	{
		const int32 Count = Items.Num();
		if (Count == 0)
		{
			return Index;
		}
		check(Index >= 0 && Index <= ArrayNum);
		InsertUninitialized(Index, Count);
		// The elements are relocated, not copied, so Items' count is set to 0 below to keep them
		// from being destroyed twice. Items keeps its block.
		UE::Core::Private::RelocateItems(Data + Index, Items.GetData(), Count);
		Items.ArrayNum = 0;
		return Index;
	}

	// ---- removing ----

	void RemoveAt(int32 Index, int32 Count = 1, FAllowShrinkingArg AllowShrinking = true)
	{
		if (Count <= 0)
		{
			// Removing zero elements is allowed at any index; a negative count is an error.
			check(Count == 0);
			return;
		}
		// Comparing with ArrayNum - Count instead of adding Index and Count avoids an int32
		// overflow for large arguments.
		check(Index >= 0 && Index <= ArrayNum - Count);
		// The hole must be raw before the tail slides into it, as RelocateItems constructs at its
		// destination. With six elements, RemoveAt(1, 2) destroys 1 and 2, moves 3 to 5 down to 1
		// to 3, and leaves four.
		UE::Core::Private::DestructItems(Data + Index, Count);
		UE::Core::Private::RelocateItems(Data + Index, Data + Index + Count, ArrayNum - Index - Count);
		ArrayNum -= Count;
		if (AllowShrinking.bValue)
		{
			ShrinkIfWasteful();
		}
	}

	void RemoveAt(int32 Index, FAllowShrinkingArg AllowShrinking)
	{
		RemoveAt(Index, 1, AllowShrinking);
	}

	// Removes by moving the last elements into the hole; does not keep order.
	void RemoveAtSwap(int32 Index, int32 Count = 1, FAllowShrinkingArg AllowShrinking = true)
	{
		if (Count <= 0)
		{
			check(Count == 0);
			return;
		}
		check(Index >= 0 && Index <= ArrayNum - Count);
		UE::Core::Private::DestructItems(Data + Index, Count);
		const int32 NumAfterHole = ArrayNum - Index - Count;
		// Moves no more than the hole can take or than follows it. With ten elements, removing 3
		// at index 2 moves 7 to 9 into 2 to 4; removing 3 at index 6 moves only element 9 into
		// slot 6. The source never overlaps the hole.
		const int32 NumToMove = NumAfterHole < Count ? NumAfterHole : Count;
		UE::Core::Private::RelocateItems(Data + Index, Data + ArrayNum - NumToMove, NumToMove);
		ArrayNum -= Count;
		if (AllowShrinking.bValue)
		{
			ShrinkIfWasteful();
		}
	}

	// Removes every element equal to Item; returns how many were removed.
	int32 Remove(const ElementType& Item)
	{
		if constexpr (std::is_copy_constructible_v<ElementType>)
		{
			// Item may live in this array: compare against a copy.
			const ElementType Copy(Item);
			return RemoveAll([&Copy](const ElementType& Elem) { return Elem == Copy; });
		}
		else
		{
			// A type that cannot be copied is compared in place, so here Item must live outside
			// this array.
			return RemoveAll([&Item](const ElementType& Elem) { return Elem == Item; });
		}
	}

	// Removes the first equal element only and keeps the order of the rest; the result is 0 or 1.
	int32 RemoveSingle(const ElementType& Item)
	{
		const int32 Index = Find(Item);
		if (Index == INDEX_NONE)
		{
			return 0;
		}
		RemoveAt(Index);
		return 1;
	}

	int32 RemoveSwap(const ElementType& Item, FAllowShrinkingArg AllowShrinking = true)
	{
		if constexpr (std::is_copy_constructible_v<ElementType>)
		{
			// Item may be an element of this array, whose slot is destroyed or refilled while the
			// removal runs, so a copy is compared.
			const ElementType Copy(Item);
			return RemoveAllSwap([&Copy](const ElementType& Elem) { return Elem == Copy; }, AllowShrinking);
		}
		else
		{
			return RemoveAllSwap([&Item](const ElementType& Elem) { return Elem == Item; }, AllowShrinking);
		}
	}

	int32 RemoveSingleSwap(const ElementType& Item, FAllowShrinkingArg AllowShrinking = true)
	{
		const int32 Index = Find(Item);
		if (Index == INDEX_NONE)
		{
			return 0;
		}
		RemoveAtSwap(Index, 1, AllowShrinking);
		return 1;
	}

	// Removes every element matching Predicate, keeping the order of the others.
	template <typename PredicateType>
	int32 RemoveAll(const PredicateType& Predicate)
	{
		// Slots below Write hold the elements kept so far. Removing the even numbers from {1, 2,
		// 3, 4} keeps 1 in place, moves 3 to slot 1 and ends with Write at 2; slots 2 and 3 are
		// then destroyed.
		int32 Write = 0;
		for (int32 Read = 0; Read < ArrayNum; ++Read)
		{
			if (!Predicate(Data[Read]))
			{
				// Until the first match Write equals Read, and the element would be move-assigned
				// to itself.
				if (Write != Read)
				{
					Data[Write] = static_cast<ElementType&&>(Data[Read]);
				}
				++Write;
			}
		}
		const int32 Removed = ArrayNum - Write;
		UE::Core::Private::DestructItems(Data + Write, Removed);
		// The capacity stays as it is: unlike RemoveAt and RemoveAllSwap, this does not call
		// ShrinkIfWasteful.
		ArrayNum = Write;
		return Removed;
	}

	template <typename PredicateType>
	int32 RemoveAllSwap(const PredicateType& Predicate, FAllowShrinkingArg AllowShrinking = true)
	{
		int32 Removed = 0;
		for (int32 I = 0; I < ArrayNum;)
		{
			if (Predicate(Data[I]))
			{
				RemoveAtSwap(I, 1, false);
				++Removed;
			}
			else
			{
				++I;
			}
		}
		if (Removed && AllowShrinking.bValue)
		{
			ShrinkIfWasteful();
		}
		return Removed;
	}

	// ---- searching ----

	template <typename KeyType>
	int32 IndexOfByKey(const KeyType& Key) const
	{
		for (int32 I = 0; I < ArrayNum; ++I)
		{
			if (Data[I] == Key)
			{
				return I;
			}
		}
		return INDEX_NONE;
	}

	template <typename PredicateType>
	int32 IndexOfByPredicate(PredicateType Pred) const
	{
		for (int32 I = 0; I < ArrayNum; ++I)
		{
			if (Pred(Data[I]))
			{
				return I;
			}
		}
		return INDEX_NONE;
	}

	int32 Find(const ElementType& Item) const { return IndexOfByKey(Item); }

	bool Find(const ElementType& Item, int32& Index) const
	{
		// Index is written in either case; when nothing matches it becomes INDEX_NONE.
		Index = Find(Item);
		return Index != INDEX_NONE;
	}

	int32 FindLast(const ElementType& Item) const
	{
		for (int32 I = ArrayNum - 1; I >= 0; --I)
		{
			if (Data[I] == Item)
			{
				return I;
			}
		}
		return INDEX_NONE;
	}

	bool FindLast(const ElementType& Item, int32& Index) const
	{
		Index = FindLast(Item);
		return Index != INDEX_NONE;
	}

	// Looks only at the first Count elements, from index Count - 1 down. Count is not checked
	// against the array, so it must not exceed Num().
	template <typename PredicateType>
	int32 FindLastByPredicate(PredicateType Pred, int32 Count) const
	{
		for (int32 I = Count - 1; I >= 0; --I)
		{
			if (Pred(Data[I]))
			{
				return I;
			}
		}
		return INDEX_NONE;
	}

	template <typename PredicateType>
	int32 FindLastByPredicate(PredicateType Pred) const
	{
		return FindLastByPredicate(Pred, ArrayNum);
	}

	// The pointer leads into the array's storage and holds until the next reallocation, insertion
	// or removal that moves the element; null means no match.
	template <typename KeyType>
	ElementType* FindByKey(const KeyType& Key)
	{
		const int32 Index = IndexOfByKey(Key);
		return Index != INDEX_NONE ? Data + Index : nullptr;
	}
	template <typename KeyType>
	const ElementType* FindByKey(const KeyType& Key) const
	{
		const int32 Index = IndexOfByKey(Key);
		return Index != INDEX_NONE ? Data + Index : nullptr;
	}

	template <typename PredicateType>
	ElementType* FindByPredicate(PredicateType Pred)
	{
		const int32 Index = IndexOfByPredicate(Pred);
		return Index != INDEX_NONE ? Data + Index : nullptr;
	}
	template <typename PredicateType>
	const ElementType* FindByPredicate(PredicateType Pred) const
	{
		const int32 Index = IndexOfByPredicate(Pred);
		return Index != INDEX_NONE ? Data + Index : nullptr;
	}

	template <typename KeyType>
	bool Contains(const KeyType& Item) const { return IndexOfByKey(Item) != INDEX_NONE; }

	template <typename PredicateType>
	bool ContainsByPredicate(PredicateType Pred) const { return IndexOfByPredicate(Pred) != INDEX_NONE; }

	template <typename PredicateType>
	TArray FilterByPredicate(PredicateType Pred) const
	{
		TArray Result;
		for (int32 I = 0; I < ArrayNum; ++I)
		{
			if (Pred(Data[I]))
			{
				// The matches are copied in order and this array is left unchanged.
				Result.Add(Data[I]);
			}
		}
		return Result;
	}

	// ---- ordering ----

	// Unstable sort (introsort). Arrays of pointers compare the pointed-to objects.
	void Sort() { Sort(TLess<>()); }

	// Predicate must be a strict weak ordering, as std::sort requires: a comparison that returns
	// true for equal elements, such as <=, breaks that contract.
	template <typename PredicateType>
	void Sort(const PredicateType& Predicate)
	{
		if (ArrayNum > 1)
		{
			std::sort(Data, Data + ArrayNum, UE::Core::Private::MakeArraySortPredicate<ElementType>(Predicate));
		}
	}

	// Stable sort: equal elements keep their relative order.
	void StableSort() { StableSort(TLess<>()); }

	template <typename PredicateType>
	void StableSort(const PredicateType& Predicate)
	{
		if (ArrayNum > 1)
		{
			std::stable_sort(Data, Data + ArrayNum, UE::Core::Private::MakeArraySortPredicate<ElementType>(Predicate));
		}
	}

	void Swap(int32 FirstIndex, int32 SecondIndex)
	{
		RangeCheck(FirstIndex);
		RangeCheck(SecondIndex);
		// Equal indices are skipped so that an element is never swapped with itself.
		if (FirstIndex != SecondIndex)
		{
			::Swap(Data[FirstIndex], Data[SecondIndex]);
		}
	}
	void SwapMemory(int32 FirstIndex, int32 SecondIndex) { Swap(FirstIndex, SecondIndex); }

	// Heap operations (min-heap by default, as the engine's).
	void Heapify() { Heapify(TLess<>()); }
	template <typename PredicateType>
	void Heapify(const PredicateType& Predicate)
	{
		// The standard heap functions keep the greatest element on top, so the arguments are
		// swapped to bring the least there: heapifying {5, 1, 3} with TLess puts 1 at index 0. All
		// heap calls on one array must use the same Predicate.
		auto Inverse = [&Predicate](const ElementType& A, const ElementType& B) { return Predicate(B, A); };
		std::make_heap(Data, Data + ArrayNum, Inverse);
	}
	int32 HeapPush(const ElementType& Item) { return HeapPush(Item, TLess<>()); }
	template <typename PredicateType>
	int32 HeapPush(const ElementType& Item, const PredicateType& Predicate)
	{
		// The array must already be a heap under Predicate; push_heap then moves the new last
		// element up to its place.
		Add(Item);
		auto Inverse = [&Predicate](const ElementType& A, const ElementType& B) { return Predicate(B, A); };
		std::push_heap(Data, Data + ArrayNum, Inverse);
		return ArrayNum - 1;
	}
	void HeapPop(ElementType& OutItem, FAllowShrinkingArg AllowShrinking = true) { HeapPop(OutItem, TLess<>(), AllowShrinking); }
	template <typename PredicateType>
	void HeapPop(ElementType& OutItem, const PredicateType& Predicate, FAllowShrinkingArg AllowShrinking = true)
	{
		RangeCheck(0);
		auto Inverse = [&Predicate](const ElementType& A, const ElementType& B) { return Predicate(B, A); };
		// Moves the top to the last slot and restores the heap over the others. The value is then
		// moved out of that slot before RemoveAt drops it.
		std::pop_heap(Data, Data + ArrayNum, Inverse);
		OutItem = static_cast<ElementType&&>(Data[ArrayNum - 1]);
		RemoveAt(ArrayNum - 1, 1, AllowShrinking);
	}
	// The range check in operator[] catches an empty heap.
	const ElementType& HeapTop() const { return (*this)[0]; }
	ElementType& HeapTop() { return (*this)[0]; }

	// ---- comparison and iteration ----

	template <typename OtherAllocator>
	bool operator==(const TArray<ElementType, OtherAllocator>& Other) const
	{
		if (ArrayNum != Other.Num())
		{
			return false;
		}
		for (int32 I = 0; I < ArrayNum; ++I)
		{
			// Only == is required of the elements. Capacity plays no part, and an array holding a
			// floating-point NaN does not equal even itself.
			if (!(Data[I] == Other.GetData()[I]))
			{
				return false;
			}
		}
		return true;
	}
	template <typename OtherAllocator>
	bool operator!=(const TArray<ElementType, OtherAllocator>& Other) const { return !(*this == Other); }

	TIterator CreateIterator() { return TIterator(*this); }
	TConstIterator CreateConstIterator() const { return TConstIterator(*this); }

	// The iterators are plain pointers, so adding or removing elements inside a range-based for
	// can leave them pointing into a freed block or past the new end.
	FORCEINLINE ElementType* begin() { return Data; }
	FORCEINLINE const ElementType* begin() const { return Data; }
	FORCEINLINE ElementType* end() { return Data + ArrayNum; }
	FORCEINLINE const ElementType* end() const { return Data + ArrayNum; }

private:
	// Exchanges the three fields only; no element is moved, so nothing here can throw.
	void SwapStorage(TArray& Other) noexcept
	{
		ElementType* D = Data;
		Data = Other.Data;
		Other.Data = D;
		const int32 N = ArrayNum;
		ArrayNum = Other.ArrayNum;
		Other.ArrayNum = N;
		const int32 M = ArrayMax;
		ArrayMax = Other.ArrayMax;
		Other.ArrayMax = M;
	}

	static int32 CheckedCount(int64 Count)
	{
		// The last condition keeps sizeof(ElementType) * Count from overflowing size_t in the
		// allocations that follow.
		if (UNLIKELY(Count < 0 || Count > (int64)0x7fffffff || (uint64)Count > (uint64)(SIZE_MAX / sizeof(ElementType))))
		{
			::UE::Core::Private::OnAssertionFailed("array size in range", __FILE__, __LINE__, "TArray too large");
		}
		return (int32)Count;
	}

	static int32 GrowCapacity(int32 Current, int64 Needed)
	{
		// Grows by half plus 16, giving capacities of 16, 40 and 76 when elements are added one by
		// one. The proportional part keeps the average cost of an Add constant.
		int64 NewMax = (int64)Current + (int64)Current / 2 + 16;
		if (NewMax < Needed)
		{
			NewMax = Needed;
		}
		if (NewMax > (int64)0x7fffffff)
		{
			NewMax = 0x7fffffff;
		}
		// Needed wins over the clamp above: adding to an array of 0x7fffffff elements asks for one
		// more than int32 can hold, and CheckedCount reports it.
		return CheckedCount(NewMax < Needed ? Needed : NewMax);
	}

	FORCEINLINE void GrowTo(int64 Needed)
	{
		// When the capacity suffices nothing is reallocated, so pointers to existing elements stay
		// valid.
		if (Needed > ArrayMax)
		{
			Reallocate(GrowCapacity(ArrayMax, CheckedCount(Needed)));
		}
	}

	// Overwrites Data without freeing it, so it may be called only while the array has no storage.
	void AllocateExact(int32 Count)
	{
		Data = static_cast<ElementType*>(UE::Core::Private::ContainerMalloc(sizeof(ElementType) * (size_t)CheckedCount(Count), alignof(ElementType)));
		ArrayMax = Count;
	}

	void Reallocate(int32 NewMax)
	{
		// A new capacity may not cut off live elements; callers that shrink destroy them and lower
		// ArrayNum first.
		check(NewMax >= ArrayNum);
		// A capacity of 0 is represented by a null Data, not by an empty block.
		if (NewMax == 0)
		{
			UE::Core::Private::ContainerFree(Data, sizeof(ElementType) * (size_t)ArrayMax, alignof(ElementType));
			Data = nullptr;
			ArrayMax = 0;
			return;
		}
		ElementType* NewData = static_cast<ElementType*>(UE::Core::Private::ContainerMalloc(sizeof(ElementType) * (size_t)CheckedCount(NewMax), alignof(ElementType)));
		UE::Core::Private::RelocateItems(NewData, Data, ArrayNum);
		// Must come before ArrayMax is updated, as the old block is freed with the old size.
		UE::Core::Private::ContainerFree(Data, sizeof(ElementType) * (size_t)ArrayMax, alignof(ElementType));
		Data = NewData;
		ArrayMax = NewMax;
	}

	void ShrinkIfWasteful()
	{
		// Release memory only when most of it is unused, so that alternating add/remove stays cheap.
		if (ArrayMax > 64 && ArrayNum * 4 < ArrayMax)
		{
			// With a capacity of 100, 25 elements keep the block, while 24 shrink it to 36. With
			// no elements left the new capacity is 0 and the block is freed; capacities up to 64
			// are left alone.
			Reallocate(ArrayNum + ArrayNum / 2);
		}
	}

	template <typename... ArgsType>
	FORCENOINLINE int32 EmplaceGrow(ArgsType&&... Args)
	{
		// Construct into the new buffer before releasing the old one: Args may refer to our elements.
		const int32 NewMax = GrowCapacity(ArrayMax, (int64)ArrayNum + 1);
		// NewMax has been through CheckedCount in GrowCapacity, so the multiplication cannot
		// overflow.
		ElementType* NewData = static_cast<ElementType*>(UE::Core::Private::ContainerMalloc(sizeof(ElementType) * (size_t)NewMax, alignof(ElementType)));
		::new (static_cast<void*>(NewData + ArrayNum)) ElementType(Forward<ArgsType>(Args)...);
		UE::Core::Private::RelocateItems(NewData, Data, ArrayNum);
		UE::Core::Private::ContainerFree(Data, sizeof(ElementType) * (size_t)ArrayMax, alignof(ElementType));
		Data = NewData;
		ArrayMax = NewMax;
		return ArrayNum++;
	}

	template <typename SourceType>
	void AppendRange(const SourceType* Src, int32 Count)
	{
		if (Count <= 0)
		{
			return;
		}
		// A source inside this buffer would be freed by GrowTo before it was read. The copy lies
		// in a block of its own, so the nested call does not come this way again.
		if (static_cast<const void*>(Src) >= static_cast<const void*>(Data) &&
			static_cast<const void*>(Src) < static_cast<const void*>(Data + ArrayMax))
		{
			TArray Copy(Src, Count);
			AppendRange(Copy.Data, Count);
			return;
		}
		GrowTo((int64)ArrayNum + Count);
		UE::Core::Private::CopyConstructItems(Data + ArrayNum, Src, Count);
		ArrayNum += Count;
	}

	// Leaves Count raw slots at Index and counts them in ArrayNum, so the caller must construct
	// them before the array is used or destroyed.
	void MakeGap(int32 Index, int32 Count)
	{
		if (Count <= 0)
		{
			return;
		}
		const int64 Needed = (int64)ArrayNum + Count;
		if (Needed > ArrayMax)
		{
			// Grow and open the gap in one pass.
			const int32 NewMax = GrowCapacity(ArrayMax, CheckedCount(Needed));
			ElementType* NewData = static_cast<ElementType*>(UE::Core::Private::ContainerMalloc(sizeof(ElementType) * (size_t)NewMax, alignof(ElementType)));
			UE::Core::Private::RelocateItems(NewData, Data, Index);
			// The tail goes straight to its final place, so no element moves twice. Opening 2
			// slots at index 2 of five elements puts 0 and 1 at 0 and 1, and 2 to 4 at 4 to 6.
			UE::Core::Private::RelocateItems(NewData + Index + Count, Data + Index, ArrayNum - Index);
			UE::Core::Private::ContainerFree(Data, sizeof(ElementType) * (size_t)ArrayMax, alignof(ElementType));
			Data = NewData;
			ArrayMax = NewMax;
		}
		else
		{
			// Source and destination overlap here, with the destination higher; RelocateItems then
			// works from the back.
			UE::Core::Private::RelocateItems(Data + Index + Count, Data + Index, ArrayNum - Index);
		}
		ArrayNum += Count;
	}

	// Null exactly when ArrayMax is 0. Slots below ArrayNum hold live objects, and those from
	// ArrayNum up to ArrayMax are raw storage.
	ElementType* Data = nullptr;
	int32 ArrayNum = 0;
	// The number of slots allocated, from which the block's byte size is recomputed when it is
	// freed.
	int32 ArrayMax = 0;
};

// Arrays own only a pointer and two counts, so they may be moved with memcpy.
template <typename T, typename A>
struct TIsBitwiseRelocatable<TArray<T, A>> { enum { Value = true }; };

// A zero-filled TArray is a valid empty one, so containers may create arrays by clearing memory.
template <typename T, typename A>
struct TIsZeroConstructType<TArray<T, A>> { enum { Value = true }; };

// Keyed, as the hashes of the other keys made of parts are (tuples, vectors): whole numbers by
// their bytes, anything else over its elements' hashes, each step under the process's keys, so that
// nobody can choose arrays whose elements combine to one hash.
template <typename T, typename A>
uint32 GetTypeHash(const TArray<T, A>& Array)
{
	if constexpr (std::is_integral_v<T>)
	{
		// The byte count is formed in 64 bits: 600 million int32 elements take 2.4 billion bytes,
		// more than an int32 holds.
		return UE::Core::KeyedHashOfBytes(Array.GetData(), int64(Array.Num()) * int64(sizeof(T)));
	}
	else
	{
		// The chain starts from the element count, so an empty array has a defined hash too, and
		// each step then feeds in the hash so far along with the next element's.
		uint32 Hash = UE::Core::KeyedHashOfWords(uint32(Array.Num()), 0u);
		for (const T& Elem : Array)
		{
			Hash = UE::Core::KeyedHashOfWords(Hash, UE::Core::Private::HashOf(Elem));
		}
		return Hash;
	}
}

// As keys, arrays are equal element by element under KeysEqual, as their hash follows it: an array
// holding a NaN is one key with another of the same length holding one in its place (under operator==
// it would never be found again, and each one added would be another key of the same hash).
template <typename T, typename A>
bool KeysEqual(const TArray<T, A>& L, const TArray<T, A>& R)
{
	if (L.Num() != R.Num())
	{
		return false;
	}
	for (int32 Index = 0; Index < L.Num(); ++Index)
	{
		// The call is unqualified, so elements that are arrays themselves are compared by this
		// same function, level by level.
		if (!KeysEqual(L[Index], R[Index]))
		{
			return false;
		}
	}
	return true;
}

template <typename T, typename A>
FORCEINLINE T* GetData(TArray<T, A>& Array) { return Array.GetData(); }
template <typename T, typename A>
FORCEINLINE const T* GetData(const TArray<T, A>& Array) { return Array.GetData(); }
template <typename T, typename A>
FORCEINLINE int32 GetNum(const TArray<T, A>& Array) { return Array.Num(); }

// Builds an array from a C array.
template <typename T, uint32 N>
TArray<std::remove_cv_t<T>> MakeArray(T (&Items)[N])
{
	// Const is stripped from T so that the array's elements can be modified. A string literal
	// counts its terminator: MakeArray("ab") gives three elements.
	return TArray<std::remove_cv_t<T>>(Items, (int32)N);
}
