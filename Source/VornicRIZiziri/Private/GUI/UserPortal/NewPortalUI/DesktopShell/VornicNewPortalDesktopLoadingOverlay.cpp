#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLoadingOverlay.h"

#include "Components/Image.h"
#include "Components/ProgressBar.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"

void UVornicNewPortalDesktopLoadingOverlay::BuildLayout()
{
	UVerticalBox* Box = MakeWidget<UVerticalBox>(TEXT("LoadingBox"));
	IconImage = MakeWidget<UImage>(TEXT("LoadingIcon"));
	CaptionText = MakeWidget<UTextBlock>(TEXT("LoadingCaption"));
	ProgressBar = MakeWidget<UProgressBar>(TEXT("LoadingProgress"));
	if (!Box || !IconImage || !CaptionText || !ProgressBar)
	{
		return;
	}
	WidgetTree->RootWidget = Box;
	Box->AddChild(IconImage);
	Box->AddChild(CaptionText);
	Box->AddChild(ProgressBar);
	ProgressBar->SetVisibility(ESlateVisibility::Collapsed);
	SetVisibility(ESlateVisibility::Collapsed);
}

void UVornicNewPortalDesktopLoadingOverlay::Show(const FText& Caption, bool bInWithProgress)
{
	if (!EnsureLayoutBuilt() || !CaptionText)
	{
		return;
	}
	bShown = true;
	bWithProgress = bInWithProgress;
	CaptionText->SetText(Caption);
	ProgressBar->SetVisibility(bWithProgress ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	SetProgress(0);
	SetVisibility(ESlateVisibility::Visible);
}

void UVornicNewPortalDesktopLoadingOverlay::Hide()
{
	bShown = false;
	SetVisibility(ESlateVisibility::Collapsed);
}

void UVornicNewPortalDesktopLoadingOverlay::SetText(const FString& Key)
{
	if (EnsureLayoutBuilt() && CaptionText)
	{
		CaptionText->SetText(FText::FromString(UVornicNewPortalController::LocalizedMessage(Key)));
	}
}

void UVornicNewPortalDesktopLoadingOverlay::SetProgress(int32 Percent)
{
	ProgressFraction = FMath::Clamp(static_cast<float>(Percent) / 100.f, 0.f, 1.f);
	if (EnsureLayoutBuilt() && ProgressBar)
	{
		ProgressBar->SetPercent(ProgressFraction);
	}
}

void UVornicNewPortalDesktopLoadingOverlay::SetProgressFraction(float Fraction)
{
	ProgressFraction = FMath::IsFinite(Fraction) ? FMath::Clamp(Fraction, 0.f, 1.f) : 0.f;
	if (EnsureLayoutBuilt() && ProgressBar)
	{
		ProgressBar->SetPercent(ProgressFraction);
	}
}

void UVornicNewPortalDesktopLoadingOverlay::SetLoadingIcon(UTexture2D* Icon)
{
	if (Icon != nullptr && EnsureLayoutBuilt() && IconImage)
	{
		IconImage->SetBrushFromTexture(Icon);
	}
}

FString UVornicNewPortalDesktopLoadingOverlay::GetCaption() const
{
	return CaptionText ? CaptionText->GetText().ToString() : FString();
}
