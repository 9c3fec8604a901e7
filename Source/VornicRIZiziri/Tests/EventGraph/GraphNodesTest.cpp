// The graph's values, ports, contexts and node passes: conversion into text ports, the two waves of
// a live change, dynamicity settled upstream first (slices, invalid ports, dangling and doubled
// connections, cycles), fixed values, and per-run values recorded or computed.
#include "GraphTestWorld.h"

#include "EventsSystems/Dynamic/VornicDynamicOperators.h"
#include "EventsSystems/Dynamic/VornicDynamicResponses.h"

using namespace VornicGraphTests;

TEST(EventGraphValues, EnteringATextPortConvertsOnlyIntegersAndNumbers)
{
	struct FCase
	{
		FVornicDynamicDataPtr Value;
		EType Port;
		std::string Expected;
	} Cases[] = {
		{Int(42), EType::eString, "'42'"},
		{Int(-3), EType::eString, "'-3'"},
		{Num(2.5), EType::eString, "'2.5'"},
		{Num(3), EType::eString, "'3'"},
		{Num(0.1), EType::eString, "'0.1'"},
		{Num(1.23456789), EType::eString, "'1.234568'"},
		{Num(0.0000001), EType::eString, "'0'"},
		{Num(-0.0), EType::eString, "'0'"},
		{Num(-1e-9), EType::eString, "'0'"},
		{Num(-12.5), EType::eString, "'-12.5'"},
		{Bool(true), EType::eString, "true"},
		{Num(2.5), EType::eInteger, "2.5"},
		{Int(7), EType::eNumber, "int 7"},
		{nullptr, EType::eString, "none"},
		{nullptr, EType::eBoolean, "none"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Describe(VornicCoerceDataToPortType(Case.Port, Case.Value)), Case.Expected) << Case.Expected;
	}
}

TEST(EventGraphValues, ContextsTakeConsecutiveNumbersAndContinuationsCopyRecordedValues)
{
	FVornicExecutionContext First;
	FVornicExecutionContext Second;
	EXPECT_EQ(Second.ExecutionContextID, First.ExecutionContextID + 1);
	EXPECT_TRUE(First.bContinueExecution);
	EXPECT_FALSE(First.bWaitForClients);
	EXPECT_TRUE(First.bServerSucceeded);

	const FVornicGUID Key(0, FGuid(1, 2, 3, 4));
	FVornicExecutionContextPtr Run = MakeShared<FVornicExecutionContext, ESPMode::ThreadSafe>();
	Run->NodeData.Add(Key, {Num(1)});
	FVornicExecutionContextPtr Next = FVornicExecutionContext::Continue(nullptr, Run);
	EXPECT_GT(Next->ExecutionContextID, Run->ExecutionContextID);
	EXPECT_EQ(Describe(Next->NodeData.FindRef(Key)), "[1]");
	// Values recorded after the copy stay in their own branch.
	Run->NodeData.Add(FVornicGUID(0, FGuid(9, 9, 9, 9)), {});
	EXPECT_EQ(Next->NodeData.Num(), 1);
}

TEST(EventGraphValues, EachWorldNumbersItsRunsFromOneAsAProcessOfItsOwnWould)
{
	FGraphWorld Host;
	UVornicDynamicEvent* HostStart = Host.Event();
	const int64 HostBase = FVornicExecutionContext::GetExecutionContextCount(HostStart);
	UWorld* Guest = UWorld::CreateWorld(EWorldType::Game, false);
	EXPECT_EQ(FVornicExecutionContext::GetExecutionContextCount(Guest), 0);
	// Runs interleave between the two worlds; each counts its own, the new one from 1.
	const auto Fire = [](UVornicDynamicEvent* Event) { return Event->TriggerWithValues({})->ExecutionContextID; };
	EXPECT_EQ(Fire(HostStart), HostBase + 1);
	EXPECT_EQ(FVornicExecutionContext(Guest).ExecutionContextID, 1);
	EXPECT_EQ(Fire(HostStart), HostBase + 2);
	EXPECT_EQ(FVornicExecutionContext::Continue(Guest, nullptr)->ExecutionContextID, 2);
	EXPECT_EQ(FVornicExecutionContext::GetExecutionContextCount(HostStart), HostBase + 2);
	EXPECT_EQ(FVornicExecutionContext::GetExecutionContextCount(Guest), 2);
	Guest->DestroyWorld(false);
}

TEST(EventGraphPorts, LiveChangeStoresEveryValueDownTheChainBeforeAnyNotice)
{
	FGraphWorld Graph;
	UVornicDynamicNode* State = Graph.LiveSource({EType::eNumber});
	// A text input that passes its value on through output 0.
	UVornicDynamicNode* Pass = Graph.Node<UVornicDynamicNode>(EDynamicNodeKind::Source, {{EType::eString}}, {{EType::eString, EPortDataSource::Input, 0}});
	UVornicDynamicNode* Tail = Graph.Node<UVornicDynamicNode>(EDynamicNodeKind::Source, {{EType::eString}}, {});
	Graph.Connect(State, 0, Pass, 0);
	Graph.Connect(Pass, 0, Tail, 0);
	Graph.SetUp();
	ASSERT_EQ(Pass->InputPorts[0]->Dynamicity, EPortDynamicity::Live);
	ASSERT_EQ(Pass->OutputPorts[0]->Dynamicity, EPortDynamicity::Live);
	ASSERT_EQ(Tail->InputPorts[0]->Dynamicity, EPortDynamicity::Live);

	std::string SeenAtNotice;
	Pass->InputPorts[0]->DataChangedDelegate.AddLambda([&] { SeenAtNotice = Describe(Tail->InputPorts[0]->Data); });
	FGraphWorld::SetLive(State, 0, Num(2.5));
	EXPECT_EQ(Describe(Pass->InputPorts[0]->Data), "'2.5'");
	EXPECT_EQ(Describe(Pass->OutputPorts[0]->Data), "'2.5'");
	EXPECT_EQ(SeenAtNotice, "'2.5'") << "the tail held the value before the first notice";
}

TEST(EventGraphPorts, ListenersRunNewestFirst)
{
	FVornicDynamicOutputPort Port;
	std::string Order;
	Port.DataChangedDelegate.AddLambda([&] { Order += "a"; });
	Port.DataChangedDelegate.AddLambda([&] { Order += "b"; });
	const FDelegateHandle Third = Port.DataChangedDelegate.AddLambda([&] { Order += "c"; });
	Port.OnDataChanged();
	Port.DataChangedDelegate.Remove(Third);
	Port.OnDataChanged();
	EXPECT_EQ(Order, "cbaba");
}

TEST(EventGraphPasses, DynamicityResolvesUpstreamFirstWhateverTheRegistrationOrder)
{
	FGraphWorld Graph;
	// Registered downstream first: Tail <- Middle <- Head (an event's dynamic output).
	UVornicDynamicNode* Tail = Graph.Node<UVornicDynamicNode>(EDynamicNodeKind::Source, {{EType::eNumber}}, {});
	UVornicDynamicNode* Middle =
		Graph.Node<UVornicDynamicNode>(EDynamicNodeKind::Source, {{EType::eNumber}, {EType::eNumber, Num(4)}, {EType::eNumber, nullptr, EPortAggregation::Slice}},
			{{EType::eNumber, EPortDataSource::Input, 0}, {EType::eNumber, EPortDataSource::Input, 1}, {EType::eNumber, EPortDataSource::Input, 2},
				{EType::eNumber, EPortDataSource::Input, 7}});
	UVornicDynamicEvent* Head = Graph.Event({EType::eNumber});
	Graph.Connect(Head, 1, Middle, 0);
	Graph.Connect(Middle, 0, Tail, 0);
	Graph.SetUp();

	EXPECT_EQ(Middle->InputPorts[0]->Dynamicity, EPortDynamicity::Dynamic);
	EXPECT_EQ(Tail->InputPorts[0]->Dynamicity, EPortDynamicity::Dynamic);
	// An unconnected input is Static and keeps the diagram's value (or none).
	EXPECT_EQ(Middle->InputPorts[1]->Dynamicity, EPortDynamicity::Static);
	EXPECT_EQ(Describe(Middle->OutputPorts[1]->Data), "4");
	EXPECT_EQ(Middle->InputPorts[2]->Dynamicity, EPortDynamicity::Static);
	// A pass-through of a sliced input is Dynamic even though the input is Static.
	EXPECT_EQ(Middle->OutputPorts[2]->Dynamicity, EPortDynamicity::Dynamic);
	// A pass-through naming no input is Invalid.
	EXPECT_EQ(Middle->OutputPorts[3]->Dynamicity, EPortDynamicity::Invalid);
	for (UVornicDynamicNode* Each : {Tail, Middle, static_cast<UVornicDynamicNode*>(Head)})
	{
		EXPECT_TRUE(Each->bDynamicityPassDone && Each->bStaticPassDone && Each->bLivePassDone);
	}

	// A second run of a pass changes nothing.
	Middle->InputPorts[1]->Dynamicity = EPortDynamicity::Live;
	Middle->DynamicityPass();
	EXPECT_EQ(Middle->InputPorts[1]->Dynamicity, EPortDynamicity::Live);
}

TEST(EventGraphPasses, FixedValuesFlowFromConnectedSourcesAndAreConverted)
{
	FGraphWorld Graph;
	UVornicDynamicNode* Source = Graph.Node<UVornicSourceDynamicNode>(EDynamicNodeKind::Source, {}, {{EType::eInteger, EPortDataSource::None, -1, Int(42)}});
	UVornicDynamicNode* Empty = Graph.Node<UVornicSourceDynamicNode>(EDynamicNodeKind::Source, {}, {{EType::eNumber, EPortDataSource::None, -1, nullptr}});
	UVornicDynamicNode* Target = Graph.Node<UVornicDynamicNode>(EDynamicNodeKind::Source, {{EType::eString, Text(TEXT("diagram"))}, {EType::eNumber, Num(1)}},
		{{EType::eString, EPortDataSource::Input, 0}});
	Graph.Connect(Source, 0, Target, 0);
	Graph.Connect(Empty, 0, Target, 1);
	Graph.SetUp();
	EXPECT_EQ(Describe(Target->InputPorts[0]->Data), "'42'");
	EXPECT_EQ(Describe(Target->OutputPorts[0]->Data), "'42'");
	// A connected input whose source is not Static (here Invalid) ends with no value.
	EXPECT_EQ(Target->InputPorts[1]->Dynamicity, EPortDynamicity::Invalid);
	EXPECT_EQ(Describe(Target->InputPorts[1]->Data), "1") << "an input the static pass does not resolve keeps its value";
}

TEST(EventGraphPasses, BadPortsAndConnectionsRunNothingAndDoNotCrash)
{
	FGraphWorld Graph;
	UVornicDynamicEvent* Start = Graph.Event();
	// A node whose diagram marked a port invalid (an unknown port type) is skipped after the
	// pre-dynamicity pass and never bound.
	UVornicDynamicResponseDoThen* Broken = Graph.Node<UVornicDynamicResponseDoThen>(EDynamicNodeKind::Response,
		{{EType::eExecution}, {EType::eInvalid, nullptr, EPortAggregation::None, false}}, {{EType::eExecution}, {EType::eExecution}});
	Graph.Connect(Start, 0, Broken, 0);
	// A connection whose target names no node, one whose source names no node, and one into an
	// input the target lacks.
	UVornicDynamicResponseDoThen* Fed = Graph.Node<UVornicDynamicResponseDoThen>(EDynamicNodeKind::Response, {{EType::eExecution}, {EType::eNumber}},
		{{EType::eExecution}, {EType::eExecution}});
	UVornicDynamicConnection* ToNowhere = NewObject<UVornicDynamicConnection>(Graph.Events);
	ToNowhere->SourceNodeGUID = Start->NodeGUID;
	ToNowhere->TargetNodeGUID = FVornicGUID(0, FGuid(7, 7, 7, 7));
	Graph.Events->AddDynamicConnection(ToNowhere);
	UVornicDynamicConnection* FromNowhere = NewObject<UVornicDynamicConnection>(Graph.Events);
	FromNowhere->SourceNodeGUID = FVornicGUID(0, FGuid(8, 8, 8, 8));
	FromNowhere->TargetNodeGUID = Fed->NodeGUID;
	FromNowhere->TargetInputIndex = 1;
	Graph.Events->AddDynamicConnection(FromNowhere);
	Graph.Connect(Start, 0, Fed, 9);
	// A node with an execution input nobody feeds.
	UVornicDynamicResponseDoThen* Unfed = Graph.Node<UVornicDynamicResponseDoThen>(EDynamicNodeKind::Response, {{EType::eExecution}}, {{EType::eExecution}});
	Graph.SetUp();

	EXPECT_TRUE(Broken->bHasInvalidInputPort);
	EXPECT_FALSE(Broken->bDynamicityPassDone);
	EXPECT_TRUE(Graph.Events->DynamicConnections.Contains(ToNowhere)) << "registered, feeding nothing";
	EXPECT_TRUE(Fed->InputPorts[1]->bConnected);
	EXPECT_EQ(Fed->InputPorts[1]->Dynamicity, EPortDynamicity::Invalid);

	FFirings BrokenRuns(Broken, 0), UnfedRuns(Unfed, 0), FedRuns(Fed, 0);
	Start->TriggerWithValues({});
	EXPECT_EQ(BrokenRuns.Num() + UnfedRuns.Num() + FedRuns.Num(), 0);
}

TEST(EventGraphPasses, ACycleReportsInvalidWithoutACrash)
{
	// Each table row is a ring of pass-through nodes; every input on the ring ends Invalid.
	for (const int32 RingSize : {1, 2, 3})
	{
		FGraphWorld Graph;
		TArray<UVornicDynamicNode*> Ring;
		for (int32 Index = 0; Index < RingSize; ++Index)
		{
			Ring.Add(Graph.Node<UVornicDynamicOperatorAdd>(EDynamicNodeKind::Operator, {{EType::eNumber}, {EType::eNumber, Num(1)}}, {{EType::eNumber}}));
		}
		for (int32 Index = 0; Index < RingSize; ++Index)
		{
			Graph.Connect(Ring[Index], 0, Ring[(Index + 1) % RingSize], 0);
		}
		UVornicDynamicNode* Reader = Graph.Node<UVornicDynamicNode>(EDynamicNodeKind::Source, {{EType::eNumber}}, {});
		Graph.Connect(Ring[0], 0, Reader, 0);
		Graph.SetUp();
		for (UVornicDynamicNode* Each : Ring)
		{
			EXPECT_EQ(Each->InputPorts[0]->Dynamicity, EPortDynamicity::Invalid) << RingSize;
			EXPECT_EQ(Each->OutputPorts[0]->Dynamicity, EPortDynamicity::Invalid) << RingSize;
			EXPECT_TRUE(Each->bDynamicityPassDone);
		}
		EXPECT_EQ(Reader->InputPorts[0]->Dynamicity, EPortDynamicity::Invalid) << RingSize;
		EXPECT_FALSE(Ring[0]->GetOutputPortDynamicData(0, MakeShared<FVornicExecutionContext, ESPMode::ThreadSafe>()));
	}
}

TEST(EventGraphPasses, TheLastConnectionIntoAnInputFeedsIt)
{
	FGraphWorld Graph;
	UVornicDynamicNode* First = Graph.Node<UVornicSourceDynamicNode>(EDynamicNodeKind::Source, {}, {{EType::eNumber, EPortDataSource::None, -1, Num(1)}});
	UVornicDynamicNode* Second = Graph.Node<UVornicSourceDynamicNode>(EDynamicNodeKind::Source, {}, {{EType::eNumber, EPortDataSource::None, -1, Num(2)}});
	UVornicDynamicNode* Target = Graph.Node<UVornicDynamicNode>(EDynamicNodeKind::Source, {{EType::eNumber}}, {});
	Graph.Connect(First, 0, Target, 0);
	Graph.Connect(Second, 0, Target, 0);
	Graph.SetUp();
	EXPECT_EQ(Describe(Target->InputPorts[0]->Data), "2");
}

TEST(EventGraphPasses, RunValuesAreReadFromTheContextOrComputed)
{
	FGraphWorld Graph;
	UVornicDynamicEvent* Start = Graph.Event({EType::eNumber});
	UVornicDynamicNode* Add = Graph.Node<UVornicDynamicOperatorAdd>(EDynamicNodeKind::Operator, {{EType::eNumber}, {EType::eNumber, Num(0.5)}}, {{EType::eNumber}});
	UVornicDynamicNode* Text = Graph.Node<UVornicDynamicNode>(EDynamicNodeKind::Source, {{EType::eString}}, {});
	Graph.Connect(Start, 1, Add, 0);
	Graph.Connect(Add, 0, Text, 0);
	Graph.SetUp();
	ASSERT_EQ(Add->OutputPorts[0]->Dynamicity, EPortDynamicity::Dynamic);

	const FVornicExecutionContextPtr Run = Start->TriggerWithValues({Num(2)});
	ASSERT_TRUE(Run);
	EXPECT_EQ(Describe(Text->GetInputPortDynamicData(0, Run)), "'2.5'") << "computed by the operator, converted at the text input";
	// A node with an entry answers from it, not by computing.
	Run->NodeData.Add(Add->NodeGUID, {Num(10)});
	EXPECT_EQ(Describe(Text->GetInputPortDynamicData(0, Run)), "'10'");
	EXPECT_EQ(Describe(Add->GetOutputPortDynamicData(3, Run)), "none");
	// An input no connection feeds has no per-run value.
	EXPECT_EQ(Describe(Add->GetInputPortDynamicData(1, Run)), "none");
}

TEST(EventGraphPasses, EveryKindMissingItsValuePortsRunsWithoutTouchingThem)
{
	// A diagram may give a node fewer ports than its kind reads: each kind is built with its
	// execution input alone (one execution output, or none), runs, and reads or fires nothing that
	// is not there.
	using FMake = TFunction<UVornicDynamicNode*(FGraphWorld&, TArray<FIn>, TArray<FOut>)>;
	auto Kind = []<typename T>(T*) -> FMake {
		return [](FGraphWorld& Graph, TArray<FIn> Inputs, TArray<FOut> Outputs) -> UVornicDynamicNode* {
			return Graph.Node<T>(EDynamicNodeKind::Response, MoveTemp(Inputs), MoveTemp(Outputs));
		};
	};
	const TArray<FMake> Kinds = {Kind((UVornicDynamicResponseBranch*)nullptr), Kind((UVornicDynamicResponseBranchOnExpression*)nullptr),
		Kind((UVornicDynamicResponseDoThen*)nullptr), Kind((UVornicDynamicResponseDelay*)nullptr), Kind((UVornicDynamicResponseLoop*)nullptr),
		Kind((UVornicDynamicResponseSetCloudAttribute*)nullptr), Kind((UVornicDynamicResponseGetCloudAttribute*)nullptr),
		Kind((UVornicDynamicResponseAttachToHand*)nullptr), Kind((UVornicDynamicResponseAttachSequenceToHand*)nullptr),
		Kind((UVornicDynamicResponseValidAiKey*)nullptr), Kind((UVornicDynamicResponseAiAgentStopListenWithText*)nullptr),
		Kind((UVornicDynamicResponseReport*)nullptr), Kind((UVornicDynamicResponseReportScore*)nullptr),
		Kind((UVornicDynamicResponseScript*)nullptr)};
	for (const bool bWithOutput : {true, false})
	{
		FGraphWorld Graph;
		UVornicDynamicEvent* Start = Graph.Event();
		for (const FMake& Make : Kinds)
		{
			UVornicDynamicNode* Node = Make(Graph, {{EType::eExecution}}, bWithOutput ? TArray<FOut>{{EType::eExecution}} : TArray<FOut>{});
			Graph.Connect(Start, 0, Node, 0);
		}
		// A condition that steers to the second output, which this branch lacks.
		UVornicDynamicResponseBranch* Branch = Graph.Node<UVornicDynamicResponseBranch>(EDynamicNodeKind::Response,
			{{EType::eExecution}, {EType::eBoolean, Bool(false)}}, {{EType::eExecution}});
		Graph.Connect(Start, 0, Branch, 0);
		Graph.SetUp();
		FFirings BranchRuns(Branch, 0);
		Start->TriggerWithValues({});
		Graph.World.TickFor(1.0f);
		EXPECT_EQ(BranchRuns.Num(), 0);
	}
}
