// The settings database showroom.db: its file, schema and upgrades, and every table operation.
// One connection is shared by the whole process; operations of several statements run under the
// manager's lock in one transaction.
#pragma once

#include <memory>

#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"
#include "SQLiteDatabase.h"
#include "Templates/SharedPointer.h"
#include "VornicCoreEnums.h"

struct FVRPackageMetaData;
struct FVersionInfo;
struct FUserInfo;

// The general columns of the settings row.
struct VORNICCORE_API FRunSettings
{
	int32 first_run = 0;
	int32 import_models = 0;
	int32 selected_item = 0;
	int32 public_models = 0;
	int32 shared = 0;
	int32 recent = 0;
	int32 contacts = 0;
	int32 add_model = 0;
	FString last_update;
	FString default_mic;
	int32 sort_order = 0;
	int32 show_steam_warning = 0;
	FString ui_language;
};

struct VORNICCORE_API FVRPackageEnterpriseKey
{
	int32 Id = 0;
	FString Name;
	// The deciphered secret.
	FString Secret;
};

struct VORNICCORE_API FDeviceAttribute
{
	FDeviceAttribute(FString InName, FString InValue) : Name(MoveTemp(InName)), Value(MoveTemp(InValue)) {}

	FString Name;
	FString Value;
};

class VORNICCORE_API FVornicDatabaseManager : public FSQLiteDatabase
{
public:
	static constexpr int32 CurrentVersion = 33;

	static FVornicDatabaseManager* Get();

	FVornicDatabaseManager();
	virtual ~FVornicDatabaseManager() override;

	// Lifecycle.
	void Init();
	// As Init, with the data directory given instead of the paths manager's.
	void InitWithDirectory(const FString& InDataDirectory);
	bool InitDb(const FString& InDataDirectory);
	bool IsDBInitialized() const { return bIsInitialized; }
	bool IsDBOriginal() const { return bIsOriginal; }
	// True after the last attempt to open the database failed (waiters stop waiting).
	bool HasOpenFailed() const { return bOpenFailed; }
	void Shutdown();
	// Finalises the cached statements, then closes the connection.
	bool Close();
	// The connection's compiled statements, reused by the manager's statement helpers.
	class FDbStatementCache& StatementCache() { return *Statements; }
	void PrepareDBBackup();
	bool SetLastUpdate(FString Value);
	// The name of the open file inside the data directory.
	const FString& GetDatabaseFileName() const { return DatabaseFileName; }
	// The pass phrase of the enterprise-key secrets (a setting; see the constructor).
	void SetEnterpriseKeyPassPhrase(const FString& InPassPhrase) { PassPhrase = InPassPhrase; }

	// Schema and versions.
	bool InitDBTabales(const FString& SchemaName);
	bool GetDBVersion(int32& OutVersion);
	bool SetDBVersion(int32 Version);
	bool UpgradeDB();
	bool SettingsHasColumn(const FString& ColumnName);
	bool MigrateOlderDB(int32 Target);

	// Package content rows.
	bool AddVRItem(TSharedPtr<FVRPackageMetaData> Record, bool bAddThumb);
	bool GetAllVRPackages(TArray<TSharedPtr<FVRPackageMetaData>>& OutPackages, ESearchType SearchType, bool bShowMainOnly,
		EOrderType OrderType, const FString& SearchText, FString OrgId);
	bool GetVRPackage(FString PackageGuid, TSharedPtr<FVRPackageMetaData>& OutPackage, EModelCategory Category, FString LessonGuid);
	bool DeleteVRPackage(FString PackageGuid, EModelCategory Category);
	bool DeleteExpiredPackages(TArray<TSharedPtr<FVRPackageMetaData>>& OutDeleted);
	bool GetAllCloudItemGuids(TArray<FString>& OutGuids, EModelCategory Category);
	bool Has_360sim(FString PackageGuid, FString& OutKind);
	bool Update_Item_Has_360sim(FString PackageGuid, FString Kind);

	// Catalog membership, tags and thumbs.
	bool GetCatalogItems(FString CatalogGuid, TMap<FString, FString>& OutItems, EOrderType OrderType, const FString& SearchText,
		EModelCategory Category);
	bool GetItemsNotInCatalog(FString ItemGuid, FString CatalogGuid, TArray<FString>& OutCatalogs);
	bool AddItemCatalogs(FString ItemGuid, TArray<FString> CatalogGuids);
	bool AddCatalogItems(FString CatalogGuid, TMap<FString, FString> Items);
	bool AddThumb(const FString& FileName, const FString& Url, int32 Size);
	bool AddTags(FString ItemGuid, TArray<FString> Tags);
	bool GetItemTags(FString ItemGuid, TArray<FString>& OutTags);
	bool GetItemCatalogs(FString ItemGuid, TArray<FString>& OutCatalogs);
	bool GetThumb(FString ThumbGuid, FString& OutType, FString& OutUrl, int32& OutSize);

	// Settings row.
	bool Get_Settings(FRunSettings& OutSettings);
	bool UpdateSettings(FString Value, FString ColumnName);
	bool UpdateVRWalk(bool bValue);
	bool UpdateTouchscreen(bool bValue);
	bool UpdateShowFPS(bool bValue);
	bool UpdateGraphicsSettings(int32 Value);
	bool UpdateSplatQuality(int32 Value);
	bool UpdateMobileShadowSettings(int32 Value);
	bool GetVRWalkEnabled();
	bool GetTouchscreenEnabled();
	bool GetShowFPS();
	bool GetGraphicsSettings(int32& OutValue);
	bool GetSplatQuality(int32& OutValue);
	bool GetMobileShadowSettings(int32& OutValue);

	// Users.
	bool GetActiveUser(FString& OutGuid, bool bOnlyActive);
	bool GetLoggedInUser(FString& OutGuid);
	bool LogOutUser();
	bool ToggleActiveUser(const FString& Guid, bool bLoggedIn);
	bool GetUserInfo(const FString& Guid, TSharedPtr<FUserInfo>& InOutInfo);
	bool AddUser(TSharedPtr<FUserInfo> Info);
	bool SetUserOrg(FString OrgId);
	bool SetIsOfflineEnabled(const FString& PackageGuid, bool bOffline);

	// Item versions.
	bool AddVersion(TSharedPtr<FVersionInfo> Version);
	bool ReplaceItemVersions(const FString& ItemGuid, const TArray<TSharedPtr<FVersionInfo>>& Versions);
	bool GetItemVersions(FString ItemGuid, TArray<TSharedPtr<FVersionInfo>>& OutVersions);
	bool GetVersion(FString VersionGuid, TSharedPtr<FVersionInfo> Version);
	bool DeleteVersion(FString VersionGuid);
	bool GetAllVersionGuids(TArray<FString>& OutGuids);

	// Lessons, branding, anchors, enterprise keys and device attributes.
	bool AddLessonAttempts(const FString& ContentGuid, int32 RemainingAttempts);
	bool GetLessonRemainingAttempts(const FString& ContentGuid, int32& OutRemaining);
	bool GetBrandingData(FString& OutOrgId, FString& OutExpDate);
	bool SetBrandingData(FString OrgId, FString ExpDate);
	bool RemoveBranding();
	bool GetAnchorUUID(FString AnchorName, FString& OutUuid);
	bool DeleteAnchor(FString AnchorName);
	bool AddEnterpriseKey(const FString& Name, const FString& Secret);
	bool UpdateEnterpriseKey(int32 Id, const FString& Name, const FString& Secret);
	bool ListEnterpriseKeys(TArray<FVRPackageEnterpriseKey>& OutKeys);
	bool GetEnterpriseKeys(const FString& Name, TArray<FVRPackageEnterpriseKey>& OutKeys);
	bool DeleteEnterpriseKey(int32 Id);
	FString GetDeviceAttributeValue(const FString& Name);
	bool SetDeviceAttributeValue(const FString& Name, const FString& Value);
	bool RemoveDeviceAttributeValue(const FString& Name);
	bool HasDeviceAttributeName(FString Name);
	bool ListDeviceAttributes(TArray<FDeviceAttribute>& OutAttributes);

private:
	friend class FVornicDatabaseTransaction;
	friend struct FDbStatementFailures;

	bool OpenMainConnection(const FString& FilePath, ESQLiteDatabaseOpenMode Mode);
	void ApplyConnectionPragmas();
	bool CopyDatabaseInUse(const FString& InDataDirectory);
	// Puts the moved-aside file of a migration that never finished back in place of the main file.
	void RecoverInterruptedMigration();
	bool CreateTables(const FString& SchemaName);
	bool RunUpgradeStep(int32 Step);
	bool TableExists(const TCHAR* SchemaName, const TCHAR* TableName);
	bool TableHasColumn(const TCHAR* SchemaName, const TCHAR* TableName, const TCHAR* ColumnName);
	bool AddColumnIfMissing(const TCHAR* TableName, const TCHAR* ColumnName, const TCHAR* Declaration);
	bool CopyTableByName(const TCHAR* TableName);
	bool MigrateRows(int32 Target);

	// Statement helpers: every value is bound as a parameter.
	bool Exec(const TCHAR* Sql, const TArray<FString>& Params = TArray<FString>());
	bool ExecSetting(const TCHAR* Column, int64 Value);
	bool ReadFirstSettingsInt(const TCHAR* Column, int64& OutValue);
	bool HasSettingsRow();
	bool InsertDefaultSettingsRow();

	bool GetEnterpriseKeysWhere(const FString* Name, TArray<FVRPackageEnterpriseKey>& OutKeys);
	bool DeletePackageInternal(const FString& PackageGuid, EModelCategory Category, TArray<FString>& Visited, int32 Depth);

	// Owner list for reads: "-1" and, when somebody is signed in, that user's id.
	bool CurrentOwner(FString& OutUser);
	// Whether the row GetVRPackage would deliver for the package (of the signed-in user, else the
	// public one) is kept offline; SignedInUser null when nobody is signed in.
	bool IsStoredPackageKeptOffline(const FString& PackageGuid, const FString* SignedInUser);
	// AddTags without a transaction of its own.
	bool ReplaceTags(const FString& ItemGuid, const TArray<FString>& Tags);

	FString DatabaseFileName = TEXT("showroom.db");
	bool bIsOriginal = true;
	bool bIsInitialized = false;
	bool bOpenFailed = false;
	int32 DatabaseVersion = 0;

	// The folder the database was opened in (ends with a slash).
	FString DataDirectory;
	// The working copy of this process, to be removed at shutdown.
	FString WorkingCopyPath;
	FString PassPhrase;
	bool bMadeWorkingCopy = false;
	mutable FCriticalSection Lock;
	std::unique_ptr<class FDbStatementCache> Statements;
	// Open savepoints of the thread that holds Lock.
	int32 SavepointDepth = 0;
	// Statements of the manager's helpers that failed so far (a transaction compares the count).
	int64 FailedStatements = 0;
};
