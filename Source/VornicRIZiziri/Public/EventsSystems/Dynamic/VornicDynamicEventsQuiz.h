// A quiz held by a quiz node, as the user works through it in the quiz widget: one chosen question
// shown or left, every question of a quiz shown or left (optionally only one ID, with the answers,
// the score and whether they were right when left) and the quiz submitted with its mark. They fire
// on the machine whose quiz widget reports the step.
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicEvent.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicDynamicEventsQuiz.generated.h"

class AVornicQuizNode;
class UVornicAnswer;
class UVornicQuestion;

// "Pre Question": the question of input 2's ID in the quiz node of input 1 is shown.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventPreQuestion : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	UFUNCTION()
	void OnPreQuestion();

	TWeakObjectPtr<AVornicQuizNode> QuizNode;
	TWeakObjectPtr<UVornicQuestion> Question;
	FString QuestionId;
};

// "Post Question": that question is left.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventPostQuestion : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	UFUNCTION()
	void OnPostQuestion();

	TWeakObjectPtr<AVornicQuizNode> QuizNode;
	TWeakObjectPtr<UVornicQuestion> Question;
	FString QuestionId;
};

// "Quiz Pre Question": any question of the quiz node is shown (only the one of input 2's ID when
// input 2 is set); reports the question's ID.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventQuizPreQuestion : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	UFUNCTION()
	void OnQuizPreQuestion(UVornicQuestion* InQuestion);

	TWeakObjectPtr<AVornicQuizNode> QuizNode;
	FString QuestionIdFilter;
};

// "Quiz Post Question": a question of the quiz node is left; reports its ID, the chosen and the
// correct answers as texts, the score (0 to 100) and whether the answer was right.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventQuizPostQuestion : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	UFUNCTION()
	void OnQuizPostQuestion(UVornicQuestion* InQuestion);
	// The labels of the answers joined by ", ": a text answer's text, a scene-node answer's node
	// name (nothing when the node is gone); empty labels and absent answers are left out.
	FString AnswersToText(const TArray<UVornicAnswer*>& Answers) const;

	TWeakObjectPtr<AVornicQuizNode> QuizNode;
	FString QuestionIdFilter;
};

// "Quiz Submitted": the quiz node's quiz is finished; reports its mark in per cent.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventQuizSubmitted : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	UFUNCTION()
	void OnQuizSubmitted();

	TWeakObjectPtr<AVornicQuizNode> QuizNode;
};
