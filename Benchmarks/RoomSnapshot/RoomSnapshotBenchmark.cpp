// A late joiner's snapshot of 10,000 moved nodes: the host's sync frame read as the relay socket
// reads a frame and its state applied by the room session (every node goes to the host's place),
// against reading the same frame with the engine's JSON reader alone. Two snapshots with different places alternate, so each run really
// moves every node; a run checks nodes across the scene before it counts. The paired run reports
// both per snapshot and their ratio (the goal: within 1.5), and how many such nodes a snapshot can
// carry before it passes the 8 MiB that a host sends at most.
#include "../../Source/VornicRIZiziri/Tests/RoomClock/RoomMachines.h"

#include "Collab/VornicCollab.h"
#include "Components/SceneComponent.h"
#include "Managers/VornicCollabSceneSession.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "../Common/PairedTimes.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

using namespace VornicRoomTests;

namespace
{
	constexpr int32 NumNodes = 10000;
	constexpr double SnapshotCap = 8.0 * 1024.0 * 1024.0;

	using BenchPairs::ThreadSeconds;

	// Where a node stands in snapshot Variant (room units, metres).
	FVector RoomPlace(int32 Index, int32 Variant) { return FVector(0.01 * (Index % 100) + Variant, 1.0 + 0.001 * Index, -0.01 * (Index / 100)); }

	struct FSnapshotRoom
	{
		FSnapshotRoom() : Engine(ViewerInstance()), Machine(Engine.GetGameInstance(), 2, false)
		{
			Nodes.Reserve(NumNodes);
			for (int32 Index = 0; Index < NumNodes; ++Index)
			{
				AVornicTransformNode* Node = Machine.Node(static_cast<uint32>(Index + 1));
				Node->GetRootComponent()->SetMobility(EComponentMobility::Movable);
				Nodes.Add(Node);
				Ids.Add(Machine.Session->NodeGuid(Node));
			}
			for (int32 Variant = 0; Variant < 2; ++Variant)
			{
				FString Rows;
				Rows.Reserve(NumNodes * 96);
				for (int32 Index = 0; Index < NumNodes; ++Index)
				{
					const FVector P = RoomPlace(Index, Variant);
					Rows += FString::Printf(TEXT("%s[\"%s\",[%.4f,%.4f,%.4f],[0,0,0,1],1,\"\",[1,1,1]]"), Index ? TEXT(",") : TEXT(""), *Ids[Index], P.X, P.Y, P.Z);
				}
				Texts[Variant] = FString::Printf(TEXT("{\"t\":\"sync\",\"for\":2,\"state\":{\"lin\":0,\"xf\":[%s]},\"from\":1}"), *Rows);
			}
		}

		// Reads and applies snapshot Variant; true when nodes across the scene stand where it says.
		bool Apply(int32 Variant)
		{
			const TSharedPtr<FJsonObject> Frame = VornicCollab::FromRelayText(Texts[Variant]);
			const TSharedPtr<FJsonObject>* State = nullptr;
			if (!Frame.IsValid() || !Frame->TryGetObjectField(TEXT("state"), State) || !State)
			{
				return false;
			}
			Machine.Session->ApplySnapshot(*State);
			for (int32 Index = 0; Index < NumNodes; Index += 997)
			{
				if (Nodes[Index]->GetActorLocation().Equals(Before[Index], 1e-3))
				{
					return false;
				}
			}
			return true;
		}

		void Remember()
		{
			Before.SetNum(NumNodes);
			for (int32 Index = 0; Index < NumNodes; Index += 997)
			{
				Before[Index] = Nodes[Index]->GetActorLocation();
			}
		}

		FTestWorld Engine;
		FViewerMachine Machine;
		TArray<AVornicTransformNode*> Nodes;
		TArray<FString> Ids;
		TArray<FVector> Before;
		FString Texts[2];
	};

	bool ReadAlone(const FString& Text)
	{
		TSharedPtr<FJsonObject> Object;
		return FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Object) && Object.IsValid();
	}
}

static void BM_RoomSnapshotAgainstJsonReader(benchmark::State& State)
{
	FSnapshotRoom Room;
	double ApplySeconds = 0.0;
	double ReaderSeconds = 0.0;
	int32 Variant = 0;
	// One untimed run of each first, so neither pays for warming the allocator and the caches.
	ReadAlone(Room.Texts[0]);
	Room.Remember();
	if (!Room.Apply(Variant))
	{
		State.SkipWithError("the snapshot did not move the nodes");
		return;
	}
	for (auto _ : State)
	{
		Variant = 1 - Variant;
		const double A = ThreadSeconds();
		const bool bRead = ReadAlone(Room.Texts[Variant]);
		const double B = ThreadSeconds();
		Room.Remember();
		const double C = ThreadSeconds();
		const bool bApplied = Room.Apply(Variant);
		const double D = ThreadSeconds();
		if (!bRead || !bApplied)
		{
			State.SkipWithError("a snapshot was not read or did not move the nodes");
			return;
		}
		ReaderSeconds += B - A;
		ApplySeconds += D - C;
	}
	const double Runs = static_cast<double>(State.iterations());
	const double Bytes = static_cast<double>(FTCHARToUTF8(*Room.Texts[0]).Length());
	State.counters["apply_ms"] = ApplySeconds / Runs * 1e3;
	State.counters["reader_ms"] = ReaderSeconds / Runs * 1e3;
	State.counters["ratio"] = ReaderSeconds > 0.0 ? ApplySeconds / ReaderSeconds : 0.0;
	State.counters["snapshot_bytes"] = Bytes;
	State.counters["nodes_at_8MiB"] = SnapshotCap / (Bytes / NumNodes);
}
BENCHMARK(BM_RoomSnapshotAgainstJsonReader)->Unit(benchmark::kMillisecond)->Iterations(6);
