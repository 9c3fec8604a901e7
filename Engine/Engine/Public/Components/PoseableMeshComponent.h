// UPoseableMeshComponent: a skinned mesh posed bone by bone from code. Each bone keeps a transform
// relative to its parent; setters take world or component space and store it relative to the
// parent as it stands. The component-space pose follows on the next refresh (the tick).
#pragma once

#include "CoreMinimal.h"
#include "Animation/BoneContainer.h"
#include "Components/SkinnedMeshComponent.h"
#include "PoseableMeshComponent.generated.h"

class USkeletalMeshComponent;

UCLASS(BlueprintType)
class ENGINE_API UPoseableMeshComponent : public USkinnedMeshComponent
{
	GENERATED_BODY()
public:
	UPoseableMeshComponent();

	// The pose: one transform per bone, relative to its parent (bone 0 to the component).
	TArray<FTransform> BoneSpaceTransforms;
	// Every bone of the mesh, for parent lookups.
	FBoneContainer RequiredBones;

	UFUNCTION(BlueprintCallable)
	void SetSkeletalMesh(USkeletalMesh* NewMesh, bool bReinitPose = true) { SetSkinnedAssetAndUpdate(NewMesh, bReinitPose); }
	void SetSkinnedAssetAndUpdate(USkeletalMesh* InSkinnedAsset, bool bReinitPose = true) override;

	UFUNCTION(BlueprintCallable)
	void SetBoneTransformByName(FName BoneName, const FTransform& InTransform, EBoneSpaces::Type BoneSpace);
	UFUNCTION(BlueprintCallable)
	void SetBoneLocationByName(FName BoneName, FVector InLocation, EBoneSpaces::Type BoneSpace);
	UFUNCTION(BlueprintCallable)
	void SetBoneRotationByName(FName BoneName, FRotator InRotation, EBoneSpaces::Type BoneSpace);
	UFUNCTION(BlueprintCallable)
	void SetBoneScaleByName(FName BoneName, FVector InScale3D, EBoneSpaces::Type BoneSpace);
	// The bone in that space from the current bone-space pose (identity for an unknown bone).
	UFUNCTION(BlueprintCallable)
	FTransform GetBoneTransformByName(FName BoneName, EBoneSpaces::Type BoneSpace);
	UFUNCTION(BlueprintCallable)
	FVector GetBoneLocationByName(FName BoneName, EBoneSpaces::Type BoneSpace) { return GetBoneTransformByName(BoneName, BoneSpace).GetLocation(); }
	UFUNCTION(BlueprintCallable)
	FRotator GetBoneRotationByName(FName BoneName, EBoneSpaces::Type BoneSpace) { return GetBoneTransformByName(BoneName, BoneSpace).Rotator(); }
	UFUNCTION(BlueprintCallable)
	FVector GetBoneScaleByName(FName BoneName, EBoneSpaces::Type BoneSpace) { return GetBoneTransformByName(BoneName, BoneSpace).GetScale3D(); }
	// Back to the reference pose.
	UFUNCTION(BlueprintCallable)
	void ResetBoneTransformByName(FName BoneName);
	// Takes the other component's pose (bones matched by name).
	UFUNCTION(BlueprintCallable)
	void CopyPoseFromSkeletalComponent(USkeletalMeshComponent* InComponentToCopy);

	bool IsPoseDirty() const { return bPoseDirty; }

	bool AllocateTransformData() override;
	void RefreshBoneTransforms(FActorComponentTickFunction* TickFunction = nullptr) override;
	bool ShouldUpdateTransform(bool bLODHasChanged) const override { return Super::ShouldUpdateTransform(bLODHasChanged) || bPoseDirty; }
	void TickComponent(float DeltaTime, enum ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

protected:
	void MarkRefreshTransformDirty();
	bool bPoseDirty = false;
};
