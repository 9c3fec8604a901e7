// The notes' places in the scene: pins coloured by author, travel to a note's view, drawing into a
// note with its change counter, a note's strokes shown while it is open, and taking a photo in
// capture mode with its overlay.
#include "../Play/PlayTestWorld.h"
#include "../SceneUI/WidgetPicture.h"

#include "Characters/VornicDesktopCharacter.h"
#include "Components/TextBlock.h"
#include "Engine/Texture2D.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/SceneUI/Tools/VornicSceneUICaptureOverlay.h"
#include "GUI/SceneUI/Tools/VornicSceneUINotesController.h"
#include "GUI/SceneUI/Tools/VornicSceneUINotesPanel.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIRoot.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/Tour/VornicTourStore.h"
#include "GUI/VornicHUD.h"
#include "Interaction/VornicInteractionMode.h"
#include "Managers/VornicViewerSceneManager.h"
#include "RendererTestScene.h"
#include "System/VornicViewerGameState.h"
#include "Tools/VornicDrawingActor.h"
#include "Tools/VornicNote.h"
#include "Tools/VornicSceneCapture2D.h"
#include "Tools/VornicNotePin.h"
#include "Tools/VornicNewStroke.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

namespace
{
	// The fixture builds the scene UI by hand on a headless play world: a shell on the HUD, a root
	// widget, the notes panel and the notes controller. A test acts as the user by broadcasting
	// the panel's events or clicking through Walker, then reads the controller's own fields. World
	// owns everything the raw pointers below refer to, so they are valid only until TearDown
	// resets it.
	class NotePlaces : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// Slate is one application per process. The flag records whether this fixture created
			// it, so that TearDown does not shut down one that was already running.
			if (!FSlateApplication::IsInitialized())
			{
				FSlateApplication::Create();
				bOwnSlate = true;
			}
			World = std::make_unique<FPlayWorld>();
			World->MakeMainDocument();
			Walker = World->GetWorld()->SpawnActor<AVornicDesktopCharacter>();
			// A fatal failure in SetUp keeps the test body from running, so the tests use these
			// pointers without checking them again.
			ASSERT_NE(Walker, nullptr);
			// The travel and photo tests place the walker with SetActorLocation, which needs a
			// movable root component.
			Walker->GetRootComponent()->SetMobility(EComponentMobility::Movable);
			World->LocalController->Possess(Walker);
			AVornicHUD* Hud = World->LocalController->GetHUD<AVornicHUD>();
			ASSERT_NE(Hud, nullptr);
			Shell = NewObject<UVornicSceneUIController>(Hud);
			Shell->Hud = Hud;
			Shell->Root = CreateWidget<UVornicSceneUIRoot>(World->LocalController);
			Panel = NewObject<UVornicSceneUINotesPanel>(Shell->Root);
			// The panel has to sit on the root before BindRoot runs below, because BindRoot is
			// handed only the root and the tests reach the controller through this panel's events.
			Shell->Root->NotesPanel = Panel;
			Notes = NewObject<UVornicSceneUINotesController>(Shell);
			Notes->Owner = Shell;
			Shell->NotesController = Notes;
			Notes->BindRoot(Shell->Root);
			Data = World->GameState->GetVornicData();
			World->TickFor(0.1f);
		}
		void TearDown() override
		{
			// Teardown runs backwards: the binding goes while both ends still exist, then the
			// world with its widgets, and Slate last.
			Notes->UnbindRoot(Shell->Root);
			World.reset();
			if (bOwnSlate)
			{
				FSlateApplication::Shutdown();
			}
		}
		// A saved note of the user's with a view.
		UVornicNote* Saved(const FVector& At)
		{
			// NewDraft gives a draft, which gets no pin and takes the user's present view. The
			// lines below turn it into a saved note at a place the test chooses.
			UVornicNote* Note = Notes->NewDraft(FString());
			Note->bDraft = false;
			Note->bHasView = true;
			Note->ViewLocation = At;
			return Note;
		}
		IVornicCharacterInterface* Character() const { return Shell->GetCharacter(); }

		bool bOwnSlate = false;
		std::unique_ptr<FPlayWorld> World;
		AVornicDesktopCharacter* Walker = nullptr;
		UVornicSceneUIController* Shell = nullptr;
		UVornicSceneUINotesPanel* Panel = nullptr;
		UVornicSceneUINotesController* Notes = nullptr;
		UVornicData* Data = nullptr;
	};
}

// Tones go to authors in the order in which they are first asked for, so the names are claimed
// here before any refresh could claim one for a pin.
TEST_F(NotePlaces, PinsMarkSavedNotesWithAViewInTheirAuthorsTone)
{
	const FLinearColor A = Notes->ToneFor(TEXT("Ada"));
	const FLinearColor B = Notes->ToneFor(TEXT("Bo"));
	// Had "ada" taken a slot of its own, Ed below would be the sixth name and land on tone 1
	// instead of wrapping from the fifth to tone 0.
	EXPECT_EQ(Notes->ToneFor(TEXT("ada")), A) << "names compare without case";
	EXPECT_EQ(A, AVornicNotePin::ToneAt(0));
	EXPECT_EQ(B, AVornicNotePin::ToneAt(1));
	Notes->ToneFor(TEXT("Cy"));
	Notes->ToneFor(TEXT("Di"));
	EXPECT_EQ(Notes->ToneFor(TEXT("Ed")), AVornicNotePin::ToneAt(0)) << "the fifth name wraps round";

	// Four notes are set up and two qualify: this one and the next are saved with a view, the
	// third is still a draft, and the pool note has no view.
	UVornicNote* Here = Saved(FVector(100.0, 0.0, 0.0));
	Saved(FVector(0.0, 200.0, 0.0));
	Notes->NewDraft(FString());
	UVornicNote* Pooled = NewObject<UVornicNote>(Notes);
	Pooled->bOthers = true;
	Pooled->AuthorName = TEXT("Ada");
	Notes->PoolNotes.Add(Pooled);
	Notes->RefreshNotes();
	ASSERT_EQ(Notes->Pins.Num(), 2) << "a draft and a pool note without a view get no pin";
	// The pins follow the order of the notes, so the first one stands at the note saved first.
	EXPECT_EQ(Notes->Pins[0]->GetActorLocation(), Here->ViewLocation);

	// Focusing on an author refreshes but keeps the user's pins.
	AActor* First = Notes->Pins[0];
	// The broadcast makes the controller refresh. Comparing the actor pointer afterwards, and not
	// just the count, shows that the pin was kept and not spawned anew.
	Panel->OnPinFocusChanged.Broadcast(TEXT("Ada"));
	ASSERT_EQ(Notes->Pins.Num(), 2);
	EXPECT_EQ(Notes->Pins[0], First) << "pins are reused";
	// Making the note a draft again leaves one note for two existing pins, which exercises the
	// shrinking side of the refresh.
	Here->bDraft = true;
	Notes->RefreshNotes();
	EXPECT_EQ(Notes->Pins.Num(), 1) << "the extra pin is destroyed";
}

TEST_F(NotePlaces, TravelEasesTheUserToTheViewIn35Ticks)
{
	Walker->SetActorLocation(FVector::ZeroVector);
	UVornicNote* Note = Saved(FVector(1000.0, 0.0, 0.0));
	Note->ViewRotation = FRotator(0.0, 90.0, 0.0);
	// TravelToNote only starts the move. Each TickTravel call takes one step, so calling it by
	// hand makes the number of steps exact whatever the frame time.
	Notes->TravelToNote(Note);
	int32 Ticks = 0;
	double Halfway = -1.0;
	// The limit of 100 ends the loop with a failed count, not a hang, if TravelAlpha does not
	// reach 1.
	while (Notes->TravelAlpha < 1.f && Ticks < 100)
	{
		Notes->TickTravel();
		++Ticks;
		if (Ticks == 17)
		{
			Halfway = Walker->GetActorLocation().X;
		}
	}
	EXPECT_EQ(Ticks, 35);
	// Tick 17 of 35 is 49 percent of the way in time. The tolerance accepts 475 to 525 of the 1000
	// units, which leaves room for an eased curve as well as a straight one.
	EXPECT_NEAR(Halfway, 500.0, 25.0) << "about halfway after half the time";
	// The last step must land on the note's view itself and not merely near it.
	EXPECT_NEAR(Walker->GetActorLocation().X, 1000.0, 1e-6);

	// A note without a view only turns the user.
	Note->bHasView = false;
	Note->ViewRotation = FRotator(0.0, 45.0, 0.0);
	const FVector Before = Walker->GetActorLocation();
	Notes->TravelToNote(Note);
	// No TickTravel call comes between, so the turn has to happen at once and not as a travel.
	EXPECT_NEAR(World->LocalController->GetControlRotation().Yaw, 45.0, 1e-6);
	EXPECT_EQ(Walker->GetActorLocation(), Before);
}

TEST_F(NotePlaces, DrawingMovesBetweenNotesAndAnyStrokeChangeNeedsASave)
{
	UVornicNote* A = Saved(FVector::ZeroVector);
	UVornicNote* B = Saved(FVector::ZeroVector);
	A->SyncState = EVornicNoteReport::Sent;
	Notes->RefreshNotes();
	// Starting from Measurement gives the controller a mode other than None to remember, which the
	// check of ModeBeforeDrawing below relies on.
	Character()->SetInteractionMode(EInteractionMode::Measurement);
	Panel->OnNoteDrawToggled.Broadcast(A->Key());
	ASSERT_EQ(Notes->DrawingKey, A->Key()) << "the drawing mode and its actor are made on first use";
	EXPECT_EQ(Character()->GetInteractionModeType(), EInteractionMode::Drawing);
	EXPECT_EQ(Notes->ModeBeforeDrawing, int32(EInteractionMode::Measurement));

	// A stroke drawn and erased again keeps the counts, yet the note must be saved again.
	++A->StrokeChanges;
	++A->StrokeChanges;
	// Toggling B while A is drawn on first ends A's drawing, and that is when A's change counter
	// is compared with its value at the start. The counter only rises, so two changes that cancel
	// out still show.
	Panel->OnNoteDrawToggled.Broadcast(B->Key());
	EXPECT_EQ(Notes->DrawingKey, B->Key());
	EXPECT_EQ(Character()->GetInteractionModeType(), EInteractionMode::Drawing) << "switching notes keeps drawing";
	// The controller must not remember Drawing as the mode to go back to, or ending B's drawing
	// would leave the user in it. It stores 0 instead.
	EXPECT_EQ(Notes->ModeBeforeDrawing, 0) << "drawing was the mode before B";
	EXPECT_TRUE(A->bStrokesDirty);
	EXPECT_EQ(A->SyncState, EVornicNoteReport::Local);
	// The same key a second time ends the drawing. B's counter has not moved since its drawing
	// began, so B needs no save.
	Panel->OnNoteDrawToggled.Broadcast(B->Key());
	EXPECT_TRUE(Notes->DrawingKey.IsEmpty());
	EXPECT_FALSE(B->bStrokesDirty) << "unchanged";
	EXPECT_NE(Character()->GetInteractionModeType(), EInteractionMode::Drawing) << "drawing ends";

	// Replies and other participants' notes are not drawn on.
	UVornicNote* Reply = Notes->NewReplyDraft(B);
	ASSERT_NE(Reply, nullptr);
	Notes->RefreshNotes();
	// The toggle must be refused by the controller itself, since the event arrives here without
	// any button that the panel could have hidden.
	Panel->OnNoteDrawToggled.Broadcast(Reply->Key());
	EXPECT_TRUE(Notes->DrawingKey.IsEmpty());
}

TEST_F(NotePlaces, PickingFreeDrawingLeavesTheNoteMarkedForASaveAndHidesItsStrokes)
{
	UVornicNote* A = Saved(FVector::ZeroVector);
	A->SyncState = EVornicNoteReport::Sent;
	Notes->RefreshNotes();
	Panel->OnNoteDrawToggled.Broadcast(A->Key());
	ASSERT_EQ(Notes->DrawingKey, A->Key());
	AVornicDrawingActor* Drawing = Notes->GetDrawingActor();
	ASSERT_NE(Drawing, nullptr);
	// The counter is raised by hand to stand for a stroke drawn on the note.
	++A->StrokeChanges;

	// Detaching settles the note just as ending its drawing does, but keeps the drawing tool on
	// with no current note. The toggle used in the test before leaves the drawing mode as well.
	Notes->DetachNoteDrawing();
	EXPECT_TRUE(Notes->DrawingKey.IsEmpty());
	EXPECT_TRUE(A->bStrokesDirty) << "the note's new strokes are not lost";
	EXPECT_EQ(A->SyncState, EVornicNoteReport::Local);
	EXPECT_EQ(Drawing->GetCurrentNote(), nullptr);
	EXPECT_EQ(Character()->GetInteractionModeType(), EInteractionMode::Drawing) << "the user goes on drawing freely";
}

TEST_F(NotePlaces, ANotesStrokesAreShownWhileItIsOpenAndHiddenWhenItCloses)
{
	// Two notes, each with one stroke across the view: A's on the left, B's on the right.
	const auto WithStroke = [this](double Y) {
		UVornicNote* Note = Saved(FVector::ZeroVector);
		UStroke* Stroke = NewObject<UStroke>(Note);
		// Each stroke is a vertical line from height 60 to 200. The camera below looks level from
		// height 130, so the upper part of each line stands against the sky.
		Stroke->Points = {FVector(-150.0, Y, 60.0), FVector(-150.0, Y, 200.0)};
		Note->Strokes.Add(Stroke);
		return Note;
	};
	UVornicNote* A = WithStroke(-60.0);
	UVornicNote* B = WithStroke(60.0);
	Notes->RefreshNotes();
	// Drawing once makes the drawing tool; the note drawn on stays open.
	Panel->OnNoteDrawToggled.Broadcast(A->Key());
	// The second toggle ends the drawing, but A stays open with its strokes shown, so the first
	// OnNoteClosed below has something to hide.
	Panel->OnNoteDrawToggled.Broadcast(A->Key());
	AVornicDrawingActor* Drawing = Notes->GetDrawingActor();
	ASSERT_NE(Drawing, nullptr);
	// The actor is made visible so that the pictures depend on which strokes have meshes and not
	// on whether the drawing tool is shown.
	Drawing->SetActorHiddenInGame(false);

	// The strokes stand before the renderer tests' red cube, in their light.
	const bool bPictures = RendererTest::EnsureHeadlessRenderer();
	// The scene is built even without a renderer, as the mesh counts below are checked either way.
	// Only the picture checks depend on bPictures.
	RendererTest::BuildCubeScene(World->GetWorld());
	const FIntPoint Size(160, 120);
	const FSceneView View = FSceneView::Make(FVector(-400.0, 0.0, 130.0), FRotator::ZeroRotator, 70.f, Size);
	// Over the horizon nothing but the strokes is drawn (the sky is left clear).
	const auto IsStroke = [](const FLinearColor& C) { return C.A > 0.5f; };
	// The share of stroke pixels in the left and right halves of the sky.
	const auto Shown = [&](const TCHAR* Name) {
		// A share lies between 0 and 1, so -1 marks a picture that was not made. If rendering
		// fails although a renderer exists, the comparisons with 0 below fail and do not pass by
		// accident.
		TPair<float, float> Halves(-1.f, -1.f);
		FRenderedImage Picture;
		if (bPictures && GetSceneRenderer()->RenderToImage(RendererTest::MakeFamily(World->GetWorld(), View, Size), Picture))
		{
			RendererTest::Dump(Picture, Name);
			// The areas end at 0.4 of the height, short of the horizon, which a level camera puts
			// at half the height. The cube scene's ground therefore cannot count as a stroke.
			Halves.Key = RendererTest::Fraction(Picture, 0.f, 0.f, 0.5f, 0.4f, IsStroke);
			Halves.Value = RendererTest::Fraction(Picture, 0.5f, 0.f, 1.f, 0.4f, IsStroke);
		}
		return Halves;
	};
	// A hidden stroke has no meshes in the drawing actor, so the count tells shown from hidden
	// without a picture.
	const auto StrokesOf = [Drawing](const UVornicNote* Note) { return Drawing->GetNoteStrokeMeshes(Note->Strokes[0]).Num(); };

	Panel->OnNoteClosed.Broadcast();
	EXPECT_EQ(StrokesOf(A), 0) << "closing the note hides its strokes";
	const TPair<float, float> Closed = Shown(TEXT("note_strokes_closed"));

	Panel->OnNoteOpened.Broadcast(B->Key());
	// Both notes stand at the same place, so only the opened key can decide whose stroke appears.
	EXPECT_EQ(StrokesOf(B), 1) << "opening a note shows its strokes";
	EXPECT_EQ(StrokesOf(A), 0);
	const TPair<float, float> Opened = Shown(TEXT("note_strokes_open"));

	Panel->OnNoteClosed.Broadcast();
	EXPECT_EQ(StrokesOf(B), 0);
	const TPair<float, float> ClosedAgain = Shown(TEXT("note_strokes_closed_again"));
	if (bPictures)
	{
		EXPECT_EQ(Closed.Key + Closed.Value, 0.f);
		EXPECT_EQ(Opened.Key, 0.f) << "A's stroke stays hidden";
		// Each area is 80 by 48 pixels, 3840 in all, so 0.003 asks for at least 12 stroke pixels:
		// enough for a thin line and more than a stray pixel or two.
		EXPECT_GT(Opened.Value, 0.003f) << "B's stroke is in the picture";
		EXPECT_EQ(ClosedAgain.Key + ClosedAgain.Value, 0.f);
	}

	// Choosing another tool closes the notes tool and hides the open note's strokes too.
	Panel->OnNoteOpened.Broadcast(A->Key());
	ASSERT_EQ(StrokesOf(A), 1);
	// This is called directly, since the fixture has no tool bar from which another tool could be
	// chosen.
	Notes->NotifyNotesClosed();
	EXPECT_EQ(StrokesOf(A), 0);
}

TEST_F(NotePlaces, APressInCaptureModeLeavesItForTheModeFromBefore)
{
	UVornicNote* Note = Saved(FVector::ZeroVector);
	Notes->RefreshNotes();
	// The starting mode is asserted so that None at the end means the mode was put back.
	ASSERT_EQ(Character()->GetInteractionModeType(), EInteractionMode::None);
	Panel->OnTakeSnapshot.Broadcast(Note->Key());
	ASSERT_EQ(Character()->GetInteractionModeType(), EInteractionMode::Capture);
	// The shell is hidden by hand so that its being visible at the end is the work of the finished
	// photo.
	Shell->Root->SetUIVisible(false, false);

	// The user's click, as the character hears it from the mouse button.
	Walker->BeginInteraction(0);
	Walker->EndInteraction(0);
	World->TickFor(0.1f);
	EXPECT_TRUE(Notes->CaptureKey.IsEmpty());
	EXPECT_EQ(Character()->GetInteractionModeType(), EInteractionMode::None) << "back to no mode, as before the photo";
	EXPECT_TRUE(Shell->Root->IsUIVisible());
	EXPECT_EQ(Panel->OpenNoteId, Note->Key()) << "the note is open again";
}

// Here the HUD builds the shell itself, so this test does without the fixture and its hand-made
// wiring. It goes through the whole photo flow three times, once for each way the desktop pointer
// can behave.
TEST(NotePhotosOnTheDesktop, TheHudsShellTakesThePhotoOnTheUsersClickWhateverThePointerMode)
{
	// The same rule as in the fixture: only the code that created Slate shuts it down.
	const bool bOwnSlate = !FSlateApplication::IsInitialized();
	if (bOwnSlate)
	{
		FSlateApplication::Create();
	}
	{
		// The desktop viewer as it plays a scene: its pawn, and the HUD's shell on screen; the user
		// has seen the scene's tour, which would otherwise start after two quiet seconds.
		FPlayWorld Play;
		FVornicTourStore::MarkDone(TEXT("Scene.Desktop"));
		AVornicController* Player = Play.LocalController;
		ASSERT_NE(Player, nullptr);
		Player->DeviceData.DeviceCategory = EDeviceCategory::eDesktopComputer;
		Play.GameState->StartData.bHasStartView = true;
		Player->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
		AVornicDesktopCharacter* Desktop = Cast<AVornicDesktopCharacter>(Player->GetPawn());
		ASSERT_NE(Desktop, nullptr);
		AVornicHUD* Hud = Player->GetHUD<AVornicHUD>();
		ASSERT_NE(Hud, nullptr);
		Hud->ShowWidget(ENavigationMode::eDesktop);
		UVornicSceneUIRootBase* Root = Hud->GetOrCreateSceneUI();
		ASSERT_NE(Root, nullptr);
		UVornicSceneUIController* Shell = Hud->SceneUIController;
		ASSERT_NE(Shell, nullptr);
		UVornicSceneUINotesController* Notes = Shell->NotesController;
		ASSERT_NE(Notes, nullptr);
		UVornicSceneUINotesPanel* NotesPanel = Root->NotesPanel;
		ASSERT_NE(NotesPanel, nullptr);
		FVector2D ViewSize;
		Play.Viewport->GetViewportSize(ViewSize);
		// The pointer rests in the middle of the viewport, the same place for all three cases.
		Play.Viewport->SetMousePosition(ViewSize * 0.5);
		UVornicNote* Note = Notes->NewDraft(FString());
		ASSERT_NE(Note, nullptr);

		struct FPointerCase
		{
			const char* Name;
			bool bExplore;
			bool bCursor;
		};
		// The cases share one world and one note, so every pass first sets the menu, panel and
		// pointer mode again. The asserts after the first tick check that nothing is left over
		// from the pass before.
		for (const FPointerCase& Case : {FPointerCase{"look", false, false}, FPointerCase{"cursor", false, true}, FPointerCase{"explore", true, true}})
		{
			Hud->ShowMenu(true);
			Root->ShowPanel(EVornicSceneUITool::Notes, false);
			Desktop->SetExploreMode(Case.bExplore);
			Desktop->ToggleMouse(Case.bCursor);
			// An empty key closes the note that the previous photo reopened, so that finding it
			// open at the end of this pass is a new result.
			NotesPanel->OpenCompose(FString());
			Play.TickFor(0.1f);
			ASSERT_EQ(Desktop->GetInteractionModeType(), EInteractionMode::None) << Case.Name;
			ASSERT_TRUE(NotesPanel->OpenNoteId.IsEmpty()) << Case.Name << ": the list shows";
			NotesPanel->OnTakeSnapshot.Broadcast(Note->Key());
			ASSERT_EQ(Desktop->GetInteractionModeType(), EInteractionMode::Capture) << Case.Name;
			// The shell is not hidden by hand here, so it gets half a second of frames to go by
			// itself.
			Play.TickFor(0.5f);
			EXPECT_FALSE(Root->IsUIVisible()) << Case.Name << ": the shell hides for the photo";

			// The user's click, as the character hears it from the mouse button.
			Desktop->BeginInteraction(0);
			// Frames run between press and release, as in a real click, so whatever reacts to
			// either one while ticking gets its turn.
			Play.TickFor(0.05f);
			Desktop->EndInteraction(0);
			Play.TickFor(0.1f);
			EXPECT_TRUE(Notes->CaptureKey.IsEmpty()) << Case.Name;
			EXPECT_EQ(Desktop->GetInteractionModeType(), EInteractionMode::None) << Case.Name << ": back to no mode, as before the photo";
			EXPECT_TRUE(Root->IsUIVisible()) << Case.Name;
			EXPECT_EQ(NotesPanel->OpenNoteId, Note->Key()) << Case.Name << ": the note is open again";
		}
	}
	// The play world ended with the block above, before the tour store is cleared and Slate goes.
	// The reset takes back the tour mark set earlier, which would otherwise reach later tests.
	FVornicTourStore::ResetAll();
	if (bOwnSlate)
	{
		FSlateApplication::Shutdown();
	}
}

TEST_F(NotePlaces, AClickInAPlayedSceneAddsThePhotoOfTheUsersViewAt1024By512)
{
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	// What a played scene has: the scene manager's capture actor, set up as the scene level begins,
	// with its start-up mask taken.
	UVornicViewerSceneManager* Scenes = World->GameState->GetSceneManager();
	ASSERT_NE(Scenes, nullptr);
	Scenes->SetupSceneManager();
	// The capture actor needs a few frames after its setup before it can take a photo.
	World->TickFor(0.2f);
	UVornicNote* Note = Saved(FVector::ZeroVector);
	Note->SyncState = EVornicNoteReport::Sent;
	Notes->RefreshNotes();
	// A place and a turn away from the origin make the later pixel comparison depend on the user's
	// real view.
	Walker->SetActorLocationAndRotation(FVector(-300.0, 40.0, 120.0), FRotator(0.0, 30.0, 0.0));
	Panel->OnTakeSnapshot.Broadcast(Note->Key());
	Walker->BeginInteraction(0);
	// No frames run after the release, so the photo has to be in the note as soon as the click has
	// been handled.
	Walker->EndInteraction(0);

	ASSERT_EQ(Note->Snapshots.Num(), 1);
	UTexture2D* Photo = Note->Snapshots[0];
	ASSERT_NE(Photo, nullptr);
	EXPECT_EQ(Photo->GetSizeX(), 1024);
	EXPECT_EQ(Photo->GetSizeY(), 512);
	EXPECT_EQ(Note->CaptureTexture, Photo);
	// SnapshotRefs runs parallel to Snapshots, slot by slot. An empty string holds the place of a
	// photo that the dashboard has not stored.
	ASSERT_EQ(Note->SnapshotRefs.Num(), 1);
	EXPECT_TRUE(Note->SnapshotRefs[0].IsEmpty()) << "not uploaded yet";
	EXPECT_EQ(Note->SyncState, EVornicNoteReport::Local) << "a sent note must be saved again";
	EXPECT_EQ(Note->SyncError, TEXT("A photo was added. Save again to update the dashboard."));
	EXPECT_EQ(Character()->GetInteractionModeType(), EInteractionMode::None);
	EXPECT_EQ(Panel->OpenNoteId, Note->Key());

	// The photo is the user's view with a 90 degree field: the same capture made again gives the
	// same pixels.
	FVector Eyes;
	FRotator View;
	Character()->GetView(Eyes, View);
	TArray<FColor> Again;
	// Nothing has ticked since the shot, so the scene is unchanged and the two pictures may be
	// compared exactly.
	ASSERT_TRUE(Scenes->GetSceneCapture()->CaptureSceneToImage(FTransform(View, Eyes, FVector::OneVector), Again, FIntRect(0, 0, 1024, 512), 90.f));
	const FByteBulkData& Bulk = Photo->GetPlatformData()->Mips[0].BulkData;
	// This is 1024 x 512 x 4 = 2,097,152 bytes. The size is asserted first because the loop below
	// reads the photo by the length of the second capture.
	ASSERT_EQ(Bulk.GetBulkDataSize(), int64(Again.Num()) * 4);
	const FColor* Shot = static_cast<const FColor*>(Bulk.LockReadOnly());
	int32 Differing = 0;
	for (int32 Index = 0; Index < Again.Num(); ++Index)
	{
		// Differences are counted and checked once, as a check for each pixel could print over
		// half a million failures.
		Differing += Shot[Index] == Again[Index] ? 0 : 1;
	}
	Bulk.Unlock();
	EXPECT_EQ(Differing, 0);
}

TEST_F(NotePlaces, CaptureModeFramesTheViewAndAShotOutsideItRestoresTheShell)
{
	UVornicNote* Note = Saved(FVector::ZeroVector);
	Note->bTriggered = true;
	Note->CardName = TEXT("Valve check");
	Notes->RefreshNotes();
	Panel->OnTakeSnapshot.Broadcast(Note->Key());
	ASSERT_EQ(Notes->CaptureKey, Note->Key());
	EXPECT_EQ(Character()->GetInteractionModeType(), EInteractionMode::Capture);
	ASSERT_NE(Notes->CaptureOverlay, nullptr);
	EXPECT_TRUE(Notes->CaptureOverlay->IsInViewport());
	ASSERT_TRUE(Notes->CaptureOverlay->EnsureLayoutBuilt());
	ASSERT_NE(Notes->CaptureOverlay->SubjectText, nullptr);
	EXPECT_EQ(Notes->CaptureOverlay->SubjectText->GetText().ToString(), TEXT("Valve check")) << "a card without a title shows its name";
	if (RendererTest::EnsureHeadlessRenderer())
	{
		// Drawn: an accent L in each corner, 56 in from the edges, and the hint card centred 82
		// above the bottom; the middle of the view stays clear.
		const VornicWidgetPicture::FSlateScope Slate;
		const FRenderedImage Frame = VornicWidgetPicture::Draw(Notes->CaptureOverlay, FVector2D(1280.0, 720.0), 2);
		RendererTest::Dump(Frame, TEXT("notes_capture_overlay"));
		const FLinearColor Accent = FVornicNewPortalStyle::Accent();
		const auto IsAccent = [&Accent](const FLinearColor& C) {
			// Each channel may be off by 0.06 to allow for rounding on the way to the picture. The
			// alpha test keeps faint edge pixels from passing as accent.
			return C.A > 0.9f && FMath::Abs(C.R - Accent.R) < 0.06f && FMath::Abs(C.G - Accent.G) < 0.06f && FMath::Abs(C.B - Accent.B) < 0.06f;
		};
		// The far corners count from the last pixel: 1279 - 56 = 1223 and 719 - 56 = 663.
		for (const FIntPoint& Corner : {FIntPoint(56, 56), FIntPoint(1223, 56), FIntPoint(56, 663), FIntPoint(1223, 663)})
		{
			// The signs point from each corner towards the middle. For the corner at 1223,663 both
			// are -1, so the arms are probed at 1193,662 and 1222,633, and the empty inside of the
			// L at 1193,633.
			const int32 Inward = Corner.X < 640 ? 1 : -1;
			const int32 Down = Corner.Y < 360 ? 1 : -1;
			EXPECT_TRUE(IsAccent(Frame.At(Corner.X + Inward * 30, Corner.Y + Down))) << "the bracket's arm along x at " << Corner.X << "," << Corner.Y;
			EXPECT_TRUE(IsAccent(Frame.At(Corner.X + Inward, Corner.Y + Down * 30))) << "the bracket's arm along y at " << Corner.X << "," << Corner.Y;
			EXPECT_FALSE(IsAccent(Frame.At(Corner.X + Inward * 30, Corner.Y + Down * 30))) << "inside the L";
		}
		EXPECT_LT(Frame.At(640, 360).A, 0.05f) << "the view itself is not covered";
		// The card's lower edge is at 720 - 82 = 638. Row 626 is 12 pixels inside the card, and
		// row 660 below falls in the gap under it.
		EXPECT_GT(Frame.At(640, 720 - 82 - 12).A, 0.9f) << "the hint card";
		EXPECT_LT(Frame.At(640, 720 - 60).A, 0.05f) << "under the card";
	}
	Panel->OnTakeSnapshot.Broadcast(Note->Key());
	EXPECT_EQ(Notes->CaptureKey, Note->Key()) << "a second request is ignored";

	// The user left the capture mode some other way: the shot takes no photo and ends capture mode.
	Shell->Root->SetUIVisible(false, false);
	// The flag says that the shell was on screen before the photo, so ending the capture has
	// something to bring back.
	Notes->bShellWasVisible = true;
	Character()->SetInteractionMode(EInteractionMode::Measurement);
	// The shot is called directly because in Measurement mode a click would not be a photo.
	Notes->HandleCaptureShot();
	EXPECT_TRUE(Notes->CaptureKey.IsEmpty());
	EXPECT_EQ(Notes->CaptureOverlay, nullptr);
	EXPECT_TRUE(Note->Snapshots.IsEmpty());
	EXPECT_TRUE(Shell->Root->IsUIVisible()) << "the shell comes back";

	// Another participant's note takes no photo at all.
	UVornicNote* Theirs = NewObject<UVornicNote>(Notes);
	Theirs->bOthers = true;
	Notes->PoolNotes.Add(Theirs);
	// The key belongs to a known pool note, so the refusal comes from bOthers and not from a
	// failed lookup.
	Notes->HandleTakeSnapshot(Theirs->Key());
	EXPECT_TRUE(Notes->CaptureKey.IsEmpty());
}
