// A server in a process of its own: this test program started again with VORNIC_NET_SERVE set,
// running only one serving case. Its stdout carries "NETPORT <n>" once it listens.
#pragma once

#include "CoreMinimal.h"
#include "IpNetDriver.h"
#include "NetTestMaps.h"
#include "Tests/NetTestSession.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// A TCP server of the test map on 127.0.0.1, on a port the system picks, with Clients clients of
// its own in the same process.
inline FNetTestSession::FOptions TcpServerOptions(int32 Clients = 0)
{
	FNetTestSession::FOptions Options;
	Options.Map = DescribeNetTestMap();
	Options.NumClients = Clients;
	Options.DriverClass = UIpNetDriver::StaticClass();
	Options.Port = 0;
	Options.ListenOptions = TEXT("bindaddr=127.0.0.1");
	return Options;
}

struct FServerChild
{
	pid_t Pid = -1;
	FILE* Out = nullptr;

	// A server whose network version is given (0: the build's own).
	uint32 Version = 0;
	// The serving case the child runs.
	std::string Case = "NetTcpServerProcess.Serve";
	// The most descriptors the child may open (0: as this process).
	rlim_t DescriptorLimit = 0;
	// Settings of the engine's ini the child's drivers take, as lines "Section|Key|Value".
	std::string Settings;

	bool Start()
	{
		int Pipe[2];
		if (pipe(Pipe) != 0)
		{
			return false;
		}
		Pid = fork();
		if (Pid == 0)
		{
			dup2(Pipe[1], STDOUT_FILENO);
			close(Pipe[0]);
			close(Pipe[1]);
			setenv("VORNIC_NET_SERVE", "1", 1);
			if (Version != 0)
			{
				setenv("VORNIC_NET_SERVE_VERSION", std::to_string(Version).c_str(), 1);
			}
			if (!Settings.empty())
			{
				setenv("VORNIC_NET_SERVE_SETTINGS", Settings.c_str(), 1);
			}
			if (DescriptorLimit != 0)
			{
				rlimit Limit{};
				getrlimit(RLIMIT_NOFILE, &Limit);
				Limit.rlim_cur = DescriptorLimit;
				setrlimit(RLIMIT_NOFILE, &Limit);
			}
			std::string Filter = "--gtest_filter=" + Case;
			char Self[] = "/proc/self/exe";
			char* Args[] = {Self, Filter.data(), nullptr};
			execv(Self, Args);
			_exit(127);
		}
		close(Pipe[1]);
		if (Pid < 0)
		{
			close(Pipe[0]);
			return false;
		}
		Out = fdopen(Pipe[0], "r");
		return Out != nullptr;
	}

	int ReadPort()
	{
		char Line[512];
		while (Out != nullptr && fgets(Line, sizeof(Line), Out) != nullptr)
		{
			int Port = 0;
			if (std::sscanf(Line, "NETPORT %d", &Port) == 1)
			{
				return Port;
			}
		}
		return 0;
	}

	// The exit code, or -1 when it had to be killed.
	int Wait(int Seconds)
	{
		for (int I = 0; I < Seconds * 100 && Pid > 0; ++I)
		{
			int Status = 0;
			if (waitpid(Pid, &Status, WNOHANG) == Pid)
			{
				Pid = -1;
				return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		Kill();
		return -1;
	}

	void Kill()
	{
		if (Pid > 0)
		{
			kill(Pid, SIGKILL);
			waitpid(Pid, nullptr, 0);
			Pid = -1;
		}
	}

	~FServerChild()
	{
		Kill();
		if (Out != nullptr)
		{
			fclose(Out);
		}
	}
};
