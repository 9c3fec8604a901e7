// Objects that live while something holds them. An object otherwise lives until its outer dies or it
// is marked as garbage, so one made for a user that drops it without a word (a script's value, a
// page's, a graph node's) would live for ever. Such an object is adopted here: from then on it
// lives while it is held, and the moment its last hold goes it is let go: marked as garbage, then
// its let-go function runs (to give back what it charged). An adopted object that nothing holds by
// the next collection is let go then, and so is one whose last hold went on another thread; one
// whose last hold went during a collection is let go as that collection ends. Holds are FObjectHold values, each copy one hold; a hold on an object that
// was never adopted changes nothing of its life (a weak reference). Holds are no roots: an adopted
// object still dies with its outer.
#pragma once

#include "CoreTypes.h"
#include "Templates/Function.h"
#include "UObject/WeakObjectPtr.h"

#include <type_traits>

class UObject;

// Makes the object live while it is held (see above). OnLetGo runs on the game thread, the object
// already marked as garbage; it is not run for an object that dies otherwise (its outer's death).
COREUOBJECT_API void AdoptHeldObject(UObject* Object, TFunction<void(UObject&)> OnLetGo = nullptr);
// Whether the object was adopted and is not let go yet.
COREUOBJECT_API bool IsHeldObject(const UObject* Object);
// The holds of an adopted object (0 for any other).
COREUOBJECT_API int32 GetObjectHolds(const UObject* Object);

class COREUOBJECT_API FObjectHold
{
public:
	FObjectHold() = default;
	FObjectHold(std::nullptr_t) {}
	FObjectHold(const UObject* Object) { Take(Object); }
	FObjectHold(const FObjectHold& Other);
	FObjectHold(FObjectHold&& Other);
	FObjectHold& operator=(const FObjectHold& Other);
	FObjectHold& operator=(FObjectHold&& Other);
	FObjectHold& operator=(const UObject* Object);
	~FObjectHold() { Reset(); }

	// The object while it lives and is not marked as garbage.
	UObject* Get() const { return Weak.Get(); }
	bool IsValid() const { return Get() != nullptr; }
	// Gives the hold back (the object may be let go now).
	void Reset();
	bool operator==(const FObjectHold& Other) const { return Weak == Other.Weak; }

private:
	void Take(const UObject* Object);

	FWeakObjectPtr Weak;
	// Whether this value counts as one of the object's holds (the object was adopted).
	bool bCounted = false;
};

template <typename T>
class TObjectHold
{
public:
	TObjectHold() = default;
	TObjectHold(std::nullptr_t) {}
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TObjectHold(U* Object) : Hold(static_cast<const UObject*>(static_cast<const T*>(Object)))
	{
	}
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TObjectHold& operator=(U* Object)
	{
		Hold = static_cast<const UObject*>(static_cast<const T*>(Object));
		return *this;
	}

	T* Get() const { return static_cast<T*>(Hold.Get()); }
	T* operator->() const { return Get(); }
	explicit operator bool() const { return Get() != nullptr; }
	bool IsValid() const { return Get() != nullptr; }
	void Reset() { Hold.Reset(); }
	bool operator==(const TObjectHold& Other) const { return Hold == Other.Hold; }

private:
	FObjectHold Hold;
};
