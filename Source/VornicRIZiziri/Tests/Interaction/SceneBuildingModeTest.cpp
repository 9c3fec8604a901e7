// Scene building for one standalone desktop user: touch taps that drop a carried node, presses the
// gizmo cannot serve, copies with and without a pointer, and the replacement that is moved, confirmed
// or cancelled by leaving the mode.
#include "InteractionTestWorld.h"
#include "../Play/GeometryFixture.h"

#include "EngineUtils.h"
#include "GameFramework/PlayerInput.h"
#include "Interaction/VornicSceneBuildingMode.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "Tools/VornicMoveTransformActor.h"

namespace
{
	class SceneBuildingModeTest : public VornicInteractionTests::FDesktopInteractionTest
	{
	protected:
		UVornicSceneBuildingMode* Enter()
		{
			Handler->SetSceneBuildingActive(true);
			UVornicSceneBuildingMode* Mode = Handler->GetActiveModeAs<UVornicSceneBuildingMode>();
			EXPECT_NE(Mode, nullptr);
			EXPECT_TRUE(Mode && IsValid(Mode->MoveTransformActor));
			Play->Tick();
			return Mode;
		}
		void Finger(const FVector2D& At, bool bDown) { Player->PlayerInput->Touches[0] = FVector(At.X, At.Y, bDown ? 1.0 : 0.0); }
		// Replaces the selected node by Candidate as a release on it would.
		static void PlaceReplacement(UVornicSceneBuildingMode* Mode, AVornicTransformNode* Candidate)
		{
			Mode->BeginReplaceOperation();
			ASSERT_EQ(Mode->SceneBuildState, 1);
			Mode->InterData.FindOrAdd(0).Candidate = Candidate;
			Mode->HandleReplaceInteraction(0);
			ASSERT_TRUE(Mode->bReplaceStarted);
		}
	};
}

TEST_F(SceneBuildingModeTest, WithTheTouchInterfaceOnlyAShortStillTapDropsTheCarriedNode)
{
	AVornicTransformNode* Chair = GrabbableNode(Eye + FVector(300, 0, 0));
	UVornicSceneBuildingMode* Mode = Enter();
	ASSERT_NE(Mode, nullptr);
	Player->SetbTouchInterfaceToggled(true);
	struct FCase
	{
		float Seconds;
		double Travel;
		bool bDrops;
	};
	for (const FCase& Case : {FCase{0.30f, 10.0, true}, FCase{0.40f, 0.0, false}, FCase{0.30f, 25.0, false}})
	{
		FVornicSetTargetInfo Carry;
		Carry.InteractionID = 0;
		Mode->SetSceneBuildingTarget(Chair, Carry);
		Handler->BeginTouchSceneBuildingCarry();
		ASSERT_TRUE(Mode->IsInteracting());
		Finger(FVector2D(200, 200), true);
		Handler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
		// The finger wanders out and back: the largest distance counts, not where it ends.
		Play->TickFor(Case.Seconds / 2);
		Finger(FVector2D(200 + Case.Travel, 200), true);
		Play->TickFor(Case.Seconds / 2 - 0.01f);
		Finger(FVector2D(200, 200), true);
		Play->Tick(0.01f);
		Handler->EndInteraction(0);
		Finger(FVector2D(200, 200), false);
		EXPECT_EQ(Mode->IsInteracting(), !Case.bDrops) << Case.Seconds << " s, " << Case.Travel;
		EXPECT_EQ(Mode->bTouchCarry, !Case.bDrops) << Case.Seconds << " s, " << Case.Travel;
		EXPECT_TRUE(Mode->PendingTapDrops.IsEmpty());
		Handler->EndTouchSceneBuildingInteraction();
		Mode->MoveTransformActor->EndInteraction(Mode->MoveTransformActor->GetMovingInteractionId());
	}
}

TEST_F(SceneBuildingModeTest, PressesTheGizmoCannotServeAreConsumedOrPassedToTheNodesActions)
{
	UCountingAction* Lamp = nullptr;
	AVornicTransformNode* Chair = MakeNode(Eye + FVector(300, 0, 0), TriggerChannel::Channel1, &Lamp);
	Chair->MakeNodeGrabbable(true);
	UVornicSceneBuildingMode* Mode = Enter();
	ASSERT_NE(Mode, nullptr);
	// A moveable node that has other actions too is moved, never passed through.
	Handler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
	EXPECT_TRUE(Mode->IsInteracting());
	Handler->EndInteraction(0);
	EXPECT_EQ(Lamp->Begins, 0);
	// A button node: presses pass to its action, unless the pointer is on one of the gizmo's handles.
	UCountingAction* Button = nullptr;
	MakeNode(Eye + FVector(200, 0, 0), TriggerChannel::Channel1, &Button);
	Play->Tick();
	ASSERT_EQ(Mode->MoveTransformActor->GetMoveInfo(0).Type, 0);
	EXPECT_TRUE(Mode->ShouldPassThroughToActions(0));
	for (const int32 Handle : {2, 3})
	{
		Mode->MoveTransformActor->GetMoveInfo(0).Type = Handle;
		EXPECT_FALSE(Mode->ShouldPassThroughToActions(0)) << Handle;
	}
	Mode->MoveTransformActor->GetMoveInfo(0).Type = 0;
	Handler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
	Handler->EndInteraction(0);
	EXPECT_EQ(Button->Begins, 1);
	EXPECT_EQ(Button->Ends, 1);
	// A disabled gizmo takes the press and does nothing with it; the node's action does not run either.
	Mode->MoveTransformActor->SetEnabled(false, TArray<int32>());
	UVornicActionComponent* Out = nullptr;
	EXPECT_TRUE(Mode->BeginInteraction(0, 0, TriggerChannel::Channel_Null));
	EXPECT_EQ(Mode->GetSceneBuildingTarget(), nullptr);
	EXPECT_FALSE(Mode->IsInteracting());
	EXPECT_TRUE(Mode->EndInteraction(0, Out));
	EXPECT_EQ(Lamp->Begins, 0);
	EXPECT_EQ(Button->Begins, 1);
}

TEST_F(SceneBuildingModeTest, ACopyStepsAsideAndIsCarriedOnlyWhenAPointerAskedForIt)
{
	AVornicTransformNode* Chair = GrabbableNode(Eye + FVector(300, 0, 0));
	UVornicSceneBuildingMode* Mode = Enter();
	ASSERT_NE(Mode, nullptr);
	Mode->SetSceneBuildingTarget(Chair, FVornicSetTargetInfo());
	Play->Tick();
	ASSERT_EQ(Mode->GetSceneBuildingTarget(), Chair);
	const double Offset = 0.2 * Mode->MoveTransformActor->GetMovementShape()->Bounds.SphereRadius;
	ASSERT_GT(Offset, 1.0);
	const FVector At = Chair->GetActorLocation();
	const auto NewNodes = [&](const TSet<AVornicTransformNode*>& Known) {
		TArray<AVornicTransformNode*> Found;
		for (TActorIterator<AVornicTransformNode> It(Play->GetWorld()); It; ++It)
		{
			if (!Known.Contains(*It) && !It->IsActorBeingDestroyed())
			{
				Found.Add(*It);
			}
		}
		return Found;
	};
	TSet<AVornicTransformNode*> Known;
	Known.Append(NewNodes(Known));

	// Without a pointer: the copy sits on its source and the source stays selected.
	Mode->CopySceneTarget(-1);
	TArray<AVornicTransformNode*> Copies = NewNodes(Known);
	ASSERT_EQ(Copies.Num(), 1);
	EXPECT_TRUE(Copies[0]->GetActorLocation().Equals(At, 1e-3));
	EXPECT_EQ(Mode->GetSceneBuildingTarget(), Chair);
	EXPECT_FALSE(Mode->IsInteracting());
	Known.Append(Copies);

	// With pointer 0: the copy is Offset further on each axis and that pointer carries it.
	Mode->CopySceneTarget(0);
	Copies = NewNodes(Known);
	ASSERT_EQ(Copies.Num(), 1);
	EXPECT_TRUE(Copies[0]->GetActorLocation().Equals(At + FVector(Offset, Offset, Offset), 1e-2)) << TCHAR_TO_UTF8(*Copies[0]->GetActorLocation().ToString());
	EXPECT_EQ(Mode->GetSceneBuildingTarget(), Copies[0]);
	EXPECT_EQ(Mode->GetMoveTargetID(), 0);
}

TEST_F(SceneBuildingModeTest, APlacedReplacementIsMovedAndPutDownThenConfirmedOrCancelledByLeaving)
{
	TWeakObjectPtr<AVornicTransformNode> Chair = GrabbableNode(Eye + FVector(300, 0, 0));
	AVornicTransformNode* Table = GrabbableNode(Eye + FVector(300, 2000, 0));
	const FTransform TableStart = Table->GetActorTransform();
	UVornicSceneBuildingMode* Mode = Enter();
	ASSERT_NE(Mode, nullptr);
	Mode->SetSceneBuildingTarget(Chair.Get(), FVornicSetTargetInfo());

	// A cancel before any candidate was chosen only shows and selects the chair again.
	Mode->BeginReplaceOperation();
	ASSERT_EQ(Mode->SceneBuildState, 1);
	Mode->CancelReplace();
	EXPECT_EQ(Mode->SceneBuildState, 0);
	EXPECT_TRUE(Chair->IsViewerVisible());
	EXPECT_EQ(Mode->GetSceneBuildingTarget(), Chair.Get());
	EXPECT_TRUE(Table->GetActorTransform().Equals(TableStart, 1e-3));

	// Leaving the mode while a replacement waits cancels it: the table goes back, the chair shows.
	PlaceReplacement(Mode, Table);
	EXPECT_FALSE(Chair->IsViewerVisible());
	EXPECT_FALSE(Table->GetActorLocation().Equals(TableStart.GetLocation(), 1.0));
	Handler->SetSceneBuildingActive(false);
	EXPECT_EQ(Mode->SceneBuildState, 0);
	EXPECT_TRUE(Chair->IsViewerVisible());
	EXPECT_TRUE(Table->GetActorLocation().Equals(TableStart.GetLocation(), 1e-3));

	// The placed table is dragged with the gizmo; the release puts it down and the answer is still open.
	Mode = Enter();
	ASSERT_NE(Mode, nullptr);
	Mode->SetSceneBuildingTarget(Chair.Get(), FVornicSetTargetInfo());
	PlaceReplacement(Mode, Table);
	// The user points at the placed table (the hidden chair is put out of the way).
	Chair->SetActorLocation(Eye + FVector(0, -3000, 0));
	Table->SetActorLocation(Eye + FVector(300, 0, 0));
	Play->Tick();
	ASSERT_EQ(Mode->GetSceneBuildingTarget(), Table);
	Handler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
	ASSERT_TRUE(Mode->IsInteracting()) << "the table under the pointer is moved";
	Play->Tick();
	Handler->EndInteraction(0);
	EXPECT_FALSE(Mode->IsInteracting()) << "the release ends the move";
	EXPECT_TRUE(Mode->bReplaceStarted);
	EXPECT_EQ(Mode->GetSceneBuildingTarget(), Table);

	// Confirm deletes the chair and keeps the table selected.
	Mode->ConfirmReplace();
	Play->Tick();
	EXPECT_TRUE(!Chair.IsValid() || Chair->IsActorBeingDestroyed());
	EXPECT_EQ(Mode->SceneBuildState, 0);
	EXPECT_EQ(Mode->GetSceneBuildingTarget(), Table);
}

TEST_F(SceneBuildingModeTest, AHiddenNodeStaysInSightOfItsBuilderAsAGhostUntilShownAgain)
{
	Play->MakeMainDocument();
	AVornic3DObjectNode* Cube = Play->GetWorld()->SpawnActor<AVornic3DObjectNode>();
	Cube->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Cube->SetNodeMobility(EComponentMobility::Movable);
	Cube->SetGeometryWithoutUpdate(0, VornicPlayTests::MakeBoxGeometry(FVector(-10), FVector(10)));
	Cube->GetStaticMeshComponent()->UpdateMeshComp();
	Cube->SetActorLocation(Eye + FVector(300, 0, 0));
	Cube->MakeNodeGrabbable(true);
	UVornicSceneBuildingMode* Mode = Enter();
	ASSERT_NE(Mode, nullptr);
	Mode->SetSceneBuildingTarget(Cube, FVornicSetTargetInfo());
	UVornicStaticMeshComponent* Mesh = Cube->GetStaticMeshComponent();

	Mode->SetSceneTargetVisibility(false);
	EXPECT_FALSE(Cube->IsViewerVisible());
	EXPECT_TRUE(Play->GameState->GetSceneManager()->IsSceneBuildingHidden(Cube));
	EXPECT_TRUE(Mesh->IsVisible()) << "drawn for the builder";
	EXPECT_EQ(Mesh->RenderStateOverride, 2) << "as a ghost";

	Mode->SetSceneTargetVisibility(true);
	EXPECT_TRUE(Cube->IsViewerVisible());
	EXPECT_FALSE(Play->GameState->GetSceneManager()->IsSceneBuildingHidden(Cube));
	EXPECT_TRUE(Mesh->IsVisible());
	EXPECT_EQ(Mesh->RenderStateOverride, -1);
}
