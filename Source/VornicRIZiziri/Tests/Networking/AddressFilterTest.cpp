// The address filter of other users' model downloads: spellings of this machine and its networks
// that a hand-made URL parser lets through are refused as libcurl reads them; numeric addresses are
// judged by their ranges (IPv4-mapped and embedded forms included); and a filtered request is
// refused at the connection, after curl's own lookup, whatever name led there (traffic to loopback
// only: the local test server).
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "Managers/VornicVRPackageManager.h"
#include "Networking/VornicAddressFilter.h"
#include "Networking/VornicPeerModels.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "TestServers.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/GameThreadPump.h"

#include <gtest/gtest.h>

namespace
{
	FString Str(const std::string& Text) { return FString(UTF8_TO_TCHAR(Text.c_str())); }
	std::string Normal(const FString& Host) { return TCHAR_TO_UTF8(*VornicAddressFilter::NormalizeHost(Host)); }
}

TEST(AddressFilter, SpellingsOfThisMachineAndItsNetworksAreRefused)
{
	const TCHAR* Refused[] = {
		TEXT("http://127.0.0.1/a"),
		TEXT("http://127.1/a"),
		TEXT("http://0177.0.0.1/a"),
		TEXT("http://0x7f.0.0.1/a"),
		TEXT("http://2130706433/a"),
		TEXT("http://0x7f000001/a"),
		TEXT("http://017700000001/a"),
		TEXT("http://example.com\\@127.0.0.1/a"),
		TEXT("https://cdn.example.com@127.0.0.1:8443/a"),
		TEXT("http://LOCALHOST./a"),
		TEXT("http://avatars.localhost/a"),
		TEXT("http://[::1]/a"),
		TEXT("http://[::]/a"),
		TEXT("http://[::ffff:127.0.0.1]/a"),
		TEXT("http://[::ffff:7f00:1]/a"),
		TEXT("http://[0:0:0:0:0:ffff:10.0.0.1]/a"),
		TEXT("http://[64:ff9b::c0a8:1]/a"),
		TEXT("http://[2002:7f00:1::]/a"),
		TEXT("http://[fe80::1%25eth0]/a"),
		TEXT("http://[fd12:3456::1]/a"),
		TEXT("http://10.0.0.1/a"),
		TEXT("http://172.31.255.255/a"),
		TEXT("http://192.168.1.1/a"),
		TEXT("http://169.254.169.254/latest/meta-data"),
		TEXT("http://100.64.0.1/a"),
		TEXT("http://0.0.0.0/a"),
		TEXT("http://224.0.0.1/a"),
		TEXT("http://255.255.255.255/a"),
		TEXT("http://router/a"),
		TEXT("http://nas.lan/a"),
		TEXT("file:///etc/passwd"),
		TEXT("gopher://cdn.example.com/a"),
	};
	for (const TCHAR* Url : Refused)
	{
		FString Reason;
		EXPECT_FALSE(VornicAddressFilter::IsAcceptableUrl(Url, &Reason)) << TCHAR_TO_UTF8(Url);
		EXPECT_FALSE(Reason.IsEmpty()) << TCHAR_TO_UTF8(Url);
	}
	for (const TCHAR* Url : {TEXT("https://cdn.example.com/a.vrsim"), TEXT("http://93.184.216.34:8080/a?b=1"), TEXT("https://[2606:2800:220:1::1]/a")})
	{
		EXPECT_TRUE(VornicAddressFilter::IsAcceptableUrl(Url)) << TCHAR_TO_UTF8(Url);
	}
	// The host is the one curl connects to.
	EXPECT_EQ(VornicAddressFilter::UrlHost(TEXT("http://example.com\\@127.0.0.1/a")), TEXT("127.0.0.1"));
	EXPECT_EQ(VornicAddressFilter::UrlHost(TEXT("HTTPS://CDN.Example.COM/a")), TEXT("cdn.example.com"));
}

// Every writing of a host is judged as the address it names: the host is read as the machine
// that would be reached (what it normalises to), and that is what the filter decides on.
TEST(AddressFilter, EveryWritingOfAHostIsJudgedAsTheHostItNames)
{
	struct FCase
	{
		const char* Url;
		const char* Host;
		bool bAcceptable;
	};
	const FCase Cases[] = {
		{"http://127.0.0.1./a", "127.0.0.1", false},
		{"http://127.0.0.1../a", "127.0.0.1", false},
		{"http://127.1./a", "127.0.0.1", false},
		{"http://127.0.0.1%2e/a", "127.0.0.1", false},
		{"http://127.0.0.1%252e/a", "127.0.0.1", false},
		{"http://%31%32%37.0.0.1/a", "127.0.0.1", false},
		{"http://2130706433./a", "127.0.0.1", false},
		{"http://0x7f.1./a", "127.0.0.1", false},
		{"http://0X7F.0.0.01/a", "127.0.0.1", false},
		{"http://0177.1./a", "127.0.0.1", false},
		{"http://10.1./a", "10.0.0.1", false},
		{"http://[::ffff:0:127.0.0.1]/a", "::ffff:0:7f00:1", false},
		{"http://[::FFFF:7F00:1]/a", "::ffff:127.0.0.1", false},
		{"http://[0:0:0:0:0:ffff:127.0.0.1]/a", "::ffff:127.0.0.1", false},
		{"http://[::127.0.0.1]/a", "::127.0.0.1", false},
		{"http://[::ffff:127.0.0.1%25lo]/a", "::ffff:127.0.0.1", false},
		{"http://[FE80::1%25eth0]/a", "fe80::1", false},
		{"http://LOCALHOST%2E/a", "localhost", false},
		{"http://localhost../a", "localhost", false},
		{"http://\xEF\xBC\xAC\xEF\xBC\xAF\xEF\xBC\xA3\xEF\xBC\xA1\xEF\xBC\xAC\xEF\xBC\xA8\xEF\xBC\xAF\xEF\xBC\xB3\xEF\xBC\xB4/a", "localhost", false},
		{"http://\xE2\x91\xA0\xE2\x91\xA1\xE2\x91\xA6.0.0.1/a", "127.0.0.1", false},
		{"http://127\xE3\x80\x82" "0\xE3\x80\x82" "0\xE3\x80\x82" "1/a", "127.0.0.1", false},
		{"http://NAS.Lan./a", "nas.lan", false},
		{"http://192.168.1.1./a", "192.168.1.1", false},
		{"https://cdn.example.com./a", "cdn.example.com", true},
		{"https://CDN.Example.COM%2e/a", "cdn.example.com", true},
		{"http://93.184.216.34./a", "93.184.216.34", true},
		{"http://1572395042/a", "93.184.216.34", true},
		{"https://m\xC3\xBCnchen.de/a", "xn--mnchen-3ya.de", true},
		{"https://[2606:2800:220:1::1]/a", "2606:2800:220:1::1", true},
	};
	for (const FCase& Case : Cases)
	{
		const FString Url = Str(Case.Url);
		EXPECT_EQ(Normal(VornicAddressFilter::UrlHost(Url)), Case.Host) << Case.Url;
		EXPECT_EQ(VornicAddressFilter::IsAcceptableUrl(Url), Case.bAcceptable) << Case.Url;
	}
	// The helper takes hosts from elsewhere as well: brackets, an unencoded zone, a percent sign
	// that leaves a host no resolver takes.
	EXPECT_EQ(Normal(TEXT("[::1%eth0]")), "::1");
	EXPECT_EQ(Normal(TEXT("127.0.0.1%2e")), "127.0.0.1");
	EXPECT_EQ(Normal(TEXT("a%25b.com")), "");
	EXPECT_EQ(Normal(TEXT("a%20b.com")), "");
	EXPECT_EQ(Normal(TEXT("[example.com]")), "");
	EXPECT_EQ(Normal(TEXT("...")), "");
}

TEST(AddressFilter, NumericAddressesAreJudgedByTheirRange)
{
	const TPair<const TCHAR*, bool> Cases[] = {
		{TEXT("8.8.8.8"), true},
		{TEXT("93.184.216.34"), true},
		{TEXT("172.32.0.1"), true},
		{TEXT("100.128.0.1"), true},
		{TEXT("2606:4700::1111"), true},
		{TEXT("::ffff:8.8.8.8"), true},
		{TEXT("64:ff9b::808:808"), true},
		{TEXT("127.0.0.1"), false},
		{TEXT("127.255.255.254"), false},
		{TEXT("10.255.0.1"), false},
		{TEXT("172.16.0.1"), false},
		{TEXT("192.0.2.1"), false},
		{TEXT("198.18.0.1"), false},
		{TEXT("240.0.0.1"), false},
		{TEXT("::1"), false},
		{TEXT("::"), false},
		{TEXT("::7f00:1"), false},
		{TEXT("::ffff:192.168.0.1"), false},
		{TEXT("::ffff:0:7f00:1"), false},
		{TEXT("::ffff:0:808:808"), false},
		{TEXT("5f00::1"), false},
		{TEXT("3fff::1"), false},
		{TEXT("64:ff9b:1::1"), false},
		{TEXT("2001:db8::1"), false},
		{TEXT("2001::1"), false},
		{TEXT("fec0::1"), false},
		{TEXT("ff02::1"), false},
		{TEXT("100::1"), false},
		{TEXT("not an address"), false},
		{TEXT(""), false},
	};
	for (const auto& [Address, bPublic] : Cases)
	{
		EXPECT_EQ(VornicAddressFilter::IsPublicAddress(Address), bPublic) << TCHAR_TO_UTF8(Address);
	}
}

// A filtered request reaches the local test server under none of its names; the same request
// without the filter does.
TEST(AddressFilter, AFilteredRequestIsRefusedAtTheConnectionUnderEveryName)
{
	VornicTest::FHttpTestServer Server;
	const std::string Port = std::to_string(Server.Port());
	struct FOutcome
	{
		bool bDone = false;
		bool bOk = false;
	};
	auto Fetch = [](const FString& Url, bool bFiltered)
	{
		TSharedRef<FOutcome> Outcome = MakeShared<FOutcome>();
		FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
		Request->SetURL(Url);
		Request->SetTimeout(10.0f);
		if (bFiltered)
		{
			Request->SetConnectAddressFilter(VornicAddressFilter::PublicAddressesOnly());
		}
		Request->OnProcessRequestComplete().BindLambda([Outcome](FHttpRequestPtr, FHttpResponsePtr Response, bool bOk) {
			Outcome->bDone = true;
			Outcome->bOk = bOk && Response.IsValid() && Response->GetResponseCode() == 200;
		});
		Request->ProcessRequest();
		EXPECT_TRUE(VornicTests::PumpUntil([Outcome] { return Outcome->bDone; }, 20.0)) << TCHAR_TO_UTF8(*Url);
		return *Outcome;
	};
	for (const std::string& Host : {std::string("127.0.0.1"), std::string("127.1"), std::string("0x7f.0.0.1"), std::string("localhost")})
	{
		const FString Url = Str("http://" + Host + ":" + Port + "/echo");
		const FOutcome Filtered = Fetch(Url, true);
		EXPECT_TRUE(Filtered.bDone && !Filtered.bOk) << Host;
	}
	EXPECT_TRUE(Server.Requests().empty()) << "no filtered request reached the server";
	EXPECT_TRUE(Fetch(Str(Server.Url("/echo")), false).bOk);
	EXPECT_EQ(Server.Requests().size(), 1u);
}

// Another user's model named on this machine is fetched by nobody, in a world of its own as in a
// shared one (a relay room runs standalone): the document fails at once and the server hears
// nothing. A download with a cap stops at it and fails, saying why.
TEST(PeerModels, ALocalAddressIsFetchedInNoNetModeAndADownloadStopsAtItsCap)
{
	FTestWorld Engine;
	VornicTest::FHttpTestServer Server;
	for (const std::string& Url : {Server.Url("/bytes?n=10"), "http://localhost:" + std::to_string(Server.Port()) + "/bytes?n=10"})
	{
		AVornicDocumentNode* Avatar = AVornicDocumentNode::SpawnNewDocumentNode(Engine.GetWorld(), Str(Url), true);
		ASSERT_NE(Avatar, nullptr);
		bool bFailed = false;
		Avatar->OnDocumentReadFailed.BindLambda([&bFailed](const FVornicReadOperation*) { bFailed = true; });
		Avatar->LoadDocument();
		EXPECT_TRUE(VornicTests::PumpUntil([&] { return bFailed; })) << Url;
	}
	EXPECT_FALSE(VornicPeerModels::Request(Str(Server.Url("/bytes?n=10")), FOnVRPackageRequestUpdate()));
	EXPECT_TRUE(Server.Requests().empty());

	// The download and its unpacking keep within the peer model bounds, connecting to public
	// addresses only.
	const FVRPackageBounds Bounds = VornicPeerModels::Bounds();
	EXPECT_EQ(Bounds.MaxDownloadBytes, FVornicVRPackageManager::GetPeerModelBounds().MaxDownloadBytes);
	EXPECT_EQ(Bounds.MaxUnpackedBytes, FVornicVRPackageManager::GetPeerModelBounds().MaxUnpackedBytes);
	EXPECT_EQ(Bounds.MaxUnpackedEntries, FVornicVRPackageManager::GetPeerModelBounds().MaxUnpackedEntries);
	ASSERT_TRUE(Bounds.ConnectFilter);
	EXPECT_FALSE(Bounds.ConnectFilter(TEXT("127.0.0.1")));
	EXPECT_TRUE(Bounds.ConnectFilter(TEXT("93.184.216.34")));

	const FString Url = Str(Server.Url("/bytes?n=300000"));
	FVRPackageBounds Capped;
	Capped.MaxDownloadBytes = 100000;
	bool bDone = false;
	bool bGot = false;
	ASSERT_TRUE(FVornicVRPackageManager::Get().RequestFromUrl(Url,
		FOnVRPackageRequestUpdate::CreateLambda([&](TSharedPtr<FVRPackageCache> Cache, int32 Progress) {
			if (Progress == -1)
			{
				bDone = true;
				bGot = Cache.IsValid() && !Cache->PackagePath.IsEmpty();
			}
		}),
		FVRPackageKeepNewest(), TMap<FString, FString>(), Capped));
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return bDone; }));
	EXPECT_FALSE(bGot);
	EXPECT_TRUE(FVornicVRPackageManager::Get().TakeRequestError(Url).Contains(TEXT("larger than 100000 bytes")));
}
