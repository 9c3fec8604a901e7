// One connection to an SQLite database file. The connection is opened in SQLite's serialised
// threading mode, so statements from several threads on one connection are ordered by SQLite.
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "SQLitePreparedStatement.h"
#include "SQLiteTypes.h"
#include "Templates/Function.h"

struct sqlite3;
struct sqlite3_mutex;

class SQLITECORE_API FSQLiteDatabase
{
public:
	FSQLiteDatabase();
	virtual ~FSQLiteDatabase();

	FSQLiteDatabase(const FSQLiteDatabase&) = delete;
	FSQLiteDatabase& operator=(const FSQLiteDatabase&) = delete;

	// Holds the connection's own lock (recursive, the one every call on the connection and its
	// statements takes) while it lives, so that a run of such calls on one thread takes it once
	// rather than at every call. Other threads' calls on the connection wait meanwhile. Nothing
	// when the connection is closed; the connection is not to be closed while one is held.
	class SQLITECORE_API FScopedLock
	{
	public:
		explicit FScopedLock(const FSQLiteDatabase& InDatabase);
		~FScopedLock();
		FScopedLock(const FScopedLock&) = delete;
		FScopedLock& operator=(const FScopedLock&) = delete;

	private:
		sqlite3_mutex* Mutex = nullptr;
	};

	// Opens the file. Fails when this connection is already open. ReadWriteCreate also creates the
	// file's missing folder.
	bool Open(const TCHAR* InFilename, ESQLiteDatabaseOpenMode InOpenMode = ESQLiteDatabaseOpenMode::ReadWriteCreate);
	// Closes the connection (statements still alive are released when they are destroyed).
	bool Close();
	bool IsValid() const { return Database != nullptr; }
	// The full path of the open file; empty when closed or for an in-memory database.
	const FString& GetFilename() const { return Filename; }

	// Runs one or more statements separated by ';' (no parameters, rows are discarded).
	bool Execute(const TCHAR* InStatement);
	// Runs one statement, calling InCallback for every result row; the number of rows seen, or
	// INDEX_NONE on failure.
	int64 Execute(const TCHAR* InStatement,
		TFunctionRef<ESQLitePreparedStatementExecuteRowResult(const FSQLitePreparedStatement&)> InCallback);
	// Compiles one statement; check IsValid on the result.
	FSQLitePreparedStatement PrepareStatement(const TCHAR* InStatement,
		ESQLitePreparedStatementFlags InFlags = ESQLitePreparedStatementFlags::None);

	// The message of the connection's most recent failure.
	FString GetLastError() const;
	int64 GetLastInsertRowId() const;
	// Rows changed by the most recent INSERT, UPDATE or DELETE.
	int64 GetChanges() const;

	// How long a statement waits for a lock held by another connection before it reports Busy;
	// 0 reports Busy at once.
	bool SetBusyTimeout(int32 InMilliseconds);
	bool SetLockingMode(ESQLiteDatabaseLockingMode InLockingMode);
	bool SetJournalMode(ESQLiteDatabaseJournalMode InJournalMode);
	bool SetSynchronousMode(ESQLiteDatabaseSynchronousMode InSynchronousMode);

	// The 32-bit numbers of the file header (PRAGMA application_id and user_version).
	bool GetApplicationId(int32& OutApplicationId) const;
	bool SetApplicationId(int32 InApplicationId);
	bool GetUserVersion(int32& OutUserVersion) const;
	bool SetUserVersion(int32 InUserVersion);

	// SQLite's quick integrity check; true when it answers "ok".
	bool PerformQuickIntegrityCheck() const;
	// Writes a consistent copy of the main database to InDestinationFilename (through a temporary
	// file renamed into place, mode 0600), using SQLite's online backup.
	bool BackupTo(const TCHAR* InDestinationFilename) const;

private:
	friend class FSQLitePreparedStatement;

	bool GetHeaderNumber(const TCHAR* InPragma, int32& OutValue) const;

	sqlite3* Database = nullptr;
	FString Filename;
	// Why the last Open failed, for GetLastError while closed.
	FString OpenError;
};
