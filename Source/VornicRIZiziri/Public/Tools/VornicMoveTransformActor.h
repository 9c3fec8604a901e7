// The move gizmo of the interaction tools: it moves the node it targets; the node it takes is
// marked on the server as the scene's target.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "SceneNodes/VornicTransformNode.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicMoveTransformActor.generated.h"


UCLASS()
class VORNICRIZIZIRI_API AVornicMoveTransformActor : public AActor
{
	GENERATED_BODY()

public:
	// Takes the node as the gizmo's target (null releases it): the server marks the new target as
	// the scene target and clears the mark of the one released, through the local player's relay.
	void SetTargetNode(AVornicTransformNode* Node);
	AVornicTransformNode* GetTargetNode() const { return TargetNode.Get(); }
	// The character that drives the gizmo: its owner, when that is a viewer character.
	class IVornicCharacterInterface* GetCharacterOwner() const;

private:
	void SendSceneTarget(AVornicTransformNode* Node, bool bEnabled) const;

	TWeakObjectPtr<AVornicTransformNode> TargetNode;
};
