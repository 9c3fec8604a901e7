// TVariant: holds exactly one value of one of its types (the first type by default).
#pragma once

#include "CoreTypes.h"
#include "Templates/UnrealTemplate.h"

#include <type_traits>
#include <utility>
#include <variant>

// Selects the type to build in place: TVariant<A, B> V(TInPlaceType<B>(), Args...).
template <typename T>
struct TInPlaceType
{
	explicit TInPlaceType() = default;
};

// A type with no value, for variants that may be "empty".
struct FEmptyVariantState
{
	bool operator==(const FEmptyVariantState&) const { return true; }
};

template <typename T, typename VariantType> struct TIsInVariant;

template <typename... Ts>
class TVariant
{
	static_assert(sizeof...(Ts) > 0, "a variant needs at least one type");

	template <typename T>
	static constexpr bool bHasType = (std::is_same_v<T, Ts> || ...);

public:
	TVariant() = default;

	template <typename T, typename... ArgTypes>
	explicit TVariant(TInPlaceType<T>, ArgTypes&&... Args) : Storage(std::in_place_type<T>, Forward<ArgTypes>(Args)...)
	{
		static_assert(bHasType<T>, "type is not in the variant");
	}

	TVariant(const TVariant&) = default;
	TVariant(TVariant&&) = default;
	TVariant& operator=(const TVariant&) = default;
	TVariant& operator=(TVariant&&) = default;

	template <typename T>
	bool IsType() const
	{
		static_assert(bHasType<T>, "type is not in the variant");
		return std::holds_alternative<T>(Storage);
	}

	template <typename T>
	T& Get()
	{
		T* Value = TryGet<T>();
		check(Value != nullptr);
		return *Value;
	}

	template <typename T>
	const T& Get() const
	{
		const T* Value = TryGet<T>();
		check(Value != nullptr);
		return *Value;
	}

	template <typename T>
	T* TryGet()
	{
		static_assert(bHasType<T>, "type is not in the variant");
		return std::get_if<T>(&Storage);
	}

	template <typename T>
	const T* TryGet() const
	{
		static_assert(bHasType<T>, "type is not in the variant");
		return std::get_if<T>(&Storage);
	}

	template <typename T>
	void Set(const std::type_identity_t<T>& Value)
	{
		static_assert(bHasType<T>, "type is not in the variant");
		Storage.template emplace<T>(Value);
	}

	template <typename T>
	void Set(std::type_identity_t<T>&& Value)
	{
		static_assert(bHasType<T>, "type is not in the variant");
		Storage.template emplace<T>(static_cast<T&&>(Value));
	}

	template <typename T, typename... ArgTypes>
	T& Emplace(ArgTypes&&... Args)
	{
		static_assert(bHasType<T>, "type is not in the variant");
		return Storage.template emplace<T>(Forward<ArgTypes>(Args)...);
	}

	// Index of the held type in the type list.
	SIZE_T GetIndex() const { return Storage.index(); }

	template <typename T>
	static constexpr SIZE_T IndexOfType()
	{
		static_assert(bHasType<T>, "type is not in the variant");
		SIZE_T Index = 0;
		SIZE_T Result = 0;
		((std::is_same_v<T, Ts> ? (Result = Index, ++Index) : ++Index), ...);
		return Result;
	}

	bool operator==(const TVariant& Other) const { return Storage == Other.Storage; }
	bool operator!=(const TVariant& Other) const { return !(Storage == Other.Storage); }

	// Internal: the underlying storage, used by Visit.
	std::variant<Ts...>& GetStorageInternal() { return Storage; }
	const std::variant<Ts...>& GetStorageInternal() const { return Storage; }

private:
	std::variant<Ts...> Storage;
};

template <typename T, typename... Ts>
struct TIsInVariant<T, TVariant<Ts...>> : std::bool_constant<(std::is_same_v<T, Ts> || ...)> {};

template <typename T> struct TIsVariant : std::false_type {};
template <typename... Ts> struct TIsVariant<TVariant<Ts...>> : std::true_type {};

template <typename T> struct TVariantSize;
template <typename... Ts> struct TVariantSize<TVariant<Ts...>> : std::integral_constant<SIZE_T, sizeof...(Ts)> {};

// Calls Func with the values held by all the variants.
template <typename FuncType, typename... VariantTypes>
decltype(auto) Visit(FuncType&& Func, VariantTypes&&... Variants)
{
	return std::visit(Forward<FuncType>(Func), Forward<VariantTypes>(Variants).GetStorageInternal()...);
}
