#include "Common/TcpListener.h"

#include "Common/TcpSocketBuilder.h"
#include "SocketSubsystem.h"
#include "Sockets.h"
#include "SocketsLinux.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

FTcpListener::FTcpListener(const FIPv4Endpoint& LocalEndpoint, const FTimespan&, bool bInReusable)
	: Endpoint(LocalEndpoint)
{
	Socket = FTcpSocketBuilder(TEXT("FTcpListener")).AsReusable(bInReusable).BoundToEndpoint(LocalEndpoint).Listening(8).AsNonBlocking().Build();
	if (Socket)
	{
		Endpoint.Port = uint16(Socket->GetPortNo());
		Start();
	}
}

FTcpListener::FTcpListener(FSocket& InSocket, const FTimespan&)
	: Socket(&InSocket)
{
	TSharedRef<FInternetAddr> Addr = ISocketSubsystem::Get(PLATFORM_SOCKETSUBSYSTEM)->CreateInternetAddr();
	Socket->GetAddress(*Addr);
	Endpoint = FIPv4Endpoint(*Addr);
	Socket->SetNonBlocking(true);
	Start();
}

FTcpListener::~FTcpListener()
{
	Stop();
	if (Socket)
	{
		ISocketSubsystem::Get(PLATFORM_SOCKETSUBSYSTEM)->DestroySocket(Socket);
		Socket = nullptr;
	}
	if (WakeFd >= 0)
	{
		::close(WakeFd);
	}
}

void FTcpListener::Start()
{
	WakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
	bRunning = true;
	Thread = std::thread([this] { Run(); });
}

void FTcpListener::Stop()
{
	bStopping = true;
	if (WakeFd >= 0)
	{
		const uint64 One = 1;
		[[maybe_unused]] const ssize_t Written = ::write(WakeFd, &One, sizeof(One));
	}
	if (Thread.joinable())
	{
		Thread.join();
	}
	bRunning = false;
}

void FTcpListener::Run()
{
	ISocketSubsystem* Subsystem = ISocketSubsystem::Get(PLATFORM_SOCKETSUBSYSTEM);
	const int ListenFd = static_cast<FSocketLinux*>(Socket)->GetNativeSocket();
	while (!bStopping)
	{
		// Waits for a connection or the stop signal.
		pollfd Fds[2] = {{ListenFd, POLLIN, 0}, {WakeFd, POLLIN, 0}};
		const int Ready = ::poll(Fds, 2, -1);
		if (Ready < 0)
		{
			if (errno == EINTR)
			{
				continue;
			}
			break;
		}
		if (bStopping || (Fds[1].revents & POLLIN))
		{
			break;
		}
		if (Fds[0].revents & POLLIN)
		{
			TSharedRef<FInternetAddr> Remote = Subsystem->CreateInternetAddr();
			FSocket* Accepted = Socket->Accept(*Remote, TEXT("FTcpListener client"));
			if (!Accepted)
			{
				continue;
			}
			const FIPv4Endpoint RemoteEndpoint(*Remote);
			const bool bKept = ConnectionAcceptedDelegate.IsBound() && ConnectionAcceptedDelegate.Execute(Accepted, RemoteEndpoint);
			if (!bKept)
			{
				Subsystem->DestroySocket(Accepted);
			}
		}
		else if (Fds[0].revents & (POLLERR | POLLNVAL))
		{
			break;
		}
	}
	bRunning = false;
}
