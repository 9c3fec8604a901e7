// The platform's sockets: creating and destroying them, addresses and host information.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "IPAddress.h"
#include "SocketTypes.h"
#include "Templates/SharedPointer.h"
#include "UObject/NameTypes.h"

class FSocket;
class FOutputDevice;

// Name of the platform subsystem (any name, or none, gives the same one here).
#define PLATFORM_SOCKETSUBSYSTEM FName(TEXT("LINUX"))

// Socket type names for CreateSocket.
SOCKETS_API extern const FName NAME_Stream;
SOCKETS_API extern const FName NAME_DGram;

class SOCKETS_API ISocketSubsystem
{
public:
	static ISocketSubsystem* Get(const FName& SubsystemName = FName());

	virtual ~ISocketSubsystem() = default;

	// SocketType is NAME_Stream (TCP) or NAME_DGram (UDP). Null on failure.
	virtual FSocket* CreateSocket(const FName& SocketType, const FString& SocketDescription, bool bForceUDP = false) = 0;
	virtual FSocket* CreateSocket(const FName& SocketType, const FString& SocketDescription, const FName& ProtocolName) = 0;
	virtual void DestroySocket(FSocket* Socket) = 0;

	virtual TSharedRef<FInternetAddr> CreateInternetAddr() = 0;
	// An address from "a.b.c.d" (or a host name, resolved); null when it cannot be read.
	virtual TSharedPtr<FInternetAddr> GetAddressFromString(const FString& InAddress) = 0;
	// Resolves a host name to its first IPv4 address.
	virtual ESocketErrors GetHostByName(const ANSICHAR* HostName, FInternetAddr& OutAddr) = 0;
	virtual bool GetHostName(FString& HostName) = 0;

	// The address other hosts reach this one by (the first non-loopback adapter, else loopback).
	// bCanBindAll tells that binding to the any-address is allowed.
	virtual TSharedRef<FInternetAddr> GetLocalHostAddr(FOutputDevice& Out, bool& bCanBindAll) = 0;
	// The IPv4 addresses of the adapters that are up.
	virtual bool GetLocalAdapterAddresses(TArray<TSharedPtr<FInternetAddr>>& OutAddresses) = 0;
	virtual TSharedRef<FInternetAddr> GetLocalBindAddr(FOutputDevice& Out);

	// The error of the calling thread's last socket call.
	virtual ESocketErrors GetLastErrorCode() = 0;
	virtual ESocketErrors TranslateErrorCode(int32 Code) = 0;
	virtual const TCHAR* GetSocketError(ESocketErrors Code = SE_NO_ERROR) = 0;

	virtual bool HasNetworkDevice() { return true; }
	virtual const TCHAR* GetSocketAPIName() const = 0;
};
