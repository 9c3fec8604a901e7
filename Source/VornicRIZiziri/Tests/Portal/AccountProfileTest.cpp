// The signed-in user's profile against the web service's stand-in: a save sends the photo name only
// when the photo changed, refreshes the shared record and tells it; a refused save or a photo that
// cannot be uploaded says so, leaves the record as it was, and (for the photo) sends no profile.
#include "PortalTestWorld.h"

#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/PlatformMisc.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicUIManager.h"
#include "Tests/GameThreadPump.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
	class AccountProfile : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), UTF8_TO_TCHAR(Web.Origin().c_str()));
			Web.SetAnswer("GET", "/lms/user/organizations/display", 200, R"({"status":true,"data":[]})");
			World = std::make_unique<VornicPortalTests::FPortalWorld>();
			Login = World->GetGameInstance()->GetLoginManager();
			UI = World->GetGameInstance()->GetUIManager();
			Login->OnUserInfoChanged.AddLambda([this] { ++Changed; });
			Login->OnUserInfoSaveFailed.AddLambda([this] { ++Failed; });
			Login->OnLoginComplete(0, true, TEXT("u-1"), FString());
			ASSERT_TRUE(Login->GetUserInfo().IsValid());
			Login->GetUserInfo()->Name = TEXT("Ann");
			Login->GetUserInfo()->Thumbnail = TEXT("/data/Thumbs/old.jpg");
			Changed = 0;
		}
		void TearDown() override
		{
			World.reset();
			FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), TEXT(""));
		}

		std::vector<std::string> ProfileBodies() const
		{
			std::vector<std::string> Out;
			for (const VornicTest::FWebServiceRequest& Request : Web.Requests())
			{
				if (Request.Target == "/user/update/profile")
				{
					Out.push_back(Request.Method + " " + Request.Body);
				}
			}
			return Out;
		}
		TSharedPtr<FUserInfo> Edited(const TCHAR* Name, const TCHAR* ThumbGuid) const
		{
			TSharedPtr<FUserInfo> Copy = MakeShared<FUserInfo>(*Login->GetUserInfo());
			Copy->Name = Name;
			Copy->About = TEXT("about me");
			Copy->ThumbGuid = ThumbGuid;
			return Copy;
		}
		FString BoxTitle() const
		{
			const TArray<FGuid> Guids = UI->GetMessageBoxGuids();
			return Guids.IsEmpty() ? FString() : UI->GetMessageModal(Guids[0])->GetTitleText();
		}

		VornicTest::FWebServiceStandIn Web;
		std::unique_ptr<VornicPortalTests::FPortalWorld> World;
		UVornicLoginManager* Login = nullptr;
		UVornicUIManager* UI = nullptr;
		int32 Changed = 0;
		int32 Failed = 0;
	};
}

TEST_F(AccountProfile, ASaveWithoutANewPhotoSendsNoPhotoAndRefreshesTheSharedRecord)
{
	const TSharedPtr<FUserInfo> Shared = Login->GetUserInfo();
	Login->UpdateUserInfo(Edited(TEXT("Ann B"), TEXT("face-2")), false);
	ASSERT_TRUE(VornicTests::PumpUntil([this] { return Changed == 1; }));
	ASSERT_EQ(ProfileBodies().size(), 1u);
	EXPECT_EQ(ProfileBodies()[0].find("thumbnail_file"), std::string::npos) << ProfileBodies()[0];
	EXPECT_NE(ProfileBodies()[0].find("\"name\":\"Ann B\""), std::string::npos) << ProfileBodies()[0];
	EXPECT_EQ(Login->GetUserInfo(), Shared);
	EXPECT_EQ(Shared->Name, TEXT("Ann B"));
	EXPECT_EQ(Shared->About, TEXT("about me"));
	EXPECT_EQ(Shared->Thumbnail, TEXT("/data/Thumbs/face-2.jpg"));

	// A record without a photo identifier has no photo path.
	Login->UpdateUserInfo(Edited(TEXT("Ann B"), TEXT("")), false);
	ASSERT_TRUE(VornicTests::PumpUntil([this] { return Changed == 2; }));
	EXPECT_TRUE(Shared->Thumbnail.IsEmpty());
	EXPECT_EQ(Failed, 0);
}

TEST_F(AccountProfile, ARefusedSaveSaysSoAndKeepsTheRecord)
{
	Web.SetAnswer("PUT", "/user/update/profile", 200, R"({"status":false,"status_code":"E_USER"})");
	Login->UpdateUserInfo(Edited(TEXT("Mallory"), TEXT("face")), false);
	ASSERT_TRUE(VornicTests::PumpUntil([this] { return Failed == 1; }));
	EXPECT_EQ(Changed, 0);
	EXPECT_EQ(Login->GetUserDisplayName(), TEXT("Ann"));
	EXPECT_EQ(BoxTitle(), UVornicNewPortalController::LocalizedMessage(TEXT("UpdateUserInfoError")));
}

TEST_F(AccountProfile, APhotoThatCannotBeUploadedSendsNoProfile)
{
	// The portal has not written the photo into the Thumbs folder.
	Login->UpdateUserInfo(Edited(TEXT("Ann"), TEXT("missing-photo")), true);
	ASSERT_TRUE(VornicTests::PumpUntil([this] { return Failed == 1; }));
	// A photo name that would leave the Thumbs folder is not uploaded either.
	Login->UpdateUserInfo(Edited(TEXT("Ann"), TEXT("../../etc/passwd")), true);
	ASSERT_TRUE(VornicTests::PumpUntil([this] { return Failed == 2; }));
	VornicTests::PumpUntil([] { return false; }, 0.3);
	EXPECT_TRUE(ProfileBodies().empty());
	EXPECT_EQ(Changed, 0);
	EXPECT_EQ(BoxTitle(), UVornicNewPortalController::LocalizedMessage(TEXT("ThumbUploadError")));
}
