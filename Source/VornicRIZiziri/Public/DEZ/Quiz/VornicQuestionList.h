// A quiz or survey as its node and widgets use it: the question list with its style and the
// questions with their answers (texts or scene nodes).
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "UObject/Object.h"
#include "UObject/ScriptDelegates.h"
#include "VornicQuestionList.generated.h"

class UTexture2D;

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FQuestionDelegate);

UENUM()
enum class EQuestionType : uint8
{
	eMULTI_CHOICE = 0,
	eSTAR_RATING = 1,
	eSCENE_NODE_MULTI_CHOICE = 2,
};

UENUM()
enum class EQuestionGradingMode : uint8
{
	eSINGLE = 0,
	eALL = 1,
	eANY = 2,
};

// The colours of one quiz, shared read-only by its list and its widgets; all zero until the reader
// fills them.
struct FQuizStyle
{
	FLinearColor PrimaryColor = FLinearColor(0.f, 0.f, 0.f, 0.f);
	FLinearColor SecondaryColor = FLinearColor(0.f, 0.f, 0.f, 0.f);
	FLinearColor BorderColor = FLinearColor(0.f, 0.f, 0.f, 0.f);
	FLinearColor BackgroundColor = FLinearColor(0.f, 0.f, 0.f, 0.f);
	double BackgroundAlpha = 0.0;
};

// One answer of a question as the document gives it, or as the user gave it.
UCLASS()
class VORNICRIZIZIRI_API UVornicAnswer : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FString label;
	// The answer's key in the document.
	UPROPERTY()
	FVornicGUID GUID;
	UPROPERTY()
	bool CorrectAnswer = false;
	// The answer's value in per cent when the question scores by marks.
	UPROPERTY()
	double Mark = 100.0;
};

// An answer that is a text.
UCLASS()
class VORNICRIZIZIRI_API UVornicTextAnswer : public UVornicAnswer
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FString Text;
};

// The stars a user gave to a rating question.
UCLASS()
class VORNICRIZIZIRI_API UVornicRatingAnswer : public UVornicAnswer
{
	GENERATED_BODY()

public:
	// 0 before any click, else 1 to NumberOfStars.
	UPROPERTY()
	int32 Rate = 0;
	UPROPERTY()
	int32 NumberOfStars = 0;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicQuestion : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FString ID;
	UPROPERTY()
	FString Text;
	UPROPERTY()
	TArray<FVornicGUID> AttachedNodes;
	UPROPERTY()
	bool bGlow = false;
	// Not filled by the reader and read by nothing.
	UPROPERTY()
	bool bCameraFocus = false;
	UPROPERTY()
	EQuestionType Type = EQuestionType::eMULTI_CHOICE;
	UPROPERTY()
	int32 NumberOfStars = 0;
	UPROPERTY()
	EQuestionGradingMode GradingMode = EQuestionGradingMode::eSINGLE;
	UPROPERTY()
	bool bUseMarks = false;
	// Text answers or scene-node answers, in the document's order; none for a rating question.
	UPROPERTY()
	TArray<UVornicAnswer*> Options;
	// The answers chosen so far, in the order they were chosen.
	UPROPERTY()
	TArray<UVornicAnswer*> SelectedAnswers;
	// Broadcast before the question is shown and after it was answered.
	UPROPERTY()
	FQuestionDelegate OnPreQuestion;
	UPROPERTY()
	FQuestionDelegate OnPostQuestion;

	// Whether the chosen answers are right: a rating question never is; graded "all", exactly the
	// correct options must be chosen; otherwise the first choice decides. Absent answers are wrong.
	bool IsAnsweredRight() const;
	// 0 unless answered right, else 1; graded "any" by marks, the first choice's mark in per cent
	// (at most 100) as a fraction, 0 when it is not above 0.
	double GetScore() const;
	// The options that are correct answers, in their order (absent ones left out).
	TArray<UVornicAnswer*> GetCorrectOptions() const;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicQuestionList : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FString Title;
	// "Quiz" or "Survey".
	UPROPERTY()
	FString Type;
	UPROPERTY()
	UTexture2D* Image = nullptr;
	UPROPERTY()
	FString ImageFile;
	TSharedPtr<FQuizStyle> Style;
	UPROPERTY()
	double timeLimit = 0.0;
	UPROPERTY()
	bool bShowCorrectAnswers = false;
	UPROPERTY()
	bool bShowFinalMark = false;
	UPROPERTY()
	FVornicGUID MarkVariable;
	// By question ID; a later question with the same ID replaces the earlier one.
	UPROPERTY()
	TMap<FString, UVornicQuestion*> Questions;
};
