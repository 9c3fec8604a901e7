// The account of what the waiting connections of one address spend together, counted tick by tick
// as the TCP driver counts them.
#include "CoreMinimal.h"
#include "AddressWaits.h"

#include <gtest/gtest.h>

using UE::Net::Private::FAddressWaits;

namespace
{
	// One tick: the time moves to Now, then the connections waiting (silent or not) are counted.
	void Tick(FAddressWaits& Waits, double Now, std::initializer_list<std::pair<const TCHAR*, bool>> Waiting, int32 MaxAddresses = 1024)
	{
		Waits.Advance(Now);
		for (const auto& [Group, bSilent] : Waiting)
		{
			Waits.CountWaiting(Group, bSilent);
		}
		Waits.Forget(MaxAddresses);
	}
}

TEST(NetAddressWaits, AnAddressSpendsAsFastAsItHasConnectionsWaitingAndComingBackStartsFromWhatIsLeft)
{
	FAddressWaits Waits;
	Tick(Waits, 0.0, {{TEXT("a"), true}, {TEXT("a"), true}, {TEXT("a"), false}, {TEXT("b"), false}});
	Tick(Waits, 2.0, {{TEXT("a"), false}, {TEXT("a"), false}, {TEXT("b"), false}});
	// Three waited two seconds, two of them silent; one of b's alone.
	ASSERT_NE(Waits.Find(TEXT("a")), nullptr);
	EXPECT_DOUBLE_EQ(Waits.Find(TEXT("a"))->WaitingSeconds, 6.0);
	EXPECT_DOUBLE_EQ(Waits.Find(TEXT("a"))->SilentSeconds, 4.0);
	EXPECT_DOUBLE_EQ(Waits.Find(TEXT("b"))->WaitingSeconds, 2.0);
	// Its two said their Hellos and waited a second more; then a closes them: it gets a second back
	// a second (of silence since none was silent), and is forgotten only when all is back.
	Tick(Waits, 3.0, {{TEXT("b"), false}});
	Tick(Waits, 5.0, {{TEXT("b"), false}});
	ASSERT_NE(Waits.Find(TEXT("a")), nullptr);
	EXPECT_DOUBLE_EQ(Waits.Find(TEXT("a"))->WaitingSeconds, 6.0);
	EXPECT_DOUBLE_EQ(Waits.Find(TEXT("a"))->SilentSeconds, 1.0);
	// Coming back with one connection starts from what is left.
	Tick(Waits, 7.0, {{TEXT("a"), true}, {TEXT("b"), false}});
	EXPECT_DOUBLE_EQ(Waits.Find(TEXT("a"))->WaitingSeconds, 4.0);
	EXPECT_DOUBLE_EQ(Waits.Find(TEXT("a"))->SilentSeconds, 0.0);
	Tick(Waits, 8.0, {{TEXT("b"), false}});
	EXPECT_DOUBLE_EQ(Waits.Find(TEXT("a"))->WaitingSeconds, 5.0);
	Tick(Waits, 13.0, {{TEXT("b"), false}});
	EXPECT_EQ(Waits.Find(TEXT("a")), nullptr);
	// b's one connection joins: b is forgotten at once, whatever it had spent.
	Waits.Advance(14.0);
	Waits.CountJoined(TEXT("b"));
	Waits.Forget(1024);
	EXPECT_EQ(Waits.Find(TEXT("b")), nullptr);
}

TEST(NetAddressWaits, PastTheAddressesItKeepsThoseWithNoneWaitingAndLeastToGiveBackAreForgotten)
{
	FAddressWaits Waits;
	Tick(Waits, 0.0, {{TEXT("waiting"), false}, {TEXT("short"), false}, {TEXT("long"), false}, {TEXT("long"), false}});
	Tick(Waits, 5.0, {{TEXT("waiting"), false}});
	// Three addresses, kept to two: of the two with none waiting, the one with less to give back goes.
	Tick(Waits, 5.0, {{TEXT("waiting"), false}}, 2);
	EXPECT_NE(Waits.Find(TEXT("waiting")), nullptr);
	EXPECT_NE(Waits.Find(TEXT("long")), nullptr);
	EXPECT_EQ(Waits.Find(TEXT("short")), nullptr);
	// An address with connections waiting is never forgotten for the cap.
	Tick(Waits, 5.0, {{TEXT("waiting"), false}}, 0);
	EXPECT_NE(Waits.Find(TEXT("waiting")), nullptr);
	EXPECT_EQ(Waits.Find(TEXT("long")), nullptr);
}
