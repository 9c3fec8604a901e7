/*
 * Keeps one shared environment pointer, null until Set stores one; Get returns it.
 */
#include "LuaHelpers/VornicLuaEnvironment.h"

namespace
{
	IVornicLuaEnvironment* GEnvironment = nullptr;
}

IVornicLuaEnvironment* VornicLuaEnvironment::Get()
{
	return GEnvironment;
}

void VornicLuaEnvironment::Set(IVornicLuaEnvironment* Environment)
{
	GEnvironment = Environment;
}
