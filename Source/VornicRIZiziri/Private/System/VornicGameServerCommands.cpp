// Console commands for a viewer in a game server's world, so that scripts (-ExecCmds=, -ConsoleStdin)
// can use the room switches as the host's controls do and read what the server made of each player:
//   vornic.GameServer.AllowControl <0|1>   asks the server to let every other player interact, or not
//   vornic.GameServer.AllowMic <0|1>       asks the server to switch every other player's microphone
//   vornic.GameServer.Players              logs the players on one line, by their account id ("-" for
//                                          a guest) and the host marked, then this player's own
//                                          switches: "Players 2: u-1[host], - | me interact=1 mic=0"
// The server decides whether this player may switch the others (only its host may).
#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Characters/VornicLocalPlayer.h"
#include "Characters/VornicPlayerState.h"
#include "Engine/World.h"
#include "GameFramework/GameStateBase.h"
#include "HAL/IConsoleManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicGameServerCommands, Log, All);

namespace VornicGameServerCommands
{
	AVornicController* LocalControllerOf(UWorld* World)
	{
		return Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	}

	// A switch command: "0" or "1" goes to the server through this world's own player's relay call.
	FConsoleCommandWithWorldAndArgsDelegate SwitchCommand(const TCHAR* Command, void (UVornicGlobalRpcCaller::*Ask)(bool))
	{
		return FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([Command, Ask](const TArray<FString>& Args, UWorld* World) {
			const AVornicController* Local = LocalControllerOf(World);
			UVornicGlobalRpcCaller* Relay = Local ? Local->GetGlobalRpcCaller() : nullptr;
			if (Args.Num() != 1 || (Args[0] != TEXT("0") && Args[0] != TEXT("1")) || !Relay)
			{
				UE_LOG(LogVornicGameServerCommands, Warning, TEXT("%s needs 0 or 1 and a player in a game server's world"), Command);
				return;
			}
			(Relay->*Ask)(Args[0] == TEXT("1"));
		});
	}

	FString DescribePlayers(UWorld* World)
	{
		const AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
		TArray<const AVornicPlayerState*> States;
		for (int32 Index = 0; GameState && Index < GameState->PlayerArray.Num(); ++Index)
		{
			if (const AVornicPlayerState* State = Cast<const AVornicPlayerState>(GameState->PlayerArray[Index].Get()); IsValid(State))
			{
				States.Add(State);
			}
		}
		States.Sort([](const AVornicPlayerState& A, const AVornicPlayerState& B) { return A.GetPlayerId() < B.GetPlayerId(); });
		FString Line = FString::Printf(TEXT("Players %d:"), States.Num());
		for (int32 Index = 0; Index < States.Num(); ++Index)
		{
			const FString Id = States[Index]->GetUniqueId().ToString();
			Line += FString::Printf(TEXT("%s%s%s"), Index == 0 ? TEXT(" ") : TEXT(", "), Id.IsEmpty() ? TEXT("-") : *Id,
				States[Index]->bIsHost ? TEXT("[host]") : TEXT(""));
		}
		if (const AVornicController* Local = LocalControllerOf(World))
		{
			Line += FString::Printf(TEXT(" | me interact=%d mic=%d"), Local->GetEnableInteract() ? 1 : 0, Local->GetEnableMic() ? 1 : 0);
		}
		return Line;
	}

	FAutoConsoleCommandWithWorldAndArgs AllowControlCommand(TEXT("vornic.GameServer.AllowControl"),
		TEXT("Asks the game server to let every other player interact (1) or not (0)"),
		SwitchCommand(TEXT("vornic.GameServer.AllowControl"), &UVornicGlobalRpcCaller::Server_ToggleClientsControl));

	FAutoConsoleCommandWithWorldAndArgs AllowMicCommand(TEXT("vornic.GameServer.AllowMic"),
		TEXT("Asks the game server to switch every other player's microphone on (1) or off (0)"),
		SwitchCommand(TEXT("vornic.GameServer.AllowMic"), &UVornicGlobalRpcCaller::Server_ToggleClientsMic));

	FAutoConsoleCommandWithWorldAndArgs PlayersCommand(TEXT("vornic.GameServer.Players"),
		TEXT("Logs the game server's players by account, the host marked, and this player's switches"),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([](const TArray<FString>&, UWorld* World) {
			UE_LOG(LogVornicGameServerCommands, Log, TEXT("%s"), *DescribePlayers(World));
		}));
}
