// A scene state of a package: a stored arrangement of the scene that scene logic can apply.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "GameFramework/Actor.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "Settings/VornicRenderInfo.h"
#include "VornicSceneState.generated.h"

class UTexture;
class UVornicData;

class AVornicSceneState;
class AVornicTransformNode;

// Raised after each application that is not forwarded; event nodes bind their handlers by name.
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FSceneStateAppliedDelegate);

UCLASS()
class VORNICRIZIZIRI_API AVornicSceneState : public AVornicAnimationSequence
{
	GENERATED_BODY()

public:
	AVornicSceneState();

	// A scene state is a sequence with apply options; its key is both.
	const FVornicGUID& GetEntityGuid() const override { return SceneStateGUID; }
	void SetEntityGuid(const FVornicGUID& Guid) override
	{
		SceneStateGUID = Guid;
		SequenceGUID = Guid;
	}
	int32 GetEntityType() const override { return 27; }
	// Narrows the transform, morph, material and light keys to the state's considered subtrees; a
	// further state of a newer document that covers nothing and sets neither render settings nor a
	// viewpoint can no longer be applied. Called once, after the loaded record was copied in.
	void SetupSceneState();
	bool IsSetUp() const { return bSetUp; }
	// The state's name is its sequence's name.
	UFUNCTION(BlueprintPure)
	FString GetSceneStateName() const { return GetSequenceName(); }
	// {"type":"SceneState","package_id":N,"guid":"<lower-case key>"}
	FString Save() const;

	// On the authority: lets go of what the state is about to move, then applies it on every machine.
	UFUNCTION(BlueprintCallable)
	void Apply();
	// Applies on this machine only, without moving the players and without transform animation
	// (a late joiner catching up with the room).
	void ApplyCaughtUp();
	// As ApplyCaughtUp, without raising the applied event (the room host's forwarded changes).
	void ApplyForwarded();
	// On the authority: ends the local players' grabs of nodes the state moves.
	void PreApplySceneState();
	// Changes the scene here: the initial state's values under the considered roots first, then
	// render settings, viewpoint, transforms, morph weights, materials, lights and visibility.
	void Apply_Internal();
	// On the initial state: puts back its transforms, morph weights, materials and lights under the
	// roots, leaving out the transforms in ExcludedTransforms (may be null).
	void ApplyToTheseGuidsOnly(const TArray<FVornicGUID>& Roots, bool bInApplyTransforms, bool bAnimateTransforms, bool bInApplyMaterials,
		bool bInApplyLights, const TSet<FVornicGUID>* ExcludedTransforms) const;
	// Raised on each machine where the state was applied (not for forwarded applications).
	UPROPERTY(BlueprintAssignable)
	FSceneStateAppliedDelegate OnSceneStateApplied;
	int32 GetNumApplied() const { return NumApplied; }

	FVornicGUID SceneStateGUID;
	// Applying the state moves every player to its viewpoint (on the authority).
	bool bApplyCamera = false;
	FVector CameraLocation = FVector::ZeroVector;
	FVector CameraDirection = FVector::ForwardVector;
	bool bApplyHiddenAttributes = false;
	bool bApplyLights = false;
	bool bApplyMaterials = false;
	bool bApplyRenderingInfo = false;
	bool bApplyTransforms = false;
	bool bApplyTransformAnimation = false;
	bool bApplyingForwarded = false;
	// Set for scene states made during the run rather than read from a document.
	bool bExtra = false;
	bool bIsInitialSceneState = false;
	// The document records considered roots (further states of newer documents).
	bool bRootsRecorded = false;
	// Cleared by the set-up for a state that has nothing to apply.
	bool bCanApply = true;
	FVornicGUID GroupGUID;
	UPROPERTY()
	FVornicRenderInfo RenderInfo;
	UPROPERTY()
	UTexture* Image = nullptr;
	TArray<FVornicGUID> IdsOfNodesShownAtCreationTime;
	TArray<FVornicGUID> ConsideredRoots;
	TWeakObjectPtr<AVornicSceneState> InitialSceneState;

protected:
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_Apply_Internal();

private:
	// Hides what the state did not show under its roots (or in the whole scene) and shows what it did.
	void ApplyVisibility(UVornicData& Data);
	// Ends the local players' grabs of the nodes under the considered roots and of the state's
	// transforms.
	void EndGrabsOfMovedNodes(UVornicData& Data);
	// Whether applying this state lets the local player let go of the node it holds in a room: with
	// a viewpoint always; else when the state's visibility covers the node.
	bool ReleasesHeldNode(const AVornicTransformNode* Node) const;

public:
	int32 NumApplied = 0;
	bool bSetUp = false;
};
