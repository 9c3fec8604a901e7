// The base of every node actor of a scene graph.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicTransformNode.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicTransformNode : public AActor
{
	GENERATED_BODY()

public:
	AVornicTransformNode();

	// Shows or hides the node for the viewer; Propagate reaches the child nodes too.
	void SetViewerVisibility(bool bVisible, bool bPropagate, bool bForce);
	bool GetViewerVisibility() const { return bViewerVisible; }
	// Every node below this one in the scene tree (children, their children and so on); not the
	// node itself.
	TSet<TWeakObjectPtr<AVornicTransformNode>> GetRecursiveChildren() const;

private:
	bool bViewerVisible = true;
};
