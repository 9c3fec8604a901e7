// Adding 10,000 package rows through the settings database manager and listing them, beside plain
// sqlite3 doing the same work on a database file of the same layout: per row one transaction with
// the signed-in user's look-up, the stored row's offline flag, the insert of all 27 columns and the
// tag replacement; then the listing query with all of its columns read into records. Goal: the
// manager at most 1.1 times plain sqlite3. Both fail when the listing does not hold every row.
#include "Managers/VornicDatabaseManager.h"
#include "Package/VRPackageMetaData.h"
#include "../Common/PairedTimes.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <time.h>

namespace
{
constexpr int RowCount = 10000;
// The listing's first row (titles in descending order).
const char* const FirstListedTitle = "Package 9999";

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

using BenchPairs::ThreadSeconds;

// One pass with a fresh database in a folder of its own: the seconds of this thread's processor time
// the measured work took, or a negative number when the listing did not hold every added row.
// Pause and Resume bracket the measured part (for the benchmark's own clock).
template <typename FPause, typename FResume>
double ManagerPass(FPause&& Pause, FResume&& Resume)
{
	const std::string Folder = MakeFolder();
	double Seconds = -1.0;
	{
		// The records a caller hands over are made before the clock runs, as the plain pass's
		// values are.
		std::vector<TSharedPtr<FVRPackageMetaData>> Records;
		Records.reserve(RowCount);
		for (int Index = 0; Index < RowCount; ++Index)
		{
			Records.push_back(Record(Index));
		}
		FVornicDatabaseManager Db;
		Db.InitWithDirectory(FString(UTF8_TO_TCHAR(Folder.c_str())));
		Resume();
		const double Start = ThreadSeconds();
		for (const TSharedPtr<FVRPackageMetaData>& Row : Records)
		{
			Db.AddVRItem(Row, false);
		}
		TArray<TSharedPtr<FVRPackageMetaData>> Out;
		Db.GetAllVRPackages(Out, ESearchType::eAll, false, EOrderType::eTitleDescending, FString(), FString());
		benchmark::DoNotOptimize(Out.Num());
		const double End = ThreadSeconds();
		Pause();
		Db.Close();
		if (Out.Num() == RowCount && Out[0]->Title == UTF8_TO_TCHAR(FirstListedTitle) && Out[0]->Category == EModelCategory::eVORNIC_MODELS)
		{
			Seconds = End - Start;
		}
	}
	std::filesystem::remove_all(Folder);
	return Seconds;
}

// A listed row as a plain program keeps it.
struct FPlainRow
{
	std::string Texts[16];
	int64_t Numbers[9] = {};
};

// The manager's statements, as it runs them when nobody is signed in.
const char* const UserSql = "SELECT guid FROM user WHERE is_logged_in = 1 LIMIT 1";
const char* const OfflineSql =
	"SELECT c.is_offline AS is_offline FROM content c LEFT JOIN item_tags t ON c.guid = t.item_guid "
	"WHERE (c.is_offline = 1 OR c.ref_user = '-1') AND c.guid = ?1 GROUP BY c.guid, c.ref_user "
	"ORDER BY CASE WHEN c.ref_user = '-1' THEN 0 ELSE 1 END";
const char* const InsertSql =
	"INSERT OR REPLACE INTO content (guid, title, publisher_name, description, type, thumb_guid, created_date, show_main, has_360, "
	"ref_user, is_donated, has_version, is_resharable, ref_org, video_url, store_url, platform_type, is_offline, cloud_offline_enabled, "
	"expiration_date, category, shared_from_guid, shared_from_name, has_permission, status, lesson_guid, resource_updated_date) "
	"VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27)";
const char* const TagsSql = "DELETE FROM item_tags WHERE item_guid = ?1";
const char* const ListSql =
	"SELECT DISTINCT c.guid AS guid, c.title AS title, c.publisher_name AS publisher_name, c.description AS description, c.type AS type, "
	"c.thumb_guid AS thumb_guid, c.created_date AS created_date, c.is_donated AS is_donated, c.has_version AS has_version, "
	"c.is_resharable AS is_resharable, c.ref_org AS ref_org, c.video_url AS video_url, c.store_url AS store_url, "
	"c.platform_type AS platform_type, c.is_offline AS is_offline, c.cloud_offline_enabled AS cloud_offline_enabled, "
	"c.expiration_date AS expiration_date, c.category AS category, c.shared_from_guid AS shared_from_guid, "
	"c.shared_from_name AS shared_from_name, c.has_permission AS has_permission, c.status AS status, "
	"c.lesson_guid AS lesson_guid, c.resource_updated_date AS resource_updated_date, c.ref_user AS ref_user "
	"FROM content c LEFT JOIN item_tags t ON c.guid = t.item_guid WHERE (c.is_offline = 1 OR c.ref_user = '-1') "
	"AND (c.title LIKE ?1 ESCAPE '\\' OR t.item_tag LIKE ?1 ESCAPE '\\') AND c.ref_org = ?2 "
	"AND NOT (c.guid IN (SELECT guid FROM content GROUP BY guid HAVING count(*) > 1) AND c.ref_user <> ?3 AND c.category <> 'Store') "
	"GROUP BY c.guid, c.ref_user ORDER BY CASE WHEN (c.type & 2) <> 0 THEN 0 ELSE 1 END, upper(c.title) DESC";
// Which listing columns are numbers.
const bool NumberColumns[25] = {false, false, false, false, true, false, false, true, true, true, false, false, false,
	true, true, true, false, false, false, false, true, true, false, false, false};

std::string ColumnText(sqlite3_stmt* Statement, int Column)
{
	const unsigned char* Text = sqlite3_column_text(Statement, Column);
	return Text ? std::string(reinterpret_cast<const char*>(Text), size_t(sqlite3_column_bytes(Statement, Column))) : std::string();
}

template <typename FPause, typename FResume>
double PlainPass(FPause&& Pause, FResume&& Resume)
{
	{
		// The same layout: the manager makes the file, plain sqlite3 works on it.
		const std::string Folder = MakeFolder();
		{
			FVornicDatabaseManager Layout;
			Layout.InitWithDirectory(FString(UTF8_TO_TCHAR(Folder.c_str())));
			Layout.Close();
		}
		sqlite3* Db = nullptr;
		sqlite3_open((Folder + "/showroom.db").c_str(), &Db);
		sqlite3_exec(Db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; BEGIN IMMEDIATE; COMMIT;",
			nullptr, nullptr, nullptr);
		sqlite3_stmt* Begin = nullptr;
		sqlite3_stmt* Release = nullptr;
		sqlite3_stmt* User = nullptr;
		sqlite3_stmt* Offline = nullptr;
		sqlite3_stmt* Insert = nullptr;
		sqlite3_stmt* Tags = nullptr;
		sqlite3_stmt* List = nullptr;
		sqlite3_prepare_v2(Db, "SAVEPOINT vornic_sp_1", -1, &Begin, nullptr);
		sqlite3_prepare_v2(Db, "RELEASE SAVEPOINT vornic_sp_1", -1, &Release, nullptr);
		sqlite3_prepare_v2(Db, UserSql, -1, &User, nullptr);
		sqlite3_prepare_v2(Db, OfflineSql, -1, &Offline, nullptr);
		sqlite3_prepare_v2(Db, InsertSql, -1, &Insert, nullptr);
		sqlite3_prepare_v2(Db, TagsSql, -1, &Tags, nullptr);
		sqlite3_prepare_v2(Db, ListSql, -1, &List, nullptr);
		Resume();
		const double Start = ThreadSeconds();
		char Guid[32];
		char Title[32];
		std::string SignedIn;
		for (int Index = 0; Index < RowCount; ++Index)
		{
			std::snprintf(Guid, sizeof(Guid), "pkg-%05d", Index);
			std::snprintf(Title, sizeof(Title), "Package %d", Index);
			sqlite3_step(Begin);
			sqlite3_reset(Begin);
			while (sqlite3_step(User) == SQLITE_ROW)
			{
				SignedIn = ColumnText(User, 0);
			}
			sqlite3_reset(User);
			bool bOffline = false;
			sqlite3_bind_text(Offline, 1, Guid, -1, SQLITE_TRANSIENT);
			while (sqlite3_step(Offline) == SQLITE_ROW)
			{
				bOffline = sqlite3_column_int64(Offline, 0) > 0;
			}
			sqlite3_reset(Offline);
			// The values the manager writes for such a record.
			const char* Texts[27] = {Guid, Title, "", "", nullptr, "", "2024.01.01-00.00.00", nullptr, "", "-1", nullptr, nullptr, nullptr, "",
				"", "", nullptr, nullptr, nullptr, "", "Vornic", "", "", nullptr, nullptr, "", "2024.01.01-00.00.00"};
			const int64_t Numbers[27] = {0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, bOffline ? 1 : 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
			for (int Parameter = 0; Parameter < 27; ++Parameter)
			{
				if (Texts[Parameter])
				{
					sqlite3_bind_text(Insert, Parameter + 1, Texts[Parameter], -1, SQLITE_TRANSIENT);
				}
				else
				{
					sqlite3_bind_int64(Insert, Parameter + 1, Numbers[Parameter]);
				}
			}
			sqlite3_step(Insert);
			sqlite3_reset(Insert);
			sqlite3_bind_text(Tags, 1, Guid, -1, SQLITE_TRANSIENT);
			sqlite3_step(Tags);
			sqlite3_reset(Tags);
			sqlite3_step(Release);
			sqlite3_reset(Release);
		}
		while (sqlite3_step(User) == SQLITE_ROW)
		{
			SignedIn = ColumnText(User, 0);
		}
		sqlite3_reset(User);
		sqlite3_bind_text(List, 1, "%%", -1, SQLITE_STATIC);
		sqlite3_bind_text(List, 2, "", -1, SQLITE_STATIC);
		sqlite3_bind_text(List, 3, "-1", -1, SQLITE_STATIC);
		std::vector<FPlainRow> Rows;
		while (sqlite3_step(List) == SQLITE_ROW)
		{
			FPlainRow& Row = Rows.emplace_back();
			int Text = 0;
			int Number = 0;
			for (int Column = 0; Column < 25; ++Column)
			{
				if (NumberColumns[Column])
				{
					Row.Numbers[Number++] = sqlite3_column_int64(List, Column);
				}
				else
				{
					Row.Texts[Text++] = ColumnText(List, Column);
				}
			}
		}
		sqlite3_reset(List);
		benchmark::DoNotOptimize(Rows.data());
		const double End = ThreadSeconds();
		Pause();
		const bool bListed = Rows.size() == size_t(RowCount) && Rows[0].Texts[1] == FirstListedTitle && Rows[0].Texts[10] == "Vornic";
		for (sqlite3_stmt* Statement : {Begin, Release, User, Offline, Insert, Tags, List})
		{
			sqlite3_finalize(Statement);
		}
		sqlite3_close(Db);
		std::filesystem::remove_all(Folder);
		return bListed ? End - Start : -1.0;
	}
}

void ManagerInsertAndList(benchmark::State& State)
{
	for (auto _ : State)
	{
		State.PauseTiming();
		if (ManagerPass([&] { State.PauseTiming(); }, [&] { State.ResumeTiming(); }) < 0.0)
		{
			State.SkipWithError("the listing does not hold every added row");
		}
		State.ResumeTiming();
	}
	State.SetItemsProcessed(State.iterations() * RowCount);
}

void PlainSqliteInsertAndList(benchmark::State& State)
{
	for (auto _ : State)
	{
		State.PauseTiming();
		if (PlainPass([&] { State.PauseTiming(); }, [&] { State.ResumeTiming(); }) < 0.0)
		{
			State.SkipWithError("the listing does not hold every added row");
		}
		State.ResumeTiming();
	}
	State.SetItemsProcessed(State.iterations() * RowCount);
}

// Both passes one after the other in every iteration, timed by this thread's processor time, so that
// the machine's other load weighs on both alike: "manager_over_plain" is the ratio of their summed
// times, "median_manager_over_plain" the middle iteration's ratio.
void ManagerOverPlain(benchmark::State& State)
{
	BenchPairs::FTimeRatios Times;
	for (auto _ : State)
	{
		// The sides take turns going first, so that neither always follows the other's file work.
		const bool bManagerFirst = Times.Count() % 2 == 0;
		const double First = bManagerFirst ? ManagerPass([] {}, [] {}) : PlainPass([] {}, [] {});
		const double Second = bManagerFirst ? PlainPass([] {}, [] {}) : ManagerPass([] {}, [] {});
		const double Manager = bManagerFirst ? First : Second;
		const double Plain = bManagerFirst ? Second : First;
		if (Manager < 0.0 || Plain <= 0.0)
		{
			State.SkipWithError("the listing does not hold every added row");
			return;
		}
		Times.Add(Manager, Plain);
	}
	State.counters["manager_over_plain"] = Times.Ratio();
	State.counters["median_manager_over_plain"] = Times.MedianRatio();
}
} // namespace

BENCHMARK(ManagerInsertAndList)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PlainSqliteInsertAndList)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ManagerOverPlain)->Unit(benchmark::kMillisecond)->Iterations(24);
