// A standalone scene for the event system's tests: the node world with its event manager and the
// Lua state scene logic runs in.
#pragma once

#include "../SceneNodes/NodeTestWorld.h"

#include "EventsSystems/VornicEventManager.h"
#include "UnLua.h"

#include <lua.hpp>

namespace VornicLogicTests
{
	using namespace VornicNodeTests;

	class FLogicTest : public FNodeTest
	{
	protected:
		void SetUp() override
		{
			FNodeTest::SetUp();
			if (!UnLua::GetState())
			{
				UnLua::Startup();
			}
			Events = World->GameState->EventManagerActor;
			ASSERT_NE(Events, nullptr);
		}

		// The Lua global of that name as text ("nil" when unset).
		FString LuaGlobal(const char* Name) const
		{
			lua_State* L = Events->GetLuaState();
			lua_getglobal(L, Name);
			const FString Text = UTF8_TO_TCHAR(luaL_tolstring(L, -1, nullptr));
			lua_pop(L, 2);
			return Text;
		}

		AVornicEventManager* Events = nullptr;
	};
}
