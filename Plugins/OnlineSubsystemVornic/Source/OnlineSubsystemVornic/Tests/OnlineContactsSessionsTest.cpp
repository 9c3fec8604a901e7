// Contacts read from the web service's stand-in into the friends list of local user 0, and game
// sessions: created and destroyed on the next tick, their connect string, and the registry report
// ("update_server") with its answers.
#include "Interfaces/OnlineFriendsInterface.h"
#include "Interfaces/OnlineSessionInterface.h"
#include "Modules/ModuleManager.h"
#include "OnlineFriendsInterfaceVornic.h"
#include "OnlineSessionInterfaceVornic.h"
#include "OnlineSubsystemVornic.h"
#include "OnlineSubsystemVornicConfig.h"
#include "OnlineSubsystemVornicModule.h"
#include "OnlineTestSupport.h"
#include "Rest/VornicRestAPI.h"
#include "UObject/Class.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>

#include <memory>

using namespace VornicOnlineTests;

namespace
{
	// Builds a fresh subsystem for each test and points the REST client at a local web service,
	// then drives the friends and session interfaces through their delegates. A test starts a
	// call, pumps frames with FramesUntil until the delegate has added a line to an array, and
	// compares that array. Checks placed before any frame is pumped tell an answer given inside
	// the call from one given on a later tick. Because whole arrays are compared in most places, a
	// second report or a changed order fails too.
	class OnlineContactsSessionsTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Web = std::make_unique<VornicTest::FWebServiceStandIn>();
			// Each test's service has an origin of its own, so the shared REST client is pointed
			// at it again before the subsystem exists and can send a request.
			FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Web->Origin().c_str()));
			SetSetting(TEXT("OnlineSubsystemVornic"), TEXT("bEnabled"), TEXT("true"));
			FOnlineFactoryVornic Factory;
			Subsystem = StaticCastSharedPtr<FOnlineSubsystemVornic>(Factory.CreateSubsystem(TEXT("Contacts")));
			ASSERT_TRUE(Subsystem.IsValid());
		}
		void TearDown() override
		{
			// TearDown also runs when the assertion in SetUp failed, and the pointer is then null.
			if (Subsystem)
			{
				Subsystem->Shutdown();
			}
		}
		// Shutdown runs in TearDown while this service can still answer; afterwards the members go
		// in reverse order, so the subsystem is released before the service.
		std::unique_ptr<VornicTest::FWebServiceStandIn> Web;
		FOnlineSubsystemVornicPtr Subsystem;
	};

	FString Describe(const TSharedRef<FOnlineFriend>& Friend)
	{
		// The cast holds because the entries come from this plugin's own friends interface. A
		// field without a value leaves nothing between its bars: a contact reads
		// "u8|Di|d@x|c2|G|0", a blocked user "||b1@x|||1".
		const FOnlineFriendVornic& Entry = static_cast<const FOnlineFriendVornic&>(*Friend);
		return FString::Printf(TEXT("%s|%s|%s|%s|%s|%d"), *Entry.GetGUID(), *Entry.GetRealName(), *Entry.GetEmail(), *Entry.GetContactGUID(), *Entry.GetGroupName(),
			Entry.IsBlocked() ? 1 : 0);
	}
}

TEST_F(OnlineContactsSessionsTest, ContactsGroupsAndBlockedUsersFillTheFriendsList)
{
	FOnlineFriendsVornicPtr Friends = Subsystem->GetFriendsVornic();
	TArray<FString> Reports;
	// The return value tells only whether the read was accepted; its outcome arrives as
	// "user:ok:list:error" in Reports.
	auto Read = [&](int32 User)
	{
		return Friends->ReadFriendsList(User, TEXT("default"), FOnReadFriendsListComplete::CreateLambda(
			[&](int32 LocalUser, bool bOk, const FString& List, const FString& Error) { Reports.Add(FString::Printf(TEXT("%d:%d:%s:%s"), LocalUser, bOk ? 1 : 0, *List, *Error)); }));
	};
	TArray<TSharedRef<FOnlineFriend>> List;
	// Before the first read there is no list at all, so the call fails instead of giving an empty
	// one.
	EXPECT_FALSE(Friends->GetFriendsList(0, TEXT(""), List));
	// User 4 is refused inside the call: the report is there before any frame is pumped, and it
	// echoes the list name.
	EXPECT_FALSE(Read(4));
	EXPECT_EQ(Reports, TArray<FString>({TEXT("4:0:default:No valid LocalUserNum=4")}));
	Reports.Reset();

	ASSERT_TRUE(Read(1));
	ASSERT_TRUE(FramesUntil([&] { return Reports.Num() == 1; }));
	// The read was asked for user 1 and list "default", yet it is reported for user 0 with an
	// empty list name.
	EXPECT_EQ(Reports[0], TEXT("0:1::"));
	ASSERT_TRUE(Friends->GetFriendsList(0, TEXT(""), List));
	TArray<FString> Seen;
	for (const TSharedRef<FOnlineFriend>& Friend : List)
	{
		Seen.Add(Describe(Friend));
	}
	// Contacts come first, in order, then the blocked users, who have only an email address and
	// the blocked flag.
	EXPECT_EQ(Seen, TArray<FString>({TEXT("u9|Cy||c1||0"), TEXT("u8|Di|d@x|c2|G|0"), TEXT("||b1@x|||1"), TEXT("||b2@x|||1")}));

	// A second read whose contacts fail reports it, keeps the contacts and rebuilds the blocked.
	Web->SetAnswer("GET", "/retrieve/contacts", 200, R"({"status":false,"status_code":"E_000009"})");
	Reports.Reset();
	// The read is still accepted; the failure shows only in the delegate's report.
	ASSERT_TRUE(Read(0));
	ASSERT_TRUE(FramesUntil([&] { return Reports.Num() == 1; }));
	EXPECT_EQ(Reports[0], TEXT("0:0::Failed to read friends list"));
	List.Reset();
	ASSERT_TRUE(Friends->GetFriendsList(0, TEXT(""), List));
	// Two contacts kept and two blocked users rebuilt make 4. Adding the blocked users to the old
	// ones would give 6.
	EXPECT_EQ(List.Num(), 4);
	EXPECT_TRUE(Friends->GetFriend(0, FUniqueNetIdVornic(TEXT("u8")), TEXT("")).IsValid());
	FString Email;
	// Index 1 is still u8, so the failed read left the contacts in their order.
	EXPECT_TRUE(List[1]->GetUserAttribute(TEXT("EMAIL"), Email));
	EXPECT_EQ(Email, TEXT("d@x"));

	// Not supported: answered at once, or on the next tick.
	bool bAlias = false;
	// bAlias becomes true only when the delegate runs with an error, so the wait below proves both
	// the call and the refusal.
	Friends->SetFriendAlias(0, FUniqueNetIdVornic(TEXT("u8")), TEXT(""), TEXT("x"), FOnSetFriendAliasComplete::CreateLambda(
		[&](int32, const FUniqueNetId&, const FString&, const FOnlineError& Error) { bAlias = !Error.WasSuccessful(); }));
	EXPECT_FALSE(bAlias);
	ASSERT_TRUE(FramesUntil([&] { return bAlias; }));
	EXPECT_FALSE(Friends->DeleteFriend(0, FUniqueNetIdVornic(TEXT("u8")), TEXT("")));
}

TEST_F(OnlineContactsSessionsTest, SessionsCompleteOnTheNextTickAndReportToTheRegistry)
{
	FOnlineSessionVornicPtr Sessions = Subsystem->GetSessionVornic();
	TArray<FString> Events;
	Sessions->AddOnCreateSessionCompleteDelegate_Handle(FOnCreateSessionCompleteDelegate::CreateLambda(
		[&](FName Name, bool bOk) { Events.Add(FString::Printf(TEXT("create:%s:%d"), *Name.ToString(), bOk ? 1 : 0)); }));
	Sessions->AddOnUpdateSessionCompleteDelegate_Handle(FOnUpdateSessionCompleteDelegate::CreateLambda(
		[&](FName Name, bool bOk) { Events.Add(FString::Printf(TEXT("update:%s:%d"), *Name.ToString(), bOk ? 1 : 0)); }));
	Sessions->AddOnDestroySessionCompleteDelegate_Handle(FOnDestroySessionCompleteDelegate::CreateLambda(
		[&](FName Name, bool bOk) { Events.Add(FString::Printf(TEXT("destroy:%s:%d"), *Name.ToString(), bOk ? 1 : 0)); }));

	FOnlineSessionSettings Settings;
	// These settings come back in the registry query further down as maxplayers=4,
	// name=Room%20one, pwprotected=false and playercount=1.
	Settings.NumPublicConnections = 4;
	Settings.Set(SETTING_SERVERNAME, FString(TEXT("Room one")));
	Settings.Set(SETTING_PASSWORDPROTECTED, false);
	Settings.Set(SETTING_PLAYERCOUNT, int32(1));
	ASSERT_TRUE(Sessions->CreateSession(0, NAME_GameSession, Settings));
	// True means only that the creation was accepted; nothing is reported until a frame runs.
	EXPECT_TRUE(Events.IsEmpty());
	// The name is taken from the moment the first call is accepted, even though that call has not
	// completed.
	EXPECT_FALSE(Sessions->CreateSession(0, NAME_GameSession, Settings));
	ASSERT_TRUE(FramesUntil([&] { return Events.Contains(TEXT("create:GameSession:1")); }));
	// The refused second call reports its failure ahead of the first call's success, so the 0
	// comes before the 1.
	EXPECT_EQ(Events[0], TEXT("create:GameSession:0"));
	FString Connect;
	ASSERT_TRUE(Sessions->GetResolvedConnectString(NAME_GameSession, Connect, NAME_GamePort));
	EXPECT_TRUE(Connect.EndsWith(TEXT(":7777"))) << TCHAR_TO_UTF8(*Connect);
	// Only a known port name resolves; any session that exists is not enough.
	EXPECT_FALSE(Sessions->GetResolvedConnectString(NAME_GameSession, Connect, FName(TEXT("OtherPort"))));
	EXPECT_FALSE(Sessions->SendSessionInviteToFriends(FUniqueNetIdVornic(TEXT("me")), NAME_GameSession, TArray<FUniqueNetIdRef>()));

	// The registry report: the query byte for byte, and the three kinds of answers.
	UOnlineSubsystemVornicConfig* Config = GetMutableDefault<UOnlineSubsystemVornicConfig>();
	// This is the class default object, which lives as long as the process, so the old address is
	// kept and put back after the reports.
	const FString Previous = Config->ServerAddress;
	Config->ServerAddress = FString::Printf(TEXT("127.0.0.1:%d"), static_cast<int32>(Web->Port()));
	struct FAnswer
	{
		const char* Body;
		const TCHAR* Event;
	};
	// All three answers carry HTTP status 200, so the body decides: an object without an error
	// succeeds, one with "error":true fails, and text that is not JSON fails.
	for (const FAnswer& Answer : {FAnswer{"{}", TEXT("update:GameSession:1")}, FAnswer{R"({"error":true,"message":"no"})", TEXT("update:GameSession:0")},
			 FAnswer{"oops", TEXT("update:GameSession:0")}})
	{
		// Clearing in each round means the single request checked after the loop is the last
		// round's, which also shows that one update sends one request.
		Web->ClearRequests();
		Web->SetAnswer("GET", "/update_server", 200, Answer.Body);
		Events.Reset();
		ASSERT_TRUE(Sessions->UpdateSession(NAME_GameSession, Settings));
		ASSERT_TRUE(FramesUntil([&] { return Events.Num() == 1; })) << Answer.Body;
		EXPECT_EQ(Events[0], Answer.Event) << Answer.Body;
	}
	ASSERT_EQ(Web->Requests().size(), 1u);
	// The space in the name is escaped as %20, the port is the one in the connect string, and
	// gamemode and map stay in the query with empty values because the settings have none.
	EXPECT_EQ(Web->Requests()[0].Target, "/update_server?name=Room%20one&port=7777&maxplayers=4&pwprotected=false&gamemode=&map=&playercount=1");
	EXPECT_EQ(Web->Requests()[0].Header("User-Agent"), "X-UnrealEngine-Agent");
	Config->ServerAddress = Previous;

	// Destroying completes on the next tick and removes the session.
	Events.Reset();
	ASSERT_TRUE(Sessions->DestroySession(NAME_GameSession));
	// The session stays registered in the Destroying state until the tick, and a second destroy is
	// refused meanwhile.
	EXPECT_FALSE(Sessions->DestroySession(NAME_GameSession));
	EXPECT_EQ(Sessions->GetSessionState(NAME_GameSession), EOnlineSessionState::Destroying);
	ASSERT_TRUE(FramesUntil([&] { return Events.Contains(TEXT("destroy:GameSession:1")); }));
	EXPECT_EQ(Sessions->GetNumSessions(), 0);
}
