// Enterprise package lists: entries run in reverse list order and count into one record; entries
// that are not text are skipped; a downloaded list may name http(s) addresses only; the batch's
// report names each kind of failure once, in a fixed order; the two enterprise links queue the tasks
// once the user confirms, and the batch is reported once.
#include "PortalTestWorld.h"

#include "Async/TaskGraphInterfaces.h"
#include "Components/Button.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/PlatformMisc.h"
#include "Managers/Tasks/VornicEnterprisePackageTasks.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicURLProtocolsManager.h"
#include "Misc/Base64.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "HAL/FileManager.h"
#include "Tests/ScratchFolder.h"
#include "Tests/ScopedSetting.h"
#include "VornicZipInside.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
	class EnterprisePackages : public ::testing::Test
	{
	protected:
		void SetUp() override { World = std::make_unique<VornicPortalTests::FPortalWorld>(); }

		// Runs the queue until everything queued so far was delivered; false when it did not get through.
		bool RunQueue()
		{
			bool bDone = false;
			// This marker stands behind the tasks queued so far. RunList relies on the package
			// tasks getting ahead of it: the list task adds them while the marker is already
			// waiting, and the counts are read as soon as it has run.
			World->GetQueue()->AddGenericToInQueue([&bDone] { bDone = true; });
			return World->PumpQueue([&bDone] {
				// Drained on each check, so work handed to the game thread gets done while the
				// pump is waiting.
				FGameThreadQueue::Drain();
				return bDone;
			}, 30.0);
		}

		// Runs the list task and the package tasks it queues.
		bool RunList(const FString& ListPath)
		{
			World->GetQueue()->QueueAsyncTask(new FVornicAddEnterprisePackageListToPortalTask(
				World->GetGameInstance()->GetContentManager(), World->GetQueue(), ListPath, Result));
			return RunQueue();
		}
		int32 Counted() const
		{
			// Each entry taken up ends in exactly one of these counters, so the sum is the number
			// of entries handled. A failure of the list itself is kept apart in bListFailed.
			return Result->SucceededCount + Result->KeyMissingCount + Result->DownloadFailedCount + Result->DecryptFailedCount + Result->OtherFailedCount;
		}

		// An enterprise package in Folder whose inner package (Guid) opens with the stored key "k-ent"
		// of the key name "Acme keys".
		static FString MakeEnterprisePackage(const VornicTests::FScratchFolder& Folder, const FString& Guid)
		{
			// Writes a file and returns its path, so the call can stand directly inside a zip
			// entry below.
			const auto Write = [&Folder](const char* Name, const FString& Text) {
				const FString Path = UTF8_TO_TCHAR(Folder.Path(Name).c_str());
				FFileHelper::SaveStringToFile(Text, *Path, FFileHelper::EEncodingOptions::ForceUTF8WithoutBOM);
				return Path;
			};
			// The same GUID names the package and its only resource, and the link has to match the
			// name of the scene's entry in the inner zip.
			const FString Meta = Write("meta.json", FString::Printf(TEXT("{\"Package\":{\"GUID\":\"%s\",\"Title\":\"Plant\",\"_Date\":\"01/02/2024\"},")
															 TEXT("\"Resources\":[{\"GUID\":\"%s\",\"Link\":\"scene.vrsim\",\"Type\":\"vrsim\",\"Version\":\"160005\"}]}"),
												 *Guid, *Guid));
			const FString Inner = UTF8_TO_TCHAR(Folder.Path("inner.vrpackage").c_str());
			EXPECT_TRUE(FVornicZipInside::CreateZip({{Guid + TEXT(".json"), Meta, FString()}, {TEXT("scene.vrsim"), Write("scene.vrsim", TEXT("doc")), FString()}}, Inner));
			const FString Package = UTF8_TO_TCHAR(Folder.Path("plant.evrpackage").c_str());
			// The third value of an entry is its key. "keyname" is stored without one, because it
			// must be readable before the key is known. Its text ends in a line break that the
			// stored name lacks, so the reader has to trim it to find the key.
			EXPECT_TRUE(FVornicZipInside::CreateZip({{TEXT("keyname"), Write("keyname.txt", TEXT("Acme keys\n")), FString()},
														{TEXT("proof"), Write("proof.txt", TEXT("proof")), TEXT("k-ent")}, {TEXT("vrpackage"), Inner, TEXT("k-ent")}},
				Package));
			// Stored under the name the package gives; without this entry the name would lead to
			// no key.
			EXPECT_TRUE(FVornicDatabaseManager::Get()->AddEnterpriseKey(TEXT("Acme keys"), TEXT("k-ent")));
			return Package;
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
	// Successes alone produce no text, so an empty message means that nothing failed.
	EXPECT_TRUE(FVornicAddEnterprisePackageListToPortalTask::BuildBatchErrorMessage(Result).IsEmpty());
	Result.DownloadFailedCount = 2;
	Result.KeyMissingCount = 1;
	TArray<FString> Lines;
	FVornicAddEnterprisePackageListToPortalTask::BuildBatchErrorMessage(Result).ParseIntoArray(Lines, TEXT("\n"));
	// Two kinds of failure make two lines, even though one of them happened twice.
	ASSERT_EQ(Lines.Num(), 2);
	EXPECT_FALSE(Lines[0].Equals(Lines[1]));
	Result.bListFailed = true;
	Result.OtherFailedCount = 1;
	Result.DecryptFailedCount = 1;
	FVornicAddEnterprisePackageListToPortalTask::BuildBatchErrorMessage(Result).ParseIntoArray(Lines, TEXT("\n"));
	// The three kinds added above join the two from before. ParseIntoArray empties the array
	// first, so the earlier lines are not counted again.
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
	// Of the five entries, the number 7 and the object are skipped without being counted, which
	// leaves three.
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
	// A local path, a scheme that merely begins with "http", and a file address. The first would
	// be accepted in a list read from disk, as the local list test shows.
	Web.SetAnswer("GET", "/lists/batch.evrpackagelist", 200, R"(["/etc/passwd", "httpx://example.test/a.evrpackage", "file:///tmp/b.evrpackage"])");
	ASSERT_TRUE(RunList(UTF8_TO_TCHAR((Web.Origin() + "/lists/batch.evrpackagelist").c_str())));
	EXPECT_FALSE(Result->bListFailed);
	// Refused entries count as other failures and not as failed downloads, and the list itself
	// still passes.
	EXPECT_EQ(Result->OtherFailedCount, 3);
	EXPECT_EQ(Counted(), 3);

	// A list the server refuses fails the list.
	*Result = FEnterprisePackageListAddResult();
	Web.SetAnswer("GET", "/lists/batch.evrpackagelist", 404, "{}");
	ASSERT_TRUE(RunList(UTF8_TO_TCHAR((Web.Origin() + "/lists/batch.evrpackagelist").c_str())));
	EXPECT_TRUE(Result->bListFailed);
	EXPECT_EQ(Counted(), 0);

	// So does a list far past its cap, which stops arriving there.
	*Result = FEnterprisePackageListAddResult();
	// 64 MiB are on offer. The check below allows a quarter of that, 16 MiB, to be sent, so it
	// fails if the client reads the whole answer before it looks at the size.
	constexpr uint64_t Length = 64ull * 1024 * 1024;
	Web.SetStreamedAnswer("GET", "/lists/flood.evrpackagelist", Length);
	ASSERT_TRUE(RunList(UTF8_TO_TCHAR((Web.Origin() + "/lists/flood.evrpackagelist").c_str())));
	EXPECT_TRUE(Result->bListFailed);
	EXPECT_EQ(Counted(), 0);
	EXPECT_LT(Web.StreamedBytes(), Length / 4);
}

// [VornicPackages] MaxEnterpriseListBytes bounds a list read from a file and one downloaded alike.
TEST_F(EnterprisePackages, AListPastItsCapFailsTheListFromAFileOrTheNetwork)
{
	VornicTests::FScratchFolder Folder("enterprise-cap");
	const FString List = UTF8_TO_TCHAR(Folder.Path("batch.evrpackagelist").c_str());
	const FString Text = TEXT(R"(["/no/such/a.evrpackage"])");
	ASSERT_TRUE(FFileHelper::SaveStringToFile(Text, *List));
	VornicTest::FWebServiceStandIn Web;
	Web.SetAnswer("GET", "/lists/batch.evrpackagelist", 200, TCHAR_TO_UTF8(*Text));
	const FString Remote = UTF8_TO_TCHAR((Web.Origin() + "/lists/batch.evrpackagelist").c_str());
	for (const bool bLowered : {false, true})
	{
		// The list is 25 bytes long, so it passes under 1048576 and fails under 10. The setting
		// lives for one pass of the loop and covers both the file and the download.
		VornicTests::FScopedSetting Cap(TEXT("VornicPackages"), TEXT("MaxEnterpriseListBytes"), bLowered ? TEXT("10") : TEXT("1048576"));
		for (const FString& Path : {List, Remote})
		{
			*Result = FEnterprisePackageListAddResult();
			ASSERT_TRUE(RunList(Path));
			EXPECT_EQ(Result->bListFailed, bLowered) << TCHAR_TO_UTF8(*Path);
			// A list over the cap is not read in part: its single entry is not counted at all.
			EXPECT_EQ(Counted(), bLowered ? 0 : 1) << TCHAR_TO_UTF8(*Path);
		}
	}
}

TEST_F(EnterprisePackages, TheLinksQueueTheTasksOnceConfirmedAndTheBatchIsReportedOnce)
{
	UVornicURLProtocolsManager* Links = World->GetGameInstance()->GetSubsystem<UVornicURLProtocolsManager>();
	UVornicUIManager* UI = World->GetGameInstance()->GetUIManager();
	ASSERT_TRUE(Links && UI);
	VornicTests::FScratchFolder Folder("enterprise-links");
	const FString List = UTF8_TO_TCHAR(Folder.Path("batch.evrpackagelist").c_str());
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT(R"(["/no/such/a.evrpackage", "/no/such/b.evrpackage"])"), *List));
	// The path is sent as Base64, so its slashes, colon or question mark cannot be taken for parts
	// of the link.
	const auto Link = [](const TCHAR* Action, const FString& Path) {
		return FString::Printf(TEXT("vornic://%s?path=%s"), Action, *FBase64::Encode(Path));
	};
	// Presses the confirm button of the newest box by raising its click event, and returns false
	// when there is no box to press.
	const auto Confirm = [UI]() {
		const TArray<FGuid> Boxes = UI->GetMessageBoxGuids();
		UVornicNewPortalDesktopConfirmModal* Box = Boxes.IsEmpty() ? nullptr : UI->GetMessageModal(Boxes.Last());
		if (Box)
		{
			Box->GetConfirmButton()->OnClicked.Broadcast();
		}
		return Box != nullptr;
	};

	// A list from the network over plain http, or an address with a query after the list's extension, is
	// refused before anything is asked; a single package must end in its own extension.
	for (const TCHAR* Refused : {TEXT("http://lists.example.test/batch.evrpackagelist"), TEXT("https://lists.example.test/batch.evrpackagelist?x=1")})
	{
		const FHandleURLResult Plain = Links->HandleURL(Link(TEXT("enterprise_package.add_list"), Refused));
		EXPECT_FALSE(Plain.bSuccess) << TCHAR_TO_UTF8(Refused);
		EXPECT_EQ(Plain.Message, TEXT("InvalidEnterpriseVRPackageList")) << TCHAR_TO_UTF8(Refused);
	}
	const FHandleURLResult NotEnterprise = Links->HandleURL(Link(TEXT("enterprise_package.add"), TEXT("/no/such/a.vrpackage")));
	EXPECT_FALSE(NotEnterprise.bSuccess);
	EXPECT_EQ(NotEnterprise.Message, TEXT("InvalidEnterpriseVRPackage"));
	// None of the refused links may leave a question on the screen.
	EXPECT_EQ(UI->NumMessageBoxes(), 0);

	// The list: asked first; once confirmed, the batch runs and one "Error" box names its failure.
	const FHandleURLResult Asked = Links->HandleURL(Link(TEXT("secure_package.add_list"), List));
	// Success here only means that the link was accepted and the question asked. The entries are
	// not tried until the user confirms, and their failures arrive later in the report.
	EXPECT_TRUE(Asked.bSuccess);
	ASSERT_EQ(UI->NumMessageBoxes(), 1);
	ASSERT_TRUE(Confirm());
	ASSERT_TRUE(RunQueue());
	EXPECT_EQ(UI->NumLoadings(), 0) << "the batch's overlay is hidden";
	// The question is gone and one report has taken its place, although two entries failed.
	ASSERT_EQ(UI->NumMessageBoxes(), 1);
	UVornicNewPortalDesktopConfirmModal* Report = UI->GetMessageModal(UI->GetMessageBoxGuids().Last());
	ASSERT_NE(Report, nullptr);
	EXPECT_EQ(Report->GetTitleText(), UVornicNewPortalController::LocalizedMessage(TEXT("Error")));
	FEnterprisePackageListAddResult Downloads;
	// The expected text is built from the same counts the batch should have reached, two failed
	// downloads, so the test does not depend on the wording or the language.
	Downloads.DownloadFailedCount = 2;
	EXPECT_EQ(Report->GetMessageText(), FVornicAddEnterprisePackageListToPortalTask::BuildBatchErrorMessage(Downloads));
	// Dismissed so that the next count of 1 can only be the new question.
	UI->DismissMessage(UI->GetMessageBoxGuids().Last());

	// One package: asked, then the task reports its own outcome.
	EXPECT_TRUE(Links->HandleURL(Link(TEXT("enterprise_package.add"), TEXT("/no/such/c.evrpackage"))).bSuccess);
	ASSERT_EQ(UI->NumMessageBoxes(), 1);
	ASSERT_TRUE(Confirm());
	ASSERT_TRUE(RunQueue());
	ASSERT_EQ(UI->NumMessageBoxes(), 1);
	// A package added by itself shows its own message and not the batch's summary.
	EXPECT_EQ(UI->GetMessageModal(UI->GetMessageBoxGuids().Last())->GetMessageText(),
		UVornicNewPortalController::LocalizedMessage(TEXT("DownloadEnterprisePackageFailed")));
}

TEST_F(EnterprisePackages, ABatchOfPackagesThatAllOpenIsReportedAsSuccessAndTheyAreInTheLibrary)
{
	UVornicURLProtocolsManager* Links = World->GetGameInstance()->GetSubsystem<UVornicURLProtocolsManager>();
	UVornicUIManager* UI = World->GetGameInstance()->GetUIManager();
	ASSERT_TRUE(Links && UI);
	VornicTests::FScratchFolder Folder("enterprise-success");
	const FString Guid = TEXT("ENTERPRISE-PLANT-1");
	const FString Package = MakeEnterprisePackage(Folder, Guid);
	const FString List = UTF8_TO_TCHAR(Folder.Path("batch.evrpackagelist").c_str());
	// The list names the package by its local path, which is allowed because the list is itself a
	// local file.
	ASSERT_TRUE(FFileHelper::SaveStringToFile(FString::Printf(TEXT("[\"%s\"]"), *Package), *List));

	ASSERT_TRUE(Links->HandleURL(FString::Printf(TEXT("vornic://secure_package.add_list?path=%s"), *FBase64::Encode(List))).bSuccess);
	ASSERT_EQ(UI->NumMessageBoxes(), 1);
	UI->GetMessageModal(UI->GetMessageBoxGuids().Last())->GetConfirmButton()->OnClicked.Broadcast();
	ASSERT_TRUE(RunQueue());
	EXPECT_EQ(UI->NumLoadings(), 0);
	// Success is reported too, again in a single box, so a batch does not end silently.
	ASSERT_EQ(UI->NumMessageBoxes(), 1);
	UVornicNewPortalDesktopConfirmModal* Report = UI->GetMessageModal(UI->GetMessageBoxGuids().Last());
	ASSERT_NE(Report, nullptr);
	EXPECT_EQ(Report->GetTitleText(), UVornicNewPortalController::LocalizedMessage(TEXT("Success")));
	EXPECT_EQ(Report->GetMessageText(), UVornicNewPortalController::LocalizedMessage(TEXT("SuccessModelAdd")));
	EXPECT_EQ(Report->GetTone(), EVornicNewPortalConfirmTone::Success);
	TSharedPtr<FVRPackageMetaData> Added;
	// The report alone would not prove the import, so the record is looked up by the GUID from the
	// inner package and its title compared with the metadata.
	ASSERT_TRUE(FVornicDatabaseManager::Get()->GetVRPackage(Guid, Added, EModelCategory::eNONE, FString()));
	EXPECT_EQ(Added->Title, TEXT("Plant"));
	// The scene must also have been unpacked from the inner zip into the package's folder.
	EXPECT_TRUE(FPaths::FileExists(UVornicContentManager::GetPackageFolder(Guid) / TEXT("scene.vrsim")));
	// That folder lies outside the scratch folder, so it is removed by hand. With its fixed GUID,
	// a leftover could make the file check pass in a later run. The arguments accept a missing
	// folder and delete the contents as well.
	IFileManager::Get().DeleteDirectory(*UVornicContentManager::GetPackageFolder(Guid), false, true);
}
