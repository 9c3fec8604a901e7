// Builds a TCP socket in one expression:
//   FSocket* S = FTcpSocketBuilder(TEXT("Control")).AsReusable().BoundToEndpoint(Ep).Listening(8).Build();
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Interfaces/IPv4/IPv4Endpoint.h"

// Collects the options of a TCP socket through chained calls and creates the socket at the end.
// Each option call changes the builder it is made on and returns a copy, so both one long chain
// and a named builder that is adjusted later carry the options set so far into Build. Build is
// const, so it leaves the collected options as they were.
class FSocket;

class SOCKETS_API FTcpSocketBuilder
{
public:
	explicit FTcpSocketBuilder(const FString& InDescription) : Description(InDescription) {}

	FTcpSocketBuilder AsBlocking() { bBlocking = true; return *this; }
	FTcpSocketBuilder AsNonBlocking() { bBlocking = false; return *this; }
	FTcpSocketBuilder AsReusable() { bReusable = true; return *this; }
	// Passing false takes back an earlier AsReusable.
	FTcpSocketBuilder AsReusable(bool bInReusable) { bReusable = bInReusable; return *this; }
	FTcpSocketBuilder BoundToAddress(const FIPv4Address& Address) { BoundEndpoint.Address = Address; bBound = true; return *this; }
	FTcpSocketBuilder BoundToEndpoint(const FIPv4Endpoint& Endpoint) { BoundEndpoint = Endpoint; bBound = true; return *this; }
	FTcpSocketBuilder BoundToPort(int32 Port) { BoundEndpoint.Port = uint16(Port); bBound = true; return *this; }
	FTcpSocketBuilder Lingering(int32 Timeout) { bLinger = true; LingerTimeout = Timeout; return *this; }
	FTcpSocketBuilder Listening(int32 MaxBacklog) { bListen = true; ListenBacklog = MaxBacklog; return *this; }
	FTcpSocketBuilder WithReceiveBufferSize(int32 Size) { ReceiveBufferSize = Size; return *this; }
	FTcpSocketBuilder WithSendBufferSize(int32 Size) { SendBufferSize = Size; return *this; }
	FTcpSocketBuilder WithNoDelay() { bNoDelay = true; return *this; }

	// The socket, or null when a step failed (the partial socket is destroyed).
	FSocket* Build() const;

private:
	FString Description;
	FIPv4Endpoint BoundEndpoint;
	int32 ListenBacklog = 1;
	int32 LingerTimeout = 0;
	int32 ReceiveBufferSize = 0;
	int32 SendBufferSize = 0;
	bool bBlocking = false;
	bool bBound = false;
	bool bLinger = false;
	bool bListen = false;
	bool bReusable = false;
	bool bNoDelay = false;
};
