/*
 * Watches whether a node can be disassembled, with VornicAssemblyWatch doing the work and this
 * class supplying the CanDisassemble kind and the two handlers.
 */
#include "EventsSystems/Dynamic/VornicDynamicStateNodeCanDisassembleLegacy.h"

#include "VornicAssemblyWatch.h"

using VornicAssemblyWatch::EKind;

void UVornicDynamicStateNodeCanDisassembleLegacy::FinalizeLoad()
{
	Super::FinalizeLoad();
}

void UVornicDynamicStateNodeCanDisassembleLegacy::StaticPass()
{
	Super::StaticPass();
	// OnNodeCanDisassemble stands for true and OnNodeCantDisassemble for false; both pass the
	// notifying node along, so OnNotice knows which node the notice is about.
	VornicAssemblyWatch::StaticPass(*this, EKind::CanDisassemble, &ThisClass::OnNodeCanDisassemble, &ThisClass::OnNodeCantDisassemble);
}

void UVornicDynamicStateNodeCanDisassembleLegacy::LivePass()
{
	Super::LivePass();
	VornicAssemblyWatch::LivePass(*this, EKind::CanDisassemble);
}

void UVornicDynamicStateNodeCanDisassembleLegacy::OnNodeCanDisassemble(AVornicTransformNode* Node)
{
	VornicAssemblyWatch::OnNotice(*this, Node, true);
}

void UVornicDynamicStateNodeCanDisassembleLegacy::OnNodeCantDisassemble(AVornicTransformNode* Node)
{
	VornicAssemblyWatch::OnNotice(*this, Node, false);
}

bool UVornicDynamicStateNodeCanDisassembleLegacy::ResolveInitialValue() const
{
	return VornicAssemblyWatch::ResolveInitialValue(EKind::CanDisassemble, WatchedNode.Get(), EventManager);
}
