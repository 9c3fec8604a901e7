// Compile-time type queries used by the containers and templates.
#pragma once

#include "CoreTypes.h"

#include <type_traits>

template <typename T> struct TIsPODType { enum { Value = std::is_trivial_v<T> && std::is_standard_layout_v<T> }; };
template <typename T> struct TIsTriviallyDestructible { enum { Value = std::is_trivially_destructible_v<T> }; };
template <typename T> struct TIsTriviallyCopyConstructible { enum { Value = std::is_trivially_copy_constructible_v<T> }; };
template <typename T> struct TIsTriviallyCopyAssignable { enum { Value = std::is_trivially_copy_assignable_v<T> }; };
template <typename T> struct TIsEnum { enum { Value = std::is_enum_v<T> }; };
template <typename T> struct TIsArithmetic { enum { Value = std::is_arithmetic_v<T> }; };
template <typename T> struct TIsIntegral { enum { Value = std::is_integral_v<T> }; };
template <typename T> struct TIsFloatingPoint { enum { Value = std::is_floating_point_v<T> }; };
template <typename T> struct TIsPointer { enum { Value = std::is_pointer_v<T> }; };
template <typename T> struct TIsArray { enum { Value = std::is_array_v<T> }; };
template <typename A, typename B> struct TIsSame { enum { Value = std::is_same_v<A, B> }; };
template <typename Base, typename Derived> struct TIsDerivedFrom { enum { Value = std::is_base_of_v<Base, Derived> }; };
template <typename From, typename To> struct TPointerIsConvertibleFromTo { enum { Value = std::is_convertible_v<From*, To*> }; };
template <typename T> struct TIsConst { enum { Value = std::is_const_v<T> }; };

template <bool B, typename T = void> struct TEnableIf {};
template <typename T> struct TEnableIf<true, T> { using Type = T; };
template <bool B, typename TrueT, typename FalseT> struct TChooseClass { using Result = std::conditional_t<B, TrueT, FalseT>; };

template <typename T> struct TRemoveReference { using Type = std::remove_reference_t<T>; };
template <typename T> struct TRemovePointer { using Type = std::remove_pointer_t<T>; };
template <typename T> struct TRemoveCV { using Type = std::remove_cv_t<T>; };
template <typename T> struct TRemoveConst { using Type = std::remove_const_t<T>; };
template <typename T> struct TDecay { using Type = std::decay_t<T>; };
template <typename T> using TDecay_T = std::decay_t<T>;

template <typename... Ts> struct TAnd { enum { Value = (true && ... && bool(Ts::Value)) }; };
template <typename... Ts> struct TOr { enum { Value = (false || ... || bool(Ts::Value)) }; };
template <typename T> struct TNot { enum { Value = !bool(T::Value) }; };

// Types whose objects may be moved in memory with memcpy. Containers use this to grow and shift
// without running move constructors; types opt in by specialising it.
template <typename T> struct TIsBitwiseRelocatable { enum { Value = std::is_trivially_copyable_v<T> }; };

// Types whose value-initialised state is all zero bytes.
template <typename T> struct TIsZeroConstructType { enum { Value = std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T> }; };

// Parameter type for passing a T cheaply: by value for small trivial types, else by const reference.
template <typename T> struct TCallTraits
{
	using ParamType = std::conditional_t<std::is_arithmetic_v<T> || std::is_pointer_v<T> || std::is_enum_v<T>, const T, const T&>;
	using ConstReference = const T&;
	using Reference = T&;
	using ValueType = T;
};
