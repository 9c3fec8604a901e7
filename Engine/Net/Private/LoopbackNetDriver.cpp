// The in-process transport.
#include "LoopbackNetDriver.h"

#include "NetLog.h"
#include "UObject/WeakObjectPtr.h"

namespace
{
	// Both ends hold this through a shared pointer, so messages already sent stay readable after
	// the sending link is destroyed.
	struct FLoopbackPipe
	{
		// Messages travelling to each side (0: client, 1: server).
		TArray<TArray<uint8>> ToSide[2];
		// One flag serves both directions: whichever end closes first stops sending for both.
		bool bClosed = false;
	};

	class FLoopbackLink final : public FNetLink
	{
	public:
		FLoopbackLink(TSharedPtr<FLoopbackPipe> InPipe, int32 InSide, ULoopbackNetDriver* InOwner, const FString& InRemote)
			: Pipe(MoveTemp(InPipe)), Side(InSide), Owner(InOwner), Remote(InRemote)
		{
		}
		~FLoopbackLink() override { Close(); }

		void Send(const TArray<uint8>& Message, bool bReliable) override
		{
			if (Pipe->bClosed)
			{
				return;
			}
			ULoopbackNetDriver* Driver = Owner.Get();
			// The sender's own driver decides on the drop; once that driver is gone, unreliable
			// messages go through like reliable ones.
			if (!bReliable && Driver != nullptr && Driver->bDropUnreliable)
			{
				++Driver->NumDroppedUnreliable;
				return;
			}
			// The client (side 0) adds to ToSide[1], which the server's Receive empties, and the
			// reverse.
			Pipe->ToSide[1 - Side].Add(Message);
		}
		bool Receive(FNetInbox& Out) override
		{
			for (const TArray<uint8>& Message : Pipe->ToSide[Side])
			{
				Out.Add(Message.GetData(), Message.Num());
			}
			Pipe->ToSide[Side].Reset();
			// The queue is drained before this result, so messages sent ahead of a close still
			// arrive with the call that reports it.
			return !Pipe->bClosed;
		}
		void Close() override { Pipe->bClosed = true; }
		bool IsOpen() const override { return !Pipe->bClosed; }
		FString GetRemoteAddress() const override { return Remote; }

	private:
		TSharedPtr<FLoopbackPipe> Pipe;
		int32 Side;
		TWeakObjectPtr<ULoopbackNetDriver> Owner;
		FString Remote;
	};

	TMap<int32, TWeakObjectPtr<ULoopbackNetDriver>>& Listeners()
	{
		static TMap<int32, TWeakObjectPtr<ULoopbackNetDriver>> Map;
		return Map;
	}

	int32 GNextClientNumber = 1;
}

FString ULoopbackNetDriver::LowLevelGetNetworkNumber()
{
	return ListenPort > 0 ? FString::Printf(TEXT("127.0.0.1:%d"), ListenPort) : FString();
}

void ULoopbackNetDriver::AddIncomingLink(TUniquePtr<FNetLink> Link)
{
	IncomingLinks.Add(MoveTemp(Link));
}

bool ULoopbackNetDriver::LowLevelListen(const FURL& ListenURL, FString& Error)
{
	const int32 Port = ListenURL.Port;
	if (Port <= 0 || Port > 65535)
	{
		Error = FString::Printf(TEXT("Invalid port %d"), Port);
		return false;
	}
	// An entry whose driver no longer exists counts as free, and the Add below replaces it.
	if (const TWeakObjectPtr<ULoopbackNetDriver>* Existing = Listeners().Find(Port); Existing != nullptr && Existing->IsValid())
	{
		Error = FString::Printf(TEXT("Port %d is in use"), Port);
		return false;
	}
	Listeners().Add(Port, this);
	ListenPort = Port;
	return true;
}

TUniquePtr<FNetLink> ULoopbackNetDriver::LowLevelConnect(const FURL& ConnectURL, FString& Error)
{
	const TWeakObjectPtr<ULoopbackNetDriver>* Found = Listeners().Find(ConnectURL.Port);
	ULoopbackNetDriver* Server = Found ? Found->Get() : nullptr;
	// An entry alone is not enough: the driver must still hold this port as its ListenPort, which
	// shutdown sets to 0.
	if (Server == nullptr || Server->ListenPort != ConnectURL.Port)
	{
		Error = FString::Printf(TEXT("Nothing listens on %s"), *ConnectURL.GetHostPortString());
		return nullptr;
	}
	TSharedPtr<FLoopbackPipe> Pipe = MakeShared<FLoopbackPipe>();
	const FString ClientName = FString::Printf(TEXT("loopback-client-%d"), GNextClientNumber++);
	// The server's end waits in IncomingLinks until its next tick; what the client sends meanwhile
	// collects in the pipe.
	Server->AddIncomingLink(MakeUnique<FLoopbackLink>(Pipe, 1, Server, ClientName));
	return MakeUnique<FLoopbackLink>(Pipe, 0, this, ConnectURL.GetHostPortString());
}

void ULoopbackNetDriver::LowLevelTick()
{
	// Taken out first, so a link that arrives during AcceptLink joins the emptied list for the
	// next tick and leaves this loop's array unchanged.
	TArray<TUniquePtr<FNetLink>> Links = MoveTemp(IncomingLinks);
	IncomingLinks.Reset();
	for (TUniquePtr<FNetLink>& Link : Links)
	{
		AcceptLink(MoveTemp(Link));
	}
}

void ULoopbackNetDriver::LowLevelShutdown()
{
	if (ListenPort > 0)
	{
		if (const TWeakObjectPtr<ULoopbackNetDriver>* Found = Listeners().Find(ListenPort); Found != nullptr && Found->Get() == this)
		{
			Listeners().Remove(ListenPort);
		}
		ListenPort = 0;
	}
	// Destroying links not yet accepted closes their pipes, so the waiting clients' Receive
	// returns false.
	IncomingLinks.Reset();
}
