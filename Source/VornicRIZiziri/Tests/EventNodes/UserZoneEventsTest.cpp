// Users walking into and out of zone nodes as event runs, through the event manager's user zones.
#include "RoomEventGraph.h"

#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicController.h"
#include "Characters/VornicPlayerState.h"
#include "Engine/HitResult.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsZone.h"

using namespace VornicEventNodeTests;

// Checks when a user's overlaps with a zone node become enter and leave event runs. The tests
// broadcast the overlap delegates of the zone's components by hand, and the runs come back as
// lines in the room's log. A user's first overlapping component trips the enter event and the end
// of the last one trips the leave event, so the components in between stay silent. Permission to
// interact and the events' enabled inputs decide whether a trip gets through. Events are added
// before the room starts, and the users get their bodies after it.
TEST(UserZoneEvents, AUsersOverlapsWithAZoneFireOnceInAndOnceOut)
{
	FRoomGraph Room;
	AVornic3DObjectNode* Zone = Room.Box(1, FVector::ZeroVector);
	Room.Box(2, FVector(0, 0, 300), Zone);
	UVornicDynamicEventUserEnter* Enter = Room.Event<UVornicDynamicEventUserEnter>("in", {{EType::eSceneNode, FRoomGraph::Key(Zone)}}, {EType::eSceneNode, EType::eUser});
	UVornicDynamicEventUserLeave* Leave = Room.Event<UVornicDynamicEventUserLeave>("out", {{EType::eSceneNode, FRoomGraph::Key(Zone)}}, {EType::eSceneNode, EType::eUser});
	Room.Start();

	AVornicController* User = Room.G.World.LocalController;
	// The body spawns 5000 units away along Y, while the boxes sit at the origin and 300 above it,
	// so the overlaps come from the broadcasts below.
	AVornicCommonCharacter* Body = Room.G.World.GetWorld()->SpawnActor<AVornicCommonCharacter>(FVector(0, 5000, 0), FRotator::ZeroRotator);
	User->Possess(Body);
	User->ToggleAllInteractions(true);
	UPrimitiveComponent* BodyComponent = Cast<UPrimitiveComponent>(Body->GetRootComponent());
	ASSERT_NE(BodyComponent, nullptr);
	const TArray<UPrimitiveComponent*> Parts = Zone->GetCollisionComponents();
	// The child box counts as part of the zone: one component from each box, which gives Touch the
	// indices 0 and 1.
	ASSERT_EQ(Parts.Num(), 2);

	// The engine's notices of the zone's components, as both events hear them.
	auto Touch = [&](int32 Part, bool bBegin) {
		if (bBegin)
		{
			Parts[Part]->OnComponentBeginOverlap.Broadcast(Parts[Part], Body, BodyComponent, 0, false, FHitResult());
		}
		else
		{
			Parts[Part]->OnComponentEndOverlap.Broadcast(Parts[Part], Body, BodyComponent, 0);
		}
	};
	Touch(0, true);
	Touch(1, true);
	EXPECT_EQ(Room.Log, std::vector<std::string>({"in n1 type 13"}));
	// The pair with part 1 is still held, so the user counts as inside and the log stays at one
	// line.
	Touch(0, false);
	EXPECT_EQ(Room.Log.size(), 1u);
	Touch(1, false);
	EXPECT_EQ(Room.Log, std::vector<std::string>({"in n1 type 13", "out n1 type 13"}));

	// Without the permission to interact the pairs are kept, the trip withheld.
	User->ToggleAllInteractions(false);
	Touch(0, true);
	EXPECT_EQ(Room.Log.size(), 2u);

	// Disabled: the zone is unregistered and nothing fires.
	FRoomGraph::SetEnabled(Enter, false);
	FRoomGraph::SetEnabled(Leave, false);
	// Trips the zone directly by its key, past the overlap bookkeeping, to show that the key
	// itself is no longer known to the manager.
	Room.G.Events->TripUserZone(AVornicEventManager::UserZoneKey(Enter->NodeGUID, Zone->GetEntityGuid()), User);
	User->ToggleAllInteractions(true);
	Touch(0, false);
	// With permission restored, an end and a new begin would log again if either event still
	// listened; the log stays at 2.
	Touch(0, true);
	EXPECT_EQ(Room.Log.size(), 2u);
}

TEST(UserZoneEvents, EachUserHasPairsOfItsOwnAndAnUnrecordedEndStillLeaves)
{
	FRoomGraph Room;
	AVornic3DObjectNode* Zone = Room.Box(1, FVector::ZeroVector);
	UVornicDynamicEventUserEnter* Enter = Room.Event<UVornicDynamicEventUserEnter>("in", {{EType::eSceneNode, FRoomGraph::Key(Zone)}}, {EType::eSceneNode, EType::eUser});
	UVornicDynamicEventUserLeave* Leave = Room.Event<UVornicDynamicEventUserLeave>("out", {{EType::eSceneNode, FRoomGraph::Key(Zone)}}, {EType::eSceneNode, EType::eUser});
	// Who each run reported on output 2, in run order.
	TArray<AVornicController*> Users;
	// The casts give both list elements one pointer type, which a braced list in a range-for
	// needs.
	for (UVornicDynamicEvent* Event : {static_cast<UVornicDynamicEvent*>(Enter), static_cast<UVornicDynamicEvent*>(Leave)})
	{
		Event->OutputPorts[0]->ExecuteDelegate.AddLambda([&Users, Event](const FVornicExecutionContextPtr& Context) {
			const FPlayerControllerData* User = DynamicDataAs<FPlayerControllerData>(Context->NodeData.FindRef(Event->NodeGUID)[2], EType::eUser);
			// A missing user is added as null rather than skipped, so the list keeps one entry for
			// each run and the comparison fails visibly.
			Users.Add(User ? Cast<AVornicController>(User->Controller.Get()) : nullptr);
		});
	}
	Room.Start();

	UWorld* World = Room.G.World.GetWorld();
	AVornicController* First = Room.G.World.LocalController;
	AVornicController* Second = World->SpawnActor<AVornicController>();
	// A controller spawned by hand is given its player state here, before it possesses a body that
	// must report one.
	Second->PlayerState = World->SpawnActor<AVornicPlayerState>();
	First->PlayerState->SetPlayerId(4);
	Second->PlayerState->SetPlayerId(9);
	TArray<AVornicCommonCharacter*> Bodies;
	for (AVornicController* User : {First, Second})
	{
		// Bodies.Num() is 0 and then 1, so the bodies stand apart at Y 5000 and 5500. The same
		// index later selects the user in Touch.
		AVornicCommonCharacter* Body = World->SpawnActor<AVornicCommonCharacter>(FVector(0, 5000 + 500 * Bodies.Num(), 0), FRotator::ZeroRotator);
		User->Possess(Body);
		User->ToggleAllInteractions(true);
		ASSERT_NE(Body->GetVornicPlayerState(), nullptr);
		Bodies.Add(Body);
	}
	UPrimitiveComponent* Part = Zone->GetCollisionComponents()[0];
	auto Touch = [&](int32 User, bool bBegin) {
		AVornicCommonCharacter* Body = Bodies[User];
		UPrimitiveComponent* BodyComponent = Cast<UPrimitiveComponent>(Body->GetRootComponent());
		if (bBegin)
		{
			Part->OnComponentBeginOverlap.Broadcast(Part, Body, BodyComponent, 0, false, FHitResult());
		}
		else
		{
			Part->OnComponentEndOverlap.Broadcast(Part, Body, BodyComponent, 0);
		}
	};

	// The second user walks in while the first is inside: a trip of its own, with its controller.
	Touch(0, true);
	Touch(1, true);
	// The first user's leave fires although the second is still inside, since one user's pairs do
	// not hold the zone for another.
	Touch(0, false);
	Touch(1, false);
	EXPECT_EQ(Room.Log, std::vector<std::string>({"in n1 type 13", "in n1 type 13", "out n1 type 13", "out n1 type 13"}));
	EXPECT_EQ(Users, TArray<AVornicController*>({First, Second, First, Second}));

	// An end whose begin was never recorded leaves the zone empty, so it trips the leave event.
	Room.Log.clear();
	// Both records are cleared, so the checks below see only the run of the lone end.
	Users.Reset();
	Touch(1, false);
	EXPECT_EQ(Room.Log, std::vector<std::string>({"out n1 type 13"}));
	EXPECT_EQ(Users, TArray<AVornicController*>({Second}));
}
