// Small general templates: moving, forwarding, swapping, scoped value guards.
#pragma once

#include "CoreTypes.h"
#include "Templates/UnrealTypeTraits.h"

#include <new>
#include <type_traits>
#include <utility>

// Casts to an rvalue; unlike std::move it refuses const objects, which would silently copy.
template <typename T>
FORCEINLINE constexpr std::remove_reference_t<T>&& MoveTemp(T&& Obj) noexcept
{
	using CastType = std::remove_reference_t<T>;
	static_assert(std::is_lvalue_reference_v<T>, "MoveTemp called on an rvalue");
	static_assert(!std::is_const_v<CastType>, "MoveTemp called on a const object");
	return static_cast<CastType&&>(Obj);
}

// Like MoveTemp but also accepts rvalues and const objects (then it copies).
template <typename T>
FORCEINLINE constexpr std::remove_reference_t<T>&& MoveTempIfPossible(T&& Obj) noexcept
{
	return static_cast<std::remove_reference_t<T>&&>(Obj);
}

template <typename T>
FORCEINLINE constexpr T&& Forward(std::remove_reference_t<T>& Obj) noexcept
{
	return static_cast<T&&>(Obj);
}

template <typename T>
FORCEINLINE constexpr T&& Forward(std::remove_reference_t<T>&& Obj) noexcept
{
	return static_cast<T&&>(Obj);
}

template <typename T>
FORCEINLINE constexpr T CopyTemp(const T& Val)
{
	return Val;
}

template <typename T>
FORCEINLINE constexpr void Swap(T& A, T& B) noexcept(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_assignable_v<T>)
{
	T Temp(static_cast<T&&>(A));
	A = static_cast<T&&>(B);
	B = static_cast<T&&>(Temp);
}

template <typename T>
FORCEINLINE void Exchange(T& A, T& B)
{
	Swap(A, B);
}

template <typename T>
FORCEINLINE constexpr const T& AsConst(T& Ref) noexcept
{
	return Ref;
}

template <typename T>
FORCEINLINE constexpr const T& Min(const T& A, const T& B) { return B < A ? B : A; }
template <typename T>
FORCEINLINE constexpr const T& Max(const T& A, const T& B) { return A < B ? B : A; }

template <typename T>
FORCEINLINE constexpr T Align(T Val, uint64 Alignment)
{
	return (T)(((uint64)Val + Alignment - 1) & ~(Alignment - 1));
}

// Sets a variable for the lifetime of the guard and restores the old value afterwards.
template <typename T>
struct TGuardValue
{
	TGuardValue(T& InRef, const T& NewValue) : Ref(InRef), OldValue(InRef) { Ref = NewValue; }
	~TGuardValue() { Ref = OldValue; }
	TGuardValue(const TGuardValue&) = delete;
	TGuardValue& operator=(const TGuardValue&) = delete;
	const T& GetOriginalValue() const { return OldValue; }

private:
	T& Ref;
	T OldValue;
};

// Base for classes that must not be copied.
class FNoncopyable
{
protected:
	FNoncopyable() = default;
	~FNoncopyable() = default;

public:
	FNoncopyable(const FNoncopyable&) = delete;
	FNoncopyable& operator=(const FNoncopyable&) = delete;
};

// Compares the pointed-to objects; used where containers of pointers sort by value.
template <typename T>
struct TDereferenceWrapper
{
	const T& Pred;
	explicit TDereferenceWrapper(const T& InPred) : Pred(InPred) {}
	template <typename A, typename B>
	bool operator()(A* L, B* R) const { return Pred(*L, *R); }
	template <typename A, typename B>
	bool operator()(const A& L, const B& R) const { return Pred(L, R); }
};

// Default ordering predicates.
template <typename T = void>
struct TLess
{
	constexpr bool operator()(const T& A, const T& B) const { return A < B; }
};
template <>
struct TLess<void>
{
	template <typename A, typename B>
	constexpr bool operator()(const A& L, const B& R) const { return L < R; }
};
template <typename T = void>
struct TGreater
{
	constexpr bool operator()(const T& A, const T& B) const { return B < A; }
};
template <>
struct TGreater<void>
{
	template <typename A, typename B>
	constexpr bool operator()(const A& L, const B& R) const { return R < L; }
};

// Identity projection.
struct FIdentityFunctor
{
	template <typename T>
	constexpr T&& operator()(T&& Val) const { return static_cast<T&&>(Val); }
};

// Tag for constructors that build their content in place.
enum EInPlace { InPlace };

// Returns the length of a static array.
template <typename T, uint32 N>
constexpr uint32 GetNum(T (&)[N]) { return N; }
