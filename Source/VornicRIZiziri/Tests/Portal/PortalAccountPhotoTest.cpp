// The account controller's profile edits and photo against the web service's stand-in: a chosen
// picture is size-checked, decoded before anything is written, stored as photo and thumbnail at
// their sizes and shown; a save with a new photo shows the upload overlay until the answer (or
// 30 s); a save of ours that succeeds shows one toast, other updates none.
#include "PortalTestWorld.h"

#include "Components/TextBlock.h"
#include "Data/VornicData.h"
#include "Engine/Texture2D.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalAccountController.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalLibraryController.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalPictureLimits.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformMisc.h"
#include "Managers/VornicLoginManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Rest/UserInfo.h"
#include "System/VornicViewerGameState.h"
#include "Engine/World.h"
#include "Tests/GameThreadPump.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
	class PortalAccountPhoto : public ::testing::Test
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
			// The scene data object lives on the viewer's game state.
			UWorld* Scene = World->GetGameInstance()->GetWorld();
			Scene->SetGameState(Scene->SpawnActor<AVornicViewerGameState>());
			Login = World->GetGameInstance()->GetLoginManager();
			Login->OnLoginComplete(0, true, TEXT("u-1"), FString());
			ASSERT_TRUE(Login->GetUserInfo().IsValid());
			Folder = FPaths::ConvertRelativePathToFull(FPaths::ProjectSavedDir() / TEXT("AccountPhotoTest"));
			IFileManager::Get().MakeDirectory(*Folder, true);
		}
		void TearDown() override
		{
			IFileManager::Get().DeleteDirectory(*Folder, false, true);
			World.reset();
			FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), TEXT(""));
		}
		// A JPEG of the size, written by the viewer's own encoder.
		FString MakeImage(const TCHAR* Name, int32 Width, int32 Height) const
		{
			UTexture2D* Texture = UTexture2D::CreateTransient(Width, Height);
			const FString Path = Folder / Name;
			EXPECT_TRUE(UVornicData::SaveTextureToFile(Texture, Path));
			return Path;
		}
		FIntPoint SizeOf(const FString& Path) const
		{
			UTexture2D* Texture = Account->GetVornicData() ? Account->GetVornicData()->LoadTextureFromFile(Path, false, false, false) : nullptr;
			return Texture ? FIntPoint(Texture->GetSizeX(), Texture->GetSizeY()) : FIntPoint(-1, -1);
		}
		FString PhotoOf(const FString& Id) const { return UVornicNewPortalAccountController::ThumbsDir() + Id + TEXT(".jpg"); }
		FString ThumbOf(const FString& Id) const { return UVornicNewPortalAccountController::ThumbsDir() + TEXT("Thumbnail_") + Id + TEXT(".jpg"); }

		VornicTest::FWebServiceStandIn Web;
		std::unique_ptr<VornicPortalTests::FPortalWorld> World;
		UVornicNewPortalController* Portal = nullptr;
		UVornicNewPortalAccountController* Account = nullptr;
		UVornicNewPortalDesktopRoot* Root = nullptr;
		UVornicLoginManager* Login = nullptr;
		FString Folder;
	};
}

TEST_F(PortalAccountPhoto, ChosenPicturesAreCheckedThenStoredAtTheirSizes)
{
	ASSERT_NE(Account->GetVornicData(), nullptr);
	TSharedPtr<FUserInfo> Record = Login->GetUserInfo();
	Record->ThumbGuid = TEXT("old-id");

	// One byte over the limit: refused before it is read.
	const FString Large = Folder / TEXT("large.jpg");
	TArray<uint8> Bytes;
	Bytes.SetNumZeroed(3000001);
	ASSERT_TRUE(FFileHelper::SaveArrayToFile(Bytes, *Large));
	Account->HandleProfilePhotoChosen(Large, Record);
	EXPECT_EQ(Record->ThumbGuid, TEXT("old-id"));
	EXPECT_FALSE(Account->bPhotoPending);
	// Exactly at the limit but no picture: an error, the old photo stays.
	Bytes.SetNum(3000000);
	ASSERT_TRUE(FFileHelper::SaveArrayToFile(Bytes, *Large));
	Account->HandleProfilePhotoChosen(Large, Record);
	EXPECT_EQ(Record->ThumbGuid, TEXT("old-id"));
	EXPECT_FALSE(Account->bPhotoPending);

	const struct
	{
		int32 Width;
		int32 Height;
		FIntPoint Photo;
	} Cases[] = {{2000, 1000, {1280, 720}}, {640, 480, {640, 480}}, {1000, 800, {1280, 720}}};
	TArray<FString> Ids;
	for (const auto& Case : Cases)
	{
		Account->HandleProfilePhotoChosen(MakeImage(*FString::Printf(TEXT("p%dx%d.jpg"), Case.Width, Case.Height), Case.Width, Case.Height), Record);
		ASSERT_NE(Record->ThumbGuid, TEXT("old-id"));
		EXPECT_EQ(Record->ThumbGuid.Len(), 36);
		EXPECT_EQ(Record->ThumbGuid, Record->ThumbGuid.ToLower());
		EXPECT_EQ(SizeOf(PhotoOf(Record->ThumbGuid)), Case.Photo) << Case.Width << "x" << Case.Height;
		EXPECT_EQ(SizeOf(ThumbOf(Record->ThumbGuid)), FIntPoint(96, 126));
		EXPECT_TRUE(Account->bPhotoPending);
		Ids.AddUnique(Record->ThumbGuid);
	}
	EXPECT_EQ(Ids.Num(), 3) << "every choice is a new photo file; only the last id is saved";
	EXPECT_NE(Account->LoadUserPhoto(Record), nullptr);
	// An id that is no plain name names no file.
	Record->ThumbGuid = TEXT("../x");
	Record->Thumbnail = TEXT("file:///etc/passwd");
	EXPECT_EQ(Account->LoadUserPhoto(Record), nullptr);
}

TEST_F(PortalAccountPhoto, APhotoIdThatIsNoPlainNameReadsNoFileOutsideThePhotos)
{
	// A picture beside the photo folder, named by a climbing id with no web address to fall back to.
	const FString Outside = FPaths::GetPath(FPaths::GetPath(UVornicNewPortalAccountController::ThumbsDir())) / TEXT("outside-photo.jpg");
	IFileManager::Get().Copy(*Outside, *MakeImage(TEXT("outside.jpg"), 8, 8));
	ASSERT_TRUE(FPaths::FileExists(Outside));
	TSharedPtr<FUserInfo> Record = MakeShared<FUserInfo>();
	Record->ThumbGuid = TEXT("../outside-photo");
	EXPECT_EQ(Account->LoadUserPhoto(Record), nullptr);
	IFileManager::Get().Delete(*Outside);
}

TEST_F(PortalAccountPhoto, AFetchedPhotoIsShownOnlyWhenItIsWithinThePortalsPictureLimits)
{
	FFileHelper::SaveStringToFile(TEXT("not a picture"), *(Folder / TEXT("text.jpg")));
	const struct
	{
		FString Path;
		bool bShown;
	} Cases[] = {
		{MakeImage(TEXT("small.jpg"), 8, 8), true},
		{MakeImage(TEXT("wide.jpg"), FVornicPortalPictureLimits::DefaultMaxSide + 1, 2), false},
		{Folder / TEXT("text.jpg"), false},
	};
	for (const auto& Case : Cases)
	{
		Root->SetUserPhoto(nullptr);
		Account->HandleUserPhotoDownloaded(200, Case.Path);
		EXPECT_EQ(Root->AccountPhoto != nullptr, Case.bShown) << TCHAR_TO_UTF8(*FPaths::GetCleanFilename(Case.Path));
	}
}

TEST_F(PortalAccountPhoto, SavesShowTheUploadOverlayAndOneToastForOurOwnSave)
{
	TSharedPtr<FUserInfo> Record = Login->GetUserInfo();
	Root->OnSettingChanged.Broadcast(TEXT("Profile.DisplayName"), TEXT(" Ann "));
	Root->OnSettingChanged.Broadcast(TEXT("User.AboutMe"), TEXT("Pumps"));
	EXPECT_EQ(Record->Name, TEXT(" Ann "));
	EXPECT_EQ(Record->About, TEXT("Pumps"));

	// Without a new photo: no overlay; the answer of our save shows the toast once.
	Account->HandleProfileSave();
	EXPECT_TRUE(Account->bSaveInFlight);
	EXPECT_FALSE(Account->bPhotoUploadShown);
	Account->HandleProfileSaveFinished(true);
	EXPECT_EQ(Root->ToastText->GetText().ToString(), TEXT("Profile saved"));
	Root->ToastText->SetText(FText::GetEmpty());
	Account->HandleProfileSaveFinished(true);
	EXPECT_TRUE(Root->ToastText->GetText().IsEmpty()) << "an update this controller did not start shows no toast";

	// With a new photo: the overlay, gone after 30 s at the latest; a failure hides it without a toast.
	Account->bPhotoPending = true;
	Account->HandleProfileSave();
	EXPECT_TRUE(Account->bPhotoUploadShown);
	EXPECT_FALSE(Account->bPhotoPending);
	World->Get().TickFor(30.5f, 0.5f);
	EXPECT_FALSE(Account->bPhotoUploadShown);
	Account->bPhotoPending = true;
	Account->HandleProfileSave();
	Login->OnUserInfoSaveFailed.Broadcast();
	EXPECT_FALSE(Account->bPhotoUploadShown);
	EXPECT_FALSE(Account->bSaveInFlight);
}
