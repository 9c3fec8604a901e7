#include "ChromiumProcess.h"

#include "HAL/PlatformProcess.h"
#include "WebBrowserLog.h"

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
	bool IsExecutableFile(const std::string& Path)
	{
		struct stat St;
		return stat(Path.c_str(), &St) == 0 && S_ISREG(St.st_mode) && access(Path.c_str(), X_OK) == 0;
	}

	std::string LookUpOnPath(const std::string& Name)
	{
		if (Name.find('/') != std::string::npos)
		{
			return IsExecutableFile(Name) ? Name : std::string();
		}
		const char* Path = getenv("PATH");
		std::string List = Path ? Path : "/usr/local/bin:/usr/bin:/bin";
		size_t Start = 0;
		while (Start <= List.size())
		{
			const size_t End = List.find(':', Start);
			std::string Dir = List.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
			if (!Dir.empty() && Dir.front() == '/')
			{
				const std::string Candidate = Dir + "/" + Name;
				if (IsExecutableFile(Candidate))
				{
					return Candidate;
				}
			}
			if (End == std::string::npos)
			{
				break;
			}
			Start = End + 1;
		}
		return std::string();
	}

	std::string ToStd(const FString& S) { return std::string(TCHAR_TO_UTF8(*S)); }
}

namespace
{
	// Browsers still running when the program ends are stopped by an exit handler, before the
	// program's own folders (which hold their profiles) are cleaned up by later handlers and static
	// destructors; otherwise they would go on writing until the kernel ends them.
	struct FRunningBrowsers
	{
		std::mutex Mutex;
		std::set<FChromiumProcess*> Processes;

		static FRunningBrowsers& Get()
		{
			static FRunningBrowsers Instance;
			static const bool bRegistered = [] { return std::atexit(&StopAll) == 0; }();
			(void)bRegistered;
			return Instance;
		}

		static void StopAll()
		{
			std::set<FChromiumProcess*> Left;
			{
				std::lock_guard<std::mutex> Lock(Get().Mutex);
				Left = Get().Processes;
			}
			for (FChromiumProcess* Process : Left)
			{
				Process->Stop();
			}
		}
	};
}

FChromiumProcess::~FChromiumProcess()
{
	Stop();
}

FString FChromiumProcess::FindBrowser(const FString& Setting)
{
	const FString Name = Setting.TrimStartAndEnd().IsEmpty() ? FString(TEXT("chromium")) : Setting.TrimStartAndEnd();
	return FString(UTF8_TO_TCHAR(LookUpOnPath(ToStd(Name)).c_str()));
}

TArray<FString> FChromiumProcess::MakeArguments(const FString& ProfileDir, bool bAsRoot)
{
	TArray<FString> Args = {
		TEXT("--headless"),
		TEXT("--disable-gpu"),
		TEXT("--disable-quic"),
		TEXT("--no-first-run"),
		TEXT("--no-default-browser-check"),
		TEXT("--disable-background-networking"),
		TEXT("--disable-component-update"),
		TEXT("--disable-sync"),
		TEXT("--disable-extensions"),
		TEXT("--disable-default-apps"),
		TEXT("--mute-audio"),
		TEXT("--password-store=basic"),
		TEXT("--remote-debugging-address=127.0.0.1"),
		TEXT("--remote-debugging-port=0"),
		FString(TEXT("--user-data-dir=")) + ProfileDir,
	};
	// Chromium's sandbox refuses to run as root; elsewhere it stays on.
	if (bAsRoot)
	{
		Args.Add(TEXT("--no-sandbox"));
	}
	Args.Add(TEXT("about:blank"));
	return Args;
}

bool FChromiumProcess::Start(const FString& Program)
{
	if (Pid > 0)
	{
		return true;
	}
	std::string Template = ToStd(FString(FPlatformProcess::UserTempDir())) + "browser-profile-XXXXXX";
	std::vector<char> Buffer(Template.begin(), Template.end());
	Buffer.push_back('\0');
	// mkdtemp makes the folder with mode 0700.
	if (mkdtemp(Buffer.data()) == nullptr)
	{
		UE_LOG(LogWebBrowser, Warning, TEXT("Web pages: cannot make a browser profile folder (%s)"), UTF8_TO_TCHAR(strerror(errno)));
		return false;
	}
	ProfileDir = FString(UTF8_TO_TCHAR(Buffer.data()));

	const std::string ProgramPath = ToStd(Program);
	std::vector<std::string> ArgStrings;
	ArgStrings.push_back(ProgramPath);
	for (const FString& Arg : MakeArguments(ProfileDir, geteuid() == 0))
	{
		ArgStrings.push_back(ToStd(Arg));
	}
	std::vector<char*> Argv;
	for (std::string& Arg : ArgStrings)
	{
		Argv.push_back(Arg.data());
	}
	Argv.push_back(nullptr);
	// The browser and its crash handler keep their settings and caches in the profile folder rather
	// than in the user's home, so that what they write there goes with the folder. (Its temporary
	// folder stays: the socket it makes there would get too long a path inside the profile.)
	const std::string Profile = ToStd(ProfileDir);
	std::vector<std::string> EnvStrings = {"XDG_CONFIG_HOME=" + Profile + "/config", "XDG_CACHE_HOME=" + Profile + "/cache"};
	for (char** Var = environ; Var && *Var; ++Var)
	{
		const bool bReplaced = std::strncmp(*Var, "XDG_CONFIG_HOME=", 16) == 0 || std::strncmp(*Var, "XDG_CACHE_HOME=", 15) == 0;
		if (!bReplaced)
		{
			EnvStrings.emplace_back(*Var);
		}
	}
	std::vector<char*> Envp;
	for (std::string& Var : EnvStrings)
	{
		Envp.push_back(Var.data());
	}
	Envp.push_back(nullptr);

	const pid_t Parent = getpid();
	const pid_t Child = fork();
	if (Child < 0)
	{
		UE_LOG(LogWebBrowser, Warning, TEXT("Web pages: cannot start %s (%s)"), *Program, UTF8_TO_TCHAR(strerror(errno)));
		Stop();
		return false;
	}
	if (Child == 0)
	{
		// Only async-signal-safe calls until exec: a group of its own (so that it ends whole), gone
		// with this process, quiet on the terminal.
		setpgid(0, 0);
		prctl(PR_SET_PDEATHSIG, SIGKILL);
		if (getppid() != Parent)
		{
			_exit(127);
		}
		const int Null = open("/dev/null", O_RDWR);
		if (Null >= 0)
		{
			dup2(Null, STDIN_FILENO);
			dup2(Null, STDOUT_FILENO);
			dup2(Null, STDERR_FILENO);
		}
		execve(ProgramPath.c_str(), Argv.data(), Envp.data());
		_exit(127);
	}
	Pid = int32(Child);
	setpgid(Child, Child);
	{
		FRunningBrowsers& Running = FRunningBrowsers::Get();
		std::lock_guard<std::mutex> Lock(Running.Mutex);
		Running.Processes.insert(this);
	}
	UE_LOG(LogWebBrowser, Log, TEXT("Web pages: started %s (process %d, profile %s)"), *Program, Pid, *ProfileDir);
	return true;
}

FString FChromiumProcess::PollDevToolsUrl()
{
	if (ProfileDir.IsEmpty())
	{
		return FString();
	}
	// Two lines: the port, then the browser's path.
	std::ifstream In(ToStd(ProfileDir) + "/DevToolsActivePort");
	std::string PortLine;
	std::string PathLine;
	if (!In || !std::getline(In, PortLine) || !std::getline(In, PathLine))
	{
		return FString();
	}
	char* End = nullptr;
	const long Port = strtol(PortLine.c_str(), &End, 10);
	if (End == PortLine.c_str() || Port <= 0 || Port > 65535 || PathLine.rfind("/devtools/browser/", 0) != 0 || PathLine.size() > 256)
	{
		return FString();
	}
	for (char C : PathLine)
	{
		if (!(isalnum(static_cast<unsigned char>(C)) || C == '/' || C == '-'))
		{
			return FString();
		}
	}
	return FString::Printf(TEXT("ws://127.0.0.1:%ld%s"), Port, UTF8_TO_TCHAR(PathLine.c_str()));
}

bool FChromiumProcess::IsRunning()
{
	if (Pid <= 0)
	{
		return false;
	}
	int Status = 0;
	const pid_t Done = waitpid(pid_t(Pid), &Status, WNOHANG);
	if (Done == pid_t(Pid) || (Done < 0 && errno == ECHILD))
	{
		Pid = -1;
		return false;
	}
	return true;
}

namespace
{
	// Processes still running that belong to the browser: those of its group, and those that left it
	// but name its profile folder (the crash handler starts a session of its own). Killed processes
	// stay zombies until whoever adopted them reaps them, which may take long: those no longer count.
	std::vector<pid_t> LiveBrowserProcesses(pid_t Group, const std::string& Profile)
	{
		std::vector<pid_t> Live;
		std::error_code Ec;
		for (const std::filesystem::directory_entry& Entry : std::filesystem::directory_iterator("/proc", Ec))
		{
			const std::string Name = Entry.path().filename().string();
			if (Name.empty() || Name.find_first_not_of("0123456789") != std::string::npos)
			{
				continue;
			}
			std::ifstream Stat(Entry.path() / "stat");
			std::string Line;
			std::getline(Stat, Line);
			// "pid (command) state ppid pgrp ...": the command may hold spaces and parentheses.
			const size_t Close = Line.rfind(')');
			char State = 0;
			long Parent = 0;
			long ProcessGroup = 0;
			if (Close == std::string::npos || std::sscanf(Line.c_str() + Close + 1, " %c %ld %ld", &State, &Parent, &ProcessGroup) != 3 || State == 'Z' || State == 'X')
			{
				continue;
			}
			bool bOurs = ProcessGroup == long(Group);
			if (!bOurs && !Profile.empty())
			{
				std::ifstream CommandLine(Entry.path() / "cmdline", std::ios::binary);
				const std::string Text((std::istreambuf_iterator<char>(CommandLine)), std::istreambuf_iterator<char>());
				bOurs = Text.find(Profile + "/") != std::string::npos;
			}
			if (bOurs)
			{
				Live.push_back(pid_t(std::stol(Name)));
			}
		}
		return Live;
	}
}

void FChromiumProcess::Stop()
{
	if (Pid > 0)
	{
		FRunningBrowsers& Running = FRunningBrowsers::Get();
		std::lock_guard<std::mutex> Lock(Running.Mutex);
		Running.Processes.erase(this);
	}
	if (Pid > 0)
	{
		const pid_t Group = pid_t(Pid);
		kill(-Group, SIGTERM);
		int Status = 0;
		bool bEnded = false;
		// A short real-time grace (the engine clock may stand still in tests), then the hard way.
		for (int Try = 0; Try < 100 && !bEnded; ++Try)
		{
			const pid_t Done = waitpid(Group, &Status, WNOHANG);
			bEnded = Done == Group || (Done < 0 && errno == ECHILD);
			if (!bEnded)
			{
				std::this_thread::sleep_for(std::chrono::milliseconds(20));
			}
		}
		kill(-Group, SIGKILL);
		if (!bEnded)
		{
			waitpid(Group, &Status, 0);
		}
		// The profile is removed once none of the browser's processes can write into it any more.
		const std::string Profile = ToStd(ProfileDir);
		for (int Try = 0; Try < 250; ++Try)
		{
			const std::vector<pid_t> Live = LiveBrowserProcesses(Group, Profile);
			if (Live.empty())
			{
				break;
			}
			for (pid_t Straggler : Live)
			{
				kill(Straggler, SIGKILL);
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
		}
		Pid = -1;
	}
	if (!ProfileDir.IsEmpty())
	{
		std::error_code Ec;
		// The browser's single-instance socket lives in a folder of its own in the temporary folder,
		// linked from the profile; a killed browser leaves it behind.
		const std::filesystem::path Socket = std::filesystem::read_symlink(std::filesystem::path(ToStd(ProfileDir)) / "SingletonSocket", Ec);
		if (!Ec && Socket.is_absolute() && Socket.parent_path().filename().string().rfind("org.chromium.Chromium.", 0) == 0)
		{
			std::filesystem::remove_all(Socket.parent_path(), Ec);
		}
		std::filesystem::remove_all(std::filesystem::path(ToStd(ProfileDir)), Ec);
		ProfileDir.Reset();
	}
}
