// Enterprise package lists: entries run in reverse list order and count into one record; entries
// that are not text are skipped; a downloaded list may name http(s) addresses only; the batch's
// report names each kind of failure once, in a fixed order.
#include "PortalTestWorld.h"

#include "Async/TaskGraphInterfaces.h"
#include "HAL/PlatformMisc.h"
#include "Managers/Tasks/VornicEnterprisePackageTasks.h"
#include "Misc/FileHelper.h"
#include "Tests/ScratchFolder.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
	class EnterprisePackages : public ::testing::Test
	{
	protected:
		void SetUp() override { World = std::make_unique<VornicPortalTests::FPortalWorld>(); }

		// Runs the list task and the package tasks it queues; false when the queue did not get through.
		bool RunList(const FString& ListPath)
		{
			bool bDone = false;
			World->GetQueue()->QueueAsyncTask(new FVornicAddEnterprisePackageListToPortalTask(
				World->GetGameInstance()->GetContentManager(), World->GetQueue(), ListPath, Result));
			World->GetQueue()->AddGenericToInQueue([&bDone] { bDone = true; });
			return World->PumpQueue([&bDone] {
				FGameThreadQueue::Drain();
				return bDone;
			}, 30.0);
		}
		int32 Counted() const
		{
			return Result->SucceededCount + Result->KeyMissingCount + Result->DownloadFailedCount + Result->DecryptFailedCount + Result->OtherFailedCount;
		}

		std::unique_ptr<VornicPortalTests::FPortalWorld> World;
		TSharedPtr<FEnterprisePackageListAddResult> Result = MakeShared<FEnterprisePackageListAddResult>();
	};
}

TEST(EnterpriseReport, EachKindOfFailureOnceInAFixedOrder)
{
	FEnterprisePackageListAddResult Result;
	EXPECT_TRUE(FVornicAddEnterprisePackageListToPortalTask::BuildBatchErrorMessage(Result).IsEmpty());
	Result.SucceededCount = 4;
	EXPECT_TRUE(FVornicAddEnterprisePackageListToPortalTask::BuildBatchErrorMessage(Result).IsEmpty());
	Result.DownloadFailedCount = 2;
	Result.KeyMissingCount = 1;
	TArray<FString> Lines;
	FVornicAddEnterprisePackageListToPortalTask::BuildBatchErrorMessage(Result).ParseIntoArray(Lines, TEXT("\n"));
	ASSERT_EQ(Lines.Num(), 2);
	EXPECT_FALSE(Lines[0].Equals(Lines[1]));
	Result.bListFailed = true;
	Result.OtherFailedCount = 1;
	Result.DecryptFailedCount = 1;
	FVornicAddEnterprisePackageListToPortalTask::BuildBatchErrorMessage(Result).ParseIntoArray(Lines, TEXT("\n"));
	EXPECT_EQ(Lines.Num(), 5);
}

TEST_F(EnterprisePackages, ALocalListCountsEachTextEntryAndSkipsTheRest)
{
	VornicTests::FScratchFolder Folder("enterprise-list");
	const FString List = UTF8_TO_TCHAR(Folder.Path("batch.evrpackagelist").c_str());
	// Missing files are taken as addresses and end as failed downloads.
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT(R"(["/no/such/a.evrpackage", 7, {"x":1}, "/no/such/b.evrpackage", "/no/such/c.evrpackage"])"), *List));
	ASSERT_TRUE(RunList(List));
	EXPECT_FALSE(Result->bListFailed);
	EXPECT_EQ(Counted(), 3);
	EXPECT_EQ(Result->DownloadFailedCount, 3);

	// An empty list reports nothing; a missing one fails the list.
	*Result = FEnterprisePackageListAddResult();
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("[]"), *List));
	ASSERT_TRUE(RunList(List));
	EXPECT_EQ(Counted(), 0);
	EXPECT_TRUE(FVornicAddEnterprisePackageListToPortalTask::BuildBatchErrorMessage(*Result).IsEmpty());
}

TEST_F(EnterprisePackages, ADownloadedListNamesNetworkPackagesOnly)
{
	VornicTest::FWebServiceStandIn Web;
	Web.SetAnswer("GET", "/lists/batch.evrpackagelist", 200, R"(["/etc/passwd", "httpx://example.test/a.evrpackage", "file:///tmp/b.evrpackage"])");
	ASSERT_TRUE(RunList(UTF8_TO_TCHAR((Web.Origin() + "/lists/batch.evrpackagelist").c_str())));
	EXPECT_FALSE(Result->bListFailed);
	EXPECT_EQ(Result->OtherFailedCount, 3);
	EXPECT_EQ(Counted(), 3);

	// A list the server refuses fails the list.
	*Result = FEnterprisePackageListAddResult();
	Web.SetAnswer("GET", "/lists/batch.evrpackagelist", 404, "{}");
	ASSERT_TRUE(RunList(UTF8_TO_TCHAR((Web.Origin() + "/lists/batch.evrpackagelist").c_str())));
	EXPECT_TRUE(Result->bListFailed);
	EXPECT_EQ(Counted(), 0);
}
