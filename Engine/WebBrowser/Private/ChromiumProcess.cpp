#include "ChromiumProcess.h"

#include "HAL/PlatformProcess.h"
#include "WebBrowserLog.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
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
		execv(ProgramPath.c_str(), Argv.data());
		_exit(127);
	}
	Pid = int32(Child);
	setpgid(Child, Child);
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

void FChromiumProcess::Stop()
{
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
		Pid = -1;
	}
	if (!ProfileDir.IsEmpty())
	{
		std::error_code Ec;
		std::filesystem::remove_all(std::filesystem::path(ToStd(ProfileDir)), Ec);
		ProfileDir.Reset();
	}
}
