#include "EventsSystems/Expressions/VornicSceneLuaEnvironment.h"

#include "Data/VornicData.h"
#include "System/VornicRIZiziriGlobals.h"
#include "UnLua.h"
#include "lua.hpp"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{
	FString LuaText(lua_State* L, int Index)
	{
		size_t Len = 0;
		const char* Text = lua_tolstring(L, Index, &Len);
		return Text ? FString(FUTF8ToTCHAR(Text, static_cast<int32>(Len)).Get()) : FString();
	}

	std::string ToUtf8(const FString& Text)
	{
		const FTCHARToUTF8 Utf8(*Text, Text.Len());
		return std::string(Utf8.Get(), static_cast<size_t>(Utf8.Length()));
	}

	// The state of one run: the reporter and whether the message handler has reported already.
	struct FRunContext
	{
		const FVornicLuaReporter* Reporter = nullptr;
		bool bReported = false;
	};

	// Message handler of a run: reports the error where it happened (so the traceback still sees
	// the failing frames) and leaves the report text as the error value.
	int ReportingMessageHandler(lua_State* L)
	{
		FRunContext* Context = static_cast<FRunContext*>(lua_touserdata(L, lua_upvalueindex(1)));
		lua_settop(L, 1);
		if (Context == nullptr || Context->Reporter == nullptr)
		{
			return 1;
		}
		Context->bReported = true;
		FString Report;
		FVornicLuaReporter Capture;
		Capture.ShowMessage = Context->Reporter->ShowMessage;
		Capture.BroadcastError = [&Report, Context](const FString& Text)
		{
			Report = Text;
			if (Context->Reporter->BroadcastError)
			{
				Context->Reporter->BroadcastError(Text);
			}
		};
		VornicSceneLua::ReportLuaCallError(L, Capture);
		const std::string Utf8 = ToUtf8(Report);
		lua_pushlstring(L, Utf8.data(), Utf8.size());
		return 1;
	}

	// Reports a compile error (the error value on top) in a protected call; pops it.
	void ReportOutsideRun(lua_State* L, FRunContext& Context)
	{
		lua_pushlightuserdata(L, &Context);
		lua_pushcclosure(L, &ReportingMessageHandler, 1);
		lua_insert(L, -2);
		if (lua_pcall(L, 1, 1, 0) != LUA_OK)
		{
			// Out of memory while reporting: nothing more can be shown.
		}
		lua_pop(L, 1);
	}

	int PrintOnScreen(lua_State* L)
	{
		const FVornicLuaReporter* Reporter = static_cast<const FVornicLuaReporter*>(lua_touserdata(L, lua_upvalueindex(1)));
		const int Count = lua_gettop(L);
		if (!lua_checkstack(L, Count))
		{
			return luaL_error(L, "too many arguments, stack overflow");
		}
		FString Text;
		for (int Index = 1; Index <= Count; ++Index)
		{
			if (Index > 1)
			{
				Text += TEXT("\t");
			}
			// As tostring: __tostring and __name are honoured; the strings stay on the stack.
			luaL_tolstring(L, Index, nullptr);
			Text += LuaText(L, -1);
		}
		if (Reporter && Reporter->ShowMessage)
		{
			Reporter->ShowMessage(Text, BACKGROUND_MAIN_COLOR);
		}
		return 0;
	}
}

namespace VornicSceneLua
{
const TCHAR* const ManagerPrelude = TEXT(
	"function InitVornicManagers(InLuaManager, InEnvManager, InResourcesUtils, InDashboard)\n"
	"  VornicUtils = InLuaManager\n"
	"  VornicEnvironmentManager = InEnvManager\n"
	"  ResourceUtils = InResourcesUtils\n"
	"  VornicDashboard = InDashboard\n"
	"end\n");

double RoomInitialState(const FString& LobbyId)
{
	return static_cast<double>(UVornicData::Fnv1a32(LobbyId) % 2147483646u) + 1.0;
}

FString RoomGeneratorPrelude(double InitialState)
{
	// The state is a double: 48271 * s stays below 2^53, so every step is exact. A seed that is
	// not a finite number counts as 0 (its modulo would leave the generator at NaN for good).
	return FString::Printf(TEXT(
		"do\n"
		"  local s = %.1f\n"
		"  local floor, tonumber, huge = math.floor, tonumber, math.huge\n"
		"  local function draw()\n"
		"    s = (48271.0 * s) %% 2147483647.0\n"
		"    return (s - 1) / 2147483646\n"
		"  end\n"
		"  math.random = function(m, n)\n"
		"    local u = draw()\n"
		"    if m == nil then return u end\n"
		"    if n == nil then return floor(u * m) + 1 end\n"
		"    return floor(u * (n - m + 1)) + m\n"
		"  end\n"
		"  math.randomseed = function(x)\n"
		"    local v = tonumber(x) or 0\n"
		"    if v ~= v or v == huge or v == -huge then v = 0 end\n"
		"    s = (floor(v) %% 2147483646) + 1.0\n"
		"  end\n"
		"  math.__roomstate = function() return floor(s) end\n"
		"end\n"),
		InitialState);
}

int ReportLuaCallError(lua_State* L, const FVornicLuaReporter& Reporter)
{
	FString Report;
	auto Show = [&Reporter](const FString& Text)
	{
		if (Reporter.ShowMessage)
		{
			Reporter.ShowMessage(Text, ERROR_COLOR);
		}
	};
	const int ErrorIndex = lua_gettop(L);
	const int Type = lua_type(L, ErrorIndex);
	if (Type == LUA_TTABLE)
	{
		lua_pushnil(L);
		while (lua_next(L, ErrorIndex) != 0)
		{
			// Numbers and strings have a text; a copy is converted so that the key stays intact.
			FString Line;
			if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
			{
				lua_pushvalue(L, -1);
				Line = LuaText(L, -1);
				lua_pop(L, 1);
			}
			Show(Line);
			Report += Line + TEXT("\n");
			lua_pop(L, 1);
		}
	}
	else if (Type == LUA_TSTRING)
	{
		luaL_traceback(L, L, lua_tostring(L, ErrorIndex), 1);
		const FString Traceback = LuaText(L, -1);
		lua_pop(L, 1);
		Show(Traceback);
		Report = Traceback + TEXT("\n");
	}
	if (Reporter.BroadcastError)
	{
		Reporter.BroadcastError(Report);
	}
	lua_settop(L, ErrorIndex - 1);
	return 0;
}

bool RunChunk(lua_State* L, const FString& Text, const FVornicLuaReporter& Reporter, const char* ChunkName)
{
	if (L == nullptr)
	{
		return false;
	}
	const int Top = lua_gettop(L);
	FRunContext Context;
	Context.Reporter = &Reporter;
	lua_pushlightuserdata(L, &Context);
	lua_pushcclosure(L, &ReportingMessageHandler, 1);
	const int Handler = lua_gettop(L);
	const std::string Utf8 = ToUtf8(Text);
	int Status = luaL_loadbufferx(L, Utf8.data(), Utf8.size(), ChunkName ? ChunkName : "chunk", "t");
	if (Status == LUA_OK)
	{
		Status = UnLua::PCallWithBudget(L, 0, 0, Handler);
	}
	if (Status != LUA_OK && !Context.bReported)
	{
		ReportOutsideRun(L, Context);
	}
	lua_settop(L, Top);
	return Status == LUA_OK;
}

bool CallFunction(lua_State* L, int NumArgs, int NumResults, const FVornicLuaReporter& Reporter, FString* OutError)
{
	if (L == nullptr || lua_gettop(L) < NumArgs + 1)
	{
		return false;
	}
	// The message handler goes below the function, so that it reports the error where it happened.
	const int Handler = lua_gettop(L) - NumArgs;
	FRunContext Context;
	Context.Reporter = &Reporter;
	lua_pushlightuserdata(L, &Context);
	lua_pushcclosure(L, &ReportingMessageHandler, 1);
	lua_insert(L, Handler);
	const int Status = UnLua::PCallWithBudget(L, NumArgs, NumResults, Handler);
	if (Status != LUA_OK)
	{
		if (OutError)
		{
			*OutError = LuaText(L, -1);
		}
		if (!Context.bReported)
		{
			ReportOutsideRun(L, Context);
		}
		lua_settop(L, Handler - 1);
		return false;
	}
	lua_remove(L, Handler);
	return true;
}

TOptional<double> GetRoomRandomState(lua_State* L)
{
	if (L == nullptr)
	{
		return {};
	}
	const int Top = lua_gettop(L);
	TOptional<double> State;
	static const char Chunk[] = "return math.__roomstate and math.__roomstate() or -1";
	if (luaL_loadbufferx(L, Chunk, sizeof(Chunk) - 1, "chunk", "t") == LUA_OK && UnLua::PCallWithBudget(L, 0, 1) == LUA_OK &&
		lua_type(L, -1) == LUA_TNUMBER)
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

double RoomRandom(lua_State* L)
{
	if (L == nullptr)
	{
		return 0.0;
	}
	const int Top = lua_gettop(L);
	double Value = 0.0;
	if (lua_getglobal(L, "math") == LUA_TTABLE)
	{
		lua_getfield(L, -1, "random");
		if (UnLua::PCallWithBudget(L, 0, 1) == LUA_OK && lua_type(L, -1) == LUA_TNUMBER)
		{
			Value = lua_tonumber(L, -1);
		}
	}
	lua_settop(L, Top);
	return Value;
}

void SetRoomRandomState(lua_State* L, double X, const FVornicLuaReporter& Reporter)
{
	if (!std::isfinite(X))
	{
		return;
	}
	RunChunk(L, FString::Printf(TEXT("math.randomseed(%.0f)"), std::floor(X) - 1.0), Reporter, "chunk");
}

void InstallPrint(lua_State* L, const FVornicLuaReporter* Reporter)
{
	if (L == nullptr)
	{
		return;
	}
	lua_pushlightuserdata(L, const_cast<FVornicLuaReporter*>(Reporter));
	lua_pushcclosure(L, &PrintOnScreen, 1);
	// Printed text costs the script's budget as the sandbox's own print does: a loop of long
	// texts is stopped by what it shows.
	UnLua::SetPrint(L);
}

TOptional<bool> EvaluateCondition(lua_State* L, const FString& Text)
{
	if (L == nullptr)
	{
		return {};
	}
	const int Top = lua_gettop(L);
	const std::string Chunk = "return (" + ToUtf8(Text) + ")";
	TOptional<bool> Result;
	if (luaL_loadbufferx(L, Chunk.data(), Chunk.size(), Chunk.c_str(), "t") == LUA_OK && UnLua::PCallWithBudget(L, 0, 1) == LUA_OK &&
		lua_type(L, -1) == LUA_TBOOLEAN)
	{
		Result = lua_toboolean(L, -1) != 0;
	}
	lua_settop(L, Top);
	return Result;
}
}
