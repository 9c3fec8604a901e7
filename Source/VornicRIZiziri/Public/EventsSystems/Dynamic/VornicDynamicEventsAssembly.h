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
// state query while enabled. The six kinds derive from this one base rather than each from the event
// base, so that the one mechanism is not written six times; each binds its own named handler.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventAssemblyState : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	void OnNodeAdded(AVornicTransformNode* Node);
	void OnNodeRemoved(AVornicTransformNode* Node);
	// A node started matching the state query: fires when it is a target (the kinds' handlers).
	void OnStateReached(AVornicTransformNode* Node);

	TSet<FVornicGUID> TargetGuids;
	FDelegateHandle StateQueryHandle;

protected:
	// The assembly systems manager's query of the kind's state (none for the shared base).
	virtual TSharedPtr<FVornicSceneNodeQuery> GetStateQuery() const;
	// Binds the kind's handler to the state query's NodeAdded; the handle of the binding.
	virtual FDelegateHandle BindStateHandler(FVornicSceneNodeQuery& Query);
};

// "Node Assembled": a target node becomes assembled.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeAssembled : public UVornicDynamicEventAssemblyState
{
	GENERATED_BODY()

public:
	// Bound to the state query's NodeAdded while enabled.
	void OnNodeAssembled(AVornicTransformNode* Node);

protected:
	TSharedPtr<FVornicSceneNodeQuery> GetStateQuery() const override;
	FDelegateHandle BindStateHandler(FVornicSceneNodeQuery& Query) override;
};

// "Node Disassembled": a target node becomes disassembled.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeDisassembled : public UVornicDynamicEventAssemblyState
{
	GENERATED_BODY()

public:
	// Bound to the state query's NodeAdded while enabled.
	void OnNodeDisassembled(AVornicTransformNode* Node);

protected:
	TSharedPtr<FVornicSceneNodeQuery> GetStateQuery() const override;
	FDelegateHandle BindStateHandler(FVornicSceneNodeQuery& Query) override;
};

// "Node Can be Assembled": a target node can now be assembled.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeCanAssemble : public UVornicDynamicEventAssemblyState
{
	GENERATED_BODY()

public:
	// Bound to the state query's NodeAdded while enabled.
	void OnNodeCanAssemble(AVornicTransformNode* Node);

protected:
	TSharedPtr<FVornicSceneNodeQuery> GetStateQuery() const override;
	FDelegateHandle BindStateHandler(FVornicSceneNodeQuery& Query) override;
};

// "Node Can Not be Assembled": a target node can no longer be assembled.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeCantAssemble : public UVornicDynamicEventAssemblyState
{
	GENERATED_BODY()

public:
	// Bound to the state query's NodeAdded while enabled.
	void OnNodeCantAssemble(AVornicTransformNode* Node);

protected:
	TSharedPtr<FVornicSceneNodeQuery> GetStateQuery() const override;
	FDelegateHandle BindStateHandler(FVornicSceneNodeQuery& Query) override;
};

// "Node Can be Disassembled": a target node can now be disassembled.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeCanDisassemble : public UVornicDynamicEventAssemblyState
{
	GENERATED_BODY()

public:
	// Bound to the state query's NodeAdded while enabled.
	void OnNodeCanDisassemble(AVornicTransformNode* Node);

protected:
	TSharedPtr<FVornicSceneNodeQuery> GetStateQuery() const override;
	FDelegateHandle BindStateHandler(FVornicSceneNodeQuery& Query) override;
};

// "Node Can be Not Disassembled": a target node can no longer be disassembled.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeCantDisassemble : public UVornicDynamicEventAssemblyState
{
	GENERATED_BODY()

public:
	// Bound to the state query's NodeAdded while enabled.
	void OnNodeCantDisassemble(AVornicTransformNode* Node);

protected:
	TSharedPtr<FVornicSceneNodeQuery> GetStateQuery() const override;
	FDelegateHandle BindStateHandler(FVornicSceneNodeQuery& Query) override;
};
