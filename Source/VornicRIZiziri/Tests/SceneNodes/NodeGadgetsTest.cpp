// Worn gadgets: the equip rules they share, the adjacent object beside its wearer, the hands on a
// VR user's controllers and the head-up mask before the eyes; hiding from other players in a room.
#include "../Play/GeometryFixture.h"
#include "NodeTestWorld.h"

#include "../Play/ViewerRoomFixture.h"

#include "Camera/CameraComponent.h"
#include "Collab/VornicCollabPeerAvatar.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicMechanicalCharacter.h"
#include "Characters/VornicVRCharacter.h"
#include "Components/ArrowComponent.h"
#include "Components/CapsuleComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Collab/VornicCollabManager.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Interaction/VornicInteractionData.h"
#include "Interaction/VornicInteractionHandler.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicGadgetOwner.h"
#include "SceneNodes/VornicVRAdjacentObjectNode.h"
#include "SceneNodes/VornicVRHandsNode.h"
#include "SceneNodes/VornicVRMaskNode.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"

using namespace VornicNodeTests;

namespace
{
	// Puts gadgets on desktop, VR, orbit and avatar pawns and checks where each one is attached,
	// how it is posed and scaled, and whether it is shown. NodeGadgets holds the builders and a
	// shared save check; NodeHands and NodeMask derive from it and add the reference nodes from
	// which their gadgets are measured. A typical test sets the start point, makes a gadget, lets
	// a controller possess a pawn, equips the gadget and reads its base component. Possessing
	// another pawn later moves a worn gadget along, so the order of possessing and equipping
	// matters. GadgetRoom checks hiding on the replicated copies of two clients.
	testing::AssertionResult Near(const FVector& A, const FVector& B, double Tolerance = 1e-6)
	{
		if (A.Equals(B, Tolerance))
		{
			return testing::AssertionSuccess();
		}
		return testing::AssertionFailure() << "at " << A.X << ", " << A.Y << ", " << A.Z;
	}
}

// Builders shared by the gadget tests. World, Root and Data come from FNodeTest, and User() is the
// local controller that serves as the usual wearer.
class NodeGadgets : public FNodeTest
{
protected:
	// A gadget in the scene, movable, at a world location.
	template <typename T>
	T* Gadget(const TCHAR* Name, const FVector& Location, AVornicTransformNode* Parent = nullptr)
	{
		T* Node = Spawn<T>(Name);
		// A component that is not movable refuses to be moved at run time, so this comes before
		// the parent and the location.
		Node->SetNodeMobility(EComponentMobility::Movable);
		Node->SetParent_Internal(Parent ? Parent : Root, FAttachmentTransformRules::KeepWorldTransform);
		// The initial parent is where a hands gadget or mask returns when it is taken off, and
		// where a worn gadget goes during a save. It is kept apart from the current parent, which
		// changes with the wearer.
		Node->SetInitialParent(Parent ? Parent : Root);
		Node->SetActorLocation(Location);
		return Node;
	}

	// A character of class T standing at Location turned by Yaw degrees, possessed by Controller.
	template <typename T>
	T* Character(AVornicController* Controller, const FVector& Location, double Yaw = 0.0)
	{
		T* Pawn = World->GetWorld()->SpawnActor<T>();
		Pawn->GetRootComponent()->SetMobility(EComponentMobility::Movable);
		Pawn->SetActorLocationAndRotation(Location, FRotator(0, Yaw, 0));
		// A null controller leaves the pawn unpossessed, so a test can finish setting it up, for
		// example its flying or field of view, before a gadget moves to it.
		if (Controller)
		{
			// Comes last, because possession moves a worn gadget onto the pawn, which should
			// already stand at its place and yaw.
			Controller->Possess(Pawn);
		}
		return Pawn;
	}

	// A VR character with both hands and their motion controllers set up.
	AVornicVRCharacter* VRCharacter(AVornicController* Controller, const FVector& Location, bool bWithControllers = true)
	{
		// Made without a controller: the hands have to be in place before possession, since a
		// hands gadget that is already worn looks for them then.
		AVornicVRCharacter* Pawn = Character<AVornicVRCharacter>(nullptr, Location);
		for (const bool bLeft : {false, true})
		{
			AVornicVRActor* Hand = World->GetWorld()->SpawnActor<AVornicVRActor>();
			Hand->SetOwner(Pawn);
			Hand->GetRootComponent()->SetMobility(EComponentMobility::Movable);
			// 30 ahead, 20 to either side and 100 up: for a character at the origin the left hand
			// is put at (30, -20, 100) and the right one at (30, 20, 100).
			Hand->SetActorLocation(Location + FVector(30, bLeft ? -20 : 20, 100));
			// Seated as a set-up hand is.
			Hand->ResetControllersOffset();
			(bLeft ? Pawn->LeftHandController : Pawn->RightHandController) = Hand;
			// The character makes its own motion controllers; the hands here stand in for them.
			(bLeft ? Pawn->LeftMotionControllerComp : Pawn->RightMotionControllerComp) = bWithControllers ? Hand->GetRootComponent() : nullptr;
		}
		if (Controller)
		{
			Controller->Possess(Pawn);
		}
		return Pawn;
	}

	AVornicController* User() { return World->LocalController; }

	// Two saves of a worn gadget: each writes it at its place under its document parent and then
	// puts it back where it was worn.
	void ExpectSavesWriteTheDocumentPlace(AVornicTransformNode* Node, AVornicTransformNode* DocumentParent, const FVector& Place, USceneComponent* WornOn)
	{
		// Taken once, before the rounds, so a drift that builds up from save to save shows in the
		// second one.
		const FTransform Worn = Node->GetBaseComponent()->GetComponentTransform();
		// The second round starts from what the first one left behind, which catches a save that
		// restores the gadget but loses the pose it needs for the next save.
		for (int32 Round = 0; Round < 2; ++Round)
		{
			SCOPED_TRACE(Round);
			Data->PrepareGadgetsSaving(User());
			// The document would be written between the two calls, so the place is checked here,
			// relative to the document parent.
			EXPECT_EQ(Node->GetBaseComponent()->GetAttachParent(), DocumentParent->GetBaseComponent());
			EXPECT_TRUE(Near(Node->GetBaseComponent()->GetRelativeLocation(), Place, 1e-4));
			Data->FinishSavingGadgets();
			EXPECT_EQ(Node->GetBaseComponent()->GetAttachParent(), WornOn);
			EXPECT_TRUE(Node->GetBaseComponent()->GetComponentTransform().Equals(Worn, 1e-4));
		}
	}

	// A room peer as this machine sees it: a proxy controller possessing the peer's avatar, at At.
	AVornicController* RoomPeer(AVornicCollabPeerAvatar*& OutAvatar, const FVector& At = FVector::ZeroVector)
	{
		AVornicController* Proxy = World->GetWorld()->SpawnActor<AVornicController>();
		// Marked as a proxy before it possesses the avatar, so the possession already meets a
		// proxy controller.
		Proxy->SetIsCollabProxy(true);
		OutAvatar = World->GetWorld()->SpawnActor<AVornicCollabPeerAvatar>();
		OutAvatar->SetActorLocation(At);
		Proxy->Possess(OutAvatar);
		return Proxy;
	}

	// Moves an authored gadget under a group that doubles what it holds, keeping the gadget where and
	// as large as it stands: the document's groups carry scales of their own.
	void PutUnderDoublingGroup(AVornicTransformNode* Node)
	{
		AVornicTransformNode* Group = Gadget<AVornicTransformNode>(TEXT("Group"), FVector(0, 0, 0));
		// The group is doubled before the gadget goes under it. Keeping the world transform then
		// halves the gadget's relative scale: 2 x 0.5 = 1. A gadget that later loses the group,
		// but keeps the relative 0.5, shows up at half its size.
		Group->SetActorScale3D(FVector(2.0));
		Group->SetInitialGlobalTransform_Internal(Group->GetBaseComponent()->GetComponentTransform());
		Node->SetParent_Internal(Group, FAttachmentTransformRules::KeepWorldTransform);
		// The initial parent and the initial pose describe one authored place, so both are
		// recorded again after the move.
		Node->SetInitialParent(Group);
		Node->SetInitialGlobalTransform_Internal(Node->GetBaseComponent()->GetComponentTransform());
	}

	// The scene's start point and facing.
	void SetStart(const FVector& Location, const FVector& Direction)
	{
		// Has to be set before Server_OnGameStarted, where the adjacent object measures its place
		// from the start point.
		World->GameState->StartData.StartPosition = Location;
		World->GameState->StartData.StartDirection = Direction;
	}
};

// Shared rules ---------------------------------------------------------------------------------------

TEST_F(NodeGadgets, EquippingTheSameUserTwiceChangesOnlyTheHiding)
{
	AVornicDesktopCharacter* Walker = Character<AVornicDesktopCharacter>(User(), FVector(0, 0, 0));
	AVornicVRAdjacentObjectNode* Bag = Gadget<AVornicVRAdjacentObjectNode>(TEXT("Bag"), FVector(40, 0, 0));
	Bag->EquipToUser(User(), true, false);
	ASSERT_TRUE(Bag->IsEquipped());
	// A desktop wearer carries the bag on the capsule and not on the camera, so looking up or down
	// does not swing it.
	EXPECT_EQ(Bag->GetBaseComponent()->GetAttachParent(), Walker->GetCapsuleComponent());
	EXPECT_FALSE(Bag->bHideFromOtherPlayers);

	// Moved by hand after the first equip: the second one does not put it back.
	Bag->SetActorLocation(FVector(70, 5, 0));
	// Same wearer, so the place is not worked out again; only the request to hide differs from the
	// first call.
	Bag->EquipToUser(User(), true, true);
	EXPECT_TRUE(Near(Bag->GetActorLocation(), FVector(70, 5, 0)));
	EXPECT_TRUE(Bag->bHideFromOtherPlayers);
	// The id names the one player who keeps seeing the gadget; other machines compare it with that
	// of their own player.
	EXPECT_EQ(Bag->HiddenFromOtherPlayersOwnerId, User()->PlayerState->GetPlayerId());
	// The wearer's own machine still shows it.
	EXPECT_FALSE(Bag->IsSubtreeHiddenForLocalPlayer());

	// A new character carries the bag; taking it off removes the one binding there was.
	AVornicDesktopCharacter* Next = Character<AVornicDesktopCharacter>(User(), FVector(500, 0, 0));
	EXPECT_EQ(Bag->GetBaseComponent()->GetAttachParent(), Next->GetCapsuleComponent());
	EXPECT_TRUE(User()->PawnPossessedEvent.IsBoundToObject(Bag));
	Bag->UnEquip();
	EXPECT_FALSE(User()->PawnPossessedEvent.IsBoundToObject(Bag));
}

TEST_F(NodeGadgets, ASecondUserTakesTheGadgetOffTheFirst)
{
	AVornicController* First = User();
	AVornicController* Second = World->AddLocalPlayer(TEXT("?Name=Second"));
	ASSERT_NE(Second, nullptr);
	Character<AVornicDesktopCharacter>(First, FVector(0, 0, 0));
	AVornicDesktopCharacter* SecondWalker = Character<AVornicDesktopCharacter>(Second, FVector(300, 0, 0));
	AVornicVRAdjacentObjectNode* Bag = Gadget<AVornicVRAdjacentObjectNode>(TEXT("Bag"), FVector(40, 0, 0));
	Bag->EquipToUser(First, true, false);
	// There is no UnEquip in between: the second equip itself has to end the first user's wearing.
	Bag->EquipToUser(Second, true, false);
	EXPECT_EQ(Bag->GetEquippedUser(), Second);
	EXPECT_EQ(Bag->GetBaseComponent()->GetAttachParent(), SecondWalker->GetCapsuleComponent());

	// The first user's next character no longer moves the bag.
	const FVector Before = Bag->GetActorLocation();
	// If the bag were still bound to the first user's possession event, it would jump to the pawn
	// at (-900, 0, 0).
	Character<AVornicDesktopCharacter>(First, FVector(-900, 0, 0));
	EXPECT_EQ(Bag->GetBaseComponent()->GetAttachParent(), SecondWalker->GetCapsuleComponent());
	EXPECT_TRUE(Near(Bag->GetActorLocation(), Before));

	// Taking it off the one who does not wear it does nothing.
	Bag->EquipToUser(First, false, false);
	EXPECT_EQ(Bag->GetEquippedUser(), Second);
	Bag->EquipToUser(Second, false, false);
	EXPECT_FALSE(Bag->IsEquipped());
}

TEST_F(NodeGadgets, HidingNeedsAWearerWithAPlayerIdOutsideARelaySession)
{
	// A controller without a player state has no player id.
	AVornicController* Nameless = World->GetWorld()->SpawnActor<AVornicController>();
	Nameless->PlayerState = nullptr;
	AVornicVRAdjacentObjectNode* Bag = Gadget<AVornicVRAdjacentObjectNode>(TEXT("Bag"), FVector(40, 0, 0));
	Bag->EquipToUser(Nameless, true, true);
	EXPECT_TRUE(Bag->IsEquipped());
	EXPECT_FALSE(Bag->bHideFromOtherPlayers);
	// -1 stands for no owner. A hosted session needs an id to tell the wearer from everyone else,
	// so the request to hide is dropped while the equip itself stands.
	EXPECT_EQ(Bag->HiddenFromOtherPlayersOwnerId, -1);

	// Hiding for another player's id hides it here; showing to all shows it again.
	Bag->SetViewerVisibility(true, true, true);
	// The local id plus 7 is simply an id that is not the local player's, so this machine counts
	// as somebody else's.
	Bag->Clients_ApplyHiddenFromOtherPlayers(true, User()->PlayerState->GetPlayerId() + 7);
	EXPECT_TRUE(Bag->IsSubtreeHiddenForLocalPlayer());
	EXPECT_FALSE(Bag->GetBaseComponent()->GetVisibleFlag());
	Bag->SetHiddenFromOtherPlayers(false, nullptr);
	Bag->Clients_ApplyHiddenFromOtherPlayers(false, -1);
	EXPECT_TRUE(Bag->GetBaseComponent()->GetVisibleFlag());
	// A hide request without an owner changes nothing.
	Bag->SetHiddenFromOtherPlayers(true, nullptr);
	EXPECT_FALSE(Bag->bHideFromOtherPlayers);
}

TEST_F(NodeGadgets, WhoSeesAGadgetHiddenFromOthersInAHostedSessionAndInARelayRoom)
{
	AVornicController* Local = User();
	const int32 LocalId = VornicGadgetOwner::PlayerIdOf(Local);
	ASSERT_NE(LocalId, -1);
	AVornicController* Other = World->GetWorld()->SpawnActor<AVornicController>();
	AVornicController* Gone = World->GetWorld()->SpawnActor<AVornicController>();
	// A destroyed wearer is a case of its own: the pointer is not null, yet there is no player
	// behind it.
	Gone->Destroy();
	EXPECT_EQ(VornicGadgetOwner::PlayerIdOf(nullptr), -1);
	EXPECT_EQ(VornicGadgetOwner::PlayerIdOf(Gone), -1);

	struct FCase
	{
		const TCHAR* What;
		bool bRelay;
		bool bHide;
		AVornicController* Wearer;
		int32 OwnerId;
		bool bHidden;
	};
	// Hosted rows are decided by the owner id and relay rows by the wearer. Some rows hold a
	// misleading value in the other column: the hosted row with another player's id names the
	// local player as wearer and is still hidden, and the relay row worn by another player carries
	// the local id and is still hidden. A rule that read the wrong column would fail there.
	const FCase Cases[] = {
		{TEXT("not hidden from others, hosted"), false, false, Other, LocalId + 7, false},
		{TEXT("not hidden from others, relay"), true, false, nullptr, -1, false},
		{TEXT("hosted, no owner id"), false, true, nullptr, -1, false},
		{TEXT("hosted, the local player's id"), false, true, nullptr, LocalId, false},
		{TEXT("hosted, another player's id"), false, true, Local, LocalId + 7, true},
		{TEXT("relay, worn by the local player"), true, true, Local, -1, false},
		{TEXT("relay, worn by another player"), true, true, Other, LocalId, true},
		{TEXT("relay, the wearer is gone"), true, true, Gone, LocalId, true},
		{TEXT("relay, no wearer"), true, true, nullptr, -1, true},
	};
	UVornicCollabManager* Collab = UVornicCollabManager::Get(World->GameState);
	ASSERT_NE(Collab, nullptr);
	for (const FCase& Case : Cases)
	{
		// A launch ticket that is set, even a default one, is what makes this a relay session; an
		// unset one makes it a hosted session.
		Collab->CurrentLaunch = Case.bRelay ? TOptional<FVornicCollabSceneTicket>(FVornicCollabSceneTicket()) : TOptional<FVornicCollabSceneTicket>();
		// Confirms the kind of session first, so a wrong set-up is not mistaken for a wrong answer
		// of the rule.
		ASSERT_EQ(VornicGadgetOwner::IsRelaySession(World->GameState), Case.bRelay) << TCHAR_TO_UTF8(Case.What);
		EXPECT_EQ(VornicGadgetOwner::HiddenForLocalPlayer(World->GameState, Case.bHide, Case.Wearer, Case.OwnerId), Case.bHidden)
			<< TCHAR_TO_UTF8(Case.What);
	}
	// Leaves the world as an ordinary session again before it is torn down.
	Collab->CurrentLaunch.Reset();
}

// The adjacent object --------------------------------------------------------------------------------

TEST_F(NodeGadgets, TheAdjacentObjectKeepsItsPlaceRelativeToTheStartPointAndFollowsFlying)
{
	// The direction has length 2 while the expected offset stays 50, so only the heading counts
	// and its length must not scale anything.
	SetStart(FVector(100, 0, 0), FVector(2, 0, 0));
	AVornicVRAdjacentObjectNode* Bag = Gadget<AVornicVRAdjacentObjectNode>(TEXT("Bag"), FVector(150, 20, 10));
	Bag->Server_OnGameStarted();
	// The bag's place less the start point: (150 - 100, 20 - 0, 10 - 0).
	EXPECT_TRUE(Near(Bag->RelativeLocation, FVector(50, 20, 10)));

	// A walker at (1000, 0, 0) facing +Y carries the bag 50 ahead and 20 to its right.
	AVornicDesktopCharacter* Walker = Character<AVornicDesktopCharacter>(User(), FVector(1000, 0, 0), 90.0);
	Bag->EquipToUser(User(), true, false);
	// Facing +Y, the 50 ahead go to Y and the 20 to the right go to -X: (1000 - 20, 0 + 50, 10).
	EXPECT_TRUE(Near(Bag->GetActorLocation(), FVector(980, 50, 10), 1e-4));

	// Flying lifts the capsule to the eye (84.96 up) and lowers the bag by 90; landing puts both back.
	Walker->Server_SetFlyMode(true);
	// The height is 10 - 90 = -80, and with the capsule's lift of 84.96 it becomes 4.96.
	EXPECT_TRUE(Near(Bag->GetActorLocation(), FVector(980, 50, -80 + 84.96), 1e-4));
	Walker->Server_SetFlyMode(false);
	EXPECT_TRUE(Near(Bag->GetActorLocation(), FVector(980, 50, 10), 1e-4));

	// Equipped to a character that already flies, it sits 90 lower from the start.
	AVornicDesktopCharacter* Flyer = Character<AVornicDesktopCharacter>(nullptr, FVector(0, 0, 0));
	Flyer->SetFlyMode(true);
	// The bag is not equipped again. Possession alone brings it to the flyer, and it has to read
	// the flying state then, because no change of mode follows.
	User()->Possess(Flyer);
	EXPECT_EQ(Bag->GetBaseComponent()->GetAttachParent(), Flyer->GetCapsuleComponent());
	EXPECT_TRUE(Near(Bag->GetActorLocation(), FVector(50, 20, -80 + 84.96), 1e-4));
	// The walker's flying no longer concerns it.
	Walker->Server_SetFlyMode(true);
	// If it still listened to the walker, the bag would be lowered a second time here.
	EXPECT_TRUE(Near(Bag->GetActorLocation(), FVector(50, 20, -80 + 84.96), 1e-4));
}

TEST_F(NodeGadgets, ACopyOfAWornAdjacentObjectStaysWhereItWasMadeAndMovesWithTheWearer)
{
	SetStart(FVector::ZeroVector, FVector(1, 0, 0));
	AVornicVRAdjacentObjectNode* Bag = Gadget<AVornicVRAdjacentObjectNode>(TEXT("Bag"), FVector(60, 0, 0));
	Bag->Server_OnGameStarted();
	AVornicDesktopCharacter* Walker = Character<AVornicDesktopCharacter>(User(), FVector(0, 0, 0));
	Bag->EquipToUser(User(), true, false);
	// Moves the worn bag 30 sideways, so its present place differs from the one that follows from
	// RelativeLocation. The copy has to appear at the present place.
	Bag->SetActorLocation(FVector(60, 30, 0));

	AVornicVRAdjacentObjectNode* Copy = Cast<AVornicVRAdjacentObjectNode>(Bag->CopyNode(false));
	ASSERT_NE(Copy, nullptr);
	// The copy has no wearer of its own; it rides along only because it is attached to the same
	// capsule.
	EXPECT_FALSE(Copy->IsEquipped());
	EXPECT_EQ(Copy->GetBaseComponent()->GetAttachParent(), Walker->GetCapsuleComponent());
	EXPECT_TRUE(Near(Copy->GetActorLocation(), FVector(60, 30, 0), 1e-4));
	Walker->SetActorLocation(FVector(100, 0, 0));
	// The walker moved by 100, so the copy goes from 60 to 160 and keeps its 30 to the side.
	EXPECT_TRUE(Near(Copy->GetActorLocation(), FVector(160, 30, 0), 1e-4));
	// The stored offset is taken over from the original and not worked out from the place moved by
	// hand.
	EXPECT_TRUE(Near(Copy->RelativeLocation, Bag->RelativeLocation));
}

TEST_F(NodeGadgets, AVRWearerWhoGrabsAndReleasesTheAdjacentObjectTakesItOff)
{
	SetStart(FVector::ZeroVector, FVector(1, 0, 0));
	AVornicVRAdjacentObjectNode* Bag = Gadget<AVornicVRAdjacentObjectNode>(TEXT("Bag"), FVector(60, 0, 0));
	Bag->Server_OnGameStarted();
	AVornicVRCharacter* Player = VRCharacter(User(), FVector(0, 0, 0));
	Bag->EquipToUser(User(), true, false);
	// A VR wearer carries it on the camera's spring arm, where a desktop wearer uses the capsule.
	EXPECT_EQ(Bag->GetBaseComponent()->GetAttachParent(), Player->CameraSpringArmComponent);

	Bag->SetActorLocation(FVector(5, 5, 5));
	// Raises the release event directly, with the wearer as the one who lets go, in place of a
	// real grab.
	Bag->OnNodeReleased.Broadcast(Bag, User());
	EXPECT_FALSE(Bag->IsEquipped());
	// The release point wins over any remembered place.
	EXPECT_TRUE(Near(Bag->GetActorLocation(), FVector(5, 5, 5)));
	// It stays visible where it was released.
	EXPECT_TRUE(Bag->IsNodeVisible());
}

TEST_F(NodeGadgets, AroundASaveAWornAdjacentObjectGoesToItsDocumentPlaceAndBack)
{
	SetStart(FVector::ZeroVector, FVector(1, 0, 0));
	AVornicVRAdjacentObjectNode* Bag = Gadget<AVornicVRAdjacentObjectNode>(TEXT("Bag"), FVector(60, 0, 0));
	Bag->Server_OnGameStarted();
	AVornicDesktopCharacter* Walker = Character<AVornicDesktopCharacter>(User(), FVector(300, 0, 0));
	Bag->EquipToUser(User(), true, false);
	// The save works on the gadgets registered with the scene data, so the bag has to be in its
	// list.
	Data->AddAdjNode(Bag);
	Data->PrepareGadgetsSaving(User());
	EXPECT_EQ(Bag->GetBaseComponent()->GetAttachParent(), Root->GetBaseComponent());
	Data->FinishSavingGadgets();
	EXPECT_EQ(Bag->GetBaseComponent()->GetAttachParent(), Walker->GetCapsuleComponent());
	// The wearer's 300 plus the bag's offset of 60 from the start point.
	EXPECT_TRUE(Near(Bag->GetActorLocation(), FVector(360, 0, 0), 1e-4));

	// Not worn, it is put back where it stood and no longer equips at scene start.
	Bag->UnEquip();
	// Switched on so that finding it off after the prepare call shows that the save cleared it.
	Bag->SetEquipOnSceneStart(true);
	Bag->SetActorLocation(FVector(7, 8, 9));
	Data->PrepareGadgetsSaving(User());
	EXPECT_FALSE(Bag->GetEquipOnSceneStart());
	// Moved between the two calls, so the finishing one has something to put back.
	Bag->SetActorLocation(FVector(0, 0, 0));
	Data->FinishSavingGadgets();
	EXPECT_TRUE(Near(Bag->GetActorLocation(), FVector(7, 8, 9), 1e-4));
}

TEST_F(NodeGadgets, TheWornObjectOverlapsInsteadOfPushing)
{
	AVornicVRAdjacentObjectNode* Bag = Gadget<AVornicVRAdjacentObjectNode>(TEXT("Bag"), FVector::ZeroVector);
	AVornic3DObjectNode* Strap = Gadget<AVornic3DObjectNode>(TEXT("Strap"), FVector::ZeroVector, Bag);
	// Nobody wears the bag here: the responses are changed on load, and they have to reach the
	// mesh of a node below the gadget.
	Bag->FinalizeLoad();
	EXPECT_EQ(Strap->GetStaticMeshComponent()->GetCollisionResponseToChannel(ECC_Pawn), ECR_Overlap);
	EXPECT_EQ(Strap->GetStaticMeshComponent()->GetCollisionResponseToChannel(ECC_WorldStatic), ECR_Overlap);
	EXPECT_EQ(Strap->GetStaticMeshComponent()->GetCollisionResponseToChannel(ECC_WorldDynamic), ECR_Overlap);
}

TEST_F(NodeGadgets, AnAvatarCarriesTheAdjacentObjectOnItsYawPivotAlsoAfterASave)
{
	SetStart(FVector::ZeroVector, FVector(1, 0, 0));
	AVornicVRAdjacentObjectNode* Bag = Gadget<AVornicVRAdjacentObjectNode>(TEXT("Bag"), FVector(60, 0, 100));
	Bag->Server_OnGameStarted();
	AVornicCollabPeerAvatar* Avatar = nullptr;
	AVornicController* Proxy = RoomPeer(Avatar, FVector(0, 500, 0));
	Bag->EquipToUser(Proxy, true, false);
	EXPECT_EQ(Bag->GetBaseComponent()->GetAttachParent(), Avatar->YawPivot);
	// X and Y are the avatar's place plus the offset. The height is 100 - 84.96 = 15.04, lower by
	// the same amount that flying lifts a desktop capsule.
	EXPECT_TRUE(Near(Bag->GetActorLocation(), FVector(60, 500, 100 - 84.96), 1e-4));
	// 99 would come back if the avatar had no slot for the bag, so -1 is a real slot value here
	// and not a missing one.
	EXPECT_EQ(Avatar->GetGadgetSlot(Bag).Get(99), -1);

	// Around a save it goes to its document parent and back onto the avatar, which carries it on.
	Data->AddAdjNode(Bag);
	const FTransform Worn = Bag->GetBaseComponent()->GetComponentTransform();
	Data->PrepareGadgetsSaving(User());
	EXPECT_EQ(Bag->GetBaseComponent()->GetAttachParent(), Root->GetBaseComponent());
	Data->FinishSavingGadgets();
	EXPECT_EQ(Bag->GetBaseComponent()->GetAttachParent(), Avatar->YawPivot);
	EXPECT_TRUE(Bag->GetBaseComponent()->GetComponentTransform().Equals(Worn, 1e-4));
	EXPECT_TRUE(Bag->IsEquipped());
	// The right place alone could be chance; moving the avatar shows that the bag is still carried
	// after the save.
	Avatar->SetActorLocation(FVector(0, 800, 0));
	EXPECT_TRUE(Near(Bag->GetActorLocation(), FVector(60, 800, 100 - 84.96), 1e-4));

	Bag->UnEquip();
	EXPECT_FALSE(Avatar->GetGadgetSlot(Bag).IsSet());
}

// The hands ---------------------------------------------------------------------------------------------

class NodeHands : public NodeGadgets
{
protected:
	// A hands gadget with one mesh part below it, and the authored reference hands.
	AVornicVRHandsNode* Hands(AVornicVRHandsNode::enumHandSide Side)
	{
		AVornicVRHandsNode* Node = Gadget<AVornicVRHandsNode>(TEXT("Glove"), FVector(0, 0, 100));
		Node->SetHandSide(Side);
		Part = Gadget<AVornic3DObjectNode>(TEXT("Finger"), FVector(0, 0, 100), Node);
		// A mesh part has geometry: its collision box is made around it.
		Part->SetGeometryWithoutUpdate(0, VornicPlayTests::MakeBoxGeometry(FVector(-1), FVector(1)));
		for (const bool bLeft : {false, true})
		{
			AVornicTransformNode* Reference = Gadget<AVornicTransformNode>(bLeft ? TEXT("LeftRef") : TEXT("RightRef"), FVector(0, 0, 100));
			// Both references are set whichever side the gadget is for. They stand exactly where
			// the gadget stands, so the offset between them is zero and the glove lands on the
			// hand's pointing direction itself.
			bLeft ? Data->SetViewerStartLeftHand(Reference) : Data->SetViewerStartRightHand(Reference);
		}
		// Loading comes last, when the part, its geometry and the reference hands are all there
		// for the gadget to use.
		Node->FinalizeLoad();
		return Node;
	}
	// A grabbable node that the mesh part starts to overlap.
	AVornicTransformNode* TouchPart()
	{
		AVornicTransformNode* Cup = Gadget<AVornicTransformNode>(TEXT("Cup"), FVector(0, 0, 100));
		UVornicGlobalRpcCaller::SetNodeGrabbable(Cup, true);
		UPrimitiveComponent* Collision = Part->GetCollisionComponent();
		const FHitResult None;
		// Raises the event itself and moves no bodies, so the outcome depends only on what is
		// bound to the part's collision.
		Collision->OnComponentBeginOverlap.Broadcast(Collision, Cup, nullptr, 0, false, None);
		return Cup;
	}
	// Whether the character's hand of that id may grab the node.
	static bool CanGrab(const AVornicVRCharacter* Player, int32 Id, AVornicTransformNode* Node)
	{
		const FVornicOverlapData* Record = Player->InteractionHandler->GetOverlapData(Id);
		// A hand without an overlap record has nothing to grab, so a missing record counts as no.
		return Record && Record->GripNodes.Contains(TWeakObjectPtr<AVornicTransformNode>(Node));
	}
	// Set by Hands(), which therefore has to run before TouchPart(); a further call of Hands()
	// replaces it.
	AVornic3DObjectNode* Part = nullptr;
};

TEST_F(NodeHands, ALeftHandsGadgetSitsOnTheLeftHandWithTheLeftHandChannel)
{
	AVornicVRHandsNode* Glove = Hands(AVornicVRHandsNode::Left);
	// Hidden from the load until a hand carries it.
	EXPECT_FALSE(Glove->IsNodeVisible());
	EXPECT_EQ(Glove->GetHandSide(), FString(TEXT("Left")));
	AVornicVRCharacter* Player = VRCharacter(User(), FVector(0, 0, 0));
	Glove->EquipToUser(User(), true, false);

	EXPECT_EQ(Glove->GetEquippedActor(), Player->LeftHandController);
	EXPECT_EQ(Glove->GetBaseComponent()->GetAttachParent(), Player->LeftHandController->GetRootComponent());
	EXPECT_TRUE(Glove->IsNodeVisible());
	EXPECT_TRUE(Glove->IsHandOffsetCaptured());
	// The reference hand's centre sits on the hand's pointing direction.
	EXPECT_TRUE(Near(Glove->GetActorLocation(), Player->LeftHandController->ArcDirection->GetComponentLocation(), 1e-4));
	EXPECT_EQ(Player->LeftHandController->GetHandNode(), Glove);
	// The glove takes the place of the controller mesh on its own hand only.
	EXPECT_FALSE(Player->LeftHandController->IsControllerMeshShown());
	EXPECT_TRUE(Player->RightHandController->IsControllerMeshShown());

	UPrimitiveComponent* Collision = Part->GetCollisionComponent();
	ASSERT_NE(Collision, nullptr);
	EXPECT_EQ(Collision->GetCollisionObjectType(), ECC_GameTraceChannel5);
	// The number is pinned besides the name: game channel 5 is 18 in the engine's channel enum and
	// game channel 3 is 16. A left part ignores its own channel and overlaps the right hand's.
	EXPECT_EQ(int32(Collision->GetCollisionObjectType()), 18);
	EXPECT_EQ(Collision->GetCollisionResponseToChannel(ECC_GameTraceChannel5), ECR_Ignore);
	EXPECT_EQ(Collision->GetCollisionResponseToChannel(ECC_GameTraceChannel3), ECR_Overlap);
	// The part sits on the hand, so the hand has to ignore it or it would meet its own glove.
	EXPECT_TRUE(Player->LeftHandController->GetIgnoredActors().Contains(TWeakObjectPtr<AActor>(Part)));

	// The part touches for the left hand: a grabbable node it overlaps is the left hand's to grab.
	AVornicTransformNode* Cup = TouchPart();
	EXPECT_TRUE(CanGrab(Player, AVornicVRCharacter::LeftHandId, Cup));
	EXPECT_FALSE(CanGrab(Player, AVornicVRCharacter::RightHandId, Cup));
	// Ending the overlap has to withdraw the cup again, or it would stay grabbable after the hand
	// has left it.
	Collision->OnComponentEndOverlap.Broadcast(Collision, Cup, nullptr, 0);
	EXPECT_FALSE(CanGrab(Player, AVornicVRCharacter::LeftHandId, Cup));

	// Taking it off: back at the initial parent, hidden, the controller mesh shown again and the
	// overlap no longer forwarded.
	Glove->UnEquip();
	EXPECT_FALSE(Glove->IsNodeVisible());
	EXPECT_TRUE(Player->LeftHandController->IsControllerMeshShown());
	EXPECT_FALSE(Collision->OnComponentBeginOverlap.IsAlreadyBound(Glove, &AVornicVRHandsNode::OnHandOverlapBegin));
	// A new cup, so the answer cannot come from a record made for the first one.
	Cup = TouchPart();
	EXPECT_FALSE(CanGrab(Player, AVornicVRCharacter::LeftHandId, Cup));
}

TEST_F(NodeHands, ARightHandsGadgetUsesTheRightHandChannel)
{
	AVornicVRHandsNode* Glove = Hands(AVornicVRHandsNode::Right);
	EXPECT_EQ(Glove->GetHandSide(), FString(TEXT("Right")));
	AVornicVRCharacter* Player = VRCharacter(User(), FVector(0, 0, 0));
	Glove->EquipToUser(User(), true, false);
	EXPECT_EQ(Glove->GetEquippedActor(), Player->RightHandController);
	// 16 is ECC_GameTraceChannel3, the channel a left part overlaps; with the overlap checked
	// next, the two gloves meet each other from both sides.
	EXPECT_EQ(int32(Part->GetCollisionComponent()->GetCollisionObjectType()), 16);
	EXPECT_EQ(Part->GetCollisionComponent()->GetCollisionResponseToChannel(ECC_GameTraceChannel5), ECR_Overlap);
	AVornicTransformNode* Cup = TouchPart();
	EXPECT_TRUE(CanGrab(Player, AVornicVRCharacter::RightHandId, Cup));
	EXPECT_FALSE(CanGrab(Player, AVornicVRCharacter::LeftHandId, Cup));
}

TEST_F(NodeHands, WithoutAMotionControllerTheGadgetStaysHiddenAndUnattached)
{
	AVornicVRHandsNode* Glove = Hands(AVornicVRHandsNode::Right);
	// The hand actors exist but both motion controllers are null, so the missing controller alone
	// keeps the gadget off.
	VRCharacter(User(), FVector(0, 0, 0), false);
	Glove->EquipToUser(User(), true, false);
	// Being worn and being shown are separate: the user counts as the wearer although nothing is
	// attached to the hand.
	EXPECT_TRUE(Glove->IsEquipped());
	EXPECT_FALSE(Glove->IsNodeVisible());
	EXPECT_EQ(Glove->GetBaseComponent()->GetAttachParent(), Root->GetBaseComponent());
}

TEST_F(NodeHands, ALaterCharacterReusesTheOffsetOfTheFirstEquip)
{
	AVornicVRHandsNode* Glove = Hands(AVornicVRHandsNode::Right);
	VRCharacter(User(), FVector(0, 0, 0));
	Glove->EquipToUser(User(), true, false);
	// Taken relative to the hand, so it can be compared on another character that stands somewhere
	// else.
	const FTransform Captured = Glove->GetBaseComponent()->GetRelativeTransform();

	// The reference hand moves; the next character does not look at it again.
	Data->GetViewerStartRightHand()->SetActorLocation(FVector(400, 400, 400));
	AVornicVRCharacter* Next = VRCharacter(User(), FVector(1000, 0, 0));
	EXPECT_EQ(Glove->GetBaseComponent()->GetAttachParent(), Next->RightHandController->GetRootComponent());
	EXPECT_TRUE(Glove->GetBaseComponent()->GetRelativeTransform().Equals(Captured, 1e-6));
}

TEST_F(NodeHands, HandsPutOnAgainAfterTakingThemOffKeepTheirSize)
{
	AVornicVRHandsNode* Glove = Hands(AVornicVRHandsNode::Right);
	// The glove now has a relative scale of 0.5 under a group of scale 2, so its relative and its
	// world size differ.
	PutUnderDoublingGroup(Glove);
	const FVector Authored = Glove->GetBaseComponent()->GetComponentScale();
	AVornicVRCharacter* Player = VRCharacter(User(), FVector(0, 0, 0));
	Glove->EquipToUser(User(), true, false);
	const FVector Worn = Glove->GetBaseComponent()->GetComponentScale();
	EXPECT_TRUE(Near(Worn, Authored, 1e-6));
	Glove->UnEquip();
	// The glove starts from under the group again. Taking over its relative 0.5 as it is would
	// halve it on the hand, so the world size has to match that of the first time.
	Glove->EquipToUser(User(), true, false);
	EXPECT_EQ(Glove->GetBaseComponent()->GetAttachParent(), Player->RightHandController->GetRootComponent());
	EXPECT_TRUE(Near(Glove->GetBaseComponent()->GetComponentScale(), Worn, 1e-6));
}

TEST_F(NodeHands, ADesktopWearerLeavesTheHandsHiddenWhereTheyAre)
{
	AVornicVRHandsNode* Glove = Hands(AVornicVRHandsNode::Right);
	Character<AVornicDesktopCharacter>(User(), FVector(0, 0, 0));
	// A desktop character has no hand to carry the glove, so equipping changes neither its
	// visibility nor its place.
	Glove->EquipToUser(User(), true, false);
	EXPECT_FALSE(Glove->IsNodeVisible());
	EXPECT_TRUE(Near(Glove->GetActorLocation(), FVector(0, 0, 100)));
}

TEST_F(NodeHands, AnAvatarsHandsAreHiddenAndTakenOffWhenUnequipped)
{
	AVornicVRHandsNode* Glove = Hands(AVornicVRHandsNode::Left);
	AVornicCollabPeerAvatar* Avatar = nullptr;
	AVornicController* Proxy = RoomPeer(Avatar);
	Glove->EquipToUser(Proxy, true, false);
	EXPECT_EQ(Glove->GetBaseComponent()->GetAttachParent(), Avatar->LeftController);
	// The slot tells where the avatar wears it: 1 for this left glove, where the bag and the mask
	// have -1. 99 would mean that there is no slot.
	EXPECT_EQ(Avatar->GetGadgetSlot(Glove).Get(99), 1);
	EXPECT_TRUE(Glove->IsNodeVisible());
	Glove->UnEquip();
	EXPECT_FALSE(Avatar->GetGadgetSlot(Glove).IsSet());
	EXPECT_FALSE(Glove->IsNodeVisible());
}

TEST_F(NodeHands, ACopyOfAHandsGadgetIsAPlainNode)
{
	AVornicVRHandsNode* Glove = Hands(AVornicVRHandsNode::Left);
	AVornicTransformNode* Copy = Glove->CopyNode(false);
	ASSERT_NE(Copy, nullptr);
	// Compares the exact class, because a hands node would also pass a cast to its base class.
	EXPECT_EQ(Copy->GetClass(), AVornicTransformNode::StaticClass());
}

TEST_F(NodeHands, SceneStartEquipsAfterOneSecond)
{
	AVornicVRHandsNode* Glove = Hands(AVornicVRHandsNode::Right);
	Glove->SetEquipOnSceneStart(true);
	VRCharacter(User(), FVector(0, 0, 0));
	Glove->Server_OnGameStarted();
	// 0.9 s falls short of the delay and 0.9 + 0.2 = 1.1 s is past it. The margin on both sides
	// absorbs the length of a frame.
	World->TickFor(0.9f);
	EXPECT_FALSE(Glove->IsEquipped());
	World->TickFor(0.2f);
	EXPECT_TRUE(Glove->IsEquipped());
	EXPECT_TRUE(Glove->IsNodeVisible());
}

TEST_F(NodeHands, TheReferenceHandIsTurnedOntoThePointingDirection)
{
	AVornicVRHandsNode* Glove = Hands(AVornicVRHandsNode::Right);
	Glove->SetActorLocation(FVector(10, 0, 100));
	// The reference faces +Y; its palm puts the centre of its bounds 20 above its own origin.
	AVornicTransformNode* Reference = Data->GetViewerStartRightHand();
	Reference->SetActorRotation(FRotator(0, 90, 0));
	AVornic3DObjectNode* Palm = Gadget<AVornic3DObjectNode>(TEXT("Palm"), FVector(0, 0, 120), Reference);
	// The palm needs geometry to have bounds. The assertion that follows makes sure that the
	// centre is at height 120 before the expected pose is built on it.
	MakeSolidBox(Palm);
	ASSERT_TRUE(Near(Reference->GetVisualCentre(), FVector(0, 0, 120), 1e-3));
	AVornicVRCharacter* Player = VRCharacter(User(), FVector(0, 0, 0));
	Glove->EquipToUser(User(), true, false);

	// The pivot stands at (0, 0, 120) facing -Y: the glove is 10 to its left and 20 below it,
	// turned 90 degrees from it. Snapped to the pointing direction, that pose is kept there.
	const UArrowComponent* Arc = Player->RightHandController->ArcDirection;
	const FTransform OnArc = Glove->GetBaseComponent()->GetComponentTransform().GetRelativeTransform(
		FTransform(Arc->GetComponentQuat(), Arc->GetComponentLocation()));
	// From the pivot the glove is at (10, 0, -20) in world axes. The pivot's yaw is -90, so its
	// own Y axis is world +X and the offset reads (0, 10, -20) in its frame, while the glove's yaw
	// of 0 reads as +90.
	EXPECT_TRUE(Near(OnArc.GetLocation(), FVector(0, 10, -20), 1e-4));
	EXPECT_TRUE(OnArc.Rotator().Equals(FRotator(0, 90, 0), 1e-3)) << TCHAR_TO_UTF8(*OnArc.Rotator().ToString());
	EXPECT_EQ(Glove->GetBaseComponent()->GetAttachParent(), Player->RightHandController->GetRootComponent());
	// The offset kept for later characters is the pose relative to the hand the glove is attached
	// to, not to the pointing direction.
	EXPECT_TRUE(Near(Glove->VRActorRelativeLocation, Glove->GetBaseComponent()->GetRelativeLocation()));
}

TEST_F(NodeHands, AroundASaveTheHandsGoToTheirDocumentPlaceAndBackOnlyWhenWorn)
{
	AVornicVRHandsNode* Glove = Hands(AVornicVRHandsNode::Right);
	// A parent away from the origin shows a gadget that loses it.
	AVornicTransformNode* Shelf = Gadget<AVornicTransformNode>(TEXT("Shelf"), FVector(500, 0, 0));
	// Keeping the relative transform carries the glove along with the shelf, from (0, 0, 100) to
	// (500, 0, 100).
	Glove->SetParent_Internal(Shelf, FAttachmentTransformRules::KeepRelativeTransform);
	Glove->SetInitialParent(Shelf);
	Data->AddHandNode(Glove);
	Glove->Server_OnGameStarted();
	auto Save = [&] {
		Data->PrepareGadgetsSaving(User());
		Data->FinishSavingGadgets();
	};

	// Not worn yet: the save must leave it on the shelf. Losing that parent would show as a
	// missing 500 in X.
	Save();
	EXPECT_EQ(Glove->GetBaseComponent()->GetAttachParent(), Shelf->GetBaseComponent());
	EXPECT_TRUE(Near(Glove->GetActorLocation(), FVector(500, 0, 100), 1e-4));

	// Worn, every save writes the creation pose and puts the gadget back on the hand.
	AVornicVRCharacter* Player = VRCharacter(User(), FVector(0, 0, 0));
	Glove->EquipToUser(User(), true, false);
	// The expected place is relative to the shelf, so it has no 500 in it.
	ExpectSavesWriteTheDocumentPlace(Glove, Shelf, FVector(0, 0, 100), Player->RightHandController->GetRootComponent());

	// Taken off, a save leaves it at its initial parent, not on the former wearer's controller.
	Glove->UnEquip();
	// Read and not assumed: what counts is that the save does not move it from wherever taking it
	// off has put it.
	const FVector Off = Glove->GetActorLocation();
	Save();
	EXPECT_EQ(Glove->GetBaseComponent()->GetAttachParent(), Shelf->GetBaseComponent());
	EXPECT_TRUE(Near(Glove->GetActorLocation(), Off, 1e-4));
}

// The mask ------------------------------------------------------------------------------------------------

class NodeMask : public NodeGadgets
{
protected:
	// A mask 100 in front of the start eye, 10 to the side and 5 up; the eye stands at the height of
	// the reference plane's centre.
	AVornicVRMaskNode* Mask()
	{
		// The start point and the plane come before the visor, because the eye follows from them:
		// X and Y from the start, the height of 160 from the plane's centre. The visor at (100,
		// 10, 165) is then (100, 10, 5) from the eye, the offset the tests expect.
		SetStart(FVector(0, 0, 0), FVector(1, 0, 0));
		AVornicTransformNode* Plane = Spawn<AVornic3DObjectNode>(TEXT("Plane"));
		Plane->SetNodeMobility(EComponentMobility::Movable);
		Plane->SetActorLocation(FVector(0, 0, 160));
		Data->SetViewerStartReferencePlane(Plane);
		AVornicVRMaskNode* Node = Gadget<AVornicVRMaskNode>(TEXT("Visor"), FVector(100, 10, 165));
		Node->FinalizeLoad();
		return Node;
	}
};

TEST_F(NodeMask, TheFieldOfViewFactorFollowsTheHalfAngleTangents)
{
	// The tangent of half the first angle over that of half the second: tan 45 / tan 30 = 1 /
	// 0.577, about 1.732.
	EXPECT_NEAR(AVornicVRMaskNode::FovFactor(90, 60), FMath::Tan(FMath::DegreesToRadians(45.0)) / FMath::Tan(FMath::DegreesToRadians(30.0)), 1e-12);
	EXPECT_DOUBLE_EQ(AVornicVRMaskNode::FovFactor(60, 60), 1.0);
	// An angle of 0 on either side gives factor 1, so there is neither a division by zero nor a
	// mask shrunk to nothing.
	EXPECT_DOUBLE_EQ(AVornicVRMaskNode::FovFactor(90, 0), 1.0);
	EXPECT_DOUBLE_EQ(AVornicVRMaskNode::FovFactor(0, 60), 1.0);
	// The tangent grows without bound towards 180 degrees. 179 giving the same result as 170 shows
	// that wide angles are capped.
	EXPECT_DOUBLE_EQ(AVornicVRMaskNode::FovFactor(179, 60), AVornicVRMaskNode::FovFactor(170, 60));
}

TEST_F(NodeMask, TheFirstPlacementKeepsThePoseRelativeToTheStartEye)
{
	AVornicVRMaskNode* Visor = Mask();
	EXPECT_FALSE(Visor->IsNodeVisible());
	AVornicDesktopCharacter* Walker = Character<AVornicDesktopCharacter>(User(), FVector(500, 0, 0), 90.0);
	Walker->CameraComponent->SetFieldOfView(60.0f);
	// Taken before the equip, since placing the mask relative to the start eye must not move the
	// wearer's camera.
	const FTransform CameraBefore = Walker->CameraComponent->GetComponentTransform();
	Visor->EquipToUser(User(), true, false);
	EXPECT_TRUE(Visor->IsNodeVisible());
	EXPECT_EQ(Visor->GetBaseComponent()->GetAttachParent(), Walker->CameraComponent);
	// The walker stands at X 500 and is turned by 90 degrees, yet the offset is the one from the
	// start eye: it is relative to the camera.
	EXPECT_TRUE(Near(Visor->GetBaseComponent()->GetRelativeLocation(), FVector(100, 10, 5), 1e-4));
	EXPECT_TRUE(Visor->bRelativeFromEyeReady);
	// The field of view in use at the first placement is kept with the pose; later cameras are
	// compared with it.
	EXPECT_FLOAT_EQ(Visor->CharacterRelativeFov, 60.0f);
	EXPECT_TRUE(Walker->CameraComponent->GetComponentTransform().Equals(CameraBefore, 1e-9));
}

TEST_F(NodeMask, AnOrbitCameraScalesSidewaysOffsetsAndSizeButNotDepth)
{
	AVornicVRMaskNode* Visor = Mask();
	AVornicDesktopCharacter* Walker = Character<AVornicDesktopCharacter>(User(), FVector(0, 0, 0));
	Walker->CameraComponent->SetFieldOfView(60.0f);
	Visor->EquipToUser(User(), true, false);

	AVornicMechanicalCharacter* Orbit = Character<AVornicMechanicalCharacter>(nullptr, FVector(0, 0, 0));
	ASSERT_NE(Orbit->GetMechanicalCamera(), nullptr);
	// Set before possession, because the mask is placed on the orbit camera, with its field of
	// view, as soon as the pawn is possessed.
	Orbit->GetMechanicalCamera()->SetFieldOfView(90.0f);
	User()->Possess(Orbit);
	const double K = FMath::Tan(FMath::DegreesToRadians(45.0)) / FMath::Tan(FMath::DegreesToRadians(30.0));
	EXPECT_EQ(Visor->GetBaseComponent()->GetAttachParent(), Orbit->GetMechanicalCamera());
	// With K about 1.732, the 10 to the side become 17.32 and the 5 up become 8.66, so the mask
	// keeps its share of the wider view. The depth of 100 stays.
	EXPECT_TRUE(Near(Visor->GetBaseComponent()->GetRelativeLocation(), FVector(100, 10 * K, 5 * K), 1e-4));
	EXPECT_TRUE(Near(Visor->GetBaseComponent()->GetRelativeScale3D(), FVector(K), 1e-5));

	// The same field of view keeps the offsets.
	Orbit->GetMechanicalCamera()->SetFieldOfView(60.0f);
	// 60 against the captured 60 gives factor 1. The mask comes from offsets already scaled by
	// 1.732, so this also shows that the factor is applied to the captured pose and not to the
	// present one.
	Visor->EquipToMechanical(Orbit);
	EXPECT_TRUE(Near(Visor->GetBaseComponent()->GetRelativeLocation(), FVector(100, 10, 5), 1e-4));
	EXPECT_TRUE(Near(Visor->GetBaseComponent()->GetRelativeScale3D(), FVector(1), 1e-5));

	// Back on a desktop camera the uncompensated size returns.
	Orbit->GetMechanicalCamera()->SetFieldOfView(90.0f);
	// Scales the mask up once more, so the return to the desktop camera has a compensation to
	// undo.
	Visor->EquipToMechanical(Orbit);
	User()->Possess(Walker);
	EXPECT_EQ(Visor->GetBaseComponent()->GetAttachParent(), Walker->CameraComponent);
	EXPECT_TRUE(Near(Visor->GetBaseComponent()->GetRelativeScale3D(), FVector(1), 1e-5));
	EXPECT_FLOAT_EQ(Visor->AppliedFovScale, 1.0f);
}

TEST_F(NodeMask, APoseFromTheStartEyeGetsNoCompensation)
{
	AVornicVRMaskNode* Visor = Mask();
	// Equipped before the orbit pawn exists and without a desktop character, so no camera's field
	// of view is captured with the pose.
	Visor->EquipToUser(User(), true, false);
	AVornicMechanicalCharacter* Orbit = Character<AVornicMechanicalCharacter>(User(), FVector(0, 0, 0));
	Orbit->GetMechanicalCamera()->SetFieldOfView(120.0f);
	Visor->EquipToMechanical(Orbit);
	// 0 means that no field of view came with the pose. FovFactor answers 1 for it, so even 120
	// degrees leave the offsets alone.
	EXPECT_FLOAT_EQ(Visor->CharacterRelativeFov, 0.0f);
	EXPECT_TRUE(Near(Visor->GetBaseComponent()->GetRelativeLocation(), FVector(100, 10, 5), 1e-4));
	EXPECT_TRUE(Visor->IsNodeVisible());
}

TEST_F(NodeMask, AnUnsuitablePawnLeavesTheMaskHiddenAndUnequippingPutsItBack)
{
	AVornicVRMaskNode* Visor = Mask();
	Character<AVornicCommonCharacter>(User(), FVector(0, 0, 0));
	Visor->EquipToUser(User(), true, false);
	EXPECT_TRUE(Visor->IsEquipped());
	EXPECT_FALSE(Visor->IsNodeVisible());

	// There is no second EquipToUser: the user already counts as the wearer, and possessing a
	// suitable pawn puts the mask before its camera.
	AVornicDesktopCharacter* Walker = Character<AVornicDesktopCharacter>(User(), FVector(0, 0, 0));
	EXPECT_EQ(Visor->GetBaseComponent()->GetAttachParent(), Walker->CameraComponent);
	EXPECT_TRUE(Visor->IsNodeVisible());
	Visor->UnEquip();
	EXPECT_FALSE(Visor->IsNodeVisible());
	EXPECT_EQ(Visor->GetBaseComponent()->GetAttachParent(), Root->GetBaseComponent());
	// The former wearer's next character does not bring it back.
	Character<AVornicDesktopCharacter>(User(), FVector(0, 0, 0));
	EXPECT_FALSE(Visor->IsNodeVisible());
	EXPECT_EQ(Visor->GetBaseComponent()->GetAttachParent(), Root->GetBaseComponent());
}

TEST_F(NodeMask, AMaskPutOnAgainAfterTakingItOffKeepsItsSizeOnEveryCamera)
{
	AVornicVRMaskNode* Visor = Mask();
	PutUnderDoublingGroup(Visor);
	const FVector Authored = Visor->GetBaseComponent()->GetComponentScale();
	AVornicDesktopCharacter* Walker = Character<AVornicDesktopCharacter>(User(), FVector(0, 0, 0));
	Visor->EquipToUser(User(), true, false);
	// World scales are compared, since the relative scale under the group is only half of the
	// authored size.
	EXPECT_TRUE(Near(Visor->GetBaseComponent()->GetComponentScale(), Authored, 1e-6));
	Visor->UnEquip();
	Visor->EquipToUser(User(), true, false);
	EXPECT_EQ(Visor->GetBaseComponent()->GetAttachParent(), Walker->CameraComponent);
	EXPECT_TRUE(Near(Visor->GetBaseComponent()->GetComponentScale(), Authored, 1e-6));

	// An orbit camera of the captured field of view, and a room peer's head, each after taking it off.
	AVornicMechanicalCharacter* Orbit = Character<AVornicMechanicalCharacter>(nullptr, FVector(0, 0, 0));
	ASSERT_NE(Orbit->GetMechanicalCamera(), nullptr);
	// The captured angle gives factor 1, so the size can be compared directly with the authored
	// one.
	Orbit->GetMechanicalCamera()->SetFieldOfView(Visor->CharacterRelativeFov);
	Visor->UnEquip();
	Visor->EquipToMechanical(Orbit);
	// Checked before the size, because a mask still under its group would have the authored size
	// as well.
	ASSERT_EQ(Visor->GetBaseComponent()->GetAttachParent(), Orbit->GetMechanicalCamera());
	EXPECT_TRUE(Near(Visor->GetBaseComponent()->GetComponentScale(), Authored, 1e-6));
	Visor->UnEquip();
	AVornicCollabPeerAvatar* Avatar = nullptr;
	AVornicController* Proxy = RoomPeer(Avatar);
	Visor->EquipToUser(Proxy, true, false);
	// The head of a peer is the third kind of carrier; taking the mask off before must not leave a
	// trace of the group's scale here either.
	ASSERT_EQ(Visor->GetBaseComponent()->GetAttachParent(), Avatar->HeadPivot);
	EXPECT_TRUE(Near(Visor->GetBaseComponent()->GetComponentScale(), Authored, 1e-6));
}

TEST_F(NodeMask, ACopyOfAWornMaskTakesOverItsPoseAndSitsBeforeTheSameEyes)
{
	AVornicVRMaskNode* Visor = Mask();
	AVornicDesktopCharacter* Walker = Character<AVornicDesktopCharacter>(User(), FVector(0, 0, 0));
	Walker->CameraComponent->SetFieldOfView(60.0f);
	Visor->EquipToUser(User(), true, true);

	AVornicVRMaskNode* Copy = Cast<AVornicVRMaskNode>(Visor->CopyNode(false));
	ASSERT_NE(Copy, nullptr);
	EXPECT_FALSE(Copy->IsEquipped());
	// Shown although nobody wears the copy itself: it takes over the attachment to the wearer's
	// camera.
	EXPECT_TRUE(Copy->IsNodeVisible());
	EXPECT_EQ(Copy->GetBaseComponent()->GetAttachParent(), Walker->CameraComponent);
	EXPECT_TRUE(Near(Copy->GetBaseComponent()->GetRelativeLocation(), FVector(100, 10, 5), 1e-4));
	// The copy has its pose from the eye ready without having been equipped, so it does not
	// measure it anew from where it was made.
	EXPECT_TRUE(Copy->bRelativeFromEyeReady);
	EXPECT_TRUE(Copy->bHideFromOtherPlayers);
	EXPECT_EQ(Copy->HiddenFromOtherPlayersOwnerId, Visor->HiddenFromOtherPlayersOwnerId);

	// On an orbit camera the copy is compensated as the original is.
	AVornicMechanicalCharacter* Orbit = Character<AVornicMechanicalCharacter>(nullptr, FVector(0, 0, 0));
	Orbit->GetMechanicalCamera()->SetFieldOfView(90.0f);
	// The orbit pawn is not possessed by anyone, so both masks have to be put on its camera by
	// hand.
	Visor->EquipToMechanical(Orbit);
	Copy->EquipToMechanical(Orbit);
	EXPECT_TRUE(Near(Copy->GetBaseComponent()->GetRelativeLocation(), Visor->GetBaseComponent()->GetRelativeLocation(), 1e-4));
	EXPECT_FLOAT_EQ(Copy->AppliedFovScale, Visor->AppliedFovScale);
}

TEST_F(NodeMask, AnAvatarWearsTheMaskOnItsHeadAtThePoseFromTheStartEye)
{
	AVornicVRMaskNode* Visor = Mask();
	AVornicCollabPeerAvatar* Avatar = nullptr;
	AVornicController* Proxy = RoomPeer(Avatar, FVector(0, 300, 0));
	Visor->EquipToUser(Proxy, true, false);
	EXPECT_EQ(Visor->GetBaseComponent()->GetAttachParent(), Avatar->HeadPivot);
	EXPECT_TRUE(Near(Visor->GetBaseComponent()->GetRelativeLocation(), FVector(100, 10, 5), 1e-4));
	// An avatar has a head pivot and no camera to capture from, so no field of view is kept with
	// the pose.
	EXPECT_FLOAT_EQ(Visor->CharacterRelativeFov, 0.0f);
	EXPECT_EQ(Avatar->GetGadgetSlot(Visor).Get(99), -1);
	EXPECT_TRUE(Visor->IsNodeVisible());
	Visor->UnEquip();
	EXPECT_FALSE(Avatar->GetGadgetSlot(Visor).IsSet());
	EXPECT_EQ(Visor->GetBaseComponent()->GetAttachParent(), Root->GetBaseComponent());
}

TEST_F(NodeMask, AroundASaveAWornMaskGoesToItsAuthoredPlaceAndBackBeforeTheEyes)
{
	AVornicVRMaskNode* Visor = Mask();
	// The authored place is filled in by hand. It differs from the pose before the eyes, (100, 10,
	// 5), so the save check can tell the two apart.
	Visor->RelativeLocation = FVector(100, 10, 165);
	Data->AddHudNode(Visor);
	AVornicDesktopCharacter* Walker = Character<AVornicDesktopCharacter>(User(), FVector(300, 0, 0), 90.0);
	Visor->EquipToUser(User(), true, false);
	// Every save writes the authored pose, not the one before the eyes.
	ExpectSavesWriteTheDocumentPlace(Visor, Root, FVector(100, 10, 165), Walker->CameraComponent);

	// Not worn, it stays where it stands.
	Visor->UnEquip();
	// Neither the authored place nor one before the eyes, so any move made by the save would show.
	Visor->SetActorLocation(FVector(7, 8, 9));
	Data->PrepareGadgetsSaving(User());
	Data->FinishSavingGadgets();
	EXPECT_EQ(Visor->GetBaseComponent()->GetAttachParent(), Root->GetBaseComponent());
	EXPECT_TRUE(Near(Visor->GetActorLocation(), FVector(7, 8, 9), 1e-4));
}

// In a room -----------------------------------------------------------------------------------------------

class GadgetRoom : public VornicPlayTests::FViewerRoomTest
{
};

TEST_F(GadgetRoom, AGadgetHiddenFromOtherPlayersIsSeenOnlyByItsWearer)
{
	OpenRoom(3);
	// A failed assertion in OpenRoom does not end this test by itself.
	ASSERT_FALSE(HasFatalFailure());
	ASSERT_TRUE(Session->ConnectClient(1, TEXT("?Name=Ada")));
	ASSERT_TRUE(Session->ConnectClient(2, TEXT("?Name=Bob")));
	AVornicVRMaskNode* Visor = Host->SpawnActor<AVornicVRMaskNode>();
	Visor->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Visor->SetNodeMobility(EComponentMobility::Movable);
	Visor->SetViewerVisibility(true, true, true);
	// Equipped on the host with the host's controller for Ada; the clients learn of the hiding
	// through replication.
	Visor->EquipToUser(ServerPlayer(1), true, true);
	Visor->SetVisibility(true, true);
	ASSERT_TRUE(Visor->bHideFromOtherPlayers);

	AVornicVRMaskNode* OnAda = nullptr;
	AVornicVRMaskNode* OnBob = nullptr;
	// The wait covers the flag as well as the actors, since the checks below mean something only
	// once the hiding has arrived on both clients.
	ASSERT_TRUE(Session->TickUntil([&] {
		OnAda = CopyOn(1, Visor);
		OnBob = CopyOn(2, Visor);
		return OnAda && OnBob && OnAda->bHideFromOtherPlayers && OnBob->bHideFromOtherPlayers;
	}));
	EXPECT_EQ(OnBob->HiddenFromOtherPlayersOwnerId, ServerPlayer(1)->PlayerState->GetPlayerId());
	// With viewer visibility switched on for both copies, the hiding is the only thing left to
	// make them differ.
	OnAda->SetViewerVisibility(true, true, true);
	OnBob->SetViewerVisibility(true, true, true);
	EXPECT_FALSE(OnAda->IsSubtreeHiddenForLocalPlayer());
	EXPECT_TRUE(OnBob->IsSubtreeHiddenForLocalPlayer());
	EXPECT_TRUE(OnAda->GetBaseComponent()->GetVisibleFlag());
	EXPECT_FALSE(OnBob->GetBaseComponent()->GetVisibleFlag());
	// The host is another player too.
	EXPECT_FALSE(Visor->GetBaseComponent()->GetVisibleFlag());

	// Shown to all again.
	Visor->SetHiddenFromOtherPlayers(false, nullptr);
	// Only Bob's copy is waited for, because Ada's was visible all along.
	ASSERT_TRUE(Session->TickUntil([&] { return !OnBob->bHideFromOtherPlayers; }));
	EXPECT_TRUE(OnBob->GetBaseComponent()->GetVisibleFlag());
}
