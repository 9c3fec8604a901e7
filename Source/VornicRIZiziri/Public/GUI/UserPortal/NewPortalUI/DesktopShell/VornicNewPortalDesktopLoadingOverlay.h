// The portal's full-screen loading overlay: an icon, a caption and, when asked for, a progress bar.
// It carries the GUID under which the UI manager keeps it.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicNewPortalDesktopLoadingOverlay.generated.h"

class UImage;
class UProgressBar;
class UTextBlock;
class UTexture2D;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopLoadingOverlay : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Shows the overlay with its caption (display text), with or without the progress bar.
	void Show(const FText& Caption, bool bWithProgress);
	void Hide();
	// The caption from a localisation key.
	void SetText(const FString& Key);
	// Progress in per cent, shown as a fraction clamped to 0..1.
	void SetProgress(int32 Percent);
	// Progress as a fraction, clamped to 0..1.
	void SetProgressFraction(float Fraction);
	void SetLoadingIcon(UTexture2D* Icon);

	FString GetCaption() const;
	float GetProgressFraction() const { return ProgressFraction; }
	bool IsShown() const { return bShown; }
	bool ShowsProgress() const { return bWithProgress; }

	FGuid LoadingGuid;

protected:
	void BuildLayout() override;

private:
	UPROPERTY()
	UImage* IconImage = nullptr;
	UPROPERTY()
	UTextBlock* CaptionText = nullptr;
	UPROPERTY()
	UProgressBar* ProgressBar = nullptr;

	float ProgressFraction = 0.f;
	bool bShown = false;
	bool bWithProgress = false;
};
