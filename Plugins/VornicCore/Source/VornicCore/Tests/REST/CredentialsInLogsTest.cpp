// Addresses that carry credentials (user information, tokens, signatures in the query) never reach a
// log line whole: each path that logs an address is sent one and its log lines are read back.
#include "RestTestUtil.h"

#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "Managers/VornicImageTransfareManager.h"
#include "Managers/VornicVRCatalogManager.h"
#include "Misc/OutputDeviceMemory.h"
#include "Package/VornicCatalogItem.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

using namespace RestTest;

namespace
{
	// Every secret of the addresses below carries this mark.
	const TCHAR* const Mark = TEXT("SECRET");

	// user:password, a token, a signature and a plain parameter, on the given origin and path.
	std::string Credentialed(const std::string& Scheme, const std::string& HostPort, const std::string& Path)
	{
		return Scheme + "://ann:pw-SECRET@" + HostPort + Path + "?token=tk-SECRET&X-Amz-Signature=sig-SECRET&page=2";
	}

	struct FPath
	{
		const char* Name;
		// The line that the path logs, found by this text.
		const TCHAR* Line;
		std::function<void(const std::string& LocalHost)> Send;
	};

	class CredentialsInLogs : public FRestTest
	{
	};
}

TEST_F(CredentialsInLogs, NoLoggedAddressShowsItsCredentials)
{
	const FPath Paths[] = {
		{"catalog download failure", TEXT("Catalog download failed (404)"),
			[](const std::string& Local) {
				FVornicVRCatalogManager::Get().RequestCatalogFromUrl(ToF(Credentialed("http", Local, "/missing.vrcatalog")), nullptr, FOnVornicCatalogLoaded());
			}},
		{"catalog refused", TEXT("Refused catalog address"),
			[](const std::string&) {
				FVornicVRCatalogManager::Get().RequestCatalogFromUrl(ToF(Credentialed("ftp", "files.example", "/c.vrcatalog")), nullptr, FOnVornicCatalogLoaded());
			}},
		{"catalog list download failure", TEXT("Catalog download failed (404)"),
			[](const std::string& Local) {
				UVornicCatalogItem* Root = NewObject<UVornicCatalogItem>(GetTransientPackage());
				FVornicVRCatalogManager::Get().RequestCatalogListFromUrl(ToF(Credentialed("http", Local, "/missing.vrcataloglist")), Root);
			}},
		{"image refused", TEXT("Refused image address"),
			[](const std::string& Local) {
				FVornicImageTransfareManager::Get()->RequestImageFromUrl(ToF(Credentialed("https", Local, "/")), FOnImageTransferComplete());
			}},
		{"web service request refused", TEXT("Refused request to"),
			[](const std::string&) {
				FVornicRestAPI::Get().RequestRestAPI(ToF(Credentialed("ftp", "files.example", "/x")), FVornicRestResponseDelegate(), RequestVerb::GET, nullptr,
					TMap<FString, FString>(), true);
			}},
		{"HTTP request without an answer", TEXT("Request failed"),
			[](const std::string&) {
				FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
				Request->SetURL(ToF(Credentialed("http", "127.0.0.1:1", "/gone")));
				Request->ProcessRequest();
			}},
	};
	Service.SetAnswer("GET", "/missing.vrcatalog", 404, "{}");
	Service.SetAnswer("GET", "/missing.vrcataloglist", 404, "{}");
	const std::string Local = "127.0.0.1:" + std::to_string(Service.Port());
	for (const FPath& Path : Paths)
	{
		FScopedLogCapture Log;
		Path.Send(Local);
		ASSERT_TRUE(PumpUntil([&] { return Log.CountMatching(Path.Line) > 0; })) << Path.Name << ": " << ToStd(Log.GetText());
		PumpFor(0.05);
		const FString Text = Log.GetText();
		EXPECT_EQ(Text.Find(Mark), INDEX_NONE) << Path.Name << ": " << ToStd(Text);
		// What is not secret still tells which address it was.
		EXPECT_NE(Text.Find(TEXT("page=2")), INDEX_NONE) << Path.Name << ": " << ToStd(Text);
	}
}
