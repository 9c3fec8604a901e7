// A connection of the dynamic event graph: from an output port of one node to an input port of
// another, both named by node key and port index.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "UObject/Object.h"
#include "VornicDynamicConnection.generated.h"

class UVornicDynamicNode;

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicConnection : public UObject
{
	GENERATED_BODY()

public:
	// Binds the connection to its nodes once every record was built; false when either is missing.
	virtual bool FinalizeLoad();

	UPROPERTY()
	FVornicGUID TargetNodeGUID;
	UPROPERTY()
	int32 TargetInputIndex = 0;
	UPROPERTY()
	FVornicGUID SourceNodeGUID;
	UPROPERTY()
	int32 SourceOutputIndex = 0;
	UVornicDynamicNode* TargetNode = nullptr;
	UVornicDynamicNode* SourceNode = nullptr;
};
