// The portal tasks through which the content manager keeps its library in step with the web
// service: the retrieval of library lists, lessons and versions, and the upload and share of an
// item. Each is a serial task of the portal task queue.
#pragma once

#include "CoreMinimal.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "Rest/VornicRestCommands.h"
#include "VornicCoreEnums.h"

class UVornicContentManager;
class UVornicLoginManager;
class UVornicUIManager;
class UWorld;
struct FVRPackageMetaData;

// The base of the library tasks: until a task's own request is made, it ends at once as failed
// (one log line), so the tasks and callables behind it still run in their turn.
class VORNICRIZIZIRI_API FVornicLibraryTask : public FVornicAsyncTask
{
public:
	void Initialize() override;
};

// The item list of one library category.
class VORNICRIZIZIRI_API FVornicRetrieveUserModelsTask : public FVornicLibraryTask
{
public:
	FVornicRetrieveUserModelsTask(UVornicContentManager* InContentManager, EModelCategory InCategory, UVornicAsyncTaskManager* InAsyncTaskManager)
		: ContentManager(InContentManager), Category(InCategory), AsyncTaskManager(InAsyncTaskManager)
	{
	}
	FString ToString() const override { return TEXT("FVornicRetrieveUserModelsTask"); }

	UVornicContentManager* ContentManager = nullptr;
	EModelCategory Category = EModelCategory::eUSER;
	UVornicAsyncTaskManager* AsyncTaskManager = nullptr;
};

// The identifiers of everything the user may still hold; rows no longer listed are deleted.
class VORNICRIZIZIRI_API FVornicRetrieveUserAvailableModelsTask : public FVornicLibraryTask
{
public:
	explicit FVornicRetrieveUserAvailableModelsTask(UVornicContentManager* InContentManager) : ContentManager(InContentManager) {}
	FString ToString() const override { return TEXT("FVornicRetrieveUserAvailableModelsTask"); }

	UVornicContentManager* ContentManager = nullptr;
};

// The stored versions of one item, replacing its version rows.
class VORNICRIZIZIRI_API FVornicRetrieveItemVersionsTask : public FVornicLibraryTask
{
public:
	FVornicRetrieveItemVersionsTask(UVornicContentManager* InContentManager, FString InItemGuid)
		: ContentManager(InContentManager), ItemGuid(MoveTemp(InItemGuid))
	{
	}
	FString ToString() const override { return TEXT("FVornicRetrieveItemVersionsTask"); }

	UVornicContentManager* ContentManager = nullptr;
	FString ItemGuid;
};

// The courses and lessons of the signed-in user's organisation.
class VORNICRIZIZIRI_API FVornicRetrieveOfficerLessonsTask : public FVornicLibraryTask
{
public:
	FVornicRetrieveOfficerLessonsTask(UVornicContentManager* InContentManager, UVornicLoginManager* InLoginManager)
		: ContentManager(InContentManager), LoginManager(InLoginManager)
	{
	}
	FString ToString() const override { return TEXT("FVornicRetrieveOfficerLessonsTask"); }

	UVornicContentManager* ContentManager = nullptr;
	UVornicLoginManager* LoginManager = nullptr;
};

// The courses and lessons that organisations shared with the user.
class VORNICRIZIZIRI_API FVornicRetrieveSharedLessonsTask : public FVornicLibraryTask
{
public:
	explicit FVornicRetrieveSharedLessonsTask(UVornicContentManager* InContentManager) : ContentManager(InContentManager) {}
	FString ToString() const override { return TEXT("FVornicRetrieveSharedLessonsTask"); }

	UVornicContentManager* ContentManager = nullptr;
};

// Puts one item of the local library into the user's cloud library.
class VORNICRIZIZIRI_API FVornicUploadItemTask : public FVornicLibraryTask
{
public:
	FVornicUploadItemTask(UVornicContentManager* InContentManager, TSharedPtr<FVRPackageMetaData> InPackageMetaData, UVornicUIManager* InUIManager,
		UWorld* InWorld, bool bInShowProgress, bool bInUploadCatalogContent)
		: ContentManager(InContentManager), PackageMetaData(MoveTemp(InPackageMetaData)), UIManager(InUIManager), bShowProgress(bInShowProgress),
		  bUploadCatalogContent(bInUploadCatalogContent), World(InWorld)
	{
	}
	FString ToString() const override { return TEXT("FVornicUploadItemTask"); }

	UVornicContentManager* ContentManager = nullptr;
	TSharedPtr<FVRPackageMetaData> PackageMetaData;
	UVornicUIManager* UIManager = nullptr;
	FGuid LoadingGuid;
	bool bShowProgress = false;
	bool bUploadCatalogContent = false;
	UWorld* World = nullptr;
};

// Shares a cloud library item with contacts and groups.
class VORNICRIZIZIRI_API FVornicShareItemTask : public FVornicLibraryTask
{
public:
	FVornicShareItemTask(UVornicContentManager* InContentManager, TSharedPtr<FVRPackageMetaData> InPackageMetaData, TMap<FString, EContactType> InContacts,
		bool bInHasPermission, bool bInIsOffline, UVornicUIManager* InUIManager, UWorld* InWorld)
		: ContentManager(InContentManager), PackageMetaData(MoveTemp(InPackageMetaData)), UIManager(InUIManager), World(InWorld),
		  Contacts(MoveTemp(InContacts)), bHasPermission(bInHasPermission), bIsOffline(bInIsOffline)
	{
	}
	FString ToString() const override { return TEXT("FVornicShareItemTask"); }

	UVornicContentManager* ContentManager = nullptr;
	TSharedPtr<FVRPackageMetaData> PackageMetaData;
	UVornicUIManager* UIManager = nullptr;
	UWorld* World = nullptr;
	TMap<FString, EContactType> Contacts;
	bool bHasPermission = false;
	bool bIsOffline = false;
};
