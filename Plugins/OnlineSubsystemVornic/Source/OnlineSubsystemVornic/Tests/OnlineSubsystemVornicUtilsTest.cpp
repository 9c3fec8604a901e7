// Locations made usable for requests: network addresses are encoded, file paths normalised.
#include "OnlineSubsystemVornicUtils.h"

#include <gtest/gtest.h>

TEST(OnlineSubsystemVornicUtils, ResolveUrlEncodesNetworkAddressesAndNormalisesPaths)
{
	struct FCase
	{
		const TCHAR* In;
		const TCHAR* Out;
		bool bNet;
	};
	const FCase Cases[] = {
		{TEXT("https://host/a b/c.vrcatalog"), TEXT("https://host/a%20b/c.vrcatalog"), true},
		// Query and fragment delimiters stay; an existing escape is not encoded twice.
		{TEXT("HTTP://host/x.json?a=1&b=%20#f"), TEXT("HTTP://host/x.json?a=1&b=%20#f"), true},
		// Non-ASCII text goes out as its UTF-8 bytes; a lone "%" is escaped.
		{TEXT("http://host/caf\u00e9 100%"), TEXT("http://host/caf%C3%A9%20100%25"), true},
		{TEXT("http://host/<q>\"x\""), TEXT("http://host/%3Cq%3E%22x%22"), true},
		{TEXT("C:\\data\\cat alog.vrcatalog"), TEXT("C:/data/cat alog.vrcatalog"), false},
		{TEXT("/home/u/a b.vrcatalog"), TEXT("/home/u/a b.vrcatalog"), false},
		// A name that only begins with the letters of the scheme is a file.
		{TEXT("httpdocs/a.vrcatalog"), TEXT("httpdocs/a.vrcatalog"), false},
		{TEXT(""), TEXT(""), false},
	};
	for (const FCase& Case : Cases)
	{
		bool bNet = !Case.bNet;
		EXPECT_EQ(FOnlineSubsystemVornicUtils::ResolveUrl(Case.In, bNet), FString(Case.Out)) << TCHAR_TO_UTF8(Case.In);
		EXPECT_EQ(bNet, Case.bNet) << TCHAR_TO_UTF8(Case.In);
	}
}
