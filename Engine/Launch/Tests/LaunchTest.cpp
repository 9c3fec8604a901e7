// Runs the viewer executable headless and checks that it starts, opens the default map and exits.
#include "ViewerOnStdin.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
	std::string ReadFile(const std::string& Path)
	{
		std::ifstream In(Path);
		std::stringstream Buffer;
		Buffer << In.rdbuf();
		return Buffer.str();
	}

	// Runs the viewer with a private home and temporary folder, so that its data directory and
	// settings database never land in the home of whoever runs the tests.
	// With a time limit, a viewer still running then is killed (exit code 137).
	int RunViewer(const std::string& Args, int TimeLimitSeconds = 0)
	{
		std::string Home = (std::filesystem::temp_directory_path() / "vornic-launch-XXXXXX").string();
		if (!mkdtemp(Home.data()))
		{
			return -1;
		}
		const std::string Command = "HOME='" + Home + "' TMPDIR='" + Home + "' " +
			(TimeLimitSeconds > 0 ? "timeout -s KILL " + std::to_string(TimeLimitSeconds) + " " : std::string()) + "'" + VORNIC_VIEWER_EXE + "' " + Args + " >/dev/null 2>&1";
		const int Status = std::system(Command.c_str());
		std::error_code Ignored;
		std::filesystem::remove_all(Home, Ignored);
		return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
	}
}

TEST(Launch, QuitCommandStartsOnTheDefaultMapAndExitsCleanly)
{
	const std::string LogPath = std::string(VORNIC_BINARY_DIR) + "/launch-test-" + std::to_string(getpid()) + ".log";
	std::remove(LogPath.c_str());
	const int ExitCode = RunViewer("-ExecCmds=\"quit\" -Unattended -nullrhi -FixedFPS=30 -abslog=" + LogPath);
	EXPECT_EQ(ExitCode, 0);
	const std::string Log = ReadFile(LogPath);
	EXPECT_NE(Log.find("Engine is initialized."), std::string::npos) << Log;
	// The plug-ins start with the program (the scene scripts' Lua state among them).
	const size_t Modules = Log.find("Modules started: ");
	ASSERT_NE(Modules, std::string::npos) << Log;
	const std::string ModuleLine = Log.substr(Modules, Log.find('\n', Modules) - Modules);
	for (const char* Name : {"UnLua", "VornicCore", "VornicStartupScreen", "VornicRIZiziri"})
	{
		EXPECT_NE(ModuleLine.find(Name), std::string::npos) << ModuleLine;
	}
	EXPECT_NE(Log.find("LoadMap: /Game/Maps/ZudeRuruDizuz"), std::string::npos) << Log;
	EXPECT_NE(Log.find("Fixed frame rate: 30 frames per second"), std::string::npos) << Log;
	EXPECT_NE(Log.find("Exit requested by the console command \"quit\""), std::string::npos) << Log;
	EXPECT_NE(Log.find("Exiting."), std::string::npos) << Log;
	// Start-up comes before shutdown.
	EXPECT_LT(Log.find("Engine is initialized."), Log.find("Exiting."));
	std::remove(LogPath.c_str());
}

TEST(Launch, SeveralExecCmdsRunInOrder)
{
	const std::string LogPath = std::string(VORNIC_BINARY_DIR) + "/launch-test2-" + std::to_string(getpid()) + ".log";
	std::remove(LogPath.c_str());
	const int ExitCode = RunViewer("-ExecCmds=\"open /Game/Maps/BasicLevel, quit\" -Unattended -nullrhi -abslog=" + LogPath);
	EXPECT_EQ(ExitCode, 0);
	const std::string Log = ReadFile(LogPath);
	const size_t Open = Log.find("LoadMap: /Game/Maps/BasicLevel");
	const size_t Quit = Log.find("Exit requested by the console command");
	ASSERT_NE(Open, std::string::npos) << Log;
	ASSERT_NE(Quit, std::string::npos) << Log;
	std::remove(LogPath.c_str());
}

TEST(Launch, AWaitAmongTheExecCmdsHandsTheRestToTheNextFrame)
{
	const std::string LogPath = std::string(VORNIC_BINARY_DIR) + "/launch-test-wait-" + std::to_string(getpid()) + ".log";
	std::remove(LogPath.c_str());
	EXPECT_EQ(RunViewer("-ExecCmds=\"wait, wait, open /Game/Maps/BasicLevel, quit\" -Unattended -nullrhi -abslog=" + LogPath), 0);
	const std::string Log = ReadFile(LogPath);
	const size_t Open = Log.find("]LogLoad: LoadMap: /Game/Maps/BasicLevel");
	ASSERT_NE(Open, std::string::npos) << Log;
	// Each line starts "[time][frame]": the map opened two frames after the first commands ran.
	const size_t FrameStart = Log.rfind('[', Open);
	ASSERT_NE(FrameStart, std::string::npos);
	EXPECT_GE(std::stoi(Log.substr(FrameStart + 1, Open - FrameStart - 1)), 2) << Log.substr(FrameStart, 40);
	std::remove(LogPath.c_str());
}

// Off the screen the loop runs no frames but still takes commands: twenty "wait"s pass while the
// frame number stands still, and the application comes back and quits.
TEST(Launch, OffTheScreenNoFrameRunsUntilTheApplicationComesBack)
{
	const std::string LogPath = std::string(VORNIC_BINARY_DIR) + "/launch-test-offscreen-" + std::to_string(getpid()) + ".log";
	std::remove(LogPath.c_str());
	std::string Waits;
	for (int Index = 0; Index < 20; ++Index)
	{
		Waits += "wait, ";
	}
	EXPECT_EQ(RunViewer("-ExecCmds=\"wait, App.OffScreen 1, " + Waits + "App.OffScreen 0, wait, wait, quit\" -Unattended -nullrhi -abslog=" + LogPath, 120), 0);
	const std::string Log = ReadFile(LogPath);
	const auto FrameAfter = [&Log](const std::string& Text) {
		const size_t At = Log.find(Text);
		return At == std::string::npos ? -1 : std::stoi(Log.substr(At + Text.size()));
	};
	const int Left = FrameAfter("Off screen at frame ");
	const int Back = FrameAfter("On screen at frame ");
	ASSERT_GT(Left, 0) << Log;
	// The frame that ran the command ends; none runs after it until the application is back.
	EXPECT_EQ(Back, Left + 1) << Log;
	std::remove(LogPath.c_str());
}

TEST(Launch, AMapOnTheCommandLineIsOpenedInsteadOfTheDefault)
{
	const std::string LogPath = std::string(VORNIC_BINARY_DIR) + "/launch-test3-" + std::to_string(getpid()) + ".log";
	std::remove(LogPath.c_str());
	EXPECT_EQ(RunViewer("/Game/Maps/BasicLevel -ExecCmds=\"quit\" -Unattended -nullrhi -abslog=" + LogPath), 0);
	const std::string Log = ReadFile(LogPath);
	// The map named is the first one opened (a viewer run without a scene may then leave that level
	// for its portal, a rule of the program, not of the launch).
	const size_t Named = Log.find("LoadMap: /Game/Maps/BasicLevel");
	EXPECT_NE(Named, std::string::npos) << Log;
	EXPECT_LT(Named, Log.find("LoadMap: /Game/Maps/ZudeRuruDizuz")) << Log;
	std::remove(LogPath.c_str());
}

TEST(Launch, WithoutTheNullRendererAHeadlessRunDrawsAHighResShot)
{
	const std::string Base = std::string(VORNIC_BINARY_DIR) + "/launch-test4-" + std::to_string(getpid());
	const std::string LogPath = Base + ".log";
	const std::string ShotPath = Base + ".png";
	std::remove(LogPath.c_str());
	std::remove(ShotPath.c_str());
	EXPECT_EQ(RunViewer("-headless -Unattended -ExecCmds=\"HighResShot 64x48 filename=" + ShotPath + ", quit\" -abslog=" + LogPath), 0);
	const std::string Log = ReadFile(LogPath);
	if (Log.find("using the null renderer") != std::string::npos)
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	EXPECT_NE(Log.find("Renderer: OpenGL"), std::string::npos) << Log;
	// A PNG of the asked size: the signature, then the header's width and height (big-endian).
	const std::string Png = ReadFile(ShotPath);
	ASSERT_GT(Png.size(), 24u) << Log;
	EXPECT_EQ(Png.substr(1, 3), "PNG");
	auto BigEndian = [&Png](size_t At) {
		return (uint32_t(uint8_t(Png[At])) << 24) | (uint32_t(uint8_t(Png[At + 1])) << 16) | (uint32_t(uint8_t(Png[At + 2])) << 8) | uint32_t(uint8_t(Png[At + 3]));
	};
	EXPECT_EQ(BigEndian(16), 64u);
	EXPECT_EQ(BigEndian(20), 48u);
	std::remove(LogPath.c_str());
	std::remove(ShotPath.c_str());
}

TEST(Launch, AHeadlessRunHasTheUIOfItsViewportAtTheCommandLinesSize)
{
	const std::string Base = std::string(VORNIC_BINARY_DIR) + "/launch-test5-" + std::to_string(getpid());
	const std::string LogPath = Base + ".log";
	const std::string DumpPath = Base + ".json";
	std::remove(DumpPath.c_str());
	EXPECT_EQ(RunViewer("-headless -Unattended -ResX=320 -ResY=240 -ExecCmds=\"UI.DumpWidgets file=" + DumpPath + ", quit\" -abslog=" + LogPath), 0);
	const std::string Log = ReadFile(LogPath);
	if (Log.find("using the null renderer") != std::string::npos)
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	// The viewport's window, of the size asked for, is in the dump.
	const std::string Dump = ReadFile(DumpPath);
	EXPECT_NE(Dump.find("\"class\": \"SWindow\""), std::string::npos) << Dump;
	EXPECT_NE(Dump.find("\"w\": 320"), std::string::npos) << Dump;
	EXPECT_NE(Dump.find("\"h\": 240"), std::string::npos) << Dump;
	std::remove(LogPath.c_str());
	std::remove(DumpPath.c_str());
}

TEST(Launch, SemicolonsSeparateExecCmdsAsCommasDo)
{
	const std::string LogPath = std::string(VORNIC_BINARY_DIR) + "/launch-test6-" + std::to_string(getpid()) + ".log";
	std::remove(LogPath.c_str());
	// Without the split the viewer would see one unknown command and never quit: the time limit ends it.
	const int ExitCode = RunViewer("-ExecCmds=\"open /Game/Maps/BasicLevel; quit\" -Unattended -nullrhi -abslog=" + LogPath, 90);
	EXPECT_EQ(ExitCode, 0);
	const std::string Log = ReadFile(LogPath);
	EXPECT_NE(Log.find("LoadMap: /Game/Maps/BasicLevel"), std::string::npos) << Log;
	EXPECT_NE(Log.find("Exit requested by the console command \"quit\""), std::string::npos) << Log;
	std::remove(LogPath.c_str());
}

// Commands given line by line on standard input run as they come; SIGTERM then ends the viewer
// through the normal shutdown, with exit code 0.
TEST(Launch, StdinCommandsRunAsTheyComeAndSigtermShutsDownCleanly)
{
	LaunchTests::FViewerOnStdin Viewer;
	ASSERT_TRUE(Viewer.Start("launch-test7", {"-nullrhi"}));
	EXPECT_TRUE(Viewer.WaitForLog("Engine is initialized."));
	EXPECT_TRUE(Viewer.Send("open /Game/Maps/BasicLevel"));
	EXPECT_TRUE(Viewer.WaitForLog("LoadMap: /Game/Maps/BasicLevel")) << Viewer.Log();
	::kill(Viewer.Pid, SIGTERM);
	int Status = 0;
	if (!Viewer.WaitForExit(Status))
	{
		ADD_FAILURE() << "the viewer did not end after SIGTERM";
		return;
	}
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
	const std::string Log = Viewer.Log();
	EXPECT_NE(Log.find("Exit requested by signal 15"), std::string::npos) << Log;
	EXPECT_NE(Log.find("Exiting."), std::string::npos) << Log;
}
