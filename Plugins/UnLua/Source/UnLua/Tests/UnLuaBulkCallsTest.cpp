// Library calls that do much work in C for one instruction (sorting, copying, scanning, repeating,
// compiling) are paid for by that work, and what a script makes is paid for by its bytes: a loop of
// such calls is stopped by the budget as a plain loop is. The calls answer as Lua's own library
// does; a string result past the size cap is refused; and a chunk past its time limit is stopped on
// the monotonic clock whatever it is doing.
#include <gtest/gtest.h>

#include "HAL/PlatformTime.h"
#include "StockLua.h"
#include "UnLua.h"

#include <string>

using namespace UnLuaTests;

namespace
{
	// A budget and a time limit for one test, put back afterwards.
	struct FLimits
	{
		FLimits(int64 Budget, double Seconds) : SavedBudget(UnLua::GetInstructionBudget()), SavedSeconds(UnLua::GetTimeLimit())
		{
			UnLua::SetInstructionBudget(Budget);
			UnLua::SetTimeLimit(Seconds);
		}
		~FLimits()
		{
			UnLua::SetInstructionBudget(SavedBudget);
			UnLua::SetTimeLimit(SavedSeconds);
		}
		int64 SavedBudget;
		double SavedSeconds;
	};

	struct FChunkCase
	{
		const char* Name;
		const char* Chunk;
	};

	// Each chunk, run in a state of its own, is stopped by its budget having done at most MaxWork.
	template <size_t N>
	void ExpectEachStoppedByTheBudget(const FChunkCase (&Cases)[N], int64 MaxWork)
	{
		for (const FChunkCase& Case : Cases)
		{
			FLuaEnv Env;
			FString Error;
			EXPECT_FALSE(UnLua::RunChunk(Env.GetMainState(), UTF8_TO_TCHAR(Case.Chunk), Error)) << Case.Name;
			EXPECT_TRUE(Error.Contains(TEXT("instruction budget"))) << Case.Name << ": " << TCHAR_TO_UTF8(*Error);
			EXPECT_LE(UnLua::GetLastRunWork(), MaxWork) << Case.Name;
		}
	}

	// Outcome of Expression in L, run inside a budgeted run as a script's calls are (outside one,
	// nothing is charged).
	std::string BudgetedOutcome(lua_State* L, const char* Expression)
	{
		struct FArgs
		{
			const char* Expression;
			std::string Text;
		} Args{Expression, {}};
		lua_pushcfunction(L, [](lua_State* S) {
			FArgs& Call = *static_cast<FArgs*>(lua_touserdata(S, 1));
			Call.Text = Outcome(S, Call.Expression, true);
			return 0;
		});
		lua_pushlightuserdata(L, &Args);
		if (UnLua::PCallWithBudget(L, 1, 0) != LUA_OK)
		{
			Args.Text = std::string("stopped: ") + lua_tostring(L, -1);
			lua_pop(L, 1);
		}
		return Args.Text;
	}

	// advance(seconds): moves the manual clock on, as time passing inside a script would.
	int Advance(lua_State* L)
	{
		FPlatformTime::AdvanceManualClock(luaL_checknumber(L, 1));
		return 0;
	}
}

TEST(UnLuaBulkCalls, LoopsOfBulkLibraryCallsAreStoppedByTheWorkTheyDo)
{
	constexpr int64 Budget = 20 * 1000 * 1000;
	// A limit no case should reach: each is stopped by what its calls cost, not by the clock.
	const FLimits Limits(Budget, 60.0);
	const FChunkCase Cases[] = {
		{"sort", "local t = {} for i = 1, 200000 do t[i] = (i * 7919) % 200003 end while true do table.sort(t) end"},
		{"sort with an order", "local t = {} for i = 1, 200000 do t[i] = i end while true do table.sort(t, math.ult) end"},
		{"rep", "while true do local s = string.rep('x', 2^24) end"},
		{"rep of one letter", "while true do local s = string.rep('x', 2^22) end"},
		{"rep with a separator", "while true do local s = string.rep('', 2^20, '--------') end"},
		{"upper", "local s = ('x'):rep(2^22) while true do local u = s:upper() end"},
		{"lower", "local s = ('X'):rep(2^22) while true do local u = s:lower() end"},
		{"reverse", "local s = ('xy'):rep(2^21) while true do local u = s:reverse() end"},
		{"pack", "local s = ('x'):rep(2^22) while true do local p = string.pack('s4', s) end"},
		{"pack padding", "while true do local p = string.pack('c4000000', '') end"},
		{"unpack", "local f = ('i4'):rep(20000) local d = ('\\0'):rep(80000) while true do string.unpack(f, d) end"},
		{"format", "local s = ('x'):rep(2^22) while true do local o = string.format('%s%s', s, s) end"},
		{"byte over a range", "local s = ('x'):rep(200000) while true do string.byte(s, 1, -1) end"},
		{"char of many", "local s = ('x'):rep(200000) local function f(...) while true do string.char(...) end end f(s:byte(1, -1))"},
		{"gsub with a long replacement", "local s = ('a'):rep(1000) local r = ('b'):rep(4096) while true do local o = s:gsub('a', r) end"},
		{"concat", "local t = {} for i = 1, 100000 do t[i] = 'abcdefgh' end while true do local s = table.concat(t) end"},
		{"concat with a separator", "local t = {} for i = 1, 1000 do t[i] = 'a' end local sep = ('-'):rep(4096) while true do local s = table.concat(t, sep) end"},
		{"table.unpack", "local t = {} for i = 1, 200000 do t[i] = i end while true do table.unpack(t) end"},
		{"insert and remove at the front", "local t = {} for i = 1, 200000 do t[i] = i end while true do table.insert(t, 1, 0) table.remove(t, 1) end"},
		{"utf8.char", "local t = {} for i = 1, 100000 do t[i] = 0x4e00 + i % 100 end while true do utf8.char(table.unpack(t)) end"},
		{"utf8.len", "local s = ('\\u{e9}'):rep(2^20) while true do utf8.len(s) end"},
		{"utf8.codepoint", "local s = ('\\u{e9}'):rep(100000) while true do utf8.codepoint(s, 1, -1) end"},
		{"utf8.offset", "local s = ('x'):rep(2^20) while true do utf8.offset(s, 2^20) end"},
		{"select over many", "local t = {} for i = 1, 200000 do t[i] = i end local function f(...) while true do select(2, ...) end end f(table.unpack(t))"},
		{"math.max over many", "local t = {} for i = 1, 200000 do t[i] = i end local function f(...) while true do math.max(...) end end f(table.unpack(t))"},
		{"tonumber of a long text", "local s = (' '):rep(2^22) while true do tonumber(s) end"},
		{"load of a long text", "local s = ('x = 1 '):rep(2^16) while true do load(s) end"},
		{"os.date of a long format", "local f = ('%Y'):rep(200000) while true do os.date(f) end"},
		{"concatenation", "local s = ('x'):rep(2^22) while true do local t = s .. 'y' end"},
		{"calls caught by pcall", "while true do pcall(string.rep, 'x', 2^24) end"},
	};
	ExpectEachStoppedByTheBudget(Cases, 2 * Budget);
}

// Moving or shifting a range writes every slot of it, held or not: a range of nothing costs as much as
// a full one, and one call past the budget is refused before it starts.
TEST(UnLuaBulkCalls, OneCallOverARangePastTheBudgetIsRefusedBeforeItRuns)
{
	constexpr int64 Budget = 20 * 1000 * 1000;
	const FLimits Limits(Budget, 600.0);
	const FChunkCase Cases[] = {
		{"move over nothing", "table.move({}, 1, 2^25, 2)"},
		{"move into another table", "table.move({}, 1, 2^25, 1, {})"},
		{"move of 2^40", "table.move({}, 1, 2^40, 2)"},
		{"move of every positive index", "table.move({}, 1, math.maxinteger, 1)"},
		{"move across zero", "table.move({}, -2^40, 2^40, 1)"},
		{"insert under a long length", "table.insert(setmetatable({}, {__len = function() return 2^25 end}), 1, 0)"},
		{"insert under a length of 2^40", "table.insert(setmetatable({}, {__len = function() return 2^40 end}), 1, 0)"},
		{"remove under a long length", "table.remove(setmetatable({}, {__len = function() return 2^25 end}), 1)"},
		{"remove under a length of 2^40", "table.remove(setmetatable({}, {__len = function() return 2^40 end}), 1)"},
		{"calls caught by pcall", "for i = 1, 3 do pcall(table.move, {}, 1, 2^40, 2) end"},
	};
	ExpectEachStoppedByTheBudget(Cases, Budget);
	// A range the budget pays for runs whole.
	FLuaEnv Env;
	FStockState Stock;
	const char* const Whole = "(function() local t = table.move({}, 1, 2^20, 2) t[2^20 + 1] = 1 table.insert(t, 1, 0) return #t, table.remove(t, 1) end)()";
	EXPECT_EQ(BudgetedOutcome(Env.GetMainState(), Whole), Outcome(Stock.L, Whole, true));
}

TEST(UnLuaBulkCalls, TheCallsAnswerAsLuasOwnLibrary)
{
	FLuaEnv Env;
	FStockState Stock;
	const char* const Cases[] = {
		// string
		"string.byte('hello')", "string.byte('hello', 2, 4)", "string.byte('hello', -3)", "string.byte('hello', 10)", "string.byte('', 1)",
		"('abc'):byte(1, -1)", "string.char()", "string.char(104, 105)", "string.char(256)", "string.char('x')",
		"string.format('%d %5.2f %s %q %x', 42, 3.14159, 'a', 'b\\n', 255)", "string.format('%s', setmetatable({}, {__tostring = function() return 'T' end}))",
		"string.format('%d', 'x')", "string.format('%y', 1)", "string.format('%s')", "('%d'):format(7)",
		"string.lower('MiXeD 123')", "string.upper('MiXeD 123')", "string.reverse('abc')", "string.reverse('')", "string.upper(12)",
		"string.upper()", "('x'):upper()", "string.rep('ab', 3)", "string.rep('ab', 3, ', ')", "string.rep('ab', 0)", "string.rep('ab', -1, 'x')",
		"string.rep('', 5)", "string.rep(7, 2)", "string.rep('x')", "string.rep()", "('x'):rep()", "('x'):rep('y')",
		"string.pack('i4 s1 z', 7, 'ab', 'cd'):byte(1, -1)", "string.pack('c5', 'ab'):byte(1, -1)", "string.pack('c1', 'ab')", "string.pack('i17', 1)",
		"string.pack('>I2 !4 d', 513, 1.5):len()", "string.packsize('i4 i8')", "string.packsize('s')", "string.unpack('<i2 i2', '\\1\\0\\2\\0')",
		"string.unpack('z', 'abc\\0def')", "string.unpack('i4', 'ab')", "string.unpack('B', 'abc', 2)", "string.unpack('B', 'abc', 9)",
		// table
		"table.concat({1, 2, 'three'})", "table.concat({1, 2, 3}, ', ', 2)", "table.concat({1, 2, 3}, '', 3, 2)", "table.concat({1, {}, 3})",
		"table.concat({}, 'x')", "table.concat(1)", "table.concat(setmetatable({}, {__index = function(t, i) return i end, __len = function() return 3 end}))",
		"(function() local t = {3, 1, 2} table.sort(t) return table.concat(t, ',') end)()",
		"(function() local t = {'b', 'C', 'a'} table.sort(t, function(a, b) return a:lower() < b:lower() end) return table.concat(t) end)()",
		"table.sort({3, 'a'})", "table.sort({1, 2, 3}, 5)", "table.sort(nil)",
		"(function() local t = {1, 2} table.insert(t, 3) table.insert(t, 1, 0) return table.concat(t, ',') end)()",
		"table.insert({1}, 5, 2)", "table.insert({}, 1, 2, 3)", "table.insert(nil, 1)",
		"(function() local t = {1, 2, 3} local a = table.remove(t) local b = table.remove(t, 1) return a, b, #t end)()",
		"table.remove({}, 0)", "table.remove({1, 2}, 5)", "table.unpack({1, 2, 3})", "table.unpack({1, 2, 3}, 2)", "table.unpack({1, 2, 3}, 2, 5)",
		"table.unpack({}, 1, 1e8)", "table.unpack({1}, 'x')", "select('#', table.pack(1, nil, 3))", "table.pack(1, nil, 3).n",
		"(function() local t = table.move({1, 2, 3}, 1, 3, 2) return table.concat(t, ',') end)()", "table.move({1, 2, 3}, 1, 3, 1, {})[3]",
		"table.move(1, 1, 1, 1)", "table.move({}, 1, math.maxinteger, 2)", "table.move({})",
		"table.move({}, -1, math.maxinteger, 1)", "table.move({}, 1, 2^40, 1, 'x')", "table.move('abc', 1, 2^40, 1)", "table.move({}, 1, 2^40)",
		"#table.move({}, 2^40, 1, 1)", "#table.move(setmetatable({}, {__len = 1}), 1, 0, 1)",
		"table.insert(setmetatable({}, {__len = function() return 2^40 end}), 0, 1)",
		"table.insert(setmetatable({}, {__len = function() return 2^40 end}), 2^40 + 2, 1)",
		"table.insert(setmetatable({}, {__len = function() return math.maxinteger end}), 1, 1)",
		"table.insert(setmetatable({}, {__len = function() return 1.5 end}), 1, 1)",
		"table.remove(setmetatable({}, {__len = function() return 2^40 end}), -1)",
		"table.remove(setmetatable({}, {__len = function() return 2^40 end}), 2^40 + 2)",
		"table.remove(setmetatable({}, {__len = function() return 2^40 end}), 2^40)",
		"table.remove(setmetatable({}, {__len = function() return 2^40 end}), 2^40 + 1)",
		"table.remove(setmetatable({}, {__len = function() return math.mininteger end}), 1)",
		// utf8
		"utf8.char(72, 0xe9, 0x4e2d)", "utf8.char()", "utf8.char(-1)", "utf8.codepoint('h\\u{e9}!', 1, -1)", "utf8.codepoint('\\xff')",
		"utf8.codepoint('abc', 4)", "utf8.len('h\\u{e9}llo')", "utf8.len('abc', 2)", "utf8.len('a\\xffb')", "utf8.len('abc', 5)",
		"utf8.offset('h\\u{e9}llo', 3)", "utf8.offset('h\\u{e9}llo', -1)", "utf8.offset('abc', 0, 2)", "utf8.offset('abc', 1, 9)",
		// base, math and os
		"select(2, 'a', 'b', 'c')", "select(-1, 'a', 'b')", "select('#')", "select(0, 1)", "math.max(3, 9, 2)", "math.min(3.5, -1)",
		"math.max()", "tonumber('  0x10  ')", "tonumber('10', 2)", "tonumber('z', 36)", "tonumber('nope')", "tonumber()", "assert(1, 2, 3)",
		"assert(false, 'why')", "assert(nil)", "load('return 1 + 1')()", "load('return +')", "type(load(function() return nil end))",
		"os.date('!%Y-%m-%d', 0)", "os.date('!%H:%M', 3600)", "os.date('%Ez', 0)", "type(os.date('*t', 0))",
	};
	for (const char* Case : Cases)
	{
		EXPECT_EQ(BudgetedOutcome(Env.GetMainState(), Case), Outcome(Stock.L, Case, true)) << Case;
	}
}

TEST(UnLuaBulkCalls, AStringResultPastTheCapIsRefused)
{
	FLuaEnv Env;
	const char* const Cases[] = {
		"string.rep('x', 2^26)",
		"string.rep('x', 2^24, ('-'):rep(3))",
		"(function() local s = ('x'):rep(2^24) s = s .. s .. s return s:upper() end)()",
		"(function() local s = ('x'):rep(2^24) s = s .. s .. s return s:reverse() end)()",
		"string.pack('c40000000', '')",
		"(function() local s = ('x'):rep(2^24) return string.format('%s%s%s', s, s, s) end)()",
		"(function() local s = ('x'):rep(2^24) return table.concat({s, s, s}) end)()",
		"(function() local s = ('x'):rep(2^24) return table.concat({s, s}, s) end)()",
		"(function() local s = ('a'):rep(10000) return s:gsub('a', ('b'):rep(4096)) end)()",
	};
	for (const char* Case : Cases)
	{
		FString Error;
		EXPECT_FALSE(UnLua::RunChunk(Env.GetMainState(), FString(TEXT("r = ")) + UTF8_TO_TCHAR(Case), Error)) << Case;
		EXPECT_TRUE(Error.EndsWith(TEXT("resulting string too large"))) << Case << ": " << TCHAR_TO_UTF8(*Error);
	}
	// Just under the cap is fine.
	EXPECT_EQ(Outcome(Env.GetMainState(), "#string.rep('x', 2^25)"), "number:33554432");
	EXPECT_LT(Env.GetMemoryInUse(), FLuaEnv::MemoryLimit);
}

TEST(UnLuaBulkCalls, AChunkPastItsTimeIsStoppedWhateverItDoes)
{
	const FLimits Limits(int64(1) << 62, 2.0);
	FPlatformTime::EnableManualClock();
	FLuaEnv Env;
	lua_State* L = Env.GetMainState();
	lua_register(L, "advance", &Advance);
	const FChunkCase Cases[] = {
		// Seen by the instruction hook.
		{"a loop", "while true do advance(0.5) end"},
		// Seen by the library call at once, before the script's next line.
		{"a library call", "advance(10) string.upper('x') error('ran on')"},
		// A stop cannot be caught.
		{"calls caught by pcall", "advance(10) for i = 1, 10 do pcall(string.upper, 'x') end error('ran on')"},
		{"a nested pcall", "advance(10) pcall(function() pcall(string.rep, 'x', 2) end) error('ran on')"},
	};
	for (const FChunkCase& Case : Cases)
	{
		FString Error;
		EXPECT_FALSE(UnLua::RunChunk(L, UTF8_TO_TCHAR(Case.Chunk), Error)) << Case.Name;
		EXPECT_TRUE(Error.Contains(TEXT("time limit"))) << Case.Name << ": " << TCHAR_TO_UTF8(*Error);
	}
	// The limit is per run: the next chunk has its own.
	FString Error;
	EXPECT_TRUE(UnLua::RunChunk(L, TEXT("advance(1.5) done = string.upper('ok')"), Error)) << TCHAR_TO_UTF8(*Error);
	EXPECT_TRUE(UnLua::RunChunk(L, TEXT("advance(1.5) done = string.upper('ok')"), Error)) << TCHAR_TO_UTF8(*Error);
	FPlatformTime::DisableManualClock();

	// On the real clock: long strings compared over and over, which no call charges.
	UnLua::SetTimeLimit(0.2);
	EXPECT_FALSE(UnLua::RunChunk(L, TEXT("local a = ('x'):rep(2^24) local b = a:sub(1) while true do local same = a == b end"), Error));
	EXPECT_TRUE(Error.Contains(TEXT("time limit"))) << TCHAR_TO_UTF8(*Error);
}

TEST(UnLuaBulkCalls, OneChunkRunsInAFreshSandbox)
{
	FString Error;
	const auto Run = [&Error](const std::string& Chunk) { return UnLua::RunInFreshSandbox(Chunk.data(), Chunk.size(), Error); };
	EXPECT_TRUE(Run("kept = 1 assert(io == nil and os.execute == nil)")) << TCHAR_TO_UTF8(*Error);
	EXPECT_TRUE(Run("assert(kept == nil)")) << TCHAR_TO_UTF8(*Error);
	// Any bytes: a binary chunk's signature, a zero byte.
	EXPECT_FALSE(Run(std::string("\x1bLua\x54", 5)));
	// A whole binary chunk, as Lua itself dumps one, is refused before it is read.
	std::string Dumped;
	{
		UnLuaTests::FStockState Stock;
		luaL_loadstring(Stock.L, "kept = 2");
		lua_dump(Stock.L, [](lua_State*, const void* Bytes, size_t Size, void* Out) {
			static_cast<std::string*>(Out)->append(static_cast<const char*>(Bytes), Size);
			return 0;
		}, &Dumped, 0);
	}
	EXPECT_FALSE(Run(Dumped));
	EXPECT_TRUE(Error.Contains(TEXT("attempt to load a binary chunk"))) << TCHAR_TO_UTF8(*Error);
	EXPECT_FALSE(Run(std::string("x = 1\0y", 7)));
	EXPECT_FALSE(Run("while true do end"));
	EXPECT_TRUE(Error.Contains(TEXT("instruction budget"))) << TCHAR_TO_UTF8(*Error);
}
