// Deleting library items and stored versions: on the web service first for cloud items, then here.
#include "Managers/VornicContentManager.h"

#include "HAL/FileManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicUIManager.h"
#include "Package/VRPackageMetaData.h"
#include "Rest/VornicRestManager.h"

// Removes items and versions, and leaves local data alone until the web service has confirmed a
// request. Items without the cloud bit skip the request. Both routes for items end in
// DeleteContent_Internal, which deletes files and database rows and follows a catalog into its
// members. The loading overlay's guid travels with the callbacks, so each answer closes the
// overlay of its own request.
DEFINE_LOG_CATEGORY_STATIC(LogVornicContentDelete, Log, All);

void UVornicContentManager::DeleteContent(TSharedPtr<FVRPackageMetaData> Record)
{
	if (!Record.IsValid() || !IsPlainName(Record->Guid))
	{
		UE_LOG(LogVornicContentDelete, Warning, TEXT("An item whose identifier is not a plain name was not deleted"));
		return;
	}
	if ((Record->Status & int32(EModelStatus::eCLOUD)) == 0)
	{
		DeleteContent_Internal(Record);
		return;
	}
	UVornicUIManager* UI = GetUIManager();
	const FGuid Overlay = UI ? UI->ShowLoading(TEXT("DeletingContent"), false) : FGuid();
	TSharedPtr<FDeleteContentCommand> Command = MakeShared<FDeleteContentCommand>();
	Command->ContentGuid = Record->Guid;
	if (Record->Category == EModelCategory::eSHARED)
	{
		// Only items in the shared category name the contact they came from. For others
		// ContactGuid keeps its default.
		Command->ContactGuid = Record->SharedFromGuid;
	}
	Command->Category = Record->Category;
	// The record is bound into the delegate, which keeps it alive until the answer arrives. The
	// manager is held weakly, so an answer after its destruction calls nothing.
	Command->OnSuccess.BindUObject(this, &UVornicContentManager::OnDeleteSuccess, Record, Overlay);
	Command->OnFailure.BindUObject(this, &UVornicContentManager::OnDeleteFailed, Overlay);
	FVornicRestManager::Get().DeleteContent(Command);
}

void UVornicContentManager::OnDeleteSuccess(const FString& StatusCode, TSharedPtr<FVRPackageMetaData> Record, FGuid Overlay)
{
	DeleteContent_Internal(Record);
	if (UVornicUIManager* UI = GetUIManager())
	{
		UI->HideLoading(Overlay);
	}
	ShowInfoMessage(TEXT("Success"), StatusCode);
}

// Serves failed item and version deletions alike. No file or row has been removed at this point,
// so the item stays usable.
void UVornicContentManager::OnDeleteFailed(const FString& ErrorCode, FGuid Overlay)
{
	if (UVornicUIManager* UI = GetUIManager())
	{
		UI->HideLoading(Overlay);
	}
	OnLocalContentChanged.Broadcast();
	ShowInfoMessage(TEXT("DeleteFailed"), ErrorCode);
}

void UVornicContentManager::DeleteVersion(FString VersionGuid)
{
	UVornicUIManager* UI = GetUIManager();
	const FGuid Overlay = UI ? UI->ShowLoading(TEXT("DeletingVersion"), false) : FGuid();
	TSharedPtr<FDeleteVersionCommand> Command = MakeShared<FDeleteVersionCommand>();
	Command->VersionGuid = VersionGuid;
	Command->OnSuccess.BindUObject(this, &UVornicContentManager::OnDeleteVersionSuccess, VersionGuid, Overlay);
	Command->OnFailure.BindUObject(this, &UVornicContentManager::OnDeleteFailed, Overlay);
	FVornicRestManager::Get().DeleteVersion(Command);
}

void UVornicContentManager::OnDeleteVersionSuccess(const FString& StatusCode, FString VersionGuid, FGuid Overlay)
{
	if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get())
	{
		// The database may be unavailable when the answer arrives. The overlay is closed and the
		// message shown regardless.
		Database->DeleteVersion(VersionGuid);
	}
	OnLocalContentChanged.Broadcast();
	if (UVornicUIManager* UI = GetUIManager())
	{
		UI->HideLoading(Overlay);
	}
	ShowInfoMessage(TEXT("Success"), StatusCode);
}

// Must run while the item's rows still exist, because the version folders are found through the
// database.
void UVornicContentManager::DeleteItemFiles(const FVRPackageMetaData& Record) const
{
	IFileManager& Files = IFileManager::Get();
	for (const FString& Image : {GetImagePath(Record.ImageID), GetThumbnailPath(Record.ImageID)})
	{
		// Nothing outside the viewer's own folders is deleted, and an empty path is skipped. The
		// folder loop below keeps the same rule.
		if (!Image.IsEmpty() && IsInsideViewerFolders(Image))
		{
			// The flags let a missing image pass without error, delete read-only files too, and
			// keep the call quiet.
			Files.Delete(*Image, false, true, true);
		}
	}
	// Without the package bit there are no package folders to remove, so a catalog loses only its
	// images.
	if ((Record.ModelType & int32(EVRModelTypes::e_Package)) == 0)
	{
		return;
	}
	// Each stored version has a folder named after its own guid: a package with two versions gives
	// three folders.
	TArray<FString> Folders = {GetPackageFolder(Record.Guid)};
	TArray<TSharedPtr<FVersionInfo>> Versions;
	if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get(); Database && Database->GetItemVersions(Record.Guid, Versions))
	{
		for (const TSharedPtr<FVersionInfo>& Version : Versions)
		{
			if (Version.IsValid())
			{
				Folders.Add(GetPackageFolder(Version->Guid));
			}
		}
	}
	for (const FString& Folder : Folders)
	{
		if (!Folder.IsEmpty() && IsInsideViewerFolders(Folder))
		{
			// A folder that does not exist is no error, and an existing one goes with everything
			// in it.
			Files.DeleteDirectory(*Folder, false, true);
		}
	}
}

void UVornicContentManager::DeleteContent_Internal(TSharedPtr<FVRPackageMetaData> Record)
{
	// One set serves the whole walk, and each deletion starts with an empty one.
	TSet<FString> Visited;
	DeleteContentWalk(Record, Visited);
}

void UVornicContentManager::DeleteContentWalk(TSharedPtr<FVRPackageMetaData> Record, TSet<FString>& Visited)
{
	if (!Record.IsValid() || !IsPlainName(Record->Guid))
	{
		UE_LOG(LogVornicContentDelete, Warning, TEXT("An item whose identifier is not a plain name was not deleted"));
		return;
	}
	// A catalog reached again through a cycle of links is already being deleted.
	if (Visited.Contains(Record->Guid))
	{
		return;
	}
	// Marked before the members are walked. If A holds B and B holds A, the walk goes A, B, A and
	// stops at the second A.
	Visited.Add(Record->Guid);
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	DeleteItemFiles(*Record);
	// The package bit takes precedence, so a record with both bits is not walked. Courses are,
	// since they carry the catalog bit.
	if ((Record->ModelType & int32(EVRModelTypes::e_Package)) == 0 && (Record->ModelType & int32(EVRModelTypes::e_Catalog)) != 0 && Database)
	{
		TMap<FString, FString> Members;
		Database->GetCatalogItems(Record->Guid, Members, EOrderType(1), FString(), EModelCategory::eNONE);
		for (const TPair<FString, FString>& Member : Members)
		{
			TSharedPtr<FVRPackageMetaData> MemberRecord;
			// Members marked bShowMain, and members without a record, are left alone.
			if (!Database->GetVRPackage(Member.Key, MemberRecord, EModelCategory::eNONE, Member.Value) || !MemberRecord.IsValid() || MemberRecord->bShowMain)
			{
				continue;
			}
			TArray<FString> Elsewhere;
			Database->GetItemsNotInCatalog(Member.Key, Record->Guid, Elsewhere);
			// A member goes with the catalog only if the query lists nothing for it. Any entry in
			// Elsewhere keeps it.
			if (Elsewhere.Num() == 0)
			{
				DeleteContentWalk(MemberRecord, Visited);
			}
		}
	}
	if (Database)
	{
		// The row goes last, since the version and member lookups above depend on this guid.
		Database->DeleteVRPackage(Record->Guid, EModelCategory::eNONE);
	}
	// Every deleted record fires both events, members before their catalog: a catalog with two
	// deleted members fires each event three times.
	OnContentDeleted.Broadcast(Record->Guid);
	OnLocalContentChanged.Broadcast();
}
