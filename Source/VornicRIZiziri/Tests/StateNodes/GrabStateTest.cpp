// The grab states: true while a watched node is grabbed (counted per node, not per grabber); the
// legacy form also fires its true and false outputs on each change.
#include "../EventGraph/GraphTestWorld.h"
#include "Data/VornicPackage.h"
#include "EventsSystems/Dynamic/VornicDynamicStateGrab.h"
#include "EventsSystems/Dynamic/VornicDynamicStateGrabLegacy.h"
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "Managers/VornicQueryManager.h"
#include "SceneNodes/VornicTransformNode.h"

using namespace VornicGraphTests;

namespace
{
	// Wires a legacy and a current grab state to the same node and records what both publish in
	// one list, so a test can check the order between them as well as the values. The constructor
	// does not call G.SetUp, which lets a test act before the states listen.
	struct FGrabGraph
	{
		FGrabGraph()
		{
			G.World.MakeMainDocument();
			// Must come before the first SpawnNode, which adds its node through Package.
			Package = G.World.GameState->GetVornicData()->GetPackage(UVornicData::MainPackageID);
			Node = SpawnNode();
			Other = SpawnNode();
			// The input names the node by its guid, not by pointer, so the node needs its guid by
			// now. Other is spawned too but is not named by either state.
			const FVornicDynamicDataPtr Watched = MakeDynamicData<FSceneNodeData>(Node->GetEntityGuid());
			// The legacy form has two execution outputs ahead of its Boolean, while the current
			// form has the Boolean alone. That is why the loop below goes through StateOutputIndex
			// instead of a fixed port number.
			State = G.Node<UVornicDynamicStateGrabLegacy>(EDynamicNodeKind::State, {{EType::eSceneNode, Watched}},
				{{EType::eExecution}, {EType::eExecution}, {EType::eBoolean}});
			Current = G.Node<UVornicDynamicStateGrab>(EDynamicNodeKind::State, {{EType::eSceneNode, Watched}}, {{EType::eBoolean}});
			for (UVornicDynamicState* Each : TArray<UVornicDynamicState*>{State, Current})
			{
				// Each is captured by value because the loop variable is gone when the delegate
				// runs. The text comes from the value handed over, not from the port's Data.
				Each->OutputPorts[Each->StateOutputIndex]->PreDataChangedDelegate.AddLambda([this, Each](const FVornicDynamicDataPtr& Value) {
					Published.push_back((Each == State ? std::string("legacy ") : std::string("current ")) + Describe(Value));
				});
			}
		}

		AVornicTransformNode* SpawnNode()
		{
			AVornicTransformNode* Made = G.World.GetWorld()->SpawnActor<AVornicTransformNode>();
			Made->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Package->AddEntity(FVornicEntityRef(Made));
			return Made;
		}

		// Broadcasts the node's own delegate, so the path from node to state is exercised without
		// a real grab. By may be null, which the tests use as a second grabber.
		static void Grab(AVornicTransformNode* Target, AVornicController* By) { Target->OnNodeGrabbed.Broadcast(Target, By); }
		static void Release(AVornicTransformNode* Target, AVornicController* By) { Target->OnNodeReleased.Broadcast(Target, By); }

		// Declared first so that it outlives the world, whose end may still publish.
		std::vector<std::string> Published;
		FGraphWorld G;
		UVornicPackage* Package = nullptr;
		AVornicTransformNode* Node = nullptr;
		AVornicTransformNode* Other = nullptr;
		UVornicDynamicStateGrabLegacy* State = nullptr;
		UVornicDynamicStateGrab* Current = nullptr;
	};
}

TEST(GrabState, GrabsAreCountedPerNodeAndOnlyAfterTheStateListens)
{
	FGrabGraph Graph;
	AVornicController* First = Graph.G.World.LocalController;
	// Held before the graph was set up: that grab is not counted.
	FGrabGraph::Grab(Graph.Node, First);
	Graph.G.SetUp();
	// Setting up publishes one starting value per state, and it is false although the node was
	// grabbed just before.
	EXPECT_EQ(Graph.Published, (std::vector<std::string>{"legacy false", "current false"}));
	ASSERT_EQ(Graph.State->WatchedNodes.Num(), 1);
	FFirings OnTrue(Graph.State, 0);
	FFirings OnFalse(Graph.State, 1);
	Graph.Published.clear();

	// This release has no counted grab behind it, so neither state repeats its false.
	FGrabGraph::Release(Graph.Node, First);
	EXPECT_TRUE(Graph.Published.empty());
	// Of these three grabs only the first changes anything: the second is the same node again, and
	// the third is a node that nobody watches.
	FGrabGraph::Grab(Graph.Node, First);
	FGrabGraph::Grab(Graph.Node, nullptr);
	FGrabGraph::Grab(Graph.Other, First);
	EXPECT_EQ(Graph.Published, (std::vector<std::string>{"legacy true", "current true"}));
	// The first release ends the hold although a second grabber still holds the node.
	FGrabGraph::Release(Graph.Node, nullptr);
	// The hold has already ended, so this second release adds nothing: one false per state and one
	// firing of each output.
	FGrabGraph::Release(Graph.Node, First);
	EXPECT_EQ(Graph.Published, (std::vector<std::string>{"legacy true", "current true", "legacy false", "current false"}));
	EXPECT_EQ(OnTrue.Num(), 1);
	EXPECT_EQ(OnFalse.Num(), 1);

	// A node that is no longer watched releases its hold and is not heard from again.
	FGrabGraph::Grab(Graph.Node, First);
	// Only the legacy state lets go of the node here. Because the node is held, leaving fires the
	// false output a second time.
	Graph.State->UnSetupNode(Graph.Node);
	EXPECT_EQ(OnFalse.Num(), 2);
	FGrabGraph::Grab(Graph.Node, First);
	// The two firings are the first hold and the grab just before UnSetupNode. A third would mean
	// the state still listened to the node.
	EXPECT_EQ(OnTrue.Num(), 2);
}

TEST(GrabState, AnInputThatNamesNoNodeWatchesNothing)
{
	FGraphWorld G;
	// The guid is well formed, but no entity was added under it. Wrong below covers the other
	// case, an input of a type that is not a scene node.
	UVornicDynamicStateGrab* State = G.Node<UVornicDynamicStateGrab>(EDynamicNodeKind::State,
		{{EType::eSceneNode, MakeDynamicData<FSceneNodeData>(FVornicGUID::Generate(UVornicData::MainPackageID))}}, {{EType::eBoolean}});
	UVornicDynamicStateGrab* Wrong = G.Node<UVornicDynamicStateGrab>(EDynamicNodeKind::State, {{EType::eString, Text(TEXT("x"))}}, {{EType::eBoolean}});
	G.SetUp();
	EXPECT_TRUE(State->WatchedNodes.IsEmpty());
	EXPECT_TRUE(Wrong->WatchedNodes.IsEmpty());
	EXPECT_EQ(Describe(State->OutputPorts[0]->Data), "false");
	// Called directly, since there is no watched node to broadcast from. A null node must not
	// become an entry in GrabbedNodes.
	State->OnGrabStart(nullptr, nullptr);
	EXPECT_TRUE(State->GrabbedNodes.IsEmpty());
}

TEST(GrabState, TheHoldEndsWithTheLastOfSeveralWatchedNodes)
{
	FGrabGraph Graph;
	// A query that matches both nodes through an attribute name.
	const TSharedPtr<FVornicSceneNodeQuery> Query = MakeShared<FVornicSceneNodeQuery>();
	Query->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Query->RootClause = MakeShared<FSceneNodeQueryClause>();
	// With this clause type, "Value" holds the name of the attribute to look for, not its content.
	Query->RootClause->QueryType = EQueryClauseQueryType::AttributeName;
	Query->RootClause->ClauseData.Add(TEXT("Verb"), FVariant(FString(TEXT("is"))));
	Query->RootClause->ClauseData.Add(TEXT("Value"), FVariant(FString(TEXT("held"))));
	Graph.G.World.GameState->VornicQueryManagerInstance->AddQuery(Query);
	// The attributes are set after the query was added, so the member count is checked before a
	// state is built on it.
	Graph.Node->SetNodeAttribute(TEXT("held"), TEXT("1"));
	Graph.Other->SetNodeAttribute(TEXT("held"), TEXT("1"));
	ASSERT_EQ(Query->GetMembers().Num(), 2);
	UVornicDynamicStateGrab* Both = Graph.G.Node<UVornicDynamicStateGrab>(EDynamicNodeKind::State,
		{{EType::eSceneNodeQuery, MakeDynamicData<FSceneNodeQueryData>(Query->GetEntityGuid())}}, {{EType::eBoolean}});
	Graph.G.SetUp();
	ASSERT_EQ(Both->WatchedNodes.Num(), 2);
	std::vector<std::string> Shown;
	// Attached after SetUp, so the starting false is not in Shown.
	Both->OutputPorts[Both->StateOutputIndex]->PreDataChangedDelegate.AddLambda([&Shown](const FVornicDynamicDataPtr& Value) { Shown.push_back(Describe(Value)); });

	AVornicController* User = Graph.G.World.LocalController;
	// The number of held nodes goes 1, 2, 1, 0 over the four calls, and only the steps from 0 to 1
	// and from 1 to 0 publish.
	FGrabGraph::Grab(Graph.Node, User);
	FGrabGraph::Grab(Graph.Other, User);
	FGrabGraph::Release(Graph.Node, User);
	EXPECT_EQ(Shown, (std::vector<std::string>{"true"}));
	FGrabGraph::Release(Graph.Other, User);
	EXPECT_EQ(Shown, (std::vector<std::string>{"true", "false"}));
}
