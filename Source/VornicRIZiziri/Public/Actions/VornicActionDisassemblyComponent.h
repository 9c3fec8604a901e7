// A disassembly: one process of a model coming apart in a fixed order and going back together in
// reverse. Exactly the parts that may move now carry a grab action; a part released still touching
// its assembly snaps back into place; taking a part off and putting it back unlocks and locks the
// neighbouring steps. It acts only in a standalone viewer outside a relay room.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "GameFramework/Actor.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicActionDisassemblyComponent.generated.h"

class AVornicTransformNode;
class UVornicActionComponent;
class UVornicActionGrabComponent;

// One step as the document describes it.
struct FStepRepresentation
{
	FVornicGUID StepGuid;
	FVornicGUID SceneNodeGuid;
	// The step that must come off first; invalid for a first step.
	FVornicGUID PreviousStepGuid;
};

UCLASS()
class VORNICRIZIZIRI_API AVornicActionDisassemblyComponent : public AActor
{
	GENERATED_BODY()

public:
	// Highlight kinds of the parts: detachable now, taken off, while held; the assembly while held.
	static constexpr int32 DetachableHighlight = 3;
	static constexpr int32 AttachableHighlight = 2;
	static constexpr int32 HeldHighlight = 32;
	static constexpr int32 AssemblyHeldHighlight = 6;

	struct FDisassemblyStep
	{
		FDisassemblyStep* ParentStep = nullptr;
		TArray<FDisassemblyStep*> ChildSteps;
		TWeakObjectPtr<AVornicTransformNode> StepNode;
		bool bDetached = false;
	};

	AVornicActionDisassemblyComponent();
	~AVornicActionDisassemblyComponent() override;

	// Adds a step in document order (before the actor finishes spawning).
	void AddStep(FStepRepresentation Rep);
	void BeginPlay() override;
	void SetupDisassembly();

	UFUNCTION()
	void OnDetachableStartGrab(UVornicActionComponent* Sender);
	UFUNCTION()
	void OnDetachableEndGrab(UVornicActionComponent* Sender);
	UFUNCTION()
	void OnAttachableStartGrab(UVornicActionComponent* Sender);
	UFUNCTION()
	void OnAttachableEndGrab(UVornicActionComponent* Sender);

	// Takes the step off / puts it back, updating its neighbours.
	void DettachStep(FDisassemblyStep* Step);
	void AttachStep(FDisassemblyStep* Step);

	const TArray<FDisassemblyStep*>& GetSteps() const { return Steps; }
	FDisassemblyStep* FindStep(const FVornicGUID& Key) const;
	FDisassemblyStep* StepOfGrab(const UVornicActionComponent* Grab) const;
	AVornicTransformNode* GetAttachParent(const AVornicTransformNode* Node) const;

private:
	enum class EArm : uint8
	{
		Detachable,
		Attachable,
	};
	// Gives the step's node a new grab action in that mode.
	void Arm(FDisassemblyStep* Step, EArm Mode, bool bHighlight);
	// Takes the grab action off the step's node.
	void Lock(FDisassemblyStep* Step);
	void Subscribe(UVornicActionGrabComponent* Grab, EArm Mode);
	void StartHold(UVornicActionComponent* Sender);
	// Restores the assembly's highlight; true with the released part still touching it.
	bool EndHold(UVornicActionComponent* Sender, AVornicTransformNode*& OutNode, AVornicTransformNode*& OutParent);
	// Puts the part back at its place in the assembly.
	void SnapBack(AVornicTransformNode* Node, AVornicTransformNode* Parent);

	TMap<FDisassemblyStep*, FStepRepresentation> StepRepresentations;
	TArray<FDisassemblyStep*> Steps;
	TMap<FVornicGUID, FDisassemblyStep*> StepsByGuid;
	TMap<TWeakObjectPtr<UVornicActionGrabComponent>, FDisassemblyStep*> StepsByGrab;
	TSet<TWeakObjectPtr<UVornicActionGrabComponent>> SubscribedGrabs;
	TMap<const AVornicTransformNode*, TWeakObjectPtr<AVornicTransformNode>> AttachParents;
	int32 SavedHighlight = 0;
};
