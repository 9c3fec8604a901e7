// Legacy event-response systems in a standalone scene: events fire their systems, responses run in
// order and report completion to "response executed" events, triggers do not re-enter, template
// groups are instanced per query result, and records that name nothing load and run nothing.
#include "LogicTestWorld.h"

#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEvent.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicEventResponseSystem.h"
#include "EventsSystems/VornicLogicContext.h"
#include "EventsSystems/VornicResponse.h"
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
	// Chained systems: one after the hide (at once), one after the delay (2 s later), one after a
	// check whose expression is empty (never).
	System(After(Hide), {Append(TEXT("h"))});
	System(After(Wait), {Append(TEXT("w"))});
	System(After(Never), {Append(TEXT("n"))});
	Events->SetUpEventResponseSystems();
	Events->SetUpTemplateEventResponseSystems();

	// Grabs of another node fire nothing.
	AVornicEventManager::BroadcastGrab(Other, nullptr, true);
	EXPECT_EQ(Log(), TEXT(""));
	AVornicEventManager::BroadcastGrab(Box, nullptr, true);
	EXPECT_EQ(Log(), TEXT("AhBC"));
	EXPECT_FALSE(Box->IsVisible(false));
	World->TickFor(1.9f);
	EXPECT_EQ(Log(), TEXT("AhBC"));
	World->TickFor(0.2f);
	EXPECT_EQ(Log(), TEXT("AhBCw"));
	// A release is not a grab.
	AVornicEventManager::BroadcastGrab(Box, nullptr, false);
	World->TickFor(3.0f);
	EXPECT_EQ(Log(), TEXT("AhBCw"));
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
	FVornicHandNodeOverlap& Begin = World->GameState->OnHandNodeOverlapBegin;
	FVornicHandNodeOverlap& End = World->GameState->OnHandNodeOverlapEnd;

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
	UVornicEventResponseSystem* First = System(Grab, {Hide, Quiz}, true, Group->GroupGUID);
	UVornicEventResponseSystem* Second = System(After(Hide), {Append(TEXT("!"))}, true, Group->GroupGUID);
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
