// A loopback port where every connection is refused: a socket bound to it that never listens. While
// it lives no other socket of the machine can take the port, so a test that needs "nobody listens
// there" never reaches another test's server that happened to be given the same port.
#pragma once

#include <cstdint>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace VornicTest
{
	class FRefusingPort
	{
	public:
		FRefusingPort()
		{
			Socket = ::socket(AF_INET, SOCK_STREAM, 0);
			sockaddr_in Address{};
			Address.sin_family = AF_INET;
			Address.sin_addr.s_addr = htonl(INADDR_ANY);
			socklen_t Length = sizeof(Address);
			if (Socket >= 0 && ::bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) == 0 &&
				::getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &Length) == 0)
			{
				Port = ntohs(Address.sin_port);
			}
		}
		~FRefusingPort()
		{
			if (Socket >= 0)
			{
				::close(Socket);
			}
		}
		FRefusingPort(const FRefusingPort&) = delete;
		FRefusingPort& operator=(const FRefusingPort&) = delete;

		// 0 when no port could be bound.
		uint16_t Port = 0;

	private:
		int Socket = -1;
	};
}
