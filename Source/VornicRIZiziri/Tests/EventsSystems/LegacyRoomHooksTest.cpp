// What legacy logic tells an active collaboration session: tripped user zones, inputs that ran
// logic, the local user's crossings of player areas, timed glows and changed actions; and the users
// the session knows by relay peer id; a peer's area crossing fires the same system here.
#include "LogicTestWorld.h"

#include "Dom/JsonObject.h"
#include "EventsSystems/VornicRoomClock.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Managers/VornicCollabSceneSession.h"

using namespace VornicLogicTests;

namespace
{
	class LegacyRoomHooks : public FLogicTest
	{
	protected:
		void SetUp() override
		{
			FLogicTest::SetUp();
			RunLua(TEXT("log = ''"));
			Room = NewObject<UVornicCollabSceneSession>(World->GameState);
			Room->bActive = true;
		}

		// The notes of that kind, in order.
		TArray<FVornicCollabLogicNote> Notes(const TCHAR* Kind) const
		{
			return Room->GetLogicNotes().FilterByPredicate([Kind](const FVornicCollabLogicNote& Note) { return Note.Kind == Kind; });
		}

		UVornicCollabSceneSession* Room = nullptr;
	};
}

TEST_F(LegacyRoomHooks, TrippedZonesAreSentBeforeTheyRunAndUnknownZonesSendNothing)
{
	int32 Runs = 0;
	Events->RegisterUserZone(TEXT("Door"), FVornicUserZoneCallback::CreateLambda([&](AVornicController*) {
		// The room has the key before the zone runs here.
		EXPECT_EQ(Notes(TEXT("uzone")).Num(), 1);
		++Runs;
	}));
	Events->TripUserZone(TEXT("DOOR"), nullptr);
	Events->TripUserZone(TEXT("Window"), nullptr);
	EXPECT_EQ(Runs, 1);
	const TArray<FVornicCollabLogicNote> Sent = Notes(TEXT("uzone"));
	ASSERT_EQ(Sent.Num(), 1);
	EXPECT_EQ(Sent[0].Text, TEXT("DOOR"));

	// Outside a room the zone only runs here.
	Room->bActive = false;
	Events->TripUserZone(TEXT("Door"), nullptr);
	EXPECT_EQ(Runs, 2);
	EXPECT_EQ(Notes(TEXT("uzone")).Num(), 1);
}

TEST_F(LegacyRoomHooks, TriggersNoteThatAnInputRanAndAreasAreSentByTheirIndex)
{
	UVornicEventEnter* Hall = Event<UVornicEventEnter>();
	Hall->AreaNodeGUID = Spawn(TEXT("Hall"))->GetEntityGuid();
	UVornicEventLeave* Yard = Event<UVornicEventLeave>();
	Yard->AreaNodeGUID = Spawn(TEXT("Yard"))->GetEntityGuid();
	UVornicEventEnter* Nowhere = Event<UVornicEventEnter>();
	UVornicEventGrabStart* Grab = Event<UVornicEventGrabStart>();
	UVornicEventResponseSystem* Grabbing = System(Grab, {Append(TEXT("g"))});
	System(Hall, {});
	System(Nowhere, {});
	UVornicEventResponseSystem* Leaving = System(Yard, {Append(TEXT("y"))});
	Events->SetUpEventResponseSystems();

	Grabbing->TriggerSystem();
	Grabbing->TriggerSystem();
	EXPECT_EQ(Log(), TEXT("gg"));
	EXPECT_EQ(Room->GetInputsRan(), 2);

	// The systems with an area node, in the manager's order: the hall (0) and the yard (1).
	const TArray<UVornicEventResponseSystem*> Areas = Room->GetAreaSystems();
	ASSERT_EQ(Areas.Num(), 2);
	EXPECT_EQ(Areas[1], Leaving);
	Room->NotifyPlayerArea(Yard);
	Room->NotifyPlayerArea(Nowhere);
	Room->NotifyPlayerArea(Grab);
	Room->NotifyPlayerArea(nullptr);
	const TArray<FVornicCollabLogicNote> Sent = Notes(TEXT("area"));
	ASSERT_EQ(Sent.Num(), 1);
	EXPECT_EQ(Sent[0].Value, 1.0);
	EXPECT_EQ(Sent[0].Object.Get(), Leaving);

	// A peer's crossing fires the system of that index here; indexes outside the list fire nothing.
	for (const TCHAR* Text : {TEXT("{\"idx\":1}"), TEXT("{\"idx\":2}"), TEXT("{\"idx\":-1}"), TEXT("{}"), TEXT("{\"idx\":1e300}")})
	{
		TSharedPtr<FJsonObject> Ev;
		ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Ev)) << TCHAR_TO_UTF8(Text);
		Room->ApplyArea(Ev.ToSharedRef());
	}
	EXPECT_EQ(Log(), TEXT("ggy"));
}

TEST_F(LegacyRoomHooks, TimedGlowsKeepTheirTimerAndChangedActionsAreNotedPerNode)
{
	AVornicTransformNode* Lamp = Spawn(TEXT("Lamp"));
	const FString LampKey = UVornicRoomClock::Key(Lamp->GetEntityGuid());
	UVornicResponseGlowObject* Timed = Response<UVornicResponseGlowObject>();
	Timed->NodeGUID = Lamp->GetEntityGuid();
	Timed->Duration = 2.0;
	UVornicResponseChangeAction* First = Response<UVornicResponseChangeAction>();
	First->NodeGUID = Lamp->GetEntityGuid();
	UVornicResponseChangeAction* Second = Response<UVornicResponseChangeAction>();
	Second->NodeGUID = Lamp->GetEntityGuid();
	UVornicResponseChangeAction* Lost = Response<UVornicResponseChangeAction>();
	System(Event<UVornicEventSceneStart>(), {Timed, First, Lost});
	UVornicEventResponseSystem* Later = System(Event<UVornicEventSceneStart>(), {Second});
	Events->SetUpEventResponseSystems();
	Timed->Setup();

	Timed->Clients_PerformResponse();
	const FTimerHandle* Kept = Room->GetGlowTimers().Find(LampKey.ToLower());
	ASSERT_NE(Kept, nullptr);
	EXPECT_EQ(*Kept, Lamp->GetGlowTimerHandle());
	EXPECT_TRUE(World->GetWorld()->GetTimerManager().IsTimerActive(*Kept));

	First->Setup();
	Lost->Setup();
	First->PerformResponse();
	Lost->PerformResponse();
	EXPECT_EQ(Room->GetChangedActions().Num(), 1);
	EXPECT_EQ(Room->GetChangedActions().FindRef(LampKey), UVornicRoomClock::Key(First->ResponseGUID));
	// A later change of the same node replaces the entry.
	Later->TriggerSystem();
	EXPECT_EQ(Room->GetChangedActions().FindRef(LampKey), UVornicRoomClock::Key(Second->ResponseGUID));
	EXPECT_EQ(Notes(TEXT("ch1")).Num(), 2);
}

TEST_F(LegacyRoomHooks, UsersAreFoundByPeerId)
{
	AVornicController* Local = World->LocalController;
	ASSERT_NE(Local, nullptr);
	AVornicController* Peer = World->AddRemotePlayer(TEXT("?Name=Peer"));
	Room->MyPeerId = 3;
	Room->SetPeerUser(7, Peer);
	EXPECT_EQ(Room->GetUserByPeerId(3), Local);
	EXPECT_EQ(Room->GetUserByPeerId(7), Peer);
	EXPECT_EQ(Room->GetUserByPeerId(8), nullptr);
	EXPECT_EQ(Room->GetUserByPeerId(-1), nullptr);
	World->Logout(Peer);
	EXPECT_EQ(Room->GetUserByPeerId(7), nullptr);
}
