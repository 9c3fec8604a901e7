/*
 * Watches whether a node can be assembled, using VornicAssemblyWatch with the CanAssemble kind for
 * the passes, the notices and the starting value.
 */
#include "EventsSystems/Dynamic/VornicDynamicStateNodeCanAssembleLegacy.h"

#include "VornicAssemblyWatch.h"

using VornicAssemblyWatch::EKind;

void UVornicDynamicStateNodeCanAssembleLegacy::FinalizeLoad()
{
	Super::FinalizeLoad();
}

void UVornicDynamicStateNodeCanAssembleLegacy::StaticPass()
{
	Super::StaticPass();
	// The handler order carries meaning: the first reports true to OnNotice and the second false,
	// so swapping them would invert the state.
	VornicAssemblyWatch::StaticPass(*this, EKind::CanAssemble, &ThisClass::OnNodeCanAssemble, &ThisClass::OnNodeCantAssemble);
}

void UVornicDynamicStateNodeCanAssembleLegacy::LivePass()
{
	Super::LivePass();
	VornicAssemblyWatch::LivePass(*this, EKind::CanAssemble);
}

void UVornicDynamicStateNodeCanAssembleLegacy::OnNodeCanAssemble(AVornicTransformNode* Node)
{
	VornicAssemblyWatch::OnNotice(*this, Node, true);
}

void UVornicDynamicStateNodeCanAssembleLegacy::OnNodeCantAssemble(AVornicTransformNode* Node)
{
	VornicAssemblyWatch::OnNotice(*this, Node, false);
}

bool UVornicDynamicStateNodeCanAssembleLegacy::ResolveInitialValue() const
{
	return VornicAssemblyWatch::ResolveInitialValue(EKind::CanAssemble, WatchedNode.Get(), EventManager);
}
