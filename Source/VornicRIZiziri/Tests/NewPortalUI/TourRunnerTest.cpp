// Guided tours: the store of seen tours in tours.txt, the runner's start filter and step walk, the
// overlay's card, dots and placement beside its anchor, and the portal's tour controller with its
// quiet wait, driven on a laid-out portal.
#include "PortalScreenFixture.h"

#include "Blueprint/WidgetTree.h"
#include "Components/Border.h"
#include "Components/CanvasPanel.h"
#include "Components/CanvasPanelSlot.h"
#include "Components/HorizontalBox.h"
#include "Components/HorizontalBoxSlot.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "GUI/Tour/VornicTourAnchors.h"
#include "GUI/Tour/VornicTourOverlay.h"
#include "GUI/Tour/VornicTourRunner.h"
#include "GUI/Tour/VornicTourStore.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalMenuHost.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalTourController.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/FileManager.h"
#include "HAL/IConsoleManager.h"
#include "Misc/FileHelper.h"

using namespace VornicNewPortalTests;

namespace
{
	// Fixture for the tour tests. The seen-tour store is static and outlives a single test, so
	// both ends of each test reset it; otherwise a tour marked by one test would already count as
	// done in the next.
	class Tours : public FPortalScreenTest
	{
	protected:
		void SetUp() override
		{
			FPortalScreenTest::SetUp();
			FVornicTourStore::ResetAll();
		}
		void TearDown() override
		{
			// Reset before the base class takes the portal down, the reverse of the order in
			// SetUp.
			FVornicTourStore::ResetAll();
			FPortalScreenTest::TearDown();
		}

		// Builds a step that Start drops when its anchor is not on screen, unless bRequire is
		// false. A step with NAME_None is kept even with bRequire true, which is how the tests
		// below ask for a centred card.
		static FVornicTourStep Step(const FName& Anchor, const TCHAR* Title, bool bRequire = true)
		{
			FVornicTourStep S;
			S.Anchor = Anchor;
			S.Title = Title;
			S.bRequireAnchor = bRequire;
			return S;
		}
		// An overlay shown over the whole viewport.
		UVornicTourOverlay* ShowOverlay() const
		{
			UVornicTourOverlay* Overlay = CreateWidget<UVornicTourOverlay>(World(), UVornicTourOverlay::StaticClass());
			// Above the anchors, which PlaceAnchor adds at order 10.
			EXPECT_TRUE(Overlay->AddToViewport(50));
			return Overlay;
		}
		// A widget of Size at Position on a canvas of its own, registered under Anchor and laid out.
		UBorder* PlaceAnchor(const FName& Anchor, const FVector2D& Position, const FVector2D& Size) const
		{
			UVornicNewPortalMenuHost* Holder = CreateWidget<UVornicNewPortalMenuHost>(World(), UVornicNewPortalMenuHost::StaticClass());
			UCanvasPanel* Canvas = Holder->WidgetTree->ConstructWidget<UCanvasPanel>();
			UBorder* Target = Holder->WidgetTree->ConstructWidget<UBorder>();
			UCanvasPanelSlot* Slot = Canvas->AddChildToCanvas(Target);
			// The border has no content, so its own desired size would be next to nothing; with
			// auto-size off the slot gives it exactly Size.
			Slot->SetAutoSize(false);
			Slot->SetPosition(Position);
			Slot->SetSize(Size);
			Holder->Content = Canvas;
			EXPECT_TRUE(Holder->AddToViewport(10));
			// The tick gives Target its geometry. Without it the widget would not count as on
			// screen, and Start would drop any step that requires this anchor.
			TickSlate();
			FVornicTourAnchors::Register(Anchor, Target);
			return Target;
		}
		static FString Label(const UVornicNewPortalTextButton* Button) { return Button->Label->GetText().ToString(); }
	};
}

TEST_F(Tours, TheStoreWritesOnlyNewMarksComparesIdsWithoutCaseAndDeletesAnEmptyFile)
{
	const FString Path = FVornicTourStore::GetFilePath();
	EXPECT_FALSE(IFileManager::Get().FileExists(*Path)) << "an empty set is no file";
	FVornicTourStore::MarkDone(FVornicTourStore::SceneVR);
	FString Text;
	ASSERT_TRUE(FFileHelper::LoadFileToString(Text, *Path));
	EXPECT_EQ(Text, TEXT("Scene.VR\n"));
	// A second mark, in any letter case, finds the id present and writes nothing.
	IFileManager::Get().Delete(*Path);
	// FName compares without case, so this is the id already in the set. The file was deleted
	// first so that any write would show up as the file coming back.
	FVornicTourStore::MarkDone(FName(TEXT("scene.vr")));
	EXPECT_FALSE(IFileManager::Get().FileExists(*Path));
	EXPECT_TRUE(FVornicTourStore::IsDone(TEXT("SCENE.VR")));
	// Deleting the file while running keeps the tours done until the next start.
	EXPECT_TRUE(FVornicTourStore::IsDone(FVornicTourStore::SceneVR));
	// A new id does write, which also gives ResetAll a file to delete.
	FVornicTourStore::MarkDone(TEXT("Mode.Drawing.Desktop"));
	ASSERT_TRUE(IFileManager::Get().FileExists(*Path));
	FVornicTourStore::ResetAll();
	EXPECT_FALSE(IFileManager::Get().FileExists(*Path));
	EXPECT_FALSE(FVornicTourStore::IsDone(FVornicTourStore::SceneVR));
}

TEST(TourStoreFile, PaddedBlankAndCrlfLinesLoadAsTrimmedIdsOnTheFirstRead)
{
	if (FVornicTourStore::IsLoaded())
	{
		GTEST_SKIP() << "the file is read once per process and was read already";
	}
	VornicSystemTests::PrivateRoot();
	const FString Path = FVornicTourStore::GetFilePath();
	// UTF-8 with padding, blank lines, CRLF ends and a non-ASCII id.
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("  Portal  \r\n\r\n\tScene.AR\r\n   \nPanel.Caf\u00E9\n"), *Path, FFileHelper::EEncodingOptions::ForceUTF8WithoutBOM));
	const TSet<FName>& Done = FVornicTourStore::Load();
	// Five lines go in: Portal, a blank one, Scene.AR, one of spaces only, and the accented id.
	// The two blank ones are dropped and three ids remain.
	EXPECT_EQ(Done.Num(), 3);
	EXPECT_TRUE(FVornicTourStore::IsDone(FVornicTourStore::Portal));
	EXPECT_TRUE(FVornicTourStore::IsDone(FVornicTourStore::SceneAR));
	EXPECT_TRUE(FVornicTourStore::IsDone(TEXT("Panel.Caf\u00E9")));
	FVornicTourStore::ResetAll();
	EXPECT_FALSE(IFileManager::Get().FileExists(*Path));
}

TEST_F(Tours, AOneStepTourShowsOneCardAndGotItFinishesCompleted)
{
	UVornicTourOverlay* Overlay = ShowOverlay();
	UVornicTourRunner* Runner = NewObject<UVornicTourRunner>(World());
	// An array rather than a flag, so that a second call of OnFinished would fail the comparison
	// with {true} below.
	TArray<bool> Finished;
	Runner->OnFinished = [&Finished](bool bDone) { Finished.Add(bDone); };
	FVornicTourStep Only = Step(NAME_None, TEXT("Hello"));
	Only.Icon = TEXT("star");
	Runner->Start(TEXT("Test.One"), {Only}, Overlay, nullptr, 5);
	TickSlate();
	ASSERT_TRUE(Runner->IsRunning());
	EXPECT_TRUE(FVornicTourStore::IsDone(TEXT("Test.One"))) << "marked as soon as the first card shows";
	// With a single step there is nothing to count, skip or go back to, so the dots, both side
	// buttons and the progress text are absent and only the Next button is left, relabelled.
	EXPECT_EQ(Overlay->Dots->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Overlay->SkipButton->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Overlay->BackButton->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Label(Overlay->NextButton), TEXT("Got it"));
	EXPECT_EQ(Overlay->WidgetTree->FindWidget(TEXT("TourProgress")), nullptr);
	// Stands in for a press of the button. Next on the last step ends the tour as completed, hence
	// the single true.
	Overlay->OnNext.Broadcast();
	EXPECT_EQ(Finished, TArray<bool>({true}));
	EXPECT_FALSE(Runner->IsRunning());
	EXPECT_FALSE(Overlay->IsInViewport()) << "the overlay leaves the screen with the tour";
}

TEST_F(Tours, StartDropsStepsWhoseAnchorIsOffScreenAndAnotherStartAbortsSilently)
{
	PlaceAnchor(TEXT("Test.Shown"), FVector2D(100.0, 100.0), FVector2D(80.0, 40.0));
	UVornicTourRunner* Runner = NewObject<UVornicTourRunner>(World());
	int32 Finishes = 0;
	Runner->OnFinished = [&Finishes](bool) { ++Finishes; };
	UVornicTourOverlay* First = ShowOverlay();
	// Step a has no anchor and stays, b requires a missing anchor and is dropped, c names the same
	// missing anchor but does not require it, and d's anchor is on screen. Three steps remain,
	// with c at index 1.
	Runner->Start(TEXT("Test.Filter"),
		{Step(NAME_None, TEXT("a")), Step(TEXT("Test.Missing"), TEXT("b")), Step(TEXT("Test.Missing"), TEXT("c"), false), Step(TEXT("Test.Shown"), TEXT("d"))},
		First, nullptr, 0);
	ASSERT_EQ(Runner->GetSteps().Num(), 3);
	EXPECT_EQ(Runner->GetSteps()[1].Title, TEXT("c"));
	Runner->Back();
	EXPECT_EQ(Runner->GetIndex(), 0) << "Back on the first step does nothing";
	Runner->Next();
	Runner->Next();
	EXPECT_EQ(Runner->GetIndex(), 2);
	Runner->Back();
	EXPECT_EQ(Runner->GetIndex(), 1);

	// A new start aborts the first tour: no callback, no second mark.
	FVornicTourStore::ResetAll();
	// The marks were cleared just before, so a mark written while the first tour is aborted would
	// be seen below.
	UVornicTourOverlay* Second = ShowOverlay();
	Runner->Start(TEXT("Test.Second"), {Step(NAME_None, TEXT("x")), Step(NAME_None, TEXT("y"))}, Second, nullptr, 0);
	EXPECT_EQ(Finishes, 0);
	EXPECT_FALSE(FVornicTourStore::IsDone(TEXT("Test.Filter")));
	EXPECT_FALSE(First->IsInViewport());
	Second->OnSkip.Broadcast();
	EXPECT_EQ(Finishes, 1);

	// Nothing to show, or no overlay: finished at once, not completed, and marked.
	TArray<bool> Results;
	Runner->OnFinished = [&Results](bool bDone) { Results.Add(bDone); };
	// The only step is dropped by the filter, which leaves an empty tour; the call after it has a
	// step but no overlay. Both report false through the callback before Start returns.
	Runner->Start(TEXT("Test.Empty"), {Step(TEXT("Test.Missing"), TEXT("z"))}, ShowOverlay(), nullptr, 0);
	Runner->Start(TEXT("Test.NoOverlay"), {Step(NAME_None, TEXT("z"))}, nullptr, nullptr, 0);
	EXPECT_EQ(Results, TArray<bool>({false, false}));
	EXPECT_TRUE(FVornicTourStore::IsDone(TEXT("Test.Empty")));
	EXPECT_TRUE(FVornicTourStore::IsDone(TEXT("Test.NoOverlay")));
}

TEST_F(Tours, AnEnterActionThatEndsTheTourKeepsItsCapturesUntilItReturns)
{
	// Records the address of every copy of the action's captures that goes away.
	struct FWatch
	{
		TArray<const void*>* Destroyed = nullptr;
		~FWatch() { Destroyed->Add(this); }
	};
	// Every FWatch writes here from its destructor, so this array has to outlive all copies of the
	// action.
	TArray<const void*> Destroyed;
	// Starts as true so that the test also fails if the enter action never runs.
	bool bOwnCapturesGone = true;
	UVornicTourRunner* Runner = NewObject<UVornicTourRunner>(World());
	FVornicTourStep Closing = Step(NAME_None, TEXT("closes"));
	Closing.OnEnter = [Runner, Watch = FWatch{&Destroyed}, &Destroyed, &bOwnCapturesGone]()
	{
		// Watch is captured by value and lies inside the closure, so its address identifies the
		// very copy that is running. Clearing the list next leaves only the copies destroyed
		// during Abort, and this one must not be among them.
		const void* Own = &Watch;
		Destroyed.Reset();
		Runner->Abort();
		bOwnCapturesGone = Destroyed.Contains(Own);
	};
	Runner->Start(TEXT("Test.EnterEnds"), {Closing}, ShowOverlay(), nullptr, 0);
	EXPECT_FALSE(bOwnCapturesGone) << "the running action was freed by the tour it ended";
	EXPECT_FALSE(Runner->IsRunning());
	Closing.OnEnter = nullptr;
}

TEST_F(Tours, DotsShrinkFromElevenStepsAndEveryStepRunsItsEnterAction)
{
	UVornicTourOverlay* Overlay = ShowOverlay();
	UVornicTourRunner* Runner = NewObject<UVornicTourRunner>(World());
	int32 Entered = 0;
	// Ten and eleven lie on either side of the count at which the dots shrink.
	for (const int32 Count : {10, 11})
	{
		TArray<FVornicTourStep> Steps;
		for (int32 Index = 0; Index < Count; ++Index)
		{
			FVornicTourStep S = Step(NAME_None, TEXT("t"));
			S.OnEnter = [&Entered]() { ++Entered; };
			Steps.Add(S);
		}
		// The second Start aborts the ten-step tour, which takes that tour's overlay off the
		// screen, so the eleven-step tour needs one of its own.
		UVornicTourOverlay* Shown = Count == 10 ? Overlay : ShowOverlay();
		Runner->Start(TEXT("Test.Dots"), Steps, Shown, nullptr, 0);
		TickSlate();
		ASSERT_EQ(Shown->Dots->GetChildrenCount(), Count);
		// The current dot is 2.5 times as wide as the others: 15 against 6 for ten steps, 12.5
		// against 5 for eleven. The gap goes from 5 to 4.
		const float D = Count < 11 ? 6.f : 5.f;
		const USizeBox* Current = Cast<USizeBox>(Shown->Dots->GetChildAt(0));
		const USizeBox* Other = Cast<USizeBox>(Shown->Dots->GetChildAt(1));
		ASSERT_TRUE(Current && Other);
		EXPECT_EQ(Current->WidthOverride, D * 2.5f) << Count;
		EXPECT_EQ(Other->WidthOverride, D) << Count;
		EXPECT_EQ(Cast<UHorizontalBoxSlot>(Other->Slot)->Padding.Right, Count < 11 ? 5.f : 4.f) << Count;
		const UTextBlock* Progress = Cast<UTextBlock>(Shown->WidgetTree->FindWidget(TEXT("TourProgress")));
		ASSERT_NE(Progress, nullptr);
		EXPECT_EQ(Progress->GetText().ToString(), FString::Printf(TEXT("1 / %d"), Count));
		// Start entered the first step and this enters the second. The loop runs twice, which
		// makes the four entries checked below.
		Runner->Next();
	}
	EXPECT_EQ(Entered, 4) << "shown steps: two per tour";
	Runner->Abort();
}

TEST_F(Tours, TheCardGoesAboveAnAnchorNearTheBottomAndStaysInsideTheEdges)
{
	// The viewport is 1600 by 1000, so this anchor ends at 980 and leaves only 20 below it, too
	// little for the card. Its centre is at 700 + 100 = 800 across.
	const UBorder* Target = PlaceAnchor(TEXT("Test.Bottom"), FVector2D(700.0, 930.0), FVector2D(200.0, 50.0));
	UVornicTourOverlay* Overlay = ShowOverlay();
	UVornicTourRunner* Runner = NewObject<UVornicTourRunner>(World());
	FVornicTourStep S = Step(TEXT("Test.Bottom"), TEXT("Down here"));
	S.Body = TEXT("A card that does not fit below its anchor.");
	Runner->Start(TEXT("Test.Place"), {S, Step(NAME_None, TEXT("next"))}, Overlay, nullptr, 0);
	for (int32 Frame = 0; Frame < 4; ++Frame)
	{
		TickSlate();
	}
	ASSERT_TRUE(Overlay->HasHole());
	const FVector2D Card = Overlay->GetCardPosition();
	const FVector2D CardSize = Overlay->Card->GetDesiredSize();
	const double AnchorTop = Target->GetCachedGeometry().GetAbsolutePosition().Y;
	// With the anchor's top at 930 the card has to end at 910.5 or higher; the last 0.5 allows for
	// rounding.
	EXPECT_LE(Card.Y + CardSize.Y, AnchorTop - 6.0 - 14.0 + 0.5) << "above the hole with the gap";
	EXPECT_GE(Card.X, 16.0);
	EXPECT_NEAR(Card.X + CardSize.X / 2.0, 800.0, 1.0) << "centred on the anchor";
	EXPECT_EQ(Overlay->Ring->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_EQ(Overlay->CardSize->WidthOverride, 340.f) << "a wide overlay gives the widest card";

	// The next step has no anchor: a centred card over a fully dimmed screen.
	Runner->Next();
	TickSlate();
	TickSlate();
	EXPECT_FALSE(Overlay->HasHole());
	EXPECT_EQ(Overlay->Ring->GetVisibility(), ESlateVisibility::Collapsed);
	// Without a hole the top strip alone covers the whole viewport.
	EXPECT_EQ(Cast<UCanvasPanelSlot>(Overlay->DimTop->Slot)->GetSize(), FVector2D(1600.0, 1000.0));
	Runner->Abort();
}

TEST_F(Tours, AFreshSignedOutPortalStartsItsTourAfterThreeQuietPollsAndAModalResetsTheWait)
{
	UVornicNewPortalController* Portal = Test->GetGameInstance()->GetSubsystem<UVornicNewPortalController>();
	ASSERT_NE(Portal, nullptr);
	UVornicNewPortalTourController* Tour = Cast<UVornicNewPortalTourController>(Portal->TourController);
	ASSERT_NE(Tour, nullptr);
	Portal->ShowPortal();
	TickSlate();
	UVornicNewPortalDesktopRoot* Root = Portal->RootWidget;
	ASSERT_NE(Root, nullptr);

	// One second is too short for three quiet polls, so nothing may start yet.
	TickFor(1.0f);
	EXPECT_FALSE(Tour->GetRunner()->IsRunning());
	Root->ShowInfo(TEXT("Note"), TEXT("Something"), TEXT("OK"), EVornicNewPortalConfirmTone::Primary, nullptr, NAME_None);
	TickSlate();
	// Together with the second before it, this would be more than enough time if polls under an
	// open modal counted.
	TickFor(2.0f);
	EXPECT_FALSE(Tour->GetRunner()->IsRunning()) << "an open modal keeps the portal from being quiet";
	ASSERT_NE(Root->ConfirmModal, nullptr);
	Root->ConfirmModal->Close();
	TickSlate();
	// The count begins again once the modal is closed: 1.0 s is still too short, and the 0.6 s
	// that follow complete the three polls.
	TickFor(1.0f);
	EXPECT_FALSE(Tour->GetRunner()->IsRunning());
	TickFor(0.6f);
	ASSERT_TRUE(Tour->GetRunner()->IsRunning());
	EXPECT_EQ(Tour->GetRunner()->GetTourId(), FVornicTourStore::Portal);
	// Only an upper bound, because Start drops steps whose required anchors are not on screen.
	EXPECT_LE(Tour->GetRunner()->GetSteps().Num(), 13);
	EXPECT_EQ(Tour->GetRunner()->GetSteps()[0].Title, TEXT("Welcome to Vornic VR Viewer"));

	// The replay command forgets every seen tour and aborts the running one.
	IConsoleManager::Get().ProcessUserConsoleInput(TEXT("Vornic.ReplayTour"), *GLog, World());
	EXPECT_FALSE(Tour->GetRunner()->IsRunning());
	EXPECT_FALSE(FVornicTourStore::IsDone(FVornicTourStore::Portal));
	// Much shorter than the first wait: after a replay a single quiet poll is enough, not three.
	TickFor(0.6f);
	EXPECT_TRUE(Tour->GetRunner()->IsRunning()) << "the next quiet poll starts it again";
	// A rebuilt root resumes the tour at the step it was on.
	Tour->GetRunner()->Next();
	Tour->GetRunner()->Next();
	// This local hides the fixture's Step helper for the rest of the test.
	const int32 Step = Tour->GetRunner()->GetIndex();
	// At index 0 a resumed tour could not be told from one started afresh.
	ASSERT_GT(Step, 0);
	Portal->RebuildPortal();
	TickSlate();
	EXPECT_FALSE(Tour->GetRunner()->IsRunning());
	TickFor(0.6f);
	ASSERT_TRUE(Tour->GetRunner()->IsRunning());
	EXPECT_EQ(Tour->GetRunner()->GetIndex(), Step);
	// Root still holds the old root's address; after the rebuild it is only compared, not used.
	EXPECT_NE(Portal->RootWidget, Root);

	Portal->HidePortal();
	EXPECT_FALSE(Portal->IsPortalVisible());
	// Long enough for another poll, so this also shows that polling does not restart the tour
	// while the portal is hidden.
	TickFor(0.6f);
	EXPECT_FALSE(Tour->GetRunner()->IsRunning()) << "a hidden portal ends the tour";
}
