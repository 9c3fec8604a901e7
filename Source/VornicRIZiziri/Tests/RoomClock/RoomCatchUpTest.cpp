// A machine that joins a running room: the welcome asks it to catch up, it asks the room, and the
// host's snapshot gives it the room variables, the room clock and the highest lineage the host had
// issued, which both sides keep so that chains started before the snapshot are forwarded later.
#include "RoomRelay.h"

#include "EventsSystems/VornicEvent.h"

#include <gtest/gtest.h>

using namespace VornicRoomTests;

namespace
{
	struct FCatchUpMachine
	{
		FCatchUpMachine(int32 PeerId, bool bHost) : Machine(PeerId, bHost ? UVornicRoomClock::Host : UVornicRoomClock::Follower, 1.0 / 60.0)
		{
			Session = NewObject<UVornicCollabSceneSession>(Machine.GameState);
			Session->bActive = true;
			Session->bIsRoomHost = bHost;
			Score = Machine.AddVariable(TEXT("Score"), EVariableType::INTEGER, 1, TEXT("0"));
		}

		FRoomMachine Machine;
		UVornicCollabSceneSession* Session = nullptr;
		UEventsVariable* Score = nullptr;
	};

	void WelcomeAskingToCatchUp(UVornicCollabSceneSession* Session, int32 PeerId, int32 From)
	{
		const TSharedRef<FJsonObject> Welcome = MakeShared<FJsonObject>();
		Welcome->SetStringField(TEXT("t"), TEXT("welcome"));
		Welcome->SetNumberField(TEXT("id"), PeerId);
		Welcome->SetNumberField(TEXT("syncFrom"), From);
		Session->HandleMessage(Welcome);
	}
}

TEST(RoomCatchUp, AJoinerTakesTheHostsSnapshotAndBothKeepItsLineage)
{
	FTestWorld Engine;
	FCatchUpMachine Host(1, true);
	FCatchUpMachine Joiner(2, false);
	FCatchUpMachine Other(3, false);
	FTestRelay Relay;
	Relay.Join(Host.Session, 1);
	Relay.Join(Other.Session, 3);
	Relay.Welcome(Host.Session, 1);
	Relay.Welcome(Other.Session, 3);
	Relay.Deliver();
	EXPECT_TRUE(Host.Session->bCaughtUp);
	EXPECT_TRUE(Other.Session->bCaughtUp);
	ASSERT_EQ(Other.Session->HostPeerId, 1);

	// Two chains have started on the host and the score is 7 when the joiner comes.
	{
		const UVornicRoomClock::FLineageScope First(Host.Machine.Events, false, true);
	}
	{
		const UVornicRoomClock::FLineageScope Second(Host.Machine.Events, false, true);
	}
	ASSERT_TRUE(Host.Score->SetValueSilently(TEXT("7")));
	int32 Heard = 0;
	Joiner.Score->OnValueWritten.AddLambda([&Heard] { ++Heard; });

	Relay.Join(Joiner.Session, 2);
	WelcomeAskingToCatchUp(Joiner.Session, 2, 1);
	EXPECT_TRUE(Joiner.Session->bAwaitingSnapshot);
	EXPECT_FALSE(Joiner.Session->bCaughtUp);
	// A snapshot from a machine that is not the host is not taken.
	const TSharedPtr<FJsonObject> Stray = FromText(TEXT("{\"t\":\"sync\",\"from\":3,\"for\":2,\"state\":{\"hostId\":1,\"lin\":40,\"vars\":[]}}"));
	ASSERT_TRUE(Stray.IsValid());
	Joiner.Session->HandleMessage(Stray.ToSharedRef());
	EXPECT_TRUE(Joiner.Session->bAwaitingSnapshot);
	Relay.Deliver();

	EXPECT_EQ(Host.Session->SnapshotLineage, 2);
	EXPECT_EQ(Joiner.Session->JoinLineage, 2);
	EXPECT_FALSE(Joiner.Session->bAwaitingSnapshot);
	EXPECT_TRUE(Joiner.Session->bCaughtUp);
	EXPECT_EQ(Joiner.Score->ValueToRoomText(), TEXT("7"));
	EXPECT_EQ(Heard, 0) << "values of a snapshot are set silently";
	// Only the host answered, once; a second ask of the same peer gets nothing more.
	const auto Syncs = [&Relay] {
		return Relay.Seen.FilterByPredicate([](const FString& Text) { return Text.Contains(TEXT("\"t\":\"sync\"")); }).Num();
	};
	EXPECT_EQ(Syncs(), 1);
	Host.Session->ProvideSnapshot(2);
	Relay.Deliver();
	EXPECT_EQ(Syncs(), 1);
}

// A snapshot without the room clock's row (a room that runs no clock) still brings what watches the
// variables up to the values it wrote.
TEST(RoomCatchUp, ASnapshotWithoutAClockRowStillPrimesTheVariableWatchers)
{
	FTestWorld Engine;
	FCatchUpMachine Joiner(2, false);
	UVornicEventVarConditionChanged* Watch = NewObject<UVornicEventVarConditionChanged>(Joiner.Machine.Events);
	Watch->Condition = TEXT("Score == 7");
	Watch->bLastResult = false;
	const TSharedPtr<FJsonObject> State = VornicCollab::FromJson(
		FString::Printf(TEXT(R"({"vars":[["%s","7"]]})"), *UVornicRoomClock::Key(Joiner.Score->VariableGUID)));
	ASSERT_TRUE(State.IsValid());
	Joiner.Session->ApplySnapshot(State);
	EXPECT_EQ(Joiner.Score->GetIntegerValue(), 7);
	EXPECT_TRUE(Watch->bLastResult);
}

// A room variable written by a chain that began before the joiner's snapshot goes to the room in that
// chain's batch; one written by a later chain (every machine ran it) does not, nor one written while
// the session is not live in its room.
TEST(RoomCatchUp, OnlyAVariableAChainBegunBeforeTheSnapshotWritesIsForwarded)
{
	FTestWorld Engine;
	FCatchUpMachine Host(1, true);
	Host.Machine.Clock->BindVariables(Host.Machine.Variables());
	FTestRelay Relay;
	Relay.Join(Host.Session, 1);
	Relay.Welcome(Host.Session, 1);
	Relay.Deliver();
	{
		const UVornicRoomClock::FLineageScope First(Host.Machine.Events, false, true);
	}
	// The host gave its snapshot while chain 1 ran.
	Host.Session->SnapshotLineage = 1;
	const auto ForwardedVariables = [&Host] {
		int32 Vars = 0;
		for (const TPair<int32, UVornicCollabSceneSession::FForwardBatch>& Batch : Host.Session->GetPendingForwards())
		{
			Vars += Batch.Value.Vars.Num();
		}
		return Vars;
	};
	{
		const UVornicRoomClock::FLineageScope Later(Host.Machine.Events, false, true);
		ASSERT_EQ(Host.Machine.Clock->Lineage, 2);
		Host.Score->SetIntegerValue(4);
	}
	EXPECT_EQ(ForwardedVariables(), 0) << "a chain begun after the snapshot";

	Host.Machine.Clock->Lineage = 1;
	Host.Session->bActive = false;
	Host.Score->SetIntegerValue(5);
	EXPECT_EQ(ForwardedVariables(), 0) << "a session not live in its room";

	Host.Session->bActive = true;
	Host.Score->SetIntegerValue(6);
	ASSERT_EQ(Host.Session->GetPendingForwards().Num(), 1);
	EXPECT_EQ(Host.Session->GetPendingForwards()[0].Key, 1);
	EXPECT_EQ(ForwardedVariables(), 1);
	Host.Machine.Frame(1.0f / 60.0f);
	Relay.Deliver();
	const TArray<TSharedPtr<FJsonObject>> Sent = Relay.Of(TEXT("fx"));
	ASSERT_EQ(Sent.Num(), 1);
	const TArray<TSharedPtr<FJsonValue>> Vars = Sent[0]->GetObjectField(TEXT("x"))->GetArrayField(TEXT("v"));
	ASSERT_EQ(Vars.Num(), 1);
	EXPECT_EQ(Vars[0]->AsArray()[0]->AsString(), UVornicRoomClock::Key(Host.Score->VariableGUID));
}
