// One scene script run in the Lua sandbox as a scene's event manager runs it: a new sandboxed state
// primed with the manager prelude, the room's random generator and the on-screen print, the text run
// as a chunk and evaluated as a condition, under an instruction budget small enough for a quick run
// (the sandbox's memory cap stays as it is). Whatever the text does, the run ends within the
// budget, and the room generator can be asked afterwards.
#include "EventsSystems/Expressions/VornicSceneLuaEnvironment.h"
#include "UnLua.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// Instructions (and charged C work) of one run; the viewer's default is far larger, and what this
// checks is that every run is bounded by its budget, whatever the budget.
constexpr int64 FuzzBudget = 2 * 1000 * 1000;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	UnLua::SetInstructionBudget(FuzzBudget);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	const FString Text(FUTF8ToTCHAR(reinterpret_cast<const ANSICHAR*>(Data), int32(FMath::Min<size_t>(Size, MAX_int32))).Get());
	FLuaEnv Env;
	lua_State* L = Env.GetMainState();
	if (!L)
	{
		return 0;
	}
	int32 Messages = 0;
	FVornicLuaReporter Reporter;
	Reporter.ShowMessage = [&Messages](const FString&, const FLinearColor&) { ++Messages; };
	Reporter.BroadcastError = [&Messages](const FString&) { ++Messages; };
	if (!VornicSceneLua::RunChunk(L, VornicSceneLua::ManagerPrelude, Reporter)
		|| !VornicSceneLua::RunChunk(L, VornicSceneLua::RoomGeneratorPrelude(VornicSceneLua::RoomInitialState(TEXT("lobby"))), Reporter))
	{
		std::fprintf(stderr, "the scene's preludes do not run\n");
		std::abort();
	}
	VornicSceneLua::InstallPrint(L, &Reporter);
	VornicSceneLua::RunChunk(L, Text, Reporter, "script");
	VornicSceneLua::EvaluateCondition(L, Text);
	// A script may replace math.random: the generator is only asked, whatever it answers.
	VornicSceneLua::GetRoomRandomState(L);
	VornicSceneLua::RoomRandom(L);
	return 0;
}
