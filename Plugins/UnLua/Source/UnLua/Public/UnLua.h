// The Lua binding's entry points: the process's Lua state and running text as a Lua chunk.
// Lua's own headers stay out of this header; sources that call the Lua C interface include them.
#pragma once

#include "CoreMinimal.h"

struct lua_State;

namespace UnLua
{
	// The process's Lua state: null before the binding's module starts and after it shuts down.
	UNLUA_API lua_State* GetState();

	// Makes the process's state (restricted libraries, see FLuaEnv) when there is none; the state.
	UNLUA_API lua_State* Startup();
	// Closes the process's state; GetState is null afterwards.
	UNLUA_API void Shutdown();

	// Compiles the UTF-8 form of Chunk as one text chunk (binary chunks are refused) and runs it in
	// L; false with Lua's error text when compiling or running fails, or when L is null. A run that
	// exceeds the instruction budget or the time limit is stopped with an error. The stack is left
	// as it was.
	UNLUA_API bool RunChunk(lua_State* L, const FString& Chunk, FString& OutError, const char* ChunkName = "chunk");

	// Compiles the UTF-8 form of Chunk as one text chunk without running it and pops the result;
	// true when it compiles. The stack is left as it was; false for a null state.
	UNLUA_API bool CompileChunk(lua_State* L, const FString& Chunk, FString* OutError = nullptr);

	// Calls the function below NumArgs arguments on top of L's stack in protected mode, under the
	// same instruction budget as RunChunk, leaving NumResults results (LUA_MULTRET: all) in their
	// place. False with Lua's error text when the call fails; the function, its arguments and the
	// error are then popped.
	UNLUA_API bool ProtectedCall(lua_State* L, int NumArgs, int NumResults, FString& OutError);

	// lua_pcall under the same budget, with an optional message handler (a stack index): Lua's own
	// status, the results or the error value left as lua_pcall leaves them.
	UNLUA_API int PCallWithBudget(lua_State* L, int NumArgs, int NumResults, int MessageHandler = 0);

	// Instructions one RunChunk may execute before it is stopped by default (guards the game thread
	// against texts that never end); Engine ini [VornicScripts] InstructionBudget changes it.
	inline constexpr int32 InstructionBudget = 200 * 1000 * 1000;

	// The budget of each outermost run from now on (instructions, plus the work done in C on a
	// script's behalf counted as instructions), in place of the setting's; values below 1000 count
	// as 1000, and 0 or less goes back to the setting.
	UNLUA_API void SetInstructionBudget(int64 Budget);
	UNLUA_API int64 GetInstructionBudget();

	// The time each outermost run may take from now on, in seconds of the monotonic clock: past
	// it the run is stopped whatever it is doing (a backstop for work the budget does not see).
	// Engine ini [VornicScripts] TimeLimitSeconds changes the default; SetTimeLimit sets it in place
	// of the setting (a negative time goes back to the setting).
	inline constexpr double DefaultTimeLimitSeconds = 5.0;
	UNLUA_API void SetTimeLimit(double Seconds);
	UNLUA_API double GetTimeLimit();

	// Runs one chunk of text (Length bytes, any bytes) in a sandbox made for it alone and closed
	// afterwards, under the budget and the time limit; false with Lua's error text.
	UNLUA_API bool RunInFreshSandbox(const char* Text, size_t Length, FString& OutError);

	// Sets L's global print to the function on top of the stack (popped), a host's own output in
	// place of the library's, paid for as the library's print is: the bytes of its texts charged
	// before it runs, and the run's stop and time limit seen as soon as it returns.
	UNLUA_API void SetPrint(lua_State* L);

	// Counts work done in C for the running script against its budget: false once the run is
	// stopped (its budget spent or its time up; the caller then does not do the work and raises an
	// error). True when no budgeted run is going on.
	UNLUA_API bool ChargeWork(int64 Work);

	// The work (instructions and charged steps) the last outermost run on this thread did.
	UNLUA_API int64 GetLastRunWork();

	// Exports a type under a Lua name to every state the binding makes from now on, and to the
	// process's state when it exists: Register is run on each new state after its libraries. A name
	// exported already keeps its first registration. Static registrars call it at load time.
	UNLUA_API void ExportType(const char* Name, void (*Register)(lua_State*));
}

// A Lua state with the libraries that texts from scenes, documents and the network may use:
// base (without dofile and loadfile; load takes text chunks only; collectgarbage with "collect",
// "count" and "step" only; setmetatable refuses finalizers), coroutine, table, string, math and
// utf8, and from os only time, clock and date. No io, package/require or debug. Its memory is
// capped at MemoryLimit bytes by default (Engine ini [VornicScripts] MaxStateMemoryBytes, read as
// the state is made).
//
// A run is charged for everything it does: its instructions; the work of library calls that loop
// in C over their arguments (sorting, copying, scanning, repeating, pattern matching, compiling),
// before they run; and the memory its scripts make, by its bytes. A library call's string result
// is refused past 32 MiB ([VornicScripts] MaxStringResultBytes). A run also ends at its time limit
// on the monotonic clock.
//
// A run that is stopped stays stopped: from then on every instruction raises the stop again, pcall
// and xpcall cannot swallow it, xpcall's message handler is skipped, and a nested run (an engine
// function that runs Lua) fails at once, until the outermost call returns.
class UNLUA_API FLuaEnv
{
public:
	FLuaEnv();
	~FLuaEnv();
	FLuaEnv(const FLuaEnv&) = delete;
	FLuaEnv& operator=(const FLuaEnv&) = delete;

	// Null only when Lua could not make a state (out of memory).
	lua_State* GetMainState() const { return L; }
	// Runs the text as one chunk; false with Lua's error text.
	bool DoString(const FString& Chunk, FString& OutError, const char* ChunkName = "chunk");
	size_t GetMemoryInUse() const { return MemoryInUse; }
	// The cap of this state's memory.
	size_t GetMemoryCap() const { return MemoryCap; }

	// The default cap of a state's memory.
	static constexpr size_t MemoryLimit = size_t(256) * 1024 * 1024;

private:
	static void* Allocate(void* UserData, void* Block, size_t OldSize, size_t NewSize);

	lua_State* L = nullptr;
	size_t MemoryInUse = 0;
	size_t MemoryCap;
};
