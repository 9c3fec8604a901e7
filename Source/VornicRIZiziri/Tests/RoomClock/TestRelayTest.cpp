// The test relay the room tests and benchmarks run through forwards as a real relay does.
#include "HeapHeld.h"
#include "TestServers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
	bool WaitUntil(double Seconds, const auto& Done)
	{
		const auto Until = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
		while (!Done())
		{
			if (std::chrono::steady_clock::now() > Until)
			{
				return false;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		return true;
	}
}

// A frame relayed to many machines is one buffer for all of them, however slowly each takes it:
// twelve machines whose connections stall (they read nothing) and one that reads are in a room; a
// frame of 6 MiB of a thirteenth waits at the relay for each stalled machine, yet the relay holds
// about one copy of it, not twelve (where the allocator's count is there to be read).
TEST(TestRelay, AFrameRelayedToMachinesThatStallIsHeldOnceForAllOfThem)
{
	VornicTest::FWebSocketRelayServer::FOptions Options;
	Options.bKeepFrames = false;
	VornicTest::FWebSocketRelayServer Relay(Options);
	const std::string Hello = R"({"t":"hello","room":"stalls"})";
	std::vector<std::unique_ptr<VornicTest::FWebSocketTestClient>> Stalled;
	for (int Machine = 0; Machine < 12; ++Machine)
	{
		Stalled.push_back(std::make_unique<VornicTest::FWebSocketTestClient>(Relay.Url(), false));
		ASSERT_TRUE(Stalled.back()->Connected());
		Stalled.back()->Send(Hello);
	}
	ASSERT_TRUE(WaitUntil(20.0, [&] { return Relay.Hellos().size() == 12; }));
	VornicTest::FWebSocketTestClient Reader(Relay.Url());
	VornicTest::FWebSocketTestClient Sender(Relay.Url());
	Reader.Send(Hello);
	ASSERT_FALSE(Reader.WaitFor(R"("t":"welcome")", 20.0).empty());
	Sender.Send(Hello);
	ASSERT_FALSE(Reader.WaitFor(R"("t":"join")", 20.0).empty());

	constexpr size_t FrameBytes = 6u * 1024 * 1024;
	const std::string Head = R"({"t":"ev","k":"long","pad":")";
	const std::string Frame = Head + std::string(FrameBytes - Head.size() - 2, 'x') + "\"}";
	const int64 Before = VornicTests::HeapInUse();
	Sender.Send(Frame);
	// Once the reading machine has it, the relay has written it to every machine of the room.
	ASSERT_FALSE(Reader.WaitFor(R"("k":"long")", 30.0).empty());
	const int64 Held = VornicTests::HeapInUse() - Before;
	if (VornicTests::HeapHeldIsMeasured())
	{
		// The sender's and the reader's copies, the relay's reading of it, and one copy relayed.
		EXPECT_LT(Held, int64(6 * FrameBytes)) << Held;
	}
}

namespace
{
	// The numbers of the frames of kind K a machine received, in the order it received them.
	std::vector<int> NumbersOf(const std::vector<std::string>& Received, const std::string& Kind)
	{
		const std::string Key = "\"k\":\"" + Kind + "\",\"n\":";
		std::vector<int> Numbers;
		for (const std::string& Text : Received)
		{
			const size_t At = Text.find(Key);
			if (At != std::string::npos)
			{
				Numbers.push_back(std::atoi(Text.c_str() + At + Key.size()));
			}
		}
		return Numbers;
	}

	std::vector<int> Counted(int Count)
	{
		std::vector<int> Numbers(size_t(Count), 0);
		for (int Index = 0; Index < Count; ++Index)
		{
			Numbers[size_t(Index)] = Index;
		}
		return Numbers;
	}
}

// Each machine gets what it is sent in the order the relay handled it, though connections are read
// and written beside each other: a newcomer that sends its frames at once behind its hello is
// welcomed before anything else reaches it, the others learn of it before its first frame, and
// two machines' frames, long and short mixed, reach the others each in the order it sent them.
TEST(TestRelay, EachMachinesFramesArriveInItsOrderAndANewcomersAfterItsJoin)
{
	VornicTest::FWebSocketRelayServer::FOptions Options;
	Options.bKeepFrames = false;
	VornicTest::FWebSocketRelayServer Relay(Options);
	const std::string Hello = R"({"t":"hello","room":"order"})";
	VornicTest::FWebSocketTestClient Ada(Relay.Url());
	VornicTest::FWebSocketTestClient Bob(Relay.Url());
	Ada.Send(Hello);
	ASSERT_FALSE(Ada.WaitFor(R"("t":"welcome")", 20.0).empty());
	Bob.Send(Hello);
	ASSERT_FALSE(Ada.WaitFor(R"("t":"join")", 20.0).empty());
	VornicTest::FWebSocketTestClient Cleo(Relay.Url());
	constexpr int Count = 120;
	const auto Frame = [](const char* Kind, int Number, size_t Pad) {
		return std::string(R"({"t":"ev","k":")") + Kind + R"(","n":)" + std::to_string(Number) + R"(,"pad":")" + std::string(Pad, 'x') + "\"}";
	};
	Cleo.Send(Hello);
	for (int Number = 0; Number < Count; ++Number)
	{
		Cleo.Send(Frame("c", Number, Number % 10 == 0 ? 512 * 1024 : 8));
		Ada.Send(Frame("a", Number, Number % 7 == 0 ? 1024 * 1024 : 8));
	}
	const std::string LastOfAda = "\"k\":\"a\",\"n\":" + std::to_string(Count - 1) + ",";
	const std::string LastOfCleo = "\"k\":\"c\",\"n\":" + std::to_string(Count - 1) + ",";
	ASSERT_FALSE(Bob.WaitFor(LastOfAda, 60.0).empty());
	ASSERT_FALSE(Bob.WaitFor(LastOfCleo, 60.0).empty());
	ASSERT_FALSE(Cleo.WaitFor(LastOfAda, 60.0).empty());

	const std::vector<std::string> AtBob = Bob.Received();
	EXPECT_EQ(NumbersOf(AtBob, "a"), Counted(Count));
	EXPECT_EQ(NumbersOf(AtBob, "c"), Counted(Count));
	const auto JoinAt = std::find_if(AtBob.begin(), AtBob.end(), [](const std::string& Text) { return Text.find(R"("t":"join")") != std::string::npos; });
	const auto FirstOfCleo = std::find_if(AtBob.begin(), AtBob.end(), [](const std::string& Text) { return Text.find(R"("k":"c")") != std::string::npos; });
	EXPECT_LT(JoinAt - AtBob.begin(), FirstOfCleo - AtBob.begin());

	const std::vector<std::string> AtCleo = Cleo.Received();
	ASSERT_FALSE(AtCleo.empty());
	EXPECT_NE(AtCleo.front().find(R"("t":"welcome")"), std::string::npos) << AtCleo.front().substr(0, 80);
	const std::vector<int> OfAda = NumbersOf(AtCleo, "a");
	ASSERT_FALSE(OfAda.empty());
	EXPECT_EQ(OfAda.back(), Count - 1);
	for (size_t Index = 1; Index < OfAda.size(); ++Index)
	{
		EXPECT_EQ(OfAda[Index], OfAda[Index - 1] + 1) << Index;
	}
}
