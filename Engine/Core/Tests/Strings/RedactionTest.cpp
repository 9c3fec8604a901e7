// The credential filter of log lines, error texts and notices.
#include "GenericPlatform/GenericPlatformHttp.h"
#include "Misc/Redaction.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{
	std::string RedactedNarrow(const FString& S) { return std::string(TCHAR_TO_UTF8(*S)); }

	using FCase = std::pair<const TCHAR*, const TCHAR*>;
}

TEST(Redaction, AddressesLoseUserInformationAndSecretParameterValues)
{
	const FCase Cases[] = {
		{TEXT("https://user:pa55word@example.com:8443/path/a.mp4?token=t#frag"), TEXT("https://example.com:8443/path/a.mp4?token=***#frag")},
		{TEXT("http://only-user@example.com"), TEXT("http://example.com")},
		{TEXT("https://a:b@c:d@example.com/"), TEXT("https://example.com/")},
		{TEXT("HTTPS://U:P@[::1]:80/x"), TEXT("HTTPS://[::1]:80/x")},
		{TEXT("wss://u:p@relay.example?room=7"), TEXT("wss://relay.example?room=7")},
		{TEXT("//u:p@example.com/x"), TEXT("//example.com/x")},
		// An "@" after the authority is no user part.
		{TEXT("https://example.com/a@b?x=1"), TEXT("https://example.com/a@b?x=1")},
		// Parameter names in any case and spelling; other parameters keep their values.
		{TEXT("https://b.s3.example/k?X-Amz-Algorithm=AWS4-HMAC-SHA256&X-Amz-Credential=AKID%2F20240101&X-Amz-Signature=abcd&X-Amz-Security-Token=zz&X-Amz-Expires=60"),
			TEXT("https://b.s3.example/k?X-Amz-Algorithm=AWS4-HMAC-SHA256&X-Amz-Credential=***&X-Amz-Signature=***&X-Amz-Security-Token=***&X-Amz-Expires=60")},
		{TEXT("https://h/p?access_token=a&api_key=b&key=c&signature=d&sig=e&password=f&pass=g&Client-Secret=h&session_id=i&page=2"),
			TEXT("https://h/p?access_token=***&api_key=***&key=***&signature=***&sig=***&password=***&pass=***&Client-Secret=***&session_id=***&page=2")},
		{TEXT("https://h/p;jsessionid=abc;v=1"), TEXT("https://h/p;jsessionid=***;v=1")},
		{TEXT("127.0.0.1:7777/Game/Maps/Room?Color=1?Password=pw?Name=Ann"), TEXT("127.0.0.1:7777/Game/Maps/Room?Color=1?Password=***?Name=Ann")},
		{TEXT("https://h/p?access%5Ftoken=a"), TEXT("https://h/p?access%5Ftoken=***")},
		{TEXT("https://h/cb#access_token=a&token_type=bearer&state=s"), TEXT("https://h/cb#access_token=***&token_type=***&state=s")},
		// An address in a parameter value is filtered too; an encoded one that would change goes whole.
		{TEXT("https://h/login?next=https://u:p@in.example/x"), TEXT("https://h/login?next=https://in.example/x")},
		{TEXT("https://h/login?next=https%3A%2F%2Fu%3Ap%40in.example%2F"), TEXT("https://h/login?next=***")},
		{TEXT("https://h/login?next=https%3A%2F%2Fin.example%2F"), TEXT("https://h/login?next=https%3A%2F%2Fin.example%2F")},
		{TEXT("https://h/p?token=&x"), TEXT("https://h/p?token=&x")},
		{TEXT("example.com/page?x"), TEXT("example.com/page?x")},
		{TEXT("file:///etc/passwd"), TEXT("file:///etc/passwd")},
		{TEXT("not an address"), TEXT("not an address")},
		{TEXT(""), TEXT("")},
	};
	for (const auto& [Url, Shown] : Cases)
	{
		EXPECT_EQ(RedactedNarrow(FRedaction::Address(Url)), RedactedNarrow(Shown)) << RedactedNarrow(Url);
	}
}

TEST(Redaction, TextsLoseTheCredentialsOfEveryAddressAndTheValuesOfSecretNames)
{
	const FCase Cases[] = {
		{TEXT("Error transferring https://ann:s3cret@h.example/a?token=t1 - server replied: Forbidden"),
			TEXT("Error transferring https://h.example/a?token=*** - server replied: Forbidden")},
		{TEXT("open \"wss://u:p@r.example/ws\" and (http://x:y@h/)"), TEXT("open \"wss://r.example/ws\" and (http://h/)")},
		{TEXT("error token=abc123&ok=1 password: \"p w\""), TEXT("error token=***&ok=1 password: \"***\"")},
		{TEXT("{\"type\":\"hello\",\"token\":\"tok-1\",\"name\":\"Ann\",\"nested\":{\"api_key\":42}}"),
			TEXT("{\"type\":\"hello\",\"token\":\"***\",\"name\":\"Ann\",\"nested\":{\"api_key\":***}}")},
		{TEXT("{\"credentials\":{\"user\":\"a\",\"x\":[1,\"}\"]},\"ok\":true}"), TEXT("{\"credentials\":***,\"ok\":true}")},
		{TEXT("{\"url\":\"https:\\/\\/u:p@h\\/x?key=k\"}"), TEXT("{\"url\":\"https:\\/\\/h\\/x?key=***\"}")},
		{TEXT("Authorization: Bearer eyJhbGciOi.x.y\r\nAccept: */*"), TEXT("Authorization: ***\r\nAccept: */*")},
		{TEXT("Authorization: AWS4-HMAC-SHA256 Credential=AKID/2024, SignedHeaders=host, Signature=ab12"),
			TEXT("Authorization: *** Credential=***, SignedHeaders=host, Signature=***")},
		{TEXT("sent with bearer abc.def to the service"), TEXT("sent with bearer *** to the service")},
		{TEXT("X-Api-Key: k1 and Cookie: sid=1; theme=dark"), TEXT("X-Api-Key: *** and Cookie: ***; theme=dark")},
		{TEXT("FVornicRestAPI::Token stays a name"), TEXT("FVornicRestAPI::Token stays a name")},
		{TEXT("Could not resolve host: relay.example (6)"), TEXT("Could not resolve host: relay.example (6)")},
		{TEXT("token="), TEXT("token=")},
	};
	for (const auto& [Text, Shown] : Cases)
	{
		EXPECT_EQ(RedactedNarrow(FRedaction::Text(Text)), RedactedNarrow(Shown)) << RedactedNarrow(Text);
	}
	// Addresses nested in parameter values are followed a few levels, then hidden.
	FString Nested = TEXT("https://u:p@in.example/");
	for (int32 Level = 0; Level < 12; ++Level)
	{
		Nested = TEXT("https://h/?next=") + Nested;
	}
	const FString Shown = FRedaction::Text(Nested);
	EXPECT_EQ(Shown.Find(TEXT("u:p@")), INDEX_NONE) << RedactedNarrow(Shown);
	EXPECT_TRUE(Shown.StartsWith(TEXT("https://h/?next=https://h/?next="))) << RedactedNarrow(Shown);
}

TEST(Redaction, SecretNamesAreKnownInAnyCaseAndSpelling)
{
	for (const TCHAR* Name : {TEXT("token"), TEXT("access_token"), TEXT("Refresh-Token"), TEXT("key"), TEXT("api_key"), TEXT("apiKey"),
			 TEXT("X-Amz-Signature"), TEXT("X-Amz-Credential"), TEXT("X-Amz-Security-Token"), TEXT("signature"), TEXT("sig"),
			 TEXT("password"), TEXT("current_password"), TEXT("passwd"), TEXT("pwd"), TEXT("pass"), TEXT("client_secret"),
			 TEXT("Authorization"), TEXT("session_id"), TEXT("Set-Cookie"), TEXT("upload%5Fkey"), TEXT("code"), TEXT("sid")})
	{
		EXPECT_TRUE(FRedaction::IsSecretName(Name)) << RedactedNarrow(Name);
	}
	for (const TCHAR* Name : {TEXT("page"), TEXT("room"), TEXT("file_guid"), TEXT("passage"), TEXT("signed"), TEXT("type"), TEXT("host"), TEXT("country")})
	{
		EXPECT_FALSE(FRedaction::IsSecretName(Name)) << RedactedNarrow(Name);
	}
}

TEST(Redaction, AddressesForLogLinesAreFilteredAndCut)
{
	EXPECT_EQ(RedactedNarrow(FPlatformHttp::GetUrlForLogging(TEXT("https://u:p@h.example/a?signature=s&n=1"))), "https://h.example/a?signature=***&n=1");
	// A long address (a data address, say) is cut.
	const FString Long = TEXT("data:video/mp4;base64,") + FString::ChrN(5000, TEXT('A'));
	EXPECT_LE(FPlatformHttp::GetUrlForLogging(Long).Len(), 210);
}
