// The queries of one kind that a scene keeps, by key and in the order they were added.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"

class UWorld;

template <typename QueryType>
struct TVornicQueryRegistry
{
	// Keeps the query under its key and lets it follow the attribute changes of the world's
	// subjects; a null query or a key already taken is ignored (false).
	bool Add(const TSharedPtr<QueryType>& Query, const UWorld* World)
	{
		if (!Query || ByKey.Contains(Query->GetEntityGuid()))
		{
			return false;
		}
		ByKey.Add(Query->GetEntityGuid(), Query);
		List.Add(Query);
		Query->World = World;
		Query->BindAttributeChanges();
		return true;
	}

	TSharedPtr<QueryType> Find(const FVornicGUID& Key) const
	{
		const TSharedPtr<QueryType>* Found = ByKey.Find(Key);
		return Found ? *Found : nullptr;
	}

	TMap<FVornicGUID, TSharedPtr<QueryType>> ByKey;
	TArray<TSharedPtr<QueryType>> List;
};
