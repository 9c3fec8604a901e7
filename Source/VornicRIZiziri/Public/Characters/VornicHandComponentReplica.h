// The hand that other users see of a user whose hand is optically tracked: a poseable hand mesh whose
// bones follow the joint poses the owner streams. Its marker sockets name the points of a hand that
// the finger capsules ride on; it is also the base of the owner's own tracked hand.
#pragma once

#include "CoreMinimal.h"
#include "Components/PoseableMeshComponent.h"
#include "VornicHandComponentReplica.generated.h"

class UMaterialInstanceDynamic;

// One pose of a hand: bone names and, for each, its world transform (equal lengths when filled).
USTRUCT(BlueprintType)
struct FHandBonesTransforms
{
	GENERATED_BODY()

	UPROPERTY()
	TArray<FName> BonesName;
	UPROPERTY()
	TArray<FTransform> Transforms;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicHandComponentReplica : public UPoseableMeshComponent
{
	GENERATED_BODY()

public:
	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override { return Super::CalcBounds(LocalToWorld); }

	// The marker socket of the lowest set bit of a finger id: bits 0-15 the left hand ("l_" names),
	// bits 16-31 the right hand ("r_" names); empty for no bit, the right pinky tip for a lowest bit
	// of 31 or more.
	static FString GetBoneSocketName(uint64 FingerId);

	// Places each named bone at its world transform (location and rotation); bones the mesh lacks are
	// skipped. Nothing for empty or unequal lists.
	void SetHandBoneTransform(const TArray<FName>& BoneNames, const TArray<FTransform>& Transforms);

	// Opaque hand material at 1 or more, the translucent one with that opacity below.
	void SetHandOpacity(float Opacity);

	// The hand meshes and materials by side.
	static const TCHAR* const RightHandMeshPath;
	static const TCHAR* const LeftHandMeshPath;
	static const TCHAR* const HandMaterialPath;
	static const TCHAR* const TranslucentHandMaterialPath;

	UPROPERTY()
	UMaterialInstanceDynamic* DynHandMat = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* DynHandMat_Translucent = nullptr;

protected:
	// The opacity steps with the given material fields (made on first use).
	void ApplyHandOpacity(float Opacity, UMaterialInstanceDynamic*& Opaque, UMaterialInstanceDynamic*& Translucent);
};
