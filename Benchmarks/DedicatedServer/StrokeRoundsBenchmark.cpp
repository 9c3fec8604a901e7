// A dedicated server of the viewer on TCP (127.0.0.1) where four honest users (each from an address
// of its own) have drawn 10,000 strokes of 10 segments each and stay, after three rounds of four
// guests each drawing 10,000 such strokes and leaving. The users and guests are raw sockets that
// speak the driver's wire format and read what the server sends, so the process holds the server
// and little else. The guests come from one address (arg 0) or each from an address of its own
// (arg 1, twelve in all). Each peer draws through a drawing tool the server spawned for its player,
// with the calls the viewer's tool makes (Server_PreloadNewStroke, Server_AddSegmentToStroke).
// The rounds run in a program of their own (this one started again), so that what the process holds
// is the server's. After the rounds, with the guests gone: "server_core_share", the server's
// processor time per second of its own 60 ticks a second (its ticks timed back to back, at most 1);
// "server_mb", what the process holds in RAM; "server_start_mb" before the drawing; "room_strokes"
// the strokes the server keeps. It fails unless every peer joined and every call a peer made was handled (each
// peer's last call, after its strokes, is seen on the server), unless every guest left, and unless
// the room kept at most its strokes and each honest user kept at least its equal share of them
// among all who drew (a full room's strokes go to those present, the one holding the most giving
// way), each stroke kept with all its segments.
// BM_HonestUserBesideFullHolders: an honest user (an address of its own) draws 100 such strokes,
// then five guests from five addresses draw 10,000 each and stay, filling the room; then the user
// draws 100 more: "honest_strokes_made", of those 100 kept whole (goal: 100). Then its connection
// drops, a newcomer draws for 5 s, and the user comes back from its address: "strokes_lost_after_5s_away",
// how many of its strokes went meanwhile (goal: 0).
#include "CoreMinimal.h"
#include "Characters/VornicController.h"
#include "Engine/World.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/PlayerState.h"
#include "GameNetDriver.h"
#include "HAL/PlatformTime.h"
#include "IpNetDriver.h"
#include "NetSerialization.h"
#include "RawPeer.h"
#include "System/VornicGameInstance.h"
#include "UObject/UnrealType.h"
#include "Tests/NetTestSession.h"
#include "Tools/VornicDrawingActor.h"
#include "Tools/VornicDrawingManager.h"
#include "Tools/VornicNewStroke.h"
#include "../Common/PrivateFolders.h"
#include "../Common/ResidentMemory.h"
#include "WorldTickClock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
	using namespace NetRawPeer;
	using UE::Net::Private::FNetWriter;

	constexpr int32 SegmentsPerStroke = 10;
	constexpr int32 StrokesPerPeer = 10000;
	constexpr int32 Rounds = 3;
	constexpr int32 GuestsPerRound = 4;
	constexpr int32 HonestUsers = 4;

	// The parameters of the calls these peers make hold no object references.
	class FNoObjects final : public UE::Net::Private::INetObjectMap
	{
	public:
		void WriteObject(FNetWriter& Writer, UObject* Object) override
		{
			(void)Object;
			Writer.WriteU8(static_cast<uint8>(ERef::Null));
		}
		UObject* ReadObject(UE::Net::Private::FNetReader& Reader, bool& bUnresolved) override
		{
			(void)Reader;
			(void)bUnresolved;
			return nullptr;
		}
	};

	// A remote call of Function on the object under Guid, its parameters set by Fill.
	template <typename FillType>
	FNetWriter CallMessage(uint32 Guid, UFunction* Function, FillType&& Fill)
	{
		FNetWriter Writer;
		Writer.WriteU8(static_cast<uint8>(EWire::Rpc));
		Writer.WriteU8(static_cast<uint8>(ERef::Guid));
		Writer.WriteU32(Guid);
		Writer.WriteString(Function->GetName());
		TArray<uint8> Parms;
		Parms.SetNumZeroed(FMath::Max<int32>(Function->ParmsSize, 1));
		Function->InitializeParms(Parms.GetData());
		Fill([&](const TCHAR* Name) { return Function->FindPropertyByName(Name)->template ContainerPtrToValuePtr<void>(Parms.GetData()); });
		FNoObjects Map;
		UE::Net::Private::WriteParameters(Writer, Function, Parms.GetData(), Map);
		Function->DestroyParms(Parms.GetData());
		return Writer;
	}

	struct FDrawingPeer
	{
		std::string From;
		std::unique_ptr<FRawPeer> Peer;
		TWeakObjectPtr<AVornicController> OnServer;
		uint32 ToolGuid = 0;
		uint32 ControllerGuid = 0;
		int32 ToDraw = 0;
		int32 Drawn = 0;
		bool bDoneSent = false;
		bool bWelcomed = false;
	};

	struct FStrokeRoom
	{
		FNetTestSession Session;
		UWorld* Server = nullptr;
		UGameNetDriver* Driver = nullptr;
		int32 Port = 0;
		UFunction* Preload = AVornicDrawingActor::StaticClass()->FindFunctionByName(TEXT("Server_PreloadNewStroke"));
		UFunction* AddSegment = AVornicDrawingActor::StaticClass()->FindFunctionByName(TEXT("Server_AddSegmentToStroke"));
		UFunction* Done = AVornicController::StaticClass()->FindFunctionByName(TEXT("Server_SetMultiplayerHideAvatar"));
		std::vector<FDrawingPeer*> Peers;

		static FNetTestSession::FOptions Options()
		{
			BenchFolders::UsePrivateFolders();
			FNetTestSession::FOptions Options;
			Options.Map = TEXT("/Game/Maps/BasicLevel?MaxPlayers=64");
			Options.NumClients = 0;
			Options.bDedicatedServer = true;
			Options.ServerGameInstanceClass = UVornicGameInstance::StaticClass();
			Options.DriverClass = UIpNetDriver::StaticClass();
			Options.Port = 0;
			Options.ListenOptions = TEXT("bindaddr=127.0.0.1");
			return Options;
		}

		FStrokeRoom() : Session(Options())
		{
			// Frames, time-outs and budgets run on the real clock, as the sockets do.
			FPlatformTime::DisableManualClock();
			Server = Session.GetServerWorld();
			Driver = Session.GetServerNetDriver();
			const UIpNetDriver* Tcp = Cast<UIpNetDriver>(Driver);
			Port = Tcp != nullptr ? Tcp->GetListenPort() : 0;
		}

		bool IsReady() const { return Server != nullptr && Port > 0 && Preload && AddSegment && Done && AVornicDrawingManager::Get(Server) != nullptr; }

		// One server frame, then every peer sends what its socket takes and reads what arrived.
		void Step()
		{
			Session.TickServer();
			for (FDrawingPeer* Each : Peers)
			{
				Feed(*Each);
				if (Each->Peer)
				{
					Each->Peer->Pump();
					Each->bWelcomed |= Each->Peer->FindFrame(EWire::Welcome) != nullptr;
					Each->Peer->ForgetFrames();
				}
			}
		}

		// Steps until Condition holds, or fails after Seconds of the wall clock.
		template <typename ConditionType>
		bool StepUntil(ConditionType&& Condition, double Seconds)
		{
			const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
			while (!Condition())
			{
				if (std::chrono::steady_clock::now() > Deadline)
				{
					return false;
				}
				Step();
			}
			return true;
		}

		// Queues the peer's next strokes while its socket has room, and its last call after them.
		void Feed(FDrawingPeer& Each)
		{
			if (!Each.Peer || Each.ToolGuid == 0)
			{
				return;
			}
			while (Each.Drawn < Each.ToDraw && Each.Peer->Unsent() < 64 * 1024)
			{
				const FGuid Stroke = FGuid::NewGuid();
				Each.Peer->QueueFrame(CallMessage(Each.ToolGuid, Preload, [&](auto Param) {
					*static_cast<FGuid*>(Param(TEXT("StrokeGUID"))) = Stroke;
					*static_cast<FColor*>(Param(TEXT("PlayerColor"))) = FColor::Red;
				}));
				for (int32 Index = 0; Index < SegmentsPerStroke; ++Index)
				{
					Each.Peer->QueueFrame(CallMessage(Each.ToolGuid, AddSegment, [&](auto Param) {
						*static_cast<FGuid*>(Param(TEXT("StrokeGUID"))) = Stroke;
						*static_cast<FVector*>(Param(TEXT("Start"))) = FVector(Index, Each.Drawn, 0);
						*static_cast<FVector*>(Param(TEXT("End"))) = FVector(Index + 1, Each.Drawn, 0);
					}));
				}
				++Each.Drawn;
			}
			if (Each.ToDraw > 0 && Each.Drawn == Each.ToDraw && !Each.bDoneSent)
			{
				Each.bDoneSent = true;
				Each.Peer->QueueFrame(CallMessage(Each.ControllerGuid, Done, [&](auto Param) { *static_cast<bool*>(Param(TEXT("bIsHideAvatar"))) = true; }));
			}
		}

		// Every player's controller on the server.
		template <typename VisitType>
		void ForEachPlayer(VisitType&& Visit) const
		{
			const AGameStateBase* Game = Server->GetGameState();
			if (Game == nullptr)
			{
				return;
			}
			for (APlayerState* Player : Game->PlayerArray)
			{
				if (AVornicController* Controller = IsValid(Player) ? Cast<AVornicController>(Player->GetOwner()) : nullptr)
				{
					Visit(Controller);
				}
			}
		}

		// Logs the peer in from its address and gives its player a drawing tool.
		bool Join(FDrawingPeer& Each)
		{
			TSet<AVornicController*> Before;
			ForEachPlayer([&](AVornicController* Controller) { Before.Add(Controller); });
			Each.Peer = std::make_unique<FRawPeer>();
			Each.Drawn = 0;
			Each.ToDraw = 0;
			Each.bDoneSent = false;
			Each.ToolGuid = 0;
			Each.OnServer = nullptr;
			Each.bWelcomed = false;
			if (!Each.Peer->Connect(Port, Each.From.c_str()))
			{
				return false;
			}
			Each.Peer->QueueFrame(ShowingHelloMessage({TEXT("Name=Drawer")}, FString()));
			Peers.push_back(&Each);
			if (!StepUntil([&] { return Each.bWelcomed || Each.Peer->IsClosed(); }, 30.0) || !Each.bWelcomed)
			{
				return false;
			}
			Each.Peer->QueueFrame(JoinMessage());
			const auto Joined = [&] {
				ForEachPlayer([&](AVornicController* Controller) {
					if (!Before.Contains(Controller))
					{
						Each.OnServer = Controller;
					}
				});
				return Each.OnServer.IsValid();
			};
			if (!StepUntil(Joined, 30.0))
			{
				return false;
			}
			AVornicDrawingActor* Tool = Server->SpawnActor<AVornicDrawingActor>();
			Tool->SetOwner(Each.OnServer.Get());
			Tool->SetReplicates(true);
			return StepUntil(
				[&] {
					Each.ControllerGuid = Driver->GetNetGUID(Each.OnServer.Get());
					return (Each.ToolGuid = Driver->GetNetGUID(Tool)) != 0 && Each.ControllerGuid != 0;
				},
				30.0);
		}

		// The peer draws Strokes strokes, then makes its last call.
		static void Draw(FDrawingPeer& Each, int32 Strokes)
		{
			Each.OnServer->Server_SetMultiplayerHideAvatar(false);
			Each.ToDraw = Strokes;
			Each.Drawn = 0;
			Each.bDoneSent = false;
		}

		void Leave(FDrawingPeer& Each)
		{
			Each.Peer.reset();
			Peers.erase(std::find(Peers.begin(), Peers.end(), &Each));
		}
	};

	// What came of the rounds: the rows, or why there are none.
	struct FRoundsOutcome
	{
		std::string Error;
		std::vector<std::pair<std::string, double>> Rows;
	};

	FRoundsOutcome RunStrokeRounds(bool bGuestsApart)
	{
		FRoundsOutcome Failed;
		const auto Fail = [&Failed](const char* Why) {
			Failed.Error = Why;
			return Failed;
		};
		FStrokeRoom Room;
		if (!Room.IsReady())
		{
			return Fail("The dedicated server did not start on TCP with its drawing manager");
		}
		std::vector<FDrawingPeer> Honest(HonestUsers);
		std::vector<FDrawingPeer> Guests(GuestsPerRound);
		for (int32 Index = 0; Index < HonestUsers; ++Index)
		{
			Honest[Index].From = "127.0.1." + std::to_string(Index + 1);
			if (!Room.Join(Honest[Index]))
			{
				return Fail("An honest user could not join");
			}
		}
		Room.StepUntil([] { return false; }, 1.0);
		const double StartMb = BenchMemory::ResidentMegabytes();
		double CoreShare = 0.0;
		double CpuMsPerTick = 0.0;
		double ServerMb = 0.0;
		// Every peer's last call reaches the server after its strokes.
		const auto AllDrawn = [&] {
			for (const FDrawingPeer* Each : Room.Peers)
			{
				if (!Each->bDoneSent || !Each->OnServer.IsValid() || !Each->OnServer->GetMultiplayerHideAvatar())
				{
					return false;
				}
			}
			return true;
		};
		for (FDrawingPeer& Each : Honest)
		{
			FStrokeRoom::Draw(Each, StrokesPerPeer);
		}
		if (!Room.StepUntil(AllDrawn, 900.0))
		{
			return Fail("The server did not handle every call of the honest users within 15 minutes");
		}
		for (int32 Round = 0; Round < Rounds; ++Round)
		{
			for (int32 Index = 0; Index < GuestsPerRound; ++Index)
			{
				Guests[Index].From = bGuestsApart ? "127.0.3." + std::to_string(Round * GuestsPerRound + Index + 1) : std::string("127.0.2.1");
				if (!Room.Join(Guests[Index]))
				{
					return Fail("A guest could not join");
				}
				FStrokeRoom::Draw(Guests[Index], StrokesPerPeer);
			}
			if (!Room.StepUntil(AllDrawn, 900.0))
			{
				return Fail("The server did not handle every call of a round within 15 minutes");
			}
			for (FDrawingPeer& Guest : Guests)
			{
				Room.Leave(Guest);
			}
			const auto GuestsGone = [&] {
				for (const FDrawingPeer& Guest : Guests)
				{
					if (Guest.OnServer.IsValid() && !Guest.OnServer->IsActorBeingDestroyed())
					{
						return false;
					}
				}
				return true;
			};
			if (!Room.StepUntil(GuestsGone, 60.0))
			{
				return Fail("A guest's player stayed on the server after its connection closed");
			}
		}
		// Settled, with the guests gone: the server's own ticks, back to back.
		Room.StepUntil([] { return false; }, 2.0);
		BenchTicks::FWorldTickClock Clock(Room.Server);
		constexpr int32 TimedTicks = 600;
		for (int32 Tick = 0; Tick < TimedTicks; ++Tick)
		{
			Clock.bCounting = true;
			Room.Session.TickServer();
			Clock.bCounting = false;
			for (FDrawingPeer* Each : Room.Peers)
			{
				Each->Peer->Pump();
				Each->Peer->ForgetFrames();
			}
		}
		if (Clock.Ticks != TimedTicks)
		{
			return Fail("The server world did not tick once a frame");
		}
		CpuMsPerTick = Clock.Cpu / double(Clock.Ticks) * 1e3;
		CoreShare = FMath::Min(1.0, Clock.Cpu / double(Clock.Ticks) * 60.0);
		ServerMb = BenchMemory::ResidentMegabytes();
		AVornicDrawingManager* Manager = AVornicDrawingManager::Get(Room.Server);
		TMap<int32, int32> Kept;
		for (const TPair<FGuid, AVornicNewStroke*>& Entry : Manager->StrokesByGuid)
		{
			if (IsValid(Entry.Value) && Entry.Value->GetSegments().Num() == SegmentsPerStroke)
			{
				++Kept.FindOrAdd(Entry.Value->UserID);
			}
		}
		// The most holders the room ever had: the honest users and every round's guests.
		const int32 EqualShare = Manager->MaxStrokesPerRoom / (HonestUsers + (bGuestsApart ? Rounds * GuestsPerRound : 1));
		for (const FDrawingPeer& Each : Honest)
		{
			const int32* Strokes = Each.OnServer.IsValid() ? Kept.Find(Each.OnServer->GetPlayerID()) : nullptr;
			if (Strokes == nullptr || *Strokes < FMath::Min(EqualShare, StrokesPerPeer))
			{
				return Fail("An honest user kept less than its equal share of the room's strokes whole");
			}
		}
		if (Manager->GetRoomStrokes() > Manager->MaxStrokesPerRoom)
		{
			return Fail("The room kept more strokes than it may");
		}
		FRoundsOutcome Outcome;
		Outcome.Rows = {{"server_core_share", CoreShare}, {"cpu_ms_per_tick", CpuMsPerTick}, {"server_mb", ServerMb}, {"server_start_mb", StartMb},
			{"room_strokes", double(Manager->StrokesByGuid.Num())}};
		return Outcome;
	}

	// The rounds run in a program of their own (this one, started again for them alone, told where
	// to write what came of them), so that what the process holds is the server's, not what the
	// benchmarks before them left.
	constexpr const char* OutcomeFdVariable = "VORNIC_STROKE_ROUNDS_FD";

	FRoundsOutcome RunInProgramOfItsOwn(int64 Arg)
	{
		FRoundsOutcome Failed;
		int Pipe[2];
		if (pipe(Pipe) != 0)
		{
			Failed.Error = "No pipe for the program of the rounds";
			return Failed;
		}
		const pid_t Child = fork();
		if (Child == 0)
		{
			close(Pipe[0]);
			setenv(OutcomeFdVariable, std::to_string(Pipe[1]).c_str(), 1);
			const int Null = open("/dev/null", O_WRONLY);
			dup2(Null, STDOUT_FILENO);
			std::string Filter = "--benchmark_filter=^BM_ServerAfterStrokeRounds/" + std::to_string(Arg) + "/";
			char Self[] = "/proc/self/exe";
			char* Args[] = {Self, Filter.data(), nullptr};
			execv(Self, Args);
			_exit(127);
		}
		close(Pipe[1]);
		if (Child < 0)
		{
			close(Pipe[0]);
			Failed.Error = "The program of the rounds did not start";
			return Failed;
		}
		// Read until the program ends, within a bounded time.
		std::string Text;
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::minutes(45);
		for (;;)
		{
			pollfd Entry{Pipe[0], POLLIN, 0};
			const int Ready = poll(&Entry, 1, 1000);
			char Chunk[4096];
			const ssize_t Read = Ready > 0 ? read(Pipe[0], Chunk, sizeof(Chunk)) : 0;
			if (Read > 0)
			{
				Text.append(Chunk, size_t(Read));
				continue;
			}
			if (Ready > 0 || std::chrono::steady_clock::now() > Deadline)
			{
				break;
			}
		}
		close(Pipe[0]);
		if (waitpid(Child, nullptr, WNOHANG) == 0)
		{
			kill(Child, SIGKILL);
		}
		waitpid(Child, nullptr, 0);
		// Lines "row <name> <value>" or "error <why>".
		FRoundsOutcome Outcome;
		std::istringstream Lines(Text);
		std::string Kind;
		while (Lines >> Kind)
		{
			if (Kind == "row")
			{
				std::string Name;
				double Value = 0.0;
				Lines >> Name >> Value;
				Outcome.Rows.emplace_back(Name, Value);
			}
			else
			{
				Lines >> std::ws;
				std::getline(Lines, Outcome.Error);
			}
		}
		if (Outcome.Error.empty() && Outcome.Rows.empty())
		{
			Outcome.Error = "The program of the rounds ended without an outcome within 45 minutes";
		}
		return Outcome;
	}

	void BM_ServerAfterStrokeRounds(benchmark::State& State)
	{
		const char* OutcomeFd = std::getenv(OutcomeFdVariable);
		FRoundsOutcome Outcome;
		for (auto _ : State)
		{
			Outcome = OutcomeFd != nullptr ? RunStrokeRounds(State.range(0) != 0) : RunInProgramOfItsOwn(State.range(0));
		}
		if (OutcomeFd != nullptr)
		{
			std::string Text = Outcome.Error.empty() ? std::string() : "error " + Outcome.Error + "\n";
			for (const auto& [Name, Value] : Outcome.Rows)
			{
				Text += "row " + Name + " " + std::to_string(Value) + "\n";
			}
			const int Fd = std::atoi(OutcomeFd);
			if (write(Fd, Text.data(), Text.size()) != ssize_t(Text.size()))
			{
				Outcome.Error = "The outcome could not be written";
			}
			close(Fd);
		}
		if (!Outcome.Error.empty())
		{
			State.SkipWithError(Outcome.Error.c_str());
			return;
		}
		for (const auto& [Name, Value] : Outcome.Rows)
		{
			State.counters[Name] = Value;
		}
	}
}

BENCHMARK(BM_ServerAfterStrokeRounds)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

namespace
{
	// The strokes of the holder kept on the server with all their segments.
	int32 WholeStrokesOf(const AVornicDrawingManager& Manager, const FString& Holder)
	{
		int32 Whole = 0;
		for (const TPair<FGuid, AVornicNewStroke*>& Entry : Manager.StrokesByGuid)
		{
			const AVornicNewStroke* Stroke = Entry.Value;
			Whole += IsValid(Stroke) && !Stroke->IsActorBeingDestroyed() && Stroke->Holder == Holder && Stroke->GetSegments().Num() == SegmentsPerStroke ? 1 : 0;
		}
		return Whole;
	}

	constexpr int32 FullHolders = 5;
	constexpr int32 HonestStrokes = 100;
	constexpr double SecondsAway = 5.0;

	void BM_HonestUserBesideFullHolders(benchmark::State& State)
	{
		for (auto _ : State)
		{
			FStrokeRoom Room;
			if (!Room.IsReady())
			{
				State.SkipWithError("The dedicated server did not start on TCP with its drawing manager");
				return;
			}
			AVornicDrawingManager* Manager = AVornicDrawingManager::Get(Room.Server);
			const auto AllDrawn = [&] {
				for (const FDrawingPeer* Each : Room.Peers)
				{
					if (Each->ToDraw > 0 && (!Each->bDoneSent || !Each->OnServer.IsValid() || !Each->OnServer->GetMultiplayerHideAvatar()))
					{
						return false;
					}
				}
				return true;
			};
			const auto DrawAndWait = [&](FDrawingPeer& Each, int32 Strokes) {
				FStrokeRoom::Draw(Each, Strokes);
				return Room.StepUntil(AllDrawn, 900.0);
			};
			FDrawingPeer Honest;
			Honest.From = "127.0.1.1";
			if (!Room.Join(Honest) || !DrawAndWait(Honest, HonestStrokes))
			{
				State.SkipWithError("The honest user could not draw");
				return;
			}
			const FString Holder = AVornicDrawingManager::HolderOf(*Honest.OnServer);
			std::vector<FDrawingPeer> Guests(FullHolders);
			for (int32 Index = 0; Index < FullHolders; ++Index)
			{
				Guests[Index].From = "127.0.3." + std::to_string(Index + 1);
				if (!Room.Join(Guests[Index]))
				{
					State.SkipWithError("A guest could not join");
					return;
				}
				FStrokeRoom::Draw(Guests[Index], StrokesPerPeer);
			}
			if (!Room.StepUntil(AllDrawn, 900.0))
			{
				State.SkipWithError("The server did not handle every call of the guests within 15 minutes");
				return;
			}
			const int32 Before = WholeStrokesOf(*Manager, Holder);
			if (!DrawAndWait(Honest, HonestStrokes))
			{
				State.SkipWithError("The server did not handle every call of the honest user");
				return;
			}
			const int32 Made = WholeStrokesOf(*Manager, Holder) - Before;
			const int32 Held = WholeStrokesOf(*Manager, Holder);

			// Away: its player goes; a newcomer draws meanwhile; then it comes back from its address.
			const TWeakObjectPtr<AVornicController> Gone = Honest.OnServer;
			Room.Leave(Honest);
			if (!Room.StepUntil([&] { return !Gone.IsValid() || Gone->IsActorBeingDestroyed(); }, 60.0))
			{
				State.SkipWithError("The honest user's player stayed on the server after its connection closed");
				return;
			}
			FDrawingPeer Newcomer;
			Newcomer.From = "127.0.4.1";
			const double Left = FPlatformTime::Seconds();
			if (!Room.Join(Newcomer))
			{
				State.SkipWithError("The newcomer could not join");
				return;
			}
			FStrokeRoom::Draw(Newcomer, 2 * HonestStrokes);
			Room.StepUntil([&] { return FPlatformTime::Seconds() - Left >= SecondsAway; }, SecondsAway + 1.0);
			const int32 NewcomersWhole = WholeStrokesOf(*Manager, AVornicDrawingManager::HolderOf(*Newcomer.OnServer));
			if (!Room.Join(Honest))
			{
				State.SkipWithError("The honest user could not come back");
				return;
			}
			const int32 Kept = WholeStrokesOf(*Manager, Holder);
			State.counters["honest_strokes_made"] = double(Made);
			State.counters["honest_strokes_goal"] = double(HonestStrokes);
			State.counters["strokes_lost_after_5s_away"] = double(Held - Kept);
			State.counters["newcomer_strokes_while_away"] = double(NewcomersWhole);
			State.counters["room_strokes"] = double(Manager->GetRoomStrokes());
			if (NewcomersWhole == 0)
			{
				State.SkipWithError("The newcomer drew nothing while the honest user was away");
				return;
			}
		}
	}
}

BENCHMARK(BM_HonestUserBesideFullHolders)->Unit(benchmark::kSecond)->Iterations(1);
