/*
 * Records which nodes belong to which docks and answers lookups in both directions. Registration
 * fills Docks and the two maps; the lookups leave out objects that are no longer valid, and a grab
 * adds the docks of the grabbed node to Docks again.
 */
#include "Managers/VornicDockingManager.h"

#include "Actions/VornicActionDockComponent.h"
#include "SceneNodes/VornicTransformNode.h"

void UVornicDockingManager::RegisterNodeWithDock(UVornicActionDockComponent* Dock, AVornicTransformNode* Node)
{
	if (!IsValid(Dock) || !IsValid(Node))
	{
		return;
	}
	Docks.Add(Dock);
	// Both maps are written together, so that the two lookups agree on the pairs.
	DockToNodes.Add(Dock, Node);
	NodeToDocks.Add(Node, Dock);
}

void UVornicDockingManager::NotifyGrab(AVornicTransformNode* Node)
{
	// A null node gives an empty list, so nothing happens.
	for (UVornicActionDockComponent* Dock : DocksOfNode(Node))
	{
		Docks.Add(Dock);
	}
}

TArray<UVornicActionDockComponent*> UVornicDockingManager::DocksOfNode(const AVornicTransformNode* Node) const
{
	TArray<UVornicActionDockComponent*> Out;
	if (!Node)
	{
		return Out;
	}
	TArray<TWeakObjectPtr<UVornicActionDockComponent>> Found;
	// The const_cast serves to build the lookup key; the node is not changed. The last argument
	// keeps the order of registration.
	NodeToDocks.MultiFind(TWeakObjectPtr<AVornicTransformNode>(const_cast<AVornicTransformNode*>(Node)), Found, true);
	for (const TWeakObjectPtr<UVornicActionDockComponent>& Dock : Found)
	{
		if (IsValid(Dock.Get()))
		{
			Out.Add(Dock.Get());
		}
	}
	return Out;
}

TArray<AVornicTransformNode*> UVornicDockingManager::NodesOfDock(const UVornicActionDockComponent* Dock) const
{
	TArray<AVornicTransformNode*> Out;
	if (!Dock)
	{
		return Out;
	}
	TArray<TWeakObjectPtr<AVornicTransformNode>> Found;
	DockToNodes.MultiFind(TWeakObjectPtr<UVornicActionDockComponent>(const_cast<UVornicActionDockComponent*>(Dock)), Found, true);
	for (const TWeakObjectPtr<AVornicTransformNode>& Node : Found)
	{
		if (IsValid(Node.Get()))
		{
			Out.Add(Node.Get());
		}
	}
	return Out;
}
