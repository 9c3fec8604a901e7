// The scene's Lua environment as the event manager runs it: chunks with their errors reported,
// and the room random generator's state.
#include "EventsSystems/VornicEventManager.h"

#include "EventsSystems/Expressions/VornicSceneLuaEnvironment.h"
#include "EventsSystems/VornicRoomClock.h"
#include "Managers/VornicUIManager.h"
#include "System/VornicGameInstance.h"
#include "UnLua.h"

namespace
{
	// Reports go to the UI manager of the manager's game instance and to OnScriptError.
	FVornicLuaReporter MakeReporter(AVornicEventManager* Manager)
	{
		FVornicLuaReporter Reporter;
		const TWeakObjectPtr<AVornicEventManager> WeakManager(Manager);
		Reporter.ShowMessage = [WeakManager](const FString& Text, const FLinearColor& Colour)
		{
			const AVornicEventManager* Events = WeakManager.Get();
			const UVornicGameInstance* GameInstance = Events ? Cast<UVornicGameInstance>(Events->GetGameInstance()) : nullptr;
			if (UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr)
			{
				UI->ShowScreenMessage(Text, Colour);
			}
		};
		Reporter.BroadcastError = [WeakManager](const FString& Report)
		{
			if (AVornicEventManager* Events = WeakManager.Get())
			{
				Events->OnScriptError.Broadcast(Report);
			}
		};
		return Reporter;
	}
}

void AVornicEventManager::InitScript()
{
	if (!RoomClock)
	{
		RoomClock = NewObject<UVornicRoomClock>(this);
		RoomClock->Owner = this;
	}
}

lua_State* AVornicEventManager::GetLuaState() const
{
	return UnLua::GetState();
}

void AVornicEventManager::RunLuaScript(const FString& Script)
{
	VornicSceneLua::RunChunk(UnLua::GetState(), Script, MakeReporter(this), "chunk");
}

TOptional<double> AVornicEventManager::GetRoomRandomState() const
{
	return VornicSceneLua::GetRoomRandomState(UnLua::GetState());
}

void AVornicEventManager::SetRoomRandomState(double State)
{
	VornicSceneLua::SetRoomRandomState(UnLua::GetState(), State, MakeReporter(this));
}
