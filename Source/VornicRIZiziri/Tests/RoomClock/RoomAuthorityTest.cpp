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
			Session->bActive = true;
			Session->bIsRoomHost = bInHost;
			Session->Ticket.HostUserId = 42;
			Score = Machine.AddVariable(TEXT("Score"), EVariableType::INTEGER, 1, TEXT("0"));
			Machine.Clock->BindVariables(Machine.Variables());
		}

		TSharedRef<FJsonObject> PeerEntry() const
		{
			const TSharedRef<FJsonObject> Peer = MakeShared<FJsonObject>();
			Peer->SetNumberField(TEXT("id"), PeerId);
			Peer->SetNumberField(TEXT("uid"), static_cast<double>(UserId));
			// The relay checked the host's token: its account is vouched for.
			if (bHost)
			{
				Peer->SetBoolField(TEXT("verified"), true);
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
	void Arrive(FTestRelay& Relay, FAuthorityMachine& Newcomer, std::initializer_list<FAuthorityMachine*> There)
	{
		Relay.Join(Newcomer.Session, Newcomer.PeerId);
		TArray<TSharedPtr<FJsonValue>> Peers;
		for (FAuthorityMachine* Other : There)
		{
			Peers.Add(MakeShared<FJsonValueObject>(Other->PeerEntry()));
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
			Join->SetObjectField(TEXT("peer"), Newcomer.PeerEntry());
			Other->Session->HandleMessage(Join);
		}
	}
}

TEST(RoomAuthority, ForgedHostEventsChangeNothingAndACounterJumpIsRefused)
{
	FTestWorld Engine;
	FAuthorityMachine Host(1, true, 42);
	FAuthorityMachine Ada(2, false, 7);
	FAuthorityMachine Bob(3, false, 8);
	FTestRelay Relay;
	Arrive(Relay, Host, {});
	Arrive(Relay, Ada, {&Host});
	Arrive(Relay, Bob, {&Host, &Ada});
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
	// The host ends the session: now it counts.
	Relay.Queue.push_back({1, TEXT("{\"t\":\"ev\",\"k\":\"end\",\"why\":\"ended\"}")});
	Relay.Deliver();
	EXPECT_TRUE(Ada.Session->IsLeft());
	EXPECT_TRUE(Bob.Session->IsLeft());
}

// Without the host's account on the ticket, the first claim is taken and a later one from another
// machine is not; a result names its owner after its kind.
TEST(RoomAuthority, HostClaimsAndResultOwners)
{
	FTestWorld Engine;
	FAuthorityMachine Guest(2, false, 7);
	UVornicCollabSceneSession* S = Guest.Session;
	S->Ticket.HostUserId = -1;
	S->MyPeerId = 2;
	EXPECT_TRUE(S->AcceptsHostClaim(1));
	S->HostPeerId = 1;
	EXPECT_TRUE(S->AcceptsHostClaim(1));
	EXPECT_FALSE(S->AcceptsHostClaim(3));
	EXPECT_FALSE(S->AcceptsHostClaim(2));
	EXPECT_FALSE(S->AcceptsHostClaim(-1));
	// With the account on the ticket only the machine the relay vouches for under it may claim, even
	// when another claimed first.
	S->Ticket.HostUserId = 42;
	EXPECT_FALSE(S->AcceptsHostClaim(4));

	// Who may claim once the known host has gone, by what the relay listed: a peer's own word on its
	// account never counts, the relay's does; a host person the relay vouched for is found only
	// through the relay again.
	S->HostPeerId = -1;
	const auto Listed = [S](int32 Id, int64 Uid, bool bVerified, const TCHAR* Voice = TEXT("")) {
		UVornicCollabSceneSession::FPeer Entry;
		Entry.Peer.Id = Id;
		Entry.Peer.Uid = Uid;
		Entry.Peer.bVerified = bVerified;
		Entry.Peer.Voice = Voice;
		S->Peers.Add(Id, Entry);
	};
	struct FClaim
	{
		const char* What;
		int64 TicketHost;
		int64 HostUid;
		const TCHAR* HostVoice;
		bool bHostUidVerified;
		int64 Uid;
		bool bVerified;
		const TCHAR* Voice;
		bool bTaken;
	};
	const FClaim Claims[] = {
		{"the ticket's account, said by the peer", 42, -1, TEXT(""), false, 42, false, TEXT(""), false},
		{"the ticket's account, vouched for", 42, -1, TEXT(""), false, 42, true, TEXT(""), true},
		{"another account, vouched for", 42, -1, TEXT(""), false, 9, true, TEXT(""), false},
		{"the known person's account", -1, 42, TEXT(""), false, 42, false, TEXT(""), true},
		{"another than the known person", -1, 42, TEXT(""), false, 9, false, TEXT(""), false},
		{"the known person's voice", -1, -1, TEXT("v-host"), false, -1, false, TEXT("V-HOST"), true},
		{"another voice than the known person's", -1, -1, TEXT("v-host"), false, -1, false, TEXT("v-eve"), false},
		{"a vouched-for person, said by the peer", -1, 42, TEXT(""), true, 42, false, TEXT(""), false},
		{"a vouched-for person's voice, said by the peer", -1, 42, TEXT("v-host"), true, -1, false, TEXT("v-host"), false},
		{"a vouched-for person, vouched for again", -1, 42, TEXT(""), true, 42, true, TEXT(""), true},
	};
	for (const FClaim& Claim : Claims)
	{
		S->Ticket.HostUserId = Claim.TicketHost;
		S->HostUid = Claim.HostUid;
		S->HostVoiceIdentity = Claim.HostVoice;
		S->bHostUidVerified = Claim.bHostUidVerified;
		Listed(5, Claim.Uid, Claim.bVerified, Claim.Voice);
		EXPECT_EQ(S->AcceptsHostClaim(5), Claim.bTaken) << Claim.What;
	}
	// While the known host is listed, a second claimant of its account is not taken.
	S->Ticket.HostUserId = 42;
	Listed(1, 42, true);
	Listed(5, 42, true);
	S->HostPeerId = 1;
	EXPECT_FALSE(S->AcceptsHostClaim(5));
	S->Peers.Remove(1);
	EXPECT_TRUE(S->AcceptsHostClaim(5));
	S->Peers.Reset();

	struct FCase
	{
		const TCHAR* Key;
		int32 From;
		bool bTaken;
	};
	const FCase Cases[] = {
		{TEXT("http|get|https://x|y#1"), 1, true},
		{TEXT("http|get|https://x|y#1"), 3, false},
		{TEXT("key#2"), 1, true},
		{TEXT("key#2"), 3, false},
		{TEXT("shot|3#1"), 3, true},
		{TEXT("shot|3#1"), 4, false},
		// Peer 3 is not in the room: the host answers for it.
		{TEXT("shot|3#1"), 1, true},
		{TEXT("aistt|-3#1"), 3, false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(S->IsResultFromOwner(Case.Key, Case.From), Case.bTaken) << TCHAR_TO_UTF8(Case.Key) << " from " << Case.From;
	}
}
