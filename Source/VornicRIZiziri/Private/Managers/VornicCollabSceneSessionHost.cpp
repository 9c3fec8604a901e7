#include "Managers/VornicCollabSceneSession.h"

#include "Engine/World.h"

bool UVornicCollabSceneSession::IsRoomHostOrSolo(const UObject* WorldContext)
{
	if (const UVornicCollabSceneSession* Session = GetActive(WorldContext))
	{
		return Session->bIsRoomHost;
	}
	const UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
	return !World || World->GetNetMode() != NM_Client;
}
