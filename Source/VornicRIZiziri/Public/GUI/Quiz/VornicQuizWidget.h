// The interface of one quiz: the start page, one page per question with Back and Next (and the
// reveal step), the submit page and the finish page with the mark and the clip. It counts the time
// limit down, keeps the mark in the quiz's scene variable, fires the question notices of the
// questions and of the quiz node, and sends the quiz's learning statements one at a time.
#pragma once

#include "CoreMinimal.h"
#include "Containers/Queue.h"
#include "DEZ/VornicxAPITypes.h"
#include "Engine/TimerHandle.h"
#include "GUI/VornicUserWidget.h"
#include "VornicQuizWidget.generated.h"

class AVornicQuizGUIActor;
class UBorder;
class UButton;
class UFont;
class UImage;
class UOverlay;
class UTextBlock;
class UVornicAnswer;
class UVornicQuestionList;
class UVornicQuestionWidget;
class UVornicQuizStartFinishPage;
class UWidget;
class UWidgetSwitcher;
struct FQuizStyle;

UCLASS()
class VORNICRIZIZIRI_API UVornicQuizWidget : public UVornicUserWidget
{
	GENERATED_BODY()

public:
	UVornicQuizWidget();

	UPROPERTY()
	AVornicQuizGUIActor* QuizOwner = nullptr;

	UPROPERTY(meta = (BindWidget))
	UTextBlock* QuizTitle = nullptr;
	UPROPERTY(meta = (BindWidget))
	UWidgetSwitcher* AnswersWidgetSwitcher = nullptr;
	UPROPERTY(meta = (BindWidget))
	UButton* NextButton = nullptr;
	UPROPERTY(meta = (BindWidget))
	UButton* BackButton = nullptr;
	UPROPERTY(meta = (BindWidget))
	UVornicQuizStartFinishPage* StartPage = nullptr;
	UPROPERTY(meta = (BindWidget))
	UTextBlock* TimerText = nullptr;
	UPROPERTY(meta = (BindWidget))
	UBorder* MiddleBorder = nullptr;
	UPROPERTY(meta = (BindWidget))
	UBorder* BGBorder = nullptr;
	UPROPERTY(meta = (BindWidget))
	UBorder* StrokeBorderLeft = nullptr;
	UPROPERTY(meta = (BindWidget))
	UBorder* StrokeBorderTop = nullptr;
	UPROPERTY(meta = (BindWidget))
	UBorder* StrokeBorderRight = nullptr;
	UPROPERTY(meta = (BindWidget))
	UBorder* StrokeBorderBot = nullptr;
	UPROPERTY(meta = (BindWidget))
	UBorder* BackBorder = nullptr;
	UPROPERTY(meta = (BindWidget))
	UBorder* NextBorder = nullptr;
	UPROPERTY(meta = (BindWidget))
	UTextBlock* BackBtnText = nullptr;
	UPROPERTY(meta = (BindWidget))
	UTextBlock* NextBtnText = nullptr;
	UPROPERTY(meta = (BindWidget))
	UImage* Image = nullptr;
	UPROPERTY(meta = (BindWidget))
	UOverlay* QuizOverlay = nullptr;

	FTimerHandle DecreaseTimerHandle;
	FTimerHandle QuizTimerHandle;
	UPROPERTY()
	UVornicQuestionList* QuizData = nullptr;
	UPROPERTY()
	UClass* QuestionWidgetClass = nullptr;
	int32 RemainingSeconds = 0;
	bool bQuizFinished = false;
	int32 QuizElapsedSeconds = 0;
	// The sum of the question scores gathered while the answer statements are built.
	double QuizScoreSum = 0.0;
	// Answer statements not yet handed to the learning record client.
	TQueue<FVRxAPIStatement> StatementQueue;
	// How many of this quiz's statements the store did not take; each is logged.
	int32 FailedStatements = 0;

	void NativeConstruct() override;
	void NativeDestruct() override;

	void SetQuizOwner(AVornicQuizGUIActor* Actor) { QuizOwner = Actor; }
	void SetQuizData(UVornicQuestionList* List);
	void StartQuiz();
	// Back on the submit page: the last question again.
	void ReturnToQuiz();
	// Takes effect once: stops the timers, stores and shows the mark, sends the statements and
	// tells the quiz node.
	void FinishQuiz();
	UFUNCTION()
	void OnNextButtonClicked();
	UFUNCTION()
	void OnBackButtonClicked();
	void UpdateNextButtonText(UVornicQuestionWidget* QuestionWidget);
	// Writes the mark into the quiz's scene variable (quizzes only).
	void UpdateMarkVariable();
	// The mean question score in per cent, 0 to 100.
	double ComputeQuizMarkPercent() const;
	UFUNCTION()
	void IncreaseQuizTimer();
	UFUNCTION()
	void DecreaseTimer();
	void ApplyStyle();
	void SetFont(UFont* Font);
	// The hovered question page, start page, Next border or Back border, else null.
	UWidget* GetHoveredElement() const;

	// Whether the quiz is a survey: no reveal, no mark, no score.
	bool IsSurvey() const;
	// Whether Next reveals the answers of the page first.
	bool ShouldReveal(const UVornicQuestionWidget* Widget) const;

	// Learning statements.
	void ProcessxAPIQuizStart();
	void ProcessxAPIQuizAnswers();
	void ProcessxAPIMultiChoiceData(UVornicQuestionWidget* QW, FVRxAPIStatement& S);
	void ProcessxAPIRatingData(UVornicQuestionWidget* QW, FVRxAPIStatement& S);
	void ProcessxAPIInteractiveData(UVornicQuestionWidget* QW, FVRxAPIStatement& S);
	// Choice id and text of each offered answer.
	using FChoiceMap = TMap<UVornicAnswer*, TPair<FString, FString>>;
	void FillxAPIChoicesData(UVornicQuestionWidget* QW, FVRxAPIStatement& S, const FChoiceMap& Choices);
	// Sends the next queued answer statement, or the finish statement when none is left.
	void OnQuizAnswerSuccess();
	void ProcessxAPIQuizFinish();
	bool ShouldWriteOrganizationID() const;
	int32 GetOrganizationID() const;

	// The quiz activity IRI and the question activity IRI of a question text.
	FString GetQuizActivityIRI() const;
	FString GetQuestionActivityIRI(const FString& QuestionText) const;
	// A choice id from a text: lower case, "-" for white space, brackets percent-encoded, made unique
	// within the question.
	static FString MakeChoiceId(const FString& Text, TSet<FString>& Used);

private:
	void EnterQuestion(UVornicQuestionWidget* Widget);
	void LeaveQuestion(UVornicQuestionWidget* Widget);
	void ShowQuestionArea();
	void PutQuestionAreaAway();
	UVornicQuestionWidget* GetActiveQuestionWidget() const;
	FString TranslateText(const FString& Text) const;
	// Hands one statement to the client; with bChain the store's answer sends the next one.
	void SendStatement(const FVRxAPIStatement& Statement, bool bChain);
};
