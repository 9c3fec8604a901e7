// An IPv4 address as a value: four bytes, A the most significant.
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Templates/TypeHash.h"

struct SOCKETS_API FIPv4Address
{
	union
	{
		struct
		{
			// Little-endian hosts: D is the lowest byte of Value.
			uint8 D, C, B, A;
		};
		uint32 Value;
	};

	FIPv4Address() : Value(0) {}
	FIPv4Address(uint8 InA, uint8 InB, uint8 InC, uint8 InD)
		: Value((uint32(InA) << 24) | (uint32(InB) << 16) | (uint32(InC) << 8) | uint32(InD))
	{
	}
	explicit FIPv4Address(uint32 InValue) : Value(InValue) {}

	bool operator==(const FIPv4Address& Other) const { return Value == Other.Value; }
	bool operator!=(const FIPv4Address& Other) const { return Value != Other.Value; }

	bool IsLoopbackAddress() const { return A == 127; }
	bool IsMulticastAddress() const { return A >= 224 && A <= 239; }
	bool IsLinkLocal() const { return A == 169 && B == 254; }
	bool IsSiteLocalAddress() const { return A == 10 || (A == 172 && (B & 0xf0) == 16) || (A == 192 && B == 168); }

	// "a.b.c.d".
	FString ToString() const;

	// Parses exactly four dot-separated numbers 0..255; false otherwise.
	static bool Parse(const FString& AddressString, FIPv4Address& OutAddress);

	friend uint32 GetTypeHash(const FIPv4Address& Address) { return Address.Value; }

	static const FIPv4Address Any;
	static const FIPv4Address InternalLoopback;
	static const FIPv4Address LanBroadcast;
};
