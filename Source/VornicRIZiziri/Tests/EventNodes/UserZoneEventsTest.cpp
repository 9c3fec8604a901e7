// Users walking into and out of zone nodes as event runs, through the event manager's user zones.
#include "RoomEventGraph.h"

#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicController.h"
#include "Engine/HitResult.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsZone.h"

using namespace VornicEventNodeTests;

TEST(UserZoneEvents, AUsersOverlapsWithAZoneFireOnceInAndOnceOut)
{
	FRoomGraph Room;
	AVornic3DObjectNode* Zone = Room.Box(1, FVector::ZeroVector);
	Room.Box(2, FVector(0, 0, 300), Zone);
	UVornicDynamicEventUserEnter* Enter = Room.Event<UVornicDynamicEventUserEnter>("in", {{EType::eSceneNode, FRoomGraph::Key(Zone)}}, {EType::eSceneNode, EType::eUser});
	UVornicDynamicEventUserLeave* Leave = Room.Event<UVornicDynamicEventUserLeave>("out", {{EType::eSceneNode, FRoomGraph::Key(Zone)}}, {EType::eSceneNode, EType::eUser});
	Room.Start();

	AVornicController* User = Room.G.World.LocalController;
	AVornicCommonCharacter* Body = Room.G.World.GetWorld()->SpawnActor<AVornicCommonCharacter>(FVector(0, 5000, 0), FRotator::ZeroRotator);
	User->Possess(Body);
	User->ToggleAllInteractions(true);
	UPrimitiveComponent* BodyComponent = Cast<UPrimitiveComponent>(Body->GetRootComponent());
	ASSERT_NE(BodyComponent, nullptr);
	const TArray<UPrimitiveComponent*> Parts = Zone->GetCollisionComponents();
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
	Room.G.Events->TripUserZone(AVornicEventManager::UserZoneKey(Enter->NodeGUID, Zone->GetEntityGuid()), User);
	User->ToggleAllInteractions(true);
	Touch(0, false);
	Touch(0, true);
	EXPECT_EQ(Room.Log.size(), 2u);
}
