// The binding's process state follows its module, and texts run with the restricted libraries.
#include <gtest/gtest.h>

#include "Modules/ModuleManager.h"
#include "ScopedSetting.h"
#include "UnLua.h"
#include "lua.hpp"

namespace
{
	// Runs Chunk and returns the global "result" as text ("" when it is not a string or number).
	FString RunAndRead(FLuaEnv& Env, const FString& Chunk, FString* OutError = nullptr)
	{
		FString Error;
		const bool bOk = Env.DoString(Chunk, Error);
		if (OutError)
		{
			*OutError = Error;
		}
		EXPECT_TRUE(bOk || OutError) << TCHAR_TO_UTF8(*Error);
		lua_State* L = Env.GetMainState();
		lua_getglobal(L, "result");
		const char* Text = lua_tostring(L, -1);
		const FString Result = Text ? FString(UTF8_TO_TCHAR(Text)) : FString();
		lua_pop(L, 1);
		return Result;
	}
}

TEST(UnLua, ProcessStateLivesFromModuleStartupToShutdown)
{
	FModuleManager& Modules = FModuleManager::Get();
	if (Modules.IsModuleLoaded(TEXT("UnLua")))
	{
		Modules.UnloadModule(TEXT("UnLua"));
	}
	EXPECT_EQ(UnLua::GetState(), nullptr);
	ASSERT_NE(Modules.LoadModule(TEXT("UnLua")), nullptr);
	lua_State* L = UnLua::GetState();
	ASSERT_NE(L, nullptr);

	// The state keeps its globals from one chunk to the next.
	FString Error;
	EXPECT_TRUE(UnLua::RunChunk(L, TEXT("counter = (counter or 0) + 1"), Error));
	EXPECT_TRUE(UnLua::RunChunk(L, TEXT("counter = counter + 1"), Error));
	lua_getglobal(L, "counter");
	EXPECT_EQ(lua_tointeger(L, -1), 2);
	lua_pop(L, 1);

	EXPECT_TRUE(Modules.UnloadModule(TEXT("UnLua")));
	EXPECT_EQ(UnLua::GetState(), nullptr);
	EXPECT_FALSE(UnLua::RunChunk(UnLua::GetState(), TEXT("x = 1"), Error));
	EXPECT_FALSE(UnLua::CompileChunk(UnLua::GetState(), TEXT("")));
}

TEST(UnLua, TextsReachNeitherFilesNorProcessesNorNativeCode)
{
	FLuaEnv Env;
	ASSERT_NE(Env.GetMainState(), nullptr);
	const TCHAR* Missing[] = {TEXT("io"), TEXT("package"), TEXT("require"), TEXT("debug"), TEXT("dofile"), TEXT("loadfile"),
		TEXT("os.execute"), TEXT("os.remove"), TEXT("os.rename"), TEXT("os.getenv"), TEXT("os.exit"), TEXT("os.tmpname")};
	for (const TCHAR* Name : Missing)
	{
		EXPECT_EQ(RunAndRead(Env, FString::Printf(TEXT("result = type(%s)"), Name)), TEXT("nil")) << TCHAR_TO_UTF8(Name);
	}
	const TCHAR* Present[] = {TEXT("os.time"), TEXT("os.clock"), TEXT("os.date"), TEXT("string.format"), TEXT("math.floor"),
		TEXT("table.concat"), TEXT("utf8.char"), TEXT("coroutine.wrap"), TEXT("load"), TEXT("pcall"), TEXT("setmetatable")};
	for (const TCHAR* Name : Present)
	{
		EXPECT_EQ(RunAndRead(Env, FString::Printf(TEXT("result = type(%s)"), Name)), TEXT("function")) << TCHAR_TO_UTF8(Name);
	}

	// load compiles text; a binary chunk is refused whatever mode the script asks for.
	EXPECT_EQ(RunAndRead(Env, TEXT("result = load('return 6 * 7')()")), TEXT("42"));
	EXPECT_EQ(RunAndRead(Env, TEXT("local f, e = load(string.dump(function() return 1 end), 'b', 'b') result = tostring(f) .. ' ' .. e")),
		TEXT("nil attempt to load a binary chunk (mode is 't')"));
	EXPECT_EQ(RunAndRead(Env, TEXT("local env = {y = 5} result = load('return y', 'c', 'bt', env)()")), TEXT("5"));
}

TEST(UnLua, FailuresGiveLuasErrorTextAndLeaveTheStackAsItWas)
{
	FLuaEnv Env;
	lua_State* L = Env.GetMainState();
	ASSERT_NE(L, nullptr);
	lua_pushinteger(L, 7);
	struct FCase
	{
		const TCHAR* Chunk;
		const TCHAR* ErrorPart;
	};
	const FCase Cases[] = {
		{TEXT("x = = 1"), TEXT("[string \"chunk\"]:1:")},
		{TEXT("error('boom')"), TEXT("boom")},
		{TEXT("error({})"), TEXT("(error object is a table value)")},
		{TEXT("error(setmetatable({}, {__tostring = function() error('again') end}))"), TEXT("(error object is a table value)")},
		{TEXT("local t = {} for i = 1, 20 do t[i] = string.rep('0123456789abcdef', 1024 * 1024) .. i end"), TEXT("not enough memory")},
		{TEXT("\x1bLua"), TEXT("binary")},
	};
	// Filling the memory takes a while on a slow or checked build: the run's time limit must not end
	// it first.
	const double SavedSeconds = UnLua::GetTimeLimit();
	UnLua::SetTimeLimit(300.0);
	for (const FCase& Case : Cases)
	{
		FString Error;
		EXPECT_FALSE(UnLua::RunChunk(L, Case.Chunk, Error)) << TCHAR_TO_UTF8(Case.Chunk);
		EXPECT_TRUE(Error.Contains(Case.ErrorPart)) << TCHAR_TO_UTF8(*Error);
		EXPECT_EQ(lua_gettop(L), 1);
	}
	UnLua::SetTimeLimit(SavedSeconds);
	EXPECT_LT(Env.GetMemoryInUse(), FLuaEnv::MemoryLimit);

	// Compiling runs nothing and pops what it pushed.
	EXPECT_TRUE(UnLua::CompileChunk(L, TEXT("")));
	EXPECT_TRUE(UnLua::CompileChunk(L, TEXT("ran = true")));
	FString Error;
	EXPECT_FALSE(UnLua::CompileChunk(L, TEXT("for"), &Error));
	EXPECT_FALSE(Error.IsEmpty());
	EXPECT_EQ(lua_gettop(L), 1);
	lua_getglobal(L, "ran");
	EXPECT_TRUE(lua_isnil(L, -1));
	lua_settop(L, 0);

	// Texts are UTF-8 with their full length.
	FString Utf8Error;
	ASSERT_TRUE(UnLua::RunChunk(L, TEXT("word = 'gr\u00fc\u00dfe'"), Utf8Error));
	lua_getglobal(L, "word");
	EXPECT_EQ(FString(UTF8_TO_TCHAR(lua_tostring(L, -1))), TEXT("gr\u00fc\u00dfe"));
	lua_pop(L, 1);
}

TEST(UnLua, AChunkThatNeverEndsIsStopped)
{
	FLuaEnv Env;
	FString Error;
	// A budget spent in a moment and a time limit no loaded machine reaches first: the stop is the
	// count's.
	const int64 SavedBudget = UnLua::GetInstructionBudget();
	const double SavedSeconds = UnLua::GetTimeLimit();
	UnLua::SetInstructionBudget(1000 * 1000);
	UnLua::SetTimeLimit(3600.0);
	EXPECT_FALSE(Env.DoString(TEXT("while true do end"), Error));
	UnLua::SetInstructionBudget(SavedBudget);
	UnLua::SetTimeLimit(SavedSeconds);
	EXPECT_TRUE(Error.Contains(TEXT("instruction budget"))) << TCHAR_TO_UTF8(*Error);
	// The budget is per run: the state stays usable and the hook is gone afterwards.
	EXPECT_TRUE(Env.DoString(TEXT("done = 1"), Error)) << TCHAR_TO_UTF8(*Error);
	EXPECT_EQ(lua_gethook(Env.GetMainState()), nullptr);

	// A coroutine made inside a chunk keeps running when it is resumed after the chunk ended.
	ASSERT_TRUE(Env.DoString(TEXT("later = coroutine.wrap(function() for i = 1, 100000 do end return 'finished' end)"), Error));
	lua_State* L = Env.GetMainState();
	lua_getglobal(L, "later");
	ASSERT_EQ(lua_pcall(L, 0, 1, 0), LUA_OK) << lua_tostring(L, -1);
	EXPECT_STREQ(lua_tostring(L, -1), "finished");
	lua_pop(L, 1);
}

TEST(UnLua, MemoryARunAllocatesCountsAgainstItsBudget)
{
	// Two hundred concatenations are a few hundred instructions, but they copy about 200 MB: a
	// string grown this way would take a run far past its budget's time.
	const int64 Saved = UnLua::GetInstructionBudget();
	UnLua::SetInstructionBudget(100000);
	FLuaEnv Env;
	FString Error;
	EXPECT_FALSE(Env.DoString(TEXT("local s = '' for i = 1, 200 do s = s .. string.rep('x', 10000) end"), Error));
	EXPECT_TRUE(Error.Contains(TEXT("instruction budget"))) << TCHAR_TO_UTF8(*Error);
	// A run that allocates little is not stopped by it.
	EXPECT_TRUE(Env.DoString(TEXT("local t = {} for i = 1, 1000 do t[i] = tostring(i) end"), Error)) << TCHAR_TO_UTF8(*Error);
	UnLua::SetInstructionBudget(Saved);
}

// What a run may do comes from the settings, read as each run (a state's memory: as each state)
// begins: a run past its budget or its time, a string past its cap and a state past its memory are
// stopped as with the defaults, and the next run or state follows a changed setting.
TEST(UnLua, ARunsBudgetTimeStringsAndItsStatesMemoryFollowTheirSettings)
{
	struct FCase
	{
		const TCHAR* Key;
		const TCHAR* Value;
		const TCHAR* Chunk;
		const TCHAR* ErrorPart;
	};
	const FCase Cases[] = {
		{TEXT("InstructionBudget"), TEXT("100000"), TEXT("for i = 1, 1000000 do end"), TEXT("instruction budget")},
		{TEXT("TimeLimitSeconds"), TEXT("0.001"), TEXT("for i = 1, 5000000 do end"), TEXT("time limit")},
		{TEXT("MaxStringResultBytes"), TEXT("4096"), TEXT("local s = string.rep('x', 4097)"), TEXT("too large")},
		{TEXT("MaxStateMemoryBytes"), TEXT("33554432"), TEXT("local t = {} for i = 1, 3 do t[i] = string.rep('0123456789abcdef', 1024 * 1024) .. i end"),
			TEXT("not enough memory")},
	};
	// What earlier tests of this process chose for it goes back to the settings.
	UnLua::SetInstructionBudget(0);
	UnLua::SetTimeLimit(-1.0);
	for (const FCase& Case : Cases)
	{
		FString Error;
		{
			const VornicTest::ScopedSetting Lowered(TEXT("VornicScripts"), Case.Key, Case.Value);
			FLuaEnv Env;
			EXPECT_FALSE(Env.DoString(Case.Chunk, Error)) << TCHAR_TO_UTF8(Case.Key);
			EXPECT_TRUE(Error.Contains(Case.ErrorPart)) << TCHAR_TO_UTF8(*Error);
			// The state goes on with its next run.
			EXPECT_TRUE(Env.DoString(TEXT("done = 1"), Error)) << TCHAR_TO_UTF8(*Error);
		}
		FLuaEnv Env;
		EXPECT_TRUE(Env.DoString(Case.Chunk, Error)) << TCHAR_TO_UTF8(Case.Key) << ": " << TCHAR_TO_UTF8(*Error);
	}
}
