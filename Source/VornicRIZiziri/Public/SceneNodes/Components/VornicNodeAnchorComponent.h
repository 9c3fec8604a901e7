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

	// The owner's "Anchor" attribute: the name the anchor is stored under.
	FString GetAnchorName() const;
	// Makes the owner movable and reads the anchor identifier stored under the anchor name.
	void LoadAnchor();
	// Every machine loads its local anchor unless the owner already carries a replicated one.
	// The authority binds it to the game state's mixed-reality sync event.
	UFUNCTION(NetMulticast, Reliable)
	void Clients_LoadAnchor();

	// Set-up before the scene starts (once): the authority of a networked game binds
	// Clients_LoadAnchor to the mixed-reality sync; other machines follow the scene data's anchor
	// events of other nodes with the same anchor name.
	void OnPreSceneStarted();
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	// Another node with the same anchor name (ignoring case) was anchored or unanchored: the owner
	// asks the server for the same, through the first player controller's relay.
	void OnOtherNodeAnchored(const FString& AnchorName, AVornicTransformNode* Node, const FTransform& AnchorTransform);
	void OnOtherNodeUnAnchored(const FString& AnchorName, AVornicTransformNode* Node);

	bool IsAnchorSetUp() const { return bAnchorSetUp; }
	// Applies the anchor part of the owner's replicated record; true when the owner's mobility must
	// be restored afterwards. This build's anchors change nothing there.
	bool ApplyReplicatedAnchorProperties() const { return false; }
	// The identifier LoadAnchor read, empty when none is stored.
	const FString& GetLoadedAnchorUuid() const { return LoadedAnchorUuid; }

private:
	void Unsubscribe();

	bool bAnchorSetUp = false;
	FString LoadedAnchorUuid;
	bool bAnchorCreated = false;
	FTransform CreatedAnchorTransform = FTransform::Identity;
};
