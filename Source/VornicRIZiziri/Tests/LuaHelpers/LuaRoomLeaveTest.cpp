// Room sessions on a relay: results made while the relay is away are carried after the welcome; a
// machine waiting on a keyed result is answered with a failure when the host leaves or ends the
// session, and on the host when the owing peer leaves; only the host decides permissions and the end.
#include "../RoomClock/RoomRelay.h"
#include "LuaRoomMachine.h"

#include "Characters/VornicController.h"
#include "Data/VornicData.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/VornicEventManager.h"
#include "LuaHelpers/VornicLuaDashboard.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "LuaHelpers/VornicLuaHttpRequest.h"
#include "LuaHelpers/VornicLuaManager.h"
#include "LuaHelpers/VornicLuaTest.h"
#include "Characters/VornicPlayerState.h"
#include "Collab/VornicCollabPeerController.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Tests/GameThreadPump.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using VornicLuaTests::FScriptMachine;
using VornicRoomTests::FTestRelay;

namespace
{
	// A follower's HTTP call: in a room the host sends it, this machine awaits the host's outcome.
	void AwaitHttp(FScriptMachine& Machine, int64 Context)
	{
		Machine.Request("http://127.0.0.1:9/never", TEXT("GET"))->ProcessRequest(Context);
	}

	struct FRoomOfTwo
	{
		FRoomOfTwo()
		{
			HostLink = Relay.Join(Host.Session, 1);
			Relay.Join(Follower.Session, 2);
			Relay.Welcome(Host.Session, 1);
			Relay.Welcome(Follower.Session, 2);
			// The follower learns its host from the host's announcement.
			Relay.Deliver();
		}

		FTestWorld Engine;
		FScriptMachine Host{1, true};
		FScriptMachine Follower{2, false};
		FTestRelay Relay;
		TSharedPtr<FTestRelay::FLink> HostLink;
	};
}

TEST(LuaRoomLeave, AHostLeavingFailsTheFollowersWaitsAndTheFollowerLeavesTheScene)
{
	FRoomOfTwo Room;
	ASSERT_EQ(Room.Follower.Session->HostPeerId, 1);
	AwaitHttp(Room.Follower, 1);
	Room.Follower.Utils->ResolveKey(TEXT("maps"), 2);
	Room.Follower.Tick();
	EXPECT_TRUE(Room.Follower.Finished.IsEmpty());
	ASSERT_EQ(Room.Follower.Session->NumAwaitedResults(), 2);

	Room.Relay.Leave(1);
	EXPECT_TRUE(Room.Follower.Session->IsLeft());
	EXPECT_EQ(Room.Follower.Session->NumAwaitedResults(), 0);
	Room.Follower.Tick();
	ASSERT_NE(Room.Follower.Find(1), nullptr);
	ASSERT_NE(Room.Follower.Find(2), nullptr);
	EXPECT_FALSE(Room.Follower.Find(1)->bSuccess);
	EXPECT_FALSE(Room.Follower.Find(2)->bSuccess);
	const UVornicLuaHttpRequest* Failed =
		Cast<UVornicLuaHttpRequest>(static_cast<const FGenericUObjectPointerData&>(*Room.Follower.Find(1)->Outputs[1]).Object.Get());
	ASSERT_NE(Failed, nullptr);
	EXPECT_EQ(Failed->GetResponseCode(), 0);

	// Logic that reaches a keyed wait after leaving is answered at once, never left hanging.
	AwaitHttp(Room.Follower, 3);
	Room.Follower.Tick();
	ASSERT_NE(Room.Follower.Find(3), nullptr);
	EXPECT_FALSE(Room.Follower.Find(3)->bSuccess);
}

TEST(LuaRoomLeave, TheHostEndingTheSessionFailsTheWaitsOfEveryOtherMachine)
{
	FRoomOfTwo Room;
	AwaitHttp(Room.Follower, 1);
	// An "end" from a machine that is not the host is ignored.
	const TSharedRef<FJsonObject> Forged = MakeShared<FJsonObject>();
	Forged->SetStringField(TEXT("t"), TEXT("ev"));
	Forged->SetStringField(TEXT("k"), TEXT("end"));
	Forged->SetStringField(TEXT("why"), TEXT("ended"));
	Forged->SetNumberField(TEXT("from"), 7);
	Room.Follower.Session->HandleMessage(Forged);
	EXPECT_FALSE(Room.Follower.Session->IsLeft());

	Room.Host.Session->EndSessionForAll();
	EXPECT_TRUE(Room.Host.Session->IsLeft());
	Room.Relay.Deliver();
	EXPECT_TRUE(Room.Follower.Session->IsLeft());
	EXPECT_EQ(Room.Follower.Session->EndReason, EVornicCollabEndReason::Ended);
	Room.Follower.Tick();
	ASSERT_NE(Room.Follower.Find(1), nullptr);
	EXPECT_FALSE(Room.Follower.Find(1)->bSuccess);
	// A left session sends nothing more.
	const int32 Sent = Room.Relay.Seen.Num();
	Room.Host.Session->SendEv(TEXT("tap"), MakeShared<FJsonObject>());
	Room.Relay.Deliver();
	EXPECT_EQ(Room.Relay.Seen.Num(), Sent);
}

TEST(LuaRoomLeave, ResultsMadeWhileTheRelayIsAwayAreCarriedAfterTheWelcome)
{
	FRoomOfTwo Room;
	UVornicData::KeyFetcher = [](const FString& Name, FVornicKeyAnswer Answer) { Answer(Name == TEXT("maps"), TEXT("s3cret"), TEXT("https://maps.example")); };
	Room.HostLink->bOpen = false;
	for (FScriptMachine* Machine : {&Room.Host, &Room.Follower})
	{
		Machine->Utils->ResolveKey(TEXT("maps"), 4);
	}
	Room.Host.Tick();
	UVornicData::KeyFetcher = nullptr;
	// The host keeps no outbox: its events while away are lost, only its results wait.
	Room.Host.Session->SendEv(TEXT("key"), MakeShared<FJsonObject>());
	Room.Host.Session->SendEv(TEXT("hover"), MakeShared<FJsonObject>());
	EXPECT_EQ(Room.Host.Session->GetUnsentResults().Num(), 1);
	EXPECT_EQ(Room.Host.Session->NumOutboxEvents(), 0);
	Room.Relay.Deliver();
	EXPECT_EQ(Room.Follower.Find(4), nullptr);

	Room.HostLink->bOpen = true;
	Room.Relay.Welcome(Room.Host.Session, 1);
	EXPECT_TRUE(Room.Host.Session->GetUnsentResults().IsEmpty());
	EXPECT_EQ(Room.Host.Session->NumOutboxEvents(), 0);
	Room.Relay.Deliver();
	ASSERT_EQ(Room.Relay.Of(TEXT("res")).Num(), 1);
	EXPECT_EQ(Room.Relay.Of(TEXT("res"))[0]->GetStringField(TEXT("key")), TEXT("key#1"));
	EXPECT_EQ(Room.Relay.Of(TEXT("key")).Num(), 0);
	EXPECT_TRUE(Room.Relay.Of(TEXT("hover")).IsEmpty());
	// The follower applies results in the host's order: once its clock has run the step.
	for (int32 Frame = 0; Frame < 6 && !Room.Follower.Find(4); ++Frame)
	{
		Room.Follower.Tick();
	}
	ASSERT_NE(Room.Follower.Find(4), nullptr);
	EXPECT_TRUE(Room.Follower.Find(4)->bSuccess);
}

TEST(LuaRoomLeave, OnTheHostAPeerLeavingAnswersTheReportsItOwedAsFailedForTheWholeRoom)
{
	FRoomOfTwo Room;
	AVornicController* Proxy = Room.Host.Machine.World->SpawnActor<AVornicController>();
	Proxy->SetIsCollabProxy(true);
	Room.Host.Session->SetPeerUser(2, Proxy);
	Room.Host.Board->ReportValue(Proxy, TEXT("score"), TEXT("7"), 5);
	Room.Host.Tick();
	EXPECT_EQ(Room.Host.Find(5), nullptr);

	Room.Relay.Leave(2);
	EXPECT_FALSE(Room.Host.Session->IsLeft());
	Room.Host.Tick();
	ASSERT_NE(Room.Host.Find(5), nullptr);
	EXPECT_FALSE(Room.Host.Find(5)->bSuccess);
	Room.Relay.Deliver();
	const TArray<TSharedPtr<FJsonObject>> Answers = Room.Relay.Of(TEXT("res"));
	ASSERT_EQ(Answers.Num(), 1);
	EXPECT_EQ(Answers[0]->GetStringField(TEXT("key")), TEXT("dash|2#1"));
	EXPECT_FALSE(Answers[0]->GetBoolField(TEXT("ok")));

	// A later wait for a result the departed peer owed is answered at once; kinds without failure
	// values are not answered for it.
	TOptional<bool> Shot;
	Room.Host.Session->AwaitResult(TEXT("shot|2#3"), [&Shot](const TSharedRef<FJsonObject>& Result) { Shot = Result->GetBoolField(TEXT("ok")); });
	ASSERT_TRUE(Shot.IsSet());
	EXPECT_FALSE(Shot.GetValue());
	bool bOther = false;
	Room.Host.Session->AwaitResult(TEXT("custom|2#1"), [&bOther](const TSharedRef<FJsonObject>&) { bOther = true; });
	EXPECT_FALSE(bOther);
	// Another machine never answers for a departed owner by itself.
	bool bFollowerAnswered = false;
	Room.Follower.Session->AwaitResult(TEXT("shot|3#1"), [&bFollowerAnswered](const TSharedRef<FJsonObject>&) { bFollowerAnswered = true; });
	Room.Relay.Leave(3);
	EXPECT_FALSE(bFollowerAnswered);
}

TEST(LuaRoomLeave, OnlyTheHostSetsPermissionsAndTheFollowersControllerFollowsThem)
{
	FRoomOfTwo Room;
	Room.Follower.Session->SetPermission(false, false);
	Room.Relay.Deliver();
	EXPECT_TRUE(Room.Host.Session->bPermInteract);
	Room.Host.Session->SetPermission(false, true);
	Room.Relay.Deliver();
	EXPECT_FALSE(Room.Follower.Session->bPermInteract);
	EXPECT_TRUE(Room.Follower.Session->bPermMic);
	// A malformed event changes nothing and does not crash.
	const TSharedRef<FJsonObject> Odd = MakeShared<FJsonObject>();
	Odd->SetStringField(TEXT("t"), TEXT("ev"));
	Odd->SetNumberField(TEXT("k"), 5);
	Odd->SetNumberField(TEXT("from"), 1);
	Room.Follower.Session->HandleMessage(Odd);
	const TSharedRef<FJsonObject> NoType = MakeShared<FJsonObject>();
	Room.Follower.Session->HandleMessage(NoType);
	EXPECT_FALSE(Room.Follower.Session->bPermInteract);
}

TEST(LuaRoomLeave, TheTestDriverReadsAndSteersTheRoom)
{
	FRoomOfTwo Room;
	UVornicLuaTest* HostDriver = NewObject<UVornicLuaTest>(Room.Host.Events);
	HostDriver->EventManager = Room.Host.Events;
	UVornicLuaTest* FollowerDriver = NewObject<UVornicLuaTest>(Room.Follower.Events);
	FollowerDriver->EventManager = Room.Follower.Events;
	EXPECT_EQ(HostDriver->RoomStatus(), TEXT("connected"));
	Room.HostLink->bOpen = false;
	EXPECT_EQ(HostDriver->RoomStatus(), TEXT("retrying"));
	Room.HostLink->bOpen = true;

	// The own line first, then the peers by id.
	for (const TPair<int32, const TCHAR*>& Peer : {TPair<int32, const TCHAR*>(7, TEXT("Cy")), TPair<int32, const TCHAR*>(3, TEXT("Bo"))})
	{
		AVornicCollabPeerController* Proxy = Room.Host.Machine.World->SpawnActor<AVornicCollabPeerController>();
		AVornicPlayerState* State = Room.Host.Machine.World->SpawnActor<AVornicPlayerState>();
		State->SetPlayerName(Peer.Value);
		Proxy->PlayerState = State;
		Proxy->CollabPeerId = Peer.Key;
	}
	EXPECT_EQ(HostDriver->Peers(), TEXT("1\t\thost\n3\tBo\tclient\n7\tCy\tclient"));
	EXPECT_EQ(FollowerDriver->Peers(), TEXT("2\t\tclient"));

	// Switching interaction keeps the microphone permission as it is.
	Room.Host.Session->SetPermission(true, true);
	Room.Relay.Deliver();
	ASSERT_TRUE(Room.Follower.Session->bPermMic);
	EXPECT_EQ(FollowerDriver->ClientsInteraction(false), TEXT("!only the room host can switch Clients interaction"));
	EXPECT_EQ(HostDriver->ClientsInteraction(false), TEXT(""));
	Room.Relay.Deliver();
	EXPECT_FALSE(Room.Follower.Session->bPermInteract);
	EXPECT_TRUE(Room.Follower.Session->bPermMic);

	// Home on the host ends the room for everybody.
	EXPECT_EQ(HostDriver->Home(), TEXT(""));
	Room.Relay.Deliver();
	EXPECT_TRUE(Room.Follower.Session->IsLeft());
	EXPECT_EQ(HostDriver->RoomStatus(), TEXT("off"));
	EXPECT_EQ(FollowerDriver->Home(), TEXT("!not in a room"));
	EXPECT_EQ(HostDriver->Peers(), TEXT(""));
}
