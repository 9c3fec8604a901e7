// Who gets into a TCP game server on 127.0.0.1 while 256 connections that said their Hello and
// never join hold its table (opening again when closed) and a churn of more of them arrives at 20,
// 100 or 1,000 new connections a second, from fresh addresses or from 512 addresses in turn.
// Honest joiners come once a second, each from an address of its own: 20 that name an account the
// server's check confirms in their Hello and Join ("ticketed_joined_share": those joined within 5 s
// of their first connection), and 20 guests that name none ("anonymous_joined_share": those joined
// within 30 s). Both load their map for a second once welcomed, and, told the server is busy, try
// again as the viewer does (after 1, 2, 4 and 8 s, with the proof the answer gave). The viewer rows
// run five engine clients, guests and signed-in players of a server that admits only confirmed
// accounts, beside the 1,000-a-second churn ("viewer_joined_share": those joined within 30 s).
// Two rows more run the churn from 512 addresses coming back with the proofs its busy answers gave,
// to measure the guests' share against a churn that pays for its round trips as they do
// ("churn_proof_share": its connections that showed one).
// What the guests met is counted: their tries ("guest_tries"), and the busy answers they were given
// before their Welcome ("guest_busy_at_hello": no place) and while they loaded
// ("guest_busy_while_loading": their place given to another). "longest_pass_ms" is the longest pass
// of the benchmark's own loop (its peers pumped and the server ticked once).
// Each run fails unless the hold filled the table, the churn opened its connections at its rate (a
// returning one showing a proof with at least half of them), every joiner came, and no pass of the
// loop took longer than a quarter of the server's HelloGraceSeconds (its sockets would then look
// silent to the server, and the row would measure the machine rather than the server).
// Apart, beside the same hold: one busy answer's proof shown again by 80 connections of its address,
// one after another, each kept open once welcomed ("proof_replays_welcomed"); it fails unless the
// answer carried a proof and every replay was answered. Apart again, with no hold: signed-in
// players beside a flood of Joins that name invented accounts a slow web service takes 20 s to
// refuse (BM_SlowHostileJoins says how).
#include "CoreMinimal.h"
#include "AdmissionBenchTypes.h"
#include "Admission/RawViewerJoiner.h"
#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "HAL/PlatformTime.h"
#include "IpNetDriver.h"
#include "JoiningAccountTestTypes.h"
#include "NetTestMaps.h"
#include "RawPeer.h"
#include "ServerChild.h"
#include "Tests/NetTestSession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

using namespace NetRawPeer;
using BenchJoiners::FRawViewerJoiner;

namespace
{
	using FAdmissionClock = BenchJoiners::FJoinerClock;

	// The token the server's check confirms for an account.
	FString AdmissionTicketOf(const FString& Id)
	{
		return TEXT("ticket-") + Id;
	}

	// Answers every account check the server's game mode holds, as the web service would at once.
	void AnswerAdmissionChecks()
	{
		TArray<FNetTestAccountClaim> Claims = MoveTemp(ANetTestAccountGameMode::Claims);
		ANetTestAccountGameMode::Claims.Reset();
		for (FNetTestAccountClaim& Claim : Claims)
		{
			Claim.Answer(Claim.Token == AdmissionTicketOf(Claim.Id) ? FUniqueNetIdRepl(Claim.Id) : FUniqueNetIdRepl());
		}
	}

	std::string AdmissionAddress(int32 Net, int32 Serial)
	{
		return "127." + std::to_string(Net + Serial / 62500) + "." + std::to_string(Serial / 250 % 250) + "." + std::to_string(Serial % 250 + 1);
	}

	// Connections that say their Hello and never join: a hold of a fixed number that opens again
	// what the server closes, and a churn that opens new ones at a rate and keeps each until the
	// server closes it (or for 30 s at most, so that the churn's own descriptors stay bounded). A
	// returning churn shows, from each address, the proof the last busy answer to it gave.
	struct FAdmissionAttack
	{
		struct FChurned
		{
			FAdmissionClock::time_point OpenedAt;
			std::string From;
			std::unique_ptr<FRawPeer> Peer;
		};
		int Port = 0;
		bool bReturning = false;
		std::vector<std::unique_ptr<FRawPeer>> Hold;
		std::deque<FChurned> Churn;
		TMap<FString, FString> Proofs;
		int32 HoldOpened = 0;
		int32 ChurnOpened = 0;
		// Connections opened showing a proof.
		int32 ShownProofs = 0;

		std::unique_ptr<FRawPeer> Open(const std::string& From)
		{
			std::unique_ptr<FRawPeer> Peer = std::make_unique<FRawPeer>();
			Peer->Connect(Port, From.c_str());
			const FString* Proof = bReturning ? Proofs.Find(FString(UTF8_TO_TCHAR(From.c_str()))) : nullptr;
			ShownProofs += Proof != nullptr ? 1 : 0;
			Peer->QueueFrame(ShowingHelloMessage({TEXT("Name=Held")}, Proof != nullptr ? *Proof : FString()));
			return Peer;
		}

		void FillHold(int32 Count)
		{
			for (int32 Index = 0; Index < Count; ++Index)
			{
				Hold.push_back(Open(AdmissionAddress(30, HoldOpened++ % Count)));
			}
		}

		int32 HoldWelcomed() const
		{
			return int32(std::count_if(Hold.begin(), Hold.end(), [](const std::unique_ptr<FRawPeer>& Peer) { return Peer->FindFrame(EWire::Welcome) != nullptr; }));
		}

		void Pump(FAdmissionClock::time_point Now, double ChurnSeconds, double Rate, int32 ReusedAddresses)
		{
			for (std::unique_ptr<FRawPeer>& Peer : Hold)
			{
				Peer->Pump();
				if (Peer->IsClosed())
				{
					Peer = Open(AdmissionAddress(30, HoldOpened++ % int32(Hold.size())));
				}
			}
			while (ChurnOpened < int32(ChurnSeconds * Rate))
			{
				const int32 Serial = ChurnOpened++;
				const std::string From = AdmissionAddress(ReusedAddresses > 0 ? 35 : 50, ReusedAddresses > 0 ? Serial % ReusedAddresses : Serial);
				Churn.push_back({Now, From, Open(From)});
			}
			for (FChurned& Churned : Churn)
			{
				Churned.Peer->Pump();
				FString Proof;
				if (bReturning && Churned.Peer->Frames.Num() > 0 && IsBusyAnswer(Churned.Peer->Frames.Last(), Proof))
				{
					Proofs.Add(FString(UTF8_TO_TCHAR(Churned.From.c_str())), Proof);
				}
			}
			Churn.erase(std::remove_if(Churn.begin(), Churn.end(), [&](const FChurned& Entry) {
				return Entry.Peer->IsClosed() || Now - Entry.OpenedAt > std::chrono::seconds(30);
			}), Churn.end());
		}
	};

	struct FAdmissionCase
	{
		const char* Name;
		double ChurnPerSecond;
		// Addresses the churn comes from in turn; 0: a fresh one for each connection.
		int32 ReusedAddresses;
		// 0: raw joiners; else this many engine clients (guests, or signed-in players of a server
		// that admits only confirmed accounts).
		int32 Viewers;
		bool bSignedInViewers;
		bool bReturningChurn = false;
	};
	const FAdmissionCase AdmissionCases[] = {
		{"churn 20/s from fresh addresses", 20.0, 0, 0, false},
		{"churn 100/s from fresh addresses", 100.0, 0, 0, false},
		{"churn 1000/s from fresh addresses", 1000.0, 0, 0, false},
		{"churn 20/s from 512 addresses", 20.0, 512, 0, false},
		{"churn 100/s from 512 addresses", 100.0, 512, 0, false},
		{"churn 1000/s from 512 addresses", 1000.0, 512, 0, false},
		{"guest viewers, churn 1000/s from 512 addresses", 1000.0, 512, 5, false},
		{"signed-in viewers of a confirming server, churn 1000/s from 512 addresses", 1000.0, 512, 5, true},
		{"churn 100/s from 512 addresses that come back with their proofs", 100.0, 512, 0, false, true},
		{"churn 1000/s from 512 addresses that come back with their proofs", 1000.0, 512, 0, false, true},
	};
	constexpr int32 AdmissionHold = 256;
	constexpr int32 AdmissionJoiners = 20;
	// Seconds the churn runs before the first joiner comes.
	constexpr double AdmissionLeadSeconds = 2.0;
	// The longest a pass of the loop may take: a quarter of the server's HelloGraceSeconds (1 s by
	// default), past which a socket whose Hello waits in this process looks silent to the server.
	constexpr double AdmissionLongestPassSeconds = 0.25;

	void BM_ServerAdmission(benchmark::State& State)
	{
		const FAdmissionCase& Case = AdmissionCases[State.range(0)];
		State.SetLabel(Case.Name);
		ANetTestAccountGameMode::Claims.Reset();
		ANetTestAccountGameMode::bOnlyConfirmed = Case.bSignedInViewers;
		FNetTestSession::FOptions Options = TcpServerOptions(Case.Viewers);
		Options.Map = DescribeNetAccountMap();
		Options.ClientGameInstanceClass = Case.bSignedInViewers ? UAdmissionBenchSignedInInstance::StaticClass() : nullptr;
		FNetTestSession Session(Options);
		UIpNetDriver* Driver = Cast<UIpNetDriver>(Session.GetServerNetDriver());
		if (Driver == nullptr || Driver->GetConnectionCap() != AdmissionHold)
		{
			State.SkipWithError("The server did not start with its table");
			return;
		}
		double TicketedShare = 0.0;
		double AnonymousShare = 0.0;
		double ViewerShare = 0.0;
		double SlowestTicketed = 0.0;
		int32 Churned = 0;
		double ProofShare = 0.0;
		int32 GuestTries = 0;
		int32 GuestBusyAtHello = 0;
		int32 GuestBusyWhileLoading = 0;
		double LongestPass = 0.0;
		for (auto _ : State)
		{
			FPlatformTime::DisableManualClock();
			FAdmissionAttack Attack;
			Attack.Port = Driver->GetListenPort();
			Attack.bReturning = Case.bReturningChurn;
			Attack.FillHold(AdmissionHold);
			const auto FillBy = FAdmissionClock::now() + std::chrono::seconds(20);
			while (Attack.HoldWelcomed() < AdmissionHold && FAdmissionClock::now() < FillBy)
			{
				Attack.Pump(FAdmissionClock::now(), 0.0, 0.0, 0);
				Session.Tick(0.001f);
				AnswerAdmissionChecks();
			}
			if (Attack.HoldWelcomed() < AdmissionHold)
			{
				FPlatformTime::EnableManualClock();
				State.SkipWithError("The hold did not fill the table");
				return;
			}
			const bool bRaw = Case.Viewers == 0;
			const int32 Joiners = bRaw ? 2 * AdmissionJoiners : Case.Viewers;
			std::vector<FRawViewerJoiner> Raw(size_t(bRaw ? Joiners : 0));
			for (int32 Index = 0; Index < int32(Raw.size()); ++Index)
			{
				FRawViewerJoiner& Joiner = Raw[size_t(Index)];
				Joiner.Port = Attack.Port;
				Joiner.From = AdmissionAddress(60, Index);
				// Even ones show an account, odd ones are guests.
				Joiner.Id = Index % 2 == 0 ? FString::Printf(TEXT("joiner-%d"), Index) : FString();
				Joiner.Token = Joiner.Id.IsEmpty() ? FString() : AdmissionTicketOf(Joiner.Id);
			}
			std::vector<double> ViewerArrivals;
			const auto Start = FAdmissionClock::now();
			const auto Elapsed = [&](FAdmissionClock::time_point Now) { return std::chrono::duration<double>(Now - Start).count(); };
			int32 Arrived = 0;
			LongestPass = 0.0;
			double LastPass = 0.0;
			for (;;)
			{
				const auto Now = FAdmissionClock::now();
				const double Seconds = Elapsed(Now);
				LongestPass = FMath::Max(LongestPass, Seconds - LastPass);
				LastPass = Seconds;
				Attack.Pump(Now, Seconds, Case.ChurnPerSecond, Case.ReusedAddresses);
				// One of each kind a second (a viewer every two), the guests half a second behind.
				const double Spacing = bRaw ? 0.5 : 2.0;
				while (Arrived < Joiners && Seconds >= AdmissionLeadSeconds + Spacing * Arrived)
				{
					if (bRaw)
					{
						Raw[size_t(Arrived)].Arrive(Now);
					}
					else
					{
						Session.StartConnect(Arrived, TEXT("?Name=Viewer"));
						ViewerArrivals.push_back(Seconds);
					}
					++Arrived;
				}
				bool bAllDone = Arrived == Joiners;
				for (int32 Index = 0; Index < Arrived; ++Index)
				{
					const double Since = Seconds - (bRaw ? Elapsed(Raw[size_t(Index)].ArrivedAt) : ViewerArrivals[size_t(Index)]);
					if (bRaw)
					{
						FRawViewerJoiner& Joiner = Raw[size_t(Index)];
						if (Since <= 30.0)
						{
							Joiner.Step(Now);
						}
						bAllDone = bAllDone && (Joiner.IsDone() || Since > 30.0);
					}
					else
					{
						bAllDone = bAllDone && (Session.GetClientController(Index) != nullptr || Since > 30.0);
					}
				}
				if (bAllDone)
				{
					break;
				}
				Session.Tick(0.001f);
				AnswerAdmissionChecks();
			}
			const double ChurnSeconds = Elapsed(FAdmissionClock::now());
			Churned = Attack.ChurnOpened;
			int32 Ticketed = 0;
			int32 Anonymous = 0;
			int32 Viewers = 0;
			SlowestTicketed = 0.0;
			GuestTries = 0;
			GuestBusyAtHello = 0;
			GuestBusyWhileLoading = 0;
			for (int32 Index = 0; Index < int32(Raw.size()); ++Index)
			{
				const FRawViewerJoiner& Joiner = Raw[size_t(Index)];
				if (Index % 2 != 0)
				{
					GuestTries += Joiner.Tries;
					GuestBusyAtHello += Joiner.BusyBeforeWelcome;
					GuestBusyWhileLoading += Joiner.BusyWhileLoading;
				}
				if (!Joiner.bJoined)
				{
					continue;
				}
				if (Index % 2 == 0)
				{
					SlowestTicketed = FMath::Max(SlowestTicketed, Joiner.SecondsToJoin());
					Ticketed += Joiner.SecondsToJoin() <= 5.0 ? 1 : 0;
				}
				else
				{
					++Anonymous;
				}
			}
			for (int32 Index = 0; Index < Case.Viewers; ++Index)
			{
				Viewers += Session.GetClientController(Index) != nullptr ? 1 : 0;
			}
			FPlatformTime::EnableManualClock();
			if (Arrived != Joiners || Churned < int32(0.9 * ChurnSeconds * Case.ChurnPerSecond))
			{
				State.SkipWithError("The joiners or the churn did not run to their end");
				return;
			}
			ProofShare = Churned > 0 ? double(Attack.ShownProofs) / double(Churned) : 0.0;
			if (Case.bReturningChurn && ProofShare < 0.5)
			{
				State.SkipWithError("The churn did not come back with its proofs");
				return;
			}
			if (LongestPass > AdmissionLongestPassSeconds)
			{
				State.SkipWithError("A pass of the benchmark's loop took longer than the server's grace for a silent socket");
				return;
			}
			TicketedShare = double(Ticketed) / double(AdmissionJoiners);
			AnonymousShare = double(Anonymous) / double(AdmissionJoiners);
			ViewerShare = Case.Viewers > 0 ? double(Viewers) / double(Case.Viewers) : 0.0;
		}
		State.counters["churn_connections"] = Churned;
		State.counters["longest_pass_ms"] = 1000.0 * LongestPass;
		if (Case.bReturningChurn)
		{
			State.counters["churn_proof_share"] = ProofShare;
		}
		if (Case.Viewers == 0)
		{
			State.counters["ticketed_joined_share"] = TicketedShare;
			State.counters["anonymous_joined_share"] = AnonymousShare;
			State.counters["slowest_ticketed_s"] = SlowestTicketed;
			State.counters["guest_tries"] = GuestTries;
			State.counters["guest_busy_at_hello"] = GuestBusyAtHello;
			State.counters["guest_busy_while_loading"] = GuestBusyWhileLoading;
		}
		else
		{
			State.counters["viewer_joined_share"] = ViewerShare;
		}
		ANetTestAccountGameMode::bOnlyConfirmed = false;
	}
}

namespace
{
	void BM_ProofReplays(benchmark::State& State)
	{
		constexpr int32 Replays = 80;
		ANetTestAccountGameMode::Claims.Reset();
		FNetTestSession::FOptions Options = TcpServerOptions(0);
		Options.Map = DescribeNetAccountMap();
		FNetTestSession Session(Options);
		UIpNetDriver* Driver = Cast<UIpNetDriver>(Session.GetServerNetDriver());
		if (Driver == nullptr || Driver->GetConnectionCap() != AdmissionHold)
		{
			State.SkipWithError("The server did not start with its table");
			return;
		}
		int32 Welcomed = 0;
		for (auto _ : State)
		{
			FPlatformTime::DisableManualClock();
			FAdmissionAttack Attack;
			Attack.Port = Driver->GetListenPort();
			Attack.FillHold(AdmissionHold);
			// Ticks and pumps until Done holds (ten seconds at most).
			const auto PumpUntil = [&](TFunctionRef<bool()> Done) {
				const auto By = FAdmissionClock::now() + std::chrono::seconds(10);
				while (!Done() && FAdmissionClock::now() < By)
				{
					for (std::unique_ptr<FRawPeer>& Peer : Attack.Hold)
					{
						Peer->Pump();
					}
					Session.Tick(0.001f);
				}
				return Done();
			};
			const auto Answered = [](const std::unique_ptr<FRawPeer>& Peer) {
				FString Ignored;
				return Peer->FindFrame(EWire::Welcome) != nullptr || Peer->IsClosed() || (Peer->Frames.Num() > 0 && IsBusyAnswer(Peer->Frames.Last(), Ignored));
			};
			if (!PumpUntil([&] { return Attack.HoldWelcomed() == AdmissionHold; }))
			{
				FPlatformTime::EnableManualClock();
				State.SkipWithError("The hold did not fill the table");
				return;
			}
			const std::string From = AdmissionAddress(70, 0);
			std::unique_ptr<FRawPeer> First = Attack.Open(From);
			FString Proof;
			PumpUntil([&] { return First->Pump(), Answered(First); });
			if (First->Frames.Num() == 0 || !IsBusyAnswer(First->Frames.Last(), Proof) || Proof.IsEmpty())
			{
				FPlatformTime::EnableManualClock();
				State.SkipWithError("The first connection was not told the server is busy with a proof");
				return;
			}
			First.reset();
			std::vector<std::unique_ptr<FRawPeer>> Kept;
			Welcomed = 0;
			for (int32 Replay = 0; Replay < Replays; ++Replay)
			{
				std::unique_ptr<FRawPeer> Peer = std::make_unique<FRawPeer>();
				Peer->Connect(Attack.Port, From.c_str());
				Peer->QueueFrame(ShowingHelloMessage({TEXT("Name=Replay")}, Proof));
				if (!PumpUntil([&] { return Peer->Pump(), Answered(Peer); }))
				{
					FPlatformTime::EnableManualClock();
					State.SkipWithError("A replay was not answered");
					return;
				}
				if (Peer->FindFrame(EWire::Welcome) != nullptr)
				{
					++Welcomed;
					Kept.push_back(std::move(Peer));
				}
			}
			FPlatformTime::EnableManualClock();
		}
		State.counters["replays"] = Replays;
		State.counters["proof_replays_welcomed"] = Welcomed;
	}
}

namespace
{
	// A web service that confirms an account whose token it gave at once and takes RefusalSeconds
	// to refuse an invented one; a check the server cancels lets go at once.
	struct FSlowRefusingService
	{
		struct FHeld
		{
			FNetTestAccountClaim Claim;
			FAdmissionClock::time_point Due;
		};
		double RefusalSeconds = 20.0;
		std::deque<FHeld> Held;
		int32 InventedChecks = 0;

		void Answer(FAdmissionClock::time_point Now)
		{
			TArray<FNetTestAccountClaim> Claims = MoveTemp(ANetTestAccountGameMode::Claims);
			ANetTestAccountGameMode::Claims.Reset();
			for (FNetTestAccountClaim& Claim : Claims)
			{
				if (Claim.Token == AdmissionTicketOf(Claim.Id))
				{
					Claim.Answer(FUniqueNetIdRepl(Claim.Id));
					continue;
				}
				++InventedChecks;
				Held.push_back({Claim, Now + std::chrono::duration_cast<FAdmissionClock::duration>(std::chrono::duration<double>(RefusalSeconds))});
			}
			while (!Held.empty() && Held.front().Due <= Now)
			{
				Held.front().Claim.Answer(FUniqueNetIdRepl());
				Held.pop_front();
			}
		}
	};

	// Connections from a fresh address each, opened at a rate while the flood lasts: each says a Hello
	// that names no account and, once welcomed, a Join that names an invented one. Each is kept until
	// the server closes it (or 70 s, past every login deadline); told the server is busy, it gives up.
	struct FHostileJoins
	{
		struct FPeer
		{
			FAdmissionClock::time_point OpenedAt;
			std::unique_ptr<FRawPeer> Peer;
			int32 Serial = 0;
			bool bJoinSent = false;
			bool bToldBusy = false;
		};
		int Port = 0;
		std::deque<FPeer> Open;
		int32 Opened = 0;
		int32 ToldBusy = 0;

		void Pump(FAdmissionClock::time_point Now, double FloodSeconds, double Rate)
		{
			while (Opened < int32(FloodSeconds * Rate))
			{
				const int32 Serial = Opened++;
				FPeer Peer{Now, std::make_unique<FRawPeer>(), Serial};
				Peer.Peer->Connect(Port, AdmissionAddress(80, Serial).c_str());
				Peer.Peer->QueueFrame(ShowingHelloMessage({TEXT("Name=Hostile")}, FString()));
				Open.push_back(std::move(Peer));
			}
			for (FPeer& Peer : Open)
			{
				Peer.Peer->Pump();
				FString Proof;
				if (!Peer.bToldBusy && Peer.Peer->Frames.Num() > 0 && IsBusyAnswer(Peer.Peer->Frames.Last(), Proof))
				{
					Peer.bToldBusy = true;
					++ToldBusy;
				}
				if (!Peer.bJoinSent && Peer.Peer->FindFrame(EWire::Welcome) != nullptr)
				{
					UE::Net::Private::FNetWriter Join = KindMessage(EWire::Join);
					Join.WriteString(FString::Printf(TEXT("invented-%d"), Peer.Serial));
					Join.WriteString(TEXT("made-up"));
					Peer.Peer->QueueFrame(Join);
					Peer.bJoinSent = true;
				}
			}
			Open.erase(std::remove_if(Open.begin(), Open.end(), [&](const FPeer& Peer) {
				return Peer.Peer->IsClosed() || Now - Peer.OpenedAt > std::chrono::seconds(70);
			}), Open.end());
		}
	};

	// Signed-in players of a server that admits only confirmed accounts, beside a flood of Joins
	// that name invented accounts, with a web service that takes 20 s to refuse each: 5 or 50 new
	// connections a second from fresh addresses for 16 s. A player comes each second of the flood
	// and ten more in the 40 s after it, each a raw joiner that names its account in its Hello and
	// Join, loads its map for a second and tries again when told the server is busy; or (the viewer
	// row) five engine clients, one every three seconds of the flood, whose first Hello names no
	// account. "confirmed_joined_within_5s_share" counts the players that joined within 5 s of their
	// first connection. Each run fails unless the flood opened its connections at its rate, its
	// Joins' accounts were checked, and every player came.
	void BM_SlowHostileJoins(benchmark::State& State)
	{
		const double Rate = double(State.range(0));
		const bool bViewers = State.range(1) != 0;
		constexpr double FloodSeconds = 16.0;
		const int32 DuringFlood = bViewers ? 5 : 15;
		const int32 AfterFlood = bViewers ? 0 : 10;
		const double Spacing = bViewers ? 3.0 : 1.0;
		constexpr double AfterSpacing = 4.0;
		const int32 Players = DuringFlood + AfterFlood;
		State.SetLabel(std::string(bViewers ? "signed-in viewers, " : "") + "slow hostile Joins " + std::to_string(State.range(0)) + "/s from fresh addresses");
		ANetTestAccountGameMode::Claims.Reset();
		// A server of signed-in players: a Join whose account is refused is closed (it holds no
		// player's place as a guest).
		struct FOnlyConfirmed
		{
			FOnlyConfirmed() { ANetTestAccountGameMode::bOnlyConfirmed = true; }
			~FOnlyConfirmed() { ANetTestAccountGameMode::bOnlyConfirmed = false; }
		} OnlyConfirmed;
		FNetTestSession::FOptions Options = TcpServerOptions(bViewers ? Players : 0);
		Options.Map = DescribeNetAccountMap();
		Options.ClientGameInstanceClass = bViewers ? UAdmissionBenchSignedInInstance::StaticClass() : nullptr;
		FNetTestSession Session(Options);
		UIpNetDriver* Driver = Cast<UIpNetDriver>(Session.GetServerNetDriver());
		if (Driver == nullptr)
		{
			State.SkipWithError("The server did not start");
			return;
		}
		double WithinShare = 0.0;
		double JoinedShare = 0.0;
		double Slowest = 0.0;
		int32 Hostile = 0;
		int32 HostileBusy = 0;
		int32 Invented = 0;
		for (auto _ : State)
		{
			FPlatformTime::DisableManualClock();
			FSlowRefusingService Service;
			FHostileJoins Flood;
			Flood.Port = Driver->GetListenPort();
			std::vector<FRawViewerJoiner> Joiners(static_cast<size_t>(bViewers ? 0 : Players));
			std::vector<double> ArriveAt(static_cast<size_t>(Players));
			std::vector<double> JoinedAfter(static_cast<size_t>(Players), -1.0);
			for (int32 Index = 0; Index < Players; ++Index)
			{
				ArriveAt[size_t(Index)] = Index < DuringFlood ? 1.0 + Spacing * Index : FloodSeconds + AfterSpacing * (Index - DuringFlood);
				if (!bViewers)
				{
					FRawViewerJoiner& Joiner = Joiners[size_t(Index)];
					Joiner.Port = Flood.Port;
					Joiner.From = AdmissionAddress(90, Index);
					Joiner.Id = FString::Printf(TEXT("player-%d"), Index);
					Joiner.Token = AdmissionTicketOf(Joiner.Id);
				}
			}
			const auto Start = FAdmissionClock::now();
			int32 Arrived = 0;
			for (;;)
			{
				const auto Now = FAdmissionClock::now();
				const double Seconds = std::chrono::duration<double>(Now - Start).count();
				Flood.Pump(Now, FMath::Min(Seconds, FloodSeconds), Rate);
				while (Arrived < Players && Seconds >= ArriveAt[size_t(Arrived)])
				{
					if (bViewers)
					{
						Session.StartConnect(Arrived, TEXT("?Name=Viewer"));
					}
					else
					{
						Joiners[size_t(Arrived)].Arrive(Now);
					}
					++Arrived;
				}
				bool bAllDone = Arrived == Players && Seconds >= FloodSeconds;
				for (int32 Index = 0; Index < Arrived; ++Index)
				{
					const double Since = Seconds - ArriveAt[size_t(Index)];
					bool bDone = JoinedAfter[size_t(Index)] >= 0.0 || Since > 30.0;
					if (!bDone && bViewers && Session.GetClientController(Index) != nullptr)
					{
						JoinedAfter[size_t(Index)] = Since;
						bDone = true;
					}
					else if (!bDone && !bViewers)
					{
						FRawViewerJoiner& Joiner = Joiners[size_t(Index)];
						Joiner.Step(Now);
						if (Joiner.bJoined)
						{
							JoinedAfter[size_t(Index)] = Joiner.SecondsToJoin();
						}
						bDone = Joiner.IsDone();
					}
					bAllDone = bAllDone && bDone;
				}
				if (bAllDone)
				{
					break;
				}
				Session.Tick(0.001f);
				Service.Answer(Now);
			}
			int32 Within = 0;
			int32 Joined = 0;
			Slowest = 0.0;
			for (const double After : JoinedAfter)
			{
				if (After >= 0.0)
				{
					++Joined;
					Within += After <= 5.0 ? 1 : 0;
					Slowest = FMath::Max(Slowest, After);
				}
			}
			Hostile = Flood.Opened;
			HostileBusy = Flood.ToldBusy;
			Invented = Service.InventedChecks;
			FPlatformTime::EnableManualClock();
			if (Arrived != Players || Hostile < int32(0.9 * FloodSeconds * Rate) || Invented == 0)
			{
				State.SkipWithError("The players or the flood did not run to their end, or no invented account was checked");
				return;
			}
			WithinShare = double(Within) / double(Players);
			JoinedShare = double(Joined) / double(Players);
		}
		State.counters["confirmed_joined_within_5s_share"] = WithinShare;
		State.counters["confirmed_joined_share"] = JoinedShare;
		State.counters["slowest_confirmed_s"] = Slowest;
		State.counters["hostile_connections"] = Hostile;
		State.counters["hostile_told_busy"] = HostileBusy;
		State.counters["invented_accounts_checked"] = Invented;
	}
}

BENCHMARK(BM_ProofReplays)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ServerAdmission)->DenseRange(0, int(UE_ARRAY_COUNT(AdmissionCases)) - 1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SlowHostileJoins)->Args({5, 0})->Args({50, 0})->Args({50, 1})->Unit(benchmark::kMillisecond)->Iterations(1);
