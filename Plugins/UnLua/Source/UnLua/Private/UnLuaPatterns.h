// The string library's pattern functions with bounded work: string.find, string.match,
// string.gmatch and string.gsub as the Lua manual describes them, on a backtracking matcher that
// counts its steps against the running script's instruction budget. Lua's own matcher runs in C
// without hooks, so a pattern that backtracks (("a*"):rep(12) .. "b" on forty letters) would hold
// the game thread for minutes.
#pragma once

struct lua_State;

namespace UnLuaPatterns
{
	// Replaces the four functions in the string table on top of L's stack.
	void Install(lua_State* L);
}
