// Bringing package files into the library: unpacking, library images, the metadata file's rewrite
// and the library row; and the catalog links of an item.
#include "Managers/VornicContentManager.h"

#include "Rest/VornicRestManager.h"
#include "Data/VornicData.h"
#include "Dom/JsonObject.h"
#include "Engine/Texture2D.h"
#include "Engine/World.h"
#include "HAL/FileManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/ConfinedPath.h"
#include "Misc/FileHelper.h"
#include "Misc/Guid.h"
#include "Misc/Paths.h"
#include "Package/VRPackageMetaData.h"
#include "Rest/VornicRestAPI.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "System/VornicViewerGameState.h"
#include "VornicZipInside.h"

#include <system_error>

DEFINE_LOG_CATEGORY_STATIC(LogVornicContentAdd, Log, All);

namespace VornicContentManagerAdd
{
	constexpr int32 ImageMaxWidth = 1280;
	constexpr int32 ImageMaxHeight = 720;
	constexpr int32 ThumbnailWidth = 244;
	constexpr int32 ThumbnailHeight = 137;

	// Every entry of the archive may be unpacked: relative, no "..", no backslash, no drive.
	bool HasOnlyPlainEntries(const FString& Archive, FString& OutBadEntry)
	{
		TArray<FString> Names;
		// An archive that cannot be listed counts as a bad one, so the caller stops before
		// unpacking it.
		if (!FVornicZipInside::ListEntries(Archive, Names))
		{
			OutBadEntry = TEXT("(unreadable archive)");
			return false;
		}
		for (const FString& Name : Names)
		{
			// Backslashes are refused separately because some platforms treat them as folder
			// separators.
			if (Name.Contains(TEXT("\\")) || !FVornicZipInside::IsSafeEntryName(Name))
			{
				OutBadEntry = Name;
				return false;
			}
		}
		return true;
	}

	// Unpacks into a fresh sibling of Folder and puts it in Folder's place only when the whole
	// archive unpacked; a failure leaves Folder as it was.
	bool UnpackAndSwap(const FString& Archive, const FString& Folder, FString& OutError)
	{
		IFileManager& Files = IFileManager::Get();
		// A new suffix for each attempt keeps it clear of leftovers from an interrupted one. As a
		// sibling, the fresh folder shares its parent with the target, so the swap need not cross
		// volumes.
		const FString Suffix = FGuid::NewGuid().ToString(EGuidFormats::Digits);
		const FString Fresh = Folder + TEXT(".unpacking-") + Suffix;
		if (!FVornicVRPackageManager::UnpackArchive(Archive, Fresh, OutError))
		{
			// A failed unpacking may leave part of the tree behind, so it is removed here.
			Files.DeleteDirectory(*Fresh, false, true);
			return false;
		}
		const bool bSwapped = FVornicVRPackageManager::SwapFolderInto(Fresh, Folder);
		// The fresh name now holds the earlier tree, or the new one after a failure.
		Files.DeleteDirectory(*Fresh, false, true);
		if (!bSwapped)
		{
			OutError = TEXT("the unpacked package could not be moved into place");
			return false;
		}
		return true;
	}

	// A resource link may name a file inside the package only: relative, no "..", and as it stands
	// (no "." step, quote, backslash or colon, since the link is written back unchanged).
	bool IsPlainLink(const FString& Link)
	{
		FString Inside;
		return !Link.Contains(TEXT("\"")) && !Link.Contains(TEXT("\\")) && !Link.Contains(TEXT(":")) && FConfinedPath::Normalise(Link, Inside)
			&& Inside == Link;
	}
}

// Does the work through AddContentFromVRPackage_Internal and shows a failure to the user. The
// outcome is not returned; a caller that needs it has to look in the library, as
// AddPackagesFromFolder does.
void UVornicContentManager::AddContentFromVRPackage(FString PackagePath, FString ImagePath, bool bUpload, TSharedPtr<FVRPackageMetaData> EditedMetaData)
{
	const FAddContentFromVRPackageResult Result = AddContentFromVRPackage_Internal(PackagePath, ImagePath, bUpload, EditedMetaData, true);
	if (!Result.bSuccess)
	{
		ShowInfoMessage(Result.ErrorTitle, Result.ErrorMessage);
	}
}

// Checks come first, then unpacking, images, the metadata file and finally the library row, so a
// package refused early leaves neither a folder nor a row. The returned title and message are text
// for ShowInfoMessage.
FAddContentFromVRPackageResult UVornicContentManager::AddContentFromVRPackage_Internal(FString PackagePath, FString ImagePath, bool bUpload,
	TSharedPtr<FVRPackageMetaData> EditedMetaData, bool bShowLoading)
{
	IFileManager& Files = IFileManager::Get();
	if (PackagePath.IsEmpty() || !Files.FileExists(*PackagePath))
	{
		return FAddContentFromVRPackageResult(false, TEXT("Error"), TEXT("FileNotFoundError"));
	}
	uint64 FreeBytes = 0;
	const int64 PackageSize = Files.FileSize(*PackagePath);
	// Free space that cannot be determined does not block the package. The size is tested for a
	// negative value before the cast, since -1 as uint64 would exceed any free space. The
	// archive's own size is compared, not its unpacked size.
	if (GetFreeSpace(PackagePath, FreeBytes) && PackageSize >= 0 && uint64(PackageSize) >= FreeBytes)
	{
		return FAddContentFromVRPackageResult(false, TEXT("Error"), TEXT("ExtractDataMessage"));
	}
	TSharedPtr<FVRPackageMetaData> Record;
	// The identifier becomes a folder name and a file name. Requiring a plain one here means
	// GetPackageFolder below cannot return an empty path.
	if (!FVornicVRPackageManager::ExtractMetaDataFromPackage(PackagePath, Record) || !Record.IsValid() || !IsPlainName(Record->Guid))
	{
		return FAddContentFromVRPackageResult(false, TEXT("Error"), TEXT("Failed to extract metadata"));
	}
	UVornicUIManager* UI = bShowLoading ? GetUIManager() : nullptr;
	const FGuid Overlay = UI ? UI->ShowLoading(TEXT("AddingModel"), false) : FGuid();
	// Every return below this point must call this first, or the loading overlay stays on screen.
	const auto HideOverlay = [UI, &Overlay]() {
		if (UI && Overlay.IsValid())
		{
			UI->HideLoading(Overlay);
		}
	};
	// Only these three edited fields are taken over at this point. It happens before the metadata
	// file is rewritten, so that the file and the library row agree.
	if (EditedMetaData.IsValid())
	{
		Record->Description = EditedMetaData->Description;
		Record->Tags = EditedMetaData->Tags;
		Record->Title = EditedMetaData->Title;
	}
	Record->ModelType = int32(EVRModelTypes::e_Package);
	Record->Status = int32(EModelStatus::eSAVED);
	Record->Category = EModelCategory::eUSER;
	Record->Date = FormatDate(Record->Date);

	const FString Folder = GetPackageFolder(Record->Guid);
	FString Error;
	// Runs before anything is written to disk; one bad entry rejects the whole archive.
	if (!VornicContentManagerAdd::HasOnlyPlainEntries(PackagePath, Error))
	{
		UE_LOG(LogVornicContentAdd, Warning, TEXT("Package %s not added: the archive names an entry outside its folder (%s)"), *Record->Guid, *Error);
		HideOverlay();
		return FAddContentFromVRPackageResult(false, TEXT("ExtractModelFailedTitle"), TEXT("ExtractDataMessage"));
	}
	if (!VornicContentManagerAdd::UnpackAndSwap(PackagePath, Folder, Error))
	{
		UE_LOG(LogVornicContentAdd, Warning, TEXT("Package %s not added: %s"), *Record->Guid, *FVornicRestManager::DescribeFailure(Error));
		HideOverlay();
		return FAddContentFromVRPackageResult(false, TEXT("ExtractModelFailedTitle"), TEXT("ExtractDataMessage"));
	}
	if (!ImagePath.IsEmpty())
	{
		// Images are made before EditVRPackageJSONFile, which renames the image resource's type to
		// "jpg". In the other order, a "bmp" preview would no longer be looked for under its own
		// extension.
		CopyImage(Record->ImageID, ImagePath);
	}
	else
	{
		CopyPackagePreviewImage(Record);
	}
	// The slash binds tighter than the plus, so for the identifier "abc" this is
	// "Packages/abc/abc.json" in the data directory. The call also updates Record's resources, so
	// it has to come before AddNewContent stores them.
	EditVRPackageJSONFile(Folder / Record->Guid + TEXT(".json"), Record);
	Record->bShowMain = EditedMetaData.IsValid() ? EditedMetaData->bShowMain : true;
	HideOverlay();
	AddNewContent(Record, bUpload, true);
	return FAddContentFromVRPackageResult(true, FString(), FString());
}

void UVornicContentManager::AddNewContent(TSharedPtr<FVRPackageMetaData> MetaData, bool bUpload, bool bAddToLibrary)
{
	if (!MetaData.IsValid())
	{
		return;
	}
	// Starts as true so that an item not meant for the library can still be uploaded.
	bool bStored = true;
	if (bAddToLibrary)
	{
		FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
		bStored = Database && Database->AddVRItem(MetaData, true);
		if (!bStored)
		{
			ShowInfoMessage(TEXT("Failed"), TEXT("ChangeLocalContentError"));
		}
	}
	// Both events go out even if the row could not be written; the user has had a message by then.
	OnLocalContentChanged.Broadcast();
	OnContentAdded.Broadcast(MetaData);
	// An item whose row could not be written is not uploaded: the upload ends by marking that row.
	if (bUpload && bStored)
	{
		UploadItem(MetaData);
	}
}

// Expects the package to be unpacked in its folder already. False means the identifier is not a
// plain name or the metadata file cannot be read; a row that cannot be written is reported by
// AddNewContent's message, not by the result.
bool UVornicContentManager::AddDownloadedPackageToLibrary(const FString& PackageGuid, const FString& Title, const FString& Date)
{
	const FString Folder = GetPackageFolder(PackageGuid);
	if (Folder.IsEmpty())
	{
		UE_LOG(LogVornicContentAdd, Warning, TEXT("A package identifier that is not a plain name was not added to the library"));
		return false;
	}
	const FString MetaFile = Folder / PackageGuid + TEXT(".json");
	FString Json;
	TSharedPtr<FVRPackageMetaData> Record = MakeShared<FVRPackageMetaData>();
	if (!FFileHelper::LoadFileToString(Json, *MetaFile) || !Record->Deserialize(Json, FString()))
	{
		UE_LOG(LogVornicContentAdd, Warning, TEXT("Package %s: its metadata file cannot be read"), *PackageGuid);
		return false;
	}
	// Metadata without an identifier takes the one its folder is named after, since the image
	// lookup and the library row depend on it.
	if (Record->Guid.IsEmpty())
	{
		Record->Guid = PackageGuid;
	}
	if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get())
	{
		TSharedPtr<FVRPackageMetaData> Existing;
		// Status is a set of flags. An existing row without the cloud flag is removed before the
		// new one is added; a row with that flag stays for AddVRItem to deal with.
		if (Database->GetVRPackage(PackageGuid, Existing, EModelCategory::eNONE, FString()) && Existing.IsValid() &&
			(Existing->Status & int32(EModelStatus::eCLOUD)) == 0)
		{
			Database->DeleteVRPackage(PackageGuid, EModelCategory::eNONE);
		}
	}
	// An empty title or date means the caller has none, and the value from the package is kept.
	if (!Title.IsEmpty())
	{
		Record->Title = Title;
	}
	if (!Date.IsEmpty())
	{
		Record->Date = Date;
	}
	Record->ModelType = int32(EVRModelTypes::e_Package);
	Record->Status = int32(EModelStatus::eSAVED);
	Record->Category = EModelCategory::eUSER;
	Record->bShowMain = true;
	CopyPackagePreviewImage(Record);
	EditVRPackageJSONFile(MetaFile, Record);
	AddNewContent(Record, false, true);
	return true;
}

void UVornicContentManager::CopyPackagePreviewImage(TSharedPtr<FVRPackageMetaData> MetaData)
{
	if (!MetaData.IsValid() || MetaData->ImageID.IsEmpty() || !IsPlainName(MetaData->ImageID))
	{
		return;
	}
	const FString Folder = GetPackageFolder(MetaData->Guid);
	if (Folder.IsEmpty())
	{
		return;
	}
	TArray<FString> Types;
	for (const TPair<FString, FVRPackageResourcesData>& Resource : MetaData->Resources)
	{
		// The resources are keyed by type, so the key of the entry whose identifier matches the
		// image gives its likely extension. The search ends at the first match, even if that key
		// is unusable.
		if (Resource.Value.Id.Equals(MetaData->ImageID, ESearchCase::IgnoreCase))
		{
			// The type names a file extension: only a plain name is used.
			if (!Resource.Key.IsEmpty() && IsPlainName(Resource.Key))
			{
				Types.Add(Resource.Key);
			}
			break;
		}
	}
	// The usual extensions follow the recorded one. For the image "img7" of type "bmp" the order
	// is img7.bmp, img7.png, img7.jpg, img7.jpeg, and the first file that exists is used. If none
	// does, the library gets no picture and the package is still added.
	Types.Append({TEXT("png"), TEXT("jpg"), TEXT("jpeg")});
	for (const FString& Type : Types)
	{
		const FString Candidate = Folder / MetaData->ImageID + TEXT(".") + Type;
		if (IFileManager::Get().FileExists(*Candidate))
		{
			CopyImage(MetaData->ImageID, Candidate);
			return;
		}
	}
}

void UVornicContentManager::CopyImage(const FString& ImageName, FString SourceImagePath)
{
	const FString ImagePath = GetImagePath(ImageName);
	const FString ThumbnailPath = GetThumbnailPath(ImageName);
	if (ImagePath.IsEmpty() || ThumbnailPath.IsEmpty())
	{
		UE_LOG(LogVornicContentAdd, Warning, TEXT("An image identifier that is not a plain name made no library image"));
		return;
	}
	// The thumbnail lies in the same folder as the full image, so creating one folder serves both.
	IFileManager::Get().MakeDirectory(*FPaths::GetPath(ImagePath), false);
	UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? Cast<AVornicViewerGameState>(World->GetGameState()) : nullptr;
	UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	// Saving needs the data object of the viewer's game state. Without a world or that game state,
	// as can happen early in startup, no image is made and nothing is logged.
	if (Data == nullptr)
	{
		return;
	}
	UVornicData::SaveTextureWithSize(SourceImagePath, FVector2D(VornicContentManagerAdd::ThumbnailWidth, VornicContentManagerAdd::ThumbnailHeight), ThumbnailPath);
	// Loaded only to learn the source's dimensions; the saving below reads the file again.
	UTexture2D* Texture = Data->LoadTextureFromFile(SourceImagePath, false, false, false);
	if (Texture == nullptr)
	{
		return;
	}
	const int32 Width = Texture->GetSizeX();
	const int32 Height = Texture->GetSizeY();
	// An image at most 1280 wide and 720 high keeps its size; any other becomes exactly 1280 x 720
	// (a 1000 x 1000 one too: it is higher than 720).
	const bool bFits = Width <= VornicContentManagerAdd::ImageMaxWidth && Height <= VornicContentManagerAdd::ImageMaxHeight;
	const FVector2D Size = bFits ? FVector2D(Width, Height) : FVector2D(VornicContentManagerAdd::ImageMaxWidth, VornicContentManagerAdd::ImageMaxHeight);
	UVornicData::SaveTextureWithSize(SourceImagePath, Size, ImagePath);
}

// Parses the whole file, changes a few fields in the tree and writes the tree back, so fields not
// touched here survive. A file that cannot be read or has no "Package" object is left as it is.
// Failures are only logged, and callers carry on.
void UVornicContentManager::EditVRPackageJSONFile(const FString& FilePath, TSharedPtr<FVRPackageMetaData> MetaData)
{
	FString Text;
	TSharedPtr<FJsonObject> Root;
	if (!MetaData.IsValid() || !FFileHelper::LoadFileToString(Text, *FilePath) ||
		!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Root) || !Root.IsValid())
	{
		UE_LOG(LogVornicContentAdd, Warning, TEXT("The metadata file %s was not rewritten: it cannot be read"), *FPaths::GetCleanFilename(FilePath));
		return;
	}
	// Points at the object held inside Root, so changes made through it end up in the text written
	// at the end.
	const TSharedPtr<FJsonObject>* Package = nullptr;
	if (!Root->TryGetObjectField(TEXT("Package"), Package) || Package == nullptr || !Package->IsValid())
	{
		UE_LOG(LogVornicContentAdd, Warning, TEXT("The metadata file %s was not rewritten: it holds no package"), *FPaths::GetCleanFilename(FilePath));
		return;
	}
	(*Package)->SetStringField(TEXT("Description"), MetaData->Description);
	(*Package)->SetStringField(TEXT("Title"), MetaData->Title);
	const TArray<TSharedPtr<FJsonValue>>* Resources = nullptr;
	if (Root->TryGetArrayField(TEXT("Resources"), Resources) && Resources)
	{
		// Does not stop at the first match: every resource entry carrying the image's identifier
		// is changed.
		for (const TSharedPtr<FJsonValue>& Value : *Resources)
		{
			const TSharedPtr<FJsonObject> Entry = Value.IsValid() ? Value->AsObject() : nullptr;
			if (!Entry.IsValid() || !Entry->GetStringField(TEXT("GUID")).Equals(MetaData->ImageID, ESearchCase::IgnoreCase))
			{
				continue;
			}
			const FString Link = Entry->GetStringField(TEXT("Link"));
			if (!VornicContentManagerAdd::IsPlainLink(Link))
			{
				UE_LOG(LogVornicContentAdd, Warning, TEXT("An image resource whose link leaves its package was left unchanged"));
				continue;
			}
			// Only the extension changes: "img/cover.png" becomes "img/cover.jpg".
			const FString JpgLink = FPaths::ChangeExtension(Link, TEXT("jpg"));
			// The map is keyed by type, so the entry under the old type is removed before the
			// "jpg" one is added; otherwise the image would be listed twice. This keeps the
			// caller's record in step with the file.
			MetaData->Resources.Remove(Entry->GetStringField(TEXT("Type")));
			FVRPackageResourcesData Image;
			Image.Id = Entry->GetStringField(TEXT("GUID"));
			Image.Link = JpgLink;
			Image.Version = Entry->GetStringField(TEXT("Version"));
			MetaData->Resources.Add(TEXT("jpg"), Image);
			Entry->SetStringField(TEXT("Type"), TEXT("jpg"));
			Entry->SetStringField(TEXT("Link"), JpgLink);
		}
	}
	// Built anew from the record and set even when empty, so tags removed by the user disappear
	// from the file as well.
	TArray<TSharedPtr<FJsonValue>> Tags;
	for (const FString& Tag : MetaData->Tags)
	{
		Tags.Add(MakeShared<FJsonValueString>(Tag));
	}
	(*Package)->SetArrayField(TEXT("Tags"), Tags);
	FString Out;
	if (!FVornicRestAPI::JSONToString(Root, Out, false) || !FFileHelper::SaveStringToFile(Out, *FilePath, FFileHelper::EEncodingOptions::ForceUTF8WithoutBOM))
	{
		UE_LOG(LogVornicContentAdd, Warning, TEXT("The metadata file %s could not be written"), *FPaths::GetCleanFilename(FilePath));
	}
}

bool UVornicContentManager::AddItemToCatalogs(FString ItemGuid, TArray<FString> CatalogGuids)
{
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	// Without a database the result is false. Listeners are told of a change either way, so they
	// reload even after a failure.
	const bool bDone = Database && Database->AddItemCatalogs(ItemGuid, CatalogGuids);
	OnLocalContentChanged.Broadcast();
	return bDone;
}
