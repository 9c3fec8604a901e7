// The library controller's item actions: launching, editing, uploading, saving to a file, deleting,
// offline use, and importing package files picked in a dialog or dropped on the window.
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalLibraryController.h"

#include "Data/VornicData.h"
#include "Engine/GameInstance.h"
#include "Engine/Texture2D.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalLaunchController.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/FileManager.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/Paths.h"
#include "Package/VRPackageMetaData.h"
#include "System/VornicFileDialog.h"

// Carries out what the user asks for on a library item or a package file. HandleItemAction sends
// each action to its handler, and most handlers look the package up by GUID through FindPackage
// before handing the work to the content manager. A version picked in SelectedVersions redirects
// saving and deleting from the item to that version. Files from the dialog and from a drop meet in
// ImportPackageFile: an enterprise package is decrypted and added directly, while a plain one is
// kept in the pending import fields and shown in the add dialog first.
DEFINE_LOG_CATEGORY_STATIC(LogVornicPortalLibraryActions, Log, All);

namespace VornicNewPortalLibraryActions
{
	// Status is a set of bits, so a package that is both saved and in the cloud passes as well; a
	// comparison with == would miss it.
	bool HasLocalCopy(const FVRPackageMetaData& Meta) { return (Meta.Status & int32(EModelStatus::eSAVED)) != 0; }

	// A folder name made from a package GUID: one plain name, never "." or "..".
	bool IsFolderName(const FString& Guid)
	{
		return !Guid.IsEmpty() && Guid != TEXT(".") && Guid != TEXT("..") && UVornicContentManager::IsPlainName(Guid);
	}
}

// Without an Owner the answer is false, so an action that needs an account stops instead of going
// on signed out.
bool UVornicNewPortalLibraryController::RequireSignIn() const
{
	return Owner && Owner->EnsureSignedIn();
}

void UVornicNewPortalLibraryController::HandleItemAction(const FVornicNewPortalItemData& Item, EVornicNewPortalItemAction Action)
{
	switch (Action)
	{
	case EVornicNewPortalItemAction::LaunchDesktop:
	case EVornicNewPortalItemAction::LaunchVR:
		// Both launch actions share this path, and the action itself tells whether VR is wanted.
		// Without an Owner, or with a launch controller of another class, Launch is null and the
		// request is dropped.
		if (UVornicNewPortalLaunchController* Launch = Owner ? Cast<UVornicNewPortalLaunchController>(Owner->LaunchController) : nullptr)
		{
			Launch->LaunchModel(Item, Action == EVornicNewPortalItemAction::LaunchVR);
		}
		return;
	case EVornicNewPortalItemAction::Edit:
		OpenEditFor(Item);
		return;
	case EVornicNewPortalItemAction::Upload:
		HandleUpload(Item);
		return;
	case EVornicNewPortalItemAction::Export:
		// Catalogs are not written to a file, so the request ends here without a message.
		if (Item.Kind != EVornicNewPortalItemKind::Catalog)
		{
			HandleExport(Item);
		}
		return;
	case EVornicNewPortalItemAction::Delete:
		HandleDelete(Item);
		return;
	case EVornicNewPortalItemAction::ToggleOffline:
		HandleToggleOffline(Item);
		return;
	default:
		return;
	}
}

void UVornicNewPortalLibraryController::OpenEditFor(const FVornicNewPortalItemData& Item)
{
	// A picture picked in an earlier dialog must not carry over to this item.
	PendingImagePath.Reset();
	TArray<FString> CatalogGuids;
	if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get())
	{
		if (!Database->GetItemCatalogs(Item.Guid, CatalogGuids))
		{
			CatalogGuids.Reset();
		}
	}
	const TSharedPtr<FVRPackageMetaData> Meta = FindPackage(Item.Guid);
	// An item whose package is not found counts as shown in the main library.
	const bool bInMainLibrary = !Meta.IsValid() || Meta->bShowMain;
	TArray<FString> Excluded;
	if (Item.Kind == EVornicNewPortalItemKind::Catalog)
	{
		// Putting a catalog into itself or into one below it would make a loop. If A holds B and B
		// holds C, editing A excludes A, B and C, while editing C excludes only C. For other kinds
		// of item the list stays empty.
		TSet<FString> Below;
		Below.Add(Item.Guid);
		CollectCatalogDescendants(Item.Guid, Below);
		Excluded = Below.Array();
	}
	if (UVornicNewPortalDesktopRoot* Root = GetRoot())
	{
		Root->OpenEditModal(Item, CatalogGuids, bInMainLibrary, Excluded);
	}
}

void UVornicNewPortalLibraryController::HandleUpload(const FVornicNewPortalItemData& Item)
{
	// The sync state is tested first, so that sign-in is only brought up for an item that can be
	// uploaded at all.
	if (Item.SyncState != EVornicNewPortalSyncState::LocalOnly || !RequireSignIn())
	{
		return;
	}
	const TSharedPtr<FVRPackageMetaData> Meta = FindPackage(Item.Guid);
	UVornicContentManager* Content = GetContentManager();
	if (Meta.IsValid() && Content)
	{
		Content->UploadItem(Meta);
	}
}

void UVornicNewPortalLibraryController::HandleExport(const FVornicNewPortalItemData& Item)
{
	const TSharedPtr<FVRPackageMetaData> Meta = FindPackage(Item.Guid);
	if (!Meta.IsValid())
	{
		return;
	}
	// A package stored on this machine can be saved to a file while signed out; one without a
	// local copy needs an account.
	if (!VornicNewPortalLibraryActions::HasLocalCopy(*Meta) && !RequireSignIn())
	{
		return;
	}
	if (Meta->Category != EModelCategory::eUSER)
	{
		if (UVornicNewPortalDesktopRoot* Root = GetRoot())
		{
			Root->ShowInfo(VornicNewPortalLoc(TEXT("SaveToFile"), TEXT("Save to file")),
				VornicNewPortalLoc(TEXT("OnlyYourOwnModelsCanBeSavedToAFile"), TEXT("Only your own models can be saved to a file.")),
				VornicNewPortalLoc(TEXT("OK"), TEXT("OK")), EVornicNewPortalConfirmTone::Primary, nullptr, NAME_None);
		}
		return;
	}
#if PLATFORM_WINDOWS
	// An executable can be chosen as the target on Windows only.
	const TCHAR* const Filter = TEXT("VR Packages|*.vrpackage|exe|*.exe");
#else
	const TCHAR* const Filter = TEXT("VR Packages|*.vrpackage");
#endif
	TArray<FString> Files;
	int32 FilterIndex = 0;
	if (!UVornicUtils::OpenFileDialog(true, TEXT("SelectDestination"), TEXT("|:/"), FString(), Filter, 0, Files, FilterIndex) || Files.Num() == 0)
	{
		return;
	}
	// The target gets the package extension even when an executable was chosen, and that choice
	// travels separately in bExe. Choosing House.exe gives a Target ending in House.vrpackage and
	// bExe set to true.
	const FString Target = FPaths::ChangeExtension(UVornicUtils::FullPathOfChosenFile(Files[0]), TEXT("vrpackage"));
	const bool bExe = FPaths::GetExtension(Files[0]).ToLower() == TEXT("exe");
	// Empty means that no version is picked, and the item itself is exported.
	const FString Version = SelectedVersionGuid(Item.Guid);
	if (UVornicContentManager* Content = GetContentManager())
	{
		Content->ExportModel(Meta, Target, !Version.IsEmpty(), Version, bExe);
	}
}

void UVornicNewPortalLibraryController::HandleDelete(const FVornicNewPortalItemData& Item)
{
	UVornicContentManager* Content = GetContentManager();
	if (!Content)
	{
		return;
	}
	// A picked version is deleted on its own and the item stays; only without a pick does the
	// whole package go.
	const FString Version = SelectedVersionGuid(Item.Guid);
	if (!Version.IsEmpty())
	{
		// The pick is dropped before the deletion starts, so that nothing the deletion sets off
		// can still find it.
		SelectedVersions.Remove(Item.Guid);
		Content->DeleteVersion(Version);
		return;
	}
	if (const TSharedPtr<FVRPackageMetaData> Meta = FindPackage(Item.Guid))
	{
		SelectedVersions.Remove(Item.Guid);
		Content->DeleteContent(Meta);
	}
}

void UVornicNewPortalLibraryController::HandleToggleOffline(const FVornicNewPortalItemData& Item)
{
	const TSharedPtr<FVRPackageMetaData> Meta = FindPackage(Item.Guid);
	if (!Meta.IsValid())
	{
		return;
	}
	// Read before the flag changes, because both the new value and the decision to download depend
	// on the old one.
	const bool bOld = Meta->bIsOffline;
	if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get())
	{
		Database->SetIsOfflineEnabled(Item.Guid, !bOld);
	}
	// The same object is handed to DownloadModel below, so it needs the new flag as well as the
	// database.
	Meta->bIsOffline = !bOld;
	UVornicContentManager* Content = GetContentManager();
	// Only switching offline use on fetches the package, and only when no local copy exists.
	// Switching it off removes no files here.
	if (!bOld && !VornicNewPortalLibraryActions::HasLocalCopy(*Meta) && Content)
	{
		Content->DownloadModel(Meta);
	}
	RefreshLibrary();
}

void UVornicNewPortalLibraryController::ShowNotSupported()
{
	if (UVornicNewPortalDesktopRoot* Root = GetRoot())
	{
		Root->ShowInfo(LocalizedMessage(TEXT("FileNotSupported")), LocalizedMessage(TEXT("FileNotSupportedDetails")), LocalizedMessage(TEXT("OK")),
			EVornicNewPortalConfirmTone::Danger, nullptr, NAME_None);
	}
}

void UVornicNewPortalLibraryController::ImportPackageFile(const FString& Path)
{
	UVornicContentManager* Content = GetContentManager();
	if (!Content)
	{
		return;
	}
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	FVornicVRPackageManager& Packages = FVornicVRPackageManager::Get();
	if (FVornicVRPackageManager::IsEnterpriseVRPackage(Path))
	{
		auto ShowFailure = [this, Root](const TCHAR* BodyKey) {
			if (Root)
			{
				Root->ShowInfo(LocalizedMessage(TEXT("Error")), LocalizedMessage(BodyKey), LocalizedMessage(TEXT("OK")), EVornicNewPortalConfirmTone::Danger,
					nullptr, NAME_None);
			}
		};
		const TOptional<FVRPackageEnterpriseKey> Key = Packages.GetEnterprisePackageKey(Path);
		if (!Key.IsSet())
		{
			ShowFailure(TEXT("RetrieveEnterpriseKeyFailed"));
			return;
		}
		FString Decrypted;
		// A successful call that returns no path is treated as a failure too, since there would be
		// nothing to add.
		if (!Packages.DecryptEnterprisePackage(Path, Key->Secret, Decrypted) || Decrypted.IsEmpty())
		{
			ShowFailure(TEXT("DecryptEnterpriseVRPackageFailed"));
			return;
		}
		// Set before the add call, because HandleContentAdded consumes the flag and may run while
		// that call is still in progress. It turns the flag into the GUID that the next refresh
		// selects.
		bSelectNextAddedContent = true;
		Content->AddContentFromVRPackage(Decrypted, FString(), false, nullptr);
		// The decrypted copy is the manager's own temporary file.
		if (FVornicVRPackageManager::IsInsideTempPackages(Decrypted))
		{
			// The arguments accept a missing file, also delete a read-only one, and keep the call
			// quiet. A path outside the temporary folder is left alone by the test above.
			IFileManager::Get().Delete(*Decrypted, false, true, true);
			Packages.ReleaseTempEntry(Decrypted);
		}
		return;
	}
	if (!FVornicVRPackageManager::IsVRPackage(Path))
	{
		return;
	}
	TSharedPtr<FVRPackageMetaData> Meta;
	if (!FVornicVRPackageManager::ExtractMetaDataFromPackage(Path, Meta) || !Meta.IsValid())
	{
		ShowNotSupported();
		return;
	}
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	TSharedPtr<FVRPackageMetaData> Existing;
	// A package without a GUID cannot be looked up and goes on as new. A known one stops here,
	// before the pending import fields are touched.
	if (Database && !Meta->Guid.IsEmpty() && Database->GetVRPackage(Meta->Guid, Existing, EModelCategory::eNONE, FString()))
	{
		if (Root)
		{
			Root->ShowInfo(LocalizedMessage(TEXT("Notice")), LocalizedMessage(TEXT("ModelAlreadyExists")), LocalizedMessage(TEXT("OK")),
				EVornicNewPortalConfirmTone::Primary, nullptr, TEXT("triangle-alert"));
		}
		return;
	}
	// These fields keep the import alive while the add dialog is open, as nothing has been added
	// to the library yet.
	PendingImportPath = Path;
	PendingImportMeta = Meta;
	PendingImagePath.Reset();

	// The picture: the package is unpacked into a new folder of the package manager's temporary
	// root named after its GUID, which is deleted again afterwards. A folder of that GUID that is
	// already there (an open package) is never used, so nothing but this folder is deleted.
	UTexture2D* Thumbnail = nullptr;
	const FString TempRoot = Packages.GetTempPackagesDir();
	// The picture is optional: without a temporary root or a usable GUID the import goes on with a
	// null thumbnail.
	if (!TempRoot.IsEmpty() && VornicNewPortalLibraryActions::IsFolderName(Meta->Guid))
	{
		const FString Folder = TempRoot / (Meta->Guid + TEXT(".import-") + NewLowerGuid());
		FString Error;
		if (FVornicVRPackageManager::UnpackArchive(Path, Folder, Error))
		{
			FString Type;
			for (const TPair<FString, FVRPackageResourcesData>& Resource : Meta->Resources)
			{
				// The resource key doubles as the file extension. With ImageID 42 stored under the
				// key png, the picture is 42.png in the unpacked folder.
				if (Resource.Value.Id.Equals(Meta->ImageID, ESearchCase::IgnoreCase))
				{
					Type = Resource.Key;
					break;
				}
			}
			// Both names come from the package and become part of a path, so only plain names may
			// be used; otherwise the path could lead out of Folder.
			if (!Type.IsEmpty() && UVornicContentManager::IsPlainName(Meta->ImageID) && UVornicContentManager::IsPlainName(Type))
			{
				const FString Picture = Folder / Meta->ImageID + TEXT(".") + Type;
				UVornicData* Data = GetVornicData();
				if (Data && FPaths::FileExists(Picture))
				{
					Thumbnail = Data->LoadTextureFromFile(Picture, false, true, false);
				}
			}
			// Removes the whole tree, which is possible only now that the texture has been loaded
			// from it.
			IFileManager::Get().DeleteDirectory(*Folder, false, true);
		}
		else
		{
			UE_LOG(LogVornicPortalLibraryActions, Warning, TEXT("The picture of an imported package could not be unpacked"));
		}
	}

	// This item only fills the dialog. Once the package is in the database, ConvertPackage builds
	// the one shown in the lists.
	FVornicNewPortalItemData Item;
	Item.Name = Meta->Title;
	Item.Description = Meta->Description;
	Item.Tags = Meta->Tags;
	Item.Author = Meta->Publisher;
	Item.Thumbnail = Thumbnail;
	Item.bIsOwned = true;
	Item.bHasAttempts = false;
	Item.RemainingAttempts = -1;
	Item.Kind = EVornicNewPortalItemKind::Model;
	Item.SyncState = EVornicNewPortalSyncState::Synced;
	if (Root)
	{
		Root->OpenAddModelModal(Item, Thumbnail);
	}
}

void UVornicNewPortalLibraryController::ImportDroppedFiles(const TArray<FString>& Paths)
{
	// Only the first importable file of a drop is taken. Of notes.txt, a.vrpackage and
	// b.vrpackage, a.vrpackage is imported and b.vrpackage is ignored. The message appears when no
	// file fits, and an empty drop does nothing.
	for (const FString& Path : Paths)
	{
		if (FVornicVRPackageManager::IsVRPackage(Path) || FVornicVRPackageManager::IsEnterpriseVRPackage(Path))
		{
			ImportPackageFile(Path);
			return;
		}
	}
	if (Paths.Num() > 0)
	{
		ShowNotSupported();
	}
}

void UVornicNewPortalLibraryController::HandleAddModelRequested()
{
	TArray<FString> Files;
	int32 FilterIndex = 0;
	if (UVornicUtils::OpenFileDialog(false, TEXT("SelectFile"), TEXT("|:/"), FString(), TEXT("VR Packages|*.vrpackage|Enterprise VR Packages|*.evrpackage"),
			0, Files, FilterIndex)
		&& Files.Num() > 0)
	{
		ImportPackageFile(UVornicUtils::FullPathOfChosenFile(Files[0]));
	}
}

void UVornicNewPortalLibraryController::HandleNewCatalogRequested()
{
	// A catalog starts from nothing, so leftovers of an abandoned import or picture choice are
	// cleared.
	PendingImportPath.Reset();
	PendingImportMeta.Reset();
	PendingImagePath.Reset();
}

void UVornicNewPortalLibraryController::HandleEditEvent(const FString& Name, const FString& Payload)
{
	(void)Payload;
	if (!Name.Equals(TEXT("Create.UploadImage"), ESearchCase::IgnoreCase) || !Owner)
	{
		return;
	}
	// The picker may answer after this controller is gone, so the callback holds it weakly and
	// then does nothing.
	TWeakObjectPtr<UVornicNewPortalLibraryController> WeakThis(this);
	Owner->PickImageFile([WeakThis](const FString& Path) {
		if (UVornicNewPortalLibraryController* Self = WeakThis.Get())
		{
			Self->HandleImagePicked(Path);
		}
	});
}
