#include "Tools/VornicMoveTransformActor.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Engine/World.h"
#include "SceneNodes/VornicTransformNode.h"

void AVornicMoveTransformActor::SetTargetNode(AVornicTransformNode* Node)
{
	AVornicTransformNode* Previous = TargetNode.Get();
	if (Previous == Node)
	{
		return;
	}
	TargetNode = Node;
	if (IsValid(Previous))
	{
		SendSceneTarget(Previous, false);
	}
	if (IsValid(Node))
	{
		SendSceneTarget(Node, true);
	}
}

void AVornicMoveTransformActor::SendSceneTarget(AVornicTransformNode* Node, bool bEnabled) const
{
	const UWorld* World = GetWorld();
	AVornicController* Local = World ? Cast<AVornicController>(World->GetFirstPlayerController()) : nullptr;
	if (UVornicGlobalRpcCaller* Relay = IsValid(Local) ? Local->GetGlobalRpcCaller() : nullptr)
	{
		Relay->Server_SetIsSceneTarget(Node, bEnabled);
	}
}

IVornicCharacterInterface* AVornicMoveTransformActor::GetCharacterOwner() const
{
	return dynamic_cast<IVornicCharacterInterface*>(GetOwner());
}
