#include "SocketsLinux.h"

#include "Logging/LogMacros.h"
#include "Misc/OutputDevice.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <limits>
#include <string>

DEFINE_LOG_CATEGORY_STATIC(LogSockets, Log, All);

const FName NAME_Stream(TEXT("Stream"));
const FName NAME_DGram(TEXT("DGram"));

namespace
{
	thread_local int GLastSocketErrno = 0;

	void RecordErrno() { GLastSocketErrno = errno; }

	FInternetAddrLinux* AsLinuxAddr(FInternetAddr& Addr) { return static_cast<FInternetAddrLinux*>(&Addr); }
	const FInternetAddrLinux* AsLinuxAddr(const FInternetAddr& Addr) { return static_cast<const FInternetAddrLinux*>(&Addr); }

	// Parses "a.b.c.d" strictly (decimal parts 0..255, no leading sign or spaces).
	bool ParseDottedQuad(const std::string& Text, uint32& Out)
	{
		uint32 Parts[4];
		int32 NumParts = 0;
		size_t Pos = 0;
		while (NumParts < 4)
		{
			size_t Digits = 0;
			uint32 Part = 0;
			while (Pos < Text.size() && Text[Pos] >= '0' && Text[Pos] <= '9' && Digits < 4)
			{
				Part = Part * 10 + uint32(Text[Pos] - '0');
				++Pos;
				++Digits;
			}
			if (Digits == 0 || Digits > 3 || Part > 255)
			{
				return false;
			}
			Parts[NumParts++] = Part;
			if (NumParts < 4)
			{
				if (Pos >= Text.size() || Text[Pos] != '.')
				{
					return false;
				}
				++Pos;
			}
		}
		if (Pos != Text.size())
		{
			return false;
		}
		Out = (Parts[0] << 24) | (Parts[1] << 16) | (Parts[2] << 8) | Parts[3];
		return true;
	}

	bool ParsePort(const std::string& Text, int32& OutPort)
	{
		if (Text.empty() || Text.size() > 5)
		{
			return false;
		}
		int32 Value = 0;
		for (char C : Text)
		{
			if (C < '0' || C > '9')
			{
				return false;
			}
			Value = Value * 10 + (C - '0');
		}
		if (Value > 65535)
		{
			return false;
		}
		OutPort = Value;
		return true;
	}
}

namespace UE::Sockets::Private
{
	// Shared with the IPv4 value types.
	bool ParseIPv4(const std::string& Text, uint32& Out) { return ParseDottedQuad(Text, Out); }
	bool ParseIPv4Port(const std::string& Text, int32& Out) { return ParsePort(Text, Out); }
}

// ---- FInternetAddr ----

FName FInternetAddr::GetProtocolType() const
{
	return FName(TEXT("IPv4"));
}

bool FInternetAddr::operator==(const FInternetAddr& Other) const
{
	return GetRawIp() == Other.GetRawIp() && GetPort() == Other.GetPort();
}

FInternetAddrLinux::FInternetAddrLinux()
{
	std::memset(&Addr, 0, sizeof(Addr));
	Addr.sin_family = AF_INET;
}

void FInternetAddrLinux::SetIp(uint32 InAddr)
{
	Addr.sin_addr.s_addr = htonl(InAddr);
}

void FInternetAddrLinux::SetIp(const TCHAR* InAddr, bool& bIsValid)
{
	bIsValid = false;
	if (!InAddr)
	{
		return;
	}
	std::string Text = FTCHARToUTF8(InAddr).Get();
	int32 Port = -1;
	const size_t Colon = Text.find(':');
	if (Colon != std::string::npos)
	{
		if (!ParsePort(Text.substr(Colon + 1), Port))
		{
			return;
		}
		Text.resize(Colon);
	}
	uint32 Ip = 0;
	if (!ParseDottedQuad(Text, Ip))
	{
		return;
	}
	SetIp(Ip);
	if (Port >= 0)
	{
		SetPort(Port);
	}
	bIsValid = true;
}

void FInternetAddrLinux::GetIp(uint32& OutAddr) const
{
	OutAddr = ntohl(Addr.sin_addr.s_addr);
}

void FInternetAddrLinux::SetPort(int32 InPort)
{
	Addr.sin_port = htons(uint16(InPort));
}

int32 FInternetAddrLinux::GetPort() const
{
	return ntohs(Addr.sin_port);
}

void FInternetAddrLinux::SetRawIp(const TArray<uint8>& RawAddr)
{
	if (RawAddr.Num() == 4)
	{
		std::memcpy(&Addr.sin_addr.s_addr, RawAddr.GetData(), 4);
	}
}

TArray<uint8> FInternetAddrLinux::GetRawIp() const
{
	TArray<uint8> Raw;
	Raw.SetNumUninitialized(4);
	std::memcpy(Raw.GetData(), &Addr.sin_addr.s_addr, 4);
	return Raw;
}

void FInternetAddrLinux::SetAnyAddress()
{
	Addr.sin_addr.s_addr = htonl(INADDR_ANY);
}

void FInternetAddrLinux::SetLoopbackAddress()
{
	Addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
}

void FInternetAddrLinux::SetBroadcastAddress()
{
	Addr.sin_addr.s_addr = htonl(INADDR_BROADCAST);
}

FString FInternetAddrLinux::ToString(bool bAppendPort) const
{
	const uint32 Ip = ntohl(Addr.sin_addr.s_addr);
	FString Result = FString::Printf(TEXT("%u.%u.%u.%u"), (Ip >> 24) & 0xff, (Ip >> 16) & 0xff, (Ip >> 8) & 0xff, Ip & 0xff);
	if (bAppendPort)
	{
		Result += FString::Printf(TEXT(":%d"), GetPort());
	}
	return Result;
}

bool FInternetAddrLinux::IsValid() const
{
	return Addr.sin_addr.s_addr != 0;
}

TSharedRef<FInternetAddr> FInternetAddrLinux::Clone() const
{
	TSharedRef<FInternetAddrLinux> Copy = MakeShared<FInternetAddrLinux>();
	Copy->Addr = Addr;
	return Copy;
}

// ---- FSocket ----

FSocketLinux::FSocketLinux(int InFd, ESocketType InType, const FString& InDescription)
	: FSocket(InType, InDescription, FName(TEXT("IPv4"))), Fd(InFd)
{
}

FSocketLinux::~FSocketLinux()
{
	Close();
}

bool FSocketLinux::Shutdown(ESocketShutdownMode Mode)
{
	const int How = Mode == ESocketShutdownMode::Read ? SHUT_RD : Mode == ESocketShutdownMode::Write ? SHUT_WR : SHUT_RDWR;
	if (::shutdown(Fd, How) != 0)
	{
		RecordErrno();
		return false;
	}
	return true;
}

bool FSocketLinux::Close()
{
	if (Fd < 0)
	{
		return false;
	}
	const int Result = ::close(Fd);
	Fd = -1;
	return Result == 0;
}

bool FSocketLinux::Bind(const FInternetAddr& Addr)
{
	const sockaddr_in& In = AsLinuxAddr(Addr)->GetSockAddr();
	if (::bind(Fd, reinterpret_cast<const sockaddr*>(&In), sizeof(In)) != 0)
	{
		RecordErrno();
		return false;
	}
	return true;
}

bool FSocketLinux::Connect(const FInternetAddr& Addr)
{
	const sockaddr_in& In = AsLinuxAddr(Addr)->GetSockAddr();
	int Result;
	do
	{
		Result = ::connect(Fd, reinterpret_cast<const sockaddr*>(&In), sizeof(In));
	} while (Result != 0 && errno == EINTR);
	if (Result != 0)
	{
		RecordErrno();
		// A non-blocking connect that is under way is not a failure: Wait for write tells when done.
		return errno == EINPROGRESS || errno == EWOULDBLOCK;
	}
	return true;
}

bool FSocketLinux::Listen(int32 MaxBacklog)
{
	if (::listen(Fd, MaxBacklog > 0 ? MaxBacklog : 1) != 0)
	{
		RecordErrno();
		return false;
	}
	return true;
}

int FSocketLinux::PollFor(short Events, int TimeoutMs) const
{
	pollfd Pfd{Fd, Events, 0};
	int Result;
	do
	{
		Result = ::poll(&Pfd, 1, TimeoutMs);
	} while (Result < 0 && errno == EINTR);
	if (Result < 0)
	{
		RecordErrno();
		return -1;
	}
	if (Result == 0)
	{
		return 0;
	}
	if (Pfd.revents & POLLNVAL)
	{
		return -1;
	}
	return 1;
}

bool FSocketLinux::HasPendingConnection(bool& bHasPendingConnection)
{
	bHasPendingConnection = false;
	const int Ready = PollFor(POLLIN, 0);
	if (Ready < 0)
	{
		return false;
	}
	bHasPendingConnection = Ready > 0;
	return true;
}

bool FSocketLinux::HasPendingData(uint32& PendingDataSize)
{
	PendingDataSize = 0;
	if (PollFor(POLLIN, 0) <= 0)
	{
		return false;
	}
	int Available = 0;
	if (::ioctl(Fd, FIONREAD, &Available) != 0)
	{
		RecordErrno();
		return false;
	}
	PendingDataSize = uint32(Available > 0 ? Available : 0);
	return PendingDataSize > 0;
}

FSocket* FSocketLinux::Accept(const FString& InSocketDescription)
{
	const int NewFd = ::accept4(Fd, nullptr, nullptr, SOCK_CLOEXEC);
	if (NewFd < 0)
	{
		RecordErrno();
		return nullptr;
	}
	return new FSocketLinux(NewFd, SocketType, InSocketDescription);
}

FSocket* FSocketLinux::Accept(FInternetAddr& OutAddr, const FString& InSocketDescription)
{
	sockaddr_in Peer;
	socklen_t Len = sizeof(Peer);
	const int NewFd = ::accept4(Fd, reinterpret_cast<sockaddr*>(&Peer), &Len, SOCK_CLOEXEC);
	if (NewFd < 0)
	{
		RecordErrno();
		return nullptr;
	}
	if (Peer.sin_family == AF_INET)
	{
		AsLinuxAddr(OutAddr)->SetSockAddr(Peer);
	}
	return new FSocketLinux(NewFd, SocketType, InSocketDescription);
}

bool FSocketLinux::SendTo(const uint8* Data, int32 Count, int32& BytesSent, const FInternetAddr& Destination)
{
	BytesSent = 0;
	if (Count < 0 || (!Data && Count > 0))
	{
		return false;
	}
	const sockaddr_in& In = AsLinuxAddr(Destination)->GetSockAddr();
	const ssize_t Result = ::sendto(Fd, Data, size_t(Count), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&In), sizeof(In));
	if (Result < 0)
	{
		RecordErrno();
		return false;
	}
	BytesSent = int32(Result);
	return true;
}

bool FSocketLinux::Send(const uint8* Data, int32 Count, int32& BytesSent)
{
	BytesSent = 0;
	if (Count < 0 || (!Data && Count > 0))
	{
		return false;
	}
	ssize_t Result;
	do
	{
		Result = ::send(Fd, Data, size_t(Count), MSG_NOSIGNAL);
	} while (Result < 0 && errno == EINTR);
	if (Result < 0)
	{
		RecordErrno();
		return false;
	}
	BytesSent = int32(Result);
	return true;
}

bool FSocketLinux::RecvFrom(uint8* Data, int32 BufferSize, int32& BytesRead, FInternetAddr& Source, ESocketReceiveFlags::Type Flags)
{
	BytesRead = 0;
	if (BufferSize < 0 || (!Data && BufferSize > 0))
	{
		return false;
	}
	sockaddr_in From;
	socklen_t Len = sizeof(From);
	const int NativeFlags = ((Flags & ESocketReceiveFlags::Peek) ? MSG_PEEK : 0) | ((Flags & ESocketReceiveFlags::WaitAll) ? MSG_WAITALL : 0);
	ssize_t Result;
	do
	{
		Result = ::recvfrom(Fd, Data, size_t(BufferSize), NativeFlags, reinterpret_cast<sockaddr*>(&From), &Len);
	} while (Result < 0 && errno == EINTR);
	if (Result < 0)
	{
		RecordErrno();
		return false;
	}
	if (From.sin_family == AF_INET)
	{
		AsLinuxAddr(Source)->SetSockAddr(From);
	}
	BytesRead = int32(Result);
	// A stream that returns 0 bytes was closed by the peer.
	return SocketType == ESocketType::SOCKTYPE_Datagram || Result > 0;
}

bool FSocketLinux::Recv(uint8* Data, int32 BufferSize, int32& BytesRead, ESocketReceiveFlags::Type Flags)
{
	BytesRead = 0;
	if (BufferSize < 0 || (!Data && BufferSize > 0))
	{
		return false;
	}
	const int NativeFlags = ((Flags & ESocketReceiveFlags::Peek) ? MSG_PEEK : 0) | ((Flags & ESocketReceiveFlags::WaitAll) ? MSG_WAITALL : 0);
	ssize_t Result;
	do
	{
		Result = ::recv(Fd, Data, size_t(BufferSize), NativeFlags);
	} while (Result < 0 && errno == EINTR);
	if (Result < 0)
	{
		RecordErrno();
		return false;
	}
	BytesRead = int32(Result);
	if (Result == 0 && BufferSize > 0)
	{
		GLastSocketErrno = 0;
		return SocketType == ESocketType::SOCKTYPE_Datagram;
	}
	return true;
}

bool FSocketLinux::Wait(ESocketWaitConditions::Type Condition, FTimespan WaitTime)
{
	short Events = 0;
	switch (Condition)
	{
	case ESocketWaitConditions::WaitForRead: Events = POLLIN; break;
	case ESocketWaitConditions::WaitForWrite: Events = POLLOUT; break;
	case ESocketWaitConditions::WaitForReadOrWrite: Events = POLLIN | POLLOUT; break;
	}
	const double Ms = WaitTime.GetTotalMilliseconds();
	const int TimeoutMs = Ms <= 0.0 ? 0 : Ms >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(Ms + 0.999);
	return PollFor(Events, TimeoutMs) > 0;
}

ESocketConnectionState FSocketLinux::GetConnectionState()
{
	if (Fd < 0)
	{
		return SCS_NotConnected;
	}
	int Error = 0;
	socklen_t Len = sizeof(Error);
	if (::getsockopt(Fd, SOL_SOCKET, SO_ERROR, &Error, &Len) != 0 || Error != 0)
	{
		return SCS_ConnectionError;
	}
	sockaddr_in Peer;
	socklen_t PeerLen = sizeof(Peer);
	if (::getpeername(Fd, reinterpret_cast<sockaddr*>(&Peer), &PeerLen) != 0)
	{
		return SCS_NotConnected;
	}
	// A peer that closed its side leaves the socket readable with nothing to read.
	pollfd Pfd{Fd, POLLIN, 0};
	if (::poll(&Pfd, 1, 0) > 0 && (Pfd.revents & (POLLERR | POLLHUP)))
	{
		return SCS_ConnectionError;
	}
	return SCS_Connected;
}

void FSocketLinux::GetAddress(FInternetAddr& OutAddr)
{
	sockaddr_in Local;
	socklen_t Len = sizeof(Local);
	if (::getsockname(Fd, reinterpret_cast<sockaddr*>(&Local), &Len) == 0 && Local.sin_family == AF_INET)
	{
		AsLinuxAddr(OutAddr)->SetSockAddr(Local);
	}
}

bool FSocketLinux::GetPeerAddress(FInternetAddr& OutAddr)
{
	sockaddr_in Peer;
	socklen_t Len = sizeof(Peer);
	if (::getpeername(Fd, reinterpret_cast<sockaddr*>(&Peer), &Len) != 0 || Peer.sin_family != AF_INET)
	{
		RecordErrno();
		return false;
	}
	AsLinuxAddr(OutAddr)->SetSockAddr(Peer);
	return true;
}

bool FSocketLinux::SetNonBlocking(bool bIsNonBlocking)
{
	const int Flags = ::fcntl(Fd, F_GETFL, 0);
	if (Flags < 0)
	{
		RecordErrno();
		return false;
	}
	const int NewFlags = bIsNonBlocking ? (Flags | O_NONBLOCK) : (Flags & ~O_NONBLOCK);
	return ::fcntl(Fd, F_SETFL, NewFlags) == 0;
}

namespace
{
	bool SetIntOption(int Fd, int Level, int Name, int Value)
	{
		if (::setsockopt(Fd, Level, Name, &Value, sizeof(Value)) != 0)
		{
			RecordErrno();
			return false;
		}
		return true;
	}
}

bool FSocketLinux::SetBroadcast(bool bAllowBroadcast)
{
	return SetIntOption(Fd, SOL_SOCKET, SO_BROADCAST, bAllowBroadcast ? 1 : 0);
}

bool FSocketLinux::SetNoDelay(bool bIsNoDelay)
{
	return SocketType == ESocketType::SOCKTYPE_Streaming && SetIntOption(Fd, IPPROTO_TCP, TCP_NODELAY, bIsNoDelay ? 1 : 0);
}

bool FSocketLinux::SetReuseAddr(bool bAllowReuse)
{
	return SetIntOption(Fd, SOL_SOCKET, SO_REUSEADDR, bAllowReuse ? 1 : 0);
}

bool FSocketLinux::SetLinger(bool bShouldLinger, int32 Timeout)
{
	linger L{bShouldLinger ? 1 : 0, Timeout < 0 ? 0 : Timeout};
	if (::setsockopt(Fd, SOL_SOCKET, SO_LINGER, &L, sizeof(L)) != 0)
	{
		RecordErrno();
		return false;
	}
	return true;
}

bool FSocketLinux::SetRecvErr(bool bUseErrorQueue)
{
	return SetIntOption(Fd, IPPROTO_IP, IP_RECVERR, bUseErrorQueue ? 1 : 0);
}

bool FSocketLinux::SetSendBufferSize(int32 Size, int32& NewSize)
{
	const bool bOk = SetIntOption(Fd, SOL_SOCKET, SO_SNDBUF, Size);
	socklen_t Len = sizeof(NewSize);
	::getsockopt(Fd, SOL_SOCKET, SO_SNDBUF, &NewSize, &Len);
	return bOk;
}

bool FSocketLinux::SetReceiveBufferSize(int32 Size, int32& NewSize)
{
	const bool bOk = SetIntOption(Fd, SOL_SOCKET, SO_RCVBUF, Size);
	socklen_t Len = sizeof(NewSize);
	::getsockopt(Fd, SOL_SOCKET, SO_RCVBUF, &NewSize, &Len);
	return bOk;
}

int32 FSocketLinux::GetPortNo()
{
	sockaddr_in Local;
	socklen_t Len = sizeof(Local);
	if (::getsockname(Fd, reinterpret_cast<sockaddr*>(&Local), &Len) != 0 || Local.sin_family != AF_INET)
	{
		return 0;
	}
	return ntohs(Local.sin_port);
}

// ---- Subsystem ----

namespace
{
	class FSocketSubsystemLinux final : public ISocketSubsystem
	{
	public:
		FSocket* CreateSocket(const FName& SocketType, const FString& SocketDescription, bool bForceUDP) override
		{
			const bool bDatagram = bForceUDP || SocketType == NAME_DGram;
			const int Fd = ::socket(AF_INET, (bDatagram ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
			if (Fd < 0)
			{
				RecordErrno();
				UE_LOG(LogSockets, Warning, TEXT("Could not create socket %s"), *SocketDescription);
				return nullptr;
			}
			return new FSocketLinux(Fd, bDatagram ? ESocketType::SOCKTYPE_Datagram : ESocketType::SOCKTYPE_Streaming, SocketDescription);
		}

		FSocket* CreateSocket(const FName& SocketType, const FString& SocketDescription, const FName&) override
		{
			return CreateSocket(SocketType, SocketDescription, false);
		}

		void DestroySocket(FSocket* Socket) override { delete Socket; }

		TSharedRef<FInternetAddr> CreateInternetAddr() override { return MakeShared<FInternetAddrLinux>(); }

		TSharedPtr<FInternetAddr> GetAddressFromString(const FString& InAddress) override
		{
			TSharedRef<FInternetAddr> Addr = CreateInternetAddr();
			bool bValid = false;
			Addr->SetIp(*InAddress, bValid);
			if (bValid)
			{
				return Addr;
			}
			return nullptr;
		}

		ESocketErrors GetHostByName(const ANSICHAR* HostName, FInternetAddr& OutAddr) override
		{
			if (!HostName || !*HostName)
			{
				return SE_EINVAL;
			}
			addrinfo Hints;
			std::memset(&Hints, 0, sizeof(Hints));
			Hints.ai_family = AF_INET;
			Hints.ai_socktype = SOCK_STREAM;
			addrinfo* Result = nullptr;
			const int Code = ::getaddrinfo(HostName, nullptr, &Hints, &Result);
			if (Code != 0 || !Result)
			{
				return SE_HOST_NOT_FOUND;
			}
			sockaddr_in In;
			std::memcpy(&In, Result->ai_addr, sizeof(In));
			::freeaddrinfo(Result);
			const int32 Port = OutAddr.GetPort();
			AsLinuxAddr(OutAddr)->SetSockAddr(In);
			OutAddr.SetPort(Port);
			return SE_NO_ERROR;
		}

		bool GetHostName(FString& HostName) override
		{
			char Buffer[256] = {};
			if (::gethostname(Buffer, sizeof(Buffer) - 1) != 0)
			{
				return false;
			}
			HostName = FString(Buffer);
			return true;
		}

		TSharedRef<FInternetAddr> GetLocalHostAddr(FOutputDevice&, bool& bCanBindAll) override
		{
			bCanBindAll = true;
			TArray<TSharedPtr<FInternetAddr>> Addresses;
			GetLocalAdapterAddresses(Addresses);
			for (const TSharedPtr<FInternetAddr>& Addr : Addresses)
			{
				uint32 Ip = 0;
				Addr->GetIp(Ip);
				if ((Ip >> 24) != 127)
				{
					return Addr.ToSharedRef();
				}
			}
			TSharedRef<FInternetAddr> Loopback = CreateInternetAddr();
			Loopback->SetLoopbackAddress();
			return Loopback;
		}

		bool GetLocalAdapterAddresses(TArray<TSharedPtr<FInternetAddr>>& OutAddresses) override
		{
			ifaddrs* List = nullptr;
			if (::getifaddrs(&List) != 0)
			{
				RecordErrno();
				return false;
			}
			for (ifaddrs* It = List; It; It = It->ifa_next)
			{
				if (It->ifa_addr && It->ifa_addr->sa_family == AF_INET && (It->ifa_flags & IFF_UP))
				{
					TSharedRef<FInternetAddrLinux> Addr = MakeShared<FInternetAddrLinux>();
					sockaddr_in In;
					std::memcpy(&In, It->ifa_addr, sizeof(In));
					In.sin_port = 0;
					Addr->SetSockAddr(In);
					OutAddresses.Add(Addr);
				}
			}
			::freeifaddrs(List);
			return OutAddresses.Num() > 0;
		}

		ESocketErrors GetLastErrorCode() override { return TranslateErrorCode(GLastSocketErrno); }

		ESocketErrors TranslateErrorCode(int32 Code) override
		{
			switch (Code)
			{
			case 0: return SE_NO_ERROR;
			case EINTR: return SE_EINTR;
			case EBADF: return SE_EBADF;
			case EACCES: return SE_EACCES;
			case EFAULT: return SE_EFAULT;
			case EINVAL: return SE_EINVAL;
			case EMFILE: return SE_EMFILE;
			case EWOULDBLOCK: return SE_EWOULDBLOCK;
			case EINPROGRESS: return SE_EINPROGRESS;
			case EALREADY: return SE_EALREADY;
			case ENOTSOCK: return SE_ENOTSOCK;
			case EDESTADDRREQ: return SE_EDESTADDRREQ;
			case EMSGSIZE: return SE_EMSGSIZE;
			case EPROTOTYPE: return SE_EPROTOTYPE;
			case ENOPROTOOPT: return SE_ENOPROTOOPT;
			case EPROTONOSUPPORT: return SE_EPROTONOSUPPORT;
			case EOPNOTSUPP: return SE_EOPNOTSUPP;
			case EAFNOSUPPORT: return SE_EAFNOSUPPORT;
			case EADDRINUSE: return SE_EADDRINUSE;
			case EADDRNOTAVAIL: return SE_EADDRNOTAVAIL;
			case ENETDOWN: return SE_ENETDOWN;
			case ENETUNREACH: return SE_ENETUNREACH;
			case ENETRESET: return SE_ENETRESET;
			case ECONNABORTED: return SE_ECONNABORTED;
			case ECONNRESET: return SE_ECONNRESET;
			case ENOBUFS: return SE_ENOBUFS;
			case EISCONN: return SE_EISCONN;
			case ENOTCONN: return SE_ENOTCONN;
			case ESHUTDOWN: return SE_ESHUTDOWN;
			case ETIMEDOUT: return SE_ETIMEDOUT;
			case ECONNREFUSED: return SE_ECONNREFUSED;
			case EHOSTDOWN: return SE_EHOSTDOWN;
			case EHOSTUNREACH: return SE_EHOSTUNREACH;
			case EPIPE: return SE_EPIPE;
			default: return SE_EOTHER;
			}
		}

		const TCHAR* GetSocketError(ESocketErrors Code) override
		{
			switch (Code)
			{
			case SE_NO_ERROR: return TEXT("SE_NO_ERROR");
			case SE_EWOULDBLOCK: return TEXT("SE_EWOULDBLOCK");
			case SE_EINPROGRESS: return TEXT("SE_EINPROGRESS");
			case SE_ECONNREFUSED: return TEXT("SE_ECONNREFUSED");
			case SE_ECONNRESET: return TEXT("SE_ECONNRESET");
			case SE_ETIMEDOUT: return TEXT("SE_ETIMEDOUT");
			case SE_EADDRINUSE: return TEXT("SE_EADDRINUSE");
			case SE_EADDRNOTAVAIL: return TEXT("SE_EADDRNOTAVAIL");
			case SE_ENOTCONN: return TEXT("SE_ENOTCONN");
			case SE_EPIPE: return TEXT("SE_EPIPE");
			case SE_EINVAL: return TEXT("SE_EINVAL");
			case SE_HOST_NOT_FOUND: return TEXT("SE_HOST_NOT_FOUND");
			default: return TEXT("SE_EOTHER");
			}
		}

		const TCHAR* GetSocketAPIName() const override { return TEXT("BSD"); }
	};
}

ISocketSubsystem* ISocketSubsystem::Get(const FName&)
{
	static FSocketSubsystemLinux Subsystem;
	return &Subsystem;
}

TSharedRef<FInternetAddr> ISocketSubsystem::GetLocalBindAddr(FOutputDevice&)
{
	TSharedRef<FInternetAddr> Addr = CreateInternetAddr();
	Addr->SetAnyAddress();
	return Addr;
}
