// Statement helpers of the settings database: values are always bound as parameters.
#pragma once

#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"
#include "SQLiteDatabase.h"
#include "Templates/Function.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class FVornicDatabaseManager;

// One statement parameter: text, integer or null.
struct FDbParam
{
	enum class EKind : uint8
	{
		Text,
		Integer,
		Null
	};

	FDbParam(const FString& InText) : Kind(EKind::Text), Text(InText) {}
	FDbParam(const TCHAR* InText) : Kind(EKind::Text), Text(InText) {}
	FDbParam(int32 InValue) : Kind(EKind::Integer), Integer(InValue) {}
	FDbParam(int64 InValue) : Kind(EKind::Integer), Integer(InValue) {}
	FDbParam(bool bInValue) : Kind(EKind::Integer), Integer(bInValue ? 1 : 0) {}
	static FDbParam Null()
	{
		FDbParam Param(0);
		Param.Kind = EKind::Null;
		return Param;
	}

	EKind Kind;
	FString Text;
	int64 Integer = 0;
};

using FDbRowFunc = TFunctionRef<void(const FSQLitePreparedStatement&)>;

// Statements of one connection, compiled once and reused. A use takes a statement of its text that
// no other use holds (compiling a new one when all are busy, so nested and concurrent uses are
// safe) and gives it back reset and unbound. Cleared before the connection closes.
class FDbStatementCache
{
public:
	~FDbStatementCache();
	std::unique_ptr<FSQLitePreparedStatement> Take(FSQLiteDatabase& Db, const TCHAR* Sql);
	void GiveBack(const TCHAR* Sql, std::unique_ptr<FSQLitePreparedStatement> Statement);
	void Clear();

private:
	FCriticalSection Lock;
	// Keyed by the exact statement text (case matters inside SQL literals).
	std::unordered_map<std::basic_string<TCHAR>, std::vector<std::unique_ptr<FSQLitePreparedStatement>>> Free;
	size_t Held = 0;
};

// The manager's own statements go through its statement cache.
bool DbExec(FVornicDatabaseManager& Db, const TCHAR* Sql, const TArray<FDbParam>& Params);
int64 DbQuery(FVornicDatabaseManager& Db, const TCHAR* Sql, const TArray<FDbParam>& Params, FDbRowFunc OnRow);

// Runs one statement with its parameters (numbered placeholders ?1, ?2, ... refer to Params in
// order); true when it ran to its end.
bool DbExec(FSQLiteDatabase& Db, const TCHAR* Sql, const TArray<FDbParam>& Params);
// Runs one query, calling OnRow for every row; the number of rows, or INDEX_NONE when it failed.
int64 DbQuery(FSQLiteDatabase& Db, const TCHAR* Sql, const TArray<FDbParam>& Params, FDbRowFunc OnRow);

// Column readers of the current row: NULL reads 0 or the empty text; a missing column changes nothing.
FString DbText(const FSQLitePreparedStatement& Row, const TCHAR* Column);
int64 DbInt(const FSQLitePreparedStatement& Row, const TCHAR* Column);
bool DbHasColumn(const FSQLitePreparedStatement& Row, const TCHAR* Column);

// A nestable transaction (a savepoint) held under the manager's lock. Commit keeps the changes,
// Rollback undoes them; a transaction left open at destruction is committed.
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

private:
	FVornicDatabaseManager& Manager;
	FString Name;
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
