// The portal's library controller against a real library database: package records as portal items,
// the tabs a rebuild fills, merged refresh requests, the library settings, and pictures made from the
// Thumbs folder (named by plain ids only) or fetched once from a local server within the byte and
// pixel caps, and one tab per organisation.
#include <gtest/gtest.h>

#include "ContentTestWorld.h"
#include "CappedResponseBody.h"
#include "Framework/Application/SlateApplication.h"
#include "Collab/VornicCollabManager.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalCollabController.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalLibraryController.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalPictureLimits.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopCollabLobby.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "Blueprint/UserWidget.h"
#include "Engine/Texture2D.h"
#include "Managers/VornicImageTransfareManager.h"
#include "Managers/VornicLoginManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Package/VRPackageMetaData.h"
#include "Rest/UserInfo.h"
#include "TestServers.h"
#include "Tests/ScopedSetting.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>

using VornicContentTests::FContentWorld;
namespace fs = std::filesystem;

namespace
{
	constexpr int32 PackageType = int32(EVRModelTypes::e_Package);
	constexpr int32 CatalogType = int32(EVRModelTypes::e_Catalog);
	constexpr int32 LessonType = int32(EVRModelTypes::e_LESSON);
	constexpr int32 CourseType = int32(EVRModelTypes::e_COURSE);
	constexpr int32 SavedBit = int32(EModelStatus::eSAVED);
	constexpr int32 CloudBit = int32(EModelStatus::eCLOUD);

	std::string ImageMagickTool()
	{
		// Takes the versioned binary when it is installed under that path, and otherwise whatever
		// convert the search path offers. Tests that make pictures need one of the two.
		return fs::exists("/usr/bin/convert-im6.q16") ? "/usr/bin/convert-im6.q16" : "convert";
	}

	// Percent-encodes a local path for the test server's /file route.
	std::string EncodedPath(const FString& Path)
	{
		static const char* const Hex = "0123456789ABCDEF";
		std::string Out;
		// Works on the UTF-8 bytes, not on characters. They are unsigned so that isalnum gets a
		// valid value and the shift below gives 0 to 15.
		for (unsigned char Ch : std::string(TCHAR_TO_UTF8(*Path)))
		{
			if (std::isalnum(Ch) || Ch == '/' || Ch == '.' || Ch == '-' || Ch == '_')
			{
				Out += char(Ch);
			}
			else
			{
				Out += '%';
				// The high half of the byte comes first, then the low half: a space, 0x20, becomes
				// %20. Slashes are kept above, so the path stays readable.
				Out += Hex[Ch >> 4];
				Out += Hex[Ch & 15];
			}
		}
		return Out;
	}

	// Builds a portal with a library controller and a desktop root on top of a content world with
	// a real database. The tests call the controller directly, mostly with records made in memory,
	// and compare the items, the root's tabs and the files in the Thumbs folder.
	class PortalLibraryController : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// Slate must exist before any widget is created, and it is shut down last, after the
			// world that holds the widgets.
			FSlateApplication::Create();
			Content = std::make_unique<FContentWorld>();
			UVornicGameInstance* GameInstance = Content->GameInstance();
			Portal = NewObject<UVornicNewPortalController>(GameInstance);
			Library = NewObject<UVornicNewPortalLibraryController>(Portal);
			Portal->LibraryController = Library;
			Library->Init(Portal);
			Portal->RootWidget = CreateWidget<UVornicNewPortalDesktopRoot>(Content->World.Get().GetWorld(), UVornicNewPortalDesktopRoot::StaticClass());
			// The layout is built before binding, so the controller meets a root whose child
			// widgets already exist.
			Portal->RootWidget->EnsureLayoutBuilt();
			Library->BindRoot(Portal->RootWidget);
			// The file name x is a throwaway: the path is asked for only to cut the name off and
			// keep the folder.
			Thumbs = FPaths::GetPath(UVornicContentManager::GetThumbnailPath(TEXT("x")));
			IFileManager::Get().MakeDirectory(*Thumbs, true);
		}
		void TearDown() override
		{
			// The controller lets go of its events and timer while the world and the root still
			// exist; the reverse order would leave it bound to objects already gone.
			Library->Shutdown();
			Portal->RootWidget = nullptr;
			Content.reset();
			FSlateApplication::Shutdown();
		}

		UVornicNewPortalDesktopRoot* Root() const { return Portal->RootWidget; }
		FVornicDatabaseManager* Database() const { return Content->Database(); }

		// Builds a record in memory only. A test that needs it in the database adds it itself, and
		// bShowMain keeps its default unless the test sets it.
		TSharedPtr<FVRPackageMetaData> Record(const FString& Guid, int32 Type, int32 Status, EModelCategory Category = EModelCategory::eUSER)
		{
			TSharedPtr<FVRPackageMetaData> Row = MakeShared<FVRPackageMetaData>();
			Row->Guid = Guid;
			Row->Title = Guid;
			Row->ModelType = Type;
			Row->Status = Status;
			Row->Category = Category;
			return Row;
		}

		// A picture made by ImageMagick in the scratch folder.
		FString MakePicture(const FString& Name, const char* Size)
		{
			const FString Path = Content->Scratch / Name;
			// Size is given as width x height, for example 640x360. The path stands in single
			// quotes for the shell, so it may hold spaces but no single quote.
			const std::string Command = ImageMagickTool() + " -size " + Size + " gradient:red-blue '" + std::string(TCHAR_TO_UTF8(*Path)) + "'";
			// An EXPECT and not an ASSERT, because the function returns a value. The path comes
			// back even when the tool failed, so the caller finds out on reading the file.
			EXPECT_EQ(std::system(Command.c_str()), 0) << Command;
			return Path;
		}

		// Game frames and the game-thread queue until Done or the time is up.
		bool PumpUntil(const std::function<bool()>& Done, double Seconds = 10.0)
		{
			// The limit is measured on the steady wall clock, while each round moves the game
			// forward by 0.01 s, so the two do not run at the same pace.
			const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
			// Done is asked before the deadline is looked at, so a condition that already holds
			// succeeds without a single frame. Passing a condition that is never true turns the
			// call into a plain wait, and its false result is then ignored.
			while (!Done())
			{
				if (std::chrono::steady_clock::now() > Deadline)
				{
					return false;
				}
				Content->World.Get().Tick(0.01f);
				FGameThreadQueue::Drain();
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
			return true;
		}

		// The requests of the test server whose target starts with Path.
		static int CountRequests(const VornicTest::FHttpTestServer& Server, const std::string& Path)
		{
			int N = 0;
			for (const VornicTest::FRecordedHttpRequest& Request : Server.Requests())
			{
				// A match at position 0 is a test for a prefix, so a Path of "/" counts the
				// requests for every target.
				N += Request.Target.rfind(Path, 0) == 0 ? 1 : 0;
			}
			return N;
		}

		std::unique_ptr<FContentWorld> Content;
		UVornicNewPortalController* Portal = nullptr;
		UVornicNewPortalLibraryController* Library = nullptr;
		FString Thumbs;
	};
}

TEST_F(PortalLibraryController, PackageRecordsBecomeItemsOfTheirKindStateAndOwner)
{
	struct FCase
	{
		int32 Type;
		int32 Status;
		EModelCategory Category;
		EVornicNewPortalItemKind Kind;
		EVornicNewPortalSyncState Sync;
		bool bOwned;
		bool bLesson;
	};
	using K = EVornicNewPortalItemKind;
	using S = EVornicNewPortalSyncState;
	// A literal 3 expects the same state as both bits together, and a 2 the same as the cloud bit
	// alone. A record with neither bit reads as being in the cloud, since nothing of it is on the
	// device.
	const FCase Cases[] = {
		{PackageType, 0, EModelCategory::eUSER, K::Model, S::CloudOnly, true, false},
		{PackageType, SavedBit, EModelCategory::eUSER, K::Model, S::LocalOnly, true, false},
		{PackageType, CloudBit, EModelCategory::eUSER, K::Model, S::CloudOnly, true, false},
		{PackageType, SavedBit | CloudBit, EModelCategory::eUSER, K::Model, S::Synced, true, false},
		{PackageType, 3, EModelCategory::eSHARED, K::Model, S::Synced, false, false},
		// A catalog with a lesson bit is still a catalog; lesson content is never owned.
		{CatalogType | LessonType, 3, EModelCategory::eUSER, K::Catalog, S::Synced, false, true},
		{CourseType, 2, EModelCategory::eSHARED, K::Tutorial, S::CloudOnly, false, true},
	};
	for (const FCase& Case : Cases)
	{
		// The guid "k" is never stored, so the results come from the record's own type, status and
		// category.
		const FVornicNewPortalItemData Item = Library->ConvertPackage(Record(TEXT("k"), Case.Type, Case.Status, Case.Category));
		EXPECT_EQ(Item.Kind, Case.Kind) << Case.Type << "/" << Case.Status;
		EXPECT_EQ(Item.SyncState, Case.Sync) << Case.Type << "/" << Case.Status;
		EXPECT_EQ(Item.bIsOwned, Case.bOwned) << Case.Type << "/" << Case.Status;
		EXPECT_EQ(Item.bIsLessonContent, Case.bLesson) << Case.Type << "/" << Case.Status;
		EXPECT_FALSE(Item.bHasAttempts);
		// Minus one stands for no known number of attempts, which keeps it apart from zero
		// attempts left.
		EXPECT_EQ(Item.RemainingAttempts, -1);
	}

	// Only a shared lesson looks its attempts up.
	TSharedPtr<FUserInfo> Learner = MakeShared<FUserInfo>();
	Learner->Guid = TEXT("learner");
	Learner->Name = TEXT("Learner");
	ASSERT_TRUE(Database()->AddUser(Learner));
	ASSERT_TRUE(Database()->AddLessonAttempts(TEXT("lesson-1"), 2));
	// Two attempts were stored for this guid and the shared record reports them. The next line
	// converts the same guid as the user's own lesson and gets none.
	EXPECT_EQ(Library->ConvertPackage(Record(TEXT("lesson-1"), LessonType, 2, EModelCategory::eSHARED)).RemainingAttempts, 2);
	EXPECT_FALSE(Library->ConvertPackage(Record(TEXT("lesson-1"), LessonType, 2, EModelCategory::eUSER)).bHasAttempts);

	TSharedPtr<FVRPackageMetaData> Anonymous = Record(TEXT("anon"), PackageType, 3, EModelCategory::eSHARED);
	// The text "-1" marks a sender without a name. It must not reach the screen as an author, so
	// both name fields come out empty.
	Anonymous->SharedFromName = TEXT("-1");
	const FVornicNewPortalItemData AnonItem = Library->ConvertPackage(Anonymous);
	EXPECT_TRUE(AnonItem.Author.IsEmpty());
	EXPECT_TRUE(AnonItem.SharedFrom.IsEmpty());
	Anonymous->SharedFromName = TEXT("Bob");
	EXPECT_EQ(Library->ConvertPackage(Anonymous).Author, TEXT("Bob"));
}

TEST_F(PortalLibraryController, DatesTagsAndThreeSixtyMarkersComeFromTheDatabaseRules)
{
	TSharedPtr<FVRPackageMetaData> Row = Record(TEXT("dated"), PackageType, 3);
	// A zero date, a word, a date with zero day and month, and no date at all: each gives an empty
	// text and zero ticks, never a made-up day.
	for (const TCHAR* Unusable : {TEXT("0000-00-00 00:00:00"), TEXT("None"), TEXT("00-00-2024"), TEXT("")})
	{
		Row->Date = Unusable;
		const FVornicNewPortalItemData Item = Library->ConvertPackage(Row);
		EXPECT_TRUE(Item.Modified.IsEmpty()) << TCHAR_TO_UTF8(Unusable);
		EXPECT_EQ(Item.ModifiedTicks, 0);
	}
	Row->Date = TEXT("2024-05-01 00:00:00");
	const FVornicNewPortalItemData Dated = Library->ConvertPackage(Row);
	EXPECT_FALSE(Dated.Modified.IsEmpty());
	// Compared to the tick, so a shift by time zone or a lost part of the date would show.
	EXPECT_EQ(Dated.ModifiedTicks, FDateTime(2024, 5, 1).GetTicks());
	// The resource date wins when it is usable.
	Row->ResourceUpdatedDate = TEXT("2025-01-02 00:00:00");
	// The record still carries its 2024 date; the 2025 resource date replaces it.
	EXPECT_EQ(Library->ConvertPackage(Row).ModifiedTicks, FDateTime(2025, 1, 2).GetTicks());

	Row->Tags = {TEXT("from-meta")};
	// The row is stored but has no tags of its own in the database yet, so the conversion falls
	// back to those the record carries.
	Database()->AddVRItem(Row, false);
	EXPECT_EQ(Library->ConvertPackage(Row).Tags, TArray<FString>({TEXT("from-meta")}));
	Database()->AddTags(Row->Guid, {TEXT("stored")});
	// Stored tags replace the record's tags and are not merged with them: from-meta is gone.
	EXPECT_EQ(Library->ConvertPackage(Row).Tags, TArray<FString>({TEXT("stored")}));

	// Each pass overwrites the marker of the same row. The comparison minds letter case: 360sim
	// counts and 360SIM does not.
	for (const auto& [Marker, bExpected] : TArray<TPair<FString, bool>>{{TEXT("360sim"), true}, {TEXT("360SIM"), false}, {TEXT("vr360"), true}, {TEXT("SM"), true}})
	{
		Database()->Update_Item_Has_360sim(Row->Guid, Marker);
		EXPECT_EQ(Library->ConvertPackage(Row).bIs360, bExpected) << TCHAR_TO_UTF8(*Marker);
	}
}

// Follows a pick through three places: the controller's SelectedVersions, the root's
// VersionSelections, which a conversion refreshes, and SelectedVersionGuid, which a launch asks.
TEST_F(PortalLibraryController, VersionsListTheOriginalFirstAndPicksAreRemembered)
{
	TSharedPtr<FVRPackageMetaData> Row = Record(TEXT("Item-A"), PackageType, 3);
	Row->Title = TEXT("Pump");
	Row->bHasVersion = true;
	Database()->AddVRItem(Row, false);
	// Without stored versions the flag falls.
	EXPECT_FALSE(Library->ConvertPackage(Row).bHasVersions);
	for (const TCHAR* Guid : {TEXT("v-1"), TEXT("v-2")})
	{
		TSharedPtr<FVersionInfo> Version = MakeShared<FVersionInfo>();
		Version->Guid = Guid;
		Version->ItemGuid = Row->Guid;
		Version->EditorName = FString(TEXT("Ed ")) + Guid;
		Database()->AddVersion(Version);
	}
	// A version counts as present on the device when its package folder exists. Only v-2 gets one,
	// so v-1 is expected in the cloud only and v-2 synced.
	IFileManager::Get().MakeDirectory(*UVornicContentManager::GetPackageFolder(TEXT("v-2")), true);
	const FVornicNewPortalItemData Item = Library->ConvertPackage(Row);
	ASSERT_TRUE(Item.bHasVersions);
	// The original plus the two stored versions. Names, guids and sync states are parallel lists,
	// so one index fits all three.
	ASSERT_EQ(Item.VersionNames.Num(), 3);
	EXPECT_EQ(Item.VersionNames[0], TEXT("Pump - Original Version"));
	EXPECT_EQ(Item.VersionNames[1], TEXT("Ed v-1 - Version 1"));
	EXPECT_EQ(Item.VersionNames[2], TEXT("Ed v-2 - Version 2"));
	EXPECT_EQ(Item.VersionGuids, TArray<FString>({TEXT("Item-A"), TEXT("v-1"), TEXT("v-2")}));
	EXPECT_EQ(Item.VersionSyncStates[1], EVornicNewPortalSyncState::CloudOnly);
	EXPECT_EQ(Item.VersionSyncStates[2], EVornicNewPortalSyncState::Synced);

	Library->HandleVersionSelected(Item, 2);
	// Stored under Item-A and asked for as item-a: the lookup takes no notice of letter case.
	EXPECT_EQ(Library->SelectedVersionGuid(TEXT("item-a")), TEXT("v-2"));
	Library->ConvertPackage(Row);
	// The root learns of the pick from the conversion, as the index 2 in the version list and not
	// as a guid.
	EXPECT_EQ(Root()->VersionSelections.FindRef(TEXT("Item-A")), 2);
	// Out of range and the original both forget the pick.
	Library->HandleVersionSelected(Item, 3);
	// Index 3 is one past the last version. It clears the earlier pick of v-2 instead of leaving
	// it in force.
	EXPECT_TRUE(Library->SelectedVersionGuid(TEXT("Item-A")).IsEmpty());
	// A valid pick is made first, so that the choice of the original has something to clear.
	Library->HandleVersionSelected(Item, 1);
	Library->HandleVersionSelected(Item, 0);
	EXPECT_FALSE(Library->SelectedVersions.Contains(TEXT("Item-A")));

	// A pick no longer among the versions selects the original on the root and reads as none.
	Library->SelectedVersions.Add(TEXT("Item-A"), TEXT("gone"));
	Library->ConvertPackage(Row);
	// The stale guid matches no entry of the list, so the index falls back to 0, the original.
	EXPECT_EQ(Root()->VersionSelections.FindRef(TEXT("Item-A")), 0);
	EXPECT_TRUE(Library->SelectedVersionGuid(TEXT("Item-A")).IsEmpty());

	ASSERT_TRUE(Library->FindPackage(TEXT("Item-A")).IsValid());
	EXPECT_FALSE(Library->FindPackage(TEXT("nowhere")).IsValid());
	// The failed lookup just above tells the user through the modal as well as returning nothing.
	EXPECT_TRUE(Root()->ConfirmModal->IsOpen());
}

TEST_F(PortalLibraryController, RebuildsFillEachTabByCategoryAndSkipLessons)
{
	Content->AddRow(TEXT("mine"), PackageType, 3, EModelCategory::eUSER);
	Content->AddRow(TEXT("demo"), PackageType, 3, EModelCategory::eVORNIC_DEMO);
	Content->AddRow(TEXT("shared"), PackageType, 3, EModelCategory::eSHARED);
	Content->AddRow(TEXT("bought"), PackageType, 3, EModelCategory::ePURCHASED);
	Content->AddRow(TEXT("ours"), PackageType, 3, EModelCategory::eVORNIC_MODELS);
	Content->AddRow(TEXT("store"), PackageType, 3, EModelCategory::eSTORE);
	Content->AddRow(TEXT("sharedstore"), PackageType, 3, EModelCategory::eSHARED_STORE);
	Content->AddRow(TEXT("course"), CourseType, 3, EModelCategory::eUSER);
	Library->RefreshLibrary();
	// The library database is shared by the tests of this program: only the rows made here count.
	auto TabOf = [this](const TCHAR* Guid) -> int32 {
		// Goes through the three fixed tabs in order and gives the number of the first one that
		// holds the guid, or -1 when none does. FindRef yields an empty list for a tab never
		// filled, so a missing tab needs no case of its own.
		for (EVornicNewPortalTab Tab : {EVornicNewPortalTab::MyModels, EVornicNewPortalTab::SharedWithMe, EVornicNewPortalTab::VornicModels})
		{
			if (Root()->TabItems.FindRef(Tab).ContainsByPredicate([Guid](const FVornicNewPortalItemData& Item) { return Item.Guid == Guid; }))
			{
				return int32(Tab);
			}
		}
		return -1;
	};
	// The numbers are the tabs' enumerator values: 0 for the user's models, 1 for shared ones, 2
	// for the Vornic models. The course is the user's own and is still on none of them, because
	// lessons are skipped.
	const TPair<const TCHAR*, int32> Expected[] = {{TEXT("mine"), 0}, {TEXT("demo"), 0}, {TEXT("shared"), 1}, {TEXT("bought"), 1},
		{TEXT("ours"), 2}, {TEXT("store"), -1}, {TEXT("sharedstore"), -1}, {TEXT("course"), -1}};
	for (const TPair<const TCHAR*, int32>& Case : Expected)
	{
		EXPECT_EQ(TabOf(Case.Key), Case.Value) << TCHAR_TO_UTF8(Case.Key);
	}

	// An added item is selected after the rebuild it asks for, once.
	Library->bSelectNextAddedContent = true;
	// The flag is used up by this call. The later addition of "mine" finds it lowered and so asks
	// for no selection.
	Library->HandleContentAdded(Record(TEXT("demo"), PackageType, 3));
	EXPECT_EQ(Library->PendingSelectGuid, TEXT("demo"));
	// The rebuild is made by hand here, so the test need not wait for the refresh timer.
	Library->RefreshLibrary();
	EXPECT_TRUE(Library->PendingSelectGuid.IsEmpty());
	EXPECT_EQ(Root()->SelectedItem.Guid, TEXT("demo"));
	Library->HandleContentAdded(Record(TEXT("mine"), PackageType, 3));
	EXPECT_TRUE(Library->PendingSelectGuid.IsEmpty());

	// Signing out forgets organisation tabs and picks and rebuilds at once.
	Library->HandleOrgAdded(TEXT("Org"), TEXT("ORG-1"));
	Library->HandleOrgAdded(TEXT("Org again"), TEXT("org-1"));
	// ORG-1 and org-1 are the same organisation; the first name stays.
	ASSERT_EQ(Library->OrgTabs.Num(), 1);
	EXPECT_EQ(Library->OrgTabs[0].OrganizationName, TEXT("Org"));
	Library->SelectedVersions.Add(TEXT("mine"), TEXT("v"));
	const int32 Before = Library->GetRebuildCount();
	Library->HandleLoggedOut();
	// Counted straight after the call, with no frame in between, so the rebuild does not go
	// through the delay timer.
	EXPECT_EQ(Library->GetRebuildCount(), Before + 1);
	EXPECT_EQ(Library->OrgTabs.Num(), 0);
	EXPECT_EQ(Root()->OrgTabs.Num(), 0);
	EXPECT_EQ(Library->SelectedVersions.Num(), 0);
}

TEST_F(PortalLibraryController, ChangeBurstsMergeIntoOneRebuildAtMostThreeSecondsLate)
{
	UVornicContentManager* Manager = Content->Content();
	FTestWorld& World = Content->World.Get();
	const int32 Start = Library->GetRebuildCount();
	// Both events alternate, which shows that they share one timer: separate timers would give two
	// rebuilds.
	for (int32 Index = 0; Index < 5; ++Index)
	{
		(Index % 2 ? Manager->OnCloudContentChanged : Manager->OnLocalContentChanged).Broadcast();
		// The gap of 0.1 s is shorter than the delay of 0.5 s, so each event arrives while the
		// timer is still armed and pushes it back.
		World.TickFor(0.1f, 0.01f);
	}
	// 0.5 s after the fifth, not before.
	World.TickFor(0.35f, 0.01f);
	// The loop already ran 0.1 s past the fifth event, so this is 0.45 s after it. The next 0.1 s
	// reaches 0.55 s and crosses the delay.
	EXPECT_EQ(Library->GetRebuildCount(), Start);
	World.TickFor(0.1f, 0.01f);
	EXPECT_EQ(Library->GetRebuildCount(), Start + 1);
	// A long quiet stretch: the merged events leave no second rebuild behind.
	World.TickFor(2.f, 0.01f);
	EXPECT_EQ(Library->GetRebuildCount(), Start + 1);

	// Requests every 0.4 s from 0 to 10 s: rebuilds at about 3.3, 6.9 and 10.5 s.
	TArray<double> Rebuilds;
	// The loop never sleeps, so the expected times hold only where Tick moves this clock forward
	// by its step.
	const double Origin = FPlatformTime::Seconds();
	int32 Seen = Library->GetRebuildCount();
	for (int32 Step = 0; Step <= 1100; ++Step)
	{
		// Forty steps of 0.01 s make the 0.4 s between requests, and step 1000 is the 10 s mark.
		// The loop runs on to 11 s so that the last rebuild, due at 10.5 s, still falls inside it.
		if (Step % 40 == 0 && Step <= 1000)
		{
			Library->RequestLibraryRefresh();
		}
		World.Tick(0.01f);
		if (Library->GetRebuildCount() != Seen)
		{
			Seen = Library->GetRebuildCount();
			Rebuilds.Add(FPlatformTime::Seconds() - Origin);
		}
	}
	// Must hold before the entries are indexed. The times follow from a 0.5 s delay that is pushed
	// back only until the burst is three seconds old: the request at 2.8 s sets 3.3 s and the one
	// at 3.2 s no longer moves it. The next burst starts at 3.6 s, and its request at 6.4 s sets
	// 6.9 s.
	ASSERT_EQ(Rebuilds.Num(), 3);
	EXPECT_NEAR(Rebuilds[0], 3.3, 0.05);
	EXPECT_NEAR(Rebuilds[1], 6.9, 0.05);
	EXPECT_NEAR(Rebuilds[2], 10.5, 0.05);

	// After the controller shuts down, its armed timer and the manager's events do nothing.
	Library->RequestLibraryRefresh();
	// Shut down with the timer armed on purpose. The wait below is longer than the delay, so a
	// timer still alive would show as one more rebuild.
	Library->Shutdown();
	Manager->OnLocalContentChanged.Broadcast();
	World.TickFor(1.f, 0.05f);
	EXPECT_EQ(Library->GetRebuildCount(), Seen);
}

// Runs the same command twice on the same file and changes just the folder's mode, so the mode
// alone decides the outcome.
TEST_F(PortalLibraryController, TheAuthoringToolsExportOpensOnlyFromAFolderNoOneElseCanWriteTo)
{
	const FString Export = UVornicNewPortalController::TessaryExportPath();
	const FString Folder = FPaths::GetPath(Export);
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("doc"), *Export));
	// Mode 0770 lets the group write to the folder, and that is enough for the export to be
	// refused.
	ASSERT_EQ(::chmod(TCHAR_TO_UTF8(*Folder), 0770), 0);
	// Kept as a pointer, so that the comparison tells whether new launch data was set and not
	// merely whether it looks alike.
	const TSharedPtr<FLaunchData> Before = Content->GameInstance()->GetRunData();
	Portal->HandleRootSettingChanged(TEXT("Tessary.LoadPackage"), FString());
	EXPECT_EQ(Content->GameInstance()->GetRunData(), Before) << "nothing was opened";
	EXPECT_TRUE(Root()->ConfirmModal->IsOpen());
	// The user reads the same message as for a missing file.
	EXPECT_EQ(Root()->ConfirmModal->GetMessageText(), UVornicNewPortalController::LocalizedMessage(TEXT("FileNotFoundError")));
	// The user's own folder: the export opens.
	ASSERT_EQ(::chmod(TCHAR_TO_UTF8(*Folder), 0700), 0);
	Portal->HandleRootSettingChanged(TEXT("Tessary.LoadPackage"), FString());
	const TSharedPtr<FLaunchData> Opened = Content->GameInstance()->GetRunData();
	ASSERT_TRUE(Opened.IsValid());
	EXPECT_NE(Opened, Before);
	EXPECT_EQ(Opened->Scene, Export);
	// The export folder lies outside the fixture's own cleanup, so the test removes it.
	IFileManager::Get().DeleteDirectory(*Folder, false, true);
}

TEST_F(PortalLibraryController, SortOrderAndGroupingStoreTheClampedNumber)
{
	struct FCase
	{
		const TCHAR* Setting;
		const TCHAR* Value;
		int32 Stored;
	};
	// Reading stops at the first character that is no digit, so 2x gives 2 and abc gives 0. The
	// result is then held to the allowed range: 9 comes down to the highest sort order and -4 goes
	// up to 0.
	for (const FCase& Case : {FCase{TEXT("Library.SortOrder"), TEXT("3"), 3}, FCase{TEXT("Library.SortOrder"), TEXT("abc"), 0},
			 FCase{TEXT("Library.SortOrder"), TEXT("9"), VornicNewPortalSort::MaxSortOrder}, FCase{TEXT("Library.Grouping"), TEXT("2x"), 2},
			 FCase{TEXT("Library.Grouping"), TEXT("-4"), 0}})
	{
		EXPECT_TRUE(Library->HandleSettingChanged(Case.Setting, Case.Value));
		// Starts at a value that no case expects, so an entry that was not written cannot pass.
		int32 Ini = -1;
		const bool bSort = FString(Case.Setting).EndsWith(TEXT("SortOrder"));
		ASSERT_TRUE(GConfig->GetInt(TEXT("VornicNewPortal"), bSort ? TEXT("SortOrder") : TEXT("Grouping"), Ini, GGameUserSettingsIni));
		EXPECT_EQ(Ini, Case.Stored) << TCHAR_TO_UTF8(Case.Value);
		// The sort order is kept twice, in the ini file and in the database settings, and both
		// must agree. For the grouping the ini file alone is checked.
		if (bSort)
		{
			FRunSettings Settings;
			ASSERT_TRUE(Database()->Get_Settings(Settings));
			EXPECT_EQ(Settings.sort_order, Case.Stored) << TCHAR_TO_UTF8(Case.Value);
		}
	}
	// False tells the caller that the setting is not one of the library's.
	EXPECT_FALSE(Library->HandleSettingChanged(TEXT("UI.LightMode"), TEXT("1")));
}

TEST_F(PortalLibraryController, LocalPicturesGetOneSmallCopySharedByImageId)
{
	const FString Source = MakePicture(TEXT("pic.jpg"), "640x360");
	// The address is empty, so the picture can come only from the file copied into the Thumbs
	// folder.
	ASSERT_TRUE(Database()->AddThumb(TEXT("Img-1.jpg"), TEXT(""), 0));
	// Copy takes the destination first and the source second.
	IFileManager::Get().Copy(*(Thumbs / TEXT("Img-1.jpg")), *Source);
	TSharedPtr<FVRPackageMetaData> First = Record(TEXT("one"), PackageType, 1);
	First->ImageID = TEXT("Img-1");
	TSharedPtr<FVRPackageMetaData> Second = Record(TEXT("two"), PackageType, 1);
	// The same id in other letter case. Both records must end up with one texture, which the
	// pointer comparison below checks.
	Second->ImageID = TEXT("img-1");
	UTexture2D* Texture = Library->ConvertPackage(First).Thumbnail;
	ASSERT_NE(Texture, nullptr);
	EXPECT_EQ(Texture->GetSizeX(), UVornicNewPortalLibraryController::ThumbnailWidth);
	EXPECT_EQ(Texture->GetSizeY(), UVornicNewPortalLibraryController::ThumbnailHeight);
	EXPECT_EQ(Library->ConvertPackage(Second).Thumbnail, Texture);
	// The small copy is also kept as a file beside the full picture, named with the id as first
	// written.
	EXPECT_TRUE(FPaths::FileExists(Thumbs / TEXT("Thumbnail_Img-1.jpg")));

	// Forgetting the picture removes its small copy; the next conversion makes it again.
	Library->InvalidateThumbnail(TEXT("Img-1"));
	EXPECT_FALSE(FPaths::FileExists(Thumbs / TEXT("Thumbnail_Img-1.jpg")));
	UTexture2D* Again = Library->ConvertPackage(First).Thumbnail;
	EXPECT_NE(Again, nullptr);
	// A new texture object, so the old one was really dropped from the cache and not handed out
	// again.
	EXPECT_NE(Again, Texture);

	// One full-size texture is held, by id.
	UTexture2D* Full = Root()->ResolveItemImage(TEXT("Img-1"));
	ASSERT_NE(Full, nullptr);
	// The full picture keeps its 640 pixels, unlike the small copy made from the same file.
	EXPECT_EQ(Full->GetSizeX(), 640);
	EXPECT_EQ(Library->LoadFullImage(TEXT("IMG-1")), Full);
	EXPECT_EQ(Library->LoadFullImage(TEXT("unknown")), nullptr);

	// A full-size file is named by a plain id and type, in the Thumbs folder only.
	EXPECT_EQ(UVornicNewPortalLibraryController::FullImagePath(TEXT("Img-1"), TEXT("jpg")), Thumbs / TEXT("Img-1.jpg"));
	// The bad part sits in the id in some cases and in the type in others, since both go into the
	// file name. An empty id or type is refused too. The answer is an empty path, which callers
	// have to check for.
	const TPair<const TCHAR*, const TCHAR*> NotPlain[] = {
		{TEXT("a/../b"), TEXT("jpg")}, {TEXT(".."), TEXT("jpg")}, {TEXT("Img-1"), TEXT("jpg/../../escape")}, {TEXT("Img-1"), TEXT("")}, {TEXT(""), TEXT("jpg")}};
	for (const TPair<const TCHAR*, const TCHAR*>& Case : NotPlain)
	{
		EXPECT_TRUE(UVornicNewPortalLibraryController::FullImagePath(Case.Key, Case.Value).IsEmpty()) << TCHAR_TO_UTF8(Case.Key) << " " << TCHAR_TO_UTF8(Case.Value);
	}
}

TEST_F(PortalLibraryController, CloudPicturesAreFetchedOnceAndOnlyWhenSafe)
{
	VornicTest::FHttpTestServer Server;
	const FString Good = MakePicture(TEXT("cloud.jpg"), "320x180");
	// Turns a local file into an address on the test server, with the path percent-encoded so that
	// it survives as a query value.
	auto Served = [&](const FString& Path) { return FString(UTF8_TO_TCHAR(Server.Url("/file?path=" + EncodedPath(Path)).c_str())); };

	ASSERT_TRUE(Database()->AddThumb(TEXT("cloud-1.jpg"), Served(Good), 0));
	TSharedPtr<FVRPackageMetaData> Row = Record(TEXT("c1"), PackageType, CloudBit);
	Row->ImageID = TEXT("cloud-1");
	// The collaboration lobby shows that model: its card is renewed once the picture is stored.
	ASSERT_TRUE(Database()->AddVRItem(Row, false));
	UVornicCollabManager* Collab = Content->GameInstance()->GetSubsystem<UVornicCollabManager>();
	ASSERT_NE(Collab, nullptr);
	UVornicNewPortalCollabController* Lobby = NewObject<UVornicNewPortalCollabController>(Portal);
	Lobby->Init(Portal);
	Portal->CollabController = Lobby;
	// The lobby's state is set directly, without joining one: a lobby guid and the guid of the
	// model it shows are what the renewal goes by.
	Collab->LobbyGuid = TEXT("lobby-pictures");
	Collab->Model.Guid = TEXT("c1");
	// An empty item on the lobby card. Finding c1 there later shows that the card was renewed by
	// the download.
	FVornicNewPortalItemData Stale;
	Portal->RootWidget->SetCollabModel(Stale);
	// Two conversions while the picture is on its way: one GET.
	Library->ConvertPackage(Row);
	Library->ConvertPackage(Row);
	// The cache key is the id in lower case. The entry appears once the download has been stored
	// and decoded.
	ASSERT_TRUE(PumpUntil([&] { return Library->ThumbnailCache.Contains(TEXT("cloud-1")); }));
	EXPECT_EQ(Portal->RootWidget->CollabLobby->Model.Guid, TEXT("c1"));
	EXPECT_NE(Portal->RootWidget->CollabLobby->Model.Thumbnail, nullptr);
	// Takes the lobby out again so that the downloads further down do not touch it.
	Collab->LobbyGuid.Empty();
	Portal->CollabController = nullptr;
	EXPECT_EQ(CountRequests(Server, "/file"), 1);
	EXPECT_TRUE(FPaths::FileExists(Thumbs / TEXT("cloud-1.jpg")));
	// Now served from the stored file: the count of requests is checked again below and is still
	// one.
	EXPECT_NE(Library->ConvertPackage(Row).Thumbnail, nullptr);

	// A local-only item fetches nothing; an address that is not http(s) fetches nothing.
	ASSERT_TRUE(Database()->AddThumb(TEXT("local-1.jpg"), Served(Good), 0));
	TSharedPtr<FVRPackageMetaData> LocalRow = Record(TEXT("l1"), PackageType, SavedBit);
	LocalRow->ImageID = TEXT("local-1");
	ASSERT_TRUE(Database()->AddThumb(TEXT("odd-1.jpg"), TEXT("httpx://h"), 0));
	TSharedPtr<FVRPackageMetaData> OddRow = Record(TEXT("o1"), PackageType, CloudBit);
	OddRow->ImageID = TEXT("odd-1");
	TSharedPtr<FVRPackageMetaData> EscapeRow = Record(TEXT("e1"), PackageType, CloudBit);
	EscapeRow->ImageID = TEXT("a/../b");
	for (const TSharedPtr<FVRPackageMetaData>& Quiet : {LocalRow, OddRow, EscapeRow})
	{
		Library->ConvertPackage(Quiet);
	}
	// A fixed wait, as the condition never holds. A request that should not happen gets 0.3 s to
	// turn up.
	PumpUntil([] { return false; }, 0.3);
	// Counts every request to the server, not just those for files, so the earlier GET must be the
	// only one.
	EXPECT_EQ(CountRequests(Server, "/"), 1);
	EXPECT_TRUE(Library->PendingThumbDownloads.Num() == 1);

	// A completion for an id that is not a plain name writes nothing.
	Library->HandleThumbDownloaded(TEXT("a/../b"), 200, Good);
	EXPECT_FALSE(FPaths::FileExists(FPaths::GetPath(Thumbs) / TEXT("b.jpg")));
	EXPECT_FALSE(FPaths::FileExists(Thumbs / TEXT("Thumbnail_a/../b.jpg")));

	// Missing, truncated, too many pixels or too many bytes: nothing is stored and nothing cached.
	TArray<uint8> Bytes;
	ASSERT_TRUE(FFileHelper::LoadFileToArray(Bytes, *Good));
	// A PNG cut in half keeps its header: it passes the size checks and fails to decode.
	TArray<uint8> PngBytes;
	ASSERT_TRUE(FFileHelper::LoadFileToArray(PngBytes, *MakePicture(TEXT("cut.png"), "320x180")));
	const FString Truncated = Content->Scratch / TEXT("truncated.png");
	FFileHelper::SaveArrayToFile(TArrayView<const uint8>(PngBytes.GetData(), PngBytes.Num() / 2), *Truncated);
	// The same JPEG whose frame header claims 20000 x 20000 pixels.
	TArray<uint8> Huge = Bytes;
	// Looks for the JPEG frame header, marked FF C0 for baseline or FF C2 for progressive. After
	// the marker come two length bytes and one for precision, so the height is at +5 and +6 and
	// the width at +7 and +8. The bound keeps all of these inside the array.
	for (int32 Index = 0; Index + 8 < Huge.Num(); ++Index)
	{
		if (Huge[Index] == 0xFF && (Huge[Index + 1] == 0xC0 || Huge[Index + 1] == 0xC2))
		{
			// JPEG stores numbers with the high byte first: 20000 is 0x4E20, so 4E is written and
			// then 20. The picture data stays that of a 320x180 image.
			Huge[Index + 5] = 20000 >> 8;
			Huge[Index + 6] = 20000 & 0xFF;
			Huge[Index + 7] = 20000 >> 8;
			Huge[Index + 8] = 20000 & 0xFF;
			break;
		}
	}
	const FString HugePath = Content->Scratch / TEXT("huge.jpg");
	FFileHelper::SaveArrayToFile(Huge, *HugePath);
	// A whole picture within the pixel cap whose file passes the byte cap.
	const FString WeightyPath = Content->Scratch / TEXT("weighty.png");
	// Random noise hardly compresses, so 2000 x 2000 pixels of three bytes each stay near 12
	// million bytes. The size is asserted next, since the case means nothing if the file falls
	// below the cap.
	const std::string Noise = ImageMagickTool() + " -size 2000x2000 xc:white +noise Random -type TrueColor -depth 8 '" + std::string(TCHAR_TO_UTF8(*WeightyPath)) + "'";
	ASSERT_EQ(std::system(Noise.c_str()), 0) << Noise;
	ASSERT_GT(IFileManager::Get().FileSize(*WeightyPath), FCappedResponseBody::PictureBytes);
	// Each entry fails for a different reason: no such page, a picture that will not decode, too
	// many pixels claimed, a plain body one byte over the cap, and a real picture over the cap.
	const TPair<FString, FString> Bad[] = {
		{TEXT("missing"), FString(UTF8_TO_TCHAR(Server.Url("/status/404").c_str()))},
		{TEXT("truncated"), Served(Truncated)},
		{TEXT("huge"), Served(HugePath)},
		{TEXT("heavy"), FString(UTF8_TO_TCHAR(Server.Url("/bytes?n=" + std::to_string(FCappedResponseBody::PictureBytes + 1)).c_str()))},
		{TEXT("weighty"), Served(WeightyPath)},
	};
	for (const TPair<FString, FString>& Case : Bad)
	{
		// The stored file name carries the type, so the PNG cases must be registered and looked
		// for as .png.
		const FString Type = Case.Key == TEXT("truncated") || Case.Key == TEXT("weighty") ? TEXT(".png") : TEXT(".jpg");
		ASSERT_TRUE(Database()->AddThumb(Case.Key + Type, Case.Value, 0));
		TSharedPtr<FVRPackageMetaData> BadRow = Record(Case.Key, PackageType, CloudBit);
		BadRow->ImageID = Case.Key;
		// Taken before the conversion, so that the wait below can prove the download was really
		// tried. Without that, the missing files could just mean that nothing was fetched.
		const int32 Requests = int32(Server.Requests().size());
		EXPECT_EQ(Library->ConvertPackage(BadRow).Thumbnail, nullptr);
		ASSERT_TRUE(PumpUntil([&] { return int32(Server.Requests().size()) > Requests; })) << TCHAR_TO_UTF8(*Case.Key);
		// The request has arrived but its answer may still be on the way, so half a second is left
		// for the controller to deal with it.
		PumpUntil([] { return false; }, 0.5);
		EXPECT_FALSE(FPaths::FileExists(Thumbs / (Case.Key + Type))) << TCHAR_TO_UTF8(*Case.Key);
		EXPECT_FALSE(FPaths::FileExists(Thumbs / (TEXT("Thumbnail_") + Case.Key + TEXT(".jpg")))) << TCHAR_TO_UTF8(*Case.Key);
		// The failure is not remembered in the cache either, not even as an empty entry.
		EXPECT_FALSE(Library->ThumbnailCache.Contains(Case.Key)) << TCHAR_TO_UTF8(*Case.Key);
	}

	// The lobby's covers: a whole picture becomes one, a picture over the byte cap never does.
	UVornicNewPortalCollabController* Covers = NewObject<UVornicNewPortalCollabController>(Portal);
	Covers->Init(Portal);
	const FString WholeCover = Served(Good);
	// The good cover comes first: it shows that covers work here, and the later counts of one rest
	// on it.
	Covers->RequestModelCover(WholeCover);
	ASSERT_TRUE(PumpUntil([&] { return Covers->ModelCovers.Contains(WholeCover); }));
	const int32 BeforeWeighty = int32(Server.Requests().size());
	Covers->RequestModelCover(Served(WeightyPath));
	ASSERT_TRUE(PumpUntil([&] { return int32(Server.Requests().size()) > BeforeWeighty; }));
	PumpUntil([] { return false; }, 1.0);
	// The one cover is the whole picture made above; a second entry would be the heavy one.
	EXPECT_EQ(Covers->ModelCovers.Num(), 1) << "a cover over the byte cap was made";
	// A cover of a few bytes but more pixels a side than a picture may have is never made either.
	const FString WidePath = Content->Scratch / TEXT("wide.png");
	// One pixel wider than the allowed side and two pixels high, so the file is tiny and the byte
	// cap cannot be what refuses it.
	const std::string Wide = ImageMagickTool() + " -size " + std::to_string(FVornicPortalPictureLimits::DefaultMaxSide + 1) + "x2 xc:white '"
		+ std::string(TCHAR_TO_UTF8(*WidePath)) + "'";
	ASSERT_EQ(std::system(Wide.c_str()), 0) << Wide;
	const int32 BeforeWide = int32(Server.Requests().size());
	Covers->RequestModelCover(Served(WidePath));
	ASSERT_TRUE(PumpUntil([&] { return int32(Server.Requests().size()) > BeforeWide; }));
	PumpUntil([] { return false; }, 1.0);
	EXPECT_EQ(Covers->ModelCovers.Num(), 1) << "a cover over the pixel cap was made";
}

TEST_F(PortalLibraryController, SavedEditsRenamePlaceholderPicturesAndNewCatalogsAreTheUsers)
{
	TArray<TSharedPtr<FVRPackageMetaData>> Saved;
	// Collects what the controller announces as added. An edit of an existing item is announced in
	// the same way as a new one, so both land here in order.
	Content->Content()->OnContentAdded.AddLambda([&Saved](TSharedPtr<FVRPackageMetaData> Meta) { Saved.Add(Meta); });

	// Pictures: 3,000,000 bytes of PNG are taken, one byte more or another type is refused.
	const FString Png = MakePicture(TEXT("pick.png"), "64x36");
	TArray<uint8> Bytes;
	ASSERT_TRUE(FFileHelper::LoadFileToArray(Bytes, *Png));
	// Zero bytes are appended after the complete picture, so it still decodes while the file
	// reaches exactly the allowed size.
	Bytes.SetNumZeroed(FVornicPortalPictureLimits::DefaultMaxPickedBytes);
	const FString Exact = Content->Scratch / TEXT("exact.png");
	FFileHelper::SaveArrayToFile(Bytes, *Exact);
	Bytes.Add(0);
	const FString Over = Content->Scratch / TEXT("over.png");
	FFileHelper::SaveArrayToFile(Bytes, *Over);
	// Named .png but holding text: the content decides, not the file name.
	const FString Text = Content->WriteText(TEXT("notes.png"), TEXT("not a picture at all"));
	for (const FString& Refused : {Over, Text})
	{
		Library->HandleImagePicked(Refused);
		EXPECT_TRUE(Library->PendingImagePath.IsEmpty()) << TCHAR_TO_UTF8(*Refused);
	}
	Library->HandleImagePicked(Exact);
	// Exactly at the limit is still accepted, so the limit is inclusive.
	EXPECT_EQ(Library->PendingImagePath, Exact);

	// Editing a model whose picture is a placeholder gives it a fresh lower-case id.
	TSharedPtr<FVRPackageMetaData> Row = Content->AddRow(TEXT("edit-me"), PackageType, SavedBit, EModelCategory::eUSER, TEXT("Default_Model"));
	Row->Publisher = TEXT("Old publisher");
	ASSERT_TRUE(Database()->AddVRItem(Row, false));
	// The picture is picked before the edit is saved, since saving is what takes up the pending
	// path. It also replaces the larger one picked above.
	Library->HandleImagePicked(Png);
	FVornicNewPortalModelEditResult Edit;
	Edit.Guid = TEXT("edit-me");
	Edit.Name = TEXT("Edited");
	Edit.Tags = {TEXT("a")};
	Library->HandleModelEdited(Edit);
	ASSERT_EQ(Saved.Num(), 1);
	const FVRPackageMetaData& Edited = *Saved[0];
	EXPECT_EQ(Edited.Title, TEXT("Edited"));
	// The edit left the publisher unset, and for an existing model the stored one is then kept. A
	// new catalog below takes the empty text as it is.
	EXPECT_EQ(Edited.Publisher, TEXT("Old publisher"));
	// Thirty-two hex digits and four hyphens make the 36 characters of a written-out GUID.
	EXPECT_EQ(Edited.ImageID.Len(), 36);
	EXPECT_EQ(Edited.ImageID, Edited.ImageID.ToLower());
	EXPECT_FALSE(Edited.ImageID.StartsWith(TEXT("default_")));
	ASSERT_TRUE(Edited.Resources.Contains(TEXT("png")));
	// The picture is listed among the resources under its file type, and its id must be the same
	// as the record's picture id.
	EXPECT_EQ(Edited.Resources[TEXT("png")].Id, Edited.ImageID);
	// Used up by the save, so the next edit does not get this picture by accident.
	EXPECT_TRUE(Library->PendingImagePath.IsEmpty());

	// A new catalog: the user's, saved here, dated in UTC, with the publisher as typed (also empty).
	FVornicNewPortalModelEditResult NewCatalog;
	// The guid is left empty, which is what makes this a new item and not an edit.
	NewCatalog.Name = TEXT("Folder");
	NewCatalog.bIsCatalog = true;
	Library->HandleModelEdited(NewCatalog);
	ASSERT_EQ(Saved.Num(), 2);
	const FVRPackageMetaData& Catalog = *Saved[1];
	EXPECT_EQ(Catalog.ModelType, CatalogType);
	EXPECT_EQ(Catalog.Status, SavedBit);
	EXPECT_EQ(Catalog.Category, EModelCategory::eUSER);
	EXPECT_TRUE(Catalog.Publisher.IsEmpty());
	FDateTime Parsed;
	EXPECT_TRUE(FDateTime::Parse(Catalog.Date, Parsed)) << TCHAR_TO_UTF8(*Catalog.Date);
	// Nineteen characters is the length of a form such as 2024-05-01 00:00:00, with neither
	// fractions nor a zone mark.
	EXPECT_EQ(Catalog.Date.Len(), 19);
	EXPECT_TRUE(Catalog.ImageID.IsEmpty());

	// Editing an item that is gone does nothing and keeps the pending picture.
	Library->PendingImagePath = Png;
	// The rest of the edit is unchanged, so the unknown guid alone makes it do nothing.
	Edit.Guid = TEXT("gone");
	Library->HandleModelEdited(Edit);
	EXPECT_EQ(Saved.Num(), 2);
	// Kept, unlike after a successful save, so the picked picture is not lost when the edit could
	// not be applied.
	EXPECT_EQ(Library->PendingImagePath, Png);
}

TEST_F(PortalLibraryController, AnOrganisationGetsOneTabListingOnlyItsCoursesSharedWithTheUser)
{
	Library->HandleOrgAdded(TEXT("Acme"), TEXT("org-a"));
	Library->HandleOrgAdded(TEXT("Acme again"), TEXT("ORG-A"));
	Library->HandleOrgAdded(TEXT("Beta"), TEXT("org-b"));
	ASSERT_EQ(Root()->OrgTabs.Num(), 2) << "the same organisation in other letter case adds no tab";
	EXPECT_EQ(Root()->OrgTabs[0].OrganizationName, TEXT("Acme"));

	struct FCourse
	{
		const TCHAR* Guid;
		const TCHAR* Org;
		EModelCategory Category;
	};
	// Two of the three courses each differ from the first in one point: co-own has the right
	// organisation but is the user's own, and co-other is shared but belongs to the other
	// organisation.
	for (const FCourse& Course : {FCourse{TEXT("co-shared"), TEXT("org-a"), EModelCategory::eSHARED}, FCourse{TEXT("co-own"), TEXT("org-a"), EModelCategory::eUSER},
			 FCourse{TEXT("co-other"), TEXT("org-b"), EModelCategory::eSHARED}})
	{
		TSharedPtr<FVRPackageMetaData> Row = Record(Course.Guid, CourseType, CloudBit, Course.Category);
		Row->OrgId = Course.Org;
		Row->bShowMain = true;
		ASSERT_TRUE(Database()->AddVRItem(Row, false));
	}
	// Called directly, so the lists are filled without waiting for a refresh.
	Library->RefreshOrgTabItems();
	// Gives the guids in the order the tab lists them; an organisation without a list gives an
	// empty array.
	const auto Listed = [this](const TCHAR* Org) {
		TArray<FString> Guids;
		for (const FVornicNewPortalItemData& Item : Root()->OrgTabItems.FindRef(Org))
		{
			Guids.Add(Item.Guid);
		}
		return Guids;
	};
	EXPECT_EQ(Listed(TEXT("org-a")), TArray<FString>({TEXT("co-shared")}));
	// The other organisation gets its own course and none of Acme's, so the filter works in both
	// directions.
	EXPECT_EQ(Listed(TEXT("org-b")), TArray<FString>({TEXT("co-other")}));
}

// One setting for each meaning of a picture cap, read by every door of it: the network's bytes
// (the engine's picture cap), the side of a picture the portal shows, the bytes of a picked file.
TEST_F(PortalLibraryController, PictureCapsAreOneSettingForEachMeaning)
{
	const FString Png = MakePicture(TEXT("capped.png"), "64x36");
	const int64 Size = IFileManager::Get().FileSize(*Png);
	ASSERT_GT(Size, 1);
	// One byte less than the file has, so the very same picture exceeds the cap by the smallest
	// amount.
	const FString Smaller = FString::Printf(TEXT("%lld"), static_cast<long long>(Size - 1));
	// The starting point: under the normal caps the picture is accepted, so each refusal below is
	// due to the one setting lowered there.
	EXPECT_TRUE(UVornicNewPortalLibraryController::IsAcceptablePicture(Png));
	{
		// The setting lasts until the end of its block and then returns to what it was, so the
		// caps are tested one at a time.
		const VornicTests::FScopedSetting Bytes(TEXT("HTTP"), TEXT("MaxPictureBytes"), *Smaller);
		EXPECT_FALSE(UVornicNewPortalLibraryController::IsAcceptablePicture(Png)) << "a byte more than the network's picture cap";
	}
	{
		// The picture is 64 pixels wide and 36 high, so a side of 63 is exceeded by the width
		// alone.
		const VornicTests::FScopedSetting Side(TEXT("VornicNewPortal"), TEXT("MaxPictureSide"), TEXT("63"), &GGameIni);
		EXPECT_FALSE(UVornicNewPortalLibraryController::IsAcceptablePicture(Png)) << "a pixel wider than the portal's picture side";
	}
	{
		// This cap belongs to picking a file, so it is tested through HandleImagePicked and not
		// through IsAcceptablePicture.
		const VornicTests::FScopedSetting Picked(TEXT("VornicNewPortal"), TEXT("MaxPickedPictureBytes"), *Smaller, &GGameIni);
		Library->HandleImagePicked(Png);
		EXPECT_TRUE(Library->PendingImagePath.IsEmpty()) << "a byte more than a picked picture may have";
	}
	// With the settings back in place the same file is accepted, which shows that the caps are
	// read at each use and not remembered.
	Library->HandleImagePicked(Png);
	EXPECT_EQ(Library->PendingImagePath, Png);
}
