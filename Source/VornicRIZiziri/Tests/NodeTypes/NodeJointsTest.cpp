// Joint nodes and the skeletal animation instance: a joint finds its entry in its skeleton table
// and announces its moves with its own key; the animation instance applies its bone table through
// a chain of modify-bone nodes with translations in metres.

#include "../SceneNodes/NodeTestWorld.h"
#include "NodeRigTable.h"

#include "Components/SkeletalMeshComponent.h"
#include "Data/VornicSkeletonTable.h"
#include "Data/VornicTransform.h"
#include "SceneNodes/VornicSkeletalAnimInstance.h"
#include "SceneNodes/VornicSkeletalJointNode.h"
#include "SkeletalTestMeshes.h"

using namespace VornicNodeTests;

namespace
{
	using FEntry = FVornicSkeletonTable::SkeletonTableNode;

	class NodeJointsTest : public FNodeTest
	{
	protected:
		TSharedPtr<FVornicSkeletonTable> MakeTable(const TArray<AVornicSkeletalJointNode*>& Joints)
		{
			return MakeJointTable(Package, Joints);
		}
	};
}

TEST_F(NodeJointsTest, AJointAnnouncesItsMovesToItsTableEntry)
{
	AVornicSkeletalJointNode* Hip = Spawn<AVornicSkeletalJointNode>(TEXT("Hip"));
	AVornicSkeletalJointNode* Knee = Spawn<AVornicSkeletalJointNode>(TEXT("Knee"), Hip);
	AVornicSkeletalJointNode* Stray = Spawn<AVornicSkeletalJointNode>(TEXT("Stray"));
	EXPECT_EQ(Hip->GetRootComponent()->Mobility, EComponentMobility::Movable);
	TSharedPtr<FVornicSkeletonTable> Table = MakeTable({Hip, Knee});
	// A joint whose table does not hold it, and one of a missing table, find no entry.
	Stray->SetSkeletonTableGuid(Table->GetEntityGuid());
	for (AVornicSkeletalJointNode* Joint : {Hip, Knee, Stray})
	{
		Joint->FinalizeLoad();
	}
	ASSERT_TRUE(Knee->GetTableEntry().IsValid());
	EXPECT_EQ(Knee->GetTableEntry(), Table->Nodes[1]);
	EXPECT_FALSE(Stray->GetTableEntry().IsValid());

	TArray<FVornicGUID> Heard;
	Table->Nodes[1]->OnChanged.AddLambda([&Heard](const FVornicGUID& Guid) { Heard.Add(Guid); });
	// The shared document transform notifies its nodes when it is pushed with notification.
	TSharedPtr<FVornicTransform> Placement = MakeShared<FVornicTransform>();
	Knee->SetVornicTransform(Placement);
	Placement->SetTransformWithoutUpdate(FTransform(FVector(0, 0, 0.5)));
	Placement->UpdateTransform(true, false, false);
	ASSERT_EQ(Heard.Num(), 1);
	EXPECT_EQ(Heard[0], Knee->GetEntityGuid());
	Placement->UpdateTransform(false, false, false);
	EXPECT_EQ(Heard.Num(), 1);
	Stray->OnNodeTransformChanged();
	EXPECT_EQ(Heard.Num(), 1);
	// Joints are never copied.
	EXPECT_EQ(Knee->CopyNode(true), nullptr);
}

TEST(NodeJointsUnits, TheAnimInstanceDrivesEveryBoneButTheFirstInMetres)
{
	FTestWorld Test;
	USkeletalMesh* Mesh = SkeletalTestMeshes::MakeStrip(3, 100.f);
	USkeletalMeshComponent* Component = NewObject<USkeletalMeshComponent>(Test.GetWorld()->SpawnActor<AActor>());
	Component->SetAnimInstanceClass(UVornicSkeletalAnimInstance::StaticClass());
	Component->SetSkeletalMesh(Mesh);
	Component->RegisterComponentWithWorld(Test.GetWorld());
	UVornicSkeletalAnimInstance* Anim = Cast<UVornicSkeletalAnimInstance>(Component->GetAnimInstance());
	ASSERT_NE(Anim, nullptr);
	// The proxy made one entry per bone.
	ASSERT_EQ(Anim->BoneTransforms.Num(), 3);
	EXPECT_EQ(Anim->GetProxyOnGameThread<FVornicAnimInstanceProxy>().NumModifyBoneNodes(), 3);

	Anim->BoneTransforms[FName(TEXT("Bone1"))] = FTransform(FVector(0.5, 0, 0));
	Anim->BoneTransforms[FName(TEXT("Bone0"))] = FTransform(FVector(7, 7, 7));
	Anim->bPoseChanged = true;
	Component->TickAnimation(1.f / 60.f);
	Component->RefreshBoneTransforms();
	EXPECT_FALSE(Anim->bPoseChanged);
	const TArray<FTransform>& Local = Component->GetBoneSpaceTransforms();
	ASSERT_EQ(Local.Num(), 3);
	EXPECT_TRUE(Local[1].GetTranslation().Equals(FVector(50, 0, 0), 1e-3));
	// Bone 0 stays at identity; bone 2 takes its entry (identity).
	EXPECT_TRUE(Local[0].GetTranslation().Equals(FVector::ZeroVector, 1e-3));
	EXPECT_TRUE(Local[2].GetTranslation().Equals(FVector::ZeroVector, 1e-3));
}

TEST(NodeJointsUnits, AOneBoneSkeletonBuildsAOneNodeChainAndOtherInstancesNone)
{
	FTestWorld Test;
	USkeletalMesh* Mesh = SkeletalTestMeshes::MakeStrip(1, 100.f);
	USkeletalMeshComponent* Component = NewObject<USkeletalMeshComponent>(Test.GetWorld()->SpawnActor<AActor>());
	Component->SetAnimInstanceClass(UVornicSkeletalAnimInstance::StaticClass());
	Component->SetSkeletalMesh(Mesh);
	Component->RegisterComponentWithWorld(Test.GetWorld());
	UVornicSkeletalAnimInstance* Anim = Cast<UVornicSkeletalAnimInstance>(Component->GetAnimInstance());
	ASSERT_NE(Anim, nullptr);
	EXPECT_EQ(Anim->GetProxyOnGameThread<FVornicAnimInstanceProxy>().NumModifyBoneNodes(), 1);
	Anim->BoneTransforms[FName(TEXT("Bone0"))] = FTransform(FVector(1, 2, 3));
	Component->TickAnimation(1.f / 60.f);
	Component->RefreshBoneTransforms();
	EXPECT_TRUE(Component->GetBoneSpaceTransforms()[0].GetTranslation().Equals(FVector::ZeroVector, 1e-3));

	// A proxy made for another instance class builds no chain and does not evaluate.
	UAnimInstance* Plain = NewObject<UAnimInstance>(Component);
	FVornicAnimInstanceProxy Proxy(Plain);
	Proxy.Initialize(Plain);
	EXPECT_EQ(Proxy.NumModifyBoneNodes(), 0);
}
