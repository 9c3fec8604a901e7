#include "Components/WidgetComponent.h"

#include "Widgets/SWidget.h"
#include "Widgets/SWindow.h"

UWidgetComponent::UWidgetComponent() = default;

void UWidgetComponent::SetSlateWidget(const TSharedPtr<SWidget>& InSlateWidget)
{
	if (!SlateWindow)
	{
		SlateWindow = SNew(SVirtualWindow).Size(GetDrawSize());
	}
	if (SlateWidget && SlateWidget != InSlateWidget)
	{
		SlateWidget->ConditionallyDetatchParentWidget(SlateWindow.Get());
	}
	SlateWidget = InSlateWidget;
	if (SlateWidget)
	{
		SlateWidget->AssignParentWidget(SlateWindow);
	}
}
