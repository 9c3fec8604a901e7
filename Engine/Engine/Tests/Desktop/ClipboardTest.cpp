// The clipboard: the engine's own without a window; with a window on a virtual X display it is the
// desktop's, checked with xclip both ways.
#include "HAL/PlatformApplicationMisc.h"
#include "Tests/ScratchFolder.h"
#include "Tests/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

namespace
{
	const TCHAR* const Link = TEXT("https://portal.example/join?code=Ab3&x=1 \u00fcn\u00efcode \u20ac");

	// What a shell command writes to its standard output.
	std::string Capture(const std::string& Command)
	{
		std::string Out;
		if (FILE* Pipe = popen(Command.c_str(), "r"))
		{
			char Buffer[512];
			size_t Got = 0;
			while ((Got = fread(Buffer, 1, sizeof(Buffer), Pipe)) > 0)
			{
				Out.append(Buffer, Got);
			}
			pclose(Pipe);
		}
		return Out;
	}
}

TEST(Clipboard, WithoutAWindowTheEngineKeepsItsOwn)
{
	ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
	FString Pasted = TEXT("stale");
	FPlatformApplicationMisc::ClipboardCopy(TEXT(""));
	FPlatformApplicationMisc::ClipboardPaste(Pasted);
	EXPECT_TRUE(Pasted.IsEmpty());
	FPlatformApplicationMisc::ClipboardCopy(Link);
	FPlatformApplicationMisc::ClipboardPaste(Pasted);
	EXPECT_EQ(Pasted, FString(Link));
	FPlatformApplicationMisc::ClipboardCopy(nullptr);
	FPlatformApplicationMisc::ClipboardPaste(Pasted);
	EXPECT_TRUE(Pasted.IsEmpty());
}

TEST(Clipboard, WithAWindowItIsTheDesktopsBothWays)
{
	VornicTests::FVirtualDisplay Display;
	FString Error;
	ASSERT_TRUE(Display.Start(Error)) << TCHAR_TO_UTF8(*Error);
	SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
	ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
	SDL_Window* Window = SDL_CreateWindow("Clipboard", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
	ASSERT_NE(Window, nullptr) << SDL_GetError();
	const std::string LinkUtf8 = TCHAR_TO_UTF8(Link);

	// Copied here, read by xclip: SDL answers its request while the window's events are pumped.
	FPlatformApplicationMisc::ClipboardCopy(Link);
	// The claim of the selection reaches the X server with the next flush, which pumping does.
	SDL_PumpEvents();
	std::future<std::string> Reading = std::async(std::launch::async, [] { return Capture("timeout 10 xclip -selection clipboard -o"); });
	while (Reading.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
	{
		SDL_PumpEvents();
	}
	EXPECT_EQ(Reading.get(), LinkUtf8);

	// Copied by xclip, pasted here, once xclip owns the clipboard.
	const std::string Theirs = "copied elsewhere \xe2\x86\x92 ok";
	VornicTests::FScratchFolder Folder("vornic-clipboard");
	ASSERT_TRUE(Folder.Write("theirs.txt", Theirs));
	const std::string Path = Folder.Path("theirs.txt");
	const std::string Log = Folder.Path("xclip.log");
	std::future<int> Writing = std::async(std::launch::async, [Path, Log] { return std::system(("timeout 10 xclip -selection clipboard -i -quiet -l 1 < '" + Path + "' > '" + Log + "' 2>&1").c_str()); });
	FString Pasted;
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (std::string(TCHAR_TO_UTF8(*Pasted)) != Theirs && std::chrono::steady_clock::now() < Deadline)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
		FPlatformApplicationMisc::ClipboardPaste(Pasted);
	}
	const int Exit = Writing.get();
	EXPECT_EQ(std::string(TCHAR_TO_UTF8(*Pasted)), Theirs) << "xclip exit " << Exit << ": " << Folder.Read("xclip.log");

	SDL_DestroyWindow(Window);
	SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
