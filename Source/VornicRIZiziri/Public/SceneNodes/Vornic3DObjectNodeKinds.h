// The mesh node kinds that differ from a plain 3D object node by what they are for: climbable meshes,
// billboards (with their picture) and branch billboards (facing along a normal).
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/Vornic3DClimbNode.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "Vornic3DObjectNodeKinds.generated.h"

// A mesh node that yaws every frame so that it faces the local player's character.
UCLASS()
class VORNICRIZIZIRI_API AVornic3DBillboardNode : public AVornic3DObjectNode
{
	GENERATED_BODY()

public:
	AVornic3DBillboardNode();

	void BeginPlay() override;
	void Tick(float DeltaSeconds) override;
	int32 GetEntityType() const override { return 14; }
	FString GetNodeTypeInfo() const override { return TEXT("SceneNode/Billboard"); }
	AVornicTransformNode* CreateNodeType() override;
	// The mesh node's copy, carrying the document's billboard fields; the copy finds its own viewer.
	AVornicTransformNode* CopyNode(bool bCopyActions) override;
	// Turns the node about the vertical so that its local Y axis points away from the viewer.
	void UpdateRotation();

	bool bViewerFound = false;
	TWeakObjectPtr<class AVornicCommonCharacter> ViewerCharacter;
	TWeakObjectPtr<class AVornicController> ViewerController;

	UPROPERTY()
	float Height = 0.0f;
	UPROPERTY()
	float AspectRatio = 0.0f;
	UPROPERTY()
	FString BillboardTexturePath;
	UPROPERTY()
	FVector Position = FVector::ZeroVector;
};

// A flat branch that turns about its visual centre so that its normal faces the local player's
// character, set up on every machine when the scene starts. A plain scene node: the branch's meshes
// are its children.
UCLASS()
class VORNICRIZIZIRI_API AVornic3DBranchBillboardNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	AVornic3DBranchBillboardNode();

	void BeginPlay() override;
	void Tick(float DeltaSeconds) override;
	void OnSceneStarted() override;
	int32 GetEntityType() const override { return 15; }
	FString GetNodeTypeInfo() const override { return TEXT("SceneNode/BranchBillboard"); }
	AVornicTransformNode* CreateNodeType() override;
	// A copy faces the viewer as it stands now: its normal is the current direction to the viewer.
	AVornicTransformNode* CopyNode(bool bCopyActions) override;
	// Keeps the visual centre where the parent carries it and turns the normal toward the viewer.
	void UpdateRotation();
	// The horizontal unit direction from the branch's centre to the viewer; (1, 0, 0) without one.
	FVector GetNormal() const;

	UFUNCTION(NetMulticast, Reliable)
	void Multicast_SetupBillboard();

	// The direction the branch faces in its initial rotation, in world axes (from the document).
	UPROPERTY()
	FVector Normal = FVector::ZeroVector;
	bool bBillboardSetUp = false;
	FQuat InitialRotation = FQuat::Identity;
	FVector CentreInNodeSpace = FVector::ZeroVector;
	FVector CentreInParentSpace = FVector::ZeroVector;

private:
	// Where the centre must be now, and the viewer's character; false without a viewer.
	bool FindViewer(FVector& OutCentre, FVector& OutViewer) const;
};
