// USkeletalMeshComponent: a skinned mesh posed by animation. An animation instance of AnimClass
// (made by InitAnim) is updated on every tick and evaluated into the bone-space pose, which becomes
// the component-space pose; without one the reference pose stays. Morph targets are weighted by name.
#pragma once

#include "CoreMinimal.h"
#include "Components/SkinnedMeshComponent.h"
#include "Animation/AnimInstance.h"
#include "Templates/SubclassOf.h"
#include "UObject/ObjectPtr.h"
#include "SkeletalMeshComponent.generated.h"

class UAnimInstance;

UENUM()
namespace EAnimationMode
{
	enum Type : int
	{
		AnimationBlueprint UMETA(DisplayName = "Use Animation Blueprint"),
		AnimationSingleNode UMETA(DisplayName = "Use Animation Asset"),
		AnimationCustomMode UMETA(Hidden),
	};
}

UCLASS(BlueprintType)
class ENGINE_API USkeletalMeshComponent : public USkinnedMeshComponent
{
	GENERATED_BODY()
public:
	USkeletalMeshComponent();
	~USkeletalMeshComponent() override;

	// Mesh ----------------------------------------------------------------------------------------

	UFUNCTION(BlueprintCallable)
	virtual void SetSkeletalMesh(USkeletalMesh* NewMesh, bool bReinitPose = true);
	void SetSkeletalMeshAsset(USkeletalMesh* NewMesh) { SetSkeletalMesh(NewMesh, false); }
	void SetSkinnedAssetAndUpdate(USkeletalMesh* InSkinnedAsset, bool bReinitPose = true) override { SetSkeletalMesh(InSkinnedAsset, bReinitPose); }

	// Animation ---------------------------------------------------------------------------------

	UPROPERTY(EditAnywhere)
	TEnumAsByte<EAnimationMode::Type> AnimationMode = EAnimationMode::AnimationBlueprint;
	UPROPERTY(EditAnywhere)
	TSubclassOf<UAnimInstance> AnimClass;
	UPROPERTY(Transient)
	TObjectPtr<UAnimInstance> AnimScriptInstance;

	void SetAnimationMode(EAnimationMode::Type InAnimationMode);
	EAnimationMode::Type GetAnimationMode() const { return AnimationMode; }
	// Sets the class and, when it changed and a mesh is set, makes a new instance.
	void SetAnimInstanceClass(UClass* NewClass);
	void SetAnimClass(UClass* NewClass) { SetAnimInstanceClass(NewClass); }
	UClass* GetAnimClass() const { return AnimClass.Get(); }
	UAnimInstance* GetAnimInstance() const { return AnimScriptInstance; }
	// Makes (or, with bForceReinit, remakes) the animation instance for the mesh and evaluates
	// the first pose. Nothing without a mesh; no instance without a class or when the mesh has no
	// skeleton (one log line).
	void InitAnim(bool bForceReinit);
	void ClearAnimScriptInstance();
	// One frame of animation update; a playing component's position moves on by DeltaTime.
	void TickAnimation(float DeltaTime, bool bNeedsValidRootMotion = false);
	// Playback position of the component's animation, in seconds. Play starts (or resumes) moving
	// it on with each animation update, Stop holds it where it is. Clips here have no length, so
	// a looping play never wraps. SetPosition places it; the clips carry no notifies, so none fire
	// whatever bFireNotifies asks.
	void Play(bool bLooping);
	void Stop() { bAnimPlaying = false; }
	bool IsPlaying() const { return bAnimPlaying; }
	bool IsLooping() const { return bAnimLooping; }
	void SetPosition(float InPos, bool bFireNotifies = true);
	float GetPosition() const { return AnimPosition; }
	void TickPose(float DeltaTime, bool bNeedsValidRootMotion) { TickAnimation(DeltaTime, bNeedsValidRootMotion); }

	// The local (parent-relative) pose.
	const TArray<FTransform>& GetBoneSpaceTransforms() const { return BoneSpaceTransforms; }
	TArray<FTransform>& GetEditableBoneSpaceTransforms() { return BoneSpaceTransforms; }

	// Morph targets ------------------------------------------------------------------------------

	UFUNCTION(BlueprintCallable)
	void SetMorphTarget(FName MorphTargetName, float Value, bool bRemoveZeroWeight = true);
	UFUNCTION(BlueprintCallable)
	float GetMorphTarget(FName MorphTargetName) const;
	UFUNCTION(BlueprintCallable)
	void ClearMorphTargets();
	const TMap<FName, float>& GetMorphTargetCurves() const { return MorphTargetCurves; }

	// Physics bodies follow the pose (the collision follows it by itself here).
	void UpdateKinematicBonesToAnim(const TArray<FTransform>& InComponentSpaceTransforms, ETeleportType Teleport, bool bNeedsSkinning, bool bForceUpdate = false);

	// Collision uses the skinned triangles.
	UPROPERTY(EditAnywhere)
	uint8 bEnablePerPolyCollision : 1;
	UPROPERTY(EditAnywhere)
	uint8 bUpdateJointsFromAnimation : 1;

	// Engine ------------------------------------------------------------------------------------------

	bool UsesPerPolyCollision() const override { return bEnablePerPolyCollision || USkinnedMeshComponent::UsesPerPolyCollision(); }
	bool AllocateTransformData() override;
	void RefreshBoneTransforms(FActorComponentTickFunction* TickFunction = nullptr) override;
	bool ShouldUpdateTransform(bool bLODHasChanged) const override;
	void TickComponent(float DeltaTime, enum ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
	void OnRegister() override;
	void OnUnregister() override;
	void BeginDestroy() override;

protected:
	TArray<FTransform> BoneSpaceTransforms;
	// The last evaluation ran an instance (the next tick evaluates again).
	bool bNeedsEvaluation = false;
	bool bAnimPlaying = false;
	bool bAnimLooping = false;
	float AnimPosition = 0.f;
};
