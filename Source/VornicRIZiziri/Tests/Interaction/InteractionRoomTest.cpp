// The interaction handler across machines: a listen server and a joined desktop user on the
// loopback. Taps run on the server only for the node the server itself hits, grabs and climbs need
// the server's own touch, modes switch on both sides, and scene building's copy, hide, replace with
// cancel and confirm are seen by the host and the client.
#include "../SceneNodes/NodeRoomFixture.h"
#include "InteractionTestTypes.h"
#include "../Tools/ToolTestNode.h"

#include "Actions/VornicActionClimbComponent.h"
#include "Actions/VornicActionGrabComponent.h"
#include "Camera/CameraComponent.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Components/BoxComponent.h"
#include "Data/VornicData.h"
#include "Engine/CollisionProfile.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Interaction/VornicSceneBuildingMode.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Tools/VornicMoveTransformActor.h"

#include <limits>

using namespace VornicNodeTests;

namespace
{
	constexpr int32 Ada = 1;

	class InteractionRoomTest : public FNodeRoomTest
	{
	protected:
		void SetUp() override
		{
			OpenRoom(2);
			ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
			PrepareClientScene(Ada);
			AVornicController* AdaOnServer = ServerPlayer(Ada);
			ASSERT_NE(AdaOnServer, nullptr);
			AdaOnServer->Server_SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
			ServerPawn = Cast<AVornicDesktopCharacter>(AdaOnServer->GetPawn());
			ASSERT_NE(ServerPawn, nullptr);
			ASSERT_TRUE(Session->TickUntil([&] {
				ClientPawn = Cast<AVornicDesktopCharacter>(ClientPlayer(Ada)->GetPawn());
				return ClientPawn && ClientPawn->InteractionHandler && ClientPawn->InteractionHandler->IsLocallyControlledHandler();
			}));
			ClientHandler = ClientPawn->InteractionHandler;
			ServerHandler = ServerPawn->InteractionHandler;
			ASSERT_FALSE(ServerHandler->IsLocallyControlledHandler());
			Session->TickFrames(2);
			Eye = ClientPawn->CameraComponent->GetComponentLocation();
		}

		static void AddBox(AActor* Node)
		{
			UBoxComponent* Box = NewObject<UBoxComponent>(Node);
			Box->SetupAttachment(Node->GetRootComponent());
			Box->SetBoxExtent(FVector(20, 20, 20));
			Box->SetCollisionProfileName(UCollisionProfile::BlockAll_ProfileName);
			Box->RegisterComponent();
			Box->SetWorldLocation(Node->GetActorLocation());
		}

		// A host node with geometry (its bounds) on both machines (each machine's reader builds its own).
		AVornicTransformNode* SharedNode(const TCHAR* Name, const FVector& At, AVornicTransformNode*& OutCopy)
		{
			AVornicTransformNode* Node = HostNode<AToolTestNode>(Name);
			// Shown on every machine, as a loaded node is.
			Node->SetNodeVisibility(true);
			Node->SetNodeMobility(EComponentMobility::Movable);
			Node->SetNodeTransform_Internal(FTransform(At), false, true);
			AddBox(Node);
			OutCopy = Arrived(Ada, Node);
			if (OutCopy)
			{
				OutCopy->SetNodeMobility(EComponentMobility::Movable);
				EXPECT_TRUE(Session->TickUntil([&] { return OutCopy->GetActorLocation().Equals(At, 0.1); }));
				AddBox(OutCopy);
			}
			return Node;
		}

		// Makes the nodes grabbable, turns the client's scene-building mode on and waits until the
		// server has it and the client's gizmo exists; null when that does not happen.
		UVornicSceneBuildingMode* StartSceneBuilding(std::initializer_list<AVornicTransformNode*> Nodes)
		{
			for (AVornicTransformNode* Node : Nodes)
			{
				Node->MakeNodeGrabbable(true);
			}
			if (!Session->TickUntil([&] { return ClientHandler->GetModes().Num() == ServerHandler->GetModes().Num(); }))
			{
				return nullptr;
			}
			ClientHandler->SetSceneBuildingActive(true);
			UVornicSceneBuildingMode* Mode = ClientHandler->GetActiveModeAs<UVornicSceneBuildingMode>();
			const bool bReady = Mode && Session->TickUntil([&] { return ServerHandler->IsSceneBuildingActive() && Mode->MoveTransformActor != nullptr; });
			return bReady ? Mode : nullptr;
		}

		// Two grabbable nodes on both machines: a box and, beside it, a crate.
		void GrabbablePair(AVornicTransformNode*& Box, AVornicTransformNode*& BoxCopy, AVornicTransformNode*& Crate, AVornicTransformNode*& CrateCopy)
		{
			Box = SharedNode(TEXT("Box"), Eye + FVector(200, 0, 0), BoxCopy);
			Crate = SharedNode(TEXT("Crate"), Eye + FVector(200, 100, 0), CrateCopy);
			for (AVornicTransformNode* Node : {Box, BoxCopy, Crate, CrateCopy})
			{
				if (Node)
				{
					Node->MakeNodeGrabbable(true);
				}
			}
		}

		static UCountingAction* AddCounter(AVornicTransformNode* Node, TriggerChannel Channel)
		{
			UCountingAction* Action = NewObject<UCountingAction>(Node);
			Action->SetChannel(Channel);
			Node->SetInteractionComponent(Action, Channel);
			Node->AddInteractionComp(Action);
			return Action;
		}

		AVornicDesktopCharacter* ServerPawn = nullptr;
		AVornicDesktopCharacter* ClientPawn = nullptr;
		UVornicInteractionHandler* ClientHandler = nullptr;
		UVornicInteractionHandler* ServerHandler = nullptr;
		FVector Eye = FVector::ZeroVector;
	};
}

TEST_F(InteractionRoomTest, ATapRunsOnTheServerOnlyOnTheNodeTheServerHits)
{
	AVornicTransformNode* Copy = nullptr;
	AVornicTransformNode* Button = SharedNode(TEXT("Button"), Eye + FVector(300, 0, 0), Copy);
	ASSERT_NE(Copy, nullptr);
	UCountingAction* Action = AddCounter(Button, TriggerChannel::Channel1);
	// The client's tap: nothing on the press, one begin and one end on the release.
	ClientHandler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
	Session->TickFrames(3);
	EXPECT_EQ(Action->Begins, 0);
	ClientHandler->EndInteraction(0);
	ASSERT_TRUE(Session->TickUntil([&] { return Action->Ends == 1; }));
	Session->TickFrames(3);
	EXPECT_EQ(Action->Begins, 1);
	EXPECT_EQ(Action->Ends, 1);
	EXPECT_TRUE(Action->LastBeginHadHit);
	EXPECT_FALSE(ServerHandler->GetInteractionData(0)->bIsInteracting);

	struct FCase
	{
		const char* Name;
		FVector Start;
		FVector End;
	};
	const FCase Forged[] = {
		// A segment that misses the node it names.
		{"misses", Eye, Eye + FVector(0, 0, 5000)},
		// A segment from far away from the user's view, straight through the node.
		{"not from the view", Eye + FVector(300, -3000, 0), Eye + FVector(300, 3000, 0)},
		{"not a number", FVector(std::numeric_limits<double>::quiet_NaN(), 0, 0), Eye + FVector(400, 0, 0)},
	};
	for (const FCase& Case : Forged)
	{
		ClientHandler->Server_EndActionInteraction(0, Case.Start, Case.End, Copy);
		Session->TickFrames(4);
		EXPECT_EQ(Action->Begins, 1) << Case.Name;
		EXPECT_EQ(Action->Ends, 1) << Case.Name;
	}
}

// A remote player's press on a touched action runs on the server's copy of its hand from press to
// release, and the copy is idle again after the release.
TEST_F(InteractionRoomTest, ATouchPressOfARemotePlayerLeavesItsServerCopyIdleAfterTheRelease)
{
	AVornicTransformNode* Copy = nullptr;
	AVornicTransformNode* Button = SharedNode(TEXT("Button"), Eye + FVector(0, 3000, 0), Copy);
	ASSERT_NE(Copy, nullptr);
	UCountingAction* Action = AddCounter(Button, TriggerChannel::Channel1);
	AddCounter(Copy, TriggerChannel::Channel1);
	// A node beside it that the server's hand does not touch.
	AVornicTransformNode* OtherCopy = nullptr;
	AVornicTransformNode* Other = SharedNode(TEXT("Other"), Eye + FVector(0, 3200, 0), OtherCopy);
	ASSERT_NE(OtherCopy, nullptr);
	UCountingAction* Untouched = AddCounter(Other, TriggerChannel::Channel1);
	AddCounter(OtherCopy, TriggerChannel::Channel1);
	ServerHandler->BeginOverlap(0, nullptr, Button, nullptr, 0, false, FHitResult());
	ClientHandler->BeginOverlap(0, nullptr, Copy, nullptr, 0, false, FHitResult());

	// A press naming the untouched node runs nothing there.
	ClientHandler->Server_BeginActionInteraction(0, 0, TriggerChannel::Channel1, OtherCopy);
	ClientHandler->Server_EndActionInteraction(0, FVector::ZeroVector, FVector::ZeroVector, OtherCopy);
	Session->TickFrames(4);
	EXPECT_EQ(Untouched->Begins, 0);
	EXPECT_EQ(Untouched->Ends, 0);

	ClientHandler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
	ASSERT_TRUE(Session->TickUntil([&] { return Action->Begins == 1; }));
	ASSERT_NE(ServerHandler->GetInteractionData(0), nullptr);
	EXPECT_TRUE(ServerHandler->GetInteractionData(0)->bIsInteracting);
	ClientHandler->EndInteraction(0);
	ASSERT_TRUE(Session->TickUntil([&] { return Action->Ends == 1; }));
	EXPECT_FALSE(ServerHandler->GetInteractionData(0)->bIsInteracting);
	EXPECT_EQ(ServerHandler->GetInteractionData(0)->InteractingAction.Get(), nullptr);

	// A release naming another node than the pressed one ends neither.
	ClientHandler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
	ASSERT_TRUE(Session->TickUntil([&] { return Action->Begins == 2; }));
	ClientHandler->Server_EndActionInteraction(0, FVector::ZeroVector, FVector::ZeroVector, OtherCopy);
	Session->TickFrames(4);
	EXPECT_EQ(Untouched->Ends, 0);
	EXPECT_EQ(Action->Ends, 1);
}

TEST_F(InteractionRoomTest, AGrabNeedsTheServersOwnTouchAndRollsBackWithout)
{
	AVornicTransformNode* Copy = nullptr;
	AVornicTransformNode* Box = SharedNode(TEXT("Box"), Eye + FVector(200, 0, 0), Copy);
	ASSERT_NE(Copy, nullptr);
	Box->MakeNodeGrabbable(true);
	Copy->MakeNodeGrabbable(true);
	UVornicActionGrabComponent* ServerGrab = Cast<UVornicActionGrabComponent>(Box->GetInteractionComponent(TriggerChannel::Channel0));
	ASSERT_NE(ServerGrab, nullptr);
	const FVector Start = Box->GetActorLocation();

	// The client touches the node; the server saw no touch: the predicted grab is rolled back.
	ClientHandler->SetPreferredGrabNode(0, Copy);
	EXPECT_TRUE(ClientHandler->BeginGrab(0));
	ASSERT_TRUE(Session->TickUntil([&] { return !ClientHandler->IsGrabbing(0); }));
	Session->TickFrames(3);
	EXPECT_FALSE(ServerGrab->IsGrabbingActive());
	EXPECT_FALSE(ServerHandler->IsGrabbing(0));
	EXPECT_TRUE(Box->GetActorLocation().Equals(Start, 1e-6));
	// A request that only names the node is refused as well.
	ClientHandler->Server_BeginGrab(0, nullptr, false, FTransform::Identity, Copy->GetEntityGuid());
	Session->TickFrames(4);
	EXPECT_FALSE(ServerGrab->IsGrabbingActive());

	// With the server's own touch of the hand the grab is confirmed.
	ServerHandler->BeginOverlap(0, nullptr, Box, nullptr, 0, false, FHitResult());
	EXPECT_TRUE(ClientHandler->BeginGrab(0));
	ASSERT_TRUE(Session->TickUntil([&] { return ServerGrab->IsGrabbingActive(); }));
	Session->TickFrames(3);
	EXPECT_TRUE(ClientHandler->IsGrabbing(0));
	EXPECT_TRUE(ServerHandler->IsGrabbing(0));
	// A release pose that is not a number, or out of the hand's reach, leaves the node where the
	// server has it.
	const FVector Far(UVornicInteractionHandler::MaxGrabReach * 50.0, 0, 0);
	for (const FVector& At : {FVector(std::numeric_limits<double>::quiet_NaN(), 0, 0), Far, -Far + FVector(0, 0, 1)})
	{
		if (!ServerHandler->IsGrabbing(0))
		{
			ServerHandler->BeginOverlap(0, nullptr, Box, nullptr, 0, false, FHitResult());
			EXPECT_TRUE(ClientHandler->BeginGrab(0));
			ASSERT_TRUE(Session->TickUntil([&] { return ServerGrab->IsGrabbingActive(); }));
			Session->TickFrames(3);
		}
		const FVector Held = Box->GetActorLocation();
		FTransform Bad = FTransform::Identity;
		Bad.SetLocation(At);
		ClientHandler->Server_EndGrab(0, Bad);
		ASSERT_TRUE(Session->TickUntil([&] { return !ClientHandler->IsGrabbing(0); }));
		EXPECT_FALSE(ServerGrab->IsGrabbingActive());
		EXPECT_FALSE(Box->GetActorLocation().ContainsNaN());
		// Let go where the server held it (it falls from there).
		EXPECT_LT(FVector::Dist2D(Box->GetActorLocation(), Held), 1.0) << TCHAR_TO_UTF8(*At.ToString()) << " now " << TCHAR_TO_UTF8(*Box->GetActorLocation().ToString());
		EXPECT_LE(Box->GetActorLocation().Z, Held.Z + 1.0);
		Session->TickFrames(3);
	}
}

TEST_F(InteractionRoomTest, AGrabRequestNamesThePinnedNodeOverTheOldestTouch)
{
	AVornicTransformNode *Box = nullptr, *BoxCopy = nullptr, *Crate = nullptr, *CrateCopy = nullptr;
	GrabbablePair(Box, BoxCopy, Crate, CrateCopy);
	ASSERT_TRUE(BoxCopy && CrateCopy);
	// The server saw the hand touch the box only; the server refuses a grab naming another node.
	ServerHandler->BeginOverlap(0, nullptr, Box, nullptr, 0, false, FHitResult());

	// The client touched the crate first, then pinned the box: the request names the box.
	ClientHandler->BeginOverlap(0, nullptr, CrateCopy, nullptr, 0, false, FHitResult());
	ClientHandler->SetPreferredGrabNode(0, BoxCopy);
	EXPECT_TRUE(ClientHandler->BeginGrab(0));
	ASSERT_TRUE(Session->TickUntil([&] { return ServerHandler->IsGrabbing(0); }));
	EXPECT_EQ(ServerHandler->GetGrabbed(0), Box);
	ClientHandler->EndGrab(0);
	ASSERT_TRUE(Session->TickUntil([&] { return !ServerHandler->IsGrabbing(0) && !ClientHandler->IsGrabbing(0); }));
}

// With the server's touch of one node, a grab of another is refused, so is one naming a node that
// is not the grab's own and one of a node out of the hand's reach; a node pinned on the server (a
// script's grab) needs no touch.
TEST_F(InteractionRoomTest, AGrabNeedsItsOwnNodesTouchNameAndReachOrTheServersPin)
{
	AVornicTransformNode *Box = nullptr, *BoxCopy = nullptr, *Crate = nullptr, *CrateCopy = nullptr;
	GrabbablePair(Box, BoxCopy, Crate, CrateCopy);
	ASSERT_TRUE(BoxCopy && CrateCopy);
	UVornicActionComponent* BoxGrab = Box->GetInteractionComponent(TriggerChannel::Channel0);
	UVornicActionComponent* CrateGrab = Crate->GetInteractionComponent(TriggerChannel::Channel0);
	ASSERT_TRUE(BoxGrab && CrateGrab);
	const auto Refused = [&](UVornicActionComponent* Grab, const FVornicGUID& Named, const char* Why) {
		ClientHandler->Server_BeginGrab(0, Grab, false, FTransform::Identity, Named);
		Session->TickFrames(4);
		EXPECT_FALSE(ServerHandler->IsGrabbing(0)) << Why;
	};
	ServerHandler->BeginOverlap(0, nullptr, Box, nullptr, 0, false, FHitResult());
	Refused(CrateGrab, Crate->GetEntityGuid(), "the server touched the box, not the crate");
	Refused(BoxGrab, Crate->GetEntityGuid(), "the request names another node than the grab's");
	const FVector Near = Box->GetActorLocation();
	Box->SetNodeTransform_Internal(FTransform(Near + FVector(UVornicInteractionHandler::MaxGrabReach * 3.0, 0, 0)), false, true);
	Refused(BoxGrab, Box->GetEntityGuid(), "out of the hand's reach");
	Box->SetNodeTransform_Internal(FTransform(Near), false, true);
	ServerHandler->EndOverlap(0, nullptr, Box, nullptr, 0);

	// The crate pinned on the server: its grab is taken without a touch.
	ServerHandler->SetPreferredGrabNode(0, Crate);
	ClientHandler->Server_BeginGrab(0, CrateGrab, false, FTransform::Identity, Crate->GetEntityGuid());
	ASSERT_TRUE(Session->TickUntil([&] { return ServerHandler->IsGrabbing(0); }));
	EXPECT_EQ(ServerHandler->GetGrabbed(0), Crate);
}

TEST_F(InteractionRoomTest, AClimbNeedsTheServersOwnTouchAndItsReleaseAlwaysFreesTheHand)
{
	// A climbable node on both machines; the server's climb action.
	const auto Climbable = [&](const TCHAR* Name, const FVector& At, AVornicTransformNode*& OutNode, AVornicTransformNode*& OutCopy) {
		OutNode = SharedNode(Name, At, OutCopy);
		UVornicActionClimbComponent* ServerAction = nullptr;
		for (AVornicTransformNode* Node : {OutNode, OutCopy})
		{
			UVornicActionClimbComponent* Climb = NewObject<UVornicActionClimbComponent>(Node);
			Climb->SetChannel(TriggerChannel::Channel0);
			Node->SetInteractionComponent(Climb, TriggerChannel::Channel0);
			ServerAction = ServerAction ? ServerAction : Climb;
		}
		return ServerAction;
	};
	AVornicTransformNode* Wall = nullptr;
	AVornicTransformNode* Copy = nullptr;
	UVornicActionClimbComponent* ServerClimb = Climbable(TEXT("Wall"), Eye + FVector(100, 0, 0), Wall, Copy);
	ASSERT_NE(Copy, nullptr);
	AVornicTransformNode* Ledge = nullptr;
	AVornicTransformNode* LedgeCopy = nullptr;
	UVornicActionClimbComponent* LedgeClimb = Climbable(TEXT("Ledge"), Eye + FVector(100, 200, 0), Ledge, LedgeCopy);
	ASSERT_NE(LedgeCopy, nullptr);

	// The client touches the wall and holds on at once; the server saw no touch and climbs nothing.
	ClientHandler->BeginOverlap(0, nullptr, Copy, nullptr, 0, false, FHitResult());
	ClientHandler->BeginClimb(0);
	EXPECT_TRUE(ClientHandler->IsGrabbing(0));
	Session->TickFrames(4);
	EXPECT_FALSE(ServerHandler->IsGrabbing(0));
	EXPECT_TRUE(ClientHandler->IsGrabbing(0)) << "a silent refusal keeps the prediction until the release";
	ClientHandler->EndClimb(0);
	ASSERT_TRUE(Session->TickUntil([&] { return !ClientHandler->IsGrabbing(0); }));
	// A request that arrives naming the server's own climb action and the wall is refused as well.
	ServerHandler->Server_BeginClimb_Implementation(0, ServerClimb, false, FTransform::Identity, Wall->GetEntityGuid());
	EXPECT_FALSE(ServerHandler->IsGrabbing(0));

	// With the server's own touch of the wall: the ledge's climb, the wall's climb naming the ledge,
	// and the wall's climb once the wall is out of reach are refused.
	ServerHandler->BeginOverlap(0, nullptr, Wall, nullptr, 0, false, FHitResult());
	ServerHandler->Server_BeginClimb_Implementation(0, LedgeClimb, false, FTransform::Identity, Ledge->GetEntityGuid());
	EXPECT_FALSE(ServerHandler->IsGrabbing(0)) << "the ledge was not touched";
	ServerHandler->Server_BeginClimb_Implementation(0, ServerClimb, false, FTransform::Identity, Ledge->GetEntityGuid());
	EXPECT_FALSE(ServerHandler->IsGrabbing(0)) << "the request names another node";
	const FVector Near = Wall->GetActorLocation();
	Wall->SetNodeTransform_Internal(FTransform(Near + FVector(UVornicInteractionHandler::MaxGrabReach * 3.0, 0, 0)), false, true);
	ServerHandler->Server_BeginClimb_Implementation(0, ServerClimb, false, FTransform::Identity, Wall->GetEntityGuid());
	EXPECT_FALSE(ServerHandler->IsGrabbing(0)) << "out of reach";
	Wall->SetNodeTransform_Internal(FTransform(Near), false, true);

	// With the server's own touch the climb is held on both machines until the release.
	ClientHandler->BeginClimb(0);
	ASSERT_TRUE(Session->TickUntil([&] { return ServerHandler->IsGrabbing(0); }));
	EXPECT_EQ(ServerHandler->GetGrabbed(0), Wall);
	EXPECT_TRUE(ClientHandler->IsGrabbing(0));
	ClientHandler->EndClimb(0);
	ASSERT_TRUE(Session->TickUntil([&] { return !ClientHandler->IsGrabbing(0) && !ServerHandler->IsGrabbing(0); }));
}

TEST_F(InteractionRoomTest, ModesSwitchOnBothSidesAndUnknownModesAreRefused)
{
	ASSERT_TRUE(Session->TickUntil([&] { return ClientHandler->GetModes().Num() == ServerHandler->GetModes().Num(); }));
	ClientHandler->SetSceneBuildingActive(true);
	EXPECT_TRUE(ClientHandler->IsSceneBuildingActive());
	ASSERT_TRUE(Session->TickUntil([&] { return ServerHandler->IsSceneBuildingActive(); }));
	// The server switching the player's mode tells the player.
	ServerHandler->SetInteractionMode(EInteractionMode::Writing);
	ASSERT_TRUE(Session->TickUntil([&] { return ClientHandler->GetInteractionModeType() == EInteractionMode::Writing; }));
	// A value that names no mode changes nothing on the server.
	ClientHandler->Server_SetInteractionMode(99);
	ClientHandler->Server_SetInteractionMode(-3);
	Session->TickFrames(4);
	EXPECT_EQ(ServerHandler->GetInteractionModeType(), EInteractionMode::Writing);

	// A mode the client chose before its object existed there is enabled once the object arrives.
	ClientHandler->SetInteractionMode(EInteractionMode::Capture);
	EXPECT_EQ(ClientHandler->GetInteractionModeType(), EInteractionMode::None);
	ASSERT_TRUE(Session->TickUntil([&] { return ClientHandler->GetInteractionModeType() == EInteractionMode::Capture; }));
	EXPECT_TRUE(ClientHandler->GetInteractionMode()->bEnabled);
	EXPECT_EQ(ServerHandler->GetInteractionModeType(), EInteractionMode::Capture);
}

TEST_F(InteractionRoomTest, SceneBuildingChangesAreSeenOnBothMachines)
{
	AVornicTransformNode* ChairCopy = nullptr;
	AVornicTransformNode* Chair = SharedNode(TEXT("Chair"), Eye + FVector(300, 0, 0), ChairCopy);
	AVornicTransformNode* TableCopy = nullptr;
	AVornicTransformNode* Table = SharedNode(TEXT("Table"), Eye + FVector(300, 400, 0), TableCopy);
	ASSERT_NE(ChairCopy, nullptr);
	ASSERT_NE(TableCopy, nullptr);
	UVornicSceneBuildingMode* Mode = StartSceneBuilding({Chair, ChairCopy, Table, TableCopy});
	ASSERT_NE(Mode, nullptr);

	// Copy: the server makes the copy at an offset and it reaches the client, selected there.
	ClientHandler->SetSceneBuildingTarget(ChairCopy, FVornicSetTargetInfo());
	Session->TickFrames(3);
	const double Offset = 0.2 * Mode->MoveTransformActor->GetMovementShape()->Bounds.SphereRadius;
	ASSERT_GT(Offset, 1.0);
	Mode->CopySceneTarget(0);
	AVornicTransformNode* Copied = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] {
		Copied = Mode->GetSceneBuildingTarget();
		return Copied && Copied != ChairCopy;
	}));
	AVornicTransformNode* CopiedOnHost = Cast<AVornicTransformNode>(HostDriver()->GetObjectFromNetGUID(Session->GetClientNetDriver(Ada)->GetNetGUID(Copied)));
	ASSERT_NE(CopiedOnHost, nullptr);
	EXPECT_TRUE(CopiedOnHost->GetActorLocation().Equals(Chair->GetActorLocation() + FVector(Offset, Offset, Offset), 0.5))
		<< TCHAR_TO_UTF8(*CopiedOnHost->GetActorLocation().ToString());
	// The pointer that asked for the copy carries it until its release puts it down.
	ASSERT_TRUE(Mode->IsInteracting());
	ASSERT_TRUE(Session->TickUntil([&] { return CopiedOnHost->IsNodeGrabbed(); }));

	// Hide while carried: the copy disappears on the host; the client applied it at once.
	Mode->SetSceneTargetVisibility(false);
	EXPECT_FALSE(Copied->IsViewerVisible());
	ASSERT_TRUE(Session->TickUntil([&] { return !CopiedOnHost->IsViewerVisible(); }));
	EXPECT_TRUE(Chair->IsViewerVisible());
	// The host keeps the node in its own scene-building hidden set (its builders see it as a ghost).
	EXPECT_TRUE(GameState->GetSceneManager()->IsSceneBuildingHidden(CopiedOnHost));
	UVornicActionComponent* Released = nullptr;
	Mode->EndInteraction(0, Released);
	EXPECT_FALSE(Mode->IsInteracting());
	Session->TickFrames(4);

	// Replace, then cancel: the table goes back and the chair shows again everywhere.
	const FVector TableAt = Table->GetActorLocation();
	ClientHandler->SetSceneBuildingTarget(ChairCopy, FVornicSetTargetInfo());
	Session->TickFrames(3);
	Mode->BeginReplaceOperation();
	ASSERT_EQ(Mode->SceneBuildState, 1);
	Mode->InterData.FindOrAdd(0).Candidate = TableCopy;
	Mode->HandleReplaceInteraction(0);
	EXPECT_TRUE(Mode->bReplaceStarted);
	ASSERT_TRUE(Session->TickUntil([&] { return !Chair->IsViewerVisible() && Table->GetActorLocation().Equals(Chair->GetActorLocation(), 1.0); }));
	EXPECT_FALSE(ChairCopy->IsViewerVisible());
	// The host's gizmo holds the placed replacement, not the hidden source it replaces.
	UVornicSceneBuildingMode* HostMode = ServerHandler->GetActiveModeAs<UVornicSceneBuildingMode>();
	ASSERT_NE(HostMode, nullptr);
	EXPECT_EQ(HostMode->GetSceneBuildingTarget(), Table);
	Mode->CancelReplace();
	EXPECT_EQ(Mode->SceneBuildState, 0);
	ASSERT_TRUE(Session->TickUntil([&] { return Chair->IsViewerVisible() && Table->GetActorLocation().Equals(TableAt, 1.0); }));
	EXPECT_TRUE(ChairCopy->IsViewerVisible());
	EXPECT_TRUE(Session->TickUntil([&] { return TableCopy->GetActorLocation().Equals(TableAt, 1.0); })) << "the client's table is back too";
	EXPECT_EQ(Mode->GetSceneBuildingTarget(), ChairCopy);
	EXPECT_TRUE(Session->TickUntil([&] { return HostMode->GetSceneBuildingTarget() == Chair; }));

	// A call for a node that is not this user's target is refused.
	Mode->Server_DeleteNode(TableCopy);
	Mode->Server_CopyNode(0, ChairCopy, std::numeric_limits<float>::quiet_NaN());
	Session->TickFrames(4);
	EXPECT_FALSE(Table->IsActorBeingDestroyed());

	// Replace, then confirm: the chair is deleted on both machines and the table stays selected.
	Mode->BeginReplaceOperation();
	Mode->InterData.FindOrAdd(0).Candidate = TableCopy;
	Mode->HandleReplaceInteraction(0);
	Session->TickFrames(3);
	const TWeakObjectPtr<AVornicTransformNode> HostChair(Chair);
	const TWeakObjectPtr<AVornicTransformNode> ClientChair(ChairCopy);
	Mode->ConfirmReplace();
	ASSERT_TRUE(Session->TickUntil([&] { return !HostChair.IsValid() || HostChair->IsActorBeingDestroyed(); }));
	ASSERT_TRUE(Session->TickUntil([&] { return !ClientChair.IsValid() || ClientChair->IsActorBeingDestroyed(); }));
	EXPECT_EQ(Mode->GetSceneBuildingTarget(), TableCopy);
	EXPECT_TRUE(Table->IsViewerVisible());

	// A fresh copy its pointer still carries is deleted on both machines; its source stays.
	Mode->CopySceneTarget(0);
	AVornicTransformNode* Carried = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] {
		Carried = Mode->GetSceneBuildingTarget();
		return Carried && Carried != TableCopy;
	}));
	ASSERT_TRUE(Mode->IsInteracting());
	const TWeakObjectPtr<AVornicTransformNode> CarriedHere(Carried);
	const TWeakObjectPtr<AVornicTransformNode> CarriedOnHost(
		Cast<AVornicTransformNode>(HostDriver()->GetObjectFromNetGUID(Session->GetClientNetDriver(Ada)->GetNetGUID(Carried))));
	ASSERT_TRUE(CarriedOnHost.IsValid());
	ASSERT_TRUE(Session->TickUntil([&] { return CarriedOnHost->IsNodeGrabbed(); }));
	Mode->DeleteSceneTarget();
	EXPECT_FALSE(Mode->IsInteracting());
	ASSERT_TRUE(Session->TickUntil([&] { return !CarriedOnHost.IsValid() || CarriedOnHost->IsActorBeingDestroyed(); }));
	ASSERT_TRUE(Session->TickUntil([&] { return !CarriedHere.IsValid() || CarriedHere->IsActorBeingDestroyed(); }));
	EXPECT_TRUE(IsValid(Table) && !Table->IsActorBeingDestroyed());
	EXPECT_EQ(Mode->GetSceneBuildingTarget(), nullptr);
}

// The server takes scene-building calls only while this user's mode is active, for the user's own
// target (or the replacement pair it recorded), never for a node someone else holds, and with
// finite values; a copy leaves the data store's key mode as it found it.
TEST_F(InteractionRoomTest, SceneBuildingCallsNeedTheActiveModeTheOwnTargetAndNoOtherHold)
{
	AVornicTransformNode *ChairCopy = nullptr, *TableCopy = nullptr, *StoolCopy = nullptr;
	AVornicTransformNode* Chair = SharedNode(TEXT("Chair"), Eye + FVector(300, 0, 0), ChairCopy);
	AVornicTransformNode* Table = SharedNode(TEXT("Table"), Eye + FVector(300, 400, 0), TableCopy);
	AVornicTransformNode* Stool = SharedNode(TEXT("Stool"), Eye + FVector(300, -400, 0), StoolCopy);
	ASSERT_TRUE(ChairCopy && TableCopy && StoolCopy);
	UVornicSceneBuildingMode* Mode = StartSceneBuilding({Chair, ChairCopy, Table, TableCopy, Stool, StoolCopy});
	ASSERT_NE(Mode, nullptr);
	ClientHandler->SetSceneBuildingTarget(ChairCopy, FVornicSetTargetInfo());
	Session->TickFrames(3);
	const auto Shown = [](const AVornicTransformNode* Node) { return IsValid(Node) && !Node->IsActorBeingDestroyed() && Node->IsViewerVisible(); };

	// Held by a peer of the room, or grabbed by somebody: the target is left alone.
	UVornicCollabSceneSession* Room = NewObject<UVornicCollabSceneSession>(GameState);
	Room->bActive = true;
	Room->RemoteHolds.Add(Room->NodeGuid(Chair), UVornicCollabSceneSession::FRemoteHold{7, false, false});
	Mode->Server_SetNodeVisiblity(ChairCopy, false, false);
	Session->TickFrames(4);
	EXPECT_TRUE(Shown(Chair)) << "a peer holds it";
	Room->RemoteHolds.Reset();
	Room->bActive = false;
	// Somebody's hand, not this user's gizmo, holds the chair's grab.
	UVornicActionGrabComponent* ChairGrab = Cast<UVornicActionGrabComponent>(Chair->GetInteractionComponent(TriggerChannel::Channel0));
	ASSERT_NE(ChairGrab, nullptr);
	AVornicMoveTransformActor* Gizmo = ChairGrab->GetMoveGizmoActor();
	ChairGrab->SetMoveGizmoActor(nullptr);
	Chair->SetNodeIsGrabbed(true);
	Mode->Server_SetNodeVisiblity(ChairCopy, false, false);
	Session->TickFrames(4);
	EXPECT_TRUE(Shown(Chair)) << "somebody grabs it";
	Chair->SetNodeIsGrabbed(false);
	ChairGrab->SetMoveGizmoActor(Gizmo);

	// A replacement must start from the own target with a finite pose.
	FTransform NotANumber = FTransform::Identity;
	NotANumber.SetLocation(FVector(std::numeric_limits<double>::quiet_NaN(), 0, 0));
	Mode->Server_StartReplaceNode(ChairCopy, TableCopy, NotANumber);
	Mode->Server_StartReplaceNode(TableCopy, StoolCopy, FTransform(Table->GetActorLocation()));
	Session->TickFrames(4);
	EXPECT_TRUE(Shown(Chair));
	EXPECT_TRUE(Shown(Table)) << "the table is not this user's target";
	EXPECT_FALSE(Table->GetActorLocation().ContainsNaN());
	// Only the pair the server recorded is finished.
	Mode->Server_StartReplaceNode(ChairCopy, TableCopy, FTransform(Chair->GetActorLocation()));
	ASSERT_TRUE(Session->TickUntil([&] { return !Chair->IsViewerVisible(); }));
	Mode->Server_FinishReplaceNode(true, StoolCopy);
	Session->TickFrames(4);
	EXPECT_TRUE(IsValid(Chair) && !Chair->IsActorBeingDestroyed()) << "the stool was not the replacement";
	Mode->Server_FinishReplaceNode(false, TableCopy);
	ASSERT_TRUE(Session->TickUntil([&] { return Shown(Chair); }));

	// A copy restores the store's key mode.
	UVornicData* Data = GameState->GetVornicData();
	const bool bRandomBefore = Data->bUseRandomGuids;
	Mode->Server_CopyNode(0, ChairCopy, 10.f);
	Session->TickFrames(4);
	EXPECT_EQ(Data->bUseRandomGuids, bRandomBefore);

	// Once the mode is off, nothing more goes through.
	ClientHandler->SetSceneBuildingTarget(ChairCopy, FVornicSetTargetInfo());
	Session->TickFrames(3);
	ClientHandler->SetSceneBuildingActive(false);
	ASSERT_TRUE(Session->TickUntil([&] { return !ServerHandler->IsSceneBuildingActive(); }));
	Mode->Server_DeleteNode(ChairCopy);
	Session->TickFrames(4);
	EXPECT_TRUE(IsValid(Chair) && !Chair->IsActorBeingDestroyed());
}
