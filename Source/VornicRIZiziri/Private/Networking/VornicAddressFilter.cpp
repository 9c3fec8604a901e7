#include "Networking/VornicAddressFilter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <curl/curl.h>

#include <cstring>

namespace
{
	bool IsPublicIPv4(const uint8* A)
	{
		const uint32 V = (uint32(A[0]) << 24) | (uint32(A[1]) << 16) | (uint32(A[2]) << 8) | uint32(A[3]);
		struct FRange
		{
			uint32 Base;
			int Bits;
		};
		// Not the public internet: this network, private, shared (carrier NAT), loopback,
		// link-local, protocol assignments, documentation, the 6to4 relay, benchmarking, multicast,
		// reserved and broadcast.
		static const FRange Closed[] = {
			{0x00000000u, 8}, {0x0A000000u, 8}, {0x64400000u, 10}, {0x7F000000u, 8}, {0xA9FE0000u, 16}, {0xAC100000u, 12},
			{0xC0000000u, 24}, {0xC0000200u, 24}, {0xC0586300u, 24}, {0xC0A80000u, 16}, {0xC6120000u, 15}, {0xC6336400u, 24},
			{0xCB007100u, 24}, {0xE0000000u, 4}, {0xF0000000u, 4},
		};
		for (const FRange& Range : Closed)
		{
			const uint32 Mask = Range.Bits == 0 ? 0u : ~0u << (32 - Range.Bits);
			if ((V & Mask) == Range.Base)
			{
				return false;
			}
		}
		return true;
	}

	bool StartsWith(const uint8* A, const uint8* Prefix, int Bytes) { return std::memcmp(A, Prefix, size_t(Bytes)) == 0; }

	bool IsPublicIPv6(const uint8* A)
	{
		static const uint8 Zero[16] = {};
		static const uint8 Mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
		static const uint8 Nat64[12] = {0x00, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0};
		// ::/96: unspecified, loopback and the old IPv4-compatible form, none of them reachable.
		if (StartsWith(A, Zero, 12))
		{
			return false;
		}
		if (StartsWith(A, Mapped, 12) || StartsWith(A, Nat64, 12))
		{
			return IsPublicIPv4(A + 12);
		}
		// 6to4 carries an IPv4 address in its second to fourth words.
		if (A[0] == 0x20 && A[1] == 0x02)
		{
			return IsPublicIPv4(A + 2);
		}
		const bool bLocalNat64 = A[0] == 0x00 && A[1] == 0x64 && A[2] == 0xff && A[3] == 0x9b && A[4] == 0x00 && A[5] == 0x01;
		const bool bDiscard = A[0] == 0x01 && A[1] == 0x00 && StartsWith(A + 2, Zero, 6);
		const bool bTeredoOrDocumentation = A[0] == 0x20 && A[1] == 0x01 && ((A[2] == 0x00 && A[3] == 0x00) || (A[2] == 0x0d && A[3] == 0xb8));
		const bool bUniqueLocal = (A[0] & 0xfe) == 0xfc;
		const bool bLinkOrSiteLocal = A[0] == 0xfe && (A[1] & 0x80) == 0x80;
		const bool bMulticast = A[0] == 0xff;
		return !(bLocalNat64 || bDiscard || bTeredoOrDocumentation || bUniqueLocal || bLinkOrSiteLocal || bMulticast);
	}

	// Names of this machine or its own network.
	bool IsLocalName(FString Name)
	{
		if (Name.EndsWith(TEXT(".")))
		{
			Name.LeftChopInline(1);
		}
		if (Name.IsEmpty() || !Name.Contains(TEXT(".")))
		{
			return true;
		}
		for (const TCHAR* Suffix : {TEXT(".localhost"), TEXT(".local"), TEXT(".internal"), TEXT(".lan"), TEXT(".home.arpa"), TEXT(".localdomain")})
		{
			if (Name.EndsWith(Suffix))
			{
				return true;
			}
		}
		return false;
	}

	// True when the text is a numeric address (OutPublic its verdict).
	bool ClassifyNumeric(const FString& Text, bool& bOutPublic)
	{
		const FTCHARToUTF8 Utf8(*Text);
		uint8 Bytes[16] = {};
		if (::inet_pton(AF_INET, Utf8.Get(), Bytes) == 1)
		{
			bOutPublic = IsPublicIPv4(Bytes);
			return true;
		}
		if (::inet_pton(AF_INET6, Utf8.Get(), Bytes) == 1)
		{
			bOutPublic = IsPublicIPv6(Bytes);
			return true;
		}
		// The old spellings the system's resolver takes as well: "127.1", "0x7f.1", "0177.0.0.1",
		// "2130706433".
		in_addr Legacy{};
		if (::inet_aton(Utf8.Get(), &Legacy) != 0)
		{
			std::memcpy(Bytes, &Legacy.s_addr, 4);
			bOutPublic = IsPublicIPv4(Bytes);
			return true;
		}
		return false;
	}
}

bool VornicAddressFilter::IsPublicAddress(const FString& NumericAddress)
{
	bool bPublic = false;
	return ClassifyNumeric(NumericAddress, bPublic) && bPublic;
}

FString VornicAddressFilter::UrlHost(const FString& Url)
{
	// curl would read "https:///name" as the host "name": an address without its authority is no
	// address here.
	const int32 Authority = Url.Find(TEXT("://"));
	if (Authority == INDEX_NONE || Authority + 3 >= Url.Len() || Url[Authority + 3] == TEXT('/') || Url[Authority + 3] == TEXT('\\'))
	{
		return FString();
	}
	CURLU* Handle = curl_url();
	if (!Handle)
	{
		return FString();
	}
	FString Host;
	char* Scheme = nullptr;
	char* Text = nullptr;
	if (curl_url_set(Handle, CURLUPART_URL, TCHAR_TO_UTF8(*Url), 0) == CURLUE_OK && curl_url_get(Handle, CURLUPART_SCHEME, &Scheme, 0) == CURLUE_OK
		&& (std::strcmp(Scheme, "http") == 0 || std::strcmp(Scheme, "https") == 0) && curl_url_get(Handle, CURLUPART_HOST, &Text, 0) == CURLUE_OK)
	{
		Host = FString(UTF8_TO_TCHAR(Text)).ToLower();
		// An IPv6 host comes in brackets, with its zone after a "%" when it has one.
		if (Host.StartsWith(TEXT("[")) && Host.EndsWith(TEXT("]")))
		{
			Host = Host.Mid(1, Host.Len() - 2);
		}
	}
	curl_free(Scheme);
	curl_free(Text);
	curl_url_cleanup(Handle);
	return Host;
}

bool VornicAddressFilter::IsAcceptableUrl(const FString& Url, FString* OutReason)
{
	auto Refuse = [OutReason](const TCHAR* Why)
	{
		if (OutReason)
		{
			*OutReason = Why;
		}
		return false;
	};
	const FString Host = UrlHost(Url);
	if (Host.IsEmpty())
	{
		return Refuse(TEXT("not an http(s) address"));
	}
	bool bPublic = false;
	if (ClassifyNumeric(Host, bPublic))
	{
		return bPublic || Refuse(TEXT("an address of this machine or its network"));
	}
	if (Host.Contains(TEXT("%")) || Host.Contains(TEXT(":")))
	{
		return Refuse(TEXT("an address of this machine or its network"));
	}
	return !IsLocalName(Host) || Refuse(TEXT("a name of this machine or its network"));
}

TFunction<bool(const FString&)> VornicAddressFilter::PublicAddressesOnly()
{
	return [](const FString& NumericAddress) { return IsPublicAddress(NumericAddress); };
}
