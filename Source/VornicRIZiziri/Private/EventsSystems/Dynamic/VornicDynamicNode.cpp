#include "EventsSystems/Dynamic/VornicDynamicNode.h"


void UVornicDynamicNode::PreDynamicityPass()
{
	bHasInvalidInputPort = InputPorts.ContainsByPredicate([](const FVornicDynamicInputPortPtr& Port) { return !Port || !Port->bValid; });
	bHasInvalidOutputPort = OutputPorts.ContainsByPredicate([](const FVornicDynamicOutputPortPtr& Port) { return !Port || !Port->bValid; });
}
