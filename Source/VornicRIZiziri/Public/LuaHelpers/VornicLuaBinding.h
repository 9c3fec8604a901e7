// Engine objects as Lua values: a script holds an object weakly, calls its reflected functions with
// method syntax (obj:Name(args)) and reads or writes its reflected properties (obj.Name). Arguments
// are converted from Lua by the parameters' types; the result comes back first, followed by the out
// parameters. A call on a dead object, or a missing argument, never raises a script error: the
// function gets its parameter defaults and a dead object answers nil.
#pragma once

#include "CoreMinimal.h"

#include <initializer_list>

struct lua_State;
class UObject;

namespace VornicLua
{
	// Pushes the object (nil for a null or dead one). The same live object is always the same Lua
	// value, so scripts can compare objects with ==.
	VORNICRIZIZIRI_API void PushObject(lua_State* L, UObject* Object);
	// The live object at that stack index, null for anything else.
	VORNICRIZIZIRI_API UObject* ToObject(lua_State* L, int Index);
	// Sets a Lua global to the object (nil for null). False for a null state.
	VORNICRIZIZIRI_API bool SetGlobalObject(lua_State* L, const char* Name, UObject* Object);
	// Calls the global Lua function with the objects as its arguments (nil for null ones), under the
	// instruction budget; false with Lua's error text when there is no such function or it fails.
	// The stack is left as it was.
	VORNICRIZIZIRI_API bool CallGlobalWithObjects(lua_State* L, const char* Function, std::initializer_list<UObject*> Objects,
		FString* OutError = nullptr);
	// Nesting of tables that the conversions follow before they give up (cyclic tables end there).
	inline constexpr int32 MaxDepth = 16;
}
