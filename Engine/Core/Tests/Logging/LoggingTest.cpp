// UE_LOG: categories and verbosity, output devices, the log file.
#include "CoreGlobals.h"
#include "Logging/LogMacros.h"
#include "Misc/OutputDevice.h"
#include "Misc/OutputDeviceMemory.h"
#include "Misc/OutputDeviceRedirector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

// Log is the verbosity at start, All the compile-time limit, so tests can raise this category up
// to VeryVerbose at run time.
DECLARE_LOG_CATEGORY_EXTERN(LogLoggingTest, Log, All);
DEFINE_LOG_CATEGORY(LogLoggingTest);
// The default, Log, is more detailed than the compile-time limit, Warning, so the limit has to win
// from the start.
DEFINE_LOG_CATEGORY_STATIC(LogCompiledOut, Log, Warning);

namespace
{
	// Holds a category as a static class member, which needs its separate definition outside the
	// class further down.
	struct FWithClassCategory
	{
		DECLARE_LOG_CATEGORY_CLASS(LogInClass, Verbose, All);
	};

	// The result of TCHAR_TO_UTF8 is a temporary, so the characters are copied into a std::string
	// before it goes away.
	std::string ToUtf8(const FString& Text) { return std::string(TCHAR_TO_UTF8(*Text)); }

	// Quiets standard error for the test and restores every category it touches.
	class FLoggingTest : public ::testing::Test
	{
	protected:
		void SetUp() override { GLog->SetStandardErrorEnabled(false); }
		void TearDown() override
		{
			GLog->SetStandardErrorEnabled(true);
			// Categories are global objects; without the reset, a verbosity set in one test would
			// decide which lines the next one sees.
			LogLoggingTest.ResetFromDefault();
			LogTemp.ResetFromDefault();
		}
		// Googletest builds a new fixture object for each test, so every test starts with an empty
		// capture.
		FScopedLogCapture Capture;
	};

	// Counts its own calls, which shows whether a log macro evaluated its arguments.
	int32 CountedArgument(int32& Counter) { return ++Counter; }
}

DEFINE_LOG_CATEGORY_CLASS(FWithClassCategory, LogInClass);

TEST_F(FLoggingTest, LineReachesAddedDeviceWithCategoryAndVerbosity)
{
	UE_LOG(LogLoggingTest, Warning, TEXT("Value %d of %s"), 42, TEXT("answer"));
	const TArray<FOutputDeviceMemory::FLine> Lines = Capture.GetLines();
	ASSERT_EQ(Lines.Num(), 1);
	EXPECT_EQ(ToUtf8(Lines[0].Message), "Value 42 of answer");
	EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Warning);
	EXPECT_TRUE(Lines[0].Category == FName(TEXT("LogLoggingTest")));
	EXPECT_EQ(Capture.CountMatching(TEXT("Value 42"), FName(TEXT("LogLoggingTest")), ELogVerbosity::Warning), 1);
	EXPECT_EQ(Capture.CountMatching(TEXT("Value 42"), FName(TEXT("LogTemp"))), 0);
}

TEST_F(FLoggingTest, LinesAreFormattedLikeTheEngine)
{
	UE_LOG(LogTemp, Warning, TEXT("careful"));
	UE_LOG(LogTemp, Log, TEXT("plain"));
	UE_LOG(LogTemp, Display, TEXT("shown"));
	UE_LOG(LogTemp, Error, TEXT("broken"));
	// Plain Log lines carry no verbosity name, the others do. GetText joins the lines with a line
	// break and adds none at the end.
	EXPECT_EQ(ToUtf8(Capture.GetText()), "LogTemp: Warning: careful\nLogTemp: plain\nLogTemp: Display: shown\nLogTemp: Error: broken");

	const std::string Stamped = ToUtf8(FOutputDevice::FormatLogLine(ELogVerbosity::Warning, FName(TEXT("LogTemp")), TEXT("x"), true));
	// "[YYYY.MM.DD-HH.MM.SS:mmm][fff]LogTemp: Warning: x"
	ASSERT_EQ(Stamped.size(), std::string("[2024.05.01-10.00.00:123][  0]LogTemp: Warning: x").size()) << Stamped;
	// The time stamp with its brackets takes 25 characters, so its closing bracket is at 24 and
	// the frame number's opening one at 25. Three frame characters and a bracket follow, and the
	// category starts at 30. The time itself varies and is not compared.
	EXPECT_EQ(Stamped[0], '[');
	EXPECT_EQ(Stamped.substr(24, 2), "][");
	EXPECT_EQ(Stamped.substr(30), "LogTemp: Warning: x");
	// Without a category name the prefix disappears altogether.
	EXPECT_EQ(ToUtf8(FOutputDevice::FormatLogLine(ELogVerbosity::Log, NAME_None, TEXT("bare"), false)), "bare");
}

TEST_F(FLoggingTest, VerbositySuppressesLinesWithoutFormattingThem)
{
	int32 Evaluated = 0;
	// Verbose is more detailed than the category's default of Log, so the line is suppressed.
	UE_LOG(LogLoggingTest, Verbose, TEXT("hidden %d"), CountedArgument(Evaluated));
	EXPECT_EQ(Capture.Num(), 0);
	EXPECT_EQ(Evaluated, 0) << "a suppressed line must not evaluate its arguments";

	LogLoggingTest.SetVerbosity(ELogVerbosity::VeryVerbose);
	UE_LOG(LogLoggingTest, Verbose, TEXT("shown %d"), CountedArgument(Evaluated));
	EXPECT_EQ(Capture.Num(), 1);

	// The setting admits its own level and the more severe ones: Error passes and Warning does
	// not, which brings the total from 1 to 2.
	LogLoggingTest.SetVerbosity(ELogVerbosity::Error);
	UE_LOG(LogLoggingTest, Warning, TEXT("dropped"));
	UE_LOG(LogLoggingTest, Error, TEXT("kept"));
	EXPECT_EQ(Capture.Num(), 2);
	EXPECT_TRUE(UE_LOG_ACTIVE(LogLoggingTest, Error));
	EXPECT_FALSE(UE_LOG_ACTIVE(LogLoggingTest, Warning));

	// NoLogging shuts out even Error, so the count stays at 2.
	LogLoggingTest.SetVerbosity(ELogVerbosity::NoLogging);
	UE_LOG(LogLoggingTest, Error, TEXT("dropped too"));
	EXPECT_EQ(Capture.Num(), 2);
}

TEST_F(FLoggingTest, CompileTimeVerbosityCapsTheRuntimeSetting)
{
	EXPECT_EQ(LogCompiledOut.GetCompileTimeVerbosity(), ELogVerbosity::Warning);
	EXPECT_EQ(LogCompiledOut.GetVerbosity(), ELogVerbosity::Warning) << "default Log is capped at Warning";
	// Asking for more than the compile-time limit is no error; the value is cut back to Warning.
	LogCompiledOut.SetVerbosity(ELogVerbosity::VeryVerbose);
	EXPECT_EQ(LogCompiledOut.GetVerbosity(), ELogVerbosity::Warning);
	UE_LOG(LogCompiledOut, Log, TEXT("compiled out"));
	UE_LOG(LogCompiledOut, Warning, TEXT("kept"));
	EXPECT_EQ(Capture.Num(), 1);

	EXPECT_EQ(FWithClassCategory::LogInClass.GetVerbosity(), ELogVerbosity::Verbose);
	UE_LOG(FWithClassCategory::LogInClass, Verbose, TEXT("class category"));
	// The line carries the bare member name, without the class in front.
	EXPECT_EQ(Capture.CountMatching(TEXT("class category"), FName(TEXT("LogInClass"))), 1);
}

TEST_F(FLoggingTest, ConditionalLogAndRuntimeVerbosity)
{
	bool bEvaluated = false;
	UE_CLOG(false, LogTemp, Warning, TEXT("no"));
	UE_CLOG(true, LogTemp, Warning, TEXT("yes"));
	// A true condition does not override the verbosity: LogLoggingTest stands at Log, so a
	// VeryVerbose line still stays out.
	UE_CLOG((bEvaluated = true), LogLoggingTest, VeryVerbose, TEXT("suppressed anyway"));
	EXPECT_EQ(ToUtf8(Capture.GetText()), "LogTemp: Warning: yes");

	// Logf takes the category as a plain name, so it works without a category object declared for
	// it.
	FMsg::Logf(__FILE__, __LINE__, FName(TEXT("LogRuntime")), ELogVerbosity::Display, TEXT("n=%d"), 3);
	EXPECT_EQ(Capture.CountMatching(TEXT("n=3"), FName(TEXT("LogRuntime")), ELogVerbosity::Display), 1);
}

TEST_F(FLoggingTest, CategoriesCanBeFoundAndSetByName)
{
	// FName compares without regard to case, so the lower-case spelling finds the same global
	// object.
	EXPECT_EQ(FLogCategoryBase::FindCategory(FName(TEXT("logloggingtest"))), &LogLoggingTest);
	EXPECT_EQ(FLogCategoryBase::FindCategory(FName(TEXT("LogNoSuchCategory"))), nullptr);
	EXPECT_TRUE(FLogCategoryBase::SetVerbosityByName(FName(TEXT("LogLoggingTest")), ELogVerbosity::Error));
	// The change made by name shows on the object itself, because both refer to one category.
	EXPECT_TRUE(LogLoggingTest.IsSuppressed(ELogVerbosity::Warning));
	EXPECT_FALSE(FLogCategoryBase::SetVerbosityByName(FName(TEXT("LogNoSuchCategory")), ELogVerbosity::Error));
}

// Needs no fixture, since nothing is logged.
TEST(LogVerbosityTest, NamesRoundTrip)
{
	struct FCase { ELogVerbosity::Type Verbosity; const char* Name; };
	const FCase Cases[] = {
		{ELogVerbosity::NoLogging, "NoLogging"}, {ELogVerbosity::Fatal, "Fatal"}, {ELogVerbosity::Error, "Error"},
		{ELogVerbosity::Warning, "Warning"}, {ELogVerbosity::Display, "Display"}, {ELogVerbosity::Log, "Log"},
		{ELogVerbosity::Verbose, "Verbose"}, {ELogVerbosity::VeryVerbose, "VeryVerbose"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(ToUtf8(FString(ToString(Case.Verbosity))), Case.Name);
		EXPECT_EQ(ParseLogVerbosityFromString(FString(ToString(Case.Verbosity))), Case.Verbosity);
	}
	EXPECT_EQ(ParseLogVerbosityFromString(FString(TEXT("verbose"))), ELogVerbosity::Verbose);
	EXPECT_EQ(ParseLogVerbosityFromString(FString(TEXT("All"))), ELogVerbosity::VeryVerbose);
	// An unknown word reads as NoLogging, the same value the word "NoLogging" gives, so a caller
	// cannot tell the two apart from the result.
	EXPECT_EQ(ParseLogVerbosityFromString(FString(TEXT("loud"))), ELogVerbosity::NoLogging);
}

TEST_F(FLoggingTest, DevicesCanBeAddedAndRemoved)
{
	// Lives on the stack while GLog is given its address, so it has to be removed before the test
	// ends.
	FOutputDeviceMemory Extra;
	GLog->AddOutputDevice(&Extra);
	// If the second call counted, Extra would receive "one" twice, and a single removal would not
	// be enough.
	GLog->AddOutputDevice(&Extra);  // once only
	EXPECT_TRUE(GLog->IsRedirectingTo(&Extra));
	UE_LOG(LogTemp, Log, TEXT("one"));
	GLog->RemoveOutputDevice(&Extra);
	EXPECT_FALSE(GLog->IsRedirectingTo(&Extra));
	UE_LOG(LogTemp, Log, TEXT("two"));
	EXPECT_EQ(Extra.Num(), 1);
	// Capture stays attached throughout and gets both lines, while Extra has only the first.
	EXPECT_EQ(Capture.Num(), 2);

	GLog->Log(TEXT("direct"));
	GLog->Logf(ELogVerbosity::Warning, TEXT("direct %s"), TEXT("formatted"));
	// Lines sent straight to GLog have no category, so they are found under NAME_None.
	EXPECT_EQ(Capture.CountMatching(TEXT("direct formatted"), NAME_None, ELogVerbosity::Warning), 1);
}

TEST_F(FLoggingTest, LinesFromManyThreadsAllArrive)
{
	std::vector<std::thread> Threads;
	for (int32 T = 0; T < 4; ++T)
	{
		// T is captured by value: the loop goes on changing its own variable while the thread
		// runs.
		Threads.emplace_back([T]
		{
			for (int32 I = 0; I < 200; ++I)
			{
				UE_LOG(LogTemp, Log, TEXT("thread %d line %d"), T, I);
			}
		});
	}
	for (std::thread& Thread : Threads)
	{
		// All threads must be finished before the lines are counted, and destroying a std::thread
		// that was not joined ends the program.
		Thread.join();
	}
	// 4 threads with 200 lines each; a lost or doubled line changes the total.
	EXPECT_EQ(Capture.Num(), 800);
	EXPECT_EQ(Capture.CountMatching(TEXT("thread 3 line 199")), 1);
}

TEST_F(FLoggingTest, MemoryDeviceKeepsTheLastLines)
{
	// Room for two lines, so the third pushes out the oldest, "a".
	FOutputDeviceMemory Small(2);
	Small.Log(TEXT("a"));
	Small.Log(TEXT("b"));
	Small.Log(TEXT("c"));
	EXPECT_EQ(ToUtf8(Small.GetText()), "b\nc");
}

TEST_F(FLoggingTest, LogFileIsWrittenOnceAPathIsSet)
{
	const std::filesystem::path Dir = std::filesystem::temp_directory_path() / ("vornic-log-test-" + std::to_string(::getpid()));
	// Leftovers from an earlier process with the same id would upset the backup count below.
	std::filesystem::remove_all(Dir);
	// Neither Dir nor Logs exists at this point, so setting the path has to create both.
	const std::filesystem::path File = Dir / "Logs" / "Project.log";
	const FString FilePath(UTF8_TO_TCHAR(File.string().c_str()));

	EXPECT_TRUE(GLog->GetLogFilePath().IsEmpty()) << "no file until the engine loop sets one";
	ASSERT_TRUE(GLog->SetLogFilePath(FilePath));
	EXPECT_EQ(ToUtf8(GLog->GetLogFilePath()), File.string());
	UE_LOG(LogTemp, Warning, TEXT("to the file \u00e9"));
	UE_LOG(LogTemp, Log, TEXT("second line"));
	// The file is read back through a separate stream while the log still has it open, so buffered
	// lines must be written out first.
	GLog->Flush();

	auto ReadAll = [](const std::filesystem::path& Path)
	{
		std::ifstream In(Path, std::ios::binary);
		std::stringstream Buffer;
		Buffer << In.rdbuf();
		return Buffer.str();
	};
	const std::string Text = ReadAll(File);
	// The character U+00E9 is C3 A9 in UTF-8, which fixes the file's encoding. The leading bracket
	// is the end of the stamp in front of the category.
	EXPECT_NE(Text.find("]LogTemp: Warning: to the file \xc3\xa9\n"), std::string::npos) << Text;
	EXPECT_NE(Text.find("]LogTemp: second line\n"), std::string::npos) << Text;

	// Setting the path again starts a new file and keeps the old one as a backup.
	ASSERT_TRUE(GLog->SetLogFilePath(FString()));
	// Logged while the path is empty, so it belongs in neither the backup nor the new file.
	UE_LOG(LogTemp, Log, TEXT("not in any file"));
	ASSERT_TRUE(GLog->SetLogFilePath(FilePath));
	UE_LOG(LogTemp, Log, TEXT("new file"));
	// Clearing the path ends the writing before both files are read.
	ASSERT_TRUE(GLog->SetLogFilePath(FString()));
	int32 Backups = 0;
	for (const auto& Entry : std::filesystem::directory_iterator(File.parent_path()))
	{
		// Only the start of a backup's name is fixed for this check, so the directory is searched
		// by prefix.
		if (Entry.path().filename().string().starts_with("Project-backup-"))
		{
			++Backups;
			EXPECT_NE(ReadAll(Entry.path()).find("to the file"), std::string::npos);
		}
	}
	EXPECT_EQ(Backups, 1);
	const std::string NewText = ReadAll(File);
	EXPECT_NE(NewText.find("new file"), std::string::npos);
	EXPECT_EQ(NewText.find("not in any file"), std::string::npos);
	EXPECT_EQ(NewText.find("to the file"), std::string::npos);

	// A path that cannot be created is refused.
	EXPECT_FALSE(GLog->SetLogFilePath(FString(TEXT("/proc/no-such-dir/x.log"))));
	std::filesystem::remove_all(Dir);
}

// Uses no FLoggingTest fixture: that one turns standard error off, and EXPECT_DEATH matches its
// pattern against the child's standard error.
TEST(LoggingDeathTest, FatalLogsThenStops)
{
	// The threadsafe style starts the test program afresh for the child instead of only forking,
	// which matters in a process that may have other threads.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The statement runs in a child process, so the fatal stop does not end the test run itself.
	EXPECT_DEATH(UE_LOG(LogLoggingTest, Fatal, TEXT("cannot continue %d"), 7), "LogLoggingTest: Fatal: cannot continue 7");
	// Fatal cannot be suppressed.
	LogLoggingTest.SetVerbosity(ELogVerbosity::NoLogging);
	EXPECT_DEATH(UE_LOG(LogLoggingTest, Fatal, TEXT("still fatal")), "still fatal");
	// There is no TearDown here, so the global category is put back by hand.
	LogLoggingTest.ResetFromDefault();
}
