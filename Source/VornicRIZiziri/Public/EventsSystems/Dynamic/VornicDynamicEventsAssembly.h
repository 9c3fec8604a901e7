// Changes of target nodes' assembly state (input 1: a node or a query's nodes): each kind listens to
// one state query of the assembly systems manager and fires when a target node starts matching it.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/Dynamic/VornicDynamicEvent.h"
#include "VornicDynamicEventsAssembly.generated.h"

class AVornicTransformNode;
struct FVornicSceneNodeQuery;

// The shared behaviour of the kinds: the targets, followed from input 1, and the listening to the kind's
// state query while enabled.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventAssemblyState : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	void OnNodeAdded(AVornicTransformNode* Node);
	void OnNodeRemoved(AVornicTransformNode* Node);
	// A node started matching the state query.
	void OnStateReached(AVornicTransformNode* Node);

	TSet<FVornicGUID> TargetGuids;
	FDelegateHandle StateQueryHandle;

protected:
	// The assembly systems manager's query of the kind's state (none for the shared base).
	virtual TSharedPtr<FVornicSceneNodeQuery> GetStateQuery() const;
};

// "Node Assembled": a target node becomes assembled.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeAssembled : public UVornicDynamicEventAssemblyState
{
	GENERATED_BODY()

protected:
	TSharedPtr<FVornicSceneNodeQuery> GetStateQuery() const override;
};

// "Node Disassembled": a target node becomes disassembled.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeDisassembled : public UVornicDynamicEventAssemblyState
{
	GENERATED_BODY()

protected:
	TSharedPtr<FVornicSceneNodeQuery> GetStateQuery() const override;
};

// "Node Can be Assembled": a target node can now be assembled.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeCanAssemble : public UVornicDynamicEventAssemblyState
{
	GENERATED_BODY()

protected:
	TSharedPtr<FVornicSceneNodeQuery> GetStateQuery() const override;
};

// "Node Can Not be Assembled": a target node can no longer be assembled.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeCantAssemble : public UVornicDynamicEventAssemblyState
{
	GENERATED_BODY()

protected:
	TSharedPtr<FVornicSceneNodeQuery> GetStateQuery() const override;
};

// "Node Can be Disassembled": a target node can now be disassembled.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeCanDisassemble : public UVornicDynamicEventAssemblyState
{
	GENERATED_BODY()

protected:
	TSharedPtr<FVornicSceneNodeQuery> GetStateQuery() const override;
};

// "Node Can be Not Disassembled": a target node can no longer be disassembled.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeCantDisassemble : public UVornicDynamicEventAssemblyState
{
	GENERATED_BODY()

protected:
	TSharedPtr<FVornicSceneNodeQuery> GetStateQuery() const override;
};
