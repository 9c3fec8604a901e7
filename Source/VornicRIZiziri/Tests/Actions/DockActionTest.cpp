// Docks in a listen-server room: a target held by the host's own user arms the dock when anything
// overlaps it, leaving disarms it, and letting go docks the target at its stored pose under the dock
// on every machine; the server docks only a registered pair, at the pose it computes itself.
#include "../SceneNodes/NodeRoomFixture.h"

#include "Actions/VornicActionDockComponent.h"
#include "Actions/VornicActionGrabComponent.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Components/SceneComponent.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicDockingManager.h"

using namespace VornicNodeTests;

namespace
{
	constexpr int32 Ada = 1;

	class DockRoom : public FNodeRoomTest
	{
	protected:
		void SetUp() override
		{
			OpenRoom(2);
			ASSERT_FALSE(HasFatalFailure());
			ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
			PrepareClientScene(Ada);
			Socket = HostNode(TEXT("Socket"));
			Socket->SetNodeGlobalTransform(FTransform(FQuat(FVector::UpVector, UE_HALF_PI), FVector(100, 20, 0)));
			Plug = HostNode(TEXT("Plug"));
			Plug->SetNodeGlobalTransform(FTransform(FQuat::Identity, FVector(0, 300, 0)));
			Stranger = HostNode(TEXT("Stranger"));
		}

		UVornicActionDockComponent* AddDock(AVornicTransformNode* On, AVornicTransformNode* Target)
		{
			auto* Dock = NewObject<UVornicActionDockComponent>(On);
			Dock->DockTargetsByGuid.Add(Target->GetEntityGuid(), Seated.ToMatrixWithScale());
			Dock->RegisterComponent();
			return Dock;
		}

		static USceneComponent* ParentOf(const AVornicTransformNode* Node) { return Node->GetBaseComponent()->GetAttachParent(); }

		// The pose of a docked plug: half a metre above the socket, turned a quarter about Z.
		const FTransform Seated{FQuat(FVector::UpVector, UE_HALF_PI), FVector(0, 0, 50)};
		AVornicTransformNode* Socket = nullptr;
		AVornicTransformNode* Plug = nullptr;
		AVornicTransformNode* Stranger = nullptr;
	};
}

TEST_F(DockRoom, AHeldTargetLetGoOverTheArmedDockSnapsUnderItOnEveryMachine)
{
	AVornicDesktopCharacter* Hal = Host->SpawnActor<AVornicDesktopCharacter>();
	ASSERT_NE(Hal, nullptr);
	HostPlayer->Possess(Hal);
	Plug->MakeNodeGrabbable(true);
	Stranger->MakeNodeGrabbable(true);
	// The plug lies within the user's reach.
	Plug->SetNodeGlobalTransform(FTransform::Identity);
	// The socket's own part below it shows the dock's highlights too.
	AVornicTransformNode* Rim = HostNode(TEXT("Rim"));
	Rim->SetParentNode(Socket, TEXT("KeepRelative"));
	ASSERT_EQ(Rim->GetParentNode(), Socket);
	UVornicActionDockComponent* Dock = AddDock(Socket, Plug);
	ASSERT_EQ(Dock->NumDockTargets(), 1);
	ASSERT_EQ(GameState->DockingManagerInstance->DocksOfNode(Plug), TArray<UVornicActionDockComponent*>{Dock});
	auto* PlugGrab = Cast<UVornicActionGrabComponent>(Plug->GetInteractionComponent(TriggerChannel::Channel0));
	auto* StrangerGrab = Cast<UVornicActionGrabComponent>(Stranger->GetInteractionComponent(TriggerChannel::Channel0));
	ASSERT_TRUE(PlugGrab && StrangerGrab);
	AVornicTransformNode* SocketHere = Arrived(Ada, Socket);
	AVornicTransformNode* PlugHere = Arrived(Ada, Plug);
	ASSERT_TRUE(SocketHere && PlugHere);
	// The user's grabs go through the character's interaction handler, as a press would.
	UVornicInteractionHandler* Hands = Hal->InteractionHandler;
	ASSERT_NE(Hands, nullptr);
	auto Overlap = [&] { Dock->OnSubmeshStartOverlap(nullptr, nullptr, nullptr, 0, false, FHitResult()); };
	auto Leave = [&] { Dock->OnSubmeshEndOverlap(nullptr, nullptr, nullptr, 0); };

	// Nothing held, or only a node that is none of its targets: the dock stays idle.
	Overlap();
	EXPECT_FALSE(Dock->IsArmed());
	ASSERT_TRUE(Hands->ScriptBeginGrab(0, Stranger));
	ASSERT_EQ(Hal->GetGrabbed().Num(), 1);
	EXPECT_EQ(Hal->GetGrabbed()[0].Node.Get(), Stranger);
	Overlap();
	EXPECT_FALSE(Dock->IsArmed());
	ASSERT_TRUE(Hands->ScriptEndGrab(0));
	EXPECT_FALSE(Hands->IsGrabbing(0));
	EXPECT_TRUE(Hal->GetGrabbed().IsEmpty());
	EXPECT_NE(ParentOf(Stranger), Socket->GetBaseComponent());

	// Holding the plug: an overlap arms, leaving disarms, a new overlap arms again.
	ASSERT_TRUE(Hands->ScriptBeginGrab(0, Plug));
	EXPECT_EQ(GameState->DockingManagerInstance->Docks.Num(), 2) << "the grab names the plug's dock once more";
	Overlap();
	EXPECT_TRUE(Dock->IsArmed());
	EXPECT_EQ(Socket->GetNodeHighlight(), UVornicActionDockComponent::ArmedHighlight);
	EXPECT_EQ(Rim->GetNodeHighlight(), UVornicActionDockComponent::ArmedHighlight);
	Leave();
	EXPECT_FALSE(Dock->IsArmed());
	EXPECT_EQ(Socket->GetNodeHighlight(), UVornicActionDockComponent::LeftHighlight);
	Overlap();
	ASSERT_TRUE(Dock->IsArmed());

	// Let go wherever the plug is: it takes its pose relative to the socket, under the socket (the
	// release pose the grab applies first does not undo the snap).
	FTransform Expected;
	ASSERT_TRUE(Dock->DockedPose(Plug, Expected));
	ASSERT_TRUE(Hands->ScriptEndGrab(0));
	EXPECT_FALSE(Dock->IsArmed());
	EXPECT_EQ(ParentOf(Plug), Socket->GetBaseComponent());
	const FTransform Docked = Plug->GetBaseComponent()->GetComponentTransform();
	const FTransform SocketWorld = Socket->GetRootComponent()->GetComponentTransform();
	const FVector DockedAt = SocketWorld.TransformPosition(Seated.GetTranslation());
	EXPECT_TRUE(Docked.GetTranslation().Equals(DockedAt, 1e-6));
	EXPECT_TRUE(Docked.GetRotation().Equals(SocketWorld.GetRotation() * Seated.GetRotation(), 1e-6));
	EXPECT_TRUE(Docked.Equals(Expected, 1e-6));
	EXPECT_EQ(Socket->GetNodeHighlight(), 0);
	EXPECT_EQ(Rim->GetNodeHighlight(), 0);
	ASSERT_TRUE(Session->TickUntil([&] { return ParentOf(PlugHere) == SocketHere->GetBaseComponent(); }));
	EXPECT_TRUE(PlugHere->GetBaseComponent()->GetComponentLocation().Equals(DockedAt, 1e-3));
	// The docked plug is not armed again by later overlaps of the dock.
	Overlap();
	EXPECT_FALSE(Dock->IsArmed());
}

TEST_F(DockRoom, TheServerDocksOnlyARegisteredPairAtItsOwnPose)
{
	UVornicActionDockComponent* Dock = AddDock(Socket, Plug);
	ASSERT_EQ(Dock->NumDockTargets(), 1);
	FTransform Expected;
	ASSERT_TRUE(Dock->DockedPose(Plug, Expected));
	EXPECT_FALSE(Dock->DockedPose(Stranger, Expected));
	ASSERT_TRUE(Dock->DockedPose(Plug, Expected));

	AVornicTransformNode* SocketHere = Arrived(Ada, Socket);
	AVornicTransformNode* PlugHere = Arrived(Ada, Plug);
	AVornicTransformNode* StrangerHere = Arrived(Ada, Stranger);
	ASSERT_TRUE(SocketHere && PlugHere && StrangerHere);
	UVornicGlobalRpcCaller* Relay = ClientPlayer(Ada)->GetGlobalRpcCaller();
	ASSERT_NE(Relay, nullptr);

	// Pairs the dock does not hold are refused.
	const FTransform Anywhere(FQuat::Identity, FVector(900, 0, 0));
	Relay->Server_DockEndGrabNoAttachement(SocketHere, nullptr, StrangerHere, Anywhere);
	Relay->Server_DockEndGrabNoAttachement(PlugHere, nullptr, SocketHere, Anywhere);
	Session->TickFrames(6);
	EXPECT_NE(ParentOf(Stranger), Socket->GetBaseComponent());
	EXPECT_NE(ParentOf(Socket), Plug->GetBaseComponent());
	EXPECT_FALSE(Stranger->GetBaseComponent()->GetComponentLocation().Equals(Anywhere.GetTranslation(), 1.0));

	// The registered target docks at the server's pose, not the one sent.
	Relay->Server_DockEndGrabNoAttachement(SocketHere, nullptr, PlugHere, Anywhere);
	ASSERT_TRUE(Session->TickUntil([&] { return ParentOf(Plug) == Socket->GetBaseComponent(); }));
	EXPECT_TRUE(Plug->GetBaseComponent()->GetComponentTransform().Equals(Expected, 1e-6));
}

TEST_F(DockRoom, TheReleaseWithoutAttachmentClearsTheHighlightAndLetsGoOfTheSendersGrab)
{
	Plug->MakeNodeGrabbable(true);
	UVornicActionDockComponent* Dock = AddDock(Socket, Plug);
	UVornicActionComponent* PlugGrab = Plug->GetInteractionComponent(TriggerChannel::Channel0);
	ASSERT_NE(PlugGrab, nullptr);
	PlugGrab->OnEndAction.AddDynamic(Dock, &UVornicActionDockComponent::OnEndGrabWithoutAttachment);
	Socket->SetNodeHighlight(UVornicActionDockComponent::ArmedHighlight, true, false);

	PlugGrab->OnEndAction.Broadcast(PlugGrab);
	EXPECT_EQ(Socket->GetNodeHighlight(), 0);
	EXPECT_FALSE(PlugGrab->OnEndAction.IsAlreadyBound(Dock, &UVornicActionDockComponent::OnEndGrabWithoutAttachment));
	// Once let go, a later end of the grab leaves the dock alone.
	Socket->SetNodeHighlight(UVornicActionDockComponent::LeftHighlight, true, false);
	PlugGrab->OnEndAction.Broadcast(PlugGrab);
	EXPECT_EQ(Socket->GetNodeHighlight(), UVornicActionDockComponent::LeftHighlight);
	// A sender without a node, or none, only clears the highlight.
	Dock->OnEndGrabWithoutAttachment(nullptr);
	EXPECT_EQ(Socket->GetNodeHighlight(), 0);
}
