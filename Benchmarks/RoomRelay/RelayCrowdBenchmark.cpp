// A member joining a crowded room through real sockets. The test relay runs in a process of its own,
// and so does the crowd (VornicTestRelayCrowd): the room's host (a permissions event every 0.5 s),
// one quiet peer (a frame of 1 MB every 2 s) and 4, 16 or 32 guests at their budget (frames of
// 66,000 bytes, 25 a second, rows of objects), for 20 seconds. The crowd's machines get nothing of
// each other's frames (their copies would cost the relay, not the member). The member is a viewer's
// room session joining by its ticket, on the real clock, one game-thread frame every 1/60 s: it comes
// into a room with a host, so it waits for a snapshot (which never comes) with the room's events
// held, and then goes on. Counters per row: "guests"; "host_lag_ms", the longest time from a host
// frame's arrival on the member's socket to its handler (goal: 250), with "host_lag_from_send_ms"
// beside it from the host's sending; "host_frames_lost" and "quiet_frames_lost" (goal: 0), frames
// of those senders that never reached the session; "longest_frame_ms" (goal: 100); "member_peak_mb",
// the most this process (the member's alone) held in RAM during the run (goal: 1,000). It fails
// unless every frame the crowd sent reached the session or was dropped by the member's count.
// The row of "shape" 1 gives the guests the heaviest shapes to make whole instead ("{}",
// {"a":0}, arrays nested as deep as the reader takes, "[]"; a shape a guest) in frames of 8 MB,
// each guest as often as a budget of 2 MiB a second and a burst of 16 MiB of characters lets it (a
// little under) on events of a kind nobody handles (the member reads each, makes none whole and
// drops those too heavy for their length or past their sender's budget):
// "member_peak_mb" has the goal 600 there. The row of "shape" 2
// has 4 guests send measures of 4 MB every 2 s (their share), whose end the measure's handler reads
// holds arrays nested as deep as the reader takes: "longest_game_thread_ms" (the member's longest
// frame; goal: 50), "member_peak_mb" (goal: 600) and "quiet_lag_ms", the longest time from the quiet
// peer's sending of a frame to its handler (goal: 250). Rows and measures wait for the snapshot at
// first, then are applied; the guests' frames dropped as too heavy for their length count as dropped.
// The rows of "busy" 8 and 24 (a heavier load) have the 16 guests of rows beside other programs that
// keep that many threads busy on the member's 7 processors (BenchRelay::FBusyMachine):
// "host_lag_busy_ms" and "quiet_lag_busy_ms" from the host's and the quiet peer's sending (goal:
// 250), "game_turn_busy_ms", the member's longest frame (goal: 50; 100 beside 24), and
// "honest_shed_busy", the guests' frames shed at the member's cap (goal: 0; its hold for
// the snapshot that never comes sheds apart).
#include "../Common/RoomSessionMember.h"
#include "../Common/BusyMachine.h"

#include "Async/TaskGraphInterfaces.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"
#include "Collab/VornicCollabRecords.h"
#include "Collab/VornicLongWelcome.h"
#include "Collab/VornicRelaySocket.h"
#include "Containers/Ticker.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Managers/VornicCollabSceneSession.h"
#include "JsonGlobals.h"
#include "TestServers.h"
#include "Tests/GameThreadPump.h"
#include "VoiceMemberProcess.h"
#include "WebServiceStandIn.h"
#include "../Common/RelayCrowd.h"
#include "../Common/ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
	const char* const CrowdRoom = "crowd-bench";
	constexpr int64 HostAccount = 42;
	constexpr double CrowdSeconds = 20.0;

	// Which of the crowd's machines sent a frame.
	enum class ECrowdSender
	{
		Other,
		Host,
		Quiet,
		Guest,
	};

	double MonotonicSeconds()
	{
		return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
	}

	// What reached the member's session, seen as each frame is handed to it.
	struct FSeen
	{
		TMap<int32, ECrowdSender> Senders;
		int64 Host = 0;
		int64 Quiet = 0;
		int64 Guests = 0;
		// The guests' frames that came made whole.
		int64 GuestsWhole = 0;
		double HostLag = 0.0;
		double HostLagFromSend = 0.0;
		double QuietLagFromSend = 0.0;

		void Note(const FString& Text, const FVornicRelayFrame* Frame)
		{
			int32 From = -1;
			if (!VornicCollab::RelaySenderOf(Text, From))
			{
				return;
			}
			switch (Senders.FindRef(From))
			{
			case ECrowdSender::Host:
				++Host;
				if (Frame)
				{
					HostLag = FMath::Max(HostLag, FPlatformTime::Seconds() - Frame->TakenAt);
				}
				if (const int32 At = Text.Find(TEXT("\"at\":")); At != INDEX_NONE)
				{
					HostLagFromSend = FMath::Max(HostLagFromSend, MonotonicSeconds() - FCString::Atod(*Text + At + 5));
				}
				break;
			case ECrowdSender::Quiet:
				++Quiet;
				if (const int32 At = Text.Find(TEXT("\"qs\":")); At != INDEX_NONE)
				{
					QuietLagFromSend = FMath::Max(QuietLagFromSend, MonotonicSeconds() - FCString::Atod(*Text + At + 5));
				}
				break;
			case ECrowdSender::Guest:
				++Guests;
				GuestsWhole += Frame && Frame->Message.IsValid() && VornicCollab::IsWhole(*Frame->Message) ? 1 : 0;
				break;
			default:
				break;
			}
		}
	};

	// The frames the crowd says it sent ("sent <host> <quiet> <guests>"); false when it said nothing.
	bool ReadSent(const std::string& Line, int64& OutHost, int64& OutQuiet, int64& OutGuests)
	{
		long long Host = 0;
		long long Quiet = 0;
		long long Guests = 0;
		if (std::sscanf(Line.c_str(), "sent %lld %lld %lld", &Host, &Quiet, &Guests) != 3)
		{
			return false;
		}
		// The host's claim of the room before its permissions.
		OutHost = Host + 1;
		OutQuiet = Quiet;
		OutGuests = Guests;
		return true;
	}
}

static void BM_RoomCrowdThroughRealSockets(benchmark::State& State)
{
	const int Guests = int(State.range(0));
	const int64 Shape = State.range(1);
	const bool bHeavy = Shape == 1;
	const bool bMeasures = Shape == 2;
	const int Busy = int(State.range(2));
	constexpr int MemberCores = 7;
	for (auto _ : State)
	{
		// The crowd is in the room first: the relay names its host to the member for its catch-up.
		std::vector<std::string> CrowdArgs = {"--guests", std::to_string(Guests), "--seconds", std::to_string(CrowdSeconds), "--host-uid", std::to_string(HostAccount)};
		if (bHeavy)
		{
			constexpr double BudgetUse = 0.95;
			const std::vector<std::string> Heavy = {"--guest-shape", "heavy", "--guest-bytes", "8000000", "--nesting", std::to_string(UE::Json::GetMaxReadNesting()),
				"--guest-rate", std::to_string(BudgetUse * 2.0 * 1024 * 1024), "--guest-burst", std::to_string(BudgetUse * 16.0 * 1024 * 1024)};
			CrowdArgs.insert(CrowdArgs.end(), Heavy.begin(), Heavy.end());
		}
		if (bMeasures)
		{
			constexpr int64 MeasureBytes = 4000000;
			const std::vector<std::string> Measures = {"--guest-shape", "meas", "--guest-bytes", std::to_string(MeasureBytes), "--nesting", std::to_string(UE::Json::GetMaxReadNesting()),
				"--guest-rate", std::to_string(MeasureBytes / 2), "--guest-burst", std::to_string(MeasureBytes)};
			CrowdArgs.insert(CrowdArgs.end(), Measures.begin(), Measures.end());
		}
		BenchRelay::FCrowdProcesses Room;
		if (!Room.Start(State, {"--deaf", "Host", "--deaf", "quiet", "--deaf", "guest"}, CrowdRoom, CrowdArgs))
		{
			return;
		}
		VornicTest::FVoiceMemberProcess& Crowd = *Room.Crowd;
		const BenchRelay::FBusyMachine Machine(Busy, MemberCores);
		if (Busy > 0 && !Machine.IsBusy())
		{
			State.SkipWithError("the busy threads did not start");
			return;
		}

		FTestWorld Engine;
		BenchRelay::FRoomSessionMember Member(Engine.GetEngine(), Room.Url, UTF8_TO_TCHAR(CrowdRoom), TEXT("crowd-lobby"), HostAccount);
		UVornicCollabSceneSession* const Session = Member.Session;
		const TSharedPtr<FVornicRelaySocket, ESPMode::ThreadSafe> Socket = Member.Join([&] { return Session->MyPeerId != -1 && Session->NumPeers() == 2 + Guests; });
		if (!Socket.IsValid())
		{
			State.SkipWithError("the member was not welcomed among the crowd");
			return;
		}
		FSeen Seen;
		for (const TPair<int32, UVornicCollabSceneSession::FPeer>& Peer : Session->Peers)
		{
			const FString& Name = Peer.Value.Peer.Name;
			Seen.Senders.Add(Peer.Key, Name == TEXT("Host") ? ECrowdSender::Host : Name == TEXT("quiet") ? ECrowdSender::Quiet : ECrowdSender::Guest);
		}
		// Every frame handed to the session passes here first.
		Socket->OnRawText.BindLambda([&Seen, Session, Raw = Socket.Get()](const FString& Text) {
			Seen.Note(Text, Raw->GetHandedFrame());
			return Session->TakeHandedPose();
		});

		const FVornicRelayIntake& Intake = *Socket->Intake;
		const int64 DroppedBefore = int64(Intake.NumShed) + Intake.NumOverBudget + Intake.NumTooHeavy;
		const auto Dropped = [&] { return int64(Intake.NumShed) + Intake.NumOverBudget + Intake.NumTooHeavy - DroppedBefore; };
		BenchMemory::ResetPeak();
		const double StartMb = BenchMemory::ResidentMegabytes();
		Crowd.Send("go");
		const double Start = FPlatformTime::Seconds();
		int64 SentHost = 0;
		int64 SentQuiet = 0;
		int64 SentGuests = 0;
		bool bSent = false;
		double Longest = 0.0;
		double Total = 0.0;
		int64 NumFrames = 0;
		int32 MostHeldShed = 0;
		double NextFrame = Start;
		while (FPlatformTime::Seconds() - Start < CrowdSeconds + 90.0)
		{
			if (!bSent)
			{
				bSent = ReadSent(Crowd.WaitForLine("sent ", 0.0), SentHost, SentQuiet, SentGuests);
			}
			if (bSent && Seen.Host + Seen.Quiet + Seen.Guests + Dropped() >= SentHost + SentQuiet + SentGuests)
			{
				break;
			}
			const double FrameStart = FPlatformTime::Seconds();
			Member.RunFrame();
			const double Took = FPlatformTime::Seconds() - FrameStart;
			Longest = FMath::Max(Longest, Took);
			Total += Took;
			++NumFrames;
			MostHeldShed = FMath::Max(MostHeldShed, Session->HeldInbound.NumShed());
			BenchRelay::FRoomSessionMember::PaceFrom(NextFrame);
		}
		const double PeakMb = BenchMemory::PeakResidentMegabytes();
		Socket->OnRawText.BindLambda([Session](const FString&) { return Session->TakeHandedPose(); });

		State.counters["guests"] = double(Guests);
		State.counters["shape"] = double(Shape);
		State.counters["host_lag_ms"] = Seen.HostLag * 1e3;
		State.counters["host_lag_goal_ms"] = 250.0;
		State.counters["host_lag_from_send_ms"] = Seen.HostLagFromSend * 1e3;
		State.counters["host_frames_lost"] = double(SentHost - Seen.Host);
		State.counters["quiet_frames_lost"] = double(SentQuiet - Seen.Quiet);
		State.counters["guest_frames_taken"] = double(Seen.Guests);
		State.counters["guest_frames_sent"] = double(SentGuests);
		State.counters["guest_frames_whole"] = double(Seen.GuestsWhole);
		State.counters["dropped"] = double(Dropped());
		State.counters["too_heavy"] = double(Intake.NumTooHeavy);
		State.counters["held_shed"] = double(MostHeldShed);
		State.counters["longest_frame_ms"] = Longest * 1e3;
		State.counters["longest_frame_goal_ms"] = 100.0;
		if (bMeasures)
		{
			State.counters["longest_game_thread_ms"] = Longest * 1e3;
			State.counters["longest_game_thread_goal_ms"] = 50.0;
			State.counters["quiet_lag_ms"] = Seen.QuietLagFromSend * 1e3;
			State.counters["quiet_lag_goal_ms"] = 250.0;
		}
		if (Busy > 0)
		{
			State.counters["busy_threads"] = double(Busy);
			State.counters["host_lag_busy_ms"] = Seen.HostLagFromSend * 1e3;
			State.counters["game_turn_busy_ms"] = Longest * 1e3;
			State.counters["game_turn_busy_goal_ms"] = Busy > 8 ? 100.0 : 50.0;
			State.counters["quiet_lag_busy_ms"] = Seen.QuietLagFromSend * 1e3;
			State.counters["honest_shed_busy"] = double(Intake.NumShed);
			State.counters["honest_shed_goal"] = 0.0;
		}
		State.counters["mean_frame_ms"] = NumFrames ? Total / double(NumFrames) * 1e3 : 0.0;
		State.counters["member_peak_mb"] = PeakMb;
		State.counters["member_start_mb"] = StartMb;
		State.counters["peak_waiting_held_mib"] = double(Intake.GetPeakWaitingBytes()) / (1024.0 * 1024.0);
		State.counters["member_peak_goal_mb"] = bHeavy || bMeasures ? 600.0 : 1000.0;
		if (!bSent || Seen.Host + Seen.Quiet + Seen.Guests + Dropped() != SentHost + SentQuiet + SentGuests || Seen.Host == 0)
		{
			State.SkipWithError("not every frame of the crowd reached the session or was dropped by the member's count");
			return;
		}
	}
}
BENCHMARK(BM_RoomCrowdThroughRealSockets)
	->ArgNames({"guests", "shape", "busy"})
	->Args({4, 0, 0})
	->Args({16, 0, 0})
	->Args({32, 0, 0})
	->Args({16, 1, 0})
	->Args({4, 2, 0})
	->Args({16, 0, 8})
	->Args({16, 0, 24})
	->Unit(benchmark::kSecond)
	->Iterations(1)
	->UseRealTime();

namespace
{
	// A viewer's relay socket that says hello to the crowd's room as "Bob", on frames of 1/60 s of
	// the real clock: the peers its welcome lists, when the welcome and each join came, the quiet
	// peer's frames it was handed (the longest time from their sending, and from their arrival on
	// the socket) and whether the connection closed.
	class FNewcomer
	{
	public:
		FNewcomer() : Socket(MakeShared<FVornicRelaySocket, ESPMode::ThreadSafe>(TEXT("newcomer")))
		{
			// Its welcome keeps the peers a lobby member lists whose host is the crowd's (its account):
			// as many as it lists, and past them those the host's account may be.
			Socket->WelcomeListing = [] {
				FVornicPeerListing Listing{UVornicCollabManager::PeerCap(), UVornicCollabManager::HostPeerCap()};
				Listing.MayBeHost = [](const FVornicRelayPeer& Peer, bool bVouches) { return UVornicCollabManager::NeededForHostOf(Peer, -1, HostAccount, bVouches); };
				return Listing;
			};
			Socket->OnOpened.BindLambda([this] {
				const TSharedRef<FJsonObject> Hello = MakeShared<FJsonObject>();
				Hello->SetStringField(TEXT("t"), TEXT("hello"));
				Hello->SetStringField(TEXT("room"), UTF8_TO_TCHAR(CrowdRoom));
				Hello->SetStringField(TEXT("name"), TEXT("Bob"));
				Socket->Send(Hello);
			});
			Socket->OnMessage.BindLambda([this](const TSharedRef<FJsonObject>& Message) {
				const FString Type = VornicCollab::JsonString(Message, TEXT("t"), FString());
				const TArray<TSharedPtr<FJsonValue>>* Peers = nullptr;
				if (Type == TEXT("welcome") && Message->TryGetArrayField(TEXT("peers"), Peers))
				{
					Listed = Peers->Num();
					WelcomedAt = FPlatformTime::Seconds();
				}
				else if (Type == TEXT("join") && Message->HasField(TEXT("peer")))
				{
					++Joins;
					JoinedAt = FPlatformTime::Seconds();
				}
				else if (Message->HasField(TEXT("qs")))
				{
					++QuietFrames;
					QuietLag = FMath::Max(QuietLag, MonotonicSeconds() - VornicCollab::JsonNumber(Message, TEXT("qs"), 0.0));
					if (const FVornicRelayFrame* Frame = Socket->GetHandedFrame())
					{
						QuietLagFromArrival = FMath::Max(QuietLagFromArrival, FPlatformTime::Seconds() - Frame->TakenAt);
					}
				}
			});
			Socket->OnClosed.BindLambda([this](bool, const FString&) { bClosed = true; });
		}
		~FNewcomer() { Socket->Close(); }

		// Connects and runs frames until the welcome came (or the connection closed, or Seconds
		// passed): the seconds from the opening to the welcome, -1 when none came.
		double Join(const std::string& Url, double Seconds)
		{
			const double Opened = FPlatformTime::Seconds();
			Socket->Open(UTF8_TO_TCHAR(Url.c_str()), 0, 1.0f);
			RunUntil([this] { return Listed >= 0 || bClosed; }, Seconds);
			return Listed >= 0 ? WelcomedAt - Opened : -1.0;
		}

		void RunUntil(const std::function<bool()>& Done, double Seconds)
		{
			VornicTests::RunFramesUntil(Done,
				[] {
					GFrameCounter.fetch_add(1);
					FGameThreadQueue::RunFrame();
					FGameThreadQueue::WaitForWork(1.0 / 60.0);
				},
				Seconds);
		}

		int32 Listed = -1;
		int32 Joins = 0;
		double WelcomedAt = 0.0;
		double JoinedAt = 0.0;
		int64 QuietFrames = 0;
		double QuietLag = 0.0;
		double QuietLagFromArrival = 0.0;
		bool bClosed = false;

	private:
		const TSharedRef<FVornicRelaySocket, ESPMode::ThreadSafe> Socket;
	};
}

// A newcomer whose welcome is long because of what the others' hellos said: ten guests of the room
// named with a million characters each (the crowd, in a process of its own, on the test relay in
// another), so that the welcome listing them is longer than a relay socket takes whole. The
// newcomer is a viewer's relay socket that says hello and waits for its welcome. Counters:
// "welcomed" (goal: 1), "peers_listed", and "welcome_extra_mb", the most this process held in RAM
// while it was welcomed above what it held before it connected (goal: 50).
// With "filled" 1 and 2 the crowd is as large as a member lists (the lobby's peers and the host's
// beyond them), each machine's five texts filled to 5,000 characters past the cut, as escapes of
// six bytes (1) or four-byte letters (2); only the newcomer learns of the others. With "filled" 3
// the crowd is 1,000 such machines (escapes), far more than a member lists. The welcome is to list
// as many as a member lists (none of the crowd is the host's beyond the first of them: the lobby's
// peers; each peer past them is read whole to tell whether it is), and "welcome_ms" (goal: 1,000)
// is the time from the newcomer's connecting to its welcome, the relay's making and sending of it
// (some 70 ms of the 150 MB of "filled" 3) among it.
static void BM_LongWelcome(benchmark::State& State)
{
	const int Filled = int(State.range(0));
	const int Machines = Filled == 0 ? 12 : Filled == 3 ? 1000 : UVornicCollabManager::MaxPeers + UVornicCollabManager::MaxHostPeers;
	for (auto _ : State)
	{
		VornicTest::FVoiceMemberProcess Relay(VORNIC_TEST_RELAY_EXE, Filled == 0 ? std::vector<std::string>() : std::vector<std::string>{"--told", "Bob"});
		const std::string Url = Relay.WaitForLine("ws://", 20.0);
		if (Url.empty())
		{
			State.SkipWithError("the relay did not start");
			return;
		}
		std::vector<std::string> CrowdArgs = {Url, CrowdRoom, "--guests", std::to_string(Machines - 2), "--seconds", "0"};
		const std::vector<std::string> Fields = Filled == 0 ? std::vector<std::string>{"--guest-name-chars", "1000000"}
															: std::vector<std::string>{"--filled-chars", "5000", "--filled-text", Filled == 2 ? "wide" : "escapes"};
		CrowdArgs.insert(CrowdArgs.end(), Fields.begin(), Fields.end());
		VornicTest::FVoiceMemberProcess Crowd(VORNIC_TEST_RELAY_CROWD_EXE, CrowdArgs);
		if (Crowd.WaitForLine("ready", 600.0).empty())
		{
			State.SkipWithError(("the crowd did not join: " + Crowd.Output()).c_str());
			return;
		}
		FTestWorld Engine;
		FPlatformTime::DisableManualClock();
		BenchMemory::ResetPeak();
		const double StartMb = BenchMemory::ResidentMegabytes();
		FNewcomer Bob;
		const double WelcomeSeconds = Bob.Join(Url, 60.0);
		const double ExtraMb = BenchMemory::PeakResidentMegabytes() - StartMb;
		State.counters["filled"] = double(Filled);
		State.counters["welcomed"] = Bob.Listed >= 0 ? 1.0 : 0.0;
		State.counters["peers_listed"] = double(Bob.Listed);
		State.counters["welcome_ms"] = WelcomeSeconds * 1e3;
		State.counters["welcome_goal_ms"] = 1000.0;
		State.counters["welcome_extra_mb"] = ExtraMb;
		State.counters["welcome_extra_goal_mb"] = 50.0;
		// None of the crowd is the host's beyond the first of them: a member lists as many as its peers.
		if (Bob.Listed != FMath::Min(Machines, UVornicCollabManager::MaxPeers))
		{
			State.SkipWithError("the newcomer was not welcomed with the crowd listed");
			return;
		}
	}
}
BENCHMARK(BM_LongWelcome)->ArgName("filled")->DenseRange(0, 3)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

namespace
{
	// A viewer joining the crowd's room by its launch ticket, whose host is account 42: a guest, a
	// newcomer or the room's host (whose token a relay that checks tokens finds to be account 42's).
	FVornicCollabSceneTicket CrowdTicket(bool bHost, const TCHAR* Name, int64 UserId)
	{
		FVornicCollabSceneTicket Ticket = VornicRoomTests::LaunchTicket(bHost, UTF8_TO_TCHAR(CrowdRoom));
		Ticket.DisplayName = Name;
		Ticket.LobbyGuid = TEXT("crowd-lobby");
		Ticket.UserId = UserId;
		Ticket.HostUserId = HostAccount;
		return Ticket;
	}
}

// A host that comes after more machines than a room lists: "peers" plain machines (the crowd, in a
// process of its own, none of them naming the host's account) are in the room on the test relay (in
// another process; one that checks tokens with the web service's stand-in, or one that lists peers as
// they say), then the guest Ada, then the host, then the newcomer Bob: three viewers' room sessions
// by their tickets in this process, on one frame loop of 1/60 s on the real clock. Counters:
// "late_host_listed" (goal: 1), whether Ada and Bob both list the host and take it for the host;
// "late_host_ms", from the host's scene start to Ada's taking it for the host (the host's join on
// Ada's connection), and "newcomer_host_ms", from Bob's scene start to his (Bob's welcome) (goal:
// 1,000 each; -1 when it never came within 20 s).
static void BM_LateHost(benchmark::State& State)
{
	const int Peers = int(State.range(0));
	const bool bChecking = State.range(1) != 0;
	for (auto _ : State)
	{
		FTestWorld Engine;
		FPlatformTime::DisableManualClock();
		VornicTest::FWebServiceStandIn Service;
		Service.AddAccount("host-token", "u-42", "Host", "host@example.com", HostAccount);
		// Only the viewers learn of the others: the crowd's own welcomes would cost the relay alone.
		std::vector<std::string> RelayArgs = {"--told", "Ada", "--told", "Bob", "--told", "Host"};
		if (bChecking)
		{
			RelayArgs.insert(RelayArgs.end(), {"--token-service", Service.Origin()});
		}
		VornicTest::FVoiceMemberProcess Relay(VORNIC_TEST_RELAY_EXE, RelayArgs);
		const std::string Url = Relay.WaitForLine("ws://", 20.0);
		if (Url.empty())
		{
			State.SkipWithError("the relay did not start");
			return;
		}
		// The crowd's first machine (its "host") is another account's: none of the crowd is this room's host.
		VornicTest::FVoiceMemberProcess Crowd(VORNIC_TEST_RELAY_CROWD_EXE, {Url, CrowdRoom, "--guests", std::to_string(Peers - 2), "--seconds", "0", "--host-uid", "7000"});
		if (Crowd.WaitForLine("ready", 600.0).empty())
		{
			State.SkipWithError(("the crowd did not join: " + Crowd.Output()).c_str());
			return;
		}
		const VornicRoomTests::FRelaySetting Setting(UTF8_TO_TCHAR(Url.c_str()));
		std::vector<std::unique_ptr<VornicRoomTests::FViewerMachine>> Machines;
		const auto Start = [&](const FVornicCollabSceneTicket& Ticket) -> VornicRoomTests::FViewerMachine& {
			Machines.push_back(std::make_unique<VornicRoomTests::FViewerMachine>(Engine.GetEngine(), int32(Machines.size()), Ticket));
			VornicRoomTests::FViewerMachine& Machine = *Machines.back();
			Machine.Session->OnWorldBeginPlay(*Machine.Machine.World);
			Machine.Machine.GameState->SceneStartDelegate.Broadcast();
			return Machine;
		};
		const auto RunUntil = [&Machines](const std::function<bool()>& Done, double Seconds) {
			return VornicTests::RunFramesUntil(Done,
				[&Machines] {
					GFrameCounter.fetch_add(1);
					FGameThreadQueue::RunFrame();
					FTSTicker::GetCoreTicker().Tick(float(BenchRelay::FRoomSessionMember::Interval));
					for (const std::unique_ptr<VornicRoomTests::FViewerMachine>& Machine : Machines)
					{
						Machine->Frame();
					}
					FGameThreadQueue::WaitForWork(BenchRelay::FRoomSessionMember::Interval);
				},
				Seconds);
		};
		// Seconds from Began until Guest takes the host for the room's host, -1 when not within 20 s.
		const auto SecondsToHost = [&RunUntil](const VornicRoomTests::FViewerMachine& Guest, const VornicRoomTests::FViewerMachine& Host, double Began) {
			const bool bTaken = RunUntil(
				[&] {
					const int32 HostId = Host.Session->MyPeerId;
					return HostId != -1 && Guest.Session->HostPeerId == HostId && Guest.Session->Peers.Contains(HostId);
				},
				20.0);
			return bTaken ? FPlatformTime::Seconds() - Began : -1.0;
		};

		const VornicRoomTests::FViewerMachine& Ada = Start(CrowdTicket(false, TEXT("Ada"), 7));
		if (!RunUntil([&Ada] { return Ada.Session->MyPeerId != -1; }, 60.0))
		{
			State.SkipWithError("the guest was not welcomed");
			return;
		}
		const double HostStarted = FPlatformTime::Seconds();
		const VornicRoomTests::FViewerMachine& Host = Start(CrowdTicket(true, TEXT("Host"), HostAccount));
		const double AdaSeconds = SecondsToHost(Ada, Host, HostStarted);
		const double BobStarted = FPlatformTime::Seconds();
		const VornicRoomTests::FViewerMachine& Bob = Start(CrowdTicket(false, TEXT("Bob"), 8));
		const double BobSeconds = SecondsToHost(Bob, Host, BobStarted);
		State.counters["peers"] = double(Peers);
		State.counters["checks_tokens"] = bChecking ? 1.0 : 0.0;
		State.counters["guest_listed"] = double(Ada.Session->NumPeers());
		State.counters["newcomer_listed"] = double(Bob.Session->NumPeers());
		State.counters["late_host_listed"] = AdaSeconds >= 0.0 && BobSeconds >= 0.0 ? 1.0 : 0.0;
		State.counters["late_host_ms"] = AdaSeconds >= 0.0 ? AdaSeconds * 1e3 : -1.0;
		State.counters["newcomer_host_ms"] = BobSeconds >= 0.0 ? BobSeconds * 1e3 : -1.0;
		State.counters["host_goal_ms"] = 1000.0;
		if (Host.Session->MyPeerId == -1 || Bob.Session->MyPeerId == -1)
		{
			State.SkipWithError("the host or the newcomer was not welcomed");
			return;
		}
	}
}
BENCHMARK(BM_LateHost)->ArgNames({"peers", "checks_tokens"})->ArgsProduct({{264, 1000}, {1, 0}})->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

namespace
{
	// A guest's hello that the readers refuse in one field, as the relay copies it into every welcome
	// and join: none (a plain hello), a number out of range, a control character in its name, a
	// name given twice in its avatar; then values the relay copies as they came that hold a stray
	// bracket or quote (4 to 9).
	const char* const PoisonedFields[] = {R"("name":"Eve","uid":31)", R"("name":"Eve","uid":1e999)", "\"name\":\"E\x01ve\",\"uid\":31",
		R"("name":"Eve","uid":31,"avatar":{"x":1,"x":2})", R"("name":"Eve","uid":1])", R"("name":"Eve","uid":1[)", R"("name":"Eve","uid":1{)",
		R"("name":"Eve","uid":1")", R"("name":N","uid":31)", R"("name":"Eve","avatar":a")"};

	std::string PoisonedHello(int64 Kind)
	{
		return "{\"t\":\"hello\",\"room\":\"" + std::string(CrowdRoom) + "\"," + PoisonedFields[Kind] + "}";
	}
}

// A newcomer to a room where a guest's hello holds a field the readers refuse ("hello" 1 to 3; 0: a
// plain hello) or a value with a stray bracket or quote that the relay copies as it came (4 to 9):
// the guest is in first, then the newcomer (a viewer's relay socket on frames of 1/60 s) says hello;
// then a second such guest comes. Counters: "newcomer_join_ms" and "admitted_ms", from the
// newcomer's connecting to its welcome listing the guest (goal: 1,000), "join_listed_ms", from the
// second guest's hello to its join at the newcomer (goal: 1,000). Fails unless both came.
static void BM_PoisonedHello(benchmark::State& State)
{
	const std::string Hello = PoisonedHello(State.range(0));
	for (auto _ : State)
	{
		VornicTest::FVoiceMemberProcess Relay(VORNIC_TEST_RELAY_EXE, {});
		const std::string Url = Relay.WaitForLine("ws://", 20.0);
		if (Url.empty())
		{
			State.SkipWithError("the relay did not start");
			return;
		}
		VornicTest::FWebSocketTestClient Eve(Url);
		Eve.Send(Hello);
		if (Eve.WaitFor("\"welcome\"", 20.0).empty())
		{
			State.SkipWithError("the guest was not welcomed");
			return;
		}
		FTestWorld Engine;
		FPlatformTime::DisableManualClock();
		FNewcomer Bob;
		const double JoinSeconds = Bob.Join(Url, 20.0);
		State.counters["hello"] = double(State.range(0));
		State.counters["newcomer_join_ms"] = JoinSeconds * 1e3;
		State.counters["newcomer_join_goal_ms"] = 1000.0;
		State.counters["admitted_ms"] = JoinSeconds * 1e3;
		State.counters["admitted_goal_ms"] = 1000.0;
		if (JoinSeconds < 0.0 || Bob.Listed != 1)
		{
			State.SkipWithError("the newcomer was not welcomed with the guest listed within 20 s");
			return;
		}
		const double Said = FPlatformTime::Seconds();
		VornicTest::FWebSocketTestClient Mallory(Url);
		Mallory.Send(Hello);
		Bob.RunUntil([&Bob] { return Bob.Joins > 0; }, 20.0);
		State.counters["join_listed_ms"] = (Bob.JoinedAt - Said) * 1e3;
		State.counters["join_listed_goal_ms"] = 1000.0;
		if (Bob.Joins == 0)
		{
			State.SkipWithError("the second guest's join did not reach the newcomer within 20 s");
			return;
		}
	}
}
BENCHMARK(BM_PoisonedHello)->ArgName("hello")->DenseRange(0, int(UE_ARRAY_COUNT(PoisonedFields)) - 1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A member beside ten guests whose hellos hold an avatar of "{}" by the million, 8 MiB in all, which
// the relay copies into its join to every machine: the crowd (the host and a quiet peer sending a
// frame of 1,000 bytes every 2 s, on the test relay in another process) is in first, then the
// member (a viewer's relay socket on frames of 1/60 s) says hello; 0.2 s after the crowd starts,
// the ten guests come together. Counters: "join_extra_mb", the most this process held in RAM above
// what it held before the guests came (goal: 50), and "quiet_lag_ms", the longest time from the
// quiet peer's sending of a frame to its handler (goal: 250), with "quiet_lag_from_arrival_ms"
// beside it from the frame's arrival on the member's socket. Fails unless the ten joins and every
// frame of the quiet peer reached the member.
static void BM_HeavyJoins(benchmark::State& State)
{
	constexpr int Joins = 10;
	for (auto _ : State)
	{
		VornicTest::FVoiceMemberProcess Relay(VORNIC_TEST_RELAY_EXE, {"--told", "Bob"});
		const std::string Url = Relay.WaitForLine("ws://", 20.0);
		if (Url.empty())
		{
			State.SkipWithError("the relay did not start");
			return;
		}
		VornicTest::FVoiceMemberProcess Crowd(VORNIC_TEST_RELAY_CROWD_EXE,
			{Url, CrowdRoom, "--guests", "0", "--seconds", "6", "--quiet-bytes", "1000", "--heavy-joins", std::to_string(Joins), "--heavy-join-at", "0.2"});
		if (Crowd.WaitForLine("ready", 60.0).empty())
		{
			State.SkipWithError(("the crowd did not join: " + Crowd.Output()).c_str());
			return;
		}
		FTestWorld Engine;
		FPlatformTime::DisableManualClock();
		FNewcomer Bob;
		if (Bob.Join(Url, 20.0) < 0.0)
		{
			State.SkipWithError("the member was not welcomed");
			return;
		}
		BenchMemory::ResetPeak();
		const double StartMb = BenchMemory::ResidentMegabytes();
		Crowd.Send("go");
		int64 SentHost = 0;
		int64 SentQuiet = 0;
		int64 SentGuests = 0;
		bool bSent = false;
		Bob.RunUntil(
			[&] {
				bSent = bSent || ReadSent(Crowd.WaitForLine("sent ", 0.0), SentHost, SentQuiet, SentGuests);
				return bSent && Bob.Joins >= Joins && Bob.QuietFrames >= SentQuiet;
			},
			90.0);
		State.counters["joins"] = double(Bob.Joins);
		State.counters["join_extra_mb"] = BenchMemory::PeakResidentMegabytes() - StartMb;
		State.counters["join_extra_goal_mb"] = 50.0;
		State.counters["quiet_lag_ms"] = Bob.QuietLag * 1e3;
		State.counters["quiet_lag_goal_ms"] = 250.0;
		State.counters["quiet_lag_from_arrival_ms"] = Bob.QuietLagFromArrival * 1e3;
		if (!bSent || Bob.Joins != Joins || Bob.QuietFrames != SentQuiet || SentQuiet == 0)
		{
			std::fprintf(stderr, "joins %d of %d, quiet frames %lld of %lld, extra %.1f MB, quiet lag %.1f ms\n", Bob.Joins, Joins, static_cast<long long>(Bob.QuietFrames),
				static_cast<long long>(SentQuiet), State.counters["join_extra_mb"].value, Bob.QuietLag * 1e3);
			State.SkipWithError("not every join and frame of the quiet peer reached the member");
			return;
		}
	}
}
BENCHMARK(BM_HeavyJoins)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
