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
		if (!Query || Queries.Contains(Query->GetEntityGuid()))
		{
			return false;
		}
		Queries.Add(Query->GetEntityGuid(), Query);
		List.Add(Query);
		Query->World = World;
		AttributeChangedHandles.Add(Query->BindAttributeChanges());
		return true;
	}

	// Takes every query off its subjects' notification (its manager goes); the queries stay.
	void UnbindAll()
	{
		for (const TSharedPtr<QueryType>& Query : List)
		{
			Query->UnbindAttributeChanges();
		}
		AttributeChangedHandles.Reset();
	}

	TSharedPtr<QueryType> Find(const FVornicGUID& Key) const
	{
		const TSharedPtr<QueryType>* Found = Queries.Find(Key);
		return Found ? *Found : nullptr;
	}

	// The queries by key, and in the order they were added.
	TMap<FVornicGUID, TSharedPtr<QueryType>> Queries;
	TArray<TSharedPtr<QueryType>> List;
	// Each query's binding on its subjects' attribute-change notification, in the same order. The
	// query removes its own binding when it goes; the handles here only name them.
	TArray<FDelegateHandle> AttributeChangedHandles;
};
