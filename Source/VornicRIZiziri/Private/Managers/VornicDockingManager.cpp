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
	Pairs.Add(FDockPair{Dock, Node});
}

void UVornicDockingManager::NotifyGrab(AVornicTransformNode* Node)
{
	for (UVornicActionDockComponent* Dock : DocksOfNode(Node))
	{
		Docks.Add(Dock);
	}
}

TArray<UVornicActionDockComponent*> UVornicDockingManager::DocksOfNode(const AVornicTransformNode* Node) const
{
	TArray<UVornicActionDockComponent*> Out;
	for (const FDockPair& Pair : Pairs)
	{
		UVornicActionDockComponent* Dock = Pair.Dock.Get();
		if (Node && Pair.Node.Get() == Node && IsValid(Dock))
		{
			Out.Add(Dock);
		}
	}
	return Out;
}

TArray<AVornicTransformNode*> UVornicDockingManager::NodesOfDock(const UVornicActionDockComponent* Dock) const
{
	TArray<AVornicTransformNode*> Out;
	for (const FDockPair& Pair : Pairs)
	{
		AVornicTransformNode* Node = Pair.Node.Get();
		if (Dock && Pair.Dock.Get() == Dock && IsValid(Node))
		{
			Out.Add(Node);
		}
	}
	return Out;
}
