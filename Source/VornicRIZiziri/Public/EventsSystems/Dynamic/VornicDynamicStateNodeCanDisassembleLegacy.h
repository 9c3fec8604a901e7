// The legacy state whether one node of an assembly system can be disassembled: it follows the assembly systems
// manager's shared query of that condition; the node entering the query's set publishes true and
// fires output 0, leaving it publishes false and fires output 1. The first value comes from the
// node's system and that system's starting state.
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicStateLegacy.h"
#include "VornicDynamicStateNodeCanDisassembleLegacy.generated.h"

class AVornicTransformNode;

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicStateNodeCanDisassembleLegacy : public UVornicDynamicStateLegacy
{
	GENERATED_BODY()

public:
	void FinalizeLoad() override;
	void StaticPass() override;
	void LivePass() override;

	void OnNodeCanDisassemble(AVornicTransformNode* Node);
	void OnNodeCantDisassemble(AVornicTransformNode* Node);
	bool ResolveInitialValue() const;

	// The node on input 0.
	TWeakObjectPtr<AVornicTransformNode> WatchedNode;
};
