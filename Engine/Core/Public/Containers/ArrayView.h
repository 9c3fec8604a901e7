// TArrayView: a non-owning view of contiguous elements (TConstArrayView for read-only).
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/ContainersFwd.h"

#include <initializer_list>
#include <type_traits>

// Holds a pointer and an element count over memory that something else owns, so copying a view is
// cheap and leaves the elements alone. Constructors capture the pointer and count once; if the
// source array later reallocates or dies, the view dangles, and later size changes go unseen.
// Left, Right and Mid clamp their arguments and then go through Slice, which checks its range
// strictly. The key and predicate searches share two linear scans that return the first match or
// INDEX_NONE.
template <typename InElementType>
class TArrayView
{
public:
	using ElementType = InElementType;
	using SizeType = int32;

	constexpr TArrayView() = default;

	constexpr TArrayView(ElementType* InData, int32 InNum) : DataPtr(InData), ArrayNum(InNum)
	{
		check(InNum >= 0);
	}

	// Comparing pointers to arrays admits added const but rejects derived-to-base conversions,
	// where indexing would step by the wrong element size.
	template <typename OtherElementType, typename Allocator,
		std::enable_if_t<std::is_convertible_v<OtherElementType (*)[], ElementType (*)[]>, int> = 0>
	TArrayView(TArray<OtherElementType, Allocator>& Other) : DataPtr(Other.GetData()), ArrayNum(Other.Num()) {}

	// A const array yields const elements, so this overload takes part only when ElementType is
	// const.
	template <typename OtherElementType, typename Allocator,
		std::enable_if_t<std::is_convertible_v<const OtherElementType (*)[], ElementType (*)[]>, int> = 0>
	TArrayView(const TArray<OtherElementType, Allocator>& Other) : DataPtr(Other.GetData()), ArrayNum(Other.Num()) {}

	// The same-type case is excluded here and left to the implicit copy constructor.
	template <typename OtherElementType,
		std::enable_if_t<std::is_convertible_v<OtherElementType (*)[], ElementType (*)[]> && !std::is_same_v<OtherElementType, ElementType>, int> = 0>
	constexpr TArrayView(const TArrayView<OtherElementType>& Other) : DataPtr(Other.GetData()), ArrayNum(Other.Num()) {}

	// N counts the whole array, so a view of a string literal includes its terminating null.
	template <size_t N>
	constexpr TArrayView(ElementType (&Items)[N]) : DataPtr(Items), ArrayNum((int32)N) {}

	// Views an initializer list; valid only for the full expression (use as a parameter).
	template <typename U = ElementType, std::enable_if_t<std::is_const_v<U>, int> = 0>
	constexpr TArrayView(std::initializer_list<std::remove_const_t<ElementType>> List) : ArrayNum((int32)List.size())
	{
		DataPtr = List.begin();
	}

	constexpr ElementType* GetData() const { return DataPtr; }
	constexpr int32 Num() const { return ArrayNum; }
	constexpr bool IsEmpty() const { return ArrayNum == 0; }
	constexpr bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < ArrayNum; }
	static constexpr SIZE_T GetTypeSize() { return sizeof(ElementType); }

	// Constness of the view does not extend to the elements: a const TArrayView of a non-const
	// type still gives writable references.
	ElementType& operator[](int32 Index) const
	{
		check(IsValidIndex(Index));
		return DataPtr[Index];
	}

	// Zero means the final element; on an empty view the index becomes -1 and fails the check in
	// operator[].
	ElementType& Last(int32 IndexFromTheEnd = 0) const { return (*this)[ArrayNum - IndexFromTheEnd - 1]; }

	TArrayView Slice(int32 Index, int32 InNum) const
	{
		// Subtracting InNum rather than adding it to Index avoids int32 overflow for large
		// arguments. Index may equal ArrayNum when InNum is 0, giving an empty view at the end.
		check(Index >= 0 && InNum >= 0 && Index <= ArrayNum - InNum);
		return TArrayView(DataPtr + Index, InNum);
	}
	TArrayView Left(int32 Count) const { return Slice(0, Count < 0 ? 0 : (Count > ArrayNum ? ArrayNum : Count)); }
	TArrayView Right(int32 Count) const
	{
		const int32 C = Count < 0 ? 0 : (Count > ArrayNum ? ArrayNum : Count);
		return Slice(ArrayNum - C, C);
	}
	TArrayView Mid(int32 Index, int32 Count = 0x7fffffff) const
	{
		// Clamps to ArrayNum, not the last index, so a start past the end yields an empty view.
		const int32 Start = Index < 0 ? 0 : (Index > ArrayNum ? ArrayNum : Index);
		// The sum needs 64 bits because the default Count overflows int32 for any positive Start.
		// With 5 elements, Mid(3) gets End64 2147483650, clamps End to 5 and returns Slice(3, 2).
		const int64 End64 = (int64)Start + (Count < 0 ? 0 : Count);
		const int32 End = End64 > ArrayNum ? ArrayNum : (int32)End64;
		return Slice(Start, End - Start);
	}

	template <typename KeyType>
	int32 IndexOfByKey(const KeyType& Key) const
	{
		for (int32 I = 0; I < ArrayNum; ++I)
		{
			if (DataPtr[I] == Key)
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
			if (Pred(DataPtr[I]))
			{
				return I;
			}
		}
		return INDEX_NONE;
	}
	int32 Find(const std::remove_const_t<ElementType>& Item) const { return IndexOfByKey(Item); }
	template <typename KeyType>
	bool Contains(const KeyType& Key) const { return IndexOfByKey(Key) != INDEX_NONE; }
	template <typename PredicateType>
	ElementType* FindByPredicate(PredicateType Pred) const
	{
		const int32 Index = IndexOfByPredicate(Pred);
		// The pointer refers to the viewed memory itself, so it lasts only as long as that
		// storage.
		return Index == INDEX_NONE ? nullptr : DataPtr + Index;
	}
	template <typename PredicateType>
	bool ContainsByPredicate(PredicateType Pred) const { return IndexOfByPredicate(Pred) != INDEX_NONE; }

	constexpr ElementType* begin() const { return DataPtr; }
	constexpr ElementType* end() const { return DataPtr + ArrayNum; }

private:
	ElementType* DataPtr = nullptr;
	int32 ArrayNum = 0;
};

template <typename T, typename A>
TArrayView<T> MakeArrayView(TArray<T, A>& Array) { return TArrayView<T>(Array); }
template <typename T, typename A>
TArrayView<const T> MakeArrayView(const TArray<T, A>& Array) { return TArrayView<const T>(Array); }
template <typename T>
TArrayView<T> MakeArrayView(T* Data, int32 Num) { return TArrayView<T>(Data, Num); }
template <typename T, size_t N>
TArrayView<T> MakeArrayView(T (&Items)[N]) { return TArrayView<T>(Items); }
// The returned view still points into the list's backing array, so a braced list passed here must
// be used within the same full expression.
template <typename T>
TArrayView<const T> MakeArrayView(std::initializer_list<T> List) { return TArrayView<const T>(List.begin(), (int32)List.size()); }
