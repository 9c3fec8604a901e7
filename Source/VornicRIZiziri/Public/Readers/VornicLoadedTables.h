// Records of the shared tables that carry more than their object: morph tables with their targets,
// skeleton tables with their root joint, and queries.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicSkeletonTable.h"
#include "Readers/VornicLoadedData.h"

// A morph table; the game thread adds every target of TargetReferences to the table.
struct VORNICRIZIZIRI_API FVornicLoadedMorphingTable : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::MorphingTable; }
	// The targets by index, each a registry object with a record of its own (empty when its key was
	// invalid).
	TMap<uint32, FVornicReadReferencePtr> TargetReferences;
	// The keys of the same targets.
	TMap<uint32, FVornicGUID> TargetKeys;
};

// A skeleton table; the game thread indexes the tree of RootNode into the table.
struct VORNICRIZIZIRI_API FVornicLoadedSkeletonTable : FVornicLoadedData
{
	// A tree still held here when the record goes (never handed to a table: a failed or abandoned
	// read) has its parent-child links cut, so that it is released.
	~FVornicLoadedSkeletonTable() override;
	int32 GetType() const override { return EVornicLoadedKind::SkeletonTable; }
	// The game thread moves the tree into the table (SetRoot(MoveTemp(RootNode))).
	TSharedPtr<FVornicSkeletonTable::SkeletonTableNode> RootNode;
};

// A scene-node query (its object travels in the reference).
struct VORNICRIZIZIRI_API FVornicLoadedQuery : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::Query; }
	bool NeedFinalization() const override { return true; }
};

// A user query (its object travels in the reference).
struct VORNICRIZIZIRI_API FVornicLoadedUserQuery : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::UserQuery; }
	bool NeedFinalization() const override { return true; }
};
