// Script runs that wait for every user's report on a listen server: a user logging out before its
// report is no longer waited for, and a run whose response is gone is dropped.
#include "../Play/PlayTestWorld.h"

#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/Dynamic/VornicDynamicResponses.h"
#include "EventsSystems/Dynamic/VornicExecutionContext.h"
#include "EventsSystems/VornicEventManager.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "Modules/ModuleManager.h"
#include "lua.hpp"

using namespace VornicPlayTests;

namespace
{
	FPlayOptions ListenServer()
	{
		FPlayOptions Options;
		Options.NetMode = NM_ListenServer;
		return Options;
	}
}

TEST(LuaRunsAcrossClients, AUserLoggingOutIsNoLongerWaitedForAndRunsOfGoneResponsesAreDropped)
{
	FModuleManager::Get().LoadModule(TEXT("UnLua"));
	{
		FPlayWorld World(ListenServer());
		AVornicController* Host = World.AddLocalPlayer(TEXT(""));
		AVornicController* Guest = World.AddRemotePlayer(TEXT(""), TEXT("guest"));
		ASSERT_NE(Host, nullptr);
		ASSERT_NE(Guest, nullptr);
		AVornicEventManager* Events = World.GameState->EventManagerActor;
		ASSERT_NE(Events, nullptr);
		UVornicLuaExecutionManager* Runs = UVornicLuaExecutionManager::Get(Events);
		lua_State* L = Events->GetLuaState();
		ASSERT_NE(L, nullptr);
		ASSERT_EQ(luaL_dostring(L, "function Resumed() ResumedWith = 'resumed' end function Failed() ResumedWith = 'failed' end"), 0);

		auto Waiting = [&](int64 Id, UVornicDynamicResponseScript* Owner) {
			const FVornicExecutionContextPtr Context = MakeShared<FVornicExecutionContext, ESPMode::ThreadSafe>();
			Context->ExecutionContextID = Id;
			Context->bWaitForClients = true;
			Context->FunctionNameOverride = TEXT("Resumed");
			Context->FailureFunctionNameOverride = TEXT("Failed");
			Context->OwningNode = Owner;
			Runs->AddExecutionContext(Context);
			Runs->ServerFinishedExecutionContext(true, {MakeDynamicData<FExecutionData>(), MakeDynamicData<FBooleanData>(true)}, Id);
		};
		UVornicDynamicResponseScript* Script = NewObject<UVornicDynamicResponseScript>(Events);
		Script->EventManager = Events;
		UVornicDynamicResponseScript* Gone = NewObject<UVornicDynamicResponseScript>(Events);
		Waiting(900, Script);
		Waiting(901, Gone);
		Runs->ClientFinishedExecutionContext(Host, true, 900);
		ASSERT_NE(Runs->GetExecutionContext(900), nullptr);
		Gone->MarkAsGarbage();

		World.Logout(Guest);
		EXPECT_EQ(Runs->GetExecutionContext(900), nullptr);
		EXPECT_EQ(Runs->GetExecutionContext(901), nullptr);
		lua_getglobal(L, "ResumedWith");
		EXPECT_STREQ(lua_tostring(L, -1), "resumed");
		lua_pop(L, 1);
	}
	FModuleManager::Get().UnloadModule(TEXT("UnLua"));
}
