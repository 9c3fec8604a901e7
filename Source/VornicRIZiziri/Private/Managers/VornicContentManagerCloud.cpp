// The content manager's reactions to the chat server's announcements of cloud library changes.
#include "Managers/VornicContentManager.h"

#include "HAL/FileManager.h"
#include "Managers/Tasks/VornicLibraryTasks.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicUIManager.h"
#include "Misc/Paths.h"
#include "Package/VRPackageMetaData.h"
#include "System/VornicGameInstance.h"

// Brings the local package database and its listeners up to date after announcements that arrive
// as JSON. Handlers for shared, unshared, purchased and lesson changes queue tasks that fetch the
// lists again, followed by a queued entry that fires the change events. The item and version
// handlers read the announcement's data object and look the guid up in the database first, so news
// of something already stored or already gone is dropped. Queued entries hold the manager weakly,
// because they may run after it has been destroyed.
DEFINE_LOG_CATEGORY_STATIC(LogVornicContentCloud, Log, All);

namespace VornicContentManagerCloud
{
	// The result is a set of bits. A lesson carries the package bit and a course the catalog bit,
	// so tests for e_Package or e_Catalog elsewhere match them too. Unknown or missing text gives
	// 0, which is neither.
	int32 ModelTypeOf(const FString& ContentType)
	{
		if (ContentType.Equals(TEXT("item"), ESearchCase::IgnoreCase))
		{
			return int32(EVRModelTypes::e_Package);
		}
		if (ContentType.Equals(TEXT("catalog"), ESearchCase::IgnoreCase))
		{
			return int32(EVRModelTypes::e_Catalog);
		}
		if (ContentType.Equals(TEXT("lesson"), ESearchCase::IgnoreCase))
		{
			return int32(EVRModelTypes::e_Package) | int32(EVRModelTypes::e_LESSON);
		}
		if (ContentType.Equals(TEXT("course"), ESearchCase::IgnoreCase))
		{
			return int32(EVRModelTypes::e_Catalog) | int32(EVRModelTypes::e_COURSE);
		}
		return 0;
	}

	// The object under Key, or null.
	TSharedPtr<FJsonObject> ObjectField(const TSharedPtr<FJsonObject>& Message, const TCHAR* Key)
	{
		const TSharedPtr<FJsonObject>* Found = nullptr;
		if (Message.IsValid() && Message->TryGetObjectField(Key, Found) && Found && Found->IsValid())
		{
			// Copies the shared pointer, so the returned object stays alive even if the message is
			// released.
			return *Found;
		}
		return nullptr;
	}

	// The getters of an announcement: a missing key reads as empty text or false.
	FString Text(const TSharedPtr<FJsonObject>& Data, const TCHAR* Key)
	{
		// Data is dereferenced without a check here and in Flag, so callers must test it for
		// validity first.
		FString Value;
		return Data->TryGetStringField(Key, Value) ? Value : FString();
	}

	bool Flag(const TSharedPtr<FJsonObject>& Data, const TCHAR* Key)
	{
		bool bValue = false;
		return Data->TryGetBoolField(Key, bValue) && bValue;
	}

	// A missing login manager counts as signed out.
	bool IsSignedIn(const UVornicContentManager& Content)
	{
		const UVornicLoginManager* Login = Content.GetLoginManager();
		return Login && Login->IsLoggedIn();
	}
}

void UVornicContentManager::OnNewNotificationReceived(TSharedPtr<FJsonObject> Message)
{
	UVornicAsyncTaskManager* Tasks = GetTaskManager();
	// The order of the checks matters: queue_type is read only once the message is known to be
	// valid. The comparison keeps letter case, so "Share" is ignored.
	if (!Message.IsValid() || Tasks == nullptr || !Message->GetStringField(TEXT("queue_type")).Equals(TEXT("share"), ESearchCase::CaseSensitive))
	{
		return;
	}
	Tasks->QueueAsyncTask(new FVornicRetrieveUserModelsTask(this, EModelCategory::eSHARED, Tasks));
	Tasks->QueueAsyncTask(new FVornicRetrieveUserModelsTask(this, EModelCategory::eSHARED_STORE, Tasks));
	TWeakObjectPtr<UVornicContentManager> WeakThis(this);
	// The broadcast is queued behind the two retrievals, because firing it here would announce new
	// content before the lists had been fetched. If the manager is gone by then, the entry does
	// nothing.
	Tasks->AddGenericToInQueue(TFunction<void()>([WeakThis]() {
		if (UVornicContentManager* Self = WeakThis.Get())
		{
			Self->OnCloudContentChanged.Broadcast();
		}
	}));
}

void UVornicContentManager::OnCloudContentUnshared(TSharedPtr<FJsonObject> /*Message*/)
{
	UVornicAsyncTaskManager* Tasks = GetTaskManager();
	if (Tasks == nullptr || !VornicContentManagerCloud::IsSignedIn(*this))
	{
		return;
	}
	// The message is not read. The available models are retrieved as a whole, so it does not
	// matter which item was unshared.
	Tasks->QueueAsyncTask(new FVornicRetrieveUserAvailableModelsTask(this));
	TWeakObjectPtr<UVornicContentManager> WeakThis(this);
	Tasks->AddGenericToInQueue(TFunction<void()>([WeakThis]() {
		if (UVornicContentManager* Self = WeakThis.Get())
		{
			// Both events fire, so listeners bound to just one of them are told as well.
			Self->OnCloudContentChanged.Broadcast();
			Self->OnLocalContentChanged.Broadcast();
		}
	}));
}

void UVornicContentManager::OnCloudLessonChanged(TSharedPtr<FJsonObject> /*Message*/)
{
	UVornicAsyncTaskManager* Tasks = GetTaskManager();
	UVornicLoginManager* Login = GetLoginManager();
	if (Tasks == nullptr || Login == nullptr || !Login->IsLoggedIn())
	{
		return;
	}
	const TSharedPtr<FUserInfo> User = Login->GetUserInfo();
	// Officer lessons are retrieved only for a user with a RefOrg. Without one the handler ends
	// before anything is queued, and no event fires.
	if (!User.IsValid() || User->RefOrg.IsEmpty())
	{
		return;
	}
	Tasks->QueueAsyncTask(new FVornicRetrieveOfficerLessonsTask(this, Login));
	TWeakObjectPtr<UVornicContentManager> WeakThis(this);
	Tasks->AddGenericToInQueue(TFunction<void()>([WeakThis]() {
		if (UVornicContentManager* Self = WeakThis.Get())
		{
			Self->OnCloudContentChanged.Broadcast();
		}
	}));
}

void UVornicContentManager::OnCloudContentPurchased(TSharedPtr<FJsonObject> /*Message*/)
{
	UVornicAsyncTaskManager* Tasks = GetTaskManager();
	if (Tasks == nullptr || !VornicContentManagerCloud::IsSignedIn(*this))
	{
		return;
	}
	// One task per category. The first two are those the share notification refreshes, and a
	// purchase adds ePURCHASED.
	for (const EModelCategory Category : {EModelCategory::eSHARED, EModelCategory::eSHARED_STORE, EModelCategory::ePURCHASED})
	{
		Tasks->QueueAsyncTask(new FVornicRetrieveUserModelsTask(this, Category, Tasks));
	}
	TWeakObjectPtr<UVornicContentManager> WeakThis(this);
	Tasks->AddGenericToInQueue(TFunction<void()>([WeakThis]() {
		if (UVornicContentManager* Self = WeakThis.Get())
		{
			Self->OnCloudContentChanged.Broadcast();
			Self->OnLocalContentChanged.Broadcast();
		}
	}));
}

// Builds the record from the announcement itself instead of fetching it. The order is: check the
// guid, skip known items, store the record, link it to catalogs, set the simulation kind, then
// tell the listeners.
void UVornicContentManager::OnCloudContentAdded(TSharedPtr<FJsonObject> Message)
{
	const TSharedPtr<FJsonObject> Data = VornicContentManagerCloud::ObjectField(Message, TEXT("content_data"));
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	if (!Data.IsValid() || Database == nullptr)
	{
		return;
	}
	const FString Guid = VornicContentManagerCloud::Text(Data, TEXT("guid"));
	// The guid is turned into a folder path further down, so it must be a plain name before
	// anything uses it.
	if (!IsPlainName(Guid))
	{
		UE_LOG(LogVornicContentCloud, Warning, TEXT("An announced item whose identifier is not a plain name was ignored"));
		return;
	}
	TSharedPtr<FVRPackageMetaData> Existing;
	// A known item keeps its stored record untouched: a repeated announcement neither resets its
	// status or tags nor fires an event.
	if (Database->GetVRPackage(Guid, Existing, EModelCategory::eNONE, FString()))
	{
		return;
	}
	TSharedPtr<FVRPackageMetaData> Record = MakeShared<FVRPackageMetaData>();
	Record->Category = EModelCategory::eUSER;
	Record->Guid = Guid;
	Record->Title = VornicContentManagerCloud::Text(Data, TEXT("title"));
	Record->Description = VornicContentManagerCloud::Text(Data, TEXT("description"));
	Record->bIsDonated = VornicContentManagerCloud::Flag(Data, TEXT("donated"));
	// An unrecognised content_type leaves ModelType at 0, and the package step near the end is
	// then skipped.
	Record->ModelType = VornicContentManagerCloud::ModelTypeOf(VornicContentManagerCloud::Text(Data, TEXT("content_type")));
	Record->Date = VornicContentManagerCloud::Text(Data, TEXT("created_date"));
	Record->Publisher = VornicContentManagerCloud::Text(Data, TEXT("publisher"));
	Record->bShowMain = VornicContentManagerCloud::Flag(Data, TEXT("is_main"));

	const FString ThumbnailUrl = VornicContentManagerCloud::Text(Data, TEXT("thumbnail_url"));
	// The base name loses folder and extension: "img/cover.png" gives "cover" here and "png" as
	// the resource key below.
	const FString ImageName = FPaths::GetBaseFilename(ThumbnailUrl);
	const bool bDefaultImage = ImageName.Equals(TEXT("default_catalog"), ESearchCase::IgnoreCase) || ImageName.Equals(TEXT("default_package"), ESearchCase::IgnoreCase);
	// The two default pictures get no resource entry, ImageID or thumbnail row, and neither does a
	// name that is not plain.
	if (!bDefaultImage && IsPlainName(ImageName))
	{
		FVRPackageResourcesData Image;
		Image.Id = ImageName;
		Record->Resources.Add(FPaths::GetExtension(ThumbnailUrl), Image);
		Record->ImageID = ImageName;
		Database->AddThumb(ThumbnailUrl, ThumbnailUrl, -1);
	}
	// Status is a set of bits. Each announced item is a cloud item, and the saved bit joins it
	// when a package folder for this guid already exists on disk.
	Record->Status = int32(EModelStatus::eCLOUD);
	if (IFileManager::Get().DirectoryExists(*GetPackageFolder(Guid)))
	{
		Record->Status |= int32(EModelStatus::eSAVED);
	}
	if (Data->HasField(TEXT("tags")))
	{
		Record->Tags.Reset();
		const TArray<TSharedPtr<FJsonValue>>* Tags = nullptr;
		if (Data->TryGetArrayField(TEXT("tags"), Tags) && Tags)
		{
			for (const TSharedPtr<FJsonValue>& Tag : *Tags)
			{
				// An invalid entry is kept as empty text, so Tags has as many elements as the
				// array. The catalog loop below skips such entries instead.
				Record->Tags.Add(Tag.IsValid() ? Tag->AsString() : FString());
			}
		}
	}
	// The second argument is false for a record that is new to the database. The version handlers
	// pass true when they write an existing record back.
	if (!Database->AddVRItem(Record, false))
	{
		ShowInfoMessage(TEXT("Failed"), TEXT("ChangeLocalContentError"));
	}
	TArray<FString> Catalogs;
	const TArray<TSharedPtr<FJsonValue>>* CatalogValues = nullptr;
	if (Data->TryGetArrayField(TEXT("catalogs"), CatalogValues) && CatalogValues)
	{
		for (const TSharedPtr<FJsonValue>& Catalog : *CatalogValues)
		{
			if (Catalog.IsValid())
			{
				Catalogs.Add(Catalog->AsString());
			}
		}
	}
	// Linking comes after the record has been stored. The call is also made with an empty list
	// when the announcement names no catalogs.
	AddItemToCatalogs(Guid, Catalogs);
	// Lessons pass this test because they carry the package bit. Catalogs and courses do not.
	if ((Record->ModelType & int32(EVRModelTypes::e_Package)) != 0)
	{
		const bool bHas360 = VornicContentManagerCloud::Flag(Data, TEXT("has_360"));
		const bool bHasVR = VornicContentManagerCloud::Flag(Data, TEXT("has_vr"));
		if (bHas360 || bHasVR)
		{
			// Both flags give "SM", has_360 alone "360sim" and has_vr alone "vrsim". With neither
			// flag nothing is written. ModelSupportsMultiUser tests for the exact spelling
			// "360sim", so the two places must agree.
			Database->Update_Item_Has_360sim(Guid, bHas360 && bHasVR ? TEXT("SM") : (bHas360 ? TEXT("360sim") : TEXT("vrsim")));
		}
	}
	// The events come after the database calls, so a listener that queries the catalogs or the
	// simulation kind does not run ahead of them.
	OnContentAdded.Broadcast(Record);
	OnLocalContentChanged.Broadcast();
}

void UVornicContentManager::OnCloudContentDeleted(TSharedPtr<FJsonObject> Message)
{
	const TSharedPtr<FJsonObject> Data = VornicContentManagerCloud::ObjectField(Message, TEXT("content_data"));
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	if (!Data.IsValid() || Database == nullptr)
	{
		return;
	}
	TSharedPtr<FVRPackageMetaData> Record;
	if (Database->GetVRPackage(VornicContentManagerCloud::Text(Data, TEXT("content_guid")), Record, EModelCategory::eNONE, FString()) && Record.IsValid())
	{
		// Calls the local deletion directly. DeleteContent would send a delete request for a cloud
		// item whose deletion has just been announced.
		DeleteContent_Internal(Record);
	}
}

void UVornicContentManager::OnCloudVersionAdded(TSharedPtr<FJsonObject> Message)
{
	const TSharedPtr<FJsonObject> Data = VornicContentManagerCloud::ObjectField(Message, TEXT("version_data"));
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	UVornicAsyncTaskManager* Tasks = GetTaskManager();
	if (!Data.IsValid() || Database == nullptr || Tasks == nullptr)
	{
		return;
	}
	// The new FVersionInfo is a throwaway target. Only the return value counts: a version already
	// stored needs no retrieval.
	if (Database->GetVersion(VornicContentManagerCloud::Text(Data, TEXT("version_guid")), MakeShared<FVersionInfo>()))
	{
		return;
	}
	const FString ItemGuid = VornicContentManagerCloud::Text(Data, TEXT("content_guid"));
	Tasks->QueueAsyncTask(new FVornicRetrieveItemVersionsTask(this, ItemGuid));
	TWeakObjectPtr<UVornicContentManager> WeakThis(this);
	// ItemGuid is captured by value because the handler's locals are gone when this runs. The
	// record is looked up here and not before queuing, so that changes made in between are not
	// overwritten by an old copy.
	Tasks->AddGenericToInQueue(TFunction<void()>([WeakThis, ItemGuid]() {
		UVornicContentManager* Self = WeakThis.Get();
		if (Self == nullptr)
		{
			return;
		}
		FVornicDatabaseManager* Db = FVornicDatabaseManager::Get();
		TSharedPtr<FVRPackageMetaData> Record;
		if (Db && Db->GetVRPackage(ItemGuid, Record, EModelCategory::eNONE, FString()) && Record.IsValid())
		{
			Record->bHasVersion = true;
			Db->AddVRItem(Record, true);
		}
		// Fires even when the item itself is not in the database.
		Self->OnLocalContentChanged.Broadcast();
	}));
}

void UVornicContentManager::OnCloudVersionDeleted(TSharedPtr<FJsonObject> Message)
{
	const TSharedPtr<FJsonObject> Data = VornicContentManagerCloud::ObjectField(Message, TEXT("version_data"));
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	if (!Data.IsValid() || Database == nullptr)
	{
		return;
	}
	const FString VersionGuid = VornicContentManagerCloud::Text(Data, TEXT("version_guid"));
	if (!Database->GetVersion(VersionGuid, MakeShared<FVersionInfo>()))
	{
		return;
	}
	// The version must go before the remaining ones are counted, otherwise the count below would
	// still include it.
	Database->DeleteVersion(VersionGuid);
	TSharedPtr<FVRPackageMetaData> Record;
	if (Database->GetVRPackage(VornicContentManagerCloud::Text(Data, TEXT("content_guid")), Record, EModelCategory::eNONE, FString()) && Record.IsValid())
	{
		TArray<TSharedPtr<FVersionInfo>> Remaining;
		// The flag is worked out again from what is left: deleting one of two versions keeps it
		// true, deleting the last one makes it false.
		Record->bHasVersion = Database->GetItemVersions(Record->Guid, Remaining) && Remaining.Num() > 0;
		Database->AddVRItem(Record, true);
	}
	// Fires whether or not the owning item was found, since the version has been deleted either
	// way.
	OnLocalContentChanged.Broadcast();
}
