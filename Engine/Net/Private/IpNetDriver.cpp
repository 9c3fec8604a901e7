// The TCP transport on Asio, polled from the game thread.
#include "IpNetDriver.h"

#include "NetBuffer.h"
#include "NetLog.h"

#include <boost/asio.hpp>

#include <chrono>
#include <memory>
#include <string>

namespace asio = boost::asio;
using asio::ip::tcp;

namespace UE::Net::Private
{
	struct FIpDriverSockets
	{
		asio::io_context Io;
		std::unique_ptr<tcp::acceptor> Acceptor;
		FString BindAddress;
	};

	namespace
	{
		class FTcpLink final : public FNetLink
		{
		public:
			FTcpLink(asio::io_context& Io, tcp::socket&& InSocket, const FString& InRemote)
				: Socket(std::move(InSocket)), Remote(InRemote), bConnected(true)
			{
				(void)Io;
				boost::system::error_code Ec;
				Socket.non_blocking(true, Ec);
				Socket.set_option(tcp::no_delay(true), Ec);
			}

			// A client link: connects in the background.
			FTcpLink(asio::io_context& Io, const tcp::endpoint& Endpoint, const FString& InRemote)
				: Socket(Io), Remote(InRemote), bConnected(false)
			{
				Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int64>(UIpNetDriver::ConnectTimeoutSeconds * 1000.0));
				auto Alive = AliveFlag;
				Socket.async_connect(Endpoint, [this, Alive](const boost::system::error_code& Ec) {
					if (!*Alive)
					{
						return;
					}
					if (Ec)
					{
						UE_LOG(LogNetTraffic, Warning, TEXT("Could not connect to %s"), *Remote);
						bOpen = false;
						return;
					}
					boost::system::error_code Ignored;
					Socket.non_blocking(true, Ignored);
					Socket.set_option(tcp::no_delay(true), Ignored);
					bConnected = true;
				});
			}

			~FTcpLink() override
			{
				*AliveFlag = false;
				Close();
			}

			void Send(const TArray<uint8>& Message, bool bReliable) override
			{
				(void)bReliable;
				if (!bOpen || static_cast<uint32>(Message.Num()) > MaxMessageBytes)
				{
					return;
				}
				const uint32 Len = static_cast<uint32>(Message.Num());
				for (int32 I = 0; I < 4; ++I)
				{
					WriteBuffer.Add(static_cast<uint8>((Len >> (8 * I)) & 0xFF));
				}
				WriteBuffer.Append(Message);
			}

			void Flush() override
			{
				CheckConnectTimeout();
				if (!bOpen || !bConnected)
				{
					return;
				}
				while (WriteBuffer.Num() > 0)
				{
					boost::system::error_code Ec;
					const std::size_t Written = Socket.write_some(asio::buffer(WriteBuffer.GetData(), WriteBuffer.Num()), Ec);
					if (Ec == asio::error::would_block || Ec == asio::error::try_again)
					{
						break;
					}
					if (Ec)
					{
						bOpen = false;
						break;
					}
					WriteBuffer.RemoveAt(0, static_cast<int32>(Written));
				}
			}

			bool Receive(TArray<TArray<uint8>>& OutMessages) override
			{
				CheckConnectTimeout();
				if (bOpen && bConnected)
				{
					uint8 Chunk[65536];
					for (;;)
					{
						boost::system::error_code Ec;
						const std::size_t Read = Socket.read_some(asio::buffer(Chunk, sizeof(Chunk)), Ec);
						if (Ec == asio::error::would_block || Ec == asio::error::try_again)
						{
							break;
						}
						if (Ec)
						{
							bOpen = false;
							break;
						}
						ReadBuffer.Append(Chunk, static_cast<int32>(Read));
						if (ReadBuffer.Num() > static_cast<int32>(MaxMessageBytes) + 4)
						{
							break;
						}
					}
				}
				// Whole frames only; a frame that claims too much closes the link.
				int32 Pos = 0;
				while (ReadBuffer.Num() - Pos >= 4)
				{
					const uint32 Len = static_cast<uint32>(ReadBuffer[Pos]) | (static_cast<uint32>(ReadBuffer[Pos + 1]) << 8) |
						(static_cast<uint32>(ReadBuffer[Pos + 2]) << 16) | (static_cast<uint32>(ReadBuffer[Pos + 3]) << 24);
					if (Len > MaxMessageBytes)
					{
						UE_LOG(LogNetTraffic, Warning, TEXT("A message of %u bytes from %s was refused; closing"), Len, *Remote);
						bOpen = false;
						ReadBuffer.Reset();
						Pos = 0;
						break;
					}
					if (static_cast<uint32>(ReadBuffer.Num() - Pos - 4) < Len)
					{
						break;
					}
					TArray<uint8> Message;
					Message.Append(ReadBuffer.GetData() + Pos + 4, static_cast<int32>(Len));
					OutMessages.Add(MoveTemp(Message));
					Pos += 4 + static_cast<int32>(Len);
				}
				if (Pos > 0)
				{
					ReadBuffer.RemoveAt(0, Pos);
				}
				return bOpen;
			}

			void Close() override
			{
				if (Socket.is_open())
				{
					boost::system::error_code Ec;
					Socket.shutdown(tcp::socket::shutdown_both, Ec);
					Socket.close(Ec);
				}
				bOpen = false;
			}

			bool IsOpen() const override { return bOpen; }
			FString GetRemoteAddress() const override { return Remote; }

		private:
			void CheckConnectTimeout()
			{
				if (bOpen && !bConnected && std::chrono::steady_clock::now() > Deadline)
				{
					UE_LOG(LogNetTraffic, Warning, TEXT("Connecting to %s timed out"), *Remote);
					Close();
				}
			}

			tcp::socket Socket;
			FString Remote;
			TArray<uint8> ReadBuffer;
			TArray<uint8> WriteBuffer;
			bool bOpen = true;
			bool bConnected = false;
			std::chrono::steady_clock::time_point Deadline;
			std::shared_ptr<bool> AliveFlag = std::make_shared<bool>(true);
		};

		std::string ToStd(const FString& S)
		{
			return std::string(TCHAR_TO_UTF8(*S));
		}

		FString EndpointText(const tcp::endpoint& Endpoint)
		{
			return FString::Printf(TEXT("%s:%d"), UTF8_TO_TCHAR(Endpoint.address().to_string().c_str()), static_cast<int32>(Endpoint.port()));
		}
	}
}

using namespace UE::Net::Private;

UIpNetDriver::UIpNetDriver()
{
	Sockets = new FIpDriverSockets();
}

UIpNetDriver::~UIpNetDriver()
{
	// Links hold sockets of this context: close the connections first.
	Shutdown();
	delete Sockets;
	Sockets = nullptr;
}

int32 UIpNetDriver::GetListenPort() const
{
	if (Sockets == nullptr || !Sockets->Acceptor)
	{
		return 0;
	}
	boost::system::error_code Ec;
	const tcp::endpoint Endpoint = Sockets->Acceptor->local_endpoint(Ec);
	return Ec ? 0 : static_cast<int32>(Endpoint.port());
}

FString UIpNetDriver::LowLevelGetNetworkNumber()
{
	const int32 Port = GetListenPort();
	if (Port == 0)
	{
		return FString();
	}
	const FString Address = Sockets->BindAddress == TEXT("0.0.0.0") ? FString(TEXT("127.0.0.1")) : Sockets->BindAddress;
	return FString::Printf(TEXT("%s:%d"), *Address, Port);
}

bool UIpNetDriver::LowLevelListen(const FURL& ListenURL, FString& Error)
{
	if (ListenURL.Port < 0 || ListenURL.Port > 65535)
	{
		Error = FString::Printf(TEXT("Invalid port %d"), ListenURL.Port);
		return false;
	}
	const FString Bind = ListenURL.GetOption(TEXT("bindaddr="), TEXT("0.0.0.0"));
	boost::system::error_code Ec;
	const asio::ip::address Address = asio::ip::make_address(ToStd(Bind), Ec);
	if (Ec)
	{
		Error = FString::Printf(TEXT("Invalid bind address %s"), *Bind);
		return false;
	}
	auto Acceptor = std::make_unique<tcp::acceptor>(Sockets->Io);
	const tcp::endpoint Endpoint(Address, static_cast<unsigned short>(ListenURL.Port));
	Acceptor->open(Endpoint.protocol(), Ec);
	if (!Ec)
	{
		Acceptor->set_option(tcp::acceptor::reuse_address(true), Ec);
		Acceptor->bind(Endpoint, Ec);
	}
	if (!Ec)
	{
		Acceptor->listen(asio::socket_base::max_listen_connections, Ec);
	}
	if (!Ec)
	{
		Acceptor->non_blocking(true, Ec);
	}
	if (Ec)
	{
		Error = FString::Printf(TEXT("Could not listen on %s:%d: %s"), *Bind, ListenURL.Port, UTF8_TO_TCHAR(Ec.message().c_str()));
		return false;
	}
	Sockets->BindAddress = Bind;
	Sockets->Acceptor = std::move(Acceptor);
	return true;
}

TUniquePtr<FNetLink> UIpNetDriver::LowLevelConnect(const FURL& ConnectURL, FString& Error)
{
	if (ConnectURL.Host.IsEmpty() || ConnectURL.Port <= 0 || ConnectURL.Port > 65535)
	{
		Error = FString::Printf(TEXT("Invalid server address %s"), *ConnectURL.GetHostPortString());
		return nullptr;
	}
	boost::system::error_code Ec;
	asio::ip::address Address = asio::ip::make_address(ToStd(ConnectURL.Host), Ec);
	if (Ec)
	{
		// A host name: resolved once, synchronously (the local resolver answers).
		tcp::resolver Resolver(Sockets->Io);
		const auto Results = Resolver.resolve(ToStd(ConnectURL.Host), std::to_string(ConnectURL.Port), Ec);
		if (Ec || Results.empty())
		{
			Error = FString::Printf(TEXT("Could not resolve %s"), *ConnectURL.Host);
			return nullptr;
		}
		Address = Results.begin()->endpoint().address();
	}
	const tcp::endpoint Endpoint(Address, static_cast<unsigned short>(ConnectURL.Port));
	return MakeUnique<FTcpLink>(Sockets->Io, Endpoint, EndpointText(Endpoint));
}

void UIpNetDriver::LowLevelTick()
{
	if (Sockets == nullptr)
	{
		return;
	}
	Sockets->Io.poll();
	Sockets->Io.restart();
	if (!Sockets->Acceptor)
	{
		return;
	}
	for (int32 Guard = 0; Guard < 64; ++Guard)
	{
		boost::system::error_code Ec;
		tcp::socket Socket(Sockets->Io);
		Sockets->Acceptor->accept(Socket, Ec);
		if (Ec)
		{
			break;
		}
		tcp::endpoint Remote = Socket.remote_endpoint(Ec);
		const FString RemoteText = Ec ? FString(TEXT("unknown")) : EndpointText(Remote);
		AcceptLink(MakeUnique<FTcpLink>(Sockets->Io, std::move(Socket), RemoteText));
	}
}

void UIpNetDriver::LowLevelShutdown()
{
	if (Sockets != nullptr && Sockets->Acceptor)
	{
		boost::system::error_code Ec;
		Sockets->Acceptor->close(Ec);
		Sockets->Acceptor.reset();
	}
}
