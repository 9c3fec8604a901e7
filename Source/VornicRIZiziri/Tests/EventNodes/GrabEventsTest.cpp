// Grab events in a room: the host decides each firing, the followers replay the host's record in
// the host's order; a disabled event runs nowhere. Solo scenes fire at once.
#include "../RoomClock/RoomHarness.h"
#include "EventNodesWorld.h"

#include "Data/VornicPackage.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsGrab.h"
#include "Managers/VornicCollabSceneSession.h"

using namespace VornicRoomTests;
using namespace VornicEventNodeTests;

namespace
{
	// The same scene on every machine: nodes under keys shared by all, and grab events.
	struct FGrabScene
	{
		explicit FGrabScene(FRoomMachine& InMachine) : M(InMachine)
		{
			UVornicData* Data = M.GameState->GetVornicData();
			Package = Data->AddPackage(UVornicData::MainPackageID);
			if (!Package)
			{
				Package = Data->GetPackage(UVornicData::MainPackageID);
			}
		}

		AVornicTransformNode* Node(const TCHAR* Name, uint32 Seed)
		{
			AVornicTransformNode* Made = M.World->SpawnActor<AVornicTransformNode>();
			Made->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, StableGuid(Seed)));
			Made->SetNodeName(Name);
			Package->AddEntity(FVornicEntityRef(Made));
			Nodes.Add(Made);
			return Made;
		}

		// A grab event watching the node, logging "<Tag>:<node name>" on the machine for each run.
		template <typename T>
		T* Event(const TCHAR* Tag, AVornicTransformNode* Watched, bool bEnabled, uint32 Seed)
		{
			return Event<T>(Tag, EDynamicPortDataType::eSceneNode, MakeDynamicData<FSceneNodeData>(Watched->GetEntityGuid()), bEnabled, Seed);
		}

		// The same with any value on input 1 (a query, or a value of a kind the event does not watch).
		// Each run's user (output 2) is noted in Users.
		template <typename T>
		T* Event(const TCHAR* Tag, EDynamicPortDataType WatchType, const FVornicDynamicDataPtr& Watched, bool bEnabled, uint32 Seed)
		{
			T* Made = NewObject<T>(M.Events);
			Made->NodeKind = EDynamicNodeKind::Event;
			Made->NodeGUID = FVornicGUID(UVornicData::MainPackageID, StableGuid(Seed));
			auto In = [&](EDynamicPortDataType Type, const FVornicDynamicDataPtr& Value) {
				FVornicDynamicInputPortPtr Port = MakeShared<FVornicDynamicInputPort, ESPMode::ThreadSafe>();
				Port->Type = Type;
				Port->Data = Value;
				Port->Dynamicity = EPortDynamicity::Static;
				Made->InputPorts.Add(Port);
			};
			In(EDynamicPortDataType::eBoolean, MakeDynamicData<FBooleanData>(bEnabled));
			In(WatchType, Watched);
			for (EDynamicPortDataType Type : {EDynamicPortDataType::eExecution, EDynamicPortDataType::eSceneNode, EDynamicPortDataType::eUser})
			{
				FVornicDynamicOutputPortPtr Port = MakeShared<FVornicDynamicOutputPort, ESPMode::ThreadSafe>();
				Port->Type = Type;
				Port->Data = Type == EDynamicPortDataType::eExecution ? MakeDynamicData<FExecutionData>() : nullptr;
				Port->Dynamicity = Type == EDynamicPortDataType::eExecution ? EPortDynamicity::Static : EPortDynamicity::Dynamic;
				Made->OutputPorts.Add(Port);
			}
			Made->InputConnections.SetNum(Made->InputPorts.Num());
			M.Events->AddDynamicNode(Made);
			const FString Name = Tag;
			Made->OutputPorts[0]->ExecuteDelegate.AddLambda([this, Made, Name](const FVornicExecutionContextPtr& Run) {
				const FSceneNodeData* Key = DynamicDataAs<FSceneNodeData>(Reported(Run, Made, 1), EDynamicPortDataType::eSceneNode);
				const AVornicTransformNode* Found = Key ? M.GameState->GetVornicData()->GetUObjectEntity<AVornicTransformNode>(Key->GetGUID()) : nullptr;
				M.Log.Add(Name + TEXT(":") + (Found ? Found->GetNodeName() : FString(TEXT("?"))));
				const FPlayerControllerData* User = DynamicDataAs<FPlayerControllerData>(Reported(Run, Made, 2), EDynamicPortDataType::eUser);
				Users.Add(User ? Cast<AVornicController>(User->Controller.Get()) : nullptr);
			});
			Events.Add(Made);
			return Made;
		}

		void Boot()
		{
			for (UVornicDynamicNode* Each : Events)
			{
				Each->FinalizeLoad();
			}
			M.Events->SetUpDynamicSystems();
			M.Events->OnPreSceneStart();
		}

		FRoomMachine& M;
		UVornicPackage* Package = nullptr;
		TArray<AVornicTransformNode*> Nodes;
		TArray<UVornicDynamicNode*> Events;
		TArray<TWeakObjectPtr<AVornicController>> Users;
	};

	class GrabEvents : public ::testing::Test
	{
	protected:
		void SetUp() override { Engine = std::make_unique<FTestWorld>(); }
		void TearDown() override
		{
			Scenes.clear();
			Room.reset();
			Engine.reset();
		}

		// A room of a host and followers, each with nodes A and B, start and end events on A and
		// on B, and a disabled start event on A.
		void MakeRoom(int32 Machines)
		{
			TArray<double> Intervals;
			for (int32 Index = 0; Index < Machines; ++Index)
			{
				Intervals.Add(1.0 / (60.0 - 7.0 * Index));
			}
			Room = std::make_unique<FRoom>(Intervals);
			for (int32 Index = 0; Index < Machines; ++Index)
			{
				Scenes.push_back(std::make_unique<FGrabScene>(Room->Machine(Index)));
				FGrabScene& S = *Scenes.back();
				AVornicTransformNode* A = S.Node(TEXT("A"), 1);
				AVornicTransformNode* B = S.Node(TEXT("B"), 2);
				S.Event<UVornicDynamicEventNodeGrabStart>(TEXT("grab"), A, true, 11);
				S.Event<UVornicDynamicEventNodeGrabStart>(TEXT("grab"), B, true, 12);
				S.Event<UVornicDynamicEventNodeGrabEnd>(TEXT("release"), A, true, 13);
				S.Event<UVornicDynamicEventNodeGrabStart>(TEXT("off"), A, false, 14);
				S.Boot();
			}
			Room->Welcome();
		}

		// A scene alone (one machine) or a room whose machines each watch the query "has Lit" with
		// start and end events, and a start event on a text value; A and B start and stop matching
		// in turn, grabbed on the first machine.
		void RunQueryScene(int32 Machines)
		{
			Room = std::make_unique<FRoom>(Machines == 1 ? TArray<double>{1.0 / 60.0} : TArray<double>{1.0 / 60.0, 1.0 / 53.0});
			if (Machines == 1)
			{
				Room->Host().Clock->Mode = UVornicRoomClock::Solo;
			}
			for (int32 Index = 0; Index < Machines; ++Index)
			{
				Scenes.push_back(std::make_unique<FGrabScene>(Room->Machine(Index)));
				FGrabScene& S = *Scenes.back();
				S.Node(TEXT("A"), 1);
				S.Node(TEXT("B"), 2);
				auto Lit = MakeShared<FVornicSceneNodeQuery>();
				Lit->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, StableGuid(30)));
				Lit->RootClause = Leaf(EQueryClauseQueryType::AttributeName, TEXT("is"), Str(TEXT("Lit")));
				S.M.GameState->VornicQueryManagerInstance->AddQuery(Lit);
				const FVornicDynamicDataPtr Matching = MakeDynamicData<FSceneNodeQueryData>(Lit->GetEntityGuid());
				S.Event<UVornicDynamicEventNodeGrabStart>(TEXT("grab"), EDynamicPortDataType::eSceneNodeQuery, Matching, true, 11);
				S.Event<UVornicDynamicEventNodeGrabEnd>(TEXT("release"), EDynamicPortDataType::eSceneNodeQuery, Matching, true, 12);
				S.Event<UVornicDynamicEventNodeGrabStart>(TEXT("text"), EDynamicPortDataType::eString, MakeDynamicData<FStringData>(TEXT("A")), true, 13);
				S.Boot();
			}
			if (Machines > 1)
			{
				Room->Welcome();
			}
			const auto SetLit = [&](int32 Node, bool bLit) {
				for (int32 Index = 0; Index < Machines; ++Index)
				{
					bLit ? NodeOn(Index, Node)->SetNodeAttribute(TEXT("Lit"), TEXT("1")) : NodeOn(Index, Node)->RemoveNodeAttribute(TEXT("Lit"));
				}
			};
			const auto GrabAndRelease = [&](int32 Node) {
				AVornicEventManager::BroadcastGrab(NodeOn(0, Node), nullptr, true);
				AVornicEventManager::BroadcastGrab(NodeOn(0, Node), nullptr, false);
				Room->RunFor(0.5);
			};
			GrabAndRelease(0);
			SetLit(0, true);
			GrabAndRelease(0);
			SetLit(1, true);
			SetLit(0, false);
			GrabAndRelease(0);
			GrabAndRelease(1);
			const TArray<FString> Expected{TEXT("grab:A"), TEXT("release:A"), TEXT("grab:B"), TEXT("release:B")};
			for (int32 Index = 0; Index < Machines; ++Index)
			{
				EXPECT_EQ(Room->Machine(Index).Log, Expected) << Machines << " machines, machine " << Index;
			}
		}

		AVornicTransformNode* NodeOn(int32 Machine, int32 Index) { return Scenes[Machine]->Nodes[Index]; }

		std::unique_ptr<FTestWorld> Engine;
		std::unique_ptr<FRoom> Room;
		std::vector<std::unique_ptr<FGrabScene>> Scenes;
	};
}

TEST_F(GrabEvents, TheHostDecidesAndTwoFollowersReplayInTheSameOrder)
{
	MakeRoom(3);
	// A follower's own grab fires nothing there: it waits for the host's record.
	AVornicEventManager::BroadcastGrab(NodeOn(1, 0), nullptr, true);
	Room->RunFor(0.5);
	EXPECT_TRUE(Room->Machine(1).Log.IsEmpty());

	AVornicEventManager::BroadcastGrab(NodeOn(0, 0), nullptr, true);
	AVornicEventManager::BroadcastGrab(NodeOn(0, 1), nullptr, true);
	AVornicEventManager::BroadcastGrab(NodeOn(0, 0), nullptr, false);
	// Nothing runs before the host's next tick.
	EXPECT_TRUE(Room->Host().Log.IsEmpty());
	Room->RunFor(1.0);
	const TArray<FString> Expected{TEXT("grab:A"), TEXT("grab:B"), TEXT("release:A")};
	for (int32 Index = 0; Index < Room->Num(); ++Index)
	{
		EXPECT_EQ(Room->Machine(Index).Log, Expected) << "machine " << Index;
	}
}

TEST_F(GrabEvents, AnEventDisabledBeforeTheHostsTickRunsNowhere)
{
	MakeRoom(3);
	AVornicEventManager::BroadcastGrab(NodeOn(0, 1), nullptr, true);
	// The host's event on B is switched off between the grab and the tick that would fire it.
	UVornicDynamicNode* OnB = Scenes[0]->Events[1];
	OnB->InputPorts[0]->OnPreDataChanged(MakeDynamicData<FBooleanData>(false));
	OnB->InputPorts[0]->OnDataChanged();
	Room->RunFor(1.0);
	for (int32 Index = 0; Index < Room->Num(); ++Index)
	{
		EXPECT_TRUE(Room->Machine(Index).Log.IsEmpty()) << "machine " << Index;
	}
}

TEST_F(GrabEvents, MalformedReplaysRunNothing)
{
	MakeRoom(2);
	UVornicDynamicEventNodeGrabStart* OnA = Cast<UVornicDynamicEventNodeGrabStart>(Scenes[1]->Events[0]);
	ASSERT_NE(OnA, nullptr);
	const FString AKey = UVornicRoomClock::Key(NodeOn(1, 0)->GetEntityGuid());
	const TArray<TArray<TSharedPtr<FJsonValue>>> Bad{
		{},
		{MakeShared<FJsonValueString>(AKey)},
		{MakeShared<FJsonValueString>(AKey), MakeShared<FJsonValueNull>()},
		{MakeShared<FJsonValueString>(TEXT("not a key")), MakeShared<FJsonValueNumber>(-1)},
		{MakeShared<FJsonValueNumber>(5), MakeShared<FJsonValueNumber>(1e300)},
	};
	for (const TArray<TSharedPtr<FJsonValue>>& Payload : Bad)
	{
		OnA->RunFromGuids(Payload);
	}
	EXPECT_TRUE(Room->Machine(1).Log.IsEmpty());
	// A well-formed one runs, with no user for an unknown peer.
	OnA->RunFromGuids({MakeShared<FJsonValueString>(AKey), MakeShared<FJsonValueNumber>(1e300)});
	EXPECT_EQ(Room->Machine(1).Log, TArray<FString>({TEXT("grab:A")}));
}

TEST_F(GrabEvents, ASoloSceneFiresAtOnceAndOnlyWhileEnabled)
{
	Room = std::make_unique<FRoom>(TArray<double>{1.0 / 60.0});
	Room->Host().Clock->Mode = UVornicRoomClock::Solo;
	Scenes.push_back(std::make_unique<FGrabScene>(Room->Host()));
	FGrabScene& S = *Scenes.back();
	AVornicTransformNode* A = S.Node(TEXT("A"), 1);
	UVornicDynamicNode* Grab = S.Event<UVornicDynamicEventNodeGrabStart>(TEXT("grab"), A, false, 11);
	S.Boot();
	AVornicEventManager::BroadcastGrab(A, nullptr, true);
	EXPECT_TRUE(Room->Host().Log.IsEmpty());
	Grab->InputPorts[0]->OnPreDataChanged(MakeDynamicData<FBooleanData>(true));
	Grab->InputPorts[0]->OnDataChanged();
	// A set-up repeated while enabled binds once: one grab, one run.
	Cast<UVornicDynamicEvent>(Grab)->Enable(true);
	AVornicEventManager::BroadcastGrab(A, nullptr, true);
	AVornicEventManager::BroadcastGrab(A, nullptr, false);
	EXPECT_EQ(Room->Host().Log, TArray<FString>({TEXT("grab:A")}));
}

// A query on input 1 watches the nodes while they match it, alone and in a room: a node that starts
// matching fires on its next grab, one that stopped fires no more (the host drops it at its tick).
// A value of another kind on input 1 watches nothing.
TEST_F(GrabEvents, AQueryWatchesItsMatchingNodesAlone)
{
	RunQueryScene(1);
}

TEST_F(GrabEvents, AQueryWatchesItsMatchingNodesInARoom)
{
	RunQueryScene(2);
}

// Output 2 is the holder: the host's own user there, the user of the holder's peer id on a follower.
// A holder who left before the host's tick is no user there; the event still fires.
TEST_F(GrabEvents, EachMachineReportsTheHolderAsItsOwnUser)
{
	MakeRoom(2);
	UVornicCollabSceneSession* HostSession = NewObject<UVornicCollabSceneSession>(Room->Host().GameState);
	HostSession->bActive = true;
	HostSession->MyPeerId = 4;
	UVornicCollabSceneSession* FollowerSession = NewObject<UVornicCollabSceneSession>(Room->Machine(1).GameState);
	FollowerSession->bActive = true;
	FollowerSession->MyPeerId = 5;
	AVornicController* Holder = Room->Host().World->SpawnActor<AVornicController>();
	AVornicController* HolderThere = Room->Machine(1).World->SpawnActor<AVornicController>();
	HolderThere->SetIsCollabProxy(true);
	FollowerSession->SetPeerUser(4, HolderThere);

	AVornicEventManager::BroadcastGrab(NodeOn(0, 0), Holder, true);
	Room->RunFor(0.5);
	ASSERT_EQ(Scenes[0]->Users.Num(), 1);
	EXPECT_EQ(Scenes[0]->Users[0].Get(), Holder);
	AVornicEventManager::BroadcastGrab(NodeOn(0, 1), Holder, true);
	Holder->Destroy();
	Room->RunFor(0.5);
	const TArray<FString> Expected{TEXT("grab:A"), TEXT("grab:B")};
	EXPECT_EQ(Room->Host().Log, Expected);
	EXPECT_EQ(Room->Machine(1).Log, Expected);
	ASSERT_EQ(Scenes[0]->Users.Num(), 2);
	ASSERT_EQ(Scenes[1]->Users.Num(), 2);
	EXPECT_EQ(Scenes[0]->Users[1].Get(), nullptr);
	EXPECT_EQ(Scenes[1]->Users[0].Get(), HolderThere);
	EXPECT_EQ(Scenes[1]->Users[1].Get(), HolderThere);
}
