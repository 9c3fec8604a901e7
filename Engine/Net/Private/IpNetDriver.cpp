// The TCP transport on Asio, polled from the game thread.
#include "IpNetDriver.h"

#include "AddressWaits.h"
#include "NetBuffer.h"
#include "NetLog.h"

#include <boost/asio.hpp>

#include "HAL/PlatformTime.h"
#include "Misc/LimitSetting.h"
#include "Templates/Casts.h"

#include <cerrno>
#include <chrono>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/resource.h>

namespace asio = boost::asio;
using asio::ip::tcp;

namespace UE::Net::Private
{
	// The driver's limits as its last tick read them from its settings (IpNetDriverLimits).
	struct FTcpLimits
	{
		// Connections the server keeps at once, in all and from one address (for IPv6 one /64; a room
		// behind one address of a network's gateway stays far below it). A connection past the cap of
		// its address is closed on arrival; one that finds the table full takes the place of another by
		// the rule of MakeRoom, and when none gives way waits for one (for the Hello grace at most),
		// then is closed on arrival. The table never holds more than the process's open-file limit
		// leaves once ReservedDescriptors are kept for the rest (files, requests), and a newcomer that
		// finds no descriptor left takes a place by the same rule.
		int32 MaxConnections = 0;
		int32 MaxConnectionsPerAddress = 0;
		// Seconds a message may take to arrive whole once its first byte is in; the connection that
		// keeps one unfinished longer is closed.
		double UnfinishedTimeout = 0.0;
		// Bytes the buffers of messages not yet whole take on all connections together (room for two
		// of the largest message); the connection whose bytes go past it is closed.
		int64 MaxUnfinishedBytes = 0;
		// Bytes a connection's socket is read for at most in one tick; the driver reads it again once
		// the messages they held are handled, so that a peer that sends faster than they are handled
		// waits in its own socket rather than in the server's memory.
		int64 MaxReceiveBytes = 0;
		// Seconds a closed connection keeps sending what it still holds (a refusal's reason) before
		// its socket closes.
		double CloseFlushSeconds = 0.0;
		// The longest message sent or taken; a peer's longer one closes its link.
		int64 MaxMessageBytes = UE::Net::Private::MaxMessageBytes;
	};

	// The socket of a closed link that still delivers its last bytes, then waits for the peer to
	// close its side (so that nothing it sent resets the connection before it has read them).
	struct FClosingSocket
	{
		explicit FClosingSocket(tcp::socket&& InSocket) : Socket(std::move(InSocket)) {}
		tcp::socket Socket;
		TArray<uint8> Bytes;
		int32 Head = 0;
		double Deadline = 0.0;
		bool bShutDown = false;
		// The address group it still counts against (empty: none), and its link's place in the
		// order of arrival.
		FString Address;
		uint64 Serial = 0;
	};

	// What the links of one driver share: its limits, the bytes their unfinished messages hold
	// together, the accepted links (their sockets included) by address group, and the closing sockets.
	struct FTcpShared
	{
		FTcpLimits Limits;
		int64 UnfinishedBytes = 0;
		int32 AcceptedSockets = 0;
		TMap<FString, int32> SocketsByAddress;
		TArray<TUniquePtr<FClosingSocket>> Closing;
		// Counts the accepted links in their order of arrival.
		uint64 NextSerial = 1;

		bool IsFull() const { return Limits.MaxConnections > 0 && AcceptedSockets >= Limits.MaxConnections; }
		bool AddressIsFull(const FString& Address) const
		{
			const int32* Count = SocketsByAddress.Find(Address);
			return Limits.MaxConnectionsPerAddress > 0 && Count != nullptr && *Count >= Limits.MaxConnectionsPerAddress;
		}
		void AddSocket(const FString& Address)
		{
			++AcceptedSockets;
			++SocketsByAddress.FindOrAdd(Address);
		}
		void RemoveSocket(const FString& Address)
		{
			--AcceptedSockets;
			int32* Count = SocketsByAddress.Find(Address);
			if (Count != nullptr && --*Count <= 0)
			{
				SocketsByAddress.Remove(Address);
			}
		}
	};

	// A newcomer that found the table full and no place for it yet: it waits, its socket held and
	// nothing read, while the others wait behind it in the listen queue.
	struct FNewcomer
	{
		FNewcomer(tcp::socket&& InSocket, const FString& InRemote, const FString& InAddress)
			: Socket(std::move(InSocket)), Remote(InRemote), Address(InAddress)
		{
		}
		tcp::socket Socket;
		FString Remote;
		FString Address;
	};

	struct FIpDriverSockets
	{
		asio::io_context Io;
		std::unique_ptr<tcp::acceptor> Acceptor;
		FString BindAddress;
		std::shared_ptr<FTcpShared> Shared = std::make_shared<FTcpShared>();
		// Whether the log said that a newcomer waits for a descriptor no connection could free.
		bool bSaidNoDescriptor = false;
		FAddressWaits Waits;
		// The newcomer that waits for a place, and since when newcomers have waited without a break
		// (negative: none waited at the last look, or the table had a free place).
		std::unique_ptr<FNewcomer> Held;
		double QueuedSince = -1.0;
		// When the last line of newcomers refused on arrival went, and the refusals since.
		double RefusalLoggedAt = -1.0;
		int32 UnloggedRefusals = 0;
	};

	namespace
	{
		uint32 FrameLengthAt(const TArray<uint8>& Bytes, int32 Pos)
		{
			return static_cast<uint32>(Bytes[Pos]) | (static_cast<uint32>(Bytes[Pos + 1]) << 8) | (static_cast<uint32>(Bytes[Pos + 2]) << 16) |
				(static_cast<uint32>(Bytes[Pos + 3]) << 24);
		}

		bool WouldBlock(const boost::system::error_code& Ec)
		{
			return Ec == asio::error::would_block || Ec == asio::error::try_again;
		}

		// Whether bytes the peer sent wait in the socket.
		bool HasSentAnything(const tcp::socket& Socket)
		{
			boost::system::error_code Ec;
			return Socket.available(Ec) > 0 && !Ec;
		}

		class FTcpLink final : public FNetLink
		{
		public:
			// A link the server accepted from the address group InAddress (counted among the driver's sockets).
			FTcpLink(std::shared_ptr<FTcpShared> InShared, tcp::socket&& InSocket, const FString& InRemote, const FString& InAddress)
				: Shared(std::move(InShared)), Socket(std::move(InSocket)), Remote(InRemote), Address(InAddress), bConnected(true)
			{
				Serial = Shared->NextSerial++;
				AcceptedAt = FPlatformTime::Seconds();
				Shared->AddSocket(Address);
				bCounted = true;
				boost::system::error_code Ec;
				Socket.non_blocking(true, Ec);
				Socket.set_option(tcp::no_delay(true), Ec);
			}

			// A client link: connects in the background.
			FTcpLink(std::shared_ptr<FTcpShared> InShared, asio::io_context& Io, const tcp::endpoint& Endpoint, const FString& InRemote)
				: Shared(std::move(InShared)), Socket(Io), Remote(InRemote), bConnected(false)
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
				if (!bOpen || Message.Num() > Shared->Limits.MaxMessageBytes)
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

			int64 GetQueuedSendBytes() const override { return WriteBuffer.Num() - WriteHead; }

			void DropUnsent() override
			{
				const int32 Keep = WriteHead > FrameStart ? FrameStart + 4 + static_cast<int32>(FrameLengthAt(WriteBuffer, FrameStart)) : WriteHead;
				WriteBuffer.SetNum(Keep, EAllowShrinking::No);
			}

			void Flush() override
			{
				CheckConnectTimeout();
				if (!bOpen || !bConnected)
				{
					return;
				}
				while (WriteHead < WriteBuffer.Num())
				{
					boost::system::error_code Ec;
					const std::size_t Written = Socket.write_some(asio::buffer(WriteBuffer.GetData() + WriteHead, WriteBuffer.Num() - WriteHead), Ec);
					if (WouldBlock(Ec))
					{
						break;
					}
					if (Ec)
					{
						bOpen = false;
						break;
					}
					WriteHead += static_cast<int32>(Written);
				}
				ForgetWritten();
			}

			bool Receive(FNetInbox& Out) override
			{
				CheckConnectTimeout();
				if (bOpen && bConnected)
				{
					uint8 Chunk[65536];
					int64 ReadNow = 0;
					const int64 MaxRead = Shared->Limits.MaxReceiveBytes > 0 ? Shared->Limits.MaxReceiveBytes : Shared->Limits.MaxMessageBytes + 4;
					// Whole messages leave the buffer as they arrive: only an unfinished one stays.
					while (bOpen && ReadNow < MaxRead)
					{
						boost::system::error_code Ec;
						const std::size_t Read = Socket.read_some(asio::buffer(Chunk, static_cast<std::size_t>(FMath::Min<int64>(sizeof(Chunk), MaxRead - ReadNow))), Ec);
						if (WouldBlock(Ec))
						{
							break;
						}
						if (Ec)
						{
							bOpen = false;
							break;
						}
						ReadBuffer.Append(Chunk, static_cast<int32>(Read));
						ReadNow += static_cast<int64>(Read);
						bHeard = true;
						TakeWholeMessages(Out);
						HoldUnfinished();
					}
				}
				CheckUnfinishedTimeout();
				return bOpen;
			}

			void Close() override
			{
				if (Socket.is_open())
				{
					if (bConnected && GetQueuedSendBytes() > 0 && Shared->Limits.CloseFlushSeconds > 0.0)
					{
						HandOver();
					}
					else
					{
						boost::system::error_code Ec;
						Socket.shutdown(tcp::socket::shutdown_both, Ec);
						Socket.close(Ec);
					}
				}
				if (bCounted && !Socket.is_open())
				{
					bCounted = false;
					Shared->RemoveSocket(Address);
				}
				bOpen = false;
				ReleaseUnfinished();
			}

			bool IsOpen() const override { return bOpen; }
			FString GetRemoteAddress() const override { return Remote; }
			FString GetAddressGroup() const override { return Address; }

			// Closes the socket at once, with nothing more sent: its place is free when this returns.
			void Abort()
			{
				WriteBuffer.Reset();
				WriteHead = 0;
				FrameStart = 0;
				Close();
			}
			// Whether the link holds a place among the driver's sockets, and its place in the order of arrival.
			bool IsCounted() const { return bCounted; }
			uint64 GetSerial() const { return Serial; }
			// When the server accepted the link (engine clock).
			double GetAcceptedAt() const { return AcceptedAt; }
			// Whether the peer has sent anything, read or waiting in the socket.
			bool HasSpoken() const { return bHeard || HasSentAnything(Socket); }
			// True the first time it is asked once the link's player has joined.
			bool TakeJoin()
			{
				const bool bFirst = !bJoinTaken;
				bJoinTaken = true;
				return bFirst;
			}

		private:
			void CheckConnectTimeout()
			{
				if (bOpen && !bConnected && std::chrono::steady_clock::now() > Deadline)
				{
					UE_LOG(LogNetTraffic, Warning, TEXT("Connecting to %s timed out"), *Remote);
					Close();
				}
			}

			// Moves the whole messages at the front of the buffer out, as they are framed; a message
			// that claims too much closes the link (the whole ones before it still go).
			void TakeWholeMessages(FNetInbox& Out)
			{
				int32 Pos = 0;
				while (ReadBuffer.Num() - Pos >= 4)
				{
					const uint32 Len = FrameLengthAt(ReadBuffer, Pos);
					if (Len > Shared->Limits.MaxMessageBytes)
					{
						UE_LOG(LogNetTraffic, Warning, TEXT("A message of %u bytes from %s was refused; closing"), Len, *Remote);
						Out.AddFramed(ReadBuffer.GetData(), Pos);
						bOpen = false;
						ReadBuffer.Reset();
						return;
					}
					if (static_cast<uint32>(ReadBuffer.Num() - Pos - 4) < Len)
					{
						break;
					}
					Pos += 4 + static_cast<int32>(Len);
				}
				if (Pos > 0)
				{
					Out.AddFramed(ReadBuffer.GetData(), Pos);
					ReadBuffer.RemoveAt(0, Pos);
					// What remains is the start of the next message; the room a large one took goes.
					UnfinishedSince = -1.0;
					if (ReadBuffer.Num() == 0 && ReadBuffer.Max() > 256 * 1024)
					{
						ReadBuffer.Empty();
					}
				}
			}

			// Counts the memory an unfinished message takes among the driver's; the link whose bytes
			// take that past its cap is closed.
			void HoldUnfinished()
			{
				const int64 Now = ReadBuffer.Num() > 0 ? static_cast<int64>(ReadBuffer.GetAllocatedSize()) : 0;
				Shared->UnfinishedBytes += Now - Held;
				Held = Now;
				if (Now > 0 && UnfinishedSince < 0.0)
				{
					UnfinishedSince = FPlatformTime::Seconds();
				}
				if (Now > 0 && Shared->Limits.MaxUnfinishedBytes > 0 && Shared->UnfinishedBytes > Shared->Limits.MaxUnfinishedBytes)
				{
					UE_LOG(LogNetTraffic, Warning, TEXT("Unfinished messages of %s took the bytes held for them past %lld; closing"), *Remote,
						static_cast<long long>(Shared->Limits.MaxUnfinishedBytes));
					bOpen = false;
					ReleaseUnfinished();
				}
			}

			void ReleaseUnfinished()
			{
				Shared->UnfinishedBytes -= Held;
				Held = 0;
				ReadBuffer.Empty();
				UnfinishedSince = -1.0;
			}

			void CheckUnfinishedTimeout()
			{
				const double Timeout = Shared->Limits.UnfinishedTimeout;
				if (bOpen && Timeout > 0.0 && UnfinishedSince >= 0.0 && FPlatformTime::Seconds() - UnfinishedSince > Timeout)
				{
					UE_LOG(LogNetTraffic, Warning, TEXT("A message from %s stayed unfinished for more than %.0f seconds; closing"), *Remote, Timeout);
					bOpen = false;
					ReleaseUnfinished();
				}
			}

			// Forgets the bytes written, keeping the start of the message being written.
			void ForgetWritten()
			{
				while (FrameStart < WriteHead && FrameStart + 4 + static_cast<int64>(FrameLengthAt(WriteBuffer, FrameStart)) <= WriteHead)
				{
					FrameStart += 4 + static_cast<int32>(FrameLengthAt(WriteBuffer, FrameStart));
				}
				if (WriteHead == WriteBuffer.Num())
				{
					WriteBuffer.Reset();
					WriteHead = 0;
					FrameStart = 0;
				}
				else if (FrameStart >= 1024 * 1024 && FrameStart * 2 >= WriteBuffer.Num())
				{
					WriteBuffer.RemoveAt(0, FrameStart);
					WriteHead -= FrameStart;
					FrameStart = 0;
				}
			}

			// The socket and what is left to send go to the driver's closing sockets.
			void HandOver()
			{
				TUniquePtr<FClosingSocket> Closing = MakeUnique<FClosingSocket>(std::move(Socket));
				Closing->Bytes.Append(WriteBuffer.GetData() + WriteHead, WriteBuffer.Num() - WriteHead);
				Closing->Deadline = FPlatformTime::Seconds() + Shared->Limits.CloseFlushSeconds;
				Closing->Serial = Serial;
				if (bCounted)
				{
					// The socket still counts against its address until it closes.
					Closing->Address = Address;
					bCounted = false;
				}
				else
				{
					Closing->Address = FString();
				}
				Closing->bShutDown = false;
				Shared->Closing.Add(MoveTemp(Closing));
				WriteBuffer.Reset();
				WriteHead = 0;
				FrameStart = 0;
			}

			std::shared_ptr<FTcpShared> Shared;
			tcp::socket Socket;
			FString Remote;
			// The peer's address group (AddressGroupOf); empty for a client's own link.
			FString Address;
			uint64 Serial = 0;
			double AcceptedAt = 0.0;
			TArray<uint8> ReadBuffer;
			// Bytes ReadBuffer takes, counted among the driver's unfinished bytes, and when the unfinished
			// message began to arrive (engine clock; negative: none).
			int64 Held = 0;
			double UnfinishedSince = -1.0;
			// Framed messages to send: written up to WriteHead; FrameStart begins the message being written.
			TArray<uint8> WriteBuffer;
			int32 WriteHead = 0;
			int32 FrameStart = 0;
			bool bOpen = true;
			bool bConnected = false;
			bool bCounted = false;
			bool bJoinTaken = false;
			bool bHeard = false;
			std::chrono::steady_clock::time_point Deadline;
			std::shared_ptr<bool> AliveFlag = std::make_shared<bool>(true);
		};

		// Writes what closing sockets still hold, shuts their sending side once it is out and closes
		// them when the peer has closed too or their time is up.
		void TickClosing(FTcpShared& Shared)
		{
			const double Now = FPlatformTime::Seconds();
			for (int32 Index = Shared.Closing.Num() - 1; Index >= 0; --Index)
			{
				FClosingSocket& C = *Shared.Closing[Index];
				bool bDone = Now > C.Deadline;
				boost::system::error_code Ec;
				while (!bDone && C.Head < C.Bytes.Num())
				{
					const std::size_t Written = C.Socket.write_some(asio::buffer(C.Bytes.GetData() + C.Head, C.Bytes.Num() - C.Head), Ec);
					if (WouldBlock(Ec))
					{
						break;
					}
					bDone = static_cast<bool>(Ec);
					C.Head += static_cast<int32>(Written);
				}
				if (!bDone && C.Head >= C.Bytes.Num() && !C.bShutDown)
				{
					C.Socket.shutdown(tcp::socket::shutdown_send, Ec);
					C.bShutDown = true;
				}
				uint8 Discard[4096];
				while (!bDone && C.bShutDown)
				{
					C.Socket.read_some(asio::buffer(Discard, sizeof(Discard)), Ec);
					if (WouldBlock(Ec))
					{
						break;
					}
					bDone = static_cast<bool>(Ec);
				}
				if (bDone)
				{
					C.Socket.close(Ec);
					if (!C.Address.IsEmpty())
					{
						Shared.RemoveSocket(C.Address);
					}
					Shared.Closing.RemoveAt(Index);
				}
			}
		}

		std::string ToStd(const FString& S)
		{
			return std::string(TCHAR_TO_UTF8(*S));
		}

		FString EndpointText(const tcp::endpoint& Endpoint)
		{
			return FString::Printf(TEXT("%s:%d"), UTF8_TO_TCHAR(Endpoint.address().to_string().c_str()), static_cast<int32>(Endpoint.port()));
		}

		FString GroupOf(const asio::ip::address& Address)
		{
			if (Address.is_v4())
			{
				return UTF8_TO_TCHAR(Address.to_string().c_str());
			}
			const asio::ip::address_v6 V6 = Address.to_v6();
			if (V6.is_v4_mapped())
			{
				return UTF8_TO_TCHAR(asio::ip::make_address_v4(asio::ip::v4_mapped, V6).to_string().c_str());
			}
			asio::ip::address_v6::bytes_type Bytes = V6.to_bytes();
			std::fill(Bytes.begin() + 8, Bytes.end(), 0);
			return FString(UTF8_TO_TCHAR(asio::ip::address_v6(Bytes).to_string().c_str())) + TEXT("/64");
		}
	}
}

using namespace UE::Net::Private;

namespace IpNetDriverLimits
{
	const TCHAR* const Section = TEXT("/Script/Net.IpNetDriver");
	// The longest message a link sends or takes.
	const TLimitSetting<int64> MessageBytes(Section, TEXT("MaxMessageBytes"), MaxMessageBytes, 1, MAX_int32 - 4);
	// Descriptors of the process's open-file limit that accepted connections leave to everything
	// else (files, requests, the chat connection).
	const TLimitSetting<int32> ReservedDescriptors(Section, TEXT("ReservedDescriptors"), 64, 0, 1 << 20);
	// What FTcpLimits says of each; 0 sets one off.
	const TLimitSetting<int32> MaxConnections(Section, TEXT("MaxConnections"), 256, 0, 1 << 20);
	const TLimitSetting<int32> MaxConnectionsPerAddress(Section, TEXT("MaxConnectionsPerAddress"), 64, 0, 1 << 20);
	const TLimitSetting<double> UnfinishedMessageTimeoutSeconds(Section, TEXT("UnfinishedMessageTimeoutSeconds"), 60.0, 0.0, 3600.0);
	const TLimitSetting<int64> MaxUnfinishedMessageBytes(Section, TEXT("MaxUnfinishedMessageBytes"), 64 * 1024 * 1024, 0, int64(1) << 40);
	const TLimitSetting<int64> MaxReceiveBytesPerTick(Section, TEXT("MaxReceiveBytesPerTick"), 1024 * 1024, 0, MAX_int32);
	const TLimitSetting<double> CloseFlushSeconds(Section, TEXT("CloseFlushSeconds"), 5.0, 0.0, 3600.0);
	// Seconds of silence the connections of one address spend together before their Hellos (a viewer's
	// follows its connection within a round trip), and seconds of waiting they spend together before
	// they join (a player's map load): past either, a full table's newcomer may take their places. While
	// none gives way, newcomers wait for the Hello grace (as long as a silent address's share may take
	// to run out), and are refused on arrival after it.
	const TLimitSetting<double> HelloGraceSeconds(Section, TEXT("HelloGraceSeconds"), 1.0, 0.0, 60.0);
	const TLimitSetting<double> FairJoinSeconds(Section, TEXT("FairJoinSeconds"), 20.0, 0.0, 3600.0);
	// Addresses whose spent time the driver keeps while they have no connection waiting: this many
	// times the table's places (and at least 1,024); past it, those with the least left to give back
	// are forgotten.
	constexpr int32 RememberedAddressesPerPlace = 4;

	// The connections the open-file limit leaves room for (0: no limit).
	int32 DescriptorCap()
	{
		rlimit Limit{};
		if (getrlimit(RLIMIT_NOFILE, &Limit) != 0 || Limit.rlim_cur == RLIM_INFINITY)
		{
			return 0;
		}
		return static_cast<int32>(FMath::Clamp<int64>(static_cast<int64>(Limit.rlim_cur) - ReservedDescriptors.Get(), 1, MAX_int32));
	}

	bool IsOutOfDescriptors(const boost::system::error_code& Ec)
	{
		return Ec == asio::error::no_descriptors || Ec == boost::system::errc::too_many_files_open_in_system;
	}

	// Whether a connection waits to be accepted (asked without a descriptor of its own).
	bool HasWaitingConnection(tcp::acceptor& Acceptor)
	{
		pollfd Entry{Acceptor.native_handle(), POLLIN, 0};
		return ::poll(&Entry, 1, 0) == 1 && (Entry.revents & POLLIN) != 0;
	}
}

FString UIpNetDriver::AddressGroupOf(const FString& Address)
{
	boost::system::error_code Ec;
	const asio::ip::address Parsed = asio::ip::make_address(ToStd(Address), Ec);
	return Ec ? Address : GroupOf(Parsed);
}

UIpNetDriver::UIpNetDriver()
{
	Sockets = new FIpDriverSockets();
}

UIpNetDriver::~UIpNetDriver()
{
	// Links hold sockets of this context: close the connections first.
	Shutdown();
	Sockets->Shared->Closing.Reset();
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

int32 UIpNetDriver::GetConnectionCap() const
{
	return Sockets != nullptr ? Sockets->Shared->Limits.MaxConnections : 0;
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

FString UIpNetDriver::LowLevelGetBoundAddress()
{
	boost::system::error_code Ec;
	const tcp::endpoint Endpoint = Sockets->Acceptor ? Sockets->Acceptor->local_endpoint(Ec) : tcp::endpoint();
	if (!Sockets->Acceptor || Ec)
	{
		return FString();
	}
	const FString Bound = EndpointText(Endpoint);
	return Endpoint.address().is_unspecified() ? Bound + TEXT(" (every address of this machine)") : Bound;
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
	ReadLimits();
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
	ReadLimits();
	return MakeUnique<FTcpLink>(Sockets->Shared, Sockets->Io, Endpoint, EndpointText(Endpoint));
}

void UIpNetDriver::ReadLimits()
{
	FTcpLimits& Limits = Sockets->Shared->Limits;
	Limits.MaxMessageBytes = IpNetDriverLimits::MessageBytes.Get();
	// The table never holds more than the descriptors allow, so that it fills (and makes room by its
	// rule) before the process runs out of them.
	const int32 DescriptorCap = IpNetDriverLimits::DescriptorCap();
	const int32 MaxConnections = IpNetDriverLimits::MaxConnections.Get();
	Limits.MaxConnections = DescriptorCap > 0 && (MaxConnections <= 0 || MaxConnections > DescriptorCap) ? DescriptorCap : MaxConnections;
	Limits.MaxConnectionsPerAddress = IpNetDriverLimits::MaxConnectionsPerAddress.Get();
	Limits.UnfinishedTimeout = IpNetDriverLimits::UnfinishedMessageTimeoutSeconds.Get();
	Limits.MaxUnfinishedBytes = IpNetDriverLimits::MaxUnfinishedMessageBytes.Get();
	Limits.MaxReceiveBytes = IpNetDriverLimits::MaxReceiveBytesPerTick.Get();
	Limits.CloseFlushSeconds = IpNetDriverLimits::CloseFlushSeconds.Get();
}

void UIpNetDriver::LowLevelTick()
{
	if (Sockets == nullptr)
	{
		return;
	}
	ReadLimits();
	Sockets->Io.poll();
	Sockets->Io.restart();
	TickClosing(*Sockets->Shared);
	if (!Sockets->Acceptor)
	{
		return;
	}
	CountWaiting();
	// Whether the last accept found no descriptor and a connection was closed for it.
	bool bClosedForDescriptor = false;
	for (int32 Guard = 0; Guard < 64; ++Guard)
	{
		FTcpShared& Shared = *Sockets->Shared;
		// The newcomer to place: the one held since an earlier look, else the next of the listen queue.
		std::unique_ptr<FNewcomer> Newcomer = std::move(Sockets->Held);
		if (!Newcomer)
		{
			// A place is made only for a newcomer that waits (the listening socket tells without
			// taking it).
			if (Shared.IsFull() && !IpNetDriverLimits::HasWaitingConnection(*Sockets->Acceptor))
			{
				Sockets->QueuedSince = -1.0;
				break;
			}
			boost::system::error_code Ec;
			tcp::socket Socket(Sockets->Io);
			Sockets->Acceptor->accept(Socket, Ec);
			if (IpNetDriverLimits::IsOutOfDescriptors(Ec))
			{
				// The process has no descriptor for the newcomer: it takes a place by the table's rule
				// (unless the descriptor freed for it went elsewhere: the next tick tries again). The
				// system says so whether or not one waits, so the listening socket tells.
				if (bClosedForDescriptor || !IpNetDriverLimits::HasWaitingConnection(*Sockets->Acceptor))
				{
					break;
				}
				if (MakeRoom(false))
				{
					bClosedForDescriptor = true;
					continue;
				}
				if (!Sockets->bSaidNoDescriptor)
				{
					UE_LOG(LogNetTraffic, Warning, TEXT("A connection waits: the process has no file descriptor left and none of its %d connections gives way"),
						Shared.AcceptedSockets);
					Sockets->bSaidNoDescriptor = true;
				}
				break;
			}
			if (Ec)
			{
				break;
			}
			Sockets->bSaidNoDescriptor = false;
			bClosedForDescriptor = false;
			const tcp::endpoint Remote = Socket.remote_endpoint(Ec);
			const FString RemoteText = Ec ? FString(TEXT("unknown")) : EndpointText(Remote);
			Newcomer = std::make_unique<FNewcomer>(std::move(Socket), RemoteText, Ec ? RemoteText : GroupOf(Remote.address()));
			if (Shared.AddressIsFull(Newcomer->Address))
			{
				RefuseArrival(Newcomer->Remote, Newcomer->Address, true);
				continue;
			}
		}
		const bool bFull = Shared.IsFull();
		if (bFull && !MakeRoom(HasSentAnything(Newcomer->Socket)))
		{
			// Every connection keeps its place: the newcomer waits, the others behind it in the
			// listen queue in the order they came, for a place to free (as the shares of silent
			// addresses run out); once newcomers have waited for the Hello grace without a break,
			// those that find none are refused until none waits, so that none waits longer.
			const double Now = FPlatformTime::Seconds();
			Sockets->QueuedSince = Sockets->QueuedSince < 0.0 ? Now : Sockets->QueuedSince;
			if (Now - Sockets->QueuedSince < IpNetDriverLimits::HelloGraceSeconds.Get())
			{
				Sockets->Held = std::move(Newcomer);
				break;
			}
			RefuseArrival(Newcomer->Remote, Newcomer->Address, false);
			continue;
		}
		if (!bFull)
		{
			Sockets->QueuedSince = -1.0;
		}
		AcceptLink(MakeUnique<FTcpLink>(Sockets->Shared, std::move(Newcomer->Socket), Newcomer->Remote, Newcomer->Address));
	}
}

void UIpNetDriver::CountWaiting()
{
	FAddressWaits& Waits = Sockets->Waits;
	Waits.Advance(FPlatformTime::Seconds());
	for (UNetConnection* Base : ClientConnections)
	{
		UGameNetConnection* Connection = Cast<UGameNetConnection>(Base);
		FTcpLink* Link = Connection != nullptr ? static_cast<FTcpLink*>(Connection->Link.Get()) : nullptr;
		if (Link == nullptr || !Link->IsCounted())
		{
			continue;
		}
		if (HasJoined(Connection))
		{
			if (Link->TakeJoin())
			{
				Waits.CountJoined(Link->GetAddressGroup());
			}
			continue;
		}
		Waits.CountWaiting(Link->GetAddressGroup(), !HasSaidHello(Connection));
	}
	const int32 Places = Sockets->Shared->Limits.MaxConnections;
	Waits.Forget(FMath::Max(1024, Places > 0 && Places <= MAX_int32 / IpNetDriverLimits::RememberedAddressesPerPlace ? Places * IpNetDriverLimits::RememberedAddressesPerPlace : MAX_int32));
}

void UIpNetDriver::RefuseArrival(const FString& Remote, const FString& Address, bool bAddressFull)
{
	// One line a refusal interval, with the count of those since the last.
	++Sockets->UnloggedRefusals;
	const double Now = FPlatformTime::Seconds();
	const double Interval = GetLimits().RefusalLogIntervalSeconds;
	if (Sockets->RefusalLoggedAt >= 0.0 && Interval > 0.0 && Now - Sockets->RefusalLoggedAt < Interval)
	{
		return;
	}
	const FTcpShared& Shared = *Sockets->Shared;
	const FString Since = Sockets->UnloggedRefusals > 1 ? FString::Printf(TEXT(" (%d refused since the last line)"), Sockets->UnloggedRefusals) : FString();
	UE_LOG(LogNetTraffic, Warning, TEXT("Refused a connection from %s: the server holds %d connections, %d from that address, %s%s"), *Remote,
		Shared.AcceptedSockets, Shared.SocketsByAddress.FindRef(Address), bAddressFull ? TEXT("as many as one address may hold") : TEXT("and none gives way"), *Since);
	Sockets->RefusalLoggedAt = Now;
	Sockets->UnloggedRefusals = 0;
}

bool UIpNetDriver::MakeRoom(bool bNewcomerSpoke)
{
	FTcpShared& Shared = *Sockets->Shared;
	// Who gives way: a socket still closing, the oldest; else a connection that has not joined whose
	// address has spent its share of time (its connections' silence past the Hello grace while it is
	// silent, or their waiting past the fair join time), from the address holding the most of those
	// and, between equals, the one that has spent the most, its newest of them; else, for a newcomer
	// that has already sent something (a viewer sends its Hello as it connects), the connection that
	// has sent nothing for longest, once that is longer than a viewer's Hello takes to follow its
	// connection (a quarter of the Hello grace). Anything else came before the newcomer, or has
	// spoken as it has, and is within its time: it keeps its place.
	FClosingSocket* OldestClosing = nullptr;
	for (const TUniquePtr<FClosingSocket>& Closing : Shared.Closing)
	{
		if (!Closing->Address.IsEmpty() && (OldestClosing == nullptr || Closing->Serial < OldestClosing->Serial))
		{
			OldestClosing = Closing.Get();
		}
	}
	if (OldestClosing != nullptr)
	{
		boost::system::error_code Ec;
		OldestClosing->Socket.close(Ec);
		Shared.RemoveSocket(OldestClosing->Address);
		Shared.Closing.RemoveAll([&](const TUniquePtr<FClosingSocket>& Closing) { return Closing.Get() == OldestClosing; });
		return true;
	}
	struct FSpent
	{
		int32 Count = 0;
		double Seconds = 0.0;
		bool bSilent = false;
		uint64 NewestSerial = 0;
		UGameNetConnection* Newest = nullptr;
	};
	const double HelloGrace = IpNetDriverLimits::HelloGraceSeconds.Get();
	const double FairJoin = IpNetDriverLimits::FairJoinSeconds.Get();
	const double MuteSince = FPlatformTime::Seconds() - HelloGrace / 4.0;
	TMap<FString, FSpent> Overdue;
	UGameNetConnection* LongestMute = nullptr;
	uint64 LongestMuteSerial = 0;
	for (UNetConnection* Base : ClientConnections)
	{
		UGameNetConnection* Connection = Cast<UGameNetConnection>(Base);
		// Every link of the server's connections is one this driver accepted.
		FTcpLink* Link = Connection != nullptr ? static_cast<FTcpLink*>(Connection->Link.Get()) : nullptr;
		if (Link == nullptr || !Link->IsCounted() || HasJoined(Connection))
		{
			continue;
		}
		if (bNewcomerSpoke && Link->GetAcceptedAt() <= MuteSince && (LongestMute == nullptr || Link->GetSerial() < LongestMuteSerial) && !Link->HasSpoken())
		{
			LongestMute = Connection;
			LongestMuteSerial = Link->GetSerial();
		}
		// A connection accepted since the last count shares what its address has spent (none: its
		// first moments, within its time).
		const FAddressWaits::FWait* Wait = Sockets->Waits.Find(Link->GetAddressGroup());
		const bool bSilent = !HasSaidHello(Connection);
		const bool bSilenceSpent = Wait != nullptr && bSilent && Wait->SilentSeconds > HelloGrace;
		if (Wait == nullptr || (!bSilenceSpent && Wait->WaitingSeconds <= FairJoin))
		{
			continue;
		}
		FSpent& Spent = Overdue.FindOrAdd(Link->GetAddressGroup());
		++Spent.Count;
		Spent.Seconds = bSilenceSpent ? Wait->SilentSeconds : Wait->WaitingSeconds;
		if (Spent.Newest == nullptr || Link->GetSerial() > Spent.NewestSerial)
		{
			Spent.Newest = Connection;
			Spent.NewestSerial = Link->GetSerial();
			Spent.bSilent = bSilenceSpent;
		}
	}
	const TPair<FString, FSpent>* Chosen = nullptr;
	for (const TPair<FString, FSpent>& Pair : Overdue)
	{
		if (Chosen == nullptr || Pair.Value.Count > Chosen->Value.Count || (Pair.Value.Count == Chosen->Value.Count && Pair.Value.Seconds > Chosen->Value.Seconds))
		{
			Chosen = &Pair;
		}
	}
	UGameNetConnection* Victim = Chosen != nullptr ? Chosen->Value.Newest : LongestMute;
	if (Victim == nullptr)
	{
		return false;
	}
	FString Why;
	if (Chosen == nullptr)
	{
		Why = TEXT("it had sent nothing, and the newcomer had");
	}
	else if (Chosen->Value.bSilent)
	{
		Why = FString::Printf(TEXT("it had said nothing, and the connections of %s had waited %.1f s in all for their Hellos"), *Chosen->Key, Chosen->Value.Seconds);
	}
	else
	{
		Why = FString::Printf(TEXT("the connections of %s had waited %.1f s in all to join, past the %.0f s they share"), *Chosen->Key, Chosen->Value.Seconds, FairJoin);
	}
	static_cast<FTcpLink*>(Victim->Link.Get())->Abort();
	CloseConnection(Victim, FString::Printf(TEXT("a newcomer took its place (the server was full; %s)"), *Why));
	return true;
}

void UIpNetDriver::LowLevelShutdown()
{
	if (Sockets != nullptr && Sockets->Acceptor)
	{
		boost::system::error_code Ec;
		Sockets->Acceptor->close(Ec);
		Sockets->Acceptor.reset();
		Sockets->Held.reset();
	}
	if (Sockets != nullptr)
	{
		// Nothing ticks the driver any more: what closing sockets still hold is dropped.
		for (const TUniquePtr<FClosingSocket>& Closing : Sockets->Shared->Closing)
		{
			boost::system::error_code Ec;
			Closing->Socket.close(Ec);
			if (!Closing->Address.IsEmpty())
			{
				Sockets->Shared->RemoveSocket(Closing->Address);
			}
		}
		Sockets->Shared->Closing.Reset();
	}
}
