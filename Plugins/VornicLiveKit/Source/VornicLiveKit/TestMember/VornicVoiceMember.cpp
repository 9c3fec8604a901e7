// A voice room member in a process of its own, for the tests where two machines talk: an engine
// stepped in real time (10 ms frames, which also run its capture and its mix), a virtual microphone
// playing a sine tone or a sound file over and over, and the voice manager joining a room with a
// token from the given service.
//
//   VornicVoiceMember <token service URL> <identity> <display name> <room> <tone Hz | sound file>
//   VornicVoiceMember --library
//
// It writes "connected" once it is in the room, "ok <command>" after each command, and on "leave"
// "left handles=<open library handles> unknown=<drops of unknown handles>". Commands, one a line on
// standard input: "unmute", "mute", "leave", "quit" (also at the end of input).
// With --library it only opens the voice library and writes "library <path of the file opened>" (or
// "failed <error>"), which shows where an installed program finds it.
#include "HAL/PlatformProcess.h"
#include "LiveKitFfi.h"
#include "Misc/ConfigCacheIni.h"
#include "Tests/EngineTestFixture.h"
#include "VirtualCaptureDevices.h"
#include "VirtualMicrophones.h"
#include "VornicVoiceManager.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

namespace VornicVoiceMemberProgram
{
	int LibraryCounter(const TCHAR* Name)
	{
		void* Library = FPlatformProcess::GetDllHandle(FLiveKitFfi::LibraryFileName);
		const auto Hook = Library ? reinterpret_cast<int (*)()>(FPlatformProcess::GetDllExport(Library, Name)) : nullptr;
		return Hook ? Hook() : -1;
	}

	void Say(const std::string& Line)
	{
		std::fputs((Line + "\n").c_str(), stdout);
		std::fflush(stdout);
	}

	// One command line from standard input when one is waiting; "quit" at the end of input.
	bool ReadCommand(std::string& Pending, std::string& Command)
	{
		pollfd Poll{STDIN_FILENO, POLLIN, 0};
		if (::poll(&Poll, 1, 0) > 0 && (Poll.revents & (POLLIN | POLLHUP)))
		{
			char Buffer[256];
			const ssize_t Read = ::read(STDIN_FILENO, Buffer, sizeof(Buffer));
			if (Read <= 0)
			{
				Pending += "\nquit\n";
			}
			else
			{
				Pending.append(Buffer, static_cast<size_t>(Read));
			}
		}
		const size_t End = Pending.find('\n');
		if (End == std::string::npos)
		{
			return false;
		}
		Command = Pending.substr(0, End);
		Pending.erase(0, End + 1);
		return !Command.empty() || ReadCommand(Pending, Command);
	}

	class FMember
	{
	public:
		// One 10 ms engine frame each 10 ms of real time.
		void Step()
		{
			NextFrame += std::chrono::milliseconds(10);
			std::this_thread::sleep_until(NextFrame);
			Engine.Tick(0.01f);
		}
		bool StepUntil(const std::function<bool()>& Done, double Seconds)
		{
			const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
			while (!Done())
			{
				if (std::chrono::steady_clock::now() > Deadline)
				{
					return false;
				}
				Step();
			}
			return true;
		}

		FTestWorld Engine;
		std::chrono::steady_clock::time_point NextFrame = std::chrono::steady_clock::now();
	};

	// Opens the voice library the way voice does and names the file that was opened.
	int ShowLibrary()
	{
		FLiveKitFfi& Ffi = FLiveKitFfi::Get();
		if (!Ffi.Initialize())
		{
			Say("failed " + std::string(TCHAR_TO_UTF8(*Ffi.GetLastError())));
			return 1;
		}
		void* Library = FPlatformProcess::GetDllHandle(FLiveKitFfi::LibraryFileName);
		void* Entry = Library ? FPlatformProcess::GetDllExport(Library, TEXT("livekit_ffi_request")) : nullptr;
		Dl_info Info{};
		const bool bNamed = Entry && ::dladdr(Entry, &Info) != 0 && Info.dli_fname;
		Say(bNamed ? "library " + std::string(Info.dli_fname) : std::string("failed no file for the library"));
		Ffi.Shutdown();
		return bNamed ? 0 : 1;
	}

	// The microphone: a sine at the given frequency, or the given sound file, looped.
	bool AddMicrophone(const char* ToneOrFile)
	{
		Audio::FVirtualCaptureDevices::Get().RemoveAllDevices();
		char* End = nullptr;
		const double Frequency = FCStringAnsi::Strtod(ToneOrFile, &End);
		if (End != ToneOrFile && *End == '\0')
		{
			return VornicTest::FVirtualMicrophones::AddTone(TEXT("Member microphone"), TEXT("tone"), static_cast<float>(Frequency));
		}
		return VornicTest::FVirtualMicrophones::AddFile(TEXT("Member microphone"), TEXT("tone"), UTF8_TO_TCHAR(ToneOrFile), true, 48000, 1);
	}

	int Run(int ArgC, char** ArgV)
	{
		if (ArgC == 2 && std::strcmp(ArgV[1], "--library") == 0)
		{
			return ShowLibrary();
		}
		if (ArgC != 6)
		{
			Say("usage: VornicVoiceMember <token service URL> <identity> <display name> <room> <tone Hz | sound file>");
			return 2;
		}
		FMember Member;
		if (!AddMicrophone(ArgV[5]))
		{
			Say("failed no microphone from " + std::string(ArgV[5]));
			return 1;
		}

		const TCHAR* Section = FVornicVoiceManager::SettingsSection;
		GConfig->SetString(Section, TEXT("ServiceUrl"), UTF8_TO_TCHAR(ArgV[1]), GEngineIni);
		// The far end is another process's voice, not this one's output: no echo to cancel.
		GConfig->SetBool(Section, TEXT("bEchoCancellation"), false, GEngineIni);
		FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
		Voice.Init(false);
		Voice.PreferredInputDeviceId = TEXT("tone");
		if (!Voice.LoginVoice(UTF8_TO_TCHAR(ArgV[2])) || !Voice.JoinVoiceRoom(UTF8_TO_TCHAR(ArgV[4]), UTF8_TO_TCHAR(ArgV[3]), 0))
		{
			Say("failed " + std::string(TCHAR_TO_UTF8(*Voice.GetLastError())));
			Voice.Shutdown();
			return 1;
		}
		if (!Member.StepUntil([&] { return Voice.GetState() == EVornicVoiceState::Connected || Voice.GetState() == EVornicVoiceState::Failed; }, 30.0) ||
			Voice.GetState() != EVornicVoiceState::Connected)
		{
			Say("failed " + std::string(TCHAR_TO_UTF8(*Voice.GetLastError())));
			Voice.Shutdown();
			return 1;
		}
		Say("connected");

		std::string Pending;
		std::string Command;
		for (;;)
		{
			Member.Step();
			if (!ReadCommand(Pending, Command))
			{
				continue;
			}
			if (Command == "quit")
			{
				break;
			}
			if (Command == "unmute" || Command == "mute")
			{
				Voice.ToggleMuteSelfInput(Command == "mute");
			}
			else if (Command == "leave")
			{
				Voice.LeaveVoiceChannels();
				Member.StepUntil([] { return LibraryCounter(TEXT("vornic_ffi_double_open_handles")) == 0; }, 10.0);
				Say("left handles=" + std::to_string(LibraryCounter(TEXT("vornic_ffi_double_open_handles"))) +
					" unknown=" + std::to_string(LibraryCounter(TEXT("vornic_ffi_double_unknown_drops"))));
			}
			else
			{
				Say("unknown " + Command);
				continue;
			}
			Say("ok " + Command);
		}
		Voice.Shutdown();
		return 0;
	}
}

int main(int ArgC, char** ArgV)
{
	return VornicVoiceMemberProgram::Run(ArgC, ArgV);
}
