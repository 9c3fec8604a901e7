// The viewer in a window on a virtual X display, minimised and shown again the way a window
// manager does it (the window unmapped, then mapped): minimised, the application is off the screen
// and no frame runs, yet the loop still reads the window's events, so showing the window brings the
// application back.
#include "Tests/VirtualDisplay.h"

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
	std::string LaunchWindowReadFile(const std::string& Path)
	{
		std::ifstream In(Path);
		std::stringstream Buffer;
		Buffer << In.rdbuf();
		return Buffer.str();
	}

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
	const std::string LogPath = std::string(VORNIC_BINARY_DIR) + "/launch-window-" + std::to_string(getpid()) + ".log";
	std::remove(LogPath.c_str());
	std::string Home = (std::filesystem::temp_directory_path() / "vornic-launch-XXXXXX").string();
	ASSERT_NE(mkdtemp(Home.data()), nullptr);
	int Input[2];
	ASSERT_EQ(::pipe(Input), 0);
	const pid_t Pid = ::fork();
	ASSERT_GE(Pid, 0);
	if (Pid == 0)
	{
		::dup2(Input[0], STDIN_FILENO);
		::close(Input[0]);
		::close(Input[1]);
		const int Null = ::open("/dev/null", O_WRONLY);
		::dup2(Null, STDOUT_FILENO);
		::dup2(Null, STDERR_FILENO);
		::setenv("HOME", Home.c_str(), 1);
		::setenv("TMPDIR", Home.c_str(), 1);
		// The GL driver behind a real window keeps blocks past the leak check and is unloaded
		// before it, so its blocks cannot be told from ours; the headless viewer runs check leaks.
		const char* Sanitizer = ::getenv("ASAN_OPTIONS");
		::setenv("ASAN_OPTIONS", (std::string(Sanitizer ? Sanitizer : "") + ":detect_leaks=0").c_str(), 1);
		const std::string Log = "-abslog=" + LogPath;
		// The window is what is watched here: the mix goes to the null output, no sound card opened.
		::execl(VORNIC_VIEWER_EXE, VORNIC_VIEWER_EXE, "-ConsoleStdin", "-Unattended", "-AudioOutput=null", "-ResX=320", "-ResY=240", Log.c_str(), static_cast<char*>(nullptr));
		::_exit(127);
	}
	::close(Input[0]);
	// Waits up to a minute for the log to hold Wanted.
	const auto WaitForLog = [&LogPath](const std::string& Wanted) {
		for (int Step = 0; Step < 600; ++Step)
		{
			if (LaunchWindowReadFile(LogPath).find(Wanted) != std::string::npos)
			{
				return true;
			}
			::usleep(100 * 1000);
		}
		return false;
	};
	const auto Stop = [&] {
		::kill(Pid, SIGKILL);
		::waitpid(Pid, nullptr, 0);
		::close(Input[1]);
		std::error_code Ignored;
		std::filesystem::remove_all(Home, Ignored);
	};

	EXPECT_TRUE(WaitForLog("Engine is initialized.")) << LaunchWindowReadFile(LogPath);
	if (LaunchWindowReadFile(LogPath).find("Renderer: ") == std::string::npos || LaunchWindowReadFile(LogPath).find("No window") != std::string::npos)
	{
		Stop();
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
		Stop();
		FAIL() << "the viewer's window was never shown";
	}

	XUnmapWindow(X, Shown);
	XFlush(X);
	const bool bLeft = WaitForLog("The window was minimised: off screen at frame ");
	XMapWindow(X, Shown);
	XFlush(X);
	const bool bBack = WaitForLog("The window is shown again: on screen at frame ");
	XCloseDisplay(X);
	const std::string Log = LaunchWindowReadFile(LogPath);
	EXPECT_TRUE(bLeft) << Log;
	EXPECT_TRUE(bBack) << Log;
	// The frame that took the minimise ends; none runs after it until the window is shown again.
	const long long Left = LaunchWindowNumberAfter(Log, "The window was minimised: off screen at frame ");
	EXPECT_EQ(LaunchWindowNumberAfter(Log, "The window is shown again: on screen at frame "), Left + 1) << Log;

	const std::string Quit = "quit\n";
	EXPECT_EQ(::write(Input[1], Quit.data(), Quit.size()), ssize_t(Quit.size()));
	int ExitStatus = 0;
	pid_t Reaped = 0;
	for (int Step = 0; Step < 600 && Reaped == 0; ++Step)
	{
		Reaped = ::waitpid(Pid, &ExitStatus, WNOHANG);
		if (Reaped == 0)
		{
			::usleep(100 * 1000);
		}
	}
	if (Reaped == 0)
	{
		ADD_FAILURE() << "the viewer did not quit";
		Stop();
	}
	else
	{
		::close(Input[1]);
		EXPECT_TRUE(WIFEXITED(ExitStatus) && WEXITSTATUS(ExitStatus) == 0) << LaunchWindowReadFile(LogPath);
		std::error_code Ignored;
		std::filesystem::remove_all(Home, Ignored);
	}
	std::remove(LogPath.c_str());
}
