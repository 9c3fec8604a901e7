/*
 * Watches the assembled condition of a node through VornicAssemblyWatch: the static pass hands
 * over two handlers, and each turns its notice into a plain true or false.
 */
#include "EventsSystems/Dynamic/VornicDynamicStateNodeAssembledLegacy.h"

#include "VornicAssemblyWatch.h"

using VornicAssemblyWatch::EKind;

void UVornicDynamicStateNodeAssembledLegacy::FinalizeLoad()
{
	Super::FinalizeLoad();
}

void UVornicDynamicStateNodeAssembledLegacy::StaticPass()
{
	Super::StaticPass();
	VornicAssemblyWatch::StaticPass(*this, EKind::Assembled, &ThisClass::OnNodeAssembled, &ThisClass::OnNodeNotAssembled);
}

void UVornicDynamicStateNodeAssembledLegacy::LivePass()
{
	Super::LivePass();
	VornicAssemblyWatch::LivePass(*this, EKind::Assembled);
}

void UVornicDynamicStateNodeAssembledLegacy::OnNodeAssembled(AVornicTransformNode* Node)
{
	VornicAssemblyWatch::OnNotice(*this, Node, true);
}

void UVornicDynamicStateNodeAssembledLegacy::OnNodeNotAssembled(AVornicTransformNode* Node)
{
	VornicAssemblyWatch::OnNotice(*this, Node, false);
}

bool UVornicDynamicStateNodeAssembledLegacy::ResolveInitialValue() const
{
	// The kind must stay the same here and in both passes, or the starting value would describe
	// another condition than the notices do.
	return VornicAssemblyWatch::ResolveInitialValue(EKind::Assembled, WatchedNode.Get(), EventManager);
}
