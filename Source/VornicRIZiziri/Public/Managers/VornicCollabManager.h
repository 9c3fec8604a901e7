// The collaboration manager of the game instance: the lobby relay and the scene launch of a
// collaboration session.
#pragma once

#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "VornicCollabManager.generated.h"

// Why a room's scene session ended, as its machines learn it.
enum class EVornicCollabEndReason : uint8
{
	Ended,
	HostEnded,
	OutOfTime,
	// The relay refused this machine (the room is full).
	LobbyFull,
};

// The scene launch of a collaboration session, set while its scene is being launched.
struct FVornicCollabSceneTicket
{
	FString ScenePath;
	FString LeftHandUrl;
	FString RightHandUrl;
	// The local user's name in the room.
	FString UserName;
	// The relay room the scene's machines meet in, and the lobby it was launched from.
	FString RoomId;
	FString LobbyId;
	bool bIsHost = false;
	FString Avatar;
	FString VoiceIdentity;
	// The user's account id, -1 when unknown.
	int64 UserId = -1;
	// The lobby host's account id, -1 when unknown: in the room only the machine the relay knows
	// under that account may act as host.
	int64 HostUserId = -1;
	// The host's access token and service address, handed to the relay in the host's hello only.
	FString Token;
	FString ApiUrl;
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

	// The scene session ended (or was left) for the reason: the launch is over.
	void HandleSceneEnded(EVornicCollabEndReason Reason);
	// The lobby host ends the lobby session for everybody.
	void EndSessionForAll();
	TOptional<EVornicCollabEndReason> LastEndReason;
};
