// The scene's scene-node queries, kept by key: each one follows the attribute changes of the
// world's nodes, and each traversal of a loaded document adds the nodes every query selects.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "Managers/VornicQueryRegistry.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicQueryManager.generated.h"

class AVornicDocumentNode;
class AVornicTransformNode;
class FVornicSceneNodeQuery;

UCLASS()
class VORNICRIZIZIRI_API UVornicQueryManager : public UObject
{
	GENERATED_BODY()

public:
	// Adds the query under its key and lets it follow node attribute changes; a null query or a key
	// already present is ignored. The query is not evaluated here.
	void AddQuery(const TSharedPtr<FVornicSceneNodeQuery>& Query);
	// Takes the queries off the node-attribute notification.
	void BeginDestroy() override;
	TSharedPtr<FVornicSceneNodeQuery> GetQuery(const FVornicGUID& Key) const;
	int32 GetNumQueries() const { return Registry.List.Num(); }
	// Every registered query, in the order they were added.
	TArray<TSharedPtr<FVornicSceneNodeQuery>> GetAllQueries() const { return Registry.List; }

	// Evaluates every query over the document's node tree.
	void TraverseDocument(AVornicDocumentNode* Document);
	// The live nodes that match the query now, as a list apart from the query's own set (none for an
	// unknown key).
	TArray<AVornicTransformNode*> GetQueryResults(const FVornicGUID& Key) const;

private:
	TVornicQueryRegistry<FVornicSceneNodeQuery> Registry;
};
