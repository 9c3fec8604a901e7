// Portal tasks of notes and sharing: note recordings read in file order with a bad file adding
// nothing; a share that posts every receiver with its kind; an avatar whose thumbnail is missing
// uploads nothing.
#include "PortalTestWorld.h"

#include "Async/TaskGraphInterfaces.h"
#include "Tools/VornicNote.h"
#include "SceneNodes/Components/VornicSoundComponent.h"
#include "Data/VornicNoteRecordingTask.h"
#include "HAL/PlatformMisc.h"
#include "Interfaces/OnlinePartyInterface.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "Managers/Tasks/VornicAvatarShareTasks.h"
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

// Each read fills the place of its recording's number, so a bad file leaves its place empty and no
// later recording moves onto another's; the recording keeps the number's low byte (0 included).
TEST_F(PortalPackageTasks, NoteRecordingsArriveInFileOrderAndABadFileAddsNone)
{
	VornicTests::FScratchFolder Folder("note-recordings");
	TArray<int16> Samples;
	Samples.Init(1200, 1600);
	const TArray<uint8> Wave = FVornicWaveManager::EncodeWave(Samples);
	TArray<FString> Files;
	for (const char* Name : {"a.wav", "b.wav", "bad.wav", "c.wav", "d.wav"})
	{
		Files.Add(UTF8_TO_TCHAR(Folder.Path(Name).c_str()));
	}
	for (const int32 Good : {0, 1, 3, 4})
	{
		ASSERT_TRUE(FFileHelper::SaveArrayToFile(Wave, *Files[Good]));
	}
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("not sound at all"), *Files[2]));

	UVornicNote* Note = NewObject<UVornicNote>();
	const int32 Numbers[] = {1, 2, 3, 256, 259};
	TArray<FString> Outcomes;
	bool bDone = false;
	for (int32 I = 0; I < 5; ++I)
	{
		World->GetQueue()->QueueAsyncTask(new FVornicReadNoteRecordingTask(Note, Files[I], Numbers[I]));
		World->GetQueue()->AddGenericToInQueue([&Outcomes, Note] { Outcomes.Add(FString::FromInt(Note->VoiceRecordings.Num())); });
	}
	World->GetQueue()->AddGenericToInQueue([&bDone] { bDone = true; });
	ASSERT_TRUE(Pump([&bDone] { return bDone; }));
	EXPECT_EQ(Outcomes, TArray<FString>({TEXT("1"), TEXT("2"), TEXT("2"), TEXT("256"), TEXT("259")}));
	ASSERT_EQ(Note->VoiceRecordings.Num(), 259);
	ASSERT_NE(Note->VoiceRecordings[0], nullptr);
	ASSERT_NE(Note->VoiceRecordings[1], nullptr);
	EXPECT_EQ(Note->VoiceRecordings[2], nullptr) << "the bad file's place stays empty";
	ASSERT_NE(Note->VoiceRecordings[255], nullptr);
	EXPECT_EQ(Note->VoiceRecordings[255]->Number, 0) << "the low byte of 256";
	ASSERT_NE(Note->VoiceRecordings[258], nullptr);
	EXPECT_EQ(Note->VoiceRecordings[258]->Number, 3) << "the low byte of 259, in a place of its own";
	EXPECT_EQ(TArray<uint8>(Note->VoiceRecordings[0]->SoundBytes.GetData(), int32(Note->VoiceRecordings[0]->SoundBytes.Num())), Wave);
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
