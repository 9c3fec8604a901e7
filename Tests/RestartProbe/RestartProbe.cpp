// A program that restarts itself once through the platform layer, as the viewer does when asked.
// Each run prints one line: "run <n> pid <pid> kept <fd> open <fds> args <arguments>", the open
// descriptors above the standard streams and the arguments each followed by '|'. The first run
// leaves a file open without close-on-exec (the "kept" one), asks for the restart and runs it;
// the second run ends with 0.
#include "HAL/PlatformMisc.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{
	std::string OpenDescriptors()
	{
		std::string Out;
		DIR* Folder = opendir("/proc/self/fd");
		if (Folder == nullptr)
		{
			return "?";
		}
		const int Own = dirfd(Folder);
		while (const dirent* Entry = readdir(Folder))
		{
			const int Fd = std::atoi(Entry->d_name);
			if (Fd > 2 && Fd != Own)
			{
				Out += std::to_string(Fd) + "|";
			}
		}
		closedir(Folder);
		return Out;
	}
}

int main(int ArgC, char* ArgV[])
{
	const bool bFirst = std::getenv("VORNIC_RESTART_PROBE_RUN") == nullptr;
	const int Kept = bFirst ? ::open("/dev/null", O_RDONLY) : -1;
	std::string Arguments;
	for (int Index = 1; Index < ArgC; ++Index)
	{
		Arguments += std::string(ArgV[Index]) + "|";
	}
	std::printf("run %d pid %d kept %d open %s args %s\n", bFirst ? 1 : 2, int(::getpid()), Kept, OpenDescriptors().c_str(), Arguments.c_str());
	std::fflush(stdout);
	if (!bFirst)
	{
		return 0;
	}
	::setenv("VORNIC_RESTART_PROBE_RUN", "2", 1);
	if (!FPlatformMisc::RestartApplication() || !IsEngineExitRequested())
	{
		return 2;
	}
	FPlatformMisc::ExecRequestedRestart();
	return 3;
}
