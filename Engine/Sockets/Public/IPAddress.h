// An IPv4 address and port, as the socket subsystem uses them.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Templates/SharedPointer.h"
#include "UObject/NameTypes.h"

class SOCKETS_API FInternetAddr
{
public:
	virtual ~FInternetAddr() = default;

	// Address in host byte order (127.0.0.1 is 0x7f000001).
	virtual void SetIp(uint32 InAddr) = 0;
	// Parses "a.b.c.d" or "a.b.c.d:port"; bIsValid tells whether it parsed.
	virtual void SetIp(const TCHAR* InAddr, bool& bIsValid) = 0;
	virtual void GetIp(uint32& OutAddr) const = 0;
	virtual void SetPort(int32 InPort) = 0;
	virtual int32 GetPort() const = 0;
	virtual void SetRawIp(const TArray<uint8>& RawAddr) = 0;
	// Bytes in network order.
	virtual TArray<uint8> GetRawIp() const = 0;
	virtual void SetAnyAddress() = 0;
	virtual void SetLoopbackAddress() = 0;
	virtual void SetBroadcastAddress() = 0;
	virtual FString ToString(bool bAppendPort) const = 0;
	virtual bool IsValid() const = 0;
	virtual TSharedRef<FInternetAddr> Clone() const = 0;
	virtual FName GetProtocolType() const;

	virtual bool operator==(const FInternetAddr& Other) const;
	bool operator!=(const FInternetAddr& Other) const { return !(*this == Other); }

	// Old spelling of the port accessors.
	void SetPort(int32 InPort, int) { SetPort(InPort); }
	void GetPort(int32& OutPort) const { OutPort = GetPort(); }
};
