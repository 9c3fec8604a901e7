/*
 * Runs the platform layer against the live system: real programs such as echo, sh, cat and sleep
 * are started, and their output and exit codes are compared with what those programs are known to
 * give. Narrow and RunProgram turn a call into plain std::string results that the tests compare
 * directly. Many checks touch state that belongs to the whole process, such as environment
 * variables, the exit request and the project name, so the order of calls within a test matters.
 */
#include "HAL/PlatformMemory.h"
#include "HeapHeld.h"
#include "HAL/PlatformMisc.h"
#include "HAL/PlatformProcess.h"
#include "Misc/App.h"
#include "Tests/ScopedSetting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
	// Each unit of 128 or more becomes one '?', so the length is kept but text outside ASCII can
	// no longer be told apart. Tests that care about such text compare FString values instead.
	std::string Narrow(const FString& S)
	{
		std::string Out;
		for (int32 I = 0; I < S.Len(); ++I)
		{
			Out.push_back((*S)[I] < 128 ? char((*S)[I]) : '?');
		}
		return Out;
	}

	// Code starts at -1 so that a program that never started does not look like one that exited
	// with 0.
	struct FExecResult
	{
		bool bStarted = false;
		int32 Code = -1;
		std::string Out;
		std::string Err;
	};

	// Both streams are asked for separately, so a test can tell what went to stdout from what went
	// to stderr. bStarted says only that the program ran; its own result is in Code.
	FExecResult RunProgram(const TCHAR* Program, const char* Params, const TCHAR* WorkingDir = nullptr)
	{
		FExecResult R;
		FString Out, Err;
		const FString WideParams(Params);
		R.bStarted = FPlatformProcess::ExecProcess(Program, *WideParams, &R.Code, &Out, &Err, WorkingDir);
		R.Out = Narrow(Out);
		R.Err = Narrow(Err);
		return R;
	}
}

// echo joins its arguments with one blank and adds a line break, so its output shows how Params
// was split: blanks that survive in a row were inside one word.
TEST(ProcessTest, ExecProcessSplitsQuotedWordsWithoutAShell)
{
	struct FCase { const char* Params; const char* Expected; };
	const FCase Cases[] = {
		{"hello world", "hello world\n"},
		{"\"two  spaces\" 'single  quoted'", "two  spaces single  quoted\n"},
		{"a\\ b \"q\\\"uote\"", "a b q\"uote\n"},
		{"'it''s' \"\"", "its \n"},
		{"\"/path with spaces/file.db\"", "/path with spaces/file.db\n"},
		// Shell syntax is passed through as plain text.
		{"x; touch /tmp/vornic-should-not-exist", "x; touch /tmp/vornic-should-not-exist\n"},
		{"$(id) `id` $HOME | cat > /dev/null &", "$(id) `id` $HOME | cat > /dev/null &\n"},
		{"*", "*\n"},
		{"'unterminated  quote", "unterminated  quote\n"},
		{"  padded\tand\nsplit  ", "padded and split\n"},
	};
	for (const FCase& Case : Cases)
	{
		const FExecResult R = RunProgram(TEXT("/bin/echo"), Case.Params);
		ASSERT_TRUE(R.bStarted) << Case.Params;
		EXPECT_EQ(R.Code, 0);
		EXPECT_EQ(R.Out, Case.Expected) << Case.Params;
	}
	// Had a shell read the parameters, the part after the semicolon would have created this file.
	// access returns 0 when the file exists, so any other value is the wanted result.
	EXPECT_NE(access("/tmp/vornic-should-not-exist", F_OK), 0);
}

TEST(ProcessTest, ExecProcessReportsExitCodesAndStreams)
{
	// The outer double quotes keep the whole script one word, as sh -c takes it as a single
	// argument. The bare name sh also needs a search for the program, unlike the full paths used
	// above.
	const FExecResult Fail = RunProgram(TEXT("sh"), "-c \"echo out; echo err >&2; exit 3\"");
	ASSERT_TRUE(Fail.bStarted);
	EXPECT_EQ(Fail.Code, 3);
	EXPECT_EQ(Fail.Out, "out\n");
	EXPECT_EQ(Fail.Err, "err\n");

	const FExecResult Killed = RunProgram(TEXT("sh"), "-c \"kill -9 $$\"");
	ASSERT_TRUE(Killed.bStarted);
	// Death by a signal is reported as shells do it, 128 plus the signal number: SIGKILL is 9, so
	// the code is 137. $$ is expanded by the started sh itself, which therefore kills itself.
	EXPECT_EQ(Killed.Code, 128 + 9);

	const FExecResult InDir = RunProgram(TEXT("/bin/pwd"), "", TEXT("/tmp"));
	EXPECT_EQ(InDir.Out, "/tmp\n");

	// A program that cannot start leaves the code untouched.
	int32 Code = -1;
	EXPECT_FALSE(FPlatformProcess::ExecProcess(TEXT("/nonexistent/program"), TEXT("x"), &Code, nullptr, nullptr));
	EXPECT_EQ(Code, -1);
	// Without a slash the name has to be searched for, so this failure takes another way than the
	// full path above but must end the same.
	EXPECT_FALSE(FPlatformProcess::ExecProcess(TEXT("no-such-program-vornic"), TEXT(""), &Code, nullptr, nullptr));
	EXPECT_EQ(Code, -1);

	// A large output does not block the child; what passes [Core.System] MaxProgramOutputBytes is
	// drained and dropped.
	const FExecResult Large = RunProgram(TEXT("sh"), "-c \"head -c 300000 /dev/zero | tr '\\\\0' x\"");
	EXPECT_EQ(Large.Code, 0);
	EXPECT_EQ(Large.Out.size(), 300000u);
	// Declared after the uncapped run, so that run still returns all 300000 bytes and the limit
	// applies only to the one below.
	VornicTests::FScopedSetting Cap(TEXT("Core.System"), TEXT("MaxProgramOutputBytes"), TEXT("100000"));
	// Four backslashes here are two for the word splitter and one for sh, so tr receives \0 and
	// turns each zero byte into an x.
	const FExecResult Cut = RunProgram(TEXT("sh"), "-c \"head -c 300000 /dev/zero | tr '\\\\0' x; echo done >&2\"");
	EXPECT_EQ(Cut.Code, 0);
	EXPECT_EQ(Cut.Out, std::string(100000, 'x'));
	// The echo comes after the pipeline, so this text shows that the script went on to its end
	// although 200000 of its 300000 bytes were dropped.
	EXPECT_EQ(Cut.Err, "done\n");
}

// cat copies its input to its output, so what is written to one pipe must come back through the
// other, and cat ends when its input does.
TEST(ProcessTest, CreateProcWithPipes)
{
	void* ReadFromChild = nullptr;
	void* ChildStdout = nullptr;
	void* ChildStdin = nullptr;
	void* WriteToChild = nullptr;
	ASSERT_TRUE(FPlatformProcess::CreatePipe(ReadFromChild, ChildStdout));
	// This process keeps the reading end of the first pipe and the writing end of the second; the
	// extra true goes with the second case.
	ASSERT_TRUE(FPlatformProcess::CreatePipe(ChildStdin, WriteToChild, true));

	uint32 Pid = 0;
	// The child's output end comes before its input end in the argument list. Both are void*, so
	// the compiler would not notice a swap.
	FProcHandle Handle = FPlatformProcess::CreateProc(TEXT("/bin/cat"), TEXT(""), false, true, true, &Pid, 0, nullptr,
		ChildStdout, ChildStdin);
	ASSERT_TRUE(Handle.IsValid());
	EXPECT_EQ(uint32(Handle.GetProcessId()), Pid);
	// These checks cannot race with the child's exit: cat waits for input until the writing end is
	// closed further down.
	EXPECT_TRUE(FPlatformProcess::IsProcRunning(Handle));
	EXPECT_TRUE(FPlatformProcess::IsApplicationRunning(Pid));
	EXPECT_EQ(Narrow(FPlatformProcess::GetApplicationName(Pid)), "cat");
	int32 Code = 0;
	// There is no return code while the child runs, and the call says so by its result, not
	// through Code.
	EXPECT_FALSE(FPlatformProcess::GetProcReturnCode(Handle, &Code));

	ASSERT_TRUE(FPlatformProcess::WritePipe(WriteToChild, FString("ping")));
	// Our copies of the child's ends, then the writing end: cat sees the end of its input.
	FPlatformProcess::ClosePipe(ChildStdin, ChildStdout);
	FPlatformProcess::ClosePipe(nullptr, WriteToChild);
	// Must follow the closing of the writing end, or cat would wait for more input and this call
	// for cat. Nothing has read the output yet, which is fine because a few bytes fit into the
	// pipe's buffer.
	FPlatformProcess::WaitForProc(Handle);
	EXPECT_FALSE(FPlatformProcess::IsProcRunning(Handle));
	ASSERT_TRUE(FPlatformProcess::GetProcReturnCode(Handle, &Code));
	EXPECT_EQ(Code, 0);
	// cat adds nothing of its own, so the line break after "ping" comes from WritePipe.
	EXPECT_EQ(Narrow(FPlatformProcess::ReadPipe(ReadFromChild)), "ping\n");
	// Reading a drained pipe gives an empty string instead of waiting.
	EXPECT_EQ(FPlatformProcess::ReadPipe(ReadFromChild).Len(), 0);
	FPlatformProcess::ClosePipe(ReadFromChild, nullptr);
	// CloseProc also clears the caller's handle, so the return code has to be fetched before it.
	FPlatformProcess::CloseProc(Handle);
	EXPECT_FALSE(Handle.IsValid());

	// Thirty seconds is far longer than the test needs, so the sleeper ends by the termination and
	// not by itself.
	FProcHandle Sleeper = FPlatformProcess::CreateProc(TEXT("sleep"), TEXT("30"), true, true, true, nullptr, 0, nullptr, nullptr);
	ASSERT_TRUE(Sleeper.IsValid());
	FPlatformProcess::TerminateProc(Sleeper);
	FPlatformProcess::WaitForProc(Sleeper);
	ASSERT_TRUE(FPlatformProcess::GetProcReturnCode(Sleeper, &Code));
	// SIGTERM is 15, so the same rule as for a killed program gives 143.
	EXPECT_EQ(Code, 128 + 15);
	FPlatformProcess::CloseProc(Sleeper);

	EXPECT_FALSE(FPlatformProcess::CreateProc(TEXT("/nonexistent/x"), TEXT(""), false, false, false, nullptr, 0, nullptr, nullptr).IsValid());
}

// A refused address is reported through Error by LaunchURL and by a false result from
// CanLaunchURL. The last case has an ordinary scheme and is refused for the blank in it.
TEST(ProcessTest, LaunchUrlRefusesOtherSchemes)
{
	FString Error;
	FPlatformProcess::LaunchURL(TEXT("file:///etc/passwd"), nullptr, &Error);
	EXPECT_GT(Error.Len(), 0);
	EXPECT_FALSE(FPlatformProcess::CanLaunchURL(TEXT("javascript:alert(1)")));
	EXPECT_FALSE(FPlatformProcess::CanLaunchURL(TEXT("http://example.com/a b")));
}

TEST(ProcessTest, FoldersAndNames)
{
	const std::string Base = Narrow(FPlatformProcess::BaseDir());
	const std::string Exe = Narrow(FPlatformProcess::ExecutablePath());
	EXPECT_EQ(Base.back(), '/');
	// BaseDir ends in a slash, so folder and file name join to the full path with nothing between
	// them.
	EXPECT_EQ(Exe, Base + Narrow(FPlatformProcess::ExecutableName(false)));
	// This is the name of the test program itself. Renaming the program means changing it here and
	// in the IsApplicationRunning check below.
	EXPECT_EQ(Narrow(FPlatformProcess::ExecutableName()), "EngineCoreTestsPlatform");
	// All four pointers are fetched before the first is read, so none of these functions may hand
	// out a buffer that another one overwrites.
	for (const TCHAR* Dir : {FPlatformProcess::UserDir(), FPlatformProcess::UserSettingsDir(), FPlatformProcess::UserTempDir(),
			 FPlatformProcess::ApplicationSettingsDir()})
	{
		const std::string Text = Narrow(Dir);
		// Stops the test here because front() and back() are undefined on an empty string.
		ASSERT_FALSE(Text.empty());
		EXPECT_EQ(Text.front(), '/');
		EXPECT_EQ(Text.back(), '/');
	}
	EXPECT_EQ(access(Narrow(FPlatformProcess::UserTempDir()).c_str(), W_OK), 0);
	EXPECT_GT(FString(FPlatformProcess::ComputerName()).Len(), 0);
	EXPECT_EQ(FPlatformProcess::GetCurrentProcessId(), uint32(getpid()));
	EXPECT_TRUE(FPlatformProcess::IsApplicationRunning(TEXT("EngineCoreTestsPlatform")));
	EXPECT_FALSE(FPlatformProcess::IsApplicationRunning(TEXT("no-such-process-vornic")));

	// libc.so.6 is the name glibc goes by, so the check expects a glibc system.
	void* Libc = FPlatformProcess::GetDllHandle(TEXT("libc.so.6"));
	ASSERT_NE(Libc, nullptr);
	EXPECT_NE(FPlatformProcess::GetDllExport(Libc, TEXT("strlen")), nullptr);
	EXPECT_EQ(FPlatformProcess::GetDllExport(Libc, TEXT("no_such_symbol_vornic")), nullptr);
	// Loaded libraries are counted by reference: giving back this handle does not unload the C
	// library that the process itself runs on.
	FPlatformProcess::FreeDllHandle(Libc);
	EXPECT_EQ(FPlatformProcess::GetDllHandle(TEXT("libnosuchlibrary-vornic.so")), nullptr);
}

TEST(PlatformMiscTest, EnvironmentVariables)
{
	FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_TEST_VAR"), u"valu\u00e9");
	EXPECT_EQ(FPlatformMisc::GetEnvironmentVariable(TEXT("VORNIC_TEST_VAR")), FString(u"valu\u00e9"));
	// Children see it.
	FString Out;
	int32 Code = -1;
	// printf adds no line break, so Out can be compared whole. The accented letter has to survive
	// the way into the child's environment and back through its output.
	ASSERT_TRUE(FPlatformProcess::ExecProcess(TEXT("sh"), TEXT("-c 'printf %s \"$VORNIC_TEST_VAR\"'"), &Code, &Out, nullptr));
	EXPECT_EQ(Out, FString(u"valu\u00e9"));
	// An empty value reads back just as a variable that is not set would, and an empty name also
	// gives an empty string.
	FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_TEST_VAR"), TEXT(""));
	EXPECT_EQ(FPlatformMisc::GetEnvironmentVariable(TEXT("VORNIC_TEST_VAR")).Len(), 0);
	EXPECT_EQ(FPlatformMisc::GetEnvironmentVariable(TEXT("")).Len(), 0);
}

// With false, RequestExit only raises a flag and the process goes on. The flag belongs to the
// process, so it is reset first, between the two ways of raising it, and at the end for the tests
// that follow.
TEST(PlatformMiscTest, ExitRequest)
{
	ResetEngineExitRequest();
	EXPECT_FALSE(IsEngineExitRequested());
	FPlatformMisc::RequestExit(false);
	EXPECT_TRUE(IsEngineExitRequested());
	ResetEngineExitRequest();
	RequestEngineExit(TEXT("test"));
	EXPECT_TRUE(IsEngineExitRequested());
	ResetEngineExitRequest();
}

// RestartApplication only records the wish and raises the exit flag. ExecRequestedRestart is
// called only while nothing is recorded, since with a request pending it would replace this test
// program.
TEST(PlatformMiscTest, ARestartIsAnExitThatRunsThisProgramAgain)
{
	ResetEngineExitRequest();
	FString Program;
	TArray<FString> Arguments;
	EXPECT_FALSE(FPlatformMisc::GetRequestedRestart(Program, Arguments));
	EXPECT_TRUE(FPlatformMisc::ExecRequestedRestart()) << "nothing asked: nothing runs";
	ASSERT_TRUE(FPlatformMisc::CanRestartApplication());
	ASSERT_TRUE(FPlatformMisc::RestartApplication());
	EXPECT_TRUE(IsEngineExitRequested());
	ASSERT_TRUE(FPlatformMisc::GetRequestedRestart(Program, Arguments));
	EXPECT_EQ(Program, FString(FPlatformProcess::ExecutablePath()));
	// Withdrawing the exit withdraws the restart with it.
	ResetEngineExitRequest();
	EXPECT_FALSE(FPlatformMisc::GetRequestedRestart(Program, Arguments));
}

// The real restart, in a program of its own: the same process runs again with every argument as
// given (spaces, an '=' value, an empty one), and a file the first run left open does not pass on.
TEST(PlatformMiscTest, ARestartedProgramRunsInTheSameProcessWithTheSameArguments)
{
	// Quotes in the middle of a word are removed without splitting it, so -Key="a b" arrives as
	// the one argument -Key=a b. The last pair is an empty argument that must not get lost.
	const FExecResult R = RunProgram(TEXT(VORNIC_RESTART_PROBE), "plain \"two words\" -Key=\"a b\" \"\"");
	ASSERT_TRUE(R.bStarted);
	EXPECT_EQ(R.Code, 0) << R.Err;
	const size_t Break = R.Out.find('\n');
	ASSERT_NE(Break, std::string::npos) << R.Out;
	const std::string First = R.Out.substr(0, Break);
	// First has lost its line break to the split while Second keeps its own, which is why only
	// First gets one added in the comparison below.
	const std::string Second = R.Out.substr(Break + 1);
	int Run[2] = {}, Pid[2] = {}, Kept[2] = {};
	char Open[2][256] = {};
	// The width 255 leaves room for the terminator in the 256 characters. %s stops at a blank, so
	// the list of open files must not contain one.
	ASSERT_EQ(std::sscanf(First.c_str(), "run %d pid %d kept %d open %255s", &Run[0], &Pid[0], &Kept[0], Open[0]), 4) << First;
	ASSERT_EQ(std::sscanf(Second.c_str(), "run %d pid %d kept %d open %255s", &Run[1], &Pid[1], &Kept[1], Open[1]), 4) << Second;
	EXPECT_EQ(Run[0], 1);
	EXPECT_EQ(Run[1], 2);
	EXPECT_EQ(Pid[0], Pid[1]) << "the program runs again in place of the process";
	// Each argument is followed by a bar, so the two bars at the end are the one after "a b" and
	// the one after the empty argument.
	const std::string Args = "args plain|two words|-Key=a b||\n";
	EXPECT_EQ(First.substr(First.find(" args ")) + "\n", " " + Args);
	EXPECT_EQ(Second.substr(Second.find(" args ")), " " + Args);
	// Descriptors 0 to 2 are the standard streams, which do pass on to the second run, so the kept
	// file must lie above them.
	ASSERT_GT(Kept[0], 2);
	// The bars on both sides make this a match of whole numbers: with 3 kept, an open 13 must not
	// count.
	EXPECT_EQ(("|" + std::string(Open[1])).find("|" + std::to_string(Kept[0]) + "|"), std::string::npos) << Open[1];
}

TEST(PlatformMiscTest, ForcedExitEndsTheProcessAtOnce)
{
	// EXPECT_EXIT runs its statement in a child process, so the test program survives. The
	// threadsafe style starts the program afresh for it instead of going on from a bare fork,
	// which could inherit locks held by other threads.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(FPlatformMisc::RequestExit(true), ::testing::ExitedWithCode(0), "");
	EXPECT_EXIT(FPlatformMisc::RequestExitWithStatus(true, 7), ::testing::ExitedWithCode(7), "");
}

TEST(PlatformMiscTest, MachineFacts)
{
	EXPECT_GT(FPlatformMisc::GetCPUBrand().Len(), 0);
	EXPECT_GT(FPlatformMisc::GetCPUVendor().Len(), 0);
	EXPECT_GT(FPlatformMisc::GetCPUChipset().Len(), 0);
	EXPECT_GE(FPlatformMisc::NumberOfCores(), 1);
	EXPECT_GE(FPlatformMisc::NumberOfCoresIncludingHyperthreads(), FPlatformMisc::NumberOfCores());
	EXPECT_GT(FPlatformMisc::GetOSVersion().Len(), 0);
	EXPECT_EQ(Narrow(FPlatformMisc::GetPlatformName()), "Linux");

	const TArray<uint8> Mac = FPlatformMisc::GetMacAddress();
	const std::string MacText = Narrow(FPlatformMisc::GetMacAddressString());
	// Two hex digits stand for one byte, so six bytes give 12 characters. With no address both
	// sides are 0 and the loop below has nothing to check.
	EXPECT_EQ(MacText.size(), size_t(Mac.Num()) * 2);
	for (char C : MacText)
	{
		EXPECT_TRUE((C >= '0' && C <= '9') || (C >= 'a' && C <= 'f')) << MacText;
	}
	const std::string Login = Narrow(FPlatformMisc::GetLoginId());
	EXPECT_EQ(Login.size(), 32u);

	// LC_ALL outranks LC_MESSAGES and LANG, so setting it alone decides the locale. The encoding
	// after the dot is dropped, and the language form has a hyphen for the underscore.
	FPlatformMisc::SetEnvironmentVar(TEXT("LC_ALL"), TEXT("de_DE.UTF-8"));
	EXPECT_EQ(Narrow(FPlatformMisc::GetDefaultLocale()), "de_DE");
	EXPECT_EQ(Narrow(FPlatformMisc::GetDefaultLanguage()), "de-DE");
	FPlatformMisc::SetEnvironmentVar(TEXT("LC_ALL"), TEXT("C"));
	// "C" names no language, and with the other two variables removed nothing else can supply one,
	// so the default en_US must appear.
	FPlatformMisc::SetEnvironmentVar(TEXT("LC_MESSAGES"), nullptr);
	FPlatformMisc::SetEnvironmentVar(TEXT("LANG"), nullptr);
	EXPECT_EQ(Narrow(FPlatformMisc::GetDefaultLocale()), "en_US");
	FPlatformMisc::SetEnvironmentVar(TEXT("LC_ALL"), nullptr);
}

// The figures differ from machine to machine, so the test checks only that they are present and
// agree with each other.
TEST(PlatformMiscTest, MemoryStats)
{
	const FPlatformMemoryStats Stats = FPlatformMemory::GetStats();
	EXPECT_GT(Stats.TotalPhysical, 0u);
	EXPECT_GT(Stats.AvailablePhysical, 0u);
	EXPECT_LE(Stats.AvailablePhysical, Stats.TotalPhysical);
	EXPECT_GT(Stats.UsedPhysical, 0u);
	EXPECT_GE(Stats.PeakUsedPhysical, Stats.UsedPhysical);
	EXPECT_GE(Stats.UsedVirtual, Stats.UsedPhysical);
	EXPECT_GT(FPlatformMemory::GetConstants().PageSize, 0u);
	EXPECT_GE(FPlatformMemory::GetPhysicalGBRam(), 1u);
}

// A thread's many small blocks, freed but for every 256th (so the freed ones are holes its arena
// cannot hand back by itself), are given back to the system by a trim.
TEST(PlatformMiscTest, ATrimGivesTheHeapsFreedPagesBack)
{
	if (!VornicTests::HeapHeldIsMeasured())
	{
		GTEST_SKIP() << "the sanitizers' allocator keeps freed blocks aside";
	}
	// 1048576 blocks of 96 bytes are 100663296 bytes, about 100 MB. Every 256th is kept, 4096 in
	// all, so at least 255 * 96 = 24480 bytes lie free between two survivors, enough for whole 4
	// KiB pages.
	constexpr int32 Blocks = 1 << 20;
	std::vector<void*> Kept;
	std::thread([&Kept] {
		std::vector<void*> Made(Blocks);
		for (void*& Block : Made)
		{
			Block = std::malloc(96);
			// Writing to the block makes its pages resident; untouched memory would not count as
			// used.
			std::memset(Block, 1, 96);
		}
		for (int32 Index = 0; Index < Blocks; ++Index)
		{
			if (Index % 256 == 0)
			{
				// Kept belongs to the outer thread, which reads it only after join, so no lock is
				// needed.
				Kept.push_back(Made[Index]);
			}
			else
			{
				std::free(Made[Index]);
			}
		}
	}).join();
	const uint64 Before = FPlatformMemory::GetStats().UsedPhysical;
	FPlatformMemory::Trim();
	const uint64 After = FPlatformMemory::GetStats().UsedPhysical;
	// Freed only after the second measurement, so these blocks are still holding their places in
	// the heap when Trim runs.
	for (void* Block : Kept)
	{
		std::free(Block);
	}
	// About 100 MB were freed.
	EXPECT_GT(Before, After + 50ull * 1024 * 1024) << Before << " before, " << After << " after";
}

TEST(PlatformMiscTest, AppDefaults)
{
	EXPECT_EQ(Narrow(FApp::GetProjectName()), "VornicRIZiziri");
	FApp::SetProjectName(TEXT("Other"));
	EXPECT_EQ(Narrow(FApp::GetName()), "Other");
	// The name is shared by the whole process, so it is put back for whatever runs after this
	// test.
	FApp::SetProjectName(TEXT("VornicRIZiziri"));
	EXPECT_FALSE(FApp::CanEverRender());
	EXPECT_TRUE(FApp::IsGame());
	EXPECT_DOUBLE_EQ(FApp::GetDeltaTime(), 1.0 / 30.0);
	FApp::SetCurrentTime(10.0);
	// UpdateLastTime takes the current time, 10.0, as the last one; moving on to 10.5 then leaves
	// a difference of 0.5.
	FApp::UpdateLastTime();
	FApp::SetCurrentTime(10.5);
	EXPECT_DOUBLE_EQ(FApp::GetCurrentTime() - FApp::GetLastTime(), 0.5);
	EXPECT_FALSE(FApp::IsUnattended());
	EXPECT_TRUE(FApp::GetInstanceId().IsValid());
	// Two calls must agree: the id is not made anew each time.
	EXPECT_EQ(FApp::GetInstanceId(), FApp::GetInstanceId());
}
