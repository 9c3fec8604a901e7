// One viewer process for tests across processes, with folders of its own (home, saved state with
// its settings files, temporary files) under a private test folder. Its output, the log, is
// collected as it comes; with console input, lines written to it run as console commands.
#pragma once

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace VornicIntegration
{
	namespace fs = std::filesystem;
	using Clock = std::chrono::steady_clock;

	// A private folder for the test, removed with everything in it.
	struct FTestFolder
	{
		fs::path Path;
		explicit FTestFolder(const char* Prefix = "vornic-integration")
		{
			std::string Pattern = (fs::temp_directory_path() / (std::string(Prefix) + "-XXXXXX")).string();
			Path = mkdtemp(Pattern.data()) ? fs::path(Pattern) : fs::path();
		}
		~FTestFolder()
		{
			std::error_code Ignored;
			fs::remove_all(Path, Ignored);
		}
	};

	struct FViewerOptions
	{
		// Settings files written before the start: "Game" -> saved/Config/Linux/Game.ini text.
		std::map<std::string, std::string> Settings;
		// Environment variables set for the process only.
		std::map<std::string, std::string> Environment;
		// Standard input is a pipe the test writes commands to (the viewer needs -ConsoleStdin).
		bool bConsoleInput = false;
		// Guided tours marked seen before the start, as after a user's earlier runs ("Portal",
		// "Portal.Item", ...): a tour dims the whole window and takes every click until it ends, so a
		// test that clicks what a tour can cover marks that tour seen.
		std::vector<std::string> SeenTours;
	};

	class FViewerProcess
	{
	public:
		FViewerProcess(const fs::path& Root, const std::vector<std::string>& Arguments, const FViewerOptions& Options = FViewerOptions())
		{
			fs::create_directories(Root / "home");
			fs::create_directories(Root / "tmp");
			if (!Options.SeenTours.empty())
			{
				const fs::path Data = Root / "home" / ".local" / "share" / "Vornic" / "Vornic VR Viewer" / "data";
				fs::create_directories(Data);
				std::ofstream Seen(Data / "tours.txt");
				for (const std::string& Tour : Options.SeenTours)
				{
					Seen << Tour << '\n';
				}
			}
			fs::create_directories(Root / "saved" / "Config" / "Linux");
			for (const auto& [Name, Text] : Options.Settings)
			{
				std::ofstream(Root / "saved" / "Config" / "Linux" / (Name + ".ini")) << Text;
			}
			if (Options.bConsoleInput)
			{
				// A write after the viewer ended fails instead of ending the test program.
				std::signal(SIGPIPE, SIG_IGN);
			}
			int Pipe[2];
			int Input[2] = {-1, -1};
			if (::pipe(Pipe) != 0 || (Options.bConsoleInput && ::pipe(Input) != 0))
			{
				return;
			}
			Pid = ::fork();
			if (Pid == 0)
			{
				::dup2(Pipe[1], STDOUT_FILENO);
				::dup2(Pipe[1], STDERR_FILENO);
				::close(Pipe[0]);
				::close(Pipe[1]);
				if (Input[0] >= 0)
				{
					::dup2(Input[0], STDIN_FILENO);
					::close(Input[0]);
					::close(Input[1]);
				}
				::setenv("HOME", (Root / "home").c_str(), 1);
				::setenv("VORNIC_SAVED_DIR", (Root / "saved").c_str(), 1);
				::setenv("TMPDIR", (Root / "tmp").c_str(), 1);
				for (const auto& [Name, Value] : Options.Environment)
				{
					::setenv(Name.c_str(), Value.c_str(), 1);
				}
				std::vector<char*> Argv;
				std::string Program = VORNIC_VIEWER_EXE;
				Argv.push_back(Program.data());
				std::vector<std::string> Copies = Arguments;
				for (std::string& Argument : Copies)
				{
					Argv.push_back(Argument.data());
				}
				Argv.push_back(nullptr);
				::execv(Program.c_str(), Argv.data());
				::_exit(127);
			}
			::close(Pipe[1]);
			if (Input[0] >= 0)
			{
				::close(Input[0]);
				InputFd = Input[1];
			}
			Reader = std::thread([this, Fd = Pipe[0]]() {
				char Buffer[4096];
				for (;;)
				{
					const ssize_t Read = ::read(Fd, Buffer, sizeof(Buffer));
					if (Read <= 0)
					{
						break;
					}
					std::lock_guard<std::mutex> Lock(Mutex);
					Text.append(Buffer, size_t(Read));
					Changed.notify_all();
				}
				::close(Fd);
				std::lock_guard<std::mutex> Lock(Mutex);
				bEnded = true;
				Changed.notify_all();
			});
		}

		~FViewerProcess()
		{
			if (InputFd >= 0)
			{
				::close(InputFd);
			}
			if (Pid > 0)
			{
				::kill(Pid, SIGKILL);
				::waitpid(Pid, nullptr, 0);
			}
			if (Reader.joinable())
			{
				Reader.join();
			}
		}

		FViewerProcess(const FViewerProcess&) = delete;
		FViewerProcess& operator=(const FViewerProcess&) = delete;

		bool Started() const { return Pid > 0; }

		std::string Output() const
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			return Text;
		}

		// Writes one console command line (console input only); false when it could not be written.
		bool Send(const std::string& Command)
		{
			const std::string Line = Command + "\n";
			return InputFd >= 0 && ::write(InputFd, Line.data(), Line.size()) == ssize_t(Line.size());
		}

		// Waits until the output holds Wanted, after After when given (true), or the process ended or
		// the time ran out.
		bool WaitFor(const std::string& Wanted, int Seconds, const std::string& After = std::string())
		{
			std::unique_lock<std::mutex> Lock(Mutex);
			auto Holds = [&] {
				const size_t From = After.empty() ? 0 : Text.find(After);
				return From != std::string::npos && Text.find(Wanted, From) != std::string::npos;
			};
			Changed.wait_until(Lock, Clock::now() + std::chrono::seconds(Seconds), [&] { return Holds() || bEnded; });
			return Holds();
		}

		// Output from the given length on (what came after an earlier Output()).
		std::string OutputSince(size_t Length) const
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			return Length < Text.size() ? Text.substr(Length) : std::string();
		}

		// Sends the command every half second until a line written after it holds Wanted; the
		// line found, empty when the time ran out. For state a command reports once a
		// change has travelled from another process.
		std::string PollFor(const std::string& Command, const std::string& Wanted, int Seconds)
		{
			const auto Deadline = Clock::now() + std::chrono::seconds(Seconds);
			while (Clock::now() < Deadline)
			{
				const size_t Before = Output().size();
				Send(Command);
				std::this_thread::sleep_for(std::chrono::milliseconds(500));
				const std::string Since = OutputSince(Before);
				const size_t At = Since.find(Wanted);
				if (At != std::string::npos)
				{
					const size_t Start = Since.rfind('\n', At);
					const size_t End = Since.find('\n', At);
					return Since.substr(Start == std::string::npos ? 0 : Start + 1, End == std::string::npos ? std::string::npos : End - Start - 1);
				}
				std::lock_guard<std::mutex> Lock(Mutex);
				if (bEnded)
				{
					break;
				}
			}
			return std::string();
		}

		// Asks the process to end (SIGTERM).
		void Terminate()
		{
			if (Pid > 0)
			{
				::kill(Pid, SIGTERM);
			}
		}

		// The exit code once the process ended by itself, -1 when it had to be killed.
		int WaitForExit(int Seconds)
		{
			const auto Deadline = Clock::now() + std::chrono::seconds(Seconds);
			{
				std::unique_lock<std::mutex> Lock(Mutex);
				Changed.wait_until(Lock, Deadline, [&] { return bEnded; });
			}
			// The output ends as the process exits; it is reaped a moment later.
			int Status = 0;
			while (::waitpid(Pid, &Status, WNOHANG) != Pid)
			{
				if (Clock::now() > Deadline)
				{
					return -1;
				}
				std::this_thread::sleep_for(std::chrono::milliseconds(10));
			}
			Pid = -1;
			return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
		}

	private:
		pid_t Pid = -1;
		int InputFd = -1;
		std::thread Reader;
		mutable std::mutex Mutex;
		std::condition_variable Changed;
		std::string Text;
		bool bEnded = false;
	};

	inline size_t Count(const std::string& Text, const std::string& Part)
	{
		size_t Found = 0;
		for (size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + Part.size()))
		{
			++Found;
		}
		return Found;
	}

	// The line of a report (a Members, Room, Node or View line) holding Wanted in the text, empty when none does.
	inline std::string LineWith(const std::string& Text, const std::string& Wanted)
	{
		const size_t At = Text.rfind(Wanted);
		if (At == std::string::npos)
		{
			return std::string();
		}
		const size_t Start = Text.rfind('\n', At);
		const size_t End = Text.find('\n', At);
		return Text.substr(Start == std::string::npos ? 0 : Start + 1, End == std::string::npos ? std::string::npos : End - Start - 1);
	}
}
