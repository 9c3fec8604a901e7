// A viewer process for the launch tests that takes console commands on its standard input: a
// private home and temporary folder (its data and settings never land in the caller's home), its
// output dropped, its log in a file of the build tree.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace LaunchTests
{
	inline std::string ReadWholeFile(const std::string& Path)
	{
		std::ifstream In(Path);
		std::stringstream Buffer;
		Buffer << In.rdbuf();
		return Buffer.str();
	}

	struct FViewerOnStdin
	{
		std::string LogPath;
		std::string Home;
		pid_t Pid = -1;
		// The write end of the viewer's standard input; -1 once closed.
		int Input = -1;

		// Starts the viewer with -ConsoleStdin -Unattended, the arguments and its log; LogName
		// names the log file. bLeakCheck false turns the address sanitizer's leak check off in it.
		// GCC 12 warns falsely (-Warray-bounds, -Wstringop-overflow) about the strings joined here once their
		// copies are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
		bool Start(const std::string& LogName, const std::vector<std::string>& Args, bool bLeakCheck = true)
		{
			LogPath = std::string(VORNIC_BINARY_DIR) + "/" + LogName + "-" + std::to_string(getpid()) + ".log";
			std::remove(LogPath.c_str());
			Home = (std::filesystem::temp_directory_path() / "vornic-launch-XXXXXX").string();
			if (mkdtemp(Home.data()) == nullptr)
			{
				return false;
			}
			std::vector<std::string> Argv = {VORNIC_VIEWER_EXE, "-ConsoleStdin", "-Unattended"};
			Argv.insert(Argv.end(), Args.begin(), Args.end());
			Argv.push_back("-abslog=" + LogPath);
			const char* Sanitizer = ::getenv("ASAN_OPTIONS");
			const std::string NoLeakCheck = std::string(Sanitizer ? Sanitizer : "") + ":detect_leaks=0";
			int Pipe[2];
			if (::pipe(Pipe) != 0)
			{
				return false;
			}
			Pid = ::fork();
			if (Pid < 0)
			{
				return false;
			}
			if (Pid == 0)
			{
				::dup2(Pipe[0], STDIN_FILENO);
				::close(Pipe[0]);
				::close(Pipe[1]);
				const int Null = ::open("/dev/null", O_WRONLY);
				::dup2(Null, STDOUT_FILENO);
				::dup2(Null, STDERR_FILENO);
				::setenv("HOME", Home.c_str(), 1);
				::setenv("TMPDIR", Home.c_str(), 1);
				if (!bLeakCheck)
				{
					::setenv("ASAN_OPTIONS", NoLeakCheck.c_str(), 1);
				}
				std::vector<char*> Raw;
				for (std::string& Arg : Argv)
				{
					Raw.push_back(Arg.data());
				}
				Raw.push_back(nullptr);
				::execv(VORNIC_VIEWER_EXE, Raw.data());
				::_exit(127);
			}
			::close(Pipe[0]);
			Input = Pipe[1];
			return true;
		}
#pragma GCC diagnostic pop

		std::string Log() const { return ReadWholeFile(LogPath); }

		// Waits up to a minute for the log to hold Wanted.
		bool WaitForLog(const std::string& Wanted) const
		{
			for (int Step = 0; Step < 600; ++Step)
			{
				if (Log().find(Wanted) != std::string::npos)
				{
					return true;
				}
				::usleep(100 * 1000);
			}
			return false;
		}

		bool Send(const std::string& Line) const
		{
			const std::string Text = Line + "\n";
			return ::write(Input, Text.data(), Text.size()) == ssize_t(Text.size());
		}

		// Waits up to a minute for the viewer to end; false (and Status untouched) when it did not.
		bool WaitForExit(int& Status)
		{
			for (int Step = 0; Step < 600; ++Step)
			{
				const pid_t Reaped = ::waitpid(Pid, &Status, WNOHANG);
				if (Reaped == Pid)
				{
					Pid = -1;
					return true;
				}
				::usleep(100 * 1000);
			}
			return false;
		}

		~FViewerOnStdin()
		{
			if (Pid > 0)
			{
				::kill(Pid, SIGKILL);
				::waitpid(Pid, nullptr, 0);
			}
			if (Input >= 0)
			{
				::close(Input);
			}
			std::error_code Ignored;
			if (!Home.empty())
			{
				std::filesystem::remove_all(Home, Ignored);
			}
			if (!LogPath.empty())
			{
				std::remove(LogPath.c_str());
			}
		}
	};
}
