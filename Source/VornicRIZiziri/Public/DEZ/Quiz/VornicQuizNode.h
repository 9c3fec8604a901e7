// A quiz node: an in-world panel that runs the document's quiz or survey.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicQuizNode.generated.h"

class UFont;
class UVornicQuestion;
class UVornicQuestionList;

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FQuizSubmittedDelegate);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FQuizQuestionEventDelegate, UVornicQuestion*, Question);

UCLASS()
class VORNICRIZIZIRI_API AVornicQuizNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	// The scene font for the quiz's questions and answers (null: the default font).
	void SetFont(UFont* Font) { QuizFont = Font; }
	UFont* GetFont() const { return QuizFont; }
	UPROPERTY()
	UFont* QuizFont = nullptr;

	// The quiz, owned by the node.
	UPROPERTY()
	UVornicQuestionList* QuizData = nullptr;
	UPROPERTY()
	FVector2f PanelSize = FVector2f::ZeroVector;

	// Scene logic opens the quiz: the node and its subtree are shown. Only a standalone viewer runs
	// quizzes; elsewhere nothing happens.
	UFUNCTION(BlueprintCallable)
	void ActivateQuiz();
	bool IsQuizActivated() const { return bQuizActivated; }

	// The question whose id equals the text (ignoring case), or null.
	UVornicQuestion* GetQuestion(const FString& Id) const;
	// Broadcast when the quiz is submitted.
	UPROPERTY()
	FQuizSubmittedDelegate OnQuizSubmitted;
	// Broadcast by the quiz widget right after the question's own notice: the question shown, and
	// the question left through Next or Back.
	UPROPERTY()
	FQuizQuestionEventDelegate OnQuizPreQuestion;
	UPROPERTY()
	FQuizQuestionEventDelegate OnQuizPostQuestion;
	// The mark of the quiz just finished, in per cent; the quiz widget stores it before FinishQuiz.
	UPROPERTY()
	double FinalMark = 0.0;

	// Submits the quiz: broadcasts OnQuizSubmitted.
	UFUNCTION(BlueprintCallable)
	void FinishQuiz();

private:
	bool bQuizActivated = false;
};
