#include "HAL/PlatformMisc.h"
#include "HAL/PlatformProcess.h"
#include "Managers/VornicDatabaseManager.h"
#include "Misc/Paths.h"
#include "Package/VRPackageMetaData.h"
#include "Rest/UserInfo.h"
#include "VornicCoreTestUtils.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const TCHAR* const SecondViewerDirVar = TEXT("VORNIC_TEST_SECOND_VIEWER_DIR");
const char* const MigrationDirVar = "VORNIC_TEST_MIGRATION_DIR";

// SQLite authorizers installed on every connection opened after InstallOnEveryConnection. The stop
// freezes the process as soon as a statement reads the moved-aside file of a migration (the test
// then kills it there); the refusal makes every insert into the new file's user table fail.
int StopWhenReadingTheMovedAsideFile(void*, int Action, const char*, const char*, const char* Database, const char*)
{
	if (Action == SQLITE_READ && Database && std::strcmp(Database, "old_db") == 0)
	{
		std::printf("migrating\n");
		std::fflush(stdout);
		// Killed by the test; ends by itself should the test be gone.
		::sleep(60);
		::_exit(3);
	}
	return SQLITE_OK;
}

int RefuseUserInserts(void*, int Action, const char* Table, const char*, const char* Database, const char*)
{
	const bool bUserInsert = Action == SQLITE_INSERT && Table && std::strcmp(Table, "user") == 0 && Database && std::strcmp(Database, "main") == 0;
	return bUserInsert ? SQLITE_DENY : SQLITE_OK;
}

int RefuseContentCopies(void*, int Action, const char* Table, const char*, const char*, const char*)
{
	return Action == SQLITE_INSERT && Table && std::strcmp(Table, "new_content") == 0 ? SQLITE_DENY : SQLITE_OK;
}

// Lets the first migration attach its moved-aside file and refuses every later one.
std::atomic<int32> MigrationAttaches{0};
int RefuseTheSecondMigration(void*, int Action, const char*, const char*, const char*, const char*)
{
	return Action == SQLITE_ATTACH && ++MigrationAttaches > 1 ? SQLITE_DENY : SQLITE_OK;
}

int RefuseThumbTable(void*, int Action, const char* Table, const char*, const char*, const char*)
{
	return Action == SQLITE_CREATE_TABLE && Table && std::strcmp(Table, "thumb") == 0 ? SQLITE_DENY : SQLITE_OK;
}

template <int (*Authorizer)(void*, int, const char*, const char*, const char*, const char*)>
int InstallAuthorizer(sqlite3* Db, char**, const sqlite3_api_routines*)
{
	sqlite3_set_authorizer(Db, Authorizer, nullptr);
	return SQLITE_OK;
}

template <int (*Authorizer)(void*, int, const char*, const char*, const char*, const char*)>
struct FOnEveryConnection
{
	FOnEveryConnection() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&InstallAuthorizer<Authorizer>)); }
	~FOnEveryConnection() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&InstallAuthorizer<Authorizer>)); }
};

// Fails the opening of every database file but the main one, so no working copy ever opens. A
// manager that keeps making copies is let through after a while, so the test ends and fails.
std::atomic<int32> WorkingCopyRefusals{0};
int RefuseWorkingCopies(sqlite3* Db, char**, const sqlite3_api_routines*)
{
	const char* Name = sqlite3_db_filename(Db, "main");
	const std::string File = Name ? std::filesystem::path(Name).filename().string() : std::string();
	if (File.rfind("showroom", 0) != 0 || File == "showroom.db")
	{
		return SQLITE_OK;
	}
	return ++WorkingCopyRefusals > 20 ? SQLITE_OK : SQLITE_ERROR;
}

mode_t ModeOf(const FString& Path)
{
	struct stat Info {};
	return ::stat(TCHAR_TO_UTF8(*Path), &Info) == 0 ? (Info.st_mode & 0777) : 0;
}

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
	// A third one in the same second gets a copy of its own; each copy is the user's alone.
	FVornicDatabaseManager Third;
	Third.InitWithDirectory(Folder.Dir());
	ASSERT_TRUE(Third.IsDBInitialized());
	const FString OtherCopy = Folder.Dir() + Third.GetDatabaseFileName();
	EXPECT_NE(OtherCopy, Copy);
	EXPECT_EQ(ModeOf(Copy), 0600u);
	EXPECT_EQ(ModeOf(OtherCopy), 0600u);
	Second.Shutdown();
	EXPECT_FALSE(FPaths::FileExists(Copy));
	EXPECT_TRUE(FPaths::FileExists(OtherCopy));
	EXPECT_TRUE(Third.SetLastUpdate(TEXT("2025-01-01")));
	Third.Shutdown();
	First.Shutdown();
	EXPECT_EQ(ModeOf(Folder.Dir() + TEXT("Backup/backup.db")), 0600u);
}

TEST(SettingsDatabaseProcess, AWorkingCopyThatCannotBeOpenedLeavesTheDatabaseClosed)
{
	FTestFolder Folder;
	FVornicDatabaseManager First;
	First.InitWithDirectory(Folder.Dir());
	ASSERT_TRUE(First.IsDBInitialized());
	{
		sqlite3_auto_extension(reinterpret_cast<void (*)()>(&RefuseWorkingCopies));
		WorkingCopyRefusals = 0;
		FVornicDatabaseManager Second;
		Second.InitWithDirectory(Folder.Dir());
		sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&RefuseWorkingCopies));
		EXPECT_FALSE(Second.IsDBInitialized());
		EXPECT_LE(WorkingCopyRefusals.load(), 20) << "one working copy is tried, not one after another";
		Second.Shutdown();
	}
	First.Shutdown();
}

// Run only as the helper process of the test below: starts on the folder's old database, whose
// migration it never finishes.
TEST(SettingsDatabaseProcess, DISABLED_MigrationToKill)
{
	const char* Dir = std::getenv(MigrationDirVar);
	ASSERT_NE(Dir, nullptr);
	FOnEveryConnection<&StopWhenReadingTheMovedAsideFile> Stop;
	FVornicDatabaseManager Manager;
	Manager.InitWithDirectory(UTF8_TO_TCHAR(Dir));
	std::printf("finished\n");
}

TEST(SettingsDatabaseProcess, AMigrationKilledHalfwayIsRecoveredAtTheNextStart)
{
	FTestFolder Folder;
	const FString File = Folder.Dir() + TEXT("showroom.db");
	const FString MovedAside = Folder.Dir() + TEXT("ziradazuvoze.db");
	MakeFixtureFile(File, "v1.sql");

	int Pipe[2];
	ASSERT_EQ(::pipe(Pipe), 0);
	const pid_t Helper = ::fork();
	if (Helper == 0)
	{
		::dup2(Pipe[1], STDOUT_FILENO);
		::close(Pipe[0]);
		::setenv(MigrationDirVar, Folder.Std().c_str(), 1);
		::execl("/proc/self/exe", "helper", "--gtest_also_run_disabled_tests", "--gtest_filter=SettingsDatabaseProcess.DISABLED_MigrationToKill",
			static_cast<char*>(nullptr));
		::_exit(127);
	}
	::close(Pipe[1]);
	ASSERT_GT(Helper, 0);
	std::string Output;
	char C = 0;
	while (Output.find("migrating") == std::string::npos && Output.find("finished") == std::string::npos && ::read(Pipe[0], &C, 1) == 1)
	{
		Output.push_back(C);
	}
	::kill(Helper, SIGKILL);
	::waitpid(Helper, nullptr, 0);
	::close(Pipe[0]);
	ASSERT_NE(Output.find("migrating"), std::string::npos) << Output;

	// Killed in the middle: the old rows are only in the moved-aside file.
	ASSERT_TRUE(FPaths::FileExists(MovedAside));
	EXPECT_EQ(QueryInt(MovedAside, TEXT("SELECT count(*) FROM item")), 2);
	EXPECT_NE(QueryInt(File, TEXT("PRAGMA user_version")), 33);

	// The next start puts the moved-aside file back and migrates it again.
	{
		FVornicDatabaseManager Manager;
		Manager.InitWithDirectory(Folder.Dir());
		ASSERT_TRUE(Manager.IsDBInitialized());
		TSharedPtr<FVRPackageMetaData> Found;
		EXPECT_TRUE(Manager.GetVRPackage(TEXT("cat1"), Found, EModelCategory::eNONE, FString()));
		Manager.Close();
	}
	EXPECT_FALSE(FPaths::FileExists(MovedAside));
	EXPECT_EQ(QueryInt(File, TEXT("PRAGMA user_version")), 33);
	EXPECT_EQ(QueryInt(File, TEXT("SELECT count(*) FROM content WHERE guid IN ('pkg1', 'cat1')")), 2);
	EXPECT_EQ(QueryInt(File, TEXT("SELECT count(*) FROM user WHERE guid = 'u1' AND name = 'Ada'")), 1);
	EXPECT_EQ(QueryInt(File, TEXT("SELECT recent FROM settings")), 5);
}

TEST(SettingsDatabaseProcess, AFailedMigrationRestoresTheOldFile)
{
	FTestFolder Folder;
	const FString File = Folder.Dir() + TEXT("showroom.db");
	MakeFixtureFile(File, "v1.sql");
	{
		// The copy of the accounts fails: the migration gives up and the old file comes back.
		FOnEveryConnection<&RefuseUserInserts> Refuse;
		FVornicDatabaseManager Manager;
		EXPECT_FALSE(Manager.InitDb(Folder.Dir()));
		Manager.Close();
	}
	EXPECT_FALSE(FPaths::FileExists(Folder.Dir() + TEXT("ziradazuvoze.db")));
	EXPECT_EQ(QueryInt(File, TEXT("PRAGMA user_version")), 7);
	EXPECT_EQ(QueryInt(File, TEXT("SELECT count(*) FROM item")), 2);
	EXPECT_EQ(QueryInt(File, TEXT("SELECT count(*) FROM user WHERE guid = 'u1'")), 1);
	// Once copies succeed, the same file migrates.
	FVornicDatabaseManager Manager;
	EXPECT_TRUE(Manager.InitDb(Folder.Dir()));
	Manager.Close();
	EXPECT_EQ(QueryInt(File, TEXT("PRAGMA user_version")), 33);
	EXPECT_EQ(QueryInt(File, TEXT("SELECT count(*) FROM content")), 2);
}

TEST(SettingsDatabaseProcess, ATableThatCannotBeMadeLeavesANewFileEmpty)
{
	FTestFolder Folder;
	{
		FOnEveryConnection<&RefuseThumbTable> Refuse;
		FVornicDatabaseManager Manager;
		EXPECT_FALSE(Manager.InitDb(Folder.Dir()));
		Manager.Close();
	}
	// No table of the schema remains and the version is not written, so the next start builds it whole.
	const FString File = Folder.Dir() + TEXT("showroom.db");
	EXPECT_EQ(QueryInt(File, TEXT("PRAGMA user_version")), 0);
	EXPECT_EQ(QueryInt(File, TEXT("SELECT count(*) FROM sqlite_master WHERE type = 'table'")), 0);
	FVornicDatabaseManager Manager;
	EXPECT_TRUE(Manager.InitDb(Folder.Dir()));
	Manager.Close();
	EXPECT_EQ(QueryInt(File, TEXT("PRAGMA user_version")), 33);
}

TEST(SettingsDatabaseProcess, AnUpgradeStepWhoseCopyFailsLeavesTheFileAsItWas)
{
	FTestFolder Folder;
	const FString File = Folder.Dir() + TEXT("showroom.db");
	MakeFixtureFile(File, "v21.sql");
	{
		// Step 22 rebuilds the content table: its copy into the new table is refused.
		FOnEveryConnection<&RefuseContentCopies> Refuse;
		FVornicDatabaseManager Manager;
		EXPECT_FALSE(Manager.InitDb(Folder.Dir()));
		Manager.Close();
	}
	EXPECT_EQ(QueryInt(File, TEXT("PRAGMA user_version")), 22);
	EXPECT_EQ(QueryInt(File, TEXT("SELECT count(*) FROM content")), 2);
	EXPECT_EQ(QueryInt(File, TEXT("SELECT count(*) FROM sqlite_master WHERE name = 'new_content'")), 0);
	EXPECT_EQ(QueryInt(File, TEXT("SELECT count(*) FROM pragma_table_info('catalog_items') WHERE name = 'lesson_guid'")), 0);
}

TEST(SettingsDatabaseProcess, AFileMigratedOnceKeepsTheVersionThatMigrationBuilt)
{
	FTestFolder Folder;
	const FString File = Folder.Dir() + TEXT("showroom.db");
	MakeFixtureFile(File, "v1.sql");
	{
		// Step 7 migrates to version 8; the migration of step 8 cannot attach its old file.
		MigrationAttaches = 0;
		FOnEveryConnection<&RefuseTheSecondMigration> Refuse;
		FVornicDatabaseManager Manager;
		EXPECT_FALSE(Manager.InitDb(Folder.Dir()));
		Manager.Close();
	}
	EXPECT_EQ(QueryInt(File, TEXT("PRAGMA user_version")), 8);
	FVornicDatabaseManager Manager;
	EXPECT_TRUE(Manager.InitDb(Folder.Dir()));
	Manager.Close();
	EXPECT_EQ(QueryInt(File, TEXT("PRAGMA user_version")), 33);
}

TEST(SettingsDatabaseProcess, AnOldFileHeldElsewhereIsMigratedInTheWorkingCopyOnly)
{
	FTestFolder Folder;
	const FString File = Folder.Dir() + TEXT("showroom.db");
	MakeFixtureFile(File, "v1.sql");
	// Another program holds the old file with an exclusive lock.
	FSQLiteDatabase Holder;
	ASSERT_TRUE(Holder.Open(*File, ESQLiteDatabaseOpenMode::ReadWrite));
	ASSERT_TRUE(Holder.Execute(TEXT("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;")));
	{
		FVornicDatabaseManager Manager;
		Manager.InitWithDirectory(Folder.Dir());
		ASSERT_TRUE(Manager.IsDBInitialized());
		EXPECT_FALSE(Manager.IsDBOriginal());
		int32 Version = 0;
		EXPECT_TRUE(Manager.GetDBVersion(Version));
		EXPECT_EQ(Version, 33);
		Manager.Shutdown();
	}
	Holder.Close();
	EXPECT_EQ(QueryInt(File, TEXT("PRAGMA user_version")), 1);
	EXPECT_FALSE(FPaths::FileExists(Folder.Dir() + TEXT("ziradazuvoze.db")));
	EXPECT_EQ(CountWorkingCopies(Folder.Std()), 0);
}
