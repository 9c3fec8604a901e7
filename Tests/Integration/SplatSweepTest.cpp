// The splat renderer's performance sweep in a headless viewer: its steps time frames that are drawn
// off screen, with the drawing's own (render) time and the GPU's time in their columns.
#include "ViewerProcess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

using VornicIntegration::FTestFolder;
using VornicIntegration::FViewerOptions;
using VornicIntegration::FViewerProcess;

namespace
{
	// A grid of small opaque splats in front of the default view, in the 32-byte record layout.
	void WriteSplatGrid(const std::string& Path, int Side)
	{
		std::ofstream Out(Path, std::ios::binary);
		for (int Y = 0; Y < Side; ++Y)
		{
			for (int Z = 0; Z < Side; ++Z)
			{
				const float Floats[6] = {0.0f, float(Y - Side / 2) * 0.02f, float(Z - Side / 2) * 0.02f, 0.01f, 0.01f, 0.01f};
				Out.write(reinterpret_cast<const char*>(Floats), sizeof(Floats));
				const unsigned char Look[8] = {200, 120, 40, 255, 255, 128, 128, 128};
				Out.write(reinterpret_cast<const char*>(Look), sizeof(Look));
			}
		}
	}
}

TEST(SplatSweep, HeadlessStepsTimeDrawnFramesWithTheirRenderAndGpuTimes)
{
	FTestFolder Folder;
	ASSERT_FALSE(Folder.Path.empty());
	const std::string Splats = (Folder.Path / "grid.splat").string();
	WriteSplatGrid(Splats, 64);
	FViewerOptions Options;
	Options.bConsoleInput = true;
	FViewerProcess Viewer(Folder.Path / "viewer", {"-headless", "-Unattended", "-ConsoleStdin", "-ResX=320", "-ResY=240"}, Options);
	ASSERT_TRUE(Viewer.Started());
	ASSERT_TRUE(Viewer.WaitFor("Engine is initialized.", 60)) << Viewer.Output();
	if (Viewer.Output().find("Renderer: ") == std::string::npos)
	{
		GTEST_SKIP() << "no EGL device can be opened here";
	}
	ASSERT_TRUE(Viewer.Send("Vornic.Splat.SpawnTest " + Splats + " 100"));
	ASSERT_TRUE(Viewer.Send("r.Vornic.Splat.PerfSweepSeconds 1"));
	ASSERT_TRUE(Viewer.Send("r.Vornic.Splat.PerfSweep 2"));
	// Nine steps of 1.5 seconds.
	ASSERT_TRUE(Viewer.WaitFor("Splat performance sweep: 9 step(s)", 90)) << Viewer.Output();
	ASSERT_TRUE(Viewer.WaitFor("baseline", 10, "Splat performance sweep: 9 step(s)"));
	Viewer.Send("quit");
	EXPECT_EQ(Viewer.WaitForExit(60), 0);

	const std::string Output = Viewer.Output();
	const std::string Summary = Output.substr(Output.find("Splat performance sweep: 9 step(s)"));
	const std::regex Line(R"(([a-z0-9.\-]+) +frame +([0-9.]+) ms +gpu +([0-9.]+) +render +([0-9.]+) +game +([0-9.]+))");
	int Lines = 0;
	for (std::sregex_iterator It(Summary.begin(), Summary.end(), Line), End; It != End && Lines < 9; ++It, ++Lines)
	{
		const double Frame = std::stod((*It)[2].str());
		const double Gpu = std::stod((*It)[3].str());
		const double Render = std::stod((*It)[4].str());
		const double Game = std::stod((*It)[5].str());
		SCOPED_TRACE((*It)[0].str());
		// Frames are drawn: the drawing takes time of its own, the GPU's too, and both fit the frame.
		EXPECT_GT(Render, 0.0);
		EXPECT_GT(Gpu, 0.0);
		EXPECT_GE(Frame, Render);
		EXPECT_GE(Frame * 1.05, Render + Game);
	}
	EXPECT_EQ(Lines, 9) << Summary;
}
