// The user's package library: its rows in the settings database, the package folders and library
// images under the data directory, and their synchronisation with the user's cloud library.
//
// Layout under DATA (the paths manager's data directory):
//   Packages/<GUID>/              an item's unpacked package (its existence marks it saved here)
//   Packages/<GUID>/<GUID>.json   the package's metadata file
//   Packages/<GUID>.vrpackage     a package archive being downloaded (item or version GUID)
//   Packages/<version GUID>/      one stored version of an item
//   Thumbs/<image id>.jpg         an item's library image
//   Thumbs/Thumbnail_<image id>.jpg  its small thumbnail
// Identifiers that name files (GUIDs, image ids from metadata, answers or chat) are used only when
// they are plain names, and every path built from them stays inside the viewer's folders.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Dom/JsonObject.h"
#include "Managers/VornicContentRecords.h"
#include "Misc/Guid.h"
#include "Rest/VornicRestCommands.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "VornicCoreEnums.h"
#include "VornicContentManager.generated.h"

class UVornicLoginManager;
class UVornicAsyncTaskManager;
class UVornicUIManager;
enum class EUIMode : uint8;
struct FDeviceData;
struct FVRPackageMetaData;

DECLARE_MULTICAST_DELEGATE(FOnVornicContentChanged);
DECLARE_MULTICAST_DELEGATE_OneParam(FOnVornicContentAdded, TSharedPtr<FVRPackageMetaData>);
DECLARE_MULTICAST_DELEGATE_OneParam(FOnVornicContentDeleted, const FString&);
// (organisation name, organisation GUID)
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnVornicOrgAdded, FString, FString);

UCLASS()
class VORNICRIZIZIRI_API UVornicContentManager : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	// One package download in progress with the loading overlay that shows it.
	struct FDownloadUnderWay
	{
		// The download's identity: the overlay first shown for it; the transfer's callbacks carry it.
		FGuid DownloadGuid;
		// Monotonic platform seconds when the download began.
		double StartTime = 0.0;
		// The overlay that shows it now (replaced when it is shown again).
		FGuid LoadingGuid;
		// Last progress reported, in percent.
		int32 Progress = 0;
	};

	// Seconds after which a download under way counts as abandoned.
	static constexpr double AbandonedDownloadSeconds = 1800.0;

	void Initialize(FSubsystemCollectionBase& Collection) override;

	// Library model ----------------------------------------------------------------------------------
	// The login manager of a live viewer game instance in a live world; null otherwise.
	UVornicLoginManager* GetLoginManager() const;
	// "DD?MM?YYYY" as "YYYY-MM-DD 00:00:00"; the separators may be any characters. Unchecked:
	// missing characters give shorter parts.
	static FString FormatDate(const FString& Date);
	// True for an identifier usable as one file or folder name: not empty, no separator, no "..",
	// no quote and no control character.
	static bool IsPlainName(const FString& Name);
	// True for an absolute path without ".." or control characters inside the data directory or
	// one of the package manager's folders.
	static bool IsInsideViewerFolders(const FString& Path);
	// DATA + "Packages/" + Guid (no trailing slash), or empty when Guid is not a plain name.
	static FString GetPackageFolder(const FString& Guid);
	// DATA + "Packages/" + Guid + ".vrpackage", or empty when Guid is not a plain name.
	static FString GetPackageArchivePath(const FString& Guid);
	// DATA + "Thumbs/" + ImageId + ".jpg" and DATA + "Thumbs/Thumbnail_" + ImageId + ".jpg", or
	// empty when ImageId is not a plain name.
	static FString GetImagePath(const FString& ImageId);
	static FString GetThumbnailPath(const FString& ImageId);

	// Filling and refreshing -------------------------------------------------------------------------
	void OnVornicLogin(bool bSuccess);
	void OnVornicLogout();
	void OnVornicAutoLoginFailed();
	void OnUIModeApplied(EUIMode Mode);
	void OnUIModeChanged(EUIMode Mode);
	// Copies the launch's seamless_scene value.
	void OnPostParsingLaunchData();
	void OnAppEnterBackground();
	void OnAppEnteredForeground();
	// Adds the package files lying in the device's drop folder (a standalone headset's "Vornic"
	// folder, the package manager's data folder on other Android devices; none elsewhere).
	void AddLocalAndroidFiles();
	// The drop folder of a device; empty when the device has none.
	static FString GetDropFolder(const FDeviceData& Device);
	// Adds every package file lying directly in Folder that the library does not hold yet; with
	// bDeleteSourceAfterAdding a source is deleted once its package is in the library.
	void AddPackagesFromFolder(const FString& Folder, bool bDeleteSourceAfterAdding);
	// The first filling of the library, once.
	void InitContent();
	// Queues the library's retrieval while signed in and in portal mode.
	void RefreshContent(bool bShowLoading);
	// Starts the seamless scene (a package GUID or a scene path) in its turn on the task queue.
	void HandleSeamlessScene();

	// Cloud change notifications ----------------------------------------------------------------------
	void OnNewNotificationReceived(TSharedPtr<FJsonObject> Message);
	void OnCloudContentAdded(TSharedPtr<FJsonObject> Message);
	void OnCloudContentDeleted(TSharedPtr<FJsonObject> Message);
	void OnCloudContentUnshared(TSharedPtr<FJsonObject> Message);
	void OnCloudVersionAdded(TSharedPtr<FJsonObject> Message);
	void OnCloudVersionDeleted(TSharedPtr<FJsonObject> Message);
	void OnCloudLessonChanged(TSharedPtr<FJsonObject> Message);
	void OnCloudContentPurchased(TSharedPtr<FJsonObject> Message);

	// Deleting -----------------------------------------------------------------------------------------
	// Deletes an item: one in the cloud on the web service first, a local-only one at once.
	void DeleteContent(TSharedPtr<FVRPackageMetaData> Record);
	// Deletes a stored version on the web service, then here.
	void DeleteVersion(FString VersionGuid);
	// Deletes the item's images, folders, catalog members nothing else uses and rows, then tells
	// OnContentDeleted and OnLocalContentChanged. An item whose GUID is not a plain name is left.
	void DeleteContent_Internal(TSharedPtr<FVRPackageMetaData> Record);
	void OnDeleteSuccess(const FString& StatusCode, TSharedPtr<FVRPackageMetaData> Record, FGuid Overlay);
	void OnDeleteVersionSuccess(const FString& StatusCode, FString VersionGuid, FGuid Overlay);
	void OnDeleteFailed(const FString& ErrorCode, FGuid Overlay);

	// Starting and downloading ---------------------------------------------------------------------------
	// Runs a saved, current item (or saved version) at once; downloads any other first.
	void StartVRPackage(TSharedPtr<FVRPackageMetaData> MetaData, FString LaunchOptions, bool bIsVersion, FString VersionGuid, FString LessonGuid,
		FString VCLocale, FString WrittenLocale);
	// Hands a start command to the package game manager; true when the scene loads or a choice
	// dialog opened.
	bool RunModelWithArguments(const FString& PackageGuid, FString LaunchOptions, bool bIsVersion, FString ResourceType, FString VCLocale,
		FString WrittenLocale, FString LessonGuid);
	void DownloadAndStartModel(TSharedPtr<FVRPackageMetaData> MetaData, FString LaunchOptions, bool bIsVersion, FString VersionGuid,
		FString VCLocale, FString WrittenLocale);
	// Downloads the item into the library without running it.
	void DownloadModel(TSharedPtr<FVRPackageMetaData> MetaData);
	void StartVRPackageFromGUID(FString Guid);
	void StartMultiResourcePackage(FString PackageGuid, FString ResourceType, FString LaunchOptions, bool bIsVersion, FString VCLocale,
		FString WrittenLocale, FString LessonGuid);
	// Whether a library package may be used in a multi-user session: a package of the library
	// (not a lesson, demo or store item) in the user's cloud, and no 360 scene.
	bool ModelSupportsMultiUser(const FString& Guid, EModelCategory Category) const;
	void ShowDownloadUnderWay(FDownloadUnderWay& Download);
	FDownloadUnderWay* FindDownloadUnderWay(const FGuid& DownloadGuid);
	// Joins a download of Target already under way (its overlay shown again; false), or records a
	// new one behind a fresh overlay whose id it gives (true).
	bool BeginDownloadUnderWay(const FString& Target, FGuid& OutDownloadGuid);
	void ForgetDownloadUnderWay(const FGuid& DownloadGuid);
	void OnAWSDownloadProgress(int32 Percent, FGuid DownloadGuid);
	void OnAWSDownloadCompleted(TSharedPtr<FVRPackageMetaData> MetaData, FGuid DownloadGuid, bool bIsVersion, FString VersionGuid,
		FString LaunchOptions, FString VCLocale, FString WrittenLocale);
	void OnAWSDownloadOnlyCompleted(TSharedPtr<FVRPackageMetaData> MetaData, FGuid LoadingGuid);
	void OnAWSError(const FString& Error, FGuid TransferGuid, bool bUpload);

	// Exporting ---------------------------------------------------------------------------------------------
	// Writes the item (or version) to Destination, zipped from its saved folder or downloaded from
	// the object store; with bExe also the self-running program beside it.
	void ExportModel(TSharedPtr<FVRPackageMetaData> MetaData, FString Destination, bool bIsVersion, FString VersionGuid, bool bExe);
	void ExportLocalItem(FString PackageGuid, FString Destination, bool bExe);
	void ExportCloudItem(TSharedPtr<FVRPackageMetaData> MetaData, FString Destination, bool bIsVersion, FString VersionGuid, bool bExe);
	void OnAWSExportProgress(int32 Percent, FGuid LoadingGuid);
	void OnAWSExportCompleted(TSharedPtr<FVRPackageMetaData> MetaData, FGuid LoadingGuid, FString Destination, bool bExe);
	// The free space of the volume holding Path; false when it cannot be read. Tests may set a
	// value with SetFreeSpaceForTesting (negative: ask the platform).
	static bool GetFreeSpace(const FString& Path, uint64& OutFreeBytes);
	static void SetFreeSpaceForTesting(int64 FreeBytes);
	// Exports running now.
	int32 NumExportsUnderWay() const { return ExportsUnderWay.Num(); }

	// Adding ----------------------------------------------------------------------------------------------------
	// Adds a package file; a failure is shown in a message box.
	void AddContentFromVRPackage(FString PackagePath, FString ImagePath, bool bUpload, TSharedPtr<FVRPackageMetaData> EditedMetaData);
	FAddContentFromVRPackageResult AddContentFromVRPackage_Internal(FString PackagePath, FString ImagePath, bool bUpload,
		TSharedPtr<FVRPackageMetaData> EditedMetaData, bool bShowLoading);
	// Stores (when bAddToLibrary) and announces the record, and uploads it when asked.
	void AddNewContent(TSharedPtr<FVRPackageMetaData> MetaData, bool bUpload, bool bAddToLibrary);
	// Records a package already unpacked into DATA/Packages/<GUID>; false when its metadata file
	// cannot be read or parsed.
	bool AddDownloadedPackageToLibrary(const FString& PackageGuid, const FString& Title, const FString& Date);
	void CopyPackagePreviewImage(TSharedPtr<FVRPackageMetaData> MetaData);
	// Writes the library image (at most 1280 x 720) and the 244 x 137 thumbnail of ImageName.
	void CopyImage(const FString& ImageName, FString SourceImagePath);
	// Rewrites the metadata file with the record's title, description, tags and image resource.
	void EditVRPackageJSONFile(const FString& FilePath, TSharedPtr<FVRPackageMetaData> MetaData);
	// Replaces the item's catalog links; the database's answer.
	bool AddItemToCatalogs(FString ItemGuid, TArray<FString> CatalogGuids);

	// Editing -----------------------------------------------------------------------------------------------------
	// Changes an item's title, description, tags, image and catalogs, locally and (for a cloud
	// item) on the web service.
	void EditContent(TSharedPtr<FVRPackageMetaData> MetaData, TArray<FString> CatalogGuids, bool bImageChanged, FString ImagePath);
	// Sends the modification of a cloud item behind its overlay.
	void EditCloudContent(TSharedPtr<FVRPackageMetaData> MetaData, TArray<FString> CatalogGuids, bool bThumbnail);
	// Uploads the item's thumbnail; OnDone runs when the upload succeeded.
	void UploadContentThumb(TSharedPtr<FVRPackageMetaData> MetaData, TDelegate<void(FString)> OnDone);
	void OnModifySuccess(TSharedPtr<FVRPackageMetaData> MetaData, FGuid LoadingGuid);
	void OnModifyFailed(const FString& Error, FGuid LoadingGuid);

	// Uploading and sharing --------------------------------------------------------------------------------------
	void UploadItem(TSharedPtr<FVRPackageMetaData> MetaData);
	// Queues the uploads of the local-only catalogs above the item, outermost first; each catalog
	// once per walk.
	void RecursiveUploadItemCatalogs(const FString& ItemGuid);
	void ShareItem(TSharedPtr<FVRPackageMetaData> MetaData, TMap<FString, EContactType> Contacts, bool bHasPermission, bool bIsOffline,
		TFunction<void()> OnComplete);

	// Fields --------------------------------------------------------------------------------------------------------
	// Transfers whose failure was already shown; never emptied.
	TSet<FGuid> ReportedTransferErrors;
	// Package downloads in progress, keyed by the archive's path (compared without regard to case).
	TMap<FString, FDownloadUnderWay> DownloadsUnderWay;
	// A retrieval of the cloud library finished.
	FOnVornicContentChanged OnCloudContentChanged;
	// The local library changed.
	FOnVornicContentChanged OnLocalContentChanged;
	FOnVornicContentAdded OnContentAdded;
	FOnVornicContentDeleted OnContentDeleted;
	FOnVornicOrgAdded OnOrgAdded;
	// The first scene opened standalone in this process (scripts return to it); empty when none.
	FString HomeScenePath;
	// The library package running in a scene; empty in the portal.
	UPROPERTY()
	FString RunningPackageGUID;
	// Set once the first filling of the library completed.
	bool bContentInitialized = false;
	// A package GUID or a scene path to open as soon as the library allows it.
	FString SeamlessSceneGUID;

private:
	UVornicAsyncTaskManager* GetTaskManager() const;
	UVornicUIManager* GetUIManager() const;
	void ShowInfoMessage(const FString& TitleKey, const FString& MessageKey) const;
	// The world's file-system half of a local deletion (images, package and version folders).
	void DeleteItemFiles(const FVRPackageMetaData& Record) const;
	void DeleteContentWalk(TSharedPtr<FVRPackageMetaData> Record, TSet<FString>& Visited);
	void RecursiveUploadItemCatalogsWalk(const FString& ItemGuid, TSet<FString>& Visited);
	// A user catalog not yet in the cloud.
	bool CatalogNeedsUpload(const FString& CatalogGuid, TSharedPtr<FVRPackageMetaData>& OutRecord) const;
	// The downloads-under-way key of an archive path.
	static FString DownloadKey(const FString& ArchivePath);
	// Destinations (lower case) of the exports running now; a second export to one joins it.
	TSet<FString> ExportsUnderWay;
	// The end of an export: the destination is free again; a failure is shown.
	void FinishExport(const FString& Destination, bool bSuccess);
	void StartSceneFromPath(const FString& ScenePath);
};
