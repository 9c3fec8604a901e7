// Settings row, users, item versions, lesson attempts, branding, anchors, enterprise keys and
// device attributes of the settings database.
#include "Async/Async.h"
#include "HAL/GameThread.h"
#include "Engine/Engine.h"
#include "HAL/FileManager.h"
#include "Logging/LogMacros.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicDatabaseEvents.h"
#include "Misc/ConfinedPath.h"
#include "Package/VRPackageMetaData.h"
#include "Rest/UserInfo.h"
#include "SQLitePreparedStatement.h"
#include "VornicCoreUtils.h"
#include "VornicDatabaseInternal.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicDatabaseRows, Log, All);

namespace
{
const TCHAR* const SettingsColumns[] = {
	TEXT("add_model"), TEXT("contacts"), TEXT("recent"), TEXT("shared"), TEXT("public_models"), TEXT("selected_item"), TEXT("import_models"),
	TEXT("first_run"), TEXT("last_update"), TEXT("vr_walk"), TEXT("default_mic"), TEXT("quality_level"), TEXT("touchscreen"), TEXT("show_fps"),
	TEXT("mobile_shadow"), TEXT("sort_order"), TEXT("show_steam_warning"), TEXT("ui_language"), TEXT("splat_quality"), TEXT("vr_graphics"),
};

// The canonical name of a settings column, or null when the name is not one.
const TCHAR* FindSettingsColumn(const FString& Name)
{
	for (const TCHAR* Column : SettingsColumns)
	{
		if (Name.Equals(Column, ESearchCase::IgnoreCase))
		{
			return Column;
		}
	}
	return nullptr;
}

} // namespace

// ---- Settings row ----

bool FVornicDatabaseManager::HasSettingsRow()
{
	return DbQuery(*this, TEXT("SELECT rowid FROM settings LIMIT 1"), {}, [](const FSQLitePreparedStatement&) {}) > 0;
}

bool FVornicDatabaseManager::InsertDefaultSettingsRow()
{
	return DbExec(*this,
		TEXT("INSERT INTO settings (add_model, contacts, recent, shared, public_models, selected_item, import_models, first_run) ")
		TEXT("VALUES (0, 0, 0, 0, 0, 0, 0, 1)"), {});
}

bool FVornicDatabaseManager::Get_Settings(FRunSettings& OutSettings)
{
	FScopeLock Guard(&Lock);
	if (!bIsInitialized)
	{
		return false;
	}
	return DbQuery(*this, TEXT("SELECT * FROM settings LIMIT 1"), {}, [&OutSettings](const FSQLitePreparedStatement& Row)
	{
		auto Int = [&Row](const TCHAR* Column, int32& Out)
		{
			if (DbHasColumn(Row, Column))
			{
				Out = static_cast<int32>(DbInt(Row, Column));
			}
		};
		auto Text = [&Row](const TCHAR* Column, FString& Out)
		{
			if (DbHasColumn(Row, Column))
			{
				Out = DbText(Row, Column);
			}
		};
		Int(TEXT("add_model"), OutSettings.add_model);
		Int(TEXT("contacts"), OutSettings.contacts);
		Int(TEXT("recent"), OutSettings.recent);
		Int(TEXT("shared"), OutSettings.shared);
		Int(TEXT("public_models"), OutSettings.public_models);
		Int(TEXT("selected_item"), OutSettings.selected_item);
		Int(TEXT("import_models"), OutSettings.import_models);
		Int(TEXT("first_run"), OutSettings.first_run);
		Text(TEXT("last_update"), OutSettings.last_update);
		Text(TEXT("default_mic"), OutSettings.default_mic);
		Int(TEXT("sort_order"), OutSettings.sort_order);
		Int(TEXT("show_steam_warning"), OutSettings.show_steam_warning);
		Text(TEXT("ui_language"), OutSettings.ui_language);
	}) > 0;
}

bool FVornicDatabaseManager::UpdateSettings(FString Value, FString ColumnName)
{
	FVornicDatabaseTransaction Transaction(*this);
	if (!bIsInitialized)
	{
		return false;
	}
	if (ColumnName.Equals(TEXT("All"), ESearchCase::IgnoreCase))
	{
		// The reset is one transaction: a delete that fails undoes the new row with it, and the call
		// reports the failure instead of the insert's success.
		DbExec(*this, TEXT("DELETE FROM settings"), {});
		return Transaction.Finish(DbExec(*this,
			TEXT("INSERT INTO settings (add_model, contacts, recent, shared, public_models, selected_item, import_models) ")
			TEXT("VALUES (?1, ?1, ?1, ?1, ?1, ?1, ?1)"), {Value}));
	}
	const TCHAR* Column = FindSettingsColumn(ColumnName);
	if (!Column)
	{
		return false;
	}
	if (!HasSettingsRow() && (!InsertDefaultSettingsRow() || !HasSettingsRow()))
	{
		return Transaction.Finish(false);
	}
	return Transaction.Finish(DbExec(*this, *FString::Printf(TEXT("UPDATE settings SET %s = ?1"), Column), {Value}));
}

bool FVornicDatabaseManager::ExecSetting(const TCHAR* Column, int64 Value)
{
	FVornicDatabaseTransaction Transaction(*this);
	if (!bIsInitialized)
	{
		return false;
	}
	if (HasSettingsRow())
	{
		return Transaction.Finish(DbExec(*this, *FString::Printf(TEXT("UPDATE settings SET %s = ?1"), Column), {Value}));
	}
	return Transaction.Finish(DbExec(*this, *FString::Printf(TEXT("INSERT INTO settings (%s) VALUES (?1)"), Column), {Value}));
}

bool FVornicDatabaseManager::ReadFirstSettingsInt(const TCHAR* Column, int64& OutValue)
{
	FScopeLock Guard(&Lock);
	if (!bIsInitialized)
	{
		return false;
	}
	int64 Value = 0;
	const int64 Rows = DbQuery(*this, *FString::Printf(TEXT("SELECT %s AS v FROM settings LIMIT 1"), Column), {},
		[&Value](const FSQLitePreparedStatement& Row) { Value = DbInt(Row, TEXT("v")); });
	if (Rows <= 0)
	{
		return false;
	}
	OutValue = Value;
	return true;
}

bool FVornicDatabaseManager::UpdateVRWalk(bool bValue) { return ExecSetting(TEXT("vr_walk"), bValue ? 1 : 0); }
bool FVornicDatabaseManager::UpdateTouchscreen(bool bValue) { return ExecSetting(TEXT("touchscreen"), bValue ? 1 : 0); }
bool FVornicDatabaseManager::UpdateShowFPS(bool bValue) { return ExecSetting(TEXT("show_fps"), bValue ? 1 : 0); }
bool FVornicDatabaseManager::UpdateGraphicsSettings(int32 Value) { return ExecSetting(TEXT("quality_level"), Value); }
bool FVornicDatabaseManager::UpdateSplatQuality(int32 Value) { return ExecSetting(TEXT("splat_quality"), Value); }
bool FVornicDatabaseManager::UpdateMobileShadowSettings(int32 Value) { return ExecSetting(TEXT("mobile_shadow"), Value); }

bool FVornicDatabaseManager::GetVRWalkEnabled()
{
	int64 Value = 0;
	return ReadFirstSettingsInt(TEXT("vr_walk"), Value) && Value == 1;
}

bool FVornicDatabaseManager::GetTouchscreenEnabled()
{
	int64 Value = 0;
	return ReadFirstSettingsInt(TEXT("touchscreen"), Value) && Value == 1;
}

bool FVornicDatabaseManager::GetShowFPS()
{
	int64 Value = 0;
	return ReadFirstSettingsInt(TEXT("show_fps"), Value) && Value == 1;
}

bool FVornicDatabaseManager::GetGraphicsSettings(int32& OutValue)
{
	int64 Value = 0;
	if (!ReadFirstSettingsInt(TEXT("quality_level"), Value))
	{
		return false;
	}
	OutValue = static_cast<int32>(Value);
	return true;
}

bool FVornicDatabaseManager::GetSplatQuality(int32& OutValue)
{
	int64 Value = 0;
	if (!ReadFirstSettingsInt(TEXT("splat_quality"), Value))
	{
		return false;
	}
	OutValue = static_cast<int32>(Value);
	return true;
}

bool FVornicDatabaseManager::GetMobileShadowSettings(int32& OutValue)
{
	int64 Value = 0;
	if (!ReadFirstSettingsInt(TEXT("mobile_shadow"), Value))
	{
		return false;
	}
	OutValue = static_cast<int32>(Value);
	return true;
}

// ---- Users ----

bool FVornicDatabaseManager::GetActiveUser(FString& OutGuid, bool bOnlyActive)
{
	FScopeLock Guard(&Lock);
	if (!bIsInitialized)
	{
		return false;
	}
	return DbQuery(*this, bOnlyActive ? TEXT("SELECT guid FROM user WHERE is_active = 1 LIMIT 1") : TEXT("SELECT guid FROM user LIMIT 1"), {},
		[&OutGuid](const FSQLitePreparedStatement& Row) { OutGuid = DbText(Row, TEXT("guid")); }) > 0;
}

bool FVornicDatabaseManager::GetLoggedInUser(FString& OutGuid)
{
	FScopeLock Guard(&Lock);
	if (!bIsInitialized)
	{
		return false;
	}
	return DbQuery(*this, TEXT("SELECT guid FROM user WHERE is_logged_in = 1 LIMIT 1"), {},
		[&OutGuid](const FSQLitePreparedStatement& Row) { OutGuid = DbText(Row, TEXT("guid")); }) > 0;
}

bool FVornicDatabaseManager::LogOutUser()
{
	FScopeLock Guard(&Lock);
	return bIsInitialized && DbExec(*this, TEXT("DELETE FROM user"), {});
}

bool FVornicDatabaseManager::ToggleActiveUser(const FString& Guid, bool bLoggedIn)
{
	FScopeLock Guard(&Lock);
	if (!bIsInitialized)
	{
		return false;
	}
	if (Guid.IsEmpty())
	{
		return DbExec(*this, TEXT("UPDATE user SET is_logged_in = ?1"), {bLoggedIn});
	}
	return DbExec(*this, TEXT("UPDATE user SET is_logged_in = ?1 WHERE guid = ?2"), {bLoggedIn, Guid});
}

bool FVornicDatabaseManager::GetUserInfo(const FString& Guid, TSharedPtr<FUserInfo>& InOutInfo)
{
	FScopeLock Guard(&Lock);
	if (!bIsInitialized || !InOutInfo.IsValid())
	{
		return false;
	}
	FUserInfo& Info = *InOutInfo;
	return DbQuery(*this,
		TEXT("SELECT guid, name, password, email, about, thumb_guid, is_active, is_paired, device_id, ref_org FROM user WHERE guid = ?1"),
		{Guid}, [&Info](const FSQLitePreparedStatement& Row)
		{
			Info.Guid = DbText(Row, TEXT("guid"));
			Info.Name = DbText(Row, TEXT("name"));
			Info.Password = DbText(Row, TEXT("password"));
			Info.Email = DbText(Row, TEXT("email"));
			Info.About = DbText(Row, TEXT("about"));
			Info.ThumbGuid = DbText(Row, TEXT("thumb_guid"));
			Info.IsActive = static_cast<int32>(DbInt(Row, TEXT("is_active")));
			Info.IsPaired = static_cast<int32>(DbInt(Row, TEXT("is_paired")));
			Info.DeviceId = DbText(Row, TEXT("device_id"));
			Info.RefOrg = DbText(Row, TEXT("ref_org"));
		}) > 0;
}

bool FVornicDatabaseManager::AddUser(TSharedPtr<FUserInfo> Info)
{
	FVornicDatabaseTransaction Transaction(*this);
	if (!bIsInitialized || !Info.IsValid())
	{
		return false;
	}
	DbExec(*this, TEXT("DELETE FROM user"), {});
	return Transaction.Finish(DbExec(*this,
		TEXT("INSERT OR REPLACE INTO user (guid, name, password, email, about, thumb_guid, is_active, is_paired, device_id) ")
		TEXT("VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"),
		{Info->Guid, Info->Name, Info->Password, Info->Email, Info->About, Info->ThumbGuid, Info->IsActive, Info->IsPaired, Info->DeviceId}));
}

bool FVornicDatabaseManager::SetUserOrg(FString OrgId)
{
	FScopeLock Guard(&Lock);
	return bIsInitialized && DbExec(*this, TEXT("UPDATE user SET ref_org = ?1"), {OrgId});
}

bool FVornicDatabaseManager::SetIsOfflineEnabled(const FString& PackageGuid, bool bOffline)
{
	FScopeLock Guard(&Lock);
	return bIsInitialized && DbExec(*this, TEXT("UPDATE content SET is_offline = ?1 WHERE guid = ?2"), {bOffline, PackageGuid});
}

// ---- Item versions ----

bool FVornicDatabaseManager::AddVersion(TSharedPtr<FVersionInfo> Version)
{
	FScopeLock Guard(&Lock);
	if (!bIsInitialized || !Version.IsValid())
	{
		return false;
	}
	return DbExec(*this,
		TEXT("INSERT INTO item_version (guid, editor_name, ref_item_guid, url, is_saved) VALUES (?1, ?2, ?3, ?4, ?5) ")
		TEXT("ON CONFLICT(guid) DO UPDATE SET editor_name = excluded.editor_name, ref_item_guid = excluded.ref_item_guid, ")
		TEXT("url = excluded.url, is_saved = excluded.is_saved"),
		{Version->Guid, Version->EditorName, Version->ItemGuid, Version->Url, Version->bIsSaved});
}

bool FVornicDatabaseManager::ReplaceItemVersions(const FString& ItemGuid, const TArray<TSharedPtr<FVersionInfo>>& Versions)
{
	FVornicDatabaseTransaction Transaction(*this);
	if (!bIsInitialized)
	{
		return false;
	}
	// One transaction: a failed delete or store leaves the item's versions as they were before the
	// call, not the rows stored so far, and the call reports the failure.
	DbExec(*this, TEXT("DELETE FROM item_version WHERE ref_item_guid = ?1"), {ItemGuid});
	bool bAll = true;
	for (const TSharedPtr<FVersionInfo>& Version : Versions)
	{
		if (Version.IsValid())
		{
			bAll = AddVersion(Version) && bAll;
		}
	}
	return Transaction.Finish(bAll);
}

bool FVornicDatabaseManager::GetItemVersions(FString ItemGuid, TArray<TSharedPtr<FVersionInfo>>& OutVersions)
{
	FScopeLock Guard(&Lock);
	if (!bIsInitialized)
	{
		return false;
	}
	return DbQuery(*this, TEXT("SELECT * FROM item_version WHERE ref_item_guid = ?1 ORDER BY rowid ASC"), {ItemGuid},
		[&OutVersions](const FSQLitePreparedStatement& Row)
		{
			TSharedPtr<FVersionInfo> Version = MakeShared<FVersionInfo>();
			Version->Guid = DbText(Row, TEXT("guid"));
			Version->EditorName = DbText(Row, TEXT("editor_name"));
			Version->ItemGuid = DbText(Row, TEXT("ref_item_guid"));
			Version->Url = DbText(Row, TEXT("url"));
			Version->bIsSaved = DbInt(Row, TEXT("is_saved")) > 0;
			OutVersions.Add(Version);
		}) > 0;
}

bool FVornicDatabaseManager::GetVersion(FString VersionGuid, TSharedPtr<FVersionInfo> Version)
{
	FScopeLock Guard(&Lock);
	if (!bIsInitialized || !Version.IsValid())
	{
		return false;
	}
	FVersionInfo& Out = *Version;
	return DbQuery(*this, TEXT("SELECT * FROM item_version WHERE guid = ?1"), {VersionGuid}, [&Out](const FSQLitePreparedStatement& Row)
	{
		Out.Guid = DbText(Row, TEXT("guid"));
		Out.EditorName = DbText(Row, TEXT("editor_name"));
		Out.ItemGuid = DbText(Row, TEXT("ref_item_guid"));
		Out.Url = DbText(Row, TEXT("url"));
		Out.bIsSaved = DbInt(Row, TEXT("is_saved")) > 0;
	}) > 0;
}

bool FVornicDatabaseManager::DeleteVersion(FString VersionGuid)
{
	FScopeLock Guard(&Lock);
	if (!bIsInitialized)
	{
		return false;
	}
	if (!VersionGuid.TrimStartAndEnd().IsEmpty())
	{
		// Only a plain name is a folder of the package area; anything else deletes no files.
		if (FConfinedPath::IsPlainName(VersionGuid) && !DataDirectory.IsEmpty())
		{
			IFileManager::Get().DeleteDirectory(*(DataDirectory + TEXT("Packages/") + VersionGuid), false, true);
		}
		else
		{
			UE_LOG(LogVornicDatabaseRows, Warning, TEXT("A version identifier that is not a plain name names no folder."));
		}
	}
	return DbExec(*this, TEXT("DELETE FROM item_version WHERE guid = ?1"), {VersionGuid});
}

bool FVornicDatabaseManager::GetAllVersionGuids(TArray<FString>& OutGuids)
{
	FScopeLock Guard(&Lock);
	FString Account;
	if (!bIsInitialized || !GetActiveUser(Account, false))
	{
		return false;
	}
	return DbQuery(*this, TEXT("SELECT v.guid AS guid FROM item_version v JOIN content c ON c.guid = v.ref_item_guid WHERE c.ref_user = ?1"),
		{Account}, [&OutGuids](const FSQLitePreparedStatement& Row) { OutGuids.Add(DbText(Row, TEXT("guid"))); }) > 0;
}

// ---- Lessons, branding, anchors, enterprise keys and device attributes ----

bool FVornicDatabaseManager::AddLessonAttempts(const FString& ContentGuid, int32 RemainingAttempts)
{
	FVornicDatabaseTransaction Transaction(*this);
	FString Account;
	if (!bIsInitialized || !GetLoggedInUser(Account))
	{
		return false;
	}
	return Transaction.Finish(DbExec(*this, TEXT("DELETE FROM lesson_attempts WHERE content_guid = ?1 AND user_guid = ?2"), {ContentGuid, Account})
		&& DbExec(*this, TEXT("INSERT INTO lesson_attempts (content_guid, user_guid, remaining_attempts) VALUES (?1, ?2, ?3)"),
			{ContentGuid, Account, RemainingAttempts}));
}

bool FVornicDatabaseManager::GetLessonRemainingAttempts(const FString& ContentGuid, int32& OutRemaining)
{
	FScopeLock Guard(&Lock);
	FString Account;
	if (!bIsInitialized || !GetLoggedInUser(Account))
	{
		return false;
	}
	return DbQuery(*this, TEXT("SELECT remaining_attempts FROM lesson_attempts WHERE content_guid = ?1 AND user_guid = ?2"), {ContentGuid, Account},
		[&OutRemaining](const FSQLitePreparedStatement& Row) { OutRemaining = static_cast<int32>(DbInt(Row, TEXT("remaining_attempts"))); }) > 0;
}

bool FVornicDatabaseManager::GetBrandingData(FString& OutOrgId, FString& OutExpDate)
{
	FScopeLock Guard(&Lock);
	if (!bIsInitialized)
	{
		return false;
	}
	return DbQuery(*this, TEXT("SELECT org_id, exp_date FROM branding LIMIT 1"), {}, [&](const FSQLitePreparedStatement& Row)
	{
		OutOrgId = DbText(Row, TEXT("org_id"));
		OutExpDate = DbText(Row, TEXT("exp_date"));
	}) > 0;
}

bool FVornicDatabaseManager::SetBrandingData(FString OrgId, FString ExpDate)
{
	FVornicDatabaseTransaction Transaction(*this);
	if (!bIsInitialized || !DbExec(*this, TEXT("DELETE FROM branding"), {}))
	{
		return false;
	}
	return Transaction.Finish(DbExec(*this, TEXT("INSERT INTO branding (org_id, exp_date) VALUES (?1, ?2)"), {OrgId, ExpDate}));
}

bool FVornicDatabaseManager::RemoveBranding()
{
	FScopeLock Guard(&Lock);
	return bIsInitialized && DbExec(*this, TEXT("DELETE FROM branding"), {});
}

bool FVornicDatabaseManager::GetAnchorUUID(FString AnchorName, FString& OutUuid)
{
	FScopeLock Guard(&Lock);
	if (!bIsInitialized)
	{
		return false;
	}
	return DbQuery(*this, TEXT("SELECT anchor_uuid FROM anchors WHERE anchor_name = ?1"), {AnchorName},
		[&OutUuid](const FSQLitePreparedStatement& Row) { OutUuid = DbText(Row, TEXT("anchor_uuid")); }) > 0;
}

bool FVornicDatabaseManager::DeleteAnchor(FString AnchorName)
{
	FScopeLock Guard(&Lock);
	if (!bIsInitialized)
	{
		return false;
	}
	if (GEngine)
	{
		GEngine->AddOnScreenDebugMessage(-1, 5.0f, FColor::Blue, FString::Printf(TEXT("Delete anchor request: anchor_name = \"%s\""), *AnchorName), true, FVector2D(1.0, 1.0));
	}
	return DbExec(*this, TEXT("DELETE FROM anchors WHERE anchor_name = ?1"), {AnchorName});
}

namespace VornicDatabaseNotify
{
	// A write under the database's lock; when it changed something, its event follows once the
	// lock is released.
	template <typename WriteT>
	bool WriteThenNotify(FCriticalSection& Lock, FSimpleMulticastDelegate& (*Event)(), WriteT&& Write)
	{
		bool bDone = false;
		{
			FScopeLock Guard(&Lock);
			bDone = Write();
		}
		if (bDone)
		{
			FVornicDatabaseEvents::Notify(Event);
		}
		return bDone;
	}
}

bool FVornicDatabaseManager::AddEnterpriseKey(const FString& Name, const FString& Secret)
{
	return VornicDatabaseNotify::WriteThenNotify(Lock, &FVornicDatabaseEvents::OnEnterpriseKeysChanged, [&]() {
		return bIsInitialized
			&& DbExec(*this, TEXT("INSERT INTO enterprise_keys (name, secret) VALUES (?1, ?2)"), {Name, FVornicCoreUtils::Encrypt(Secret, PassPhrase)});
	});
}

bool FVornicDatabaseManager::UpdateEnterpriseKey(int32 Id, const FString& Name, const FString& Secret)
{
	return VornicDatabaseNotify::WriteThenNotify(Lock, &FVornicDatabaseEvents::OnEnterpriseKeysChanged, [&]() {
		return bIsInitialized
			&& DbExec(*this, TEXT("UPDATE enterprise_keys SET name = ?1, secret = ?2 WHERE id = ?3"), {Name, FVornicCoreUtils::Encrypt(Secret, PassPhrase), Id});
	});
}

bool FVornicDatabaseManager::ListEnterpriseKeys(TArray<FVRPackageEnterpriseKey>& OutKeys)
{
	return GetEnterpriseKeysWhere(nullptr, OutKeys);
}

bool FVornicDatabaseManager::GetEnterpriseKeys(const FString& Name, TArray<FVRPackageEnterpriseKey>& OutKeys)
{
	return GetEnterpriseKeysWhere(&Name, OutKeys);
}

bool FVornicDatabaseManager::GetEnterpriseKeysWhere(const FString* Name, TArray<FVRPackageEnterpriseKey>& OutKeys)
{
	FScopeLock Guard(&Lock);
	if (!bIsInitialized)
	{
		return false;
	}
	const TCHAR* Sql = Name ? TEXT("SELECT id, name, secret FROM enterprise_keys WHERE name = ?1 ORDER BY id")
							: TEXT("SELECT id, name, secret FROM enterprise_keys ORDER BY id");
	TArray<FDbParam> Params;
	if (Name)
	{
		Params.Add(*Name);
	}
	return DbQuery(*this, Sql, Params, [this, &OutKeys](const FSQLitePreparedStatement& Row)
	{
		FVRPackageEnterpriseKey Key;
		Key.Id = static_cast<int32>(DbInt(Row, TEXT("id")));
		Key.Name = DbText(Row, TEXT("name"));
		Key.Secret = FVornicCoreUtils::Decrypt(DbText(Row, TEXT("secret")), PassPhrase);
		OutKeys.Add(Key);
	}) > 0;
}

bool FVornicDatabaseManager::DeleteEnterpriseKey(int32 Id)
{
	return VornicDatabaseNotify::WriteThenNotify(Lock, &FVornicDatabaseEvents::OnEnterpriseKeysChanged, [&]() {
		return bIsInitialized && DbExec(*this, TEXT("DELETE FROM enterprise_keys WHERE id = ?1"), {Id});
	});
}

FString FVornicDatabaseManager::GetDeviceAttributeValue(const FString& Name)
{
	FScopeLock Guard(&Lock);
	FString Value;
	if (bIsInitialized)
	{
		DbQuery(*this, TEXT("SELECT attribute_value FROM device_attributes WHERE attribute_name = ?1"), {Name},
			[&Value](const FSQLitePreparedStatement& Row) { Value = DbText(Row, TEXT("attribute_value")); });
	}
	return Value;
}

bool FVornicDatabaseManager::SetDeviceAttributeValue(const FString& Name, const FString& Value)
{
	return VornicDatabaseNotify::WriteThenNotify(Lock, &FVornicDatabaseEvents::OnDeviceAttributesChanged, [&]() {
		return bIsInitialized
			&& DbExec(*this, TEXT("INSERT OR REPLACE INTO device_attributes (attribute_name, attribute_value) VALUES (?1, ?2)"), {Name, Value});
	});
}

bool FVornicDatabaseManager::RemoveDeviceAttributeValue(const FString& Name)
{
	return VornicDatabaseNotify::WriteThenNotify(Lock, &FVornicDatabaseEvents::OnDeviceAttributesChanged, [&]() {
		return bIsInitialized && DbExec(*this, TEXT("DELETE FROM device_attributes WHERE attribute_name = ?1"), {Name});
	});
}

FSimpleMulticastDelegate& FVornicDatabaseEvents::OnEnterpriseKeysChanged()
{
	static FSimpleMulticastDelegate Event;
	return Event;
}

FSimpleMulticastDelegate& FVornicDatabaseEvents::OnDeviceAttributesChanged()
{
	static FSimpleMulticastDelegate Event;
	return Event;
}

void FVornicDatabaseEvents::Notify(FSimpleMulticastDelegate& (*Event)())
{
	if (IsInGameThread())
	{
		Event().Broadcast();
		return;
	}
	AsyncTask(ENamedThreads::GameThread, [Event]() { Event().Broadcast(); });
}

bool FVornicDatabaseManager::HasDeviceAttributeName(FString Name)
{
	FScopeLock Guard(&Lock);
	if (!bIsInitialized)
	{
		return false;
	}
	int64 Count = 0;
	const int64 Rows = DbQuery(*this, TEXT("SELECT count(*) AS n FROM device_attributes WHERE attribute_name = ?1"), {Name},
		[&Count](const FSQLitePreparedStatement& Row) { Count = DbInt(Row, TEXT("n")); });
	return Rows > 0 && Count > 0;
}

bool FVornicDatabaseManager::ListDeviceAttributes(TArray<FDeviceAttribute>& OutAttributes)
{
	FScopeLock Guard(&Lock);
	if (!bIsInitialized)
	{
		return false;
	}
	return DbQuery(*this, TEXT("SELECT attribute_name, attribute_value FROM device_attributes"), {},
		[&OutAttributes](const FSQLitePreparedStatement& Row)
		{
			OutAttributes.Add(FDeviceAttribute(DbText(Row, TEXT("attribute_name")), DbText(Row, TEXT("attribute_value"))));
		}) > 0;
}
