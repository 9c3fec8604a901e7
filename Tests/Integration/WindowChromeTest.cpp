// The viewer in a window the desktop draws no border around (-borderless), on a virtual X display:
// the portal's top bar carries the window's own buttons, and its close button asks before quitting
// (the viewer quits once the question is confirmed). In an ordinary window it has none.
#include "ViewerProcess.h"
#include "Tests/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
	using namespace VornicIntegration;

	// The viewer's widget tree, once it holds Wanted or the time ran out (the last tree read).
	std::string WindowChromeDump(FViewerProcess& Viewer, const fs::path& File, const std::string& Wanted, int Tries = 60)
	{
		std::string Tree;
		for (int Try = 0; Try < Tries; ++Try)
		{
			std::error_code Ignored;
			fs::remove(File, Ignored);
			if (Viewer.PollFor("UI.DumpWidgets file=" + File.string(), "UI.DumpWidgets: written", 30).empty())
			{
				return Tree;
			}
			std::ifstream In(File);
			std::stringstream Text;
			Text << In.rdbuf();
			Tree = Text.str();
			if (Tree.find(Wanted) != std::string::npos)
			{
				break;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(500));
		}
		return Tree;
	}
}

TEST(WindowChrome, ABorderlessViewerOffersItsOwnCloseButtonWhichAsksBeforeQuitting)
{
	VornicTests::FVirtualDisplay Display;
	FString Error;
	if (!Display.Start(Error, 1280, 800))
	{
		GTEST_SKIP() << TCHAR_TO_UTF8(*Error);
	}
	FTestFolder Folder("vornic-window-chrome");
	FViewerOptions Options;
	Options.bConsoleInput = true;
	const std::string Close = "\"name\": \"WindowClose\"";
	const std::string Tabs = "\"name\": \"TopBarTabs\"";
	for (const bool bBorderless : {true, false})
	{
		SCOPED_TRACE(bBorderless ? "borderless" : "framed");
		std::vector<std::string> Arguments{"-ConsoleStdin", "-Unattended", "-AudioOutput=null", "-ResX=1280", "-ResY=720"};
		if (bBorderless)
		{
			Arguments.push_back("-borderless");
		}
		// The first start's portal tour would dim the whole window, its buttons too, after a few quiet
		// seconds: it is marked seen, as after a user's first start.
		Options.SeenTours = {"Portal"};
		FViewerProcess Viewer(Folder.Path / (bBorderless ? "Borderless" : "Framed"), Arguments, Options);
		ASSERT_TRUE(Viewer.WaitFor("Engine is initialized.", 90)) << Viewer.Output();
		if (Viewer.Output().find("No window") != std::string::npos)
		{
			GTEST_SKIP() << "No window could be opened on the virtual display";
		}
		const fs::path File = Folder.Path / (bBorderless ? "borderless.json" : "framed.json");
		if (!bBorderless)
		{
			const std::string Tree = WindowChromeDump(Viewer, File, Tabs);
			ASSERT_NE(Tree.find(Tabs), std::string::npos) << "the portal's top bar is shown";
			EXPECT_EQ(Tree.find(Close), std::string::npos) << "the desktop's own title bar closes this window";
			Viewer.Send("quit");
			EXPECT_EQ(Viewer.WaitForExit(60), 0) << Viewer.Output();
			continue;
		}
		const std::string Tree = WindowChromeDump(Viewer, File, Close);
		ASSERT_NE(Tree.find(Close), std::string::npos) << Tree.substr(0, 2000);
		EXPECT_EQ(Tree.find("\"name\": \"PortalTourOverlay\""), std::string::npos) << "no tour over the window";
		EXPECT_NE(Tree.find("\"name\": \"WindowMinimize\""), std::string::npos);
		EXPECT_NE(Tree.find("\"name\": \"WindowMaximize\""), std::string::npos);

		// The close button asks; the viewer keeps running until the question is confirmed.
		ASSERT_NE(Viewer.PollFor("UI.Click WindowClose", "UI.Click WindowClose: done", 30), "") << Viewer.Output();
		// The tree holds hidden question boxes as well: the question is up when its button is drawn.
		ASSERT_NE(Viewer.PollFor("UI.Hover ConfirmButton", "UI.Hover ConfirmButton: done", 30), "") << "the quit question is up\n" << Viewer.Output();
		EXPECT_EQ(Viewer.Output().find("Engine exit requested"), std::string::npos) << "the viewer waits for the answer";
		ASSERT_NE(Viewer.PollFor("UI.Click ConfirmButton", "UI.Click ConfirmButton: done", 30), "") << Viewer.Output();
		EXPECT_EQ(Viewer.WaitForExit(60), 0) << Viewer.Output();
	}
}
