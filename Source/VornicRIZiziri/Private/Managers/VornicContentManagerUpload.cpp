// Uploading library items with the catalogs above them, sharing them, and editing them locally and
// in the cloud. The network work runs as tasks on the portal task queue.
#include "Managers/VornicContentManager.h"

#include "HAL/FileManager.h"
#include "Managers/Tasks/VornicLibraryTasks.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicImageTransfareManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Package/VRPackageMetaData.h"
#include "Package/VornicTransferCommands.h"
#include "Rest/VornicRestManager.h"

// Turns requests to upload, share and edit library items into tasks, with the user catalogs that
// still lack a cloud copy queued ahead of the item. Follow-up work hangs on the upload task: the
// announcement or the share goes into NextTasks, and closing the overlay goes into FinalTask. An
// edit is written to the local database first, and only a user item flagged as cloud goes on to
// the thumbnail upload and the modify request. Deferred callbacks hold the manager weakly, and
// listeners learn of results through its broadcasts.
DEFINE_LOG_CATEGORY_STATIC(LogVornicContentUpload, Log, All);

// True for a catalog whose record is found, belongs to the user and lacks the cloud bit. The order
// of the tests matters: OutRecord is dereferenced only once the lookup has succeeded and the
// pointer is valid. The lookup may touch OutRecord even when the answer is false, so use it only
// on true.
bool UVornicContentManager::CatalogNeedsUpload(const FString& CatalogGuid, TSharedPtr<FVRPackageMetaData>& OutRecord) const
{
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	return Database && Database->GetVRPackage(CatalogGuid, OutRecord, EModelCategory::eNONE, FString()) && OutRecord.IsValid() &&
		OutRecord->Category == EModelCategory::eUSER && (OutRecord->Status & int32(EModelStatus::eCLOUD)) == 0;
}

// An item's direct catalogs are queued first, then the item. Catalogs further up are not followed
// here; RecursiveUploadItemCatalogs climbs those.
void UVornicContentManager::UploadItem(TSharedPtr<FVRPackageMetaData> MetaData)
{
	UVornicAsyncTaskManager* Tasks = GetTaskManager();
	if (!MetaData.IsValid() || Tasks == nullptr)
	{
		return;
	}
	UVornicUIManager* UI = GetUIManager();
	// ModelType is a set of bits, so the type is tested with a mask rather than by equality.
	const bool bCatalog = (MetaData->ModelType & int32(EVRModelTypes::e_Catalog)) != 0;
	FGuid Overlay;
	if (bCatalog)
	{
		// Only a catalog opens an overlay here. For other items the handle stays invalid, which
		// HideOverlay checks before it closes anything.
		Overlay = UI ? UI->ShowLoading(TEXT("UploadingCatalog"), false) : FGuid();
	}
	else if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get())
	{
		TArray<FString> Catalogs;
		Database->GetItemCatalogs(MetaData->Guid, Catalogs);
		for (const FString& CatalogGuid : Catalogs)
		{
			TSharedPtr<FVRPackageMetaData> Catalog;
			if (CatalogNeedsUpload(CatalogGuid, Catalog))
			{
				Tasks->QueueAsyncTask(new FVornicUploadItemTask(this, Catalog, UI, GetWorld(), false, false));
			}
		}
	}
	TWeakObjectPtr<UVornicContentManager> WeakThis(this);
	// The handle is copied, and the UI manager is looked up again when this runs, because either
	// object may be gone by then. Both the announcement and the final task of a catalog upload use
	// it.
	const auto HideOverlay = [WeakThis, Overlay]() {
		UVornicContentManager* Self = WeakThis.Get();
		UVornicUIManager* UIManager = Self ? Self->GetUIManager() : nullptr;
		if (UIManager && Overlay.IsValid())
		{
			UIManager->HideLoading(Overlay);
		}
	};
	FVornicAsyncTask* Announce = new FVornicTaskCallable(TFunction<void()>([WeakThis, MetaData, bCatalog, HideOverlay]() {
		if (UVornicContentManager* Self = WeakThis.Get())
		{
			Self->OnLocalContentChanged.Broadcast();
			Self->OnContentAdded.Broadcast(MetaData);
		}
		if (bCatalog)
		{
			HideOverlay();
		}
	}));
	// The first flag is the reverse of bCatalog, so it is set for the items that got no overlay
	// above.
	FVornicUploadItemTask* Upload = new FVornicUploadItemTask(this, MetaData, UI, GetWorld(), !bCatalog, true);
	Upload->NextTasks.Add(Announce);
	if (bCatalog)
	{
		Upload->FinalTask = new FVornicTaskCallable(TFunction<void()>(HideOverlay));
	}
	Tasks->QueueAsyncTask(Upload);
}

// Seeding the set with the item itself keeps a link that leads back to it from queuing it as one
// of its own catalogs.
void UVornicContentManager::RecursiveUploadItemCatalogs(const FString& ItemGuid)
{
	TSet<FString> Visited;
	Visited.Add(ItemGuid);
	RecursiveUploadItemCatalogsWalk(ItemGuid, Visited);
}

// Climbs depth first and queues on the way back, so outer catalogs come before inner ones. With an
// item in B and B in A, the walk reaches B, then A, queues A and last B.
void UVornicContentManager::RecursiveUploadItemCatalogsWalk(const FString& ItemGuid, TSet<FString>& Visited)
{
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	UVornicAsyncTaskManager* Tasks = GetTaskManager();
	TArray<FString> Catalogs;
	if (Database == nullptr || Tasks == nullptr || !Database->GetItemCatalogs(ItemGuid, Catalogs))
	{
		return;
	}
	for (const FString& CatalogGuid : Catalogs)
	{
		// Each catalog once per walk: a cycle of links ends here.
		if (Visited.Contains(CatalogGuid))
		{
			continue;
		}
		// Marked before the recursion, so that a link back to this catalog from further up already
		// finds it in the set.
		Visited.Add(CatalogGuid);
		TSharedPtr<FVRPackageMetaData> Catalog;
		if (!Database->GetVRPackage(CatalogGuid, Catalog, EModelCategory::eNONE, FString()) || !Catalog.IsValid())
		{
			// A catalog without a record is skipped together with whatever lies above it, as the
			// climb goes on only from known records.
			continue;
		}
		RecursiveUploadItemCatalogsWalk(CatalogGuid, Visited);
		// Tested after the climb, so a catalog already in the cloud is not queued itself but its
		// parents have still been examined.
		if (CatalogNeedsUpload(CatalogGuid, Catalog))
		{
			Tasks->QueueAsyncTask(new FVornicUploadItemTask(this, Catalog, GetUIManager(), GetWorld(), false, false));
		}
	}
}

// Shares at once what is already a cloud package; otherwise uploads first and lets the share
// follow. A catalog without the package bit takes the upload path even when its cloud bit is set.
void UVornicContentManager::ShareItem(TSharedPtr<FVRPackageMetaData> MetaData, TMap<FString, EContactType> Contacts, bool bHasPermission, bool bIsOffline,
	TFunction<void()> OnComplete)
{
	UVornicAsyncTaskManager* Tasks = GetTaskManager();
	if (!MetaData.IsValid() || Tasks == nullptr)
	{
		return;
	}
	if (MetaData->Category != EModelCategory::eUSER && MetaData->Category != EModelCategory::ePURCHASED)
	{
		ShowInfoMessage(TEXT("Failed"), TEXT("ModelOwningError"));
		return;
	}
	UVornicUIManager* UI = GetUIManager();
	const bool bCloud = (MetaData->Status & int32(EModelStatus::eCLOUD)) != 0;
	const bool bPackage = (MetaData->ModelType & int32(EVRModelTypes::e_Package)) != 0;
	const bool bSaved = (MetaData->Status & int32(EModelStatus::eSAVED)) != 0;
	const bool bCatalog = (MetaData->ModelType & int32(EVRModelTypes::e_Catalog)) != 0;
	if (bCloud && bPackage)
	{
		FVornicShareItemTask* Share = new FVornicShareItemTask(this, MetaData, Contacts, bHasPermission, bIsOffline, UI, GetWorld());
		if (OnComplete)
		{
			Share->FinalTask = new FVornicTaskCallable(OnComplete);
		}
		Tasks->QueueAsyncTask(Share);
		return;
	}
	// Uploading from here needs the saved flag, except for catalogs.
	if (!bSaved && !bCatalog)
	{
		return;
	}
	const FGuid Overlay = UI ? UI->ShowLoading(TEXT("UploadingForSharing"), false) : FGuid();
	FVornicUploadItemTask* Upload = new FVornicUploadItemTask(this, MetaData, UI, GetWorld(), false, true);
	// Attached to the upload instead of being queued beside it, since sharing depends on the
	// uploaded item.
	Upload->NextTasks.Add(new FVornicShareItemTask(this, MetaData, Contacts, bHasPermission, bIsOffline, UI, GetWorld()));
	TWeakObjectPtr<UVornicContentManager> WeakThis(this);
	Upload->FinalTask = new FVornicTaskCallable(TFunction<void()>([WeakThis, Overlay, OnComplete]() {
		if (UVornicContentManager* Self = WeakThis.Get())
		{
			Self->OnCloudContentChanged.Broadcast();
			if (UVornicUIManager* UIManager = Self->GetUIManager(); UIManager && Overlay.IsValid())
			{
				UIManager->HideLoading(Overlay);
			}
		}
		// Outside the weak check on purpose: the caller's callback does not need the manager,
		// while the broadcast and the overlay do.
		if (OnComplete)
		{
			OnComplete();
		}
	}));
	Tasks->QueueAsyncTask(Upload);
}

// Saves locally in the order record, image, catalog links, then decides whether the cloud copy
// must follow. A failed database write shows a message and the later steps still run.
void UVornicContentManager::EditContent(TSharedPtr<FVRPackageMetaData> MetaData, TArray<FString> CatalogGuids, bool bImageChanged, FString ImagePath)
{
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	if (!MetaData.IsValid() || Database == nullptr)
	{
		return;
	}
	if (!Database->AddVRItem(MetaData, bImageChanged))
	{
		ShowInfoMessage(TEXT("Error"), TEXT("ChangeLocalContentError"));
	}
	if (bImageChanged)
	{
		// Comes before the cloud step is queued, because UploadContentThumb later looks for the
		// file under this same ImageID.
		CopyImage(MetaData->ImageID, ImagePath);
	}
	if (!Database->AddItemCatalogs(MetaData->Guid, CatalogGuids))
	{
		ShowInfoMessage(TEXT("Error"), TEXT("SetContentCatalogsError"));
	}
	const bool bCloudEdit = MetaData->Category == EModelCategory::eUSER && (MetaData->Status & int32(EModelStatus::eCLOUD)) != 0;
	UVornicAsyncTaskManager* Tasks = GetTaskManager();
	if (!bCloudEdit || Tasks == nullptr)
	{
		// An edit that stays local is announced right away. A cloud edit is announced by
		// OnModifySuccess or OnModifyFailed once the request has been answered.
		OnLocalContentChanged.Broadcast();
		OnContentAdded.Broadcast(MetaData);
		return;
	}
	// Queued ahead of the edit because the edit refers to these catalogs by guid.
	RecursiveUploadItemCatalogs(MetaData->Guid);
	TWeakObjectPtr<UVornicContentManager> WeakThis(this);
	Tasks->AddGenericToInQueue(TFunction<void()>([WeakThis, bImageChanged, MetaData, CatalogGuids]() {
		UVornicContentManager* Self = WeakThis.Get();
		if (Self == nullptr)
		{
			return;
		}
		if (!bImageChanged)
		{
			Self->EditCloudContent(MetaData, CatalogGuids, false);
			return;
		}
		TDelegate<void(FString)> OnUploaded;
		// The modify request waits for the thumbnail's success callback, so bUpdateThumbnail is
		// true only after the image was uploaded. The string passed in is not needed.
		OnUploaded.BindWeakLambda(Self, [WeakThis, MetaData, CatalogGuids](FString) {
			if (UVornicContentManager* Manager = WeakThis.Get())
			{
				Manager->EditCloudContent(MetaData, CatalogGuids, true);
			}
		});
		Self->UploadContentThumb(MetaData, OnUploaded);
	}));
}

// OnDone is passed on as the command's success callback; the early returns do not call it.
void UVornicContentManager::UploadContentThumb(TSharedPtr<FVRPackageMetaData> MetaData, TDelegate<void(FString)> OnDone)
{
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	FString Type;
	FString Url;
	int32 Size = 0;
	if (!MetaData.IsValid() || Database == nullptr || !Database->GetThumb(MetaData->ImageID, Type, Url, Size))
	{
		return;
	}
	// The slash binds tighter than the plus, so the extension is appended to the finished path:
	// ImageID "abc" with Type "png" gives Thumbs/abc.png under the data directory. Both parts must
	// be plain names, or the path stays empty.
	const FString Path = IsPlainName(MetaData->ImageID) && IsPlainName(Type)
		? FVornicVRPackageManager::Get().GetDataDirectory() / TEXT("Thumbs") / MetaData->ImageID + TEXT(".") + Type
		: FString();
	if (Path.IsEmpty() || !IsInsideViewerFolders(Path))
	{
		UE_LOG(LogVornicContentUpload, Warning, TEXT("A thumbnail whose name is not a plain name was not uploaded"));
		return;
	}
	TSharedPtr<FProcessThumbnailCommand> Command = MakeShared<FProcessThumbnailCommand>();
	// FileSize returns -1 for a file that does not exist, which becomes 0 here; sizes beyond the
	// int32 range are held at MAX_int32.
	Command->FileSize = int32(FMath::Clamp<int64>(IFileManager::Get().FileSize(*Path), 0, MAX_int32));
	Command->ThumbGuid = MetaData->ImageID;
	Command->FilePath = Path;
	Command->OnError.BindUObject(this, &UVornicContentManager::OnAWSError, FGuid::NewGuid(), true);
	Command->OnSuccess = OnDone;
	if (FVornicImageTransfareManager* Images = FVornicImageTransfareManager::Get())
	{
		Images->UploadThumbnail(Command);
	}
}

void UVornicContentManager::EditCloudContent(TSharedPtr<FVRPackageMetaData> MetaData, TArray<FString> CatalogGuids, bool bThumbnail)
{
	UVornicUIManager* UI = GetUIManager();
	const FGuid Overlay = UI ? UI->ShowLoading(TEXT("ModifyingContent"), false) : FGuid();
	TSharedPtr<FModifyContentCommand> Command = MakeShared<FModifyContentCommand>();
	Command->MetaData = MetaData;
	Command->bUpdateThumbnail = bThumbnail;
	Command->CatalogGuids = CatalogGuids;
	// The overlay handle is bound to both outcomes, so whichever callback runs closes exactly the
	// overlay opened above.
	Command->OnSuccess.BindUObject(this, &UVornicContentManager::OnModifySuccess, Overlay);
	Command->OnFailure.BindUObject(this, &UVornicContentManager::OnModifyFailed, Overlay);
	FVornicRestManager::Get().ModifyContent(Command);
}

void UVornicContentManager::OnModifySuccess(TSharedPtr<FVRPackageMetaData> /*MetaData*/, FGuid LoadingGuid)
{
	if (UVornicUIManager* UI = GetUIManager())
	{
		UI->HideLoading(LoadingGuid);
	}
	OnLocalContentChanged.Broadcast();
	ShowInfoMessage(TEXT("Success"), TEXT("SuccessfullyUpdated"));
}

void UVornicContentManager::OnModifyFailed(const FString& Error, FGuid LoadingGuid)
{
	if (UVornicUIManager* UI = GetUIManager())
	{
		UI->HideLoading(LoadingGuid);
	}
	// Broadcast on failure too: EditContent changed the local database before the request was
	// sent.
	OnLocalContentChanged.Broadcast();
	ShowInfoMessage(TEXT("EditFileError"), Error);
}
