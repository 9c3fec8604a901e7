#include "Common/TcpSocketBuilder.h"
#include "Interfaces/IPv4/IPv4Address.h"
#include "Interfaces/IPv4/IPv4Endpoint.h"
#include "SocketSubsystem.h"
#include "Sockets.h"

#include <string>

namespace UE::Sockets::Private
{
	bool ParseIPv4(const std::string& Text, uint32& Out);
	bool ParseIPv4Port(const std::string& Text, int32& Out);
}

const FIPv4Address FIPv4Address::Any(0, 0, 0, 0);
const FIPv4Address FIPv4Address::InternalLoopback(127, 0, 0, 1);
const FIPv4Address FIPv4Address::LanBroadcast(255, 255, 255, 255);
const FIPv4Endpoint FIPv4Endpoint::Any(FIPv4Address(0, 0, 0, 0), 0);

FString FIPv4Address::ToString() const
{
	return FString::Printf(TEXT("%u.%u.%u.%u"), uint32(A), uint32(B), uint32(C), uint32(D));
}

bool FIPv4Address::Parse(const FString& AddressString, FIPv4Address& OutAddress)
{
	uint32 Value = 0;
	if (!UE::Sockets::Private::ParseIPv4(FTCHARToUTF8(*AddressString).Get(), Value))
	{
		return false;
	}
	OutAddress.Value = Value;
	return true;
}

FIPv4Endpoint::FIPv4Endpoint(const TSharedPtr<FInternetAddr>& InternetAddr)
{
	if (InternetAddr.IsValid())
	{
		*this = FIPv4Endpoint(*InternetAddr);
	}
}

FIPv4Endpoint::FIPv4Endpoint(const FInternetAddr& InternetAddr)
{
	uint32 Ip = 0;
	InternetAddr.GetIp(Ip);
	Address.Value = Ip;
	Port = uint16(InternetAddr.GetPort());
}

TSharedRef<FInternetAddr> FIPv4Endpoint::ToInternetAddr() const
{
	TSharedRef<FInternetAddr> Addr = ISocketSubsystem::Get(PLATFORM_SOCKETSUBSYSTEM)->CreateInternetAddr();
	Addr->SetIp(Address.Value);
	Addr->SetPort(Port);
	return Addr;
}

FString FIPv4Endpoint::ToString() const
{
	return FString::Printf(TEXT("%s:%d"), *Address.ToString(), int32(Port));
}

bool FIPv4Endpoint::Parse(const FString& EndpointString, FIPv4Endpoint& OutEndpoint)
{
	std::string Text = FTCHARToUTF8(*EndpointString).Get();
	int32 ParsedPort = 0;
	const size_t Colon = Text.find(':');
	if (Colon != std::string::npos)
	{
		if (!UE::Sockets::Private::ParseIPv4Port(Text.substr(Colon + 1), ParsedPort))
		{
			return false;
		}
		Text.resize(Colon);
	}
	uint32 Value = 0;
	if (!UE::Sockets::Private::ParseIPv4(Text, Value))
	{
		return false;
	}
	OutEndpoint.Address.Value = Value;
	OutEndpoint.Port = uint16(ParsedPort);
	return true;
}

FSocket* FTcpSocketBuilder::Build() const
{
	ISocketSubsystem* Subsystem = ISocketSubsystem::Get(PLATFORM_SOCKETSUBSYSTEM);
	FSocket* Socket = Subsystem->CreateSocket(NAME_Stream, Description, false);
	if (!Socket)
	{
		return nullptr;
	}
	bool bOk = Socket->SetReuseAddr(bReusable) && Socket->SetLinger(bLinger, LingerTimeout);
	if (bOk && bNoDelay)
	{
		bOk = Socket->SetNoDelay(true);
	}
	if (bOk && bBound)
	{
		bOk = Socket->Bind(*BoundEndpoint.ToInternetAddr());
	}
	if (bOk && bListen)
	{
		bOk = Socket->Listen(ListenBacklog);
	}
	if (bOk)
	{
		bOk = Socket->SetNonBlocking(!bBlocking);
	}
	if (bOk && ReceiveBufferSize > 0)
	{
		int32 NewSize = 0;
		Socket->SetReceiveBufferSize(ReceiveBufferSize, NewSize);
	}
	if (bOk && SendBufferSize > 0)
	{
		int32 NewSize = 0;
		Socket->SetSendBufferSize(SendBufferSize, NewSize);
	}
	if (!bOk)
	{
		Subsystem->DestroySocket(Socket);
		return nullptr;
	}
	return Socket;
}
