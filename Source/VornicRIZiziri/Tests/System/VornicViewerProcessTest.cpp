// The viewer executable starts with its own game instance on the portal level, creates the
// settings database in the data directory and exits 0 on "quit"; a portal run finds every object
// it names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#ifdef VORNIC_VIEWER_EXE
namespace
{
	// A file that cannot be opened yields an empty string rather than an error, so a run that
	// wrote no log shows up in the callers' searches for expected text.
	std::string ReadText(const std::filesystem::path& Path)
	{
		std::ifstream In(Path);
		std::stringstream Buffer;
		Buffer << In.rdbuf();
		return Buffer.str();
	}

	TEST(ViewerProcess, QuitStartsOnThePortalAndCreatesTheSettingsDatabase)
	{
		// mkdtemp replaces the six X's in place, so Pattern must be writable, and it names the
		// real folder only after the call; Root is built from it afterwards.
		std::string Pattern = (std::filesystem::temp_directory_path() / "vornic-viewer-XXXXXX").string();
		ASSERT_NE(mkdtemp(Pattern.data()), nullptr);
		const std::filesystem::path Root(Pattern);
		const std::filesystem::path Log = Root / "viewer.log";
		// The variables are set through env, so they reach the viewer alone and not this test
		// program. The single quotes keep paths with spaces whole.
		const std::string Command = "env HOME='" + (Root / "home").string() + "' VORNIC_SAVED_DIR='" + (Root / "saved").string() +
			"' TMPDIR='" + Root.string() + "' '" VORNIC_VIEWER_EXE "' -ExecCmds=\"quit\" -Unattended -nullrhi -abslog='" +
			Log.string() + "' >/dev/null 2>&1";
		std::filesystem::create_directories(Root / "home");
		const int Status = std::system(Command.c_str());
		// std::system returns a wait status, not an exit code; WEXITSTATUS has meaning only once
		// WIFEXITED holds.
		ASSERT_TRUE(WIFEXITED(Status));
		EXPECT_EQ(WEXITSTATUS(Status), 0);
		const std::string Text = ReadText(Log);
		EXPECT_NE(Text.find("game instance VornicGameInstance"), std::string::npos) << Text;
		EXPECT_NE(Text.find("LoadMap: /Game/Maps/ZudeRuruDizuz"), std::string::npos) << Text;
		EXPECT_NE(Text.find("Started settings database"), std::string::npos) << Text;
		EXPECT_LT(Text.find("Started settings database"), Text.find("Stopped settings database")) << Text;
		// The path lies under the HOME given to the viewer, so a database in the user's real home
		// cannot satisfy the check.
		const std::filesystem::path Database = Root / "home/.local/share/Vornic/Vornic VR Viewer/data/showroom.db";
		EXPECT_TRUE(std::filesystem::exists(Database)) << Database;
		// With an error_code the removal reports failure without throwing, so leftover files do
		// not fail the test.
		std::error_code Error;
		std::filesystem::remove_all(Root, Error);
	}

	// The portal, then the demo preview with its settings window (the about page's links, the
	// language's flag): every picture, font and asset they name is there.
	TEST(ViewerProcess, APortalRunFindsEveryObjectItNames)
	{
		std::string Pattern = (std::filesystem::temp_directory_path() / "vornic-viewer-XXXXXX").string();
		ASSERT_NE(mkdtemp(Pattern.data()), nullptr);
		const std::filesystem::path Root(Pattern);
		const std::filesystem::path Log = Root / "viewer.log";
		// The double quotes keep the shell from splitting the command list at its semicolons; quit
		// comes last, after both interface commands.
		const std::string Command = "env HOME='" + (Root / "home").string() + "' VORNIC_SAVED_DIR='" + (Root / "saved").string() +
			"' TMPDIR='" + Root.string() + "' '" VORNIC_VIEWER_EXE "' -ExecCmds=\"Vornic.NewPortalUI; Vornic.NewPortalUI.Settings; quit\" -Unattended -nullrhi"
			" -abslog='" + Log.string() + "' >/dev/null 2>&1";
		std::filesystem::create_directories(Root / "home");
		const int Status = std::system(Command.c_str());
		ASSERT_TRUE(WIFEXITED(Status));
		EXPECT_EQ(WEXITSTATUS(Status), 0);
		const std::string Text = ReadText(Log);
		// The loop below only rejects lines, so an empty log would pass it; this check demands
		// that the portal was really loaded.
		EXPECT_NE(Text.find("LoadMap: /Game/Maps/ZudeRuruDizuz"), std::string::npos) << Text;
		std::istringstream Lines(Text);
		// Testing line by line makes a failure print just the offending line, and EXPECT lets the
		// loop go on to report the rest.
		for (std::string Line; std::getline(Lines, Line);)
		{
			EXPECT_EQ(Line.find("Failed to find object"), std::string::npos) << Line;
			EXPECT_EQ(Line.find("LogMaterialAssets: Warning"), std::string::npos) << Line;
		}
		std::error_code Error;
		std::filesystem::remove_all(Root, Error);
	}
}
#endif
