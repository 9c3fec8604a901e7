#include "EventsSystems/VornicEventManager.h"

#include "LuaHelpers/VornicLuaEnvironment.h"
#include "Managers/VornicUIManager.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriGlobals.h"

void AVornicEventManager::RunLuaScript(const FString& Script)
{
	IVornicLuaEnvironment* Environment = VornicLuaEnvironment::Get();
	FString Error;
	if (!Environment)
	{
		Error = TEXT("Lua is not available");
	}
	else if (Environment->RunChunk(Script, Error))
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
