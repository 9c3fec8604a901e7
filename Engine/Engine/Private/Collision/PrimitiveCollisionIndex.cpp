#include "PrimitiveCollisionIndex.h"

#include "Collision/CollisionSwitches.h"
#include "Collision/TriangleMeshBVH.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Components/PrimitiveComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "PrimitiveQueries.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
	bool IsFinite(const FVector& V) { return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z); }
	bool IsFinite(const FBox& Box) { return IsFinite(Box.Min) && IsFinite(Box.Max); }

	// How much larger than its geometry an entry's box is: a component moves this far before the
	// tree changes. A box loosened past the largest double keeps the largest.
	FBox Loosened(const FBox& Bounds)
	{
		const FVector Extent = Bounds.GetExtent();
		const FBox Out = Bounds.ExpandBy(0.125 * FMath::Max3(Extent.X, Extent.Y, Extent.Z) + 1.0);
		const FVector Largest(std::numeric_limits<double>::max());
		return FBox(Out.Min.ComponentMax(-Largest), Out.Max.ComponentMin(Largest));
	}
}

FPrimitiveCollisionIndex::~FPrimitiveCollisionIndex()
{
	for (FEntry& Entry : Entries)
	{
		if (Entry.Component != nullptr)
		{
			Entry.Component->CollisionIndex = nullptr;
			Entry.Component->CollisionIndexEntry = INDEX_NONE;
		}
	}
}

void FPrimitiveCollisionIndex::Candidates(const UWorld& World, const FBox& Bounds, ESearch Search, TArray<UPrimitiveComponent*>& Out)
{
	if (!CollisionSwitches::CollisionQueriesByWorldWalk())
	{
		World.GetPrimitiveCollisionIndex().Gather(Bounds, Search, Out);
		return;
	}
	Out.Reset();
	for (AActor* Actor : World.GetActors())
	{
		if (!IsValid(Actor))
		{
			continue;
		}
		for (UActorComponent* C : Actor->GetComponents())
		{
			if (UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(C); Primitive != nullptr && Primitive->GetOwner() == Actor)
			{
				Out.Add(Primitive);
			}
		}
	}
}

bool FPrimitiveCollisionIndex::Grown(const FBox& Box, double Reach, FBox& OutBounds)
{
	if (!IsFinite(Box))
	{
		return false;
	}
	// The tests count touching and round at the size of the coordinates: the box is grown far past
	// what that rounding can reach.
	const double Size = FMath::Max(Box.Min.GetAbsMax(), Box.Max.GetAbsMax());
	OutBounds = Box.ExpandBy(Reach + 1e-6 + 1e-9 * Size);
	return IsFinite(OutBounds);
}

bool FPrimitiveCollisionIndex::GeometryBounds(const FPrimitiveCollisionGeometry& Geometry, FBox& OutBounds)
{
	return IsFiniteGeometry(Geometry) && Grown(CollisionQueries::ToConvex(Geometry).GetBounds(), 0.0, OutBounds);
}

bool FPrimitiveCollisionIndex::IsFiniteGeometry(const FPrimitiveCollisionGeometry& G)
{
	using EKind = FPrimitiveCollisionGeometry::EKind;
	// Where the geometry's convex form lies: its centre and how far it reaches from it (a box's
	// corners, a mesh's bounds placed by its transform), found from its fields alone.
	constexpr double Sqrt3 = 1.7320508075688772;
	FVector Centre = G.Center;
	FQuat Rotation = G.Rotation;
	double Reach = 0.0;
	switch (G.Kind)
	{
	case EKind::Box:
		Reach = FMath::Max3(FMath::Abs(G.BoxExtent.X), FMath::Abs(G.BoxExtent.Y), FMath::Abs(G.BoxExtent.Z)) * Sqrt3;
		Reach = IsFinite(G.BoxExtent) ? Reach : std::numeric_limits<double>::quiet_NaN();
		break;
	case EKind::Sphere:
		Reach = FMath::Abs(G.Radius);
		break;
	case EKind::Capsule:
		Reach = FMath::Max(FMath::Abs(G.Radius), FMath::Abs(G.HalfHeight)) * Sqrt3;
		Reach = std::isfinite(G.Radius) && std::isfinite(G.HalfHeight) ? Reach : std::numeric_limits<double>::quiet_NaN();
		break;
	case EKind::TriangleMesh:
		if (G.Mesh != nullptr)
		{
			const FBox Local = G.Mesh->GetBounds();
			const FVector Scale = G.MeshToWorld.GetScale3D();
			Centre = G.MeshToWorld.GetTranslation();
			Rotation = G.MeshToWorld.GetRotation();
			Reach = FMath::Max(Local.Min.GetAbsMax(), Local.Max.GetAbsMax()) * Sqrt3 * FMath::Max3(FMath::Abs(Scale.X), FMath::Abs(Scale.Y), FMath::Abs(Scale.Z));
			Reach = IsFinite(Scale) && IsFinite(Local) ? Reach : std::numeric_limits<double>::quiet_NaN();
		}
		break;
	default:
		return false;
	}
	// Past this, the box and the rounding the tests grow it by could pass the largest double.
	constexpr double Largest = 1e300;
	const bool bRotation = std::isfinite(Rotation.X) && std::isfinite(Rotation.Y) && std::isfinite(Rotation.Z) && std::isfinite(Rotation.W);
	const double Far = IsFinite(Centre) ? Centre.GetAbsMax() : std::numeric_limits<double>::quiet_NaN();
	return bRotation && Far <= Largest && Reach <= Largest && Far + Reach <= Largest;
}

bool FPrimitiveCollisionIndex::TrackedBounds(const UPrimitiveComponent& Component, FBox& OutBounds)
{
	bool bHasBounds = false;
	const auto Take = [&](const FPrimitiveCollisionGeometry& Geometry)
	{
		FBox Box;
		if (!GeometryBounds(Geometry, Box))
		{
			return;
		}
		OutBounds = bHasBounds ? FBox(OutBounds.Min.ComponentMin(Box.Min), OutBounds.Max.ComponentMax(Box.Max)) : Box;
		bHasBounds = true;
	};
	const UInstancedStaticMeshComponent* Instanced = Cast<const UInstancedStaticMeshComponent>(&Component);
	for (const bool bComplex : {false, true})
	{
		FPrimitiveCollisionGeometry Geometry;
		if (Instanced == nullptr)
		{
			if (Component.GetCollisionGeometry(bComplex, Geometry))
			{
				Take(Geometry);
			}
			continue;
		}
		// The queries meet an instanced mesh instance by instance.
		for (int32 Instance = 0; Instance < Instanced->GetInstanceCount(); ++Instance)
		{
			if (Instanced->GetInstanceCollisionGeometry(Instance, bComplex, Geometry))
			{
				Take(Geometry);
			}
		}
	}
	return bHasBounds;
}

int32 FPrimitiveCollisionIndex::EntryOf(UPrimitiveComponent& Component)
{
	if (Component.CollisionIndex == this)
	{
		return Component.CollisionIndexEntry;
	}
	check(Component.CollisionIndex == nullptr);
	const int32 Entry = FreeEntries.Num() > 0 ? FreeEntries.Pop(EAllowShrinking::No) : Entries.AddDefaulted();
	Entries[Entry].Component = &Component;
	Component.CollisionIndex = this;
	Component.CollisionIndexEntry = Entry;
	return Entry;
}

void FPrimitiveCollisionIndex::SetLoose(int32 Entry, ELoose List)
{
	FEntry& E = Entries[Entry];
	if (E.LooseList == List)
	{
		return;
	}
	if (E.LooseList != NotLoose)
	{
		// The last one takes the place given up.
		TArray<int32>& Old = Loose[E.LooseList];
		const int32 Last = Old.Last();
		Old[E.LoosePlace] = Last;
		Entries[Last].LoosePlace = E.LoosePlace;
		Old.Pop(EAllowShrinking::No);
	}
	E.LooseList = List;
	E.LoosePlace = List != NotLoose ? Loose[List].Add(Entry) : INDEX_NONE;
}

void FPrimitiveCollisionIndex::SetLeaf(int32 Entry, const FBox* Bounds)
{
	FEntry& E = Entries[Entry];
	if (Bounds == nullptr)
	{
		if (E.Leaf != INDEX_NONE)
		{
			Tree.Remove(E.Leaf);
			E.Leaf = INDEX_NONE;
		}
		return;
	}
	const FBox Wanted = Loosened(*Bounds);
	if (E.Leaf == INDEX_NONE)
	{
		E.Leaf = Tree.Add(Wanted, Entry);
		return;
	}
	// A box moved out of, or shrunk to well inside, the one kept: one kept far larger than its
	// geometry would be met by every query near it that misses the geometry.
	const FBox& Held = Tree.GetBox(E.Leaf);
	const FVector HeldSize = Held.GetSize();
	const FVector WantedSize = Wanted.GetSize();
	const bool bFarLarger = HeldSize.X > 2.0 * WantedSize.X + 2.0 || HeldSize.Y > 2.0 * WantedSize.Y + 2.0 || HeldSize.Z > 2.0 * WantedSize.Z + 2.0;
	if (!Held.IsInsideOrOn(*Bounds) || bFarLarger)
	{
		Tree.Move(E.Leaf, Wanted);
	}
}

void FPrimitiveCollisionIndex::Update(UPrimitiveComponent& Component)
{
	const int32 Entry = EntryOf(Component);
	// A tracked component without finite geometry has nothing to meet until its geometry changes,
	// which it says: it is kept aside, in no list; its box holds both its simple and its complex
	// geometry.
	const bool bTracked = Component.AreCollisionBoundsTracked();
	FBox Bounds(ForceInit);
	const bool bHasBounds = bTracked && TrackedBounds(Component, Bounds);
	SetLoose(Entry, bTracked ? NotLoose : Component.GetGenerateOverlapEvents() ? LooseWithOverlapEvents : LooseForQueries);
	SetLeaf(Entry, bHasBounds ? &Bounds : nullptr);
}

void FPrimitiveCollisionIndex::Remove(UPrimitiveComponent& Component)
{
	if (Component.CollisionIndex != this)
	{
		return;
	}
	const int32 Entry = Component.CollisionIndexEntry;
	SetLoose(Entry, NotLoose);
	SetLeaf(Entry, nullptr);
	Entries[Entry].Component = nullptr;
	FreeEntries.Add(Entry);
	Component.CollisionIndex = nullptr;
	Component.CollisionIndexEntry = INDEX_NONE;
}

void FPrimitiveCollisionIndex::Gather(const FBox& Bounds, ESearch Search, TArray<UPrimitiveComponent*>& Out) const
{
	TArray<int32> Found;
	Tree.Query(Bounds, Found);
	Found.Append(Loose[LooseWithOverlapEvents]);
	if (Search == ESearch::Queries)
	{
		Found.Append(Loose[LooseForQueries]);
	}
	struct FPlaced
	{
		uint64 ActorPlace;
		int32 ComponentPlace;
		UPrimitiveComponent* Component;
	};
	TArray<FPlaced> Placed;
	Placed.Reserve(Found.Num());
	for (const int32 Entry : Found)
	{
		UPrimitiveComponent* Component = Entries[Entry].Component;
		const AActor* Owner = Component->GetOwner();
		const uint64* ActorPlace = Owner ? ActorPlaces.Find(Owner) : nullptr;
		// The walk meets a component among its actor's components, where the actor lists it.
		const FSetElementId Id = ActorPlace ? Owner->GetComponents().FindId(Component) : FSetElementId();
		if (Id.IsValidId())
		{
			Placed.Add({*ActorPlace, Id.AsInteger(), Component});
		}
	}
	std::sort(Placed.GetData(), Placed.GetData() + Placed.Num(), [](const FPlaced& A, const FPlaced& B)
	{
		return A.ActorPlace != B.ActorPlace ? A.ActorPlace < B.ActorPlace : A.ComponentPlace < B.ComponentPlace;
	});
	Out.Reset(Placed.Num());
	for (const FPlaced& P : Placed)
	{
		Out.Add(P.Component);
	}
}

void FPrimitiveCollisionIndex::NoteActorListed(const AActor* Actor)
{
	if (Actor != nullptr)
	{
		ActorPlaces.Add(Actor, NextActorPlace++);
	}
}

void FPrimitiveCollisionIndex::NoteActorUnlisted(const AActor* Actor)
{
	ActorPlaces.Remove(Actor);
}

void FPrimitiveCollisionIndex::NoteActorsCleared()
{
	ActorPlaces.Reset();
}
