// The content manager's library: its model and folder layout, the first filling, deleting items
// and versions, starting and downloading packages, adding package files, editing items and exporting
// them.
#include <gtest/gtest.h>

#include "ContentTestWorld.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/PlatformTime.h"
#include "IImageWrapper.h"
#include "IImageWrapperModule.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicPathsManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Modules/ModuleManager.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"

#include <minizip/zip.h>
#include <sys/stat.h>

using VornicContentTests::FContentWorld;

namespace
{
	constexpr int32 Item = int32(EVRModelTypes::e_Package);
	constexpr int32 Catalog = int32(EVRModelTypes::e_Catalog);
	// Status values are combined as bits: Cloud | Saved marks a row held in both places, Saved
	// alone one that is on this device and not in the cloud. Most tests below pick the path under
	// test through this value.
	constexpr int32 Saved = int32(EModelStatus::eSAVED);
	constexpr int32 Cloud = int32(EModelStatus::eCLOUD);

	// An archive written entry by entry with minizip, names as given (no checks of ours).
	FString RawPackage(const FString& Path, const TArray<TPair<FString, FString>>& Entries)
	{
		// APPEND_STATUS_CREATE starts a new archive and replaces one already at that path, so a
		// test may write the same file name again in a loop.
		zipFile Zip = zipOpen64(TCHAR_TO_UTF8(*Path), APPEND_STATUS_CREATE);
		for (const TPair<FString, FString>& Entry : Entries)
		{
			// The converted text lives in a temporary that ends with its statement, so both
			// strings are copied before minizip gets pointers to them. Data.size() is then the
			// count of UTF-8 bytes, which can be larger than the number of characters.
			const std::string Name = TCHAR_TO_UTF8(*Entry.Key);
			const std::string Data = TCHAR_TO_UTF8(*Entry.Value);
			// Method 0 and level 0 store the entry uncompressed. The name goes into the archive
			// byte for byte, which is what lets a test write "../escape.txt" as an entry.
			zipOpenNewFileInZip64(Zip, Name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0);
			zipWriteInFileInZip(Zip, Data.data(), unsigned(Data.size()));
			zipCloseFileInZip(Zip);
		}
		zipClose(Zip, nullptr);
		return Path;
	}

	// Reads the size from the decoded JPEG header, so a file with a .jpg name but other content
	// does not pass. The two failures stay apart in a test's output: (0, 0) means the file could
	// not be read, (-1, -1) that it is not a JPEG.
	FIntPoint ImageSize(const FString& Path)
	{
		TArray<uint8> Bytes;
		if (!FFileHelper::LoadFileToArray(Bytes, *Path))
		{
			return FIntPoint(0, 0);
		}
		IImageWrapperModule& Module = FModuleManager::LoadModuleChecked<IImageWrapperModule>(FName(TEXT("ImageWrapper")));
		TSharedPtr<IImageWrapper> Jpeg = Module.CreateImageWrapper(EImageFormat::JPEG);
		if (!Jpeg.IsValid() || !Jpeg->SetCompressed(Bytes.GetData(), Bytes.Num()))
		{
			return FIntPoint(-1, -1);
		}
		return FIntPoint(int32(Jpeg->GetWidth()), int32(Jpeg->GetHeight()));
	}

	class ContentLibrary : public ::testing::Test
	{
	protected:
		// Each test gets a new world and loses it in TearDown, so rows, overlays, message boxes
		// and recorded web requests start from nothing. Static or global state such as GConfig,
		// the manual clock and the free-space override is not covered by this, and the tests that
		// change it put it back themselves.
		void SetUp() override { Env = std::make_unique<FContentWorld>(); }
		void TearDown() override { Env.reset(); }

		// The titles of the message boxes open now.
		TArray<FString> BoxTitles() const
		{
			TArray<FString> Titles;
			for (const FGuid& Guid : Env->UI()->GetMessageBoxGuids())
			{
				Titles.Add(Env->UI()->GetMessageModal(Guid)->GetTitleText());
			}
			return Titles;
		}

		std::unique_ptr<FContentWorld> Env;
	};
}

// These are mostly static helpers that need no library content. The path helpers answer an
// unusable name with an empty string, so a caller has to check for empty before it joins, writes
// or deletes anything.
TEST_F(ContentLibrary, FormatDateAndPlainNames)
{
	EXPECT_EQ(UVornicContentManager::FormatDate(TEXT("25/12/2023")), TEXT("2023-12-25 00:00:00"));
	EXPECT_EQ(UVornicContentManager::FormatDate(TEXT("25.12.2023")), TEXT("2023-12-25 00:00:00"));
	// The parts are taken in reverse order, day/month/year to year-month-day. With two parts there
	// is no year to put first, so "25/12" gives "-12-25 00:00:00" and not an error.
	EXPECT_EQ(UVornicContentManager::FormatDate(TEXT("25/12")), TEXT("-12-25 00:00:00"));

	// Each of these would be wrong as a single folder name: empty, the folder itself, a parent,
	// separators of either kind, a quote, a drive prefix or a line break. All three helpers must
	// agree, because a name let through by one of them would still reach the disk.
	for (const TCHAR* Bad : {TEXT(""), TEXT("."), TEXT(".."), TEXT("../.."), TEXT("a/b"), TEXT("a\\b"), TEXT("a\"b"), TEXT("C:x"), TEXT("a\nb")})
	{
		EXPECT_FALSE(UVornicContentManager::IsPlainName(Bad)) << TCHAR_TO_UTF8(Bad);
		EXPECT_TRUE(UVornicContentManager::GetPackageFolder(Bad).IsEmpty()) << TCHAR_TO_UTF8(Bad);
		EXPECT_TRUE(UVornicContentManager::GetImagePath(Bad).IsEmpty()) << TCHAR_TO_UTF8(Bad);
	}
	const FString Guid = TEXT("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
	EXPECT_TRUE(UVornicContentManager::IsPlainName(Guid));
	const FString Data = FVornicPathsManager::Get()->GetDataDirectory();
	EXPECT_EQ(UVornicContentManager::GetPackageFolder(Guid), Data / TEXT("Packages") / Guid);
	// The / operator binds more tightly than +, so the suffix is appended to the finished path:
	// the archive lies beside the package folder as Guid.vrpackage, not inside it.
	EXPECT_EQ(UVornicContentManager::GetPackageArchivePath(Guid), Data / TEXT("Packages") / Guid + TEXT(".vrpackage"));
	EXPECT_EQ(UVornicContentManager::GetThumbnailPath(TEXT("img")), Data / TEXT("Thumbs/Thumbnail_img.jpg"));
	EXPECT_TRUE(UVornicContentManager::IsInsideViewerFolders(UVornicContentManager::GetImagePath(TEXT("img"))));
	// The path begins with the Packages folder as text, but the first ".." leads back to the data
	// directory and the second to its parent. It has to be resolved before it is compared; a plain
	// prefix test would accept it.
	EXPECT_FALSE(UVornicContentManager::IsInsideViewerFolders(Data / TEXT("Packages/../../outside")));
	EXPECT_FALSE(UVornicContentManager::IsInsideViewerFolders(TEXT("/etc/passwd")));
	FDeviceData Desktop;
	Desktop.DeviceCategory = EDeviceCategory::eDesktopComputer;
	Desktop.Platform = EOSPlatform::eLinux;
	EXPECT_TRUE(UVornicContentManager::GetDropFolder(Desktop).IsEmpty()) << "a desktop has no drop folder";
	FDeviceData Phone;
	Phone.DeviceCategory = EDeviceCategory::eTouchScreen;
	Phone.Platform = EOSPlatform::eAndroid;
	EXPECT_EQ(UVornicContentManager::GetDropFolder(Phone), FVornicVRPackageManager::Get().GetDataDirectory());

	UWorld* World = Env->World.Get().GetWorld();
	EXPECT_NE(Env->Content()->GetLoginManager(), nullptr);
	// The flag is set on the live world, so it must be cleared again below before the fixture
	// takes that world down in the normal way.
	World->bIsTearingDown = true;
	EXPECT_EQ(Env->Content()->GetLoginManager(), nullptr) << "no login manager while the world is torn down";
	World->bIsTearingDown = false;
}

// The filling runs through the queue: OnUIModeChanged starts it and bContentInitialized turns true
// when it is done. From then on the flag keeps further mode changes from filling the library
// again.
TEST_F(ContentLibrary, FirstFillingBroadcastsOnceAndLaterPortalModesDoNothing)
{
	UVornicContentManager* Content = Env->Content();
	int32 CloudChanges = 0;
	int32 LocalChanges = 0;
	Content->OnCloudContentChanged.AddLambda([&] { ++CloudChanges; });
	Content->OnLocalContentChanged.AddLambda([&] { ++LocalChanges; });
	Content->OnUIModeChanged(EUIMode::ePORTAL);
	ASSERT_TRUE(Env->PumpQueue([&] { return Content->bContentInitialized; }));
	EXPECT_EQ(CloudChanges, 1);
	EXPECT_EQ(LocalChanges, 1);
	Content->OnUIModeChanged(EUIMode::ePORTAL);
	Content->OnUIModeChanged(EUIMode::eSCENE);
	// The condition is never true, so this pumps for the whole time limit. It gives an unwanted
	// second broadcast time to arrive before the count is checked; without it the check would pass
	// merely because nothing had run yet.
	Env->PumpQueue([] { return false; }, 0.3);
	EXPECT_EQ(CloudChanges, 1) << "the library is filled once";

	// Signed out, a refresh queues nothing; a failed interactive sign-in drops the seamless scene.
	Content->RefreshContent(true);
	EXPECT_EQ(Env->UI()->NumLoadings(), 0);
	Content->SeamlessSceneGUID = TEXT("/scenes/a.vrsim");
	Content->OnVornicLogin(false);
	EXPECT_TRUE(Content->SeamlessSceneGUID.IsEmpty());
	// The GUID is set by hand, since no package was launched here. Once portal mode has been
	// applied no package counts as running, so the value must be gone.
	Content->RunningPackageGUID = TEXT("P");
	Content->OnUIModeApplied(EUIMode::ePORTAL);
	EXPECT_TRUE(Content->RunningPackageGUID.IsEmpty());
}

// The row has the Saved bit without the Cloud bit, so the whole deletion happens inside the
// DeleteContent call. That is why the expectations follow at once without pumping, and why no
// overlay or request may appear.
TEST_F(ContentLibrary, LocalDeleteRemovesFolderImagesAndRowsWithoutARequest)
{
	UVornicContentManager* Content = Env->Content();
	const FString Guid = TEXT("LOCAL-1");
	// The image identifier differs from the GUID on purpose: the image and thumbnail must be found
	// through ImageID, and a deletion that used the GUID would take the wrong file.
	TSharedPtr<FVRPackageMetaData> Row = Env->AddRow(Guid, Item, Saved, EModelCategory::eUSER, TEXT("img-1"));
	const FString Folder = UVornicContentManager::GetPackageFolder(Guid);
	FFileHelper::SaveStringToFile(TEXT("doc"), *(Folder / TEXT("scene.vrsim")));
	FFileHelper::SaveStringToFile(TEXT("jpg"), *UVornicContentManager::GetImagePath(TEXT("img-1")));
	FFileHelper::SaveStringToFile(TEXT("jpg"), *UVornicContentManager::GetThumbnailPath(TEXT("img-1")));
	// A file named after the GUID in the thumbs folder is not the item's image.
	FFileHelper::SaveStringToFile(TEXT("jpg"), *UVornicContentManager::GetImagePath(Guid));
	TArray<FString> Deleted;
	Content->OnContentDeleted.AddLambda([&](const FString& Which) { Deleted.Add(Which); });

	Content->DeleteContent(Row);
	EXPECT_FALSE(IFileManager::Get().DirectoryExists(*Folder));
	EXPECT_FALSE(IFileManager::Get().FileExists(*UVornicContentManager::GetImagePath(TEXT("img-1"))));
	EXPECT_FALSE(IFileManager::Get().FileExists(*UVornicContentManager::GetThumbnailPath(TEXT("img-1"))));
	EXPECT_TRUE(IFileManager::Get().FileExists(*UVornicContentManager::GetImagePath(Guid)));
	EXPECT_FALSE(Env->HasRow(Guid));
	EXPECT_EQ(Deleted, TArray<FString>({Guid}));
	EXPECT_EQ(Env->UI()->NumLoadings(), 0);
	EXPECT_EQ(Env->UI()->NumMessageBoxes(), 0);
	EXPECT_TRUE(Env->Web.Requests().empty());
}

// Joined to the Packages folder without a check, these names would reach far: "" is Packages
// itself, ".." the data directory, "../Keep" the Keep folder and "../.." the data directory's
// parent. The two kept files sit where such a deletion would hit them.
TEST_F(ContentLibrary, IdentifiersThatAreNotPlainNamesDeleteNothing)
{
	UVornicContentManager* Content = Env->Content();
	const FString Data = FVornicPathsManager::Get()->GetDataDirectory();
	const FString Outside = Data / TEXT("Keep/file.txt");
	FFileHelper::SaveStringToFile(TEXT("keep"), *Outside);
	const FString Packages = Data / TEXT("Packages/keep.txt");
	FFileHelper::SaveStringToFile(TEXT("keep"), *Packages);
	int32 Deleted = 0;
	Content->OnContentDeleted.AddLambda([&](const FString&) { ++Deleted; });
	for (const TCHAR* Guid : {TEXT(""), TEXT("../.."), TEXT("../Keep"), TEXT("..")})
	{
		// The Cloud | Saved rows show that the name is refused before the web service is asked, as
		// no request may be recorded for them either.
		for (const int32 Status : {Saved, Cloud | Saved})
		{
			TSharedPtr<FVRPackageMetaData> Row = MakeShared<FVRPackageMetaData>();
			Row->Guid = Guid;
			Row->ImageID = TEXT("../../Keep/file");
			Row->ModelType = Item;
			Row->Status = Status;
			Content->DeleteContent(Row);
			// The inner step is called directly as well, so it must refuse the name by itself and
			// not rely on DeleteContent having checked it.
			Content->DeleteContent_Internal(Row);
		}
	}
	EXPECT_TRUE(IFileManager::Get().FileExists(*Outside));
	EXPECT_TRUE(IFileManager::Get().FileExists(*Packages));
	EXPECT_EQ(Deleted, 0);
	EXPECT_TRUE(Env->Web.Requests().empty());
}

// A row with the Cloud bit is deleted in two steps: the request goes out behind an overlay, and
// the local row goes only once a positive answer has come in during pumping. Shared items use
// another method and address than the user's own.
TEST_F(ContentLibrary, CloudDeletesAskTheWebServiceFirstSharedOnesWithTheContact)
{
	UVornicContentManager* Content = Env->Content();
	TSharedPtr<FVRPackageMetaData> Shared = Env->AddRow(TEXT("SHARED-1"), Item, Cloud | Saved, EModelCategory::eSHARED);
	// For a shared item the service also needs to know who shared it. This value has to come back
	// as contact_guid in the request body, while the user's own item is sent without that field.
	Shared->SharedFromGuid = TEXT("contact-9");
	TSharedPtr<FVRPackageMetaData> Own = Env->AddRow(TEXT("OWN-1"), Item, Cloud, EModelCategory::eUSER);
	Content->DeleteContent(Shared);
	EXPECT_TRUE(Env->HasRow(TEXT("SHARED-1"))) << "nothing is deleted before the answer";
	EXPECT_EQ(Env->UI()->NumLoadings(), 1);
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return !Env->HasRow(TEXT("SHARED-1")); }));
	ASSERT_EQ(Env->Web.Requests().size(), 1u);
	EXPECT_EQ(Env->Web.Requests()[0].Method, "PATCH");
	EXPECT_EQ(Env->Web.Requests()[0].Target, "/shared/delete");
	EXPECT_NE(Env->Web.Requests()[0].Body.find("\"contact_guid\":\"contact-9\""), std::string::npos) << Env->Web.Requests()[0].Body;
	EXPECT_EQ(Env->UI()->NumLoadings(), 0);
	EXPECT_EQ(Env->UI()->NumMessageBoxes(), 1);

	// A refusal keeps the item and tells the portal.
	Env->Web.SetAnswer("PUT", "/content/delete", 200, R"({"status":false,"status_code":"E_123"})");
	int32 Local = 0;
	Content->OnLocalContentChanged.AddLambda([&] { ++Local; });
	// The refusal comes with HTTP status 200, so it has to be read from "status":false in the
	// body. The wait is on the local-change broadcast because the row stays, and its disappearance
	// could not end the wait.
	Content->DeleteContent(Own);
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Local > 0; }));
	EXPECT_EQ(Env->Count("PUT", "/content/delete"), 1);
	EXPECT_EQ(Env->Web.Requests().back().Body.find("contact_guid"), std::string::npos);
	EXPECT_TRUE(Env->HasRow(TEXT("OWN-1")));
	EXPECT_EQ(Env->UI()->NumLoadings(), 0);
	// The count is cumulative: one box from the accepted deletion above and one from this refusal.
	EXPECT_EQ(Env->UI()->NumMessageBoxes(), 2);
}

// Deleting CAT-A walks down its members. CAT-B is linked in CAT-A alone and MEMBER-1 in CAT-B
// alone, and neither is listed on its own, so both go. ON-MAIN stays because it is listed on its
// own, ELSEWHERE because CAT-OTHER still holds it.
TEST_F(ContentLibrary, CatalogDeletionTakesUnsharedMembersAndEndsOnACycle)
{
	UVornicContentManager* Content = Env->Content();
	TSharedPtr<FVRPackageMetaData> Outer = Env->AddRow(TEXT("CAT-A"), Catalog, Saved);
	Env->AddRow(TEXT("CAT-B"), Catalog, Saved, EModelCategory::eUSER, FString(), false);
	Env->AddRow(TEXT("MEMBER-1"), Item, Saved, EModelCategory::eUSER, FString(), false);
	Env->AddRow(TEXT("ON-MAIN"), Item, Saved, EModelCategory::eUSER, FString(), true);
	Env->AddRow(TEXT("ELSEWHERE"), Item, Saved, EModelCategory::eUSER, FString(), false);
	Env->AddRow(TEXT("CAT-OTHER"), Catalog, Saved);
	FVornicDatabaseManager* Db = Env->Database();
	// The first argument is the item, the list holds the catalogs it is put into. This line puts
	// CAT-B into CAT-A and the next one puts CAT-A into CAT-B, so a walk that did not remember
	// visited catalogs would go round without end.
	ASSERT_TRUE(Db->AddItemCatalogs(TEXT("CAT-B"), {TEXT("CAT-A")}));
	ASSERT_TRUE(Db->AddItemCatalogs(TEXT("CAT-A"), {TEXT("CAT-B")})) << "a cycle of links";
	ASSERT_TRUE(Db->AddItemCatalogs(TEXT("MEMBER-1"), {TEXT("CAT-B")}));
	ASSERT_TRUE(Db->AddItemCatalogs(TEXT("ON-MAIN"), {TEXT("CAT-A")}));
	ASSERT_TRUE(Db->AddItemCatalogs(TEXT("ELSEWHERE"), {TEXT("CAT-A"), TEXT("CAT-OTHER")}));
	// A file on disk shows that a member is deleted in full, folder included, and not merely
	// removed from the database.
	FFileHelper::SaveStringToFile(TEXT("doc"), *(UVornicContentManager::GetPackageFolder(TEXT("MEMBER-1")) / TEXT("scene.vrsim")));

	Content->DeleteContent(Outer);
	EXPECT_FALSE(Env->HasRow(TEXT("CAT-A")));
	EXPECT_FALSE(Env->HasRow(TEXT("CAT-B")));
	EXPECT_FALSE(Env->HasRow(TEXT("MEMBER-1")));
	EXPECT_FALSE(IFileManager::Get().DirectoryExists(*UVornicContentManager::GetPackageFolder(TEXT("MEMBER-1"))));
	EXPECT_TRUE(Env->HasRow(TEXT("ON-MAIN")));
	EXPECT_TRUE(Env->HasRow(TEXT("ELSEWHERE")));
	EXPECT_TRUE(Env->HasRow(TEXT("CAT-OTHER")));

	// A cycle of two catalogs of which neither is listed on its own ends as well.
	TSharedPtr<FVRPackageMetaData> Loop = Env->AddRow(TEXT("LOOP-1"), Catalog, Saved, EModelCategory::eUSER, FString(), false);
	Env->AddRow(TEXT("LOOP-2"), Catalog, Saved, EModelCategory::eUSER, FString(), false);
	ASSERT_TRUE(Db->AddItemCatalogs(TEXT("LOOP-1"), {TEXT("LOOP-2")}));
	ASSERT_TRUE(Db->AddItemCatalogs(TEXT("LOOP-2"), {TEXT("LOOP-1")}));
	Content->DeleteContent(Loop);
	EXPECT_FALSE(Env->HasRow(TEXT("LOOP-1")));
	EXPECT_FALSE(Env->HasRow(TEXT("LOOP-2")));

	// The upload walk over a cycle of catalog links ends too.
	Env->AddRow(TEXT("CYC-1"), Catalog, Saved);
	Env->AddRow(TEXT("CYC-2"), Catalog, Saved);
	Db->AddItemCatalogs(TEXT("CYC-1"), {TEXT("CYC-2")});
	Db->AddItemCatalogs(TEXT("CYC-2"), {TEXT("CYC-1")});
	// Returning from this call is the check: a walk that followed CYC-1 to CYC-2 and back again
	// would not come back. What it uploads is not examined.
	Content->RecursiveUploadItemCatalogs(TEXT("CYC-1"));
	SUCCEED();
}

// A download under way is kept in DownloadsUnderWay with two GUIDs: one names the transfer, the
// other the overlay that shows it. A second start for the same archive within 1800 seconds joins
// the entry; an older entry is replaced.
TEST_F(ContentLibrary, DownloadsAreJoinedWithinHalfAnHourAndAFailureIsShownOnce)
{
	UVornicContentManager* Content = Env->Content();
	// With the manual clock, time moves by the Advance calls alone, so the half-hour limit can be
	// approached to the second without waiting.
	FPlatformTime::EnableManualClock();
	TSharedPtr<FVRPackageMetaData> Row = Env->AddRow(TEXT("DL-1"), Item, Cloud);
	// The package manager is a singleton shared by the whole process, so transfers are counted
	// against this starting value and not against zero.
	const int32 Before = FVornicVRPackageManager::Get().NumActiveTransfers();
	Content->StartVRPackage(Row, TEXT("-Desktop"), false, FString(), FString(), FString(), FString());
	ASSERT_EQ(Content->DownloadsUnderWay.Num(), 1);
	// The key is the archive path in lower case, so starts that differ only in the case of the
	// path meet in one entry.
	const FString Key = UVornicContentManager::GetPackageArchivePath(TEXT("DL-1")).ToLower();
	ASSERT_TRUE(Content->DownloadsUnderWay.Contains(Key));
	// This is a copy, because the entry in the map is changed by the second start and removed by
	// the error. The old GUIDs are needed for comparison after both.
	UVornicContentManager::FDownloadUnderWay First = Content->DownloadsUnderWay[Key];
	// One GUID serves both purposes at first. They part only when the overlay is opened again: the
	// new overlay gets its own GUID while the transfer keeps reporting under the old one.
	EXPECT_EQ(First.DownloadGuid, First.LoadingGuid);
	EXPECT_NE(Env->UI()->GetLoadingWidget(First.DownloadGuid), nullptr);
	EXPECT_EQ(FVornicVRPackageManager::Get().NumActiveTransfers(), Before + 1);

	// The overlay was closed meanwhile: a second start re-opens it with the last progress and
	// starts no second transfer.
	Content->OnAWSDownloadProgress(42, First.DownloadGuid);
	Env->UI()->HideLoading(First.LoadingGuid);
	// 1799 seconds is one second short of the limit, so the entry still counts as under way.
	FPlatformTime::AdvanceManualClock(1799.0);
	Content->StartVRPackage(Row, TEXT("-Desktop"), false, FString(), FString(), FString(), FString());
	EXPECT_EQ(FVornicVRPackageManager::Get().NumActiveTransfers(), Before + 1);
	const UVornicContentManager::FDownloadUnderWay Joined = Content->DownloadsUnderWay[Key];
	EXPECT_EQ(Joined.DownloadGuid, First.DownloadGuid);
	EXPECT_NE(Joined.LoadingGuid, First.LoadingGuid);
	// The joined entry still holds the progress reported before the overlay was closed, so the new
	// overlay can begin at 42 and not at zero.
	EXPECT_EQ(Joined.Progress, 42);
	EXPECT_NE(Env->UI()->GetLoadingWidget(Joined.LoadingGuid), nullptr);

	// Two failures of one transfer: one message, both overlays closed, the entry gone.
	const int32 Boxes = Env->UI()->NumMessageBoxes();
	Content->OnAWSError(TEXT("no access"), First.DownloadGuid, false);
	Content->OnAWSError(TEXT("no access"), First.DownloadGuid, false);
	EXPECT_EQ(Env->UI()->NumMessageBoxes(), Boxes + 1);
	// The transfer's GUID is remembered here after the first error. The entry itself is already
	// gone by the second call, so this set is what keeps the message from being shown twice.
	EXPECT_TRUE(Content->ReportedTransferErrors.Contains(First.DownloadGuid));
	EXPECT_EQ(Content->DownloadsUnderWay.Num(), 0);
	EXPECT_EQ(Env->UI()->GetLoadingWidget(Joined.LoadingGuid), nullptr);

	// After half an hour an entry counts as abandoned and a new download starts.
	Content->StartVRPackage(Row, TEXT("-Desktop"), false, FString(), FString(), FString(), FString());
	const FGuid Second = Content->DownloadsUnderWay[Key].DownloadGuid;
	// The second download started at 1799 on the manual clock, and this moves it to 3600. The
	// entry is then 1801 seconds old and past the limit, so the next start must not join it.
	FPlatformTime::AdvanceManualClock(1801.0);
	Content->StartVRPackage(Row, TEXT("-Desktop"), false, FString(), FString(), FString(), FString());
	EXPECT_NE(Content->DownloadsUnderWay[Key].DownloadGuid, Second);
	// The clock is switched for the whole process, so it goes back to real time before the wait
	// below and before any later test.
	FPlatformTime::DisableManualClock();
	// Transfers left running would outlive this test in the shared package manager and disturb the
	// counts of later ones. The wait is for tidiness, so its result is not checked.
	VornicTests::PumpUntil([] { return FVornicVRPackageManager::Get().NumActiveTransfers() == 0; }, 10.0);
}

// A package the web service offers, as a room's members launch one: its record, then the download
// grant and the archive from the store under the granted key reach the library, which unpacks and
// starts the package; started again, the saved copy runs without a second download.
TEST_F(ContentLibrary, PackageOfferedByTheWebServiceIsFetchedUnpackedAndStartedOnce)
{
	UVornicContentManager* Content = Env->Content();
	const FString Guid = TEXT("ROOM-PKG-1");
	const FString Archive = Env->MakePackage(TEXT("room"),
		{{Guid + TEXT(".json"), Env->WriteText(TEXT("meta.json"), FContentWorld::PackageJson(Guid, TEXT("img"), TEXT("png"), TEXT("img.png")))},
			{TEXT("scene.vrsim"), Env->WriteText(TEXT("scene.vrsim"), TEXT("doc"))}, {TEXT("img.png"), Env->WriteImage(TEXT("img.png"), 8, 8)}});
	TArray<uint8> Bytes;
	ASSERT_TRUE(FFileHelper::LoadFileToArray(Bytes, *Archive));
	// An archive contains zero bytes, so the string is built from pointer and length. Built from
	// the pointer alone, it would end at the first zero.
	Env->Web.ServePackage(TCHAR_TO_UTF8(*Guid), "Room", std::string(reinterpret_cast<const char*>(Bytes.GetData()), size_t(Bytes.Num())));
	// The stand-in is the object store too, named by the setting the viewer reads.
	GConfig->SetString(TEXT("VornicObjectStore"), TEXT("Endpoint"), UTF8_TO_TCHAR(Env->Web.Origin().c_str()), GEngineIni);

	TSharedPtr<FVRPackageMetaData> Offered;
	const TSharedPtr<FGetContentCommand> Record = MakeShared<FGetContentCommand>();
	Record->ContentGuid = Guid;
	// The record arrives through the queue, and the lambda writes into the local Offered. The wait
	// that follows keeps that local alive until the callback has run.
	Record->OnSuccess.BindLambda([&Offered](TSharedPtr<FVRPackageMetaData> Meta) { Offered = Meta; });
	FVornicRestManager::Get().GetContent(Record);
	ASSERT_TRUE(Env->PumpQueue([&] { return Offered.IsValid(); }));
	EXPECT_EQ(Offered->Title, TEXT("Room"));
	// Without the Saved bit the start below has no local copy to use and must go through the
	// download.
	EXPECT_EQ(Offered->Status & Saved, 0);

	Content->StartVRPackage(Offered, TEXT("-Desktop"), false, FString(), FString(), FString(), FString());
	// This single wait covers the grant, the download, the unpacking and the launch. If it runs
	// out, the printed fetch count tells whether the archive was ever requested.
	ASSERT_TRUE(Env->PumpQueue([&] { return Content->RunningPackageGUID == Guid; }, 30.0)) << Env->Web.PackageFetches(TCHAR_TO_UTF8(*Guid));
	const FString Folder = UVornicContentManager::GetPackageFolder(Guid);
	const TSharedPtr<FLaunchData> Run = Env->GameInstance()->GetRunData();
	ASSERT_TRUE(Run.IsValid());
	EXPECT_EQ(Run->Scene, Folder / TEXT("scene.vrsim"));
	EXPECT_EQ(Env->Web.PackageFetches(TCHAR_TO_UTF8(*Guid)), 1);

	// The GUID is cleared so that the check below proves the second start set it again. There is
	// no pumping between start and check: with the copy on disk, the launch happens inside the
	// call.
	Content->RunningPackageGUID.Reset();
	Content->StartVRPackage(Offered, TEXT("-Desktop"), false, FString(), FString(), FString(), FString());
	EXPECT_EQ(Content->RunningPackageGUID, Guid);
	EXPECT_EQ(Env->Web.PackageFetches(TCHAR_TO_UTF8(*Guid)), 1);
	// GConfig outlives the test, while the web service it was pointed at goes away with Env, so
	// the endpoint must not stay set.
	GConfig->SetString(TEXT("VornicObjectStore"), TEXT("Endpoint"), TEXT(""), GEngineIni);
	IFileManager::Get().DeleteDirectory(*Folder, false, true);
}

TEST_F(ContentLibrary, SavedPackageStartsWithTwoOptionsOrAsksForTheResource)
{
	UVornicContentManager* Content = Env->Content();
	const FString Guid = TEXT("RUN-1");
	const FString Folder = UVornicContentManager::GetPackageFolder(Guid);
	// As / binds before +, this is the file RUN-1.json inside the folder RUN-1. The scene beside
	// it is named after the GUID too, whereas the downloaded package above had scene.vrsim; both
	// namings must lead to a scene.
	FFileHelper::SaveStringToFile(FContentWorld::PackageJson(Guid, TEXT("img"), TEXT("png"), TEXT("img.png")), *(Folder / Guid + TEXT(".json")));
	FFileHelper::SaveStringToFile(TEXT("doc"), *(Folder / Guid + TEXT(".vrsim")));
	Env->AddRow(Guid, Item, Saved | Cloud);

	ASSERT_TRUE(Content->RunModelWithArguments(Guid, TEXT("-Desktop  -MR -third"), false, FString(), FString(), FString(), FString()));
	EXPECT_EQ(Content->RunningPackageGUID, Guid);
	EXPECT_EQ(Env->UI()->GetUIMode(), EUIMode::eSCENE);
	const TSharedPtr<FLaunchData> Run = Env->GameInstance()->GetRunData();
	ASSERT_TRUE(Run.IsValid());
	EXPECT_EQ(Run->Scene, Folder / Guid + TEXT(".vrsim"));
	EXPECT_EQ(Run->ContentGuid, Guid) << "the user's own cloud item runs with its GUID";

	// Both a 3D and a 360 scene: the chooser gets the first option only.
	const FString Two = TEXT("RUN-2");
	const FString TwoFolder = UVornicContentManager::GetPackageFolder(Two);
	// The folder holds this metadata and no scene files at all. The choice between 3D and 360 is
	// therefore offered from the listed resources, before anything looks for the scene itself.
	FFileHelper::SaveStringToFile(FContentWorld::PackageJson(Two, TEXT("img"), TEXT("png"), TEXT("img.png"),
									  TEXT(",{\"GUID\":\"pano\",\"Link\":\"pano.360sim\",\"Type\":\"360sim\",\"Version\":\"1\"}")),
		*(TwoFolder / Two + TEXT(".json")));
	Content->RunningPackageGUID.Reset();
	// True means the request was taken up, not that a package runs: the launch waits in
	// PendingLaunchChoice until the user picks a scene, and RunningPackageGUID stays empty until
	// then.
	EXPECT_TRUE(Content->RunModelWithArguments(Two, TEXT("-Desktop -MR -third"), false, FString(), FString(), FString(), FString()));
	EXPECT_TRUE(Content->RunningPackageGUID.IsEmpty());
	UVornicNewPortalController* Portal = Env->GameInstance()->GetSubsystem<UVornicNewPortalController>();
	ASSERT_NE(Portal, nullptr);
	EXPECT_EQ(Portal->PendingLaunchChoice.PackageGuid, Two);
	EXPECT_EQ(Portal->PendingLaunchChoice.LaunchOptions, TEXT("-Desktop"));

	// No scene file and no metadata: an error box each, nothing started.
	const int32 Boxes = Env->UI()->NumMessageBoxes();
	EXPECT_FALSE(Content->RunModelWithArguments(TEXT("MISSING"), TEXT("-Desktop"), false, FString(), FString(), FString(), FString()));
	// Naming the resource type skips the chooser, so this call gets as far as looking for the
	// scene. RUN-2 has metadata but no .vrsim file on disk, and that is reported with an error
	// box.
	EXPECT_FALSE(Content->RunModelWithArguments(Two, TEXT("-Desktop"), false, TEXT("vrsim"), FString(), FString(), FString()));
	EXPECT_EQ(Env->UI()->NumMessageBoxes(), Boxes + 2);
	EXPECT_TRUE(Content->RunningPackageGUID.IsEmpty());
}

// Follows one package through the whole add: unpacking, replacing the old folder, writing both
// JPEGs, storing the row and rewriting the metadata inside the folder. The record in Edited
// supplies the title, the description and the listing flag in place of the package's own.
TEST_F(ContentLibrary, AddingAPackageUnpacksMakesBothImagesAndRewritesTheMetadataAsUtf8)
{
	UVornicContentManager* Content = Env->Content();
	const FString Guid = TEXT("ADD-1");
	const FString Json = Env->WriteText(TEXT("meta.json"), FContentWorld::PackageJson(Guid, TEXT("img-add"), TEXT("png"),
		TEXT("Shared Packages/ADD-1/img-add.png")));
	const FString Image = Env->WriteImage(TEXT("img-add.png"), 1920, 1080);
	const FString Doc = Env->WriteText(TEXT("scene.vrsim"), TEXT("doc"));
	const FString Package = Env->MakePackage(TEXT("add1"), {{Guid + TEXT(".json"), Json}, {TEXT("img-add.png"), Image}, {TEXT("scene.vrsim"), Doc}});
	// A file of an earlier copy does not survive the swap.
	const FString Folder = UVornicContentManager::GetPackageFolder(Guid);
	FFileHelper::SaveStringToFile(TEXT("old"), *(Folder / TEXT("stale.txt")));
	TSharedPtr<FVRPackageMetaData> Edited = MakeShared<FVRPackageMetaData>();
	// The escapes keep the source in ASCII, and the umlauts show further down whether the metadata
	// really is written as UTF-8.
	Edited->Title = TEXT("Pumpenhaus \u00e4\u00f6\u00fc");
	Edited->Description = TEXT("Edited");
	Edited->bShowMain = false;
	TArray<TSharedPtr<FVRPackageMetaData>> Added;
	Content->OnContentAdded.AddLambda([&](TSharedPtr<FVRPackageMetaData> Record) { Added.Add(Record); });

	const FAddContentFromVRPackageResult Result = Content->AddContentFromVRPackage_Internal(Package, FString(), false, Edited, true);
	ASSERT_TRUE(Result.bSuccess) << TCHAR_TO_UTF8(*Result.ErrorTitle) << " " << TCHAR_TO_UTF8(*Result.ErrorMessage);
	EXPECT_TRUE(IFileManager::Get().FileExists(*(Folder / TEXT("scene.vrsim"))));
	EXPECT_FALSE(IFileManager::Get().FileExists(*(Folder / TEXT("stale.txt"))));
	EXPECT_EQ(ImageSize(UVornicContentManager::GetImagePath(TEXT("img-add"))), FIntPoint(1280, 720));
	// The thumbnail is 244 wide and keeps the 16:9 shape: 244 x 9 / 16 is 137.25, cut to 137.
	EXPECT_EQ(ImageSize(UVornicContentManager::GetThumbnailPath(TEXT("img-add"))), FIntPoint(244, 137));
	EXPECT_EQ(Env->UI()->NumLoadings(), 0);

	TSharedPtr<FVRPackageMetaData> Row;
	ASSERT_TRUE(Env->Database()->GetVRPackage(Guid, Row, EModelCategory::eNONE, FString()));
	EXPECT_EQ(Row->Title, Edited->Title);
	EXPECT_EQ(Row->Date, TEXT("2023-12-25 00:00:00"));
	// The status equals Saved exactly, so the Cloud bit is not set by an add that uploads nothing.
	EXPECT_EQ(Row->Status, Saved);
	EXPECT_EQ(Row->ModelType, Item);
	EXPECT_FALSE(Row->bShowMain);
	ASSERT_EQ(Added.Num(), 1);

	TArray<uint8> Bytes;
	ASSERT_TRUE(FFileHelper::LoadFileToArray(Bytes, *(Folder / Guid + TEXT(".json"))));
	ASSERT_GT(Bytes.Num(), 3);
	// 0xFF or 0xFE would begin a UTF-16 mark and 0xEF the UTF-8 one. JSON text without a mark
	// begins with a brace, so none of the three can be the first byte.
	EXPECT_FALSE(Bytes[0] == 0xFF || Bytes[0] == 0xFE || Bytes[0] == 0xEF) << "UTF-8 without a byte-order mark";
	const std::string Utf8(reinterpret_cast<const char*>(Bytes.GetData()), Bytes.Num());
	// Each umlaut takes two bytes in UTF-8, for example U+00E4 becomes C3 A4. A file in a
	// single-byte or UTF-16 encoding would not contain this sequence.
	EXPECT_NE(Utf8.find("Pumpenhaus \xc3\xa4\xc3\xb6\xc3\xbc"), std::string::npos);
	// The link keeps its leading folders and changes only its extension, from .png to .jpg, to
	// match the JPEG that the library makes of the image.
	EXPECT_NE(Utf8.find("Shared Packages/ADD-1/img-add.jpg"), std::string::npos);
	EXPECT_NE(Utf8.find("\"Tags\": []"), std::string::npos) << "the edited record's empty tag list";

	// An image within 1280 x 720 keeps its size; one wider or higher (a 1000 x 1000 one is higher)
	// becomes 1280 x 720.
	Content->CopyImage(TEXT("square"), Env->WriteImage(TEXT("square.png"), 1000, 1000));
	EXPECT_EQ(ImageSize(UVornicContentManager::GetImagePath(TEXT("square"))), FIntPoint(1280, 720));
	// 1280 is exactly the limit in width and still counts as within it, so the size is left alone.
	Content->CopyImage(TEXT("small"), Env->WriteImage(TEXT("small.png"), 1280, 700));
	EXPECT_EQ(ImageSize(UVornicContentManager::GetImagePath(TEXT("small"))), FIntPoint(1280, 700));
	// One side over the limit is enough. 1300 x 600 is too wide though not too high, and it
	// becomes 1280 x 720 as well, so the proportions of the source are not kept.
	Content->CopyImage(TEXT("wide"), Env->WriteImage(TEXT("wide.png"), 1300, 600));
	EXPECT_EQ(ImageSize(UVornicContentManager::GetImagePath(TEXT("wide"))), FIntPoint(1280, 720));
}

TEST_F(ContentLibrary, APackageWhoseRowCannotBeWrittenIsReportedAndNotUploaded)
{
	const FString Guid = TEXT("ADD-NOROW");
	const FString Json = Env->WriteText(TEXT("norow.json"), FContentWorld::PackageJson(Guid, TEXT("i"), TEXT("png"), TEXT("i.png")));
	const FString Package = Env->MakePackage(TEXT("norow"), {{Guid + TEXT(".json"), Json}, {TEXT("scene.vrsim"), Env->WriteText(TEXT("norow.vrsim"), TEXT("doc"))}});
	// A TEMP trigger belongs to this database connection and is not stored in the database file.
	// RAISE(ABORT) makes every insert into content fail while the rest of the add works normally.
	ASSERT_TRUE(Env->Database()->Execute(TEXT("CREATE TEMP TRIGGER refuse_rows BEFORE INSERT ON content BEGIN SELECT RAISE(ABORT, 'refused'); END")));
	// The upload is asked for here, which gives the check for no requests its meaning. The result
	// is not used because the failure has to reach the user as a message box.
	Env->Content()->AddContentFromVRPackage_Internal(Package, FString(), true, nullptr, false);
	// A marker behind anything the add queued: once it ran, an upload would have asked the service.
	bool bMarker = false;
	Env->World.GetQueue()->AddGenericToInQueue([&bMarker] { bMarker = true; });
	const bool bDrained = Env->PumpQueue([&bMarker] { return bMarker; });
	// The trigger is dropped before the drain result is asserted, because a failing ASSERT leaves
	// the test at once and would skip the clean-up.
	ASSERT_TRUE(Env->Database()->Execute(TEXT("DROP TRIGGER refuse_rows")));
	ASSERT_TRUE(bDrained);
	EXPECT_EQ(Env->UI()->NumMessageBoxes(), 1);
	EXPECT_TRUE(Env->Web.Requests().empty());
}

// Everything a package says about itself is checked before it becomes a path: entry names, its
// identifier, the image link and the preview type. RawPackage is used because these names have to
// reach the archive unaltered.
TEST_F(ContentLibrary, ArchivesWithClimbingNamesAndLinksLeavingThePackageAreRefused)
{
	UVornicContentManager* Content = Env->Content();
	const FString Doc = Env->WriteText(TEXT("doc.vrsim"), TEXT("doc"));
	int32 Index = 0;
	for (const TCHAR* Entry : {TEXT("../escape.txt"), TEXT("/abs/escape.txt"), TEXT("sub\\escape.txt")})
	{
		// Each case gets its own GUID, so a folder or row left by one case cannot be mistaken for
		// the result of another.
		const FString Guid = FString::Printf(TEXT("BAD-%d"), Index++);
		const FString Package = RawPackage(Env->Scratch / Guid + TEXT(".vrpackage"),
			{{Guid + TEXT(".json"), FContentWorld::PackageJson(Guid, TEXT("i"), TEXT("png"), TEXT("i.png"))}, {Entry, TEXT("doc")}});
		const FAddContentFromVRPackageResult Result = Content->AddContentFromVRPackage_Internal(Package, FString(), false, nullptr, false);
		EXPECT_FALSE(Result.bSuccess) << TCHAR_TO_UTF8(Entry);
		EXPECT_EQ(Result.ErrorTitle, TEXT("ExtractModelFailedTitle")) << TCHAR_TO_UTF8(Entry);
		// The metadata entry in these archives is fine and comes first, so this also shows that a
		// refusal partway leaves no half-filled package folder behind.
		EXPECT_FALSE(IFileManager::Get().DirectoryExists(*UVornicContentManager::GetPackageFolder(Guid))) << TCHAR_TO_UTF8(Entry);
		EXPECT_FALSE(Env->HasRow(Guid));
	}
	// From the folder Packages/BAD-0, the entry "../escape.txt" would have landed exactly here.
	EXPECT_FALSE(IFileManager::Get().FileExists(*(FVornicPathsManager::Get()->GetDataDirectory() / TEXT("Packages/escape.txt"))));
	// A package whose own identifier is not a plain name names no folder: it is refused before anything
	// is unpacked.
	for (const TCHAR* Guid : {TEXT("../ESCAPE"), TEXT("a/b")})
	{
		// The entry is called meta.json since the bad identifier stands in the JSON text, not in
		// an entry name. That way the identifier check is what refuses the package, and not the
		// entry-name check above.
		const FString Package = RawPackage(Env->Scratch / TEXT("named.vrpackage"),
			{{TEXT("meta.json"), FContentWorld::PackageJson(Guid, TEXT("i"), TEXT("png"), TEXT("i.png"))}, {TEXT("doc.vrsim"), TEXT("doc")}});
		const FAddContentFromVRPackageResult Result = Content->AddContentFromVRPackage_Internal(Package, FString(), false, nullptr, false);
		EXPECT_FALSE(Result.bSuccess) << TCHAR_TO_UTF8(Guid);
		EXPECT_EQ(Result.ErrorMessage, TEXT("Failed to extract metadata")) << TCHAR_TO_UTF8(Guid);
		EXPECT_FALSE(Env->HasRow(Guid));
	}

	const FAddContentFromVRPackageResult Missing = Content->AddContentFromVRPackage_Internal(Env->Scratch / TEXT("none.vrpackage"), FString(), false, nullptr, false);
	EXPECT_EQ(Missing.ErrorMessage, TEXT("FileNotFoundError"));
	UVornicContentManager::SetFreeSpaceForTesting(0);
	EXPECT_EQ(Content->AddContentFromVRPackage_Internal(Doc, FString(), false, nullptr, false).ErrorMessage, TEXT("ExtractDataMessage"));
	// The override is static and would outlast this test, leaving later adds and exports with no
	// room; -1 takes it away.
	UVornicContentManager::SetFreeSpaceForTesting(-1);

	// The image resource's link leaves the package or carries a quote: the file keeps it.
	for (const TCHAR* Link : {TEXT("../x.png"), TEXT("a\\\"b.png")})
	{
		// The second link reads a\"b.png in the JSON text, an escaped quote, so the file parses
		// and the link that comes out of it holds a bare quote.
		const FString Path = Env->WriteText(TEXT("link.json"), FContentWorld::PackageJson(TEXT("L"), TEXT("img"), TEXT("png"), Link));
		TSharedPtr<FVRPackageMetaData> Record = MakeShared<FVRPackageMetaData>();
		Record->ImageID = TEXT("img");
		Content->EditVRPackageJSONFile(Path, Record);
		FString Text;
		FFileHelper::LoadFileToString(Text, *Path);
		EXPECT_FALSE(Text.Contains(TEXT(".jpg"))) << TCHAR_TO_UTF8(Link);
		// The record must not gain a jpg resource either, or it would name an image that the
		// metadata file does not list.
		EXPECT_FALSE(Record->Resources.Contains(TEXT("jpg"))) << TCHAR_TO_UTF8(Link);
	}
	// A metadata file written as UTF-16 is read and written back as UTF-8.
	const FString Wide = Env->Scratch / TEXT("wide.json");
	// ForceUnicode writes UTF-16 with a byte-order mark. The editor has to recognise that on
	// reading, yet it writes UTF-8 whatever the input was.
	FFileHelper::SaveStringToFile(FContentWorld::PackageJson(TEXT("W"), TEXT("img"), TEXT("png"), TEXT("img.png")), *Wide,
		FFileHelper::EEncodingOptions::ForceUnicode);
	TSharedPtr<FVRPackageMetaData> WideRecord = MakeShared<FVRPackageMetaData>();
	WideRecord->ImageID = TEXT("img");
	WideRecord->Title = TEXT("Caf\u00e9");
	Content->EditVRPackageJSONFile(Wide, WideRecord);
	TArray<uint8> WideBytes;
	ASSERT_TRUE(FFileHelper::LoadFileToArray(WideBytes, *Wide));
	const std::string WideText(reinterpret_cast<const char*>(WideBytes.GetData()), WideBytes.Num());
	EXPECT_NE(WideText.find("\"Title\": \"Caf\xc3\xa9\""), std::string::npos) << WideText.substr(0, 80);
	EXPECT_NE(WideText.find("img.jpg"), std::string::npos);

	// A preview type that is not a plain name is not looked for.
	TSharedPtr<FVRPackageMetaData> Record = MakeShared<FVRPackageMetaData>();
	Record->Guid = TEXT("PREVIEW");
	Record->ImageID = TEXT("img");
	FVRPackageResourcesData Image;
	Image.Id = TEXT("img");
	// Resources are keyed by their type, and the type serves as a file extension. This key would
	// turn the preview's name into a climbing path, so it must be passed over and no thumbnail
	// made.
	Record->Resources.Add(TEXT("/../../x"), Image);
	Content->CopyPackagePreviewImage(Record);
	EXPECT_FALSE(IFileManager::Get().FileExists(*UVornicContentManager::GetThumbnailPath(TEXT("img"))));
}

TEST_F(ContentLibrary, DropFolderAddsNewPackagesAndDeletesOnlyAddedSources)
{
	UVornicContentManager* Content = Env->Content();
	const FString Drop = Env->Scratch / TEXT("drop");
	const FString Json = Env->WriteText(TEXT("drop.json"), FContentWorld::PackageJson(TEXT("DROP-1"), TEXT("i"), TEXT("png"), TEXT("i.png")));
	const FString Good = Env->MakePackage(TEXT("drop-good"), {{TEXT("DROP-1.json"), Json}});
	// Move takes the destination first and the source second.
	IFileManager::Get().Move(*(Drop / TEXT("good.vrpackage")), *Good);
	FFileHelper::SaveStringToFile(TEXT("not a zip"), *(Drop / TEXT("broken.vrpackage")));
	FFileHelper::SaveStringToFile(TEXT("text"), *(Drop / TEXT("notes.txt")));
	// Its metadata reads, but its identifier is no plain name, so it is never added.
	const FString Refused = Env->WriteText(TEXT("refused.json"), FContentWorld::PackageJson(TEXT("DROP..2"), TEXT("i"), TEXT("png"), TEXT("i.png")));
	IFileManager::Get().Move(*(Drop / TEXT("refused.vrpackage")), *Env->MakePackage(TEXT("drop-refused"), {{TEXT("DROP..2.json"), Refused}}));
	// The second argument asks for sources to be deleted after adding. It applies per package: the
	// good one goes, while the broken one, the refused one and the text file stay where they are.
	Content->AddPackagesFromFolder(Drop, true);
	EXPECT_TRUE(Env->HasRow(TEXT("DROP-1")));
	EXPECT_FALSE(IFileManager::Get().FileExists(*(Drop / TEXT("good.vrpackage"))));
	EXPECT_TRUE(IFileManager::Get().FileExists(*(Drop / TEXT("broken.vrpackage"))));
	EXPECT_TRUE(IFileManager::Get().FileExists(*(Drop / TEXT("refused.vrpackage"))));
	EXPECT_TRUE(IFileManager::Get().FileExists(*(Drop / TEXT("notes.txt"))));

	// As a standalone headset scans: the source stays; a package already held is skipped.
	const FString Headset = Env->Scratch / TEXT("headset");
	const FString Json2 = Env->WriteText(TEXT("drop2.json"), FContentWorld::PackageJson(TEXT("DROP-2"), TEXT("i"), TEXT("png"), TEXT("i.png")));
	IFileManager::Get().Move(*(Headset / TEXT("two.vrpackage")), *Env->MakePackage(TEXT("drop-two"), {{TEXT("DROP-2.json"), Json2}}));
	int32 Added = 0;
	Content->OnContentAdded.AddLambda([&](TSharedPtr<FVRPackageMetaData>) { ++Added; });
	Content->AddPackagesFromFolder(Headset, false);
	// The second scan finds the same source again, since nothing was deleted. It must notice that
	// DROP-2 is already in the library, so OnContentAdded fires once for the two scans.
	Content->AddPackagesFromFolder(Headset, false);
	EXPECT_TRUE(Env->HasRow(TEXT("DROP-2")));
	EXPECT_TRUE(IFileManager::Get().FileExists(*(Headset / TEXT("two.vrpackage"))));
	EXPECT_EQ(Added, 1);
}

// An export writes the package and then, if asked, runs an external builder to make a program from
// it. NumExportsUnderWay falling to zero marks the end of both, which is what the waits rely on.
TEST_F(ContentLibrary, ExportWritesTheMetadataFirstThenTheProgramAndReportsFailures)
{
	UVornicContentManager* Content = Env->Content();
	const FString Guid = TEXT("EXP-1");
	const FString Folder = UVornicContentManager::GetPackageFolder(Guid);
	FFileHelper::SaveStringToFile(TEXT("aaa"), *(Folder / TEXT("a.vrsim")));
	FFileHelper::SaveStringToFile(TEXT("img"), *(Folder / TEXT("b.png")));
	FFileHelper::SaveStringToFile(FContentWorld::PackageJson(Guid, TEXT("b"), TEXT("png"), TEXT("b.png")), *(Folder / Guid + TEXT(".json")));
	TSharedPtr<FVRPackageMetaData> Row = Env->AddRow(Guid, Item, Saved);

	// The program builder records its arguments.
	const FString Record = Env->Scratch / TEXT("builder-args.txt");
	// The script writes its arguments one per line and then creates an empty file at the third.
	// With the call -g, package, program, that third argument is the .exe path, so the later check
	// for the program file passes. The doubled %% becomes a single % for the shell's printf.
	const FString Builder = Env->WriteText(TEXT("builder.sh"), FString::Printf(TEXT("#!/bin/sh\nprintf '%%s\\n' \"$@\" > '%s'\n: > \"$3\"\n"), *Record));
	// WriteText leaves a plain text file; the execute bit is needed before it can be started as a
	// program.
	chmod(TCHAR_TO_UTF8(*Builder), 0700);
	GConfig->SetString(TEXT("VornicShowroom"), TEXT("ExecutablePath"), *Builder, GEngineIni);

	const FString Destination = Env->Scratch / TEXT("out/export.vrpackage");
	IFileManager::Get().MakeDirectory(*FPaths::GetPath(Destination), true);
	Content->ExportModel(Row, Destination, false, FString(), true);
	EXPECT_EQ(Env->UI()->NumLoadings(), 1);
	// The same export again while it runs joins it.
	Content->ExportModel(Row, Destination, false, FString(), true);
	EXPECT_EQ(Env->UI()->NumLoadings(), 1);
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Content->NumExportsUnderWay() == 0; }));
	TArray<FString> Entries;
	ASSERT_TRUE(FVornicZipInside::ListEntries(Destination, Entries));
	ASSERT_EQ(Entries.Num(), 3);
	// In name order a.vrsim would come before EXP-1.json, so this proves that the metadata is put
	// first deliberately.
	EXPECT_EQ(Entries[0], Guid + TEXT(".json"));
	FString Args;
	ASSERT_TRUE(FFileHelper::LoadFileToString(Args, *Record));
	EXPECT_EQ(Args, FString::Printf(TEXT("-g\n%s\n%s\n"), *Destination, *FPaths::ChangeExtension(Destination, TEXT("exe"))));
	EXPECT_TRUE(IFileManager::Get().FileExists(*FPaths::ChangeExtension(Destination, TEXT("exe"))));
	EXPECT_EQ(Env->UI()->NumLoadings(), 0);
	EXPECT_EQ(Env->UI()->NumMessageBoxes(), 0);

	// Too little room for the package, and a builder that fails: "ExportingFailed" each time.
	UVornicContentManager::SetFreeSpaceForTesting(4);
	// With 4 bytes free, the two 3-byte files alone are already too much. The refusal comes inside
	// the call, so the box is there without pumping and no partial archive is left.
	Content->ExportModel(Row, Env->Scratch / TEXT("out/small.vrpackage"), false, FString(), false);
	EXPECT_EQ(Env->UI()->NumMessageBoxes(), 1);
	EXPECT_FALSE(IFileManager::Get().FileExists(*(Env->Scratch / TEXT("out/small.vrpackage"))));
	UVornicContentManager::SetFreeSpaceForTesting(-1);
	// The script is replaced at the same path, so the ExecutablePath setting still points to it.
	// Exit code 3 must count as a failed build.
	Env->WriteText(TEXT("builder.sh"), TEXT("#!/bin/sh\nexit 3\n"));
	Content->ExportModel(Row, Env->Scratch / TEXT("out/second.vrpackage"), false, FString(), true);
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Content->NumExportsUnderWay() == 0; }));
	EXPECT_EQ(Env->UI()->NumMessageBoxes(), 2);
	EXPECT_EQ(Env->UI()->NumLoadings(), 0);

	// The program is built off the game thread: this builder finishes only once the game thread has
	// seen it start and answered.
	const FString Started = Env->Scratch / TEXT("builder-started");
	const FString Answer = Env->Scratch / TEXT("builder-answer");
	// The script signals its start and then polls for the answer, giving up with exit code 4 after
	// 200 rounds of 0.05 seconds, about ten seconds. If the builder blocked the game thread, the
	// answer could not be written and the export would end in an error box.
	Env->WriteText(TEXT("builder.sh"), FString::Printf(TEXT("#!/bin/sh\n: > '%s'\ni=0\nwhile [ ! -e '%s' ]; do i=$((i+1)); [ $i -gt 200 ] && exit 4; sleep 0.05; done\n: > \"$3\"\n"),
		*Started, *Answer));
	const FString Waited = Env->Scratch / TEXT("out/waited.vrpackage");
	Content->ExportModel(Row, Waited, false, FString(), true);
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return IFileManager::Get().FileExists(*Started); }));
	FFileHelper::SaveStringToFile(TEXT("go"), *Answer);
	// The limit of 20 is longer than the roughly ten seconds the script waits, so a blocked game
	// thread shows up as a failed export and not as a mere timeout.
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Content->NumExportsUnderWay() == 0; }, 20.0));
	EXPECT_EQ(Env->UI()->NumMessageBoxes(), 2) << "no failure";
	EXPECT_TRUE(IFileManager::Get().FileExists(*FPaths::ChangeExtension(Waited, TEXT("exe"))));
	// The setting lives in GConfig beyond this test, whose scratch script must not be used by
	// others.
	GConfig->SetString(TEXT("VornicShowroom"), TEXT("ExecutablePath"), TEXT(""), GEngineIni);
}

// CloudChanges counts completed refreshes that are announced, and each step below expects an exact
// total. The first filling accounts for one and the sign-in for the second; the quiet refresh
// after a foreground return must leave it there.
TEST_F(ContentLibrary, SignInRefreshesBehindAnOverlayAndAForegroundReturnQuietly)
{
	UVornicContentManager* Content = Env->Content();
	UVornicLoginManager* Login = Env->GameInstance()->GetLoginManager();
	int32 CloudChanges = 0;
	Content->OnCloudContentChanged.AddLambda([&] { ++CloudChanges; });
	Env->UI()->SetUIMode(EUIMode::ePORTAL);
	ASSERT_TRUE(Env->PumpQueue([&] { return Content->bContentInitialized; }));
	ASSERT_EQ(CloudChanges, 1);

	Login->SetSignedInUser(true, TEXT("ann@example.com"), TEXT("Ann"), TOptional<FDataOrganizationInfo>(), TEXT("u-1"));
	EXPECT_EQ(Env->UI()->NumLoadings(), 1) << "RetrievingUserContent";
	ASSERT_TRUE(Env->PumpQueue([&] { return CloudChanges == 2; }));
	EXPECT_EQ(Env->UI()->NumLoadings(), 0) << "hidden after the retrievals, failed or not";

	Content->OnAppEnteredForeground();
	EXPECT_EQ(Env->UI()->NumLoadings(), 0);
	// Pumping to the limit lets the quiet refresh finish, so an announcement at its end would be
	// counted before the next check.
	Env->PumpQueue([] { return false; }, 0.3);
	EXPECT_EQ(CloudChanges, 2) << "a quiet refresh announces nothing at its end";

	// Lesson changes reach only a user with an organisation.
	Content->OnCloudLessonChanged(MakeShared<FJsonObject>());
	Env->PumpQueue([] { return false; }, 0.3);
	EXPECT_EQ(CloudChanges, 2);
	// The organisation is set straight on the signed-in user, so the same lesson event that was
	// ignored a moment ago now leads to a refresh.
	Login->GetUserInfo()->RefOrg = TEXT("org-1");
	Content->OnCloudLessonChanged(MakeShared<FJsonObject>());
	ASSERT_TRUE(Env->PumpQueue([&] { return CloudChanges == 3; }));

	// "share" exactly, signed in or not; "Share" does nothing.
	TSharedPtr<FJsonObject> Notice = MakeShared<FJsonObject>();
	Notice->SetStringField(TEXT("queue_type"), TEXT("Share"));
	Content->OnNewNotificationReceived(Notice);
	Login->SetSignedInUser(false, FString(), FString(), TOptional<FDataOrganizationInfo>());
	Notice->SetStringField(TEXT("queue_type"), TEXT("share"));
	Content->OnNewNotificationReceived(Notice);
	ASSERT_TRUE(Env->PumpQueue([&] { return CloudChanges == 4; }));
	// Had "Share" or the sign-out caused a refresh too, the count would go on to 5. The extra
	// pumping gives it the time to do so before the last check.
	Env->PumpQueue([] { return false; }, 0.3);
	EXPECT_EQ(CloudChanges, 4);
}

// A seamless scene is held in SeamlessSceneGUID, which may be a file path or a GUID, until the
// login outcome is known. A failed automatic login goes on to open it, unlike the failed
// interactive sign-in tested above, which drops it.
TEST_F(ContentLibrary, SeamlessScenePathOpensTheSceneLevelOutOfPortalMode)
{
	UVornicContentManager* Content = Env->Content();
	// Called with nothing pending, this has to return without effect.
	Content->HandleSeamlessScene();
	Content->SeamlessSceneGUID = TEXT("/scenes/seamless one.vrsim");
	Content->OnVornicAutoLoginFailed();
	// The value is emptied when the scene is handled, so the same scene is not opened again by a
	// later login event.
	ASSERT_TRUE(Env->PumpQueue([&] { return Content->SeamlessSceneGUID.IsEmpty(); }));
	const TSharedPtr<FLaunchData> Run = Env->GameInstance()->GetRunData();
	ASSERT_TRUE(Run.IsValid());
	EXPECT_EQ(Run->Scene, TEXT("/scenes/seamless one.vrsim"));
	EXPECT_TRUE(Run->SceneGuid.IsEmpty());
	EXPECT_FALSE(Run->bPortalMode);

	// A GUID names a library item; one the library does not hold starts nothing.
	Content->SeamlessSceneGUID = FGuid::NewGuid().ToString();
	Content->HandleSeamlessScene();
	ASSERT_TRUE(Env->PumpQueue([&] { return Content->SeamlessSceneGUID.IsEmpty(); }));
	// This compares the pointers: the run data is still the very object of the scene started
	// above, so no new launch has replaced it.
	EXPECT_EQ(Env->GameInstance()->GetRunData(), Run);
	EXPECT_EQ(Content->DownloadsUnderWay.Num(), 0);
}

// ShareItem takes three ways here: an item shared by someone else ends in a message box, a lesson
// leads neither to an overlay nor to the completion call, and a local package is uploaded before
// it is shared. The same OnDone goes to all three, so its count tells which of them completed.
TEST_F(ContentLibrary, SharingChecksOwnershipAndUploadsLocalItemsFirst)
{
	UVornicContentManager* Content = Env->Content();
	int32 Done = 0;
	const TFunction<void()> OnDone = [&Done] { ++Done; };
	TMap<FString, EContactType> Contacts;
	Contacts.Add(TEXT("c-1"), EContactType::Contact);

	Content->ShareItem(Env->AddRow(TEXT("SH-SHARED"), Item, Cloud, EModelCategory::eSHARED), Contacts, true, false, OnDone);
	EXPECT_EQ(Env->UI()->NumMessageBoxes(), 1) << "ModelOwningError";
	Content->ShareItem(Env->AddRow(TEXT("SH-LESSON"), int32(EVRModelTypes::e_LESSON), Cloud), Contacts, true, false, OnDone);
	EXPECT_EQ(Env->UI()->NumLoadings(), 0);
	// The completion call could come late through the queue, so the limit is used up before the
	// count is required to be zero.
	Env->PumpQueue([] { return false; }, 0.3);
	EXPECT_EQ(Done, 0);

	// A local package: uploaded first behind its overlay; the end runs whatever the upload did.
	int32 CloudChanges = 0;
	Content->OnCloudContentChanged.AddLambda([&] { ++CloudChanges; });
	Content->ShareItem(Env->AddRow(TEXT("SH-LOCAL"), Item, Saved), Contacts, true, false, OnDone);
	EXPECT_EQ(Env->UI()->NumLoadings(), 1) << "UploadingForSharing";
	ASSERT_TRUE(Env->PumpQueue([&] { return Done == 1; }));
	EXPECT_EQ(CloudChanges, 1);
	EXPECT_EQ(Env->UI()->NumLoadings(), 0);
}

TEST_F(ContentLibrary, EditsOfLocalOrOthersItemsStayHereAndACloudEditUploadsItsLocalCatalogFirst)
{
	UVornicContentManager* Content = Env->Content();
	int32 LocalChanges = 0;
	int32 Added = 0;
	Content->OnLocalContentChanged.AddLambda([&] { ++LocalChanges; });
	Content->OnContentAdded.AddLambda([&](TSharedPtr<FVRPackageMetaData>) { ++Added; });

	// Only on this device, or not the user's own: the row changes and the portal is told at once.
	for (const TSharedPtr<FVRPackageMetaData>& Row : {Env->AddRow(TEXT("ED-LOCAL"), Item, Saved), Env->AddRow(TEXT("ED-SHARED"), Item, Cloud, EModelCategory::eSHARED)})
	{
		// The caller changes the record in place and EditContent stores it, so the row read back
		// further down must carry the new title.
		Row->Title = TEXT("Renamed");
		Content->EditContent(Row, {}, false, FString());
	}
	EXPECT_EQ(LocalChanges, 2);
	EXPECT_EQ(Added, 2);
	// A request could still be waiting in the queue, so the queue is pumped before the record of
	// requests is expected to be empty.
	Env->PumpQueue([] { return false; }, 0.3);
	EXPECT_TRUE(Env->Web.Requests().empty());
	EXPECT_EQ(Env->UI()->NumMessageBoxes(), 0);
	TSharedPtr<FVRPackageMetaData> Stored;
	ASSERT_TRUE(Env->Database()->GetVRPackage(TEXT("ED-LOCAL"), Stored, EModelCategory::eNONE, FString()));
	EXPECT_EQ(Stored->Title, TEXT("Renamed"));

	// The user's own cloud item in a catalog only on this device: the catalog goes up first, then the
	// modification (without a thumbnail), behind its overlay, ending in "Success".
	Env->AddRow(TEXT("ED-CAT"), Catalog, Saved);
	// Saved and Cloud together under the user's own category is the case that goes to the web
	// service, in contrast to the two rows above.
	const TSharedPtr<FVRPackageMetaData> Own = Env->AddRow(TEXT("ED-OWN"), Item, Saved | Cloud);
	LocalChanges = 0;
	Added = 0;
	Content->EditContent(Own, {TEXT("ED-CAT")}, false, FString());
	EXPECT_EQ(LocalChanges, 0) << "told when the web service answered";
	ASSERT_TRUE(Env->PumpQueue([&] { return LocalChanges == 1; }));
	int32 Created = -1;
	int32 Modified = -1;
	const std::vector<VornicTest::FWebServiceRequest> Requests = Env->Web.Requests();
	for (size_t I = 0; I < Requests.size(); ++I)
	{
		// rfind with position 0 tests whether the address starts with the text. Each variable
		// keeps the index of the first match, and -1 means no such request was seen.
		Created = Created < 0 && Requests[I].Target.rfind("/content/create", 0) == 0 ? int32(I) : Created;
		Modified = Modified < 0 && Requests[I].Method == "PUT" && Requests[I].Target.rfind("/content/modify/", 0) == 0 ? int32(I) : Modified;
	}
	// This has to be asserted before the comparison: with no create request Created would be -1,
	// and a modification at index 0 would pass as later than it.
	ASSERT_GE(Created, 0);
	EXPECT_GT(Modified, Created);
	EXPECT_EQ(Added, 0);
	EXPECT_EQ(Env->UI()->NumLoadings(), 0);
	EXPECT_EQ(BoxTitles(), TArray<FString>({UVornicNewPortalController::LocalizedMessage(TEXT("Success"))}));
	TArray<FString> Catalogs;
	ASSERT_TRUE(Env->Database()->GetItemCatalogs(TEXT("ED-OWN"), Catalogs));
	// The link to the catalog is stored in the local database as well, not merely sent to the
	// service.
	EXPECT_EQ(Catalogs, TArray<FString>({TEXT("ED-CAT")}));

	// A refused modification still tells the portal, which shows the edit stored here.
	Env->UI()->ClearOverlay();
	Env->Web.SetAnswer("PUT", "/content/modify/ED-OWN", 200, R"({"status":false,"status_code":"E_EDIT"})");
	Content->EditContent(Own, {}, false, FString());
	ASSERT_TRUE(Env->PumpQueue([&] { return LocalChanges == 2; }));
	// The overlay was cleared before this edit, so the list holds this edit's box alone and the
	// earlier "Success" cannot hide a wrong one.
	EXPECT_EQ(BoxTitles(), TArray<FString>({UVornicNewPortalController::LocalizedMessage(TEXT("EditFileError"))}));
	EXPECT_EQ(Env->UI()->NumLoadings(), 0);
}

TEST_F(ContentLibrary, PlacingAnItemInNoCatalogTakesItOutOfEveryOneAndTellsThePortal)
{
	UVornicContentManager* Content = Env->Content();
	Env->AddRow(TEXT("PL-CAT-1"), Catalog, Saved);
	Env->AddRow(TEXT("PL-CAT-2"), Catalog, Saved);
	Env->AddRow(TEXT("PL-ITEM"), Item, Saved);
	ASSERT_TRUE(Content->AddItemToCatalogs(TEXT("PL-ITEM"), {TEXT("PL-CAT-1"), TEXT("PL-CAT-2")}));
	TArray<FString> Catalogs;
	ASSERT_TRUE(Env->Database()->GetItemCatalogs(TEXT("PL-ITEM"), Catalogs));
	EXPECT_EQ(Catalogs.Num(), 2);

	int32 LocalChanges = 0;
	Content->OnLocalContentChanged.AddLambda([&] { ++LocalChanges; });
	// The list is the complete new placement, not an addition: an empty one removes both links
	// made above.
	Content->AddItemToCatalogs(TEXT("PL-ITEM"), {});
	// The array still holds the two names from the first query, so it is emptied to make sure the
	// result below comes from the second one.
	Catalogs.Reset();
	Env->Database()->GetItemCatalogs(TEXT("PL-ITEM"), Catalogs);
	EXPECT_TRUE(Catalogs.IsEmpty());
	EXPECT_EQ(LocalChanges, 1);
}

// Each row of the table changes one condition against a plain cloud package: category, lesson
// type, place of storage or scene kind. The expected answer shows which of these rule out several
// users.
TEST_F(ContentLibrary, OnlyTheUsersCloudPackagesWithoutAnExact360SceneAreForSeveralUsers)
{
	// Types are bits as well. A lesson here also carries the package bit, so a check for that bit
	// alone would wrongly let MU-LESSON through.
	constexpr int32 Lesson = int32(EVRModelTypes::e_Package) | int32(EVRModelTypes::e_LESSON);
	struct FCase
	{
		const TCHAR* Guid;
		int32 Type;
		int32 Status;
		EModelCategory Category;
		const TCHAR* Scene;
		bool bMultiUser;
	};
	const FCase Cases[] = {
		{TEXT("MU-PLAIN"), Item, Cloud | Saved, EModelCategory::eUSER, nullptr, true},
		{TEXT("MU-SHARED"), Item, Cloud, EModelCategory::eSHARED, TEXT("vrsim"), true},
		{TEXT("MU-LESSON"), Lesson, Cloud, EModelCategory::eUSER, nullptr, false},
		{TEXT("MU-DEMO"), Item, Cloud, EModelCategory::eVORNIC_DEMO, nullptr, false},
		{TEXT("MU-STORE"), Item, Cloud, EModelCategory::eSTORE, nullptr, false},
		{TEXT("MU-LOCAL"), Item, Saved, EModelCategory::eUSER, nullptr, false},
		{TEXT("MU-360"), Item, Cloud, EModelCategory::eUSER, TEXT("360sim"), false},
		// Only the exact value marks a 360 scene.
		{TEXT("MU-360-CAPS"), Item, Cloud, EModelCategory::eUSER, TEXT("360SIM"), true},
	};
	for (const FCase& Case : Cases)
	{
		Env->AddRow(Case.Guid, Case.Type, Case.Status, Case.Category);
		// A null scene leaves the row without any scene entry. That counts as not being a 360
		// scene, which is why MU-PLAIN is allowed.
		if (Case.Scene)
		{
			Env->Database()->Update_Item_Has_360sim(Case.Guid, Case.Scene);
		}
		EXPECT_EQ(Env->Content()->ModelSupportsMultiUser(Case.Guid, EModelCategory::eNONE), Case.bMultiUser) << TCHAR_TO_UTF8(Case.Guid);
	}
	// A GUID without a row gives false, so callers need not check first that the package exists.
	EXPECT_FALSE(Env->Content()->ModelSupportsMultiUser(TEXT("MU-MISSING"), EModelCategory::eNONE));
}
