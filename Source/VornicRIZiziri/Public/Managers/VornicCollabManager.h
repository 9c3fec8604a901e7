// The collaboration manager of the game instance: the lobby relay and the scene launch of a
// collaboration session.
#pragma once

#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "VornicCollabManager.generated.h"

// The scene launch of a collaboration session, set while its scene is being launched.
struct FVornicCollabSceneTicket
{
	FString ScenePath;
	FString LeftHandUrl;
	FString RightHandUrl;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicCollabManager : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	// The collaboration manager of the context's game instance, null when absent.
	static UVornicCollabManager* Get(const UObject* WorldContext);

	TOptional<FVornicCollabSceneTicket> CurrentSceneLaunch;
	// Set while the local user is in a collaboration lobby (relay collaboration).
	bool bInLobby = false;
	// The lobby's identifier (empty outside a lobby) and whether this user hosts it.
	FString LobbyId;
	bool bIsLobbyHost = false;
};
