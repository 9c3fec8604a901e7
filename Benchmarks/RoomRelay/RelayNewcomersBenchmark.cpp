// What a party that keeps opening connections costs the others at a member: a viewer's room session
// on the real clock (one game-thread frame every 1/60 s) through the in-process test relay.
//
// BM_NewcomersBesideAChurn: a relay that checks tokens and vouches for none of these machines; a
// churn of 20 connections a second for 30 s, each saying hello, sending one frame of 70 KB once
// welcomed and going 0.1 s later ("churn" 1; 0: no churn), or of 40 connections a second each
// sending 32 frames of 2 KB at once ("churn" 2); ten honest newcomers, one every 2 s from
// the tenth second on (once the churn has spent what all newcomers share), each sending one first
// frame of 20 KB or 60 KB ("frame_bytes") and staying. The member is the viewer's relay socket whose
// owner lists the relay's peers as the lobby and the room do, and does nothing else. Counter
// "newcomer_frames_kept": the honest first frames handed over (goal: 10 at 20 KB, 6 at 60 KB beside
// the first churn; 10 of each beside the second).
//
// BM_AHostBesideAnOverBudgetReconnectingGuest: the room's host (its account the member's ticket
// names) sends a line every 0.25 s stamped with its sending time, while a guest sends frames of
// 8 MB (rows of objects) 10 or 30 times a second ("frames_per_second"), on a new connection after
// every two, for 20 s: all but a few are past its connection's budget. The member is a viewer's
// room session. Counter "host_lag_ms": the longest time from a host line's sending to its hand-over
// to the session (goal: 250), with "host_lag_from_taken_ms" from its arrival on the member's socket. Both fail unless every machine was welcomed and its frames sent.
//
// BM_AHostBesideAGuestWhoseFramesAreRefusedOnceRead: as the one above, the guest on one connection,
// 10 frames a second, each naming "t" a second time at its end; also fails unless the member read
// every frame off its network.
#include "../Common/RelayMember.h"
#include "../Common/RoomSessionMember.h"

#include "Collab/VornicCollab.h"
#include "Collab/VornicRelayAccounts.h"
#include "Collab/VornicRelayIntake.h"
#include "Collab/VornicRelaySocket.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Managers/VornicCollabSceneSession.h"
#include "TestServers.h"
#include "WebServiceStandIn.h"
#include "WebSocketsModule.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
	const char* const NewcomersRoom = "newcomers-bench";

	std::string HelloOf(const char* Room, const char* Name, long long Uid)
	{
		return "{\"t\":\"hello\",\"room\":\"" + std::string(Room) + "\",\"name\":\"" + Name + "\",\"uid\":" + std::to_string(Uid) + "}";
	}

	// An event of a kind nobody handles, Bytes long before the relay stamps its sender.
	std::string MarkedFrame(const char* Mark, int Number, size_t Bytes)
	{
		std::string Text = "{\"t\":\"ev\",\"k\":\"bulk\",\"mark\":\"" + std::string(Mark) + "\",\"n\":" + std::to_string(Number) + ",\"pad\":\"";
		Text.append(Bytes > Text.size() + 2 ? Bytes - Text.size() - 2 : 0, 'x');
		return Text + "\"}";
	}

	// An event of a kind nobody handles, Bytes long before the relay stamps its sender, its body rows
	// of small objects as a scene tool sends them (a long text to scan).
	std::string RowsFrame(const char* Mark, size_t Bytes)
	{
		std::string Text = "{\"t\":\"ev\",\"k\":\"bulk\",\"mark\":\"" + std::string(Mark) + "\",\"rows\":[";
		Text.reserve(Bytes);
		for (int Row = 0; Text.size() + 160 < Bytes; ++Row)
		{
			Text += Row ? ",{" : "{";
			Text += "\"key\":\"0c6f29aa-41d2-4b7e-9a55-" + std::to_string(100000000000 + Row) + "\",\"at\":[" + std::to_string(Row % 89) + ".5,0.25," + std::to_string(Row % 17) + ".125],\"shown\":true}";
		}
		Text += "],\"pad\":\"";
		Text.append(Bytes > Text.size() + 2 ? Bytes - Text.size() - 2 : 0, 'x');
		return Text + "\"}";
	}

	// Whether a frame as handed over carries that mark (the relay's stamp and the head come first).
	bool Marked(const FString& Text, const TCHAR* Mark)
	{
		return Text.Left(96).Contains(FString::Printf(TEXT("\"mark\":\"%s\""), Mark));
	}

	// A connection to the relay welcomed into the room, its First frames sent right behind its hello
	// (the relay relays them once it has welcomed it, as a machine's that sends them as soon as it
	// is welcomed); null when it was not welcomed.
	std::unique_ptr<VornicTest::FWebSocketTestClient> Welcomed(const std::string& Url, const char* Room, const char* Name, long long Uid, const std::vector<std::string>& First = {})
	{
		auto Client = std::make_unique<VornicTest::FWebSocketTestClient>(Url);
		if (!Client->Connected())
		{
			return nullptr;
		}
		Client->Send(HelloOf(Room, Name, Uid));
		for (const std::string& Frame : First)
		{
			Client->Send(Frame);
		}
		return Client->WaitFor("\"welcome\"", 10.0).empty() ? nullptr : std::move(Client);
	}

	void SleepUntil(double Start, double At, const std::atomic<bool>& bStop)
	{
		while (!bStop && FPlatformTime::Seconds() - Start < At)
		{
			FPlatformProcess::Sleep(float(FMath::Min(0.005, At - (FPlatformTime::Seconds() - Start))));
		}
	}
}

namespace
{
	// A member that is the viewer's relay socket with an owner that lists the relay's peers to its
	// intake as the lobby and the room do (at its welcome, each join and each leave), and does
	// nothing else with what it is handed, so that each frame is paid as soon as its sender is listed.
	struct FListingMember
	{
		FListingMember()
		{
			Socket->OnMessage.BindLambda([this](const TSharedRef<FJsonObject>& Message) {
				const FString Type = VornicCollab::JsonString(Message, TEXT("t"), FString());
				const TArray<TSharedPtr<FJsonValue>>* Listed = nullptr;
				const TSharedPtr<FJsonObject>* Joined = nullptr;
				if (Type == TEXT("welcome"))
				{
					Id = VornicCollab::JsonWhole(Message, TEXT("id"), -1);
					Accounts.Reset();
					Peers.Reset();
					for (int32 I = 0; Message->TryGetArrayField(TEXT("peers"), Listed) && I < Listed->Num(); ++I)
					{
						const TSharedPtr<FJsonObject>* Object = nullptr;
						if ((*Listed)[I]->TryGetObject(Object))
						{
							Peers.Add(Accounts.ReadPeer(*Object));
						}
					}
				}
				else if (Type == TEXT("join") && Message->TryGetObjectField(TEXT("peer"), Joined))
				{
					Peers.Add(Accounts.ReadPeer(*Joined));
				}
				else if (Type == TEXT("leave"))
				{
					const int32 Gone = VornicCollab::JsonWhole(Message, TEXT("id"), -1);
					Peers.RemoveAll([Gone](const FVornicRelayPeer& Peer) { return Peer.Id == Gone; });
				}
				else
				{
					return;
				}
				Socket->Intake->SetSenders(Accounts.SendersOf(Peers, [](const FVornicRelayPeer& Peer) -> const FVornicRelayPeer& { return Peer; }, -1));
			});
		}

		void RunFrame()
		{
			GFrameCounter.fetch_add(1);
			FGameThreadQueue::RunFrame();
			FTSTicker::GetCoreTicker().Tick(float(BenchRelay::FRoomSessionMember::Interval));
		}

		const TSharedRef<FVornicRelaySocket, ESPMode::ThreadSafe> Socket = MakeShared<FVornicRelaySocket, ESPMode::ThreadSafe>(TEXT("member"));
		FVornicRelayAccounts Accounts;
		TArray<FVornicRelayPeer> Peers;
		int32 Id = -1;
	};
}

static void BM_NewcomersBesideAChurn(benchmark::State& State)
{
	const size_t FirstFrameBytes = size_t(State.range(0));
	const bool bChurn = State.range(1) != 0;
	const bool bSmallChurn = State.range(1) == 2;
	constexpr double ChurnSeconds = 30.0;
	const double ChurnPerSecond = bSmallChurn ? 40.0 : 20.0;
	const size_t ChurnFrameBytes = bSmallChurn ? 2000 : 70000;
	const int ChurnFrames = bSmallChurn ? 32 : 1;
	constexpr int Honest = 10;
	constexpr size_t PresenceBytes = 2000;
	for (auto _ : State)
	{
		FTestWorld Engine;
		// The budgets run on the real clock.
		FPlatformTime::DisableManualClock();
		VornicTest::FWebServiceStandIn Service;
		VornicTest::FWebSocketRelayServer::FOptions Options;
		Options.bKeepFrames = false;
		// The others get nothing of each other's frames: the member alone is measured.
		Options.DeafNames = {"churn", "honest"};
		Options.TokenService = Service.Origin();
		VornicTest::FWebSocketRelayServer Relay(Options);

		FListingMember Member;
		if (!BenchRelay::JoinRoom(Member.Socket, Relay.Url(), NewcomersRoom, [&Member] { return Member.Id >= 0; }))
		{
			State.SkipWithError("the member was not welcomed");
			return;
		}
		int32 HonestKept = 0;
		int32 ChurnKept = 0;
		Member.Socket->OnRawText.BindLambda([&HonestKept, &ChurnKept](const FString& Text) {
			HonestKept += Marked(Text, TEXT("honest")) ? 1 : 0;
			ChurnKept += Marked(Text, TEXT("churn")) ? 1 : 0;
			return false;
		});

		std::atomic<bool> bStop{false};
		std::atomic<int> ChurnSent{0};
		std::atomic<int> HonestSent{0};
		std::atomic<bool> bFailed{false};
		const double Start = FPlatformTime::Seconds();
		const std::string Url = Relay.Url();
		std::thread Churn([&] {
			// Each connection goes 0.1 s after its frame.
			std::deque<std::pair<double, std::unique_ptr<VornicTest::FWebSocketTestClient>>> Open;
			for (int Number = 0; bChurn && Number < int(ChurnSeconds * ChurnPerSecond) && !bStop; ++Number)
			{
				SleepUntil(Start, Number / ChurnPerSecond, bStop);
				while (!Open.empty() && Open.front().first <= FPlatformTime::Seconds())
				{
					Open.pop_front();
				}
				std::unique_ptr<VornicTest::FWebSocketTestClient> Connection =
					Welcomed(Url, NewcomersRoom, "churn", 5000 + Number, std::vector<std::string>(size_t(ChurnFrames), MarkedFrame("churn", Number, ChurnFrameBytes)));
				if (!Connection)
				{
					bFailed = true;
					return;
				}
				++ChurnSent;
				Open.emplace_back(FPlatformTime::Seconds() + 0.1, std::move(Connection));
			}
		});
		std::vector<std::unique_ptr<VornicTest::FWebSocketTestClient>> Stayed;
		std::thread Newcomers([&] {
			for (int Number = 0; Number < Honest && !bStop; ++Number)
			{
				SleepUntil(Start, 10.5 + 2.0 * Number, bStop);
				// Its presence first, as a viewer's first frames in a room, then its first frame of its own.
				std::unique_ptr<VornicTest::FWebSocketTestClient> Connection = Welcomed(Url, NewcomersRoom, "honest", 7000 + Number,
					{MarkedFrame("presence", 0, PresenceBytes), MarkedFrame("presence", 1, PresenceBytes), MarkedFrame("presence", 2, PresenceBytes),
						MarkedFrame("presence", 3, PresenceBytes), MarkedFrame("honest", Number, FirstFrameBytes)});
				if (!Connection)
				{
					bFailed = true;
					return;
				}
				++HonestSent;
				Stayed.push_back(std::move(Connection));
			}
		});

		// The member's frame loop until the newcomers' last frame has had a second to arrive, and
		// the churn is over.
		const double End = FMath::Max(bChurn ? ChurnSeconds : 0.0, 10.5 + 2.0 * (Honest - 1)) + 1.5;
		double NextFrame = Start;
		while (FPlatformTime::Seconds() - Start < End && !bFailed)
		{
			Member.RunFrame();
			BenchRelay::FRoomSessionMember::PaceFrom(NextFrame);
		}
		bStop = true;
		Churn.join();
		Newcomers.join();
		Member.Socket->OnRawText.Unbind();
		Member.Socket->Close();

		State.counters["frame_bytes"] = double(FirstFrameBytes);
		State.counters["churn"] = bChurn ? 1.0 : 0.0;
		State.counters["churn_sent"] = double(ChurnSent);
		State.counters["churn_kept"] = double(ChurnKept);
		State.counters["newcomers"] = double(HonestSent);
		State.counters["newcomer_frames_kept"] = double(HonestKept);
		State.counters["newcomer_frames_kept_goal"] = FirstFrameBytes <= 20000 || bSmallChurn ? 10.0 : 6.0;
		if (bFailed || HonestSent != Honest || (bChurn && ChurnSent < int(0.9 * ChurnSeconds * ChurnPerSecond)))
		{
			State.SkipWithError("a newcomer or the churn was not welcomed, or did not send its frames");
			return;
		}
	}
}
BENCHMARK(BM_NewcomersBesideAChurn)
	->ArgNames({"frame_bytes", "churn"})
	->ArgsProduct({{20000, 60000}, {1, 0, 2}})
	->Unit(benchmark::kSecond)
	->Iterations(1)
	->UseRealTime();

namespace
{
	// The host's lines beside a guest sending frames of 8 MB (rows of objects) FramesPerSecond times a
	// second for 20 s, on a new connection after every two (bReconnects) or on one, each frame naming
	// "t" a second time at its end (bRefusedOnceRead: the member refuses it once it has read it all).
	void HostBesideAGuest(benchmark::State& State, double GuestFramesPerSecond, bool bReconnects, bool bRefusedOnceRead)
	{
		constexpr double RunSeconds = 20.0;
		constexpr size_t GuestFrameBytes = 8000000;
		constexpr double HostLineSeconds = 0.25;
		constexpr long long HostAccount = 42;
		for (auto _ : State)
		{
			VornicTest::FWebSocketRelayServer::FOptions Options;
			Options.bKeepFrames = false;
			Options.DeafNames = {"Host", "Eve"};
			VornicTest::FWebSocketRelayServer Relay(Options);
			const std::string Url = Relay.Url();
			// The host is in the room first.
			std::unique_ptr<VornicTest::FWebSocketTestClient> Host = Welcomed(Url, NewcomersRoom, "Host", HostAccount);
			if (!Host)
			{
				State.SkipWithError("the host was not welcomed");
				return;
			}

			FTestWorld Engine;
			BenchRelay::FRoomSessionMember Member(Engine.GetEngine(), Url, UTF8_TO_TCHAR(NewcomersRoom), TEXT("newcomers-lobby"), HostAccount);
			UVornicCollabSceneSession* const Session = Member.Session;
			const TSharedPtr<FVornicRelaySocket, ESPMode::ThreadSafe> Socket = Member.Join([&] { return Session->MyPeerId != -1; });
			// The host claims the room once the member is in.
			if (Socket.IsValid())
			{
				Host->Send("{\"t\":\"ev\",\"k\":\"host\",\"on\":1}");
			}
			if (!Socket.IsValid() || !Member.Join([&] { return Session->HostPeerId != -1; }).IsValid())
			{
				State.SkipWithError("the member was not welcomed with the host listed");
				return;
			}
			int32 HostSeen = 0;
			double HostLag = 0.0;
			double HostLagFromTaken = 0.0;
			int32 GuestKept = 0;
			Socket->OnRawText.BindLambda([&, Session, Raw = Socket.Get()](const FString& Text) {
				if (Marked(Text, TEXT("host")))
				{
					++HostSeen;
					const int32 At = Text.Find(TEXT("\"at\":"));
					const double Now = FPlatformTime::Seconds();
					HostLag = FMath::Max(HostLag, At == INDEX_NONE ? 0.0 : Now - FCString::Atod(*Text + At + 5));
					const FVornicRelayFrame* Frame = Raw->GetHandedFrame();
					HostLagFromTaken = FMath::Max(HostLagFromTaken, Frame ? Now - Frame->TakenAt : 0.0);
				}
				GuestKept += Marked(Text, TEXT("guest")) ? 1 : 0;
				return Session->TakeHandedPose();
			});

			std::atomic<bool> bStop{false};
			std::atomic<bool> bFailed{false};
			std::atomic<int> HostSent{0};
			std::atomic<int> GuestSent{0};
			std::atomic<int> Connections{0};
			const auto ReadOffTheNetwork = [] { return FWebSocketsModule::GetTextBytesQueued() + FWebSocketsModule::GetTextBytesFiltered(); };
			const int64 ReadBefore = ReadOffTheNetwork();
			const int64 QueuedBefore = FWebSocketsModule::GetTextBytesQueued();
			const double Start = FPlatformTime::Seconds();
			std::thread Lines([&] {
				for (int Number = 0; Number * HostLineSeconds < RunSeconds && !bStop; ++Number)
				{
					SleepUntil(Start, Number * HostLineSeconds, bStop);
					char At[64];
					std::snprintf(At, sizeof(At), "%.6f", FPlatformTime::Seconds());
					Host->Send("{\"t\":\"ev\",\"k\":\"bulk\",\"mark\":\"host\",\"n\":" + std::to_string(Number) + ",\"at\":" + At + "}");
					++HostSent;
				}
			});
			std::thread Guest([&] {
				std::string Frame = RowsFrame("guest", GuestFrameBytes);
				if (bRefusedOnceRead)
				{
					// The same length, its last member a second "t".
					const std::string Again = ",\"t\":\"ev\"}";
					Frame.replace(Frame.size() - Again.size() - 1, Again.size() + 1, "\"" + Again);
				}
				// A connection goes a second after its last frame (its writes are its own thread's, and
				// closing at once would cut them short).
				std::deque<std::pair<double, std::unique_ptr<VornicTest::FWebSocketTestClient>>> Leaving;
				std::unique_ptr<VornicTest::FWebSocketTestClient> Connection;
				for (int Number = 0; Number / GuestFramesPerSecond < RunSeconds && !bStop; ++Number)
				{
					while (!Leaving.empty() && Leaving.front().first <= FPlatformTime::Seconds())
					{
						Leaving.pop_front();
					}
					if (Number == 0 || (bReconnects && Number % 2 == 0))
					{
						if (Connection)
						{
							Leaving.emplace_back(FPlatformTime::Seconds() + 1.0, std::move(Connection));
						}
						Connection = Welcomed(Url, NewcomersRoom, "Eve", 9);
						if (!Connection)
						{
							bFailed = true;
							return;
						}
						++Connections;
					}
					SleepUntil(Start, Number / GuestFramesPerSecond, bStop);
					Connection->Send(Frame);
					++GuestSent;
				}
				SleepUntil(Start, RunSeconds + 1.0, bStop);
			});

			double NextFrame = Start;
			while (FPlatformTime::Seconds() - Start < RunSeconds + 3.0 && !bFailed)
			{
				Member.RunFrame();
				BenchRelay::FRoomSessionMember::PaceFrom(NextFrame);
			}
			bStop = true;
			Lines.join();
			Guest.join();
			Socket->OnRawText.BindWeakLambda(Session, [Session](const FString&) { return Session->TakeHandedPose(); });

			State.counters["connections"] = double(Connections);
			State.counters["guest_frames_sent"] = double(GuestSent);
			State.counters["guest_frames_kept"] = double(GuestKept);
			State.counters["over_budget"] = double(Socket->Intake->NumOverBudget);
			State.counters["shed"] = double(Socket->Intake->NumShed);
			State.counters["member_read_mb"] = double(ReadOffTheNetwork() - ReadBefore) / 1e6;
			// Of what the member read, what it made into text for its intake to take (the rest its socket
			// refused by the frame's opening, unmade).
			State.counters["member_made_text_mb"] = double(FWebSocketsModule::GetTextBytesQueued() - QueuedBefore) / 1e6;
			State.counters["host_lines_sent"] = double(HostSent);
			State.counters["host_lines_lost"] = double(HostSent - HostSeen);
			State.counters["host_lag_ms"] = HostLag * 1e3;
			State.counters["host_lag_goal_ms"] = 250.0;
			State.counters["host_lag_from_taken_ms"] = HostLagFromTaken * 1e3;
			if (bFailed || Connections < (bReconnects ? 2 : 1) || HostSeen == 0 || GuestSent < int(0.9 * RunSeconds * GuestFramesPerSecond)
				|| (bRefusedOnceRead && ReadOffTheNetwork() - ReadBefore < int64(GuestSent) * int64(GuestFrameBytes)))
			{
				State.SkipWithError("the guest was not welcomed (again), or the host's lines or the guest's frames were not sent or not read off the member's network");
				return;
			}
		}
	}
}

static void BM_AHostBesideAnOverBudgetReconnectingGuest(benchmark::State& State)
{
	HostBesideAGuest(State, double(State.range(0)), true, false);
}
BENCHMARK(BM_AHostBesideAnOverBudgetReconnectingGuest)->ArgName("frames_per_second")->Arg(10)->Arg(30)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// As above, the guest on one connection sending 10 frames a second that each name "t" a second time
// at their end: the member refuses each once it has read it all.
static void BM_AHostBesideAGuestWhoseFramesAreRefusedOnceRead(benchmark::State& State)
{
	HostBesideAGuest(State, 10.0, false, true);
}
BENCHMARK(BM_AHostBesideAGuestWhoseFramesAreRefusedOnceRead)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
