// The record of what each sender of relay traffic sent, holds and may still send: who gives way
// first, how a claim fades over its window, whose budget a record keeps, and, on a relay socket's
// intake, which record a peer's frames are paid from as its owner lists the relay's peers.
#include "Collab/VornicSenderShares.h"

#include "Collab/VornicCollab.h"
#include "Collab/VornicHeldEvents.h"
#include "Collab/VornicRelayAccounts.h"
#include "Collab/VornicRelayIntake.h"
#include "HAL/PlatformTime.h"
#include "Misc/OutputDeviceMemory.h"
#include "RelayBudgetSupport.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/GameThreadPump.h"
#include "Tests/ScopedSetting.h"
#include "Tests/StoppedClock.h"

#include <gtest/gtest.h>

#include <cmath>

using VornicTests::FStoppedClock;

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

// A new connection (a sender first heard of by its frames, or begun when listed) earns its budget
// from then on; the frames its earnings do not pay draw what they lack from the newcomers' budget,
// shared by all of them, up to its start in all and each draw at most a share of what that budget
// holds; a frame that lacks more draws nothing. An account the relay vouches for starts whole, and
// a frame not paid counts nothing in its sender's claim.
// A record that goes to another key brings its claim and what it holds, and either leaves the other
// key's budget as it was (an account vouched for) or hands it its own (a connection's budget); a key
// that gets no budget with it starts empty.
TEST(SenderShares, ABudgetIsEarnedUnlessKnownWholeAndGoesWithItsRecordOnlyWhereTold)
{
	FStoppedClock Clock;
	const double Rate = 1000.0;
	const double Burst = 4000.0;
	// Each newcomer may draw 300 in all, of 600 for all of them that refill at 100 a second; one
	// draw takes at most half of what they hold.
	FVornicSenderShares Shares(FVornicSenderShares::FSettings{10.0, Rate, Burst, 64, 300.0, 100.0, 600.0, 0.5});
	const double Start = FPlatformTime::Seconds();
	const int64 Heard = FVornicSenderShares::PeerKey(5);
	EXPECT_LT(Heard, 0);
	EXPECT_FALSE(Shares.Arrive(Heard, 301.0, Start)) << "more than its whole start draws nothing";
	EXPECT_TRUE(Shares.Arrive(Heard, 256.0, Start));
	EXPECT_FALSE(Shares.Arrive(Heard, 256.0, Start)) << "44 of its start left, nothing earned yet";
	EXPECT_TRUE(Shares.Arrive(Heard, 44.0, Start));
	EXPECT_FALSE(Shares.Arrive(Heard, 1.0, Start));
	EXPECT_TRUE(Shares.Arrive(Heard, 2000.0, Start + 2.0));
	Shares.Hold(Heard, 2000);
	const int64 Vouched = 77;
	Shares.Admit(Vouched, Start);
	EXPECT_TRUE(Shares.Pay(Vouched, 3000.0, Start + 2.0));

	// The vouched account keeps its own budget (1000 left), and takes the claim and what is held.
	Shares.Merge(Heard, Vouched, Start + 2.0, false);
	EXPECT_EQ(Shares.HeldBy(Vouched), 2000);
	EXPECT_EQ(Shares.HeldBy(Heard), 0);
	EXPECT_NEAR(Shares.ClaimOf(Vouched, Start + 2.0), 2000.0 + 300.0 * std::exp(-0.2), 1.0) << "the frames it could not pay count nothing";
	EXPECT_TRUE(Shares.Pay(Vouched, 1000.0, Start + 2.0));
	EXPECT_FALSE(Shares.Pay(Vouched, 256.0, Start + 2.0));

	// Newcomers at once, of 600: the first draws 300, the second not 300 but half of the 300 left,
	// the third not 100 but 75; a second later (175) the fourth not 88 but 87.
	const double Later = Start + 10.0;
	for (int32 Peer = 10; Peer < 14; ++Peer)
	{
		Shares.Begin(FVornicSenderShares::PeerKey(Peer), Peer < 13 ? Later : Later + 1.0);
	}
	const auto Draws = [&](int32 Peer, double Bytes, double At) { return Shares.Pay(FVornicSenderShares::PeerKey(Peer), Bytes, At); };
	EXPECT_TRUE(Draws(10, 300.0, Later));
	EXPECT_FALSE(Draws(10, 1.0, Later));
	EXPECT_FALSE(Draws(11, 300.0, Later));
	EXPECT_TRUE(Draws(11, 150.0, Later));
	EXPECT_FALSE(Draws(12, 100.0, Later));
	EXPECT_TRUE(Draws(12, 75.0, Later));
	EXPECT_FALSE(Draws(13, 88.0, Later + 1.0));
	EXPECT_TRUE(Draws(13, 87.0, Later + 1.0));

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
			Intake->Take(VornicRelayTests::PadFrame(From, Chars));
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
		// The relay's own small frame, taken and read: its reading thread holds it, and reads nothing
		// more while the game thread does not run (under FExactCap).
		bool HoldReading()
		{
			Intake->Take(TEXT("{\"t\":\"hold\"}"));
			++Sent;
			return VornicTests::WaitWithoutRunning([this] { return Intake->GetWaitingBytes() < int64(FVornicRelayIntake::MinFrameCost) * FVornicRelayIntake::ReadBytesPerChar; });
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

	// Limits under which what waits is counted to the byte: no frame counts as small, no reserve
	// beside the cap, and a reading thread holds at most the one frame it has read until the game
	// thread runs (FListedIntake::HoldReading), so that every other frame waits unread at seven bytes
	// a character.
	struct FExactCap
	{
		explicit FExactCap(int64 MaxWaitingBytes)
			: Waiting(TEXT("VornicRelayLimits"), TEXT("MaxWaitingBytes"), *FString::Printf(TEXT("%lld"), static_cast<long long>(MaxWaitingBytes))),
			  Small(TEXT("VornicRelayLimits"), TEXT("SmallFrameChars"), TEXT("1")),
			  Reserve(TEXT("VornicRelayLimits"), TEXT("SmallFrameReserveBytes"), TEXT("1")),
			  ReadAhead(TEXT("VornicRelayLimits"), TEXT("MaxReadAheadBytes"), TEXT("1"))
		{
		}

		// Room for Frames unread frames of Chars, beside the held frame.
		static int64 RoomFor(int32 Frames, int32 Chars) { return int64(Frames) * Chars * FVornicRelayIntake::ReadBytesPerChar + 4096; }

		const VornicTests::FScopedSetting Waiting;
		const VornicTests::FScopedSetting Small;
		const VornicTests::FScopedSetting Reserve;
		const VornicTests::FScopedSetting ReadAhead;
	};
}

// On a relay that lists peers as they say, a quiet guest (account 55, a budget of sixteen of its
// frames) sends a frame of 1 MiB now and then; an impostor comes and names account 55 too, and
// floods. While both are listed under it the account tells neither apart: each spends its own share
// (the quiet guest the one it had, the impostor what its new connection earned, nothing on a
// stopped clock), so every quiet frame passes. Once the impostor has gone the quiet guest goes on
// under its account with what it had left.
TEST(SenderShares, AGuestNamingAnothersAccountSpendsItsOwnShare)
{
	const VornicRelayTests::FScopedBudget Budget(16.0 * VornicRelayTests::CostOf(VornicRelayTests::PadFrame(2, MiB)), FVornicRelayIntake::SenderBytesPerSecond);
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
	EXPECT_EQ(Owner.Send(2, 7, MiB), 6) << "the 6 frames left of its 16";
}

// A connection the relay does not vouch for earns its budget over the time it stays: a guest that
// comes back on a new connection (under the same account or another, on a relay that lists peers
// as they say; unchecked, on one that vouches) starts with no more than a newcomer's small start
// each time, also for the frames taken before its owner listed it. An account the relay vouches for
// keeps its one budget across its connections, and the peers found at this machine's welcome start
// whole. A budget holds four frames of 4 MiB and earns one every two seconds.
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
	const double Cost = VornicRelayTests::CostOf(VornicRelayTests::PadFrame(2, Frame));
	const VornicRelayTests::FScopedBudget Budget(4.0 * Cost, Cost / 2.0);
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
		EXPECT_EQ(Owner.Send(10, 3, Frame), 2) << "four seconds connected earn two frames";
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

// On a relay that lists peers as they say, a loud guest keeps what waits for the game thread at its
// cap. A flood's thirty frames that its connection's budget does not pay cost it no claim: its next
// frame, once paid, is kept beside the loud guest's. And once the flood has gone, a quiet guest that
// comes 8 s later under the flood's account starts afresh: all eleven of its frames are kept, as
// under another account.
TEST(SenderShares, AFrameNotPaidCostsNoClaimAndAClaimEndsWithItsPeer)
{
	constexpr int32 Quiet = 128 * 1024;
	const FExactCap Cap(FExactCap::RoomFor(4, MiB));
	for (const int32 QuietAccount : {55, 77})
	{
		SCOPED_TRACE(QuietAccount);
		FStoppedClock Clock;
		FTestWorld Engine;
		FListedIntake Owner;
		Owner.Welcome({TEXT(R"({"id":3,"uid":66,"name":"Loud"})")});
		// The flood came after this machine: its budget is its connection's (nothing yet, on a
		// stopped clock).
		Owner.Join(TEXT(R"({"id":2,"uid":55,"name":"Flood"})"));
		EXPECT_EQ(Owner.Send(2, 30, MiB), 0);
		FPlatformTime::AdvanceManualClock(1.0);
		ASSERT_TRUE(Owner.HoldReading());
		for (int32 I = 0; I < 5; ++I)
		{
			Owner.Take(3, MiB);
		}
		Owner.Take(2, Quiet);
		ASSERT_TRUE(Owner.Settle());
		EXPECT_EQ(Owner.Handed.FindRef(2), 1);

		Owner.Leave(2);
		FPlatformTime::AdvanceManualClock(8.0);
		Owner.Join(*FString::Printf(TEXT(R"({"id":4,"uid":%d,"name":"Quiet"})"), QuietAccount));
		FPlatformTime::AdvanceManualClock(1.0);
		ASSERT_TRUE(Owner.HoldReading());
		for (int32 I = 0; I < 5; ++I)
		{
			Owner.Take(3, MiB);
		}
		for (int32 I = 0; I < 11; ++I)
		{
			Owner.Take(4, Quiet);
		}
		ASSERT_TRUE(Owner.Settle());
		EXPECT_EQ(Owner.Handed.FindRef(4), 11);
	}
}

// Sixteen equal guests send a frame each, round after round in the same order, while there is room
// for eight (what was kept is taken between rounds): the guests that come last in a round do not
// keep everything, each keeps about as many as another. Alike in a newcomer's hold of the room's
// events.
TEST(SenderShares, EqualSendersKeepAboutEqualShares)
{
	constexpr int32 Guests = 16;
	constexpr int32 Rounds = 10;
	constexpr int32 Chars = 64 * 1024;
	const auto ExpectEven = [Rounds](const TMap<int64, int32>& Kept) {
		int32 Most = 0;
		int32 Fewest = MAX_int32;
		for (int64 Guest = 1; Guest <= Guests; ++Guest)
		{
			Most = FMath::Max(Most, Kept.FindRef(Guest));
			Fewest = FMath::Min(Fewest, Kept.FindRef(Guest));
		}
		EXPECT_EQ(Most + Fewest, Rounds) << "eight of sixteen kept each round";
		EXPECT_LE(Most - Fewest, 1) << Most << " and " << Fewest;
	};
	{
		SCOPED_TRACE("the relay socket's intake");
		const FExactCap Cap(FExactCap::RoomFor(8, Chars));
		FStoppedClock Clock;
		FTestWorld Engine;
		FListedIntake Owner;
		Owner.Welcome({});
		FVornicRelaySenders AtWelcome;
		AtWelcome.Welcome = 2;
		for (int32 Guest = 1; Guest <= Guests; ++Guest)
		{
			AtWelcome.Accounts.Add(Guest, -1);
		}
		Owner.Intake->SetSenders(AtWelcome);
		for (int32 Round = 0; Round < Rounds; ++Round)
		{
			ASSERT_TRUE(Owner.HoldReading());
			for (int32 Guest = 1; Guest <= Guests; ++Guest)
			{
				Owner.Take(Guest, Chars);
			}
			ASSERT_TRUE(Owner.Settle());
		}
		TMap<int64, int32> Kept;
		for (const TPair<int32, int32>& Entry : Owner.Handed)
		{
			Kept.Add(Entry.Key, Entry.Value);
		}
		ExpectEven(Kept);
	}
	{
		SCOPED_TRACE("a newcomer's hold");
		FStoppedClock Clock;
		FVornicHeldEvents Hold(8 * Chars);
		TMap<int64, int32> Kept;
		for (int32 Round = 0; Round < Rounds; ++Round)
		{
			for (int64 Guest = 1; Guest <= Guests; ++Guest)
			{
				const TSharedRef<FJsonObject> Event = MakeShared<FJsonObject>();
				Event->SetNumberField(TEXT("g"), double(Guest));
				Hold.Hold(Guest, Event, Chars, false);
			}
			for (const TSharedRef<FJsonObject>& Event : Hold.TakeAll())
			{
				++Kept.FindOrAdd(int64(Event->GetNumberField(TEXT("g"))));
			}
		}
		ExpectEven(Kept);
	}
}

// Two hundred connections come one after another, each with one first frame its earnings do not pay
// (on a stopped clock they earn nothing), and go before it is handed over: of 35,000 characters
// (some 70 KB once read), more than a start, which draws for its length and then nothing; or of
// 30,000, which draw what they
// lack while no draw takes more than a share of what all newcomers hold. Ten honest newcomers after
// them still have their first frames of 10,000.
TEST(SenderShares, AChurnOfNewConnectionsLeavesOthersTheirStart)
{
	for (const int32 ChurnChars : {35000, 30000})
	{
		SCOPED_TRACE(ChurnChars);
		FStoppedClock Clock;
		FTestWorld Engine;
		FListedIntake Owner;
		Owner.Welcome({});
		int32 Churned = 0;
		for (int32 Peer = 100; Peer < 300; ++Peer)
		{
			Owner.Join(*FString::Printf(TEXT(R"({"id":%d,"uid":%d})"), Peer, 5000 + Peer));
			Owner.Take(Peer, ChurnChars);
			Owner.Leave(Peer);
			ASSERT_TRUE(Owner.Settle());
			Churned += Owner.Handed.FindRef(Peer);
		}
		EXPECT_LT(Churned, 200);
		int32 Honest = 0;
		for (int32 Peer = 300; Peer < 310; ++Peer)
		{
			Owner.Join(*FString::Printf(TEXT(R"({"id":%d,"uid":%d})"), Peer, 5000 + Peer));
			Honest += Owner.Send(Peer, 1, 10000);
		}
		EXPECT_EQ(Honest, 10);
	}
}

// A sender past its budget is refused by the frame's length before its text is scanned (and, on the
// socket's thread, before it is made into text): when the frame opens with the relay's stamp, a
// "from" naming the peer by a plain whole number. Peer 5 came after this machine and has no budget
// for a frame of 6 MiB (nor will it have earned one soon); peer 50 was here before and has its burst. Each frame is cut short (no JSON):
// one refused by its length counts as over budget, one scanned is refused as no JSON. Any other
// opening is left to the scan, which reads its "from" as every reader does (5e1 is peer 50). A frame
// that opens with a peer's stamp and names "from" again is refused once scanned; it was that peer's
// (the relay writes its stamp first), and its budget, which paid for its length, still pays for its
// frames after it.
TEST(SenderShares, ASenderPastItsBudgetIsRefusedByTheFramesLengthBeforeItsTextIsRead)
{
	FStoppedClock Clock;
	FTestWorld Engine;
	FListedIntake Owner;
	Owner.Welcome({TEXT(R"({"id":50})")});
	Owner.Join(TEXT(R"({"id":5})"));
	struct FCase
	{
		const char* Opening;
		bool bByLength;
		// Taken, and dropped once read (a long frame of a stamp its sender's budget pays).
		bool bTaken;
	};
	const FCase Cases[] = {
		{R"({"from":5,)", true, false},
		{" {\n\"from\" :\t5 ,", true, false},
		{R"({"from":5})", true, false},
		{R"({"from":50,)", false, true},
		{R"({"from":5e1,)", false, false},
		{R"({"from":5.0,)", false, false},
		{R"({"from":05,)", false, false},
		{R"({"from":-5,)", false, false},
		{R"({"From":5,)", false, false},
		{R"({"\u0066rom":5,)", false, false},
		{R"({"t":"ev","from":5,)", false, false},
		{R"({"from":2147483653,)", false, false},
	};
	FVornicRelayIntake& Intake = *Owner.Intake;
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Opening);
		const std::string Text = std::string(Case.Opening) + "\"pad\":\"" + std::string(6 * MiB, 'x');
		const int32 Before = Intake.NumOverBudget;
		EXPECT_EQ(Intake.Take(UTF8_TO_TCHAR(Text.c_str())), Case.bTaken);
		EXPECT_EQ(Intake.NumOverBudget - Before, Case.bByLength ? 1 : 0);
		EXPECT_EQ(Intake.RefusesUnread(Text.data(), Text.size()), Case.bByLength);
	}

	const auto Whole = [](const char* Opening) {
		const std::string Head = std::string(Opening) + "\"t\":\"ev\",\"pad\":\"";
		return FString(UTF8_TO_TCHAR((Head + std::string(4 * MiB - Head.size() - 2, 'x') + "\"}").c_str()));
	};
	const int32 OverBefore = Intake.NumOverBudget;
	EXPECT_TRUE(Intake.Take(Whole(R"({"from":5e1,)")));
	for (int32 I = 0; I < 8; ++I)
	{
		// Taken by its stamp, and dropped once read.
		EXPECT_TRUE(Intake.Take(Whole(R"({"from":50,"from":5,)")));
	}
	for (int32 I = 0; I < 3; ++I)
	{
		EXPECT_TRUE(Intake.Take(Whole(R"({"from":50,)")));
	}
	EXPECT_EQ(Intake.NumOverBudget, OverBefore);
	EXPECT_TRUE(VornicTests::PumpUntil([&] { return Owner.Handed.FindRef(50) == 4; }));
}

// The relay writes its stamp first, so the sender it names pays for a frame's length before the
// frame's text is scanned, and keeps paying when the scan refuses it. Peer 50 (here before this
// machine, a budget of four frames of 4 MiB) sends such frames that name "t" a second time at their
// end: each is refused once read (its text scanned then), and four spend its budget, so that its next frame, well formed,
// is refused by its length before its text is made. A peer the owner has not listed yet owes what
// its refused frame cost: once listed, its frame that a newcomer's start would pay is refused, as
// another newcomer's is not.
TEST(SenderShares, AFrameTheScanRefusesStillCostsTheSenderItsStampNames)
{
	constexpr int32 Chars = 4 * MiB;
	// The frame with its last member a second "t".
	const auto NamingTTwice = [](int32 From, int32 Length) {
		const FString Frame = VornicRelayTests::PadFrame(From, Length - 8);
		return Frame.LeftChop(1) + TEXT(",\"t\":\"e\"}");
	};
	// What each costs: what its reading did before it refused it.
	VornicCollab::FRelayFrameBytes Work;
	EXPECT_FALSE(VornicCollab::FromRelayText(NamingTTwice(50, Chars), nullptr, &Work).IsValid());
	const double Price = FVornicRelayIntake::PriceOf(Chars, Work, false);
	const VornicRelayTests::FScopedBudget Budget(4.0 * Price, FVornicRelayIntake::SenderBytesPerSecond);
	FStoppedClock Clock;
	FTestWorld Engine;
	FListedIntake Owner;
	Owner.Welcome({TEXT(R"({"id":50})")});
	FVornicRelayIntake& Intake = *Owner.Intake;
	for (int32 I = 0; I < 4; ++I)
	{
		ASSERT_EQ(NamingTTwice(50, Chars).Len(), Chars);
		Intake.Take(NamingTTwice(50, Chars));
	}
	// Each was paid, and is refused once read.
	ASSERT_TRUE(VornicTests::WaitWithoutRunning([&] { return Intake.NumWaiting() == 0; }));
	EXPECT_EQ(Intake.NumOverBudget.load(), 0);
	// The socket refuses its bytes before they are text (a frame sent, over budget).
	const std::string WellFormed = TCHAR_TO_UTF8(*VornicRelayTests::PadFrame(50, 1000));
	EXPECT_TRUE(Intake.RefusesUnread(WellFormed.data(), WellFormed.size()));
	++Owner.Sent;
	EXPECT_EQ(Owner.Send(50, 1, 1000), 0);
	EXPECT_EQ(Intake.NumOverBudget.load(), 2);

	Intake.Take(NamingTTwice(7, Chars));
	ASSERT_TRUE(VornicTests::WaitWithoutRunning([&] { return Intake.NumWaiting() == 0; }));
	Owner.Join(TEXT(R"({"id":7})"));
	Owner.Join(TEXT(R"({"id":8})"));
	EXPECT_EQ(Owner.Send(7, 1, 1000), 0) << "its debt comes with it";
	EXPECT_EQ(Owner.Send(8, 1, 1000), 1);
}

// A price is what the reading did, refused or not: a frame of rows its reading refuses at its end
// (its last member a second "t") costs its sender what the reading built and the steps it took, as
// much as the same rows read and kept compact would, not its length alone.
TEST(SenderShares, AFrameRefusedAtItsEndCostsWhatItsReadingDid)
{
	FStoppedClock Clock;
	FTestWorld Engine;
	FListedIntake Owner;
	Owner.Welcome({TEXT(R"({"id":50})")});
	std::string Rows = "{\"from\":50,\"t\":\"ev\",\"d\":[";
	for (int32 Row = 0; Rows.size() < 1000000; ++Row)
	{
		Rows += (Row ? ",{\"p\":[1.5,2,3],\"n\":" : "{\"p\":[1.5,2,3],\"n\":") + std::to_string(Row) + "}";
	}
	const FString Kept = UTF8_TO_TCHAR((Rows + "]}").c_str());
	const FString Refused = UTF8_TO_TCHAR((Rows + "],\"t\":\"e\"}").c_str());
	VornicCollab::FRelayFrameBytes Compact;
	ASSERT_TRUE(VornicCollab::FromRelayText(Kept, nullptr, &Compact).IsValid());
	const double Read = FVornicRelayIntake::PriceOf(Kept.Len(), Compact, false);
	ASSERT_GT(Read, 2.0 * Refused.Len()) << "the rows' reading does more than one step a character";
	FVornicRelayIntake& Intake = *Owner.Intake;
	const double Before = Intake.BudgetOf(50);
	ASSERT_TRUE(Intake.Take(FString(Refused)));
	ASSERT_TRUE(VornicTests::WaitWithoutRunning([&] { return Intake.NumWaiting() == 0; }));
	const double Paid = Before - Intake.BudgetOf(50);
	EXPECT_GE(Paid, 0.9 * Read) << "paid " << Paid << " of " << Read;
	EXPECT_LE(Paid, 1.5 * Read) << "what it built, not yet trimmed as a read frame is";
}

namespace
{
	// A frame from the peer as the relay stamps it, about Chars long: Element repeated in "d" (for
	// spaces: an empty "d" and spaces after it).
	FString SharesShapedFrame(int32 From, const std::string& Element, int32 Chars)
	{
		std::string Frame = "{\"from\":" + std::to_string(From) + ",\"t\":\"ev\",\"d\":[";
		if (Element == " ")
		{
			Frame += "]" + std::string(size_t(Chars) - Frame.size() - 2, ' ') + "}";
			return UTF8_TO_TCHAR(Frame.c_str());
		}
		for (bool bFirst = true; Frame.size() + Element.size() + 3 <= size_t(Chars); bFirst = false)
		{
			Frame += (bFirst ? "" : ",") + Element;
		}
		return UTF8_TO_TCHAR((Frame + "]}").c_str());
	}
}

// A sender pays for what its frames cost this machine once read, not for their characters: what a
// frame's model holds made whole, where that is more than its length. Peer 3 (here before this
// machine, a budget of 64 MiB) sends thirty frames of 64 Ki characters one after another, of one
// shape each case: a frame of spaces costs its length, one of text about twice that, rows of
// {"a":[]} and arrays nested a thousand deep about 48 times that. As many pass as the budget pays
// at that cost; the frames it cannot pay once read are dropped before they are made, over budget.
TEST(SenderShares, AFrameSpendsTheBudgetAsFastAsItsModelHoldsBytes)
{
	constexpr double Burst = 64.0 * MiB;
	constexpr int32 Chars = 64 * 1024;
	constexpr int32 Sent = 30;
	const VornicRelayTests::FScopedBudget Budget(Burst, FVornicRelayIntake::SenderBytesPerSecond);
	struct FCase
	{
		const char* What;
		std::string Element;
		double LeastPerChar;
		double MostPerChar;
	};
	const FCase Cases[] = {
		// Its length, and the steps of reading its object and its array.
		{"spaces", " ", 1.0, 1.001},
		{"text", "\"" + std::string(100, 's') + "\"", 1.5, 3.0},
		{"rows of {\"a\":[]}", "{\"a\":[]}", 40.0, 50.0},
		{"arrays nested 1,000 deep", std::string(1000, '[') + std::string(1000, ']'), 40.0, 50.0},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		FStoppedClock Clock;
		FTestWorld Engine;
		FListedIntake Owner;
		Owner.Welcome({TEXT(R"({"id":3})")});
		const FString Frame = SharesShapedFrame(3, Case.Element, Chars);
		const double Cost = VornicRelayTests::CostOf(Frame);
		EXPECT_GE(Cost / Frame.Len(), Case.LeastPerChar);
		EXPECT_LE(Cost / Frame.Len(), Case.MostPerChar);
		int32 Passed = 0;
		for (int32 I = 0; I < Sent; ++I)
		{
			const int32 Before = Owner.Handed.FindRef(3);
			Owner.Intake->Take(FString(Frame));
			++Owner.Sent;
			ASSERT_TRUE(Owner.Settle());
			Passed += Owner.Handed.FindRef(3) - Before;
		}
		const int32 Paid = FMath::Min(Sent, int32(Burst / Cost));
		EXPECT_EQ(Passed, Paid);
		EXPECT_EQ(Owner.Intake->NumOverBudget.load(), Sent - Paid);
	}
}

// A frame's price is counted from the frame alone, never timed, so that one frame costs the same on
// every machine and in every build: peer 3 (a budget that pays them all, on a stopped clock) sends a
// frame of 1 MiB of each shape, and its budget pays exactly the figure of the table for it, however
// long its reading, making and freeing take here (the same figures in the default build and under
// the address and thread sanitizers). A frame costs the most of its length, what its model holds made
// whole, and the steps of its reading: numbers that one exact product cannot give are read digit by
// digit, four steps a character, an escape is six steps however short, and an array or object twelve
// (the frame's object and its "d" among them). The figures follow the
// blocks of the engine's JSON model; a change of its layout changes them.
TEST(SenderShares, AFramesPriceIsCountedTheSameOnEveryMachineAndInEveryBuild)
{
	const VornicRelayTests::FScopedBudget Budget(1e12, FVornicRelayIntake::SenderBytesPerSecond);
	FStoppedClock Clock;
	FTestWorld Engine;
	FListedIntake Owner;
	Owner.Welcome({TEXT(R"({"id":3})")});
	// The number nearest the halfway point below the least double, written out.
	const std::string Halfway = "2.47032822920623272088284396434110686182529901307162382212792841250337753635104375932649918180817996189898282347722858865463328355177969898199387398005390939063150356595155702263922908583924491051844359318028499365361525003193704576782492193656236698636584807570015857692699037063119282795585513329278343384093519780155312465972635795746227664652728272200563740064854999770965994704540208281662262378573934507363390079677619305775067401763246736009689513405355374585166611342237666786041621596804619144672918403005300575308490487653917113865916462395249126236538818796362393732804238910186723484976682350898633885879256283027559956575244555072551893136908362547791869486679949683240497058210285131854513962138377228261454376934125320985913276672363281e-324";
	const auto Repeated = [](const std::string& Part, int32 Times) {
		std::string Out;
		for (int32 Index = 0; Index < Times; ++Index)
		{
			Out += Part;
		}
		return Out;
	};
	struct FCase
	{
		const char* What;
		std::string Element;
		double Price;
	};
	const FCase Cases[] = {
		{"spaces", " ", 1048600.0},
		{"text", "\"" + std::string(100, 's') + "\"", 3096512.0},
		{"rows of objects", "{\"guid\":\"6f9619ff-8b86-d011-b42d-00c04fc91234\",\"name\":\"node 12\",\"p\":[1.25,1.5,2.75],\"on\":true,\"n\":null}", 13069632.0},
		{"rows of {\"a\":[]}", "{\"a\":[]}", 50334688.0},
		{"arrays nested 1,000 deep", std::string(1000, '[') + std::string(1000, ']'), 50296464.0},
		{"small numbers of 17 digits", "1.2345678901234567e-10", 4057470.0},
		{"numbers read digit by digit", Halfway, 4189674.0},
		{"strings of short escapes", "\"" + Repeated("\\n", 50) + "\"", 3084589.0},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		const FString Frame = SharesShapedFrame(3, Case.Element, MiB);
		EXPECT_EQ(FVornicRelayIntake::PriceOf(Frame), Case.Price);
		const double Before = Owner.Intake->BudgetOf(3);
		Owner.Intake->Take(FString(Frame));
		++Owner.Sent;
		ASSERT_TRUE(Owner.Settle());
		EXPECT_EQ(Owner.Handed.FindRef(3), Owner.Sent);
		EXPECT_EQ(Before - Owner.Intake->BudgetOf(3), Case.Price);
	}
}

// A newcomer's first frame that neither its earnings nor its start pay yet waits a moment for its
// earnings, whatever a churn of connections took of what all newcomers share (here: nothing is left
// to draw). On a stopped clock, Eve's first frame of 60,000 characters (taken before her owner
// listed her, as a first frame right behind a hello is) is neither handed over nor dropped until her
// connection has earned it, and then comes; a frame that takes longer to earn than the wait allows
// is dropped at once. A pose of a peer here before her goes past her waiting frame meanwhile; a frame
// of that peer that does not stand alone does not.
TEST(SenderShares, ANewcomersFirstFrameWaitsAMomentForItsEarningsWhateverAChurnTook)
{
	const VornicTests::FScopedSetting Drawn(TEXT("VornicRelayLimits"), TEXT("NewcomersBurstBytes"), TEXT("0"));
	const VornicRelayTests::FScopedBudget Budget(FVornicRelayIntake::SenderBurstBytes, FVornicRelayIntake::SenderBytesPerSecond);
	FStoppedClock Clock;
	FTestWorld Engine;
	FListedIntake Owner;
	Owner.Intake->StandsAlone = [](const FJsonObject& Message) { return Message.HasField(TEXT("pose")); };
	Owner.Welcome({TEXT(R"({"id":2})")});
	constexpr int32 First = 60000;
	const double Cost = VornicRelayTests::CostOf(VornicRelayTests::PadFrame(10, First));
	const double Wait = FVornicSenderShares::DefaultNewcomerWaitSeconds;
	ASSERT_LT(Cost / FVornicRelayIntake::SenderBytesPerSecond, Wait);

	Owner.Take(10, First);
	Owner.Join(TEXT(R"({"id":10})"));
	Owner.Intake->Take(TEXT(R"({"from":2,"t":"ev","pose":1})"));
	Owner.Intake->Take(TEXT(R"({"from":2,"t":"ev","edit":1})"));
	Owner.Sent += 2;
	EXPECT_TRUE(VornicTests::PumpUntil([&] { return Owner.Handed.FindRef(2) == 1; })) << "the pose goes past";
	EXPECT_EQ(Owner.Handed.FindRef(10), 0);
	EXPECT_EQ(Owner.Intake->NumOverBudget.load(), 0);
	EXPECT_EQ(Owner.Handed.FindRef(2), 1) << "its other frame waits its turn";
	FPlatformTime::AdvanceManualClock(1.01 * Cost / FVornicRelayIntake::SenderBytesPerSecond);
	ASSERT_TRUE(Owner.Settle());
	EXPECT_EQ(Owner.Handed.FindRef(10), 1);
	EXPECT_EQ(Owner.Handed.FindRef(2), 2);

	// Too long to earn within the wait: dropped at once.
	Owner.Join(TEXT(R"({"id":11})"));
	EXPECT_EQ(Owner.Send(11, 1, int32(FVornicRelayIntake::SenderBytesPerSecond * Wait)), 0);
	EXPECT_EQ(Owner.Intake->NumOverBudget.load(), 1);
}

namespace
{
	// Peers 3, 4 and the quiet 9, listed, on a stopped clock, with budgets that pay anything, under a
	// bound on the room's order: two places in the intakes' pool, so that each way but the host's has
	// one reading thread, and the bound is its work.
	struct FRoomOrder
	{
		explicit FRoomOrder(int64 Bound)
			: Places(TEXT("VornicRelayLimits"), TEXT("MaxIntakeThreads"), TEXT("2")),
			  Order(TEXT("VornicRelayLimits"), TEXT("MaxOrderWorkPerThread"), *FString::Printf(TEXT("%lld"), static_cast<long long>(Bound))),
			  Budget(1e12, FVornicRelayIntake::SenderBytesPerSecond)
		{
			Owner.Welcome({TEXT(R"({"id":3})"), TEXT(R"({"id":4})"), TEXT(R"({"id":9})")});
		}

		const VornicTests::FScopedSetting Places;
		const VornicTests::FScopedSetting Order;
		const VornicRelayTests::FScopedBudget Budget;
		FStoppedClock Clock;
		FTestWorld Engine;
		FScopedLogCapture Log;
		FListedIntake Owner;
	};
}

// What waits in the room's order is bounded by its price, shared among the senders with frames
// there. On a stopped clock, with the game thread not run (nothing is handed over meanwhile), each
// frame is read and judged before the next comes. Peer 3 sends frames of price A: three fit the
// bound, and its fourth, alone there, passes it and is refused. Peer 4's frames of about half A
// come: while its own stay within its share (half the bound) each is taken, peer 3, past its share,
// giving up its newest while what waits would pass the bound; its fourth, past its share, is
// refused. The quiet peer 9's small event finds the order full: it is taken, and the sender most
// past its share (peer 3) gives way again. A frame refused or given up costs its sender its price
// all the same and counts as shed; each loud sender is told once, the quiet one never. Then every
// frame taken comes, in order.
TEST(SenderShares, TheRoomsOrderHoldsABoundedPriceSharedAmongItsSendersAndAQuietSendersEventIsNeverRefused)
{
	constexpr int32 LoudChars = 200000;
	constexpr int32 HalfChars = 110000;
	constexpr int32 QuietChars = 600;
	const double A = VornicRelayTests::CostOf(VornicRelayTests::PadFrame(3, LoudChars));
	const double B = VornicRelayTests::CostOf(VornicRelayTests::PadFrame(4, HalfChars));
	const double Q = VornicRelayTests::CostOf(VornicRelayTests::PadFrame(9, QuietChars));
	const int64 Bound = int64(2.0 * A + 3.0 * B + Q / 2.0);
	// The prices the steps below rely on: peer 3's fourth frame passes the bound, peer 4's first fits
	// beside three of peer 3's, and its fourth passes its half.
	ASSERT_GT(4.0 * A, double(Bound));
	ASSERT_LE(3.0 * A + B, double(Bound));
	ASSERT_GT(4.0 * B, double(Bound / 2));
	FRoomOrder Room(Bound);
	FListedIntake& Owner = Room.Owner;
	FScopedLogCapture& Log = Room.Log;
	FVornicRelayIntake& Intake = *Owner.Intake;
	const double Before[] = {Intake.BudgetOf(3), Intake.BudgetOf(4), Intake.BudgetOf(9)};
	struct FStep
	{
		int32 From;
		int32 Chars;
		// What waits in the order once the frame is judged, and the frames shed by then.
		double Ordered;
		int32 Shed;
	};
	const FStep Steps[] = {
		{3, LoudChars, A, 0},
		{3, LoudChars, 2 * A, 0},
		{3, LoudChars, 3 * A, 0},
		{3, LoudChars, 3 * A, 1},
		{4, HalfChars, 3 * A + B, 1},
		{4, HalfChars, 2 * A + 2 * B, 2},
		{4, HalfChars, 2 * A + 3 * B, 2},
		{4, HalfChars, 2 * A + 3 * B, 3},
		{9, QuietChars, A + 3 * B + Q, 4},
	};
	for (const FStep& Step : Steps)
	{
		SCOPED_TRACE(testing::Message() << "peer " << Step.From << ", " << Step.Ordered << " waiting");
		Owner.Take(Step.From, Step.Chars);
		ASSERT_TRUE(VornicTests::WaitWithoutRunning([&] { return Intake.GetOrderedBytes() == int64(Step.Ordered) && Intake.NumShed == Step.Shed; }))
			<< Intake.GetOrderedBytes() << " waiting, " << Intake.NumShed.load() << " shed";
	}
	EXPECT_EQ(Before[0] - Intake.BudgetOf(3), 4 * A);
	EXPECT_EQ(Before[1] - Intake.BudgetOf(4), 4 * B);
	EXPECT_EQ(Before[2] - Intake.BudgetOf(9), Q);
	EXPECT_EQ(Log.CountMatching(TEXT("peer 3's frames waiting in the room's order")), 1);
	EXPECT_EQ(Log.CountMatching(TEXT("peer 4's frames waiting in the room's order")), 1);
	EXPECT_EQ(Log.CountMatching(TEXT("peer 9's frames")), 0);

	ASSERT_TRUE(Owner.Settle());
	EXPECT_EQ(Owner.Handed.FindRef(3), 1);
	EXPECT_EQ(Owner.Handed.FindRef(4), 3);
	EXPECT_EQ(Owner.Handed.FindRef(9), 1);
	EXPECT_EQ(Intake.GetOrderedBytes(), 0);
	EXPECT_LE(Intake.GetPeakOrderedBytes(), Bound);
}

// A frame handed over still counts in the room's order while a frame taken before it was handed
// over waits: those frames waited for it. Every peer frame goes the longer way, and its reading
// thread reads the next only once the one it read is handed over. Peer 3's frame is read and fits;
// peer 4's of the same price and the quiet peer 9's event are taken behind it. Once peer 3's is
// handed over, peer 4's is read: with peer 3's still counted beside it the order would pass the
// bound, so it is refused (charged its price); the quiet event is taken.
TEST(SenderShares, AFrameHandedOverCountsInTheRoomsOrderWhileAFrameTakenBeforeItWaits)
{
	constexpr int32 LoudChars = 200000;
	constexpr int32 QuietChars = 600;
	const double A = VornicRelayTests::CostOf(VornicRelayTests::PadFrame(3, LoudChars));
	const int64 Bound = int64(2.0 * A) - 1000;
	// Peer 3's frame fits beside the two unread behind it; peer 4's does not beside peer 3's, and
	// passes its share of three senders.
	ASSERT_LE(A + LoudChars + QuietChars, double(Bound));
	ASSERT_GT(2.0 * A + QuietChars, double(Bound));
	ASSERT_GT(A, double(Bound) / 3.0);
	const FExactCap Cap(FExactCap::RoomFor(3, LoudChars));
	FRoomOrder Room(Bound);
	FListedIntake& Owner = Room.Owner;
	FScopedLogCapture& Log = Room.Log;
	FVornicRelayIntake& Intake = *Owner.Intake;
	const double Before = Intake.BudgetOf(4);
	Owner.Take(3, LoudChars);
	Owner.Take(4, LoudChars);
	Owner.Take(9, QuietChars);

	ASSERT_TRUE(Owner.Settle());
	EXPECT_EQ(Owner.Handed.FindRef(3), 1);
	EXPECT_EQ(Owner.Handed.FindRef(4), 0);
	EXPECT_EQ(Owner.Handed.FindRef(9), 1);
	EXPECT_EQ(Intake.NumShed.load(), 1);
	EXPECT_EQ(Before - Intake.BudgetOf(4), VornicRelayTests::CostOf(VornicRelayTests::PadFrame(4, LoudChars)));
	EXPECT_EQ(Log.CountMatching(TEXT("peer 4's frames waiting in the room's order")), 1);
	EXPECT_EQ(Intake.GetOrderedBytes(), 0);
}
