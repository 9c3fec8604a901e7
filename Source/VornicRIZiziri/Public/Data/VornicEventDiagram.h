// One event diagram of a package as the reader hands it over: its key, name, type (0 default, 1
// template, 2 dynamic), its raw JSON and the keys of its nodes.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"

struct FVornicEventDiagram
{
	FVornicGUID DiagramGUID;
	FString Name;
	TArray<FVornicGUID> NodeGuids;
	int32 DiagramType = 0;

	void SetRawJsonContent(FString Json) { RawJsonContent = MoveTemp(Json); }
	const FString& GetRawJsonContent() const { return RawJsonContent; }

private:
	FString RawJsonContent;
};
