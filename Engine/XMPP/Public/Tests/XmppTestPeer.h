// An XMPP client for tests in a process of its own (Tests/Fixtures/Xmpp/xmpp_peer.py, on Debian's
// slixmpp): commands go to it as JSON lines, what it receives comes back as JSON lines, kept in
// order. It plays the web service's account, lobby hosts and members against FXmppTestServer.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace VornicXmppTests
{
	// Forks a Python child joined to this object by two pipes: one carries commands to its
	// standard input, the other brings its standard output back. A reader thread cuts that output
	// into lines and appends them to a shared list under the mutex, while the test's thread
	// searches the list by polling. Nothing is removed from the list, so a wait also finds lines
	// that came before it began.
	class FXmppTestPeer
	{
	public:
		static bool IsAvailable() { return access("/usr/bin/python3", X_OK) == 0 && access("/usr/lib/python3/dist-packages/slixmpp", F_OK) == 0; }

		// Starts the peer as Jid (user@localhost) and waits until it is online; IsReady tells.
		FXmppTestPeer(const std::string& Script, const std::string& Jid, const std::string& Password, int Port, const std::string& CAFile)
		{
			int ToChild[2];
			int FromChild[2];
			if (pipe(ToChild) != 0 || pipe(FromChild) != 0)
			{
				// Pid and both descriptors are still -1 here, so Send and the destructor have
				// nothing to act on and IsReady stays false.
				return;
			}
			const pid_t Parent = getpid();
			Pid = fork();
			if (Pid == 0)
			{
				prctl(PR_SET_PDEATHSIG, SIGKILL);
				// The parent may die between fork and prctl, in which case no signal would come; a
				// changed parent id reveals that.
				if (getppid() != Parent)
				{
					_exit(127);
				}
				dup2(ToChild[0], 0);
				dup2(FromChild[1], 1);
				// If the child kept this write end, its own standard input would never reach end
				// of file.
				close(ToChild[1]);
				close(FromChild[0]);
				const std::string PortText = std::to_string(Port);
				execl("/usr/bin/python3", "python3", Script.c_str(), "--jid", Jid.c_str(), "--password", Password.c_str(), "--port", PortText.c_str(), "--ca",
					CAFile.c_str(), static_cast<char*>(nullptr));
				_exit(127);
			}
			close(ToChild[0]);
			// With this copy open, read in ReadLines would never return 0 and the destructor's
			// join would hang.
			close(FromChild[1]);
			Input = ToChild[1];
			Output = FromChild[0];
			Reader = std::thread([this] { ReadLines(); });
			bReady = WaitFor([](const std::string& Line) { return Line.find("\"ready\"") != std::string::npos; }, 20.0);
		}
		~FXmppTestPeer()
		{
			if (Input >= 0)
			{
				Send("{\"op\": \"quit\"}");
				close(Input);
			}
			if (Pid > 0)
			{
				const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
				int Status = 0;
				while (waitpid(Pid, &Status, WNOHANG) == 0)
				{
					if (std::chrono::steady_clock::now() > Deadline)
					{
						kill(Pid, SIGKILL);
						waitpid(Pid, &Status, 0);
						break;
					}
					std::this_thread::sleep_for(std::chrono::milliseconds(20));
				}
			}
			if (Reader.joinable())
			{
				// The reader ends at end of file, which the child's exit brings about, so the join
				// follows the reaping and Output is closed only after it.
				Reader.join();
			}
			if (Output >= 0)
			{
				close(Output);
			}
		}
		FXmppTestPeer(const FXmppTestPeer&) = delete;
		FXmppTestPeer& operator=(const FXmppTestPeer&) = delete;

		bool IsReady() const { return bReady; }

		void Send(const std::string& JsonLine)
		{
			const std::string Line = JsonLine + "\n";
			if (Input >= 0 && write(Input, Line.data(), Line.size()) < 0)
			{
				return;
			}
		}

		// Waits (real time; the peer is another process) until an event line satisfies Match.
		bool WaitFor(const std::function<bool(const std::string&)>& Match, double Seconds = 10.0, const std::function<void()>& Pump = nullptr)
		{
			const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
			size_t Seen = 0;
			while (std::chrono::steady_clock::now() < Deadline)
			{
				{
					// Match runs with the mutex held, so it must not call Events or WaitFor; Pump
					// runs after the release.
					std::lock_guard<std::mutex> Guard(Mutex);
					for (; Seen < Lines.size(); ++Seen)
					{
						if (Match(Lines[Seen]))
						{
							return true;
						}
					}
				}
				if (Pump)
				{
					Pump();
				}
				std::this_thread::sleep_for(std::chrono::milliseconds(3));
			}
			return false;
		}

		std::vector<std::string> Events() const
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			return Lines;
		}

	private:
		void ReadLines()
		{
			std::string Pending;
			char Buffer[4096];
			for (;;)
			{
				const ssize_t Read = read(Output, Buffer, sizeof(Buffer));
				if (Read <= 0)
				{
					return;
				}
				Pending.append(Buffer, static_cast<size_t>(Read));
				size_t End = 0;
				// One read may end mid-line: after "A\nB" the list gains "A" and "B" stays in
				// Pending until its newline arrives.
				while ((End = Pending.find('\n')) != std::string::npos)
				{
					std::lock_guard<std::mutex> Guard(Mutex);
					Lines.push_back(Pending.substr(0, End));
					Pending.erase(0, End + 1);
				}
			}
		}

		pid_t Pid = -1;
		int Input = -1;
		int Output = -1;
		bool bReady = false;
		std::thread Reader;
		mutable std::mutex Mutex;
		std::vector<std::string> Lines;
	};
}
