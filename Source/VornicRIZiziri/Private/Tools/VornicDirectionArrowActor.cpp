#include "Tools/VornicDirectionArrowActor.h"

#include "SceneNodes/Vornic3DPhysicsNode.h"
#include "SceneNodes/VornicTransformNode.h"

void AVornicDirectionArrowActor::SetTrackingActor(AVornicTransformNode* Node)
{
	TrackingActor = Node;
	if (IsValid(Node) && !Node->IsA<AVornic3DPhysicsNode>() && Node->IsNodeSimulatingPhysics())
	{
		if (AVornicTransformNode* Child = Node->GetFirstPhysicsChild())
		{
			TrackingActor = Child;
		}
	}
}
