// The process-wide table of objects: slots with serial numbers (for weak references), the name
// index (outer + name -> object), the garbage and root marks and the current initializer stack.
#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"
#include "UObject/Object.h"

#include <mutex>
#include <unordered_map>
#include <vector>

class UClass;

namespace UE::CoreUObject::Private
{
	struct FObjectSlot
	{
		UObject* Object = nullptr;
		int32 SerialNumber = 0;
		bool bGarbage = false;
		bool bRooted = false;
		// The holds of an adopted object (ObjectHold.h); -1 for any other.
		int32 Holds = -1;
	};

	struct FNameKey
	{
		const UObject* Outer;
		FName Name;
		bool operator==(const FNameKey& Other) const { return Outer == Other.Outer && Name == Other.Name; }
	};
	struct FNameKeyHash
	{
		size_t operator()(const FNameKey& K) const
		{
			return std::hash<const void*>()(K.Outer) ^ (static_cast<size_t>(GetTypeHash(K.Name)) * 0x9E3779B97F4A7C15ull);
		}
	};

	// Lets go of every adopted object that nothing holds (ObjectHold.h; the collection's first step).
	void LetGoUnheldObjects();

	class FObjectArray
	{
	public:
		static FObjectArray& Get();

		int32 Add(UObject* Object);
		void Remove(int32 Index);
		UObject* Resolve(int32 Index, int32 Serial, bool bEvenIfGarbage);
		int32 SerialOf(int32 Index);
		void SetGarbage(int32 Index, bool bGarbage);
		bool IsGarbage(int32 Index);
		void SetRooted(int32 Index, bool bRooted);
		bool IsRooted(int32 Index);

		// Held objects (ObjectHold.h). Adopt makes the object live while held (false for a dead or
		// garbage one). AddHold counts a hold on the object in the slot when its serial matches and it
		// is adopted; RemoveHold takes one back, true when that was the last (the object may be let go).
		// TakeUnheld marks the adopted object if it has no hold and is no longer adopted, giving its
		// let-go function (false, doing nothing, otherwise). UnheldSlots lists the adopted objects
		// without a hold; HoldsOf gives an object's holds, -1 when it is not adopted.
		bool Adopt(int32 Index, TFunction<void(UObject&)> OnLetGo);
		bool AddHold(int32 Index, int32 Serial);
		bool RemoveHold(int32 Index, int32 Serial);
		bool TakeUnheld(int32 Index, int32 Serial, UObject*& OutObject, TFunction<void(UObject&)>& OutLetGo);
		std::vector<std::pair<int32, int32>> UnheldSlots();
		int32 NumUnheld();
		int32 HoldsOf(int32 Index);

		void AddName(const UObject* Outer, FName Name, UObject* Object);
		void RemoveName(const UObject* Outer, FName Name, UObject* Object);
		UObject* FindByName(const UObject* Outer, FName Name);

		// Live objects at this moment (including garbage not yet collected).
		std::vector<UObject*> Snapshot();
		int32 Num();
		// Live objects marked as garbage (a collection has nothing to do while there are none).
		int32 NumGarbage();
		// Slot count (one past the highest index in use), and whether a slot's object is marked as
		// garbage or rooted; the caller holds Mutex.
		int32 NumSlotsLocked() const { return static_cast<int32>(Slots.size()); }
		bool IsGarbageLocked(int32 Index) const { return Slots[Index].bGarbage; }
		bool IsRootedLocked(int32 Index) const { return Slots[Index].bRooted; }

		std::recursive_mutex Mutex;

	private:
		std::vector<FObjectSlot> Slots;
		std::vector<int32> FreeSlots;
		int32 NextSerial = 1;
		int32 LiveCount = 0;
		int32 GarbageCount = 0;
		// Adopted objects without a hold, and the let-go functions of adopted objects by slot.
		int32 UnheldCount = 0;
		std::unordered_map<int32, TFunction<void(UObject&)>> LetGoFunctions;
		std::unordered_multimap<FNameKey, UObject*, FNameKeyHash> Names;
	};
}
