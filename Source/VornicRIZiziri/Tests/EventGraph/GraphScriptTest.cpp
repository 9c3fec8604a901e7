// Script responses: the execution context as Lua sees it, built-in sources, one call per
// combination of sliced inputs, values pushed to Lua and results read back by port type, errors,
// and runs parked by a script and resumed through the Lua execution manager.
#include "GraphTestWorld.h"

#include "EventsSystems/Dynamic/VornicDynamicResponses.h"
#include "EventsSystems/Dynamic/VornicExecutionContextLua.h"
#include "EventsSystems/EventsVariable.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "Modules/ModuleManager.h"
#include "UnLua.h"

#include <lua.hpp>

using namespace VornicGraphTests;

namespace
{
	class EventGraphScript : public ::testing::Test
	{
	protected:
		EventGraphScript()
		{
			FModuleManager::Get().LoadModule(TEXT("UnLua"));
			// Scripts run in the scene's own Lua state.
			L = Graph.Events->GetLuaState();
		}
		~EventGraphScript() override { FModuleManager::Get().UnloadModule(TEXT("UnLua")); }

		void Run(const char* Chunk)
		{
			FString Error;
			ASSERT_TRUE(UnLua::RunChunk(L, UTF8_TO_TCHAR(Chunk), Error)) << TCHAR_TO_UTF8(*Error);
		}

		std::string Global(const char* Name)
		{
			lua_getglobal(L, Name);
			const char* Text = luaL_tolstring(L, -1, nullptr);
			std::string Out = Text ? Text : "";
			lua_pop(L, 2);
			return Out;
		}

		// A script node fed by an event: inputs [execution, then one per value type], outputs
		// [execution, then the given ones].
		UVornicDynamicResponseScript* ScriptNode(const char* Source, const char* Function, TArray<FIn> Values, TArray<FOut> Outputs, bool bControl = false)
		{
			TArray<FIn> Inputs{{EType::eExecution}};
			Inputs.Append(Values);
			TArray<FOut> AllOutputs{{EType::eExecution}};
			AllOutputs.Append(Outputs);
			UVornicDynamicResponseScript* Node = Graph.Node<UVornicDynamicResponseScript>(EDynamicNodeKind::Response, Inputs, AllOutputs, TEXT("Scripted"));
			Node->Script = UTF8_TO_TCHAR(Source);
			Node->ScriptFunctionName = UTF8_TO_TCHAR(Function);
			Node->bScriptControlExecution = bControl;
			TArray<EType> EventOutputs;
			for (const FIn& Each : Values)
			{
				EventOutputs.Add(Each.Type);
			}
			Start = Graph.Event(EventOutputs);
			Graph.Connect(Start, 0, Node, 0);
			for (int32 Index = 0; Index < Values.Num(); ++Index)
			{
				if (!Values[Index].Value)
				{
					Graph.Connect(Start, Index + 1, Node, Index + 1);
				}
			}
			return Node;
		}

		UEventsVariable* Variable(EVariableType Type, const TCHAR* Value)
		{
			UEventsVariable* Made = NewObject<UEventsVariable>(Graph.Events);
			Made->VariableType = Type;
			Made->VariableGUID = FVornicGUID(0, FGuid(0xC0, 0, 0, Graph.Events->Variables.Num() + 1));
			Made->ParseFromString(Value);
			Graph.Events->AddVariable(Made);
			return Made;
		}

		lua_State* L = nullptr;
		FGraphWorld Graph;
		UVornicDynamicEvent* Start = nullptr;
	};

	FVornicDynamicDataPtr Strings(std::initializer_list<const TCHAR*> Texts)
	{
		TArray<FVornicDynamicDataPtr> Elements;
		for (const TCHAR* Each : Texts)
		{
			Elements.Add(Text(Each));
		}
		return MakeDynamicData<FArrayData>(Elements);
	}
}

TEST_F(EventGraphScript, LuaSeesTheContextsFiveFieldsAndMakesContextsOfItsOwn)
{
	ASSERT_NE(L, nullptr);
	VornicExecutionContextLua::Register(L);
	Run("local A = FVornicExecutionContext()\n"
		"local B = FVornicExecutionContext()\n"
		"Gap = B.ExecutionContextID - A.ExecutionContextID\n"
		"Defaults = tostring(A.bContinueExecution) .. tostring(A.bWaitForClients) .. '[' .. A.FunctionNameOverride .. ']'\n"
		"Hidden = tostring(A.NodeData)");
	EXPECT_EQ(Global("Gap"), "1");
	EXPECT_EQ(Global("Defaults"), "truefalse[]");
	EXPECT_EQ(Global("Hidden"), "nil");

	FVornicExecutionContextPtr Context = MakeShared<FVornicExecutionContext, ESPMode::ThreadSafe>();
	VornicExecutionContextLua::Push(L, Context);
	lua_setglobal(L, "Exec");
	Run("Exec.bContinueExecution = false\n"
		"Exec.bWaitForClients = true\n"
		"Exec.FunctionNameOverride = 'Après'\n"
		"Exec.FailureFunctionNameOverride = 'Échec'\n"
		"Exec.ExecutionContextID = 77\n"
		"Exec.Unknown = 1");
	EXPECT_FALSE(Context->bContinueExecution);
	EXPECT_TRUE(Context->bWaitForClients);
	EXPECT_EQ(Context->FunctionNameOverride, FString(UTF8_TO_TCHAR("Après")));
	EXPECT_EQ(Context->FailureFunctionNameOverride, FString(UTF8_TO_TCHAR("Échec")));
	EXPECT_EQ(Context->ExecutionContextID, 77);
	// The script holds the graph's context only while the graph keeps it.
	Context.Reset();
	Run("Gone = tostring(Exec.ExecutionContextID)\nExec.bWaitForClients = false");
	EXPECT_EQ(Global("Gone"), "nil");
}

TEST_F(EventGraphScript, NodesWithoutSourceTakeTheBuiltInScriptOfTheirType)
{
	UVornicDynamicResponseScript* BuiltIn = Graph.Node<UVornicDynamicResponseScript>(EDynamicNodeKind::Response, {{EType::eExecution}}, {}, TEXT("get device attribute (STRING)"));
	UVornicDynamicResponseScript* Own = Graph.Node<UVornicDynamicResponseScript>(EDynamicNodeKind::Response, {{EType::eExecution}}, {}, TEXT("Get Device Attribute (String)"));
	Own->Script = TEXT("function Mine() end");
	Graph.SetUp();
	EXPECT_TRUE(BuiltIn->Script.Contains(TEXT("function Response_Device_Attribute_String_Get(AttributeName)")));
	EXPECT_EQ(Own->Script, TEXT("function Mine() end"));
	EXPECT_EQ(UVornicDynamicResponseScript::InternalScripts().Num(), 5);
}

TEST_F(EventGraphScript, SlicedInputsGiveOneCallPerCombinationFirstInputFastest)
{
	UVornicDynamicResponseScript* Node = ScriptNode("Calls = Calls or ''\nfunction Record(A, B) Calls = Calls .. tostring(A) .. tostring(B) .. ' ' end", "Record",
		{{EType::eArray, nullptr, EPortAggregation::Slice}, {EType::eArray, nullptr, EPortAggregation::Slice}}, {});
	Graph.SetUp();
	FFirings Runs(Node, 0);
	Start->TriggerWithValues({Strings({TEXT("a1"), TEXT("a2"), TEXT("a3")}), Strings({TEXT("b1"), TEXT("b2")})});
	EXPECT_EQ(Global("Calls"), "a1b1 a2b1 a3b1 a1b2 a2b2 a3b2 ");
	EXPECT_EQ(Runs.Num(), 6);

	// An empty slice on a required port drops the execution; on an optional one it is one nil.
	Run("Calls = ''");
	Start->TriggerWithValues({Strings({}), Strings({TEXT("b")})});
	EXPECT_EQ(Global("Calls"), "");
	Node->InputPorts[1]->bRequired = false;
	Start->TriggerWithValues({Strings({}), Strings({TEXT("b")})});
	EXPECT_EQ(Global("Calls"), "nilb ");
	// Reduce takes the first element.
	Node->InputPorts[2]->AggregationPolicy = EPortAggregation::Reduce;
	Run("Calls = ''");
	Start->TriggerWithValues({Strings({TEXT("x")}), Strings({TEXT("c1"), TEXT("c2")})});
	EXPECT_EQ(Global("Calls"), "xc1 ");
}

TEST_F(EventGraphScript, ValuesArePushedByTheDeclaredTypeOnTheNodesOwnCall)
{
	UEventsVariable* Number = Variable(EVariableType::NUMBER, TEXT("-2.75"));
	UEventsVariable* Integer = Variable(EVariableType::INTEGER, TEXT("4"));
	UEventsVariable* Words = Variable(EVariableType::STRING, TEXT("hi"));
	ScriptNode(
		"function Show(...) local Out = '' for I = 1, select('#', ...) do local V = select(I, ...) Out = Out .. tostring(math.type(V)) .. ':' .. tostring(V) .. ' ' end Seen = Out end",
		"Show",
		{{EType::eString}, {EType::eString}, {EType::eNumber}, {EType::eInteger}, {EType::eInteger}, {EType::eString}, {EType::eNumber}, {EType::eBoolean}},
		{});
	Graph.SetUp();
	auto Var = [](UEventsVariable* V) { return MakeDynamicData<FVariableData>(V->VariableGUID); };
	Start->TriggerWithValues({Num(5), Num(2.5), Int(3), Var(Number), Var(Integer), Var(Words), Var(Number), Bool(true)});
	EXPECT_EQ(Global("Seen"), "nil:5 nil:2.5 integer:3 integer:-2 nil:nil nil:hi float:-2.75 nil:true ");
}

TEST_F(EventGraphScript, ResultsAreReadByTheOutputPortsType)
{
	UEventsVariable* Saved = Variable(EVariableType::NUMBER, TEXT("1"));
	const FString Record = FString::Printf(TEXT("{\"type\": \"Variable\", \"guid\": \"%s\", \"package_id\": 0}"), *Saved->VariableGUID.Guid.ToString());
	Run(TCHAR_TO_UTF8(*(TEXT("SavedRecord = '") + Record + TEXT("'"))));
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
	const TArray<FVornicDynamicDataPtr> Out = Runs.Contexts[0]->NodeData.FindRef(Node->NodeGUID);
	ASSERT_EQ(Out.Num(), 16);
	EXPECT_EQ(Describe(Out[1]), "int 0") << "2.5 has no exact integer value";
	EXPECT_EQ(Describe(Out[2]), "int 7");
	EXPECT_EQ(Describe(Out[3]), "none") << "a number is not a text result";
	EXPECT_EQ(Describe(Out[4]), "'text'");
	EXPECT_EQ(Describe(Out[5]), "true");
	ASSERT_EQ(Describe(Out[6]), "type 1");
	EXPECT_FALSE(static_cast<const FSceneNodeData&>(*Out[6]).Reference.IsValid()) << "an empty text names no scene node";
	EXPECT_EQ(Describe(Out[7]), "none");
	ASSERT_EQ(Describe(Out[8]), "type 5");
	EXPECT_EQ(static_cast<const FVariableData&>(*Out[8]).Reference, Saved->VariableGUID);
	EXPECT_EQ(Describe(Out[9]), "none") << "a variable's record is not a scene node";
	ASSERT_EQ(Describe(Out[10]), "type 5");
	EXPECT_EQ(static_cast<const FVariableData&>(*Out[10]).Reference, FVornicGUID(0, FGuid())) << "no guid reads the zero key, no package reads 0";
	EXPECT_EQ(Describe(Out[11]), "none");
	EXPECT_EQ(Describe(Out[12]), "9");
	EXPECT_EQ(Describe(Out[13]), "none");
	EXPECT_EQ(Describe(Out[14]), "none");
	EXPECT_EQ(Describe(Out[15]), "none");
}

TEST_F(EventGraphScript, ScriptErrorsAndMissingFunctionsEndTheRunAtTheNode)
{
	TArray<FString> Errors;
	Graph.Events->OnScriptError.AddLambda([&](const FString& Error) { Errors.Add(Error); });
	UVornicDynamicResponseScript* Node = ScriptNode("function Fails() error('broken') end", "Fails", {}, {});
	Graph.SetUp();
	FFirings Runs(Node, 0);
	const int Top = lua_gettop(L);
	Start->TriggerWithValues({});
	EXPECT_EQ(Runs.Num(), 0);
	ASSERT_EQ(Errors.Num(), 1);
	EXPECT_TRUE(Errors[0].Contains(TEXT("broken")));
	// A source that does not compile is reported, and the call finds no function.
	Node->Script = TEXT("function Missing( end");
	Node->ScriptFunctionName = TEXT("NeverDefined");
	Start->TriggerWithValues({});
	EXPECT_EQ(Runs.Num(), 0);
	EXPECT_EQ(Errors.Num(), 2);
	EXPECT_EQ(lua_gettop(L), Top);
}

TEST_F(EventGraphScript, AParkedRunResumesWhenTheServerReports)
{
	UVornicLuaExecutionManager* Manager = UVornicLuaExecutionManager::Get(Graph.Events);
	UVornicDynamicResponseScript* Node = ScriptNode("function Begin(Exec, Name)\n"
													"  Exec.bContinueExecution = false\n"
													"  Exec.FunctionNameOverride = 'Done'\n"
													"  Exec.FailureFunctionNameOverride = 'Failed'\n"
													"  Parked = Exec.ExecutionContextID\n"
													"end\n"
													"function Done(Exec, bOk, Text) Exec.bContinueExecution = true return 'done:' .. tostring(bOk) .. tostring(Text) end\n"
													"function Failed(Exec, bOk) Exec.bContinueExecution = true return 'failed:' .. tostring(bOk) end",
		"Begin", {{EType::eString}}, {{EType::eString, EPortDataSource::Script, 0}, {EType::eString, EPortDataSource::Input, 1}}, true);
	Graph.SetUp();
	ASSERT_EQ(Node->LuaExecutionManager, Manager);
	FFirings Runs(Node, 0);
	for (const bool bSuccess : {true, false})
	{
		Start->TriggerWithValues({Text(TEXT("first"))});
		EXPECT_EQ(Runs.Num(), bSuccess ? 0 : 1) << "parked: nothing fires yet";
		const int64 Parked = std::stoll(Global("Parked"));
		ASSERT_TRUE(Manager->FindExecutionContext(Parked));
		// The first reported value stands in the context's place.
		Manager->ServerFinishedExecutionContext(bSuccess, {MakeDynamicData<FExecutionData>(), Bool(bSuccess), Text(TEXT("!"))}, Parked);
		EXPECT_FALSE(Manager->FindExecutionContext(Parked));
		ASSERT_EQ(Runs.Num(), bSuccess ? 1 : 2);
		const TArray<FVornicDynamicDataPtr> Out = Runs.Contexts.Last()->NodeData.FindRef(Node->NodeGUID);
		// Without waiting for clients the failure function gets the reported values too.
		EXPECT_EQ(Describe(Out), bSuccess ? "[exec, 'done:true!', 'first']" : "[exec, 'failed:false', 'first']");
	}
	// A report for a number nobody keeps is ignored.
	Manager->ServerFinishedExecutionContext(true, {}, 123456789);
	EXPECT_EQ(Runs.Num(), 2);
}

TEST_F(EventGraphScript, UsersAndVariablesCrossAsEngineObjects)
{
	UEventsVariable* Words = Variable(EVariableType::STRING, TEXT("hi"));
	AVornicController* User = Graph.World.LocalController;
	ASSERT_NE(User, nullptr);
	UVornicDynamicResponseScript* Node = ScriptNode("function Pass(U, V, Gone) Kinds = type(U) .. type(V) .. type(Gone) return U, V, 'x' end", "Pass",
		{{EType::eUser}, {EType::eVariable}, {EType::eUser, nullptr, EPortAggregation::None, true, false}},
		{{EType::eUser, EPortDataSource::Script, 0}, {EType::eVariable, EPortDataSource::Script, 1}, {EType::eUser, EPortDataSource::Script, 2}});
	Graph.SetUp();
	FFirings Runs(Node, 0);
	Start->TriggerWithValues({MakeDynamicData<FPlayerControllerData>(User), MakeDynamicData<FVariableData>(Words->VariableGUID),
		MakeDynamicData<FPlayerControllerData>(nullptr)});
	EXPECT_EQ(Global("Kinds"), "userdatauserdatanil");
	ASSERT_EQ(Runs.Num(), 1);
	const TArray<FVornicDynamicDataPtr> Out = Runs.Contexts[0]->NodeData.FindRef(Node->NodeGUID);
	ASSERT_EQ(Out.Num(), 4);
	ASSERT_TRUE(Out[1] && Out[1]->GetType() == EType::eUser);
	EXPECT_EQ(static_cast<const FPlayerControllerData&>(*Out[1]).Controller.Get(), User);
	ASSERT_TRUE(Out[2] && Out[2]->GetType() == EType::eVariable);
	EXPECT_EQ(static_cast<const FVariableData&>(*Out[2]).Reference, Words->VariableGUID);
	EXPECT_FALSE(Out[3]) << "a text is no user";
}
