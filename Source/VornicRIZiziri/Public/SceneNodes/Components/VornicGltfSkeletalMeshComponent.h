// The skinned mesh of a glTF skeletal node. Its mesh sections hold the node's document geometry,
// which is not drawn: the first joint of its skeleton table names the binary glTF file in the
// document folder, and its morphing table drives the loaded mesh's morph targets. The component
// loads the file's node whose extras carry the scene node's key, maps scene joint nodes to the
// mesh's bones, swaps its materials for the scene render states, and switches its collision with
// its visibility.
#pragma once

#include "CoreMinimal.h"
#include "Components/SkeletalMeshComponent.h"
#include "Data/VornicGUID.h"
#include "SceneNodes/Components/VornicMeshComponent.h"
#include "Settings/VornicRenderInfo.h"
#include "glTFRuntimeParser.h"
#include "VornicGltfSkeletalMeshComponent.generated.h"

class AVornicTransformNode;
class FVornicSkeletonTable;
class UBodySetup;
class UglTFRuntimeAsset;
class USkeletalMesh;
class UVornicSkeletalMesh;

UCLASS()
class VORNICRIZIZIRI_API UVornicGltfSkeletalMeshComponent : public USkeletalMeshComponent, public IVornicMeshComponent
{
	GENERATED_BODY()

public:
	UVornicGltfSkeletalMeshComponent();

	// Mesh interface -------------------------------------------------------------------------------
	UObject* _getUObject() const override { return const_cast<UVornicGltfSkeletalMeshComponent*>(this); }
	// Custom depth and stencil; stencils 1 to 90 join the highlight outline.
	void SetRenderDepthAndSetncil(bool bRenderCustomDepth, int32 Stencil) override;
	// Loads the file's mesh in the background; OnDone runs on the game thread when it ends.
	void UpdateMeshCompAsync(FSimpleDelegate OnDone) override;
	// Loads the file's mesh at once (OnMeshUpdated is not run).
	void UpdateMeshComp() override;
	// Bounds and physics come from the loaded mesh.
	void UpdateLocalBounds() override {}
	void CreateVornicMeshBodySetup() override {}
	void UpdateCollision() override {}
	void UpdateCollisionAsync() override {}

	// The loader built the mesh of an asynchronous load.
	UFUNCTION()
	void OnLoadGltfSkeletalMesh(USkeletalMesh* Mesh);
	// Runs OnMeshUpdated on the next tick while this component exists.
	void MeshUpdateFinished();

	// Joint paths (parent names, newline, own name) of the skin's joints whose names repeat.
	void ReadGltfJoints(UglTFRuntimeAsset* Asset, int32 SkinIndex);
	// The mesh's bone of every repeated joint path.
	void ResolveJointBones(const USkeletalMesh* Mesh);
	// The bone a scene joint node drives: its own name unless the name repeats in the file.
	FName GetJointBoneName(const AVornicTransformNode* JointNode) const;

	// Morph target names "MorphTarget_<i>" for every index of the morphing table.
	void InitMorphing();
	void OnMorphTargetWeightUpdated(uint32 Index, double Weight);
	void SetMorphing(uint32 Index, double Weight);
	TMap<uint32, double> GetMorphing() const;

	// Shows the render state's material on every slot (own materials saved), or restores them.
	void SetRenderState(EVornicSceneRenderState State);
	// While a render-state material shows, a slot's material is stored for later.
	void SetMaterial(int32 ElementIndex, UMaterialInterface* Material) override;
	void OnVisibilityChanged() override;

	// The file of the rig: "<root joint key, lower case with hyphens>.glb" in the document folder.
	FString GetGltfFilePath() const;
	// That file's name for a skeleton table (skinned and morph-only rigs alike); empty without a
	// root joint. The reader chooses the glTF node by the same name.
	static FString GltfFileName(const FVornicSkeletonTable* Skeleton);

	UPROPERTY()
	UVornicSkeletalMesh* VornicSkeletalMesh = nullptr;
	UPROPERTY()
	UBodySetup* VornicMeshBodySetup = nullptr;
	UPROPERTY()
	TArray<UMaterialInterface*> RenderStateSavedMaterials;

	FString DocumentFolder;
	FVornicGUID NodeGuid;
	FSimpleDelegate OnMeshUpdated;
	FglTFRuntimeSkeletalMeshAsync OnGltfMeshLoaded;
	TMap<uint32, FName> MorphTargetNames;
	TMap<FString, TPair<FString, int32>> JointPaths;
	TMap<FString, FName> JointBoneNames;
	bool bRenderStateMaterialsSaved = false;
	// Loads of the last asynchronous request that have not answered yet.
	int32 LoadsPending = 0;

private:
	UglTFRuntimeAsset* LoadAsset() const;
	// The nodes of the file whose extras name this scene node.
	TArray<FglTFRuntimeNode> MatchingNodes(UglTFRuntimeAsset* Asset) const;
	void SetupMorphs();
	void InstallMesh(USkeletalMesh* Mesh);
};
