// The test relay on its own, for viewers run by hand or by scripts: prints its address on the first
// line and serves until its input ends or it is interrupted. It keeps no record of the frames it
// relays (nobody can ask a program of its own for them, and a long run would pile them up).
//   VornicTestRelay [--capacity N] [--sync-requests] [--token-service ORIGIN] [--deaf NAME]... [--told NAME]...
// --deaf: machines whose hello names NAME get none of the other machines' frames.
// --told: only machines whose hello names NAME learn of the others (their welcomes, joins).
#include "TestServers.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace
{
	volatile std::sig_atomic_t GStop = 0;
	void Stop(int) { GStop = 1; }
}

int main(int Argc, char** Argv)
{
	VornicTest::FWebSocketRelayServer::FOptions Options;
	Options.bKeepFrames = false;
	for (int I = 1; I < Argc; ++I)
	{
		if (std::strcmp(Argv[I], "--capacity") == 0 && I + 1 < Argc)
		{
			Options.RoomCapacity = std::atoi(Argv[++I]);
		}
		else if (std::strcmp(Argv[I], "--sync-requests") == 0)
		{
			Options.bSyncRequests = true;
		}
		else if (std::strcmp(Argv[I], "--token-service") == 0 && I + 1 < Argc)
		{
			Options.TokenService = Argv[++I];
		}
		else if (std::strcmp(Argv[I], "--deaf") == 0 && I + 1 < Argc)
		{
			Options.DeafNames.insert(Argv[++I]);
		}
		else if (std::strcmp(Argv[I], "--told") == 0 && I + 1 < Argc)
		{
			Options.ToldNames.insert(Argv[++I]);
		}
		else
		{
			std::fprintf(stderr, "usage: %s [--capacity N] [--sync-requests] [--token-service ORIGIN] [--deaf NAME]... [--told NAME]...\n", Argv[0]);
			return 2;
		}
	}
	std::signal(SIGINT, Stop);
	std::signal(SIGTERM, Stop);
	VornicTest::FWebSocketRelayServer Relay(Options);
	std::cout << Relay.Url() << std::endl;
	std::string Line;
	while (!GStop && std::getline(std::cin, Line))
	{
	}
	return 0;
}
