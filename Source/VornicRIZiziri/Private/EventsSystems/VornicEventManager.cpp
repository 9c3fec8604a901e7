#include "EventsSystems/VornicEventManager.h"

#include "EventsSystems/EventsVariable.h"

AVornicEventManager::AVornicEventManager()
{
	bReplicates = true;
}

FVornicDynamicCustomEvent& AVornicEventManager::GetOrCreateDynamicCustomEvent(const FString& Name)
{
	TUniquePtr<FVornicDynamicCustomEvent>& Event = DynamicCustomEvents.FindOrAdd(Name);
	if (!Event)
	{
		Event = MakeUnique<FVornicDynamicCustomEvent>();
	}
	return *Event;
}

// Scene variables ---------------------------------------------------------------------------------

UEventsVariable* AVornicEventManager::GetVariableByGUID(const FVornicGUID& Guid) const
{
	UEventsVariable* const* Found = Variables.Find(Guid);
	return Found && IsValid(*Found) ? *Found : nullptr;
}

UEventsVariable* AVornicEventManager::GetVariableByName(const FString& Name) const
{
	for (const TPair<FVornicGUID, UEventsVariable*>& Entry : Variables)
	{
		if (IsValid(Entry.Value) && Entry.Value->VariableName.Equals(Name, ESearchCase::IgnoreCase))
		{
			return Entry.Value;
		}
	}
	return nullptr;
}

void AVornicEventManager::AddVariable(UEventsVariable* Variable)
{
	if (IsValid(Variable))
	{
		Variables.Add(Variable->VariableGUID, Variable);
	}
}
