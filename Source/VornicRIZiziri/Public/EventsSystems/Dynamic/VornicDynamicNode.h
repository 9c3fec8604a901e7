// The base of every node of the dynamic event graph, and the plain source node. A node is made by
// the scene construction step with the scene's event manager as outer; it takes its key, names,
// script fields and typed ports from the diagram. After loading, the event manager runs the set-up
// passes over all nodes: they settle every port's dynamicity, resolve the fixed values and wire the
// propagation of live values. Within a run the node answers its ports' values for a context.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/Dynamic/VornicDynamicPorts.h"
#include "EventsSystems/Dynamic/VornicExecutionContext.h"
#include "UObject/Object.h"
#include "VornicDynamicNode.generated.h"

class AVornicEventManager;
class AVornicViewerGameState;
class UVornicAssemblySystemsManager;
class UVornicData;
class UVornicDynamicConnection;
class UVornicLuaExecutionManager;
class UVornicLuaManager;
class UVornicQueryManager;
class UVornicUserQueryManager;

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicNode : public UObject
{
	GENERATED_BODY()

public:
	// Caches the scene's services and marks the inputs that a connection feeds.
	virtual void FinalizeLoad();
	// Marks a node whose ports the diagram left invalid; such a node takes part in no later pass.
	virtual void PreDynamicityPass();
	// Settles each port's dynamicity, upstream nodes first.
	virtual void DynamicityPass();
	// Resolves the fixed values of static ports.
	virtual void StaticPass();
	// Wires the propagation of live values (registers again each time it runs).
	virtual void PreLivePass();
	// Computes live outputs (the base only marks the pass done).
	virtual void LivePass();
	// Starts the node's work when the scene starts (the base does nothing).
	virtual void BootUpPass() {}
	// The output's value for a run when no value was recorded for the node (the base has none).
	virtual FVornicDynamicDataPtr ResolveOutputPortDynamicData(int32 PortIndex, const FVornicExecutionContextPtr& Context);
	virtual EPortDynamicity GetOutputPortDataDynamicity(int32 PortIndex);

	// Port values; each may be none. Indices outside the port lists give none.
	FVornicDynamicDataPtr GetInputPortStaticData(int32 InputIndex) const;
	FVornicDynamicDataPtr ResolveInputPortStaticData(int32 InputIndex);
	FVornicDynamicDataPtr ResolveInputPortConnectedStaticData(int32 InputIndex);
	FVornicDynamicDataPtr ResolveInputPortLiveData(int32 InputIndex);
	FVornicDynamicDataPtr ResolveInputPortConnectedLiveData(int32 InputIndex);
	FVornicDynamicOutputPortPtr GetConnectedOutputPort(int32 InputIndex) const;
	FVornicDynamicDataPtr GetInputPortDynamicData(int32 InputIndex, const FVornicExecutionContextPtr& Context);
	FVornicDynamicDataPtr GetOutputPortDynamicData(int32 OutputIndex, const FVornicExecutionContextPtr& Context);

	// The port at an index, null outside the list.
	FVornicDynamicInputPort* GetInputPort(int32 Index) const;
	FVornicDynamicOutputPort* GetOutputPort(int32 Index) const;
	// The connection feeding an input when it is present and not being destroyed.
	UVornicDynamicConnection* GetInputConnection(int32 Index) const;
	// The current value of every output port, in port order (an output missing gives none).
	TArray<FVornicDynamicDataPtr> GetOutputPortValues() const;

	TArray<FVornicDynamicInputPortPtr> InputPorts;
	TArray<FVornicDynamicOutputPortPtr> OutputPorts;
	// Per input port the connection that feeds it, or none (not owning).
	TArray<UVornicDynamicConnection*> InputConnections;

	EDynamicNodeKind NodeKind = EDynamicNodeKind::Invalid;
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

	// The scene's services, cached by FinalizeLoad (not owning; they live as long as the game state).
	AVornicViewerGameState* GameState = nullptr;
	UVornicData* Data = nullptr;
	UVornicQueryManager* QueryManager = nullptr;
	UVornicUserQueryManager* UserQueryManager = nullptr;
	AVornicEventManager* EventManager = nullptr;
	UVornicAssemblySystemsManager* AssemblySystemsManager = nullptr;
	UVornicLuaManager* LuaManager = nullptr;
	UVornicLuaExecutionManager* LuaExecutionManager = nullptr;

	bool bDynamicityPassDone = false;
	bool bStaticPassDone = false;
	bool bLivePassDone = false;
	bool bHasInvalidInputPort = false;
	bool bHasInvalidOutputPort = false;

protected:
	// Set while the node's own pass runs: a pass that reaches the node again through a cycle of
	// connections stops there (the cycle's inputs resolve to Invalid).
	bool bDynamicityPassRunning = false;
	bool bStaticPassRunning = false;
	bool bLivePassRunning = false;

	// The source node and output of a connected input, when all of them exist.
	UVornicDynamicNode* GetConnectedSource(int32 InputIndex, int32& OutSourceOutputIndex) const;
};

// The source of a graph's values (kind "source").
UCLASS()
class VORNICRIZIZIRI_API UVornicSourceDynamicNode : public UVornicDynamicNode
{
	GENERATED_BODY()
};
