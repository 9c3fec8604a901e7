// The portal tasks that put enterprise packages (a package whose inner package opens with a key the
// organisation hands out) into the library: one package from a local path or an address, or a list
// of them, whose outcomes are counted in one record and reported once for the batch.
#pragma once

#include "CoreMinimal.h"
#include "HttpFwd.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "Misc/Guid.h"
#include "Misc/LimitSetting.h"
#include "UObject/WeakObjectPtr.h"

class FCappedResponseBody;
class UVornicContentManager;
class UVornicUIManager;
struct FVRPackageCache;

// The outcomes of a batch, shared by the list task, its package tasks and the report.
struct VORNICRIZIZIRI_API FEnterprisePackageListAddResult
{
	int32 SucceededCount = 0;
	int32 KeyMissingCount = 0;
	int32 DownloadFailedCount = 0;
	int32 DecryptFailedCount = 0;
	int32 OtherFailedCount = 0;
	bool bListFailed = false;
};

class VORNICRIZIZIRI_API FVornicAddEnterprisePackageToPortalTask : public FVornicAsyncTask
{
public:
	FVornicAddEnterprisePackageToPortalTask(UVornicContentManager* InContentManager, UVornicUIManager* InUIManager, FString InPackagePath,
		bool bInShowFeedback, TSharedPtr<FEnterprisePackageListAddResult> InListResult);
	~FVornicAddEnterprisePackageToPortalTask() override;

	FString ToString() const override { return TEXT("FVornicAddEnterprisePackageToPortalTask"); }
	void Initialize() override;
	void Finalize() override;

	void OnEnterpriseVRPackageRequestUpdate(TSharedPtr<FVRPackageCache> Cache, int Progress);
	// Takes the inner package out on a background thread; the addition follows on the game thread.
	void DecryptEnterprisePackage(FString InPackagePath, FString Key);

	const FString& GetMessageTitle() const { return MessageTitle; }
	const FString& GetMessageText() const { return MessageText; }

private:
	struct FLife
	{
		FVornicAddEnterprisePackageToPortalTask* Task = nullptr;
	};
	void Finish(bool bSuccess, const FString& Title, const FString& Text);
	void AddInnerPackage(const FString& InnerPath);

	TWeakObjectPtr<UVornicContentManager> ContentManager;
	TWeakObjectPtr<UVornicUIManager> UIManager;
	FGuid LoadingGuid;
	FString PackagePath;
	bool bShowFeedback = false;
	FString MessageTitle;
	FString MessageText;
	TSharedPtr<FEnterprisePackageListAddResult> ListResult;
	TSharedRef<FLife> Life = MakeShared<FLife>();
};

class VORNICRIZIZIRI_API FVornicAddEnterprisePackageListToPortalTask : public FVornicAsyncTask
{
public:
	FVornicAddEnterprisePackageListToPortalTask(UVornicContentManager* InContentManager, UVornicAsyncTaskManager* InAsyncTaskManager, FString InListPath,
		TSharedPtr<FEnterprisePackageListAddResult> InListResult);
	~FVornicAddEnterprisePackageListToPortalTask() override;

	FString ToString() const override { return FString::Printf(TEXT("FVornicAddEnterprisePackageListToPortalTask: %s"), *ListPath); }
	void Initialize() override;
	// Queues one package task per entry, in front of the queue (so they run in reverse list order,
	// before the batch's report).
	void Finalize() override;
	void OnEnterprisePackageListRequestComplete(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnectedSuccessfully);

	// The failure kinds of the batch, one line each; empty when nothing failed.
	static FString BuildBatchErrorMessage(const FEnterprisePackageListAddResult& Result);

	// Lists larger than this are not read, from a file or the network (Engine.ini [VornicPackages]
	// MaxEnterpriseListBytes, 1 MiB).
	static const TLimitSetting<int64> MaxListBytes;

private:
	struct FLife
	{
		FVornicAddEnterprisePackageListToPortalTask* Task = nullptr;
	};

	TWeakObjectPtr<UVornicContentManager> ContentManager;
	TWeakObjectPtr<UVornicAsyncTaskManager> AsyncTaskManager;
	FString ListPath;
	FString ListContent;
	// A list from the network, kept up to MaxListBytes as it arrives.
	TSharedPtr<FCappedResponseBody, ESPMode::ThreadSafe> ListAnswer;
	TSharedPtr<FEnterprisePackageListAddResult> ListResult;
	// The list came from the network: its entries must be http(s) addresses.
	bool bRemoteList = false;
	TSharedRef<FLife> Life = MakeShared<FLife>();
};
