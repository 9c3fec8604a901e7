// The viewer in a window on a virtual X display, minimised and shown again the way a window
// manager does it (the window unmapped, then mapped): minimised, the application is off the screen
// and no frame runs, yet the loop still reads the window's events, so showing the window brings the
// application back.
#include "Tests/VirtualDisplay.h"
#include "ViewerOnStdin.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
	// The number after Text in the log, -1 when Text is not there.
	long long LaunchWindowNumberAfter(const std::string& Log, const std::string& Text)
	{
		const size_t At = Log.find(Text);
		return At == std::string::npos ? -1 : std::stoll(Log.substr(At + Text.size()));
	}

	// The first top-level window of the display that is shown, 0 when none is.
	Window LaunchWindowShownTopLevel(Display* X)
	{
		Window Root = 0;
		Window Parent = 0;
		Window* Children = nullptr;
		unsigned int Count = 0;
		Window Found = 0;
		if (XQueryTree(X, DefaultRootWindow(X), &Root, &Parent, &Children, &Count) == 0)
		{
			return 0;
		}
		for (unsigned int Index = 0; Index < Count && Found == 0; ++Index)
		{
			XWindowAttributes Attributes{};
			if (XGetWindowAttributes(X, Children[Index], &Attributes) != 0 && Attributes.map_state == IsViewable)
			{
				Found = Children[Index];
			}
		}
		if (Children != nullptr)
		{
			XFree(Children);
		}
		return Found;
	}
}

TEST(LaunchWindow, AMinimisedWindowRunsNoFramesUntilTheDesktopShowsItAgain)
{
	VornicTests::FVirtualDisplay Screen;
	FString Error;
	if (!Screen.Start(Error))
	{
		GTEST_SKIP() << TCHAR_TO_UTF8(*Error);
	}
	// The window is what is watched here: the mix goes to the null output, no sound card opened.
	// The GL driver behind a real window keeps blocks past the leak check and is unloaded before
	// it, so its blocks cannot be told from ours; the headless viewer runs check leaks.
	LaunchTests::FViewerOnStdin Viewer;
	ASSERT_TRUE(Viewer.Start("launch-window", {"-AudioOutput=null", "-ResX=320", "-ResY=240"}, false));

	EXPECT_TRUE(Viewer.WaitForLog("Engine is initialized.")) << Viewer.Log();
	if (Viewer.Log().find("Renderer: ") == std::string::npos || Viewer.Log().find("No window") != std::string::npos)
	{
		GTEST_SKIP() << "No window could be opened on the virtual display";
	}
	Display* X = XOpenDisplay(nullptr);
	ASSERT_NE(X, nullptr);
	Window Shown = 0;
	for (int Step = 0; Step < 600 && Shown == 0; ++Step)
	{
		Shown = LaunchWindowShownTopLevel(X);
		if (Shown == 0)
		{
			::usleep(100 * 1000);
		}
	}
	if (Shown == 0)
	{
		XCloseDisplay(X);
		FAIL() << "the viewer's window was never shown";
	}

	XUnmapWindow(X, Shown);
	XFlush(X);
	const bool bLeft = Viewer.WaitForLog("The window was minimised: off screen at frame ");
	XMapWindow(X, Shown);
	XFlush(X);
	const bool bBack = Viewer.WaitForLog("The window is shown again: on screen at frame ");
	XCloseDisplay(X);
	const std::string Log = Viewer.Log();
	EXPECT_TRUE(bLeft) << Log;
	EXPECT_TRUE(bBack) << Log;
	// The frame that took the minimise ends; none runs after it until the window is shown again.
	const long long Left = LaunchWindowNumberAfter(Log, "The window was minimised: off screen at frame ");
	EXPECT_EQ(LaunchWindowNumberAfter(Log, "The window is shown again: on screen at frame "), Left + 1) << Log;

	EXPECT_TRUE(Viewer.Send("quit"));
	int ExitStatus = 0;
	if (!Viewer.WaitForExit(ExitStatus))
	{
		ADD_FAILURE() << "the viewer did not quit";
		return;
	}
	EXPECT_TRUE(WIFEXITED(ExitStatus) && WEXITSTATUS(ExitStatus) == 0) << Viewer.Log();
}

// The display going away (the X server ends) ends the viewer: it neither hangs closing its window on
// the dead display nor reports success.
TEST(LaunchWindow, TheViewerEndsWhenItsDisplayGoesAway)
{
	VornicTests::FVirtualDisplay Screen;
	FString Error;
	if (!Screen.Start(Error))
	{
		GTEST_SKIP() << TCHAR_TO_UTF8(*Error);
	}
	LaunchTests::FViewerOnStdin Viewer;
	ASSERT_TRUE(Viewer.Start("launch-window-gone", {"-AudioOutput=null", "-ResX=320", "-ResY=240"}, false));
	EXPECT_TRUE(Viewer.WaitForLog("Engine is initialized.")) << Viewer.Log();
	if (Viewer.Log().find("Renderer: ") == std::string::npos || Viewer.Log().find("No window") != std::string::npos)
	{
		GTEST_SKIP() << "No window could be opened on the virtual display";
	}
	Screen.Stop();
	int ExitStatus = 0;
	ASSERT_TRUE(Viewer.WaitForExit(ExitStatus)) << "the viewer did not end after its display went away\n" << Viewer.Log();
	EXPECT_FALSE(WIFEXITED(ExitStatus) && WEXITSTATUS(ExitStatus) == 0) << Viewer.Log();
}
