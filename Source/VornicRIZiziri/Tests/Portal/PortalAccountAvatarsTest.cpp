// The account controller's avatar and hand models against the web service's stand-in: the option
// rows with "Default" first, pictures from the thumbnails folder or downloaded once, activation and
// deactivation only after the service answered, and what a sign-out forgets.
#include "PortalTestWorld.h"

#include "Data/VornicData.h"
#include "Engine/Texture2D.h"
#include "Engine/World.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalAccountController.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalLibraryController.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalPictureLimits.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformMisc.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "Managers/VornicLoginManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Rest/UserInfo.h"
#include "System/VornicFileDialog.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"
#include "Tests/GameThreadPump.h"
#include "VornicZipInside.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
	// Answers every open dialog with the files it holds; none is a cancelled dialog.
	class FAvatarsRecordedDialog : public IVornicFileDialogService
	{
	public:
		bool Run(FVornicFileDialogRequest& Request, FVornicFileDialogAnswer& OutAnswer) override
		{
			++Runs;
			Filter = Request.Filter.GetPopUpItems();
			if (Files.Num() == 0)
			{
				return false;
			}
			OutAnswer.Files = Files;
			return true;
		}
		TArray<FString> Files;
		TArray<FString> Filter;
		int32 Runs = 0;
	};

	class PortalAccountAvatars : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), UTF8_TO_TCHAR(Web.Origin().c_str()));
			Web.SetAnswer("GET", "/lms/user/organizations/display", 200, R"({"status":true,"data":[]})");
			World = std::make_unique<VornicPortalTests::FPortalWorld>();
			Portal = World->GetGameInstance()->GetSubsystem<UVornicNewPortalController>();
			ASSERT_NE(Portal, nullptr);
			Account = Cast<UVornicNewPortalAccountController>(Portal->AccountController);
			ASSERT_NE(Account, nullptr);
			Root = Portal->GetOrCreateRoot();
			ASSERT_NE(Root, nullptr);
			Root->EnsureLayoutBuilt();
			UWorld* Scene = World->GetGameInstance()->GetWorld();
			Scene->SetGameState(Scene->SpawnActor<AVornicViewerGameState>());
			Login = World->GetGameInstance()->GetLoginManager();
			Login->OnLoginComplete(0, true, TEXT("u-1"), FString());
			ASSERT_TRUE(Login->GetUserInfo().IsValid());
			Folder = FPaths::ConvertRelativePathToFull(FPaths::ProjectSavedDir() / TEXT("AccountAvatarsTest"));
			IFileManager::Get().MakeDirectory(*Folder, true);
			IFileManager::Get().MakeDirectory(*UVornicNewPortalAccountController::ThumbsDir(), true);
		}
		void TearDown() override
		{
			VornicFileDialog::SetService(nullptr);
			for (const FString& File : Written)
			{
				IFileManager::Get().Delete(*File);
			}
			IFileManager::Get().DeleteDirectory(*Folder, false, true);
			World.reset();
			FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), TEXT(""));
		}
		// A JPEG's bytes, written by the viewer's own encoder.
		std::string ImageBytes(const TCHAR* Name) const
		{
			const FString Path = Folder / Name;
			EXPECT_TRUE(UVornicData::SaveTextureToFile(UTexture2D::CreateTransient(8, 8), Path));
			TArray<uint8> Bytes;
			EXPECT_TRUE(FFileHelper::LoadFileToArray(Bytes, *Path));
			return std::string(reinterpret_cast<const char*>(Bytes.GetData()), Bytes.Num());
		}
		// A picture already in the thumbnails folder from an earlier run.
		void PutThumb(const TCHAR* Name)
		{
			const FString Path = UVornicNewPortalAccountController::ThumbsDir() + Name;
			ASSERT_TRUE(UVornicData::SaveTextureToFile(UTexture2D::CreateTransient(8, 8), Path));
			Written.Add(Path);
		}
		int CountRequests(const std::string& Method, const std::string& Prefix) const
		{
			int Count = 0;
			for (const VornicTest::FWebServiceRequest& Request : Web.Requests())
			{
				Count += Request.Method == Method && Request.Target.rfind(Prefix, 0) == 0 ? 1 : 0;
			}
			return Count;
		}
		std::string Url(const std::string& Path) const { return Web.Origin() + Path; }
		// The head list answer: a model with a picture in the folder, one with a picture to download, one without.
		void AnswerHeads()
		{
			Web.SetAnswer("GET", "/avatar/display/head", 200,
				R"({"status":true,"public_avatars":[{"guid":"A-1","name":"Robot","thumbnail_url":")" + Url("/pics/robot.jpg")
					+ R"("},{"guid":"a-2","name":"Fox","thumbnail_url":")" + Url("/pics/fox.jpg")
					+ R"("}],"user_avatars":[{"guid":"a-3","name":"Plain","thumbnail_url":""}]})");
			Web.SetAnswer("GET", "/pics/fox.jpg", 200, ImageBytes(TEXT("fox-source.jpg")));
			PutThumb(TEXT("robot.jpg"));
			Written.Add(UVornicNewPortalAccountController::ThumbsDir() + TEXT("fox.jpg"));
		}
		TArray<FString> Ids(const TArray<FVornicNewPortalAvatarOption>& Rows) const
		{
			TArray<FString> Out;
			for (const FVornicNewPortalAvatarOption& Row : Rows)
			{
				Out.Add(Row.Id + (Row.bSelected ? TEXT("*") : TEXT("")));
			}
			return Out;
		}

		VornicTest::FWebServiceStandIn Web;
		std::unique_ptr<VornicPortalTests::FPortalWorld> World;
		UVornicNewPortalController* Portal = nullptr;
		UVornicNewPortalAccountController* Account = nullptr;
		UVornicNewPortalDesktopRoot* Root = nullptr;
		UVornicLoginManager* Login = nullptr;
		FString Folder;
		TArray<FString> Written;
	};
}

TEST_F(PortalAccountAvatars, RowsStartWithDefaultAndTakePicturesOnce)
{
	AnswerHeads();
	Account->ApplyAvatarsToRoot();
	// Before any answer: a "Default" row per type, the only selected one.
	EXPECT_EQ(Ids(Account->AvatarOptions), TArray<FString>({TEXT("*")}));
	EXPECT_EQ(Account->AvatarOptions[0].Name, TEXT("Default"));
	ASSERT_TRUE(VornicTests::PumpUntil([this] { return Account->AvatarOptions.Num() == 4; }, 20.0));
	EXPECT_EQ(Ids(Account->AvatarOptions), TArray<FString>({TEXT("*"), TEXT("A-1"), TEXT("a-2"), TEXT("a-3")}));
	EXPECT_GE(CountRequests("GET", "/avatar/display/left_hand"), 1);
	EXPECT_GE(CountRequests("GET", "/avatar/display/right_hand"), 1);
	// The folder's picture is used without a download; no address, no download.
	EXPECT_NE(Account->AvatarOptions[1].Thumbnail, nullptr);
	EXPECT_TRUE(Account->AvatarThumbnailCache.Contains(TEXT("a-1")));
	EXPECT_EQ(CountRequests("GET", "/pics/robot.jpg"), 0);
	EXPECT_EQ(Account->AvatarOptions[3].Thumbnail, nullptr);
	// Rebuilds while the other picture downloads start it once; once in, it shows and is cached.
	Account->RebuildAvatarOptionsAndPush();
	Account->RebuildAvatarOptionsAndPush();
	ASSERT_TRUE(VornicTests::PumpUntil([this] { return Account->AvatarOptions.Num() == 4 && Account->AvatarOptions[2].Thumbnail != nullptr; }, 20.0));
	EXPECT_EQ(CountRequests("GET", "/pics/fox.jpg"), 1);
	EXPECT_TRUE(Account->AvatarThumbnailCache.Contains(TEXT("a-2")));

	// A sign-out forgets lists, pictures and downloads.
	Account->ResetSessionState();
	EXPECT_FALSE(Account->HasAvatarOptions());
	EXPECT_TRUE(Account->AvatarThumbnailCache.IsEmpty());
	EXPECT_TRUE(Account->ThumbnailDownloads.IsEmpty());
}

TEST_F(PortalAccountAvatars, ChoicesChangeTheRecordOnlyAfterTheServiceAgreed)
{
	AnswerHeads();
	Account->FetchAvatarsForType(TEXT("head"));
	ASSERT_TRUE(VornicTests::PumpUntil([this] { return Account->HeadAvatars.Num() == 3; }, 20.0));
	TSharedPtr<FUserInfo> Record = Login->GetUserInfo();

	// Refused: the service's error shows, the record and rows stay.
	Web.SetAnswer("POST", "/avatar/set/active", 200, R"({"status":false,"error":"E_000001"})");
	Account->HandleSetAvatar(TEXT("head"), TEXT("a-2"));
	ASSERT_TRUE(VornicTests::PumpUntil([this] { return CountRequests("POST", "/avatar/set/active") == 1; }, 20.0));
	VornicTests::PumpUntil([] { return false; }, 0.3);
	EXPECT_FALSE(Record->HeadAvatar.IsValid());
	EXPECT_EQ(Ids(Account->AvatarOptions), TArray<FString>({TEXT("*"), TEXT("A-1"), TEXT("a-2"), TEXT("a-3")}));

	// Accepted (the id in other letter case): the slot holds the listed model and the profile goes again.
	Web.SetAnswer("POST", "/avatar/set/active", 200, R"({"status":true})");
	Web.ClearRequests();
	Account->HandleSetAvatar(TEXT("head"), TEXT("A-2"));
	ASSERT_TRUE(VornicTests::PumpUntil([&Record] { return Record->HeadAvatar.IsValid(); }, 20.0));
	EXPECT_EQ(Record->HeadAvatar->Guid, TEXT("a-2"));
	EXPECT_EQ(Ids(Account->AvatarOptions), TArray<FString>({TEXT(""), TEXT("A-1"), TEXT("a-2*"), TEXT("a-3")}));
	bool bSentBody = false;
	for (const VornicTest::FWebServiceRequest& Request : Web.Requests())
	{
		bSentBody |= Request.Target.rfind("/avatar/set/active", 0) == 0 && Request.Body.find("\"avatar_guid\":\"A-2\"") != std::string::npos;
	}
	EXPECT_TRUE(bSentBody);

	// An id the list does not hold is still activated; the slot then is empty and "Default" shows selected.
	Account->HandleSetAvatar(TEXT("head"), TEXT("zz-9"));
	ASSERT_TRUE(VornicTests::PumpUntil([&Record] { return !Record->HeadAvatar.IsValid(); }, 20.0));
	EXPECT_EQ(Ids(Account->AvatarOptions)[0], TEXT("*"));

	// The "Default" row deactivates the type on the service and clears the slot.
	Record->LeftHandAvatar = MakeShared<FAvatarData>();
	Record->LeftHandAvatar->Guid = TEXT("h-1");
	Web.ClearRequests();
	Account->HandleSetAvatar(TEXT("left_hand"), FString());
	ASSERT_TRUE(VornicTests::PumpUntil([&Record] { return !Record->LeftHandAvatar.IsValid(); }, 20.0));
	ASSERT_EQ(CountRequests("POST", "/avatar/deactivate"), 1);
	for (const VornicTest::FWebServiceRequest& Request : Web.Requests())
	{
		if (Request.Target.rfind("/avatar/deactivate", 0) == 0)
		{
			EXPECT_NE(Request.Body.find("\"avatar_type\":\"left_hand\""), std::string::npos);
		}
	}
}

TEST_F(PortalAccountAvatars, PicturesOnlyByPlainFileName)
{
	// A thumbnail address ending in a parent step names no file and starts no download.
	Web.SetAnswer("GET", "/avatar/display/right_hand", 200,
		R"({"status":true,"public_avatars":[{"guid":"r-1","name":"Claw","thumbnail_url":")" + Url("/pics/..") + R"("}]})");
	Account->FetchAvatarsForType(TEXT("right_hand"));
	ASSERT_TRUE(VornicTests::PumpUntil([this] { return Account->RightHandAvatars.Num() == 1; }, 20.0));
	EXPECT_EQ(Account->RightHandOptions.Num(), 2);
	EXPECT_EQ(Account->RightHandOptions[1].Thumbnail, nullptr);
	EXPECT_TRUE(Account->ThumbnailDownloads.IsEmpty());
}

TEST_F(PortalAccountAvatars, AFetchedPictureIsKeptOnlyWhenItIsWithinThePortalsPictureLimits)
{
	const FString Text = Folder / TEXT("text-avatar.jpg");
	FFileHelper::SaveStringToFile(TEXT("not a picture"), *Text);
	const FString Wide = Folder / TEXT("wide-avatar.jpg");
	ASSERT_TRUE(UVornicData::SaveTextureToFile(UTexture2D::CreateTransient(FVornicPortalPictureLimits::DefaultMaxSide + 1, 2), Wide));
	const FString Small = Folder / TEXT("small-avatar.jpg");
	ASSERT_TRUE(UVornicData::SaveTextureToFile(UTexture2D::CreateTransient(8, 8), Small));
	const struct
	{
		FString Path;
		bool bKept;
	} Cases[] = {{Small, true}, {Wide, false}, {Text, false}};
	for (const auto& Case : Cases)
	{
		const FString Kept = UVornicNewPortalAccountController::ThumbsDir() + FPaths::GetCleanFilename(Case.Path);
		Written.Add(Kept);
		Account->HandleAvatarThumbDownloaded(200, Case.Path);
		EXPECT_EQ(FPaths::FileExists(Kept), Case.bKept) << TCHAR_TO_UTF8(*FPaths::GetCleanFilename(Case.Path));
	}
}

TEST_F(PortalAccountAvatars, ACustomModelEndsWithAFetchOfItsType)
{
	TSharedPtr<FAvatarsRecordedDialog> Dialog = MakeShared<FAvatarsRecordedDialog>();
	VornicFileDialog::SetService(Dialog);
	UVornicAsyncTaskManager* Tasks = Cast<UVornicGameInstance>(World->GetGameInstance())->GetAsyncTaskManager();
	ASSERT_NE(Tasks, nullptr);
	auto Settle = [&Tasks](const std::function<bool()>& Done, double Seconds)
	{
		return VornicTests::PumpUntil([&Tasks, &Done] { Tasks->Tick(0.02f); return Done(); }, Seconds);
	};
	auto Fetches = [this] { return CountRequests("GET", "/avatar/display/left_hand"); };
	Settle([] { return false; }, 0.5);
	const int Before = Fetches();

	// A cancelled dialog and a file that is no package do nothing.
	Account->HandleAddCustomAvatar(TEXT("left_hand"));
	EXPECT_EQ(Dialog->Runs, 1);
	EXPECT_EQ(Dialog->Filter, TArray<FString>({TEXT("VR Packages")}));
	const FString NotAPackage = Folder / TEXT("broken.vrpackage");
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("not a zip"), *NotAPackage));
	Dialog->Files = {NotAPackage};
	Account->HandleAddCustomAvatar(TEXT("left_hand"));
	Settle([] { return false; }, 0.5);
	EXPECT_EQ(Fetches(), Before);

	// A package without a picture fails to upload; its type's list is fetched all the same.
	const FString Json = Folder / TEXT("hand-1.json");
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("{\"Package\":{\"GUID\":\"hand-1\",\"Title\":\"Glove\",\"Publisher\":\"P\"},")
											  TEXT("\"Resources\":[{\"GUID\":\"hand-1\",\"Link\":\"hand.vrsim\",\"Type\":\"vrsim\",\"Version\":\"1\"}]}"),
		*Json));
	FVornicZipSource Source;
	Source.EntryName = TEXT("hand-1.json");
	Source.FilePath = Json;
	const FString Package = Folder / TEXT("hand.vrpackage");
	ASSERT_TRUE(FVornicZipInside::CreateZip({Source}, Package));
	Dialog->Files = {Package};
	Account->HandleAddCustomAvatar(TEXT("left_hand"));
	EXPECT_TRUE(Settle([&Fetches, Before] { return Fetches() == Before + 1; }, 20.0));
}
