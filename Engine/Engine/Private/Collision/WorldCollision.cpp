// The world's collision queries: every registered primitive of the world's actors that has query
// collision, filtered by the query's channel or object types, its parameters and the responses. The
// world's collision index names those near the query's box, in the order of the world's actors. A
// query or a geometry whose box is not finite meets nothing.

#include "Engine/World.h"

#include "CollisionQueryParams.h"
#include "CollisionShape.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Components/PrimitiveComponent.h"
#include "Engine/HitResult.h"
#include "Engine/OverlapResult.h"
#include "GameFramework/Actor.h"
#include "PrimitiveCollisionIndex.h"
#include "PrimitiveQueries.h"

#include <algorithm>

namespace
{
	// Tells MakeHit what Location means: the contact point for a line, the place of the moving
	// shape for a sweep.
	enum class EQueryKind
	{
		Line,
		Sweep,
	};

	// What a query looks for: by channel (with response parameters) or by object types.
	struct FQueryFilter
	{
		bool bByObjectType = false;
		bool bMulti = false;
		ECollisionChannel Channel = ECC_Visibility;
		// Borrowed, like Params: the filter keeps the address of the caller's object and must not
		// outlive the query call. Stays null in object type queries.
		const FCollisionResponseParams* Responses = nullptr;
		// Bit mask of object channels, read only when bByObjectType is set.
		int32 ObjectTypes = 0;
		const FCollisionQueryParams* Params = nullptr;
	};

	// Ignore, overlap or block for one primitive.
	ECollisionResponse ResponseFor(const FQueryFilter& Filter, const UPrimitiveComponent* Component)
	{
		ECollisionResponse Response = ECR_Ignore;
		if (Filter.bByObjectType)
		{
			// Object queries: single queries stop at the first object, multi queries report them all.
			if (Filter.ObjectTypes & ECC_TO_BITFIELD(Component->GetCollisionObjectType()))
			{
				// RunTrace cuts its list at the first block, so overlaps let a multi query pass
				// through every match, while a single query accepts nothing but blocks.
				Response = Filter.bMulti ? ECR_Overlap : ECR_Block;
			}
		}
		else
		{
			const ECollisionResponse Own = Component->GetCollisionResponseToChannel(Filter.Channel);
			// Two answers are combined: the component's for the query's channel, and the query's
			// for the component's object type. Without response parameters the query side blocks,
			// which leaves the decision to the component.
			const ECollisionResponse Query = Filter.Responses ? Filter.Responses->CollisionResponse.GetResponse(Component->GetCollisionObjectType()) : ECR_Block;
			// The weaker answer wins, as the values rise from ignore through overlap to block: a
			// blocking component met by an overlapping query gives an overlap.
			Response = static_cast<ECollisionResponse>(FMath::Min<int32>(Own, Query));
		}
		// A suppressed block becomes ignore and is not weakened to an overlap. The flags also act
		// on object queries: a single one with bIgnoreBlocks finds nothing, since its matches are
		// blocks.
		if (Response == ECR_Block && Filter.Params->bIgnoreBlocks)
		{
			return ECR_Ignore;
		}
		if (Response == ECR_Overlap && Filter.Params->bIgnoreTouches)
		{
			return ECR_Ignore;
		}
		return Response;
	}

	// Static admits everything that is not Movable, so a component passes exactly one of the two
	// filters, and any other mobility type lets both through.
	bool PassesMobility(const FCollisionQueryParams& Params, const UPrimitiveComponent* Component)
	{
		switch (Params.MobilityType)
		{
		case EQueryMobilityType::Static:
			return Component->Mobility != EComponentMobility::Movable;
		case EQueryMobilityType::Dynamic:
			return Component->Mobility == EComponentMobility::Movable;
		default:
			return true;
		}
	}

	// The box a query's shape covers from Start to End (a line when Shape is null), null when it is
	// not finite (the query then meets nothing).
	const FBox* QueryBounds(const FVector& Start, const FVector& End, const FQuat& Rot, const FCollisionShape* Shape, FBox& OutBounds)
	{
		// Taken per axis, so the direction of travel does not matter: (5, 0, 0) to (-5, 2, 0)
		// gives a box from (-5, 0, 0) to (5, 2, 0).
		FBox Box(Start.ComponentMin(End), Start.ComponentMax(End));
		if (Shape != nullptr && !Shape->IsNearlyZero())
		{
			// The rotation is the same at both ends, so a box around the two end boxes also holds
			// the shape everywhere on the straight path between them.
			const FBox AtStart = CollisionGeometry::MakeFromShape(*Shape, Start, Rot).GetBounds();
			const FBox AtEnd = CollisionGeometry::MakeFromShape(*Shape, End, Rot).GetBounds();
			Box = FBox(AtStart.Min.ComponentMin(AtEnd.Min), AtStart.Max.ComponentMax(AtEnd.Max));
		}
		// Sweeps stop within a tolerance of the length they travel.
		return FPrimitiveCollisionIndex::Grown(Box, 1e-3 + 1e-6 * (End - Start).Size(), OutBounds) ? &OutBounds : nullptr;
	}

	// Calls Visit(Component, Response) for every primitive the query may find within Bounds (none
	// when null), in the order of the world's actors and their components.
	template <typename VisitorType>
	void ForEachCandidate(const UWorld* World, const FQueryFilter& Filter, const FBox* Bounds, VisitorType&& Visit)
	{
		if (Bounds == nullptr)
		{
			return;
		}
		const FCollisionQueryParams& Params = *Filter.Params;
		TArray<UPrimitiveComponent*> Candidates;
		FPrimitiveCollisionIndex::Candidates(*World, *Bounds, FPrimitiveCollisionIndex::ESearch::Queries, Candidates);
		for (UPrimitiveComponent* Component : Candidates)
		{
			AActor* Actor = Component->GetOwner();
			// The index only finds what is near; the filtering happens here. A component without
			// an owner gives a null Actor and is skipped, so it is never reported.
			if (!IsValid(Actor) || Actor->IsActorBeingDestroyed() || Params.IsActorIgnored(Actor))
			{
				continue;
			}
			if (!IsValid(Component) || !Component->IsRegistered() || !Component->IsQueryCollisionEnabled() || Params.IsComponentIgnored(Component)
				|| !PassesMobility(Params, Component))
			{
				continue;
			}
			const ECollisionResponse Response = ResponseFor(Filter, Component);
			// Visitors therefore see only overlap or block and need no test for ignore.
			if (Response != ECR_Ignore)
			{
				Visit(Component, Response);
			}
		}
	}

	// Turns a geometric hit into the result callers receive. G.Time is the fraction of the path
	// travelled, so a path of 200 units with Time 0.25 gives a Distance of 50.
	FHitResult MakeHit(UPrimitiveComponent* Component, const CollisionQueries::FGeometryHit& G, const FVector& Start, const FVector& End, EQueryKind Kind,
		bool bComplex, const FCollisionQueryParams& Params, bool bBlocking)
	{
		FHitResult Hit(Start, End);
		Hit.Time = float(G.Time);
		Hit.Distance = float((End - Start).Size() * G.Time);
		Hit.ImpactPoint = G.ImpactPoint;
		// For a sweep from (0, 0, 0) to (100, 0, 0) with Time 0.25 this is (25, 0, 0), where the
		// shape itself stands, while ImpactPoint is where it touches.
		Hit.Location = Kind == EQueryKind::Line ? G.ImpactPoint : Start + (End - Start) * G.Time;
		Hit.Normal = G.Normal;
		Hit.ImpactNormal = G.ImpactNormal;
		Hit.bStartPenetrating = G.bStartPenetrating;
		Hit.PenetrationDepth = float(G.PenetrationDepth);
		Hit.bBlockingHit = bBlocking;
		// Face indices are reported for triangle meshes alone, and then only on request.
		Hit.FaceIndex = (bComplex && Params.bReturnFaceIndex) ? G.FaceIndex : INDEX_NONE;
		Hit.Component = Component;
		Hit.HitObjectHandle = FActorInstanceHandle(Component->GetOwner());
		if (G.bStartPenetrating)
		{
			// A query that starts inside the geometry has travelled nothing. A line then reports
			// Start for both points, while a sweep keeps the impact point found for it.
			Hit.Distance = 0.f;
			if (Kind == EQueryKind::Line)
			{
				Hit.ImpactPoint = Start;
				Hit.Location = Start;
			}
		}
		return Hit;
	}

	// Runs a line (Shape null) or sweep against every candidate; Single keeps only the nearest
	// blocking hit, Multi the overlaps before the first blocking hit and that hit, sorted by time.
	bool RunTrace(const UWorld* World, const FQueryFilter& Filter, const FVector& Start, const FVector& End, const FQuat& Rot, const FCollisionShape* Shape,
		TArray<FHitResult>& OutHits)
	{
		// Emptied before any early return, so a failed query never leaves hits of an earlier one
		// in the caller's array.
		OutHits.Reset();
		if (World == nullptr)
		{
			return false;
		}
		const FCollisionQueryParams& Params = *Filter.Params;
		// A shape of almost no size runs as a line. Passing null to QueryBounds in that case keeps
		// the search box in step with the test that is run.
		const bool bLine = Shape == nullptr || Shape->IsNearlyZero();
		const EQueryKind Kind = bLine ? EQueryKind::Line : EQueryKind::Sweep;
		TArray<FHitResult> Hits;
		// Storage for the box QueryBounds points to; it has to outlive the ForEachCandidate call.
		FBox Bounds;
		ForEachCandidate(World, Filter, QueryBounds(Start, End, Rot, bLine ? nullptr : Shape, Bounds), [&](UPrimitiveComponent* Component, ECollisionResponse Response)
		{
			// A single query can only end in a block, so overlaps are dropped before their
			// geometry is fetched.
			if (!Filter.bMulti && Response != ECR_Block)
			{
				return;
			}
			FPrimitiveCollisionGeometry Geometry;
			// A component with no geometry, or with values that are not finite, is passed over and
			// the search goes on.
			if (!Component->GetCollisionGeometry(Params.bTraceComplex, Geometry) || !FPrimitiveCollisionIndex::IsFiniteGeometry(Geometry))
			{
				return;
			}
			// Judged by the geometry received and not by bTraceComplex, so a complex trace that
			// was given a simple shape reports no face index.
			const bool bComplex = Geometry.Kind == FPrimitiveCollisionGeometry::EKind::TriangleMesh;
			CollisionQueries::FGeometryHit G;
			const bool bHit = bLine ? CollisionQueries::LineAgainst(Geometry, Start, End, Params.bFindInitialOverlaps, G)
									: CollisionQueries::SweepAgainst(Geometry, *Shape, Rot, Start, End, Params.bFindInitialOverlaps, G);
			if (bHit)
			{
				// A component adds at most one hit per trace.
				Hits.Add(MakeHit(Component, G, Start, End, Kind, bComplex, Params, Response == ECR_Block));
			}
		});
		// Nearest first; at equal times blocking hits after overlaps so the overlaps are kept.
		std::stable_sort(Hits.GetData(), Hits.GetData() + Hits.Num(), [](const FHitResult& A, const FHitResult& B)
		{
			if (A.Time != B.Time)
			{
				return A.Time < B.Time;
			}
			return !A.bBlockingHit && B.bBlockingHit;
		});
		// After the sort this is the nearest blocking hit, and everything before it is an overlap.
		int32 FirstBlock = INDEX_NONE;
		for (int32 i = 0; i < Hits.Num(); ++i)
		{
			if (Hits[i].bBlockingHit)
			{
				FirstBlock = i;
				break;
			}
		}
		if (!Filter.bMulti)
		{
			if (FirstBlock != INDEX_NONE)
			{
				OutHits.Add(Hits[FirstBlock]);
				return true;
			}
			return false;
		}
		// With overlaps at 0.1 and 0.3, a block at 0.3 and an overlap at 0.6, FirstBlock is 2 and
		// Count is 3, so the last overlap is left out. With no block, all overlaps are kept.
		const int32 Count = FirstBlock == INDEX_NONE ? Hits.Num() : FirstBlock + 1;
		for (int32 i = 0; i < Count; ++i)
		{
			OutHits.Add(Hits[i]);
		}
		// False when only overlaps were found, even though OutHits is then not empty.
		return FirstBlock != INDEX_NONE;
	}

	// Takes the one hit RunTrace leaves. On a miss OutHit is still overwritten with a fresh result
	// for Start and End, so nothing from an earlier query remains in it.
	bool RunSingle(const UWorld* World, const FQueryFilter& Filter, FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot, const FCollisionShape* Shape)
	{
		TArray<FHitResult> Hits;
		const bool bBlock = RunTrace(World, Filter, Start, End, Rot, Shape, Hits);
		if (bBlock && Hits.Num() > 0)
		{
			OutHit = Hits[0];
		}
		else
		{
			OutHit = FHitResult(Start, End);
		}
		return bBlock;
	}

	// Tests a shape at rest, using a box from Pos to Pos. With bAnyOnly the result tells whether
	// anything was found, overlap or block; otherwise it tells whether something blocks, while the
	// list holds both kinds. OutOverlaps may be null.
	bool RunOverlap(const UWorld* World, const FQueryFilter& Filter, const FVector& Pos, const FQuat& Rot, const FCollisionShape& Shape, TArray<FOverlapResult>* OutOverlaps, bool bAnyOnly)
	{
		if (OutOverlaps)
		{
			OutOverlaps->Reset();
		}
		if (World == nullptr)
		{
			return false;
		}
		bool bAnyBlocking = false;
		bool bFound = false;
		FBox Bounds;
		ForEachCandidate(World, Filter, QueryBounds(Pos, Pos, Rot, &Shape, Bounds), [&](UPrimitiveComponent* Component, ECollisionResponse Response)
		{
			// ForEachCandidate cannot be stopped from inside, so after the first find the
			// remaining candidates return at once.
			if (bAnyOnly && bFound)
			{
				return;
			}
			const auto Found = [&](int32 ItemIndex) {
				bFound = true;
				bAnyBlocking |= Response == ECR_Block;
				if (OutOverlaps)
				{
					FOverlapResult& Result = OutOverlaps->AddDefaulted_GetRef();
					Result.Component = Component;
					Result.OverlapObjectHandle = FActorInstanceHandle(Component->GetOwner());
					Result.ItemIndex = ItemIndex;
					Result.bBlockingHit = Response == ECR_Block;
				}
			};
			FPrimitiveCollisionGeometry Geometry;
			// An instanced mesh overlaps once per instance, each result naming its instance.
			if (const UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(Component))
			{
				for (int32 Instance = 0; Instance < Instanced->GetInstanceCount() && !(bAnyOnly && bFound); ++Instance)
				{
					if (Instanced->GetInstanceCollisionGeometry(Instance, Filter.Params->bTraceComplex, Geometry) && FPrimitiveCollisionIndex::IsFiniteGeometry(Geometry)
						&& CollisionQueries::OverlapAgainst(Geometry, Shape, Pos, Rot))
					{
						Found(Instance);
					}
				}
				// The instances stand for the whole component, so its own geometry is not tested
				// on top of them.
				return;
			}
			if (Component->GetCollisionGeometry(Filter.Params->bTraceComplex, Geometry) && FPrimitiveCollisionIndex::IsFiniteGeometry(Geometry)
				&& CollisionQueries::OverlapAgainst(Geometry, Shape, Pos, Rot))
			{
				// INDEX_NONE marks a result that belongs to no instance.
				Found(INDEX_NONE);
			}
		});
		return bAnyOnly ? bFound : bAnyBlocking;
	}

	FQueryFilter ChannelFilter(ECollisionChannel Channel, const FCollisionQueryParams& Params, const FCollisionResponseParams& Responses, bool bMulti)
	{
		FQueryFilter F;
		F.Channel = Channel;
		F.Params = &Params;
		F.Responses = &Responses;
		F.bMulti = bMulti;
		return F;
	}

	// Leaves Channel and Responses at their defaults, because ResponseFor does not read them for
	// object types.
	FQueryFilter ObjectFilter(const FCollisionObjectQueryParams& Objects, const FCollisionQueryParams& Params, bool bMulti)
	{
		FQueryFilter F;
		F.bByObjectType = true;
		F.ObjectTypes = Objects.GetQueryBitfield();
		F.Params = &Params;
		F.bMulti = bMulti;
		return F;
	}
}

bool UWorld::LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
	const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
	return RunSingle(this, ChannelFilter(TraceChannel, Params, ResponseParam, false), OutHit, Start, End, FQuat::Identity, nullptr);
}

bool UWorld::LineTraceMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
	const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
	// True only if something blocked; on false OutHits may still hold overlaps.
	return RunTrace(this, ChannelFilter(TraceChannel, Params, ResponseParam, true), Start, End, FQuat::Identity, nullptr, OutHits);
}

bool UWorld::LineTraceSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End, const FCollisionObjectQueryParams& ObjectQueryParams,
	const FCollisionQueryParams& Params) const
{
	return RunSingle(this, ObjectFilter(ObjectQueryParams, Params, false), OutHit, Start, End, FQuat::Identity, nullptr);
}

bool UWorld::LineTraceMultiByObjectType(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FCollisionObjectQueryParams& ObjectQueryParams,
	const FCollisionQueryParams& Params) const
{
	// The result of RunTrace is dropped because matches of a multi object query are overlaps,
	// never blocks, so it would be false even with hits. The size of the array answers instead.
	RunTrace(this, ObjectFilter(ObjectQueryParams, Params, true), Start, End, FQuat::Identity, nullptr, OutHits);
	return OutHits.Num() > 0;
}

bool UWorld::SweepSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot, ECollisionChannel TraceChannel,
	const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
	return RunSingle(this, ChannelFilter(TraceChannel, Params, ResponseParam, false), OutHit, Start, End, Rot, &CollisionShape);
}

bool UWorld::SweepMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rot, ECollisionChannel TraceChannel,
	const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
	return RunTrace(this, ChannelFilter(TraceChannel, Params, ResponseParam, true), Start, End, Rot, &CollisionShape, OutHits);
}

bool UWorld::OverlapMultiByChannel(TArray<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel,
	const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
	return RunOverlap(this, ChannelFilter(TraceChannel, Params, ResponseParam, true), Pos, Rot, CollisionShape, &OutOverlaps, false);
}

bool UWorld::OverlapMultiByObjectType(TArray<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot, const FCollisionObjectQueryParams& ObjectQueryParams,
	const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params) const
{
	// As in the multi line trace by object type, nothing here can block, so success is read from
	// the list.
	RunOverlap(this, ObjectFilter(ObjectQueryParams, Params, true), Pos, Rot, CollisionShape, &OutOverlaps, false);
	return OutOverlaps.Num() > 0;
}

bool UWorld::OverlapAnyTestByChannel(const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape,
	const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
	// Overlaps count as well as blocks, and no list is built.
	return RunOverlap(this, ChannelFilter(TraceChannel, Params, ResponseParam, true), Pos, Rot, CollisionShape, nullptr, true);
}
