// A listing answer of 10,000 items taken into the settings database the way the library retrieval
// task does it (the web-service client reads each item, the task stores its row, tags, thumbnail row
// and scene kind), beside parsing the same answer with the JSON reader and writing the same rows
// with plain sqlite3, one transaction per item. Goal: the task at most 1.5 times the plain path
// ("task_over_plain", the two paired in every iteration). All fail when the database does not end
// with every item.
#include "Managers/Tasks/VornicLibraryRetrievalTasks.h"
#include "Managers/VornicDatabaseManager.h"
#include "Package/VRPackageMetaData.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "../Common/PairedTimes.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <time.h>

namespace
{
constexpr int ItemCount = 10000;

std::string MakeFolder()
{
	// mkdtemp replaces the six X characters inside Pattern itself, so after success Pattern holds
	// the real path. A failure gives an empty string.
	std::string Pattern = (std::filesystem::temp_directory_path() / "vornic-bench-XXXXXX").string();
	return mkdtemp(Pattern.data()) ? Pattern : std::string();
}

using BenchPairs::ThreadSeconds;

// The user's own listing as the web service sends it.
const FString& Answer()
{
	static const FString Text = [] {
		FString Out = TEXT("{\"status\":true,\"data\":[");
		for (int Index = 0; Index < ItemCount; ++Index)
		{
			// The item number is in the guid, the title and the thumbnail name, so no two items
			// share a row key. Item 7 becomes pkg-00007 with the thumbnail file t-00007.png, and
			// every item but the first is preceded by a comma.
			Out += FString::Printf(TEXT("%s{\"guid\":\"pkg-%05d\",\"title\":\"Package %d\",\"description\":\"A package\",\"publisher\":\"Vornic\","
										"\"created_date\":\"2024-01-02 03:04:05\",\"content_type\":\"item\",\"thumbnail\":\"https://cdn.example/x/t-%05d.png\","
										"\"thumbnail_size\":1200,\"is_main\":1,\"has_360\":true,\"tags\":[\"a\",\"b\"]}"),
				Index ? TEXT(",") : TEXT(""), Index, Index, Index);
		}
		return Out + TEXT("]}");
	}();
	return Text;
}

int CountRows(const std::string& DbFile)
{
	sqlite3* Db = nullptr;
	// The count stays -1 when the file cannot be opened or the query fails, so a failure can never
	// match ItemCount.
	int Count = -1;
	if (sqlite3_open(DbFile.c_str(), &Db) == SQLITE_OK)
	{
		sqlite3_stmt* Statement = nullptr;
		if (sqlite3_prepare_v2(Db, "SELECT count(*) FROM content", -1, &Statement, nullptr) == SQLITE_OK && sqlite3_step(Statement) == SQLITE_ROW)
		{
			Count = sqlite3_column_int(Statement, 0);
		}
		// Finalizing a null statement does nothing, so this also holds when the prepare failed.
		sqlite3_finalize(Statement);
	}
	sqlite3_close(Db);
	return Count;
}

// Both passes call this inside their measured part, so the parsing counts for each. An answer that
// does not parse, or has no data array, gives an empty list, which the item counts of the passes
// then reject. The returned array shares ownership of its values, so they outlive Root.
TArray<TSharedPtr<FJsonValue>> ParseData()
{
	TSharedPtr<FJsonObject> Root;
	FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Answer()), Root);
	const TArray<TSharedPtr<FJsonValue>>* Data = nullptr;
	return Root.IsValid() && Root->TryGetArrayField(TEXT("data"), Data) ? *Data : TArray<TSharedPtr<FJsonValue>>();
}

// The task writes through the process's settings database, opened once in a folder of its own and
// emptied (outside the measured part) before each pass.
struct FTaskFolder
{
	std::string Path = MakeFolder();
	~FTaskFolder()
	{
		// The database is closed before its folder is removed, so that no open file is left in it.
		FVornicDatabaseManager::Get()->Close();
		std::filesystem::remove_all(Path);
	}
};

FVornicDatabaseManager* TaskDatabase()
{
	// The database first, so that the folder goes before it at exit.
	FVornicDatabaseManager* Db = FVornicDatabaseManager::Get();
	static const FTaskFolder Folder;
	Db->InitWithDirectory(FString(UTF8_TO_TCHAR(Folder.Path.c_str())));
	return Db;
}

// Returns the thread seconds of the measured part, or -1 when an item is missing. The caller
// enters with the benchmark clock stopped; Resume and Pause enclose only the measured part, so the
// clock is stopped again on return and the checks cost nothing.
template <typename FPause, typename FResume>
double TaskPass(FPause&& Pause, FResume&& Resume)
{
	FVornicDatabaseManager* Db = TaskDatabase();
	// Rows left by the pass before would satisfy the row count below even if this pass stored
	// nothing, so the tables are emptied first, while the clock is still stopped.
	Db->Execute(TEXT("DELETE FROM content; DELETE FROM item_tags; DELETE FROM thumb;"));
	Resume();
	const double Start = ThreadSeconds();
	const TArray<TSharedPtr<FModelsRetrievedItem>> Items = FVornicRestManager::Get().ProcessContentItems(ParseData(), FString(), EModelCategory::eUSER);
	FVornicRetrieveUserModelsTask Task(nullptr, EModelCategory::eUSER, nullptr);
	// The success handler is called directly with the items, so the measured part is the reading
	// of the items and their storing.
	Task.OnGetContentSuccess(Items, EModelCategory::eUSER);
	const double End = ThreadSeconds();
	Pause();
	TArray<TSharedPtr<FVRPackageMetaData>> Rows;
	Db->GetAllVRPackages(Rows, ESearchType::eAll, false, EOrderType::eTitleDescending, FString(), FString());
	// Three separate checks: the client read every item, the task reports success, and the
	// database gives every row back. The negative result tells the callers to skip.
	const bool bAll = Items.Num() == ItemCount && Task.WasSuccessful() && Rows.Num() == ItemCount;
	if (!bAll)
	{
		std::fprintf(stderr, "task pass: %d items, %d rows, success %d\n", Items.Num(), Rows.Num(), Task.WasSuccessful() ? 1 : 0);
	}
	return bAll ? End - Start : -1.0;
}

// The parameter numbers follow the column order, and the binds in PlainPass rely on it: ?6 is
// thumb_guid, ?8 show_main, ?10 ref_user, ?21 category and ?25 status. A column added in the
// middle shifts the binds after it.
const char* const InsertSql =
	"INSERT OR REPLACE INTO content (guid, title, publisher_name, description, type, thumb_guid, created_date, show_main, has_360, "
	"ref_user, is_donated, has_version, is_resharable, ref_org, video_url, store_url, platform_type, is_offline, cloud_offline_enabled, "
	"expiration_date, category, shared_from_guid, shared_from_name, has_permission, status, lesson_guid, resource_updated_date) "
	"VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27)";

std::string Utf8(const FString& Text)
{
	// The converted text lives only until the end of this expression, so it is copied into a
	// string that the caller can keep.
	return std::string(TCHAR_TO_UTF8(*Text));
}

// Keeps the same contract as TaskPass for its clock callbacks and its result, but works in a new
// folder each time, so there are no old rows to delete.
template <typename FPause, typename FResume>
double PlainPass(FPause&& Pause, FResume&& Resume)
{
	const std::string Folder = MakeFolder();
	{
		// The same layout: the manager makes the file, plain sqlite3 works on it.
		FVornicDatabaseManager Layout;
		Layout.InitWithDirectory(FString(UTF8_TO_TCHAR(Folder.c_str())));
		// The manager has to let go of the file before the connection below asks for it in
		// exclusive mode.
		Layout.Close();
	}
	sqlite3* Db = nullptr;
	sqlite3_open((Folder + "/showroom.db").c_str(), &Db);
	// With WAL and synchronous=NORMAL a commit does not wait for a disk sync. The empty immediate
	// transaction takes the lock now, and exclusive mode keeps it, so the locking is not part of
	// the measured time.
	sqlite3_exec(Db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; BEGIN IMMEDIATE; COMMIT;", nullptr, nullptr,
		nullptr);
	sqlite3_stmt* Begin = nullptr;
	sqlite3_stmt* Release = nullptr;
	sqlite3_stmt* Insert = nullptr;
	sqlite3_stmt* TagsGone = nullptr;
	sqlite3_stmt* Tag = nullptr;
	sqlite3_stmt* Thumb = nullptr;
	sqlite3_stmt* Kind = nullptr;
	// Outside a transaction a SAVEPOINT starts one, and releasing that outermost savepoint commits
	// it. All seven statements are prepared once, before the clock runs, and reused for each item.
	sqlite3_prepare_v2(Db, "SAVEPOINT vornic_sp_1", -1, &Begin, nullptr);
	sqlite3_prepare_v2(Db, "RELEASE SAVEPOINT vornic_sp_1", -1, &Release, nullptr);
	sqlite3_prepare_v2(Db, InsertSql, -1, &Insert, nullptr);
	sqlite3_prepare_v2(Db, "DELETE FROM item_tags WHERE item_guid = ?1", -1, &TagsGone, nullptr);
	sqlite3_prepare_v2(Db, "INSERT INTO item_tags (item_guid, item_tag) VALUES (?1, ?2)", -1, &Tag, nullptr);
	sqlite3_prepare_v2(Db, "INSERT OR REPLACE INTO thumb (guid, type, url, thumb_size) VALUES (?1, ?2, ?3, ?4)", -1, &Thumb, nullptr);
	sqlite3_prepare_v2(Db, "UPDATE content SET has_360 = ?2 WHERE guid = ?1", -1, &Kind, nullptr);
	Resume();
	const double Start = ThreadSeconds();
	int Stored = 0;
	for (const TSharedPtr<FJsonValue>& Value : ParseData())
	{
		const TSharedPtr<FJsonObject> Item = Value->AsObject();
		const std::string Guid = Utf8(Item->GetStringField(TEXT("guid")));
		const std::string ThumbUrl = Utf8(Item->GetStringField(TEXT("thumbnail")));
		// A thumbnail address ending in /t-00007.png gives the file t-00007.png and the id
		// t-00007. Without a slash find_last_of returns npos, npos + 1 is 0 and the whole text is
		// kept; without a dot the whole file name is the id.
		const std::string ThumbFile = ThumbUrl.substr(ThumbUrl.find_last_of('/') + 1);
		const std::string ThumbId = ThumbFile.substr(0, ThumbFile.find_last_of('.'));
		const std::string Texts[] = {Guid, Utf8(Item->GetStringField(TEXT("title"))), Utf8(Item->GetStringField(TEXT("publisher"))),
			Utf8(Item->GetStringField(TEXT("description"))), ThumbId, Utf8(Item->GetStringField(TEXT("created_date")))};
		sqlite3_step(Begin);
		// A statement has to be reset after its step before it can be bound or run again.
		sqlite3_reset(Begin);
		// Bindings survive a reset, so all 27 are set to null first. Columns not bound below are
		// then stored as null instead of keeping a value from an earlier item.
		for (int Parameter = 1; Parameter <= 27; ++Parameter)
		{
			sqlite3_bind_null(Insert, Parameter);
		}
		// SQLITE_TRANSIENT makes sqlite copy the text, since these strings belong to this pass of
		// the loop. The literals below use SQLITE_STATIC and are not copied.
		sqlite3_bind_text(Insert, 1, Texts[0].c_str(), -1, SQLITE_TRANSIENT);
		sqlite3_bind_text(Insert, 2, Texts[1].c_str(), -1, SQLITE_TRANSIENT);
		sqlite3_bind_text(Insert, 3, Texts[2].c_str(), -1, SQLITE_TRANSIENT);
		sqlite3_bind_text(Insert, 4, Texts[3].c_str(), -1, SQLITE_TRANSIENT);
		sqlite3_bind_int64(Insert, 5, 2);
		sqlite3_bind_text(Insert, 6, Texts[4].c_str(), -1, SQLITE_TRANSIENT);
		sqlite3_bind_text(Insert, 7, Texts[5].c_str(), -1, SQLITE_TRANSIENT);
		sqlite3_bind_int64(Insert, 8, Item->GetIntegerField(TEXT("is_main")));
		sqlite3_bind_text(Insert, 10, "-1", -1, SQLITE_STATIC);
		sqlite3_bind_text(Insert, 21, "User", -1, SQLITE_STATIC);
		sqlite3_bind_int64(Insert, 25, 2);
		sqlite3_step(Insert);
		sqlite3_reset(Insert);
		// Old tags of the guid go first, so storing an item twice would not double them.
		sqlite3_bind_text(TagsGone, 1, Guid.c_str(), -1, SQLITE_TRANSIENT);
		sqlite3_step(TagsGone);
		sqlite3_reset(TagsGone);
		for (const TSharedPtr<FJsonValue>& TagValue : Item->GetArrayField(TEXT("tags")))
		{
			const std::string TagText = Utf8(TagValue->AsString());
			sqlite3_bind_text(Tag, 1, Guid.c_str(), -1, SQLITE_TRANSIENT);
			sqlite3_bind_text(Tag, 2, TagText.c_str(), -1, SQLITE_TRANSIENT);
			sqlite3_step(Tag);
			sqlite3_reset(Tag);
		}
		// This commits the content row together with its tags. The thumbnail row and the has_360
		// update below run outside the savepoint, and each commits on its own.
		sqlite3_step(Release);
		sqlite3_reset(Release);
		// The key is the id stored in the content row's thumb_guid, which ties the two rows
		// together.
		sqlite3_bind_text(Thumb, 1, ThumbId.c_str(), -1, SQLITE_TRANSIENT);
		sqlite3_bind_text(Thumb, 2, "png", -1, SQLITE_STATIC);
		sqlite3_bind_text(Thumb, 3, ThumbUrl.c_str(), -1, SQLITE_TRANSIENT);
		sqlite3_bind_int64(Thumb, 4, Item->GetIntegerField(TEXT("thumbnail_size")));
		sqlite3_step(Thumb);
		sqlite3_reset(Thumb);
		// The insert left has_360 null. The update finds its row by guid, so it has to come after
		// the insert.
		sqlite3_bind_text(Kind, 1, Guid.c_str(), -1, SQLITE_TRANSIENT);
		sqlite3_bind_text(Kind, 2, "360sim", -1, SQLITE_STATIC);
		sqlite3_step(Kind);
		sqlite3_reset(Kind);
		++Stored;
	}
	const double End = ThreadSeconds();
	Pause();
	// sqlite3_close refuses while a statement is still open, and the connection would keep its
	// exclusive lock, so CountRows could not read the file.
	for (sqlite3_stmt* Statement : {Begin, Release, Insert, TagsGone, Tag, Thumb, Kind})
	{
		sqlite3_finalize(Statement);
	}
	sqlite3_close(Db);
	// Stored counts the items passed through the loop; the rows are counted again from the file
	// through a new connection.
	const int Rows = CountRows(Folder + "/showroom.db");
	const bool bAll = Stored == ItemCount && Rows == ItemCount;
	if (!bAll)
	{
		std::fprintf(stderr, "plain pass: %d stored, %d rows\n", Stored, Rows);
	}
	std::filesystem::remove_all(Folder);
	return bAll ? End - Start : -1.0;
}

void RetrievedItemsIntoRows(benchmark::State& State)
{
	for (auto _ : State)
	{
		// The clock goes stop, start, stop, start: stopped here, started and stopped by the pass
		// around its measured part, and started below, because the loop expects a running clock at
		// its end.
		State.PauseTiming();
		if (TaskPass([&] { State.PauseTiming(); }, [&] { State.ResumeTiming(); }) < 0.0)
		{
			State.SkipWithError("the database does not hold every item");
			break;
		}
		State.ResumeTiming();
	}
	State.SetItemsProcessed(State.iterations() * ItemCount);
}

void JsonAndSqliteAlone(benchmark::State& State)
{
	for (auto _ : State)
	{
		State.PauseTiming();
		if (PlainPass([&] { State.PauseTiming(); }, [&] { State.ResumeTiming(); }) < 0.0)
		{
			State.SkipWithError("the database does not hold every item");
			break;
		}
		State.ResumeTiming();
	}
	State.SetItemsProcessed(State.iterations() * ItemCount);
}

// The task and the plain path one after the other in every iteration, so that the machine's other
// load weighs on both alike: "task_over_plain" is the ratio of their summed thread times.
void TaskOverPlain(benchmark::State& State)
{
	double TaskSeconds = 0.0;
	double PlainSeconds = 0.0;
	for (auto _ : State)
	{
		State.PauseTiming();
		// The empty callbacks leave the clock stopped through both passes. The result of this
		// benchmark is in the counters, not in its reported time.
		const double Task = TaskPass([] {}, [] {});
		const double Plain = PlainPass([] {}, [] {});
		State.ResumeTiming();
		if (Task < 0.0 || Plain < 0.0)
		{
			State.SkipWithError("the database does not hold every item");
			return;
		}
		TaskSeconds += Task;
		PlainSeconds += Plain;
	}
	const double Runs = static_cast<double>(State.iterations());
	State.counters["task_ms"] = TaskSeconds / Runs * 1e3;
	State.counters["plain_ms"] = PlainSeconds / Runs * 1e3;
	// Dividing the sums lets longer passes weigh more than averaging the ratios would: 300 and 500
	// ms over 200 and 400 ms give 800 / 600 = 1.33, while the mean of 1.5 and 1.25 is 1.375.
	State.counters["task_over_plain"] = PlainSeconds > 0.0 ? TaskSeconds / PlainSeconds : 0.0;
}
}

BENCHMARK(RetrievedItemsIntoRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(JsonAndSqliteAlone)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TaskOverPlain)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK_MAIN();
