// Library functions that do work in C in proportion to their arguments (sorting, copying, scanning,
// repeating, compiling), each charged for that work before it runs: one call is one instruction
// for the count hook, so a loop of calls on large arguments would otherwise run for days within
// the budget. One table holds every such function with the rule that measures its work. A string
// result longer than UnLuaBudget::MaxStringResult is refused. The functions answer exactly as Lua's own (the
// original runs in the wrapper's own call frame, so that even its error texts name the same
// function and place).
#pragma once

#include "CoreMinimal.h"

struct lua_State;

namespace UnLuaBulkCalls
{
	// Replaces the functions of the table in their libraries (the globals and the library tables
	// must hold Lua's own functions).
	void Install(lua_State* L);
}
