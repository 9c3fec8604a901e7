// Changes of target nodes' assembly state (input 1: a node or a query's nodes): each kind listens to
// one state query of the assembly systems manager and fires when a target node starts matching it.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/Dynamic/VornicDynamicEvent.h"
#include "VornicDynamicEventsAssembly.generated.h"

class AVornicTransformNode;

// "Node Assembled": a target node becomes assembled.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeAssembled : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	void OnNodeAdded(AVornicTransformNode* Node);
	void OnNodeRemoved(AVornicTransformNode* Node);
	void OnNodeAssembled(AVornicTransformNode* Node);

	TSet<FVornicGUID> TargetGuids;
	FDelegateHandle StateQueryHandle;
};

// "Node Disassembled": a target node becomes disassembled.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeDisassembled : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	void OnNodeAdded(AVornicTransformNode* Node);
	void OnNodeRemoved(AVornicTransformNode* Node);
	void OnNodeDisassembled(AVornicTransformNode* Node);

	TSet<FVornicGUID> TargetGuids;
	FDelegateHandle StateQueryHandle;
};

// "Node Can be Assembled".
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeCanAssemble : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	void OnNodeAdded(AVornicTransformNode* Node);
	void OnNodeRemoved(AVornicTransformNode* Node);
	void OnNodeCanAssemble(AVornicTransformNode* Node);

	TSet<FVornicGUID> TargetGuids;
	FDelegateHandle StateQueryHandle;
};

// "Node Can Not be Assembled".
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeCantAssemble : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	void OnNodeAdded(AVornicTransformNode* Node);
	void OnNodeRemoved(AVornicTransformNode* Node);
	void OnNodeCantAssemble(AVornicTransformNode* Node);

	TSet<FVornicGUID> TargetGuids;
	FDelegateHandle StateQueryHandle;
};

// "Node Can be Disassembled".
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeCanDisassemble : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	void OnNodeAdded(AVornicTransformNode* Node);
	void OnNodeRemoved(AVornicTransformNode* Node);
	void OnNodeCanDisassemble(AVornicTransformNode* Node);

	TSet<FVornicGUID> TargetGuids;
	FDelegateHandle StateQueryHandle;
};

// "Node Can be Not Disassembled".
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeCantDisassemble : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	void OnNodeAdded(AVornicTransformNode* Node);
	void OnNodeRemoved(AVornicTransformNode* Node);
	void OnNodeCantDisassemble(AVornicTransformNode* Node);

	TSet<FVornicGUID> TargetGuids;
	FDelegateHandle StateQueryHandle;
};
