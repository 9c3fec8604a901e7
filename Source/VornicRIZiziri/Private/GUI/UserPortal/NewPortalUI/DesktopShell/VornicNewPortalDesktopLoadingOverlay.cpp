#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLoadingOverlay.h"

#include "Components/TextBlock.h"

void UVornicNewPortalDesktopLoadingOverlay::SetText(const FString& InText, bool bInShowProgress)
{
	Text = InText;
	bShowProgress = bInShowProgress;
	Refresh();
}

void UVornicNewPortalDesktopLoadingOverlay::SetProgress(int32 Percent)
{
	Progress = FMath::Clamp(Percent, 0, 100);
	Refresh();
}

void UVornicNewPortalDesktopLoadingOverlay::BuildLayout()
{
	Label = MakeWidget<UTextBlock>(TEXT("LoadingText"));
	if (WidgetTree && Label)
	{
		WidgetTree->RootWidget = Label;
	}
	Refresh();
}

void UVornicNewPortalDesktopLoadingOverlay::Refresh()
{
	if (Label)
	{
		Label->SetText(FText::FromString(bShowProgress ? FString::Printf(TEXT("%s %d%%"), *Text, Progress) : Text));
	}
}
