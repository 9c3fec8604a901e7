// The portal tasks that keep the local library database in step with the user's content on the web
// service: one category's item list, one catalog's contents (catalogs are walked depth first, each
// once per walk), the identifiers the user may still hold (rows the service no longer lists are
// deleted, never package files) and one item's stored versions. They report only through the task
// flags.
#pragma once

#include "CoreMinimal.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicCoreEnums.h"

class UVornicContentManager;
class UVornicLoginManager;
struct FModelsRetrievedItem;
struct FVersionInfo;

class FVornicDatabaseManager;

// The catalogs one walk has already asked for, shared by its catalog tasks.
using FVornicCatalogWalk = TSharedRef<TSet<FString>>;

namespace VornicLibraryThumbnails
{
	// A listed item's thumbnail changed: its stored pictures in the Thumbs folder go (only a plain
	// image id names files there) and the new address is recorded. Shared by the item and lesson
	// retrieval tasks.
	VORNICRIZIZIRI_API void Replace(const FString& ImageId, const FString& Url, int32 Size, FVornicDatabaseManager* Database);
}

// Base of the four: answers that come after a task was deleted change nothing.
class VORNICRIZIZIRI_API FVornicLibraryRetrievalTask : public FVornicAsyncTask
{
public:
	FVornicLibraryRetrievalTask();
	~FVornicLibraryRetrievalTask() override;

protected:
	struct FLife
	{
		FVornicLibraryRetrievalTask* Task = nullptr;
	};
	// Stores one listed item (its row, its thumbnail row when due, its scene kind) and queues what
	// it needs next: its catalog's contents in front, or its versions at the back.
	static void StoreItem(const TSharedPtr<FModelsRetrievedItem>& Item, EModelCategory Category, UVornicContentManager* ContentManager,
		UVornicAsyncTaskManager* Queue, const FVornicCatalogWalk& Walk);
	UVornicLoginManager* GetLoginManager(UVornicContentManager* ContentManager) const;

	TSharedRef<FLife> Life = MakeShared<FLife>();
};

class VORNICRIZIZIRI_API FVornicRetrieveUserModelsTask : public FVornicLibraryRetrievalTask
{
public:
	FVornicRetrieveUserModelsTask(UVornicContentManager* InContentManager, EModelCategory InCategory, UVornicAsyncTaskManager* InAsyncTaskManager);

	FString ToString() const override { return TEXT("FVornicRetrieveUserModelsTask"); }
	void Initialize() override { GetUserModels(); }

	void GetUserModels();
	void OnGetContentSuccess(const TArray<TSharedPtr<FModelsRetrievedItem>>& Items, EModelCategory DeliveredCategory);
	void OnGetContentFailed(const FString& Error, EModelCategory DeliveredCategory);
	// While signed out: deletes the maker's plain, main, organisation-less rows the list no longer
	// holds.
	static void UpdateVornicModels(const TArray<TSharedPtr<FModelsRetrievedItem>>& Items);

private:
	TWeakObjectPtr<UVornicContentManager> ContentManager;
	EModelCategory Category;
	TWeakObjectPtr<UVornicAsyncTaskManager> AsyncTaskManager;
};

class VORNICRIZIZIRI_API FVornicRetrieveCatalogContentTask : public FVornicLibraryRetrievalTask
{
public:
	FVornicRetrieveCatalogContentTask(UVornicContentManager* InContentManager, FString InCatalogGuid, EModelCategory InCategory,
		UVornicAsyncTaskManager* InAsyncTaskManager);
	// A catalog met during a walk: a catalog the walk has asked for already is not asked again.
	FVornicRetrieveCatalogContentTask(UVornicContentManager* InContentManager, FString InCatalogGuid, EModelCategory InCategory,
		UVornicAsyncTaskManager* InAsyncTaskManager, FVornicCatalogWalk InWalk);

	FString ToString() const override { return TEXT("FVornicRetrieveCatalogContentTask"); }
	void Initialize() override { GetCatalogContent(CatalogGuid); }

	void GetCatalogContent(FString InCatalogGuid);
	void OnGetCatalogSuccess(const TArray<TSharedPtr<FModelsRetrievedItem>>& Items, FString InCatalogGuid);
	void OnGetCatalogFailed(const FString& Error);

	// One walk fetches at most this many catalogs.
	static constexpr int32 MaxCatalogsPerWalk = 10000;

private:
	TWeakObjectPtr<UVornicContentManager> ContentManager;
	FString CatalogGuid;
	TWeakObjectPtr<UVornicAsyncTaskManager> AsyncTaskManager;
	EModelCategory Category;
	FVornicCatalogWalk Walk;
};

class VORNICRIZIZIRI_API FVornicRetrieveUserAvailableModelsTask : public FVornicLibraryRetrievalTask
{
public:
	explicit FVornicRetrieveUserAvailableModelsTask(UVornicContentManager* InContentManager);

	FString ToString() const override { return TEXT("FVornicRetrieveUserAvailableModelsTask"); }
	void Initialize() override { CheckUserAvailableModels(); }

	void CheckUserAvailableModels();
	// ListsPresent: bit N set when list N (user, shared, maker's, versions, purchased, store) was
	// in the answer; a list that was not deletes nothing.
	void OnGetAvailableModelsSuccess(const TArray<FString>& User, const TArray<FString>& Shared, const TArray<FString>& Maker,
		const TArray<FString>& Versions, const TArray<FString>& Purchased, const TArray<FString>& Store, uint8 ListsPresent);
	void OnGetAvailableModelsFailed(const FString& Error);

	// Deletes the cloud rows of the category that Listed does not hold (any case).
	static void DeleteUnlisted(EModelCategory Category, const TArray<FString>& Listed);

private:
	TWeakObjectPtr<UVornicContentManager> ContentManager;
};

class VORNICRIZIZIRI_API FVornicRetrieveItemVersionsTask : public FVornicLibraryRetrievalTask
{
public:
	FVornicRetrieveItemVersionsTask(UVornicContentManager* InContentManager, FString InItemGuid);

	FString ToString() const override { return TEXT("FVornicRetrieveItemVersionsTask"); }
	void Initialize() override { GetItemVersions(ItemGuid); }

	void GetItemVersions(FString InItemGuid);
	void OnGetItemVersionsSuccess(const TArray<TSharedPtr<FVersionInfo>>& Versions);
	void OnGetItemVersionsFailed(const FString& Error);

private:
	TWeakObjectPtr<UVornicContentManager> ContentManager;
	FString ItemGuid;
};
