// A session's launch whose voice-command language has no model on this device fetches the model
// from the object store first (a local stand-in that checks request signatures) and only then
// starts the package; a model that cannot be fetched does not keep a member from starting.
#include "Collab/VornicCollabManager.h"

#include "Engine/GameInstance.h"
#include "Managers/VornicPathsManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Package/VRPackageMetaData.h"
#include "Rest/VornicRestAPI.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/GameThreadPump.h"
#include "Tests/ScratchFolder.h"
#include "VornicAWS_S3Client.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using VornicTests::PumpUntil;

namespace LobbyVoiceModelTests
{
	namespace fs = std::filesystem;

	const char* const ModelKeyId = "AKVOICEMODELS0000000";
	const char* const ModelSecret = "voice-model-secret";
	const char* const ModelRegion = "eu-test-1";
	const TCHAR* const StoreSection = TEXT("VornicObjectStore");

	// This process's home in a folder of its own, so that models land there; made before the engine.
	struct FModelHome
	{
		FModelHome()
		{
			if (!Folder.IsValid())
			{
				return;
			}
			Path = Folder.Path("");
			const char* OldHome = std::getenv("HOME");
			SavedHome = OldHome ? OldHome : "";
			::setenv("HOME", Path.c_str(), 1);
		}
		~FModelHome()
		{
			if (!Path.empty())
			{
				::setenv("HOME", SavedHome.c_str(), 1);
			}
		}
		VornicTests::FScratchFolder Folder{"vornic-voice-model"};
		std::string Path;
		std::string SavedHome;
	};

	// The object store's stand-in (it ends with this process), holding the speech model archive
	// "speech/<Tag>.zip" (one file, model.txt) unless Tag is empty.
	struct FVoiceModelStore
	{
		FVoiceModelStore(const std::string& Folder, const std::string& Tag)
			: Home(Folder)
		{
			const std::string Script = std::string(VORNIC_SOURCE_DIR) + "/ThirdParty/S3Signer/Tests/s3_recording_server.py";
			int Pipe[2];
			if (::pipe(Pipe) != 0)
			{
				return;
			}
			Pid = ::fork();
			if (Pid == 0)
			{
				::prctl(PR_SET_PDEATHSIG, SIGTERM);
				::dup2(Pipe[1], STDOUT_FILENO);
				::close(Pipe[0]);
				::execlp("python3", "python3", Script.c_str(), ModelKeyId, ModelSecret, ModelRegion, static_cast<char*>(nullptr));
				::_exit(127);
			}
			::close(Pipe[1]);
			std::string Port;
			char C = 0;
			while (::read(Pipe[0], &C, 1) == 1 && C != '\n')
			{
				Port.push_back(C);
			}
			::close(Pipe[0]);
			if (Port.empty())
			{
				return;
			}
			FVornicAWS_S3Client::Get()->SetEndpoint(UTF8_TO_TCHAR(("http://127.0.0.1:" + Port).c_str()));
			GConfig->SetString(StoreSection, TEXT("VoiceModelBucket"), TEXT("models"), GEngineIni);
			GConfig->SetString(StoreSection, TEXT("VoiceModelPrefix"), TEXT("speech"), GEngineIni);
			GConfig->SetString(StoreSection, TEXT("VoiceModelAccessKeyId"), UTF8_TO_TCHAR(ModelKeyId), GEngineIni);
			GConfig->SetString(StoreSection, TEXT("VoiceModelSecretAccessKey"), UTF8_TO_TCHAR(ModelSecret), GEngineIni);
			GConfig->SetString(StoreSection, TEXT("VoiceModelRegion"), UTF8_TO_TCHAR(ModelRegion), GEngineIni);
			bReady = Tag.empty() || Put(Tag);
		}

		~FVoiceModelStore()
		{
			if (Pid > 0)
			{
				::kill(Pid, SIGTERM);
				::waitpid(Pid, nullptr, 0);
			}
			GConfig->EmptySection(StoreSection, GEngineIni);
		}

		// The archive, made by Python's zipfile, put into the store with a signed request.
		bool Put(const std::string& Tag)
		{
			const fs::path Zip = fs::path(Home) / (Tag + ".zip");
			const std::string Command = "python3 -c \"import sys, zipfile; zipfile.ZipFile(sys.argv[1], 'w').writestr('model.txt', 'graph')\" '" + Zip.string() + "'";
			if (std::system(Command.c_str()) != 0)
			{
				return false;
			}
			FVornicAWS_S3Client* Client = FVornicAWS_S3Client::Get();
			Client->Internal_InitS3ClientSDK(UTF8_TO_TCHAR(ModelKeyId), UTF8_TO_TCHAR(ModelSecret), UTF8_TO_TCHAR(ModelRegion));
			const TSharedPtr<FVornicTransferS3> Upload =
				Client->CreateFileTransferRequest(TEXT("models"), UTF8_TO_TCHAR(("speech/" + Tag + ".zip").c_str()), UTF8_TO_TCHAR(Zip.string().c_str()));
			bool bDone = false;
			bool bStored = false;
			if (!Upload.IsValid())
			{
				return false;
			}
			Upload->UploadFile([](int32) {}, [&] { bStored = bDone = true; }, [&](const FString&) { bDone = true; });
			return PumpUntil([&] { return bDone; }) && bStored;
		}

		std::string Home;
		pid_t Pid = -1;
		bool bReady = false;
	};

	// A member (or the host) of a lobby whose session is being launched, and the web service's
	// stand-in, which the package's own download asks first.
	struct FLaunchingMember
	{
		FLaunchingMember(bool bHost, const TCHAR* VoiceTag)
		{
			Service.SetAnswerForAll(404, R"({"status":false})");
			FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Service.Origin().c_str()));
			FVornicRestAPI::Get().SetCallbacksEnabled(true);
			Manager = Engine.GetGameInstance()->GetSubsystem<UVornicCollabManager>();
			Manager->LobbyGuid = TEXT("0b2c3d4e-5f60-4172-8394-a5b6c7d8e9f0");
			Manager->bIsHost = bHost;
			Manager->SessionVoiceLanguage = VoiceTag;
			Manager->CurrentLaunchKey = UVornicCollabManager::LaunchKey(PackageGuid, TEXT("1"));
		}
		~FLaunchingMember()
		{
			Manager->LobbyGuid.Empty();
			Manager->CurrentLaunchKey.Empty();
			Manager->SessionVoiceLanguage.Empty();
			FVornicRestAPI::Get().SetServerHostURL(FString());
		}

		void Launch()
		{
			TSharedPtr<FVRPackageMetaData> Meta = MakeShared<FVRPackageMetaData>();
			Meta->Guid = PackageGuid;
			Meta->Title = TEXT("Pump house");
			Manager->LaunchPackage(Meta, FString(), false);
		}

		// Whether the package's start has asked the web service for its download.
		bool PackageAsked() const
		{
			for (const VornicTest::FWebServiceRequest& Request : Service.Requests())
			{
				if (Request.Target == "/content/upload/download")
				{
					return true;
				}
			}
			return false;
		}

		static constexpr const TCHAR* PackageGuid = TEXT("11111111-2222-4333-8444-555555555555");
		VornicTest::FWebServiceStandIn Service;
		FTestWorld Engine;
		UVornicCollabManager* Manager = nullptr;
	};

	fs::path ModelFolder(const std::string& Tag)
	{
		return fs::path(TCHAR_TO_UTF8(*FVornicPathsManager::Get()->GetDataDirectory())) / "VavuveRoVede" / "vosk" / "models" / Tag;
	}

	// The data directory follows HOME only until it is first read: a process that read it before
	// would put models into the real home.
	bool DataDirectoryIsUnder(const std::string& Home)
	{
		return std::string(TCHAR_TO_UTF8(*FVornicPathsManager::Get()->GetDataDirectory())).rfind(Home, 0) == 0;
	}
}

using namespace LobbyVoiceModelTests;

TEST(LobbyVoiceModel, ALaunchFetchesAMissingVoiceModelThenStartsThePackage)
{
	FModelHome Home;
	FLaunchingMember Member(false, TEXT("de-DE"));
	if (!DataDirectoryIsUnder(Home.Path))
	{
		GTEST_SKIP() << "the data directory was chosen before this test";
	}
	FVoiceModelStore Store(Home.Path, "de-DE");
	ASSERT_TRUE(Store.bReady);
	ASSERT_FALSE(Member.Manager->IsVoiceModelPresent(TEXT("de-DE")));
	Member.Launch();
	// The model comes first; the package's start follows it.
	ASSERT_TRUE(PumpUntil([&] { return Member.PackageAsked(); }, 30.0));
	EXPECT_TRUE(Member.Manager->IsVoiceModelPresent(TEXT("de-DE")));
	std::string Model;
	std::getline(std::ifstream(ModelFolder("de-DE") / "model.txt"), Model);
	EXPECT_EQ(Model, "graph");
}

TEST(LobbyVoiceModel, AModelThatCannotBeFetchedStillStartsThePackage)
{
	FModelHome Home;
	for (const bool bHost : {false, true})
	{
		SCOPED_TRACE(bHost ? "host" : "member");
		FLaunchingMember Member(bHost, TEXT("fr-FR"));
		if (!DataDirectoryIsUnder(Home.Path))
		{
			GTEST_SKIP() << "the data directory was chosen before this test";
		}
		// The store holds no model for this language.
		FVoiceModelStore Store(Home.Path, "");
		ASSERT_TRUE(Store.bReady);
		Member.Launch();
		EXPECT_TRUE(PumpUntil([&] { return Member.PackageAsked(); }, 30.0));
		EXPECT_FALSE(Member.Manager->IsVoiceModelPresent(TEXT("fr-FR")));
	}
}

TEST(LobbyVoiceModel, ALaunchReplacedWhileItsModelIsFetchedDoesNotStart)
{
	FModelHome Home;
	FLaunchingMember Member(false, TEXT("it-IT"));
	if (!DataDirectoryIsUnder(Home.Path))
	{
		GTEST_SKIP() << "the data directory was chosen before this test";
	}
	FVoiceModelStore Store(Home.Path, "it-IT");
	ASSERT_TRUE(Store.bReady);
	Member.Launch();
	// Another start arrives before the model: the first launch's start is dropped.
	Member.Manager->CurrentLaunchKey = UVornicCollabManager::LaunchKey(TEXT("99999999-2222-4333-8444-555555555555"), TEXT("1"));
	ASSERT_TRUE(PumpUntil([&] { return Member.Manager->IsVoiceModelPresent(TEXT("it-IT")); }, 30.0));
	PumpUntil([] { return false; }, 0.5);
	EXPECT_FALSE(Member.PackageAsked());
}
