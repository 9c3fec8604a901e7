// Answers scene queries over the nodes of the world's scene: the scene-node queries a document
// declares are kept by key, and each traversal of a document adds the nodes every query selects.
#pragma once

#include "CoreMinimal.h"
#include "UObject/WeakObjectPtr.h"
#include "Data/VornicGUID.h"
#include "UObject/Object.h"
#include "VornicQueryManager.generated.h"

class AVornicDocumentNode;
class AVornicTransformNode;
class FVornicSceneNodeQuery;
struct FSceneNodeQueryClause;

UCLASS()
class VORNICRIZIZIRI_API UVornicQueryManager : public UObject
{
	GENERATED_BODY()

public:
	// Adds the query under its key; a key already present is not added again.
	void AddQuery(const TSharedPtr<FVornicSceneNodeQuery>& Query);
	TSharedPtr<FVornicSceneNodeQuery> GetQuery(const FVornicGUID& Key) const;
	int32 GetNumQueries() const { return Queries.Num(); }
	// Every registered query, in the order they were added.
	TArray<TSharedPtr<FVornicSceneNodeQuery>> GetAllQueries() const
	{
		TArray<TSharedPtr<FVornicSceneNodeQuery>> All;
		Queries.GenerateValueArray(All);
		return All;
	}

	// Evaluates every query over the nodes below the document node and adds the ones it selects.
	void TraverseDocument(AVornicDocumentNode* Document);
	// The nodes a query has selected so far, in traversal order (dead ones left out).
	TArray<AVornicTransformNode*> GetQueryResults(const FVornicGUID& Key) const;
	// True when the node passes the clause tree (a leaf tests the node's name or attributes).
	static bool Matches(const FSceneNodeQueryClause& Clause, const AVornicTransformNode& Node, int32 Depth = 0);

private:
	TMap<FVornicGUID, TSharedPtr<FVornicSceneNodeQuery>> Queries;
	TMap<FVornicGUID, TArray<TWeakObjectPtr<AVornicTransformNode>>> Results;
};
