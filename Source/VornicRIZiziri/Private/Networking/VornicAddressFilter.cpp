#include "Networking/VornicAddressFilter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <curl/curl.h>
#include <idn2.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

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
		static const uint8 Mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
		static const uint8 Nat64[12] = {0x00, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0};
		if (StartsWith(A, Mapped, 12) || StartsWith(A, Nat64, 12))
		{
			return IsPublicIPv4(A + 12);
		}
		// Only global unicast space reaches the internet; the rest (unspecified, loopback, the
		// IPv4-compatible and -translated forms, unique-local, link-local, multicast, the local NAT64
		// prefix, discard) is reserved or local.
		if ((A[0] & 0xe0) != 0x20)
		{
			return false;
		}
		// 6to4 carries an IPv4 address in its second to fourth words.
		if (A[0] == 0x20 && A[1] == 0x02)
		{
			return IsPublicIPv4(A + 2);
		}
		const bool bTeredoOrDocumentation = A[0] == 0x20 && A[1] == 0x01 && ((A[2] == 0x00 && A[3] == 0x00) || (A[2] == 0x0d && A[3] == 0xb8));
		const bool bNewDocumentation = A[0] == 0x3f && A[1] == 0xff && (A[2] & 0xf0) == 0x00;
		return !(bTeredoOrDocumentation || bNewDocumentation);
	}

	// Names of this machine or its own network (a normalised name: no trailing dot).
	bool IsLocalName(const FString& Name)
	{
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

	// The address bytes of a normalised numeric host: 4 for IPv4, 16 for IPv6, 0 for a name.
	int ParseNumeric(const std::string& Host, uint8* OutBytes)
	{
		if (::inet_pton(AF_INET6, Host.c_str(), OutBytes) == 1)
		{
			return 16;
		}
		// The old spellings the system's resolver takes as well: "127.1", "0x7f.1", "0177.0.0.1",
		// "2130706433" (inet_aton reads them as getaddrinfo does).
		in_addr Legacy{};
		if (!Host.empty() && Host.find_first_not_of("0123456789abcdefx.") == std::string::npos && ::inet_aton(Host.c_str(), &Legacy) != 0)
		{
			std::memcpy(OutBytes, &Legacy.s_addr, 4);
			return 4;
		}
		return 0;
	}

	// True when the text is a numeric address (OutPublic its verdict).
	bool ClassifyNumeric(const FString& Text, bool& bOutPublic)
	{
		const std::string Host = TCHAR_TO_UTF8(*VornicAddressFilter::NormalizeHost(Text));
		uint8 Bytes[16] = {};
		const int Size = ParseNumeric(Host, Bytes);
		if (Size == 0)
		{
			return false;
		}
		bOutPublic = Size == 4 ? IsPublicIPv4(Bytes) : IsPublicIPv6(Bytes);
		return true;
	}

	int HexValue(char C)
	{
		if (C >= '0' && C <= '9')
		{
			return C - '0';
		}
		C = char(C | 0x20);
		return C >= 'a' && C <= 'f' ? C - 'a' + 10 : -1;
	}

	// "%XX" decoded once, as libcurl decodes a host; false for a "%" with no two hex digits after it.
	bool PercentDecode(const std::string& Text, std::string& Out)
	{
		Out.clear();
		for (size_t I = 0; I < Text.size(); ++I)
		{
			if (Text[I] != '%')
			{
				Out += Text[I];
				continue;
			}
			const int High = I + 2 < Text.size() ? HexValue(Text[I + 1]) : -1;
			const int Low = High >= 0 ? HexValue(Text[I + 2]) : -1;
			if (Low < 0)
			{
				return false;
			}
			Out += char(High * 16 + Low);
			I += 2;
		}
		return true;
	}

	// A non-ASCII name in the ASCII form libcurl looks up: IDNA 2008 with the TR46 mapping
	// (non-transitional, then transitional), which also folds full-width and circled letters and
	// digits and the ideographic full stop. Empty when the mapping refuses the name.
	std::string LookupForm(const std::string& Name)
	{
		char* Mapped = nullptr;
		if (idn2_lookup_u8(reinterpret_cast<const uint8_t*>(Name.c_str()), reinterpret_cast<uint8_t**>(&Mapped), IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL) != IDN2_OK)
		{
			idn2_free(Mapped);
			Mapped = nullptr;
			if (idn2_lookup_u8(reinterpret_cast<const uint8_t*>(Name.c_str()), reinterpret_cast<uint8_t**>(&Mapped), IDN2_TRANSITIONAL) != IDN2_OK)
			{
				idn2_free(Mapped);
				return std::string();
			}
		}
		std::string Result(Mapped ? Mapped : "");
		idn2_free(Mapped);
		return Result;
	}
}

FString VornicAddressFilter::NormalizeHost(const FString& Host)
{
	std::string Written = TCHAR_TO_UTF8(*Host);
	const bool bBracketed = Written.size() >= 2 && Written.front() == '[' && Written.back() == ']';
	if (bBracketed)
	{
		Written = Written.substr(1, Written.size() - 2);
	}
	// An IPv6 zone ("%25eth0" in an address, "%eth0" as written elsewhere) names the interface,
	// not the machine.
	if (Written.find(':') != std::string::npos)
	{
		Written.resize(std::min(Written.size(), Written.find('%')));
	}
	std::string Text;
	if (!PercentDecode(Written, Text))
	{
		return FString();
	}
	bool bAscii = true;
	for (const unsigned char C : Text)
	{
		if (C <= ' ' || C == 0x7f || C == '%')
		{
			return FString();
		}
		bAscii = bAscii && C < 0x80;
	}
	if (!bAscii)
	{
		Text = LookupForm(Text);
	}
	for (char& C : Text)
	{
		C = char(std::tolower(static_cast<unsigned char>(C)));
	}
	while (!Text.empty() && Text.back() == '.')
	{
		Text.pop_back();
	}
	uint8 Bytes[16] = {};
	const int Size = ParseNumeric(Text, Bytes);
	if (bBracketed && Size != 16)
	{
		return FString();
	}
	if (Size > 0)
	{
		char Canonical[INET6_ADDRSTRLEN] = {};
		if (!::inet_ntop(Size == 16 ? AF_INET6 : AF_INET, Bytes, Canonical, sizeof(Canonical)))
		{
			return FString();
		}
		Text = Canonical;
	}
	return FString(UTF8_TO_TCHAR(Text.c_str()));
}

bool VornicAddressFilter::IsPublicAddress(const FString& NumericAddress)
{
	bool bPublic = false;
	return ClassifyNumeric(NumericAddress, bPublic) && bPublic;
}

namespace
{
	// The scheme, host and port of an http(s) URL as libcurl reads it (the scheme's port when none is
	// written; the host in lower case, an IPv6 host without brackets); false for any other URL.
	bool ReadHttpUrl(const FString& Url, FString& OutScheme, FString& OutHost, FString& OutPort)
	{
		// curl would read "https:///name" as the host "name": an address without its authority is no
		// address here.
		const int32 Authority = Url.Find(TEXT("://"));
		if (Authority == INDEX_NONE || Authority + 3 >= Url.Len() || Url[Authority + 3] == TEXT('/') || Url[Authority + 3] == TEXT('\\'))
		{
			return false;
		}
		CURLU* Handle = curl_url();
		if (!Handle)
		{
			return false;
		}
		bool bRead = false;
		char* Scheme = nullptr;
		char* Text = nullptr;
		char* Port = nullptr;
		if (curl_url_set(Handle, CURLUPART_URL, TCHAR_TO_UTF8(*Url), 0) == CURLUE_OK && curl_url_get(Handle, CURLUPART_SCHEME, &Scheme, 0) == CURLUE_OK
			&& (std::strcmp(Scheme, "http") == 0 || std::strcmp(Scheme, "https") == 0) && curl_url_get(Handle, CURLUPART_HOST, &Text, 0) == CURLUE_OK
			&& curl_url_get(Handle, CURLUPART_PORT, &Port, CURLU_DEFAULT_PORT) == CURLUE_OK)
		{
			OutScheme = UTF8_TO_TCHAR(Scheme);
			OutHost = FString(UTF8_TO_TCHAR(Text)).ToLower();
			OutPort = UTF8_TO_TCHAR(Port);
			// An IPv6 host comes in brackets, with its zone after a "%" when it has one.
			if (OutHost.StartsWith(TEXT("[")) && OutHost.EndsWith(TEXT("]")))
			{
				OutHost = OutHost.Mid(1, OutHost.Len() - 2);
			}
			bRead = true;
		}
		curl_free(Scheme);
		curl_free(Text);
		curl_free(Port);
		curl_url_cleanup(Handle);
		return bRead;
	}
}

FString VornicAddressFilter::UrlHost(const FString& Url)
{
	FString Scheme, Host, Port;
	return ReadHttpUrl(Url, Scheme, Host, Port) ? Host : FString();
}

FString VornicAddressFilter::UrlOrigin(const FString& Url)
{
	FString Scheme, Host, Port;
	if (!ReadHttpUrl(Url, Scheme, Host, Port))
	{
		return FString();
	}
	const FString Normal = NormalizeHost(Host);
	if (Normal.IsEmpty())
	{
		return FString();
	}
	return Scheme.ToLower() + TEXT("://") + (Normal.Contains(TEXT(":")) ? TEXT("[") + Normal + TEXT("]") : Normal) + TEXT(":") + Port;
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
	const FString Written = UrlHost(Url);
	if (Written.IsEmpty())
	{
		return Refuse(TEXT("not an http(s) address"));
	}
	const FString Host = NormalizeHost(Written);
	if (Host.IsEmpty())
	{
		return Refuse(TEXT("an address whose host names no machine"));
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
