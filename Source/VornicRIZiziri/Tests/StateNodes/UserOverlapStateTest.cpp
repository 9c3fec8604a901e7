// The legacy user overlap state: true while any user's character overlaps a watched node; its edges
// run through the event manager's user zones (tripped only by users who may interact, and sent to
// the room); nodes follow their query; a user who is gone still lets go of the pairs.
#include "StateNodeBoxes.h"
#include "Characters/VornicCommonCharacter.h"
#include "Data/VornicPackage.h"
#include "Engine/HitResult.h"
#include "EventsSystems/Dynamic/VornicDynamicStateUserOverlapLegacy.h"
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicQueryManager.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "SceneNodes/Vornic3DObjectNode.h"

using namespace VornicGraphTests;

namespace
{
	struct FUser
	{
		AVornicController* Controller = nullptr;
		AVornicCommonCharacter* Character = nullptr;
		UPrimitiveComponent* Body = nullptr;
	};

	struct FUserOverlapGraph
	{
		// Watches one node, or (bQuery) the nodes of a query that matches both boxes.
		explicit FUserOverlapGraph(bool bQuery = false)
		{
			Document = G.World.MakeMainDocument();
			Package = G.World.GameState->GetVornicData()->GetPackage(UVornicData::MainPackageID);
			// Away from the world origin, where the players' first pawns stand.
			A = Box(FVector(0, 0, 3000));
			B = Box(FVector(500, 0, 3000));
			FVornicDynamicDataPtr Input = MakeDynamicData<FSceneNodeData>(A->GetEntityGuid());
			if (bQuery)
			{
				Query = MakeShared<FVornicSceneNodeQuery>();
				Query->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
				Query->RootClause = MakeShared<FSceneNodeQueryClause>();
				Query->RootClause->QueryType = EQueryClauseQueryType::AttributeName;
				Query->RootClause->ClauseData.Add(TEXT("Verb"), FVariant(FString(TEXT("is"))));
				Query->RootClause->ClauseData.Add(TEXT("Value"), FVariant(FString(TEXT("zone"))));
				A->SetNodeAttribute(TEXT("zone"), TEXT("1"));
				G.World.GameState->VornicQueryManagerInstance->AddQuery(Query);
				G.World.GameState->VornicQueryManagerInstance->TraverseDocument(Document);
				Input = MakeDynamicData<FSceneNodeQueryData>(Query->GetEntityGuid());
			}
			State = G.Node<UVornicDynamicStateUserOverlapLegacy>(EDynamicNodeKind::State, {{EType::eSceneNode, Input}},
				{{EType::eExecution}, {EType::eExecution}, {EType::eBoolean}});
			State->OutputPorts[2]->PreDataChangedDelegate.AddLambda([this](const FVornicDynamicDataPtr& Value) { Published.push_back(Describe(Value)); });
			G.SetUp();
			Published.clear();
		}

		~FUserOverlapGraph()
		{
			for (AVornicTransformNode* Node : {A, B})
			{
				State->UnSetupNode(Node);
			}
		}

		AVornic3DObjectNode* Box(const FVector& At) { return SpawnBoxNode(G, Package, At, Document); }

		// A user far from the boxes: a character possessed by a controller with a player state.
		FUser User(bool bMayInteract = true)
		{
			FUser Made;
			Made.Controller = Users.Num() == 0 ? G.World.LocalController : G.World.AddRemotePlayer(TEXT(""));
			Made.Character = G.World.GetWorld()->SpawnActor<AVornicCommonCharacter>(FVector(0, 5000 + 500 * Users.Num(), 0), FRotator::ZeroRotator);
			Made.Controller->Possess(Made.Character);
			Made.Controller->ToggleAllInteractions(bMayInteract);
			Made.Body = Cast<UPrimitiveComponent>(Made.Character->GetRootComponent());
			EXPECT_NE(Made.Body, nullptr);
			EXPECT_NE(UVornicDynamicStateUserOverlapLegacy::UserOf(Made.Character), nullptr);
			Users.Add(Made);
			return Made;
		}

		UPrimitiveComponent* Collision(AVornicTransformNode* Node) const
		{
			const TArray<UPrimitiveComponent*> List = Node->GetCollisionComponents();
			return List.Num() > 0 ? List[0] : nullptr;
		}
		void Enter(const FUser& Who, AVornicTransformNode* Node) { State->OnStartOverlap(Collision(Node), Who.Character, Who.Body, 0, false, FHitResult()); }
		void Leave(const FUser& Who, AVornicTransformNode* Node) { State->OnEndOverlap(Collision(Node), Who.Character, Who.Body, 0); }

		std::string Output() const { return Describe(State->OutputPorts[2]->Data); }

		// Declared first so that it outlives the world, whose end may still publish.
		std::vector<std::string> Published;
		FGraphWorld G;
		AVornicDocumentNode* Document = nullptr;
		UVornicPackage* Package = nullptr;
		AVornic3DObjectNode* A = nullptr;
		AVornic3DObjectNode* B = nullptr;
		TSharedPtr<FVornicSceneNodeQuery> Query;
		TArray<FUser> Users;
		UVornicDynamicStateUserOverlapLegacy* State = nullptr;
	};
}

TEST(UserOverlapState, TheFirstUserInTripsOnAndTheLastUserOutTripsOff)
{
	FUserOverlapGraph Graph;
	EXPECT_EQ(Graph.Output(), "false");
	const FUser First = Graph.User();
	const FUser Second = Graph.User();
	FFirings OnTrue(Graph.State, 0);
	FFirings OnFalse(Graph.State, 1);
	// In a room a tripped zone's key goes to the room as well as running here.
	UVornicCollabSceneSession* Room = NewObject<UVornicCollabSceneSession>(Graph.G.World.GameState);
	Room->bActive = true;

	Graph.Enter(First, Graph.A);
	Graph.Enter(Second, Graph.A);
	// The same pair again counts once.
	Graph.Enter(Second, Graph.A);
	EXPECT_EQ(Graph.Published, (std::vector<std::string>{"true"}));
	EXPECT_EQ(OnTrue.Num(), 1);
	// The "off" zone is tripped with the controller of the user who left last.
	const FString Off = Graph.State->ZoneKey(Graph.A->GetEntityGuid(), false);
	AVornicController* TrippedBy = nullptr;
	UVornicDynamicStateUserOverlapLegacy* State = Graph.State;
	Graph.G.Events->RegisterUserZone(Off, FVornicUserZoneCallback::CreateLambda([&TrippedBy, State](AVornicController* By) {
		TrippedBy = By;
		State->RunEdge(false);
	}));
	Graph.Leave(First, Graph.A);
	EXPECT_EQ(Graph.Output(), "true");
	EXPECT_EQ(OnFalse.Num(), 0);
	Graph.Leave(Second, Graph.A);
	EXPECT_EQ(Graph.Published, (std::vector<std::string>{"true", "false"}));
	EXPECT_EQ(OnFalse.Num(), 1);
	EXPECT_EQ(TrippedBy, Second.Controller);
	TArray<FString> Sent;
	for (const FVornicCollabLogicNote& Note : Room->GetLogicNotes())
	{
		if (Note.Kind == TEXT("uzone"))
		{
			Sent.Add(Note.Key);
		}
	}
	EXPECT_EQ(Sent, (TArray<FString>{Graph.State->ZoneKey(Graph.A->GetEntityGuid(), true), Off}));

	const FString On = Graph.State->ZoneKey(Graph.A->GetEntityGuid(), true);
	EXPECT_TRUE(On.EndsWith(TEXT("|on")));
	EXPECT_TRUE(On.StartsWith(Graph.State->NodeGUID.Guid.ToString(EGuidFormats::DigitsWithHyphensLower) + TEXT("|")));
	// A peer's zone message runs the same edge here (case of the key does not matter).
	Graph.G.Events->RunUserZone(On.ToUpper(), nullptr);
	EXPECT_EQ(OnTrue.Num(), 2);
	// Notices from a node component that was not recorded, or from an actor that is no user, are
	// ignored, ends as well as begins.
	UPrimitiveComponent* Unwatched = Graph.B->GetStaticMeshComponent();
	ASSERT_NE(Unwatched, nullptr);
	Graph.State->OnStartOverlap(Unwatched, First.Character, First.Body, 0, false, FHitResult());
	Graph.State->OnStartOverlap(Graph.Collision(Graph.A), Graph.B, Unwatched, 0, false, FHitResult());
	Graph.State->OnEndOverlap(Graph.Collision(Graph.A), Graph.B, Unwatched, 0);
	Graph.State->OnEndOverlap(Unwatched, First.Character, First.Body, 0);
	EXPECT_EQ(Graph.Published.size(), 2u);
	EXPECT_EQ(OnFalse.Num(), 1);
}

TEST(UserOverlapState, UsersWhoMayNotInteractChangeTheValueButFireNothing)
{
	FUserOverlapGraph Graph;
	const FUser Watcher = Graph.User(false);
	FFirings OnTrue(Graph.State, 0);
	FFirings OnFalse(Graph.State, 1);
	Graph.Enter(Watcher, Graph.A);
	EXPECT_EQ(Graph.Output(), "true");
	Graph.Leave(Watcher, Graph.A);
	EXPECT_EQ(Graph.Published, (std::vector<std::string>{"true", "false"}));
	EXPECT_EQ(OnTrue.Num() + OnFalse.Num(), 0);
}

TEST(UserOverlapState, AnEndAfterTheUserWentAwayStillEndsTheOverlap)
{
	FUserOverlapGraph Graph;
	FUser Gone = Graph.User();
	Graph.User();
	FFirings OnFalse(Graph.State, 1);
	Graph.Enter(Gone, Graph.A);
	Gone.Controller->UnPossess();
	EXPECT_EQ(UVornicDynamicStateUserOverlapLegacy::UserOf(Gone.Character), nullptr);
	Graph.Leave(Gone, Graph.A);
	// The pair is found by its components: the state turns false; with no controller to ask, no
	// zone is tripped.
	EXPECT_EQ(Graph.Published, (std::vector<std::string>{"true", "false"}));
	EXPECT_EQ(OnFalse.Num(), 0);
}

TEST(UserOverlapState, NodesFollowTheirQuery)
{
	FUserOverlapGraph Graph(true);
	const FUser Walker = Graph.User();
	FFirings OnTrue(Graph.State, 0);
	ASSERT_EQ(Graph.State->WatchedNodes.Num(), 1);
	const FString OnB = Graph.State->ZoneKey(Graph.B->GetEntityGuid(), true);

	// B starts to match: it is set up (its zone exists) and its overlaps count.
	Graph.B->SetNodeAttribute(TEXT("zone"), TEXT("1"));
	Graph.G.World.GameState->VornicQueryManagerInstance->TraverseDocument(Graph.Document);
	Graph.G.Events->RunUserZone(OnB, nullptr);
	EXPECT_EQ(OnTrue.Num(), 1);
	Graph.Enter(Walker, Graph.B);
	EXPECT_EQ(Graph.Output(), "true");
	EXPECT_EQ(OnTrue.Num(), 2);

	// B leaves the query while the user stands in it: its pairs and zones go and the state turns false.
	Graph.Query->NodeRemoved.Broadcast(Graph.B);
	EXPECT_EQ(Graph.Output(), "false");
	Graph.G.Events->TripUserZone(OnB, Walker.Controller);
	EXPECT_EQ(OnTrue.Num(), 2);
}
