// The draw order of a splat cloud in a view: a per-splat back-to-front order sorted on a worker
// thread (culled to the view and thinned to a budget, nearest first) that is reused while the view
// stays near the one it was sorted for, and the per-view chunk order that stands in meanwhile.
#pragma once

#include "CoreMinimal.h"
#include "VornicSplatCloud.h"
#include "VornicSplatSettings.h"

#include <atomic>

// A view volume as planes whose normals point out of it.
struct VORNICGAUSSIANSPLAT_API FVornicSplatFrustum
{
	TArray<FPlane> Planes;
	bool IntersectsSphere(const FVector& Center, double Radius) const;
};

// The settings a sort is started with.
struct FVornicSplatSortSettings
{
	float CullMargin = 1.0f;
	// Centimetres within which chunks are never thinned.
	float StartDistance = 0.0f;
	int32 MaxStride = 1;
	// Splats thinned toward; 0: no thinning.
	int32 Budget = 0;
	int32 MinLevel = 0;
};

// The sort state of one cloud, shared by the render thread and its one sort task at a time.
struct VORNICGAUSSIANSPLAT_API FVornicSplatSortState
{
	TArray<FVornicSplatChunk> Chunks;
	// Local-space centres of the splats, slot order.
	TArray<FVector3f> CpuPositions;
	int32 NumSplats = 0;
	FMatrix LocalToWorld = FMatrix::Identity;
	int32 MaxSplatsPerView = 0;

	// The sort task's result, complete once bSortResultReady is set.
	TArray<uint32> PendingOrder;
	std::atomic<bool> bSortInFlight{false};
	std::atomic<bool> bSortResultReady{false};
	// The view (and the cloud's transform) of the sort started last, and of the order in use.
	FVector PendingSortViewDir = FVector::ZeroVector;
	FVector PendingSortViewOrigin = FVector::ZeroVector;
	FMatrix PendingSortLocalToWorld = FMatrix::Identity;
	FVector SortViewDir = FVector::ZeroVector;
	FVector SortViewOrigin = FVector::ZeroVector;
	bool bHasSortView = false;
	// The per-splat order in use (the last non-empty result), farthest first.
	TArray<uint32> Order;
	// The sort task's working pairs, kept from one sort to the next (one task at a time uses them)
	// so that a sort does not fault in fresh pages for them.
	mutable TArray<uint64> SortPairs;
	mutable TArray<uint64> SortScratch;
};

namespace VornicSplatSort
{
	// An order entry: the splat index in bits 0..23, the thinning level code in bits 24..31.
	constexpr uint32 IndexMask = 0x00FFFFFF;

	// The sort settings of a view on that platform (cull margin, thinning), from the console variables.
	VORNICGAUSSIANSPLAT_API FVornicSplatSortSettings SettingsFor(EVornicSplatPlatform Platform);

	// Whether a view asks for a new sort: none yet, the view turned or moved past the resort limits
	// since the last one, or the cloud was moved.
	VORNICGAUSSIANSPLAT_API bool NeedsResort(const FVornicSplatSortState& State, const FVector& ViewDir, const FVector& ViewOrigin, const FMatrix& LocalToWorld);

	// Starts a sort on a worker thread when the view asks for one and none is running (only a mono
	// view or the first eye may). True when one was started.
	VORNICGAUSSIANSPLAT_API bool StartSortIfNeeded(const TSharedRef<FVornicSplatSortState, ESPMode::ThreadSafe>& State, const FVector& ViewDir, const FVector& ViewOrigin,
		const FVornicSplatFrustum& Frustum, EVornicSplatPlatform Platform, int32 StereoViewIndex);

	// The sort task's work: the visible chunks' splats, thinned nearest first, far to near.
	VORNICGAUSSIANSPLAT_API void SortSplats(const FVornicSplatSortState& State, const FMatrix& LocalToWorld, const FVector& ViewOrigin, const FVector& ViewDir,
		const FVornicSplatFrustum& Frustum, const FVornicSplatSortSettings& Settings, TArray<uint32>& OutOrder);

	// Takes a finished sort's result as the order in use (an empty result keeps the earlier one);
	// true when a result was taken.
	VORNICGAUSSIANSPLAT_API bool TakeSortResult(FVornicSplatSortState& State);

	// Whether the order in use still serves a view looking along ViewDir.
	VORNICGAUSSIANSPLAT_API bool IsOrderFresh(const FVornicSplatSortState& State, const FVector& ViewDir);

	// How many entries of an order of OrderCount to draw under the per-view cap (0: none), and from
	// which offset (the farthest are skipped).
	VORNICGAUSSIANSPLAT_API void DrawnRange(int32 OrderCount, int32 Cap, int32& OutCount, int32& OutOffset);

	// The chunks in the view, farthest first, at most max(1, Cap / 64) nearest of them when capped.
	VORNICGAUSSIANSPLAT_API void BuildChunkOrder(const FVornicSplatSortState& State, const FVector& ViewOrigin, const FVector& ViewDir, const FVornicSplatFrustum& Frustum,
		int32 Cap, TArray<uint32>& OutChunks);

	// The 16-bit key of a depth: the top of its order-preserving bit pattern.
	VORNICGAUSSIANSPLAT_API uint32 DepthKey32(float Depth);
}
