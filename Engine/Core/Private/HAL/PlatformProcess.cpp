/*
 * Offers processes, pipes, standard folders, URL opening and shared libraries on top of Linux
 * calls, converting between the caller's UTF-16 text and the system's UTF-8. Most name and folder
 * queries compute their text once, on first use, and hand out a lasting pointer, so later changes
 * to the environment go unseen. A child is started through SpawnProcess and then followed by its
 * pid: PollChild tells whether it has ended and with what code, and CloseProc or a background
 * thread gives it up with ForgetChild. Pipes travel as opaque pointers to heap objects that hold a
 * descriptor, and they must be returned through ClosePipe.
 */
#include "HAL/PlatformProcess.h"

#include "Async/TaskGraphInterfaces.h"
#include "Templates/Function.h"

#include "HAL/PlatformStringUtil.h"
#include "HAL/ProcessSpawn.h"
#include "Files/PosixFileSystem.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace UE::Core::PlatformUtil;

namespace
{
	// The object behind the void pointers of CreatePipe; -1 means no descriptor.
	struct FPipeHandle
	{
		int Fd = -1;
	};

	std::string ToUtf8(const TCHAR* Text)
	{
		return Text ? Utf16ToUtf8(std::u16string_view(Text)) : std::string();
	}

	FString FromUtf8(const std::string& Text)
	{
		const std::u16string Wide = Utf8ToUtf16(Text);
		return FString(int32(Wide.size()), Wide.data());
	}

	std::string WithSlash(std::string Path)
	{
		if (Path.empty() || Path.back() != '/')
		{
			Path.push_back('/');
		}
		return Path;
	}

	std::string HomeDir()
	{
		const char* Home = getenv("HOME");
		// Only an absolute HOME is accepted, since a relative one would change meaning with the
		// working directory. Next comes the account database, then /tmp.
		if (Home != nullptr && Home[0] == '/')
		{
			return Home;
		}
		passwd Pw;
		passwd* Result = nullptr;
		char Buffer[4096];
		if (getpwuid_r(getuid(), &Pw, Buffer, sizeof(Buffer), &Result) == 0 && Result != nullptr && Pw.pw_dir != nullptr)
		{
			// pw_dir points into Buffer, so the text has to be copied into the returned string
			// before Buffer goes away.
			return Pw.pw_dir;
		}
		return "/tmp";
	}

	std::string LoginName()
	{
		passwd Pw;
		passwd* Result = nullptr;
		char Buffer[4096];
		if (getpwuid_r(getuid(), &Pw, Buffer, sizeof(Buffer), &Result) == 0 && Result != nullptr && Pw.pw_name != nullptr)
		{
			return Pw.pw_name;
		}
		const char* User = getenv("USER");
		return User ? User : "";
	}

	std::string ExePath()
	{
		char Buffer[PATH_MAX + 1];
		const ssize_t Len = readlink("/proc/self/exe", Buffer, PATH_MAX);
		// readlink adds no terminator, so the string is built from the returned length. An empty
		// result means the link could not be read.
		return Len > 0 ? std::string(Buffer, size_t(Len)) : std::string();
	}

	// A folder owned by us with mode 0700 (created when missing); false when it exists but is not ours
	// or is a shared one.
	bool EnsurePrivateDir(const std::string& Path)
	{
		return UE::Files::Private::CreatePrivateDirectory(Path, false);
	}

	std::string TempDir()
	{
		// The order is an absolute TMPDIR, a folder under /tmp that carries the user id, a folder
		// in the user's cache, and at last the home folder itself. TMPDIR is taken as given,
		// without the ownership check the two created folders go through.
		const char* Env = getenv("TMPDIR");
		if (Env != nullptr && Env[0] == '/')
		{
			return WithSlash(Env);
		}
		const std::string PerUser = "/tmp/vornic-" + std::to_string(getuid());
		if (EnsurePrivateDir(PerUser))
		{
			return WithSlash(PerUser);
		}
		// /tmp is not usable safely (someone else holds the name): fall back to the user's cache.
		const std::string Cache = HomeDir() + "/.cache";
		// The result is not needed: the folder may well exist already, and any other failure shows
		// when the folder inside it is created.
		mkdir(Cache.c_str(), 0700);
		const std::string Fallback = Cache + "/vornic-tmp";
		return EnsurePrivateDir(Fallback) ? WithSlash(Fallback) : WithSlash(HomeDir());
	}

	std::string SettingsDir()
	{
		const char* Env = getenv("XDG_CONFIG_HOME");
		if (Env != nullptr && Env[0] == '/')
		{
			return WithSlash(Env);
		}
		return WithSlash(HomeDir() + "/.config");
	}

	// Keeps a text for the life of the process so that a pointer to it can be handed out.
	struct FCachedText
	{
		// Instances are function-local statics, which C++ initializes once even when several
		// threads arrive together. Text must not change afterwards, or pointers already handed out
		// would dangle.
		explicit FCachedText(const std::string& Utf8) : Text(Utf8ToUtf16(Utf8)) {}
		const TCHAR* Get() const { return Text.c_str(); }
		std::u16string Text;
	};

	FSpawnOptions MakeOptions(const TCHAR* URL, const TCHAR* Params, const TCHAR* WorkingDirectory)
	{
		FSpawnOptions Options;
		Options.Program = ToUtf8(URL);
		Options.Arguments = SplitArguments(ToUtf8(Params));
		Options.WorkingDirectory = ToUtf8(WorkingDirectory);
		return Options;
	}

	int PipeFd(void* Pipe)
	{
		// Turns a null pipe into -1, which the read and write methods reject.
		return Pipe ? static_cast<FPipeHandle*>(Pipe)->Fd : -1;
	}

	bool WriteAll(int Fd, const uint8* Data, size_t Size, size_t& OutWritten)
	{
		OutWritten = 0;
		while (OutWritten < Size)
		{
			// A write can take part of the data or be interrupted by a signal, so the loop
			// continues from OutWritten and retries on EINTR. On failure OutWritten still tells
			// how many bytes got through.
			const ssize_t N = write(Fd, Data + OutWritten, Size - OutWritten);
			if (N < 0 && errno == EINTR)
			{
				continue;
			}
			if (N <= 0)
			{
				return false;
			}
			OutWritten += size_t(N);
		}
		return true;
	}

	bool IsHttpUrl(const std::string& Url)
	{
		const auto StartsWithNoCase = [&Url](const char* Prefix)
		{
			const size_t Len = std::strlen(Prefix);
			return Url.size() > Len && strncasecmp(Url.c_str(), Prefix, Len) == 0;
		};
		if (!StartsWithNoCase("http://") && !StartsWithNoCase("https://"))
		{
			return false;
		}
		for (unsigned char C : Url)
		{
			// Refuses spaces, control characters and DEL, while bytes of 0x80 and above, as in
			// UTF-8 text, pass. With the required prefix, the URL also cannot start with a dash
			// and be read as an option by the program that receives it.
			if (C < 0x21 || C == 0x7F)
			{
				return false;
			}
		}
		return true;
	}
}

void FPlatformProcess::Sleep(float Seconds)
{
	SleepNoStats(Seconds);
}

void FPlatformProcess::SleepNoStats(float Seconds)
{
	// Written as a negation so that NaN also ends up here, together with zero and negative values.
	if (!(Seconds > 0.0f))
	{
		YieldThread();
		return;
	}
	const double Whole = std::floor(double(Seconds));
	timespec Request;
	Request.tv_sec = time_t(Whole);
	// The fraction becomes nanoseconds: 1.25 seconds gives 1 second and 250000000 nanoseconds.
	Request.tv_nsec = long((double(Seconds) - Whole) * 1e9);
	// When a signal interrupts the sleep, nanosleep stores the time left in Request, so the next
	// round sleeps only for the remainder.
	while (nanosleep(&Request, &Request) != 0 && errno == EINTR)
	{
	}
}

void FPlatformProcess::YieldThread()
{
	sched_yield();
}

uint32 FPlatformProcess::GetCurrentProcessId()
{
	return uint32(getpid());
}

uint32 FPlatformProcess::GetCurrentCoreNumber()
{
	const int Cpu = sched_getcpu();
	return Cpu >= 0 ? uint32(Cpu) : 0u;
}

const TCHAR* FPlatformProcess::ComputerName()
{
	static const FCachedText Name([]
	{
		char Buffer[256] = {};
		// A name that is cut off may come back without a terminator; the zeroed buffer and the
		// size reduced by one guarantee it.
		if (gethostname(Buffer, sizeof(Buffer) - 1) != 0)
		{
			return std::string("localhost");
		}
		return std::string(Buffer);
	}());
	return Name.Get();
}

const TCHAR* FPlatformProcess::UserName(bool bOnlyAlphaNumeric)
{
	static const FCachedText Full(LoginName());
	// Keeps ASCII letters and digits only, so "build-user_2" becomes "builduser2"; a name without
	// any gives an empty text. Both forms are built on the first call, whichever is asked for.
	static const FCachedText AlphaNumeric([]
	{
		std::string Out;
		for (char C : LoginName())
		{
			if ((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9'))
			{
				Out.push_back(C);
			}
		}
		return Out;
	}());
	return bOnlyAlphaNumeric ? AlphaNumeric.Get() : Full.Get();
}

const TCHAR* FPlatformProcess::UserDir()
{
	static const FCachedText Dir([]
	{
		const char* Env = getenv("XDG_DOCUMENTS_DIR");
		if (Env != nullptr && Env[0] == '/')
		{
			return WithSlash(Env);
		}
		return WithSlash(HomeDir() + "/Documents");
	}());
	return Dir.Get();
}

const TCHAR* FPlatformProcess::UserSettingsDir()
{
	static const FCachedText Dir(SettingsDir());
	return Dir.Get();
}

const TCHAR* FPlatformProcess::UserTempDir()
{
	static const FCachedText Dir(TempDir());
	return Dir.Get();
}

const TCHAR* FPlatformProcess::UserHomeDir()
{
	static const FCachedText Dir(WithSlash(HomeDir()));
	return Dir.Get();
}

const TCHAR* FPlatformProcess::ApplicationSettingsDir()
{
	static const FCachedText Dir(SettingsDir() + "Vornic/");
	return Dir.Get();
}

const TCHAR* FPlatformProcess::BaseDir()
{
	static const FCachedText Dir([]
	{
		const std::string Exe = ExePath();
		const size_t Slash = Exe.rfind('/');
		// Keeps the slash: "/opt/app/bin/tool" gives "/opt/app/bin/". If the program's path cannot
		// be read, the current folder is used.
		return Slash == std::string::npos ? std::string("./") : Exe.substr(0, Slash + 1);
	}());
	return Dir.Get();
}

const TCHAR* FPlatformProcess::ExecutablePath()
{
	static const FCachedText Path(ExePath());
	return Path.Get();
}

const TCHAR* FPlatformProcess::ExecutableName(bool bRemoveExtension)
{
	static const FCachedText Name([]
	{
		const std::string Exe = ExePath();
		// Without a slash rfind returns npos, and npos + 1 wraps to 0, which keeps the whole text.
		return Exe.substr(Exe.rfind('/') + 1);
	}());
	static const FCachedText Bare([]
	{
		const std::string Exe = ExePath();
		std::string File = Exe.substr(Exe.rfind('/') + 1);
		const size_t Dot = File.rfind('.');
		// Only the last extension goes, so "a.b.c" becomes "a.b"; a leading dot is part of the
		// name, so ".tool" stays whole.
		return Dot == std::string::npos || Dot == 0 ? File : File.substr(0, Dot);
	}());
	return bRemoveExtension ? Bare.Get() : Name.Get();
}

bool FPlatformProcess::ExecProcess(const TCHAR* URL, const TCHAR* Params, int32* OutReturnCode, FString* OutStdOut,
	FString* OutStdErr, const TCHAR* OptionalWorkingDirectory, bool /*bShouldEndWithParentProcess*/)
{
	if (URL == nullptr || URL[0] == 0)
	{
		return false;
	}
	std::string StdOut, StdErr;
	int32 Code = -1;
	// The outputs are written only after a successful run, so on false the caller's variables are
	// untouched. The program's own exit code does not affect the result; it is passed on through
	// OutReturnCode.
	if (!RunAndCapture(MakeOptions(URL, Params, OptionalWorkingDirectory), Code, StdOut, StdErr))
	{
		return false;
	}
	if (OutReturnCode)
	{
		*OutReturnCode = Code;
	}
	if (OutStdOut)
	{
		*OutStdOut = FromUtf8(StdOut);
	}
	if (OutStdErr)
	{
		*OutStdErr = FromUtf8(StdErr);
	}
	return true;
}

FProcHandle FPlatformProcess::CreateProc(const TCHAR* URL, const TCHAR* Params, bool bLaunchDetached, bool /*bLaunchHidden*/,
	bool /*bLaunchReallyHidden*/, uint32* OutProcessID, int32 PriorityModifier, const TCHAR* OptionalWorkingDirectory,
	void* PipeWriteChild, void* PipeReadChild, void* PipeStdErrChild)
{
	if (OutProcessID)
	{
		*OutProcessID = 0;
	}
	if (URL == nullptr || URL[0] == 0)
	{
		return FProcHandle();
	}
	FSpawnOptions Options = MakeOptions(URL, Params, OptionalWorkingDirectory);
	Options.bNewSession = bLaunchDetached;
	Options.StdoutFd = PipeFd(PipeWriteChild);
	// Without a separate error pipe, the child's error output joins its standard output in the
	// same pipe.
	Options.StderrFd = PipeStdErrChild ? PipeFd(PipeStdErrChild) : PipeFd(PipeWriteChild);
	Options.StdinFd = PipeFd(PipeReadChild);
	int Error = 0;
	const int Pid = SpawnProcess(Options, Error);
	if (Pid <= 0)
	{
		return FProcHandle();
	}
	if (PriorityModifier < 0)
	{
		// Lower priority means a higher nice value: -1 gives 10, and -2 or less gives 19. Zero and
		// positive modifiers leave the priority alone.
		setpriority(PRIO_PROCESS, id_t(Pid), PriorityModifier <= -2 ? 19 : 10);
	}
	if (OutProcessID)
	{
		*OutProcessID = uint32(Pid);
	}
	return FProcHandle(int32(Pid));
}

bool FPlatformProcess::IsProcRunning(FProcHandle& ProcessHandle)
{
	if (!ProcessHandle.IsValid())
	{
		return false;
	}
	int32 Code = 0;
	// PollChild returns true once the child has ended, hence the negation; the false argument asks
	// for the state without waiting, where WaitForProc passes true.
	return !PollChild(ProcessHandle.GetProcessId(), false, Code);
}

void FPlatformProcess::WaitForProc(FProcHandle& ProcessHandle)
{
	if (ProcessHandle.IsValid())
	{
		int32 Code = 0;
		PollChild(ProcessHandle.GetProcessId(), true, Code);
	}
}

bool FPlatformProcess::GetProcReturnCode(FProcHandle& ProcHandle, int32* ReturnCode)
{
	if (!ProcHandle.IsValid())
	{
		return false;
	}
	int32 Code = 0;
	// False while the child still runs, and ReturnCode is then left untouched.
	if (!PollChild(ProcHandle.GetProcessId(), false, Code))
	{
		return false;
	}
	if (ReturnCode)
	{
		*ReturnCode = Code;
	}
	return true;
}

void FPlatformProcess::TerminateProc(FProcHandle& ProcessHandle, bool KillTree)
{
	if (!ProcessHandle.IsValid())
	{
		return;
	}
	const pid_t Pid = pid_t(ProcessHandle.GetProcessId());
	// A negative pid addresses a whole process group. That fits only when the child leads its own
	// group; otherwise just the child gets the signal. SIGTERM is a request that the process may
	// handle or ignore, so use WaitForProc to know that it has ended.
	if (KillTree && getpgid(Pid) == Pid)
	{
		kill(-Pid, SIGTERM);
	}
	kill(Pid, SIGTERM);
}

void FPlatformProcess::CloseProc(FProcHandle& ProcessHandle)
{
	if (ProcessHandle.IsValid())
	{
		// Ends the tracking and sends no signal. The handle is invalid afterwards, so fetch the
		// return code before this call.
		ForgetChild(ProcessHandle.GetProcessId());
	}
	ProcessHandle.Reset();
}

bool FPlatformProcess::IsApplicationRunning(uint32 ProcessId)
{
	// A larger value would turn negative as a pid, and kill would then address a group instead of
	// one process.
	if (ProcessId == 0 || ProcessId > uint32(INT_MAX))
	{
		return false;
	}
	// A child that has ended but is not reaped yet still exists as a zombie: report it as ended.
	int32 Code = 0;
	if (PollChild(int(ProcessId), false, Code))
	{
		return false;
	}
	// Signal 0 delivers nothing and only tests for existence; EPERM means the process exists but
	// belongs to someone else.
	return kill(pid_t(ProcessId), 0) == 0 || errno == EPERM;
}

bool FPlatformProcess::IsApplicationRunning(const TCHAR* ProcName)
{
	std::string Name = ToUtf8(ProcName);
	// Reduces a path to its file name, because only file names are compared below.
	Name = Name.substr(Name.rfind('/') + 1);
	if (Name.empty())
	{
		return false;
	}
	DIR* Proc = opendir("/proc");
	if (Proc == nullptr)
	{
		return false;
	}
	bool bFound = false;
	while (dirent* Entry = readdir(Proc))
	{
		const char* Id = Entry->d_name;
		// Process folders in /proc are named by their number; other entries are skipped.
		if (Id[0] < '0' || Id[0] > '9')
		{
			continue;
		}
		const std::string Exe = std::string("/proc/") + Id + "/exe";
		char Buffer[PATH_MAX + 1];
		const ssize_t Len = readlink(Exe.c_str(), Buffer, PATH_MAX);
		std::string Base;
		if (Len > 0)
		{
			const std::string Path(Buffer, size_t(Len));
			Base = Path.substr(Path.rfind('/') + 1);
		}
		else
		{
			// Processes of other users: their command name (at most 15 characters) is still readable.
			const std::string CommPath = std::string("/proc/") + Id + "/comm";
			const int Fd = open(CommPath.c_str(), O_RDONLY | O_CLOEXEC);
			if (Fd >= 0)
			{
				const ssize_t N = read(Fd, Buffer, 64);
				close(Fd);
				if (N > 0)
				{
					Base.assign(Buffer, size_t(N));
					while (!Base.empty() && Base.back() == '\n')
					{
						Base.pop_back();
					}
				}
			}
			// The command name is cut by the kernel, so the wanted name is cut alike:
			// "a-very-long-server" is compared as "a-very-long-ser". Two programs that share their
			// first 15 characters cannot be told apart here.
			if (Base != Name.substr(0, 15))
			{
				continue;
			}
			bFound = true;
			break;
		}
		if (Base == Name)
		{
			bFound = true;
			break;
		}
	}
	closedir(Proc);
	return bFound;
}

FString FPlatformProcess::GetApplicationName(uint32 ProcessId)
{
	const std::string Exe = "/proc/" + std::to_string(ProcessId) + "/exe";
	char Buffer[PATH_MAX + 1];
	const ssize_t Len = readlink(Exe.c_str(), Buffer, PATH_MAX);
	if (Len <= 0)
	{
		return FString();
	}
	const std::string Path(Buffer, size_t(Len));
	return FromUtf8(Path.substr(Path.rfind('/') + 1));
}

bool FPlatformProcess::CreatePipe(void*& ReadPipe, void*& WritePipe, bool /*bWritePipeLocal*/)
{
	ReadPipe = nullptr;
	WritePipe = nullptr;
	int Fds[2];
	// Close-on-exec, so that only the child the pipe is handed to receives it (as a standard stream).
	if (pipe2(Fds, O_CLOEXEC) != 0)
	{
		return false;
	}
	// The caller owns both objects and gives them back through ClosePipe, each one once; either
	// argument there may be null, so the ends can be closed separately.
	ReadPipe = new FPipeHandle{Fds[0]};
	WritePipe = new FPipeHandle{Fds[1]};
	return true;
}

void FPlatformProcess::ClosePipe(void* ReadPipe, void* WritePipe)
{
	for (void* Pipe : {ReadPipe, WritePipe})
	{
		if (Pipe != nullptr)
		{
			FPipeHandle* Handle = static_cast<FPipeHandle*>(Pipe);
			if (Handle->Fd >= 0)
			{
				close(Handle->Fd);
			}
			delete Handle;
		}
	}
}

bool FPlatformProcess::ReadPipeToArray(void* ReadPipe, TArray<uint8>& Output)
{
	Output = TArray<uint8>();
	const int Fd = PipeFd(ReadPipe);
	if (Fd < 0)
	{
		return false;
	}
	uint8 Buffer[4096];
	while (true)
	{
		pollfd Poll{Fd, POLLIN, 0};
		// A timeout of 0 makes this a check without waiting, so the loop takes what is there now
		// and stops. Without it, read would block once the pipe is empty while a writer still
		// holds it open.
		if (poll(&Poll, 1, 0) <= 0 || (Poll.revents & POLLIN) == 0)
		{
			break;
		}
		const ssize_t N = read(Fd, Buffer, sizeof(Buffer));
		if (N <= 0)
		{
			break;
		}
		for (ssize_t I = 0; I < N; ++I)
		{
			Output.Add(Buffer[I]);
		}
	}
	// False covers an invalid pipe, a closed one and one that merely has no data at the moment, so
	// it does not prove that the writer is done.
	return Output.Num() > 0;
}

FString FPlatformProcess::ReadPipe(void* ReadPipe)
{
	TArray<uint8> Bytes;
	if (!ReadPipeToArray(ReadPipe, Bytes))
	{
		return FString();
	}
	return FromUtf8(std::string(reinterpret_cast<const char*>(Bytes.GetData()), size_t(Bytes.Num())));
}

bool FPlatformProcess::WritePipe(void* WritePipe, const FString& Message, FString* OutWritten)
{
	const int Fd = PipeFd(WritePipe);
	if (Fd < 0 || Message.Len() == 0)
	{
		return false;
	}
	// A newline is appended to the message, and OutWritten includes it when everything was
	// written. The overload for raw bytes adds nothing.
	const std::string Bytes = Utf16ToUtf8(std::u16string_view(*Message, size_t(Message.Len()))) + "\n";
	size_t Written = 0;
	const bool bOk = WriteAll(Fd, reinterpret_cast<const uint8*>(Bytes.data()), Bytes.size(), Written);
	if (OutWritten)
	{
		*OutWritten = FromUtf8(Bytes.substr(0, Written));
	}
	return bOk;
}

bool FPlatformProcess::WritePipe(void* WritePipe, const uint8* Data, const int32 DataLength, int32* OutDataLength)
{
	const int Fd = PipeFd(WritePipe);
	if (Fd < 0 || Data == nullptr || DataLength <= 0)
	{
		return false;
	}
	size_t Written = 0;
	const bool bOk = WriteAll(Fd, Data, size_t(DataLength), Written);
	if (OutDataLength)
	{
		*OutDataLength = int32(Written);
	}
	return bOk;
}

bool FPlatformProcess::CanLaunchURL(const TCHAR* URL)
{
	return URL != nullptr && IsHttpUrl(ToUtf8(URL)) && !FindInPath("xdg-open").empty();
}

namespace
{
	// Starts the desktop's handler for Url; OnExit (when set) gets its exit code from the thread that
	// reaps it. False with the reason when it cannot start.
	bool StartUrlOpener(const std::string& Url, FString& OutError, std::function<void(int32)> OnExit);
}

void FPlatformProcess::LaunchURL(const TCHAR* URL, TUniqueFunction<void(const FString&)> OnFailed)
{
	// The callback can only be moved, while std::function needs a copyable target; the shared
	// pointer lets each copy of Fail refer to the same callback.
	std::shared_ptr<TUniqueFunction<void(const FString&)>> Report = std::make_shared<TUniqueFunction<void(const FString&)>>(MoveTemp(OnFailed));
	const auto Fail = [Report](const FString& Reason) {
		// The exit code arrives on the background thread, so the report is queued for the game
		// thread.
		FGameThreadQueue::Enqueue([Report, Reason] {
			if (*Report)
			{
				(*Report)(Reason);
			}
		});
	};
	const std::string Url = ToUtf8(URL);
	FString Error;
	if (!IsHttpUrl(Url))
	{
		Fail(TEXT("Only http and https URLs can be opened"));
		return;
	}
	if (!StartUrlOpener(Url, Error, [Fail](int32 Code) {
			if (Code != 0)
			{
				Fail(FString::Printf(TEXT("the desktop's handler for web addresses (xdg-open) found no browser to open it (status %d)"), Code));
			}
		}))
	{
		Fail(Error);
	}
}

void FPlatformProcess::LaunchURL(const TCHAR* URL, const TCHAR* Parms, FString* Error)
{
	std::string Url = ToUtf8(URL);
	if (Parms != nullptr && Parms[0] != 0)
	{
		Url += ToUtf8(Parms);
	}
	// Checked after Parms is appended, so the rules apply to the complete address.
	if (!IsHttpUrl(Url))
	{
		if (Error)
		{
			*Error = FString(TEXT("Only http and https URLs can be opened"));
		}
		return;
	}
	FString Failed;
	// No exit callback is given, so Error tells only whether the handler started, not whether it
	// managed to open the address.
	const bool bStarted = StartUrlOpener(Url, Failed, nullptr);
	if (Error)
	{
		*Error = bStarted ? FString() : Failed;
	}
}

namespace
{
bool StartUrlOpener(const std::string& Url, FString& OutError, std::function<void(int32)> OnExit)
{
	FSpawnOptions Options;
	Options.Program = "xdg-open";
	Options.Arguments = {Url};
	Options.bNewSession = true;
	Options.bNullStdin = true;
	int SpawnError = 0;
	const int Pid = SpawnProcess(Options, SpawnError);
	if (Pid <= 0)
	{
		OutError = FString(TEXT("No handler for URLs (xdg-open) could be started"));
		return false;
	}
	// The opener ends quickly (or when the browser it started ends); reap it in the background so
	// that no zombie is left.
	std::thread([Pid, OnExit = MoveTemp(OnExit)]
	{
		int32 Code = 0;
		// Waits for the end, and only then is the child given up and its code reported. The thread
		// is detached, so OnExit must own everything it uses.
		PollChild(Pid, true, Code);
		ForgetChild(Pid);
		if (OnExit)
		{
			OnExit(Code);
		}
	}).detach();
	return true;
}
}

void* FPlatformProcess::GetDllHandle(const TCHAR* Filename)
{
	if (Filename == nullptr || Filename[0] == 0)
	{
		return nullptr;
	}
	// Lazy binding resolves functions on their first call, and local scope keeps the library's
	// symbols from serving libraries loaded later.
	return dlopen(ToUtf8(Filename).c_str(), RTLD_LAZY | RTLD_LOCAL);
}

void FPlatformProcess::FreeDllHandle(void* DllHandle)
{
	if (DllHandle != nullptr)
	{
		dlclose(DllHandle);
	}
}

void* FPlatformProcess::GetDllExport(void* DllHandle, const TCHAR* ProcName)
{
	if (DllHandle == nullptr || ProcName == nullptr)
	{
		return nullptr;
	}
	// Null means the symbol was not found; a caller must cast the pointer to the right type
	// itself.
	return dlsym(DllHandle, ToUtf8(ProcName).c_str());
}
