// The running script's budget as the library wrappers of this module see it. The run, its count
// hook, its time limit and its stop live in UnLua.cpp.
#pragma once

#include "CoreMinimal.h"

struct lua_State;

namespace UnLuaBudget
{
	// Charges Work units (instructions, or work in C worth as much time) to the running outermost
	// run and checks its time limit; false once the run is stopped, and then the work is not to be
	// done. True when no budgeted run is going on.
	bool Charge(int64 Work);
	// Raises the run's stop as an error in L; every later instruction of L raises it again, so that
	// no pcall keeps the script going.
	int RaiseStop(lua_State* L);
	// The text of the run's stop: the budget's or the time limit's.
	const char* StopMessage();
	// The longest string a library call may make (Engine ini [VornicScripts] MaxStringResultBytes,
	// 32 MiB), as the run in progress read it when it began.
	size_t MaxStringResult();
}
