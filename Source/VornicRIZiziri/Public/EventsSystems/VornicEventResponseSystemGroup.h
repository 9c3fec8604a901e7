// A group of legacy event-response systems; systems name their group by its GUID. A template group is
// instantiated for the nodes a scene-node query selects.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"

struct FEventResponseSystemGroup
{
	FString Name;
	FVornicGUID GroupGUID = FVornicGUID::InvalidGUID;
	bool bIsTemplate = false;
	FVornicGUID QueryGUID = FVornicGUID::InvalidGUID;
};
