// What a server that floods a scene's WebSocket costs the game thread and the process: the loopback
// echo server sends 64-byte text messages as fast as the connection takes them for two seconds, on an
// engine loop of 60 frames a second that runs what was queued when each frame began (within the
// frame budget), while another producer posts one item every 5 ms. The scene reads each message (a
// few microseconds of work, as a scene's handler that looks at the text does). Counters: the most items in the
// game thread's queue ("peak_queue_items") and the most bytes the sockets had waiting for it
// ("peak_waiting_MB", when the sockets count it), the growth of the peak resident memory, the other
// producer's worst and median lateness (from posting to running), the messages the scene received,
// and whether the socket was closed for the flood. The run fails unless the server's messages
// arrived and every item of the other producer ran.
#include "Async/Async.h"
#include "Async/TaskGraphInterfaces.h"
#include "HAL/GameThread.h"
#include "IWebSocket.h"
#include "TestServers.h"
#include "WebSocketsModule.h"

#include "../Common/ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
	using FClock = std::chrono::steady_clock;
	constexpr double FrameSeconds = 1.0 / 60.0;
	constexpr double FloodSeconds = 2.0;

	double Seconds(FClock::duration Span) { return std::chrono::duration<double>(Span).count(); }

	void BM_SceneSocketFlood(benchmark::State& State)
	{
		SetGameThread();
		VornicTest::FWebSocketEchoServer Server;
		double PeakQueueItems = 0.0;
		double PeakWaitingMb = 0.0;
		double PeakGrowthMb = 0.0;
		double WorstLateMs = 0.0;
		double MedianLateMs = 0.0;
		int64 Messages = 0;
		bool bClosed = false;
		uint32 Checksum = 0;
		for (auto _ : State)
		{
			BenchMemory::ResetPeak();
			const long long Before = BenchMemory::StatusKb("VmRSS");
			TSharedPtr<IWebSocket, ESPMode::ThreadSafe> Socket = FWebSocketsModule::Get().CreateWebSocket(FString(UTF8_TO_TCHAR(Server.Url("/").c_str())));
			bool bOpen = false;
			Messages = 0;
			bClosed = false;
			Socket->OnConnected().AddLambda([&bOpen] { bOpen = true; });
			Socket->OnMessage().AddLambda([&Messages, &Checksum](const FString& Text) {
				++Messages;
				for (int32 Round = 0; Round < 64; ++Round)
				{
					for (const TCHAR Char : Text)
					{
						Checksum = Checksum * 31u + uint32(Char) + uint32(Round);
					}
				}
			});
			Socket->OnClosed().AddLambda([&bClosed](int32, const FString&, bool) { bClosed = true; });
			Socket->Connect();
			const FClock::time_point OpenBy = FClock::now() + std::chrono::seconds(10);
			while (!bOpen && FClock::now() < OpenBy)
			{
				FGameThreadQueue::WaitForWork(0.01);
				FGameThreadQueue::Drain();
			}
			if (!bOpen)
			{
				State.SkipWithError("the socket did not open");
				return;
			}

			// The other producer: one stamped item every 5 ms, its lateness taken when it runs.
			std::mutex LateMutex;
			std::vector<double> Late;
			std::atomic<int32> Posted{0};
			std::atomic<bool> bStop{false};
			std::thread Other([&] {
				while (!bStop.load())
				{
					const FClock::time_point Stamp = FClock::now();
					++Posted;
					AsyncTask(ENamedThreads::GameThread, [&LateMutex, &Late, Stamp] {
						std::lock_guard<std::mutex> Lock(LateMutex);
						Late.push_back(Seconds(FClock::now() - Stamp) * 1000.0);
					});
					std::this_thread::sleep_for(std::chrono::milliseconds(5));
				}
			});

			Socket->Send(FString(TEXT("flood:0:64")));
			const FClock::time_point Start = FClock::now();
			double Peak = 0.0;
			double PeakWaiting = 0.0;
			while (Seconds(FClock::now() - Start) < FloodSeconds)
			{
				const FClock::time_point Frame = FClock::now();
				Peak = std::max(Peak, double(FGameThreadQueue::Num()));
				PeakWaiting = std::max(PeakWaiting, double(FWebSocketsModule::GetBytesWaiting()) / (1024.0 * 1024.0));
				FGameThreadQueue::RunFrame();
				const double Left = FrameSeconds - Seconds(FClock::now() - Frame);
				if (Left > 0.0)
				{
					std::this_thread::sleep_for(std::chrono::duration<double>(Left));
				}
			}
			bStop = true;
			Other.join();
			PeakGrowthMb = std::max(PeakGrowthMb, double(BenchMemory::StatusKb("VmHWM") - Before) / 1024.0);
			// What the flood left behind goes with the socket; the other producer's last items run.
			Socket->Close();
			Socket.Reset();
			const FClock::time_point DrainBy = FClock::now() + std::chrono::seconds(120);
			while (FClock::now() < DrainBy)
			{
				FGameThreadQueue::Drain();
				std::lock_guard<std::mutex> Lock(LateMutex);
				if (int32(Late.size()) == Posted.load())
				{
					break;
				}
			}
			std::lock_guard<std::mutex> Lock(LateMutex);
			if (int32(Late.size()) != Posted.load() || Messages == 0)
			{
				State.SkipWithError("the flood's messages or the other producer's items did not arrive");
				return;
			}
			std::sort(Late.begin(), Late.end());
			PeakQueueItems = std::max(PeakQueueItems, Peak);
			PeakWaitingMb = std::max(PeakWaitingMb, PeakWaiting);
			WorstLateMs = std::max(WorstLateMs, Late.back());
			MedianLateMs = Late[Late.size() / 2];
		}
		State.counters["peak_queue_items"] = PeakQueueItems;
		State.counters["peak_waiting_MB"] = PeakWaitingMb;
		State.counters["peak_growth_MB"] = PeakGrowthMb;
		State.counters["other_late_worst_ms"] = WorstLateMs;
		State.counters["other_late_median_ms"] = MedianLateMs;
		State.counters["messages"] = double(Messages);
		State.counters["closed"] = bClosed ? 1.0 : 0.0;
		benchmark::DoNotOptimize(Checksum);
	}
	BENCHMARK(BM_SceneSocketFlood)->Iterations(1)->Unit(benchmark::kMillisecond);
}
