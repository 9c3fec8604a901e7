// A quiz run in a standalone scene: the quiz node's panel placement, the question pages' selection,
// reveal (and its picture) and scene-node answers, the pages, timer and mark of the quiz widget, a
// finished quiz playing its clip and closing, and the learning statements one quiz run sends to a
// real record store.
#include "../EventsSystems/LogicTestWorld.h"
#include "LearningRecordStoreFixture.h"
#include "QuizNoticeListener.h"

#include "Actions/VornicActionSceneStateComponent.h"
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/Image.h"
#include "Components/CheckBox.h"
#include "Components/TextBlock.h"
#include "Components/Overlay.h"
#include "Components/ScaleBox.h"
#include "Components/UniformGridPanel.h"
#include "Components/UniformGridSlot.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetSwitcher.h"
#include "DEZ/Quiz/VornicQuestionList.h"
#include "DEZ/Quiz/VornicQuizNode.h"
#include "DEZ/Quiz/VornicSceneNodeAnswer.h"
#include "DEZ/VornicxAPI.h"
#include "EventsSystems/EventsVariable.h"
#include "GUI/Quiz/VornicQuestionWidget.h"
#include "GUI/Quiz/VornicQuizGUIActor.h"
#include "GUI/Quiz/VornicQuizStartFinishPage.h"
#include "GUI/Quiz/VornicQuizWidget.h"
#include "GUI/Quiz/VornicStarRatingWidget.h"
#include "GUI/Quiz/VornicTextAnswerButton.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Framework/Application/SlateApplication.h"
#include "Managers/VornicCollabSceneSession.h"
#include "MediaPlayer.h"
#include "RendererTestScene.h"
#include "../SceneUI/WidgetPicture.h"
#include "Rest/VornicRestAPI.h"

using namespace VornicLogicTests;

namespace VornicQuizRunTests
{
	using VornicRecordStoreTests::Utf8;

	// The page tests compare button tints with these by exact equality, while the drawn-picture
	// test accepts them within the tolerance of Near, so a changed reveal colour has to be changed
	// here too.
	const FLinearColor Wrong(0.55f, 0.06f, 0.06f, 1.0f);
	const FLinearColor Selected(0.85f, 0.55f, 0.02f, 1.0f);
	const FLinearColor CorrectNotChosen(0.02f, 0.16f, 0.045f, 1.0f);

	// A drawn pixel of this colour (the picture holds linear colours).
	auto Near(const FLinearColor& Want)
	{
		// Want is captured by value because the returned predicate outlives the call that made it.
		// Each of red, green and blue may be off by less than 0.05 and alpha is ignored; for
		// Wrong, red has to lie between 0.50 and 0.60.
		return [Want](const FLinearColor& C) {
			return FMath::Abs(C.R - Want.R) < 0.05f && FMath::Abs(C.G - Want.G) < 0.05f && FMath::Abs(C.B - Want.B) < 0.05f;
		};
	}

	FLinearColor NormalTint(const UButton* Button)
	{
		// Reads the tint of the resting state alone, so hover and pressed looks play no part in
		// the selection checks.
		return Button->WidgetStyle.Normal.TintColor.GetSpecifiedColor();
	}

	FString TextOf(const UTextBlock* Text)
	{
		return Text ? Text->GetText().ToString() : FString(TEXT("<none>"));
	}

	// Fixture for one quiz node and its question list. A test first fills List through AddQuestion
	// and AddText, then calls Load, and only after that uses Page, Click, Start, Next and Back,
	// which all work on the widget that Load finds.
	class FQuizTest : public FLogicTest
	{
	protected:
		void SetUp() override
		{
			FLogicTest::SetUp();
			// The dwell state belongs to the class and not to one actor, so without the reset it
			// would carry over from the test before.
			AVornicQuizGUIActor::ResetDwell();
			// Statements go to a store that refuses connections at once, unless a test starts one.
			FVornicxAPI::Get().InitxAPIData(TEXT("http://127.0.0.1:1/xapi"), TEXT("Basic x"));
			FVornicxAPI::Get().SetMainActivityGUID(TEXT("lesson-1"));
			FVornicxAPI::Get().SetAttemptGUID(TEXT("attempt-1"));
			Quiz = Spawn<AVornicQuizNode>(TEXT("Quiz"));
			// Wider than high, which is what gives the answer buttons two columns; the layout test
			// later changes it to 1 by 1 to get one column.
			Quiz->PanelSize = FVector2f(2.0f, 1.0f);
			// Each object is created inside the one that uses it: the list in the node, a question
			// in the list, an answer in its question.
			List = NewObject<UVornicQuestionList>(Quiz);
			List->Title = TEXT("Valves");
			List->Type = TEXT("Quiz");
			// Only the primary and background colours are set for every test. Unselected buttons
			// are expected in the background colour, and the finished clip is looked for in the
			// primary one.
			List->Style = MakeShared<FQuizStyle>();
			List->Style->PrimaryColor = FLinearColor(0.2f, 0.3f, 0.4f, 1.0f);
			List->Style->BackgroundColor = FLinearColor(0.1f, 0.1f, 0.1f, 1.0f);
			// The node gets the list while it is still empty. It holds the same object, so
			// questions a test adds later are there when Load builds the pages.
			Quiz->QuizData = List;
		}
		void TearDown() override
		{
			// The client is one shared instance, so it is shut down here to keep its ids and store
			// address out of the next test. The clip test has already shut it down by this point,
			// so a second call has to be harmless.
			FVornicxAPI::Get().ShutDownxAPI();
			FLogicTest::TearDown();
		}

		// Adds a question under its id, which is also the map key, so a repeated id would replace
		// the earlier question. Pages come out in the order of these calls: the first question
		// added is Page(0).
		UVornicQuestion* AddQuestion(const TCHAR* Id, const TCHAR* Text, EQuestionType Type = EQuestionType::eMULTI_CHOICE,
			EQuestionGradingMode Mode = EQuestionGradingMode::eSINGLE)
		{
			UVornicQuestion* Question = NewObject<UVornicQuestion>(List);
			Question->ID = Id;
			Question->Text = Text;
			Question->Type = Type;
			Question->GradingMode = Mode;
			List->Questions.Add(Id, Question);
			return Question;
		}

		// Appends an answer, so the n-th call for a question makes the button that Click reaches
		// with index n - 1. Mark is a percentage that counts when the question has bUseMarks set;
		// otherwise a right answer is worth the full point.
		static UVornicTextAnswer* AddText(UVornicQuestion* Question, const TCHAR* Text, bool bCorrect, double Mark = 100.0)
		{
			UVornicTextAnswer* Answer = NewObject<UVornicTextAnswer>(Question);
			Answer->Text = Text;
			Answer->CorrectAnswer = bCorrect;
			Answer->Mark = Mark;
			Question->Options.Add(Answer);
			return Answer;
		}

		// The scene finished loading: the panel's widget builds its pages.
		UVornicQuizWidget* Load()
		{
			Quiz->FinalizeLoad();
			// The lookup tolerates a node without a panel actor; the expectation below then
			// reports the missing widget, and NativeConstruct is skipped.
			Widget = Quiz->QuizGUIActor ? Quiz->QuizGUIActor->GetQuizWidget() : nullptr;
			EXPECT_NE(Widget, nullptr);
			if (Widget)
			{
				// As the first frame that draws the panel does.
				Widget->NativeConstruct();
			}
			return Widget;
		}

		// Gives the page of the question at this position. The start and submit page is held
		// separately in StartPage, so it does not shift the index. An index out of range gives
		// null.
		UVornicQuestionWidget* Page(int32 Index) const
		{
			return Cast<UVornicQuestionWidget>(Widget->AnswersWidgetSwitcher->GetChildAt(Index));
		}

		static void Click(UVornicQuestionWidget* Question, int32 Button)
		{
			// Fires the click event directly, without hit testing or a look at the button's
			// enabled state. A click on a locked page therefore still reaches the page's handler,
			// which has to turn it down itself.
			Question->AnswerButtons[Button]->AnswerButton->OnClicked.Broadcast();
		}

		// The panel as drawn (empty where no EGL device opens), written out for looking at by hand.
		FRenderedImage DrawPanel(const TCHAR* Name) const
		{
			UWidgetComponent* Component = Quiz->QuizGUIActor->QuizWidgetComponent;
			// Both draws pass a delta time of zero, so drawing the panel for a picture does not
			// move time-based animation on.
			Component->DrawWidgetToRenderTarget(0.f);
			Component->DrawWidgetToRenderTarget(0.f);
			FRenderedImage Picture;
			// Pixels are read only when there is both a render target and a renderer. Otherwise
			// the picture stays empty and IsValid tells the caller to skip its pixel checks.
			if (const UTextureRenderTarget2D* Target = Component->GetRenderTarget(); Target && RendererTest::EnsureHeadlessRenderer())
			{
				Picture.Size = FIntPoint(Target->SizeX, Target->SizeY);
				Picture.Pixels = Target->GetPixels();
				RendererTest::Dump(Picture, Name);
			}
			return Picture;
		}

		// How much of a widget's box in the drawn panel passes the test.
		float LitIn(const FRenderedImage& Picture, const UWidget* Part, TFunctionRef<bool(const FLinearColor&)> Test) const
		{
			// Takes the part's corners through absolute space into the panel's local space, which
			// removes the panel's own offset, then scales them to pixels. On a 1000 by 500 panel
			// drawn at the same size, a part from (100, 50) to (300, 100) covers the fractions 0.1
			// to 0.3 across and 0.1 to 0.2 down. The cached geometry comes from drawing, so
			// DrawPanel has to run first.
			const FGeometry& Panel = Widget->GetCachedGeometry();
			const FGeometry& Area = Part->GetCachedGeometry();
			const FVector2D Scale(Picture.Size.X / Panel.GetLocalSize().X, Picture.Size.Y / Panel.GetLocalSize().Y);
			const FVector2D Min = Panel.AbsoluteToLocal(Area.LocalToAbsolute(FVector2D::ZeroVector)) * Scale;
			const FVector2D Max = Panel.AbsoluteToLocal(Area.LocalToAbsolute(Area.GetLocalSize())) * Scale;
			return RendererTest::Fraction(Picture, float(Min.X / Picture.Size.X), float(Min.Y / Picture.Size.Y), float(Max.X / Picture.Size.X),
				float(Max.Y / Picture.Size.Y), Test);
		}

		void Start() { Widget->StartPage->StartBtn->OnClicked.Broadcast(); }
		// This button has two jobs. When answers are to be revealed, the first click on a choice
		// page submits and reveals it and the second one goes on; otherwise one click goes on.
		void Next() { Widget->NextButton->OnClicked.Broadcast(); }
		void Back() { Widget->BackButton->OnClicked.Broadcast(); }

		// Quiz and List are set by SetUp, but Widget stays null until Load, so the helpers that
		// use it must not be called earlier.
		AVornicQuizNode* Quiz = nullptr;
		UVornicQuestionList* List = nullptr;
		UVornicQuizWidget* Widget = nullptr;
	};
}

using namespace VornicQuizRunTests;

// Load is not called here: the panel actor and its widget component already exist once the node
// has been spawned, and placement needs no question pages.
TEST_F(FQuizTest, PanelLiesOnTheNodeAtItsSizeAndFollowsOnlyRealMoves)
{
	ASSERT_NE(Quiz->QuizGUIActor, nullptr);
	UWidgetComponent* Component = Quiz->QuizGUIActor->QuizWidgetComponent;
	ASSERT_NE(Component, nullptr);
	// Begin-play hides the node and its panel until scene logic opens the quiz.
	EXPECT_FALSE(Quiz->IsVisible(false));
	EXPECT_FALSE(Component->IsVisible());
	// The panel's own material replaces the one of its draw mode.
	ASSERT_NE(Quiz->QuizGUIActor->WidgetMaterial, nullptr);
	EXPECT_EQ(Component->GetMaterial(0), Quiz->QuizGUIActor->WidgetMaterial);

	// The longer side is drawn with 1000 pixels and the other in proportion: 2 by 1 gives 1000 by
	// 500, and 1 by 3 gives 333 by 1000 with the fraction cut. A zero extent has no proportion and
	// falls back to a square.
	const struct
	{
		FVector Scale;
		FIntPoint Draw;
	} Cases[] = {
		{FVector(2, 1, 1), FIntPoint(1000, 500)},
		{FVector(1, 3, 1), FIntPoint(333, 1000)},
		{FVector(1, 1, 1), FIntPoint(1000, 1000)},
		{FVector(0, 1, 1), FIntPoint(1000, 1000)},
	};
	// The engine refuses to move a component that is not movable once play has begun, so the scale
	// and location changes below depend on this.
	Quiz->GetRootComponent()->SetMobility(EComponentMobility::Movable);
	for (const auto& Case : Cases)
	{
		Quiz->GetRootComponent()->SetWorldScale3D(Case.Scale);
		// No tick runs inside this loop, so it is the visibility call itself that brings the panel
		// up to date with the new scale.
		Quiz->SetVisibility(true, true);
		const FVector2D Draw = Component->GetDrawSize();
		EXPECT_EQ(FIntPoint(int32(Draw.X), int32(Draw.Y)), Case.Draw) << Case.Scale.X << "x" << Case.Scale.Y;
		// The panel covers the node's X by Y extent and faces along the node's Z axis.
		const FVector World = Component->GetComponentScale();
		// A widget component lies in its own Y and Z plane, so drawn X pairs with scale Y and
		// drawn Y with scale Z. For the 2 by 1 case, 1000 pixels at a scale of 0.002 give the
		// extent of 2.
		EXPECT_NEAR(Draw.X * World.Y, Case.Scale.X, 1e-6);
		EXPECT_NEAR(Draw.Y * World.Z, Case.Scale.Y, 1e-6);
		// With a zero scale the transform has no usable direction, so the facing is checked only
		// for real extents.
		if (Case.Scale.X > 0.0)
		{
			EXPECT_TRUE(Component->GetComponentTransform().GetUnitAxis(EAxis::X).Equals(FVector::UpVector, 1e-6));
		}
	}
	EXPECT_TRUE(Component->IsVisible());

	// A move below 1e-4 is no move; a real one is followed while the node is visible.
	const FTransform Placed = Quiz->LastNodeTransform;
	// The step of 5e-5 is half the limit, so it has to be ignored even though the node is visible
	// and the world ticks.
	Quiz->GetRootComponent()->SetWorldLocation(Placed.GetTranslation() + FVector(5e-5, 0, 0));
	World->Tick();
	EXPECT_FALSE(AVornicQuizNode::TransformsDiffer(Quiz->LastNodeTransform, Placed));
	// The tolerance of zero is needed here: it tells a record left alone from one that took over
	// the small step, which TransformsDiffer would accept in both cases.
	EXPECT_TRUE(Quiz->LastNodeTransform.GetTranslation().Equals(Placed.GetTranslation(), 0.0));
	Quiz->GetRootComponent()->SetWorldLocation(FVector(100, 0, 0));
	World->Tick();
	EXPECT_EQ(Quiz->LastNodeTransform.GetTranslation(), FVector(100, 0, 0));
	EXPECT_NEAR(Component->GetComponentLocation().X, 100.0, 1e-6);
	// Hidden by its own flag it does not follow until its visibility is set again.
	Quiz->SetVisibility(false, true);
	Quiz->GetRootComponent()->SetWorldLocation(FVector(200, 0, 0));
	World->Tick();
	EXPECT_EQ(Quiz->LastNodeTransform.GetTranslation(), FVector(100, 0, 0));
	// Setting the flag to the value it already has still has to catch up with the move, while the
	// panel stays hidden.
	Quiz->SetVisibility(false, true);
	EXPECT_EQ(Quiz->LastNodeTransform.GetTranslation(), FVector(200, 0, 0));
	EXPECT_FALSE(Component->IsVisible());

	// A rotation given as the other quaternion sign is the same rotation.
	const FQuat Turn(FVector::UpVector, 0.5);
	// A quaternion and its negative describe the same rotation, yet their components are far
	// apart: for this angle W is about 0.97 in one and -0.97 in the other. A plain comparison by
	// component would report a move.
	const FTransform A(Turn, FVector::ZeroVector);
	const FTransform B(FQuat(-Turn.X, -Turn.Y, -Turn.Z, -Turn.W), FVector::ZeroVector);
	EXPECT_FALSE(AVornicQuizNode::TransformsDiffer(A, B));

	// ToggleView twice returns to where it was.
	const bool bShown = Quiz->QuizGUIActor->bQuizShown;
	Quiz->QuizGUIActor->ToggleView(nullptr, FVornicEventData());
	EXPECT_NE(Quiz->QuizGUIActor->bQuizShown, bShown);
	Quiz->QuizGUIActor->ToggleView(nullptr, FVornicEventData());
	EXPECT_EQ(Quiz->QuizGUIActor->bQuizShown, bShown);
}

// The first quiz runs in a world without a room; the second has the same questions but an active
// collaboration session, so activating it must do nothing.
TEST_F(FQuizTest, QuizzesRunOnlyWhereEvaluationIsEnabled)
{
	AddQuestion(TEXT("Q1"), TEXT("One"));
	Load();
	Quiz->ActivateQuiz();
	EXPECT_TRUE(Quiz->IsVisible(false));
	EXPECT_TRUE(Quiz->QuizGUIActor->bQuizShown);
	EXPECT_TRUE(Quiz->QuizGUIActor->QuizWidgetComponent->IsVisible());

	AVornicQuizNode* InRoom = Spawn<AVornicQuizNode>(TEXT("InRoom"));
	// The session hangs on the world's game state, not on one node, so it is created only after
	// the first quiz has been checked.
	UVornicCollabSceneSession* Room = NewObject<UVornicCollabSceneSession>(World->GameState);
	Room->bActive = true;
	InRoom->QuizData = List;
	InRoom->FinalizeLoad();
	InRoom->ActivateQuiz();
	EXPECT_FALSE(InRoom->IsVisible(false));
	EXPECT_FALSE(InRoom->IsQuizActivated());
	// A visible node in a room still keeps its panel hidden.
	InRoom->SetVisibility(true, true);
	EXPECT_FALSE(InRoom->QuizGUIActor->QuizWidgetComponent->IsVisible());
	// Ids are looked up without regard to case, so "q1" finds "Q1", and an unknown id gives null.
	EXPECT_EQ(InRoom->GetQuestion(TEXT("q1")), List->Questions[TEXT("Q1")]);
	EXPECT_EQ(InRoom->GetQuestion(TEXT("q2")), nullptr);
}

TEST_F(FQuizTest, TextAnswersLayOutAndSelectByGradingMode)
{
	UVornicQuestion* Six = AddQuestion(TEXT("six"), TEXT("Six"));
	for (const TCHAR* Text : {TEXT("1"), TEXT("2"), TEXT("3"), TEXT("4"), TEXT("5"), TEXT("6")})
	{
		AddText(Six, Text, false);
	}
	UVornicQuestion* All = AddQuestion(TEXT("all"), TEXT("All"), EQuestionType::eMULTI_CHOICE, EQuestionGradingMode::eALL);
	UVornicTextAnswer* A = AddText(All, TEXT("A"), true);
	UVornicTextAnswer* B = AddText(All, TEXT("B"), true);
	// With eANY one of possibly several right answers is enough, so its page keeps a single
	// selection, whereas the eALL question above gathers them.
	UVornicQuestion* One = AddQuestion(TEXT("one"), TEXT("One"), EQuestionType::eMULTI_CHOICE, EQuestionGradingMode::eANY);
	AddText(One, TEXT("X"), true);
	UVornicTextAnswer* Y = AddText(One, TEXT("Y"), false);
	UVornicQuestion* Stars = AddQuestion(TEXT("stars"), TEXT("Stars"), EQuestionType::eSTAR_RATING);
	Stars->NumberOfStars = 5;
	// The star count is left at its default here, and the row is expected to be built with no
	// stars at all.
	UVornicQuestion* NoStars = AddQuestion(TEXT("none"), TEXT("None"), EQuestionType::eSTAR_RATING);
	// The page numbers used below follow the order of adding: 0 six, 1 all, 2 one, 3 stars, 4
	// none. The quiz is not started, since the pages already take clicks once they are built.
	Load();

	// A wide panel: two columns in reading order.
	UVornicQuestionWidget* SixPage = Page(0);
	ASSERT_EQ(SixPage->AnswerButtons.Num(), 6);
	for (int32 Index = 0; Index < 6; ++Index)
	{
		const UUniformGridSlot* Cell = Cast<UUniformGridSlot>(SixPage->AnswerButtons[Index]->Slot);
		ASSERT_NE(Cell, nullptr);
		// Reading order fills a row before starting the next, so index 3, the fourth answer, lands
		// in row 1 and column 1.
		EXPECT_EQ(Cell->Row, Index / 2) << Index;
		EXPECT_EQ(Cell->Column, Index % 2) << Index;
	}
	EXPECT_EQ(TextOf(SixPage->QuestionID), TEXT("six. "));

	// All: a second click unselects; A, B, A leaves B.
	UVornicQuestionWidget* AllPage = Page(1);
	Click(AllPage, 0);
	Click(AllPage, 1);
	// The list is wrapped in parentheses because the macro would otherwise take the comma between
	// A and B as the start of another argument.
	EXPECT_EQ(All->SelectedAnswers, (TArray<UVornicAnswer*>{A, B}));
	EXPECT_EQ(All->GetScore(), 1.0);
	Click(AllPage, 0);
	EXPECT_EQ(All->SelectedAnswers, TArray<UVornicAnswer*>{B});
	// SelectedAnswer has to name the answer that is still chosen, not A, which was clicked last
	// but only to unselect it.
	EXPECT_EQ(AllPage->SelectedAnswer, B);
	EXPECT_EQ(NormalTint(AllPage->AnswerButtons[0]->AnswerButton), List->Style->BackgroundColor);
	EXPECT_EQ(NormalTint(AllPage->AnswerButtons[1]->AnswerButton), Selected);

	// One answer: the second click moves the selection.
	UVornicQuestionWidget* OnePage = Page(2);
	Click(OnePage, 0);
	Click(OnePage, 1);
	EXPECT_EQ(One->SelectedAnswers, TArray<UVornicAnswer*>{Y});
	EXPECT_EQ(NormalTint(OnePage->AnswerButtons[0]->AnswerButton), List->Style->BackgroundColor);
	EXPECT_EQ(NormalTint(OnePage->AnswerButtons[1]->AnswerButton), Selected);

	// Stars: the third gives 3 and lights 1 to 3; then the first gives 1 and lights only it.
	UVornicStarRatingWidget* Row = nullptr;
	for (UWidget* Child : Page(3)->AnswersContainer->GetAllChildren())
	{
		// Keeps the first child that is a star row; the cast gives null for other kinds of child,
		// so the row's position in the container does not matter.
		Row = Row ? Row : Cast<UVornicStarRatingWidget>(Child);
	}
	ASSERT_NE(Row, nullptr);
	ASSERT_EQ(Row->Stars.Num(), 5);
	Row->Stars[2]->StarCheckBox->OnCheckStateChanged.Broadcast(true);
	EXPECT_EQ(Row->Data->Rate, 3);
	EXPECT_EQ(Stars->SelectedAnswers, TArray<UVornicAnswer*>{Row->Data});
	// The first star is already lit by the rating of 3, so a click on it unchecks its box and
	// sends false. The rating has to come from the star's position and not from the checked state,
	// and the box has to be lit again.
	Row->Stars[0]->StarCheckBox->OnCheckStateChanged.Broadcast(false);
	EXPECT_EQ(Row->Data->Rate, 1);
	for (int32 Index = 0; Index < 5; ++Index)
	{
		EXPECT_EQ(Row->Stars[Index]->StarCheckBox->IsChecked(), Index == 0) << Index;
	}
	// A rating has no right answer, so it earns no points whatever star is chosen.
	EXPECT_EQ(Stars->GetScore(), 0.0);
	EXPECT_TRUE(NoStars->SelectedAnswers.IsEmpty());
	UVornicStarRatingWidget* Empty = Cast<UVornicStarRatingWidget>(Page(4)->AnswersContainer->GetChildAt(0));
	ASSERT_NE(Empty, nullptr);
	EXPECT_TRUE(Empty->Stars.IsEmpty());

	// A tall panel: one column.
	Quiz->PanelSize = FVector2f(1.0f, 1.0f);
	ASSERT_NE(Widget->QuestionWidgetClass, nullptr);
	// The columns are chosen while a page receives its data, so a new page is made after the size
	// change instead of looking at those already built. Equal sides already count as tall.
	UVornicQuestionWidget* Tall = CreateWidget<UVornicQuestionWidget>(Widget, Widget->QuestionWidgetClass);
	Tall->SetData(Six, List->Style, Widget);
	ASSERT_EQ(Tall->AnswerButtons.Num(), 6);
	for (int32 Index = 0; Index < 6; ++Index)
	{
		const UUniformGridSlot* Cell = Cast<UUniformGridSlot>(Tall->AnswerButtons[Index]->Slot);
		ASSERT_NE(Cell, nullptr);
		EXPECT_EQ(Cell->Row, Index);
		EXPECT_EQ(Cell->Column, 0);
	}
}

// With bShowCorrectAnswers set, a choice page needs two Next clicks: the first reveals the answers
// and stays on page 0, the second moves to page 1. The label changes from Submit to Next in
// between.
TEST_F(FQuizTest, RevealShowsMarksAndLocksTheChoice)
{
	List->bShowCorrectAnswers = true;
	UVornicQuestion* Marks = AddQuestion(TEXT("Q1"), TEXT("Marks"), EQuestionType::eMULTI_CHOICE, EQuestionGradingMode::eANY);
	Marks->bUseMarks = true;
	AddText(Marks, TEXT("Most"), true, 75.0);
	AddText(Marks, TEXT("All"), true);
	UVornicTextAnswer* Bad = AddText(Marks, TEXT("None"), false);
	UVornicQuestion* Stars = AddQuestion(TEXT("Q2"), TEXT("Stars"), EQuestionType::eSTAR_RATING);
	Stars->NumberOfStars = 3;
	Load();
	Start();
	UVornicQuestionWidget* First = Page(0);
	Click(First, 2);
	EXPECT_EQ(TextOf(Widget->NextBtnText), TEXT("Submit"));
	Next();
	EXPECT_TRUE(First->bRevealed);
	EXPECT_EQ(Widget->AnswersWidgetSwitcher->GetActiveWidgetIndex(), 0);
	EXPECT_EQ(TextOf(Widget->NextBtnText), TEXT("Next"));
	EXPECT_EQ(TextOf(First->AnswerButtons[0]->MarkText), TEXT("75%"));
	EXPECT_EQ(TextOf(First->AnswerButtons[1]->MarkText), TEXT("100%"));
	// The wrong answer gets no mark widget at all, not an empty one, hence the comparison with
	// null.
	EXPECT_EQ(First->AnswerButtons[2]->MarkText, nullptr);
	EXPECT_EQ(NormalTint(First->AnswerButtons[2]->AnswerButton), Wrong);
	// Locked: a click changes nothing.
	Click(First, 0);
	EXPECT_EQ(Marks->SelectedAnswers, TArray<UVornicAnswer*>{Bad});
	// A rating page is never revealed.
	Next();
	EXPECT_EQ(Widget->AnswersWidgetSwitcher->GetActiveWidgetIndex(), 1);
	// The label goes straight to Next because there is no reveal to submit for on a rating page.
	EXPECT_EQ(TextOf(Widget->NextBtnText), TEXT("Next"));
	EXPECT_EQ(Widget->BackButton->GetVisibility(), ESlateVisibility::Visible);
	Back();
	EXPECT_EQ(Widget->BackButton->GetVisibility(), ESlateVisibility::Collapsed);
}

// The revealed page as drawn: a correct answer not chosen in dark green, the wrong choice in red, and
// the marks in the warning colour (VORNIC_RENDER_TEST_OUTPUT keeps the picture).
TEST_F(FQuizTest, ARevealedPageIsDrawnInTheRevealColours)
{
	// The scope is a named object so that it lasts until the end of the test; as a temporary it
	// would end before anything is drawn.
	const VornicWidgetPicture::FSlateScope Slate;
	// The renderer is up before the panel makes its render target.
	const bool bPictures = RendererTest::EnsureHeadlessRenderer();
	List->bShowCorrectAnswers = true;
	UVornicQuestion* Marks = AddQuestion(TEXT("Q1"), TEXT("Which valves close the line?"), EQuestionType::eMULTI_CHOICE, EQuestionGradingMode::eANY);
	Marks->bUseMarks = true;
	AddText(Marks, TEXT("The left one"), true, 75.0);
	AddText(Marks, TEXT("The right one"), true);
	AddText(Marks, TEXT("Neither"), false);
	Load();
	// Begin-play left the panel hidden, so it has to be shown before it can be drawn.
	Quiz->QuizGUIActor->ShowQuiz(true);
	Start();
	UVornicQuestionWidget* First = Page(0);
	Click(First, 2);
	Next();
	EXPECT_TRUE(First->bRevealed);
	const FRenderedImage Picture = DrawPanel(TEXT("quiz_revealed_page"));
	// There must be a picture exactly when the renderer came up. Without a device the test still
	// checks the reveal itself and leaves out only the pixels.
	EXPECT_EQ(Picture.IsValid(), bPictures);
	// The count and the mark are tested again here because a failed EXPECT does not end a test,
	// and the lines below would index or dereference what is missing.
	if (Picture.IsValid() && First->AnswerButtons.Num() == 3 && First->AnswerButtons[0]->MarkText)
	{
		// A share of 0.3 leaves room in the button's box for the label, the mark and the edges,
		// which have other colours.
		EXPECT_GT(LitIn(Picture, First->AnswerButtons[0]->AnswerButton, Near(CorrectNotChosen)), 0.3f);
		EXPECT_GT(LitIn(Picture, First->AnswerButtons[2]->AnswerButton, Near(Wrong)), 0.3f);
		// The glyphs of a mark are thin; the wrong answer shows none.
		const FLinearColor Warning(FColor(243, 194, 78, 255));
		// Making a linear colour from an FColor converts it from sRGB, which puts Warning in the
		// same linear space as the pixels that Near compares.
		EXPECT_GT(LitIn(Picture, First->AnswerButtons[0]->MarkText, Near(Warning)), 0.005f);
		EXPECT_LT(LitIn(Picture, First->AnswerButtons[2]->AnswerButton, Near(Warning)), 0.001f);
	}
}

// While its page is shown, a question puts a click component of its own on each answer node, and
// it takes it off again when the page is left. One node has an action on that channel already and
// the other has none, so both ways of restoring are covered.
TEST_F(FQuizTest, SceneNodeAnswersAreClickableOnlyWhileTheirPageIsShown)
{
	AVornicTransformNode* Right = Spawn<AVornicTransformNode>(TEXT("Right"));
	AVornicTransformNode* Other = Spawn<AVornicTransformNode>(TEXT("Other"));
	UVornicActionSceneStateComponent* Own = NewObject<UVornicActionSceneStateComponent>(Right);
	Own->SetChannel(TriggerChannel::Channel1);
	// Gives Right an action on the very channel the quiz uses for its clicks, so that the page has
	// something to set aside and bring back.
	Right->SetInteractionComponent(Own, TriggerChannel::Channel1);
	UVornicQuestion* Pick = AddQuestion(TEXT("Q1"), TEXT("Pick"), EQuestionType::eSCENE_NODE_MULTI_CHOICE);
	UVornicSceneNodeAnswer* RightAnswer = NewObject<UVornicSceneNodeAnswer>(Pick);
	RightAnswer->NodeID = Right->GetEntityGuid();
	RightAnswer->CorrectAnswer = true;
	UVornicSceneNodeAnswer* OtherAnswer = NewObject<UVornicSceneNodeAnswer>(Pick);
	OtherAnswer->NodeID = Other->GetEntityGuid();
	Pick->Options = {RightAnswer, OtherAnswer};
	AddQuestion(TEXT("Q2"), TEXT("Then"));
	Load();

	FInteractionPropagationParamaters Params;
	// The end of an interaction is what counts as a click on a node, so sending it directly stands
	// for a user's pick.
	Other->PropagateEndInteraction(Params, TriggerChannel::Channel1);
	EXPECT_TRUE(Pick->SelectedAnswers.IsEmpty()) << "no click binding before the page is shown";

	Start();
	UVornicActionComponent* Fake = Right->GetInteractionComponent(TriggerChannel::Channel1);
	EXPECT_NE(Fake, Own);
	// The node's own component is only set aside while the page is shown; if it were destroyed
	// there would be nothing to put back.
	EXPECT_TRUE(IsValid(Own) && !Own->IsBeingDestroyed());
	Other->PropagateEndInteraction(Params, TriggerChannel::Channel1);
	EXPECT_EQ(Pick->SelectedAnswers, TArray<UVornicAnswer*>{OtherAnswer});
	Right->PropagateEndInteraction(Params, TriggerChannel::Channel1);
	// The question grades a single answer, so the pick of Right replaces Other instead of joining
	// it.
	EXPECT_EQ(Pick->SelectedAnswers, TArray<UVornicAnswer*>{RightAnswer});
	EXPECT_EQ(Pick->GetScore(), 1.0);

	Next();
	// The node's own action is back, intact; the other node has none.
	EXPECT_EQ(Right->GetInteractionComponent(TriggerChannel::Channel1), Own);
	EXPECT_TRUE(IsValid(Own) && !Own->IsBeingDestroyed());
	// Nothing was on the channel before the quiz, so null has to come back; a click component left
	// behind would still change the answer from another page.
	EXPECT_EQ(Other->GetInteractionComponent(TriggerChannel::Channel1), nullptr);
	Other->PropagateEndInteraction(Params, TriggerChannel::Channel1);
	EXPECT_EQ(Pick->SelectedAnswers, TArray<UVornicAnswer*>{RightAnswer});
}

// Follows the highlight of the answer nodes through four moments: before the page is shown, when a
// node is picked, after the reveal, and on leaving and returning to the page. An attached node of
// the second question has to glow with its own page only.
TEST_F(FQuizTest, AnswerNodesGlowWithTheirPageAndTheRevealShowsTheirStates)
{
	List->bShowCorrectAnswers = true;
	AVornicTransformNode* Right = Spawn<AVornicTransformNode>(TEXT("Right"));
	AVornicTransformNode* Chosen = Spawn<AVornicTransformNode>(TEXT("Chosen"));
	AVornicTransformNode* Left = Spawn<AVornicTransformNode>(TEXT("Left"));
	AVornicTransformNode* Lamp = Spawn<AVornicTransformNode>(TEXT("Lamp"));
	UVornicQuestion* Pick = AddQuestion(TEXT("Q1"), TEXT("Pick"), EQuestionType::eSCENE_NODE_MULTI_CHOICE);
	Pick->bGlow = true;
	// The three nodes cover three outcomes of the reveal: Right is correct and never picked,
	// Chosen is wrong and picked, and Left is wrong and not picked.
	for (AVornicTransformNode* Node : {Right, Chosen, Left})
	{
		UVornicSceneNodeAnswer* Answer = NewObject<UVornicSceneNodeAnswer>(Pick);
		Answer->NodeID = Node->GetEntityGuid();
		Answer->CorrectAnswer = Node == Right;
		Pick->Options.Add(Answer);
	}
	UVornicQuestion* Look = AddQuestion(TEXT("Q2"), TEXT("Look"));
	Look->bGlow = true;
	// The lamp is attached to the second question without being an answer, so it may glow but is
	// never given an answer look.
	Look->AttachedNodes = {Lamp->GetEntityGuid()};
	AddText(Look, TEXT("Yes"), true);
	Load();
	EXPECT_FALSE(Right->GetGlowing()) << "nothing glows before its page is shown";

	// The page's answer nodes glow; a picked one shows the answer look of its state.
	Start();
	for (AVornicTransformNode* Node : {Right, Chosen, Left})
	{
		EXPECT_TRUE(Node->GetGlowing()) << TCHAR_TO_UTF8(*Node->GetName());
		EXPECT_EQ(Node->GetNodeHighlight(), VornicNodeHighlight::Glow) << TCHAR_TO_UTF8(*Node->GetName());
	}
	EXPECT_FALSE(Lamp->GetGlowing());
	FInteractionPropagationParamaters Params;
	Chosen->PropagateEndInteraction(Params, TriggerChannel::Channel1);
	// A picked node has state 0 until the reveal, so the choice is visible without saying whether
	// it was right.
	EXPECT_EQ(Chosen->GetNodeHighlight(), VornicNodeHighlight::AnswerBase);

	// Revealed: right and not picked state 1, picked and wrong state 3, the rest unmarked.
	Next();
	ASSERT_TRUE(Page(0)->bRevealed);
	EXPECT_EQ(Right->GetNodeHighlight(), VornicNodeHighlight::AnswerBase + 1);
	EXPECT_EQ(Chosen->GetNodeHighlight(), VornicNodeHighlight::AnswerBase + 3);
	EXPECT_EQ(Left->GetNodeHighlight(), VornicNodeHighlight::Glow);
	Left->PropagateEndInteraction(Params, TriggerChannel::Channel1);
	EXPECT_EQ(Pick->SelectedAnswers.Num(), 1) << "locked after the reveal";

	// The next page: the answer nodes lose their marks and glow, the attached lamp glows.
	Next();
	EXPECT_EQ(Widget->AnswersWidgetSwitcher->GetActiveWidgetIndex(), 1);
	for (AVornicTransformNode* Node : {Right, Chosen, Left})
	{
		EXPECT_FALSE(Node->GetGlowing()) << TCHAR_TO_UTF8(*Node->GetName());
		EXPECT_FALSE(VornicNodeHighlight::IsAnswer(Node->GetNodeHighlight())) << TCHAR_TO_UTF8(*Node->GetName());
	}
	EXPECT_TRUE(Lamp->GetGlowing());
	EXPECT_EQ(Lamp->GetNodeHighlight(), VornicNodeHighlight::Glow);

	// Back on the revealed page its marks come back.
	Back();
	// The page stays revealed after it has been left, so returning restores the marks from the
	// kept selection and not a plain glow.
	EXPECT_FALSE(Lamp->GetGlowing());
	EXPECT_EQ(Right->GetNodeHighlight(), VornicNodeHighlight::AnswerBase + 1);
	EXPECT_EQ(Chosen->GetNodeHighlight(), VornicNodeHighlight::AnswerBase + 3);
}

// Three questions give 1, 0.5 and 0 points. The mark is therefore 1.5 of 3, or 50 percent, both in
// the variable while answering and at the end when the time runs out with nothing submitted by
// hand.
TEST_F(FQuizTest, PagesTimerAndMark)
{
	List->timeLimit = 75.0;
	List->bShowFinalMark = true;
	UEventsVariable* MarkVariable = NewObject<UEventsVariable>(Events);
	MarkVariable->Name = TEXT("mark");
	MarkVariable->VariableType = EVariableType::NUMBER;
	MarkVariable->VariableGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
	MarkVariable->ParseFromString(TEXT("0"));
	Events->AddVariable(MarkVariable);
	// The quiz refers to its mark variable by GUID, so the GUID has to be generated before this
	// line, and the variable has to be registered with the events for the quiz to reach it.
	List->MarkVariable = MarkVariable->VariableGUID;
	UVornicQuestion* Full = AddQuestion(TEXT("Q1"), TEXT("Full"));
	AddText(Full, TEXT("Yes"), true);
	UVornicQuestion* Half = AddQuestion(TEXT("Q2"), TEXT("Half"), EQuestionType::eMULTI_CHOICE, EQuestionGradingMode::eANY);
	Half->bUseMarks = true;
	AddText(Half, TEXT("Yes"), true, 50.0);
	UVornicQuestion* Nothing = AddQuestion(TEXT("Q3"), TEXT("Nothing"));
	AddText(Nothing, TEXT("Yes"), true);
	// Dynamic delegates can bind only to functions of a UObject, so the notices are collected by a
	// listener object and not by lambdas.
	UQuizNoticeListener* Listener = NewObject<UQuizNoticeListener>(Quiz);
	Quiz->OnQuizSubmitted.AddDynamic(Listener, &UQuizNoticeListener::OnSubmitted);
	Quiz->OnQuizPreQuestion.AddDynamic(Listener, &UQuizNoticeListener::OnPre);
	Quiz->OnQuizPostQuestion.AddDynamic(Listener, &UQuizNoticeListener::OnPost);
	// These are references into the listener, so the checks further down see its current count and
	// notices and not the values from before the run.
	const int32& Submitted = Listener->Submitted;
	const TArray<FString>& Notices = Listener->Notices;
	Load();
	EXPECT_EQ(Widget->StartPage->StartParent->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_EQ(Widget->StartPage->SubmitParent->GetVisibility(), ESlateVisibility::Collapsed);
	// The frame takes the style: the background's colour with the quiz's own opacity.
	const FLinearColor Background = List->Style->BackgroundColor;
	// The alpha comes from BackgroundAlpha, not from the colour's own fourth component, which the
	// fixture sets to 1.
	EXPECT_EQ(Widget->BGBorder->BrushColor, FLinearColor(Background.R, Background.G, Background.B, float(List->Style->BackgroundAlpha)));
	EXPECT_EQ(Widget->QuizTitle->GetText().ToString(), TEXT("Valves"));

	Start();
	Click(Page(0), 0);
	Next();
	Click(Page(1), 0);
	// The variable is already up to date after the click, before the page is left: (1 + 0.5 + 0) /
	// 3 gives 50 percent, with the unanswered third question counted as zero.
	EXPECT_EQ(MarkVariable->GetNumberValue(), 50.0);
	// The first of these two clicks goes from Q2 to Q3 and the second from Q3 to the submit page,
	// so a question may be left without an answer.
	Next();
	Next();
	// The submit page; Back there returns to the last question with its notice again.
	EXPECT_EQ(Widget->StartPage->SubmitParent->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_EQ(Widget->StartPage->BackParent->GetVisibility(), ESlateVisibility::Visible);
	Widget->StartPage->BackButton->OnClicked.Broadcast();
	EXPECT_EQ(Notices, (TArray<FString>{TEXT("pre Q1"), TEXT("post Q1"), TEXT("pre Q2"), TEXT("post Q2"), TEXT("pre Q3"), TEXT("post Q3"), TEXT("pre Q3")}));

	// The countdown: 1:14 one second in, 1:5 at 65 seconds left, red from 0:9, the end one second
	// after 0:0.
	World->Tick(1.0f);
	EXPECT_EQ(TextOf(Widget->TimerText), TEXT("1:14"));
	// Nine more ticks make ten in all, which leaves 75 - 10 = 65 seconds. The seconds are written
	// without a leading zero, so the text is 1:5.
	for (int32 Second = 2; Second <= 10; ++Second)
	{
		World->Tick(1.0f);
	}
	EXPECT_EQ(TextOf(Widget->TimerText), TEXT("1:5"));
	EXPECT_NE(Widget->TimerText->ColorAndOpacity.GetSpecifiedColor(), FLinearColor(1, 0, 0, 1));
	// The world advances by exactly one second a step, so the countdown shows each value in turn
	// and the loop meets 0:9.
	while (TextOf(Widget->TimerText) != TEXT("0:9"))
	{
		World->Tick(1.0f);
	}
	EXPECT_EQ(Widget->TimerText->ColorAndOpacity.GetSpecifiedColor(), FLinearColor(1, 0, 0, 1));
	while (TextOf(Widget->TimerText) != TEXT("0:0"))
	{
		World->Tick(1.0f);
	}
	// Reaching 0:0 does not yet end the quiz although all 75 seconds have passed; the next tick
	// does, so the last value stays on screen for its second.
	EXPECT_FALSE(Widget->bQuizFinished);
	EXPECT_EQ(Widget->QuizElapsedSeconds, 75);
	World->Tick(1.0f);
	EXPECT_TRUE(Widget->bQuizFinished);
	EXPECT_EQ(Submitted, 1);
	EXPECT_EQ(Quiz->FinalMark, 50.0);
	EXPECT_EQ(TextOf(Widget->StartPage->QuizMark), TEXT("Your Mark: 50.00%"));
	EXPECT_EQ(Widget->StartPage->AnimationParent->GetVisibility(), ESlateVisibility::Visible);
	// The timers stopped; a second submit changes nothing.
	const int32 Elapsed = Widget->QuizElapsedSeconds;
	World->Tick(1.0f);
	EXPECT_EQ(Widget->QuizElapsedSeconds, Elapsed);
	Widget->StartPage->Show(false, false, true);
	EXPECT_EQ(Submitted, 1);
}

// Draws the panel at each stage, because whether a part is really shown is judged from the
// geometry of its last drawing. The clip runs on the world's ticks, so the test moves time in
// small frames until the clip opens and again until it ends.
TEST_F(FQuizTest, AFinishedQuizPlaysItsClipAndClosesItsPanel)
{
	// Slate is created here only if nobody has done so, and the same flag decides at the end
	// whether to shut it down, so an application that others own is left running.
	const bool bOwnSlate = !FSlateApplication::IsInitialized();
	if (bOwnSlate)
	{
		FSlateApplication::Create();
	}
	const bool bPictures = RendererTest::EnsureHeadlessRenderer();
	List->bShowFinalMark = true;
	List->Style->SecondaryColor = FLinearColor(0.95f, 0.95f, 0.95f, 1.0f);
	List->Style->BorderColor = FLinearColor(0.3f, 0.6f, 0.9f, 1.0f);
	List->Style->BackgroundAlpha = 0.92;
	// The image is twice as wide as high, which is the ratio of 2 checked on the question page.
	List->Image = UTexture2D::CreateTransient(200, 100, PF_B8G8R8A8);
	UVornicQuestion* Only = AddQuestion(TEXT("Q1"), TEXT("Open the valve?"));
	AddText(Only, TEXT("Yes"), true);
	AddText(Only, TEXT("No"), false);
	Load();
	UVornicQuizStartFinishPage* Finish = Widget->StartPage;
	ASSERT_NE(Finish->SubmitPlayer, nullptr) << "the clip's player is an asset of the viewer";
	ASSERT_NE(Finish->SubmitFailedSource, nullptr);
	ASSERT_NE(Finish->SubmitSuccessSource, nullptr);
	UWidgetComponent* Component = Quiz->QuizGUIActor->QuizWidgetComponent;
	Quiz->QuizGUIActor->ShowQuiz(true);
	const auto Draw = [this](const TCHAR* Name) { return DrawPanel(Name); };
	// A widget's own visibility says nothing about a collapsed parent, so it also needs a width
	// above 1 from the last layout. Draw has to come before each use, or the geometry is out of
	// date.
	const auto Shown = [](const UWidget* Part) { return Part->IsVisible() && Part->GetCachedGeometry().GetLocalSize().X > 1.0; };
	Start();
	// The question page keeps the quiz picture in its proportions.
	Draw(TEXT("quiz_question_page"));
	const FVector2D Picture = Widget->Image->GetCachedGeometry().GetLocalSize();
	ASSERT_GT(Picture.Y, 10.0);
	EXPECT_NEAR(Picture.X / Picture.Y, 2.0, 0.05);
	Click(Page(0), 0);
	Next();
	Draw(TEXT("quiz_submit_page"));
	EXPECT_TRUE(Shown(Finish->SubmitParent));
	EXPECT_TRUE(Shown(Finish->BackParent));

	// Submit: the learning record client is not initialised here, so the failure clip plays; once
	// it opens only the clip and the mark are left on the page, and Back is gone.
	FVornicxAPI::Get().ShutDownxAPI();
	Finish->SubmitBtn->OnClicked.Broadcast();
	ASSERT_TRUE(Widget->bQuizFinished);
	// Gives the player up to 30 frames, one second, to open the clip and stops as soon as it
	// plays; the assertion after the loop tells the two ends apart.
	for (int32 Frame = 0; Frame < 30 && !Finish->SubmitPlayer->IsPlaying(); ++Frame)
	{
		World->TickFor(1.f / 30.f);
	}
	ASSERT_TRUE(Finish->SubmitPlayer->IsPlaying());
	EXPECT_TRUE(Finish->SubmitPlayer->GetUrl().EndsWith(TEXT("SubmitFailed.mp4"))) << TCHAR_TO_UTF8(*Finish->SubmitPlayer->GetUrl());
	// Half a second of small steps lets the clip run on before the picture is taken, so a frame
	// with content is looked at.
	World->TickFor(0.5f, 1.f / 30.f);
	const FRenderedImage Clip = Draw(TEXT("quiz_finished_clip"));
	EXPECT_FALSE(Shown(Finish->SubmitParent));
	EXPECT_FALSE(Shown(Finish->BackParent));
	EXPECT_TRUE(Shown(Finish->AnimationParent));
	// Only the beginning is compared, so the page is free to show more text after the mark.
	EXPECT_TRUE(Finish->QuizMark->GetText().ToString().StartsWith(TEXT("Your Mark: 100.00%")));
	if (bPictures && Clip.IsValid())
	{
		// The cross is lit in the clip's box, in the quiz's primary colour.
		const FLinearColor Primary = List->Style->PrimaryColor;
		// The primary colour is (0.2, 0.3, 0.4), so with the factor 0.92 a matching pixel has red
		// between about 0.06 and 0.30 and blue between about 0.25 and 0.49. The background's blue
		// of 0.1 is outside that range, so an empty box does not pass as a clip.
		const float Lit = LitIn(Clip, Finish->SubmitQuizAnimation, [&Primary](const FLinearColor& C) {
			return FMath::Abs(C.R - Primary.R * 0.92f) < 0.12f && FMath::Abs(C.B - Primary.B * 0.92f) < 0.12f && C.B > 0.2f;
		});
		EXPECT_GT(Lit, 0.05f) << "the clip is drawn";
	}
	// Back on the page does not re-enter the finished quiz.
	Finish->BackButton->OnClicked.Broadcast();
	EXPECT_NE(Widget->QuizOverlay->GetVisibility(), ESlateVisibility::Visible);

	// The clip's end closes the panel and hides the quiz node.
	for (int32 Frame = 0; Frame < 90 && Component->IsVisible(); ++Frame)
	{
		// Allows at most 90 frames, three seconds, for the rest of the clip and leaves the loop
		// once the panel is hidden.
		World->TickFor(1.f / 30.f);
	}
	EXPECT_FALSE(Component->IsVisible());
	EXPECT_FALSE(Quiz->QuizGUIActor->bQuizShown);
	// The node counts as hidden either by its actor flag or through its root component, so both
	// ways are accepted.
	EXPECT_TRUE(Quiz->IsHidden() || !Quiz->GetRootComponent()->IsVisible());
	EXPECT_TRUE(Finish->SubmitPlayer->IsClosed());
	if (bOwnSlate)
	{
		FSlateApplication::Shutdown();
	}
}

// Reveal and final mark are both switched on here to show that the survey type overrides them: the
// single Next leads straight to the submit page and no mark is written.
TEST_F(FQuizTest, ShortLimitsAndSurveys)
{
	// The fraction is dropped and not rounded, so 10.7 starts the countdown at 10 and the first
	// tick shows 0:9, already in red.
	List->timeLimit = 10.7;
	List->Type = TEXT("survey");
	List->bShowCorrectAnswers = true;
	List->bShowFinalMark = true;
	UVornicQuestion* Choice = AddQuestion(TEXT("Q1"), TEXT("Choice"));
	AddText(Choice, TEXT("Yes"), true);
	Load();
	EXPECT_EQ(Widget->RemainingSeconds, 10);
	Start();
	EXPECT_EQ(TextOf(Widget->NextBtnText), TEXT("Next")) << "a survey never reveals";
	World->Tick(1.0f);
	EXPECT_EQ(TextOf(Widget->TimerText), TEXT("0:9"));
	EXPECT_EQ(Widget->TimerText->ColorAndOpacity.GetSpecifiedColor(), FLinearColor(1, 0, 0, 1));
	Click(Page(0), 0);
	Next();
	EXPECT_FALSE(Page(0)->bRevealed);
	Widget->StartPage->SubmitBtn->OnClicked.Broadcast();
	EXPECT_TRUE(Widget->bQuizFinished);
	// Compares the first nine characters, the length of "Your Mark", so the check holds whatever
	// else the page shows there.
	EXPECT_NE(TextOf(Widget->StartPage->QuizMark).Left(9), TEXT("Your Mark"));
}

TEST_F(FQuizTest, FinishStatementsStateTheirDurationAndNoScoreWithoutQuestions)
{
	// Nothing answers at this address, but a statement's body is built before it is sent, so its
	// content can still be read from the client.
	ASSERT_TRUE(FVornicxAPI::Get().InitxAPIData(TEXT("http://127.0.0.1:1/xapi"), TEXT("Basic x")));
	Load();
	// Parts that are zero are left out, except that no time at all gives PT0S. 3725 seconds are
	// 3600 + 120 + 5, hence PT1H2M5S, and a negative count loses its sign.
	const std::pair<int32, const TCHAR*> Durations[] = {{0, TEXT("PT0S")}, {61, TEXT("PT1M1S")}, {3725, TEXT("PT1H2M5S")}, {-5, TEXT("PT5S")}};
	for (const auto& [Seconds, Expected] : Durations)
	{
		// The elapsed time is set directly, so an hour-long quiz needs no ticking.
		Widget->QuizElapsedSeconds = Seconds;
		Widget->ProcessxAPIQuizFinish();
		const TSharedPtr<FJsonObject> Body = VornicRecordStoreTests::Parse(FVornicxAPI::Get().GetLastRequestBody());
		ASSERT_TRUE(Body.IsValid());
		const TSharedPtr<FJsonObject> Result = Body->GetObjectField(TEXT("result"));
		EXPECT_EQ(Result->GetStringField(TEXT("duration")), FString(Expected)) << Seconds;
		// A quiz without questions has no score to state, and no success.
		EXPECT_FALSE(Result->HasField(TEXT("score")));
		EXPECT_FALSE(Result->HasField(TEXT("success")));
	}
	const TSet<FString> Used{TEXT("yes")};
	TSet<FString> Ids = Used;
	// The set holds the ids already taken and each call adds its result, so a clash gets the next
	// free number: "yes" is taken, "Yes" becomes yes-2 and "YES" then yes-3.
	EXPECT_EQ(UVornicQuizWidget::MakeChoiceId(TEXT("Yes"), Ids), TEXT("yes-2"));
	EXPECT_EQ(UVornicQuizWidget::MakeChoiceId(TEXT("YES"), Ids), TEXT("yes-3"));
	EXPECT_EQ(UVornicQuizWidget::MakeChoiceId(TEXT("Red Car"), Ids), TEXT("red-car"));
	EXPECT_EQ(UVornicQuizWidget::MakeChoiceId(TEXT("tab\there\nnew"), Ids), TEXT("tab-here-new"));

	// Ids are joined with "[,]" in responses and patterns, so no id may hold a bracket, and no
	// id holds white space of any kind.
	const std::pair<const TCHAR*, const TCHAR*> Texts[] = {
		{TEXT("Yes[,]No"), TEXT("yes%5B,%5Dno")},
		{TEXT("Red\u00A0Car"), TEXT("red-car")},
		{TEXT("a\u202Fb\u3000c"), TEXT("a-b-c")},
		{TEXT("[x]"), TEXT("%5Bx%5D")},
	};
	for (const auto& [Text, Expected] : Texts)
	{
		// Starts with an empty set for each text, so no clash suffix can hide what the escaping
		// alone produces.
		TSet<FString> Fresh;
		const FString Id = UVornicQuizWidget::MakeChoiceId(Text, Fresh);
		EXPECT_EQ(Id, FString(Expected)) << TCHAR_TO_UTF8(Text);
		TArray<FString> Split;
		(Id + TEXT("[,]") + Id).ParseIntoArray(Split, TEXT("[,]"), true);
		// Joining an id with itself and splitting again must give two parts. If the brackets of
		// "Yes[,]No" were left as they are, the same split would give four.
		EXPECT_EQ(Split.Num(), 2) << TCHAR_TO_UTF8(Text);
	}
}

// Goes through a whole quiz against a running store, reads back what it holds, and checks verbs,
// responses, score, members and ids. A second, short quiz is then refused on purpose to show that
// failures are counted and do not stop the queue.
TEST_F(FQuizTest, OneRunSendsValidStatementsOneAfterAnother)
{
	// A queued statement leaves only after the store's reply to the one before, and that reply
	// arrives through a callback.
	FVornicRestAPI::Get().SetCallbacksEnabled(true);
	VornicRecordStoreTests::FRecordStore Store;
	ASSERT_TRUE(Store.Problem.empty()) << Store.Problem;
	// Collecting starts before the client gets its credentials, so the check at the end covers
	// every line logged during both quizzes.
	VornicRecordStoreTests::FLogLines Log;
	const FString Authorization = TEXT("Basic cXVpejpzZWNyZXQ=");
	FVornicxAPI& Client = FVornicxAPI::Get();
	// Points the client at the running store in place of the refusing address from SetUp. The
	// registration given here is a well-formed UUID, unlike the one used for the refused quiz.
	ASSERT_TRUE(Client.InitxAPIData(Store.Url(TEXT("/xAPI")), Authorization, TEXT(R"({"objectType":"Agent","mbox":"mailto:ada@example.org","name":"Ada"})"),
		TEXT("3f1e2d4c-0000-4000-8000-00000000a002"), TEXT("{}")));
	Client.SetMainActivityGUID(TEXT("lesson-1"));

	UVornicQuestion* Both = AddQuestion(TEXT("Q1"), TEXT("Pick two"), EQuestionType::eMULTI_CHOICE, EQuestionGradingMode::eALL);
	AddText(Both, TEXT("A"), true);
	AddText(Both, TEXT("B"), false);
	AddText(Both, TEXT("C"), true);
	UVornicQuestion* Stars = AddQuestion(TEXT("Q2"), TEXT("Rate it"), EQuestionType::eSTAR_RATING);
	Stars->NumberOfStars = 5;
	UVornicQuestion* Twice = AddQuestion(TEXT("Q3"), TEXT("Same twice"));
	AddText(Twice, TEXT("Yes"), false);
	// Differs from the answer above only in case, so both would have the choice id "yes"; the
	// second, right one has to become yes-2 in the response and the pattern alike.
	AddText(Twice, TEXT("yes"), true);
	// The text holds a percent sign, a question mark, a hash and angle brackets, which have to be
	// escaped when it becomes part of an activity id.
	UVornicQuestion* Odd = AddQuestion(TEXT("Q4"), TEXT("Is 100% safe? #1 <a>"), EQuestionType::eMULTI_CHOICE, EQuestionGradingMode::eANY);
	Odd->bUseMarks = true;
	AddText(Odd, TEXT("Half"), true, 50.0);
	Load();

	// Every body the client posts, in order.
	TArray<FString> Bodies;
	// Adds the client's last body only when it differs from the one noted before, so looking twice
	// at the same request does not count it twice.
	auto Capture = [&Bodies, &Client] {
		if (Bodies.IsEmpty() || Bodies.Last() != Client.GetLastRequestBody())
		{
			Bodies.Add(Client.GetLastRequestBody());
		}
	};
	Start();
	Capture();
	Click(Page(0), 0);
	Click(Page(0), 2);
	Next();
	UVornicStarRatingWidget* Row = Cast<UVornicStarRatingWidget>(Page(1)->AnswersContainer->GetChildAt(0));
	ASSERT_NE(Row, nullptr);
	Row->Stars[2]->StarCheckBox->OnCheckStateChanged.Broadcast(true);
	Next();
	Click(Page(2), 1);
	Next();
	Click(Page(3), 0);
	Next();
	Widget->StartPage->SubmitBtn->OnClicked.Broadcast();
	Capture();
	// Only the first answer has left: the others wait for the store's answer.
	ASSERT_EQ(Bodies.Num(), 2);
	EXPECT_TRUE(Bodies[1].Contains(TEXT("pick-two")));
	EXPECT_FALSE(Widget->StatementQueue.IsEmpty());
	// What the store holds once all six have been taken, oldest first (the store lists the newest
	// first): every statement, however many left between two looks at the client.
	TArray<TSharedPtr<FJsonValue>> Statements;
	// The store is read with a request of its own and not through the quiz's client, so it needs
	// the same authorisation and the version header.
	const TMap<FString, FString> Headers{{TEXT("Authorization"), Authorization}, {TEXT("X-Experience-API-Version"), TEXT("1.0.0")}};
	// Asks the store once, waits up to 20 seconds for the reply and rebuilds the list from
	// scratch, so repeated calls do not pile up statements. It is true at six: the attempt, four
	// questions and the finish.
	auto ReadStore = [&] {
		TSharedPtr<FJsonObject> Answer;
		bool bAnswered = false;
		FVornicRestAPI::Get().RequestRestAPI(Store.Url(TEXT("/xAPI/statements")), FVornicRestResponseDelegate::CreateLambda([&](TSharedPtr<FJsonObject> Got) {
			Answer = Got;
			bAnswered = true;
		}), RequestVerb::GET, nullptr, Headers, true);
		VornicTests::PumpUntil([&] { return bAnswered; }, 20.0);
		const TArray<TSharedPtr<FJsonValue>>* Stored = nullptr;
		Statements.Reset();
		if (Answer.IsValid() && Answer->TryGetArrayField(TEXT("statements"), Stored))
		{
			for (int32 Index = Stored->Num() - 1; Index >= 0; --Index)
			{
				Statements.Add((*Stored)[Index]);
			}
		}
		return Statements.Num() == 6;
	};
	// Repeats the whole read until all six are there or a minute has passed, since the queue sends
	// them one by one in the meantime.
	ASSERT_TRUE(VornicTests::PumpUntil(ReadStore, 60.0)) << Statements.Num();
	EXPECT_EQ(Widget->FailedStatements, 0);
	auto Definition = [&Statements](int32 Index) {
		return Statements[Index]->AsObject()->GetObjectField(TEXT("object"))->GetObjectField(TEXT("definition"));
	};
	auto Result = [&Statements](int32 Index) { return Statements[Index]->AsObject()->GetObjectField(TEXT("result")); };
	auto Verb = [&Statements](int32 Index) { return Statements[Index]->AsObject()->GetObjectField(TEXT("verb"))->GetStringField(TEXT("id")); };
	// Index 0 is the attempt, 1 to 4 are the questions in page order and 5 is the finish; the
	// helpers above rely on this order.
	EXPECT_EQ(Verb(0), TEXT("http://adlnet.gov/expapi/verbs/attempted"));
	EXPECT_EQ(Verb(1), TEXT("http://adlnet.gov/expapi/verbs/answered"));
	EXPECT_EQ(Verb(2), TEXT("http://id.tincanapi.com/verb/rated"));
	EXPECT_EQ(Verb(5), TEXT("http://activitystrea.ms/schema/1.0/complete"));
	EXPECT_EQ(Definition(1)->GetArrayField(TEXT("correctResponsesPattern"))[0]->AsString(), TEXT("a[,]c"));
	EXPECT_EQ(Result(1)->GetStringField(TEXT("response")), TEXT("a[,]c"));
	// A rating accepts the whole range from 0 to its five stars, and the response is the bare
	// number of the third star. With no wrong rating possible, the result states no success.
	EXPECT_EQ(Definition(2)->GetArrayField(TEXT("correctResponsesPattern"))[0]->AsString(), TEXT("0[:]5"));
	EXPECT_EQ(Result(2)->GetStringField(TEXT("response")), TEXT("3"));
	EXPECT_FALSE(Result(2)->HasField(TEXT("success")));
	EXPECT_EQ(Result(3)->GetStringField(TEXT("response")), TEXT("yes-2"));
	EXPECT_EQ(Definition(3)->GetArrayField(TEXT("correctResponsesPattern"))[0]->AsString(), TEXT("yes-2"));
	const TSharedPtr<FJsonObject> Score = Result(5)->GetObjectField(TEXT("score"));
	// The points are 1 for both right choices, 0 for the rating, 1 for the second "yes" and 0.5
	// for the half mark. That is 2.5 of 4, or 0.625, so the rating adds to the maximum although it
	// cannot earn anything.
	EXPECT_EQ(Score->GetNumberField(TEXT("raw")), 2.5);
	EXPECT_EQ(Score->GetNumberField(TEXT("max")), 4.0);
	EXPECT_EQ(Score->GetNumberField(TEXT("min")), 0.0);
	EXPECT_EQ(Score->GetNumberField(TEXT("scaled")), 0.625);
	EXPECT_TRUE(Result(5)->GetBoolField(TEXT("success")));
	// Nobody signed in and a scene without a publisher: the attempt, and no organisation.
	TArray<FString> Extensions;
	Definition(1)->GetObjectField(TEXT("extensions"))->Values.GetKeys(Extensions);
	EXPECT_EQ(Extensions, TArray<FString>{FVornicxAPI::ActivityIRIBase() + TEXT("attempt_id")});

	// The interaction definitions carry the members of the published examples of their kind.
	const std::pair<const TCHAR*, int32> Examples[] = {{TEXT("C09-choice.json"), 1}, {TEXT("C16-numeric.json"), 2}};
	for (const auto& [File, Index] : Examples)
	{
		FString Text;
		ASSERT_TRUE(FFileHelper::LoadFileToString(Text, *(VornicRecordStoreTests::ExamplesDir() + File))) << Utf8(File);
		TSet<FString> Expected = VornicRecordStoreTests::Keys(VornicRecordStoreTests::Parse(Text)->GetObjectField(TEXT("definition")));
		// The quiz's definitions carry a name and extensions where the example has a description,
		// so the expected set of members is adjusted before comparing.
		Expected.Remove(TEXT("description"));
		Expected.Add(TEXT("name"));
		Expected.Add(TEXT("extensions"));
		const TSet<FString> Got = VornicRecordStoreTests::Keys(Definition(Index));
		// Equal counts together with the inclusion below mean that the two sets are the same, with
		// neither a missing nor an extra member.
		EXPECT_EQ(Got.Num(), Expected.Num()) << Utf8(File);
		EXPECT_TRUE(Got.Includes(Expected)) << Utf8(File);
	}
	FString Output;
	EXPECT_EQ(VornicRecordStoreTests::Validate(Statements, Output), 0) << Utf8(Output);

	// Every activity id, of the objects and their parents, is an IRI by RFC 3987.
	FString Iris;
	for (const TSharedPtr<FJsonValue>& Statement : Statements)
	{
		const TSharedPtr<FJsonObject> Object = Statement->AsObject();
		// Each id is put in quotes after a space because the collected string is appended to a
		// command line as separate arguments.
		Iris += TEXT(" \"") + Object->GetObjectField(TEXT("object"))->GetStringField(TEXT("id")) + TEXT("\"");
		for (const TSharedPtr<FJsonValue>& Parent : Object->GetObjectField(TEXT("context"))->GetObjectField(TEXT("contextActivities"))->GetArrayField(TEXT("parent")))
		{
			Iris += TEXT(" \"") + Parent->AsObject()->GetStringField(TEXT("id")) + TEXT("\"");
		}
	}
	// Traces the text "Is 100% safe? #1 <a>": lower case, hyphens for spaces, then %25, %3F, %23,
	// %3C and %3E for the special characters. The closing quote in the search shows that the id
	// ends there.
	EXPECT_TRUE(Iris.Contains(TEXT("/is-100%25-safe%3F-%231-%3Ca%3E\"")));
	// Prints the ids that are no IRI and exits with 1 if there are any, so an exit code of 0 means
	// that all of them matched.
	const FString Script = TEXT("-c \"import sys, rfc3987; bad = [a for a in sys.argv[1:] if rfc3987.match(a, rule='IRI') is None]; print(bad); sys.exit(1 if bad else 0)\"");
	// Starts at a value that is not success, so a code that was never filled in cannot pass the
	// check.
	int32 Code = -1;
	FString Out;
	FString Err;
	// Needs Python at this path with the rfc3987 module; if the module cannot be imported the
	// script ends with an error and the next check prints it.
	ASSERT_TRUE(FPlatformProcess::ExecProcess(TEXT("/usr/bin/python3"), *(Script + Iris), &Code, &Out, &Err));
	EXPECT_EQ(Code, 0) << Utf8(Out) << Utf8(Err);

	// A store that refuses the quiz's statements (the launch gave a registration that is no UUID):
	// each refusal is logged and counted, and the sequence still reaches its end.
	ASSERT_TRUE(Client.InitxAPIData(Store.Url(TEXT("/xAPI")), Authorization, TEXT(R"({"objectType":"Agent","mbox":"mailto:ada@example.org","name":"Ada"})"),
		TEXT("not-a-registration"), TEXT("{}")));
	// A second node with its own list and widget keeps the count of failed statements apart from
	// the first quiz, which has to stay at zero.
	AVornicQuizNode* Refused = Spawn<AVornicQuizNode>(TEXT("Refused"));
	UVornicQuestionList* Short = NewObject<UVornicQuestionList>(Refused);
	Short->Title = TEXT("Refused");
	Short->Type = TEXT("Quiz");
	UVornicQuestion* Only = NewObject<UVornicQuestion>(Short);
	Only->ID = TEXT("R1");
	Only->Text = TEXT("Only");
	Short->Questions.Add(Only->ID, Only);
	Refused->QuizData = Short;
	Refused->FinalizeLoad();
	UVornicQuizWidget* RefusedWidget = Refused->QuizGUIActor->GetQuizWidget();
	RefusedWidget->StartQuiz();
	RefusedWidget->FinishQuiz();
	// The three refusals are the attempt, the one unanswered question and the finish. Reaching
	// three shows that the queue moves on after each refusal instead of waiting or trying the same
	// statement again.
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return RefusedWidget->FailedStatements == 3; }, 60.0)) << RefusedWidget->FailedStatements;
	bool bLogged = false;
	for (const FString& Line : Log.Copy())
	{
		// One line has to hold both the quiz's title and the status, so a refusal can be traced to
		// its quiz; any single such line is enough.
		bLogged |= Line.Contains(TEXT("Quiz \"Refused\"")) && Line.Contains(TEXT("HTTP 400"));
		// This is checked for every collected line, not only the refusals, because the credentials
		// must not appear anywhere in the log.
		EXPECT_FALSE(Line.Contains(TEXT("cXVpejpzZWNyZXQ="))) << Utf8(Line);
	}
	EXPECT_TRUE(bLogged);
}
