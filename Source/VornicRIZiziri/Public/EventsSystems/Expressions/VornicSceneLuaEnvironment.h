// The scene's Lua environment as the event manager primes and calls it: the manager prelude, the
// room-seeded random generator, the on-screen print, error reports and Lua conditions. Functions
// over one Lua state; the state is the manager's (sandboxed by the Lua binding: text chunks only, no
// io, os.execute or require, an instruction budget per call).
#pragma once

#include "CoreMinimal.h"

struct lua_State;

// Where the environment shows its messages and sends its error reports.
struct VORNICRIZIZIRI_API FVornicLuaReporter
{
	TFunction<void(const FString& Text, const FLinearColor& Colour)> ShowMessage;
	// The report text of one error (the manager's OnLuaError).
	TFunction<void(const FString& Report)> BroadcastError;
};

namespace VornicSceneLua
{
	// Defines InitVornicManagers(InLuaManager, InEnvManager, InResourcesUtils, InDashboard), which
	// sets the globals VornicUtils, VornicEnvironmentManager, ResourceUtils and VornicDashboard.
	VORNICRIZIZIRI_API extern const TCHAR* const ManagerPrelude;

	// The room generator's first state for a lobby: (FNV-1a 32 of the identifier mod 2147483646) + 1.
	VORNICRIZIZIRI_API double RoomInitialState(const FString& LobbyId);
	// The prelude that replaces math.random and math.randomseed by the room generator (MINSTD,
	// state hidden in a closure) and adds math.__roomstate.
	VORNICRIZIZIRI_API FString RoomGeneratorPrelude(double InitialState);

	// Runs the text as one chunk of that name; a compile or run error goes to ReportLuaCallError.
	// False on an error. The stack is left as it was.
	VORNICRIZIZIRI_API bool RunChunk(lua_State* L, const FString& Text, const FVornicLuaReporter& Reporter, const char* ChunkName = "chunk");
	// Calls the function below the NumArgs arguments on top of the stack, with the results left in
	// their place. An error goes to ReportLuaCallError (with the failing frames in its traceback),
	// its report text to OutError, and leaves the stack as it was below the function. False then.
	VORNICRIZIZIRI_API bool CallFunction(lua_State* L, int NumArgs, int NumResults, const FVornicLuaReporter& Reporter, FString* OutError = nullptr);
	// With the error value on top: shows it (a table: each value as its own message; a string: Lua's
	// traceback of it) in the error colour, broadcasts the report text and pops the value. Returns 0.
	VORNICRIZIZIRI_API int ReportLuaCallError(lua_State* L, const FVornicLuaReporter& Reporter);

	// The room generator's state, unset without a room generator or on any error.
	VORNICRIZIZIRI_API TOptional<double> GetRoomRandomState(lua_State* L);
	// One draw of math.random(); 0 on an error.
	VORNICRIZIZIRI_API double RoomRandom(lua_State* L);
	// Seeds math.random so that the room state becomes floor(X) (for 1 <= X <= 2147483646).
	VORNICRIZIZIRI_API void SetRoomRandomState(lua_State* L, double X, const FVornicLuaReporter& Reporter);

	// Makes print show its arguments, converted as tostring does and separated by tabs, as one
	// screen message in the background colour. The reporter must outlive the state.
	VORNICRIZIZIRI_API void InstallPrint(lua_State* L, const FVornicLuaReporter* Reporter);

	// The value of "return (Text)" when it is a boolean; unset when the text does not compile, the
	// run fails or the result is of another type. Nothing is reported; the stack is left as it was.
	VORNICRIZIZIRI_API TOptional<bool> EvaluateCondition(lua_State* L, const FString& Text);
}
