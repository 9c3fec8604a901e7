// Range algorithms over contiguous containers (TArray, TArrayView, C arrays) and, where only
// forward iteration is needed, any range with begin()/end().
#pragma once

#include "CoreTypes.h"
#include "Templates/UnrealTemplate.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <type_traits>
#include <utility>

namespace Algo
{
	// ---- sorting ----

	template <typename RangeType>
	void Sort(RangeType&& Range) { std::sort(std::begin(Range), std::end(Range), TLess<>()); }
	// Pred has to be a strict weak ordering that returns false for equal elements, so use
	// less-than and not less-or-equal; std::sort is undefined otherwise. Elements that compare
	// equal may end up in any relative order.
	template <typename RangeType, typename PredicateType>
	void Sort(RangeType&& Range, PredicateType Pred) { std::sort(std::begin(Range), std::end(Range), Pred); }
	template <typename RangeType, typename ProjectionType>
	void SortBy(RangeType&& Range, ProjectionType Proj)
	{
		// std::invoke lets Proj be a member pointer as well as a lambda. Proj runs twice per
		// comparison and its results are not cached, so keep it cheap and make it return the same
		// key for the same element throughout the sort.
		std::sort(std::begin(Range), std::end(Range), [&Proj](const auto& A, const auto& B) { return std::invoke(Proj, A) < std::invoke(Proj, B); });
	}
	template <typename RangeType, typename ProjectionType, typename PredicateType>
	void SortBy(RangeType&& Range, ProjectionType Proj, PredicateType Pred)
	{
		// Pred receives the projected keys, not the elements. It is called directly instead of
		// through std::invoke, so it must be an ordinary callable.
		std::sort(std::begin(Range), std::end(Range), [&Proj, &Pred](const auto& A, const auto& B) { return Pred(std::invoke(Proj, A), std::invoke(Proj, B)); });
	}

	// Elements that compare equal keep their relative order, which lets a sort by a minor key
	// followed by a stable sort by a major key give a combined order.
	template <typename RangeType>
	void StableSort(RangeType&& Range) { std::stable_sort(std::begin(Range), std::end(Range), TLess<>()); }
	template <typename RangeType, typename PredicateType>
	void StableSort(RangeType&& Range, PredicateType Pred) { std::stable_sort(std::begin(Range), std::end(Range), Pred); }
	template <typename RangeType, typename ProjectionType>
	void StableSortBy(RangeType&& Range, ProjectionType Proj)
	{
		std::stable_sort(std::begin(Range), std::end(Range), [&Proj](const auto& A, const auto& B) { return std::invoke(Proj, A) < std::invoke(Proj, B); });
	}
	template <typename RangeType, typename ProjectionType, typename PredicateType>
	void StableSortBy(RangeType&& Range, ProjectionType Proj, PredicateType Pred)
	{
		// Ties are decided by Pred on the keys alone: two different elements with equivalent keys
		// stay in their input order.
		std::stable_sort(std::begin(Range), std::end(Range), [&Proj, &Pred](const auto& A, const auto& B) { return Pred(std::invoke(Proj, A), std::invoke(Proj, B)); });
	}

	// Equal neighbours count as sorted because the test looks for an element that is less than the
	// one before it: {1, 2, 2} passes, {2, 1} does not. Empty and one-element ranges are sorted.
	template <typename RangeType>
	bool IsSorted(const RangeType& Range) { return std::is_sorted(std::begin(Range), std::end(Range), TLess<>()); }
	template <typename RangeType, typename PredicateType>
	bool IsSorted(const RangeType& Range, PredicateType Pred) { return std::is_sorted(std::begin(Range), std::end(Range), Pred); }
	template <typename RangeType, typename ProjectionType>
	bool IsSortedBy(const RangeType& Range, ProjectionType Proj)
	{
		// For a true result to mean that SortBy would have nothing to reorder, Proj must be the
		// same projection that the sort uses.
		return std::is_sorted(std::begin(Range), std::end(Range), [&Proj](const auto& A, const auto& B) { return std::invoke(Proj, A) < std::invoke(Proj, B); });
	}

	// Swaps from both ends inwards, so the range needs iterators that can also step backwards.
	template <typename RangeType>
	void Reverse(RangeType&& Range) { std::reverse(std::begin(Range), std::end(Range)); }

	// ---- searching ----

	template <typename RangeType, typename ValueType>
	auto Find(RangeType&& Range, const ValueType& Value) -> decltype(&*std::begin(Range))
	{
		for (auto It = std::begin(Range); It != std::end(Range); ++It)
		{
			if (*It == Value)
			{
				// Dereferencing and taking the address turns the iterator into a plain pointer, so
				// callers can test it against null. It points into the range itself and is valid
				// only as long as the element stays where it is.
				return &*It;
			}
		}
		return nullptr;
	}

	// Value is compared with the projected key, but the result points to the whole element, so a
	// lookup by one field gives access to the rest.
	template <typename RangeType, typename ValueType, typename ProjectionType>
	auto FindBy(RangeType&& Range, const ValueType& Value, ProjectionType Proj) -> decltype(&*std::begin(Range))
	{
		for (auto It = std::begin(Range); It != std::end(Range); ++It)
		{
			if (std::invoke(Proj, *It) == Value)
			{
				return &*It;
			}
		}
		return nullptr;
	}

	template <typename RangeType, typename PredicateType>
	auto FindByPredicate(RangeType&& Range, PredicateType Pred) -> decltype(&*std::begin(Range))
	{
		for (auto It = std::begin(Range); It != std::end(Range); ++It)
		{
			if (std::invoke(Pred, *It))
			{
				return &*It;
			}
		}
		return nullptr;
	}

	template <typename RangeType, typename ValueType>
	auto FindLast(RangeType&& Range, const ValueType& Value) -> decltype(&*std::begin(Range))
	{
		// The search walks forward and overwrites Result on each match, so forward iteration is
		// enough, at the price of visiting the whole range. For {3, 5, 3} and Value 3, Result is
		// set at position 0 and again at position 2, and the latter is returned.
		decltype(&*std::begin(Range)) Result = nullptr;
		for (auto It = std::begin(Range); It != std::end(Range); ++It)
		{
			if (*It == Value)
			{
				Result = &*It;
			}
		}
		return Result;
	}

	template <typename RangeType, typename PredicateType>
	auto FindLastByPredicate(RangeType&& Range, PredicateType Pred) -> decltype(&*std::begin(Range))
	{
		decltype(&*std::begin(Range)) Result = nullptr;
		for (auto It = std::begin(Range); It != std::end(Range); ++It)
		{
			// There is no early exit, so Pred is called once for every element even after a match.
			if (std::invoke(Pred, *It))
			{
				Result = &*It;
			}
		}
		return Result;
	}

	template <typename RangeType, typename ValueType>
	int32 IndexOf(const RangeType& Range, const ValueType& Value)
	{
		// Counting by hand instead of subtracting iterators keeps this usable on ranges that only
		// support forward iteration. The count is an int32, so the range must not be longer than
		// that type can index.
		int32 Index = 0;
		for (const auto& Elem : Range)
		{
			if (Elem == Value)
			{
				return Index;
			}
			++Index;
		}
		return INDEX_NONE;
	}

	template <typename RangeType, typename ValueType, typename ProjectionType>
	int32 IndexOfBy(const RangeType& Range, const ValueType& Value, ProjectionType Proj)
	{
		int32 Index = 0;
		for (const auto& Elem : Range)
		{
			// The key is compared with operator== and not with an ordering, so the range need not
			// be sorted.
			if (std::invoke(Proj, Elem) == Value)
			{
				return Index;
			}
			++Index;
		}
		return INDEX_NONE;
	}

	template <typename RangeType, typename PredicateType>
	int32 IndexOfByPredicate(const RangeType& Range, PredicateType Pred)
	{
		int32 Index = 0;
		for (const auto& Elem : Range)
		{
			if (std::invoke(Pred, Elem))
			{
				return Index;
			}
			++Index;
		}
		return INDEX_NONE;
	}

	// Stops at the first match because IndexOf does; an empty range gives false.
	template <typename RangeType, typename ValueType>
	bool Contains(const RangeType& Range, const ValueType& Value) { return IndexOf(Range, Value) != INDEX_NONE; }
	template <typename RangeType, typename ValueType, typename ProjectionType>
	bool ContainsBy(const RangeType& Range, const ValueType& Value, ProjectionType Proj) { return IndexOfBy(Range, Value, Proj) != INDEX_NONE; }

	// ---- sorted ranges (ascending by Pred) ----

	template <typename RangeType, typename ValueType, typename PredicateType = TLess<>>
	int32 LowerBound(const RangeType& Range, const ValueType& Value, PredicateType Pred = PredicateType())
	{
		auto Begin = std::begin(Range);
		// Gives the first position whose element is not less than Value, which is also where Value
		// can be inserted to keep the order. For {1, 3, 3, 7}, Value 3 gives 1 and Value 8 gives
		// 4, the element count, so check the result before using it as an index. The subtraction
		// needs random-access iterators.
		return (int32)(std::lower_bound(Begin, std::end(Range), Value, Pred) - Begin);
	}
	template <typename RangeType, typename ValueType, typename PredicateType = TLess<>>
	int32 UpperBound(const RangeType& Range, const ValueType& Value, PredicateType Pred = PredicateType())
	{
		auto Begin = std::begin(Range);
		// Gives the first position whose element is greater than Value. For {1, 3, 3, 7} and Value
		// 3 that is 3, so subtracting the LowerBound result of 1 gives the number of equal
		// elements, 2.
		return (int32)(std::upper_bound(Begin, std::end(Range), Value, Pred) - Begin);
	}
	template <typename RangeType, typename ValueType, typename PredicateType = TLess<>>
	int32 BinarySearch(const RangeType& Range, const ValueType& Value, PredicateType Pred = PredicateType())
	{
		const int32 Index = LowerBound(Range, Value, Pred);
		const int32 Count = (int32)std::distance(std::begin(Range), std::end(Range));
		// The bounds check must come first, since LowerBound returns Count when all elements are
		// less than Value. LowerBound already ensures the element is not less than Value, so one
		// reversed Pred call proves equivalence without operator==. For {1, 3, 7} and Value 4,
		// Index is 2 and 4 is less than 7, so the result is INDEX_NONE.
		if (Index < Count && !Pred(Value, *(std::begin(Range) + Index)))
		{
			return Index;
		}
		return INDEX_NONE;
	}
	template <typename RangeType, typename ValueType, typename ProjectionType, typename PredicateType = TLess<>>
	int32 LowerBoundBy(const RangeType& Range, const ValueType& Value, ProjectionType Proj, PredicateType Pred = PredicateType())
	{
		auto Begin = std::begin(Range);
		// Value is already a key, so only the element goes through Proj. std::lower_bound passes
		// the element first and the value second, and the lambda's parameters follow that order.
		// The range must be sorted by the same Proj and Pred.
		return (int32)(std::lower_bound(Begin, std::end(Range), Value, [&](const auto& Elem, const ValueType& V) { return Pred(std::invoke(Proj, Elem), V); }) - Begin);
	}
	template <typename RangeType, typename ValueType, typename ProjectionType, typename PredicateType = TLess<>>
	int32 UpperBoundBy(const RangeType& Range, const ValueType& Value, ProjectionType Proj, PredicateType Pred = PredicateType())
	{
		auto Begin = std::begin(Range);
		// std::upper_bound passes the value first, so the parameters are the other way round from
		// LowerBoundBy.
		return (int32)(std::upper_bound(Begin, std::end(Range), Value, [&](const ValueType& V, const auto& Elem) { return Pred(V, std::invoke(Proj, Elem)); }) - Begin);
	}
	template <typename RangeType, typename ValueType, typename ProjectionType, typename PredicateType = TLess<>>
	int32 BinarySearchBy(const RangeType& Range, const ValueType& Value, ProjectionType Proj, PredicateType Pred = PredicateType())
	{
		const int32 Index = LowerBoundBy(Range, Value, Proj, Pred);
		const int32 Count = (int32)std::distance(std::begin(Range), std::end(Range));
		// Pred sees a key and Value in both orders, here and in LowerBoundBy, so if their types
		// differ it must accept either order. Among several elements with an equivalent key, the
		// first is found.
		if (Index < Count && !Pred(Value, std::invoke(Proj, *(std::begin(Range) + Index))))
		{
			return Index;
		}
		return INDEX_NONE;
	}

	// ---- counting and predicates ----

	template <typename RangeType, typename ValueType>
	SIZE_T Count(const RangeType& Range, const ValueType& Value)
	{
		SIZE_T Result = 0;
		for (const auto& Elem : Range)
		{
			Result += (Elem == Value) ? 1 : 0;
		}
		return Result;
	}
	template <typename RangeType, typename PredicateType>
	SIZE_T CountIf(const RangeType& Range, PredicateType Pred)
	{
		SIZE_T Result = 0;
		for (const auto& Elem : Range)
		{
			// The conditional turns whatever truthy result Pred gives into exactly 1 or 0 before
			// it is added.
			Result += std::invoke(Pred, Elem) ? 1 : 0;
		}
		return Result;
	}

	// An empty range gives false, so NoneOf gives true for it.
	template <typename RangeType>
	bool AnyOf(const RangeType& Range)
	{
		for (const auto& Elem : Range)
		{
			if (Elem)
			{
				return true;
			}
		}
		return false;
	}
	template <typename RangeType, typename ProjectionType>
	bool AnyOf(const RangeType& Range, ProjectionType Proj)
	{
		for (const auto& Elem : Range)
		{
			if (std::invoke(Proj, Elem))
			{
				return true;
			}
		}
		return false;
	}
	// An empty range gives true, since no element fails the test; callers that need at least one
	// element must check for that separately.
	template <typename RangeType>
	bool AllOf(const RangeType& Range)
	{
		for (const auto& Elem : Range)
		{
			if (!Elem)
			{
				return false;
			}
		}
		return true;
	}
	template <typename RangeType, typename ProjectionType>
	bool AllOf(const RangeType& Range, ProjectionType Proj)
	{
		for (const auto& Elem : Range)
		{
			if (!std::invoke(Proj, Elem))
			{
				return false;
			}
		}
		return true;
	}
	template <typename RangeType>
	bool NoneOf(const RangeType& Range) { return !AnyOf(Range); }
	template <typename RangeType, typename ProjectionType>
	bool NoneOf(const RangeType& Range, ProjectionType Proj) { return !AnyOf(Range, Proj); }

	// ---- folding ----

	template <typename T, typename RangeType>
	T Accumulate(const RangeType& Range, T Init)
	{
		for (const auto& Elem : Range)
		{
			// The sum is converted back to T at each step, and T is deduced from Init unless given
			// explicitly. With an int Init of 0 and the elements 0.5 and 0.75, each step truncates
			// to 0, so the result is 0; pass 0.0 to get 1.25.
			Init = Init + Elem;
		}
		return Init;
	}
	template <typename T, typename RangeType, typename OpType>
	T Accumulate(const RangeType& Range, T Init, OpType Op)
	{
		for (const auto& Elem : Range)
		{
			// Op takes the running value first and the element second, and elements are folded
			// from front to back, so Op need not be commutative or associative. An empty range
			// returns Init unchanged.
			Init = std::invoke(Op, Init, Elem);
		}
		return Init;
	}
	template <typename T, typename RangeType, typename MapType>
	T TransformAccumulate(const RangeType& Range, MapType MapOp, T Init)
	{
		for (const auto& Elem : Range)
		{
			// MapOp comes before Init in the parameter list, unlike Op in Accumulate, which comes
			// after it.
			Init = Init + std::invoke(MapOp, Elem);
		}
		return Init;
	}

	template <typename RangeType, typename PredicateType = TLess<>>
	auto MaxElement(RangeType&& Range, PredicateType Pred = PredicateType()) -> decltype(&*std::begin(Range))
	{
		decltype(&*std::begin(Range)) Result = nullptr;
		for (auto It = std::begin(Range); It != std::end(Range); ++It)
		{
			// The null test takes the first element as the starting candidate and also keeps Pred
			// from dereferencing a null Result. A later element replaces it only when strictly
			// greater, so ties keep the first: {4, 9, 9} gives the element at position 1. An empty
			// range returns null.
			if (!Result || Pred(*Result, *It))
			{
				Result = &*It;
			}
		}
		return Result;
	}
	template <typename RangeType, typename PredicateType = TLess<>>
	auto MinElement(RangeType&& Range, PredicateType Pred = PredicateType()) -> decltype(&*std::begin(Range))
	{
		decltype(&*std::begin(Range)) Result = nullptr;
		for (auto It = std::begin(Range); It != std::end(Range); ++It)
		{
			// The arguments are swapped compared with MaxElement, so a candidate must be strictly
			// less to replace Result, and ties again keep the first.
			if (!Result || Pred(*It, *Result))
			{
				Result = &*It;
			}
		}
		return Result;
	}
	template <typename RangeType, typename ProjectionType, typename PredicateType = TLess<>>
	auto MaxElementBy(RangeType&& Range, ProjectionType Proj, PredicateType Pred = PredicateType()) -> decltype(&*std::begin(Range))
	{
		// The projection is folded into the predicate, so MaxElement's handling of ties and empty
		// ranges applies here too. The result points to the element, not to its key.
		return MaxElement(Range, [&](const auto& A, const auto& B) { return Pred(std::invoke(Proj, A), std::invoke(Proj, B)); });
	}
	template <typename RangeType, typename ProjectionType, typename PredicateType = TLess<>>
	auto MinElementBy(RangeType&& Range, ProjectionType Proj, PredicateType Pred = PredicateType()) -> decltype(&*std::begin(Range))
	{
		return MinElement(Range, [&](const auto& A, const auto& B) { return Pred(std::invoke(Proj, A), std::invoke(Proj, B)); });
	}

	// ---- copying and transforming into a container with Add ----

	template <typename InRangeType, typename OutContainerType>
	void Copy(const InRangeType& Input, OutContainerType& Output)
	{
		for (const auto& Elem : Input)
		{
			// Elements are appended, so what Output already holds stays. Input and Output should
			// be different containers, because growing one while the loop walks it can invalidate
			// the loop's iterators.
			Output.Add(Elem);
		}
	}
	template <typename InRangeType, typename OutContainerType, typename PredicateType>
	void CopyIf(const InRangeType& Input, OutContainerType& Output, PredicateType Pred)
	{
		for (const auto& Elem : Input)
		{
			if (std::invoke(Pred, Elem))
			{
				Output.Add(Elem);
			}
		}
	}
	template <typename InRangeType, typename OutContainerType, typename TransformType>
	void Transform(const InRangeType& Input, OutContainerType& Output, TransformType Trans)
	{
		for (const auto& Elem : Input)
		{
			Output.Add(std::invoke(Trans, Elem));
		}
	}
	template <typename InRangeType, typename OutContainerType, typename PredicateType, typename TransformType>
	void TransformIf(const InRangeType& Input, OutContainerType& Output, PredicateType Pred, TransformType Trans)
	{
		for (const auto& Elem : Input)
		{
			// Pred tests the input element, not the transformed one, and Trans runs only for
			// elements that pass, so it may rely on what Pred has checked.
			if (std::invoke(Pred, Elem))
			{
				Output.Add(std::invoke(Trans, Elem));
			}
		}
	}

	template <typename RangeType, typename CallableType>
	void ForEach(RangeType&& Range, CallableType Callable)
	{
		// The forwarding reference binds to modifiable elements of a non-const range, so Callable
		// can change them in place by taking a reference.
		for (auto&& Elem : Range)
		{
			std::invoke(Callable, Elem);
		}
	}
	template <typename RangeType, typename PredicateType, typename CallableType>
	void ForEachIf(RangeType&& Range, PredicateType Pred, CallableType Callable)
	{
		for (auto&& Elem : Range)
		{
			// Test and call alternate element by element, so Pred sees any changes that earlier
			// Callable calls made.
			if (std::invoke(Pred, Elem))
			{
				std::invoke(Callable, Elem);
			}
		}
	}

	// ---- reordering in place ----

	// Moves the first of each run of equal elements to the front; returns how many to keep
	// (Array.SetNum(Algo::Unique(Array))).
	template <typename RangeType>
	int32 Unique(RangeType&& Range)
	{
		// Only neighbours are compared, so sort first to drop all duplicates: {1, 1, 2, 1} becomes
		// {1, 2, 1} with a result of 3. Elements past the returned count have unspecified values
		// and are still in the range until the caller trims it.
		return (int32)(std::unique(std::begin(Range), std::end(Range)) - std::begin(Range));
	}
	template <typename RangeType, typename PredicateType>
	int32 Unique(RangeType&& Range, PredicateType Pred)
	{
		// Pred answers whether two elements are equal, unlike the ordering predicates of the
		// sorting functions.
		return (int32)(std::unique(std::begin(Range), std::end(Range), Pred) - std::begin(Range));
	}

	// Moves the elements to keep to the front (order not kept); returns how many to keep.
	template <typename RangeType, typename PredicateType>
	int32 RemoveIf(RangeType&& Range, PredicateType Pred)
	{
		// std::partition moves elements that satisfy its predicate to the front, so Pred is
		// negated to bring the kept ones there. Removing even numbers from {1, 2, 3, 4} returns 2,
		// with 1 and 3 in the first two places in either order. The rejected elements remain
		// intact behind them.
		return (int32)(std::partition(std::begin(Range), std::end(Range), [&Pred](const auto& Elem) { return !std::invoke(Pred, Elem); }) - std::begin(Range));
	}
	// Like RemoveIf but keeps the order of the kept elements.
	template <typename RangeType, typename PredicateType>
	int32 StableRemoveIf(RangeType&& Range, PredicateType Pred)
	{
		// std::remove_if takes the condition for removal, so Pred is not negated here. Kept
		// elements are moved forward over the removed ones: {1, 2, 3, 4} without even numbers
		// starts with 1, 3 and returns 2. Unlike with RemoveIf, the tail does not reliably hold
		// the removed elements.
		return (int32)(std::remove_if(std::begin(Range), std::end(Range), [&Pred](const auto& Elem) { return std::invoke(Pred, Elem); }) - std::begin(Range));
	}

	// Element-wise equality of two ranges.
	template <typename RangeA, typename RangeB>
	bool Compare(const RangeA& A, const RangeB& B)
	{
		// Passing both end iterators makes ranges of different length compare unequal instead of
		// reading past the shorter one. Two empty ranges are equal.
		return std::equal(std::begin(A), std::end(A), std::begin(B), std::end(B));
	}
	template <typename RangeA, typename RangeB, typename PredicateType>
	bool Compare(const RangeA& A, const RangeB& B, PredicateType Pred)
	{
		// Pred is an equality test that takes the element of A first and that of B second, so the
		// two ranges may have different element types.
		return std::equal(std::begin(A), std::end(A), std::begin(B), std::end(B), Pred);
	}
}
