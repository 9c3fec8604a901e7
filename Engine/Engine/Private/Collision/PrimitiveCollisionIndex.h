// The world's index of the primitives that collision queries may meet, so that an overlap update or
// a trace, sweep or overlap query asks for what is near its box instead of testing every component
// of every actor. It finds what that walk finds, in the walk's order (the world's list of actors,
// then each actor's components): events, overlap lists and hits do not change with it.
//
// A component is entered while it is registered with query collision. One whose geometry changes
// only with its transform and its bounds (AreCollisionBoundsTracked) is kept in a tree of boxes
// around its geometry (an instanced mesh's around its instances'), each a little larger than the
// geometry so that small moves do not change the tree; any other is offered to every search (its
// geometry may change without a word to the index): to overlap updates when it has overlap events,
// to queries always.
//
// A geometry whose box is not finite (a place or a size that is not a number, or reaching past 1e300,
// where its box and the rounding the tests grow it by could pass the largest double) meets nothing: its arithmetic has no answer, so neither the walk nor the index lets it
// overlap or be hit, and a search whose own box is not finite finds nothing. Such a component is
// kept aside, in no tree and no list that a search reads, and its moves cost what any entry's do.
#pragma once

#include "CoreMinimal.h"
#include "Collision/BoundsTree.h"

class AActor;
class UPrimitiveComponent;
class UWorld;
struct FPrimitiveCollisionGeometry;

class FPrimitiveCollisionIndex
{
public:
	enum class ESearch : uint8
	{
		// Components that may generate overlap events with the searcher.
		OverlapEvents,
		// Components a trace, sweep or overlap query may meet.
		Queries,
	};

	FPrimitiveCollisionIndex() = default;
	FPrimitiveCollisionIndex(const FPrimitiveCollisionIndex&) = delete;
	FPrimitiveCollisionIndex& operator=(const FPrimitiveCollisionIndex&) = delete;
	// Every component still entered forgets it was.
	~FPrimitiveCollisionIndex();

	// The components of the world whose geometry may meet Bounds (a finite box), in the walk's order:
	// from the world's index, or by the walk itself when the switch asks for it. Callers test each
	// as the walk would, passing by those whose geometry is not finite (IsFiniteGeometry).
	static void Candidates(const UWorld& World, const FBox& Bounds, ESearch Search, TArray<UPrimitiveComponent*>& Out);

	// Brings the component's entry in step with it: its bounds as its geometry is now.
	void Update(UPrimitiveComponent& Component);
	void Remove(UPrimitiveComponent& Component);

	// The box a geometry's overlaps lie within (the convex form the tests use, grown by their
	// rounding); false when it is not finite. Sweeps reach a little further: their box is Grown.
	static bool GeometryBounds(const FPrimitiveCollisionGeometry& Geometry, FBox& OutBounds);
	// Whether a geometry may meet anything: its box is finite, found from its fields alone.
	static bool IsFiniteGeometry(const FPrimitiveCollisionGeometry& Geometry);
	static bool Grown(const FBox& Box, double Reach, FBox& OutBounds);

	// The world's list of actors as it changes: an actor added at its end, one removed, all removed.
	void NoteActorListed(const AActor* Actor);
	void NoteActorUnlisted(const AActor* Actor);
	void NoteActorsCleared();

private:
	enum ELoose : uint8
	{
		LooseWithOverlapEvents,
		LooseForQueries,
		NotLoose,
	};
	struct FEntry
	{
		UPrimitiveComponent* Component = nullptr;
		int32 Leaf = INDEX_NONE;
		int32 LoosePlace = INDEX_NONE;
		ELoose LooseList = NotLoose;
	};
	// The box around a tracked component's finite geometries (simple and complex, each instance's
	// for an instanced mesh); whether it has any.
	static bool TrackedBounds(const UPrimitiveComponent& Component, FBox& OutBounds);

	void Gather(const FBox& Bounds, ESearch Search, TArray<UPrimitiveComponent*>& Out) const;
	int32 EntryOf(UPrimitiveComponent& Component);
	void SetLoose(int32 Entry, ELoose List);
	void SetLeaf(int32 Entry, const FBox* Bounds);

	TArray<FEntry> Entries;
	TArray<int32> FreeEntries;
	FBoundsTree Tree;
	TArray<int32> Loose[2];
	// Each listed actor's place in the world's list: later places are later in the list.
	TMap<const AActor*, uint64> ActorPlaces;
	uint64 NextActorPlace = 0;
};
