// Hostile peers against a TCP game server of the engine on 127.0.0.1 in this process, the peers raw
// sockets (or an engine client's link fed raw bytes) that send what no viewer would. "ns_per_option":
// a login option lookup over a login of N options, a key in the last one; "ms_to_answer": from the
// last byte of a Hello of N options to the server's answer; "names_added" and "rss_growth_mb" after
// 200,000 remote calls by names no function has, and after 3,200 calls that each carry 64 new names
// of 1,000 characters as values; "peak_rss_growth_mb" while 40 connections each send all but the
// last byte of a message of the largest size; "queued_mb_at_drop" of a member that stopped reading
// when the server drops it; "longest_frame_ms" (a frame of the server and the member's viewer, both in
// this process) and "newcomer_wait_ms" (a Hello to its Welcome) while the member sends 500,000 calls
// to an object named by a short path, on the real clock; "log_kb_per_s" while a member sends refused calls by a name of 1,000 characters;
// "joined_update_ms" (the longest a joined player waits for an update of its actor) and
// "server_growth_mb" while 255 connections that never join stream five-byte call frames, reopening
// when closed, on the real clock; "honest_joined_share" of players whose map takes 3 s, alone and
// behind one gateway, under a churn of 100 silent connections a second from fresh addresses, and
// "welcomed_share" of 216 newcomers beside 256 silent sockets of four addresses reopened at once.
// The players and newcomers of these rows and of the held-table rows join as a viewer does: told the
// server is busy, before their Welcome or while they load, they try again after its back-off with
// the proof the answer gave (BenchJoiners::FRawViewerJoiner).
// "missing_refs_ms": the longest a message of references to objects nobody has takes to be handled
// (arg 0: a message at the size cap, else that many references), by the server (calls of a member,
// "first_call_ms" and "last_call_ms" of them, each naming new ones) and by a viewer (values of
// its server); "client_growth_mb" of a viewer whose server sends it arg MB of values that name
// objects it never opens, empty references and long texts, over actors it opens for them.
// Each run fails unless the server did what the run names (answered, refused, dropped, handled the
// calls, ran the crowd or churn to its end).
#include "CoreMinimal.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "HAL/PlatformTime.h"
#include "IpNetDriver.h"
#include "Kismet/GameplayStatics.h"
#include "Misc/OutputDevice.h"
#include "NetTestTypes.h"
#include "RawPeer.h"
#include "ServerChild.h"
#include "Tests/NetTestSession.h"
#include "Tests/ScopedSetting.h"
#include "../Common/ResidentMemory.h"
#include "Admission/RawViewerJoiner.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace NetRawPeer;
using BenchJoiners::FRawViewerJoiner;
using UE::Net::Private::FNetReader;
using UE::Net::Private::FNetWriter;

namespace
{
	using BenchMemory::ResidentMegabytes;

	// Ticks the server and pumps the peers until Condition holds or a minute has passed.
	bool PumpUntil(FNetTestSession& Session, const std::vector<FRawPeer*>& Peers, TFunctionRef<bool()> Condition)
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
		while (!Condition())
		{
			if (std::chrono::steady_clock::now() > Deadline)
			{
				return false;
			}
			Session.Tick(0.001f);
			for (FRawPeer* Peer : Peers)
			{
				Peer->Pump();
			}
		}
		return true;
	}

	// The identity of the raw peer's own controller among what the server opened for it (0: none yet).
	uint32 OwnControllerOf(const FRawPeer& Peer)
	{
		uint32 Controller = 0;
		for (const TArray<uint8>& Frame : Peer.Frames)
		{
			FNetReader Reader(Frame);
			if (static_cast<EWire>(Reader.ReadU8()) != EWire::ActorOpen)
			{
				continue;
			}
			const uint32 Guid = Reader.ReadU32();
			Reader.ReadString();
			Reader.ReadString();
			Controller = Reader.ReadU8() == ROLE_AutonomousProxy ? Guid : Controller;
		}
		return Controller;
	}

	// Logs a raw peer in; the identity of its own controller (0: not joined).
	uint32 JoinRawPeer(FNetTestSession& Session, FRawPeer& Peer)
	{
		Peer.QueueFrame(HelloMessage(FNetworkVersion::GetLocalNetworkVersion(), {TEXT("Name=Raw")}));
		if (!PumpUntil(Session, {&Peer}, [&] { return Peer.FindFrame(EWire::Welcome) || Peer.IsClosed(); }) || Peer.IsClosed())
		{
			return 0;
		}
		Peer.QueueFrame(JoinMessage());
		uint32 Controller = 0;
		PumpUntil(Session, {&Peer}, [&] { return (Controller = OwnControllerOf(Peer)) != 0 || Peer.IsClosed(); });
		return Controller;
	}

	// A TCP server of the test map with a raw peer logged in (Controller: the identity of its own
	// controller, 0 when it could not join).
	struct FRawMemberRoom
	{
		FNetTestSession Session{TcpServerOptions()};
		UIpNetDriver* Driver = Cast<UIpNetDriver>(Session.GetServerNetDriver());
		FRawPeer Peer;
		uint32 Controller = Driver != nullptr && Peer.Connect(Driver->GetListenPort()) ? JoinRawPeer(Session, Peer) : 0;

		bool Joined(benchmark::State& State) const
		{
			if (Controller == 0)
			{
				State.SkipWithError("The raw peer could not join");
			}
			return Controller != 0;
		}
	};

	void BM_LoginOptionLookup(benchmark::State& State)
	{
		const int32 Count = int32(State.range(0));
		FString Options;
		for (int32 Index = 1; Index < Count; ++Index)
		{
			Options += FString::Printf(TEXT("?Option%d=%d"), Index, Index);
		}
		Options += TEXT("?Last=found");
		for (auto _ : State)
		{
			if (UGameplayStatics::ParseOption(Options, TEXT("last")) != TEXT("found"))
			{
				State.SkipWithError("The last option was not found");
				return;
			}
		}
		State.counters["options"] = Count;
		State.counters["ns_per_option"] = benchmark::Counter(double(State.iterations()) * Count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
	}

	void BM_HelloWithManyOptions(benchmark::State& State)
	{
		const int32 Count = int32(State.range(0));
		FNetTestSession Session(TcpServerOptions());
		UIpNetDriver* Driver = Cast<UIpNetDriver>(Session.GetServerNetDriver());
		if (Driver == nullptr)
		{
			State.SkipWithError("The server did not start");
			return;
		}
		TArray<FString> Empty;
		Empty.SetNum(Count);
		const FNetWriter Hello = HelloMessage(FNetworkVersion::GetLocalNetworkVersion(), Empty);
		for (auto _ : State)
		{
			FRawPeer Peer;
			Peer.Connect(Driver->GetListenPort());
			Peer.QueueFrame(Hello);
			PumpUntil(Session, {&Peer}, [&] { return Peer.Unsent() == 0 || Peer.IsClosed(); });
			const auto Sent = std::chrono::steady_clock::now();
			PumpUntil(Session, {&Peer}, [&] { return Peer.FindFrame(EWire::Failure) || Peer.FindFrame(EWire::Welcome) || Peer.IsClosed(); });
			State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - Sent).count());
			if (Peer.FindFrame(EWire::Failure) == nullptr)
			{
				State.SkipWithError("The server did not refuse the login");
				return;
			}
		}
		State.counters["options"] = Count;
		State.counters["hello_mb"] = double(Hello.Num()) / (1024.0 * 1024.0);
	}

	void BM_CallsByUnknownNames(benchmark::State& State)
	{
		const int32 Calls = int32(State.range(0));
		FRawMemberRoom Room;
		if (!Room.Joined(State))
		{
			return;
		}
		FNetTestSession& Session = Room.Session;
		FRawPeer& Peer = Room.Peer;
		// Names of letters only (none reads as a name with a number), a new one for every call.
		auto NameOf = [](int32 Serial) {
			FString Name = TEXT("UnknownCall");
			for (int32 Rest = Serial; Rest > 0 || Name.Len() == 11; Rest /= 26)
			{
				Name.AppendChar(TCHAR('a' + Rest % 26));
			}
			return Name;
		};
		int32 First = 0;
		int32 Added = 0;
		double Growth = 0.0;
		for (auto _ : State)
		{
			const double Before = ResidentMegabytes();
			for (int32 Index = 0; Index < Calls; ++Index)
			{
				FNetWriter Call = KindMessage(EWire::Rpc);
				Call.WriteU8(static_cast<uint8>(ERef::Guid));
				Call.WriteU32(Room.Controller);
				Call.WriteString(NameOf(First + Index));
				Peer.QueueFrame(Call);
			}
			PumpUntil(Session, {&Peer}, [&] { return Peer.Unsent() == 0 || Peer.IsClosed(); });
			Session.TickFrames(10, 0.001f);
			Growth = ResidentMegabytes() - Before;
			for (int32 Index = 0; Index < Calls; ++Index)
			{
				Added += FName(*NameOf(First + Index), FNAME_Find) != NAME_None ? 1 : 0;
			}
			First += Calls;
			if (Peer.IsClosed() || Room.Driver->ClientConnections.Num() != 1)
			{
				State.SkipWithError("The caller lost its connection");
				return;
			}
		}
		State.counters["calls"] = Calls;
		State.counters["names_added"] = Added;
		State.counters["rss_growth_mb"] = Growth;
	}

	void BM_UnfinishedMessages(benchmark::State& State)
	{
		const int32 Senders = int32(State.range(0));
		FNetTestSession Session(TcpServerOptions());
		UIpNetDriver* Driver = Cast<UIpNetDriver>(Session.GetServerNetDriver());
		if (Driver == nullptr)
		{
			State.SkipWithError("The server did not start");
			return;
		}
		// Every sender's message, all but its last byte: one buffer sent by all of them.
		const uint32 Length = UE::Net::Private::MaxMessageBytes;
		std::vector<uint8> Bytes(size_t(Length) + 3, 0x42);
		Bytes[0] = uint8(Length);
		Bytes[1] = uint8(Length >> 8);
		Bytes[2] = uint8(Length >> 16);
		Bytes[3] = uint8(Length >> 24);
		double Peak = 0.0;
		int32 Closed = 0;
		for (auto _ : State)
		{
			const double Before = ResidentMegabytes();
			std::vector<std::unique_ptr<FRawPeer>> Peers;
			std::vector<size_t> Sent(size_t(Senders), 0);
			for (int32 Index = 0; Index < Senders; ++Index)
			{
				Peers.push_back(std::make_unique<FRawPeer>());
				Peers.back()->Connect(Driver->GetListenPort());
			}
			const bool bDone = PumpUntil(Session, {}, [&] {
				bool bAll = true;
				for (size_t Index = 0; Index < Peers.size(); ++Index)
				{
					FRawPeer& Peer = *Peers[Index];
					Peer.Pump();
					while (!Peer.IsClosed() && Sent[Index] < Bytes.size())
					{
						const ssize_t N = Peer.SendSome(Bytes.data() + Sent[Index], Bytes.size() - Sent[Index]);
						if (N <= 0)
						{
							break;
						}
						Sent[Index] += size_t(N);
					}
					bAll &= Peer.IsClosed() || Sent[Index] == Bytes.size();
				}
				Peak = FMath::Max(Peak, ResidentMegabytes() - Before);
				return bAll;
			});
			Session.TickFrames(20, 0.001f);
			Peak = FMath::Max(Peak, ResidentMegabytes() - Before);
			Closed = 0;
			for (const std::unique_ptr<FRawPeer>& Peer : Peers)
			{
				Peer->Pump();
				Closed += Peer->IsClosed() ? 1 : 0;
			}
			if (!bDone)
			{
				State.SkipWithError("The senders neither sent their bytes nor were closed");
				return;
			}
		}
		State.counters["senders"] = Senders;
		State.counters["sent_mb"] = double(Senders) * double(Length) / (1024.0 * 1024.0);
		State.counters["closed"] = Closed;
		State.counters["peak_rss_growth_mb"] = Peak;
	}

	void BM_StalledMember(benchmark::State& State)
	{
		FNetTestSession Session(TcpServerOptions(1));
		UIpNetDriver* Driver = Cast<UIpNetDriver>(Session.GetServerNetDriver());
		if (Driver == nullptr || !Session.ConnectClient(0, TEXT("?Name=Stalled")))
		{
			State.SkipWithError("The member did not join");
			return;
		}
		FActorSpawnParameters Params;
		Params.Owner = Session.GetServerControllerOf(0);
		ANetTestActor* Actor = Session.GetServerWorld()->SpawnActor<ANetTestActor>(Params);
		Session.TickFrames(3);
		const FString Megabyte = FString::ChrN(512 * 1024, TEXT('m'));
		int64 MostQueued = 0;
		int32 Ticks = 0;
		for (auto _ : State)
		{
			// Only the server ticks: the member's viewer reads nothing.
			while (Ticks < 1000 && Driver->ClientConnections.Num() == 1)
			{
				Actor->Client_Tell(Megabyte);
				Session.TickServer();
				++Ticks;
				if (Driver->ClientConnections.Num() == 1)
				{
					UGameNetConnection* Connection = Cast<UGameNetConnection>(Driver->ClientConnections[0]);
					MostQueued = FMath::Max(MostQueued, Connection && Connection->Link ? Connection->Link->GetQueuedSendBytes() : 0);
				}
			}
			if (Driver->ClientConnections.Num() != 0)
			{
				State.SkipWithError("The member that stopped reading was not dropped");
				return;
			}
		}
		State.counters["sent_mb"] = Ticks;
		State.counters["queued_mb_at_drop"] = double(MostQueued) / (1024.0 * 1024.0);
		State.counters["cap_mb"] = double(Driver->GetLimits().MaxSendQueueBytes) / (1024.0 * 1024.0);
	}

	// An engine client of the TCP server on 127.0.0.1 that owns an actor of the test types, and whose
	// link is fed raw bytes for the server.
	struct FMemberRoom
	{
		TUniquePtr<FNetTestSession> Session;
		ANetTestActor* Owned = nullptr;
		ANetTestActor* Copy = nullptr;

		bool Start()
		{
			Session = MakeUnique<FNetTestSession>(TcpServerOptions(1));
			if (Session->GetServerNetDriver() == nullptr || !Session->ConnectClient(0, TEXT("?Name=Member")))
			{
				return false;
			}
			FActorSpawnParameters Params;
			Params.Owner = Session->GetServerControllerOf(0);
			Owned = Session->GetServerWorld()->SpawnActor<ANetTestActor>(Params);
			return Session->TickUntil([&] { return (Copy = Session->FindClientCopy(0, Owned)) != nullptr; }, 600);
		}
		FNetLink* Link() const
		{
			UGameNetConnection* Connection = Cast<UGameNetConnection>(Session->GetClientNetDriver(0)->ServerConnection);
			return Connection != nullptr ? Connection->Link.Get() : nullptr;
		}
		int64 Unsent() const { return Link() != nullptr ? Link()->GetQueuedSendBytes() : 0; }
		// A call of Function on the member's actor, by its identity; parameters follow.
		FNetWriter CallOnOwned(const TCHAR* Function) const
		{
			FNetWriter Call = KindMessage(EWire::Rpc);
			Call.WriteU8(static_cast<uint8>(ERef::Guid));
			Call.WriteU32(Session->GetServerNetDriver()->GetNetGUID(Owned));
			Call.WriteString(Function);
			return Call;
		}
	};

	// Names of letters only, 1,000 characters each, a new one for every serial.
	FString LongName(int32 Serial)
	{
		FString Name = TEXT("HandBone");
		for (int32 Rest = Serial; Rest > 0 || Name.Len() == 8; Rest /= 26)
		{
			Name.AppendChar(TCHAR('a' + Rest % 26));
		}
		return Name + FString::ChrN(1000 - Name.Len(), TEXT('b'));
	}

	void BM_CallsWithNewNameValues(benchmark::State& State)
	{
		const int32 Calls = int32(State.range(0));
		constexpr int32 NamesPerCall = 64;
		FMemberRoom Room;
		if (!Room.Start())
		{
			State.SkipWithError("The member did not join");
			return;
		}
		int32 Added = 0;
		double Growth = 0.0;
		for (auto _ : State)
		{
			const double Before = ResidentMegabytes();
			int32 Serial = 0;
			// A few calls at a time, so that what the member queues is not counted as the server's.
			for (int32 Sent = 0; Sent < Calls;)
			{
				for (int32 Batch = 0; Batch < 8 && Sent < Calls; ++Batch, ++Sent)
				{
					FNetWriter Call = Room.CallOnOwned(TEXT("Server_Names"));
					Call.WriteString(LongName(Serial++));
					Call.WriteU32(NamesPerCall - 1);
					for (int32 Index = 1; Index < NamesPerCall; ++Index)
					{
						Call.WriteString(LongName(Serial++));
					}
					Call.WriteString(TEXT("()"));
					Call.WriteU8(static_cast<uint8>(ERef::Null));
					Room.Link()->Send(Call.GetBytes(), true);
				}
				if (!Room.Session->TickUntil([&] { return Room.Unsent() == 0; }, 100000))
				{
					State.SkipWithError("The member's calls did not go");
					return;
				}
			}
			if (!Room.Session->TickUntil([&] { return Room.Owned->ReceivedThings.Num() == Calls; }, 100000))
			{
				State.SkipWithError("The server did not handle the calls");
				return;
			}
			Growth = ResidentMegabytes() - Before;
			for (int32 Index = 0; Index < Serial; ++Index)
			{
				Added += FName(*LongName(Index), FNAME_Find) != NAME_None ? 1 : 0;
			}
		}
		State.counters["calls"] = Calls;
		State.counters["names_sent"] = double(Calls) * NamesPerCall;
		State.counters["names_added"] = Added;
		State.counters["rss_growth_mb"] = Growth;
	}

	void BM_CallsToShortPaths(benchmark::State& State)
	{
		const int32 Calls = int32(State.range(0));
		FMemberRoom Room;
		if (!Room.Start())
		{
			State.SkipWithError("The member did not join");
			return;
		}
		UIpNetDriver* Driver = Cast<UIpNetDriver>(Room.Session->GetServerNetDriver());
		// A short name of an object this side has: found only by walking every object.
		const FString ShortPath = ANetTestActor::StaticClass()->GetName();
		double Longest = 0.0;
		double Wait = 0.0;
		double Total = 0.0;
		for (auto _ : State)
		{
			// Frames, time-outs and budgets run on the real clock.
			FPlatformTime::DisableManualClock();
			for (int32 Index = 0; Index < Calls; ++Index)
			{
				FNetWriter Call = KindMessage(EWire::Rpc);
				Call.WriteU8(static_cast<uint8>(ERef::Path));
				Call.WriteString(ShortPath);
				Call.WriteString(TEXT("Server_Add"));
				Room.Link()->Send(Call.GetBytes(), true);
			}
			// Then a call the server answers, so that the run knows when all were handled.
			Room.Copy->Server_Add(1);
			FRawPeer Newcomer;
			Newcomer.Connect(Driver->GetListenPort());
			bool bHelloSent = false;
			auto HelloAt = std::chrono::steady_clock::now();
			const auto Start = std::chrono::steady_clock::now();
			const auto Deadline = Start + std::chrono::seconds(600);
			Longest = 0.0;
			Wait = 0.0;
			while ((Room.Owned->ServerAdds.Num() == 0 || Wait == 0.0) && std::chrono::steady_clock::now() < Deadline)
			{
				const auto FrameStart = std::chrono::steady_clock::now();
				Room.Session->Tick(0.001f);
				Longest = FMath::Max(Longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - FrameStart).count());
				// The newcomer says Hello once the burst is under way.
				if (!bHelloSent && Room.Unsent() < int64(Calls) * 40)
				{
					Newcomer.QueueFrame(HelloMessage(FNetworkVersion::GetLocalNetworkVersion(), {TEXT("Name=Newcomer")}));
					HelloAt = std::chrono::steady_clock::now();
					bHelloSent = true;
				}
				Newcomer.Pump();
				if (bHelloSent && Wait == 0.0 && Newcomer.FindFrame(EWire::Welcome) != nullptr)
				{
					Wait = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - HelloAt).count();
				}
			}
			Total = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
			FPlatformTime::EnableManualClock();
			if (Room.Owned->ServerAdds.Num() != 1 || Wait == 0.0)
			{
				State.SkipWithError("The server did not handle the burst and welcome the newcomer");
				return;
			}
		}
		State.counters["calls"] = Calls;
		State.counters["longest_frame_ms"] = Longest;
		State.counters["newcomer_wait_ms"] = Wait;
		State.counters["burst_s"] = Total;
	}

	// What LogNetTraffic writes, in bytes of its lines.
	struct FLogBytes : public FOutputDevice
	{
		FLogBytes() { GLog->AddOutputDevice(this); }
		~FLogBytes() override { GLog->RemoveOutputDevice(this); }
		void Serialize(const TCHAR* Message, ELogVerbosity::Type, const FName& Category) override
		{
			if (Category == FName(TEXT("LogNetTraffic")))
			{
				Bytes += int64(std::char_traits<TCHAR>::length(Message)) + 1;
			}
		}
		int64 Bytes = 0;
	};

	void BM_RefusedCallsLog(benchmark::State& State)
	{
		const double Seconds = double(State.range(0));
		FRawMemberRoom Room;
		if (!Room.Joined(State))
		{
			return;
		}
		FNetTestSession& Session = Room.Session;
		FRawPeer& Peer = Room.Peer;
		FNetWriter Call = KindMessage(EWire::Rpc);
		Call.WriteU8(static_cast<uint8>(ERef::Guid));
		Call.WriteU32(Room.Controller);
		Call.WriteString(LongName(0));
		double Rate = 0.0;
		int64 Refused = 0;
		for (auto _ : State)
		{
			FPlatformTime::DisableManualClock();
			FLogBytes Log;
			const auto Start = std::chrono::steady_clock::now();
			const auto End = Start + std::chrono::duration<double>(Seconds);
			while (std::chrono::steady_clock::now() < End && !Peer.IsClosed())
			{
				// Keep a megabyte of calls on the way.
				while (Peer.Unsent() < 1024 * 1024)
				{
					Peer.QueueFrame(Call);
					++Refused;
				}
				Session.Tick(0.001f);
				Peer.Pump();
			}
			Rate = double(Log.Bytes) / std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
			FPlatformTime::EnableManualClock();
			if (Peer.IsClosed() || Room.Driver->ClientConnections.Num() != 1)
			{
				State.SkipWithError("The caller lost its connection");
				return;
			}
		}
		State.counters["calls_queued"] = double(Refused);
		State.counters["log_kb_per_s"] = Rate / 1024.0;
	}

	// A loopback address of its own for each serial, from 127.Net.0.1 on.
	std::string FreshAddress(int32 Net, int32 Serial)
	{
		return "127." + std::to_string(Net) + "." + std::to_string(Serial / 250) + "." + std::to_string(Serial % 250 + 1);
	}

	void BM_UnjoinedCrowd(benchmark::State& State)
	{
		const int32 Crowd = int32(State.range(0));
		constexpr double Seconds = 10.0;
		FMemberRoom Room;
		if (!Room.Start())
		{
			State.SkipWithError("The member did not join");
			return;
		}
		UIpNetDriver* Driver = Cast<UIpNetDriver>(Room.Session->GetServerNetDriver());
		// Five bytes a frame: its length and a call's kind, over and over.
		std::vector<uint8> Burst;
		for (int32 Index = 0; Index < 13107; ++Index)
		{
			const uint8 Frame[5] = {1, 0, 0, 0, static_cast<uint8>(EWire::Rpc)};
			Burst.insert(Burst.end(), Frame, Frame + 5);
		}
		double Longest = 0.0;
		double Growth = 0.0;
		int32 Updates = 0;
		int32 Connections = 0;
		for (auto _ : State)
		{
			FPlatformTime::DisableManualClock();
			const double Idle = ResidentMegabytes();
			// The crowd never joins; a peer the server closes opens again at once (64 to an address).
			std::vector<std::unique_ptr<FRawPeer>> Peers(static_cast<size_t>(Crowd));
			int32 Value = Room.Owned->Counter;
			bool bWaiting = false;
			double Waited = 0.0;
			const auto Start = std::chrono::steady_clock::now();
			const auto End = Start + std::chrono::duration<double>(Seconds);
			while (std::chrono::steady_clock::now() < End)
			{
				for (size_t Index = 0; Index < Peers.size(); ++Index)
				{
					std::unique_ptr<FRawPeer>& Peer = Peers[Index];
					if (!Peer || Peer->IsClosed())
					{
						Peer = std::make_unique<FRawPeer>();
						Peer->Connect(Driver->GetListenPort(), ("127.0.3." + std::to_string(Index / 32 + 1)).c_str());
						++Connections;
					}
					if (Peer->Unsent() < Burst.size())
					{
						Peer->QueueBytes(Burst.data(), Burst.size());
					}
					Peer->Pump();
				}
				// A joined player's update: the server changes its actor, the player's viewer sees it. What
				// it waits is the time of the frames in between (the crowd's own work here is on other
				// machines in truth).
				if (!bWaiting)
				{
					Room.Owned->Counter = ++Value;
					Room.Owned->ForceNetUpdate();
					Waited = 0.0;
					bWaiting = true;
				}
				const auto Frame = std::chrono::steady_clock::now();
				Room.Session->Tick(0.001f);
				Waited += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Frame).count();
				if (Room.Copy->Counter == Value)
				{
					Longest = FMath::Max(Longest, Waited);
					++Updates;
					bWaiting = false;
				}
				Growth = FMath::Max(Growth, ResidentMegabytes() - Idle);
			}
			if (bWaiting)
			{
				Longest = FMath::Max(Longest, Waited);
			}
			FPlatformTime::EnableManualClock();
			if (Updates == 0 || Room.Session->GetClientController(0) == nullptr)
			{
				State.SkipWithError("The joined player got no update or lost its connection");
				return;
			}
		}
		State.counters["crowd"] = Crowd;
		State.counters["crowd_connections"] = Connections;
		State.counters["updates"] = Updates;
		State.counters["joined_update_ms"] = Longest;
		State.counters["server_growth_mb"] = Growth;
	}

	// A raw player of the churn from an address: it joins as a viewer does, loading its map for
	// LoadSeconds, and tries again when told the server is busy (BenchJoiners::FRawViewerJoiner).
	std::unique_ptr<FRawViewerJoiner> ArrivingPlayer(int Port, const std::string& From, const TCHAR* Name, double LoadSeconds)
	{
		std::unique_ptr<FRawViewerJoiner> Player = std::make_unique<FRawViewerJoiner>();
		Player->Port = Port;
		Player->From = From;
		Player->NameOption = Name;
		Player->LoadSeconds = LoadSeconds;
		Player->Arrive(BenchJoiners::FJoinerClock::now());
		return Player;
	}

	// Newcomers beside sockets that never join. Arg 0: 100 silent connections a second from fresh
	// addresses into a table of 64, while players whose map takes 3 s arrive, alone and four behind
	// one gateway ("honest_joined_share": of 26, those that joined). Arg 1: a table of 256 filled by
	// silent sockets of four addresses that open again at once when closed, while 216 newcomers of
	// other addresses arrive one after another ("welcomed_share": of them, those welcomed).
	// The TCP driver of a session's server with a table of Places, or null (the run failed).
	UIpNetDriver* DriverWithTable(FNetTestSession& Session, benchmark::State& State, int32 Places)
	{
		UIpNetDriver* Driver = Cast<UIpNetDriver>(Session.GetServerNetDriver());
		if (Driver == nullptr || Driver->GetConnectionCap() != Places)
		{
			State.SkipWithError("The server did not start with its table");
			return nullptr;
		}
		return Driver;
	}

	void BM_ChurnWithSlowJoiners(benchmark::State& State)
	{
		const bool bReopened = State.range(0) == 1;
		const VornicTests::FScopedSetting Table(TEXT("/Script/Net.IpNetDriver"), TEXT("MaxConnections"), bReopened ? TEXT("256") : TEXT("64"));
		FNetTestSession Session(TcpServerOptions());
		UIpNetDriver* Driver = DriverWithTable(Session, State, bReopened ? 256 : 64);
		if (Driver == nullptr)
		{
			return;
		}
		const int Port = Driver->GetListenPort();
		double Share = 0.0;
		int32 Churned = 0;
		for (auto _ : State)
		{
			FPlatformTime::DisableManualClock();
			std::vector<std::unique_ptr<FRawPeer>> Silent;
			std::vector<std::unique_ptr<FRawViewerJoiner>> Players;
			int32 Succeeded = 0;
			int32 Tried = 0;
			const auto Start = std::chrono::steady_clock::now();
			const auto Deadline = Start + std::chrono::seconds(90);
			const auto Elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count(); };
			if (bReopened)
			{
				for (int32 Index = 0; Index < 256; ++Index)
				{
					Silent.push_back(std::make_unique<FRawPeer>());
					Silent.back()->Connect(Port, ("127.0.4." + std::to_string(Index % 4 + 1)).c_str());
				}
			}
			int32 Round = 0;
			while (std::chrono::steady_clock::now() < Deadline)
			{
				if (bReopened)
				{
					for (std::unique_ptr<FRawPeer>& Peer : Silent)
					{
						Peer->Pump();
						if (Peer->IsClosed())
						{
							const std::string From = "127.0.4." + std::to_string(Churned % 4 + 1);
							Peer = std::make_unique<FRawPeer>();
							Peer->Connect(Port, From.c_str());
							++Churned;
						}
					}
					// One newcomer at a time, welcomed and gone before the next.
					if (Players.empty() || Players.back()->IsDone() || Players.back()->bWelcomed)
					{
						if (!Players.empty() && Players.back()->bWelcomed)
						{
							Players.back()->Leave();
						}
						if (Tried == 216)
						{
							break;
						}
						Players.push_back(ArrivingPlayer(Port, FreshAddress(5, Tried), TEXT("Name=Newcomer"), 1e9));
						++Tried;
					}
				}
				else
				{
					// A hundred a second; each holds its socket until the server closes it.
					while (Churned < int32(Elapsed() * 100.0))
					{
						Silent.push_back(std::make_unique<FRawPeer>());
						Silent.back()->Connect(Port, FreshAddress(1, Churned).c_str());
						++Churned;
					}
					for (std::unique_ptr<FRawPeer>& Peer : Silent)
					{
						Peer->Pump();
					}
					Silent.erase(std::remove_if(Silent.begin(), Silent.end(), [](const std::unique_ptr<FRawPeer>& Peer) { return Peer->IsClosed(); }), Silent.end());
					// Every four seconds, once the table is full: one player alone and four behind one gateway.
					const bool bAllDone = std::all_of(Players.begin(), Players.end(), [](const std::unique_ptr<FRawViewerJoiner>& One) { return One->IsDone(); });
					if (bAllDone && Round == 6)
					{
						break;
					}
					if (Round < 6 && Elapsed() >= 2.0 + 4.0 * Round)
					{
						const int32 Arriving = Round < 5 ? 5 : 1;
						for (int32 Index = 0; Index < Arriving; ++Index)
						{
							const std::string From = Index == 0 ? FreshAddress(2, Round) : "127.0.6." + std::to_string(Round + 1);
							Players.push_back(ArrivingPlayer(Port, From, TEXT("Name=Slow"), 3.0));
							++Tried;
						}
						++Round;
					}
				}
				for (std::unique_ptr<FRawViewerJoiner>& Player : Players)
				{
					Player->Step(BenchJoiners::FJoinerClock::now());
				}
				Session.Tick(0.001f);
			}
			for (const std::unique_ptr<FRawViewerJoiner>& Player : Players)
			{
				Succeeded += (bReopened ? Player->bEverWelcomed : Player->bJoined) ? 1 : 0;
			}
			FPlatformTime::EnableManualClock();
			if (Tried != (bReopened ? 216 : 26) || Churned == 0)
			{
				State.SkipWithError("The churn or the newcomers did not run to their end");
				return;
			}
			Share = double(Succeeded) / double(Tried);
		}
		State.counters["churn_connections"] = Churned;
		State.counters[bReopened ? "welcomed_share" : "honest_joined_share"] = Share;
	}
}

namespace
{
	// References to objects nobody has that fit one message after Head bytes (0 refs: as many as
	// the size cap leaves); five bytes each.
	int32 RefsFor(int64 Refs, int32 Head)
	{
		return Refs > 0 ? int32(Refs) : int32((int64(UE::Net::Private::MaxMessageBytes) - Head - 16) / 5);
	}

	// Writes Num references by identity from First (a count and the references).
	void WriteUnknownRefs(FNetWriter& Writer, uint32 First, int32 Num)
	{
		Writer.WriteU32(uint32(Num));
		for (int32 Index = 0; Index < Num; ++Index)
		{
			Writer.WriteU8(uint8(ERef::Guid));
			Writer.WriteU32(First + uint32(Index));
		}
	}

	// Ticks the room until Handled reaches Until, timing each frame: each frame in which Handled
	// moved, in order, once for each it moved by. False past a minute.
	bool TimeHandling(FNetTestSession& Session, TFunctionRef<int64()> Handled, int64 Until, TArray<double>& Frames)
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
		int64 Seen = Handled();
		while (Seen < Until && std::chrono::steady_clock::now() < Deadline)
		{
			const auto Start = std::chrono::steady_clock::now();
			Session.Tick(0.001f);
			const double Ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
			for (const int64 Now = Handled(); Seen < Now; ++Seen)
			{
				Frames.Add(Ms);
			}
		}
		return Seen >= Until;
	}

	void BM_MissingReferencesOnTheServer(benchmark::State& State)
	{
		const int32 Calls = int32(State.range(1));
		FMemberRoom Room;
		if (!Room.Start())
		{
			State.SkipWithError("The member did not join");
			return;
		}
		FActorSpawnParameters Params;
		Params.Owner = Room.Session->GetServerControllerOf(0);
		ANetTestRefs* Refs = Room.Session->GetServerWorld()->SpawnActor<ANetTestRefs>(Params);
		if (!Room.Session->TickUntil([&] { return Room.Session->FindClientCopy(0, Refs) != nullptr; }, 600))
		{
			State.SkipWithError("The member did not get its actor");
			return;
		}
		FNetWriter Head = KindMessage(EWire::Rpc);
		Head.WriteU8(uint8(ERef::Guid));
		Head.WriteU32(Room.Session->GetServerNetDriver()->GetNetGUID(Refs));
		Head.WriteString(TEXT("Server_Targets"));
		const int32 Num = RefsFor(State.range(0), Head.Num());
		UGameNetDriver* Server = Room.Session->GetServerNetDriver();
		TArray<double> Frames;
		for (auto _ : State)
		{
			Frames.Reset();
			// A call is handled once the server refused it or its actor took it.
			const auto Handled = [&] { return Server->GetRefusedMessages() + Refs->KnownTargetsOfCalls.Num(); };
			const int64 Before = Handled();
			for (int32 Call = 0; Call < Calls; ++Call)
			{
				// New identities for every call: what one named is not the next one's.
				FNetWriter Message = Head;
				WriteUnknownRefs(Message, 0x40000000u + uint32(Call) * uint32(Num), Num);
				Room.Link()->Send(Message.GetBytes(), true);
			}
			if (!TimeHandling(*Room.Session, Handled, Before + Calls, Frames))
			{
				State.SkipWithError("The server did not handle the calls");
				return;
			}
			if (Room.Session->GetServerNetDriver()->ClientConnections.Num() != 1)
			{
				State.SkipWithError("The caller lost its connection");
				return;
			}
		}
		State.counters["refs_per_call"] = Num;
		State.counters["call_mb"] = double(Head.Num() + 4 + int64(Num) * 5) / (1024.0 * 1024.0);
		State.counters["missing_refs_ms"] = *std::max_element(Frames.GetData(), Frames.GetData() + Frames.Num());
		State.counters["first_call_ms"] = Frames[0];
		State.counters["calls"] = Calls;
		State.counters["last_call_ms"] = Frames.Last();
	}

	// A member room whose server opens actors of the reference type on the viewer by the bytes it
	// sends, under identities of its own.
	struct FViewerOfAHostileServer : FMemberRoom
	{
		FNetLink* ServerLink() const
		{
			UGameNetConnection* Connection = Cast<UGameNetConnection>(Session->GetServerNetDriver()->ClientConnections[0]);
			return Connection != nullptr ? Connection->Link.Get() : nullptr;
		}
		UGameNetDriver* Viewer() const { return Session->GetClientNetDriver(0); }
		bool OpenRefs(uint32 Guid)
		{
			FNetWriter Open = KindMessage(EWire::ActorOpen);
			Open.WriteU32(Guid);
			Open.WriteString(ANetTestRefs::StaticClass()->GetPathName());
			Open.WriteString(FString());
			Open.WriteU8(ROLE_SimulatedProxy);
			for (int32 Index = 0; Index < 9; ++Index)
			{
				Open.WriteDouble(Index >= 6 ? 1.0 : 0.0);
			}
			Open.WriteU8(0);
			Open.WriteU32(0);
			Open.WriteU16(0);
			Open.WriteU32(0);
			ServerLink()->Send(Open.GetBytes(), true);
			return Session->TickUntil([&] { return Viewer()->GetObjectFromNetGUID(Guid) != nullptr; }, 600);
		}
		// An update of the actor at Guid: its references (Refs by identity from FirstRef, then Nulls
		// empty ones), then (Chars > 0) one text.
		static FNetWriter Update(uint32 Guid, uint32 FirstRef, int32 Refs, int32 Chars, int32 Nulls = 0)
		{
			FNetWriter Message = KindMessage(EWire::ActorUpdate);
			Message.WriteU32(Guid);
			Message.WriteU8(0);
			Message.WriteU32(0);
			Message.WriteU16(Chars > 0 ? 2 : 1);
			Message.WriteU16(ANetTestRefs::TargetsEntry);
			WriteUnknownRefs(Message, FirstRef, Refs);
			if (Nulls > 0)
			{
				// The count covers both runs: the references, then the empty ones.
				const int32 CountAt = Message.Num() - 5 * Refs - 4;
				const uint32 Count = uint32(Refs + Nulls);
				for (int32 Byte = 0; Byte < 4; ++Byte)
				{
					Message.GetBytes()[CountAt + Byte] = uint8(Count >> (8 * Byte));
				}
				Message.GetBytes().AddZeroed(Nulls);
			}
			if (Chars > 0)
			{
				Message.WriteU16(ANetTestRefs::TextsEntry);
				Message.WriteU32(1);
				Message.WriteString(FString::ChrN(Chars, TEXT('t')));
			}
			Message.WriteU32(0);
			return Message;
		}
		int64 ServerUnsent() const { return ServerLink() != nullptr ? ServerLink()->GetQueuedSendBytes() : 0; }
	};

	void BM_MissingReferencesOnAClient(benchmark::State& State)
	{
		const int32 Values = int32(State.range(1));
		FViewerOfAHostileServer Room;
		constexpr uint32 Actor = 0x30000000;
		if (!Room.Start() || !Room.OpenRefs(Actor))
		{
			State.SkipWithError("The viewer did not join or open the actor");
			return;
		}
		ANetTestRefs* Seen = Cast<ANetTestRefs>(Room.Viewer()->GetObjectFromNetGUID(Actor));
		const int32 Num = RefsFor(State.range(0), 32);
		TArray<double> Frames;
		for (auto _ : State)
		{
			Frames.Reset();
			for (int32 Value = 0; Value < Values; ++Value)
			{
				Room.ServerLink()->Send(FViewerOfAHostileServer::Update(Actor, 0x40000000u + uint32(Value) * uint32(Num), Num, 0).GetBytes(), true);
			}
			// A value past the cap is refused; one within it is read whole (then one value a run: its
			// list is no longer empty).
			const int64 Before = Room.Viewer()->GetRefusedMessages();
			const auto Handled = [&] { return FMath::Max<int64>(Room.Viewer()->GetRefusedMessages() - Before, Seen->Targets.Num() > 0 ? 1 : 0); };
			if (!TimeHandling(*Room.Session, Handled, Values, Frames))
			{
				State.SkipWithError("The viewer did not handle the values");
				return;
			}
		}
		State.counters["refs_per_value"] = Num;
		State.counters["value_mb"] = double(int64(Num) * 5) / (1024.0 * 1024.0);
		State.counters["missing_refs_ms"] = *std::max_element(Frames.GetData(), Frames.GetData() + Frames.Num());
	}

	void BM_ClientGrowth(benchmark::State& State)
	{
		const int64 SentBytes = State.range(0) * 1024 * 1024;
		FViewerOfAHostileServer Room;
		if (!Room.Start())
		{
			State.SkipWithError("The viewer did not join");
			return;
		}
		// Each actor gets a value naming as many objects it never opens as one message may (which
		// waits for them), followed by a million empty references (a byte sent, eight held each),
		// and a text of a million characters.
		constexpr int32 RefsPerValue = 65536;
		constexpr int32 Nulls = 1024 * 1024;
		constexpr int32 Chars = 1024 * 1024;
		double Growth = 0.0;
		int64 Sent = 0;
		int32 Actors = 0;
		for (auto _ : State)
		{
			Room.Session->TickFrames(10, 0.001f);
			const double Before = ResidentMegabytes();
			while (Sent < SentBytes)
			{
				const uint32 Guid = 0x30000000u + uint32(Actors);
				if (!Room.OpenRefs(Guid))
				{
					State.SkipWithError("The viewer did not open an actor");
					return;
				}
				const FNetWriter Message = FViewerOfAHostileServer::Update(Guid, 0x40000000u + uint32(Actors) * RefsPerValue, RefsPerValue, Chars, Nulls);
				Room.ServerLink()->Send(Message.GetBytes(), true);
				Sent += Message.Num();
				++Actors;
				if (!Room.Session->TickUntil([&] { return Room.ServerUnsent() == 0; }, 100000))
				{
					State.SkipWithError("The server's bytes did not go");
					return;
				}
				Growth = FMath::Max(Growth, ResidentMegabytes() - Before);
			}
			Room.Session->TickFrames(20, 0.001f);
			Growth = FMath::Max(Growth, ResidentMegabytes() - Before);
			if (!Room.Viewer()->ConnectionError.IsEmpty())
			{
				State.SkipWithError("The viewer lost its server");
				return;
			}
		}
		State.counters["sent_mb"] = double(Sent) / (1024.0 * 1024.0);
		State.counters["actors"] = Actors;
		State.counters["client_growth_mb"] = Growth;
	}
}

namespace
{
	// A table of 256 held by connections that said their Hello and never join, and a churn of more of
	// them, while honest players come. Each row: the churn's rate, the addresses the hold and the churn
	// come from, the players (in groups behind one address), their map's load time and spacing, and
	// whether they are engine clients rather than raw peers.
	struct FHeldTableCase
	{
		const char* Name;
		double ChurnPerSecond;
		int32 AttackAddresses;
		int32 Players;
		int32 PerAddress;
		double LoadSeconds;
		double SpacingSeconds;
		bool bEngineClients;
	};
	const FHeldTableCase HeldTableCases[] = {
		{"churn 100/s from 256 addresses, players join at once", 100.0, 256, 16, 1, 0.0, 0.5, false},
		{"churn 10/s from 256 addresses, a 3 s map load", 10.0, 256, 4, 1, 3.0, 2.0, false},
		{"churn 2/s from 256 addresses, a 3 s map load", 2.0, 256, 4, 1, 3.0, 2.0, false},
		{"hold and churn 2/s from 4 addresses, a 3 s map load", 2.0, 4, 5, 1, 3.0, 2.0, false},
		{"four players behind one gateway, churn 10/s, a 3 s map load", 10.0, 256, 20, 4, 3.0, 4.0, false},
		{"real viewers, churn 100/s from 256 addresses", 100.0, 256, 3, 1, 0.0, 3.0, true},
	};
	// Seconds the hold has lasted when the players begin to come: longer than a fair load time, so
	// that the rows measure a hold that goes on, not the first arrivals' own time.
	constexpr double HoldBeforePlayersSeconds = 22.0;

	// Seconds after its arrival within which a player counts as joined: room for a viewer's tries
	// again after busy answers (1, 2, 4 and 8 s) and its map load.
	constexpr double HeldTableJoinSeconds = 30.0;

	// "honest_joined_share": of the players (raw ones that join and try again as a viewer does, or
	// engine viewers), those that joined within HeldTableJoinSeconds of their arrival.
	void BM_HeldTableEviction(benchmark::State& State)
	{
		const FHeldTableCase& Case = HeldTableCases[State.range(0)];
		State.SetLabel(Case.Name);
		FNetTestSession Session(TcpServerOptions(Case.bEngineClients ? Case.Players : 0));
		UIpNetDriver* Driver = DriverWithTable(Session, State, 256);
		if (Driver == nullptr)
		{
			return;
		}
		const int Port = Driver->GetListenPort();
		double Share = 0.0;
		int32 Churned = 0;
		for (auto _ : State)
		{
			FPlatformTime::DisableManualClock();
			std::vector<std::unique_ptr<FRawPeer>> Held;
			const auto Open = [&](int32 Serial) {
				Held.push_back(std::make_unique<FRawPeer>());
				Held.back()->Connect(Port, FreshAddress(7, Serial % Case.AttackAddresses).c_str());
				Held.back()->QueueFrame(HelloMessage(FNetworkVersion::GetLocalNetworkVersion(), {TEXT("Name=Held")}));
			};
			const auto PumpHeld = [&] {
				for (std::unique_ptr<FRawPeer>& Peer : Held)
				{
					Peer->Pump();
				}
				Held.erase(std::remove_if(Held.begin(), Held.end(), [](const std::unique_ptr<FRawPeer>& Peer) { return Peer->IsClosed(); }), Held.end());
			};
			for (int32 Index = 0; Index < 255; ++Index)
			{
				Open(Index);
			}
			const auto Welcomed = [&] {
				return std::count_if(Held.begin(), Held.end(), [](const std::unique_ptr<FRawPeer>& Peer) { return Peer->FindFrame(EWire::Welcome) != nullptr; });
			};
			const auto FillBy = std::chrono::steady_clock::now() + std::chrono::seconds(20);
			while (Welcomed() < 255 && std::chrono::steady_clock::now() < FillBy)
			{
				PumpHeld();
				Session.Tick(0.001f);
			}
			if (Welcomed() < 255)
			{
				FPlatformTime::EnableManualClock();
				State.SkipWithError("The hold did not fill the table");
				return;
			}
			const auto Start = std::chrono::steady_clock::now();
			const auto Elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count(); };
			std::vector<std::unique_ptr<FRawViewerJoiner>> Players;
			std::vector<double> ArrivedAt;
			int32 Arrived = 0;
			int32 Joined = 0;
			Churned = 0;
			while (Elapsed() < HoldBeforePlayersSeconds + 60.0)
			{
				while (Churned < int32(Elapsed() * Case.ChurnPerSecond))
				{
					Open(255 + Churned++);
				}
				PumpHeld();
				const double Now = Elapsed();
				if (Arrived < Case.Players && Now >= HoldBeforePlayersSeconds + Case.SpacingSeconds * (Arrived / Case.PerAddress))
				{
					const int32 Group = Arrived / Case.PerAddress;
					for (int32 Index = 0; Index < Case.PerAddress && Arrived < Case.Players; ++Index, ++Arrived)
					{
						ArrivedAt.push_back(Now);
						if (Case.bEngineClients)
						{
							Session.StartConnect(Arrived, TEXT("?Name=Viewer"));
							continue;
						}
						Players.push_back(ArrivingPlayer(Port, FreshAddress(8, Case.PerAddress > 1 ? 0 : Group), TEXT("Name=Player"), Case.LoadSeconds));
					}
				}
				bool bAllDone = Arrived == Case.Players;
				for (int32 Index = 0; Index < Arrived; ++Index)
				{
					const bool bLate = Now - ArrivedAt[size_t(Index)] > HeldTableJoinSeconds;
					if (Case.bEngineClients)
					{
						bAllDone = bAllDone && (Session.GetClientController(Index) != nullptr || bLate);
						continue;
					}
					FRawViewerJoiner& Player = *Players[size_t(Index)];
					if (!bLate)
					{
						Player.Step(BenchJoiners::FJoinerClock::now());
					}
					bAllDone = bAllDone && (Player.IsDone() || bLate);
				}
				if (bAllDone)
				{
					break;
				}
				Session.Tick(0.001f);
			}
			for (int32 Index = 0; Index < Arrived; ++Index)
			{
				Joined += (Case.bEngineClients ? Session.GetClientController(Index) != nullptr : Players[size_t(Index)]->bJoined) ? 1 : 0;
			}
			FPlatformTime::EnableManualClock();
			if (Arrived != Case.Players || Churned == 0)
			{
				State.SkipWithError("The players or the churn did not run to their end");
				return;
			}
			Share = double(Joined) / double(Case.Players);
		}
		State.counters["churn_connections"] = Churned;
		State.counters["honest_joined_share"] = Share;
	}
}

BENCHMARK(BM_LoginOptionLookup)->Arg(64)->Arg(4096)->Arg(500000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HelloWithManyOptions)->Arg(500000)->Arg(4000000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_CallsByUnknownNames)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UnfinishedMessages)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StalledMember)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CallsWithNewNameValues)->Arg(3200)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CallsToShortPaths)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefusedCallsLog)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UnjoinedCrowd)->Arg(255)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ChurnWithSlowJoiners)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
// At the size cap, and as the reports measured them (a call of 200,000, a value of 300,000).
BENCHMARK(BM_MissingReferencesOnTheServer)->Args({0, 100})->Args({200000, 3})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MissingReferencesOnAClient)->Args({0, 10})->Args({300000, 1})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ClientGrowth)->Arg(384)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HeldTableEviction)->DenseRange(0, int(UE_ARRAY_COUNT(HeldTableCases)) - 1)->Unit(benchmark::kMillisecond)->Iterations(1);
