// A script's share-back of the running scene: where the viewer may share back (signed in, a library
// item open, alone), the scene is saved as a new version package, uploaded to the object store and
// registered as a version; the waiting run resumes with the outcome and the local package is
// removed whatever happened; a package past 4 GiB asks for upload rights with its whole size.
#include "../Play/PlayTestWorld.h"

#include "Collab/VornicCollabManager.h"
#include "EventsSystems/VornicEventManager.h"
#include "HAL/PlatformProcess.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "LuaHelpers/VornicLuaManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicVRPackageGameManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Package/VRPackageMetaData.h"
#include "Rest/VornicRestAPI.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameMode.h"
#include "Tests/GameThreadPump.h"
#include "VornicAWS_S3Client.h"
#include "WebServiceStandIn.h"

#include <filesystem>
#include <fstream>

using namespace VornicPlayTests;
using VornicTests::PumpUntil;

namespace
{
	namespace fs = std::filesystem;

	class LuaShareBack : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Events = World.GameState->EventManagerActor;
			ASSERT_NE(Events, nullptr);
			Utils = Events->LuaManager;
			ASSERT_NE(Utils, nullptr);
			UVornicLuaExecutionManager::Get(Events)->OnExecutionFinished.AddLambda([this](const FVornicFinishedExecution& F) { Finished.Add(F); });
			FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Service.Origin().c_str()));
			// The object store's PUT goes to the stand-in too.
			SavedStore = FVornicAWS_S3Client::Get()->GetEndpoint();
			FVornicAWS_S3Client::Get()->SetEndpoint(UTF8_TO_TCHAR(Service.Origin().c_str()));
			Grant(200, "f.vrpackage");
			Service.SetAnswer("POST", "/version/add", 200, "{\"status\":true}");

			// A scene opened from a folder inside the viewer's save folder, with one node.
			Saves = FVornicVRPackageManager::GetVRPackagesSaveDir() / FString::Printf(TEXT("share-back-test-%u"), FPlatformProcess::GetCurrentProcessId());
			fs::create_directories(TCHAR_TO_UTF8(*(Saves / TEXT("scene"))));
			FVornicVRPackageManager::Get().MainDocumentPath = Saves / TEXT("scene.vrsim");
			AVornicDocumentNode* Root = World.MakeMainDocument();
			World.GameState->GetSceneManager()->SetTheScene(Root);

			// Signed in, with a library item open.
			World.GetGameInstance()->GetLoginManager()->SetSignedInUser(true, TEXT("ada@example.org"), TEXT("Ada"), {}, TEXT("user-42"));
			AVornicViewerGameMode* Mode = World.GetWorld()->GetAuthGameMode<AVornicViewerGameMode>();
			ASSERT_NE(Mode, nullptr);
			// RunData is created only when the game mode has none, since the open item's GUID is
			// written through this pointer right after.
			if (!Mode->RunData)
			{
				Mode->RunData = MakeShared<FLaunchData>();
			}
			Mode->RunData->ContentGuid = TEXT("c0ffee00-1111-2222-3333-444455556666");
			TSharedPtr<FVRPackageMetaData> Row = MakeShared<FVRPackageMetaData>();
			// The library row carries the same GUID as the run data; that shared value is what
			// makes the open item a known library item.
			Row->Guid = Mode->RunData->ContentGuid;
			Row->Title = TEXT("Pump house");
			FVornicDatabaseManager::Get()->AddVRItem(Row, false);
			// The three events write into one list, so a test can check both which event fired and
			// that nothing else did. A failure reads "upload failed " or "version failed "
			// followed by the error text.
			FVornicVRPackageGameManager::Get().OnShareBackVersionAdded.AddLambda([this] { Outcomes.Add(TEXT("added")); });
			FVornicVRPackageGameManager::Get().OnShareBackUploadFailed.AddLambda([this](const FString& Error) { Outcomes.Add(TEXT("upload failed ") + Error); });
			FVornicVRPackageGameManager::Get().OnShareBackVersionFailed.AddLambda([this](const FString& Error) { Outcomes.Add(TEXT("version failed ") + Error); });
		}

		void TearDown() override
		{
			// The lambdas capture this fixture while the manager outlives it, so they must be gone
			// before the next test raises an event.
			FVornicVRPackageGameManager& Manager = FVornicVRPackageGameManager::Get();
			Manager.OnShareBackVersionAdded.Clear();
			Manager.OnShareBackUploadFailed.Clear();
			Manager.OnShareBackVersionFailed.Clear();
			FVornicVRPackageManager::Get().MainDocumentPath.Empty();
			FVornicRestAPI::Get().SetServerHostURL(FString());
			FVornicAWS_S3Client::Get()->SetEndpoint(SavedStore);
			// With an error code passed in, a folder that cannot be removed does not throw out of
			// the teardown.
			std::error_code Error;
			fs::remove_all(TCHAR_TO_UTF8(*Saves), Error);
		}

		// Sets the answer to the request for upload rights. FileName is pasted into the JSON as it
		// is, so it must need no escaping. The bucket "bk" given here is the first path segment of
		// the later PUT, which is how the tests recognise an upload.
		void Grant(int Status, const std::string& FileName)
		{
			Service.SetAnswer("POST", "/content/upload/download", Status,
				R"({"status":true,"aws_access_key_id":"AK","aws_secret_access_key":"SK","region":"eu","bucket_name":"bk","uploading_downloading_path":"users/u1","filename":")" +
					FileName + R"("})");
		}

		// Starts a share-back for the run with this Context and ticks the world until a finished
		// run with the same ContextID appears, so each call in a test needs its own number. A
		// timeout is reported by EXPECT, because ASSERT cannot be used in a function that returns
		// a value; the caller then gets null and has to check it. The pointer leads into Finished
		// and holds only until another run is added.
		const FVornicFinishedExecution* ShareBack(int64 Context)
		{
			Utils->ShareBackScene(Context);
			const auto Found = [this, Context] { return Finished.FindByPredicate([Context](const FVornicFinishedExecution& F) { return F.ContextID == Context; }); };
			EXPECT_TRUE(PumpUntil([&] { World.Tick(); return Found() != nullptr; }));
			return Found();
		}

		// Gives each request as method and path without its query: "/version/add?a=1" sent by POST
		// becomes "POST /version/add". Without a "?" find returns npos, and substr then keeps the
		// whole target.
		std::vector<std::string> Calls() const
		{
			std::vector<std::string> Out;
			for (const VornicTest::FWebServiceRequest& Request : Service.Requests())
			{
				Out.push_back(Request.Method + " " + Request.Target.substr(0, Request.Target.find('?')));
			}
			return Out;
		}

		bool PackageLeft() const
		{
			// The GUID is checked first: while none has been set there is no package to look for,
			// and the answer is false.
			const FString Guid = FVornicVRPackageGameManager::Get().ShareBackGuid;
			return !Guid.IsEmpty() && fs::exists(TCHAR_TO_UTF8(*FVornicVRPackageGameManager::Get().GetShareBackPackagePath()));
		}

		VornicTest::FWebServiceStandIn Service;
		FPlayWorld World;
		AVornicEventManager* Events = nullptr;
		UVornicLuaManager* Utils = nullptr;
		TArray<FVornicFinishedExecution> Finished;
		TArray<FString> Outcomes;
		FString SavedStore;
		FString Saves;
	};
}

TEST_F(LuaShareBack, TheSceneBecomesANewVersionOfTheOpenItemAndTheRunResumesWithSuccess)
{
	// Proves that the fixture's state permits a share-back, so a later failure is not caused by a
	// missing condition.
	ASSERT_TRUE(Utils->CanShareBackScene());
	const FVornicFinishedExecution* Done = ShareBack(7);
	ASSERT_NE(Done, nullptr);
	EXPECT_TRUE(Done->bSuccess);
	EXPECT_EQ(Outcomes, TArray<FString>{TEXT("added")});
	const FString Guid = FVornicVRPackageGameManager::Get().ShareBackGuid;
	// 32 hexadecimal digits and four hyphens make 36 characters.
	EXPECT_EQ(Guid.Len(), 36);
	EXPECT_EQ(Guid, Guid.ToLower());
	EXPECT_FALSE(PackageLeft()) << "the version's package is removed once it is stored";
	EXPECT_FALSE(FVornicVRPackageGameManager::Get().bShareBackInProgress);

	const std::vector<std::string> Made = Calls();
	// One request for rights, at least one PUT and one registration make three. The order matters
	// too: rights come first, and the version is registered only after the upload.
	ASSERT_GE(Made.size(), 3u);
	EXPECT_EQ(Made.front(), "POST /content/upload/download");
	EXPECT_EQ(Made.back(), "POST /version/add");
	// rfind with position 0 matches only at the start of the text, so this counts the calls that
	// begin with the bucket's path.
	EXPECT_TRUE(std::count_if(Made.begin(), Made.end(), [](const std::string& Call) { return Call.rfind("PUT /bk/", 0) == 0; }) >= 1);
	TSharedPtr<FJsonObject> Version;
	const VornicTest::FWebServiceRequest Last = Service.Requests().back();
	ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(UTF8_TO_TCHAR(Last.Body.c_str())), Version) && Version.IsValid()) << Last.Body;
	// The version does not take over the library row's title, "Pump house".
	EXPECT_EQ(Version->GetStringField(TEXT("name")), TEXT("untitled"));
	EXPECT_EQ(Version->GetStringField(TEXT("content_guid")), TEXT("c0ffee00-1111-2222-3333-444455556666"));
	EXPECT_EQ(Version->GetStringField(TEXT("version_guid")), Guid);
	EXPECT_EQ(Version->GetStringField(TEXT("resource_file")), Guid + TEXT(".vrpackage"));
	EXPECT_EQ(Version->GetStringField(TEXT("resource_type")), TEXT("vrpackage"));
}

TEST_F(LuaShareBack, NoShareBackInANetworkedGameOrARelayRoomWhateverTheFeaturesSay)
{
	ASSERT_TRUE(Utils->CanShareBackScene());
	UWorld* Scene = World.GetWorld();
	// EXPECT inside the loop lets every mode be tried even if one fails; the printed number tells
	// which one it was.
	for (const ENetMode Mode : {NM_ListenServer, NM_Client, NM_DedicatedServer})
	{
		Scene->SetNetMode(Mode);
		EXPECT_FALSE(Utils->CanShareBackScene()) << int(Mode);
	}
	// Back to standalone first, so that the next refusal can come only from the collaboration
	// ticket.
	Scene->SetNetMode(NM_Standalone);
	UVornicCollabManager* Collab = UVornicCollabManager::Get(World.GameState);
	ASSERT_NE(Collab, nullptr);
	// A default ticket is enough: holding one at all rules out the share-back, whatever its fields
	// say.
	Collab->CurrentLaunch = FVornicCollabSceneTicket();
	EXPECT_FALSE(Utils->CanShareBackScene());
	Collab->CurrentLaunch.Reset();
	// Allowed again once both conditions are lifted, so an earlier refusal leaves nothing behind.
	EXPECT_TRUE(Utils->CanShareBackScene());
}

TEST_F(LuaShareBack, AFailedUploadOrRegistrationResumesTheRunWithFailureAndLeavesNoPackage)
{
	// The object store's rights are refused: nothing is registered.
	Service.SetAnswer("POST", "/content/upload/download", 200, R"({"status":false,"status_code":"E_000321"})");
	// The refusal is in the body's "status":false while the HTTP status is 200, so the body has to
	// be read to notice it.
	const FVornicFinishedExecution* Refused = ShareBack(8);
	ASSERT_NE(Refused, nullptr);
	EXPECT_FALSE(Refused->bSuccess);
	ASSERT_EQ(Outcomes.Num(), 1);
	EXPECT_TRUE(Outcomes[0].StartsWith(TEXT("upload failed"))) << TCHAR_TO_UTF8(*Outcomes[0]);
	EXPECT_FALSE(PackageLeft());
	for (const std::string& Call : Calls())
	{
		EXPECT_NE(Call, "POST /version/add");
	}

	// Stored, but the web service does not take the version.
	Grant(200, "f.vrpackage");
	Service.SetAnswer("POST", "/version/add", 200, R"({"status":false,"status_code":"E_000400"})");
	// Emptied so that the count below covers the second run alone.
	Outcomes.Reset();
	const FVornicFinishedExecution* Unregistered = ShareBack(9);
	ASSERT_NE(Unregistered, nullptr);
	EXPECT_FALSE(Unregistered->bSuccess);
	ASSERT_EQ(Outcomes.Num(), 1);
	EXPECT_TRUE(Outcomes[0].StartsWith(TEXT("version failed"))) << TCHAR_TO_UTF8(*Outcomes[0]);
	EXPECT_FALSE(PackageLeft());

	// Signed out, the scene cannot be shared back: the run resumes with failure and nothing is sent.
	World.GetGameInstance()->GetLoginManager()->SetSignedInUser(false, FString(), FString(), {});
	EXPECT_FALSE(Utils->CanShareBackScene());
	// Drops the requests of the two earlier runs, which would otherwise fail the loop below.
	Service.ClearRequests();
	// Even a share-back that is not permitted must finish its run; otherwise the script would wait
	// forever and this call would time out.
	const FVornicFinishedExecution* Alone = ShareBack(10);
	ASSERT_NE(Alone, nullptr);
	EXPECT_FALSE(Alone->bSuccess);
	// The library's own refresh after the sign-out may ask for the public listing; the share-back sends nothing.
	for (const std::string& Call : Calls())
	{
		EXPECT_EQ(Call.rfind("GET /vornic/contents/list", 0), 0u) << Call;
	}
}

TEST_F(LuaShareBack, ASecondShareBackWhileTheFirstUploadsIsRefusedAndTheFirstRegistersItsOwnVersion)
{
	FVornicVRPackageGameManager& Manager = FVornicVRPackageGameManager::Get();
	// Called directly, because the ShareBack helper would wait for the run to end and leave no
	// upload to collide with.
	Utils->ShareBackScene(11);
	const FString First = Manager.ShareBackGuid;
	ASSERT_EQ(First.Len(), 36);
	// The first one's save is over: its upload runs.
	ASSERT_TRUE(PumpUntil([&] { World.Tick(); return !Manager.bSaving && !Manager.bShareBackInProgress; }));
	// Both flags in the wait above are already down at this point, so neither of them can be what
	// refuses this call.
	const FVornicFinishedExecution* Second = ShareBack(12);
	ASSERT_NE(Second, nullptr);
	EXPECT_FALSE(Second->bSuccess);
	EXPECT_EQ(Manager.ShareBackGuid, First) << "the refused one takes nothing of the running one";

	// Searches the whole list, so it also works if run 11 ended while the helper was waiting for
	// run 12.
	const auto FirstDone = [this] { return Finished.FindByPredicate([](const FVornicFinishedExecution& F) { return F.ContextID == 11; }); };
	ASSERT_TRUE(PumpUntil([&] { World.Tick(); return FirstDone() != nullptr; }));
	EXPECT_TRUE(FirstDone()->bSuccess);
	// A single entry: the refused share-back reports through its run's result and raises none of
	// the three events.
	EXPECT_EQ(Outcomes, TArray<FString>{TEXT("added")});
	EXPECT_FALSE(PackageLeft());
	int32 Registered = 0;
	for (const VornicTest::FWebServiceRequest& Request : Service.Requests())
	{
		if (Request.Target.rfind("/version/add", 0) == 0)
		{
			++Registered;
			TSharedPtr<FJsonObject> Version;
			ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(UTF8_TO_TCHAR(Request.Body.c_str())), Version) && Version.IsValid());
			EXPECT_EQ(Version->GetStringField(TEXT("version_guid")), First);
			EXPECT_EQ(Version->GetStringField(TEXT("resource_file")), First + TEXT(".vrpackage"));
		}
	}
	// Without this count the checks in the loop would also pass if no version had been registered
	// at all.
	EXPECT_EQ(Registered, 1);
}

TEST_F(LuaShareBack, AShareBackWithoutAnOpenLibraryItemFailsBeforeAnythingIsSaved)
{
	World.GetWorld()->GetAuthGameMode<AVornicViewerGameMode>()->RunData->ContentGuid.Empty();
	// Goes straight to the manager, past CanShareBackScene, to show that the manager checks for
	// the open item itself. Outcomes is read without ticking the world, so the failure has to be
	// reported within the call.
	FVornicVRPackageGameManager::Get().NewShareBackVersion(World.GetWorld(), 13);
	ASSERT_EQ(Outcomes.Num(), 1);
	EXPECT_TRUE(Outcomes[0].StartsWith(TEXT("version failed"))) << TCHAR_TO_UTF8(*Outcomes[0]);
	EXPECT_FALSE(FVornicVRPackageGameManager::Get().bSaving);
	for (const std::string& Call : Calls())
	{
		EXPECT_NE(Call, "POST /content/upload/download");
		EXPECT_NE(Call, "POST /version/add");
	}
}

TEST_F(LuaShareBack, AVersionPackageOfMoreThanFourGibibytesAsksForUploadRightsWithItsWholeSize)
{
	FVornicVRPackageGameManager& Manager = FVornicVRPackageGameManager::Get();
	// Takes the place of the save step: the GUID, the package file and the call to
	// OnVRVersionFinished are supplied by hand, so no huge scene has to be saved.
	Manager.ShareBackGuid = FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphens).ToLower();
	// A sparse file: the size is real, the disk holds next to nothing.
	const std::string Package = TCHAR_TO_UTF8(*Manager.GetShareBackPackagePath());
	// 5 GiB plus 12345 is 5368721465 bytes; cut to 32 bits it would be 1073754169, which the last
	// check would catch. The cast comes before the shift because 5 << 30 does not fit a 32-bit
	// int.
	const uintmax_t Size = (uintmax_t(5) << 30) + 12345u;
	fs::create_directories(fs::path(Package).parent_path());
	// The temporary stream closes at the end of this statement, so the byte is written before the
	// file is resized.
	std::ofstream(Package, std::ios::binary).put('P');
	fs::resize_file(Package, Size);
	// Refusing the rights ends the share-back after the request of interest, so the 5 GiB are
	// never sent.
	Service.SetAnswer("POST", "/content/upload/download", 200, R"({"status":false,"status_code":"E_000321"})");
	Manager.OnVRVersionFinished(true, UTF8_TO_TCHAR(Package.c_str()), 14);
	// Waits on Outcomes and not on Finished, since no script run was started for context 14.
	ASSERT_TRUE(PumpUntil([&] { World.Tick(); return Outcomes.Num() == 1; }));
	EXPECT_TRUE(Outcomes[0].StartsWith(TEXT("upload failed"))) << TCHAR_TO_UTF8(*Outcomes[0]);
	EXPECT_FALSE(PackageLeft());
	// A named copy, because Ask points into it until the end of the test.
	const std::vector<VornicTest::FWebServiceRequest> Made = Service.Requests();
	const VornicTest::FWebServiceRequest* Ask = nullptr;
	for (const VornicTest::FWebServiceRequest& Request : Made)
	{
		Ask = Request.Target.rfind("/content/upload/download", 0) == 0 ? &Request : Ask;
	}
	ASSERT_NE(Ask, nullptr);
	TSharedPtr<FJsonObject> Body;
	ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(UTF8_TO_TCHAR(Ask->Body.c_str())), Body) && Body.IsValid()) << Ask->Body;
	// A double holds whole numbers exactly up to 2^53, so the comparison is exact at this size.
	EXPECT_EQ(Body->GetNumberField(TEXT("file_size")), double(Size)) << Ask->Body;
}
