#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicHardwareManager.h"
#include "VornicCoreTestUtils.h"

#include "Misc/Paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <set>
#include <vector>

namespace
{
struct FColumn
{
	std::string Name;
	std::string Type;
	int NotNull;
	std::string Default;
	int KeyPosition;
	bool operator==(const FColumn& O) const
	{
		return Name == O.Name && Type == O.Type && NotNull == O.NotNull && Default == O.Default && KeyPosition == O.KeyPosition;
	}
};

std::vector<FColumn> TableInfo(FSQLiteDatabase& Db, const std::string& Table)
{
	std::vector<FColumn> Columns;
	Db.Execute(*FString::Printf(TEXT("PRAGMA table_info(\"%s\")"), UTF8_TO_TCHAR(Table.c_str())), [&](const FSQLitePreparedStatement& Row)
	{
		FString Name, Type, Default;
		int32 NotNull = 0, Key = 0;
		Row.GetColumnValueByName(TEXT("name"), Name);
		Row.GetColumnValueByName(TEXT("type"), Type);
		Row.GetColumnValueByName(TEXT("notnull"), NotNull);
		Row.GetColumnValueByName(TEXT("dflt_value"), Default);
		Row.GetColumnValueByName(TEXT("pk"), Key);
		Columns.push_back({TCHAR_TO_UTF8(*Name), TCHAR_TO_UTF8(*Type), NotNull, TCHAR_TO_UTF8(*Default), Key});
		return ESQLitePreparedStatementExecuteRowResult::Continue;
	});
	return Columns;
}

// The tables of the current layout: column, type, NOT NULL, default text, position in the key.
const std::map<std::string, std::vector<FColumn>>& ExpectedSchema()
{
	static const std::map<std::string, std::vector<FColumn>> Schema = {
		{"content", {{"guid", "TEXT", 1, "", 1}, {"title", "TEXT", 1, "", 0}, {"description", "TEXT", 0, "", 0}, {"type", "INTEGER", 0, "0", 0},
			{"thumb_guid", "TEXT", 0, "", 0}, {"publisher_name", "TEXT", 0, "", 0}, {"created_date", "TEXT", 0, "", 0},
			{"show_main", "INTEGER", 0, "", 0}, {"has_360", "TEXT", 0, "", 0}, {"ref_user", "TEXT", 0, "'-1'", 2},
			{"is_donated", "INTEGER", 0, "", 0}, {"is_resharable", "INTEGER", 0, "0", 0}, {"has_version", "INTEGER", 0, "0", 0},
			{"ref_org", "TEXT", 0, "''", 3}, {"video_url", "TEXT", 0, "''", 0}, {"store_url", "TEXT", 0, "''", 0},
			{"platform_type", "INTEGER", 0, "0", 0}, {"cloud_offline_enabled", "INTEGER", 0, "0", 0}, {"is_offline", "INTEGER", 0, "0", 0},
			{"expiration_date", "TEXT", 0, "''", 0}, {"category", "TEXT", 1, "", 4}, {"shared_from_guid", "TEXT", 0, "", 0},
			{"shared_from_name", "TEXT", 0, "", 0}, {"has_permission", "INTEGER", 0, "0", 0}, {"status", "INTEGER", 0, "0", 0},
			{"lesson_guid", "TEXT", 0, "''", 5}, {"resource_updated_date", "TEXT", 0, "", 0}}},
		{"thumb", {{"guid", "TEXT", 0, "", 1}, {"type", "TEXT", 1, "", 0}, {"thumb_size", "INTEGER", 0, "", 0}, {"url", "TEXT", 0, "", 0}}},
		{"user", {{"guid", "TEXT", 0, "", 1}, {"name", "TEXT", 1, "", 0}, {"password", "TEXT", 1, "", 0}, {"email", "TEXT", 0, "", 0},
			{"about", "TEXT", 0, "", 0}, {"thumb_guid", "TEXT", 0, "", 0}, {"is_active", "INTEGER", 0, "", 0}, {"is_paired", "INTEGER", 0, "", 0},
			{"device_id", "TEXT", 0, "", 0}, {"is_logged_in", "INTEGER", 0, "1", 0}, {"ref_org", "TEXT", 0, "''", 0}}},
		{"catalog_items", {{"catalog_guid", "TEXT", 1, "", 1}, {"item_guid", "TEXT", 1, "", 2}, {"lesson_guid", "TEXT", 0, "''", 3}}},
		{"item_tags", {{"item_guid", "TEXT", 1, "", 1}, {"item_tag", "TEXT", 1, "", 2}}},
		{"settings", {{"add_model", "INTEGER", 0, "0", 0}, {"contacts", "INTEGER", 0, "0", 0}, {"recent", "INTEGER", 0, "0", 0},
			{"shared", "INTEGER", 0, "0", 0}, {"public_models", "INTEGER", 0, "0", 0}, {"selected_item", "INTEGER", 0, "0", 0},
			{"import_models", "INTEGER", 0, "0", 0}, {"first_run", "INTEGER", 0, "1", 0}, {"last_update", "TEXT", 0, "", 0},
			{"vr_walk", "INTEGER", 0, "0", 0}, {"default_mic", "TEXT", 0, "", 0}, {"quality_level", "INTEGER", 0, "-1", 0},
			{"touchscreen", "INTEGER", 0, "0", 0}, {"show_fps", "INTEGER", 0, "0", 0}, {"mobile_shadow", "INTEGER", 0, "0", 0},
			{"sort_order", "INTEGER", 0, "0", 0}, {"show_steam_warning", "INTEGER", 0, "0", 0}, {"ui_language", "TEXT", 0, "''", 0},
			{"splat_quality", "INTEGER", 0, "-1", 0}, {"vr_graphics", "TEXT", 0, "''", 0}}},
		{"item_version", {{"guid", "TEXT", 0, "", 1}, {"editor_name", "TEXT", 1, "", 0}, {"ref_item_guid", "TEXT", 1, "", 0},
			{"url", "TEXT", 1, "", 0}, {"is_saved", "INTEGER", 0, "0", 0}}},
		{"lesson_attempts", {{"content_guid", "TEXT", 1, "", 0}, {"user_guid", "TEXT", 1, "", 0}, {"remaining_attempts", "INTEGER", 0, "-1", 0}}},
		{"branding", {{"org_id", "TEXT", 1, "", 0}, {"exp_date", "TEXT", 1, "", 0}}},
		{"anchors", {{"anchor_uuid", "TEXT", 1, "", 1}, {"anchor_name", "TEXT", 1, "", 0}}},
		{"enterprise_keys", {{"id", "INTEGER", 0, "", 1}, {"name", "TEXT", 1, "", 0}, {"secret", "TEXT", 1, "", 0}}},
		{"device_attributes", {{"attribute_name", "TEXT", 1, "", 0}, {"attribute_value", "TEXT", 1, "", 0}}},
	};
	return Schema;
}

std::set<std::string> TableNames(FSQLiteDatabase& Db)
{
	std::set<std::string> Names;
	Db.Execute(TEXT("SELECT name FROM sqlite_master WHERE type = 'table'"), [&](const FSQLitePreparedStatement& Row)
	{
		FString Name;
		Row.GetColumnValueByIndex(0, Name);
		Names.insert(TCHAR_TO_UTF8(*Name));
		return ESQLitePreparedStatementExecuteRowResult::Continue;
	});
	return Names;
}

void ExpectCurrentSchema(const FString& File)
{
	FSQLiteDatabase Db;
	ASSERT_TRUE(Db.Open(*File, ESQLiteDatabaseOpenMode::ReadOnly));
	for (const auto& [Table, Columns] : ExpectedSchema())
	{
		std::vector<FColumn> Actual = TableInfo(Db, Table);
		// An upgraded file may hold columns in another order; compare by name.
		std::map<std::string, FColumn> ByName;
		for (const FColumn& Column : Actual)
		{
			ByName[Column.Name] = Column;
		}
		ASSERT_EQ(Actual.size(), Columns.size()) << Table;
		for (const FColumn& Column : Columns)
		{
			ASSERT_TRUE(ByName.count(Column.Name)) << Table << "." << Column.Name;
			EXPECT_EQ(ByName[Column.Name].Type, Column.Type) << Table << "." << Column.Name;
			EXPECT_EQ(ByName[Column.Name].Default, Column.Default) << Table << "." << Column.Name;
		}
	}
	Db.Close();
}
} // namespace

TEST(SettingsDatabaseSchema, FreshFileHasEveryTableColumnDefaultAndKeyAndVersion33)
{
	FTestFolder Folder;
	FVornicDatabaseManager Manager;
	const FString DataDir = Folder.Dir() + TEXT("new/data/");
	ASSERT_TRUE(Manager.InitDb(DataDir));
	EXPECT_TRUE(Manager.IsDBOriginal());
	Manager.Shutdown();

	const FString File = DataDir + TEXT("showroom.db");
	FSQLiteDatabase Db;
	ASSERT_TRUE(Db.Open(*File, ESQLiteDatabaseOpenMode::ReadOnly));
	std::set<std::string> Expected = {"sqlite_sequence"};
	for (const auto& Entry : ExpectedSchema())
	{
		Expected.insert(Entry.first);
		EXPECT_EQ(TableInfo(Db, Entry.first), Entry.second) << Entry.first;
	}
	EXPECT_EQ(TableNames(Db), Expected);
	int32 Version = 0;
	ASSERT_TRUE(Db.GetUserVersion(Version));
	EXPECT_EQ(Version, 33);
	Db.Close();

	struct stat Info;
	ASSERT_EQ(::stat(TCHAR_TO_UTF8(*File), &Info), 0);
	EXPECT_EQ(Info.st_mode & 0777, 0600u);
	EXPECT_TRUE(FPaths::FileExists(DataDir + TEXT("Backup/backup.db")));
}

TEST(SettingsDatabaseSchema, KeysAndDefaultsBehaveAsDeclared)
{
	FTestFolder Folder;
	FVornicDatabaseManager Manager;
	ASSERT_TRUE(Manager.InitDb(Folder.Dir()));
	// A second run of the creation changes nothing and succeeds.
	EXPECT_TRUE(Manager.InitDBTabales(TEXT("main")));
	EXPECT_TRUE(Manager.Execute(TEXT("INSERT INTO content (guid, title, category) VALUES ('a', 't', 'User')")));
	EXPECT_TRUE(Manager.Execute(TEXT("INSERT INTO content (guid, title, category, ref_user) VALUES ('a', 't', 'User', 'u')")));
	EXPECT_FALSE(Manager.Execute(TEXT("INSERT INTO content (guid, title, category) VALUES ('a', 't2', 'User')")));
	EXPECT_TRUE(Manager.Execute(TEXT("INSERT INTO device_attributes VALUES ('n', 'v')")));
	EXPECT_FALSE(Manager.Execute(TEXT("INSERT INTO device_attributes VALUES ('n', 'w')")));
	EXPECT_TRUE(Manager.Execute(TEXT("INSERT INTO settings (vr_walk) VALUES (1)")));
	EXPECT_TRUE(Manager.Execute(TEXT("INSERT INTO user (guid, name, password) VALUES ('u', 'n', 'p')")));
	int64 Value = 0;
	Manager.Execute(TEXT("SELECT quality_level + splat_quality FROM settings"), [&](const FSQLitePreparedStatement& Row)
	{
		Row.GetColumnValueByIndex(0, Value);
		return ESQLitePreparedStatementExecuteRowResult::Stop;
	});
	EXPECT_EQ(Value, -2);
	FString RefUser;
	Manager.Execute(TEXT("SELECT ref_user FROM content WHERE guid = 'a' ORDER BY rowid LIMIT 1"), [&](const FSQLitePreparedStatement& Row)
	{
		Row.GetColumnValueByIndex(0, RefUser);
		return ESQLitePreparedStatementExecuteRowResult::Stop;
	});
	EXPECT_EQ(RefUser, TEXT("-1"));
	Manager.Shutdown();
}

TEST(SettingsDatabaseSchema, ExistingTableIsKeptWhateverItsColumns)
{
	FTestFolder Folder;
	FVornicDatabaseManager Manager;
	ASSERT_TRUE(Manager.InitDb(Folder.Dir()));
	ASSERT_TRUE(Manager.Execute(TEXT("DROP TABLE content; CREATE TABLE content (x TEXT)")));
	ASSERT_TRUE(Manager.SetDBVersion(0));
	EXPECT_TRUE(Manager.InitDBTabales(TEXT("main")));
	Manager.Shutdown();
	const FString File = Folder.Dir() + TEXT("showroom.db");
	EXPECT_EQ(QueryInt(File, TEXT("SELECT COUNT(*) FROM pragma_table_info('content')")), 1);
	EXPECT_EQ(QueryInt(File, TEXT("PRAGMA user_version")), 33);
}

TEST(SettingsDatabaseUpgrade, OldestVersionMigratesEveryRowToTheCurrentLayout)
{
	FTestFolder Folder;
	const FString File = Folder.Dir() + TEXT("showroom.db");
	MakeFixtureFile(File, "v1.sql");
	{
		FVornicDatabaseManager Manager;
		ASSERT_TRUE(Manager.InitDb(Folder.Dir()));
		Manager.Close();
	}
	EXPECT_EQ(QueryInt(File, TEXT("PRAGMA user_version")), 33);
	ExpectCurrentSchema(File);
	EXPECT_FALSE(FPaths::FileExists(Folder.Dir() + TEXT("ziradazuvoze.db")));
	EXPECT_EQ(QueryInt(File, TEXT("SELECT status FROM content WHERE guid = 'pkg1' AND ref_user = 'u1' AND category = 'User' AND type = 2")), 3);
	EXPECT_EQ(QueryInt(File, TEXT("SELECT status FROM content WHERE guid = 'cat1' AND category = 'Vornic' AND type = 1")), 2);
	EXPECT_EQ(QueryInt(File, TEXT("SELECT count(*) FROM content WHERE resource_updated_date = created_date")), 2);
	EXPECT_EQ(QueryInt(File, TEXT("SELECT count(*) FROM catalog_items WHERE catalog_guid = 'cat1' AND item_guid = 'pkg1' AND lesson_guid = ''")), 1);
	EXPECT_EQ(QueryInt(File, TEXT("SELECT count(*) FROM item_tags WHERE item_guid = 'pkg1' AND item_tag = 'engine'")), 1);
	EXPECT_EQ(QueryInt(File, TEXT("SELECT count(*) FROM thumb WHERE guid = 'th1'")), 1);
	EXPECT_EQ(QueryInt(File, TEXT("SELECT recent * 10 + first_run FROM settings")), 50);
	EXPECT_EQ(QueryInt(File, TEXT("SELECT quality_level FROM settings")), -1);
	EXPECT_EQ(QueryInt(File, TEXT("SELECT is_active FROM user WHERE guid = 'u1' AND name = 'Ada'")), 1);
	FSQLiteDatabase Db;
	ASSERT_TRUE(Db.Open(*File, ESQLiteDatabaseOpenMode::ReadOnly));
	FString DeviceId(TEXT("unset"));
	Db.Execute(TEXT("SELECT device_id FROM user"), [&](const FSQLitePreparedStatement& Row)
	{
		Row.GetColumnValueByIndex(0, DeviceId);
		return ESQLitePreparedStatementExecuteRowResult::Stop;
	});
	EXPECT_EQ(DeviceId, FVornicHardwareManager::GetDeviceUniqueId());
	Db.Close();
}

TEST(SettingsDatabaseUpgrade, OldCategoryTextsMapToCategoryAndStatus)
{
	struct FCase
	{
		const TCHAR* Old;
		const TCHAR* Category;
		int32 Status;
	};
	const FCase Cases[] = {
		{TEXT("Saved"), TEXT("User"), 1}, {TEXT("cloud"), TEXT("User"), 2}, {TEXT("SAVED_AND_CLOUD"), TEXT("User"), 3},
		{TEXT("Shared"), TEXT("Shared"), 2}, {TEXT("Shared_and_Saved"), TEXT("Shared"), 3}, {TEXT("Vornic"), TEXT("Vornic"), 2},
		{TEXT("Saved_and_Vornic"), TEXT("Vornic"), 3}, {TEXT("Demo"), TEXT("Demo"), 2}, {TEXT("Saved_Demo"), TEXT("Vornic"), 3},
		{TEXT("Store"), TEXT(""), 0},
	};
	FTestFolder Folder;
	const FString File = Folder.Dir() + TEXT("showroom.db");
	MakeFixtureFile(File, "v1.sql");
	{
		FSQLiteDatabase Db;
		ASSERT_TRUE(Db.Open(*File, ESQLiteDatabaseOpenMode::ReadWrite));
		for (const FCase& Case : Cases)
		{
			ASSERT_TRUE(Db.Execute(*FString::Printf(TEXT("INSERT INTO model_users VALUES ('m-%s', 'mapped', '%s', NULL, NULL, 0)"), Case.Old, Case.Old)));
		}
		Db.Close();
	}
	{
		FVornicDatabaseManager Manager;
		ASSERT_TRUE(Manager.InitDb(Folder.Dir()));
		Manager.Close();
	}
	for (const FCase& Case : Cases)
	{
		const FString Where = FString::Printf(TEXT("FROM model_users WHERE item_guid = 'm-%s' AND category = '%s'"), Case.Old, Case.Category);
		EXPECT_EQ(QueryInt(File, *(TEXT("SELECT status ") + Where)), Case.Status) << TCHAR_TO_UTF8(Case.Old);
	}
}

TEST(SettingsDatabaseUpgrade, MiddleAndLateVersionsKeepRowsAndReachVersion33)
{
	{
		FTestFolder Folder;
		const FString File = Folder.Dir() + TEXT("showroom.db");
		MakeFixtureFile(File, "v21.sql");
		FVornicDatabaseManager Manager;
		ASSERT_TRUE(Manager.InitDb(Folder.Dir()));
		Manager.Close();
		EXPECT_EQ(QueryInt(File, TEXT("PRAGMA user_version")), 33);
		EXPECT_EQ(QueryInt(File, TEXT("SELECT count(*) FROM content WHERE lesson_guid = '' AND resource_updated_date = created_date")), 2);
		EXPECT_EQ(QueryInt(File, TEXT("SELECT pk FROM pragma_table_info('content') WHERE name = 'lesson_guid'")), 5);
		EXPECT_EQ(QueryInt(File, TEXT("SELECT pk FROM pragma_table_info('catalog_items') WHERE name = 'lesson_guid'")), 3);
		EXPECT_EQ(QueryInt(File, TEXT("SELECT count(*) FROM catalog_items WHERE item_guid = 'pkg1'")), 1);
		EXPECT_EQ(QueryInt(File, TEXT("SELECT is_saved FROM item_version WHERE guid = 'v1'")), 1);
		EXPECT_EQ(QueryInt(File, TEXT("SELECT quality_level * 10 + splat_quality FROM settings")), 19);
		ExpectCurrentSchema(File);
	}
	{
		FTestFolder Folder;
		const FString File = Folder.Dir() + TEXT("showroom.db");
		MakeFixtureFile(File, "v27.sql");
		FVornicDatabaseManager Manager;
		ASSERT_TRUE(Manager.InitDb(Folder.Dir()));
		Manager.Close();
		EXPECT_EQ(QueryInt(File, TEXT("PRAGMA user_version")), 33);
		EXPECT_EQ(QueryInt(File, TEXT("SELECT count(*) FROM enterprise_keys WHERE name = 'corp'")), 2);
		EXPECT_EQ(QueryInt(File, TEXT("SELECT count(*) FROM sqlite_master WHERE name = 'encryption_keys'")), 0);
		EXPECT_EQ(QueryInt(File, TEXT("SELECT sort_order FROM settings")), 2);
		ExpectCurrentSchema(File);
	}
	{
		// A key already in the table of step 24: the older keys join it.
		FTestFolder Folder;
		const FString File = Folder.Dir() + TEXT("showroom.db");
		MakeFixtureFile(File, "v27.sql");
		{
			FSQLiteDatabase Db;
			ASSERT_TRUE(Db.Open(*File, ESQLiteDatabaseOpenMode::ReadWrite));
			ASSERT_TRUE(Db.Execute(TEXT("INSERT INTO enterprise_keys (name, secret) VALUES ('newer', 'EEFF')")));
			Db.Close();
		}
		FVornicDatabaseManager Manager;
		ASSERT_TRUE(Manager.InitDb(Folder.Dir()));
		Manager.Close();
		EXPECT_EQ(QueryInt(File, TEXT("SELECT count(*) FROM enterprise_keys WHERE name = 'corp'")), 2);
		EXPECT_EQ(QueryInt(File, TEXT("SELECT count(*) FROM enterprise_keys WHERE name = 'newer'")), 1);
		EXPECT_EQ(QueryInt(File, TEXT("SELECT count(*) FROM sqlite_master WHERE name = 'encryption_keys'")), 0);
	}
	{
		FTestFolder Folder;
		const FString File = Folder.Dir() + TEXT("showroom.db");
		MakeFixtureFile(File, "v32.sql");
		FVornicDatabaseManager Manager;
		Manager.InitWithDirectory(Folder.Dir());
		ASSERT_TRUE(Manager.IsDBInitialized());
		FRunSettings Settings;
		EXPECT_TRUE(Manager.Get_Settings(Settings));
		EXPECT_EQ(Settings.ui_language, TEXT("de"));
		Manager.Close();
		EXPECT_EQ(QueryInt(File, TEXT("PRAGMA user_version")), 33);
		EXPECT_EQ(QueryInt(File, TEXT("SELECT splat_quality FROM settings WHERE ui_language = 'de' AND vr_graphics = ''")), 1);
		EXPECT_EQ(QueryInt(File, TEXT("SELECT count(*) FROM content WHERE guid = 'pkg9'")), 1);
		EXPECT_EQ(QueryInt(File, TEXT("SELECT count(*) FROM device_attributes")), 1);
		ExpectCurrentSchema(File);
	}
}

TEST(SettingsDatabaseUpgrade, FailingStepLeavesTheFileAtItsVersion)
{
	FTestFolder Folder;
	const FString File = Folder.Dir() + TEXT("showroom.db");
	MakeFixtureFile(File, "v27.sql");
	{
		FSQLiteDatabase Db;
		ASSERT_TRUE(Db.Open(*File, ESQLiteDatabaseOpenMode::ReadWrite));
		ASSERT_TRUE(Db.Execute(TEXT("DROP TABLE settings")));
		Db.Close();
	}
	FVornicDatabaseManager Manager;
	EXPECT_FALSE(Manager.InitDb(Folder.Dir()));
	Manager.Close();
	// Step 27 succeeded (version 28); step 28 cannot add its column and leaves the file at 28.
	EXPECT_EQ(QueryInt(File, TEXT("PRAGMA user_version")), 28);
	EXPECT_EQ(QueryInt(File, TEXT("SELECT count(*) FROM enterprise_keys")), 2);
}

TEST(SettingsDatabaseUpgrade, LaterVersionIsAcceptedUnchanged)
{
	FTestFolder Folder;
	const FString File = Folder.Dir() + TEXT("showroom.db");
	{
		FSQLiteDatabase Db;
		ASSERT_TRUE(Db.Open(*File, ESQLiteDatabaseOpenMode::ReadWriteCreate));
		ASSERT_TRUE(Db.Execute(TEXT("CREATE TABLE future (x INTEGER); PRAGMA user_version = 40;")));
		Db.Close();
	}
	FVornicDatabaseManager Manager;
	EXPECT_TRUE(Manager.InitDb(Folder.Dir()));
	Manager.Close();
	EXPECT_EQ(QueryInt(File, TEXT("PRAGMA user_version")), 40);
	EXPECT_EQ(QueryInt(File, TEXT("SELECT count(*) FROM sqlite_master WHERE name = 'content'")), 0);
}

TEST(SettingsDatabaseUpgrade, MigrationNeverOverwritesAnEarlierMovedAsideFile)
{
	FTestFolder Folder;
	const FString File = Folder.Dir() + TEXT("showroom.db");
	MakeFixtureFile(File, "v1.sql");
	const FString Kept = Folder.Dir() + TEXT("ziradazuvoze.db");
	MakeFixtureFile(Kept, "v32.sql");
	FVornicDatabaseManager Manager;
	EXPECT_FALSE(Manager.InitDb(Folder.Dir()));
	Manager.Close();
	EXPECT_EQ(QueryInt(Kept, TEXT("PRAGMA user_version")), 32);
	// The ladder stopped before the migration step: the old rows are still in showroom.db.
	EXPECT_EQ(QueryInt(File, TEXT("PRAGMA user_version")), 7);
	EXPECT_EQ(QueryInt(File, TEXT("SELECT count(*) FROM item")), 2);
}
