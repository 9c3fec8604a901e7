#include "SQLiteDatabase.h"

#include "Containers/StringConv.h"
#include "Logging/LogMacros.h"

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

DEFINE_LOG_CATEGORY_STATIC(LogSQLiteDatabase, Log, All);

namespace
{
	FString Utf8ToString(const char* Text)
	{
		if (!Text)
		{
			return FString();
		}
		FUTF8ToTCHAR Converted(Text);
		return FString(Converted.Length(), Converted.Get());
	}

	bool IsInMemoryName(const std::string& Name)
	{
		return Name.empty() || Name == ":memory:";
	}

	// Runs InPragma and reads the text of the first column of its first row.
	bool ReadPragmaText(FSQLiteDatabase& Database, const TCHAR* InPragma, FString& OutText)
	{
		bool bHaveRow = false;
		const int64 Rows = Database.Execute(InPragma, [&](const FSQLitePreparedStatement& Statement)
		{
			bHaveRow = Statement.GetColumnValueByIndex(0, OutText);
			return ESQLitePreparedStatementExecuteRowResult::Stop;
		});
		return Rows > 0 && bHaveRow;
	}
}

FSQLiteDatabase::FSQLiteDatabase() = default;

FSQLiteDatabase::FScopedLock::FScopedLock(const FSQLiteDatabase& InDatabase)
	: Mutex(InDatabase.Database ? sqlite3_db_mutex(InDatabase.Database) : nullptr)
{
	// Null in SQLite's multi-thread mode, where the connection has no lock of its own.
	if (Mutex)
	{
		sqlite3_mutex_enter(Mutex);
	}
}

FSQLiteDatabase::FScopedLock::~FScopedLock()
{
	if (Mutex)
	{
		sqlite3_mutex_leave(Mutex);
	}
}

FSQLiteDatabase::~FSQLiteDatabase()
{
	Close();
}

bool FSQLiteDatabase::Open(const TCHAR* InFilename, ESQLiteDatabaseOpenMode InOpenMode)
{
	if (Database)
	{
		UE_LOG(LogSQLiteDatabase, Verbose, TEXT("Open refused: the connection is already open."));
		return false;
	}
	const std::string Name = FTCHARToUTF8(InFilename ? InFilename : TEXT("")).Get();

	int Flags = SQLITE_OPEN_FULLMUTEX;
	switch (InOpenMode)
	{
	case ESQLiteDatabaseOpenMode::ReadOnly:
		Flags |= SQLITE_OPEN_READONLY;
		break;
	case ESQLiteDatabaseOpenMode::ReadWrite:
		Flags |= SQLITE_OPEN_READWRITE;
		break;
	case ESQLiteDatabaseOpenMode::ReadWriteCreate:
		Flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
		if (!IsInMemoryName(Name))
		{
			const std::filesystem::path Parent = std::filesystem::path(Name).parent_path();
			std::error_code Error;
			if (!Parent.empty())
			{
				std::filesystem::create_directories(Parent, Error);
			}
		}
		break;
	}

	sqlite3* Handle = nullptr;
	const int Result = sqlite3_open_v2(Name.c_str(), &Handle, Flags, nullptr);
	if (Result != SQLITE_OK)
	{
		OpenError = Utf8ToString(Handle ? sqlite3_errmsg(Handle) : sqlite3_errstr(Result));
		UE_LOG(LogSQLiteDatabase, Verbose, TEXT("Could not open database: %s"), *OpenError);
		sqlite3_close_v2(Handle);
		return false;
	}
	sqlite3_extended_result_codes(Handle, 1);
	Database = Handle;
	OpenError.Empty();
	Filename = Utf8ToString(sqlite3_db_filename(Handle, "main"));
	return true;
}

bool FSQLiteDatabase::Close()
{
	if (!Database)
	{
		return false;
	}
	// The v2 close defers the release until the last statement of the connection is destroyed.
	const int Result = sqlite3_close_v2(Database);
	Database = nullptr;
	Filename.Empty();
	return Result == SQLITE_OK;
}

bool FSQLiteDatabase::Execute(const TCHAR* InStatement)
{
	if (!Database || !InStatement)
	{
		return false;
	}
	char* ErrorText = nullptr;
	const int Result = sqlite3_exec(Database, FTCHARToUTF8(InStatement).Get(), nullptr, nullptr, &ErrorText);
	if (ErrorText)
	{
		sqlite3_free(ErrorText);
	}
	return Result == SQLITE_OK;
}

int64 FSQLiteDatabase::Execute(const TCHAR* InStatement,
	TFunctionRef<ESQLitePreparedStatementExecuteRowResult(const FSQLitePreparedStatement&)> InCallback)
{
	FSQLitePreparedStatement Statement(*this, InStatement);
	if (!Statement.IsValid())
	{
		return INDEX_NONE;
	}
	return Statement.Execute(InCallback);
}

FSQLitePreparedStatement FSQLiteDatabase::PrepareStatement(const TCHAR* InStatement, ESQLitePreparedStatementFlags InFlags)
{
	return FSQLitePreparedStatement(*this, InStatement, InFlags);
}

FString FSQLiteDatabase::GetLastError() const
{
	return Database ? Utf8ToString(sqlite3_errmsg(Database)) : OpenError;
}

int64 FSQLiteDatabase::GetLastInsertRowId() const
{
	return Database ? sqlite3_last_insert_rowid(Database) : 0;
}

int64 FSQLiteDatabase::GetChanges() const
{
	return Database ? sqlite3_changes64(Database) : 0;
}

bool FSQLiteDatabase::SetBusyTimeout(int32 InMilliseconds)
{
	return Database && sqlite3_busy_timeout(Database, InMilliseconds < 0 ? 0 : InMilliseconds) == SQLITE_OK;
}

bool FSQLiteDatabase::SetLockingMode(ESQLiteDatabaseLockingMode InLockingMode)
{
	const TCHAR* Mode = InLockingMode == ESQLiteDatabaseLockingMode::Exclusive ? TEXT("EXCLUSIVE") : TEXT("NORMAL");
	FString Answer;
	return Database && ReadPragmaText(*this, *(FString(TEXT("PRAGMA locking_mode = ")) + Mode), Answer)
		&& Answer.Equals(Mode, ESearchCase::IgnoreCase);
}

bool FSQLiteDatabase::SetJournalMode(ESQLiteDatabaseJournalMode InJournalMode)
{
	const TCHAR* Mode = TEXT("DELETE");
	switch (InJournalMode)
	{
	case ESQLiteDatabaseJournalMode::Delete: Mode = TEXT("DELETE"); break;
	case ESQLiteDatabaseJournalMode::Truncate: Mode = TEXT("TRUNCATE"); break;
	case ESQLiteDatabaseJournalMode::Persist: Mode = TEXT("PERSIST"); break;
	case ESQLiteDatabaseJournalMode::Memory: Mode = TEXT("MEMORY"); break;
	case ESQLiteDatabaseJournalMode::Wal: Mode = TEXT("WAL"); break;
	case ESQLiteDatabaseJournalMode::Off: Mode = TEXT("OFF"); break;
	}
	// The pragma answers with the mode in force, which differs when the change was not possible.
	FString Answer;
	return Database && ReadPragmaText(*this, *(FString(TEXT("PRAGMA journal_mode = ")) + Mode), Answer)
		&& Answer.Equals(Mode, ESearchCase::IgnoreCase);
}

bool FSQLiteDatabase::SetSynchronousMode(ESQLiteDatabaseSynchronousMode InSynchronousMode)
{
	const TCHAR* Mode = TEXT("FULL");
	switch (InSynchronousMode)
	{
	case ESQLiteDatabaseSynchronousMode::Off: Mode = TEXT("OFF"); break;
	case ESQLiteDatabaseSynchronousMode::Normal: Mode = TEXT("NORMAL"); break;
	case ESQLiteDatabaseSynchronousMode::Full: Mode = TEXT("FULL"); break;
	case ESQLiteDatabaseSynchronousMode::Extra: Mode = TEXT("EXTRA"); break;
	}
	return Execute(*(FString(TEXT("PRAGMA synchronous = ")) + Mode));
}

bool FSQLiteDatabase::GetHeaderNumber(const TCHAR* InPragma, int32& OutValue) const
{
	if (!Database)
	{
		return false;
	}
	int32 Value = 0;
	bool bHaveRow = false;
	const int64 Rows = const_cast<FSQLiteDatabase*>(this)->Execute(InPragma, [&](const FSQLitePreparedStatement& Statement)
	{
		bHaveRow = Statement.GetColumnValueByIndex(0, Value);
		return ESQLitePreparedStatementExecuteRowResult::Stop;
	});
	if (Rows <= 0 || !bHaveRow)
	{
		return false;
	}
	OutValue = Value;
	return true;
}

bool FSQLiteDatabase::GetApplicationId(int32& OutApplicationId) const
{
	return GetHeaderNumber(TEXT("PRAGMA application_id"), OutApplicationId);
}

bool FSQLiteDatabase::SetApplicationId(int32 InApplicationId)
{
	// Pragmas take no parameters; the text is built from a number only.
	return Execute(*FString::Printf(TEXT("PRAGMA application_id = %d"), InApplicationId));
}

bool FSQLiteDatabase::GetUserVersion(int32& OutUserVersion) const
{
	return GetHeaderNumber(TEXT("PRAGMA user_version"), OutUserVersion);
}

bool FSQLiteDatabase::SetUserVersion(int32 InUserVersion)
{
	return Execute(*FString::Printf(TEXT("PRAGMA user_version = %d"), InUserVersion));
}

bool FSQLiteDatabase::PerformQuickIntegrityCheck() const
{
	FString Answer;
	return Database && ReadPragmaText(*const_cast<FSQLiteDatabase*>(this), TEXT("PRAGMA quick_check"), Answer)
		&& Answer.Equals(TEXT("ok"), ESearchCase::IgnoreCase);
}

bool FSQLiteDatabase::BackupTo(const TCHAR* InDestinationFilename) const
{
	if (!Database || !InDestinationFilename || !*InDestinationFilename)
	{
		return false;
	}
	const std::string Destination = FTCHARToUTF8(InDestinationFilename).Get();
	std::random_device Random;
	const std::string Temporary = Destination + "." + std::to_string(getpid()) + "-" + std::to_string(Random()) + ".tmp";

	// Created here, exclusively and private, so that SQLite opens a file we own.
	const int Descriptor = ::open(Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
	if (Descriptor < 0)
	{
		UE_LOG(LogSQLiteDatabase, Verbose, TEXT("Backup: cannot create a temporary file (errno %d)."), errno);
		return false;
	}
	::close(Descriptor);

	auto RemoveTemporary = [&Temporary]()
	{
		::unlink(Temporary.c_str());
		::unlink((Temporary + "-wal").c_str());
		::unlink((Temporary + "-shm").c_str());
		::unlink((Temporary + "-journal").c_str());
	};

	sqlite3* Target = nullptr;
	if (sqlite3_open_v2(Temporary.c_str(), &Target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK)
	{
		sqlite3_close_v2(Target);
		RemoveTemporary();
		return false;
	}
	bool bSuccess = false;
	if (sqlite3_backup* Backup = sqlite3_backup_init(Target, "main", Database, "main"))
	{
		const int StepResult = sqlite3_backup_step(Backup, -1);
		const int FinishResult = sqlite3_backup_finish(Backup);
		bSuccess = StepResult == SQLITE_DONE && FinishResult == SQLITE_OK;
	}
	// Closing the copy folds a write-ahead log back into the file.
	bSuccess = sqlite3_close(Target) == SQLITE_OK && bSuccess;
	if (!bSuccess || ::rename(Temporary.c_str(), Destination.c_str()) != 0)
	{
		RemoveTemporary();
		return false;
	}
	::unlink((Temporary + "-wal").c_str());
	::unlink((Temporary + "-shm").c_str());
	return true;
}
