// A dedicated server and a viewer that joins it: two processes of the viewer executable talking over
// the TCP net driver on 127.0.0.1, the server watched by a local health-check watcher.
#include "HealthCheckPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
	using Clock = std::chrono::steady_clock;

	// A private folder for the test, removed with everything in it.
	struct FTestFolder
	{
		fs::path Path;
		FTestFolder()
		{
			std::string Pattern = (fs::temp_directory_path() / "vornic-dedicated-XXXXXX").string();
			Path = mkdtemp(Pattern.data()) ? fs::path(Pattern) : fs::path();
		}
		~FTestFolder()
		{
			std::error_code Ignored;
			fs::remove_all(Path, Ignored);
		}
	};

	// One viewer process with folders of its own (home, saved state, temporary files). Its output,
	// the log, is collected as it comes.
	class FViewerProcess
	{
	public:
		FViewerProcess(const fs::path& Root, const std::vector<std::string>& Arguments, const std::string& GameIni = std::string())
		{
			fs::create_directories(Root / "home");
			fs::create_directories(Root / "tmp");
			fs::create_directories(Root / "saved" / "Config" / "Linux");
			if (!GameIni.empty())
			{
				std::ofstream(Root / "saved" / "Config" / "Linux" / "Game.ini") << GameIni;
			}
			int Pipe[2];
			if (::pipe(Pipe) != 0)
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
				::setenv("HOME", (Root / "home").c_str(), 1);
				::setenv("VORNIC_SAVED_DIR", (Root / "saved").c_str(), 1);
				::setenv("TMPDIR", (Root / "tmp").c_str(), 1);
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

		bool Started() const { return Pid > 0; }

		std::string Output() const
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			return Text;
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
		std::thread Reader;
		mutable std::mutex Mutex;
		std::condition_variable Changed;
		std::string Text;
		bool bEnded = false;
	};

	size_t Count(const std::string& Text, const std::string& Part)
	{
		size_t Found = 0;
		for (size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + Part.size()))
		{
			++Found;
		}
		return Found;
	}
}

TEST(DedicatedServer, AViewerJoinsOverTcpAndTheWatcherStopsTheServer)
{
	FTestFolder Folder;
	ASSERT_FALSE(Folder.Path.empty());
	VornicTest::FHealthCheckPeer Watcher;
	// The engine's usual switch on the normal executable; the system picks a free port.
	FViewerProcess Server(Folder.Path / "server", {"/Game/Maps/BasicLevel?bindaddr=127.0.0.1", "-server", "-port=0", "-Unattended"},
		"[/Script/VornicRIZiziri.VornicViewerGameMode]\nHealthCheckPort=" + std::to_string(Watcher.Port()) + "\n");
	ASSERT_TRUE(Server.Started());
	ASSERT_TRUE(Server.WaitFor("IpNetDriver listening on 127.0.0.1:", 60)) << Server.Output();
	std::smatch Match;
	const std::string Started = Server.Output();
	ASSERT_TRUE(std::regex_search(Started, Match, std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)"))) << Started;
	const std::string Address = "127.0.0.1:" + Match[1].str();
	EXPECT_NE(Started.find("Running as a dedicated server"), std::string::npos) << Started;

	// Only a dedicated server reports to the watcher.
	const auto Deadline = Clock::now() + std::chrono::seconds(30);
	while (!Watcher.IsConnected() && Clock::now() < Deadline)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	ASSERT_TRUE(Watcher.IsConnected()) << Server.Output();
	// No player of its own: nobody has been placed in its world before a viewer joins.
	EXPECT_EQ(Server.Output().find("FindPlayerStart"), std::string::npos) << Server.Output();

	FViewerProcess Client(Folder.Path / "client", {Address, "-Unattended", "-nullrhi"});
	ASSERT_TRUE(Client.Started());
	ASSERT_TRUE(Server.WaitFor("Join succeeded", 60)) << Server.Output() << "\n----\n" << Client.Output();
	ASSERT_TRUE(Client.WaitFor("LoadMap: " + Address + "//Game/Maps/BasicLevel", 60)) << Client.Output();
	EXPECT_EQ(Count(Server.Output(), "Join succeeded"), 1u) << Server.Output();

	// The watcher's command ends the server normally; the viewer sees it go and returns to its portal.
	Watcher.Send("Shutdown");
	EXPECT_EQ(Server.WaitForExit(60), 0) << Server.Output();
	EXPECT_TRUE(Client.WaitFor("LoadMap: /Game/Maps/ZudeRuruDizuz", 60, "ConnectionLost")) << Client.Output();
}
