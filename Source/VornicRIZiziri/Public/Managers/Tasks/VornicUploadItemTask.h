// The portal task that puts one item of the local library into the user's cloud library: its
// thumbnail, then (for a package) its archive with the metadata file first, then its content record
// on the web service, then its database row marked as cloud content. A catalog can bring its own
// packages along, each as a task of its own chained behind it.
#pragma once

#include "CoreMinimal.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "Misc/Guid.h"
#include "UObject/WeakObjectPtr.h"

class UVornicContentManager;
class UVornicUIManager;
class UWorld;
struct FProcessModelCommand;
struct FVRPackageMetaData;

class VORNICRIZIZIRI_API FVornicUploadItemTask : public FVornicAsyncTask
{
public:
	FVornicUploadItemTask(UVornicContentManager* InContentManager, TSharedPtr<FVRPackageMetaData> InPackageMetaData, UVornicUIManager* InUIManager,
		UWorld* InWorld, bool bInShowProgress, bool bInUploadCatalogContent);
	~FVornicUploadItemTask() override;

	FString ToString() const override { return TEXT("FVornicUploadItemTask"); }
	void Initialize() override { UploadItem(PackageMetaData); }

	void UploadItem(TSharedPtr<FVRPackageMetaData> Item);
	void GetCatalogUploadingContent(const FString& CatalogGuid);
	void AddNewContent(TSharedPtr<FVRPackageMetaData> Item, TDelegate<void(TSharedPtr<FVRPackageMetaData>)> OnAdded);
	// False when the item has no thumbnail to upload (no record, or a name that is not plain).
	bool UploadContentThumb(TSharedPtr<FVRPackageMetaData> Item, TDelegate<void(FString)> OnUploaded);
	void UploadVRPackage(TSharedPtr<FVRPackageMetaData> Item, TDelegate<void(TSharedPtr<FVRPackageMetaData>)> OnUploaded);
	void CreateCloudContent(TSharedPtr<FVRPackageMetaData> Item, TDelegate<void(TSharedPtr<FVRPackageMetaData>)> OnCreated);
	void OnCreateContentSuccess(TSharedPtr<FVRPackageMetaData> Item);
	void OnCreateContentFailed(const FString& Error);
	void OnAWSError(const FString& Error);
	void OnAWSUploadProgress(int32 Percent);

	// The archive of an item: "<GUID>.vrpackage" in the package manager's temporary folder (this
	// user's, mode 0700); empty for a GUID that cannot name a file.
	static FString ArchivePath(const FString& TempFolder, const FString& ItemGuid);
	// The archive's upload record: its size on disk (64-bit), the item, the archive as source.
	static TSharedPtr<FProcessModelCommand> MakeArchiveUpload(const TSharedPtr<FVRPackageMetaData>& Item, const FString& Archive);

private:
	struct FLife
	{
		FVornicUploadItemTask* Task = nullptr;
	};
	void Fail(const FString& Title, const FString& Text, const FString& Confirm = TEXT("OK"));
	void HideOverlay();
	void SetCaption(const TCHAR* Key);

	TWeakObjectPtr<UVornicContentManager> ContentManager;
	TSharedPtr<FVRPackageMetaData> PackageMetaData;
	TWeakObjectPtr<UVornicUIManager> UIManager;
	FGuid LoadingGuid;
	bool bShowProgress = false;
	bool bUploadCatalogContent = false;
	TWeakObjectPtr<UWorld> World;
	TSharedRef<FLife> Life = MakeShared<FLife>();
};
