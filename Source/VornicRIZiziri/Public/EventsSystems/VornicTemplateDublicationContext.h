// The key and name maps of one template instance while its systems, events, responses and
// variables are cloned.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"

class UEventsVariable;

struct VORNICRIZIZIRI_API FVornicTemplateDublicationContext
{
	// Old key to new key, filled while one instance is cloned.
	TMap<FVornicGUID, FVornicGUID> GuidMap;
	// Old variable name to the clone's name.
	TMap<FString, FString> NameMap;
	// The variables the template's events and responses declared before cloning.
	TSet<UEventsVariable*> Variables;
	FGuid GroupKey;
	FVornicGUID InstanceKey;

	// Raised by one for every instance made; variable clones carry it in their names.
	static int32 Counter;

	// The key's new key, or the key itself when it is not mapped.
	FVornicGUID ReplaceGUID(const FVornicGUID& Guid) const
	{
		const FVornicGUID* Found = GuidMap.Find(Guid);
		return Found ? *Found : Guid;
	}
};
