/*
 * Looks up the game state and its event manager after loading; both become null when the world or
 * the game state is missing.
 */
#include "EventsSystems/Dynamic/VornicDynamicConnection.h"

#include "Engine/World.h"
#include "EventsSystems/Dynamic/VornicDynamicNode.h"
#include "EventsSystems/VornicEventManager.h"
#include "System/VornicViewerGameState.h"

void UVornicDynamicConnection::FinalizeLoad()
{
	const UWorld* World = GetWorld();
	GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	EventManager = GameState ? GameState->EventManagerActor : nullptr;
}
