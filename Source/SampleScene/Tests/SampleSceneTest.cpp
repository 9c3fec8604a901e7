// The viewer opens the sample scene package that the build made and prints the same counts the
// builder saved; a damaged package, or no scene at all, ends with a failure status and no summary.
#include <gtest/gtest.h>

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
	namespace fs = std::filesystem;

	std::string ReadFile(const fs::path& Path)
	{
		std::ifstream In(Path, std::ios::binary);
		std::stringstream Buffer;
		Buffer << In.rdbuf();
		return Buffer.str();
	}

	struct FRun
	{
		int Status = -1;
		std::string Out;
	};

	// The viewer with a private home and temporary folder; what it printed on its standard output.
	FRun RunViewer(const std::string& Args)
	{
		FRun Run;
		std::string Home = (fs::temp_directory_path() / "vornic-sample-XXXXXX").string();
		if (!mkdtemp(Home.data()))
		{
			return Run;
		}
		const std::string Command = "HOME='" + Home + "' TMPDIR='" + Home + "' '" + VORNIC_VIEWER_EXE + "' " + Args
			+ " -SceneSummaryTimeout=100 2>'" + Home + "/err.log'";
		if (FILE* Pipe = ::popen(Command.c_str(), "r"))
		{
			char Buffer[4096];
			size_t N = 0;
			while ((N = std::fread(Buffer, 1, sizeof(Buffer), Pipe)) > 0)
			{
				Run.Out.append(Buffer, N);
			}
			const int Status = ::pclose(Pipe);
			Run.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
		}
		std::error_code Ignored;
		fs::remove_all(Home, Ignored);
		return Run;
	}

	// The summary's lines without the scene's name and the load time.
	std::string CountLines(const std::string& Summary)
	{
		std::istringstream In(Summary);
		std::string Line, Out;
		while (std::getline(In, Line))
		{
			if (Line.rfind("Scene:", 0) != 0 && Line.rfind("Load time:", 0) != 0)
			{
				Out += Line + "\n";
			}
		}
		return Out;
	}

	const fs::path Package = VORNIC_SAMPLE_PACKAGE;
}

TEST(SampleScene, TheViewerOpensThePackageWithEverythingTheBuilderPutIn)
{
	fs::path CountsFile = Package;
	CountsFile.replace_extension(".counts");
	const std::string Built = ReadFile(CountsFile);
	ASSERT_NE(Built.find("Meshes:"), std::string::npos) << CountsFile;

	const FRun Run = RunViewer("-scene=\"" + Package.string() + "\" -SceneSummary");
	EXPECT_EQ(Run.Status, 0) << Run.Out;
	EXPECT_NE(Run.Out.find("Scene:     SampleScene.vrpackage"), std::string::npos) << Run.Out;
	EXPECT_NE(Run.Out.find("Load time: "), std::string::npos) << Run.Out;
	// Nothing of the scene was lost on its way through the writer, the package and the reader: the
	// texture beside the textured model among it.
	EXPECT_EQ(CountLines(Run.Out), Built);
	EXPECT_NE(Built.find("Textures:  1\n"), std::string::npos) << Built;
}

TEST(SampleScene, ADamagedPackageOrNoSceneFailsWithoutASummary)
{
	std::string Home = (fs::temp_directory_path() / "vornic-sample-bad-XXXXXX").string();
	ASSERT_NE(mkdtemp(Home.data()), nullptr);
	const fs::path Cut = fs::path(Home) / "Cut.vrpackage";
	{
		const std::string Bytes = ReadFile(Package);
		ASSERT_GT(Bytes.size(), 1000u);
		std::ofstream(Cut, std::ios::binary) << Bytes.substr(0, Bytes.size() / 2);
	}
	const std::string Cases[] = {
		"-scene=\"" + Cut.string() + "\" -SceneSummary",
		"-scene=\"" + (fs::path(Home) / "missing.vrpackage").string() + "\" -SceneSummary",
		"-SceneSummary",
	};
	for (const std::string& Args : Cases)
	{
		SCOPED_TRACE(Args);
		const FRun Run = RunViewer(Args);
		EXPECT_EQ(Run.Status, 1) << Run.Out;
		EXPECT_EQ(Run.Out.find("Nodes:"), std::string::npos) << Run.Out;
	}
	std::error_code Ignored;
	fs::remove_all(Home, Ignored);
}

TEST(SampleScene, TheDirectorCameraRendersNumberedFramesOfTheSceneAndExits)
{
	std::string Folder = (fs::temp_directory_path() / "vornic-sample-frames-XXXXXX").string();
	ASSERT_NE(mkdtemp(Folder.data()), nullptr);
	const FRun Run = RunViewer("-scene=\"" + Package.string() + "\" -DirectorCamera -OutputFolder=\"" + Folder
		+ "\" -RenderWidth=320 -RenderHeight=180 -endframe=1");
	EXPECT_EQ(Run.Status, 0);
	for (const char* Name : {"Vornic000000.png", "Vornic000001.png"})
	{
		const fs::path Frame = fs::path(Folder) / Name;
		ASSERT_TRUE(fs::exists(Frame)) << Frame;
		EXPECT_EQ(std::system(("pngcheck -q '" + Frame.string() + "' >/dev/null").c_str()), 0) << Frame;
		// Width, height and the number of colours: a picture of the scene, not an empty view.
		const std::string Identify = "identify -format '%w %h %k' '" + Frame.string() + "'";
		std::string Info;
		if (FILE* Pipe = ::popen(Identify.c_str(), "r"))
		{
			char Buffer[256];
			size_t N = 0;
			while ((N = std::fread(Buffer, 1, sizeof(Buffer), Pipe)) > 0)
			{
				Info.append(Buffer, N);
			}
			::pclose(Pipe);
		}
		int Width = 0, Height = 0, Colours = 0;
		ASSERT_EQ(std::sscanf(Info.c_str(), "%d %d %d", &Width, &Height, &Colours), 3) << Info;
		EXPECT_EQ(Width, 320);
		EXPECT_EQ(Height, 180);
		EXPECT_GT(Colours, 32) << Frame;
	}
	EXPECT_FALSE(fs::exists(fs::path(Folder) / "Vornic000002.png"));
	std::error_code Ignored;
	fs::remove_all(Folder, Ignored);
}
