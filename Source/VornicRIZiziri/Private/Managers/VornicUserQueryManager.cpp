#include "Managers/VornicUserQueryManager.h"

#include "Characters/VornicController.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "EventsSystems/Dynamic/VornicUserQuery.h"
#include "System/VornicViewerGameState.h"

void UVornicUserQueryManager::Init(AVornicViewerGameState* GameState)
{
	if (GameState && !GameState->SceneStartDelegate.IsBoundToObject(this))
	{
		GameState->SceneStartDelegate.AddUObject(this, &UVornicUserQueryManager::TraverseAllUsers);
	}
}

void UVornicUserQueryManager::AddQuery(const TSharedPtr<FVornicUserQuery>& Query)
{
	Registry.Add(Query, GetWorld());
}

TSharedPtr<FVornicUserQuery> UVornicUserQueryManager::GetQuery(const FVornicGUID& Key) const
{
	return Registry.Find(Key);
}

void UVornicUserQueryManager::TraverseAllUsers()
{
	++NumTraversals;
	TSet<TWeakObjectPtr<AVornicController>> Users;
	if (UWorld* World = GetWorld())
	{
		for (TActorIterator<AVornicController> It(World); It; ++It)
		{
			Users.Add(*It);
		}
	}
	const TArray<TSharedPtr<FVornicUserQuery>> Now = Registry.List;
	for (const TSharedPtr<FVornicUserQuery>& Query : Now)
	{
		Query->EvaluateAllUsers(Users);
	}
}
