// The legacy assembly states: the first value from the node's assembly system and its starting
// state, then every notice of the condition's shared query about the watched node publishes and
// fires.
#include "../EventGraph/GraphTestWorld.h"
#include "Data/VornicPackage.h"
#include "EventsSystems/Dynamic/VornicDynamicStates.h"
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "Managers/VornicAssemblySystemsManager.h"
#include "Managers/VornicQueryManager.h"
#include "SceneNodes/VornicDocumentNode.h"

using namespace VornicGraphTests;

namespace
{
	// The case tables fill this by position, so the order of the fields matters:
	// {TEXT("Assembled"), false, true} leaves bNext off and turns bPrevious on.
	struct FAssemblySetup
	{
		const TCHAR* StartingState = nullptr; // null: no system identifier on the node
		bool bNext = false;
		bool bPrevious = false;
		// Gives the states an identifier that no spawned node carries; the part itself is still
		// spawned.
		bool bNoNode = false;
	};

	// One world holding a document, a watched part and the four states that watch it. The states
	// are already set up when the constructor returns, so a test can read first values at once.
	struct FAssemblyGraph
	{
		// Order matters here: Spawn uses Document and Package, so both come first, and the part
		// gets its attributes before G.SetUp() so that they are in place for the first values.
		explicit FAssemblyGraph(const FAssemblySetup& Setup)
		{
			Document = G.World.MakeMainDocument();
			Package = G.World.GameState->GetVornicData()->GetPackage(UVornicData::MainPackageID);
			Part = Spawn(TEXT("Part"));
			if (Setup.StartingState)
			{
				// The identifier ties the two nodes together: the part names "gearbox", and the
				// holder node keeps that system's StartingState in a category of the same name.
				Part->SetNodeAttribute(TEXT("SystemID"), TEXT("gearbox"));
				AVornicTransformNode* Holder = Spawn(TEXT("AssemblySystemsData_Internal"));
				Holder->SetNodeAttributeInCategory(TEXT("gearbox"), TEXT("StartingState"), Setup.StartingState);
			}
			if (Setup.bNext)
			{
				Part->SetNodeAttributeInCategory(TEXT("Next"), TEXT("cover"), TEXT("1"));
			}
			if (Setup.bPrevious)
			{
				Part->SetNodeAttributeInCategory(TEXT("Previous"), TEXT("shaft"), TEXT("1"));
			}
			const FVornicDynamicDataPtr Input = MakeDynamicData<FSceneNodeData>(Setup.bNoNode ? FVornicGUID::Generate(UVornicData::MainPackageID) : Part->GetEntityGuid());
			// Outputs() prints in this order and the notice test takes States[0] as the assembled
			// state, so a reordering has to be carried into both.
			States = {Make<UVornicDynamicStateNodeAssembledLegacy>(Input), Make<UVornicDynamicStateNodeDisassembledLegacy>(Input),
				Make<UVornicDynamicStateNodeCanAssembleLegacy>(Input), Make<UVornicDynamicStateNodeCanDisassembleLegacy>(Input)};
			EXPECT_NE(G.Events->LuaManager, nullptr);
			G.SetUp();
		}

		template <typename T>
		UVornicDynamicStateLegacy* Make(const FVornicDynamicDataPtr& Input)
		{
			// Output 0 is the execution fired on true, 1 the one fired on false, and 2 the boolean
			// value; the tests address the ports by these indexes.
			return G.Node<T>(EDynamicNodeKind::State, {{EType::eSceneNode, Input}}, {{EType::eExecution}, {EType::eExecution}, {EType::eBoolean}});
		}

		// The node is registered in the package and also parented to Document, the root the tests
		// hand to TraverseDocument.
		AVornicTransformNode* Spawn(const TCHAR* Name)
		{
			AVornicTransformNode* Node = G.World.GetWorld()->SpawnActor<AVornicTransformNode>();
			Node->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Node->SetNodeName(Name);
			Package->AddEntity(FVornicEntityRef(Node));
			Node->SetParent_Internal(Document, FAttachmentTransformRules::KeepRelativeTransform);
			return Node;
		}

		// The four outputs: assembled, disassembled, can assemble, can disassemble.
		std::string Outputs() const
		{
			std::string Out;
			for (const UVornicDynamicStateLegacy* State : States)
			{
				// A port without data prints as "none", so a state that published nothing can be
				// told from one that published false.
				Out += (Out.empty() ? "" : " ") + Describe(State->OutputPorts[2]->Data);
			}
			return Out;
		}

		// The members below are filled from this world, so it is declared first: it is built
		// before them and destroyed after them.
		FGraphWorld G;
		AVornicDocumentNode* Document = nullptr;
		UVornicPackage* Package = nullptr;
		AVornicTransformNode* Part = nullptr;
		TArray<UVornicDynamicStateLegacy*> States;
	};
}

TEST(StateNodeKinds, EachKindDerivesFromItsFamilysBase)
{
	const TPair<UClass*, UClass*> Kinds[] = {
		{UVornicDynamicStateBooleanExpression::StaticClass(), UVornicDynamicState::StaticClass()},
		{UVornicDynamicStateBooleanExpressionLegacy::StaticClass(), UVornicDynamicStateLegacy::StaticClass()},
		{UVornicDynamicStateGrab::StaticClass(), UVornicDynamicState::StaticClass()},
		{UVornicDynamicStateGrabLegacy::StaticClass(), UVornicDynamicStateLegacy::StaticClass()},
		{UVornicDynamicStateNodeAssembledLegacy::StaticClass(), UVornicDynamicStateLegacy::StaticClass()},
		{UVornicDynamicStateNodeDisassembledLegacy::StaticClass(), UVornicDynamicStateLegacy::StaticClass()},
		{UVornicDynamicStateNodeCanAssembleLegacy::StaticClass(), UVornicDynamicStateLegacy::StaticClass()},
		{UVornicDynamicStateNodeCanDisassembleLegacy::StaticClass(), UVornicDynamicStateLegacy::StaticClass()},
		{UVornicDynamicStateOverlap::StaticClass(), UVornicDynamicState::StaticClass()},
		{UVornicDynamicStateOverlapLegacy::StaticClass(), UVornicDynamicStateLegacy::StaticClass()},
		{UVornicDynamicStateUserOverlapLegacy::StaticClass(), UVornicDynamicStateLegacy::StaticClass()},
	};
	for (const TPair<UClass*, UClass*>& Kind : Kinds)
	{
		// GetSuperClass gives the immediate parent only, so a class inserted between a kind and
		// its base fails this check even though the kind still derives from the base.
		EXPECT_EQ(Kind.Key->GetSuperClass(), Kind.Value) << TCHAR_TO_UTF8(*Kind.Key->GetName());
	}
}

TEST(AssemblyState, FirstValuesFollowTheSystemsStartingState)
{
	struct FCase
	{
		FAssemblySetup Setup;
		const char* Expected;
	};
	// Read in pairs, the rows show the rules. Letter case in the starting state is ignored. A
	// Previous entry turns "can disassemble" off (second row against third), and a Next entry
	// turns "can assemble" off (fourth against fifth). A part with no system counts as assembled,
	// and a starting state that is neither word gives false for both assembled and disassembled.
	const FCase Cases[] = {
		{{nullptr}, "true false true false"},
		{{TEXT("assembled")}, "true false true true"},
		{{TEXT("Assembled"), false, true}, "true false true false"},
		{{TEXT("DISASSEMBLED")}, "false true true false"},
		{{TEXT("Disassembled"), true}, "false true false false"},
		{{TEXT("Halfway"), true, false}, "false false false true"},
		// No live node: only the disassembled state publishes (false).
		{{TEXT("Assembled"), false, false, true}, "none false none none"},
	};
	for (const FCase& Case : Cases)
	{
		FAssemblyGraph Graph(Case.Setup);
		// The third and the last row both print "Assembled" on failure; the expected text tells
		// them apart.
		EXPECT_EQ(Graph.Outputs(), Case.Expected) << (Case.Setup.StartingState ? TCHAR_TO_UTF8(Case.Setup.StartingState) : "no system");
	}
}

TEST(AssemblyState, NoticesAboutTheWatchedNodePublishAndFireEachTime)
{
	FAssemblyGraph Graph({TEXT("Disassembled")});
	UVornicDynamicStateLegacy* Assembled = Graph.States[0];
	FFirings OnTrue(Assembled, 0);
	FFirings OnFalse(Assembled, 1);
	std::vector<std::string> Published;
	// Added after the graph was set up, so the first value, false, is not recorded and the list
	// starts with the first notice.
	Assembled->OutputPorts[2]->PreDataChangedDelegate.AddLambda([&Published](const FVornicDynamicDataPtr& Value) { Published.push_back(Describe(Value)); });
	UVornicAssemblySystemsManager* Manager = Graph.G.World.GameState->VornicAssemblySystemsManagerInstance;
	const TSharedPtr<FVornicSceneNodeQuery> Query = Manager->GetAssembledQuery();
	// Repeated calls must return the same object; otherwise the broadcasts below would go to a
	// query the state does not listen to.
	EXPECT_EQ(Manager->GetAssembledQuery(), Query);
	EXPECT_EQ(Graph.G.World.GameState->VornicQueryManagerInstance->GetQuery(Query->GetEntityGuid()), Query);

	// The node becomes assembled: the shared query takes it in.
	Graph.Part->SetNodeAttribute(TEXT("Assembled"), TEXT("true"));
	Graph.G.World.GameState->VornicQueryManagerInstance->TraverseDocument(Graph.Document);
	EXPECT_EQ(Published, (std::vector<std::string>{"true"}));
	EXPECT_EQ(OnTrue.Num(), 1);
	// Every notice publishes and fires, also with the value shown already; other nodes are ignored.
	Query->NodeAdded.Broadcast(Graph.Part);
	Query->NodeAdded.Broadcast(Graph.Spawn(TEXT("Other")));
	Query->NodeAdded.Broadcast(nullptr);
	// One firing came from the traversal and one from the repeated notice about the part; the
	// other node and the null one added none.
	EXPECT_EQ(OnTrue.Num(), 2);
	// The part's Assembled attribute still reads "true" here, yet false is published: the state
	// follows the kind of notice and does not read the attribute again.
	Query->NodeRemoved.Broadcast(Graph.Part);
	EXPECT_EQ(Published, (std::vector<std::string>{"true", "true", "false"}));
	EXPECT_EQ(OnFalse.Num(), 1);
}

TEST(AssemblyState, TheSharedQueriesTestTheirAttributes)
{
	FAssemblyGraph Graph({nullptr});
	UVornicAssemblySystemsManager* Manager = Graph.G.World.GameState->VornicAssemblySystemsManagerInstance;
	UVornicQueryManager* Queries = Graph.G.World.GameState->VornicQueryManagerInstance;
	struct FCase
	{
		TSharedPtr<FVornicSceneNodeQuery> Query;
		// The first pair has a special role: it is the one the half-matching node receives.
		TArray<TPair<const TCHAR*, const TCHAR*>> Attributes;
	};
	const FCase Cases[] = {
		{Manager->GetCanAssembleQuery(), {{TEXT("Assembled"), TEXT("false")}, {TEXT("CanAssemble"), TEXT("true")}}},
		{Manager->GetCantAssembleQuery(), {{TEXT("Assembled"), TEXT("false")}, {TEXT("CanAssemble"), TEXT("false")}}},
		{Manager->GetCanDisassembleQuery(), {{TEXT("Disassembled"), TEXT("false")}, {TEXT("CanDisassemble"), TEXT("true")}}},
		{Manager->GetCantDisassembleQuery(), {{TEXT("Disassembled"), TEXT("false")}, {TEXT("CanDisassemble"), TEXT("false")}}},
		{Manager->GetDisassembledQuery(), {{TEXT("Disassembled"), TEXT("true")}}},
	};
	for (const FCase& Case : Cases)
	{
		// Only a node with every attribute matches; one with the first alone does not.
		AVornicTransformNode* Full = Graph.Spawn(TEXT("Full"));
		AVornicTransformNode* Half = Graph.Spawn(TEXT("Half"));
		for (const TPair<const TCHAR*, const TCHAR*>& Attribute : Case.Attributes)
		{
			Full->SetNodeAttribute(Attribute.Key, Attribute.Value);
		}
		// With two attributes, Half gets the first one right and lacks the second. The
		// disassembled query has a single attribute, so Half gets "True " instead, whose trailing
		// space must keep it from matching.
		Half->SetNodeAttribute(Case.Attributes[0].Key, Case.Attributes.Num() > 1 ? Case.Attributes[0].Value : TEXT("True "));
		Queries->TraverseDocument(Graph.Document);
		const TArray<AVornicTransformNode*> Results = Queries->GetQueryResults(Case.Query->GetEntityGuid());
		EXPECT_TRUE(Results.Contains(Full));
		EXPECT_FALSE(Results.Contains(Half));
		// Each case leaves the document without its own two nodes, so the next traversal does not
		// meet them again.
		Full->Destroy();
		Half->Destroy();
	}
}

// Both the can-assemble and the can't-assemble query also require Assembled to be "false", so an
// assembled part belongs to neither, whatever its CanAssemble says.
TEST(AssemblyState, AnAssembledPartCanNeitherBeAssembledNorBeRefusedIt)
{
	FAssemblyGraph Graph({nullptr});
	UVornicAssemblySystemsManager* Manager = Graph.G.World.GameState->VornicAssemblySystemsManagerInstance;
	UVornicQueryManager* Queries = Graph.G.World.GameState->VornicQueryManagerInstance;
	const TSharedPtr<FVornicSceneNodeQuery> Assembled = Manager->GetAssembledQuery();
	const TSharedPtr<FVornicSceneNodeQuery> Can = Manager->GetCanAssembleQuery();
	const TSharedPtr<FVornicSceneNodeQuery> Cant = Manager->GetCantAssembleQuery();
	AVornicTransformNode* Ready = Graph.Spawn(TEXT("Ready"));
	AVornicTransformNode* Stuck = Graph.Spawn(TEXT("Stuck"));
	for (AVornicTransformNode* Node : {Ready, Stuck})
	{
		Node->SetNodeAttribute(TEXT("Assembled"), TEXT("true"));
	}
	// The two nodes differ only in this attribute, so each of the two queries meets a node that
	// fails it on Assembled alone.
	Ready->SetNodeAttribute(TEXT("CanAssemble"), TEXT("true"));
	Stuck->SetNodeAttribute(TEXT("CanAssemble"), TEXT("false"));
	Queries->TraverseDocument(Graph.Document);
	for (AVornicTransformNode* Node : {Ready, Stuck})
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Node->GetNodeName()));
		// This match proves that the traversal reached the node; without it, the two absences
		// below would also hold for a node that was never visited.
		EXPECT_TRUE(Queries->GetQueryResults(Assembled->GetEntityGuid()).Contains(Node));
		EXPECT_FALSE(Queries->GetQueryResults(Can->GetEntityGuid()).Contains(Node));
		EXPECT_FALSE(Queries->GetQueryResults(Cant->GetEntityGuid()).Contains(Node));
	}
}
