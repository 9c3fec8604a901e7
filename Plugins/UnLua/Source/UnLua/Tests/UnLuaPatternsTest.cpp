// The restricted state's pattern functions answer as Lua's own string library does (results and
// error texts, on a table of patterns that covers every item of the pattern language), and their
// work is bounded: a pattern that backtracks is stopped by the budget, inside a run or outside one,
// while Lua's own matcher would run for hours on the same forty letters.
#include <gtest/gtest.h>

#include "StockLua.h"
#include "UnLua.h"

#include <string>

using namespace UnLuaTests;

// No expected value is written down: each case runs in the restricted state and in a stock Lua
// state, and the two outcomes are compared. A new case therefore needs only its expression, and a
// fault counts as a match when both sides report it alike.
TEST(UnLuaPatterns, AnswerAsLuasOwnStringLibrary)
{
	FLuaEnv Env;
	FStockState Stock;
	// Each entry is a single expression, so loops over gmatch sit in a function that is called on
	// the spot. A NUL is written '\\0', which leaves the escape for Lua to expand and keeps the C
	// string from ending early. Start positions show the edges: in 'hello', -2 means position 4
	// and finds the second 'l', -100 is clamped to 1 and finds the first, and an empty pattern
	// matches at 6, one past the end, but not at 10. Among the faults, 33 captures exceed Lua's
	// limit of 32, and 300 optional items exceed its matching depth.
	const char* const Cases[] = {
		// find: plain, special characters, starts, anchors
		"string.find('hello world', 'o w')", "string.find('hello', 'l', 1, true)", "string.find('a.b', '.', 1, true)",
		"string.find('a+b', '+', 1, true)", "string.find('hello', 'l', -2)", "string.find('hello', 'l', -100)",
		"string.find('hello', '', 10)", "string.find('hello', '', 6)", "string.find('hello', 'h', 0)", "string.find('', '')",
		"string.find('hello', '^h')", "string.find('hello', '^e')", "string.find('hello', 'o$')", "string.find('a$b', '$b')",
		"string.find('a\\0b', '\\0', 1, true)", "string.find('a\\0b', '%z')", "string.find('a\\0b', 'a%zb')",
		// classes and sets
		"string.find('abc123', '%d+')", "string.find('  x', '%S')", "string.find('Ab1_', '%w*')", "string.find('x-y', '[%-]')",
		"string.find('a]b', '[]]')", "string.find('abc', '[^a]')", "string.find('a^b', '[b^]')", "string.find('m', '[a-z]')",
		"string.find('-', '[a-]')", "string.find('\\t', '%c')", "string.find('AbC', '%u%l%u')", "string.find('x.y', '%p')",
		"string.find('0xFf', '%x+', 3)", "string.find('z', '%g')", "string.find('%', '%%')", "string.find('a.b', '%.')",
		// repetitions
		"string.find('aaab', 'a-b')", "string.find('aaab', 'a*')", "string.find('aaab', 'a+')", "string.find('b', 'a?b')",
		"string.find('ab', 'a?b')", "string.match('<<a>>', '<(.-)>')", "string.match('<<a>>', '<(.*)>')",
		// captures
		"string.match('key = value', '(%w+)%s*=%s*(%w+)')", "string.match('hello', '()ll()')", "string.find('hello', '(l)(l)')",
		"string.match('abcabc', '(abc)%1')", "string.match('xyz', '((x)(y))z')", "string.match('THE (quick) fox', '%((%a+)%)')",
		"string.match('f(a(b)c)d', '%b()')", "string.match('[[x]]', '%b[]')", "string.find('THE (quick) fox', '%f[%a]%a+', 5)",
		"string.gsub('hello world from lua', '%f[%w]%w+', string.upper)", "string.match('abc', '')", "string.match('abc', '()')",
		"string.match('2024-01-05', '(%d+)-(%d+)-(%d+)')", "string.match('hello', '.-$')", "string.match('hello', 'l+', 4)",
		// gsub: strings, tables, functions, counts, empty matches
		"string.gsub('hello world', 'o', '0')", "string.gsub('hello world', '(o)', '[%1]')", "string.gsub('abc', '%w', '%0%0')",
		"string.gsub('abc', '', '-')", "string.gsub('abc', 'b*', '-')", "string.gsub('hello', 'l', 'L', 1)",
		"string.gsub('hello', 'l', 'L', 0)", "string.gsub('$name is $age', '%$(%w+)', {name = 'Ada', age = 36})",
		"string.gsub('$name is $x', '%$(%w+)', {name = 'Ada'})", "string.gsub('a b c', '%w', function(c) return c:upper() end)",
		"string.gsub('a b c', '%w', function(c) if c == 'b' then return false end return 'x' end)", "string.gsub('abc', 'b', 5)",
		"string.gsub('abc', '^a', 'A')", "string.gsub('aaa', '^a', 'A')", "string.gsub('abc', '()b()', '%1%2')",
		"string.gsub('100%', '%%', ' percent')", "string.gsub('x', 'x', '%%')", "string.gsub('abc', '.', {a = 1, b = true})",
		"string.gsub('hello world', '(%w+) (%w+)', '%2 %1')", "('x'):rep(3):gsub('x', '%0y')",
		// gmatch
		"(function() local t = {} for w in string.gmatch('one two  three', '%a+') do t[#t + 1] = w end return table.concat(t, ',') end)()",
		"(function() local t = {} for k, v in string.gmatch('a=1, b=2', '(%w+)=(%w+)') do t[#t + 1] = k .. v end return table.concat(t, ',') end)()",
		"(function() local t = {} for p in string.gmatch('abc', '()') do t[#t + 1] = p end return table.concat(t, ',') end)()",
		"(function() local t = {} for w in string.gmatch('abcd', 'b*') do t[#t + 1] = '<' .. w .. '>' end return table.concat(t) end)()",
		"(function() local t = {} for w in string.gmatch('hello world', '%a+', 3) do t[#t + 1] = w end return table.concat(t, ',') end)()",
		"(function() local t = {} for w in string.gmatch('^a^a', '^a') do t[#t + 1] = w end return #t end)()",
		"(function() local t = {} for w in string.gmatch('abc', '.', 10) do t[#t + 1] = w end return #t end)()",
		"(function() local t = {} for w in string.gmatch('abc', '.', -1) do t[#t + 1] = w end return table.concat(t) end)()",
		// method calls reach the same functions
		"('a,b'):find(',')", "('a,b'):match('(%a),(%a)')",
		// faults
		"string.find('a', '[a')", "string.find('a', '%')", "string.find('a', '(()')", "string.find('a', 'a)')",
		"string.find('a', '%1')", "string.find('aa', '(a)%2')", "string.find('a', '%b')", "string.find('a', '%ba')",
		"string.find('a', '%f')", "string.find('a', '%fa')", "string.gsub('a', 'a', '%2')", "string.gsub('a', '(a)', '%2')",
		"string.gsub('a', 'a', '%x')", "string.gsub('a', 'a', function() return {} end)", "string.gsub('a', 'a', true)",
		"string.find('a', string.rep('()', 33))", "string.match(string.rep('a', 300), string.rep('a?', 300) .. string.rep('a', 300))",
		"string.find(nil, 'a')", "string.find('a', nil)", "string.gsub('abc', '(b', 'x')",
	};
	for (const char* Case : Cases)
	{
		// The case is printed on a mismatch because the loop alone would not show which expression
		// differed.
		EXPECT_EQ(Outcome(Env.GetMainState(), Case), Outcome(Stock.L, Case)) << Case;
	}
}

// Each hostile call is tried twice in the same state: through RunChunk, which applies the run's
// budget, and through a plain lua_pcall. Both must come back with an error.
TEST(UnLuaPatterns, BacktrackingIsStoppedInsideAndOutsideARun)
{
	// The budget is shared by the whole process, so the old value is kept for the tests that
	// follow.
	const int64 Saved = UnLua::GetInstructionBudget();
	UnLua::SetInstructionBudget(2 * 1000 * 1000);
	FLuaEnv Env;
	lua_State* L = Env.GetMainState();
	// The costs are far beyond two million steps. Twelve 'a*' items can share out up to 40 letters
	// in about 206 billion ways before the missing 'b' rules out even the first start. The plain
	// search has no backtracking but would compare about 4,000,000 times 1000 characters, and
	// '%b()' on 400,000 unclosed parentheses scans to the end again from each start.
	const char* const Hostile[] = {
		"string.find(('a'):rep(40), ('a*'):rep(12) .. 'b')",
		"string.match(('a'):rep(40), ('a-'):rep(12) .. 'b')",
		"(function() for w in string.gmatch(('a'):rep(40), ('a?'):rep(20) .. ('a'):rep(20) .. 'b') do end end)()",
		"string.gsub(('a'):rep(40), ('.*'):rep(10) .. 'b', '')",
		"string.find(('a'):rep(4000000), ('a'):rep(1000) .. 'b', 1, true)",
		"string.find(('('):rep(400000), '%b()')",
	};
	for (const char* Case : Hostile)
	{
		FString Error;
		// A bare expression is not a Lua statement, so "r = " turns the case into a chunk that
		// compiles.
		EXPECT_FALSE(UnLua::RunChunk(L, FString(TEXT("r = ")) + UTF8_TO_TCHAR(Case), Error)) << Case;
		// Failure alone would prove little, since a syntax error fails too; the text shows that
		// the budget ended the run.
		EXPECT_TRUE(Error.Contains(TEXT("instruction budget"))) << Case << ": " << TCHAR_TO_UTF8(*Error);
		// The stop may come late, but only within a bound: with a budget of 2,000,000 the counted
		// work may reach 4,000,000 at most.
		EXPECT_LE(UnLua::GetLastRunWork(), 2 * UnLua::GetInstructionBudget()) << Case;
		// Called without a budgeted run (straight through Lua's C interface), the call stops too.
		const std::string Chunk = std::string("return ") + Case;
		// The compiled function stays on the stack, where lua_pcall takes it.
		ASSERT_EQ(luaL_loadbufferx(L, Chunk.data(), Chunk.size(), "case", "t"), LUA_OK);
		EXPECT_NE(lua_pcall(L, 0, 1, 0), LUA_OK) << Case;
		// A failed call leaves its error object behind; clearing it gives the next case an empty
		// stack.
		lua_settop(L, 0);
	}
	UnLua::SetInstructionBudget(Saved);
}

// Library functions that loop in C as often as their arguments say are paid for from the budget, and
// an empty string repeated any number of times is empty at once.
TEST(UnLuaPatterns, LibraryLoopsAreCountedAgainstTheBudget)
{
	const int64 Saved = UnLua::GetInstructionBudget();
	UnLua::SetInstructionBudget(2 * 1000 * 1000);
	FLuaEnv Env;
	// Both ranges pass table.move's own argument checks, so the error has to come from the budget.
	// The first asks for math.maxinteger - 1 moves; the second runs from -5 to 3,000,000, which is
	// 3,000,006 moves against a budget of 2,000,000.
	for (const TCHAR* Chunk : {TEXT("r = table.move({}, 1, math.maxinteger - 1, 1)"), TEXT("r = table.move({}, -5, 3000000, 1)")})
	{
		FString Error;
		EXPECT_FALSE(UnLua::RunChunk(Env.GetMainState(), Chunk, Error)) << TCHAR_TO_UTF8(Chunk);
		EXPECT_TRUE(Error.Contains(TEXT("instruction budget"))) << TCHAR_TO_UTF8(*Error);
	}
	FString Error;
	// This runs in the state whose last two runs were stopped, so it also shows that the state is
	// still usable. Three copies with a separator take two separators, none at the end.
	EXPECT_TRUE(UnLua::RunChunk(Env.GetMainState(), TEXT("assert(('' ):rep(math.maxinteger) == '' and ('ab'):rep(3, '-') == 'ab-ab-ab')"), Error))
		<< TCHAR_TO_UTF8(*Error);
	// Source and destination overlap, so the order of copying matters. Moving from the last
	// element down gives {1, 1, 2, 3}; going upwards would overwrite t[2] before it was read and
	// leave 1 in t[4].
	EXPECT_TRUE(UnLua::RunChunk(Env.GetMainState(), TEXT("local t = table.move({1, 2, 3}, 1, 3, 2) assert(t[4] == 3)"), Error)) << TCHAR_TO_UTF8(*Error);
	UnLua::SetInstructionBudget(Saved);
}
