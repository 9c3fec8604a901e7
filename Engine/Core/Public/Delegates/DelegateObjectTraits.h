// How delegates hold objects bound with BindUObject / BindWeakLambda / BindUFunction: weakly.
//
// A binding keeps a weak handle to its object and asks, before every call, whether the object is
// still alive; a dead object's binding is skipped (and dropped by multicast delegates). The object
// module customises this for its object type by specialising TDelegateObjectTraits, e.g.
//
//   template <typename T>
//   struct TDelegateObjectTraits<T, std::enable_if_t<std::is_base_of_v<UObject, T>>>
//   {
//       using FWeakHandle = FWeakObjectPtr;   // goes null when the object dies or is marked as garbage
//       static FWeakHandle MakeWeak(T* Object);
//       static T* Resolve(const FWeakHandle& Handle);   // nullptr when dead
//   };
//
// The specialisation must be visible wherever such a type is bound (put it in the object header).
// Any other class type uses the primary template: it keeps the pointer and asks the hook
// IsObjectAliveForDelegate(const T*), found by argument-dependent lookup, so an overload must be
// declared in T's own namespace (the global one for UObject). The fallback answers true.
#pragma once

#include "CoreTypes.h"

#include <type_traits>

class UObject;

// Fallback liveness hook: objects without their own lifetime tracking are assumed alive.
inline bool IsObjectAliveForDelegate(const volatile void*) { return true; }

template <typename T, typename Enable = void>
struct TDelegateObjectTraits
{
	using FWeakHandle = T*;

	static FWeakHandle MakeWeak(T* Object) { return Object; }

	static T* Resolve(const FWeakHandle& Handle)
	{
		return (Handle != nullptr && IsObjectAliveForDelegate(Handle)) ? Handle : nullptr;
	}
};

namespace UE::Delegates::Private
{
	template <typename T>
	using TObjectTraitsFor = TDelegateObjectTraits<std::remove_cv_t<T>>;

	// The object as a UObject pointer when its type derives from UObject (known only once UObject is complete).
	template <typename T>
	UObject* AsUObject(T* Object)
	{
		if constexpr (std::is_convertible_v<std::remove_cv_t<T>*, UObject*>)
		{
			return const_cast<std::remove_cv_t<T>*>(Object);
		}
		else
		{
			return nullptr;
		}
	}
}
