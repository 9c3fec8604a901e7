// A node's own state: identity and save record, attributes, visibility, mobility, collision,
// highlight, interaction propagation, grabbing, physics and behaviour moves.
#include "NodeTestWorld.h"

#include "Actions/VornicActionDockComponent.h"
#include "Actions/VornicActionGrabComponent.h"
#include "Behaviours/VornicBehaviourComponent.h"
#include "Components/SceneComponent.h"
#include "Managers/VornicCollabSceneSession.h"
#include "SceneNodes/Vornic3DPhysicsNode.h"

using namespace VornicNodeTests;

class NodeState : public FNodeTest
{
};

TEST_F(NodeState, NewNodeDefaultsAndSaveRecord)
{
	AVornicTransformNode* Node = World->GetWorld()->SpawnActor<AVornicTransformNode>();
	EXPECT_TRUE(Node->IsNodeVisible());
	EXPECT_TRUE(Node->IsViewerVisible());
	EXPECT_TRUE(Node->IsNodeCollisionEnabled());
	EXPECT_FALSE(Node->IsNodeGlowing());
	EXPECT_EQ(Node->GetNodeMobility(), EComponentMobility::Static);
	EXPECT_EQ(Node->GetParentNode(), nullptr);
	EXPECT_EQ(Node->GetNodeTypeInfo(), FString(TEXT("SceneNode")));
	EXPECT_EQ(Node->GetEntityType(), 1);
	EXPECT_EQ(Node->GetBaseComponent()->GetName(), FString(TEXT("BaseSceneComponent")));
	EXPECT_EQ(Node->Save(), FString(TEXT("{\"type\":\"SceneNode\",\"package_id\":-1,\"guid\":\"00000000-0000-0000-0000-000000000000\"}")));
	EXPECT_FALSE(Node->IsNetCopy());
	Node->SetCopySourceGUID(FVornicGUID::Generate(0));
	EXPECT_TRUE(Node->IsNetCopy());
}

TEST_F(NodeState, LoadFinalisesEachActionAndRegistersOnlyTheDocumentsActions)
{
	AVornicTransformNode* Node = Spawn(TEXT("Switch"));
	// A run-time action (no document id) sits between two actions read from the document: the
	// package learns both document actions and skips the run-time one.
	UVornicActionGrabComponent* First = NewObject<UVornicActionGrabComponent>(Node);
	UVornicActionGrabComponent* RunTime = NewObject<UVornicActionGrabComponent>(Node);
	UVornicActionGrabComponent* Last = NewObject<UVornicActionGrabComponent>(Node);
	First->LoadedActionID = 41;
	Last->LoadedActionID = 43;
	for (UVornicActionComponent* Action : {First, RunTime, Last})
	{
		Node->AddInteractionComp(Action);
	}
	Node->OnNetEntityAdded(Package);
	EXPECT_EQ(Package->GetVornicAction(41), First);
	EXPECT_EQ(Package->GetVornicAction(43), Last);
	EXPECT_EQ(Package->GetVornicAction(-1), nullptr);

	Node->FinalizeLoad();
	EXPECT_TRUE(Node->IsLoadFinalized());
	for (UVornicActionComponent* Action : {First, RunTime, Last})
	{
		EXPECT_TRUE(Action->IsLoadFinalized());
	}
}

TEST_F(NodeState, AttributeNotificationsFireOncePerRealChange)
{
	AVornicTransformNode* Node = Spawn(TEXT("Lamp"));
	TArray<FString> Events;
	int32 Written = 0;
	Node->OnNodeAttributeAdded.AddLambda([&](AVornicTransformNode*, const FString& Category, const FString& Name) { Events.Add(TEXT("add ") + Category + TEXT(".") + Name); });
	Node->OnNodeAttributeChanged.AddLambda([&](AVornicTransformNode*, const FString& Category, const FString& Name) { Events.Add(TEXT("change ") + Category + TEXT(".") + Name); });
	Node->OnNodeAttributeRemoved.AddLambda([&](AVornicTransformNode*, const FString& Category, const FString& Name) { Events.Add(TEXT("remove ") + Category + TEXT(".") + Name); });
	const FDelegateHandle Handle = AVornicTransformNode::OnNodeAttributesWritten.AddLambda([&](AVornicTransformNode* Changed) { Written += Changed == Node; });

	Node->SetNodeAttributeInCategory(TEXT("Physics"), TEXT("Mass"), TEXT("3"));
	Node->SetNodeAttribute(TEXT("mass"), TEXT("3"));
	Node->SetNodeAttribute(TEXT("Mass"), TEXT("4"));
	Node->SetNodeAttribute(TEXT("Colour"), TEXT("red"));
	// A value that differs only in letter case is a change.
	Node->SetNodeAttribute(TEXT("Colour"), TEXT("RED"));
	Node->RemoveNodeAttribute(TEXT("Missing"));
	Node->RemoveNodeAttribute(TEXT("colour"));
	AVornicTransformNode::OnNodeAttributesWritten.Remove(Handle);
	EXPECT_EQ(Events, (TArray<FString>{TEXT("add Physics.Mass"), TEXT("change Physics.Mass"), TEXT("add .Colour"), TEXT("change .Colour"),
						  TEXT("remove .colour")}));
	EXPECT_EQ(Written, 5);
	Node->SetNodeAttribute(TEXT("Empty"), FString());
	EXPECT_TRUE(Node->NodeHasAttribute(TEXT("empty")));
	EXPECT_FALSE(Node->NodeHasAttribute(TEXT("Missing")));
	EXPECT_EQ(Node->GetNodeAttribute(TEXT("Missing")), FString());
	// Renaming to the same name in another case keeps the name.
	Node->SetNodeName(TEXT("LAMP"));
	EXPECT_EQ(Node->GetNodeName(), FString(TEXT("Lamp")));
	Node->SetNodeName(TEXT("Desk lamp"));
	EXPECT_EQ(Package->GetNodesByName(TEXT("desk lamp")), TArray<AVornicTransformNode*>({Node}));
}

TEST_F(NodeState, VisibilityReachesAttachedChildrenAndTheViewerStartStaysHidden)
{
	AVornicTransformNode* Group = Spawn(TEXT("Group"));
	AVornicTransformNode* Attached = Spawn(TEXT("Attached"), Group);
	AVornicTransformNode* Loose = Spawn(TEXT("Loose"), Group);
	// A scene child whose component hangs elsewhere keeps its own visibility.
	Loose->GetBaseComponent()->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
	int32 Changes = 0;
	Group->OnNodeVisibilityChanged.AddLambda([&](bool) { ++Changes; });
	Group->SetVisibility(false, true);
	EXPECT_FALSE(Attached->IsNodeVisible());
	EXPECT_FALSE(Attached->GetBaseComponent()->GetVisibleFlag());
	EXPECT_TRUE(Loose->IsNodeVisible());
	EXPECT_EQ(Changes, 1);
	EXPECT_FALSE(Group->RepProperties.bRepVisiblity);
	EXPECT_TRUE(Group->IsVisible(false) == false && Group->IsViewerVisible());

	AVornicTransformNode* Start = Spawn(TEXT("ViewerStart"));
	AVornicTransformNode* Below = Spawn(TEXT("Below"), Start);
	Start->SetIsViewerStartNode(true);
	Start->SetViewerVisibility(true, false, true);
	EXPECT_FALSE(Start->IsViewerVisible());
	EXPECT_FALSE(Below->IsViewerVisible());
	EXPECT_TRUE(Start->IsVisible(false));
	EXPECT_FALSE(Start->IsVisible(true));
}

TEST_F(NodeState, APlaceholderActionLastsUntilItsLastReferenceGoesAndNeverReplacesTheNodesOwn)
{
	AVornicTransformNode* Node = Spawn(TEXT("Lever"));
	Node->AddFakeActionComponentRef(1);
	UVornicActionComponent* Placeholder = Node->GetInteractionComponent(TriggerChannel::Channel1);
	ASSERT_NE(Placeholder, nullptr);
	Node->AddFakeActionComponentRef(2);
	EXPECT_EQ(Node->GetInteractionComponent(TriggerChannel::Channel1), Placeholder);
	Node->SetNodeHighlight(VornicNodeHighlight::Glow, true, false);
	Node->RemoveFakeActionComponentRef(1);
	EXPECT_EQ(Node->GetInteractionComponent(TriggerChannel::Channel1), Placeholder);
	Node->RemoveFakeActionComponentRef(2);
	EXPECT_EQ(Node->GetInteractionComponent(TriggerChannel::Channel1), nullptr);
	EXPECT_EQ(Node->GetNodeHighlight(), VornicNodeHighlight::None);

	// A node with an action of its own on the channel gets no placeholder and keeps its action.
	AVornicTransformNode* Button = Spawn(TEXT("Button"));
	UVornicActionGrabComponent* Own = NewObject<UVornicActionGrabComponent>(Button);
	Button->SetInteractionComponent(Own, TriggerChannel::Channel1);
	Button->AddFakeActionComponentRef(3);
	Button->RemoveFakeActionComponentRef(3);
	EXPECT_EQ(Button->GetInteractionComponent(TriggerChannel::Channel1), Own);
}

TEST_F(NodeState, WalkThroughAndGrabIgnoringHoldForTheWholeSubtree)
{
	AVornicTransformNode* Wall = Spawn(TEXT("Wall"));
	AVornicTransformNode* Brick = Spawn(TEXT("Brick"), Wall);
	Wall->EnableWalkThrough(true);
	EXPECT_TRUE(Brick->IsWalkThrough());
	EXPECT_FALSE(Brick->CanSetNodeCollisionResponse(ECC_Pawn, ECR_Block));
	EXPECT_TRUE(Brick->CanSetNodeCollisionResponse(ECC_Pawn, ECR_Overlap));
	Wall->IgnoreGrabbing(true);
	EXPECT_TRUE(Brick->IsIgnoringGrab());
	EXPECT_FALSE(Brick->CanSetNodeCollisionResponse(VornicNodeChannels::Grab, ECR_Block));
	Wall->IgnoreGrabbing(false);
	EXPECT_FALSE(Brick->IsIgnoringGrab());
}

TEST_F(NodeState, MobilityComesBackStaticUnlessAnActionOrAMovableParentKeepsIt)
{
	AVornicTransformNode* Parent = Spawn(TEXT("Parent"));
	AVornicTransformNode* Child = Spawn(TEXT("Child"), Parent);
	EXPECT_TRUE(Parent->MakeMoveableIfNeeded());
	EXPECT_FALSE(Parent->MakeMoveableIfNeeded());
	Child->ResetMobility();
	EXPECT_EQ(Child->GetNodeMobility(), EComponentMobility::Movable);
	Parent->ResetMobility();
	EXPECT_EQ(Parent->GetNodeMobility(), EComponentMobility::Static);
	EXPECT_EQ(Child->GetNodeMobility(), EComponentMobility::Static);

	// A grab action among the node's actions (as loading adds them) keeps it movable.
	Child->AddInteractionComp(NewObject<UVornicActionGrabComponent>(Child));
	Child->SetNodeMobility(EComponentMobility::Movable);
	Child->ResetMobility();
	EXPECT_EQ(Child->GetNodeMobility(), EComponentMobility::Movable);
}

TEST_F(NodeState, HighlightCodesLetAnswersWinOverGlowAndGlowOverBaseLooks)
{
	AVornicTransformNode* Node = Spawn(TEXT("Answer"));
	Node->SetNodeHighlight(2, false, false);
	Node->GlowNode();
	EXPECT_EQ(Node->GetNodeHighlight(), 68);
	// A base look that arrives while glowing is kept for later.
	Node->SetNodeHighlight(34, false, false);
	EXPECT_EQ(Node->GetNodeHighlight(), 68);
	Node->StopGlowNode();
	EXPECT_EQ(Node->GetNodeHighlight(), 34);

	Node->SetAnswerGlowState(EAnswerGlowState::State1);
	Node->SetSelectedNodeAnswer(true);
	EXPECT_EQ(Node->GetNodeHighlight(), 82);
	Node->GlowNode();
	EXPECT_EQ(Node->GetNodeHighlight(), 82);
	Node->SetNodeHighlight(5, false, false);
	EXPECT_EQ(Node->GetNodeHighlight(), 82);
	Node->SetSelectedNodeAnswer(false);
	EXPECT_EQ(Node->GetNodeHighlight(), 68);
	Node->StopGlowNode();
	EXPECT_EQ(Node->GetNodeHighlight(), 5);
}

TEST_F(NodeState, BoundsOfAGroupWithoutGeometryFallBackToItsLocation)
{
	AVornicTransformNode* Group = Spawn(TEXT("Group"));
	Group->SetNodeMobility(EComponentMobility::Movable);
	Group->SetNodeTransform_Internal(FTransform(FVector(1, 2, 3)), false, false);
	EXPECT_FALSE(Group->GetOverallBoundingBox().IsValid);
	EXPECT_EQ(Group->GetVisualCentre(), FVector(1, 2, 3));
	const FBox Left(FVector(0, 0, 0), FVector(1, 1, 1));
	const FBox Touching(FVector(1, 0, 0), FVector(2, 1, 1));
	const FBox Apart(FVector(1.5, 0, 0), FVector(2, 1, 1));
	EXPECT_TRUE(AVornicTransformNode::CheckBBoxGroupOverlap({Left}, {Apart, Touching}));
	EXPECT_FALSE(AVornicTransformNode::CheckBBoxGroupOverlap({Left}, {Apart}));
	EXPECT_FALSE(AVornicTransformNode::CheckBBoxGroupOverlap({}, {Left}));
}

TEST_F(NodeState, InteractionsReachTheNearestResponderUpTheTree)
{
	AVornicTransformNode* Machine = Spawn(TEXT("Machine"));
	AVornicTransformNode* Panel = Spawn(TEXT("Panel"), Machine);
	AVornicTransformNode* Button = Spawn(TEXT("Button"), Panel);
	UVornicActionComponent* Responder = NewObject<UVornicActionComponent>(Machine);
	Responder->SetChannel(TriggerChannel::Channel0);
	Machine->SetInteractionComponent(Responder, TriggerChannel::Channel0);
	ASSERT_TRUE(Responder->IsRegistered());
	TArray<AVornicTransformNode*> Hovered;
	Machine->OnNodeHoverBegin.AddLambda([&](AVornicTransformNode* Node, AVornicController*) { Hovered.Add(Node); });

	const FInteractionPropagationResponse Response = Button->PropagateBeginHover(FInteractionPropagationParamaters(), TriggerChannel::Channel0);
	EXPECT_TRUE(Response.bHandled);
	EXPECT_EQ(Response.Node, Machine);
	EXPECT_EQ(Hovered, TArray<AVornicTransformNode*>({Machine}));
	EXPECT_EQ(Button->GetPossibleResponder(TriggerChannel::Channel0), Responder);
	EXPECT_TRUE(Button->PropagateBeginInteraction(FInteractionPropagationParamaters(), TriggerChannel::Channel2).IsEmpty());
	// Setting the same responder again changes nothing.
	Machine->SetInteractionComponent(Responder, TriggerChannel::Channel0);
	EXPECT_TRUE(IsValid(Responder) && !Responder->IsBeingDestroyed());

	// The placeholder responder lives while any reference holds it.
	Panel->AddFakeActionComponentRef(1);
	Panel->AddFakeActionComponentRef(2);
	UVornicActionComponent* Placeholder = Panel->GetInteractionComponent(TriggerChannel::Channel1);
	ASSERT_NE(Placeholder, nullptr);
	Panel->RemoveFakeActionComponentRef(1);
	EXPECT_EQ(Panel->GetInteractionComponent(TriggerChannel::Channel1), Placeholder);
	Panel->SetNodeHighlight(2, false, false);
	Panel->RemoveFakeActionComponentRef(2);
	EXPECT_EQ(Panel->GetInteractionComponent(TriggerChannel::Channel1), nullptr);
	EXPECT_TRUE(Placeholder->IsBeingDestroyed());
	EXPECT_EQ(Panel->GetNodeHighlight(), 0);
}

TEST_F(NodeState, GrabbingReachesAttachedChildrenAndDockedNodesStayGrabbable)
{
	AVornicTransformNode* Crate = Spawn(TEXT("Crate"));
	AVornicTransformNode* Lid = Spawn(TEXT("Lid"), Crate);
	AVornicTransformNode* Label = Spawn(TEXT("Label"), Crate);
	Label->GetBaseComponent()->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
	Crate->MakeNodeGrabbable(true);
	Crate->MakeNodeGrabbable(true);
	TArray<UVornicActionGrabComponent*> Grabs;
	Crate->GetComponents(Grabs);
	EXPECT_EQ(Grabs.Num(), 1);
	EXPECT_EQ(Crate->GetNodeMobility(), EComponentMobility::Movable);
	EXPECT_TRUE(Crate->IsNodeGrabbable());
	EXPECT_TRUE(Crate->RepProperties.bRepGrabbable);
	EXPECT_TRUE(Lid->IsNodeGrabbable());
	EXPECT_FALSE(Label->IsNodeGrabbable());
	Crate->MakeNodeGrabbable(false);
	EXPECT_FALSE(Crate->IsNodeGrabbable());
	EXPECT_EQ(Crate->GetInteractionComponent(TriggerChannel::Channel0), nullptr);

	// A dock keeps its node grabbable, and the switch does not even reach the subtree.
	UVornicActionDockComponent* Dock = NewObject<UVornicActionDockComponent>(Crate);
	Crate->AddInstanceComponent(Dock);
	Dock->RegisterComponent();
	Crate->SetNodeGrabbing(true);
	Crate->SetNodeGrabbing(false);
	EXPECT_TRUE(Crate->IsNodeGrabbable());
	EXPECT_TRUE(Lid->IsNodeGrabbable());
}

TEST_F(NodeState, OnlyTaggedNodesSimulateAndTheyRememberTheStateTheyLeft)
{
	AVornicTransformNode* Plain = Spawn(TEXT("Plain"));
	Plain->SetNodeSimulatePhysics(true);
	EXPECT_FALSE(Plain->IsNodeSimulatingPhysics());
	AVornicTransformNode* Ball = Spawn(TEXT("Ball"));
	Ball->Tags.Add(TEXT("SimulatePhysics"));
	Ball->SetWasSimulatingPhysics(true);
	Ball->SetNodeSimulatePhysics(true);
	EXPECT_TRUE(Ball->IsNodeSimulatingPhysics());
	EXPECT_FALSE(Ball->WasSimulatingPhysics());
	Ball->SetNodeSimulatePhysics(false);
	EXPECT_TRUE(Ball->WasSimulatingPhysics());
	// A physics node is its own first physics child.
	AVornic3DPhysicsNode* Body = Spawn<AVornic3DPhysicsNode>(TEXT("Body"));
	Spawn<AVornic3DPhysicsNode>(TEXT("Inner"), Body);
	EXPECT_EQ(Body->GetFirstPhysicsChild(), Body);
	EXPECT_EQ(Spawn(TEXT("Group"))->GetFirstPhysicsChild(), nullptr);

	// At scene start a node with the attribute starts simulating.
	AVornicTransformNode* Crate = Spawn(TEXT("Crate"));
	Crate->Tags.Add(TEXT("SimulatePhysics"));
	Crate->SetNodeAttributeInCategory(TEXT("Physics"), TEXT("SimulatePhysics"), TEXT("1"));
	World->GameState->PreSceneStartDelegate.Broadcast();
	EXPECT_TRUE(Crate->IsNodeSimulatingPhysics());
	EXPECT_FALSE(Ball->IsNodeSimulatingPhysics());

	// Hiding and showing the body, or a part below it, suspends its simulation only for the change.
	AVornicTransformNode* Lid = Spawn(TEXT("Lid"), Crate);
	for (AVornicTransformNode* Hidden : {Crate, Lid})
	{
		Hidden->SetVisibility(false, true);
		EXPECT_TRUE(Crate->IsNodeSimulatingPhysics());
		Hidden->SetVisibility(true, true);
		EXPECT_TRUE(Crate->IsNodeSimulatingPhysics());
	}
}

// Every animated move, the visual location (which always makes its behaviour) included, reaches its
// end value at once for a duration of zero or less, and leaves no behaviour running.
TEST_F(NodeState, AnimatedMovesOfNoDurationOrANegativeOneEndAtOnce)
{
	struct FCase
	{
		const TCHAR* Behaviour;
		TFunction<void(AVornicTransformNode*, float)> Move;
		TFunction<bool(const AVornicTransformNode*)> IsAtEnd;
	};
	const FVector To(3, -2, 1);
	const FRotator Turn(0, 90, 0);
	const FVector Scale(2, 2, 2);
	const FCase Cases[] = {
		{TEXT("AnimateGlobalLocation"), [&](AVornicTransformNode* Node, float Seconds) { Node->AnimatedSetNodeGlobalLocation(To, Seconds); },
			[&](const AVornicTransformNode* Node) { return Node->GetNodeGlobalLocation().Equals(To, 1e-6); }},
		{TEXT("AnimateGlobalLocation"), [&](AVornicTransformNode* Node, float Seconds) { Node->AnimatedSetNodeVisualLocation(To, Seconds); },
			[&](const AVornicTransformNode* Node) { return Node->GetNodeGlobalLocation().Equals(Node->GetLocationForVisualLocation(To), 1e-6); }},
		{TEXT("AnimateLocalLocation"), [&](AVornicTransformNode* Node, float Seconds) { Node->AnimatedSetNodeLocalLocation(To, Seconds); },
			[&](const AVornicTransformNode* Node) { return Node->GetNodeLocalTransform().GetTranslation().Equals(To, 1e-6); }},
		{TEXT("AnimateGlobalRotation"), [&](AVornicTransformNode* Node, float Seconds) { Node->AnimatedSetNodeGlobalRotation(Turn, Seconds, true); },
			[&](const AVornicTransformNode* Node) { return Node->GetNodeGlobalRotation().Equals(Turn, 1e-6); }},
		{TEXT("AnimateLocalScale"), [&](AVornicTransformNode* Node, float Seconds) { Node->AnimatedSetNodeLocalScale(Scale, Seconds); },
			[&](const AVornicTransformNode* Node) { return Node->GetNodeLocalTransform().GetScale3D().Equals(Scale, 1e-6); }},
		{TEXT("AnimateGlobalTransform"),
			[&](AVornicTransformNode* Node, float Seconds) { Node->AnimatedSetNodeGlobalTransform(FTransform(Turn, To), Seconds); },
			[&](const AVornicTransformNode* Node) { return Node->GetNodeGlobalTransform().Equals(FTransform(Turn, To), 1e-6); }},
	};
	for (const float Seconds : {0.f, -1.f})
	{
		for (int32 Index = 0; Index < int32(std::size(Cases)); ++Index)
		{
			const FCase& Case = Cases[Index];
			AVornicTransformNode* Node = Spawn(TEXT("Mover"));
			Case.Move(Node, Seconds);
			EXPECT_TRUE(Case.IsAtEnd(Node)) << "move " << Index << ", " << Seconds << " s";
			EXPECT_EQ(Node->FindNodeComponentByName(Case.Behaviour), nullptr) << "move " << Index << ", " << Seconds << " s";
			World->TickFor(0.5f);
			EXPECT_TRUE(Case.IsAtEnd(Node)) << "move " << Index << ", " << Seconds << " s, after a while";
			Node->Destroy();
		}
	}
}

TEST_F(NodeState, AnimatedMovesRunAsNamedBehavioursAndZeroDurationsActAtOnce)
{
	AVornicTransformNode* Node = Spawn(TEXT("Door"));
	const FTransform Open(FQuat::Identity, FVector(2, 0, 0));
	Node->AnimatedSetNodeGlobalTransform(Open, 0.5f);
	ASSERT_NE(Node->FindNodeComponentByName(TEXT("AnimateGlobalTransform")), nullptr);
	World->TickFor(0.25f);
	EXPECT_NEAR(Node->GetNodeGlobalLocation().X, 1.0, 0.1);
	// A zero duration cancels the running animation and sets the end at once.
	const FTransform Shut(FQuat::Identity, FVector(-1, 0, 0));
	Node->AnimatedSetNodeGlobalTransform(Shut, 0.f);
	EXPECT_EQ(Node->FindNodeComponentByName(TEXT("AnimateGlobalTransform")), nullptr);
	EXPECT_TRUE(Node->GetNodeGlobalTransform().Equals(Shut, 1e-9));
	World->TickFor(0.5f);
	EXPECT_TRUE(Node->GetNodeGlobalTransform().Equals(Shut, 1e-9));

	// Resetting only the up axis keeps the heading; any other text resets all axes.
	Node->SetNodeGlobalRotation(FRotator(20, 40, 10));
	Node->ResetRotation(TEXT("up"));
	// The reset waits for the next tick.
	World->Tick();
	EXPECT_NEAR(Node->GetNodeGlobalRotation().Pitch, 0.0, 1e-6);
	EXPECT_NEAR(Node->GetNodeGlobalRotation().Yaw, 40.0, 1e-6);
	Node->ResetRotation(TEXT("Forward"));
	World->Tick();
	EXPECT_TRUE(Node->GetNodeGlobalRotation().Equals(FRotator::ZeroRotator, 1e-6));
	// The reset received by the machine with authority does nothing there.
	Node->SetNodeGlobalRotation(FRotator(0, 40, 0));
	Node->Multicast_ResetRotation_Implementation(EOrientationType::eALL);
	EXPECT_NEAR(Node->GetNodeGlobalRotation().Yaw, 40.0, 1e-6);
}
