// The portal's updates controller: version order, the feed's rows newest first with the portal's
// dates, the daily check's stored date (only after a feed was read), and the installer download from
// a local object store, kept only when it matches the feed's checksum (none on this platform, which
// the feed has no installer for).
#include "PortalTestWorld.h"

#include "Dom/JsonObject.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalUpdatesController.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformMisc.h"
#include "Managers/VornicDatabaseManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "Rest/VornicRestAPI.h"
#include "System/VornicFileDialog.h"
#include "Tests/GameThreadPump.h"
#include "VornicAWS_S3Client.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
	// Json starts out null and is filled through the parser's out parameter, so the tests can
	// write a feed as plain text and hand OnUpdatesJson the object directly, with no web request.
	TSharedPtr<FJsonObject> UpdatesJson(const FString& Text)
	{
		TSharedPtr<FJsonObject> Json;
		FVornicRestAPI::StringToJSON(Text, Json);
		return Json;
	}

	// A save dialog that answers with one fixed file.
	class FUpdatesSaveDialog : public IVornicFileDialogService
	{
	public:
		explicit FUpdatesSaveDialog(FString InFile) : File(MoveTemp(InFile)) {}
		bool Run(FVornicFileDialogRequest& Request, FVornicFileDialogAnswer& OutAnswer) override
		{
			// Run is the only place that sets LastDefaultFile, so an empty value later means that
			// no dialog was asked for.
			LastDefaultFile = Request.DefaultFile;
			OutAnswer.Files.Add(File);
			return true;
		}
		FString File;
		FString LastDefaultFile;
	};

	class UpdatesController : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), UTF8_TO_TCHAR(Web.Origin().c_str()));
			World = std::make_unique<VornicPortalTests::FPortalWorld>();
			GConfig->SetString(TEXT("VornicUpdates"), TEXT("FeedUrl"), *(FString(UTF8_TO_TCHAR(Web.Origin().c_str())) + TEXT("/viewer_updates_and_news.json")), GGameIni);
			Portal = World->GetGameInstance()->GetSubsystem<UVornicNewPortalController>();
			ASSERT_NE(Portal, nullptr);
			// The portal's own updates controller, bound to its root like in the viewer.
			Updates = Cast<UVornicNewPortalUpdatesController>(Portal->UpdatesController);
			if (Updates == nullptr)
			{
				Updates = NewObject<UVornicNewPortalUpdatesController>(Portal);
				Portal->UpdatesController = Updates;
				Updates->Init(Portal);
			}
			ASSERT_NE(Portal->GetOrCreateRootWidget(), nullptr);
		}
		void TearDown() override
		{
			// The service is set globally, so it is cleared here to keep one test's dialog from
			// answering in the next.
			VornicFileDialog::SetService(nullptr);
			if (GConfig)
			{
				GConfig->SetString(TEXT("VornicUpdates"), TEXT("FeedUrl"), TEXT(""), GGameIni);
			}
			World.reset();
			FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), TEXT(""));
		}

		VornicTest::FWebServiceStandIn Web;
		std::unique_ptr<VornicPortalTests::FPortalWorld> World;
		UVornicNewPortalController* Portal = nullptr;
		UVornicNewPortalUpdatesController* Updates = nullptr;
	};
}

TEST(UpdatesVersions, MissingPartsCountAsZero)
{
	struct FCase
	{
		const TCHAR* Latest;
		const TCHAR* Current;
		bool bNewer;
	};
	// Parts compare as numbers: in 3.2.10 against 3.2.9 the 10 beats the 9, though as text it
	// would sort lower. Missing parts are filled up with zeros, so 3.2 equals 3.2.0 but stays
	// below 3.2.0.5. Equal versions are not newer, a trailing letter as in 3.2b adds nothing, and
	// an empty version ranks below 1.0.
	const FCase Cases[] = {
		{TEXT("3.2.10"), TEXT("3.2.9"), true},
		{TEXT("3.2.9"), TEXT("3.2.10"), false},
		{TEXT("3.2.1"), TEXT("3.2"), true},
		{TEXT("3.2"), TEXT("3.2.0"), false},
		{TEXT("3.2.0"), TEXT("3.2"), false},
		{TEXT("3.3"), TEXT("3.2.9"), true},
		{TEXT("3.2"), TEXT("3.2.0.5"), false},
		{TEXT("3.2b"), TEXT("3.2"), false},
		{TEXT(""), TEXT("1.0"), false},
		{TEXT("1.0"), TEXT(""), true},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(UVornicNewPortalUpdatesController::IsVersionNewer(Case.Latest, Case.Current), Case.bNewer)
			<< TCHAR_TO_UTF8(Case.Latest) << " against " << TCHAR_TO_UTF8(Case.Current);
	}
}

TEST_F(UpdatesController, RowsAreNewestFirstAndTheChangelogIsTheFirstRelease)
{
	// The feed mixes good and odd entries: an update without a title, a bare 7 among the updates,
	// a date that is no date, and two news titles differing only in case. The releases are
	// deliberately not in date order, so the first one listed and the newest one are different
	// entries.
	Updates->OnUpdatesJson(UpdatesJson(TEXT(R"({"status":true,
		"updates":[{"date":"2024-01-10","title":"","version":"3.4.1","description":"jan","url":"installers/viewer-3.4.1","fixes_log":["a","b"],"features_log":["c"]},
		           {"date":"2024-03-02","title":"March","version":"3.5.0","description":"mar"}, 7],
		"news":[{"date":"2024-02-01","title":"Tour","description":"feb","url":"https://example.com/old"},
		        {"date":"someday","title":"Undated","description":"?","url":"https://example.com/u"},
		        {"date":"2023-05-05","title":"TOUR","description":"again","url":"https://example.com/new"}]})")));
	ASSERT_TRUE(Updates->bFeedLoaded);
	TArray<FString> Titles;
	for (const FVornicNewPortalUpdateItem& Row : Updates->FeedRows)
	{
		Titles.Add(Row.Title);
	}
	// Two updates and three news items make five rows, and the 7 makes none. This has to be an
	// ASSERT because the lines below index into the array.
	ASSERT_EQ(Titles.Num(), 5);
	EXPECT_EQ(Titles[0], TEXT("March"));
	EXPECT_EQ(Titles[1], TEXT("Tour"));
	EXPECT_TRUE(Updates->FeedRows[1].bIsNews);
	// The January release has an empty title, so its row has to be named by its version instead.
	EXPECT_TRUE(Titles[2].Contains(TEXT("3.4.1"))) << TCHAR_TO_UTF8(*Titles[2]);
	EXPECT_FALSE(Updates->FeedRows[2].bIsNews);
	EXPECT_EQ(Titles[3], TEXT("TOUR"));
	// A date that can't be read sorts behind every dated row, even the one from 2023, and is shown
	// as empty text.
	EXPECT_EQ(Titles[4], TEXT("Undated"));
	EXPECT_TRUE(Updates->FeedRows[4].Date.IsEmpty());
	// Dates are shown as the portal shows the service's dates everywhere.
	EXPECT_EQ(Updates->FeedRows[0].Date, UVornicNewPortalController::FormatServerDate(TEXT("2024-03-02")));
	// Without this the comparison above would also hold if both sides were empty.
	EXPECT_FALSE(Updates->FeedRows[0].Date.IsEmpty());
	EXPECT_EQ(Updates->Changelog.ReleaseDate, UVornicNewPortalController::FormatServerDate(TEXT("2024-01-10")));

	// The changelog follows the feed's order and not the dates: 3.4.1 is listed first, although
	// 3.5.0 is newer and heads the rows.
	EXPECT_EQ(Updates->Changelog.LatestVersion, TEXT("3.4.1"));
	EXPECT_EQ(Updates->Changelog.BugFixes, (TArray<FString>{TEXT("a"), TEXT("b")}));
	EXPECT_EQ(Updates->Changelog.NewFeatures, (TArray<FString>{TEXT("c")}));
	EXPECT_EQ(Updates->InstallerKey, TEXT("installers/viewer-3.4.1"));
	// Titles differing only in letter case: the later link wins.
	ASSERT_NE(Updates->NewsUrls.Find(TEXT("tour")), nullptr);
	EXPECT_EQ(*Updates->NewsUrls.Find(TEXT("tour")), TEXT("https://example.com/new"));
}

TEST_F(UpdatesController, AFeedWithoutReleasesChangesNothing)
{
	// An empty release list, a release under a false status, and a feed with neither status nor
	// releases. All three go to the same controller, so anything one of them left behind would
	// also fail the next.
	for (const TCHAR* Text : {TEXT(R"({"status":true,"updates":[]})"), TEXT(R"({"status":false,"updates":[{"version":"9"}]})"), TEXT(R"({"news":[]})")})
	{
		Updates->OnUpdatesJson(UpdatesJson(Text));
		EXPECT_FALSE(Updates->bFeedLoaded) << TCHAR_TO_UTF8(Text);
		EXPECT_TRUE(Updates->FeedRows.IsEmpty());
	}
	Updates->OnUpdatesJson(nullptr);
	EXPECT_FALSE(Updates->bFeedLoaded);
}

TEST_F(UpdatesController, TheDailyDateIsStoredOnlyAfterAFeedWasRead)
{
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	// A date years back makes the daily check due, and it is easy to tell from one written during
	// the test.
	ASSERT_TRUE(Database->SetLastUpdate(TEXT("2001.01.01-00.00.00")));
	Web.SetAnswer("GET", "/viewer_updates_and_news.json", 500, R"({"status":false})");
	Updates->CheckForUpdates();
	// The flag drops when the request is over, so the row read next shows what the failed answer
	// left in the database.
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return !Updates->bRequestInFlight; }));
	FRunSettings Row;
	ASSERT_TRUE(Database->Get_Settings(Row));
	EXPECT_EQ(Row.last_update, TEXT("2001.01.01-00.00.00"));
	EXPECT_FALSE(Updates->bFeedLoaded);

	// The user's request fetches again and this time the feed arrives.
	Web.SetAnswer("GET", "/viewer_updates_and_news.json", 200, R"({"status":true,"updates":[{"date":"2024-01-10","title":"One","version":"0.0.1"}]})");
	Updates->ShowUpdatesAndNews();
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Updates->bFeedLoaded; }));
	// Read as soon as bFeedLoaded is seen, so the date must already be stored when the pump
	// returns.
	ASSERT_TRUE(Database->Get_Settings(Row));
	FDateTime Stored;
	ASSERT_TRUE(FDateTime::Parse(Row.last_update, Stored)) << TCHAR_TO_UTF8(*Row.last_update);
	// Only the day is compared, since the clock moves on between storing the date and this line.
	EXPECT_EQ(Stored.GetDate(), FDateTime::Now().GetDate());
	// A second automatic check in the same run asks nothing.
	Web.ClearRequests();
	Updates->CheckForUpdates();
	EXPECT_FALSE(Updates->bRequestInFlight);
}

// The installer from a local object store that checks every signature.
class UpdatesDownload : public UpdatesController
{
protected:
	void SetUp() override
	{
		UpdatesController::SetUp();
		// mkdtemp writes the final name over the X characters, so this must be a writable array
		// and not a pointer to a literal.
		char Template[] = "/tmp/vornic-updates-XXXXXX";
		ASSERT_NE(mkdtemp(Template), nullptr);
		Folder = UTF8_TO_TCHAR(Template);
		const std::string Script = std::string(VORNIC_SOURCE_DIR) + "/ThirdParty/S3Signer/Tests/s3_recording_server.py";
		int Pipe[2];
		// The pipe carries the server's port back: the script's standard output becomes the write
		// end, and its first line is read as the port number.
		ASSERT_EQ(pipe(Pipe), 0);
		ServerPid = fork();
		if (ServerPid == 0)
		{
			dup2(Pipe[1], 1);
			close(Pipe[0]);
			execlp("python3", "python3", Script.c_str(), "AKUPDATESTEST0000000", "updates-secret", "us-east-1", static_cast<char*>(nullptr));
			// Reached only if python3 could not be started. _exit ends the child at once, without
			// running the exit handlers it inherited from the test process.
			_exit(127);
		}
		// The parent's copy of the write end must be closed before reading. Otherwise a server
		// that dies without printing a port would never produce an end of file, and the read below
		// would block forever.
		close(Pipe[1]);
		std::string Port;
		char C = 0;
		while (read(Pipe[0], &C, 1) == 1 && C != '\n')
		{
			Port.push_back(C);
		}
		close(Pipe[0]);
		ASSERT_FALSE(Port.empty());
		FVornicAWS_S3Client::Get()->SetEndpoint(FString(TEXT("http://127.0.0.1:")) + UTF8_TO_TCHAR(Port.c_str()));
		// The same key pair the server was started with; a signature made with another secret
		// would not match.
		GConfig->SetString(TEXT("VornicUpdates"), TEXT("AccessKeyId"), TEXT("AKUPDATESTEST0000000"), GGameIni);
		GConfig->SetString(TEXT("VornicUpdates"), TEXT("SecretAccessKey"), TEXT("updates-secret"), GGameIni);

		// The installer put into the store.
		Installer = TEXT("#!/bin/sh\necho installer 3.9\n");
		const FString Source = Folder / TEXT("source.pkg");
		ASSERT_TRUE(FFileHelper::SaveStringToFile(Installer, *Source));
		FVornicAWS_S3Client::Get()->Internal_InitS3ClientSDK(TEXT("AKUPDATESTEST0000000"), TEXT("updates-secret"), TEXT("us-east-1"));
		bool bDone = false;
		FString Error;
		// The object is stored with its .pkg ending, while the tests ask for installers/viewer-3.9
		// and leave the ending to the download.
		FVornicAWS_S3Client::Get()->CreateFileTransferRequest(TEXT("vornicriziziri"), TEXT("installers/viewer-3.9.pkg"), Source)
			->UploadFile([](int32) {}, [&bDone] { bDone = true; }, [&](const FString& Message) { Error = Message; bDone = true; });
		ASSERT_TRUE(VornicTests::PumpUntil([&] { return bDone; }));
		ASSERT_TRUE(Error.IsEmpty()) << TCHAR_TO_UTF8(*Error);

		Target = Folder / TEXT("viewer-3.9.pkg");
		Dialog = MakeShared<FUpdatesSaveDialog>(Target);
		VornicFileDialog::SetService(Dialog);
	}
	void TearDown() override
	{
		// ServerPid is still -1 if SetUp stopped before the fork, and kill with -1 would signal
		// every process this user may signal.
		if (ServerPid > 0)
		{
			kill(ServerPid, SIGTERM);
			waitpid(ServerPid, nullptr, 0);
		}
		if (GConfig)
		{
			GConfig->SetString(TEXT("VornicUpdates"), TEXT("AccessKeyId"), TEXT(""), GGameIni);
			GConfig->SetString(TEXT("VornicUpdates"), TEXT("SecretAccessKey"), TEXT(""), GGameIni);
		}
		// The world goes first, so the controller is gone before its download folder is deleted.
		UpdatesController::TearDown();
		std::error_code Ignored;
		std::filesystem::remove_all(TCHAR_TO_UTF8(*Folder), Ignored);
	}

	// The download as a macOS viewer makes it.
	void Download(const FString& Key, const FString& Sha256)
	{
		// These two fields are set by hand in place of a feed, and the file kind is passed in
		// directly, because InstallerKind offers none on this platform.
		Updates->InstallerKey = Key;
		Updates->InstallerSha256 = Sha256;
		Updates->StartInstallerDownload(TEXT(".pkg"), TEXT("PKG|*.pkg"));
		// The flag must be up as soon as the call returns; otherwise the wait below would end at
		// once for a download that never began.
		ASSERT_TRUE(Updates->bDownloadRunning);
		ASSERT_TRUE(VornicTests::PumpUntil([&] { return !Updates->bDownloadRunning; }));
	}

	FString Folder;
	FString Installer;
	FString Target;
	TSharedPtr<FUpdatesSaveDialog> Dialog;
	pid_t ServerPid = -1;
};

// The two failing downloads come first because they expect no file at Target, which the successful
// one then leaves there.
TEST_F(UpdatesDownload, AMatchingInstallerIsKeptWholeAndAnyOtherLeavesNoFile)
{
	// SHA-256 of the installer's bytes, by the system's tool.
	const std::string Probe = TCHAR_TO_UTF8(*(Folder / TEXT("probe")));
	ASSERT_TRUE(FFileHelper::SaveStringToFile(Installer, UTF8_TO_TCHAR(Probe.c_str())));
	std::string Hex;
	if (FILE* Tool = popen(("sha256sum '" + Probe + "'").c_str(), "r"))
	{
		char Line[128] = {};
		if (fgets(Line, sizeof(Line), Tool))
		{
			// sha256sum prints 64 hex digits followed by the file name, so only the digits are
			// kept. If the tool is missing, Hex stays short and the size check stops the test.
			Hex.assign(Line, std::min<size_t>(64, strlen(Line)));
		}
		pclose(Tool);
	}
	ASSERT_EQ(Hex.size(), 64u);

	// The right key with a wrong checksum: the first two digits are replaced by 00, so the length
	// stays at 64 and only the value differs.
	Download(TEXT("installers/viewer-3.9"), TEXT("00") + FString(UTF8_TO_TCHAR(Hex.c_str())).RightChop(2));
	EXPECT_FALSE(IFileManager::Get().FileExists(*Target));
	EXPECT_FALSE(IFileManager::Get().FileExists(*Updates->DownloadTempPath));

	// Here the checksum is right but the store holds no such object, so it is the fetch itself
	// that fails.
	Download(TEXT("installers/missing"), UTF8_TO_TCHAR(Hex.c_str()));
	EXPECT_FALSE(IFileManager::Get().FileExists(*Target));
	EXPECT_FALSE(IFileManager::Get().FileExists(*Updates->DownloadTempPath));

	Download(TEXT("installers/viewer-3.9"), UTF8_TO_TCHAR(Hex.c_str()));
	// The suggested name is the last part of the key plus the extension: installers/viewer-3.9 and
	// .pkg give viewer-3.9.pkg.
	EXPECT_EQ(Dialog->LastDefaultFile, TEXT("viewer-3.9.pkg")) << TCHAR_TO_UTF8(*Updates->DownloadPath) << " / " << TCHAR_TO_UTF8(*Dialog->LastDefaultFile);
	FString Saved;
	ASSERT_TRUE(FFileHelper::LoadFileToString(Saved, *Target));
	EXPECT_EQ(Saved, Installer);
	EXPECT_FALSE(IFileManager::Get().FileExists(*Updates->DownloadTempPath));
}

// The feed offers installers for Windows and macOS: here a download asks for no file, shows no
// progress and fetches nothing.
TEST_F(UpdatesDownload, ThisPlatformHasNoInstallerToDownload)
{
	FString Extension;
	FString Filter;
	EXPECT_FALSE(UVornicNewPortalUpdatesController::InstallerKind(Extension, Filter));
	Updates->InstallerKey = TEXT("installers/viewer-3.9");
	// Goes in through the portal's event, unlike Download above, so the platform's file kind is
	// asked for before anything starts.
	Updates->HandleUpdatesEvent(TEXT("Updates.Download"), TEXT("3.9"));
	EXPECT_FALSE(Updates->bDownloadRunning);
	EXPECT_TRUE(Dialog->LastDefaultFile.IsEmpty()) << "no save dialog";
	EXPECT_TRUE(Updates->DownloadPath.IsEmpty());
	EXPECT_FALSE(IFileManager::Get().FileExists(*Target));
}
