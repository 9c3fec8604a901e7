// Objects made for the scene's scripts (their requests and JSON wrappers) live while something
// refers to them (ObjectHold.h): the script's values (Lua collects each with the script's last
// reference), a run's values, the request whose answer a JSON wrapper is. When the last goes the
// object is marked for the collector and gives back what it charged (its OnLetGo).
#pragma once

#include "UObject/ObjectHold.h"
#include "UObject/UObjectGlobals.h"

namespace VornicScriptObject
{
	// A new object of T under Outer that lives while it is held; T::OnLetGo gives back what it holds.
	template <typename T>
	T* Make(UObject* Outer)
	{
		T* Made = NewObject<T>(Outer);
		AdoptHeldObject(Made, [](UObject& Object) { static_cast<T&>(Object).OnLetGo(); });
		return Made;
	}
}
