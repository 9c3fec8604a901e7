// What Lua sees of an execution context: the class "FVornicExecutionContext" with the properties
// bContinueExecution, bWaitForClients, FunctionNameOverride, FailureFunctionNameOverride and
// ExecutionContextID (read and write, straight on the record), and its constructor
// FVornicExecutionContext(), which makes a context that Lua owns and collects.
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicPorts.h"

struct lua_State;

namespace VornicExecutionContextLua
{
	// The name of the class in Lua.
	inline constexpr const char* ClassName = "FVornicExecutionContext";

	// Registers the class and its global constructor in the state (once per state).
	VORNICRIZIZIRI_API void Register(lua_State* L);
	// Pushes a graph context. The script does not own it: the value refers to the record while the
	// graph keeps it, and reads nil (writes nothing) once the graph has let it go.
	VORNICRIZIZIRI_API void Push(lua_State* L, const FVornicExecutionContextPtr& Context);
	// The context a Lua value at the index stands for (pushed or constructed in Lua); null for any
	// other value and for a pushed context the graph has let go.
	VORNICRIZIZIRI_API FVornicExecutionContextPtr Get(lua_State* L, int Index);
}
