// The start, submit and finish page of a quiz: one widget whose areas are switched on and off, with
// the final mark and the success or failure clip.
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicUserWidget.h"
#include "VornicQuizStartFinishPage.generated.h"

class UBorder;
class UButton;
class UFileMediaSource;
class UFont;
class UImage;
class UMediaPlayer;
class UOverlay;
class UScaleBox;
class UTextBlock;
class UTexture2D;
class UVornicQuizWidget;
struct FQuizStyle;

UCLASS()
class VORNICRIZIZIRI_API UVornicQuizStartFinishPage : public UVornicUserWidget
{
	GENERATED_BODY()

public:
	UVornicQuizStartFinishPage();

	// Each BindWidget member needs a widget of the same name and a compatible type in the derived
	// widget Blueprint, which otherwise fails to compile, so a rename here must be made there too.
	UPROPERTY(meta = (BindWidget))
	UButton* StartBtn = nullptr;
	UPROPERTY(meta = (BindWidget))
	UButton* SubmitBtn = nullptr;
	UPROPERTY(meta = (BindWidget))
	UButton* BackButton = nullptr;
	UPROPERTY(meta = (BindWidget))
	UTextBlock* QuizTitle = nullptr;
	// May stay null: a Blueprint without this text still compiles, so test the pointer before each
	// use.
	UPROPERTY(meta = (BindWidgetOptional))
	UTextBlock* QuizMark = nullptr;
	UPROPERTY(meta = (BindWidget))
	UImage* QuizImage = nullptr;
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
	UTextBlock* BackBtnText = nullptr;
	UPROPERTY(meta = (BindWidget))
	UTextBlock* StartBtnText = nullptr;
	UPROPERTY(meta = (BindWidget))
	UTextBlock* SubmitBtnText = nullptr;
	UPROPERTY(meta = (BindWidget))
	UScaleBox* StartParent = nullptr;
	UPROPERTY(meta = (BindWidget))
	UScaleBox* SubmitParent = nullptr;
	UPROPERTY(meta = (BindWidget))
	UScaleBox* AnimationParent = nullptr;
	UPROPERTY(meta = (BindWidget))
	UImage* SubmitQuizAnimation = nullptr;
	UPROPERTY(meta = (BindWidget))
	UOverlay* BackParent = nullptr;
	UPROPERTY(meta = (BindWidget))
	UBorder* BackBorder = nullptr;

	// The quiz widget binds this page as its StartPage, so the two refer to each other; garbage
	// collection copes with such a cycle.
	UPROPERTY()
	UVornicQuizWidget* ParentWidget = nullptr;
	// One player serves both sources, so it holds a single clip at a time. The UPROPERTY
	// references keep these objects from being garbage collected.
	UPROPERTY()
	UMediaPlayer* SubmitPlayer = nullptr;
	UPROPERTY()
	UFileMediaSource* SubmitSuccessSource = nullptr;
	UPROPERTY()
	UFileMediaSource* SubmitFailedSource = nullptr;

	// The bound widget pointers are filled by the base class's Initialize and are null before it.
	bool Initialize() override;
	void SetData(const FString& Title, UVornicQuizWidget* Parent, UTexture2D* Texture);
	// The start page, the submit page (with Back), the clip page, or the time-out (the clip page
	// after submitting).
	UFUNCTION()
	void Show(bool bAsStart, bool bShowBack, bool bEndQuiz);
	void ShowFinalMark(double Mark);
	void ApplyStyle(const TSharedPtr<FQuizStyle>& Style);
	void SetFont(UFont* Font);

	// Button clicks are dynamic delegates, which find their handler by its reflected name, hence
	// UFUNCTION.
	UFUNCTION()
	void OnStartClicked();
	UFUNCTION()
	void OnSubmitClicked();
	UFUNCTION()
	void OnBackClicked();
	// Opening media is asynchronous; the single FString matches the signature of the media
	// player's OnMediaOpened delegate.
	UFUNCTION()
	void MediaOpened(FString Url);
	UFUNCTION()
	void EndReached();
};
