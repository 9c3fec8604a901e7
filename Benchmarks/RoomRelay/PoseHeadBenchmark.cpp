// The poses' fast path taking a hostile peer's pose: the longest text it takes (64 KiB), of 4,360
// short top-level names, read as the relay socket's intake reads it (off the game thread), then
// taken by a room session's TakeRawPose on the game thread, once per arriving frame. "pose_head_ms"
// is the mean time of one take (goal: at most 1 ms), beside the intake's reading of the frame
// ("intake_read_ms", not on the game thread) and the engine's JSON reader on the same text
// ("reader_ms"). It fails unless every take kept the pose under its peer.
#include "../../Source/VornicRIZiziri/Tests/RoomClock/RoomMachines.h"

#include "Managers/VornicCollabSceneSession.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "../Common/PairedTimes.h"

#include <benchmark/benchmark.h>

using namespace VornicRoomTests;

namespace
{
	constexpr int32 HostilePeer = 5;
	constexpr int32 ShortNames = 4360;

	// {"t":"pose","n0000":0,...,"pad":"xx..","from":5}: 4,360 top-level names in all, most of one
	// length and differing only in their last letters, padded to the longest pose the fast path takes.
	FString ManyNamesPose()
	{
		FString Text = TEXT("{\"t\":\"pose\"");
		for (int32 Name = 0; Name < ShortNames - 3; ++Name)
		{
			Text += FString::Printf(TEXT(",\"n%04d\":%d"), Name, Name % 10);
		}
		const FString End = FString::Printf(TEXT(",\"from\":%d}"), HostilePeer);
		const int32 Pad = UVornicCollabSceneSession::MaxRawPoseChars - Text.Len() - End.Len() - 9;
		return Text + TEXT(",\"pad\":\"") + FString::ChrN(FMath::Max(Pad, 0), TEXT('x')) + TEXT("\"") + End;
	}
}

static void BM_PoseHeadOfManyShortNames(benchmark::State& State)
{
	FTestWorld Engine(ViewerInstance());
	FViewerMachine Machine(Engine.GetGameInstance(), 1, false);
	UVornicCollabSceneSession* Session = Machine.Session;
	const FString Text = ManyNamesPose();
	bool bTaken = true;
	double IntakeSeconds = 0.0;
	double TakeSeconds = 0.0;
	double ReaderSeconds = 0.0;
	for (auto _ : State)
	{
		const double Read = BenchPairs::ThreadSeconds();
		const FVornicRelayFrame Frame = ReadAsTheIntake(Text);
		const double Start = BenchPairs::ThreadSeconds();
		bTaken = Session->TakeRawPose(Frame) && bTaken;
		const double Taken = BenchPairs::ThreadSeconds();
		IntakeSeconds += Start - Read;
		TSharedPtr<FJsonObject> Object;
		benchmark::DoNotOptimize(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Object));
		ReaderSeconds += BenchPairs::ThreadSeconds() - Taken;
		TakeSeconds += Taken - Start;
		bTaken = bTaken && Session->LatestPoses.Num() == 1 && Session->LatestPoses.Contains(HostilePeer);
		Session->LatestPoses.Reset();
	}
	const double Runs = double(State.iterations());
	State.counters["pose_chars"] = double(Text.Len());
	State.counters["pose_names"] = double(ShortNames);
	State.counters["pose_head_ms"] = TakeSeconds / Runs * 1e3;
	State.counters["pose_head_goal_ms"] = 1.0;
	State.counters["reader_ms"] = ReaderSeconds / Runs * 1e3;
	State.counters["intake_read_ms"] = IntakeSeconds / Runs * 1e3;
	if (!bTaken || Text.Len() != UVornicCollabSceneSession::MaxRawPoseChars)
	{
		State.SkipWithError("the fast path did not keep the longest pose under its peer");
	}
}
BENCHMARK(BM_PoseHeadOfManyShortNames)->Unit(benchmark::kMillisecond);
