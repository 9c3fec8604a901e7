#include "EventsSystems/VornicEventManager.h"

#include "Managers/VornicUIManager.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriGlobals.h"
#include "UnLua.h"
#include "lua.hpp"

#include <cmath>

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

TOptional<double> AVornicEventManager::GetRoomRandomState() const
{
	lua_State* L = UnLua::GetState();
	if (!L)
	{
		return {};
	}
	const int Top = lua_gettop(L);
	TOptional<double> State;
	if (luaL_loadstring(L, "return math.__roomstate and math.__roomstate() or -1") == LUA_OK && lua_pcall(L, 0, 1, 0) == LUA_OK && lua_isnumber(L, -1))
	{
		const double Value = lua_tonumber(L, -1);
		if (Value > 0)
		{
			State = Value;
		}
	}
	lua_settop(L, Top);
	return State;
}

void AVornicEventManager::SetRoomRandomState(double State)
{
	if (!std::isfinite(State))
	{
		return;
	}
	RunLuaScript(FString::Printf(TEXT("math.randomseed(%.0f)"), std::floor(State) - 1.0));
}
