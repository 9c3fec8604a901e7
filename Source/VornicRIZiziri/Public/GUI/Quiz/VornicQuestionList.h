// A quiz or survey as its node and widgets use it: the question list with its style and the
// questions with their answers (texts or scene nodes).
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "UObject/Object.h"
#include "VornicQuestionList.generated.h"

class UTexture2D;

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FVornicQuestionDelegate);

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

struct FQuizStyle
{
	FLinearColor PrimaryColor = FLinearColor::White;
	FLinearColor SecondaryColor = FLinearColor::White;
	FLinearColor BorderColor = FLinearColor::White;
	FLinearColor BackgroundColor = FLinearColor::White;
	float BackgroundAlpha = 1.0f;
};

// An answer that is a text.
UCLASS()
class VORNICRIZIZIRI_API UVornicTextAnswer : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FString GUID;
	UPROPERTY()
	FString label;
	UPROPERTY()
	bool CorrectAnswer = false;
	UPROPERTY()
	float Mark = 0.f;
	UPROPERTY()
	FString Text;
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
	UPROPERTY()
	EQuestionType Type = EQuestionType::eMULTI_CHOICE;
	UPROPERTY()
	int32 NumberOfStars = 0;
	UPROPERTY()
	EQuestionGradingMode GradingMode = EQuestionGradingMode::eSINGLE;
	UPROPERTY()
	bool bUseMarks = false;
	// Text answers or scene-node answers, in the document's order.
	UPROPERTY()
	TArray<UObject*> Options;
	// Broadcast before the question is shown and after it was answered.
	UPROPERTY()
	FVornicQuestionDelegate OnPreQuestion;
	UPROPERTY()
	FVornicQuestionDelegate OnPostQuestion;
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
