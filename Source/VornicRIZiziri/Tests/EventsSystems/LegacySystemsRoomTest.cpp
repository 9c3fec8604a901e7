// A legacy system in a room on the in-process loopback: the listen server runs the event and every
// response, and the client halves of a trigger reach the joined client, whose own copy of the system
// is set up for its client halves only.
#include "../Play/ViewerRoomFixture.h"

#include "EventsSystems/VornicEvent.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicEventResponseSystem.h"
#include "EventsSystems/VornicResponse.h"
#include "SceneNodes/VornicTransformNode.h"

using namespace VornicPlayTests;

namespace
{
	constexpr int32 Ada = 1;

	class LegacySystemsRoom : public FViewerRoomTest
	{
	protected:
		void SetUp() override
		{
			OpenRoom(2);
			ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
			AdaState = Session->GetClientWorld(Ada)->GetGameState<AVornicViewerGameState>();
			ASSERT_NE(AdaState, nullptr);
			ASSERT_TRUE(Session->TickUntil([&] { return AdaState->EventManagerActor != nullptr && AdaState->GetVornicData() != nullptr; }));
		}

		// The same system as each machine's reader makes it: grab of the node, then a hide, a glow
		// and an un-glow.
		UVornicEventResponseSystem* MakeSystem(AVornicViewerGameState* State, const FVornicGUID& NodeKey)
		{
			AVornicEventManager* Events = State->EventManagerActor;
			UVornicEventResponseSystem* System = NewObject<UVornicEventResponseSystem>(State);
			System->SystemGuid = SystemKey;
			System->GroupGuid = GroupKey;
			System->bEnabled = true;
			UVornicEventGrabStart* Grab = NewObject<UVornicEventGrabStart>(State);
			Grab->NodeGUID = NodeKey;
			System->SystemEvent = Grab;
			UVornicResponseShowHide* Hide = NewObject<UVornicResponseShowHide>(Events);
			Hide->NodeGUID = NodeKey;
			UVornicResponseGlowObject* Glow = NewObject<UVornicResponseGlowObject>(Events);
			Glow->NodeGUID = NodeKey;
			Glow->Duration = 0.0;
			for (UVornicResponse* Response : TArray<UVornicResponse*>{Hide, Glow})
			{
				Response->ResponseGUID = FVornicGUID(UVornicData::MainPackageID, FGuid(7, 7, 7, uint32(System->SystemResponses.Num())));
				System->SystemResponses.Add(Response);
				Events->AddResponse(Response);
			}
			Events->AddSystem(System);
			Events->SetUpEventResponseSystems();
			return System;
		}

		AVornicViewerGameState* AdaState = nullptr;
		const FVornicGUID SystemKey = FVornicGUID(UVornicData::MainPackageID, FGuid(1, 2, 3, 4));
		const FVornicGUID GroupKey = FVornicGUID(UVornicData::MainPackageID, FGuid(5, 6, 7, 8));
	};
}

TEST_F(LegacySystemsRoom, TheServerRunsTheResponsesAndEveryMachineItsClientHalves)
{
	AVornicTransformNode* AdaNode = nullptr;
	AVornicTransformNode* Node = SpawnShared<AVornicTransformNode>(Ada, AdaNode);
	ASSERT_NE(AdaNode, nullptr);
	const FVornicGUID NodeKey = FVornicGUID::Generate(UVornicData::MainPackageID);
	Node->SetEntityGuid(NodeKey);
	AdaNode->SetEntityGuid(NodeKey);
	Package->AddEntity(FVornicEntityRef(Node));
	UVornicData* AdaData = AdaState->GetVornicData();
	UVornicPackage* AdaPackage = AdaData->GetPackage(UVornicData::MainPackageID) ? AdaData->GetPackage(UVornicData::MainPackageID) : AdaData->AddPackage(UVornicData::MainPackageID);
	ASSERT_NE(AdaPackage, nullptr);
	AdaPackage->AddEntity(FVornicEntityRef(AdaNode));

	UVornicEventResponseSystem* OnHost = MakeSystem(GameState, NodeKey);
	UVornicEventResponseSystem* OnAda = MakeSystem(AdaState, NodeKey);
	int32 Finished = 0;
	OnHost->SystemResponses[0]->OnResponseFinished.AddLambda([&] { ++Finished; });

	// The client's copy: the event is only prepared, never bound or enabled; only the glow, which
	// has a part for every machine, is set up.
	EXPECT_TRUE(OnHost->SystemEvent->bServerSetUp);
	EXPECT_TRUE(OnHost->SystemEvent->IsEnabled());
	EXPECT_FALSE(OnAda->SystemEvent->bServerSetUp);
	EXPECT_FALSE(OnAda->SystemEvent->IsEnabled());
	EXPECT_FALSE(OnAda->SystemEvent->OnEventTriggered.IsBound());
	EXPECT_FALSE(OnAda->SystemResponses[0]->bSetUp);
	EXPECT_TRUE(OnAda->SystemResponses[1]->bSetUp);

	// A grab on the client's machine fires nothing there.
	AVornicEventManager::BroadcastGrab(AdaNode, nullptr, true);
	EXPECT_TRUE(AdaNode->IsVisible(false));
	EXPECT_NE(AdaNode->GetNodeHighlight(), 68);

	// The host's grab: the hide runs on the host and completes there, the glow runs on the host at
	// once and on the client when the trigger arrives.
	AVornicEventManager::BroadcastGrab(Node, nullptr, true);
	EXPECT_FALSE(Node->IsVisible(false));
	EXPECT_EQ(Finished, 1);
	EXPECT_EQ(Node->GetNodeHighlight(), 68);
	EXPECT_TRUE(Node->GetGlowing());
	ASSERT_TRUE(Session->TickUntil([&] { return AdaNode->GetNodeHighlight() == 68; }));
	EXPECT_TRUE(Session->TickUntil([&] { return AdaNode->GetGlowing(); }));
}
