// The multi-action's walks over its sub-actions, its cursor restored from a room, its copies, and the
// playback actions: toggling a named sequence, playing and stopping the package's main animation.
#include "../SceneNodes/NodeTestWorld.h"

#include "Actions/VornicActionMediaComponents.h"
#include "Actions/VornicActionMessageComponents.h"
#include "Actions/VornicActionMultiActionComponent.h"
#include "GUI/SceneUI/VornicMessageBoxGUIActor.h"
#include "Managers/VornicCollabSceneSession.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "UObject/Package.h"

using namespace VornicNodeTests;

// Drives the multi-action and the playback actions through the propagation calls a viewer's tap
// would make, and reads the outcome from message boxes, highlights and sequence state. For the
// multi-action, MakeMulti builds a node with message boxes as sub-actions, Trigger fires one end
// of interaction and reports which boxes changed, and Walk chains such triggers into an order of
// indices. Boxes ties the helpers together: it belongs to the multi-action made last, so a
// multi-action has to be triggered before the next one is made. The sequence and main-animation
// tests share just the fixture's world and package and build their own actions.
class MultiAction : public FNodeTest
{
protected:
	// A multi-action on a node with Num message-box sub-actions.
	UVornicActionMultiActionComponent* MakeMulti(int32 Num, EMultiActionTriggeringMode Mode, int32 Index = 0)
	{
		AVornicTransformNode* Node = Spawn(TEXT("Panel"));
		auto* Multi = NewObject<UVornicActionMultiActionComponent>(Node);
		Multi->SetChannel(TriggerChannel::Channel1);
		Multi->SetTriggeringMode(Mode);
		Multi->SetCurrentIndex(Index);
		// Starts the list afresh so that an index in Boxes equals the sub-action's index in the
		// new multi-action.
		Boxes.Reset();
		for (int32 I = 0; I < Num; ++I)
		{
			auto* Box = NewObject<UVornicActionMessageBoxComponent>(GetTransientPackage());
			// The sub-actions sit on another channel than the multi-action's Channel1, so a
			// trigger on Channel1 reaches them through the multi-action's own choice.
			Box->SetChannel(TriggerChannel::Channel4);
			Multi->AddSubActions(Box);
			Boxes.Add(Box);
		}
		Node->SetInteractionComponent(Multi, TriggerChannel::Channel1);
		return Multi;
	}

	// Which sub-actions ran on one end of interaction (their panels changed).
	TArray<int32> Trigger(UVornicActionMultiActionComponent* Multi)
	{
		TArray<int32> Before;
		for (UVornicActionMessageBoxComponent* Box : Boxes)
		{
			// Three states are told apart: -1 for no panel yet, 0 for a hidden one, 1 for a shown
			// one. A box that runs for the first time leaves -1, and a later run is seen because
			// it flips shown and hidden.
			Before.Add(Box->GetSpawnedMessageBox() ? int32(Box->GetSpawnedMessageBox()->IsMessageBoxShown()) : -1);
		}
		EXPECT_TRUE(Multi->PropagateEndInteraction({}, TriggerChannel::Channel1).bHandled);
		TArray<int32> Ran;
		for (int32 I = 0; I < Boxes.Num(); ++I)
		{
			const int32 After = Boxes[I]->GetSpawnedMessageBox() ? int32(Boxes[I]->GetSpawnedMessageBox()->IsMessageBoxShown()) : -1;
			if (After != Before[I])
			{
				Ran.Add(I);
			}
		}
		return Ran;
	}

	// Each step must run exactly one sub-action. A step that ran none or several fails its own
	// check and also shifts the order returned, so the comparison by the caller fails too.
	TArray<int32> Walk(UVornicActionMultiActionComponent* Multi, int32 Steps)
	{
		TArray<int32> Order;
		for (int32 Step = 0; Step < Steps; ++Step)
		{
			const TArray<int32> Ran = Trigger(Multi);
			EXPECT_EQ(Ran.Num(), 1);
			Order.Append(Ran);
		}
		return Order;
	}

	TArray<UVornicActionMessageBoxComponent*> Boxes;
};

TEST_F(MultiAction, WalksOverItsSubActionsByMode)
{
	struct FCase
	{
		const char* Name;
		int32 Num;
		EMultiActionTriggeringMode Mode;
		int32 Start;
		TArray<int32> Expected;
	};
	// A swing turns without repeating the end: over three it goes 0, 1, 2 and then 1. A stored
	// index outside the list is brought to the nearest end before the first run, so 7 over three
	// starts at 2 and heads down, while -4 over two starts at 0. A swing over one item has nowhere
	// to turn and stays on 0.
	const FCase Cases[] = {
		{"loop", 3, EMultiActionTriggeringMode::eLoop, 0, {0, 1, 2, 0, 1, 2}},
		{"swing", 3, EMultiActionTriggeringMode::eSwing, 0, {0, 1, 2, 1, 0, 1, 2}},
		{"swing from a stored index beyond the list", 3, EMultiActionTriggeringMode::eSwing, 7, {2, 1, 0, 1}},
		{"swing over one", 1, EMultiActionTriggeringMode::eSwing, 0, {0, 0, 0}},
		{"loop from a negative index", 2, EMultiActionTriggeringMode::eLoop, -4, {0, 1, 0}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		UVornicActionMultiActionComponent* Multi = MakeMulti(Case.Num, Case.Mode, Case.Start);
		// The expected list also sets the number of steps, so a longer list tests more turns
		// without another field.
		EXPECT_EQ(Walk(Multi, Case.Expected.Num()), Case.Expected);
	}
	// Run-all runs every one, the channel's own being passed on; none runs none.
	UVornicActionMultiActionComponent* All = MakeMulti(3, EMultiActionTriggeringMode::eRunAll);
	// Trigger collects by index, so this proves that all three ran but says nothing about the
	// order they ran in.
	EXPECT_EQ(Trigger(All), (TArray<int32>{0, 1, 2}));
	UVornicActionMultiActionComponent* Idle = MakeMulti(2, EMultiActionTriggeringMode::eNone);
	EXPECT_TRUE(Trigger(Idle).IsEmpty());
	// An empty list only highlights.
	UVornicActionMultiActionComponent* Empty = MakeMulti(0, EMultiActionTriggeringMode::eLoop);
	EXPECT_TRUE(Empty->PropagateEndInteraction({}, TriggerChannel::Channel1).bHandled);
}

TEST_F(MultiAction, RandomPicksFollowTheSharedRoll)
{
	// The roll is scaled by the count and cut to a whole index: 4 times 0.9999 is 3.9996, giving
	// 3, and 4 times 0.5 gives 2. A roll of exactly 1.0 would give 4, one past the end, and has to
	// be held at 3. With no items there is no index to give.
	EXPECT_EQ(UVornicActionMultiActionComponent::PickIndex(4, 0.9999f), 3);
	EXPECT_EQ(UVornicActionMultiActionComponent::PickIndex(4, 0.0f), 0);
	EXPECT_EQ(UVornicActionMultiActionComponent::PickIndex(4, 0.5f), 2);
	EXPECT_EQ(UVornicActionMultiActionComponent::PickIndex(4, 1.0f), 3);
	EXPECT_EQ(UVornicActionMultiActionComponent::PickIndex(0, 0.5f), INDEX_NONE);
	// The cursor starts at 1 rather than 0, so a random run that reset it would show.
	UVornicActionMultiActionComponent* Multi = MakeMulti(4, EMultiActionTriggeringMode::eRandom, 1);
	// Outside a room a roll is drawn; exactly one runs and the cursor stays.
	EXPECT_EQ(Trigger(Multi).Num(), 1);
	EXPECT_EQ(Multi->GetCurrentIndex(), 1);
	// Within a peer's applied tap the roll that tap brought decides, on every machine alike.
	UVornicCollabSceneSession* Room = NewObject<UVornicCollabSceneSession>(Multi->GetOwner());
	Room->bActive = true;
	// A depth above zero stands for being inside a peer's applied tap; setting it by hand spares
	// the test a real connection.
	Room->RemoteApplyDepth = 1;
	Room->IncomingTapRoll = 0.9999f;
	EXPECT_EQ(Trigger(Multi), (TArray<int32>{3}));
	Room->IncomingTapRoll = 0.0f;
	EXPECT_EQ(Trigger(Multi), (TArray<int32>{0}));
	// The local user's own tap draws the roll and keeps it for the tap's room event.
	Room->RemoteApplyDepth = 0;
	EXPECT_EQ(Trigger(Multi).Num(), 1);
	// Asserted rather than expected, because reading the value of an unset optional would halt the
	// whole run.
	ASSERT_TRUE(Room->OutgoingTapRoll.IsSet());
	EXPECT_GE(Room->OutgoingTapRoll.GetValue(), 0.0f);
	EXPECT_LE(Room->OutgoingTapRoll.GetValue(), 0.9999f);
	Room->bActive = false;
}

TEST_F(MultiAction, TheCursorFromARoomIsClampedAndTurnsAtTheEnds)
{
	UVornicActionMultiActionComponent* Multi = MakeMulti(3, EMultiActionTriggeringMode::eSwing);
	struct FCase
	{
		int32 Index;
		int32 Sign;
		int32 Expected;
		int32 Direction;
	};
	// The cases share one multi-action, so the direction carries over between them. The third
	// leaves it at -1, which makes the last case telling: a sign of 0 gives 1 instead of keeping
	// the old direction. At index 0 a downward sign turns to 1, and at index 2 an upward one turns
	// to -1.
	for (const FCase& Case : {FCase{0, -1, 0, 1}, FCase{2, 1, 2, -1}, FCase{5, -1, 2, -1}, FCase{1, 0, 1, 1}})
	{
		Multi->SetCursor(Case.Index, Case.Sign);
		EXPECT_EQ(Multi->GetCurrentIndex(), Case.Expected);
		EXPECT_EQ(Multi->GetDirection(), Case.Direction);
	}
	// With no sub-actions there is no range to clamp to, so the stored index 4 survives the call
	// unchanged.
	UVornicActionMultiActionComponent* None = MakeMulti(0, EMultiActionTriggeringMode::eSwing, 4);
	None->SetCursor(1, -1);
	EXPECT_EQ(None->GetCurrentIndex(), 4);
}

TEST_F(MultiAction, CopiesTakeTheirSubActionsExceptForClients)
{
	UVornicActionMultiActionComponent* Multi = MakeMulti(2, EMultiActionTriggeringMode::eLoop, 1);
	// The two boxes are marked differently, so the checks below can tell that the copies keep
	// their order as well as their contents.
	Boxes[0]->LoadedActionID = 31;
	Boxes[1]->Text = TEXT("Second");
	AVornicTransformNode* Other = Spawn(TEXT("Other"));
	auto* Copy = Cast<UVornicActionMultiActionComponent>(Multi->CopyAction(Other, NM_Standalone));
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->GetTriggeringMode(), EMultiActionTriggeringMode::eLoop);
	EXPECT_EQ(Copy->GetCurrentIndex(), 1);
	ASSERT_EQ(Copy->GetSubActions().Num(), 2);
	EXPECT_EQ(Copy->GetSubActions()[0]->SourceActionID, 31);
	EXPECT_EQ(Copy->GetSubActions()[0]->GetChannel(), TriggerChannel::Channel4);
	EXPECT_EQ(Cast<UVornicActionMessageBoxComponent>(Copy->GetSubActions()[1])->Text, TEXT("Second"));
	// A client's copy still takes the cursor but gets no sub-actions of its own.
	auto* ForClient = Cast<UVornicActionMultiActionComponent>(Multi->CopyAction(Other, NM_Client));
	ASSERT_NE(ForClient, nullptr);
	EXPECT_EQ(ForClient->GetCurrentIndex(), 1);
	EXPECT_TRUE(ForClient->GetSubActions().IsEmpty());
}

TEST_F(MultiAction, APlaySequenceActionTogglesItsSequence)
{
	AVornicAnimationSequence* Sequence = World->GetWorld()->SpawnActor<AVornicAnimationSequence>();
	ASSERT_NE(Sequence, nullptr);
	Sequence->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Sequence->SetFullRange(0, 100);
	Package->AddSequence(Sequence);
	AVornicTransformNode* Button = Spawn(TEXT("Button"));
	auto* Play = NewObject<UVornicActionPlaySequenceComponent>(Button);
	Play->SetChannel(TriggerChannel::Channel1);
	Play->SequencePackageID = UVornicData::MainPackageID;
	Button->SetInteractionComponent(Play, TriggerChannel::Channel1);
	// Nothing found by key or name: nothing happens.
	EXPECT_EQ(Play->GetAnimationSequence(World->GameState), nullptr);
	EXPECT_TRUE(Play->PropagateEndInteraction({}, TriggerChannel::Channel1).bHandled);

	Play->SequenceGUID = Sequence->GetEntityGuid();
	ASSERT_EQ(Play->GetAnimationSequence(World->GameState), Sequence);
	// The node keeps its pressed highlight while the sequence starts; the idle one follows.
	Sequence->SetPlayRange(10.f, 20.f);
	// Neither highlight is -1, so this value would remain if the range start never changed and the
	// watcher never ran.
	int32 HighlightWhileStarting = -1;
	const FDelegateHandle Watch =
		Sequence->OnPlayRangeStartChanged.AddLambda([&](double) { HighlightWhileStarting = Button->GetNodeHighlight(); });
	Play->PropagateBeginInteraction({}, TriggerChannel::Channel1);
	Play->PropagateEndInteraction({}, TriggerChannel::Channel1);
	// The watcher captures locals by reference and must be gone before they leave scope.
	Sequence->OnPlayRangeStartChanged.Remove(Watch);
	EXPECT_TRUE(Sequence->IsPlaying());
	EXPECT_EQ(HighlightWhileStarting, 37);
	EXPECT_EQ(Button->GetNodeHighlight(), 4);
	// The second end comes without a begin: the toggle depends on whether the sequence is playing,
	// not on a preceding press.
	Play->PropagateEndInteraction({}, TriggerChannel::Channel1);
	EXPECT_FALSE(Sequence->IsPlaying());
	// A copy does not toggle at load, even of a start-active action.
	Play->bStartActive = true;
	auto* Copy = Cast<UVornicActionPlaySequenceComponent>(Play->CopyAction(Button, NM_Standalone));
	ASSERT_NE(Copy, nullptr);
	EXPECT_FALSE(Copy->bStartActive);
	EXPECT_EQ(Copy->SequenceGUID, Sequence->GetEntityGuid());
}

TEST_F(MultiAction, ASequenceNamedInAnImportedPackageIsFoundByItsUniqueName)
{
	// An imported package renames its sequences; the action keeps the renamed (unique) name.
	AVornicAnimationSequence* Sequence = World->GetWorld()->SpawnActor<AVornicAnimationSequence>();
	ASSERT_NE(Sequence, nullptr);
	Sequence->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Sequence->SequenceName = TEXT("Opening");
	Sequence->UniqueName = TEXT("b3c1-opening");
	Sequence->SetFullRange(0, 50);
	Package->AddSequence(Sequence);
	AVornicTransformNode* Button = Spawn(TEXT("Button"));
	auto* Play = NewObject<UVornicActionPlaySequenceComponent>(Button);
	Play->SequencePackageID = UVornicData::MainPackageID;
	// No key is set on this action, so the lookup falls to the name. It matches the unique name
	// whatever the letter case.
	Play->SequenceName = TEXT("B3C1-OPENING");
	EXPECT_EQ(Play->GetAnimationSequence(World->GameState), Sequence);
	// The plain name finds nothing, although the sequence carries it, since its unique name
	// differs.
	Play->SequenceName = TEXT("Opening");
	EXPECT_EQ(Play->GetAnimationSequence(World->GameState), nullptr);
}

TEST_F(MultiAction, TheMainAnimationPlaysLoopingOverItsStoredOrFullRangeAndStops)
{
	AVornicAnimationSequence* Main = World->GetWorld()->SpawnActor<AVornicAnimationSequence>();
	ASSERT_NE(Main, nullptr);
	Main->SetFullRange(0, 100);
	// A rate other than 1 is set first, so the check below shows that playing resets it.
	Main->SetPlayRate(3.0f);
	Package->SetMainAnimation(Main);
	AVornicTransformNode* Lever = Spawn(TEXT("Lever"));
	auto* Play = NewObject<UVornicActionPlayAnimationComponent>(Lever);
	Play->AnimationPackageID = UVornicData::MainPackageID;
	Play->StartFrame = 20;
	Play->EndFrame = 60;
	auto* Stop = NewObject<UVornicActionStopAnimationComponent>(Lever);
	Stop->AnimationPackageID = UVornicData::MainPackageID;

	const FInteractionPropagationResponse Answer = Play->PropagateEndInteraction({}, TriggerChannel::Channel1);
	EXPECT_TRUE(Answer.bHandled);
	EXPECT_EQ(Answer.Action, Play);
	EXPECT_EQ(Lever->GetNodeHighlight(), 4);
	EXPECT_TRUE(Main->IsPlaying());
	EXPECT_TRUE(Main->IsLooping());
	EXPECT_EQ(Main->GetPlayRate(), 1.0f);
	EXPECT_EQ(Main->GetPlayRangeStartFrame(), 20.0f);
	EXPECT_EQ(Main->GetPlayRangeEndFrame(), 60.0f);

	Stop->PropagateEndInteraction({}, TriggerChannel::Channel1);
	EXPECT_FALSE(Main->IsPlaying());

	// The stored frames 20 and 60 stay set, so the range of 0 to 100 below shows that the flag
	// overrides them.
	Play->bFullAnimation = true;
	Play->PropagateEndInteraction({}, TriggerChannel::Channel1);
	EXPECT_EQ(Main->GetPlayRangeStartFrame(), 0.0f);
	EXPECT_EQ(Main->GetPlayRangeEndFrame(), 100.0f);

	// Without a main animation the actions only answer.
	Package->SetMainAnimation(nullptr);
	EXPECT_TRUE(Stop->PropagateEndInteraction({}, TriggerChannel::Channel1).bHandled);
	// Still running from the full-range play above: the stop looks the animation up through the
	// package and no longer finds it there.
	EXPECT_TRUE(Main->IsPlaying());
}
