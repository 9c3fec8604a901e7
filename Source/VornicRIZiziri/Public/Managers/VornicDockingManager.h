// Records which docks accept which scene nodes, in both directions, so that the docks of a node can be
// found when a user grabs it. Docks register the nodes they accept when they begin play; the grab
// action reports every grab.
#pragma once

#include "CoreMinimal.h"
#include "Containers/Map.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicDockingManager.generated.h"

class AVornicTransformNode;
class UVornicActionDockComponent;

UCLASS()
class VORNICRIZIZIRI_API UVornicDockingManager : public UObject
{
	GENERATED_BODY()

public:
	// Records that the dock accepts the node (a pair registered twice is stored twice).
	void RegisterNodeWithDock(UVornicActionDockComponent* Dock, AVornicTransformNode* Node);
	// A grab of the node: every dock that accepts it is named once more in Docks.
	void NotifyGrab(AVornicTransformNode* Node);

	// The docks that accept the node, in registration order (docks that went are skipped).
	TArray<UVornicActionDockComponent*> DocksOfNode(const AVornicTransformNode* Node) const;
	// The nodes the dock accepts, in registration order.
	TArray<AVornicTransformNode*> NodesOfDock(const UVornicActionDockComponent* Dock) const;

	// The registered docks, held weakly (a dock whose node went is skipped). A dock is named once per
	// node it registered and once more per grab of such a node, so it may appear repeatedly.
	TArray<TWeakObjectPtr<UVornicActionDockComponent>> Docks;

	// The nodes each dock accepts and the docks that accept each node, in registration order, held
	// weakly (entries are never removed; lookups skip those that went).
	TMultiMap<TWeakObjectPtr<UVornicActionDockComponent>, TWeakObjectPtr<AVornicTransformNode>> DockToNodes;
	TMultiMap<TWeakObjectPtr<AVornicTransformNode>, TWeakObjectPtr<UVornicActionDockComponent>> NodeToDocks;
};
