// The library controller's model editing: the add and edit modal's result applied to the library.
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalLibraryController.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalPictureLimits.h"

#include "Data/VornicData.h"
#include "Engine/GameInstance.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "HAL/FileManager.h"
#include "Managers/VornicContentManager.h"
#include "Misc/DateTime.h"
#include "Misc/FileHelper.h"
#include "Misc/Guid.h"
#include "Misc/Paths.h"
#include "Package/VRPackageMetaData.h"

// Applies what the user confirmed in the add and edit modal. HandleImagePicked vets a chosen
// picture and leaves its path in PendingImagePath; HandleModelEdited reads that path later, so the
// pick has to come before the confirm. A result with a GUID edits that package, one marked as a
// catalog creates a new package, and otherwise a waiting import is completed from
// PendingImportPath and PendingImportMeta. The pending members are cleared once used, so they do
// not leak into the next modal.
DEFINE_LOG_CATEGORY_STATIC(LogVornicPortalEditing, Log, All);

namespace VornicNewPortalLibraryEditing
{
	// PNG or JPEG by the file's first bytes.
	bool IsPngOrJpeg(const FString& Path)
	{
		TUniquePtr<FArchive> Reader(IFileManager::Get().CreateFileReader(*Path));
		uint8 Head[8] = {};
		// The reader is null when the file cannot be opened, and the size test guarantees the
		// eight bytes read next: a 7-byte file is turned down here.
		if (!Reader || Reader->TotalSize() < 8)
		{
			return false;
		}
		Reader->Serialize(Head, 8);
		// The extension plays no part, so JPEG data in a file named .png passes.
		const bool bPng = Head[0] == 0x89 && Head[1] == 'P' && Head[2] == 'N' && Head[3] == 'G';
		const bool bJpeg = Head[0] == 0xFF && Head[1] == 0xD8 && Head[2] == 0xFF;
		return bPng || bJpeg;
	}

	void ApplyFields(FVRPackageMetaData& Meta, const FVornicNewPortalModelEditResult& Result, bool bKeepEmptyPublisher)
	{
		Meta.Title = Result.Name;
		Meta.Description = Result.Description;
		Meta.Tags = Result.Tags;
		Meta.bShowMain = Result.bShowInMain;
		// With bKeepEmptyPublisher set, an empty field leaves the stored publisher alone: "Acme"
		// stays "Acme". Without it, the empty value is written.
		if (!Result.Publisher.IsEmpty() || !bKeepEmptyPublisher)
		{
			Meta.Publisher = Result.Publisher;
		}
	}
}

FString UVornicNewPortalLibraryController::NewLowerGuid()
{
	return FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphens).ToLower();
}

void UVornicNewPortalLibraryController::HandleImagePicked(const FString& Path)
{
	const int64 Size = IFileManager::Get().FileSize(*Path);
	const int64 MaxPickedBytes = FVornicPortalPictureLimits::MaxPickedBytes();
	// FileSize gives -1 for a missing file, so Size <= 0 covers both missing and empty ones. The
	// file is opened only after the cheaper tests pass.
	if (Path.IsEmpty() || Size <= 0 || Size > MaxPickedBytes || !VornicNewPortalLibraryEditing::IsPngOrJpeg(Path))
	{
		UE_LOG(LogVornicPortalEditing, Warning, TEXT("A picked picture that is not a PNG or JPEG of at most %lld bytes was refused"), static_cast<long long>(MaxPickedBytes));
		if (UVornicNewPortalDesktopRoot* Root = GetRoot())
		{
			Root->ShowInfo(LocalizedMessage(TEXT("Error")), LocalizedMessage(TEXT("ImageSizeError")), LocalizedMessage(TEXT("OK")),
				EVornicNewPortalConfirmTone::Danger, nullptr, NAME_None);
		}
		return;
	}
	PendingImagePath = Path;
	if (UVornicNewPortalDesktopRoot* Root = GetRoot())
	{
		UVornicData* Data = GetVornicData();
		Root->SetEditModalPreview(Data ? Data->LoadTextureFromFile(Path, false, true, false) : nullptr);
	}
}

void UVornicNewPortalLibraryController::HandleModelEdited(const FVornicNewPortalModelEditResult& Result)
{
	UVornicContentManager* Content = GetContentManager();
	if (!Content)
	{
		return;
	}
	const bool bImagePicked = !PendingImagePath.IsEmpty();
	// The extension has no dot ("a.png" gives "png") and serves below as the key in Resources.
	const FString Ext = FPaths::GetExtension(PendingImagePath);

	if (!Result.Guid.IsEmpty())
	{
		TSharedPtr<FVRPackageMetaData> Meta = FindPackage(Result.Guid);
		if (!Meta.IsValid())
		{
			return;
		}
		VornicNewPortalLibraryEditing::ApplyFields(*Meta, Result, true);
		if (bImagePicked)
		{
			if (!Meta->ImageID.IsEmpty() && Meta->ImageID.StartsWith(TEXT("default_"), ESearchCase::IgnoreCase))
			{
				// A placeholder picture gets an id of its own, in every resource that named it.
				const FString NewId = NewLowerGuid();
				for (TPair<FString, FVRPackageResourcesData>& Resource : Meta->Resources)
				{
					if (Resource.Value.Id.Equals(Meta->ImageID, ESearchCase::IgnoreCase))
					{
						Resource.Value.Id = NewId;
					}
				}
				// Assigned after the loop, because the loop finds the matching resources by the
				// old placeholder id.
				Meta->ImageID = NewId;
				if (!Ext.IsEmpty() && !Meta->Resources.Contains(Ext))
				{
					FVRPackageResourcesData Record;
					Record.Id = NewId;
					Meta->Resources.Add(Ext, Record);
				}
			}
			else if (Meta->ImageID.IsEmpty())
			{
				Meta->ImageID = NewLowerGuid();
				FVRPackageResourcesData Record;
				Record.Id = Meta->ImageID;
				Meta->Resources.Add(Ext, Record);
			}
			if (!Meta->ImageID.IsEmpty())
			{
				// A package that already had its own picture keeps its id, so the cached texture
				// and small copy under that id would go on showing the old picture.
				InvalidateThumbnail(Meta->ImageID);
			}
		}
		Content->AddItemToCatalogs(Result.Guid, Result.CatalogGuids);
		Content->EditContent(Meta, Result.CatalogGuids, bImagePicked, PendingImagePath);
		PendingImagePath.Reset();
		return;
	}

	if (Result.bIsCatalog)
	{
		TSharedPtr<FVRPackageMetaData> Meta = MakeShared<FVRPackageMetaData>();
		Meta->Guid = NewLowerGuid();
		Meta->ModelType = int32(EVRModelTypes::e_Catalog);
		Meta->Status = int32(EModelStatus::eSAVED);
		Meta->Category = EModelCategory::eUSER;
		Meta->Date = FDateTime::UtcNow().ToString(TEXT("%Y-%m-%d %H:%M:%S"));
		VornicNewPortalLibraryEditing::ApplyFields(*Meta, Result, false);
		if (bImagePicked)
		{
			Meta->ImageID = NewLowerGuid();
			FVRPackageResourcesData Record;
			Record.Id = Meta->ImageID;
			Meta->Resources.Add(Ext, Record);
		}
		// Without a pick, bImagePicked is false and the path passed is empty.
		Content->EditContent(Meta, Result.CatalogGuids, bImagePicked, PendingImagePath);
	}
	else if (!PendingImportPath.IsEmpty() && PendingImportMeta.IsValid())
	{
		// An import brings its own metadata, so a publisher left blank in the modal does not erase
		// the one it came with.
		VornicNewPortalLibraryEditing::ApplyFields(*PendingImportMeta, Result, true);
		Content->AddItemToCatalogs(PendingImportMeta->Guid, Result.CatalogGuids);
		bSelectNextAddedContent = true;
		Content->AddContentFromVRPackage(PendingImportPath, PendingImagePath, Result.bUploadToCloud, PendingImportMeta);
	}
	// Reached by the catalog and import branches, and also when neither applied.
	PendingImportPath.Reset();
	PendingImportMeta.Reset();
	PendingImagePath.Reset();
}
