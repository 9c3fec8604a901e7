// A peer's stand-in in a play world: a chosen avatar whose head is a skeletal joint (the skinned meshes
// the joint drives are the head, shown and measured for the name plate, the joint lands 19 units below
// the head pivot, and the plate falls back to the built-in head top when the measure is out of reach);
// tracked hands drawn with the scene's hand opacity; and the stand-in controller, which takes no view,
// input or pawn of the viewer's own and lets go of its avatar when its play ends.
#include "../Play/PlayTestWorld.h"

#include "Camera/PlayerCameraManager.h"
#include "Characters/VornicHandComponentReplica.h"
#include "Collab/VornicCollabPeerAvatar.h"
#include "Collab/VornicCollabPeerController.h"
#include "Managers/VornicFeatureManager.h"
#include "Materials/MaterialInstanceDynamic.h"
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

TEST(PeerAvatarHands, TrackedHandsAreDrawnWithTheScenesHandOpacity)
{
	FPlayWorld World;
	ASSERT_NE(World.GameState, nullptr);
	ASSERT_NE(World.GameState->VornicFeatureManagerInstance, nullptr);
	FVornicPermissionGUISettingData Settings = World.GameState->VornicFeatureManagerInstance->GetPermGUISettings();
	Settings.VRHandOpacity = 0.4f;
	World.GameState->VornicFeatureManagerInstance->SetPermGUISettings(Settings);
	AVornicCollabPeerAvatar* Avatar = World.GetWorld()->SpawnActor<AVornicCollabPeerAvatar>();
	ASSERT_NE(Avatar, nullptr);
	for (UVornicHandComponentReplica* Hand : {Avatar->LeftHandMesh, Avatar->RightHandMesh})
	{
		ASSERT_NE(Hand->DynHandMat_Translucent, nullptr);
		EXPECT_EQ(Hand->GetMaterial(0), Hand->DynHandMat_Translucent);
		float Opacity = -1.0f;
		EXPECT_TRUE(Hand->DynHandMat_Translucent->GetScalarParameterValue(FMaterialParameterInfo(TEXT("Opacity")), Opacity, true));
		EXPECT_FLOAT_EQ(Opacity, 0.4f);
	}
}

TEST(PeerAvatarController, AStandInTakesNoViewInputOrPawnOfTheViewersOwn)
{
	// A host's world: the viewer's own controllers wait in a joining pawn there, a stand-in does not.
	FPlayOptions Options;
	Options.NetMode = NM_ListenServer;
	FPlayWorld World(Options);
	FActorSpawnParameters Always;
	Always.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
	AVornicCollabPeerController* Proxy = World.GetWorld()->SpawnActor<AVornicCollabPeerController>(FVector::ZeroVector, FRotator::ZeroRotator, Always);
	ASSERT_NE(Proxy, nullptr);
	EXPECT_TRUE(Proxy->IsCollabProxy());
	EXPECT_EQ(Proxy->CollabPeerId, -1);
	EXPECT_EQ(Proxy->GetPawn(), nullptr) << "no joining pawn for a stand-in";
	EXPECT_FALSE(Proxy->bEnableMouseOverEvents) << "the viewer's pointer set-up is the local user's";
	AVornicCollabPeerAvatar* Avatar = World.GetWorld()->SpawnActor<AVornicCollabPeerAvatar>(FVector::ZeroVector, FRotator::ZeroRotator, Always);
	ASSERT_NE(Avatar, nullptr);
	Proxy->Possess(Avatar);
	EXPECT_EQ(Avatar->GetController(), Proxy);
	EXPECT_EQ(Proxy->InputComponent, nullptr);
	EXPECT_TRUE(Proxy->PlayerCameraManager == nullptr || Proxy->PlayerCameraManager->GetViewTarget() != Avatar) << "the stand-in does not view its avatar";

	// Its play ending (here as when its level leaves the world) lets go of the avatar and leaves it
	// standing; the room session destroys the avatar itself.
	Proxy->RouteEndPlay(EEndPlayReason::RemovedFromWorld);
	EXPECT_EQ(Avatar->GetController(), nullptr);
	EXPECT_EQ(Proxy->GetPawn(), nullptr);
	EXPECT_TRUE(IsValid(Avatar) && !Avatar->IsActorBeingDestroyed());
}
