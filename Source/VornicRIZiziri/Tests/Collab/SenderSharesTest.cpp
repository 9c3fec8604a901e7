// The record of what each sender of relay traffic sent, holds and may still send: who gives way
// first, how a claim fades over its window, whose budget a record keeps, and, on a relay socket's
// intake, which record a peer's frames are paid from as its owner lists the relay's peers.
#include "Collab/VornicSenderShares.h"

#include "Collab/VornicCollab.h"
#include "Collab/VornicRelayAccounts.h"
#include "Collab/VornicRelayIntake.h"
#include "HAL/PlatformTime.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/GameThreadPump.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	struct FStoppedClock
	{
		FStoppedClock() { FPlatformTime::EnableManualClock(); }
		~FStoppedClock() { FPlatformTime::DisableManualClock(); }
	};
}

// The sender that sent the most gives way first, whatever it holds; between equal claims the one
// holding more; a sender holding nothing is never picked. A claim fades to about a third over the
// window, so an old burst weighs less than a smaller one now.
TEST(SenderShares, TheSenderThatSentTheMostGivesWayFirstAndItsClaimFadesOverTheWindow)
{
	FStoppedClock Clock;
	FVornicSenderShares Shares(FVornicSenderShares::FSettings{10.0, 0.0, 0.0, 64});
	const double Start = FPlatformTime::Seconds();
	const int64 Loud = 1001;
	const int64 Quiet = 1002;
	const int64 Idle = 1003;
	Shares.Arrive(Loud, 5e6, Start);
	Shares.Arrive(Quiet, 3e6, Start);
	Shares.Arrive(Idle, 9e6, Start);
	Shares.Hold(Loud, 1000);
	Shares.Hold(Quiet, 3000000);
	int64 First = 0;
	ASSERT_TRUE(Shares.FindLoudest(Start, First));
	EXPECT_EQ(First, Loud) << "the claim decides, not what is held; the idle sender holds nothing";
	EXPECT_TRUE(Shares.GivesWayBefore(Loud, Quiet, Start));
	Shares.Arrive(Quiet, 2e6, Start);
	EXPECT_TRUE(Shares.GivesWayBefore(Quiet, Loud, Start)) << "equal claims: the one holding more";

	// Nine megabytes a window ago weigh less than four sent now.
	EXPECT_NEAR(Shares.ClaimOf(Idle, Start + 10.0), 9e6 / 2.718281828, 1e3);
	const int64 Now = 1004;
	Shares.Arrive(Now, 4e6, Start + 10.0);
	EXPECT_TRUE(Shares.GivesWayBefore(Now, Idle, Start + 10.0));
	Shares.Release(Loud, 1000);
	Shares.Release(Quiet, 3000000);
	EXPECT_FALSE(Shares.FindLoudest(Start + 10.0, First));
}

// A new connection (a sender first heard of by its frames, or begun when listed) starts with what
// the newcomers' budget, shared by all of them, grants it and earns the rest from then on; an
// account the relay vouches for starts whole.
// A record that goes to another key brings its claim and what it holds, and either leaves the other
// key's budget as it was (an account vouched for) or hands it its own (a connection's budget); a key
// that gets no budget with it starts empty.
TEST(SenderShares, ABudgetIsEarnedUnlessKnownWholeAndGoesWithItsRecordOnlyWhereTold)
{
	FStoppedClock Clock;
	const double Rate = 1000.0;
	const double Burst = 4000.0;
	// Each newcomer starts with 300, of 600 for all of them that refill at 100 a second.
	FVornicSenderShares Shares(FVornicSenderShares::FSettings{10.0, Rate, Burst, 64, 300.0, 100.0, 600.0});
	const double Start = FPlatformTime::Seconds();
	const int64 Heard = FVornicSenderShares::PeerKey(5);
	EXPECT_LT(Heard, 0);
	EXPECT_TRUE(Shares.Arrive(Heard, 256.0, Start)) << "of the 300 granted";
	EXPECT_FALSE(Shares.Arrive(Heard, 256.0, Start)) << "nothing earned yet";
	EXPECT_TRUE(Shares.Arrive(Heard, 2000.0, Start + 2.0));
	Shares.Hold(Heard, 2000);
	const int64 Vouched = 77;
	Shares.Admit(Vouched, Start);
	EXPECT_TRUE(Shares.Pay(Vouched, 3000.0, Start + 2.0));

	// The vouched account keeps its own budget (1000 left), and takes the claim and what is held.
	Shares.Merge(Heard, Vouched, Start + 2.0, false);
	EXPECT_EQ(Shares.HeldBy(Vouched), 2000);
	EXPECT_EQ(Shares.HeldBy(Heard), 0);
	EXPECT_NEAR(Shares.ClaimOf(Vouched, Start + 2.0), 2000.0 + 512.0 * std::exp(-0.2), 1.0) << "the frame it could not pay counts too";
	EXPECT_TRUE(Shares.Pay(Vouched, 1000.0, Start + 2.0));
	EXPECT_FALSE(Shares.Pay(Vouched, 256.0, Start + 2.0));

	// Newcomers at once: the first two to send get 300 each, the third nothing; a second later one
	// gets 100.
	const double Later = Start + 10.0;
	for (int32 Peer = 10; Peer < 14; ++Peer)
	{
		Shares.Begin(FVornicSenderShares::PeerKey(Peer), Peer < 13 ? Later : Later + 1.0);
	}
	EXPECT_TRUE(Shares.Pay(FVornicSenderShares::PeerKey(10), 300.0, Later));
	EXPECT_FALSE(Shares.Pay(FVornicSenderShares::PeerKey(10), 256.0, Later));
	EXPECT_TRUE(Shares.Pay(FVornicSenderShares::PeerKey(11), 300.0, Later));
	EXPECT_FALSE(Shares.Pay(FVornicSenderShares::PeerKey(12), 1.0, Later));
	EXPECT_FALSE(Shares.Pay(FVornicSenderShares::PeerKey(13), 101.0, Later + 1.0));
	EXPECT_TRUE(Shares.Pay(FVornicSenderShares::PeerKey(13), 100.0, Later + 1.0));

	// A connection's budget goes with it: four seconds earned it 4000, 3000 are left.
	const int64 Connection = FVornicSenderShares::PeerKey(12);
	EXPECT_TRUE(Shares.Pay(Connection, 1000.0, Later + 4.0));
	const int64 Listed = 78;
	Shares.Admit(Listed, Later);
	Shares.Merge(Connection, Listed, Later + 4.0, true);
	EXPECT_FALSE(Shares.Pay(Listed, 3256.0, Later + 4.0)) << "not its own burst of 4000";
	EXPECT_TRUE(Shares.Pay(Listed, 3000.0, Later + 4.0));
	// A new connection under that key, with no record of its own, starts as a newcomer; one found
	// here when this machine came starts whole.
	Shares.Fill(Listed, Later + 8.0);
	Shares.Merge(FVornicSenderShares::PeerKey(20), Listed, Later + 8.0, true);
	EXPECT_FALSE(Shares.Pay(Listed, 301.0, Later + 8.0)) << "a newcomer's 300, not the burst it had";
	Shares.Fill(Listed, Later + 8.0);
	EXPECT_TRUE(Shares.Pay(Listed, 4000.0, Later + 8.0));
}

// Past the senders it remembers, those that hold nothing are forgotten, those whose budget is whole
// again first; a sender that holds something is kept. A forgotten sender that comes back starts
// empty, so forgetting gives it nothing.
TEST(SenderShares, PastTheSendersItRemembersTheIdleOnesAreForgotten)
{
	FStoppedClock Clock;
	FVornicSenderShares Shares(FVornicSenderShares::FSettings{10.0, 1000.0, 4000.0, 8});
	const double Start = FPlatformTime::Seconds();
	Shares.Admit(1, Start);
	Shares.Arrive(1, 4000.0, Start);
	Shares.Hold(1, 10);
	Shares.Admit(2, Start);
	for (int64 Key = 3; Key < 40; ++Key)
	{
		Shares.Arrive(Key, 100.0, Start);
	}
	EXPECT_LE(Shares.NumSenders(), 8);
	EXPECT_EQ(Shares.HeldBy(1), 10);
	EXPECT_FALSE(Shares.Arrive(2, 256.0, Start)) << "its whole budget went with it";
}

namespace
{
	// A relay socket's intake and its owner: the owner lists the relay's peers (objects as the relay
	// writes them) as the lobby and the room do, and counts the frames handed over by sender.
	struct FListedIntake
	{
		FListedIntake()
		{
			Intake->OnFrame = [this](FVornicRelayFrame& Frame) {
				int32 From = -1;
				if (VornicCollab::RelaySenderOf(Frame.Text, From))
				{
					++Handed.FindOrAdd(From);
				}
			};
		}

		void Welcome(std::initializer_list<const TCHAR*> Listed)
		{
			Accounts.Reset();
			Peers.Reset();
			for (const TCHAR* Object : Listed)
			{
				Peers.Add(Accounts.ReadPeer(VornicCollab::FromJson(Object)));
			}
			List();
		}
		void Join(const TCHAR* Object)
		{
			Peers.Add(Accounts.ReadPeer(VornicCollab::FromJson(Object)));
			List();
		}
		void Leave(int32 Id)
		{
			Peers.RemoveAll([Id](const FVornicRelayPeer& Peer) { return Peer.Id == Id; });
			List();
		}
		void List()
		{
			Intake->SetSenders(Accounts.SendersOf(Peers, [](const FVornicRelayPeer& Peer) -> const FVornicRelayPeer& { return Peer; }, -1));
		}

		// A frame of Chars from the peer, as the relay stamps it, taken off the socket.
		void Take(int32 From, int32 Chars)
		{
			const FString Head = FString::Printf(TEXT("{\"from\":%d,\"t\":\"ev\",\"pad\":\""), From);
			Intake->Take(Head + FString::ChrN(Chars - Head.Len() - 2, TEXT('x')) + TEXT("\"}"));
			++Sent;
		}
		// Frames taken; the count of them handed over once every frame taken was handed over or
		// dropped.
		int32 Send(int32 From, int32 Frames, int32 Chars)
		{
			const int32 Before = Handed.FindRef(From);
			for (int32 I = 0; I < Frames; ++I)
			{
				Take(From, Chars);
			}
			return Settle() ? Handed.FindRef(From) - Before : -1;
		}
		bool Settle()
		{
			return VornicTests::PumpUntil([this] {
				int32 Done = Intake->NumOverBudget + Intake->NumShed;
				for (const TPair<int32, int32>& Entry : Handed)
				{
					Done += Entry.Value;
				}
				return Done == Sent;
			});
		}

		TSharedRef<FVornicRelayIntake, ESPMode::ThreadSafe> Intake = MakeShared<FVornicRelayIntake, ESPMode::ThreadSafe>(TEXT("shares"));
		FVornicRelayAccounts Accounts;
		TArray<FVornicRelayPeer> Peers;
		TMap<int32, int32> Handed;
		int32 Sent = 0;
	};

	constexpr int32 MiB = 1024 * 1024;
}

// On a relay that lists peers as they say, a quiet guest (account 55) sends a frame of 1 MiB now and
// then; an impostor comes and names account 55 too, and floods. While both are listed under it the
// account tells neither apart: each spends its own share (the quiet guest the one it had, the
// impostor what its new connection earned, nothing on a stopped clock), so every quiet frame passes.
// Once the impostor has gone the quiet guest goes on under its account with what it had left.
TEST(SenderShares, AGuestNamingAnothersAccountSpendsItsOwnShare)
{
	FStoppedClock Clock;
	FTestWorld Engine;
	FListedIntake Owner;
	Owner.Welcome({TEXT(R"({"id":2,"uid":55,"name":"Quiet"})")});
	int32 Quiet = Owner.Send(2, 2, MiB);
	Owner.Join(TEXT(R"({"id":3,"uid":55,"name":"Impostor"})"));
	EXPECT_EQ(Owner.Send(3, 16, MiB), 0);
	for (int32 I = 0; I < 8; ++I)
	{
		Quiet += Owner.Send(2, 1, MiB);
		Owner.Send(3, 2, MiB);
	}
	EXPECT_EQ(Quiet, 10) << "of the quiet guest's ten frames";

	Owner.Leave(3);
	EXPECT_EQ(Owner.Send(2, 7, MiB), 6) << "the 6 MiB left of its 16";
}

// A connection the relay does not vouch for earns its budget over the time it stays: a guest that
// comes back on a new connection (under the same account or another, on a relay that lists peers
// as they say; unchecked, on one that vouches) starts with no more than a newcomer's small start
// each time, also for the frames taken before its owner listed it. An account the relay vouches for
// keeps its one budget across its connections, and the peers found at this machine's welcome start
// whole.
TEST(SenderShares, AConnectionTheRelayDoesNotVouchForEarnsItsBudgetOverTheTimeItStays)
{
	struct FCase
	{
		const char* What;
		const TCHAR* First;
		const TCHAR* Again;
	};
	const FCase Cases[] = {
		{"listed as it says, the same account", TEXT(R"({"id":10,"uid":9})"), TEXT(R"({"id":11,"uid":9})")},
		{"listed as it says, a new account", TEXT(R"({"id":10,"uid":9})"), TEXT(R"({"id":11,"uid":19})")},
		{"unchecked by a relay that vouches", TEXT(R"({"id":10,"uid":9,"verified":false})"), TEXT(R"({"id":11,"uid":9,"verified":false})")},
	};
	constexpr int32 Frame = 4 * MiB;
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		FStoppedClock Clock;
		FTestWorld Engine;
		FListedIntake Owner;
		const bool bVouches = FString(Case.First).Contains(TEXT("verified"));
		// The peer found at the welcome has its burst whole, also for its frame taken before the
		// welcome was read.
		Owner.Take(2, Frame);
		Owner.Welcome({bVouches ? TEXT(R"({"id":2,"uid":7,"verified":true})") : TEXT(R"({"id":2,"uid":7})")});
		EXPECT_TRUE(Owner.Settle());
		EXPECT_EQ(Owner.Handed.FindRef(2), 1);
		EXPECT_EQ(Owner.Send(2, 4, Frame), 3);
		Owner.Join(Case.First);
		EXPECT_EQ(Owner.Send(10, 2, Frame), 0);
		FPlatformTime::AdvanceManualClock(4.0);
		EXPECT_EQ(Owner.Send(10, 3, Frame), 2) << "four seconds connected earn 8 MiB";
		Owner.Leave(10);
		// Back on a new connection: its frames reach the intake before its owner lists it.
		FPlatformTime::AdvanceManualClock(10.0);
		Owner.Take(11, Frame);
		Owner.Join(Case.Again);
		EXPECT_TRUE(Owner.Settle());
		EXPECT_EQ(Owner.Send(11, 2, Frame), 0);
		EXPECT_EQ(Owner.Handed.FindRef(11), 0) << "nor the frame taken before it was listed";
		FPlatformTime::AdvanceManualClock(2.0);
		EXPECT_EQ(Owner.Send(11, 2, Frame), 1);

		// Welcomed again, this machine finds an account the relay vouches for as it was; anyone else
		// it finds here starts whole, as at the first welcome.
		EXPECT_EQ(Owner.Send(2, 5, Frame), 4);
		Owner.Welcome({bVouches ? TEXT(R"({"id":2,"uid":7,"verified":true})") : TEXT(R"({"id":2,"uid":7})")});
		EXPECT_EQ(Owner.Send(2, 1, Frame), bVouches ? 0 : 1);
	}
}
