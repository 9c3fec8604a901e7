#include "HAL/PlatformMisc.h"
#include "HAL/PlatformProcess.h"
#include "Managers/VornicDatabaseManager.h"
#include "Misc/Paths.h"
#include "Package/VRPackageMetaData.h"
#include "Rest/UserInfo.h"
#include "VornicCoreTestUtils.h"

#include <gtest/gtest.h>

namespace
{
const TCHAR* const SecondViewerDirVar = TEXT("VORNIC_TEST_SECOND_VIEWER_DIR");

int32 CountWorkingCopies(const std::string& Dir)
{
	int32 Count = 0;
	for (const auto& Entry : std::filesystem::directory_iterator(Dir))
	{
		const std::string Name = Entry.path().filename().string();
		if (Name.rfind("showroom", 0) == 0 && Name != "showroom.db" && Name.size() > 3 && Name.compare(Name.size() - 3, 3, ".db") == 0)
		{
			++Count;
		}
	}
	return Count;
}
} // namespace

// Run only as the second process of the test below.
TEST(SettingsDatabaseProcess, DISABLED_SecondViewer)
{
	const FString Dir = FPlatformMisc::GetEnvironmentVariable(SecondViewerDirVar);
	ASSERT_FALSE(Dir.IsEmpty());
	FVornicDatabaseManager Manager;
	Manager.InitWithDirectory(Dir);
	ASSERT_TRUE(Manager.IsDBInitialized());
	EXPECT_FALSE(Manager.IsDBOriginal());
	EXPECT_NE(Manager.GetDatabaseFileName(), TEXT("showroom.db"));
	EXPECT_TRUE(Manager.GetDatabaseFileName().StartsWith(TEXT("showroom")));
	const FString Copy = Dir + Manager.GetDatabaseFileName();
	EXPECT_TRUE(FPaths::FileExists(Copy));
	// The copy holds the library of the first viewer but none of its accounts.
	FString User;
	EXPECT_FALSE(Manager.GetActiveUser(User, false));
	TSharedPtr<FVRPackageMetaData> Found;
	EXPECT_TRUE(Manager.GetVRPackage(TEXT("shared-pkg"), Found, EModelCategory::eNONE, FString()));
	Manager.Shutdown();
	EXPECT_FALSE(FPaths::FileExists(Copy));
	EXPECT_FALSE(FPaths::DirectoryExists(Dir + TEXT("Backup")));
}

TEST(SettingsDatabaseProcess, SecondProcessWorksOnACopyAndRemovesIt)
{
	FTestFolder Folder;
	FVornicDatabaseManager First;
	First.InitWithDirectory(Folder.Dir());
	ASSERT_TRUE(First.IsDBInitialized());
	TSharedPtr<FUserInfo> Info = MakeShared<FUserInfo>();
	Info->Guid = TEXT("u1");
	Info->Name = TEXT("Ada");
	Info->IsActive = 1;
	ASSERT_TRUE(First.AddUser(Info));
	TSharedPtr<FVRPackageMetaData> Package = MakeShared<FVRPackageMetaData>();
	Package->Guid = TEXT("shared-pkg");
	Package->Title = TEXT("Shared");
	Package->ModelType = 2;
	Package->Category = EModelCategory::eVORNIC_MODELS;
	ASSERT_TRUE(First.AddVRItem(Package, false));

	FPlatformMisc::SetEnvironmentVar(SecondViewerDirVar, *Folder.Dir());
	int32 ReturnCode = -1;
	FString Out;
	FString Err;
	const bool bRan = FPlatformProcess::ExecProcess(FPlatformProcess::ExecutablePath(),
		TEXT("--gtest_also_run_disabled_tests --gtest_filter=SettingsDatabaseProcess.DISABLED_SecondViewer"), &ReturnCode, &Out, &Err);
	FPlatformMisc::SetEnvironmentVar(SecondViewerDirVar, nullptr);
	ASSERT_TRUE(bRan);
	EXPECT_EQ(ReturnCode, 0) << TCHAR_TO_UTF8(*Out);
	EXPECT_EQ(CountWorkingCopies(Folder.Std()), 0);

	// The first viewer still owns the main file: its account stays remembered and signed out.
	First.Shutdown();
	EXPECT_TRUE(FPaths::FileExists(Folder.Dir() + TEXT("Backup/backup.db")));
	EXPECT_EQ(QueryInt(Folder.Dir() + TEXT("showroom.db"), TEXT("SELECT is_logged_in FROM user WHERE guid = 'u1'")), 0);
	EXPECT_EQ(QueryInt(Folder.Dir() + TEXT("Backup/backup.db"), TEXT("SELECT count(*) FROM content WHERE guid = 'shared-pkg'")), 1);
}

TEST(SettingsDatabaseProcess, SecondConnectionOfOneProcessAlsoWorksOnACopy)
{
	FTestFolder Folder;
	FVornicDatabaseManager First;
	First.InitWithDirectory(Folder.Dir());
	ASSERT_TRUE(First.IsDBInitialized());
	// Same process, second connection: SQLite's own lock table keeps the file busy as well.
	FVornicDatabaseManager Second;
	Second.InitWithDirectory(Folder.Dir());
	ASSERT_TRUE(Second.IsDBInitialized());
	EXPECT_FALSE(Second.IsDBOriginal());
	const FString Copy = Folder.Dir() + Second.GetDatabaseFileName();
	EXPECT_TRUE(FPaths::FileExists(Copy));
	Second.Shutdown();
	EXPECT_FALSE(FPaths::FileExists(Copy));
	First.Shutdown();
}
