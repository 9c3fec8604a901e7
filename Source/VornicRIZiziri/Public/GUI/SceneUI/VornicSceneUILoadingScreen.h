// The full-screen loading view: a dark backdrop with an animated floor grid and an accent glow, the
// edition logo filling up from the bottom with a scan line riding on the fill edge, a progress bar,
// a status line and the percentage. It holds no loading logic; the loading root relays the flow's
// reports to it, and all motion comes from its own tick.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicSceneUILoadingScreen.generated.h"

class UBorder;
class UCanvasPanel;
class UImage;
class USizeBox;
class UTextBlock;
class UTexture2D;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUILoadingScreen : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Percent of the bar, clamped to 0..100 (NaN counts as 0); the tick eases the drawn bar to it.
	void SetProgress(float Percent);
	// A text with a space is shown as it is; otherwise a key of the portal's (then the viewer's)
	// text table, shown as its text (the key itself when neither has it).
	void SetStatusText(const FString& Text);
	// Appended to the status line as "  Done / Total Name" while Total is above 0.
	void SetItemCounts(int32 Done, int32 Total, const FString& ItemName);
	// No measurable progress: the bar sweeps on its own and no percentage is shown.
	void SetIndeterminate(bool bInIndeterminate);
	// The status line (see SetStatusText; without a status, a stage named by the drawn progress).
	FString CurrentStatus() const;

	float GetTargetProgress() const { return TargetProgress; }
	float GetDisplayedProgress() const { return DisplayedProgress; }
	bool IsIndeterminate() const { return bIndeterminate; }
	const FString& GetStatusText() const { return StatusText; }
	// What the screen's labels show; the items part of the status line (empty without a total).
	FString GetShownStatus() const;
	FString GetShownPercent() const;
	FString GetShownItems() const;

	// Width of the full bar and of the logo stage's side.
	static constexpr float BarWidth = 380.0f;
	static constexpr float StageSize = 210.0f;

	float DisplayedProgress = 0.0f;
	float TargetProgress = 0.0f;
	bool bIndeterminate = false;
	FString StatusText;
	int32 LoadedItems = 0;
	int32 TotalItems = 0;
	FString CurrentItemName;
	float AnimTime = 0.0f;
	float LogoHeight = 0.0f;
	float LogoBottom = 0.0f;

	UPROPERTY()
	TArray<UTexture2D*> GridFrames;
	UPROPERTY()
	UImage* GridImage = nullptr;
	UPROPERTY()
	USizeBox* RevealBox = nullptr;
	UPROPERTY()
	UImage* ScanLine = nullptr;
	UPROPERTY()
	USizeBox* ScanLineBox = nullptr;
	UPROPERTY()
	USizeBox* BarFill = nullptr;
	UPROPERTY()
	UBorder* StatusDot = nullptr;
	UPROPERTY()
	UTextBlock* StatusLabel = nullptr;
	UPROPERTY()
	UTextBlock* PercentLabel = nullptr;
	UPROPERTY()
	UWidget* LogoWobble = nullptr;

protected:
	void BuildLayout() override;
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;

	UCanvasPanel* BuildBackdrop();
	UWidget* BuildLogoStage();
	UWidget* BuildProgress();

private:
	// Labels and moving parts from the current state (no time passes).
	void Refresh();
};
