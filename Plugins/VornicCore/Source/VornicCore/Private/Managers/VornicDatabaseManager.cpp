#include "Managers/VornicDatabaseManager.h"

#include "Engine/Engine.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformProcess.h"
#include "Logging/LogMacros.h"
#include "Managers/VornicPathsManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/DateTime.h"
#include "Misc/Guid.h"
#include "Misc/Paths.h"
#include "SQLitePreparedStatement.h"
#include "Templates/UniquePtr.h"
#include "VornicDatabaseInternal.h"

#include <sys/stat.h>

DEFINE_LOG_CATEGORY_STATIC(LogVornicDatabase, Log, All);

namespace
{
// The built-in value of the enterprise-key pass phrase setting (32 printable characters).
const TCHAR* const DefaultEnterpriseKeyPassPhrase = TEXT("Vq7#Lm2@Rx9!Tk4$Zp6&Wn3*Hb8^Jd5%");

const TCHAR* const SuffixWal = TEXT("-wal");
const TCHAR* const SuffixJournal = TEXT("-journal");

FString WithSlash(const FString& Dir)
{
	return Dir.EndsWith(TEXT("/")) ? Dir : Dir + TEXT("/");
}

void DeleteDatabaseFiles(const FString& Path)
{
	IFileManager& Files = IFileManager::Get();
	Files.Delete(*Path, false, true, true);
	Files.Delete(*(Path + SuffixWal), false, true, true);
	Files.Delete(*(Path + SuffixJournal), false, true, true);
}

// Whether another connection holds the file: a read with no busy wait reports busy.
bool IsDatabaseInUse(const FString& Path)
{
	if (!FPaths::FileExists(Path))
	{
		return false;
	}
	FSQLiteDatabase Probe;
	if (!Probe.Open(*Path, ESQLiteDatabaseOpenMode::ReadWrite))
	{
		return false;
	}
	Probe.SetBusyTimeout(0);
	bool bBusy = false;
	{
		FSQLitePreparedStatement Statement = Probe.PrepareStatement(TEXT("PRAGMA user_version"));
		if (Statement.IsValid())
		{
			bBusy = Statement.Step() == ESQLitePreparedStatementStepResult::Busy;
		}
		else
		{
			bBusy = Probe.GetLastError().Contains(TEXT("locked"));
		}
	}
	Probe.Close();
	return bBusy;
}
} // namespace

FVornicDatabaseManager* FVornicDatabaseManager::Get()
{
	static TUniquePtr<FVornicDatabaseManager> Instance(new FVornicDatabaseManager());
	return Instance.Get();
}

FVornicDatabaseManager::FVornicDatabaseManager()
	: PassPhrase(DefaultEnterpriseKeyPassPhrase)
	, Statements(std::make_unique<FDbStatementCache>())
{
	if (GConfig)
	{
		FString Configured;
		if (GConfig->GetString(TEXT("/Script/VornicCore.VornicDatabaseManager"), TEXT("EnterpriseKeyPassPhrase"), Configured, GGameIni)
			&& !Configured.IsEmpty())
		{
			PassPhrase = Configured;
		}
	}
}

FVornicDatabaseManager::~FVornicDatabaseManager()
{
	// Statements go before the connection they belong to.
	Statements.reset();
}

bool FVornicDatabaseManager::Close()
{
	if (Statements)
	{
		Statements->Clear();
	}
	return FSQLiteDatabase::Close();
}

void FVornicDatabaseManager::Init()
{
	FScopeLock Guard(&Lock);
	if (!bIsInitialized)
	{
		bIsInitialized = InitDb(FVornicPathsManager::Get()->GetDataDirectory());
		bOpenFailed = !bIsInitialized;
	}
}

void FVornicDatabaseManager::InitWithDirectory(const FString& InDataDirectory)
{
	FScopeLock Guard(&Lock);
	if (!bIsInitialized)
	{
		bIsInitialized = InitDb(InDataDirectory);
		bOpenFailed = !bIsInitialized;
	}
}

bool FVornicDatabaseManager::OpenMainConnection(const FString& FilePath, ESQLiteDatabaseOpenMode Mode)
{
	if (Mode == ESQLiteDatabaseOpenMode::ReadWriteCreate && !FPaths::FileExists(FilePath))
	{
		// Created here so that the file is private from the start; SQLite's own files follow its mode.
		DbCreatePrivateFileExclusive(FilePath);
	}
	return Open(*FilePath, Mode);
}

void FVornicDatabaseManager::ApplyConnectionPragmas()
{
	SetLockingMode(ESQLiteDatabaseLockingMode::Exclusive);
	SetJournalMode(ESQLiteDatabaseJournalMode::Wal);
	SetSynchronousMode(ESQLiteDatabaseSynchronousMode::Normal);
	// Takes the file's lock now (exclusive mode keeps it until the connection closes), so that
	// another process sees the file as in use from this moment on.
	Execute(TEXT("BEGIN IMMEDIATE; COMMIT;"));
}

bool FVornicDatabaseManager::InitDb(const FString& InDataDirectory)
{
	FScopeLock Guard(&Lock);
	if (InDataDirectory.IsEmpty())
	{
		return false;
	}
	DataDirectory = WithSlash(InDataDirectory);
	DbMakePrivateDirectory(DataDirectory);
	const FString FilePath = DataDirectory + DatabaseFileName;
	// Owner write permission back on the file, as a read-only attribute would be cleared.
	::chmod(TCHAR_TO_UTF8(*FilePath), 0600);

	if (bIsOriginal)
	{
		RecoverInterruptedMigration();
	}
	const bool bInUse = IsDatabaseInUse(FilePath);
	if (!bInUse && OpenMainConnection(FilePath, ESQLiteDatabaseOpenMode::ReadWriteCreate))
	{
		ApplyConnectionPragmas();
		int32 Version = 0;
		if (!GetDBVersion(Version))
		{
			UE_LOG(LogVornicDatabase, Warning, TEXT("The settings database's version cannot be read."));
			return false;
		}
		DatabaseVersion = Version;
		if (GEngine)
		{
			GEngine->AddOnScreenDebugMessage(-1, 10.0f, FColor::Cyan, FString::Printf(TEXT("Engine od DB =%d"), Version), true);
		}
		if (Version == CurrentVersion)
		{
			return true;
		}
		if (Version == 0)
		{
			return InitDBTabales(TEXT("main"));
		}
		return UpgradeDB();
	}
	if (bMadeWorkingCopy)
	{
		// One working copy per process: when even that cannot be opened, the database stays closed.
		UE_LOG(LogVornicDatabase, Warning, TEXT("The working copy of the settings database cannot be opened."));
		return false;
	}
	return CopyDatabaseInUse(DataDirectory);
}

void FVornicDatabaseManager::RecoverInterruptedMigration()
{
	// A migration moves showroom.db aside, builds a new showroom.db from it in one transaction and
	// deletes the moved-aside file right after that transaction. A moved-aside file with a main file
	// that holds no committed schema (version 0, or no main file at all) is therefore the only copy of
	// the user's data from a migration that was stopped half-way.
	const FString MainPath = DataDirectory + TEXT("showroom.db");
	const FString OldPath = DataDirectory + TEXT("ziradazuvoze.db");
	if (!FPaths::FileExists(OldPath) || IsDatabaseInUse(MainPath) || IsDatabaseInUse(OldPath))
	{
		return;
	}
	if (FPaths::FileExists(MainPath))
	{
		FSQLiteDatabase Main;
		int32 MainVersion = -1;
		if (!Main.Open(*MainPath, ESQLiteDatabaseOpenMode::ReadWrite) || !Main.GetUserVersion(MainVersion))
		{
			MainVersion = -1;
		}
		Main.Close();
		if (MainVersion != 0)
		{
			// The main file holds data of its own (or cannot be read): neither file is touched.
			UE_LOG(LogVornicDatabase, Warning, TEXT("ziradazuvoze.db is left from an earlier migration; showroom.db is kept as it is."));
			return;
		}
	}
	DeleteDatabaseFiles(MainPath);
	IFileManager& Files = IFileManager::Get();
	bool bRestored = Files.Move(*MainPath, *OldPath, false);
	// Its journal files go with it, so that none is applied to another file later.
	for (const TCHAR* Suffix : {SuffixWal, SuffixJournal})
	{
		if (bRestored && FPaths::FileExists(OldPath + Suffix))
		{
			bRestored = Files.Move(*(MainPath + Suffix), *(OldPath + Suffix), false);
		}
	}
	if (bRestored)
	{
		UE_LOG(LogVornicDatabase, Warning, TEXT("A migration of the settings database was interrupted; its earlier file is restored and migrated again."));
	}
	else
	{
		UE_LOG(LogVornicDatabase, Warning, TEXT("The earlier file of an interrupted migration, ziradazuvoze.db, could not be restored."));
	}
}

bool FVornicDatabaseManager::CopyDatabaseInUse(const FString& InDataDirectory)
{
	const FString Source = InDataDirectory + DatabaseFileName;
	const FString Unique = FGuid::NewGuid().ToString().Left(8);
	DatabaseFileName = FString::Printf(TEXT("showroom%s-%u-%s.db"), *FDateTime::UtcNow().ToString(),
		FPlatformProcess::GetCurrentProcessId(), *Unique);
	bIsOriginal = false;
	bMadeWorkingCopy = true;
	const FString Target = InDataDirectory + DatabaseFileName;
	WorkingCopyPath = Target;

	bool bCopied = false;
	for (int32 Attempt = 0; Attempt < 3 && !bCopied; ++Attempt)
	{
		if (Attempt > 0)
		{
			FPlatformProcess::Sleep(0.2f);
		}
		DeleteDatabaseFiles(Target);
		if (!DbCopyFileExclusive(Source, Target))
		{
			continue;
		}
		bool bSidesCopied = true;
		for (const TCHAR* Suffix : {SuffixWal, SuffixJournal})
		{
			if (FPaths::FileExists(Source + Suffix) && !DbCopyFileExclusive(Source + Suffix, Target + Suffix))
			{
				bSidesCopied = false;
				break;
			}
		}
		if (!bSidesCopied)
		{
			continue;
		}
		FSQLiteDatabase Copy;
		if (!Copy.Open(*Target, ESQLiteDatabaseOpenMode::ReadWrite))
		{
			continue;
		}
		Copy.SetLockingMode(ESQLiteDatabaseLockingMode::Exclusive);
		FString Check;
		DbQuery(Copy, TEXT("PRAGMA quick_check"), {}, [&Check](const FSQLitePreparedStatement& Row)
		{
			if (Check.IsEmpty())
			{
				Row.GetColumnValueByIndex(0, Check);
			}
		});
		if (Check.Equals(TEXT("ok"), ESearchCase::IgnoreCase))
		{
			// Accounts are never carried into a copy.
			bCopied = DbExec(Copy, TEXT("DELETE FROM user"), {});
		}
		Copy.Close();
	}
	if (!bCopied)
	{
		UE_LOG(LogVornicDatabase, Warning, TEXT("The settings database in use could not be copied; an empty working copy is used."));
		DeleteDatabaseFiles(Target);
		DbCreatePrivateFileExclusive(Target);
	}
	return InitDb(InDataDirectory);
}

void FVornicDatabaseManager::Shutdown()
{
	FScopeLock Guard(&Lock);
	if (bIsInitialized)
	{
		FString AnyUser;
		FString ActiveUser;
		if (GetActiveUser(AnyUser, false) && !GetActiveUser(ActiveUser, true))
		{
			LogOutUser();
		}
		FString LoggedIn;
		if (GetLoggedInUser(LoggedIn))
		{
			ToggleActiveUser(LoggedIn, false);
		}
	}
	const FString OpenFile = GetFilename();
	// The backup is taken through SQLite's backup interface while the connection is still open.
	PrepareDBBackup();
	Close();
	bIsInitialized = false;
	if (!bIsOriginal && bMadeWorkingCopy && !OpenFile.IsEmpty() && FPaths::IsSamePath(OpenFile, WorkingCopyPath))
	{
		DeleteDatabaseFiles(OpenFile);
	}
}

void FVornicDatabaseManager::PrepareDBBackup()
{
	FScopeLock Guard(&Lock);
	if (!bIsOriginal || !IsValid() || DataDirectory.IsEmpty())
	{
		return;
	}
	const FString BackupDir = DataDirectory + TEXT("Backup");
	if (!DbMakePrivateDirectory(BackupDir) || !BackupTo(*(BackupDir + TEXT("/backup.db"))))
	{
		UE_LOG(LogVornicDatabase, Warning, TEXT("The settings database backup was not refreshed."));
	}
}

bool FVornicDatabaseManager::SetLastUpdate(FString Value)
{
	FScopeLock Guard(&Lock);
	if (!bIsInitialized)
	{
		return false;
	}
	if (HasSettingsRow())
	{
		return DbExec(*this, TEXT("UPDATE settings SET last_update = ?1"), {Value});
	}
	return DbExec(*this,
		TEXT("INSERT INTO settings (add_model, contacts, recent, shared, public_models, selected_item, import_models, first_run, last_update) ")
		TEXT("VALUES (0, 0, 0, 0, 0, 0, 0, 1, ?1)"),
		{Value});
}

bool FVornicDatabaseManager::Exec(const TCHAR* Sql, const TArray<FString>& Params)
{
	TArray<FDbParam> Bound;
	for (const FString& Param : Params)
	{
		Bound.Add(FDbParam(Param));
	}
	return DbExec(*this, Sql, Bound);
}
