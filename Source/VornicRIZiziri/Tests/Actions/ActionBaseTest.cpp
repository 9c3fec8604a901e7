// The action base and the actions manager: copies that keep pointing at their document action, a
// client filling a replicated copy from its own document action, channel setup and highlights, and
// the manager's highlighting, delayed clearing and triggering.
#include "../SceneNodes/NodeRoomFixture.h"
#include "../SceneNodes/NodeTestWorld.h"

#include "Actions/VornicActionGrabComponent.h"
#include "Actions/VornicActionMessageComponents.h"
#include "GUI/SceneUI/VornicMessageBoxGUIActor.h"
#include "Managers/VornicActionsManager.h"
#include "System/VornicViewerGameState.h"
#include "UObject/Package.h"

using namespace VornicNodeTests;

class ActionBase : public FNodeTest
{
protected:
	UVornicActionsManager* Manager() const { return World->GameState->ActionsManagerInstance; }

	// A finalised node with a message-box action on the channel.
	UVornicActionMessageBoxComponent* BoxOn(AVornicTransformNode* Node, TriggerChannel Channel)
	{
		auto* Box = NewObject<UVornicActionMessageBoxComponent>(Node);
		Box->SetChannel(Channel);
		Node->SetInteractionComponent(Box, Channel);
		Node->FinalizeLoad();
		return Box;
	}
};

TEST_F(ActionBase, CopiesPointAtTheDocumentActionAndTheBaseCannotBeCopied)
{
	AVornicTransformNode* Node = Spawn(TEXT("Lamp"));
	UVornicActionMessageBoxComponent* Document = BoxOn(Node, TriggerChannel::Channel2);
	Document->LoadedActionID = 12;
	Document->ActionPackageID = UVornicData::MainPackageID;
	Document->Title = TEXT("Lamp");
	Document->Text = TEXT("On and off");

	auto* Copy = Cast<UVornicActionMessageBoxComponent>(Document->CopyAction(Node, NM_Standalone));
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->LoadedActionID, -1);
	EXPECT_EQ(Copy->SourceActionID, 12);
	EXPECT_EQ(Copy->GetChannel(), TriggerChannel::Channel2);
	EXPECT_EQ(Copy->ActionPackageID, UVornicData::MainPackageID);
	EXPECT_EQ(Copy->Text, TEXT("On and off"));
	EXPECT_EQ(Copy->GetActiveHighlightMode(), 37);
	// A copy of a copy still names the document action.
	UVornicActionComponent* Second = Copy->CopyAction(Node, NM_Standalone);
	ASSERT_NE(Second, nullptr);
	EXPECT_EQ(Second->SourceActionID, 12);

	UVornicActionComponent* Plain = NewObject<UVornicActionComponent>(Node);
	EXPECT_EQ(Plain->CopyAction(Node, NM_Standalone), nullptr);
}

TEST_F(ActionBase, SetUpActionsRegisterAndUnregisterWithTheManagerAndTheirNode)
{
	AVornicTransformNode* Node = Spawn(TEXT("Door"));
	UVornicActionMessageBoxComponent* Box = BoxOn(Node, TriggerChannel::Channel1);
	EXPECT_TRUE(Box->IsNodeOwnerSetUp());
	EXPECT_TRUE(Manager()->IsRegistered(Box));
	// Setting up again (a replicated channel arriving, say) keeps the one subtree listener.
	Box->SetupNodeOwner(World->GameState);
	Box->SetupNodeOwner(World->GameState);
	EXPECT_EQ(Node->OnNodeDescendantsChanged.RemoveAll(Box), 1);

	// An action unregistered while another holds the channel leaves that entry and the highlight.
	auto* Other = NewObject<UVornicActionMessageBoxComponent>(Node);
	Other->SetChannel(TriggerChannel::Channel1);
	Node->AddInstanceComponent(Other);
	Other->RegisterComponent();
	Node->SetNodeHighlight(5, true, false);
	Other->UnregisterComponent();
	EXPECT_EQ(Node->GetInteractionComponent(TriggerChannel::Channel1), Box);
	EXPECT_EQ(Node->GetNodeHighlight(), 5);

	// The channel's own action clears its entry and the highlight when it goes.
	Box->UnregisterComponent();
	EXPECT_FALSE(Manager()->IsRegistered(Box));
	EXPECT_EQ(Node->GetInteractionComponent(TriggerChannel::Channel1), nullptr);
	EXPECT_EQ(Node->GetNodeHighlight(), 0);
}

TEST_F(ActionBase, HoverAnswersOnlyItsOwnChannel)
{
	AVornicTransformNode* Node = Spawn(TEXT("Sign"));
	UVornicActionMessageBoxComponent* Box = BoxOn(Node, TriggerChannel::Channel1);
	Node->SetNodeHighlight(9, true, false);
	EXPECT_TRUE(Box->PropagateBeginHover({}, TriggerChannel::Channel2).IsEmpty());
	EXPECT_EQ(Node->GetNodeHighlight(), 9);
	const FInteractionPropagationResponse Answer = Box->PropagateBeginHover({}, TriggerChannel::Channel1);
	EXPECT_TRUE(Answer.bHandled);
	EXPECT_EQ(Answer.Node, Node);
	EXPECT_EQ(Answer.Action, Box);
	EXPECT_EQ(Node->GetNodeHighlight(), 37);
	Box->PropagateEndHover({}, TriggerChannel::Channel1);
	EXPECT_EQ(Node->GetNodeHighlight(), 4);
	// The base forwards an interaction to its node, which hands it back: it ends unanswered.
	UVornicActionComponent* Plain = NewObject<UVornicActionComponent>(Node);
	Plain->SetChannel(TriggerChannel::Channel3);
	Node->SetInteractionComponent(Plain, TriggerChannel::Channel3);
	EXPECT_TRUE(Plain->PropagateBeginInteraction({}, TriggerChannel::Channel3).IsEmpty());
}

TEST_F(ActionBase, TheManagerHighlightsClearsLaterAndTriggersByChannel)
{
	AVornicTransformNode* Crate = Spawn(TEXT("Crate"));
	Crate->FinalizeLoad();
	Crate->MakeNodeGrabbable(true);
	AVornicTransformNode* Sign = Spawn(TEXT("Sign"));
	UVornicActionMessageBoxComponent* Box = BoxOn(Sign, TriggerChannel::Channel1);

	Manager()->HighlightActions(TriggerChannel::Channel0);
	EXPECT_EQ(Crate->GetNodeHighlight(), 1);
	EXPECT_EQ(Sign->GetNodeHighlight(), 0);
	ASSERT_EQ(Manager()->GetAllMoveables().Num(), 1);
	EXPECT_EQ(Manager()->GetAllMoveables()[0].Get(), Crate->GetInteractionComponent(TriggerChannel::Channel0));

	// The last request wins: cleared once, after the second delay.
	Manager()->RequestUnHighlightAll(0.5f);
	World->TickFor(0.3f);
	Manager()->RequestUnHighlightAll(0.5f);
	World->TickFor(0.3f);
	EXPECT_EQ(Crate->GetNodeHighlight(), 1);
	World->TickFor(0.3f);
	EXPECT_EQ(Crate->GetNodeHighlight(), 0);
	// A later highlight cancels a pending clearing; a delay of 0 sets none.
	Manager()->RequestUnHighlightAll(0.2f);
	Manager()->HighlightActions(TriggerChannel::Channel0);
	Manager()->RequestUnHighlightAll(0.f);
	World->TickFor(0.5f);
	EXPECT_EQ(Crate->GetNodeHighlight(), 1);

	// Triggering a channel presses and releases its actions: the message box shows.
	Manager()->TriggerAllActions(TriggerChannel::Channel1);
	ASSERT_NE(Box->GetSpawnedMessageBox(), nullptr);
	EXPECT_TRUE(Box->GetSpawnedMessageBox()->IsMessageBoxShown());
}

// A client's copy --------------------------------------------------------------------------------------

namespace
{
	constexpr int32 Ada = 1;
}

class ActionRoom : public FNodeRoomTest
{
protected:
	void SetUp() override
	{
		OpenRoom(2);
		ASSERT_FALSE(HasFatalFailure());
		ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
		PrepareClientScene(Ada);
	}
};

TEST_F(ActionRoom, AClientFillsAReplicatedCopyFromItsOwnDocumentAction)
{
	// Ada's own reading made the document action 7.
	UWorld* AdaWorld = Session->GetClientWorld(Ada);
	UVornicPackage* AdaPackage = AdaWorld->GetGameState<AVornicViewerGameState>()->GetVornicData()->GetPackage(UVornicData::MainPackageID);
	auto* AdaDocument = NewObject<UVornicActionMessageBoxComponent>(GetTransientPackage());
	AdaDocument->LoadedActionID = 7;
	AdaDocument->Text = TEXT("Hello");
	AdaDocument->Title = TEXT("Greeting");
	AdaPackage->AddVornicAction(AdaDocument);

	// The host gives a node a copy of its own document action 7.
	AVornicTransformNode* Sign = HostNode(TEXT("Sign"));
	auto* HostDocument = NewObject<UVornicActionMessageBoxComponent>(GetTransientPackage());
	HostDocument->LoadedActionID = 7;
	HostDocument->ActionPackageID = UVornicData::MainPackageID;
	HostDocument->SetChannel(TriggerChannel::Channel1);
	HostDocument->Text = TEXT("Hello");
	auto* Copy = Cast<UVornicActionMessageBoxComponent>(HostDocument->CopyAction(Sign, NM_ListenServer));
	ASSERT_NE(Copy, nullptr);
	Copy->SetIsReplicated(true);
	Sign->SetInteractionComponent(Copy, TriggerChannel::Channel1);
	Copy->FinalizeLoad();

	AVornicTransformNode* SignHere = Arrived(Ada, Sign);
	ASSERT_NE(SignHere, nullptr);
	UVornicActionMessageBoxComponent* CopyHere = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] {
		CopyHere = CopyOn(Ada, Copy);
		return CopyHere != nullptr && CopyHere->IsCopiedFromSource();
	}));
	EXPECT_EQ(CopyHere->SourceActionID, 7);
	EXPECT_EQ(CopyHere->Text, TEXT("Hello"));
	EXPECT_EQ(CopyHere->Title, TEXT("Greeting"));
	// On the client the action claims its node's channel and joins the client's manager.
	EXPECT_EQ(SignHere->GetInteractionComponent(TriggerChannel::Channel1), CopyHere);
	EXPECT_TRUE(AdaWorld->GetGameState<AVornicViewerGameState>()->ActionsManagerInstance->IsRegistered(CopyHere));

	// A later channel change moves the client's entry; a null channel changes nothing.
	Copy->SetChannel(TriggerChannel::Channel2);
	ASSERT_TRUE(Session->TickUntil([&] { return SignHere->GetInteractionComponent(TriggerChannel::Channel2) == CopyHere; }));
	Copy->SetChannel(TriggerChannel::Channel_Null);
	ASSERT_TRUE(Session->TickUntil([&] { return CopyHere->GetChannel() == TriggerChannel::Channel_Null; }));
	EXPECT_EQ(SignHere->GetInteractionComponent(TriggerChannel::Channel2), CopyHere);
}
