#include "Managers/Tasks/VornicLibraryRetrievalTasks.h"

#include "HAL/FileManager.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/ConfinedPath.h"
#include "Misc/LimitSetting.h"
#include "Package/VRPackageMetaData.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "System/VornicGameInstance.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicLibraryRetrieval, Log, All);

namespace VornicLibraryRetrievalTasks
{
	FVornicDatabaseManager* OpenDatabase()
	{
		FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
		return Database != nullptr && Database->IsDBInitialized() ? Database : nullptr;
	}

	bool Holds(const TArray<FString>& List, const FString& Guid)
	{
		return List.ContainsByPredicate([&Guid](const FString& Entry) { return Entry.Equals(Guid, ESearchCase::IgnoreCase); });
	}

	bool HasBit(int32 Types, EVRModelTypes Bit)
	{
		return (Types & static_cast<int32>(Bit)) != 0;
	}
}

// ---- shared ----

FVornicLibraryRetrievalTask::FVornicLibraryRetrievalTask()
{
	Life->Task = this;
}

void VornicLibraryThumbnails::Replace(const FString& ImageId, const FString& Url, int32 Size, FVornicDatabaseManager* Database)
{
	if (FConfinedPath::IsPlainName(ImageId))
	{
		const FString Thumbs = FVornicVRPackageManager::Get().GetDataDirectory() / TEXT("Thumbs");
		IFileManager::Get().Delete(*(Thumbs / (ImageId + TEXT(".jpg"))), false, false, false);
		IFileManager::Get().Delete(*(Thumbs / (TEXT("Thumbnail_") + ImageId + TEXT(".jpg"))), false, false, false);
	}
	if (Database)
	{
		Database->AddThumb(Url, Url, Size);
	}
}

FVornicLibraryRetrievalTask::~FVornicLibraryRetrievalTask()
{
	Life->Task = nullptr;
}

UVornicLoginManager* FVornicLibraryRetrievalTask::GetLoginManager(UVornicContentManager* ContentManager) const
{
	const UVornicGameInstance* GameInstance = ContentManager ? ContentManager->GetGameInstance<UVornicGameInstance>() : nullptr;
	return GameInstance ? GameInstance->GetLoginManager() : nullptr;
}

void FVornicLibraryRetrievalTask::StoreItem(const TSharedPtr<FModelsRetrievedItem>& Item, EModelCategory Category, UVornicContentManager* ContentManager,
	UVornicAsyncTaskManager* Queue, const FVornicCatalogWalk& Walk)
{
	using namespace VornicLibraryRetrievalTasks;
	if (!Item.IsValid() || !Item->MetaData.IsValid())
	{
		return;
	}
	const TSharedPtr<FVRPackageMetaData>& Meta = Item->MetaData;
	FVornicDatabaseManager* Database = OpenDatabase();
	if (Database)
	{
		Database->AddVRItem(Meta, false);
	}
	if (Item->bUpdateThumbnail)
	{
		VornicLibraryThumbnails::Replace(Meta->ImageID, Item->ThumbnailUrl, Item->ThumbnailSize, Database);
	}
	if (HasBit(Meta->ModelType, EVRModelTypes::e_Package) && Database)
	{
		if (Item->bHas360 && Item->bHasVR)
		{
			Database->Update_Item_Has_360sim(Meta->Guid, TEXT("SM"));
		}
		else if (Item->bHas360)
		{
			Database->Update_Item_Has_360sim(Meta->Guid, TEXT("360sim"));
		}
		else if (Item->bHasVR)
		{
			Database->Update_Item_Has_360sim(Meta->Guid, TEXT("vrsim"));
		}
	}
	if (!Queue)
	{
		return;
	}
	if (HasBit(Meta->ModelType, EVRModelTypes::e_Catalog))
	{
		// A catalog listed again within one walk (a catalog inside itself, or in two places) is
		// fetched once.
		static const TLimitSetting<int32> MaxCatalogsPerWalk(TEXT("VornicPortal"), TEXT("MaxCatalogsPerWalk"), FVornicRetrieveCatalogContentTask::MaxCatalogsPerWalk, 1);
		if (Walk->Contains(Meta->Guid.ToLower()) || Walk->Num() >= MaxCatalogsPerWalk.Get())
		{
			UE_LOG(LogVornicLibraryRetrieval, Log, TEXT("Catalog %s is not fetched again in this walk"), *Meta->Guid);
			return;
		}
		Queue->InsertAsyncTaskInFront(new FVornicRetrieveCatalogContentTask(ContentManager, Meta->Guid, Category, Queue, Walk));
	}
	else if (Meta->bHasVersion)
	{
		Queue->QueueAsyncTask(new FVornicRetrieveItemVersionsTask(ContentManager, Meta->Guid));
	}
}

// ---- one category's items ----

FVornicRetrieveUserModelsTask::FVornicRetrieveUserModelsTask(UVornicContentManager* InContentManager, EModelCategory InCategory,
	UVornicAsyncTaskManager* InAsyncTaskManager)
	: ContentManager(InContentManager), Category(InCategory), AsyncTaskManager(InAsyncTaskManager)
{
}

void FVornicRetrieveUserModelsTask::GetUserModels()
{
	const TSharedRef<FLife> Guard = Life;
	const auto Bind = [Guard](auto& Command, EModelCategory Delivered) {
		Command->OnSuccess.BindLambda([Guard, Delivered](const TArray<TSharedPtr<FModelsRetrievedItem>>& Items) {
			if (auto* Task = static_cast<FVornicRetrieveUserModelsTask*>(Guard->Task))
			{
				Task->OnGetContentSuccess(Items, Delivered);
			}
		});
		Command->OnFailure.BindLambda([Guard, Delivered](const FString& Error) {
			if (auto* Task = static_cast<FVornicRetrieveUserModelsTask*>(Guard->Task))
			{
				Task->OnGetContentFailed(Error, Delivered);
			}
		});
	};
	FVornicRestManager& Rest = FVornicRestManager::Get();
	switch (Category)
	{
	case EModelCategory::eUSER:
	{
		TSharedPtr<FGetUserContentCommand> Command = MakeShared<FGetUserContentCommand>();
		Bind(Command, EModelCategory::eUSER);
		Rest.GetUserContent(Command);
		return;
	}
	case EModelCategory::eSHARED:
	case EModelCategory::eSHARED_STORE:
	{
		// Shared store content is stored as shared content.
		TSharedPtr<FGetSharedContentCommand> Command = MakeShared<FGetSharedContentCommand>();
		Bind(Command, EModelCategory::eSHARED);
		if (Category == EModelCategory::eSHARED)
		{
			Rest.GetSharedContent(Command);
		}
		else
		{
			Rest.GetStoreSharedContent(Command);
		}
		return;
	}
	case EModelCategory::eVORNIC_MODELS:
	{
		TSharedPtr<FGetVornicContentCommand> Command = MakeShared<FGetVornicContentCommand>();
		Bind(Command, EModelCategory::eVORNIC_MODELS);
		Rest.GetVornicContent(Command);
		return;
	}
	case EModelCategory::eSTORE:
	{
		TSharedPtr<FGetStoreContentCommand> Command = MakeShared<FGetStoreContentCommand>();
		Bind(Command, EModelCategory::eSTORE);
		Rest.GetStoreContent(Command);
		return;
	}
	case EModelCategory::ePURCHASED:
	{
		TSharedPtr<FGetPurchasedPackagesCommand> Command = MakeShared<FGetPurchasedPackagesCommand>();
		Bind(Command, EModelCategory::ePURCHASED);
		Rest.GetPurchasedModels(Command);
		return;
	}
	default:
		// No list of its own: the task ends without a request so that the queue goes on.
		Complete(false, TEXT("No list for this category"));
		return;
	}
}

void FVornicRetrieveUserModelsTask::OnGetContentSuccess(const TArray<TSharedPtr<FModelsRetrievedItem>>& Items, EModelCategory DeliveredCategory)
{
	UVornicContentManager* Content = ContentManager.Get();
	const UVornicLoginManager* Login = GetLoginManager(Content);
	if (Content && Login && DeliveredCategory == EModelCategory::eVORNIC_MODELS && !Login->IsLoggedIn())
	{
		UpdateVornicModels(Items);
	}
	const FVornicCatalogWalk Walk = MakeShared<TSet<FString>>();
	for (const TSharedPtr<FModelsRetrievedItem>& Item : Items)
	{
		if (Item.IsValid() && Item->MetaData.IsValid())
		{
			Item->MetaData->Category = DeliveredCategory;
		}
		StoreItem(Item, DeliveredCategory, Content, AsyncTaskManager.Get(), Walk);
	}
	Complete(true);
}

void FVornicRetrieveUserModelsTask::OnGetContentFailed(const FString& Error, EModelCategory /*DeliveredCategory*/)
{
	UE_LOG(LogVornicLibraryRetrieval, Log, TEXT("The list of category %s was not read: %s"), *CategoryToString(Category), *FVornicRestManager::DescribeFailure(Error));
	Complete(false);
}

void FVornicRetrieveUserModelsTask::UpdateVornicModels(const TArray<TSharedPtr<FModelsRetrievedItem>>& Items)
{
	using namespace VornicLibraryRetrievalTasks;
	FVornicDatabaseManager* Database = OpenDatabase();
	TArray<TSharedPtr<FVRPackageMetaData>> Rows;
	if (!Database || !Database->GetAllVRPackages(Rows, ESearchType::eExactPackage, true, EOrderType::eTitleDescending, FString(), FString()))
	{
		return;
	}
	TArray<FString> Stale;
	for (const TSharedPtr<FVRPackageMetaData>& Row : Rows)
	{
		if (Row.IsValid() && Row->Category == EModelCategory::eVORNIC_MODELS)
		{
			Stale.Add(Row->Guid);
		}
	}
	for (const TSharedPtr<FModelsRetrievedItem>& Item : Items)
	{
		if (Item.IsValid() && Item->MetaData.IsValid())
		{
			const FString& Guid = Item->MetaData->Guid;
			Stale.RemoveAll([&Guid](const FString& Entry) { return Entry.Equals(Guid, ESearchCase::IgnoreCase); });
		}
	}
	for (const FString& Guid : Stale)
	{
		Database->DeleteVRPackage(Guid, EModelCategory::eNONE);
	}
}

// ---- one catalog's contents ----

FVornicRetrieveCatalogContentTask::FVornicRetrieveCatalogContentTask(UVornicContentManager* InContentManager, FString InCatalogGuid,
	EModelCategory InCategory, UVornicAsyncTaskManager* InAsyncTaskManager)
	: FVornicRetrieveCatalogContentTask(InContentManager, MoveTemp(InCatalogGuid), InCategory, InAsyncTaskManager, MakeShared<TSet<FString>>())
{
}

FVornicRetrieveCatalogContentTask::FVornicRetrieveCatalogContentTask(UVornicContentManager* InContentManager, FString InCatalogGuid,
	EModelCategory InCategory, UVornicAsyncTaskManager* InAsyncTaskManager, FVornicCatalogWalk InWalk)
	: ContentManager(InContentManager), CatalogGuid(MoveTemp(InCatalogGuid)), AsyncTaskManager(InAsyncTaskManager), Category(InCategory), Walk(MoveTemp(InWalk))
{
	Walk->Add(CatalogGuid.ToLower());
}

void FVornicRetrieveCatalogContentTask::GetCatalogContent(FString InCatalogGuid)
{
	const TSharedRef<FLife> Guard = Life;
	TSharedPtr<FGetCatalogDataCommand> Command = MakeShared<FGetCatalogDataCommand>();
	Command->CatalogGuid = InCatalogGuid;
	Command->Category = Category;
	Command->OnSuccess.BindLambda([Guard, InCatalogGuid](const TArray<TSharedPtr<FModelsRetrievedItem>>& Items) {
		if (auto* Task = static_cast<FVornicRetrieveCatalogContentTask*>(Guard->Task))
		{
			Task->OnGetCatalogSuccess(Items, InCatalogGuid);
		}
	});
	Command->OnFailure.BindLambda([Guard](const FString& Error) {
		if (auto* Task = static_cast<FVornicRetrieveCatalogContentTask*>(Guard->Task))
		{
			Task->OnGetCatalogFailed(Error);
		}
	});
	FVornicRestManager::Get().GetCatalogData(Command);
}

void FVornicRetrieveCatalogContentTask::OnGetCatalogSuccess(const TArray<TSharedPtr<FModelsRetrievedItem>>& Items, FString InCatalogGuid)
{
	TMap<FString, FString> Links;
	for (const TSharedPtr<FModelsRetrievedItem>& Item : Items)
	{
		if (Item.IsValid() && Item->MetaData.IsValid())
		{
			Links.Add(Item->MetaData->Guid, Item->MetaData->LessonGuid);
		}
		StoreItem(Item, Category, ContentManager.Get(), AsyncTaskManager.Get(), Walk);
	}
	if (FVornicDatabaseManager* Database = VornicLibraryRetrievalTasks::OpenDatabase())
	{
		Database->AddCatalogItems(InCatalogGuid, Links);
	}
	Complete(true);
}

void FVornicRetrieveCatalogContentTask::OnGetCatalogFailed(const FString& Error)
{
	UE_LOG(LogVornicLibraryRetrieval, Log, TEXT("Catalog %s was not read: %s"), *CatalogGuid, *FVornicRestManager::DescribeFailure(Error));
	Complete(false);
}

// ---- what the user may still hold ----

FVornicRetrieveUserAvailableModelsTask::FVornicRetrieveUserAvailableModelsTask(UVornicContentManager* InContentManager) : ContentManager(InContentManager)
{
}

void FVornicRetrieveUserAvailableModelsTask::CheckUserAvailableModels()
{
	const UVornicLoginManager* Login = GetLoginManager(ContentManager.Get());
	if (!Login)
	{
		Complete(false, TEXT("No login manager"));
		return;
	}
	const TSharedRef<FLife> Guard = Life;
	TSharedPtr<FGetOnlineContentCommand> Command = MakeShared<FGetOnlineContentCommand>();
	Command->bUserContent = Login->IsLoggedIn();
	const TWeakPtr<FGetOnlineContentCommand> WeakCommand = Command;
	Command->OnSuccess.BindLambda([Guard, WeakCommand](const TArray<FString>& User, const TArray<FString>& Shared, const TArray<FString>& Maker,
									  const TArray<FString>& Versions, const TArray<FString>& Purchased, const TArray<FString>& Store) {
		const TSharedPtr<FGetOnlineContentCommand> Answered = WeakCommand.Pin();
		if (auto* Task = static_cast<FVornicRetrieveUserAvailableModelsTask*>(Guard->Task))
		{
			Task->OnGetAvailableModelsSuccess(User, Shared, Maker, Versions, Purchased, Store, Answered.IsValid() ? Answered->ListsPresent : uint8(0));
		}
	});
	Command->OnFailure.BindLambda([Guard](const FString& Error) {
		if (auto* Task = static_cast<FVornicRetrieveUserAvailableModelsTask*>(Guard->Task))
		{
			Task->OnGetAvailableModelsFailed(Error);
		}
	});
	FVornicRestManager::Get().GetAllOnlineUserContentGuids(Command);
}

void FVornicRetrieveUserAvailableModelsTask::DeleteUnlisted(EModelCategory Category, const TArray<FString>& Listed)
{
	FVornicDatabaseManager* Database = VornicLibraryRetrievalTasks::OpenDatabase();
	TArray<FString> Stored;
	if (!Database || !Database->GetAllCloudItemGuids(Stored, Category) || Stored.IsEmpty())
	{
		return;
	}
	for (const FString& Guid : Stored)
	{
		if (!VornicLibraryRetrievalTasks::Holds(Listed, Guid))
		{
			Database->DeleteVRPackage(Guid, Category);
		}
	}
}

void FVornicRetrieveUserAvailableModelsTask::OnGetAvailableModelsSuccess(const TArray<FString>& User, const TArray<FString>& Shared,
	const TArray<FString>& Maker, const TArray<FString>& Versions, const TArray<FString>& Purchased, const TArray<FString>& Store, uint8 ListsPresent)
{
	// A list the answer did not carry at all deletes nothing (an empty one deletes everything).
	const auto Present = [ListsPresent](int32 List) { return (ListsPresent & (1u << List)) != 0; };
	const UVornicLoginManager* Login = GetLoginManager(ContentManager.Get());
	if (Login && Login->IsLoggedIn())
	{
		if (Present(0))
		{
			DeleteUnlisted(EModelCategory::eUSER, User);
		}
		if (Present(1))
		{
			DeleteUnlisted(EModelCategory::eSHARED, Shared);
		}
		if (Present(4))
		{
			DeleteUnlisted(EModelCategory::ePURCHASED, Purchased);
		}
		TArray<FString> StoredVersions;
		FVornicDatabaseManager* Database = VornicLibraryRetrievalTasks::OpenDatabase();
		if (Present(3) && Database && Database->GetAllVersionGuids(StoredVersions))
		{
			for (const FString& Guid : StoredVersions)
			{
				if (!VornicLibraryRetrievalTasks::Holds(Versions, Guid))
				{
					Database->DeleteVersion(Guid);
				}
			}
		}
	}
	if (Present(2))
	{
		DeleteUnlisted(EModelCategory::eVORNIC_MODELS, Maker);
	}
	if (Present(5))
	{
		DeleteUnlisted(EModelCategory::eSTORE, Store);
	}
	Complete(true);
}

void FVornicRetrieveUserAvailableModelsTask::OnGetAvailableModelsFailed(const FString& Error)
{
	UE_LOG(LogVornicLibraryRetrieval, Log, TEXT("The identifiers the user holds were not read: %s"), *FVornicRestManager::DescribeFailure(Error));
	Complete(false);
}

// ---- one item's versions ----

FVornicRetrieveItemVersionsTask::FVornicRetrieveItemVersionsTask(UVornicContentManager* InContentManager, FString InItemGuid)
	: ContentManager(InContentManager), ItemGuid(MoveTemp(InItemGuid))
{
}

void FVornicRetrieveItemVersionsTask::GetItemVersions(FString InItemGuid)
{
	const TSharedRef<FLife> Guard = Life;
	TSharedPtr<FGetItemVersionsCommand> Command = MakeShared<FGetItemVersionsCommand>();
	Command->ContentGuid = InItemGuid;
	Command->OnSuccess.BindLambda([Guard](const TArray<TSharedPtr<FVersionInfo>>& Versions) {
		if (auto* Task = static_cast<FVornicRetrieveItemVersionsTask*>(Guard->Task))
		{
			Task->OnGetItemVersionsSuccess(Versions);
		}
	});
	Command->OnFailure.BindLambda([Guard](const FString& Error) {
		if (auto* Task = static_cast<FVornicRetrieveItemVersionsTask*>(Guard->Task))
		{
			Task->OnGetItemVersionsFailed(Error);
		}
	});
	FVornicRestManager::Get().GetItemVersions(Command);
}

void FVornicRetrieveItemVersionsTask::OnGetItemVersionsSuccess(const TArray<TSharedPtr<FVersionInfo>>& Versions)
{
	if (FVornicDatabaseManager* Database = VornicLibraryRetrievalTasks::OpenDatabase())
	{
		Database->ReplaceItemVersions(ItemGuid, Versions);
	}
	if (UVornicContentManager* Content = ContentManager.Get())
	{
		Content->OnLocalContentChanged.Broadcast();
	}
	Complete(true);
}

void FVornicRetrieveItemVersionsTask::OnGetItemVersionsFailed(const FString& Error)
{
	UE_LOG(LogVornicLibraryRetrieval, Log, TEXT("The versions of %s were not read: %s"), *ItemGuid, *FVornicRestManager::DescribeFailure(Error));
	Complete(false);
}
