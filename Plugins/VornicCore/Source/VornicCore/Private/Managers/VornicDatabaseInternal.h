// Statement helpers of the settings database: values are always bound as parameters.
#pragma once

#include "CoreMinimal.h"
#include "Containers/ArrayView.h"
#include "HAL/CriticalSection.h"
#include "SQLiteDatabase.h"
#include "Templates/Function.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class FVornicDatabaseManager;

// One statement parameter: text, integer or null. Text given as a string object is read where it
// is (parameters live for one statement run, which every caller's strings outlive); a temporary or
// a plain character string is kept as a copy of its own.
struct FDbParam
{
	enum class EKind : uint8
	{
		Text,
		Integer,
		Null
	};

	FDbParam(const FString& InText) : Kind(EKind::Text), View(&InText) {}
	FDbParam(FString&& InText) : Kind(EKind::Text), Owned(MoveTemp(InText)) {}
	FDbParam(const TCHAR* InText) : Kind(EKind::Text), Owned(InText) {}
	FDbParam(int32 InValue) : Kind(EKind::Integer), Integer(InValue) {}
	FDbParam(int64 InValue) : Kind(EKind::Integer), Integer(InValue) {}
	FDbParam(bool bInValue) : Kind(EKind::Integer), Integer(bInValue ? 1 : 0) {}
	static FDbParam Null()
	{
		FDbParam Param(0);
		Param.Kind = EKind::Null;
		return Param;
	}

	const FString& Text() const { return View ? *View : Owned; }

	EKind Kind;
	const FString* View = nullptr;
	FString Owned;
	int64 Integer = 0;
};

using FDbRowFunc = TFunctionRef<void(const FSQLitePreparedStatement&)>;

// Statements of one connection, compiled once and reused. A use takes a statement of its text that
// no other use holds (compiling a new one when all are busy, so nested and concurrent uses are
// safe) and gives it back reset (its values are bound anew at the next use). Cleared before the
// connection closes.
class FDbStatementCache
{
public:
	// Statements of one text; a use hands its slot back with its statement.
	struct FSlot
	{
		std::vector<std::unique_ptr<FSQLitePreparedStatement>> Free;
	};
	// A statement taken from the cache, with where it goes back.
	struct FTaken
	{
		std::unique_ptr<FSQLitePreparedStatement> Statement;
		FSlot* Slot = nullptr;
		uint64 Generation = 0;
	};

	~FDbStatementCache();
	FTaken Take(FSQLiteDatabase& Db, const TCHAR* Sql);
	void GiveBack(FTaken&& Taken);
	void Clear();

private:
	// Statement texts are long and many share their start: the hash reads the length and both ends,
	// the comparison the whole text (case matters inside SQL literals).
	struct FTextHash
	{
		using is_transparent = void;
		size_t operator()(std::basic_string_view<TCHAR> Text) const;
	};
	using FSlots = std::unordered_map<std::basic_string<TCHAR>, FSlot, FTextHash, std::equal_to<>>;
	// Texts are mostly the same literals again: the entries last found for texts' addresses are
	// tried first (the whole text compared), before the text is measured and hashed. An address has
	// a set of RecentWays entries, most recent first, so that the few statements run together keep
	// their places even when their addresses fall into one set.
	struct FRecent
	{
		const TCHAR* Sql = nullptr;
		FSlots::value_type* Entry = nullptr;
	};
	static constexpr size_t RecentWays = 4;
	static constexpr size_t RecentSets = 16;
	FSlots::value_type* FindRecent(const TCHAR* Sql) const;
	void RememberRecent(const TCHAR* Sql, FSlots::value_type* Entry);

	FCriticalSection Lock;
	FSlots Slots;
	FRecent Recent[RecentSets][RecentWays];
	size_t Held = 0;
	// Changes at Clear, so that a statement taken before it is not given back into the new cache.
	uint64 Generation = 1;
};

// The manager's own statements go through its statement cache.
bool DbExec(FVornicDatabaseManager& Db, const TCHAR* Sql, TArrayView<const FDbParam> Params);
int64 DbQuery(FVornicDatabaseManager& Db, const TCHAR* Sql, TArrayView<const FDbParam> Params, FDbRowFunc OnRow);

// Runs one statement with its parameters (numbered placeholders ?1, ?2, ... refer to Params in
// order; a braced list of them is viewed where it stands); true when it ran to its end.
bool DbExec(FSQLiteDatabase& Db, const TCHAR* Sql, TArrayView<const FDbParam> Params);
// Runs one query, calling OnRow for every row; the number of rows, or INDEX_NONE when it failed.
int64 DbQuery(FSQLiteDatabase& Db, const TCHAR* Sql, TArrayView<const FDbParam> Params, FDbRowFunc OnRow);

// Column readers of the current row: NULL reads 0 or the empty text; a missing column changes nothing.
FString DbText(const FSQLitePreparedStatement& Row, const TCHAR* Column);
int64 DbInt(const FSQLitePreparedStatement& Row, const TCHAR* Column);
bool DbHasColumn(const FSQLitePreparedStatement& Row, const TCHAR* Column);

// The count of the manager's failed statements, kept by the statement helpers above.
struct FDbStatementFailures
{
	static void Note(FVornicDatabaseManager& Db);
	static int64 Count(const FVornicDatabaseManager& Db);
};

// A nestable transaction (a savepoint) held under the manager's lock. Commit keeps the changes,
// Rollback undoes them; a transaction left open at destruction is committed when every statement
// run inside it succeeded, and rolled back otherwise, so that a failed step loses nothing.
class FVornicDatabaseTransaction
{
public:
	explicit FVornicDatabaseTransaction(FVornicDatabaseManager& InManager);
	~FVornicDatabaseTransaction();
	FVornicDatabaseTransaction(const FVornicDatabaseTransaction&) = delete;
	FVornicDatabaseTransaction& operator=(const FVornicDatabaseTransaction&) = delete;

	bool IsStarted() const { return bStarted; }
	bool Commit();
	void Rollback();
	// Ends the transaction with the call's result: the changes are kept and true is returned only
	// when bResult holds and every statement inside succeeded; otherwise they are rolled back and
	// false is returned, so that a call never reports success for work it undid.
	bool Finish(bool bResult);

private:
	FVornicDatabaseManager& Manager;
	int32 Depth = 0;
	int64 FailuresAtStart = 0;
	bool bStarted = false;
	bool bFinished = false;
};

// LIKE pattern "%text%" in which the text's own %, _ and \ match literally (with ESCAPE '\').
FString DbLikeContains(const FString& Text);

// File helpers.
// Creates the folder and its missing parents with mode 0700.
bool DbMakePrivateDirectory(const FString& Path);
// Creates an empty file of mode 0600; false when it exists already.
bool DbCreatePrivateFileExclusive(const FString& Path);
// Copies a file into a new file of mode 0600 (which must not exist).
bool DbCopyFileExclusive(const FString& Source, const FString& Target);
