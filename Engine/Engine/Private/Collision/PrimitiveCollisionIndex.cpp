#include "PrimitiveCollisionIndex.h"

#include "Collision/CollisionSwitches.h"
#include "Components/PrimitiveComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "PrimitiveQueries.h"

#include <algorithm>
#include <cmath>

namespace
{
	bool IsFinite(const FBox& Box)
	{
		return std::isfinite(Box.Min.X) && std::isfinite(Box.Min.Y) && std::isfinite(Box.Min.Z) && std::isfinite(Box.Max.X) && std::isfinite(Box.Max.Y)
			&& std::isfinite(Box.Max.Z);
	}

	// How much larger than its geometry an entry's box is: a component moves this far before the
	// tree changes.
	FBox Loosened(const FBox& Bounds)
	{
		const FVector Extent = Bounds.GetExtent();
		return Bounds.ExpandBy(0.125 * FMath::Max3(Extent.X, Extent.Y, Extent.Z) + 1.0);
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

void FPrimitiveCollisionIndex::Candidates(const UWorld& World, const FBox* Bounds, ESearch Search, TArray<UPrimitiveComponent*>& Out)
{
	if (Bounds != nullptr && !CollisionSwitches::CollisionQueriesByWorldWalk())
	{
		World.GetPrimitiveCollisionIndex().Gather(*Bounds, Search, Out);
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
	return Geometry.Kind != FPrimitiveCollisionGeometry::EKind::None && Grown(CollisionQueries::ToConvex(Geometry).GetBounds(), 0.0, OutBounds);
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
	bool bTracked = Component.AreCollisionBoundsTracked();
	// A tracked component without geometry has nothing to meet until its geometry changes, which
	// it says; its box holds both its simple and its complex geometry.
	bool bHasGeometry = false;
	FBox Bounds(ForceInit);
	for (const bool bComplex : {false, true})
	{
		FPrimitiveCollisionGeometry Geometry;
		FBox Box;
		if (!bTracked || !Component.GetCollisionGeometry(bComplex, Geometry))
		{
			continue;
		}
		if (!GeometryBounds(Geometry, Box))
		{
			bTracked = false;
			continue;
		}
		Bounds = bHasGeometry ? FBox(Bounds.Min.ComponentMin(Box.Min), Bounds.Max.ComponentMax(Box.Max)) : Box;
		bHasGeometry = true;
	}
	SetLoose(Entry, bTracked ? NotLoose : Component.GetGenerateOverlapEvents() ? LooseWithOverlapEvents : LooseForQueries);
	SetLeaf(Entry, bTracked && bHasGeometry ? &Bounds : nullptr);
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
