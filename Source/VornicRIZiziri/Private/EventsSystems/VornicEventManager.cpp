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

void AVornicEventManager::AddVariable(UEventsVariable* Variable)
{
	if (IsValid(Variable))
	{
		Variables.Add(Variable->VariableGUID, Variable);
	}
}
