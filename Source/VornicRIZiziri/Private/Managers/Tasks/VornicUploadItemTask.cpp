/*
 * Uploads a package or catalog in stages, each started when the one before it succeeds: the
 * thumbnail if there is one, the zipped folder for a package, the cloud record, and last the local
 * database row. UploadItem picks the route, and a catalog can also add tasks for its members to
 * NextTasks. Callbacks hold the shared FLife object and reach the task through its Task pointer,
 * which the destructor clears. Transfer, compression and record errors end in Fail, while success
 * completes the task only after the database row is written.
 */
#include "Managers/Tasks/VornicUploadItemTask.h"

#include "Async/Async.h"
#include "Engine/World.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLoadingOverlay.h"
#include "HAL/FileManager.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicImageTransfareManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/ConfinedPath.h"
#include "Package/VRPackageMetaData.h"
#include "Package/VornicTransferCommands.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "VornicZipInside.h"
#include "Misc/Redaction.h"


DEFINE_LOG_CATEGORY_STATIC(LogVornicUpload, Log, All);

namespace VornicUploadItemTask
{
	bool HasBit(int32 Bits, int32 Bit)
	{
		return (Bits & Bit) != 0;
	}
}

FVornicUploadItemTask::FVornicUploadItemTask(UVornicContentManager* InContentManager, TSharedPtr<FVRPackageMetaData> InPackageMetaData,
	UVornicUIManager* InUIManager, UWorld* InWorld, bool bInShowProgress, bool bInUploadCatalogContent)
	: ContentManager(InContentManager), PackageMetaData(MoveTemp(InPackageMetaData)), UIManager(InUIManager), bShowProgress(bInShowProgress),
	  bUploadCatalogContent(bInUploadCatalogContent), World(InWorld)
{
	Life->Task = this;
}

FVornicUploadItemTask::~FVornicUploadItemTask()
{
	// Pending callbacks keep FLife alive, find null here and return without touching the destroyed
	// task.
	Life->Task = nullptr;
}

// A folder Temp and a GUID abc give Temp/abc.vrpackage. A GUID that is not a plain name, or an
// empty folder, gives an empty path, on which UploadVRPackage stops.
FString FVornicUploadItemTask::ArchivePath(const FString& TempFolder, const FString& ItemGuid)
{
	return FConfinedPath::IsPlainName(ItemGuid) && !TempFolder.IsEmpty() ? TempFolder / (ItemGuid + TEXT(".vrpackage")) : FString();
}

TSharedPtr<FProcessModelCommand> FVornicUploadItemTask::MakeArchiveUpload(const TSharedPtr<FVRPackageMetaData>& Item, const FString& Archive)
{
	TSharedPtr<FProcessModelCommand> Command = MakeShared<FProcessModelCommand>();
	Command->PackageMetaData = Item;
	Command->bIsVersion = false;
	Command->bIsAvatar = false;
	// FileSize returns -1 for a missing file, which Max turns into 0. The size is read here, so
	// the archive has to be finished before this call.
	Command->FileSize = FMath::Max<int64>(IFileManager::Get().FileSize(*Archive), 0);
	Command->SourcePath = Archive;
	return Command;
}

void FVornicUploadItemTask::HideOverlay()
{
	if (UVornicUIManager* UI = UIManager.Get(); UI && bShowProgress)
	{
		UI->HideLoading(LoadingGuid);
	}
}

void FVornicUploadItemTask::SetCaption(const TCHAR* Key)
{
	UVornicUIManager* UI = UIManager.Get();
	if (!bShowProgress || !UI)
	{
		return;
	}
	if (UVornicNewPortalDesktopLoadingOverlay* Overlay = UI->GetLoadingWidget(LoadingGuid))
	{
		Overlay->SetText(Key);
	}
}

// Hides the overlay before the message appears and completes the task last. The message does not
// depend on bShowProgress, so the silent tasks made for catalog members still show their errors.
void FVornicUploadItemTask::Fail(const FString& Title, const FString& Text, const FString& Confirm)
{
	UE_LOG(LogVornicUpload, Warning, TEXT("The upload of %s failed: %s"), PackageMetaData.IsValid() ? *PackageMetaData->Guid : TEXT("?"), *FRedaction::Text(Text));
	HideOverlay();
	if (UVornicUIManager* UI = UIManager.Get())
	{
		UI->ShowMessage(Title, Text, FMessageCallbacks(), true, Confirm, TEXT("Cancel"), 900);
	}
	Complete(false, Text);
}

void FVornicUploadItemTask::UploadItem(TSharedPtr<FVRPackageMetaData> Item)
{
	using VornicUploadItemTask::HasBit;
	if (!Item.IsValid())
	{
		Complete(false, TEXT("No item"));
		return;
	}
	// Tested before the package bit, so an item with both bits is handled as a catalog and gets no
	// archive.
	if (HasBit(Item->ModelType, static_cast<int32>(EVRModelTypes::e_Catalog)))
	{
		// Done before the catalog's own status is tested, so a catalog already in the cloud still
		// gets its new members uploaded.
		if (bUploadCatalogContent)
		{
			GetCatalogUploadingContent(Item->Guid);
		}
		if (HasBit(Item->Status, static_cast<int32>(EModelStatus::eCLOUD)))
		{
			Complete(true);
			return;
		}
		// The delegate can stay unbound because OnCreateContentSuccess, not OnAdded, completes the
		// task.
		AddNewContent(Item, TDelegate<void(TSharedPtr<FVRPackageMetaData>)>());
		return;
	}
	if (HasBit(Item->ModelType, static_cast<int32>(EVRModelTypes::e_Package)))
	{
		AddNewContent(Item, TDelegate<void(TSharedPtr<FVRPackageMetaData>)>());
		return;
	}
	// Lessons, courses and items without a kind are not uploaded here.
	Complete(false, TEXT("Not a package or catalog"));
}

// If the items cannot be read, NextTasks stays as it was and the catalog's own upload goes on.
void FVornicUploadItemTask::GetCatalogUploadingContent(const FString& CatalogGuid)
{
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	TMap<FString, FString> Items;
	if (!Database || !Database->IsDBInitialized() ||
		!Database->GetCatalogItems(CatalogGuid, Items, EOrderType::eTitleDescending, FString(), EModelCategory::eNONE))
	{
		return;
	}
	for (const TPair<FString, FString>& Entry : Items)
	{
		TSharedPtr<FVRPackageMetaData> Member;
		// Only user items without the cloud bit pass; a member whose record cannot be read is
		// skipped without an error.
		if (!Database->GetVRPackage(Entry.Key, Member, EModelCategory::eNONE, Entry.Value) || !Member.IsValid() ||
			Member->Category != EModelCategory::eUSER || VornicUploadItemTask::HasBit(Member->Status, static_cast<int32>(EModelStatus::eCLOUD)))
		{
			continue;
		}
		// Inserting at index 0 reverses the order: members A, B, C end up as C, B, A. The new task
		// shows no progress, and its last argument makes a member that is itself a catalog bring
		// in its own members.
		NextTasks.Insert(new FVornicUploadItemTask(ContentManager.Get(), Member, UIManager.Get(), World.Get(), false, true), 0);
	}
}

void FVornicUploadItemTask::AddNewContent(TSharedPtr<FVRPackageMetaData> Item, TDelegate<void(TSharedPtr<FVRPackageMetaData>)> OnAdded)
{
	const bool bCatalog = VornicUploadItemTask::HasBit(Item->ModelType, static_cast<int32>(EVRModelTypes::e_Catalog));
	const TSharedRef<FLife> Guard = Life;
	// After the thumbnail (or without one): the archive for a package, then the record.
	const auto AfterThumbnail = [Guard, Item, OnAdded, bCatalog]() {
		FVornicUploadItemTask* Task = Guard->Task;
		if (!Task)
		{
			return;
		}
		if (bCatalog)
		{
			Task->CreateCloudContent(Item, OnAdded);
			return;
		}
		// The cloud record waits for the archive's success, so a failed archive upload leaves no
		// record without content. The record handed to the callback is ignored in favour of Item.
		Task->UploadVRPackage(Item, TDelegate<void(TSharedPtr<FVRPackageMetaData>)>::CreateLambda([Guard, Item, OnAdded](TSharedPtr<FVRPackageMetaData>) {
			if (Guard->Task)
			{
				Guard->Task->CreateCloudContent(Item, OnAdded);
			}
		}));
	};
	// True means the upload has started and its callback continues the work. False means no
	// callback will come, so the direct call below cannot run the next stage twice.
	if (!Item->ImageID.IsEmpty() && UploadContentThumb(Item, TDelegate<void(FString)>::CreateLambda([AfterThumbnail](FString) { AfterThumbnail(); })))
	{
		return;
	}
	// No thumbnail to upload: the item goes on without one.
	AfterThumbnail();
}

bool FVornicUploadItemTask::UploadContentThumb(TSharedPtr<FVRPackageMetaData> Item, TDelegate<void(FString)> OnUploaded)
{
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	FString Type;
	FString Url;
	int32 Size = 0;
	if (!Database || !Database->IsDBInitialized() || !Database->GetThumb(Item->ImageID, Type, Url, Size) ||
		!FConfinedPath::IsPlainName(Item->ImageID + TEXT(".") + Type))
	{
		UE_LOG(LogVornicUpload, Log, TEXT("%s has no thumbnail to upload"), *Item->Guid);
		return false;
	}
	// Type from the database serves as the extension: image abc with type png gives Thumbs/abc.png
	// under the data directory.
	const FString Path = FVornicVRPackageManager::Get().GetDataDirectory() / TEXT("Thumbs") / (Item->ImageID + TEXT(".") + Type);
	const TSharedRef<FLife> Guard = Life;
	TSharedPtr<FProcessThumbnailCommand> Command = MakeShared<FProcessThumbnailCommand>();
	// Measured on disk rather than taken from the Size that GetThumb filled in; a missing file
	// counts as 0.
	Command->FileSize = FMath::Max<int64>(IFileManager::Get().FileSize(*Path), 0);
	Command->ThumbGuid = Item->ImageID;
	Command->FilePath = Path;
	Command->OnError.BindLambda([Guard](const FString& Error) {
		if (Guard->Task)
		{
			Guard->Task->OnAWSError(Error);
		}
	});
	// Passed on without a check of its own, so the delegate has to test Guard itself, as the one
	// from AddNewContent does.
	Command->OnSuccess = MoveTemp(OnUploaded);
	FVornicImageTransfareManager::Get()->UploadThumbnail(Command);
	return true;
}

void FVornicUploadItemTask::UploadVRPackage(TSharedPtr<FVRPackageMetaData> Item, TDelegate<void(TSharedPtr<FVRPackageMetaData>)> OnUploaded)
{
	if (UVornicUIManager* UI = UIManager.Get(); UI && bShowProgress)
	{
		// SetCaption, OnAWSUploadProgress and HideOverlay find the overlay by this id, so it is
		// set before the background work starts.
		LoadingGuid = UI->ShowLoading(TEXT("PreparingModel"), false);
	}
	FVornicVRPackageManager& Packages = FVornicVRPackageManager::Get();
	const FString TempFolder = Packages.GetTempPackagesDir();
	const FString Source = Packages.GetDataDirectory() / TEXT("Packages") / Item->Guid;
	const FString Archive = ArchivePath(TempFolder, Item->Guid);
	if (Archive.IsEmpty() || !IFileManager::Get().MakePrivateDirectory(*TempFolder))
	{
		Fail(TEXT("Error"), TEXT("CompressionError"), TEXT("Confirm"));
		return;
	}
	const TSharedRef<FLife> Guard = Life;
	// The package folder is compressed off the game thread, metadata file first.
	AsyncTask(ENamedThreads::AnyBackgroundThreadNormalTask, [Guard, Item, Source, Archive, OnUploaded]() {
		// This part uses captured values only. Guard->Task is read after the hop back to the game
		// thread, since the task may be destroyed while the zip is written.
		const bool bZipped = FVornicZipInside::CreateZipFromFolder(Source, Archive, TEXT("json"));
		AsyncTask(ENamedThreads::GameThread, [Guard, Item, Archive, OnUploaded, bZipped]() {
			FVornicUploadItemTask* Task = Guard->Task;
			if (!Task)
			{
				return;
			}
			if (!bZipped)
			{
				Task->Fail(TEXT("Error"), TEXT("CompressionError"), TEXT("Confirm"));
				return;
			}
			Task->SetCaption(TEXT("Uploading"));
			TSharedPtr<FProcessModelCommand> Command = MakeArchiveUpload(Item, Archive);
			Command->OnProgress.BindLambda([Guard](int32 Percent) {
				if (Guard->Task)
				{
					Guard->Task->OnAWSUploadProgress(Percent);
				}
			});
			Command->OnError.BindLambda([Guard](const FString& Error) {
				if (Guard->Task)
				{
					Guard->Task->OnAWSError(Error);
				}
			});
			Command->OnSuccess.BindLambda([Guard, OnUploaded](TSharedPtr<FVRPackageMetaData> Uploaded) {
				if (Guard->Task)
				{
					OnUploaded.ExecuteIfBound(Uploaded);
				}
			});
			FVornicVRPackageManager::Get().UploadModel(Command);
		});
	});
}

void FVornicUploadItemTask::CreateCloudContent(TSharedPtr<FVRPackageMetaData> Item, TDelegate<void(TSharedPtr<FVRPackageMetaData>)> OnCreated)
{
	SetCaption(TEXT("UpdatingServerData"));
	const TSharedRef<FLife> Guard = Life;
	TSharedPtr<FAddContentCommand> Command = MakeShared<FAddContentCommand>();
	Command->MetaData = Item;
	Command->OnSuccess.BindLambda([Guard, OnCreated](TSharedPtr<FVRPackageMetaData> Created) {
		if (Guard->Task)
		{
			// Runs before the status and the database row are updated. The next line uses the task
			// again, so a bound handler must leave it alive.
			OnCreated.ExecuteIfBound(Created);
			Guard->Task->OnCreateContentSuccess(Created);
		}
	});
	Command->OnFailure.BindLambda([Guard](const FString& Error) {
		if (Guard->Task)
		{
			Guard->Task->OnCreateContentFailed(Error);
		}
	});
	FVornicRestManager::Get().AddContent(Command);
}

void FVornicUploadItemTask::OnCreateContentSuccess(TSharedPtr<FVRPackageMetaData> Item)
{
	HideOverlay();
	if (!Item.IsValid())
	{
		// A reply without a record falls back to the item this task was created for.
		Item = PackageMetaData;
	}
	// Kept for a failed database write. With the cloud bit left on a catalog's record, a later
	// UploadItem would complete at once without sending it.
	const EModelCategory PreviousCategory = Item->Category;
	const int32 PreviousStatus = Item->Status;
	Item->Category = EModelCategory::eUSER;
	// Replaces the whole value, so other status bits are dropped. It is set before AddVRItem,
	// which is given this record to store.
	Item->Status = static_cast<int32>(EModelStatus::eSAVED) | static_cast<int32>(EModelStatus::eCLOUD);
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	if (!Database || !Database->IsDBInitialized() || !Database->AddVRItem(Item, false))
	{
		// The record says what the row says: not in the cloud.
		Item->Category = PreviousCategory;
		Item->Status = PreviousStatus;
		Fail(TEXT("AddingModelFailed"), TEXT("AddModelDatabaseError"));
		return;
	}
	if (UVornicUIManager* UI = UIManager.Get(); UI && bShowProgress)
	{
		UI->ShowMessage(TEXT("SuccessModelAdd"), TEXT("SuccessModelUploadMessage"), FMessageCallbacks(), true, TEXT("OK"), TEXT("Cancel"), 900);
	}
	Complete(true);
}

void FVornicUploadItemTask::OnCreateContentFailed(const FString& Error)
{
	Fail(TEXT("AddingModelFailed"), Error);
}

// Serves both the thumbnail and the archive transfer, so a thumbnail that fails to upload ends the
// task, while a missing one is skipped.
void FVornicUploadItemTask::OnAWSError(const FString& Error)
{
	Fail(TEXT("UploadingFailed"), Error);
}

void FVornicUploadItemTask::OnAWSUploadProgress(int32 Percent)
{
	UVornicUIManager* UI = UIManager.Get();
	if (!bShowProgress || !UI)
	{
		return;
	}
	if (UVornicNewPortalDesktopLoadingOverlay* Overlay = UI->GetLoadingWidget(LoadingGuid))
	{
		Overlay->SetProgress(Percent);
	}
}
