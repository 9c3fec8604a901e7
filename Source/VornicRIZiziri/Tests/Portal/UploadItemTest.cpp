// The upload of a library item against the web service's stand-in, which also plays the object
// store: the thumbnail, then the archive (metadata file first, written in this user's 0700
// temporary folder), then the content record, then the row marked as cloud content; a lesson is not
// uploaded; a catalog sends its own new packages after it; the library sends a local catalog above a
// package before it; an archive beyond 2 GiB keeps its size in the upload record.
#include "PortalTestWorld.h"

#include "Async/TaskGraphInterfaces.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformMisc.h"
#include "Managers/Tasks/VornicUploadItemTask.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/FileHelper.h"
#include "Package/VRPackageMetaData.h"
#include "Package/VornicTransferCommands.h"
#include "Rest/VornicRestAPI.h"
#include "Tests/ScratchFolder.h"
#include "VornicAWS_S3Client.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
	// Runs real upload tasks on the portal's queue and judges them by the requests that a local
	// web service recorded, the rows left in the database and the overlays on screen. SetUp points
	// both the REST client and the S3 client at that service, and TearDown undoes this. A test
	// seeds a package or catalog, runs the task to its end through Run, which reports the outcome
	// as a word, and then compares request positions from IndexOf to prove the order of the steps.
	// The database manager and both clients are reached through global getters, so settings
	// changed on them outlast a test unless they are put back.
	class UploadItem : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The host is set before the world is built, so that whatever reads the variable
			// during construction already sees the local service.
			FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), UTF8_TO_TCHAR(Web.Origin().c_str()));
			World = std::make_unique<VornicPortalTests::FPortalWorld>();
			FVornicRestAPI::Get().SetAccessToken(TEXT("session-token"));
			// Kept so that TearDown can put the endpoint back on the shared S3 client.
			SavedStore = FVornicAWS_S3Client::Get()->GetEndpoint();
			FVornicAWS_S3Client::Get()->SetEndpoint(UTF8_TO_TCHAR(Web.Origin().c_str()));
			// The bucket and path in this answer shape the targets that the tests look for: "bk"
			// and "users/u1" give "/bk/users/u1/vrpackage/...".
			Web.SetAnswer("POST", "/content/upload/download", 200,
				R"({"status":true,"aws_access_key_id":"AK","aws_secret_access_key":"SK","region":"eu","bucket_name":"bk","uploading_downloading_path":"users/u1","filename":"x"})");
			Database = FVornicDatabaseManager::Get();
			// A fatal failure here skips the test body, but TearDown still runs.
			ASSERT_TRUE(Database->IsDBInitialized());
			Data = FVornicVRPackageManager::Get().GetDataDirectory();
		}
		void TearDown() override
		{
			FVornicAWS_S3Client::Get()->SetEndpoint(SavedStore);
			FVornicRestAPI::Get().SetAccessToken(FString());
			// The world goes while the web service is still up and before the host variable is
			// blanked.
			World.reset();
			FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), TEXT(""));
		}

		// A package of the library with its thumbnail and its unpacked folder.
		TSharedPtr<FVRPackageMetaData> MakePackage(const TCHAR* Guid)
		{
			TSharedPtr<FVRPackageMetaData> Item = MakeShared<FVRPackageMetaData>();
			Item->Guid = Guid;
			Item->Title = TEXT("Pump");
			Item->ImageID = FString(Guid) + TEXT("-img");
			Item->ModelType = static_cast<int32>(EVRModelTypes::e_Package);
			// Saved but not marked as cloud content, which is the state from which the uploads
			// start.
			Item->Status = static_cast<int32>(EModelStatus::eSAVED);
			Item->Category = EModelCategory::eUSER;
			// The checks in this helper are EXPECT because ASSERT returns without a value and
			// cannot be used in a function that returns one.
			EXPECT_TRUE(Database->AddVRItem(Item, false));
			const FString Thumb = Data / TEXT("Thumbs") / (Item->ImageID + TEXT(".jpg"));
			EXPECT_TRUE(FFileHelper::SaveStringToFile(TEXT("jpeg bytes"), *Thumb));
			Database->AddThumb(Thumb, TEXT("https://cdn.example/") + Item->ImageID + TEXT(".jpg"), 10);
			const FString Folder = Data / TEXT("Packages") / Guid;
			// "a-scene.vrsim" sorts before names such as "pkg-up-1.json", so an archive filled in
			// plain name order would not start with the metadata file.
			EXPECT_TRUE(FFileHelper::SaveStringToFile(TEXT("scene"), *(Folder / TEXT("a-scene.vrsim"))));
			EXPECT_TRUE(FFileHelper::SaveStringToFile(TEXT("{\"Title\":\"Pump\"}"), *(Folder / (FString(Guid) + TEXT(".json")))));
			return Item;
		}
		std::string Run(FVornicAsyncTask* Task)
		{
			bool bSucceeded = false;
			bool bEnded = false;
			// The follow-up task tells success from failure: it runs only when the upload
			// succeeded, while the final task runs either way. A refused record therefore sets
			// bEnded alone and gives "failed". Both are attached before the task is queued, so
			// neither can be missed.
			Task->NextTasks.Add(new FVornicTaskCallable([&bSucceeded] { bSucceeded = true; }));
			Task->FinalTask = new FVornicTaskCallable([&bEnded] { bEnded = true; });
			World->GetQueue()->QueueAsyncTask(Task);
			// The condition also drains the game-thread queue each time it is asked, so work
			// posted there goes on while the test waits on that same thread.
			if (!World->PumpQueue([&bEnded] {
					FGameThreadQueue::Drain();
					return bEnded;
				}, 30.0))
			{
				return "stuck";
			}
			return bSucceeded ? "succeeded" : "failed";
		}
		// The index of the first request whose "METHOD target" contains Needle; -1 when none.
		int32 IndexOf(const std::string& Needle) const
		{
			const std::vector<VornicTest::FWebServiceRequest> Requests = Web.Requests();
			for (size_t I = 0; I < Requests.size(); ++I)
			{
				// A plain substring search, so a needle without a method, such as "/thumbnail/",
				// matches any request that has it in its target.
				if ((Requests[I].Method + " " + Requests[I].Target).find(Needle) != std::string::npos)
				{
					return static_cast<int32>(I);
				}
			}
			return -1;
		}

		// Declared before the world, so it is constructed first and destroyed last.
		VornicTest::FWebServiceStandIn Web;
		std::unique_ptr<VornicPortalTests::FPortalWorld> World;
		FVornicDatabaseManager* Database = nullptr;
		FString Data;
		FString SavedStore;
	};
}

TEST_F(UploadItem, APackageGoesUpThumbnailArchiveRecordThenItsRowIsMarked)
{
	UVornicUIManager* UI = World->GetGameInstance()->GetUIManager();
	const TSharedPtr<FVRPackageMetaData> Item = MakePackage(TEXT("pkg-up-1"));
	// A temporary folder that others came to read is made private again before the archive is written.
	ASSERT_EQ(::chmod(TCHAR_TO_UTF8(*FVornicVRPackageManager::Get().GetTempPackagesDir()), 0755), 0);
	EXPECT_EQ(Run(new FVornicUploadItemTask(World->GetGameInstance()->GetContentManager(), Item, UI, World->Get().GetWorld(), true, true)), "succeeded");

	const int32 Thumbnail = IndexOf("PUT /bk/users/u1/thumbnail/pkg-up-1-img.jpg");
	const int32 Archive = IndexOf("PUT /bk/users/u1/vrpackage/pkg-up-1.vrpackage");
	const int32 Record = IndexOf("POST /content/create");
	// The three checks lean on one another: a missing request has index -1, so Thumbnail >= 0,
	// Archive > Thumbnail and Record > Archive together prove that all three were sent, in this
	// order.
	EXPECT_GE(Thumbnail, 0);

	EXPECT_GT(Archive, Thumbnail);
	EXPECT_GT(Record, Archive);

	// The archive leads with the metadata file and lives in a folder of this user's only.
	const FString ArchivePath = FVornicUploadItemTask::ArchivePath(FVornicVRPackageManager::Get().GetTempPackagesDir(), TEXT("pkg-up-1"));
	TArray<uint8> Zip;
	ASSERT_TRUE(FFileHelper::LoadFileToArray(Zip, *ArchivePath));
	// Makes the reads at offsets 26 and 27 valid; the second size check does the same for the name
	// itself.
	ASSERT_GT(Zip.Num(), 30);
	// A zip entry's local header has 30 fixed bytes, with the name's length at offset 26, low byte
	// first, and the name right behind the header. "pkg-up-1.json" has 13 characters, so the bytes
	// are 13 and 0.
	const int32 NameLength = Zip[26] | (Zip[27] << 8);
	ASSERT_GT(Zip.Num(), 30 + NameLength);
	const std::string FirstName(reinterpret_cast<const char*>(Zip.GetData() + 30), NameLength);
	EXPECT_EQ(FirstName, "pkg-up-1.json");
	struct stat Folder;
	ASSERT_EQ(::stat(TCHAR_TO_UTF8(*FVornicVRPackageManager::Get().GetTempPackagesDir()), &Folder), 0);
	// The mask drops the file type bits of st_mode and leaves the permissions, which went from
	// 0755 to 0700.
	EXPECT_EQ(Folder.st_mode & 0777, 0700u);

	TSharedPtr<FVRPackageMetaData> Row;
	// Read back from the database, so the check covers what was stored and not just the object
	// handed to the task.
	ASSERT_TRUE(Database->GetVRPackage(TEXT("pkg-up-1"), Row, EModelCategory::eNONE, FString()));
	EXPECT_EQ(Row->Status, 3);
	EXPECT_EQ(Row->Category, EModelCategory::eUSER);
	ASSERT_EQ(UI->NumMessageBoxes(), 1);
	EXPECT_EQ(UI->GetMessageModal(UI->GetMessageBoxGuids()[0])->GetTitleText(), UVornicNewPortalController::LocalizedMessage(TEXT("SuccessModelAdd")));
	EXPECT_EQ(UI->NumLoadings(), 0);
}

TEST_F(UploadItem, ARefusedRecordLeavesTheRowAsItWasAndALessonIsNotUploaded)
{
	UVornicUIManager* UI = World->GetGameInstance()->GetUIManager();
	// The refusal is in the body: the HTTP status is still 200, so a task that looked at the
	// status code alone would take this for success.
	Web.SetAnswer("POST", "/content/create", 200, R"({"status":false,"status_code":"E_CREATE"})");
	const TSharedPtr<FVRPackageMetaData> Item = MakePackage(TEXT("pkg-up-2"));
	EXPECT_EQ(Run(new FVornicUploadItemTask(nullptr, Item, UI, World->Get().GetWorld(), false, true)), "failed");
	TSharedPtr<FVRPackageMetaData> Row;
	ASSERT_TRUE(Database->GetVRPackage(TEXT("pkg-up-2"), Row, EModelCategory::eNONE, FString()));
	EXPECT_EQ(Row->Status, static_cast<int32>(EModelStatus::eSAVED));
	ASSERT_EQ(UI->NumMessageBoxes(), 1);
	EXPECT_EQ(UI->GetMessageModal(UI->GetMessageBoxGuids()[0])->GetTitleText(), UVornicNewPortalController::LocalizedMessage(TEXT("AddingModelFailed")));

	// Clears the first half's message and requests, so that the counts below speak of the lesson
	// alone.
	UI->ClearOverlay();
	Web.ClearRequests();
	TSharedPtr<FVRPackageMetaData> Lesson = MakeShared<FVRPackageMetaData>();
	Lesson->Guid = TEXT("lesson-1");
	Lesson->ModelType = static_cast<int32>(EVRModelTypes::e_LESSON);
	// A lesson ends as failed without a message and before any request, even the one that asks for
	// the upload's storage details.
	EXPECT_EQ(Run(new FVornicUploadItemTask(nullptr, Lesson, UI, World->Get().GetWorld(), true, true)), "failed");
	EXPECT_EQ(UI->NumMessageBoxes(), 0);
	EXPECT_TRUE(Web.Requests().empty());
}

TEST_F(UploadItem, APackageWithoutAThumbnailGoesUpWithoutOne)
{
	const TSharedPtr<FVRPackageMetaData> Item = MakePackage(TEXT("pkg-up-3"));
	// Changed only in the object, after its row and thumbnail were stored, so the task looks for
	// an image that the database does not have.
	Item->ImageID = TEXT("no-such-thumb");
	EXPECT_EQ(Run(new FVornicUploadItemTask(nullptr, Item, World->GetGameInstance()->GetUIManager(), World->Get().GetWorld(), false, true)), "succeeded");
	EXPECT_EQ(IndexOf("/thumbnail/"), -1);
	EXPECT_GE(IndexOf("PUT /bk/users/u1/vrpackage/pkg-up-3.vrpackage"), 0);
	EXPECT_GE(IndexOf("POST /content/create"), 0);
}

TEST_F(UploadItem, ARowThatCannotBeWrittenLeavesTheRecordOutOfTheCloud)
{
	const TSharedPtr<FVRPackageMetaData> Item = MakePackage(TEXT("pkg-up-4"));
	// The trigger makes SQLite abort each insert into the content table. It comes after
	// MakePackage, whose own insert has to succeed.
	ASSERT_TRUE(Database->Execute(TEXT("CREATE TEMP TRIGGER refuse_rows BEFORE INSERT ON content BEGIN SELECT RAISE(ABORT, 'refused'); END")));
	// The outcome is kept first, so that the trigger is dropped before anything is judged and
	// later inserts work again.
	const std::string Outcome = Run(new FVornicUploadItemTask(nullptr, Item, World->GetGameInstance()->GetUIManager(), World->Get().GetWorld(), false, true));
	ASSERT_TRUE(Database->Execute(TEXT("DROP TRIGGER refuse_rows")));
	EXPECT_EQ(Outcome, "failed");
	// The object in memory must not claim to be in the cloud when its row could not be written.
	EXPECT_EQ(Item->Status, static_cast<int32>(EModelStatus::eSAVED));
}

TEST_F(UploadItem, ACatalogInTheCloudSendsOnlyItsOwnNewPackagesInTitleOrderAndAFailureStopsTheRest)
{
	UVornicUIManager* UI = World->GetGameInstance()->GetUIManager();
	TSharedPtr<FVRPackageMetaData> Catalog = MakeShared<FVRPackageMetaData>();
	Catalog->Guid = TEXT("cat-up-1");
	Catalog->Title = TEXT("Plant");
	Catalog->ModelType = static_cast<int32>(EVRModelTypes::e_Catalog);
	Catalog->Status = static_cast<int32>(EModelStatus::eSAVED) | static_cast<int32>(EModelStatus::eCLOUD);
	Catalog->Category = EModelCategory::eUSER;
	ASSERT_TRUE(Database->AddVRItem(Catalog, false));
	struct FMember
	{
		const TCHAR* Guid;
		const TCHAR* Title;
		EModelCategory Category;
		bool bInCloud;
	};
	// The order of the entries and the letter case both matter. "Beta" is listed first, and a
	// comparison by character code would also put it before "alpha" (66 against 97), so only a
	// title order that ignores case sends alpha first.
	const FMember Members[] = {
		{TEXT("pkg-cat-b"), TEXT("Beta"), EModelCategory::eUSER, false},
		{TEXT("pkg-cat-a"), TEXT("alpha"), EModelCategory::eUSER, false},
		{TEXT("pkg-cat-c"), TEXT("Gamma"), EModelCategory::eUSER, true},
		{TEXT("pkg-cat-d"), TEXT("Delta"), EModelCategory::eSHARED, false},
	};
	TMap<FString, FString> Links;
	for (const FMember& Member : Members)
	{
		const TSharedPtr<FVRPackageMetaData> Item = MakePackage(Member.Guid);
		Item->Title = Member.Title;
		Item->Category = Member.Category;
		Item->Status |= Member.bInCloud ? static_cast<int32>(EModelStatus::eCLOUD) : 0;
		// Stored a second time because the task is given only the catalog; title, category and
		// cloud mark have to be in the member's row to count.
		ASSERT_TRUE(Database->AddVRItem(Item, false));
		Links.Add(Member.Guid, FString());
	}
	ASSERT_TRUE(Database->AddCatalogItems(Catalog->Guid, Links));

	// The catalog is in the cloud already: no record of its own; its own new packages follow in
	// ascending title order, neither the one in the cloud nor the shared one.
	EXPECT_EQ(Run(new FVornicUploadItemTask(nullptr, Catalog, UI, World->Get().GetWorld(), false, true)), "succeeded");
	const int32 Alpha = IndexOf("PUT /bk/users/u1/vrpackage/pkg-cat-a.vrpackage");
	const int32 Beta = IndexOf("PUT /bk/users/u1/vrpackage/pkg-cat-b.vrpackage");
	EXPECT_GE(Alpha, 0);
	EXPECT_GT(Beta, Alpha);
	EXPECT_EQ(IndexOf("pkg-cat-c.vrpackage"), -1);
	EXPECT_EQ(IndexOf("pkg-cat-d.vrpackage"), -1);
	// One record for each of the two packages sent; a record for the catalog itself would make it
	// three.
	int32 Records = 0;
	for (const VornicTest::FWebServiceRequest& Request : Web.Requests())
	{
		Records += Request.Target.find("/content/create") != std::string::npos ? 1 : 0;
	}
	EXPECT_EQ(Records, 2);
	EXPECT_EQ(UI->NumMessageBoxes(), 0) << "the packages of a catalog show no success message";

	// The first package's archive is refused: its message shows, the second package is never sent
	// and the chain ends as failed.
	for (const TCHAR* Guid : {TEXT("pkg-cat-a"), TEXT("pkg-cat-b")})
	{
		TSharedPtr<FVRPackageMetaData> Row;
		ASSERT_TRUE(Database->GetVRPackage(Guid, Row, EModelCategory::eNONE, FString()));
		// The first run marked both rows as cloud content. Without this reset the second run would
		// find nothing new to send and could not fail.
		Row->Status = static_cast<int32>(EModelStatus::eSAVED);
		ASSERT_TRUE(Database->AddVRItem(Row, false));
	}
	// The first run's upload of pkg-cat-b would otherwise still be found by the check below.
	Web.ClearRequests();
	// Only alpha's archive is refused; Beta's would be accepted, so its absence shows that the
	// chain stopped.
	Web.SetAnswer("PUT", "/bk/users/u1/vrpackage/pkg-cat-a.vrpackage", 500, "refused");
	EXPECT_EQ(Run(new FVornicUploadItemTask(nullptr, Catalog, UI, World->Get().GetWorld(), false, true)), "failed");
	EXPECT_EQ(IndexOf("pkg-cat-b.vrpackage"), -1);
	ASSERT_EQ(UI->NumMessageBoxes(), 1);
	EXPECT_EQ(UI->GetMessageModal(UI->GetMessageBoxGuids()[0])->GetTitleText(), UVornicNewPortalController::LocalizedMessage(TEXT("UploadingFailed")));
}

// The library's upload of an item: a local catalog directly above a package goes up as a task of its
// own before the package, which alone shows its progress and success; the portal is told only once
// the package is in the cloud. A catalog's upload is covered by its overlay however it ends.
TEST_F(UploadItem, TheLibrarySendsALocalCatalogAboveAPackageFirstAndTellsThePortalOnlyAfterTheUpload)
{
	UVornicContentManager* Content = World->GetGameInstance()->GetContentManager();
	UVornicUIManager* UI = World->GetGameInstance()->GetUIManager();
	ASSERT_TRUE(Content && UI);
	const auto AddCatalog = [this](const TCHAR* Guid) {
		TSharedPtr<FVRPackageMetaData> Catalog = MakeShared<FVRPackageMetaData>();
		Catalog->Guid = Guid;
		Catalog->Title = TEXT("Plant");
		Catalog->ModelType = static_cast<int32>(EVRModelTypes::e_Catalog);
		Catalog->Status = static_cast<int32>(EModelStatus::eSAVED);
		Catalog->Category = EModelCategory::eUSER;
		EXPECT_TRUE(Database->AddVRItem(Catalog, false));
		return Catalog;
	};
	// Gives -1 when there is no such row, which no check here takes for a valid status.
	const auto StatusOf = [this](const TCHAR* Guid) {
		TSharedPtr<FVRPackageMetaData> Row;
		return Database->GetVRPackage(Guid, Row, EModelCategory::eNONE, FString()) && Row.IsValid() ? Row->Status : -1;
	};
	AddCatalog(TEXT("lib-cat-1"));
	const TSharedPtr<FVRPackageMetaData> Package = MakePackage(TEXT("lib-pkg-1"));
	ASSERT_TRUE(Database->AddCatalogItems(TEXT("lib-cat-1"), {{TEXT("lib-pkg-1"), FString()}}));

	int32 Added = 0;
	// Stays -1 if the portal is never told and becomes -2 if it is told of another record.
	int32 PackageStatusWhenTold = -1;
	Content->OnContentAdded.AddLambda([&](TSharedPtr<FVRPackageMetaData> Record) {
		++Added;
		// The row is read inside the handler because only its status at that moment shows the
		// order; read after the wait, it would look the same even if the portal had been told too
		// early.
		PackageStatusWhenTold = Record.IsValid() && Record->Guid == TEXT("lib-pkg-1") ? StatusOf(TEXT("lib-pkg-1")) : -2;
	});
	Content->UploadItem(Package);
	// Checked before the queue is pumped, so this is the state that UploadItem itself leaves
	// behind.
	EXPECT_EQ(UI->NumLoadings(), 0) << "a package shows its own overlay once its archive is made";
	ASSERT_TRUE(World->PumpQueue([&] {
		FGameThreadQueue::Drain();
		return Added > 0;
	}, 30.0));
	EXPECT_EQ(Added, 1);
	EXPECT_EQ(PackageStatusWhenTold, 3) << "told once the package's row is cloud content";
	EXPECT_EQ(StatusOf(TEXT("lib-cat-1")), 3) << "the catalog's own task marked its row";
	EXPECT_GE(IndexOf("PUT /bk/users/u1/vrpackage/lib-pkg-1.vrpackage"), 0);
	ASSERT_EQ(UI->NumMessageBoxes(), 1) << "only the package's success";
	EXPECT_EQ(UI->GetMessageModal(UI->GetMessageBoxGuids()[0])->GetTitleText(), UVornicNewPortalController::LocalizedMessage(TEXT("SuccessModelAdd")));
	EXPECT_EQ(UI->NumLoadings(), 0);

	// A catalog whose record is refused: its overlay stands until the upload ends, and the portal
	// hears nothing.
	UI->ClearOverlay();
	// The handler from the first half is still bound, so its count starts again.
	Added = 0;
	Web.SetAnswer("POST", "/content/create", 200, R"({"status":false,"status_code":"E_CREATE"})");
	Content->UploadItem(AddCatalog(TEXT("lib-cat-2")));
	EXPECT_EQ(UI->NumLoadings(), 1) << "UploadingCatalog";
	ASSERT_TRUE(World->PumpQueue([&] {
		FGameThreadQueue::Drain();
		return UI->NumLoadings() == 0;
	}, 30.0));
	// The condition never holds, so the queue is pumped for the whole limit and the result is of
	// no interest. This gives a late notice the chance to arrive before Added is checked.
	World->PumpQueue([] {
		FGameThreadQueue::Drain();
		return false;
	}, 0.3);
	EXPECT_EQ(Added, 0);
	EXPECT_EQ(StatusOf(TEXT("lib-cat-2")), static_cast<int32>(EModelStatus::eSAVED));
	ASSERT_EQ(UI->NumMessageBoxes(), 1);
	EXPECT_EQ(UI->GetMessageModal(UI->GetMessageBoxGuids()[0])->GetTitleText(), UVornicNewPortalController::LocalizedMessage(TEXT("AddingModelFailed")));
}

TEST(UploadArchive, AnArchiveBeyondTwoGibibytesKeepsItsSize)
{
	VornicTests::FScratchFolder Folder("upload-archive");
	const std::string Path = Folder.Path("big.vrpackage");
	const int Fd = ::open(Path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
	ASSERT_GE(Fd, 0);
	// The ll suffix makes the product 64-bit. 3221225472 is above the int32 maximum of 2147483647;
	// cut to 32 bits it would become -1073741824.
	constexpr int64 ThreeGiB = 3ll * 1024 * 1024 * 1024;
	// Extends the empty file to its full length without writing any data, so the test needs no
	// three gibibytes of content.
	ASSERT_EQ(::ftruncate(Fd, ThreeGiB), 0);
	::close(Fd);
	// Only the upload command is built, from the file's path and empty metadata; no request is
	// part of this test.
	const TSharedPtr<FProcessModelCommand> Command = FVornicUploadItemTask::MakeArchiveUpload(MakeShared<FVRPackageMetaData>(), UTF8_TO_TCHAR(Path.c_str()));
	EXPECT_EQ(Command->FileSize, ThreeGiB);
	// Joined to "/t", the identifier "../x" would lead out of that folder, so the answer is an
	// empty path.
	EXPECT_TRUE(FVornicUploadItemTask::ArchivePath(TEXT("/t"), TEXT("../x")).IsEmpty());
}
