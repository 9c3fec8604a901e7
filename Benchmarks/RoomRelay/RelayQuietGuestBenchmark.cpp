// A quiet guest and an honest one beside a crowd, through the test relay to a member that is the
// viewer's relay socket on a frame loop of 60 frames a second, its poses standing alone as the
// room's do. The quiet guest sends a room event of some 600 bytes and a pose every 0.25 s, each
// stamped with its sending time; the honest guest a frame of rows of 200 KB once a second. With
// "crowd" 0, 64 guests each send frames of rows of 256 KB, about the share of the room's order each
// has among them, as often as together some 40 MB a second (each far within its budget); with
// "crowd" 1, one guest sends a burst of 60 such frames at once (within its burst), then nothing.
// Counters: "quiet_event_lag_ms" and "quiet_pose_lag_ms", the longest time from the quiet guest's
// sending of an event or a pose to the member's handler (goal: 250 each), and the same from their
// arrival on the member's socket ("..._from_taken_ms", the intake's part); "honest_rows_refused",
// the honest guest's frames that never came (goal: 0); "member_rss_peak_mb", the most this process
// held in RAM during the run (goal: 600); "longest_frame_ms", the member's longest frame; the
// crowd's frames sent, handed over and dropped by the member's count, and "order_peak_units" against
// "order_bound_units". Fails unless every quiet and honest frame came or was dropped by the
// member's count, and every crowd frame came or was dropped so.
#include "TestServers.h"

#include "Collab/VornicCollab.h"
#include "Collab/VornicRelayAccounts.h"
#include "Collab/VornicRelaySocket.h"
#include "HAL/PlatformTime.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Tests/EngineTestFixture.h"
#include "../Common/RelayMember.h"
#include "../Common/ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace
{
	const char* const QuietRoom = "quiet-bench";
	constexpr int QuietId = 900;
	constexpr int HonestId = 901;
	constexpr int FirstCrowdId = 2000;

	std::string RowsOfBytes(size_t Bytes)
	{
		std::string Rows = "[";
		for (int Index = 0; Rows.size() + 120 < Bytes; ++Index)
		{
			Rows += (Index ? ",{" : "{");
			Rows += "\"guid\":\"6f9619ff-8b86-d011-b42d-00c04fc9" + std::to_string(1000 + Index % 9000) + "\",\"name\":\"node " + std::to_string(Index) + "\",\"p\":["
				+ std::to_string(Index % 97) + ".25,1.5," + std::to_string(Index % 13) + ".75],\"on\":true}";
		}
		return Rows + "]";
	}

	std::string Stamp()
	{
		char Sent[64];
		std::snprintf(Sent, sizeof(Sent), "%.6f", FPlatformTime::Seconds());
		return Sent;
	}

	std::string RowsFrame(int Id, int Number, const std::string& Rows)
	{
		return "{\"from\":" + std::to_string(Id) + ",\"t\":\"ev\",\"k\":\"rows\",\"n\":" + std::to_string(Number) + ",\"rows\":" + Rows + "}";
	}
}

static void BM_AQuietGuestBesideACrowd(benchmark::State& State)
{
	const bool bBurst = State.range(0) == 1;
	const int Crowd = bBurst ? 1 : 64;
	constexpr double RunSeconds = 8.0;
	const std::string CrowdRows = RowsOfBytes(256 * 1024);
	const std::string HonestRows = RowsOfBytes(200 * 1000);
	for (auto _ : State)
	{
		FTestWorld Engine;
		FPlatformTime::DisableManualClock();
		VornicTest::FWebSocketRelayServer Relay;
		const TSharedRef<FVornicRelaySocket, ESPMode::ThreadSafe> Member = MakeShared<FVornicRelaySocket, ESPMode::ThreadSafe>(TEXT("member"));
		Member->Intake->StandsAlone = &UVornicCollabSceneSession::StandsAlone;
		int32 MemberId = -1;
		double EventLag = 0.0;
		double PoseLag = 0.0;
		double EventLagFromTaken = 0.0;
		double PoseLagFromTaken = 0.0;
		int64 Quiet = 0;
		int64 Honest = 0;
		int64 Crowded = 0;
		Member->OnMessage.BindLambda([&](const TSharedRef<FJsonObject>& Message) {
			if (BenchRelay::WelcomeId(Message, MemberId))
			{
				return;
			}
			const int32 From = VornicCollab::JsonWhole(Message, TEXT("from"), -1);
			if (From == QuietId)
			{
				++Quiet;
				const double Lag = FPlatformTime::Seconds() - VornicCollab::JsonNumber(Message, TEXT("qs"), 0.0);
				const bool bPose = VornicCollab::JsonString(Message, TEXT("t"), FString()) == TEXT("pose");
				double& Longest = bPose ? PoseLag : EventLag;
				Longest = FMath::Max(Longest, Lag);
				// From its arrival on the member's socket: the intake's part.
				const FVornicRelayFrame* const Frame = Member->GetHandedFrame();
				double& FromTaken = bPose ? PoseLagFromTaken : EventLagFromTaken;
				FromTaken = FMath::Max(FromTaken, Frame ? FPlatformTime::Seconds() - Frame->TakenAt : 0.0);
			}
			Honest += From == HonestId ? 1 : 0;
			Crowded += From >= FirstCrowdId ? 1 : 0;
		});
		if (!BenchRelay::JoinRoom(Member, Relay.Url(), QuietRoom, [&MemberId] { return MemberId >= 0; }))
		{
			State.SkipWithError("the member was not welcomed");
			return;
		}
		// Every guest was there before the member: each has its whole budget, under an account the
		// relay vouches for.
		FVornicRelaySenders Listed;
		Listed.Welcome = 1;
		Listed.bVouched = true;
		for (const int Id : {QuietId, HonestId})
		{
			Listed.Accounts.Add(Id, 100000 + Id);
		}
		for (int Guest = 0; Guest < Crowd; ++Guest)
		{
			Listed.Accounts.Add(FirstCrowdId + Guest, 100000 + FirstCrowdId + Guest);
		}
		Member->Intake->SetSenders(Listed);
		const FVornicRelayIntake& Intake = *Member->Intake;
		const auto Dropped = [&] { return int64(Intake.NumShed) + Intake.NumOverBudget + Intake.NumTooHeavy; };
		BenchMemory::ResetPeak();

		std::atomic<int64> SentQuiet{0};
		std::atomic<int64> SentHonest{0};
		std::atomic<int64> SentCrowd{0};
		std::atomic<bool> bDone{false};
		const double Start = FPlatformTime::Seconds();
		std::thread Sender([&] {
			// The crowd's frames at a pace of some 40 MB a second together (the burst: all at once).
			const double CrowdEvery = bBurst ? 0.0 : double(Crowd) * double(CrowdRows.size()) / 40e6;
			double NextQuiet = 0.1;
			double NextHonest = 0.3;
			double NextCrowd = 0.0;
			int Number = 0;
			while (true)
			{
				const double Now = FPlatformTime::Seconds() - Start;
				if (Now >= RunSeconds)
				{
					break;
				}
				if (Now >= NextQuiet)
				{
					const std::string Qs = Stamp();
					Relay.SendAsIs(QuietRoom, MemberId, "{\"from\":" + std::to_string(QuietId) + ",\"t\":\"ev\",\"k\":\"quiet\",\"qs\":" + Qs + ",\"pad\":\"" + std::string(540, 'q') + "\"}");
					Relay.SendAsIs(QuietRoom, MemberId, "{\"from\":" + std::to_string(QuietId) + ",\"t\":\"pose\",\"qs\":" + Stamp() + ",\"h\":[0.5,1.7,2.25,0,90,0]}");
					SentQuiet += 2;
					NextQuiet += 0.25;
				}
				if (Now >= NextHonest)
				{
					Relay.SendAsIs(QuietRoom, MemberId, RowsFrame(HonestId, Number, HonestRows));
					++SentHonest;
					NextHonest += 1.0;
				}
				if (Now >= NextCrowd && (!bBurst || SentCrowd < 60))
				{
					for (int Guest = 0; Guest < Crowd && (!bBurst || SentCrowd < 60); ++Guest)
					{
						Relay.SendAsIs(QuietRoom, MemberId, RowsFrame(FirstCrowdId + Guest, Number, CrowdRows));
						++SentCrowd;
					}
					NextCrowd += CrowdEvery;
					++Number;
				}
				std::this_thread::sleep_for(std::chrono::milliseconds(2));
			}
			bDone = true;
		});
		double Longest = 0.0;
		double NextFrame = Start;
		while (FPlatformTime::Seconds() - Start < RunSeconds + 60.0)
		{
			if (bDone && Quiet + Honest + Crowded + Dropped() >= SentQuiet + SentHonest + SentCrowd)
			{
				break;
			}
			Longest = FMath::Max(Longest, BenchRelay::RunPacedFrame(NextFrame));
		}
		Sender.join();
		const double PeakMb = BenchMemory::PeakResidentMegabytes();
		State.counters["crowd"] = double(Crowd);
		State.counters["quiet_event_lag_ms"] = EventLag * 1e3;
		State.counters["quiet_pose_lag_ms"] = PoseLag * 1e3;
		State.counters["quiet_lag_goal_ms"] = 250.0;
		State.counters["quiet_event_lag_from_taken_ms"] = EventLagFromTaken * 1e3;
		State.counters["quiet_pose_lag_from_taken_ms"] = PoseLagFromTaken * 1e3;
		State.counters["honest_rows_refused"] = double(SentHonest - Honest);
		State.counters["honest_rows_sent"] = double(SentHonest);
		State.counters["member_rss_peak_mb"] = PeakMb;
		State.counters["member_rss_goal_mb"] = 600.0;
		State.counters["longest_frame_ms"] = Longest * 1e3;
		State.counters["crowd_frames_sent"] = double(SentCrowd);
		State.counters["crowd_frames_handed"] = double(Crowded);
		State.counters["dropped"] = double(Dropped());
		State.counters["order_peak_units"] = double(Intake.GetPeakOrderedBytes());
		State.counters["order_bound_units"] = double(Intake.GetOrderBound());
		Member->Close();
		if (Quiet + Honest + Crowded + Dropped() != SentQuiet + SentHonest + SentCrowd || Quiet == 0)
		{
			State.SkipWithError("a frame sent neither came nor was dropped by the member's count");
			return;
		}
	}
}
BENCHMARK(BM_AQuietGuestBesideACrowd)->ArgName("crowd")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

namespace
{
	double ThreadNow()
	{
		timespec Now{};
		clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
		return double(Now.tv_sec) + double(Now.tv_nsec) * 1e-9;
	}

	// A frame of about a million characters: Element repeated in "d"; refused at its end where told
	// (its last member a second "t").
	FString PricedFrame(const std::string& Element, bool bRefused)
	{
		std::string Frame = "{\"from\":3,\"t\":\"ev\",\"d\":[";
		for (bool bFirst = true; Frame.size() + Element.size() + 16 <= 1000000; bFirst = false)
		{
			Frame += (bFirst ? "" : ",") + Element;
		}
		return UTF8_TO_TCHAR((Frame + (bRefused ? "],\"t\":\"e\"}" : "]}")).c_str());
	}
}

// What a unit of price buys of this thread's time, for every shape of frame read as the intake reads
// it: made whole, left compact (its owner reads nothing of it) and refused at its end, each with its
// letting go. Counters: "rows_ns_per_unit", rows of objects made whole; "worst_price_ns_per_unit",
// the most of any shape and way; "worst_over_rows" (goal: 2), and the shape and way of the worst.
static void BM_PricePerUnitOfEveryShape(benchmark::State& State)
{
	const std::vector<std::string> Shapes = {"{\"guid\":\"6f9619ff-8b86-d011-b42d-00c04fc91234\",\"name\":\"node 12\",\"p\":[1.25,1.5,2.75],\"on\":true,\"n\":null}",
		"\"" + std::string(100, 's') + "\"", "{\"a\":[]}", std::string(1000, '[') + std::string(1000, ']'), "1.2345678901234567e-10", "\"\\n\\n\\n\\n\\n\\n\\n\\n\"", "[]", "{}", "0",
		"{\"a\":0}"};
	double Rows = 0.0;
	double Worst = 0.0;
	int32 WorstShape = -1;
	int32 WorstWay = -1;
	for (auto _ : State)
	{
		for (int32 Shape = 0; Shape < int32(Shapes.size()); ++Shape)
		{
			for (int32 Way = 0; Way < 3; ++Way)
			{
				const FString Text = PricedFrame(Shapes[Shape], Way == 2);
				double Best = 1e30;
				double Price = 0.0;
				for (int32 Round = 0; Round < 3; ++Round)
				{
					VornicCollab::FRelayFrameBytes Held;
					const double Begin = ThreadNow();
					TSharedPtr<FJsonObject> Read = VornicCollab::FromRelayText(Text, nullptr, &Held);
					if (Read.IsValid() && Way == 0)
					{
						VornicCollab::MakeWhole(*Read);
					}
					Read.Reset();
					Best = FMath::Min(Best, ThreadNow() - Begin);
					Price = FVornicRelayIntake::PriceOf(Text.Len(), Held, Way == 0);
				}
				const double PerUnit = Best * 1e9 / Price;
				State.counters["shape" + std::to_string(Shape) + "_way" + std::to_string(Way) + "_ns_per_unit"] = PerUnit;
				Rows = Shape == 0 && Way == 0 ? PerUnit : Rows;
				if (PerUnit > Worst)
				{
					Worst = PerUnit;
					WorstShape = Shape;
					WorstWay = Way;
				}
			}
		}
	}
	State.counters["rows_ns_per_unit"] = Rows;
	State.counters["worst_price_ns_per_unit"] = Worst;
	State.counters["worst_over_rows"] = Rows > 0.0 ? Worst / Rows : 0.0;
	State.counters["worst_over_rows_goal"] = 2.0;
	State.counters["worst_shape"] = double(WorstShape);
	// 0: made whole, 1: compact, 2: refused at its end.
	State.counters["worst_way"] = double(WorstWay);
}
BENCHMARK(BM_PricePerUnitOfEveryShape)->Unit(benchmark::kMillisecond)->Iterations(1);
