// The star row of a rating question and its stars: clicking star k gives the rating k and lights
// stars 1 to k.
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicUserWidget.h"
#include "VornicStarRatingWidget.generated.h"

class UCheckBox;
class UHorizontalBox;
class UVornicRatingAnswer;
class UVornicRatingStarWidget;
class UVornicStarRatingWidget;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnRatingButtonClickedEvent, UVornicStarRatingWidget*, ClickedButton);

UCLASS()
class VORNICRIZIZIRI_API UVornicStarRatingWidget : public UVornicUserWidget
{
	GENERATED_BODY()

public:
	UVornicStarRatingWidget();

	UPROPERTY()
	FOnRatingButtonClickedEvent RatingClickedEvent;
	UPROPERTY(meta = (BindWidget))
	UHorizontalBox* StarsContainer = nullptr;
	// The rating this row edits.
	UPROPERTY()
	UVornicRatingAnswer* Data = nullptr;
	UPROPERTY()
	UClass* StarClass = nullptr;
	UPROPERTY()
	TArray<UVornicRatingStarWidget*> Stars;

	void SetData(int32 NumberOfStars, const FLinearColor& Color);
};

UCLASS()
class VORNICRIZIZIRI_API UVornicRatingStarWidget : public UVornicUserWidget
{
	GENERATED_BODY()

public:
	int32 StarIndex = 0;
	UPROPERTY(meta = (BindWidget))
	UCheckBox* StarCheckBox = nullptr;
	UPROPERTY()
	UVornicStarRatingWidget* OwnerRating = nullptr;

	void SetData(int32 Index, UVornicStarRatingWidget* Owner);
	UFUNCTION()
	void OnStarChecked(bool bIsChecked);
};
