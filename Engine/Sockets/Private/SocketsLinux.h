// POSIX implementation of the socket classes (IPv4).
#pragma once

#include "IPAddress.h"
#include "SocketSubsystem.h"
#include "Sockets.h"

#include <netinet/in.h>

class FInternetAddrLinux final : public FInternetAddr
{
public:
	FInternetAddrLinux();

	void SetIp(uint32 InAddr) override;
	void SetIp(const TCHAR* InAddr, bool& bIsValid) override;
	void GetIp(uint32& OutAddr) const override;
	void SetPort(int32 InPort) override;
	int32 GetPort() const override;
	void SetRawIp(const TArray<uint8>& RawAddr) override;
	TArray<uint8> GetRawIp() const override;
	void SetAnyAddress() override;
	void SetLoopbackAddress() override;
	void SetBroadcastAddress() override;
	FString ToString(bool bAppendPort) const override;
	bool IsValid() const override;
	TSharedRef<FInternetAddr> Clone() const override;

	const sockaddr_in& GetSockAddr() const { return Addr; }
	void SetSockAddr(const sockaddr_in& In) { Addr = In; }

	using FInternetAddr::SetPort;
	using FInternetAddr::GetPort;

private:
	sockaddr_in Addr;
};

class FSocketLinux final : public FSocket
{
public:
	FSocketLinux(int InFd, ESocketType InType, const FString& InDescription);
	~FSocketLinux() override;

	bool Shutdown(ESocketShutdownMode Mode) override;
	bool Close() override;
	bool Bind(const FInternetAddr& Addr) override;
	bool Connect(const FInternetAddr& Addr) override;
	bool Listen(int32 MaxBacklog) override;
	bool HasPendingConnection(bool& bHasPendingConnection) override;
	bool HasPendingData(uint32& PendingDataSize) override;
	FSocket* Accept(const FString& InSocketDescription) override;
	FSocket* Accept(FInternetAddr& OutAddr, const FString& InSocketDescription) override;
	bool SendTo(const uint8* Data, int32 Count, int32& BytesSent, const FInternetAddr& Destination) override;
	bool Send(const uint8* Data, int32 Count, int32& BytesSent) override;
	bool RecvFrom(uint8* Data, int32 BufferSize, int32& BytesRead, FInternetAddr& Source, ESocketReceiveFlags::Type Flags) override;
	bool Recv(uint8* Data, int32 BufferSize, int32& BytesRead, ESocketReceiveFlags::Type Flags) override;
	bool Wait(ESocketWaitConditions::Type Condition, FTimespan WaitTime) override;
	ESocketConnectionState GetConnectionState() override;
	void GetAddress(FInternetAddr& OutAddr) override;
	bool GetPeerAddress(FInternetAddr& OutAddr) override;
	bool SetNonBlocking(bool bIsNonBlocking) override;
	bool SetBroadcast(bool bAllowBroadcast) override;
	bool SetNoDelay(bool bIsNoDelay) override;
	bool SetReuseAddr(bool bAllowReuse) override;
	bool SetLinger(bool bShouldLinger, int32 Timeout) override;
	bool SetRecvErr(bool bUseErrorQueue) override;
	bool SetSendBufferSize(int32 Size, int32& NewSize) override;
	bool SetReceiveBufferSize(int32 Size, int32& NewSize) override;
	int32 GetPortNo() override;

	int GetNativeSocket() const { return Fd; }

private:
	// Polls for Events for at most TimeoutMs (negative: no limit); 1 ready, 0 timed out, -1 error.
	int PollFor(short Events, int TimeoutMs) const;

	int Fd;
};
