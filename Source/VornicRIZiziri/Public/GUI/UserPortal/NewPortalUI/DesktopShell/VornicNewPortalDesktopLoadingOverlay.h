// The portal's full-screen busy indicator: a dimmed backdrop that takes every press, and a card with
// an accent ring turning around the logo, a caption after a pulsing dot and, when the work reports
// it, a progress track with a moving shimmer and the percent done. It animates itself while shown.
// It carries the GUID under which the UI manager keeps it.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicNewPortalDesktopLoadingOverlay.generated.h"

class UBorder;
class UImage;
class USizeBox;
class UTextBlock;
class UTexture2D;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopLoadingOverlay : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Stores the caption (shown as given) and whether progress shows, starts from 0 % and from the
	// start of the animation, and shows the overlay.
	void Show(const FString& InCaption, bool bInShowProgress);
	void Hide();
	void SetCaption(const FString& InCaption);
	// The caption of a message key (the key itself when it has no text).
	void SetText(const FString& Key);
	// Progress in per cent, clamped to 0..100.
	void SetProgress(int32 Percent);
	// Progress as a fraction, clamped to 0..1.
	void SetProgressFraction(float Fraction);
	// Writes the members to the widgets.
	void ApplyProgress();
	// Shows the texture instead of the logo (a null texture leaves the picture as it is).
	void SetLoadingIcon(UTexture2D* Texture);

	// The ring every overlay turns: white, transparent except a band between radii 120 and 126 of a
	// 256 x 256 texture, faint from the top round to 45 % of the turn and bright just before the top.
	// Made once per process; null when it cannot be made (tried again next time).
	static UTexture2D* GetSpinnerRingTexture();

	FString GetCaption() const { return Caption; }
	float GetProgressFraction() const { return Progress; }
	bool IsShown() const { return GetVisibility() != ESlateVisibility::Collapsed; }
	bool ShowsProgress() const { return bShowProgress; }

	FString Caption;
	float Progress = 0.f;
	bool bShowProgress = true;
	// Seconds of animation since the last Show.
	float AnimTime = 0.f;

	FGuid LoadingGuid;

	UPROPERTY(Transient)
	UImage* RingImage = nullptr;
	UPROPERTY(Transient)
	UTexture2D* RingTexture = nullptr;
	UPROPERTY(Transient)
	UWidget* LogoTile = nullptr;
	UPROPERTY(Transient)
	UImage* LogoImage = nullptr;
	UPROPERTY(Transient)
	UTexture2D* LogoIconTexture = nullptr;
	UPROPERTY(Transient)
	UWidget* ProgressSection = nullptr;
	UPROPERTY(Transient)
	USizeBox* TrackFillSize = nullptr;
	UPROPERTY(Transient)
	UImage* ShimmerImage = nullptr;
	UPROPERTY(Transient)
	UBorder* PulseDot = nullptr;
	UPROPERTY(Transient)
	UTextBlock* CaptionText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* PercentText = nullptr;

	// Width of the progress track.
	static constexpr float TrackWidth = 460.f;

protected:
	void BuildLayout() override;
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;
};
