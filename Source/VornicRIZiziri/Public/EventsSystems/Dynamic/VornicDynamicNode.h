// The nodes of the dynamic event graph: the base every node derives from, the source node and the
// operators. A node is made by the scene reader with the scene's event manager as outer; it takes
// its key, names, script fields and typed ports from the document, and the event manager runs its
// set-up passes once the whole scene is read.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/Dynamic/VornicDynamicPorts.h"
#include "UObject/Object.h"
#include "VornicDynamicNode.generated.h"

class UVornicDynamicConnection;

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicNode : public UObject
{
	GENERATED_BODY()

public:
	// Second-pass initialisation after every record of the read was built.
	virtual void FinalizeLoad() { bLoadFinalized = true; }

	// The set-up passes, in the order the event manager runs them. The first marks a node whose
	// ports the document left invalid; such a node takes part in no later pass.
	virtual void PreDynamicityPass();
	virtual void DynamicityPass() {}
	virtual void StaticPass() {}
	virtual void PreLivePass() {}
	virtual void LivePass() {}
	virtual void BootUpPass() {}

	EDynamicNodeType NodeCategory = EDynamicNodeType::Invalid;
	UPROPERTY()
	FVornicGUID NodeGUID;
	UPROPERTY()
	FString NodeName;
	UPROPERTY()
	FString Script;
	UPROPERTY()
	FString ScriptFunctionName;
	UPROPERTY()
	bool bScriptControlExecution = false;
	TArray<FVornicDynamicInputPortPtr> InputPorts;
	TArray<FVornicDynamicOutputPortPtr> OutputPorts;
	// One entry per input port for the data that the graph's passes fill in.
	TArray<FVornicDynamicDataPtr> InputData;
	// The connection that feeds each input port (entries may be null).
	TArray<UVornicDynamicConnection*> InputConnections;

	bool bLoadFinalized = false;
	bool bHasInvalidInputPort = false;
	bool bHasInvalidOutputPort = false;
};

// The source of a graph's values (category "source").
UCLASS()
class VORNICRIZIZIRI_API UVornicSourceDynamicNode : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicOperatorNot : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicOperatorAnd : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicOperatorAndLegacy : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicOperatorOr : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicOperatorOrLegacy : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicOperatorConcatenateString : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicOperatorAdd : public UVornicDynamicNode
{
	GENERATED_BODY()
};
