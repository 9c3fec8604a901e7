// The socket search among 2,000 candidate sockets (200 parts of 10 sockets around one source
// socket) against its sphere overlap and the reads of those sockets alone.

#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "MSSRBPLibrary.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/UObjectGlobals.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
	// The grid in FScene holds 10 x 10 x 2 parts, exactly this many. Above 200, P / 100 starts a
	// further layer 10 units higher, and the error texts below spell out 2,000 by hand.
	constexpr int32 NumParts = 200;
	constexpr int32 SocketsPerPart = 10;
	constexpr int32 NumCandidates = NumParts * SocketsPerPart;

	// H is half the edge length. The sockets sit on the -X face whatever Forward is, since Forward
	// only turns them; with NumSockets 0 it has no effect.
	UStaticMesh* Cube(UWorld* World, float H, int32 NumSockets, const FVector& Forward)
	{
		UStaticMesh* Mesh = NewObject<UStaticMesh>(World);
		const TArray<FVector3f> V = {FVector3f(-H, -H, -H), FVector3f(H, -H, -H), FVector3f(H, H, -H), FVector3f(-H, H, -H),
			FVector3f(-H, -H, H), FVector3f(H, -H, H), FVector3f(H, H, H), FVector3f(-H, H, H)};
		const TArray<uint32> I = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 3, 0, 4, 3, 4, 7};
		Mesh->BuildFromArrays(V, I);
		for (int32 S = 0; S < NumSockets; ++S)
		{
			// The index keeps the names distinct, and ten sockets span Y 0 to 0.9, inside the face
			// of a part with H = 2.
			Mesh->AddSocket(FName(*FString::Printf(TEXT("Peg_%d"), S)), FTransform(Forward.Rotation(), FVector(-H, 0.1 * S, 0)));
		}
		return Mesh;
	}

	AActor* Place(UWorld* World, UStaticMesh* Mesh, const FVector& At)
	{
		AActor* Actor = World->SpawnActor<AActor>(At, FRotator::ZeroRotator);
		UStaticMeshComponent* Comp = NewObject<UStaticMeshComponent>(Actor);
		Actor->SetRootComponent(Comp);
		// A plain AActor has no root component to hold the spawn location, so it is written to the
		// new root here, before registration places the component in the world.
		Comp->SetRelativeLocation_Direct(At);
		Comp->SetStaticMesh(Mesh);
		Comp->RegisterComponent();
		return Actor;
	}

	// One mover at the origin with a socket at +10 X facing +X; the parts in a block ahead of it,
	// all within the search's reach, their sockets facing it.
	struct FScene
	{
		FScene()
		{
			FTestWorld::FOptions Options;
			Options.bScanContent = false;
			Test = std::make_unique<FTestWorld>(Options);
			UWorld* World = Test->GetWorld();
			UStaticMesh* MoverMesh = Cube(World, 10.f, 0, FVector(1, 0, 0));
			MoverMesh->AddSocket(FName(TEXT("Peg")), FTransform(FVector(10, 0, 0)));
			Mover = Place(World, MoverMesh, FVector::ZeroVector);
			UStaticMesh* PartMesh = Cube(World, 2.f, SocketsPerPart, FVector(-1, 0, 0));
			for (int32 P = 0; P < NumParts; ++P)
			{
				// P = 137 gives column 7, row 3, layer 1, so (55, -10, 5). The socket farthest
				// from the source, at (63, -25, ±5), is about 58.8 units away, which SearchDist
				// has to cover.
				Place(World, PartMesh, FVector(20.0 + 5.0 * (P % 10), -25.0 + 5.0 * ((P / 10) % 10), -5.0 + 10.0 * (P / 100)));
			}
			// The world position of the mover's Peg socket, written by hand: it must change along
			// with that socket or the mover's place.
			Source = FVector(10, 0, 0);
		}

		std::unique_ptr<FTestWorld> Test;
		// Owned by the world in Test, so it is valid only as long as Test lives.
		AActor* Mover = nullptr;
		FVector Source;
	};

	FScene& Scene()
	{
		static FScene Instance;
		return Instance;
	}

	// The overlaps of the source socket's sphere and the transforms of the sockets they carry.
	int32 OverlapsAndSocketReads(const FScene& S, const FSnapSettings& Settings)
	{
		TArray<FOverlapResult> Overlaps;
		// The mover's own socket must stay out of the overlaps: it would raise the count to 2,001
		// and fail the callers' check.
		UMSSRBPLibrary::SphereOverlapComponents(S.Mover, S.Source, Settings.SearchDist, {S.Mover}, {}, Overlaps);
		int32 Read = 0;
		for (const FOverlapResult& Overlap : Overlaps)
		{
			UPrimitiveComponent* Comp = Overlap.GetComponent();
			TArray<FComponentSocketDescription> Sockets;
			Comp->QuerySupportedSockets(Sockets);
			for (const FComponentSocketDescription& Socket : Sockets)
			{
				benchmark::DoNotOptimize(UMSSRBPLibrary::GetSocketTransform(Comp, Socket.Name, 0));
				++Read;
			}
		}
		return Read;
	}

	void BM_SearchSel2000Candidates(benchmark::State& State)
	{
		const FScene& S = Scene();
		const FSnapSettings Settings;
		// Checked once before timing, because the item count below assumes 2,000 candidates per
		// iteration.
		if (OverlapsAndSocketReads(S, Settings) != NumCandidates)
		{
			State.SkipWithError("the scene does not offer 2,000 candidate sockets");
			return;
		}
		for (auto _ : State)
		{
			FSnapSocket Source;
			FSnapSocket Target;
			// Fresh outputs in every iteration, so no search sees an earlier one's results.
			TSet<const AActor*> Attached;
			if (!UMSSRBPLibrary::SearchSel({S.Mover}, Settings, Source, Target, Attached))
			{
				State.SkipWithError("no pair found");
				return;
			}
			benchmark::DoNotOptimize(Target);
		}
		State.SetItemsProcessed(State.iterations() * NumCandidates);
	}
	BENCHMARK(BM_SearchSel2000Candidates)->Unit(benchmark::kMicrosecond);

	void BM_OverlapsAndSocketReadsAlone(benchmark::State& State)
	{
		const FScene& S = Scene();
		// The same default settings as the search run, hence the same sphere radius.
		const FSnapSettings Settings;
		for (auto _ : State)
		{
			// Here the check is inside the timed loop, but it costs only one integer comparison.
			if (OverlapsAndSocketReads(S, Settings) != NumCandidates)
			{
				State.SkipWithError("the scene does not offer 2,000 candidate sockets");
				return;
			}
		}
		State.SetItemsProcessed(State.iterations() * NumCandidates);
	}
	BENCHMARK(BM_OverlapsAndSocketReadsAlone)->Unit(benchmark::kMicrosecond);
}
