// Neighbour services across a room: what a joined client's copies know of the player's navigation
// and of the scene's avatar documents.
#include "../Play/ViewerRoomFixture.h"

#include "SceneNodes/VornicDocumentNode.h"

using namespace VornicPlayTests;

namespace
{
	constexpr int32 Ada = 1;

	class RoomNeighbours : public FViewerRoomTest
	{
	protected:
		void SetUp() override
		{
			OpenRoom(2);
			ASSERT_FALSE(HasFatalFailure());
			ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
		}
	};
}

TEST_F(RoomNeighbours, ClientKnowsItsNavigationAtOnceAndTheServerAfterTheCall)
{
	AVornicController* AdaPlayer = ClientPlayer(Ada);
	ASSERT_NE(AdaPlayer, nullptr);
	AdaPlayer->SetNavigationType(ENavigationMode::eMechanical, FVector(1, 2, 3), FQuat::Identity);
	EXPECT_EQ(AdaPlayer->GetViewerMode(), ENavigationMode::eMechanical);
	AVornicController* OnHost = ServerPlayer(Ada);
	ASSERT_NE(OnHost, nullptr);
	EXPECT_TRUE(Session->TickUntil([&] { return OnHost->GetViewerMode() == ENavigationMode::eMechanical; }));
}

TEST_F(RoomNeighbours, AvatarDocumentsAreAvatarsOnEveryMachine)
{
	AVornicDocumentNode* Avatar = AVornicDocumentNode::SpawnNewDocumentNode(Host, TEXT("https://example.org/head.vrpackage"), true);
	AVornicDocumentNode* Import = AVornicDocumentNode::SpawnNewDocumentNode(Host, TEXT("/data/chair.vrsim"), false);
	AVornicDocumentNode* AvatarCopy = nullptr;
	AVornicDocumentNode* ImportCopy = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] {
		AvatarCopy = CopyOn(Ada, Avatar);
		ImportCopy = CopyOn(Ada, Import);
		return AvatarCopy && ImportCopy;
	}));
	EXPECT_TRUE(Session->TickUntil([&] { return AvatarCopy->bIsAvatar; }));
	EXPECT_FALSE(ImportCopy->bIsAvatar);
}
