// Node entered / exited node: transitions of node pairs over their component pairs, dropped firings
// inside the event's own run, and the room's host deciding what its followers replay.
#include "RoomEventGraph.h"

#include "Dom/JsonValue.h"
#include "Engine/HitResult.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsMessage.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsOverlap.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"

using namespace VornicEventNodeTests;

namespace
{
	// Side A: a box with a child box (two components); side B: one box. The notices are raised by
	// hand, as the engine raises them for the components of side A.
	struct FPairScene
	{
		explicit FPairScene(uint8 ClockMode = FRoomGraph::NoClock) : Room(ClockMode)
		{
			A = Room.Box(1, FVector(0, 0, 0));
			Room.Box(2, FVector(0, 0, 300), A);
			B = Room.Box(3, FVector(900, 0, 0));
			Enter = Room.Event<UVornicDynamicEventEnter>("enter", {{EType::eSceneNode, FRoomGraph::Key(A)}, {EType::eSceneNode, FRoomGraph::Key(B)}},
				{EType::eSceneNode, EType::eSceneNode});
			Leave = Room.Event<UVornicDynamicEventLeave>("leave", {{EType::eSceneNode, FRoomGraph::Key(A)}, {EType::eSceneNode, FRoomGraph::Key(B)}},
				{EType::eSceneNode, EType::eSceneNode});
			Socket = Room.Event<UVornicDynamicEventOnSocketMessage>("message", {}, {EType::eString});
			Room.Start();
			// The components the events recorded (a follower's events record none: they come from
			// the same set-up).
			for (AVornicTransformNode* Node : {static_cast<AVornicTransformNode*>(A), static_cast<AVornicTransformNode*>(B)})
			{
				Node->SetupNodeCollision(false);
			}
			ComponentsA = A->GetCollisionComponents();
			ComponentsB = B->GetCollisionComponents();
		}

		~FPairScene()
		{
			// The events stop watching before the world ends (its end reports the overlaps as ending).
			FRoomGraph::SetEnabled(Enter, false);
			FRoomGraph::SetEnabled(Leave, false);
		}

		void Begin(int32 IndexA)
		{
			Enter->OnStartOverlap(ComponentsA[IndexA], B, ComponentsB[0], 0, false, FHitResult());
			Leave->OnStartOverlap(ComponentsA[IndexA], B, ComponentsB[0], 0, false, FHitResult());
		}
		void End(int32 IndexA)
		{
			Enter->OnEndOverlap(ComponentsA[IndexA], B, ComponentsB[0], 0);
			Leave->OnEndOverlap(ComponentsA[IndexA], B, ComponentsB[0], 0);
		}

		FRoomGraph Room;
		AVornic3DObjectNode* A = nullptr;
		AVornic3DObjectNode* B = nullptr;
		UVornicDynamicEventEnter* Enter = nullptr;
		UVornicDynamicEventLeave* Leave = nullptr;
		UVornicDynamicEventOnSocketMessage* Socket = nullptr;
		TArray<UPrimitiveComponent*> ComponentsA;
		TArray<UPrimitiveComponent*> ComponentsB;
	};

	using FLog = std::vector<std::string>;

	TArray<TSharedPtr<FJsonValue>> Json(const TCHAR* Text)
	{
		TArray<TSharedPtr<FJsonValue>> Values;
		FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Values);
		return Values;
	}
}

TEST(NodeOverlapEvents, ANodePairFiresOnItsFirstBeginAndItsLastEnd)
{
	FPairScene Scene;
	ASSERT_EQ(Scene.ComponentsA.Num(), 2);
	ASSERT_EQ(Scene.ComponentsB.Num(), 1);
	Scene.Begin(0);
	Scene.Begin(1);
	Scene.Begin(1);
	EXPECT_EQ(Scene.Room.Log, FLog({"enter n1 n3"}));
	Scene.End(0);
	EXPECT_EQ(Scene.Room.Log.size(), 1u);
	Scene.End(1);
	EXPECT_EQ(Scene.Room.Log, FLog({"enter n1 n3", "leave n1 n3"}));
	// An end whose begin was never recorded leaves the pair empty: the exit fires.
	Scene.End(1);
	EXPECT_EQ(Scene.Room.Log.back(), "leave n1 n3");
	EXPECT_EQ(Scene.Room.Log.size(), 3u);
	// Notices between components no side recorded, or from the B side, change nothing.
	Scene.Enter->OnStartOverlap(Scene.ComponentsB[0], Scene.A, Scene.ComponentsA[0], 0, false, FHitResult());
	EXPECT_EQ(Scene.Room.Log.size(), 3u);

	// Disabled while overlapping: the pairs go without firing, and so does their end.
	Scene.Begin(0);
	EXPECT_EQ(Scene.Room.Log.back(), "enter n1 n3");
	FRoomGraph::SetEnabled(Scene.Enter, false);
	FRoomGraph::SetEnabled(Scene.Leave, false);
	EXPECT_TRUE(Scene.Enter->Records.BoxPairs.IsEmpty());
	Scene.End(0);
	EXPECT_EQ(Scene.Room.Log.size(), 4u);
	// Enabled again the pairs start afresh.
	FRoomGraph::SetEnabled(Scene.Enter, true);
	Scene.Begin(0);
	EXPECT_EQ(Scene.Room.Log.back(), "enter n1 n3");
	EXPECT_EQ(Scene.Room.Log.size(), 5u);
}

// One engine per process: the machines of a room run one after the other, each follower receiving
// the frames the host recorded.
TEST(NodeOverlapEvents, ATransitionInsideTheEventsOwnRunIsDroppedEverywhere)
{
	TArray<TSharedRef<FJsonObject>> Frames;
	{
		FPairScene Host(UVornicRoomClock::Host);
		// A response of the enter run moves the nodes apart and together again.
		Host.Enter->OutputPorts[0]->ExecuteDelegate.AddLambda([&Host](const FVornicExecutionContextPtr&) {
			Host.Enter->OnEndOverlap(Host.ComponentsA[0], Host.B, Host.ComponentsB[0], 0);
			Host.Enter->OnStartOverlap(Host.ComponentsA[0], Host.B, Host.ComponentsB[0], 0, false, FHitResult());
		});
		Host.Enter->OnStartOverlap(Host.ComponentsA[0], Host.B, Host.ComponentsB[0], 0, false, FHitResult());
		EXPECT_TRUE(Host.Room.Log.empty()) << "a host fires on its next tick";
		Host.Room.G.World.Tick();
		EXPECT_EQ(Host.Room.Log, FLog({"enter n1 n3"}));
		Host.Room.G.World.Tick();
		EXPECT_EQ(Host.Room.Log.size(), 1u);
		// Both were recorded for the followers; the second one as dropped.
		Frames = Host.Room.TakeRecorded();
	}
	ASSERT_EQ(Frames.Num(), 2);
	const TArray<TSharedPtr<FJsonValue>>* Args = nullptr;
	ASSERT_TRUE(Frames[1]->TryGetArrayField(TEXT("a"), Args));
	ASSERT_EQ(Args->Num(), 3);
	EXPECT_EQ((*Args)[2]->AsString(), TEXT("drop"));

	FPairScene Follower(UVornicRoomClock::Follower);
	Follower.Room.Receive(Frames);
	EXPECT_EQ(Follower.Room.Log, FLog({"enter n1 n3"}));
}

TEST(NodeOverlapEvents, TheHostDecidesAndTwoFollowersReplayInTheSameOrder)
{
	const FLog Expected{"enter n1 n3", "message 'hello'", "leave n1 n3"};
	TArray<TSharedRef<FJsonObject>> Frames;
	{
		FPairScene Host(UVornicRoomClock::Host);
		Host.Begin(0);
		Host.Room.G.World.GameState->OnSocketMessageRecieved.Broadcast(TEXT("hello"));
		Host.End(0);
		Host.Room.G.World.Tick();
		// Disabled before the host's clock runs it: the firing runs nowhere.
		Host.Room.G.World.GameState->OnSocketMessageRecieved.Broadcast(TEXT("late"));
		FRoomGraph::SetEnabled(Host.Socket, false);
		Host.Room.G.World.Tick();
		EXPECT_EQ(Host.Room.Log, Expected);
		Frames = Host.Room.TakeRecorded();
	}
	EXPECT_EQ(Frames.Num(), 3);
	for (int32 Follower = 0; Follower < 2; ++Follower)
	{
		FPairScene Scene(UVornicRoomClock::Follower);
		// A follower's own overlaps and socket messages fire nothing there.
		Scene.Begin(0);
		Scene.Room.G.World.GameState->OnSocketMessageRecieved.Broadcast(TEXT("mine"));
		Scene.Room.G.World.Tick();
		EXPECT_TRUE(Scene.Room.Log.empty());
		Scene.Room.Receive(Frames);
		EXPECT_EQ(Scene.Room.Log, Expected) << "follower " << Follower;
	}
}

TEST(NodeOverlapEvents, MalformedReplaysRunNothing)
{
	FPairScene Follower(UVornicRoomClock::Follower);
	const FString KeyA = UVornicRoomClock::Key(Follower.A->GetEntityGuid());
	const FString KeyB = UVornicRoomClock::Key(Follower.B->GetEntityGuid());
	const FString Unknown = UVornicRoomClock::Key(FVornicGUID(0, FGuid(9, 9, 9, 9)));
	struct FCase
	{
		FString Payload;
		size_t Enters;
	};
	const FCase Cases[] = {
		{TEXT("[]"), 0},
		{FString::Printf(TEXT("[\"%s\"]"), *KeyA), 0},
		{FString::Printf(TEXT("[null, \"%s\"]"), *KeyB), 0},
		{FString::Printf(TEXT("[\"%s\", \"%s\", \"DROP\"]"), *KeyA, *KeyB), 0},
		{TEXT("[\"not a guid\", \"{}\"]"), 0},
		{TEXT("[12, true]"), 0},
		{FString::Printf(TEXT("[\"%s\", \"%s\"]"), *KeyA, *Unknown), 0},
		// Any other third element fires normally.
		{FString::Printf(TEXT("[\"%s\", \"%s\", \"keep\"]"), *KeyA, *KeyB), 1},
		{FString::Printf(TEXT("[\"%s\", \"%s\"]"), *KeyA, *KeyB), 2},
	};
	for (const FCase& Case : Cases)
	{
		Follower.Enter->RunFromGuids(Json(*Case.Payload));
		EXPECT_EQ(Follower.Room.Log.size(), Case.Enters) << TCHAR_TO_UTF8(*Case.Payload);
	}

	// Frames that are no firing at all, or name no key, load and run nothing.
	for (const TCHAR* Frame : {TEXT("{\"c\":1}"), TEXT("{\"c\":2,\"s\":\"nobody\",\"a\":[1]}"), TEXT("{\"c\":3,\"s\":7,\"a\":\"x\"}"), TEXT("{\"s\":\"\",\"a\":{}}")})
	{
		TSharedPtr<FJsonObject> Object;
		ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Frame), Object)) << TCHAR_TO_UTF8(Frame);
		Follower.Room.Receive({Object.ToSharedRef()});
	}
	EXPECT_EQ(Follower.Room.Log.size(), 2u);

	// The exit accepts a node that the follower deleted meanwhile, when the scene lists it so.
	const FVornicGUID Gone(0, FGuid(8, 8, 8, 8));
	const FString GoneKey = UVornicRoomClock::Key(Gone);
	Follower.Leave->RunFromGuids(Json(*FString::Printf(TEXT("[\"%s\", \"%s\"]"), *GoneKey, *KeyB)));
	EXPECT_EQ(Follower.Room.Log.size(), 2u);
	Follower.Room.G.World.GameState->GetVornicData()->DeletedNodeGuids.Add(Gone);
	Follower.Leave->RunFromGuids(Json(*FString::Printf(TEXT("[\"%s\", \"%s\"]"), *GoneKey, *KeyB)));
	ASSERT_EQ(Follower.Room.Log.size(), 3u);
	EXPECT_EQ(Follower.Room.Log.back(), std::string("leave ?") + TCHAR_TO_UTF8(*GoneKey) + " n3");
}
