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

#include <string>

using namespace VornicPlayTests;

namespace
{
	FPlayOptions ListenServer()
	{
		FPlayOptions Options;
		Options.NetMode = NM_ListenServer;
		return Options;
	}

	// Script support loaded for the whole life of the world.
	struct FScriptModule
	{
		FScriptModule() { FModuleManager::Get().LoadModule(TEXT("UnLua")); }
		~FScriptModule() { FModuleManager::Get().UnloadModule(TEXT("UnLua")); }
	};

	// A listen server with its own player and one guest, and the scene's run book.
	class LuaRunsAcrossClients : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			ASSERT_NE(Host, nullptr);
			ASSERT_NE(Guest, nullptr);
			ASSERT_NE(Events, nullptr);
			ASSERT_NE(L, nullptr);
			ASSERT_EQ(luaL_dostring(L, "function Resumed() ResumedWith = 'resumed' end function Failed() ResumedWith = 'failed' end"), 0);
			Script = NewObject<UVornicDynamicResponseScript>(Events);
			Script->EventManager = Events;
		}

		FVornicExecutionContextPtr Waiting(int64 Id, UVornicDynamicResponseScript* Owner)
		{
			const FVornicExecutionContextPtr Context = MakeShared<FVornicExecutionContext, ESPMode::ThreadSafe>();
			Context->ExecutionContextID = Id;
			Context->bWaitForClients = true;
			Context->FunctionNameOverride = TEXT("Resumed");
			Context->FailureFunctionNameOverride = TEXT("Failed");
			Context->OwningNode = Owner;
			Runs->AddExecutionContext(Context);
			return Context;
		}

		void ServerReports(bool bOk, int64 Id)
		{
			Runs->ServerFinishedExecutionContext(bOk, {MakeDynamicData<FExecutionData>(), MakeDynamicData<FBooleanData>(bOk)}, Id);
		}

		std::string ResumedWith()
		{
			lua_getglobal(L, "ResumedWith");
			const std::string Text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
			lua_pop(L, 1);
			return Text;
		}

		FScriptModule Module;
		FPlayWorld World{ListenServer()};
		AVornicController* Host = World.AddLocalPlayer(TEXT(""));
		AVornicController* Guest = World.AddRemotePlayer(TEXT(""), TEXT("guest"));
		AVornicEventManager* Events = World.GameState->EventManagerActor;
		UVornicLuaExecutionManager* Runs = UVornicLuaExecutionManager::Get(Events);
		lua_State* L = Events ? Events->GetLuaState() : nullptr;
		UVornicDynamicResponseScript* Script = nullptr;
	};
}

TEST_F(LuaRunsAcrossClients, AUserLoggingOutIsNoLongerWaitedForAndRunsOfGoneResponsesAreDropped)
{
	UVornicDynamicResponseScript* Gone = NewObject<UVornicDynamicResponseScript>(Events);
	Waiting(900, Script);
	ServerReports(true, 900);
	Waiting(901, Gone);
	ServerReports(true, 901);
	Runs->ClientFinishedExecutionContext(Host, true, 900);
	ASSERT_NE(Runs->GetExecutionContext(900), nullptr);
	Gone->MarkAsGarbage();

	World.Logout(Guest);
	EXPECT_EQ(Runs->GetExecutionContext(900), nullptr);
	EXPECT_EQ(Runs->GetExecutionContext(901), nullptr);
	EXPECT_EQ(ResumedWith(), "resumed");
}

TEST_F(LuaRunsAcrossClients, ARunWaitingForClientsGoesOnWhenAllSucceededOrAtTheFirstFailure)
{
	// Reports in order: s = the server, h = the host's own player (it counts as a client too),
	// g = the guest; 1 success, 0 failure.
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
		Waiting(++Id, Script);
		ASSERT_EQ(luaL_dostring(L, "ResumedWith = 'waiting'"), 0);
		for (const char* Step = Case.Reports; *Step; Step += Step[2] ? 3 : 2)
		{
			const bool bOk = Step[1] == '1';
			if (Step[0] == 's')
			{
				ServerReports(bOk, Id);
			}
			else
			{
				Runs->ClientFinishedExecutionContext(Step[0] == 'h' ? Host : Guest, bOk, Id);
			}
		}
		EXPECT_EQ(ResumedWith(), Case.Outcome) << Case.Reports;
		EXPECT_EQ(Runs->GetExecutionContext(Id) != nullptr, std::string(Case.Outcome) == "waiting") << Case.Reports;
	}
}
