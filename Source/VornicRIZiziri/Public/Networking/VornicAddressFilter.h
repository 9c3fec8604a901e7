// Which machines the viewer fetches other users' files from (avatar and hand models): public
// internet addresses only, never this machine or its networks. A URL is read as libcurl reads it
// (so "127.1", "0x7f.0.0.1" or "example.com\@127.0.0.1" name the host curl would reach), and the
// address check itself runs on each address curl is about to connect to, after its one lookup, so
// the address checked is the address connected to.
#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"

namespace VornicAddressFilter
{
	// Whether a numeric address (IPv4 or IPv6 text, read through NormalizeHost) is a public one: an
	// IPv4 address that is not loopback, private, shared, link-local, unspecified, multicast,
	// broadcast, documentation or reserved; an IPv6 global unicast address (2000::/3) that is not
	// Teredo, documentation, or a 6to4 form of an IPv4 address that is not public; or the
	// IPv4-mapped or NAT64 form of a public IPv4 address. Text that is no address is not public.
	VORNICRIZIZIRI_API bool IsPublicAddress(const FString& NumericAddress);

	// The host of an http(s) URL as libcurl parses it (a numeric IPv4 host in dotted form, an IPv6
	// host without brackets, lower case); empty when curl does not take the URL or its scheme is
	// another.
	VORNICRIZIZIRI_API FString UrlHost(const FString& Url);

	// The origin of an http(s) URL as libcurl reads it: "scheme://host:port" with the host as
	// NormalizeHost gives it and the scheme's port when none is written; empty when UrlHost is. Two
	// addresses of one origin reach the same service.
	VORNICRIZIZIRI_API FString UrlOrigin(const FString& Url);

	// The host as the machine it names, the one form every check judges: percent-decoded, without
	// brackets or an IPv6 zone, mapped from international and full-width forms as libcurl maps them
	// before its lookup, lower case and without trailing dots; a numeric IPv4 host in any spelling
	// the resolver takes ("127.1", "0x7f.1", "0177.0.0.1", "2130706433") in dotted form, and an IPv6
	// host in its canonical form. Empty when the text names no host (a space, control character or
	// "%" left after decoding, brackets around no IPv6 address, a name the mapping refuses).
	VORNICRIZIZIRI_API FString NormalizeHost(const FString& Host);

	// Whether the URL may be fetched as far as can be told without a lookup: an http(s) URL whose
	// host is a public address or a name that is not one of this machine's or its network's
	// (localhost, .localhost, .local, .internal, .lan, .home.arpa, or a name without a dot). On
	// false, OutReason tells why.
	VORNICRIZIZIRI_API bool IsAcceptableUrl(const FString& Url, FString* OutReason = nullptr);

	// The connection filter for an HTTP request that may reach public addresses only
	// (IHttpRequest::SetConnectAddressFilter).
	VORNICRIZIZIRI_API TFunction<bool(const FString&)> PublicAddressesOnly();
}
