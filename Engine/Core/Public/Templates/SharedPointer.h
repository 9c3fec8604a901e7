// Reference-counted smart pointers: TSharedPtr (nullable), TSharedRef (never null), TWeakPtr (does not
// keep the object alive) and TSharedFromThis. Counts are atomic in both modes.
#pragma once

#include "CoreTypes.h"
#include "Templates/SharedPointerFwd.h"
#include "Templates/TypeHash.h"
#include "Templates/UnrealTemplate.h"

#include <atomic>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace SharedPointerInternals
{
	// Shared and weak counts. All shared references together hold one weak reference, so the
	// controller outlives the object until the last weak pointer is gone.
	class FReferenceControllerBase
	{
	public:
		FReferenceControllerBase() = default;
		FReferenceControllerBase(const FReferenceControllerBase&) = delete;
		FReferenceControllerBase& operator=(const FReferenceControllerBase&) = delete;

		// A snapshot: other threads may change the count as soon as it has been read.
		int32 GetSharedReferenceCount() const { return SharedReferenceCount.load(std::memory_order_acquire); }

		// The caller must already hold a shared reference, so the count cannot be 0 here; that is
		// also why relaxed ordering is enough.
		void AddSharedReference() { SharedReferenceCount.fetch_add(1, std::memory_order_relaxed); }

		// Adds a shared reference only while the object is alive (used to pin weak pointers).
		bool ConditionallyAddSharedReference()
		{
			int32 Count = SharedReferenceCount.load(std::memory_order_relaxed);
			// A plain add could raise the count from 0 while the object is being destroyed, so 1
			// is added by compare-and-swap and only to a positive count. A failed exchange reloads
			// Count: if 2 was read and another thread drops it to 1, the next round tries to store
			// 2 over 1, and a reload of 0 ends the loop.
			while (Count > 0)
			{
				if (SharedReferenceCount.compare_exchange_weak(Count, Count + 1, std::memory_order_acquire, std::memory_order_relaxed))
				{
					return true;
				}
			}
			return false;
		}

		void ReleaseSharedReference()
		{
			// fetch_sub returns the count before the subtraction, so 1 means this was the last
			// shared reference.
			if (SharedReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
			{
				// The object must die before the group's weak reference is given up. An object
				// with a WeakThis releases a weak reference in its own destructor: with no other
				// weak pointers the weak count goes from 2 to 1 there, then from 1 to 0 in the
				// next call. In the reverse order the controller could be deleted while the
				// destructor is still running, along with the object's storage when MakeShared
				// built it.
				DestroyObject();
				ReleaseWeakReference();
			}
		}

		void AddWeakReference() { WeakReferenceCount.fetch_add(1, std::memory_order_relaxed); }

		// Frees the controller, not the object: by the time the weak count reaches 0 the shared
		// group has already destroyed the object.
		void ReleaseWeakReference()
		{
			if (WeakReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
			{
				delete this;
			}
		}

	protected:
		// Protected, so outside code cannot delete a controller and has to go through the counts;
		// virtual because ReleaseWeakReference deletes through this base.
		virtual ~FReferenceControllerBase() = default;
		virtual void DestroyObject() = 0;

	private:
		// Both counts start at 1 for the pointer that is being created. That first owner adopts
		// them and must not add another reference, or the object would never be destroyed.
		std::atomic<int32> SharedReferenceCount{1};
		std::atomic<int32> WeakReferenceCount{1};
	};

	// Remembers the pointer type given at creation. A TSharedPtr to a base class made from a
	// derived pointer therefore still destroys the object as the derived type, even when the base
	// has no virtual destructor.
	template <typename ObjectType, typename DeleterType>
	class TReferenceControllerWithDeleter final : public FReferenceControllerBase
	{
	public:
		TReferenceControllerWithDeleter(ObjectType* InObject, DeleterType&& InDeleter) : Object(InObject), Deleter(static_cast<DeleterType&&>(InDeleter)) {}

	protected:
		void DestroyObject() override { Deleter(Object); }

	private:
		ObjectType* Object;
		// Lives as long as the controller, so anything the deleter captures is kept until the last
		// weak pointer is gone.
		DeleterType Deleter;
	};

	// Holds the object in the same allocation as the counts (MakeShared).
	template <typename ObjectType>
	class TIntrusiveReferenceController final : public FReferenceControllerBase
	{
	public:
		template <typename... ArgTypes>
		explicit TIntrusiveReferenceController(ArgTypes&&... Args)
		{
			::new (static_cast<void*>(Storage)) ObjectType(Forward<ArgTypes>(Args)...);
		}

		// The storage is declared as bytes, so std::launder is used to reach the object
		// constructed in it.
		ObjectType* GetObjectPtr() { return std::launder(reinterpret_cast<ObjectType*>(Storage)); }

	protected:
		// Runs the destructor without freeing memory. The storage is part of the controller, so a
		// remaining weak pointer keeps the object's whole block allocated.
		void DestroyObject() override { GetObjectPtr()->~ObjectType(); }

	private:
		alignas(ObjectType) unsigned char Storage[sizeof(ObjectType)];
	};

	template <typename ObjectType>
	struct FDefaultDeleter
	{
		void operator()(ObjectType* Object) const { delete Object; }
	};

	template <typename ObjectType>
	FReferenceControllerBase* NewDefaultReferenceController(ObjectType* Object)
	{
		return new TReferenceControllerWithDeleter<ObjectType, FDefaultDeleter<ObjectType>>(Object, FDefaultDeleter<ObjectType>());
	}

	// The deleter is decayed and stored by value, so one passed as an lvalue is copied and the
	// caller's own need not outlive the object.
	template <typename ObjectType, typename DeleterType>
	FReferenceControllerBase* NewCustomReferenceController(ObjectType* Object, DeleterType&& Deleter)
	{
		return new TReferenceControllerWithDeleter<ObjectType, std::decay_t<DeleterType>>(Object, std::decay_t<DeleterType>(Forward<DeleterType>(Deleter)));
	}

	// Result of MakeShareable: converts to a shared pointer or reference that takes ownership.
	template <typename ObjectType>
	struct TRawPtrProxy
	{
		ObjectType* Object;
		// Already carries the one shared reference, or is null for a null object. The proxy has no
		// destructor and its conversions adopt that reference without adding to it, so convert a
		// proxy exactly once.
		FReferenceControllerBase* Controller;
	};

	// Constructor tags: take a new reference on a controller, or adopt one already counted.
	struct FAddRefTag {};
	struct FAdoptRefTag {};

	// Declared early because the constructors below call it; the body needs the complete
	// TSharedFromThis and TWeakPtr. Callers pass the object twice: the second copy converts to the
	// TSharedFromThis base, if there is one, and so deduces OtherType.
	template <typename ObjectType, typename OtherType, ESPMode Mode>
	void EnableSharedFromThis(FReferenceControllerBase* Controller, const ObjectType* Object, const TSharedFromThis<OtherType, Mode>* Base);
	// Chosen for types without a TSharedFromThis base, since an ellipsis ranks below any other
	// match.
	inline void EnableSharedFromThis(...) {}
}

// Object is what the pointer gives access to, while Controller decides lifetime. They are kept
// apart because Object may be a base class or a member of the thing the controller destroys.
// Validity is judged by Object and counting by Controller.
template <typename ObjectType, ESPMode InMode>
class TSharedPtr
{
	// The converting constructors read the private members of pointers to other types.
	template <typename, ESPMode> friend class TSharedPtr;
	template <typename, ESPMode> friend class TSharedRef;
	template <typename, ESPMode> friend class TWeakPtr;
	using FController = SharedPointerInternals::FReferenceControllerBase;

public:
	using ElementType = ObjectType;
	static constexpr ESPMode Mode = InMode;

	constexpr TSharedPtr() = default;
	constexpr TSharedPtr(std::nullptr_t) {}

	// Makes a new controller each time, so hand a given raw pointer over once; two separate
	// controllers would each delete the object. Later owners must be copies of this pointer. Null
	// creates no controller.
	template <typename OtherType, std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>, int> = 0>
	explicit TSharedPtr(OtherType* InObject) : Object(InObject)
	{
		if (InObject)
		{
			// The new controller already counts this pointer, so AddRef is not called.
			Controller = SharedPointerInternals::NewDefaultReferenceController(InObject);
			SharedPointerInternals::EnableSharedFromThis(Controller, InObject, InObject);
		}
	}

	// The deleter replaces delete and is not called for a null object, because no controller is
	// made to hold it.
	template <typename OtherType, typename DeleterType, std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>, int> = 0>
	TSharedPtr(OtherType* InObject, DeleterType&& Deleter) : Object(InObject)
	{
		if (InObject)
		{
			Controller = SharedPointerInternals::NewCustomReferenceController(InObject, Forward<DeleterType>(Deleter));
			SharedPointerInternals::EnableSharedFromThis(Controller, InObject, InObject);
		}
	}

	// Adopts the proxy's count of 1. The shared-from-this link is set up here and not in
	// MakeShareable, which has no pointer mode to work with.
	template <typename OtherType, std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>, int> = 0>
	TSharedPtr(const SharedPointerInternals::TRawPtrProxy<OtherType>& Proxy) : Object(Proxy.Object), Controller(Proxy.Controller)
	{
		if (Object)
		{
			SharedPointerInternals::EnableSharedFromThis(Controller, Proxy.Object, Proxy.Object);
		}
	}

	TSharedPtr(const TSharedPtr& Other) : Object(Other.Object), Controller(Other.Controller) { AddRef(); }
	TSharedPtr(TSharedPtr&& Other) noexcept : Object(Other.Object), Controller(Other.Controller)
	{
		// The reference has moved over, so the source must forget it or its destructor would
		// release it a second time.
		Other.Object = nullptr;
		Other.Controller = nullptr;
	}

	template <typename OtherType, std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>, int> = 0>
	TSharedPtr(const TSharedPtr<OtherType, InMode>& Other) : Object(Other.Object), Controller(Other.Controller) { AddRef(); }

	template <typename OtherType, std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>, int> = 0>
	TSharedPtr(TSharedPtr<OtherType, InMode>&& Other) : Object(Other.Object), Controller(Other.Controller)
	{
		Other.Object = nullptr;
		Other.Controller = nullptr;
	}

	// Implicit, because a reference is never null and always fits in a nullable pointer; the way
	// back is ToSharedRef, which checks.
	template <typename OtherType, std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>, int> = 0>
	TSharedPtr(const TSharedRef<OtherType, InMode>& Other) : Object(Other.Object), Controller(Other.Controller) { AddRef(); }

	// Aliasing: shares ownership with Other but points at InObject (a member or sub-object).
	template <typename OtherType>
	TSharedPtr(const TSharedPtr<OtherType, InMode>& Other, ObjectType* InObject) : Object(InObject), Controller(Other.Controller) { AddRef(); }
	// The same aliasing from a TSharedRef: InObject stays usable because the owner's controller is
	// held, and InObject itself is never deleted through this pointer.
	template <typename OtherType>
	TSharedPtr(const TSharedRef<OtherType, InMode>& Other, ObjectType* InObject) : Object(InObject), Controller(Other.Controller) { AddRef(); }

	~TSharedPtr() { Release(); }

	TSharedPtr& operator=(const TSharedPtr& Other)
	{
		// The new reference is taken before the old one is released by Copy's destructor. This
		// covers self-assignment and the case where the old object owns the last other reference
		// to the new.
		TSharedPtr Copy(Other);
		Swap(Copy);
		return *this;
	}
	TSharedPtr& operator=(TSharedPtr&& Other) noexcept
	{
		if (this != &Other)
		{
			// Moved empties Other, and after the swap it carries the old value, which is released
			// at the end of this block. Other is left null.
			TSharedPtr Moved(static_cast<TSharedPtr&&>(Other));
			Swap(Moved);
		}
		return *this;
	}
	TSharedPtr& operator=(std::nullptr_t)
	{
		Reset();
		return *this;
	}
	template <typename OtherType, std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>, int> = 0>
	TSharedPtr& operator=(const SharedPointerInternals::TRawPtrProxy<OtherType>& Proxy)
	{
		TSharedPtr Copy(Proxy);
		Swap(Copy);
		return *this;
	}

	FORCEINLINE ObjectType* Get() const { return Object; }
	FORCEINLINE bool IsValid() const { return Object != nullptr; }
	FORCEINLINE explicit operator bool() const { return Object != nullptr; }
	FORCEINLINE ObjectType* operator->() const
	{
		check(Object != nullptr);
		return Object;
	}
	template <typename U = ObjectType, std::enable_if_t<!std::is_void_v<U>, int> = 0>
	FORCEINLINE U& operator*() const
	{
		check(Object != nullptr);
		return *Object;
	}

	void Reset()
	{
		Release();
		Object = nullptr;
		// Cleared so that the destructor or a later Reset does not release the same reference
		// again.
		Controller = nullptr;
	}

	// The result adds its own reference and this pointer keeps its own: a count of 1 becomes 2.
	// Calling it on a null pointer fails the check, as TSharedRef has no null state.
	TSharedRef<ObjectType, InMode> ToSharedRef() const
	{
		check(IsValid());
		return TSharedRef<ObjectType, InMode>(SharedPointerInternals::FAddRefTag(), Object, Controller);
	}

	TWeakPtr<ObjectType, InMode> ToWeakPtr() const { return TWeakPtr<ObjectType, InMode>(*this); }

	int32 GetSharedReferenceCount() const { return Controller ? Controller->GetSharedReferenceCount() : 0; }
	// Weak pointers are not counted, and one of them may still pin the object right after this
	// returns true.
	bool IsUnique() const { return GetSharedReferenceCount() == 1; }

	// Exchanges both fields together and touches no count, since the number of owners stays the
	// same.
	void Swap(TSharedPtr& Other) noexcept
	{
		ObjectType* O = Object;
		Object = Other.Object;
		Other.Object = O;
		FController* C = Controller;
		Controller = Other.Controller;
		Other.Controller = C;
	}

	// Internal: used by the casts and by weak pointers.
	TSharedPtr(SharedPointerInternals::FAddRefTag, ObjectType* InObject, FController* InController) : Object(InObject), Controller(InController) { AddRef(); }
	// Adds nothing: the caller hands over a reference that is already counted, as Pin does.
	TSharedPtr(SharedPointerInternals::FAdoptRefTag, ObjectType* InObject, FController* InController) : Object(InObject), Controller(InController) {}
	FController* GetReferenceControllerInternal() const { return Controller; }

private:

	// A null pointer has no controller and needs no counting.
	void AddRef()
	{
		if (Controller)
		{
			Controller->AddSharedReference();
		}
	}
	void Release()
	{
		if (Controller)
		{
			Controller->ReleaseSharedReference();
		}
	}


	ObjectType* Object = nullptr;
	FController* Controller = nullptr;
};

// Keeps Object and Controller set from construction to destruction, which is why its methods use
// both without null tests. The constructors that could receive null check for it first.
template <typename ObjectType, ESPMode InMode>
class TSharedRef
{
	template <typename, ESPMode> friend class TSharedPtr;
	template <typename, ESPMode> friend class TSharedRef;
	template <typename, ESPMode> friend class TWeakPtr;
	using FController = SharedPointerInternals::FReferenceControllerBase;

public:
	using ElementType = ObjectType;
	static constexpr ESPMode Mode = InMode;

	template <typename OtherType, std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>, int> = 0>
	explicit TSharedRef(OtherType* InObject) : Object(InObject)
	{
		// Checked before a controller is made, since null can never be represented here.
		check(InObject != nullptr);
		Controller = SharedPointerInternals::NewDefaultReferenceController(InObject);
		SharedPointerInternals::EnableSharedFromThis(Controller, InObject, InObject);
	}

	template <typename OtherType, typename DeleterType, std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>, int> = 0>
	TSharedRef(OtherType* InObject, DeleterType&& Deleter) : Object(InObject)
	{
		check(InObject != nullptr);
		Controller = SharedPointerInternals::NewCustomReferenceController(InObject, Forward<DeleterType>(Deleter));
		SharedPointerInternals::EnableSharedFromThis(Controller, InObject, InObject);
	}

	template <typename OtherType, std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>, int> = 0>
	TSharedRef(const SharedPointerInternals::TRawPtrProxy<OtherType>& Proxy) : Object(Proxy.Object), Controller(Proxy.Controller)
	{
		// MakeShareable returns a null controller for a null object, which the destructor here
		// could not release.
		check(Proxy.Object != nullptr);
		SharedPointerInternals::EnableSharedFromThis(Controller, Proxy.Object, Proxy.Object);
	}

	// Moving a reference copies it: a TSharedRef is never null, not even after a move.
	TSharedRef(const TSharedRef& Other) : Object(Other.Object), Controller(Other.Controller) { Controller->AddSharedReference(); }
	TSharedRef(TSharedRef&& Other) : Object(Other.Object), Controller(Other.Controller) { Controller->AddSharedReference(); }

	template <typename OtherType, std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>, int> = 0>
	TSharedRef(const TSharedRef<OtherType, InMode>& Other) : Object(Other.Object), Controller(Other.Controller) { Controller->AddSharedReference(); }

	// Aliasing constructor.
	template <typename OtherType>
	TSharedRef(const TSharedRef<OtherType, InMode>& Other, ObjectType* InObject) : Object(InObject), Controller(Other.Controller)
	{
		// The other aliasing forms, on TSharedPtr, accept null; here it would break the never-null
		// rule.
		check(InObject != nullptr);
		Controller->AddSharedReference();
	}

	// Needs no null test, because even a moved-from reference still holds its own count.
	~TSharedRef() { Controller->ReleaseSharedReference(); }

	TSharedRef& operator=(const TSharedRef& Other)
	{
		TSharedRef Copy(Other);
		Swap(Copy);
		return *this;
	}
	TSharedRef& operator=(TSharedRef&& Other)
	{
		// Copies although Other is an rvalue, so Other stays usable and releases its own reference
		// later.
		TSharedRef Copy(Other);
		Swap(Copy);
		return *this;
	}
	template <typename OtherType, std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>, int> = 0>
	TSharedRef& operator=(const SharedPointerInternals::TRawPtrProxy<OtherType>& Proxy)
	{
		TSharedRef Copy(Proxy);
		Swap(Copy);
		return *this;
	}

	FORCEINLINE ObjectType& Get() const { return *Object; }
	FORCEINLINE ObjectType* operator->() const { return Object; }
	FORCEINLINE ObjectType& operator*() const { return *Object; }
	// Lets template code written for TSharedPtr also compile with a reference.
	FORCEINLINE bool IsValid() const { return true; }

	TSharedPtr<ObjectType, InMode> ToSharedPtr() const { return TSharedPtr<ObjectType, InMode>(*this); }
	TWeakPtr<ObjectType, InMode> ToWeakPtr() const { return TWeakPtr<ObjectType, InMode>(*this); }

	int32 GetSharedReferenceCount() const { return Controller->GetSharedReferenceCount(); }
	bool IsUnique() const { return GetSharedReferenceCount() == 1; }

	void Swap(TSharedRef& Other) noexcept
	{
		ObjectType* O = Object;
		Object = Other.Object;
		Other.Object = O;
		FController* C = Controller;
		Controller = Other.Controller;
		Other.Controller = C;
	}

	// Internal: used by MakeShared and the casts.
	TSharedRef(SharedPointerInternals::FAddRefTag, ObjectType* InObject, FController* InController) : Object(InObject), Controller(InController) { Controller->AddSharedReference(); }
	// Used by MakeShared, whose new controller already counts this reference.
	TSharedRef(SharedPointerInternals::FAdoptRefTag, ObjectType* InObject, FController* InController) : Object(InObject), Controller(InController) {}
	FController* GetReferenceControllerInternal() const { return Controller; }

private:


	// Neither field has a default value: there is no default constructor, and each constructor
	// must fill in both.
	ObjectType* Object;
	FController* Controller;
};

// Holds a weak count, which keeps the controller readable but not the object. Object may therefore
// be the address of something already destroyed and must be reached through Pin.
template <typename ObjectType, ESPMode InMode>
class TWeakPtr
{
	template <typename, ESPMode> friend class TWeakPtr;
	template <typename, ESPMode> friend class TSharedFromThis;
	template <typename O, typename OtherType, ESPMode M>
	friend void SharedPointerInternals::EnableSharedFromThis(SharedPointerInternals::FReferenceControllerBase*, const O*, const TSharedFromThis<OtherType, M>*);
	using FController = SharedPointerInternals::FReferenceControllerBase;

public:
	using ElementType = ObjectType;

	constexpr TWeakPtr() = default;
	constexpr TWeakPtr(std::nullptr_t) {}

	// Made from a null shared pointer, the result has no controller and Pin returns null.
	template <typename OtherType, std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>, int> = 0>
	TWeakPtr(const TSharedPtr<OtherType, InMode>& Shared) : Object(Shared.Object), Controller(Shared.Controller) { AddWeak(); }

	template <typename OtherType, std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>, int> = 0>
	TWeakPtr(const TSharedRef<OtherType, InMode>& Shared) : Object(Shared.Object), Controller(Shared.Controller) { AddWeak(); }

	TWeakPtr(const TWeakPtr& Other) : Object(Other.Object), Controller(Other.Controller) { AddWeak(); }
	TWeakPtr(TWeakPtr&& Other) noexcept : Object(Other.Object), Controller(Other.Controller)
	{
		// The weak reference now belongs to this pointer, so the source must not release it.
		Other.Object = nullptr;
		Other.Controller = nullptr;
	}

	template <typename OtherType, std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>, int> = 0>
	TWeakPtr(const TWeakPtr<OtherType, InMode>& Other) : Object(Other.Object), Controller(Other.Controller) { AddWeak(); }

	~TWeakPtr() { ReleaseWeak(); }

	TWeakPtr& operator=(const TWeakPtr& Other)
	{
		TWeakPtr Copy(Other);
		Swap(Copy);
		return *this;
	}
	TWeakPtr& operator=(TWeakPtr&& Other) noexcept
	{
		if (this != &Other)
		{
			// The old target ends up in Moved, which releases its weak reference at the end of the
			// block; Other becomes null.
			TWeakPtr Moved(static_cast<TWeakPtr&&>(Other));
			Swap(Moved);
		}
		return *this;
	}
	template <typename OtherType, std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>, int> = 0>
	TWeakPtr& operator=(const TSharedPtr<OtherType, InMode>& Shared)
	{
		TWeakPtr Copy(Shared);
		Swap(Copy);
		return *this;
	}
	template <typename OtherType, std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>, int> = 0>
	TWeakPtr& operator=(const TSharedRef<OtherType, InMode>& Shared)
	{
		TWeakPtr Copy(Shared);
		Swap(Copy);
		return *this;
	}
	TWeakPtr& operator=(std::nullptr_t)
	{
		Reset();
		return *this;
	}

	// A shared pointer to the object, or null when it has been destroyed.
	TSharedPtr<ObjectType, InMode> Pin() const
	{
		// Testing and counting happen in one atomic step. Calling IsValid first and adding a
		// reference afterwards would let another thread destroy the object in between.
		if (Controller && Controller->ConditionallyAddSharedReference())
		{
			// Adopts the reference just added. With a count of 1, pinning makes it 2 and the
			// result's destructor brings it back to 1; adding again here would leave it at 2 for
			// good.
			return TSharedPtr<ObjectType, InMode>(SharedPointerInternals::FAdoptRefTag(), Object, Controller);
		}
		return TSharedPtr<ObjectType, InMode>();
	}

	// The answer can be out of date at once when other threads hold references, so call Pin and
	// test the result before using the object. It is already false while the object's destructor
	// runs.
	bool IsValid() const { return Object != nullptr && Controller && Controller->GetSharedReferenceCount() > 0; }

	void Reset()
	{
		ReleaseWeak();
		Object = nullptr;
		Controller = nullptr;
	}

	// True when this pointer refers to InOther (even if that object has died since).
	bool HasSameObject(const void* InOther) const { return Pin().Get() == InOther; }

	// The number of weak references stays the same, so no count is touched.
	void Swap(TWeakPtr& Other) noexcept
	{
		ObjectType* O = Object;
		Object = Other.Object;
		Other.Object = O;
		FController* C = Controller;
		Controller = Other.Controller;
		Other.Controller = C;
	}

	// Identity comparisons; a weak pointer whose object died compares equal to null.
	template <typename OtherType>
	bool operator==(const TWeakPtr<OtherType, InMode>& Other) const { return Pin().Get() == Other.Pin().Get(); }
	template <typename OtherType>
	bool operator!=(const TWeakPtr<OtherType, InMode>& Other) const { return !(*this == Other); }
	bool operator==(std::nullptr_t) const { return !IsValid(); }
	bool operator!=(std::nullptr_t) const { return IsValid(); }

	// Hashes the stored address and not the pinned one, so the hash does not change when the
	// object dies.
	friend uint32 GetTypeHash(const TWeakPtr& Ptr) { return PointerHash(Ptr.Object); }

	// Internal: used by the casts and TSharedFromThis.
	TWeakPtr(SharedPointerInternals::FAddRefTag, ObjectType* InObject, FController* InController) : Object(InObject), Controller(InController) { AddWeak(); }
	// Returns the address without checking that the object is alive; the casts use it to build
	// another weak pointer.
	ObjectType* GetObjectInternal() const { return Object; }
	FController* GetReferenceControllerInternal() const { return Controller; }

private:

	void AddWeak()
	{
		if (Controller)
		{
			Controller->AddWeakReference();
		}
	}
	// May delete the controller if the object is already dead and this was the last weak pointer,
	// so Controller must not be used afterwards.
	void ReleaseWeak()
	{
		if (Controller)
		{
			Controller->ReleaseWeakReference();
		}
	}


	ObjectType* Object = nullptr;
	FController* Controller = nullptr;
};

// Lets an object hand out shared references to itself once it is owned by a shared pointer.
template <typename ObjectType, ESPMode InMode>
class TSharedFromThis
{
	template <typename O, typename OtherType, ESPMode M>
	friend void SharedPointerInternals::EnableSharedFromThis(SharedPointerInternals::FReferenceControllerBase*, const O*, const TSharedFromThis<OtherType, M>*);

public:
	// Works only while a shared pointer owns the object. In the object's constructor WeakThis is
	// not set yet, and in its destructor the shared count is already 0, so in both places Pin
	// returns null and the check fails.
	TSharedRef<ObjectType, InMode> AsShared()
	{
		TSharedPtr<ObjectType, InMode> Shared = WeakThis.Pin();
		check(Shared.IsValid());
		return Shared.ToSharedRef();
	}

	TSharedRef<const ObjectType, InMode> AsShared() const
	{
		// Pin gives a pointer to the non-const type, which is converted so that a const object
		// hands out const references.
		TSharedPtr<const ObjectType, InMode> Shared(WeakThis.Pin());
		check(Shared.IsValid());
		return Shared.ToSharedRef();
	}

	// Unlike AsShared this has no check: before the object is owned, the result is simply a null
	// weak pointer.
	TWeakPtr<ObjectType, InMode> AsWeak() { return WeakThis; }
	TWeakPtr<const ObjectType, InMode> AsWeak() const { return TWeakPtr<const ObjectType, InMode>(WeakThis); }

	bool DoesSharedInstanceExist() const { return WeakThis.IsValid(); }

protected:
	TSharedFromThis() = default;
	// WeakThis is left out on purpose: a copied object is a separate one with its own owner, and
	// the source's link would make its AsShared return the source.
	TSharedFromThis(const TSharedFromThis&) {}
	// Assignment copies an object's value and not its ownership, so WeakThis keeps pointing at
	// this object's own controller.
	TSharedFromThis& operator=(const TSharedFromThis&) { return *this; }
	// Protected and not virtual, so an object cannot be deleted through this base.
	~TSharedFromThis() = default;

	// A shared reference to a derived object from within one of its members.
	template <typename OtherType>
	static TSharedRef<OtherType, InMode> SharedThis(OtherType* ThisPtr)
	{
		// AsShared returns a reference to the ObjectType base, which is cast down to the type of
		// ThisPtr. Both references share one controller.
		return StaticCastSharedRef<OtherType>(ThisPtr->AsShared());
	}
	template <typename OtherType>
	static TSharedRef<const OtherType, InMode> SharedThis(const OtherType* ThisPtr)
	{
		return StaticCastSharedRef<const OtherType>(ThisPtr->AsShared());
	}

private:
	// Weak so that the object does not keep itself alive, and mutable because EnableSharedFromThis
	// receives the object as const.
	mutable TWeakPtr<ObjectType, InMode> WeakThis;
};

namespace SharedPointerInternals
{
	template <typename ObjectType, typename OtherType, ESPMode Mode>
	void EnableSharedFromThis(FReferenceControllerBase* Controller, const ObjectType* Object, const TSharedFromThis<OtherType, Mode>* Base)
	{
		// Base is null for a null object. A link to a live owner is kept, so a later controller
		// for the same object does not replace the first one; an unset or expired link is filled
		// in.
		if (Base && !Base->WeakThis.IsValid())
		{
			// OtherType is the class named in TSharedFromThis, often a base of ObjectType. The
			// const is removed because WeakThis stores a pointer to the plain type.
			OtherType* Derived = static_cast<OtherType*>(const_cast<ObjectType*>(Object));
			// Adds a weak reference: the weak count goes from 1, held by the shared owners
			// together, to 2.
			Base->WeakThis = TWeakPtr<OtherType, Mode>(FAddRefTag(), Derived, Controller);
		}
	}
}

// ---- creation ----

// Builds the object and its counts in one allocation.
template <typename ObjectType, ESPMode InMode = ESPMode::ThreadSafe, typename... ArgTypes>
TSharedRef<ObjectType, InMode> MakeShared(ArgTypes&&... Args)
{
	auto* Controller = new SharedPointerInternals::TIntrusiveReferenceController<ObjectType>(Forward<ArgTypes>(Args)...);
	ObjectType* Object = Controller->GetObjectPtr();
	// Runs after the object's constructor has finished, so AsShared cannot be used inside that
	// constructor.
	SharedPointerInternals::EnableSharedFromThis(Controller, Object, Object);
	// Adopts the controller's initial count of 1, so the returned reference is the sole owner.
	return TSharedRef<ObjectType, InMode>(SharedPointerInternals::FAdoptRefTag(), Object, Controller);
}

// Takes ownership of a raw pointer; the result converts to TSharedPtr or TSharedRef.
template <typename ObjectType>
SharedPointerInternals::TRawPtrProxy<ObjectType> MakeShareable(ObjectType* InObject)
{
	// A null object gets no controller. Such a proxy converts to a null TSharedPtr but fails the
	// check in TSharedRef.
	return {InObject, InObject ? SharedPointerInternals::NewDefaultReferenceController(InObject) : nullptr};
}

template <typename ObjectType, typename DeleterType>
SharedPointerInternals::TRawPtrProxy<ObjectType> MakeShareable(ObjectType* InObject, DeleterType&& Deleter)
{
	// For a null object the deleter is neither stored nor called.
	return {InObject, InObject ? SharedPointerInternals::NewCustomReferenceController(InObject, Forward<DeleterType>(Deleter)) : nullptr};
}

// ---- casts ----

template <typename To, typename From, ESPMode M>
TSharedPtr<To, M> StaticCastSharedPtr(const TSharedPtr<From, M>& Ptr)
{
	// Shares the controller, so a count of 1 becomes 2 and the original deleter still applies. The
	// cast is not checked at run time: the object must really be a To. Null stays null.
	return TSharedPtr<To, M>(SharedPointerInternals::FAddRefTag(), static_cast<To*>(Ptr.Get()), Ptr.GetReferenceControllerInternal());
}

// Changes constness only; the result is one more owner of the same object.
template <typename To, typename From, ESPMode M>
TSharedPtr<To, M> ConstCastSharedPtr(const TSharedPtr<From, M>& Ptr)
{
	return TSharedPtr<To, M>(SharedPointerInternals::FAddRefTag(), const_cast<To*>(Ptr.Get()), Ptr.GetReferenceControllerInternal());
}

template <typename To, typename From, ESPMode M>
TSharedRef<To, M> StaticCastSharedRef(const TSharedRef<From, M>& Ref)
{
	// The same unchecked cast for references; the source is never null, so neither is the result.
	return TSharedRef<To, M>(SharedPointerInternals::FAddRefTag(), static_cast<To*>(&Ref.Get()), Ref.GetReferenceControllerInternal());
}

template <typename To, typename From, ESPMode M>
TSharedRef<To, M> ConstCastSharedRef(const TSharedRef<From, M>& Ref)
{
	return TSharedRef<To, M>(SharedPointerInternals::FAddRefTag(), const_cast<To*>(&Ref.Get()), Ref.GetReferenceControllerInternal());
}

template <typename To, typename From, ESPMode M>
TWeakPtr<To, M> StaticCastWeakPtr(const TWeakPtr<From, M>& Ptr)
{
	// Casts the stored address without pinning, so an expired pointer gives another expired
	// pointer and the shared count is not touched.
	return TWeakPtr<To, M>(SharedPointerInternals::FAddRefTag(), static_cast<To*>(Ptr.GetObjectInternal()), Ptr.GetReferenceControllerInternal());
}

template <typename To, typename From, ESPMode M>
TWeakPtr<To, M> ConstCastWeakPtr(const TWeakPtr<From, M>& Ptr)
{
	return TWeakPtr<To, M>(SharedPointerInternals::FAddRefTag(), const_cast<To*>(Ptr.GetObjectInternal()), Ptr.GetReferenceControllerInternal());
}

// ---- comparisons and hashing ----

template <typename A, typename B, ESPMode M>
bool operator==(const TSharedPtr<A, M>& L, const TSharedPtr<B, M>& R) { return L.Get() == R.Get(); }
// Comparison goes by object address and not by controller: an aliasing pointer to a member differs
// from its owner unless both have the same address.
template <typename A, typename B, ESPMode M>
bool operator!=(const TSharedPtr<A, M>& L, const TSharedPtr<B, M>& R) { return L.Get() != R.Get(); }
template <typename A, ESPMode M>
bool operator==(const TSharedPtr<A, M>& L, std::nullptr_t) { return !L.IsValid(); }
template <typename A, ESPMode M>
bool operator==(std::nullptr_t, const TSharedPtr<A, M>& R) { return !R.IsValid(); }
template <typename A, ESPMode M>
bool operator!=(const TSharedPtr<A, M>& L, std::nullptr_t) { return L.IsValid(); }
template <typename A, ESPMode M>
bool operator!=(std::nullptr_t, const TSharedPtr<A, M>& R) { return R.IsValid(); }
template <typename A, typename B, ESPMode M>
bool operator==(const TSharedRef<A, M>& L, const TSharedRef<B, M>& R) { return &L.Get() == &R.Get(); }
template <typename A, typename B, ESPMode M>
bool operator!=(const TSharedRef<A, M>& L, const TSharedRef<B, M>& R) { return &L.Get() != &R.Get(); }
// A null TSharedPtr never equals a reference, whose address is never null.
template <typename A, typename B, ESPMode M>
bool operator==(const TSharedRef<A, M>& L, const TSharedPtr<B, M>& R) { return &L.Get() == R.Get(); }
template <typename A, typename B, ESPMode M>
bool operator==(const TSharedPtr<A, M>& L, const TSharedRef<B, M>& R) { return L.Get() == &R.Get(); }
template <typename A, typename B, ESPMode M>
bool operator!=(const TSharedRef<A, M>& L, const TSharedPtr<B, M>& R) { return &L.Get() != R.Get(); }
template <typename A, typename B, ESPMode M>
bool operator!=(const TSharedPtr<A, M>& L, const TSharedRef<B, M>& R) { return L.Get() != &R.Get(); }
// The weak side is pinned for the comparison, so a pointer whose object has died counts as null
// and equals an empty TSharedPtr.
template <typename A, typename B, ESPMode M>
bool operator==(const TWeakPtr<A, M>& L, const TSharedPtr<B, M>& R) { return L.Pin().Get() == R.Get(); }
template <typename A, typename B, ESPMode M>
bool operator==(const TSharedPtr<A, M>& L, const TWeakPtr<B, M>& R) { return L.Get() == R.Pin().Get(); }
template <typename A, typename B, ESPMode M>
bool operator!=(const TWeakPtr<A, M>& L, const TSharedPtr<B, M>& R) { return L.Pin().Get() != R.Get(); }
template <typename A, typename B, ESPMode M>
bool operator!=(const TSharedPtr<A, M>& L, const TWeakPtr<B, M>& R) { return L.Get() != R.Pin().Get(); }

// Hashes the address that operator== compares, so equal pointers get equal hashes.
template <typename T, ESPMode M>
uint32 GetTypeHash(const TSharedPtr<T, M>& Ptr) { return PointerHash(Ptr.Get()); }
// Gives the same hash as a TSharedPtr to the same address.
template <typename T, ESPMode M>
uint32 GetTypeHash(const TSharedRef<T, M>& Ref) { return PointerHash(&Ref.Get()); }
