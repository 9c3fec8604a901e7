// The test relay the room tests and benchmarks run through forwards as a real relay does.
#include "HeapHeld.h"
#include "TestServers.h"

#include <gtest/gtest.h>

#include <chrono>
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
