#include "Managers/VornicEnviromentManager.h"

#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Engine/World.h"
#include "System/VornicViewerGameState.h"

void UVornicEnviromentManager::SetNightModeState(bool bState)
{
	UWorld* World = GetWorld();
	CachedGameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (!IsValid(CachedGameState))
	{
		return;
	}
	FVornicRenderInfo Changed = CachedGameState->SceneRenderInfo;
	Changed.bNightMode = bState;
	AVornicController* Controller = World->GetFirstPlayerController<AVornicController>();
	UVornicGlobalRpcCaller* Relay = Controller ? Controller->GetGlobalRpcCaller() : nullptr;
	if (Relay)
	{
		Relay->Server_SetRenderInfo(Changed);
	}
}
