// The portal notifications against the web service's stand-in: the list read after a sign-in,
// refreshes that ask only when needed, a failed read kept, answers of an ended session dropped, and
// the chat's live events (new, ended invitation, unshared content) applied on the game thread.
#include "PortalTestWorld.h"

#include "Dom/JsonObject.h"
#include "HAL/PlatformMisc.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicNotificationManager.h"
#include "Rest/VornicRestAPI.h"
#include "Rest/VornicRestCommands.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Tests/GameThreadPump.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
	TSharedPtr<FJsonObject> ParseBody(const FString& Text)
	{
		TSharedPtr<FJsonObject> Json;
		FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Json);
		return Json;
	}

	// Signs nobody in by itself: a test calls SignIn when it wants a web session, and can then
	// count the reads the service saw against the updates the manager told.
	class Notifications : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), UTF8_TO_TCHAR(Web.Origin().c_str()));
			// Set before the world exists, so the first read finds it. The one item, n1, is a
			// share of content c-1, which the live event tests refer to later.
			Web.SetAnswer("GET", "/notification/display", 200,
				R"({"status":true,"notifications":[{"sender_name":"N","notification_guid":"n1","queue_type":"share","ref_notification_id":"c-1","created_date":"2024-01-01T10:00:00Z"}]})");
			World = std::make_unique<VornicPortalTests::FPortalWorld>();
			Manager = World->GetGameInstance()->GetNotificationManager();
			Login = World->GetGameInstance()->GetLoginManager();
			ASSERT_NE(Manager, nullptr);
			// Counts every broadcast from here on. Tests compare with a noted value or set the
			// counter to 0 after signing in, since the sign-in itself broadcasts too.
			Manager->OnNotificationsUpdated.AddLambda([this] { ++Updates; });
		}
		void TearDown() override
		{
			// The token is held by the API singleton; left in place, it would give the test
			// without a web session one after all.
			FVornicRestAPI::Get().SetAccessToken(FString());
			World.reset();
			FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), TEXT(""));
		}

		int32 Reads() const
		{
			int32 Count = 0;
			for (const VornicTest::FWebServiceRequest& Request : Web.Requests())
			{
				// The whole target is compared, so requests to /notification/update are not
				// counted as reads.
				Count += Request.Target == "/notification/display" ? 1 : 0;
			}
			return Count;
		}
		void Frames(int32 Count)
		{
			for (int32 I = 0; I < Count; ++I)
			{
				World->Get().Tick(0.01f);
			}
		}
		bool PumpUntil(const std::function<bool()>& Done) { return VornicTests::PumpUntil(Done, 10.0); }
		// The token comes first, because signing in starts the read and a read without a web
		// session is not sent. The wait ends once the list has been read, as a failed read leaves
		// bNeedsUpdate true.
		void SignIn()
		{
			FVornicRestAPI::Get().SetAccessToken(TEXT("session-token"));
			Login->SetSignedInUser(true, TEXT("ann@example.com"), TEXT("Ann"), {}, TEXT("u-1"));
			ASSERT_TRUE(PumpUntil([this] { return !Manager->bNeedsUpdate; }));
		}
		// Hands the body to the manager the way a live event arrives; the list changes only later,
		// when the game thread is pumped.
		void Live(const FString& Body)
		{
			Manager->OnNewNotificationReceived(ParseBody(Body));
		}

		VornicTest::FWebServiceStandIn Web;
		std::unique_ptr<VornicPortalTests::FPortalWorld> World;
		UVornicNotificationManager* Manager = nullptr;
		UVornicLoginManager* Login = nullptr;
		int32 Updates = 0;
	};
}

TEST(NotificationRules, LiveQueueTypesAndCreationDates)
{
	// Queue types are matched exactly, letter case included: "share" is a share, "Share" falls to
	// Other, as does the empty text.
	const struct
	{
		const TCHAR* QueueType;
		ENotificationKind Kind;
	} Kinds[] = {
		{TEXT("message"), ENotificationKind::Message},
		{TEXT("share"), ENotificationKind::Share},
		{TEXT("Share"), ENotificationKind::Other},
		{TEXT("lobby_invite"), ENotificationKind::Invitation},
		{TEXT("scheduled_session"), ENotificationKind::ScheduledSession},
		{TEXT("recieve"), ENotificationKind::Other},
		{TEXT(""), ENotificationKind::Other},
	};
	for (const auto& Case : Kinds)
	{
		EXPECT_EQ(UVornicNotificationManager::KindOfQueueType(Case.QueueType), Case.Kind) << TCHAR_TO_UTF8(Case.QueueType);
	}

	const TSharedPtr<FNotificationItem> Dated = UVornicNotificationManager::MakeLiveNotification(
		ParseBody(TEXT(R"({"queue_type":"share","sender_name":"S","notification_guid":"g","ref_notification_id":"r","created_date":"2024-03-05T06:07:08Z"})")));
	EXPECT_EQ(Dated->Kind, ENotificationKind::Share);
	EXPECT_EQ(Dated->sender_name, TEXT("S"));
	EXPECT_FALSE(Dated->is_read);
	EXPECT_EQ(Dated->created_date, TEXT("2024-03-05T06:07:08Z"));
	EXPECT_EQ(Dated->CreatedDateTime, FDateTime(2024, 3, 5, 6, 7, 8));

	// Missing or unreadable: the current time, written out.
	for (const TCHAR* Body : {TEXT(R"({"queue_type":"message"})"), TEXT(R"({"created_date":"yesterday-ish"})")})
	{
		// A second of slack below the current time. A date left at its default value would lie far
		// before it and fail the check.
		const FDateTime Before = FDateTime::UtcNow() - FTimespan::FromSeconds(1.0);
		const TSharedPtr<FNotificationItem> Item = UVornicNotificationManager::MakeLiveNotification(ParseBody(Body));
		EXPECT_GE(Item->CreatedDateTime, Before) << TCHAR_TO_UTF8(Body);
		FDateTime Written;
		// The written text is read back, so the item's text and its date must agree: the text may
		// be at most a second later.
		ASSERT_TRUE(FDateTime::ParseIso8601(*Item->created_date, Written)) << TCHAR_TO_UTF8(*Item->created_date);
		EXPECT_LE((Written - Item->CreatedDateTime).GetTotalSeconds(), 1.0);
	}
	// A body without keys still gives an item, with empty texts.
	EXPECT_TRUE(UVornicNotificationManager::MakeLiveNotification(nullptr)->notification_guid.IsEmpty());
}

TEST_F(Notifications, ASignInReadsTheListAndACurrentListIsToldNextTickWithoutAsking)
{
	SignIn();
	ASSERT_EQ(Manager->Notifications.Num(), 1);
	EXPECT_EQ(Manager->Notifications[0]->notification_guid, TEXT("n1"));
	EXPECT_EQ(Reads(), 1);
	// The number of updates during a sign-in is not fixed here, so later checks count from this
	// value.
	const int32 AfterRead = Updates;

	Manager->UpdateNotifications();
	// Nothing is told inside the call itself; a caller that subscribes right after asking still
	// hears of it on the next tick.
	EXPECT_EQ(Updates, AfterRead);
	Frames(2);
	EXPECT_EQ(Updates, AfterRead + 1);
	EXPECT_EQ(Reads(), 1);

	// A failed read keeps the list, asks again next time and is told.
	Web.SetAnswer("GET", "/notification/display", 500, R"({"status":false,"status_code":"E_1"})");
	Manager->bNeedsUpdate = true;
	Manager->UpdateNotifications();
	Manager->UpdateNotifications();
	// One update came from the current list and one from each of the two failed reads, which makes
	// 3. Both calls ask the service, since bNeedsUpdate is still true at the second: 1 read before
	// plus 2 gives 3.
	ASSERT_TRUE(PumpUntil([&] { return Updates == AfterRead + 3; }));
	EXPECT_EQ(Reads(), 3);
	EXPECT_TRUE(Manager->bNeedsUpdate);
	EXPECT_EQ(Manager->Notifications.Num(), 1);
}

TEST_F(Notifications, ASignOutEmptiesTheListOnceAndDropsAReadStillUnderWay)
{
	SignIn();
	Updates = 0;
	Manager->bNeedsUpdate = true;
	Manager->UpdateNotifications();
	// Nothing is pumped between starting the read and signing out, so the answer can only be
	// handled after the session has ended.
	Login->Logout(false);
	EXPECT_EQ(Updates, 1);
	EXPECT_TRUE(Manager->Notifications.IsEmpty());
	// The read reaches the service and its answer comes back to a signed-out manager.
	EXPECT_TRUE(PumpUntil([&] { return Reads() == 2; }));
	// The condition is never true, so this pumps for the full half second and gives the late
	// answer time to arrive. If it were applied, the list would fill again.
	VornicTests::PumpUntil([] { return false; }, 0.5);
	EXPECT_TRUE(Manager->Notifications.IsEmpty());
	EXPECT_EQ(Updates, 1);
}

TEST_F(Notifications, LiveEventsChangeTheListOnTheGameThread)
{
	SignIn();
	Updates = 0;
	Live(TEXT(R"({"queue_type":"share","notification_guid":"n2","ref_notification_id":"C-1"})"));
	Live(TEXT(R"({"queue_type":"lobby_invite","notification_guid":"n3","ref_notification_id":"c-1"})"));
	// Still 1: the events have been handed over but are applied only when the game thread is
	// pumped.
	EXPECT_EQ(Manager->Notifications.Num(), 1);
	ASSERT_TRUE(PumpUntil([&] { return Manager->Notifications.Num() == 3; }));
	// The newest event is put at the front, so n3 stands before n2 and n1.
	EXPECT_EQ(Manager->Notifications[0]->notification_guid, TEXT("n3"));
	EXPECT_EQ(Updates, 2);

	// An invitation ends: marked, not removed; an unknown one changes nothing.
	Manager->OnPartyInviteEnded(ParseBody(TEXT(R"({"queue_type":"LOBBY_INVITE_ENDED","notification_guid":"N3"})")));
	Manager->OnPartyInviteEnded(ParseBody(TEXT(R"({"queue_type":"lobby_invite_ended","notification_guid":"nobody"})")));
	Manager->OnPartyInviteEnded(ParseBody(TEXT(R"({"queue_type":"lobby_invite","notification_guid":"n3"})")));
	ASSERT_TRUE(PumpUntil([&] { return !Manager->Notifications[0]->expiration_date.IsEmpty(); }));
	// Pumps on for a while, so that an effect of the two other events would show before the counts
	// are checked.
	VornicTests::PumpUntil([] { return false; }, 0.2);
	EXPECT_EQ(Updates, 3);
	EXPECT_EQ(Manager->Notifications.Num(), 3);

	// Unsharing removes both shares of the content (not the invitation about it), told once.
	Manager->OnContentUnshared(ParseBody(TEXT(R"({"content_guid":"c-1"})")));
	Manager->OnContentUnshared(ParseBody(TEXT(R"({"content_guid":"c-404"})")));
	Manager->OnContentUnshared(ParseBody(TEXT(R"({})")));
	ASSERT_TRUE(PumpUntil([&] { return Manager->Notifications.Num() == 1; }));
	VornicTests::PumpUntil([] { return false; }, 0.2);
	EXPECT_EQ(Manager->Notifications[0]->notification_guid, TEXT("n3"));
	EXPECT_EQ(Updates, 4);
}

TEST_F(Notifications, MarkingReadTellsTheServiceAndLeavesTheItem)
{
	SignIn();
	const TSharedPtr<FNotificationItem> Item = Manager->Notifications[0];
	Manager->UpdateNotificationRead(Item);
	ASSERT_TRUE(PumpUntil([&] {
		for (const VornicTest::FWebServiceRequest& Request : Web.Requests())
		{
			if (Request.Target == "/notification/update")
			{
				return Request.Body.find("\"notification_guid\":\"n1\"") != std::string::npos;
			}
		}
		return false;
	}));
	// The manager only tells the service; the item's own flag is left for others to change.
	EXPECT_FALSE(Item->is_read);
}

TEST_F(Notifications, WithoutAWebSessionNothingIsAskedAndTheListStaysDue)
{
	// Signed in without an access token, unlike in SignIn, so there is a user but no web session.
	Login->SetSignedInUser(true, TEXT("srv@example.com"), TEXT("Server"), {}, TEXT("srv"));
	Frames(2);
	VornicTests::PumpUntil([] { return false; }, 0.2);
	EXPECT_EQ(Reads(), 0);
	EXPECT_TRUE(Manager->bNeedsUpdate);
	// Listeners are still told once, although no read took place and the list stays due.
	EXPECT_EQ(Updates, 1);
}
