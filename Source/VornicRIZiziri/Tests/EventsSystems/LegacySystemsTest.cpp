// Legacy event-response systems in a standalone scene: events fire their systems, responses run in
// order and report completion to "response executed" events, triggers do not re-enter, template
// groups are instanced per query result, and records that name nothing load and run nothing.
#include "LogicTestWorld.h"

#include "Characters/VornicCommonCharacter.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventVoiceCommand.h"
#include "EventsSystems/VornicEvent.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicEventResponseSystem.h"
#include "EventsSystems/VornicLogicContext.h"
#include "EventsSystems/VornicResponse.h"
#include "EventsSystems/VornicResponseReport.h"
#include "EventsSystems/VornicTemplateDublicationContext.h"
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "Managers/VornicQueryManager.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "UnLua.h"

#include <lua.hpp>

using namespace VornicLogicTests;

namespace
{
	class LegacySystems : public FLogicTest
	{
	protected:
		void SetUp() override
		{
			FLogicTest::SetUp();
			RunLua(TEXT("log = ''"));
		}
	};

	// The class that declares a key field, from a pointer to that field.
	template <typename T>
	struct TLegacyKeyOwner;
	template <typename C>
	struct TLegacyKeyOwner<FVornicGUID C::*>
	{
		using Type = C;
	};
}

TEST_F(LegacySystems, ResponsesRunInOrderAndCompletionsChainSystems)
{
	UVornicEventGrabStart* Grab = Event<UVornicEventGrabStart>();
	AVornicTransformNode* Box = Spawn(TEXT("Box"));
	AVornicTransformNode* Other = Spawn(TEXT("Other"));
	Grab->NodeGUID = Box->GetEntityGuid();
	UVornicResponseShowHide* Hide = Response<UVornicResponseShowHide>();
	Hide->NodeGUID = Box->GetEntityGuid();
	UVornicResponseDelay* Wait = Response<UVornicResponseDelay>();
	Wait->Duration = 2.0;
	UVornicResponseCheckExpression* Never = Response<UVornicResponseCheckExpression>();
	System(Grab, {Append(TEXT("A")), Hide, Append(TEXT("B")), Wait, Never, Append(TEXT("C"))});
	// Chained systems: two after the hide (at once, each told), one after the delay (2 s later),
	// one after a check whose expression is empty (never).
	System(After(Hide), {Append(TEXT("h"))});
	System(After(Hide), {Append(TEXT("i"))});
	System(After(Wait), {Append(TEXT("w"))});
	System(After(Never), {Append(TEXT("n"))});
	Events->SetUpEventResponseSystems();
	Events->SetUpTemplateEventResponseSystems();

	// Grabs of another node fire nothing.
	AVornicEventManager::BroadcastGrab(Other, nullptr, true);
	EXPECT_EQ(Log(), TEXT(""));
	AVornicEventManager::BroadcastGrab(Box, nullptr, true);
	EXPECT_EQ(Log(), TEXT("AhiBC"));
	EXPECT_FALSE(Box->IsVisible(false));
	World->TickFor(1.9f);
	EXPECT_EQ(Log(), TEXT("AhiBC"));
	World->TickFor(0.2f);
	EXPECT_EQ(Log(), TEXT("AhiBCw"));
	// A release is not a grab.
	AVornicEventManager::BroadcastGrab(Box, nullptr, false);
	World->TickFor(3.0f);
	EXPECT_EQ(Log(), TEXT("AhiBCw"));
}

TEST_F(LegacySystems, TriggersDoNotReenterAndDisabledSystemsIgnoreTheirEvents)
{
	AVornicTransformNode* Box = Spawn(TEXT("Box"));
	UVornicResponseShowHide* Show = Response<UVornicResponseShowHide>();
	Show->NodeGUID = Box->GetEntityGuid();
	Show->bShow = true;
	// The system's own event watches its first response: its trigger fires again while it runs.
	UVornicEventResponseSystem* Loop = System(After(Show), {Show, Append(TEXT("x"))});
	UVornicEventGrabStart* Grab = Event<UVornicEventGrabStart>();
	Grab->NodeGUID = Box->GetEntityGuid();
	UVornicEventResponseSystem* Off = System(Grab, {Append(TEXT("o"))}, false);
	Events->SetUpEventResponseSystems();

	Loop->TriggerSystem();
	EXPECT_EQ(Log(), TEXT("x"));
	// A disabled system's event is set up but never enabled; the system ignores what fires.
	EXPECT_TRUE(Grab->bServerSetUp);
	EXPECT_FALSE(Grab->IsEnabled());
	Off->TriggerSystem();
	EXPECT_EQ(Log(), TEXT("x"));
	Off->SetEnabled(true);
	EXPECT_TRUE(Grab->IsEnabled());
	AVornicEventManager::BroadcastGrab(Box, nullptr, true);
	EXPECT_EQ(Log(), TEXT("xo"));
	Off->SetEnabled(false);
	Off->SetEnabled(false);
	EXPECT_FALSE(Grab->IsEnabled());
	AVornicEventManager::BroadcastGrab(Box, nullptr, true);
	EXPECT_EQ(Log(), TEXT("xo"));
}

// A node-triggered event keeps the node triggerable only while it is enabled, with one placeholder
// action made on its first enabling, and fires on the node's own end of interaction.
TEST_F(LegacySystems, NodeTriggeredEventsHoldThePlaceholderActionWhileEnabled)
{
	AVornicTransformNode* Box = Spawn(TEXT("Box"));
	UVornicEventNodeTriggered* Triggered = Event<UVornicEventNodeTriggered>();
	Triggered->NodeGUID = Box->GetEntityGuid();
	System(Triggered, {Append(TEXT("t"))});
	Events->SetUpEventResponseSystems();
	ASSERT_TRUE(Triggered->IsEnabled());
	EXPECT_NE(Box->GetInteractionComponent(TriggerChannel::Channel1), nullptr);
	UVornicActionSceneStateComponent* const Placeholder = Triggered->TriggerActionComponent;
	ASSERT_NE(Placeholder, nullptr);

	const FInteractionPropagationParamaters Params{};
	Box->OnNodeInteractionEnded.Broadcast(Box, Params);
	EXPECT_EQ(Log(), TEXT("t"));

	Triggered->SetEnabled(false);
	EXPECT_EQ(Box->GetInteractionComponent(TriggerChannel::Channel1), nullptr);
	Box->OnNodeInteractionEnded.Broadcast(Box, Params);
	EXPECT_EQ(Log(), TEXT("t"));

	Triggered->SetEnabled(true);
	EXPECT_EQ(Triggered->TriggerActionComponent, Placeholder);
	EXPECT_NE(Box->GetInteractionComponent(TriggerChannel::Channel1), nullptr);
	Box->OnNodeInteractionEnded.Broadcast(Box, Params);
	EXPECT_EQ(Log(), TEXT("tt"));
}

// A variable condition fires on each change from false to true: once from the set-up when it
// already holds, then only after it was false in between. Its clone reads the instance's variables.
TEST_F(LegacySystems, VariableConditionsFireWhenTheyBecomeTrue)
{
	UEventsVariable* Score = Variable(TEXT("Score"), EVariableType::INTEGER, TEXT("9"));
	UVornicEventVarConditionChanged* Reached = Event<UVornicEventVarConditionChanged>();
	Reached->Condition = TEXT("Score > 5");
	System(Reached, {Append(TEXT("c"))});
	Events->SetUpEventResponseSystems();
	EXPECT_EQ(Log(), TEXT("c"));

	for (const int32 Value : {10, 1, 3, 7, 8})
	{
		Score->SetIntegerValue(Value);
	}
	EXPECT_EQ(Log(), TEXT("cc"));

	FVornicTemplateDublicationContext Context;
	Context.NameMap.Add(TEXT("Score"), TEXT("Score_4"));
	const UVornicEventVarConditionChanged* Copy = Cast<UVornicEventVarConditionChanged>(Reached->Clone(Context));
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->Condition, TEXT("Score_4 > 5"));
	// The responses' expressions of the instance name its variables too.
	UVornicResponseChangeVariable* Change = Response<UVornicResponseChangeVariable>();
	Change->Value = TEXT("Score + 1");
	UVornicResponseCheckExpression* Check = Response<UVornicResponseCheckExpression>();
	Check->Expression = TEXT("Score == 2");
	const UVornicResponseChangeVariable* ChangeCopy = Cast<UVornicResponseChangeVariable>(Change->Clone(Context));
	const UVornicResponseCheckExpression* CheckCopy = Cast<UVornicResponseCheckExpression>(Check->Clone(Context));
	ASSERT_TRUE(ChangeCopy && CheckCopy);
	EXPECT_EQ(ChangeCopy->Value, TEXT("Score_4 + 1"));
	EXPECT_EQ(CheckCopy->Expression, TEXT("Score_4 == 2"));
}

// Variable writes by responses land on the next tick, and a response completes only once its
// write is visible; attribute reads convert the text by the variable's type.
TEST_F(LegacySystems, VariableResponsesWriteOnTheNextTickAndThenComplete)
{
	AVornicTransformNode* Box = Spawn(TEXT("Box"));
	Box->SetNodeAttribute(TEXT("Weight"), TEXT("12.5"));

	UEventsVariable* Count = Variable(TEXT("Steps"), EVariableType::INTEGER, TEXT("4"));
	UVornicResponseChangeVariable* Change = Response<UVornicResponseChangeVariable>();
	Change->VariableGUID = Count->VariableGUID;
	Change->Value = TEXT("Steps + 1");
	int32 SeenAtCompletion = -1;
	Change->OnResponseFinished.AddLambda([&] { SeenAtCompletion = Count->GetIntegerValue(); });

	struct FRead
	{
		EVariableType Type;
		const TCHAR* Initial;
		const TCHAR* Attribute;
		const TCHAR* Expected;
	};
	const FRead Reads[] = {
		{EVariableType::NUMBER, TEXT("1"), TEXT("Weight"), TEXT("12.5")},
		{EVariableType::INTEGER, TEXT("1"), TEXT("Weight"), TEXT("12")},
		{EVariableType::STRING, TEXT("x"), TEXT("Weight"), TEXT("12.5")},
		{EVariableType::BOOL, TEXT("true"), TEXT("Weight"), TEXT("true")},
		{EVariableType::TIME, TEXT("7"), TEXT("Weight"), nullptr},  // keeps the set-up stamp
		{EVariableType::NUMBER, TEXT("3"), TEXT("Missing"), TEXT("0.0")},
	};
	TArray<UVornicResponse*> Responses{Change};
	TArray<UEventsVariable*> Targets;
	int32 Completed = 0;
	for (const FRead& Read : Reads)
	{
		UEventsVariable* Target = Variable(*FString::Printf(TEXT("Read%d"), Targets.Num()), Read.Type, Read.Initial);
		UVornicResponseAccessAttributeValue* Get = Response<UVornicResponseAccessAttributeValue>();
		Get->NodeGUID = Box->GetEntityGuid();
		Get->AttributeName = Read.Attribute;
		Get->VariableGUID = Target->VariableGUID;
		Get->OnResponseFinished.AddLambda([&Completed] { ++Completed; });
		Responses.Add(Get);
		Targets.Add(Target);
	}
	// A write of a NUMBER variable's text into an attribute happens at once.
	UEventsVariable* Speed = Variable(TEXT("Speed"), EVariableType::NUMBER, TEXT("1.5"));
	UVornicResponseAccessAttributeValue* Set = Response<UVornicResponseAccessAttributeValue>();
	Set->Operation = 1;
	Set->NodeGUID = Box->GetEntityGuid();
	Set->AttributeName = TEXT("Speed");
	Set->VariableGUID = Speed->VariableGUID;
	Responses.Add(Set);
	UVornicEventResponseSystem* Writes = System(nullptr, Responses);
	Events->SetUpEventResponseSystems();

	TArray<FString> Before;
	for (const UEventsVariable* Target : Targets)
	{
		Before.Add(Target->ValueToString());
	}
	Writes->TriggerSystem();
	EXPECT_EQ(Box->GetNodeAttribute(TEXT("Speed")), TEXT("1.5"));
	EXPECT_EQ(Count->GetIntegerValue(), 4);
	EXPECT_EQ(SeenAtCompletion, -1);
	EXPECT_EQ(Completed, 0);
	World->Tick();
	EXPECT_EQ(Count->GetIntegerValue(), 5);
	EXPECT_EQ(SeenAtCompletion, 5);
	EXPECT_EQ(Completed, UE_ARRAY_COUNT(Reads));
	for (int32 Index = 0; Index < Targets.Num(); ++Index)
	{
		EXPECT_EQ(Targets[Index]->ValueToString(), Reads[Index].Expected ? FString(Reads[Index].Expected) : Before[Index]) << Index;
	}
}

// Positions in variables are metres with the X axis turned round; engine positions are centimetres.
TEST_F(LegacySystems, SetPositionReadsAndMovesTheVisualCentreInMetres)
{
	AVornicTransformNode* Box = Spawn(TEXT("Box"));
	UEventsVariable* X = Variable(TEXT("X"), EVariableType::NUMBER, TEXT("0"));
	UEventsVariable* Y = Variable(TEXT("Y"), EVariableType::NUMBER, TEXT("0"));
	UEventsVariable* Z = Variable(TEXT("Z"), EVariableType::NUMBER, TEXT("0"));
	UVornicResponseSetPosition* Get = Response<UVornicResponseSetPosition>();
	Get->Direction = 1;
	Get->NodeGUID = Box->GetEntityGuid();
	Get->XVariableGUID = X->VariableGUID;
	Get->YVariableGUID = Y->VariableGUID;
	Get->ZVariableGUID = Z->VariableGUID;
	int32 Read = 0;
	Get->OnResponseFinished.AddLambda([&Read] { ++Read; });
	UVornicEventResponseSystem* Reading = System(nullptr, {Get});
	// Only Z is given: X and Y of the node stay.
	UVornicResponseSetPosition* Lift = Response<UVornicResponseSetPosition>();
	Lift->NodeGUID = Box->GetEntityGuid();
	Lift->ZVariableGUID = Z->VariableGUID;
	UVornicEventResponseSystem* Lifting = System(nullptr, {Lift});
	Events->SetUpEventResponseSystems();

	// The set-up of a set response made the node movable.
	Box->SetNodeTransform_Internal(FTransform(FVector(250.0, -100.0, 50.0)), false, false);
	Reading->TriggerSystem();
	World->TickFor(0.1f);
	EXPECT_EQ(Read, 1);
	EXPECT_DOUBLE_EQ(X->GetNumberValue(), -2.5);
	EXPECT_DOUBLE_EQ(Y->GetNumberValue(), -1.0);
	EXPECT_DOUBLE_EQ(Z->GetNumberValue(), 0.5);

	Z->SetNumberValue(3.0);
	Lifting->TriggerSystem();
	EXPECT_TRUE(Box->GetActorLocation().Equals(FVector(250.0, -100.0, 300.0), 1e-3)) << TCHAR_TO_UTF8(*Box->GetActorLocation().ToString());
}

TEST_F(LegacySystems, GripEventsChooseTheirNotificationByHandAndState)
{
	struct FCase
	{
		const TCHAR* Hand;
		EVornicGripState State;
		FVornicControllerEvent AVornicViewerGameState::* Fires;
	};
	const FCase Cases[] = {
		{TEXT("left"), EVornicGripState::ePressed, &AVornicViewerGameState::LeftGripPressed},
		{TEXT("Right"), EVornicGripState::eReleased, &AVornicViewerGameState::RightGripReleased},
		{TEXT("BOTH"), EVornicGripState::ePressed, &AVornicViewerGameState::GripPressed},
		{TEXT("Both"), EVornicGripState::eReleased, &AVornicViewerGameState::GripReleased},
		{TEXT("Middle"), EVornicGripState::ePressed, nullptr},
	};
	FVornicControllerEvent AVornicViewerGameState::* const All[] = {&AVornicViewerGameState::LeftGripPressed,
		&AVornicViewerGameState::LeftGripReleased, &AVornicViewerGameState::RightGripPressed, &AVornicViewerGameState::RightGripReleased,
		&AVornicViewerGameState::GripPressed, &AVornicViewerGameState::GripReleased};
	AVornicViewerGameState* State = World->GameState;
	for (const FCase& Case : Cases)
	{
		UVornicEventGripPressed* Grip = Event<UVornicEventGripPressed>();
		Grip->ControllerHand = Case.Hand;
		Grip->GripState = Case.State;
		int32 Fired = 0;
		Grip->OnEventTriggered.BindLambda([&] { ++Fired; });
		Grip->SetEnabled(true);
		for (FVornicControllerEvent AVornicViewerGameState::* Notification : All)
		{
			(State->*Notification).Broadcast(nullptr);
			EXPECT_EQ(Fired, Notification == Case.Fires ? 1 : 0) << TCHAR_TO_UTF8(Case.Hand);
			Fired = 0;
		}
		Grip->SetEnabled(false);
		if (Case.Fires)
		{
			(State->*Case.Fires).Broadcast(nullptr);
			EXPECT_EQ(Fired, 0) << TCHAR_TO_UTF8(Case.Hand);
		}
	}
}

TEST_F(LegacySystems, HandEventsCountHandPartsInTheAreaSubtree)
{
	AVornicTransformNode* Area = Spawn(TEXT("Area"));
	AVornicTransformNode* Child = Spawn(TEXT("Child"), Area);
	AVornicTransformNode* Grandchild = Spawn(TEXT("Grandchild"), Child);
	AVornicTransformNode* Sibling = Spawn(TEXT("Sibling"));
	auto Make = [&](bool bLeave, int32& Fired) {
		UVornicEventHandEnteredObject* Hand = Event<UVornicEventHandEnteredObject>();
		Hand->AreaNodeGUID = Area->GetEntityGuid();
		Hand->HandMask = 0b0110;
		Hand->bIsLeave = bLeave;
		Hand->OnEventTriggered.BindLambda([&Fired] { ++Fired; });
		Hand->Setup();
		Hand->SetEnabled(true);
		return Hand;
	};
	int32 Entered = 0;
	int32 Left = 0;
	Make(false, Entered);
	UVornicEventHandEnteredObject* Leave = Make(true, Left);
	FVornicHandNodeOverlap& Begin = World->GameState->OnHandEnterNode;
	FVornicHandNodeOverlap& End = World->GameState->OnHandLeaveNode;

	// Outside the subtree or outside the mask: nothing.
	Begin.Broadcast(0b0010, Sibling, nullptr);
	Begin.Broadcast(0b1000, Grandchild, nullptr);
	EXPECT_EQ(Entered, 0);
	// Two counted parts enter one after the other: one enter; the leave waits for both.
	Begin.Broadcast(0b0010, Grandchild, nullptr);
	Begin.Broadcast(0b0100, Area, nullptr);
	EXPECT_EQ(Entered, 1);
	End.Broadcast(0b0010, Grandchild, nullptr);
	EXPECT_EQ(Left, 0);
	End.Broadcast(0b0100, Child, nullptr);
	EXPECT_EQ(Left, 1);
	// An end for a part that was never counted: the count is zero already, nothing fires.
	End.Broadcast(0b0100, Child, nullptr);
	EXPECT_EQ(Left, 1);
	// Disabled and enabled again, the count is kept.
	Begin.Broadcast(0b0010, Area, nullptr);
	Leave->SetEnabled(false);
	Leave->SetEnabled(true);
	EXPECT_EQ(Leave->OverlapMask, 0b0010u);
	EXPECT_EQ(Entered, 2);
}

TEST_F(LegacySystems, TemplateGroupsAreInstancedOncePerQueryResult)
{
	TArray<AVornicTransformNode*> Lamps;
	for (const TCHAR* Name : {TEXT("Lamp1"), TEXT("Lamp2"), TEXT("Lamp3")})
	{
		Lamps.Add(Spawn(Name, Root));
	}
	Spawn(TEXT("Chair"), Root);
	auto Leaf = MakeShared<FSceneNodeQueryClause>();
	Leaf->QueryType = EQueryClauseQueryType::Name;
	// As the reader keeps it: the verb's code.
	Leaf->ClauseData.Add(TEXT("Verb"), FVariant(uint8(QueryVerbType::BeginsWith)));
	Leaf->ClauseData.Add(TEXT("Value"), FVariant(FString(TEXT("Lamp"))));
	auto Query = MakeShared<FVornicSceneNodeQuery>();
	Query->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Query->RootClause = Leaf;
	UVornicQueryManager* Queries = World->GameState->VornicQueryManagerInstance;
	Queries->AddQuery(Query);
	Queries->TraverseDocument(Root);
	{
		TArray<AVornicTransformNode*> All;
		AVornicTransformNode::GetRecursiveChildren(Root, All, false);
		EXPECT_EQ(All.Num(), 5);

	}
	ASSERT_EQ(Queries->GetQueryResults(Query->GetEntityGuid()).Num(), 3);

	auto Group = MakeShared<FEventResponseSystemGroup>();
	Group->GroupGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
	Group->bIsTemplate = true;
	Group->QueryGUID = Query->GetEntityGuid();
	Events->AddGroup(Group);
	// The template watches the query node itself; every instance watches its own lamp.
	UVornicEventGrabStart* Grab = Event<UVornicEventGrabStart>();
	Grab->NodeGUID = Query->GetEntityGuid();
	UVornicResponseShowHide* Hide = Response<UVornicResponseShowHide>();
	Hide->NodeGUID = Query->GetEntityGuid();
	UVornicResponseQuiz* Quiz = Response<UVornicResponseQuiz>();
	// The first system switches off the second, which is cloned after it.
	UVornicResponseChangeSystemState* Switch = Response<UVornicResponseChangeSystemState>();
	Switch->bEnable = false;
	UVornicEventResponseSystem* First = System(Grab, {Hide, Quiz, Switch}, true, Group->GroupGUID);
	UVornicEventResponseSystem* Second = System(After(Hide), {Append(TEXT("!"))}, true, Group->GroupGUID);
	Switch->SystemGUID = Second->SystemGuid;
	ASSERT_TRUE(First->bIsTemplate && Second->bIsTemplate);

	const int32 Counter = FVornicTemplateDublicationContext::Counter;
	Events->SetUpEventResponseSystems();
	Events->SetUpTemplateEventResponseSystems();
	EXPECT_EQ(FVornicTemplateDublicationContext::Counter, Counter + 3);
	ASSERT_EQ(Events->EventSystems.Num(), 2 + 6);
	TSet<FString> InstanceKeys;
	for (int32 Index = 2; Index < Events->EventSystems.Num(); ++Index)
	{
		const UVornicEventResponseSystem* Clone = Events->EventSystems[Index];
		EXPECT_TRUE(Clone->bIsTemplateInstance);
		EXPECT_FALSE(Clone->bIsTemplate);
		EXPECT_EQ(Clone->SystemEvent->SystemKey, VornicLogic::KeyText(Clone->TemplateSystemGuid));
		InstanceKeys.Add(Clone->SystemEvent->InstanceKey);
		for (const UVornicResponse* Response : Clone->SystemResponses)
		{
			EXPECT_FALSE(Response->IsA<UVornicResponseQuiz>());
			EXPECT_EQ(Response->ResponseGUID.PackageID, 0);
			EXPECT_EQ(Events->GetResponse(Response->ResponseGUID), Response);
		}
	}
	EXPECT_EQ(InstanceKeys.Num(), 3);
	// The template itself never runs; each instance reacts to its own lamp, and its chained system
	// follows the instance's own copy of the hide.
	AVornicEventManager::BroadcastGrab(Lamps[1], nullptr, true);
	EXPECT_FALSE(Lamps[1]->IsVisible(false));
	EXPECT_TRUE(Lamps[0]->IsVisible(false));
	EXPECT_EQ(Log(), TEXT("!"));
	// The switch turned off the copy of its own instance, not the template nor the other copies.
	for (int32 Index = 2; Index < Events->EventSystems.Num(); ++Index)
	{
		const UVornicEventResponseSystem* Clone = Events->EventSystems[Index];
		if (Clone->TemplateSystemGuid == Second->SystemGuid)
		{
			EXPECT_EQ(Clone->bEnabled, Clone->InstanceKey != Lamps[1]->GetEntityGuid()) << Index;
		}
	}
	EXPECT_TRUE(Second->bEnabled);

	// Every result is instanced already: nothing more is made.
	Events->SetUpTemplateEventResponseSystems();
	EXPECT_EQ(Events->EventSystems.Num(), 8);
	EXPECT_EQ(FVornicTemplateDublicationContext::Counter, Counter + 3);
}

TEST_F(LegacySystems, RecordsThatNameNothingLoadAndRunNothing)
{
	// No event, unresolved nodes, sequences, states and variables.
	UVornicResponseShowHide* Hide = Response<UVornicResponseShowHide>();
	Hide->NodeGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
	UVornicResponseSetPosition* Move = Response<UVornicResponseSetPosition>();
	Move->NodeGUID = FVornicGUID::Generate(4);
	UVornicResponsePlaySequence* Play = Response<UVornicResponsePlaySequence>();
	Play->SequenceGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
	UVornicResponseApplySceneState* Apply = Response<UVornicResponseApplySceneState>();
	UVornicResponseChangeSystemState* Switch = Response<UVornicResponseChangeSystemState>();
	UVornicResponseAccessAttributeValue* Attribute = Response<UVornicResponseAccessAttributeValue>();
	UVornicResponseChangeVariable* Change = Response<UVornicResponseChangeVariable>();
	UVornicResponseMessageBox* Box = Response<UVornicResponseMessageBox>();
	UVornicEventResponseSystem* Empty = System(nullptr, {Hide, Move, Play, Apply, Switch, Attribute, Change, Box, nullptr});
	UVornicEventSceneStateApplied* State = Event<UVornicEventSceneStateApplied>();
	State->SceneStateGUID = FVornicGUID::Generate(7);
	UVornicEventLeave* Leave = Event<UVornicEventLeave>();
	Leave->AreaNodeGUID = FVornicGUID::PlayerGUID;
	Leave->MovingNodeGUID = FVornicGUID::PlayerGUID;
	UVornicEventOnAnyVoice* Voice = Event<UVornicEventOnAnyVoice>();
	UVornicEventPreQuestion* Question = Event<UVornicEventPreQuestion>();
	Question->QuizNodeGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
	System(State, {});
	System(Leave, {});
	System(Voice, {Append(TEXT("v"))});
	System(Question, {});
	Events->SetUpEventResponseSystems();

	int32 Finished = 0;
	for (UVornicResponse* Response : TArray<UVornicResponse*>{Hide, Box})
	{
		Response->OnResponseFinished.AddLambda([&] { ++Finished; });
	}
	Move->OnResponseFinished.AddLambda([&] { Finished += 100; });
	Empty->TriggerSystem();
	World->TickFor(0.5f);
	// "After the run" kinds complete even without a target; set-position without a node does not.
	EXPECT_EQ(Finished, 2);
	EXPECT_TRUE(Leave->AreaComponents.IsEmpty());
	// An any-voice event without a variable still fires.
	World->GameState->OnAnyVoiceRecognized.Broadcast(TEXT("hello"), nullptr);
	EXPECT_EQ(Log(), TEXT("v"));
}

// Node in an area: every begin of an overlap between the area's parts and the moving node (or a
// part of it) counts, every end takes back one; the enter event fires on the first and the leave
// event on the last. Overlaps of other nodes do not count.
TEST_F(LegacySystems, AreaOverlapsAreCountedPairByPair)
{
	RunLua(TEXT("log = ''"));
	AVornicTransformNode* Area = Spawn(TEXT("Area"));
	AVornic3DObjectNode* Wall = Spawn<AVornic3DObjectNode>(TEXT("Wall"), Area);
	AVornic3DObjectNode* Floor = Spawn<AVornic3DObjectNode>(TEXT("Floor"), Area);
	AVornic3DObjectNode* Cart = Spawn<AVornic3DObjectNode>(TEXT("Cart"));
	AVornic3DObjectNode* Wheel = Spawn<AVornic3DObjectNode>(TEXT("Wheel"), Cart);
	AVornic3DObjectNode* Stranger = Spawn<AVornic3DObjectNode>(TEXT("Stranger"));
	UVornicEventEnter* Enter = Event<UVornicEventEnter>();
	UVornicEventLeave* Leave = Event<UVornicEventLeave>();
	for (UVornicEventAreaBase* Each : TArray<UVornicEventAreaBase*>{Enter, Leave})
	{
		Each->AreaNodeGUID = Area->GetEntityGuid();
		Each->MovingNodeGUID = Cart->GetEntityGuid();
	}
	System(Enter, {Append(TEXT("e"))});
	System(Leave, {Append(TEXT("l"))});
	Events->SetUpEventResponseSystems();
	UPrimitiveComponent* WallMesh = Wall->GetMeshComponent();
	UPrimitiveComponent* FloorMesh = Floor->GetMeshComponent();
	ASSERT_TRUE(WallMesh && FloorMesh);
	const auto Begin = [&](UPrimitiveComponent* Part, AActor* Other) {
		for (UVornicEventAreaBase* Each : TArray<UVornicEventAreaBase*>{Enter, Leave})
		{
			Each->OnStartOverlap(Part, Other, nullptr, 0, false, FHitResult());
		}
		World->Tick();
	};
	const auto End = [&](UPrimitiveComponent* Part, AActor* Other) {
		for (UVornicEventAreaBase* Each : TArray<UVornicEventAreaBase*>{Enter, Leave})
		{
			Each->OnEndOverlap(Part, Other, nullptr, 0);
		}
		World->Tick();
	};

	// Two parts of the area touch the cart: one entry; the leave waits for both to end.
	Begin(WallMesh, Cart);
	Begin(FloorMesh, Wheel);
	Begin(WallMesh, Stranger);
	EXPECT_EQ(Log(), TEXT("e"));
	End(WallMesh, Cart);
	EXPECT_EQ(Log(), TEXT("e"));
	End(FloorMesh, Wheel);
	EXPECT_EQ(Log(), TEXT("el"));
	End(WallMesh, Stranger);
	EXPECT_EQ(Log(), TEXT("el"));

	// Two begins of the same pair need two ends (one end takes back one begin).
	Begin(WallMesh, Cart);
	Begin(WallMesh, Cart);
	EXPECT_EQ(Log(), TEXT("ele"));
	End(WallMesh, Cart);
	EXPECT_EQ(Log(), TEXT("ele"));
	End(WallMesh, Cart);
	EXPECT_EQ(Log(), TEXT("elel"));
	// An end with no begin before it fires nothing.
	End(WallMesh, Cart);
	EXPECT_EQ(Log(), TEXT("elel"));
}

// Players in an area: the enter event fires for the first character in and the leave event for the
// last one out; a character whose user may not interact counts neither way.
TEST_F(LegacySystems, PlayersEnterAnAreaWithTheFirstAndLeaveItWithTheLast)
{
	RunLua(TEXT("log = ''"));
	AVornic3DObjectNode* Yard = Spawn<AVornic3DObjectNode>(TEXT("Yard"));
	UVornicEventEnter* Enter = Event<UVornicEventEnter>();
	UVornicEventLeave* Leave = Event<UVornicEventLeave>();
	for (UVornicEventAreaBase* Each : TArray<UVornicEventAreaBase*>{Enter, Leave})
	{
		Each->AreaNodeGUID = FVornicGUID::PlayerGUID;
		Each->MovingNodeGUID = Yard->GetEntityGuid();
	}
	System(Enter, {Append(TEXT("e"))});
	System(Leave, {Append(TEXT("l"))});
	Events->SetUpEventResponseSystems();
	ASSERT_TRUE(Enter->bPlayerArea);
	const auto Character = [this](AVornicController* User, bool bMayInteract) {
		AVornicCommonCharacter* Made = World->GetWorld()->SpawnActor<AVornicCommonCharacter>(FVector(0, 5000, 0), FRotator::ZeroRotator);
		User->Possess(Made);
		User->ToggleAllInteractions(bMayInteract);
		return Made;
	};
	AVornicCommonCharacter* Ada = Character(World->LocalController, true);
	AVornicCommonCharacter* Bob = Character(World->AddRemotePlayer(TEXT("")), true);
	AVornicCommonCharacter* Locked = Character(World->AddRemotePlayer(TEXT("")), false);
	UPrimitiveComponent* Part = Yard->GetMeshComponent();
	const auto Begin = [&](AActor* Who) {
		for (UVornicEventAreaBase* Each : TArray<UVornicEventAreaBase*>{Enter, Leave})
		{
			Each->OnStartOverlap(Part, Who, nullptr, 0, false, FHitResult());
		}
	};
	const auto End = [&](AActor* Who) {
		for (UVornicEventAreaBase* Each : TArray<UVornicEventAreaBase*>{Enter, Leave})
		{
			Each->OnEndOverlap(Part, Who, nullptr, 0);
		}
	};
	Begin(Ada);
	Begin(Locked);
	Begin(Bob);
	EXPECT_EQ(Log(), TEXT("e"));
	End(Ada);
	End(Locked);
	EXPECT_EQ(Log(), TEXT("e"));
	End(Bob);
	EXPECT_EQ(Log(), TEXT("el"));
	// A node that is no character is nobody.
	Begin(Yard);
	EXPECT_EQ(Log(), TEXT("el"));
}

// An any-voice event writes what was heard into its variable before its responses run; a message-box
// response shows its box on one run and hides it on the next.
TEST_F(LegacySystems, VoiceIsWrittenBeforeTheRunAndMessageBoxesToggle)
{
	RunLua(TEXT("log = ''"));
	UEventsVariable* Heard = Variable(TEXT("Heard"), EVariableType::STRING, TEXT(""));
	UVornicEventOnAnyVoice* Voice = Event<UVornicEventOnAnyVoice>();
	Voice->VariableGUID = Heard->VariableGUID;
	UVornicResponseRunScript* Echo = Response<UVornicResponseRunScript>();
	Echo->Script = TEXT("log = log .. Heard");
	System(Voice, {Echo});
	AVornicTransformNode* Sign = Spawn(TEXT("Sign"));
	UVornicResponseMessageBox* Box = Response<UVornicResponseMessageBox>();
	Box->NodeGUID = Sign->GetEntityGuid();
	Box->Title = TEXT("Notice");
	Box->Body = TEXT("Mind the step");
	UVornicEventResponseSystem* Toggle = System(nullptr, {Box});
	Events->SetUpEventResponseSystems();

	World->GameState->OnAnyVoiceRecognized.Broadcast(TEXT("open the door"), nullptr);
	EXPECT_EQ(Heard->ValueToString(), TEXT("open the door"));
	EXPECT_EQ(Log(), TEXT("open the door"));

	Toggle->TriggerSystem();
	EXPECT_TRUE(Sign->IsMessageBoxShown());
	Toggle->TriggerSystem();
	EXPECT_FALSE(Sign->IsMessageBoxShown());
}

// A moving node that already stands in the area when the leave event is enabled counts as inside,
// so that moving it out fires the leave.
TEST_F(LegacySystems, ANodeInsideTheAreaAtEnablingLeavesItOnce)
{
	RunLua(TEXT("log = ''"));
	AVornic3DObjectNode* Zone = Spawn<AVornic3DObjectNode>(TEXT("Zone"));
	AVornic3DObjectNode* Cart = Spawn<AVornic3DObjectNode>(TEXT("Cart"));
	MakeSolidBox(Zone);
	MakeSolidBox(Cart);
	Cart->SetNodeMobility(EComponentMobility::Movable);
	Cart->SetActorLocation(FVector(5, 0, 0));
	UVornicEventLeave* Leave = Event<UVornicEventLeave>();
	Leave->AreaNodeGUID = Zone->GetEntityGuid();
	Leave->MovingNodeGUID = Cart->GetEntityGuid();
	System(Leave, {Append(TEXT("l"))});
	Events->SetUpEventResponseSystems();
	EXPECT_EQ(Log(), TEXT(""));

	Cart->SetActorLocation(FVector(1000, 0, 0));
	for (UPrimitiveComponent* Part : {Zone->GetCollisionComponent(), Cart->GetCollisionComponent()})
	{
		ASSERT_NE(Part, nullptr);
		Part->UpdateOverlaps();
	}
	World->Tick();
	EXPECT_EQ(Log(), TEXT("l"));
}

// A template instance's event is a new object of the same kind: disabled, with no keys of its own
// yet, and every entity key it names passed through the instance's key map.
TEST_F(LegacySystems, EveryEventKindClonesAsAFreshDisabledCopyWithItsKeysMapped)
{
	const FVornicGUID Old = FVornicGUID::Generate(UVornicData::MainPackageID);
	const FVornicGUID New = FVornicGUID::Generate(UVornicData::MainPackageID);
	FVornicTemplateDublicationContext Context;
	Context.GuidMap.Add(Old, New);

	struct FKind
	{
		UVornicEvent* Source;
		TFunction<FVornicGUID(const UVornicEvent*)> Key;  // empty for kinds that name no entity
	};
	auto Plain = [this](UClass* Class) { return FKind{NewObject<UVornicEvent>(World->GameState, Class), nullptr}; };
	auto Keyed = [this, &Old](auto Member) {
		using FOwner = typename TLegacyKeyOwner<decltype(Member)>::Type;
		return [this, &Old, Member](UClass* Class) {
			UVornicEvent* Made = NewObject<UVornicEvent>(World->GameState, Class);
			static_cast<FOwner*>(Made)->*Member = Old;
			return FKind{Made, [Member](const UVornicEvent* Copy) { return static_cast<const FOwner*>(Copy)->*Member; }};
		};
	};
	const auto Moving = Keyed(&UVornicEventAreaBase::MovingNodeGUID);
	const auto Area = Keyed(&UVornicEventAreaBase::AreaNodeGUID);
	const TPair<UClass*, TFunction<FKind(UClass*)>> Kinds[] = {
		{UVornicEventEnter::StaticClass(), Moving},
		{UVornicEventLeave::StaticClass(), Area},
		{UVornicEventHandEnteredObject::StaticClass(), Keyed(&UVornicEventHandEnteredObject::AreaNodeGUID)},
		{UVornicEventHandEnteredHand::StaticClass(), Plain},
		{UVornicEventGrabStart::StaticClass(), Keyed(&UVornicEventGrabBase::NodeGUID)},
		{UVornicEventGrabEnd::StaticClass(), Keyed(&UVornicEventGrabBase::NodeGUID)},
		{UVornicEventGripPressed::StaticClass(), Plain},
		{UVornicEventNodeTriggered::StaticClass(), Keyed(&UVornicEventNodeTriggered::NodeGUID)},
		{UVornicEventSceneStart::StaticClass(), Plain},
		{UVornicEventSceneStateApplied::StaticClass(), Keyed(&UVornicEventSceneStateApplied::SceneStateGUID)},
		{UVornicEventSequenceEnded::StaticClass(), Keyed(&UVornicEventSequenceEnded::SequenceGUID)},
		{UVornicEventResponseExecuted::StaticClass(), Keyed(&UVornicEventResponseExecuted::ResponseGUID)},
		{UVornicEventVarConditionChanged::StaticClass(), Plain},
		{UVornicEventOnAnyVoice::StaticClass(), Keyed(&UVornicEventOnAnyVoice::VariableGUID)},
		{UVornicEventVoiceCommand::StaticClass(), Keyed(&UVornicEventVoiceCommand::CommandGUID)},
		{UVornicEventPreQuestion::StaticClass(), Keyed(&UVornicEventQuestionBase::QuizNodeGUID)},
		{UVornicEventPostQuestion::StaticClass(), Keyed(&UVornicEventQuestionBase::QuizNodeGUID)},
		{UVornicEventQuizSubmitted::StaticClass(), Keyed(&UVornicEventQuizSubmitted::QuizNodeGUID)},
	};
	for (const TPair<UClass*, TFunction<FKind(UClass*)>>& Kind : Kinds)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Kind.Key->GetName()));
		const FKind Made = Kind.Value(Kind.Key);
		Made.Source->SystemKey = TEXT("template");
		Made.Source->InstanceKey = TEXT("instance");
		Made.Source->bEnabled = true;
		const UVornicEvent* Copy = Made.Source->Clone(Context);
		ASSERT_NE(Copy, nullptr);
		ASSERT_EQ(Copy->GetClass(), Kind.Key);
		EXPECT_NE(Copy, Made.Source);
		EXPECT_FALSE(Copy->bEnabled);
		EXPECT_TRUE(Copy->SystemKey.IsEmpty());
		EXPECT_TRUE(Copy->InstanceKey.IsEmpty());
		EXPECT_FALSE(Copy->OnEventTriggered.IsBound());
		if (Made.Key)
		{
			EXPECT_EQ(Made.Key(Copy), New);
		}
	}
}

// Every response kind but the quiz and the report clones into a fresh response of its own kind under a new key of
// the main package, which the instance's key map records; node keys pass through that map.
TEST_F(LegacySystems, EveryResponseKindClonesUnderAFreshKeyTheInstanceMapRecords)
{
	const FVornicGUID OldNode = FVornicGUID::Generate(UVornicData::MainPackageID);
	const FVornicGUID NewNode = FVornicGUID::Generate(UVornicData::MainPackageID);
	UClass* const Kinds[] = {
		UVornicResponseShowHide::StaticClass(),
		UVornicResponseGlowObject::StaticClass(),
		UVornicResponseUnglowObject::StaticClass(),
		UVornicResponsePointToObject::StaticClass(),
		UVornicResponseRemPointToObject::StaticClass(),
		UVornicResponseSetPosition::StaticClass(),
		UVornicResponseResetOrientation::StaticClass(),
		UVornicResponseSetParent::StaticClass(),
		UVornicResponseResetParent::StaticClass(),
		UVornicResponseTeleportToCamera::StaticClass(),
		UVornicResponseEnablePhysics::StaticClass(),
		UVornicResponseFallDown::StaticClass(),
		UVornicResponseChangeVariable::StaticClass(),
		UVornicResponseAccessAttributeValue::StaticClass(),
		UVornicResponseCheckExpression::StaticClass(),
		UVornicResponseDelay::StaticClass(),
		UVornicResponseRunScript::StaticClass(),
		UVornicResponseApplySceneState::StaticClass(),
		UVornicResponseChangeSystemState::StaticClass(),
		UVornicResponseChangeAction::StaticClass(),
		UVornicResponseChangeGrabState::StaticClass(),
		UVornicResponseChangeGrabbableSequence::StaticClass(),
		UVornicResponseChangeEquipmentStt::StaticClass(),
		UVornicResponsePlaySound::StaticClass(),
		UVornicResponseVideo::StaticClass(),
		UVornicResponseSound::StaticClass(),
		UVornicResponsePlaySequence::StaticClass(),
		UVornicResponseStopSequence::StaticClass(),
		UVornicResponseMessageBox::StaticClass(),
		UVornicResponseVibrateController::StaticClass(),
	};
	for (UClass* Kind : Kinds)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Kind->GetName()));
		FVornicTemplateDublicationContext Context;
		Context.GuidMap.Add(OldNode, NewNode);
		UVornicResponse* Source = NewObject<UVornicResponse>(World->GameState, Kind);
		Source->ResponseGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
		Source->bSetUp = true;
		UVornicNodeResponse* NodeSource = Cast<UVornicNodeResponse>(Source);
		if (NodeSource)
		{
			NodeSource->NodeGUID = OldNode;
		}
		const UVornicResponse* Copy = Source->Clone(Context);
		ASSERT_NE(Copy, nullptr);
		ASSERT_EQ(Copy->GetClass(), Kind);
		EXPECT_EQ(Copy->ResponseGUID.PackageID, 0);
		EXPECT_TRUE(Copy->ResponseGUID.IsValid());
		EXPECT_NE(Copy->ResponseGUID, Source->ResponseGUID);
		EXPECT_EQ(Context.ReplaceGUID(Source->ResponseGUID), Copy->ResponseGUID);
		// Only the glows and the played sound have a half that runs on every machine.
		const bool bClientHalf = Kind == UVornicResponseGlowObject::StaticClass() || Kind == UVornicResponseUnglowObject::StaticClass()
			|| Kind == UVornicResponsePlaySound::StaticClass();
		EXPECT_EQ(Source->bPerformOnClients, bClientHalf);
		EXPECT_EQ(Copy->bPerformOnClients, bClientHalf);
		EXPECT_FALSE(Copy->bSetUp);
		EXPECT_FALSE(Copy->OnResponseFinished.IsBound());
		if (NodeSource)
		{
			EXPECT_EQ(CastChecked<const UVornicNodeResponse>(Copy)->NodeGUID, NewNode);
		}
	}
	// The placement kinds map their other keys and copy their choices.
	{
		FVornicTemplateDublicationContext Context;
		Context.GuidMap.Add(OldNode, NewNode);
		UVornicResponseSetParent* Move = NewObject<UVornicResponseSetParent>(World->GameState);
		Move->ParentGUID = OldNode;
		EXPECT_EQ(CastChecked<UVornicResponseSetParent>(Move->Clone(Context))->ParentGUID, NewNode);
		UVornicResponseTeleportToCamera* Teleport = NewObject<UVornicResponseTeleportToCamera>(World->GameState);
		Teleport->CameraGUID = OldNode;
		EXPECT_EQ(CastChecked<UVornicResponseTeleportToCamera>(Teleport->Clone(Context))->CameraGUID, NewNode);
		UVornicResponseResetOrientation* Up = NewObject<UVornicResponseResetOrientation>(World->GameState);
		Up->OrientationType = EOrientationType::eUP;
		EXPECT_EQ(CastChecked<UVornicResponseResetOrientation>(Up->Clone(Context))->OrientationType, EOrientationType::eUP);
		UVornicResponseEnablePhysics* On = NewObject<UVornicResponseEnablePhysics>(World->GameState);
		On->bEnable = true;
		EXPECT_TRUE(CastChecked<UVornicResponseEnablePhysics>(On->Clone(Context))->bEnable);
	}
	FVornicTemplateDublicationContext Context;
	EXPECT_EQ(NewObject<UVornicResponseQuiz>(World->GameState)->Clone(Context), nullptr);
	EXPECT_EQ(NewObject<UVornicResponseReport>(World->GameState)->Clone(Context), nullptr);
}
