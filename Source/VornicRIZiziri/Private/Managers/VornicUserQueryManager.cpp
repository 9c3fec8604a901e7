#include "Managers/VornicUserQueryManager.h"

#include "EventsSystems/Dynamic/VornicUserQuery.h"
#include "System/VornicViewerGameState.h"

void UVornicUserQueryManager::Init(AVornicViewerGameState* GameState)
{
	if (GameState)
	{
		GameState->PreSceneStartDelegate.AddUObject(this, &UVornicUserQueryManager::TraverseUsers);
	}
}

void UVornicUserQueryManager::TraverseUsers()
{
	++NumTraversals;
}

void UVornicUserQueryManager::AddQuery(const TSharedPtr<FVornicUserQuery>& Query)
{
	if (Query && !Queries.Contains(Query->GetEntityGuid()))
	{
		Queries.Add(Query->GetEntityGuid(), Query);
	}
}
