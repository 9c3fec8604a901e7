// Accepts connections on a listening socket on a thread of its own and hands each new socket to
// OnConnectionAccepted (called on the listener's thread; return false to have it destroyed).
#pragma once

#include "CoreTypes.h"
#include "Delegates/Delegate.h"
#include "Interfaces/IPv4/IPv4Endpoint.h"
#include "Misc/Timespan.h"

#include <atomic>
#include <thread>

class FSocket;

DECLARE_DELEGATE_RetVal_TwoParams(bool, FOnTcpListenerConnectionAccepted, FSocket*, const FIPv4Endpoint&);

class SOCKETS_API FTcpListener
{
public:
	// Opens a listening socket on the endpoint (port 0: a free port, see GetLocalEndpoint).
	FTcpListener(const FIPv4Endpoint& LocalEndpoint, const FTimespan& InSleepTime = FTimespan::FromSeconds(1), bool bInReusable = true);
	// Takes ownership of an already listening socket.
	explicit FTcpListener(FSocket& InSocket, const FTimespan& InSleepTime = FTimespan::FromSeconds(1));
	~FTcpListener();
	FTcpListener(const FTcpListener&) = delete;
	FTcpListener& operator=(const FTcpListener&) = delete;

	FOnTcpListenerConnectionAccepted& OnConnectionAccepted() { return ConnectionAcceptedDelegate; }
	const FIPv4Endpoint& GetLocalEndpoint() const { return Endpoint; }
	FSocket* GetSocket() const { return Socket; }
	bool IsActive() const { return Socket != nullptr && bRunning.load(); }
	// Stops accepting and joins the thread.
	void Stop();

private:
	void Start();
	void Run();

	FOnTcpListenerConnectionAccepted ConnectionAcceptedDelegate;
	FIPv4Endpoint Endpoint;
	FSocket* Socket = nullptr;
	int32 WakeFd = -1;
	std::atomic<bool> bStopping{false};
	std::atomic<bool> bRunning{false};
	std::thread Thread;
};
