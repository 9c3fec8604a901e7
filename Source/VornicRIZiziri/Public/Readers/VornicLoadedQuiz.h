// The quiz of a quiz node: its questions and answers travel inside the quiz node record.
#pragma once

#include "CoreMinimal.h"
#include "Readers/VornicLoadedMaterials.h"
#include "Templates/UniquePtr.h"

struct VORNICRIZIZIRI_API FVornicLoadedQuizStyle : FVornicLoadedData
{
	FLinearColor PrimaryColor = FLinearColor(0, 0, 0, 0);
	FLinearColor SecondaryColor = FLinearColor(0, 0, 0, 0);
	FLinearColor BorderColor = FLinearColor(0, 0, 0, 0);
	FLinearColor BackgroundColor = FLinearColor(0, 0, 0, 0);
	double BackgroundAlpha = 0.0;
};

struct VORNICRIZIZIRI_API FVornicLoadedQuestion : FVornicLoadedData
{
	// 0 multiple choice, 1 star rating.
	virtual int32 GetQuestionType() const { return 0; }
	FString ID;
	FString Text;
	bool bGlow = false;
	TArray<FVornicGUID> AttachedNodes;
};

struct VORNICRIZIZIRI_API FVornicLoadedMultiChoiceAnswer : FVornicLoadedData
{
	FVornicGUID ChoiceGUID;
	FString Label;
	bool bCorrectAnswer = false;
	double Mark = 100.0;
};

struct VORNICRIZIZIRI_API FVornicLoadedTextChoice : FVornicLoadedMultiChoiceAnswer
{
	FString Text;
};

struct VORNICRIZIZIRI_API FVornicLoadedNodeChoice : FVornicLoadedMultiChoiceAnswer
{
	FVornicGUID NodeID;
};

struct VORNICRIZIZIRI_API FVornicLoadedMultiChoiceQuestion : FVornicLoadedQuestion
{
	int32 GetQuestionType() const override { return 0; }
	// 1 text answers, 0 scene-node answers.
	int32 ChoiceType = 0;
	// eSINGLE 0, eALL 1, eANY 2.
	int32 GradingMode = 0;
	bool bUseMarks = false;
	TArray<TUniquePtr<FVornicLoadedMultiChoiceAnswer>> Answers;
};

struct VORNICRIZIZIRI_API FVornicLoadedRatingQuestion : FVornicLoadedQuestion
{
	int32 GetQuestionType() const override { return 1; }
	int32 NumberOfStars = 0;
};

struct VORNICRIZIZIRI_API FVornicLoadedQuizData : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::QuizData; }
	FString Title;
	// 0 "Quiz", 1 "Survey".
	int32 QuizType = 0;
	FVornicLoadedTexturePtr Image;
	double TimeLimit = 0.0;
	bool bShowCorrectAnswers = false;
	bool bShowFinalMark = false;
	FVornicGUID MarkVariable;
	FVornicLoadedQuizStyle Style;
	TArray<TUniquePtr<FVornicLoadedQuestion>> Questions;
};
