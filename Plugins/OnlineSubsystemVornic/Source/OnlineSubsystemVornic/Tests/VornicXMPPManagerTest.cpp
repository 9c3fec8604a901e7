// The chat manager without a chat server: the login failure it reports, and the operations that
// need a connection or a room.
#include "Containers/Ticker.h"
#include "Internationalization/Culture.h"
#include "Internationalization/Internationalization.h"
#include "Internationalization/Text.h"
#include "Misc/Base64.h"
#include "Misc/ConfigCacheIni.h"
#include "Rest/VornicRestAPI.h"
#include "VornicXMPPManager.h"
#include "Tests/XmppTestServer.h"
#include "XmppModule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using VornicXmppTests::PumpUntil;

TEST(VornicXMPPManager, DedicatedLoginWithoutAChatDomainFailsAndKeepsTheConnection)
{
	if (GConfig == nullptr)
	{
		FConfigCacheIni::InitializeConfigSystem();
	}
	GConfig->SetString(TEXT("OnlineSubsystemVornic"), TEXT("XmppServerHost"), TEXT(""), GEngineIni);
	GConfig->SetString(TEXT("OnlineSubsystemVornic"), TEXT("XmppServerPort"), TEXT("5222"), GEngineIni);
	FVornicXMPPManager* Manager = FVornicXMPPManager::Get();
	ASSERT_EQ(Manager, FVornicXMPPManager::Get());
	EXPECT_EQ(Manager->GetLoginStatus(), TEXT(""));
	EXPECT_FALSE(Manager->JoinMUCRoom(TEXT("lobby"), TEXT("DedicatedServer")));
	EXPECT_FALSE(Manager->SendMUCMemoryState(TEXT("lobby"), TEXT("gs"), 50));

	int32 Reports = 0;
	FString Error;
	const FDelegateHandle Handle = Manager->LoginCompleteEvent.AddLambda([&](bool bSuccess, const FString& InError)
	{
		++Reports;
		EXPECT_FALSE(bSuccess);
		Error = InError;
	});
	// Without a configured host the chat domain is the server: an empty one is not configured.
	Manager->DedicatedServerLogin(TEXT("srv"), TEXT("secret"), TEXT(""), TEXT("gs-7"));
	ASSERT_TRUE(PumpUntil([&] { return Reports == 1; }));
	EXPECT_EQ(Error, TEXT("The chat server is not configured"));
	EXPECT_TRUE(Manager->IsDedicatedServer());
	EXPECT_FALSE(Manager->IsLoginNotAuthorized());

	// The server settings of a dedicated-server login.
	const FXmppServerSettings Server = Manager->GetServer();
	EXPECT_EQ(Server.Domain, TEXT(""));
	EXPECT_EQ(Server.ServerPort, 5222);
	EXPECT_EQ(Server.Platform, TEXT("DedicatedServer=true?GameSessionGUID=gs-7"));
	EXPECT_EQ(Server.AppId, TEXT("AppName=VornicRIZiziri?RESTAPIHost=") + FBase64::Encode(FVornicRestAPI::Get().GetHostURL()));
	EXPECT_TRUE(Server.bUseSSL);
	EXPECT_FALSE(Server.bUsePlainTextAuth);

	// The failed connection stays: a second dedicated login does nothing.
	EXPECT_EQ(Manager->GetLoginStatus(), TEXT("LoggedOut"));
	Manager->DedicatedServerLogin(TEXT("srv"), TEXT("secret"), TEXT(""), TEXT("gs-7"));
	PumpUntil([] { return false; }, 0.2);
	EXPECT_EQ(Reports, 1);
	EXPECT_FALSE(Manager->LeaveMUCRoom());
	EXPECT_FALSE(Manager->SendMUCDownlaodProgress(TEXT("lobby"), TEXT("pkg"), TEXT("gs"), 0));

	// Shutdown of a connection that is not logged in drops it at once, without a logout event.
	bool bLogout = false;
	Manager->LogoutCompleteEvent.AddLambda([&](bool, const FString&) { bLogout = true; });
	const int32 Before = FVornicXmppModule::Get().NumConnections();
	Manager->Shutdown();
	EXPECT_EQ(Manager->GetLoginStatus(), TEXT(""));
	EXPECT_EQ(FVornicXmppModule::Get().NumConnections(), Before - 1);
	PumpUntil([] { return false; }, 0.1);
	EXPECT_FALSE(bLogout);
	Manager->LoginCompleteEvent.Remove(Handle);
}

// Room messages show their time as a short time of the current culture: a 12-hour clock with its
// day period in American English, a 24-hour clock without one in German.
TEST(VornicXMPPManager, RoomMessageTimesFollowTheCurrentCulture)
{
	FInternationalization& I18n = FInternationalization::Get();
	const FString Before = I18n.GetCurrentCulture()->GetName();
	const FDateTime Moment(2024, 5, 1, 10, 20, 30);

	ASSERT_TRUE(I18n.SetCurrentCulture(TEXT("en-US")));
	const FString American = FVornicXMPPManager::ShortTimeText(Moment);
	EXPECT_EQ(American, FText::AsTime(Moment, EDateTimeStyle::Short).ToString());
	EXPECT_TRUE(American.Contains(TEXT("AM")) || American.Contains(TEXT("PM"))) << TCHAR_TO_UTF8(*American);

	ASSERT_TRUE(I18n.SetCurrentCulture(TEXT("de-DE")));
	const FString German = FVornicXMPPManager::ShortTimeText(Moment);
	EXPECT_FALSE(German.Contains(TEXT("AM")) || German.Contains(TEXT("PM"))) << TCHAR_TO_UTF8(*German);
	EXPECT_FALSE(German.IsEmpty());

	I18n.SetCurrentCulture(Before);
}

TEST(VornicXMPPManager, WithoutAConnectionNothingIsSentAndTheStatusIsEmpty)
{
	FVornicXMPPManager* Xmpp = FVornicXMPPManager::Get();
	Xmpp->Shutdown();
	EXPECT_TRUE(Xmpp->GetLoginStatus().IsEmpty()) << "not \"NotStarted\"";
	EXPECT_FALSE(Xmpp->LeaveMUCRoom());
	EXPECT_FALSE(Xmpp->JoinMUCRoom(TEXT("room"), TEXT("me")));
	const TSharedPtr<FJsonObject> Body = MakeShared<FJsonObject>();
	EXPECT_FALSE(Xmpp->SendMUCJson(Body));
	EXPECT_FALSE(Xmpp->SendMUCReadProgress(TEXT("l"), TEXT("p"), TEXT("g"), 5));
	EXPECT_FALSE(Xmpp->SendMUCMemoryState(TEXT("l"), TEXT("g"), 5));
	EXPECT_FALSE(Xmpp->SendChatJson(TEXT("u"), Body));
	EXPECT_TRUE(Xmpp->GetCurrentRoomId().IsEmpty());
}
