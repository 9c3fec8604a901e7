// Comparing the restricted state with Lua as it ships: the same expression run in both, and its
// outcome described as text.
#pragma once

#include "lua.hpp"

#include <string>

namespace UnLuaTests
{
	// Runs "return <Expression>" in L (as the chunk "case") and describes the outcome: each result as
	// type:value, or "error: " and the error text; its chunk position is left out unless
	// bKeepPosition.
	inline std::string Outcome(lua_State* L, const std::string& Expression, bool bKeepPosition = false)
	{
		static const char Describe[] =
			"local keep = ...\n"
			"return function(f)\n"
			"  local r = table.pack(pcall(f))\n"
			"  if not r[1] then\n"
			"    local e = tostring(r[2])\n"
			"    if not keep then e = e:gsub('^[^:]*:%d+: ', '') end\n"
			"    return 'error: ' .. e\n"
			"  end\n"
			"  local out = {}\n"
			"  for i = 2, r.n do out[#out + 1] = type(r[i]) .. ':' .. tostring(r[i]) end\n"
			"  return table.concat(out, ' ')\n"
			"end\n";
		const int Top = lua_gettop(L);
		std::string Text;
		const std::string Chunk = "return " + Expression;
		if (luaL_loadbufferx(L, Describe, sizeof(Describe) - 1, "describe", "t") != LUA_OK)
		{
			Text = "describe failed";
		}
		else if (lua_pushboolean(L, bKeepPosition), lua_pcall(L, 1, 1, 0) != LUA_OK)
		{
			Text = "describe failed";
		}
		else if (luaL_loadbufferx(L, Chunk.data(), Chunk.size(), "case", "t") != LUA_OK)
		{
			Text = std::string("compile: ") + lua_tostring(L, -1);
		}
		else if (lua_pcall(L, 1, 1, 0) != LUA_OK)
		{
			Text = std::string("describe: ") + lua_tostring(L, -1);
		}
		else
		{
			Text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
		}
		lua_settop(L, Top);
		return Text;
	}

	// The stock library, as Lua ships it.
	struct FStockState
	{
		FStockState() : L(luaL_newstate()) { luaL_openlibs(L); }
		~FStockState() { lua_close(L); }
		FStockState(const FStockState&) = delete;
		FStockState& operator=(const FStockState&) = delete;
		lua_State* L;
	};
}
