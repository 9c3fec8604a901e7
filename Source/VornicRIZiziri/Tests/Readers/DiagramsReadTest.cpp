// Event diagrams: template and unreadable dynamic diagrams give only their record; a dynamic diagram's
// nodes (skipped ones, kinds), ports (types, validity, data sources and dynamicity, aggregation) and
// connections; the static values of ports, with the inline queries they create; clause trees of
// inline user queries and of stored scene-node queries.
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/Dynamic/VornicDynamicPorts.h"
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "EventsSystems/Dynamic/VornicUserQuery.h"
#include "ReaderTestKit.h"
#include "ScopedSetting.h"
#include "Readers/VornicLoadedSceneLogic.h"
#include "Readers/VornicLoadedTables.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"

#include <gtest/gtest.h>

using namespace ReaderTest;

namespace
{
// The JSON text as a protobuf text-format string.
std::string Quoted(const std::string& Json)
{
	std::string Out = "\"";
	for (const char Char : Json)
	{
		// A bare quote would end the text-format literal early and a bare backslash would start an
		// escape, so both get a backslash in front: {"a"} goes out as {\"a\"} between the outer
		// quotes.
		if (Char == '"' || Char == '\\')
		{
			Out += '\\';
		}
		// A text-format literal can't run over a line end, so the line breaks and tabs of the raw
		// strings become spaces, which mean the same between JSON tokens. The text read back then
		// differs from the raw string, so a test that compares JsonContent needs JSON on one line.
		Out += (Char == '\n' || Char == '\t') ? ' ' : Char;
	}
	return Out + "\"";
}

// Builds one complete eventdiagrams entry, so several can be joined by plain concatenation. Type
// goes in without quotes because it is an enum name. Each entry has the same guid and name, which
// leaves a test with several diagrams only their order to tell them apart.
std::string Diagram(const char* Type, const std::string& Json)
{
	return std::string("eventdiagrams { guid: \"e0000000-0000-0000-0000-000000000001\" name: \"D\" type: ") + Type +
		" jsonContent: " + Quoted(Json) + " }";
}

// Wraps the entries in the smallest document that holds them: a version and one VRData section.
// 160005 is the highest version the reader accepts, as the document entry tests show.
FRead ReadDiagrams(const FTempDir& Folder, const std::string& Diagrams)
{
	return ReadText(Folder, "Version: 160005 Sections { VRData { " + Diagrams + " } }");
}

// The cast is not checked at run time, so the record must already be known to be of the kind T
// stands for, usually through OfKind. The result shares ownership with the record; references
// taken from the temporary pointer stay good as long as the array or the read still holds that
// record.
template <typename T>
TSharedPtr<T> As(const FVornicLoadedDataPtr& Record)
{
	return StaticCastSharedPtr<T>(Record);
}

// The raw JSON strings spell these ids out again, so a change here has to be made there too. NodeA
// is the id of a node in the diagrams; NodeB belongs to none and serves as the far end of a
// connection or as a referenced key.
const char* const NodeA = "c0000000-0000-0000-0000-00000000000a";
const char* const NodeB = "c0000000-0000-0000-0000-00000000000b";
} // namespace

TEST(DiagramsRead, TemplateAndUnreadableDynamicDiagramsGiveOnlyTheirRecord)
{
	FTempDir Folder;
	// This node would be read from a dynamic diagram, so finding no node record shows that the
	// template type alone keeps it out.
	const std::string Nodes = R"({"nodes":[{"id":"c0000000-0000-0000-0000-00000000000a","internal-data":{"model-name":"Dynamic Node"}}]})";
	// After the template come three dynamic diagrams whose content gives no root object: empty
	// text, an array cut off in the middle, and a root that is an array. None of them makes the
	// read fail.
	const FRead Read = ReadDiagrams(Folder, Diagram("Template", Nodes) + Diagram("Dynamic", "") + Diagram("Dynamic", "{\"nodes\": [") +
			Diagram("Dynamic", "[1, 2]"));
	ASSERT_TRUE(Read.Success());
	EXPECT_EQ(Read.OfKind(EVornicLoadedKind::DynamicNode).Num(), 0);
	const TArray<FVornicLoadedDataPtr> Diagrams = Read.OfKind(EVornicLoadedKind::EventDiagram);
	ASSERT_EQ(Diagrams.Num(), 4);
	EXPECT_EQ(As<FVornicLoadedEventDiagram>(Diagrams[0])->DiagramType, 1);
	// The content of a template is kept as text even though no nodes are made from it.
	EXPECT_EQ(As<FVornicLoadedEventDiagram>(Diagrams[0])->JsonContent, FString(UTF8_TO_TCHAR(Nodes.c_str())));
	EXPECT_EQ(As<FVornicLoadedEventDiagram>(Diagrams[0])->DiagramGuid, Key("e0000000-0000-0000-0000-000000000001"));
	for (int32 Index = 1; Index < 4; ++Index)
	{
		EXPECT_EQ(As<FVornicLoadedEventDiagram>(Diagrams[Index])->DiagramType, 2);
	}
}

TEST(DiagramsRead, NodesPortsAndConnections)
{
	FTempDir Folder;
	const std::string Json = R"({
		"NODES": [
			null,
			{"id": "c0000000-0000-0000-0000-00000000000a", "internal-data": {"model-name": "dynamic node", "type": "EVENT",
				"node_name": "Node Triggered", "script": "return 1", "script_function_name": "Run", "script_control_execution": true,
				"output_ports": [
					{"name": "o0", "caption": "Out", "data_type": {"type_id": "Execution"}},
					{"name": "o1", "data_type": {"type_id": "User"}},
					{"name": "o2", "data_type": {"type_id": "Number"}, "data_source": {"source": "INPUT", "source_index": 2.7}},
					{"name": "o3", "data_type": {"type_id": "Number"}, "data_source": {"source": "input"}},
					{"name": "o4", "data_type": {"type_id": "Number"}, "data_source": {"source": "elsewhere", "source_index": 3}},
					{"name": "o5", "data_type": {"type_id": "Number"}, "data_source": {"source": "script", "source_index": 1}},
					7
				],
				"input_ports": [
					{"name": "i0", "data_type": {"type_id": "Execution"}},
					{"name": "i1", "data_type": {"type_id": "User"}, "validation_state": "Error", "validation": {"required": false},
						"aggregation_policy": "SLICE"},
					{"name": "i2", "data_type": {"type_id": "Option<Colour>"}, "aggregation_policy": "reduce", "validation": {}},
					{"name": "i3", "data_type": {"type_id": "option"}},
					{"name": "i4", "data_type": {"type_id": "Optional"}},
					{"name": "i5", "data_type": {"type_id": "SceneNode", "type_widget": "UserQuery"}}
				]}},
			{"id": "c0000000-0000-0000-0000-00000000000c", "internal-data": {"model-name": "Dynamic Node "}},
			{"id": "c0000000-0000-0000-0000-00000000000d"},
			{"internal-data": {"model-name": "Dynamic Node", "output_ports": [{"data_type": {"type_id": "Number"}}]}},
			{"internal-data": {"model-name": "Dynamic Node", "type": "source", "output_ports": [{"data_type": {"type_id": "Number"}}]}},
			{"internal-data": {"model-name": "Dynamic Node", "type": "Response", "output_ports": [{"data_type": {"type_id": "Number"}}]}},
			{"internal-data": {"model-name": "Dynamic Node", "type": "operator", "output_ports": [{"data_type": {"type_id": "Number"}}]}},
			{"internal-data": {"model-name": "Dynamic Node", "type": "state", "output_ports": [{"data_type": {"type_id": "Number"}}]}}
		],
		"connections": [
			{"inNodeId": "c0000000-0000-0000-0000-00000000000a", "inPortIndex": -0.9,
			 "outNodeId": "c0000000-0000-0000-0000-00000000000b", "outPortIndex": 1.8},
			"not an object"
		]})";
	const FRead Read = ReadDiagrams(Folder, Diagram("Dynamic", Json));
	ASSERT_TRUE(Read.Success());
	const TArray<FVornicLoadedDataPtr> Nodes = Read.OfKind(EVornicLoadedKind::DynamicNode);
	// Three of the nine entries are skipped: the null, the one whose model name has a trailing
	// space, and the one without internal data. Case plays no part in the match, as "NODES",
	// "dynamic node" and "EVENT" are all recognised, but blanks are not trimmed.
	ASSERT_EQ(Nodes.Num(), 6);
	const FVornicLoadedDynamicNode& Event = *As<FVornicLoadedDynamicNode>(Nodes[0]);
	EXPECT_EQ(Event.NodeGuid, Key(NodeA));
	EXPECT_EQ(Event.NodeKind, EDynamicNodeKind::Event);
	EXPECT_EQ(Event.NodeName, TEXT("Node Triggered"));
	EXPECT_EQ(Event.Script, TEXT("return 1"));
	EXPECT_EQ(Event.ScriptFunctionName, TEXT("Run"));
	EXPECT_TRUE(Event.bScriptControlExecution);

	// What one output port should hold. The rows follow the order of "output_ports", since the
	// loop pairs row and port by index.
	struct FOutputCase
	{
		EDynamicPortDataType Type;
		EPortDataSource Source;
		int32 Index;
		EPortDynamicity Dynamicity;
	};
	// A fractional source index is cut, 2.7 to 2, and an absent one is -1. An unknown source name
	// counts as no source, and its index 3 is dropped for -1. The bare 7 still gives a port, of
	// invalid type, so the ports after such an entry would keep their positions, which connections
	// refer to by index.
	const FOutputCase Outputs[] = {
		{EDynamicPortDataType::eExecution, EPortDataSource::None, -1, EPortDynamicity::Static},
		{EDynamicPortDataType::eUser, EPortDataSource::None, -1, EPortDynamicity::Dynamic},
		{EDynamicPortDataType::eNumber, EPortDataSource::Input, 2, EPortDynamicity::Undetermined},
		{EDynamicPortDataType::eNumber, EPortDataSource::Input, -1, EPortDynamicity::Undetermined},
		{EDynamicPortDataType::eNumber, EPortDataSource::None, -1, EPortDynamicity::Dynamic},
		{EDynamicPortDataType::eNumber, EPortDataSource::Script, 1, EPortDynamicity::Dynamic},
		{EDynamicPortDataType::eInvalid, EPortDataSource::None, -1, EPortDynamicity::Dynamic},
	};
	// Fatal on purpose: the loop runs over the ports but also indexes the table, so a surplus port
	// would read past its end.
	ASSERT_EQ(Event.OutputPorts.Num(), int32(std::size(Outputs)));
	for (int32 Index = 0; Index < Event.OutputPorts.Num(); ++Index)
	{
		const FVornicDynamicOutputPort& Port = *Event.OutputPorts[Index];
		EXPECT_EQ(Port.Type, Outputs[Index].Type) << Index;
		EXPECT_EQ(Port.DataSource, Outputs[Index].Source) << Index;
		EXPECT_EQ(Port.SourceIndex, Outputs[Index].Index) << Index;
		EXPECT_EQ(Port.Dynamicity, Outputs[Index].Dynamicity) << Index;
		// No output here states a validation state, and each counts as valid, even the one made
		// from the bare 7.
		EXPECT_TRUE(Port.bValid) << Index;
	}
	EXPECT_EQ(Event.OutputPorts[0]->Caption, TEXT("Out"));
	// An execution output gets a value object although its JSON has no "data". The execution input
	// further down gets none under the same conditions.
	ASSERT_TRUE(Event.OutputPorts[0]->Data);
	EXPECT_EQ(Event.OutputPorts[0]->Data->GetType(), EDynamicPortDataType::eExecution);

	struct FInputCase
	{
		EDynamicPortDataType Type;
		EPortDynamicity Dynamicity;
		EPortAggregation Policy;
		bool bValid;
		bool bRequired;
	};
	// "User" means a user reference on an input but a user on an output. "Option<Colour>" and
	// "option" are both string options while "Optional" is invalid, so a common beginning is not
	// enough. The widget "UserQuery" wins over the type id "SceneNode". Only "Error" makes a port
	// invalid here, and an empty "validation" leaves it required.
	const FInputCase Inputs[] = {
		{EDynamicPortDataType::eExecution, EPortDynamicity::Static, EPortAggregation::None, true, true},
		{EDynamicPortDataType::eUserReference, EPortDynamicity::Undetermined, EPortAggregation::Slice, false, false},
		{EDynamicPortDataType::eStringOption, EPortDynamicity::Undetermined, EPortAggregation::Reduce, true, true},
		{EDynamicPortDataType::eStringOption, EPortDynamicity::Undetermined, EPortAggregation::None, true, true},
		{EDynamicPortDataType::eInvalid, EPortDynamicity::Undetermined, EPortAggregation::None, true, true},
		{EDynamicPortDataType::eUserQuery, EPortDynamicity::Undetermined, EPortAggregation::None, true, true},
	};
	ASSERT_EQ(Event.InputPorts.Num(), int32(std::size(Inputs)));
	for (int32 Index = 0; Index < Event.InputPorts.Num(); ++Index)
	{
		const FVornicDynamicInputPort& Port = *Event.InputPorts[Index];
		EXPECT_EQ(Port.Type, Inputs[Index].Type) << Index;
		EXPECT_EQ(Port.Dynamicity, Inputs[Index].Dynamicity) << Index;
		EXPECT_EQ(Port.AggregationPolicy, Inputs[Index].Policy) << Index;
		EXPECT_EQ(Port.bValid, Inputs[Index].bValid) << Index;
		EXPECT_EQ(Port.bRequired, Inputs[Index].bRequired) << Index;
		// No port here has "data": an execution input is static without a value.
		EXPECT_FALSE(Port.Data) << Index;
	}
	// A user-query port without data makes no query.
	EXPECT_EQ(Read.OfKind(EVornicLoadedKind::UserQuery).Num(), 0);

	// Output ports without a value or a source, by node kind (no type, source, response, operator, state).
	const EDynamicNodeKind Kinds[] = {EDynamicNodeKind::Invalid, EDynamicNodeKind::Source, EDynamicNodeKind::Response,
		EDynamicNodeKind::Operator, EDynamicNodeKind::State};
	// The same bare number port gets its dynamicity from the kind of its node: invalid without a
	// type, and for source and response nodes, undetermined on an operator, live on a state. On
	// the event node above, a port like this is dynamic.
	const EPortDynamicity Dynamicities[] = {EPortDynamicity::Invalid, EPortDynamicity::Invalid, EPortDynamicity::Invalid,
		EPortDynamicity::Undetermined, EPortDynamicity::Live};
	// The bound has to match the length of both tables and the number of nodes that follow the
	// event node.
	for (int32 Index = 0; Index < 5; ++Index)
	{
		// The event node is at index 0, so the nodes without an id start at 1.
		const FVornicLoadedDynamicNode& Node = *As<FVornicLoadedDynamicNode>(Nodes[Index + 1]);
		EXPECT_EQ(Node.NodeKind, Kinds[Index]) << Index;
		// A node without "id" is still read and simply has an invalid key.
		EXPECT_FALSE(Node.NodeGuid.IsValid()) << Index;
		ASSERT_EQ(Node.OutputPorts.Num(), 1);
		EXPECT_EQ(Node.OutputPorts[0]->Dynamicity, Dynamicities[Index]) << Index;
		EXPECT_EQ(Node.OutputPorts[0]->DataSource, EPortDataSource::None) << Index;
	}

	// Connections come after every node, then the diagram; they are not checked against the nodes.
	const TArray<FVornicLoadedDataPtr> Connections = Read.OfKind(EVornicLoadedKind::DynamicConnection);
	// The plain string in "connections" is not skipped: it becomes a connection with invalid keys
	// and port index 0.
	ASSERT_EQ(Connections.Num(), 2);
	const FVornicLoadedDynamicConnection& First = *As<FVornicLoadedDynamicConnection>(Connections[0]);
	EXPECT_EQ(First.InNodeGuid, Key(NodeA));
	// Port indexes are cut towards zero, so -0.9 gives 0, where rounding down or to the nearest
	// would give -1. In the same way 1.8 gives 1.
	EXPECT_EQ(First.InPortIndex, 0);
	EXPECT_EQ(First.OutNodeGuid, Key(NodeB));
	EXPECT_EQ(First.OutPortIndex, 1);
	const FVornicLoadedDynamicConnection& Second = *As<FVornicLoadedDynamicConnection>(Connections[1]);
	EXPECT_FALSE(Second.InNodeGuid.IsValid());
	EXPECT_EQ(Second.OutPortIndex, 0);
	const TArray<FVornicLoadedDataPtr> Diagrams = Read.OfKind(EVornicLoadedKind::EventDiagram);
	ASSERT_EQ(Diagrams.Num(), 1);
	// The positions in Records show the order in which the records came out. Comparing the last of
	// one kind with the first of the next covers all of them, provided OfKind keeps that order.
	EXPECT_LT(Read.Records.IndexOfByKey(Nodes.Last()), Read.Records.IndexOfByKey(Connections[0]));
	EXPECT_LT(Read.Records.IndexOfByKey(Connections.Last()), Read.Records.IndexOfByKey(Diagrams[0]));
}

TEST(DiagramsRead, StaticValuesOfPorts)
{
	FTempDir Folder;
	// One input port per case, in this order.
	const std::string Json = R"({"nodes": [{"id": "c0000000-0000-0000-0000-00000000000a", "internal-data": {"model-name": "Dynamic Node",
		"type": "response", "input_ports": [
		{"data_type": {"type_id": "String"}, "data": "abc"},
		{"data_type": {"type_id": "String"}, "data": 5},
		{"data_type": {"type_id": "String"}, "data": null},
		{"data_type": {"type_id": "String"}},
		{"data_type": {"type_id": "Integer"}, "data": 2.5},
		{"data_type": {"type_id": "Integer"}, "data": -2.5},
		{"data_type": {"type_id": "Integer"}, "data": "7"},
		{"data_type": {"type_id": "Number"}, "data": "2.5"},
		{"data_type": {"type_id": "Number"}, "data": true},
		{"data_type": {"type_id": "Boolean"}, "data": "Yes"},
		{"data_type": {"type_id": "Boolean"}, "data": "12abc"},
		{"data_type": {"type_id": "Boolean"}, "data": "0"},
		{"data_type": {"type_id": "Boolean"}, "data": 3},
		{"data_type": {"type_id": "Option"}, "options": [{"option_name": "A"}, {"option_name": "B"}], "data": {"selected_option_index": 1.9}},
		{"data_type": {"type_id": "Option"}, "options": [{"option_name": "A"}, {"option_name": "B"}], "data": {"selected_option_index": 2}},
		{"data_type": {"type_id": "Option"}, "options": [{"option_name": "A"}], "data": {"selected_option_index": -1}},
		{"data_type": {"type_id": "User"}, "options": [{"option_name": "Host"}], "data": {"selected_option_index": 0}},
		{"data_type": {"type_id": "SceneNode"}, "data": {"type": "SceneNode"}},
		{"data_type": {"type_id": "Variable"}, "data": {"guid": "c0000000-0000-0000-0000-00000000000b", "type": "SceneState"}},
		{"data_type": {"type_id": "Color"}, "data": {"red": 0.5}},
		{"data_type": {"type_id": "Hand"}, "data": {"HandParts": "  -12x"}},
		{"data_type": {"type_id": "Hand"}, "data": {"HandParts": "x12"}},
		{"data_type": {"type_id": "Execution"}, "data": 1},
		{"data_type": {"type_id": "JsonArray"}, "data": {"JsonArrayData": [1, "two"]}},
		{"data_type": {"type_id": "JsonObject"}, "data": {"JsonObjectData": {"k": 1}}},
		{"data_type": {"type_id": "Transform"}, "data": {"x": 1}},
		{"data_type": {"type_id": "SceneNode", "type_widget": "SceneNodeQuery"}, "data": {"type": "SceneNodeQueryData",
			"root_clause": {"NodeType": "OR", "Children": [{"NodeType": "Leaf", "QueryType": "Name"}]}}},
		{"data_type": {"type_id": "SceneNode", "type_widget": "SceneNodeQueryData"}, "data": {"type": "sceneNodeQuery",
			"guid": "c0000000-0000-0000-0000-00000000000b"}},
		{"data_type": {"type_id": "SceneNode", "type_widget": "SceneNodeQuery"}, "data": {"root_clause": {}}},
		{"data_type": {"type_id": "", "type_widget": "UserQuery"}, "data": {}}
		]}}]})";
	const FRead Read = ReadDiagrams(Folder, Diagram("Dynamic", Json));
	ASSERT_TRUE(Read.Success());
	const TArray<FVornicLoadedDataPtr> Nodes = Read.OfKind(EVornicLoadedKind::DynamicNode);
	ASSERT_EQ(Nodes.Num(), 1);
	const TArray<FVornicDynamicInputPortPtr>& Ports = As<FVornicLoadedDynamicNode>(Nodes[0])->InputPorts;
	// The checks below address each port by its position in the JSON list. A case inserted in the
	// middle shifts the numbers of all the later ones, so a new case is easiest to add at the end.
	ASSERT_EQ(Ports.Num(), 30);
	// Gives a plain pointer that is null when the port has no value. The four helpers after it
	// cast and dereference that pointer without a check, so they suit only ports whose type is
	// known and whose value must exist.
	auto Value = [&](int32 Index) { return Ports[Index]->Data.Get(); };
	auto Text = [&](int32 Index) { return static_cast<const FStringData*>(Value(Index))->Value; };
	auto Integer = [&](int32 Index) { return static_cast<const FIntegerData*>(Value(Index))->Value; };
	auto Number = [&](int32 Index) { return static_cast<const FDoubleData*>(Value(Index))->Value; };
	auto Flag = [&](int32 Index) { return static_cast<const FBooleanData*>(Value(Index))->Value; };

	EXPECT_EQ(Text(0), TEXT("abc"));
	// A number on a string port is not turned into "5"; the port still gets a value, but an empty
	// one. A null "data", like an absent one, gives no value at all.
	EXPECT_EQ(Text(1), TEXT(""));
	EXPECT_FALSE(Value(2));
	EXPECT_FALSE(Value(3));
	// Having a value is what makes an input static. The same string port with null data stays
	// undetermined.
	EXPECT_EQ(Ports[0]->Dynamicity, EPortDynamicity::Static);
	EXPECT_EQ(Ports[2]->Dynamicity, EPortDynamicity::Undetermined);
	// Integer values round half away from zero, 2.5 to 3 and -2.5 to -3, unlike option and port
	// indexes, which are cut. The text "7" is not parsed for an integer and gives 0.
	EXPECT_EQ(Integer(4), 3);
	EXPECT_EQ(Integer(5), -3);
	EXPECT_EQ(Integer(6), 0);
	// Number ports do convert: the text "2.5" is parsed, and true counts as 1.
	EXPECT_EQ(Number(7), 2.5);
	EXPECT_EQ(Number(8), 1.0);
	// "Yes" is true as a word, "12abc" through its leading non-zero number, and 3 as a non-zero
	// number. "0" is false.
	EXPECT_TRUE(Flag(9));
	EXPECT_TRUE(Flag(10));
	EXPECT_FALSE(Flag(11));
	EXPECT_TRUE(Flag(12));
	// The selected index is cut before use, so 1.9 picks entry 1, "B". Index 2 with two options
	// and index -1 lie outside the list and give no value instead of the nearest option.
	ASSERT_TRUE(Value(13));
	EXPECT_EQ(static_cast<const FStringOptionData*>(Value(13))->Value, TEXT("B"));
	EXPECT_FALSE(Value(14));
	EXPECT_FALSE(Value(15));
	ASSERT_TRUE(Value(16));
	// A user input takes its value from the option list as well, but holds the chosen name as a
	// user reference.
	EXPECT_EQ(Value(16)->GetType(), EDynamicPortDataType::eUserReference);
	EXPECT_EQ(static_cast<const FUserReferenceData*>(Value(16))->Value, TEXT("Host"));
	// A reference without "guid" is a value holding the invalid key; "type" is not compared.
	ASSERT_TRUE(Value(17));
	EXPECT_FALSE(static_cast<const FSceneNodeData*>(Value(17))->GetGUID().IsValid());
	EXPECT_EQ(static_cast<const FVariableData*>(Value(18))->GetGUID(), Key(NodeB));
	// Absent colour channels are filled in: green and blue with 0, alpha with 1.
	EXPECT_EQ(static_cast<const FColorData*>(Value(19))->Value, FLinearColor(0.5f, 0.0f, 0.0f, 1.0f));
	// The text is read as a leading integer: blanks are skipped, the sign counts, and reading
	// stops at the "x". With no digits at the front, as in "x12", the result is 0.
	EXPECT_EQ(static_cast<const FHandData*>(Value(20))->HandParts, -12);
	EXPECT_EQ(static_cast<const FHandData*>(Value(21))->HandParts, 0);
	// An execution input does get a value once "data" is present, whatever it holds.
	ASSERT_TRUE(Value(22));
	EXPECT_EQ(Value(22)->GetType(), EDynamicPortDataType::eExecution);
	const FJsonArrayData* Array = static_cast<const FJsonArrayData*>(Value(23));
	// Casting a null pointer leaves it null, so this one check covers both a port without a value
	// and a value without an array.
	ASSERT_TRUE(Array && Array->Value);
	ASSERT_EQ(Array->Value->Num(), 2);
	EXPECT_EQ((*Array->Value)[1]->AsString(), TEXT("two"));
	const FJsonObjectData* Object = static_cast<const FJsonObjectData*>(Value(24));
	ASSERT_TRUE(Object && Object->Value);
	EXPECT_TRUE(Object->Value->HasField(TEXT("k")));
	// Data on a transform input is not turned into a value.
	EXPECT_FALSE(Value(25));

	// The inline scene-node query: its record goes out before the node's, under the value's key.
	const TArray<FVornicLoadedDataPtr> Queries = Read.OfKind(EVornicLoadedKind::Query);
	// Ports 26 to 28 are all scene-node queries, but only 26 carries a typed clause tree without a
	// key of its own. Port 27 refers to a query by key and 28 has no type, so neither adds a
	// record.
	ASSERT_EQ(Queries.Num(), 1);
	ASSERT_TRUE(Value(26));
	const FVornicGUID QueryKey = static_cast<const FSceneNodeQueryData*>(Value(26))->GetGUID();
	// The JSON gives no key for this query, so the reader generates one. The port value and the
	// query entity must carry the same key, or the node could not be matched with its query.
	EXPECT_TRUE(QueryKey.IsValid());
	const FVornicSceneNodeQuery* Query = Queries[0]->Reference ? Queries[0]->Reference->Get<FVornicSceneNodeQuery>() : nullptr;
	ASSERT_TRUE(Query && Query->RootClause);
	EXPECT_EQ(Query->GetEntityGuid(), QueryKey);
	EXPECT_EQ(Query->RootClause->NodeType, EQueryClauseNodeType::Or);
	EXPECT_EQ(Query->RootClause->Children.Num(), 1);
	// Whoever takes the records in order then already has the query when the node that names it
	// arrives.
	EXPECT_LT(Read.Records.IndexOfByKey(Queries[0]), Read.Records.IndexOfByKey(Nodes[0]));
	// A referenced query keeps the referenced key; data without "type" gives no value.
	EXPECT_EQ(static_cast<const FSceneNodeQueryData*>(Value(27))->GetGUID(), Key(NodeB));
	EXPECT_FALSE(Value(28));
	// Every user-query port with data makes a new query, even without "root_clause".
	const TArray<FVornicLoadedDataPtr> UserQueries = Read.OfKind(EVornicLoadedKind::UserQuery);
	// Port 29 has an empty type id, so its widget alone marks it as a user query, and the empty
	// object is enough to count as data.
	ASSERT_EQ(UserQueries.Num(), 1);
	ASSERT_TRUE(Value(29));
	const FVornicUserQuery* UserQuery = UserQueries[0]->Reference ? UserQueries[0]->Reference->Get<FVornicUserQuery>() : nullptr;
	ASSERT_TRUE(UserQuery);
	EXPECT_EQ(UserQuery->GetEntityGuid(), static_cast<const FUserQueryData*>(Value(29))->GetGUID());
	// Two inline queries in one diagram must not end up under the same generated key.
	EXPECT_NE(UserQuery->GetEntityGuid(), QueryKey);
}

TEST(DiagramsRead, ClauseTreesOfInlineAndStoredQueries)
{
	FTempDir Folder;
	// A user query: an Or (written in lower case) of two leaves; the second leaf's query type is the
	// protobuf name, which the JSON form does not know.
	const std::string Json = R"({"nodes": [{"internal-data": {"model-name": "Dynamic Node", "input_ports": [
		{"data_type": {"type_widget": "UserQuery"}, "data": {"root_clause": {"NodeType": "or", "Children": [
			{"NodeType": "Leaf", "QueryType": "AttributeValue", "ClauseData": {"Name": {"Value": "Role"},
				"Verb": {"Value": "Begins With"}, "Value": {"Value": "12", "Type": "number"}}},
			{"NodeType": "Leaf", "QueryType": "NodeName", "ClauseData": {"Verb": {"Value": "ends with"}}}]}}}]}}]})";
	// A stored query: an And whose data is ignored, and a leaf with an unknown query type whose
	// operands differ only in case (the later one stays).
	const std::string Stored = "Sections { Queries { SceneNodeQueries { guid: \"a2000000-0000-0000-0000-000000000009\" rootClause { "
							   "NodeType: AND data { first: \"Name\" second: \"x\" } children { QueryType: 7 "
							   "data { first: \"Verb\" second: \"IS NOT\" third: \"string\" } "
							   "data { first: \"Value\" second: \"3.5\" third: \"number\" } "
							   "data { first: \"value\" second: \"3.5\" third: \"string\" } } } } } }";
	// Both queries are read from one document, the stored one in a section of its own after the
	// diagram, so the two forms of clause data can be compared side by side.
	const FRead Read = ReadText(Folder, "Version: 160005 Sections { VRData { " + Diagram("Dynamic", Json) + " } } " + Stored);
	ASSERT_TRUE(Read.Success());
	const TArray<FVornicLoadedDataPtr> UserQueries = Read.OfKind(EVornicLoadedKind::UserQuery);
	ASSERT_EQ(UserQueries.Num(), 1);
	const FVornicUserQuery* User = UserQueries[0]->Reference ? UserQueries[0]->Reference->Get<FVornicUserQuery>() : nullptr;
	ASSERT_TRUE(User && User->RootClause);
	EXPECT_EQ(User->RootClause->NodeType, EQueryClauseNodeType::Or);
	ASSERT_EQ(User->RootClause->Children.Num(), 2);
	const FUserQueryClause& First = *User->RootClause->Children[0];
	EXPECT_EQ(First.NodeType, EQueryClauseNodeType::Leaf);
	EXPECT_EQ(First.QueryType, EQueryClauseQueryType::AttributeValue);
	// TMap's operator[] expects the key to be there, so the number of operands is settled before
	// they are looked up.
	ASSERT_EQ(First.ClauseData.Num(), 3);
	EXPECT_EQ(First.ClauseData[TEXT("Name")].GetValue<FString>(), TEXT("Role"));
	// Verbs are stored as a uint8 code, not as text, and are matched without regard to case:
	// "Begins With" is 5 here, "ends with" is 6 and "IS NOT" is 2. GetValue has to ask for the
	// type that was stored.
	EXPECT_EQ(First.ClauseData[TEXT("Verb")].GetValue<uint8>(), 5);
	// The operand's "Type" decides how its text is stored: "12" marked as a number becomes the
	// float 12.
	EXPECT_EQ(First.ClauseData[TEXT("Value")].GetValue<float>(), 12.0f);
	const FUserQueryClause& Second = *User->RootClause->Children[1];
	EXPECT_EQ(Second.QueryType, EQueryClauseQueryType::None);
	// The unknown query type costs the leaf only its type; its clause data is still read.
	EXPECT_EQ(Second.ClauseData[TEXT("Verb")].GetValue<uint8>(), 6);

	// A stored query is registered under the guid written in the document, so it can be looked up
	// directly, whereas an inline one gets a generated key.
	const FVornicLoadedDataPtr Record = Read.Manager->MapEntity(Key("a2000000-0000-0000-0000-000000000009"));
	const FVornicSceneNodeQuery* Query = Record && Record->Reference ? Record->Reference->Get<FVornicSceneNodeQuery>() : nullptr;
	ASSERT_TRUE(Query && Query->RootClause);
	EXPECT_EQ(Query->GetEntityGuid(), Key("a2000000-0000-0000-0000-000000000009"));
	EXPECT_EQ(Query->RootClause->NodeType, EQueryClauseNodeType::And);
	// Only leaves keep operands, so the pair "Name" and "x" on the And is gone.
	EXPECT_EQ(Query->RootClause->ClauseData.Num(), 0);
	ASSERT_EQ(Query->RootClause->Children.Num(), 1);
	const FSceneNodeQueryClause& Leaf = *Query->RootClause->Children[0];
	EXPECT_EQ(Leaf.QueryType, EQueryClauseQueryType::None);
	// Three entries give two operands, because "Value" and "value" are the same key.
	ASSERT_EQ(Leaf.ClauseData.Num(), 2);
	EXPECT_EQ(Leaf.ClauseData[TEXT("Verb")].GetValue<uint8>(), 2);
	// Both spellings carry the text "3.5", so only the stored type tells which one stayed: the
	// later string, not the earlier number. The check is fatal because the next line reads the
	// variant as a string.
	ASSERT_EQ(Leaf.ClauseData[TEXT("Value")].GetType(), EVariantTypes::String);
	EXPECT_EQ(Leaf.ClauseData[TEXT("Value")].GetValue<FString>(), TEXT("3.5"));
}

// A stored clause tree deeper than the clause depth is cut there: the clause at that depth is an
// empty leaf, so the tree is never evaluated as true.
TEST(DiagramsRead, ClauseTreesAreCutAtTheirDepth)
{
	FTempDir Folder;
	std::string Tree = "NodeType: AND children { QueryType: 1 data { first: \"Verb\" second: \"contain\" third: \"string\" } "
					   "data { first: \"Value\" second: \"door\" third: \"string\" } }";
	// Four more levels are wrapped around an And with one leaf. The root is depth 0, the wrappers
	// take depths 0 to 3, the inner And is at 4 and its leaf at 5, so a limit of 3 falls well
	// inside the chain.
	for (int32 Level = 0; Level < 4; ++Level)
	{
		Tree = "NodeType: AND children { " + Tree + " }";
	}
	const std::string Text = "Version: 160005 Sections { Queries { SceneNodeQueries { guid: \"a2000000-0000-0000-0000-00000000000a\" rootClause { " + Tree + " } } } }";
	// The clause at depth 3 of the chain: an And below the cut, or the empty leaf of the cut.
	const auto AtDepthThree = [&](const FRead& Read) -> const FSceneNodeQueryClause* {
		const FVornicLoadedDataPtr Record = Read.Manager->MapEntity(Key("a2000000-0000-0000-0000-00000000000a"));
		const FVornicSceneNodeQuery* Query = Record && Record->Reference ? Record->Reference->Get<FVornicSceneNodeQuery>() : nullptr;
		const FSceneNodeQueryClause* Clause = Query ? Query->RootClause.Get() : nullptr;
		for (int32 Level = 0; Level < 3 && Clause; ++Level)
		{
			// Requiring exactly one child makes a tree that was cut too early, or that branches,
			// end in null, which the fatal checks on the result catch.
			Clause = Clause->Children.Num() == 1 ? Clause->Children[0].Get() : nullptr;
		}
		return Clause;
	};
	{
		// The lower limit holds only inside this block. The second read of the same text must come
		// after it, under the normal setting.
		const VornicTest::ScopedSetting Depth(TEXT("VornicDocuments"), TEXT("MaxClauseDepth"), TEXT("3"));
		const FRead Read = ReadText(Folder, Text);
		ASSERT_TRUE(Read.Success());
		const FSceneNodeQueryClause* Cut = AtDepthThree(Read);
		ASSERT_NE(Cut, nullptr);
		EXPECT_EQ(Cut->NodeType, EQueryClauseNodeType::Leaf);
		EXPECT_TRUE(Cut->Children.IsEmpty());
		EXPECT_TRUE(Cut->ClauseData.IsEmpty());
	}
	const FRead Read = ReadText(Folder, Text);
	ASSERT_TRUE(Read.Success());
	const FSceneNodeQueryClause* Whole = AtDepthThree(Read);
	ASSERT_NE(Whole, nullptr);
	// Under the normal limit the same clause is an And with its child, so the empty leaf above
	// comes from the setting and not from the text.
	EXPECT_EQ(Whole->NodeType, EQueryClauseNodeType::And);
	EXPECT_EQ(Whole->Children.Num(), 1);
}

TEST(DiagramsRead, JsonLeavesTakeTheirQueryTypeByName)
{
	// No package manager is attached, so both clause methods have to work from the JSON object
	// alone.
	FVornicProtoSimReader Reader;
	// "NodeName" and the empty name both give None; neither is an error.
	const std::pair<const TCHAR*, int32> Types[] = {{TEXT("Name"), EQueryClauseQueryType::Name}, {TEXT("AttributeName"), EQueryClauseQueryType::AttributeName},
		{TEXT("AttributeValue"), EQueryClauseQueryType::AttributeValue}, {TEXT("NodeName"), EQueryClauseQueryType::None}, {TEXT(""), EQueryClauseQueryType::None}};
	for (const auto& [Name, Type] : Types)
	{
		TSharedPtr<FJsonObject> Leaf;
		ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(FString::Printf(TEXT("{\"QueryType\": \"%s\"}"), Name)), Leaf));
		const TSharedPtr<FSceneNodeQueryClause> Node = Reader.ProcessSceneNodeQueryClauseJson(Leaf);
		// The same leaf goes through the scene-node and the user-query method, so the two must
		// keep the same mapping from names to query types.
		const TSharedPtr<FUserQueryClause> User = Reader.ProcessUserQueryClause(Leaf);
		ASSERT_TRUE(Node && User);
		EXPECT_EQ(int32(Node->QueryType), Type) << TCHAR_TO_UTF8(Name);
		EXPECT_EQ(int32(User->QueryType), Type) << TCHAR_TO_UTF8(Name);
	}
}
