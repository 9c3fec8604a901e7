// The schema of showroom.db, its version and the upgrade of every earlier version.
#include "Engine/Engine.h"
#include "HAL/FileManager.h"
#include "Logging/LogMacros.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Misc/Paths.h"
#include "SQLitePreparedStatement.h"
#include "VornicDatabaseInternal.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicDatabaseSchema, Log, All);

namespace
{
// Table definitions; %s is the quoted schema name.
const TCHAR* const CurrentTables[] = {
	TEXT("CREATE TABLE IF NOT EXISTS %s.content (guid TEXT NOT NULL, title TEXT NOT NULL, description TEXT, type INTEGER DEFAULT 0, ")
	TEXT("thumb_guid TEXT, publisher_name TEXT, created_date TEXT, show_main INTEGER, has_360 TEXT NULL, ref_user TEXT DEFAULT '-1', ")
	TEXT("is_donated INTEGER, is_resharable INTEGER DEFAULT 0, has_version INTEGER DEFAULT 0, ref_org TEXT DEFAULT '', ")
	TEXT("video_url TEXT DEFAULT '', store_url TEXT DEFAULT '', platform_type INTEGER DEFAULT 0, cloud_offline_enabled INTEGER DEFAULT 0, ")
	TEXT("is_offline INTEGER DEFAULT 0, expiration_date TEXT DEFAULT '', category TEXT NOT NULL, shared_from_guid TEXT NULL, ")
	TEXT("shared_from_name TEXT NULL, has_permission INTEGER DEFAULT 0, status INTEGER DEFAULT 0, lesson_guid TEXT DEFAULT '', ")
	TEXT("resource_updated_date TEXT NULL, PRIMARY KEY (guid, ref_user, ref_org, category, lesson_guid))"),
	TEXT("CREATE TABLE IF NOT EXISTS %s.thumb (guid TEXT PRIMARY KEY, type TEXT NOT NULL, thumb_size INTEGER, url TEXT)"),
	TEXT("CREATE TABLE IF NOT EXISTS %s.user (guid TEXT PRIMARY KEY, name TEXT NOT NULL, password TEXT NOT NULL, email TEXT, about TEXT, ")
	TEXT("thumb_guid TEXT, is_active INTEGER, is_paired INTEGER, device_id TEXT NULL, is_logged_in INTEGER DEFAULT 1, ref_org TEXT DEFAULT '')"),
	TEXT("CREATE TABLE IF NOT EXISTS %s.catalog_items (catalog_guid TEXT NOT NULL, item_guid TEXT NOT NULL, lesson_guid TEXT DEFAULT '', ")
	TEXT("PRIMARY KEY (catalog_guid, item_guid, lesson_guid))"),
	TEXT("CREATE TABLE IF NOT EXISTS %s.item_tags (item_guid TEXT NOT NULL, item_tag TEXT NOT NULL, PRIMARY KEY (item_guid, item_tag))"),
	TEXT("CREATE TABLE IF NOT EXISTS %s.settings (add_model INTEGER DEFAULT 0, contacts INTEGER DEFAULT 0, recent INTEGER DEFAULT 0, ")
	TEXT("shared INTEGER DEFAULT 0, public_models INTEGER DEFAULT 0, selected_item INTEGER DEFAULT 0, import_models INTEGER DEFAULT 0, ")
	TEXT("first_run INTEGER DEFAULT 1, last_update TEXT, vr_walk INTEGER DEFAULT 0, default_mic TEXT, quality_level INTEGER DEFAULT -1, ")
	TEXT("touchscreen INTEGER DEFAULT 0, show_fps INTEGER DEFAULT 0, mobile_shadow INTEGER DEFAULT 0, sort_order INTEGER DEFAULT 0, ")
	TEXT("show_steam_warning INTEGER DEFAULT 0, ui_language TEXT DEFAULT '', splat_quality INTEGER DEFAULT -1, vr_graphics TEXT DEFAULT '')"),
	TEXT("CREATE TABLE IF NOT EXISTS %s.item_version (guid TEXT PRIMARY KEY, editor_name TEXT NOT NULL, ref_item_guid TEXT NOT NULL, ")
	TEXT("url TEXT NOT NULL, is_saved INTEGER DEFAULT 0)"),
	TEXT("CREATE TABLE IF NOT EXISTS %s.lesson_attempts (content_guid TEXT NOT NULL, user_guid TEXT NOT NULL, remaining_attempts INTEGER DEFAULT -1)"),
	TEXT("CREATE TABLE IF NOT EXISTS %s.branding (org_id TEXT NOT NULL, exp_date TEXT NOT NULL)"),
	TEXT("CREATE TABLE IF NOT EXISTS %s.anchors (anchor_uuid TEXT NOT NULL UNIQUE PRIMARY KEY, anchor_name TEXT NOT NULL)"),
	TEXT("CREATE TABLE IF NOT EXISTS %s.enterprise_keys (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, secret TEXT NOT NULL)"),
	TEXT("CREATE TABLE IF NOT EXISTS %s.device_attributes (attribute_name TEXT NOT NULL UNIQUE, attribute_value TEXT NOT NULL)"),
};

// The twenty columns of the older item table (and of content before lesson_guid was added).
const TCHAR* const ItemColumns20 =
	TEXT("guid TEXT NOT NULL, title TEXT NOT NULL, description TEXT, type INTEGER DEFAULT 0, thumb_guid TEXT, publisher_name TEXT, ")
	TEXT("created_date TEXT, show_main INTEGER, has_360 TEXT NULL, ref_user TEXT DEFAULT '-1', is_donated INTEGER, ")
	TEXT("is_resharable INTEGER DEFAULT 0, has_version INTEGER DEFAULT 0, ref_org TEXT DEFAULT '', video_url TEXT DEFAULT '', ")
	TEXT("store_url TEXT DEFAULT '', platform_type INTEGER DEFAULT 0, cloud_offline_enabled INTEGER DEFAULT 0, is_offline INTEGER DEFAULT 0, ")
	TEXT("expiration_date TEXT DEFAULT ''");

const TCHAR* const ItemColumnNames[] = {
	TEXT("guid"), TEXT("title"), TEXT("description"), TEXT("type"), TEXT("thumb_guid"), TEXT("publisher_name"), TEXT("created_date"),
	TEXT("show_main"), TEXT("has_360"), TEXT("ref_user"), TEXT("is_donated"), TEXT("is_resharable"), TEXT("has_version"), TEXT("ref_org"),
	TEXT("video_url"), TEXT("store_url"), TEXT("platform_type"), TEXT("cloud_offline_enabled"), TEXT("is_offline"), TEXT("expiration_date"),
};

const TCHAR* const ItemVersionTable =
	TEXT("CREATE TABLE IF NOT EXISTS item_version (guid TEXT PRIMARY KEY, editor_name TEXT NOT NULL, ref_item_guid TEXT NOT NULL, ")
	TEXT("url TEXT NOT NULL, is_saved INTEGER DEFAULT 0)");

const TCHAR* const ModelUsersColumns =
	TEXT("item_guid TEXT NOT NULL, user_guid TEXT NOT NULL, category TEXT NOT NULL, shared_from_guid TEXT, shared_from_name TEXT, ")
	TEXT("has_permission INTEGER DEFAULT 0, status INTEGER DEFAULT 0, PRIMARY KEY (item_guid, user_guid)");

// Schema names are plain identifiers of our own ("main", "old_db").
bool IsPlainIdentifier(const FString& Name)
{
	if (Name.IsEmpty() || Name.Len() > 64)
	{
		return false;
	}
	for (int32 Index = 0; Index < Name.Len(); ++Index)
	{
		const TCHAR Ch = Name[Index];
		const bool bLetter = (Ch >= 'a' && Ch <= 'z') || (Ch >= 'A' && Ch <= 'Z') || Ch == '_';
		const bool bDigit = Ch >= '0' && Ch <= '9';
		if (!bLetter && !(bDigit && Index > 0))
		{
			return false;
		}
	}
	return true;
}

FString Quoted(const FString& Identifier)
{
	return TEXT("\"") + Identifier + TEXT("\"");
}

// Column names of a table as the file declares them.
TArray<FString> TableColumns(FSQLiteDatabase& Db, const TCHAR* Schema, const TCHAR* Table)
{
	TArray<FString> Names;
	DbQuery(Db, *FString::Printf(TEXT("PRAGMA %s.table_info(%s)"), *Quoted(Schema), *Quoted(Table)), {},
		[&Names](const FSQLitePreparedStatement& Row) { Names.Add(DbText(Row, TEXT("name"))); });
	return Names;
}

bool ContainsIgnoreCase(const TArray<FString>& Names, const FString& Name)
{
	for (const FString& Candidate : Names)
	{
		if (Candidate.Equals(Name, ESearchCase::IgnoreCase))
		{
			return true;
		}
	}
	return false;
}
} // namespace

bool FVornicDatabaseManager::GetDBVersion(int32& OutVersion)
{
	FScopeLock Guard(&Lock);
	if (!IsValid())
	{
		return false;
	}
	bool bRead = false;
	DbQuery(*this, TEXT("PRAGMA user_version"), {}, [&](const FSQLitePreparedStatement& Row)
	{
		int32 Value = 0;
		if (Row.GetColumnValueByName(TEXT("user_version"), Value))
		{
			OutVersion = Value;
			bRead = true;
		}
	});
	return bRead;
}

bool FVornicDatabaseManager::SetDBVersion(int32 Version)
{
	FScopeLock Guard(&Lock);
	return IsValid() && SetUserVersion(Version);
}

bool FVornicDatabaseManager::TableExists(const TCHAR* SchemaName, const TCHAR* TableName)
{
	int64 Count = 0;
	DbQuery(*this, *FString::Printf(TEXT("SELECT count(*) AS n FROM %s.sqlite_master WHERE type = 'table' AND name = ?1"), *Quoted(SchemaName)),
		{FString(TableName)}, [&Count](const FSQLitePreparedStatement& Row) { Count = DbInt(Row, TEXT("n")); });
	return Count > 0;
}

bool FVornicDatabaseManager::TableHasColumn(const TCHAR* SchemaName, const TCHAR* TableName, const TCHAR* ColumnName)
{
	return ContainsIgnoreCase(TableColumns(*this, SchemaName, TableName), ColumnName);
}

bool FVornicDatabaseManager::SettingsHasColumn(const FString& ColumnName)
{
	FScopeLock Guard(&Lock);
	return IsValid() && TableHasColumn(TEXT("main"), TEXT("settings"), *ColumnName);
}

bool FVornicDatabaseManager::AddColumnIfMissing(const TCHAR* TableName, const TCHAR* ColumnName, const TCHAR* Declaration)
{
	if (!TableExists(TEXT("main"), TableName))
	{
		// A column cannot be added to a table the file does not have.
		return false;
	}
	if (TableHasColumn(TEXT("main"), TableName, ColumnName))
	{
		return true;
	}
	return Execute(*FString::Printf(TEXT("ALTER TABLE %s ADD COLUMN %s %s"), *Quoted(TableName), ColumnName, Declaration));
}

bool FVornicDatabaseManager::CreateTables(const FString& SchemaName)
{
	if (!IsPlainIdentifier(SchemaName))
	{
		return false;
	}
	bool bAll = true;
	for (const TCHAR* Definition : CurrentTables)
	{
		bAll = Execute(*FString::Printf(Definition, *Quoted(SchemaName))) && bAll;
	}
	return bAll;
}

bool FVornicDatabaseManager::InitDBTabales(const FString& SchemaName)
{
	FScopeLock Guard(&Lock);
	if (!IsValid())
	{
		return false;
	}
	FVornicDatabaseTransaction Transaction(*this);
	// The version is written only once every table exists.
	const bool bOk = Transaction.IsStarted() && CreateTables(SchemaName) && SetDBVersion(CurrentVersion);
	if (!bOk)
	{
		Transaction.Rollback();
		UE_LOG(LogVornicDatabaseSchema, Warning, TEXT("The settings database tables could not be created."));
		return false;
	}
	return Transaction.Commit();
}

bool FVornicDatabaseManager::UpgradeDB()
{
	FScopeLock Guard(&Lock);
	if (!IsValid())
	{
		return false;
	}
	int32 Version = DatabaseVersion;
	if (Version > CurrentVersion - 1)
	{
		return true;
	}
	if (Version < 1)
	{
		Version = 1;
	}
	for (; Version < CurrentVersion; ++Version)
	{
		bool bStepOk = false;
		if (Version == 7 || Version == 8 || Version == 9)
		{
			// The legacy migration writes the version of the file it builds.
			bStepOk = MigrateOlderDB(Version + 1);
		}
		else if (Version == 19)
		{
			{
				FVornicDatabaseTransaction Transaction(*this);
				bStepOk = Transaction.IsStarted()
					&& Execute(*FString::Printf(TEXT("CREATE TABLE IF NOT EXISTS content (%s, PRIMARY KEY (guid, ref_user, ref_org))"), ItemColumns20));
				bStepOk = bStepOk ? Transaction.Commit() : (Transaction.Rollback(), false);
			}
			bStepOk = bStepOk && MigrateOlderDB(20);
		}
		else
		{
			FVornicDatabaseTransaction Transaction(*this);
			bStepOk = Transaction.IsStarted() && RunUpgradeStep(Version) && SetDBVersion(Version + 1);
			if (bStepOk)
			{
				bStepOk = Transaction.Commit();
			}
			else
			{
				Transaction.Rollback();
			}
		}
		if (!bStepOk)
		{
			UE_LOG(LogVornicDatabaseSchema, Warning, TEXT("Upgrade step %d of the settings database failed; the file stays at version %d."), Version, Version);
			DatabaseVersion = Version;
			return false;
		}
	}
	DatabaseVersion = CurrentVersion;
	return true;
}

bool FVornicDatabaseManager::RunUpgradeStep(int32 Step)
{
	switch (Step)
	{
	case 1: return AddColumnIfMissing(TEXT("item"), TEXT("is_donated"), TEXT("INTEGER"));
	case 2: return AddColumnIfMissing(TEXT("user"), TEXT("password"), TEXT("TEXT"));
	case 3: return AddColumnIfMissing(TEXT("thumb"), TEXT("thumb_size"), TEXT("INTEGER"));
	case 4: return AddColumnIfMissing(TEXT("settings"), TEXT("last_update"), TEXT("TEXT"));
	case 5:
		return AddColumnIfMissing(TEXT("item"), TEXT("has_version"), TEXT("INTEGER DEFAULT 0"))
			&& Execute(ItemVersionTable)
			&& AddColumnIfMissing(TEXT("model_users"), TEXT("has_permission"), TEXT("INTEGER DEFAULT 0"));
	case 6: return AddColumnIfMissing(TEXT("user"), TEXT("is_logged_in"), TEXT("INTEGER DEFAULT 1"));
	case 10: return true;
	case 11: return AddColumnIfMissing(TEXT("settings"), TEXT("vr_walk"), TEXT("INTEGER DEFAULT 0"));
	case 12: return AddColumnIfMissing(TEXT("settings"), TEXT("default_mic"), TEXT("TEXT"));
	case 13: return AddColumnIfMissing(TEXT("settings"), TEXT("quality_level"), TEXT("INTEGER DEFAULT -1"));
	case 14: return AddColumnIfMissing(TEXT("settings"), TEXT("touchscreen"), TEXT("INTEGER DEFAULT 0"));
	case 15:
		return AddColumnIfMissing(TEXT("item"), TEXT("video_url"), TEXT("TEXT DEFAULT ''"))
			& AddColumnIfMissing(TEXT("item"), TEXT("store_url"), TEXT("TEXT DEFAULT ''"))
			& AddColumnIfMissing(TEXT("item"), TEXT("platform_type"), TEXT("INTEGER DEFAULT 0"));
	case 16:
		return AddColumnIfMissing(TEXT("item"), TEXT("cloud_offline_enabled"), TEXT("INTEGER DEFAULT 0"))
			& AddColumnIfMissing(TEXT("item"), TEXT("is_offline"), TEXT("INTEGER DEFAULT 0"))
			& AddColumnIfMissing(TEXT("item"), TEXT("expiration_date"), TEXT("TEXT DEFAULT ''"));
	case 17: return AddColumnIfMissing(TEXT("settings"), TEXT("show_fps"), TEXT("INTEGER DEFAULT 0"));
	case 18: return AddColumnIfMissing(TEXT("settings"), TEXT("mobile_shadow"), TEXT("INTEGER DEFAULT 0"));
	case 20:
		return Execute(TEXT("CREATE TABLE IF NOT EXISTS branding (org_id TEXT NOT NULL, exp_date TEXT NOT NULL)"))
			& Execute(TEXT("CREATE TABLE IF NOT EXISTS anchors (anchor_uuid TEXT NOT NULL UNIQUE PRIMARY KEY, anchor_name TEXT NOT NULL)"));
	case 21: return AddColumnIfMissing(TEXT("content"), TEXT("lesson_guid"), TEXT("TEXT DEFAULT ''"));
	case 22:
	{
		// Both tables are rebuilt with wider keys; the old ones are dropped only after their rows
		// reached the new ones (the step's transaction undoes everything otherwise).
		const FString Columns26 = FString(TEXT("guid, title, description, type, thumb_guid, publisher_name, created_date, show_main, has_360, "))
			+ TEXT("ref_user, is_donated, is_resharable, has_version, ref_org, video_url, store_url, platform_type, cloud_offline_enabled, ")
			+ TEXT("is_offline, expiration_date, category, shared_from_guid, shared_from_name, has_permission, status, lesson_guid");
		return AddColumnIfMissing(TEXT("catalog_items"), TEXT("lesson_guid"), TEXT("TEXT DEFAULT ''"))
			&& Execute(*FString::Printf(TEXT("CREATE TABLE IF NOT EXISTS new_content (%s, category TEXT NOT NULL, shared_from_guid TEXT NULL, ")
				TEXT("shared_from_name TEXT NULL, has_permission INTEGER DEFAULT 0, status INTEGER DEFAULT 0, lesson_guid TEXT DEFAULT '', ")
				TEXT("PRIMARY KEY (guid, ref_user, ref_org, category, lesson_guid))"), ItemColumns20))
			&& Execute(*FString::Printf(TEXT("INSERT INTO new_content (%s) SELECT %s FROM content"), *Columns26, *Columns26))
			&& Execute(TEXT("DROP TABLE content"))
			&& Execute(TEXT("ALTER TABLE new_content RENAME TO content"))
			&& Execute(TEXT("CREATE TABLE IF NOT EXISTS catalog_items_new (catalog_guid TEXT NOT NULL, item_guid TEXT NOT NULL, ")
				TEXT("lesson_guid TEXT DEFAULT '', PRIMARY KEY (catalog_guid, item_guid, lesson_guid))"))
			&& Execute(TEXT("INSERT INTO catalog_items_new (catalog_guid, item_guid, lesson_guid) SELECT catalog_guid, item_guid, lesson_guid FROM catalog_items"))
			&& Execute(TEXT("DROP TABLE catalog_items"))
			&& Execute(TEXT("ALTER TABLE catalog_items_new RENAME TO catalog_items"));
	}
	case 23:
		return AddColumnIfMissing(TEXT("content"), TEXT("resource_updated_date"), TEXT("TEXT NULL"))
			&& Execute(TEXT("UPDATE content SET resource_updated_date = created_date"));
	case 24:
		return Execute(TEXT("CREATE TABLE IF NOT EXISTS enterprise_keys (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, secret TEXT NOT NULL)"));
	case 25:
		return Execute(TEXT("CREATE TABLE IF NOT EXISTS device_attributes (attribute_name TEXT NOT NULL UNIQUE, attribute_value TEXT NOT NULL)"));
	case 26: return AddColumnIfMissing(TEXT("settings"), TEXT("sort_order"), TEXT("INTEGER DEFAULT 0"));
	case 27:
	{
		if (!TableExists(TEXT("main"), TEXT("encryption_keys")))
		{
			return true;
		}
		if (!TableExists(TEXT("main"), TEXT("enterprise_keys")))
		{
			return Execute(TEXT("ALTER TABLE encryption_keys RENAME TO enterprise_keys"));
		}
		// Step 24 already made an enterprise_keys table: the older rows move into it.
		int64 Existing = 0;
		DbQuery(*this, TEXT("SELECT count(*) AS n FROM enterprise_keys"), {},
			[&Existing](const FSQLitePreparedStatement& Row) { Existing = DbInt(Row, TEXT("n")); });
		if (Existing == 0)
		{
			return Execute(TEXT("DROP TABLE enterprise_keys")) && Execute(TEXT("ALTER TABLE encryption_keys RENAME TO enterprise_keys"));
		}
		return Execute(TEXT("INSERT INTO enterprise_keys (name, secret) SELECT name, secret FROM encryption_keys ORDER BY id"))
			&& Execute(TEXT("DROP TABLE encryption_keys"));
	}
	case 28: return AddColumnIfMissing(TEXT("settings"), TEXT("show_steam_warning"), TEXT("INTEGER DEFAULT 0"));
	case 29: return AddColumnIfMissing(TEXT("settings"), TEXT("ui_language"), TEXT("TEXT DEFAULT ''"));
	case 30:
	case 31: return AddColumnIfMissing(TEXT("settings"), TEXT("splat_quality"), TEXT("INTEGER DEFAULT -1"));
	case 32:
		// The last step also creates every current table that no earlier step made (lesson_attempts
		// has no step of its own), so an upgraded file holds the whole current layout.
		return AddColumnIfMissing(TEXT("settings"), TEXT("vr_graphics"), TEXT("TEXT DEFAULT ''")) && CreateTables(TEXT("main"));
	default: return false;
	}
}

bool FVornicDatabaseManager::CopyTableByName(const TCHAR* TableName)
{
	if (!TableExists(TEXT("old_db"), TableName))
	{
		return true;
	}
	// Only column names of the table this file declares reach the statement text.
	const TArray<FString> Target = TableColumns(*this, TEXT("main"), TableName);
	const TArray<FString> Source = TableColumns(*this, TEXT("old_db"), TableName);
	TArray<FString> NotNull;
	DbQuery(*this, *FString::Printf(TEXT("PRAGMA main.table_info(%s)"), *Quoted(TableName)), {}, [&NotNull](const FSQLitePreparedStatement& Row)
	{
		if (DbInt(Row, TEXT("notnull")) != 0)
		{
			NotNull.Add(DbText(Row, TEXT("name")));
		}
	});
	FString Columns;
	FString Values;
	for (const FString& Name : Target)
	{
		if (ContainsIgnoreCase(Source, Name))
		{
			const FString Separator = Columns.IsEmpty() ? TEXT("") : TEXT(", ");
			Columns += Separator + Quoted(Name);
			// A column the older layout added later may be NULL where this layout requires a text.
			Values += Separator + (ContainsIgnoreCase(NotNull, Name) ? FString::Printf(TEXT("COALESCE(%s, '')"), *Quoted(Name)) : Quoted(Name));
		}
	}
	if (Columns.IsEmpty())
	{
		return true;
	}
	return Execute(*FString::Printf(TEXT("INSERT INTO main.%s (%s) SELECT %s FROM old_db.%s"), *Quoted(TableName), *Columns, *Values, *Quoted(TableName)));
}

bool FVornicDatabaseManager::MigrateRows(int32 Target)
{
	const TArray<FString> OldItem = TableColumns(*this, TEXT("old_db"), TEXT("item"));
	const TArray<FString> OldUser = TableColumns(*this, TEXT("old_db"), TEXT("user"));
	const bool bOldModelUsers = TableExists(TEXT("old_db"), TEXT("model_users"));

	// Rows of item, with the older text kinds turned into kind bits.
	if (!OldItem.IsEmpty())
	{
		if (Target == 9)
		{
			FString Into;
			FString From;
			for (const TCHAR* Name : ItemColumnNames)
			{
				if (!ContainsIgnoreCase(OldItem, Name) || FString(Name) == TEXT("is_resharable") || FString(Name) == TEXT("ref_org"))
				{
					continue;
				}
				Into += (Into.IsEmpty() ? TEXT("") : TEXT(", ")) + FString(Name);
				if (FString(Name) == TEXT("type"))
				{
					From += (From.IsEmpty() ? TEXT("") : TEXT(", "))
						+ FString(TEXT("CASE WHEN typeof(type) = 'integer' THEN type WHEN lower(type) = 'package' THEN 2 WHEN lower(type) = 'catalog' THEN 1 ELSE 0 END"));
				}
				else
				{
					From += (From.IsEmpty() ? TEXT("") : TEXT(", ")) + FString(Name);
				}
			}
			Execute(*FString::Printf(TEXT("INSERT OR IGNORE INTO main.item (%s, is_resharable, ref_org) SELECT %s, 0, '' FROM old_db.item"), *Into, *From));
		}
		else if (Target != 20 && !CopyTableByName(TEXT("item")))
		{
			return false;
		}
	}

	if (!CopyTableByName(TEXT("thumb")))
	{
		return false;
	}
	if (Target == 9 && !OldUser.IsEmpty())
	{
		// Accounts are rebuilt with this device's identity.
		FString Into;
		for (const TCHAR* Name : {TEXT("guid"), TEXT("email"), TEXT("about"), TEXT("thumb_guid"), TEXT("is_active"), TEXT("is_paired"), TEXT("is_logged_in")})
		{
			if (ContainsIgnoreCase(OldUser, Name))
			{
				Into += FString(Name) + TEXT(", ");
			}
		}
		const FString NameExpr = ContainsIgnoreCase(OldUser, TEXT("name")) ? TEXT("COALESCE(name, '')") : TEXT("''");
		const FString PasswordExpr = ContainsIgnoreCase(OldUser, TEXT("password")) ? TEXT("COALESCE(password, '')") : TEXT("''");
		DbExec(*this, *FString::Printf(TEXT("INSERT OR IGNORE INTO main.user (%sname, password, device_id, ref_org) SELECT %s%s, %s, ?1, '' FROM old_db.user"),
			*Into, *Into, *NameExpr, *PasswordExpr), {FVornicHardwareManager::GetDeviceUniqueId()});
	}
	else if (!CopyTableByName(TEXT("user")))
	{
		return false;
	}
	if (!CopyTableByName(TEXT("catalog_items")))
	{
		return false;
	}
	if (bOldModelUsers)
	{
		if (Target == 10)
		{
			const FString Permission = TableHasColumn(TEXT("old_db"), TEXT("model_users"), TEXT("has_permission")) ? TEXT("has_permission") : TEXT("0");
			Execute(*FString::Printf(TEXT("INSERT OR IGNORE INTO main.model_users (item_guid, user_guid, shared_from_guid, shared_from_name, has_permission, category, status) ")
				TEXT("SELECT item_guid, user_guid, shared_from_guid, shared_from_name, %s, ")
				TEXT("CASE lower(category) WHEN 'saved' THEN 'User' WHEN 'cloud' THEN 'User' WHEN 'saved_and_cloud' THEN 'User' ")
				TEXT("WHEN 'shared' THEN 'Shared' WHEN 'shared_and_saved' THEN 'Shared' WHEN 'vornic' THEN 'Vornic' WHEN 'saved_and_vornic' THEN 'Vornic' ")
				TEXT("WHEN 'demo' THEN 'Demo' WHEN 'saved_demo' THEN 'Vornic' ELSE '' END, ")
				TEXT("CASE lower(category) WHEN 'saved' THEN 1 WHEN 'cloud' THEN 2 WHEN 'saved_and_cloud' THEN 3 WHEN 'shared' THEN 2 ")
				TEXT("WHEN 'shared_and_saved' THEN 3 WHEN 'vornic' THEN 2 WHEN 'saved_and_vornic' THEN 3 WHEN 'demo' THEN 2 WHEN 'saved_demo' THEN 3 ELSE 0 END ")
				TEXT("FROM old_db.model_users"), *Permission));
		}
		else if (!CopyTableByName(TEXT("model_users")))
		{
			return false;
		}
	}
	if (!CopyTableByName(TEXT("item_tags")))
	{
		return false;
	}
	if (TableExists(TEXT("old_db"), TEXT("settings")))
	{
		Execute(TEXT("DELETE FROM main.settings"));
		if (!CopyTableByName(TEXT("settings")))
		{
			return false;
		}
	}
	if (!CopyTableByName(TEXT("item_version")))
	{
		return false;
	}

	if (Target == 20 && !OldItem.IsEmpty())
	{
		FString Into;
		FString From;
		for (const TCHAR* Name : ItemColumnNames)
		{
			if (ContainsIgnoreCase(OldItem, Name))
			{
				Into += FString(Name) + TEXT(", ");
				From += FString(TEXT("i.")) + Name + TEXT(", ");
			}
		}
		const FString Joined = bOldModelUsers
			? FString(TEXT("COALESCE(m.category, ''), m.shared_from_guid, m.shared_from_name, COALESCE(m.has_permission, 0), COALESCE(m.status, 0) ")
				TEXT("FROM old_db.item i LEFT JOIN old_db.model_users m ON m.item_guid = i.guid AND m.user_guid = i.ref_user"))
			: FString(TEXT("'', NULL, NULL, 0, 0 FROM old_db.item i"));
		if (!Execute(*FString::Printf(TEXT("INSERT INTO main.content (%scategory, shared_from_guid, shared_from_name, has_permission, status) SELECT %s%s"),
				*Into, *From, *Joined))
			|| !CopyTableByName(TEXT("item")))
		{
			return false;
		}
	}
	return true;
}

bool FVornicDatabaseManager::MigrateOlderDB(int32 Target)
{
	FScopeLock Guard(&Lock);
	if (!IsValid() || DataDirectory.IsEmpty())
	{
		return false;
	}
	IFileManager& Files = IFileManager::Get();
	// The open file is migrated (a working copy included); its rows stay in the moved-aside file
	// until the new file holds them.
	const FString MainPath = DataDirectory + DatabaseFileName;
	const FString OldPath = DataDirectory + TEXT("ziradazuvoze.db");
	if (Files.FileExists(*OldPath))
	{
		UE_LOG(LogVornicDatabaseSchema, Warning, TEXT("An earlier migration's file ziradazuvoze.db is still present; it is not overwritten."));
		return false;
	}
	Close();
	auto Reopen = [this, &MainPath]()
	{
		if (Open(*MainPath, ESQLiteDatabaseOpenMode::ReadWrite))
		{
			ApplyConnectionPragmas();
		}
	};
	if (!Files.Move(*OldPath, *MainPath, false))
	{
		Reopen();
		return false;
	}
	if (GEngine)
	{
		GEngine->AddOnScreenDebugMessage(-1, 10.0f, FColor::Red, TEXT("MoveOld One to new"));
	}
	auto Restore = [&]()
	{
		Close();
		IFileManager::Get().Delete(*MainPath, false, true, true);
		IFileManager::Get().Delete(*(MainPath + TEXT("-wal")), false, true, true);
		IFileManager::Get().Delete(*(MainPath + TEXT("-journal")), false, true, true);
		if (IFileManager::Get().Move(*MainPath, *OldPath, false))
		{
			Reopen();
		}
	};
	if (!OpenMainConnection(MainPath, ESQLiteDatabaseOpenMode::ReadWriteCreate))
	{
		Restore();
		return false;
	}
	ApplyConnectionPragmas();
	if (!DbExec(*this, TEXT("ATTACH DATABASE ?1 AS old_db"), {OldPath}))
	{
		Restore();
		return false;
	}
	bool bOk = false;
	{
		FVornicDatabaseTransaction Transaction(*this);
		bOk = Transaction.IsStarted() && CreateTables(TEXT("main"))
			&& Execute(*FString::Printf(TEXT("CREATE TABLE IF NOT EXISTS main.item (%s, PRIMARY KEY (guid, ref_user, ref_org))"), ItemColumns20))
			&& Execute(*FString::Printf(TEXT("CREATE TABLE IF NOT EXISTS main.model_users (%s)"), ModelUsersColumns))
			&& MigrateRows(Target) && SetDBVersion(Target);
		if (bOk)
		{
			bOk = Transaction.Commit();
		}
		else
		{
			Transaction.Rollback();
		}
	}
	Execute(TEXT("DETACH DATABASE old_db"));
	if (!bOk)
	{
		UE_LOG(LogVornicDatabaseSchema, Warning, TEXT("Migration of the settings database to version %d failed; the earlier file is restored."), Target);
		Restore();
		return false;
	}
	Files.Delete(*OldPath, false, true, true);
	DatabaseVersion = Target;
	return true;
}
