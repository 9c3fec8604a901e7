/*
 * Keeps a slot for each registered object and answers lookups by slot index. Indexes are reused,
 * so a lasting reference pairs an index with the serial that Add stamped, and Resolve, AddHold,
 * RemoveHold and TakeUnheld refuse a pair whose serial has changed. An adopted object goes from
 * Adopt through AddHold and RemoveHold to TakeUnheld, which ends the adoption. The counters move
 * in step with the slots under one recursive mutex, so a caller already holding it may still call
 * these methods. The name index is kept apart: Remove leaves it alone, so RemoveName has to be
 * called as well.
 */
#include "ObjectArray.h"

namespace UE::CoreUObject::Private
{
	FObjectArray& FObjectArray::Get()
	{
		// Never destroyed: objects may still be released by static destructors at exit.
		static FObjectArray* Instance = new FObjectArray();
		return *Instance;
	}

	int32 FObjectArray::Add(UObject* Object)
	{
		std::lock_guard<std::recursive_mutex> Lock(Mutex);
		int32 Index;
		if (!FreeSlots.empty())
		{
			// The slot freed last is reused first. If slot 5 had serial 9 and is handed out again
			// with serial 12, an old handle (5, 9) no longer resolves.
			Index = FreeSlots.back();
			FreeSlots.pop_back();
		}
		else
		{
			Index = static_cast<int32>(Slots.size());
			Slots.emplace_back();
		}
		// Taken after emplace_back, which can move the vector's storage. Holds isn't set here
		// because a new slot and one cleared by Remove both hold -1.
		FObjectSlot& Slot = Slots[Index];
		Slot.Object = Object;
		Slot.SerialNumber = NextSerial++;
		Slot.bGarbage = false;
		Slot.bRooted = false;
		++LiveCount;
		return Index;
	}

	void FObjectArray::Remove(int32 Index)
	{
		std::lock_guard<std::recursive_mutex> Lock(Mutex);
		if (Index < 0 || Index >= static_cast<int32>(Slots.size()) || Slots[Index].Object == nullptr)
		{
			return;
		}
		// The counters are corrected from the slot's old state, so this has to come before the
		// slot is overwritten.
		GarbageCount -= Slots[Index].bGarbage ? 1 : 0;
		UnheldCount -= Slots[Index].Holds == 0 ? 1 : 0;
		LetGoFunctions.erase(Index);
		// Puts the serial back to 0, which a null weak handle also carries; serials handed out
		// start at 1.
		Slots[Index] = FObjectSlot();
		FreeSlots.push_back(Index);
		--LiveCount;
	}

	UObject* FObjectArray::Resolve(int32 Index, int32 Serial, bool bEvenIfGarbage)
	{
		std::lock_guard<std::recursive_mutex> Lock(Mutex);
		if (Index < 0 || Index >= static_cast<int32>(Slots.size()))
		{
			return nullptr;
		}
		const FObjectSlot& Slot = Slots[Index];
		if (Slot.Object == nullptr || Slot.SerialNumber != Serial || (Slot.bGarbage && !bEvenIfGarbage))
		{
			return nullptr;
		}
		return Slot.Object;
	}

	int32 FObjectArray::SerialOf(int32 Index)
	{
		std::lock_guard<std::recursive_mutex> Lock(Mutex);
		return (Index >= 0 && Index < static_cast<int32>(Slots.size())) ? Slots[Index].SerialNumber : 0;
	}

	void FObjectArray::SetGarbage(int32 Index, bool bGarbage)
	{
		std::lock_guard<std::recursive_mutex> Lock(Mutex);
		// Acts on a real change alone, so marking an object twice doesn't count it twice in
		// GarbageCount.
		if (Index >= 0 && Index < static_cast<int32>(Slots.size()) && Slots[Index].Object != nullptr && Slots[Index].bGarbage != bGarbage)
		{
			Slots[Index].bGarbage = bGarbage;
			GarbageCount += bGarbage ? 1 : -1;
		}
	}

	bool FObjectArray::IsGarbage(int32 Index)
	{
		std::lock_guard<std::recursive_mutex> Lock(Mutex);
		return Index >= 0 && Index < static_cast<int32>(Slots.size()) && Slots[Index].bGarbage;
	}

	void FObjectArray::SetRooted(int32 Index, bool bRooted)
	{
		std::lock_guard<std::recursive_mutex> Lock(Mutex);
		if (Index >= 0 && Index < static_cast<int32>(Slots.size()))
		{
			Slots[Index].bRooted = bRooted;
		}
	}

	bool FObjectArray::IsRooted(int32 Index)
	{
		std::lock_guard<std::recursive_mutex> Lock(Mutex);
		return Index >= 0 && Index < static_cast<int32>(Slots.size()) && Slots[Index].bRooted;
	}

	bool FObjectArray::Adopt(int32 Index, TFunction<void(UObject&)> OnLetGo)
	{
		std::lock_guard<std::recursive_mutex> Lock(Mutex);
		if (Index < 0 || Index >= static_cast<int32>(Slots.size()) || Slots[Index].Object == nullptr || Slots[Index].bGarbage)
		{
			return false;
		}
		FObjectSlot& Slot = Slots[Index];
		// Adopting again keeps the holds already counted and at most replaces the let-go function.
		// A first adoption starts with no holds, so the object counts as unheld until AddHold is
		// called.
		if (Slot.Holds < 0)
		{
			Slot.Holds = 0;
			++UnheldCount;
		}
		if (OnLetGo)
		{
			LetGoFunctions[Index] = MoveTemp(OnLetGo);
		}
		return true;
	}

	bool FObjectArray::AddHold(int32 Index, int32 Serial)
	{
		std::lock_guard<std::recursive_mutex> Lock(Mutex);
		if (Index < 0 || Index >= static_cast<int32>(Slots.size()))
		{
			return false;
		}
		FObjectSlot& Slot = Slots[Index];
		if (Slot.Object == nullptr || Slot.SerialNumber != Serial || Slot.bGarbage || Slot.Holds < 0)
		{
			return false;
		}
		// The first hold takes the object off the unheld count; later ones change just Holds.
		UnheldCount -= Slot.Holds == 0 ? 1 : 0;
		++Slot.Holds;
		return true;
	}

	bool FObjectArray::RemoveHold(int32 Index, int32 Serial)
	{
		std::lock_guard<std::recursive_mutex> Lock(Mutex);
		if (Index < 0 || Index >= static_cast<int32>(Slots.size()))
		{
			return false;
		}
		FObjectSlot& Slot = Slots[Index];
		// Unlike AddHold, this accepts a garbage object, so holds taken before it was marked can
		// still be given back.
		if (Slot.Object == nullptr || Slot.SerialNumber != Serial || Slot.Holds <= 0)
		{
			return false;
		}
		if (--Slot.Holds == 0)
		{
			++UnheldCount;
			return true;
		}
		return false;
	}

	bool FObjectArray::TakeUnheld(int32 Index, int32 Serial, UObject*& OutObject, TFunction<void(UObject&)>& OutLetGo)
	{
		std::lock_guard<std::recursive_mutex> Lock(Mutex);
		if (Index < 0 || Index >= static_cast<int32>(Slots.size()))
		{
			return false;
		}
		FObjectSlot& Slot = Slots[Index];
		if (Slot.Object == nullptr || Slot.SerialNumber != Serial || Slot.Holds != 0)
		{
			return false;
		}
		// Ending the adoption under the lock means a second call for the same pair fails, so the
		// let-go function is handed out once.
		Slot.Holds = -1;
		--UnheldCount;
		if (!Slot.bGarbage)
		{
			Slot.bGarbage = true;
			++GarbageCount;
		}
		OutObject = Slot.Object;
		const auto Found = LetGoFunctions.find(Index);
		if (Found != LetGoFunctions.end())
		{
			// Moved out rather than called here, so that the caller can run it after the lock is
			// released.
			OutLetGo = MoveTemp(Found->second);
			LetGoFunctions.erase(Found);
		}
		return true;
	}

	std::vector<std::pair<int32, int32>> FObjectArray::UnheldSlots()
	{
		std::lock_guard<std::recursive_mutex> Lock(Mutex);
		std::vector<std::pair<int32, int32>> Found;
		// Spares the walk over the slots when there is nothing to find.
		if (UnheldCount == 0)
		{
			return Found;
		}
		for (int32 Index = 0; Index < static_cast<int32>(Slots.size()); ++Index)
		{
			if (Slots[Index].Object != nullptr && Slots[Index].Holds == 0)
			{
				// The serial goes along because the slot may be freed and reused before the caller
				// gets to TakeUnheld, which then refuses the pair.
				Found.emplace_back(Index, Slots[Index].SerialNumber);
			}
		}
		return Found;
	}

	int32 FObjectArray::NumUnheld()
	{
		std::lock_guard<std::recursive_mutex> Lock(Mutex);
		return UnheldCount;
	}

	int32 FObjectArray::HoldsOf(int32 Index)
	{
		std::lock_guard<std::recursive_mutex> Lock(Mutex);
		return Index >= 0 && Index < static_cast<int32>(Slots.size()) && Slots[Index].Object != nullptr ? Slots[Index].Holds : -1;
	}

	void FObjectArray::AddName(const UObject* Outer, FName Name, UObject* Object)
	{
		std::lock_guard<std::recursive_mutex> Lock(Mutex);
		Names.emplace(FNameKey{Outer, Name}, Object);
	}

	void FObjectArray::RemoveName(const UObject* Outer, FName Name, UObject* Object)
	{
		std::lock_guard<std::recursive_mutex> Lock(Mutex);
		// Several objects can share an outer and name, so the entry to erase is picked by its
		// object pointer.
		auto Range = Names.equal_range(FNameKey{Outer, Name});
		for (auto It = Range.first; It != Range.second; ++It)
		{
			if (It->second == Object)
			{
				Names.erase(It);
				return;
			}
		}
	}

	UObject* FObjectArray::FindByName(const UObject* Outer, FName Name)
	{
		std::lock_guard<std::recursive_mutex> Lock(Mutex);
		auto Range = Names.equal_range(FNameKey{Outer, Name});
		for (auto It = Range.first; It != Range.second; ++It)
		{
			return It->second;
		}
		return nullptr;
	}

	std::vector<UObject*> FObjectArray::Snapshot()
	{
		// The caller gets a copy it can walk while the table changes, but the copy doesn't keep
		// the objects alive.
		std::lock_guard<std::recursive_mutex> Lock(Mutex);
		std::vector<UObject*> Result;
		Result.reserve(LiveCount);
		for (const FObjectSlot& Slot : Slots)
		{
			if (Slot.Object != nullptr)
			{
				Result.push_back(Slot.Object);
			}
		}
		return Result;
	}

	int32 FObjectArray::Num()
	{
		std::lock_guard<std::recursive_mutex> Lock(Mutex);
		return LiveCount;
	}

	int32 FObjectArray::NumGarbage()
	{
		std::lock_guard<std::recursive_mutex> Lock(Mutex);
		return GarbageCount;
	}

	UObject* ResolveWeakObject(int32 Index, int32 SerialNumber, bool bEvenIfGarbage)
	{
		return FObjectArray::Get().Resolve(Index, SerialNumber, bEvenIfGarbage);
	}

	void MakeWeakObjectHandle(const UObject* Object, int32& OutIndex, int32& OutSerialNumber)
	{
		// A negative id means that the object has no slot. The handle (-1, 0) made here is turned
		// down by the range check in Resolve.
		if (Object == nullptr || Object->GetUniqueID() < 0)
		{
			OutIndex = -1;
			OutSerialNumber = 0;
			return;
		}
		OutIndex = Object->GetUniqueID();
		OutSerialNumber = FObjectArray::Get().SerialOf(OutIndex);
	}
}
