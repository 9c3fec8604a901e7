// Inserting and listing 10,000 package rows through the settings database manager, beside the same
// statements run through plain sqlite3 (prepared once, no manager).
#include "Managers/VornicDatabaseManager.h"
#include "Package/VRPackageMetaData.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
constexpr int RowCount = 10000;

std::string MakeFolder()
{
	std::string Pattern = (std::filesystem::temp_directory_path() / "vornic-bench-XXXXXX").string();
	return mkdtemp(Pattern.data()) ? Pattern : std::string();
}

TSharedPtr<FVRPackageMetaData> Record(int Index)
{
	TSharedPtr<FVRPackageMetaData> R = MakeShared<FVRPackageMetaData>();
	R->Guid = FString::Printf(TEXT("pkg-%05d"), Index);
	R->Title = FString::Printf(TEXT("Package %d"), Index);
	R->Category = EModelCategory::eVORNIC_MODELS;
	R->ModelType = 2;
	R->Date = TEXT("2024.01.01-00.00.00");
	return R;
}

void ManagerInsertAndList(benchmark::State& State)
{
	for (auto _ : State)
	{
		State.PauseTiming();
		const std::string Folder = MakeFolder();
		{
			FVornicDatabaseManager Db;
			Db.InitWithDirectory(FString(UTF8_TO_TCHAR(Folder.c_str())));
			State.ResumeTiming();
			for (int Index = 0; Index < RowCount; ++Index)
			{
				Db.AddVRItem(Record(Index), false);
			}
			TArray<TSharedPtr<FVRPackageMetaData>> Out;
			Db.GetAllVRPackages(Out, ESearchType::eAll, false, EOrderType::eTitleDescending, FString(), FString());
			benchmark::DoNotOptimize(Out.Num());
			State.PauseTiming();
			Db.Close();
		}
		std::filesystem::remove_all(Folder);
		State.ResumeTiming();
	}
	State.SetItemsProcessed(State.iterations() * RowCount);
}

// The manager's statements per added row (look-up of the stored row, insert-or-replace, tag
// replacement) and its listing query, each prepared once.
void PlainSqliteInsertAndList(benchmark::State& State)
{
	for (auto _ : State)
	{
		State.PauseTiming();
		const std::string Folder = MakeFolder();
		sqlite3* Db = nullptr;
		sqlite3_open((Folder + "/plain.db").c_str(), &Db);
		sqlite3_exec(Db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
		sqlite3_exec(Db,
			"CREATE TABLE content (guid TEXT NOT NULL, title TEXT NOT NULL, description TEXT, type INTEGER DEFAULT 0, thumb_guid TEXT, "
			"publisher_name TEXT, created_date TEXT, show_main INTEGER, has_360 TEXT NULL, ref_user TEXT DEFAULT '-1', is_donated INTEGER, "
			"is_resharable INTEGER DEFAULT 0, has_version INTEGER DEFAULT 0, ref_org TEXT DEFAULT '', video_url TEXT DEFAULT '', "
			"store_url TEXT DEFAULT '', platform_type INTEGER DEFAULT 0, cloud_offline_enabled INTEGER DEFAULT 0, is_offline INTEGER DEFAULT 0, "
			"expiration_date TEXT DEFAULT '', category TEXT NOT NULL, shared_from_guid TEXT NULL, shared_from_name TEXT NULL, "
			"has_permission INTEGER DEFAULT 0, status INTEGER DEFAULT 0, lesson_guid TEXT DEFAULT '', resource_updated_date TEXT NULL, "
			"PRIMARY KEY (guid, ref_user, ref_org, category, lesson_guid));"
			"CREATE TABLE item_tags (item_guid TEXT NOT NULL, item_tag TEXT NOT NULL, PRIMARY KEY (item_guid, item_tag));"
			"CREATE TABLE user (guid TEXT PRIMARY KEY, is_logged_in INTEGER DEFAULT 1);",
			nullptr, nullptr, nullptr);
		sqlite3_stmt* User = nullptr;
		sqlite3_stmt* Lookup = nullptr;
		sqlite3_stmt* Insert = nullptr;
		sqlite3_stmt* Tags = nullptr;
		sqlite3_stmt* List = nullptr;
		sqlite3_prepare_v2(Db, "SELECT guid FROM user WHERE is_logged_in = 1 LIMIT 1", -1, &User, nullptr);
		sqlite3_prepare_v2(Db, "SELECT c.is_offline FROM content c LEFT JOIN item_tags t ON c.guid = t.item_guid "
			"WHERE (c.is_offline = 1 OR c.ref_user = '-1') AND c.guid = ?1 GROUP BY c.guid, c.ref_user", -1, &Lookup, nullptr);
		sqlite3_prepare_v2(Db, "INSERT OR REPLACE INTO content (guid, title, type, created_date, has_360, ref_user, category, "
			"expiration_date, resource_updated_date, is_offline) VALUES (?1, ?2, 2, ?3, '', '-1', 'Vornic', '', ?3, 0)", -1, &Insert, nullptr);
		sqlite3_prepare_v2(Db, "DELETE FROM item_tags WHERE item_guid = ?1", -1, &Tags, nullptr);
		sqlite3_prepare_v2(Db, "SELECT DISTINCT c.guid, c.title, c.type, c.created_date, c.category, c.ref_user FROM content c "
			"LEFT JOIN item_tags t ON c.guid = t.item_guid WHERE (c.is_offline = 1 OR c.ref_user = '-1') "
			"AND (c.title LIKE '%%' ESCAPE '\\' OR t.item_tag LIKE '%%' ESCAPE '\\') AND c.ref_org = '' "
			"AND NOT (c.guid IN (SELECT guid FROM content GROUP BY guid HAVING count(*) > 1) AND c.ref_user <> '-1' AND c.category <> 'Store') "
			"GROUP BY c.guid, c.ref_user ORDER BY CASE WHEN (c.type & 2) <> 0 THEN 0 ELSE 1 END, upper(c.title) DESC", -1, &List, nullptr);
		State.ResumeTiming();
		char Guid[32];
		char Title[32];
		for (int Index = 0; Index < RowCount; ++Index)
		{
			std::snprintf(Guid, sizeof(Guid), "pkg-%05d", Index);
			std::snprintf(Title, sizeof(Title), "Package %d", Index);
			while (sqlite3_step(User) == SQLITE_ROW) {}
			sqlite3_reset(User);
			sqlite3_bind_text(Lookup, 1, Guid, -1, SQLITE_TRANSIENT);
			while (sqlite3_step(Lookup) == SQLITE_ROW) {}
			sqlite3_reset(Lookup);
			sqlite3_bind_text(Insert, 1, Guid, -1, SQLITE_TRANSIENT);
			sqlite3_bind_text(Insert, 2, Title, -1, SQLITE_TRANSIENT);
			sqlite3_bind_text(Insert, 3, "2024.01.01-00.00.00", -1, SQLITE_STATIC);
			sqlite3_step(Insert);
			sqlite3_reset(Insert);
			sqlite3_bind_text(Tags, 1, Guid, -1, SQLITE_TRANSIENT);
			sqlite3_step(Tags);
			sqlite3_reset(Tags);
		}
		int Rows = 0;
		while (sqlite3_step(List) == SQLITE_ROW)
		{
			benchmark::DoNotOptimize(sqlite3_column_text(List, 1));
			++Rows;
		}
		benchmark::DoNotOptimize(Rows);
		State.PauseTiming();
		for (sqlite3_stmt* Statement : {User, Lookup, Insert, Tags, List})
		{
			sqlite3_finalize(Statement);
		}
		sqlite3_close(Db);
		std::filesystem::remove_all(Folder);
		State.ResumeTiming();
	}
	State.SetItemsProcessed(State.iterations() * RowCount);
}
} // namespace

BENCHMARK(ManagerInsertAndList)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PlainSqliteInsertAndList)->Unit(benchmark::kMillisecond)->Iterations(3);
