// TSoftObjectPtr / TSoftClassPtr: references by path that resolve or load on request.
#pragma once

#include "CoreTypes.h"
#include "UObject/Class.h"
#include "UObject/SoftObjectPath.h"
#include "UObject/WeakObjectPtr.h"

struct COREUOBJECT_API FSoftObjectPtr
{
	FSoftObjectPtr() = default;
	FSoftObjectPtr(const FSoftObjectPath& Path) : ObjectPath(Path) {}
	FSoftObjectPtr(const UObject* Object);

	UObject* Get() const;
	const FSoftObjectPath& ToSoftObjectPath() const { return ObjectPath; }
	bool IsNull() const { return ObjectPath.IsNull(); }
	bool IsValid() const { return Get() != nullptr; }
	bool IsPending() const { return !IsNull() && Get() == nullptr; }
	void Reset()
	{
		ObjectPath.Reset();
		Weak.Reset();
	}
	bool operator==(const FSoftObjectPtr& Other) const { return ObjectPath == Other.ObjectPath; }

	FSoftObjectPath ObjectPath;
	mutable FWeakObjectPtr Weak;
};

template <typename T = UObject>
struct TSoftObjectPtr
{
	TSoftObjectPtr() = default;
	TSoftObjectPtr(std::nullptr_t) {}
	TSoftObjectPtr(const FSoftObjectPath& Path) : Ptr(Path) {}
	TSoftObjectPtr(const T* Object) : Ptr(static_cast<const UObject*>(Object)) {}

	T* Get() const { return static_cast<T*>(Ptr.Get()); }
	T* LoadSynchronous() const
	{
		if (T* Found = Get())
		{
			return Found;
		}
		UObject* Loaded = FSoftObjectPath::LoadWithLoader(Ptr.ObjectPath, T::StaticClass());
		return (Loaded != nullptr && Loaded->IsA(T::StaticClass())) ? static_cast<T*>(Loaded) : nullptr;
	}
	T* operator->() const { return Get(); }
	explicit operator bool() const { return IsValid(); }
	bool IsNull() const { return Ptr.IsNull(); }
	bool IsValid() const { return Get() != nullptr; }
	bool IsPending() const { return Ptr.IsPending(); }
	void Reset() { Ptr.Reset(); }
	const FSoftObjectPath& ToSoftObjectPath() const { return Ptr.ObjectPath; }
	FString ToString() const { return Ptr.ObjectPath.ToString(); }
	FString GetAssetName() const { return Ptr.ObjectPath.GetAssetName(); }
	FString GetLongPackageName() const { return Ptr.ObjectPath.GetLongPackageName(); }
	bool operator==(const TSoftObjectPtr& Other) const { return Ptr == Other.Ptr; }
	friend uint32 GetTypeHash(const TSoftObjectPtr& P) { return GetTypeHash(P.Ptr.ObjectPath); }

	FSoftObjectPtr Ptr;
};

template <typename T = UObject>
struct TSoftClassPtr
{
	TSoftClassPtr() = default;
	TSoftClassPtr(std::nullptr_t) {}
	TSoftClassPtr(const FSoftObjectPath& Path) : Ptr(Path) {}
	TSoftClassPtr(const UClass* Class) : Ptr(static_cast<const UObject*>(Class)) {}

	UClass* Get() const
	{
		UObject* Found = Ptr.Get();
		UClass* AsClass = (Found != nullptr && Found->IsA(UClass::StaticClass())) ? static_cast<UClass*>(Found) : nullptr;
		return (AsClass != nullptr && AsClass->IsChildOf(T::StaticClass())) ? AsClass : nullptr;
	}
	UClass* LoadSynchronous() const
	{
		if (UClass* Found = Get())
		{
			return Found;
		}
		FSoftObjectPath::LoadWithLoader(Ptr.ObjectPath, UClass::StaticClass());
		return Get();
	}
	explicit operator bool() const { return Get() != nullptr; }
	bool IsNull() const { return Ptr.IsNull(); }
	bool IsValid() const { return Get() != nullptr; }
	bool IsPending() const { return Ptr.IsPending(); }
	void Reset() { Ptr.Reset(); }
	const FSoftObjectPath& ToSoftObjectPath() const { return Ptr.ObjectPath; }
	FString ToString() const { return Ptr.ObjectPath.ToString(); }
	bool operator==(const TSoftClassPtr& Other) const { return Ptr == Other.Ptr; }

	FSoftObjectPtr Ptr;
};
