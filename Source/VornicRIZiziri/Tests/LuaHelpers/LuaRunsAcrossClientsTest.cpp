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

TEST(LuaRunsAcrossClients, ARunWaitingForClientsGoesOnWhenAllSucceededOrAtTheFirstFailure)
{
	FModuleManager::Get().LoadModule(TEXT("UnLua"));
	{
		FPlayWorld World(ListenServer());
		// The host's own player counts as a client too.
		AVornicController* Host = World.AddLocalPlayer(TEXT(""));
		AVornicController* Guest = World.AddRemotePlayer(TEXT(""), TEXT("guest"));
		ASSERT_NE(Host, nullptr);
		ASSERT_NE(Guest, nullptr);
		AVornicEventManager* Events = World.GameState->EventManagerActor;
		ASSERT_NE(Events, nullptr);
		UVornicLuaExecutionManager* Runs = UVornicLuaExecutionManager::Get(Events);
		lua_State* L = Events->GetLuaState();
		ASSERT_NE(L, nullptr);
		ASSERT_EQ(luaL_dostring(L, "function Resumed() Outcome = 'resumed' end function Failed() Outcome = 'failed' end"), 0);
		UVornicDynamicResponseScript* Script = NewObject<UVornicDynamicResponseScript>(Events);
		Script->EventManager = Events;

		// Reports in order: s = the server, h = the host's player, g = the guest; 1 success, 0 failure.
		struct FCase
		{
			const char* Reports;
			const char* Outcome;
		};
		const FCase Cases[] = {
			{"g1 h1 s1", "resumed"},
			{"h1 s1", "waiting"},
			{"s1 h1 g1", "resumed"},
			{"s1 h0", "failed"},
			{"g0 s1", "failed"},
			{"s0", "failed"},
			{"g0 g1 h1 s1", "resumed"},
		};
		int64 Id = 950;
		for (const FCase& Case : Cases)
		{
			++Id;
			const FVornicExecutionContextPtr Context = MakeShared<FVornicExecutionContext, ESPMode::ThreadSafe>();
			Context->ExecutionContextID = Id;
			Context->bWaitForClients = true;
			Context->FunctionNameOverride = TEXT("Resumed");
			Context->FailureFunctionNameOverride = TEXT("Failed");
			Context->OwningNode = Script;
			Runs->AddExecutionContext(Context);
			ASSERT_EQ(luaL_dostring(L, "Outcome = 'waiting'"), 0);
			for (const char* Step = Case.Reports; *Step; Step += Step[2] ? 3 : 2)
			{
				const bool bOk = Step[1] == '1';
				if (Step[0] == 's')
				{
					Runs->ServerFinishedExecutionContext(bOk, {MakeDynamicData<FExecutionData>(), MakeDynamicData<FBooleanData>(bOk)}, Id);
				}
				else
				{
					Runs->ClientFinishedExecutionContext(Step[0] == 'h' ? Host : Guest, bOk, Id);
				}
			}
			lua_getglobal(L, "Outcome");
			EXPECT_STREQ(lua_tostring(L, -1), Case.Outcome) << Case.Reports;
			lua_pop(L, 1);
			EXPECT_EQ(Runs->GetExecutionContext(Id) != nullptr, FCString::Strcmp(UTF8_TO_TCHAR(Case.Outcome), TEXT("waiting")) == 0) << Case.Reports;
		}
	}
	FModuleManager::Get().UnloadModule(TEXT("UnLua"));
}
