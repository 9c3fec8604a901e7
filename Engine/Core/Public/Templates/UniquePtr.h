// TUniquePtr: sole ownership of a heap object (or array), deleted when the holder goes.
#pragma once

#include "CoreTypes.h"
#include "Templates/TypeHash.h"
#include "Templates/UnrealTemplate.h"

#include <cstddef>
#include <type_traits>

// Holds a heap object or array for a single owner and deletes it when that owner is destroyed,
// reset or assigned over. Ownership travels only by move or through Release, which leaves the
// source null, so two holders do not delete the same object. The destructor and the assignments
// end in Reset, which passes the old pointer to the deleter. MakeUnique pairs new or new[] with
// the matching default deleter.
template <typename T>
struct TDefaultDelete
{
	TDefaultDelete() = default;
	template <typename U, std::enable_if_t<std::is_convertible_v<U*, T*>, int> = 0>
	TDefaultDelete(const TDefaultDelete<U>&) {}
	void operator()(T* Ptr) const
	{
		// Checked when this operator is instantiated, so a class holding a TUniquePtr to a
		// forward-declared type must define its destructor where T is complete.
		static_assert(sizeof(T) > 0, "cannot delete an incomplete type");
		delete Ptr;
	}
};

template <typename T>
struct TDefaultDelete<T[]>
{
	void operator()(T* Ptr) const { delete[] Ptr; }
};

// The deleter is a private base rather than a member, so an empty one such as TDefaultDelete
// normally adds nothing to the size of the pointer.
template <typename T, typename Deleter = TDefaultDelete<T>>
class TUniquePtr : private Deleter
{
	template <typename, typename> friend class TUniquePtr;

public:
	using ElementType = T;

	TUniquePtr() = default;
	TUniquePtr(std::nullptr_t) {}
	explicit TUniquePtr(T* InPtr) : Ptr(InPtr) {}
	TUniquePtr(T* InPtr, const Deleter& InDeleter) : Deleter(InDeleter), Ptr(InPtr) {}

	TUniquePtr(const TUniquePtr&) = delete;
	TUniquePtr& operator=(const TUniquePtr&) = delete;

	TUniquePtr(TUniquePtr&& Other) noexcept : Deleter(static_cast<Deleter&&>(Other.GetDeleter())), Ptr(Other.Ptr) { Other.Ptr = nullptr; }

	// Lets a holder of a derived class move into a holder of its base. With the default deleter
	// the object is then deleted as a T, so T needs a virtual destructor if U is a different
	// class.
	template <typename U, typename OtherDeleter, std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_array_v<U>, int> = 0>
	TUniquePtr(TUniquePtr<U, OtherDeleter>&& Other) noexcept : Deleter(static_cast<OtherDeleter&&>(Other.GetDeleter())), Ptr(Other.Ptr)
	{
		Other.Ptr = nullptr;
	}

	~TUniquePtr() { Reset(); }

	TUniquePtr& operator=(TUniquePtr&& Other) noexcept
	{
		if (this != &Other)
		{
			// The old object must go before the deleter is replaced: it is destroyed by the
			// deleter it came with, not by the incoming one.
			Reset(Other.Release());
			GetDeleter() = static_cast<Deleter&&>(Other.GetDeleter());
		}
		return *this;
	}

	template <typename U, typename OtherDeleter, std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_array_v<U>, int> = 0>
	TUniquePtr& operator=(TUniquePtr<U, OtherDeleter>&& Other) noexcept
	{
		Reset(Other.Release());
		GetDeleter() = static_cast<OtherDeleter&&>(Other.GetDeleter());
		return *this;
	}

	TUniquePtr& operator=(std::nullptr_t)
	{
		Reset();
		return *this;
	}

	T* Get() const { return Ptr; }
	bool IsValid() const { return Ptr != nullptr; }
	explicit operator bool() const { return Ptr != nullptr; }
	T* operator->() const
	{
		check(Ptr != nullptr);
		return Ptr;
	}
	T& operator*() const
	{
		check(Ptr != nullptr);
		return *Ptr;
	}

	// Gives up ownership without deleting.
	[[nodiscard]] T* Release()
	{
		T* Result = Ptr;
		Ptr = nullptr;
		return Result;
	}

	void Reset(T* InPtr = nullptr)
	{
		T* Old = Ptr;
		// The new pointer is stored before the old object is deleted, so a destructor that reaches
		// back to this holder finds the new value. Passing the pointer already held deletes
		// nothing.
		Ptr = InPtr;
		if (Old && Old != InPtr)
		{
			GetDeleter()(Old);
		}
	}

	Deleter& GetDeleter() { return static_cast<Deleter&>(*this); }
	const Deleter& GetDeleter() const { return static_cast<const Deleter&>(*this); }

	template <typename U, typename D>
	bool operator==(const TUniquePtr<U, D>& Other) const { return Ptr == Other.Get(); }
	template <typename U, typename D>
	bool operator!=(const TUniquePtr<U, D>& Other) const { return Ptr != Other.Get(); }
	bool operator==(std::nullptr_t) const { return Ptr == nullptr; }
	bool operator!=(std::nullptr_t) const { return Ptr != nullptr; }

	// Hashes the address, not the object, in step with operator==, which compares addresses too.
	friend uint32 GetTypeHash(const TUniquePtr& P) { return PointerHash(P.Ptr); }

private:
	T* Ptr = nullptr;
};

// The array form moves only from its own type: indexing derived elements through a base pointer
// would step by the wrong size.
template <typename T, typename Deleter>
class TUniquePtr<T[], Deleter> : private Deleter
{
public:
	using ElementType = T;

	TUniquePtr() = default;
	TUniquePtr(std::nullptr_t) {}
	explicit TUniquePtr(T* InPtr) : Ptr(InPtr) {}
	TUniquePtr(const TUniquePtr&) = delete;
	TUniquePtr& operator=(const TUniquePtr&) = delete;
	TUniquePtr(TUniquePtr&& Other) noexcept : Ptr(Other.Ptr) { Other.Ptr = nullptr; }
	~TUniquePtr() { Reset(); }

	TUniquePtr& operator=(TUniquePtr&& Other) noexcept
	{
		if (this != &Other)
		{
			Reset(Other.Release());
		}
		return *this;
	}
	TUniquePtr& operator=(std::nullptr_t)
	{
		Reset();
		return *this;
	}

	T* Get() const { return Ptr; }
	bool IsValid() const { return Ptr != nullptr; }
	explicit operator bool() const { return Ptr != nullptr; }
	// The length is not stored, so the caller must keep Index in range.
	T& operator[](SIZE_T Index) const { return Ptr[Index]; }

	[[nodiscard]] T* Release()
	{
		T* Result = Ptr;
		Ptr = nullptr;
		return Result;
	}

	void Reset(T* InPtr = nullptr)
	{
		T* Old = Ptr;
		Ptr = InPtr;
		if (Old && Old != InPtr)
		{
			static_cast<Deleter&>(*this)(Old);
		}
	}

	bool operator==(std::nullptr_t) const { return Ptr == nullptr; }
	bool operator!=(std::nullptr_t) const { return Ptr != nullptr; }

private:
	T* Ptr = nullptr;
};

template <typename T, typename... ArgTypes, std::enable_if_t<!std::is_array_v<T>, int> = 0>
TUniquePtr<T> MakeUnique(ArgTypes&&... Args)
{
	return TUniquePtr<T>(new T(Forward<ArgTypes>(Args)...));
}

// An array of Size value-initialised elements.
template <typename T, std::enable_if_t<std::is_array_v<T> && std::extent_v<T> == 0, int> = 0>
TUniquePtr<T> MakeUnique(SIZE_T Size)
{
	using ElemType = std::remove_extent_t<T>;
	// The trailing parentheses zero plain elements: MakeUnique<int32[]>(4) holds four zeros. A
	// Size of 0 still gives a non-null pointer, so IsValid is true.
	return TUniquePtr<T>(new ElemType[Size]());
}
