// What guests within the relay's limits cost a member. 6, 16 or 32 guests each spend their whole
// budget (a sender's burst at once, then its rate, each frame costing what its model holds; a little
// under both), in frames of 8 MB or of 66 KB (just over what counts as a small frame); beside them a quiet guest sends ten frames
// of 66 KB over the run, far under its share. The relay hands the member each frame as it relays
// one, stamped with its guest's id (the guests' copies of each other's frames cost the relay, not
// the member, and are left out). The member is the viewer's relay socket on a frame loop of 60
// frames a second that takes the game thread's queue as the engine's frame does; its handler
// applies every frame (it reads each row's place). Counters: the guests, the member's longest frame
// (goal: under 100 ms), the most bytes that waited between the member's socket and its handler
// (goal: the intake's cap and one longest frame), and the frames shed per guest: the most and
// fewest of the loud guests' and the quiet guest's (goal: none); "kept_spread", the most frames a
// loud guest kept over the fewest another kept (goal: at most 2). It fails unless every frame sent
// was applied whole or dropped by the member's count.
// Beside it, a frame read as the member reads one (its sender found, then its text read) against
// the engine's JSON reader alone on the same text, and against simdjson's DOM on the frame's UTF-8
// bytes as a reference, for three shapes of frame; with the heap bytes each reading holds per byte
// of the frame. Goals: at least 100 MB/s on the rows, 50 MB/s on the nested arrays, at least half
// the engine reader's speed, and at most 8 bytes held per byte of frame. And for the heaviest
// shapes to make whole, what a frame holds read, made whole, in simdjson's DOM and in an intake.
// And a member beside guests whose frames cost it much (BM_AMemberBesideGuestsOfCostlyFrames).
#include "TestServers.h"
#include "../Common/RelayCrowd.h"

#include "Async/TaskGraphInterfaces.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicRelayAccounts.h"
#include "Collab/VornicRelaySocket.h"
#include "Containers/Ticker.h"
#include "Managers/VornicCollabSceneSession.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "JsonGlobals.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Tests/EngineTestFixture.h"
#include "WebSocketsModule.h"
#include "../Common/BusyMachine.h"
#include "../Common/HeldBytes.h"
#include "../Common/PairedTimes.h"
#include "../Common/RelayMember.h"

#include <benchmark/benchmark.h>
#if VORNIC_BENCH_SIMDJSON
#include <simdjson.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
	constexpr size_t LongFrameBytes = 8000000;
	constexpr size_t SmallFrameBytes = 66000;
	const char* const Room = "intake-bench";
	// The loud guests' ids as the relay stamps them, and the quiet guest's.
	constexpr int FirstGuestId = 1000;
	constexpr int QuietGuestId = 999;
	constexpr int QuietFrames = 10;
	// How much of a sender's budget (its burst and its rate) a loud guest spends.
	constexpr double BudgetUse = 0.95;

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

	// Frame N of the guest with that id as the relay hands it over, Bytes long: the rows and, last,
	// a pad that makes up the length.
	std::string GuestFrame(const std::string& Rows, int Id, int Number, size_t Bytes)
	{
		std::string Text = "{\"from\":" + std::to_string(Id) + ",\"t\":\"ev\",\"k\":\"bench\",\"g\":" + std::to_string(Id) + ",\"n\":" + std::to_string(Number) + ",\"rows\":";
		Text.reserve(Bytes);
		Text += Rows;
		Text += ",\"pad\":\"";
		Text.append(Bytes > Text.size() + 2 ? Bytes - Text.size() - 2 : 0, 'x');
		return Text + "\"}";
	}

	int32 RowsIn(const std::string& Frame)
	{
		const TSharedPtr<FJsonObject> Sample = VornicCollab::FromJson(UTF8_TO_TCHAR(Frame.c_str()));
		const TArray<TSharedPtr<FJsonValue>>* Parsed = nullptr;
		return Sample.IsValid() && Sample->TryGetArrayField(TEXT("rows"), Parsed) ? Parsed->Num() : 0;
	}

	// What the member's handler applied: each guest's frames by number, and whether each was whole.
	struct FApplied
	{
		std::set<std::pair<int32, int32>> Frames;
		std::map<int32, int32> PerGuest;
		int32 Broken = 0;
		double PlaceSum = 0.0;
	};

	void Apply(const TSharedRef<FJsonObject>& Message, const std::map<int32, int32>& ExpectedRows, FApplied& Out)
	{
		const TArray<TSharedPtr<FJsonValue>>* Rows = nullptr;
		if (VornicCollab::JsonString(Message, TEXT("k"), FString()) != TEXT("bench"))
		{
			return;
		}
		const int32 Guest = VornicCollab::JsonWhole(Message, TEXT("g"), -1);
		const auto Expected = ExpectedRows.find(Guest);
		if (Expected == ExpectedRows.end() || !Message->TryGetArrayField(TEXT("rows"), Rows) || Rows->Num() != Expected->second)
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
		if (Out.Frames.insert({Guest, VornicCollab::JsonWhole(Message, TEXT("n"), -1)}).second)
		{
			++Out.PerGuest[Guest];
		}
	}

	// One send: when (seconds from the start), whose, which.
	struct FSend
	{
		double At;
		int Id;
		int Number;
	};

	// What a frame costs its sender at the member once read and made whole.
	double CostOf(const std::string& Frame)
	{
		return FVornicRelayIntake::PriceOf(UTF8_TO_TCHAR(Frame.c_str()));
	}

	// Each loud guest spends its budget as fast as the member's count allows (a little under it, so that
	// the network's timing does not put a frame over), each frame costing Cost: its burst at once, then
	// a frame whenever the refill pays for one. The quiet guest's ten frames are spread over the run.
	std::vector<FSend> Schedule(int Guests, double Cost, double RunSeconds)
	{
		const double Rate = BudgetUse * FVornicRelayIntake::SenderBytesPerSecond;
		const double Burst = BudgetUse * FVornicRelayIntake::SenderBurstBytes;
		std::vector<FSend> Sends;
		for (int Number = 0;; ++Number)
		{
			const double At = FMath::Max(0.0, (double(Number + 1) * Cost - Burst) / Rate);
			if (At > RunSeconds)
			{
				break;
			}
			for (int Guest = 0; Guest < Guests; ++Guest)
			{
				Sends.push_back({At, FirstGuestId + Guest, Number});
			}
		}
		for (int Number = 0; Number < QuietFrames; ++Number)
		{
			Sends.push_back({RunSeconds * (Number + 0.5) / QuietFrames, QuietGuestId, Number});
		}
		std::stable_sort(Sends.begin(), Sends.end(), [](const FSend& A, const FSend& B) { return A.At < B.At; });
		return Sends;
	}
}

static void BM_GuestsAtTheirBudget(benchmark::State& State)
{
	const int Guests = int(State.range(0));
	const size_t Bytes = size_t(State.range(1));
	// Twelve seconds of 8 MB frames (five each), six seconds of 66 KB frames (over four hundred each).
	const double RunSeconds = Bytes >= LongFrameBytes ? 12.0 : 6.0;
	for (auto _ : State)
	{
		FTestWorld Engine;
		// The budgets and the member's frames run on the real clock.
		FPlatformTime::DisableManualClock();
		VornicTest::FWebSocketRelayServer Relay;
		const std::string Rows = RowsOf(Bytes - 256);
		const std::string QuietRows = RowsOf(SmallFrameBytes - 256);
		std::map<int32, int32> ExpectedRows;
		const int32 LoudRows = RowsIn(GuestFrame(Rows, FirstGuestId, 0, Bytes));
		for (int Guest = 0; Guest < Guests; ++Guest)
		{
			ExpectedRows[FirstGuestId + Guest] = LoudRows;
		}
		ExpectedRows[QuietGuestId] = RowsIn(GuestFrame(QuietRows, QuietGuestId, 0, SmallFrameBytes));

		// The member joins.
		const TSharedRef<FVornicRelaySocket, ESPMode::ThreadSafe> Member = MakeShared<FVornicRelaySocket, ESPMode::ThreadSafe>(TEXT("member"));
		FApplied Applied;
		int32 MemberId = -1;
		double LongestApply = 0.0;
		// What waits between the member's socket and its handler is measured as each frame is handed
		// over (a frame of the loop may hand over many) and after each frame of the loop: read off the
		// network and neither handed over nor dropped (a frame dropped is counted at the loud guests'
		// length, so the figure is never above what waits).
		int64 HandedBytes = 0;
		int64 PeakWaiting = 0;
		TFunction<void()> MeasureWaiting = [] {};
		Member->OnRawText.BindLambda([&](const FString& Text) {
			MeasureWaiting();
			HandedBytes += Text.Len();
			return false;
		});
		Member->OnMessage.BindLambda([&](const TSharedRef<FJsonObject>& Message) {
			if (VornicCollab::JsonString(Message, TEXT("t"), FString()) == TEXT("welcome"))
			{
				MemberId = VornicCollab::JsonWhole(Message, TEXT("id"), -1);
			}
			const double T0 = FPlatformTime::Seconds();
			Apply(Message, ExpectedRows, Applied);
			LongestApply = FMath::Max(LongestApply, FPlatformTime::Seconds() - T0);
		});
		if (!BenchRelay::JoinRoom(Member, Relay.Url(), Room, [&MemberId] { return MemberId >= 0; }))
		{
			State.SkipWithError("the member was not welcomed");
			return;
		}
		// The guests are listed as the member's welcome would list them: they were there before it,
		// each with its whole budget.
		FVornicRelaySenders Listed;
		Listed.Welcome = 1;
		for (int Guest = 0; Guest < Guests; ++Guest)
		{
			Listed.Accounts.Add(FirstGuestId + Guest, -1);
		}
		Listed.Accounts.Add(QuietGuestId, -1);
		Member->Intake->SetSenders(Listed);

		// The guests' sends, on a thread of their own, each at its time.
		const double Cost = CostOf(GuestFrame(Rows, FirstGuestId, 0, Bytes));
		const std::vector<FSend> Sends = Schedule(Guests, Cost, RunSeconds);
		std::atomic<int> Sent{0};
		std::atomic<bool> bStop{false};
		const int64 ReadBefore = FWebSocketsModule::GetTextBytesQueued();
		const int64 HandedBefore = HandedBytes;
		const int32 ShedBefore = Member->Intake->NumShed;
		const int32 OverBefore = Member->Intake->NumOverBudget;
		MeasureWaiting = [&] {
			const int64 Read = FWebSocketsModule::GetTextBytesQueued() - ReadBefore;
			const int64 Dropped = int64(Member->Intake->NumShed - ShedBefore) + int64(Member->Intake->NumOverBudget - OverBefore);
			PeakWaiting = FMath::Max(PeakWaiting, Read - (HandedBytes - HandedBefore) - Dropped * int64(Bytes));
		};
		const double Start = FPlatformTime::Seconds();
		std::thread Sender([&] {
			for (const FSend& Send : Sends)
			{
				while (!bStop && FPlatformTime::Seconds() - Start < Send.At)
				{
					FPlatformProcess::Sleep(float(FMath::Min(0.005, Send.At - (FPlatformTime::Seconds() - Start))));
				}
				if (bStop)
				{
					return;
				}
				const bool bQuiet = Send.Id == QuietGuestId;
				Relay.SendAsIs(Room, MemberId, GuestFrame(bQuiet ? QuietRows : Rows, Send.Id, Send.Number, bQuiet ? SmallFrameBytes : Bytes));
				++Sent;
			}
		});

		// The member's frame loop at 60 frames a second, until every frame sent is applied or dropped.
		const double Interval = 1.0 / 60.0;
		const int Expected = int(Sends.size());
		const auto Dropped = [&] { return (Member->Intake->NumShed - ShedBefore) + (Member->Intake->NumOverBudget - OverBefore); };
		double Longest = 0.0;
		double Total = 0.0;
		int64 NumFrames = 0;
		double NextFrame = Start;
		while (!(Sent == Expected && int(Applied.Frames.size()) + Dropped() >= Expected) && Applied.Broken == 0
			&& FPlatformTime::Seconds() - Start < Sends.back().At + 60.0)
		{
			const double FrameStart = FPlatformTime::Seconds();
			GFrameCounter.fetch_add(1);
			FGameThreadQueue::RunFrame();
			FTSTicker::GetCoreTicker().Tick(float(Interval));
			const double Took = FPlatformTime::Seconds() - FrameStart;
			Longest = FMath::Max(Longest, Took);
			Total += Took;
			++NumFrames;
			MeasureWaiting();
			NextFrame = FMath::Max(NextFrame + Interval, FPlatformTime::Seconds());
			const double Rest = NextFrame - FPlatformTime::Seconds();
			if (Rest > 0.0)
			{
				FPlatformProcess::Sleep(float(Rest));
			}
		}
		bStop = true;
		Sender.join();

		int32 MostShed = 0;
		int32 FewestShed = MAX_int32;
		int32 MostKept = 0;
		int32 FewestKept = MAX_int32;
		std::map<int32, int32> SentTo;
		for (const FSend& Send : Sends)
		{
			++SentTo[Send.Id];
		}
		for (int Guest = 0; Guest < Guests; ++Guest)
		{
			const int32 Kept = Applied.PerGuest[FirstGuestId + Guest];
			const int32 Shed = SentTo[FirstGuestId + Guest] - Kept;
			MostShed = FMath::Max(MostShed, Shed);
			FewestShed = FMath::Min(FewestShed, Shed);
			MostKept = FMath::Max(MostKept, Kept);
			FewestKept = FMath::Min(FewestKept, Kept);
		}
		constexpr double MiB = 1024.0 * 1024.0;
		State.counters["guests"] = double(Guests);
		State.counters["frame_kb"] = double(Bytes) / 1e3;
		State.counters["longest_frame_ms"] = Longest * 1e3;
		State.counters["longest_frame_goal_ms"] = 100.0;
		State.counters["longest_apply_ms"] = LongestApply * 1e3;
		State.counters["mean_frame_ms"] = NumFrames ? Total / double(NumFrames) * 1e3 : 0.0;
		State.counters["peak_waiting_mib"] = double(PeakWaiting) / MiB;
		// The cap counts what waits by the bytes it holds; as characters unread, it lets this many wait.
		State.counters["peak_waiting_goal_mib"] = double(FVornicRelayIntake::MaxWaitingBytes / FVornicRelayIntake::ReadBytesPerChar + int64(FVornicRelaySocket::MaxTextFrameBytes)) / MiB;
		State.counters["peak_waiting_held_mib"] = double(Member->Intake->GetPeakWaitingBytes()) / MiB;
		State.counters["peak_waiting_held_goal_mib"] = double(FVornicRelayIntake::MaxWaitingBytes + FVornicRelayIntake::SmallFrameReserveBytes) / MiB;
		State.counters["sent"] = double(Expected);
		State.counters["applied"] = double(Applied.Frames.size());
		State.counters["shed_most_per_guest"] = double(MostShed);
		State.counters["shed_fewest_per_guest"] = double(FewestShed);
		// Equal guests keep about equal shares: the most frames one kept over the fewest another did
		// (a guest that kept none counts as one).
		State.counters["kept_most_per_guest"] = double(MostKept);
		State.counters["kept_fewest_per_guest"] = double(FewestKept);
		State.counters["kept_spread"] = double(MostKept) / double(FMath::Max(1, FewestKept));
		State.counters["kept_spread_goal"] = 2.0;
		State.counters["shed_quiet_guest"] = double(SentTo[QuietGuestId] - Applied.PerGuest[QuietGuestId]);
		State.counters["over_budget"] = double(Member->Intake->NumOverBudget - OverBefore);
		State.counters["in_mb_per_s"] = double(Guests) * BudgetUse * FVornicRelayIntake::SenderBytesPerSecond / Cost * double(Bytes) / 1e6;
		if (Sent != Expected || int(Applied.Frames.size()) + Dropped() != Expected || Applied.Broken != 0 || Applied.PlaceSum <= 0.0)
		{
			State.SkipWithError("not every guest's frame was applied whole or dropped by the member's count");
			return;
		}
	}
}
BENCHMARK(BM_GuestsAtTheirBudget)
	->ArgsProduct({{6, 16, 32}, {int64_t(LongFrameBytes), int64_t(SmallFrameBytes)}})
	->ArgNames({"guests", "frame_bytes"})
	->Unit(benchmark::kSecond)
	->Iterations(1)
	->UseRealTime();

namespace
{
	// Three shapes of an 8 MB frame: rows of small objects, a long array of numbers, and arrays
	// nested thirty deep.
	std::string ShapedFrame(int64 Shape)
	{
		std::string Body;
		if (Shape == 0)
		{
			Body = RowsOf(LongFrameBytes - 256);
		}
		else
		{
			Body = "[";
			for (int Index = 0; Body.size() < LongFrameBytes - 256; ++Index)
			{
				Body += Index ? "," : "";
				Body += Shape == 1 ? std::to_string(Index % 1000) + "." + std::to_string(Index % 997) : std::string(30, '[') + std::to_string(Index) + std::string(30, ']');
			}
			Body += "]";
		}
		return "{\"from\":4,\"t\":\"ev\",\"k\":\"bench\",\"rows\":" + Body + "}";
	}

	// The frame as the member reads it: its sender, then its text.
	TSharedPtr<FJsonObject> RelayRead(const FString& Text)
	{
		int32 From = -1;
		return VornicCollab::RelaySenderOf(Text, From) && From == 4 ? VornicCollab::FromRelayText(Text) : nullptr;
	}

	TSharedPtr<FJsonObject> EngineRead(const FString& Text)
	{
		TSharedPtr<FJsonObject> Engine;
		return FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Engine) ? Engine : nullptr;
	}

	// The heap bytes a read frame holds while it is kept (once made whole, with bWhole).
	template <typename FRead>
	int64 HeldByRead(const FString& Text, FRead&& Read, bool bWhole = false)
	{
		BenchHeap::FHeldBytes Held;
		TSharedPtr<FJsonObject> Frame = Read(Text);
		if (Frame.IsValid() && bWhole)
		{
			VornicCollab::MakeWhole(*Frame);
		}
		return Frame.IsValid() ? Held.Bytes() : -1;
	}

#if VORNIC_BENCH_SIMDJSON
	// simdjson's DOM of the frame's UTF-8 bytes, with the parser kept from frame to frame as its
	// documentation advises; the rows' count says that it read the frame.
	size_t SimdjsonRows(simdjson::dom::parser& Parser, const simdjson::padded_string& Utf8)
	{
		simdjson::dom::element Frame;
		simdjson::dom::array Rows;
		if (Parser.parse(Utf8).get(Frame) != simdjson::SUCCESS || Frame["rows"].get_array().get(Rows) != simdjson::SUCCESS)
		{
			return 0;
		}
		return Rows.size();
	}
#endif
}

// The relay's reading and the engine reader, and the relay's reading and simdjson, each pair in
// every iteration, on this thread's processor time, each with letting its result go;
// "relay_speed_of_engine" is the engine reader's summed time over the relay reading's and
// "relay_speed_of_simdjson" simdjson's over the relay reading's (of the same rounds). The relay's
// reading leaves the frame's arrays and objects to be made when first asked for: "relay_make_whole_ms"
// is what making all of them costs afterwards (apart from the pairs). The bytes held per byte of
// frame are counted once, outside the timed rounds, as read and once made whole. Fails unless all
// read the frame alike.
static void BM_RelayFrameReadAgainstTheEngineReader(benchmark::State& State)
{
	const std::string Utf8 = ShapedFrame(State.range(0));
	const FString Text = UTF8_TO_TCHAR(Utf8.c_str());
	{
		const TSharedPtr<FJsonObject> Engine = EngineRead(Text);
		const TSharedPtr<FJsonObject> Relay = RelayRead(Text);
		if (!Engine.IsValid() || !Relay.IsValid() || VornicCollab::ToJson(Engine.ToSharedRef()) != VornicCollab::ToJson(Relay.ToSharedRef()))
		{
			State.SkipWithError("the relay's reading and the engine reader's differ");
			return;
		}
	}
#if VORNIC_BENCH_SIMDJSON
	const simdjson::padded_string Padded(Utf8);
	simdjson::dom::parser Parser;
	const size_t ExpectedRows = size_t(EngineRead(Text)->GetArrayField(TEXT("rows")).Num());
	if (SimdjsonRows(Parser, Padded) != ExpectedRows)
	{
		State.SkipWithError("simdjson did not read the frame as the engine reader does");
		return;
	}
#else
	State.SkipWithError("simdjson, the reference, is not installed (scripts/install-deps)");
	return;
#endif
	const int64 RelayHeld = HeldByRead(Text, RelayRead);
	const int64 RelayWholeHeld = HeldByRead(Text, RelayRead, true);
	const int64 EngineHeld = HeldByRead(Text, EngineRead);
	BenchPairs::FPairedTimes Times(BenchPairs::EPairClock::Thread);
	BenchPairs::FPairedTimes Reference(BenchPairs::EPairClock::Thread);
	double MakeSeconds = 0.0;
	for (auto _ : State)
	{
		{
			// What making the whole frame costs after its reading, on the thread that asks first.
			const TSharedPtr<FJsonObject> Read = RelayRead(Text);
			const double MakeStart = BenchPairs::ThreadSeconds();
			VornicCollab::MakeWhole(*Read);
			MakeSeconds += BenchPairs::ThreadSeconds() - MakeStart;
		}
		bool bRead = Times.Time([&Text] { return RelayRead(Text).IsValid(); }, [&Text] { return EngineRead(Text).IsValid(); });
#if VORNIC_BENCH_SIMDJSON
		bRead = Reference.Time([&Text] { return RelayRead(Text).IsValid(); }, [&] { return SimdjsonRows(Parser, Padded) == ExpectedRows; }) && bRead;
#endif
		if (!bRead)
		{
			State.SkipWithError("a side did not read the frame");
			return;
		}
	}
	Times.Report(State, "relay", "engine", "relay_over_engine_time");
	Reference.Report(State, "relay_paired", "simdjson", "relay_over_simdjson_time");
	const double RelayMs = State.counters["relay_ms"];
	const double EngineMs = State.counters["engine_ms"];
	const double PairedMs = State.counters["relay_paired_ms"];
	const double SimdjsonMs = State.counters["simdjson_ms"];
	const auto MBPerSecond = [](double Ms) { return Ms > 0.0 ? double(LongFrameBytes) / 1e3 / Ms : 0.0; };
	State.counters["relay_mb_per_s"] = MBPerSecond(RelayMs);
	State.counters["engine_mb_per_s"] = MBPerSecond(EngineMs);
	State.counters["simdjson_mb_per_s"] = MBPerSecond(SimdjsonMs);
	State.counters["relay_speed_of_engine"] = RelayMs > 0.0 ? EngineMs / RelayMs : 0.0;
	State.counters["relay_speed_goal"] = 0.5;
	State.counters["relay_speed_of_simdjson"] = PairedMs > 0.0 ? SimdjsonMs / PairedMs : 0.0;
	if (State.range(0) != 1)
	{
		State.counters["relay_mb_per_s_goal"] = State.range(0) == 0 ? 100.0 : 50.0;
	}
	State.counters["relay_make_whole_ms"] = MakeSeconds / double(State.iterations()) * 1e3;
	State.counters["relay_bytes_per_frame_byte"] = double(RelayHeld) / double(Utf8.size());
	State.counters["relay_whole_bytes_per_frame_byte"] = double(RelayWholeHeld) / double(Utf8.size());
	State.counters["engine_bytes_per_frame_byte"] = double(EngineHeld) / double(Utf8.size());
	State.counters["relay_bytes_per_frame_byte_goal"] = 8.0;
}
BENCHMARK(BM_RelayFrameReadAgainstTheEngineReader)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(12);

namespace
{
	// An 8 MB frame of one of the heaviest shapes to make whole: "{}", {"a":0}, arrays nested as deep
	// as the reader takes (the frame's object and "d" are two of the levels), "[]".
	std::string HeaviestFrame(int64 Shape)
	{
		const int32 Deep = UE::Json::GetMaxReadNesting() - 2;
		const std::string Element = Shape == 0 ? "{}" : Shape == 1 ? "{\"a\":0}" : Shape == 2 ? std::string(size_t(Deep), '[') + std::string(size_t(Deep), ']') : "[]";
		std::string Text = "{\"from\":4,\"t\":\"ev\",\"k\":\"bench\",\"d\":[";
		Text.reserve(LongFrameBytes + Element.size());
		for (bool bFirst = true; Text.size() + Element.size() + 3 <= LongFrameBytes; bFirst = false)
		{
			Text += bFirst ? Element : "," + Element;
		}
		return Text + "]}";
	}
}

// The heap bytes a frame of the heaviest shapes holds per byte of frame, its text aside: read as the
// relay's reading leaves it ("compact_bytes_per_frame_byte"), made whole
// ("held_bytes_per_frame_byte"), and as simdjson's DOM of it holds it with a parser of its own
// ("simdjson_bytes_per_frame_byte"). "intake_held_bytes_per_frame_byte" is what a relay intake holds
// for the frame (its text with it) once its reading thread has read it, before the game thread
// takes it (made whole there), and "intake_dropped_too_heavy" 1 where it dropped the frame instead
// as too heavy for its length; "counted_compact_over_held" and "counted_whole_over_held" are what the
// reading says the frame holds (VornicCollab::FRelayFrameBytes, what the intake counts) over what
// the heap shows (goal: 1 or a little above); "make_whole_ms" what making it whole costs once read.
// Fails unless each reading read the frame.
static void BM_HeaviestShapesMadeWhole(benchmark::State& State)
{
	const std::string Utf8 = HeaviestFrame(State.range(0));
	const FString Text = UTF8_TO_TCHAR(Utf8.c_str());
	const double FrameBytes = double(Utf8.size());
	for (auto _ : State)
	{
		const int64 Compact = HeldByRead(Text, RelayRead);
		const int64 Whole = HeldByRead(Text, RelayRead, true);
		if (Compact < 0 || Whole < 0)
		{
			State.SkipWithError("the relay's reading refused the frame");
			return;
		}
		int64 Simdjson = 0;
#if VORNIC_BENCH_SIMDJSON
		{
			const simdjson::padded_string Padded(Utf8);
			BenchHeap::FHeldBytes Held;
			simdjson::dom::parser Parser;
			simdjson::dom::element Frame;
			if (Parser.parse(Padded).get(Frame) != simdjson::SUCCESS)
			{
				State.SkipWithError("simdjson refused the frame");
				return;
			}
			Simdjson = Held.Bytes();
		}
#endif
		// The intake's own reading: the frame goes the host's way, whose read frames are counted.
		int64 Intake = 0;
		bool bTooHeavy = false;
		{
			BenchHeap::FHeldBytes Held;
			const TSharedRef<FVornicRelayIntake, ESPMode::ThreadSafe> Reader = MakeShared<FVornicRelayIntake, ESPMode::ThreadSafe>(TEXT("bench"));
			FVornicRelaySenders Senders;
			Senders.HostPeerId = 4;
			Reader->SetSenders(Senders);
			const int64 Before = Held.Bytes();
			FString Copy = Text;
			if (!Reader->Take(MoveTemp(Copy)))
			{
				State.SkipWithError("the intake did not take the frame");
				return;
			}
			const double Until = FPlatformTime::Seconds() + 60.0;
			while (Reader->NumReadFirst() == 0 && Reader->NumTooHeavy == 0 && FPlatformTime::Seconds() < Until)
			{
				FPlatformProcess::Sleep(0.001f);
			}
			bTooHeavy = Reader->NumTooHeavy == 1;
			if (Reader->NumReadFirst() != 1 && !bTooHeavy)
			{
				State.SkipWithError("the intake neither read the frame nor dropped it as too heavy");
				return;
			}
			Intake = Held.Bytes() - Before;
			Reader->Reset();
		}
		// What making the frame whole costs once read, on this thread.
		double MakeSeconds = 0.0;
		{
			const TSharedPtr<FJsonObject> Read = RelayRead(Text);
			const double MakeStart = BenchPairs::ThreadSeconds();
			VornicCollab::MakeWhole(*Read);
			MakeSeconds = BenchPairs::ThreadSeconds() - MakeStart;
		}
		// What the reading says the frame holds, as the intake counts it, over what the heap shows.
		VornicCollab::FRelayFrameBytes Counted;
		if (!VornicCollab::FromRelayText(Text, nullptr, &Counted).IsValid())
		{
			State.SkipWithError("the relay's reading refused the frame");
			return;
		}
		State.counters["counted_compact_over_held"] = double(Counted.Compact) / double(FMath::Max<int64>(1, Compact));
		State.counters["counted_whole_over_held"] = double(Counted.Whole) / double(FMath::Max<int64>(1, Whole));
		State.counters["compact_bytes_per_frame_byte"] = double(Compact) / FrameBytes;
		State.counters["held_bytes_per_frame_byte"] = double(Whole) / FrameBytes;
		State.counters["simdjson_bytes_per_frame_byte"] = double(Simdjson) / FrameBytes;
		State.counters["intake_held_bytes_per_frame_byte"] = double(Intake) / FrameBytes;
		State.counters["make_whole_ms"] = MakeSeconds * 1e3;
		State.counters["intake_dropped_too_heavy"] = bTooHeavy ? 1.0 : 0.0;
	}
}
BENCHMARK(BM_HeaviestShapesMadeWhole)->ArgName("shape")->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

// One frame of each heaviest shape (8 MB) through a member, its handler asking for the frame's array
// as a handler reads its fields, and a quiet guest's small frame sent 0.1 s after it: the member is
// the viewer's relay socket on a frame loop of 60 frames a second. "longest_game_thread_ms" is the
// member's longest frame (goal: 50), "quiet_handed_over_ms" the longest time from the quiet frame's
// sending to the handler (goal: 250), "member_extra_mb" the most this process held in RAM above
// what it held before the frames came; "heavy_handed_over" says whether the heavy frame came (1) or
// was dropped as too heavy for its length or past its sender's budget once read (0). Fails unless
// the quiet frame came and the heavy one came whole or was dropped so.
static void BM_AHeavyFrameAndAQuietOneThroughAMember(benchmark::State& State)
{
	const std::string Heavy = HeaviestFrame(State.range(0));
	const std::string Quiet = "{\"from\":" + std::to_string(QuietGuestId) + ",\"t\":\"ev\",\"k\":\"quiet\",\"p\":[1.5,2.5,3.5]}";
	// Both guests were there before the member: each has its whole budget.
	FVornicRelaySenders Listed;
	Listed.Welcome = 1;
	Listed.Accounts.Add(4, -1);
	Listed.Accounts.Add(QuietGuestId, -1);
	double Longest = 0.0;
	double QuietLongest = 0.0;
	double ExtraMb = 0.0;
	int32 Handed = 0;
	for (auto _ : State)
	{
		// The heavy frame's array is asked for as a handler reads its fields.
		const auto IsHeavy = [](const TSharedRef<FJsonObject>& Message) {
			const TArray<TSharedPtr<FJsonValue>>* Elements = nullptr;
			return BenchRelay::KindIs(Message, TEXT("bench")) && Message->TryGetArrayField(TEXT("d"), Elements) && Elements->Num() > 0;
		};
		BenchRelay::FLoudThenQuiet Seen;
		if (!BenchRelay::LoudThenQuiet(Room, Heavy, Quiet, TEXT("quiet"), &Listed, IsHeavy, [](const FVornicRelayIntake& Intake) { return Intake.NumTooHeavy > 0 || Intake.NumOverBudget > 0; }, Seen))
		{
			State.SkipWithError("a frame was neither handed over whole nor dropped as too heavy");
			return;
		}
		Longest = FMath::Max(Longest, Seen.LongestFrame);
		QuietLongest = FMath::Max(QuietLongest, Seen.QuietSeconds);
		ExtraMb = FMath::Max(ExtraMb, Seen.ExtraMb);
		Handed += Seen.LoudSeconds >= 0.0 ? 1 : 0;
	}
	State.counters["longest_game_thread_ms"] = Longest * 1e3;
	State.counters["longest_game_thread_goal_ms"] = 50.0;
	State.counters["quiet_handed_over_ms"] = QuietLongest * 1e3;
	State.counters["quiet_handed_over_goal_ms"] = 250.0;
	State.counters["member_extra_mb"] = ExtraMb;
	State.counters["heavy_handed_over"] = double(Handed) / double(State.iterations());
}
BENCHMARK(BM_AHeavyFrameAndAQuietOneThroughAMember)->ArgName("shape")->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

namespace
{
	const char* const CostlyRoom = "costly-bench";
	constexpr double CostlySeconds = 20.0;

	// A member that is the viewer's relay socket and nothing else: it lists the relay's peers to its
	// intake as the lobby and the room do (the crowd was there before it, the machine named "Host" its
	// host), lets poses go ahead as the room does, and its handler takes every frame made whole (it
	// sets no ReadsFields). Frames it is handed are noted by sender: the host's and the quiet peer's
	// with how late they came after their sending.
	struct FCostlyMember
	{
		FCostlyMember()
		{
			Socket->Intake->StandsAlone = &UVornicCollabSceneSession::StandsAlone;
			Socket->OnMessage.BindLambda([this](const TSharedRef<FJsonObject>& Message) {
				const TArray<TSharedPtr<FJsonValue>>* Listed = nullptr;
				if (VornicCollab::JsonString(Message, TEXT("t"), FString()) != TEXT("welcome") || !Message->TryGetArrayField(TEXT("peers"), Listed))
				{
					return;
				}
				Id = VornicCollab::JsonWhole(Message, TEXT("id"), -1);
				Accounts.Reset();
				TArray<FVornicRelayPeer> Peers;
				for (const TSharedPtr<FJsonValue>& Value : *Listed)
				{
					const TSharedPtr<FJsonObject>* Object = nullptr;
					if (Value->TryGetObject(Object))
					{
						const FString Name = VornicCollab::JsonString(*Object, TEXT("name"), FString());
						Peers.Add(Accounts.ReadPeer(*Object));
						Kinds.Add(Peers.Last().Id, Name == TEXT("Host") ? 1 : Name == TEXT("quiet") ? 2 : 3);
						HostId = Name == TEXT("Host") ? Peers.Last().Id : HostId;
					}
				}
				Socket->Intake->SetSenders(Accounts.SendersOf(Peers, [](const FVornicRelayPeer& Peer) -> const FVornicRelayPeer& { return Peer; }, HostId));
			});
			Socket->OnRawText.BindLambda([this](const FString& Text) {
				int32 From = -1;
				const FVornicRelayFrame* const Frame = Socket->GetHandedFrame();
				if (!Frame || !FVornicRelayIntake::StampOf(*Text, SIZE_T(Text.Len()), From))
				{
					return false;
				}
				const int32 Kind = Kinds.FindRef(From);
				Guests += Kind == 3 ? 1 : 0;
				if (Kind != 1 && Kind != 2)
				{
					return false;
				}
				++(Kind == 1 ? Host : Quiet);
				// Each part of one frame's way from one reading of the clock its sender stamped it
				// with (the system's monotonic clock); the host's claim of the room says no time.
				const double Now = FPlatformTime::Seconds();
				const TCHAR* const Field = Kind == 1 ? TEXT("\"at\":") : TEXT("\"qs\":");
				const int32 At = Text.Find(Field, ESearchCase::CaseSensitive);
				if (At != INDEX_NONE)
				{
					(Kind == 1 ? HostHops : QuietHops).Note(Now - FCString::Atod(*Text + At + FCString::Strlen(Field)), Now - Frame->ArrivedAt, Now - Frame->TakenAt);
				}
				return false;
			});
		}
		~FCostlyMember() { Socket->Close(); }

		const TSharedRef<FVornicRelaySocket, ESPMode::ThreadSafe> Socket = MakeShared<FVornicRelaySocket, ESPMode::ThreadSafe>(TEXT("member"));
		FVornicRelayAccounts Accounts;
		// 1: the host, 2: the quiet peer, 3: a guest.
		TMap<int32, int32> Kinds;
		int32 Id = -1;
		int32 HostId = -1;
		int64 Host = 0;
		int64 Quiet = 0;
		int64 Guests = 0;
		// The longest time from a frame's sending, from its first bytes' arrival on the member's
		// socket and from its taking into the intake to the member's handler, each the most of any
		// frame; and the frames whose parts came out of order (none on one clock).
		struct FHops
		{
			double Lag = 0.0;
			double FromArrival = 0.0;
			double FromTaken = 0.0;
			int32 Faults = 0;

			void Note(double InLag, double InFromArrival, double InFromTaken)
			{
				Lag = FMath::Max(Lag, InLag);
				FromArrival = FMath::Max(FromArrival, InFromArrival);
				FromTaken = FMath::Max(FromTaken, InFromTaken);
				Faults += InFromArrival > InLag || InFromTaken > InFromArrival ? 1 : 0;
			}
		};
		FHops HostHops;
		FHops QuietHops;
	};
}

namespace
{
	// What a frame of the crowd's dense shapes (VornicTestRelayCrowd --guest-shape dense: arrays
	// nested 1,000 deep, or rows of {"a":[]}, in "d") costs its sender at the member for each of its
	// characters, the costlier of the two, for a frame of Bytes.
	double DenseCostPerChar(size_t Bytes)
	{
		double Most = 0.0;
		for (const std::string& Element : {std::string(1000, '[') + std::string(1000, ']'), std::string("{\"a\":[]}")})
		{
			std::string Text = "{\"from\":1,\"t\":\"ev\",\"k\":\"bulk\",\"g\":0,\"n\":0,\"d\":[" + Element;
			while (Text.size() + Element.size() + 3 <= Bytes)
			{
				Text += "," + Element;
			}
			Text += "]}";
			Most = FMath::Max(Most, CostOf(Text) / double(Text.size()));
		}
		return Most;
	}
}

// A member beside guests whose frames cost it much, each machine of the room in a process of its own
// (the test relay and the crowd, VornicTestRelayCrowd; the member alone in this one). The room's host
// sends its permissions every 0.5 s and the quiet peer every 0.25 s a pose, or a room event of 600
// bytes (which, unlike a pose, keeps its place behind every frame taken before it), each stamped with
// its sending time; 4, 8 or 16 guests send for 20 s frames whose models hold just under the most the
// member takes for their length (arrays nested 1,000 deep at about 48 bytes a character, or rows of
// {"a":[]} at 48; a shape a guest): of 8 MiB, as often as a budget of 2 MiB a second and a burst of
// 16 MiB of characters lets them (a little under; their models pass a sender's burst, so the member
// reads each and drops it past its budget), or of 4 MiB (models of 201 MB), as often as the member's
// budget of a sender takes them (a little under: one at once, then one every 6.3 s). The member is
// the viewer's relay socket on a frame loop of 60 frames a second whose handler takes every frame made
// whole (FCostlyMember). With "busy" threads (8, or 24 for a heavier load), other programs keep that
// many threads busy on the member's 7 processors (BenchRelay::FBusyMachine: a scene loading, a video
// call, a compile).
// Counters: "host_lag_ms" and "quiet_lag_ms", the longest time from a host's or the quiet peer's
// frame's sending to the member's handler (goal: 250 each), with "..._from_arrival_ms" beside them
// from its first bytes' arrival on the member's socket (what the member's socket thread and intake
// took; before it, the relay and the frames ahead of it on the connection) and "..._from_taken_ms"
// from its taking into the intake, each part of a frame from one reading of the clock; the same
// named "quiet_event_lag_ms" where the quiet peer sends events, and "host_lag_busy_ms" and
// "quiet_lag_busy_ms" on a busy machine, with "game_turn_busy_ms" (the longest frame there; goal: 50,
// 100 beside 24) and "honest_shed_busy", the frames shed at the member's
// cap (goal: 0); "member_peak_mb", the most this process held in RAM during the run (goal: 600);
// "order_peak_mb" beside "order_bound_mb", the most the peers' frames waiting in the member's room's
// order cost by their price against its bound (MaxOrderWorkPerThread for each thread that makes them); the frames sent and handed over,
// and those the member dropped by its count. Fails unless every host
// and quiet frame came, every guest frame came or was dropped by the member's count, and no frame's
// parts came out of order. Beside them, "relay_cpu_share" and "member_socket_cpu_share", the
// processor time the test relay's process and the member's network thread spent over the run for
// each second of it: what stands before a frame's arrival, the relay's part and the member's.
static void BM_AMemberBesideGuestsOfCostlyFrames(benchmark::State& State)
{
	const int Guests = int(State.range(0));
	const bool bTaken = State.range(1) == 4;
	const bool bQuietEvents = State.range(2) == 1;
	const int Busy = int(State.range(3));
	constexpr int MemberCores = 7;
	// The relay's stamp fits beside the frame.
	const size_t GuestBytes = bTaken ? 4u * 1024 * 1024 - 64 : VornicTest::FWebSocketRelayServer::MaxFrameBytes - 64;
	constexpr double BudgetUse = 0.95;
	const double CostPerChar = bTaken ? DenseCostPerChar(GuestBytes) : 1.0;
	const double Rate = bTaken ? BudgetUse * FVornicRelayIntake::SenderBytesPerSecond / CostPerChar : BudgetUse * 2.0 * 1024 * 1024;
	const double Burst = bTaken ? BudgetUse * FVornicRelayIntake::SenderBurstBytes / CostPerChar : BudgetUse * 16.0 * 1024 * 1024;
	if (bTaken && Burst < double(GuestBytes))
	{
		State.SkipWithError("a sender's burst does not pay for one guest frame");
		return;
	}
	const std::vector<std::string> Quiet = bQuietEvents ? std::vector<std::string>{"--quiet-shape", "rows", "--quiet-bytes", "600"} : std::vector<std::string>{"--quiet-shape", "pose"};
	for (auto _ : State)
	{
		BenchRelay::FCrowdProcesses Room;
		std::vector<std::string> CrowdArgs = {"--guests", std::to_string(Guests), "--seconds", std::to_string(CostlySeconds), "--guest-bytes", std::to_string(GuestBytes), "--quiet-every",
			"0.25", "--guest-shape", "dense", "--guest-rate", std::to_string(Rate), "--guest-burst", std::to_string(Burst)};
		CrowdArgs.insert(CrowdArgs.end(), Quiet.begin(), Quiet.end());
		if (!Room.Start(State, {"--deaf", "Host", "--deaf", "quiet", "--deaf", "guest"}, CostlyRoom, CrowdArgs))
		{
			return;
		}
		VornicTest::FVoiceMemberProcess& Crowd = *Room.Crowd;
		const std::string& Url = Room.Url;
		const BenchRelay::FBusyMachine Machine(Busy, MemberCores);
		if (Busy > 0 && !Machine.IsBusy())
		{
			State.SkipWithError("the busy threads did not start");
			return;
		}

		FTestWorld Engine;
		FPlatformTime::DisableManualClock();
		FCostlyMember Member;
		if (!BenchRelay::JoinRoom(Member.Socket, Url, CostlyRoom, [&Member] { return Member.Id >= 0; }) || Member.HostId == -1 || Member.Kinds.Num() != 2 + Guests)
		{
			State.SkipWithError("the member was not welcomed among the crowd");
			return;
		}
		const FVornicRelayIntake& Intake = *Member.Socket->Intake;
		const int64 DroppedBefore = int64(Intake.NumShed) + Intake.NumOverBudget + Intake.NumTooHeavy;
		const auto Dropped = [&] { return int64(Intake.NumShed) + Intake.NumOverBudget + Intake.NumTooHeavy - DroppedBefore; };
		BenchMemory::ResetPeak();
		const double StartMb = BenchMemory::ResidentMegabytes();
		// What the frames' way cost each hop's processor: the test relay's process, and the member's
		// network thread that reads every socket.
		const double RelayCpuBefore = BenchRelay::ProcessSeconds(Room.Relay->GetPid());
		const double SocketCpuBefore = FWebSocketsModule::GetNetworkThreadSeconds();
		Crowd.Send("go");
		const double Start = FPlatformTime::Seconds();
		long long SentHost = 0;
		long long SentQuiet = 0;
		long long SentGuests = 0;
		bool bSent = false;
		double Longest = 0.0;
		double NextFrame = Start;
		while (FPlatformTime::Seconds() - Start < CostlySeconds + 90.0)
		{
			if (!bSent)
			{
				bSent = std::sscanf(Crowd.WaitForLine("sent ", 0.0).c_str(), "sent %lld %lld %lld", &SentHost, &SentQuiet, &SentGuests) == 3;
				// The host's claim of the room comes before its permissions.
				SentHost += bSent ? 1 : 0;
			}
			if (bSent && Member.Host >= SentHost && Member.Quiet >= SentQuiet && Member.Guests + Dropped() >= SentGuests)
			{
				break;
			}
			Longest = FMath::Max(Longest, BenchRelay::RunPacedFrame(NextFrame));
		}
		const double PeakMb = BenchMemory::PeakResidentMegabytes();
		const double RunSeconds = FPlatformTime::Seconds() - Start;

		State.counters["guests"] = double(Guests);
		State.counters["relay_cpu_share"] = (BenchRelay::ProcessSeconds(Room.Relay->GetPid()) - RelayCpuBefore) / RunSeconds;
		State.counters["member_socket_cpu_share"] = (FWebSocketsModule::GetNetworkThreadSeconds() - SocketCpuBefore) / RunSeconds;
		State.counters["guest_frame_mib"] = double(State.range(1));
		State.counters["busy_threads"] = double(Busy);
		State.counters["host_lag_ms"] = Member.HostHops.Lag * 1e3;
		State.counters["host_lag_goal_ms"] = 250.0;
		State.counters["quiet_lag_ms"] = Member.QuietHops.Lag * 1e3;
		State.counters["quiet_lag_goal_ms"] = 250.0;
		if (bQuietEvents)
		{
			State.counters["quiet_event_lag_ms"] = Member.QuietHops.Lag * 1e3;
		}
		if (Busy > 0)
		{
			State.counters["host_lag_busy_ms"] = Member.HostHops.Lag * 1e3;
			State.counters["quiet_lag_busy_ms"] = Member.QuietHops.Lag * 1e3;
			State.counters["game_turn_busy_ms"] = Longest * 1e3;
			State.counters["game_turn_busy_goal_ms"] = Busy > 8 ? 100.0 : 50.0;
			State.counters["honest_shed_busy"] = double(Intake.NumShed);
			State.counters["honest_shed_goal"] = 0.0;
		}
		State.counters["host_lag_from_arrival_ms"] = Member.HostHops.FromArrival * 1e3;
		State.counters["host_lag_from_taken_ms"] = Member.HostHops.FromTaken * 1e3;
		State.counters["quiet_lag_from_arrival_ms"] = Member.QuietHops.FromArrival * 1e3;
		State.counters["quiet_lag_from_taken_ms"] = Member.QuietHops.FromTaken * 1e3;
		State.counters["member_peak_mb"] = PeakMb;
		State.counters["member_peak_goal_mb"] = 600.0;
		State.counters["member_start_mb"] = StartMb;
		State.counters["longest_frame_ms"] = Longest * 1e3;
		State.counters["guest_frames_sent"] = double(SentGuests);
		State.counters["guest_frames_handed"] = double(Member.Guests);
		State.counters["over_budget"] = double(Intake.NumOverBudget);
		State.counters["too_heavy"] = double(Intake.NumTooHeavy);
		State.counters["shed"] = double(Intake.NumShed);
		State.counters["order_peak_mb"] = double(Intake.GetPeakOrderedBytes()) / 1e6;
		State.counters["order_bound_mb"] = double(Intake.GetOrderBound()) / 1e6;
		if (!bSent || Member.Host != SentHost || Member.Quiet != SentQuiet || Member.Guests + Dropped() != SentGuests)
		{
			State.SkipWithError("not every host and quiet frame came, or a guest frame neither came nor was dropped by the member's count");
			return;
		}
		if (Member.HostHops.Faults + Member.QuietHops.Faults > 0)
		{
			State.SkipWithError("a frame's lag from its arrival or its taking was longer than its lag from its sending");
			return;
		}
	}
}
BENCHMARK(BM_AMemberBesideGuestsOfCostlyFrames)
	->ArgNames({"guests", "guest_mib", "quiet_events", "busy"})
	->Args({4, 8, 0, 0})
	->Args({8, 8, 0, 0})
	->Args({16, 8, 0, 0})
	->Args({4, 4, 1, 0})
	->Args({8, 4, 1, 0})
	->Args({16, 4, 1, 0})
	->Args({4, 8, 0, 8})
	->Args({4, 8, 0, 24})
	->Unit(benchmark::kSecond)
	->Iterations(1)
	->UseRealTime();
