// A TCP dedicated server of the viewer that admits only players whose account the web service (its
// stand-in, answering in 20 ms) confirms, beside a flood of Hellos that name accounts and close at
// once: 620 a second from one address (arg 0), 1,000 a second from fresh addresses (arg 1); or of
// guests whose Joins name none, each staying until the server refuses it (arg 2, 1,000 a second from
// fresh addresses). Five
// signed-in players come, one every three seconds from addresses of their own, and join as a viewer
// does (BenchJoiners::FRawViewerJoiner): "confirmed_joined_share", those joined within 5 s of their
// arrival; "slowest_join_s", the longest any of them took; "server_log_mb_per_min", what the server
// wrote to its log (each line as its log file writes it) over the flood. Each run fails unless the
// flood opened its connections at its rate (and its Joins were refused) and every player came.
#include "Admission/RawViewerJoiner.h"
#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "HAL/PlatformTime.h"
#include "IpNetDriver.h"
#include "Misc/OutputDevice.h"
#include "RawPeer.h"
#include "Rest/VornicRestAPI.h"
#include "System/VornicGameInstance.h"
#include "Tests/NetTestSession.h"
#include "Tests/ScopedSetting.h"
#include "WebServiceStandIn.h"
#include "../Common/PrivateFolders.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace
{
	using FFloodClock = BenchJoiners::FJoinerClock;

	// The bytes of every line written to the log, formatted as the log file writes them.
	struct FLogBytes : public FOutputDevice
	{
		FLogBytes() { GLog->AddOutputDevice(this); }
		~FLogBytes() override { GLog->RemoveOutputDevice(this); }
		void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category) override
		{
			const FString Line = FormatLogLine(Verbosity, Category, Message, true);
			Bytes += FTCHARToUTF8(*Line, Line.Len()).Length() + 1;
		}
		int64 Bytes = 0;
	};

	std::string FloodAddress(int32 Serial)
	{
		return "127." + std::to_string(50 + Serial / 62500) + "." + std::to_string(Serial / 250 % 250) + "." + std::to_string(Serial % 250 + 1);
	}

	// Hellos naming accounts whose connections close as soon as the Hello is out; or (bJoins) Hellos
	// and Joins that name none, whose connections stay until the server closes them.
	struct FHelloFlood
	{
		int Port = 0;
		bool bRotating = false;
		bool bJoins = false;
		int32 Opened = 0;
		// Connections the server closed (bJoins: refused) before they went.
		int32 Closed = 0;
		std::deque<std::unique_ptr<NetRawPeer::FRawPeer>> Sending;

		void Pump(double Seconds, double Rate)
		{
			while (Opened < int32(Seconds * Rate))
			{
				const int32 Serial = Opened++;
				auto Peer = std::make_unique<NetRawPeer::FRawPeer>();
				Peer->Connect(Port, bRotating ? FloodAddress(Serial).c_str() : "127.0.0.77");
				const FString Id = bJoins ? FString() : FString::Printf(TEXT("flood-%d"), Serial);
				Peer->QueueFrame(NetRawPeer::ShowingHelloMessage({TEXT("Name=Flood")}, FString(), Id, Id.IsEmpty() ? FString() : TEXT("tok-") + Id));
				if (bJoins)
				{
					Peer->QueueFrame(NetRawPeer::JoinMessage());
				}
				Sending.push_back(std::move(Peer));
			}
			for (std::unique_ptr<NetRawPeer::FRawPeer>& Peer : Sending)
			{
				Peer->Pump();
				if ((!bJoins && Peer->Unsent() == 0) || Peer->IsClosed())
				{
					Closed += Peer->IsClosed() ? 1 : 0;
					Peer.reset();
				}
			}
			while (!Sending.empty() && !Sending.front())
			{
				Sending.pop_front();
			}
		}
	};

	void BM_ConfirmedJoinBesideAbandonedChecks(benchmark::State& State)
	{
		BenchFolders::UsePrivateFolders();
		const bool bRotating = State.range(0) >= 1;
		const bool bJoins = State.range(0) == 2;
		const double Rate = bRotating ? 1000.0 : 620.0;
		State.SetLabel(bJoins ? "1000/s Joins naming no account from fresh addresses" : bRotating ? "1000/s from fresh addresses" : "620/s from one address");
		constexpr int32 Players = 5;
		constexpr double FirstArrival = 2.0;
		constexpr double Spacing = 3.0;

		VornicTest::FWebServiceStandIn Web;
		Web.SetAnswerDelayMilliseconds(20);
		for (int32 Index = 0; Index < Players; ++Index)
		{
			const std::string Id = "player-" + std::to_string(Index);
			Web.AddAccount("tok-" + Id, Id, Id, Id + "@example.com", 100 + Index);
		}
		FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Web.Origin().c_str()));
		const VornicTests::FScopedSetting OnlyConfirmed(TEXT("/Script/VornicRIZiziri.VornicViewerGameMode"), TEXT("bAdmitOnlyConfirmedAccounts"), TEXT("True"),
			&GGameIni);
		FNetTestSession::FOptions Options;
		Options.Map = TEXT("/Game/Maps/BasicLevel");
		Options.NumClients = 0;
		Options.bDedicatedServer = true;
		Options.ServerGameInstanceClass = UVornicGameInstance::StaticClass();
		Options.DriverClass = UIpNetDriver::StaticClass();
		Options.Port = 0;
		Options.ListenOptions = TEXT("bindaddr=127.0.0.1");
		FNetTestSession Session(Options);
		UIpNetDriver* Driver = Cast<UIpNetDriver>(Session.GetServerNetDriver());
		const AGameModeBase* GameMode = Session.GetServerWorld() ? Session.GetServerWorld()->GetAuthGameMode() : nullptr;
		if (Driver == nullptr || GameMode == nullptr || !GameMode->AdmitsOnlyConfirmedAccounts())
		{
			FVornicRestAPI::Get().SetServerHostURL(FString());
			State.SkipWithError("The server did not start, or does not admit only confirmed accounts");
			return;
		}
		double JoinedShare = 0.0;
		double Slowest = 0.0;
		double LogMbPerMinute = 0.0;
		int32 Flooded = 0;
		for (auto _ : State)
		{
			FPlatformTime::DisableManualClock();
			FHelloFlood Flood;
			Flood.Port = Driver->GetListenPort();
			Flood.bRotating = bRotating;
			Flood.bJoins = bJoins;
			std::vector<BenchJoiners::FRawViewerJoiner> Joiners(static_cast<size_t>(Players));
			for (int32 Index = 0; Index < Players; ++Index)
			{
				BenchJoiners::FRawViewerJoiner& Joiner = Joiners[size_t(Index)];
				Joiner.Port = Flood.Port;
				Joiner.From = "127.60.0." + std::to_string(Index + 1);
				Joiner.Id = FString::Printf(TEXT("player-%d"), Index);
				Joiner.Token = TEXT("tok-") + Joiner.Id;
			}
			FLogBytes Log;
			const auto Start = FFloodClock::now();
			const auto Elapsed = [&] { return std::chrono::duration<double>(FFloodClock::now() - Start).count(); };
			int32 Arrived = 0;
			double Seconds = 0.0;
			for (;;)
			{
				Seconds = Elapsed();
				Flood.Pump(Seconds, Rate);
				while (Arrived < Players && Seconds >= FirstArrival + Spacing * Arrived)
				{
					Joiners[size_t(Arrived++)].Arrive(FFloodClock::now());
				}
				bool bAllDone = Arrived == Players;
				for (int32 Index = 0; Index < Arrived; ++Index)
				{
					BenchJoiners::FRawViewerJoiner& Joiner = Joiners[size_t(Index)];
					const bool bPast = std::chrono::duration<double>(FFloodClock::now() - Joiner.ArrivedAt).count() > 30.0;
					if (!bPast)
					{
						Joiner.Step(FFloodClock::now());
					}
					bAllDone = bAllDone && (Joiner.IsDone() || bPast);
				}
				if (bAllDone)
				{
					break;
				}
				Session.Tick(0.001f);
			}
			Flooded = Flood.Opened;
			const bool bRefused = !bJoins || Flood.Closed >= int32(0.9 * Flood.Opened);
			int32 Joined = 0;
			Slowest = 0.0;
			for (const BenchJoiners::FRawViewerJoiner& Joiner : Joiners)
			{
				const double Took = Joiner.bJoined ? Joiner.SecondsToJoin() : 30.0;
				Slowest = FMath::Max(Slowest, Took);
				Joined += Joiner.bJoined && Took <= 5.0 ? 1 : 0;
			}
			JoinedShare = double(Joined) / double(Players);
			LogMbPerMinute = double(Log.Bytes) / (1024.0 * 1024.0) / Seconds * 60.0;
			FPlatformTime::EnableManualClock();
			if (Arrived != Players || Flooded < int32(0.9 * Seconds * Rate) || !bRefused)
			{
				FVornicRestAPI::Get().SetServerHostURL(FString());
				State.SkipWithError("The players or the flood did not run to their end");
				return;
			}
		}
		FVornicRestAPI::Get().SetServerHostURL(FString());
		State.counters["flood_hellos"] = Flooded;
		State.counters["confirmed_joined_share"] = JoinedShare;
		State.counters["slowest_join_s"] = Slowest;
		State.counters["server_log_mb_per_min"] = LogMbPerMinute;
	}
}

BENCHMARK(BM_ConfirmedJoinBesideAbandonedChecks)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);
