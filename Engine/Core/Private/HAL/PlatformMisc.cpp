/*
 * Answers questions about the machine and its environment, and carries out the exit and restart of
 * the process. A normal exit is only a request: a code and a flag go into atomics, and nothing
 * stops until a caller acts on the flag. A forced exit flushes output and ends the process on the
 * spot. A restart saves the program and its arguments under a mutex, requests a normal exit, and
 * takes place only when ExecRequestedRestart replaces the process image. The machine queries read
 * kernel files, system calls or CPUID on each call and give a default or empty value when a source
 * is missing.
 */
#include "HAL/PlatformMisc.h"

#include "CoreGlobals.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformStringUtil.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Misc/SecureHash.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif
#include <dirent.h>
#include <fcntl.h>

using namespace UE::Core::PlatformUtil;

namespace
{
	// Pairs with GRequestedExitCode: a normal exit stores the code first and this flag last, with
	// release order, so a thread that sees the flag through an acquire load also sees the code.
	std::atomic<bool> GExitRequested{false};
	std::atomic<uint8> GRequestedExitCode{0};

	std::string ToUtf8(const TCHAR* Text)
	{
		return Text ? Utf16ToUtf8(std::u16string_view(Text)) : std::string();
	}

	FString FromUtf8(const std::string& Text)
	{
		const std::u16string Wide = Utf8ToUtf16(Text);
		return FString(int32(Wide.size()), Wide.data());
	}

	std::string Trim(const std::string& S)
	{
		const size_t Begin = S.find_first_not_of(" \t\r\n");
		if (Begin == std::string::npos)
		{
			return std::string();
		}
		const size_t End = S.find_last_not_of(" \t\r\n");
		// Both ends are inclusive, hence the + 1: for "  a b " Begin is 2 and End is 4, which
		// gives the three characters "a b".
		return S.substr(Begin, End - Begin + 1);
	}

	// First value of "Key : Value" in /proc/cpuinfo.
	std::string CpuInfoValue(const char* Key)
	{
		std::ifstream File("/proc/cpuinfo");
		std::string Line;
		while (std::getline(File, Line))
		{
			const size_t Colon = Line.find(':');
			// The trimmed key must be equal, not just a prefix, so asking for "model" does not
			// return the "model name" line. The value keeps any further colons because only the
			// first one splits the line.
			if (Colon != std::string::npos && Trim(Line.substr(0, Colon)) == Key)
			{
				return Trim(Line.substr(Colon + 1));
			}
		}
		return std::string();
	}

	std::string ReadFirstLine(const char* Path)
	{
		std::ifstream File(Path);
		std::string Line;
		std::getline(File, Line);
		return Trim(Line);
	}

	void WriteStderr(const std::string& Text)
	{
		size_t Done = 0;
		while (Done < Text.size())
		{
			// Writes straight to the descriptor, without stdio buffering, so the text is out
			// before a forced exit or an exec. A write may take only part of the text, so the loop
			// goes on from Done; on an error the rest is dropped.
			const ssize_t N = write(2, Text.data() + Done, Text.size() - Done);
			if (N <= 0)
			{
				break;
			}
			Done += size_t(N);
		}
	}

	// A restart asked for: this process's program and its arguments as it was started (argv[0] first).
	struct FRestartRequest
	{
		// Guards the three fields below, which are set together by RestartApplication and read
		// together by the methods that report or perform the restart.
		std::mutex Mutex;
		bool bRequested = false;
		std::string Program;
		std::vector<std::string> Arguments;
	};

	FRestartRequest& Restart()
	{
		// Built on first use, so it is ready even for a caller that runs during static
		// initialization.
		static FRestartRequest Request;
		return Request;
	}

	// The arguments this process was started with: the kernel keeps them, each ended by a NUL (an
	// empty argument is a lone NUL).
	bool ReadOwnArguments(std::vector<std::string>& Out)
	{
		std::ifstream File("/proc/self/cmdline", std::ios::binary);
		const std::string All((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
		Out.clear();
		for (size_t Start = 0; Start < All.size();)
		{
			// A last argument without its NUL ends at the end of the data. With "prog", NUL, NUL,
			// "x", NUL the starts are 0, 5 and 6, which gives "prog", an empty argument and "x";
			// the next start, 8, equals the size and ends the loop.
			const size_t End = std::min(All.find('\0', Start), All.size());
			Out.push_back(All.substr(Start, End - Start));
			Start = End + 1;
		}
		return !Out.empty();
	}

	// Every descriptor but the standard streams closes when the process image is replaced.
	void CloseOnExecAboveStandardStreams()
	{
		DIR* Folder = opendir("/proc/self/fd");
		if (Folder == nullptr)
		{
			return;
		}
		// The listing has a descriptor of its own, which closedir releases below, so it is left
		// out.
		const int Own = dirfd(Folder);
		while (const dirent* Entry = readdir(Folder))
		{
			char* End = nullptr;
			const long Fd = std::strtol(Entry->d_name, &End, 10);
			// Entries that are not entirely a number, such as "." and "..", are skipped.
			if (End != Entry->d_name && *End == '\0' && Fd > 2 && Fd != Own)
			{
				const int Flags = fcntl(int(Fd), F_GETFD);
				if (Flags >= 0)
				{
					// The descriptors are marked, not closed, so the process can still use them if
					// the exec fails.
					fcntl(int(Fd), F_SETFD, Flags | FD_CLOEXEC);
				}
			}
		}
		closedir(Folder);
	}

	std::string LocaleFromEnvironment()
	{
		for (const char* Name : {"LC_ALL", "LC_MESSAGES", "LANG"})
		{
			const char* Value = getenv(Name);
			if (Value == nullptr || Value[0] == '\0')
			{
				continue;
			}
			std::string Locale(Value);
			// Cuts the encoding and modifier: "de_DE.UTF-8@euro" becomes "de_DE", and "C.UTF-8"
			// becomes "C", which is then passed over like an unset variable so that the next name
			// gets its turn.
			Locale = Locale.substr(0, Locale.find_first_of(".@"));
			if (Locale.empty() || Locale == "C" || Locale == "POSIX")
			{
				continue;
			}
			// Keep only plain locale characters.
			const bool bPlain = std::all_of(Locale.begin(), Locale.end(), [](char C)
			{
				return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_' || C == '-';
			});
			if (bPlain)
			{
				return Locale;
			}
		}
		return "en_US";
	}
}

bool IsEngineExitRequested()
{
	return GExitRequested.load(std::memory_order_acquire);
}

void RequestEngineExit(const TCHAR* ReasonString)
{
	UE_LOG(LogExit, Log, TEXT("Engine exit requested (reason: %s)"), ReasonString ? ReasonString : TEXT(""));
	GExitRequested.store(true, std::memory_order_release);
}

void RequestEngineExit(const FString& ReasonString)
{
	RequestEngineExit(*ReasonString);
}

void ResetEngineExitRequest()
{
	// Clears the flag, the code and the restart mark. The saved program and arguments stay behind,
	// but they are ignored while bRequested is false.
	GExitRequested.store(false, std::memory_order_release);
	GRequestedExitCode.store(0, std::memory_order_release);
	std::lock_guard<std::mutex> Lock(Restart().Mutex);
	Restart().bRequested = false;
}

FString FPlatformMisc::GetEnvironmentVariable(const TCHAR* VariableName)
{
	if (VariableName == nullptr || VariableName[0] == 0)
	{
		return FString();
	}
	const char* Value = getenv(ToUtf8(VariableName).c_str());
	// An unset variable and an empty one look the same to the caller, which fits
	// SetEnvironmentVar, where an empty value removes the variable.
	return Value ? FromUtf8(Value) : FString();
}

void FPlatformMisc::SetEnvironmentVar(const TCHAR* VariableName, const TCHAR* Value)
{
	const std::string Name = ToUtf8(VariableName);
	// A name cannot contain '=', since that sign separates name and value in the environment; such
	// a name, like an empty or null one, is ignored.
	if (Name.empty() || Name.find('=') != std::string::npos)
	{
		return;
	}
	if (Value == nullptr || Value[0] == 0)
	{
		unsetenv(Name.c_str());
	}
	else
	{
		setenv(Name.c_str(), ToUtf8(Value).c_str(), 1);
	}
}

void FPlatformMisc::RequestExit(bool Force, const TCHAR* CallSite)
{
	RequestExitWithStatus(Force, 0, CallSite);
}

void FPlatformMisc::RequestExitWithStatus(bool Force, uint8 ReturnCode, const TCHAR* CallSite)
{
	// Stored before either path below, so the code is in place by the time the exit flag can be
	// seen.
	GRequestedExitCode.store(ReturnCode, std::memory_order_release);
	if (Force)
	{
		WriteStderr("Immediate exit requested" + (CallSite ? " at " + ToUtf8(CallSite) : std::string()) + "\n");
		// Log lines written so far reach their files; nothing else of the shutdown runs.
		FOutputDeviceRedirector::Get()->Flush();
		// _Exit runs no atexit handlers or static destructors and need not flush stdio, so
		// buffered output has to be pushed out first.
		std::fflush(nullptr);
		std::_Exit(ReturnCode);
	}
	RequestEngineExit(CallSite ? CallSite : TEXT("RequestExit"));
}

uint8 FPlatformMisc::GetRequestedExitCode()
{
	return GRequestedExitCode.load(std::memory_order_acquire);
}

bool FPlatformMisc::CanRestartApplication()
{
	std::vector<std::string> Arguments;
	// Checks the same two conditions that RestartApplication needs, without recording anything.
	return FPlatformProcess::ExecutablePath()[0] != 0 && ReadOwnArguments(Arguments);
}

bool FPlatformMisc::RestartApplication()
{
	const std::string Program = ToUtf8(FPlatformProcess::ExecutablePath());
	std::vector<std::string> Arguments;
	if (Program.empty() || !ReadOwnArguments(Arguments))
	{
		UE_LOG(LogExit, Warning, TEXT("A restart was asked for, but this process cannot read its own program and arguments"));
		return false;
	}
	{
		// The lock ends with this block, and the request is complete before the exit is asked for;
		// code that reacts to the exit flag therefore finds the program and arguments already
		// saved.
		std::lock_guard<std::mutex> Lock(Restart().Mutex);
		Restart().bRequested = true;
		Restart().Program = Program;
		Restart().Arguments = std::move(Arguments);
	}
	RequestExitWithStatus(false, 0, TEXT("Restart"));
	return true;
}

bool FPlatformMisc::GetRequestedRestart(FString& OutProgram, TArray<FString>& OutArguments)
{
	std::lock_guard<std::mutex> Lock(Restart().Mutex);
	OutProgram.Reset();
	OutArguments.Reset();
	if (!Restart().bRequested)
	{
		return false;
	}
	OutProgram = FromUtf8(Restart().Program);
	// Starts at 1 because argument 0 is the name the process was started under, and the program is
	// returned separately. Both outputs are emptied even when the result is false.
	for (size_t Index = 1; Index < Restart().Arguments.size(); ++Index)
	{
		OutArguments.Add(FromUtf8(Restart().Arguments[Index]));
	}
	return true;
}

// Returns true when no restart was asked for and false when the exec failed; on success it does
// not return, because the new image takes over the process. A failure also clears the request, so
// a second call returns true.
bool FPlatformMisc::ExecRequestedRestart()
{
	std::string Program;
	std::vector<std::string> Arguments;
	{
		std::lock_guard<std::mutex> Lock(Restart().Mutex);
		if (!Restart().bRequested)
		{
			return true;
		}
		// Copied so that the lock is not held during the flush and the exec.
		Program = Restart().Program;
		Arguments = Restart().Arguments;
	}
	// Data still in this process's buffers would be lost with the old image.
	FOutputDeviceRedirector::Get()->Flush();
	std::fflush(nullptr);
	CloseOnExecAboveStandardStreams();
	std::vector<char*> Argv;
	for (std::string& Argument : Arguments)
	{
		// The pointers refer into Arguments, which must stay unchanged until the exec; the list
		// itself must end with a null pointer.
		Argv.push_back(Argument.data());
	}
	Argv.push_back(nullptr);
	execv(Program.c_str(), Argv.data());
	// The file at the program's path is gone (replaced or removed while it ran): the image this
	// process runs is still reachable through the kernel.
	execv("/proc/self/exe", Argv.data());
	// Saved at once, since building the message could change errno.
	const int Error = errno;
	WriteStderr("The restart could not run " + Program + ": " + std::strerror(Error) + "\n");
	std::lock_guard<std::mutex> Lock(Restart().Mutex);
	Restart().bRequested = false;
	return false;
}

FString FPlatformMisc::GetCPUBrand()
{
#if defined(__x86_64__) || defined(__i386__)
	unsigned int Regs[12] = {};
	// The first call returns the highest extended leaf in Regs[0], which shows whether the three
	// brand leaves exist. Each of those fills four registers of 4 bytes, so leaf index 1 lands in
	// Regs[4] to Regs[7], and 3 * 16 = 48 bytes make up the text. Brand has one byte more for the
	// terminator.
	if (__get_cpuid(0x80000000u, &Regs[0], &Regs[1], &Regs[2], &Regs[3]) && Regs[0] >= 0x80000004u)
	{
		for (unsigned int Leaf = 0; Leaf < 3; ++Leaf)
		{
			__get_cpuid(0x80000002u + Leaf, &Regs[Leaf * 4 + 0], &Regs[Leaf * 4 + 1], &Regs[Leaf * 4 + 2], &Regs[Leaf * 4 + 3]);
		}
		char Brand[49] = {};
		std::memcpy(Brand, Regs, 48);
		const std::string Text = Trim(Brand);
		if (!Text.empty())
		{
			return FromUtf8(Text);
		}
	}
#endif
	std::string Text = CpuInfoValue("model name");
	if (Text.empty())
	{
		Text = CpuInfoValue("Model");
	}
	return FromUtf8(Text.empty() ? std::string("Unknown") : Text);
}

FString FPlatformMisc::GetCPUVendor()
{
#if defined(__x86_64__) || defined(__i386__)
	unsigned int Eax = 0, Ebx = 0, Ecx = 0, Edx = 0;
	if (__get_cpuid(0, &Eax, &Ebx, &Ecx, &Edx))
	{
		char Vendor[13] = {};
		// CPUID leaf 0 spreads the 12 characters over EBX, EDX and ECX in that order, not in the
		// order of the parameters.
		std::memcpy(Vendor + 0, &Ebx, 4);
		std::memcpy(Vendor + 4, &Edx, 4);
		std::memcpy(Vendor + 8, &Ecx, 4);
		return FromUtf8(Vendor);
	}
#endif
	const std::string Text = CpuInfoValue("vendor_id");
	return FromUtf8(Text.empty() ? std::string("Unknown") : Text);
}

FString FPlatformMisc::GetCPUChipset()
{
	std::string Text = CpuInfoValue("Hardware");
	if (Text.empty())
	{
		Text = ReadFirstLine("/sys/devices/virtual/dmi/id/board_name");
	}
	return FromUtf8(Text.empty() ? std::string("Unknown") : Text);
}

int32 FPlatformMisc::NumberOfCoresIncludingHyperthreads()
{
	cpu_set_t Set;
	CPU_ZERO(&Set);
	// Counts the processors this thread may run on, so a process pinned to 4 of 16 gets 4. When
	// the call fails, the hardware count is used, and as that may be 0 for unknown, the result is
	// at least 1.
	if (sched_getaffinity(0, sizeof(Set), &Set) == 0)
	{
		const int Count = CPU_COUNT(&Set);
		if (Count > 0)
		{
			return Count;
		}
	}
	const unsigned int Hw = std::thread::hardware_concurrency();
	return Hw > 0 ? int32(Hw) : 1;
}

int32 FPlatformMisc::NumberOfCores()
{
	cpu_set_t Set;
	CPU_ZERO(&Set);
	if (sched_getaffinity(0, sizeof(Set), &Set) != 0)
	{
		return NumberOfCoresIncludingHyperthreads();
	}
	// Distinct (package, core) pairs among the processors we may run on.
	std::set<std::pair<std::string, std::string>> Cores;
	for (int Cpu = 0; Cpu < CPU_SETSIZE; ++Cpu)
	{
		if (!CPU_ISSET(Cpu, &Set))
		{
			continue;
		}
		const std::string Base = "/sys/devices/system/cpu/cpu" + std::to_string(Cpu) + "/topology/";
		const std::string Package = ReadFirstLine((Base + "physical_package_id").c_str());
		const std::string Core = ReadFirstLine((Base + "core_id").c_str());
		if (Core.empty())
		{
			return NumberOfCoresIncludingHyperthreads();
		}
		// Core ids repeat between packages, so both parts are needed. Four processors with the
		// pairs (0,0), (0,1), (0,0), (0,1) count as 2 cores. One allowed processor without a
		// readable core id makes the whole answer fall back to the logical count.
		Cores.emplace(Package, Core);
	}
	return Cores.empty() ? NumberOfCoresIncludingHyperthreads() : int32(Cores.size());
}

int32 FPlatformMisc::NumberOfWorkerThreadsToSpawn()
{
	// 8 logical processors give 6 workers; 2 would give 0 and are raised to 1.
	return std::max(NumberOfCoresIncludingHyperthreads() - 2, 1);
}

FString FPlatformMisc::GetDefaultLocale()
{
	return FromUtf8(LocaleFromEnvironment());
}

FString FPlatformMisc::GetDefaultLanguage()
{
	std::string Locale = LocaleFromEnvironment();
	// Turns the locale form into a language tag, for example "pt_BR" into "pt-BR".
	std::replace(Locale.begin(), Locale.end(), '_', '-');
	return FromUtf8(Locale);
}

FString FPlatformMisc::GetOSVersion()
{
	utsname Info;
	return uname(&Info) == 0 ? FromUtf8(Info.release) : FString();
}

void FPlatformMisc::GetOSVersions(FString& OutOSVersionLabel, FString& OutOSSubVersionLabel)
{
	std::string Label = "Linux";
	std::ifstream File("/etc/os-release");
	std::string Line;
	while (std::getline(File, Line))
	{
		// rfind with position 0 is a prefix test; 12 is the length of that prefix. Quotes are
		// removed only as a matching pair, and an empty value keeps the label "Linux".
		if (Line.rfind("PRETTY_NAME=", 0) == 0)
		{
			std::string Value = Line.substr(12);
			if (Value.size() >= 2 && (Value.front() == '"' || Value.front() == '\'') && Value.back() == Value.front())
			{
				Value = Value.substr(1, Value.size() - 2);
			}
			if (!Value.empty())
			{
				Label = Value;
			}
			break;
		}
	}
	OutOSVersionLabel = FromUtf8(Label);
	OutOSSubVersionLabel = GetOSVersion();
}

FGuid FPlatformMisc::GetMachineId()
{
	for (const char* Path : {"/etc/machine-id", "/var/lib/dbus/machine-id"})
	{
		const std::string Id = ReadFirstLine(Path);
		FGuid Guid;
		// A file that is missing or does not hold exactly 32 hex digits is passed over for the
		// next one; if neither fits, the caller gets a default FGuid.
		if (Id.size() == 32 && FGuid::ParseExact(FromUtf8(Id), EGuidFormats::Digits, Guid))
		{
			return Guid;
		}
	}
	return FGuid();
}

FString FPlatformMisc::GetLoginId()
{
	// Derived from the machine id, so all accounts on one machine get the same text.
	return GetMachineId().ToString(EGuidFormats::DigitsLower);
}

TArray<uint8> FPlatformMisc::GetMacAddress()
{
	TArray<uint8> Result;
	ifaddrs* List = nullptr;
	if (getifaddrs(&List) != 0)
	{
		return Result;
	}
	// Sorted by interface name, so the choice does not depend on the order in which the system
	// lists them: "eth0" wins over "wlan0".
	std::map<std::string, std::vector<uint8>> Candidates;
	for (ifaddrs* It = List; It != nullptr; It = It->ifa_next)
	{
		if (It->ifa_addr == nullptr || It->ifa_addr->sa_family != AF_PACKET || (It->ifa_flags & IFF_LOOPBACK) != 0)
		{
			continue;
		}
		const sockaddr_ll* Link = reinterpret_cast<const sockaddr_ll*>(It->ifa_addr);
		// The reported length is capped at the size of the address array to keep the copy inside
		// it.
		const size_t Length = std::min<size_t>(Link->sll_halen, sizeof(Link->sll_addr));
		std::vector<uint8> Bytes(Link->sll_addr, Link->sll_addr + Length);
		const bool bAllZero = std::all_of(Bytes.begin(), Bytes.end(), [](uint8 B) { return B == 0; });
		if (!Bytes.empty() && !bAllZero && It->ifa_name != nullptr)
		{
			Candidates.emplace(It->ifa_name, std::move(Bytes));
		}
	}
	// The addresses were copied into Candidates, so the list can go before one is picked.
	freeifaddrs(List);
	if (!Candidates.empty())
	{
		for (uint8 Byte : Candidates.begin()->second)
		{
			Result.Add(Byte);
		}
	}
	return Result;
}

FString FPlatformMisc::GetMacAddressString()
{
	const TArray<uint8> Bytes = GetMacAddress();
	std::string Text;
	char Buf[3];
	for (int32 I = 0; I < Bytes.Num(); ++I)
	{
		// Two digits and the terminator fill Buf exactly; the padding turns byte 10 into "0a".
		std::snprintf(Buf, sizeof(Buf), "%02x", Bytes.GetData()[I]);
		Text += Buf;
	}
	return FromUtf8(Text);
}

FString FPlatformMisc::GetHashedMacAddressString()
{
	return FMD5::HashAnsiString(*GetMacAddressString());
}

void FPlatformMisc::LowLevelOutputDebugString(const TCHAR* Message)
{
	WriteStderr(ToUtf8(Message));
}

bool FPlatformMisc::IsDebuggerPresent()
{
	std::ifstream File("/proc/self/status");
	std::string Line;
	while (std::getline(File, Line))
	{
		if (Line.rfind("TracerPid:", 0) == 0)
		{
			// The kernel gives the pid of the tracing process here, or 0 for none; 10 is the
			// length of the prefix, and atoi skips the blank after it. The file is read on each
			// call, so a debugger attached later is noticed.
			return std::atoi(Line.c_str() + 10) != 0;
		}
	}
	return false;
}
