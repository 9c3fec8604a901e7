// Operators: results by kind (empty operands, short and long input lists, operands of another
// type), the output's dynamicity from its inputs, static, live and per-run evaluation, and the
// legacy and/or operators that start runs when their result turns.
#include "GraphTestWorld.h"

#include "EventsSystems/Dynamic/VornicDynamicOperators.h"

using namespace VornicGraphTests;

namespace
{
	// Builds a new operator node for one check and calls EvaluateOutput on it directly. The node
	// has one port per passed value and is never connected or set up, so the result comes from the
	// passed values alone and not from live or static passes.
	template <typename T>
	std::string Evaluate(FGraphWorld& Graph, EType Operand, TArray<FVornicDynamicDataPtr> Inputs)
	{
		TArray<FIn> Ports;
		for (int32 Index = 0; Index < Inputs.Num(); ++Index)
		{
			// The port is declared with the Operand type whatever the value at that index is,
			// which lets a check pass a number, or nothing, to a port declared as boolean.
			Ports.Add({Operand});
		}
		// The output is a text or number port when the operands are texts or numbers and a boolean
		// port otherwise, so Add gets a number output while Not, And and Or get a boolean one.
		T* Node = Graph.Node<T>(EDynamicNodeKind::Operator, Ports, {{Operand == EType::eString || Operand == EType::eNumber ? Operand : EType::eBoolean}});
		return Describe(Node->EvaluateOutput(Inputs));
	}
}

TEST(EventGraphOperators, EachKindComputesItsResultOrNone)
{
	FGraphWorld Graph;
	using A = TArray<FVornicDynamicDataPtr>;
	EXPECT_EQ(Evaluate<UVornicDynamicOperatorNot>(Graph, EType::eBoolean, A{Bool(true)}), "false");
	EXPECT_EQ(Evaluate<UVornicDynamicOperatorNot>(Graph, EType::eBoolean, A{nullptr}), "none");
	EXPECT_EQ(Evaluate<UVornicDynamicOperatorAnd>(Graph, EType::eBoolean, A{Bool(true), Bool(true)}), "true");
	EXPECT_EQ(Evaluate<UVornicDynamicOperatorAnd>(Graph, EType::eBoolean, A{Bool(true), Bool(false)}), "false");
	EXPECT_EQ(Evaluate<UVornicDynamicOperatorAnd>(Graph, EType::eBoolean, A{Bool(true), Bool(true), Bool(false)}), "true") << "a third input is ignored";
	EXPECT_EQ(Evaluate<UVornicDynamicOperatorAnd>(Graph, EType::eBoolean, A{Bool(true)}), "none") << "one input is not false";
	// A false operand does not settle the result early: with the other one empty the answer is
	// none, not false.
	EXPECT_EQ(Evaluate<UVornicDynamicOperatorAnd>(Graph, EType::eBoolean, A{Bool(false), nullptr}), "none");
	EXPECT_EQ(Evaluate<UVornicDynamicOperatorOr>(Graph, EType::eBoolean, A{Bool(false), Bool(true)}), "true");
	// The same holds for Or, where a true second operand does not make up for an empty first one.
	EXPECT_EQ(Evaluate<UVornicDynamicOperatorOr>(Graph, EType::eBoolean, A{nullptr, Bool(true)}), "none");
	EXPECT_EQ(Evaluate<UVornicDynamicOperatorOr>(Graph, EType::eBoolean, A{Num(1), Bool(true)}), "none") << "an operand of another type is not read";
	EXPECT_EQ(Evaluate<UVornicDynamicOperatorConcatenateString>(Graph, EType::eString, A{Text(TEXT("ab")), Text(TEXT("cd"))}), "'abcd'");
	EXPECT_EQ(Evaluate<UVornicDynamicOperatorAdd>(Graph, EType::eNumber, A{Num(1.5), Num(2)}), "3.5");
	// Add does not take an integer value in place of a number, so 1.5 and integer 2 give none
	// where 1.5 and number 2 give 3.5.
	EXPECT_EQ(Evaluate<UVornicDynamicOperatorAdd>(Graph, EType::eNumber, A{Num(1.5), Int(2)}), "none");
	// Without an output port nothing is computed.
	UVornicDynamicOperatorAdd* NoOutput = Graph.Node<UVornicDynamicOperatorAdd>(EDynamicNodeKind::Operator, {{EType::eNumber}, {EType::eNumber}}, {});
	// Both operands are usable and would add up to 3, so the missing output port is what makes
	// this none.
	EXPECT_EQ(Describe(NoOutput->EvaluateOutput({Num(1), Num(2)})), "none");
}

TEST(EventGraphOperators, TheSmallestInputDynamicityDecidesTheOutput)
{
	FGraphWorld Graph;
	UVornicDynamicNode* State = Graph.LiveSource({EType::eString});
	// Output 0 of an event is its execution output and the declared text follows as output 1,
	// hence the index 1 when it is connected below.
	UVornicDynamicEvent* Start = Graph.Event({EType::eString});
	auto Concat = [&](TArray<FIn> Inputs) {
		return Graph.Node<UVornicDynamicOperatorConcatenateString>(EDynamicNodeKind::Operator, Inputs, {{EType::eString}});
	};
	// Input 0 carries the fixed text "x" and input 1 is left for the live connection, so one
	// static and one live input meet in this node.
	UVornicDynamicOperator* StaticAndLive = Concat({{EType::eString, Text(TEXT("x"))}, {EType::eString}});
	UVornicDynamicOperator* WithDynamic = Concat({{EType::eString}, {EType::eString}});
	UVornicDynamicOperator* NoInputs = Concat({});
	UVornicDynamicOperator* Fixed = Concat({{EType::eString, Text(TEXT("a"))}, {EType::eString}});
	// This source output holds the fixed number 2.5, so Fixed has a connected input and still
	// depends on static values alone.
	UVornicDynamicNode* Number = Graph.Node<UVornicSourceDynamicNode>(EDynamicNodeKind::Source, {}, {{EType::eNumber, EPortDataSource::None, -1, Num(2.5)}});
	// The connections are made before SetUp, because the dynamicities and static results checked
	// below are there once it has run.
	Graph.Connect(State, 0, StaticAndLive, 1);
	Graph.Connect(State, 0, WithDynamic, 0);
	Graph.Connect(Start, 1, WithDynamic, 1);
	Graph.Connect(Number, 0, Fixed, 1);
	Graph.SetUp();
	// From here the checks show the ranking: static with live gives Live, live with dynamic gives
	// Dynamic, and static with static stays Static.
	EXPECT_EQ(StaticAndLive->OutputPorts[0]->Dynamicity, EPortDynamicity::Live);
	EXPECT_EQ(WithDynamic->OutputPorts[0]->Dynamicity, EPortDynamicity::Dynamic);
	// With no inputs nothing lowers the output from Static, yet its value is none because there
	// are no two texts to join.
	EXPECT_EQ(NoInputs->OutputPorts[0]->Dynamicity, EPortDynamicity::Static);
	EXPECT_EQ(Describe(NoInputs->OutputPorts[0]->Data), "none");
	EXPECT_EQ(Fixed->OutputPorts[0]->Dynamicity, EPortDynamicity::Static);
	EXPECT_EQ(Describe(Fixed->OutputPorts[0]->Data), "'a2.5'") << "a number arriving on a text port is joined as its text";

	// Per run: the dynamic input from the context, the live one as it stands.
	FGraphWorld::SetLive(State, 0, Text(TEXT("L")));
	const FVornicExecutionContextPtr Run = MakeShared<FVornicExecutionContext, ESPMode::ThreadSafe>();
	// The values recorded for a node are indexed by its output ports. Entry 0 stands for the
	// execution output and stays null here; entry 1 is the text that WithDynamic reads through its
	// connection to output 1.
	Run->NodeData.Add(Start->NodeGUID, {nullptr, Text(TEXT("D"))});
	// "L" comes from the live source on input 0 and "D" from the run on input 1, joined in port
	// order.
	EXPECT_EQ(Describe(WithDynamic->GetOutputPortDynamicData(0, Run)), "'LD'");
	// The node has a single output, so index 1 is out of range and gives none.
	EXPECT_EQ(Describe(WithDynamic->GetOutputPortDynamicData(1, Run)), "none");
	EXPECT_EQ(Describe(StaticAndLive->GetOutputPortDynamicData(0, Run)), "none") << "a live output is not computed per run";
}

TEST(EventGraphOperators, LiveOutputsReadEmptyDuringAChangeAndAnnounceEveryChange)
{
	FGraphWorld Graph;
	UVornicDynamicNode* State = Graph.LiveSource({EType::eBoolean});
	UVornicDynamicOperatorNot* Not = Graph.Node<UVornicDynamicOperatorNot>(EDynamicNodeKind::Operator, {{EType::eBoolean}}, {{EType::eBoolean}});
	// The second input is fixed to true, so the result is true whatever Not delivers. That
	// separates passing on an announcement from a real change of the result.
	UVornicDynamicOperatorOr* Or =
		Graph.Node<UVornicDynamicOperatorOr>(EDynamicNodeKind::Operator, {{EType::eBoolean}, {EType::eBoolean, Bool(true)}}, {{EType::eBoolean}});
	UVornicDynamicNode* Sink = Graph.Node<UVornicDynamicNode>(EDynamicNodeKind::Source, {{EType::eBoolean}}, {});
	Graph.Connect(State, 0, Not, 0);
	Graph.Connect(Not, 0, Or, 0);
	Graph.Connect(Or, 0, Sink, 0);
	// The value is seeded before SetUp so that the live pass already has an input to compute from.
	Graph.SeedLive(State, 0, Bool(true));
	Graph.SetUp();
	ASSERT_EQ(Or->OutputPorts[0]->Dynamicity, EPortDynamicity::Live);
	EXPECT_EQ(Describe(Not->OutputPorts[0]->Data), "false") << "the live pass computes the first value";
	EXPECT_EQ(Describe(Sink->InputPorts[0]->Data), "true");

	std::string Trace;
	// The two listeners write to one trace, which therefore shows their order as well as their
	// values. The first logs the value it is handed, the second reads the port's data at the
	// moment of the change.
	Sink->InputPorts[0]->PreDataChangedDelegate.AddLambda([&](const FVornicDynamicDataPtr& Value) { Trace += "pre:" + Describe(Value) + " "; });
	Sink->InputPorts[0]->DataChangedDelegate.AddLambda([&] { Trace += "changed:" + Describe(Sink->InputPorts[0]->Data) + " "; });
	FGraphWorld::SetLive(State, 0, Bool(false));
	// Or's result stays true, yet it passes on the empty value of the first wave and then the change.
	EXPECT_EQ(Trace, "pre:none pre:none pre:true changed:true ");
	EXPECT_EQ(Describe(Not->OutputPorts[0]->Data), "true");
}

TEST(EventGraphOperators, LegacyOperatorsFireWhenTheirResultTurns)
{
	FGraphWorld Graph;
	UVornicDynamicNode* State = Graph.LiveSource({EType::eBoolean, EType::eBoolean});
	auto Legacy = [&](TArray<FIn> Inputs) {
		return Graph.Node<UVornicDynamicOperatorAndLegacy>(EDynamicNodeKind::Operator, Inputs, {{EType::eExecution}, {EType::eExecution}, {EType::eBoolean}});
	};
	UVornicDynamicOperatorAndLegacy* And = Legacy({{EType::eBoolean}, {EType::eBoolean}});
	// Both inputs are fixed, so this operator has a static result. It is expected to have its
	// value after SetUp without ever firing.
	UVornicDynamicOperatorAndLegacy* Fixed = Legacy({{EType::eBoolean, Bool(true)}, {EType::eBoolean, Bool(true)}});
	// With false as its second input, Or simply follows output 1 of the state.
	UVornicDynamicOperatorOrLegacy* Or = Graph.Node<UVornicDynamicOperatorOrLegacy>(EDynamicNodeKind::Operator, {{EType::eBoolean}, {EType::eBoolean, Bool(false)}},
		{{EType::eExecution}, {EType::eExecution}, {EType::eBoolean}});
	Graph.Connect(State, 0, And, 0);
	Graph.Connect(State, 1, And, 1);
	Graph.Connect(State, 1, Or, 0);
	Graph.SeedLive(State, 0, Bool(true));
	Graph.SeedLive(State, 1, Bool(false));
	std::string Fired;
	// The listeners are added before SetUp because the first firings happen during it.
	for (UVornicDynamicOperatorLegacy* Each : TArray<UVornicDynamicOperatorLegacy*>{And, Fixed, Or})
	{
		const char* Name = Each == And ? "and" : Each == Or ? "or" : "fixed";
		for (int32 Output : {0, 1})
		{
			// Name, Output and Each are captured by value since the loops have moved on when the
			// delegate fires; Fired is shared by reference so that the operators write to one log.
			Each->OutputPorts[Output]->ExecuteDelegate.AddLambda([&Fired, Name, Output, Each](const FVornicExecutionContextPtr& Context) {
				Fired += std::string(Name) + (Output == 0 ? ":true " : ":false ");
				// A firing starts a run of its own: its context holds the operator's entry and
				// nothing from another node.
				EXPECT_EQ(Context->NodeData.Num(), 1);
				EXPECT_EQ(Describe(Context->NodeData.FindRef(Each->NodeGUID)), "[exec]");
			});
		}
	}
	Graph.SetUp();
	EXPECT_EQ(And->OutputPorts[0]->Dynamicity, EPortDynamicity::Static);
	EXPECT_EQ(And->OutputPorts[2]->Dynamicity, EPortDynamicity::Live);
	EXPECT_EQ(Describe(Fixed->OutputPorts[2]->Data), "true");
	EXPECT_TRUE(Fixed->bCurrentValue);
	// At scene start each live operator fires once for its current result.
	EXPECT_EQ(Fired, "and:false or:false ");

	Fired.clear();
	// Both results turn to true. The expected text also fixes the order, with Or ahead of And
	// although And was connected to this output first.
	FGraphWorld::SetLive(State, 1, Bool(true));
	EXPECT_EQ(Fired, "or:true and:true ");
	Fired.clear();
	FGraphWorld::SetLive(State, 1, Bool(true));
	EXPECT_EQ(Fired, "") << "an unchanged result fires nothing";
	EXPECT_EQ(Describe(And->OutputPorts[2]->Data), "true");
	// Going empty announces the empty value and fires nothing; coming back to the old result fires
	// nothing either.
	FGraphWorld::SetLive(State, 0, nullptr);
	EXPECT_EQ(Describe(And->OutputPorts[2]->Data), "none");
	// The last result before the gap was true, and true with true is true again, so this does not
	// count as a turn.
	FGraphWorld::SetLive(State, 0, Bool(true));
	EXPECT_EQ(Fired, "");
	// Or does not read output 0, so And is the one operator that fires here.
	FGraphWorld::SetLive(State, 0, Bool(false));
	EXPECT_EQ(Fired, "and:false ");
}
