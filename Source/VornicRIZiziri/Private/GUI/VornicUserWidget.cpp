/*
 * Shows, hides and rescales widgets for both flat and VR viewing. In VR the show and hide calls
 * leave the viewport alone, and both scaling entry points end in one shared loop over text blocks.
 */
#include "GUI/VornicUserWidget.h"

#include "Blueprint/WidgetTree.h"
#include "Characters/VornicController.h"
#include "Components/TextBlock.h"

bool UVornicUserWidget::IsHostedInWorld() const
{
	const AVornicController* Controller = Cast<AVornicController>(GetOwningPlayer());
	// Without a valid controller of this type the widget is treated as a flat, viewport one.
	return IsValid(Controller) && Controller->GetViewerMode() == ENavigationMode::eVR;
}

void UVornicUserWidget::ShowWidget()
{
	if (!IsHostedInWorld())
	{
		AddToViewport(0);
	}
}

void UVornicUserWidget::HideWidget()
{
	if (!IsHostedInWorld())
	{
		RemoveFromParent();
	}
}

void UVornicUserWidget::ScaleAllWidgetText(float Scale)
{
	TArray<UWidget*> Widgets;
	if (WidgetTree)
	{
		WidgetTree->GetAllWidgets(Widgets);
	}
	ApplyScaleToText(Widgets, Scale);
}

void UVornicUserWidget::ScaleWidgetText(UWidget* InWidget, float Scale)
{
	if (!InWidget)
	{
		return;
	}
	TArray<UWidget*> Widgets;
	// Gathers descendants only, so InWidget itself is not rescaled.
	UWidgetTree::GetChildWidgets(InWidget, Widgets);
	ApplyScaleToText(Widgets, Scale);
}

void UVornicUserWidget::ApplyScaleToText(const TArray<UWidget*>& Widgets, float Scale)
{
	if (!FMath::IsFinite(Scale) || Scale <= 0.0f)
	{
		return;
	}
	for (UWidget* Widget : Widgets)
	{
		UTextBlock* Text = Cast<UTextBlock>(Widget);
		if (!Text)
		{
			continue;
		}
		FSlateFontInfo Font = Text->GetFont();
		// Scales the current size, so calls compound: 24 at 1.5 gives 36, then 54. Fractions are
		// cut, so 15 at 0.9 gives 13.
		Font.Size = FMath::TruncToFloat(Font.Size * Scale);
		Text->SetFont(Font);
	}
}
