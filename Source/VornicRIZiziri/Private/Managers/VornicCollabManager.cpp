/*
 * Finds the collaboration manager through a world's game instance, and resets its lobby fields or
 * its current scene launch when a session or a scene ends.
 */
#include "Managers/VornicCollabManager.h"

#include "Engine/GameInstance.h"
#include "Engine/World.h"

UVornicCollabManager* UVornicCollabManager::Get(const UObject* WorldContext)
{
	const UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
	return World ? UGameInstance::GetSubsystem<UVornicCollabManager>(World->GetGameInstance()) : nullptr;
}

void UVornicCollabManager::HandleSceneEnded(EVornicCollabEndReason Reason)
{
	LastEndReason = Reason;
	CurrentSceneLaunch.Reset();
}

void UVornicCollabManager::EndSessionForAll()
{
	bInLobby = false;
	bIsLobbyHost = false;
	LobbyId.Empty();
}
