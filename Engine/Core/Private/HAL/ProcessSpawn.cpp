#include "HAL/ProcessSpawn.h"

#include "Misc/LimitSetting.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace UE::Core::PlatformUtil
{
	namespace
	{
		struct FChildState
		{
			bool bEnded = false;
			int32 Code = 0;
		};

		// Both are left alive at exit: a background reaper (a URL opener's) may still be waiting for
		// its child while the process's statics are destroyed.
		std::mutex& ChildMutex()
		{
			static std::mutex* Mutex = new std::mutex;
			return *Mutex;
		}

		std::map<int, FChildState>& Children()
		{
			static auto* Map = new std::map<int, FChildState>;
			return *Map;
		}

		int32 CodeFromStatus(int Status)
		{
			if (WIFEXITED(Status))
			{
				return int32(WEXITSTATUS(Status));
			}
			if (WIFSIGNALED(Status))
			{
				return 128 + int32(WTERMSIG(Status));
			}
			return -1;
		}

		// Output kept per stream (Engine.ini [Core.System] MaxProgramOutputBytes); a child that writes
		// more is still drained, the rest is dropped.
		const TLimitSetting<int64> ProgramOutputMaxBytes(TEXT("Core.System"), TEXT("MaxProgramOutputBytes"), int64(64) * 1024 * 1024, 0);

		void ReadAvailable(int Fd, std::string& Out, bool& bOpen, size_t MaxBytes)
		{
			char Buffer[4096];
			const ssize_t Got = read(Fd, Buffer, sizeof(Buffer));
			if (Got > 0)
			{
				const size_t Room = MaxBytes - std::min(Out.size(), MaxBytes);
				Out.append(Buffer, std::min(size_t(Got), Room));
			}
			else if (Got == 0 || (errno != EINTR && errno != EAGAIN))
			{
				bOpen = false;
			}
		}
	}

	std::vector<std::string> SplitArguments(std::string_view Params)
	{
		std::vector<std::string> Words;
		std::string Current;
		bool bInWord = false;
		size_t I = 0;
		while (I < Params.size())
		{
			const char C = Params[I];
			if (C == ' ' || C == '\t' || C == '\n' || C == '\r')
			{
				if (bInWord)
				{
					Words.push_back(Current);
					Current.clear();
					bInWord = false;
				}
				++I;
				continue;
			}
			bInWord = true;
			if (C == '\\')
			{
				if (I + 1 < Params.size())
				{
					Current.push_back(Params[I + 1]);
					I += 2;
				}
				else
				{
					Current.push_back(C);
					++I;
				}
			}
			else if (C == '\'')
			{
				const size_t End = Params.find('\'', I + 1);
				if (End == std::string_view::npos)
				{
					// An unterminated quote runs to the end of the text.
					Current.append(Params.substr(I + 1));
					I = Params.size();
				}
				else
				{
					Current.append(Params.substr(I + 1, End - I - 1));
					I = End + 1;
				}
			}
			else if (C == '"')
			{
				++I;
				while (I < Params.size() && Params[I] != '"')
				{
					if (Params[I] == '\\' && I + 1 < Params.size() &&
						(Params[I + 1] == '"' || Params[I + 1] == '\\' || Params[I + 1] == '$' || Params[I + 1] == '`'))
					{
						Current.push_back(Params[I + 1]);
						I += 2;
					}
					else
					{
						Current.push_back(Params[I]);
						++I;
					}
				}
				++I; // closing quote (or the end)
			}
			else
			{
				Current.push_back(C);
				++I;
			}
		}
		if (bInWord)
		{
			Words.push_back(Current);
		}
		return Words;
	}

	std::string FindInPath(const std::string& Program)
	{
		if (Program.empty())
		{
			return std::string();
		}
		if (Program.find('/') != std::string::npos)
		{
			if (access(Program.c_str(), X_OK) != 0)
			{
				return std::string();
			}
			// Made absolute, so that a working directory given to the child does not change which
			// program runs.
			if (Program.front() != '/')
			{
				char Cwd[4096];
				if (getcwd(Cwd, sizeof(Cwd)) == nullptr)
				{
					return std::string();
				}
				std::string Absolute(Cwd);
				Absolute.append(1, '/').append(Program);
				return Absolute;
			}
			return Program;
		}
		const char* Path = getenv("PATH");
		std::string_view Dirs = Path ? Path : "/usr/local/bin:/usr/bin:/bin";
		while (true)
		{
			const size_t Colon = Dirs.find(':');
			// An empty entry means the current directory.
			const std::string Dir = Colon == 0 || Dirs.empty() ? std::string(1, '.') : std::string(Dirs.substr(0, Colon));
			std::string Candidate;
			Candidate.reserve(Dir.size() + 1 + Program.size());
			Candidate.append(Dir).append(1, '/').append(Program);
			struct stat St;
			if (stat(Candidate.c_str(), &St) == 0 && S_ISREG(St.st_mode) && access(Candidate.c_str(), X_OK) == 0)
			{
				return Candidate;
			}
			if (Colon == std::string_view::npos)
			{
				break;
			}
			Dirs.remove_prefix(Colon + 1);
		}
		return std::string();
	}

	int SpawnProcess(const FSpawnOptions& Options, int& OutError)
	{
		OutError = 0;
		const std::string Resolved = FindInPath(Options.Program);
		if (Resolved.empty())
		{
			OutError = ENOENT;
			return -1;
		}

		std::vector<char*> Argv;
		Argv.push_back(const_cast<char*>(Options.Program.c_str()));
		for (const std::string& Arg : Options.Arguments)
		{
			Argv.push_back(const_cast<char*>(Arg.c_str()));
		}
		Argv.push_back(nullptr);

		posix_spawn_file_actions_t Actions;
		posix_spawnattr_t Attr;
		posix_spawn_file_actions_init(&Actions);
		posix_spawnattr_init(&Attr);

		if (Options.StdinFd >= 0)
		{
			posix_spawn_file_actions_adddup2(&Actions, Options.StdinFd, 0);
		}
		else if (Options.bNullStdin)
		{
			posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
		}
		if (Options.StdoutFd >= 0)
		{
			posix_spawn_file_actions_adddup2(&Actions, Options.StdoutFd, 1);
		}
		if (Options.StderrFd >= 0)
		{
			posix_spawn_file_actions_adddup2(&Actions, Options.StderrFd, 2);
		}
		if (!Options.WorkingDirectory.empty())
		{
			posix_spawn_file_actions_addchdir_np(&Actions, Options.WorkingDirectory.c_str());
		}

		// The child starts with no blocked signals and default handlers for the ones we may ignore.
		sigset_t Empty;
		sigemptyset(&Empty);
		sigset_t Defaults;
		sigemptyset(&Defaults);
		sigaddset(&Defaults, SIGPIPE);
		sigaddset(&Defaults, SIGINT);
		sigaddset(&Defaults, SIGTERM);
		sigaddset(&Defaults, SIGCHLD);
		posix_spawnattr_setsigmask(&Attr, &Empty);
		posix_spawnattr_setsigdefault(&Attr, &Defaults);
		short Flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
		if (Options.bNewSession)
		{
			Flags |= POSIX_SPAWN_SETSID;
		}
		posix_spawnattr_setflags(&Attr, Flags);

		pid_t Pid = -1;
		const int Result = posix_spawn(&Pid, Resolved.c_str(), &Actions, &Attr, Argv.data(), environ);
		posix_spawn_file_actions_destroy(&Actions);
		posix_spawnattr_destroy(&Attr);
		if (Result != 0)
		{
			OutError = Result;
			return -1;
		}
		{
			std::lock_guard<std::mutex> Lock(ChildMutex());
			Children()[int(Pid)] = FChildState();
		}
		return int(Pid);
	}

	bool PollChild(int Pid, bool bBlock, int32& OutCode)
	{
		if (Pid <= 0)
		{
			return false;
		}
		{
			// Only children started here are waited for, so that no other part of the process loses
			// the exit status of a child of its own.
			std::lock_guard<std::mutex> Lock(ChildMutex());
			auto It = Children().find(Pid);
			if (It == Children().end())
			{
				return false;
			}
			if (It->second.bEnded)
			{
				OutCode = It->second.Code;
				return true;
			}
		}
		int Status = 0;
		pid_t Got;
		do
		{
			Got = waitpid(pid_t(Pid), &Status, bBlock ? 0 : WNOHANG);
		} while (Got < 0 && errno == EINTR);
		if (Got == pid_t(Pid))
		{
			const int32 Code = CodeFromStatus(Status);
			std::lock_guard<std::mutex> Lock(ChildMutex());
			FChildState& State = Children()[Pid];
			State.bEnded = true;
			State.Code = Code;
			OutCode = Code;
			return true;
		}
		if (Got < 0 && errno == ECHILD)
		{
			// Reaped elsewhere (or SIGCHLD is ignored): the child is gone and its code is unknown.
			std::lock_guard<std::mutex> Lock(ChildMutex());
			auto It = Children().find(Pid);
			if (It != Children().end())
			{
				if (!It->second.bEnded)
				{
					It->second.bEnded = true;
					It->second.Code = -1;
				}
				OutCode = It->second.Code;
				return true;
			}
		}
		return false;
	}

	void ForgetChild(int Pid)
	{
		int32 Code = 0;
		PollChild(Pid, false, Code);
		std::lock_guard<std::mutex> Lock(ChildMutex());
		Children().erase(Pid);
	}

	bool RunAndCapture(const FSpawnOptions& InOptions, int32& OutCode, std::string& OutStdOut, std::string& OutStdErr)
	{
		int OutPipe[2] = {-1, -1};
		int ErrPipe[2] = {-1, -1};
		if (pipe2(OutPipe, O_CLOEXEC) != 0)
		{
			return false;
		}
		if (pipe2(ErrPipe, O_CLOEXEC) != 0)
		{
			close(OutPipe[0]);
			close(OutPipe[1]);
			return false;
		}
		FSpawnOptions Options = InOptions;
		Options.StdoutFd = OutPipe[1];
		Options.StderrFd = ErrPipe[1];
		if (Options.StdinFd < 0)
		{
			Options.bNullStdin = true;
		}
		int Error = 0;
		const int Pid = SpawnProcess(Options, Error);
		close(OutPipe[1]);
		close(ErrPipe[1]);
		if (Pid < 0)
		{
			close(OutPipe[0]);
			close(ErrPipe[0]);
			return false;
		}

		const size_t MaxBytes = size_t(ProgramOutputMaxBytes.Get());
		bool bOutOpen = true;
		bool bErrOpen = true;
		bool bExited = false;
		int32 Code = -1;
		while (bOutOpen || bErrOpen)
		{
			pollfd Fds[2];
			nfds_t Count = 0;
			if (bOutOpen)
			{
				Fds[Count++] = pollfd{OutPipe[0], POLLIN, 0};
			}
			if (bErrOpen)
			{
				Fds[Count++] = pollfd{ErrPipe[0], POLLIN, 0};
			}
			const int Ready = poll(Fds, Count, bExited ? 0 : 100);
			if (Ready < 0 && errno != EINTR)
			{
				break;
			}
			if (Ready > 0)
			{
				for (nfds_t I = 0; I < Count; ++I)
				{
					if (Fds[I].revents & (POLLIN | POLLHUP | POLLERR))
					{
						if (Fds[I].fd == OutPipe[0])
						{
							ReadAvailable(OutPipe[0], OutStdOut, bOutOpen, MaxBytes);
						}
						else
						{
							ReadAvailable(ErrPipe[0], OutStdErr, bErrOpen, MaxBytes);
						}
					}
				}
				continue;
			}
			// Nothing to read: once the child has ended and its output is drained, stop even when a
			// grandchild still holds the pipes open.
			if (bExited)
			{
				break;
			}
			bExited = PollChild(Pid, false, Code);
		}
		close(OutPipe[0]);
		close(ErrPipe[0]);
		if (!bExited)
		{
			PollChild(Pid, true, Code);
		}
		ForgetChild(Pid);
		OutCode = Code;
		return true;
	}
}
