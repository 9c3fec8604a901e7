/*
 * Resolves the data that flows between the ports of connected graph nodes. Loading marks which
 * inputs are connected, and the dynamicity pass then classes each port by walking up to its
 * sources. Later steps build on those classes: the static pass fills ports whose data is fixed,
 * the pre-live pass links change notifications from port to port, and dynamic data is pulled from
 * the sources during a run. Static and live resolution call into the source node, so running flags
 * guard against cycles.
 */
#include "EventsSystems/Dynamic/VornicDynamicNode.h"

#include "Engine/World.h"
#include "EventsSystems/Dynamic/VornicDynamicConnection.h"
#include "EventsSystems/VornicEventManager.h"
#include "System/VornicViewerGameState.h"

namespace
{
	bool IsLiveObject(const UObject* Object)
	{
		return IsValid(Object) && !Object->IsBeingDestroyed();
	}
}

void UVornicDynamicNode::FinalizeLoad()
{
	const UWorld* World = GetWorld();
	GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (GameState)
	{
		Data = GameState->GetVornicData();
		QueryManager = GameState->VornicQueryManagerInstance;
		UserQueryManager = GameState->VornicUserQueryManagerInstance;
		EventManager = GameState->EventManagerActor;
		AssemblySystemsManager = GameState->VornicAssemblySystemsManagerInstance;
		if (IsValid(EventManager))
		{
			LuaManager = EventManager->LuaManager;
			LuaExecutionManager = EventManager->LuaExecutionManager;
		}
	}
	for (int32 Index = 0; Index < InputPorts.Num(); ++Index)
	{
		if (InputPorts[Index])
		{
			// The later passes trust this flag, so connections must be in place before loading is
			// finalised.
			InputPorts[Index]->bConnected = GetInputConnection(Index) != nullptr;
		}
	}
}

void UVornicDynamicNode::PreDynamicityPass()
{
	// A null port counts as invalid, just like one that is marked so.
	bHasInvalidInputPort = InputPorts.ContainsByPredicate([](const FVornicDynamicInputPortPtr& Port) { return !Port || !Port->bValid; });
	bHasInvalidOutputPort = OutputPorts.ContainsByPredicate([](const FVornicDynamicOutputPortPtr& Port) { return !Port || !Port->bValid; });
}

void UVornicDynamicNode::DynamicityPass()
{
	if (bDynamicityPassDone || bDynamicityPassRunning)
	{
		return;
	}
	// Seen by nodes further up that lead back here. If A reads from B and B from A, A's pass
	// starts B's, B finds A still running and marks its own input Invalid, and both passes finish.
	bDynamicityPassRunning = true;
	for (int32 Index = 0; Index < InputPorts.Num(); ++Index)
	{
		FVornicDynamicInputPort* Port = GetInputPort(Index);
		if (!Port)
		{
			continue;
		}
		if (!Port->bConnected)
		{
			// An unconnected input has only the data stored on the port itself.
			Port->Dynamicity = EPortDynamicity::Static;
			continue;
		}
		const UVornicDynamicConnection* Connection = GetInputConnection(Index);
		UVornicDynamicNode* Source = Connection ? Connection->SourceNode.Get() : nullptr;
		if (!IsLiveObject(Source) || Source->bDynamicityPassRunning)
		{
			// A missing source, or one whose own pass is still waiting on this node (a cycle).
			Port->Dynamicity = EPortDynamicity::Invalid;
			continue;
		}
		// The source must be classed before its output is read. Its done flag makes this cheap
		// when several nodes share one source.
		Source->DynamicityPass();
		Port->Dynamicity = Source->GetOutputPortDataDynamicity(Connection->SourceOutputIndex);
	}
	for (const FVornicDynamicOutputPortPtr& Output : OutputPorts)
	{
		// Only outputs that pass an input through are derived here; the rest keep the dynamicity
		// they already have.
		if (Output && Output->DataSource == EPortDataSource::Input)
		{
			const FVornicDynamicInputPort* Input = GetInputPort(Output->SourceIndex);
			if (!Input)
			{
				Output->Dynamicity = EPortDynamicity::Invalid;
			}
			else
			{
				// Slicing overrides the input's own class: even a Static input gives a Dynamic
				// output.
				Output->Dynamicity = Input->AggregationPolicy == EPortAggregation::Slice ? EPortDynamicity::Dynamic : Input->Dynamicity;
			}
		}
	}
	bDynamicityPassRunning = false;
	bDynamicityPassDone = true;
}

EPortDynamicity UVornicDynamicNode::GetOutputPortDataDynamicity(int32 PortIndex)
{
	FVornicDynamicOutputPort* Output = GetOutputPort(PortIndex);
	if (!Output)
	{
		return EPortDynamicity::Invalid;
	}
	if (Output->DataSource != EPortDataSource::Input)
	{
		return Output->Dynamicity;
	}
	const FVornicDynamicInputPort* Input = GetInputPort(Output->SourceIndex);
	if (!Input)
	{
		return EPortDynamicity::Invalid;
	}
	// Same rule as in the dynamicity pass, worked out from the input again so that the answer does
	// not depend on the output having been updated.
	if (Input->AggregationPolicy == EPortAggregation::Slice)
	{
		Output->Dynamicity = EPortDynamicity::Dynamic;
		return EPortDynamicity::Dynamic;
	}
	return Input->Dynamicity;
}

void UVornicDynamicNode::StaticPass()
{
	if (bStaticPassDone || bStaticPassRunning)
	{
		return;
	}
	// Resolving an input can run the source's static pass, which in a cycle comes back here; the
	// flag ends that recursion.
	bStaticPassRunning = true;
	for (int32 Index = 0; Index < InputPorts.Num(); ++Index)
	{
		FVornicDynamicInputPort* Port = GetInputPort(Index);
		// Unconnected inputs are left out, so the data stored on them is kept.
		if (Port && Port->Dynamicity == EPortDynamicity::Static && Port->bConnected)
		{
			Port->Data = ResolveInputPortConnectedStaticData(Index);
		}
	}
	for (const FVornicDynamicOutputPortPtr& Output : OutputPorts)
	{
		// An output that already has data keeps it.
		if (Output && Output->Dynamicity == EPortDynamicity::Static && !Output->Data && Output->DataSource == EPortDataSource::Input)
		{
			Output->Data = ResolveInputPortStaticData(Output->SourceIndex);
		}
	}
	bStaticPassRunning = false;
	bStaticPassDone = true;
}

UVornicDynamicNode* UVornicDynamicNode::GetConnectedSource(int32 InputIndex, int32& OutSourceOutputIndex) const
{
	const FVornicDynamicInputPort* Port = GetInputPort(InputIndex);
	const UVornicDynamicConnection* Connection = GetInputConnection(InputIndex);
	UVornicDynamicNode* Source = Connection ? Connection->SourceNode.Get() : nullptr;
	if (!Port || !Port->bConnected || !IsLiveObject(Source) || !Source->GetOutputPort(Connection->SourceOutputIndex))
	{
		return nullptr;
	}
	// Written only on success; on a null return the caller's index is unchanged.
	OutSourceOutputIndex = Connection->SourceOutputIndex;
	return Source;
}

FVornicDynamicDataPtr UVornicDynamicNode::ResolveInputPortConnectedStaticData(int32 InputIndex)
{
	int32 SourceIndex = -1;
	UVornicDynamicNode* Source = GetConnectedSource(InputIndex, SourceIndex);
	FVornicDynamicOutputPort* Output = Source ? Source->GetOutputPort(SourceIndex) : nullptr;
	if (!Output || Output->Dynamicity != EPortDynamicity::Static)
	{
		return nullptr;
	}
	// Runs the source's pass on demand, so nodes need not be visited in graph order. The data can
	// still be null afterwards.
	if (!Output->Data)
	{
		Source->StaticPass();
	}
	// Indexing without a check is sound here, because GetConnectedSource returns null when the
	// input port is missing.
	return VornicCoerceDataToPortType(InputPorts[InputIndex]->Type, Output->Data);
}

FVornicDynamicDataPtr UVornicDynamicNode::ResolveInputPortStaticData(int32 InputIndex)
{
	const FVornicDynamicInputPort* Port = GetInputPort(InputIndex);
	if (!Port)
	{
		return nullptr;
	}
	return Port->bConnected ? ResolveInputPortConnectedStaticData(InputIndex) : Port->Data;
}

// Returns what is stored and resolves nothing, so a connected input has its value here only once
// the static pass has filled it.
FVornicDynamicDataPtr UVornicDynamicNode::GetInputPortStaticData(int32 InputIndex) const
{
	const FVornicDynamicInputPort* Port = GetInputPort(InputIndex);
	return Port ? Port->Data : nullptr;
}

// Links the live ports into a chain: a source's output notifies this node's input, and that input
// notifies the outputs that pass it through, which in turn notify the next node. AddRaw keeps
// nothing alive, so the ports must exist for as long as these delegates can broadcast.
void UVornicDynamicNode::PreLivePass()
{
	for (const FVornicDynamicInputPortPtr& Input : InputPorts)
	{
		if (!Input || Input->Dynamicity != EPortDynamicity::Live)
		{
			continue;
		}
		const int32 Index = InputPorts.IndexOfByKey(Input);
		if (FVornicDynamicOutputPortPtr Output = GetConnectedOutputPort(Index))
		{
			Output->PreDataChangedDelegate.AddRaw(Input.Get(), &FVornicDynamicInputPort::OnPreDataChanged);
			Output->DataChangedDelegate.AddRaw(Input.Get(), &FVornicDynamicInputPort::OnDataChanged);
		}
	}
	for (const FVornicDynamicOutputPortPtr& Output : OutputPorts)
	{
		if (!Output || Output->Dynamicity != EPortDynamicity::Live || Output->DataSource != EPortDataSource::Input)
		{
			continue;
		}
		if (FVornicDynamicInputPort* Input = GetInputPort(Output->SourceIndex))
		{
			Input->PreDataChangedDelegate.AddRaw(Output.Get(), &FVornicDynamicOutputPort::OnPreDataChanged);
			Input->DataChangedDelegate.AddRaw(Output.Get(), &FVornicDynamicOutputPort::OnDataChanged);
		}
	}
}

void UVornicDynamicNode::LivePass()
{
	bLivePassDone = true;
}

FVornicDynamicDataPtr UVornicDynamicNode::ResolveInputPortConnectedLiveData(int32 InputIndex)
{
	int32 SourceIndex = -1;
	UVornicDynamicNode* Source = GetConnectedSource(InputIndex, SourceIndex);
	FVornicDynamicOutputPort* Output = Source ? Source->GetOutputPort(SourceIndex) : nullptr;
	if (!Output || Output->Dynamicity != EPortDynamicity::Live)
	{
		return nullptr;
	}
	// The caller sets the running flag around the pass, so overrides of LivePass need not guard
	// against cycles themselves. When the source is already running, its present data is used.
	// bLivePassDone is not consulted, so each resolve runs the source's pass again.
	if (!Source->bLivePassRunning)
	{
		Source->bLivePassRunning = true;
		Source->LivePass();
		Source->bLivePassRunning = false;
	}
	return VornicCoerceDataToPortType(InputPorts[InputIndex]->Type, Output->Data);
}

FVornicDynamicDataPtr UVornicDynamicNode::ResolveInputPortLiveData(int32 InputIndex)
{
	const FVornicDynamicInputPort* Port = GetInputPort(InputIndex);
	if (!Port)
	{
		return nullptr;
	}
	return Port->bConnected ? ResolveInputPortConnectedLiveData(InputIndex) : Port->Data;
}

// Hands out the shared pointer itself, where GetOutputPort gives a raw one.
FVornicDynamicOutputPortPtr UVornicDynamicNode::GetConnectedOutputPort(int32 InputIndex) const
{
	if (!GetInputPort(InputIndex))
	{
		return nullptr;
	}
	const UVornicDynamicConnection* Connection = GetInputConnection(InputIndex);
	const UVornicDynamicNode* Source = Connection ? Connection->SourceNode.Get() : nullptr;
	if (!IsLiveObject(Source) || !Source->OutputPorts.IsValidIndex(Connection->SourceOutputIndex))
	{
		return nullptr;
	}
	return Source->OutputPorts[Connection->SourceOutputIndex];
}

FVornicDynamicDataPtr UVornicDynamicNode::GetInputPortDynamicData(int32 InputIndex, const FVornicExecutionContextPtr& Context)
{
	const FVornicDynamicInputPort* Port = GetInputPort(InputIndex);
	const UVornicDynamicConnection* Connection = GetInputConnection(InputIndex);
	UVornicDynamicNode* Source = Connection ? Connection->SourceNode.Get() : nullptr;
	if (!Port || !Port->bConnected || !IsLiveObject(Source))
	{
		return nullptr;
	}
	// Pulls backwards through the graph: the source either returns what it recorded in this run or
	// works the value out now.
	return VornicCoerceDataToPortType(Port->Type, Source->GetOutputPortDynamicData(Connection->SourceOutputIndex, Context));
}

FVornicDynamicDataPtr UVornicDynamicNode::GetOutputPortDynamicData(int32 OutputIndex, const FVornicExecutionContextPtr& Context)
{
	if (Context)
	{
		if (const TArray<FVornicDynamicDataPtr>* Recorded = Context->NodeData.Find(NodeGUID))
		{
			// A node with a record in this context answers from it alone. An index beyond the
			// record gives null and is not resolved afresh, so readers see the values as they were
			// when the node ran.
			return Recorded->IsValidIndex(OutputIndex) ? (*Recorded)[OutputIndex] : nullptr;
		}
	}
	return ResolveOutputPortDynamicData(OutputIndex, Context);
}

// The base has nothing to compute; a node that works out its outputs on request overrides this.
FVornicDynamicDataPtr UVornicDynamicNode::ResolveOutputPortDynamicData(int32 /*PortIndex*/, const FVornicExecutionContextPtr& /*Context*/)
{
	return nullptr;
}

FVornicDynamicInputPort* UVornicDynamicNode::GetInputPort(int32 Index) const
{
	// Covers negative indexes as well, so a source index of -1 simply gives null.
	return InputPorts.IsValidIndex(Index) ? InputPorts[Index].Get() : nullptr;
}

FVornicDynamicOutputPort* UVornicDynamicNode::GetOutputPort(int32 Index) const
{
	return OutputPorts.IsValidIndex(Index) ? OutputPorts[Index].Get() : nullptr;
}

UVornicDynamicConnection* UVornicDynamicNode::GetInputConnection(int32 Index) const
{
	UVornicDynamicConnection* Connection = InputConnections.IsValidIndex(Index) ? InputConnections[Index] : nullptr;
	return IsLiveObject(Connection) ? Connection : nullptr;
}

TArray<FVornicDynamicDataPtr> UVornicDynamicNode::GetOutputPortValues() const
{
	TArray<FVornicDynamicDataPtr> Values;
	Values.Reserve(OutputPorts.Num());
	for (const FVornicDynamicOutputPortPtr& Output : OutputPorts)
	{
		// A missing port still adds a null entry, so that a value's position stays equal to its
		// output index.
		Values.Add(Output ? Output->Data : nullptr);
	}
	return Values;
}
