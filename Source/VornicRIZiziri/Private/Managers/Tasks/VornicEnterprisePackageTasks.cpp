#include "Managers/Tasks/VornicEnterprisePackageTasks.h"

#include "Rest/VornicRestManager.h"
#include "Async/Async.h"
#include "CappedResponseBody.h"
#include "Dom/JsonValue.h"
#include "HAL/FileManager.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "Internationalization/StringTable.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicContentRecords.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/CappedFile.h"
#include "OnlineSubsystemVornicUtils.h"
#include "Package/VRPackageTypes.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicEnterprise, Log, All);

const TLimitSetting<int64> FVornicAddEnterprisePackageListToPortalTask::MaxListBytes(
	TEXT("VornicPackages"), TEXT("MaxEnterpriseListBytes"), 1024 * 1024, 1, int64(MAX_int32) - 1);

namespace VornicEnterprisePackageTasks
{
	const TCHAR* const KeyMissing = TEXT("RetrieveEnterpriseKeyForPackageFailed");
	const TCHAR* const DownloadFailed = TEXT("DownloadEnterprisePackageFailed");
	const TCHAR* const DecryptFailed = TEXT("DecryptEnterprisePackageFailed");

	FString ViewerText(const TCHAR* Key)
	{
		FString Text;
		const FStringTableConstPtr Table = FStringTableRegistry::Get().FindOrLoadStringTable(
			FName(TEXT("/Game/StringTables/NewStrings.NewStrings")), EStringTableLoadingPolicy::FindOrLoad);
		return Table.IsValid() && Table->GetSourceString(Key, Text) ? Text : FString(Key);
	}

	bool IsHttpAddress(const FString& Entry)
	{
		return Entry.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase) || Entry.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase);
	}
}

// ---- one package ----

FVornicAddEnterprisePackageToPortalTask::FVornicAddEnterprisePackageToPortalTask(UVornicContentManager* InContentManager, UVornicUIManager* InUIManager,
	FString InPackagePath, bool bInShowFeedback, TSharedPtr<FEnterprisePackageListAddResult> InListResult)
	: ContentManager(InContentManager), UIManager(InUIManager), PackagePath(MoveTemp(InPackagePath)), bShowFeedback(bInShowFeedback),
	  ListResult(MoveTemp(InListResult))
{
	Life->Task = this;
}

FVornicAddEnterprisePackageToPortalTask::~FVornicAddEnterprisePackageToPortalTask()
{
	Life->Task = nullptr;
}

void FVornicAddEnterprisePackageToPortalTask::Finish(bool bSuccess, const FString& Title, const FString& Text)
{
	MessageTitle = Title;
	MessageText = Text;
	Complete(bSuccess, Text);
}

void FVornicAddEnterprisePackageToPortalTask::Initialize()
{
	using namespace VornicEnterprisePackageTasks;
	if (bShowFeedback)
	{
		if (UVornicUIManager* UI = UIManager.Get())
		{
			LoadingGuid = UI->ShowLoading(TEXT("LoadingEnterprisePackage"), false);
		}
	}
	if (FOnlineSubsystemVornicUtils::IsNetUrl(PackagePath))
	{
		const TSharedRef<FLife> Guard = Life;
		FVornicVRPackageManager::Get().RequestEnterprisePackageFromUrl(PackagePath,
			FOnVRPackageRequestUpdate::CreateLambda([Guard](TSharedPtr<FVRPackageCache> Cache, int32 Progress) {
				if (Guard->Task)
				{
					Guard->Task->OnEnterpriseVRPackageRequestUpdate(Cache, Progress);
				}
			}));
		return;
	}
	const TOptional<FVRPackageEnterpriseKey> Key = FVornicVRPackageManager::Get().GetEnterprisePackageKey(PackagePath);
	if (!Key.IsSet())
	{
		Finish(false, TEXT("Error"), KeyMissing);
		return;
	}
	DecryptEnterprisePackage(PackagePath, Key->Secret);
}

void FVornicAddEnterprisePackageToPortalTask::OnEnterpriseVRPackageRequestUpdate(TSharedPtr<FVRPackageCache> Cache, int Progress)
{
	using namespace VornicEnterprisePackageTasks;
	if (Progress != -1 || bIsComplete)
	{
		return;
	}
	if (!Cache.IsValid() || !Cache->MetaData.IsValid())
	{
		Finish(false, TEXT("Error"), DownloadFailed);
		return;
	}
	if (Cache->MetaData->GetType() != 1)
	{
		Finish(true, TEXT("PackageAlreadyExistsTitle"), TEXT("EnterprisePackageAlreadyAvailable"));
		return;
	}
	const TSharedPtr<FEnterpriseVRPackageMetaData> Enterprise = StaticCastSharedPtr<FEnterpriseVRPackageMetaData>(Cache->MetaData);
	if (!FVornicVRPackageManager::Get().GetEnterprisePackageKey(Enterprise->LocalPath).IsSet())
	{
		Finish(false, TEXT("Error"), KeyMissing);
		return;
	}
	DecryptEnterprisePackage(Enterprise->LocalPath, Enterprise->Key);
}

void FVornicAddEnterprisePackageToPortalTask::DecryptEnterprisePackage(FString InPackagePath, FString Key)
{
	const TSharedRef<FLife> Guard = Life;
	// The key stays in memory only; the outcome comes back to the game thread, where the task is
	// deleted, so a queue that shut down meanwhile finds it gone.
	AsyncTask(ENamedThreads::AnyBackgroundThreadNormalTask, [Guard, InPackagePath = MoveTemp(InPackagePath), Key = MoveTemp(Key)]() {
		FString InnerPath;
		const bool bOpened = FVornicVRPackageManager::Get().DecryptEnterprisePackage(InPackagePath, Key, InnerPath);
		AsyncTask(ENamedThreads::GameThread, [Guard, bOpened, InnerPath]() {
			if (FVornicAddEnterprisePackageToPortalTask* Task = Guard->Task)
			{
				if (bOpened)
				{
					Task->AddInnerPackage(InnerPath);
				}
				else
				{
					Task->Finish(false, TEXT("Error"), VornicEnterprisePackageTasks::DecryptFailed);
				}
			}
			else if (bOpened)
			{
				IFileManager::Get().Delete(*InnerPath, false, false, true);
			}
		});
	});
}

void FVornicAddEnterprisePackageToPortalTask::AddInnerPackage(const FString& InnerPath)
{
	UVornicContentManager* Content = ContentManager.Get();
	const FAddContentFromVRPackageResult Added =
		Content ? Content->AddContentFromVRPackage_Internal(InnerPath, FString(), false, nullptr, false)
				: FAddContentFromVRPackageResult(false, TEXT("Error"), TEXT("InvalidEnterpriseVRPackage"));
	IFileManager::Get().Delete(*InnerPath, false, false, true);
	if (Added.bSuccess)
	{
		Finish(true, FString(), FString());
	}
	else
	{
		Finish(false, Added.ErrorTitle, Added.ErrorMessage);
	}
}

void FVornicAddEnterprisePackageToPortalTask::Finalize()
{
	using namespace VornicEnterprisePackageTasks;
	if (bShowFeedback)
	{
		if (UVornicUIManager* UI = UIManager.Get())
		{
			UI->HideLoading(LoadingGuid);
			if (!MessageTitle.IsEmpty() && !MessageText.IsEmpty())
			{
				UI->ShowMessage(MessageTitle, MessageText, FMessageCallbacks(), true, TEXT("OK"), TEXT("Cancel"), 900);
			}
		}
	}
	if (!ListResult.IsValid())
	{
		return;
	}
	if (bWasSuccessful)
	{
		++ListResult->SucceededCount;
	}
	else if (MessageText.Equals(KeyMissing, ESearchCase::IgnoreCase))
	{
		++ListResult->KeyMissingCount;
	}
	else if (MessageText.Equals(DownloadFailed, ESearchCase::IgnoreCase))
	{
		++ListResult->DownloadFailedCount;
	}
	else if (MessageText.Equals(DecryptFailed, ESearchCase::IgnoreCase))
	{
		++ListResult->DecryptFailedCount;
	}
	else
	{
		++ListResult->OtherFailedCount;
	}
}

// ---- a list ----

FVornicAddEnterprisePackageListToPortalTask::FVornicAddEnterprisePackageListToPortalTask(UVornicContentManager* InContentManager,
	UVornicAsyncTaskManager* InAsyncTaskManager, FString InListPath, TSharedPtr<FEnterprisePackageListAddResult> InListResult)
	: ContentManager(InContentManager), AsyncTaskManager(InAsyncTaskManager), ListPath(MoveTemp(InListPath)), ListResult(MoveTemp(InListResult))
{
	Life->Task = this;
}

FVornicAddEnterprisePackageListToPortalTask::~FVornicAddEnterprisePackageListToPortalTask()
{
	Life->Task = nullptr;
}

void FVornicAddEnterprisePackageListToPortalTask::Initialize()
{
	if (FOnlineSubsystemVornicUtils::IsNetUrl(ListPath))
	{
		bRemoteList = true;
		const TSharedRef<FLife> Guard = Life;
		const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
		Request->OnProcessRequestComplete().BindLambda([Guard](FHttpRequestPtr InRequest, FHttpResponsePtr Response, bool bConnected) {
			if (Guard->Task)
			{
				Guard->Task->OnEnterprisePackageListRequestComplete(InRequest, Response, bConnected);
			}
		});
		Request->SetURL(ListPath);
		Request->SetVerb(TEXT("GET"));
		ListAnswer = FCappedResponseBody::Attach(*Request, MaxListBytes);
		if (!Request->ProcessRequest())
		{
			// A request that cannot start (an address of another scheme) still completes.
			UE_LOG(LogVornicEnterprise, Warning, TEXT("The enterprise package list %s cannot be requested"), *ListPath);
		}
		return;
	}
	FString Error;
	if (LoadCappedTextFile(ListPath, MaxListBytes.Get(), ListContent, Error))
	{
		Complete(true);
		return;
	}
	UE_LOG(LogVornicEnterprise, Warning, TEXT("The enterprise package list was not read: %s"), *FVornicRestManager::DescribeFailure(Error));
	if (ListResult.IsValid())
	{
		ListResult->bListFailed = true;
	}
	Complete(false, Error);
}

void FVornicAddEnterprisePackageListToPortalTask::OnEnterprisePackageListRequestComplete(FHttpRequestPtr /*Request*/, FHttpResponsePtr Response,
	bool bConnectedSuccessfully)
{
	if (bIsComplete)
	{
		return;
	}
	const int32 Code = Response.IsValid() ? Response->GetResponseCode() : 0;
	const TSharedPtr<FCappedResponseBody, ESPMode::ThreadSafe> Answer = MoveTemp(ListAnswer);
	// A list longer than MaxListBytes stopped arriving there and failed its request.
	if (bConnectedSuccessfully && Response.IsValid() && Code >= 200 && Code <= 206 && Answer.IsValid())
	{
		ListContent = Answer->GetText();
		Complete(true);
		return;
	}
	if (ListResult.IsValid())
	{
		ListResult->bListFailed = true;
	}
	Complete(false, FString::Printf(TEXT("HTTP %d"), Code));
}

void FVornicAddEnterprisePackageListToPortalTask::Finalize()
{
	UVornicAsyncTaskManager* Queue = AsyncTaskManager.Get();
	if (!bWasSuccessful || !Queue)
	{
		return;
	}
	TArray<TSharedPtr<FJsonValue>> Entries;
	if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(ListContent), Entries) || Entries.IsEmpty())
	{
		return;
	}
	for (const TSharedPtr<FJsonValue>& Entry : Entries)
	{
		// Only text entries name packages; numbers, objects and the like are skipped.
		FString Path;
		if (!Entry.IsValid() || Entry->Type != EJson::String || !Entry->TryGetString(Path))
		{
			continue;
		}
		// A list from the network names packages on the network only: not files of this machine.
		if (bRemoteList && !VornicEnterprisePackageTasks::IsHttpAddress(Path))
		{
			UE_LOG(LogVornicEnterprise, Warning, TEXT("A package of a downloaded list that is not an http(s) address is refused"));
			if (ListResult.IsValid())
			{
				++ListResult->OtherFailedCount;
			}
			continue;
		}
		Queue->InsertAsyncTaskInFront(new FVornicAddEnterprisePackageToPortalTask(ContentManager.Get(), nullptr, Path, false, ListResult));
	}
}

FString FVornicAddEnterprisePackageListToPortalTask::BuildBatchErrorMessage(const FEnterprisePackageListAddResult& Result)
{
	using VornicEnterprisePackageTasks::ViewerText;
	TArray<FString> Lines;
	if (Result.bListFailed)
	{
		Lines.Add(ViewerText(TEXT("InvalidEnterpriseVRPackageList")));
	}
	if (Result.KeyMissingCount > 0)
	{
		Lines.Add(ViewerText(TEXT("RetrieveEnterpriseKeyForPackageFailed")));
	}
	if (Result.DownloadFailedCount > 0)
	{
		Lines.Add(ViewerText(TEXT("DownloadEnterprisePackageFailed")));
	}
	if (Result.DecryptFailedCount > 0)
	{
		Lines.Add(ViewerText(TEXT("DecryptEnterprisePackageFailed")));
	}
	if (Result.OtherFailedCount > 0)
	{
		Lines.Add(ViewerText(TEXT("InvalidEnterpriseVRPackage")));
	}
	return FString::Join(Lines, TEXT("\n"));
}
