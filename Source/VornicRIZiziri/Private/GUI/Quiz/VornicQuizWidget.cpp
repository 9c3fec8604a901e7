/*
 * Runs a quiz from its start page through one page per question to the submit page and the final
 * mark. SetQuizData must come first: it stores the list, styles the widgets and fills the switcher
 * with question pages. The start page then calls StartQuiz, Next and Back move through the
 * switcher, and the quiz ends in FinishQuiz, either by Submit or by the countdown. The switcher's
 * active index is the current question and stays put while the submit page is shown. The
 * visibility of the start page tells whether a question page is in use.
 */
#include "GUI/Quiz/VornicQuizWidget.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/TextBlock.h"
#include "Components/WidgetSwitcher.h"
#include "DEZ/Quiz/VornicQuestionList.h"
#include "UObject/UObjectGlobals.h"
#include "DEZ/Quiz/VornicQuizNode.h"
#include "Engine/Font.h"
#include "Engine/Texture2D.h"
#include "Engine/World.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "GUI/Quiz/VornicQuestionWidget.h"
#include "GUI/Quiz/VornicQuizGUIActor.h"
#include "GUI/Quiz/VornicQuizStartFinishPage.h"
#include "GUI/Quiz/VornicTextAnswerButton.h"
#include "Managers/VornicLanguageManager.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"

namespace VornicQuizPages
{
	const TCHAR* const QuestionWidgetPath = TEXT("WidgetBlueprint'/Game/VornicGUI/Quiz/VornicQuestionUI.VornicQuestionUI_C'");

	void SetShown(UWidget* Widget, ESlateVisibility Visibility)
	{
		if (Widget)
		{
			Widget->SetVisibility(Visibility);
		}
	}

	void ShowText(UTextBlock* Text, const FText& Value)
	{
		if (Text)
		{
			Text->SetText(Value);
		}
	}
}

UVornicQuizWidget::UVornicQuizWidget()
{
	// The class default object loads no asset; a null class makes SetQuizData use the native page
	// class.
	if (!HasAnyFlags(RF_ClassDefaultObject))
	{
		QuestionWidgetClass = LoadClass<UVornicQuestionWidget>(nullptr, VornicQuizPages::QuestionWidgetPath);
	}
	DecreaseTimerHandle.Invalidate();
	QuizTimerHandle.Invalidate();
}

void UVornicQuizWidget::NativeConstruct()
{
	Super::NativeConstruct();
	// NativeConstruct can run again for the same widget, and the IsBound test keeps one click from
	// being handled twice.
	if (NextButton && !NextButton->OnClicked.IsBound())
	{
		NextButton->OnClicked.AddDynamic(this, &UVornicQuizWidget::OnNextButtonClicked);
	}
	if (BackButton && !BackButton->OnClicked.IsBound())
	{
		BackButton->OnClicked.AddDynamic(this, &UVornicQuizWidget::OnBackButtonClicked);
	}
	VornicQuizPages::ShowText(BackBtnText, NSLOCTEXT("VornicQuiz", "QuizPreviousButton", "Previous"));
	VornicQuizPages::SetShown(BackButton, ESlateVisibility::Collapsed);
}

void UVornicQuizWidget::NativeDestruct()
{
	Super::NativeDestruct();
}

// The comparison ignores case, so "survey" counts too. A survey reveals no answers and gets no
// mark; without data the result is false.
bool UVornicQuizWidget::IsSurvey() const
{
	return IsValid(QuizData) && QuizData->Type.Equals(TEXT("Survey"), ESearchCase::IgnoreCase);
}

// Falls back to the text as given when the world, the game state or the language manager is not
// there.
FString UVornicQuizWidget::TranslateText(const FString& Text) const
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicLanguageManager* Language = IsValid(State) ? State->LanguageManagerInstance : nullptr;
	return IsValid(Language) ? Language->Translate(Text) : Text;
}

void UVornicQuizWidget::SetQuizData(UVornicQuestionList* List)
{
	using namespace VornicQuizPages;
	// Stored before the checks, since ApplyStyle reads QuizData. An invalid list is stored too,
	// and then nothing else changes.
	QuizData = List;
	if (!IsValid(List))
	{
		return;
	}
	ApplyStyle();
	const FString Title = TranslateText(List->Title);
	ShowText(QuizTitle, FText::FromString(Title));
	if (StartPage)
	{
		StartPage->SetData(Title, this, List->Image);
	}
	// Collapses the timer and the image as well, so it has to run before the time limit below
	// decides whether the timer shows.
	PutQuestionAreaAway();
	if (StartPage)
	{
		StartPage->Show(true, false, false);
	}
	if (Image)
	{
		if (List->Image)
		{
			Image->SetBrushFromTexture(List->Image, false);
			FSlateBrush Brush = Image->GetBrush();
			Brush.SetImageSize(FVector2D(List->Image->GetSizeX(), List->Image->GetSizeY()));
			Image->SetBrush(Brush);
		}
		else
		{
			SetShown(Image->GetParent(), ESlateVisibility::Collapsed);
		}
	}
	if (List->timeLimit > 0.0)
	{
		SetShown(TimerText, ESlateVisibility::Visible);
		// The fraction is dropped: a limit of 90.7 counts down from 90.
		RemainingSeconds = int32(List->timeLimit);
	}
	else
	{
		SetShown(TimerText, ESlateVisibility::Collapsed);
	}
	UClass* PageClass = QuestionWidgetClass ? QuestionWidgetClass : UVornicQuestionWidget::StaticClass();
	// Pages are added in the order of the Questions map, and that order becomes the order of the
	// quiz.
	for (const TPair<FString, UVornicQuestion*>& Entry : List->Questions)
	{
		UUserWidget* Made = CreateWidget<UUserWidget>(this, PageClass);
		if (UVornicQuestionWidget* Page = Cast<UVornicQuestionWidget>(Made))
		{
			Page->SetData(Entry.Value, List->Style, this);
		}
		// Added even if it is not a question page, so that switcher indexes stay in line with the
		// questions.
		if (Made && AnswersWidgetSwitcher)
		{
			AnswersWidgetSwitcher->AddChild(Made);
		}
	}
}

// The counterpart of PutQuestionAreaAway. The timer text is shown only for a quiz with a time
// limit.
void UVornicQuizWidget::ShowQuestionArea()
{
	using namespace VornicQuizPages;
	for (UWidget* Widget : TArray<UWidget*>{QuizOverlay, AnswersWidgetSwitcher, NextBorder, BackBorder, QuizTitle, Image})
	{
		SetShown(Widget, ESlateVisibility::Visible);
	}
	if (IsValid(QuizData) && QuizData->timeLimit > 0.0)
	{
		SetShown(TimerText, ESlateVisibility::Visible);
	}
	SetShown(StartPage, ESlateVisibility::Hidden);
}

// Switches the start page on as a whole, while its Show method picks what is inside. The two are
// independent, so callers use them in either order.
void UVornicQuizWidget::PutQuestionAreaAway()
{
	using namespace VornicQuizPages;
	SetShown(StartPage, ESlateVisibility::Visible);
	SetShown(QuizOverlay, ESlateVisibility::Hidden);
	for (UWidget* Widget : TArray<UWidget*>{AnswersWidgetSwitcher, NextBorder, BackBorder, QuizTitle, TimerText, Image})
	{
		SetShown(Widget, ESlateVisibility::Collapsed);
	}
}

UVornicQuestionWidget* UVornicQuizWidget::GetActiveQuestionWidget() const
{
	return AnswersWidgetSwitcher ? Cast<UVornicQuestionWidget>(AnswersWidgetSwitcher->GetActiveWidget()) : nullptr;
}

// Shows the page first and then sends the events, the question's own before the node's, so
// listeners find the page already up. A page without a question is shown but sends no event.
void UVornicQuizWidget::EnterQuestion(UVornicQuestionWidget* Widget)
{
	if (!IsValid(Widget))
	{
		return;
	}
	Widget->ShowQuestion(true);
	UVornicQuestion* Question = Widget->Data;
	if (!IsValid(Question))
	{
		return;
	}
	Question->OnPreQuestion.Broadcast();
	// The node hears of it only if the panel is owned by a quiz node; a panel on another kind of
	// node is skipped.
	if (AVornicQuizNode* Node = IsValid(QuizOwner) ? Cast<AVornicQuizNode>(QuizOwner->OwnerNode) : nullptr; IsValid(Node))
	{
		Node->OnQuizPreQuestion.Broadcast(Question);
	}
}

// Mirrors EnterQuestion: the page is put away before the post-question events go out. Next and
// Back call it before they change the active index, while the old page is still the active one.
void UVornicQuizWidget::LeaveQuestion(UVornicQuestionWidget* Widget)
{
	if (!IsValid(Widget))
	{
		return;
	}
	Widget->ShowQuestion(false);
	UVornicQuestion* Question = Widget->Data;
	if (!IsValid(Question))
	{
		return;
	}
	Question->OnPostQuestion.Broadcast();
	if (AVornicQuizNode* Node = IsValid(QuizOwner) ? Cast<AVornicQuizNode>(QuizOwner->OwnerNode) : nullptr; IsValid(Node))
	{
		Node->OnQuizPostQuestion.Broadcast(Question);
	}
}

// Tells whether the next press of Next reveals the answers instead of moving on. That holds only
// for the two multiple choice types, outside surveys, when the quiz shows correct answers and the
// page has not been revealed yet.
bool UVornicQuizWidget::ShouldReveal(const UVornicQuestionWidget* Widget) const
{
	if (!IsValid(Widget) || !IsValid(QuizData) || IsSurvey() || !QuizData->bShowCorrectAnswers || !IsValid(Widget->Data) || Widget->bRevealed)
	{
		return false;
	}
	const EQuestionType Type = Widget->Data->Type;
	return Type == EQuestionType::eMULTI_CHOICE || Type == EQuestionType::eSCENE_NODE_MULTI_CHOICE;
}

void UVornicQuizWidget::StartQuiz()
{
	QuizElapsedSeconds = 0;
	// Gives the mark variable its value for this run before the first answer.
	UpdateMarkVariable();
	ProcessxAPIQuizStart();
	ShowQuestionArea();
	// An empty switcher gives null here, which EnterQuestion and UpdateNextButtonText both accept.
	UVornicQuestionWidget* First = AnswersWidgetSwitcher ? Cast<UVornicQuestionWidget>(AnswersWidgetSwitcher->GetChildAt(0)) : nullptr;
	EnterQuestion(First);
	UpdateNextButtonText(First);
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().SetTimer(QuizTimerHandle, this, &UVornicQuizWidget::IncreaseQuizTimer, 1.0f, true, 1.0f);
		// A quiz with no seconds left to count gets only the elapsed-time timer.
		if (RemainingSeconds >= 1)
		{
			World->GetTimerManager().SetTimer(DecreaseTimerHandle, this, &UVornicQuizWidget::DecreaseTimer, 1.0f, true);
		}
	}
}

// Uses the same test as OnNextButtonClicked, so the label tells what the press will do. Call it
// whenever the page or its revealed state changes.
void UVornicQuizWidget::UpdateNextButtonText(UVornicQuestionWidget* QuestionWidget)
{
	VornicQuizPages::ShowText(NextBtnText, ShouldReveal(QuestionWidget) ? NSLOCTEXT("VornicQuiz", "QuizSubmitButton", "Submit")
																	   : NSLOCTEXT("VornicQuiz", "QuizNextButton", "Next"));
}

void UVornicQuizWidget::OnNextButtonClicked()
{
	if (!AnswersWidgetSwitcher)
	{
		return;
	}
	const int32 Index = AnswersWidgetSwitcher->GetActiveWidgetIndex();
	UVornicQuestionWidget* Current = GetActiveQuestionWidget();
	if (ShouldReveal(Current))
	{
		// The user stays on the page and sees the answers; the next press moves on.
		Current->RevealCorrectAnswers();
		// The mark variable follows each reveal, not only the end of the quiz.
		UpdateMarkVariable();
		UpdateNextButtonText(Current);
		return;
	}
	LeaveQuestion(Current);
	const int32 Count = IsValid(QuizData) ? QuizData->Questions.Num() : 0;
	// With three questions, index 0 and 1 move on, while index 2 is not below 3 - 1 and goes to
	// the submit page.
	if (Index < Count - 1)
	{
		AnswersWidgetSwitcher->SetActiveWidgetIndex(Index + 1);
		UVornicQuestionWidget* Next = GetActiveQuestionWidget();
		EnterQuestion(Next);
		UpdateNextButtonText(Next);
		VornicQuizPages::SetShown(BackButton, ESlateVisibility::Visible);
		return;
	}
	if (StartPage)
	{
		// Shows Submit together with Back, so the user can still return to the last question.
		StartPage->Show(false, true, false);
	}
	PutQuestionAreaAway();
}

void UVornicQuizWidget::OnBackButtonClicked()
{
	if (!AnswersWidgetSwitcher)
	{
		return;
	}
	LeaveQuestion(GetActiveQuestionWidget());
	const int32 Index = AnswersWidgetSwitcher->GetActiveWidgetIndex();
	AnswersWidgetSwitcher->SetActiveWidgetIndex(Index - 1);
	// Index is the page just left, so 1 means the first question is up again and there is nothing
	// further back. Collapsing the button there also keeps Index - 1 from going below zero.
	if (Index == 1)
	{
		VornicQuizPages::SetShown(BackButton, ESlateVisibility::Collapsed);
	}
	UVornicQuestionWidget* Now = GetActiveQuestionWidget();
	EnterQuestion(Now);
	UpdateNextButtonText(Now);
}

void UVornicQuizWidget::ReturnToQuiz()
{
	// A finished quiz is not entered again (its page may still show Back until the clip opens).
	if (bQuizFinished)
	{
		return;
	}
	ShowQuestionArea();
	// The switcher was not moved when the submit page came up, so this is the last question. It
	// was left at that time, so entering it again keeps the events in pairs.
	UVornicQuestionWidget* Last = GetActiveQuestionWidget();
	EnterQuestion(Last);
	UpdateNextButtonText(Last);
}

// Ends the quiz once: stops the timers, computes the mark, shows it if wanted, processes the
// answers and tells the node. Submit calls it with the start page visible, the countdown with that
// page still hidden.
void UVornicQuizWidget::FinishQuiz()
{
	if (bQuizFinished)
	{
		return;
	}
	if (UWorld* World = GetWorld())
	{
		// Both timers repeat, so they would go on ticking after the end if they were not cleared.
		World->GetTimerManager().ClearTimer(DecreaseTimerHandle);
		World->GetTimerManager().ClearTimer(QuizTimerHandle);
	}
	DecreaseTimerHandle.Invalidate();
	QuizTimerHandle.Invalidate();
	const bool bFromQuestionPage = StartPage
		&& (StartPage->GetVisibility() == ESlateVisibility::Hidden || StartPage->GetVisibility() == ESlateVisibility::Collapsed);
	// The quiz ended under a question, so the question area makes way for the start page, which
	// then shows only its clip area.
	if (bFromQuestionPage)
	{
		StartPage->SetData(IsValid(QuizData) ? QuizData->Title : FString(), this, nullptr);
		PutQuestionAreaAway();
		StartPage->Show(false, false, false);
	}
	const double Mark = ComputeQuizMarkPercent();
	UpdateMarkVariable();
	if (StartPage && IsValid(QuizData) && !IsSurvey() && QuizData->bShowFinalMark)
	{
		// Must follow SetData above, which would overwrite a mark written into the title.
		StartPage->ShowFinalMark(Mark);
	}
	ProcessxAPIQuizAnswers();
	if (AVornicQuizNode* Node = IsValid(QuizOwner) ? Cast<AVornicQuizNode>(QuizOwner->OwnerNode) : nullptr; IsValid(Node))
	{
		// Stored before the node's FinishQuiz, so that the mark is already there when that call
		// runs.
		Node->FinalMark = Mark;
		Node->FinishQuiz();
	}
	// From here on a second FinishQuiz or a ReturnToQuiz does nothing, for example when Submit is
	// pressed twice.
	bQuizFinished = true;
}

void UVornicQuizWidget::IncreaseQuizTimer()
{
	++QuizElapsedSeconds;
}

// Runs once a second. A limit of 2 shows 0:1 and 0:0 on the first two ticks, and the third tick
// ends the quiz.
void UVornicQuizWidget::DecreaseTimer()
{
	if (RemainingSeconds <= 0)
	{
		// Time is up: as if Submit had been pressed.
		if (StartPage)
		{
			// This reaches FinishQuiz through the page's submit handler, which also starts the
			// clip; FinishQuiz then clears this timer.
			StartPage->Show(false, false, true);
		}
		else
		{
			FinishQuiz();
		}
		return;
	}
	--RemainingSeconds;
	// Minutes and seconds: 75 seconds left reads 1:15.
	VornicQuizPages::ShowText(TimerText, FText::FromString(FString::Printf(TEXT("%d:%d"), RemainingSeconds / 60, RemainingSeconds % 60)));
	// The last nine seconds are red, in place of the colour set by ApplyStyle.
	if (RemainingSeconds <= 9 && TimerText)
	{
		TimerText->SetColorAndOpacity(FSlateColor(FLinearColor(1.f, 0.f, 0.f, 1.f)));
	}
}

double UVornicQuizWidget::ComputeQuizMarkPercent() const
{
	// An empty quiz scores 0, which also avoids a division by zero below.
	if (!IsValid(QuizData) || QuizData->Questions.Num() == 0)
	{
		return 0.0;
	}
	double Sum = 0.0;
	const int32 Count = AnswersWidgetSwitcher ? AnswersWidgetSwitcher->GetChildrenCount() : 0;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		const UVornicQuestionWidget* Page = Cast<UVornicQuestionWidget>(AnswersWidgetSwitcher->GetChildAt(Index));
		if (IsValid(Page) && IsValid(Page->Data))
		{
			Sum += Page->Data->GetScore();
		}
	}
	// Divides by the number of questions, not pages, so a question without a usable page counts as
	// 0. Scores of 1, 0.5, 0 and 1 give 2.5 / 4 * 100 = 62.5. The clamp keeps odd scores from
	// leaving the range 0 to 100.
	return FMath::Clamp(Sum / double(QuizData->Questions.Num()) * 100.0, 0.0, 100.0);
}

// Copies the current mark into the event variable that the quiz names. Surveys, an unset GUID, or
// a variable that is not found leave everything unchanged.
void UVornicQuizWidget::UpdateMarkVariable()
{
	if (!IsValid(QuizData) || IsSurvey() || !QuizData->MarkVariable.IsValid())
	{
		return;
	}
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const AVornicEventManager* Events = IsValid(State) ? State->EventManagerActor : nullptr;
	UEventsVariable* Variable = IsValid(Events) ? Events->GetVariableByGUID(QuizData->MarkVariable) : nullptr;
	if (IsValid(Variable))
	{
		Variable->SetNumberValue(ComputeQuizMarkPercent());
	}
}

void UVornicQuizWidget::ApplyStyle()
{
	if (!IsValid(QuizData))
	{
		return;
	}
	// A copy of the quiz's style, or the defaults when it has none.
	const FQuizStyle Looks = QuizData->Style ? *QuizData->Style : FQuizStyle();
	for (UTextBlock* Text : {QuizTitle, NextBtnText, BackBtnText})
	{
		if (Text)
		{
			Text->SetColorAndOpacity(FSlateColor(Looks.SecondaryColor));
		}
	}
	if (TimerText)
	{
		TimerText->SetColorAndOpacity(FSlateColor(Looks.PrimaryColor));
	}
	for (UBorder* Border : {MiddleBorder, StrokeBorderLeft, StrokeBorderRight, StrokeBorderBot, StrokeBorderTop, NextBorder, BackBorder})
	{
		if (Border)
		{
			Border->SetBrushColor(Looks.BorderColor);
		}
	}
	UVornicTextAnswerButton::TintButton(NextButton, Looks.BackgroundColor);
	UVornicTextAnswerButton::TintButton(BackButton, Looks.BackgroundColor);
	if (BGBorder)
	{
		const FLinearColor Background = Looks.BackgroundColor;
		BGBorder->SetBrushColor(FLinearColor(Background.R, Background.G, Background.B, float(Looks.BackgroundAlpha)));
	}
	if (StartPage)
	{
		// Passes the pointer itself, which may be null; the page falls back to the defaults on its
		// own.
		StartPage->ApplyStyle(QuizData->Style);
	}
}

void UVornicQuizWidget::SetFont(UFont* Font)
{
	if (QuizTitle)
	{
		QuizTitle->SetFont(FSlateFontInfo(Font, QuizTitle->GetFont().Size, Font ? Font->LegacyFontName : NAME_None));
	}
	if (StartPage)
	{
		StartPage->SetFont(Font);
	}
	// Reaches only the question pages that exist now, so SetQuizData has to run before this for
	// them to get the font.
	const int32 Count = AnswersWidgetSwitcher ? AnswersWidgetSwitcher->GetChildrenCount() : 0;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		if (UVornicQuestionWidget* Page = Cast<UVornicQuestionWidget>(AnswersWidgetSwitcher->GetChildAt(Index)))
		{
			Page->SetFont(Font);
		}
	}
}

// Gives the panel the element its gaze dwell is counted on. The result is a whole page or border
// and not the button inside it, so moving the gaze within one page does not restart the dwell.
// Null means nothing is hovered, and the panel then resets the dwell.
UWidget* UVornicQuizWidget::GetHoveredElement() const
{
	const int32 Count = AnswersWidgetSwitcher ? AnswersWidgetSwitcher->GetChildrenCount() : 0;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		if (UWidget* Child = AnswersWidgetSwitcher->GetChildAt(Index); Child && Child->IsHovered())
		{
			return Child;
		}
	}
	for (UWidget* Widget : TArray<UWidget*>{StartPage, NextBorder, BackBorder})
	{
		if (Widget && Widget->IsHovered())
		{
			return Widget;
		}
	}
	return nullptr;
}
