// Keeping packages shared from another computer: copy into the library, database row, kept list,
// the saved notice, and opening the stored copy.
#include <gtest/gtest.h>

#include "../GUI/UIManagerProbe.h"
#include "Engine/World.h"
#include "HAL/FileManager.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/CommandLine.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Package/VRPackageMetaData.h"
#include "System/VornicGameInstance.h"
#include "System/VornicLocalPackage.h"
#include "System/VornicRIZiziriGlobals.h"
#include "Tests/EngineTestFixture.h"
#include "VornicSystemTestEnvironment.h"

#include <memory>

namespace
{
	// The tests compare this with the whole screen message, so a reworded notice has to be changed
	// here as well.
	const TCHAR* SavedText = TEXT("Saved to this device. You can open it any time from your library.");

	// Gives each test a fresh world with a started UVornicGameInstance and an empty kept list.
	// Tests build a fake download on disk, pass it to VornicLocalPackage, then check the library
	// folder, the database row, the config lines and the run data. The fixture clears only two
	// config sections; it does not remove library folders or database rows, so a new test should
	// use a package identifier of its own.
	class StoredPackageTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Root = FString(UTF8_TO_TCHAR(VornicSystemTests::PrivateRoot().c_str()));
			FTestWorld::FOptions Options;
			Options.GameInstanceClass = UVornicGameInstance::StaticClass();
			World = std::make_unique<FTestWorld>(Options);
			GameInstance = Cast<UVornicGameInstance>(World->GetGameInstance());
			// Emptied before StartGameInstance, so the start finds no options left over from the
			// test program's own command line.
			FCommandLine::Set(TEXT(""));
			GameInstance->StartGameInstance();
			World->Tick();
			// GConfig belongs to the process and outlives the world. Without this reset, lines
			// kept by one test would still be there in the next and break checks such as
			// KeptLines().Num() being 0.
			GConfig->SetArray(VornicLocalPackage::KeptSection, VornicLocalPackage::KeptKey, {}, GGameUserSettingsIni);
			GConfig->EmptySection(VornicLocalPackage::LastSection, GGameUserSettingsIni);
		}
		void TearDown() override { World.reset(); }

		// A downloaded package folder: its metadata file (named by Guid), a scene and an image.
		FString MakeDownload(const FString& Name, const FString& Guid = FString())
		{
			// Nothing empties this folder first, so each call needs its own Name (d1, d2, f0 and
			// so on) or files of an earlier download would mix in.
			const FString Folder = Root / TEXT("downloads") / Name;
			FFileHelper::SaveStringToFile(TEXT("doc"), *(Folder / TEXT("scene.vrsim")));
			FFileHelper::SaveStringToFile(TEXT("img"), *(Folder / TEXT("res/a.png")));
			if (!Guid.IsEmpty())
			{
				// "/" binds tighter than "+", so the extension is added to the finished path:
				// Folder/PKG-ADD-1.json.
				FFileHelper::SaveStringToFile(MetaData(Guid), *(Folder / Guid + TEXT(".json")));
			}
			return Folder;
		}

		static FString MetaData(const FString& Guid)
		{
			// Guid goes into the JSON unescaped, so it must hold no quote or backslash. The title
			// "T" differs from the titles the tests put in Info, which shows which of the two
			// reaches the database. The resource's Link is the file that opening the stored
			// package must end up at.
			return FString::Printf(TEXT("{\"Package\":{\"GUID\":\"%s\",\"Title\":\"T\"},")
								   TEXT("\"Resources\":[{\"GUID\":\"scene\",\"Link\":\"scene.vrsim\",\"Type\":\"vrsim\",\"Version\":\"1\"}]}"), *Guid);
		}

		TArray<FString> KeptLines() const
		{
			// Reads the raw config values instead of calling LoadKept, so the tests pin the stored
			// "package|share" form itself.
			TArray<FString> Lines;
			GConfig->GetArray(VornicLocalPackage::KeptSection, VornicLocalPackage::KeptKey, Lines, GGameUserSettingsIni);
			return Lines;
		}

		FString Root;
		std::unique_ptr<FTestWorld> World;
		UVornicGameInstance* GameInstance = nullptr;
	};

	TEST_F(StoredPackageTest, AddToLibraryCopiesRecordsAndRemembersOnce)
	{
		const FString Guid = TEXT("PKG-ADD-1");
		const FString Library = VornicLocalPackage::LibraryPackageDir(Guid);
		ASSERT_FALSE(Library.IsEmpty());
		// Planted before the copy: it must still be there afterwards, because adding a package
		// writes into an existing library folder without emptying it.
		FFileHelper::SaveStringToFile(TEXT("old"), *(Library / TEXT("extra.txt")));

		FVornicLocalPackageInfo Info;
		Info.Id = TEXT("share-1");
		Info.Title = TEXT("Shared Box");
		Info.Created = TEXT("2025-03-04T05:06:07Z");
		// With false as the last argument the notice is due at once; it is read below without a
		// tick in between.
		ASSERT_TRUE(VornicLocalPackage::AddToLibrary(GameInstance, Guid, MakeDownload(TEXT("d1"), Guid), Info, false));
		EXPECT_TRUE(IFileManager::Get().FileExists(*(Library / TEXT("scene.vrsim"))));
		EXPECT_TRUE(IFileManager::Get().FileExists(*(Library / TEXT("res/a.png"))));
		EXPECT_TRUE(IFileManager::Get().FileExists(*(Library / TEXT("extra.txt"))));

		TSharedPtr<FVRPackageMetaData> Row;
		ASSERT_TRUE(FVornicDatabaseManager::Get()->GetVRPackage(Guid, Row, EModelCategory::eNONE, TEXT("")));
		// The title given with the share wins over the "T" in the package's metadata file.
		EXPECT_EQ(Row->Title, TEXT("Shared Box"));
		// The ISO form 2025-03-04T05:06:07Z is stored with a space for the "T" and without the
		// "Z".
		EXPECT_EQ(Row->Date, TEXT("2025-03-04 05:06:07"));

		UVornicUIManager* UI = GameInstance->GetUIManager();
		EXPECT_EQ(VornicUITests::LatestScreenMessage(UI), SavedText);
		EXPECT_EQ(VornicUITests::LatestScreenMessageColour(UI), BACKGROUND_MAIN_COLOR);

		// Again with another share key and a date that is not ISO 8601: one line, the latest key.
		Info.Id = TEXT("share-2");
		Info.Created = TEXT("yesterday");
		ASSERT_TRUE(VornicLocalPackage::AddToLibrary(GameInstance, Guid, MakeDownload(TEXT("d2"), Guid), Info, false));
		EXPECT_EQ(KeptLines(), TArray<FString>({Guid + TEXT("|share-2")}));
		ASSERT_TRUE(FVornicDatabaseManager::Get()->GetVRPackage(Guid, Row, EModelCategory::eNONE, TEXT("")));
		// A date that cannot be read clears the stored one; the date from the first call does not
		// survive.
		EXPECT_TRUE(Row->Date.IsEmpty());
		const TArray<FKeptEntry> Kept = VornicLocalPackage::LoadKept();
		ASSERT_EQ(Kept.Num(), 1);
		EXPECT_EQ(Kept[0].Id, TEXT("share-2"));

		// A value is split at every "|": its first part is the package, its second the share; values
		// without both parts or without a package are skipped.
		GConfig->SetArray(VornicLocalPackage::KeptSection, VornicLocalPackage::KeptKey,
			{TEXT("g1|s1|later"), TEXT("g2|"), TEXT("|s3"), TEXT("g4")}, GGameUserSettingsIni);
		const TArray<FKeptEntry> Read = VornicLocalPackage::LoadKept();
		// "g1|s1|later" gives g1 and s1, and "g2|" counts because the empty text after the bar is
		// still a second part. "|s3" has no package and "g4" has no bar, so two entries remain.
		ASSERT_EQ(Read.Num(), 2);
		EXPECT_EQ(Read[0].Guid + TEXT("/") + Read[0].Id, TEXT("g1/s1"));
		EXPECT_EQ(Read[1].Guid + TEXT("/") + Read[1].Id, TEXT("g2/"));
	}

	TEST_F(StoredPackageTest, DownloadInsideTheLibraryFolderIsRecordedWithoutCopying)
	{
		const FString Guid = TEXT("PKG-IN-PLACE");
		const FString Library = VornicLocalPackage::LibraryPackageDir(Guid);
		FFileHelper::SaveStringToFile(TEXT("doc"), *(Library / TEXT("scene.vrsim")));
		FFileHelper::SaveStringToFile(MetaData(Guid), *(Library / Guid + TEXT(".json")));
		FVornicLocalPackageInfo Info;
		Info.Id = TEXT("k");
		// Source and target are the same folder here; the call must still succeed and write the
		// row.
		ASSERT_TRUE(VornicLocalPackage::AddToLibrary(GameInstance, Guid, Library, Info, false));
		TSharedPtr<FVRPackageMetaData> Row;
		EXPECT_TRUE(FVornicDatabaseManager::Get()->GetVRPackage(Guid, Row, EModelCategory::eNONE, TEXT("")));
	}

	TEST_F(StoredPackageTest, FailuresLeaveTheKeptListAlone)
	{
		FVornicLocalPackageInfo Info;
		Info.Id = TEXT("k");
		// A null game instance is answered with false.
		EXPECT_FALSE(VornicLocalPackage::AddToLibrary(nullptr, TEXT("G"), MakeDownload(TEXT("f0")), Info, false));
		// An identifier that would leave the library folder.
		EXPECT_FALSE(VornicLocalPackage::AddToLibrary(GameInstance, TEXT("../escape"), MakeDownload(TEXT("f1")), Info, false));
		EXPECT_FALSE(IFileManager::Get().DirectoryExists(*(FVornicVRPackageManager::Get().GetDataDirectory() / TEXT("escape"))));
		// One that would end a quoted launch option.
		EXPECT_FALSE(VornicLocalPackage::AddToLibrary(GameInstance, TEXT("x\" -tcapi"), MakeDownload(TEXT("f2")), Info, false));
		// A download that does not exist cannot be copied.
		EXPECT_FALSE(VornicLocalPackage::AddToLibrary(GameInstance, TEXT("PKG-MISSING"), Root / TEXT("no/such/folder"), Info, false));
		EXPECT_EQ(KeptLines().Num(), 0);
		EXPECT_TRUE(VornicUITests::LatestScreenMessage(GameInstance->GetUIManager()).IsEmpty());
	}

	TEST_F(StoredPackageTest, DeferredNoticeComesAfterOneAndAHalfSeconds)
	{
		FVornicLocalPackageInfo Info;
		Info.Id = TEXT("k");
		ASSERT_TRUE(VornicLocalPackage::AddToLibrary(GameInstance, TEXT("PKG-LATER"), MakeDownload(TEXT("d3"), TEXT("PKG-LATER")), Info, true));
		UVornicUIManager* UI = GameInstance->GetUIManager();
		// The notice is due at 1.5 seconds: 1.3 is still too early, and 1.3 + 0.4 = 1.7 is past
		// it.
		World->TickFor(1.3f);
		EXPECT_TRUE(VornicUITests::LatestScreenMessage(UI).IsEmpty());
		World->TickFor(0.4f);
		EXPECT_EQ(VornicUITests::LatestScreenMessage(UI), SavedText);
	}

	TEST_F(StoredPackageTest, OpenStoredStartsTheInstalledPackageForTheDevice)
	{
		EXPECT_EQ(VornicLocalPackage::StoredPackageSwitch(static_cast<uint8>(EDeviceCategory::eStandaloneHMD)), TEXT("-VROculusMobile"));
		EXPECT_EQ(VornicLocalPackage::StoredPackageSwitch(static_cast<uint8>(EDeviceCategory::eTouchScreen)), TEXT("-Mobile"));
		EXPECT_EQ(VornicLocalPackage::StoredPackageSwitch(static_cast<uint8>(EDeviceCategory::eDesktopComputer)), TEXT("-Desktop"));

		const FString Guid = TEXT("PKG-OPEN");
		FVornicLocalPackageInfo Info;
		Info.Id = TEXT("k");
		ASSERT_TRUE(VornicLocalPackage::AddToLibrary(GameInstance, Guid, MakeDownload(TEXT("d4"), Guid), Info, false));
		// Shared pointers compare by address, so an unknown package must leave the very same run
		// object in place. Holding it here also keeps that address from being reused by a new one.
		const TSharedPtr<FLaunchData> Before = GameInstance->GetRunData();
		VornicLocalPackage::OpenStored(GameInstance, TEXT("PKG-NOT-IN-LIBRARY"));
		EXPECT_EQ(GameInstance->GetRunData(), Before);

		VornicLocalPackage::OpenStored(GameInstance, Guid);
		World->Tick();
		const TSharedPtr<FLaunchData> Run = GameInstance->GetRunData();
		EXPECT_EQ(Run->Scene, VornicLocalPackage::LibraryPackageDir(Guid) / TEXT("scene.vrsim"));
		EXPECT_EQ(Run->ContentGuid, Guid);
		EXPECT_EQ(Run->NavigationMode, ENavigationMode::eDesktop);
		EXPECT_EQ(GameInstance->GetContentManager()->RunningPackageGUID, Guid);
	}

	TEST_F(StoredPackageTest, OpenDownloadsKeepsAndThenOpensTheKeptCopy)
	{
		FVornicLocalPackageInfo Info;
		Info.Id = TEXT("share-open");
		Info.Title = TEXT("Desk share");
		Info.Address = TEXT("127.0.0.1:9");
		Info.File = TEXT("/p.vrpackage");
		Info.bKeep = true;
		const FString PackageUrl = TEXT("http://127.0.0.1:9/p.vrpackage");

		VornicLocalPackage::Open(GameInstance, Info, true);
		World->Tick();
		TSharedPtr<FLaunchData> Run = GameInstance->GetRunData();
		EXPECT_EQ(Run->Scene, PackageUrl);
		EXPECT_EQ(Run->LocalPackage, TEXT("share-open"));
		// Asking to keep a share records nothing yet; the line is written once the download is
		// reported.
		EXPECT_EQ(KeptLines().Num(), 0);

		const FString Guid = TEXT("PKG-SHARED");
		// Stands in for the end of the download. Info.Id ties it to the keep requested by Open
		// above, and the notice then comes with the 1.5 second delay.
		VornicLocalPackage::OnPackageDownloaded(GameInstance, Info.Id, Guid, MakeDownload(TEXT("d5"), Guid));
		EXPECT_EQ(KeptLines(), TArray<FString>({Guid + TEXT("|share-open")}));
		World->TickFor(1.6f);
		EXPECT_EQ(VornicUITests::LatestScreenMessage(GameInstance->GetUIManager()), SavedText);

		VornicLocalPackage::Open(GameInstance, Info, true);
		World->Tick();
		// The same call now finds share-open in the kept list and opens the library copy instead
		// of the address.
		EXPECT_EQ(GameInstance->GetRunData()->Scene, VornicLocalPackage::LibraryPackageDir(Guid) / TEXT("scene.vrsim"));

		// Not kept: the share's address again; an address that is not http(s) opens nothing.
		VornicLocalPackage::Open(GameInstance, Info, false);
		// With false as the last argument the kept copy is passed over, although bKeep is still
		// set.
		EXPECT_EQ(GameInstance->GetRunData()->Scene, PackageUrl);
		// Taken again after the last Open, so the loop compares with the run that is current now.
		Run = GameInstance->GetRunData();
		for (const TCHAR* Address : {TEXT("file:///etc"), TEXT("h\" -tcapi")})
		{
			Info.Address = Address;
			VornicLocalPackage::Open(GameInstance, Info, false);
			EXPECT_EQ(GameInstance->GetRunData(), Run) << TCHAR_TO_UTF8(Address);
		}
	}

	TEST_F(StoredPackageTest, ADownloadWithoutAPendingKeepIsNotKept)
	{
		// No Open asked to keep share-x beforehand, so the download is only remembered, not added
		// to the library.
		VornicLocalPackage::OnPackageDownloaded(GameInstance, TEXT("share-x"), TEXT("PKG-X"), MakeDownload(TEXT("d6"), TEXT("PKG-X")));
		EXPECT_EQ(KeptLines().Num(), 0);

		// Asked to keep it later, the share's newest download is kept and opened without downloading again.
		FVornicLocalPackageInfo Info;
		// Differs from "share-x" only in case: the earlier download is still found, and the kept
		// line takes this spelling.
		Info.Id = TEXT("SHARE-X");
		Info.Address = TEXT("127.0.0.1:9");
		Info.bKeep = true;
		VornicLocalPackage::Open(GameInstance, Info, true);
		World->Tick();
		EXPECT_EQ(KeptLines(), TArray<FString>({TEXT("PKG-X|SHARE-X")}));
		EXPECT_EQ(GameInstance->GetRunData()->Scene, VornicLocalPackage::LibraryPackageDir(TEXT("PKG-X")) / TEXT("scene.vrsim"));
	}
}
