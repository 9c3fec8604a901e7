// Library changes announced by the chat server (a local prosody): the web service's account adds
// items and removes versions; the same messages from another account change nothing, but for an
// owner's own notice that it stopped sharing an item.
#include <gtest/gtest.h>

#include "Containers/Ticker.h"
#include "ContentTestWorld.h"
#include "Misc/ConfigCacheIni.h"
#include "Tests/XmppTestPeer.h"
#include "Tests/XmppTestServer.h"
#include "VornicXMPPManager.h"
#include "Collab/VornicCollab.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalLibraryController.h"

#include <chrono>
#include <thread>

using VornicContentTests::FContentWorld;
using VornicXmppTests::FXmppTestPeer;
using VornicXmppTests::FXmppTestServer;

namespace
{
	const std::string ContentPeerScript = std::string(VORNIC_SOURCE_DIR) + "/Tests/Fixtures/Xmpp/xmpp_peer.py";

	std::string QuoteJson(const FString& Text)
	{
		// Backslashes have to be doubled before quotes are escaped. For a"b the result is a\"b; in
		// the other order the new backslash would be doubled as well and the quote would end the
		// string early. Other characters pass as they are.
		const FString Escaped = Text.Replace(TEXT("\\"), TEXT("\\\\")).Replace(TEXT("\""), TEXT("\\\""));
		return std::string("\"") + TCHAR_TO_UTF8(*Escaped) + "\"";
	}

	bool FramesUntil(const std::function<bool()>& Done, double Seconds = 15.0)
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
		// The condition is tested before the deadline, so one that already holds succeeds whatever
		// the time limit. The limit is real time on a steady clock, which changes to the system
		// time do not move.
		while (!Done())
		{
			if (std::chrono::steady_clock::now() > Deadline)
			{
				return false;
			}
			// The queue is drained on both sides of the ticker: first the work other threads have
			// posted, then whatever the ticker's callbacks added, so it need not wait for the next
			// turn.
			FGameThreadQueue::Drain();
			FTSTicker::GetCoreTicker().Tick(0.01f);
			FGameThreadQueue::Drain();
			std::this_thread::sleep_for(std::chrono::milliseconds(3));
		}
		return true;
	}

	class ContentChat : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			// When the server or the peer cannot run, Chat stays null and SetUp turns each test
			// into a skip. One server process serves the whole suite.
			if (!FXmppTestServer::IsAvailable() || !FXmppTestPeer::IsAvailable())
			{
				return;
			}
			Chat = FXmppTestServer::StartWithUsers({"u-1", "svc", "mallory", "ann"});
		}
		static void TearDownTestSuite()
		{
			delete Chat;
			Chat = nullptr;
		}

		void SetUp() override
		{
			if (!Chat)
			{
				GTEST_SKIP() << "prosody or slixmpp is not available";
			}
			Env = std::make_unique<FContentWorld>();
			// These settings go in before Login so that it connects to the local server. They also
			// make "svc" the service account and name the test server's certificate as the CA
			// file.
			GConfig->SetString(TEXT("OnlineSubsystemVornic"), TEXT("XmppServerHost"), TEXT("127.0.0.1"), GEngineIni);
			GConfig->SetInt(TEXT("OnlineSubsystemVornic"), TEXT("XmppServerPort"), Chat->GetPort(), GEngineIni);
			GConfig->SetString(TEXT("OnlineSubsystemVornic"), TEXT("LobbyServiceAccount"), TEXT("svc"), GEngineIni);
			GConfig->SetString(TEXT("XMPP"), TEXT("CAFile"), UTF8_TO_TCHAR(Chat->GetCertificate().c_str()), GEngineIni);
			FVornicXMPPManager::Get()->Login(TEXT("u-1"), TEXT("u-1-pw"), TEXT("localhost"));
			// Messages sent before the login is complete might not reach the viewer, so a failed
			// login ends the test here. TearDown still runs.
			ASSERT_TRUE(FramesUntil([] { return FVornicXMPPManager::Get()->GetLoginStatus() == TEXT("LoggedIn"); }));
		}

		void TearDown() override
		{
			Peers.clear();
			// TearDown also runs after a skipped SetUp, in which case there is no world and no
			// login to end.
			if (Env)
			{
				FVornicXMPPManager::Get()->Shutdown();
				// The chat manager is shared by the tests, so the logout is given up to five
				// seconds to finish; the next test then starts without an old login. Env is
				// released afterwards, because the frames run here may still reach it.
				FramesUntil([] { return FVornicXMPPManager::Get()->GetLoginStatus().IsEmpty(); }, 5.0);
			}
			Env.reset();
		}

		FXmppTestPeer& Peer(const std::string& User)
		{
			// The fixture owns the peers through pointers, so a reference returned earlier stays
			// valid when the vector grows. The password follows the same pattern as the viewer's
			// own login: the user name with "-pw".
			Peers.push_back(std::make_unique<FXmppTestPeer>(ContentPeerScript, User + "@localhost", User + "-pw", Chat->GetPort(), Chat->GetCertificate()));
			// An EXPECT is used since the function returns a value, and the ASSERT macros need a
			// void function.
			EXPECT_TRUE(Peers.back()->IsReady()) << User;
			return *Peers.back();
		}

		static void Say(FXmppTestPeer& From, const FString& Body)
		{
			// The body is itself JSON and travels as a string inside the JSON command for the
			// peer, hence the extra quoting.
			From.Send("{\"op\":\"chat\",\"to\":\"u-1@localhost\",\"body\":" + QuoteJson(Body) + "}");
		}

		// Announces a throw-away catalog until it arrives: the chat path is open from then on.
		bool WarmUp(FXmppTestPeer& Service)
		{
			for (int32 Attempt = 0; Attempt < 20; ++Attempt)
			{
				// A new id for each attempt means that the row waited for can only come from this
				// announcement. With twenty attempts of one second each, the whole wait is about
				// twenty seconds at most.
				const FString Guid = TEXT("WARM-") + FGuid::NewGuid().ToString(EGuidFormats::Digits);
				Say(Service, FString::Printf(TEXT("{\"queue_type\":\"create_content\",\"content_data\":{\"guid\":\"%s\",\"content_type\":\"catalog\"}}"), *Guid));
				if (FramesUntil([&] { return Env->HasRow(Guid); }, 1.0))
				{
					return true;
				}
			}
			return false;
		}

		static FXmppTestServer* Chat;
		std::unique_ptr<FContentWorld> Env;
		std::vector<std::unique_ptr<FXmppTestPeer>> Peers;
	};
	FXmppTestServer* ContentChat::Chat = nullptr;

	// The thumbnail is a default picture and the type is written in capitals, unlike in the other
	// announcements; the test expects an empty ImageID and a course all the same.
	const TCHAR* CreateCourse = TEXT(R"({"queue_type":"create_content","content_data":{"guid":"CHAT-1","title":"Course","description":"d",)"
									 R"("content_type":"COURSE","created_date":"2024-01-02","publisher":"P","is_main":true,)"
									 R"("thumbnail_url":"https://cdn.example/img/Default_Package.png","tags":["x"],"catalogs":[]}})");
	// The image id is the file name without folder and extension, so thumb-7.jpg becomes
	// "thumb-7". Both has_360 and has_vr are set, for which the test expects the kind "SM".
	const TCHAR* CreateItem = TEXT(R"({"queue_type":"create_content","content_data":{"guid":"CHAT-2","title":"Item","content_type":"item",)"
								   R"("thumbnail_url":"https://cdn.example/img/thumb-7.jpg","has_360":true,"has_vr":true,"catalogs":[]}})");
}

TEST_F(ContentChat, TheServiceAccountAddsItemsAndDeletesVersions)
{
	FXmppTestPeer& Service = Peer("svc");
	ASSERT_TRUE(WarmUp(Service));
	// The counter is attached after the warm-up, whose catalog would otherwise be counted with the
	// two items.
	int32 Added = 0;
	Env->Content()->OnContentAdded.AddLambda([&](TSharedPtr<FVRPackageMetaData>) { ++Added; });
	// The file has to be there before the announcement: the status is worked out when the item is
	// added. CHAT-2 gets the saved flag next to the cloud one, while CHAT-1 has no folder and
	// stays cloud only.
	FFileHelper::SaveStringToFile(TEXT("doc"), *(UVornicContentManager::GetPackageFolder(TEXT("CHAT-2")) / TEXT("scene.vrsim")));

	Say(Service, CreateCourse);
	Say(Service, CreateItem);
	ASSERT_TRUE(FramesUntil([&] { return Env->HasRow(TEXT("CHAT-1")) && Env->HasRow(TEXT("CHAT-2")); }));
	TSharedPtr<FVRPackageMetaData> Course;
	ASSERT_TRUE(Env->Database()->GetVRPackage(TEXT("CHAT-1"), Course, EModelCategory::eNONE, FString()));
	EXPECT_EQ(Course->ModelType, 9);
	EXPECT_EQ(Course->Status, int32(EModelStatus::eCLOUD));
	EXPECT_TRUE(Course->ImageID.IsEmpty()) << "a default image is no image";
	EXPECT_EQ(Course->Tags, TArray<FString>({TEXT("x")}));
	TSharedPtr<FVRPackageMetaData> ItemRow;
	ASSERT_TRUE(Env->Database()->GetVRPackage(TEXT("CHAT-2"), ItemRow, EModelCategory::eNONE, FString()));
	EXPECT_EQ(ItemRow->Status, int32(EModelStatus::eCLOUD) | int32(EModelStatus::eSAVED)) << "its folder is on this device";
	EXPECT_EQ(ItemRow->ImageID, TEXT("thumb-7"));
	FString Kind;
	EXPECT_TRUE(Env->Database()->Has_360sim(TEXT("CHAT-2"), Kind));
	EXPECT_EQ(Kind, TEXT("SM"));
	EXPECT_EQ(Added, 2);

	// A repeated announcement changes nothing.
	Say(Service, CreateItem);
	// An ignored message leaves nothing to wait for, so frames run for half a second before the
	// count is compared.
	FramesUntil([] { return false; }, 0.5);
	EXPECT_EQ(Added, 2);

	// The last version of an item goes: the row and the flag.
	TSharedPtr<FVersionInfo> Version = MakeShared<FVersionInfo>();
	Version->Guid = TEXT("VER-1");
	Version->ItemGuid = TEXT("CHAT-2");
	ASSERT_TRUE(Env->Database()->AddVersion(Version));
	// The version and the item's flag are stored by hand, so that the deletion has both to clear.
	ItemRow->bHasVersion = true;
	ASSERT_TRUE(Env->Database()->AddVRItem(ItemRow, true));
	Say(Service, TEXT(R"({"queue_type":"version_delete","version_data":{"version_guid":"VER-1","content_guid":"CHAT-2"}})"));
	ASSERT_TRUE(FramesUntil([&] { return !Env->Database()->GetVersion(TEXT("VER-1"), MakeShared<FVersionInfo>()); }));
	// The row is read again because the copy in hand still says true from the lines above.
	ASSERT_TRUE(Env->Database()->GetVRPackage(TEXT("CHAT-2"), ItemRow, EModelCategory::eNONE, FString()));
	EXPECT_FALSE(ItemRow->bHasVersion);
}

TEST_F(ContentChat, AnotherAccountsAnnouncementsChangeNothing)
{
	FXmppTestPeer& Mallory = Peer("mallory");
	FXmppTestPeer& Service = Peer("svc");
	ASSERT_TRUE(WarmUp(Service));
	Env->AddRow(TEXT("KEEP-1"), int32(EVRModelTypes::e_Package), int32(EModelStatus::eCLOUD));
	int32 Changes = 0;
	Env->Content()->OnLocalContentChanged.AddLambda([&] { ++Changes; });

	Say(Mallory, TEXT(R"({"queue_type":"delete_content","content_data":{"content_guid":"KEEP-1"}})"));
	Say(Mallory, TEXT(R"({"queue_type":"create_content","content_data":{"guid":"CHAT-M","content_type":"item","catalogs":[]}})"));
	// The service's own notice without its content data is ignored as well.
	Say(Service, TEXT(R"({"queue_type":"delete_content","content_guid":"KEEP-1"})"));
	// The service's message behind them shows that they were delivered and dropped.
	Say(Service, TEXT(R"({"queue_type":"version_delete","version_data":{"version_guid":"NONE","content_guid":"KEEP-1"}})"));
	Say(Service, TEXT(R"({"queue_type":"create_content","content_data":{"guid":"CHAT-3","content_type":"catalog","catalogs":[]}})"));
	ASSERT_TRUE(FramesUntil([&] { return Env->HasRow(TEXT("CHAT-3")); }));
	// KEEP-1 has now outlived Mallory's deletion, the service's deletion with the id outside
	// content_data, and the removal of a version that does not exist.
	EXPECT_TRUE(Env->HasRow(TEXT("KEEP-1")));
	EXPECT_FALSE(Env->HasRow(TEXT("CHAT-M")));

	// The service's own deletion does take the item.
	Say(Service, TEXT(R"({"queue_type":"delete_content","content_data":{"content_guid":"KEEP-1"}})"));
	// The text is the same as Mallory's first message; only the sending account differs, and this
	// time the row goes.
	ASSERT_TRUE(FramesUntil([&] { return !Env->HasRow(TEXT("KEEP-1")); }));
}

// The viewer's own notice that its user stopped sharing an item reaches a former recipient from that
// user's account, which the chat server vouches for; the same notice claiming another sender or
// naming nobody, and every other library notice of a user, stay refused.
TEST_F(ContentChat, AnOwnersOwnUnshareNoticeIsTakenAndNoOtherNoticeOfAUser)
{
	FXmppTestPeer& Ann = Peer("ann");
	FXmppTestPeer& Mallory = Peer("mallory");
	FXmppTestPeer& Service = Peer("svc");
	ASSERT_TRUE(WarmUp(Service));
	Env->AddRow(TEXT("KEEP-2"), int32(EVRModelTypes::e_Package), int32(EModelStatus::eCLOUD));
	TArray<FString> Unshared;
	// A notice without a body would be recorded as an empty string and so break the comparison at
	// the end instead of passing unseen.
	const FDelegateHandle Handle = FVornicXMPPManager::Get()->ContentUnsharedEvent.AddLambda(
		[&Unshared](TSharedPtr<FJsonObject> Body) { Unshared.Add(Body.IsValid() ? Body->GetStringField(TEXT("content_guid")) : FString()); });
	// The notices are built by the controller that makes them for the viewer, so the test follows
	// its format instead of a copy of it.
	const auto Notice = [](const TCHAR* Item, const TCHAR* SenderId) {
		return VornicCollab::ToJson(UVornicNewPortalLibraryController::MakeUnshareNotice(Item, SenderId, TEXT("Someone")).ToSharedRef());
	};

	// Each sender's messages arrive in their order: a chat message behind Mallory's notice, and an
	// own notice behind Ann's others, show that all of them were delivered.
	bool bMalloryDone = false;
	const FDelegateHandle Chats = FVornicXMPPManager::Get()->ChatMessageEvent.AddLambda(
		[&bMalloryDone](const FString& From, const FString& Text, const FString&) { bMalloryDone |= From == TEXT("mallory") && Text == TEXT("done"); });
	Say(Mallory, Notice(TEXT("ITEM-C"), TEXT("ann")));
	Say(Mallory, TEXT(R"({"queue_type":"message","body":"done"})"));
	Say(Ann, Notice(TEXT("ITEM-A"), TEXT("ann")));
	Say(Ann, Notice(TEXT("ITEM-B"), TEXT("mallory")));
	Say(Ann, Notice(TEXT("ITEM-D"), TEXT("")));
	Say(Ann, TEXT(R"({"queue_type":"delete_content","content_data":{"content_guid":"KEEP-2"},"sender_id":"ann"})"));
	// The sender id differs from the account "ann" in case alone and is accepted. Being Ann's last
	// message, it also marks the end of her queue.
	Say(Ann, Notice(TEXT("ITEM-E"), TEXT("ANN")));
	const bool bArrived = FramesUntil([&] { return bMalloryDone && Unshared.Contains(TEXT("ITEM-E")); });
	// Both handlers refer to local variables of this test, while the manager lives on. They are
	// removed before the ASSERT, which would otherwise return and leave them attached.
	FVornicXMPPManager::Get()->ContentUnsharedEvent.Remove(Handle);
	FVornicXMPPManager::Get()->ChatMessageEvent.Remove(Chats);
	ASSERT_TRUE(bArrived);
	// Comparing the whole list checks order and count too: B names another sender, C came from
	// Mallory's account and D names nobody, so A and E remain.
	EXPECT_EQ(Unshared, TArray<FString>({TEXT("ITEM-A"), TEXT("ITEM-E")}));
	EXPECT_TRUE(Env->HasRow(TEXT("KEEP-2")));
}
