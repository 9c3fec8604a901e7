// Weak references to objects: they never keep an object alive and read as null as soon as the
// object is marked as garbage or destroyed.
#pragma once

#include "CoreTypes.h"
#include "Delegates/DelegateObjectTraits.h"
#include "Templates/TypeHash.h"

#include <type_traits>

// Refers to an object by slot index and serial number, without owning it. Assignment has
// MakeWeakObjectHandle fill in the pair, and Get passes the pair to ResolveWeakObject, which
// yields null once the serial number in that slot no longer matches. TWeakObjectPtr wraps the
// untyped FWeakObjectPtr and adds type checks and casts around the same pair. The delegate traits
// at the end use the untyped handle directly.
class UObject;

namespace UE::CoreUObject::Private
{
	// The object in slot Index when its serial number still matches; null otherwise.
	COREUOBJECT_API UObject* ResolveWeakObject(int32 Index, int32 SerialNumber, bool bEvenIfGarbage);
	COREUOBJECT_API void MakeWeakObjectHandle(const UObject* Object, int32& OutIndex, int32& OutSerialNumber);
}

struct COREUOBJECT_API FWeakObjectPtr
{
	FWeakObjectPtr() = default;
	FWeakObjectPtr(const UObject* Object) { operator=(Object); }
	FWeakObjectPtr& operator=(const UObject* Object)
	{
		// Both fields are replaced together: an index is meaningless without the serial number
		// issued for it.
		UE::CoreUObject::Private::MakeWeakObjectHandle(Object, ObjectIndex, ObjectSerialNumber);
		return *this;
	}

	UObject* Get(bool bEvenIfPendingKill = false) const
	{
		// Serial number 0 marks an unset handle, so a default or reset one returns null without a
		// slot lookup.
		return ObjectSerialNumber == 0 ? nullptr
			: UE::CoreUObject::Private::ResolveWeakObject(ObjectIndex, ObjectSerialNumber, bEvenIfPendingKill);
	}
	bool IsValid(bool bEvenIfPendingKill = false) const { return Get(bEvenIfPendingKill) != nullptr; }
	// True when it was set to an object that no longer lives.
	bool IsStale(bool bIncludingIfPendingKill = true) const
	{
		// The flag is inverted for Get: the default true calls Get(false), so an object merely
		// marked as garbage already counts as stale, while false calls Get(true) and reports it
		// stale once it can no longer be resolved at all.
		return ObjectSerialNumber != 0 && Get(!bIncludingIfPendingKill) == nullptr;
	}
	// Stays false after the object dies, which tells "never set" apart from "lost".
	bool IsExplicitlyNull() const { return ObjectSerialNumber == 0; }
	void Reset()
	{
		// These match the member defaults, so a reset handle equals a default-constructed one.
		ObjectIndex = -1;
		ObjectSerialNumber = 0;
	}
	bool operator==(const FWeakObjectPtr& Other) const
	{
		// Compares stored pairs without resolving them, so stale handles to two different objects
		// stay unequal.
		return ObjectIndex == Other.ObjectIndex && ObjectSerialNumber == Other.ObjectSerialNumber;
	}
	bool operator!=(const FWeakObjectPtr& Other) const { return !(*this == Other); }
	bool HasSameIndexAndSerialNumber(const FWeakObjectPtr& Other) const { return *this == Other; }
	friend uint32 GetTypeHash(const FWeakObjectPtr& P)
	{
		// Hashes the stored pair, so a key's hash does not change when its object dies.
		return HashCombine(GetTypeHash(P.ObjectIndex), GetTypeHash(P.ObjectSerialNumber));
	}

	int32 ObjectIndex = -1;
	int32 ObjectSerialNumber = 0;
};

template <typename T = UObject>
struct TWeakObjectPtr
{
	using ElementType = T;

	TWeakObjectPtr() = default;
	TWeakObjectPtr(std::nullptr_t) {}
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TWeakObjectPtr(U* Object) : Weak(static_cast<const UObject*>(static_cast<const T*>(Object)))
	{
	}
	// Copies the pair rather than the resolved object, so a stale pointer stays stale instead of
	// becoming explicitly null.
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TWeakObjectPtr(const TWeakObjectPtr<U>& Other) : Weak(Other.GetWeakPtr())
	{
	}
	// Takes other pointer wrappers through their const Get(). The same type is excluded so that
	// copying it keeps the pair.
	template <typename PtrType, typename = decltype(std::declval<const PtrType&>().Get()),
		typename = std::enable_if_t<std::is_convertible_v<decltype(std::declval<const PtrType&>().Get()), T*> &&
			!std::is_same_v<PtrType, TWeakObjectPtr>>>
	TWeakObjectPtr(const PtrType& Ptr) : TWeakObjectPtr(Ptr.Get())
	{
	}

	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TWeakObjectPtr& operator=(U* Object)
	{
		Weak = static_cast<const UObject*>(static_cast<const T*>(Object));
		return *this;
	}
	TWeakObjectPtr& operator=(std::nullptr_t)
	{
		Weak.Reset();
		return *this;
	}

	// The downcast is unchecked; it relies on the constructors and assignments accepting nothing
	// but pointers convertible to T*.
	T* Get(bool bEvenIfPendingKill = false) const { return static_cast<T*>(Weak.Get(bEvenIfPendingKill)); }
	T* operator->() const { return Get(); }
	// Resolves anew on each use, so the caller must know that the object is still there.
	T& operator*() const { return *Get(); }
	explicit operator bool() const { return Get() != nullptr; }
	bool IsValid(bool bEvenIfPendingKill = false) const { return Get(bEvenIfPendingKill) != nullptr; }
	bool IsStale(bool bIncludingIfPendingKill = true) const { return Weak.IsStale(bIncludingIfPendingKill); }
	bool IsExplicitlyNull() const { return Weak.IsExplicitlyNull(); }
	void Reset() { Weak.Reset(); }
	const FWeakObjectPtr& GetWeakPtr() const { return Weak; }

	// Compares handles, unlike the raw pointer overloads below, which compare the resolved object:
	// a stale pointer equals nullptr yet differs from an empty TWeakObjectPtr.
	template <typename U>
	bool operator==(const TWeakObjectPtr<U>& Other) const
	{
		return Weak == Other.GetWeakPtr();
	}
	template <typename U>
	bool operator!=(const TWeakObjectPtr<U>& Other) const
	{
		return !(Weak == Other.GetWeakPtr());
	}
	bool operator==(const T* Other) const { return Get() == Other; }
	bool operator!=(const T* Other) const { return Get() != Other; }
	bool operator==(std::nullptr_t) const { return Get() == nullptr; }
	bool operator!=(std::nullptr_t) const { return Get() != nullptr; }
	friend uint32 GetTypeHash(const TWeakObjectPtr& P) { return GetTypeHash(P.Weak); }

private:
	FWeakObjectPtr Weak;
};

template <typename T>
TWeakObjectPtr<T> MakeWeakObjectPtr(T* Object)
{
	return TWeakObjectPtr<T>(Object);
}

// Delegates bound to an object hold it weakly and skip it once it is gone.
template <typename T>
struct TDelegateObjectTraits<T, std::enable_if_t<std::is_base_of_v<UObject, T>>>
{
	using FWeakHandle = FWeakObjectPtr;
	static FWeakHandle MakeWeak(T* Object) { return FWeakObjectPtr(static_cast<const UObject*>(Object)); }
	// Get's default flag makes an object marked as garbage resolve to null here, before any
	// collection.
	static T* Resolve(const FWeakHandle& Handle) { return static_cast<T*>(Handle.Get()); }
};
