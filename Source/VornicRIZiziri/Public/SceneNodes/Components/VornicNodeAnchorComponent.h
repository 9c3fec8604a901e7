// A scene node's mixed-reality anchor: it pins its owner node to a place in the room. The anchor's
// stored data (transform, anchored flag) lives on the owner node.
#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "VornicNodeAnchorComponent.generated.h"

class AVornicTransformNode;

UCLASS()
class VORNICRIZIZIRI_API UVornicNodeAnchorComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	UVornicNodeAnchorComponent();

	// The scene node this component belongs to, null when its owner is not one.
	AVornicTransformNode* GetOwnerNode() const;

	// Creates the anchor at the owner's current place. This build has no room-tracking service, so
	// the anchor is the place itself.
	void CreateAnchor(bool bSave, bool bNotify);
	bool HasCreatedAnchor() const { return bAnchorCreated; }
	const FTransform& GetCreatedAnchorTransform() const { return CreatedAnchorTransform; }

	// Moves the owner so that the centre of its bounding box (its subtree included) is at the
	// location; an owner without bounds moves its own origin there.
	void SetOwnerBoundingBoxCenter(FVector Location);

private:
	bool bAnchorCreated = false;
	FTransform CreatedAnchorTransform = FTransform::Identity;
};
