// Attach-to-hand responses: the machine of a targeted user fastens the nodes to that user's hand
// socket, at once under hand tracking or when tracking comes on; other machines only say whether
// anyone was targeted. Hand-point masks name their marker sockets.
#include "GraphTestWorld.h"

#include "Actions/VornicActionAttachSequenceComponent.h"
#include "Characters/VornicController.h"
#include "Characters/VornicHandComponentReplica.h"
#include "Characters/VornicVRCharacter.h"
#include "Components/SceneComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "EventsSystems/Dynamic/VornicDynamicResponses.h"
#include "GameFramework/Pawn.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicUserQueryManager.h"
#include "SceneNodes/VornicAnimationSequence.h"

using namespace VornicGraphTests;

// Checks how a set of hand points, one bit each, turns into a hand and a socket, and how the two
// hand responses use it. The first test covers the naming alone; the others share a fixture with a
// tracked user, two hands, a box and a sequence. Each of those writes the node's inputs, triggers
// its event and then compares two things: the flag the run went on with and where the box really
// hangs. The two can differ on purpose, since a run may answer true while nothing is attached on
// this machine.
TEST(EventGraphHands, MasksNameTheSocketOfTheirLowestPoint)
{
	// Bits 0 to 15 name left-hand markers and 16 starts the right hand. Bits 17 and 22 together
	// give the marker of 17, bits 0 and 17 that of 0. Mask 0 has no name, and bit 40 still yields
	// a right fingertip. The ull suffix matters: shifting a plain int by 40 is undefined.
	const struct
	{
		uint64 Mask;
		const TCHAR* Socket;
	} Cases[] = {
		{0, TEXT("")},
		{1, TEXT("l_ring_palm_collider_base1_marker")},
		{1ull << 3, TEXT("l_thumb_finger_tip_marker")},
		{1ull << 15, TEXT("l_pinky_finger_tip_marker")},
		{1ull << 16, TEXT("r_ring_palm_collider_base1_marker")},
		{(1ull << 17) | (1ull << 22), TEXT("r_thumb_mcp_fe_axis_marker")},
		{1ull | (1ull << 17), TEXT("l_ring_palm_collider_base1_marker")},
		{1ull << 40, TEXT("r_pinky_finger_tip_marker")},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(UVornicHandComponentReplica::GetBoneSocketName(Case.Mask), FString(Case.Socket)) << Case.Mask;
	}
}

namespace
{
	class EventGraphHandAttach : public testing::Test
	{
	protected:
		void SetUp() override
		{
			Graph = std::make_unique<FGraphWorld>();
			User = Graph->World.LocalController;
			ASSERT_NE(User, nullptr);
			UWorld* World = Graph->World.GetWorld();
			Character = World->SpawnActor<AVornicVRCharacter>();
			ASSERT_NE(Character, nullptr);
			// The responses reach the hands through the user's pawn, so the character must be
			// possessed before a node runs.
			User->Possess(Character);
			// The box is fastened to the replica component, not to the hand actor, so both hands
			// need a registered one.
			for (AVornicVRActor** Hand : {&Character->LeftHandController, &Character->RightHandController})
			{
				*Hand = World->SpawnActor<AVornicVRActor>();
				(*Hand)->HandComponentReplica = NewObject<UVornicHandComponentReplica>(*Hand);
				(*Hand)->HandComponentReplica->RegisterComponent();
			}
			// Creates the main package that the next line looks up; the box and the sequence have
			// to be registered there, because the nodes receive only their keys.
			Graph->World.MakeMainDocument();
			UVornicPackage* Package = Graph->World.GameState->GetVornicData()->GetPackage(UVornicData::MainPackageID);
			ASSERT_NE(Package, nullptr);
			Box = World->SpawnActor<AVornicTransformNode>();
			Box->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Package->AddEntity(FVornicEntityRef(Box));
			Pull = World->SpawnActor<AVornicAnimationSequence>();
			Pull->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Pull->GameState = Graph->World.GameState;
			Package->AddSequence(Pull);
			// Each response has its own event, so triggering one never runs the other. Only the
			// execution input is connected; RunNode fills the remaining ones directly.
			Start = Graph->Event();
			Attach = Graph->Node<UVornicDynamicResponseAttachToHand>(EDynamicNodeKind::Response,
				{{EType::eExecution}, {EType::eUserReference}, {EType::eHand}, {EType::eSceneNode}},
				{{EType::eExecution}, {EType::eUserReference}, {EType::eHand}, {EType::eSceneNode}, {EType::eBoolean}});
			Graph->Connect(Start, 0, Attach, 0);
			StartBind = Graph->Event();
			Bind = Graph->Node<UVornicDynamicResponseAttachSequenceToHand>(EDynamicNodeKind::Response,
				{{EType::eExecution}, {EType::eUserReference}, {EType::eHand}, {EType::eSceneNode}, {EType::eSequence}},
				{{EType::eExecution}, {EType::eUserReference}, {EType::eHand}, {EType::eSceneNode}, {EType::eSequence}, {EType::eBoolean}});
			Graph->Connect(StartBind, 0, Bind, 0);
			Graph->SetUp();
			Runs = std::make_unique<FFirings>(Attach, 0);
			BindRuns = std::make_unique<FFirings>(Bind, 0);
			// The users and the host are known from the scene's start.
			Users()->TraverseAllUsers();
		}

		UVornicUserQueryManager* Users() const { return Graph->World.GameState->VornicUserQueryManagerInstance; }

		static FVornicDynamicDataPtr Reference(const TCHAR* Text) { return MakeDynamicData<FUserReferenceData>(FString(Text)); }
		// The port data is signed; the cast keeps the bits of the mask.
		static FVornicDynamicDataPtr Hand(uint64 Mask) { return MakeDynamicData<FHandData>(int64(Mask)); }
		FVornicDynamicDataPtr TheBox() const { return MakeDynamicData<FSceneNodeData>(Box->GetEntityGuid()); }

		// One run of the node (from its own event) with these inputs, the sequence input last; the
		// result it continued with.
		static std::string RunNode(UVornicDynamicNode& Node, UVornicDynamicEvent& From, const FFirings& Fired, std::initializer_list<FVornicDynamicDataPtr> Inputs)
		{
			// Port 0 is the execution, so values start at 1. The inputs keep what was written
			// last, therefore a caller passes every value, with null for a missing one.
			int32 Port = 1;
			for (const FVornicDynamicDataPtr& Value : Inputs)
			{
				Node.InputPorts[Port++]->Data = Value;
			}
			const int32 Before = Fired.Num();
			From.TriggerWithValues({});
			// Nothing is pumped here: the run has to finish inside the trigger, and exactly once.
			if (Fired.Num() != Before + 1)
			{
				return "no run";
			}
			const TArray<FVornicDynamicDataPtr> Out = Fired.Contexts.Last()->NodeData.FindRef(Node.NodeGUID);
			// The outputs repeat the inputs and add the flag at the end: 4 inputs and 5 outputs
			// for the attach, 5 and 6 for the sequence. The count is checked first, so Last is not
			// called on an empty record.
			return Out.Num() != Node.InputPorts.Num() + 1 ? "nothing" : Describe(Out.Last());
		}

		std::string Run(const TCHAR* Who, uint64 Mask) { return RunNode(*Attach, *Start, *Runs, {Reference(Who), Hand(Mask), TheBox()}); }

		// Null when the box hangs on nothing. The tests compare it with a particular hand's
		// component.
		const USceneComponent* Holder() const { return Box->GetRootComponent()->GetAttachParent(); }
		FName HeldAt() const { return Box->GetRootComponent()->GetAttachSocketName(); }

		// Members are destroyed in reverse order, so both recorders go before the graph whose
		// nodes they listen to. The plain pointers below refer to objects of that graph's world
		// and own nothing.
		std::unique_ptr<FGraphWorld> Graph;
		std::unique_ptr<FFirings> Runs;
		std::unique_ptr<FFirings> BindRuns;
		AVornicController* User = nullptr;
		AVornicVRCharacter* Character = nullptr;
		AVornicTransformNode* Box = nullptr;
		UVornicDynamicEvent* Start = nullptr;
		UVornicDynamicResponseAttachToHand* Attach = nullptr;
		AVornicAnimationSequence* Pull = nullptr;
		UVornicDynamicEvent* StartBind = nullptr;
		UVornicDynamicResponseAttachSequenceToHand* Bind = nullptr;
	};
}

TEST_F(EventGraphHandAttach, UnderHandTrackingTheNodesGoToTheHandOfTheMask)
{
	User->SetHandTrackingEnabled(true);
	// Bits 0 and 17: the right hand, at the socket of the lowest point.
	EXPECT_EQ(Run(TEXT("All"), 1ull | (1ull << 17)), "true");
	EXPECT_EQ(Holder(), Character->RightHandController->HandComponentReplica);
	// Hand and socket are chosen separately: bit 17 brings in the right hand, while the name still
	// comes from bit 0. So the right hand is asked for a socket with a left-hand name.
	EXPECT_EQ(HeldAt(), FName(TEXT("l_ring_palm_collider_base1_marker")));
	// No one targeted: nothing happens here and the run says so.
	Box->DetachNodeFromHand();
	EXPECT_EQ(Run(TEXT("None"), 1), "false");
	// Mask 1 would have meant the left hand, so that is the one that must stay empty.
	EXPECT_NE(Holder(), Character->LeftHandController->HandComponentReplica);
}

TEST_F(EventGraphHandAttach, WithoutHandTrackingTheAttachWaitsAndALaterRunReplacesIt)
{
	// The answer is true as soon as the user is targeted, even though the attach itself is still
	// waiting.
	EXPECT_EQ(Run(TEXT("Host"), 1ull << 16), "true");
	EXPECT_NE(Holder(), Character->RightHandController->HandComponentReplica);
	EXPECT_EQ(Run(TEXT("Host"), 1ull << 2), "true");
	User->SetHandTrackingEnabled(true);
	// Bit 2 of the second run wins over bit 16 of the first. Were both requests kept, the box
	// could end up on the right hand.
	EXPECT_EQ(Holder(), Character->LeftHandController->HandComponentReplica);
	EXPECT_EQ(HeldAt(), FName(TEXT("l_thumb_ip_fe_axis_marker")));
	// The request ended with the attach: tracking going off and on again does nothing more.
	Box->DetachNodeFromHand();
	User->SetHandTrackingEnabled(false);
	User->SetHandTrackingEnabled(true);
	EXPECT_NE(Holder(), Character->LeftHandController->HandComponentReplica);
}

TEST_F(EventGraphHandAttach, APawnThatIsNoVRCharacterAttachesNothing)
{
	// Possessing the plain pawn takes the user away from the character, whose hands still exist
	// but are no longer reachable through the user.
	User->Possess(Graph->World.GetWorld()->SpawnActor<APawn>());
	User->SetHandTrackingEnabled(true);
	// Here the user is targeted and tracked, and the answer is false all the same: the pawn offers
	// no hand.
	EXPECT_EQ(Run(TEXT("All"), 1), "false");
	EXPECT_EQ(Holder() == Character->LeftHandController->HandComponentReplica, false);
}

TEST_F(EventGraphHandAttach, MissingOrUnusableInputsStillAttachForTheLocalUserButAnswerFalse)
{
	User->SetHandTrackingEnabled(true);
	const USceneComponent* Left = Character->LeftHandController->HandComponentReplica;
	// Result and Socket are separate because they disagree in places: without a hand input the box
	// is attached and the answer is false, while an empty node query attaches nothing and answers
	// true. For Socket, empty text means held by the left hand without a socket, and null means
	// not held by it.
	const struct
	{
		const char* What;
		FVornicDynamicDataPtr Users;
		FVornicDynamicDataPtr Hand;
		FVornicDynamicDataPtr Nodes;
		const char* Result;
		// The left-hand socket the box is held at; null when it is not held there.
		const TCHAR* Socket;
	} Cases[] = {
		{"no hand: mask 0, the left hand without a socket", Reference(TEXT("All")), nullptr, TheBox(), "false", TEXT("")},
		{"no nodes: nothing to attach", Reference(TEXT("All")), Hand(1), nullptr, "false", nullptr},
		{"a node query without results attaches nothing and succeeds", Reference(TEXT("All")), Hand(1),
			MakeDynamicData<FSceneNodeQueryData>(FVornicGUID::Generate(UVornicData::MainPackageID)), "true", nullptr},
		{"a user value names its controller", MakeDynamicData<FPlayerControllerData>(User), Hand(1), TheBox(), "true", TEXT("l_ring_palm_collider_base1_marker")},
		{"a user value without a controller targets no one", MakeDynamicData<FPlayerControllerData>(nullptr), Hand(1), TheBox(), "false", nullptr},
		{"a user input of another kind", Bool(true), Hand(1), TheBox(), "false", nullptr},
	};
	for (const auto& Case : Cases)
	{
		// An attachment left over from the previous case would otherwise pass for the result of
		// this one.
		Box->DetachNodeFromHand();
		EXPECT_EQ(RunNode(*Attach, *Start, *Runs, {Case.Users, Case.Hand, Case.Nodes}), Case.Result) << Case.What;
		EXPECT_EQ(Holder() == Left, Case.Socket != nullptr) << Case.What;
		if (Case.Socket)
		{
			// An empty name equals NAME_None, which is what a component attached without a socket
			// reports.
			EXPECT_EQ(HeldAt(), FName(Case.Socket)) << Case.What;
		}
	}
}

TEST_F(EventGraphHandAttach, TheSequenceResponseBindsAtTheHighestPointOfTheMask)
{
	User->SetHandTrackingEnabled(true);
	// Bits 0 and 17: the right hand at point 17, the highest.
	EXPECT_EQ(RunNode(*Bind, *StartBind, *BindRuns, {Reference(TEXT("All")), Hand(1ull | (1ull << 17)), TheBox(), MakeDynamicData<FSequenceData>(Pull->GetEntityGuid())}),
		"true");
	const UVornicActionAttachSequenceComponent* Bound = Box->GetAttachSequenceComponent();
	ASSERT_NE(Bound, nullptr);
	EXPECT_EQ(Bound->GetSequence(), Pull);
	// The same mask made the plain attach use point 0. This response stores the index of the
	// highest point, 17, rather than a socket name.
	EXPECT_EQ(Bound->RepProperties.BoneIndex, 17);
	EXPECT_EQ(Bound->RepProperties.VRActor.Get(), Character->RightHandController);
	EXPECT_TRUE(Box->GetRootComponent()->IsMovable());
	// No local user targeted: nothing is bound here.
	EXPECT_EQ(RunNode(*Bind, *StartBind, *BindRuns, {Reference(TEXT("None")), Hand(1), TheBox(), MakeDynamicData<FSequenceData>(Pull->GetEntityGuid())}), "false");
	// Mask 1 would have stored index 0, so the unchanged 17 shows that the earlier binding was
	// left alone.
	EXPECT_EQ(Bound->RepProperties.BoneIndex, 17);

	// A key naming no sequence binds none and still succeeds; no sequence input at all answers false.
	EXPECT_EQ(RunNode(*Bind, *StartBind, *BindRuns, {Reference(TEXT("All")), Hand(1), TheBox(), MakeDynamicData<FSequenceData>(FVornicGUID::Generate(UVornicData::MainPackageID))}),
		"true");
	// The component is fetched from the box again instead of through Bound. The earlier sequence
	// is gone: an unknown key replaces it with none.
	EXPECT_EQ(Box->GetAttachSequenceComponent()->GetSequence(), nullptr);
	EXPECT_EQ(RunNode(*Bind, *StartBind, *BindRuns, {Reference(TEXT("All")), Hand(1), TheBox(), nullptr}), "false");
}

TEST_F(EventGraphHandAttach, OnARoomFollowerHostNamesTheHostsStandInAndAttachesNothingHere)
{
	User->SetHandTrackingEnabled(true);
	UVornicCollabSceneSession* Room = NewObject<UVornicCollabSceneSession>(Graph->World.GameState);
	Room->bActive = true;
	// This machine is peer 2 and the host is peer 1. Adding that peer creates the controller that
	// represents it here, and the refresh then makes it the session's host.
	Room->bIsRoomHost = false;
	Room->MyPeerId = 2;
	Room->HostPeerId = 1;
	Room->AddPeer(1);
	Room->RefreshSessionHost();
	AVornicController* HostStandIn = Room->GetUserByPeerId(1);
	ASSERT_NE(HostStandIn, nullptr);
	// Guards the premise: if the host were still the local user, the run below would attach to the
	// local hand.
	ASSERT_EQ(Users()->GetHostUser().Get(), HostStandIn);

	// Another machine acts for the host: a host exists, so the run says true, and the follower's
	// own hand holds nothing.
	EXPECT_EQ(Run(TEXT("Host"), 1), "true");
	EXPECT_NE(Holder(), Character->LeftHandController->HandComponentReplica);
	// "All" still finds the follower's own user among the room's users.
	EXPECT_EQ(Run(TEXT("All"), 1), "true");
	// The same mask and hand as before; only the targeting changed, so the empty hand above was
	// due to the host being elsewhere.
	EXPECT_EQ(Holder(), Character->LeftHandController->HandComponentReplica);
	Room->RemoveAllPeers();
	Room->bActive = false;
}

TEST_F(EventGraphHandAttach, OnANetworkClientHostIsTheUserWhosePlayerStateCarriesTheHostFlag)
{
	User->SetHandTrackingEnabled(true);
	Graph->World.GetWorld()->SetNetMode(NM_Client);
	AVornicPlayerState* State = User->GetPlayerState<AVornicPlayerState>();
	ASSERT_NE(State, nullptr);

	// The host is on another machine: none is known here.
	State->bIsHost = false;
	// The manager keeps the host it found, so the users must be traversed again after each change
	// of the flag.
	Users()->TraverseAllUsers();
	// False, unlike the room follower's true: there a controller represented the remote host, here
	// no user carries the flag.
	EXPECT_EQ(Run(TEXT("Host"), 1), "false");
	EXPECT_NE(Holder(), Character->LeftHandController->HandComponentReplica);

	// This client's user hosts: the nodes go to its hand.
	State->bIsHost = true;
	Users()->TraverseAllUsers();
	EXPECT_EQ(Run(TEXT("Host"), 1), "true");
	EXPECT_EQ(Holder(), Character->LeftHandController->HandComponentReplica);
	// The fixture's world was built as standalone and is returned to that mode before it is torn
	// down.
	Graph->World.GetWorld()->SetNetMode(NM_Standalone);
}
