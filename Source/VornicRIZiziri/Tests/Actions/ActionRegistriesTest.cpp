// The scene's registries of actions: a grab action hidden by a copy standing in its place, and the
// docks a grab of a node collects.
#include "../SceneNodes/NodeTestWorld.h"

#include "Actions/VornicActionDockComponent.h"
#include "Managers/VornicActionsManager.h"
#include "Managers/VornicDockingManager.h"
#include "System/VornicViewerGameState.h"

using namespace VornicNodeTests;

class ActionRegistries : public FNodeTest
{
protected:
	UVornicActionsManager* Actions() const { return World->GameState->ActionsManagerInstance; }
	UVornicDockingManager* Docking() const { return World->GameState->DockingManagerInstance; }

	AVornicTransformNode* Grabbable(const TCHAR* Name)
	{
		AVornicTransformNode* Node = Spawn(Name);
		Node->SetNodeMobility(EComponentMobility::Movable);
		Node->FinalizeLoad();
		Node->MakeNodeGrabbable(true);
		return Node;
	}
};

TEST_F(ActionRegistries, AnInPlaceCopyWithoutAGrabHidesTheGrabUntilItMoves)
{
	AVornicTransformNode* Crate = Grabbable(TEXT("Crate"));
	AVornicTransformNode* Copy = Crate->CopyNode(false);
	ASSERT_NE(Copy, nullptr);
	ASSERT_EQ(Copy->GetInteractionComponent(TriggerChannel::Channel0), nullptr);

	// The copy stands exactly in the crate's place and would take the grab: no highlight.
	Actions()->HighlightActions(TriggerChannel::Channel0);
	EXPECT_EQ(Crate->GetNodeHighlight(), 0);

	// Moved by less than a tenth it still coincides; beyond that it no longer hides the crate.
	const FVector Place = Copy->GetBaseComponent()->GetComponentLocation();
	Copy->GetBaseComponent()->SetWorldLocation(Place + FVector(0.05, 0.0, 0.0));
	Actions()->HighlightActions(TriggerChannel::Channel0);
	EXPECT_EQ(Crate->GetNodeHighlight(), 0);
	Copy->GetBaseComponent()->SetWorldLocation(Place + FVector(0.0, 0.0, 0.2));
	Actions()->HighlightActions(TriggerChannel::Channel0);
	EXPECT_EQ(Crate->GetNodeHighlight(), 1);

	// A copy in place that grabs by itself leaves the crate highlighted as well.
	Actions()->UnHighlightAllActions();
	AVornicTransformNode* Grabbing = Crate->CopyNode(true);
	ASSERT_NE(Grabbing, nullptr);
	ASSERT_NE(Grabbing->GetInteractionComponent(TriggerChannel::Channel0), nullptr);
	Copy->GetBaseComponent()->SetWorldLocation(Place + FVector(0.0, 0.0, 50.0));
	Actions()->HighlightActions(TriggerChannel::Channel0);
	EXPECT_EQ(Crate->GetNodeHighlight(), 1);

	// A node that ignores grabbing is never highlighted on the grab channel.
	Actions()->UnHighlightAllActions();
	Crate->IgnoreGrabbing(true);
	Actions()->HighlightActions(TriggerChannel::Channel0);
	EXPECT_EQ(Crate->GetNodeHighlight(), 0);
}

TEST_F(ActionRegistries, AGrabCollectsEveryDockThatAcceptsTheNode)
{
	AVornicTransformNode* Plug = Spawn(TEXT("Plug"));
	AVornicTransformNode* Loose = Spawn(TEXT("Loose"));
	auto* Left = NewObject<UVornicActionDockComponent>(Spawn(TEXT("Left socket")));
	auto* Right = NewObject<UVornicActionDockComponent>(Spawn(TEXT("Right socket")));
	Docking()->RegisterNodeWithDock(Left, Plug);
	Docking()->RegisterNodeWithDock(Right, Plug);
	ASSERT_EQ(Docking()->Docks.Num(), 2);

	// Found once per dock that accepts it; a node no dock accepts adds nothing.
	Docking()->NotifyGrab(Plug);
	Docking()->NotifyGrab(Loose);
	ASSERT_EQ(Docking()->Docks.Num(), 4);
	EXPECT_EQ(Docking()->Docks[2].Get(), Left);
	EXPECT_EQ(Docking()->Docks[3].Get(), Right);
	EXPECT_EQ(Docking()->DocksOfNode(Plug), (TArray<UVornicActionDockComponent*>{Left, Right}));
	EXPECT_EQ(Docking()->NodesOfDock(Right), TArray<AVornicTransformNode*>{Plug});
	EXPECT_TRUE(Docking()->DocksOfNode(Loose).IsEmpty());

	// The manager holds its docks weakly: one that goes is found no more.
	Left->MarkAsGarbage();
	EXPECT_EQ(Docking()->DocksOfNode(Plug), TArray<UVornicActionDockComponent*>{Right});
}
