// Object-store transfers of the package and image managers against the stand-in web service (which
// grants access) and the local signature-checking object store.
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicImageTransfareManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Package/VRPackageMetaData.h"
#include "Package/VornicTransferCommands.h"
#include "RestTestUtil.h"
#include "VornicAWS_S3Client.h"
#include "VornicCoreEnums.h"
#include "VornicZipInside.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace RestTest;
namespace fs = std::filesystem;

namespace
{
	// Names the archive in the store, the GUID in its metadata and the library folder it unpacks
	// into, so the checks on all three depend on this one value.
	const char* const Guid = "0B2C3D4E-1111-2222-3333-444455556666";

	// The user folder (and so the data directory) and the temporary folder of this test process.
	char ProcessHome[] = "/tmp/vornic-transfers-XXXXXX";
	// A namespace-scope initialiser, so HOME and TMPDIR are redirected before a test body can make
	// a manager look for its directories. A failure cannot be reported from here; SetUp asserts
	// the result instead.
	const bool bProcessHomeSet = []() {
		// mkdtemp writes the final name over the X characters, which is why ProcessHome is a
		// writable array and not a pointer to a literal.
		if (!mkdtemp(ProcessHome))
		{
			return false;
		}
		setenv("HOME", ProcessHome, 1);
		setenv("TMPDIR", ProcessHome, 1);
		// atexit takes a plain function pointer, so the lambda captures nothing and reads the
		// static ProcessHome. The error code overload keeps a failed removal from throwing during
		// exit.
		std::atexit([]() {
			std::error_code Ignored;
			fs::remove_all(ProcessHome, Ignored);
		});
		return true;
	}();

	// The web service's answer that allows a transfer. The key id, secret and region must equal
	// the arguments SetUp gives the store script, because the store checks signatures against
	// them. The path becomes the start of the object key, as in users/u1/vrpackage/ plus the file
	// name.
	std::string Grant(const std::string& Filename)
	{
		return R"({"status":true,"aws_access_key_id":"AKGRANT","aws_secret_access_key":"granted-secret","region":"eu-test-1",)"
			   R"("bucket_name":"bk","uploading_downloading_path":"users/u1","filename":")" + Filename + R"("})";
	}

	// What the callbacks of one command report. They hold it by reference, so it must outlive the
	// transfer; each test pumps until bDone before leaving its scope.
	struct FModelOutcome
	{
		bool bDone = false;
		bool bSucceeded = false;
		FString Error;
		// -1 tells "no progress reported" apart from a reported 0 percent.
		int32 LastPercent = -1;
		bool bOnGameThread = true;
	};

	TSharedPtr<FProcessModelCommand> MakeCommand(FModelOutcome& Out)
	{
		TSharedPtr<FProcessModelCommand> Command = MakeShared<FProcessModelCommand>();
		Command->PackageMetaData = MakeShared<FVRPackageMetaData>();
		Command->PackageMetaData->Guid = ToF(Guid);
		Command->PackageMetaData->Title = TEXT("Pump house");
		Command->OnProgress.BindLambda([&Out](int32 Percent) {
			// The thread flag starts true and is only ever and-ed, so a single call from another
			// thread leaves it false for good.
			Out.LastPercent = Percent;
			Out.bOnGameThread = Out.bOnGameThread && IsInGameThread();
		});
		// A failure sets bDone as well, so a wait ends at once and the test can print the error
		// text instead of running into its time limit.
		Command->OnError.BindLambda([&Out](const FString& Error) {
			Out.Error = Error;
			Out.bDone = true;
		});
		Command->OnSuccess.BindLambda([&Out](TSharedPtr<FVRPackageMetaData>) {
			Out.bSucceeded = Out.bDone = true;
			Out.bOnGameThread = Out.bOnGameThread && IsInGameThread();
		});
		return Command;
	}

	class PackageTransfers : public FRestTest
	{
	protected:
		void SetUp() override
		{
			FRestTest::SetUp();
			ASSERT_TRUE(bProcessHomeSet);
			Root = fs::path(ProcessHome) / "work";
			fs::create_directories(Root);
			const std::string Script = std::string(VORNIC_SOURCE_DIR) + "/ThirdParty/S3Signer/Tests/s3_recording_server.py";
			// Carries the store's port number back: the script's standard output is the pipe, and
			// the first line it prints is taken as the port.
			int Pipe[2];
			ASSERT_EQ(pipe(Pipe), 0);
			StorePid = fork();
			if (StorePid == 0)
			{
				dup2(Pipe[1], 1);
				close(Pipe[0]);
				// These three values are the ones Grant hands out; change them together.
				execlp("python3", "python3", Script.c_str(), "AKGRANT", "granted-secret", "eu-test-1", static_cast<char*>(nullptr));
				// Reached only if python3 could not be started. _exit skips the atexit handler,
				// which would otherwise delete the folder that the parent process is still using.
				_exit(127);
			}
			// The parent must close its copy of the write end. Otherwise a child that ends without
			// printing would leave the read below waiting forever instead of seeing the end of the
			// pipe.
			close(Pipe[1]);
			std::string Port;
			char C = 0;
			while (read(Pipe[0], &C, 1) == 1 && C != '\n')
			{
				Port.push_back(C);
			}
			close(Pipe[0]);
			// An empty port means the script ended before it printed a line, for example because
			// it could not be started.
			ASSERT_FALSE(Port.empty());
			// The endpoint has to be in place before a transfer starts, or requests would not go
			// to the local store.
			FVornicAWS_S3Client::Get()->SetEndpoint(ToF("http://127.0.0.1:" + Port));
			FVornicVRPackageManager::Get().Init();
			FVornicDatabaseManager::Get()->InitWithDirectory(ToF((fs::path(ProcessHome) / "db").string()));
		}

		void TearDown() override
		{
			FRestTest::TearDown();
			// A failed fork leaves -1 here, and kill with -1 would signal every process the user
			// may signal.
			if (StorePid > 0)
			{
				kill(StorePid, SIGTERM);
				// Collects the ended child, so that stores from earlier tests do not pile up as
				// zombies.
				waitpid(StorePid, nullptr, 0);
			}
			std::error_code Ignored;
			fs::remove_all(Root, Ignored);
		}

		// A small package archive: its metadata first, then a scene file.
		fs::path MakePackage()
		{
			const fs::path Json = Root / "meta.json";
			const fs::path Scene = Root / "scene.vrsim";
			// Each stream is a temporary that closes at the end of its statement, so the contents
			// are on disk before CreateZip reads them.
			std::ofstream(Json) << R"({"Package":{"GUID":")" << Guid << R"(","Title":"Pump house"}})";
			// The upload test checks for this size, 200000 bytes, after unpacking.
			std::ofstream(Scene, std::ios::binary) << std::string(200000, 's');
			const fs::path Zip = Root / "upload.vrpackage";
			TArray<FVornicZipSource> Files;
			Files.Add({TEXT("meta.json"), ToF(Json.string()), FString()});
			Files.Add({TEXT("scene.vrsim"), ToF(Scene.string()), FString()});
			EXPECT_TRUE(FVornicZipInside::CreateZip(Files, ToF(Zip.string())));
			return Zip;
		}

		fs::path Root;
		pid_t StorePid = -1;
	};
}

TEST_F(PackageTransfers, UploadThenDownloadIntoTheLibrary)
{
	const std::string Filename = std::string(Guid) + ".vrpackage";
	// One answer serves both directions: the upload puts the object under this name, and the later
	// downloads ask for the same one.
	Service.SetAnswer("POST", "/content/upload/download", 200, Grant(Filename));
	const fs::path Package = MakePackage();

	FModelOutcome Up;
	TSharedPtr<FProcessModelCommand> Upload = MakeCommand(Up);
	Upload->SourcePath = ToF(Package.string());
	// Sent along in the rights request, whose body is checked for this number below.
	Upload->FileSize = int32(fs::file_size(Package));
	FVornicVRPackageManager::Get().UploadModel(Upload);
	ASSERT_TRUE(PumpUntil([&] { return Up.bDone; }));
	ASSERT_TRUE(Up.bSucceeded) << ToStd(Up.Error);
	EXPECT_EQ(Up.LastPercent, 100);
	EXPECT_TRUE(Up.bOnGameThread);
	// The command was given no target. The upload fills it in from the granted path, a folder for
	// the kind of file, and the file name.
	EXPECT_EQ(ToStd(Upload->TargetPath), "users/u1/vrpackage/" + Filename);
	EXPECT_EQ(FVornicVRPackageManager::Get().NumActiveTransfers(), 0);
	// The rights request names the file, its kind and its size.
	const auto Requests = Service.Requests();
	ASSERT_FALSE(Requests.empty());
	// The file itself travels to the object store, which is a separate server, so the last request
	// recorded by Service is the one for rights.
	const std::string& Body = Requests.back().Body;
	EXPECT_NE(Body.find("\"filename\":\"" + Filename + "\""), std::string::npos) << Body;
	EXPECT_NE(Body.find("\"file_type\":\"vrpackage\""), std::string::npos) << Body;
	EXPECT_NE(Body.find("\"file_size\":" + std::to_string(fs::file_size(Package))), std::string::npos) << Body;

	FModelOutcome Down;
	TSharedPtr<FProcessModelCommand> Download = MakeCommand(Down);
	const fs::path Data = fs::path(ToStd(FVornicVRPackageManager::Get().GetDataDirectory()));
	// The archive is aimed at the Packages folder and ends up unpacked beside that path, in a
	// folder named after the identifier.
	Download->TargetPath = ToF((Data / "Packages" / Filename).string());
	FVornicVRPackageManager::Get().DownloadModel(Download);
	ASSERT_TRUE(PumpUntil([&] { return Down.bDone; }));
	ASSERT_TRUE(Down.bSucceeded) << ToStd(Down.Error);
	EXPECT_TRUE(Down.bOnGameThread);
	EXPECT_EQ(fs::file_size(Data / "Packages" / Guid / "scene.vrsim"), 200000u);
	// The working folder used while unpacking must not remain after success.
	EXPECT_FALSE(fs::exists(Data / "Packages" / (std::string(Guid) + ".unpacking")));
	// The status is a set of bits, so only the saved bit is tested and others may be set too.
	EXPECT_NE(Download->PackageMetaData->Status & int32(EModelStatus::eSAVED), 0);
	TSharedPtr<FVRPackageMetaData> Row;
	// A finished library download also leaves a row in the database that SetUp opened.
	EXPECT_TRUE(FVornicDatabaseManager::Get()->GetVRPackage(ToF(Guid), Row, EModelCategory::eNONE, FString()));
	EXPECT_EQ(FVornicVRPackageManager::Get().NumActiveTransfers(), 0);

	// Download only: the archive arrives and stays packed.
	FModelOutcome Only;
	TSharedPtr<FProcessModelCommand> Export = MakeCommand(Only);
	Export->bDownloadOnly = true;
	Export->TargetPath = ToF((Root / "export.vrpackage").string());
	FVornicVRPackageManager::Get().DownloadModel(Export);
	ASSERT_TRUE(PumpUntil([&] { return Only.bDone; }));
	ASSERT_TRUE(Only.bSucceeded) << ToStd(Only.Error);
	// Equal sizes show that the packed file arrived in full; this target lies outside the library.
	EXPECT_EQ(fs::file_size(Root / "export.vrpackage"), fs::file_size(Package));
}

TEST_F(PackageTransfers, FailuresReachTheErrorCallback)
{
	// Refused rights: the web service's error code.
	Service.SetAnswer("POST", "/content/upload/download", 200, R"({"status":false,"status_code":"E_000321"})");
	const fs::path Package = MakePackage();
	FModelOutcome Refused;
	TSharedPtr<FProcessModelCommand> Upload = MakeCommand(Refused);
	Upload->SourcePath = ToF(Package.string());
	FVornicVRPackageManager::Get().UploadModel(Upload);
	ASSERT_TRUE(PumpUntil([&] { return Refused.bDone; }));
	EXPECT_FALSE(Refused.bSucceeded);
	// The refusal sits in the body of a 200 answer, and its status_code reaches the callback
	// unchanged.
	EXPECT_EQ(ToStd(Refused.Error), "E_000321");

	// A grant for an object the store does not hold.
	Service.SetAnswer("POST", "/content/upload/download", 200, Grant("missing.vrpackage"));
	FModelOutcome Missing;
	TSharedPtr<FProcessModelCommand> Download = MakeCommand(Missing);
	Download->TargetPath = ToF((Root / "missing.vrpackage").string());
	FVornicVRPackageManager::Get().DownloadModel(Download);
	ASSERT_TRUE(PumpUntil([&] { return Missing.bDone; }));
	EXPECT_FALSE(Missing.bSucceeded);
	// Only the presence of a text is checked, not its wording.
	EXPECT_FALSE(Missing.Error.IsEmpty());
	// Failed transfers must leave the active list as well, just as finished ones do.
	EXPECT_EQ(FVornicVRPackageManager::Get().NumActiveTransfers(), 0);

	// Commands that cannot be carried out: no metadata, an identifier that is not a plain name, a
	// demo item while no demo access is configured.
	FModelOutcome NoMeta;
	TSharedPtr<FProcessModelCommand> Empty = MakeCommand(NoMeta);
	// MakeCommand always fills in the metadata, so it is taken away again here.
	Empty->PackageMetaData.Reset();
	FVornicVRPackageManager::Get().DownloadModel(Empty);
	ASSERT_TRUE(PumpUntil([&] { return NoMeta.bDone; }));
	EXPECT_EQ(ToStd(NoMeta.Error), "InvalidData");

	FModelOutcome Climbing;
	TSharedPtr<FProcessModelCommand> Bad = MakeCommand(Climbing);
	// The identifier becomes a folder name under Packages, and this one would climb out of it. The
	// target path is valid, so the refusal can only be due to the identifier.
	Bad->PackageMetaData->Guid = TEXT("../../etc");
	Bad->TargetPath = ToF((Root / "x").string());
	FVornicVRPackageManager::Get().DownloadModel(Bad);
	ASSERT_TRUE(PumpUntil([&] { return Climbing.bDone; }));
	EXPECT_EQ(ToStd(Climbing.Error), "InvalidData");

	FModelOutcome Demo;
	TSharedPtr<FProcessModelCommand> DemoItem = MakeCommand(Demo);
	DemoItem->PackageMetaData->Category = EModelCategory::eVORNIC_DEMO;
	DemoItem->TargetPath = ToF((Root / "demo.vrpackage").string());
	FVornicVRPackageManager::Get().DownloadModel(DemoItem);
	ASSERT_TRUE(PumpUntil([&] { return Demo.bDone; }));
	EXPECT_FALSE(Demo.bSucceeded);
	// The failure must come without leaving a file at the target.
	EXPECT_FALSE(fs::exists(Root / "demo.vrpackage"));
}

TEST_F(PackageTransfers, ThumbnailUploadAndVoiceModelChecks)
{
	// The granted file name plays no part for a thumbnail: the key checked below is built from
	// ThumbGuid, giving thumb-7.jpg.
	Service.SetAnswer("POST", "/content/upload/download", 200, Grant("unused"));
	const fs::path Image = Root / "thumb.jpg";
	std::ofstream(Image, std::ios::binary) << std::string(3000, 'j');
	bool bDone = false;
	FString Received;
	FString Error;
	TSharedPtr<FProcessThumbnailCommand> Thumb = MakeShared<FProcessThumbnailCommand>();
	Thumb->ThumbGuid = TEXT("thumb-7");
	Thumb->FilePath = ToF(Image.string());
	Thumb->FileSize = 3000;
	Thumb->OnSuccess.BindLambda([&](FString Id) {
		Received = Id;
		bDone = true;
	});
	Thumb->OnError.BindLambda([&](const FString& Text) {
		Error = Text;
		bDone = true;
	});
	FVornicImageTransfareManager::Get()->UploadThumbnail(Thumb);
	ASSERT_TRUE(PumpUntil([&] { return bDone; }));
	// Error is printed on a mismatch because a failed upload also ends the wait, with Received
	// still empty.
	EXPECT_EQ(ToStd(Received), "thumb-7") << ToStd(Error);
	EXPECT_EQ(ToStd(Thumb->ObjectKey), "users/u1/thumbnail/thumb-7.jpg");

	// Speech models: a locale tag that is not a plain name never becomes a folder.
	for (const char* Tag : {"", "../en", "en/US"})
	{
		SCOPED_TRACE(Tag);
		FString VoiceError;
		TSharedPtr<FProcessVoiceModelCommand> Voice = MakeShared<FProcessVoiceModelCommand>();
		Voice->LanguageCode = ToF(Tag);
		// The error text doubles as the signal that ends the wait, so it has to start out empty
		// for each tag.
		Voice->OnError.BindLambda([&](const FString& Text) { VoiceError = Text; });
		FVornicVRPackageManager::Get().DownloadVoiceCommandModel(Voice);
		ASSERT_TRUE(PumpUntil([&] { return !VoiceError.IsEmpty(); }));
		// Voice requests spell this with a space, unlike the "InvalidData" of package downloads.
		EXPECT_EQ(ToStd(VoiceError), "Invalid Data");
	}
}

TEST_F(PackageTransfers, AVersionIsSavedOnlyWhenItsOwnPlainNamedFolderExists)
{
	const fs::path Packages = fs::path(ToStd(FVornicVRPackageManager::Get().GetDataDirectory())) / "Packages";
	// The data directory is shared by the tests of this process, so the folder is emptied first.
	fs::remove_all(Packages);
	fs::create_directories(Packages / "ver-2");
	// Names that reach an existing folder only by leaving their own place are not saved versions.
	Service.SetAnswer("GET", "/version/display/item-1", 200,
		R"({"status":true,"data":[{"guid":"ver-2"},{"guid":".."},{"guid":"."},{"guid":"ver-2/.."},{"guid":"ver-3"}]})");
	TArray<TSharedPtr<FVersionInfo>> Versions;
	TSharedPtr<FGetItemVersionsCommand> Command = MakeShared<FGetItemVersionsCommand>();
	Command->ContentGuid = TEXT("item-1");
	// The list is copied because the callback receives it by reference and it is examined after
	// the callback has returned.
	Command->OnSuccess.BindLambda([&Versions](const TArray<TSharedPtr<FVersionInfo>>& Listed) { Versions = Listed; });
	FVornicRestManager::Get().GetItemVersions(Command);
	ASSERT_TRUE(PumpUntil([&] { return !Versions.IsEmpty(); }));
	std::string Saved;
	for (const TSharedPtr<FVersionInfo>& Version : Versions)
	{
		Saved += Version->bIsSaved ? '1' : '0';
	}
	// One digit per version in the order served. ver-2 is saved. "..", "." and "ver-2/.." all lead
	// to folders that exist and still count as not saved, and ver-3 has no folder.
	EXPECT_EQ(Saved, "10000");
	fs::remove_all(Packages);
}

TEST_F(PackageTransfers, ListingsMarkThePackagesSavedOnThisDevice)
{
	const fs::path Packages = fs::path(ToStd(FVornicVRPackageManager::Get().GetDataDirectory())) / "Packages";
	fs::remove_all(Packages);
	// Folder and identifier are passed separately so that a copy can be stored outside Packages
	// and linked in.
	auto Save = [](const fs::path& Folder, const std::string& Guid) {
		fs::create_directories(Folder);
		std::ofstream(Folder / (Guid + ".json")) << "{}";
	};
	const int32 Saved = int32(EModelStatus::eSAVED) | int32(EModelStatus::eCLOUD);
	const int32 Cloud = int32(EModelStatus::eCLOUD);
	Service.SetAnswer("GET", "/catalog/item/display/v1", 200,
		R"({"status":true,"data":[{"guid":"saved-1","content_type":"item"},{"guid":"linked-1","content_type":"item"},)"
		R"({"guid":"file-1","content_type":"item"},{"guid":"cloud-1","content_type":"item"},{"guid":"../saved-1","content_type":"item"}]})");
	// Lists the items and checks each one's status, and that an item read on its own (which looks at
	// the disk itself) agrees.
	auto ExpectStatuses = [&](const std::vector<int32>& Expected) {
		TArray<TSharedPtr<FModelsRetrievedItem>> Listed;
		TSharedPtr<FGetUserContentCommand> Command = MakeShared<FGetUserContentCommand>();
		Command->OnSuccess.BindLambda([&Listed](const TArray<TSharedPtr<FModelsRetrievedItem>>& Items) { Listed = Items; });
		FVornicRestManager::Get().GetUserContent(Command);
		// An assertion inside this lambda leaves only the lambda; the test goes on with its next
		// listing.
		ASSERT_TRUE(PumpUntil([&] { return !Listed.IsEmpty(); }));
		ASSERT_EQ(Listed.Num(), int32(Expected.size()));
		for (int32 Index = 0; Index < Listed.Num(); ++Index)
		{
			const TSharedPtr<FVRPackageMetaData>& Meta = Listed[Index]->MetaData;
			EXPECT_EQ(Meta->Status, Expected[Index]) << ToStd(Meta->Guid);
			TSharedPtr<FJsonObject> Alone = MakeShared<FJsonObject>();
			// Only the identifier is set, so the status can come from nothing but that name and
			// the disk.
			Alone->SetStringField(TEXT("guid"), Meta->Guid);
			EXPECT_EQ(FVornicRestManager::Get().ProcessContentItem(Alone, FString(), EModelCategory::eUSER)->MetaData->Status, Expected[Index])
				<< ToStd(Meta->Guid);
		}
	};
	// No package folder yet: everything is in the cloud only.
	ExpectStatuses({Cloud, Cloud, Cloud, Cloud, Cloud});
	// A saved copy, a link to one, a plain file of a package's name and nothing at all.
	Save(Packages / "saved-1", "saved-1");
	Save(Root / "elsewhere" / "linked-1", "linked-1");
	fs::create_directory_symlink(Root / "elsewhere" / "linked-1", Packages / "linked-1");
	std::ofstream(Packages / "file-1") << "not a folder";
	// In the order served: the real folder and the link count as saved. The plain file, the
	// missing folder and "../saved-1", which is not a plain name, are in the cloud only.
	ExpectStatuses({Saved, Saved, Cloud, Cloud, Cloud});
	// Folders that come and go between listings are seen by the next one.
	fs::remove_all(Packages / "saved-1");
	Save(Packages / "cloud-1", "cloud-1");
	// linked-1 stays saved because its files lie under Root and were not touched, while saved-1
	// and cloud-1 have swapped places.
	ExpectStatuses({Cloud, Saved, Cloud, Saved, Cloud});
	// This removes the link itself and not the folder it points to.
	fs::remove_all(Packages);
	ExpectStatuses({Cloud, Cloud, Cloud, Cloud, Cloud});
}

TEST_F(PackageTransfers, ASavedCopyOlderThanTheServersCopyIsNoLongerSaved)
{
	const fs::path Folder = fs::path(ToStd(FVornicVRPackageManager::Get().GetDataDirectory())) / "Packages" / "dated-1";
	fs::remove_all(Folder);
	fs::create_directories(Folder);
	std::ofstream(Folder / "dated-1.json") << "{}";
	struct FCase
	{
		const char* Served; // the date the saved copy was served with; null: none recorded
		const char* Updated;
		int32 Status;
	};
	const int32 Saved = int32(EModelStatus::eSAVED) | int32(EModelStatus::eCLOUD);
	const int32 Cloud = int32(EModelStatus::eCLOUD);
	const FCase Cases[] = {
		{"2024-06-01T00:00:00Z", "2024-07-01T00:00:00Z", Cloud},
		{"2024-06-01T00:00:00Z", "2024-05-01T00:00:00Z", Saved},
		{"2024-06-01T00:00:00Z", "2024-06-01T00:00:00Z", Saved},
		// Without a recorded date the copy is as old as its file, written just now.
		{nullptr, "2024-07-01T00:00:00Z", Saved},
		{nullptr, "2999-01-01T00:00:00Z", Cloud},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(std::string(Case.Served ? Case.Served : "no date") + " against " + Case.Updated);
		// Clears the date left by the previous case, so the cases with a null date really have
		// none recorded.
		fs::remove(Folder / ".served");
		if (Case.Served)
		{
			std::ofstream(Folder / ".served") << Case.Served;
		}
		TSharedPtr<FJsonObject> Item = MakeShared<FJsonObject>();
		Item->SetStringField(TEXT("guid"), TEXT("dated-1"));
		Item->SetStringField(TEXT("created_date"), TEXT("2024-01-01T00:00:00Z"));
		Item->SetStringField(TEXT("resource_updated_date"), ToF(Case.Updated));
		// Only a strictly later server date makes the copy outdated: served in June and updated in
		// July gives cloud only, while equal dates keep it saved.
		EXPECT_EQ(FVornicRestManager::Get().ProcessContentItem(Item, FString(), EModelCategory::eUSER)->MetaData->Status, Case.Status);
	}
	fs::remove_all(Folder);
}

TEST_F(PackageTransfers, TwoRequestsForOneVoiceModelShareOneDownload)
{
	// The model archive in the store.
	const fs::path Model = Root / "model.txt";
	std::ofstream(Model) << "graph";
	const fs::path Zip = Root / "de-DE.zip";
	TArray<FVornicZipSource> Files;
	Files.Add({TEXT("model.txt"), ToF(Model.string()), FString()});
	ASSERT_TRUE(FVornicZipInside::CreateZip(Files, ToF(Zip.string())));
	FVornicAWS_S3Client* Client = FVornicAWS_S3Client::Get();
	Client->Internal_InitS3ClientSDK(TEXT("AKGRANT"), TEXT("granted-secret"), TEXT("eu-test-1"));
	bool bUploaded = false;
	bool bUploadDone = false;
	// Bucket and key must match what the manager builds from the settings below: bucket "models",
	// prefix "speech", then the language code with .zip.
	TSharedPtr<FVornicTransferS3> Upload = Client->CreateFileTransferRequest(TEXT("models"), TEXT("speech/de-DE.zip"), ToF(Zip.string()));
	ASSERT_TRUE(Upload.IsValid());
	// Two flags, because both outcomes end the wait but only success sets bUploaded.
	Upload->UploadFile([](int32) {}, [&]() { bUploaded = bUploadDone = true; }, [&](const FString&) { bUploadDone = true; });
	ASSERT_TRUE(PumpUntil([&] { return bUploadDone; }));
	ASSERT_TRUE(bUploaded);
	// The store's speech-model settings (a configuration of this test's own when there is none).
	const bool bOwnConfig = GConfig == nullptr;
	if (bOwnConfig)
	{
		FConfigCacheIni::InitializeConfigSystem();
	}
	const TCHAR* const Section = TEXT("VornicObjectStore");
	GConfig->SetString(Section, TEXT("VoiceModelBucket"), TEXT("models"), GEngineIni);
	GConfig->SetString(Section, TEXT("VoiceModelPrefix"), TEXT("speech"), GEngineIni);
	GConfig->SetString(Section, TEXT("VoiceModelAccessKeyId"), TEXT("AKGRANT"), GEngineIni);
	GConfig->SetString(Section, TEXT("VoiceModelSecretAccessKey"), TEXT("granted-secret"), GEngineIni);
	GConfig->SetString(Section, TEXT("VoiceModelRegion"), TEXT("eu-test-1"), GEngineIni);

	// Counters instead of flags, so that a callback fired twice for one request shows up as 2.
	struct FVoiceOutcome
	{
		int32 Successes = 0;
		int32 Errors = 0;
		int32 LastPercent = -1;
	};
	FVoiceOutcome First;
	FVoiceOutcome Second;
	// Out is held by reference in the callbacks, so each outcome must live until its request has
	// finished.
	const auto Request = [](FVoiceOutcome& Out) {
		TSharedPtr<FProcessVoiceModelCommand> Command = MakeShared<FProcessVoiceModelCommand>();
		Command->LanguageCode = TEXT("de-DE");
		Command->OnProgress.BindLambda([&Out](int32 Percent) { Out.LastPercent = Percent; });
		Command->OnSuccess.BindLambda([&Out](const FString&) { ++Out.Successes; });
		Command->OnError.BindLambda([&Out](const FString&) { ++Out.Errors; });
		FVornicVRPackageManager::Get().DownloadVoiceCommandModel(Command);
	};
	Request(First);
	// Sent without pumping in between, so that it meets the first request while that one is still
	// registered.
	Request(Second);
	EXPECT_EQ(FVornicVRPackageManager::Get().NumVoiceModelRequests(TEXT("de-DE")), 2) << "the second request joined the first download";
	ASSERT_TRUE(PumpUntil([&] { return First.Successes + First.Errors > 0 && Second.Successes + Second.Errors > 0; }));
	EXPECT_EQ(First.Successes, 1);
	EXPECT_EQ(Second.Successes, 1);
	EXPECT_EQ(First.Errors + Second.Errors, 0);
	EXPECT_EQ(First.LastPercent, Second.LastPercent) << "both saw the one download's progress";
	// Both requests are gone once the shared download ends; a leftover entry would make a later
	// request join a download that is over.
	EXPECT_EQ(FVornicVRPackageManager::Get().NumVoiceModelRequests(TEXT("de-DE")), 0);
	const fs::path Models = fs::path(ToStd(FVornicVRPackageManager::Get().GetDataDirectory())) / "VavuveRoVede" / "vosk" / "models";
	EXPECT_TRUE(fs::exists(Models / "de-DE" / "model.txt"));
	// The partial download file must be gone after unpacking.
	EXPECT_FALSE(fs::exists(Models / "de-DE.zip.download"));

	// Afterwards a new request downloads again on its own.
	FVoiceOutcome Third;
	Request(Third);
	// A count of 1 shows that this request stands alone and did not join the finished pair.
	EXPECT_EQ(FVornicVRPackageManager::Get().NumVoiceModelRequests(TEXT("de-DE")), 1);
	ASSERT_TRUE(PumpUntil([&] { return Third.Successes + Third.Errors > 0; }));
	EXPECT_EQ(Third.Successes, 1);
	// The configuration is global to the process, so the settings are emptied to keep them from
	// reaching other tests.
	for (const TCHAR* Key : {TEXT("VoiceModelBucket"), TEXT("VoiceModelPrefix"), TEXT("VoiceModelAccessKeyId"), TEXT("VoiceModelSecretAccessKey"), TEXT("VoiceModelRegion")})
	{
		GConfig->SetString(Section, Key, TEXT(""), GEngineIni);
	}
	if (bOwnConfig)
	{
		delete GConfig;
		// Set back to null so that later code sees no configuration instead of a dangling pointer.
		GConfig = nullptr;
	}
}
