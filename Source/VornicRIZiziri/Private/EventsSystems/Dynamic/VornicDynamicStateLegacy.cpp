/*
 * Fires a legacy state's true or false output, each time with a fresh execution context.
 */
#include "EventsSystems/Dynamic/VornicDynamicStateLegacy.h"

UVornicDynamicStateLegacy::UVornicDynamicStateLegacy()
{
	StateOutputIndex = 2;
}

void UVornicDynamicStateLegacy::FireEdgeOutput(bool bValue)
{
	FVornicDynamicOutputPort* Port = GetOutputPort(bValue ? TrueOutputIndex : FalseOutputIndex);
	if (!Port)
	{
		// Without the chosen port the edge is dropped before a context is built.
		return;
	}
	const FVornicExecutionContextPtr Context = MakeShared<FVornicExecutionContext, ESPMode::ThreadSafe>(this);
	Context->NodeData.Add(NodeGUID, TArray<FVornicDynamicDataPtr>{Port->Data});
	Port->ExecuteDelegate.Broadcast(Context);
}
