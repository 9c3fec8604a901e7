// Latent actions of a world.
#include "Engine/LatentActionManager.h"

#include "Framework/EngineLog.h"
#include "UObject/Class.h"

// The manager owns its actions. Those still pending are deleted here without an abort or destroyed
// notification.
FLatentActionManager::~FLatentActionManager()
{
	for (FEntry& Entry : Entries)
	{
		delete Entry.Action;
	}
	Entries.Empty();
}

// Takes ownership of NewAction. The same object and UUID may be added twice, so a caller that
// wants one action must ask FindExistingActionBase first.
void FLatentActionManager::AddNewAction(UObject* InActionObject, int32 UUID, FPendingLatentAction* NewAction)
{
	if (NewAction == nullptr)
	{
		return;
	}
	FEntry Entry;
	Entry.Object = InActionObject;
	// Kept as an identity to compare with, since the weak pointer yields null once the object is
	// gone.
	Entry.RawObject = InActionObject;
	Entry.UUID = UUID;
	Entry.Action = NewAction;
	Entries.Add(Entry);
}

FPendingLatentAction* FLatentActionManager::FindExistingActionBase(UObject* InActionObject, int32 UUID) const
{
	for (const FEntry& Entry : Entries)
	{
		// The weak pointer is tested as well because a new object may sit at the address of a
		// destroyed one.
		if (Entry.Action != nullptr && Entry.RawObject == InActionObject && Entry.UUID == UUID && Entry.Object.Get() != nullptr)
		{
			return Entry.Action;
		}
	}
	return nullptr;
}

// Needs a live object; entries of destroyed ones are cleared by TickEntries.
void FLatentActionManager::RemoveActionsForObject(TWeakObjectPtr<UObject> InObject)
{
	const UObject* Raw = InObject.Get();
	if (Raw == nullptr)
	{
		return;
	}
	for (FEntry& Entry : Entries)
	{
		if (Entry.RawObject == Raw && Entry.Action != nullptr)
		{
			FPendingLatentAction* Action = Entry.Action;
			// Cleared before the notification, so lookups made from it no longer find this action.
			Entry.Action = nullptr;
			Action->NotifyActionAborted();
			delete Action;
		}
	}
	Entries.RemoveAll([](const FEntry& E) { return E.Action == nullptr; });
}

int32 FLatentActionManager::GetNumActionsForObject(TWeakObjectPtr<UObject> InObject) const
{
	const UObject* Raw = InObject.Get();
	int32 Count = 0;
	for (const FEntry& Entry : Entries)
	{
		if (Raw != nullptr && Entry.RawObject == Raw && Entry.Action != nullptr)
		{
			++Count;
		}
	}
	return Count;
}

int32 FLatentActionManager::GetNumActions() const
{
	return Entries.Num();
}

// Must run once per frame before the ticking; objects still in the set are skipped by TickEntries.
void FLatentActionManager::BeginFrame()
{
	ProcessedThisFrame.Reset();
}

void FLatentActionManager::ProcessLatentActions(UObject* InObject, float DeltaTime)
{
	TickEntries(InObject, DeltaTime);
}

// Ticks one object's actions, or with null those of the objects not yet ticked this frame. If A
// was processed by itself, a later null pass skips A and ticks the rest.
void FLatentActionManager::TickEntries(const UObject* OnlyObject, float DeltaTime)
{
	if (OnlyObject != nullptr && ProcessedThisFrame.Contains(OnlyObject))
	{
		return;
	}
	// Actions added while this runs wait for the next frame.
	const int32 NumAtStart = Entries.Num();
	// Objects are marked as processed after the loop; marking them at once would make a null pass
	// skip an object's second action.
	TSet<const UObject*> Seen;
	for (int32 Index = 0; Index < NumAtStart && Index < Entries.Num(); ++Index)
	{
		FEntry& Entry = Entries[Index];
		if (Entry.Action == nullptr)
		{
			continue;
		}
		if (OnlyObject != nullptr && Entry.RawObject != OnlyObject)
		{
			continue;
		}
		if (OnlyObject == nullptr && ProcessedThisFrame.Contains(Entry.RawObject))
		{
			continue;
		}
		Seen.Add(Entry.RawObject);
		// The owner is gone, so the action is told and deleted without being updated.
		if (Entry.Object.Get() == nullptr)
		{
			FPendingLatentAction* Action = Entry.Action;
			Entry.Action = nullptr;
			Action->NotifyObjectDestroyed();
			delete Action;
			continue;
		}
		FLatentResponse Response(DeltaTime);
		Entry.Action->UpdateOperation(Response);
		for (const FLatentResponse::FExecutionInfo& Link : Response.LinksToExecute)
		{
			UObject* Target = Link.CallbackTarget.Get();
			if (Target == nullptr)
			{
				continue;
			}
			if (UFunction* Function = Target->FindFunction(Link.ExecutionFunction))
			{
				// Functions that take the link get it as their one int32 parameter.
				TArray<uint8> Parms;
				// A function without parameters still gets a four-byte buffer, but no link is
				// written to it.
				Parms.SetNumZeroed(FMath::Max<int32>(Function->ParmsSize, static_cast<int32>(sizeof(int32))));
				Function->InitializeParms(Parms.GetData());
				if (Function->ParmsSize >= static_cast<int32>(sizeof(int32)))
				{
					*reinterpret_cast<int32*>(Parms.GetData()) = Link.LinkID;
				}
				Target->ProcessEvent(Function, Parms.GetData());
				Function->DestroyParms(Parms.GetData());
			}
			else
			{
				UE_LOG(LogEngine, Warning, TEXT("Latent action target %s has no function %s"), *Target->GetName(), *Link.ExecutionFunction.ToString());
			}
		}
		// The entry array may have grown during the calls.
		FEntry& Current = Entries[Index];
		if (Response.bRemoveAction && Current.Action != nullptr)
		{
			FPendingLatentAction* Action = Current.Action;
			Current.Action = nullptr;
			// An action that finishes normally is deleted without an abort notification.
			delete Action;
		}
	}
	Entries.RemoveAll([](const FEntry& E) { return E.Action == nullptr; });
	if (OnlyObject != nullptr)
	{
		ProcessedThisFrame.Add(OnlyObject);
	}
	else
	{
		for (const UObject* Object : Seen)
		{
			ProcessedThisFrame.Add(Object);
		}
	}
}
