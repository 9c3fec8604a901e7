// Cast<T>: checked down-casts of objects (by class for objects, dynamically for interfaces).
#pragma once

#include "CoreTypes.h"
#include "UObject/Class.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

#include <type_traits>

namespace UE::CoreUObject::Private
{
	// Strips const and volatile first, so const object types count too. The type must be complete
	// for is_base_of.
	template <typename T>
	constexpr bool TIsObjectClass = std::is_base_of_v<UObject, std::remove_cv_t<T>>;
}

template <typename To, typename From>
To* Cast(From* Src)
{
	if (Src == nullptr)
	{
		return nullptr;
	}
	if constexpr (UE::CoreUObject::Private::TIsObjectClass<To> && UE::CoreUObject::Private::TIsObjectClass<From>)
	{
		// An upcast or same-type cast is settled at compile time and needs no class check at run
		// time.
		if constexpr (std::is_base_of_v<std::remove_cv_t<To>, std::remove_cv_t<From>>)
		{
			return Src;
		}
		else
		{
			return Src->IsA(std::remove_cv_t<To>::StaticClass()) ? static_cast<To*>(Src) : nullptr;
		}
	}
	else
	{
		// Taken when either side is not an object class, as with interfaces; From must then be
		// polymorphic for a downcast or cross-cast to compile.
		return dynamic_cast<To*>(Src);
	}
}

template <typename To, typename From>
To* Cast(const TObjectPtr<From>& Src)
{
	return Cast<To>(Src.Get());
}

template <typename To, typename From>
To* Cast(const TWeakObjectPtr<From>& Src)
{
	return Cast<To>(Src.Get());
}

template <typename To, typename From>
To* CastChecked(From* Src)
{
	To* Result = Cast<To>(Src);
	// A null source trips this check just as a wrong class does.
	check(Result != nullptr);
	return Result;
}

template <typename To, typename From>
To* CastChecked(const TObjectPtr<From>& Src)
{
	return CastChecked<To>(Src.Get());
}

template <typename To, typename From>
To* ExactCast(From* Src)
{
	// Compares classes for equality, so an instance of a subclass of To gives null where Cast
	// would succeed.
	return (Src != nullptr && Src->GetClass() == To::StaticClass()) ? static_cast<To*>(Src) : nullptr;
}
