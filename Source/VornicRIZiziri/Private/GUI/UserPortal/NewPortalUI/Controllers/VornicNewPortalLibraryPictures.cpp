// The library controller's pictures: small copies made from the full-size files in the Thumbs folder,
// pictures fetched once from the cloud, the one full-size texture held, and the branding's fallbacks.
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalLibraryController.h"

#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalCollabController.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalPictureLimits.h"
#include "CappedResponseBody.h"

#include "Data/VornicData.h"
#include "Engine/GameInstance.h"
#include "Engine/Texture2D.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/FileManager.h"
#include "IImageWrapperModule.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicImageTransfareManager.h"
#include "Managers/VornicVRBranding.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "Package/VRPackageMetaData.h"

// Supplies the library's textures, from memory first, then from disk, then from the cloud.
// LoadThumbnail answers at once with a texture or null; when it has to fetch,
// HandleThumbDownloaded later checks and stores the file, fills ThumbnailCache and pushes the
// texture to the desktop root. Full-size and small files sit in the same folder, the small one
// derived from the full one. InvalidateThumbnail has to run when a picture changes under an
// unchanged id, as the caches are keyed by id alone.
DEFINE_LOG_CATEGORY_STATIC(LogVornicPortalPictures, Log, All);

namespace VornicNewPortalLibraryPictures
{
	// Ids that differ only in case, such as "AB1" and "ab1", share one entry in the cache and in
	// the pending set.
	FString CacheKey(const FString& ImageId) { return ImageId.ToLower(); }

	bool IsWebAddress(const FString& Url)
	{
		return Url.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase) || Url.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase);
	}
}

using namespace VornicNewPortalLibraryPictures;

bool UVornicNewPortalLibraryController::IsAcceptablePicture(const FString& Path)
{
	const int64 Size = IFileManager::Get().FileSize(*Path);
	// Tested before loading, so an oversized file is never read into memory.
	if (Size <= 0 || Size > FCappedResponseBody::GetPictureBytes())
	{
		return false;
	}
	TArray<uint8> Bytes;
	if (!FFileHelper::LoadFileToArray(Bytes, *Path))
	{
		return false;
	}
	IImageWrapperModule& Wrappers = FModuleManager::LoadModuleChecked<IImageWrapperModule>(FName(TEXT("ImageWrapper")));
	// The format comes from the bytes, not from the file name.
	const EImageFormat Format = Wrappers.DetectImageFormat(Bytes.GetData(), Bytes.Num());
	if (Format != EImageFormat::PNG && Format != EImageFormat::JPEG)
	{
		return false;
	}
	TSharedPtr<IImageWrapper> Wrapper = Wrappers.CreateImageWrapper(Format);
	// Both sides must lie between 1 and MaxSide(). A small file can still declare huge dimensions,
	// which the byte limit alone would let through.
	return Wrapper && Wrapper->SetCompressed(Bytes.GetData(), Bytes.Num()) && Wrapper->GetWidth() > 0 && Wrapper->GetHeight() > 0
		&& Wrapper->GetWidth() <= FVornicPortalPictureLimits::MaxSide() && Wrapper->GetHeight() <= FVornicPortalPictureLimits::MaxSide();
}

FString UVornicNewPortalLibraryController::SmallImagePath(const FString& ImageId)
{
	return UVornicContentManager::GetThumbnailPath(ImageId);
}

FString UVornicNewPortalLibraryController::FullImagePath(const FString& ImageId, const FString& Type)
{
	const FString Small = SmallImagePath(ImageId);
	// For id "ab12" and type "png" the name is "ab12.png", placed beside the small copy. The
	// joined name is checked, since the type comes from a database row or a downloaded file's
	// extension and could otherwise lead out of the folder.
	const FString Name = ImageId + TEXT(".") + Type;
	if (Small.IsEmpty() || Type.IsEmpty() || !UVornicContentManager::IsPlainName(Name))
	{
		return FString();
	}
	return FPaths::Combine(FPaths::GetPath(Small), Name);
}

UTexture2D* UVornicNewPortalLibraryController::LoadThumbnail(TSharedPtr<FVRPackageMetaData> Package)
{
	if (!Package.IsValid() || Package->ImageID.IsEmpty())
	{
		return nullptr;
	}
	const FString ImageId = Package->ImageID;
	if (UTexture2D** Cached = ThumbnailCache.Find(CacheKey(ImageId)))
	{
		// A null entry counts as a miss and falls through to the disk.
		if (*Cached)
		{
			return *Cached;
		}
	}
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	FString Type;
	FString Url;
	int32 Size = 0;
	if (!Database || !Database->GetThumb(ImageId, Type, Url, Size))
	{
		return nullptr;
	}
	const FString SmallPath = SmallImagePath(ImageId);
	const FString FullPath = FullImagePath(ImageId, Type);
	if (SmallPath.IsEmpty())
	{
		UE_LOG(LogVornicPortalPictures, Warning, TEXT("A library image id that is not a plain name was ignored"));
		return nullptr;
	}
	// An empty FullPath, for example when the row has no type, goes on to the cloud branch.
	if (!FullPath.IsEmpty() && FPaths::FileExists(FullPath))
	{
		UVornicData* Data = GetVornicData();
		if (!Data)
		{
			return nullptr;
		}
		// The small copy is made only when absent, which is why InvalidateThumbnail deletes it to
		// force a new one.
		if (!FPaths::FileExists(SmallPath))
		{
			UVornicData::SaveTextureWithSize(FullPath, FVector2D(ThumbnailWidth, ThumbnailHeight), SmallPath);
		}
		UTexture2D* Texture = Data->LoadTextureFromFile(SmallPath, false, false, false);
		if (Texture)
		{
			ThumbnailCache.Add(CacheKey(ImageId), Texture);
		}
		return Texture;
	}
	// Status is tested as a set of bits, so a package that is in the cloud and has other bits set
	// still counts.
	const bool bInCloud = (Package->Status & int32(EModelStatus::eCLOUD)) != 0;
	if (bInCloud && IsWebAddress(Url) && !PendingThumbDownloads.Contains(CacheKey(ImageId)))
	{
		// Entered before the request starts, so repeated calls for the same card do not start a
		// second download. The completion handler leaves the key in place; InvalidateThumbnail
		// takes it out.
		PendingThumbDownloads.Add(CacheKey(ImageId));
		// The download may finish after the controller is destroyed; the weak pointer then turns
		// the callback into a no-op.
		TWeakObjectPtr<UVornicNewPortalLibraryController> WeakThis(this);
		FVornicImageTransfareManager::Get()->RequestImageFromUrl(Url, FOnImageTransferComplete::CreateLambda([WeakThis, ImageId](int32 Code, FString Path) {
			if (UVornicNewPortalLibraryController* Self = WeakThis.Get())
			{
				Self->HandleThumbDownloaded(ImageId, Code, Path);
			}
		}));
	}
	// Null means no picture yet. If a download was started, the card is updated later through
	// UpdateThumbnailForImage.
	return nullptr;
}

void UVornicNewPortalLibraryController::HandleThumbDownloaded(const FString& ImageId, int32 ResultCode, const FString& DownloadedPath)
{
	(void)ResultCode;
	// Success is judged by the path and the file's content, not by the result code.
	if (DownloadedPath.IsEmpty())
	{
		return;
	}
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	FString Type;
	FString Url;
	int32 Size = 0;
	if (!Database || !Database->GetThumb(ImageId, Type, Url, Size))
	{
		// Cleared so that the fallback below uses the downloaded file's extension.
		Type.Reset();
	}
	// The picture is stored under the id it was asked for, with the row's type (else the file's own).
	if (Type.IsEmpty())
	{
		Type = FPaths::GetExtension(DownloadedPath);
	}
	const FString Target = FullImagePath(ImageId, Type);
	const FString SmallPath = SmallImagePath(ImageId);
	if (Target.IsEmpty() || SmallPath.IsEmpty())
	{
		UE_LOG(LogVornicPortalPictures, Warning, TEXT("A fetched picture without a plain name was not stored"));
		return;
	}
	// Has to precede the copy, so that a refused file never reaches the thumbnail folder.
	if (!IsAcceptablePicture(DownloadedPath))
	{
		UE_LOG(LogVornicPortalPictures, Warning, TEXT("A fetched picture that is not a PNG or JPEG within the size limits was refused: %s"),
			*FPaths::GetCleanFilename(DownloadedPath));
		return;
	}
	IFileManager::Get().MakeDirectory(*FPaths::GetPath(Target), true);
	// Replaces a file already stored under that name.
	if (IFileManager::Get().Copy(*Target, *DownloadedPath, true, false, false) != COPY_OK)
	{
		UE_LOG(LogVornicPortalPictures, Warning, TEXT("A fetched picture could not be stored"));
		return;
	}
	UVornicData* Data = GetVornicData();
	if (!Data)
	{
		return;
	}
	UVornicData::SaveTextureWithSize(Target, FVector2D(ThumbnailWidth, ThumbnailHeight), SmallPath);
	// Loading the small copy doubles as the decode test for the full file it was made from.
	UTexture2D* Texture = Data->LoadTextureFromFile(SmallPath, false, false, false);
	if (!Texture)
	{
		// A picture that does not decode is not kept: the files were made here just now.
		UE_LOG(LogVornicPortalPictures, Warning, TEXT("A fetched picture does not decode: %s"), *FPaths::GetCleanFilename(Target));
		IFileManager::Get().Delete(*SmallPath, false, true, true);
		// If it stayed, LoadThumbnail would find the full file on disk and keep trying it instead
		// of the cloud.
		IFileManager::Get().Delete(*Target, false, true, true);
		return;
	}
	ThumbnailCache.Add(CacheKey(ImageId), Texture);
	if (UVornicNewPortalDesktopRoot* Root = GetRoot())
	{
		Root->UpdateThumbnailForImage(ImageId, Texture);
	}
	// The collaboration lobby's card of that model shows the picture too.
	if (UVornicNewPortalCollabController* Collab = Owner ? Cast<UVornicNewPortalCollabController>(Owner->CollabController) : nullptr)
	{
		Collab->HandleLibraryThumbnail(ImageId);
	}
}

UTexture2D* UVornicNewPortalLibraryController::LoadFullImage(const FString& ImageId)
{
	if (ImageId.IsEmpty())
	{
		return nullptr;
	}
	// One full-size texture is held at a time; asking for another id replaces it once that one has
	// loaded.
	if (FullImageCacheTex && FullImageCacheKey.Equals(ImageId, ESearchCase::IgnoreCase))
	{
		return FullImageCacheTex;
	}
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	FString Type;
	FString Url;
	int32 Size = 0;
	if (!Database || !Database->GetThumb(ImageId, Type, Url, Size))
	{
		return nullptr;
	}
	const FString FullPath = FullImagePath(ImageId, Type);
	UVornicData* Data = GetVornicData();
	if (FullPath.IsEmpty() || !FPaths::FileExists(FullPath) || !Data)
	{
		return nullptr;
	}
	UTexture2D* Texture = Data->LoadTextureFromFile(FullPath, false, false, false);
	// A failed load leaves the previously held texture and its key as they were.
	if (Texture)
	{
		FullImageCacheKey = ImageId;
		FullImageCacheTex = Texture;
	}
	return Texture;
}

UTexture2D* UVornicNewPortalLibraryController::GetBrandingItemThumbnail(bool bCatalog)
{
	// A reference to the member pointer, so assigning Held below fills the matching cache slot.
	UTexture2D*& Held = bCatalog ? BrandingCatalogThumb : BrandingModelThumb;
	if (Held)
	{
		return Held;
	}
	UGameInstance* GameInstance = GetGameInstance();
	const UVornicVRBranding* Branding = GameInstance ? GameInstance->GetSubsystem<UVornicVRBranding>() : nullptr;
	if (!Branding)
	{
		return nullptr;
	}
	UTexture2D* Edition = bCatalog ? Branding->BRANDED_VRCatalogThumb : Branding->BRANDED_VRPackageThumb;
	// The edition's own picture wins over the Vornic one. If both are null, nothing is held and
	// the next call looks again.
	Held = Edition ? Edition : (bCatalog ? Branding->Vornic_VRCatalogThumb : Branding->Vornic_VRPackageThumb);
	return Held;
}

// Forgets what is derived from a picture: the cached textures, the download mark and the small
// file. The full-size file stays, and LoadThumbnail can rebuild the small copy from it.
void UVornicNewPortalLibraryController::InvalidateThumbnail(const FString& ImageId)
{
	if (ImageId.IsEmpty())
	{
		return;
	}
	ThumbnailCache.Remove(CacheKey(ImageId));
	PendingThumbDownloads.Remove(CacheKey(ImageId));
	if (FullImageCacheKey.Equals(ImageId, ESearchCase::IgnoreCase))
	{
		FullImageCacheKey.Reset();
		FullImageCacheTex = nullptr;
	}
	const FString SmallPath = SmallImagePath(ImageId);
	if (!SmallPath.IsEmpty())
	{
		IFileManager::Get().Delete(*SmallPath, false, true, true);
	}
}

void UVornicNewPortalLibraryController::ResetBrandingThumbnails()
{
	// The next GetBrandingItemThumbnail call reads the branding subsystem again.
	BrandingModelThumb = nullptr;
	BrandingCatalogThumb = nullptr;
}
