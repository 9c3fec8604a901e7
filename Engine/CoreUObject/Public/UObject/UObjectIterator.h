// TObjectIterator<T>: every live object of class T (and subclasses), excluding class default
// objects and garbage unless asked. Objects created during the iteration are not visited.
#pragma once

#include "Containers/Array.h"
#include "UObject/Class.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"

namespace UE::CoreUObject::Private
{
	// A snapshot of the objects of Class (null: all) as weak references.
	COREUOBJECT_API TArray<FWeakObjectPtr> SnapshotObjects(const UClass* Class, bool bIncludeDerived, EObjectFlags ExcludeFlags);
}

template <typename T>
class TObjectIterator
{
public:
	explicit TObjectIterator(EObjectFlags AdditionalExclusionFlags = RF_ClassDefaultObject, bool bIncludeDerivedClasses = true)
		: Objects(UE::CoreUObject::Private::SnapshotObjects(T::StaticClass(), bIncludeDerivedClasses, AdditionalExclusionFlags))
	{
		Advance(false);
	}

	explicit operator bool() const { return Index < Objects.Num(); }
	bool operator!() const { return Index >= Objects.Num(); }
	T* operator*() const { return Current; }
	T* operator->() const { return Current; }
	TObjectIterator& operator++()
	{
		Advance(true);
		return *this;
	}

private:
	void Advance(bool bStep)
	{
		if (bStep)
		{
			++Index;
		}
		for (; Index < Objects.Num(); ++Index)
		{
			if (UObject* Obj = Objects[Index].Get())
			{
				Current = static_cast<T*>(Obj);
				return;
			}
		}
		Current = nullptr;
	}

	TArray<FWeakObjectPtr> Objects;
	int32 Index = 0;
	T* Current = nullptr;
};

template <typename T>
class TObjectRange
{
public:
	explicit TObjectRange(EObjectFlags AdditionalExclusionFlags = RF_ClassDefaultObject, bool bIncludeDerivedClasses = true)
		: It(AdditionalExclusionFlags, bIncludeDerivedClasses)
	{
	}
	struct FIter
	{
		TObjectIterator<T>* It;
		bool operator!=(const FIter&) const { return (bool)*It; }
		void operator++() { ++*It; }
		T* operator*() const { return **It; }
	};
	FIter begin() { return FIter{&It}; }
	FIter end() { return FIter{&It}; }

private:
	TObjectIterator<T> It;
};
