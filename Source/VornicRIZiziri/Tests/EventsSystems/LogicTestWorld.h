// A standalone scene for the event system's tests: the node world with its event manager and the
// Lua state scene logic runs in, and the making of responses, events and systems.
#pragma once

#include "../SceneNodes/NodeTestWorld.h"

#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEvent.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicEventResponseSystem.h"
#include "EventsSystems/VornicResponse.h"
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

		void RunLua(const FString& Chunk)
		{
			FString Error;
			ASSERT_TRUE(UnLua::RunChunk(Events->GetLuaState(), Chunk, Error)) << TCHAR_TO_UTF8(*Error);
		}

		// The Lua log that Append responses write to (set to '' by the tests that use it).
		FString Log() const { return LuaGlobal("log"); }

		// A scene variable of the main package with its initial value, adopted by the manager unless told.
		UEventsVariable* Variable(const TCHAR* Name, EVariableType Type, const TCHAR* Initial = TEXT(""), bool bAdopt = true)
		{
			UEventsVariable* Made = NewObject<UEventsVariable>(Events);
			Made->Name = Name;
			Made->VariableType = Type;
			Made->VariableGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
			Made->ParseFromString(Initial);
			if (bAdopt)
			{
				Events->AddVariable(Made);
			}
			return Made;
		}

		template <typename T>
		T* Response()
		{
			T* Made = NewObject<T>(Events);
			Made->ResponseGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
			Events->AddResponse(Made);
			return Made;
		}

		// A response that appends the text to the Lua log.
		UVornicResponseRunScript* Append(const TCHAR* Text)
		{
			UVornicResponseRunScript* Made = Response<UVornicResponseRunScript>();
			Made->Script = FString::Printf(TEXT("log = log .. '%s'"), Text);
			return Made;
		}

		// A system of the main package with the event and responses, added to the manager.
		UVornicEventResponseSystem* System(UVornicEvent* Event, TArray<UVornicResponse*> Responses, bool bEnabled = true, const FVornicGUID& Group = FVornicGUID())
		{
			UVornicEventResponseSystem* Made = NewObject<UVornicEventResponseSystem>(World->GameState);
			Made->SystemGuid = FVornicGUID::Generate(UVornicData::MainPackageID);
			Made->GroupGuid = Group;
			Made->bEnabled = bEnabled;
			if (const TSharedPtr<FEventResponseSystemGroup> Found = Events->GetGroup(Group))
			{
				Made->bIsTemplate = Found->bIsTemplate;
			}
			Made->SystemEvent = Event;
			Made->SystemResponses = MoveTemp(Responses);
			Events->AddSystem(Made);
			return Made;
		}

		template <typename T>
		T* Event()
		{
			return NewObject<T>(World->GameState);
		}

		UVornicEventResponseExecuted* After(UVornicResponse* Watched)
		{
			UVornicEventResponseExecuted* Made = Event<UVornicEventResponseExecuted>();
			Made->ResponseGUID = Watched->ResponseGUID;
			return Made;
		}

		AVornicEventManager* Events = nullptr;
	};
}
