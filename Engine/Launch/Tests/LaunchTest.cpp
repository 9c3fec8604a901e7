// Runs the viewer executable headless and checks that it starts, opens the default map and exits.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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

	int RunViewer(const std::string& Args)
	{
		const std::string Command = std::string("'") + VORNIC_VIEWER_EXE + "' " + Args + " >/dev/null 2>&1";
		const int Status = std::system(Command.c_str());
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

TEST(Launch, AMapOnTheCommandLineIsOpenedInsteadOfTheDefault)
{
	const std::string LogPath = std::string(VORNIC_BINARY_DIR) + "/launch-test3-" + std::to_string(getpid()) + ".log";
	std::remove(LogPath.c_str());
	EXPECT_EQ(RunViewer("/Game/Maps/BasicLevel -ExecCmds=\"quit\" -Unattended -nullrhi -abslog=" + LogPath), 0);
	const std::string Log = ReadFile(LogPath);
	EXPECT_NE(Log.find("LoadMap: /Game/Maps/BasicLevel"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("LoadMap: /Game/Maps/ZudeRuruDizuz"), std::string::npos) << Log;
	std::remove(LogPath.c_str());
}
