/*
 * Watches the disassembled condition of a node through VornicAssemblyWatch, in the same shape as
 * the assembled state but with its own kind and handlers.
 */
#include "EventsSystems/Dynamic/VornicDynamicStateNodeDisassembledLegacy.h"

#include "VornicAssemblyWatch.h"

using VornicAssemblyWatch::EKind;

void UVornicDynamicStateNodeDisassembledLegacy::FinalizeLoad()
{
	Super::FinalizeLoad();
}

void UVornicDynamicStateNodeDisassembledLegacy::StaticPass()
{
	Super::StaticPass();
	// This state has its own pair of notices and is not derived by negating the assembled state,
	// so true here means that OnNodeDisassembled was called.
	VornicAssemblyWatch::StaticPass(*this, EKind::Disassembled, &ThisClass::OnNodeDisassembled, &ThisClass::OnNodeNotDisassembled);
}

void UVornicDynamicStateNodeDisassembledLegacy::LivePass()
{
	Super::LivePass();
	VornicAssemblyWatch::LivePass(*this, EKind::Disassembled);
}

void UVornicDynamicStateNodeDisassembledLegacy::OnNodeDisassembled(AVornicTransformNode* Node)
{
	VornicAssemblyWatch::OnNotice(*this, Node, true);
}

void UVornicDynamicStateNodeDisassembledLegacy::OnNodeNotDisassembled(AVornicTransformNode* Node)
{
	VornicAssemblyWatch::OnNotice(*this, Node, false);
}

bool UVornicDynamicStateNodeDisassembledLegacy::ResolveInitialValue() const
{
	return VornicAssemblyWatch::ResolveInitialValue(EKind::Disassembled, WatchedNode.Get(), EventManager);
}
