// Portal tasks that put a lobby's package and a note's recordings in place: the progress steps the
// lobby hears, the set-GUID task that only the lobby's host completes (a refused one lets the queue
// go on), lobby GUIDs that cannot name a file fetch and download nothing, and note recordings read
// in file order with a bad file adding nothing.
#include "PortalTestWorld.h"

#include "Async/TaskGraphInterfaces.h"
#include "Data/VornicNote.h"
#include "Data/VornicNoteRecordingTask.h"
#include "HAL/PlatformMisc.h"
#include "Interfaces/OnlinePartyInterface.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "Managers/Tasks/VornicAvatarShareTasks.h"
#include "Managers/Tasks/VornicLobbyPackageTasks.h"
#include "Managers/VornicUIManager.h"
#include "Rest/VornicRestCommands.h"
#include "Managers/VornicPartyManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "Modules/ModuleManager.h"
#include "OnlineIdentityVornic.h"
#include "OnlinePartyInterfaceVornic.h"
#include "OnlinePartyVornicTypes.h"
#include "OnlineSubsystem.h"
#include "OnlineSubsystemModule.h"
#include "OnlineSubsystemVornic.h"
#include "Package/VRPackageMetaData.h"
#include "Tests/ScratchFolder.h"
#include "Tools/VornicWaveManager.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
	using VornicPortalTests::FPortalWorld;

	class PortalPackageTasks : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), UTF8_TO_TCHAR(Web.Origin().c_str()));
			World = std::make_unique<FPortalWorld>();
			Party = World->GetGameInstance()->GetSubsystem<UVornicPartyManager>();
			ASSERT_NE(Party, nullptr);
		}
		void TearDown() override
		{
			World.reset();
			FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), TEXT(""));
		}

		// Runs the queue's game-thread half and the game-thread queue (where the wave manager and
		// the web service answer) until Done holds.
		bool Pump(const std::function<bool()>& Done, double Seconds = 20.0)
		{
			return World->PumpQueue([&Done] {
				FGameThreadQueue::Drain();
				return Done();
			}, Seconds);
		}
		// Runs the task with a follow-up that runs only after its success and a final task; the
		// outcome ("succeeded", "failed"), or "stuck" when the queue did not go on.
		std::string Run(FVornicAsyncTask* Task)
		{
			bool bSucceeded = false;
			bool bEnded = false;
			Task->NextTasks.Add(new FVornicTaskCallable([&bSucceeded] { bSucceeded = true; }));
			Task->FinalTask = new FVornicTaskCallable([&bEnded] { bEnded = true; });
			World->GetQueue()->QueueAsyncTask(Task);
			if (!Pump([&bEnded] { return bEnded; }, 10.0))
			{
				return "stuck";
			}
			return bSucceeded ? "succeeded" : "failed";
		}

		// The texts of the open message boxes, as "title|message".
		TArray<FString> Boxes() const
		{
			UVornicUIManager* UI = World->GetGameInstance()->GetUIManager();
			TArray<FString> Out;
			for (const FGuid& Guid : UI->GetMessageBoxGuids())
			{
				Out.Add(UI->GetMessageModal(Guid)->GetTitleText() + TEXT("|") + UI->GetMessageModal(Guid)->GetMessageText());
			}
			return Out;
		}
		int32 RequestsTo(const std::string& Target) const
		{
			int32 Count = 0;
			for (const VornicTest::FWebServiceRequest& Request : Web.Requests())
			{
				Count += Request.Target.rfind(Target, 0) == 0 ? 1 : 0;
			}
			return Count;
		}

		VornicTest::FWebServiceStandIn Web;
		std::unique_ptr<FPortalWorld> World;
		UVornicPartyManager* Party = nullptr;
	};
}

TEST(LobbyPackageRules, TheRoomHearsEachTenPerCentStepOnce)
{
	// From the start report (0): 7 and 9 are step 0 again, 19 repeats 10.
	int32 Last = 0;
	TArray<int32> Reports;
	for (const int32 Percent : {7, 9, 13, 19, 20})
	{
		const int32 Report = FOnlineAsyncTaskVornicDownloadVRPackage::ReportFor(Percent, Last);
		if (Report >= 0)
		{
			Reports.Add(Report);
			Last = Report;
		}
	}
	EXPECT_EQ(Reports, TArray<int32>({10, 20}));
}

TEST(LobbyPackageRules, OnlyTheAwaitedLobbysPackageDataCompletesTheSetGuidTask)
{
	FOnlinePartyData Published;
	Published.SetAttribute(FVornicSetVRPackageGUIDTask::PackageKey, FVariantData(FString(TEXT("pkg-7"))));
	FVornicSetVRPackageGUIDTask::FReceived Received;
	FVornicServerTaskState State;
	const FOnlinePartyIdVornic Awaited(TEXT("lobby-1"));
	const FOnlinePartyIdVornic Other(TEXT("lobby-2"));

	FVornicSetVRPackageGUIDTask::OnPartyDataReceived(Received, State, TEXT("lobby-1"), Awaited, FName(TEXT("other_data")), Published);
	EXPECT_FALSE(State.bIsComplete.load());
	FVornicSetVRPackageGUIDTask::OnPartyDataReceived(Received, State, TEXT("lobby-1"), Other, FName(TEXT("vrpackage_guid")), Published);
	EXPECT_FALSE(State.bIsComplete.load());
	EXPECT_EQ(Received.PartyId, TEXT("lobby-2"));

	FVornicSetVRPackageGUIDTask::OnPartyDataReceived(Received, State, TEXT("LOBBY-1"), Awaited, FName(TEXT("vrpackage_guid")), Published);
	EXPECT_TRUE(State.bIsComplete.load());
	EXPECT_TRUE(State.bWasSuccessful.load());
	EXPECT_EQ(Received.VRPackageGUID, TEXT("pkg-7"));
}

TEST_F(PortalPackageTasks, ASetGuidTaskOfANonHostFailsResetsTheLobbyAndTheQueueGoesOn)
{
	Party->PartyId = MakeShared<FOnlinePartyIdVornic>(TEXT("lobby-1"));
	Party->HostId = TEXT("someone-else");
	Party->CurrentVRPackageGUID = TEXT("pkg-1");
	auto* Task = new FVornicSetVRPackageGUIDTask(Party, nullptr, *FUniqueNetIdVornic::Create(TEXT("u-1")), TEXT("pkg-2"));
	EXPECT_EQ(Task->ToString(), TEXT("FVornicSetVRPackageGUIDTask"));
	EXPECT_EQ(Run(Task), "failed");
	EXPECT_FALSE(Party->PartyId.IsValid());
	EXPECT_TRUE(Party->CurrentVRPackageGUID.IsEmpty());
}

TEST_F(PortalPackageTasks, ALobbyGuidThatCannotNameAFileFetchesNothing)
{
	Party->CurrentVRPackageGUID = TEXT("../x");
	EXPECT_EQ(Run(new FOnlineAsyncTaskVornicOnNewVRPackage(Party)), "failed");
	EXPECT_FALSE(Party->CurrentVRPackage.IsValid());

	// An empty GUID succeeds at once.
	Party->CurrentVRPackageGUID.Empty();
	EXPECT_EQ(Run(new FOnlineAsyncTaskVornicOnNewVRPackage(Party)), "succeeded");
	EXPECT_TRUE(Web.Requests().empty());
}

TEST_F(PortalPackageTasks, AMemberDownloadNeedsALobbyGameSessionAndAGuidThatNamesAFile)
{
	Party->PartyId = MakeShared<FOnlinePartyIdVornic>(TEXT("lobby-1"));
	Party->CurrentVRPackageGUID = TEXT("../x");
	Party->CurrentVRPackage = MakeShared<FVRPackageMetaData>();
	Party->CurrentVRPackage->Guid = TEXT("../x");
	// No lobby known to the online services.
	EXPECT_EQ(Run(new FOnlineAsyncTaskVornicDownloadVRPackage(Party)), "failed");

	// A lobby in a game session, whose package GUID climbs out of the packages folder.
	GConfig->SetString(TEXT("OnlineSubsystem"), TEXT("DefaultPlatformService"), TEXT("Vornic"), GEngineIni);
	GConfig->SetString(TEXT("OnlineSubsystemVornic"), TEXT("bEnabled"), TEXT("true"), GEngineIni);
	ASSERT_NE(FModuleManager::Get().LoadModule(TEXT("OnlineSubsystemVornic")), nullptr);
	FOnlineSubsystemModule::Get().ReloadDefaultSubsystem();
	auto* Online = static_cast<FOnlineSubsystemVornic*>(IOnlineSubsystem::Get());
	ASSERT_NE(Online, nullptr);
	const TSharedRef<FOnlinePartyVornic> Lobby = Online->GetPartyVornic()->GetOrCreateParty(FOnlinePartyIdVornic(TEXT("lobby-1")));
	Lobby->CurrentGameSessionId = FUniqueNetIdVornic::Create(TEXT("gs-1"));
	ASSERT_EQ(Party->GetMyPartyVornic(), Lobby);
	EXPECT_EQ(Run(new FOnlineAsyncTaskVornicDownloadVRPackage(Party)), "failed");
	EXPECT_TRUE(Web.Requests().empty());
	FOnlineSubsystemModule::Get().ShutdownOnlineSubsystem();
}

TEST_F(PortalPackageTasks, NoteRecordingsArriveInFileOrderAndABadFileAddsNone)
{
	VornicTests::FScratchFolder Folder("note-recordings");
	TArray<int16> Samples;
	Samples.Init(1200, 1600);
	const TArray<uint8> Wave = FVornicWaveManager::EncodeWave(Samples);
	TArray<FString> Files;
	for (const char* Name : {"a.wav", "b.wav", "bad.wav", "c.wav"})
	{
		Files.Add(UTF8_TO_TCHAR(Folder.Path(Name).c_str()));
	}
	ASSERT_TRUE(FFileHelper::SaveArrayToFile(Wave, *Files[0]));
	ASSERT_TRUE(FFileHelper::SaveArrayToFile(Wave, *Files[1]));
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("not sound at all"), *Files[2]));
	ASSERT_TRUE(FFileHelper::SaveArrayToFile(Wave, *Files[3]));

	UVornicNote* Note = NewObject<UVornicNote>();
	TArray<FVornicReadNoteRecordingTask*> Tasks;
	const int32 Numbers[] = {1, 2, 3, 259};
	for (int32 I = 0; I < 4; ++I)
	{
		Tasks.Add(new FVornicReadNoteRecordingTask(Note, Files[I], Numbers[I]));
	}
	TArray<FString> Outcomes;
	bool bDone = false;
	for (FVornicReadNoteRecordingTask* Task : Tasks)
	{
		World->GetQueue()->QueueAsyncTask(Task);
		World->GetQueue()->AddGenericToInQueue([&Outcomes, Note] { Outcomes.Add(FString::FromInt(Note->VoiceRecordings.Num())); });
	}
	World->GetQueue()->AddGenericToInQueue([&bDone] { bDone = true; });
	ASSERT_TRUE(Pump([&bDone] { return bDone; }));
	// One more recording after each good file, none after the bad one; the low byte of 259 is 3.
	EXPECT_EQ(Outcomes, TArray<FString>({TEXT("1"), TEXT("2"), TEXT("2"), TEXT("3")}));
	ASSERT_TRUE(Note->VoiceRecordings.Contains(1));
	ASSERT_TRUE(Note->VoiceRecordings.Contains(3));
	EXPECT_EQ(Note->VoiceRecordings[1], Wave);
}

TEST_F(PortalPackageTasks, ASharePostsEveryReceiverWithItsKindAndTheSamePermission)
{
	UVornicUIManager* UI = World->GetGameInstance()->GetUIManager();
	TSharedPtr<FVRPackageMetaData> Item = MakeShared<FVRPackageMetaData>();
	Item->Guid = TEXT("item-1");
	TMap<FString, EContactType> Receivers;
	Receivers.Add(TEXT("g-1"), EContactType::Group);
	Receivers.Add(TEXT("c-1"), EContactType::Contact);
	Receivers.Add(TEXT("c-2"), static_cast<EContactType>(7));
	EXPECT_EQ(Run(new FVornicShareItemTask(nullptr, Item, Receivers, true, false, UI, World->Get().GetWorld())), "succeeded");
	const std::vector<VornicTest::FWebServiceRequest> Requests = Web.Requests();
	ASSERT_EQ(Requests.size(), 1u);
	const std::string& Body = Requests[0].Body;
	EXPECT_NE(Body.find(R"("contact_guid":"g-1","contact_type":"group","has_permission":true)"), std::string::npos) << Body;
	EXPECT_NE(Body.find(R"("contact_guid":"c-1","contact_type":"contact","has_permission":true)"), std::string::npos) << Body;
	EXPECT_NE(Body.find(R"("contact_guid":"c-2","contact_type":"contact","has_permission":true)"), std::string::npos) << Body;
	EXPECT_EQ(Boxes(), TArray<FString>({UVornicNewPortalController::LocalizedMessage(TEXT("Success")) + TEXT("|") + UVornicNewPortalController::LocalizedMessage(TEXT("S_SHARE"))}));

	// Refused, and with nobody to share with: still asked, and the refusal is shown.
	UI->ClearOverlay();
	Web.SetAnswer("POST", "/shared/add", 200, R"({"status":false,"status_code":"E_SHARE"})");
	EXPECT_EQ(Run(new FVornicShareItemTask(nullptr, Item, {}, false, true, UI, World->Get().GetWorld())), "failed");
	EXPECT_EQ(RequestsTo("/shared/add"), 2);
	EXPECT_EQ(Boxes(), TArray<FString>({UVornicNewPortalController::LocalizedMessage(TEXT("SharingFailed")) + TEXT("|") + UVornicNewPortalController::LocalizedMessage(TEXT("E_SHARE"))}));
}

TEST_F(PortalPackageTasks, AnAvatarWithoutItsThumbnailUploadsNothing)
{
	EXPECT_TRUE(FVornicCreateAvatarTask::ThumbnailPath(TEXT("/d"), TEXT("../up")).IsEmpty());
	EXPECT_EQ(FVornicCreateAvatarTask::ThumbnailPath(TEXT("/d"), TEXT("img-1")), TEXT("/d/Thumbs/img-1.jpg"));

	UVornicUIManager* UI = World->GetGameInstance()->GetUIManager();
	TSharedPtr<FVRPackageMetaData> Package = MakeShared<FVRPackageMetaData>();
	Package->Guid = TEXT("pkg-1");
	Package->ImageID = TEXT("no-such-image");
	EXPECT_EQ(Run(new FVornicCreateAvatarTask(Package, TEXT("/tmp/avatar.vrpackage"), UI, TEXT("head"))), "failed");
	ASSERT_EQ(UI->NumMessageBoxes(), 1);
	EXPECT_TRUE(Boxes()[0].StartsWith(UVornicNewPortalController::LocalizedMessage(TEXT("ThumbUploadError"))));
	EXPECT_TRUE(Web.Requests().empty());

	// Without a package file the task still ends, quietly.
	UI->ClearOverlay();
	EXPECT_EQ(Run(new FVornicCreateAvatarTask(Package, FString(), UI, TEXT("head"))), "failed");
	EXPECT_EQ(UI->NumMessageBoxes(), 0);
}
