/*
 * Lets Lua scripts create, read and change execution contexts through a userdata box. A context
 * constructed in Lua lives as long as its box, while one pushed from the graph is held weakly and
 * may expire under the script. Field access and Get both resolve the box first, so a foreign value
 * or an expired context gives nil or null, and a write to it is dropped. The metatable must exist
 * before a box is made, which is why Push registers first.
 */
#include "EventsSystems/Dynamic/VornicExecutionContextLua.h"

#include "EventsSystems/Dynamic/VornicExecutionContext.h"
#include "UnLua.h"

#include <lua.hpp>
#include <new>
#include <string_view>

namespace
{
	// The userdata: a context Lua owns, or a weak reference to one the graph owns.
	struct FContextBox
	{
		FVornicExecutionContextPtr Owned;
		TWeakPtr<FVornicExecutionContext, ESPMode::ThreadSafe> Borrowed;

		// Pin gives null once the graph has let its context go; otherwise the returned pointer
		// keeps the context alive while the caller uses it.
		FVornicExecutionContextPtr Resolve() const { return Owned ? Owned : Borrowed.Pin(); }
	};

	FContextBox* CheckBox(lua_State* L, int Index)
	{
		// luaL_testudata returns null on a mismatch, where luaL_checkudata would raise a Lua
		// error.
		return static_cast<FContextBox*>(luaL_testudata(L, Index, VornicExecutionContextLua::ClassName));
	}

	FString ToText(lua_State* L, int Index)
	{
		size_t Length = 0;
		const char* Text = lua_tolstring(L, Index, &Length);
		// Numbers convert to text, but nil, booleans and tables give null, so a script that
		// assigns nil to an override empties it.
		return Text ? FString(FUTF8ToTCHAR(Text, int32(Length)).Get()) : FString();
	}

	void PushText(lua_State* L, const FString& Text)
	{
		const FTCHARToUTF8 Utf8(*Text, Text.Len());
		lua_pushlstring(L, Utf8.Get(), size_t(Utf8.Length()));
	}

	int Index(lua_State* L)
	{
		FContextBox* Box = CheckBox(L, 1);
		const FVornicExecutionContextPtr Context = Box ? Box->Resolve() : nullptr;
		const char* Key = lua_tostring(L, 2);
		if (!Context || !Key)
		{
			lua_pushnil(L);
			return 1;
		}
		const std::string_view Name(Key);
		if (Name == "bContinueExecution")
		{
			lua_pushboolean(L, Context->bContinueExecution);
		}
		else if (Name == "bWaitForClients")
		{
			lua_pushboolean(L, Context->bWaitForClients);
		}
		else if (Name == "FunctionNameOverride")
		{
			PushText(L, Context->FunctionNameOverride);
		}
		else if (Name == "FailureFunctionNameOverride")
		{
			PushText(L, Context->FailureFunctionNameOverride);
		}
		else if (Name == "ExecutionContextID")
		{
			lua_pushinteger(L, lua_Integer(Context->ExecutionContextID));
		}
		else
		{
			lua_pushnil(L);
		}
		return 1;
	}

	int NewIndex(lua_State* L)
	{
		FContextBox* Box = CheckBox(L, 1);
		const FVornicExecutionContextPtr Context = Box ? Box->Resolve() : nullptr;
		const char* Key = lua_tostring(L, 2);
		if (!Context || !Key)
		{
			return 0;
		}
		const std::string_view Name(Key);
		if (Name == "bContinueExecution")
		{
			// Lua truth applies: nil and false give false, while 0 and an empty string give true.
			Context->bContinueExecution = lua_toboolean(L, 3) != 0;
		}
		else if (Name == "bWaitForClients")
		{
			Context->bWaitForClients = lua_toboolean(L, 3) != 0;
		}
		else if (Name == "FunctionNameOverride")
		{
			Context->FunctionNameOverride = ToText(L, 3);
		}
		else if (Name == "FailureFunctionNameOverride")
		{
			Context->FailureFunctionNameOverride = ToText(L, 3);
		}
		else if (Name == "ExecutionContextID")
		{
			int IsNumber = 0;
			// Text such as "12" converts to 12; 1.5 or nil does not convert and leaves the ID as
			// it was.
			const lua_Integer Number = lua_tointegerx(L, 3, &IsNumber);
			if (IsNumber)
			{
				Context->ExecutionContextID = int64(Number);
			}
		}
		return 0;
	}

	int Collect(lua_State* L)
	{
		if (FContextBox* Box = CheckBox(L, 1))
		{
			// Lua frees the memory block but does not know its C++ members, so the destructor is
			// run here to release the references.
			Box->~FContextBox();
		}
		return 0;
	}

	FContextBox* NewBox(lua_State* L)
	{
		void* Memory = lua_newuserdatauv(L, sizeof(FContextBox), 0);
		// The box is built before the metatable is attached, so Collect cannot meet raw memory.
		FContextBox* Box = new (Memory) FContextBox();
		luaL_setmetatable(L, VornicExecutionContextLua::ClassName);
		return Box;
	}

	// FVornicExecutionContext(): called through the class table, whose first argument is the table.
	int Construct(lua_State* L)
	{
		// There is no world argument here, so the number comes from the current script scope's
		// world.
		NewBox(L)->Owned = MakeShared<FVornicExecutionContext, ESPMode::ThreadSafe>();
		return 1;
	}
}

void VornicExecutionContextLua::Register(lua_State* L)
{
	if (!L)
	{
		return;
	}
	// On repeated calls this returns 0 and pushes the existing metatable, so the pop below is
	// right in both cases.
	if (luaL_newmetatable(L, ClassName))
	{
		const luaL_Reg Methods[] = {{"__index", &Index}, {"__newindex", &NewIndex}, {"__gc", &Collect}, {nullptr, nullptr}};
		luaL_setfuncs(L, Methods, 0);
		lua_pushstring(L, ClassName);
		lua_setfield(L, -2, "__name");
		// Scripts cannot take the metatable apart (a finalizer of theirs would run with hooks off).
		lua_pushboolean(L, 0);
		lua_setfield(L, -2, "__metatable");
	}
	lua_pop(L, 1);
	lua_getglobal(L, ClassName);
	const bool bHasClass = lua_istable(L, -1);
	lua_pop(L, 1);
	// A global table already under this name is kept; any other value is replaced.
	if (!bHasClass)
	{
		lua_newtable(L);
		lua_newtable(L);
		lua_pushcfunction(L, &Construct);
		// __call belongs to the metatable of the class table, which makes the table itself
		// callable.
		lua_setfield(L, -2, "__call");
		lua_setmetatable(L, -2);
		lua_setglobal(L, ClassName);
	}
}

void VornicExecutionContextLua::Push(lua_State* L, const FVornicExecutionContextPtr& Context)
{
	if (!L)
	{
		return;
	}
	if (!Context)
	{
		lua_pushnil(L);
		return;
	}
	Register(L);
	// The weak reference means that a script holding on to the value does not prolong the
	// context's life.
	NewBox(L)->Borrowed = Context;
}

FVornicExecutionContextPtr VornicExecutionContextLua::Get(lua_State* L, int Index)
{
	const FContextBox* Box = L ? CheckBox(L, Index) : nullptr;
	return Box ? Box->Resolve() : nullptr;
}

namespace
{
	// Exports the class at load time, so that every Lua state of the binding (the scene's among
	// them) knows it before any script runs.
	struct FExportedFVornicExecutionContextHelper
	{
		FExportedFVornicExecutionContextHelper() { UnLua::ExportType(VornicExecutionContextLua::ClassName, &VornicExecutionContextLua::Register); }
	};
	const FExportedFVornicExecutionContextHelper ExportedFVornicExecutionContextHelper;
}
