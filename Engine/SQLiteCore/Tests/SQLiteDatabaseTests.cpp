/*
 * Runs the connection and its prepared statements against real SQLite files, and asserts return
 * values, read-back data and error texts. The fixture gives its tests a fresh temporary folder, in
 * which they open a database, create tables with Execute, then bind, step and read through
 * statements. Bindings count from 1 and columns from 0, and a statement that has returned a row is
 * reset before it is bound again. Later tests put two connections, or several threads on one
 * connection, against each other to check locking. The last test loads the module by name.
 */
#include "SQLiteDatabase.h"

#include "Containers/StringConv.h"
#include "Modules/ModuleManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace
{
	using ERow = ESQLitePreparedStatementExecuteRowResult;
	using EStep = ESQLitePreparedStatementStepResult;

	// Makes engine strings printable in gtest messages. The converter is a temporary whose buffer
	// dies with the return statement, so the text is copied into the std::string first.
	std::string Utf8(const FString& Text)
	{
		return FTCHARToUTF8(*Text).Get();
	}

	FString ToFString(const std::filesystem::path& Path)
	{
		return FString(Path.string().c_str());
	}

	// Fixture that owns one folder per test. gtest builds a new fixture object for each test, so
	// database files don't carry over from one test to the next.
	class SQLiteDatabaseTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			std::random_device Random;
			// The random number keeps test processes running at the same time out of each other's
			// files, which matters most for the locking tests.
			Folder = std::filesystem::temp_directory_path() / ("sqlitecore-" + std::to_string(Random()));
			std::filesystem::create_directories(Folder);
		}
		void TearDown() override
		{
			// The error_code overload reports a failed removal here instead of throwing, so a
			// leftover file can't fail a test that passed. Local connections of the test body are
			// already destroyed at this point.
			std::error_code Error;
			std::filesystem::remove_all(Folder, Error);
		}
		FString PathOf(const char* Name) const { return ToFString(Folder / Name); }

		std::filesystem::path Folder;
	};
}

TEST_F(SQLiteDatabaseTest, OpenModes)
{
	const FString Missing = PathOf("missing.db");
	FSQLiteDatabase Db;
	// The same object is used for both failing opens and for the successful one below, so a failed
	// Open has to leave it closed and reusable.
	EXPECT_FALSE(Db.Open(*Missing, ESQLiteDatabaseOpenMode::ReadOnly));
	EXPECT_FALSE(Db.GetLastError().IsEmpty());
	EXPECT_FALSE(Db.Open(*Missing, ESQLiteDatabaseOpenMode::ReadWrite));
	EXPECT_FALSE(Db.IsValid());
	// A plain sqlite3 open may create an empty file, so the refusal alone isn't enough: the disk
	// must be unchanged as well.
	EXPECT_FALSE(std::filesystem::exists(Folder / "missing.db"));

	// Create mode makes the missing folders too.
	const FString Nested = PathOf("a/b/new.db");
	ASSERT_TRUE(Db.Open(*Nested));
	EXPECT_TRUE(Db.IsValid());
	// The name is compared with the absolute path, so it stays meaningful if the working directory
	// changes later.
	EXPECT_EQ(Db.GetFilename(), FString(std::filesystem::absolute(Folder / "a/b/new.db").string().c_str()));
	EXPECT_FALSE(Db.Open(*Nested)) << "an open connection cannot be opened again";
	EXPECT_TRUE(Db.Execute(TEXT("CREATE TABLE t(x INTEGER); INSERT INTO t VALUES (1);")));
	EXPECT_TRUE(Db.Close());
	EXPECT_FALSE(Db.IsValid());
	EXPECT_TRUE(Db.GetFilename().IsEmpty());
	// Using a closed connection is an ordinary failure that returns false.
	EXPECT_FALSE(Db.Execute(TEXT("SELECT 1")));

	ASSERT_TRUE(Db.Open(*Nested, ESQLiteDatabaseOpenMode::ReadOnly));
	// With a row callback Execute returns a row count instead of a bool. The 1 also shows that the
	// row inserted before Close reached the file.
	EXPECT_EQ(Db.Execute(TEXT("SELECT x FROM t"), [](const FSQLitePreparedStatement&) { return ERow::Continue; }), 1);
	EXPECT_FALSE(Db.Execute(TEXT("INSERT INTO t VALUES (2)")));
	EXPECT_TRUE(Db.Close());

	// Counterpart to the read-only case: the same insert succeeds here, so the refusal above came
	// from the open mode and not from the SQL.
	ASSERT_TRUE(Db.Open(*Nested, ESQLiteDatabaseOpenMode::ReadWrite));
	EXPECT_TRUE(Db.Execute(TEXT("INSERT INTO t VALUES (2)")));
}

// Pins down what Execute returns with a callback: the number of rows handed over, or INDEX_NONE on
// failure, which keeps an error apart from an empty result of 0.
TEST_F(SQLiteDatabaseTest, ExecuteWithRowsCountsStopsAndFails)
{
	FSQLiteDatabase Db;
	ASSERT_TRUE(Db.Open(*PathOf("rows.db")));
	// The separators vary on purpose: a newline, a space, nothing at all, and no semicolon at the
	// end. The script runner has to find four statements regardless.
	ASSERT_TRUE(Db.Execute(TEXT("CREATE TABLE t(x INTEGER);\nINSERT INTO t VALUES (1); INSERT INTO t VALUES (2);INSERT INTO t VALUES (3)")));

	int64 Sum = 0;
	EXPECT_EQ(Db.Execute(TEXT("SELECT x FROM t ORDER BY x"), [&](const FSQLitePreparedStatement& Row)
	{
		int64 X = 0;
		EXPECT_TRUE(Row.GetColumnValueByName(TEXT("x"), X));
		Sum += X;
		return ERow::Continue;
	}), 3);
	EXPECT_EQ(Sum, 6);
	// The row on which the callback asks to stop is counted too, hence 1 out of three rows and not
	// 0.
	EXPECT_EQ(Db.Execute(TEXT("SELECT x FROM t"), [](const FSQLitePreparedStatement&) { return ERow::Stop; }), 1);
	EXPECT_EQ(Db.Execute(TEXT("SELECT x FROM t"), [](const FSQLitePreparedStatement&) { return ERow::Error; }), INDEX_NONE);
	EXPECT_EQ(Db.Execute(TEXT("SELECT x FROM t WHERE x > 5"), [](const FSQLitePreparedStatement&) { return ERow::Continue; }), 0);
	EXPECT_EQ(Db.Execute(TEXT("SELECT nope FROM t"), [](const FSQLitePreparedStatement&) { return ERow::Continue; }), INDEX_NONE);
	EXPECT_TRUE(Db.GetLastError().Contains(TEXT("nope")));
	// One bad statement makes the whole script report failure, even though the insert before it is
	// valid.
	EXPECT_FALSE(Db.Execute(TEXT("INSERT INTO t VALUES (4); BOGUS;")));
}

// Sends one value of each supported kind through a binding, the file and a column read. The values
// sit at the edges where a careless conversion would lose something.
TEST_F(SQLiteDatabaseTest, EveryValueKindRoundTrips)
{
	FSQLiteDatabase Db;
	ASSERT_TRUE(Db.Open(*PathOf("values.db")));
	// The columns have no declared type, so SQLite applies no affinity conversion and keeps the
	// storage class that the binding chose. The type checks further down depend on this.
	ASSERT_TRUE(Db.Execute(TEXT("CREATE TABLE v(i32, i64, u32, u64, f, d, b, s, c, n, tx, bl, eb, g, dt, nu)")));

	// Mixes two-byte and three-byte UTF-8 characters with one beyond U+FFFF, which takes a
	// surrogate pair in UTF-16.
	const FString Unicode = FString(TEXT("Gr\u00fc\u00dfe \U0001F600 \u65e5\u672c"));
	const FGuid Guid(0x01234567u, 0x89abcdefu, 0xfedcba98u, 0x76543210u);
	const FDateTime When(2025, 3, 1, 12, 0, 0);
	// Starts with a zero and has another inside, so code that looked for a terminator instead of
	// using the length would store nothing.
	const TArray<uint8> Blob = {0, 1, 0, 255, 7};

	// SQLite numbers a new named parameter one above the highest so far. After ?7, :s becomes 8
	// and :nu becomes 16, which makes 17 the first invalid index below.
	FSQLitePreparedStatement Insert = Db.PrepareStatement(
		TEXT("INSERT INTO v VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, :s, :c, :n, :tx, :bl, :eb, :g, :dt, :nu)"));
	ASSERT_TRUE(Insert.IsValid()) << Utf8(Db.GetLastError());
	EXPECT_TRUE(Insert.SetBindingValueByIndex(1, int32(-2147483647 - 1)));
	// This is -(2^53 + 1), which a double can't represent, so a detour through floating point
	// would change it.
	EXPECT_TRUE(Insert.SetBindingValueByIndex(2, int64(-9007199254740993LL)));
	EXPECT_TRUE(Insert.SetBindingValueByIndex(3, uint32(4294967295u)));
	// SQLite integers are signed 64-bit and this is above their maximum. It comes back intact only
	// if reading reverses the conversion done when binding.
	EXPECT_TRUE(Insert.SetBindingValueByIndex(4, uint64(18446744073709551615ull)));
	EXPECT_TRUE(Insert.SetBindingValueByIndex(5, 0.1f));
	EXPECT_TRUE(Insert.SetBindingValueByIndex(6, 0.1));
	EXPECT_TRUE(Insert.SetBindingValueByIndex(7, true));
	EXPECT_TRUE(Insert.SetBindingValueByName(TEXT(":s"), Unicode));
	EXPECT_TRUE(Insert.SetBindingValueByName(TEXT(":c"), TEXT("plain")));
	EXPECT_TRUE(Insert.SetBindingValueByName(TEXT(":n"), FName(TEXT("SomeName"))));
	EXPECT_TRUE(Insert.SetBindingValueByName(TEXT(":tx"), FText::FromString(TEXT("text"))));
	EXPECT_TRUE(Insert.SetBindingValueByName(TEXT(":bl"), TArrayView<const uint8>(Blob)));
	// An empty blob must stay distinct from null; the type check on "eb" below expects Blob.
	EXPECT_TRUE(Insert.SetBindingValueByName(TEXT(":eb"), TArrayView<const uint8>()));
	EXPECT_TRUE(Insert.SetBindingValueByName(TEXT(":g"), Guid));
	EXPECT_TRUE(Insert.SetBindingValueByName(TEXT(":dt"), When));
	EXPECT_TRUE(Insert.SetBindingValueByName(TEXT(":nu")));
	// A refused binding leaves the earlier ones alone, as the Execute that follows still succeeds.
	EXPECT_FALSE(Insert.SetBindingValueByName(TEXT(":unknown"), 1));
	EXPECT_FALSE(Insert.SetBindingValueByIndex(17, 1)) << "index past the last parameter";
	EXPECT_TRUE(Insert.Execute()) << Utf8(Insert.GetLastError());
	EXPECT_EQ(Db.GetChanges(), 1);

	FSQLitePreparedStatement Select = Db.PrepareStatement(TEXT("SELECT * FROM v"));
	ASSERT_TRUE(Select.IsValid());
	int32 I32 = 0;
	EXPECT_FALSE(Select.GetColumnValueByIndex(0, I32)) << "no row before the first step";
	ASSERT_EQ(Select.Step(), EStep::Row);

	int64 I64 = 0;
	uint32 U32 = 0;
	uint64 U64 = 0;
	float F = 0;
	double D = 0;
	bool B = false;
	FString S, C;
	FName N;
	FText Tx;
	// Eb starts with one element, so finding it empty later proves that the read cleared it.
	TArray<uint8> Bl, Eb = {9};
	FGuid G;
	FDateTime Dt;
	EXPECT_TRUE(Select.GetColumnValueByIndex(0, I32));
	EXPECT_EQ(I32, -2147483647 - 1);
	EXPECT_TRUE(Select.GetColumnValueByIndex(1, I64));
	EXPECT_EQ(I64, -9007199254740993LL);
	EXPECT_TRUE(Select.GetColumnValueByIndex(2, U32));
	EXPECT_EQ(U32, 4294967295u);
	EXPECT_TRUE(Select.GetColumnValueByIndex(3, U64));
	EXPECT_EQ(U64, 18446744073709551615ull);
	EXPECT_TRUE(Select.GetColumnValueByIndex(4, F));
	EXPECT_EQ(F, 0.1f);
	EXPECT_TRUE(Select.GetColumnValueByIndex(5, D));
	EXPECT_EQ(D, 0.1);
	EXPECT_TRUE(Select.GetColumnValueByIndex(6, B));
	EXPECT_TRUE(B);
	EXPECT_TRUE(Select.GetColumnValueByName(TEXT("s"), S));
	EXPECT_EQ(S, Unicode);
	EXPECT_TRUE(Select.GetColumnValueByName(TEXT("C"), C)) << "column names ignore case";
	EXPECT_EQ(C, FString(TEXT("plain")));
	EXPECT_TRUE(Select.GetColumnValueByName(TEXT("n"), N));
	EXPECT_EQ(N, FName(TEXT("SomeName")));
	EXPECT_TRUE(Select.GetColumnValueByName(TEXT("tx"), Tx));
	EXPECT_EQ(Tx.ToString(), FString(TEXT("text")));
	EXPECT_TRUE(Select.GetColumnValueByName(TEXT("bl"), Bl));
	EXPECT_EQ(Bl, Blob);
	EXPECT_TRUE(Select.GetColumnValueByName(TEXT("eb"), Eb));
	EXPECT_EQ(Eb.Num(), 0);
	EXPECT_TRUE(Select.GetColumnValueByName(TEXT("g"), G));
	EXPECT_EQ(G, Guid);
	EXPECT_TRUE(Select.GetColumnValueByName(TEXT("dt"), Dt));
	EXPECT_EQ(Dt, When);

	const struct { const TCHAR* Column; ESQLiteColumnType Type; } Types[] = {
		{TEXT("i32"), ESQLiteColumnType::Integer}, {TEXT("d"), ESQLiteColumnType::Float},
		{TEXT("s"), ESQLiteColumnType::String}, {TEXT("bl"), ESQLiteColumnType::Blob},
		{TEXT("eb"), ESQLiteColumnType::Blob}, {TEXT("nu"), ESQLiteColumnType::Null}};
	for (const auto& Case : Types)
	{
		ESQLiteColumnType Type = ESQLiteColumnType::Null;
		EXPECT_TRUE(Select.GetColumnTypeByName(Case.Column, Type));
		EXPECT_EQ(Type, Case.Type) << FTCHARToUTF8(Case.Column).Get();
	}
	// Null reads as zero and empty text.
	FString NullText = TEXT("x");
	int32 NullInt = 5;
	EXPECT_TRUE(Select.GetColumnValueByName(TEXT("nu"), NullText));
	EXPECT_TRUE(NullText.IsEmpty());
	EXPECT_TRUE(Select.GetColumnValueByName(TEXT("nu"), NullInt));
	EXPECT_EQ(NullInt, 0);
	// Columns are zero-based: with 16 of them, 15 is the last valid index and 16 is one past it.
	EXPECT_FALSE(Select.GetColumnValueByIndex(16, NullInt));
	EXPECT_FALSE(Select.GetColumnValueByIndex(-1, NullInt));
	EXPECT_FALSE(Select.GetColumnValueByName(TEXT("absent"), NullInt));
	EXPECT_EQ(Select.GetColumnIndexByName(TEXT("absent")), INDEX_NONE);
	EXPECT_EQ(Select.GetColumnNames().Num(), 16);
	// Index 7 is "s" although :s was parameter 8, because parameters start at 1.
	EXPECT_EQ(Select.GetColumnNames()[7], FString(TEXT("s")));
	EXPECT_EQ(Select.Step(), EStep::Done);

	// Texts of every length around the short ones narrowed in place, plain and with a character
	// beyond ASCII at their end, are stored as their UTF-8.
	FSQLitePreparedStatement Echo = Db.PrepareStatement(TEXT("SELECT ?1, length(CAST(?1 AS BLOB))"));
	for (const int32 Length : {1, 127, 128, 129, 400})
	{
		for (const FString& Last : {FString(TEXT("z")), FString(TEXT("\u00e9"))})
		{
			// Length counts the last character too, so Length 1 is just that character with no run
			// of 'a' before it.
			const FString Text = FString::ChrN(Length - 1, TEXT('a')) + Last;
			ASSERT_TRUE(Echo.SetBindingValueByIndex(1, Text));
			ASSERT_EQ(Echo.Step(), EStep::Row);
			FString Read;
			int64 Bytes = 0;
			EXPECT_TRUE(Echo.GetColumnValueByIndex(0, Read));
			EXPECT_TRUE(Echo.GetColumnValueByIndex(1, Bytes));
			EXPECT_EQ(Read, Text) << Length;
			// U+00E9 takes two bytes in UTF-8. For Length 128 that gives 127 + 2 = 129 bytes,
			// against 128 with 'z'.
			EXPECT_EQ(Bytes, Length + (Last == TEXT("z") ? 0 : 1)) << Length;
			// SQLite refuses new bindings while a statement is in the middle of its rows, so
			// without this the next bind would fail.
			Echo.Reset();
		}
	}
}

TEST_F(SQLiteDatabaseTest, QuotesAndWildcardsAreDataNotSql)
{
	FSQLiteDatabase Db;
	ASSERT_TRUE(Db.Open(*PathOf("search.db")));
	ASSERT_TRUE(Db.Execute(TEXT("CREATE TABLE item(title TEXT)")));
	const TCHAR* Titles[] = {TEXT("O'Brien's 100% cotton"), TEXT("O'Brien"), TEXT("1000 cotton"), TEXT("x'); DROP TABLE item; --")};
	FSQLitePreparedStatement Insert(Db, TEXT("INSERT INTO item(title) VALUES (?)"), ESQLitePreparedStatementFlags::Persistent);
	for (const TCHAR* Title : Titles)
	{
		// Resetting at the top of the loop covers both cases: a fresh statement accepts it, and a
		// statement that has run needs it before it can be bound again.
		ASSERT_TRUE(Insert.Reset());
		ASSERT_TRUE(Insert.SetBindingValueByIndex(1, Title));
		ASSERT_TRUE(Insert.Execute());
	}

	// The search term escapes LIKE's wildcards; the quote needs nothing because it is bound.
	auto Search = [&](const FString& Term)
	{
		// The backslash is replaced first. Done last, it would double the backslashes just put
		// before % and _, and the wildcards would work again. For example, 0% becomes 0\% and the
		// full pattern %0\%%.
		FString Escaped = Term.Replace(TEXT("\\"), TEXT("\\\\")).Replace(TEXT("%"), TEXT("\\%")).Replace(TEXT("_"), TEXT("\\_"));
		FSQLitePreparedStatement Query(Db, TEXT("SELECT title FROM item WHERE title LIKE ?1 ESCAPE '\\' ORDER BY title"));
		EXPECT_TRUE(Query.SetBindingValueByIndex(1, FString(TEXT("%")) + Escaped + TEXT("%")));
		TArray<FString> Found;
		Query.Execute([&](const FSQLitePreparedStatement& Row)
		{
			FString Title;
			Row.GetColumnValueByIndex(0, Title);
			Found.Add(Title);
			return ERow::Continue;
		});
		return Found;
	};
	// Unescaped, the term would also find "1000 cotton", since % would match whatever follows the
	// 0.
	EXPECT_EQ(Search(TEXT("0%")), TArray<FString>({TEXT("O'Brien's 100% cotton")}));
	EXPECT_EQ(Search(TEXT("O'Brien")).Num(), 2);
	EXPECT_EQ(Search(TEXT("'); DROP")).Num(), 1);
	// No title contains an underscore. As a wildcard it would have matched all four.
	EXPECT_EQ(Search(TEXT("_")).Num(), 0);
	// Four rows left means that the title containing DROP TABLE was stored as text and not run.
	EXPECT_EQ(Db.Execute(TEXT("SELECT * FROM item"), [](const FSQLitePreparedStatement&) { return ERow::Continue; }), 4);
}

TEST_F(SQLiteDatabaseTest, StatementLifecycle)
{
	FSQLiteDatabase Db;
	ASSERT_TRUE(Db.Open(*PathOf("life.db")));
	ASSERT_TRUE(Db.Execute(TEXT("CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, v)")));

	// One statement per prepared statement; a second one is refused, not silently dropped.
	EXPECT_FALSE(Db.PrepareStatement(TEXT("INSERT INTO t(v) VALUES (1); DROP TABLE t")).IsValid());
	// Text after the first statement is accepted when it holds nothing to run, such as white space
	// or a comment.
	EXPECT_TRUE(Db.PrepareStatement(TEXT("INSERT INTO t(v) VALUES (1);  -- trailing comment\n")).IsValid());
	EXPECT_FALSE(Db.PrepareStatement(TEXT("")).IsValid());
	EXPECT_FALSE(Db.PrepareStatement(TEXT("SELEC 1")).IsValid());

	FSQLitePreparedStatement Insert = Db.PrepareStatement(TEXT("INSERT INTO t(v) VALUES (?)"));
	ASSERT_TRUE(Insert.IsValid());
	EXPECT_TRUE(Insert.SetBindingValueByIndex(1, 10));
	EXPECT_TRUE(Insert.Execute());
	EXPECT_EQ(Db.GetLastInsertRowId(), 1);
	// Bindings survive a reset; ClearBindings sets them back to null.
	EXPECT_TRUE(Insert.Reset());
	// Runs with the value 10 still bound, so the table has two tens before the null row is added.
	EXPECT_TRUE(Insert.Execute());
	EXPECT_EQ(Db.GetLastInsertRowId(), 2);
	EXPECT_TRUE(Insert.Reset());
	EXPECT_TRUE(Insert.ClearBindings());
	EXPECT_TRUE(Insert.Execute());
	EXPECT_EQ(Db.GetLastInsertRowId(), 3);

	int64 NullCount = 0, TenCount = 0;
	Db.Execute(TEXT("SELECT v FROM t"), [&](const FSQLitePreparedStatement& Row)
	{
		ESQLiteColumnType Type;
		Row.GetColumnType(0, Type);
		(Type == ESQLiteColumnType::Null ? NullCount : TenCount)++;
		return ERow::Continue;
	});
	EXPECT_EQ(NullCount, 1);
	EXPECT_EQ(TenCount, 2);

	EXPECT_TRUE(Db.Execute(TEXT("UPDATE t SET v = 5 WHERE v IS NOT NULL")));
	EXPECT_EQ(Db.GetChanges(), 2);

	EXPECT_TRUE(Insert.Destroy());
	EXPECT_FALSE(Insert.IsValid());
	// A destroyed statement answers with Error or false, so callers can test the result without
	// checking IsValid first.
	EXPECT_EQ(Insert.Step(), EStep::Error);
	EXPECT_FALSE(Insert.SetBindingValueByIndex(1, 1));

	// A statement that outlives its connection's Close is still released safely.
	FSQLitePreparedStatement Late = Db.PrepareStatement(TEXT("SELECT v FROM t"));
	// Close has to succeed while Late still exists, and destroying Late afterwards must succeed
	// too.
	EXPECT_TRUE(Db.Close());
	EXPECT_TRUE(Late.Destroy());
}

TEST_F(SQLiteDatabaseTest, HeaderNumbersPersist)
{
	const FString File = PathOf("version.db");
	{
		FSQLiteDatabase Db;
		ASSERT_TRUE(Db.Open(*File));
		// Starting at -1 tells a version of 0 that was really read from a variable that was left
		// alone.
		int32 Version = -1, AppId = -1;
		EXPECT_TRUE(Db.GetUserVersion(Version));
		EXPECT_EQ(Version, 0);
		EXPECT_TRUE(Db.SetUserVersion(33));
		// A negative number checks that the application id keeps its sign through the header
		// field.
		EXPECT_TRUE(Db.SetApplicationId(-123456));
		EXPECT_TRUE(Db.GetApplicationId(AppId));
		EXPECT_EQ(AppId, -123456);
		EXPECT_TRUE(Db.PerformQuickIntegrityCheck());
	}
	FSQLiteDatabase Db;
	int32 Version = -1;
	EXPECT_FALSE(Db.GetUserVersion(Version));
	EXPECT_EQ(Version, -1) << "untouched when closed";
	ASSERT_TRUE(Db.Open(*File, ESQLiteDatabaseOpenMode::ReadOnly));
	EXPECT_TRUE(Db.GetUserVersion(Version));
	EXPECT_EQ(Version, 33);
}

TEST_F(SQLiteDatabaseTest, ExclusiveLockKeepsSecondConnectionOut)
{
	const FString File = PathOf("locked.db");
	FSQLiteDatabase First;
	ASSERT_TRUE(First.Open(*File));
	ASSERT_TRUE(First.Execute(TEXT("CREATE TABLE t(x); INSERT INTO t VALUES (1);")));

	// Compiled while the file is still free, stepped once the first connection holds it.
	FSQLiteDatabase Second;
	ASSERT_TRUE(Second.Open(*File, ESQLiteDatabaseOpenMode::ReadWrite));
	// With no waiting time a locked file is reported at once, so the Busy check below doesn't
	// stall.
	EXPECT_TRUE(Second.SetBusyTimeout(0));
	FSQLitePreparedStatement Read = Second.PrepareStatement(TEXT("SELECT x FROM t"));
	ASSERT_TRUE(Read.IsValid());

	// SQLite takes the exclusive lock when the file is next accessed, not when the mode is set.
	// The writes that follow acquire it, and it is then kept between transactions.
	EXPECT_TRUE(First.SetLockingMode(ESQLiteDatabaseLockingMode::Exclusive));
	EXPECT_TRUE(First.SetJournalMode(ESQLiteDatabaseJournalMode::Wal));
	EXPECT_TRUE(First.SetSynchronousMode(ESQLiteDatabaseSynchronousMode::Normal));
	ASSERT_TRUE(First.SetUserVersion(7));

	// Busy is reported apart from Error so that a caller can tell a statement worth retrying from
	// a broken one.
	EXPECT_EQ(Read.Step(), EStep::Busy);
	int32 Version = -1;
	EXPECT_FALSE(Second.GetUserVersion(Version)) << "the first connection holds the file";
	EXPECT_TRUE(Second.GetLastError().Contains(TEXT("locked"))) << Utf8(Second.GetLastError());
	EXPECT_EQ(Version, -1);

	// Released at close.
	EXPECT_TRUE(First.Close());
	// The statement is put back to its start after the busy result, then stepped again without
	// being compiled anew.
	EXPECT_TRUE(Read.Reset());
	EXPECT_EQ(Read.Step(), EStep::Row);
	Read.Destroy();
	EXPECT_TRUE(Second.GetUserVersion(Version));
	EXPECT_EQ(Version, 7);
}

TEST_F(SQLiteDatabaseTest, BackupWritesPrivateConsistentCopy)
{
	FSQLiteDatabase Db;
	ASSERT_TRUE(Db.Open(*PathOf("source.db")));
	// In WAL mode recent changes can sit in a separate log beside the database. A backup that
	// copied just the main file could miss the row and the version checked below.
	Db.SetLockingMode(ESQLiteDatabaseLockingMode::Exclusive);
	Db.SetJournalMode(ESQLiteDatabaseJournalMode::Wal);
	ASSERT_TRUE(Db.Execute(TEXT("CREATE TABLE t(x); INSERT INTO t VALUES ('kept');")));
	Db.SetUserVersion(33);

	const FString Target = PathOf("backup.db");
	ASSERT_TRUE(Db.BackupTo(*Target));
	ASSERT_TRUE(Db.BackupTo(*Target)) << "an existing backup is replaced";
	EXPECT_FALSE(Db.BackupTo(*PathOf("no/such/folder/backup.db")));
	struct stat Info{};
	ASSERT_EQ(::stat(FTCHARToUTF8(*Target).Get(), &Info), 0);
	// The mask drops the file type bits. What remains must be read and write for the owner and
	// nothing for group or others.
	EXPECT_EQ(Info.st_mode & 0777, 0600u);
	// Runs after two successful backups and a failed one, so neither outcome may leave a temporary
	// file in this folder.
	for (const auto& Entry : std::filesystem::directory_iterator(Folder))
	{
		EXPECT_EQ(Entry.path().string().find(".tmp"), std::string::npos) << Entry.path();
	}

	FSQLiteDatabase Copy;
	ASSERT_TRUE(Copy.Open(*Target, ESQLiteDatabaseOpenMode::ReadOnly));
	int32 Version = 0;
	EXPECT_TRUE(Copy.GetUserVersion(Version));
	EXPECT_EQ(Version, 33);
	FString Value;
	EXPECT_EQ(Copy.Execute(TEXT("SELECT x FROM t"), [&](const FSQLitePreparedStatement& Row)
	{
		Row.GetColumnValueByIndex(0, Value);
		return ERow::Continue;
	}), 1);
	EXPECT_EQ(Value, FString(TEXT("kept")));
}

TEST_F(SQLiteDatabaseTest, OneConnectionSharedByThreads)
{
	FSQLiteDatabase Db;
	ASSERT_TRUE(Db.Open(*PathOf("threads.db")));
	ASSERT_TRUE(Db.Execute(TEXT("CREATE TABLE t(thread INTEGER, n INTEGER)")));
	constexpr int32 Threads = 4, PerThread = 50;
	std::atomic<int32> Failures{0};
	std::vector<std::thread> Workers;
	for (int32 T = 0; T < Threads; ++T)
	{
		// T is captured by value because the loop changes it while the threads run; the rest is
		// shared by reference.
		Workers.emplace_back([&, T]()
		{
			for (int32 N = 0; N < PerThread; ++N)
			{
				// The connection is shared but the statement is local to the iteration, so two
				// threads can't overwrite each other's bindings.
				FSQLitePreparedStatement Insert = Db.PrepareStatement(TEXT("INSERT INTO t VALUES (?1, ?2)"));
				if (!Insert.SetBindingValueByIndex(1, T) || !Insert.SetBindingValueByIndex(2, N) || !Insert.Execute())
				{
					++Failures;
				}
			}
		});
	}
	for (std::thread& Worker : Workers)
	{
		Worker.join();
	}
	EXPECT_EQ(Failures.load(), 0);
	int64 Count = 0;
	Db.Execute(TEXT("SELECT COUNT(*) FROM t"), [&](const FSQLitePreparedStatement& Row)
	{
		Row.GetColumnValueByIndex(0, Count);
		return ERow::Stop;
	});
	// 4 threads with 50 inserts each must leave 200 rows.
	EXPECT_EQ(Count, Threads * PerThread);
}

// The connection's scoped lock: its holder goes on using the connection, another thread's
// statement waits until the lock ends, and a closed connection has nothing to hold.
TEST_F(SQLiteDatabaseTest, ScopedLockMakesOtherThreadsWait)
{
	FSQLiteDatabase Db;
	ASSERT_TRUE(Db.Open(TEXT(":memory:")));
	ASSERT_TRUE(Db.Execute(TEXT("CREATE TABLE t(n INTEGER)")));
	std::atomic<bool> bStarted{false};
	std::atomic<bool> bDone{false};
	// Declared outside the locked block because it can be joined only after the lock ends. Joining
	// inside would wait for a thread that is itself waiting for the lock.
	std::thread Other;
	{
		const FSQLiteDatabase::FScopedLock Held(Db);
		Other = std::thread([&]()
		{
			bStarted = true;
			Db.Execute(TEXT("INSERT INTO t VALUES (2)"));
			bDone = true;
		});
		// Without this wait the holder might finish before the other thread even starts, and the
		// test would pass without any contention.
		while (!bStarted)
		{
			std::this_thread::yield();
		}
		// Statements of the holder's own with pauses between them, in which the other thread's
		// would run if nothing held it.
		for (int32 N = 0; N < 200; ++N)
		{
			// Succeeds only if the thread that holds the lock can enter the connection again.
			EXPECT_TRUE(Db.Execute(TEXT("INSERT INTO t VALUES (1)")));
			for (int32 Pause = 0; Pause < 100 && !bDone; ++Pause)
			{
				std::this_thread::yield();
			}
		}
		EXPECT_FALSE(bDone.load());
	}
	Other.join();
	EXPECT_TRUE(bDone.load());
	int64 Last = 0;
	// Row ids grow with each insert here, so the highest one belongs to the last insert: 200 ones,
	// then the 2.
	Db.Execute(TEXT("SELECT n FROM t ORDER BY rowid DESC LIMIT 1"), [&](const FSQLitePreparedStatement& Row)
	{
		Row.GetColumnValueByIndex(0, Last);
		return ERow::Stop;
	});
	EXPECT_EQ(Last, 2) << "the other thread's row comes after all of the holder's";
	Db.Close();
	const FSQLiteDatabase::FScopedLock Closed(Db);
	EXPECT_FALSE(Db.IsValid());
}

TEST(SQLiteCoreModuleTest, LoadsByName)
{
	EXPECT_NE(FModuleManager::Get().LoadModule(FName(TEXT("SQLiteCore"))), nullptr);
}
