// The scene's Lua environment: the room random generator against the real Lua interpreter, error
// reports, print, Lua conditions and the sandbox.
#include <gtest/gtest.h>

#include "EventsSystems/Expressions/VornicExprTkAdapter.h"
#include "EventsSystems/Expressions/VornicSceneLuaEnvironment.h"
#include "System/VornicRIZiziriGlobals.h"
#include "UnLua.h"
#include "lua.hpp"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
	struct FMessage
	{
		FString Text;
		FLinearColor Colour;
	};

	// A Lua state with a reporter that records what it shows and broadcasts.
	struct FSceneLua
	{
		FLuaEnv Env;
		TArray<FMessage> Messages;
		TArray<FString> Reports;
		FVornicLuaReporter Reporter;

		FSceneLua()
		{
			Reporter.ShowMessage = [this](const FString& Text, const FLinearColor& Colour) { Messages.Add({Text, Colour}); };
			Reporter.BroadcastError = [this](const FString& Report) { Reports.Add(Report); };
		}
		lua_State* L() const { return Env.GetMainState(); }
		bool Run(const FString& Text) { return VornicSceneLua::RunChunk(L(), Text, Reporter); }
		FString Global(const char* Name)
		{
			lua_getglobal(L(), Name);
			size_t Len = 0;
			const char* Text = lua_tolstring(L(), -1, &Len);
			const FString Result = Text ? FString(FUTF8ToTCHAR(Text, static_cast<int32>(Len)).Get()) : FString(TEXT("<nil>"));
			lua_pop(L(), 1);
			return Result;
		}
	};

	// The script's printed output when the real interpreter runs it (-E: whatever LUA_INIT or
	// LUA_PATH the caller has, the interpreter ignores them).
	std::string RunLuaInterpreter(const std::string& Script)
	{
		const std::filesystem::path File = std::filesystem::temp_directory_path() / ("vornic_room_random_" + std::to_string(getpid()) + ".lua");
		{
			std::ofstream Out(File);
			Out << Script;
		}
		const std::string Command = "lua5.4 -E '" + File.string() + "' 2>&1";
		std::string Output;
		if (FILE* Pipe = popen(Command.c_str(), "r"))
		{
			std::array<char, 512> Buffer{};
			size_t Read = 0;
			while ((Read = fread(Buffer.data(), 1, Buffer.size(), Pipe)) > 0)
			{
				Output.append(Buffer.data(), Read);
			}
			pclose(Pipe);
		}
		std::filesystem::remove(File);
		while (!Output.empty() && (Output.back() == '\n' || Output.back() == '\r'))
		{
			Output.pop_back();
		}
		return Output;
	}

	// Draws of every form, seeds of every kind and the state, as one line of text.
	const char* const DrawScript =
		"local t = {}\n"
		"local function add(v) t[#t + 1] = string.format('%.17g', v) end\n"
		"for i = 1, 5 do add(math.random()) end\n"
		"for i = 1, 5 do add(math.random(6)) end\n"
		"for i = 1, 5 do add(math.random(10, 20)) end\n"
		"add(math.__roomstate())\n"
		"math.randomseed('12') add(math.__roomstate()) add(math.random())\n"
		"math.randomseed(-5) add(math.__roomstate()) add(math.random(3))\n"
		"math.randomseed('x') add(math.__roomstate())\n"
		"math.randomseed(1/0) add(math.__roomstate())\n"
		"math.randomseed(4294967296.75) add(math.__roomstate()) add(math.random(5, 4))\n"
		"result = table.concat(t, ' ')\n";
}

TEST(SceneLuaEnvironment, RoomGeneratorDrawsWhatTheLuaInterpreterDraws)
{
	// The lobby "abc": hash 440920331, first state 440920332.
	EXPECT_EQ(VornicSceneLua::RoomInitialState(TEXT("abc")), 440920332.0);
	for (const TCHAR* Lobby : {TEXT("abc"), TEXT("room-7f3e"), TEXT("")})
	{
		const FString Prelude = VornicSceneLua::RoomGeneratorPrelude(VornicSceneLua::RoomInitialState(Lobby));
		FSceneLua Scene;
		ASSERT_TRUE(Scene.Run(Prelude));
		ASSERT_TRUE(Scene.Run(DrawScript)) << TCHAR_TO_UTF8(*Scene.Reports[0]);
		const std::string Ours = TCHAR_TO_UTF8(*Scene.Global("result"));
		const std::string Theirs = RunLuaInterpreter(std::string(TCHAR_TO_UTF8(*Prelude)) + DrawScript + "print(result)\n");
		EXPECT_EQ(Ours, Theirs) << TCHAR_TO_UTF8(Lobby);
		if (FString(Lobby) == TEXT("abc"))
		{
			EXPECT_EQ(Ours.substr(0, Ours.find(' ')), "0.97900824759063143"); // (2102404202 - 1) / 2147483646
		}
	}
}

TEST(SceneLuaEnvironment, RoomStateIsReadSetAndDrawnThroughTheState)
{
	FSceneLua Solo;
	EXPECT_FALSE(VornicSceneLua::GetRoomRandomState(Solo.L()).IsSet()); // Lua's own generator: no room state
	const double SoloDraw = VornicSceneLua::RoomRandom(Solo.L());
	EXPECT_GE(SoloDraw, 0.0);
	EXPECT_LT(SoloDraw, 1.0);

	FSceneLua A;
	FSceneLua B;
	const FString Prelude = VornicSceneLua::RoomGeneratorPrelude(VornicSceneLua::RoomInitialState(TEXT("lobby")));
	ASSERT_TRUE(A.Run(Prelude));
	ASSERT_TRUE(B.Run(Prelude));
	const int Top = lua_gettop(A.L());
	for (int I = 0; I < 3; ++I)
	{
		EXPECT_EQ(VornicSceneLua::RoomRandom(A.L()), VornicSceneLua::RoomRandom(B.L())); // the same room, the same draws
	}
	VornicSceneLua::SetRoomRandomState(A.L(), 7.9, A.Reporter);
	EXPECT_EQ(VornicSceneLua::GetRoomRandomState(A.L()).Get(0), 7.0);
	VornicSceneLua::SetRoomRandomState(A.L(), 2147483646, A.Reporter);
	EXPECT_EQ(VornicSceneLua::GetRoomRandomState(A.L()).Get(0), 2147483646.0);
	// A follower adopts the host's state and draws on from there.
	VornicSceneLua::SetRoomRandomState(B.L(), *VornicSceneLua::GetRoomRandomState(A.L()), B.Reporter);
	EXPECT_EQ(VornicSceneLua::RoomRandom(A.L()), VornicSceneLua::RoomRandom(B.L()));
	EXPECT_EQ(lua_gettop(A.L()), Top);
	EXPECT_TRUE(A.Reports.IsEmpty());

	// A broken math.random answers 0 and leaves the stack as it was.
	ASSERT_TRUE(A.Run(TEXT("math.random = function() error('no') end")));
	EXPECT_EQ(VornicSceneLua::RoomRandom(A.L()), 0.0);
	EXPECT_EQ(lua_gettop(A.L()), Top);
}

TEST(SceneLuaEnvironment, ErrorsAreReportedWithTheirTextAndLeaveTheStackBalanced)
{
	FSceneLua Scene;
	const int Top = lua_gettop(Scene.L());

	EXPECT_FALSE(Scene.Run(TEXT("local function fail() error('door is locked') end\nfail()")));
	ASSERT_EQ(Scene.Reports.Num(), 1);
	EXPECT_TRUE(Scene.Reports[0].Contains(TEXT("door is locked")));
	EXPECT_TRUE(Scene.Reports[0].Contains(TEXT("stack traceback:")));
	EXPECT_TRUE(Scene.Reports[0].Contains(TEXT("in local 'fail'"))) << TCHAR_TO_UTF8(*Scene.Reports[0]); // seen where it failed
	EXPECT_TRUE(Scene.Reports[0].EndsWith(TEXT("\n")));
	ASSERT_EQ(Scene.Messages.Num(), 1);
	EXPECT_EQ(Scene.Messages[0].Colour, ERROR_COLOR);
	EXPECT_EQ(Scene.Messages[0].Text + TEXT("\n"), Scene.Reports[0]);
	EXPECT_EQ(lua_gettop(Scene.L()), Top);

	// A table of two strings: two messages, both lines in the report.
	Scene.Messages.Reset();
	EXPECT_FALSE(Scene.Run(TEXT("error({'first', 'second'})")));
	ASSERT_EQ(Scene.Messages.Num(), 2);
	EXPECT_EQ(Scene.Messages[0].Text, TEXT("first"));
	EXPECT_EQ(Scene.Messages[1].Text, TEXT("second"));
	EXPECT_EQ(Scene.Reports.Last(), TEXT("first\nsecond\n"));

	// A text that does not compile, and an error value that is neither: an empty report.
	EXPECT_FALSE(Scene.Run(TEXT("if then")));
	EXPECT_TRUE(Scene.Reports.Last().Contains(TEXT("unexpected symbol"))) << TCHAR_TO_UTF8(*Scene.Reports.Last());
	Scene.Messages.Reset();
	EXPECT_FALSE(Scene.Run(TEXT("error(true)")));
	EXPECT_EQ(Scene.Reports.Last(), FString());
	EXPECT_TRUE(Scene.Messages.IsEmpty());
	EXPECT_EQ(Scene.Reports.Num(), 4);
	EXPECT_EQ(lua_gettop(Scene.L()), Top);

	// A text that never ends is stopped by the budget and reported (a budget it spends in a moment
	// and a time limit no loaded machine reaches first, so that the stop is the count's).
	const int64 SavedBudget = UnLua::GetInstructionBudget();
	const double SavedSeconds = UnLua::GetTimeLimit();
	UnLua::SetInstructionBudget(1000 * 1000);
	UnLua::SetTimeLimit(3600.0);
	EXPECT_FALSE(Scene.Run(TEXT("while true do end")));
	UnLua::SetInstructionBudget(SavedBudget);
	UnLua::SetTimeLimit(SavedSeconds);
	EXPECT_TRUE(Scene.Reports.Last().Contains(TEXT("instruction budget"))) << TCHAR_TO_UTF8(*Scene.Reports.Last());
	EXPECT_EQ(lua_gettop(Scene.L()), Top);
}

TEST(SceneLuaEnvironment, SandboxRefusesFilesProcessesModulesAndBinaryChunks)
{
	FSceneLua Scene;
	ASSERT_TRUE(Scene.Run(TEXT("result = tostring(io) .. ' ' .. tostring(os.execute) .. ' ' .. tostring(require) .. ' ' .. tostring(package)")));
	EXPECT_EQ(Scene.Global("result"), TEXT("nil nil nil nil"));
	EXPECT_FALSE(Scene.Run(TEXT("io.open('/etc/passwd')")));
	EXPECT_FALSE(Scene.Run(TEXT("os.execute('true')")));
	EXPECT_FALSE(Scene.Run(TEXT("require('os')")));
	// A binary chunk, from a script or as the text itself, is refused.
	ASSERT_TRUE(Scene.Run(TEXT("local f, e = load(string.dump(function() return 1 end)) result = tostring(f) .. ' ' .. tostring(e)")));
	EXPECT_EQ(Scene.Global("result"), TEXT("nil attempt to load a binary chunk (mode is 't')"));
	lua_State* L = Scene.L();
	ASSERT_TRUE(Scene.Run(TEXT("binary = string.dump(function() return 1 end)")));
	lua_getglobal(L, "binary");
	size_t Len = 0;
	const char* Bytes = lua_tolstring(L, -1, &Len);
	ASSERT_NE(Bytes, nullptr);
	const std::string Binary(Bytes, Len);
	lua_pop(L, 1);
	ASSERT_GT(Binary.size(), 4u);
	FString BinaryText; // byte by byte: the text starts with the binary signature as Lua sees it
	for (const char Byte : Binary)
	{
		BinaryText.AppendChar(static_cast<TCHAR>(static_cast<unsigned char>(Byte)));
	}
	ASSERT_EQ(BinaryText[0], TCHAR(0x1b));
	EXPECT_FALSE(Scene.Run(BinaryText));
	EXPECT_TRUE(Scene.Reports.Last().Contains(TEXT("attempt to load a binary chunk"))) << TCHAR_TO_UTF8(*Scene.Reports.Last());
	EXPECT_FALSE(VornicSceneLua::EvaluateCondition(L, TEXT("load(string.dump(function() return true end))()")).IsSet());
}

TEST(SceneLuaEnvironment, PrintShowsItsArgumentsAsOneMessage)
{
	FSceneLua Scene;
	VornicSceneLua::InstallPrint(Scene.L(), &Scene.Reporter);
	ASSERT_TRUE(Scene.Run(TEXT("print() print(1, nil, true) print(setmetatable({}, {__tostring = function() return 'door' end}), 2.5)")));
	ASSERT_EQ(Scene.Messages.Num(), 3);
	EXPECT_EQ(Scene.Messages[0].Text, FString());
	EXPECT_EQ(Scene.Messages[1].Text, TEXT("1\tnil\ttrue"));
	EXPECT_EQ(Scene.Messages[2].Text, TEXT("door\t2.5"));
	EXPECT_EQ(Scene.Messages[1].Colour, BACKGROUND_MAIN_COLOR);
	EXPECT_TRUE(Scene.Reports.IsEmpty());
}

TEST(SceneLuaEnvironment, PrintedTextIsPaidForFromTheScriptsBudget)
{
	// A loop that prints long texts is stopped by what its texts cost, as the sandbox's own print
	// is, long before its time limit.
	constexpr int64 Budget = 4 * 1000 * 1000;
	const int64 SavedBudget = UnLua::GetInstructionBudget();
	const double SavedSeconds = UnLua::GetTimeLimit();
	UnLua::SetInstructionBudget(Budget);
	UnLua::SetTimeLimit(3.0);
	FSceneLua Scene;
	int64 Shown = 0;
	Scene.Reporter.ShowMessage = [&Shown](const FString& Text, const FLinearColor&) { Shown += Text.Len(); };
	VornicSceneLua::InstallPrint(Scene.L(), &Scene.Reporter);
	const bool bRan = Scene.Run(TEXT("local s = ('x'):rep(2^20) while true do print(s) end"));
	UnLua::SetInstructionBudget(SavedBudget);
	UnLua::SetTimeLimit(SavedSeconds);
	EXPECT_FALSE(bRan);
	ASSERT_EQ(Scene.Reports.Num(), 1);
	EXPECT_TRUE(Scene.Reports[0].Contains(TEXT("instruction budget"))) << TCHAR_TO_UTF8(*Scene.Reports[0]);
	// Half a unit a byte, and the one text that overdrew the budget.
	EXPECT_LE(Shown, 2 * Budget + (1 << 20) + 4096);
	// Print stays what it was: its errors are Lua's.
	Scene.Reports.Empty();
	EXPECT_FALSE(Scene.Run(TEXT("print(setmetatable({}, {__tostring = function() return {} end}))")));
	ASSERT_EQ(Scene.Reports.Num(), 1);
	EXPECT_TRUE(Scene.Reports[0].Contains(TEXT("'__tostring' must return a string"))) << TCHAR_TO_UTF8(*Scene.Reports[0]);
}

TEST(SceneLuaEnvironment, ConditionsAnswerOnlyBooleans)
{
	FSceneLua Scene;
	ASSERT_TRUE(Scene.Run(TEXT("Speed = 3 Door = {open = true} Flag = 1")));
	const int Top = lua_gettop(Scene.L());
	EXPECT_EQ(VornicSceneLua::EvaluateCondition(Scene.L(), TEXT("Speed > 2 and Door.open")), TOptional<bool>(true));
	EXPECT_EQ(VornicSceneLua::EvaluateCondition(Scene.L(), TEXT("Speed > 5")), TOptional<bool>(false));
	EXPECT_FALSE(VornicSceneLua::EvaluateCondition(Scene.L(), TEXT("Flag")).IsSet());        // a number is no answer
	EXPECT_FALSE(VornicSceneLua::EvaluateCondition(Scene.L(), TEXT("Speed >")).IsSet());     // does not compile
	EXPECT_FALSE(VornicSceneLua::EvaluateCondition(Scene.L(), TEXT("Missing.field")).IsSet()); // fails when run
	EXPECT_FALSE(VornicSceneLua::EvaluateCondition(Scene.L(), TEXT("(function() while true do end end)()")).IsSet());
	EXPECT_EQ(lua_gettop(Scene.L()), Top);
	EXPECT_TRUE(Scene.Reports.IsEmpty()); // conditions report nothing
}

TEST(SceneLuaEnvironment, ExpressionRandAdvancesTheRoomGenerator)
{
	// In a lobby the expression tables draw from the room generator: rand() and math.random() take
	// turns on one sequence, which a second machine of the room draws alone.
	const FString Prelude = VornicSceneLua::RoomGeneratorPrelude(VornicSceneLua::RoomInitialState(TEXT("lobby")));
	FSceneLua Host;
	FSceneLua Other;
	ASSERT_TRUE(Host.Run(Prelude));
	ASSERT_TRUE(Other.Run(Prelude));
	Vornic::CVornicSymbolTable Table;
	Table.SetRandomSource([&Host] { return VornicSceneLua::RoomRandom(Host.L()); });
	Vornic::CVornicParser Parser;
	for (int I = 0; I < 4; ++I)
	{
		Vornic::CVornicExpression Expression;
		Expression.register_symbol_table(Table);
		ASSERT_TRUE(Parser.compile("rand()", Expression));
		EXPECT_EQ(Expression.value(), VornicSceneLua::RoomRandom(Other.L()));
		EXPECT_EQ(VornicSceneLua::RoomRandom(Host.L()), VornicSceneLua::RoomRandom(Other.L()));
	}
}
