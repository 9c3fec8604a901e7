// A quiz node: an in-world panel that runs the document's quiz or survey.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicQuizNode.generated.h"

class UVornicQuestion;
class UVornicQuestionList;

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FVornicQuizSubmittedDelegate);

UCLASS()
class VORNICRIZIZIRI_API AVornicQuizNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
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
	FVornicQuizSubmittedDelegate QuizSubmittedDelegate;

private:
	bool bQuizActivated = false;
};
