// The portal's library controller: turns the user's package library (the settings database, kept in
// step with the cloud by the content manager) into the library tabs, catalogs and organisation tabs
// of the portal root, loads and fetches the items' pictures, merges bursts of change notices into
// one rebuild and stores the library's sort order and grouping.
#pragma once

#include "CoreMinimal.h"
#include "Engine/Texture2D.h"
#include "Engine/TimerHandle.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalSubController.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "VornicNewPortalLibraryController.generated.h"

// The picture cache is a reflected map of textures, which needs the complete class.
class FJsonObject;
class UVornicContentManager;
class UVornicNewPortalPeopleController;
struct FVRPackageMetaData;

// One person or group an item is shared with.
struct FSharedWithEntry
{
	FString Guid;
	bool bIsGroup = false;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalLibraryController : public UVornicNewPortalSubController
{
	GENERATED_BODY()

public:
	// Seconds a refresh request waits for further requests, and the longest a run of requests may
	// postpone its rebuild (the run's age when a request leaves the armed timer alone).
	static constexpr float RefreshDelaySeconds = 0.5f;
	static constexpr double RefreshBurstLimitSeconds = 3.0;
	// The small copy of a picture.
	static constexpr int32 ThumbnailWidth = 244;
	static constexpr int32 ThumbnailHeight = 137;

	void Shutdown() override;
	void BindRoot(UVornicNewPortalDesktopRoot* Root) override;
	bool HandleSettingChanged(const FString& Name, const FString& Payload) override;
	void OnInit() override;

	// Items -----------------------------------------------------------------------------------------
	// The portal item of one package record (never null).
	FVornicNewPortalItemData ConvertPackage(TSharedPtr<FVRPackageMetaData> Package);
	// The package of that GUID in any category; null (after an error dialog on the root) when the
	// GUID is empty or unknown.
	TSharedPtr<FVRPackageMetaData> FindPackage(const FString& Guid);
	// The version GUID the user picked for the item; empty for the original version.
	FString SelectedVersionGuid(const FString& ItemGuid) const;
	void HandleVersionSelected(const FVornicNewPortalItemData& Item, int32 Index);

	// Pictures ---------------------------------------------------------------------------------------
	UTexture2D* LoadThumbnail(TSharedPtr<FVRPackageMetaData> Package);
	UTexture2D* GetBrandingItemThumbnail(bool bCatalog);
	// Completion of a picture fetched for an image id (the fetch is bound to the id it asked for).
	void HandleThumbDownloaded(const FString& ImageId, int32 ResultCode, const FString& DownloadedPath);
	UTexture2D* LoadFullImage(const FString& ImageId);
	void InvalidateThumbnail(const FString& ImageId);
	void ResetBrandingThumbnails();
	// The Thumbs folder's full-size file of an image id with the picture's file type; empty when the
	// id or the type is not a plain name.
	static FString FullImagePath(const FString& ImageId, const FString& Type);
	// The small copy "Thumbnail_<id>.jpg"; empty when the id is not a plain name.
	static FString SmallImagePath(const FString& ImageId);
	// Whether a fetched file is a PNG or JPEG within the network's picture cap of bytes and the
	// portal's picture side (FVornicPortalPictureLimits); the header is read without decoding the pixels.
	static bool IsAcceptablePicture(const FString& Path);

	// Tabs and refresh -------------------------------------------------------------------------------
	void RequestLibraryRefresh();
	void RefreshLibrary();
	void HandleLoggedOut();
	void HandleContentAdded(TSharedPtr<FVRPackageMetaData> Package);
	void HandleContentChanged();
	void HandleContentDeleted(const FString& Guid);

	// Catalogs and organisation tabs -----------------------------------------------------------------
	void RefreshCatalogContents();
	void RefreshOrgTabItems();
	void PushOrgTabsToRoot();
	void HandleOrgAdded(FString Name, FString Guid);
	// Adds the GUIDs of every catalog nested in the catalog, at any depth (the set ignores case).
	void CollectCatalogDescendants(const FString& CatalogGuid, TSet<FString>& InOutGuids) const;

	// Item actions ----------------------------------------------------------------------------------
	// The root's item actions after its own checks and confirmations.
	void HandleItemAction(const FVornicNewPortalItemData& Item, EVornicNewPortalItemAction Action);
	// Opens the edit modal with the item's catalogs; a catalog never offers itself or a catalog
	// inside it as a parent.
	void OpenEditFor(const FVornicNewPortalItemData& Item);
	void HandleUpload(const FVornicNewPortalItemData& Item);
	void HandleExport(const FVornicNewPortalItemData& Item);
	void HandleDelete(const FVornicNewPortalItemData& Item);
	void HandleToggleOffline(const FVornicNewPortalItemData& Item);
	// A package file: an enterprise package is decrypted and added at once, a plain one opens the
	// add-model modal with its metadata and picture; anything else is ignored.
	void ImportPackageFile(const FString& Path);
	// The first package among dropped files is imported; without any, the not-supported notice.
	void ImportDroppedFiles(const TArray<FString>& Paths) override;
	void HandleAddModelRequested();
	void HandleNewCatalogRequested();
	// The root's edit events: "Create.UploadImage" asks the portal for a picture.
	void HandleEditEvent(const FString& Name, const FString& Payload);

	// Sharing ---------------------------------------------------------------------------------------
	// The share modal's confirm. The recipients are the people screens' row keys of contacts and
	// groups (never display names); earlier recipients the modal could not show are kept, and those
	// the user unticked lose access through the service's unshare call.
	void HandleShareRequested(const FVornicNewPortalItemData& Item, const TArray<FString>& ContactKeys, const TArray<FString>& GroupKeys,
		bool bHasPermission, bool bIsOffline);
	void HandleUnshareRequested(const FString& ItemGuid, const FString& TargetGuid, const FString& TargetName, bool bIsGroup);
	void HandleShareOpened(const FVornicNewPortalItemData& Item);
	void HandleItemSelected(const FVornicNewPortalItemData& Item);
	// Reads who the item is shared with and pushes it to the root (and, when asked, as the share
	// modal's preselection; a failed read releases the modal with no preselection).
	void FetchSharedWith(const FString& ItemGuid, bool bPreselectShareModal);
	// Tells every user behind Removed, except those still reached through Kept and the user, that
	// the item is no longer shared with them.
	void NotifyUnshared(const FString& ItemGuid, const TArray<FSharedWithEntry>& Removed, const TArray<FSharedWithEntry>& Kept = {});
	// The user GUIDs (lower case, each once) NotifyUnshared writes to.
	TArray<FString> UnshareRecipients(const TArray<FSharedWithEntry>& Removed, const TArray<FSharedWithEntry>& Kept) const;
	// The chat notice of a stopped share.
	static TSharedPtr<FJsonObject> MakeUnshareNotice(const FString& ItemGuid, const FString& SenderId, const FString& SenderName);

	// Editing ---------------------------------------------------------------------------------------
	// The add and edit modal was saved: changes an item, creates a catalog or adds the imported package.
	void HandleModelEdited(const FVornicNewPortalModelEditResult& Result);
	// A picture picked for the modal: a PNG or JPEG of at most FVornicPortalPictureLimits::MaxPickedBytes
	// (3,000,000 by default) becomes the pending
	// picture and the modal's preview; anything else is refused with the size error.
	void HandleImagePicked(const FString& Path);
	// A new random GUID in lower-case 8-4-4-4-12 form.
	static FString NewLowerGuid();

	// Number of rebuilds so far (RefreshLibrary runs that reached a root).
	int32 GetRebuildCount() const { return RebuildCount; }

	FTimerHandle RefreshTimer;
	double RefreshBurstStart = 0.0;
	TArray<FVornicNewPortalOrgTab> OrgTabs;
	TMap<FString, FString> SelectedVersions;
	TMap<FString, TArray<FSharedWithEntry>> SharedWithCache;
	FString PendingImportPath;
	bool bSelectNextAddedContent = false;
	FString PendingSelectGuid;
	TSharedPtr<FVRPackageMetaData> PendingImportMeta;
	FString PendingImagePath;
	// Keys are image ids in lower case (ids compare ignoring case).
	UPROPERTY(Transient)
	TMap<FString, UTexture2D*> ThumbnailCache;
	FString FullImageCacheKey;
	UPROPERTY(Transient)
	UTexture2D* FullImageCacheTex = nullptr;
	// Lower-case image ids.
	TSet<FString> PendingThumbDownloads;
	UPROPERTY(Transient)
	UTexture2D* BrandingModelThumb = nullptr;
	UPROPERTY(Transient)
	UTexture2D* BrandingCatalogThumb = nullptr;

private:
	UVornicContentManager* GetContentManager() const;
	UVornicNewPortalPeopleController* GetPeopleController() const;
	// The portal's sign-in check (it opens the sign-in modal when nobody is signed in).
	bool RequireSignIn() const;
	// Stops sharing the item with one entry; its success notifies the users who lost access.
	void SendUnshare(const FString& ItemGuid, const FSharedWithEntry& Entry, const TArray<FSharedWithEntry>& Kept);
	// The not-supported notice of files that are no packages.
	void ShowNotSupported();
	void OnRefreshTimer();
	// The signed-in user's organisation; empty when nobody is signed in or the user has none.
	FString CurrentUserOrg() const;

	int32 RebuildCount = 0;
};
