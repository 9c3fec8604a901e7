// Billboards: a branch is set up once per scene start (one set-up, one multicast to the peers); both
// kinds turn toward this machine's own viewer, which a dedicated server does not have.

#include "CountingBranchBillboard.h"
#include "NodeTestWorld.h"

#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicMechanicalCharacter.h"
#include "Components/SceneComponent.h"
#include "SceneNodes/Vornic3DObjectNodeKinds.h"
#include "System/VornicViewerGameState.h"

using namespace VornicNodeTests;

namespace
{
	class NodeBillboardTest : public FNodeTest
	{
	};
}

TEST_F(NodeBillboardTest, ABranchIsSetUpOncePerSceneStart)
{
	ACountingBranchBillboard* Branch = Spawn<ACountingBranchBillboard>(TEXT("Branch"));
	EXPECT_EQ(Branch->SetUps, 0);
	World->GameState->SceneStartDelegate.Broadcast();
	EXPECT_EQ(Branch->SetUps, 1);
	EXPECT_TRUE(Branch->bBillboardSetUp);
	EXPECT_TRUE(Branch->IsWalkThrough());
}

namespace
{
	// A walking viewer of Controller at At.
	void PlaceViewer(FPlayWorld& World, AVornicController* Controller, const FVector& At)
	{
		AVornicDesktopCharacter* Walker = World.GetWorld()->SpawnActor<AVornicDesktopCharacter>();
		Walker->GetRootComponent()->SetMobility(EComponentMobility::Movable);
		Walker->SetActorLocation(At);
		Controller->Possess(Walker);
	}

	// A billboard and a branch at the origin after a frame of each.
	struct FTurned
	{
		FRotator Board;
		FVector BranchNormal;
	};
	FTurned TurnBillboards(FPlayWorld& World)
	{
		AVornic3DBillboardNode* Board = World.GetWorld()->SpawnActor<AVornic3DBillboardNode>();
		AVornic3DBranchBillboardNode* Branch = World.GetWorld()->SpawnActor<AVornic3DBranchBillboardNode>();
		Branch->Normal = FVector(1, 0, 0);
		Branch->Multicast_SetupBillboard();
		Board->Tick(1.0f / 60.0f);
		Branch->Tick(1.0f / 60.0f);
		return {Board->GetActorRotation(), Branch->GetNormal()};
	}
}

// This machine's viewer, above and to the north-east of the origin, turns both kinds about the
// vertical only: the board's yaw is that of the direction from the viewer (-135) plus 90.
TEST_F(NodeBillboardTest, BillboardsFaceThisMachinesViewer)
{
	PlaceViewer(*World, World->LocalController, FVector(300, 300, 200));
	const FTurned Turned = TurnBillboards(*World);
	EXPECT_NEAR(Turned.Board.Yaw, -45.0, 1e-6);
	EXPECT_EQ(Turned.Board.Pitch, 0.0);
	EXPECT_EQ(Turned.Board.Roll, 0.0);
	EXPECT_TRUE(Turned.BranchNormal.Equals(FVector(1, 1, 0).GetSafeNormal(), 1e-9)) << TCHAR_TO_UTF8(*Turned.BranchNormal.ToString());
}

// The orbit camera is no viewer that billboards turn to: both kinds keep their rotation.
TEST_F(NodeBillboardTest, TheOrbitCameraTurnsNoBillboard)
{
	AVornicMechanicalCharacter* Orbit = World->GetWorld()->SpawnActor<AVornicMechanicalCharacter>();
	Orbit->SetActorLocation(FVector(300, 300, 200));
	World->LocalController->Possess(Orbit);
	const FTurned Turned = TurnBillboards(*World);
	EXPECT_TRUE(Turned.Board.IsNearlyZero(1e-9)) << TCHAR_TO_UTF8(*Turned.Board.ToString());
	EXPECT_EQ(Turned.BranchNormal, FVector(1, 0, 0)) << "the answer without a viewer";
}

// A dedicated server has no viewer of its own: a remote player's character turns nothing there.
TEST(NodeBillboardServer, ARemotePlayerOnADedicatedServerTurnsNoBillboard)
{
	FPlayWorld World(WithNetMode(NM_DedicatedServer));
	AVornicController* Remote = World.AddRemotePlayer(TEXT(""));
	ASSERT_NE(Remote, nullptr);
	PlaceViewer(World, Remote, FVector(300, 300, 200));
	const FTurned Turned = TurnBillboards(World);
	EXPECT_TRUE(Turned.Board.IsNearlyZero(1e-9)) << TCHAR_TO_UTF8(*Turned.Board.ToString());
	EXPECT_EQ(Turned.BranchNormal, FVector(1, 0, 0)) << "the answer without a viewer";
}
