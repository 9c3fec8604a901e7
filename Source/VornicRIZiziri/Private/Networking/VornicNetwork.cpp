#include "Networking/VornicNetwork.h"

#include "HAL/RunnableThread.h"
#include "Networking/VornicNetworkCommands.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

DEFINE_LOG_CATEGORY_STATIC(LogVornicNetwork, Log, All);

namespace
{
	constexpr int BufferBytes = 16384;
	// How long an idle pass waits for a connection or data before it looks at the stop signal again.
	constexpr int PollMilliseconds = 20;

	bool ParseIPv4(const FString& Text, in_addr& Out)
	{
		return ::inet_pton(AF_INET, TCHAR_TO_UTF8(*Text), &Out) == 1;
	}

	void SetBuffers(int Socket)
	{
		const int Size = BufferBytes;
		::setsockopt(Socket, SOL_SOCKET, SO_SNDBUF, &Size, sizeof(Size));
		::setsockopt(Socket, SOL_SOCKET, SO_RCVBUF, &Size, sizeof(Size));
	}

	// Waits until the socket can be read (data, a connection or its end); false on time-out.
	bool WaitReadable(int Socket, int Milliseconds)
	{
		pollfd Entry{};
		Entry.fd = Socket;
		Entry.events = POLLIN;
		return ::poll(&Entry, 1, Milliseconds) > 0;
	}

	int32 ReadInt32(const uint8* Bytes)
	{
		uint32 Value = 0;
		for (int I = 3; I >= 0; --I)
		{
			Value = (Value << 8) | Bytes[I];
		}
		return int32(Value);
	}
}

FVornicNetworkCommandFactory& FVornicNetworkCommandFactory::Get()
{
	static FVornicNetworkCommandFactory Instance;
	return Instance;
}

FVornicNetworkCommandFactory::FVornicNetworkCommandFactory()
{
	RegisterNetCmdFactories();
}

void FVornicNetworkCommandFactory::RegisterNetCmdFactories()
{
	Factories.Add(1, MakeShared<FVornicNetCmdMoveCharacterFactory, ESPMode::ThreadSafe>());
	Factories.Add(2, MakeShared<FVornicNetCmdRotateCharacterFactory, ESPMode::ThreadSafe>());
	Factories.Add(101, MakeShared<FVornicNetCmdTransformFactory, ESPMode::ThreadSafe>());
	Factories.Add(102, MakeShared<FVornicNetCmdHideShowFactory, ESPMode::ThreadSafe>());
	Factories.Add(103, MakeShared<FVornicNetCmdDisableKeyFactory, ESPMode::ThreadSafe>());
}

IVornicNetCmdFactory* FVornicNetworkCommandFactory::Find(int32 CommandNumber) const
{
	const TSharedPtr<IVornicNetCmdFactory, ESPMode::ThreadSafe>* Found = Factories.Find(CommandNumber);
	return Found ? Found->Get() : nullptr;
}

FVornicNetwork::~FVornicNetwork()
{
	StopNetwork();
	FVornicNetworkCommandPtr Dropped;
	while (Commands.Dequeue(Dropped))
	{
	}
}

bool FVornicNetwork::StartAsTCPServer(const FString& Description, const FString& InAddress, int32 InPort)
{
	if (Mode.load() != 0 || IsRunning())
	{
		return false;
	}
	in_addr Ip{};
	// Local control listens on the loopback address only.
	if (!ParseIPv4(InAddress, Ip) || (ntohl(Ip.s_addr) >> 24) != 127 || InPort < 0 || InPort > 65535)
	{
		UE_LOG(LogVornicNetwork, Warning, TEXT("The remote-control channel listens only on a loopback address (%s refused)"), *InAddress);
		return false;
	}
	const int Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (Socket < 0)
	{
		return false;
	}
	SetBuffers(Socket);
	sockaddr_in Where{};
	Where.sin_family = AF_INET;
	Where.sin_addr = Ip;
	Where.sin_port = htons(uint16(InPort));
	socklen_t Length = sizeof(Where);
	if (::bind(Socket, reinterpret_cast<sockaddr*>(&Where), sizeof(Where)) != 0 || ::listen(Socket, 1) != 0
		|| ::getsockname(Socket, reinterpret_cast<sockaddr*>(&Where), &Length) != 0)
	{
		UE_LOG(LogVornicNetwork, Warning, TEXT("%s could not listen on %s:%d"), *Description, *InAddress, InPort);
		::close(Socket);
		return false;
	}
	{
		std::lock_guard<std::mutex> Lock(SocketMutex);
		ListenSocket = Socket;
		if (ConnectionSocket >= 0)
		{
			::close(ConnectionSocket);
			ConnectionSocket = -1;
		}
	}
	ListenPort = int32(ntohs(Where.sin_port));
	Address = InAddress;
	Port = InPort;
	Mode = 1;
	StartThread();
	return true;
}

bool FVornicNetwork::StartAsTCPClient(const FString& Description, const FString& InAddress, int32 InPort)
{
	if (Mode.load() != 0 || IsRunning())
	{
		return false;
	}
	const int Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (Socket < 0)
	{
		UE_LOG(LogVornicNetwork, Warning, TEXT("%s could not be made"), *Description);
		return false;
	}
	SetBuffers(Socket);
	{
		std::lock_guard<std::mutex> Lock(SocketMutex);
		ConnectionSocket = Socket;
	}
	Address = InAddress;
	Port = InPort;
	Mode = 2;
	StartThread();
	return true;
}

void FVornicNetwork::StartThread()
{
	RunCounter.Reset();
	RunCounter.Increment();
	Thread = FRunnableThread::Create(this, TEXT("VornicNetwork"));
}

void FVornicNetwork::Stop()
{
	RunCounter.Increment();
	{
		std::lock_guard<std::mutex> Lock(WaitMutex);
	}
	WaitSignal.notify_all();
}

void FVornicNetwork::StopNetwork()
{
	if (Thread)
	{
		Stop();
		{
			// A receive or a connection attempt in progress ends at once.
			std::lock_guard<std::mutex> Lock(SocketMutex);
			for (const int Socket : {ListenSocket, ConnectionSocket})
			{
				if (Socket >= 0)
				{
					::shutdown(Socket, SHUT_RDWR);
				}
			}
		}
		Thread->WaitForCompletion();
		delete Thread;
		Thread = nullptr;
	}
	std::lock_guard<std::mutex> Lock(SocketMutex);
	for (int* Socket : {&ListenSocket, &ConnectionSocket})
	{
		if (*Socket >= 0)
		{
			::close(*Socket);
			*Socket = -1;
		}
	}
	ListenPort = 0;
	Mode = 0;
}

void FVornicNetwork::IdleWait(int32 Milliseconds)
{
	std::unique_lock<std::mutex> Lock(WaitMutex);
	WaitSignal.wait_for(Lock, std::chrono::milliseconds(Milliseconds), [this] { return !IsRunning(); });
}

uint32 FVornicNetwork::Run()
{
	if (Mode.load() == 2)
	{
		while (IsRunning() && !ConnectedTo())
		{
			IdleWait(100);
		}
	}
	while (IsRunning())
	{
		if (Mode.load() == 1)
		{
			TickServer();
		}
		else
		{
			bool bConnected = false;
			{
				std::lock_guard<std::mutex> Lock(SocketMutex);
				bConnected = ConnectionSocket >= 0;
			}
			// A client whose controller left stays disconnected (and idle) until it is stopped.
			if (bConnected)
			{
				TickClient();
			}
			else
			{
				IdleWait(100);
			}
		}
	}
	return 0;
}

bool FVornicNetwork::ConnectedTo()
{
	in_addr Ip{};
	if (!ParseIPv4(Address, Ip) || Port < 0 || Port > 65535)
	{
		return false;
	}
	sockaddr_in Where{};
	Where.sin_family = AF_INET;
	Where.sin_addr = Ip;
	Where.sin_port = htons(uint16(Port));
	int Socket = -1;
	{
		std::lock_guard<std::mutex> Lock(SocketMutex);
		Socket = ConnectionSocket;
	}
	if (Socket < 0)
	{
		return false;
	}
	if (::connect(Socket, reinterpret_cast<sockaddr*>(&Where), sizeof(Where)) == 0)
	{
		return true;
	}
	// A failed attempt leaves the socket unusable for another: make a fresh one.
	const int Fresh = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (Fresh >= 0)
	{
		SetBuffers(Fresh);
		std::lock_guard<std::mutex> Lock(SocketMutex);
		::close(ConnectionSocket);
		ConnectionSocket = Fresh;
	}
	return false;
}

void FVornicNetwork::TickServer()
{
	int Listen = -1;
	int Connection = -1;
	{
		std::lock_guard<std::mutex> Lock(SocketMutex);
		Listen = ListenSocket;
		Connection = ConnectionSocket;
	}
	pollfd Entries[2]{};
	Entries[0].fd = Listen;
	Entries[0].events = POLLIN;
	Entries[1].fd = Connection;
	Entries[1].events = POLLIN;
	if (::poll(Entries, Connection >= 0 ? 2 : 1, PollMilliseconds) <= 0)
	{
		return;
	}
	if (Entries[0].revents & POLLIN)
	{
		// A new controller replaces the one before it.
		const int Accepted = ::accept4(Listen, nullptr, nullptr, SOCK_CLOEXEC);
		if (Accepted >= 0)
		{
			std::lock_guard<std::mutex> Lock(SocketMutex);
			if (ConnectionSocket >= 0)
			{
				::close(ConnectionSocket);
			}
			ConnectionSocket = Accepted;
			return;
		}
	}
	if (Connection >= 0 && (Entries[1].revents & (POLLIN | POLLHUP | POLLERR)))
	{
		TickClient();
	}
}

void FVornicNetwork::TickClient()
{
	TArray<uint8> Frame;
	if (!ReadData(Frame))
	{
		return;
	}
	FramesRead.fetch_add(1);
	if (Frame.Num() < 8)
	{
		return;
	}
	IVornicNetCmdFactory* Factory = FVornicNetworkCommandFactory::Get().Find(ReadInt32(Frame.GetData() + 4));
	if (IVornicNetworkCommand* Command = Factory ? Factory->CreateCommand(Frame) : nullptr)
	{
		PendingCount.fetch_add(1);
		Commands.Enqueue(FVornicNetworkCommandPtr(Command));
	}
}

bool FVornicNetwork::ReceiveAll(uint8* Into, int32 Count)
{
	int Socket = -1;
	{
		std::lock_guard<std::mutex> Lock(SocketMutex);
		Socket = ConnectionSocket;
	}
	int32 Received = 0;
	while (Received < Count)
	{
		if (!IsRunning() || Socket < 0)
		{
			return false;
		}
		if (!WaitReadable(Socket, PollMilliseconds))
		{
			continue;
		}
		const ssize_t N = ::recv(Socket, Into + Received, size_t(Count - Received), 0);
		if (N < 0 && errno == EINTR)
		{
			continue;
		}
		if (N <= 0)
		{
			return false;
		}
		Received += int32(N);
	}
	return true;
}

bool FVornicNetwork::ReadData(TArray<uint8>& OutFrame)
{
	OutFrame.Reset();
	int Socket = -1;
	{
		std::lock_guard<std::mutex> Lock(SocketMutex);
		Socket = ConnectionSocket;
	}
	if (Socket < 0 || !WaitReadable(Socket, Mode.load() == 2 ? PollMilliseconds : 0))
	{
		return false;
	}
	uint8 Header[4];
	if (!ReceiveAll(Header, 4))
	{
		// The controller left (or the channel stops): the connection ends.
		CloseConnection();
		return false;
	}
	const int32 Length = ReadInt32(Header);
	if (Length < MinFrameLength || Length > MaxFrameLength)
	{
		FramesRefused.fetch_add(1);
		UE_LOG(LogVornicNetwork, Warning, TEXT("A remote-control frame of length %d closes the connection"), Length);
		CloseConnection();
		return false;
	}
	OutFrame.SetNumUninitialized(Length + 4);
	std::memcpy(OutFrame.GetData(), Header, 4);
	if (!ReceiveAll(OutFrame.GetData() + 4, Length))
	{
		OutFrame.Reset();
		CloseConnection();
		return false;
	}
	return true;
}

void FVornicNetwork::CloseConnection()
{
	std::lock_guard<std::mutex> Lock(SocketMutex);
	if (ConnectionSocket >= 0)
	{
		::close(ConnectionSocket);
		ConnectionSocket = -1;
	}
}

void FVornicNetwork::GetPendingCommands(TArray<FVornicNetworkCommandPtr>& OutCommands)
{
	const int32 Count = PendingCount.load();
	OutCommands.Reset();
	for (int32 I = 0; I < Count; ++I)
	{
		FVornicNetworkCommandPtr Command;
		if (!Commands.Dequeue(Command))
		{
			break;
		}
		PendingCount.fetch_sub(1);
		OutCommands.Add(MoveTemp(Command));
	}
}
