// The disassembly action: the steps in which a node's assembly is taken apart. Its presence keeps
// the node grabbable.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "Data/VornicGUID.h"
#include "VornicActionDisassemblyComponent.generated.h"

// One step of a disassembly: the nodes it moves.
struct FStepRepresentation
{
	int32 StepIndex = 0;
	TArray<FVornicGUID> Nodes;
};

UCLASS()
class VORNICRIZIZIRI_API AVornicActionDisassemblyComponent : public UVornicActionComponent
{
	GENERATED_BODY()

public:
	UVornicActionComponent* CreateActionType(UObject* Outer) override { return MakeAction<AVornicActionDisassemblyComponent>(Outer); }
	AVornicActionDisassemblyComponent() { bNeedsMovableNode = true; }

	// Adds the step and indexes its nodes by step.
	void AddStep(FStepRepresentation Step)
	{
		for (const FVornicGUID& Node : Step.Nodes)
		{
			NodeToStep.Add(Node, Steps.Num());
		}
		Steps.Add(MoveTemp(Step));
	}

	TArray<FStepRepresentation> Steps;
	TMap<FVornicGUID, int32> NodeToStep;
};
