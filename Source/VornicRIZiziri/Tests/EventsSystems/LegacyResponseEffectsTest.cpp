// What the legacy pointer, vibration, quiz, sound, teleport and equipment responses do to users and
// nodes, on a sound made by sox.
#include "LogicTestWorld.h"

#include "Async/TaskGraphInterfaces.h"
#include "EventsSystems/VornicLogicContext.h"
#include "EventsSystems/VornicRoomClock.h"
#include "EventsSystems/VornicTemplateDublicationContext.h"
#include "GameFramework/Pawn.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Misc/Paths.h"
#include "SceneNodes/Components/VornicSoundComponent.h"
#include "SceneNodes/Vornic3DSoundNode.h"
#include "DEZ/Quiz/VornicQuizNode.h"
#include "SceneNodes/VornicVRCamera.h"
#include "SceneNodes/VornicVRMaskNode.h"
#include "System/VornicViewerGameMode.h"
#include "Tests/ScratchFolder.h"
#include "TimerManager.h"
#include "Tools/VornicDirectionArrowActor.h"
#include "Tests/GameThreadPump.h"

using namespace VornicLogicTests;

namespace
{
	// Runs legacy responses directly and checks what they do to the local user, to scene nodes and
	// to the notes a collaboration room records. A response that names a node gets its key first,
	// then Setup, which resolves the key, and then PerformResponse. World time moves only when a
	// test ticks it, so timers and sound loads need explicit ticks. One generated sound file in a
	// scratch folder is shared by the whole suite. The last tests set up a room session or the
	// room clock by hand to choose whose input or which role a response sees.
	class LegacyResponseEffects : public FLogicTest
	{
	protected:
		static void SetUpTestSuite()
		{
			// Made once for the suite, because the sound file is only read by the tests;
			// TearDownTestSuite owns the deletion.
			Folder = new VornicTests::FScratchFolder("vornic-legacy-sound");
			ASSERT_TRUE(Folder->IsValid());
			// Writes three seconds of a 440 Hz sine, mono at 8000 samples a second, which is 24000
			// samples. That is long enough for the seek to 2.0 and the timed play of 1.5 below.
			ASSERT_TRUE(Folder->Run("sox -n -r 8000 -c 1 tone.wav synth 3 sine 440")) << "sox is needed (scripts/install-deps)";
		}
		static void TearDownTestSuite()
		{
			delete Folder;
			Folder = nullptr;
		}

		// The converted text lives in a temporary buffer, so it is copied into an FString before
		// the function returns.
		static FString PathOf(const char* Name) { return UTF8_TO_TCHAR(Folder->Path(Name).c_str()); }

		// Sounds are imported on other threads.
		void TickUntil(TFunctionRef<bool()> Done)
		{
			// Each frame first gives work queued for the game thread a chance to arrive, then
			// advances the world by 0.05 seconds. Callers assert the condition again afterwards,
			// so a load that did not finish fails there.
			VornicTests::RunFramesUntil([&] { return Done(); }, [&] {
				FGameThreadQueue::WaitForWork(0.02);
				World->Tick(0.05f);
			});
		}

		// The last room note of that kind, or null.
		const FVornicCollabLogicNote* LastNote(const UVornicCollabSceneSession* Room, const TCHAR* Kind) const
		{
			const TArray<FVornicCollabLogicNote>& Notes = Room->GetLogicNotes();
			// Searches from the newest note backwards. The result points into the room's own
			// array, so read it before another response adds a note and may move the storage.
			for (int32 Index = Notes.Num() - 1; Index >= 0; --Index)
			{
				if (Notes[Index].Kind == Kind)
				{
					return &Notes[Index];
				}
			}
			return nullptr;
		}

		FTimerManager& Timers() { return World->GetWorld()->GetTimerManager(); }

		static VornicTests::FScratchFolder* Folder;
	};
	VornicTests::FScratchFolder* LegacyResponseEffects::Folder = nullptr;
}

TEST_F(LegacyResponseEffects, PointersAimEveryUsersArrowUntilRemovedOrTimedOut)
{
	AVornicController* User = World->LocalController;
	ASSERT_NE(User, nullptr);
	AVornicTransformNode* Door = Spawn(TEXT("Door"));
	UVornicResponsePointToObject* Point = Response<UVornicResponsePointToObject>();
	Point->NodeGUID = Door->GetEntityGuid();
	Point->Duration = 0.0;
	UVornicResponsePointToObject* Timed = Response<UVornicResponsePointToObject>();
	Timed->NodeGUID = Door->GetEntityGuid();
	Timed->Duration = 2.0;
	UVornicResponsePointToObject* Lost = Response<UVornicResponsePointToObject>();
	UVornicResponseRemPointToObject* Remove = Response<UVornicResponseRemPointToObject>();
	for (UVornicResponse* Each : TArray<UVornicResponse*>{Point, Timed, Lost, Remove})
	{
		// Lost has no node key, so Setup finds nothing for it to point at; that is the state the
		// later check relies on.
		Each->Setup();
	}

	// Without a duration the arrow stays until a remove-pointer response.
	Point->PerformResponse();
	AVornicDirectionArrowActor* Arrow = User->DirectionArrowActor.Get();
	ASSERT_NE(Arrow, nullptr);
	EXPECT_EQ(Arrow->TrackingActor, Door);
	EXPECT_EQ(Arrow->OwnerController, User);
	// Three seconds is longer than the timed pointer's two, so an arrow that is still there has no
	// time limit.
	World->TickFor(3.0f);
	EXPECT_EQ(User->DirectionArrowActor, Arrow);
	Remove->PerformResponse();
	EXPECT_EQ(User->DirectionArrowActor, nullptr);
	// Destruction may be complete or only under way at this point, and both count as removed.
	EXPECT_TRUE(!IsValid(Arrow) || Arrow->IsActorBeingDestroyed());

	// A timed pointer removes the arrows when its time is up.
	Timed->PerformResponse();
	EXPECT_NE(User->DirectionArrowActor, nullptr);
	World->TickFor(1.9f);
	EXPECT_NE(User->DirectionArrowActor, nullptr);
	// 1.9 plus 0.2 makes 2.1 seconds, just past the duration of 2.0; the check before it, at 1.9,
	// shows that the arrow does not go early.
	World->TickFor(0.2f);
	EXPECT_EQ(User->DirectionArrowActor, nullptr);

	// A pointer whose node is not in the scene removes the arrows.
	Point->PerformResponse();
	Lost->PerformResponse();
	// This also leaves the user without an arrow, so the proxy check below starts from a clean
	// state.
	EXPECT_EQ(User->DirectionArrowActor, nullptr);

	// A controller standing in for a room peer shows no arrow.
	User->SetIsCollabProxy(true);
	Point->PerformResponse();
	EXPECT_EQ(User->DirectionArrowActor, nullptr);
}

TEST_F(LegacyResponseEffects, VibrationRepeatsAtItsFrequencysIntervalOnTheNamedHands)
{
	AVornicController* User = World->LocalController;
	ASSERT_NE(User, nullptr);
	const struct
	{
		float Frequency;
		float Interval;
	} Intervals[] = {{1.0f, 0.01f}, {0.5f, 0.49f}, {2.0f, 1.01f}, {0.0f, 0.99f}};
	for (const auto& Case : Intervals)
	{
		// The four expected values fit the distance between the frequency and 0.99: 0.5 gives
		// 0.49, 2.0 gives 1.01 and 0.0 gives 0.99. The frequency is streamed to name the failing
		// case.
		EXPECT_NEAR(UVornicResponseVibrateController::IntervalOf(Case.Frequency), Case.Interval, 1e-6) << Case.Frequency;
	}

	UVornicResponseVibrateController* Left = Response<UVornicResponseVibrateController>();
	Left->bVibrate = true;
	Left->Hand = EControllerHand::Left;
	Left->Frequency = 0.5f;
	Left->Strength = 0.8f;
	Left->PerformResponse();
	EXPECT_TRUE(Timers().IsTimerActive(User->LeftVibrationTimer));
	// The interval becomes the rate of the hand's timer, so the 0.49 of the table shows up here
	// for frequency 0.5.
	EXPECT_NEAR(Timers().GetTimerRate(User->LeftVibrationTimer), 0.49f, 1e-6);
	EXPECT_FALSE(Timers().IsTimerActive(User->RightVibrationTimer));

	// Any other hand is both hands; a duration stops both.
	UVornicResponseVibrateController* Both = Response<UVornicResponseVibrateController>();
	Both->bVibrate = true;
	Both->Hand = EControllerHand::AnyHand;
	Both->Frequency = 1.0f;
	// The left hand is already vibrating without a time limit. This response takes over its timer
	// as well, so after 1.1 seconds both hands must be still.
	Both->Duration = 1.0f;
	Both->PerformResponse();
	EXPECT_TRUE(Timers().IsTimerActive(User->LeftVibrationTimer));
	EXPECT_TRUE(Timers().IsTimerActive(User->RightVibrationTimer));
	World->TickFor(1.1f);
	EXPECT_FALSE(Timers().IsTimerActive(User->LeftVibrationTimer));
	EXPECT_FALSE(Timers().IsTimerActive(User->RightVibrationTimer));

	// Stopping the right hand leaves the left one running.
	Left->PerformResponse();
	Both->Hand = EControllerHand::Right;
	// A zero duration sets no time limit, so only the Stop response below can end the right hand's
	// vibration.
	Both->Duration = 0.0f;
	Both->PerformResponse();
	// bVibrate is left at its default here, and that is what turns the response into a stop.
	UVornicResponseVibrateController* Stop = Response<UVornicResponseVibrateController>();
	Stop->Hand = EControllerHand::Right;
	Stop->PerformResponse();
	EXPECT_FALSE(Timers().IsTimerActive(User->RightVibrationTimer));
	EXPECT_TRUE(Timers().IsTimerActive(User->LeftVibrationTimer));
}

TEST_F(LegacyResponseEffects, QuizResponsesOpenTheirQuiz)
{
	AVornicQuizNode* Quiz = Spawn<AVornicQuizNode>(TEXT("Quiz"));
	// Hidden first, so that the visibility checked at the end can only come from opening the quiz.
	Quiz->SetVisibility(false, true);
	UVornicResponseQuiz* Open = Response<UVornicResponseQuiz>();
	Open->QuizNodeGUID = Quiz->GetEntityGuid();
	UVornicResponseQuiz* Lost = Response<UVornicResponseQuiz>();
	Open->Setup();
	Lost->Setup();
	// The response without a quiz key runs first, while the quiz is still closed, so opening it by
	// mistake would show.
	Lost->PerformResponse();
	EXPECT_FALSE(Quiz->IsQuizActivated());
	Open->PerformResponse();
	EXPECT_TRUE(Quiz->IsQuizActivated());
	EXPECT_TRUE(Quiz->IsVisible(false));
}

TEST_F(LegacyResponseEffects, SoundResponsesDriveTheSoundNodeByTheirAction)
{
	// An active session under the game state is what collects the notes; the test reads them in
	// place of a real peer.
	UVornicCollabSceneSession* Room = NewObject<UVornicCollabSceneSession>(World->GameState);
	Room->bActive = true;
	AVornic3DSoundNode* Node = Spawn<AVornic3DSoundNode>(TEXT("Sound"));
	Node->SetFileName(PathOf("tone.wav"));
	TickUntil([Node] { return Node->GetSoundComponent()->IsLoaded(); });
	ASSERT_TRUE(Node->GetSoundComponent()->IsLoaded());
	UVornicResponseSound* Sound = Response<UVornicResponseSound>();
	Sound->SoundNodeGUID = Node->GetEntityGuid();
	Sound->Setup();

	// Each action reaches the room as the node's cue: 1 toggle, 2 play, 3 stop, 4 seek, 5 timed play.
	const struct
	{
		EMediaActionType Action;
		double Time;
		int32 Cue;
		double Value;
	} Cases[] = {{EMediaActionType::ePlay, 0.0, 2, 0.0}, {EMediaActionType::ePause, 0.0, 3, 0.0}, {EMediaActionType::eSeek, 2.0, 4, 2.0},
		{EMediaActionType::ePlayDuration, 1.5, 5, 1.5}, {EMediaActionType::eToggle, 0.0, 1, 0.0}, {EMediaActionType::eNone, 0.0, 1, 0.0}};
	// Pause is expected as the stop cue, and no action at all behaves as a toggle. Only seek and
	// timed play carry their time as the cue's value, 2.0 and 1.5; the others send 0.
	for (const auto& Case : Cases)
	{
		Sound->ActionType = Case.Action;
		Sound->Time = Case.Time;
		const int32 Before = Room->GetLogicNotes().Num();
		Sound->PerformResponse();
		// The response's own call comes first (a toggle goes on to play or stop).
		const FVornicCollabLogicNote* Cue = nullptr;
		// Starts at the first note added by this response and stops at the first cue. LastNote
		// would not do, since for a toggle it would find the play or stop that follows.
		for (int32 Index = Before; Index < Room->GetLogicNotes().Num() && !Cue; ++Index)
		{
			Cue = Room->GetLogicNotes()[Index].Kind == TEXT("cue") ? &Room->GetLogicNotes()[Index] : nullptr;
		}
		ASSERT_NE(Cue, nullptr);
		EXPECT_EQ(Cue->CueKind, Case.Cue) << int32(Case.Action);
		EXPECT_EQ(Cue->Value, Case.Value) << int32(Case.Action);
		// Lets the sound node act on this action before the next case starts.
		World->TickFor(0.2f);
	}

	// A response whose node is not in the scene does nothing.
	const int32 Notes = Room->GetLogicNotes().Num();
	UVornicResponseSound* Lost = Response<UVornicResponseSound>();
	Lost->Setup();
	Lost->PerformResponse();
	EXPECT_EQ(Room->GetLogicNotes().Num(), Notes);
}

TEST_F(LegacyResponseEffects, PlaySoundPlaysItsOwnComponentAndAPeersCueFindsItsResponse)
{
	UVornicCollabSceneSession* Room = NewObject<UVornicCollabSceneSession>(World->GameState);
	Room->bActive = true;
	UVornicResponsePlaySound* Missing = Response<UVornicResponsePlaySound>();
	Missing->FileName = PathOf("missing.wav");
	UVornicResponsePlaySound* Tone = Response<UVornicResponsePlaySound>();
	Tone->FileName = PathOf("tone.wav");
	ASSERT_NE(Tone->SoundComp, nullptr);
	EXPECT_NE(Tone->SoundComp, Missing->SoundComp);
	// PlayForwarded is given only the event manager, so both responses must belong to systems
	// registered with it before a peer's cue can find them.
	System(Event<UVornicEventSceneStart>(), {Missing});
	System(Event<UVornicEventSceneStart>(), {Tone});
	Events->SetUpEventResponseSystems();
	Missing->Setup();
	Tone->Setup();
	TickUntil([Tone] { return Tone->SoundComp->IsLoaded(); });
	// The playing checks below mean something only once the file is loaded, and the wait above may
	// end without that.
	ASSERT_TRUE(Tone->SoundComp->IsLoaded());

	// Played here, and the room learns which file.
	Tone->Clients_PerformResponse();
	EXPECT_TRUE(Tone->SoundComp->IsPlayingOrStarting());
	const FVornicCollabLogicNote* Cue = LastNote(Room, TEXT("cue"));
	ASSERT_NE(Cue, nullptr);
	EXPECT_EQ(Cue->Text, TEXT("file"));
	EXPECT_EQ(Cue->Key, Tone->PackageFile());
	EXPECT_TRUE(Tone->PackageFile().EndsWith(TEXT("tone.wav")));
	// A file that does not exist plays nothing but still tells the room.
	Missing->Clients_PerformResponse();
	EXPECT_FALSE(Missing->SoundComp->IsPlayingOrStarting());
	// The newest cue is now the missing file's: the room is told by file name whether or not
	// anything could be played here.
	EXPECT_TRUE(LastNote(Room, TEXT("cue"))->Key.EndsWith(TEXT("missing.wav")));

	// A peer's cue names the file by its path below a folder, with either separator.
	Tone->SoundComp->Stop();
	const FString FolderName = FPaths::GetCleanFilename(FPaths::GetPath(PathOf("tone.wav")));
	UVornicResponsePlaySound::PlayForwarded(Events, TEXT("other.wav"));
	EXPECT_FALSE(Tone->SoundComp->IsPlayingOrStarting());
	// The cue differs from the real path in its separator and in the case of the file name, and it
	// must still find the response.
	UVornicResponsePlaySound::PlayForwarded(Events, FolderName + TEXT("\\TONE.wav"));
	EXPECT_TRUE(Tone->SoundComp->IsPlayingOrStarting());
	// An empty name has no expectation after it; the call only has to return.
	UVornicResponsePlaySound::PlayForwarded(Events, TEXT(""));

	// Copies of a template get their own component.
	FVornicTemplateDublicationContext Context;
	const UVornicResponsePlaySound* Copy = Cast<UVornicResponsePlaySound>(Tone->Clone(Context));
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->FileName, Tone->FileName);
	EXPECT_NE(Copy->SoundComp, nullptr);
	EXPECT_NE(Copy->SoundComp, Tone->SoundComp);
	// The copy must keep running on clients, as a template's copies are used in place of the
	// original.
	EXPECT_TRUE(Copy->bPerformOnClients);
}

TEST_F(LegacyResponseEffects, TeleportsWithoutTheCamerasOrientationKeepTheWayThePlayerFaces)
{
	AVornicController* User = World->LocalController;
	ASSERT_NE(User, nullptr);
	// The teleport moves the user's pawn, so a plain one is supplied if the controller has none
	// yet.
	if (!User->GetPawn())
	{
		User->Possess(World->GetWorld()->SpawnActor<APawn>());
	}
	ASSERT_NE(User->GetPawn(), nullptr);
	const FRotator Facing(0.0, 30.0, 0.0);
	User->SetControlRotation(Facing);
	// Control rotation and pawn rotation are set alike, because both are checked afterwards and
	// either could be turned separately.
	User->GetPawn()->SetActorRotation(Facing);
	AVornicVRCamera* Camera = Spawn<AVornicVRCamera>(TEXT("Camera"));
	// Mobility comes before the move, since Unreal does not move static components during play.
	Camera->SetNodeMobility(EComponentMobility::Movable);
	Camera->SetActorLocation(FVector(300.0, -200.0, 50.0));
	UVornicResponseTeleportToCamera* Teleport = Response<UVornicResponseTeleportToCamera>();
	Teleport->CameraGUID = Camera->GetEntityGuid();
	Teleport->Setup();
	ASSERT_TRUE(Teleport->Camera.IsValid());
	ASSERT_NE(World->GetWorld()->GetAuthGameMode<AVornicViewerGameMode>(), nullptr);
	Teleport->PerformResponse();
	// The camera is where the user's eyes go: the pawn stands the mode's eye height below.
	const double Eye = AVornicController::GetEyeHeightOffset(User->GetViewerMode());
	// X and Y are the camera's own. Only the height changes, to 50 minus the eye height of the
	// user's viewer mode.
	EXPECT_TRUE(User->GetPawn()->GetActorLocation().Equals(FVector(300.0, -200.0, 50.0 - Eye), 1e-6));
	EXPECT_TRUE(User->GetControlRotation().Equals(Facing, 1e-6));
	EXPECT_TRUE(User->GetPawn()->GetActorRotation().Equals(Facing, 1e-6));
}

TEST_F(LegacyResponseEffects, TeleportsWithTheCamerasOrientationTurnThePlayerAsTheCameraLooks)
{
	AVornicController* User = World->LocalController;
	ASSERT_NE(User, nullptr);
	if (!User->GetPawn())
	{
		User->Possess(World->GetWorld()->SpawnActor<APawn>());
	}
	User->SetControlRotation(FRotator(0.0, 30.0, 0.0));
	AVornicVRCamera* Camera = Spawn<AVornicVRCamera>(TEXT("Camera"));
	Camera->SetNodeMobility(EComponentMobility::Movable);
	Camera->SetActorLocationAndRotation(FVector(300.0, -200.0, 50.0), FRotator(0.0, 75.0, 0.0));
	Camera->SetNodeAttribute(TEXT("ApplyOrientation"), TEXT("1"));
	UVornicResponseTeleportToCamera* Teleport = Response<UVornicResponseTeleportToCamera>();
	Teleport->CameraGUID = Camera->GetEntityGuid();
	Teleport->Setup();
	ASSERT_TRUE(Camera->IsApplyOrientation());
	// The camera's yaw must differ from the user's starting 30 degrees, or the check after the
	// teleport would pass without any turn.
	ASSERT_GT(FMath::Abs(FRotator::NormalizeAxis(Camera->GetTeleportRotationUE().Yaw) - 30.0), 1.0);
	Teleport->PerformResponse();
	// Both yaws are normalised first, so that equal headings such as 270 and -90 compare as equal.
	EXPECT_NEAR(FRotator::NormalizeAxis(User->GetControlRotation().Yaw), FRotator::NormalizeAxis(Camera->GetTeleportRotationUE().Yaw), 1e-3);
	EXPECT_NEAR(User->GetPawn()->GetActorLocation().X, Camera->GetTeleportLocationUE().X, 1e-3);
	EXPECT_NEAR(User->GetPawn()->GetActorLocation().Y, Camera->GetTeleportLocationUE().Y, 1e-3);
}

TEST_F(LegacyResponseEffects, NodeResponsesTurnSimulateAndDropTheNodeTheirKeyNames)
{
	AVornicTransformNode* Crate = Spawn<AVornicTransformNode>(TEXT("Crate"));
	Crate->SetNodeMobility(EComponentMobility::Movable);
	Crate->Tags.Add(TEXT("SimulatePhysics"));
	// Takes any response type with a node key: sets the key, runs Setup and checks that it
	// resolved to the crate. It returns the same pointer, so a call can be chained onto it.
	auto Aimed = [&](auto* Made) {
		Made->NodeGUID = Crate->GetEntityGuid();
		Made->Setup();
		EXPECT_EQ(Made->Node.Get(), Crate);
		return Made;
	};

	// Up resets pitch and roll and keeps the heading; All resets every axis.
	Crate->SetNodeGlobalRotation(FRotator(20, 40, 10));
	UVornicResponseResetOrientation* Up = Aimed(Response<UVornicResponseResetOrientation>());
	Up->OrientationType = EOrientationType::eUP;
	Up->PerformResponse();
	World->Tick();
	EXPECT_NEAR(Crate->GetNodeGlobalRotation().Pitch, 0.0, 1e-6);
	EXPECT_NEAR(Crate->GetNodeGlobalRotation().Yaw, 40.0, 1e-6);
	// The orientation type stays at its default, which resets all axes. The yaw of 40 left by the
	// previous response is what it still has to clear.
	UVornicResponseResetOrientation* All = Aimed(Response<UVornicResponseResetOrientation>());
	All->PerformResponse();
	World->Tick();
	EXPECT_TRUE(Crate->GetNodeGlobalRotation().Equals(FRotator::ZeroRotator, 1e-6));

	UVornicResponseEnablePhysics* On = Aimed(Response<UVornicResponseEnablePhysics>());
	On->bEnable = true;
	On->PerformResponse();
	EXPECT_TRUE(Crate->IsNodeSimulatingPhysics());
	// bEnable is left at its default, which switches the simulation off again.
	UVornicResponseEnablePhysics* Off = Aimed(Response<UVornicResponseEnablePhysics>());
	Off->PerformResponse();
	EXPECT_FALSE(Crate->IsNodeSimulatingPhysics());

	Aimed(Response<UVornicResponseFallDown>())->PerformResponse();
	// The fall is recognised by the named behaviour component added to the node, not by any
	// movement.
	EXPECT_NE(Crate->FindNodeComponentByName(TEXT("BehaviourFallDown")), nullptr);

	// A key that names no node leaves every response without a node, and running it does nothing.
	UVornicResponseFallDown* Lost = Response<UVornicResponseFallDown>();
	Lost->NodeGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
	Lost->Setup();
	EXPECT_FALSE(Lost->Node.IsValid());
	Lost->PerformResponse();
}

TEST_F(LegacyResponseEffects, InARoomEquipmentGoesToTheUserWhoseInputStartedTheChain)
{
	AVornicController* Local = World->LocalController;
	ASSERT_NE(Local, nullptr);
	AVornicController* Peer = World->AddRemotePlayer(TEXT("?Name=Peer"));
	UVornicCollabSceneSession* Room = NewObject<UVornicCollabSceneSession>(World->GameState);
	Room->bActive = true;
	Room->MyPeerId = 1;
	// Peer 1 is this machine and peer 5 is the remote player. No user is registered for 9, so its
	// case expects nobody to be equipped, while -1 falls back to the local user.
	Room->SetPeerUser(5, Peer);
	UVornicRoomClock* Clock = UVornicRoomClock::Get(Events);
	ASSERT_NE(Clock, nullptr);

	const struct
	{
		int32 ChainPeer;
		AVornicController* Expected;
	} Cases[] = {{5, Peer}, {1, Local}, {-1, Local}, {9, nullptr}};
	for (const auto& Case : Cases)
	{
		// A new mask for each case keeps the user equipped in one case from showing up in the
		// next.
		AVornicVRMaskNode* Mask = Spawn<AVornicVRMaskNode>(TEXT("Mask"));
		UVornicResponseChangeEquipmentStt* Equip = Response<UVornicResponseChangeEquipmentStt>();
		Equip->NodeGUID = Mask->GetEntityGuid();
		Equip->bEquip = true;
		Equip->Setup();
		{
			// The chain's peer holds only while this scope lives, so the response has to run
			// inside the braces.
			UVornicRoomClock::FChainPeerScope Scope(Events, Case.ChainPeer);
			Equip->PerformResponse();
		}
		EXPECT_EQ(Mask->GetEquippedUser(), Case.Expected) << Case.ChainPeer;
	}
}

TEST_F(LegacyResponseEffects, ShowingAHiddenRevealZoneLeadsOrFollowsTheRevealByTheClocksRole)
{
	if (!Events->RoomClock)
	{
		Events->RoomClock = NewObject<UVornicRoomClock>(Events);
		Events->RoomClock->Owner = Events;
	}
	UVornicRoomClock* Clock = Events->RoomClock;
	struct FCase
	{
		const char* Name;
		uint8 Mode;
		bool bStretch;        // host: inside a logic stretch; follower: an open reveal scope from the host
		bool bZone;           // the node is a reveal zone of the clock
		bool bNodeHidden;     // the node itself is hidden before the response
		bool bChildHidden;    // only a descendant is hidden
		bool bShow;
		int32 Replaying;      // follower: catch-up replays under way
		uint8 Role;           // the role seen during the visibility change
	};
	// Role 1 leads the reveal, 2 follows the host's and 0 does neither. The two follower rows with
	// an open reveal differ only in Replaying, and that alone turns role 2 into 0.
	const FCase Cases[] = {
		{"solo, hidden zone", UVornicRoomClock::Solo, false, true, true, false, true, 0, 1},
		{"host in a stretch, hidden descendant", UVornicRoomClock::Host, true, true, false, true, true, 0, 1},
		{"host outside a stretch", UVornicRoomClock::Host, false, true, true, false, true, 0, 0},
		{"fully visible zone", UVornicRoomClock::Host, true, true, false, false, true, 0, 0},
		{"hiding a zone", UVornicRoomClock::Host, true, true, false, false, false, 0, 0},
		{"not a reveal zone", UVornicRoomClock::Solo, false, false, true, false, true, 0, 0},
		{"follower with the host's open reveal", UVornicRoomClock::Follower, true, true, true, false, true, 0, 2},
		{"follower replaying a catch-up", UVornicRoomClock::Follower, true, true, true, false, true, 1, 0},
		{"follower without the host's reveals", UVornicRoomClock::Follower, false, true, true, false, true, 0, 0},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		AVornicTransformNode* Zone = Spawn(TEXT("Zone"));
		AVornicTransformNode* Inside = Spawn(TEXT("Inside"), Zone);
		Zone->SetVisibility(!Case.bNodeHidden, true);
		if (Case.bChildHidden)
		{
			// Hidden after the zone's own visibility is set, so that the earlier call cannot undo
			// it.
			Inside->SetVisibility(false, true);
		}
		const FString Key = VornicLogic::KeyText(Zone->GetEntityGuid());
		Clock->Mode = Case.Mode;
		// One clock serves all the cases, so its zones, stretches, host flag and replay depth are
		// set anew each time.
		Clock->RevealZones.Reset();
		if (Case.bZone)
		{
			Clock->RevealZones.Add(Key);
		}
		Clock->HostStretch.Reset();
		Clock->FollowStretches.Reset();
		Clock->bHostReveals = Case.Mode == UVornicRoomClock::Follower && Case.bStretch;
		Clock->ReplayDepth = Case.Replaying;
		if (Case.Mode == UVornicRoomClock::Host && Case.bStretch)
		{
			// The stretch starts with no reveals, so a count of 1 after the response is the one it
			// led.
			Clock->HostStretch.Emplace();
		}
		if (Case.Mode == UVornicRoomClock::Follower && Case.bStretch)
		{
			UVornicRoomClock::FFollowStretch& Open = Clock->FollowStretches.AddDefaulted_GetRef();
			// Stands for a reveal announced by the host. Reveals and Followed run in parallel, so
			// entry 0 of one belongs to entry 0 of the other, and false means not yet followed.
			Open.Reveals.Add(UVornicRoomClock::FRevealEntry(Key, TArray<FString>()));
			Open.Followed.Add(false);
		}

		UVornicResponseShowHide* Show = Response<UVornicResponseShowHide>();
		Show->NodeGUID = Zone->GetEntityGuid();
		Show->bShow = Case.bShow;
		Show->Setup();
		// Optional, so that a notice that did not arrive can be told from a notice seen with role
		// 0.
		TOptional<uint8> SeenRole;
		AVornicTransformNode* SeenNode = nullptr;
		Zone->OnNodeVisibilityChanged.AddLambda([&](bool) {
			// Role and node are set only while the visibility changes, so they have to be read
			// inside the notice.
			SeenRole = UVornicResponseShowHide::RevealingRole;
			SeenNode = UVornicResponseShowHide::RevealingNode;
		});
		Show->PerformResponse();

		// The notice is expected in all cases, also when an already visible zone is shown again.
		ASSERT_TRUE(SeenRole.IsSet());
		EXPECT_EQ(*SeenRole, Case.Role);
		// A show that reveals names its node whatever the role; any other change names none.
		const bool bReveals = Case.bShow && Case.bZone && (Case.bNodeHidden || Case.bChildHidden);
		EXPECT_EQ(SeenNode, bReveals ? Zone : nullptr);
		EXPECT_EQ(Zone->IsVisible(false), Case.bShow);
		// Nothing outlives the change.
		EXPECT_EQ(UVornicResponseShowHide::RevealingRole, 0);
		EXPECT_EQ(UVornicResponseShowHide::RevealingNode, nullptr);
		if (Clock->HostStretch.IsSet())
		{
			// A led reveal is recorded in the stretch, and its scope is closed again after the change.
			EXPECT_EQ(Clock->HostStretch->Reveals.Num(), Case.Role == 1 ? 1 : 0);
			EXPECT_TRUE(Clock->HostStretch->OpenReveals.IsEmpty());
		}
		if (!Clock->FollowStretches.IsEmpty())
		{
			// During a catch-up replay the host's reveal is open too, but the role is 0 and the
			// entry stays unfollowed.
			EXPECT_EQ(Clock->FollowStretches[0].Followed[0], Case.Role == 2) << "the follower reports the host's reveal as followed";
		}
	}
	// The clock belongs to the event manager and outlives the loop, so the last case's follower
	// state is taken off it.
	Clock->Mode = UVornicRoomClock::Solo;
	Clock->HostStretch.Reset();
	Clock->FollowStretches.Reset();
	Clock->RevealZones.Reset();
	Clock->bHostReveals = false;
	Clock->ReplayDepth = 0;
}
