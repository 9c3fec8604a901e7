// A room of 30: the poses of 29 peers, each sending 12.5 a second (texts of 150 bytes to 1.3 KB, a
// still head up to tracked hands and joints), reaching a machine that runs at 10 frames a second,
// over 600 frames. Each arriving text is read by the relay socket's intake, off the game thread (its
// cost is "intake_us_per_frame", apart); the game thread's pose work of a frame is the room
// session's: every arriving frame goes through its fast path, and once per frame the newest pose of
// each peer, as the intake read it, is applied to that peer's avatar. The baseline parses the same
// newest texts with the engine's JSON reader alone, on the game thread. The paired run reports both
// per frame and their ratio (the goal: within 1.5). Every run fails unless the fast path took every
// frame and each peer's avatar moved to a place its poses name.
#include "../../Source/VornicRIZiziri/Tests/RoomClock/RoomMachines.h"

#include "Characters/VornicController.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabPeerAvatar.h"
#include "Collab/VornicRelaySpace.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "../Common/PairedTimes.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <thread>
#include <vector>

using namespace VornicRoomTests;

namespace
{
	constexpr int32 NumPeers = 29;
	constexpr int32 NumFrames = 600;
	constexpr double FrameSeconds = 0.1;
	constexpr double PoseSeconds = 1.0 / 12.5;

	using BenchPairs::ThreadSeconds;

	FString Numbers(int32 Count, double Base)
	{
		FString Out = TEXT("[");
		for (int32 I = 0; I < Count; ++I)
		{
			Out += FString::Printf(TEXT("%s%.4f"), I ? TEXT(",") : TEXT(""), Base + 0.0137 * I);
		}
		return Out + TEXT("]");
	}

	// The pose of peer Peer at its N-th send, as the relay hands it on (with "from"). Peers differ in
	// what they track, so the texts range from a head alone to both hands with their joints.
	FString PoseText(int32 Peer, int32 N)
	{
		const double T = N * PoseSeconds;
		FString Text = FString::Printf(TEXT("{\"t\":\"pose\",\"p\":[%.4f,1.6500,%.4f],\"y\":%.3f,\"x\":%.3f,\"m\":\"w\",\"c\":%d"), Peer * 0.5 + 0.01 * T,
			-1.0 - 0.02 * T, 10.0 * Peer + T, 2.5, Peer % 8);
		if (Peer % 3 != 0)
		{
			Text += FString::Printf(TEXT(",\"h\":{\"l\":%s,\"r\":%s}"), *Numbers(11, 0.2 + T * 0.001), *Numbers(11, -0.2));
		}
		if (Peer % 3 == 2)
		{
			// Tracked fingers: a base and 24 joint offsets of each hand (size grows with the peer).
			const int32 Joints = 3 + 3 * FMath::Min(24, 4 + Peer);
			Text += FString::Printf(TEXT(",\"j\":{\"l\":%s,\"r\":%s}"), *Numbers(Joints, 0.3), *Numbers(Joints, -0.3));
		}
		return Text + FString::Printf(TEXT(",\"lt\":\"room\",\"from\":%d}"), Peer);
	}

	// The texts arriving in each frame, in arrival order (peers' sends are spread over the frame).
	const std::vector<std::vector<FString>>& Stream()
	{
		static const std::vector<std::vector<FString>> Frames = [] {
			std::vector<std::vector<FString>> Out(NumFrames);
			for (int32 Peer = 1; Peer <= NumPeers; ++Peer)
			{
				const double Phase = PoseSeconds * Peer / NumPeers;
				for (int32 N = 0;; ++N)
				{
					const int32 Frame = static_cast<int32>((Phase + N * PoseSeconds) / FrameSeconds);
					if (Frame >= NumFrames)
					{
						break;
					}
					Out[Frame].push_back(PoseText(Peer, N));
				}
			}
			return Out;
		}();
		return Frames;
	}

	struct FPoseRoom
	{
		FPoseRoom() : Engine(ViewerInstance()), Machine(Engine.GetGameInstance(), NumPeers + 1, false)
		{
			// A relay socket of its own (to an address where nothing listens; the game thread's queue,
			// where its retries would run, is not run): its intake frees the poses let go.
			Machine.Session->ConnectRelay(FString::Printf(TEXT("ws://127.0.0.1:%d/"), ClosedLoopbackPort()));
			Machine.Session->MyPeerId = NumPeers + 1;
			for (int32 Peer = 1; Peer <= NumPeers; ++Peer)
			{
				Machine.Session->AddPeer(Peer);
			}
		}

		// The session's pose work over the whole stream as the intake read it, the session holding
		// what it keeps alone, as it does once the intake let a frame go (so it frees what it drops);
		// the frames it took. The time spent taking frames on arrival is added to TakeSeconds.
		int64 Run(std::vector<std::vector<FVornicRelayFrame>>&& Read, double& TakeSeconds)
		{
			int64 Taken = 0;
			for (std::vector<FVornicRelayFrame>& Frame : Read)
			{
				const double Start = ThreadSeconds();
				for (FVornicRelayFrame& Arrived : Frame)
				{
					Taken += Machine.Session->TakeRawPose(Arrived) ? 1 : 0;
					Arrived.Message.Reset();
				}
				TakeSeconds += ThreadSeconds() - Start;
				Machine.Session->ApplyLatestPoses();
			}
			return Taken;
		}

		// Each peer's avatar moved from where it stood before the first run to a place one of that
		// peer's poses names (the reader's view of the texts, within a centimetre). The avatar
		// places itself on its first pose and glides to later ones as its world ticks, which the
		// pose work alone does not do.
		bool AvatarsPlacedByTheirPoses(const TArray<FVector>& Before) const
		{
			TArray<bool> Placed;
			Placed.Init(false, NumPeers + 1);
			const TArray<FVector> Now = AvatarLocations();
			for (const std::vector<FString>& Frame : Stream())
			{
				for (const FString& Text : Frame)
				{
					TSharedPtr<FJsonObject> Pose;
					const TArray<TSharedPtr<FJsonValue>>* P = nullptr;
					if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Pose) || !Pose->TryGetArrayField(TEXT("p"), P) || P->Num() != 3)
					{
						return false;
					}
					const int32 Peer = int32(Pose->GetNumberField(TEXT("from")));
					const FVector At = VornicRelaySpace::ToUE((*P)[0]->AsNumber(), (*P)[1]->AsNumber(), (*P)[2]->AsNumber());
					if (Peer >= 1 && Peer <= NumPeers && Now[Peer].Equals(At, 1.0) && !Now[Peer].Equals(Before[Peer], 1.0))
					{
						Placed[Peer] = true;
					}
				}
			}
			for (int32 Peer = 1; Peer <= NumPeers; ++Peer)
			{
				if (!Placed[Peer] || AvatarOf(Peer) == nullptr)
				{
					return false;
				}
			}
			return true;
		}

		const AVornicCollabPeerAvatar* AvatarOf(int32 Peer) const
		{
			const AVornicController* Proxy = Machine.PeerUser(Peer);
			return Proxy ? Cast<AVornicCollabPeerAvatar>(Proxy->GetPawn()) : nullptr;
		}

		TArray<FVector> AvatarLocations() const
		{
			TArray<FVector> Out;
			Out.Add(FVector::ZeroVector);
			for (int32 Peer = 1; Peer <= NumPeers; ++Peer)
			{
				const AVornicCollabPeerAvatar* Avatar = AvatarOf(Peer);
				Out.Add(Avatar ? Avatar->GetActorLocation() : FVector::ZeroVector);
			}
			return Out;
		}

		FTestWorld Engine;
		FViewerMachine Machine;
	};

	// The engine's JSON reader on the newest text of each peer in each frame; the objects it made.
	int64 ReadLatestAlone()
	{
		int64 Parsed = 0;
		std::vector<const FString*> Latest(NumPeers + 1, nullptr);
		for (const std::vector<FString>& Frame : Stream())
		{
			for (const FString& Text : Frame)
			{
				// The peer's id ends the text (the relay's "from").
				const int32 At = Text.Find(TEXT("\"from\":"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
				Latest[FCString::Atoi(*Text + At + 7)] = &Text;
			}
			for (const FString*& Text : Latest)
			{
				if (Text)
				{
					TSharedPtr<FJsonObject> Object;
					Parsed += FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(*Text), Object) && Object.IsValid() ? 1 : 0;
					Text = nullptr;
				}
			}
		}
		return Parsed;
	}

	int64 StreamBytes()
	{
		int64 Bytes = 0;
		for (const std::vector<FString>& Frame : Stream())
		{
			for (const FString& Text : Frame)
			{
				Bytes += FTCHARToUTF8(*Text).Length();
			}
		}
		return Bytes;
	}
}

namespace
{
	// The stream as the relay socket's intake reads it, on a thread of its own as the intake does,
	// and that thread's time.
	std::vector<std::vector<FVornicRelayFrame>> ReadByTheIntake(double& Seconds)
	{
		std::vector<std::vector<FVornicRelayFrame>> Read;
		std::thread([&Read, &Seconds] {
			const double Start = ThreadSeconds();
			for (const std::vector<FString>& Frame : Stream())
			{
				std::vector<FVornicRelayFrame>& Frames = Read.emplace_back();
				for (const FString& Text : Frame)
				{
					Frames.push_back(ReadAsTheIntake(Text));
				}
			}
			Seconds += ThreadSeconds() - Start;
		}).join();
		return Read;
	}
}

static void BM_RoomPosesAgainstJsonReader(benchmark::State& State)
{
	double IntakeSeconds = 0.0;
	FPoseRoom Room;
	double PoseSecondsTotal = 0.0;
	double TakeSecondsTotal = 0.0;
	double ReaderSecondsTotal = 0.0;
	int64 Taken = 0;
	int64 Parsed = 0;
	const TArray<FVector> Before = Room.AvatarLocations();
	{
		// One untimed run of each first: whichever runs first otherwise pays for warming the
		// allocator and the caches.
		double Ignored = 0.0;
		ReadLatestAlone();
		Room.Run(ReadByTheIntake(Ignored), Ignored);
	}
	for (auto _ : State)
	{
		std::vector<std::vector<FVornicRelayFrame>> Read = ReadByTheIntake(IntakeSeconds);
		const double A = ThreadSeconds();
		Parsed = ReadLatestAlone();
		const double B = ThreadSeconds();
		Taken = Room.Run(MoveTemp(Read), TakeSecondsTotal);
		const double C = ThreadSeconds();
		ReaderSecondsTotal += B - A;
		PoseSecondsTotal += C - B;
	}
	const double Runs = static_cast<double>(State.iterations());
	State.counters["pose_us_per_frame"] = PoseSecondsTotal / Runs / NumFrames * 1e6;
	State.counters["take_us_per_frame"] = TakeSecondsTotal / Runs / NumFrames * 1e6;
	State.counters["reader_us_per_frame"] = ReaderSecondsTotal / Runs / NumFrames * 1e6;
	State.counters["intake_us_per_frame"] = IntakeSeconds / Runs / NumFrames * 1e6;
	State.counters["ratio"] = ReaderSecondsTotal > 0.0 ? PoseSecondsTotal / ReaderSecondsTotal : 0.0;
	State.counters["texts_taken"] = static_cast<double>(Taken);
	State.counters["parses_per_frame"] = static_cast<double>(Parsed) / NumFrames;
	State.counters["bytes_per_second"] = static_cast<double>(StreamBytes()) / (NumFrames * FrameSeconds);
	if (Taken != [] {
			int64 N = 0;
			for (const std::vector<FString>& Frame : Stream())
			{
				N += static_cast<int64>(Frame.size());
			}
			return N;
		}())
	{
		State.SkipWithError("the fast path refused a well-formed pose");
		return;
	}
	if (!Room.AvatarsPlacedByTheirPoses(Before))
	{
		State.SkipWithError("an avatar was not moved to where its peer's poses put it");
	}
}
BENCHMARK(BM_RoomPosesAgainstJsonReader)->Unit(benchmark::kMillisecond)->Iterations(5);
