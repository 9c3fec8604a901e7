// Enumerations shared by the SQLite connection and its prepared statements.
#pragma once

#include "CoreTypes.h"
#include "Misc/EnumClassFlags.h"

// How a database file is opened.
enum class ESQLiteDatabaseOpenMode : uint8
{
	// The file must exist; nothing can be written.
	ReadOnly,
	// The file must exist.
	ReadWrite,
	// A missing file (and its missing folder) is created.
	ReadWriteCreate,
};

enum class ESQLiteDatabaseJournalMode : uint8
{
	Delete,
	Truncate,
	Persist,
	Memory,
	Wal,
	Off,
};

enum class ESQLiteDatabaseSynchronousMode : uint8
{
	Off,
	Normal,
	Full,
	Extra,
};

// Normal releases file locks after each transaction; Exclusive keeps them for as long as the
// connection is open, which keeps other connections (and processes) out of the file.
enum class ESQLiteDatabaseLockingMode : uint8
{
	Normal,
	Exclusive,
};

enum class ESQLitePreparedStatementFlags : uint8
{
	None = 0,
	// The statement is kept and reused many times (a hint to SQLite's allocator).
	Persistent = 1 << 0,
};
ENUM_CLASS_FLAGS(ESQLitePreparedStatementFlags)

// The result of one Step of a prepared statement.
enum class ESQLitePreparedStatementStepResult : uint8
{
	// The statement failed (or is not valid); GetLastError tells why.
	Error,
	// The statement ran to its end; no further row.
	Done,
	// A result row is available through GetColumnValue*.
	Row,
	// The file is locked by another connection (the busy time-out, if any, has passed).
	Busy,
};

// What a row callback of Execute asks for next.
enum class ESQLitePreparedStatementExecuteRowResult : uint8
{
	Continue,
	Stop,
	Error,
};

// SQLite's storage class of a column value in the current row.
enum class ESQLiteColumnType : uint8
{
	Integer,
	Float,
	String,
	Blob,
	Null,
};
