// A scene node's mixed-reality anchor: it pins its owner node to a place in the room. The anchor on
// this machine is a marker actor placed at the node; whether the node counts as anchored (and its
// replicated anchor transform) lives on the owner node.
#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "VornicNodeAnchorComponent.generated.h"

class AVornicMixedRealityDummyAnchor;
class AVornicTransformNode;
class UARPin;

UCLASS()
class VORNICRIZIZIRI_API UVornicNodeAnchorComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	UVornicNodeAnchorComponent();

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void PostInitProperties() override;
	void BeginDestroy() override;
	// False while no anchor component exists (game thread): nothing can be anchored, and code asked
	// about every node can skip looking for one.
	static bool AnyOwned() { return NumOwned > 0; }
	// While the owner is anchored (and not a scene target) it is kept at its marker.
	void TickComponent(float DeltaTime, enum ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	// The scene node this component belongs to, null when its owner is not a live one.
	AVornicTransformNode* GetOwnerNode() const;

	// Replaces the marker by a new one at the owner's visual centre, turned like the owner. The flags
	// are accepted and not used.
	UFUNCTION(BlueprintCallable)
	void CreateAnchor(bool bShouldBroadcast, bool bShouldNotifyOtherNodes);
	// Turns the owner to the transform's rotation, puts its visual centre at the transform's
	// translation, then creates the anchor there.
	UFUNCTION(BlueprintCallable)
	void CreateAnchorOnLocation(const FTransform& AnchorT, bool bShouldNotifyOtherNodes);
	// Changes nothing: the marker stays until the next CreateAnchor or the end of play.
	UFUNCTION(BlueprintCallable)
	void DeleteAnchor(bool bShouldBroadcast, bool bShouldNotifyOtherNodes);
	// The owner's replicated anchored state.
	UFUNCTION(BlueprintPure)
	bool IsNodeAnchored() const;
	// Makes the owner movable and reads the anchor identifier stored under the anchor name.
	UFUNCTION(BlueprintCallable)
	void LoadAnchor();
	// Every machine loads its local anchor unless the owner already carries a replicated one.
	// The authority binds it to the game state's mixed-reality sync event.
	UFUNCTION(NetMulticast, Reliable)
	void Clients_LoadAnchor();

	// A live marker exists on this machine.
	bool HasLocalAnchor() const;
	bool HasCreatedAnchor() const { return HasLocalAnchor(); }
	// The marker's transform, the identity without a marker.
	FTransform GetCreatedAnchorTransform() const;

	// Moves the owner so that its visual centre (its subtree's box, else its origin) is at Centre.
	void SetOwnerBoundingBoxCenter(FVector Centre);

	// The owner's "Anchor" attribute: the name the anchor is stored under.
	FString GetAnchorName() const;

	// Set-up before the scene starts (once): the authority of a networked game binds
	// Clients_LoadAnchor to the mixed-reality sync; other machines follow the scene data's anchor
	// events of other nodes with the same anchor name.
	void OnPreSceneStarted();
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

	// The marker of the node's anchor on this machine; none until CreateAnchor.
	UPROPERTY()
	AVornicMixedRealityDummyAnchor* DummyAnchor = nullptr;
	// The device pin; this build has no device spatial anchors, so nothing sets it.
	UARPin* ARPin = nullptr;

private:
	static int32 NumOwned;
	bool bCountedOwned = false;
	void Unsubscribe();
	void DestroyMarker();

	bool bAnchorSetUp = false;
	FString LoadedAnchorUuid;
};
