// The record of what each sender of relay traffic sent, holds and may still send: who gives way
// first, how a claim fades over its window, and a peer's charges following it into its account.
#include "Collab/VornicSenderShares.h"

#include "HAL/PlatformTime.h"

#include <gtest/gtest.h>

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

// A peer charged under its own key before its account was known leaves its spending to the account:
// the account owes what the peer spent beyond what it had, pays it back at the budget's rate, and a
// frame passes again only once the debt is paid.
TEST(SenderShares, WhatAPeerSpentBeforeItsAccountWasKnownIsTheAccountsToPay)
{
	FStoppedClock Clock;
	const double Rate = 1000.0;
	const double Burst = 4000.0;
	FVornicSenderShares Shares(FVornicSenderShares::FSettings{10.0, Rate, Burst, 64});
	const double Start = FPlatformTime::Seconds();
	const int64 Account = 77;
	EXPECT_TRUE(Shares.Arrive(Account, 3000.0, Start));
	const int64 Peer = FVornicSenderShares::PeerKey(5);
	EXPECT_LT(Peer, 0);
	EXPECT_TRUE(Shares.Arrive(Peer, 4000.0, Start)) << "a peer not yet known by its account has a burst of its own";
	Shares.Hold(Peer, 4000);
	Shares.Merge(Peer, Account, Start);
	EXPECT_EQ(Shares.HeldBy(Account), 4000);
	EXPECT_EQ(Shares.HeldBy(Peer), 0);
	EXPECT_NEAR(Shares.ClaimOf(Account, Start), 7000.0, 1.0);
	// The account had 1000 left and owes 4000: 3000 in debt, paid back in three seconds.
	EXPECT_FALSE(Shares.Arrive(Account, 256.0, Start + 2.9));
	EXPECT_TRUE(Shares.Arrive(Account, 256.0, Start + 3.3));
}

// Past the senders it remembers, those that hold nothing are forgotten, those whose budget is whole
// again first; a sender that holds something is kept.
TEST(SenderShares, PastTheSendersItRemembersTheIdleOnesAreForgotten)
{
	FStoppedClock Clock;
	FVornicSenderShares Shares(FVornicSenderShares::FSettings{10.0, 1000.0, 4000.0, 8});
	const double Start = FPlatformTime::Seconds();
	Shares.Arrive(1, 4000.0, Start);
	Shares.Hold(1, 10);
	for (int64 Key = 2; Key < 40; ++Key)
	{
		Shares.Arrive(Key, 100.0, Start);
	}
	EXPECT_LE(Shares.NumSenders(), 8);
	EXPECT_EQ(Shares.HeldBy(1), 10);
	EXPECT_FALSE(Shares.Arrive(1, 256.0, Start)) << "its spent budget was kept";
}
