// A socket of the platform's socket subsystem. Created and destroyed through ISocketSubsystem.
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "IPAddress.h"
#include "Misc/Timespan.h"
#include "SocketTypes.h"
#include "UObject/NameTypes.h"

class SOCKETS_API FSocket
{
public:
	FSocket(ESocketType InSocketType, const FString& InDescription, const FName& InProtocol)
		: SocketType(InSocketType), SocketDescription(InDescription), SocketProtocol(InProtocol)
	{
	}
	virtual ~FSocket() = default;

	virtual bool Shutdown(ESocketShutdownMode Mode) = 0;
	virtual bool Close() = 0;
	virtual bool Bind(const FInternetAddr& Addr) = 0;
	virtual bool Connect(const FInternetAddr& Addr) = 0;
	virtual bool Listen(int32 MaxBacklog) = 0;
	// True when a connection waits to be accepted (without blocking).
	virtual bool HasPendingConnection(bool& bHasPendingConnection) = 0;
	// True when data can be read; PendingDataSize gets the bytes queued.
	virtual bool HasPendingData(uint32& PendingDataSize) = 0;
	// A new socket for the next waiting connection, or null.
	virtual FSocket* Accept(const FString& InSocketDescription) = 0;
	virtual FSocket* Accept(FInternetAddr& OutAddr, const FString& InSocketDescription) = 0;
	virtual bool SendTo(const uint8* Data, int32 Count, int32& BytesSent, const FInternetAddr& Destination) = 0;
	virtual bool Send(const uint8* Data, int32 Count, int32& BytesSent) = 0;
	virtual bool RecvFrom(uint8* Data, int32 BufferSize, int32& BytesRead, FInternetAddr& Source,
		ESocketReceiveFlags::Type Flags = ESocketReceiveFlags::None) = 0;
	// False on error or when the peer closed the connection; a non-blocking socket with nothing to
	// read returns false with BytesRead 0 and the subsystem's last error SE_EWOULDBLOCK.
	virtual bool Recv(uint8* Data, int32 BufferSize, int32& BytesRead, ESocketReceiveFlags::Type Flags = ESocketReceiveFlags::None) = 0;
	// Waits until the condition holds or WaitTime passes; true when it holds.
	virtual bool Wait(ESocketWaitConditions::Type Condition, FTimespan WaitTime) = 0;
	virtual ESocketConnectionState GetConnectionState() = 0;
	virtual void GetAddress(FInternetAddr& OutAddr) = 0;
	virtual bool GetPeerAddress(FInternetAddr& OutAddr) = 0;
	virtual bool SetNonBlocking(bool bIsNonBlocking = true) = 0;
	virtual bool SetBroadcast(bool bAllowBroadcast = true) = 0;
	virtual bool SetNoDelay(bool bIsNoDelay = true) = 0;
	virtual bool SetReuseAddr(bool bAllowReuse = true) = 0;
	virtual bool SetLinger(bool bShouldLinger = true, int32 Timeout = 0) = 0;
	virtual bool SetRecvErr(bool bUseErrorQueue = true) = 0;
	virtual bool SetSendBufferSize(int32 Size, int32& NewSize) = 0;
	virtual bool SetReceiveBufferSize(int32 Size, int32& NewSize) = 0;
	// The local port, 0 when not bound.
	virtual int32 GetPortNo() = 0;

	ESocketType GetSocketType() const { return SocketType; }
	const FString& GetDescription() const { return SocketDescription; }
	FName GetProtocol() const { return SocketProtocol; }

protected:
	const ESocketType SocketType;
	FString SocketDescription;
	FName SocketProtocol;
};
