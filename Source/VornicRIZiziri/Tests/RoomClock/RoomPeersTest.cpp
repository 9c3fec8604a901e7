// The peers of a room and its host: only the host's stand-in is marked host (on the host none is),
// a newcomer runs the scene's user-joined logic on the others, the host person is found again after a
// reconnection (or waited for), a leave or a refusal that reaches a launch a newer one replaced leaves
// the newer launch alone; a user's own results carry the input they were made in, and a gone
// speaker's transcript is answered; events follow the own input's and the host stretch's frames, and
// only inputs and plain grabs carry the host's tick; snapshots carry who holds what.
#include "RoomMachines.h"

#include "Characters/VornicController.h"
#include "Characters/VornicPlayerState.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"
#include "Engine/GameInstance.h"
#include "EventsSystems/VornicRoomClock.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicRoomResults.h"
#include "Misc/OutputDeviceMemory.h"
#include "Tests/ScopedSetting.h"
#include "Data/VornicPackage.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameMode.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace VornicRoomTests;

namespace
{
	bool MarkedHost(const FViewerMachine& On, int32 PeerId)
	{
		const AVornicController* Proxy = On.PeerUser(PeerId);
		const AVornicPlayerState* State = Proxy ? Cast<AVornicPlayerState>(Proxy->PlayerState) : nullptr;
		return State && State->bIsHost;
	}

	TSharedRef<FJsonObject> Json(const FString& Text)
	{
		const TSharedPtr<FJsonObject> Object = VornicCollab::FromJson(Text);
		check(Object.IsValid());
		return Object.ToSharedRef();
	}

	// The kinds of the events that travelled, in order (only those of Only when given).
	TArray<FString> KindsSent(const FTestRelay& Relay, const TSet<FString>& Only = TSet<FString>())
	{
		TArray<FString> Kinds;
		for (const FString& Text : Relay.Seen)
		{
			const TSharedPtr<FJsonObject> Message = VornicCollab::FromJson(Text);
			const FString Kind = Message.IsValid() ? VornicCollab::JsonString(Message, TEXT("k"), FString()) : FString();
			if (Message.IsValid() && VornicCollab::JsonString(Message, TEXT("t"), FString()) == TEXT("ev") && (Only.IsEmpty() || Only.Contains(Kind)))
			{
				Kinds.Add(Kind);
			}
		}
		return Kinds;
	}

	class RoomPeers : public ::testing::Test
	{
	protected:
		FTestWorld Engine{ViewerInstance()};
		FViewerMachine Host{Engine.GetGameInstance(), 1, true};
		FViewerMachine Ada{Engine.GetGameInstance(), 2, false};
		FViewerMachine Bob{Engine.GetGameInstance(), 3, false};
		FTestRelay Relay;
		TArray<TSharedRef<FTestRelay::FLink>> Links{JoinByHand(Relay, {&Host, &Ada, &Bob})};
	};
}

TEST_F(RoomPeers, OnlyTheHostsStandInIsMarkedHostAndANewcomerRunsTheUserJoinedLogicOnTheOthers)
{
	Relay.Deliver();
	ASSERT_EQ(Ada.Session->HostPeerId, Host.PeerId);
	EXPECT_TRUE(MarkedHost(Ada, Host.PeerId));
	EXPECT_FALSE(MarkedHost(Ada, Bob.PeerId));
	EXPECT_TRUE(MarkedHost(Bob, Host.PeerId));
	EXPECT_FALSE(MarkedHost(Host, Ada.PeerId));
	EXPECT_FALSE(MarkedHost(Host, Bob.PeerId));

	// The relay tells Ada of a newcomer: her scene's user-joined logic runs once, for its stand-in;
	// a join that a peer wrote runs nothing.
	AVornicViewerGameMode* Mode = Ada.Machine.World->SpawnActor<AVornicViewerGameMode>();
	Ada.Machine.World->SetAuthGameMode(Mode);
	TArray<AVornicController*> Joined;
	Mode->OnUserJoinedScene.AddLambda([&Joined](AVornicController* User) { Joined.Add(User); });
	Ada.Session->HandleMessage(Json(TEXT(R"({"t":"join","peer":{"id":9,"name":"Cyd"}})")));
	ASSERT_EQ(Joined.Num(), 1);
	EXPECT_EQ(Joined[0], Ada.PeerUser(9));
	EXPECT_FALSE(MarkedHost(Ada, 9));
	Ada.Session->HandleMessage(Json(TEXT(R"({"t":"join","from":3,"peer":{"id":10,"name":"Eve"}})")));
	EXPECT_EQ(Joined.Num(), 1);
	EXPECT_EQ(Ada.PeerUser(10), nullptr);
	// The newcomer leaves: no stand-in is marked host but the host's.
	Ada.Session->HandleMessage(Json(TEXT(R"({"t":"leave","id":9})")));
	EXPECT_EQ(Ada.PeerUser(9), nullptr);
	EXPECT_TRUE(MarkedHost(Ada, Host.PeerId));
}

TEST(RoomHostPerson, ByAccountWhenBothAreKnownElseByVoiceIgnoringCase)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine M(Engine.GetGameInstance(), 2, false);
	struct FCase
	{
		int64 HostUid;
		const TCHAR* HostVoice;
		int64 PeerUid;
		const TCHAR* PeerVoice;
		bool bHost;
	};
	const FCase Cases[] = {
		{42, TEXT("v-host"), 42, TEXT("other"), true},
		{42, TEXT("v-host"), 43, TEXT("v-host"), false},
		{-1, TEXT("v-host"), 43, TEXT("V-HOST"), true},
		{42, TEXT("v-host"), -1, TEXT("V-Host"), true},
		{-1, TEXT(""), 42, TEXT(""), false},
		{-1, TEXT("v-host"), -1, TEXT("v-hos"), false},
	};
	for (const FCase& Case : Cases)
	{
		M.Session->HostUid = Case.HostUid;
		M.Session->HostVoiceIdentity = Case.HostVoice;
		FVornicRelayPeer Peer;
		Peer.Uid = Case.PeerUid;
		Peer.Voice = Case.PeerVoice;
		EXPECT_EQ(M.Session->IsHostPerson(Peer), Case.bHost) << Case.HostUid << " " << TCHAR_TO_UTF8(Case.HostVoice) << " / " << Case.PeerUid << " "
															 << TCHAR_TO_UTF8(Case.PeerVoice);
	}
}

// A room keeps as many peers as a lobby lists and a few more that may be the host, each name cut as
// the lobby cuts it: peers past the caps get no stand-in (one log line for the table), the host
// person still finds room (by the host's account on the ticket, as the relay answers for it: on a
// relay that vouches, only where it checked the peer), and a peer already listed is listed again.
TEST(RoomHostPerson, ThePeerTableStopsAtTheLobbysCapsKeepingRoomForTheHostAndNamesAreCut)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine M(Engine.GetGameInstance(), 2, false);
	const VornicTests::FScopedSetting Listed(VornicCollab::SettingsSection(), TEXT("MaxPeers"), TEXT("3"));
	const VornicTests::FScopedSetting ForHost(VornicCollab::SettingsSection(), TEXT("MaxHostPeers"), TEXT("1"));
	const VornicTests::FScopedSetting Name(VornicCollab::SettingsSection(), TEXT("MaxDisplayNameChars"), TEXT("8"));
	M.Session->Ticket.HostUserId = 42;
	ASSERT_EQ(M.Session->HostUid, -1) << "no announcement has named the host person";
	ASSERT_EQ(M.Session->NumPeers(), 0);
	FScopedLogCapture Log;
	const auto Add = [&M](int32 Id, int64 Uid, bool bVerified = false) {
		FVornicRelayPeer Peer;
		Peer.Id = Id;
		Peer.Uid = Uid;
		Peer.bVerified = bVerified;
		Peer.Name = FString::ChrN(100, TEXT('n'));
		M.Session->AddPeer(Peer);
		return M.PeerUser(Id) != nullptr;
	};
	for (int32 Id = 10; Id < 15; ++Id)
	{
		EXPECT_EQ(Add(Id, 100 + Id), Id < 13) << Id;
	}
	EXPECT_FALSE(Add(19, 42)) << "the host's account, not checked by a relay that vouches";
	EXPECT_TRUE(Add(20, 42, true)) << "the host person beyond the guests";
	EXPECT_FALSE(Add(21, 42, true)) << "a second one finds no room";
	M.Session->AddPeer(10);
	EXPECT_NE(M.PeerUser(10), nullptr);
	EXPECT_EQ(M.Session->NumPeers(), 4);
	const UVornicCollabSceneSession::FPeer* Cut = M.Session->Peers.Find(20);
	ASSERT_NE(Cut, nullptr);
	EXPECT_EQ(Cut->Peer.Name.Len(), 8);
	EXPECT_TRUE(Cut->Peer.Name.EndsWith(TEXT("\u2026")));
	EXPECT_EQ(Log.CountMatching(TEXT("table of peers is full")), 1);
	EXPECT_EQ(Log.CountMatching(TEXT("display name of 100 characters")), 4) << "once per sender";
}

// The places kept for the host go only to a peer the relay lists under the host's account: once an
// announcement showed the host person, a peer that names its voice identity, or (on a relay that
// vouches) its account unchecked, looks like it without being it, and many such would crowd the
// host out of its own places.
TEST(RoomHostPerson, APeerThatOnlyLooksLikeTheHostPersonTakesNoPlaceKeptForTheHost)
{
	const VornicTests::FScopedSetting Listed(VornicCollab::SettingsSection(), TEXT("MaxPeers"), TEXT("1"));
	const VornicTests::FScopedSetting ForHost(VornicCollab::SettingsSection(), TEXT("MaxHostPeers"), TEXT("1"));
	struct FCase
	{
		int64 Uid;
		bool bVerified;
		const TCHAR* Voice;
		bool bVouches;
		bool bKept;
	};
	const FCase Cases[] = {
		{42, false, TEXT(""), true, false},
		{-1, false, TEXT("V-HOST"), true, false},
		{-1, true, TEXT("v-host"), true, false},
		{-1, false, TEXT("v-host"), false, false},
		{43, false, TEXT("v-host"), false, false},
		{42, true, TEXT("v-host"), true, true},
		{42, false, TEXT(""), false, true},
	};
	for (const FCase& Case : Cases)
	{
		FTestWorld Engine{ViewerInstance()};
		FViewerMachine M(Engine.GetGameInstance(), 2, false);
		M.Session->Ticket.HostUserId = 42;
		M.Session->HostUid = 42;
		M.Session->HostVoiceIdentity = TEXT("v-host");
		const TSharedRef<FJsonObject> First = MakeShared<FJsonObject>();
		First->SetNumberField(TEXT("id"), 10);
		if (Case.bVouches)
		{
			First->SetBoolField(TEXT("verified"), false);
		}
		M.Session->AddPeer(M.Session->RelayAccounts.ReadPeer(First));
		ASSERT_NE(M.PeerUser(10), nullptr);
		FVornicRelayPeer Peer;
		Peer.Id = 20;
		Peer.Uid = Case.Uid;
		Peer.bVerified = Case.bVerified;
		Peer.Voice = Case.Voice;
		M.Session->AddPeer(Peer);
		EXPECT_EQ(M.PeerUser(20) != nullptr, Case.bKept) << Case.Uid << " " << Case.bVerified << " " << TCHAR_TO_UTF8(Case.Voice) << " " << Case.bVouches;
	}
}

// A machine this one does not list is listed from the record its "host" announcement carries only
// on a relay that lists peers as they say, only under the host's account, only while the table has
// room, and only from a host announcement; under the relay's sender id, never as checked.
TEST(RoomHostPerson, AHostAnnouncementsOwnRecordListsTheHostOnlyWhereTheRelayWouldHave)
{
	const VornicTests::FScopedSetting Listed(VornicCollab::SettingsSection(), TEXT("MaxPeers"), TEXT("1"));
	const VornicTests::FScopedSetting ForHost(VornicCollab::SettingsSection(), TEXT("MaxHostPeers"), TEXT("1"));
	const FString Lists = TEXT(R"({"t":"welcome","id":2,"peers":[{"id":10,"uid":5}]})");
	const FString Record = TEXT(R"({"id":99,"uid":42,"name":"Hosting","voice":"v-host","verified":true})");
	struct FCase
	{
		const char* What;
		FString Welcome;
		FString Ev;
		bool bListed;
	};
	const FCase Cases[] = {
		{"the host's announcement on a relay that lists", Lists, TEXT(R"({"t":"ev","k":"host","from":20,"peer":)") + Record + TEXT("}"), true},
		{"on a relay that vouches", TEXT(R"({"t":"welcome","id":2,"peers":[{"id":10,"uid":5,"verified":false}]})"),
			TEXT(R"({"t":"ev","k":"host","from":20,"peer":)") + Record + TEXT("}"), false},
		{"another account's record", Lists, TEXT(R"({"t":"ev","k":"host","from":20,"peer":{"uid":43}})"), false},
		{"a table without room", TEXT(R"({"t":"welcome","id":2,"peers":[{"id":10,"uid":5},{"id":11,"uid":42}]})"),
			TEXT(R"({"t":"ev","k":"host","from":20,"peer":)") + Record + TEXT("}"), false},
		{"another kind of event", Lists, TEXT(R"({"t":"ev","k":"lang","from":20,"peer":)") + Record + TEXT("}"), false},
	};
	for (const FCase& Case : Cases)
	{
		FTestWorld Engine{ViewerInstance()};
		FTestRelay Relay;
		FViewerMachine Bob(Engine.GetGameInstance(), 2, false);
		Relay.Join(Bob.Session, 2);
		Bob.Session->HandleMessage(Json(Case.Welcome));
		Bob.Session->HandleMessage(Json(Case.Ev));
		const UVornicCollabSceneSession::FPeer* Host = Bob.Session->Peers.Find(20);
		ASSERT_EQ(Host != nullptr, Case.bListed) << Case.What;
		EXPECT_EQ(Bob.Session->HostPeerId, Case.bListed ? 20 : -1) << Case.What;
		EXPECT_FALSE(Bob.Session->Peers.Contains(99)) << Case.What;
		if (Host)
		{
			EXPECT_EQ(Host->Peer.Uid, 42);
			EXPECT_FALSE(Host->Peer.bVerified);
			EXPECT_EQ(Host->Peer.Name, TEXT("Hosting"));
			EXPECT_NE(Bob.PeerUser(20), nullptr);
		}
	}
}

// The host announces itself again at a leave only on a relay that lists peers as they say, and only
// while a newcomer's table may have left it out: the leaver was not listed here, or the table held
// the lobby's many (here 2) before the leave.
TEST(RoomHostPerson, TheHostAnnouncesItselfAgainAtALeaveOnlyWhileANewcomersTableMayHaveLeftItOut)
{
	const VornicTests::FScopedSetting Listed(VornicCollab::SettingsSection(), TEXT("MaxPeers"), TEXT("2"));
	const VornicTests::FScopedSetting ForHost(VornicCollab::SettingsSection(), TEXT("MaxHostPeers"), TEXT("1"));
	struct FCase
	{
		const char* What;
		const TCHAR* Welcome;
		int32 Leaver;
		bool bAnnounces;
	};
	const FCase Cases[] = {
		{"a leaver not listed", TEXT(R"({"t":"welcome","id":1,"peers":[{"id":10,"uid":5},{"id":11,"uid":6},{"id":12,"uid":7}]})"), 12, true},
		{"a table at the lobby's many", TEXT(R"({"t":"welcome","id":1,"peers":[{"id":10,"uid":5},{"id":11,"uid":6}]})"), 10, true},
		{"a smaller room", TEXT(R"({"t":"welcome","id":1,"peers":[{"id":10,"uid":5}]})"), 10, false},
		{"a relay that vouches", TEXT(R"({"t":"welcome","id":1,"peers":[{"id":10,"uid":5,"verified":false},{"id":11,"uid":6,"verified":false},{"id":12,"uid":7,"verified":false}]})"),
			12, false},
	};
	for (const FCase& Case : Cases)
	{
		FTestWorld Engine{ViewerInstance()};
		FTestRelay Relay;
		FViewerMachine Host(Engine.GetGameInstance(), 1, true);
		Relay.Join(Host.Session, 1);
		Host.Session->HandleMessage(Json(Case.Welcome));
		Relay.Queue.clear();
		Host.Session->HandleMessage(Json(FString::Printf(TEXT(R"({"t":"leave","id":%d})"), Case.Leaver)));
		const bool bAnnounced = std::any_of(Relay.Queue.begin(), Relay.Queue.end(), [](const std::pair<int32, FString>& Sent) {
			return Sent.second.Contains(TEXT("\"k\":\"host\"")) && Sent.second.Contains(TEXT("\"peer\":{"));
		});
		EXPECT_EQ(bAnnounced, Case.bAnnounces) << Case.What;
	}
}

// Accepting the host takes its person from its record. After a reconnection the host is found again
// under its new peer id; when no listed peer is the host person, the snapshot waits for the next host
// announcement, and without one the wait ends after 30 s.
TEST(RoomHostPerson, AReconnectionFindsTheHostAgainOrWaitsThirtySecondsForIt)
{
	FTestWorld Engine{ViewerInstance()};
	FTestRelay Relay;
	FViewerMachine Ada(Engine.GetGameInstance(), 2, false);
	Relay.Join(Ada.Session, 2);
	UVornicCollabSceneSession* S = Ada.Session;
	S->HandleMessage(Json(TEXT(R"({"t":"welcome","id":2,"peers":[{"id":1,"uid":42,"voice":"v-host"}]})")));
	S->HandleMessage(Json(TEXT(R"({"t":"ev","k":"host","from":1,"pin":1})")));
	ASSERT_EQ(S->HostPeerId, 1);
	EXPECT_EQ(S->HostUid, 42);
	EXPECT_EQ(S->HostVoiceIdentity, TEXT("v-host"));
	EXPECT_TRUE(S->bPinInputs);

	const auto Asks = [&Relay] {
		int32 N = 0;
		for (const std::pair<int32, FString>& Sent : Relay.Queue)
		{
			N += Sent.second.Contains(TEXT("\"k\":\"syncask\"")) ? 1 : 0;
		}
		return N;
	};
	// The host came back as peer 5: found by its account, asked for the snapshot.
	S->HandleClosed(true, TEXT("lost"));
	Relay.Queue.clear();
	S->HandleMessage(Json(TEXT(R"({"t":"welcome","id":6,"peers":[{"id":4,"uid":7},{"id":5,"uid":42}],"syncFrom":4})")));
	EXPECT_EQ(S->HostPeerId, 5);
	EXPECT_EQ(Asks(), 1);
	EXPECT_FALSE(S->bWaitingForHost);

	// Not there at all: nothing asked; held events wait; the host's announcement asks.
	S->HandleClosed(true, TEXT("lost"));
	Relay.Queue.clear();
	S->HandleMessage(Json(TEXT(R"({"t":"welcome","id":7,"peers":[{"id":4,"uid":7}],"syncFrom":4})")));
	EXPECT_EQ(S->HostPeerId, -1);
	EXPECT_TRUE(S->bWaitingForHost);
	EXPECT_TRUE(S->bHoldInbound);
	EXPECT_EQ(Asks(), 0);
	S->HandleMessage(Json(TEXT(R"({"t":"join","peer":{"id":8,"uid":42}})")));
	S->HandleMessage(Json(TEXT(R"({"t":"ev","k":"host","from":8})")));
	EXPECT_EQ(S->HostPeerId, 8);
	EXPECT_FALSE(S->bWaitingForHost);
	EXPECT_EQ(Asks(), 1);

	// Not there, and no announcement: after 30 s this machine goes on with what it has, and what it
	// queued meanwhile is dropped (it was made against a state nobody confirmed).
	S->HandleClosed(true, TEXT("lost"));
	S->SendEv(TEXT("vis"), Json(TEXT(R"({"guid":"v","on":false})")));
	ASSERT_EQ(S->NumOutboxEvents(), 1);
	S->HandleMessage(Json(TEXT(R"({"t":"welcome","id":9,"peers":[{"id":4,"uid":7}],"syncFrom":4})")));
	ASSERT_TRUE(S->bWaitingForHost);
	for (int32 Frame = 0; Frame < 29 * 60; ++Frame)
	{
		Ada.Frame();
	}
	EXPECT_FALSE(S->bCaughtUp) << "still waiting after 29 s";
	for (int32 Frame = 0; Frame < 2 * 60; ++Frame)
	{
		Ada.Frame();
	}
	EXPECT_TRUE(S->bCaughtUp);
	EXPECT_FALSE(S->bWaitingForHost);
	EXPECT_FALSE(S->bHoldInbound);
	EXPECT_EQ(S->NumOutboxEvents(), 0);
	EXPECT_FALSE(S->IsOutboxActive());

	// A snapshot that comes meanwhile from a machine that is not the host person is refused, and
	// when the 30 s are over this machine goes on with what it has.
	AVornicTransformNode* Lamp = Ada.Node(8);
	ASSERT_TRUE(Lamp->IsVisible(true));
	S->HandleMessage(Json(TEXT(R"({"t":"join","peer":{"id":11,"uid":42}})")));
	S->HandleMessage(Json(TEXT(R"({"t":"ev","k":"host","from":11})")));
	ASSERT_EQ(S->HostPeerId, 11);
	S->HandleClosed(true, TEXT("lost"));
	S->HandleMessage(Json(TEXT(R"({"t":"welcome","id":12,"peers":[{"id":4,"uid":7}],"syncFrom":4})")));
	ASSERT_TRUE(S->bWaitingForHost);
	S->HandleMessage(Json(FString::Printf(TEXT(R"({"t":"sync","from":4,"state":{"hostId":0,"vis":[["%s",0]]}})"), *S->NodeGuid(Lamp))));
	EXPECT_FALSE(S->bCaughtUp);
	EXPECT_FALSE(S->SetAsideSync.IsValid());
	for (int32 Frame = 0; Frame < 31 * 60; ++Frame)
	{
		Ada.Frame();
	}
	EXPECT_TRUE(S->bCaughtUp);
	EXPECT_TRUE(Lamp->IsVisible(true)) << "the stranger's snapshot was not taken";
}

// A session whose launch a newer launch replaced: the old host's leave, its end and a refusal mark
// it left and leave the manager's newer launch as it is.
TEST(RoomHostPerson, ALeaveEndOrRefusalOfAReplacedLaunchLeavesTheNewerLaunchAlone)
{
	FTestWorld Engine{ViewerInstance()};
	for (const TCHAR* Text : {TEXT(R"({"t":"leave","id":1})"), TEXT(R"({"t":"denied","reason":"full"})"), TEXT(R"({"t":"ev","k":"end","from":1,"why":"ended"})")})
	{
		FVornicCollabSceneTicket Ticket = LaunchTicket(false, TEXT("room-3"));
		Ticket.LaunchSerial = 1;
		FViewerMachine Ada(Engine.GetEngine(), 2, Ticket);
		Ada.Session->OnWorldBeginPlay(*Ada.Machine.World);
		ASSERT_TRUE(Ada.Session->bHasTicket);
		Ada.Session->bActive = true;
		Ada.Session->MyPeerId = 2;
		Ada.Session->AddPeer(1);
		Ada.Session->HostPeerId = 1;
		UVornicCollabManager* Manager = Ada.OwnInstance->GetSubsystem<UVornicCollabManager>();
		Manager->CurrentLaunch->LaunchSerial = 2;
		Ada.Session->HandleMessage(Json(Text));
		EXPECT_TRUE(Ada.Session->IsLeft()) << TCHAR_TO_UTF8(Text);
		ASSERT_TRUE(Manager->CurrentLaunch.IsSet()) << TCHAR_TO_UTF8(Text);
		EXPECT_EQ(Manager->CurrentLaunch->LaunchSerial, 2) << TCHAR_TO_UTF8(Text);
	}
}

// Results made inside an input carry it: the own input in its frame, a peer's while it is applied.
// The host answers a gone speaker's transcript keys, stamped or not, at the leave and when awaited
// later, with an empty text.
TEST_F(RoomPeers, ResultKeysCarryTheirInputAndAGoneSpeakersTranscriptIsAnswered)
{
	Relay.Deliver();
	UVornicCollabSceneSession* S = Ada.Session;
	EXPECT_EQ(S->NextResultKey(TEXT("shot|2")), TEXT("shot|2#1")) << "no input open";
	S->OpenLocalInput();
	const int32 Own = S->GetInputScope().Number;
	EXPECT_EQ(S->NextResultKey(TEXT("shot|2")), FString::Printf(TEXT("shot|2@2.%d#1"), Own));
	EXPECT_EQ(S->NextResultKey(TEXT("shot|2")), FString::Printf(TEXT("shot|2@2.%d#2"), Own));
	EXPECT_EQ(S->NextResultKey(TEXT("http|get|x")), TEXT("http|get|x#1")) << "a kind that is not a user's own";
	EXPECT_EQ(S->NextResultKey(TEXT("rec|2|x")), TEXT("rec|2|x#1")) << "two bars";
	UVornicCollabSceneSession::EndLocalInputActions(S);

	// Bob's key, applied on the host: his input 14 names what its logic makes.
	FString InPeerInput;
	const FDelegateHandle Pressed = AVornicController::OnKeyPressed.AddLambda([&](const FString&, AVornicController*) {
		InPeerInput = Host.Session->NextResultKey(TEXT("aistt|3"));
	});
	Host.Session->HandleMessage(Json(TEXT(R"({"t":"ev","k":"key","from":3,"key":"a","on":true,"n":14,"ran":1})")));
	AVornicController::OnKeyPressed.Remove(Pressed);
	EXPECT_EQ(InPeerInput, TEXT("aistt|3@3.14#1"));

	// On the host: one transcript of Bob's awaited when he leaves, one awaited after.
	TArray<FString> Heard;
	Host.Session->AwaitResult(TEXT("aistt|3@3.14#1"), [&Heard](const TSharedRef<FJsonObject>& R) { Heard.Add(R->GetStringField(TEXT("key")) + TEXT("=") + R->GetStringField(TEXT("text"))); });
	Relay.Leave(Bob.PeerId);
	Host.Session->AwaitResult(TEXT("aistt|3#2"), [&Heard](const TSharedRef<FJsonObject>& R) { Heard.Add(R->GetStringField(TEXT("key")) + TEXT("=") + R->GetStringField(TEXT("text"))); });
	EXPECT_EQ(Heard, (TArray<FString>{TEXT("aistt|3@3.14#1="), TEXT("aistt|3#2=")}));
	// Ada, waiting for the same, gets the host's answer.
	TArray<FString> AdaHeard;
	S->AwaitResult(TEXT("aistt|3#2"), [&AdaHeard](const TSharedRef<FJsonObject>& R) { AdaHeard.Add(R->GetStringField(TEXT("text"))); });
	Relay.Deliver();
	for (int32 Frame = 0; Frame < 10 && AdaHeard.IsEmpty(); ++Frame)
	{
		Ada.Frame();
	}
	EXPECT_EQ(AdaHeard, (TArray<FString>{TEXT("")}));
}

// An input the room clock has put in order runs once, as its sender's: never for this machine's own
// input (which ran when it was made), never without a sender and never for an "f" that names no peer
// (anything but a whole number).
TEST_F(RoomPeers, AnInputTheClockOrderedRunsAsItsSendersAndNeverAsThisMachinesOwn)
{
	Relay.Deliver();
	UVornicRoomClock* Clock = Ada.Machine.Clock;
	ASSERT_TRUE(Clock && Clock->OnInput);
	TArray<AVornicController*> Pressed;
	const FDelegateHandle Watch = AVornicController::OnKeyPressed.AddLambda([&Pressed](const FString&, AVornicController* User) { Pressed.Add(User); });
	const auto Deliver = [Clock](const FString& Sender) {
		Clock->OnInput(Json(FString::Printf(TEXT(R"({"k":"key","key":"a","on":true,"n":5,"ran":1%s})"), *Sender)));
	};
	Deliver(FString::Printf(TEXT(",\"f\":%d"), Ada.PeerId));
	Deliver(FString());
	Deliver(TEXT(",\"f\":-1"));
	Deliver(FString::Printf(TEXT(",\"f\":\"%d\""), Bob.PeerId));
	Deliver(FString::Printf(TEXT(",\"f\":%d.5"), Bob.PeerId));
	EXPECT_TRUE(Pressed.IsEmpty());
	Deliver(FString::Printf(TEXT(",\"f\":%d"), Bob.PeerId));
	AVornicController::OnKeyPressed.Remove(Watch);
	ASSERT_EQ(Pressed.Num(), 1);
	EXPECT_EQ(Pressed[0], Ada.PeerUser(Bob.PeerId));
}

// A result owed by a peer that left is answered by the host with the failure of its kind; keys of
// other shapes, of kinds the host does not answer for, or of peers still here are left waiting.
TEST_F(RoomPeers, TheHostAnswersAGoneOwnersResultsWithTheFailureOfTheirKind)
{
	Relay.Deliver();
	Relay.Leave(Bob.PeerId);
	struct FCase
	{
		const TCHAR* Key;
		const TCHAR* Answer;
	};
	const FCase Cases[] = {
		{TEXT("shot|3#1"), TEXT(R"({"ok":false})")},
		{TEXT("rec|3@3.14#2"), TEXT(R"({"ok":false})")},
		{TEXT("DASH|3#1"), TEXT(R"({"ok":false})")},
		{TEXT("recstop|3#1"), TEXT(R"({"file":""})")},
		{TEXT("upload|3#1"), TEXT(R"({"ok":false,"code":0,"body":""})")},
		{TEXT("shot|2#1"), nullptr},
		{TEXT("shot3#1"), nullptr},
		{TEXT("shot|3"), nullptr},
		{TEXT("shot|x3#1"), nullptr},
		{TEXT("shot|@3#1"), nullptr},
		{TEXT("http|3#1"), nullptr},
	};
	for (const FCase& Case : Cases)
	{
		TOptional<FString> Answer;
		Host.Session->AwaitResult(Case.Key, [&Answer](const TSharedRef<FJsonObject>& Result) {
			TSharedRef<FJsonObject> Fields = MakeShared<FJsonObject>(*Result);
			Fields->RemoveField(TEXT("key"));
			Answer = VornicCollab::ToJson(Fields);
		});
		if (Case.Answer)
		{
			EXPECT_EQ(Answer.Get(FString()), Case.Answer) << TCHAR_TO_UTF8(Case.Key);
		}
		else
		{
			EXPECT_FALSE(Answer.IsSet()) << TCHAR_TO_UTF8(Case.Key);
		}
	}
}

// Ordered events that the own input causes leave after that input's own events; what the host
// raises during a stretch of its clock leaves after the stretch's frames, carrying the tick it was
// raised in; only inputs and grabs that are not a hand's carry the host's tick.
TEST_F(RoomPeers, EventsFollowTheOwnInputAndTheHostStretchAndOnlyInputsCarryTheTick)
{
	Relay.Deliver();
	Relay.Seen.Reset();
	UVornicCollabSceneSession* S = Ada.Session;
	S->OpenLocalInput();
	S->SendEv(TEXT("menu"), Json(TEXT(R"({"guid":"m","item":"i"})")));
	S->NotifyKey(TEXT("A"), true);
	EXPECT_EQ(KindsSent(Relay), TArray<FString>()) << "nothing leaves before the frame ends";
	S->FlushLocalInputEvs();
	Relay.Deliver();
	// (The host's clock frame that carries the key to the room goes too.)
	EXPECT_EQ(KindsSent(Relay, {TEXT("key"), TEXT("menu")}), (TArray<FString>{TEXT("key"), TEXT("menu")}));

	Relay.Seen.Reset();
	UVornicRoomClock* Clock = Host.Machine.Clock;
	uint64 RaisedAt = 0;
	Clock->RunStretch(MakeShared<FJsonObject>(), [&] {
		RaisedAt = Clock->TickGen;
		Host.Session->SendEv(TEXT("tap"), Json(TEXT(R"({"guid":"t","chain":[]})")));
		Host.Session->SendEv(TEXT("vis"), Json(TEXT(R"({"guid":"v"})")));
		EXPECT_TRUE(Relay.Queue.empty()) << "kept back during the stretch";
	});
	Host.Session->SendEv(TEXT("grab"), Json(TEXT(R"({"guid":"g","on":true})")));
	Host.Session->SendEv(TEXT("grab"), Json(TEXT(R"({"guid":"h","on":true,"hand":true})")));
	Relay.Deliver();
	EXPECT_EQ(KindsSent(Relay), (TArray<FString>{TEXT("clk"), TEXT("tap"), TEXT("vis"), TEXT("grab"), TEXT("grab")}));
	const TArray<TSharedPtr<FJsonObject>> Taps = Relay.Of(TEXT("tap"));
	ASSERT_EQ(Taps.Num(), 1);
	EXPECT_EQ(VornicCollab::JsonNumber(Taps[0], TEXT("tg"), -1), static_cast<double>(RaisedAt));
	EXPECT_FALSE(Relay.Of(TEXT("vis"))[0]->HasField(TEXT("tg")));
	const TArray<TSharedPtr<FJsonObject>> Grabs = Relay.Of(TEXT("grab"));
	ASSERT_EQ(Grabs.Num(), 2);
	EXPECT_TRUE(Grabs[0]->HasField(TEXT("tg")));
	EXPECT_FALSE(Grabs[1]->HasField(TEXT("tg")));

	// A stretch that ends inside a room apply still lets what it kept back go.
	Relay.Seen.Reset();
	{
		TGuardValue<int32> Applying(Host.Session->RemoteApplyDepth, 1);
		Clock->RunStretch(MakeShared<FJsonObject>(), [&] {
			TGuardValue<int32> Own(Host.Session->RemoteApplyDepth, 0);
			Host.Session->SendEv(TEXT("tap"), Json(TEXT(R"({"guid":"u","chain":[]})")));
		});
	}
	Relay.Deliver();
	EXPECT_EQ(KindsSent(Relay), (TArray<FString>{TEXT("clk"), TEXT("tap")}));
}

// A late joiner learns who holds what from the snapshot: the peers' holds come first, grabs, hand
// holds and scene building alike (a peer's scene-building target is a hold of its own), then this
// user's grabs and hand holds; each is held here too. Every grab flag the room set is listed, also
// of a node this machine no longer has. A sequence row of a sequence not here yet waits for it.
TEST_F(RoomPeers, ASnapshotCarriesEveryClaimAndGrabFlagAndKeepsRowsOfSequencesNotYetHere)
{
	Relay.Deliver();
	const FString Box = Host.Session->NodeGuid(Host.Node(41));
	const FString Lamp = Host.Session->NodeGuid(Host.Node(42));
	const FString Cup = Host.Session->NodeGuid(Host.Node(43));
	const FString Shelf = Host.Session->NodeGuid(Host.Node(44));
	Host.Session->RemoteHolds.Add(Box, UVornicCollabSceneSession::FRemoteHold{Bob.PeerId, false, false});
	Host.Session->LocalHolds.Add(Lamp);
	Host.Session->HandHolds.Add(Cup);
	// Ada moves the shelf with her scene-building gizmo.
	Host.Session->HandleMessage(Json(FString::Printf(TEXT(R"({"t":"ev","k":"sbtarget","guid":"%s","from":%d})"), *Shelf, Ada.PeerId)));
	Host.Session->GrabbableFlags.Add(Box, false);
	Host.Session->GrabbableFlags.Add(TEXT("0f000000-0000-0000-0000-00000000dead"), true);
	Host.Session->IgnoreGrabFlags.Add(TEXT("0f000000-0000-0000-0000-00000000beef"), false);
	const auto Rows = [](const TSharedRef<FJsonObject>& State, const TCHAR* Key) {
		TArray<FString> Out;
		for (const TSharedPtr<FJsonValue>& Row : State->GetArrayField(Key))
		{
			TArray<FString> Cells;
			for (const TSharedPtr<FJsonValue>& Cell : Row->AsArray())
			{
				Cells.Add(VornicCollab::JsonText(Cell, TEXT("?")));
			}
			Out.Add(FString::Join(Cells, TEXT(",")));
		}
		return Out;
	};
	const TSharedRef<FJsonObject> Snapshot = Host.Session->BuildSnapshot();
	const TArray<FString> Claims = Rows(Snapshot, TEXT("claims"));
	const int32 BoxAt = Claims.Find(FString::Printf(TEXT("3,%s,grab"), *Box));
	const int32 ShelfAt = Claims.Find(FString::Printf(TEXT("2,%s,build"), *Shelf));
	const int32 LampAt = Claims.Find(FString::Printf(TEXT("1,%s,grab"), *Lamp));
	const int32 CupAt = Claims.Find(FString::Printf(TEXT("1,%s,grab,1"), *Cup));
	ASSERT_TRUE(BoxAt != INDEX_NONE && ShelfAt != INDEX_NONE && LampAt != INDEX_NONE && CupAt != INDEX_NONE) << TCHAR_TO_UTF8(*FString::Join(Claims, TEXT(" ")));
	EXPECT_EQ(Claims.Num(), 4);
	EXPECT_LT(FMath::Max(BoxAt, ShelfAt), LampAt) << "the peers' holds first";
	EXPECT_LT(LampAt, CupAt);
	const TArray<FString> Grabon = Rows(Snapshot, TEXT("grabon"));
	EXPECT_TRUE(Grabon.Contains(FString::Printf(TEXT("%s,0"), *Box)));
	EXPECT_TRUE(Grabon.Contains(TEXT("0f000000-0000-0000-0000-00000000dead,1")));
	EXPECT_EQ(Rows(Snapshot, TEXT("nograb")), TArray<FString>{TEXT("0f000000-0000-0000-0000-00000000beef,0")});

	FViewerMachine Late(Engine.GetGameInstance(), 4, false);
	AVornicTransformNode* BoxThere = Late.Node(41);
	Late.Node(42);
	Late.Node(43);
	AVornicTransformNode* ShelfThere = Late.Node(44);
	JoinLate(Relay, Late, Host.PeerId);
	Late.Session->AddPeer(Host.PeerId);
	Late.Session->AddPeer(Ada.PeerId);
	Late.Session->AddPeer(Bob.PeerId);
	Relay.Deliver();
	ASSERT_TRUE(Late.Session->bCaughtUp);
	const TMap<FString, UVornicCollabSceneSession::FRemoteHold>& Held = Late.Session->RemoteHolds;
	ASSERT_TRUE(Held.Contains(Box) && Held.Contains(Lamp) && Held.Contains(Cup) && Held.Contains(Shelf));
	EXPECT_EQ(Held[Box].Peer, Bob.PeerId);
	EXPECT_EQ(Held[Lamp].Peer, Host.PeerId);
	EXPECT_FALSE(Held[Lamp].bHand);
	EXPECT_TRUE(Held[Cup].bHand);
	EXPECT_EQ(Held[Shelf].Peer, Ada.PeerId);
	EXPECT_TRUE(Held[Shelf].bSceneBuild);
	EXPECT_TRUE(Late.Session->IsNodeHeldByPeer(BoxThere));
	EXPECT_TRUE(Late.Session->IsNodeHeldByPeer(ShelfThere));

	// The sequence of a model still being read: its row waits, and applies once it is here.
	const FGuid SequenceId(0x5A, 0, 0, 77);
	const FString Key = SequenceId.ToString(EGuidFormats::DigitsWithHyphensLower);
	Late.Session->ApplySnapshot(Json(FString::Printf(TEXT(R"({"seqs":[["%s",30,0]]})"), *Key)));
	ASSERT_EQ(Late.Session->PendingSeqRows.Num(), 1);
	AVornicAnimationSequence* Sequence = Late.Machine.World->SpawnActor<AVornicAnimationSequence>();
	Sequence->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, SequenceId));
	Late.Package->AddSequence(Sequence);
	Late.Session->ApplyPendingPartRows();
	EXPECT_TRUE(Late.Session->PendingSeqRows.IsEmpty());
	EXPECT_EQ(Sequence->GetCurrentFrame(), 30.0f);

	// A claim of a node that is not here (yet) is taken all the same, so the hold is known when the
	// node comes; a claim of this machine or of a machine it does not know is not.
	const FString Later = TEXT("0f000000-0000-0000-0000-00000000cafe");
	const FString Built = TEXT("0f000000-0000-0000-0000-00000000f00d");
	const FString Stray = TEXT("0f000000-0000-0000-0000-00000000abba");
	Late.Session->ApplySnapshot(Json(FString::Printf(TEXT(R"({"claims":[[%d,"%s","grab",1],[%d,"%s","build"],[%d,"%s","grab"],[9,"%s","grab"]]})"),
		Bob.PeerId, *Later, Ada.PeerId, *Built, Late.PeerId, *Stray, *Stray)));
	const TMap<FString, UVornicCollabSceneSession::FRemoteHold>& After = Late.Session->RemoteHolds;
	ASSERT_TRUE(After.Contains(Later) && After.Contains(Built));
	EXPECT_EQ(After[Later].Peer, Bob.PeerId);
	EXPECT_FALSE(After[Later].bSceneBuild);
	EXPECT_EQ(After[Built].Peer, Ada.PeerId);
	EXPECT_TRUE(After[Built].bSceneBuild);
	EXPECT_FALSE(After.Contains(Stray));
}

// The host's launch tag is its scene's GUID and eight hexadecimal digits of its own; a guest makes
// none. Only the launch's own traffic ("ev", "pose") carries it, and the host names its scene in its
// announcement even when it knows no GUID for it (the file still tells another copy apart).
TEST_F(RoomPeers, TheHostsLaunchTagNamesItsSceneAndRidesOnlyTheLaunchsOwnTraffic)
{
	Relay.Deliver();
	for (FViewerMachine* M : {&Host, &Ada})
	{
		M->Session->Ticket.PackageGuid = TEXT(" {ABCDEF01-2345-6789-ABCD-EF0123456789}");
		M->Session->ResolveMyScene();
		EXPECT_EQ(M->Session->SceneId.Guid, TEXT("abcdef01-2345-6789-abcd-ef0123456789"));
	}
	EXPECT_TRUE(Ada.Session->LaunchTag.IsEmpty());
	const FString Tag = Host.Session->LaunchTag;
	ASSERT_EQ(Tag.Len(), 45) << TCHAR_TO_UTF8(*Tag);
	EXPECT_TRUE(Tag.StartsWith(TEXT("abcdef01-2345-6789-abcd-ef0123456789:")));
	for (const TCHAR Digit : Tag.Right(8))
	{
		EXPECT_TRUE(FChar::IsDigit(Digit) || (Digit >= TEXT('a') && Digit <= TEXT('f'))) << TCHAR_TO_UTF8(*Tag);
	}

	Relay.Seen.Reset();
	Host.Session->ProvideSnapshot(Bob.PeerId);
	Host.Session->SendEv(TEXT("vis"), MakeShared<FJsonObject>());
	Relay.Deliver();
	int32 Syncs = 0;
	for (const FString& Text : Relay.Seen)
	{
		const TSharedPtr<FJsonObject> Message = VornicCollab::FromJson(Text);
		const FString Type = Message.IsValid() ? VornicCollab::JsonString(Message, TEXT("t"), FString()) : FString();
		if (Type == TEXT("sync"))
		{
			++Syncs;
			EXPECT_FALSE(Message->HasField(TEXT("lt"))) << "a snapshot acts whatever launch it comes from";
		}
		else if (Type == TEXT("ev"))
		{
			EXPECT_EQ(VornicCollab::JsonString(Message, TEXT("lt"), FString()), Tag);
		}
	}
	EXPECT_EQ(Syncs, 1);

	Host.Session->SceneId.Guid.Reset();
	Host.Session->AnnounceHost();
	Relay.Deliver();
	const TArray<TSharedPtr<FJsonObject>> Announced = Relay.Of(TEXT("host"));
	ASSERT_FALSE(Announced.IsEmpty());
	const TSharedPtr<FJsonObject>* Scene = nullptr;
	ASSERT_TRUE(Announced.Last()->TryGetObjectField(TEXT("scene"), Scene));
	EXPECT_EQ(VornicCollab::JsonString(*Scene, TEXT("g"), TEXT("?")), FString());
	EXPECT_EQ(VornicCollab::JsonString(*Scene, TEXT("l"), FString()), Tag);
}

// A scene whose launch a newer launch replaced before the scene started does not join the room; the
// current launch's scene does. Going away, only the current launch's scene leaves the room and the
// lobby: the old world of a replaced launch leaves the newer launch and the lobby alone.
TEST(RoomHostPerson, ASceneOfAReplacedLaunchNeitherConnectsNorLeavesTheLobby)
{
	FTestWorld Engine{ViewerInstance()};
	for (const bool bReplaced : {true, false})
	{
		FVornicCollabSceneTicket Ticket = LaunchTicket(false, TEXT("room-3"));
		Ticket.LaunchSerial = 1;
		FViewerMachine Ada(Engine.GetEngine(), 2, Ticket);
		Ada.Session->OnWorldBeginPlay(*Ada.Machine.World);
		ASSERT_TRUE(Ada.Session->bHasTicket);
		UVornicCollabManager* Manager = Ada.OwnInstance->GetSubsystem<UVornicCollabManager>();
		if (bReplaced)
		{
			Manager->CurrentLaunch->LaunchSerial = 2;
		}
		Ada.Machine.GameState->SceneStartDelegate.Broadcast();
		EXPECT_EQ(Ada.Session->bActive, !bReplaced) << (bReplaced ? "replaced" : "current");
		Ada.Session->bActive = true;
		Manager->LobbyGuid = TEXT("lobby-3");
		Ada.Machine.World->DestroyWorld(false);
		Ada.Machine.World = nullptr;
		EXPECT_EQ(Manager->CurrentLaunch.IsSet(), bReplaced) << (bReplaced ? "replaced" : "current");
		EXPECT_EQ(Manager->IsInLobby(), bReplaced) << (bReplaced ? "replaced" : "current");
	}
}

// What a room keeps of its results for late joiners: the first keys of each name, within a cap on
// their texts together; both are settings. A later key, or one past the text cap, is not kept.
TEST(RoomResults, LateJoinersGetTheFirstKeysOfEachNameWithinTheTextCapBothSettings)
{
	struct FCase
	{
		const char* What;
		const TCHAR* Key;
		const TCHAR* Value;
		int32 Kept;
	};
	// Each result below is 28 characters of text.
	const FCase Cases[] = {
		{"the defaults: four keys a name", nullptr, nullptr, 4},
		{"two keys a name", TEXT("MaxKeptResultsPerName"), TEXT("2"), 2},
		{"room for three texts", TEXT("MaxKeptResultChars"), TEXT("84"), 3},
	};
	for (const FCase& Case : Cases)
	{
		TOptional<VornicTests::FScopedSetting> Setting;
		if (Case.Key)
		{
			Setting.Emplace(VornicCollab::SettingsSection(), Case.Key, Case.Value);
		}
		FVornicRoomResults Results;
		for (int32 N = 1; N <= 6; ++N)
		{
			const TSharedRef<FJsonObject> Result = MakeShared<FJsonObject>();
			Result->SetStringField(TEXT("key"), FString::Printf(TEXT("pick#%d"), N));
			Result->SetStringField(TEXT("v"), TEXT("abcde"));
			ASSERT_EQ(VornicCollab::ToJson(Result).Len(), 28);
			Results.Keep(Result);
		}
		EXPECT_EQ(Results.GetKept().Num(), Case.Kept) << Case.What;
		EXPECT_TRUE(Results.GetKept().Contains(TEXT("pick#1"))) << Case.What;
	}
}

// The logic notes a room keeps for late joiners stop at their cap, a setting: past it the oldest
// half goes and the newest note is kept.
TEST(RoomLogicNotes, PastTheirCapTheOldestHalfGoes)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine M(Engine.GetGameInstance(), 2, false);
	AVornicTransformNode* Node = M.Node(3);
	const VornicTests::FScopedSetting Cap(VornicCollab::SettingsSection(), TEXT("MaxLogicNotes"), TEXT("10"));
	const int32 Before = M.Session->GetLogicNotes().Num();
	ASSERT_LT(Before, 10);
	for (int32 I = Before; I < 10; ++I)
	{
		M.Session->NoteLogicIgnoreGrab(Node, true);
	}
	ASSERT_EQ(M.Session->GetLogicNotes().Num(), 10);
	M.Session->NoteLogicIgnoreGrab(Node, false);
	ASSERT_EQ(M.Session->GetLogicNotes().Num(), 6);
	EXPECT_FALSE(M.Session->GetLogicNotes().Last().bValue);
	EXPECT_TRUE(M.Session->GetLogicNotes()[0].bValue);
}
