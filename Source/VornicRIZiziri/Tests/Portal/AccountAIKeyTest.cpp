// The account's AI provider key against the web service's stand-in: loaded after a sign-in, sent
// only when it really changes, replaced add-first, and never written to the log.
#include "PortalTestWorld.h"

#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "HAL/PlatformMisc.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicUIManager.h"
#include "Misc/OutputDevice.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Tests/GameThreadPump.h"
#include "WebServiceStandIn.h"
#include "Tests/LogLines.h"

#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
	// Signs a user in against a local web service and follows the account key through changes,
	// removal and sign-out. SetUp returns once the key has been read, so a test begins with "k-1"
	// held. A test then calls the login manager, pumps the game thread until the expected
	// notifications have come, and compares the requests sent, the key held and the log. Changes
	// is not reset after the sign-in, so an expected count of 1 also proves that reading the key
	// raised no notification.
	class AccountAIKey : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// Set before the world exists, so its login manager cannot have looked up another host
			// first.
			FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), UTF8_TO_TCHAR(Web.Origin().c_str()));
			// No organisation to choose: the sign-in completes after the organisation list.
			Web.SetAnswer("GET", "/lms/user/organizations/display", 200, R"({"status":true,"data":[]})");
			World = std::make_unique<VornicPortalTests::FPortalWorld>();
			Login = World->GetGameInstance()->GetLoginManager();
			ASSERT_NE(Login, nullptr);
			Login->OnAIKeyChanged.AddLambda([this] { ++Changes; });
			// From the sign-in on, which reads the key.
			Log = std::make_unique<VornicTests::FLogLines>();
			Login->OnLoginComplete(0, true, TEXT("u-1"), FString());
			ASSERT_TRUE(VornicTests::PumpUntil([this] { return !Login->GetAIKey().IsEmpty(); }));
		}
		void TearDown() override
		{
			// The log collector ends before the world does, and the variable is cleared last, when
			// this test's login manager is gone.
			Log.reset();
			World.reset();
			FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), TEXT(""));
		}

		// The key requests the stand-in saw, as "METHOD body".
		std::vector<std::string> KeyRequests() const
		{
			std::vector<std::string> Out;
			for (const VornicTest::FWebServiceRequest& Request : Web.Requests())
			{
				// rfind with position 0 matches only at the start, so this is a prefix test. Reads
				// are left out, which keeps the sign-in's own GET from counting as a change.
				if (Request.Target.rfind("/api/key/", 0) == 0 && Request.Method != "GET")
				{
					Out.push_back(Request.Method + " " + Request.Body);
				}
			}
			return Out;
		}
		void WaitForChanges(int32 Count)
		{
			// Count is the running total since SetUp, not an increment. The wait accepts an
			// overshoot, which the exact comparison below then reports.
			EXPECT_TRUE(VornicTests::PumpUntil([&] { return Changes >= Count; }));
			// Nothing more arrives afterwards.
			VornicTests::PumpUntil([] { return false; }, 0.2);
			EXPECT_EQ(Changes, Count);
		}

		VornicTest::FWebServiceStandIn Web;
		std::unique_ptr<VornicPortalTests::FPortalWorld> World;
		UVornicLoginManager* Login = nullptr;
		int32 Changes = 0;
		std::unique_ptr<VornicTests::FLogLines> Log;
	};
}

TEST_F(AccountAIKey, TheSameKeySendsNothingAndACaseChangeReplacesItAddFirst)
{
	EXPECT_EQ(Login->GetAIKey(), TEXT("k-1"));
	EXPECT_EQ(World->GetGameInstance()->GetAccountAIKey(), TEXT("k-1"));
	Web.ClearRequests();

	Login->ChangeAIKey(TEXT("k-1"), TEXT("k-1"));
	Login->ChangeAIKey(TEXT("k-1"), FString());
	VornicTests::PumpUntil([] { return false; }, 0.2);
	EXPECT_TRUE(KeyRequests().empty());

	// Only the case differs, which FString's == does not see, so a plain comparison in ChangeAIKey
	// would send nothing here. The bodies below are std::string and compare exactly.
	Login->ChangeAIKey(TEXT("k-1"), TEXT("K-1"));
	WaitForChanges(1);
	// The add goes first, so the account still has its old key if the add is refused.
	EXPECT_EQ(KeyRequests(), std::vector<std::string>({R"(POST {"api_key":"K-1","provider":"OpenAI"})", R"(DELETE {"api_key":"k-1"})"}));
	EXPECT_EQ(Login->GetAIKey(), TEXT("K-1"));
	EXPECT_FALSE(Log->Contains(TEXT("K-1")));
	EXPECT_FALSE(Log->Contains(TEXT("k-1"))) << "neither the key read at sign-in nor the replaced one";
}

TEST_F(AccountAIKey, AFailedReplaceKeepsTheOldKeyAndAFailedRemovalSaysSo)
{
	Web.SetAnswer("POST", "/api/key/add", 500, R"({"status":false,"message":"refused"})");
	Web.ClearRequests();
	Login->ChangeAIKey(TEXT("k-1"), TEXT("k-9"));
	WaitForChanges(1);
	// The single POST shows that a refused add is not followed by the DELETE. Listeners are
	// notified all the same, hence the count of 1.
	EXPECT_EQ(KeyRequests(), std::vector<std::string>({R"(POST {"api_key":"k-9","provider":"OpenAI"})"}));
	EXPECT_EQ(Login->GetAIKey(), TEXT("k-1"));

	UVornicUIManager* UI = World->GetGameInstance()->GetUIManager();
	Web.SetAnswer("DELETE", "/api/key/delete", 500, R"({"status":false,"message":"busy"})");
	Login->RemoveAIKey(TEXT("k-1"));
	WaitForChanges(2);
	EXPECT_EQ(Login->GetAIKey(), TEXT("k-1"));
	ASSERT_EQ(UI->NumMessageBoxes(), 1);
	EXPECT_EQ(UI->GetMessageModal(UI->GetMessageBoxGuids()[0])->GetTone(), EVornicNewPortalConfirmTone::Danger);

	Web.ClearAnswers();
	Login->RemoveAIKey(TEXT("k-1"));
	WaitForChanges(3);
	EXPECT_TRUE(Login->GetAIKey().IsEmpty());
	EXPECT_TRUE(World->GetGameInstance()->GetAccountAIKey().IsEmpty());
}

TEST_F(AccountAIKey, SigningOutForgetsTheKeyAndDropsAnswersStillUnderWay)
{
	// Nothing pumps between the change and the sign-out, so the answers are still to come when the
	// user goes.
	Login->ChangeAIKey(TEXT("k-1"), TEXT("k-2"));
	Login->SetSignedInUser(false, FString(), FString(), {});
	EXPECT_TRUE(Login->GetAIKey().IsEmpty());
	VornicTests::PumpUntil([] { return false; }, 0.5);
	EXPECT_TRUE(Login->GetAIKey().IsEmpty());
	// Neither the late answers nor the sign-out itself raised the notification.
	EXPECT_EQ(Changes, 0);
}
