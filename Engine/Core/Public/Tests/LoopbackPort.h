// For tests that start a local server or need an address where nothing listens: a loopback port that
// was free a moment ago (the system picked it for a socket that is closed again).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace VornicTests
{
	inline int FreeLoopbackPort()
	{
		const int Probe = socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in Address{};
		Address.sin_family = AF_INET;
		Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		socklen_t Length = sizeof(Address);
		bind(Probe, reinterpret_cast<sockaddr*>(&Address), sizeof(Address));
		getsockname(Probe, reinterpret_cast<sockaddr*>(&Address), &Length);
		close(Probe);
		return ntohs(Address.sin_port);
	}
}
