// A second voice client in a process of its own, for tests where two machines share one voice room:
// the program is started with its arguments, the lines it writes are collected as they come, and lines
// written to it are its commands. A process still running when the object goes is ended.
#pragma once

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace VornicTest
{
	class FVoiceMemberProcess
	{
	public:
		FVoiceMemberProcess(const std::string& Program, const std::vector<std::string>& Arguments)
		{
			// A command written after the program ended fails instead of ending the test program.
			std::signal(SIGPIPE, SIG_IGN);
			int Output[2];
			int Input[2];
			if (::pipe(Output) != 0)
			{
				return;
			}
			if (::pipe(Input) != 0)
			{
				::close(Output[0]);
				::close(Output[1]);
				return;
			}
			Pid = ::fork();
			if (Pid == 0)
			{
				::dup2(Output[1], STDOUT_FILENO);
				::dup2(Output[1], STDERR_FILENO);
				::dup2(Input[0], STDIN_FILENO);
				::close(Output[0]);
				::close(Output[1]);
				::close(Input[0]);
				::close(Input[1]);
				std::vector<std::string> Copies;
				Copies.push_back(Program);
				Copies.insert(Copies.end(), Arguments.begin(), Arguments.end());
				std::vector<char*> Argv;
				for (std::string& Argument : Copies)
				{
					Argv.push_back(Argument.data());
				}
				Argv.push_back(nullptr);
				::execv(Program.c_str(), Argv.data());
				::_exit(127);
			}
			::close(Output[1]);
			::close(Input[0]);
			InputFd = Input[1];
			if (Pid < 0)
			{
				::close(Output[0]);
				return;
			}
			Reader = std::thread([this, Fd = Output[0]]() {
				std::string Partial;
				char Buffer[4096];
				for (;;)
				{
					const ssize_t Read = ::read(Fd, Buffer, sizeof(Buffer));
					if (Read <= 0)
					{
						break;
					}
					std::lock_guard<std::mutex> Lock(Mutex);
					Partial.append(Buffer, static_cast<size_t>(Read));
					for (size_t End; (End = Partial.find('\n')) != std::string::npos;)
					{
						Lines.push_back(Partial.substr(0, End));
						Partial.erase(0, End + 1);
					}
					Changed.notify_all();
				}
				::close(Fd);
				std::lock_guard<std::mutex> Lock(Mutex);
				if (!Partial.empty())
				{
					Lines.push_back(Partial);
				}
				bOutputClosed = true;
				Changed.notify_all();
			});
		}

		~FVoiceMemberProcess()
		{
			if (InputFd >= 0)
			{
				::close(InputFd);
			}
			if (Pid > 0 && !bExited)
			{
				::kill(Pid, SIGKILL);
				int Status = 0;
				::waitpid(Pid, &Status, 0);
			}
			if (Reader.joinable())
			{
				Reader.join();
			}
		}

		FVoiceMemberProcess(const FVoiceMemberProcess&) = delete;
		FVoiceMemberProcess& operator=(const FVoiceMemberProcess&) = delete;

		bool IsStarted() const { return Pid > 0; }
		// The process's id (-1 before it started), for a benchmark that reads what it cost.
		pid_t GetPid() const { return Pid; }

		bool Send(const std::string& Command)
		{
			const std::string Line = Command + "\n";
			return InputFd >= 0 && ::write(InputFd, Line.data(), Line.size()) == static_cast<ssize_t>(Line.size());
		}

		// The first line written so far that starts with Prefix, waiting up to Seconds for it; empty
		// when none came (or the program ended first).
		std::string WaitForLine(const std::string& Prefix, double Seconds)
		{
			std::unique_lock<std::mutex> Lock(Mutex);
			std::string Found;
			Changed.wait_for(Lock, std::chrono::duration<double>(Seconds), [&] {
				for (const std::string& Line : Lines)
				{
					if (Line.compare(0, Prefix.size(), Prefix) == 0)
					{
						Found = Line;
						return true;
					}
				}
				return bOutputClosed;
			});
			return Found;
		}

		// Everything written so far, one string (for failure messages).
		std::string Output() const
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			std::string All;
			for (const std::string& Line : Lines)
			{
				All += Line + "\n";
			}
			return All;
		}

		// The exit code once the program ended within Seconds; -1 when it did not (or was killed).
		int WaitForExit(double Seconds)
		{
			const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
			while (Pid > 0 && !bExited)
			{
				int Status = 0;
				const pid_t Done = ::waitpid(Pid, &Status, WNOHANG);
				if (Done == Pid)
				{
					bExited = true;
					ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
					break;
				}
				if (std::chrono::steady_clock::now() > Deadline)
				{
					return -1;
				}
				std::this_thread::sleep_for(std::chrono::milliseconds(20));
			}
			return ExitCode;
		}

	private:
		pid_t Pid = -1;
		int InputFd = -1;
		bool bExited = false;
		int ExitCode = -1;
		std::thread Reader;
		mutable std::mutex Mutex;
		std::condition_variable Changed;
		std::vector<std::string> Lines;
		bool bOutputClosed = false;
	};
}
