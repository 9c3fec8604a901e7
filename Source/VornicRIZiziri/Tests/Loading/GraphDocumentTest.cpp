// A document's dynamic diagram read into a scene: the graph's nodes and connections become the
// real node classes, and bad parts (an unknown port type, a port marked in error, connections to
// nodes that do not exist, a cycle) load without a crash and run nothing.
#include "LoadingTestWorld.h"

#include "../Readers/ReaderTestKit.h"
#include "Data/VornicData.h"
#include "EventsSystems/Dynamic/VornicDynamicEvents.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsSnap.h"
#include "EventsSystems/Dynamic/VornicDynamicStateOverlapLegacy.h"
#include "Readers/VornicLoadedSceneLogic.h"
#include "EventsSystems/Dynamic/VornicDynamicOperators.h"
#include "EventsSystems/Dynamic/VornicDynamicResponses.h"
#include "EventsSystems/VornicEventManager.h"
#include "Readers/VornicProtoSimReader.h"
#include "Readers/VornicReaderActor.h"

using namespace VornicLoadingTests;

namespace
{
	// Makes the JSON fit inside a quoted text field of the document. Each quote and backslash gets
	// a backslash in front, so {"id": 1} becomes "{\"id\": 1}" with its outer quotes. Line breaks
	// and tabs turn into spaces, which keeps the field on one line; other characters pass through
	// unchanged.
	std::string Quoted(const std::string& Json)
	{
		std::string Out = "\"";
		for (const char Char : Json)
		{
			if (Char == '"' || Char == '\\')
			{
				Out += '\\';
			}
			Out += (Char == '\n' || Char == '\t') ? ' ' : Char;
		}
		return Out + "\"";
	}

	const char* const Event = "d0000000-0000-0000-0000-000000000001";
	const char* const Then = "d0000000-0000-0000-0000-000000000002";
	const char* const UnknownType = "d0000000-0000-0000-0000-000000000003";
	const char* const Marked = "d0000000-0000-0000-0000-000000000004";
	const char* const RingA = "d0000000-0000-0000-0000-000000000005";
	const char* const RingB = "d0000000-0000-0000-0000-000000000006";
	// No node is built with this id. It appears only as an end of connections, once as the source
	// and once as the target.
	const char* const Missing = "d0000000-0000-0000-0000-0000000000ff";

	// Inputs and Outputs are pasted between the array brackets as they stand, so the caller passes
	// finished port objects joined by commas. Nothing is escaped here; a quote in Name would break
	// the JSON.
	std::string Node(const char* Id, const char* Type, const char* Name, const std::string& Inputs, const std::string& Outputs)
	{
		return std::string(R"({"id": ")") + Id + R"(", "internal-data": {"model-name": "Dynamic Node", "type": ")" + Type + R"(", "node_name": ")" + Name +
			R"(", "input_ports": [)" + Inputs + R"(], "output_ports": [)" + Outputs + "]}}";
	}

	// Out and In are positions in the source's output_ports and the target's input_ports, counted
	// from 0. They are not checked against the nodes, which lets the test write a link to a port
	// that does not exist.
	std::string Link(const char* From, int Out, const char* To, int In)
	{
		return std::string(R"({"outNodeId": ")") + From + R"(", "outPortIndex": )" + std::to_string(Out) + R"(, "inNodeId": ")" + To +
			R"(", "inPortIndex": )" + std::to_string(In) + "}";
	}
}

TEST(GraphDocument, ADiagramBecomesTheGraphAndItsBadPartsRunNothing)
{
	const std::string Exec = R"({"data_type": {"type_id": "Execution"}})";
	const std::string Number = R"({"data_type": {"type_id": "Number"}})";
	// The marked node has the same type, name and Execution input as the good one, so only its
	// validation_state sets it apart. The event's output 0 feeds the good node, both bad nodes and
	// the missing id. RingA and RingB feed each other's input 0, while RingB's input 1 takes the
	// event's Number output, a source outside the ring.
	const std::string Json = "{\"nodes\": [" + Node(Event, "event", "Some Future Event", "", Exec + "," + Number) + "," +
		Node(Then, "response", "Do Then", Exec, Exec + "," + Exec) + "," +
		Node(UnknownType, "response", "Do Then", R"({"data_type": {"type_id": "Teleporter"}})", Exec + "," + Exec) + "," +
		Node(Marked, "response", "Do Then", R"({"data_type": {"type_id": "Execution"}, "validation_state": "error"})", Exec + "," + Exec) + "," +
		Node(RingA, "operator", "Add", Number + "," + R"({"data_type": {"type_id": "Number"}, "value": 1})", Number) + "," +
		Node(RingB, "operator", "Add", Number + "," + Number, Number) + "], \"connections\": [" + Link(Missing, 0, Then, 0) + "," +
		Link(Event, 0, UnknownType, 0) + "," + Link(Event, 0, Marked, 0) + "," + Link(Event, 0, Missing, 0) + "," + Link(Event, 0, Then, 0) +
		"," + Link(Event, 0, Then, 7) + "," + Link(RingA, 0, RingB, 0) + "," + Link(RingB, 0, RingA, 0) + "," + Link(Event, 1, RingB, 1) + "]}";
	const std::string Document = "Version: 160005 Sections { VRData { eventdiagrams { guid: \"e0000000-0000-0000-0000-000000000001\" name: \"D\" type: Dynamic "
		"jsonContent: " + Quoted(Json) + " } } }";

	ReaderTest::FTempDir Folder;
	const ReaderTest::fs::path File = Folder.Path / "graph.vrsim";
	// An assert rather than an expect, because without the encoded file there is nothing for the
	// reader to load.
	ASSERT_TRUE(ReaderTest::EncodeDocument(Document, File));
	FLoadingWorld World;
	FReadReport Report;
	TWeakObjectPtr<AVornicReaderActor> Reader = World.Document->GetReaderActor();
	ASSERT_TRUE(Reader.IsValid());
	// The read goes on after this call returns, so the world has to be ticked until the report
	// ends before the graph is looked at. Report and World must outlive that wait.
	Reader->ReadAsync<FVornicProtoSimReader>(FString(File.string().c_str()), World.Document, false, Report.Delegates());
	World.TickUntilEnded(Report, Reader);
	ASSERT_EQ(Report.NumFinished, 1);

	AVornicEventManager* Events = World.GameState()->EventManagerActor;
	ASSERT_NE(Events, nullptr);
	// Ids in the file carry no package, so the lookup pairs each one with the main package's id to
	// form the key.
	auto Find = [&](const char* Id) { return Events->GetDynamicNode(ReaderTest::Key(Id, UVornicData::MainPackageID)); };
	UVornicDynamicEvent* Start = Cast<UVornicDynamicEvent>(Find(Event));
	UVornicDynamicResponseDoThen* Good = Cast<UVornicDynamicResponseDoThen>(Find(Then));
	UVornicDynamicNode* Unknown = Find(UnknownType);
	UVornicDynamicNode* Error = Find(Marked);
	UVornicDynamicOperatorAdd* A = Cast<UVornicDynamicOperatorAdd>(Find(RingA));
	UVornicDynamicOperatorAdd* B = Cast<UVornicDynamicOperatorAdd>(Find(RingB));
	// Cast gives null for a wrong class as well as for a missing node, so this one check covers
	// both for the typed pointers. The two bad nodes need only exist: they are loaded, not
	// dropped.
	ASSERT_TRUE(Start && Good && Unknown && Error && A && B);
	// All nine links in the JSON stay in the list, including the two that name the missing node
	// and the one to input 7.
	EXPECT_EQ(Events->DynamicConnections.Num(), 9);

	EXPECT_TRUE(Error->bHasInvalidInputPort);
	// The cycle spoils the ports that depend on it: input 0 of both operators and the output of B.
	// B's input 1 stays Dynamic because its value comes from the event, so one bad input does not
	// mark its neighbour.
	EXPECT_EQ(A->InputPorts[0]->Dynamicity, EPortDynamicity::Invalid);
	EXPECT_EQ(B->InputPorts[0]->Dynamicity, EPortDynamicity::Invalid);
	EXPECT_EQ(B->InputPorts[1]->Dynamicity, EPortDynamicity::Dynamic);
	EXPECT_EQ(B->OutputPorts[0]->Dynamicity, EPortDynamicity::Invalid);
	// Only the good node runs: the unknown port type is no execution input and the marked node takes
	// part in no pass.
	int32 GoodRuns = 0;
	int32 BadRuns = 0;
	// The counters are captured by reference, so these handlers may fire only while this test's
	// locals are alive. They listen on output 0 alone.
	Good->OutputPorts[0]->ExecuteDelegate.AddLambda([&](const FVornicExecutionContextPtr&) { ++GoodRuns; });
	for (UVornicDynamicNode* Each : {Unknown, Error})
	{
		Each->OutputPorts[0]->ExecuteDelegate.AddLambda([&](const FVornicExecutionContextPtr&) { ++BadRuns; });
	}
	ASSERT_TRUE(Start->TriggerWithValues({nullptr}));
	// Two links run from the event's output 0 to this node, to inputs 0 and 7. It has a single
	// input, so the second link must add no run and the count is 1, not 2.
	EXPECT_EQ(GoodRuns, 1);
	EXPECT_EQ(BadRuns, 0);
	// Asking the ring for a value has to come back with false instead of chasing A and B round for
	// ever.
	EXPECT_FALSE(B->GetOutputPortDynamicData(0, MakeShared<FVornicExecutionContext, ESPMode::ThreadSafe>()));
}

TEST(GraphDocument, ANodesCategoryAndNameChooseItsClassAndItTakesItsRecordsPorts)
{
	// One row per lookup. Near misses sit beside matches: "node ready TO SNAP" finds its class,
	// while the same words with a trailing space fall back to the plain event. Fallbacks differ by
	// category: Response gives the script class, Operator and State the base node.
	struct FCase
	{
		EDynamicNodeKind Category;
		const TCHAR* Name;
		// Null means that no class is chosen. The Invalid row uses "Add", a name that matches
		// under Operator, to show that the category decides first.
		UClass* Expected;
	};
	// Names match whole and ignoring case; a name that matches none takes its category's fallback.
	const FCase Cases[] = {
		{EDynamicNodeKind::Source, TEXT("Anything"), UVornicSourceDynamicNode::StaticClass()},
		{EDynamicNodeKind::Operator, TEXT("add"), UVornicDynamicOperatorAdd::StaticClass()},
		{EDynamicNodeKind::Operator, TEXT("Subtract"), UVornicDynamicNode::StaticClass()},
		{EDynamicNodeKind::Event, TEXT("node ready TO SNAP"), UVornicDynamicEventNodeCanSnap::StaticClass()},
		{EDynamicNodeKind::Event, TEXT("Node Ready to Snap "), UVornicDynamicEvent::StaticClass()},
		{EDynamicNodeKind::Event, TEXT("Report Completed"), UVornicDynamicEvent::StaticClass()},
		{EDynamicNodeKind::Response, TEXT("My Script"), UVornicDynamicResponseScript::StaticClass()},
		{EDynamicNodeKind::Response, TEXT("Report Score"), UVornicDynamicResponseReportScore::StaticClass()},
		{EDynamicNodeKind::State, TEXT("Nodes Overlap (Legacy)"), UVornicDynamicStateOverlapLegacy::StaticClass()},
		{EDynamicNodeKind::State, TEXT("Nodes Overlap(Legacy)"), UVornicDynamicNode::StaticClass()},
		{EDynamicNodeKind::Invalid, TEXT("Add"), nullptr},
	};
	for (const FCase& Case : Cases)
	{
		// The name is printed on failure to tell which row broke, and the loop still goes on to
		// the rest.
		EXPECT_EQ(AVornicReaderActor::GetDynamicNodeClass(Case.Category, Case.Name), Case.Expected) << TCHAR_TO_UTF8(Case.Name);
	}

	// A record becomes its node under the event manager: fields, ports moved out of the record, one
	// feed entry per input, and "Report Score" marks the scene as having learning data.
	FLoadingWorld World;
	const FVornicGUID Key(World.Document->GetPackageID(), FGuid(9, 0, 0, 1));
	// Both records are held outside the callback so that they can be inspected after the read has
	// ended.
	TSharedPtr<FVornicLoadedDynamicNode> Record = MakeShared<FVornicLoadedDynamicNode>();
	TSharedPtr<FVornicLoadedDynamicNode> Outside = MakeShared<FVornicLoadedDynamicNode>();
	const FReadReport Report = World.ReadScripted([&](FVornicReaderPackageManager& Manager) {
		Record->GUID = Key;
		Record->NodeGuid = Key;
		Record->NodeKind = EDynamicNodeKind::Response;
		Record->NodeName = TEXT("Report Score");
		Record->Script = TEXT("return 1");
		Record->ScriptFunctionName = TEXT("Score");
		Record->bScriptControlExecution = true;
		// Three inputs against one output, so a mix-up of the two lists would show in the counts
		// below.
		for (int32 Index = 0; Index < 3; ++Index)
		{
			Record->InputPorts.Add(MakeShared<FVornicDynamicInputPort, ESPMode::ThreadSafe>());
		}
		Record->OutputPorts.Add(MakeShared<FVornicDynamicOutputPort, ESPMode::ThreadSafe>());
		// The record must be complete by this call, since the node is made from what it holds
		// then.
		Manager.FinishLoad(Record);
		Outside->NodeKind = EDynamicNodeKind::Invalid;
		Manager.FinishLoad(Outside);
	});
	ASSERT_EQ(Report.NumFinished, 1);

	AVornicEventManager* Events = World.GameState()->EventManagerActor;
	UVornicDynamicResponseReportScore* Node = Cast<UVornicDynamicResponseReportScore>(Events->GetDynamicNode(Key));
	ASSERT_NE(Node, nullptr);
	EXPECT_EQ(Node->GetOuter(), Events);
	// The record keeps a link to the node made from it, and it must be the same object the event
	// manager returns for the key.
	EXPECT_EQ(Record->Object.Get(), Node);
	EXPECT_EQ(Record->Entity, nullptr) << "graph nodes are no package entities";
	EXPECT_EQ(Node->NodeKind, EDynamicNodeKind::Response);
	EXPECT_EQ(Node->NodeName, TEXT("Report Score"));
	EXPECT_EQ(Node->Script, TEXT("return 1"));
	EXPECT_EQ(Node->ScriptFunctionName, TEXT("Score"));
	EXPECT_TRUE(Node->bScriptControlExecution);
	EXPECT_EQ(Node->InputPorts.Num(), 3);
	EXPECT_EQ(Node->OutputPorts.Num(), 1);
	// The entries follow the number of inputs, not of links: this record brought no connections,
	// yet there are three.
	EXPECT_EQ(Node->InputConnections.Num(), 3);
	EXPECT_TRUE(Record->InputPorts.IsEmpty());
	EXPECT_TRUE(Record->OutputPorts.IsEmpty());
	EXPECT_EQ(Outside->Object.Get(), nullptr) << "a category outside 0 to 4 makes no node";
	EXPECT_TRUE(World.GameState()->bHasLearningData);
}
