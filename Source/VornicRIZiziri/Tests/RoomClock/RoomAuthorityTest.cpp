// Who may act as the room's host: three machines on the relay (the host's account 42, two guests);
// a guest forges the host's events (a clock frame writing a room variable, a host claim, the end of
// the session, permissions, forwarded changes, a result it does not own) and none of them changes
// anything on any machine. A host frame that jumps the frame counter is refused with one log line
// on each follower, and the host's next frame applies as usual.
#include "RoomRelay.h"

#include "Misc/OutputDeviceMemory.h"

#include <gtest/gtest.h>

using namespace VornicRoomTests;

namespace
{
	struct FAuthorityMachine
	{
		FAuthorityMachine(int32 InPeerId, bool bInHost, int64 InUserId)
			: PeerId(InPeerId), UserId(InUserId), bHost(bInHost), Machine(InPeerId, bInHost ? UVornicRoomClock::Host : UVornicRoomClock::Follower, 1.0 / 60.0)
		{
			Session = NewObject<UVornicCollabSceneSession>(Machine.GameState);
			Machine.StartAsConnected(Session, bInHost);
			Session->Ticket.HostUserId = 42;
			Score = Machine.AddVariable(TEXT("Score"), EVariableType::INTEGER, 1, TEXT("0"));
			Machine.Clock->BindVariables(Machine.Variables());
		}

		// The machine as the relay lists it: a relay that checks tokens says whether it checked this
		// one's (only the host's has a token); one that does not lists the account the hello named.
		TSharedRef<FJsonObject> PeerEntry(bool bRelayChecks) const
		{
			const TSharedRef<FJsonObject> Peer = MakeShared<FJsonObject>();
			Peer->SetNumberField(TEXT("id"), PeerId);
			Peer->SetNumberField(TEXT("uid"), static_cast<double>(UserId));
			if (bRelayChecks)
			{
				Peer->SetBoolField(TEXT("verified"), bHost);
			}
			return Peer;
		}

		int32 PeerId;
		int64 UserId;
		bool bHost;
		FRoomMachine Machine;
		UVornicCollabSceneSession* Session = nullptr;
		UEventsVariable* Score = nullptr;
	};

	// The relay's welcome of a machine (listing those already there, with their accounts) and the
	// join it tells the others of.
	void Arrive(FTestRelay& Relay, FAuthorityMachine& Newcomer, std::initializer_list<FAuthorityMachine*> There, bool bRelayChecks)
	{
		Relay.Join(Newcomer.Session, Newcomer.PeerId);
		TArray<TSharedPtr<FJsonValue>> Peers;
		for (FAuthorityMachine* Other : There)
		{
			Peers.Add(MakeShared<FJsonValueObject>(Other->PeerEntry(bRelayChecks)));
		}
		const TSharedRef<FJsonObject> Welcome = MakeShared<FJsonObject>();
		Welcome->SetStringField(TEXT("t"), TEXT("welcome"));
		Welcome->SetNumberField(TEXT("id"), Newcomer.PeerId);
		Welcome->SetArrayField(TEXT("peers"), Peers);
		Newcomer.Session->HandleMessage(Welcome);
		for (FAuthorityMachine* Other : There)
		{
			const TSharedRef<FJsonObject> Join = MakeShared<FJsonObject>();
			Join->SetStringField(TEXT("t"), TEXT("join"));
			Join->SetObjectField(TEXT("peer"), Newcomer.PeerEntry(bRelayChecks));
			Other->Session->HandleMessage(Join);
		}
	}
}

// On a relay that checks tokens and on one that lists its peers as they say alike.
class RoomAuthorityOnEitherRelay : public ::testing::TestWithParam<bool>
{
};

INSTANTIATE_TEST_SUITE_P(Both, RoomAuthorityOnEitherRelay, ::testing::Bool(),
	[](const ::testing::TestParamInfo<bool>& Info) { return Info.param ? "OnARelayThatChecksTokens" : "OnARelayThatListsPeersAsTheySay"; });

TEST_P(RoomAuthorityOnEitherRelay, ForgedHostEventsChangeNothingAndACounterJumpIsRefused)
{
	FTestWorld Engine;
	FAuthorityMachine Host(1, true, 42);
	FAuthorityMachine Ada(2, false, 7);
	FAuthorityMachine Bob(3, false, 8);
	FTestRelay Relay;
	Arrive(Relay, Host, {}, GetParam());
	Arrive(Relay, Ada, {&Host}, GetParam());
	Arrive(Relay, Bob, {&Host, &Ada}, GetParam());
	Relay.Deliver();
	ASSERT_EQ(Ada.Session->HostPeerId, 1);
	ASSERT_EQ(Bob.Session->HostPeerId, 1);

	const FString Guid = UVornicRoomClock::Key(Host.Score->VariableGUID);
	const int64 Frames = Bob.Machine.Clock->Clock;
	ASSERT_EQ(Ada.Machine.Clock->Clock, Frames);
	const FString Forged[] = {
		FString::Printf(TEXT("{\"t\":\"ev\",\"k\":\"clk\",\"c\":%lld,\"v\":[[\"%s\",\"99\"]]}"), static_cast<long long>(Frames + 1), *Guid),
		FString::Printf(TEXT("{\"t\":\"ev\",\"k\":\"CLK\",\"c\":2,\"sv\":[[\"%s\",\"98\"]]}"), *Guid),
		TEXT("{\"t\":\"ev\",\"k\":\"host\",\"on\":1,\"cross\":1}"),
		TEXT("{\"t\":\"ev\",\"k\":\"end\",\"why\":\"ended\"}"),
		TEXT("{\"t\":\"ev\",\"k\":\"perm\",\"interact\":false,\"mic\":false}"),
		TEXT("{\"t\":\"ev\",\"k\":\"fx\",\"e\":1,\"x\":{},\"q\":[]}"),
		TEXT("{\"t\":\"ev\",\"k\":\"res\",\"key\":\"http|GET|https://example.com/#1\",\"ok\":true}"),
		TEXT("{\"t\":\"ev\",\"k\":\"res\",\"key\":\"shot|3#1\",\"ok\":true}"),
		TEXT("{\"t\":\"ev\",\"k\":\"aiend\",\"agent\":\"a\",\"ok\":true}"),
		TEXT("{\"t\":\"ev\",\"k\":\"vsync\",\"v\":[[\"00000000-0000-0000-0000-000000000001\",0,0]]}"),
	};
	for (const FString& Text : Forged)
	{
		// Sent by Ada: the relay stamps her peer id as the sender.
		Relay.Queue.push_back({2, Text});
		Relay.Deliver();
		for (FAuthorityMachine* M : {&Host, &Ada, &Bob})
		{
			EXPECT_EQ(M->Score->GetIntegerValue(), 0) << TCHAR_TO_UTF8(*Text) << " on " << M->PeerId;
			EXPECT_FALSE(M->Session->IsLeft()) << TCHAR_TO_UTF8(*Text) << " on " << M->PeerId;
			EXPECT_TRUE(M->Session->bPermInteract) << TCHAR_TO_UTF8(*Text) << " on " << M->PeerId;
			EXPECT_EQ(M->Machine.Clock->Clock, M == &Host ? Host.Machine.Clock->Clock : Frames) << TCHAR_TO_UTF8(*Text) << " on " << M->PeerId;
		}
		EXPECT_EQ(Bob.Session->HostPeerId, 1) << TCHAR_TO_UTF8(*Text);
	}
	// Neither forged result is there for the machine that waits for it.
	int32 Delivered = 0;
	for (const TCHAR* Key : {TEXT("http|GET|https://example.com/#1"), TEXT("shot|3#1")})
	{
		Bob.Session->AwaitResult(Key, [&Delivered](const TSharedRef<FJsonObject>&) { ++Delivered; });
	}
	EXPECT_EQ(Delivered, 0);

	// The host's own frames: one that jumps the counter is refused, once per follower, and the next
	// one is applied.
	{
		FScopedLogCapture Log;
		for (const TCHAR* Jump : {TEXT("{\"t\":\"ev\",\"k\":\"clk\",\"c\":1e300}"), TEXT("{\"t\":\"ev\",\"k\":\"clk\",\"c\":9.2e18}")})
		{
			Relay.Queue.push_back({1, FString::Printf(TEXT("%s"), Jump).Replace(TEXT("}"), *FString::Printf(TEXT(",\"v\":[[\"%s\",\"97\"]]}"), *Guid))});
			Relay.Deliver();
		}
		EXPECT_EQ(Log.CountMatching(TEXT("jumps its counter")), 4);
	}
	Relay.Queue.push_back({1, FString::Printf(TEXT("{\"t\":\"ev\",\"k\":\"clk\",\"c\":%lld,\"v\":[[\"%s\",\"5\"]]}"), static_cast<long long>(Frames + 1), *Guid)});
	Relay.Deliver();
	for (FAuthorityMachine* M : {&Ada, &Bob})
	{
		EXPECT_EQ(M->Machine.Clock->Clock, Frames + 1) << M->PeerId;
		EXPECT_EQ(M->Score->GetIntegerValue(), 5) << M->PeerId;
	}
	// A clock frame orders peers' inputs of the ordered kinds only: an edit inside one is not applied.
	const FString Uuid = Host.Score->VariableGUID.Guid.ToString(EGuidFormats::DigitsWithHyphensLower);
	Relay.Queue.push_back(
		{1, FString::Printf(TEXT("{\"t\":\"ev\",\"k\":\"clk\",\"c\":%lld,\"i\":{\"k\":\"var\",\"f\":2,\"uuid\":\"%s\",\"v\":\"77\"}}"),
				static_cast<long long>(Frames + 2), *Uuid)});
	Relay.Deliver();
	// A frame's input runs on the follower's next frame.
	for (int32 Step = 0; Step < 2; ++Step)
	{
		Bob.Machine.Frame(1.0f / 60.0f);
	}
	EXPECT_EQ(Bob.Machine.Clock->Clock, Frames + 2);
	EXPECT_EQ(Bob.Score->GetIntegerValue(), 5);
	// The host orders a guest's input under the relay's sender, whatever sender the input names.
	Relay.Seen.Reset();
	Relay.Queue.push_back({2, TEXT("{\"t\":\"ev\",\"k\":\"key\",\"f\":3,\"key\":\"E\"}")});
	Relay.Deliver();
	const FString* Ordered = Relay.Seen.FindByPredicate([](const FString& Text) { return Text.Contains(TEXT("\"clk\"")) && Text.Contains(TEXT("\"key\"")); });
	ASSERT_TRUE(Ordered);
	EXPECT_TRUE(Ordered->Contains(TEXT("\"f\":2"))) << TCHAR_TO_UTF8(**Ordered);
	// While only the host may interact, a guest's edit of a room variable is dropped; the host's counts.
	Host.Session->SetPermission(false, true);
	Relay.Deliver();
	ASSERT_FALSE(Bob.Session->bPermInteract);
	// A guest cannot grant itself (or the room) interaction: only the host sets permissions.
	Bob.Session->SetPermission(true, true);
	Relay.Deliver();
	ASSERT_FALSE(Bob.Session->bPermInteract);
	ASSERT_FALSE(Ada.Session->bPermInteract);
	for (const int32 Sender : {1, 2})
	{
		Relay.Queue.push_back({Sender, FString::Printf(TEXT("{\"t\":\"ev\",\"k\":\"var\",\"uuid\":\"%s\",\"v\":\"6%d\"}"), *Uuid, Sender)});
		Relay.Deliver();
	}
	EXPECT_EQ(Bob.Score->GetIntegerValue(), 61);
	Host.Session->SetPermission(true, true);
	Relay.Deliver();
	// The host ends the session: now it counts.
	Relay.Queue.push_back({1, TEXT("{\"t\":\"ev\",\"k\":\"end\",\"why\":\"ended\"}")});
	Relay.Deliver();
	EXPECT_TRUE(Ada.Session->IsLeft());
	EXPECT_TRUE(Bob.Session->IsLeft());
}

// Who may claim to host: the peer the relay lists under the ticket's host account, by the relay's
// word (checked, with a relay that checks tokens; as listed, with one that does not), never by the
// peer's own; the known host again, but no second claimant while it is listed; and without a host
// account on the ticket, no claimant at all, first or later. A result names its owner after its kind.
TEST(RoomAuthority, HostClaimsAndResultOwners)
{
	FTestWorld Engine;
	FAuthorityMachine Guest(2, false, 7);
	UVornicCollabSceneSession* S = Guest.Session;
	S->MyPeerId = 2;
	// The relay lists a peer: "verified" says what a relay that checks tokens checked; without it
	// (nullptr) the relay lists peers as they say.
	const auto Listed = [S](int32 Id, int64 Uid, const TCHAR* Verified) {
		const TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
		Object->SetNumberField(TEXT("id"), Id);
		Object->SetNumberField(TEXT("uid"), static_cast<double>(Uid));
		if (Verified)
		{
			Object->SetBoolField(TEXT("verified"), FString(Verified) == TEXT("true"));
		}
		UVornicCollabSceneSession::FPeer Entry;
		Entry.Peer = S->RelayAccounts.ReadPeer(Object);
		S->Peers.Add(Id, Entry);
	};
	struct FClaim
	{
		const char* What;
		int64 TicketHost;
		int64 Uid;
		const TCHAR* Verified;
		// A "uid" event of the claimant before its claim.
		int64 SaidUid;
		bool bTaken;
	};
	const FClaim Claims[] = {
		{"the ticket's account, said by the peer to a relay that checks", 42, 42, TEXT("false"), -1, false},
		{"the ticket's account, checked", 42, 42, TEXT("true"), -1, true},
		{"another account, checked", 42, 9, TEXT("true"), -1, false},
		{"another account, checked, then the ticket's said in an event", 42, 9, TEXT("false"), 42, false},
		{"the ticket's account, listed by a relay that does not check", 42, 42, nullptr, -1, true},
		{"another account, listed", 42, 9, nullptr, -1, false},
		{"no account listed, the ticket's said in an event", 42, -1, nullptr, 42, false},
		{"no host account on the ticket, a checked peer", -1, 42, TEXT("true"), -1, false},
		{"no host account on the ticket, a listed peer", -1, 42, nullptr, -1, false},
		{"no host account on the ticket, a peer without one", -1, -1, nullptr, -1, false},
	};
	for (const FClaim& Claim : Claims)
	{
		S->RelayAccounts.Reset();
		S->Peers.Reset();
		S->HostPeerId = -1;
		S->Ticket.HostUserId = Claim.TicketHost;
		Listed(5, Claim.Uid, Claim.Verified);
		if (Claim.SaidUid != -1)
		{
			const TSharedRef<FJsonObject> Said = MakeShared<FJsonObject>();
			Said->SetNumberField(TEXT("uid"), static_cast<double>(Claim.SaidUid));
			S->ApplyPeerUid(Said, 5);
		}
		EXPECT_EQ(S->AcceptsHostClaim(5), Claim.bTaken) << Claim.What;
		// Never the own machine, nor a sender the relay did not name.
		EXPECT_FALSE(S->AcceptsHostClaim(2)) << Claim.What;
		EXPECT_FALSE(S->AcceptsHostClaim(-1)) << Claim.What;
	}
	// The known host is taken again; while it is listed, a second claimant of its account is not.
	for (const TCHAR* Verified : {TEXT("true"), static_cast<const TCHAR*>(nullptr)})
	{
		S->RelayAccounts.Reset();
		S->Peers.Reset();
		S->Ticket.HostUserId = 42;
		Listed(1, 42, Verified);
		Listed(5, 42, Verified);
		S->HostPeerId = 1;
		EXPECT_TRUE(S->AcceptsHostClaim(1));
		EXPECT_FALSE(S->AcceptsHostClaim(5));
		S->Peers.Remove(1);
		EXPECT_TRUE(S->AcceptsHostClaim(5));
	}
	S->Peers.Reset();
	S->HostPeerId = 1;

	struct FCase
	{
		const TCHAR* Key;
		int32 From;
		bool bTaken;
		// Peer 3 is in the room.
		bool bThreeHere = false;
	};
	const FCase Cases[] = {
		{TEXT("http|get|https://x|y#1"), 1, true},
		{TEXT("http|get|https://x|y#1"), 3, false},
		{TEXT("key#2"), 1, true},
		{TEXT("key#2"), 3, false},
		{TEXT("shot|3#1"), 3, true},
		{TEXT("shot|3#1"), 4, false},
		// Peer 3 is not in the room: the host answers for it; while it is, only peer 3 does.
		{TEXT("shot|3#1"), 1, true},
		{TEXT("shot|3#1"), 1, false, true},
		{TEXT("shot|3#1"), 3, true, true},
		{TEXT("aistt|-3#1"), 3, false},
	};
	for (const FCase& Case : Cases)
	{
		S->Peers.Remove(3);
		if (Case.bThreeHere)
		{
			S->Peers.Add(3, UVornicCollabSceneSession::FPeer());
		}
		EXPECT_EQ(S->IsResultFromOwner(Case.Key, Case.From), Case.bTaken) << TCHAR_TO_UTF8(Case.Key) << " from " << Case.From << (Case.bThreeHere ? " with 3 here" : "");
	}
}
