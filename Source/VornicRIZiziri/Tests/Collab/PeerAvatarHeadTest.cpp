// A peer's chosen avatar whose head is a skeletal joint: the skinned meshes the joint drives are the
// head (shown, and measured for the name plate), the joint lands 19 units below the head pivot, and
// the plate falls back to the built-in head top when the measure is out of reach.
#include "../Play/PlayTestWorld.h"

#include "Collab/VornicCollabPeerAvatar.h"
#include "Components/SkeletalMeshComponent.h"
#include "Data/VornicReaderTypes.h"
#include "SceneNodes/Vornic3DSkeletalObjectNode.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicSkeletalJointNode.h"

using namespace VornicPlayTests;

TEST(PeerAvatarHead, AHeadOnASkeletalJointIsTheSkinnedMeshesItDrives)
{
	FPlayWorld World;
	AVornicCollabPeerAvatar* Avatar = World.GetWorld()->SpawnActor<AVornicCollabPeerAvatar>();
	// Shown from its first pose on.
	Avatar->SetPoseTarget(FVector(0, 0, 160), FRotator::ZeroRotator, EVornicPeerMode::Walk);
	FVornicRelayPeer Peer;
	Peer.Id = 4;
	Peer.Name = TEXT("Ann");
	// Never read here (a name that resolves nowhere): the test hands the document its nodes and tells
	// it the read finished.
	Peer.Avatar = TEXT("https://avatars.invalid/avatar.vrsim");
	Avatar->SetPeer(Peer, false);
	AVornicDocumentNode* Document = Avatar->GetAvatarDocument();
	ASSERT_NE(Document, nullptr);

	AVornicSkeletalJointNode* Head = World.GetWorld()->SpawnActor<AVornicSkeletalJointNode>(FVector(300, 0, 40), FRotator::ZeroRotator);
	Head->SetNodeName(TEXT("Head"));
	Head->SetParentNode(Document, TEXT("KeepWorld"));
	AVornic3DSkeletalObjectNode* Face = World.GetWorld()->SpawnActor<AVornic3DSkeletalObjectNode>();
	Face->SetParentNode(Document, TEXT("KeepWorld"));
	Face->SetViewerVisibility(false, true, true);
	USkeletalMeshComponent* Mesh = NewObject<USkeletalMeshComponent>(Face);
	Mesh->SetupAttachment(Face->GetRootComponent());
	Mesh->RegisterComponent();
	Head->AddAffectedSkeletalObject(Face);
	Document->OnDocumentReadFinished.Execute(FVornicReaderEventData());

	ASSERT_TRUE(Avatar->IsChosenAvatarShown());
	EXPECT_TRUE(Face->IsViewerVisible());
	EXPECT_FALSE(Avatar->HeadMesh->IsVisible()) << "the built-in head gives way";
	EXPECT_TRUE(Head->GetActorLocation().Equals(Avatar->HeadPivot->GetComponentLocation() - FVector(0, 0, 19), 1e-3)) << TCHAR_TO_UTF8(*Head->GetActorLocation().ToString());
	EXPECT_NE(Head->GetRootComponent()->GetAttachParent(), Avatar->HeadPivot) << "a joint head stays in its skeleton";

	// The plate stands on the highest visible skinned mesh when it is within reach of the eye.
	const double Eye = Avatar->GetActorLocation().Z;
	Mesh->SetVisibility(false);
	const float BuiltIn = Avatar->MeasureHeadTop();
	for (const double Top : {20.0, -10.0, 45.0, -35.0})
	{
		Mesh->SetVisibility(true);
		Mesh->Bounds = FBoxSphereBounds(FVector(0, 0, Eye + Top - 5.0), FVector(5, 5, 5), 8.0);
		const bool bInReach = Top > -30.0 && Top < 40.0;
		EXPECT_NEAR(Avatar->MeasureHeadTop(), bInReach ? float(Top) : BuiltIn, 1e-3) << Top;
	}
	Mesh->SetVisibility(false);
	EXPECT_NEAR(Avatar->MeasureHeadTop(), BuiltIn, 1e-3) << "no visible mesh: the built-in head top";
	EXPECT_NE(BuiltIn, 20.0f);
}
