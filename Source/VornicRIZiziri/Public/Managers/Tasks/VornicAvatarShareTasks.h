// Two portal tasks of the user's library: one makes a package file into one of the user's avatars
// (its thumbnail, then the package, go to object storage; then the avatar is registered with the
// web service), the other shares a cloud item with contacts and groups. Each failure ends the task
// unsuccessful with its message; answers that come after a task was deleted change nothing.
#pragma once

#include "CoreMinimal.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "UObject/WeakObjectPtr.h"

class UVornicContentManager;
class UVornicUIManager;
class UWorld;
enum class EContactType : int32;
struct FVRPackageMetaData;

class VORNICRIZIZIRI_API FVornicCreateAvatarTask : public FVornicAsyncTask
{
public:
	FVornicCreateAvatarTask(TSharedPtr<FVRPackageMetaData> InPackageMetaData, FString InPackagePath, UVornicUIManager* InUIManager, FString InAvatarType);
	~FVornicCreateAvatarTask() override;

	FString ToString() const override { return TEXT("FVornicCreateAvatarTask"); }
	// Game thread: the thumbnail upload; without a package file or its metadata the task fails.
	void Initialize() override;

	void UploadThumbnail();
	void OnThumbnailCompleted(FString ThumbGuid);
	void OnThumbnailError(const FString& Error);
	void UploadAvatar();
	void OnUploadAvatarSuccess(TSharedPtr<FVRPackageMetaData> Record);
	void OnUploadAvatarProgress(int32 Percent);
	void OnUploadAvatarFailed(const FString& Error);
	void CreateAvatarCommand();
	void OnCreateAvatarSuccess();
	void OnCreateAvatarFailed(const FString& Error);

	// The avatar's thumbnail: the data folder's "Thumbs/<image id>.jpg"; empty for an image id
	// that is not a plain name.
	static FString ThumbnailPath(const FString& DataFolder, const FString& ImageId);

private:
	struct FLife
	{
		FVornicCreateAvatarTask* Task = nullptr;
	};
	void Fail(const TCHAR* TitleKey, const FString& Error);

	TSharedPtr<FVRPackageMetaData> PackageMetaData;
	FString PackagePath;
	TWeakObjectPtr<UVornicUIManager> UIManager;
	FString AvatarType;
	TSharedRef<FLife> Life = MakeShared<FLife>();
};

class VORNICRIZIZIRI_API FVornicShareItemTask : public FVornicAsyncTask
{
public:
	FVornicShareItemTask(UVornicContentManager* InContentManager, TSharedPtr<FVRPackageMetaData> InPackageMetaData,
		const TMap<FString, EContactType>& InContacts, bool bInHasPermission, bool bInIsOffline, UVornicUIManager* InUIManager, UWorld* InWorld);
	~FVornicShareItemTask() override;

	FString ToString() const override { return TEXT("FVornicShareItemTask"); }
	void Initialize() override;

	void ShareContentCommand();
	void OnSharedSuccess(FString StatusCode);
	void OnSharedFailed(const FString& Error);

private:
	struct FLife
	{
		FVornicShareItemTask* Task = nullptr;
	};

	TWeakObjectPtr<UVornicContentManager> ContentManager;
	TSharedPtr<FVRPackageMetaData> PackageMetaData;
	TWeakObjectPtr<UVornicUIManager> UIManager;
	TWeakObjectPtr<UWorld> World;
	TMap<FString, EContactType> Contacts;
	bool bHasPermission = false;
	bool bIsOffline = false;
	TSharedRef<FLife> Life = MakeShared<FLife>();
};
