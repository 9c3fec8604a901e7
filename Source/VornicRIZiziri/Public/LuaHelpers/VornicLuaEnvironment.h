// The process's Lua environment as the game module sees it: the Lua binding offers itself here
// when it starts and withdraws when it ends. Without it no text compiles and nothing runs.
#pragma once

#include "CoreMinimal.h"

class IVornicLuaEnvironment
{
public:
	virtual ~IVornicLuaEnvironment() = default;
	// Compiles the UTF-8 text as one chunk without running it and leaves the Lua stack as it was.
	virtual bool CompileChunk(const FString& Script) = 0;
	// Runs the text as one chunk in the sandboxed scene environment; false with the error text.
	virtual bool RunChunk(const FString& Script, FString& OutError) = 0;
};

namespace VornicLuaEnvironment
{
	VORNICRIZIZIRI_API IVornicLuaEnvironment* Get();
	VORNICRIZIZIRI_API void Set(IVornicLuaEnvironment* Environment);
}
