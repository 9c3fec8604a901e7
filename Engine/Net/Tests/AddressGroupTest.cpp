// What the TCP driver's caps per address count a peer's address as: tested on the decision alone,
// for addresses no test connects from.
#include "CoreMinimal.h"
#include "IpNetDriver.h"

#include <gtest/gtest.h>

TEST(NetAddressGroup, AnIPv4AddressIsItselfAndAnIPv6AddressItsSlash64)
{
	struct FCase
	{
		const TCHAR* Address;
		const TCHAR* Group;
	};
	const FCase Cases[] = {
		{TEXT("127.0.0.2"), TEXT("127.0.0.2")},
		{TEXT("203.0.113.7"), TEXT("203.0.113.7")},
		// An IPv4 peer of a dual-stack socket is the IPv4 address.
		{TEXT("::ffff:203.0.113.7"), TEXT("203.0.113.7")},
		// Every address of one /64 is the same peer, whatever its interface half.
		{TEXT("2001:db8:1:2:3:4:5:6"), TEXT("2001:db8:1:2::/64")},
		{TEXT("2001:db8:1:2:ffff:ffff:ffff:ffff"), TEXT("2001:db8:1:2::/64")},
		{TEXT("2001:db8:1:3::1"), TEXT("2001:db8:1:3::/64")},
		{TEXT("::1"), TEXT("::/64")},
		{TEXT("fe80::1"), TEXT("fe80::/64")},
		// Text that is no address is not taken apart.
		{TEXT("unknown"), TEXT("unknown")},
		{TEXT("2001:db8::1::2"), TEXT("2001:db8::1::2")},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(UIpNetDriver::AddressGroupOf(Case.Address), Case.Group) << TCHAR_TO_UTF8(Case.Address);
	}
}
