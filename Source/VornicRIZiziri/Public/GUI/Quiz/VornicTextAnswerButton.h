// One text answer of a question page: its label and text on a button that shows whether it is
// selected, and after the reveal whether it was correct (with its mark when marks are in use).
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicUserWidget.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicTextAnswerButton.generated.h"

class UBorder;
class UButton;
class UFont;
class UHorizontalBox;
class UImage;
class USizeBox;
class UTextBlock;
class UVornicQuizWidget;
class UVornicTextAnswer;
class UVornicTextAnswerButton;
struct FQuizStyle;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnAnswerButtonClickedEvent, UVornicTextAnswerButton*, ClickedButton);

UCLASS()
class VORNICRIZIZIRI_API UVornicTextAnswerButton : public UVornicUserWidget
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FOnAnswerButtonClickedEvent AnswerClickedEvent;
	UPROPERTY()
	UVornicTextAnswer* Data = nullptr;
	UPROPERTY(meta = (BindWidget))
	USizeBox* SizeBoxParent = nullptr;
	UPROPERTY(meta = (BindWidget))
	UButton* AnswerButton = nullptr;
	UPROPERTY(meta = (BindWidget))
	UBorder* BackgroundBorder = nullptr;
	UPROPERTY(meta = (BindWidget))
	UTextBlock* LabelText = nullptr;
	UPROPERTY(meta = (BindWidget))
	UImage* LabelBorder = nullptr;
	UPROPERTY(meta = (BindWidget))
	UHorizontalBox* HorizontalContainer = nullptr;
	UPROPERTY(meta = (BindWidget))
	UTextBlock* AnswerText = nullptr;
	UPROPERTY(meta = (BindWidgetOptional))
	UTextBlock* MarkText = nullptr;
	FLinearColor SelectedColor = FLinearColor(0.85f, 0.55f, 0.02f, 1.0f);
	FLinearColor NormalColor;
	FLinearColor TextColor;
	FLinearColor SelectedTextColor;

	void SetData(UVornicTextAnswer* Answer, TWeakObjectPtr<UVornicQuizWidget> QuizWidget);
	void ApplyStyle(const TSharedPtr<FQuizStyle>& Style);
	void SetChecked(bool bChecked);
	void ShowAsCorrectAnswer(bool bCorrect, bool bSelected);
	// Shows the mark in per cent before the answer text.
	void ShowMark(double Mark);
	void SetFont(UFont* Font);
	UFUNCTION()
	void OnAnswerButtonClicked();

	// Normal C, hovered C x 1.5, pressed C x 0.8, disabled C x 0.5 (alpha included) on a copy of the
	// button's style.
	static void TintButton(UButton* Button, const FLinearColor& Color);
};
