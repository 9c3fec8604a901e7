#include "Managers/VornicQueryManager.h"

#include "Engine/World.h"
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicTransformNode.h"

void UVornicQueryManager::BeginDestroy()
{
	Registry.UnbindAll();
	Super::BeginDestroy();
}

void UVornicQueryManager::AddQuery(const TSharedPtr<FVornicSceneNodeQuery>& Query)
{
	Registry.Add(Query, GetWorld());
}

TSharedPtr<FVornicSceneNodeQuery> UVornicQueryManager::GetQuery(const FVornicGUID& Key) const
{
	return Registry.Find(Key);
}

void UVornicQueryManager::TraverseDocument(AVornicDocumentNode* Document)
{
	// A handler may register further queries: walk a copy.
	const TArray<TSharedPtr<FVornicSceneNodeQuery>> Now = Registry.List;
	for (const TSharedPtr<FVornicSceneNodeQuery>& Query : Now)
	{
		Query->TraverseDocument(Document);
	}
}

TArray<AVornicTransformNode*> UVornicQueryManager::GetQueryResults(const FVornicGUID& Key) const
{
	// The live matching nodes as a list of their own rather than the query's own set: every caller
	// runs scene logic per result node (systems, responses, scripts) that can change what matches,
	// and the query's set changes under a walk over it then.
	const TSharedPtr<FVornicSceneNodeQuery> Query = GetQuery(Key);
	return Query ? Query->GetMembers() : TArray<AVornicTransformNode*>();
}
