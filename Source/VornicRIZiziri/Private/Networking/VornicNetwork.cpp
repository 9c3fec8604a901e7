#include "Networking/VornicNetwork.h"

#include "HAL/PlatformTime.h"
#include "HAL/RunnableThread.h"
#include "Misc/LimitSetting.h"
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

	const TLimitSetting<int32> MaxFrameBytesSetting(TEXT("VornicRemoteControl"), TEXT("MaxFrameBytes"), 1 << 20, 4, MAX_int32 - 4);
	const TLimitSetting<double> FrameDeadlineSetting(TEXT("VornicRemoteControl"), TEXT("FrameDeadlineSeconds"), FVornicNetwork::DefaultFrameDeadline, 0.01, 3600.0);
	const TLimitSetting<int64> MaxQueuedCommandBytesSetting(TEXT("VornicRemoteControl"), TEXT("MaxQueuedCommandBytes"),
		FVornicNetwork::DefaultMaxQueuedCommandBytes, 1, MAX_int64);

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
	TPair<FVornicNetworkCommandPtr, int32> Dropped;
	while (Commands.Dequeue(Dropped))
	{
	}
}

bool FVornicNetwork::StartAsTCPServer(const FString& Description, const FString& InAddress, int32 InPort)
{
	// A channel that runs, or that was stopped but not yet released (its thread and sockets still
	// held), does not start again: a second start would lose them.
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
		for (const FConnection& Connection : Connections)
		{
			::close(Connection.Socket);
		}
		Connections.Reset();
		NumConnections = 0;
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
	// As for the server: never over a channel that still holds its thread and sockets.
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
		Connections.Reset();
		Connections.Add(FConnection{Socket});
	}
	Address = InAddress;
	Port = InPort;
	Mode = 2;
	StartThread();
	return true;
}

void FVornicNetwork::StartThread()
{
	// The thread reads the limits as they were when the channel started.
	MaxFrameLength.store(MaxFrameBytesSetting.Get());
	FrameDeadline.store(FrameDeadlineSetting.Get());
	MaxQueuedBytes.store(MaxQueuedCommandBytesSetting.Get());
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
			if (ListenSocket >= 0)
			{
				::shutdown(ListenSocket, SHUT_RDWR);
			}
			for (const FConnection& Connection : Connections)
			{
				::shutdown(Connection.Socket, SHUT_RDWR);
			}
		}
		Thread->WaitForCompletion();
		delete Thread;
		Thread = nullptr;
	}
	std::lock_guard<std::mutex> Lock(SocketMutex);
	if (ListenSocket >= 0)
	{
		::close(ListenSocket);
		ListenSocket = -1;
	}
	for (const FConnection& Connection : Connections)
	{
		::close(Connection.Socket);
	}
	Connections.Reset();
	NumConnections = 0;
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
			// A client whose controller left stays disconnected (and idle) until it is stopped.
			if (Connections.Num() > 0)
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
	// Only this thread changes the connections; the game thread reads them under the lock.
	if (Connections.Num() == 0)
	{
		return false;
	}
	if (::connect(Connections[0].Socket, reinterpret_cast<sockaddr*>(&Where), sizeof(Where)) == 0)
	{
		NumConnections = 1;
		return true;
	}
	// A failed attempt leaves the socket unusable for another: make a fresh one.
	const int Fresh = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (Fresh >= 0)
	{
		SetBuffers(Fresh);
		std::lock_guard<std::mutex> Lock(SocketMutex);
		::close(Connections[0].Socket);
		Connections[0].Socket = Fresh;
	}
	return false;
}

void FVornicNetwork::TickServer()
{
	// The listening socket, then the controller's connection.
	pollfd Entries[MaxConnections + 1]{};
	Entries[0] = pollfd{ListenSocket, POLLIN, 0};
	for (int32 Index = 0; Index < Connections.Num(); ++Index)
	{
		Entries[Index + 1] = pollfd{Connections[Index].Socket, POLLIN, 0};
	}
	// While the game thread has not taken what waits, the connection is not read (nor polled).
	const bool bQueueFull = IsQueueFull();
	const int Ready = ::poll(Entries, nfds_t(bQueueFull ? 1 : Connections.Num() + 1), PollMilliseconds);
	// The connection is served without blocking: its bytes, its frames, its deadline.
	for (int32 Index = Connections.Num() - 1; Index >= 0; --Index)
	{
		const bool bReadable = !bQueueFull && Ready > 0 && (Entries[Index + 1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
		if (!ServeConnection(Connections[Index], bReadable))
		{
			CloseConnection(Index);
		}
	}
	if (Ready > 0 && (Entries[0].revents & POLLIN))
	{
		const int Accepted = ::accept4(ListenSocket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
		if (Accepted >= 0)
		{
			// The new controller replaces the one before.
			if (Connections.Num() >= MaxConnections)
			{
				CloseConnection(0);
			}
			std::lock_guard<std::mutex> Lock(SocketMutex);
			Connections.Add(FConnection{Accepted});
			NumConnections = Connections.Num();
		}
	}
}

void FVornicNetwork::TickClient()
{
	if (IsQueueFull())
	{
		IdleWait(PollMilliseconds);
	}
	const bool bReadable = !IsQueueFull() && WaitReadable(Connections[0].Socket, PollMilliseconds);
	if (!ServeConnection(Connections[0], bReadable))
	{
		CloseConnection(0);
	}
}

bool FVornicNetwork::ServeConnection(FConnection& Connection, bool bReadable)
{
	if (IsQueueFull())
	{
		// The frame in progress has its deadline from when the channel reads again.
		if (Connection.PartialSince >= 0.0)
		{
			Connection.PartialSince = FPlatformTime::Seconds();
		}
		return true;
	}
	if (bReadable)
	{
		uint8 Bytes[BufferBytes];
		const ssize_t N = ::recv(Connection.Socket, Bytes, sizeof(Bytes), MSG_DONTWAIT);
		if (N == 0 || (N < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
		{
			// The controller left (or the channel stops): the connection ends.
			return false;
		}
		if (N > 0)
		{
			Connection.Pending.Append(Bytes, int32(N));
		}
	}
	TArray<uint8> Frame;
	int32 Result = 0;
	while (!IsQueueFull() && (Result = ReadData(Connection, Frame)) > 0)
	{
		// Counted once it waits for the game thread: a reader that sees N frames read finds them all
		// queued or taken.
		QueueCommand(Frame);
		FramesRead.fetch_add(1);
		Connection.PartialSince = -1.0;
	}
	if (Result < 0)
	{
		return false;
	}
	const double Now = FPlatformTime::Seconds();
	if (Connection.Pending.Num() == 0)
	{
		Connection.PartialSince = -1.0;
	}
	else if (Connection.PartialSince < 0.0)
	{
		// A frame begins: its deadline runs from its first bytes.
		Connection.PartialSince = Now;
	}
	else if (Now - Connection.PartialSince > FrameDeadline.load())
	{
		FramesRefused.fetch_add(1);
		UE_LOG(LogVornicNetwork, Warning, TEXT("A remote-control frame left unfinished for %.1f s closes its connection"), FrameDeadline.load());
		return false;
	}
	return true;
}

int32 FVornicNetwork::ReadData(FConnection& Connection, TArray<uint8>& OutFrame)
{
	OutFrame.Reset();
	if (Connection.Pending.Num() < 4)
	{
		return 0;
	}
	const int32 Length = ReadInt32(Connection.Pending.GetData());
	if (Length < MinFrameLength || Length > MaxFrameLength.load())
	{
		FramesRefused.fetch_add(1);
		UE_LOG(LogVornicNetwork, Warning, TEXT("A remote-control frame of length %d closes the connection"), Length);
		return -1;
	}
	if (Connection.Pending.Num() < Length + 4)
	{
		return 0;
	}
	OutFrame.Append(Connection.Pending.GetData(), Length + 4);
	Connection.Pending.RemoveAt(0, Length + 4);
	return 1;
}

void FVornicNetwork::QueueCommand(TArray<uint8>& Frame)
{
	if (Frame.Num() < 8)
	{
		return;
	}
	IVornicNetCmdFactory* Factory = FVornicNetworkCommandFactory::Get().Find(ReadInt32(Frame.GetData() + 4));
	if (IVornicNetworkCommand* Command = Factory ? Factory->CreateCommand(Frame) : nullptr)
	{
		QueuedBytes.fetch_add(Frame.Num());
		PendingCount.fetch_add(1);
		Commands.Enqueue(TPair<FVornicNetworkCommandPtr, int32>(FVornicNetworkCommandPtr(Command), Frame.Num()));
	}
}

void FVornicNetwork::CloseConnection(int32 Index)
{
	std::lock_guard<std::mutex> Lock(SocketMutex);
	if (Connections.IsValidIndex(Index))
	{
		::close(Connections[Index].Socket);
		Connections.RemoveAt(Index);
	}
	NumConnections = Connections.Num();
}

void FVornicNetwork::GetPendingCommands(TArray<FVornicNetworkCommandPtr>& OutCommands)
{
	const int32 Count = PendingCount.load();
	OutCommands.Reset();
	for (int32 I = 0; I < Count; ++I)
	{
		TPair<FVornicNetworkCommandPtr, int32> Command;
		if (!Commands.Dequeue(Command))
		{
			break;
		}
		PendingCount.fetch_sub(1);
		QueuedBytes.fetch_sub(Command.Value);
		OutCommands.Add(MoveTemp(Command.Key));
	}
}
