#include "EventsSystems/VornicEventManager.h"

#include "Managers/VornicUIManager.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriGlobals.h"
#include "UnLua.h"

void AVornicEventManager::RunLuaScript(const FString& Script)
{
	FString Error;
	if (UnLua::RunChunk(UnLua::GetState(), Script, Error, "chunk"))
	{
		return;
	}
	OnScriptError.Broadcast(Error);
	const UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	if (UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr)
	{
		UI->ShowScreenMessage(Error, ERROR_COLOR);
	}
}
