// A local XMPP server for tests: prosody on a free loopback port with a temporary configuration,
// data folder and self-signed certificate for the domain "localhost" (rooms on
// "conference.localhost"). Options add a shared roster (listed users see each other's presence),
// offline storage (messages to a user who is away arrive with a delay stamp at login) and rooms
// that show occupants' real addresses. Tests skip themselves when prosody is not installed.
#pragma once

#include "Containers/Ticker.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <sstream>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace VornicXmppTests
{
	// Ticks the core ticker (which pumps the chat connections and delivers their events) until Done
	// holds; false when the time ran out first.
	template <typename FDone>
	bool PumpUntil(FDone Done, double Seconds = 10.0)
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
		while (!Done())
		{
			if (std::chrono::steady_clock::now() > Deadline)
			{
				return false;
			}
			FTSTicker::GetCoreTicker().Tick(0.01f);
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		}
		return true;
	}

	class FXmppTestServer
	{
	public:
		static bool IsAvailable()
		{
			return access("/usr/bin/prosody", X_OK) == 0 && access("/usr/bin/prosodyctl", X_OK) == 0 && access("/usr/bin/openssl", X_OK) == 0;
		}

		struct FOptions
		{
			// Users ("alice") put in one roster group: each one is the others' contact.
			std::vector<std::string> SharedRoster;
			bool bOfflineMessages = false;
			bool bRoomsShowRealJids = false;
			// Further domains served beside "localhost" (users there are other accounts of the
			// same names).
			std::vector<std::string> ExtraDomains;
		};

		FXmppTestServer() = default;
		FXmppTestServer(const FXmppTestServer&) = delete;
		FXmppTestServer& operator=(const FXmppTestServer&) = delete;
		~FXmppTestServer() { Stop(); }

		// Starts the server; false (with Error set) when it does not come up.
		bool Start() { return Start(FOptions()); }
		bool Start(const FOptions& Options)
		{
			char Template[] = "/tmp/vornic-xmpp-XXXXXX";
			if (mkdtemp(Template) == nullptr)
			{
				Error = "mkdtemp failed";
				return false;
			}
			Dir = Template;
			std::filesystem::create_directories(Dir + "/data");
			std::filesystem::create_directories(Dir + "/certs");
			Port = FreePort();
			std::string Names = "subjectAltName=DNS:localhost,DNS:conference.localhost";
			for (const std::string& Domain : Options.ExtraDomains)
			{
				Names += ",DNS:" + Domain;
			}
			if (Run({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", Dir + "/certs/localhost.key", "-out",
					Dir + "/certs/localhost.crt", "-days", "2", "-subj", "/CN=localhost", "-addext", Names}) != 0)
			{
				Error = "openssl failed";
				return false;
			}
			std::string Modules = "\"roster\"; \"saslauth\"; \"tls\"; \"disco\"; \"ping\"";
			if (!Options.SharedRoster.empty())
			{
				std::ofstream Groups(Dir + "/groups.txt");
				Groups << "[Team]\n";
				for (const std::string& User : Options.SharedRoster)
				{
					Groups << User << "@localhost\n";
				}
				Modules += "; \"groups\"";
			}
			if (Options.bOfflineMessages)
			{
				Modules += "; \"offline\"";
			}
			WriteConfig(Options, Modules);

			// Another test process may take the free port first: a server that cannot listen ends,
			// and is started again on another port.
			for (int Attempt = 0; Attempt < 3; ++Attempt)
			{
				if (Attempt > 0)
				{
					Port = FreePort();
					WriteConfig(Options, Modules);
				}
				std::vector<std::string> Args = {"/usr/bin/prosody", "--config", ConfigPath(), "-F"};
				Pid = Spawn(Args, Dir + "/stdout.log");
				if (Pid <= 0)
				{
					Error = "cannot start prosody";
					return false;
				}
				// A bound for a server that never listens; on a machine loaded by a whole test run
				// prosody's start alone took more than 15 s.
				const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
				// Another program that took the port between its choice and prosody's start answers on it
				// too (prosody then runs on without listening): only prosody's own listener counts, and a
				// port another holds for long is given up for another.
				auto OthersSince = std::chrono::steady_clock::time_point();
				bool bTaken = false;
				while (std::chrono::steady_clock::now() < Deadline)
				{
					int Status = 0;
					if (waitpid(Pid, &Status, WNOHANG) == Pid)
					{
						Pid = -1;
						break;
					}
					if (IsListening())
					{
						if (ListensItself() && access((Dir + "/prosody.pid").c_str(), F_OK) == 0)
						{
							return true;
						}
						const auto Now = std::chrono::steady_clock::now();
						if (OthersSince == std::chrono::steady_clock::time_point())
						{
							OthersSince = Now;
						}
						else if (Now - OthersSince > std::chrono::seconds(5))
						{
							bTaken = true;
							break;
						}
					}
					std::this_thread::sleep_for(std::chrono::milliseconds(50));
				}
				if (bTaken)
				{
					StopProcess();
					continue;
				}
				if (Pid > 0)
				{
					break;
				}
			}
			Error = "prosody did not listen";
			return false;
		}

		// Adds an account on the domain "localhost" (or another domain the server serves).
		bool Register(const std::string& User, const std::string& Password, const std::string& Domain = "localhost")
		{
			return Run({"/usr/bin/prosodyctl", "--config", ConfigPath(), "register", User, Domain, Password}) == 0;
		}

		// A started server with an account "<user>-pw" for each user, or null when prosody is missing or
		// does not come up (the caller owns the server; suites keep one for all their tests).
		static FXmppTestServer* StartWithUsers(std::initializer_list<const char*> Users)
		{
			FXmppTestServer* Server = new FXmppTestServer();
			bool bUp = Server->Start();
			for (const char* User : Users)
			{
				bUp = bUp && Server->Register(User, std::string(User) + "-pw");
			}
			if (!bUp)
			{
				delete Server;
				return nullptr;
			}
			return Server;
		}

		void Stop()
		{
			StopProcess();
			if (!Dir.empty())
			{
				std::error_code Ignored;
				std::filesystem::remove_all(Dir, Ignored);
				Dir.clear();
			}
		}

		// Freezes the server (connections stay open, nothing is answered) and lets it go on.
		void Pause() { if (Pid > 0) kill(Pid, SIGSTOP); }
		void Resume() { if (Pid > 0) kill(Pid, SIGCONT); }

		int GetPort() const { return Port; }
		std::string GetCertificate() const { return Dir + "/certs/localhost.crt"; }
		const std::string& GetError() const { return Error; }

	private:
		void StopProcess()
		{
			if (Pid > 0)
			{
				kill(Pid, SIGCONT);
				kill(Pid, SIGTERM);
				int Status = 0;
				const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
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
				Pid = -1;
			}
		}

		std::string ConfigPath() const { return Dir + "/prosody.cfg.lua"; }

		void WriteConfig(const FOptions& Options, const std::string& Modules) const
		{
			std::ofstream Config(ConfigPath());
			Config << "run_as_root = true\n"
				   << "pidfile = \"" << Dir << "/prosody.pid\"\n"
				   << "data_path = \"" << Dir << "/data\"\n"
				   << "certificates = \"" << Dir << "/certs\"\n"
				   << "modules_enabled = { " << Modules << " }\n"
				   << "modules_disabled = { \"s2s\"" << (Options.bOfflineMessages ? "" : "; \"offline\"") << " }\n"
				   << (Options.SharedRoster.empty() ? std::string() : "groups_file = \"" + Dir + "/groups.txt\"\n")
				   << "c2s_ports = { " << Port << " }\n"
				   << "c2s_interfaces = { \"127.0.0.1\" }\n"
				   << "s2s_ports = { }\ncomponent_ports = { }\nhttp_ports = { }\nhttps_ports = { }\n"
				   << "authentication = \"internal_hashed\"\nstorage = \"internal\"\n"
				   << "log = { error = \"" << Dir << "/prosody.log\" }\n"
				   << "c2s_require_encryption = true\n"
				   << "ssl = { certificate = \"" << Dir << "/certs/localhost.crt\"; key = \"" << Dir << "/certs/localhost.key\" }\n"
				   << "VirtualHost \"localhost\"\n";
			for (const std::string& Domain : Options.ExtraDomains)
			{
				Config << "VirtualHost \"" << Domain << "\"\n";
			}
			Config << "Component \"conference.localhost\" \"muc\"\n"
				   << "muc_room_locking = false\n"
				   << (Options.bRoomsShowRealJids ? "muc_room_default_public_jids = true\n" : "");
			Config.close();
		}

		static int FreePort()
		{
			const int Fd = socket(AF_INET, SOCK_STREAM, 0);
			sockaddr_in Address{};
			Address.sin_family = AF_INET;
			Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
			Address.sin_port = 0;
			socklen_t Length = sizeof(Address);
			bind(Fd, reinterpret_cast<sockaddr*>(&Address), sizeof(Address));
			getsockname(Fd, reinterpret_cast<sockaddr*>(&Address), &Length);
			const int Result = ntohs(Address.sin_port);
			close(Fd);
			return Result;
		}

		bool IsListening() const
		{
			const int Fd = socket(AF_INET, SOCK_STREAM, 0);
			sockaddr_in Address{};
			Address.sin_family = AF_INET;
			Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
			Address.sin_port = htons(static_cast<uint16_t>(Port));
			const bool bOk = connect(Fd, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) == 0;
			close(Fd);
			return bOk;
		}

		// Whether the socket listening on 127.0.0.1:Port is one of the server process's own: the
		// listener's inode in /proc/net/tcp among the process's descriptors.
		bool ListensItself() const
		{
			std::ifstream Table("/proc/net/tcp");
			std::string Line;
			std::getline(Table, Line);
			char Wanted[32];
			std::snprintf(Wanted, sizeof(Wanted), "0100007F:%04X", Port);
			std::string Inode;
			while (std::getline(Table, Line))
			{
				std::istringstream Fields(Line);
				std::string Slot, Local, Remote, State, Queues, Timer, Retransmits, Uid, Timeout, Node;
				Fields >> Slot >> Local >> Remote >> State >> Queues >> Timer >> Retransmits >> Uid >> Timeout >> Node;
				if (Local == Wanted && State == "0A")
				{
					Inode = Node;
					break;
				}
			}
			if (Inode.empty() || Pid <= 0)
			{
				return false;
			}
			const std::string Socket = "socket:[" + Inode + "]";
			std::error_code Ignored;
			for (const auto& Entry : std::filesystem::directory_iterator("/proc/" + std::to_string(Pid) + "/fd", Ignored))
			{
				std::error_code LinkError;
				if (std::filesystem::read_symlink(Entry.path(), LinkError).string() == Socket)
				{
					return true;
				}
			}
			return false;
		}

		// Starts a program with its output in LogPath; the child is killed when this process dies,
		// so a crashed test leaves no server behind.
		pid_t Spawn(const std::vector<std::string>& Args, const std::string& LogPath) const
		{
			std::vector<char*> Argv;
			for (const std::string& Arg : Args)
			{
				Argv.push_back(const_cast<char*>(Arg.c_str()));
			}
			Argv.push_back(nullptr);
			const pid_t Parent = getpid();
			const pid_t Child = fork();
			if (Child == 0)
			{
				prctl(PR_SET_PDEATHSIG, SIGKILL);
				if (getppid() != Parent)
				{
					_exit(127);
				}
				const int Log = open(LogPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
				if (Log >= 0)
				{
					dup2(Log, 1);
					dup2(Log, 2);
					close(Log);
				}
				execv(Argv[0], Argv.data());
				_exit(127);
			}
			return Child;
		}

		int Run(const std::vector<std::string>& Args) const
		{
			const pid_t Child = Spawn(Args, Dir + "/tools.log");
			if (Child <= 0)
			{
				return -1;
			}
			int Status = 0;
			waitpid(Child, &Status, 0);
			return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
		}

		std::string Dir;
		std::string Error;
		int Port = 0;
		pid_t Pid = -1;
	};
}
