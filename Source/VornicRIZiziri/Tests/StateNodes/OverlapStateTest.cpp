// The overlap states: true while a component of side A overlaps one of side B (pairs counted
// once each); the legacy form fires its edges through the room clock: at once alone, in the next
// tick generation on a host, on the host's firing on a follower.
#include "StateNodeBoxes.h"
#include "Data/VornicPackage.h"
#include "Engine/HitResult.h"
#include "EventsSystems/Dynamic/VornicDynamicStateOverlap.h"
#include "EventsSystems/Dynamic/VornicDynamicStateOverlapLegacy.h"
#include "EventsSystems/VornicRoomClock.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"

using namespace VornicGraphTests;

namespace
{
	struct FOverlapGraph
	{
		explicit FOverlapGraph(uint8 ClockMode = 255)
		{
			if (ClockMode != 255)
			{
				Clock = NewObject<UVornicRoomClock>(G.Events);
				Clock->Mode = ClockMode;
				Clock->Owner = G.Events;
				G.Events->RoomClock = Clock;
			}
			G.World.MakeMainDocument();
			Package = G.World.GameState->GetVornicData()->GetPackage(UVornicData::MainPackageID);
			A = Box(FVector(0, 0, 0));
			B = Box(FVector(500, 0, 0));
			State = G.Node<UVornicDynamicStateOverlapLegacy>(EDynamicNodeKind::State, {{EType::eSceneNode, Key(A)}, {EType::eSceneNode, Key(B)}},
				{{EType::eExecution}, {EType::eExecution}, {EType::eBoolean}});
			Current = G.Node<UVornicDynamicStateOverlap>(EDynamicNodeKind::State, {{EType::eSceneNode, Key(A)}, {EType::eSceneNode, Key(B)}}, {{EType::eBoolean}});
			for (UVornicDynamicState* Each : TArray<UVornicDynamicState*>{State, Current})
			{
				Each->OutputPorts[Each->StateOutputIndex]->PreDataChangedDelegate.AddLambda([this, Each](const FVornicDynamicDataPtr& Value) {
					Published.push_back((Each == State ? std::string("legacy ") : std::string("current ")) + Describe(Value));
				});
			}
			G.SetUp();
			for (AVornicTransformNode* Node : {A, B})
			{
				TArray<UPrimitiveComponent*> List;
				AVornicEventManager::SetupNodeCollisionForEvents(Node, List, false);
				(Node == A ? ComponentsA : ComponentsB) = List;
			}
			Published.clear();
		}

		// The states stop listening before the world ends (its end reports the overlaps as ending).
		~FOverlapGraph()
		{
			State->UnSetupNodeA(A);
			Current->UnSetupNodeA(A);
		}

		static FVornicDynamicDataPtr Key(AVornicTransformNode* Node) { return MakeDynamicData<FSceneNodeData>(Node->GetEntityGuid()); }

		AVornic3DObjectNode* Box(const FVector& At) { return SpawnBoxNode(G, Package, At, nullptr); }

		// The engine's notices of side A's component overlapping side B's (as the sides name them).
		void Begin(int32 IndexA = 0, int32 IndexB = 0)
		{
			Current->OnStartOverlap(ComponentsA[IndexA], B, ComponentsB[IndexB], 0, false, FHitResult());
			State->OnStartOverlap(ComponentsA[IndexA], B, ComponentsB[IndexB], 0, false, FHitResult());
		}
		void End(int32 IndexA = 0, int32 IndexB = 0)
		{
			Current->OnEndOverlap(ComponentsA[IndexA], B, ComponentsB[IndexB], 0);
			State->OnEndOverlap(ComponentsA[IndexA], B, ComponentsB[IndexB], 0);
		}

		// Declared first so that it outlives the world, whose end may still publish.
		std::vector<std::string> Published;
		FGraphWorld G;
		UVornicRoomClock* Clock = nullptr;
		UVornicPackage* Package = nullptr;
		AVornic3DObjectNode* A = nullptr;
		AVornic3DObjectNode* B = nullptr;
		TArray<UPrimitiveComponent*> ComponentsA;
		TArray<UPrimitiveComponent*> ComponentsB;
		UVornicDynamicStateOverlapLegacy* State = nullptr;
		UVornicDynamicStateOverlap* Current = nullptr;
	};
}

TEST(OverlapState, APairCountsOnceAndAnEndThatLeavesNothingPublishesFalse)
{
	FOverlapGraph Graph;
	ASSERT_EQ(Graph.ComponentsA.Num(), 1);
	ASSERT_EQ(Graph.ComponentsB.Num(), 1);
	EXPECT_EQ(Describe(Graph.State->OutputPorts[2]->Data), "false");
	FFirings OnTrue(Graph.State, 0);
	FFirings OnFalse(Graph.State, 1);
	Graph.Begin();
	Graph.Begin();
	EXPECT_EQ(Graph.Published, (std::vector<std::string>{"current true", "legacy true"}));
	// Alone, the edge fires inside the notice, right after the value.
	EXPECT_EQ(OnTrue.Num(), 1);
	Graph.End();
	EXPECT_EQ(OnFalse.Num(), 1);
	// An end of a pair never recorded, with nothing overlapping, publishes false again.
	Graph.End();
	EXPECT_EQ(OnFalse.Num(), 2);
	EXPECT_EQ(Graph.Published.size(), 6u);
	// Notices of components that no side recorded are ignored.
	Graph.Current->OnStartOverlap(Graph.ComponentsB[0], Graph.A, Graph.ComponentsA[0], 0, false, FHitResult());
	EXPECT_EQ(Graph.Published.size(), 6u);
	// A side node that leaves drops its pairs; when they were the last, the state turns false.
	Graph.Begin();
	Graph.Current->UnSetupNodeB(Graph.B);
	EXPECT_FALSE(Graph.Current->EvaluateHasOverlaps());
	EXPECT_EQ(Describe(Graph.Current->OutputPorts[0]->Data), "false");
}

TEST(OverlapState, LegacyEdgesGoThroughTheRoomClock)
{
	{
		FOverlapGraph Host(UVornicRoomClock::Host);
		FFirings OnTrue(Host.State, 0);
		Host.Begin();
		EXPECT_EQ(Describe(Host.State->OutputPorts[2]->Data), "true");
		EXPECT_EQ(OnTrue.Num(), 0);
		Host.G.World.Tick();
		EXPECT_EQ(OnTrue.Num(), 1);
		ASSERT_EQ(Host.Clock->Unsent.Num(), 1);
		FString Name;
		Host.Clock->Unsent[0]->TryGetStringField(TEXT("s"), Name);
		EXPECT_EQ(Name, UVornicRoomClock::Key(Host.State->NodeGUID));
	}
	{
		FOverlapGraph Follower(UVornicRoomClock::Follower);
		FFirings OnTrue(Follower.State, 0);
		FFirings OnFalse(Follower.State, 1);
		Follower.Begin();
		Follower.G.World.Tick();
		EXPECT_EQ(Describe(Follower.State->OutputPorts[2]->Data), "true");
		EXPECT_EQ(OnTrue.Num(), 0);
		// The host's firings: [1] fires true, [0] or no argument fires false.
		const FString Key = UVornicRoomClock::Key(Follower.State->NodeGUID);
		int32 C = 0;
		for (const TCHAR* Args : {TEXT("[1]"), TEXT("[0]"), TEXT("[]"), TEXT("[2.5]")})
		{
			TSharedPtr<FJsonObject> Frame;
			ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(FString::Printf(TEXT("{\"c\":%d,\"s\":\"%s\",\"a\":%s}"), ++C, *Key, Args)), Frame));
			Follower.Clock->Receive(Frame.ToSharedRef());
			Follower.G.World.Tick();
		}
		EXPECT_EQ(OnTrue.Num(), 2);
		EXPECT_EQ(OnFalse.Num(), 2);
	}
}
