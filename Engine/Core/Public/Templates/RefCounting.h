// Intrusive reference counting: FRefCountBase / FRefCountedObject and the TRefCountPtr holder.
#pragma once

#include "CoreTypes.h"
#include "Templates/TypeHash.h"
#include "Templates/UnrealTemplate.h"

#include <atomic>
#include <cstddef>

// Base with an atomic count; the object deletes itself when the count drops to zero.
class FRefCountBase
{
public:
	FRefCountBase() = default;
	FRefCountBase(const FRefCountBase&) = delete;
	FRefCountBase& operator=(const FRefCountBase&) = delete;
	// Virtual because Release deletes through this base.
	virtual ~FRefCountBase() = default;

	uint32 AddRef() const { return (uint32)(NumRefs.fetch_add(1, std::memory_order_relaxed) + 1); }

	// Returns the new count from a local, as the object may be gone by then. Acquire-release
	// ordering makes writes done by other threads before their own Release visible to the thread
	// that deletes. From a count of 1, fetch_sub returns 1, Refs is 0 and the object is deleted,
	// so it must have been created with new.
	uint32 Release() const
	{
		const int32 Refs = NumRefs.fetch_sub(1, std::memory_order_acq_rel) - 1;
		check(Refs >= 0);
		if (Refs == 0)
		{
			delete this;
		}
		return (uint32)Refs;
	}

	uint32 GetRefCount() const { return (uint32)NumRefs.load(std::memory_order_relaxed); }

private:
	// Starts at 0, not 1: the first TRefCountPtr raises it to 1.
	mutable std::atomic<int32> NumRefs{0};
};

class FRefCountedObject : public FRefCountBase
{
};

class FThreadSafeRefCountedObject : public FRefCountBase
{
};

// Holds a reference on an object that has AddRef/Release.
template <typename ReferencedType>
class TRefCountPtr
{
	using ReferenceType = ReferencedType*;

public:
	TRefCountPtr() = default;
	TRefCountPtr(std::nullptr_t) {}

	// Pass bAddRef as false to take over a reference that has already been counted; the destructor
	// will release it.
	TRefCountPtr(ReferencedType* InReference, bool bAddRef = true) : Reference(InReference)
	{
		if (Reference && bAddRef)
		{
			Reference->AddRef();
		}
	}

	TRefCountPtr(const TRefCountPtr& Copy) : Reference(Copy.Reference)
	{
		if (Reference)
		{
			Reference->AddRef();
		}
	}

	template <typename OtherType, std::enable_if_t<std::is_convertible_v<OtherType*, ReferencedType*>, int> = 0>
	TRefCountPtr(const TRefCountPtr<OtherType>& Copy) : Reference(Copy.GetReference())
	{
		if (Reference)
		{
			Reference->AddRef();
		}
	}

	TRefCountPtr(TRefCountPtr&& Move) noexcept : Reference(Move.Reference) { Move.Reference = nullptr; }

	~TRefCountPtr()
	{
		if (Reference)
		{
			Reference->Release();
		}
	}

	// Adds the new reference before releasing the old one, in case the old object holds the last
	// other reference to the new. Reference is already updated by then, so a destructor that looks
	// at this pointer sees the new object. Assigning the same pointer changes no count.
	TRefCountPtr& operator=(ReferencedType* InReference)
	{
		if (Reference != InReference)
		{
			ReferencedType* Old = Reference;
			Reference = InReference;
			if (Reference)
			{
				Reference->AddRef();
			}
			if (Old)
			{
				Old->Release();
			}
		}
		return *this;
	}

	TRefCountPtr& operator=(const TRefCountPtr& Other) { return *this = Other.Reference; }

	TRefCountPtr& operator=(TRefCountPtr&& Other) noexcept
	{
		if (this != &Other)
		{
			// The reference passes over without touching its count; the old one is released after
			// both pointers are set.
			ReferencedType* Old = Reference;
			Reference = Other.Reference;
			Other.Reference = nullptr;
			if (Old)
			{
				Old->Release();
			}
		}
		return *this;
	}

	ReferencedType* operator->() const
	{
		check(Reference != nullptr);
		return Reference;
	}
	ReferencedType& operator*() const
	{
		check(Reference != nullptr);
		return *Reference;
	}
	// The raw pointer carries no reference, so it must not be used after the last holder lets go.
	operator ReferenceType() const { return Reference; }

	ReferencedType* GetReference() const { return Reference; }
	bool IsValid() const { return Reference != nullptr; }
	explicit operator bool() const { return Reference != nullptr; }

	void SafeRelease() { *this = nullptr; }

	uint32 GetRefCount() const
	{
		return Reference ? (uint32)Reference->GetRefCount() : 0u;
	}

	void Swap(TRefCountPtr& Other) noexcept
	{
		ReferencedType* Tmp = Reference;
		Reference = Other.Reference;
		Other.Reference = Tmp;
	}

	bool operator==(const TRefCountPtr& Other) const { return Reference == Other.Reference; }
	bool operator!=(const TRefCountPtr& Other) const { return Reference != Other.Reference; }
	bool operator==(ReferencedType* Other) const { return Reference == Other; }
	bool operator!=(ReferencedType* Other) const { return Reference != Other; }
	bool operator==(std::nullptr_t) const { return Reference == nullptr; }
	bool operator!=(std::nullptr_t) const { return Reference != nullptr; }

	friend uint32 GetTypeHash(const TRefCountPtr& Ptr) { return PointerHash(Ptr.Reference); }

private:
	ReferencedType* Reference = nullptr;
};

// For a T based on FRefCountBase the returned holder has a count of 1.
template <typename T, typename... ArgTypes>
TRefCountPtr<T> MakeRefCount(ArgTypes&&... Args)
{
	return TRefCountPtr<T>(new T(Forward<ArgTypes>(Args)...));
}
