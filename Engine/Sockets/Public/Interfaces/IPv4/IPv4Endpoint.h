// An IPv4 address with a port.
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "IPAddress.h"
#include "Interfaces/IPv4/IPv4Address.h"
#include "Templates/SharedPointer.h"

struct SOCKETS_API FIPv4Endpoint
{
	FIPv4Address Address;
	uint16 Port = 0;

	FIPv4Endpoint() = default;
	FIPv4Endpoint(const FIPv4Address& InAddress, uint16 InPort) : Address(InAddress), Port(InPort) {}
	explicit FIPv4Endpoint(const TSharedPtr<FInternetAddr>& InternetAddr);
	explicit FIPv4Endpoint(const FInternetAddr& InternetAddr);

	bool operator==(const FIPv4Endpoint& Other) const { return Address == Other.Address && Port == Other.Port; }
	bool operator!=(const FIPv4Endpoint& Other) const { return !(*this == Other); }

	TSharedRef<FInternetAddr> ToInternetAddr() const;
	// "a.b.c.d:port".
	FString ToString() const;

	// Parses "a.b.c.d:port" (port 0..65535) or "a.b.c.d" (port 0).
	static bool Parse(const FString& EndpointString, FIPv4Endpoint& OutEndpoint);

	// Uses the same two fields as operator==, so equal endpoints hash alike; the unsigned
	// arithmetic simply wraps when it overflows.
	friend uint32 GetTypeHash(const FIPv4Endpoint& Endpoint) { return Endpoint.Address.Value * 31u + Endpoint.Port; }

	static const FIPv4Endpoint Any;
};
