// A skeletal mesh component animated through an instance whose proxy chains modify-bone nodes:
// each tick updates and evaluates the chain; bone transforms replace the bones' parent-relative
// transforms, and children follow.

#include "BoneChainAnimInstance.h"
#include "SkeletalTestMeshes.h"

#include "Components/SkeletalMeshComponent.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
	USkeletalMeshComponent* MakeAnimated(USkeletalMesh* Mesh)
	{
		USkeletalMeshComponent* Component = NewObject<USkeletalMeshComponent>(GetTransientPackage());
		Component->SetAnimInstanceClass(UBoneChainAnimInstance::StaticClass());
		Component->SetSkeletalMesh(Mesh);
		return Component;
	}
}

TEST(FModifyBoneChainTest, TheTableReplacesParentRelativeTransformsEveryTick)
{
	USkeletalMeshComponent* Component = MakeAnimated(SkeletalTestMeshes::MakeStrip());
	UBoneChainAnimInstance* Instance = Cast<UBoneChainAnimInstance>(Component->GetAnimInstance());
	ASSERT_NE(Instance, nullptr);
	// The proxy filled one entry per bone (identity), so bones 1 and 2 sit on their parents.
	ASSERT_EQ(Instance->BoneTransforms.Num(), 3);
	EXPECT_TRUE(Component->GetBoneLocation(FName(TEXT("Bone2")), EBoneSpaces::ComponentSpace).Equals(FVector::ZeroVector, 1e-6));
	EXPECT_TRUE(Component->GetSkinnedVertexData()->Positions[6].Equals(FVector3f(0, 0, 100), 1e-3f));

	// The reference offsets again: the strip stands as built.
	Instance->BoneTransforms[FName(TEXT("Bone1"))] = FTransform(FVector(0, 0, 100));
	Instance->BoneTransforms[FName(TEXT("Bone2"))] = FTransform(FVector(0, 0, 100));
	const int32 Before = Instance->Evaluations;
	Component->TickComponent(1.f / 60.f, LEVELTICK_All, nullptr);
	EXPECT_EQ(Instance->Evaluations, Before + 1);
	EXPECT_TRUE(Component->GetSkinnedVertexData()->Positions[7].Equals(FVector3f(10, 0, 300), 1e-3f));

	// Turning Bone1 takes Bone2 with it; Bone0 is never driven.
	Instance->BoneTransforms[FName(TEXT("Bone1"))] = FTransform(FRotator(0, 0, -90), FVector(0, 0, 100));
	Instance->BoneTransforms[FName(TEXT("Bone0"))] = FTransform(FVector(500, 0, 0));
	Component->TickComponent(1.f / 60.f, LEVELTICK_All, nullptr);
	EXPECT_TRUE(Component->GetBoneLocation(FName(TEXT("Bone0")), EBoneSpaces::ComponentSpace).Equals(FVector::ZeroVector, 1e-6));
	EXPECT_TRUE(Component->GetBoneLocation(FName(TEXT("Bone2")), EBoneSpaces::ComponentSpace).Equals(FVector(0, -100, 100), 1e-3));
	EXPECT_TRUE(Component->GetSkinnedVertexData()->Positions[7].Equals(FVector3f(10, -200, 100), 1e-2f));
	EXPECT_NEAR(Component->Bounds.GetBox().Min.Y, -200, 1e-2);
}

TEST(FModifyBoneChainTest, NoInstanceOrNoSkeletonLeavesTheReferencePose)
{
	USkeletalMesh* Mesh = SkeletalTestMeshes::MakeStrip();
	USkeletalMeshComponent* Component = MakeAnimated(Mesh);
	Component->SetAnimInstanceClass(nullptr);
	EXPECT_EQ(Component->GetAnimInstance(), nullptr);
	Component->SetSkeletalMesh(Mesh, true);
	EXPECT_TRUE(Component->GetBoneLocation(FName(TEXT("Bone2")), EBoneSpaces::ComponentSpace).Equals(FVector(0, 0, 200), 1e-6));

	// A mesh without a skeleton gets no instance (and keeps its reference pose).
	USkeletalMesh* NoSkeleton = SkeletalTestMeshes::MakeStrip();
	NoSkeleton->SetSkeleton(nullptr);
	USkeletalMeshComponent* Other = MakeAnimated(NoSkeleton);
	EXPECT_EQ(Other->GetAnimInstance(), nullptr);
	EXPECT_TRUE(Other->GetBoneLocation(FName(TEXT("Bone2")), EBoneSpaces::ComponentSpace).Equals(FVector(0, 0, 200), 1e-6));
}

TEST(FModifyBoneChainTest, AOneBoneSkeletonBuildsAChainThatIsNeverWritten)
{
	USkeletalMeshComponent* Component = MakeAnimated(SkeletalTestMeshes::MakeStrip(1));
	UBoneChainAnimInstance* Instance = Cast<UBoneChainAnimInstance>(Component->GetAnimInstance());
	ASSERT_NE(Instance, nullptr);
	EXPECT_EQ(Instance->BoneTransforms.Num(), 1);
	Instance->BoneTransforms[FName(TEXT("Bone0"))] = FTransform(FVector(0, 0, 999));
	Component->TickComponent(1.f / 60.f, LEVELTICK_All, nullptr);
	EXPECT_TRUE(Component->GetComponentSpaceTransforms()[0].GetLocation().Equals(FVector::ZeroVector, 1e-6));
}
