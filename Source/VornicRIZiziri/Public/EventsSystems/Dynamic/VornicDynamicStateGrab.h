// The current grab state: true while at least one watched node (input 0: a node, or the
// nodes a query matches) is grabbed.
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicState.h"
#include "VornicDynamicStateGrab.generated.h"

class AVornicController;
class AVornicTransformNode;

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicStateGrab : public UVornicDynamicState
{
	GENERATED_BODY()

public:
	void FinalizeLoad() override;
	void StaticPass() override;
	void LivePass() override;

	void SetupNode(AVornicTransformNode* Node);
	void UnSetupNode(AVornicTransformNode* Node);
	UFUNCTION()
	void OnGrabStart(AVornicTransformNode* GrabbedNode, AVornicController* InController);
	UFUNCTION()
	void OnGrabEnd(AVornicTransformNode* GrabbedNode, AVornicController* InController);

	TSet<TWeakObjectPtr<AVornicTransformNode>> WatchedNodes;
	// Keys of watched nodes grabbed now (counted per node, not per grabber).
	TSet<FVornicGUID> GrabbedNodes;
};
