#include "WireListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>
#include <thread>

namespace VornicTest
{
	struct FWireListener::FImpl
	{
		std::string AnswerBody;
		int Listen = -1;
		int Port = 0;
		std::atomic<bool> bStop{false};
		mutable std::mutex Mutex;
		std::vector<std::string> Bytes;
		std::vector<int> Sockets;
		int Read = 0;
		int Answered = 0;
		std::thread Acceptor;
		std::vector<std::thread> Readers;

		// The Content-Length of a request's header block (its first, as a trusting server takes it), 0 without one.
		static size_t ContentLength(const std::string& Head)
		{
			size_t At = 0;
			while ((At = Head.find("\r\n", At)) != std::string::npos)
			{
				At += 2;
				static const char Name[] = "content-length:";
				if (Head.size() - At < sizeof(Name) - 1)
				{
					break;
				}
				bool bSame = true;
				for (size_t I = 0; I < sizeof(Name) - 1 && bSame; ++I)
				{
					bSame = std::tolower(static_cast<unsigned char>(Head[At + I])) == Name[I];
				}
				if (bSame)
				{
					return size_t(std::strtoull(Head.c_str() + At + sizeof(Name) - 1, nullptr, 10));
				}
			}
			return 0;
		}

		void Serve(int Socket, size_t Index)
		{
			std::string Pending;
			bool bHeld = false;
			char Buffer[16384];
			while (!bStop)
			{
				const ssize_t Got = ::recv(Socket, Buffer, sizeof(Buffer), 0);
				if (Got <= 0)
				{
					return;
				}
				{
					std::lock_guard<std::mutex> Lock(Mutex);
					Bytes[Index].append(Buffer, size_t(Got));
				}
				Pending.append(Buffer, size_t(Got));
				for (;;)
				{
					const size_t End = Pending.find("\r\n\r\n");
					if (End == std::string::npos)
					{
						break;
					}
					const size_t Length = ContentLength(Pending.substr(0, End + 2));
					if (Pending.size() < End + 4 + Length)
					{
						break;
					}
					const size_t Space = Pending.find(' ');
					const std::string Target = Space < End ? Pending.substr(Space + 1, Pending.find(' ', Space + 1) - Space - 1) : std::string();
					Pending.erase(0, End + 4 + Length);
					bHeld = bHeld || Target.rfind("/hold", 0) == 0;
					std::lock_guard<std::mutex> Lock(Mutex);
					++Read;
					if (!bHeld)
					{
						const std::string Answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(AnswerBody.size()) + "\r\n\r\n" + AnswerBody;
						if (::send(Socket, Answer.data(), Answer.size(), MSG_NOSIGNAL) != ssize_t(Answer.size()))
						{
							return;
						}
						++Answered;
					}
				}
			}
		}

		void Accept()
		{
			while (!bStop)
			{
				pollfd Ready{Listen, POLLIN, 0};
				if (::poll(&Ready, 1, 50) <= 0)
				{
					continue;
				}
				const int Socket = ::accept(Listen, nullptr, nullptr);
				if (Socket < 0)
				{
					continue;
				}
				std::lock_guard<std::mutex> Lock(Mutex);
				if (bStop)
				{
					::close(Socket);
					return;
				}
				Sockets.push_back(Socket);
				Bytes.emplace_back();
				Readers.emplace_back([this, Socket, Index = Bytes.size() - 1] { Serve(Socket, Index); });
			}
		}
	};

	FWireListener::FWireListener(std::string AnswerBody)
		: Impl(std::make_unique<FImpl>())
	{
		Impl->AnswerBody = std::move(AnswerBody);
		Impl->Listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		sockaddr_in Address{};
		Address.sin_family = AF_INET;
		Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		Address.sin_port = 0;
		socklen_t Size = sizeof(Address);
		if (Impl->Listen >= 0 && ::bind(Impl->Listen, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) == 0 && ::listen(Impl->Listen, 64) == 0
			&& ::getsockname(Impl->Listen, reinterpret_cast<sockaddr*>(&Address), &Size) == 0)
		{
			Impl->Port = ntohs(Address.sin_port);
		}
		Impl->Acceptor = std::thread([Self = Impl.get()] { Self->Accept(); });
	}

	FWireListener::~FWireListener()
	{
		Impl->bStop = true;
		Impl->Acceptor.join();
		std::vector<std::thread> Readers;
		{
			std::lock_guard<std::mutex> Lock(Impl->Mutex);
			for (const int Socket : Impl->Sockets)
			{
				::shutdown(Socket, SHUT_RDWR);
			}
			Readers.swap(Impl->Readers);
		}
		for (std::thread& Reader : Readers)
		{
			Reader.join();
		}
		for (const int Socket : Impl->Sockets)
		{
			::close(Socket);
		}
		if (Impl->Listen >= 0)
		{
			::close(Impl->Listen);
		}
	}

	int FWireListener::Port() const { return Impl->Port; }

	std::string FWireListener::Origin() const { return "http://127.0.0.1:" + std::to_string(Impl->Port); }

	std::string FWireListener::Url(const std::string& Path) const { return Origin() + Path; }

	std::vector<std::string> FWireListener::Connections() const
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		return Impl->Bytes;
	}

	int FWireListener::RequestsRead() const
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		return Impl->Read;
	}

	int FWireListener::RequestsAnswered() const
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		return Impl->Answered;
	}
}
