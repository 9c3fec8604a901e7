#include "UObject/ObjectHold.h"

#include "HAL/GameThread.h"
#include "ObjectArray.h"
#include "UObject/UObjectGlobals.h"

using UE::CoreUObject::Private::FObjectArray;

namespace
{
	// Marks the adopted object in the slot if nothing holds it, then runs its let-go function.
	void LetGo(int32 Index, int32 Serial)
	{
		UObject* Object = nullptr;
		TFunction<void(UObject&)> OnLetGo;
		if (FObjectArray::Get().TakeUnheld(Index, Serial, Object, OnLetGo) && OnLetGo)
		{
			OnLetGo(*Object);
		}
	}
}

void AdoptHeldObject(UObject* Object, TFunction<void(UObject&)> OnLetGo)
{
	if (Object != nullptr)
	{
		FObjectArray::Get().Adopt(Object->GetUniqueID(), MoveTemp(OnLetGo));
	}
}

bool IsHeldObject(const UObject* Object)
{
	return Object != nullptr && FObjectArray::Get().HoldsOf(Object->GetUniqueID()) >= 0;
}

int32 GetObjectHolds(const UObject* Object)
{
	return Object ? FMath::Max(FObjectArray::Get().HoldsOf(Object->GetUniqueID()), 0) : 0;
}

void UE::CoreUObject::Private::LetGoUnheldObjects()
{
	// Letting one go can release the holds it had on others: those go in the same pass.
	for (std::vector<std::pair<int32, int32>> Unheld = FObjectArray::Get().UnheldSlots(); !Unheld.empty(); Unheld = FObjectArray::Get().UnheldSlots())
	{
		for (const auto& [Index, Serial] : Unheld)
		{
			LetGo(Index, Serial);
		}
	}
}

void FObjectHold::Take(const UObject* Object)
{
	Weak = Object;
	bCounted = Object != nullptr && FObjectArray::Get().AddHold(Weak.ObjectIndex, Weak.ObjectSerialNumber);
}

FObjectHold::FObjectHold(const FObjectHold& Other)
{
	Weak = Other.Weak;
	bCounted = Other.bCounted && FObjectArray::Get().AddHold(Weak.ObjectIndex, Weak.ObjectSerialNumber);
}

FObjectHold::FObjectHold(FObjectHold&& Other) : Weak(Other.Weak), bCounted(Other.bCounted)
{
	Other.Weak.Reset();
	Other.bCounted = false;
}

FObjectHold& FObjectHold::operator=(const FObjectHold& Other)
{
	if (this != &Other)
	{
		FObjectHold Copy(Other);
		*this = MoveTemp(Copy);
	}
	return *this;
}

FObjectHold& FObjectHold::operator=(FObjectHold&& Other)
{
	if (this != &Other)
	{
		Reset();
		Weak = Other.Weak;
		bCounted = Other.bCounted;
		Other.Weak.Reset();
		Other.bCounted = false;
	}
	return *this;
}

FObjectHold& FObjectHold::operator=(const UObject* Object)
{
	FObjectHold Made(Object);
	return *this = MoveTemp(Made);
}

void FObjectHold::Reset()
{
	const FWeakObjectPtr Was = Weak;
	const bool bWasCounted = bCounted;
	Weak.Reset();
	bCounted = false;
	// The last hold let go on the game thread outside a collection lets the object go at once;
	// elsewhere it waits for the next collection, which runs on the game thread.
	if (bWasCounted && FObjectArray::Get().RemoveHold(Was.ObjectIndex, Was.ObjectSerialNumber) && IsInGameThread() && !IsGarbageCollecting())
	{
		LetGo(Was.ObjectIndex, Was.ObjectSerialNumber);
	}
}
