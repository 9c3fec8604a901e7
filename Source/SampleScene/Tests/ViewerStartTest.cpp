// The viewer started as a user starts it, one case per row: scene paths given relative to the working
// folder or absolute, scenes that are missing or damaged with the summary, without it and with the
// director camera, a display that does not answer, frames that cannot be written, options the director
// camera refuses, an interrupted render, the help and a misspelt option. Every row checks the exit
// status and the one line that says what happened, which a failure prints last.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
	namespace fs = std::filesystem;

	const fs::path Package = VORNIC_SAMPLE_PACKAGE;

	std::string ReadFile(const fs::path& Path)
	{
		std::ifstream In(Path, std::ios::binary);
		std::stringstream Buffer;
		Buffer << In.rdbuf();
		return Buffer.str();
	}

	std::vector<std::string> Lines(const std::string& Text)
	{
		std::vector<std::string> Out;
		std::istringstream In(Text);
		std::string Line;
		while (std::getline(In, Line))
		{
			Out.push_back(Line);
		}
		return Out;
	}

	// The log lines of one level ("Error", "Warning"), without their time and category.
	std::vector<std::string> LogLines(const std::string& Log, const std::string& Level)
	{
		std::vector<std::string> Out;
		const std::string Mark = ": " + Level + ": ";
		for (const std::string& Line : Lines(Log))
		{
			const size_t At = Line.find(Mark);
			if (At != std::string::npos && Line.rfind("[", 0) == 0)
			{
				Out.push_back(Line.substr(At + Mark.size()));
			}
		}
		return Out;
	}

	struct FRun
	{
		int Status = -1;
		std::string Out;
		std::string Err;
	};

	// A private home, temporary folder and working folder for each run.
	struct FHome
	{
		fs::path Path;
		FHome()
		{
			std::string Pattern = (fs::temp_directory_path() / "vornic-start-XXXXXX").string();
			Path = mkdtemp(Pattern.data()) ? fs::path(Pattern) : fs::path();
		}
		~FHome()
		{
			std::error_code Ignored;
			fs::remove_all(Path, Ignored);
		}
	};

	// Runs the viewer in Folder, with Env's assignments added to its environment. A viewer still running
	// after the time limit is killed (status 137); with an interrupt time it gets SIGINT then (as from
	// Ctrl+C) and its own status counts.
	FRun RunViewer(const FHome& Home, const fs::path& Folder, const std::string& Args, int InterruptAfterSeconds = 0, const std::string& Env = "")
	{
		const std::string Limit = InterruptAfterSeconds > 0
			? "timeout --preserve-status -k 120 -s INT " + std::to_string(InterruptAfterSeconds) + " "
			: std::string("timeout -s KILL 180 ");
		const std::string Command = "cd '" + Folder.string() + "' && HOME='" + Home.Path.string() + "' TMPDIR='" + Home.Path.string() + "' " + Env + " " + Limit + "'"
			+ VORNIC_VIEWER_EXE + "' " + Args + " >'" + (Home.Path / "out.txt").string() + "' 2>'" + (Home.Path / "err.txt").string() + "'";
		FRun Run;
		const int Status = std::system(Command.c_str());
		Run.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
		Run.Out = ReadFile(Home.Path / "out.txt");
		Run.Err = ReadFile(Home.Path / "err.txt");
		return Run;
	}

	struct FCase
	{
		// What the row shows.
		const char* Name;
		// The working folder: "home", "build" (the folder above the package's) or "samples".
		const char* Folder;
		// The arguments; {home}, {package} and {damaged} are replaced.
		std::string Args;
		int Status;
		// The text the one line holds: the only error line, or for status 0 the first line of
		// standard output (empty: no error line at all).
		std::string Line;
		int InterruptAfterSeconds = 0;
		// Assignments for the viewer's environment; {display} is replaced.
		std::string Env;
	};

	// An X display number with no server: no socket and no lock file of one.
	std::string AbsentDisplay()
	{
		int Number = 90;
		while (fs::exists("/tmp/.X11-unix/X" + std::to_string(Number)) || fs::exists("/tmp/.X" + std::to_string(Number) + "-lock"))
		{
			++Number;
		}
		return ":" + std::to_string(Number);
	}

	std::string Expand(std::string Text, const FHome& Home, const fs::path& Damaged)
	{
		static const std::string Display = AbsentDisplay();
		const std::pair<std::string, std::string> Names[] = {{"{home}", Home.Path.string()}, {"{package}", Package.string()}, {"{damaged}", Damaged.string()},
			{"{display}", Display}};
		for (const auto& [Name, Value] : Names)
		{
			for (size_t At = Text.find(Name); At != std::string::npos; At = Text.find(Name))
			{
				Text.replace(At, Name.size(), Value);
			}
		}
		return Text;
	}
}

TEST(ViewerStart, EachStartUpCaseEndsWithItsStatusAndOneLine)
{
	ASSERT_TRUE(fs::exists(Package)) << Package;
	const std::string Director = " -DirectorCamera -RenderWidth=64 -RenderHeight=36";
	const FCase Cases[] = {
		{"relative path", "build", "-scene=samples/SampleScene.vrpackage -SceneSummary", 0, "Scene:     SampleScene.vrpackage"},
		{"relative path with ./", "samples", "-scene=./SampleScene.vrpackage -SceneSummary", 0, "Scene:     SampleScene.vrpackage"},
		{"absolute path", "home", "-scene=\"{package}\" -SceneSummary", 0, "Scene:     SampleScene.vrpackage"},
		{"missing, relative", "home", "-scene=./missing.vrpackage -SceneSummary", 1,
			"The scene {home}/missing.vrpackage did not open: The scene file was not found."},
		{"missing, absolute", "home", "-scene={home}/gone/missing.vrpackage -SceneSummary", 1,
			"The scene {home}/gone/missing.vrpackage did not open: The scene file was not found."},
		{"damaged", "home", "-scene={damaged} -SceneSummary", 1, "The scene {damaged} did not open: The package could not be requested."},
		{"not a zip archive", "home", "-scene={home}/Notes.vrpackage -SceneSummary", 1,
			"The scene {home}/Notes.vrpackage did not open: The package could not be requested."},
		{"a folder", "home", "-scene={home} -SceneSummary", 1, "The scene {home} did not open: The scene file was not found."},
		{"missing, headless, no summary", "home", "-headless -scene=./missing.vrpackage", 1,
			"The scene {home}/missing.vrpackage did not open: The scene file was not found."},
		{"display that does not answer", "home", "-scene=\"{package}\"", 1,
			"No window could be opened (the display DISPLAY={display} does not answer", 0, "DISPLAY={display} WAYLAND_DISPLAY="},
		{"director camera, relative output", "home", "-scene=\"{package}\" -OutputFolder=frames -endframe=0" + Director, 0, ""},
		{"director camera, missing scene", "home", "-scene={home}/missing.vrpackage -OutputFolder=frames" + Director, 1,
			"The scene {home}/missing.vrpackage did not open: The scene file was not found."},
		{"director camera, damaged scene", "home", "-scene={damaged} -OutputFolder=frames" + Director, 1, "The scene {damaged} did not open: "},
		{"director camera, unwritable output", "home", "-scene=\"{package}\" -OutputFolder={home}/out.txt/frames" + Director, 1,
			"The director camera cannot write frames into {home}/out.txt/frames: "},
		{"director camera, size it cannot draw", "home", "-scene=\"{package}\" -OutputFolder=frames -DirectorCamera -RenderWidth=100000 -RenderHeight=36", 2,
			"-RenderWidth=100000 is not a frame width the director camera can draw"},
		{"director camera, width alone", "home", "-scene=\"{package}\" -OutputFolder=frames -endframe=0 -DirectorCamera -RenderWidth=64", 0, ""},
		{"director camera, reversed frames", "home", "-scene=\"{package}\" -OutputFolder=frames -startframe=5 -endframe=2" + Director, 2,
			"-startframe=5 comes after -endframe=2"},
		{"director camera, frames a still scene ignores", "home", "-scene=\"{package}\" -OutputFolder=frames -startframe=3 -endframe=4" + Director, 2,
			"-startframe=3 does not apply: the scene has no main animation"},
		{"director camera, unknown camera", "home", "-scene=\"{package}\" -OutputFolder=frames -camid=NoSuchCamera" + Director, 2,
			"-camid=NoSuchCamera names no camera of the scene"},
		{"director camera, field of view not a number", "home", "-scene=\"{package}\" -OutputFolder=frames -FOV=wide" + Director, 2,
			"-FOV=wide is not a field of view in degrees"},
		{"director camera, Ctrl+C", "home", "-scene=\"{package}\" -OutputFolder=frames -endframe=100000" + Director, 1,
			"The director camera was stopped ", 12},
		{"--help", "home", "--help", 0, "Usage: VornicRIZiziri "},
		{"-help", "home", "-help", 0, "Usage: VornicRIZiziri "},
		{"misspelt option", "home", "-scene=\"{package}\" -SceneSumary", 2,
			"Unknown option -SceneSumary (did you mean -SceneSummary?); VornicRIZiziri --help lists the options"},
		{"unknown option", "home", "-scene=\"{package}\" -SceneSummary -Frobnicate", 0, "Scene:     SampleScene.vrpackage"},
	};

	std::printf("%-46s %-6s %s\n", "case", "status", "line");
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FHome Home;
		ASSERT_FALSE(Home.Path.empty());
		const fs::path Damaged = Home.Path / "Cut.vrpackage";
		{
			const std::string Bytes = ReadFile(Package);
			std::ofstream(Damaged, std::ios::binary) << Bytes.substr(0, Bytes.size() / 2);
			std::ofstream(Home.Path / "Notes.vrpackage") << "notes, not a package";
			std::ofstream(Home.Path / "out.txt") << "";
		}
		const std::string Folder = Case.Folder;
		const fs::path Where = Folder == "build" ? Package.parent_path().parent_path() : Folder == "samples" ? Package.parent_path() : Home.Path;
		const FRun Run = RunViewer(Home, Where, Expand(Case.Args, Home, Damaged), Case.InterruptAfterSeconds, Expand(Case.Env, Home, Damaged));
		const std::string Expected = Expand(Case.Line, Home, Damaged);
		const std::vector<std::string> Errors = LogLines(Run.Err, "Error");

		std::string Shown;
		if (Case.Status == 2 && Expected.rfind("Unknown option", 0) == 0)
		{
			// Found before the engine starts: the error output is that line alone.
			EXPECT_EQ(Run.Err, Expected + "\n");
			Shown = Expected;
		}
		else if (Case.Status == 0)
		{
			EXPECT_TRUE(Errors.empty()) << Run.Err;
			const std::vector<std::string> OutLines = Lines(Run.Out);
			Shown = OutLines.empty() ? std::string() : OutLines.front();
			if (!Expected.empty())
			{
				EXPECT_EQ(Shown.rfind(Expected, 0), 0u) << Run.Out << Run.Err;
			}
		}
		else
		{
			ASSERT_EQ(Errors.size(), 1u) << Run.Err;
			Shown = Errors.front();
			EXPECT_NE(Shown.find(Expected), std::string::npos) << Shown;
			// The reason is the last thing the run prints.
			const std::vector<std::string> ErrLines = Lines(Run.Err);
			ASSERT_FALSE(ErrLines.empty());
			EXPECT_NE(ErrLines.back().find(Shown), std::string::npos) << Run.Err;
		}
		EXPECT_EQ(Run.Status, Case.Status) << Run.Err;
		std::printf("%-46s %-6d %s\n", Case.Name, Run.Status, Shown.c_str());

		// Only a package id goes to the web service: a file name never does.
		EXPECT_EQ(Run.Err.find("NetworkError"), std::string::npos) << Run.Err;
		EXPECT_EQ(Run.Err.find("LogHttp"), std::string::npos) << Run.Err;
		if (std::string(Case.Name) == "director camera, relative output")
		{
			EXPECT_TRUE(fs::exists(Home.Path / "frames" / "Vornic000000.png"));
		}
		if (std::string(Case.Name) == "director camera, width alone")
		{
			// The width asked for, the view's height.
			const std::string Png = ReadFile(Home.Path / "frames" / "Vornic000000.png");
			ASSERT_GE(Png.size(), 24u);
			const auto Side = [&Png](size_t At) { return (uint32_t(uint8_t(Png[At])) << 24) | (uint32_t(uint8_t(Png[At + 1])) << 16) | (uint32_t(uint8_t(Png[At + 2])) << 8) | uint8_t(Png[At + 3]); };
			EXPECT_EQ(Side(16), 64u);
			EXPECT_GT(Side(20), 0u);
		}
		// A run that writes no frame leaves no folder it made for them (a stopped render may have
		// written some).
		if (Case.Status != 0 && Case.InterruptAfterSeconds == 0 && Case.Args.find("-OutputFolder=frames") != std::string::npos)
		{
			EXPECT_FALSE(fs::exists(Home.Path / "frames")) << Case.Name;
		}
		if (std::string(Case.Name) == "unknown option")
		{
			const std::vector<std::string> Warnings = LogLines(Run.Err, "Warning");
			const auto Count = std::count_if(Warnings.begin(), Warnings.end(), [](const std::string& W) { return W.find("-Frobnicate") != std::string::npos; });
			EXPECT_EQ(Count, 1) << Run.Err;
		}
	}
}
