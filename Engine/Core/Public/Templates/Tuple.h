// TTuple: a fixed list of values of different types. A two-element tuple (TPair) names its members
// Key and Value.
#pragma once

#include "CoreTypes.h"
#include "Templates/TypeHash.h"
#include "Templates/UnrealTemplate.h"

#include <cstddef>
#include <type_traits>
#include <utility>

// Stores each element in a base class of its own, selected by index, except that two-element
// tuples take a specialization with two plain members. Both forms offer the same Get, get,
// ApplyAfter, ApplyBefore and element-wise assignment, so the free functions work on either
// without knowing which one they hold. Factories differ in what the elements are: MakeTuple yields
// decayed values, while Tie and ForwardAsTuple yield references whose targets must outlive the
// tuple. Comparison and hashing expand or recurse over the indices at compile time and read
// elements through Get. The std specializations together with the lower-case get members enable
// structured bindings.
template <typename... Types> struct TTuple;

namespace UE::Core::Private
{
	// Left undefined, so an index past the end recurses down to an empty list and fails to
	// compile.
	template <size_t Index, typename... Types> struct TTupleTypeAt;
	template <typename First, typename... Rest>
	struct TTupleTypeAt<0, First, Rest...> { using Type = First; };
	// Drops the first type and lowers the index until the zero case matches: index 2 of (A, B, C)
	// becomes index 1 of (B, C), then index 0 of (C), giving C.
	template <size_t Index, typename First, typename... Rest>
	struct TTupleTypeAt<Index, First, Rest...> { using Type = typename TTupleTypeAt<Index - 1, Rest...>::Type; };

	// Index is part of the type so that a tuple with repeated element types, such as three int32
	// values, still has distinct bases. A cast to one of them then names exactly one element.
	template <size_t Index, typename T>
	struct TTupleElementStorage
	{
		T Value;

		// Value-initializes the element, so arithmetic types and pointers start at zero rather
		// than indeterminate.
		constexpr TTupleElementStorage() : Value() {}
		// The cast forwards the argument with its value category, so rvalues are moved in and
		// lvalues are copied or, for a reference element, bound.
		template <typename Arg>
		constexpr explicit TTupleElementStorage(Arg&& InValue) : Value(static_cast<Arg&&>(InValue)) {}
	};

	template <typename Indices, typename... Types> struct TTupleBase;

	// Expands the indices and the types in lockstep, which requires both packs to have the same
	// length; TTuple ensures this with index_sequence_for.
	template <size_t... Indices, typename... Types>
	struct TTupleBase<std::index_sequence<Indices...>, Types...> : TTupleElementStorage<Indices, Types>...
	{
		constexpr TTupleBase() = default;
		// The int is a tag whose value is ignored. It keeps this forwarding constructor from
		// competing with copy and move construction when there is one element.
		template <typename... Args>
		constexpr explicit TTupleBase(int, Args&&... InArgs) : TTupleElementStorage<Indices, Types>(static_cast<Args&&>(InArgs))... {}
	};

	// Matches only unqualified tuple types, so callers must decay the type first.
	template <typename T> struct TIsTuple : std::false_type {};
	template <typename... Types> struct TIsTuple<TTuple<Types...>> : std::true_type {};
}

template <typename... Types>
struct TTuple : UE::Core::Private::TTupleBase<std::index_sequence_for<Types...>, Types...>
{
private:
	using Super = UE::Core::Private::TTupleBase<std::index_sequence_for<Types...>, Types...>;
	template <size_t Index>
	using TElement = typename UE::Core::Private::TTupleTypeAt<Index, Types...>::Type;

public:
	static constexpr int32 NumElements = (int32)sizeof...(Types);

	constexpr TTuple() = default;

	// Takes exactly one argument per element. A lone tuple argument is excluded because, for a
	// one-element tuple, this template would otherwise beat the copy constructor when given a
	// non-const lvalue. The zero-argument case is left to the default constructor. Only the
	// one-element form is explicit, so a plain value does not silently turn into a tuple.
	template <typename... Args,
		std::enable_if_t<sizeof...(Args) == sizeof...(Types) && sizeof...(Args) != 0 &&
			!(sizeof...(Args) == 1 && (UE::Core::Private::TIsTuple<std::decay_t<Args>>::value && ...)), int> = 0>
	constexpr explicit(sizeof...(Types) == 1) TTuple(Args&&... InArgs) : Super(0, static_cast<Args&&>(InArgs)...) {}

	// Copying a tuple of references binds the new one to the same objects, whereas assignment
	// writes to the objects referred to.
	constexpr TTuple(const TTuple&) = default;
	constexpr TTuple(TTuple&&) = default;

	// Written out because a defaulted assignment would be deleted for reference elements, and
	// tuples from Tie have to be assignable.
	constexpr TTuple& operator=(const TTuple& Other)
	{
		AssignFrom(std::index_sequence_for<Types...>(), Other);
		return *this;
	}
	constexpr TTuple& operator=(TTuple&& Other)
	{
		MoveAssignFrom(std::index_sequence_for<Types...>(), Other);
		return *this;
	}
	// Accepts a tuple of the same length with at least one different element type, converting each
	// element by its own assignment. This is what lets a tuple of references take its values from
	// a tuple of plain values.
	template <typename... OtherTypes, std::enable_if_t<sizeof...(OtherTypes) == sizeof...(Types) && !(std::is_same_v<OtherTypes, Types> && ...), int> = 0>
	constexpr TTuple& operator=(const TTuple<OtherTypes...>& Other)
	{
		AssignFrom(std::index_sequence_for<Types...>(), Other);
		return *this;
	}
	template <typename... OtherTypes, std::enable_if_t<sizeof...(OtherTypes) == sizeof...(Types) && !(std::is_same_v<OtherTypes, Types> && ...), int> = 0>
	constexpr TTuple& operator=(TTuple<OtherTypes...>&& Other)
	{
		MoveAssignFrom(std::index_sequence_for<Types...>(), Other);
		return *this;
	}

	// The cast to the indexed base finds the element at compile time, with no run-time search.
	template <size_t Index>
	constexpr TElement<Index>& Get() & { return static_cast<UE::Core::Private::TTupleElementStorage<Index, TElement<Index>>&>(*this).Value; }
	// For a reference element the const has no effect, so a const tuple of T& still gives out a
	// mutable T&.
	template <size_t Index>
	constexpr const TElement<Index>& Get() const& { return static_cast<const UE::Core::Private::TTupleElementStorage<Index, TElement<Index>>&>(*this).Value; }
	// Reference collapsing decides the result: a value element comes out as an rvalue that can be
	// moved from, while a T& element stays an lvalue and its target is not moved.
	template <size_t Index>
	constexpr TElement<Index>&& Get() && { return static_cast<TElement<Index>&&>(static_cast<UE::Core::Private::TTupleElementStorage<Index, TElement<Index>>&>(*this).Value); }

	// Structured-binding access.
	template <size_t Index> constexpr decltype(auto) get() & { return Get<Index>(); }
	template <size_t Index> constexpr decltype(auto) get() const& { return Get<Index>(); }
	// Inside the body *this is an lvalue, so the cast is needed to reach the rvalue overload of
	// Get.
	template <size_t Index> constexpr decltype(auto) get() && { return static_cast<TTuple&&>(*this).template Get<Index>(); }

	// Calls Func(Args..., Elements...).
	template <typename FuncType, typename... ArgTypes>
	decltype(auto) ApplyAfter(FuncType&& Func, ArgTypes&&... Args) const
	{
		return ApplyAfterImpl(std::index_sequence_for<Types...>(), static_cast<FuncType&&>(Func), static_cast<ArgTypes&&>(Args)...);
	}
	// The elements reach Func as mutable lvalues even when the tuple itself is a temporary, so
	// Func can modify them but they are not moved implicitly. The extra arguments keep their value
	// category.
	template <typename FuncType, typename... ArgTypes>
	decltype(auto) ApplyAfter(FuncType&& Func, ArgTypes&&... Args)
	{
		return ApplyAfterImpl(std::index_sequence_for<Types...>(), static_cast<FuncType&&>(Func), static_cast<ArgTypes&&>(Args)...);
	}

	// Calls Func(Elements..., Args...).
	template <typename FuncType, typename... ArgTypes>
	decltype(auto) ApplyBefore(FuncType&& Func, ArgTypes&&... Args) const
	{
		return ApplyBeforeImpl(std::index_sequence_for<Types...>(), static_cast<FuncType&&>(Func), static_cast<ArgTypes&&>(Args)...);
	}
	template <typename FuncType, typename... ArgTypes>
	decltype(auto) ApplyBefore(FuncType&& Func, ArgTypes&&... Args)
	{
		return ApplyBeforeImpl(std::index_sequence_for<Types...>(), static_cast<FuncType&&>(Func), static_cast<ArgTypes&&>(Args)...);
	}

private:
	// The comma fold assigns in index order, one element at a time. If the source refers to
	// objects this tuple also refers to, later elements see the earlier writes.
	template <size_t... I, typename OtherTuple>
	constexpr void AssignFrom(std::index_sequence<I...>, const OtherTuple& Other)
	{
		((Get<I>() = Other.template Get<I>()), ...);
	}
	// Other is cast to an rvalue once per element, which is sound because each Get touches a
	// different element. Elements of type T& come back as lvalues and are therefore copied.
	template <size_t... I, typename OtherTuple>
	constexpr void MoveAssignFrom(std::index_sequence<I...>, OtherTuple& Other)
	{
		((Get<I>() = static_cast<OtherTuple&&>(Other).template Get<I>()), ...);
	}

	template <size_t... I, typename FuncType, typename... ArgTypes>
	decltype(auto) ApplyAfterImpl(std::index_sequence<I...>, FuncType&& Func, ArgTypes&&... Args) const
	{
		return Func(static_cast<ArgTypes&&>(Args)..., Get<I>()...);
	}
	template <size_t... I, typename FuncType, typename... ArgTypes>
	decltype(auto) ApplyAfterImpl(std::index_sequence<I...>, FuncType&& Func, ArgTypes&&... Args)
	{
		return Func(static_cast<ArgTypes&&>(Args)..., Get<I>()...);
	}
	template <size_t... I, typename FuncType, typename... ArgTypes>
	decltype(auto) ApplyBeforeImpl(std::index_sequence<I...>, FuncType&& Func, ArgTypes&&... Args) const
	{
		return Func(Get<I>()..., static_cast<ArgTypes&&>(Args)...);
	}
	template <size_t... I, typename FuncType, typename... ArgTypes>
	decltype(auto) ApplyBeforeImpl(std::index_sequence<I...>, FuncType&& Func, ArgTypes&&... Args)
	{
		return Func(Get<I>()..., static_cast<ArgTypes&&>(Args)...);
	}
};

// Pairs: the members are Key and Value.
template <typename KeyType, typename ValueType>
struct TTuple<KeyType, ValueType>
{
	KeyType Key;
	ValueType Value;

	static constexpr int32 NumElements = 2;

	constexpr TTuple() : Key(), Value() {}

	// Constrained on constructibility so that unsuitable arguments remove this overload instead of
	// failing inside it. It is not explicit, so a pair can be returned or passed as a braced list.
	template <typename KeyArg, typename ValueArg,
		std::enable_if_t<std::is_constructible_v<KeyType, KeyArg&&> && std::is_constructible_v<ValueType, ValueArg&&>, int> = 0>
	constexpr TTuple(KeyArg&& InKey, ValueArg&& InValue) : Key(static_cast<KeyArg&&>(InKey)), Value(static_cast<ValueArg&&>(InValue)) {}

	// Identical element types are excluded and go to the defaulted copy constructor; this overload
	// serves conversions such as a pair of int32 to a pair of int64.
	template <typename OtherKey, typename OtherValue,
		std::enable_if_t<!(std::is_same_v<OtherKey, KeyType> && std::is_same_v<OtherValue, ValueType>) &&
			std::is_constructible_v<KeyType, const OtherKey&> && std::is_constructible_v<ValueType, const OtherValue&>, int> = 0>
	constexpr TTuple(const TTuple<OtherKey, OtherValue>& Other) : Key(Other.Key), Value(Other.Value) {}

	// Casting to OtherKey&& and OtherValue&& moves value members but leaves members of type T& as
	// lvalues, so what they refer to is copied, not emptied.
	template <typename OtherKey, typename OtherValue,
		std::enable_if_t<!(std::is_same_v<OtherKey, KeyType> && std::is_same_v<OtherValue, ValueType>) &&
			std::is_constructible_v<KeyType, OtherKey&&> && std::is_constructible_v<ValueType, OtherValue&&>, int> = 0>
	constexpr TTuple(TTuple<OtherKey, OtherValue>&& Other) : Key(static_cast<OtherKey&&>(Other.Key)), Value(static_cast<OtherValue&&>(Other.Value)) {}

	constexpr TTuple(const TTuple&) = default;
	constexpr TTuple(TTuple&&) = default;

	// Element-wise assignment; with reference members (Tie) this assigns through them.
	constexpr TTuple& operator=(const TTuple& Other)
	{
		Key = Other.Key;
		Value = Other.Value;
		return *this;
	}
	// Key is written before Value. With A = 1 and B = 2, Tie(A, B) = Tie(B, A) first sets A to 2,
	// then copies that back into B, leaving both at 2; a swap needs values, as in Tie(A, B) =
	// MakeTuple(B, A).
	constexpr TTuple& operator=(TTuple&& Other)
	{
		Key = static_cast<KeyType&&>(Other.Key);
		Value = static_cast<ValueType&&>(Other.Value);
		return *this;
	}
	template <typename OtherKey, typename OtherValue,
		std::enable_if_t<!(std::is_same_v<OtherKey, KeyType> && std::is_same_v<OtherValue, ValueType>), int> = 0>
	constexpr TTuple& operator=(const TTuple<OtherKey, OtherValue>& Other)
	{
		Key = Other.Key;
		Value = Other.Value;
		return *this;
	}
	template <typename OtherKey, typename OtherValue,
		std::enable_if_t<!(std::is_same_v<OtherKey, KeyType> && std::is_same_v<OtherValue, ValueType>), int> = 0>
	constexpr TTuple& operator=(TTuple<OtherKey, OtherValue>&& Other)
	{
		Key = static_cast<OtherKey&&>(Other.Key);
		Value = static_cast<OtherValue&&>(Other.Value);
		return *this;
	}

	// if constexpr discards the untaken branch, so auto is deduced from a single return even when
	// the two types differ.
	template <size_t Index>
	constexpr auto& Get() &
	{
		static_assert(Index < 2, "pair index out of range");
		if constexpr (Index == 0) { return Key; } else { return Value; }
	}
	// Here auto drops the reference from a T& member, so unlike the general tuple this returns it
	// as const.
	template <size_t Index>
	constexpr const auto& Get() const&
	{
		static_assert(Index < 2, "pair index out of range");
		if constexpr (Index == 0) { return Key; } else { return Value; }
	}
	// auto&& keeps the category produced by the cast: an rvalue for value members, an lvalue for
	// T& members.
	template <size_t Index>
	constexpr auto&& Get() &&
	{
		static_assert(Index < 2, "pair index out of range");
		if constexpr (Index == 0) { return static_cast<KeyType&&>(Key); } else { return static_cast<ValueType&&>(Value); }
	}

	template <size_t Index> constexpr decltype(auto) get() & { return Get<Index>(); }
	template <size_t Index> constexpr decltype(auto) get() const& { return Get<Index>(); }
	template <size_t Index> constexpr decltype(auto) get() && { return static_cast<TTuple&&>(*this).template Get<Index>(); }

	template <typename FuncType, typename... ArgTypes>
	decltype(auto) ApplyAfter(FuncType&& Func, ArgTypes&&... Args) const { return Func(static_cast<ArgTypes&&>(Args)..., Key, Value); }
	template <typename FuncType, typename... ArgTypes>
	decltype(auto) ApplyAfter(FuncType&& Func, ArgTypes&&... Args) { return Func(static_cast<ArgTypes&&>(Args)..., Key, Value); }
	template <typename FuncType, typename... ArgTypes>
	decltype(auto) ApplyBefore(FuncType&& Func, ArgTypes&&... Args) const { return Func(Key, Value, static_cast<ArgTypes&&>(Args)...); }
	template <typename FuncType, typename... ArgTypes>
	decltype(auto) ApplyBefore(FuncType&& Func, ArgTypes&&... Args) { return Func(Key, Value, static_cast<ArgTypes&&>(Args)...); }
};

template <typename KeyType, typename ValueType> using TPair = TTuple<KeyType, ValueType>;

template <size_t Index, typename... Types>
constexpr decltype(auto) Get(TTuple<Types...>& Tuple) { return Tuple.template Get<Index>(); }
template <size_t Index, typename... Types>
constexpr decltype(auto) Get(const TTuple<Types...>& Tuple) { return Tuple.template Get<Index>(); }
// A named parameter is an lvalue, so it is cast back to let elements be moved out of a temporary
// tuple.
template <size_t Index, typename... Types>
constexpr decltype(auto) Get(TTuple<Types...>&& Tuple) { return static_cast<TTuple<Types...>&&>(Tuple).template Get<Index>(); }

// Decay strips references and const and turns arrays into pointers, so MakeTuple("a", 1) holds a
// const char* and an int. The characters are not copied.
template <typename... Types>
constexpr TTuple<std::decay_t<Types>...> MakeTuple(Types&&... Args)
{
	return TTuple<std::decay_t<Types>...>(static_cast<Types&&>(Args)...);
}

// Takes lvalues only and stores references, so assigning to the result unpacks a tuple into
// existing variables.
template <typename... Types>
constexpr TTuple<Types&...> Tie(Types&... Args)
{
	return TTuple<Types&...>(Args...);
}

// Lvalue arguments become T& elements and rvalues become T&&. Nothing is copied, so a tuple made
// from temporaries must be used before the full expression ends.
template <typename... Types>
constexpr TTuple<Types&&...> ForwardAsTuple(Types&&... Args)
{
	return TTuple<Types&&...>(static_cast<Types&&>(Args)...);
}

namespace UE::Core::Private
{
	// Stops at the first mismatch, and two empty tuples compare equal. Both tuples must have the
	// same length, which the public operator enforces.
	template <size_t... I, typename... A, typename... B>
	constexpr bool TupleEqual(std::index_sequence<I...>, const TTuple<A...>& L, const TTuple<B...>& R)
	{
		return (true && ... && (L.template Get<I>() == R.template Get<I>()));
	}

	// Lexicographic order using only operator<, asked in both directions to detect a tie. For (1,
	// 5) and (1, 7) neither 1 is less, so the next index decides and 5 < 7 gives true; for (2, 0)
	// and (1, 9) the first index already gives false.
	template <size_t I, size_t N, typename LType, typename RType>
	constexpr bool TupleLess(const LType& L, const RType& R)
	{
		// Running out of elements means all of them tied, so the result is false. The compile-time
		// branch also keeps Get from being instantiated one past the end.
		if constexpr (I == N)
		{
			return false;
		}
		else
		{
			if (L.template Get<I>() < R.template Get<I>())
			{
				return true;
			}
			if (R.template Get<I>() < L.template Get<I>())
			{
				return false;
			}
			return TupleLess<I + 1, N>(L, R);
		}
	}

	template <size_t... I, typename... Types>
	uint32 TupleHash(std::index_sequence<I...>, const TTuple<Types...>& T)
	{
		return UE::Core::KeyedHashOfParts(T.template Get<I>()...);
	}

	// The unqualified call lets argument-dependent lookup find the tuple overload of KeysEqual
	// declared further down, so nested tuples are compared element by element as well.
	template <size_t... I, typename... A, typename... B>
	constexpr bool TupleKeysEqual(std::index_sequence<I...>, const TTuple<A...>& L, const TTuple<B...>& R)
	{
		return (true && ... && KeysEqual(L.template Get<I>(), R.template Get<I>()));
	}
}

template <typename... A, typename... B, std::enable_if_t<sizeof...(A) == sizeof...(B), int> = 0>
constexpr bool operator==(const TTuple<A...>& L, const TTuple<B...>& R)
{
	return UE::Core::Private::TupleEqual(std::index_sequence_for<A...>(), L, R);
}
template <typename... A, typename... B, std::enable_if_t<sizeof...(A) == sizeof...(B), int> = 0>
constexpr bool operator!=(const TTuple<A...>& L, const TTuple<B...>& R)
{
	return !(L == R);
}
template <typename... A, typename... B, std::enable_if_t<sizeof...(A) == sizeof...(B), int> = 0>
constexpr bool operator<(const TTuple<A...>& L, const TTuple<B...>& R)
{
	return UE::Core::Private::TupleLess<0, sizeof...(A)>(L, R);
}

// Keyed over the elements' hashes; as keys, tuples are equal element by element under KeysEqual.
template <typename... Types>
uint32 GetTypeHash(const TTuple<Types...>& Tuple)
{
	return UE::Core::Private::TupleHash(std::index_sequence_for<Types...>(), Tuple);
}
// Use this together with GetTypeHash for lookups, not operator==. Elements that are equal under
// KeysEqual must also hash alike, or tuples containing them will not be found.
template <typename... A, typename... B, std::enable_if_t<sizeof...(A) == sizeof...(B), int> = 0>
constexpr bool KeysEqual(const TTuple<A...>& L, const TTuple<B...>& R)
{
	return UE::Core::Private::TupleKeysEqual(std::index_sequence_for<A...>(), L, R);
}

// Makes the language use the tuple protocol for structured bindings, pairs included, so each name
// is bound through the member get.
template <typename... Types>
struct std::tuple_size<TTuple<Types...>> : std::integral_constant<size_t, sizeof...(Types)> {};
template <size_t Index, typename... Types>
struct std::tuple_element<Index, TTuple<Types...>> { using type = typename UE::Core::Private::TTupleTypeAt<Index, Types...>::Type; };

// Number of elements of a tuple type.
template <typename T> struct TTupleArity;
template <typename... Types> struct TTupleArity<TTuple<Types...>> { static constexpr uint32 Value = sizeof...(Types); };
// A const tuple is a distinct type and needs its own match. References are not matched, so strip
// them before asking.
template <typename... Types> struct TTupleArity<const TTuple<Types...>> { static constexpr uint32 Value = sizeof...(Types); };
