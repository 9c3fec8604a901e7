// Calls through pointers to member functions, written the way the test fixtures write them: a table
// of calls on an object that a fixture's base class holds. Some sanitizer builds of some compilers
// have miscompiled exactly this, so the build's own flags are checked here.
#include <gtest/gtest.h>

namespace
{
	struct FCounter
	{
		virtual ~FCounter() = default;
		int Total = 0;
		void Add(int Value) { Total += Value; }
		void AddTwice(int Value) { Total += 2 * Value; }
		virtual void AddThrice(int Value) { Total += 3 * Value; }
	};

	class FCounterFixture : public ::testing::Test
	{
	protected:
		void SetUp() override { Counter = &Storage; }
		FCounter Storage;
		FCounter* Counter = nullptr;
	};
}

TEST_F(FCounterFixture, CallsThroughATableOfMemberPointersReachTheFixturesObject)
{
	struct FCase
	{
		void (FCounter::*Call)(int);
		int Value;
	};
	const FCase Cases[] = {{&FCounter::Add, 1}, {&FCounter::AddTwice, 10}, {&FCounter::AddThrice, 100}, {&FCounter::Add, 1000}};
	for (const FCase& Case : Cases)
	{
		(Counter->*Case.Call)(Case.Value);
	}
	EXPECT_EQ(Storage.Total, 1 + 20 + 300 + 1000);
}
