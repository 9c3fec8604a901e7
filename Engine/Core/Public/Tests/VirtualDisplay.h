// For tests that need an X display: a virtual X server (Xvfb) on a free display number, made the
// process's DISPLAY for the life of the object, then stopped and DISPLAY restored.
#pragma once

#include "Containers/UnrealString.h"

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace VornicTests
{
	// A virtual X server on a free display, for the life of the test.
	class FVirtualDisplay
	{
	public:
		// A screen of 1024 x 768 unless another size is asked for.
		bool Start(FString& OutError, int Width = 1024, int Height = 768)
		{
			const std::string Screen = std::to_string(Width) + "x" + std::to_string(Height) + "x24";
			int Pipe[2];
			if (pipe(Pipe) != 0)
			{
				OutError = TEXT("no pipe");
				return false;
			}
			const pid_t Parent = getpid();
			Pid = fork();
			if (Pid == 0)
			{
				// The server ends with the test's process, however that ends: one left behind would
				// keep the test runner waiting on the output it inherited.
				prctl(PR_SET_PDEATHSIG, SIGTERM);
				if (getppid() != Parent)
				{
					_exit(1);
				}
				close(Pipe[0]);
				const std::string Fd = std::to_string(Pipe[1]);
				execlp("Xvfb", "Xvfb", "-displayfd", Fd.c_str(), "-screen", "0", Screen.c_str(), "-nolisten", "tcp", "-noreset", nullptr);
				_exit(127);
			}
			close(Pipe[1]);
			// Xvfb writes the display number it took once it is ready.
			std::string Number;
			pollfd Wait{Pipe[0], POLLIN, 0};
			while (poll(&Wait, 1, 20000) > 0)
			{
				char C = 0;
				if (read(Pipe[0], &C, 1) != 1 || C == '\n')
				{
					break;
				}
				Number += C;
			}
			close(Pipe[0]);
			if (Number.empty())
			{
				OutError = TEXT("Xvfb did not start (is the xvfb package installed? scripts/install-deps adds it)");
				Stop();
				return false;
			}
			Previous = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
			setenv("DISPLAY", (":" + Number).c_str(), 1);
			return true;
		}
		void Stop()
		{
			if (Pid > 0)
			{
				kill(Pid, SIGTERM);
				waitpid(Pid, nullptr, 0);
				Pid = -1;
				if (Previous.empty())
				{
					unsetenv("DISPLAY");
				}
				else
				{
					setenv("DISPLAY", Previous.c_str(), 1);
				}
			}
		}
		~FVirtualDisplay() { Stop(); }

	private:
		pid_t Pid = -1;
		std::string Previous;
	};
}
