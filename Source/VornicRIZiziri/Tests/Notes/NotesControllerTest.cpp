// The notes tool against a played scene: drafts and reply drafts, the rows the panel gets, voice
// recordings, the dashboard pool read back into notes, and saving to the web service's stand-in
// (photos as PNG, clips as WAV, the strokes file), where a failed save keeps what was stored.
#include "../Play/PlayTestWorld.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicTouchCharacter.h"
#include "Characters/VornicVRCharacter.h"
#include "Components/AudioComponent.h"
#include "Engine/Texture2D.h"
#include "GUI/SceneUI/Tools/VornicSceneUINotesController.h"
#include "GUI/SceneUI/Tools/VornicSceneUINotesPanel.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIRoot.h"
#include "GUI/VornicHUD.h"
#include "Managers/VornicDashboardPool.h"
#include "Managers/VornicDashboardSession.h"
#include "Misc/FileHelper.h"
#include "Rest/VornicRestAPI.h"
#include "ScopedSetting.h"
#include "SceneNodes/Components/VornicSoundComponent.h"
#include "Tests/GameThreadPump.h"
#include "Tests/ScratchFolder.h"
#include "Tools/VornicAudioCaprtueActor.h"
#include "Tools/VornicDrawingActor.h"
#include "Tools/VornicFeedbackCards.h"
#include "Tools/VornicNote.h"
#include "VirtualMicrophones.h"
#include "WebServiceStandIn.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace VornicPlayTests;
using VornicTests::PumpUntil;

namespace
{
	// Runs a shell command and returns what it wrote to standard output. The exit status is
	// dropped and a pipe that cannot be opened gives an empty string, so callers judge by the text
	// alone.
	std::string NotesRun(const std::string& Command)
	{
		std::string Out;
		if (FILE* Pipe = popen(Command.c_str(), "r"))
		{
			char Buffer[512];
			size_t Got = 0;
			while ((Got = fread(Buffer, 1, sizeof(Buffer), Pipe)) > 0)
			{
				// Appending by length and not as a C string keeps the output whole even if it
				// contains zero bytes.
				Out.append(Buffer, Got);
			}
			pclose(Pipe);
		}
		return Out;
	}
}

// The fixture puts the notes controller between a hand-made panel and a local web service. Tests
// call the controller's handlers as the panel would, then look at three places: the note objects,
// the panel's rows and the requests the service received. Nothing is sent until a test calls
// OpenRun, which allows the refusals to be checked against an empty request list.
class NotesController : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_NE(World.LocalController, nullptr);
		AVornicHUD* Hud = World.LocalController->GetHUD<AVornicHUD>();
		ASSERT_NE(Hud, nullptr);
		Shell = NewObject<UVornicSceneUIController>(Hud);
		Shell->Hud = Hud;
		Shell->Root = CreateWidget<UVornicSceneUIRoot>(World.LocalController);
		ASSERT_NE(Shell->Root, nullptr);
		Panel = NewObject<UVornicSceneUINotesPanel>(Shell->Root);
		Shell->Root->NotesPanel = Panel;
		Notes = NewObject<UVornicSceneUINotesController>(Shell);
		// Owner and the root's panel are set before BindRoot, in the same order as in the pins
		// fixture, so the controller finds both when it binds.
		Notes->Owner = Shell;
		Notes->BindRoot(Shell->Root);
		Data = World.GameState->GetVornicData();
		Session = World.GameState->DashboardSession;
		ASSERT_NE(Session, nullptr);
		// This GUID decides which notes and replies are the user's own. Tests compare pool rows
		// with it and empty it to play a user who is not signed in.
		Session->UserGuid = TEXT("user-me");
	}

	void TearDown() override
	{
		// The REST client is shared by the whole process, so its host is cleared to keep later
		// tests from calling this test's service.
		FVornicRestAPI::Get().SetServerHostURL(FString());
	}

	// An open run whose files go to the stand-in.
	void OpenRun()
	{
		// Opening a run takes a dashboard project on the scene's data as well as a server, token,
		// key and session on the dashboard session. Tests remove one of them to see a save or a
		// card refused.
		Data->SetDashboardProject(TEXT("project-1"), TEXT("Welding"), TEXT("write-key"), TEXT("upload-key"), TEXT(""), TEXT(""), true);
		Session->ServerUrl = UTF8_TO_TCHAR(Service.Origin().c_str());
		Session->ServerToken = TEXT("user-token");
		Session->WriteKey = TEXT("write-key");
		Session->SessionId = TEXT("0b0e6a52-6a43-4d3e-9f0e-0a5b5c3d2e1f");
		// The REST client gets the origin with a trailing slash, while the session above gets it
		// without one.
		FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR((Service.Origin() + "/").c_str()));
		// The status code in the body decides the outcome, not the HTTP status: the later failure
		// cases also answer 200, but with a code that begins with E.
		Service.SetAnswer("POST", "/attribute/set", 200, "{\"status_code\":\"S_012003\"}");
		// A file goes up in three calls: init hands out a storage address, PUT sends the bytes
		// there, and complete returns the file's guid. That guid ends up in the note's reference,
		// as in vornic-project-file:project-1/file-1.
		Service.SetAnswer("POST", "/cloud_files/upload/init", 200, "{\"url\":\"" + Service.Origin() + "/storage/slot\",\"upload_guid\":\"up-1\"}");
		Service.SetAnswer("PUT", "/storage/slot", 200, "");
		Service.SetAnswer("POST", "/cloud_files/upload/complete", 200,
			"{\"status_code\":\"S_013005\",\"file\":{\"guid\":\"file-1\",\"filename\":\"x\",\"public_url\":\"\"}}");
	}

	UVornicNote* Draft()
	{
		UVornicNote* Note = Notes->NewDraft(FString());
		// The refresh gives the panel a row for the new note, which Row needs to find it.
		Notes->RefreshNotes();
		return Note;
	}

	UVoiceRecordings* Recording(UVornicNote* Outer, int64 Bytes, uint8 Number)
	{
		UVoiceRecordings* Made = NewObject<UVoiceRecordings>(Outer);
		// The bytes are all zero because the tests that use this helper look only at the length
		// and the number.
		Made->SoundBytes.SetNumZeroed(Bytes);
		Made->Number = Number;
		return Made;
	}

	const FVornicSceneUINote& Row(const UVornicNote* Note)
	{
		// Use the returned row at once and do not hold it across a refresh, which may rebuild the
		// panel's list. When there is no row the check fails, and the static empty row keeps the
		// reference valid so the test can go on.
		const FVornicSceneUINote* Found = Panel->FindRow(Note->Key());
		static const FVornicSceneUINote None;
		EXPECT_NE(Found, nullptr);
		return Found ? *Found : None;
	}

	void PumpUntilSent(const UVornicNote* Note)
	{
		// The world is ticked inside the wait so that answers are handled on the game thread. The
		// wait ends on success and failure alike, so callers must check which one it was.
		EXPECT_TRUE(PumpUntil([&] {
			World.Tick();
			return Note->SyncState != EVornicNoteReport::Sending;
		}));
	}

	// Members are destroyed in reverse order, so the world and its pending requests go before the
	// service that answers them.
	VornicTest::FWebServiceStandIn Service;
	FPlayWorld World;
	UVornicSceneUIController* Shell = nullptr;
	UVornicSceneUINotesPanel* Panel = nullptr;
	UVornicSceneUINotesController* Notes = nullptr;
	UVornicData* Data = nullptr;
	UVornicDashboardSession* Session = nullptr;
};

// A draft takes the user's view: on a touch screen raised by 18, in a headset at the height of
// the character's root plus 180 whatever the head's height; a desktop view as it is.
TEST_F(NotesController, ADraftTakesTheViewRaisedForTouchScreensAndAtStandingHeightInAHeadset)
{
	AVornicController* Player = World.LocalController;
	UWorld* Game = World.GetWorld();
	// The three pawns stand at different places, so a draft that took its view from the pawn of an
	// earlier pass would be caught.
	for (APawn* Pawn : TArray<APawn*>{Game->SpawnActor<AVornicDesktopCharacter>(FVector(10.0, 20.0, 30.0), FRotator::ZeroRotator),
			 Game->SpawnActor<AVornicTouchCharacter>(FVector(40.0, 50.0, 60.0), FRotator::ZeroRotator),
			 Game->SpawnActor<AVornicVRCharacter>(FVector(70.0, 80.0, 90.0), FRotator::ZeroRotator)})
	{
		ASSERT_NE(Pawn, nullptr);
		Player->Possess(Pawn);
		FVector Eyes;
		FRotator Look;
		Cast<IVornicCharacterInterface>(Pawn)->GetView(Eyes, Look);
		const UVornicNote* Note = Notes->NewDraft(FString());
		ASSERT_NE(Note, nullptr);
		EXPECT_TRUE(Note->bHasView);
		EXPECT_EQ(Note->ViewLocation.X, Eyes.X);
		EXPECT_EQ(Note->ViewLocation.Y, Eyes.Y);
		// The headset case starts from the root and ignores the eyes: a root at Z 90 gives 270.
		// The touch case adds 18 to the eyes' own height, and the desktop case uses that height
		// unchanged.
		const double Z = Pawn->IsA<AVornicVRCharacter>() ? Pawn->GetRootComponent()->GetComponentLocation().Z + 180.0
			: Pawn->IsA<AVornicTouchCharacter>()		  ? Eyes.Z + 18.0
														  : Eyes.Z;
		EXPECT_DOUBLE_EQ(Note->ViewLocation.Z, Z) << TCHAR_TO_UTF8(*Pawn->GetClass()->GetName());
	}
}

TEST_F(NotesController, DraftsAreNumberedByCountAndListedWithTheirReplies)
{
	FVornicFeedbackCard Valve;
	Valve.Name = TEXT("Valve");
	Valve.Cid = TEXT("card:valve");
	Valve.Title = TEXT("The valve");
	Valve.bMandatory = true;
	// The card is authored before the drafts so that a draft made for "Valve" can look up its id,
	// title and mandatory mark.
	World.GameState->FeedbackCards->SetAuthored({Valve});

	// A note of the scene document has no id and is never listed.
	UVornicNote* Document = NewObject<UVornicNote>();
	Data->AddNote(Document);
	UVornicNote* First = Draft();
	UVornicNote* Carded = Notes->NewDraft(TEXT("Valve"));
	UVornicNote* Second = Draft();
	ASSERT_TRUE(First && Carded && Second);
	// The note made for a card takes no number and has no name, so the next plain draft is Note 2
	// and not Note 3.
	EXPECT_EQ(First->NameText.ToString(), TEXT("Note 1"));
	EXPECT_TRUE(Carded->NameText.IsEmpty());
	EXPECT_TRUE(Carded->bTriggered);
	EXPECT_EQ(Carded->CardCid, TEXT("card:valve"));
	EXPECT_EQ(Second->NameText.ToString(), TEXT("Note 2"));
	// 36 characters is a GUID of 32 digits with four hyphens. It is in lower case here, though the
	// pool may return it in another case.
	EXPECT_EQ(First->Id.Len(), 36);
	EXPECT_EQ(First->Id, First->Id.ToLower());
	EXPECT_TRUE(First->bDraft);
	Notes->HandleDeleteNote(First->Key());
	// With Note 1 deleted one numbered note remains, so the new draft is the second again and two
	// notes now carry the name Note 2.
	EXPECT_EQ(Draft()->NameText.ToString(), TEXT("Note 2")) << "a count, not a serial";
	// The three rows are the card's note and the two called Note 2.
	EXPECT_EQ(Panel->Notes.Num(), 3);
	EXPECT_EQ(Panel->FindRow(Document->Key()), nullptr);
	EXPECT_EQ(Row(Carded).Label, TEXT("The valve"));
	EXPECT_TRUE(Row(Carded).bMandatory);
	EXPECT_EQ(Row(Second).CardTitle, TEXT("General Notes"));

	// Replies: one level deep, listed right after their note; another participant's reply is not the
	// user's and cannot be deleted.
	Notes->HandleReplyStarted(Second->Key());
	ASSERT_EQ(Second->Replies.Num(), 1);
	UVornicNote* Reply = Second->Replies[0];
	EXPECT_EQ(Reply->ParentId, Second->Id);
	EXPECT_EQ(Reply->AuthorGuid, TEXT("user-me"));
	EXPECT_EQ(Panel->OpenNoteId, Reply->Key());
	// Both refusals give null: a reply cannot have replies of its own, and a note without an id
	// has nothing for a reply to name as its parent.
	EXPECT_EQ(Notes->NewReplyDraft(Reply), nullptr);
	EXPECT_EQ(Notes->NewReplyDraft(Document), nullptr);
	UVornicNote* Theirs = NewObject<UVornicNote>(Notes);
	Theirs->Id = TEXT("r-theirs");
	Theirs->ParentId = Second->Id;
	Theirs->bOthers = true;
	Theirs->AuthorName = TEXT("Ana");
	Theirs->SyncState = EVornicNoteReport::Sent;
	Theirs->Stamp = TEXT("2025-03-05 14:30");
	Second->Replies.Add(Theirs);
	Notes->RefreshNotes();
	// The row is found by its key because two notes share the name Note 2. The two replies are
	// then expected in the rows right after it.
	const int32 At = Panel->Notes.IndexOfByPredicate([Second](const FVornicSceneUINote& R) { return R.Id == Second->Key(); });
	ASSERT_NE(At, INDEX_NONE);
	ASSERT_LT(At + 2, Panel->Notes.Num());
	EXPECT_EQ(Panel->Notes[At + 1].Id, Reply->Key());
	EXPECT_EQ(Panel->Notes[At + 1].Label, TEXT("Reply to Note 2"));
	EXPECT_TRUE(Panel->Notes[At + 1].bReply);
	const FVornicSceneUINote& TheirRow = Panel->Notes[At + 2];
	EXPECT_FALSE(TheirRow.bMine);
	EXPECT_FALSE(TheirRow.bCanDelete);
	EXPECT_EQ(TheirRow.Who, TEXT("Ana"));
	ASSERT_EQ(Row(Second).Replies.Num(), 2);
	EXPECT_EQ(Row(Second).Replies[1].When, TEXT("Mar 05 14:30"));
	EXPECT_TRUE(Row(Second).Replies[0].bFromViewer);
	// A sent reply stays; a reply draft leaves its thread.
	Notes->HandleDeleteNote(Theirs->Key());
	Notes->HandleDeleteNote(Reply->Key());
	// Only the other participant's reply is left. Its delete was ignored, while the user's unsent
	// one went.
	EXPECT_EQ(Second->Replies, TArray<UVornicNote*>{Theirs});

	// Recording lengths count 32,000 bytes a second; the picture is the first photo there.
	Second->VoiceRecordings = {Recording(Second, 65000, 1), nullptr, Recording(Second, 2000000, 3)};
	UTexture2D* Photo = UTexture2D::CreateTransient(2, 2, PF_B8G8R8A8);
	Second->Snapshots = {nullptr, Photo};
	Notes->RefreshNotes();
	// Three slots give two rows, as an empty slot is skipped. Lengths round down: 65,000 / 32,000
	// is 2.03 and shows 00:02, while 2,000,000 / 32,000 is 62.5 and shows 01:02.
	ASSERT_EQ(Row(Second).Recordings.Num(), 2);
	EXPECT_EQ(Row(Second).Recordings[0].Duration, TEXT("00:02"));
	EXPECT_EQ(Row(Second).Recordings[1].Duration, TEXT("01:02"));
	EXPECT_EQ(Row(Second).Recordings[1].Name, TEXT("Recording 3"));
	EXPECT_EQ(Row(Second).Image, Photo);
	Second->Snapshots.Reset();
	// With no photos in the list, the row falls back to the note's cover texture.
	Second->CaptureTexture = Photo;
	Notes->RefreshNotes();
	EXPECT_EQ(Row(Second).Image, Photo);
}

TEST_F(NotesController, StampsSplitIntoShortDateAndTime)
{
	// Only a stamp with a readable date and a time is shortened. A first part that is no date is
	// kept as it stands, and a stamp without a space goes whole into the date.
	const struct
	{
		const TCHAR* Stamp;
		const TCHAR* Date;
		const TCHAR* Time;
	} Cases[] = {
		{TEXT("2025-03-05 14:30"), TEXT("Mar 05"), TEXT("14:30")},
		{TEXT("yesterday 09:00"), TEXT("yesterday"), TEXT("09:00")},
		{TEXT("2025-03-05"), TEXT("2025-03-05"), TEXT("")},
		{TEXT(""), TEXT(""), TEXT("")},
	};
	for (const auto& Case : Cases)
	{
		// The outputs start with a value, so the cases that expect an empty string show that
		// SplitStamp writes both outputs even when it has nothing to give.
		FString Date = TEXT("x");
		FString Time = TEXT("x");
		UVornicSceneUINotesController::SplitStamp(Case.Stamp, Date, Time);
		EXPECT_EQ(Date, Case.Date) << TCHAR_TO_UTF8(Case.Stamp);
		EXPECT_EQ(Time, Case.Time) << TCHAR_TO_UTF8(Case.Stamp);
	}
}

TEST_F(NotesController, RecordingsAreNumberedOnceAndEndAtTwoHundredFiftyFive)
{
	UVornicNote* Note = Draft();
	const TArray<uint8> Clip = {1, 2, 3, 4};
	// A recording arrives through the same handler the audio actor calls. The key has to be set
	// each time, because the delivery clears it, even for a failed recording.
	const auto Record = [&](bool bOk = true) {
		Notes->RecordingKey = Note->Key();
		Notes->HandleNoteRecordingDone(Clip, bOk, -1);
	};
	const auto Ids = [&] {
		TArray<FString> Out;
		for (const FVornicSceneUINoteRecording& R : Row(Note).Recordings)
		{
			Out.Add(R.Id);
		}
		return Out;
	};
	Record();
	Record();
	Record(false);
	// The third call reported failure, so it added no recording and used up no number.
	EXPECT_EQ(Ids(), (TArray<FString>{TEXT("1"), TEXT("2")}));
	EXPECT_TRUE(Notes->RecordingKey.IsEmpty());
	EXPECT_EQ(Note->VoiceRefs.Num(), 2);
	// A reference marks the first clip as uploaded. Deleting the clip moves the reference to
	// RemovedRefs, and the remaining references close up so that they still match the recordings
	// slot by slot.
	Note->VoiceRefs[0] = TEXT("vornic-project-file:project-1/clip-1");
	Notes->HandleDeleteRecording(Note->Key(), TEXT("1"));
	Record();
	// The new recording is 3 although only one was left, because numbers count on from
	// LastRecordingNumber. A reused number would give two recordings the same id in the note's
	// history.
	EXPECT_EQ(Ids(), (TArray<FString>{TEXT("2"), TEXT("3")}));
	EXPECT_EQ(Note->VoiceRefs, (TArray<FString>{FString(), FString()}));
	EXPECT_EQ(Note->RemovedRefs, TArray<FString>{TEXT("vornic-project-file:project-1/clip-1")}) << "deleted after the next good save";

	// A sent note goes back to Local; a failed one keeps its state.
	Note->SyncState = EVornicNoteReport::Sent;
	Record();
	EXPECT_EQ(Note->SyncState, EVornicNoteReport::Local);
	EXPECT_EQ(Note->SyncError, TEXT("A recording was added. Save again to update the dashboard."));
	Note->SyncState = EVornicNoteReport::Failed;
	Record();
	EXPECT_EQ(Note->SyncState, EVornicNoteReport::Failed);
	// Five recordings have been made by now, so this loop adds 250 more.
	while (Note->LastRecordingNumber < 255)
	{
		Record();
	}
	// One of the 255 was deleted, so 254 are held. The limit goes by the last number given and not
	// by how many are there, since a recording's number is a single byte.
	const int32 Held = Note->VoiceRecordings.Num();
	Record();
	EXPECT_EQ(Note->VoiceRecordings.Num(), Held) << "a 256th recording is refused";
	EXPECT_EQ(Note->LastRecordingNumber, 255);
}

TEST_F(NotesController, ARecordingStartedForAnotherNoteDeliversTheRunningOneAndOneEndedByTheActorArrivesToo)
{
	VornicTest::FVirtualMicrophones Microphones;
	// The virtual microphone must carry the same name as Notes->Device below, as that name selects
	// the input to record from.
	ASSERT_TRUE(VornicTest::FVirtualMicrophones::AddTone(TEXT("Desk microphone"), TEXT("desk"), 440.f, 16000));
	Notes->Device = TEXT("Desk microphone");
	UVornicNote* First = Draft();
	UVornicNote* Second = Draft();
	// The microphone delivers on the engine clock: a fifth of a second of frames brings audio in.
	const auto Captures = [this] { World.TickFor(0.2f); };
	Notes->HandleNoteRecordToggled(First->Key());
	ASSERT_TRUE(Notes->GetAudioActor()->IsRecordingActive());
	Captures();
	// A toggle for another note does two things: it ends the running recording, delivering it to
	// the first note, and starts a new one for the second.
	Notes->HandleNoteRecordToggled(Second->Key());
	EXPECT_EQ(First->VoiceRecordings.Num(), 1) << "the running recording goes to its own note";
	EXPECT_EQ(Notes->RecordingKey, Second->Key());
	Captures();
	// The same note again only stops its recording, so nothing is running afterwards.
	Notes->HandleNoteRecordToggled(Second->Key());
	EXPECT_EQ(Second->VoiceRecordings.Num(), 1);
	EXPECT_TRUE(Notes->RecordingKey.IsEmpty());

	// A capture the actor ends by itself, on the first start of a fresh actor, reaches its note.
	Notes->GetAudioActor()->Destroy();
	// Clearing the pointer makes the next toggle create a new actor, which must be connected to
	// the controller before its first recording ends.
	Notes->AudioActor = nullptr;
	Notes->HandleNoteRecordToggled(First->Key());
	Captures();
	// This calls the actor's own end handler, so the recording finishes without a second toggle
	// from the user.
	Notes->AudioActor->OnEndGenerateAction(TArray<float>());
	EXPECT_EQ(First->VoiceRecordings.Num(), 2);
	EXPECT_TRUE(Notes->RecordingKey.IsEmpty());
}

TEST_F(NotesController, OneRecordingPlaysAtATimeWithItsProgressAndASecondClickStopsIt)
{
	UVornicNote* Note = Draft();
	// A second and a half of silence in the container the capture actor plays.
	TArray64<uint8> Silence;
	// At 32,000 bytes a second this is 1.5 seconds, which the panel shows rounded down as 00:01.
	Silence.SetNumZeroed(48000);
	const TArray<uint8> Wav = UVornicSceneUINotesController::WavFromPcm(Silence);
	for (uint8 Number : {uint8(1), uint8(2)})
	{
		UVoiceRecordings* Clip = NewObject<UVoiceRecordings>(Note);
		// These clips hold the complete WAV with its header, where fresh recordings in the other
		// tests hold bare samples.
		Clip->SoundBytes.Append(Wav.GetData(), Wav.Num());
		Clip->Number = Number;
		Note->VoiceRecordings.Add(Clip);
	}
	Notes->RefreshNotes();
	const FString Key = Note->Key();
	// The result lists every row marked as playing, so a second mark left behind by mistake would
	// show as well.
	const auto Playing = [&] {
		TArray<FString> Out;
		for (const FVornicSceneUINoteRecording& R : Row(Note).Recordings)
		{
			if (R.bPlaying)
			{
				Out.Add(R.Id);
			}
		}
		return Out;
	};
	// Only a playing row shows elapsed and total time with a slash between them. Waiting for that
	// ending shows that progress really reaches the panel, whatever second it stands at.
	const auto ShowsProgress = [&](const TCHAR* Id) {
		return PumpUntil([&] {
			World.Tick();
			return Panel->RecordingText(Key, Id).EndsWith(TEXT(" / 00:01"));
		});
	};

	Notes->HandlePlayRecording(Key, TEXT("1"));
	EXPECT_EQ(Playing(), TArray<FString>{TEXT("1")});
	ASSERT_TRUE(ShowsProgress(TEXT("1"))) << "elapsed / total while it plays";

	// Another recording takes over: the first one's row shows its own duration again.
	Notes->HandlePlayRecording(Key, TEXT("2"));
	EXPECT_EQ(Playing(), TArray<FString>{TEXT("2")});
	EXPECT_EQ(Panel->RecordingText(Key, TEXT("1")), TEXT("00:01"));
	ASSERT_TRUE(ShowsProgress(TEXT("2")));

	// A second click on the playing one stops it and starts nothing.
	Notes->HandlePlayRecording(Key, TEXT("2"));
	EXPECT_TRUE(Playing().IsEmpty());
	EXPECT_TRUE(Notes->PlayingRecordingId.IsEmpty());
	EXPECT_EQ(Panel->RecordingText(Key, TEXT("2")), TEXT("00:01"));
	// The pause would bring out a playback that started again shortly after the stop.
	World.TickFor(0.5f);
	EXPECT_FALSE(Notes->GetAudioActor()->AudioComponent->IsPlaying());

	// Played to its end, the row is no longer marked playing.
	Notes->HandlePlayRecording(Key, TEXT("1"));
	ASSERT_TRUE(ShowsProgress(TEXT("1")));
	// The controller has to notice the end of the sound by itself, as no click comes to clear the
	// playing id.
	EXPECT_TRUE(PumpUntil([&] {
		World.Tick();
		return Notes->PlayingRecordingId.IsEmpty();
	}));
	EXPECT_TRUE(Playing().IsEmpty());
	EXPECT_EQ(Panel->RecordingText(Key, TEXT("1")), TEXT("00:01"));
}

TEST_F(NotesController, ThePoolComesBackAsEarlierAndOthersNotesWithSortedReplies)
{
	OpenRun();
	UVornicNote* Mine = Draft();
	// This reply is made before the pool is read, so that the pool's row with the same id meets an
	// existing object.
	UVornicNote* OwnReply = Notes->NewReplyDraft(Mine);
	ASSERT_NE(OwnReply, nullptr);
	OwnReply->Text = FText::FromString(TEXT("my words"));

	FVornicDashboardPool Pool;
	// Adding another entry may move the array, so the returned reference must be used before the
	// next call to Entry, as is done with Bare below.
	const auto Entry = [&Pool](const TCHAR* Eid, const TCHAR* Guid, const TCHAR* Who) -> FVornicDashboardEntry& {
		FVornicDashboardEntry& E = Pool.Entries.AddDefaulted_GetRef();
		E.Eid = Eid;
		E.UserGuid = Guid;
		E.Who = Who;
		E.Title = Eid;
		E.CardCid = TEXT("card:general-notes");
		return E;
	};
	// The GUID differs from the signed-in user's only in case, and the entry still has to count as
	// the user's own.
	Entry(TEXT("e-earlier"), TEXT("USER-ME"), TEXT("me")).Origin = TEXT("triggered");
	Entry(TEXT("e-named"), TEXT("u-ana"), TEXT("ana row"));
	Entry(TEXT("e-who"), TEXT("u-bo"), TEXT("Bo"));
	FVornicDashboardEntry& Bare = Entry(TEXT("e-guid"), TEXT("u-cy"), TEXT(""));
	Bare.Snapshots = {TEXT("vornic-project-file:project-1/p1")};
	// The id of this run's own note comes back in capitals. If ids were compared by case, the note
	// would appear twice.
	Entry(*Mine->Id.ToUpper(), TEXT("user-me"), TEXT("me")).Title = TEXT("the pool's copy");
	// An author's name is looked up first in the pool's users, then in the entry's Who, and last
	// the GUID itself stands in. The three entries by others each reach a different step.
	Pool.Users.Add(TEXT("U-ANA"), TEXT("Ana"));
	const auto Reply = [&Pool](const TCHAR* Rid, const FString& Eid, const TCHAR* Stamp) -> FVornicDashboardReplyRow& {
		FVornicDashboardReplyRow& R = Pool.Replies.AddDefaulted_GetRef();
		R.Rid = Rid;
		R.Eid = Eid;
		R.When = Stamp;
		R.UserGuid = TEXT("u-bo");
		return R;
	};
	Reply(TEXT("r-late"), TEXT("e-named"), TEXT("2024-05-02 10:00"));
	// The later reply was added first, so the order checked below has to come from sorting by
	// stamp.
	Reply(TEXT("r-early"), TEXT("e-named"), TEXT("2024-05-01 09:00")).bFromViewer = false;
	Reply(TEXT("r-on-mine"), Mine->Id, TEXT("2024-05-03 09:00"));
	Reply(*OwnReply->Id, Mine->Id, TEXT("2024-05-04 09:00")).Text = TEXT("the pool's words");

	// Five entries go in: one becomes an earlier note of the user's, three become notes by others,
	// and the one with Mine's id adds nothing but its replies.
	Notes->AdoptPool(Pool);
	ASSERT_EQ(Notes->EarlierNotes.Num(), 1);
	EXPECT_EQ(Notes->EarlierNotes[0]->Id, TEXT("e-earlier"));
	EXPECT_EQ(Notes->EarlierNotes[0]->AuthorName, TEXT("You"));
	EXPECT_TRUE(Notes->EarlierNotes[0]->bEarlier && Notes->EarlierNotes[0]->bTriggered);
	ASSERT_EQ(Notes->PoolNotes.Num(), 3) << "the run's own note is not adopted again";
	EXPECT_EQ(Notes->PoolNotes[0]->AuthorName, TEXT("Ana"));
	EXPECT_EQ(Notes->PoolNotes[1]->AuthorName, TEXT("Bo"));
	EXPECT_EQ(Notes->PoolNotes[2]->AuthorName, TEXT("u-cy"));
	for (const UVornicNote* Pooled : Notes->PoolNotes)
	{
		EXPECT_TRUE(Pooled->bOthers && !Pooled->bDraft && !Pooled->bHasView);
		EXPECT_EQ(Pooled->SyncState, EVornicNoteReport::Sent);
	}
	UVornicNote* Named = Notes->PoolNotes[0];
	ASSERT_EQ(Named->Replies.Num(), 2);
	EXPECT_EQ(Named->Replies[0]->Id, TEXT("r-early"));
	EXPECT_TRUE(Named->Replies[0]->bFromDashboard);
	// The run's own note gets the pool's replies and keeps its own reply object as it is.
	ASSERT_EQ(Mine->Replies.Num(), 2);
	EXPECT_EQ(Mine->Replies[0]->Id, TEXT("r-on-mine")) << "older stamp first";
	EXPECT_EQ(Mine->Replies[1], OwnReply);
	// The local text wins over the pool's, so a reply still being written is not overwritten by a
	// read.
	EXPECT_EQ(OwnReply->Text.ToString(), TEXT("my words"));
	EXPECT_EQ(Mine->NameText.ToString(), TEXT("Note 1"));
	// Deleting is offered for the run's own notes and unsent replies, never for an earlier run's
	// note or for a reply the dashboard holds.
	Mine->SyncState = EVornicNoteReport::Sent;
	Notes->RefreshNotes();
	EXPECT_TRUE(Row(Mine).bCanDelete) << "a sent note of this run";
	EXPECT_TRUE(Row(OwnReply).bCanDelete) << "a reply draft";
	EXPECT_FALSE(Row(Notes->EarlierNotes[0]).bCanDelete) << "an earlier run's note";
	EXPECT_FALSE(Row(Mine->Replies[0]).bCanDelete) << "another participant's reply";
	OwnReply->SyncState = EVornicNoteReport::Sent;
	Notes->RefreshNotes();
	EXPECT_FALSE(Row(OwnReply).bCanDelete) << "a sent reply";

	// A read again with the same references keeps what was loaded; changed references empty the slots.
	UVornicNote* WithPhoto = Notes->PoolNotes[2];
	// Each reference gets a slot at once, and the slot stays empty until its photo has been
	// downloaded.
	ASSERT_EQ(WithPhoto->Snapshots.Num(), 1);
	UTexture2D* Loaded = UTexture2D::CreateTransient(2, 2, PF_B8G8R8A8);
	WithPhoto->Snapshots[0] = Loaded;
	Notes->AdoptPool(Pool);
	// Pool notes are found again by id and reused, so a row or an open note that refers to one
	// stays valid over a read.
	EXPECT_EQ(Notes->PoolNotes[2], WithPhoto);
	EXPECT_EQ(WithPhoto->Snapshots[0], Loaded);
	// Entry 3 is pool note 2, because entry 0 went to the earlier notes.
	Pool.Entries[3].Snapshots = {TEXT("vornic-project-file:project-1/p2")};
	Notes->AdoptPool(Pool);
	EXPECT_EQ(WithPhoto->Snapshots, TArray<UTexture2D*>{nullptr});

	// Without a signed-in user nothing is the user's, not even a row that names no user either.
	Entry(TEXT("e-nobody"), TEXT(""), TEXT("anon"));
	// Both GUIDs are now empty and would match in a plain comparison, which must not make the row
	// the user's.
	Session->UserGuid.Empty();
	Notes->AdoptPool(Pool);
	EXPECT_TRUE(Notes->EarlierNotes.IsEmpty());
	// The five are the former earlier note, the three by others and the new nameless one. The
	// run's own note still stays out, as it is recognised by its id.
	EXPECT_EQ(Notes->PoolNotes.Num(), 5);
}

TEST_F(NotesController, ASaveUploadsThePhotoClipAndStrokesAndAFailedOneKeepsEveryReference)
{
	// The uploads are checked with pngcheck and soxi, so a machine without them fails here with a
	// clear cause and not at an empty output further down.
	ASSERT_EQ(std::system("command -v pngcheck >/dev/null && command -v soxi >/dev/null"), 0);
	UVornicNote* Other = NewObject<UVornicNote>();
	Other->Id = TEXT("e-theirs");
	Other->bOthers = true;
	Data->AddNote(Other);
	Notes->RefreshNotes();
	Notes->HandleSaveNote(Other->Key());
	EXPECT_EQ(Other->SyncState, EVornicNoteReport::Failed);
	EXPECT_EQ(Other->SyncError, TEXT("This note was not taken during this run, so it is not yours to send."));

	UVornicNote* Note = Draft();
	// The session is taken away for one save only. The fixture's own pointer puts it back before
	// OpenRun fills it in.
	World.GameState->DashboardSession = nullptr;
	Notes->HandleSaveNote(Note->Key());
	EXPECT_EQ(Note->SyncError, TEXT("This scene is not reporting to a dashboard."));
	// A refused save must leave the note a draft, or the user could take it for stored.
	EXPECT_TRUE(Note->bDraft);
	World.GameState->DashboardSession = Session;
	OpenRun();
	EXPECT_TRUE(Service.Requests().empty()) << "refusals send nothing";

	UTexture2D* Photo = UTexture2D::CreateTransient(1024, 512, PF_B8G8R8A8);
	Note->Snapshots = {Photo};
	UVoiceRecordings* Clip = NewObject<UVoiceRecordings>(Note);
	// These are bare samples without a header, so the WAV header found in the upload below must
	// have been added by the save.
	Clip->SoundBytes.SetNumZeroed(3200);
	Clip->Number = 1;
	Note->VoiceRecordings = {Clip};
	UStroke* Stroke = NewObject<UStroke>(Note);
	Stroke->Points = {FVector(1, 2, 3), FVector(4, 5, 6)};
	Note->Strokes = {Stroke};
	Notes->HandleSaveNote(Note->Key());
	EXPECT_EQ(Note->SyncState, EVornicNoteReport::Sending);
	// A second save while sending is ignored: each file goes once (counted below, once every request
	// of the first save has arrived, whenever the service's thread takes them).
	Notes->HandleSaveNote(Note->Key());
	EXPECT_EQ(Note->SyncState, EVornicNoteReport::Sending);
	PumpUntilSent(Note);
	ASSERT_EQ(Note->SyncState, EVornicNoteReport::Sent) << TCHAR_TO_UTF8(*Note->SyncError);
	EXPECT_FALSE(Note->bDraft);
	// The service answers each upload with the same guid, so the three references are equal. The
	// bodies of the PUT requests, sorted by kind below, show that three different files went up.
	EXPECT_EQ(Note->SnapshotRefs, TArray<FString>{TEXT("vornic-project-file:project-1/file-1")});
	EXPECT_EQ(Note->VoiceRefs, TArray<FString>{TEXT("vornic-project-file:project-1/file-1")});
	EXPECT_EQ(Note->StrokesRef, TEXT("vornic-project-file:project-1/file-1"));

	VornicTests::FScratchFolder Folder("vornic-note-uploads");
	int32 Index = 0;
	std::string Kinds;
	for (const VornicTest::FWebServiceRequest& Request : Service.Requests())
	{
		if (Request.Method != "PUT")
		{
			continue;
		}
		// Each upload is written to a file of its own because the checking tools work on paths.
		const std::string Path = Folder.Path("upload-" + std::to_string(Index++));
		FFileHelper::SaveArrayToFile(TArray<uint8>(reinterpret_cast<const uint8*>(Request.Body.data()), int32(Request.Body.size())), *FString(UTF8_TO_TCHAR(Path.c_str())));
		// Searching backwards from position 0 can match only at the start, so this tests how the
		// body begins.
		if (Request.Body.rfind("\x89PNG", 0) == 0)
		{
			Kinds += "png ";
			EXPECT_NE(NotesRun("pngcheck '" + Path + "'").find("1024x512"), std::string::npos);
		}
		else if (Request.Body.rfind("RIFF", 0) == 0)
		{
			Kinds += "wav ";
			// soxi prints one value on a line for each call: the rate, the channels and the bits
			// per sample. Joined, they must read 16000, 1 and 16.
			EXPECT_EQ(NotesRun("soxi -r '" + Path + "' 2>/dev/null") + NotesRun("soxi -c '" + Path + "' 2>/dev/null") + NotesRun("soxi -b '" + Path + "' 2>/dev/null"),
				"16000\n1\n16\n");
		}
		else if (Request.Body.rfind("{\"v\":1", 0) == 0)
		{
			Kinds += "strokes ";
		}
	}
	// Kinds is a list of words with a space after each, so counting a word with its space gives
	// the number of uploads of that kind.
	const auto Count = [&Kinds](const std::string& Kind) {
		size_t Found = 0;
		for (size_t At = Kinds.find(Kind + " "); At != std::string::npos; At = Kinds.find(Kind + " ", At + 1))
		{
			++Found;
		}
		return Found;
	};
	EXPECT_EQ(Count("png"), 1u) << Kinds;
	EXPECT_EQ(Count("wav"), 1u) << Kinds;
	EXPECT_EQ(Count("strokes"), 1u) << Kinds;

	// A changed drawing, a removed clip and a new photo; the row cannot be written: every reference
	// stays, the earlier strokes file is not deleted, the new photo keeps its new reference.
	Note->bStrokesDirty = true;
	// The clip was uploaded, so its removal leaves a reference waiting in RemovedRefs before this
	// save begins.
	Notes->HandleDeleteRecording(Note->Key(), TEXT("1"));
	Note->Snapshots.Add(UTexture2D::CreateTransient(4, 4, PF_B8G8R8A8));
	Service.SetAnswer("POST", "/cloud_files/upload/complete", 200,
		"{\"status_code\":\"S_013005\",\"file\":{\"guid\":\"file-2\",\"filename\":\"x\",\"public_url\":\"\"}}");
	// The files still upload under this answer and only the row is refused, which is the point at
	// which references could be lost.
	Service.SetAnswer("POST", "/attribute/set", 200, "{\"status_code\":\"E_012001\"}");
	Service.ClearRequests();
	Notes->HandleSaveNote(Note->Key());
	PumpUntilSent(Note);
	EXPECT_EQ(Note->SyncState, EVornicNoteReport::Failed);
	EXPECT_FALSE(Note->SyncError.IsEmpty());
	// The first photo keeps file-1 and is not replaced by a new upload. The new photo keeps
	// file-2, since its file is stored even though the row is not.
	EXPECT_EQ(Note->SnapshotRefs, (TArray<FString>{TEXT("vornic-project-file:project-1/file-1"), TEXT("vornic-project-file:project-1/file-2")}));
	EXPECT_FALSE(Note->StrokesRef.IsEmpty());
	for (const VornicTest::FWebServiceRequest& Request : Service.Requests())
	{
		// The row on the dashboard still names the earlier files, so deleting them now would leave
		// it with dead references.
		EXPECT_NE(Request.Method, "DELETE") << Request.Target << ": nothing is deleted after a failed save";
	}
	// The removed clip and the replaced strokes file both wait for the next good save.
	EXPECT_EQ(Note->RemovedRefs.Num(), 2);

	// The next good save deletes what was removed or replaced.
	Service.SetAnswer("POST", "/attribute/set", 200, "{\"status_code\":\"S_012003\"}");
	Service.ClearRequests();
	Notes->HandleSaveNote(Note->Key());
	PumpUntilSent(Note);
	EXPECT_EQ(Note->SyncState, EVornicNoteReport::Sent) << TCHAR_TO_UTF8(*Note->SyncError);
	// The note counts as sent once its row is stored, and the deletes follow after that, so they
	// need a wait of their own.
	EXPECT_TRUE(PumpUntil([&] {
		World.Tick();
		int32 Deletes = 0;
		for (const VornicTest::FWebServiceRequest& Request : Service.Requests())
		{
			Deletes += Request.Method == "DELETE" ? 1 : 0;
		}
		return Deletes >= 1;
	}));
	EXPECT_TRUE(Note->RemovedRefs.IsEmpty());

	// A save the dashboard cannot take at all (the run is no longer open) keeps every reference.
	const TArray<FString> Kept = Note->SnapshotRefs;
	const FString KeptStrokes = Note->StrokesRef;
	// An empty session id stands for a run that has ended. The photos and strokes already have
	// references, and a failed save must not clear them.
	Session->SessionId.Empty();
	Notes->HandleSaveNote(Note->Key());
	PumpUntilSent(Note);
	EXPECT_EQ(Note->SyncState, EVornicNoteReport::Failed);
	EXPECT_EQ(Note->SnapshotRefs, Kept);
	EXPECT_EQ(Note->StrokesRef, KeptStrokes);
}

// A drawing erased to nothing sends no strokes file, so nothing new comes back to replace the earlier
// one: the note lets it go, and the dashboard deletes it after the next good save (not after a
// failed one). A drawing that has only not arrived yet is not an erased one.
TEST_F(NotesController, ADrawingErasedEntirelyLetsItsEarlierStrokesFileGoAfterAGoodSave)
{
	OpenRun();
	// A guid of its own for the strokes file lets the later check find exactly this file among the
	// deletes.
	Service.SetAnswer("POST", "/cloud_files/upload/complete", 200,
		"{\"status_code\":\"S_013005\",\"file\":{\"guid\":\"strokes-1\",\"filename\":\"x\",\"public_url\":\"\"}}");
	UVornicNote* Note = Draft();
	UStroke* Stroke = NewObject<UStroke>(Note);
	Stroke->Points = {FVector(1, 2, 3), FVector(4, 5, 6)};
	Note->Strokes = {Stroke};
	Notes->HandleSaveNote(Note->Key());
	PumpUntilSent(Note);
	ASSERT_EQ(Note->SyncState, EVornicNoteReport::Sent) << TCHAR_TO_UTF8(*Note->SyncError);
	ASSERT_EQ(Note->StrokesRef, TEXT("vornic-project-file:project-1/strokes-1"));
	// The targets of all DELETE requests are joined into one string, so an empty result means that
	// nothing was deleted.
	const auto Deletes = [this] {
		std::string Targets;
		for (const VornicTest::FWebServiceRequest& Request : Service.Requests())
		{
			Targets += Request.Method == "DELETE" ? Request.Target + " " : "";
		}
		return Targets;
	};

	Note->Strokes.Reset();
	// The dirty mark tells an erased drawing from one that has not been downloaded, as both have
	// an empty stroke list.
	Note->bStrokesDirty = true;
	Service.SetAnswer("POST", "/attribute/set", 200, "{\"status_code\":\"E_012001\"}");
	Service.ClearRequests();
	Notes->HandleSaveNote(Note->Key());
	PumpUntilSent(Note);
	EXPECT_EQ(Note->SyncState, EVornicNoteReport::Failed);
	// The reference leaves the note even though the save failed, but the file itself has to stay
	// until a save succeeds.
	EXPECT_TRUE(Note->StrokesRef.IsEmpty()) << "the note no longer names the erased drawing";
	EXPECT_EQ(Deletes(), "") << "nothing is deleted after a failed save";

	Service.SetAnswer("POST", "/attribute/set", 200, "{\"status_code\":\"S_012003\"}");
	Service.ClearRequests();
	Notes->HandleSaveNote(Note->Key());
	PumpUntilSent(Note);
	ASSERT_EQ(Note->SyncState, EVornicNoteReport::Sent) << TCHAR_TO_UTF8(*Note->SyncError);
	EXPECT_TRUE(PumpUntil([&] {
		World.Tick();
		// The check looks for this file's guid in the target, so a delete of some other file would
		// not satisfy it.
		return Deletes().find("file_guid=strokes-1") != std::string::npos;
	})) << Deletes();
	EXPECT_TRUE(Note->StrokesRef.IsEmpty());
	EXPECT_FALSE(Note->bStrokesDirty);
	// Once the delete is under way the list must be empty, or the next save would ask for the same
	// file again.
	EXPECT_TRUE(Note->RemovedRefs.IsEmpty());

	// An earlier note whose strokes file has not been read yet keeps it.
	UVornicNote* Earlier = Draft();
	// The note has a reference but no strokes and no dirty mark, as it stands before its download.
	// The save must not take it for an erased drawing.
	Earlier->StrokesRef = TEXT("vornic-project-file:project-1/strokes-2");
	Service.ClearRequests();
	Notes->HandleSaveNote(Earlier->Key());
	PumpUntilSent(Earlier);
	EXPECT_EQ(Earlier->StrokesRef, TEXT("vornic-project-file:project-1/strokes-2"));
	EXPECT_EQ(Deletes().find("strokes-2"), std::string::npos);
}

TEST_F(NotesController, MediaOverTheirCapsLeaveTheirSlotsEmpty)
{
	OpenRun();
	// A download takes two calls: the first returns an address and the second fetches the bytes
	// from it. Every case below replaces only the second answer.
	Service.SetAnswer("GET", "/cloud_files/file/download", 200, "{\"url\":\"" + Service.Origin() + "/storage/file\"}");
	// A PNG header that claims 100,000 x 100,000 pixels.
	std::string Png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x06\0\0\0", 29);
	// The lengths are given because both literals contain zero bytes, which would otherwise end
	// the string early. At four bytes a pixel the claimed size would need 40 billion bytes, so it
	// has to be refused from the header alone.
	Png += std::string("\0\0\0\0", 4);
	Service.SetAnswer("GET", "/storage/file", 200, Png);
	UVornicNote* Pooled = NewObject<UVornicNote>(Notes);
	Pooled->Id = TEXT("e-big");
	Pooled->bOthers = true;
	Pooled->SnapshotRefs = {TEXT("vornic-project-file:project-1/big")};
	Notes->PoolNotes.Add(Pooled);
	Notes->LoadMedia(Pooled);
	// PendingMedia counts the downloads still under way, and its return to 0 is what all the waits
	// here look for.
	EXPECT_EQ(Pooled->PendingMedia, 1);
	ASSERT_TRUE(PumpUntil([&] {
		World.Tick();
		return Pooled->PendingMedia == 0;
	}));
	// The slot stays in the list without a texture, so photos and references still match by index.
	EXPECT_EQ(Pooled->Snapshots, TArray<UTexture2D*>{nullptr});
	EXPECT_EQ(Pooled->CaptureTexture, nullptr);

	// Photos the engine would import but that are wider than a note's side: at the default, and
	// with the side lowered.
	VornicTests::FScratchFolder Folder("vornic-note-wide-photos");
	const struct
	{
		int32 Width;
		int32 Height;
		const TCHAR* MaxSide;
	} WidePhotos[] = {{UVornicSceneUINotesController::MaxImageSide + 1, 1, nullptr}, {8, 4, TEXT("7")}};
	for (const auto& Case : WidePhotos)
	{
		const FString PngPath = UTF8_TO_TCHAR(Folder.Path("wide.png").c_str());
		ASSERT_TRUE(UVornicData::SaveTextureToFile(UTexture2D::CreateTransient(Case.Width, Case.Height, PF_B8G8R8A8), PngPath));
		TArray<uint8> Wide;
		ASSERT_TRUE(FFileHelper::LoadFileToArray(Wide, *PngPath));
		Service.SetAnswer("GET", "/storage/file", 200, std::string(reinterpret_cast<const char*>(Wide.GetData()), size_t(Wide.Num())));
		// The setting lasts until the end of this pass, so it covers the whole download, and the
		// first pass runs at the default.
		std::optional<VornicTest::ScopedSetting> Side;
		if (Case.MaxSide)
		{
			Side.emplace(TEXT("VornicNotes"), TEXT("MaxImageSide"), FString(Case.MaxSide));
		}
		// The slots are emptied so that the photo is asked for again with the new answer.
		Pooled->Snapshots.Reset();
		Notes->LoadMedia(Pooled);
		ASSERT_TRUE(PumpUntil([&] {
			World.Tick();
			return Pooled->PendingMedia == 0;
		}));
		EXPECT_EQ(Pooled->Snapshots, TArray<UTexture2D*>{nullptr}) << Case.Width << " x " << Case.Height;
		EXPECT_EQ(Pooled->CaptureTexture, nullptr);
	}

	std::string Big = "{\"v\":1,\"strokes\":[{\"points\":[";
	// A million points of 8 characters each make about 8 MB of valid JSON in a single stroke, so
	// the file is refused for its size and not for its form.
	for (int32 I = 0; I < 1000000; ++I)
	{
		Big += I ? ",[1,2,3]" : "[1,2,3]";
	}
	Big += "]}]}";
	Service.SetAnswer("GET", "/storage/file", 200, Big);
	// The photo references go so that the strokes file is the only thing left to load.
	Pooled->SnapshotRefs.Reset();
	Pooled->Snapshots.Reset();
	Pooled->StrokesRef = TEXT("vornic-project-file:project-1/strokes");
	Notes->LoadMedia(Pooled);
	ASSERT_TRUE(PumpUntil([&] {
		World.Tick();
		return Pooled->PendingMedia == 0;
	}));
	EXPECT_TRUE(Pooled->Strokes.IsEmpty());

	// More strokes than a note may hold, each of them small.
	std::string Many = "{\"v\":1,\"strokes\":[";
	// The loop runs to the limit inclusive, which makes one stroke more than allowed. With two
	// points each, only their number can be the reason for a refusal.
	for (int32 I = 0; I <= UVornicSceneUINotesController::MaxStrokes; ++I)
	{
		Many += I ? ",{\"points\":[[0,0,0],[1,1,1]]}" : "{\"points\":[[0,0,0],[1,1,1]]}";
	}
	Many += "]}";
	Service.SetAnswer("GET", "/storage/file", 200, Many);
	Notes->LoadMedia(Pooled);
	ASSERT_TRUE(PumpUntil([&] {
		World.Tick();
		return Pooled->PendingMedia == 0;
	}));
	EXPECT_TRUE(Pooled->Strokes.IsEmpty());

	// A valid 16-bit WAV one byte over the media cap.
	const int64 Samples = UVornicSceneUINotesController::MaxMediaBytes - 44 + 1;
	std::string Wav("RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x80\x3e\0\0\0\x7d\0\0\x02\0\x10\0data", 40);
	for (int32 Shift = 0; Shift < 32; Shift += 8)
	{
		// WAV stores the data length with the lowest byte first, so the shift starts at 0.
		Wav += char((Samples >> Shift) & 0xFF);
	}
	// The header is 40 bytes plus the 4 of the length, and zeros fill the rest. The stored length
	// matches the file, so only the cap can refuse the clip.
	Wav.resize(size_t(UVornicSceneUINotesController::MaxMediaBytes + 1), '\0');
	Service.SetAnswer("GET", "/storage/file", 200, Wav);
	Pooled->StrokesRef.Reset();
	Pooled->VoiceRefs = {TEXT("vornic-project-file:project-1/long-voice")};
	Notes->LoadMedia(Pooled);
	ASSERT_TRUE(PumpUntil([&] {
		World.Tick();
		return Pooled->PendingMedia == 0;
	}));
	EXPECT_EQ(Pooled->VoiceRecordings, TArray<UVoiceRecordings*>{nullptr});
}

TEST_F(NotesController, DownloadsFillTheirSlotsAndTheOpenNotesLateStrokesAreShown)
{
	OpenRun();
	// A desktop user with the drawing tool made once.
	World.LocalController->DeviceData.DeviceCategory = EDeviceCategory::eDesktopComputer;
	World.LocalController->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
	AVornicDesktopCharacter* Desktop = Cast<AVornicDesktopCharacter>(World.LocalController->GetPawn());
	ASSERT_NE(Desktop, nullptr);
	// Entering the drawing mode once creates the drawing actor. Going back to None leaves it in
	// place with the user not drawing.
	Desktop->SetInteractionMode(EInteractionMode::Drawing);
	Desktop->SetInteractionMode(EInteractionMode::None);
	AVornicDrawingActor* Drawing = Notes->GetDrawingActor();
	ASSERT_NE(Drawing, nullptr);

	Service.SetAnswer("GET", "/cloud_files/file/download", 200, "{\"url\":\"" + Service.Origin() + "/storage/file\"}");
	// All downloads share one storage address, so each file has to land before the next one is
	// served.
	const auto Serve = [&](const TArray<uint8>& Bytes) {
		Service.SetAnswer("GET", "/storage/file", 200, std::string(reinterpret_cast<const char*>(Bytes.GetData()), size_t(Bytes.Num())));
	};
	const auto Landed = [&](const UVornicNote* Note) {
		return PumpUntil([&] {
			World.Tick();
			return Note->PendingMedia == 0;
		});
	};
	UVornicNote* Theirs = NewObject<UVornicNote>(Notes);
	Theirs->Id = TEXT("e-late");
	Theirs->bOthers = true;
	Notes->PoolNotes.Add(Theirs);

	// A photo: an 8 x 4 PNG fills its slot and becomes the cover.
	VornicTests::FScratchFolder Folder("vornic-note-downloads");
	const FString PngPath = UTF8_TO_TCHAR(Folder.Path("photo.png").c_str());
	// The photo is written by the project's own PNG writer and read back, so the download gets a
	// real file.
	ASSERT_TRUE(UVornicData::SaveTextureToFile(UTexture2D::CreateTransient(8, 4, PF_B8G8R8A8), PngPath));
	TArray<uint8> Png;
	ASSERT_TRUE(FFileHelper::LoadFileToArray(Png, *PngPath));
	Serve(Png);
	Theirs->SnapshotRefs = {TEXT("vornic-project-file:project-1/photo")};
	Notes->LoadMedia(Theirs);
	ASSERT_TRUE(Landed(Theirs));
	ASSERT_EQ(Theirs->Snapshots.Num(), 1);
	ASSERT_NE(Theirs->Snapshots[0], nullptr);
	EXPECT_EQ(Theirs->Snapshots[0]->GetSizeX(), 8);
	EXPECT_EQ(Theirs->Snapshots[0]->GetSizeY(), 4);
	// The note had no cover, so its first downloaded photo becomes one.
	EXPECT_EQ(Theirs->CaptureTexture, Theirs->Snapshots[0]);

	// A voice clip: the WAV is kept whole, numbered by its slot.
	TArray64<uint8> Pcm;
	for (int32 I = 0; I < 3200; ++I)
	{
		// The bytes vary along the clip so that a shifted or partly copied one would not compare
		// equal.
		Pcm.Add(uint8(I * 7));
	}
	const TArray<uint8> Wav = UVornicSceneUINotesController::WavFromPcm(Pcm);
	Serve(Wav);
	Theirs->VoiceRefs = {TEXT("vornic-project-file:project-1/clip")};
	Notes->LoadMedia(Theirs);
	// One download is pending and not two: a slot that already has its photo is left alone when
	// the media are loaded again.
	EXPECT_EQ(Theirs->PendingMedia, 1) << "the photo is not fetched again";
	ASSERT_TRUE(Landed(Theirs));
	ASSERT_EQ(Theirs->VoiceRecordings.Num(), 1);
	ASSERT_NE(Theirs->VoiceRecordings[0], nullptr);
	EXPECT_EQ(Theirs->VoiceRecordings[0]->SoundBytes, TArray64<uint8>(Wav));
	// Slot 0 gives number 1. LastRecordingNumber follows, so a later recording would not take the
	// same number.
	EXPECT_EQ(Theirs->VoiceRecordings[0]->Number, 1);
	EXPECT_EQ(Theirs->LastRecordingNumber, 1);

	// Strokes: opened before its strokes file lands, the note shows them once it does.
	const std::string Strokes = "{\"v\":1,\"strokes\":[{\"points\":[[-150,0,60],[-150,0,200]]}]}";
	Serve(TArray<uint8>(reinterpret_cast<const uint8*>(Strokes.data()), int32(Strokes.size())));
	Theirs->StrokesRef = TEXT("vornic-project-file:project-1/strokes");
	// Everyone's notes shared and listed, the pool note opened.
	Data->SetDashboardNotesVisibility(TEXT("all"), TEXT(""));
	// The panel must list notes by others, or the opened key would belong to no row.
	Panel->Scope = EVornicSceneUINoteScope::Everyone;
	Notes->RefreshNotes();
	Panel->OnNoteOpened.Broadcast(Theirs->Key());
	// Opening the note starts the download by itself; the test does not call LoadMedia here.
	EXPECT_EQ(Theirs->PendingMedia, 1);
	EXPECT_TRUE(Theirs->Strokes.IsEmpty());
	ASSERT_TRUE(Landed(Theirs));
	ASSERT_EQ(Theirs->Strokes.Num(), 1);
	// The strokes were not there when the note opened, so the mesh shows that the arriving file
	// triggers the drawing.
	EXPECT_EQ(Drawing->GetNoteStrokeMeshes(Theirs->Strokes[0]).Num(), 1) << "the open note's strokes are shown when they land";
}

TEST_F(NotesController, EditsCardsAndThePoolStateFollowTheirOwners)
{
	OpenRun();
	FVornicFeedbackCard Valve;
	Valve.Name = TEXT("Valve");
	Valve.Cid = TEXT("card:valve");
	World.GameState->FeedbackCards->SetAuthored({Valve});

	// A text edit of a sent note makes it Local again; another participant's note takes no edit.
	UVornicNote* Note = Draft();
	Note->SyncState = EVornicNoteReport::Sent;
	Notes->HandleNoteDescription(Note->Key(), TEXT("new words"));
	EXPECT_EQ(Note->Text.ToString(), TEXT("new words"));
	EXPECT_EQ(Note->SyncState, EVornicNoteReport::Local);
	UVornicNote* Theirs = NewObject<UVornicNote>();
	Theirs->Id = TEXT("e-theirs");
	Theirs->bOthers = true;
	Data->AddNote(Theirs);
	Notes->RefreshNotes();
	// The handler is called directly with a valid key, so the refusal has to come from the
	// controller and not from a disabled field.
	Notes->HandleNoteTitle(Theirs->Key(), TEXT("mine now"));
	EXPECT_TRUE(Theirs->NameText.IsEmpty());

	// A card asked for by a script re-aims the open draft; with nothing of the user's open it makes one.
	Panel->OpenCompose(Note->Key());
	// Only an open draft is given the new card, so the edited note is made one again first.
	Note->bDraft = true;
	Notes->ShowCard(TEXT("Valve"));
	EXPECT_EQ(Note->CardCid, TEXT("card:valve"));
	EXPECT_TRUE(Note->bTriggered);
	EXPECT_EQ(Panel->OpenNoteId, Note->Key());
	// An open note by someone else cannot be re-aimed, so the same request has to add a draft and
	// open that instead.
	Panel->OpenCompose(Theirs->Key());
	const int32 Before = Data->GetAllNotes().Num();
	Notes->ShowCard(TEXT("Valve"));
	EXPECT_EQ(Data->GetAllNotes().Num(), Before + 1);
	EXPECT_NE(Panel->OpenNoteId, Theirs->Key());
	// Without a dashboard project the script's card does nothing.
	Data->SetDashboardProject(TEXT(""), TEXT(""), TEXT(""), TEXT(""), TEXT(""), TEXT(""), true);
	Notes->ShowCard(TEXT("Valve"));
	EXPECT_EQ(Data->GetAllNotes().Num(), Before + 1);
	// The run is opened again because the lines above removed the project, which the pool's read
	// further down needs.
	OpenRun();

	// Sharing follows the user's GUID, not the display name.
	FString Why;
	Session->UserName = TEXT("Me");
	// The second argument lists the users who keep their notes private. The GUID in it blocks the
	// sharing, while the display name "Me" matches nobody and changes nothing.
	Data->SetDashboardNotesVisibility(TEXT("all"), TEXT("user-me"));
	EXPECT_FALSE(Notes->AreOthersAllowed(Why));
	EXPECT_EQ(Why, TEXT("This scene's author kept notes private to whoever wrote them."));
	Data->SetDashboardNotesVisibility(TEXT("all"), TEXT("Me"));
	EXPECT_TRUE(Notes->AreOthersAllowed(Why));

	// A pool that cannot be read says why and keeps others' notes out of the list.
	Service.SetAnswer("POST", "/attribute/search", 500, "");
	Notes->FetchPool();
	EXPECT_TRUE(Notes->bPoolPending);
	// The second call comes while the first read is still pending and must not upset it.
	Notes->FetchPool();
	ASSERT_TRUE(PumpUntil([&] {
		World.Tick();
		return !Notes->bPoolPending;
	}));
	EXPECT_EQ(Notes->PoolError, TEXT("Other people's notes cannot be read with this package's key."));
	EXPECT_FALSE(Notes->AreOthersAllowed(Why));
	// The read error replaces the visibility reason from before, so the panel can tell the user
	// what actually went wrong.
	EXPECT_EQ(Why, Notes->PoolError);
	EXPECT_FALSE(Panel->bOthersAllowed);
}

TEST_F(NotesController, ASavedReplyReturnsToTheListWithItsThreadOpen)
{
	OpenRun();
	UVornicNote* Parent = Draft();
	// Starting the reply creates it under its parent and opens it at once, so the parent is no
	// longer the open note.
	Notes->HandleReplyStarted(Parent->Key());
	ASSERT_EQ(Parent->Replies.Num(), 1);
	UVornicNote* Reply = Parent->Replies[0];
	EXPECT_EQ(Panel->OpenNoteId, Reply->Key());
	Reply->Text = FText::FromString(TEXT("agreed"));
	Notes->HandleSaveNote(Reply->Key());
	PumpUntilSent(Reply);
	ASSERT_EQ(Reply->SyncState, EVornicNoteReport::Sent) << TCHAR_TO_UTF8(*Reply->SyncError);
	// An empty open id means that the list shows. The expanded thread then brings the user back to
	// the place of the new reply.
	EXPECT_TRUE(Panel->OpenNoteId.IsEmpty());
	EXPECT_EQ(Panel->ExpandedThreadId, Parent->Key());
	// A saved top-level note stays open.
	Panel->OpenCompose(Parent->Key());
	Notes->HandleSaveNote(Parent->Key());
	PumpUntilSent(Parent);
	EXPECT_EQ(Panel->OpenNoteId, Parent->Key());
	// A sent reply is not deleted.
	Notes->HandleDeleteNote(Reply->Key());
	// The reply is now stored on the dashboard, so the same delete that removes a draft leaves it
	// in the thread.
	EXPECT_EQ(Parent->Replies, TArray<UVornicNote*>{Reply});
}

// The notes tool can go (the shell closes) while a save is on its way: the note still takes the
// answer, so it is no longer a draft and knows where its photo is, and nothing is refreshed.
TEST_F(NotesController, ASaveAnsweredAfterTheToolWentStillReachesTheNote)
{
	OpenRun();
	UVornicNote* Note = Draft();
	Note->Snapshots = {UTexture2D::CreateTransient(64, 32, PF_B8G8R8A8)};
	Notes->HandleSaveNote(Note->Key());
	// The save must still be under way here, or the test would not cover an answer that comes
	// late.
	ASSERT_EQ(Note->SyncState, EVornicNoteReport::Sending);
	Notes->UnbindRoot(Shell->Root);
	// From here on the controller counts as gone for weak references, while the save's answer is
	// still to come. The test drops its own pointer too, so that nothing below uses it.
	Notes->MarkAsGarbage();
	Notes = nullptr;
	PumpUntilSent(Note);
	ASSERT_EQ(Note->SyncState, EVornicNoteReport::Sent) << TCHAR_TO_UTF8(*Note->SyncError);
	// The note belongs to the scene and not to the tool, so it is the note that has to take the
	// result.
	EXPECT_FALSE(Note->bDraft);
	EXPECT_EQ(Note->SnapshotRefs, TArray<FString>{TEXT("vornic-project-file:project-1/file-1")});
}

TEST_F(NotesController, ARemovedPhotoLeavesTheNoteAndItsCoverAndGoesFromTheDashboardAfterTheNextSave)
{
	UVornicNote* Note = Draft();
	UTexture2D* First = UTexture2D::CreateTransient(2, 2, PF_B8G8R8A8);
	UTexture2D* Second = UTexture2D::CreateTransient(2, 2, PF_B8G8R8A8);
	Note->Snapshots = {First, Second};
	// Only the first of the two photos has a reference, so the list starts out shorter than the
	// photos.
	Note->SnapshotRefs = {TEXT("vornic-project-file:project-1/p1")};
	Note->CaptureTexture = First;
	Note->SyncState = EVornicNoteReport::Sent;
	Notes->RefreshNotes();
	// With two photos the valid indexes are 0 and 1, so 2 and -1 are the nearest ones outside on
	// either side.
	Panel->OnRemoveSnapshot.Broadcast(Note->Key(), 2);
	Panel->OnRemoveSnapshot.Broadcast(Note->Key(), -1);
	EXPECT_EQ(Note->Snapshots.Num(), 2) << "indexes outside the list change nothing";
	Panel->OnRemoveSnapshot.Broadcast(Note->Key(), 0);
	EXPECT_EQ(Note->Snapshots, TArray<UTexture2D*>{Second});
	// The first photo's reference has left, and an empty one stands for the photo that remains, so
	// the two lists match again.
	EXPECT_EQ(Note->SnapshotRefs, TArray<FString>{FString()});
	// The cover was the removed photo and is cleared with it. The row then shows the first photo
	// still in the list.
	EXPECT_EQ(Note->CaptureTexture, nullptr);
	EXPECT_EQ(Note->RemovedRefs, TArray<FString>{TEXT("vornic-project-file:project-1/p1")});
	EXPECT_EQ(Note->SyncState, EVornicNoteReport::Local);
	EXPECT_EQ(Note->SyncError, TEXT("A photo was removed. Save again to update the dashboard."));
	EXPECT_EQ(Row(Note).Image, Second);
}
