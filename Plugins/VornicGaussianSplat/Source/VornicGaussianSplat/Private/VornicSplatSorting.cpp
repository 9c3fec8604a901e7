/*
 * Decides when a cloud's draw order is out of date, sorts anew on a worker task and hands the
 * result back. StartSortIfNeeded notes the view in the Pending fields and launches SortSplats; the
 * task fills PendingOrder and raises bSortResultReady; TakeSortResult copies the result into Order
 * and clears bSortInFlight. Until then that flag holds back a second sort, which would share the
 * same Pending fields and scratch arrays. BuildChunkOrder works at once on the calling thread and
 * gives a coarser order of whole chunks.
 */
#include "VornicSplatSorting.h"

#include "VornicSplatRadixSort.h"

#include "Async/Async.h"
#include "HAL/IConsoleManager.h"

#include <cmath>
#include <cstring>

namespace
{
	float FloatSetting(const TCHAR* Name, float Fallback)
	{
		const IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
		return Variable ? Variable->GetFloat() : Fallback;
	}

	int32 IntSetting(const TCHAR* Name, int32 Fallback)
	{
		const IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
		return Variable ? Variable->GetInt() : Fallback;
	}

	struct FNearChunk
	{
		double Distance;
		int32 Chunk;
	};

	// A float's bit pattern mapped so that unsigned order is the order of the values.
	FORCEINLINE uint32 OrderedBits(float Value)
	{
		// A negative float's bits grow as its value falls, so they are all flipped; a positive one
		// only gets its top bit set. -2 gives 0x3FFFFFFF, -1 gives 0x407FFFFF and 1 gives
		// 0xBF800000, in rising order.
		uint32 Bits;
		std::memcpy(&Bits, &Value, 4);
		return (Bits & 0x80000000u) ? ~Bits : (Bits | 0x80000000u);
	}

	bool SameMatrix(const FMatrix& A, const FMatrix& B)
	{
		for (int32 Row = 0; Row < 4; ++Row)
		{
			for (int32 Column = 0; Column < 4; ++Column)
			{
				if (A.M[Row][Column] != B.M[Row][Column])
				{
					return false;
				}
			}
		}
		return true;
	}
}

bool FVornicSplatFrustum::IntersectsSphere(const FVector& Center, double Radius) const
{
	for (const FPlane& Plane : Planes)
	{
		// The planes face outward: a centre farther out than Radius from one plane rejects the
		// sphere. A sphere beyond a corner can still pass, which costs work but loses no visible
		// chunk.
		if (Plane.PlaneDot(Center) > Radius)
		{
			return false;
		}
	}
	return true;
}

uint32 VornicSplatSort::DepthKey32(float Depth)
{
	return OrderedBits(Depth);
}

FVornicSplatSortSettings VornicSplatSort::SettingsFor(EVornicSplatPlatform Platform)
{
	FVornicSplatSortSettings Settings;
	const float VRMargin = FloatSetting(TEXT("r.Vornic.Splat.VRSortCullMargin"), 1.2f);
	Settings.CullMargin = (Platform == EVornicSplatPlatform::VR && VRMargin > 0.0f) ? VRMargin : FloatSetting(TEXT("r.Vornic.Splat.SortCullMargin"), 2.0f);
	const int32 Mode = IntSetting(TEXT("r.Vornic.Splat.LOD"), 3);
	const int32 DesktopBudget = IntSetting(TEXT("r.Vornic.Splat.DesktopLODBudget"), 0);
	const bool bThin = Mode == 1 || (Mode == 2 && Platform == EVornicSplatPlatform::VR) || (Mode == 3 && FVornicSplatSettings::IsMobilePath(Platform))
		|| (Platform == EVornicSplatPlatform::Desktop && DesktopBudget >= 1);
	if (!bThin)
	{
		return Settings;
	}
	Settings.StartDistance = FMath::Max(1.0f, FloatSetting(TEXT("r.Vornic.Splat.LODStartDistance"), 200.0f));
	const int32 Stride = IntSetting(TEXT("r.Vornic.Splat.LODMaxStride"), 8);
	// A stride of 1 here, or a budget of 0 below, turns thinning off in SortSplats.
	Settings.MaxStride = Stride < 2 ? 1 : FMath::Min(Stride, 32);
	const int32 MobileBudget = IntSetting(TEXT("r.Vornic.Splat.MobileLODBudget"), -1);
	int32 Budget = IntSetting(TEXT("r.Vornic.Splat.LODBudget"), 300000);
	if (Platform == EVornicSplatPlatform::Mobile && MobileBudget >= 0)
	{
		Budget = MobileBudget;
	}
	else if (Platform == EVornicSplatPlatform::Desktop)
	{
		Budget = DesktopBudget;
	}
	Settings.Budget = Budget < 1 ? 0 : Budget;
	Settings.MinLevel = FMath::Clamp(IntSetting(TEXT("r.Vornic.Splat.LODMinLevel"), 0), 0, 5);
	return Settings;
}

bool VornicSplatSort::NeedsResort(const FVornicSplatSortState& State, const FVector& ViewDir, const FVector& ViewOrigin, const FMatrix& LocalToWorld)
{
	if (!State.bHasSortView)
	{
		return true;
	}
	const float Angle = FMath::Min(FloatSetting(TEXT("r.Vornic.Splat.ResortAngle"), 4.0f), 90.0f);
	// The cosine falls as the angle grows, so too large a turn shows as a dot product below the
	// limit: 4 degrees gives about 0.9976. The comparison is with the view of the last sort
	// started, not the last one taken.
	const double CosLimit = Angle <= 0.0f ? 1.0 : std::cos(FMath::DegreesToRadians(double(Angle)));
	const double Distance = FMath::Max(0.0f, FloatSetting(TEXT("r.Vornic.Splat.ResortDistance"), 20.0f));
	return FVector::DotProduct(ViewDir, State.PendingSortViewDir) < CosLimit || FVector::DistSquared(ViewOrigin, State.PendingSortViewOrigin) > Distance * Distance
		// A moved cloud is sorted again: its splats' depths changed.
		|| !SameMatrix(LocalToWorld, State.PendingSortLocalToWorld);
}

bool VornicSplatSort::StartSortIfNeeded(const TSharedRef<FVornicSplatSortState, ESPMode::ThreadSafe>& State, const FVector& ViewDir, const FVector& ViewOrigin,
	const FVornicSplatFrustum& Frustum, EVornicSplatPlatform Platform, int32 StereoViewIndex)
{
	// The second eye starts no sort of its own; both eyes draw from the first eye's order.
	if (StereoViewIndex >= 1 || State->bSortInFlight.load(std::memory_order_acquire) || !NeedsResort(*State, ViewDir, ViewOrigin, State->LocalToWorld))
	{
		return false;
	}
	State->bSortInFlight.store(true, std::memory_order_release);
	const FVornicSplatSortSettings Settings = SettingsFor(Platform);
	State->PendingSortViewDir = ViewDir;
	State->PendingSortViewOrigin = ViewOrigin;
	State->PendingSortLocalToWorld = State->LocalToWorld;
	State->bHasSortView = true;
	// The task gets its own copy, since the cloud may be moved while it runs. The captured State
	// reference keeps the cloud's data alive until the task ends.
	const FMatrix LocalToWorld = State->LocalToWorld;
	AsyncTask(ENamedThreads::AnyNormalThreadHiPriTask, [State, LocalToWorld, ViewOrigin, ViewDir, Frustum, Settings] {
		TArray<uint32> Order;
		SortSplats(*State, LocalToWorld, ViewOrigin, ViewDir, Frustum, Settings, Order);
		State->PendingOrder = MoveTemp(Order);
		// Publishes the complete result to the render thread.
		State->bSortResultReady.store(true, std::memory_order_release);
	});
	return true;
}

void VornicSplatSort::SortSplats(const FVornicSplatSortState& State, const FMatrix& LocalToWorld, const FVector& ViewOrigin, const FVector& ViewDir,
	const FVornicSplatFrustum& Frustum, const FVornicSplatSortSettings& Settings, TArray<uint32>& OutOrder)
{
	OutOrder.Reset();
	const double AxisScale = LocalToWorld.GetMaximumAxisScale();
	// Enlarged spheres also let in chunks just outside the frustum, so they are already in the
	// order when the view turns before the next sort. A margin below 1 is raised to 1, as it would
	// drop visible chunks.
	const double Margin = FMath::Max(1.0f, Settings.CullMargin);
	TArray<FNearChunk> Visible;
	for (int32 Chunk = 0; Chunk < State.Chunks.Num(); ++Chunk)
	{
		const FVornicSplatChunk& Info = State.Chunks[Chunk];
		if (Info.Count < 1)
		{
			continue;
		}
		const FVector Center(LocalToWorld.TransformPosition(FVector(Info.Center)));
		if (Frustum.IntersectsSphere(Center, double(Info.Radius) * AxisScale * Margin))
		{
			Visible.Add({FVector::Dist(ViewOrigin, Center), Chunk});
		}
	}
	// Nearest first, by the distances' single-precision keys (equal keys keep chunk order).
	TArray<uint64> Nearest;
	Nearest.SetNumUninitialized(Visible.Num());
	for (int32 Index = 0; Index < Visible.Num(); ++Index)
	{
		Nearest[Index] = uint64(OrderedBits(float(Visible[Index].Distance))) << 32 | uint32(Index);
	}
	VornicSplatRadix::SortPairsByKey(Nearest, 32);

	const int32 NumPositions = State.CpuPositions.Num();
	const bool bThin = Settings.Budget > 0 && Settings.MaxStride > 1;
	// Beyond StartDistance each quarter of the budget already kept raises the level by one and
	// doubles the stride. With a budget of 300000 a quarter is 75000; after 160000 kept entries
	// the level is 2 and the stride 4, unless MinLevel is higher or MaxStride lower.
	const int32 Quarter = FMath::Max(1, Settings.Budget / 4);
	// Depth along the view of a local position: the view direction folded into the transform.
	const FVector Along(FVector::DotProduct(ViewDir, FVector(LocalToWorld.M[0][0], LocalToWorld.M[0][1], LocalToWorld.M[0][2])),
		FVector::DotProduct(ViewDir, FVector(LocalToWorld.M[1][0], LocalToWorld.M[1][1], LocalToWorld.M[1][2])),
		FVector::DotProduct(ViewDir, FVector(LocalToWorld.M[2][0], LocalToWorld.M[2][1], LocalToWorld.M[2][2])));
	// The part of the depth that is the same for every splat, so the loop below needs just three
	// products and a sum.
	const double Offset = FVector::DotProduct(ViewDir, FVector(LocalToWorld.M[3][0], LocalToWorld.M[3][1], LocalToWorld.M[3][2]) - ViewOrigin);
	// The stride of every visible chunk, nearest first, from the count kept before it, which is
	// also the first place of its entries.
	struct FRun
	{
		int32 First;
		int32 End;
		int32 Stride;
		uint32 Code;
		int32 Place;
	};
	TArray<FRun> Runs;
	Runs.Reserve(Visible.Num());
	// The runs are keyed in the order of their chunks, so that the positions are read front to
	// back; each run's entries still go to their nearest-first place.
	TArray<int32> RunOfChunk;
	RunOfChunk.Init(-1, State.Chunks.Num());
	int64 Kept = 0;
	for (const uint64 Pair : Nearest)
	{
		const FNearChunk& Near = Visible[int32(uint32(Pair))];
		FRun Run{Near.Chunk * FVornicSplatCloud::ChunkSize, 0, 1, 0, int32(Kept)};
		Run.End = FMath::Min(Run.First + State.Chunks[Near.Chunk].Count, NumPositions);
		if (bThin)
		{
			int32 Level = Settings.MinLevel;
			if (Near.Distance > Settings.StartDistance)
			{
				Level = FMath::Max<int64>(Level, Kept / Quarter);
			}
			Level = FMath::Clamp(Level, 0, 5);
			Run.Stride = FMath::Min(1 << Level, Settings.MaxStride);
			Run.Code = uint32(FMath::FloorLog2(uint32(Run.Stride)));
		}
		if (Run.End > Run.First)
		{
			// Rounded up, because the first splat of a run is kept: 10 splats at stride 4 keep 0,
			// 4 and 8, which is (10 + 3) / 4 = 3. This must match the steps of the key loop
			// exactly, or runs would overlap or leave unset entries.
			Kept += (Run.End - Run.First + Run.Stride - 1) / Run.Stride;
			RunOfChunk[Near.Chunk] = Runs.Add(Run);
		}
	}
	// Each entry beside its 16-bit depth key, both key bytes counted as they are made.
	TArray<uint64>& Pairs = State.SortPairs;
	// Reset keeps the block when it is large enough and copies nothing when it is not.
	Pairs.Reset(int32(Kept));
	Pairs.SetNumUninitialized(int32(Kept));
	VornicSplatRadix::FKey16Counts Counts;
	const FVector3f* Positions = State.CpuPositions.GetData();
	for (const int32 RunIndex : RunOfChunk)
	{
		if (RunIndex < 0)
		{
			continue;
		}
		const FRun& Run = Runs[RunIndex];
		// The stride's logarithm takes the top 8 bits of an entry and the splat index the low 24,
		// so an index must stay below 16777216.
		const uint32 Code = Run.Code << 24;
		uint64* Out = Pairs.GetData() + Run.Place;
		for (int32 Index = Run.First; Index < Run.End; Index += Run.Stride)
		{
			const FVector3f& P = Positions[Index];
			const float Depth = float(Along.X * P.X + Along.Y * P.Y + Along.Z * P.Z + Offset);
			// The top 16 bits hold the sign, the exponent and 7 mantissa bits, so depths closer
			// than about one part in 128 can share a key.
			const uint32 Key = OrderedBits(Depth) >> 16;
			Counts.Add(Key);
			*Out++ = uint64(Key) << 32 | Code | uint32(Index);
		}
	}
	// Farthest first.
	State.SortScratch.Reset(Pairs.Num());
	State.SortScratch.SetNumUninitialized(Pairs.Num());
	OutOrder.SetNumUninitialized(Pairs.Num());
	VornicSplatRadix::SortKey16FarToNear(Pairs.GetData(), Pairs.Num(), Counts, State.SortScratch.GetData(), OutOrder.GetData());
}

bool VornicSplatSort::TakeSortResult(FVornicSplatSortState& State)
{
	if (!State.bSortResultReady.load(std::memory_order_acquire))
	{
		return false;
	}
	// An empty result, as when no chunk was in view, leaves the previous order and its view in
	// place.
	if (!State.PendingOrder.IsEmpty())
	{
		State.Order = State.PendingOrder;
		State.SortViewDir = State.PendingSortViewDir;
		State.SortViewOrigin = State.PendingSortViewOrigin;
	}
	// The ready flag is cleared before the in-flight flag: the other way round, a newly started
	// sort could have its own result flag wiped.
	State.bSortResultReady.store(false, std::memory_order_relaxed);
	State.bSortInFlight.store(false, std::memory_order_release);
	return true;
}

bool VornicSplatSort::IsOrderFresh(const FVornicSplatSortState& State, const FVector& ViewDir)
{
	const float Limit = FMath::Clamp(FloatSetting(TEXT("r.Vornic.Splat.SortStaleAngle"), 90.0f), 1.0f, 180.0f);
	// At the default of 90 degrees the order counts as stale once the view has turned past a right
	// angle from the sorted one.
	return !State.Order.IsEmpty() && FVector::DotProduct(ViewDir, State.SortViewDir) >= std::cos(FMath::DegreesToRadians(double(Limit)));
}

void VornicSplatSort::DrawnRange(int32 OrderCount, int32 Cap, int32& OutCount, int32& OutOffset)
{
	// The order runs from far to near, so a cap keeps its end, the nearest splats: 1000 entries
	// with a cap of 300 give count 300 and offset 700.
	OutCount = (Cap >= 1 && Cap < OrderCount) ? Cap : OrderCount;
	OutOffset = OrderCount - OutCount;
}

void VornicSplatSort::BuildChunkOrder(const FVornicSplatSortState& State, const FVector& ViewOrigin, const FVector& ViewDir, const FVornicSplatFrustum& Frustum,
	int32 Cap, TArray<uint32>& OutChunks)
{
	OutChunks.Reset();
	const FMatrix& LocalToWorld = State.LocalToWorld;
	const double AxisScale = LocalToWorld.GetMaximumAxisScale();
	TArray<uint64> Pairs;
	for (int32 Chunk = 0; Chunk < State.Chunks.Num(); ++Chunk)
	{
		const FVornicSplatChunk& Info = State.Chunks[Chunk];
		if (Info.Count < 1)
		{
			continue;
		}
		const FVector Center(LocalToWorld.TransformPosition(FVector(Info.Center)));
		if (Frustum.IntersectsSphere(Center, double(Info.Radius) * AxisScale))
		{
			Pairs.Add(uint64(DepthKey32(float(FVector::DotProduct(ViewDir, Center - ViewOrigin)))) << 32 | uint32(Chunk));
		}
	}
	VornicSplatRadix::SortPairsByKey(Pairs, 32);
	// The keys ascend, so the first Kept pairs are the nearest chunks. A cap smaller than one
	// chunk still keeps one. The loop below reads them backwards to put the farthest first.
	const int32 Kept = Cap >= 1 ? FMath::Min(Pairs.Num(), FMath::Max(1, Cap / FVornicSplatCloud::ChunkSize)) : Pairs.Num();
	for (int32 Index = Kept - 1; Index >= 0; --Index)
	{
		OutChunks.Add(uint32(Pairs[Index]));
	}
}
