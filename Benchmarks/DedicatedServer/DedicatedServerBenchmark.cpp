// A dedicated server of the viewer with 2, 8, 16 and 30 idle members: the viewer's game instance and
// game mode on the scene level, its members viewers of their own joined over the in-process loopback.
// Timed: the server world's ticks alone (its net driver's receiving and replicating included), on the
// wall clock and on the game thread's processor clock. A dedicated server runs on a machine of its
// own, so the timed ticks run back to back as they would there; the members' worlds, which share
// this process only for the benchmark, catch up every second between them, untimed, so that their
// memory does not stand in for the server's. "ms_per_tick" is the server's time a tick;
// "us_per_member" that time over the members; "us_per_member_among_clients" the same for server
// ticks taken in turn with every member's world's tick, as the in-process session runs them. Each
// run fails unless every member joined and every member's viewer holds every member's player state,
// before and after the timed ticks. Apart: one user asking the server for two million stroke
// segments, "segments_kept" and "rss_growth_mb" what the server keeps of them; it fails unless the
// server kept the user's allowance. And a guest choosing the room's written language as fast as its
// link goes, with tags of a million characters (0) and with the two tags the scene offers in turn
// (1): "multicast_bytes_per_s", what the server sends another member a second meanwhile; it fails
// unless the guest's last choice reaches that member afterwards.
#include "Characters/VornicController.h"
#include "Engine/Engine.h"
#include "Engine/GameEngine.h"
#include "Engine/World.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/PlayerState.h"
#include "GameNetDriver.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"
#include "System/VornicViewerGameMode.h"
#include "Tools/VornicDrawingManager.h"
#include "Tools/VornicNewStroke.h"
#include "Tests/NetTestSession.h"
#include "../Common/PairedTimes.h"
#include "../Common/PrivateFolders.h"
#include "WorldTickClock.h"
#include "../Common/ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
	using BenchMemory::ResidentMegabytes;

	using BenchPairs::ThreadSeconds;

	using BenchFolders::UsePrivateFolders;

	using FServerTickClock = BenchTicks::FWorldTickClock;

	void BM_DedicatedServerTick(benchmark::State& State)
	{
		UsePrivateFolders();
		const int32 Members = int32(State.range(0));
		FNetTestSession::FOptions Options;
		// The engine's game session admits 16 players unless the map's address raises the limit.
		Options.Map = FString::Printf(TEXT("/Game/Maps/BasicLevel?MaxPlayers=%d"), Members);
		Options.NumClients = Members;
		Options.bDedicatedServer = true;
		Options.ServerGameInstanceClass = UVornicGameInstance::StaticClass();
		Options.ClientGameInstanceClass = UVornicGameInstance::StaticClass();
		FNetTestSession Session(Options);
		UWorld* Server = Session.GetServerWorld();
		if (Server == nullptr || Server->GetNetMode() != NM_DedicatedServer)
		{
			State.SkipWithError("The dedicated server did not start");
			return;
		}
		for (int32 Index = 0; Index < Members; ++Index)
		{
			if (!Session.ConnectClient(Index, TEXT("?Name=Member")))
			{
				State.SkipWithError("A member could not join");
				return;
			}
		}
		// Every member's viewer knows every member.
		const auto EveryMemberKnown = [&] {
			for (int32 Index = 0; Index < Members; ++Index)
			{
				UWorld* Client = Session.GetClientWorld(Index);
				AGameStateBase* GameState = Client ? Client->GetGameState() : nullptr;
				if (GameState == nullptr || GameState->PlayerArray.Num() != Members)
				{
					return false;
				}
			}
			return true;
		};
		const bool bAllKnown = Session.TickUntil(EveryMemberKnown, 600);
		AGameStateBase* ServerState = Server->GetGameState();
		if (!bAllKnown || ServerState == nullptr || ServerState->PlayerArray.Num() != Members)
		{
			State.SkipWithError("Not every member's viewer holds every member");
			return;
		}
		// Idle: the joins' work is done before the ticks are timed.
		Session.TickFrames(120);
		FServerTickClock Clock(Server);
		Clock.bCounting = true;

		// The members' worlds catch up once a second of server ticks.
		constexpr int64 TicksPerCatchUp = 60;
		int64 SinceCatchUp = 0;
		for (auto _ : State)
		{
			const double Before = Clock.Wall;
			Session.TickServer();
			State.SetIterationTime(Clock.Wall - Before);
			if (++SinceCatchUp == TicksPerCatchUp)
			{
				SinceCatchUp = 0;
				Clock.bCounting = false;
				Session.Tick();
				Clock.bCounting = true;
			}
		}
		Clock.bCounting = false;
		if (Clock.Ticks != State.iterations())
		{
			State.SkipWithError("The server world did not tick once a frame");
			return;
		}
		const double Ticks = double(Clock.Ticks);
		const double Wall = Clock.Wall;
		const double Cpu = Clock.Cpu;

		// The same idle server, its ticks taken in turn with the members' worlds' ticks.
		Clock.Wall = 0.0;
		Clock.Cpu = 0.0;
		Clock.Ticks = 0;
		Clock.bCounting = true;
		constexpr int32 AmongClientsTicks = 120;
		Session.TickFrames(AmongClientsTicks);
		Clock.bCounting = false;
		if (Clock.Ticks != AmongClientsTicks || !EveryMemberKnown())
		{
			State.SkipWithError("The members' viewers lost a member, or the server did not tick once a frame");
			return;
		}
		State.counters["members"] = Members;
		State.counters["ms_per_tick"] = Wall / Ticks * 1e3;
		State.counters["cpu_ms_per_tick"] = Cpu / Ticks * 1e3;
		State.counters["us_per_member"] = Wall / Ticks * 1e6 / Members;
		State.counters["us_per_member_among_clients"] = Clock.Wall / double(AmongClientsTicks) * 1e6 / Members;
	}

	// One user's viewer asking the dedicated server for two million stroke segments, a new stroke
	// every hundred, as the server's calls of the drawing tool add them: what the server keeps and
	// the memory it takes.
	void BM_StrokesOfOneUser(benchmark::State& State)
	{
		UsePrivateFolders();
		const int32 Asked = int32(State.range(0));
		FNetTestSession::FOptions Options;
		Options.Map = TEXT("/Game/Maps/BasicLevel");
		Options.NumClients = 0;
		Options.bDedicatedServer = true;
		Options.ServerGameInstanceClass = UVornicGameInstance::StaticClass();
		FNetTestSession Session(Options);
		AVornicDrawingManager* Manager = AVornicDrawingManager::Get(Session.GetServerWorld());
		if (Manager == nullptr)
		{
			State.SkipWithError("The dedicated server has no drawing manager");
			return;
		}
		int32 Kept = 0;
		int32 Strokes = 0;
		double Growth = 0.0;
		for (auto _ : State)
		{
			const double Before = ResidentMegabytes();
			AVornicNewStroke* Stroke = nullptr;
			for (int32 Index = 0; Index < Asked; ++Index)
			{
				if (Index % 100 == 0)
				{
					AVornicNewStroke* Next = Manager->CreateNewStroke(FGuid::NewGuid(), 5, FColor::Red);
					Stroke = Next ? Next : Stroke;
					Strokes += Next ? 1 : 0;
				}
				Kept += Stroke && Stroke->AddSegment(FVector(Index, 0, 0), FVector(Index + 1, 0, 0)) ? 1 : 0;
			}
			Session.TickServer();
			Growth = ResidentMegabytes() - Before;
		}
		if (Kept != Manager->MaxSegmentsPerUser)
		{
			State.SkipWithError("The server did not keep the user's allowance of segments");
			return;
		}
		State.counters["asked"] = Asked;
		State.counters["segments_kept"] = Kept;
		State.counters["strokes_kept"] = Strokes;
		State.counters["rss_growth_mb"] = Growth;
	}

	// The server's end of one member's link: counts what the server sends that member.
	class FCountingLink final : public FNetLink
	{
	public:
		explicit FCountingLink(TUniquePtr<FNetLink> InInner) : Inner(MoveTemp(InInner)) {}
		void Send(const TArray<uint8>& Message, bool bReliable) override
		{
			Sent += Message.Num();
			Inner->Send(Message, bReliable);
		}
		bool Receive(FNetInbox& Out) override { return Inner->Receive(Out); }
		void Flush() override { Inner->Flush(); }
		int64 GetQueuedSendBytes() const override { return Inner->GetQueuedSendBytes(); }
		void DropUnsent() override { Inner->DropUnsent(); }
		void Close() override { Inner->Close(); }
		bool IsOpen() const override { return Inner->IsOpen(); }
		FString GetRemoteAddress() const override { return Inner->GetRemoteAddress(); }
		FString GetAddressGroup() const override { return Inner->GetAddressGroup(); }
		int64 Sent = 0;

	private:
		TUniquePtr<FNetLink> Inner;
	};

	// A guest of a dedicated server choosing the room's written language with every frame, for a
	// second of the engine clock: what the server sends another member meanwhile.
	void BM_GuestLanguageTags(benchmark::State& State)
	{
		UsePrivateFolders();
		const bool bOfferedTags = State.range(0) != 0;
		FNetTestSession::FOptions Options;
		Options.Map = TEXT("/Game/Maps/BasicLevel");
		Options.NumClients = 2;
		Options.bDedicatedServer = true;
		Options.ServerGameInstanceClass = UVornicGameInstance::StaticClass();
		Options.ClientGameInstanceClass = UVornicGameInstance::StaticClass();
		FNetTestSession Session(Options);
		UWorld* Server = Session.GetServerWorld();
		AVornicViewerGameState* Room = Server ? Server->GetGameState<AVornicViewerGameState>() : nullptr;
		if (Room == nullptr || !Session.ConnectClient(0, TEXT("?Name=Guest")) || !Session.ConnectClient(1, TEXT("?Name=Member")))
		{
			State.SkipWithError("The dedicated server did not start or a member could not join");
			return;
		}
		Room->SetSupportedWrittenLanguages({{TEXT("en-US"), TEXT("English")}, {TEXT("fr-FR"), TEXT("French")}});
		AVornicController* Guest = Cast<AVornicController>(Session.GetClientController(0));
		APlayerController* MemberOnServer = Session.GetServerControllerOf(1);
		UGameNetConnection* ToMember = MemberOnServer ? Cast<UGameNetConnection>(MemberOnServer->GetNetConnection()) : nullptr;
		UWorld* MemberWorld = Session.GetClientWorld(1);
		AVornicViewerGameState* MemberRoom = MemberWorld ? MemberWorld->GetGameState<AVornicViewerGameState>() : nullptr;
		if (Guest == nullptr || ToMember == nullptr || !ToMember->Link || MemberRoom == nullptr)
		{
			State.SkipWithError("The guest's controller or the member's connection is missing");
			return;
		}
		Session.TickFrames(30);
		FCountingLink* Counter = new FCountingLink(MoveTemp(ToMember->Link));
		ToMember->Link.Reset(Counter);

		const FString Huge = FString::ChrN(1 << 20, TEXT('x'));
		const TCHAR* Offered[] = {TEXT("en-US"), TEXT("fr-FR")};
		constexpr int32 Frames = 60;
		const int32 CallsPerFrame = bOfferedTags ? 200 : 1;
		double BytesPerSecond = 0.0;
		for (auto _ : State)
		{
			const int64 Before = Counter->Sent;
			int32 Call = 0;
			for (int32 Frame = 0; Frame < Frames; ++Frame)
			{
				for (int32 Index = 0; Index < CallsPerFrame; ++Index, ++Call)
				{
					Guest->Server_SetWrittenLanguage(bOfferedTags ? FString(Offered[Call % 2]) : Huge);
				}
				Session.Tick(1.0f / 60.0f);
			}
			BytesPerSecond = double(Counter->Sent - Before) / (double(Frames) / 60.0);
		}
		// The server took every call: the guest's last choice, after them, reaches the member.
		Guest->Server_SetWrittenLanguage(TEXT("fr-FR"));
		Guest->Server_SetWrittenLanguage(TEXT("en-US"));
		if (!Session.TickUntil([&] { return MemberRoom->GetSelectedWrittenLanguageTag() == TEXT("en-US"); }, 60 * 30))
		{
			State.SkipWithError("The guest's last choice of language did not reach the other member");
			return;
		}
		State.counters["calls_per_s"] = double(CallsPerFrame) * 60.0;
		State.counters["multicast_bytes_per_s"] = BytesPerSecond;
	}
}

BENCHMARK(BM_StrokesOfOneUser)->Arg(2000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GuestLanguageTags)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DedicatedServerTick)->Arg(2)->Arg(8)->Arg(16)->Arg(30)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
