// What guests within the relay's limits cost a member. Six guests on the test relay each send a
// frame of 8 MB every 4 s (2 MB/s, within a sender's 2 MiB/s and 16 MiB burst), spread over the
// period, three each; the member is the viewer's relay socket on an engine loop of 60 frames a
// second, whose handler applies every frame (it reads each row's place). The run reports the
// member's longest frame (the goal: under 100 ms) and fails unless every frame was applied whole.
// Beside it, a frame read as the member reads one (its sender found, then its text read) against
// the engine's JSON reader alone on the same text, for three shapes of frame: the goal is at least
// half the engine reader's speed.
// Boost comes first: engine headers define macros (check, verify) that its headers would trip on.
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "TestServers.h"

#include "Async/TaskGraphInterfaces.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicRelaySocket.h"
#include "Containers/Ticker.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Tests/EngineTestFixture.h"
#include "../Common/PairedTimes.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
	namespace IntakeAsio = boost::asio;
	namespace IntakeBeast = boost::beast;
	using IntakeClock = std::chrono::steady_clock;

	constexpr int NumGuests = 6;
	constexpr int FramesEach = 3;
	constexpr double SendPeriod = 4.0;
	constexpr size_t FrameBytes = 8000000;
	const char* const Room = "intake-bench";

	// Rows of an edit as a scene tool sends them: a node's key, name, place, and two flags.
	std::string RowsOf(size_t Bytes)
	{
		std::string Rows = "[";
		for (int Index = 0; Rows.size() < Bytes; ++Index)
		{
			Rows += (Index ? ",{" : "{");
			Rows += "\"guid\":\"6f9619ff-8b86-d011-b42d-00c04fc9" + std::to_string(1000 + Index % 9000) + "\",\"name\":\"node " + std::to_string(Index)
				+ "\",\"p\":[" + std::to_string(Index % 97) + ".25,1.5," + std::to_string(Index % 13) + ".75],\"on\":true,\"n\":null}";
		}
		return Rows + "]";
	}

	// Guest G's frame N, FrameBytes long: the rows and, last, a pad that makes up the length.
	std::string GuestFrame(const std::string& Rows, int Guest, int Number)
	{
		std::string Text = "{\"t\":\"ev\",\"k\":\"bench\",\"g\":" + std::to_string(Guest) + ",\"n\":" + std::to_string(Number) + ",\"rows\":" + Rows + ",\"pad\":\"";
		Text.append(FrameBytes > Text.size() + 2 ? FrameBytes - Text.size() - 2 : 0, 'x');
		return Text + "\"}";
	}

	// A guest of plain sockets: it joins, sends what it is given and reads everything away.
	class FIntakeGuest : public std::enable_shared_from_this<FIntakeGuest>
	{
	public:
		explicit FIntakeGuest(IntakeAsio::io_context& Ioc) : Ws(Ioc) {}

		bool Join(uint16_t Port)
		{
			IntakeAsio::ip::tcp::resolver Resolver(Ws.get_executor());
			IntakeBeast::get_lowest_layer(Ws).connect(*Resolver.resolve("127.0.0.1", std::to_string(Port)).begin());
			Ws.handshake("127.0.0.1", "/ws");
			Ws.text(true);
			Ws.write(IntakeAsio::buffer(std::string("{\"t\":\"hello\",\"room\":\"") + Room + "\",\"name\":\"guest\"}"));
			IntakeBeast::flat_buffer Welcome;
			Ws.read(Welcome);
			Ws.read_message_max(16u * 1024 * 1024);
			return IntakeBeast::buffers_to_string(Welcome.data()).find("\"welcome\"") != std::string::npos;
		}

		void ReadAway()
		{
			Buffer.clear();
			Ws.async_read(Buffer, [Self = shared_from_this()](IntakeBeast::error_code Ec, size_t) {
				if (!Ec)
				{
					Self->ReadAway();
				}
			});
		}

		void Send(std::shared_ptr<const std::string> Text)
		{
			IntakeAsio::post(Ws.get_executor(), [Self = shared_from_this(), Text] {
				Self->Out.push_back(Text);
				if (Self->Out.size() == 1)
				{
					Self->WriteNext();
				}
			});
		}

	private:
		void WriteNext()
		{
			Ws.async_write(IntakeAsio::buffer(*Out.front()), [Self = shared_from_this()](IntakeBeast::error_code Ec, size_t) {
				Self->Out.pop_front();
				if (!Ec && !Self->Out.empty())
				{
					Self->WriteNext();
				}
			});
		}

		IntakeBeast::websocket::stream<IntakeBeast::tcp_stream> Ws;
		IntakeBeast::flat_buffer Buffer;
		std::deque<std::shared_ptr<const std::string>> Out;
	};

	// What the member's handler applied: each guest's frames by number, and whether each was whole.
	struct FApplied
	{
		std::set<std::pair<int32, int32>> Frames;
		int32 Broken = 0;
		double PlaceSum = 0.0;
	};

	void Apply(const TSharedRef<FJsonObject>& Message, int32 ExpectedRows, FApplied& Out)
	{
		const TArray<TSharedPtr<FJsonValue>>* Rows = nullptr;
		if (VornicCollab::JsonString(Message, TEXT("k"), FString()) != TEXT("bench"))
		{
			return;
		}
		if (!Message->TryGetArrayField(TEXT("rows"), Rows) || Rows->Num() != ExpectedRows)
		{
			++Out.Broken;
			return;
		}
		for (const TSharedPtr<FJsonValue>& Row : *Rows)
		{
			const TSharedPtr<FJsonObject>* Object = nullptr;
			const TArray<TSharedPtr<FJsonValue>>* Place = nullptr;
			if (!Row->TryGetObject(Object) || !(*Object)->TryGetArrayField(TEXT("p"), Place) || Place->Num() != 3)
			{
				++Out.Broken;
				return;
			}
			for (const TSharedPtr<FJsonValue>& Number : *Place)
			{
				Out.PlaceSum += Number->AsNumber();
			}
		}
		Out.Frames.insert({VornicCollab::JsonWhole(Message, TEXT("g"), -1), VornicCollab::JsonWhole(Message, TEXT("n"), -1)});
	}
}

static void BM_SixGuestsAtTheirBudgetWithEightMegabyteFrames(benchmark::State& State)
{
	for (auto _ : State)
	{
		FTestWorld Engine;
		// The budgets and the member's frames run on the real clock.
		FPlatformTime::DisableManualClock();
		VornicTest::FWebSocketRelayServer Relay;
		const std::string Rows = RowsOf(FrameBytes - 4096);
		int32 ExpectedRows = 0;
		{
			const TSharedPtr<FJsonObject> Sample = VornicCollab::FromJson(UTF8_TO_TCHAR(GuestFrame(Rows, 0, 0).c_str()));
			const TArray<TSharedPtr<FJsonValue>>* Parsed = nullptr;
			ExpectedRows = Sample.IsValid() && Sample->TryGetArrayField(TEXT("rows"), Parsed) ? Parsed->Num() : 0;
		}

		// The member joins first.
		const TSharedRef<FVornicRelaySocket, ESPMode::ThreadSafe> Member = MakeShared<FVornicRelaySocket, ESPMode::ThreadSafe>(TEXT("member"));
		FApplied Applied;
		bool bWelcomed = false;
		Member->OnOpened.BindLambda([&Member] {
			const TSharedRef<FJsonObject> Hello = MakeShared<FJsonObject>();
			Hello->SetStringField(TEXT("t"), TEXT("hello"));
			Hello->SetStringField(TEXT("room"), UTF8_TO_TCHAR(Room));
			Member->Send(Hello);
		});
		double LongestApply = 0.0;
		Member->OnMessage.BindLambda([&](const TSharedRef<FJsonObject>& Message) {
			bWelcomed = bWelcomed || VornicCollab::JsonString(Message, TEXT("t"), FString()) == TEXT("welcome");
			const double T0 = FPlatformTime::Seconds();
			Apply(Message, ExpectedRows, Applied);
			LongestApply = FMath::Max(LongestApply, FPlatformTime::Seconds() - T0);
		});
		Member->Open(UTF8_TO_TCHAR(Relay.Url().c_str()), -1, 5.0f);
		const IntakeClock::time_point JoinBy = IntakeClock::now() + std::chrono::seconds(20);
		while (!bWelcomed && IntakeClock::now() < JoinBy)
		{
			FGameThreadQueue::WaitForWork(0.02);
			FGameThreadQueue::Drain();
		}
		IntakeAsio::io_context Ioc;
		std::vector<std::shared_ptr<FIntakeGuest>> Guests;
		for (int Guest = 0; bWelcomed && Guest < NumGuests; ++Guest)
		{
			Guests.push_back(std::make_shared<FIntakeGuest>(Ioc));
			if (!Guests.back()->Join(Relay.Port()))
			{
				bWelcomed = false;
			}
		}
		if (!bWelcomed)
		{
			State.SkipWithError("the member or a guest was not welcomed");
			return;
		}
		for (const std::shared_ptr<FIntakeGuest>& Guest : Guests)
		{
			Guest->ReadAway();
		}
		auto Work = IntakeAsio::make_work_guard(Ioc);
		std::thread Network([&Ioc] { Ioc.run(); });

		// The member's engine loop at 60 frames a second; the guests' sends are spread over a period.
		const double Start = FPlatformTime::Seconds();
		const double Interval = 1.0 / 60.0;
		int Sent = 0;
		double Longest = 0.0;
		double Total = 0.0;
		int64 NumFrames = 0;
		int64 SlowFrames = 0;
		const int Expected = NumGuests * FramesEach;
		double NextFrame = Start;
		while (int(Applied.Frames.size()) < Expected && Applied.Broken == 0 && FPlatformTime::Seconds() - Start < SendPeriod * FramesEach + 30.0)
		{
			while (Sent < Expected && FPlatformTime::Seconds() - Start >= SendPeriod * (double(Sent % NumGuests) / NumGuests + Sent / NumGuests))
			{
				Guests[Sent % NumGuests]->Send(std::make_shared<const std::string>(GuestFrame(Rows, Sent % NumGuests, Sent / NumGuests)));
				++Sent;
			}
			const double FrameStart = FPlatformTime::Seconds();
			GFrameCounter.fetch_add(1);
			FGameThreadQueue::Drain();
			FTSTicker::GetCoreTicker().Tick(float(Interval));
			const double Took = FPlatformTime::Seconds() - FrameStart;
			Longest = FMath::Max(Longest, Took);
			Total += Took;
			++NumFrames;
			SlowFrames += Took > 2.0 * Interval ? 1 : 0;
			NextFrame = FMath::Max(NextFrame + Interval, FPlatformTime::Seconds());
			const double Rest = NextFrame - FPlatformTime::Seconds();
			if (Rest > 0.0)
			{
				FPlatformProcess::Sleep(float(Rest));
			}
		}
		Work.reset();
		Ioc.stop();
		Network.join();
		State.counters["longest_frame_ms"] = Longest * 1e3;
		State.counters["longest_frame_goal_ms"] = 100.0;
		State.counters["longest_apply_ms"] = LongestApply * 1e3;
		State.counters["mean_frame_ms"] = NumFrames ? Total / double(NumFrames) * 1e3 : 0.0;
		State.counters["frames_over_33ms"] = double(SlowFrames);
		State.counters["applied"] = double(Applied.Frames.size());
		State.counters["shed"] = double(Member->Intake->NumShed);
		State.counters["over_budget"] = double(Member->NumOverBudget);
		State.counters["in_mb_per_s"] = double(Expected) * double(FrameBytes) / 1e6 / (SendPeriod * FramesEach);
		if (int(Applied.Frames.size()) != Expected || Applied.Broken != 0 || Applied.PlaceSum <= 0.0)
		{
			State.SkipWithError("not every guest's frame was applied whole");
			return;
		}
	}
}
BENCHMARK(BM_SixGuestsAtTheirBudgetWithEightMegabyteFrames)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

namespace
{
	// Three shapes of an 8 MB frame: rows of small objects, a long array of numbers, and arrays
	// nested thirty deep.
	FString ShapedFrame(int64 Shape)
	{
		std::string Body;
		if (Shape == 0)
		{
			Body = RowsOf(FrameBytes - 256);
		}
		else
		{
			Body = "[";
			for (int Index = 0; Body.size() < FrameBytes - 256; ++Index)
			{
				Body += Index ? "," : "";
				Body += Shape == 1 ? std::to_string(Index % 1000) + "." + std::to_string(Index % 997) : std::string(30, '[') + std::to_string(Index) + std::string(30, ']');
			}
			Body += "]";
		}
		return UTF8_TO_TCHAR(("{\"from\":4,\"t\":\"ev\",\"k\":\"bench\",\"rows\":" + Body + "}").c_str());
	}
}

// Both sides in every iteration, on this thread's processor time, each with letting its result go;
// "relay_speed_of_engine" is the engine reader's summed time over the relay reading's. Fails
// unless both read the frame alike.
static void BM_RelayFrameReadAgainstTheEngineReader(benchmark::State& State)
{
	const FString Text = ShapedFrame(State.range(0));
	{
		TSharedPtr<FJsonObject> Engine;
		FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Engine);
		int32 From = -1;
		const TSharedPtr<FJsonObject> Relay = VornicCollab::RelaySenderOf(Text, From) ? VornicCollab::FromRelayText(Text) : nullptr;
		if (!Engine.IsValid() || !Relay.IsValid() || From != 4 || VornicCollab::ToJson(Engine.ToSharedRef()) != VornicCollab::ToJson(Relay.ToSharedRef()))
		{
			State.SkipWithError("the relay's reading and the engine reader's differ");
			return;
		}
	}
	BenchPairs::FPairedTimes Times(BenchPairs::EPairClock::Thread);
	for (auto _ : State)
	{
		const bool bRead = Times.Time(
			[&Text] {
				int32 From = -1;
				return VornicCollab::RelaySenderOf(Text, From) && VornicCollab::FromRelayText(Text).IsValid();
			},
			[&Text] {
				TSharedPtr<FJsonObject> Engine;
				return FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Engine) && Engine.IsValid();
			});
		if (!bRead)
		{
			State.SkipWithError("a side did not read the frame");
			return;
		}
	}
	Times.Report(State, "relay", "engine", "relay_over_engine_time");
	const double RelayMs = State.counters["relay_ms"];
	const double EngineMs = State.counters["engine_ms"];
	State.counters["relay_mb_per_s"] = RelayMs > 0.0 ? double(FrameBytes) / 1e3 / RelayMs : 0.0;
	State.counters["engine_mb_per_s"] = EngineMs > 0.0 ? double(FrameBytes) / 1e3 / EngineMs : 0.0;
	State.counters["relay_speed_of_engine"] = RelayMs > 0.0 ? EngineMs / RelayMs : 0.0;
	State.counters["relay_speed_goal"] = 0.5;
}
BENCHMARK(BM_RelayFrameReadAgainstTheEngineReader)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(12);
