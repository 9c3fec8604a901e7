#include "LuaHelpers/VornicLuaManager.h"

#include "Characters/VornicController.h"
#include "Engine/World.h"
#include "Managers/VornicCollabSceneSession.h"
#include "System/VornicViewerGameState.h"

AVornicViewerGameState* UVornicLuaManager::GetGameState() const
{
	const UWorld* World = GetWorld();
	return World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
}

void UVornicLuaManager::ConnectSocket(const FString& URL, bool bAutoHandleLua)
{
	AVornicViewerGameState* GameState = GetGameState();
	// A room's peers share the host's socket: only the host (or a machine in no room) opens it.
	if (!GameState || !UVornicCollabSceneSession::IsRoomHostOrSolo(this))
	{
		return;
	}
	GameState->CreateWebSocket(URL, bAutoHandleLua);
	GameState->OnSocketMessageRecieved.AddUniqueDynamic(this, &UVornicLuaManager::ForwardSocketMessage);
}

void UVornicLuaManager::SendSocketMessage(const FString& URL, const FString& Message)
{
	if (AVornicViewerGameState* GameState = GetGameState())
	{
		GameState->SendWebSocketMessage(URL, Message);
	}
}

void UVornicLuaManager::ImportVRPackageNoTransform(const FString& Path)
{
	if (AVornicViewerGameState* GameState = GetGameState())
	{
		GameState->ImportLevel(Path, nullptr);
	}
}

void UVornicLuaManager::ImportVRPackageUserTransform(const FString& Path, AVornicController* Controller)
{
	if (AVornicViewerGameState* GameState = GetGameState())
	{
		GameState->ImportLevel(Path, Controller);
	}
}

void UVornicLuaManager::ForwardSocketMessage(FString Message)
{
	OnLuaSocketMessage.Broadcast(Message);
}

AVornicResourcesUtils* UVornicLuaManager::GetResourceUtils() const
{
	return GetResourceUtilsOf(this);
}

AVornicResourcesUtils* UVornicLuaManager::GetResourceUtilsOf(const UObject* WorldContext)
{
	UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	return GameState ? GameState->GetResourcesUtils() : nullptr;
}
