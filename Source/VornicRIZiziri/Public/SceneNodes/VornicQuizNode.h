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

	// The question whose id equals the text (ignoring case), or null.
	UVornicQuestion* GetQuestion(const FString& Id) const;
	// Broadcast when the quiz is submitted.
	UPROPERTY()
	FVornicQuizSubmittedDelegate QuizSubmittedDelegate;
};
