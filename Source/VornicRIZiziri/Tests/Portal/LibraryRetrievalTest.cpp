// The library retrieval tasks against the web service's stand-in and the test's own settings
// database: a catalog that lists itself is fetched once and its items are stored and linked; rows
// the service no longer lists are deleted, but a list the answer does not carry deletes nothing; a
// category without a list ends without a request, every other asks its own list (shared store content
// is stored as shared); signed out, the maker's list prunes its plain packages; a changed thumbnail
// deletes the cached pictures of plain image ids only.
#include "PortalTestWorld.h"
#include "ScopedSetting.h"

#include "Async/TaskGraphInterfaces.h"
#include "HAL/PlatformMisc.h"
#include "Managers/Tasks/VornicLessonRetrievalTasks.h"
#include "Managers/Tasks/VornicLibraryRetrievalTasks.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "HAL/FileManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Package/VRPackageMetaData.h"
#include "Rest/VornicRestAPI.h"
#include "Rest/VornicRestCommands.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{
	// The tasks' storing of one listed item, reached from a test.
	struct FStoreListedItem : FVornicLibraryRetrievalTask
	{
		using FVornicLibraryRetrievalTask::StoreItem;
	};

	class LibraryRetrieval : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), UTF8_TO_TCHAR(Web.Origin().c_str()));
			World = std::make_unique<VornicPortalTests::FPortalWorld>();
			// Requests go out with the web session's token.
			FVornicRestAPI::Get().SetAccessToken(TEXT("session-token"));
			Database = FVornicDatabaseManager::Get();
			// A fatal failure here makes gtest skip the test body, so tests may use Database
			// without checking it; TearDown still runs.
			ASSERT_TRUE(Database != nullptr && Database->IsDBInitialized());
		}
		void TearDown() override
		{
			// The token lives in the API singleton and would otherwise carry over into the next
			// test.
			FVornicRestAPI::Get().SetAccessToken(FString());
			World.reset();
			FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), TEXT(""));
		}

		// Runs the task and waits for the work it queued and for its chain's end (a follow-up runs
		// only after its success): "succeeded" or "failed", "stuck" when the queue did not get there.
		std::string Run(FVornicAsyncTask* Task)
		{
			bool bSucceeded = false;
			bool bChainEnded = false;
			bool bQueueEnded = false;
			// A follow-up in NextTasks runs only after success, while FinalTask runs at the end
			// either way. The two flags together tell a failed chain from one that never ended.
			Task->NextTasks.Add(new FVornicTaskCallable([&bSucceeded] { bSucceeded = true; }));
			Task->FinalTask = new FVornicTaskCallable([&bChainEnded] { bChainEnded = true; });
			World->GetQueue()->QueueAsyncTask(Task);
			// This marker is queued separately from the task's chain. Waiting for it as well as
			// for FinalTask keeps Run from returning while storing work queued ahead of it is
			// still outstanding.
			World->GetQueue()->AddGenericToInQueue([&bQueueEnded] { bQueueEnded = true; });
			if (!World->PumpQueue([&] {
					// The game thread's queue is drained on every pass, because this test is the
					// game thread: nothing else would run what the tasks hand over to it while Run
					// waits.
					FGameThreadQueue::Drain();
					return bChainEnded && bQueueEnded;
				}, 15.0))
			{
				return "stuck";
			}
			return bSucceeded ? "succeeded" : "failed";
		}
		int32 RequestsTo(const std::string& Prefix) const
		{
			int32 Count = 0;
			for (const VornicTest::FWebServiceRequest& Request : Web.Requests())
			{
				// With a start position of 0, rfind can only match at the very beginning, which
				// makes it a prefix test that does not search the rest of the target.
				Count += Request.Target.rfind(Prefix, 0) == 0 ? 1 : 0;
			}
			return Count;
		}
		// Seeds a plain package that exists only as a cloud entry, the kind of row the pruning
		// tests expect to be deleted. The title is the guid, so a row is easy to recognise.
		void StoreCloudRow(const TCHAR* Guid, EModelCategory Category)
		{
			TSharedPtr<FVRPackageMetaData> Row = MakeShared<FVRPackageMetaData>();
			Row->Guid = Guid;
			Row->Title = Guid;
			Row->ModelType = static_cast<int32>(EVRModelTypes::e_Package);
			Row->Status = static_cast<int32>(EModelStatus::eCLOUD);
			Row->Category = Category;
			// ASSERT_TRUE leaves only this helper, not the calling test; the test is marked failed
			// but carries on.
			ASSERT_TRUE(Database->AddVRItem(Row, false)) << TCHAR_TO_UTF8(Guid);
		}
		// Asks with eNONE, which finds the row whatever category it was stored under, so one check
		// serves user, maker and store rows alike.
		bool Stored(const TCHAR* Guid)
		{
			TSharedPtr<FVRPackageMetaData> Row;
			return Database->GetVRPackage(Guid, Row, EModelCategory::eNONE, FString());
		}

		// Declared before World so that it is destroyed after it, even if TearDown did not get to
		// reset the world.
		VornicTest::FWebServiceStandIn Web;
		std::unique_ptr<VornicPortalTests::FPortalWorld> World;
		FVornicDatabaseManager* Database = nullptr;
	};
}

TEST_F(LibraryRetrieval, ACatalogThatListsItselfIsFetchedOnceAndItsItemsAreStoredAndLinked)
{
	UVornicContentManager* Content = World->GetGameInstance()->GetContentManager();
	// The walk starts from this list: cat-1 is a catalog, so its content is asked for next. That
	// content names cat-1 again beside k-6, and without a record of visited catalogs the walk
	// would ask for cat-1 over and over.
	Web.SetAnswer("GET", "/catalog/item/display/v1", 200, R"({"status":true,"data":[{"guid":"cat-1","title":"Cat","content_type":"catalog"}]})");
	Web.SetAnswer("GET", "/catalog/v1/display/cat-1", 200,
		R"({"status":true,"data":{"guid":"cat-1","content":[{"guid":"cat-1","content_type":"catalog"},{"guid":"k-6","title":"Six","content_type":"item"}]}})");
	EXPECT_EQ(Run(new FVornicRetrieveUserModelsTask(Content, EModelCategory::eUSER, World->GetQueue())), "succeeded");
	EXPECT_EQ(RequestsTo("/catalog/v1/display/"), 1);
	EXPECT_TRUE(Stored(TEXT("cat-1")));
	EXPECT_TRUE(Stored(TEXT("k-6")));
	TMap<FString, FString> Links;
	// The links come back keyed by the linked item's guid, which is why k-6 is looked up as a key.
	ASSERT_TRUE(Database->GetCatalogItems(TEXT("cat-1"), Links, EOrderType::eTitleAscending, FString(), EModelCategory::eNONE));
	EXPECT_TRUE(Links.Contains(TEXT("k-6")));
}

// One walk fetches at most its number of catalogs, however long the chain of catalogs listing the next.
TEST_F(LibraryRetrieval, AWalkStopsAtItsNumberOfCatalogs)
{
	UVornicContentManager* Content = World->GetGameInstance()->GetContentManager();
	Web.SetAnswer("GET", "/catalog/item/display/v1", 200, R"({"status":true,"data":[{"guid":"cat-1","title":"One","content_type":"catalog"}]})");
	Web.SetAnswer("GET", "/catalog/v1/display/cat-1", 200,
		R"({"status":true,"data":{"guid":"cat-1","content":[{"guid":"cat-2","title":"Two","content_type":"catalog"}]}})");
	Web.SetAnswer("GET", "/catalog/v1/display/cat-2", 200,
		R"({"status":true,"data":{"guid":"cat-2","content":[{"guid":"cat-3","title":"Three","content_type":"catalog"}]}})");
	Web.SetAnswer("GET", "/catalog/v1/display/cat-3", 200,
		R"({"status":true,"data":{"guid":"cat-3","content":[{"guid":"k-walk","title":"Six","content_type":"item"}]}})");
	{
		// The setting holds only inside these braces, so the second walk below runs with the usual
		// number. With 2, the walk fetches cat-1 and cat-2, stops before cat-3, and so never
		// learns of k-walk.
		const VornicTest::ScopedSetting Cap(TEXT("VornicPortal"), TEXT("MaxCatalogsPerWalk"), TEXT("2"));
		EXPECT_EQ(Run(new FVornicRetrieveUserModelsTask(Content, EModelCategory::eUSER, World->GetQueue())), "succeeded");
	}
	EXPECT_EQ(RequestsTo("/catalog/v1/display/"), 2);
	EXPECT_FALSE(Stored(TEXT("k-walk")));
	EXPECT_EQ(Run(new FVornicRetrieveUserModelsTask(Content, EModelCategory::eUSER, World->GetQueue())), "succeeded");
	// The count goes on from the first walk: 2 requests then, plus cat-1, cat-2 and cat-3 now,
	// makes 5. The second walk fetches the first two again, so the limit is counted for each walk
	// anew.
	EXPECT_EQ(RequestsTo("/catalog/v1/display/"), 5);
	EXPECT_TRUE(Stored(TEXT("k-walk")));
}

TEST_F(LibraryRetrieval, RowsNoLongerListedGoButAListTheAnswerDoesNotCarryDeletesNothing)
{
	UVornicContentManager* Content = World->GetGameInstance()->GetContentManager();
	World->GetGameInstance()->GetLoginManager()->SetSignedInUser(true, TEXT("ann@example.com"), TEXT("Ann"), {}, TEXT("u-1"));
	// One row to keep and one to lose in the user's list, and one row each for the two lists the
	// first answer leaves out.
	StoreCloudRow(TEXT("u-keep"), EModelCategory::eUSER);
	StoreCloudRow(TEXT("u-gone"), EModelCategory::eUSER);
	StoreCloudRow(TEXT("m-1"), EModelCategory::eVORNIC_MODELS);
	StoreCloudRow(TEXT("st-1"), EModelCategory::eSTORE);

	// Neither the maker's nor the store's lists are in this answer.
	Web.SetAnswer("GET", "/content/user/display/v2", 200, R"({"status":true,"user_contents":["U-KEEP"],"courses":[],"lessons":[]})");
	EXPECT_EQ(Run(new FVornicRetrieveUserAvailableModelsTask(Content)), "succeeded");
	// The answer spells it U-KEEP, so the guids have to be compared without regard to letter case;
	// an exact comparison would delete this row.
	EXPECT_TRUE(Stored(TEXT("u-keep")));
	EXPECT_FALSE(Stored(TEXT("u-gone")));
	EXPECT_TRUE(Stored(TEXT("m-1")));
	EXPECT_TRUE(Stored(TEXT("st-1")));

	// An empty list that is there deletes what it no longer holds.
	Web.SetAnswer("GET", "/content/user/display/v2", 200, R"({"status":true,"public_models":[],"store_models":["st-1"]})");
	// Now public_models is present but empty, so m-1 goes, while store_models still names st-1.
	// This time user_contents is the missing key, and u-keep stays for that reason.
	EXPECT_EQ(Run(new FVornicRetrieveUserAvailableModelsTask(Content)), "succeeded");
	EXPECT_FALSE(Stored(TEXT("m-1")));
	EXPECT_TRUE(Stored(TEXT("st-1")));
	EXPECT_TRUE(Stored(TEXT("u-keep")));

	// A refused answer deletes nothing.
	Web.SetAnswer("GET", "/content/user/display/v2", 500, R"({"status":false})");
	EXPECT_EQ(Run(new FVornicRetrieveUserAvailableModelsTask(Content)), "failed");
	EXPECT_TRUE(Stored(TEXT("st-1")));
}

TEST_F(LibraryRetrieval, SignedOutTheMakersListPrunesOnlyItsPlainPackagesItNoLongerHolds)
{
	UVornicContentManager* Content = World->GetGameInstance()->GetContentManager();
	// Like StoreCloudRow, but with a choice of type, since the pruning under test depends on the
	// type as well as the category.
	const auto Row = [this](const TCHAR* Guid, EVRModelTypes Type, EModelCategory Category) {
		TSharedPtr<FVRPackageMetaData> Record = MakeShared<FVRPackageMetaData>();
		Record->Guid = Guid;
		Record->Title = Guid;
		Record->ModelType = static_cast<int32>(Type);
		Record->Status = static_cast<int32>(EModelStatus::eCLOUD);
		Record->Category = Category;
		Record->bShowMain = true;
		EXPECT_TRUE(Database->AddVRItem(Record, false)) << TCHAR_TO_UTF8(Guid);
	};
	Row(TEXT("m-keep"), EVRModelTypes::e_Package, EModelCategory::eVORNIC_MODELS);
	Row(TEXT("m-gone"), EVRModelTypes::e_Package, EModelCategory::eVORNIC_MODELS);
	// Neither this course nor u-own below is in the answer. The course stays because of its type
	// and u-own because of its category, so each row checks one half of the rule.
	Row(TEXT("m-course"), EVRModelTypes::e_COURSE, EModelCategory::eVORNIC_MODELS);
	Row(TEXT("u-own"), EVRModelTypes::e_Package, EModelCategory::eUSER);
	// The maker's list is asked for with PATCH, unlike the other lists in these tests; an answer
	// registered for GET would not stand for it.
	Web.SetAnswer("PATCH", "/vornic/models", 200, R"({"status":true,"data":[{"guid":"M-KEEP","title":"Keep","content_type":"item"}]})");

	// Signed out, the maker's plain packages the list no longer holds go (the list's identifiers
	// compare in any letter case); its courses and the user's own items stay.
	ASSERT_FALSE(World->GetGameInstance()->GetLoginManager()->IsLoggedIn());
	EXPECT_EQ(Run(new FVornicRetrieveUserModelsTask(Content, EModelCategory::eVORNIC_MODELS, World->GetQueue())), "succeeded");
	EXPECT_FALSE(Stored(TEXT("m-gone")));
	EXPECT_TRUE(Stored(TEXT("m-keep")));
	EXPECT_TRUE(Stored(TEXT("m-course")));
	EXPECT_TRUE(Stored(TEXT("u-own")));
}

TEST_F(LibraryRetrieval, EachCategoryAsksItsOwnListAndSharedStoreContentIsStoredAsShared)
{
	UVornicContentManager* Content = World->GetGameInstance()->GetContentManager();
	struct FCase
	{
		// Asked and StoredAs differ only in the eSHARED_STORE case, whose items are stored under
		// eSHARED.
		EModelCategory Asked;
		const char* Verb;
		const char* Path;
		// The answer's key of the list.
		const char* List;
		const TCHAR* Guid;
		EModelCategory StoredAs;
	};
	const FCase Cases[] = {
		{EModelCategory::eUSER, "GET", "/catalog/item/display/v1", "data", TEXT("own-1"), EModelCategory::eUSER},
		{EModelCategory::eSHARED, "GET", "/shared/content/v1", "data", TEXT("shared-1"), EModelCategory::eSHARED},
		{EModelCategory::eSHARED_STORE, "GET", "/store/shared/content", "data", TEXT("shop-shared-1"), EModelCategory::eSHARED},
		{EModelCategory::ePURCHASED, "GET", "/store/purchased_vrpackages/display", "purchased_models", TEXT("bought-1"), EModelCategory::ePURCHASED},
	};
	// The cases run one after another in the same world and database. Each has its own guid, so a
	// row left by an earlier case cannot make a later one pass.
	for (const FCase& Case : Cases)
	{
		// For the last case this gives
		// {"status":true,"purchased_models":[{"guid":"bought-1","title":"T","content_type":"item"}]};
		// a task that read "data" for every category would store nothing there.
		Web.SetAnswer(Case.Verb, Case.Path, 200,
			"{\"status\":true,\"" + std::string(Case.List) + "\":[{\"guid\":\"" + std::string(TCHAR_TO_UTF8(Case.Guid)) + "\",\"title\":\"T\",\"content_type\":\"item\"}]}");
		// Taken before the run because the count is cumulative; the check below is then about this
		// run's requests alone.
		const int32 Before = RequestsTo(Case.Path);
		EXPECT_EQ(Run(new FVornicRetrieveUserModelsTask(Content, Case.Asked, World->GetQueue())), "succeeded") << Case.Path;
		EXPECT_EQ(RequestsTo(Case.Path), Before + 1) << Case.Path;
		TSharedPtr<FVRPackageMetaData> Row;
		ASSERT_TRUE(Database->GetVRPackage(Case.Guid, Row, EModelCategory::eNONE, FString())) << Case.Path;
		EXPECT_EQ(Row->Category, Case.StoredAs) << Case.Path;
	}
}

TEST_F(LibraryRetrieval, ACategoryWithoutAListEndsWithoutARequest)
{
	UVornicContentManager* Content = World->GetGameInstance()->GetContentManager();
	EXPECT_EQ(Run(new FVornicRetrieveUserModelsTask(Content, EModelCategory::eVORNIC_DEMO, World->GetQueue())), "failed");
	// The list holds every request since the fixture was set up, so it also shows that starting
	// the portal world asks the service nothing.
	EXPECT_TRUE(Web.Requests().empty());
	// Without a content manager the identifiers are not asked for.
	EXPECT_EQ(Run(new FVornicRetrieveUserAvailableModelsTask(nullptr)), "failed");
	EXPECT_TRUE(Web.Requests().empty());
}

TEST_F(LibraryRetrieval, AnItemsVersionsReplaceItsStoredOnes)
{
	StoreCloudRow(TEXT("item-1"), EModelCategory::eUSER);
	EXPECT_EQ(Run(new FVornicRetrieveItemVersionsTask(nullptr, TEXT("item-1"))), "succeeded");
	TArray<TSharedPtr<FVersionInfo>> Versions;
	ASSERT_TRUE(Database->GetItemVersions(TEXT("item-1"), Versions));
	ASSERT_EQ(Versions.Num(), 1);
	EXPECT_EQ(Versions[0]->Guid, TEXT("ver-1"));
}

TEST_F(LibraryRetrieval, CoursesAreStoredWithTheirOrganisationAndLinkedToTheirLessons)
{
	UVornicContentManager* Content = World->GetGameInstance()->GetContentManager();
	UVornicLoginManager* Login = World->GetGameInstance()->GetLoginManager();
	Login->SetSignedInUser(true, TEXT("ann@example.com"), TEXT("Ann"), {}, TEXT("u-1"));
	// The officer's answer names no organisation. The courses take this one from the signed-in
	// user, so it must be set before the task runs.
	Login->GetUserInfo()->RefOrg = TEXT("org-active");
	// One lesson twice in a course, and a course without lessons.
	Web.SetAnswer("GET", "/lms/officer/lessons/display", 200,
		R"({"status":true,"data":[{"course_guid":"co-1","course_name":"C1","lessons":[{"content_guid":"le-1","content_title":"L1"},{"content_guid":"le-1","content_title":"L1 again"},{"content_guid":"le-2"}]},{"course_guid":"co-2","course_name":"Empty","lessons":[]}]})");
	// Of co-1's three lesson entries two share the guid le-1, so two links are left: le-1 and
	// le-2. An entry without a title, such as le-2, is linked all the same.
	EXPECT_EQ(Run(new FVornicRetrieveOfficerLessonsTask(Content, Login)), "succeeded");
	TSharedPtr<FVRPackageMetaData> Course;
	ASSERT_TRUE(Database->GetVRPackage(TEXT("co-1"), Course, EModelCategory::eNONE, FString()));
	EXPECT_EQ(Course->OrgId, TEXT("org-active"));
	TMap<FString, FString> Links;
	ASSERT_TRUE(Database->GetCatalogItems(TEXT("co-1"), Links, EOrderType::eTitleAscending, FString(), EModelCategory::eNONE));
	EXPECT_EQ(Links.Num(), 2);
	EXPECT_TRUE(Stored(TEXT("co-2")));
	Links.Reset();
	// The result is not checked, because what matters for a course without lessons is only that
	// the map stays empty. Links is reset first so that co-1's entries are not taken for co-2's.
	Database->GetCatalogItems(TEXT("co-2"), Links, EOrderType::eTitleAscending, FString(), EModelCategory::eNONE);
	EXPECT_TRUE(Links.IsEmpty());

	// Shared lessons take their organisation's id; each organisation is told, also one without
	// courses.
	TArray<FString> Organisations;
	// Each call is noted as name/guid. Two entries with the same id o1 are both told, in order, so
	// listeners have to cope with a repeated id.
	const FDelegateHandle Told = Content->OnOrgAdded.AddLambda([&Organisations](FString Name, FString Guid) { Organisations.Add(Name + TEXT("/") + Guid); });
	EXPECT_EQ(Run(new FVornicRetrieveSharedLessonsTask(Content)), "succeeded");
	EXPECT_EQ(Organisations, (TArray<FString>{TEXT("One/o1"), TEXT("Again/o1")}));
	// The lambda refers to the local array, so it is removed before the array goes out of scope.
	Content->OnOrgAdded.Remove(Told);
	TSharedPtr<FVRPackageMetaData> Shared;
	ASSERT_TRUE(Database->GetVRPackage(TEXT("co1"), Shared, EModelCategory::eNONE, FString()));
	EXPECT_EQ(Shared->OrgId, TEXT("o1"));

	Web.SetAnswer("GET", "/lms/v1/shared/lessons/display", 500, R"({"status":false})");
	EXPECT_EQ(Run(new FVornicRetrieveSharedLessonsTask(Content)), "failed");
}

TEST_F(LibraryRetrieval, AChangedThumbnailDeletesTheCachedPicturesOfAPlainImageIdOnly)
{
	UVornicContentManager* Content = World->GetGameInstance()->GetContentManager();
	const FString Data = FVornicVRPackageManager::Get().GetDataDirectory();
	const FString Thumbs = Data / TEXT("Thumbs");
	// The third file lies one folder above Thumbs, exactly where Thumbs/../outside-r1.jpg leads.
	for (const FString& File : {Thumbs / TEXT("img-r1.jpg"), Thumbs / TEXT("Thumbnail_img-r1.jpg"), Data / TEXT("outside-r1.jpg")})
	{
		ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("jpg"), *File)) << TCHAR_TO_UTF8(*File);
	}
	// The first id is a plain file name and its two pictures must go. The second would turn into a
	// path outside Thumbs, so its file must stay.
	for (const TCHAR* ImageId : {TEXT("img-r1"), TEXT("../outside-r1")})
	{
		TSharedPtr<FModelsRetrievedItem> Item = MakeShared<FModelsRetrievedItem>();
		Item->MetaData = MakeShared<FVRPackageMetaData>();
		Item->MetaData->Guid = TEXT("thumb-r1");
		Item->MetaData->ImageID = ImageId;
		Item->bUpdateThumbnail = true;
		Item->ThumbnailUrl = TEXT("https://cdn.example.test/img-r1.jpg");
		Item->ThumbnailSize = 7;
		// StoreItem is called directly instead of through Run, so the files are checked as soon as
		// it returns, without pumping the queue.
		FStoreListedItem::StoreItem(Item, EModelCategory::eUSER, Content, World->GetQueue(), MakeShared<TSet<FString>>());
	}
	EXPECT_FALSE(FPaths::FileExists(Thumbs / TEXT("img-r1.jpg")));
	EXPECT_FALSE(FPaths::FileExists(Thumbs / TEXT("Thumbnail_img-r1.jpg")));
	EXPECT_TRUE(FPaths::FileExists(Data / TEXT("outside-r1.jpg"))) << "an image id that climbs out of the Thumbs folder deleted a file";
	// The file and the row are removed by hand, as they would outlast the test. Both items used
	// the same guid, so one delete is enough. The checks above are EXPECTs, so a failure does not
	// skip this.
	IFileManager::Get().Delete(*(Data / TEXT("outside-r1.jpg")));
	Database->DeleteVRPackage(TEXT("thumb-r1"), EModelCategory::eNONE);
}
