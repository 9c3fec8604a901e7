// The legacy assembly states: whether one node of an assembly system is fully assembled, fully
// disassembled, can be assembled or can be disassembled. Each follows the assembly systems
// manager's shared query of its condition: the node entering the query's set publishes true and
// fires the true output, leaving it publishes false and fires the false output. The first value
// comes from the node's system and that system's starting state.
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicStateLegacy.h"
#include "VornicDynamicStateAssemblyLegacy.generated.h"

class AVornicTransformNode;
class FVornicSceneNodeQuery;

enum class EVornicAssemblyCondition : uint8
{
	Assembled,
	Disassembled,
	CanAssemble,
	CanDisassemble,
};

UCLASS(Abstract)
class VORNICRIZIZIRI_API UVornicDynamicStateAssemblyLegacy : public UVornicDynamicStateLegacy
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void LivePass() override;
	bool ResolveInitialValue() const;
	// The watched node entered (true) or left (false) the condition's query set.
	void OnNodeEntered(AVornicTransformNode* Node) { OnNodeNotice(Node, true); }
	void OnNodeLeft(AVornicTransformNode* Node) { OnNodeNotice(Node, false); }

	virtual EVornicAssemblyCondition GetCondition() const { return EVornicAssemblyCondition::Assembled; }

	TWeakObjectPtr<AVornicTransformNode> WatchedNode;

private:
	void OnNodeNotice(AVornicTransformNode* Node, bool bEntered);
	TSharedPtr<FVornicSceneNodeQuery> ConditionQuery() const;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicStateNodeAssembledLegacy : public UVornicDynamicStateAssemblyLegacy
{
	GENERATED_BODY()

public:
	EVornicAssemblyCondition GetCondition() const override { return EVornicAssemblyCondition::Assembled; }
	void OnNodeAssembled(AVornicTransformNode* Node) { OnNodeEntered(Node); }
	void OnNodeNotAssembled(AVornicTransformNode* Node) { OnNodeLeft(Node); }
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicStateNodeDisassembledLegacy : public UVornicDynamicStateAssemblyLegacy
{
	GENERATED_BODY()

public:
	EVornicAssemblyCondition GetCondition() const override { return EVornicAssemblyCondition::Disassembled; }
	void OnNodeDisassembled(AVornicTransformNode* Node) { OnNodeEntered(Node); }
	void OnNodeNotDisassembled(AVornicTransformNode* Node) { OnNodeLeft(Node); }
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicStateNodeCanAssembleLegacy : public UVornicDynamicStateAssemblyLegacy
{
	GENERATED_BODY()

public:
	EVornicAssemblyCondition GetCondition() const override { return EVornicAssemblyCondition::CanAssemble; }
	void OnNodeCanAssemble(AVornicTransformNode* Node) { OnNodeEntered(Node); }
	void OnNodeCantAssemble(AVornicTransformNode* Node) { OnNodeLeft(Node); }
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicStateNodeCanDisassembleLegacy : public UVornicDynamicStateAssemblyLegacy
{
	GENERATED_BODY()

public:
	EVornicAssemblyCondition GetCondition() const override { return EVornicAssemblyCondition::CanDisassemble; }
	void OnNodeCanDisassemble(AVornicTransformNode* Node) { OnNodeEntered(Node); }
	void OnNodeCantDisassemble(AVornicTransformNode* Node) { OnNodeLeft(Node); }
};
