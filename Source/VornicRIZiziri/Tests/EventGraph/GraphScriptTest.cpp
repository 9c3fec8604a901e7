// Script responses: the execution context as Lua sees it, built-in sources, one call per
// combination of sliced inputs, values pushed to Lua and results read back by port type, errors,
// and runs parked by a script and resumed through the Lua execution manager.
#include "GraphTestWorld.h"

#include "EventsSystems/Dynamic/VornicDynamicResponses.h"
#include "EventsSystems/Dynamic/VornicExecutionContextLua.h"
#include "EventsSystems/EventsVariable.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Managers/VornicQueryManager.h"
#include "Materials/VornicMaterial.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "Managers/VornicUserQueryManager.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"
#include "Modules/ModuleManager.h"
#include "Tests/GameThreadPump.h"
#include "UnLua.h"

#include <lua.hpp>

using namespace VornicGraphTests;

namespace
{
	// Fixture for tests that drive one scene graph from C++ and watch it from Lua. A test usually
	// builds its node with ScriptNode, calls Graph.SetUp, attaches an FFirings counter to the
	// node's execution output and fires Start with one value per non-execution input. Results come
	// back in two ways: as globals the script wrote, read through Global, and as NodeData recorded
	// under the node's key in the contexts that fired.
	class EventGraphScript : public ::testing::Test
	{
	protected:
		EventGraphScript()
		{
			// The constructor body runs after the member initialisers, so Graph already exists
			// here and the assignment to L replaces its nullptr initialiser, although L is
			// declared before Graph.
			FModuleManager::Get().LoadModule(TEXT("UnLua"));
			// Scripts run in the scene's own Lua state.
			L = Graph.Events->GetLuaState();
		}
		// A destructor body runs before the members are destroyed, so the module is unloaded while
		// Graph is still there.
		~EventGraphScript() override { FModuleManager::Get().UnloadModule(TEXT("UnLua")); }

		// Runs a chunk in the scene's state and reports the Lua error text if it fails.
		// ASSERT_TRUE returns from this helper and not from the test, so a test goes on after a
		// failed chunk and its later checks fail as well.
		void Run(const char* Chunk)
		{
			FString Error;
			ASSERT_TRUE(UnLua::RunChunk(L, UTF8_TO_TCHAR(Chunk), Error)) << TCHAR_TO_UTF8(*Error);
		}

		// Reads a Lua global as text, the way Lua's tostring would show it. A global that was not
		// set therefore reads "nil", and a number or boolean can be compared as a plain string.
		std::string Global(const char* Name)
		{
			lua_getglobal(L, Name);
			// luaL_tolstring pushes the converted text on top of the original value, which is why
			// two slots are popped below. The text belongs to Lua, so it is copied into Out before
			// the pop.
			const char* Text = luaL_tolstring(L, -1, nullptr);
			std::string Out = Text ? Text : "";
			lua_pop(L, 2);
			return Out;
		}

		// A script node fed by an event of its own (Start).
		UVornicDynamicResponseScript* ScriptNode(const char* Source, const char* Function, TArray<FIn> Values, TArray<FOut> Outputs, bool bControl = false)
		{
			// Start is handed over to receive the event that feeds the node, so it stays null
			// until this has run, and a test has to make its node before it triggers anything.
			return Graph.ScriptFedByEvent(Source, Function, MoveTemp(Values), MoveTemp(Outputs), bControl, Start);
		}

		// A user query kept by the scene's user query manager, with these members.
		TSharedRef<FVornicUserQuery> KeptUserQuery(TSet<TWeakObjectPtr<AVornicController>> Members)
		{
			const TSharedRef<FVornicUserQuery> Query = MakeShared<FVornicUserQuery>();
			// The counter is raised before use, so the first query gets 1 as the last part of its
			// key. A test that wants a key no query has can take a higher number, such as 7.
			Query->SetEntityGuid(FVornicGUID(0, FGuid(0xB2, 0, 0, ++NumUserQueries)));
			Query->MatchSet = MoveTemp(Members);
			Graph.World.GameState->VornicUserQueryManagerInstance->AddQuery(Query);
			return Query;
		}

		// Makes a scene variable of the given type from its text form and adds it to the scene, so
		// that a graph value carrying just the variable's key can find it.
		UEventsVariable* Variable(EVariableType Type, const TCHAR* Value)
		{
			UEventsVariable* Made = NewObject<UEventsVariable>(Graph.Events);
			Made->VariableType = Type;
			// The key comes from how many variables the scene already holds: with none it ends in
			// 1, with one it ends in 2. Adding the variable before the next one is made is what
			// keeps the keys apart.
			Made->VariableGUID = FVornicGUID(0, FGuid(0xC0, 0, 0, Graph.Events->Variables.Num() + 1));
			Made->ParseFromString(Value);
			Graph.Events->AddVariable(Made);
			return Made;
		}

		// A spawned scene entity of class T in the main package, under a fresh key.
		template <typename T>
		T* Registered()
		{
			UVornicData* Data = Graph.World.GameState->GetVornicData();
			// The main package is made on first need and reused afterwards, so several entities
			// can be registered in one test.
			UVornicPackage* Package = Data->GetPackage(0) ? Data->GetPackage(0) : Data->AddPackage(0);
			T* Entity = Graph.World.GetWorld()->SpawnActor<T>();
			// The key is set before the entity goes into the package, so the entity is added under
			// its final key. Keys count up from 1 within a test.
			Entity->SetEntityGuid(FVornicGUID(0, FGuid(0xE0, 0, 0, ++NumEntities)));
			Package->AddEntity(FVornicEntityRef(Entity));
			return Entity;
		}

		// Borrowed from the scene in the constructor; nothing in the fixture closes it.
		lua_State* L = nullptr;
		FGraphWorld Graph;
		uint32 NumEntities = 0;
		// Null until ScriptNode is called; a second call would replace it, so tests with several
		// nodes keep their own events.
		UVornicDynamicEvent* Start = nullptr;
		uint32 NumUserQueries = 0;
	};

	// The elements of an array value, described; "not an array" for anything else.
	std::string Elements(const FVornicDynamicDataPtr& Value)
	{
		// The null check has to come first, and the cast is valid only because the type was
		// compared before it.
		return Value && Value->GetType() == EType::eArray ? Describe(static_cast<const FArrayData&>(*Value).Elements) : "not an array";
	}

	FVornicDynamicDataPtr Strings(std::initializer_list<const TCHAR*> Texts)
	{
		// With no texts this yields an array value without elements, which is not the same as a
		// null value: the slicing test depends on that difference.
		TArray<FVornicDynamicDataPtr> Elements;
		for (const TCHAR* Each : Texts)
		{
			Elements.Add(Text(Each));
		}
		return MakeDynamicData<FArrayData>(Elements);
	}
}

TEST_F(EventGraphScript, TheContextClassIsThereFromTheStartOfTheScenesLuaState)
{
	// No script response has run: the scene's state already knows the class.
	ASSERT_NE(L, nullptr);
	// A table's text is "table:" followed by an address that changes between runs, so just the
	// prefix is compared. rfind with position 0 matches at the very start and nowhere else.
	EXPECT_EQ(Global("FVornicExecutionContext").rfind("table", 0), 0u);
	// Calling the class makes a context. The comparison is stored as a boolean because the number
	// itself depends on how many contexts were made before.
	Run("Made = type(FVornicExecutionContext().ExecutionContextID) == 'number'");
	EXPECT_EQ(Global("Made"), "true");
}

TEST_F(EventGraphScript, AContextAScriptMakesTakesTheNextNumberOfItsScenesWorld)
{
	// The script stores the number of the context it makes itself, not that of the context its own
	// call runs in.
	ScriptNode("function Make()\n  Made = FVornicExecutionContext().ExecutionContextID\nend", "Make", {}, {});
	Graph.SetUp();
	Start->TriggerWithValues({});
	// The event's run, the script call's context, then the script's own: the world's third number.
	const int64 Count = FVornicExecutionContext::GetExecutionContextCount(Graph.World.GetWorld());
	EXPECT_GE(Count, 3);
	// The count is read after the run has ended, so equality means that the script's context was
	// the last to take a number. Comparing with the count instead of with 3 keeps the test valid
	// if the scene makes further contexts earlier.
	EXPECT_EQ(Global("Made"), std::to_string(Count));
}

TEST_F(EventGraphScript, LuaSeesTheContextsFiveFieldsAndMakesContextsOfItsOwn)
{
	ASSERT_NE(L, nullptr);
	// The class is already in the state from the start, as the first test shows, so this is a
	// second registration, and what follows must work after it.
	VornicExecutionContextLua::Register(L);
	// Gap is 1 only if nothing takes a number between the two calls. The defaults are joined into
	// one string, with brackets around the function name so that an empty name is still visible.
	Run("local A = FVornicExecutionContext()\n"
		"local B = FVornicExecutionContext()\n"
		"Gap = B.ExecutionContextID - A.ExecutionContextID\n"
		"Defaults = tostring(A.bContinueExecution) .. tostring(A.bWaitForClients) .. '[' .. A.FunctionNameOverride .. ']'\n"
		"Hidden = tostring(A.NodeData)");
	EXPECT_EQ(Global("Gap"), "1");
	EXPECT_EQ(Global("Defaults"), "truefalse[]");
	// NodeData is a member of the C++ context that scripts do not get to see: reading it gives nil
	// and raises no error.
	EXPECT_EQ(Global("Hidden"), "nil");

	// Made in C++ and pushed to Lua, so that writes from the script can be checked on the very
	// object the graph would hold.
	FVornicExecutionContextPtr Context = MakeShared<FVornicExecutionContext, ESPMode::ThreadSafe>();
	VornicExecutionContextLua::Push(L, Context);
	lua_setglobal(L, "Exec");
	// Writes each of the five fields, then one that does not exist. The unknown write must pass
	// quietly, because an error would make Run fail. The accented names check that Lua's UTF-8
	// bytes are converted and not copied byte by byte.
	Run("Exec.bContinueExecution = false\n"
		"Exec.bWaitForClients = true\n"
		"Exec.FunctionNameOverride = 'Après'\n"
		"Exec.FailureFunctionNameOverride = 'Échec'\n"
		"Exec.ExecutionContextID = 77\n"
		"Exec.Unknown = 1");
	EXPECT_FALSE(Context->bContinueExecution);
	EXPECT_TRUE(Context->bWaitForClients);
	// The expected text goes through the same UTF-8 conversion, so this source file has to stay
	// saved as UTF-8.
	EXPECT_EQ(Context->FunctionNameOverride, FString(UTF8_TO_TCHAR("Après")));
	EXPECT_EQ(Context->FailureFunctionNameOverride, FString(UTF8_TO_TCHAR("Échec")));
	EXPECT_EQ(Context->ExecutionContextID, 77);
	// The script holds the graph's context only while the graph keeps it.
	Context.Reset();
	// Both halves matter: the read must give nil, and the write in the same chunk must do nothing
	// without raising an error, or Run would report it.
	Run("Gone = tostring(Exec.ExecutionContextID)\nExec.bWaitForClients = false");
	EXPECT_EQ(Global("Gone"), "nil");
}

TEST_F(EventGraphScript, NodesWithoutSourceTakeTheBuiltInScriptOfTheirType)
{
	// The type name differs from the usual spelling in case only, so finding a script for it shows
	// that the lookup ignores case.
	UVornicDynamicResponseScript* BuiltIn = Graph.Node<UVornicDynamicResponseScript>(EDynamicNodeKind::Response, {{EType::eExecution}}, {}, TEXT("get device attribute (STRING)"));
	UVornicDynamicResponseScript* Own = Graph.Node<UVornicDynamicResponseScript>(EDynamicNodeKind::Response, {{EType::eExecution}}, {}, TEXT("Get Device Attribute (String)"));
	// Set before SetUp, the step after which the other node has its built-in source, so this shows
	// that an existing source is not overwritten.
	Own->Script = TEXT("function Mine() end");
	Graph.SetUp();
	EXPECT_TRUE(BuiltIn->Script.Contains(TEXT("function Response_Device_Attribute_String_Get(AttributeName)")));
	EXPECT_EQ(Own->Script, TEXT("function Mine() end"));
	// Pins the number of built-in sources; it has to change together with the set.
	EXPECT_EQ(UVornicDynamicResponseScript::InternalScripts().Num(), 5);
}

TEST_F(EventGraphScript, TheBuiltInDeviceAttributeScriptsWriteReadAndRemoveTheAttribute)
{
	// Asserted first because the built-in sources work through this interface; without it the
	// later failures would say little about the cause.
	ASSERT_NE(Global("VornicUtils"), "nil") << "the scene's scripting interface";
	const FVornicDynamicDataPtr Name = Text(TEXT("graph-built-in-seat"));
	// A node of the type without its own source, fired by an event of its own.
	auto BuiltIn = [&](const TCHAR* Type, const TCHAR* Function, TArray<FIn> Values, TArray<FOut> Outputs) {
		// Port 0 is execution on both sides, so the listed values start at input 1 and the listed
		// results at output 1.
		TArray<FIn> Inputs{{EType::eExecution}};
		Inputs.Append(Values);
		TArray<FOut> AllOutputs{{EType::eExecution}};
		AllOutputs.Append(Outputs);
		UVornicDynamicResponseScript* Node = Graph.Node<UVornicDynamicResponseScript>(EDynamicNodeKind::Response, Inputs, AllOutputs, Type);
		// Just the function name is set. Script stays empty, so that SetUp fills it in from the
		// node's type.
		Node->ScriptFunctionName = Function;
		UVornicDynamicEvent* Trigger = Graph.Event();
		Graph.Connect(Trigger, 0, Node, 0);
		return TPair<UVornicDynamicResponseScript*, UVornicDynamicEvent*>(Node, Trigger);
	};
	const auto Set = BuiltIn(TEXT("Set Device Attribute (String)"), TEXT("Response_Device_Attribute_String_Set"), {{EType::eString, Name}, {EType::eNumber, Num(2.5)}}, {});
	const auto Has = BuiltIn(TEXT("Device Has Attribute"), TEXT("Response_Device_Attribute_Has"), {{EType::eString, Name}}, {{EType::eBoolean, EPortDataSource::Script, 0}});
	const auto Get = BuiltIn(TEXT("Get Device Attribute (String)"), TEXT("Response_Device_Attribute_String_Get"), {{EType::eString, Name}}, {{EType::eString, EPortDataSource::Script, 0}});
	const auto Remove = BuiltIn(TEXT("Remove Device Attribute"), TEXT("Response_Device_Attribute_Remove"), {{EType::eString, Name}}, {});
	Graph.SetUp();
	FFirings HasRuns(Has.Key, 0);
	FFirings GetRuns(Get.Key, 0);
	FFirings SetRuns(Set.Key, 0);
	// Fires a node's own event and describes what the node recorded. It answers "no run" unless
	// the node fired exactly once, so one comparison checks both the number of firings and the
	// values.
	auto Ask = [&](const TPair<UVornicDynamicResponseScript*, UVornicDynamicEvent*>& Node, FFirings& Runs) {
		const int32 Before = Runs.Num();
		Node.Value->TriggerWithValues({});
		return Runs.Num() == Before + 1 ? Describe(Runs.Contexts.Last()->NodeData.FindRef(Node.Key->NodeGUID)) : std::string("no run");
	};

	// The attribute is kept outside the graph, so one left behind by an earlier run is removed
	// before the first question is asked.
	Remove.Value->TriggerWithValues({});
	EXPECT_EQ(Ask(Has, HasRuns), "[exec, false]");
	// The value is stored as its text.
	EXPECT_EQ(Ask(Set, SetRuns), "[exec]");
	EXPECT_EQ(Ask(Has, HasRuns), "[exec, true]");
	// The attribute was set from the number 2.5 on a string input, so it is read back as the text
	// '2.5' and not as a number.
	EXPECT_EQ(Ask(Get, GetRuns), "[exec, '2.5']");
	Remove.Value->TriggerWithValues({});
	EXPECT_EQ(Ask(Has, HasRuns), "[exec, false]");
}

TEST_F(EventGraphScript, TheBuiltInPackageScriptParksTheRunUntilTheViewerAnswers)
{
	UVornicDynamicResponseScript* Node = Graph.Node<UVornicDynamicResponseScript>(EDynamicNodeKind::Response,
		{{EType::eExecution}, {EType::eString, Text(TEXT("https://example.test/tour.vrpackage"))}}, {{EType::eExecution}, {EType::eBoolean, EPortDataSource::Script, 0}},
		TEXT("Add Enterprise VR Package To Viewer"));
	Node->ScriptFunctionName = TEXT("Response_EnterpriseVRPackage_AddToViewer");
	// Lets the script steer the run: its function gets the execution context as first argument and
	// can park the run through it.
	Node->bScriptControlExecution = true;
	UVornicDynamicEvent* Trigger = Graph.Event();
	Graph.Connect(Trigger, 0, Node, 0);
	Graph.SetUp();
	FFirings Runs(Node, 0);
	Trigger->TriggerWithValues({});
	// A link that is no enterprise package is refused, and the resumed run passes the refusal on.
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Runs.Num() > 0; }, 20.0));
	EXPECT_EQ(Describe(Runs.Contexts.Last()->NodeData.FindRef(Node->NodeGUID)), "[exec, false]");
	// The condition is never met, so this simply pumps for a tenth of a second. That gives a
	// second, unwanted resume time to show up before the count is checked.
	VornicTests::PumpUntil([] { return false; }, 0.1);
	EXPECT_EQ(Runs.Num(), 1);
}

TEST_F(EventGraphScript, SlicedInputsGiveOneCallPerCombinationFirstInputFastest)
{
	// "Calls or ''" keeps what has been recorded if the source is run again between calls; a plain
	// assignment would wipe it.
	UVornicDynamicResponseScript* Node = ScriptNode("Calls = Calls or ''\nfunction Record(A, B) Calls = Calls .. tostring(A) .. tostring(B) .. ' ' end", "Record",
		{{EType::eArray, nullptr, EPortAggregation::Slice}, {EType::eArray, nullptr, EPortAggregation::Slice}}, {});
	Graph.SetUp();
	FFirings Runs(Node, 0);
	// Three by two elements give six calls. Counting calls from 0, the first input takes element i
	// mod 3 and the second element i / 3, so call 3 is a1 with b2.
	Start->TriggerWithValues({Strings({TEXT("a1"), TEXT("a2"), TEXT("a3")}), Strings({TEXT("b1"), TEXT("b2")})});
	EXPECT_EQ(Global("Calls"), "a1b1 a2b1 a3b1 a1b2 a2b2 a3b2 ");
	EXPECT_EQ(Runs.Num(), 6);

	// An empty slice on a required port drops the execution; on an optional one it is one nil.
	Run("Calls = ''");
	// Zero by one elements leave no combination, so the function is not called at all and Calls
	// stays empty.
	Start->TriggerWithValues({Strings({}), Strings({TEXT("b")})});
	EXPECT_EQ(Global("Calls"), "");
	// Index 1 is the first value input, because index 0 is the execution port.
	Node->InputPorts[1]->bRequired = false;
	Start->TriggerWithValues({Strings({}), Strings({TEXT("b")})});
	EXPECT_EQ(Global("Calls"), "nilb ");
	// Reduce takes the first element.
	Node->InputPorts[2]->AggregationPolicy = EPortAggregation::Reduce;
	// The first input still slices, here over the single "x", while the second now gives just
	// "c1". That makes one call where slicing both would have made two.
	Run("Calls = ''");
	Start->TriggerWithValues({Strings({TEXT("x")}), Strings({TEXT("c1"), TEXT("c2")})});
	EXPECT_EQ(Global("Calls"), "xc1 ");
}

TEST_F(EventGraphScript, ARunsContextsAreFreedOnceTheRunHasGoneOn)
{
	// A node whose script steers the run: its call's context names the run's first call.
	UVornicDynamicResponseScript* Node = ScriptNode("function Pass(Context, A) return A end", "Pass", {{EType::eString}}, {{EType::eString}}, true);
	Graph.SetUp();
	// Weak pointers, because a strong one held by the test would itself keep the contexts alive
	// and hide the leak being looked for.
	TArray<TWeakPtr<FVornicExecutionContext, ESPMode::ThreadSafe>> Seen;
	Node->OutputPorts[0]->ExecuteDelegate.AddLambda([&Seen](const FVornicExecutionContextPtr& Context) { Seen.Add(Context); });
	Start->TriggerWithValues({Text(TEXT("a"))});
	// A full collection first, so that a Lua value merely waiting to be collected is not mistaken
	// for a lasting reference.
	Run("collectgarbage()");
	// Without this check the test could index an empty list, or pass without having seen a
	// context.
	ASSERT_EQ(Seen.Num(), 1);
	EXPECT_FALSE(Seen[0].IsValid()) << "the context the script call made, which refers to its first call, is still held";
}

TEST_F(EventGraphScript, ValuesArePushedByTheDeclaredTypeOnTheNodesOwnCall)
{
	UEventsVariable* Number = Variable(EVariableType::NUMBER, TEXT("-2.75"));
	UEventsVariable* Integer = Variable(EVariableType::INTEGER, TEXT("4"));
	UEventsVariable* Words = Variable(EVariableType::STRING, TEXT("hi"));
	// select('#', ...) counts nil arguments too, which the length of a table would not do
	// reliably. math.type gives nil for anything that is not a number, so "nil:5" means that the
	// text '5' arrived, while "integer:3" means a real integer.
	ScriptNode(
		"function Show(...) local Out = '' for I = 1, select('#', ...) do local V = select(I, ...) Out = Out .. tostring(math.type(V)) .. ':' .. tostring(V) .. ' ' end Seen = Out end",
		"Show",
		{{EType::eString}, {EType::eString}, {EType::eNumber}, {EType::eInteger}, {EType::eInteger}, {EType::eString}, {EType::eNumber}, {EType::eBoolean}},
		{});
	Graph.SetUp();
	// The value carries the variable's key and not its content, so the content has to be looked up
	// when the call is made.
	auto Var = [](UEventsVariable* V) { return MakeDynamicData<FVariableData>(V->VariableGUID); };
	// The port's type decides the form. Num(5) on a string port becomes the text '5', Int(3) on a
	// number port stays an integer, and the variable holding -2.75 becomes -2 on an integer port,
	// cut towards zero and not rounded down to -3, but stays -2.75 on a number port.
	Start->TriggerWithValues({Num(5), Num(2.5), Int(3), Var(Number), Var(Integer), Var(Words), Var(Number), Bool(true)});
	EXPECT_EQ(Global("Seen"), "nil:5 nil:2.5 integer:3 integer:-2 nil:nil nil:hi float:-2.75 nil:true ");
}

TEST_F(EventGraphScript, ResultsAreReadByTheOutputPortsType)
{
	UEventsVariable* Saved = Variable(EVariableType::NUMBER, TEXT("1"));
	// The text form of a reference to a variable: a JSON record with its type, guid and package.
	// Package 0 matches the key that Variable gives.
	const FString Record = FString::Printf(TEXT("{\"type\": \"Variable\", \"guid\": \"%s\", \"package_id\": 0}"), *Saved->VariableGUID.Guid.ToString());
	// Stored as a global so that the script can return it. The JSON holds double quotes only, so
	// it fits inside a single-quoted Lua string.
	Run(TCHAR_TO_UTF8(*(TEXT("SavedRecord = '") + Record + TEXT("'"))));
	// The function returns twelve values, indexed 0 to 11, and each output names the index it
	// reads. Value 8 is a variable's record read by a scene node port, and value 2, the number 5,
	// is read by both a string port and a boolean port.
	UVornicDynamicResponseScript* Node = ScriptNode(
		"function Results() return 2.5, 7.0, 5, 'text', true, '', '', SavedRecord, SavedRecord, '{\"type\": \"Variable\"}', 'not json', 9 end", "Results", {},
		{{EType::eInteger, EPortDataSource::Script, 0}, {EType::eInteger, EPortDataSource::Script, 1}, {EType::eString, EPortDataSource::Script, 2},
			{EType::eString, EPortDataSource::Script, 3}, {EType::eBoolean, EPortDataSource::Script, 4}, {EType::eSceneNode, EPortDataSource::Script, 5},
			{EType::eSequence, EPortDataSource::Script, 6}, {EType::eVariable, EPortDataSource::Script, 7}, {EType::eSceneNode, EPortDataSource::Script, 8},
			{EType::eVariable, EPortDataSource::Script, 9}, {EType::eVariable, EPortDataSource::Script, 10}, {EType::eNumber, EPortDataSource::Script, 11},
			{EType::eNumber, EPortDataSource::Script, 12}, {EType::eNumber, EPortDataSource::Script, -1}, {EType::eBoolean, EPortDataSource::Script, 2}});
	Graph.SetUp();
	FFirings Runs(Node, 0);
	Start->TriggerWithValues({});
	ASSERT_EQ(Runs.Num(), 1);
	// FindRef gives an empty array when the node has no entry, so the size has to be asserted
	// before any element is used. There are 16 entries: the execution port and fifteen results.
	const TArray<FVornicDynamicDataPtr> Out = Runs.Contexts[0]->NodeData.FindRef(Node->NodeGUID);
	ASSERT_EQ(Out.Num(), 16);
	EXPECT_EQ(Describe(Out[1]), "int 0") << "2.5 has no exact integer value";
	// 7.0 is a float in Lua but has an exact integer value, so it is accepted where 2.5 was not.
	EXPECT_EQ(Describe(Out[2]), "int 7");
	EXPECT_EQ(Describe(Out[3]), "none") << "a number is not a text result";
	EXPECT_EQ(Describe(Out[4]), "'text'");
	EXPECT_EQ(Describe(Out[5]), "true");
	ASSERT_EQ(Describe(Out[6]), "type 1");
	// An empty text on a scene node port still makes a value, one whose reference is not valid. On
	// the sequence port checked next the same text gives no value at all.
	EXPECT_FALSE(static_cast<const FSceneNodeData&>(*Out[6]).Reference.IsValid()) << "an empty text names no scene node";
	EXPECT_EQ(Describe(Out[7]), "none");
	ASSERT_EQ(Describe(Out[8]), "type 5");
	// The record comes back as the same key the variable was made with, so the round trip through
	// text loses nothing.
	EXPECT_EQ(static_cast<const FVariableData&>(*Out[8]).Reference, Saved->VariableGUID);
	EXPECT_EQ(Describe(Out[9]), "none") << "a variable's record is not a scene node";
	ASSERT_EQ(Describe(Out[10]), "type 5");
	EXPECT_EQ(static_cast<const FVariableData&>(*Out[10]).Reference, FVornicGUID(0, FGuid())) << "no guid reads the zero key, no package reads 0";
	// A text that does not parse as JSON gives no value, unlike the record without a guid just
	// above, which still gives one.
	EXPECT_EQ(Describe(Out[11]), "none");
	EXPECT_EQ(Describe(Out[12]), "9");
	// Index 12 lies one past the twelve returned values.
	EXPECT_EQ(Describe(Out[13]), "none");
	// Index -1 names no result.
	EXPECT_EQ(Describe(Out[14]), "none");
	// The number 5 on a boolean port: a number is not turned into true, although Lua itself would
	// treat it as true.
	EXPECT_EQ(Describe(Out[15]), "none");
}

TEST_F(EventGraphScript, ScriptErrorsAndMissingFunctionsEndTheRunAtTheNode)
{
	// Errors reach the scene's Lua error listeners, with the failing function in the traceback.
	TArray<FString> Errors;
	// Collects the messages by reference; Errors is read again after the second trigger.
	Graph.Events->OnLuaError.AddLambda([&](const FString& Error) { Errors.Add(Error); });
	UVornicDynamicResponseScript* Node = ScriptNode("function Fails() error('broken') end", "Fails", {}, {});
	Graph.SetUp();
	FFirings Runs(Node, 0);
	// The stack height before any call. Both failing paths below have to return to it, since
	// entries left behind would pile up over many calls.
	const int Top = lua_gettop(L);
	Start->TriggerWithValues({});
	// The node's execution output did not fire, so nothing after the node would run.
	EXPECT_EQ(Runs.Num(), 0);
	ASSERT_EQ(Errors.Num(), 1);
	EXPECT_TRUE(Errors[0].Contains(TEXT("broken")));
	EXPECT_TRUE(Errors[0].Contains(TEXT("Fails"))) << TCHAR_TO_UTF8(*Errors[0]);
	// A source that does not compile is reported, and the call finds no function.
	Node->Script = TEXT("function Missing( end");
	// Source and name are changed after SetUp and still take effect at the next trigger.
	Node->ScriptFunctionName = TEXT("NeverDefined");
	Start->TriggerWithValues({});
	EXPECT_EQ(Runs.Num(), 0);
	// One more than before: the compile error is reported, and the function that is not found adds
	// no report of its own.
	EXPECT_EQ(Errors.Num(), 2);
	EXPECT_EQ(lua_gettop(L), Top);
}

TEST_F(EventGraphScript, AParkedRunResumesWhenTheServerReports)
{
	// The manager is looked up through the scene; the node must have reached the same one by the
	// end of SetUp, which is asserted below.
	UVornicLuaExecutionManager* Manager = UVornicLuaExecutionManager::Get(Graph.Events);
	// Begin parks the run by clearing bContinueExecution and names the functions to resume with.
	// It leaves its context's number in Parked, since the test needs it to report the finish. Done
	// and Failed set the flag to true again so that the run goes on. The second output repeats
	// input 1, to show that the first call's input survives the wait.
	UVornicDynamicResponseScript* Node = ScriptNode("function Begin(Exec, Name)\n"
													"  Exec.bContinueExecution = false\n"
													"  Exec.FunctionNameOverride = 'Done'\n"
													"  Exec.FailureFunctionNameOverride = 'Failed'\n"
													"  Exec.bWaitForClients = Wait\n"
													"  Parked = Exec.ExecutionContextID\n"
													"end\n"
													"function Done(Exec, bOk, Text) Exec.bContinueExecution = true return 'done:' .. tostring(bOk) .. tostring(Text) end\n"
													"function Failed(Exec, bOk) Exec.bContinueExecution = true return 'failed:' .. tostring(bOk) end",
		"Begin", {{EType::eString}}, {{EType::eString, EPortDataSource::Script, 0}, {EType::eString, EPortDataSource::Input, 1}}, true);
	Graph.SetUp();
	ASSERT_EQ(Node->LuaExecutionManager, Manager);
	// The node reaches the scene's Lua manager too.
	ASSERT_NE(Graph.Events->LuaManager, nullptr);
	EXPECT_EQ(Node->LuaManager, Graph.Events->LuaManager);
	FFirings Runs(Node, 0);
	// One way of finishing a parked run: whether the run waits for clients, whether the report is
	// a success, and what the node must then have recorded.
	struct FCase
	{
		bool bWait;
		bool bSuccess;
		const char* Out;
	};
	// Without waiting for clients the override runs either way and reads the outcome from the
	// reported values; a run that waits takes its failure function, told only "Error message".
	const FCase Cases[] = {
		{false, true, "[exec, 'done:true!', 'first']"},
		{false, false, "[exec, 'done:false!', 'first']"},
		{true, true, "[exec, 'done:true!', 'first']"},
		{true, false, "[exec, 'failed:Error message', 'first']"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Out);
		// Begin reads Wait as it runs, so it has to be set before the trigger.
		Run(Case.bWait ? "Wait = true" : "Wait = false");
		const int32 Before = Runs.Num();
		Start->TriggerWithValues({Text(TEXT("first"))});
		EXPECT_EQ(Runs.Num(), Before) << "parked: nothing fires yet";
		// If Begin had not run, Parked would read "nil" and stoll would throw, ending the test
		// here.
		const int64 Parked = std::stoll(Global("Parked"));
		// The manager keeps the context under its number while the run is parked; after the report
		// below it must be gone, so that nothing stays behind for a finished run.
		ASSERT_TRUE(Manager->GetExecutionContext(Parked));
		// The first reported value stands in the context's place.
		Manager->ServerFinishedExecutionContext(Case.bSuccess, {MakeDynamicData<FExecutionData>(), Bool(Case.bSuccess), Text(TEXT("!"))}, Parked);
		EXPECT_FALSE(Manager->GetExecutionContext(Parked));
		ASSERT_EQ(Runs.Num(), Before + 1);
		// In the second case Done gets false and '!', which gives 'done:false!'. In the last case
		// Failed gets the fixed text in place of the reported values. 'first' comes from the
		// original trigger in all four.
		EXPECT_EQ(Describe(Runs.Contexts.Last()->NodeData.FindRef(Node->NodeGUID)), Case.Out);
	}
	// A report for a number nobody keeps is ignored.
	const int32 Fired = Runs.Num();
	Manager->ServerFinishedExecutionContext(true, {}, 123456789);
	// Compared with the count taken just before: an unknown number must not start a run.
	EXPECT_EQ(Runs.Num(), Fired);
}

// A finish is kept only for the run that awaits it: an operation that answers at once, while the
// script that asked still runs, is taken by the run parked as the call ends; one no run takes is
// told and kept nowhere.
TEST_F(EventGraphScript, AFinishIsKeptOnlyForTheRunThatAwaitsIt)
{
	// The pointer is passed on to the Lua function below, so that the script can reach the same
	// manager the test uses.
	UVornicLuaExecutionManager* Manager = UVornicLuaExecutionManager::Get(Graph.Events);
	// FinishNow(Id): an operation that answers its run at once.
	lua_pushlightuserdata(L, Manager);
	// A Lua C function is a plain function pointer, so the lambda cannot capture Manager; the
	// pointer travels as an upvalue instead. Making the closure takes the pointer off the stack
	// and storing the global takes the closure off, so the stack ends as it began.
	lua_pushcclosure(
		L,
		[](lua_State* State) {
			// A light userdata is a bare pointer without ownership, so the manager has to outlive
			// every call of this function.
			auto* Book = static_cast<UVornicLuaExecutionManager*>(lua_touserdata(State, lua_upvalueindex(1)));
			// The first value stands in for the context, so Bool(true) is what Done gets as bOk.
			// The call happens while Begin is still running, before the run has been parked.
			Book->ServerFinishedExecutionContext(true, {MakeDynamicData<FExecutionData>(), Bool(true)}, int64(lua_tointeger(State, 1)));
			return 0;
		},
		1);
	lua_setglobal(L, "FinishNow");
	// Park decides whether the run waits: with true the flag is cleared and the run parks when
	// Begin returns, with false it simply goes on. FinishNow is called in both cases, before Begin
	// returns.
	UVornicDynamicResponseScript* Node = ScriptNode("function Begin(Exec, Park)\n"
													"  Exec.bContinueExecution = not Park\n"
													"  Exec.FunctionNameOverride = 'Done'\n"
													"  Asked = Exec.ExecutionContextID\n"
													"  FinishNow(Asked)\n"
													"end\n"
													"function Done(Exec, bOk) Exec.bContinueExecution = true return 'resumed:' .. tostring(bOk) end",
		"Begin", {{EType::eBoolean}}, {{EType::eString, EPortDataSource::Script, 0}}, true);
	Graph.SetUp();
	FFirings Runs(Node, 0);
	Start->TriggerWithValues({Bool(true)});
	// One firing and not two: Begin's call fires nothing because it parks, and the early finish
	// then resumes the run through Done.
	ASSERT_EQ(Runs.Num(), 1);
	EXPECT_EQ(Describe(Runs.Contexts.Last()->NodeData.FindRef(Node->NodeGUID)), "[exec, 'resumed:true']");
	Start->TriggerWithValues({Bool(false)});
	// Asked now holds the second run's number. That run did not park, so its finish has no taker
	// and must not stay in the manager.
	EXPECT_EQ(Manager->FindFinished(std::stoll(Global("Asked"))), nullptr) << "the call went on without parking";
	// A number that belongs to no run here: the finish must not be stored for later.
	Manager->ServerFinishedExecutionContext(true, {MakeDynamicData<FExecutionData>()}, 424242);
	EXPECT_EQ(Manager->FindFinished(424242), nullptr);
}

TEST_F(EventGraphScript, AResumedCallNamedAsTheNodesFunctionInAnyCaseIsValidatedAndTakesDeclaredTypes)
{
	UVornicLuaExecutionManager* Manager = UVornicLuaExecutionManager::Get(Graph.Events);
	// Lua names are case-sensitive, so BEGIN and Begin are two different functions, yet the node
	// treats BEGIN as its own function name. BEGIN and Other share one body, so a difference in
	// what they see comes from how the node makes the call. Seen records the type and the value.
	UVornicDynamicResponseScript* Node = ScriptNode("function Begin(Exec, Name)\n"
													"  Exec.bContinueExecution = false\n"
													"  Exec.FunctionNameOverride = Next\n"
													"  Parked = Exec.ExecutionContextID\n"
													"end\n"
													"local function Resume(Exec, V) Exec.bContinueExecution = true Seen = type(V) .. ':' .. tostring(V) end\n"
													"BEGIN = Resume\n"
													"Other = Resume",
		"Begin", {{EType::eString}}, {{EType::eString, EPortDataSource::Input, 1}, {EType::eString, EPortDataSource::Input, 4}}, true);
	Graph.SetUp();
	FFirings Runs(Node, 0);
	// One resumed call: the function named for it, the value reported, whether input 1 is
	// required, and what the function must have seen.
	struct FCase
	{
		const char* Next;
		FVornicDynamicDataPtr Reported;
		bool bRequired;
		const char* Seen; // "" when the call is dropped
	};
	// Under the node's own name the reported integer is converted to the declared string type, and
	// a missing value on a required input drops the call. Under another name neither happens: the
	// integer arrives as a number, and nil reaches the function even though the input is required.
	const FCase Cases[] = {
		{"BEGIN", Int(3), false, "string:3"},
		{"Other", Int(3), false, "number:3"},
		{"BEGIN", nullptr, true, ""},
		{"Other", nullptr, true, "nil:nil"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(std::string(Case.Next) + (Case.bRequired ? " required" : ""));
		// Seen is emptied for each case; otherwise a dropped call would show the value left by the
		// case before.
		Run((std::string("Seen = '' Next = '") + Case.Next + "'").c_str());
		// Set before the trigger. The first call passes either way, since it gets the text
		// 'first'; the setting matters when the resumed call is checked.
		Node->InputPorts[1]->bRequired = Case.bRequired;
		const int32 Before = Runs.Num();
		Start->TriggerWithValues({Text(TEXT("first"))});
		ASSERT_EQ(Runs.Num(), Before);
		Manager->ServerFinishedExecutionContext(true, {MakeDynamicData<FExecutionData>(), Case.Reported}, std::stoll(Global("Parked")));
		EXPECT_EQ(Global("Seen"), Case.Seen);
		// A dropped call fires nothing, so the count moves only when the function is expected to
		// have run.
		ASSERT_EQ(Runs.Num(), Before + (*Case.Seen ? 1 : 0));
		if (*Case.Seen)
		{
			// The input output passes the first call's value on; one beyond the arguments has none.
			EXPECT_EQ(Describe(Runs.Contexts.Last()->NodeData.FindRef(Node->NodeGUID)), "[exec, 'first', none]");
		}
	}
}

TEST_F(EventGraphScript, UsersAndVariablesCrossAsEngineObjects)
{
	UEventsVariable* Words = Variable(EVariableType::STRING, TEXT("hi"));
	AVornicController* User = Graph.World.LocalController;
	ASSERT_NE(User, nullptr);
	// The third input is optional, so a user value without a controller arrives as nil instead of
	// stopping the call.
	UVornicDynamicResponseScript* Node = ScriptNode("function Pass(U, V, Gone) Kinds = type(U) .. type(V) .. type(Gone) return U, V, 'x' end", "Pass",
		{{EType::eUser}, {EType::eVariable}, {EType::eUser, nullptr, EPortAggregation::None, true, false}},
		{{EType::eUser, EPortDataSource::Script, 0}, {EType::eVariable, EPortDataSource::Script, 1}, {EType::eUser, EPortDataSource::Script, 2}});
	Graph.SetUp();
	FFirings Runs(Node, 0);
	Start->TriggerWithValues({MakeDynamicData<FPlayerControllerData>(User), MakeDynamicData<FVariableData>(Words->VariableGUID),
		MakeDynamicData<FPlayerControllerData>(nullptr)});
	// A live user and a variable arrive as userdata, and the empty user as nil.
	EXPECT_EQ(Global("Kinds"), "userdatauserdatanil");
	ASSERT_EQ(Runs.Num(), 1);
	const TArray<FVornicDynamicDataPtr> Out = Runs.Contexts[0]->NodeData.FindRef(Node->NodeGUID);
	ASSERT_EQ(Out.Num(), 4);
	ASSERT_TRUE(Out[1] && Out[1]->GetType() == EType::eUser);
	// The result has to be the very controller that went in, not merely a value of the right type.
	EXPECT_EQ(static_cast<const FPlayerControllerData&>(*Out[1]).Controller.Get(), User);
	ASSERT_TRUE(Out[2] && Out[2]->GetType() == EType::eVariable);
	// The script held the variable as an object; on the way back it is reduced to its key again.
	EXPECT_EQ(static_cast<const FVariableData&>(*Out[2]).Reference, Words->VariableGUID);
	EXPECT_FALSE(Out[3]) << "a text is no user";
}

TEST_F(EventGraphScript, ColoursTransformsAndListsCrossAsEngineValuesBothWays)
{
	UWorld* World = Graph.World.GetWorld();
	// Weak pointers, because Second is destroyed near the end and the test has to see that it is
	// gone.
	TWeakObjectPtr<AVornicTransformNode> First = World->SpawnActor<AVornicTransformNode>();
	TWeakObjectPtr<AVornicTransformNode> Second = World->SpawnActor<AVornicTransformNode>();
	First->SetEntityGuid(FVornicGUID(0, FGuid(0xB0, 0, 0, 1)));
	Second->SetEntityGuid(FVornicGUID(0, FGuid(0xB0, 0, 0, 2)));
	auto Nodes = MakeShared<FVornicSceneNodeQuery>();
	Nodes->SetEntityGuid(FVornicGUID(0, FGuid(0xB1, 0, 0, 1)));
	Nodes->MatchSet = {First, Second};
	// A query value carries just a key, so the query must be kept by the manager to be found when
	// the call is made.
	Graph.World.GameState->VornicQueryManagerInstance->AddQuery(Nodes);
	AVornicController* User = Graph.World.LocalController;
	ASSERT_NE(User, nullptr);
	const TSharedRef<FVornicUserQuery> Users = KeptUserQuery({User});

	// The last field makes the port optional, so a query that cannot be found becomes nil and does
	// not drop the call.
	const FIn Optional{EType::eSceneNodeQuery, nullptr, EPortAggregation::None, true, false};
	// Seen records what arrived, before the script changes anything. Then the script changes its
	// arguments to show what comes back: C gets a new first component and Q loses its second
	// element. Lua indexes start at 1 here, so Q[3] is past the end of two nodes. Kept and
	// HeldNodes are globals, so they outlast the call and are tried again later. 4294967301 is
	// 2^32 + 5, too large for an int32 array.
	UVornicDynamicResponseScript* Node = ScriptNode(
		"function Mix(C, T, Q, All, UQ, Host, Missing)\n"
		"  Seen = string.format('%.1f %.1f %.1f %.1f|%g %g %g|%d %s %s|%d %s|%d %s|%s|%s', C.R, C.G, C.B, C.A,\n"
		"    T.Translation.X, T.Translation.Y, T.Translation.Z, #Q, type(Q[1]), tostring(Q[3]), All:Num(), tostring(All[1] == Host),\n"
		"    UQ:Length(), tostring(UQ:Get(1) == Host), type(Missing), tostring(Q:Add('not a node')))\n"
		"  Q[1]:SetNodeLocalTransform(T)\n"
		"  C.R = 1\n"
		"  Kept, HeldNodes = C, Q\n"
		"  local Names, Counts = TArray('FString'), TArray('int32')\n"
		"  Names:Add('a') Names:Add('b') Counts:Add(3) Counts:Add(4294967301)\n"
		"  Q:Remove(2)\n"
		"  return C, FTransform({Translation = {5, 6, 7}}), Q, All, 'x', Names, Counts, Counts, FLinearColor(0, 1, 0)\n"
		"end",
		"Mix",
		{{EType::eColor}, {EType::eTransform}, Optional, {EType::eUserReference}, {EType::eUserQuery}, {EType::eUserReference},
			{EType::eSceneNodeQuery, nullptr, EPortAggregation::None, true, false}},
		{{EType::eColor, EPortDataSource::Script, 0}, {EType::eTransform, EPortDataSource::Script, 1}, {EType::eSceneNode, EPortDataSource::Script, 2},
			{EType::eUser, EPortDataSource::Script, 3}, {EType::eColor, EPortDataSource::Script, 4}, {EType::eString, EPortDataSource::Script, 5},
			{EType::eInteger, EPortDataSource::Script, 6}, {EType::eSceneNode, EPortDataSource::Script, 7}, {EType::eColor, EPortDataSource::Script, 8},
			{EType::eTransform, EPortDataSource::Script, 8}});
	Graph.SetUp();
	FFirings Runs(Node, 0);
	// The fourth colour component goes in as 0.5 and has to arrive as 1.0. "all" and "HOST" differ
	// in case from other spellings of such names, and the last key belongs to no kept query.
	Start->TriggerWithValues({MakeDynamicData<FColorData>(FLinearColor(0.2f, 0.4f, 0.6f, 0.5f)),
		MakeDynamicData<FTransformData>(FTransform(FQuat::Identity, FVector(1, 2, 3))), MakeDynamicData<FSceneNodeQueryData>(Nodes->GetEntityGuid()),
		MakeDynamicData<FUserReferenceData>(TEXT("all")), MakeDynamicData<FUserQueryData>(Users->GetEntityGuid()),
		MakeDynamicData<FUserReferenceData>(TEXT("HOST")), MakeDynamicData<FSceneNodeQueryData>(FVornicGUID(0, FGuid(0xB1, 0, 0, 9)))});
	// The colour arrives opaque; lists are engine arrays; an unknown query is nil; an array takes
	// only elements of its kind.
	EXPECT_EQ(Global("Seen"), "0.2 0.4 0.6 1.0|1 2 3|2 userdata nil|1 true|1 true|nil|nil");
	EXPECT_TRUE(First->GetNodeLocalTransform().GetTranslation().Equals(FVector(1, 2, 3))) << "a transform argument is read from the lent value";

	ASSERT_EQ(Runs.Num(), 1);
	const TArray<FVornicDynamicDataPtr> Out = Runs.Contexts[0]->NodeData.FindRef(Node->NodeGUID);
	// The execution port and ten results.
	ASSERT_EQ(Out.Num(), 11);
	ASSERT_TRUE(Out[1] && Out[1]->GetType() == EType::eColor);
	EXPECT_EQ(static_cast<const FColorData&>(*Out[1]).Value, FLinearColor(1.0f, 0.4f, 0.6f, 1.0f)) << "the script's change comes back";
	ASSERT_TRUE(Out[2] && Out[2]->GetType() == EType::eTransform);
	EXPECT_TRUE(static_cast<const FTransformData&>(*Out[2]).Value.GetTranslation().Equals(FVector(5, 6, 7)));
	// Q held two nodes when it arrived. The script removed the second before returning it, so one
	// element is left, and it must be First.
	ASSERT_EQ(Elements(Out[3]), "[type 1]");
	EXPECT_EQ(static_cast<const FSceneNodeData&>(*static_cast<const FArrayData&>(*Out[3]).Elements[0]).Reference, First->GetEntityGuid());
	ASSERT_EQ(Elements(Out[4]), "[type 13]");
	EXPECT_EQ(static_cast<const FPlayerControllerData&>(*static_cast<const FArrayData&>(*Out[4]).Elements[0]).Controller.Get(), User);
	EXPECT_EQ(Describe(Out[5]), "none") << "a text is no colour";
	EXPECT_EQ(Elements(Out[6]), "['a', 'b']");
	// 4294967301 - 4294967296 = 5.
	EXPECT_EQ(Elements(Out[7]), "[int 3, int 5]") << "low 32 bits kept";
	// The port reads the same array as the one before it. The mismatch gives an empty list, not a
	// missing value.
	EXPECT_EQ(Elements(Out[8]), "[]") << "an array of integers holds no scene nodes";
	ASSERT_TRUE(Out[9] && Out[9]->GetType() == EType::eColor);
	EXPECT_EQ(static_cast<const FColorData&>(*Out[9]).Value, FLinearColor(0, 1, 0, 1));
	EXPECT_EQ(Describe(Out[10]), "none") << "a colour is no transform";

	// Lent values end with the call; a node that is gone reads as nil in a list that still holds it.
	Run("LateColour = tostring(Kept.R)");
	// The colour itself was lent for the call, so the copy of the reference in Kept no longer
	// reads anything.
	EXPECT_EQ(Global("LateColour"), "nil");
	// Destroying the actor does not clear weak pointers at once in every case, so the world is
	// ticked and the result asserted before the script looks at the list.
	Second->Destroy();
	Graph.World.Tick(0.01f);
	ASSERT_FALSE(Second.IsValid());
	Run("Late = tostring(#HeldNodes) .. type(HeldNodes[1]) .. tostring(HeldNodes[2])");
	// HeldNodes is the same array the script shortened with Remove, so its length is 1. Its one
	// element is First, which is still alive, and index 2 lies past the end.
	EXPECT_EQ(Global("Late"), "1userdatanil");
}

TEST_F(EventGraphScript, UserQueriesSliceToTheirMembersAndReduceToTheFirst)
{
	AVornicController* User = Graph.World.LocalController;
	ASSERT_NE(User, nullptr);
	const TSharedRef<FVornicUserQuery> Users = KeptUserQuery({User});
	// One input slices the query into its members while the other reduces the same query to its
	// first member. With a single member both are the same user, so there is one call and it
	// records true.
	ScriptNode("Calls = Calls or ''\nfunction Each(A, B) Calls = Calls .. tostring(A == B) .. ' ' end", "Each",
		{{EType::eUserQuery, nullptr, EPortAggregation::Slice}, {EType::eUserQuery, nullptr, EPortAggregation::Reduce}}, {});
	Graph.SetUp();
	Start->TriggerWithValues({MakeDynamicData<FUserQueryData>(Users->GetEntityGuid()), MakeDynamicData<FUserQueryData>(Users->GetEntityGuid())});
	EXPECT_EQ(Global("Calls"), "true ");
	// A query that is not kept validates on no required port.
	Start->TriggerWithValues({MakeDynamicData<FUserQueryData>(FVornicGUID(0, FGuid(0xB2, 0, 0, 7))), MakeDynamicData<FUserQueryData>(Users->GetEntityGuid())});
	// The text has not grown, so the second trigger made no call.
	EXPECT_EQ(Global("Calls"), "true ");
}

TEST_F(EventGraphScript, AllUsersReachScriptsInPeerIdOrderNotTheWorldsOrder)
{
	AVornicController* Local = Graph.World.LocalController;
	// Late joins before Early but gets the higher id below, so the order of joining and the order
	// of ids disagree and the test can tell them apart.
	AVornicController* Late = Graph.World.AddRemotePlayer(TEXT(""), TEXT("guest-late"));
	AVornicController* Early = Graph.World.AddRemotePlayer(TEXT(""), TEXT("guest-early"));
	ASSERT_TRUE(Local && Late && Early);
	ASSERT_TRUE(Local->PlayerState && Late->PlayerState && Early->PlayerState);
	// The ids 5, 9 and 3 give the expected order Early, Local, Late, with the local user in the
	// middle.
	Local->PlayerState->SetPlayerId(5);
	Late->PlayerState->SetPlayerId(9);
	Early->PlayerState->SetPlayerId(3);
	UVornicDynamicResponseScript* Node = ScriptNode("function Each(U, Everyone) return U, Everyone end", "Each",
		{{EType::eUserReference, nullptr, EPortAggregation::Slice}, {EType::eUserReference}},
		{{EType::eUser, EPortDataSource::Script, 0}, {EType::eUser, EPortDataSource::Script, 1}});
	Graph.SetUp();
	FFirings Runs(Node, 0);
	// The two spellings differ in case and must both name every user: the first port slices them
	// into calls, the second passes them whole.
	Start->TriggerWithValues({MakeDynamicData<FUserReferenceData>(TEXT("All")), MakeDynamicData<FUserReferenceData>(TEXT("all"))});
	// Gives null for a missing value or another type, so a wrong result fails the comparison
	// instead of being cast wrongly.
	auto ControllerOf = [](const FVornicDynamicDataPtr& Value) -> const APlayerController* {
		return Value && Value->GetType() == EType::eUser ? static_cast<const FPlayerControllerData&>(*Value).Controller.Get() : nullptr;
	};
	const TArray<const APlayerController*> Expected{Early, Local, Late};
	// Sliced: one call per user, by ascending peer id.
	ASSERT_EQ(Runs.Num(), 3);
	for (int32 Index = 0; Index < 3; ++Index)
	{
		const TArray<FVornicDynamicDataPtr> Out = Runs.Contexts[Index]->NodeData.FindRef(Node->NodeGUID);
		ASSERT_EQ(Out.Num(), 3);
		EXPECT_EQ(ControllerOf(Out[1]), Expected[Index]) << "call " << Index;
	}
	// Whole: one engine array of the users in the same order.
	const TArray<FVornicDynamicDataPtr> First = Runs.Contexts[0]->NodeData.FindRef(Node->NodeGUID);
	// The second input is not sliced, so the whole list goes along with every call; the first
	// call's copy is the one checked.
	ASSERT_TRUE(First[2] && First[2]->GetType() == EType::eArray);
	const TArray<FVornicDynamicDataPtr>& Everyone = static_cast<const FArrayData&>(*First[2]).Elements;
	ASSERT_EQ(Everyone.Num(), 3);
	for (int32 Index = 0; Index < 3; ++Index)
	{
		EXPECT_EQ(ControllerOf(Everyone[Index]), Expected[Index]) << "element " << Index;
	}
}

TEST_F(EventGraphScript, JsonValuesCrossAsWrappersSharingTheirData)
{
	TWeakObjectPtr<AVornicTransformNode> Box = Graph.World.GetWorld()->SpawnActor<AVornicTransformNode>();
	Box->SetEntityGuid(FVornicGUID(0, FGuid(0xB0, 0, 0, 3)));
	// The script changes O in place, then returns it together with texts parsed by FromString. N,
	// a scene node object, is returned twice, to be read once as a scene node and once as JSON.
	// Two of the three texts are cut off on purpose.
	UVornicDynamicResponseScript* Node = ScriptNode(
		"function Edit(O, A, N)\n"
		"  O:SetStringField('seen', 'yes')\n"
		"  Kinds = type(O) .. type(A) .. tostring(A:GetJsonArraySize())\n"
		"  return O, A, N, N, O:FromString('{\"broken\": '), O:FromString('{\"k\": 2}'), A:FromString('[1, 2')\n"
		"end",
		"Edit", {{EType::eJsonObject}, {EType::eJsonArray}, {EType::eGenericUObjectPointer}},
		{{EType::eJsonObject, EPortDataSource::Script, 0}, {EType::eJsonArray, EPortDataSource::Script, 1}, {EType::eSceneNode, EPortDataSource::Script, 2},
			{EType::eJsonObject, EPortDataSource::Script, 3}, {EType::eJsonObject, EPortDataSource::Script, 4},
			{EType::eJsonObject, EPortDataSource::Script, 5}, {EType::eJsonArray, EPortDataSource::Script, 6}});
	Graph.SetUp();
	FFirings Runs(Node, 0);
	const TSharedPtr<FJsonObject> Object = MakeShared<FJsonObject>();
	const TSharedPtr<TArray<TSharedPtr<FJsonValue>>> List = MakeShared<TArray<TSharedPtr<FJsonValue>>>();
	List->Add(MakeShared<FJsonValueNumber>(1.0));
	List->Add(MakeShared<FJsonValueNumber>(2.0));
	// The test keeps its own pointers to Object and List, so changes made through the wrappers can
	// be seen from outside.
	Start->TriggerWithValues({MakeDynamicData<FJsonObjectData>(Object), MakeDynamicData<FJsonArrayData>(List), MakeDynamicData<FGenericUObjectPointerData>(Box.Get())});
	EXPECT_EQ(Global("Kinds"), "userdatauserdata2");
	EXPECT_EQ(Object->GetStringField(TEXT("seen")), TEXT("yes")) << "the script changed the graph's own object";
	ASSERT_EQ(Runs.Num(), 1);
	const TArray<FVornicDynamicDataPtr> Out = Runs.Contexts[0]->NodeData.FindRef(Node->NodeGUID);
	ASSERT_EQ(Out.Num(), 8);
	ASSERT_TRUE(Out[1] && Out[1]->GetType() == EType::eJsonObject);
	// Pointers are compared, not contents: the result must be the graph's own object and not a
	// copy with equal fields.
	EXPECT_EQ(static_cast<const FJsonObjectData&>(*Out[1]).Value, Object);
	ASSERT_TRUE(Out[2] && Out[2]->GetType() == EType::eJsonArray);
	EXPECT_EQ(static_cast<const FJsonArrayData&>(*Out[2]).Value, List);
	ASSERT_TRUE(Out[3] && Out[3]->GetType() == EType::eSceneNode) << "a scene node object comes back as its key";
	EXPECT_EQ(static_cast<const FSceneNodeData&>(*Out[3]).Reference, Box->GetEntityGuid());
	EXPECT_EQ(Describe(Out[4]), "none") << "a scene node is no JSON object";
	EXPECT_EQ(Describe(Out[5]), "none") << "malformed JSON is refused";
	ASSERT_TRUE(Out[6] && Out[6]->GetType() == EType::eJsonObject);
	// The well-formed text comes back as an object with its own data, separate from the one passed
	// in.
	EXPECT_EQ(static_cast<const FJsonObjectData&>(*Out[6]).Value->GetNumberField(TEXT("k")), 2.0);
	// The array text lacks its closing bracket and is refused in the same way as the broken
	// object.
	EXPECT_EQ(Describe(Out[7]), "none");
}

// The wrapper a script node's call gets for a JSON value ends with the call: kept by the script it
// reads as gone, and the graph's object is the graph's alone again.
TEST_F(EventGraphScript, AJsonValuesWrapperEndsWithItsCall)
{
	// Kept is a global, so the script still holds the wrapper after its call has returned.
	ScriptNode("function Keep(O) Kept = O end", "Keep", {{EType::eJsonObject}}, {});
	Graph.SetUp();
	const TSharedPtr<FJsonObject> Object = MakeShared<FJsonObject>();
	Object->SetNumberField(TEXT("x"), 1.0);
	Start->TriggerWithValues({MakeDynamicData<FJsonObjectData>(Object)});
	Graph.World.Tick();
	// HasField would give true or false on a live object, so nil shows that the wrapper no longer
	// has one behind it.
	Run("Gone = Kept:HasField('x') == nil");
	EXPECT_EQ(Global("Gone"), "true");
	// The one reference left is the local Object. A wrapper or a run still holding the data would
	// make the count higher.
	EXPECT_EQ(Object.GetSharedReferenceCount(), 1);
}

TEST_F(EventGraphScript, SceneEntitiesCrossAsTheirObjectsAndComeBackAsTheirKeys)
{
	// Held as weak AActor pointers, so that the four kinds share one Key helper and the destroyed
	// node can be recognised.
	const TWeakObjectPtr<AActor> Node = Registered<AVornicTransformNode>();
	const TWeakObjectPtr<AActor> Sequence = Registered<AVornicAnimationSequence>();
	const TWeakObjectPtr<AActor> State = Registered<AVornicSceneState>();
	const TWeakObjectPtr<AActor> Material = Registered<AVornicMaterial>();
	const TWeakObjectPtr<AActor> Gone = Registered<AVornicTransformNode>();
	// AActor and IVornicEntity are not related by inheritance, so only a dynamic cast can go from
	// one to the other. The actor has to be alive, because the result is used without a check.
	auto Key = [](const TWeakObjectPtr<AActor>& Actor) { return dynamic_cast<IVornicEntity*>(Actor.Get())->GetEntityGuid(); };
	// Read before the node is destroyed, since afterwards there is no entity left to ask.
	const FVornicGUID GoneKey = Key(Gone);
	Gone->Destroy();
	Graph.World.Tick(0.01f);
	ASSERT_FALSE(Gone.IsValid());

	const FIn Optional{EType::eSceneNode, nullptr, EPortAggregation::None, true, false};
	// S and M are returned a second time for ports of another type, to show which kinds are
	// accepted in place of which. The last two inputs are optional, so their missing entities
	// arrive as nil and do not stop the call.
	UVornicDynamicResponseScript* Script = ScriptNode(
		"function Back(N, Q, S, M, G, Unknown) Kinds = type(N) .. type(Q) .. type(S) .. type(M) .. type(G) .. type(Unknown) return N, Q, S, M, S, M end",
		"Back", {{EType::eSceneNode}, {EType::eSequence}, {EType::eSceneState}, {EType::eMaterial}, Optional, {EType::eSequence, nullptr, EPortAggregation::None, true, false}},
		{{EType::eSceneNode, EPortDataSource::Script, 0}, {EType::eSequence, EPortDataSource::Script, 1}, {EType::eSceneState, EPortDataSource::Script, 2},
			{EType::eMaterial, EPortDataSource::Script, 3}, {EType::eSequence, EPortDataSource::Script, 4}, {EType::eSceneNode, EPortDataSource::Script, 5}});
	Graph.SetUp();
	FFirings Runs(Script, 0);
	// The last key ends in 99, far above the five entities registered here, so it names nothing.
	Start->TriggerWithValues({MakeDynamicData<FSceneNodeData>(Key(Node)), MakeDynamicData<FSequenceData>(Key(Sequence)),
		MakeDynamicData<FSceneStateData>(Key(State)), MakeDynamicData<FMaterialData>(Key(Material)), MakeDynamicData<FSceneNodeData>(GoneKey),
		MakeDynamicData<FSequenceData>(FVornicGUID(0, FGuid(0xE0, 0, 0, 99)))});
	EXPECT_EQ(Global("Kinds"), "userdatauserdatauserdatauserdatanilnil") << "a node that is gone and an unknown key are nil";
	ASSERT_EQ(Runs.Num(), 1);
	const TArray<FVornicDynamicDataPtr> Out = Runs.Contexts[0]->NodeData.FindRef(Script->NodeGUID);
	ASSERT_EQ(Out.Num(), 7);
	// Output is the position in NodeData, where 0 is execution. The last row reads the scene state
	// through a sequence port and expects the state's own key.
	const struct
	{
		int32 Output;
		EType Type;
		FVornicGUID Expected;
		const char* What;
	} Cases[] = {
		{1, EType::eSceneNode, Key(Node), "a scene node"},
		{2, EType::eSequence, Key(Sequence), "a sequence"},
		{3, EType::eSceneState, Key(State), "a scene state"},
		{4, EType::eMaterial, Key(Material), "a material"},
		{5, EType::eSequence, Key(State), "a scene state is a sequence too"},
	};
	for (const auto& Case : Cases)
	{
		ASSERT_TRUE(Out[Case.Output] && Out[Case.Output]->GetType() == Case.Type) << Case.What;
		// The values compared are of four different types; the shared base with the key lets one
		// line check them all.
		EXPECT_EQ(static_cast<const FVornicKeyData&>(*Out[Case.Output]).Reference, Case.Expected) << Case.What;
	}
	EXPECT_EQ(Elements(Out[6]), "[]") << "a material is no scene node, nor a list of them";
}

// A required scene node, material or scene state input takes only a live entity of its own kind:
// a key that names another kind of entity fails the check before the call.
TEST_F(EventGraphScript, RequiredEntityInputsTakeOnlyTheirOwnKind)
{
	const FVornicGUID Node = Registered<AVornicTransformNode>()->GetEntityGuid();
	const FVornicGUID State = Registered<AVornicSceneState>()->GetEntityGuid();
	const FVornicGUID Material = Registered<AVornicMaterial>()->GetEntityGuid();
	// The function is empty because it is not run: the test asks the node's check directly, one
	// input at a time.
	UVornicDynamicResponseScript* Script = ScriptNode("function F() end", "F", {{EType::eSceneNode}, {EType::eMaterial}, {EType::eSceneState}}, {});
	Graph.SetUp();
	// The ports were declared without saying so, hence this check: on an optional input the
	// rejections below would prove nothing.
	ASSERT_TRUE(Script->InputPorts[1]->bRequired);
	// Each kind is tried once with its own entity and once with a key that exists but names
	// another kind, so a rejection cannot be put down to an unknown key. The last row gives no
	// value at all.
	const struct
	{
		int32 Input;
		FVornicDynamicDataPtr Value;
		bool bValid;
		const char* What;
	} Cases[] = {
		{1, MakeDynamicData<FSceneNodeData>(Node), true, "a scene node"},
		{1, MakeDynamicData<FSceneNodeData>(Material), false, "a material's key as a scene node"},
		{2, MakeDynamicData<FMaterialData>(Material), true, "a material"},
		{2, MakeDynamicData<FMaterialData>(Node), false, "a scene node's key as a material"},
		{3, MakeDynamicData<FSceneStateData>(State), true, "a scene state"},
		{3, MakeDynamicData<FSceneStateData>(Node), false, "a scene node's key as a scene state"},
		{1, nullptr, false, "no value"},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(Script->ValidateData(L, Case.Input, Case.Value), Case.bValid) << Case.What;
	}
}
