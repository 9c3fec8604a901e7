// The interaction handler of a standalone desktop user: records, the order in which presses reach a
// panel, the active mode or node actions, taps, hover, overlaps and the grab pin, the timed grab
// highlight, grabs, scripted grabs and taps, and mode switching.
#include "InteractionTestWorld.h"

#include "Actions/VornicActionClimbComponent.h"
#include "Actions/VornicActionDisassemblyComponent.h"
#include "Actions/VornicActionGrabComponent.h"
#include "Camera/CameraComponent.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Components/BoxComponent.h"
#include "Engine/CollisionProfile.h"
#include "GUI/VornicHUD.h"
#include "Components/WidgetComponent.h"
#include "Data/VornicData.h"
#include "EventsSystems/VornicResponse.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "GUI/VornicMoveablesGUIActor.h"
#include "Interaction/VornicDrawingMode.h"
#include "Interaction/VornicEditMaterialMode.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Interaction/VornicInteractionMode.h"
#include "Interaction/VornicSceneBuildingMode.h"
#include "Tools/VornicDrawingActor.h"
#include "Tools/VornicMoveTransformActor.h"
#include "Managers/VornicActionsManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "SceneNodes/VornicTransformNode.h"

#include <gtest/gtest.h>
#include <memory>

using namespace VornicPlayTests;

namespace
{
	class InteractionHandlerTest : public VornicInteractionTests::FDesktopInteractionTest
	{
	protected:
		void Tap(int32 Id = 0)
		{
			Handler->BeginInteraction(Id, Id, TriggerChannel::Channel_Null);
			Handler->EndInteraction(Id);
		}
	};
}

TEST(InteractionHandlerRecords, ANewHandlerAnswersForIdZeroAndIgnoresUnknownIds)
{
	UVornicInteractionHandler* Handler = NewObject<UVornicInteractionHandler>();
	EXPECT_TRUE(Handler->IsInteractionEnabled(0));
	EXPECT_FALSE(Handler->IsInteractionEnabled(7));
	EXPECT_FALSE(Handler->IsTargetingGUI(7));
	EXPECT_EQ(Handler->EndInteraction(7), nullptr);
	EXPECT_EQ(Handler->GetTriggerChannel(), TriggerChannel::Channel1);
	Handler->SetInteractions({3, 4});
	Handler->RemoveInteractions({3});
	EXPECT_FALSE(Handler->IsInteractionEnabled(3));
	// Its overlap record stays.
	EXPECT_NE(Handler->GetOverlapData(3), nullptr);
}

TEST_F(InteractionHandlerTest, ATapRunsTheNodeActionOnceOnReleaseAndReturnsTheResponder)
{
	UCountingAction* Action = nullptr;
	AVornicTransformNode* Node = MakeNode(Eye + FVector(300, 0, 0), TriggerChannel::Channel1, &Action);
	Handler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
	EXPECT_EQ(Action->Begins, 0);
	EXPECT_TRUE(Handler->GetInteractionData(0)->bIsInteracting);
	EXPECT_EQ(Handler->GetInteractionData(0)->Channel, TriggerChannel::Channel1);
	EXPECT_EQ(Handler->EndInteraction(0), Action);
	EXPECT_EQ(Action->Begins, 1);
	EXPECT_EQ(Action->Ends, 1);
	EXPECT_TRUE(Action->LastBeginHadHit);
	EXPECT_FALSE(Handler->GetInteractionData(0)->bIsInteracting);
	// A tap on empty space runs nothing.
	Node->SetActorLocation(Eye + FVector(0, 3000, 0));
	Tap();
	EXPECT_EQ(Action->Begins, 1);
	// A cancelled press runs nothing either.
	Node->SetActorLocation(Eye + FVector(300, 0, 0));
	Handler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
	Handler->CancelInteraction(0);
	EXPECT_EQ(Action->Begins, 1);
	EXPECT_FALSE(Handler->GetInteractionData(0)->bIsInteracting);
}

TEST_F(InteractionHandlerTest, PressesGoToThePanelThenTheModeThenTheActions)
{
	ACountingPanel* Panel = MakePanel(Eye + FVector(200, 0, 0));
	Play->Tick();
	ASSERT_TRUE(Handler->IsTargetingGUI(0));
	// The secondary pointer never targets panels.
	EXPECT_FALSE(Handler->IsTargetingGUI(2));

	// A panel takes the press even while a mode is active; the mode only hears the cancel.
	Handler->SetInteractionMode(EInteractionMode::Capture);
	UVornicCaptureMode* Capture = Handler->GetActiveModeAs<UVornicCaptureMode>();
	ASSERT_NE(Capture, nullptr);
	int32 Captures = 0;
	Capture->OnCaptureInteraction.AddLambda([&] { ++Captures; });
	Tap();
	EXPECT_EQ(Panel->Presses, 1);
	EXPECT_EQ(Panel->Releases, 1);
	EXPECT_EQ(Captures, 0);

	// A press the mode took is never released on a panel it then points at.
	Panel->SetActorLocation(Eye + FVector(0, 3000, 0));
	Play->Tick();
	Handler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
	EXPECT_EQ(Captures, 1);
	Panel->SetActorLocation(Eye + FVector(200, 0, 0));
	Play->Tick();
	Handler->EndInteraction(0);
	EXPECT_EQ(Panel->Presses, 1);
	EXPECT_EQ(Panel->Releases, 1);
	// The capture mode announces begins only.
	EXPECT_EQ(Captures, 1);

	// Re-registering a pressing id releases its panel first.
	Handler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
	EXPECT_EQ(Panel->Presses, 2);
	Handler->SetInteractions({0});
	EXPECT_EQ(Panel->Releases, 2);
	EXPECT_FALSE(Handler->GetInteractionData(0)->bGUIPressed);

	// Flags 0 stop an id from targeting panels.
	Handler->SetInteractionFlags(0, 0);
	Play->Tick();
	EXPECT_FALSE(Handler->IsTargetingGUI(0));
}

TEST_F(InteractionHandlerTest, TheModeChannelAndTheWritingModeDecideWhatAPressRuns)
{
	UCountingAction* Nav = nullptr;
	MakeNode(Eye + FVector(300, 0, 0), TriggerChannel::Channel3, &Nav);
	// Large navigation makes presses run on its channel.
	Handler->SetLargeNavMode(true);
	ASSERT_TRUE(Handler->IsLargeNavModeActive());
	Tap();
	EXPECT_EQ(Nav->Begins, 1);
	// The writing mode swallows every press and shows indicator kind 6.
	Handler->SetWritingActive(true);
	EXPECT_FALSE(Handler->IsLargeNavModeActive());
	Tap();
	EXPECT_EQ(Nav->Begins, 1);
	Play->Tick();
	EVornicIndicator Kind = 0;
	EXPECT_TRUE(Handler->GetInteractionIndicator(0, Kind));
	EXPECT_EQ(Kind, 6);
	// Switching another mode off changes nothing; switching this one off returns to none.
	Handler->SetSceneBuildingActive(false);
	EXPECT_EQ(Handler->GetInteractionModeType(), EInteractionMode::Writing);
	Handler->SetWritingActive(false);
	EXPECT_EQ(Handler->GetInteractionModeType(), EInteractionMode::None);
}

TEST_F(InteractionHandlerTest, AModeResetsOnlyTheRecordsRunningOnItsChannel)
{
	ASSERT_FALSE(Handler->GetModes().IsEmpty());
	UVornicInteractionMode* Mode = Handler->GetModes()[0];
	Handler->BeginInteraction(0, -1, TriggerChannel::Channel1);
	Handler->BeginInteraction(2, -1, TriggerChannel::Channel3);
	ASSERT_TRUE(Handler->GetInteractionData(2)->bIsInteracting);
	Mode->ResetHandlerInteractions(TriggerChannel::Channel3);
	const FInteractionData* Reset = Handler->GetInteractionData(2);
	EXPECT_FALSE(Reset->bIsInteracting);
	EXPECT_EQ(Reset->Channel, TriggerChannel::Channel_Null);
	// The id and flags stay.
	EXPECT_EQ(Reset->InteractionID, 2);
	EXPECT_EQ(Reset->Flags, 0);
	EXPECT_TRUE(Handler->GetInteractionData(0)->bIsInteracting);
	EXPECT_EQ(Handler->GetInteractionData(0)->Channel, TriggerChannel::Channel1);
}

TEST_F(InteractionHandlerTest, ModeSwitchesCallTheHooksOnceAndRefuseUnknownModes)
{
	Handler->SetMeasurementActive(true, {2});
	UVornicMeasurementMode* Measure = Handler->GetActiveModeAs<UVornicMeasurementMode>();
	ASSERT_NE(Measure, nullptr);
	EXPECT_TRUE(Measure->bEnabled);
	EXPECT_TRUE(Measure->GetDeleteIDs().Contains(2));
	// Switching on again only hands over the new ids.
	Handler->SetMeasurementActive(true, {0});
	EXPECT_EQ(Handler->GetActiveModeAs<UVornicMeasurementMode>(), Measure);
	EXPECT_TRUE(Measure->GetDeleteIDs().Contains(0));
	// The touch shell's button is hidden while a mode runs and back with kind 0 after.
	AVornicHUD* HUD = Cast<AVornicHUD>(Player->GetHUD());
	ASSERT_NE(HUD, nullptr);
	Handler->SetInteractionMode(EInteractionMode::None);
	EXPECT_FALSE(Measure->bEnabled);
	EXPECT_FALSE(HUD->IsTouchInteractionButtonHidden());
	EXPECT_EQ(HUD->GetTouchInteractionButton(), ETouchInteractionButtonType::eTouchInteractionType_GrabLock);
	EXPECT_FALSE(HUD->IsTouchGrabSliderVisible());
	// Values outside the modes select nothing, locally or from a remote call.
	Handler->SetInteractionMode(static_cast<EInteractionMode>(42));
	Handler->Server_SetInteractionMode(-1);
	Handler->Server_SetInteractionMode(10);
	EXPECT_EQ(Handler->GetInteractionModeType(), EInteractionMode::None);
	const int32 NumModes = Handler->GetModes().Num();
	Handler->Server_SetInteractionMode(9);
	EXPECT_EQ(Handler->GetInteractionModeType(), EInteractionMode::Capture);
	EXPECT_EQ(Handler->GetModes().Num(), NumModes + 1);
	EXPECT_TRUE(HUD->IsTouchInteractionButtonHidden());
}

TEST_F(InteractionHandlerTest, HoverEndsOnceWhenTheLastIdLeavesTheAction)
{
	UCountingAction* Action = nullptr;
	AVornicTransformNode* Node = MakeNode(Eye + FVector(300, 0, 0), TriggerChannel::Channel1, &Action);
	// Ids 0 and 2 both point along the view.
	Play->Tick();
	EXPECT_EQ(Action->HoverBegins, 1);
	EXPECT_EQ(Handler->GetInteractionData(0)->HoveredAction.Get(), Action);
	EXPECT_EQ(Handler->GetInteractionData(2)->HoveredAction.Get(), Action);
	Play->Tick();
	EXPECT_EQ(Action->HoverBegins, 1);
	Node->SetActorLocation(Eye + FVector(0, 3000, 0));
	Play->Tick();
	EXPECT_EQ(Action->HoverEnds, 1);
	EXPECT_EQ(Handler->GetInteractionData(0)->HoveredAction.Get(), nullptr);
}

TEST_F(InteractionHandlerTest, RemovingIdsEndsEveryHoverAndPossessionDecidesLocalControl)
{
	UCountingAction* Action = nullptr;
	MakeNode(Eye + FVector(300, 0, 0), TriggerChannel::Channel1, &Action);
	Play->Tick();
	ASSERT_EQ(Action->HoverBegins, 1);
	// Removing id 2 ends the hover of id 0 as well; id 0 keeps its record.
	Handler->RemoveInteractions({2});
	EXPECT_EQ(Action->HoverEnds, 1);
	EXPECT_EQ(Handler->GetInteractionData(0)->HoveredAction.Get(), nullptr);
	EXPECT_TRUE(Handler->IsInteractionEnabled(0));
	EXPECT_FALSE(Handler->IsInteractionEnabled(2));
	// Local control follows the pawn's possession after play began: no hover without a local player.
	Player->UnPossess();
	EXPECT_FALSE(Handler->IsLocallyControlledHandler());
	Play->Tick();
	EXPECT_EQ(Action->HoverBegins, 1);
	Player->Possess(Pawn);
	EXPECT_TRUE(Handler->IsLocallyControlledHandler());
	Play->Tick();
	EXPECT_EQ(Action->HoverBegins, 2);
}

TEST_F(InteractionHandlerTest, AnyPawnPossessedAfterItsHandlerBeganPlayBecomesLocallyControlled)
{
	// A pawn kind that does not tell its handler about possession itself.
	APawn* Other = Play->GetWorld()->SpawnActor<APawn>();
	UVornicInteractionHandler* OtherHandler = NewObject<UVornicInteractionHandler>(Other);
	OtherHandler->RegisterComponent();
	Play->Tick();
	ASSERT_TRUE(OtherHandler->HasBegunPlay());
	EXPECT_FALSE(OtherHandler->IsLocallyControlledHandler());
	Player->Possess(Other);
	Play->Tick();
	EXPECT_TRUE(OtherHandler->IsLocallyControlledHandler());
	Player->UnPossess();
	Play->Tick();
	EXPECT_FALSE(OtherHandler->IsLocallyControlledHandler());
}

TEST_F(InteractionHandlerTest, AnOverlapOnNoChannelReachesEveryActionButTheExcludedOneAndAnswersWithTheFirst)
{
	TArray<UCountingAction*> Log;
	AVornicTransformNode* Node = MakeNode(Eye + FVector(300, 0, 0));
	TMap<TriggerChannel, UCountingAction*> Actions;
	for (TriggerChannel Channel : {TriggerChannel::Channel0, TriggerChannel::Channel1, TriggerChannel::Channel2})
	{
		UCountingAction* Action = NewObject<UCountingAction>(Node);
		Action->SetChannel(Channel);
		Action->OverlapLog = &Log;
		Node->SetInteractionComponent(Action, Channel);
		Actions.Add(Channel, Action);
	}
	AVornicTransformNode* Child = MakeNode(Eye + FVector(300, 0, 0));
	Child->SetParent_Internal(Node, FAttachmentTransformRules::KeepWorldTransform);

	// A node without actions hands the overlap to its parent, which calls all but the excluded one.
	const FInteractionPropagationResponse Response =
		Child->PropagateBeginOverlap(FInteractionPropagationParamaters(), TriggerChannel::Channel_Null, TriggerChannel::Channel1);
	ASSERT_EQ(Log.Num(), 2);
	EXPECT_FALSE(Log.Contains(Actions[TriggerChannel::Channel1]));
	EXPECT_EQ(Response.Action, Log[0]);
	EXPECT_EQ(Response.Node, Node);

	// A named channel asks that channel's action alone.
	Log.Reset();
	EXPECT_EQ(Node->PropagateBeginOverlap(FInteractionPropagationParamaters(), TriggerChannel::Channel2, TriggerChannel::Channel_Null).Action,
		Actions[TriggerChannel::Channel2]);
	EXPECT_EQ(Log, TArray<UCountingAction*>({Actions[TriggerChannel::Channel2]}));
	EXPECT_TRUE(Node->PropagateBeginOverlap(FInteractionPropagationParamaters(), TriggerChannel::Channel4, TriggerChannel::Channel_Null).IsEmpty());
}

TEST_F(InteractionHandlerTest, PanelsTakeThePointerOverHoverAndAPressedPanelKeepsIt)
{
	const FVector Away(0, 3000, 0);
	UCountingAction* Action = nullptr;
	MakeNode(Eye + FVector(300, 0, 0), TriggerChannel::Channel1, &Action);
	ACountingPanel* First = MakePanel(Eye + FVector(200, 0, 0));
	ACountingPanel* Second = MakePanel(Eye + FVector(200, 0, 0));
	Second->AddActorWorldOffset(Away);
	First->AddActorWorldOffset(Away);
	// Only the primary pointer, so that the hover counts are its own.
	Handler->RemoveInteractions({2});
	Play->Tick();
	ASSERT_EQ(Action->HoverBegins, 1);
	EVornicIndicator Kind = -1;
	// With panels in the scene an idle pointer off them shows nothing.
	EXPECT_FALSE(Handler->GetInteractionIndicator(0, Kind));

	// Moving onto a panel ends the node's hover; the pointer shows the plain dot.
	First->AddActorWorldOffset(-Away);
	Play->Tick();
	EXPECT_EQ(Handler->GetInteractionData(0)->GUITarget.Get(), First);
	EXPECT_EQ(Action->HoverEnds, 1);
	EXPECT_TRUE(Handler->GetInteractionIndicator(0, Kind));
	EXPECT_EQ(Kind, 0);

	// Straight from one panel to another: the old one is left first, the new one taken next update.
	First->AddActorWorldOffset(Away);
	Second->AddActorWorldOffset(-Away);
	Play->Tick();
	EXPECT_EQ(First->HitEnds, 1);
	EXPECT_EQ(Handler->GetInteractionData(0)->GUITarget.Get(), nullptr);
	Play->Tick();
	EXPECT_EQ(Handler->GetInteractionData(0)->GUITarget.Get(), Second);

	// A pressed panel keeps the pointer after it slid off, and hover stays put.
	Handler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
	EXPECT_EQ(Second->Presses, 1);
	const int32 HitsBefore = Second->Hits;
	Second->AddActorWorldOffset(Away);
	Play->Tick();
	EXPECT_GT(Second->Hits, HitsBefore);
	EXPECT_EQ(Second->HitEnds, 0);
	EXPECT_EQ(Handler->GetInteractionData(0)->GUITarget.Get(), Second);
	EXPECT_EQ(Action->HoverBegins, 1);
	EXPECT_EQ(Handler->EndInteraction(0), nullptr);
	EXPECT_EQ(Second->Releases, 1);
	EXPECT_EQ(Action->Begins, 0);

	// Back on the node, its hover begins again.
	Play->Tick();
	EXPECT_EQ(Handler->GetInteractionData(0)->GUITarget.Get(), nullptr);
	EXPECT_EQ(Action->HoverBegins, 2);
}

TEST_F(InteractionHandlerTest, NoPanelIsTargetedWhileTheModeIsInteracting)
{
	const FVector Away(0, 3000, 0);
	ACountingPanel* Panel = MakePanel(Eye + FVector(200, 0, 0) + Away);
	Handler->SetDrawingActive(true, TSet<int32>());
	Play->Tick();
	Handler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
	ASSERT_TRUE(Handler->GetInteractionMode()->IsInteracting());
	Panel->AddActorWorldOffset(-Away);
	Play->Tick();
	EXPECT_FALSE(Handler->IsTargetingGUI(0));
	Handler->EndInteraction(0);
	Play->Tick();
	EXPECT_TRUE(Handler->IsTargetingGUI(0));
}

TEST_F(InteractionHandlerTest, ThePawnsEndOfPlaySwitchesTheActiveModeOffAndEndsEveryMode)
{
	Handler->SetDrawingActive(true, TSet<int32>());
	UVornicDrawingMode* Drawing = Handler->GetActiveModeAs<UVornicDrawingMode>();
	ASSERT_NE(Drawing, nullptr);
	const TWeakObjectPtr<AActor> Pen = Drawing->GetDrawingActor();
	ASSERT_TRUE(Pen.IsValid());
	Pawn->Destroy();
	EXPECT_TRUE(Handler->HasEndedPlay());
	EXPECT_FALSE(Drawing->bEnabled);
	EXPECT_TRUE(!Pen.IsValid() || Pen->IsActorBeingDestroyed());
}

TEST_F(InteractionHandlerTest, TheServerTraceOnTheGUIChannelPassesThroughPanelsThatDoNotClaimTheHit)
{
	ACountingPanel* Glass = MakePanel(Eye + FVector(100, 0, 0));
	AVornicTransformNode* Behind = MakeNode(Eye + FVector(300, 0, 0));
	const FVector End = Eye + FVector(1000, 0, 0);
	FHitResult Hit;
	ASSERT_TRUE(Handler->LineTraceTarget(Hit, TriggerChannel::Channel3, Eye, End));
	EXPECT_EQ(Hit.GetActor(), Glass);
	Glass->bClaims = false;
	ASSERT_TRUE(Handler->LineTraceTarget(Hit, TriggerChannel::Channel3, Eye, End));
	EXPECT_EQ(Hit.GetActor(), Behind);
	// Other channels trace world objects only.
	ASSERT_TRUE(Handler->LineTraceTarget(Hit, TriggerChannel::Channel1, Eye, End));
	EXPECT_NE(Hit.GetActor(), nullptr);
	EXPECT_FALSE(Handler->LineTraceTarget(Hit, TriggerChannel::Channel1, Eye + FVector(0, 3000, 0), End + FVector(0, 3000, 0)));
}

TEST_F(InteractionHandlerTest, TheNewestTouchWinsAndATouchEndsWithTheLastVolume)
{
	const FVector Far = Eye + FVector(0, 3000, 0);
	AVornicTransformNode* A = GrabbableNode(Far);
	AVornicTransformNode* B = GrabbableNode(Far + FVector(0, 100, 0));
	UVornicActionComponent* GrabA = A->GetInteractionComponent(TriggerChannel::Channel0);
	UVornicActionComponent* GrabB = B->GetInteractionComponent(TriggerChannel::Channel0);
	const FHitResult NoHit;
	Handler->BeginOverlap(0, nullptr, A, nullptr, 0, false, NoHit);
	Handler->BeginOverlap(0, nullptr, B, nullptr, 0, false, NoHit);
	EXPECT_EQ(Handler->GetOverlapData(0)->GripAction.Get(), GrabB);
	// The touched node shows its grab's active kind; the one it took over from is let go.
	EXPECT_EQ(B->GetNodeHighlight(), GrabB->GetActiveHighlightMode());
	EXPECT_NE(A->GetNodeHighlight(), GrabA->GetActiveHighlightMode());
	Handler->EndOverlap(0, nullptr, B, nullptr, 0);
	EXPECT_EQ(Handler->GetOverlapData(0)->GripAction.Get(), GrabA);
	EXPECT_EQ(A->GetNodeHighlight(), GrabA->GetActiveHighlightMode());
	// A node touched twice is listed twice and left at once.
	Handler->BeginOverlap(0, nullptr, A, nullptr, 0, false, NoHit);
	EXPECT_EQ(Handler->GetOverlapData(0)->GripNodes.Num(), 2);
	Handler->EndOverlap(0, nullptr, A, nullptr, 0);
	EXPECT_EQ(Handler->GetOverlapData(0)->GripNodes.Num(), 0);
	EXPECT_EQ(Handler->GetOverlapData(0)->GripAction.Get(), nullptr);

	// A touch action touched by two volumes ends only when both left.
	UCountingAction* Sound = nullptr;
	AVornicTransformNode* C = MakeNode(Far, TriggerChannel::Channel2, &Sound);
	Handler->BeginOverlap(0, nullptr, C, nullptr, 0, false, NoHit);
	Handler->BeginOverlap(2, nullptr, C, nullptr, 0, false, NoHit);
	Handler->EndOverlap(0, nullptr, C, nullptr, 0);
	EXPECT_EQ(Sound->OverlapEnds, 0);
	Handler->EndOverlap(2, nullptr, C, nullptr, 0);
	EXPECT_EQ(Sound->OverlapEnds, 1);

	// A deleted node drops out of the lists without a call.
	Handler->BeginOverlap(0, nullptr, B, nullptr, 0, false, NoHit);
	B->Destroy();
	bool bCanGrab = false;
	EXPECT_FALSE(Handler->IsOverlapping(0, bCanGrab));
	Handler->BeginOverlap(0, nullptr, A, nullptr, 0, false, NoHit);
	EXPECT_EQ(Handler->GetOverlapData(0)->GripNodes.Num(), 1);
}

TEST_F(InteractionHandlerTest, ATouchedActionOnThePressChannelRunsFromPressToRelease)
{
	const FVector Far = Eye + FVector(0, 3000, 0);
	UCountingAction* Button = nullptr;
	UCountingAction* Other = nullptr;
	UCountingAction* Sound = nullptr;
	AVornicTransformNode* A = MakeNode(Far, TriggerChannel::Channel1, &Button);
	AVornicTransformNode* B = MakeNode(Far + FVector(0, 100, 0), TriggerChannel::Channel1, &Other);
	AVornicTransformNode* C = MakeNode(Far + FVector(0, 200, 0), TriggerChannel::Channel2, &Sound);
	const FHitResult NoHit;
	Handler->BeginOverlap(0, nullptr, A, nullptr, 0, false, NoHit);
	ASSERT_EQ(Handler->GetOverlapData(0)->TouchAction.Get(), Button);
	Handler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
	EXPECT_EQ(Button->Begins, 1);
	EXPECT_EQ(Handler->GetOverlapData(0)->TriggeredTouchAction.Get(), Button);
	EXPECT_FALSE(Handler->GetInteractionData(0)->bHighlightChannel);
	EXPECT_EQ(Handler->EndInteraction(0), Button);
	EXPECT_EQ(Button->Ends, 1);
	EXPECT_EQ(Handler->GetOverlapData(0)->TriggeredTouchAction.Get(), nullptr);

	// The touch moving to another node before the release ends nothing; the newest touch is chosen again.
	Handler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
	EXPECT_EQ(Button->Begins, 2);
	Handler->BeginOverlap(0, nullptr, B, nullptr, 0, false, NoHit);
	EXPECT_EQ(Handler->EndInteraction(0), nullptr);
	EXPECT_EQ(Button->Ends, 1);
	EXPECT_EQ(Other->Ends, 0);
	EXPECT_EQ(Handler->GetOverlapData(0)->TouchAction.Get(), Other);

	// A touch action on another channel makes the press a tap, which here hits nothing.
	Handler->EndOverlap(0, nullptr, B, nullptr, 0);
	Handler->EndOverlap(0, nullptr, A, nullptr, 0);
	Handler->BeginOverlap(0, nullptr, C, nullptr, 0, false, NoHit);
	ASSERT_EQ(Handler->GetOverlapData(0)->TouchAction.Get(), Sound);
	Handler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
	EXPECT_EQ(Handler->GetInteractionData(0)->InteractingAction.Get(), nullptr);
	EXPECT_EQ(Handler->EndInteraction(0), nullptr);
	EXPECT_EQ(Sound->Begins, 0);
	EXPECT_EQ(Sound->Ends, 0);

	// Registering the id again in the middle of a press ends the press first.
	Handler->EndOverlap(0, nullptr, C, nullptr, 0);
	Handler->BeginOverlap(0, nullptr, A, nullptr, 0, false, NoHit);
	Handler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
	ASSERT_EQ(Handler->GetOverlapData(0)->TriggeredTouchAction.Get(), Button);
	Handler->SetInteractions({0});
	EXPECT_EQ(Handler->GetOverlapData(0)->TriggeredTouchAction.Get(), nullptr);
	EXPECT_FALSE(Handler->GetInteractionData(0)->bIsInteracting);
}

TEST_F(InteractionHandlerTest, TouchesWhileHoldingOrDrivingAnActionEndAtOnce)
{
	// Within reach of the hands, beside the view.
	const FVector Near = Eye + FVector(0, 100, 0);
	const FHitResult NoHit;
	AVornicTransformNode* Held = GrabbableNode(Near);
	AVornicTransformNode* Other = GrabbableNode(Near + FVector(0, 50, 0));
	UVornicActionComponent* HeldGrab = Held->GetInteractionComponent(TriggerChannel::Channel0);
	Handler->BeginOverlap(0, nullptr, Held, nullptr, 0, false, NoHit);
	ASSERT_TRUE(Handler->BeginGrab(0));
	// Holding, a new touch is listed but the held node stays last and keeps the grip action.
	Handler->BeginOverlap(0, nullptr, Other, nullptr, 0, false, NoHit);
	ASSERT_EQ(Handler->GetOverlapData(0)->GripNodes.Num(), 2);
	EXPECT_EQ(Handler->GetOverlapData(0)->GripNodes.Last().Get(), Held);
	EXPECT_EQ(Handler->GetOverlapData(0)->GripAction.Get(), HeldGrab);
	Handler->Server_EndGrab(0, FTransform::Identity);

	// A node someone else holds is listed without taking the grip action away.
	Handler->SetInteractions({3});
	Handler->BeginOverlap(3, nullptr, Other, nullptr, 0, false, NoHit);
	ASSERT_TRUE(Handler->BeginGrab(3));
	Handler->BeginOverlap(0, nullptr, Other, nullptr, 0, false, NoHit);
	EXPECT_EQ(Handler->GetOverlapData(0)->GripNodes.Num(), 3);
	EXPECT_EQ(Handler->GetOverlapData(0)->GripAction.Get(), HeldGrab);
	Handler->Server_EndGrab(3, FTransform::Identity);

	// While the trigger drives a touched action, a node answering with another action is let go at once.
	UCountingAction* Button = nullptr;
	UCountingAction* Lamp = nullptr;
	AVornicTransformNode* ButtonNode = MakeNode(Near - FVector(0, 200, 0), TriggerChannel::Channel1, &Button);
	AVornicTransformNode* LampNode = MakeNode(Near - FVector(0, 250, 0), TriggerChannel::Channel1, &Lamp);
	Handler->SetInteractions({2});
	Handler->BeginOverlap(2, nullptr, ButtonNode, nullptr, 0, false, NoHit);
	Handler->BeginInteraction(2, 2, TriggerChannel::Channel_Null);
	ASSERT_EQ(Handler->GetOverlapData(2)->TriggeredTouchAction.Get(), Button);
	Handler->BeginOverlap(2, nullptr, LampNode, nullptr, 0, false, NoHit);
	EXPECT_EQ(Lamp->OverlapEnds, 1);
	EXPECT_EQ(Handler->GetOverlapData(2)->TouchAction.Get(), nullptr);
	EXPECT_EQ(Handler->GetOverlapData(2)->TouchNodes.Num(), 2);
}

TEST_F(InteractionHandlerTest, APinnedNodeKeepsTheGripActionUntilReleased)
{
	const FVector Far = Eye + FVector(0, 3000, 0);
	AVornicTransformNode* A = GrabbableNode(Far);
	AVornicTransformNode* B = GrabbableNode(Far + FVector(0, 100, 0));
	Handler->SetPreferredGrabNode(0, A);
	EXPECT_EQ(Handler->GetOverlapData(0)->GripAction.Get(), A->GetInteractionComponent(TriggerChannel::Channel0));
	// Clearing the pin with no node keeps it pinned: touches do not take over.
	Handler->SetPreferredGrabNode(0, nullptr);
	EXPECT_TRUE(Handler->GetOverlapData(0)->bHasPreferredGrabNode);
	Handler->BeginOverlap(0, nullptr, B, nullptr, 0, false, FHitResult());
	EXPECT_EQ(Handler->GetOverlapData(0)->GripAction.Get(), nullptr);
	// Nodes without a valid GUID are pinned by identity: the second one takes the pin.
	A->SetEntityGuid(FVornicGUID());
	B->SetEntityGuid(FVornicGUID());
	Handler->SetPreferredGrabNode(0, A);
	Handler->SetPreferredGrabNode(0, B);
	EXPECT_EQ(Handler->GetPreferredGrabNode(0), B);
	Handler->SetPreferredGrabNode(0, nullptr);
	// Two nodes with the same entity GUID are one node for the pin.
	const FVornicGUID Same = FVornicGUID::Generate(0);
	A->SetEntityGuid(Same);
	B->SetEntityGuid(Same);
	Handler->SetPreferredGrabNode(0, A);
	Handler->SetPreferredGrabNode(0, B);
	EXPECT_EQ(Handler->GetPreferredGrabNode(0), A);
}

TEST_F(InteractionHandlerTest, TheTimedGrabHighlightLastsFiveSecondsFromItsLastStart)
{
	UVornicActionsManager* Actions = Play->GameState->ActionsManagerInstance;
	ASSERT_NE(Actions, nullptr);
	Handler->ForceGrabHighlight();
	EXPECT_TRUE(Handler->IsForceGrabHighlightOn());
	Play->TickFor(3.0f);
	Handler->ForceGrabHighlight();
	Play->TickFor(3.0f);
	EXPECT_TRUE(Handler->IsForceGrabHighlightOn());
	Play->TickFor(2.1f);
	EXPECT_FALSE(Handler->IsForceGrabHighlightOn());
	// A mode that does its own hover has none.
	Handler->SetSceneBuildingActive(true);
	Handler->ForceGrabHighlight();
	EXPECT_FALSE(Handler->IsForceGrabHighlightOn());
}

TEST_F(InteractionHandlerTest, GrabsHoldUntilReleasedAndTwoHandsCannotHoldOneAction)
{
	AVornicTransformNode* Node = GrabbableNode(Eye + FVector(0, 100, 0));
	UVornicActionGrabComponent* Grab = Cast<UVornicActionGrabComponent>(Node->GetInteractionComponent(TriggerChannel::Channel0));
	ASSERT_NE(Grab, nullptr);
	Handler->SetInteractions({3});
	Handler->BeginOverlap(0, nullptr, Node, nullptr, 0, false, FHitResult());
	Handler->BeginOverlap(3, nullptr, Node, nullptr, 0, false, FHitResult());
	bool bCanGrab = false;
	ASSERT_TRUE(Handler->IsOverlapping(0, bCanGrab));
	EXPECT_TRUE(bCanGrab);
	EXPECT_TRUE(Handler->BeginGrab(0));
	EXPECT_EQ(Handler->GetGrabbed(0), Node);
	EXPECT_TRUE(Grab->IsGrabbingActive());
	EXPECT_TRUE(Node->IsNodeGrabbed());
	EXPECT_EQ(Handler->GetHeldNodes().Num(), 1);
	// The other hand is refused.
	EXPECT_FALSE(Handler->BeginGrab(3));
	// A release with an identity pose keeps the node where the server has it.
	const FVector Held = Node->GetActorLocation();
	Handler->Server_EndGrab(0, FTransform::Identity);
	EXPECT_FALSE(Handler->IsGrabbing(0));
	EXPECT_FALSE(Grab->IsGrabbingActive());
	EXPECT_TRUE(Node->GetActorLocation().Equals(Held, 1e-6));
	// A pose that is not a number is replaced by the server's too.
	EXPECT_TRUE(Handler->BeginGrab(3));
	FTransform Bad = FTransform::Identity;
	Bad.SetLocation(FVector(std::numeric_limits<double>::quiet_NaN(), 0, 0));
	Handler->Server_EndGrab(3, Bad);
	EXPECT_FALSE(Handler->IsGrabbing(3));
	EXPECT_FALSE(Node->GetActorLocation().ContainsNaN());
	// A grab that claims a non-finite begin pose is refused.
	Handler->Server_BeginGrab(0, Grab, true, Bad, FVornicGUID());
	EXPECT_FALSE(Handler->IsGrabbing(0));
	EXPECT_FALSE(Grab->IsGrabbingActive());

	// Nor can the two hands hold two parts of one disassembly.
	AVornicActionDisassemblyComponent* Model = Play->GetWorld()->SpawnActor<AVornicActionDisassemblyComponent>();
	ASSERT_NE(Model, nullptr);
	AVornicTransformNode* Part = GrabbableNode(Eye + FVector(0, -100, 0));
	UVornicActionGrabComponent* PartGrab = Cast<UVornicActionGrabComponent>(Part->GetInteractionComponent(TriggerChannel::Channel0));
	ASSERT_NE(PartGrab, nullptr);
	Grab->DisassemblyActor = Model;
	PartGrab->DisassemblyActor = Model;
	Handler->BeginOverlap(3, nullptr, Part, nullptr, 0, false, FHitResult());
	ASSERT_TRUE(Handler->BeginGrab(0));
	EXPECT_FALSE(Handler->BeginGrab(3));
	EXPECT_FALSE(PartGrab->IsGrabbingActive());
	PartGrab->DisassemblyActor = nullptr;
	EXPECT_TRUE(Handler->BeginGrab(3));
	EXPECT_EQ(Handler->GetGrabbed(3), Part);
	// Registering a holding id again lets its node go first; the other hand keeps its own.
	Handler->SetInteractions({3});
	EXPECT_FALSE(Handler->IsGrabbing(3));
	EXPECT_FALSE(PartGrab->IsGrabbingActive());
	EXPECT_FALSE(Part->IsNodeGrabbed());
	EXPECT_TRUE(Handler->IsGrabbing(0));
}

TEST_F(InteractionHandlerTest, ParentResponsesEndAGrabInProgressBeforeTheyMoveTheNode)
{
	AVornicTransformNode* Shelf = MakeNode(Eye + FVector(300, 0, -100));
	AVornicTransformNode* Book = GrabbableNode(Eye + FVector(0, 100, 0));
	const FTransform Placed = Book->GetRootComponent()->GetComponentTransform();
	Shelf->SetInitialGlobalTransform_Internal(Shelf->GetRootComponent()->GetComponentTransform());
	Book->SetInitialGlobalTransform_Internal(Placed);
	Book->SetInitialParent(Shelf);
	Book->SetParentNode(Shelf, TEXT("KeepWorld"));
	ASSERT_EQ(Book->GetParentNode(), Shelf);
	// Each response ends a grab in progress before it moves the node.
	auto RunDuringGrab = [&](UVornicNodeResponse* Response) {
		Handler->BeginOverlap(0, nullptr, Book, nullptr, 0, false, FHitResult());
		ASSERT_TRUE(Handler->BeginGrab(0) && Book->IsNodeGrabbed());
		Response->Node = Book;
		Response->PerformResponse();
		EXPECT_FALSE(Handler->IsGrabbing(0));
		EXPECT_FALSE(Book->IsNodeGrabbed());
	};

	// A parent key that names no node still takes the node off its parent.
	RunDuringGrab(NewObject<UVornicResponseSetParent>(Play->GameState));
	EXPECT_NE(Book->GetParentNode(), Shelf);

	// Resetting twice in a row leaves the node under its initial parent as placed.
	Book->SetNodeTransform_Internal(FTransform(FRotator(0, 45, 0), Eye + FVector(0, 140, 30)), false, false);
	UVornicResponseResetParent* Back = NewObject<UVornicResponseResetParent>(Play->GameState);
	RunDuringGrab(Back);
	Back->PerformResponse();
	EXPECT_EQ(Book->GetParentNode(), Shelf);
	EXPECT_TRUE(Book->GetRootComponent()->GetComponentTransform().Equals(Placed, 1e-6));
}

// A grab the scene logic began ends from outside as it began, also while the user shows the hand
// (whose release would end the grab and leave the script's hold behind).
TEST_F(InteractionHandlerTest, AScriptedGrabEndedFromOutsideEndsAsItBegan)
{
	AVornicTransformNode* Book = GrabbableNode(Eye + FVector(0, 100, 0));
	Pawn->ToggleHandShown();
	ASSERT_TRUE(Pawn->HandShown());
	ASSERT_TRUE(Handler->ScriptBeginGrab(0, Book));
	ASSERT_TRUE(Handler->HasScriptGrab(0));
	Pawn->EndGrabInteraction(Book);
	EXPECT_FALSE(Handler->IsGrabbing(0));
	EXPECT_FALSE(Handler->HasScriptGrab(0));
	EXPECT_FALSE(Book->IsNodeGrabbed());
}

TEST_F(InteractionHandlerTest, ClimbsNeedAClimbActionAndTheirReleaseIsAlwaysConfirmed)
{
	AVornicTransformNode* Wall = MakeNode(Eye + FVector(0, 100, 0));
	UVornicActionClimbComponent* Climb = NewObject<UVornicActionClimbComponent>(Wall);
	Climb->SetChannel(TriggerChannel::Channel0);
	Wall->SetInteractionComponent(Climb, TriggerChannel::Channel0);
	Handler->BeginOverlap(0, nullptr, Wall, nullptr, 0, false, FHitResult());
	bool bClimbable = false;
	EXPECT_TRUE(Handler->IsOverlappingClimbable(0, bClimbable));
	EXPECT_TRUE(bClimbable);
	Handler->BeginClimb(0);
	EXPECT_TRUE(Handler->IsGrabbing(0));
	EXPECT_EQ(Handler->GetGrabbed(0), Wall);
	Handler->EndClimb(0);
	EXPECT_FALSE(Handler->IsGrabbing(0));
	// A wall out of the hand's reach (still recorded as touched) is not climbed.
	Wall->SetActorLocation(Eye + FVector(0, 100 + 2 * UVornicInteractionHandler::MaxGrabReach, 0));
	Handler->BeginClimb(0);
	EXPECT_FALSE(Handler->IsGrabbing(0));
	Wall->SetActorLocation(Eye + FVector(0, 100, 0));
	// A grab action never starts a climb.
	AVornicTransformNode* Box = GrabbableNode(Eye + FVector(0, -100, 0));
	Handler->EndOverlap(0, nullptr, Wall, nullptr, 0);
	Handler->BeginOverlap(0, nullptr, Box, nullptr, 0, false, FHitResult());
	Handler->BeginClimb(0);
	EXPECT_FALSE(Handler->IsGrabbing(0));
}

TEST_F(InteractionHandlerTest, ScriptedGrabsRestoreThePinAndScriptedTapsRunTheAction)
{
	// A node without a grab action: no grab, no pin and no touch left behind.
	AVornicTransformNode* Plain = MakeNode(Eye + FVector(0, 100, 0));
	EXPECT_FALSE(Handler->ScriptBeginGrab(0, Plain));
	EXPECT_FALSE(Handler->GetOverlapData(0)->bHasPreferredGrabNode);
	EXPECT_EQ(Handler->GetOverlapData(0)->GripNodes.Num(), 0);

	AVornicTransformNode* Box = GrabbableNode(Eye + FVector(0, 100, 0));
	EXPECT_TRUE(Handler->ScriptBeginGrab(0, Box));
	EXPECT_TRUE(Handler->IsGrabbing(0));
	// Holding already: a second scripted grab changes nothing.
	EXPECT_FALSE(Handler->ScriptBeginGrab(0, Plain));
	EXPECT_EQ(Handler->GetGrabbed(0), Box);
	EXPECT_TRUE(Handler->ScriptEndGrab(0));
	EXPECT_FALSE(Handler->IsGrabbing(0));
	EXPECT_FALSE(Handler->GetOverlapData(0)->bHasPreferredGrabNode);
	EXPECT_FALSE(Handler->ScriptEndGrab(0));

	// A second scripted grab ends the faked touch of the first; a pin of the pawn's own is set again
	// after the release.
	AVornicTransformNode* Crate = GrabbableNode(Eye + FVector(0, -100, 0));
	Handler->SetPreferredGrabNode(0, Crate);
	ASSERT_TRUE(Handler->GetOverlapData(0)->bHasPreferredGrabNode);
	EXPECT_TRUE(Handler->ScriptBeginGrab(0, Box));
	EXPECT_TRUE(Handler->ScriptEndGrab(0));
	EXPECT_TRUE(Handler->GetOverlapData(0)->bHasPreferredGrabNode);
	EXPECT_TRUE(Handler->ScriptBeginGrab(0, Box));
	Handler->EndGrab(0);
	EXPECT_TRUE(Handler->ScriptBeginGrab(0, Crate));
	EXPECT_EQ(Handler->GetOverlapData(0)->GripNodes.Num(), 1);
	EXPECT_EQ(Handler->GetGrabbed(0), Crate);
	EXPECT_TRUE(Handler->ScriptEndGrab(0));
	EXPECT_EQ(Handler->GetOverlapData(0)->GripNodes.Num(), 0);

	// Scripted taps trace from the view through the node; none while the hand is mid-click.
	UCountingAction* Action = nullptr;
	AVornicTransformNode* Button = MakeNode(Eye + FVector(400, 0, 0), TriggerChannel::Channel1, &Action);
	EXPECT_TRUE(Handler->ScriptTap(0, Button));
	EXPECT_EQ(Action->Begins, 1);
	EXPECT_EQ(Action->Ends, 1);
	Handler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
	EXPECT_FALSE(Handler->ScriptTap(0, Button));
	Handler->EndInteraction(0);
	EXPECT_FALSE(Handler->ScriptTap(0, nullptr));
}

TEST_F(InteractionHandlerTest, SceneBuildingMovesGrabbableNodesWithTheGizmoAndPassesOtherPressesToActions)
{
	AVornicTransformNode* Chair = GrabbableNode(Eye + FVector(300, 0, 0));
	UCountingAction* Button = nullptr;
	AVornicTransformNode* Lamp = MakeNode(Eye + FVector(0, 3000, 0), TriggerChannel::Channel1, &Button);
	Handler->SetSceneBuildingActive(true);
	UVornicSceneBuildingMode* Mode = Handler->GetActiveModeAs<UVornicSceneBuildingMode>();
	ASSERT_NE(Mode, nullptr);
	ASSERT_NE(Mode->MoveTransformActor, nullptr);
	Play->Tick();
	// A press on the grabbable node starts the gizmo's move; the release ends it.
	Handler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
	EXPECT_TRUE(Handler->IsSceneBuildingInteracting());
	EXPECT_EQ(Handler->GetMoveTargetID(), 0);
	EXPECT_EQ(Handler->GetSceneBuildingTarget(), Chair);
	Handler->EndInteraction(0);
	EXPECT_FALSE(Handler->IsSceneBuildingInteracting());
	// A press on a node the gizmo cannot move runs that node's action.
	Chair->SetActorLocation(Eye + FVector(0, -3000, 0));
	Lamp->SetActorLocation(Eye + FVector(300, 0, 0));
	Play->Tick();
	Handler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
	Handler->EndInteraction(0);
	EXPECT_EQ(Button->Begins, 1);
	EXPECT_EQ(Button->Ends, 1);
	// Leaving the mode releases the gizmo's target.
	Handler->SetSceneBuildingActive(false);
	EXPECT_EQ(Mode->MoveTransformActor->GetTarget(), nullptr);
}

TEST_F(InteractionHandlerTest, ToolModesDriveTheirPlayersActorAndShowTheEraserIndicator)
{
	Handler->SetDrawingActive(true, {2});
	UVornicDrawingMode* Drawing = Handler->GetActiveModeAs<UVornicDrawingMode>();
	ASSERT_NE(Drawing, nullptr);
	ASSERT_NE(Drawing->GetDrawingActor(), nullptr);
	EXPECT_EQ(Drawing->GetDrawingActor()->GetOwner(), Pawn);
	Play->Tick();
	struct FCase
	{
		int32 Id;
		EVornicIndicator Kind;
	};
	for (const FCase& Case : {FCase{2, 4}, FCase{0, 3}})
	{
		EVornicIndicator Kind = -1;
		EXPECT_TRUE(Handler->GetInteractionIndicator(Case.Id, Kind)) << Case.Id;
		EXPECT_EQ(Kind, Case.Kind) << Case.Id;
	}
	// An actor taking its stroke points otherwise shows the plain pointer.
	Drawing->GetDrawingActor()->StrokeInputKind = 2;
	Play->Tick();
	EVornicIndicator Plain = -1;
	EXPECT_TRUE(Handler->GetInteractionIndicator(0, Plain));
	EXPECT_EQ(Plain, 5);
	Drawing->GetDrawingActor()->StrokeInputKind = 0;
	// Presses are the actor's: no node action runs while drawing.
	UCountingAction* Action = nullptr;
	MakeNode(Eye + FVector(300, 0, 0), TriggerChannel::Channel1, &Action);
	Handler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
	// While id 0 draws, the player's other ids show no indicator.
	ASSERT_TRUE(Drawing->IsInteracting());
	Play->Tick();
	EVornicIndicator During = -1;
	EXPECT_TRUE(Handler->GetInteractionIndicator(0, During));
	EXPECT_FALSE(Handler->GetInteractionIndicator(2, During));
	Handler->EndInteraction(0);
	EXPECT_EQ(Action->Begins, 0);
	// Erase ids chosen before the actor arrived (a client's) are the actor's once it is there.
	AVornicDrawingActor* Pen0 = Drawing->DrawingActor;
	Drawing->DrawingActor = nullptr;
	Drawing->SetDeleteID({0});
	Drawing->DrawingActor = Pen0;
	Drawing->OnRep_DrawingActor();
	EXPECT_TRUE(Pen0->GetDeleteInteractionIDs().Contains(0));
	// The end of play takes the actor with it.
	TWeakObjectPtr<AActor> Pen = Drawing->GetDrawingActor();
	Drawing->EndPlay();
	EXPECT_EQ(Drawing->GetDrawingActor(), nullptr);
	EXPECT_TRUE(!Pen.IsValid() || Pen->IsActorBeingDestroyed());
	// The measurement mode has its own actor and shows kind 3.
	Handler->SetMeasurementActive(true, {-1});
	UVornicMeasurementMode* Measure = Handler->GetActiveModeAs<UVornicMeasurementMode>();
	ASSERT_NE(Measure, nullptr);
	EXPECT_NE(Measure->MeasurementActor, nullptr);
	Play->Tick();
	EVornicIndicator Kind = -1;
	EXPECT_TRUE(Handler->GetInteractionIndicator(0, Kind));
	EXPECT_EQ(Kind, 3);
}

TEST_F(InteractionHandlerTest, TheMaterialPickerAnnouncesTheLastMaterialPointedAtDuringAPress)
{
	const FVector Ahead = Eye + FVector(300, 0, 0);
	const FVector Away = Eye + FVector(0, 3000, 0);
	const auto MakeObject = [&](bool bWithMaterial) {
		AVornic3DObjectNode* Node = Play->GetWorld()->SpawnActor<AVornic3DObjectNode>();
		Node->SetNodeMobility(EComponentMobility::Movable);
		Node->SetActorLocation(Away);
		AddBox(Node, Away, FVector(20, 20, 20));
		if (bWithMaterial)
		{
			AVornicMaterial* Paint = Play->GetWorld()->SpawnActor<AVornicMaterial>();
			Paint->SetBasicMaterial(UVornicBasicMaterial::Create(EVornicMaterialType::eVornicDefault,
				Play->GameState->GetVornicData()->GetUnrealMaterial(TEXT("Default")), Paint), false);
			Node->SetMaterial(Paint);
		}
		return TWeakObjectPtr<AVornic3DObjectNode>(Node);
	};
	TWeakObjectPtr<AVornic3DObjectNode> Painted = MakeObject(true);
	TWeakObjectPtr<AVornic3DObjectNode> Plain = MakeObject(false);
	ASSERT_NE(Painted->GetMaterial(), nullptr);
	Handler->SetInteractionMode(EInteractionMode::EditMaterial);
	UVornicEditMaterialMode* Mode = Handler->GetActiveModeAs<UVornicEditMaterialMode>();
	ASSERT_NE(Mode, nullptr);
	TArray<AVornicMaterial*> Picks;
	Mode->OnMaterialPicked.AddLambda([&Picks](AVornicMaterial* Material, const FString&) { Picks.Add(Material); });
	const auto Point = [&](AVornic3DObjectNode* Node) {
		for (AVornic3DObjectNode* Each : {Painted.Get(), Plain.Get()})
		{
			Each->SetActorLocation(Each == Node ? Ahead : Away);
		}
		Play->Tick();
	};
	const auto Indicator = [&]() {
		EVornicIndicator Kind = -1;
		bool bShow = false;
		Mode->GetInteractionIndicator(0, Kind, bShow);
		return bShow;
	};

	Point(Painted.Get());
	EXPECT_FALSE(Indicator()) << "the indicator shows only during a press";
	EXPECT_EQ(Painted->GetNodeHighlight(), 0) << "no candidate before a press";
	Handler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
	Point(Painted.Get());
	EXPECT_TRUE(Indicator());
	EXPECT_EQ(Painted->GetNodeHighlight(), UVornicEditMaterialMode::CandidateHighlight);
	// A node without a material keeps the last candidate.
	Point(Plain.Get());
	EXPECT_EQ(Plain->GetNodeHighlight(), 0);
	Handler->EndInteraction(0);
	ASSERT_EQ(Picks.Num(), 1);
	EXPECT_EQ(Picks[0], Painted->GetMaterial());
	EXPECT_EQ(Painted->GetNodeHighlight(), 0);

	// Pointing at empty space drops the candidate: the release announces nothing.
	Handler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
	Point(Painted.Get());
	Point(nullptr);
	EXPECT_EQ(Painted->GetNodeHighlight(), 0);
	Handler->EndInteraction(0);
	EXPECT_EQ(Picks.Num(), 1);

	// A node of a user's avatar is never picked.
	AVornicDocumentNode* Document = Play->MakeMainDocument();
	ASSERT_NE(Document, nullptr);
	Document->bIsAvatar = true;
	Painted->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Handler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
	Point(Painted.Get());
	EXPECT_EQ(Painted->GetNodeHighlight(), 0);
	Handler->EndInteraction(0);
	EXPECT_EQ(Picks.Num(), 1);
}

TEST_F(InteractionHandlerTest, TheSceneBuildingMenuFloatsOverTheTargetAndRunsItsDiscs)
{
	TWeakObjectPtr<AVornicTransformNode> Chair = GrabbableNode(Eye + FVector(300, 0, 0));
	Handler->SetSceneBuildingActive(true);
	UVornicSceneBuildingMode* Mode = Handler->GetActiveModeAs<UVornicSceneBuildingMode>();
	ASSERT_NE(Mode, nullptr);
	TWeakObjectPtr<AVornicMoveablesGUIActor> Panel = Mode->MoveablesGUI;
	ASSERT_TRUE(Panel.IsValid());
	EXPECT_TRUE(Panel->bGUIActive);
	EXPECT_FALSE(Panel->MenuWidgetComponent->IsVisible()) << "nothing to float over yet";
	Play->Tick();
	Handler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
	Handler->EndInteraction(0);
	ASSERT_EQ(Handler->GetSceneBuildingTarget(), Chair.Get());
	ASSERT_EQ(Panel->GetTarget(), Mode->MoveTransformActor->GetMovementShape());
	EXPECT_TRUE(Panel->MenuWidgetComponent->IsVisible());

	// Above the top of the target's bounds, sized by its distance from the view (never below 7).
	for (const double Distance : {60.0, 1000.0})
	{
		Chair->SetActorLocation(Eye + FVector(Distance, 0, 0));
		Play->Tick();
		const FBoxSphereBounds Bounds = Panel->GetTarget()->Bounds;
		const FVector Top = Bounds.Origin + FVector(0, 0, Bounds.BoxExtent.Z);
		const double Size = FMath::Max(0.077 * FVector::Dist(Top, Eye), 7.0);
		EXPECT_NEAR(Panel->GetActorLocation().Z - Top.Z, 0.85 * Size, 0.01) << Distance;
		EXPECT_NEAR(Panel->GetActorScale3D().X, Size / 128.0, 1e-4) << Distance;
		EXPECT_GT(FVector::DotProduct(Panel->GetActorForwardVector(), Eye - Panel->GetActorLocation()), 0.0) << "it faces the user";
	}

	// Visibility toggles the target.
	Panel->OnDisc(ESceneBuildDisc::Visibility);
	EXPECT_FALSE(Chair->IsVisible(true));
	Panel->OnDisc(ESceneBuildDisc::Visibility);
	EXPECT_TRUE(Chair->IsVisible(true));

	// Replace folds the menu and offers only cancel; cancelling through the panel ends it.
	Panel->ShowMenu(true, false);
	EXPECT_TRUE(Panel->IsMenuOpen());
	Panel->OnDisc(ESceneBuildDisc::Replace);
	EXPECT_EQ(Mode->SceneBuildState, 1);
	EXPECT_FALSE(Panel->IsMenuOpen());
	EXPECT_FALSE(Panel->IsMenuButtonShown());
	EXPECT_TRUE(Panel->IsCancelEnabled());
	EXPECT_FALSE(Panel->IsConfirmEnabled());
	Panel->OnDisc(ESceneBuildDisc::Cancel);
	EXPECT_EQ(Mode->SceneBuildState, 0);
	EXPECT_FALSE(Panel->IsCancelEnabled());
	EXPECT_EQ(Handler->GetSceneBuildingTarget(), Chair.Get()) << "the source is selected again";

	// The menu unfolds over 0.16 s.
	Panel->ShowMenu(true, true);
	Play->Tick(0.08f);
	EXPECT_NEAR(Panel->GetEasedOpenAmount(), 0.75f, 1e-3);
	Play->Tick(0.1f);
	EXPECT_FLOAT_EQ(Panel->GetEasedOpenAmount(), 1.0f);

	// A node with copies is not deleted; its copy (which has none) is, and the panel hides.
	TWeakObjectPtr<AVornicTransformNode> Copy = Chair->MakeNodeCopy();
	ASSERT_TRUE(Copy.IsValid());
	Panel->OnDisc(ESceneBuildDisc::Delete);
	Play->Tick();
	EXPECT_TRUE(Chair.IsValid());
	Mode->SetSceneBuildingTarget(Copy.Get(), FVornicSetTargetInfo());
	ASSERT_EQ(Handler->GetSceneBuildingTarget(), Copy.Get());
	Panel->OnDisc(ESceneBuildDisc::Delete);
	Play->Tick();
	EXPECT_FALSE(Copy.IsValid());
	EXPECT_TRUE(Chair.IsValid());
	EXPECT_FALSE(Panel->MenuWidgetComponent->IsVisible());

	// Leaving the mode switches the panel off.
	Handler->SetSceneBuildingActive(false);
	EXPECT_FALSE(Panel->bGUIActive);
}

TEST_F(InteractionHandlerTest, SceneBuildingHighlightsTheNodeUnderThePointerAndCarriesAPlacedNode)
{
	TWeakObjectPtr<AVornicTransformNode> Chair = GrabbableNode(Eye + FVector(300, 0, 0));
	Handler->SetSceneBuildingActive(true);
	UVornicSceneBuildingMode* Mode = Handler->GetActiveModeAs<UVornicSceneBuildingMode>();
	ASSERT_NE(Mode, nullptr);
	Play->Tick();
	EXPECT_EQ(Chair->GetNodeHighlight(), 2) << "hovered";
	// Looking elsewhere restores the look of a node that may be taken.
	Chair->SetActorLocation(Eye + FVector(0, 3000, 0));
	Play->Tick();
	EXPECT_EQ(Chair->GetNodeHighlight(), 1);

	// A node placed by pointer 0 is carried at once; without a pointer it is only selected.
	Chair->SetActorLocation(Eye + FVector(300, 0, 0));
	FVornicSetTargetInfo Carry;
	Carry.InteractionID = 0;
	Mode->SetSceneBuildingTarget(Chair.Get(), Carry);
	ASSERT_TRUE(IsValid(Mode->MoveTransformActor));
	EXPECT_EQ(Mode->MoveTransformActor->GetTargetNode(), Chair.Get());
	EXPECT_TRUE(Mode->IsInteracting());
	EXPECT_EQ(Mode->MoveTransformActor->GetMovingInteractionId(), 0);
	Handler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
	Handler->EndInteraction(0);
	EXPECT_FALSE(Mode->IsInteracting()) << "the release puts it down";
	Mode->SetSceneBuildingTarget(Chair.Get(), FVornicSetTargetInfo());
	EXPECT_EQ(Mode->MoveTransformActor->GetTargetNode(), Chair.Get());
	EXPECT_FALSE(Mode->IsInteracting());

	// A highlight update lets the gizmo restore what each pointer hovered, unless a move runs.
	FMoveInteractionData& Hover = Mode->MoveTransformActor->GetMoveInfo(0);
	Hover.Type = 1;
	Hover.Node = Chair.Get();
	Handler->UpdateHighlight();
	EXPECT_EQ(Mode->MoveTransformActor->GetMoveInfo(0).Type, 0);
	EXPECT_FALSE(Mode->MoveTransformActor->GetMoveInfo(0).Node.IsValid());
	Mode->SetSceneBuildingTarget(Chair.Get(), Carry);
	ASSERT_TRUE(Mode->IsInteracting());
	const int32 Moving = Mode->MoveTransformActor->GetMoveInfo(0).Type;
	Handler->UpdateHighlight();
	EXPECT_EQ(Mode->MoveTransformActor->GetMoveInfo(0).Type, Moving) << "a running move keeps its record";
}
