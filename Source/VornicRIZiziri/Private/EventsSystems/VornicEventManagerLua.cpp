// The scene's Lua environment: its own state, primed when play begins, chunks with their errors
// reported, the room random generator, print, Lua conditions and the variables they read.
#include "EventsSystems/VornicEventManager.h"

#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicRoomClock.h"
#include "Engine/World.h"
#include "LuaHelpers/VornicLuaBinding.h"
#include "LuaHelpers/VornicLuaDashboard.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "LuaHelpers/VornicLuaManager.h"
#include "Collab/VornicCollabManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicEnviromentManager.h"
#include "System/VornicGameInstance.h"
#include "System/VornicSceneAllowance.h"
#include "Tools/VornicResourcesUtils.h"
#include "System/VornicViewerGameState.h"
#include "lua.hpp"
#include "VornicAntlrUtils.h"
#include "Misc/LimitSetting.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicEventManagerLua, Log, All);

FLuaEnv& AVornicEventManager::GetLuaEnv() const
{
	if (!LuaEnv)
	{
		// Messages go to the UI manager of this manager's game instance; reports to both error events.
		const TWeakObjectPtr<AVornicEventManager> WeakThis(const_cast<AVornicEventManager*>(this));
		LuaReporter.ShowMessage = [WeakThis](const FString& Text, const FLinearColor& Colour)
		{
			const AVornicEventManager* Events = WeakThis.Get();
			const UVornicGameInstance* GameInstance = Events ? Cast<UVornicGameInstance>(Events->GetGameInstance()) : nullptr;
			if (UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr)
			{
				UI->ShowScreenMessage(Text, Colour);
			}
		};
		LuaReporter.BroadcastError = [WeakThis](const FString& Report)
		{
			if (AVornicEventManager* Events = WeakThis.Get())
			{
				Events->OnScriptError.Broadcast(Report);
				Events->OnLuaError.Broadcast(Report);
			}
		};
		LuaEnv = MakeUnique<FLuaEnv>();
		// The scene's answers ask its scripts for room by a full collection of the state: what the
		// scripts no longer refer to is let go (VornicScriptObject.h) and gives its bytes back.
		if (GetWorld() != nullptr)
		{
			FVornicSceneAllowance::For(this)->SetRoomMaker([WeakThis]() {
				const AVornicEventManager* Events = WeakThis.Get();
				if (lua_State* L = Events && Events->LuaEnv ? Events->LuaEnv->GetMainState() : nullptr)
				{
					lua_gc(L, LUA_GCCOLLECT, 0);
				}
			});
		}
	}
	return *LuaEnv;
}

lua_State* AVornicEventManager::GetLuaState() const
{
	return GetLuaEnv().GetMainState();
}

void AVornicEventManager::KeepLuaObject(UObject* Object)
{
	// Pruned only once the list has doubled since the last time: a script that keeps many objects
	// would otherwise pay for all of them at each new one.
	if (LuaObjects.Num() >= LuaObjectsPruneAt)
	{
		LuaObjects.RemoveAll([](const TWeakObjectPtr<UObject>& Held) { return !Held.IsValid(); });
		LuaObjectsPruneAt = FMath::Max(2 * LuaObjects.Num(), 2);
	}
	LuaObjects.Add(Object);
}

void AVornicEventManager::ClearLuaGlobal(const FString& Name)
{
	lua_State* L = GetLuaState();
	if (!L || Name.IsEmpty())
	{
		return;
	}
	lua_pushnil(L);
	lua_setglobal(L, TCHAR_TO_UTF8(*Name));
}

void AVornicEventManager::InitScript()
{
	lua_State* L = GetLuaState();
	UVornicLuaExecutionManager::Get(this);
	VornicSceneLua::RunChunk(L, VornicSceneLua::ManagerPrelude, LuaReporter, "chunk");
	VornicLua::RegisterValueTypes(L);

	// In a collaboration lobby every machine draws from the same room generator, in Lua and in
	// expressions alike.
	const UVornicCollabManager* Collab = UVornicCollabManager::Get(this);
	const bool bInLobby = Collab && Collab->IsInLobby();
	if (bInLobby)
	{
		VornicSceneLua::RunChunk(L, VornicSceneLua::RoomGeneratorPrelude(VornicSceneLua::RoomInitialState(Collab->LobbyGuid)), LuaReporter, "chunk");
		GetExprSymbolTable().SetRandomSource([this] { return RoomRandom(); });
	}

	if (!RoomClock)
	{
		RoomClock = NewObject<UVornicRoomClock>(this, TEXT("RoomClock"));
		RoomClock->Mode = !(Collab && Collab->IsInLobby()) ? UVornicRoomClock::Solo
			: (Collab->bIsHost ? UVornicRoomClock::Host : UVornicRoomClock::Follower);
		RoomClock->Owner = this;
	}

	// The script service objects, handed to scripts through InitVornicManagers.
	AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	if (!EnviromentManager)
	{
		EnviromentManager = NewObject<UVornicEnviromentManager>(this, TEXT("EnviromentManager"));
	}
	if (!LuaManager)
	{
		LuaManager = NewObject<UVornicLuaManager>(this, TEXT("LuaManager"));
		LuaManager->EventManager = this;
		LuaManager->GameState = GameState;
	}
	EnviromentManager->CachedGameState = GameState;
	AVornicResourcesUtils* ResourcesUtils = GameState ? GameState->GetResourcesUtils() : nullptr;
	if (!LuaDashboard)
	{
		LuaDashboard = NewObject<UVornicLuaDashboard>(this, TEXT("LuaDashboard"));
		LuaDashboard->Initialize(this);
	}
	if (L != nullptr)
	{
		const int Top = lua_gettop(L);
		if (lua_getglobal(L, "InitVornicManagers") == LUA_TFUNCTION)
		{
			VornicLua::PushObject(L, LuaManager);
			VornicLua::PushObject(L, EnviromentManager);
			VornicLua::PushObject(L, ResourcesUtils);
			VornicLua::PushObject(L, LuaDashboard);
			VornicSceneLua::CallFunction(L, 4, 0, LuaReporter);
		}
		lua_settop(L, Top);
	}
	VornicSceneLua::InstallPrint(L, &LuaReporter);
}

bool AVornicEventManager::RunLuaScript(const FString& Script, const char* ChunkName)
{
	return VornicSceneLua::RunChunk(GetLuaState(), Script, LuaReporter, ChunkName);
}

bool AVornicEventManager::CallLuaFunction(int NumArgs, int NumResults, FString* OutError)
{
	return VornicSceneLua::CallFunction(GetLuaState(), NumArgs, NumResults, LuaReporter, OutError);
}

int AVornicEventManager::ReportLuaCallError(lua_State* L)
{
	GetLuaEnv();
	return VornicSceneLua::ReportLuaCallError(L, LuaReporter);
}

TOptional<double> AVornicEventManager::GetRoomRandomState() const
{
	return VornicSceneLua::GetRoomRandomState(GetLuaState());
}

double AVornicEventManager::RoomRandom()
{
	return VornicSceneLua::RoomRandom(GetLuaState());
}

void AVornicEventManager::SetRoomRandomState(double State)
{
	VornicSceneLua::SetRoomRandomState(GetLuaState(), State, LuaReporter);
}

TOptional<bool> AVornicEventManager::EvaluateCondition_Lua(const FString& Text)
{
	return VornicSceneLua::EvaluateCondition(GetLuaState(), Text);
}

TOptional<TSet<UEventsVariable*>> AVornicEventManager::ExtractVariables(const FString& Text)
{
	// Each condition is read within what the scene's conditions have left together, and pays what
	// its reading cost, refused or not.
	static const TLimitSetting<int64> MaxSceneConditionSteps(TEXT("VornicSceneLogic"), TEXT("MaxSceneConditionSteps"), int64(1) << 20, 1);
	const FVornicLuaReading Reading = FVornicAntlrUtils::ReadCondition(Text, FMath::Max<int64>(MaxSceneConditionSteps.Get() - ConditionStepsSpent, 0));
	ConditionStepsSpent += Reading.Steps;
	if (!Reading.IsRead())
	{
		// A condition watched on only some of its names would keep a stale state: none is watched,
		// and the scene is told.
		const FString Report = FString::Printf(TEXT("A Lua condition of %d characters is refused: %s"), Text.Len(), *Reading.Describe());
		if (ConditionsRefused++ == 0)
		{
			UE_LOG(LogVornicEventManagerLua, Warning, TEXT("%s (later refusals of this scene are reported to it alone)"), *Report);
		}
		GetLuaEnv();
		if (LuaReporter.BroadcastError)
		{
			LuaReporter.BroadcastError(Report);
		}
		return {};
	}
	TSet<UEventsVariable*> Found;
	for (const FString& Name : Reading.Names)
	{
		UEventsVariable* Variable = GetVariableByName(Name);
		if (IsValid(Variable))
		{
			Found.Add(Variable);
		}
	}
	return Found;
}
