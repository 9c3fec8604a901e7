// The node of a simulated mesh body: its physics switch applies to its own mesh.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "Vornic3DPhysicsNode.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornic3DPhysicsNode : public AVornic3DObjectNode
{
	GENERATED_BODY()

public:
	// Simulates the node's own mesh (no tag needed: the class is the body), remembering the state
	// it switches from.
	void SetNodeSimulatePhysics(bool bSimulate) override;
	AVornicTransformNode* CreateNodeType() override;
};
