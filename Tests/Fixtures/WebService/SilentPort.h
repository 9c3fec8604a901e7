// A service that never answers: a loopback port that takes connections and says nothing (the system
// completes the connections it queues; nobody accepts them), so a client there waits until it gives up.
#pragma once

#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace VornicTest
{
	class FSilentPort
	{
	public:
		FSilentPort()
		{
			Socket = ::socket(AF_INET, SOCK_STREAM, 0);
			sockaddr_in Address{};
			Address.sin_family = AF_INET;
			Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
			socklen_t Length = sizeof(Address);
			if (Socket >= 0 && ::bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) == 0 && ::listen(Socket, 16) == 0 &&
				::getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &Length) == 0)
			{
				Port = ntohs(Address.sin_port);
			}
		}
		~FSilentPort()
		{
			if (Socket >= 0)
			{
				::close(Socket);
			}
		}
		FSilentPort(const FSilentPort&) = delete;
		FSilentPort& operator=(const FSilentPort&) = delete;

		// "http://127.0.0.1:<port>", for a web service that never answers.
		std::string Origin() const { return "http://127.0.0.1:" + std::to_string(Port); }

		// 0 when the port could not be opened.
		int Port = 0;

	private:
		int Socket = -1;
	};
}
