// A guest that comes back on a new connection after every two frames, for twenty seconds, to a room
// whose member is a viewer's room session on the real clock (one game-thread frame every 1/60 s)
// through the test relay: each connection says hello and sends two frames of 8 MB as soon as it is
// welcomed, and goes once the member's socket has read them. Rows: a relay that lists its peers as
// their hellos say, the guest naming the same account (9) on every connection ("way" 0) or a new
// one each time (1); a relay that checks tokens and vouches for none of the guest's connections (2).
// Counters: the connections, the frames sent and handed to the session, the characters handed over
// ("delivered_mchars") and what they cost the member ("delivered_cost_mb", each its model's bytes),
// what one sender's budget pays over the run (its burst and twenty seconds of its rate,
// "budget_mb") and the one over the other (goal: at most 1.25). It fails unless every frame sent was
// handed over or dropped by the member's count.
#include "../Common/RoomSessionMember.h"

#include "Async/TaskGraphInterfaces.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicRelayIntake.h"
#include "Collab/VornicRelaySocket.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Managers/VornicCollabSceneSession.h"
#include "TestServers.h"
#include "Tests/GameThreadPump.h"
#include "WebServiceStandIn.h"
#include "WebSocketsModule.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>

namespace
{
	const char* const ReconnectRoom = "reconnect-bench";
	constexpr double ReconnectSeconds = 20.0;
	constexpr size_t ReconnectFrameBytes = 8000000;
	constexpr int64 GuestAccount = 9;

	std::string GuestFrame(int Number)
	{
		std::string Text = "{\"t\":\"bulk\",\"mark\":\"guest\",\"n\":" + std::to_string(Number) + ",\"pad\":\"";
		Text.append(ReconnectFrameBytes - Text.size() - 2, 'x');
		return Text + "\"}";
	}
}

static void BM_AGuestThatReconnectsAfterEveryTwoFrames(benchmark::State& State)
{
	const int64 Way = State.range(0);
	const bool bVouches = Way == 2;
	for (auto _ : State)
	{
		VornicTest::FWebServiceStandIn Service;
		VornicTest::FWebSocketRelayServer::FOptions Options;
		Options.bKeepFrames = false;
		// The guest gets nothing of the member's frames.
		Options.DeafNames = {"Eve"};
		Options.TokenService = bVouches ? Service.Origin() : std::string();
		VornicTest::FWebSocketRelayServer Relay(Options);

		FTestWorld Engine;
		BenchRelay::FRoomSessionMember Member(Engine.GetEngine(), Relay.Url(), UTF8_TO_TCHAR(ReconnectRoom), TEXT("reconnect-lobby"), 42);
		UVornicCollabSceneSession* const Session = Member.Session;
		const TSharedPtr<FVornicRelaySocket, ESPMode::ThreadSafe> Socket = Member.Join([&] { return Session->MyPeerId != -1; });
		if (!Socket.IsValid())
		{
			State.SkipWithError("the member was not welcomed");
			return;
		}
		int64 Delivered = 0;
		int64 FramesDelivered = 0;
		Socket->OnRawText.BindLambda([&Delivered, &FramesDelivered, Session](const FString& Text) {
			if (Text.Left(64).Contains(TEXT("\"mark\":\"guest\"")))
			{
				Delivered += Text.Len();
				++FramesDelivered;
			}
			return Session->TakeHandedPose();
		});
		const FVornicRelayIntake& Intake = *Socket->Intake;
		const int64 DroppedBefore = int64(Intake.NumShed) + Intake.NumOverBudget;
		const auto Dropped = [&] { return int64(Intake.NumShed) + Intake.NumOverBudget - DroppedBefore; };

		// The guest, on a thread of its own: a new connection after every two frames.
		std::atomic<int> Connections{0};
		std::atomic<int> Sent{0};
		std::atomic<bool> bDone{false};
		const auto Hello = [Way](int Connection) {
			const int64 Account = Way == 1 ? GuestAccount + 1000 * (Connection + 1) : GuestAccount;
			return "{\"t\":\"hello\",\"room\":\"" + std::string(ReconnectRoom) + "\",\"name\":\"Eve\",\"uid\":" + std::to_string(Account) + "}";
		};
		const double Start = FPlatformTime::Seconds();
		std::thread Guest([&] {
			while (FPlatformTime::Seconds() - Start < ReconnectSeconds)
			{
				VornicTest::FWebSocketTestClient Connection(Relay.Url());
				if (!Connection.Connected())
				{
					break;
				}
				Connection.Send(Hello(Connections));
				if (Connection.WaitFor("\"welcome\"", 10.0).empty())
				{
					break;
				}
				++Connections;
				// Read off the network: queued for the session, or refused by the socket unread.
				const auto ReadOffTheNetwork = [] { return FWebSocketsModule::GetTextBytesQueued() + FWebSocketsModule::GetTextBytesFiltered(); };
				const int64 ReadBefore = ReadOffTheNetwork();
				for (int I = 0; I < 2; ++I)
				{
					Connection.Send(GuestFrame(Sent));
					++Sent;
				}
				// The connection goes once the member's socket has read both frames (the client's
				// writes are its own thread's, and closing would cut them short).
				const double Deadline = FPlatformTime::Seconds() + 10.0;
				while (ReadOffTheNetwork() - ReadBefore < int64(2 * ReconnectFrameBytes) && FPlatformTime::Seconds() < Deadline)
				{
					FPlatformProcess::Sleep(0.001f);
				}
			}
			bDone = true;
		});

		// The member's frame loop, until every frame sent is handed over or dropped.
		double NextFrame = Start;
		while (!(bDone && FramesDelivered + Dropped() >= Sent) && FPlatformTime::Seconds() - Start < ReconnectSeconds + 60.0)
		{
			Member.RunFrame();
			BenchRelay::FRoomSessionMember::PaceFrom(NextFrame);
		}
		bDone = true;
		Guest.join();
		Socket->OnRawText.BindLambda([Session](const FString&) { return Session->TakeHandedPose(); });

		const double Budget = FVornicRelayIntake::SenderBurstBytes + ReconnectSeconds * FVornicRelayIntake::SenderBytesPerSecond;
		// A frame costs what its model holds (more than its length: its pad's characters, two bytes each).
		VornicCollab::FRelayFrameBytes Held;
		const std::string Stamped = "{\"from\":7," + GuestFrame(0).substr(1);
		VornicCollab::FromRelayText(UTF8_TO_TCHAR(Stamped.c_str()), nullptr, &Held);
		const double DeliveredCost = double(FramesDelivered) * FMath::Max(double(Stamped.size()), double(Held.Whole));
		State.counters["connections"] = double(Connections);
		State.counters["frames_sent"] = double(Sent);
		State.counters["frames_delivered"] = double(FramesDelivered);
		State.counters["delivered_mchars"] = double(Delivered) / 1e6;
		State.counters["delivered_cost_mb"] = DeliveredCost / 1e6;
		State.counters["budget_mb"] = Budget / 1e6;
		State.counters["delivered_over_budget"] = DeliveredCost / Budget;
		State.counters["delivered_over_budget_goal"] = 1.25;
		if (Connections < 2 || FramesDelivered + Dropped() != Sent)
		{
			State.SkipWithError("the guest did not come back, or not every frame it sent was handed over or dropped by the member's count");
			return;
		}
	}
}
BENCHMARK(BM_AGuestThatReconnectsAfterEveryTwoFrames)->ArgName("way")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
