// One question page of a quiz: the question text and number and its answer controls (a grid of
// text-answer buttons, a star row, or for scene-node questions the answer nodes in the world). It
// records the selection into the question, makes attached or answer nodes glow, turns answer nodes
// into click targets while the page is shown, and reveals the correct answers.
#pragma once

#include "CoreMinimal.h"
#include "GUI/Quiz/VornicTextAnswerButton.h"
#include "GUI/VornicUserWidget.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicQuestionWidget.generated.h"

class AVornicTransformNode;
class UFont;
class UScrollBox;
class UTextBlock;
class UUniformGridPanel;
class UVornicActionComponent;
class UVornicAnswer;
class UVornicQuestion;
class UVornicQuizWidget;
class UVornicStarRatingWidget;
struct FQuizStyle;
struct FInteractionPropagationParamaters;
struct FVornicGUID;

UCLASS()
class VORNICRIZIZIRI_API UVornicQuestionWidget : public UVornicUserWidget
{
	GENERATED_BODY()

public:
	UVornicQuestionWidget();

	UPROPERTY(meta = (BindWidgetOptional))
	UScrollBox* AnswersScrollBox2 = nullptr;
	UPROPERTY(meta = (BindWidget))
	UTextBlock* QuestionText = nullptr;
	UPROPERTY(meta = (BindWidget))
	UTextBlock* QuestionID = nullptr;
	UPROPERTY(meta = (BindWidget))
	UUniformGridPanel* AnswersContainer = nullptr;
	UPROPERTY()
	UClass* AnswerButtonClass = nullptr;
	UPROPERTY()
	UClass* StarRatingClass = nullptr;
	UPROPERTY()
	TArray<UVornicTextAnswerButton*> AnswerButtons;
	// The most recently selected answer.
	UPROPERTY()
	UVornicAnswer* SelectedAnswer = nullptr;
	// The selection in the order it was made.
	UPROPERTY()
	TArray<UVornicAnswer*> SelectedAnswers;
	// Set for good once the correct answers were revealed: text and node answers are locked.
	bool bRevealed = false;
	TWeakObjectPtr<UVornicQuizWidget> QuizWidget;
	UPROPERTY()
	UVornicQuestion* Data = nullptr;
	// The temporary click actions on answer nodes, and the actions they replaced, by answer.
	TMap<TWeakObjectPtr<UVornicAnswer>, TWeakObjectPtr<UVornicActionComponent>> FakeActions;
	TMap<TWeakObjectPtr<UVornicAnswer>, TWeakObjectPtr<UVornicActionComponent>> ExistingActions;

	void SetData(UVornicQuestion* Question, const TSharedPtr<FQuizStyle>& Style, TWeakObjectPtr<UVornicQuizWidget> InQuizWidget);
	// Page shown (true) or left (false); acts for scene-node questions only.
	void ShowQuestion(bool bShow);
	void RevealCorrectAnswers();
	bool IsAnsweredCorrectly() const;
	void SetFont(UFont* Font);

	UFUNCTION()
	void GlowAttachedNodes();
	UFUNCTION()
	void UnGlowAttachedNodes();
	UFUNCTION()
	void SetupInteractiveQuestion();
	UFUNCTION()
	void DisableInteractiveQuestion();
	UFUNCTION()
	void OnAnswerButtonClicked(UVornicTextAnswerButton* ClickedButton);
	UFUNCTION()
	void OnRatingButtonClicked(UVornicStarRatingWidget* ClickedButton);
	// Bound to each answer node's end-of-interaction notice while the page is shown.
	void OnNodeAnswerClicked(AVornicTransformNode* Node, const FInteractionPropagationParamaters& Params);
	void NotifySelectionChanged();

	// The live transform node a key names in the world's scene data, or null.
	AVornicTransformNode* ResolveNode(const FVornicGUID& Key) const;

private:
	void ApplyNodeRevealVisual();
	TArray<AVornicTransformNode*> GetGlowNodes() const;
};
