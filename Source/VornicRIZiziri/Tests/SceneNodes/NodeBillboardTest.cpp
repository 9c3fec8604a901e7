// A branch billboard is set up once per scene start: one set-up, one multicast to the peers.

#include "CountingBranchBillboard.h"
#include "NodeTestWorld.h"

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
