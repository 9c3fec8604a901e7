#include "Managers/VornicUserQueryManager.h"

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
