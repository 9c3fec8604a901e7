// One event diagram of a package as the reader hands it over: its key, name, type (0 default, 1
// template, 2 dynamic) and its JSON exactly as loaded. Writing it back re-keys the entity GUIDs the
// JSON names through the document writer's remap.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"

class FJsonObject;
enum class EDynamicPortDataType : uint8;
class UVornicPackage;

struct FVornicEventDiagram
{
	FVornicGUID Guid;
	FString Name;
	int32 Type = 0;
	FString RawJsonContent;

	void SetRawJsonContent(FString Json) { RawJsonContent = MoveTemp(Json); }

	// The JSON with every entity GUID it names re-keyed for the written document (the package's ID
	// makes the keys); text that does not parse is given back unchanged.
	FString GetFixedJsonContent(const UVornicPackage* Package) const;

	// The port type a dynamic diagram's "data_type" object names.
	static EDynamicPortDataType PortTypeFromJson2(const FJsonObject& DataType);

private:
	FString HandleDynamicDiagram(int32 PackageId) const;
	FString HandleLegacyDiagram(int32 PackageId) const;
};
