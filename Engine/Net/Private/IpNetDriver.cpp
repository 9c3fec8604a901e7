// The TCP transport on Asio, polled from the game thread.
#include "IpNetDriver.h"

#include "AdmissionDoor.h"
#include "LinkedQueue.h"
#include "NetBuffer.h"
#include "NetLog.h"
#include "NetMessages.h"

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
		// Places: connections welcomed at once (players, and newcomers loading the map). A newcomer
		// takes a place only once its Hello has passed its checks, by what it showed there
		// (FAdmissionDoor::TakePlace says the order); one that finds none is told the server is busy.
		int32 MaxConnections = 0;
		// Sockets that hold no place: accepted and silent, whose Hello's account is being checked, or
		// still sending their last bytes. A newcomer that finds them all taken (or every socket the
		// descriptors allow) waits in the listen queue until one gives way (MakeDoorRoom).
		int32 MaxDoorConnections = 0;
		// Sockets in all: the places and the door, never more than the process's open-file limit
		// leaves once ReservedDescriptors are kept for the rest (files, requests).
		int32 MaxSockets = 0;
		// Sockets from one address (for IPv6 one /64; a room behind one address of a network's gateway
		// stays far below it). A connection past it is told the server is busy and closed on arrival.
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

	class FTcpLink;
	// The door's list of a link.
	struct FDoorLinkOf
	{
		static TQueueLink<FTcpLink>& Get(FTcpLink& Link);
	};
	using FLinkQueue = TLinkedQueue<FTcpLink, FDoorLinkOf>;

	// What the links of one driver share: its limits, the bytes their unfinished messages hold
	// together, the accepted sockets (links and closing sockets) by address group, and the door's
	// links in their order of arrival (of which the silent one that came first gives way). The
	// places they hold are the admission door's (FAdmissionDoor).
	struct FTcpShared
	{
		FTcpLimits Limits;
		int64 UnfinishedBytes = 0;
		int32 AcceptedSockets = 0;
		TMap<FString, int32> SocketsByAddress;
		TArray<TUniquePtr<FClosingSocket>> Closing;
		FLinkQueue Door;
		// Counts the accepted links in their order of arrival.
		uint64 NextSerial = 1;

		bool AreSocketsFull() const { return Limits.MaxSockets > 0 && AcceptedSockets >= Limits.MaxSockets; }
		// Whether the sockets that hold none of the Placed places fill the door.
		bool IsDoorFull(int32 Placed) const { return Limits.MaxDoorConnections > 0 && AcceptedSockets - Placed >= Limits.MaxDoorConnections; }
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

	struct FIpDriverSockets
	{
		asio::io_context Io;
		std::unique_ptr<tcp::acceptor> Acceptor;
		FString BindAddress;
		std::shared_ptr<FTcpShared> Shared = std::make_shared<FTcpShared>();
		// Whether the log said that a newcomer waits for a descriptor no connection could free.
		bool bSaidNoDescriptor = false;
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
	}

	// One connection's socket: framed messages out and in, without blocking.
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
			Shared->Door.PushBack(*this);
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
					TakeWholeMessages(Out);
					HoldUnfinished();
				}
			}
			CheckUnfinishedTimeout();
			return bOpen;
		}

		void Close() override
		{
			LeaveQueue();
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

		// Whether the link still counts among the driver's sockets.
		bool IsCounted() const { return bCounted; }
		// When the server accepted the link (engine clock).
		double GetAcceptedAt() const { return AcceptedAt; }
		// Whether the peer has sent a whole message (a viewer's first is its Hello).
		bool HasDelivered() const { return bDelivered; }
		// The server's connection of the link, set as the driver accepts it.
		UGameNetConnection* Owner = nullptr;
		// Its place in the door's list.
		TQueueLink<FTcpLink> DoorLink;

		// Leaves the door's list.
		void LeaveQueue() { FLinkQueue::Leave(*this); }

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
				bDelivered = true;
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
		bool bDelivered = false;
		std::chrono::steady_clock::time_point Deadline;
		std::shared_ptr<bool> AliveFlag = std::make_shared<bool>(true);
	};

	TQueueLink<FTcpLink>& FDoorLinkOf::Get(FTcpLink& Link)
	{
		return Link.DoorLink;
	}

	namespace
	{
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
	// Sockets that hold no place (FTcpLimits); 0 sets the cap off.
	const TLimitSetting<int32> MaxDoorConnections(Section, TEXT("MaxDoorConnections"), 256, 0, 1 << 20);
	// A quarter of it: how long a socket that has sent no whole message keeps its place at a full door
	// (a viewer's Hello follows its connection within a round trip).
	const TLimitSetting<double> HelloGraceSeconds(Section, TEXT("HelloGraceSeconds"), 1.0, 0.0, 60.0);
	// Seconds a guest's place is its own once taken (a player's map load): past them, the guest that
	// has not joined gives way to a newcomer of its standing (FAdmissionDoor::TakePlace).
	const TLimitSetting<double> FairJoinSeconds(Section, TEXT("FairJoinSeconds"), 20.0, 0.0, 3600.0);
	// Seconds a proof of a round trip handed out with a busy answer stays good (longer than a viewer's
	// tries take together), and the proofs told apart once shown: the last this many handed out (a
	// churn that is handed more within their time makes the older ones count for none).
	const TLimitSetting<double> ReturnProofSeconds(Section, TEXT("ReturnProofSeconds"), 60.0, 0.0, 3600.0);
	const TLimitSetting<int32> RememberedProofs(Section, TEXT("RememberedProofs"), 65536, 1, 1 << 24);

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
	// The sockets never take more than the descriptors allow, so that the door fills (and makes room
	// by its rule) before the process runs out of them; the places never more than the sockets.
	const int32 DescriptorCap = IpNetDriverLimits::DescriptorCap();
	const int32 Places = IpNetDriverLimits::MaxConnections.Get();
	const int32 Door = IpNetDriverLimits::MaxDoorConnections.Get();
	const int32 AllSockets = Places > 0 && Door > 0 ? Places + Door : 0;
	Limits.MaxSockets = DescriptorCap > 0 && (AllSockets <= 0 || AllSockets > DescriptorCap) ? DescriptorCap : AllSockets;
	Limits.MaxConnections = Limits.MaxSockets > 0 && (Places <= 0 || Places > Limits.MaxSockets) ? Limits.MaxSockets : Places;
	Limits.MaxDoorConnections = Door;
	Limits.MaxConnectionsPerAddress = IpNetDriverLimits::MaxConnectionsPerAddress.Get();
	Limits.UnfinishedTimeout = IpNetDriverLimits::UnfinishedMessageTimeoutSeconds.Get();
	Limits.MaxUnfinishedBytes = IpNetDriverLimits::MaxUnfinishedMessageBytes.Get();
	Limits.MaxReceiveBytes = IpNetDriverLimits::MaxReceiveBytesPerTick.Get();
	Limits.CloseFlushSeconds = IpNetDriverLimits::CloseFlushSeconds.Get();
	FAdmissionLimits& Admission = GetAdmissionDoor().Limits;
	Admission.MaxPlaces = Limits.MaxConnections;
	Admission.FairJoinSeconds = IpNetDriverLimits::FairJoinSeconds.Get();
	Admission.ProofSeconds = IpNetDriverLimits::ReturnProofSeconds.Get();
	Admission.MaxProofs = IpNetDriverLimits::RememberedProofs.Get();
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
	// Whether the last accept found no descriptor and a socket was closed for it.
	bool bClosedForDescriptor = false;
	for (int32 Guard = 0; Guard < 64 && IpNetDriverLimits::HasWaitingConnection(*Sockets->Acceptor); ++Guard)
	{
		FTcpShared& Shared = *Sockets->Shared;
		// A newcomer waits: it is taken once the door has room for it (else it stays in the listen
		// queue, the others behind it in the order they came).
		if (Shared.AreSocketsFull() || Shared.IsDoorFull(GetAdmissionDoor().GetPlaced()))
		{
			if (!MakeDoorRoom())
			{
				break;
			}
			continue;
		}
		boost::system::error_code Ec;
		tcp::socket Socket(Sockets->Io);
		Sockets->Acceptor->accept(Socket, Ec);
		if (IpNetDriverLimits::IsOutOfDescriptors(Ec))
		{
			// The process has no descriptor for the newcomer: one is freed by the door's rule (unless
			// the one freed for it went elsewhere: the next tick tries again).
			if (bClosedForDescriptor)
			{
				break;
			}
			if (MakeDoorRoom())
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
		const FString Group = Ec ? RemoteText : GroupOf(Remote.address());
		if (Shared.AddressIsFull(Group))
		{
			// Told, in the one write a new socket always takes, and closed.
			TArray<uint8> Framed;
			const TArray<uint8> Answer = BusyAnswer(FString());
			const uint32 Len = static_cast<uint32>(Answer.Num());
			for (int32 Byte = 0; Byte < 4; ++Byte)
			{
				Framed.Add(static_cast<uint8>((Len >> (8 * Byte)) & 0xFF));
			}
			Framed.Append(Answer);
			Socket.non_blocking(true, Ec);
			Socket.write_some(asio::buffer(Framed.GetData(), Framed.Num()), Ec);
			Socket.shutdown(tcp::socket::shutdown_both, Ec);
			Socket.close(Ec);
			GetAdmissionDoor().SayTurnedAway(RemoteText,
				FString::Printf(TEXT("%d from that address, as many as one address may hold"), Shared.SocketsByAddress.FindRef(Group)));
			continue;
		}
		TUniquePtr<FTcpLink> Link = MakeUnique<FTcpLink>(Sockets->Shared, std::move(Socket), RemoteText, Group);
		FTcpLink* Accepted = Link.Get();
		const int32 Before = ClientConnections.Num();
		AcceptLink(MoveTemp(Link));
		Accepted->Owner = ClientConnections.Num() > Before ? Cast<UGameNetConnection>(ClientConnections.Last()) : nullptr;
	}
}

bool UIpNetDriver::MakeDoorRoom()
{
	FTcpShared& Shared = *Sockets->Shared;
	// Who gives way: a socket still closing, the oldest; else the socket at the door that came first
	// of those that have sent no whole message, once it has been there longer than a viewer's Hello
	// takes to follow its connection (a quarter of the Hello grace). A socket whose Hello is being
	// checked, or that came later, keeps its place; so does every placed one.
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
	// Links that spoke or closed leave the door's list as they come to its head.
	FTcpLink* First = Shared.Door.Head;
	while (First != nullptr && (First->HasDelivered() || !First->IsOpen() || First->Owner == nullptr))
	{
		First->LeaveQueue();
		First = Shared.Door.Head;
	}
	if (First == nullptr || First->GetAcceptedAt() > FPlatformTime::Seconds() - IpNetDriverLimits::HelloGraceSeconds.Get() / 4.0)
	{
		return false;
	}
	UGameNetConnection* Silent = First->Owner;
	Silent->Link->Send(BusyAnswer(FString()), true);
	CloseConnection(Silent, TEXT("it had said nothing and the door was full (told the server is busy)"));
	return true;
}

void UIpNetDriver::LowLevelShutdown()
{
	if (Sockets != nullptr && Sockets->Acceptor)
	{
		boost::system::error_code Ec;
		Sockets->Acceptor->close(Ec);
		Sockets->Acceptor.reset();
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
