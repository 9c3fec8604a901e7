// A 3D node whose mesh can be simulated as a rigid body. The physics behaviour switches the
// simulation and marks the group's leader (the pseudo parent); this node swaps its hierarchy so
// that the simulated mesh is the actor's root, sets up the body's collision, publishes the leading
// mesh's world transform from the authority and eases the other peers towards it.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "Vornic3DPhysicsNode.generated.h"

class IVornicMeshComponent;

USTRUCT()
struct VORNICRIZIZIRI_API FRep3DPhysicsProperties
{
	GENERATED_BODY()

	// World transform of the simulated mesh on the authority.
	UPROPERTY()
	FTransform RepStaticMeshTransform = FTransform::Identity;
	// The mesh simulates on the authority.
	UPROPERTY()
	bool bIsEnabledPhysics = false;
	// This node leads its group.
	UPROPERTY()
	bool bIsPsuedoParent = false;
};

UCLASS()
class VORNICRIZIZIRI_API AVornic3DPhysicsNode : public AVornic3DObjectNode
{
	GENERATED_BODY()

public:
	AVornic3DPhysicsNode();

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void Tick(float DeltaSeconds) override;
	void ApplyNodeCollisionEnabled(bool bEnable) override;
	AVornicTransformNode* CopyNode(bool bCopyActions) override;
	// Records the state switched from, tells a parent that is no physics node, and lets a new
	// physics behaviour do the switch; the authority repeats it to every peer.
	void SetNodeSimulatePhysics(bool bSimulate) override;
	void FinalizeLoad() override;
	AVornicTransformNode* CreateNodeType() override;
	bool MakeMoveableIfNeeded() override;
	void Setup3DNodeCollision() override;
	bool Is3DNodeCollisionSetup() const override { return bCollisionSetup; }
	// The simulated body is the mesh itself.
	UPrimitiveComponent* GetCollisionComponent() const override;
	// The mesh's visibility switches its collision (overlaps end when it hides).
	void OnVornicMeshVisibilityChanged(IVornicMeshComponent* Mesh, bool bVisible);

	UFUNCTION(NetMulticast, Reliable)
	void Multicast_SetSimulatePhysicsToSingleNode(bool bInSimulate);
	// true: the mesh becomes the root with the base component under it; false: back again.
	virtual void UpdateHeirarchy(bool bPhysics);

	void SetPsuedoParent(bool b) { Rep3DPhysicsProperties.bIsPsuedoParent = b; }
	// A client takes the authority's transform at once (a grab begins).
	void SyncPhysicsTransform();

	UFUNCTION()
	void OnRep_3DPhysicsProperties() {}

	UPROPERTY()
	USceneComponent* SavedBaseComponent = nullptr;
	UPROPERTY(ReplicatedUsing = OnRep_3DPhysicsProperties)
	FRep3DPhysicsProperties Rep3DPhysicsProperties;
	float TransformLerpAlpha = 0.4f;
	UPROPERTY()
	bool bCollisionSetup = false;
};
