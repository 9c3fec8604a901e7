/*
 * Builds a row of star check boxes and keeps the chosen rate in an answer object owned by the row.
 * The row's SetData creates that answer and the stars, and gives each star its zero-based index
 * and a link back to the row. A click on a star writes the rate, notifies the row's listeners and
 * then relights the row.
 */
#include "GUI/Quiz/VornicStarRatingWidget.h"

#include "Components/CheckBox.h"
#include "Components/HorizontalBox.h"
#include "DEZ/Quiz/VornicQuestionList.h"
#include "UObject/UObjectGlobals.h"

namespace VornicStarRow
{
	const TCHAR* const StarPath = TEXT("WidgetBlueprint'/Game/VornicGUI/Quiz/VornicRatingStar.VornicRatingStar_C'");
}

UVornicStarRatingWidget::UVornicStarRatingWidget()
{
	// The class default object is built when the class is registered, so the asset is loaded just
	// for real instances.
	if (!HasAnyFlags(RF_ClassDefaultObject))
	{
		StarClass = LoadClass<UVornicRatingStarWidget>(nullptr, VornicStarRow::StarPath);
	}
}

void UVornicStarRatingWidget::SetData(int32 NumberOfStars, const FLinearColor& Color)
{
	Data = NewObject<UVornicRatingAnswer>(this);
	Data->NumberOfStars = NumberOfStars;
	Data->Rate = 0;
	UClass* Class = StarClass ? StarClass : UVornicRatingStarWidget::StaticClass();
	for (int32 Index = 0; Index < NumberOfStars; ++Index)
	{
		UVornicRatingStarWidget* Star = CreateWidget<UVornicRatingStarWidget>(this, Class);
		if (!Star)
		{
			continue;
		}
		Star->SetData(Index, this);
		if (Star->StarCheckBox)
		{
			FCheckBoxStyle Style = Star->StarCheckBox->WidgetStyle;
			Style.UncheckedImage.TintColor = FSlateColor(Color);
			Style.CheckedImage.TintColor = FSlateColor(Color);
			Style.UncheckedHoveredImage.TintColor = FSlateColor(Color * 1.5f);
			Style.CheckedHoveredImage.TintColor = FSlateColor(Color * 1.5f);
			Style.UncheckedPressedImage.TintColor = FSlateColor(Color * 0.8f);
			Style.CheckedPressedImage.TintColor = FSlateColor(Color * 0.8f);
			Star->StarCheckBox->SetWidgetStyle(Style);
		}
		Stars.Add(Star);
		if (StarsContainer)
		{
			StarsContainer->AddChild(Star);
		}
	}
}

void UVornicRatingStarWidget::SetData(int32 Index, UVornicStarRatingWidget* Owner)
{
	StarIndex = Index;
	OwnerRating = Owner;
	if (StarCheckBox)
	{
		StarCheckBox->OnCheckStateChanged.AddUniqueDynamic(this, &UVornicRatingStarWidget::OnStarChecked);
	}
}

void UVornicRatingStarWidget::OnStarChecked(bool bIsChecked)
{
	// Checking and unchecking act alike: the stars up to this one are lit.
	(void)bIsChecked;
	UVornicStarRatingWidget* Owner = OwnerRating;
	if (!IsValid(Owner))
	{
		return;
	}
	if (IsValid(Owner->Data))
	{
		// Stored before the broadcast, so listeners read the new rate. The star with index 2 means
		// a rate of 3.
		Owner->Data->Rate = StarIndex + 1;
	}
	Owner->RatingClickedEvent.Broadcast(Owner);
	for (UVornicRatingStarWidget* Star : Owner->Stars)
	{
		if (IsValid(Star) && Star->StarCheckBox)
		{
			// Setting the state from code does not raise OnCheckStateChanged, so this loop does
			// not re-enter the handler. A click on index 2 lights 0, 1 and 2, even if it had just
			// unchecked that star.
			Star->StarCheckBox->SetIsChecked(StarIndex >= Star->StarIndex);
		}
	}
}
