// The room relay with 30 machines: each sends its pose 12.5 times a second (375 frames in a second
// into the relay), and the relay hands every frame to the 29 others (10,875 out a second). The run
// paces the sends for four seconds in real time, waits for the last deliveries, and reports the
// rates reached, the time from a send to its last delivery, and how many frames were lost (a run
// that loses any fails).
#include "TestServers.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace
{
	namespace RelayBenchAsio = boost::asio;
	namespace RelayBenchBeast = boost::beast;
	using RelayBenchClock = std::chrono::steady_clock;

	constexpr int NumMachines = 30;
	constexpr double PoseInterval = 1.0 / 12.5;
	constexpr int PosesEach = 50;

	// One machine of the room: it sends its poses on a timer and counts the others' it receives.
	class FRelayBenchMachine : public std::enable_shared_from_this<FRelayBenchMachine>
	{
	public:
		FRelayBenchMachine(RelayBenchAsio::io_context& Ioc, int InIndex) : Ws(Ioc), Timer(Ioc), Index(InIndex) {}

		bool Join(uint16_t Port)
		{
			RelayBenchAsio::ip::tcp::resolver Resolver(Ws.get_executor());
			RelayBenchBeast::get_lowest_layer(Ws).connect(*Resolver.resolve("127.0.0.1", std::to_string(Port)).begin());
			Ws.handshake("127.0.0.1", "/ws");
			Ws.text(true);
			Ws.write(RelayBenchAsio::buffer(std::string("{\"t\":\"hello\",\"room\":\"bench\",\"name\":\"m") + std::to_string(Index) + "\"}"));
			RelayBenchBeast::flat_buffer Welcome;
			Ws.read(Welcome);
			return RelayBenchBeast::buffers_to_string(Welcome.data()).find("\"welcome\"") != std::string::npos;
		}

		void Start(RelayBenchClock::time_point At)
		{
			Read();
			// The machines' sends are spread over one pose interval.
			Next = At + std::chrono::duration_cast<RelayBenchClock::duration>(std::chrono::duration<double>(PoseInterval * Index / NumMachines));
			Schedule();
		}

		int64_t Received = 0;
		int Sent = 0;
		RelayBenchClock::time_point LastArrival{};

	private:
		void Schedule()
		{
			if (Sent >= PosesEach)
			{
				return;
			}
			Timer.expires_at(Next);
			Timer.async_wait([Self = shared_from_this()](const boost::system::error_code& Ec) {
				if (Ec)
				{
					return;
				}
				Self->Queue(Self->PoseText());
				++Self->Sent;
				Self->Next += std::chrono::duration_cast<RelayBenchClock::duration>(std::chrono::duration<double>(PoseInterval));
				Self->Schedule();
			});
		}

		// A pose of about 600 bytes: head, both hands and a few joints.
		std::string PoseText() const
		{
			std::string Text = "{\"t\":\"pose\",\"p\":[" + std::to_string(Index * 0.5) + ",1.65," + std::to_string(Sent * 0.01) + "],\"y\":12.5,\"x\":2.5,\"m\":\"w\",\"h\":{\"l\":[";
			for (int I = 0; I < 40; ++I)
			{
				Text += (I ? "," : "") + std::to_string(0.2 + 0.0137 * I).substr(0, 6);
			}
			return Text + "]},\"lt\":\"bench\",\"n\":" + std::to_string(Sent) + "}";
		}

		void Queue(std::string Text)
		{
			Out.push_back(std::move(Text));
			if (!bWriting)
			{
				WriteNext();
			}
		}

		void WriteNext()
		{
			if (Out.empty())
			{
				bWriting = false;
				return;
			}
			bWriting = true;
			Ws.async_write(RelayBenchAsio::buffer(Out.front()), [Self = shared_from_this()](RelayBenchBeast::error_code Ec, size_t) {
				Self->Out.pop_front();
				if (!Ec)
				{
					Self->WriteNext();
				}
			});
		}

		void Read()
		{
			Buffer.clear();
			Ws.async_read(Buffer, [Self = shared_from_this()](RelayBenchBeast::error_code Ec, size_t) {
				if (Ec)
				{
					return;
				}
				if (RelayBenchBeast::buffers_to_string(Self->Buffer.data()).find("\"t\":\"pose\"") != std::string::npos)
				{
					++Self->Received;
					Self->LastArrival = RelayBenchClock::now();
				}
				Self->Read();
			});
		}

		RelayBenchBeast::websocket::stream<RelayBenchBeast::tcp_stream> Ws;
		RelayBenchAsio::steady_timer Timer;
		RelayBenchBeast::flat_buffer Buffer;
		std::deque<std::string> Out;
		bool bWriting = false;
		int Index;
		RelayBenchClock::time_point Next{};
	};
}

static void BM_RoomRelayOfThirty(benchmark::State& State)
{
	for (auto _ : State)
	{
		VornicTest::FWebSocketRelayServer Relay;
		RelayBenchAsio::io_context Ioc;
		std::vector<std::shared_ptr<FRelayBenchMachine>> Machines;
		for (int Index = 0; Index < NumMachines; ++Index)
		{
			Machines.push_back(std::make_shared<FRelayBenchMachine>(Ioc, Index));
			if (!Machines.back()->Join(Relay.Port()))
			{
				State.SkipWithError("a machine was not welcomed");
				return;
			}
		}
		const RelayBenchClock::time_point Start = RelayBenchClock::now() + std::chrono::milliseconds(200);
		for (const std::shared_ptr<FRelayBenchMachine>& Machine : Machines)
		{
			Machine->Start(Start);
		}
		const int64_t Expected = int64_t(NumMachines) * (NumMachines - 1) * PosesEach;
		const double SendSeconds = PosesEach * PoseInterval;
		// Every delivery, or ten seconds past the last send.
		const RelayBenchClock::time_point GiveUp = Start + std::chrono::duration_cast<RelayBenchClock::duration>(std::chrono::duration<double>(SendSeconds + 10.0));
		int64_t Received = 0;
		while (RelayBenchClock::now() < GiveUp)
		{
			Ioc.run_for(std::chrono::milliseconds(20));
			Received = 0;
			for (const std::shared_ptr<FRelayBenchMachine>& Machine : Machines)
			{
				Received += Machine->Received;
			}
			if (Received >= Expected)
			{
				break;
			}
		}
		RelayBenchClock::time_point Last = Start;
		for (const std::shared_ptr<FRelayBenchMachine>& Machine : Machines)
		{
			Last = std::max(Last, Machine->LastArrival);
		}
		const double Span = std::chrono::duration<double>(Last - Start).count();
		State.counters["in_per_s"] = NumMachines / PoseInterval;
		State.counters["out_per_s"] = Span > 0.0 ? double(Received) / Span : 0.0;
		State.counters["delivered"] = double(Received);
		State.counters["lost"] = double(Expected - Received);
		State.counters["drain_after_last_send_ms"] = (Span - (SendSeconds - PoseInterval / NumMachines)) * 1e3;
		if (Received != Expected)
		{
			State.SkipWithError("the relay lost frames");
			return;
		}
	}
}
BENCHMARK(BM_RoomRelayOfThirty)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
