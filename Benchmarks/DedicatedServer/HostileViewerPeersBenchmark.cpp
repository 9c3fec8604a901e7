// The viewer's own game beside peers that send what no viewer would, on the in-process loopback and
// the real clock. A server that opens 2,000 desktop characters on its joined viewer, all at once, as
// simulated proxies (arg 0) or as autonomous ones (arg 1), and as simulated proxies with the cap on
// what the server's actors hold here off (arg 2: every one of them is made): "viewer_fps", the viewer world's frames a
// second of its own tick time from the opens until the message sent after them is read and ten
// seconds have passed; "viewer_growth_mb", what the viewer holds then beyond what it held before;
// "next_message_s", from the opens to the viewer's reading of that message; "log_lines_per_s", the
// lines written meanwhile. Arg 3: the 2,000 simulated proxies stand apart, 500 units from each
// other on a square (none overlaps another, and each holds little, so that every one is made):
// "spread_characters_read_s", from the opens to the viewer's reading of the message after them. It fails unless the viewer read the message after the opens and kept its
// server. And three guests of a dedicated server each streaming search calls of 8 M null
// references (a new call whenever the server reads their link again) beside an honest player:
// "honest_update_ms", the longest the honest player waits for an update of its player state (the
// frames between the server's change and the viewer's copy of it). It fails unless every guest's
// calls were taken and the honest player got its updates.
#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Engine/World.h"
#include "GameFramework/PlayerState.h"
#include "GameNetDriver.h"
#include "HAL/PlatformTime.h"
#include "Misc/OutputDevice.h"
#include "NetBuffer.h"
#include "NetMessages.h"
#include "NetWireMessages.h"
#include "System/VornicGameInstance.h"
#include "Tests/NetTestSession.h"
#include "Tests/ScopedSetting.h"
#include "../Common/PrivateFolders.h"
#include "WorldTickClock.h"
#include "../Common/ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace
{
	using BenchMemory::ResidentMegabytes;
	using UE::Net::Private::EMsg;
	using UE::Net::Private::FNetWriter;

	// A dedicated server of the viewer's game with Clients viewers of their own.
	FNetTestSession::FOptions ViewerServerOptions(int32 Clients)
	{
		BenchFolders::UsePrivateFolders();
		FNetTestSession::FOptions Options;
		Options.Map = TEXT("/Game/Maps/BasicLevel");
		Options.NumClients = Clients;
		Options.bDedicatedServer = true;
		Options.ServerGameInstanceClass = UVornicGameInstance::StaticClass();
		Options.ClientGameInstanceClass = UVornicGameInstance::StaticClass();
		return Options;
	}

	FNetLink* LinkOf(UNetConnection* Connection)
	{
		UGameNetConnection* Game = Cast<UGameNetConnection>(Connection);
		return Game != nullptr ? Game->Link.Get() : nullptr;
	}

	// Every line written to the log.
	struct FLogLineCount : public FOutputDevice
	{
		FLogLineCount() { GLog->AddOutputDevice(this); }
		~FLogLineCount() override { GLog->RemoveOutputDevice(this); }
		void Serialize(const TCHAR*, ELogVerbosity::Type, const FName&) override { ++Lines; }
		int64 Lines = 0;
	};

	void BM_ViewerBesideOpenedCharacters(benchmark::State& State)
	{
		const bool bAutonomous = State.range(0) == 1;
		const bool bApart = State.range(0) == 3;
		const TUniquePtr<VornicTests::FScopedSetting> Uncapped =
			State.range(0) == 2 ? MakeUnique<VornicTests::FScopedSetting>(TEXT("/Script/Net.GameNetDriver"), TEXT("MaxServerActorBytes"), TEXT("0")) : nullptr;
		constexpr int32 Characters = 2000;
		FNetTestSession Session(ViewerServerOptions(1));
		if (Session.GetServerWorld() == nullptr || !Session.ConnectClient(0, TEXT("?Name=Viewer")))
		{
			State.SkipWithError("The viewer did not join");
			return;
		}
		Session.TickFrames(30);
		UGameNetDriver* Viewer = Session.GetClientNetDriver(0);
		FNetLink* ToViewer = LinkOf(Session.GetServerNetDriver()->ClientConnections[0]);
		double Fps = 0.0;
		double Growth = 0.0;
		double NextMessage = 0.0;
		double LinesPerSecond = 0.0;
		int64 Sent = 0;
		for (auto _ : State)
		{
			FPlatformTime::DisableManualClock();
			const double Before = ResidentMegabytes();
			constexpr uint32 FirstGuid = 0x30000000;
			for (int32 Index = 0; Index < Characters; ++Index)
			{
				constexpr int32 Side = 45;
				const FVector At = bApart ? FVector(500.0 * (Index % Side), 500.0 * (Index / Side), 0.0) : FVector::ZeroVector;
				const FNetWriter Open = NetWireMessages::OpenActor(FirstGuid + uint32(Index), AVornicDesktopCharacter::StaticClass()->GetPathName(),
					bAutonomous ? ROLE_AutonomousProxy : ROLE_SimulatedProxy, At);
				Sent += Open.Num();
				ToViewer->Send(Open.GetBytes(), true);
			}
			const uint32 NextGuid = FirstGuid + Characters;
			ToViewer->Send(NetWireMessages::OpenActor(NextGuid, AActor::StaticClass()->GetPathName()).GetBytes(), true);
			BenchTicks::FWorldTickClock Clock(Session.GetClientWorld(0));
			Clock.bCounting = true;
			FLogLineCount Log;
			const auto Start = std::chrono::steady_clock::now();
			const auto Elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count(); };
			NextMessage = 0.0;
			while (Elapsed() < 600.0 && (NextMessage == 0.0 || Elapsed() < 10.0))
			{
				Session.Tick(1.0f / 60.0f);
				if (NextMessage == 0.0 && Viewer->GetObjectFromNetGUID(NextGuid) != nullptr)
				{
					NextMessage = Elapsed();
				}
			}
			const double Window = Elapsed();
			LinesPerSecond = double(Log.Lines) / Window;
			Fps = Clock.Wall > 0.0 ? double(Clock.Ticks) / Clock.Wall : 0.0;
			Growth = ResidentMegabytes() - Before;
			FPlatformTime::EnableManualClock();
			int32 Made = 0;
			for (int32 Index = 0; Index < Characters; ++Index)
			{
				Made += Viewer->GetObjectFromNetGUID(FirstGuid + uint32(Index)) != nullptr ? 1 : 0;
			}
			if (bApart && Made != Characters)
			{
				State.SkipWithError(("Characters standing apart were not all made: " + std::to_string(Made)).c_str());
				return;
			}
			if (NextMessage == 0.0 || !Viewer->ConnectionError.IsEmpty())
			{
				// What the viewer managed meanwhile goes with the failure.
				const std::string Figures = " (viewer_fps " + std::to_string(Fps) + ", viewer_growth_mb " + std::to_string(Growth) + ", log_lines_per_s " +
					std::to_string(LinesPerSecond) + " over " + std::to_string(Window) + " s)";
				State.SkipWithError(("The viewer did not read the message after the opens, or lost its server" + Figures).c_str());
				return;
			}
		}
		State.counters["opens_kb"] = double(Sent) / 1024.0;
		State.counters["viewer_fps"] = Fps;
		State.counters["viewer_growth_mb"] = Growth;
		State.counters["next_message_s"] = NextMessage;
		State.counters["log_lines_per_s"] = LinesPerSecond;
		if (bApart)
		{
			State.counters["spread_characters_read_s"] = NextMessage;
		}
	}

	// The server's end of a guest's link: whenever the server reads it, the guest has one more call
	// ready behind what it sent itself.
	class FStreamingGuestLink final : public FNetLink
	{
	public:
		FStreamingGuestLink(TUniquePtr<FNetLink> InInner, TArray<uint8> InCall) : Inner(MoveTemp(InInner)), Call(MoveTemp(InCall)) {}
		void Send(const TArray<uint8>& Message, bool bReliable) override { Inner->Send(Message, bReliable); }
		bool Receive(FNetInbox& Out) override
		{
			const bool bOpen = Inner->Receive(Out);
			if (bStreaming && bOpen)
			{
				Out.Add(Call.GetData(), Call.Num());
				++Fed;
			}
			return bOpen;
		}
		void Flush() override { Inner->Flush(); }
		void Close() override { Inner->Close(); }
		bool IsOpen() const override { return Inner->IsOpen(); }
		FString GetRemoteAddress() const override { return Inner->GetRemoteAddress(); }
		bool bStreaming = false;
		int64 Fed = 0;

	private:
		TUniquePtr<FNetLink> Inner;
		TArray<uint8> Call;
	};

	// The client's end of a link that keeps what its viewer sends.
	class FCapturingLink final : public FNetLink
	{
	public:
		explicit FCapturingLink(FNetLink& InInner) : Inner(InInner) {}
		void Send(const TArray<uint8>& Message, bool bReliable) override
		{
			Last = Message;
			Inner.Send(Message, bReliable);
		}
		bool Receive(FNetInbox& Out) override { return Inner.Receive(Out); }
		void Close() override {}
		bool IsOpen() const override { return Inner.IsOpen(); }
		TArray<uint8> Last;

	private:
		FNetLink& Inner;
	};

	// A guest's search call of Nulls null references, as its own viewer writes the call's head.
	TArray<uint8> NullSearchCall(UGameNetDriver* GuestDriver, AVornicController* Guest, int32 Nulls)
	{
		UGameNetConnection* Server = Cast<UGameNetConnection>(GuestDriver->ServerConnection);
		TUniquePtr<FNetLink> Own = MoveTemp(Server->Link);
		FCapturingLink* Capture = new FCapturingLink(*Own);
		Server->Link.Reset(Capture);
		Guest->GetGlobalRpcCaller()->Server_SearchVisiblity({nullptr}, true);
		TArray<uint8> Head = MoveTemp(Capture->Last);
		Server->Link = MoveTemp(Own);
		// The written call ends with its list (a count of one and a null) and the flag.
		constexpr int32 Tail = 4 + 1 + 1;
		if (Head.Num() <= Tail)
		{
			return {};
		}
		Head.SetNum(Head.Num() - Tail);
		FNetWriter Call;
		Call.Append(Head);
		Call.WriteU32(uint32(Nulls));
		Call.GetBytes().AddZeroed(Nulls);
		Call.WriteBool(true);
		return MoveTemp(Call.GetBytes());
	}

	void BM_HonestPlayerBesideCallingGuests(benchmark::State& State)
	{
		const int32 Guests = int32(State.range(0));
		constexpr int32 Nulls = 8 * 1024 * 1024;
		constexpr double Seconds = 10.0;
		FNetTestSession Session(ViewerServerOptions(Guests + 1));
		const int32 Honest = Guests;
		for (int32 Index = 0; Index <= Guests; ++Index)
		{
			if (Session.GetServerWorld() == nullptr || !Session.ConnectClient(Index, Index == Honest ? TEXT("?Name=Honest") : TEXT("?Name=Guest")))
			{
				State.SkipWithError("A player could not join");
				return;
			}
		}
		Session.TickFrames(30);
		APlayerState* OnServer = Session.GetServerControllerOf(Honest)->PlayerState;
		APlayerController* HonestViewer = Session.GetClientController(Honest);
		TArray<FStreamingGuestLink*> Streams;
		for (int32 Index = 0; Index < Guests; ++Index)
		{
			AVornicController* Guest = Cast<AVornicController>(Session.GetClientController(Index));
			UGameNetConnection* FromGuest = Guest ? Cast<UGameNetConnection>(Session.GetServerControllerOf(Index)->GetNetConnection()) : nullptr;
			TArray<uint8> Call = Guest && Guest->GetGlobalRpcCaller() ? NullSearchCall(Session.GetClientNetDriver(Index), Guest, Nulls) : TArray<uint8>();
			if (FromGuest == nullptr || Call.IsEmpty())
			{
				State.SkipWithError("A guest has no relay to call");
				return;
			}
			FStreamingGuestLink* Stream = new FStreamingGuestLink(MoveTemp(FromGuest->Link), MoveTemp(Call));
			FromGuest->Link.Reset(Stream);
			Streams.Add(Stream);
		}
		if (OnServer == nullptr || HonestViewer == nullptr)
		{
			State.SkipWithError("The honest player has no player state");
			return;
		}
		double Longest = 0.0;
		int32 Updates = 0;
		for (auto _ : State)
		{
			FPlatformTime::DisableManualClock();
			for (FStreamingGuestLink* Stream : Streams)
			{
				Stream->bStreaming = true;
			}
			float Value = OnServer->GetScore();
			bool bWaiting = false;
			double Waited = 0.0;
			const auto End = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
			while (std::chrono::steady_clock::now() < End)
			{
				if (!bWaiting)
				{
					OnServer->SetScore(Value += 1.0f);
					OnServer->ForceNetUpdate();
					Waited = 0.0;
					bWaiting = true;
				}
				const auto Frame = std::chrono::steady_clock::now();
				Session.Tick(1.0f / 60.0f);
				Waited += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Frame).count();
				const APlayerState* Seen = HonestViewer->PlayerState;
				if (Seen != nullptr && Seen->GetScore() == Value)
				{
					Longest = FMath::Max(Longest, Waited);
					++Updates;
					bWaiting = false;
				}
			}
			if (bWaiting)
			{
				Longest = FMath::Max(Longest, Waited);
			}
			for (FStreamingGuestLink* Stream : Streams)
			{
				Stream->bStreaming = false;
			}
			FPlatformTime::EnableManualClock();
		}
		int64 Fewest = MAX_int64;
		for (const FStreamingGuestLink* Stream : Streams)
		{
			Fewest = FMath::Min(Fewest, Stream->Fed);
		}
		if (Updates == 0 || Fewest < 3 || Session.GetServerNetDriver()->ClientConnections.Num() != Guests + 1)
		{
			const std::string Figures = " (honest_update_ms " + std::to_string(Longest) + ", updates " + std::to_string(Updates) + ", calls taken " + std::to_string(Fewest) + ")";
			State.SkipWithError(("The honest player got no update, a guest's calls were not taken, or a player lost its connection" + Figures).c_str());
			return;
		}
		State.counters["guests"] = Guests;
		State.counters["calls_taken_per_guest"] = double(Fewest);
		State.counters["updates"] = Updates;
		State.counters["honest_update_ms"] = Longest;
	}
}

BENCHMARK(BM_ViewerBesideOpenedCharacters)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HonestPlayerBesideCallingGuests)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1);
