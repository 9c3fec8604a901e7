// Grab events in a room: the host decides each firing, the followers replay the host's record in
// the host's order; a disabled event runs nowhere. Solo scenes fire at once.
#include "../RoomClock/RoomHarness.h"
#include "EventNodesWorld.h"

#include "Data/VornicPackage.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsGrab.h"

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
			In(EDynamicPortDataType::eSceneNode, MakeDynamicData<FSceneNodeData>(Watched->GetEntityGuid()));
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
	AVornicEventManager::BroadcastGrab(A, nullptr, true);
	AVornicEventManager::BroadcastGrab(A, nullptr, false);
	EXPECT_EQ(Room->Host().Log, TArray<FString>({TEXT("grab:A")}));
}
