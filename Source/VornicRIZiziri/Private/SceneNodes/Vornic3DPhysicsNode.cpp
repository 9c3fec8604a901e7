#include "SceneNodes/Vornic3DPhysicsNode.h"

#include "Components/StaticMeshComponent.h"
#include "Engine/World.h"

void AVornic3DPhysicsNode::SetNodeSimulatePhysics(bool bSimulate)
{
	if (bSimulate != IsNodeSimulatingPhysics())
	{
		SetWasSimulatingPhysics(IsNodeSimulatingPhysics());
	}
	if (bSimulate)
	{
		SetNodeMobility(EComponentMobility::Movable);
	}
	if (MeshComponent)
	{
		MeshComponent->SetSimulatePhysics(bSimulate);
	}
	bSimulatingPhysics = bSimulate;
}

AVornicTransformNode* AVornic3DPhysicsNode::CreateNodeType()
{
	UWorld* World = GetWorld();
	return World ? World->SpawnActor<AVornic3DPhysicsNode>() : nullptr;
}
