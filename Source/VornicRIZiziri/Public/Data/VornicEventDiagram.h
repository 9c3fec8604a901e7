// One event diagram of a package as the reader hands it over: its key, name and the keys of its nodes.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"

struct FVornicEventDiagram
{
	FVornicGUID DiagramGUID;
	FString Name;
	TArray<FVornicGUID> NodeGuids;
};
