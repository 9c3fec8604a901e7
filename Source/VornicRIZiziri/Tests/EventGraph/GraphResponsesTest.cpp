// Graph responses: binding to the upstream execution output once, reading inputs for a run (numbers,
// texts and scene variables), the organisation of learning reports, and the flow responses
// (branch, Lua-expression branch, do-then), with a cycle of execution connections cut off.
#include "GraphTestWorld.h"

#include "EventsSystems/Dynamic/VornicDynamicResponses.h"
#include "EventsSystems/EventsVariable.h"
#include "Managers/VornicLoginManager.h"
#include "Modules/ModuleManager.h"
#include "UnLua.h"

#include <lua.hpp>

using namespace VornicGraphTests;

namespace
{
	// Responses of a class with an execution input, a value input and two execution outputs.
	template <typename T>
	T* FlowNode(FGraphWorld& Graph, FIn Value = {EType::eBoolean})
	{
		// For the branches tested below, output 0 is the true side and output 1 the false side.
		// The value input is boolean unless the caller passes another port, as the expression
		// branch does with a text.
		return Graph.Node<T>(EDynamicNodeKind::Response, {{EType::eExecution}, Value}, {{EType::eExecution}, {EType::eExecution}});
	}

	// Keeps the UnLua module loaded for one scope. It has to be declared before the graph: locals
	// are destroyed in reverse order, so the graph and its Lua state go first and the module is
	// unloaded last.
	struct FLuaRunning
	{
		FLuaRunning() { FModuleManager::Get().LoadModule(TEXT("UnLua")); }
		~FLuaRunning() { FModuleManager::Get().UnloadModule(TEXT("UnLua")); }
	};
}

TEST(EventGraphResponses, AResponseRunsOncePerTriggerWithTheEventsValues)
{
	FGraphWorld Graph;
	UVornicDynamicEvent* Start = Graph.Event({EType::eNumber});
	// The inputs cover the ways a value can arrive: execution, a value from the event, a fixed 3,
	// and a port with neither a connection nor a value.
	UVornicDynamicResponseDoThen* Then = Graph.Node<UVornicDynamicResponseDoThen>(EDynamicNodeKind::Response,
		{{EType::eExecution}, {EType::eNumber}, {EType::eNumber, Num(3)}, {EType::eNumber}}, {{EType::eExecution}, {EType::eExecution}});
	Graph.Connect(Start, 0, Then, 0);
	Graph.Connect(Start, 1, Then, 1);
	Graph.SetUp();
	// A second static pass (or re-binding) binds nothing more.
	Then->bStaticPassDone = false;
	// The flag was cleared so that the pass really runs again; the count of one shows that the
	// earlier binding is not doubled. A second binding would run the response twice per trigger.
	Then->StaticPass();
	EXPECT_EQ(Start->OutputPorts[0]->ExecuteDelegate.Num(), 1);

	FFirings Runs(Then, 0);
	Start->TriggerWithValues({Num(8)});
	ASSERT_EQ(Runs.Num(), 1);
	// One value per input: the execution input's value, the run's value, the fixed value, and none
	// for an input whose dynamicity is Undetermined.
	Then->InputPorts[3]->Dynamicity = EPortDynamicity::Undetermined;
	EXPECT_EQ(Describe(Then->ResolveDynamicData(Runs.Contexts[0])), "[exec, 8, 3, none]");
	// The event's entry starts with its execution output, so the first triggered value, 8, sits at
	// index 1.
	EXPECT_EQ(Describe(Runs.Contexts[0]->NodeData.FindRef(Start->NodeGUID)), "[exec, 8]");
}

TEST(EventGraphResponses, NumbersAndTextsAreReadFromValuesAndSceneVariables)
{
	FGraphWorld Graph;
	UVornicDynamicResponse* Node = Graph.Node<UVornicDynamicResponse>(EDynamicNodeKind::Response, {{EType::eExecution}}, {});
	Graph.SetUp();
	// Adds a variable to the scene and returns a value that holds just its GUID, so the node has
	// to look the variable up to read it.
	auto Variable = [&](EVariableType Type, const TCHAR* Value) {
		UEventsVariable* Made = NewObject<UEventsVariable>(Graph.Events);
		Made->VariableType = Type;
		// The last part of the GUID grows with the number of variables, which keeps the ones made
		// here distinct.
		Made->VariableGUID = FVornicGUID(0, FGuid(0xB0, 0, 0, Graph.Events->Variables.Num() + 1));
		Made->ParseFromString(Value);
		Graph.Events->AddVariable(Made);
		return MakeDynamicData<FVariableData>(Made->VariableGUID);
	};
	// Number and Text are the expected readings of one value, with "unset" for an empty optional.
	// A "-" skips the text check for that case; integer 7 is read as text after the loop instead.
	struct FCase
	{
		FVornicDynamicDataPtr Value;
		std::string Number;
		std::string Text;
	} Cases[] = {
		{Num(2.0), "2", "2"},
		{Num(2.5), "2.5", "2.5"},
		{Int(7), "7", "-"},
		{Int(-3), "-3", "-3"},
		{Text(TEXT("a b")), "unset", "a b"},
		{Bool(true), "unset", "unset"},
		{nullptr, "unset", "unset"},
		{Variable(EVariableType::NUMBER, TEXT("2.5")), "2.5", "2.5"},
		{Variable(EVariableType::INTEGER, TEXT("4")), "unset", "unset"},
		{Variable(EVariableType::STRING, TEXT("hello")), "unset", "hello"},
		{Variable(EVariableType::BOOL, TEXT("true")), "unset", "unset"},
		{MakeDynamicData<FVariableData>(FVornicGUID(0, FGuid(1, 1, 1, 1))), "unset", "unset"},
	};
	for (const FCase& Case : Cases)
	{
		// Every value goes through both readers, as they accept different things: "a b" is a text
		// but no number, and a plain integer 4 would be readable while an integer variable of 4 is
		// unset in both. A GUID that no variable has is unset too.
		const TOptional<double> Number = Node->ResolveDynamicNumber(Case.Value);
		const TOptional<FString> Read = Node->ResolveDynamicString(Case.Value);
		EXPECT_EQ(Number ? TCHAR_TO_UTF8(*VornicShortNumberText(*Number)) : std::string("unset"), Case.Number) << Describe(Case.Value);
		if (Case.Text != "-")
		{
			EXPECT_EQ(Read ? std::string(TCHAR_TO_UTF8(**Read)) : std::string("unset"), Case.Text) << Describe(Case.Value);
		}
	}
	EXPECT_EQ(*Node->ResolveDynamicString(Int(7)), TEXT("7"));
}

TEST(EventGraphResponses, ReportsWriteTheActiveOrganisationOrThePublisher)
{
	FGraphWorld Graph;
	// This report is never triggered; the two organisation methods are called on it directly.
	UVornicDynamicResponseReport* Report = Graph.Node<UVornicDynamicResponseReport>(EDynamicNodeKind::Response, {{EType::eExecution}}, {});
	UVornicLoginManager* Login = Graph.World.GetGameInstance()->GetLoginManager();
	ASSERT_NE(Login, nullptr);
	UVornicData* Registry = Graph.World.GameState->GetVornicData();

	Login->SetSignedInUser(true, TEXT("a@b.c"), TEXT("A"), FDataOrganizationInfo{42, TEXT("Org")});
	EXPECT_TRUE(Report->ShouldWriteOrganizationID());
	EXPECT_EQ(Report->GetOrganizationID(), 42);
	// The user signed in next has no organisation, so the id falls back to publisher 9, yet it is
	// not to be written while somebody is signed in.
	Registry->SetPublisherID(9);
	Login->SetSignedInUser(true, TEXT("a@b.c"), TEXT("A"), {});
	EXPECT_FALSE(Report->ShouldWriteOrganizationID());
	EXPECT_EQ(Report->GetOrganizationID(), 9);
	// With nobody signed in, the same publisher id is written.
	Login->SetSignedInUser(false, TEXT(""), TEXT(""), {});
	EXPECT_TRUE(Report->ShouldWriteOrganizationID());
	// An id of -1 stands for no publisher, and nothing is written. GetOrganizationID alone does
	// not tell whether to write, since it returned 9 in both cases above.
	Registry->SetPublisherID(-1);
	EXPECT_FALSE(Report->ShouldWriteOrganizationID());
	EXPECT_EQ(Report->GetOrganizationID(), -1);
}

TEST(EventGraphFlow, BranchFollowsItsConditionAndCarriesTheRunsValues)
{
	// Output is the index of the output expected to fire, or -1 when neither should: an empty
	// condition and a number both stop the run instead of counting as false.
	struct FCase
	{
		FVornicDynamicDataPtr Condition;
		int32 Output;
	} Cases[] = {{Bool(true), 0}, {Bool(false), 1}, {nullptr, -1}, {Num(1), -1}};
	for (const FCase& Case : Cases)
	{
		// Each case gets a new graph, so no listener or value is left over from the one before.
		FGraphWorld Graph;
		UVornicDynamicEvent* Start = Graph.Event({EType::eBoolean});
		UVornicDynamicResponseBranch* Branch = FlowNode<UVornicDynamicResponseBranch>(Graph);
		Graph.Connect(Start, 0, Branch, 0);
		Graph.Connect(Start, 1, Branch, 1);
		Graph.SetUp();
		FFirings True(Branch, 0), False(Branch, 1);
		const FVornicExecutionContextPtr Run = Start->TriggerWithValues({Case.Condition});
		EXPECT_EQ(True.Num(), Case.Output == 0 ? 1 : 0) << Describe(Case.Condition);
		EXPECT_EQ(False.Num(), Case.Output == 1 ? 1 : 0) << Describe(Case.Condition);
		// For -1 this refers to the false side, but the check on Output below keeps it from being
		// used.
		const TArray<FVornicExecutionContextPtr>& Fired = Case.Output == 0 ? True.Contexts : False.Contexts;
		// The count is tested again because a failed EXPECT does not end the test, and indexing an
		// empty array would.
		if (Case.Output >= 0 && Fired.Num() == 1)
		{
			// The branch goes on in a context with an id of its own, which still carries the
			// event's values, so nodes further down can read them.
			EXPECT_NE(Fired[0]->ExecutionContextID, Run->ExecutionContextID);
			EXPECT_EQ(Describe(Fired[0]->NodeData.FindRef(Start->NodeGUID)), Describe(TArray<FVornicDynamicDataPtr>{MakeDynamicData<FExecutionData>(), Case.Condition}));
			// The branch records one value per output, whichever side was taken.
			EXPECT_EQ(Describe(Fired[0]->NodeData.FindRef(Branch->NodeGUID)), "[exec, exec]");
		}
	}
}

TEST(EventGraphFlow, DoThenRunsBothOutputsInOrderWithOneContext)
{
	FGraphWorld Graph;
	UVornicDynamicEvent* Start = Graph.Event();
	UVornicDynamicResponseDoThen* Then = Graph.Node<UVornicDynamicResponseDoThen>(EDynamicNodeKind::Response, {{EType::eExecution}}, {{EType::eExecution}, {EType::eExecution}});
	// A declared output fewer: firing the missing output does nothing.
	UVornicDynamicResponseDoThen* Short = Graph.Node<UVornicDynamicResponseDoThen>(EDynamicNodeKind::Response, {{EType::eExecution}}, {{EType::eExecution}});
	Graph.Connect(Start, 0, Then, 0);
	// Short runs from output 1 of Then and so tries its own missing second output during the same
	// trigger.
	Graph.Connect(Then, 1, Short, 0);
	Graph.SetUp();
	std::string Order;
	// This GUID belongs to no node, so the entry can only come from the listener on output 0.
	const FVornicGUID Marker(0, FGuid(5, 5, 5, 5));
	Then->OutputPorts[0]->ExecuteDelegate.AddLambda([&](const FVornicExecutionContextPtr& Context) {
		Order += "first ";
		Context->NodeData.Add(Marker, {Num(1)});
	});
	TArray<FVornicExecutionContextPtr> Second;
	// This works because output 0 has finished before output 1 fires, and both receive the same
	// context instead of separate copies.
	Then->OutputPorts[1]->ExecuteDelegate.AddLambda([&](const FVornicExecutionContextPtr& Context) {
		Order += "second";
		Second.Add(Context);
	});
	Start->TriggerWithValues({});
	EXPECT_EQ(Order, "first second");
	ASSERT_EQ(Second.Num(), 1);
	EXPECT_TRUE(Second[0]->NodeData.Contains(Marker)) << "a value recorded downstream of output 0 is seen downstream of output 1";
	EXPECT_TRUE(Second[0]->NodeData.Contains(Start->NodeGUID));
}

TEST(EventGraphFlow, ACycleOfExecutionConnectionsIsCutOff)
{
	FGraphWorld Graph;
	UVornicDynamicEvent* Start = Graph.Event();
	UVornicDynamicResponseDoThen* Then = Graph.Node<UVornicDynamicResponseDoThen>(EDynamicNodeKind::Response, {{EType::eExecution}}, {{EType::eExecution}, {EType::eExecution}});
	UVornicDynamicResponseDoThen* Back = Graph.Node<UVornicDynamicResponseDoThen>(EDynamicNodeKind::Response, {{EType::eExecution}}, {{EType::eExecution}, {EType::eExecution}});
	Graph.Connect(Start, 0, Then, 0);
	Graph.Connect(Then, 0, Back, 0);
	// This gives the input of Then a second connection after the one from Start, and closes the
	// ring.
	Graph.Connect(Back, 0, Then, 0);
	Graph.SetUp();
	// Output 1 of Then fires after output 0 has returned, so in a ring the firings are counted
	// while the nested runs unwind.
	FFirings Runs(Then, 1);
	Start->TriggerWithValues({});
	// The ring is entered through the registered last connection (Back -> Then), so the event
	// reaches nothing; a direct run goes round until the depth limit stops it.
	EXPECT_EQ(Runs.Num(), 0);
	// Back runs Then, which runs Back again, with no event involved.
	Back->Execute(MakeShared<FVornicExecutionContext, ESPMode::ThreadSafe>());
	// The count is checked as a range, not as an exact number: more than 10 shows that the ring
	// really went round, and the upper bound shows that the limit held.
	EXPECT_GT(Runs.Num(), 10);
	EXPECT_LE(Runs.Num(), UVornicDynamicResponse::MaxNestedExecutions);
}

TEST(EventGraphFlow, BranchOnExpressionEvaluatesLuaInTheScenesEnvironment)
{
	FLuaRunning Lua;
	FGraphWorld Graph;
	lua_State* L = Graph.Events->GetLuaState();
	ASSERT_NE(L, nullptr);
	// Errors reach the scene's Lua error listeners (the reporter also shows them on screen).
	TArray<FString> Errors;
	// The errors are collected so that an expression that fails can be told from one that is
	// merely false.
	Graph.Events->OnLuaError.AddLambda([&](const FString& Error) { Errors.Add(Error); });
	UVornicDynamicEvent* Start = Graph.Event({EType::eString});
	UVornicDynamicResponseBranchOnExpression* Branch = FlowNode<UVornicDynamicResponseBranchOnExpression>(Graph, {EType::eString});
	Graph.Connect(Start, 0, Branch, 0);
	Graph.Connect(Start, 1, Branch, 1);
	Graph.SetUp();
	std::string Last = "none";
	int32 NumTrue = 0;
	Branch->OutputPorts[0]->ExecuteDelegate.AddLambda([&](const FVornicExecutionContextPtr&) { Last = "true"; ++NumTrue; });
	Branch->OutputPorts[1]->ExecuteDelegate.AddLambda([&](const FVornicExecutionContextPtr&) { Last = "false"; });
	// A scene script's own Evaluate is replaced by the branch's; its other globals stay visible.
	FString Error;
	// If this Evaluate were still the one called, the cases expecting true would come out false.
	// SceneCount is read by a later case to show that scene globals can be reached.
	ASSERT_TRUE(UnLua::RunChunk(L, TEXT("SceneCount = 2\nfunction Evaluate() return false end"), Error));

	// In Lua nil and false are the only false values, so 0 and '' take the true side, while an
	// empty expression takes the false side. "none" marks a syntax error and a runtime error,
	// where neither output fires.
	struct FCase
	{
		const TCHAR* Expression;
		const char* Expected;
	} Cases[] = {
		{TEXT("1 + 1 == 2"), "true"},
		{TEXT("nil"), "false"},
		{TEXT("false"), "false"},
		{TEXT("0"), "true"},
		{TEXT("''"), "true"},
		{TEXT(""), "false"},
		{TEXT("SceneCount == 2"), "true"},
		{TEXT("1 +"), "none"},
		{TEXT("error('boom')"), "none"},
	};
	for (const FCase& Case : Cases)
	{
		// Reset for each case, as an expression that fails leaves Last untouched and would
		// otherwise show the previous result.
		Last = "none";
		const int32 ErrorsBefore = Errors.Num();
		// The stack height is taken before the trigger and compared afterwards, on the failing
		// expressions too; values left behind would pile up with every run.
		const int32 Top = lua_gettop(L);
		Start->TriggerWithValues({Text(Case.Expression)});
		EXPECT_EQ(Last, Case.Expected) << TCHAR_TO_UTF8(Case.Expression);
		// An error has to be reported exactly when neither output fired, so a false result must
		// not report one.
		EXPECT_EQ(Errors.Num() > ErrorsBefore, std::string(Case.Expected) == "none") << TCHAR_TO_UTF8(Case.Expression);
		EXPECT_EQ(lua_gettop(L), Top) << "the Lua stack stays balanced";
	}
	// A number reaching the text input arrives as its text, so the expression is that number.
	NumTrue = 0;
	// The number 0 becomes the expression "0", which Lua counts as true. Had it arrived as an
	// empty text, the false side would have fired.
	Start->TriggerWithValues({Num(0)});
	EXPECT_EQ(NumTrue, 1);
}
