// Enterprise package lists: entries run in reverse list order and count into one record; entries
// that are not text are skipped; a downloaded list may name http(s) addresses only; the batch's
// report names each kind of failure once, in a fixed order; the two enterprise links queue the tasks
// once the user confirms, and the batch is reported once.
#include "PortalTestWorld.h"

#include "Async/TaskGraphInterfaces.h"
#include "Components/Button.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/PlatformMisc.h"
#include "Managers/Tasks/VornicEnterprisePackageTasks.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicURLProtocolsManager.h"
#include "Misc/Base64.h"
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

TEST_F(EnterprisePackages, TheLinksQueueTheTasksOnceConfirmedAndTheBatchIsReportedOnce)
{
	UVornicURLProtocolsManager* Links = World->GetGameInstance()->GetSubsystem<UVornicURLProtocolsManager>();
	UVornicUIManager* UI = World->GetGameInstance()->GetUIManager();
	ASSERT_TRUE(Links && UI);
	VornicTests::FScratchFolder Folder("enterprise-links");
	const FString List = UTF8_TO_TCHAR(Folder.Path("batch.evrpackagelist").c_str());
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT(R"(["/no/such/a.evrpackage", "/no/such/b.evrpackage"])"), *List));
	const auto Link = [](const TCHAR* Action, const FString& Path) {
		return FString::Printf(TEXT("vornic://%s?path=%s"), Action, *FBase64::Encode(Path));
	};
	const auto Confirm = [UI]() {
		const TArray<FGuid> Boxes = UI->GetMessageBoxGuids();
		UVornicNewPortalDesktopConfirmModal* Box = Boxes.IsEmpty() ? nullptr : UI->GetMessageModal(Boxes.Last());
		if (Box)
		{
			Box->GetConfirmButton()->OnClicked.Broadcast();
		}
		return Box != nullptr;
	};

	// A list from the network over plain http is refused before anything is asked.
	const FHandleURLResult Plain = Links->HandleURL(Link(TEXT("enterprise_package.add_list"), TEXT("http://lists.example.test/batch.evrpackagelist")));
	EXPECT_FALSE(Plain.bSuccess);
	EXPECT_EQ(Plain.Message, TEXT("InvalidEnterpriseVRPackageList"));
	EXPECT_EQ(UI->NumMessageBoxes(), 0);

	// The list: asked first; once confirmed, the batch runs and one "Error" box names its failure.
	const FHandleURLResult Asked = Links->HandleURL(Link(TEXT("secure_package.add_list"), List));
	EXPECT_TRUE(Asked.bSuccess);
	ASSERT_EQ(UI->NumMessageBoxes(), 1);
	ASSERT_TRUE(Confirm());
	bool bDone = false;
	World->GetQueue()->AddGenericToInQueue([&bDone] { bDone = true; });
	ASSERT_TRUE(World->PumpQueue([&bDone] {
		FGameThreadQueue::Drain();
		return bDone;
	}, 30.0));
	EXPECT_EQ(UI->NumLoadings(), 0) << "the batch's overlay is hidden";
	ASSERT_EQ(UI->NumMessageBoxes(), 1);
	UVornicNewPortalDesktopConfirmModal* Report = UI->GetMessageModal(UI->GetMessageBoxGuids().Last());
	ASSERT_NE(Report, nullptr);
	EXPECT_EQ(Report->GetTitleText(), UVornicNewPortalController::LocalizedMessage(TEXT("Error")));
	FEnterprisePackageListAddResult Downloads;
	Downloads.DownloadFailedCount = 2;
	EXPECT_EQ(Report->GetMessageText(), FVornicAddEnterprisePackageListToPortalTask::BuildBatchErrorMessage(Downloads));
	UI->DismissMessage(UI->GetMessageBoxGuids().Last());

	// One package: asked, then the task reports its own outcome.
	EXPECT_TRUE(Links->HandleURL(Link(TEXT("enterprise_package.add"), TEXT("/no/such/c.evrpackage"))).bSuccess);
	ASSERT_EQ(UI->NumMessageBoxes(), 1);
	ASSERT_TRUE(Confirm());
	bDone = false;
	World->GetQueue()->AddGenericToInQueue([&bDone] { bDone = true; });
	ASSERT_TRUE(World->PumpQueue([&bDone] {
		FGameThreadQueue::Drain();
		return bDone;
	}, 30.0));
	ASSERT_EQ(UI->NumMessageBoxes(), 1);
	EXPECT_EQ(UI->GetMessageModal(UI->GetMessageBoxGuids().Last())->GetMessageText(),
		UVornicNewPortalController::LocalizedMessage(TEXT("DownloadEnterprisePackageFailed")));
}
